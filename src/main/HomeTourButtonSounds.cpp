/*
 * Swaps the game's button sound hook for one that records names, presses one button on each of two
 * panels, then puts the game's hook back and prints the result.
 */
#include "main/HomeTourButtonSounds.h"

#include <memory>
#include <string>

#include "app/SoundManager.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/SmallPanels.h"

namespace {

// The cast gives null both for a missing button and for one that is not a game button, so both
// read "(no button)".
std::string buttonSoundTourSound(const ql::Button* button) {
    const auto* game = dynamic_cast<const ql::GameButton*>(button);
    return game != nullptr ? game->getSound().c_str() : "(no button)";
}

} // namespace

void runHomeTourButtonSounds(double seconds) {
    std::string played;
    // The hook holds a reference to the local string, so it must be replaced before this function
    // returns. Names are joined by a space.
    ql::GameButton::setSoundHook([&played](const ql::String& sound) {
        played += played.empty() ? "" : " ";
        played += sound.c_str();
    });
    const ql::GameButton plain;
    std::string closeSound = "(no panel)";
    std::string backSound = "(no panel)";
    if (ql::NamePanel* name = openHomeTourPopup(std::make_unique<ql::NamePanel>())) {
        closeSound = buttonSoundTourSound(name->closeButton());
        if (name->closeButton() != nullptr) {
            name->closeButton()->press();
        }
    }
    if (ql::GuidePanel* guide = openHomeTourPopup(std::make_unique<ql::GuidePanel>())) {
        backSound = buttonSoundTourSound(guide->backButton());
        if (guide->backButton() != nullptr) {
            guide->backButton()->press();
        }
    }
    // The game's own hook again: the presses above played nothing.
    ql::installGameButtonFeedback();
    printHomeTourLine(seconds,
                      "button sounds: a new game button %s, the name panel's close button %s, the guide's "
                      "back button %s; the presses played \"%s\"",
                      plain.getSound().c_str(), closeSound.c_str(), backSound.c_str(), played.c_str());
    // Moves the popups on by 1.0 in one go; the texts were copied earlier, so the panels are no
    // longer needed.
    if (ql::PopupManager* popups = ql::getPopupManager()) {
        popups->update(1.0f);
    }
}
