// The player action popup, the value pick page and the two-button widget.
#include "screens/cards/PlayerActionPopups.h"

#include <utility>

#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/PageServices.h"
#include "screens/home/PlayerPages.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

namespace pa = player_action_popup;

PlayerActionPopup::PlayerActionPopup(const LongId& target)
    : Popup(kDefaultKind, String(pa::kClipFile), String(pa::kExport), PanelLook()), target_(target) {
    // Without a clip only the target is set; the button pointers stay null and the press handler
    // tests them.
    if (getClip() == nullptr) {
        return;
    }
    profile_ = createGameButton(pa::kProfileButton);
    firstMessage_ = createGameButton(pa::kFirstMessageButton);
    secondMessage_ = createGameButton(pa::kSecondMessageButton);
    // The clip carries its own close button (there is no content part for the popup to find it in).
    if (GameButton* close = createGameButton(kCloseNames[0], 1)) {
        close->setSound(popupButtonSound());
        // onButtonPressed compares a press with closeButton(), so this button has to be recorded
        // as the popup's close button.
        closeButton_ = close;
    }
    const std::pair<GameButton*, const char*> labels[] = {
        {profile_, pa::kProfileKey}, {firstMessage_, pa::kFirstMessageKey}, {secondMessage_, pa::kSecondMessageKey}};
    for (const auto& [button, key] : labels) {
        // A child missing from the clip leaves its button null; the others still get their labels.
        if (button != nullptr) {
            button->setLabel(localized(String(key)), true);
        }
    }
}

PlayerActionPopup::~PlayerActionPopup() = default;

void PlayerActionPopup::sendAbout(int32_t type) const {
    const PageServices& services = PageServices::instance();
    auto message = makeCatalogueMessage(type);
    // Calling an empty std::function would throw, so an unset `send` ends here, as does a type for
    // which no message could be made.
    if (message == nullptr || !services.send) {
        return;
    }
    message->fields().setId("playerId", LongId(target_));
    // release() passes ownership on to the MessagePtr. The result of the send is not looked at, so
    // the popup behaves the same whether or not it succeeded.
    services.send(MessagePtr(message.release()));
}

void PlayerActionPopup::onButtonPressed(Button& button) {
    if (profile_ != nullptr && &button == profile_) {
        openPlayerPageInNewPopup(LongId(target_), kPopupPlayerPageMode);
    } else if (firstMessage_ != nullptr && &button == firstMessage_) {
        sendAbout(pa::kFirstMessageType);
    } else if (secondMessage_ != nullptr && &button == secondMessage_) {
        sendAbout(pa::kSecondMessageType);
    } else if (&button == closeButton()) {
        // Only the close button reaches the base handler; a press that matches none of the four
        // buttons has no effect.
        Popup::onButtonPressed(button);
    }
}

// ---- the value pick page

ValuePickPage::ValuePickPage(std::vector<int32_t> values, Callback callback)
    : TabPage(value_pick_page::kPageId, String(value_pick_page::kClipFile), String(value_pick_page::kExport)),
      callback_(std::move(callback)) {
    if (getClip() == nullptr) {
        return;
    }
    // The child's number is also the value's index, and the first missing child ends the loop.
    // With values 5, 10, 20 and no value_btn_1, only 5 gets a button, even if value_btn_2 exists.
    // Values beyond the clip's buttons are dropped.
    for (size_t i = 0; i < values.size(); ++i) {
        const String name = String::format("value_btn_%d", static_cast<int>(i));
        GameButton* button = createGameButton(name, 0);
        if (button == nullptr) {
            break;
        }
        buttons_.emplace_back(button, values[i]);
    }
}

ValuePickPage::~ValuePickPage() = default;

void ValuePickPage::onButtonPressed(Button& button) {
    for (const auto& [own, value] : buttons_) {
        if (own == &button) {
            // The callback gets the value before the page closes. Returning straight after close()
            // means that `buttons_` is not read again once the page is leaving.
            if (callback_) {
                callback_(value);
            }
            close();
            return;
        }
    }
}

// ---- the two-button widget

DialogButtonsWidget::DialogButtonsWidget()
    : ScalableWidget(String(dialog_buttons::kClipFile), String(dialog_buttons::kExport)) {
    if (getClip() != nullptr) {
        first_ = createGameButton(dialog_buttons::kFirstButton);
        second_ = createGameButton(dialog_buttons::kSecondButton);
    }
}

DialogButtonsWidget::~DialogButtonsWidget() = default;

void DialogButtonsWidget::resetDialogButtons() {
    // The reset comes first so that enabling has the last word on both buttons.
    resetButtonStates();
    for (GameButton* button : {first_, second_}) {
        // Both pointers are null when the clip did not load, and either may be null when its child
        // is missing.
        if (button != nullptr) {
            button->setEnabled(true);
        }
    }
}

} // namespace ql
