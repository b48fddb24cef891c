/*
 * Turns a logic's home value and tick count into one whole-second time and keeps the process-wide
 * pointer that the parameterless readers use. The pointer is borrowed: whoever sets it has to set
 * it back to null before that logic is destroyed. While it is null, the readers return 0.
 */
#include "home/HomeClock.h"

#include <limits>

#include "core/Log.h"
#include "home/HomeLogic.h"

namespace ql {

namespace {
const HomeLogic* gHomeClockLogic = nullptr;
constexpr const char kHomeClockNegative[] = "HomeClock: the home-logic time is negative";
} // namespace

int32_t getAdjustedCount(const HomeLogic* logic, int32_t extra) {
    // The whole seconds the logic started from (its home value) plus the seconds its ticks have counted.
    const int64_t seconds = logic != nullptr ? static_cast<int64_t>(logic->getHomeValue()) + logic->getTick() / 20 : 0;
    // Summed in 64 bits so that the clamps below see the true value. A home value of 100 with 50
    // ticks and an extra of 3 gives 100 + 2 + 3 = 105.
    int64_t sum = seconds + static_cast<int64_t>(extra);
    if (sum < 0) {
        reportError(kHomeClockNegative, false);
    }
    if (sum > std::numeric_limits<int32_t>::max()) {
        sum = std::numeric_limits<int32_t>::max();
    } else if (sum < std::numeric_limits<int32_t>::min()) {
        sum = std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

int32_t currentAdjustedCount() { return getAdjustedCount(gHomeClockLogic, 0); }

void storeAdjustedCount(int32_t* slot) {
    if (slot != nullptr) {
        *slot = currentAdjustedCount();
    }
}

const HomeLogic* currentHomeLogic() { return gHomeClockLogic; }

void setCurrentHomeLogic(const HomeLogic* logic) { gHomeClockLogic = logic; }

} // namespace ql
