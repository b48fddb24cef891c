/*
 * Works out what the battle's intro panel shows, without drawing it. fillIntroPanel picks a layout
 * by game mode, puts the present players into numbered slots of named lists, marks the lists to
 * show and places the modifier icons. Names pass through playerNameText, which also sets their
 * colour. The remaining functions build export and slot names, tell how long the intro still runs
 * and describe a finished fill as one line of text.
 */
#include "battle_view/state/IntroPanel.h"

#include <algorithm>

#include "battle/GameModes.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/GameData.h"
#include "core/LocalizedText.h"
#include "ui/ClipInit.h"

namespace ql {

namespace {

constexpr float kIntroPanelDuration = 6.0f;
constexpr float kIntroPanelModifierSpacing = 78.0f;

// Only switches lists on; filling their slots is a separate step, and the list enum's integer
// value is the index.
void introPanelShow(IntroPanelFill& fill, std::initializer_list<IntroList> lists) {
    for (IntroList list : lists) {
        fill.listVisible[static_cast<int32_t>(list)] = true;
    }
}

// The returned reference points into the slots vector, so it is good only until the next put,
// which may reallocate it.
IntroSlot& introPanelPut(IntroPanelFill& fill, IntroList list, int32_t slot, const BattlePlayerEntry& player,
                        int32_t deviceBattleKind, bool marker = false) {
    IntroSlot put{list, slot, player.index, String(), 0, player.selectedCharacterRow(), marker};
    // Set after the slot is built, because the call writes the colour into the slot through its
    // reference parameter.
    put.name = playerNameText(player.name, put.nameColour, deviceBattleKind);
    fill.slots.push_back(put);
    return fill.slots.back();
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
        // Missing or absent players take no slot, so the numbering below has no gaps for them.
        if (const BattlePlayerEntry* p = state.player(i); p != nullptr && p->present) {
            players.push_back(p);
        }
    }
    // Counts every seat, including those skipped above, and so can exceed players.size().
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
        // Team 1 sees the pair A3 and B2; any other local team sees A2 and B3.
        const IntroList own = localTeam == 1 ? IntroList::kA3 : IntroList::kA2;
        const IntroList other = localTeam == 1 ? IntroList::kB2 : IntroList::kB3;
        int32_t mates = 0, opponents = 0;
        for (const BattlePlayerEntry* p : players) {
            if (p->team == localTeam) {
                introPanelPut(fill, own, ++mates, *p, deviceBattleKind);
            } else {
                const int32_t k = opponents++;
                // Mirroring reverses the opponents' order. With 6 seats, one of them on the local
                // side, k = 0 to 4 gives slots 5 down to 1 instead of 1 up to 5.
                introPanelPut(fill, other, mirrored ? count - k - 1 : k + 1, *p, deviceBattleKind);
            }
        }
        introPanelShow(fill, {own, other});
    } else if (mode == 6 || mode == 14 || mode == 15 || mode == 28 || mode == 12 || mode == 13 || mode == 9) {
        // These modes show a caption in place of portraits, so no slots are put and no list is
        // switched on. Modes 13, 12 and 9 have captions of their own; 6, 14, 15 and 28 share the
        // solo one.
        fill.sideAVisible = fill.sideBVisible = fill.separatorVisible = false;
        fill.captionOnly = true;
        fill.secondCaption = false;
        fill.captionFlag = mode == 12 || mode == 13 || mode == 9;
        fill.captionKey = mode == 13   ? "TID_INTRO_CAPTION_LAST_STAND"
                          : mode == 12 ? "TID_INTRO_CAPTION_SIEGE"
                          : mode == 9  ? "TID_INTRO_CAPTION_WAVES"
                                       : "TID_INTRO_CAPTION_SOLO";
    } else if (mode == 24) {
        fill.singlePortraits = true;
        fill.singlePortraitShown[0] = fill.singlePortraitShown[1] = true;
        // Every seat taken: each player's one character goes to the compact lists.
        const bool compact = count == getModePlayerCount(mode);
        for (const BattlePlayerEntry* p : players) {
            const int32_t side = p->team == localTeam ? 0 : 1;
            // At least one, so a player without character rows still gets a slot, with a null row.
            const int32_t characters = std::max(static_cast<int32_t>(p->characterRows.size()), 1);
            const bool single = compact && characters == 1;
            // Decided per player: a full battle alone is not enough, the player must also have a
            // single slot to fill. Anyone else keeps the large portrait and its name.
            if (single) {
                fill.singlePortraitShown[side] = false;
            } else {
                uint32_t colour = 0;
                fill.singlePortraitName[side] = playerNameText(p->name, colour, deviceBattleKind);
                fill.singlePortraitPlayer[side] = p->index;
            }
            const IntroList list = single ? (side == 0 ? IntroList::kA3 : IntroList::kB3)
                                          : (side == 0 ? IntroList::kA1 : IntroList::kB1);
            for (int32_t j = 1; j <= characters; ++j) {
                IntroSlot& put = introPanelPut(fill, list, j, *p, deviceBattleKind, true);
                // Replaces the selected character that introPanelPut filled in, since here each
                // slot stands for a different character of the same player.
                put.characterRow = j - 1 < static_cast<int32_t>(p->characterRows.size())
                                       ? p->characterRows[static_cast<size_t>(j - 1)]
                                       : nullptr;
                // The first slot keeps the player's name; the further ones carry the character's
                // own name in the default colour.
                if (j > 1 && !compact) {
                    put.name = put.characterRow != nullptr ? *localize(put.characterRow->getTextKey()) : String();
                    put.nameColour = 0;
                    put.characterName = true;
                }
            }
        }
        if (compact) {
            introPanelShow(fill, {IntroList::kA3, IntroList::kB3});
        } else {
            introPanelShow(fill, {IntroList::kA1, IntroList::kB1});
        }
    } else {
        // The usual two-team panel, with the local team always on side A. Mirrored slots count
        // down from 3, so k = 0, 1, 2 gives 3, 2, 1, which suits sides of up to three players.
        fill.clearTeamSlots = true;
        int32_t a = 0, b = 0;
        for (const BattlePlayerEntry* p : players) {
            const bool sideA = p->team == localTeam;
            const int32_t k = sideA ? a++ : b++;
            introPanelPut(fill, sideA ? IntroList::kA1 : IntroList::kB1, mirrored ? 3 - k : k + 1, *p, deviceBattleKind,
                          true);
        }
        introPanelShow(fill, {IntroList::kA1, IntroList::kB1});
        // A side without present players is hidden, and the separator needs both sides.
        fill.sideAVisible = a > 0;
        fill.sideBVisible = b > 0;
        fill.separatorVisible = a > 0 && b > 0;
    }
    const std::vector<int32_t>& modifiers = state.getActiveModifiers();
    const float n = static_cast<float>(modifiers.size());
    for (size_t i = 0; i < modifiers.size(); ++i) {
        // Centres the row on modifierStripX. Three icons around 400 land at 322, 400 and 478, and
        // a single one sits exactly at 400.
        fill.modifierIconX.push_back(static_cast<float>(i) * kIntroPanelModifierSpacing + modifierStripX -
                                     (n - 1.0f) * kIntroPanelModifierSpacing * 0.5f);
    }
    return fill;
}

String introPortraitExport(const GameData* characterRow) {
    const String name = characterRow != nullptr ? characterRow->getName() : String();
    // Drops the first ten characters of the row's name. A null row, or a name of ten characters or
    // fewer, gives the bare prefix.
    return String("intro_portrait_") + (name.length() > 10 ? name.substring(10) : String());
}

String introPortraitSlot(int32_t n) { return String::format("portrait_%d", static_cast<int>(n)); }
String introMarkerSlot(int32_t n) { return String::format("marker_%d", static_cast<int>(n)); }
String introNameSlot(int32_t n) { return String::format("name_%d", static_cast<int>(n)); }

String formatPlayerName(const String& name) { return String::format("%s", name.c_str()); }

// A name that is a localization key is translated and keeps colour 0, even in a battle of kind 2;
// the kind's colour goes to literal names only. The colour is reset first, so the caller's old
// value never survives.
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
    // In seconds: at 4500 ms, 1.5 are left. Past 6000 ms the result turns negative, so callers
    // should not expect it to stop at zero.
    return introDone ? 0.0f : kIntroPanelDuration - static_cast<float>(playbackMs) / 1000.0f;
}

float alternativeIntroTimeLeft(int32_t gameMode, int32_t playbackMs) {
    // Modes 12 and 13 have the shorter intro. No done flag is taken here, so the result depends on
    // the playback time alone and can also go below zero.
    const float length = gameMode == 12 || gameMode == 13 ? 5.416666f : 9.216666f;
    return length - static_cast<float>(playbackMs) * 0.001f;
}

String describeIntroPanel(const IntroPanelFill& fill) {
    // Indexed by the integer value of IntroList, so the order and number of these names must
    // follow that enum.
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
