#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "port/store/Billing.h"
#include "ui/Popup.h"

// The spending warning: the purchases of the spending window have reached the spending limit, and the
// purchase the player asked for waits for an answer. It names the product (the localized text of its
// row's text key, else the store's title, else the product id) and its price, and asks for its
// confirmation text to be typed into its entry.
//
// Its confirm button closes it and answers whether the typed text is the confirmation text, ignoring ASCII
// case; every other way it closes (its close button, the back key, a tap outside, the end of the popup
// manager) answers no. It answers once. Popup kind 191 ("spending_warning"), a kind of its own: no other
// popup uses it, so the warning is never refused for another open popup of its kind. Main thread only.

namespace ql {

class Button;
class Font;
class PanelInputField;

class SpendingWarningPopup final : public Popup {
public:
    static constexpr int kKind = 191;
    static constexpr const char kKindName[] = "spending_warning";
    // Button ids (onActionButton).
    static constexpr int kConfirmId = 1;
    static constexpr int kEditId = 2;
    // The texts it shows: keys, with the texts used when a key has none.
    static constexpr const char kTitleKey[] = "popup.spending_warning.title";
    static constexpr const char kTitleText[] = "Spending limit reached";
    // The message is this text, the product's name and its price; the hint this text and the
    // confirmation text.
    static constexpr const char kMessageKey[] = "popup.spending_warning.message";
    static constexpr const char kMessageText[] = "You have spent a lot lately. Buy anyway:";
    static constexpr const char kConfirmationKey[] = "popup.spending_warning.confirmation";
    static constexpr const char kConfirmationText[] = "BUY";
    static constexpr const char kHintKey[] = "popup.spending_warning.hint";
    static constexpr const char kHintText[] = "To confirm, type";
    static constexpr const char kConfirmLabelKey[] = "popup.spending_warning.confirm";
    static constexpr const char kConfirmLabelText[] = "Buy";

    // windowStart: the clock's milliseconds of the purchase that opened the spending window; textKey: the
    // product row's text key (empty without a row); product: the store's record of the product. answer
    // runs once, when the popup closes (null: nothing runs).
    SpendingWarningPopup(uint64_t windowStart, const String& textKey, const BillingProduct& product,
                         std::function<void(bool confirmed)> answer);
    ~SpendingWarningPopup() override;

    // Closing answers: yes only after the confirm button with the confirmation text typed.
    void close() override;
    void onActionButton(Button* button, int id) override;
    // The typed text equals the confirmation text, ignoring ASCII case.
    bool isConfirmationTyped() const;

    uint64_t windowStart() const { return windowStart_; }
    const String& productName() const { return productName_; }
    const String& message() const { return message_; }
    const String& hint() const { return hint_; }
    const String& confirmationText() const { return confirmation_; }
    PanelInputField* entry() const { return input_.get(); }
    Button* confirmButton() const { return confirm_; }
    Button* editButton() const { return edit_; }
    bool hasAnswered() const { return answered_; }

private:
    void answer(bool confirmed);

    uint64_t windowStart_;
    String productName_;
    String message_;
    String hint_;
    String confirmation_;
    std::function<void(bool)> answer_;
    std::unique_ptr<PanelInputField> input_;
    Button* confirm_ = nullptr;
    Button* edit_ = nullptr;
    bool confirmPressed_ = false;
    bool answered_ = false;
};

// The price a label shows: the store's localized price (field 2), or the price with the ISO currency code
// (field 1) when the label's font cannot show the localized one (without a font: field 2).
String priceLabelText(const BillingProduct& product, const Font* font);

// Registers the popup kind (a warning about no product, answering nobody); once.
void registerSpendingWarningPopupKind();

} // namespace ql
