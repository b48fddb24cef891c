#pragma once

#include <cstdint>

// The home-logic time in whole seconds: the logic counts 50 ms ticks, twenty to a second. The home mode
// makes its logic current while it runs (setCurrentHomeLogic) so that code outside the mode (lists that
// stamp ids, expiry checks) reads the same clock. Main thread only.

namespace ql {

class HomeLogic;

// The logic's whole-second counter (its home value) plus extra plus its tick count / 20; 0 plus extra
// without a logic. A negative sum is
// reported and still returned (clamped to the int32 range).
int32_t getAdjustedCount(const HomeLogic* logic, int32_t extra);
// getAdjustedCount of the current logic with 0.
int32_t currentAdjustedCount();
// Stores currentAdjustedCount in *slot; nothing for a null slot.
void storeAdjustedCount(int32_t* slot);

// The logic of the running home mode; null outside it.
const HomeLogic* currentHomeLogic();
void setCurrentHomeLogic(const HomeLogic* logic);

} // namespace ql
