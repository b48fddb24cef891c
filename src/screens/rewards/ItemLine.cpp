/*
 * Looks the item up on each call, so setEntry needs no refresh.
 */
#include "screens/rewards/ItemLine.h"

#include "data/RewardEntry.h"
#include "home/RewardLists.h"

namespace ql {

const GameData* ItemLine::getItem() const { return entry_ != nullptr ? rewardItemRow(*entry_) : nullptr; }

} // namespace ql
