/*
 * Answers the notice downloads' questions about the home by looking up the current model, mode or
 * time on each call. The object holds no pointers of its own, so a home that starts, ends or is
 * replaced needs no update here.
 */
#include "app/NoticeHome.h"

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "home/HomeClock.h"
#include "home/HomeModel.h"

namespace ql {

bool RunningHomeNotices::hasHomeModel() const { return currentHomeModel() != nullptr; }

int32_t RunningHomeNotices::modelIntValue(int32_t id, int32_t fallback) const {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->getIntValue(id, fallback) : fallback;
}

int32_t RunningHomeNotices::modelValueOrDefault(int32_t id) const {
    const HomeModel* model = currentHomeModel();
    // Without a model the default comes from a static function, so the id still gets a value
    // outside the home.
    return model != nullptr ? model->getValueOrDefault(id) : HomeModel::defaultValue(id);
}

bool RunningHomeNotices::hasHomeMode() const { return runningHomeMode() != nullptr; }

int64_t RunningHomeNotices::timeValue() const { return currentAdjustedCount(); }

void RunningHomeNotices::resetScreenBadge() {
    // The mode, its controller and the screen may each be absent; the reset then does nothing.
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    if (holder != nullptr && holder->homeScreen != nullptr) {
        holder->homeScreen->cachedBadgeValue = 0;
    }
}

RunningHomeNotices& runningHomeNotices() {
    static RunningHomeNotices instance;
    return instance;
}

} // namespace ql
