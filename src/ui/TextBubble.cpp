/*
 * Builds a text bubble, places it at an anchor and hands it to the popup manager. The bubble is a
 * text field on a backdrop whose size follows the field's box. The order in showTextPopup matters:
 * width, text, language adjustments, fitted width and only then the backdrop, because each step
 * measures what the earlier ones left.
 */
#include "ui/TextBubble.h"

#include <memory>

#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/DisplayObject.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

TextBubble::TextBubble(int id) : TransientPopup(kKind, id) {
    auto back = std::make_unique<Shape>();
    ShapeItem item;
    item.rgba = {0.12f, 0.14f, 0.22f, 0.94f};
    back->setItems({item});
    // The plain pointer is taken before keep receives the ownership, which leaves the local
    // pointer empty. The field below is handled the same way.
    back_ = back.get();
    addChild(back.get());
    keep(std::move(back));
    auto field = std::make_unique<TextField>();
    field->setFont(FontManager::firstFont());
    field->setTextColour({1.0f, 1.0f, 1.0f, 1.0f});
    // The offset of 8 leaves room for the padding: the backdrop starts at 0 and is 256 wide by
    // default. The height of 40 holds until fitBackdrop measures the text.
    field->setBox({kPadding, kPadding, kPadding + kDefaultWidth, kPadding + 40.0f});
    field->setInteractive(false);
    field_ = field.get();
    addChild(field.get());
    keep(std::move(field));
}

void TextBubble::fitBackdrop() {
    const float height = field_->measureTextHeight();
    // With nothing to measure the box keeps its height. A measured 30 gives a box of 32 and a
    // backdrop of 48.
    if (height > 0.0f) {
        field_->setBoxHeight(height + 2.0f);
    }
    const QuadRect& box = field_->getBox();
    // Copies the item set in the constructor, so the colour stays and only the rectangle changes.
    ShapeItem item = back_->items().front();
    item.rect = {box.left - kPadding, box.top - kPadding, box.right + kPadding, box.bottom + kPadding};
    back_->setItems({item});
}

TransientPopup* showTextPopup(const String& title, const String& body, DisplayObject* anchor, int anchorAlign,
                              int popupId, int showFlags, bool centreText, bool fitToText, float width,
                              uint8_t forceFitWidth) {
    PopupManager* manager = PopupManager::findInstance();
    if (manager == nullptr) {
        reportError(String("showTextPopup: no popup manager"));
        return nullptr;
    }
    const TransientPopup* shown = manager->transientPopup();
    if (shown != nullptr && popupId != -1 && shown->getId() == popupId && !shown->isClosing()) {
        manager->refreshTopPopupOnly(); // the same popup again: it goes away (one fading out is shown anew)
        return nullptr;
    }
    auto popup = std::make_unique<TextBubble>(popupId);
    TextField* field = popup->textField();
    if (width > 0.0f) {
        field->setBoxWidth(width);
    }
    if (centreText) {
        field->setAlignFlags(2);
    }
    field->setMultiline(true);
    field->setLayoutOption(1);
    // Without a title the separator is left out too, so the body does not start with an empty
    // line.
    field->setText(title.isEmpty() ? body : title + TextBubble::kTitleSeparator + body);
    field->applyLanguageAlignment();
    if (TextField::languageFitsLongestLine()) {
        field->refit(true, false);
    }
    // Fitted after the text is set: a measured width of 100 gives a box of 104.
    if (fitToText && (width == -1.0f || forceFitWidth != 0)) {
        field->setBoxWidth(field->measureTextWidth() + 4.0f);
    }
    popup->fitBackdrop();
    float x = 0.0f;
    float y = 0.0f;
    if (anchor != nullptr) {
        const QuadRect bounds = anchor->getStageBounds();
        x = bounds.left;
        y = bounds.top;
        const float w = bounds.right - bounds.left;
        const float h = bounds.bottom - bounds.top;
        // The two masks share no bit, so the axes are chosen independently. For 0x28 the first
        // test sees 8 and the second 0x20: an anchor from (100, 50) to (140, 70) puts the popup at
        // (140, 70).
        if ((anchorAlign & 0xD) == 8) {
            x += w;
        } else if ((anchorAlign & 0xD) == 1) {
            x += w * 0.5f;
        }
        if ((anchorAlign & 0x32) == 0x20) {
            y += h;
        } else if ((anchorAlign & 0x32) == 2) {
            y += h * 0.5f;
        }
    }
    popup->setPosition(x, y);
    popup->setShowFlags(showFlags);
    // The manager takes the ownership; the returned pointer is only borrowed.
    return manager->showTransientPopup(std::move(popup));
}

TransientPopup* showTextPopupUntitled(const String& text, DisplayObject* anchor, int anchorAlign, int popupId,
                                      int showFlags, bool centreText, bool fitToText, float width) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        TransientPopup* shown = popups->getTransientPopup();
        // The same test as in showTextPopup, made first so that the call below cannot toggle the
        // popup away. Without a manager that call reports the error.
        if (shown != nullptr && popupId != -1 && shown->getId() == popupId && !shown->isClosing()) {
            return shown;
        }
    }
    return showTextPopup(String(), text, anchor, anchorAlign, popupId, showFlags, centreText, fitToText, width, 0);
}

} // namespace ql
