/*
 * Opens six dialogs one after another, presses their buttons through their own handlers and prints
 * what they showed. Each function gives its dialog to the popup manager, which takes ownership,
 * then finds it again by kind and works through a pointer it does not own. Texts and modes are
 * copied before the next press, since the same dialog object is changed in place. If a dialog is
 * not found or lacks a part that is checked, its function prints a "not opened" line and returns,
 * and the next dialog still gets its turn. The popup manager has to exist before runHomeTourPanels
 * is called.
 */
#include "main/HomeTourPanels.h"

#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "screens/SavedDataPanels.h"
#include "screens/TextEntryPanels.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/SideBanner.h"
#include "ui/TextField.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"

namespace {

// A missing panel is "gone"; one that has only begun to close already counts as "closed", so the
// state can be printed straight after a press.
const char* closedState(const ql::Panel* panel) {
    return panel == nullptr ? "gone" : panel->isClosing() || panel->isClosed() ? "closed" : "open";
}

// The system message panel: a fixed mode answered with its first button; a recovered-account offer without
// an account, then a second one of the same mode, which closes the first without its restart.
void tourSystemMessagePanel(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    popups->showPopup(ql::createSystemMessagePanel(31), true);
    // The panel has been handed over, so it is looked up by its kind. The kind is shared by all
    // system message panels, which makes the lookups below depend on earlier ones being out of the
    // way.
    ql::ConnectionPopup* fixed = findHomeTourPopup<ql::ConnectionPopup>(ql::ConnectionPopup::kKind);
    if (fixed == nullptr || fixed->secondButton() == nullptr) {
        printHomeTourLine(seconds, "system message panel not opened");
        return;
    }
    // Its first button would end the game: the walk stays.
    const ql::String title = fixed->shownTitle();
    fixed->onButtonPressed(*fixed->secondButton());
    printHomeTourLine(seconds, "system message panel mode %d: \"%s\", second button: %s", 31, title.c_str(), closedState(fixed));
    // Gives the manager one second to finish the close before the next panel of the same kind is
    // shown and looked up. `fixed` is not used after this, as the panel may no longer exist.
    popups->update(1.0f);

    ql::SystemMessage offer;
    offer.type = 24221;
    offer.name = "Robin";
    // The null third argument is the missing account; the second offer below is made with the same
    // arguments.
    popups->showPopup(ql::createSystemMessagePanel(5, offer, nullptr), true);
    ql::ConnectionPopup* first = findHomeTourPopup<ql::ConnectionPopup>(ql::ConnectionPopup::kKind);
    if (first == nullptr) {
        printHomeTourLine(seconds, "system message panel of an offer not opened");
        return;
    }
    // Mode and close action are read now because creating the second offer changes the first
    // panel; hasCloseAction() is asked again in the printed line to show the difference.
    const int mode = first->popupMode();
    const bool restartsOnClose = first->hasCloseAction();
    // This panel is never shown. Creating it is enough to act on the first one, and it stays owned
    // by this function until the return.
    auto second = ql::createSystemMessagePanel(5, offer, nullptr);
    printHomeTourLine(seconds, "system message panel of offer 24221: mode %d, \"%s\", restarts on close %s; a second offer: the first %s (restart %s)",
              mode, second->shownMessage().c_str(), restartsOnClose ? "yes" : "no", closedState(first),
              first->hasCloseAction() ? "kept" : "cleared");
    second->setCloseAction(false); // the walk goes on without the restart
    popups->update(1.0f);

    popups->showPopup(ql::createSystemValuePanel(1200), true);
    ql::ConnectionPopup* value = findHomeTourPopup<ql::ConnectionPopup>(ql::ConnectionPopup::kKind);
    if (value == nullptr || value->secondButton() == nullptr) {
        printHomeTourLine(seconds, "system message panel of a value not opened");
        return;
    }
    // Message and close button are read before the press, while the panel is still open. A missing
    // close button is reported as hidden.
    const ql::String shown = value->shownMessage();
    const bool closeButton = value->closeButton() != nullptr && value->closeButton()->isVisible();
    value->onButtonPressed(*value->secondButton());
    printHomeTourLine(seconds, "system message panel of value %d: mode %d, \"%s\", close button %s; second button: %s",
              value->value(), value->popupMode(), shown.c_str(), closeButton ? "shown" : "hidden", closedState(value));
    popups->update(1.0f);
}

// The saved-data dialog: to its confirmation and back (its deleting and ending buttons stay unpressed).
void tourSavedDataPanel(double seconds) {
    // Asked for by its kind, as any opener does.
    ql::showPopupOfKind(ql::SlotPanel::kKind);
    ql::SlotPanel* panel = findHomeTourPopup<ql::SlotPanel>(ql::SlotPanel::kKind);
    if (panel == nullptr || panel->secondButton() == nullptr) {
        printHomeTourLine(seconds, "saved data dialog not opened");
        return;
    }
    // Title and mode are read once here and again after each press, because the buttons switch the
    // mode of this one panel and open no second one.
    const ql::String opened = panel->shownTitle();
    const int openedMode = panel->mode();
    panel->onButtonPressed(*panel->secondButton());
    const ql::String confirmation = panel->shownTitle();
    const int confirmationMode = panel->mode();
    panel->onButtonPressed(*panel->firstButton());
    printHomeTourLine(seconds, "saved data dialog: \"%s\" (mode %d), second button \"%s\" (mode %d), first button back to mode %d",
              opened.c_str(), openedMode, confirmation.c_str(), confirmationMode, panel->mode());
    // Neither press above closes the dialog, so it is closed here, after its last mode has been
    // printed.
    panel->close();
}

// The connection dialog: waiting, its details, then a problem; closed in its dismiss mode.
void tourConnectionModePanel(double seconds) {
    ql::getPopupManager()->showPopup(
        std::make_unique<ql::ConnectionModePanel>(ql::makeConnectionDialogTexts(),
                                                  ql::ConnectionTexts{ql::String("the server"), ql::String(), ql::String()}),
        true);
    ql::ConnectionModePanel* panel = findHomeTourPopup<ql::ConnectionModePanel>(ql::ConnectionModePanel::kKind);
    if (panel == nullptr || panel->secondButton() == nullptr) {
        printHomeTourLine(seconds, "connection dialog not opened");
        return;
    }
    // The three messages all come from shownMessage(), so each is copied before the next call
    // replaces it: the wait, the details behind the second button, then the problem.
    panel->showWait(30);
    const ql::String waiting = panel->shownMessage();
    panel->onButtonPressed(*panel->secondButton());
    const ql::String details = panel->shownMessage();
    panel->showProblem(7, 2, 5);
    const ql::String problem = panel->shownMessage();
    // Set before the press, so that the first button is handled in the dismiss mode and the
    // printed state tells whether it closed the dialog.
    panel->setMode(ql::ConnectionModePanel::kDismissMode);
    panel->onButtonPressed(*panel->firstButton());
    printHomeTourLine(seconds, "connection dialog: \"%s\", details \"%s\", then \"%s\"; dismissed: %s", waiting.c_str(),
              details.c_str(), problem.c_str(), closedState(panel));
}

// The text panel: its hint, the field tapped, a text typed and sent to a player.
void tourEntryNamePopup(double seconds) {
    ql::getPopupManager()->showPopup(std::make_unique<ql::EntryNamePopup>(), true);
    ql::EntryNamePopup* panel = findHomeTourPopup<ql::EntryNamePopup>(ql::EntryNamePopup::kKind);
    if (panel == nullptr || panel->input() == nullptr || panel->fieldButton() == nullptr) {
        printHomeTourLine(seconds, "text panel not opened");
        return;
    }
    // The receiver is set before the text is submitted further down.
    panel->setPlayerId(ql::LongId(0, 1));
    // The hint sits in the same input as the typed text, so it has to be read before setText
    // replaces it.
    const ql::String hint = panel->input()->text();
    // A short update comes before each look at the send button, so the button is read after the
    // panel has had a frame with the hint and another with the typed text.
    panel->update(0.1f);
    const bool enabledWithHint = panel->submitButton()->isEnabled();
    panel->onButtonPressed(*panel->fieldButton());
    panel->input()->setText(ql::String("good game"));
    panel->update(0.1f);
    const bool enabled = panel->submitButton()->isEnabled();
    // Pressed on the button itself, not through the panel's handler as with the field above; what
    // was sent is then read back from the panel.
    panel->submitButton()->press();
    printHomeTourLine(seconds, "text panel: hint \"%s\" (send %s), typed: send %s; sent \"%s\", %s", hint.c_str(),
              enabledWithHint ? "on" : "off", enabled ? "on" : "off", panel->sentText().c_str(), closedState(panel));
}

// The type-the-word confirmation's time limit: its time left, the confirm button off until the word is
// typed, the typed word kept.
void tourTimedTextPanel(double seconds) {
    ql::getPopupManager()->showPopup(
        std::make_unique<ql::ConfirmWordPanel>(7, ql::String("TID_NOTICE_DEFAULT_NAME"), ql::String("timed")), true);
    ql::ConfirmWordPanel* panel = findHomeTourPopup<ql::ConfirmWordPanel>(ql::ConfirmWordPanel::kKind);
    if (panel == nullptr || panel->entry() == nullptr || panel->confirmButton() == nullptr ||
        panel->editButton() == nullptr) {
        printHomeTourLine(seconds, "timed text panel not opened");
        return;
    }
    // Lets 75 seconds pass in a single update, so the time left is read with part of the limit
    // used up and nothing typed yet.
    panel->update(75.0f);
    const ql::String left = panel->timeLeftText();
    // "Unchanged" and "changed" in the printed line mean the entry before and after typing, not
    // the button.
    const bool unchanged = panel->confirmButton()->isEnabled();
    panel->onButtonPressed(*panel->editButton());
    panel->entry()->view().insertText(panel->expectedWord());
    panel->update(0.1f);
    const bool changed = panel->confirmButton()->isEnabled();
    // The kept word is read afterwards from timedEntryRecord(), which is not a member of the
    // panel, so the word can be had without it.
    panel->onButtonPressed(*panel->confirmButton());
    printHomeTourLine(seconds, "timed text panel: \"%s\", OK %s unchanged and %s changed; kept \"%s\", %s", left.c_str(),
              unchanged ? "on" : "off", changed ? "on" : "off", ql::timedEntryRecord().c_str(), closedState(panel));
}

// The side banner: a mirrored, interactive banner with its extra clip, shown and closed.
void tourSideBanner(double seconds) {
    ql::SideBannerRecord record;
    record.name = "Weekend event";
    record.ids = {3, 5};
    record.ints = {1, 1, 0};
    record.mirrored = true;
    ql::getPopupManager()->showPopup(std::make_unique<ql::SideBanner>(record), true);
    ql::SideBanner* banner = findHomeTourPopup<ql::SideBanner>(ql::SideBanner::kKind);
    if (banner == nullptr || banner->getClip() == nullptr) {
        printHomeTourLine(seconds, "side banner not opened");
        return;
    }
    // The text is read from the clip itself and not from the record, so the line shows what
    // reached the banner. A missing child, or one that is not a text field, gives an empty string;
    // the cast is valid only after the isTextField() test.
    const ql::DisplayObject* name = banner->getClip()->getChildByName("name");
    const ql::String shown = name != nullptr && name->isTextField() ? static_cast<const ql::TextField*>(name)->getText() : ql::String();
    printHomeTourLine(seconds, "side banner: \"%s\", %zu ids, interactive %s, modal %s, mirrored %s, extra clip %s, hit %.0f..%.0f",
              shown.c_str(), banner->ids().size(), banner->isBannerInteractive() ? "yes" : "no",
              banner->isModal() ? "yes" : "no", banner->isMirrored() ? "yes" : "no",
              banner->extraClip() != nullptr ? "playing" : "none", banner->hitRectangle().left, banner->hitRectangle().right);
    // Closed last, because the printed line still reads the ids, flags and hit area from the
    // banner.
    banner->close();
}

} // namespace

void runHomeTourPanels(double seconds) {
    tourSystemMessagePanel(seconds);
    tourSavedDataPanel(seconds);
    tourConnectionModePanel(seconds);
    tourEntryNamePopup(seconds);
    tourTimedTextPanel(seconds);
    tourSideBanner(seconds);
}
