/*
 * Keeps two replaceable callbacks, one that hands over an opened notification and one that
 * presents its reward. Each lives in a function-local static, so it is constructed on first use,
 * whichever caller comes first.
 */
#include "app/NotificationOpening.h"

#include <utility>

namespace ql {

namespace {

OpenedNotificationSource& source() {
    static OpenedNotificationSource value;
    return value;
}

RewardPresenter& presenter() {
    static RewardPresenter value;
    return value;
}

} // namespace

void setOpenedNotificationSource(OpenedNotificationSource value) { source() = std::move(value); }

// Calling an empty std::function throws, hence the test first.
std::unique_ptr<OpenedNotification> takeOpenedNotification() { return source() ? source()() : nullptr; }

void setRewardPresenter(RewardPresenter value) { presenter() = std::move(value); }

bool presentNotificationReward(const OpenedNotification& notification) {
    if (!presenter()) {
        return false;
    }
    presenter()(notification);
    return true;
}

} // namespace ql
