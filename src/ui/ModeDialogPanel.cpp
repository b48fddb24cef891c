/*
 * Builds a two-button question dialog whose texts are asked of a provider by mode. The constructor
 * hides the parts it does not use, binds the buttons, resizes the text boxes and then draws the
 * first texts. Each later change of mode goes through redraw, which overwrites both the fields and
 * the stored title and message. Presses are told apart by button address and passed to the
 * subclass's hooks.
 */
#include "ui/ModeDialogPanel.h"

#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Evaluated as an argument of the Popup constructor, so the parts are registered before the base
// makes its clip from them.
String modeDialogExport() {
    registerPopupParts();
    return String(popup_parts::kQuestionExport);
}

} // namespace

String KeyedTextProvider::text(int mode, const char* part, const char* fallbackText) const {
    // With prefix "dlg", mode 2 and part "first" the key is "dlg.2.first".
    const String key = String::format("%s.%d.%s", prefix_, mode, part);
    return popupPartsText(key.c_str(), fallbackText);
}

// `part` indexes the four texts and must be 0 to 3. When several rows have the same mode, the
// first one wins.
const char* KeyedTextProvider::fallback(int mode, int part) const {
    for (int i = 0; i < count_; ++i) {
        if (table_[i].mode == mode) {
            const char* texts[4] = {table_[i].title, table_[i].message, table_[i].first, table_[i].second};
            return texts[part];
        }
    }
    return "";
}

ModeDialogPanel::ModeDialogPanel(int kind, std::unique_ptr<PanelTextProvider> provider, int mode)
    : Popup(kind, modeDialogExport()), provider_(std::move(provider)), mode_(mode) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    // The named parts may sit on the popup's own clip or on its content's clip, so both are
    // searched.
    MovieClip* inner = content() != nullptr ? content()->getClip() : nullptr;
    for (const char* unused : {"info_btn", "back_btn", "close_btn"}) {
        for (MovieClip* holder : {clip, inner}) {
            if (DisplayObject* part = holder != nullptr ? holder->getChildByName(unused) : nullptr) {
                part->setVisible(false);
            }
        }
    }
    first_ = addButtonWithId("ok_btn", 0);
    second_ = addButtonWithId("cancel_btn", 1);
    attachExtraButton();
    // The text boxes take the provider's sizes, centred where the clip put them.
    const char* const fields[2] = {"title", "message"};
    for (int i = 0; i < 2 && provider_ != nullptr; ++i) {
        // A box from 0 to 200 with a provided width of 120 becomes 40 to 160, around the same
        // centre of 100. Both sizes must be above 0, otherwise the clip's box stays.
        const auto [width, height] = provider_->boxSize(i);
        TextField* field = findPopupField(*this, fields[i]);
        if (field != nullptr && width > 0.0f && height > 0.0f) {
            const QuadRect box = field->getBox();
            const float cx = (box.left + box.right) * 0.5f;
            const float cy = (box.top + box.bottom) * 0.5f;
            field->setBox({cx - width * 0.5f, cy - height * 0.5f, cx + width * 0.5f, cy + height * 0.5f});
        }
    }
    // During construction this virtual call runs this class's redraw; an override in a subclass
    // takes effect from the next redraw.
    redraw();
}

ModeDialogPanel::~ModeDialogPanel() = default;

bool ModeDialogPanel::attachExtraButton(const char* name) {
    MovieClip* clip = getClip();
    MovieClip* inner = content() != nullptr ? content()->getClip() : nullptr;
    for (MovieClip* holder : {clip, inner}) {
        // The test on extra_ lets the popup's own clip win over the content's, and makes a later
        // call keep the button already bound, whatever name it passes.
        if (extra_ == nullptr && holder != nullptr && holder->getChildByName(name) != nullptr) {
            extra_ = addButtonWithId(name, 3);
        }
    }
    return extra_ != nullptr;
}

void ModeDialogPanel::setMode(int mode) {
    mode_ = mode;
    redraw();
}

void ModeDialogPanel::redraw() {
    if (provider_ == nullptr) {
        return;
    }
    title_ = provider_->title(mode_);
    message_ = provider_->message(mode_);
    if (TextField* field = findPopupField(*this, "title")) {
        field->setText(title_);
    }
    showMessage(message_);
    setPopupButtonLabel(first_, "ok_label", provider_->buttonLabel(mode_, 0));
    setPopupButtonLabel(second_, "cancel_label", provider_->buttonLabel(mode_, 1));
}

void ModeDialogPanel::showMessage(const String& message) {
    // redraw passes message_ itself, so `message` can refer to this very member.
    message_ = message;
    if (TextField* field = findPopupField(*this, "message")) {
        field->setText(message);
        field->restoreFontSize();
    }
}

void ModeDialogPanel::onButtonPressed(Button& button) {
    // A press that arrives while the dialog is going away must not run an action a second time.
    if (isClosing() || isClosed()) {
        return;
    }
    if (&button == first_) {
        onFirstButton();
    } else if (&button == second_) {
        onSecondButton();
    } else if (extra_ != nullptr && &button == extra_) {
        // Without the option the press is swallowed here and does not reach Popup's own handling.
        if (extraOption_) {
            onExtraAction();
        }
    } else {
        Popup::onButtonPressed(button);
    }
}

} // namespace ql
