#include "ui/ShellOverlay.h"

#include "ui/CheckButton.h"
#include "ui/Stage.h"

namespace ql {

void ShellOverlay::show(int mode) {
    if (shown_ && getParent() != nullptr) {
        return;
    }
    // (An overlay whose stage went away, or that was shown before any stage was installed, is shown again.)
    if (content_ != nullptr) {
        content_->setOverlayText(String(kShowText));
    }
    addToStage(*this, stage_);
    showValue_ = kShownValue;
    shown_ = true;
    mode_ = mode;
    if (toggle_ != nullptr) {
        toggle_->setState(mode ^ 1);
    }
}

void ShellOverlay::hide() {
    if (!shown_) {
        return;
    }
    removeFromParent();
    shown_ = false;
}

ShellTextEntryHost& shellTextEntryHost() {
    static ShellTextEntryHost host;
    return host;
}

} // namespace ql
