#include "battle_view/state/IntroPanel.h"

#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"
#include "ui/ClipInit.h"

namespace ql {

namespace {

constexpr float kIntroPanelDuration = 6.0f;
constexpr float kIntroPanelModifierSpacing = 78.0f;

void introPanelShow(IntroPanelFill& fill, std::initializer_list<IntroList> lists) {
    for (IntroList list : lists) {
        fill.listVisible[static_cast<int32_t>(list)] = true;
    }
}

void introPanelPut(IntroPanelFill& fill, IntroList list, int32_t slot, const BattlePlayerEntry& player,
                   int32_t deviceBattleKind) {
    IntroSlot put{list, slot, player.index, String(), 0};
    put.name = playerNameText(player.name, put.nameColour, deviceBattleKind);
    fill.slots.push_back(put);
}

} // namespace

int32_t IntroPanelFill::slotsOf(IntroList list) const {
    int32_t n = 0;
    for (const IntroSlot& s : slots) {
        n += s.list == list ? 1 : 0;
    }
    return n;
}

IntroPanelFill fillIntroPanel(const ClientBattleState& state, bool mirrored, float modifierStripX,
                              int32_t deviceBattleKind) {
    IntroPanelFill fill;
    const int32_t mode = state.gameMode;
    const int32_t localTeam = state.getLocalTeam();
    std::vector<const BattlePlayerEntry*> players;
    for (int32_t i = 0; i < state.getPlayerCount(); ++i) {
        if (const BattlePlayerEntry* p = state.player(i); p != nullptr && p->present) {
            players.push_back(p);
        }
    }
    const int32_t count = state.getPlayerCount();
    if (mode == 8 || mode == 29 || mode == 10 || mode == 18) {
        // Everyone on one list.
        int32_t n = 0;
        for (const BattlePlayerEntry* p : players) {
            introPanelPut(fill, IntroList::kA1, ++n, *p, deviceBattleKind);
        }
        introPanelShow(fill, {IntroList::kA1});
        if (mode == 10) {
            introPanelShow(fill, {IntroList::kB5});
        } else if (mode == 18) {
            introPanelShow(fill, {IntroList::kB6});
        } else {
            introPanelShow(fill, {IntroList::kB4});
        }
    } else if (mode == 7) {
        const IntroList own = localTeam == 1 ? IntroList::kA3 : IntroList::kA2;
        const IntroList other = localTeam == 1 ? IntroList::kB2 : IntroList::kB3;
        int32_t mates = 0, opponents = 0;
        for (const BattlePlayerEntry* p : players) {
            if (p->team == localTeam) {
                introPanelPut(fill, own, ++mates, *p, deviceBattleKind);
            } else {
                const int32_t k = opponents++;
                introPanelPut(fill, other, mirrored ? count - k - 1 : k + 1, *p, deviceBattleKind);
            }
        }
        introPanelShow(fill, {own, other});
    } else if (mode == 6 || mode == 14 || mode == 15 || mode == 28 || mode == 12 || mode == 13 || mode == 9) {
        fill.sideAVisible = fill.sideBVisible = fill.separatorVisible = false;
        fill.captionOnly = true;
    } else if (mode == 24) {
        fill.singlePortraits = true;
        // Each player's characters (one each here) go to the compact lists when every seat is taken.
        const bool compact = static_cast<int32_t>(players.size()) == count;
        int32_t a = 0, b = 0;
        for (const BattlePlayerEntry* p : players) {
            const bool sideA = p->team == localTeam;
            const IntroList list = compact ? (sideA ? IntroList::kA3 : IntroList::kB3)
                                           : (sideA ? IntroList::kA1 : IntroList::kB1);
            introPanelPut(fill, list, sideA ? ++a : ++b, *p, deviceBattleKind);
        }
        if (compact) {
            introPanelShow(fill, {IntroList::kA3, IntroList::kB3});
        } else {
            introPanelShow(fill, {IntroList::kA1, IntroList::kB1});
        }
    } else {
        int32_t a = 0, b = 0;
        for (const BattlePlayerEntry* p : players) {
            const bool sideA = p->team == localTeam;
            const int32_t k = sideA ? a++ : b++;
            introPanelPut(fill, sideA ? IntroList::kA1 : IntroList::kB1, mirrored ? 3 - k : k + 1, *p, deviceBattleKind);
        }
        introPanelShow(fill, {IntroList::kA1, IntroList::kB1});
        fill.sideAVisible = a > 0;
        fill.sideBVisible = b > 0;
        fill.separatorVisible = a > 0 && b > 0;
    }
    const std::vector<int32_t>& modifiers = state.getActiveModifiers();
    const float n = static_cast<float>(modifiers.size());
    for (size_t i = 0; i < modifiers.size(); ++i) {
        fill.modifierIconX.push_back(static_cast<float>(i) * kIntroPanelModifierSpacing + modifierStripX -
                                     (n - 1.0f) * kIntroPanelModifierSpacing * 0.5f);
    }
    return fill;
}

String formatPlayerName(const String& name) { return String::format("%s", name.c_str()); }

String playerNameText(const String& name, uint32_t& colour, int32_t deviceBattleKind) {
    colour = 0;
    if (isLocalizationKeyName(name)) {
        return formatPlayerName(*localize(name));
    }
    if (deviceBattleKind == 2) {
        colour = 0xff00ff00u;
    }
    return name;
}

float introTimeLeft(bool introDone, int32_t playbackMs) {
    return introDone ? 0.0f : kIntroPanelDuration - static_cast<float>(playbackMs) / 1000.0f;
}

float alternativeIntroTimeLeft(int32_t gameMode, int32_t playbackMs) {
    const float length = gameMode == 12 || gameMode == 13 ? 5.416666f : 9.216666f;
    return length - static_cast<float>(playbackMs) * 0.001f;
}

String describeIntroPanel(const IntroPanelFill& fill) {
    static const char* const names[] = {"A1", "A2", "A3", "B1", "B2", "B3", "B4", "B5", "B6"};
    String line;
    if (fill.captionOnly) {
        line = "a caption, no portraits";
    }
    for (const IntroSlot& s : fill.slots) {
        line += String::format("%s%s.%d %s", line.length() > 0 ? ", " : "", names[static_cast<int32_t>(s.list)], s.slot,
                               s.name.c_str());
    }
    line += String::format("; sides %s%s, %d modifier icons", fill.sideAVisible ? "A" : "",
                           fill.sideBVisible ? "B" : "", static_cast<int>(fill.modifierIconX.size()));
    return line;
}

} // namespace ql
