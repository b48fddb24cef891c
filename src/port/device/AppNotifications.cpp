#include "port/device/AppNotifications.h"

#include <vector>

namespace ql {

namespace {

struct Registration {
    const void* observer;
    std::string name;
    std::function<void()> callback;
};

std::vector<Registration>& registrations() {
    static std::vector<Registration> list;
    return list;
}

} // namespace

void addAppObserver(const void* observer, const std::string& name, std::function<void()> callback) {
    for (Registration& each : registrations()) {
        if (each.observer == observer && each.name == name) {
            each.callback = std::move(callback);
            return;
        }
    }
    registrations().push_back({observer, name, std::move(callback)});
}

void removeAppObserver(const void* observer) {
    auto& list = registrations();
    for (auto it = list.begin(); it != list.end();) {
        it = it->observer == observer ? list.erase(it) : it + 1;
    }
}

int postAppNotification(const std::string& name) {
    // A copy: an observer may add or remove registrations while it runs.
    const std::vector<Registration> now = registrations();
    int called = 0;
    for (const Registration& each : now) {
        if (each.name != name || !each.callback) {
            continue;
        }
        // Only observers still registered are called (an earlier one may have removed a later one).
        bool still = false;
        for (const Registration& live : registrations()) {
            still = still || (live.observer == each.observer && live.name == name);
        }
        if (still) {
            each.callback();
            ++called;
        }
    }
    return called;
}

} // namespace ql
