/*
 * Assembles a popup around a content object, which supplies the title, the view and the fill for
 * the popup's type, while the popup owns the text fields and the body sprite. The constructor
 * calls the content's hooks in a fixed order; the destructor releases the content before the
 * display objects it filled.
 */
#include "app/ContentPopup.h"

#include <utility>

#include "ui/DisplayObject.h"
#include "ui/TextField.h"

namespace ql {

ContentPopup::ContentPopup(int type, int count, std::unique_ptr<PopupContent> content)
    : Popup(kKind), type_(type), content_(std::move(content)), title_(std::make_unique<TextField>()),
      detail_(std::make_unique<TextField>()), body_(std::make_unique<Sprite>()) {
    // Null is replaced by a default content, so the other methods use content_ unchecked.
    if (content_ == nullptr) {
        content_ = std::make_unique<PopupContent>();
    }
    style_ = content_->styleValue();
    addChild(title_.get());
    addChild(body_.get());
    addChild(detail_.get());
    content_->onAttached(*this);
    applyPopupTitle(*content_, *title_);
    content_->prepareClip(*body_);
    if (DisplayObject* view = content_->getView()) {
        body_->addChild(view);
    }
    switch (type_) {
    case kDetailType:
        content_->setDetailText(*detail_);
        break;
    case kBodyType:
        content_->fillBody(*body_);
        break;
    case kItemsType:
    case kItemsTypeB:
        for (int i = 0; i < count; ++i) {
            content_->fillItem(i, *body_);
        }
        break;
    default:
        break;
    }
}

ContentPopup::~ContentPopup() {
    // The content's views go before the body that shows them.
    if (DisplayObject* view = content_->getView(); view != nullptr && view->getParent() == body_.get()) {
        body_->removeChild(view);
    }
    content_.reset();
    removeChild(detail_.get());
    removeChild(body_.get());
    removeChild(title_.get());
}

bool ContentPopup::confirm() {
    // The content is asked last, so a popup already closing does not pass it another confirmation.
    if (isClosing() || isClosed() || !content_->confirm()) {
        return false;
    }
    close();
    return true;
}

} // namespace ql
