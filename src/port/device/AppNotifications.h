#pragma once

#include <functional>
#include <string>

// The application's lifecycle notifications, as the platform's default notification center posts them:
// observers register for a name and are called, in the order they registered, each time the notification
// is posted. Posting while an observer is added or removed is safe (the observers of the moment are
// called). Main thread only.

namespace ql {

namespace app_notifications {
// The application went to the background (the shell posts it when the game pauses).
inline constexpr const char kDidEnterBackground[] = "ApplicationDidEnterBackground";
} // namespace app_notifications

// Registers the callback for the name under the observer (an observer registers once per name; a second
// registration replaces the first).
void addAppObserver(const void* observer, const std::string& name, std::function<void()> callback);
// Removes every registration of the observer.
void removeAppObserver(const void* observer);
// Calls the observers of the name; the number called.
int postAppNotification(const std::string& name);

} // namespace ql
