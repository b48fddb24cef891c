#pragma once

// The stored texts of the battle result message built on the device (BattleResultMessage.h): the names of
// the data rows its rewards refer to.

namespace ql::battle_result_texts {

// Table 16: the character of a type-3 reward, and the character of a type-24 reward.
inline constexpr const char kRewardCharacterName[] = "reward_character";
inline constexpr const char kRewardCharacterName24[] = "reward_character_item";
// Table 52: the row whose index a type-19 reward carries.
inline constexpr const char kRewardTable52Name[] = "reward_clip";
// Table 29: the item whose row index a type-24 reward carries.
inline constexpr const char kRewardItemName[] = "reward_item";

} // namespace ql::battle_result_texts
