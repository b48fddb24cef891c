/*
 * Opens small popups one after another on the shared popup manager, drives each through its public
 * handlers and prints what it reports. A helper shows the popup, runs one frame and returns a raw
 * pointer, while ownership stays with the manager. A popup that is refused gives null, and its
 * block is skipped without a line. Because frames are advanced by hand, a block calls update
 * itself wherever an input needs a frame before its effect is read. Texts are copied into
 * std::string before the next input can change the field.
 */
#include "main/HomeTourSmallPanels.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/LongId.h"
#include "ui/Button.h"
#include "ui/CodeEntryPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/SmallPanels.h"
#include "ui/TextField.h"

namespace {

// One frame at 60 per second, used as the time step for the updates made by hand.
constexpr float kSmallTourFrame = 1.0f / 60.0f;

const char* smallTourYes(bool on) { return on ? "yes" : "no"; }

// A popup that has begun to close counts as gone, because closing need not be finished within the
// same call.
bool smallTourGone(const ql::Panel& panel) { return panel.isClosing() || panel.isClosed(); }

// Shows `made` on the manager (replacing nothing: a popup of the kind already open keeps its place) and
// runs one frame of it, as the manager's update would.
template <typename T>
T* smallTourShow(ql::PopupManager& popups, std::unique_ptr<T> made) {
    // Taken before the move, since `made` is empty afterwards. The pointer is returned only when
    // the manager accepted the popup.
    T* popup = made.get();
    if (!popups.showPopup(std::move(made), true)) {
        return nullptr;
    }
    popup->update(kSmallTourFrame);
    return popup;
}

std::string smallTourText(const ql::TextField* field) { return field != nullptr ? field->getText().c_str() : "(none)"; }

} // namespace

void runHomeTourSmallPanels(double seconds) {
    // Prints the stamp, the values and the line end separately, then flushes so that the line is
    // out before the next popup is driven.
    auto line = [seconds](const char* format, auto... values) {
        std::printf("[%7.3f] home popups: ", seconds);
        std::printf(format, values...);
        std::printf("\n");
        std::fflush(stdout);
    };
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr) {
        line("small panels: no popup manager");
        return;
    }
    // The name panel: a showable name, then one too long for it.
    if (auto* name = smallTourShow(*popups, std::make_unique<ql::NamePanel>())) {
        name->showName(ql::String("Ada"));
        const std::string shown = smallTourText(name->nameField());
        // One name of 41 characters, to go past the length the panel will show. The field is read
        // again afterwards, so the line tells what replaced the first name.
        name->showName(ql::String(std::string(41, 'x').c_str()));
        const std::string refused = smallTourText(name->nameField());
        if (name->closeButton() != nullptr) {
            // Pressed through the panel's own handler, the route a real press would end in,
            // instead of calling close() directly.
            name->onButtonPressed(*name->closeButton());
        }
        line("name panel: \"%s\" shown, 41 characters show \"%s\", closed %s", shown.c_str(), refused.c_str(),
             smallTourYes(smallTourGone(*name)));
    }
    // The guide: its first step by time, the next by a value, then back.
    if (auto* guide = smallTourShow(*popups, std::make_unique<ql::GuidePanel>())) {
        // Stops as soon as the step changes. The limit of 200 frames is 200 / 60, about 3.3
        // seconds, so a guide that never advances cannot hang the walk.
        for (int i = 0; i < 200 && guide->steps().currentStep() == 0; ++i) {
            guide->update(kSmallTourFrame);
        }
        const int afterTime = guide->steps().currentStep();
        // The value is followed by one frame before the step is read, so that the guide has an
        // update in which to act on it.
        guide->setGuideValue(1);
        guide->update(kSmallTourFrame);
        const int afterValue = guide->steps().currentStep();
        guide->popHeaderCount();
        if (guide->backButton() != nullptr) {
            guide->onButtonPressed(*guide->backButton());
        }
        line("guide panel: %d steps, step %d after 3 s, step %d after a value, home bar kept %s, back closes %s",
             guide->steps().stepCount(), afterTime, afterValue, smallTourYes(guide->keepsHomeBarVisible()),
             smallTourYes(smallTourGone(*guide)));
    }
    // The full-screen entry: opened over the player's name, a new text typed and submitted.
    if (auto* panel = smallTourShow(*popups, std::make_unique<ql::EntryPanel>())) {
        // What the panel opened with and whether its keyboard was up are saved first, because the
        // text set below would overwrite that state.
        const std::string opened = panel->remembered().c_str();
        const bool keyboard = panel->input() != nullptr && panel->input()->isShown();
        if (panel->input() != nullptr) {
            panel->input()->setText(ql::String("Tourist"));
            // Submits directly, without a key event. The frame that follows gives the panel a
            // chance to act before its kept text and busy state are read.
            panel->input()->onSubmit();
        }
        panel->update(kSmallTourFrame);
        line("entry panel: opened with \"%s\", keyboard up %s, \"%s\" submitted, %s", opened.c_str(),
             smallTourYes(keyboard), panel->keptText().c_str(), panel->isBusy() ? "sent" : "not sent");
        panel->close();
    }
    // The code entry: typed on the keypad and confirmed; then the display of a code.
    std::string code = "(none)";
    // The callback writes the confirmed text into `code`. If confirming never calls it, "(none)"
    // remains and the printed line shows that.
    if (auto* keypad = smallTourShow(*popups, std::make_unique<ql::CodeEntryPopup>(
                                                  ql::code_entry::kKeypadMode,
                                                  [&code](const ql::String& typed) { code = typed.c_str(); }))) {
        for (int digit : {4, 0, 7, 9}) {
            if (ql::GameButton* button = keypad->digitButton(digit)) {
                keypad->onButtonPressed(*button);
            }
        }
        // Delete is pressed once after 4, 0, 7 and 9, so the confirmed code shows whether the last
        // digit went: 407 if it did, 4079 if not.
        if (keypad->deleteButton() != nullptr) {
            keypad->onButtonPressed(*keypad->deleteButton());
        }
        if (keypad->confirmButton() != nullptr) {
            keypad->onButtonPressed(*keypad->confirmButton());
        }
        line("code entry: links %s, \"%s\" confirmed, closed %s", keypad->linksInline() ? "inline" : "separate",
             code.c_str(), smallTourYes(smallTourGone(*keypad)));
    }
    if (auto* display = smallTourShow(*popups, std::make_unique<ql::CodeEntryPopup>(ql::code_entry::kDisplayMode, nullptr))) {
        display->setCodeText(ql::String("QL7K2M9XR"));
        std::string parts;
        // Joins the display's text parts with "|" so that the split of the code is visible.
        // Without a code display the loop does not run and the text stays empty.
        for (int i = 0; display->codeDisplay() != nullptr && i < display->codeDisplay()->partCount(); ++i) {
            if (i > 0) {
                parts += "|";
            }
            parts += smallTourText(display->codeDisplay()->part(i));
        }
        // A missing confirm button also prints as "no", so that answer alone does not prove an
        // unlocked button.
        line("code display: %s, confirm locked %s", parts.c_str(),
             smallTourYes(display->confirmButton() != nullptr && display->confirmButton()->isLocked()));
        display->close();
    }
    // The id entry: a new text for an id, submitted with the return key.
    std::string sent = "(none)";
    if (auto* id = smallTourShow(*popups, std::make_unique<ql::IdEntryPopup>(
                                              ql::LongId(0, 5), ql::String(),
                                              [&sent](const ql::LongId& which, const ql::String& text) {
                                                  sent = std::to_string(which.getLow()) + " " + text.c_str();
                                              }))) {
        // Read before any text is set, while the field still has the empty text it was opened
        // with.
        const bool placeholder = id->isPlaceholderShown();
        if (id->input() != nullptr) {
            // The spaces around the name are deliberate. The quoted output, made of the id's low
            // part, a space and the text, shows whether they survive until the callback.
            id->input()->setText(ql::String(" Zed "));
            id->input()->onSubmit();
        }
        id->update(kSmallTourFrame);
        line("id entry: placeholder %s, sent \"%s\", waiting %s", smallTourYes(placeholder), sent.c_str(),
             smallTourYes(id->isWaiting()));
        id->close();
    }
}
