#include "app/TitleMode.h"

#include "app/DebugOptions.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "data/StartupChecks.h"

namespace ql {

namespace {

// The developer options as the start-up checks see them.
class TitleModeDebugOptions final : public IDebugOptions {
public:
    explicit TitleModeDebugOptions(DebugOptions& options) : options_(options) {}
    bool isEnabled() const override { return options_.enabled(); }
    void reset() override { options_.reset(); }
    void markStartMarkerSeen() override { options_.startMarkerSeen = true; }

private:
    DebugOptions& options_;
};

} // namespace

void TitleMode::enter() {
    // The network state's server list has no entry flag in this client: only cache marker A counts.
    recordDeveloperFirstStart(false);
    if (DebugOptions* options = getDebugOptions()) {
        TitleModeDebugOptions view(*options);
        startFlag_ = resolveDeveloperStartFlag(&view);
    } else {
        startFlag_ = resolveDeveloperStartFlag(nullptr);
    }
    FrontScreenMode::enter();
}

const String& TitleMode::listenerText() const {
    static const String kName("TitleMode");
    return kName;
}

Button* TitleMode::loginButton(int slot) const {
    return slot >= 0 && slot < LoadingState::kSlotCount ? loginButtons_[slot] : nullptr;
}

void TitleMode::buildButtons() {
    for (int slot = 0; slot < LoadingState::kSlotCount; ++slot) {
        const char* environment = LoadingState::getEnvironmentName(slot);
        const String name = String(title_screen::kLoginPrefix) + environment;
        loginButtons_[slot] = addButton(name.c_str(), String::format("Log in (%s)", environment));
    }
}

void TitleMode::updateScreen(float) {
    // The log-in buttons are enabled only while the terms are accepted. (The developer options' log-in
    // results would show here as timed notices; none are queued in this client.)
    for (Button* button : loginButtons_) {
        if (button != nullptr && button->isEnabled() != accepted) {
            button->setEnabled(accepted);
        }
    }
}

void TitleMode::onScreenButton(Button* button) {
    int slot = -1;
    for (int i = 0; i < LoadingState::kSlotCount; ++i) {
        if (loginButtons_[i] == button) {
            slot = i;
        }
    }
    if (slot < 0) {
        return;
    }
    if (!accepted) {
        showNotice(String(front_screen::kHintText));
        return;
    }
    chosenSlot_ = slot;
    if (loading_ != nullptr) {
        loading_->selectSlot(slot);
        loading_->loadCredentials();
        loading_->rememberEnvironment();
    }
    setLoadingFirstNotice(String::format(title_screen::kLoadingNoticeFormat, LoadingState::getEnvironmentName(slot)));
    markGameInstanceStarted(true);
    if (ModeManager* modes = getModeManager()) {
        modes->setPendingKind(ModeKind::kLoading);
    }
}

} // namespace ql
