#include "app/ForegroundNotice.h"

#include <vector>

namespace ql {

namespace {

std::vector<std::function<void()>>& foregroundObservers() {
    static std::vector<std::function<void()>> observers;
    return observers;
}

} // namespace

void addWillEnterForegroundObserver(std::function<void()> observer) {
    if (observer) {
        foregroundObservers().push_back(std::move(observer));
    }
}

void postWillEnterForeground() {
    // A copy: an observer may add another, which hears the next notification.
    const std::vector<std::function<void()>> observers = foregroundObservers();
    for (const std::function<void()>& observer : observers) {
        observer();
    }
}

} // namespace ql
