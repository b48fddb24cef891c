#include "app/TextDialogs.h"

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String partsExport(const char* name) {
    registerPopupParts(); // the parts are registered before a popup's clip is made from them
    return String(name);
}

bool sendText(int32_t type, const String& text, int confirmed) {
    return sendCatalogueMessage(type, [&](FieldRecord& fields) {
        fields.setText("text", text);
        if (confirmed >= 0) {
            fields.setNumber("confirmed", confirmed);
        }
    });
}

} // namespace

TextDialog::TextDialog(int mode, const String& title, TextDialogListener* listener)
    : Popup(kDefaultKind, partsExport(popup_parts::kEntryExport)), mode_(mode), listener_(listener) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, title, String());
    ok_ = addButtonWithId("ok_btn", text_dialogs::kOkId);
    addButtonWithId("edit_btn", text_dialogs::kEditId);
    TextField* field = clip->findTextField("entry_text");
    if (field == nullptr) {
        reportError(String("the text dialog has no entry field"));
        return;
    }
    // The entry submits in the dialog's mode (the same numbering): a text it sends comes back here, and
    // its too-short notice becomes the dialog's own prompt.
    input_ = std::make_unique<SubmitInputField>(field, [this](const String& text, int) { submit(text); }, mode_);
    input_->setNoticeHook([this](const String& notice) {
        if (!notice.isEmpty() && input_ != nullptr) {
            submit(input_->text());
        }
    });
    input_->setText(String());
    for (const char* unused : {"preview", "hint"}) {
        if (TextField* part = clip->findTextField(unused)) {
            part->setText(String());
        }
    }
}

TextDialog::~TextDialog() {
    if (input_ != nullptr) {
        input_->setActive(false);
    }
}

bool TextDialog::submit(const String& text) {
    if (text.getCharacterCount() <= 1) {
        if (listener_ == nullptr) {
            return false;
        }
        if (mode_ == kListenerMode) {
            listener_->onDialogText(text);
        } else {
            listener_->onDialogPrompt(localizedTextOr(text_dialogs::kShortTextKey, text_dialogs::kShortTextEnglish));
        }
        return false;
    }
    bool sent = false;
    switch (mode_) {
    case kConfirmMode:
        sent = sendText(text_dialogs::kConfirmedTextType, text, 1);
        break;
    case kOnceMode:
        if (sent_) {
            return false;
        }
        sent_ = true;
        sent = sendText(text_dialogs::kOnceTextType, text, -1);
        break;
    case kListenerMode:
        if (listener_ != nullptr) {
            listener_->onDialogText(text);
        }
        return false;
    default:
        return false;
    }
    messagesSent_ += sent ? 1 : 0;
    return sent;
}

void TextDialog::onActionButton(Button*, int id) {
    if (input_ == nullptr || !isOpenOrIdle()) {
        return;
    }
    if (id == text_dialogs::kEditId) {
        input_->setActive(true);
    } else if (id == text_dialogs::kOkId) {
        submit(input_->text());
    }
}

StoredTextPopup::StoredTextPopup(const String& title, const String& text)
    : Popup(kKind, partsExport(popup_parts::kQuestionExport)), text_(text) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, title, text);
    addButtonWithId("ok_btn", text_dialogs::kOkId);
    addButtonWithId("cancel_btn", 0);
}

void StoredTextPopup::onActionButton(Button*, int id) {
    if (!isOpenOrIdle()) {
        return;
    }
    if (id == text_dialogs::kOkId) {
        sendStoredText();
    }
    close();
}

bool StoredTextPopup::sendStoredText() {
    const bool sent = sendText(text_dialogs::kStoredTextType, text_, -1);
    sent_ = sent_ || sent;
    return sent;
}

} // namespace ql
