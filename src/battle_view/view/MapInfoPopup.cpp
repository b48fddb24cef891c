/*
 * Builds the popup that describes one map or event entry, then answers its buttons. The
 * constructor runs build once, which reads the game mode and entry type from the source and uses
 * them to choose the header, description, groups, panels, minimap and visible buttons. Afterwards
 * control comes in through press, which opens bubbles and other popups or toggles the two panels,
 * while intro mode blocks it. The popup owns the source and the minimap. Free functions at the end
 * make popups and plain map views from rows, entries or an existing source.
 */
#include "battle_view/view/MapInfoPopup.h"

#include <algorithm>
#include <cstdlib>

#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "battle_view/view/MapScreenClips.h"
#include "battle_view/view/MapSource.h"
#include "battle_view/view/Minimap.h"
#include "core/LocalizedText.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "datatools/EntryDetailsPanel.h"
#include "datatools/TileGraphic.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ColorTransform.h"
#include "ui/ListContentPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The popup's stored texts: a key and the text shown when the loaded texts lack it.
struct InfoText {
    const char* key;
    const char* text;
    String get() const { return localizedTextOr(key, text); }
};

constexpr InfoText kTitle{"TID_MAP_INFO_TITLE", "Map info"};
constexpr InfoText kEventHeader{"TID_MAP_INFO_EVENT_HEADER", "Limited event"};
constexpr InfoText kResultHeader{"TID_MAP_INFO_RESULT_HEADER", "Season result"};
constexpr InfoText kFeaturedHeader{"TID_MAP_INFO_FEATURED_HEADER", "Featured map"};
constexpr InfoText kPlayLabel{"TID_MAP_INFO_PLAY", "Play"};
constexpr InfoText kGetLabel{"TID_MAP_INFO_GET", "Get tickets"};
constexpr InfoText kNoTicketsText{"TID_MAP_INFO_NO_TICKETS", "You have no tickets for this event yet."};
constexpr InfoText kEventText{"TID_MAP_INFO_EVENT_TEXT", "Play the event while it lasts."};
constexpr InfoText kTeamText{"TID_MAP_INFO_TEAM_TEXT", "Team up"};
constexpr InfoText kTeamDescription{"TID_MAP_INFO_TEAM_DESC", "Play with friends and collect together."};
constexpr InfoText kTeamDescriptionAlone{"TID_MAP_INFO_TEAM_DESC_ALONE", "Play alone or with a friend."};
constexpr InfoText kTeamSecond{"TID_MAP_INFO_TEAM_SECOND", "Rewards for the whole team"};
constexpr InfoText kValueFifteen{"TID_MAP_INFO_VALUE_15", "Level <value> needed"};
constexpr InfoText kFeaturedText{"TID_MAP_INFO_FEATURED_TEXT", "A featured map"};
constexpr InfoText kFeaturedDescription{"TID_MAP_INFO_FEATURED_DESC", "Made for this week only."};
constexpr InfoText kInfoIntro{"TID_MAP_INFO_ABOUT", "About this mode"};
constexpr InfoText kInfoClassTwo{"TID_MAP_INFO_CLASS_2_MORE", "How it is won:"};
constexpr InfoText kScoreLabels[3] = {{"TID_MAP_INFO_SCORE_1", "Wins"},
                                        {"TID_MAP_INFO_SCORE_2", "Best"},
                                        {"TID_MAP_INFO_SCORE_3", "Rank"}};
constexpr InfoText kMultiplierTexts[2] = {{"TID_MAP_INFO_MULT_A", "Teams of <mult>"},
                                            {"TID_MAP_INFO_MULT_B", "Rewards <mult>"}};
constexpr const char kModeTitleKey[] = "TID_MODE_%d_TITLE";
constexpr const char kModeDescriptionKey[] = "TID_MODE_%d_DESC";
constexpr const char kModeInfoKey[] = "TID_MODE_%d_INFO";
constexpr const char kClassInfoKey[] = "TID_MODE_CLASS_%d_INFO";
constexpr const char kDetailsKey[] = "TID_MAP_DETAIL_%d";
constexpr const char kDetailsMoreKey[] = "TID_MAP_DETAIL_%d_MORE";
// The first key serves details value 3, the second value 5; press picks between them.
constexpr const char kDetailsTeamKeys[2][32] = {"TID_MAP_DETAIL_TEAM_3", "TID_MAP_DETAIL_TEAM_5"};
constexpr const char kValuePlaceholder[] = "<value>";
constexpr const char kMultPlaceholder[] = "<mult>";
constexpr const char kScoreFormat[] = "%d pts";
constexpr const char kMultiplierPrefix[] = "x";
constexpr const char kGroupFrameLabels[2][8] = {"event", "plain"};
constexpr const char kPanelLabel[] = "closed";
constexpr const char kScoreLabelsOfRows[2][8] = {"score", "result"};
constexpr const char kHiddenParts[4][8] = {"tip_a", "tip_b", "tip_c", "tip_d"};
// The position of a name is the numeric value of the Press it reports: build casts the index to
// Press, and takes the clips at 1, 6 and 7 directly. Changing the order here alone would tie
// buttons to the wrong actions.
constexpr const char kButtonNames[8][16] = {"close_btn", "details_btn", "info_btn",  "extra_btn",
                                            "score_btn", "mode24_btn",  "action_btn", "name_btn"};

const HomeContext* runningHomeContext() {
    const HomeMode* home = runningHomeMode();
    return home != nullptr ? home->context() : nullptr;
}

// Without a running home mode or context no mode counts as flagged, so the popup then leaves the
// extra button hidden.
bool modeFlaggedAtHome(int32_t mode) {
    const HomeContext* context = runningHomeContext();
    return context != nullptr && context->isModeFlagged(mode);
}

bool isType(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types) {
        if (t == type) return true;
    }
    return false;
}

// Takes alpha from the top byte but returns it last, in the order red, green, blue, alpha.
// 0xFFFF0000 becomes {1, 0, 0, 1}.
std::array<float, 4> argbColour(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
}

// The number becomes part of the key and not of the text: kModeTitleKey with 6 looks up
// "TID_MODE_6_TITLE".
String localizedFormat(const char* format, int32_t value) {
    const String key = String::format(format, value);
    return String(*localize(key));
}

// Negative values are shown bare, without the unit: 12 gives "12 pts" and -1 gives "-1".
String scoreText(int32_t value) {
    return value >= 0 ? String::format(kScoreFormat, value) : String::format("%d", value);
}

void setFitted(MovieClip& clip, const char* name, const String& text) {
    if (clip.findTextField(name) != nullptr) clip.setTextFieldTextFitted(name, text);
}

} // namespace

// The class selects the text of the info bubble. Modes without a case of their own fall into class
// 2, for which press also appends a text for the single mode, so a mode added later gets that
// longer form unless it is listed here.
int32_t gameModeClass(int32_t mode) {
    switch (mode) {
    case 6: case 9: case 14: case 15: case 28: return 0;
    case 8: case 10: case 18: case 29: case 30: return 3;
    case 13: return 8;
    case 12: return 5;
    default: return 2;
    }
}

// A result above 1 is also what makes build show the mode 24 button.
int32_t modeMultiplier(int32_t mode) { return mode == 24 ? 3 : 1; }

// Returns the minimap to the caller, who owns it although the clip lists it as a child; it must be
// taken out of the clip before it is destroyed. Null means that no minimap was added, because it
// was not wanted or the layout, frame or area is absent.
std::unique_ptr<ArenaMinimap> placeMinimap(const MapSource& source, MovieClip& clip, bool noMinimap) {
    using namespace map_info;
    // All frames are hidden before any return, so at most the one chosen below is visible.
    for (int i = 1; i <= kMinimapFrames; ++i) clip.setChildVisible(String::format(kMinimapFrameFormat, i).c_str(), false);
    if (noMinimap) return nullptr;
    const int32_t mode = source.getGameMode();
    std::unique_ptr<TileCodeGrid> layout = source.createLayout();
    if (layout == nullptr) return nullptr;
    // Every 'D' cell is turned into '.' before the grid is used for anything else, so neither the
    // frame choice nor the minimap sees that code. The grid was made for this call and is owned
    // here.
    for (int32_t r = 0; r < layout->getHeight(); ++r) {
        for (int32_t c = 0; c < layout->getWidth(); ++c) {
            if (layout->getCode(c, r) == 'D') layout->setCode(c, r, '.');
        }
    }
    bool hasQ = false;
    // Both loop conditions test the flag, so the scan ends at the first 'Q'. One such cell
    // anywhere is enough to influence which frame is picked.
    for (int32_t r = 0; r < layout->getHeight() && !hasQ; ++r) {
        for (int32_t c = 0; c < layout->getWidth() && !hasQ; ++c) hasQ = layout->getCode(c, r) == 'Q';
    }
    const int32_t frameNumber = minimapFrameFor(mode, source.getEntryType(), hasQ);
    MovieClip* frame = clip.findMovieClip(String::format(kMinimapFrameFormat, frameNumber).c_str());
    if (frame == nullptr) return nullptr;
    frame->setVisible(true);
    DisplayObject* area = frame->getChildByName(kMinimapArea);
    if (area == nullptr) return nullptr;
    if (const Table47Data* tileSet = source.getTileSet()) {
        // Starts from the area's present transform, so only the added colour changes. The tile
        // set's components are divided by 255: 51 becomes 0.2.
        ColorTransform tint = area->getColorTransform();
        tint.setAddRgb(tileSet->getTintRed() / 255.0f, tileSet->getTintGreen() / 255.0f, tileSet->getTintBlue() / 255.0f);
        area->setColorTransform(tint);
    }
    const float width = area->getWidth();
    const float height = area->getHeight();
    const MinimapTileSet symbols = minimapTileSetOf(source.getTileSet());
    std::unique_ptr<ArenaMinimap> minimap =
        ArenaMinimap::create(symbols, mode, *layout, width, height, kMinimapSymbolSize, mainClipMinimapSymbols(),
                             tileGraphicMinimapSelector(symbols.prefix));
    // The minimap is a child of the clip and not of the frame, so the frame's position has to be
    // worked in. Half the area's size is taken off: a frame at x 300 with an area 200 wide puts
    // the minimap at x 200.
    minimap->setPosition(frame->getX() - width / 2.0f, frame->getY() - height / 2.0f);
    clip.addChild(minimap.get());
    return minimap;
}

// The icon's position and height are copied now because the first badge replaces the icon, after
// which it can no longer be measured. The pointer itself is not kept. Without an icon hasPlace_ is
// false and setId refuses every id.
CreatorBadge::CreatorBadge(MovieClip* button, DisplayObject* icon) : button_(button), hasPlace_(icon != nullptr) {
    if (icon != nullptr) {
        iconX_ = icon->getX();
        iconY_ = icon->getY();
        iconHeight_ = icon->getHeight();
    }
}

// clip_ and id_ change only at the very end, so after a false result they still describe the badge
// set before, if there was one.
bool CreatorBadge::setId(int32_t id, bool fitIcon) {
    const String exportName = String::format(map_screen_clips::kCreatorExportFormat, id);
    if (button_ == nullptr || !hasPlace_ || !mapScreensClipFile().hasExport(exportName)) return false;
    std::unique_ptr<MovieClip> creator = createMapScreenClip(exportName);
    if (creator == nullptr) return false;
    // Measured before the clip enters the button, where it would take on the transform of the
    // child it replaces.
    const float h = creator->getHeight();
    MovieClip* shown = creator.get();
    // The first badge takes the icon's place in the button (the icon goes); a later one replaces the earlier.
    // The place taken over carries the old child's transform: the badge is placed and sized after it.
    if (!button_->setNamedInstance("icon", std::move(creator))) return false;
    // Scales the badge to the icon's height: a clip 50 high for an icon 40 high gets 0.8. If
    // either height is zero the scale is 1, which also avoids dividing by zero.
    shown->setScale(fitIcon && h > 0.0f && iconHeight_ > 0.0f ? iconHeight_ / h : 1.0f);
    shown->setPosition(iconX_, iconY_);
    clip_ = shown;
    id_ = id;
    return true;
}

bool CreatorBadge::setIdIfPositive(int32_t id) {
    return id >= 1 && setId(id, true);
}

// source_ and score_ are filled in the initializer list because build reads both.
MapInfoPopup::MapInfoPopup(std::unique_ptr<MapSource> source, const std::optional<std::array<int32_t, 6>>& score)
    : Popup(map_info::kKind, mapScreensFile(), String(map_screen_clips::kMapInfoExport), PanelLook()),
      source_(std::move(source)), score_(score) {
    build();
    setCountdown(-1); // shown once the team draft keeps it in step
}

// The clip holds the minimap only as a plain child pointer. The members are destroyed before the
// Popup base, so without this step the clip would keep a child that no longer exists.
MapInfoPopup::~MapInfoPopup() {
    if (minimap_ != nullptr) minimap_->removeFromParent();
}

Button* MapInfoPopup::button(Press which) const { return buttons_[static_cast<size_t>(which)]; }

// The value is stored even when the clip has no countdown area. A negative number hides the area
// and empties its text; 0 is still shown.
void MapInfoPopup::setCountdown(int32_t seconds) {
    countdownSeconds_ = seconds;
    MovieClip* clip = getClip();
    DisplayObject* found = clip != nullptr ? clip->findDescendantByName(String("countdown_area")) : nullptr;
    // The type check is what makes the static_cast below valid.
    if (found == nullptr || !found->isMovieClip()) {
        return;
    }
    auto* content = static_cast<MovieClip*>(found);
    content->setVisible(seconds >= 0);
    content->setTextFieldText("countdown_text", seconds >= 0 ? String::format("%d", seconds) : String());
    if (MovieClip* bars = content->findMovieClip("countdown_clip"); bars != nullptr && seconds >= 0) {
        // Frames count from 0, so the last one is kCountdownFrames - 1. A longer countdown rests
        // on that frame while the text shows the real number.
        bars->gotoAndStop(std::min(seconds, kCountdownFrames - 1));
    }
}

bool MapInfoPopup::panelShown(int panel) const {
    const MovieClip* clip = panel == 1 ? panel1_ : panel2_;
    return clip != nullptr && clip->isVisible();
}

void MapInfoPopup::build() {
    MovieClip* clip = getClip();
    // No button exists yet at this point, so a press coming from a button can rely on source_
    // being there.
    if (clip == nullptr || source_ == nullptr) return;
    const int32_t mode = source_->getGameMode();
    const int32_t type = source_->getEntryType();
    const ProfileEntry* entry = source_->entry();
    // 1. The title.
    clip->setTextFieldText("title", kTitle.get());
    // 2. The buttons; the parts inside them are taken before the buttons take their children.
    MovieClip* detailsClip = clip->findMovieClip(kButtonNames[1]);
    DisplayObject* detailsIcon = detailsClip != nullptr ? detailsClip->getChildByName("icon") : nullptr;
    MovieClip* actionClip = clip->findMovieClip(kButtonNames[6]);
    MovieClip* nameClip = clip->findMovieClip(kButtonNames[7]);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Press which = static_cast<Press>(i);
        // `which` is captured by value, since the loop variable is gone by the time the button is
        // pressed. All buttons end up in the same press method.
        buttons_[i] = createCallbackButton(kButtonNames[i], [this, which] { press(which); });
    }
    // Buttons the clip lacks are null in the array and are passed over.
    auto show = [this](Press which, bool visible) {
        if (Button* b = button(which)) b->setVisible(visible);
    };
    show(Press::kInfo, type == 9);
    show(Press::kExtra, modeFlaggedAtHome(mode) && !isType(type, {14, 15, 17}));
    show(Press::kScore, score_.has_value());
    show(Press::kMode24, modeMultiplier(mode) > 1);
    show(Press::kAction, isType(type, {14, 15}));
    if (actionClip != nullptr && isType(type, {14, 15})) {
        // The label follows the same rule as openActionPopup: an entry with a count below 1 offers
        // tickets, while a positive count or no entry at all offers play.
        actionClip->setTextFieldText("action_label", entry != nullptr && entry->count < 1 ? kGetLabel.get() : kPlayLabel.get());
    }
    // 3. and 4. Header and description.
    buildHeader(mode, type);
    buildDescription(mode, type);
    // 5. to 7. The groups and the info panels.
    buildPanels(mode, type);
    // 8. The name button and the maker.
    const bool named = source_->hasMapName();
    show(Press::kName, named);
    if (named && nameClip != nullptr) nameClip->setTextFieldText("name_text", source_->formatMapName());
    clip->setTextFieldText("creator_text", source_->authorText());
    // 9. The details button: the entry's first value, shown when the file has its maker's icon (whatever
    // the value).
    bool details = false;
    if (entry != nullptr && !entry->values.empty()) {
        // Kept for the details button, whose press builds its text keys from this number.
        detailsValue_ = entry->values.front();
        creatorBadge_ = std::make_unique<CreatorBadge>(detailsClip, detailsIcon);
        details = creatorBadge_->setId(detailsValue_, true);
    }
    show(Press::kDetails, details);
    // 10. The close button sounds like every popup button.
    if (auto* close = dynamic_cast<GameButton*>(button(Press::kClose))) close->setSound(popupButtonSound());
    // 11. The minimap, none for the entries that are not a map to play.
    minimap_ = placeMinimap(*source_, *clip, isType(type, {14, 15, 17, 18}));
    // 12. The parts of the event, result and featured entries.
    if (isType(type, {14, 15})) {
        if (MovieClip* marker = clip->findMovieClip("count_marker")) {
            marker->setVisible(true);
            // The frame is found by a label that spells the count, such as "3", and not by its
            // index. Without an entry the label is "0".
            marker->gotoAndStopAtLabelString(String::format("%d", entry != nullptr ? entry->count : 0));
        }
    } else {
        clip->setChildVisible("count_marker", false);
    }
    clip->setChildVisible("event_part", type == 18);
    clip->setChildVisible("result_part", type == 17);
    for (const char* name : kHiddenParts) clip->setChildVisible(name, false);
}

void MapInfoPopup::buildHeader(int32_t mode, int32_t type) {
    MovieClip* clip = getClip();
    TextField* header = clip->findTextField("header_text");
    String exportName;
    String file = mapScreensFile();
    // Stays in force for types 14, 15, 17 and 18; only the mode branch below replaces it with a
    // colour of its own.
    uint32_t colour = map_info::kEventHeaderColour;
    String text;
    const ProfileEntry* entry = source_->entry();
    if (isType(type, {14, 15})) {
        exportName = String(map_screen_clips::kEventHeaderExport);
        text = kEventHeader.get();
    } else if (type == 17) {
        exportName = String(map_screen_clips::kResultHeaderExport);
        text = kResultHeader.get();
    } else if (type == 18) {
        exportName = String(map_screen_clips::kFeaturedHeaderExport);
        text = entry != nullptr && !entry->title.isEmpty() ? entry->title : kFeaturedHeader.get();
    } else {
        const Table48Data* row = findTable48ByGameMode(mode);
        // Naming another file here also decides how the header clip is made below: through a
        // DataClipSlot instead of a ready clip.
        file = String("ui/main.qc");
        exportName = getModeExportName(mode);
        // The mode row's colour column; an empty one gives colour 0.
        const String colourText = row != nullptr ? row->getText17() : String();
        // Base 0 accepts decimal as well as 0x notation, so "255" and "0xFF" give the same colour.
        // Colour 0 has zero alpha too, since argbColour reads all four bytes.
        colour = colourText.isEmpty() ? 0u : static_cast<uint32_t>(std::strtol(colourText.c_str(), nullptr, 0));
        text = source_->getMapName();
    }
    if (file == mapScreensFile()) {
        auto slot = std::make_unique<ClipSlot>();
        slot->setClip(createMapScreenClip(exportName));
        ClipSlot::replacePlaceholder(std::move(slot), clip, String("header_place"), 1, 0);
    } else if (isClipFileRegistered(file)) {
        // The file may not be registered, and then the placeholder is hidden so that it does not
        // show through as an empty header.
        ClipSlot::replacePlaceholder(std::make_unique<DataClipSlot>(file, exportName), clip, String("header_place"), 1, 0);
    } else {
        clip->setChildVisible("header_place", false);
    }
    if (header != nullptr) {
        header->setTextColour(argbColour(colour));
        header->setText(text);
    }
}

// The order of the branches matters: types 14, 15 and 17 come first, then modes 6 and 9, then type
// 18, and the mode's own texts last. An entry of type 18 on mode 9 therefore gets the team texts
// and not the featured ones.
void MapInfoPopup::buildDescription(int32_t mode, int32_t type) {
    MovieClip* clip = getClip();
    const ProfileEntry* entry = source_->entry();
    const bool hasList = entry != nullptr && !entry->values.empty();
    // The wider field when a score record or the entry's list is there, the home flags the mode, or for type 9.
    const bool wide = score_.has_value() || modeFlaggedAtHome(mode) || hasList || type == 9;
    const char* descriptionName = wide ? "desc_text_wide" : "desc_text";
    // Only the unused field is hidden here. The branch for types 14, 15 and 17 hides the other one
    // too, which leaves just the main text.
    clip->setChildVisible(wide ? "desc_text" : "desc_text_wide", false);
    if (isType(type, {14, 15, 17})) {
        clip->setTextFieldText("main_text", kEventText.get());
        clip->setChildVisible(descriptionName, false);
        return;
    }
    if (mode == 9 || mode == 6) {
        String main = kTeamText.get();
        if (entry != nullptr) {
            for (int32_t v : entry->values) {
                // A 15 anywhere in the entry's values replaces the team line. With the built-in
                // text it reads "Level 15 needed".
                if (v == 15) main = kValueFifteen.get().replace(String(kValuePlaceholder), String::format("%d", 15));
            }
        }
        clip->setTextFieldText("main_text", main);
        // Mode 6 is played alone unless the player's profile holds an entry of the map's entry type, or
        // that type is one played together.
        const bool alone = mode == 6 && findProfileEntryById(type) == nullptr && !isType(type, {5, 11, 15});
        setFitted(*clip, descriptionName, alone ? kTeamDescriptionAlone.get() : kTeamDescription.get());
        clip->setTextFieldText("second_text", kTeamSecond.get());
        return;
    }
    if (type == 18) {
        clip->setTextFieldText("main_text", entry != nullptr && !entry->title.isEmpty() ? entry->title : kFeaturedText.get());
        setFitted(*clip, descriptionName, kFeaturedDescription.get());
        return;
    }
    const Table48Data* row = findTable48ByGameMode(mode);
    clip->setTextFieldText("main_text", localizedFormat(kModeTitleKey, mode));
    // A mode without a row puts 0 into the description's value placeholder.
    const String value = String::format("%d", row != nullptr ? row->getInt2() : 0);
    setFitted(*clip, descriptionName, localizedFormat(kModeDescriptionKey, mode).replace(String(kValuePlaceholder), value));
    setFitted(*clip, "mode_name_text", row != nullptr ? String(*localize(row->getString2())) : String());
}

void MapInfoPopup::buildPanels(int32_t mode, int32_t type) {
    MovieClip* clip = getClip();
    // 5. The two groups of labelled fields.
    const char* groupNames[2] = {"group_a", "group_b"};
    const char* fieldFormats[2] = {"a_%d", "b_%d"};
    const char* keyFormats[2] = {"TID_MAP_INFO_EVENT_%d", "TID_MAP_INFO_RESULT_%d"};
    const bool shown[2] = {isType(type, {14, 15}), type == 17};
    for (int g = 0; g < 2; ++g) {
        MovieClip* group = clip->findMovieClip(groupNames[g]);
        if (group == nullptr) continue;
        group->setVisible(shown[g]);
        // A hidden group keeps the texts its clip came with.
        if (!shown[g]) continue;
        for (int i = 1; i <= 4; ++i) {
            const String field = String::format(fieldFormats[g], i);
            if (TextField* text = group->findTextField(field.c_str())) {
                text->setText(localizedFormat(keyFormats[g], i));
                // Fitted after the text is set, because the width to shrink depends on it.
                text->shrinkToWidth();
            }
        }
        if (MovieClip* frame = group->findMovieClip("frame")) {
            frame->setVisible(true);
            frame->gotoAndStopAtLabel(kGroupFrameLabels[g]);
        }
    }
    // 6. Info panel 1: on top of the clip's children, closed and hidden; the score rows.
    panel1_ = clip->findMovieClip("info_panel_1");
    if (panel1_ != nullptr) {
        clip->addChild(panel1_);
        panel1_->gotoAndStopAtLabel(kPanelLabel);
        panel1_->setVisible(false);
        if (MovieClip* rows = panel1_->findMovieClip("rows"); rows != nullptr && score_.has_value()) {
            rows->gotoAndStopAtLabel(kScoreLabelsOfRows[type == 17 ? 1 : 0]);
            const std::array<int32_t, 6>& s = *score_;
            // Each line pairs a value from the first half of the record with the one three places
            // later, and the second and third lines swap the record's order. A record of 10, 20,
            // 30, 4, 5, 6 gives "10 pts / 4 pts", then "30 pts / 6 pts", then "20 pts / 5 pts".
            const int pairs[3][2] = {{0, 3}, {2, 5}, {1, 4}};
            for (int i = 0; i < 3; ++i) {
                rows->setTextFieldText(String::format("row_%d", i + 1).c_str(),
                                       kScoreLabels[i].get() + String(": ") + scoreText(s[pairs[i][0]]) +
                                           String(" / ") + scoreText(s[pairs[i][1]]));
            }
        }
    }
    // 7. Info panel 2: the mode multiplier.
    panel2_ = clip->findMovieClip("info_panel_2");
    if (panel2_ != nullptr) {
        clip->addChild(panel2_);
        panel2_->gotoAndStopAtLabel(kPanelLabel);
        panel2_->setVisible(false);
        if (MovieClip* mult = panel2_->findMovieClip("mult")) {
            // Mode 24 gives "x3", so the first built-in text reads "Teams of x3"; other modes give
            // "x1". The panel is filled either way, though its button shows only for a multiplier
            // above 1.
            const String value = String(kMultiplierPrefix) + String::format("%d", modeMultiplier(mode));
            mult->setTextFieldText("mult_text", value);
            mult->setTextFieldText("mult_text_a", kMultiplierTexts[0].get().replace(String(kMultPlaceholder), value));
            mult->setTextFieldText("mult_text_b", kMultiplierTexts[1].get().replace(String(kMultPlaceholder), value));
        }
    }
}

void MapInfoPopup::hidePanels() {
    if (PopupManager* popups = getPopupManager(); popups != nullptr && popups->transientPopup() != nullptr) {
        popups->refreshTopPopupOnly();
    }
    if (panel1_ != nullptr) panel1_->setVisible(false);
    if (panel2_ != nullptr) panel2_->setVisible(false);
}

// The panels are hidden before the base handles the touch, so wherever a touch starts it closes
// them. The result is true whatever the base answers.
bool MapInfoPopup::onTouchBegin(const TouchEvent& event) {
    hidePanels();
    Popup::onTouchBegin(event);
    return true;
}

void MapInfoPopup::update(float dt) {
    Popup::update(dt);
    // The popup passes time on to the minimap itself, as its owner.
    if (minimap_ != nullptr) minimap_->update(dt);
}

// The text is remembered only when a bubble was really made. Otherwise the stored text is emptied,
// so that it does not go on naming an earlier bubble.
void MapInfoPopup::showBubble(Button* at, const String& text, int id) {
    lastBubbleText_ = showTextPopup(String(), text, at, map_info::kBubbleAlign, id, 0, false, true, -1.0f, 0) != nullptr
                          ? text
                          : String();
}

void MapInfoPopup::setIntroMode(bool flag) {
    // Needed for more than speed: a second call with true would record the already hidden buttons
    // as hidden, and leaving the intro would then bring none of them back.
    if (flag == introMode_) {
        return;
    }
    introMode_ = flag;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Button* b = buttons_[i];
        if (b == nullptr) continue;
        if (flag) {
            shownBeforeIntro_[i] = b->isVisible();
            b->setVisible(false);
        } else {
            const bool isExtra = i == static_cast<size_t>(Press::kExtra);
            // hideExtra may have been called during the intro, after the visibility was saved. Its
            // flag outranks the saved state and keeps that button hidden.
            b->setVisible(shownBeforeIntro_[i] && !(isExtra && extraHidden_));
        }
    }
}

void MapInfoPopup::playClosingAnimations() {
    MovieClip* clip = getClip();
    for (const char* name : map_info::kIntroClosingClips) {
        // The cast turns a missing child, or one that is not a movie clip, into null, and that
        // name is skipped.
        auto* closing = clip != nullptr ? dynamic_cast<MovieClip*>(clip->findDescendantByName(String(name))) : nullptr;
        if (closing != nullptr) {
            // Frame numbers start at 0, so a clip of 20 frames plays from 0 to 19.
            closing->playRangeOnce(0, closing->getFrameCount() - 1);
            ++closingAnimationsPlayed_;
        }
    }
}

void MapInfoPopup::hideExtra() {
    // Set even when the button does not exist or is hidden by the intro, because setIntroMode
    // consults it when the buttons return.
    extraHidden_ = true;
    if (Button* extra = button(Press::kExtra)) {
        extra->setVisible(false);
    }
}

void MapInfoPopup::press(Press which) {
    // Checked before everything else, so even a close press does nothing during the intro.
    if (introMode_) {
        return; // the intro shows the map only
    }
    const int32_t mode = source_->getGameMode();
    switch (which) {
    case Press::kInfo: {
        const int32_t modeClass = gameModeClass(mode);
        String text = kInfoIntro.get() + String("\n") + localizedFormat(kClassInfoKey, modeClass);
        // Only class 2 continues with a text for the single mode. Mode 24, for example, has class
        // 2 and gets the intro, the class text, the "how it is won" line and its own text; mode 9
        // has class 0 and stops after the class text.
        if (modeClass == 2) text = text + String("\n") + kInfoClassTwo.get() + String("\n") + localizedFormat(kModeInfoKey, mode);
        showBubble(button(which), text, map_info::kInfoBubbleId);
        break;
    }
    case Press::kDetails: {
        String more = localizedFormat(kDetailsMoreKey, detailsValue_);
        // In modes 6 and 9 the values 3 and 5 have a second part of their own. The first part of
        // the bubble still comes from the ordinary details key.
        if ((mode == 6 || mode == 9) && (detailsValue_ == 3 || detailsValue_ == 5)) {
            more = String(localized(String(kDetailsTeamKeys[detailsValue_ == 3 ? 0 : 1])));
        }
        showBubble(button(which), localizedFormat(kDetailsKey, detailsValue_) + String("\n") + more,
                   map_info::kDetailsBubbleId);
        break;
    }
    case Press::kName:
        lastBubbleText_ = showMapNameBubble(button(which), *source_);
        break;
    case Press::kClose:
        // Asked before hidePanels, so that a refused close leaves the open panel and bubble as
        // they are.
        if (canClose()) {
            hidePanels(); // the popup's bubble goes with it
            close();
        }
        break;
    case Press::kAction:
        // Counts the press itself, whether or not a popup opens after it.
        ++actionPresses;
        openActionPopup();
        break;
    case Press::kExtra:
        ++extraPresses;
        openModeListPopup(source_->getGameMode());
        break;
    case Press::kScore:
        // Without a score record the panel's rows were not filled, so it is not opened.
        if (score_.has_value() && panel1_ != nullptr) panel1_->setVisible(!panel1_->isVisible());
        break;
    case Press::kMode24:
        if (panel2_ != nullptr) panel2_->setVisible(!panel2_->isVisible());
        break;
    }
}

// Returns the kind of the popup that was opened, or 0 when none could be. The ticket notice comes
// only for an entry that exists and has a count of 0 or less; otherwise the list popup opens.
int32_t MapInfoPopup::openActionPopup() {
    const ProfileEntry* entry = source_ != nullptr ? source_->entry() : nullptr;
    if (entry == nullptr || entry->count > 0) {
        return openListContentPopup(nullptr, String(map_info::kActionPagesOwnerKey),
                                    source_ != nullptr ? source_->formatMapName() : String()) != nullptr
                   ? ListContentPopup::kKind
                   : 0;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) return 0;
    return popups->showPopup(std::make_unique<TextPopup>(TextPopup::kNoticeKind, kNoTicketsText.get()), true)
               ? TextPopup::kNoticeKind
               : 0;
}

bool MapInfoPopup::openModeListPopup(int32_t mode) {
    const HomeContext* context = runningHomeContext();
    PopupManager* popups = PopupManager::findInstance();
    if (context == nullptr || popups == nullptr) return false;
    auto list = createIndexedPopup(context->queueValue);
    // The mode is handed over before showPopup, because the list is given away in that call.
    list->takeListValue(mode);
    return popups->showPopup(std::move(list));
}

std::optional<std::array<int32_t, 6>> entryScoreRecord(const ProfileEntry* entry) {
    // The size check protects the copy of six values below. Longer lists are accepted and the
    // values past the sixth ignored.
    if (entry == nullptr || (entry->getId() != 16 && entry->getId() != 17) || entry->values.size() < 6) {
        return std::nullopt;
    }
    std::array<int32_t, 6> record{};
    std::copy_n(entry->values.begin(), 6, record.begin());
    return record;
}

std::unique_ptr<MapInfoPopup> createMapInfoPopup(const Table15Data* location, const ProfileEntry* entry,
                                                 const MapDocument* userMap, const SharedMap* sharedMap) {
    return std::make_unique<MapInfoPopup>(std::make_unique<MapSource>(location, entry, userMap, sharedMap),
                                          entryScoreRecord(entry));
}

std::unique_ptr<MapInfoPopup> createMapInfoPopupFrom(const MapSource& source) {
    // The popup owns its source, so it gets a clone and the caller keeps the one passed in.
    return std::make_unique<MapInfoPopup>(source.clone(), entryScoreRecord(source.entry()));
}

std::unique_ptr<Popup> createIntroMapPopup(const GameData* mapRow) {
    // A row of another type becomes null in the cast, and the popup is then made with a null
    // location.
    auto popup = createMapInfoPopup(dynamic_cast<const Table15Data*>(mapRow), nullptr, nullptr, nullptr);
    // Switched on after construction, since build has by then decided which buttons are visible
    // and that state is what gets saved for later.
    popup->setIntroMode(true);
    return popup;
}

std::unique_ptr<DisplayObject> createRoomMapView(const GameData* mapRow, float width, float height) {
    const MapSource source(dynamic_cast<const Table15Data*>(mapRow), nullptr, nullptr, nullptr);
    std::unique_ptr<TileCodeGrid> layout = source.createLayout();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (layout == nullptr || !(width > 0.0f) || !(height > 0.0f)) return nullptr;
    const MinimapTileSet symbols = minimapTileSetOf(source.getTileSet());
    // Made straight from the layout at the size asked for, without the frame choice, the tint or
    // the 'D' replacement of placeMinimap. It is not added to any parent; the caller receives it
    // as owner.
    return ArenaMinimap::create(symbols, source.getGameMode(), *layout, width, height, map_info::kMinimapSymbolSize,
                                mainClipMinimapSymbols(), tileGraphicMinimapSelector(symbols.prefix));
}

void installTeamDraftIntroMaps() {
    // Both makers are handed over as plain function pointers, so they carry no state and work from
    // the map row they are called with.
    setIntroMapPopupMaker(&createIntroMapPopup);
    setRoomMapViewMaker(&createRoomMapView);
}

String showMapNameBubble(Button* button, const MapSource& source) {
    // The refresh comes before the name check, so it happens even for a map without a name.
    if (HomeMode* home = runningHomeMode()) home->refreshHomeScreen(0, nullptr);
    if (!source.hasMapName()) return String();
    const String text = source.formatMapName();
    // The result tells the caller what is on screen: the name when the bubble was made, otherwise
    // an empty text. press stores it as the last bubble text.
    return showTextPopup(String(), text, button, map_info::kBubbleAlign, map_info::kNameBubbleId, 0, false, true, -1.0f,
                         0) != nullptr
               ? text
               : String();
}

} // namespace ql
