/*
 * Drives three kinds of text popup and prints what they displayed, sent or passed on. The entry
 * page receives server messages through the session's own receiver, the text dialog is typed into
 * through the keyboard functions, and the stored text popup gets its action by id. Results are
 * read before a popup is closed and kept in locals for printing. Defaults such as "not dispatched"
 * and 0 remain when a popup cannot be opened or a message cannot be delivered.
 */
#include "main/HomeTourTextDialogs.h"

#include <memory>
#include <string>

#include "app/ServerFloatingTexts.h"
#include "app/TextDialogs.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "port/input/TextEntryKeys.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"
#include "ui/TextEntryPages.h"
#include "ui/TextField.h"

namespace {

// What the dialog hands its listener.
class TourDialogListener final : public ql::TextDialogListener {
public:
    // Joins repeated texts with commas, so "a" followed by "b" becomes "a,b" and an unexpected
    // second delivery stays visible.
    void onDialogText(const ql::String& text) override { texts += std::string(texts.empty() ? "" : ",") + text.c_str(); }
    void onDialogPrompt(const ql::String& prompt) override { this->prompt = prompt.c_str(); }
    std::string texts;
    std::string prompt;
};

// A server word on the typed text, handed to the session as a received message is.
bool dispatchEntryText(bool useCode, int32_t code, const char* text) {
    ql::MessageManager* messages = ql::MessageManager::global();
    ql::IMessageReceiver* receiver = messages != nullptr ? messages->receiver() : nullptr;
    auto message = ql::makeCatalogueMessage(ql::kServerEntryTextType);
    // Both the receiver and the message are needed. False means that nothing was delivered, and
    // the caller then leaves its defaults in place.
    if (receiver == nullptr || message == nullptr) {
        return false;
    }
    message->fields().setNumber("useCode", useCode ? 1 : 0);
    message->fields().setNumber("code", code);
    message->fields().setText("text", ql::String(text));
    // release() hands the message over to the MessagePtr, so the fields must be filled before this
    // point.
    receiver->onMessage(ql::MessagePtr(message.release()));
    return true;
}

// Returns "?" without a page or hint field, which sets a missing field apart from an empty hint.
std::string hintOf(const ql::TextEntryPage* page) {
    return page != nullptr && page->hintField() != nullptr ? page->hintField()->getText().c_str() : "?";
}

} // namespace

void runHomeTourTextDialogs(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr) {
        return;
    }
    // The server's word: a code, a code that shows nothing, then its own text.
    ql::PageStackPopup* pages = ql::openPageStackPopup(
        popups, std::make_unique<ql::TextEntryPage>(ql::TextEntryPage::kNewTextMode, ql::String()));
    auto* page = pages != nullptr ? dynamic_cast<ql::TextEntryPage*>(pages->topPage()) : nullptr;
    std::string byCode = "not dispatched";
    std::string afterCode5 = byCode;
    std::string byText = byCode;
    // The first dispatch tells whether a receiver exists, so the later two go unchecked. The hint
    // is read after each message because the next may replace it.
    if (page != nullptr && dispatchEntryText(true, 6, "")) {
        byCode = hintOf(page);
        // Sent while the hint from code 6 is still showing. If code 5 changes nothing, the two
        // printed texts are the same.
        dispatchEntryText(true, 5, "");
        afterCode5 = hintOf(page);
        dispatchEntryText(false, 0, "Blue Fox is taken");
        byText = hintOf(page);
    }
    if (pages != nullptr) {
        pages->close();
    }
    printHomeTourLine(seconds, "entry page word: code 6 \"%s\", code 5 kept \"%s\", own text \"%s\"", byCode.c_str(),
                      afterCode5.c_str(), byText.c_str());

    // The text dialog in its three modes.
    TourDialogListener listener;
    // Indexed by the mode constant, while the printed line takes 0 as confirm, 1 as once and 2 as
    // listener. Changing those constants means changing this array and the print too.
    int sent[3] = {0, 0, 0};
    // The second text tests the mode's limit: a very short one in confirm mode, and the same text
    // again in once mode, where the line shows how many of the 2 were sent.
    const struct {
        int mode;
        const char* texts[2];
    } runs[] = {
        {ql::TextDialog::kConfirmMode, {"Red Owl", "x"}},
        {ql::TextDialog::kOnceMode, {"Blue Fox", "Blue Fox"}},
        {ql::TextDialog::kListenerMode, {"Green Elk", "y"}},
    };
    for (const auto& run : runs) {
        auto* dialog = static_cast<ql::TextDialog*>(
            openHomeTourPopup(std::make_unique<ql::TextDialog>(run.mode, ql::String("Name"), &listener)));
        if (dialog == nullptr) {
            continue;
        }
        for (const char* text : run.texts) {
            // Typed into the entry that the edit button opens; the keyboard's return key submits it.
            dialog->onActionButton(nullptr, ql::text_dialogs::kEditId);
            // The typing functions below take no target, so they run only when this dialog's own
            // entry is up to receive the keys.
            if (dialog->entry() == nullptr || !dialog->entry()->isShown()) {
                continue; // no keyboard: nothing is submitted (the line shows it)
            }
            // Cleared first so that the typed characters do not join text that the entry already
            // had.
            dialog->entry()->setText(ql::String());
            ql::typeText(ql::String(text));
            ql::pressEditingKey(ql::EditingKey::kReturn, false);
        }
        sent[run.mode] = dialog->messagesSent();
        dialog->close();
    }
    // All three dialogs share one listener, so the prompt shown is the last one handed over by any
    // of them, and the texts are everything collected across the runs.
    printHomeTourLine(seconds, "text dialog: confirm mode sent %d (short text: \"%s\"), once mode sent %d of 2, "
                               "listener mode sent %d and handed \"%s\"",
                      sent[0], listener.prompt.c_str(), sent[1], sent[2], listener.texts.c_str());

    // The stored text, from the popup's first button.
    auto* stored = static_cast<ql::StoredTextPopup*>(openHomeTourPopup(
        std::make_unique<ql::StoredTextPopup>(ql::String("Your link"), ql::String("group-link-42"))));
    bool storedSent = false;
    bool closing = false;
    if (stored != nullptr) {
        // The action is given by id with a null button, so the popup has to choose what to do from
        // the id alone.
        stored->onActionButton(nullptr, ql::text_dialogs::kOkId);
        storedSent = stored->hasSent();
        closing = stored->isClosing() || stored->isClosed();
    }
    printHomeTourLine(seconds, "stored text: \"group-link-42\" %s, popup %s", storedSent ? "sent" : "not sent",
                      closing ? "closing" : "open");
}
