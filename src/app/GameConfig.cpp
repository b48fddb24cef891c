/*
 * Computes a screen-scaled height and follows delegates to a value, stopping at loops.
 */
#include "app/GameConfig.h"

#include <algorithm>
#include <vector>

#include "render/ScreenMetrics.h"

namespace ql {

namespace {
// The configurations whose forwardedValue runs on this thread, outermost first.
thread_local std::vector<const GameConfig*> tForwarding;
} // namespace

// A height of 1536 gives 40.
float GameConfig::scaledHeightA() const { return static_cast<float>(getScreenHeight()) / 768.0f * 20.0f; }

float GameConfig::forwardedValue() const {
    if (delegate_ == nullptr || std::find(tForwarding.begin(), tForwarding.end(), this) != tForwarding.end()) {
        return 0.0f;
    }
    tForwarding.push_back(this);
    // The destructor runs after the return expression, so this entry stays listed while the
    // delegate answers.
    struct Leave {
        ~Leave() { tForwarding.pop_back(); }
    } leave;
    return delegate_->forwardedValue();
}

} // namespace ql
