#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Rect.h"
#include "core/String.h"
#include "net/Message.h"

// The room settings popup's confirmation and the small questions the home screen's character views and
// side buttons ask: which modifier ids the chosen toggles leave, the messages that tell the server, a
// record's remaining count, the home's linear congruential draw, the stretch of a nine-slice edge, the side
// buttons' order keys and the group-mode room value. Main thread only.

namespace ql {

class CatalogueMessage;
class GameData;
class TeamRoom;
struct RoomSettings;

// A modifier toggle of the settings popup.
struct ModifierToggle {
    int32_t modifierId = 0;
    bool selected = false;
};

// What the settings popup holds when its confirm button is pressed.
struct RoomSettingsChoice {
    std::vector<int32_t> currentModifiers;
    const GameData* row = nullptr;
    const RoomSettings* settings = nullptr; // null: a new room's choice
    std::vector<ModifierToggle> toggles;
    int32_t firstValue = 0;  // the final selection's two ints and its flag
    int32_t secondValue = 0;
    bool useSecondValue = false;
};

// The int list ("values") of a catalogue message: a value appended unless present (the list made when
// absent); the list emptied (made when absent).
namespace message_int_list {
void addUnique(CatalogueMessage& message, int32_t value);
void makeEmpty(CatalogueMessage& message);
} // namespace message_int_list

// The messages the confirmation sends, in order. With settings: one 12110 for the settings' id whose list
// is the current modifiers with each selected toggle's id added (once) and each unselected one's first
// occurrence removed (the choice's current list updated the same way); no toggle selected sends an empty
// list. Without settings: 14363 {row, the selected ids, each once}, then 14362 {0, the second value when
// the flag is set else 0, the first value}.
std::vector<std::unique_ptr<CatalogueMessage, MessageDeleter>> roomSettingsConfirmation(RoomSettingsChoice& choice);
// Sends them through the game's message manager; the number handed over.
int confirmRoomSettings(RoomSettingsChoice& choice);

// max(0, total - count - 1).
int32_t remainingCount(int32_t total, int32_t count);

// The home's linear congruential draw: state = state x 22695477 + 1, r = bits 16 to 30 of the state / 32767.
struct HomeLcg {
    uint32_t state = 0;
    float next();
};
// a + (b - a) x r with the game's draw (or the given one).
float randomInRange(float a, float b);
float randomInRange(HomeLcg& lcg, float a, float b);

// A y on a stretched nine-slice edge: at or above the outer top, the inner top moved towards y by the
// fraction t, never below the outer centre; at or below the outer bottom, the inner bottom moved towards y,
// never above the centre; else y.
float nineSliceY(const Rect& outer, const Rect& inner, float y, float t);

// The order key of the side button at order index 0 to 6; another index is reported and gives -1234.
inline constexpr int32_t kNoSideButtonOrder = -1234;
int32_t sideButtonOrderKey(int32_t orderIndex);

// The held room's third int in group mode (kind 0, mode 16 or 17); else 0 (also without a room).
int32_t groupModeRoomValue(const TeamRoom* room);
// A room exists and is of kind 0.
bool roomIsKind0(const TeamRoom* room);

} // namespace ql
