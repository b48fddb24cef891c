/*
 * Drives three popups in turn by calling their handlers directly, as a press or a frame would, and
 * prints what changed. Each popup is found by its kind after it is shown, since the popup manager
 * owns it by then. A press is judged by the home mode's pending command count before and after it.
 * The card and buttons made for the first popup stay owned by this code, so the card has to leave
 * that popup before it closes.
 */
#include "main/HomeTourRowPopups.h"

#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "screens/RevealPopup.h"
#include "screens/RowStagePopup.h"
#include "app/SoundManager.h"
#include "screens/TargetProgressPopup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table73Data.h"
#include "home/HomeContext.h"
#include "ui/Button.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/RowAccessors.h"

namespace {

// Returns the text by value, so c_str() on it holds only until the end of the print call that uses
// it.
ql::String rowName(const ql::GameData* row) { return row != nullptr ? row->getNameString() : ql::String("none"); }

// The card level the row stage popup shows: the table-73 row at or below the head entry's progress.
constexpr int32_t kCardLevelValue = 250;

void rowStagePopup(ql::HomeMode& home, double seconds) {
    const ql::HomeSelections* queue = ql::currentRowQueue();
    const ql::SelectionChoice* head = queue != nullptr ? queue->target() : nullptr;
    // Without a queue head the first row of table 16 stands in, so the popup can still be tried.
    const ql::GameData* row = head != nullptr ? head->row : ql::DataTables::getRow(16, 0);
    if (!ql::showRowPopup(row)) {
        printHomeTourLine(seconds, "row stage popup not opened");
        return;
    }
    ql::RowStagePopup* popup = findHomeTourPopup<ql::RowStagePopup>(ql::RowStagePopup::kKind);
    if (popup == nullptr || popup->row() == nullptr) {
        printHomeTourLine(seconds, "row stage popup without a row");
        return;
    }
    // The popup's card: the row's name on a clip scaled by its level.
    std::unique_ptr<ql::MovieClip> card = ql::MovieClip::createEmpty();
    // Declared after the card, so the button is destroyed before the clip it may sit on.
    std::unique_ptr<ql::Button> cardButton;
    const ql::Table73Data* level = ql::findRowAtOrBelowInTable73(kCardLevelValue);
    ql::Button* shown = nullptr;
    if (card != nullptr && level != nullptr) {
        // The popup gets a plain pointer while the unique_ptr keeps the card, which is why the
        // card is taken off again below under the same condition.
        popup->addChild(card.get());
        shown = ql::fillRowCard(*card, *level, *popup->row(), cardButton, 0);
    }
    printHomeTourLine(seconds, "row stage popup over %s (queue head %s): card of level %s at scale %.2f, button %s",
             rowName(popup->row()).c_str(), head != nullptr ? "yes" : "no", rowName(level).c_str(),
             card != nullptr ? card->getScaleX() : 0.0f, shown != nullptr ? "on the card" : "none");
    // A clip without the named card instance keeps no threshold card.
    std::unique_ptr<ql::Button> lockedButton;
    const ql::Button* locked = card != nullptr ? ql::fillThresholdCard(true, *card, "next_card", *popup->row(),
                                                                        kCardLevelValue, lockedButton)
                                               : nullptr;
    printHomeTourLine(seconds, "row stage popup next card: %s", locked != nullptr ? "shown locked" : "hidden");

    // Taken right before the press so that commands already waiting are not counted: 3 before and
    // 4 after prints 1.
    const size_t before = home.pendingCount();
    popup->onButtonPressed(*popup->mainButton());
    printHomeTourLine(seconds, "row stage popup main button: %d command(s) queued",
             static_cast<int>(home.pendingCount() - before));
    if (card != nullptr && level != nullptr) {
        popup->removeChild(card.get());
    }
    popup->close();
}

void selectedItemPopup(ql::HomeMode& home, double seconds) {
    std::unique_ptr<ql::TargetProgressPopup> made = ql::makeQueueHeadProgressPopup(&home);
    // A null popup ends the test before the move. After the move this function owns nothing, so
    // the popup is looked up again by kind.
    if (made == nullptr || !ql::getPopupManager()->showPopup(std::move(made), true)) {
        printHomeTourLine(seconds, "selected item popup not opened");
        return;
    }
    ql::TargetProgressPopup* popup = findHomeTourPopup<ql::TargetProgressPopup>(ql::TargetProgressPopup::kKind);
    if (popup == nullptr || popup->sendButton() == nullptr) {
        printHomeTourLine(seconds, "selected item popup not opened");
        return;
    }
    const size_t before = home.pendingCount();
    popup->onButtonPressed(*popup->sendButton());
    printHomeTourLine(seconds, "selected item popup send: %s, %d command(s) queued",
             popup->isClosing() || popup->isClosed() ? "closed" : "open", static_cast<int>(home.pendingCount() - before));
}

void revealPopup(double seconds) {
    constexpr float kRevealSeconds = 0.5f;
    constexpr float kFrame = 1.0f / 15.0f;
    ql::getPopupManager()->showPopup(std::make_unique<ql::RevealPopup>(kRevealSeconds, nullptr), true);
    ql::RevealPopup* popup = findHomeTourPopup<ql::RevealPopup>(ql::RevealPopup::kKind);
    if (popup == nullptr) {
        printHomeTourLine(seconds, "reveal popup not opened");
        return;
    }
    // Frame by frame as the screen runs it: the drawing moves the centre clip on, the update plays the cues
    // its frames reached and runs the reveal.
    const ql::SoundManager& sounds = ql::SoundManager::instance();
    std::string heard;
    int revealedAt = 0;
    // Twelve frames of 1/15 s make 0.8 s, longer than the 0.5 s given to the popup. The loop ends
    // sooner once the reveal has started and no cue is left; the limit stops it when one of the
    // two never happens.
    for (int frame = 1; frame <= 12 && (revealedAt == 0 || !popup->soundCues()->cues().empty()); ++frame) {
        ql::DrawContext measure;
        popup->draw(measure, ql::Matrix2x3{}, ql::ColorTransform{}, 0, kFrame);
        // Read between the draw and the update, so a rise comes from this update alone.
        const int64_t before = sounds.playCount();
        popup->update(kFrame);
        // One name is noted per frame, that of the last sound in the playing list, even if several
        // started in the same update.
        if (sounds.playCount() > before && !sounds.playing().empty() && popup->centreClip() != nullptr) {
            heard += (heard.empty() ? "" : ", ") + std::string(rowName(sounds.playing().back().row).c_str()) +
                     " at frame " + std::to_string(popup->centreClip()->getCurrentFrame());
        }
        // Keeps the first frame at which the reveal had started; 0 stands for not yet, so the
        // frames have to count from 1.
        if (revealedAt == 0 && popup->revealStarts > 0) {
            revealedAt = frame;
        }
    }
    const ql::ModelView* model = popup->viewport.firstModel();
    printHomeTourLine(seconds, "reveal popup: revealed after %d frame(s), animation %d (mode %d), %d sound(s), step %.1f",
             revealedAt, model != nullptr ? model->animation : -1, model != nullptr ? model->nextAnimation : -1,
             popup->soundsPlayed, popup->revealStep);
    printHomeTourLine(seconds, "reveal popup centre clip: %d cue(s) played through the sound manager (%s)",
             popup->soundCues()->fired(), heard.empty() ? "none" : heard.c_str());
    popup->close();
}

} // namespace

// The one null test of the manager covers the three calls below, which do not ask again.
void runHomeRowPopupsStep(ql::HomeMode& home, double seconds) {
    if (ql::getPopupManager() == nullptr) {
        return;
    }
    rowStagePopup(home, seconds);
    selectedItemPopup(home, seconds);
    revealPopup(seconds);
}
