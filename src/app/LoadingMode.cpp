#include "app/LoadingMode.h"

#include "app/ClientSession.h"

namespace ql {

void LoadingMode::enter() {
    // A restart enters the loading mode again with the state reset: it connects again.
    if (session_ != nullptr) {
        const int state = session_->loading().state;
        if (state == LoadingState::kNothingStarted || state == LoadingState::kRestarting ||
            state == LoadingState::kDropped) {
            connectStarted_ = session_->connect();
        }
    }
}

float LoadingMode::getLoadProgress() const {
    if (session_ == nullptr) {
        return 0.0f;
    }
    return session_->loading().state >= LoadingState::kLoggedIn ? 0.5f : 0.25f;
}

void LoadingMode::update(float /*time*/, float /*dt*/) {}

} // namespace ql
