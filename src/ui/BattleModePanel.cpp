#include "ui/BattleModePanel.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table48Data.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScreenClipOps.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

struct ModePanelPlaced {
    uint16_t id;
    String name;
    float x, y;
};

void addModePanelTimeline(ClipFileWriter& w, uint16_t id, const std::vector<ModePanelPlaced>& children) {
    std::vector<ClipFileChild> named;
    std::vector<ClipFileFrame> frames(1);
    for (size_t i = 0; i < children.size(); ++i) {
        named.push_back({children[i].id, children[i].name});
        Matrix2x3 at;
        at.tx = children[i].x;
        at.ty = children[i].y;
        frames[0].placements.push_back({static_cast<int16_t>(i), w.addMatrix(at), 0xFFFF});
    }
    w.addTimelineFrames(id, named, frames);
}

// battle_mode_panel: a card (0..260, 0..250) with the mode's texts at the top, the icon and the visual
// slot, the list group of ten rows, the indicators, the team group (five rows a side), the text group and
// the language group; player_row: a strip of three frames (local, mate, enemy) with the name, the value,
// the character slot and the controller clip (two frames), and a title field.
std::shared_ptr<ClipFile> makePanelFile() {
    using P = BattleModePanel;
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 260, 250, 36, 40, 60, 255}});
    w.addShape(2, {{0, 0, 120, 18, 90, 170, 240, 255}});
    w.addShape(3, {{0, 0, 120, 18, 90, 200, 110, 255}});
    w.addShape(4, {{0, 0, 120, 18, 220, 90, 80, 255}});
    w.addShape(5, {{0, 0, 8, 8, 240, 220, 90, 255}});
    w.addShape(6, {{0, 0, 10, 10, 200, 200, 200, 255}});
    w.addTextField(7, String(), {2, 0, 80, 18});
    w.addTextField(8, String(), {80, 0, 118, 18});
    w.addTextField(9, String(), {0, 0, 250, 20});
    {
        std::vector<ClipFileFrame> frames(2);
        frames[0] = {{{0, 0xFFFF, 0xFFFF}}, "off"};
        frames[1] = {{{0, 0xFFFF, 0xFFFF}}, "on"};
        w.addTimelineFrames(10, {{5, "dot"}}, frames);
    }
    w.addTimeline(11, {{6, "dot"}});
    {
        std::vector<ClipFileFrame> frames(3);
        for (int i = 0; i < 3; ++i) {
            frames[static_cast<size_t>(i)] = {{{static_cast<int16_t>(i), 0xFFFF, 0xFFFF},
                                               {3, 0xFFFF, 0xFFFF},
                                               {4, 0xFFFF, 0xFFFF},
                                               {5, 0xFFFF, 0xFFFF},
                                               {6, 0xFFFF, 0xFFFF},
                                               {7, 0xFFFF, 0xFFFF}},
                                              P::kRowLabels[i]};
        }
        w.addTimelineFrames(12,
                            {{2, "local"}, {3, "mate"}, {4, "enemy"}, {7, P::kNameField}, {8, P::kValueField},
                             {11, P::kCharacterChild}, {10, P::kControllerChild}, {9, P::kTitleField}},
                            frames);
        w.addExport(P::kRowExport, 12);
    }
    // The list group: ten rows.
    std::vector<ModePanelPlaced> list;
    for (int i = 1; i <= P::kMaxRows; ++i) {
        list.push_back({12, String::format(P::kRowFormat, i), 0.0f, 20.0f * static_cast<float>(i - 1)});
    }
    addModePanelTimeline(w, 13, list);
    addModePanelTimeline(w, 14, {{5, String(P::kIndicators[0]), 0, 0}, {5, String(P::kIndicators[1]), 12, 0},
                      {5, String(P::kIndicators[2]), 24, 0}});
    std::vector<ModePanelPlaced> teams;
    for (int side = 0; side < 2; ++side) {
        for (int i = 1; i <= 5; ++i) {
            teams.push_back({12, String::format(P::kTeamRowFormats[side], i), 130.0f * static_cast<float>(side),
                             20.0f * static_cast<float>(i - 1)});
        }
    }
    addModePanelTimeline(w, 15, teams);
    addModePanelTimeline(w, 16, {{9, String(P::kModeText), 0, 0}});
    addModePanelTimeline(w, 17, {{6, String("variant_a"), 0, 0}, {6, String("variant_b"), 12, 0}, {6, String("variant_other"), 24, 0}});
    w.addTimeline(18, {{6, "dot"}});
    addModePanelTimeline(w, 20, {{12, String::format(P::kRowFormat, 1), 0, 0}, {12, String::format(P::kRowFormat, 2), 0, 20}});
    std::vector<ModePanelPlaced> duos;
    for (int i = 1; i <= P::kDuoTeams; ++i) {
        duos.push_back({20, String::format(P::kDuoFormat, i), 0.0f, 42.0f * static_cast<float>(i - 1)});
    }
    addModePanelTimeline(w, 21, duos);
    addModePanelTimeline(w, 19, {{1, String("card"), 0, 0},
                      {9, String(P::kModeName), 6, 4},
                      {9, String(P::kModeDescription), 6, 24},
                      {10, String(P::kModeIcon), 236, 6},
                      {18, String(P::kModeVisual), 236, 26},
                      {6, String(P::kFlagChild), 220, 6},
                      {13, String(P::kGroups[0]), 6, 50},
                      {14, String(P::kGroups[1]), 200, 50},
                      {15, String(P::kGroups[2]), 6, 50},
                      {16, String(P::kGroups[3]), 6, 50},
                      {17, String(P::kGroups[4]), 200, 70},
                      {21, String(P::kDuoGroup), 6, 50},
                      {18, String(P::kCentre), 0, 0}});
    w.addExport(P::kExport, 19);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(P::kClipFile)));
}

void modePanelEnsureFont(TextField* field) {
    if (field != nullptr && field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
}

void modePanelText(MovieClip* clip, const char* name, const String& text) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    if (field != nullptr) {
        modePanelEnsureFont(field);
        field->setText(text);
    }
}

String modePanelLocalized(const String& key) {
    return *localize(key);
}

} // namespace

void registerBattleModePanelParts() {
    static const std::shared_ptr<ClipFile> file = makePanelFile();
    registerBuiltInClipFile(String(BattleModePanel::kClipFile), file);
}

BattleModePanel::BattleModePanel() {
    registerBattleModePanelParts();
    setExportName(String(kExport));
    ScalableWidget::setClip(instantiatePanelPart(String(kClipFile), String(kExport)));
}

BattleModePanel::~BattleModePanel() = default;

bool BattleModePanel::isTeamKind(int kind) {
    return (kind >= 0 && kind <= 7) || kind == 18;
}

bool BattleModePanel::isRankedKind(int kind) {
    return kind == 14 || kind == 15 || kind == 24 || kind == 28;
}

void BattleModePanel::buildPlayerRow(const ModePlayer& player, MovieClip* row, int localTeam) {
    ++rowsFilled_;
    if (row == nullptr) {
        reportError(String::format("battle mode panel: no row for %s", player.name.c_str()));
        return;
    }
    row->setVisible(true);
    const int label = player.local ? 0 : player.team == localTeam ? 1 : 2;
    row->gotoAndStopAtLabel(kRowLabels[label]);
    if (!player.characterExport.isEmpty()) {
        if (std::unique_ptr<MovieClip> character = instantiatePanelPart(player.characterFile, player.characterExport)) {
            row->setNamedInstance(kCharacterChild, std::move(character));
        }
    }
    const int value = player.value;
    if (std::unique_ptr<ClipController> controller =
            createClipController([value] { return value > 0 ? 1 : 0; }, row->findMovieClip(kControllerChild), true, 0)) {
        controllers_.push_back(std::move(controller));
    }
    modePanelText(row, kNameField, player.name);
    modePanelText(row, kValueField, String::format("%d", player.value));
}

String BattleModePanel::setTitle(MovieClip* row, const ModeTitleData& data, bool flag, bool withLevel) {
    String format;
    if (data.kind == 7) {
        format = String(data.count > 1 ? "mode.title.many %d/%d" : "mode.title.one %d/%d");
    } else if (isTeamKind(data.kind) || data.kind == 8 || data.kind == 29) {
        format = String("mode.title.team %d/%d");
    } else if (data.type == 7) {
        format = String("mode.title.special %d/%d");
    }
    std::vector<String> lines;
    if (!format.isEmpty()) {
        lines.push_back(modePanelLocalized(String::format(format.c_str(), data.type, data.kind)));
    }
    if (row != nullptr) {
        if (MovieClip* icon = row->findMovieClip(kModeIcon)) {
            icon->gotoAndStop(0);
            if (data.kind >= 0 && (!flag || data.allows) && data.kind != kExcludedIconKind) {
                icon->gotoAndStop(1);
            }
        }
    }
    lines.push_back(String::format("x%d", data.count));
    if (data.type == 7) {
        lines.push_back(String::format("icon %d", modeIconFrame(data.kind)));
    }
    if (withLevel) {
        if (data.level >= 0) {
            lines.push_back(String::format("level %d", data.level));
        }
        if (data.kind != -1) {
            lines.push_back(String::format("kind %d", data.kind));
        }
    }
    String joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += i > 0 ? String(" | ") + lines[i] : lines[i];
    }
    modePanelText(row, kTitleField, joined);
    return joined;
}

void setModeTexts(BattleModeInfo& info, const Table48Data* row) {
    if (row == nullptr) {
        return;
    }
    info.name = row->getModeName();
    info.descriptions[0] = row->getDescription();
    info.descriptions[1] = row->getAltDescription();
}

int BattleModePanel::build(const BattleModeInfo& info) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return 0;
    }
    rowsFilled_ = 0;
    controllers_.clear();
    for (const char* group : kGroups) {
        clip->setChildVisible(group, false);
    }
    clip->setChildVisible(kDuoGroup, false);
    const auto& players = info.players;
    const int count = static_cast<int>(std::min<size_t>(players.size(), kMaxRows));
    // The numbered rows of the list group: one per player, ten at most, the rest hidden.
    auto fillList = [&]() {
        MovieClip* list = clip->findMovieClip(kGroups[0]);
        if (list == nullptr) {
            return;
        }
        list->setVisible(true);
        for (int i = 0; i < kMaxRows; ++i) {
            MovieClip* row = list->findMovieClip(String::format(kRowFormat, i + 1).c_str());
            if (i < count) {
                buildPlayerRow(players[static_cast<size_t>(i)], row, info.localTeam);
            } else if (row != nullptr) {
                row->setVisible(false);
            }
        }
    };
    // The two team columns, the local team on the left; each row may get its team's title.
    auto fillTeams = [&](bool titled) {
        MovieClip* teams = clip->findMovieClip(kGroups[2]);
        if (teams == nullptr) {
            return;
        }
        teams->setVisible(true);
        int filled[2] = {0, 0};
        for (const ModePlayer& player : players) {
            const int side = player.team == info.localTeam ? 0 : 1;
            if (filled[side] >= 5) {
                continue;
            }
            ++filled[side];
            MovieClip* row = teams->findMovieClip(String::format(kTeamRowFormats[side], filled[side]).c_str());
            buildPlayerRow(player, row, info.localTeam);
            if (titled) {
                modePanelText(row, kTitleField, modePanelLocalized(String(side == 0 ? "mode.team.own" : "mode.team.other")));
            }
        }
        for (int side = 0; side < 2; ++side) {
            for (int i = filled[side] + 1; i <= 5; ++i) {
                teams->setChildVisible(String::format(kTeamRowFormats[side], i).c_str(), false);
            }
        }
    };
    auto showModeText = [&](const char* key) {
        if (MovieClip* text = clip->findMovieClip(kGroups[3])) {
            text->setVisible(true);
            modePanelText(text, kModeText, modePanelLocalized(String(key)));
        }
    };
    if (info.kind == 8 || info.kind == 29 || isTeamKind(info.kind)) {
        fillList();
        if (MovieClip* indicators = clip->findMovieClip(kGroups[1])) {
            indicators->setVisible(true);
            const bool fixed = info.kind == 8 || info.kind == 29;
            indicators->setChildVisible(kIndicators[0], !fixed && info.kind != 18);
            indicators->setChildVisible(kIndicators[1], !fixed && info.kind == 18);
            indicators->setChildVisible(kIndicators[2], fixed);
        }
    } else if (isRankedKind(info.kind) && info.kind != 24) {
        showModeText("mode.text.ranked");
        fillList();
    } else if (info.kind == 12 || info.kind == 13) {
        showModeText(info.kind == 13 ? "mode.text.second" : "mode.text.first");
    } else if (info.kind == 24) {
        fillTeams(true);
    } else if (info.kind == 9) {
        // Five teams of two: each player fills the next row of its team's group (teams 0 to 4).
        if (MovieClip* duos = clip->findMovieClip(kDuoGroup)) {
            duos->setVisible(true);
            int filled[kDuoTeams] = {};
            for (const ModePlayer& player : players) {
                if (player.team < 0 || player.team >= kDuoTeams || filled[player.team] >= 2) {
                    continue;
                }
                MovieClip* team = duos->findMovieClip(String::format(kDuoFormat, player.team + 1).c_str());
                const String rowName = String::format(kRowFormat, ++filled[player.team]);
                buildPlayerRow(player, team != nullptr ? team->findMovieClip(rowName.c_str()) : nullptr, info.localTeam);
            }
            for (int t = 0; t < kDuoTeams; ++t) {
                MovieClip* team = duos->findMovieClip(String::format(kDuoFormat, t + 1).c_str());
                for (int i = filled[t] + 1; team != nullptr && i <= 2; ++i) {
                    team->setChildVisible(String::format(kRowFormat, i).c_str(), false);
                }
            }
        }
    } else {
        // Other kinds: the language group with its own variant hidden, the players split by team.
        if (MovieClip* language = clip->findMovieClip(kGroups[4])) {
            language->setVisible(true);
            showLanguageVariant(*language, true);
        }
        fillTeams(false);
    }
    // The centre child to minus half the usable screen; the visual, the name and the description.
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    if (DisplayObject* centre = clip->getChildByName(kCentre)) {
        centre->setPosition(-width * 0.5f, -height * 0.5f);
    }
    if (!info.visualExport.isEmpty()) {
        if (std::unique_ptr<MovieClip> visual = instantiatePanelPart(info.visualFile, info.visualExport)) {
            clip->setNamedInstance(kModeVisual, std::move(visual));
        }
    }
    modePanelText(clip, kModeName, info.replacementName.isEmpty() ? info.name : info.replacementName);
    const bool second = (info.kind == 2 || info.kind == 7) && info.localTeam != 0;
    modePanelText(clip, kModeDescription, info.descriptions[second ? 1 : 0]);
    clip->setChildVisible(kFlagChild, info.flagChild);
    return rowsFilled_;
}

} // namespace ql
