#pragma once

#include <cstdint>

// Small queries of the home screens over the draft popup's mode, the home's configuration and model, the
// clock and clip frames. Main thread only.

namespace ql {

class HomeModel;
class MovieClip;

// The draft's room mode as the activity state reads it: the group-event modes (16, 17) and the three-event
// modes (30, 31, 32).
inline bool isActivityModeB(int32_t roomMode) { return roomMode == 16 || roomMode == 17; }
inline bool isActivityModeC(int32_t roomMode) { return roomMode == 30 || roomMode == 31 || roomMode == 32; }

// Configuration value 15 of the running home's linked context (the settings record); 0 when there is no
// home, no logic context or no linked context.
int32_t getLinkedConfig15();

// The model ids read by position: index 1, 3, 4 and 6 name the ids at index - 1 of this table.
inline constexpr int32_t kModelValueIds[6] = {101, 102, 103, 104, 105, 106};
// For index 1, 3, 4 or 6 the model's value of that id (its default when the model lacks it); 1 for any
// other index (no lookup).
int32_t getModelValueByIndex(const HomeModel& model, int32_t index);

// The day of the seconds base + offset + ticks / 20: |s / 86400|, plus 34,854 for a negative s.
int64_t dayNumber(int64_t baseSeconds, int64_t offsetSeconds, int64_t ticks);
// The wall clock in whole minutes, and the seconds themselves.
uint64_t currentTimeMinutes();
int64_t currentTimeSecondsCopy();

// The frame of a clip at a per-mille of its length: (n - 1) x permille / 1000, kept within 0 .. n - 1.
int frameForPermille(const MovieClip& clip, int permille);

} // namespace ql
