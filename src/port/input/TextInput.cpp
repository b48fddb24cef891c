/*
 * Keeps the process-wide current input in step with activation: setActive claims or releases
 * g_current and shows or hides the view.
 */
#include "port/input/TextInput.h"

namespace ql {

namespace {
TextInput* g_current = nullptr;
}

TextInput* currentTextInput() {
    return g_current;
}

TextInput::TextInput() : view_(std::make_unique<KeyInput>(this)) {}

TextInput::~TextInput() {
    if (g_current == this) {
        g_current = nullptr;
    }
    // Detached before the hide below, so the view no longer holds this object as its listener
    // while it is being destroyed.
    view_->setListener(nullptr);
    // The base operation: a derived override cannot be reached any more.
    TextInput::setActive(false);
}

void TextInput::setActive(bool active) {
    if (active) {
        g_current = this;
        if (shown_) {
            view_->hide();
            view_->showAgain();
        } else {
            shown_ = true;
            view_->show();
        }
        return;
    }
    if (g_current == this) {
        g_current = nullptr;
    }
    if (shown_) {
        // Cleared before hide, so a setActive(false) arriving through onKeyboardHidden finds
        // nothing left to do.
        shown_ = false;
        view_->hide();
    }
}

} // namespace ql
