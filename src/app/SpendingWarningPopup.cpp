/*
 * Builds a popup from the shared popup parts, takes a typed confirmation and reports one yes or no
 * through a callback. The constructor composes the texts, finds the clip's fields and buttons by
 * name and creates the input. Confirm sets a flag and calls close, which checks the typed text.
 * Both close and the destructor end in answer, which lets only the first result through.
 */
#include "app/SpendingWarningPopup.h"

#include "text/Font.h"

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String spendingWarningExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(popup_parts::kEntryExport);
}

// The product as the warning names it: its row's localized text, else the store's title, else its id.
String productNameOf(const String& textKey, const BillingProduct& product) {
    if (!textKey.isEmpty()) {
        // A key without a localized text falls through to the store's names.
        if (const String* localized = localize(textKey)) {
            return *localized;
        }
    }
    return String(product.title.empty() ? product.productId.c_str() : product.title.c_str());
}

} // namespace

String priceLabelText(const BillingProduct& product, const Font* font) {
    const String localized(product.localizedPrice.c_str());
    // An empty localized price is returned as it is, without trying the coded one; the message
    // then leaves out the brackets.
    if (font != nullptr && !localized.isEmpty() && !font->canDisplay(localized)) {
        return String(product.priceWithCurrencyCode.c_str());
    }
    return localized;
}

SpendingWarningPopup::SpendingWarningPopup(uint64_t windowStart, const String& textKey, const BillingProduct& product,
                                           std::function<void(bool)> answer)
    : Popup(kKind, spendingWarningExport()), windowStart_(windowStart), productName_(productNameOf(textKey, product)),
      confirmation_(popupPartsText(kConfirmationKey, kConfirmationText)), answer_(std::move(answer)) {
    MovieClip* clip = getClip();
    TextField* messageField = clip != nullptr ? clip->findTextField("hint") : nullptr;
    // The price depends on the font of the field that will show it, so the field is looked up
    // before the message is composed. Message and hint are set even without a clip.
    const String price = priceLabelText(product, messageField != nullptr ? messageField->getFont() : nullptr);
    message_ = popupPartsText(kMessageKey, kMessageText) + String(" ") + productName_ +
               (price.isEmpty() ? String() : String(" (") + price + String(")"));
    hint_ = popupPartsText(kHintKey, kHintText) + String(" ") + confirmation_;
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, popupPartsText(kTitleKey, kTitleText), String());
    if (messageField != nullptr) {
        messageField->setText(message_);
    }
    if (TextField* field = clip->findTextField("preview")) {
        field->setText(hint_);
    }
    confirm_ = addButtonWithId("ok_btn", kConfirmId);
    setPopupButtonLabel(confirm_, "ok_label", popupPartsText(kConfirmLabelKey, kConfirmLabelText));
    edit_ = addButtonWithId("edit_btn", kEditId);
    TextField* field = clip->findTextField("entry_text");
    // Without this field input_ stays null, so isConfirmationTyped is false and the popup can only
    // answer no.
    if (field == nullptr) {
        reportError(String("the spending warning has no entry field"));
        return;
    }
    input_ = createPopupTextInput(field, nullptr);
    // For "BUY" the limit is 3 + 16 = 19.
    input_->setMaxTextLength(confirmation_.length() + 16); // room for a few stray characters, not a page
    input_->setText(String());
    input_->setActive(true);
    setSize(360.0f, 200.0f);
}

SpendingWarningPopup::~SpendingWarningPopup() {
    if (input_ != nullptr) {
        input_->setActive(false);
    }
    // Never closed (its manager went first): the purchase it held is given up.
    answer(false);
}

bool SpendingWarningPopup::isConfirmationTyped() const {
    // The whole text must match: "buy" passes, "BUY" with a space after it does not. An empty
    // confirmation text never matches, so an untouched entry cannot confirm.
    return input_ != nullptr && !confirmation_.isEmpty() && input_->text().equalsIgnoreCase(confirmation_);
}

void SpendingWarningPopup::close() {
    // Settled before the input is switched off and the base class closes.
    const bool confirmed = confirmPressed_ && isConfirmationTyped();
    if (input_ != nullptr) {
        input_->setActive(false);
    }
    Popup::close();
    // Kept last: the callback may destroy this popup, so no member is used after it.
    answer(confirmed);
}

void SpendingWarningPopup::onActionButton(Button*, int id) {
    if (!isOpenOrIdle()) {
        return;
    }
    if (id == kEditId) {
        if (input_ != nullptr) {
            input_->setActive(true);
        }
        return;
    }
    if (id == kConfirmId) {
        // Tells this way of closing from the others: with the right text typed, closing by another
        // way still answers no. A wrong text closes the popup too, with no.
        confirmPressed_ = true;
        close();
    }
}

void SpendingWarningPopup::answer(bool confirmed) {
    if (answered_) {
        return;
    }
    // Set before the callback runs, so a close or destruction that it causes returns at once
    // instead of answering again.
    answered_ = true;
    if (answer_) {
        // Moved out first: the answer may close or replace popups, this one among them.
        const std::function<void(bool)> call = std::move(answer_);
        call(confirmed);
    }
}

void registerSpendingWarningPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(SpendingWarningPopup::kKind)) {
        registry.registerKind<SpendingWarningPopup>(SpendingWarningPopup::kKind, String(SpendingWarningPopup::kKindName),
                              [](int) -> std::unique_ptr<Popup> {
                                  // With a null callback, answer only sets its flag.
                                  return std::make_unique<SpendingWarningPopup>(0, String(), BillingProduct(), nullptr);
                              });
    }
}

} // namespace ql
