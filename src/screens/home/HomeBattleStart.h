#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/Message.h"

// The home screen's battle start (HomeLayoutScreen::startBattle, screens/home/HomeBattleStart.cpp) and
// the pieces it shares. Main thread only.

namespace ql {

class CatalogueMessage;
class GameData;
class HomeModel;
class LongId;
class ProfileEntry;
class String;

// The name of practice bot i ("Bot i").
String practiceBotName(int32_t number);

// The room of a team practice (entries 14 and 15) played on the device, as the server's 22150 would hold
// it: a random map of the enabled table-59 rows, the entry kind and a random flag; the player (its id and
// name) on a random team t at a random seat 0 or 1 with its value, and five bots named practiceBotName(i) {0, 2} .. {0, 6}: bot i on team 1 for i - 1 < 3
// when t is 1, else on team (i - 1) / 3, at seat (i - 1) mod 3 (0 when that is the player's seat on the
// player's team). `randomBelow` draws below its argument (null: the start's generator).
std::unique_ptr<CatalogueMessage, MessageDeleter> makePracticeRoomMessage(const LongId& playerId, const String& playerName,
                                                                          int32_t entryKind, int32_t playerValue,
                                                                          int32_t (*randomBelow)(int32_t) = nullptr);

// The table-3 constant a local start carries (constant 8; 0 without the table).
int32_t localStartConstant();

// The characters (table 16) a battle on the device may offer: the rows whose type code is 0 and which the
// model marks with 1 (HomeModel::getValueForRow), in table order; none without a model.
std::vector<const GameData*> allowedCharacters(const HomeModel* model);

// Whether the selected entry is a map entry (20 to 29) whose own tag list starts with the hint tag 39 (the
// play button's hint for such maps). Null: false.
bool selectedMapHasTag39(const ProfileEntry* selected);

// The player's map position: the count of the home model's entry 20 (0 without it).
int32_t currentMapIndex();

} // namespace ql
