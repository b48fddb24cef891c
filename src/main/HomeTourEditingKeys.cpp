/*
 * Types into the name popup's field through the same editing calls a keyboard would use and prints
 * the text at three points. The field's button has to be pressed first, since the typing needs an
 * active field; the steps then build on each other's caret position.
 */
#include "main/HomeTourEditingKeys.h"

#include <memory>
#include <string>

#include "screens/TextEntryPanels.h"
#include "main/HomeTourLine.h"
#include "port/input/TextEntryKeys.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"

void runHomeTourEditingKeys(double seconds) {
    auto made = std::make_unique<ql::EntryNamePopup>();
    ql::EntryNamePopup* panel = made.get();
    // If the popup is refused, the short circuit keeps `panel` from being touched.
    if (!ql::getPopupManager()->showPopup(std::move(made), true) || panel->input() == nullptr ||
        panel->fieldButton() == nullptr) {
        printHomeTourLine(seconds, "editing keys: text panel not opened");
        return;
    }
    panel->onButtonPressed(*panel->fieldButton());
    ql::PanelInputField* entry = panel->input();
    if (!entry->view().isShown()) {
        printHomeTourLine(seconds, "editing keys: the keyboard did not come up");
        panel->close();
        return;
    }
    ql::typeText(ql::String("hello world"));
    // Puts the caret before "world", so the paste makes "hello big world".
    ql::pressEditingKey(ql::EditingKey::kWordLeft, false);
    ql::pasteText(ql::String("big "));
    const std::string pasted(entry->getText().view());
    // True extends the selection, here over "world", which is what gets copied.
    ql::pressEditingKey(ql::EditingKey::kWordRight, true);
    ql::String copied;
    const bool copiedAny = ql::copySelectedText(copied);
    // Moving without extending drops the selection, so the forward delete removes a single
    // character instead of the word.
    ql::pressEditingKey(ql::EditingKey::kLeft, false);
    ql::pressEditingKey(ql::EditingKey::kDeleteForward, false);
    printHomeTourLine(seconds,
                      "editing keys: pasted \"%s\", copied \"%s\", after a forward delete \"%s\" (caret %d)",
                      pasted.c_str(), copiedAny ? copied.c_str() : "", std::string(entry->getText().view()).c_str(),
                      entry->view().caret());
    // Editing is ended before the popup that holds the field closes.
    entry->setActive(false);
    panel->close();
}
