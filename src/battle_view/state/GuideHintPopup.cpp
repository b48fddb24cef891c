/*
 * Builds a hint panel of two text fields and closes it on request; the fields belong to the popup,
 * while the display tree is only given plain pointers to them.
 */
#include "battle_view/state/GuideHintPopup.h"

#include "ui/TextField.h"

namespace ql {

GuideHintPopup::GuideHintPopup(const GuideHintContent& content, bool autoClose, bool option1, bool option2,
                               const String& title, const String& body, bool onLeft)
    : Popup(kKind), content_(content), autoClose_(autoClose), option1_(option1), option2_(option2), onLeft_(onLeft),
      title_(title), body_(body), token_(std::make_shared<const GuideHintPopup*>(this)) {
    setSize(kWidth, kHeight);
    // The title above the body, both inside the panel; a panel on the right edge grows to the left.
    const float left = onLeft ? 0.0f : -kWidth;
    titleField_ = std::make_unique<TextField>();
    titleField_->setText(title);
    titleField_->setPosition(left + 16.0f, 12.0f);
    addChild(titleField_.get());
    bodyField_ = std::make_unique<TextField>();
    bodyField_->setText(body);
    bodyField_->setPosition(left + 16.0f, 48.0f);
    addChild(bodyField_.get());
}

// The fields leave the tree before their unique_ptr members delete them, so the parent is not left
// pointing at freed children.
GuideHintPopup::~GuideHintPopup() {
    titleField_->removeFromParent();
    bodyField_->removeFromParent();
}

void GuideHintPopup::startClosing() {
    if (!isClosing() && !isClosed()) {
        close();
    }
}

} // namespace ql
