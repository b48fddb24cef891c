#pragma once

#include <functional>

// The platform's will-enter-foreground notification: the shell posts it when the application comes back
// from the background, before the game resumes; observers run in the order they were added. Main thread
// only.

namespace ql {

void addWillEnterForegroundObserver(std::function<void()> observer);
void postWillEnterForeground();

} // namespace ql
