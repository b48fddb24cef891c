#include "ui/TextFitter.h"

#include "ui/TextField.h"

namespace ql {

TextFitter::TextFitter(TextField* field) : field_(field) {
    if (field_ != nullptr) {
        fontSize_ = field_->getFontSize();
        y_ = field_->getY();
    }
}

void TextFitter::setText(const String& text) {
    if (field_ == nullptr || field_->getText() == text) {
        return;
    }
    field_->setText(text);
    field_->setY(y_);
    if (field_->isAutoFit()) {
        field_->restoreFontSize();
        field_->fitText();
    } else {
        if (fontSize_ > 0) {
            field_->setFontSize(fontSize_);
        }
        field_->fitText(false, true, false, false);
    }
    ++fits_;
}

void TextFitter::setNumber(int32_t value) { setText(String::valueOf(value)); }

} // namespace ql
