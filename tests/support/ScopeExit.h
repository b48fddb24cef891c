#pragma once

#include <functional>
#include <utility>

namespace ql::test {

// Runs its action when it goes, however the scope is left (a failed ASSERT returns early): for a test that
// changes shared state and must put it back.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> action) : action_(std::move(action)) {}
    ~ScopeExit() {
        if (action_) {
            action_();
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> action_;
};

} // namespace ql::test
