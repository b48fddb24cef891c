#include "app/LoadingMode.h"

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "core/Log.h"
#include "ui/Stage.h"

namespace ql {

void LoadingMode::enter() {
    if (screen_ == nullptr) {
        Stage* stage = GameInstance::getInstance()->getStage();
        screen_ = stage != nullptr ? LoadingScreen::create() : nullptr;
        if (screen_ != nullptr) {
            screen_->attach(*stage);
            debugLog(String::format("Loading: the loading screen shows %s of %s", loading_screen::kExport,
                                    loading_screen::kClipFile));
        }
    }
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

void LoadingMode::update(float /*time*/, float /*dt*/) {
    if (screen_ != nullptr) {
        screen_->setProgress(getLoadProgress());
    }
}

} // namespace ql
