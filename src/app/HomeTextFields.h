#pragma once

#include <cstdint>

// Text fields the home screens fill from the home's records.

namespace ql {

class HomeContext;
class RewardViewRecord;
class TextField;
struct RewardEntry;

namespace home_text {
inline constexpr int32_t kProgressEntryId = 9;
inline constexpr const char kOwnedKey[] = "TID_OWNED_COUNT";
inline constexpr const char kOwnedFallback[] = "Owned: <COUNT>";
inline constexpr const char kCountToken[] = "<COUNT>";
inline constexpr const char kProgressKey[] = "TID_PROGRESS_ROW";
inline constexpr const char kProgressFallback[] = "<B> of <A> done, <C> to go";
inline constexpr const char kTokenA[] = "<A>";
inline constexpr const char kTokenB[] = "<B>";
inline constexpr const char kTokenC[] = "<C>";
} // namespace home_text

// The owned-count text of the view's reward row: the count the home context holds for the row's id (its
// configuration value under that id, 0 when none). False, leaving the field, without a row or context.
bool setOwnedCountText(const RewardViewRecord& view, TextField& field, const HomeContext* context);
// The same for a reward entry (null: no row).
bool setOwnedCountText(const RewardEntry* reward, TextField& field, const HomeContext* context);
// Only for id 9: the current home's profile entry 9 shows its counts a (<A>) and b (<B>) and a - b (<C>) in
// the field, which becomes visible. False, leaving the field, for another id or without the entry.
bool setProgressRowText(TextField& field, int32_t id);

} // namespace ql
