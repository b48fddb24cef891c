#pragma once

#include <cstdint>

#include <vector>

#include "core/String.h"

// What the battle's intro panel shows: the players of both sides in the portrait lists of the panel (which
// list, which slot, whose name), which lists, sides and the separator stay visible, and where the icons of
// the active battle modifiers sit. Filled once when the battle screen is made. Main thread only.

namespace ql {

class ClientBattleState;
class GameData;

// The panel's portrait lists: side A (the local side) A1..A3, side B B1..B6.
enum class IntroList : int32_t { kA1, kA2, kA3, kB1, kB2, kB3, kB4, kB5, kB6, kCount };

struct IntroSlot {
    IntroList list = IntroList::kA1;
    int32_t slot = 1;        // the slot number n of the list (from 1)
    int32_t playerIndex = -1;
    String name;             // the player's name as the slot shows it
    uint32_t nameColour = 0; // 0: the field's own colour
    const GameData* characterRow = nullptr; // whose portrait the slot shows (null: the bare export)
    bool marker = false;     // the slot's marker is shown
    bool characterName = false; // the name is the character's, not the player's
};

struct IntroPanelFill {
    std::vector<IntroSlot> slots;
    bool listVisible[static_cast<int32_t>(IntroList::kCount)] = {};
    bool sideAVisible = true, sideBVisible = true, separatorVisible = true;
    bool singlePortraits = false; // game mode 24's single-portrait clips
    bool captionOnly = false;     // modes without portraits show a caption instead
    // The caption of those modes (its key; its flag byte set in modes 9, 12 and 13), and whether the
    // second caption takes its text (every mode with portraits).
    const char* captionKey = nullptr;
    bool captionFlag = false;
    bool secondCaption = true;
    // Game mode 24: whether each side's single-portrait clip stays shown, the name it shows and the entry
    // (its index) whose name that is (-1: none).
    bool singlePortraitShown[2] = {false, false};
    String singlePortraitName[2];
    int32_t singlePortraitPlayer[2] = {-1, -1};
    // Team modes hide the slots of A1 and B1 before filling them.
    bool clearTeamSlots = false;
    // The modifier icons' x within the strip (78 apart, centred on the strip's x).
    std::vector<float> modifierIconX;
    int32_t slotsOf(IntroList list) const;
};

// mirrored: the view is mirrored (team slots fill from the far end); deviceBattleKind: the kind of a
// battle run on the device (0 online).
IntroPanelFill fillIntroPanel(const ClientBattleState& state, bool mirrored, float modifierStripX = 0.0f,
                              int32_t deviceBattleKind = 0);
// A player's name for a name field: a name that is a localization key shows its localized text, any other
// name as it came; the colour the field takes (0 its own; green in device battles of the second kind).
String playerNameText(const String& name, uint32_t& colour, int32_t deviceBattleKind);
// A name as the panels show it.
String formatPlayerName(const String& name);
// The intro's time left: 6 s less the playback time, 0 once the intro is done; with the alternative intro
// (modes 12 and 13 last 5.416666 s, the others 9.216666 s).
float introTimeLeft(bool introDone, int32_t playbackMs);
float alternativeIntroTimeLeft(int32_t gameMode, int32_t playbackMs);
// The export of a character's portrait in the battle layout file: a prefix, the row's name from its
// eleventh character on, a suffix.
String introPortraitExport(const GameData* characterRow);
// The names of the panel's slots of number n: portrait, marker and name.
String introPortraitSlot(int32_t n);
String introMarkerSlot(int32_t n);
String introNameSlot(int32_t n);
// One line of what the intro panel shows (the headless client's report).
String describeIntroPanel(const IntroPanelFill& fill);

} // namespace ql
