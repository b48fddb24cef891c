#include "app/HomeQueries.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Calendar.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/MovieClip.h"

namespace ql {

int32_t getLinkedConfig15() {
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? dynamic_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSettings* linked = context != nullptr ? context->getLinkedContext() : nullptr;
    return linked != nullptr ? linked->getConfigValue(15, 0) : 0;
}

int32_t getModelValueByIndex(const HomeModel& model, int32_t index) {
    if (index != 1 && index != 3 && index != 4 && index != 6) {
        return 1;
    }
    return model.getValueOrDefault(kModelValueIds[index - 1]);
}

int64_t dayNumber(int64_t baseSeconds, int64_t offsetSeconds, int64_t ticks) {
    const int64_t s = baseSeconds + offsetSeconds + ticks / 20;
    const int64_t days = s / 86400;
    return (days < 0 ? -days : days) + (s < 0 ? 34854 : 0);
}

uint64_t currentTimeMinutes() { return static_cast<uint64_t>(currentTimeSeconds()) / 60u; }

int64_t currentTimeSecondsCopy() { return currentTimeSeconds(); }

int frameForPermille(const MovieClip& clip, int permille) {
    const int n = clip.getFrameCount();
    const int64_t frame = static_cast<int64_t>(n - 1) * permille / 1000;
    return static_cast<int>(std::clamp<int64_t>(frame, 0, std::max(n - 1, 0)));
}

} // namespace ql
