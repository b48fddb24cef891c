#pragma once

#include <functional>

// Work split into numbered items that the calling thread shares with helper calls posted to a pool.

namespace ql {

// Hands a call to another thread, soon; false when it cannot (the call is then dropped).
using PostCall = std::function<bool(std::function<void()>)>;

// Runs body(0) .. body(count - 1), each once, on the calling thread and on up to `helperCount` posted
// calls, taking the items in their order; returns when every one has finished. `first` runs on the calling
// thread before it takes its share; `onHelper`, when given, runs a posted call's share (it calls the
// function it is passed once, on the helper's thread: e.g. inside a scope the items need there). Posted
// calls that start late find nothing left and touch nothing but the shared counters, so the caller never
// waits for a call that has not started: busy or missing helpers only cost speed. The caller posts
// `postedAtOnce` calls (at least one) and each call that starts posts one more while helpers and work are
// left: one suits short items, where a wake-up costs the caller more than a helper's share saves.
void runShared(const PostCall& post, int helperCount, int count, const std::function<void(int)>& body,
               const std::function<void()>& first = {},
               const std::function<void(const std::function<void()>&)>& onHelper = {}, int postedAtOnce = 1);

} // namespace ql
