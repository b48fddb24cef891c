/*
 * Drives one confirmation popup through two rounds of typing: first the expected word sent with
 * the return key, then "OK" sent with the bar's button. Typed keys go to whichever entry has the
 * focus, so the entry is made active before each round. The bar's and the entry's texts are copied
 * between the steps, because the send changes them, and the popup is closed at the end.
 */
#include "main/HomeTourKeyboardBar.h"

#include <memory>
#include <string>

#include "screens/TextEntryPanels.h"
#include "main/HomeTourLine.h"
#include "port/input/KeyboardNativeTextfield.h"
#include "port/input/TextEntryKeys.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"

void runHomeTourKeyboardBar(double seconds) {
    auto made = std::make_unique<ql::ConfirmWordPanel>(7, ql::String("TID_NOTICE_DEFAULT_NAME"), ql::String("bar"),
                                                       [](int) {});
    // Without the opening animation the popup can be used at once, with no frames to run first.
    made->setAnimatesOpen(false);
    // Ownership moves to the manager in showPopup, so this plain pointer is kept for the rest of
    // the step.
    ql::ConfirmWordPanel* confirm = made.get();
    // The order of the tests matters: confirm is read only once showPopup has succeeded.
    if (!ql::getPopupManager()->showPopup(std::move(made), true) || confirm->entry() == nullptr ||
        confirm->confirmButton() == nullptr) {
        printHomeTourLine(seconds, "keyboard bar: confirmation not opened");
        return;
    }
    ql::LimitedInputField* entry = confirm->entry();
    entry->setActive(true);
    const ql::KeyboardNativeTextfield* bar = entry->view().accessoryBar();
    const bool barEditing = bar != nullptr && bar->isEditing();
    // The word, one key at a time as the window gives them, then one key too many.
    const std::string word(confirm->expectedWord().view());
    // A word of four letters makes four calls, each with a string of one character.
    for (const char c : word) {
        ql::typeText(ql::String(std::string(1, c).c_str()));
    }
    ql::typeText(ql::String("Z"));
    const std::string inBar = bar != nullptr ? std::string(bar->text().view()) : std::string();
    // Read before the return key, to show that typing alone leaves the entry as it was.
    const std::string entryBefore(entry->getText().view());
    ql::pressEditingKey(ql::EditingKey::kReturn, false);
    // One frame of a thirtieth of a second runs between the send and the reading of the confirm
    // button.
    confirm->update(1.0f / 30.0f);
    printHomeTourLine(seconds,
                      "keyboard bar: focus brought the bar up %s, bar \"%s\" (limit %d), entry \"%s\" before the "
                      "send, \"%s\" after; keyboard down %s, confirm enabled %s",
                      barEditing ? "yes" : "no", inBar.c_str(), entry->view().getMaxLength(), entryBefore.c_str(),
                      std::string(entry->getText().view()).c_str(), entry->view().isShown() ? "no" : "yes",
                      confirm->confirmButton()->isEnabled() ? "yes" : "no");
    if (bar != nullptr) {
        // The bar as laid out, then sent once more through its button.
        const ql::KeyboardNativeTextfield::NativeTextView& view = bar->textView();
        const ql::KeyboardNativeTextfield::SendButton& button = bar->sendButton();
        const ql::KeyboardNativeTextfield::StackView& stack = bar->stackView();
        // The return key sent the text and may have put the keyboard away, so the entry takes the
        // focus again before more keys are typed.
        entry->setActive(true);
        ql::typeText(ql::String("OK"));
        // Asked for again after the new focus, and checked again, since the entry may have no bar
        // to give.
        ql::KeyboardNativeTextfield* shown = entry->view().accessoryBar();
        if (shown != nullptr) shown->tapSendButton();
        printHomeTourLine(seconds,
                          "keyboard bar layout: bar %.0fx%.0f white %.2f mask %d, text view at %.0f,%.0f %.0fx%.0f "
                          "(return key %d, capitals %d, corner %.0f, font \"%s\" %.0f registered %s), button \"%s\" at "
                          "%.0f,%.0f %.0fx%.0f, stack margins %.0f; the button sent \"%s\"",
                          bar->frame().width, bar->frame().height, bar->backgroundWhite(), bar->autoresizingMask(),
                          view.frame.x, view.frame.y, view.frame.width, view.frame.height, view.returnKeyType,
                          view.autocapitalizationType, view.cornerRadius, view.fontName.c_str(), view.fontSize,
                          view.fontRegistered ? "yes" : "no", button.title.c_str(), button.frame.x, button.frame.y,
                          button.frame.width, button.frame.height, stack.layoutMargin,
                          std::string(entry->getText().view()).c_str());
    }
    confirm->close();
}
