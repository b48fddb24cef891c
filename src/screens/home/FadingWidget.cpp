/*
 * Holds a clamped fade value and copies it to the button's alpha and touch state on each update.
 */
#include "screens/home/FadingWidget.h"

#include "ui/Button.h"

namespace ql {

void FadingWidget::setValue(float value) {
    value_ = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

void FadingWidget::update(float /*dt*/) {
    if (button_ == nullptr) {
        return;
    }
    button_->setAlpha(value_);
    button_->setInteractive(value_ > 0.0f);
}

} // namespace ql
