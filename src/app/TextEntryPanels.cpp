#include "app/TextEntryPanels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/SystemAlerts.h"
#include "core/Log.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String textPanelExport() {
    registerPopupParts();
    return String(popup_parts::kNameEntryExport);
}

// The entry on the clip's entry field (null, reported, when the clip has none).
std::unique_ptr<PanelInputField> textPanelEntry(Popup& panel, int maxLength) {
    if (panel.getClip() == nullptr) {
        return nullptr;
    }
    centrePopupOfParts(panel);
    TextField* field = findPopupField(panel, "entry_text");
    if (field == nullptr) {
        reportError("a text-entry panel without its entry field");
        return nullptr;
    }
    auto input = std::make_unique<PanelInputField>(field);
    input->setMaxTextLength(maxLength);
    input->blockEmoji();
    input->addStoredCharacters();
    return input;
}

void textPanelSetField(const Popup& panel, const char* name, const String& text) {
    if (TextField* field = findPopupField(panel, name)) {
        field->setText(text);
    }
}

} // namespace

PlayerTextPanel::Services PlayerTextPanel::defaultServices() {
    return {[] {
                const HomeModel* model = currentHomeModel();
                return model != nullptr && model->getIntValue(kCloseHomeValue, 0) != 0;
            },
            [](const LongId& id, const String& text) {
                MessageManager* messages = MessageManager::global();
                auto message = messages != nullptr ? makeCatalogueMessage(kTextMessageType) : nullptr;
                if (message == nullptr) {
                    return false;
                }
                message->fields().setId("playerId", id);
                message->fields().setText("text", text);
                return messages->sendMessage(MessagePtr(message.release()));
            }};
}

PlayerTextPanel::Services& PlayerTextPanel::services() {
    static Services installed = defaultServices();
    return installed;
}

PlayerTextPanel::PlayerTextPanel() : Popup(kKind, textPanelExport()) {
    input_ = textPanelEntry(*this, kMaxLength);
    if (input_ == nullptr) {
        return;
    }
    input_->setOnSubmit([this](PanelInputField&) { submitPending_ = true; });
    input_->setText(popupPartsText("text_panel.hint", "Write a message"));
    textPanelSetField(*this, "title", popupPartsText("text_panel.title", "Message"));
    textPanelSetField(*this, "preview", String());
    textPanelSetField(*this, "hint", String());
    field_ = addButtonWithId("edit_btn", 0);
    submit_ = addButtonWithCallback("ok_btn", [this] { onTextEntrySubmit(nullptr); });
    setPopupButtonLabel(submit_, "ok_label", popupPartsText("text_panel.send", "Send"));
    if (submit_ != nullptr) {
        submit_->setEnabled(false);
    }
}

PlayerTextPanel::~PlayerTextPanel() = default;

bool PlayerTextPanel::isTextValid(const String& text) {
    bool printable = false;
    for (const char c : text.view()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        printable = printable || byte != ' ';
    }
    return printable && text.length() <= kMaxLength;
}

void PlayerTextPanel::onButtonPressed(Button& button) {
    if (&button == field_ && field_ != nullptr) {
        if (isClosing() || isClosed() || input_ == nullptr) {
            return;
        }
        if (hintShown_) {
            hintShown_ = false;
            input_->setText(String());
        }
        input_->setActive(true);
        return;
    }
    Popup::onButtonPressed(button);
}

void PlayerTextPanel::onTextEntrySubmit(PanelInputField*) {
    submitPending_ = false;
    if (submit_ == nullptr || !submit_->isEnabled() || input_ == nullptr || isClosing() || isClosed()) {
        return;
    }
    input_->setActive(false);
    sent_ = input_->text();
    const Services& s = services();
    if (s.sendText) {
        s.sendText(playerId_, sent_);
    }
    close();
}

void PlayerTextPanel::update(float dt) {
    Popup::update(dt);
    if (isClosing() || isClosed()) {
        return;
    }
    if (submitPending_) {
        onTextEntrySubmit(nullptr);
        if (isClosing() || isClosed()) {
            return;
        }
    }
    if (input_ != nullptr) {
        input_->syncEditing();
    }
    if (submit_ != nullptr) {
        submit_->setEnabled(!hintShown_ && input_ != nullptr && isTextValid(input_->text()));
    }
    secondTimer_ += std::max(dt, 0.0f);
    if (secondTimer_ >= 1.0f) {
        secondTimer_ = 0.0f;
        const Services& s = services();
        if (s.closeRequested && s.closeRequested()) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingText(popupPartsText("text_panel.closed", "Messages are closed for now."));
            }
            close();
        }
    }
}

String& timedEntryRecord() {
    static String record;
    return record;
}

TimedTextPanel::TimedTextPanel(const String& text, int minutes)
    : Popup(kKind, textPanelExport()), opened_(text), minutes_(std::max(minutes, 0)) {
    input_ = textPanelEntry(*this, PlayerTextPanel::kMaxLength);
    if (input_ == nullptr) {
        return;
    }
    input_->setText(text);
    textPanelSetField(*this, "title", popupPartsText("timed_entry.title", "Your text"));
    textPanelSetField(*this, "preview", String());
    edit_ = addButtonWithId("edit_btn", 0);
    ok_ = addButtonWithCallback("ok_btn", [this] {
        if (input_ != nullptr) {
            input_->setActive(false);
            timedEntryRecord() = input_->text();
        }
    }, nullptr, true);
    setPopupButtonLabel(ok_, "ok_label", popupPartsText("timed_entry.ok", "Save"));
    update(0.0f);
}

TimedTextPanel::~TimedTextPanel() = default;

int64_t TimedTextPanel::millisecondsLeft() const {
    const int64_t limit = static_cast<int64_t>(minutes_) * 60000;
    return std::max<int64_t>(limit - static_cast<int64_t>(std::llround(elapsed_ * 1000.0)), 0);
}

const String& TimedTextPanel::timeLeftText() const {
    static const String none;
    const TextField* field = findPopupField(*this, "hint");
    return field != nullptr ? field->getText() : none;
}

void TimedTextPanel::update(float dt) {
    Popup::update(dt);
    elapsed_ += std::max(dt, 0.0f);
    if (input_ == nullptr) {
        return;
    }
    if (ok_ != nullptr) {
        ok_->setEnabled(input_->text() != opened_);
    }
    const int seconds = static_cast<int>(millisecondsLeft() / 1000);
    textPanelSetField(*this, "hint", popupPartsText("timed_entry.left", "Time left: <TIME>")
                                         .replace(String("<TIME>"), formatTimeSpan(seconds)));
}

void TimedTextPanel::onButtonPressed(Button& button) {
    if (&button == edit_ && edit_ != nullptr) {
        if (input_ != nullptr && !isClosing() && !isClosed()) {
            input_->setActive(true);
        }
        return;
    }
    Popup::onButtonPressed(button);
}

bool TimedTextPanel::onTouchEnd(const TouchEvent& event) {
    if (input_ != nullptr && input_->isShown()) {
        input_->setActive(false);
    }
    return Popup::onTouchEnd(event);
}

} // namespace ql
