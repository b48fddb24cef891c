/*
 * Builds the waiting panel's clip file in memory and runs the panel on it. The constructor
 * registers the file, lays the optional backdrop under the clip and starts the intro; update then
 * drives the cancel lock, the change to the loop and the ending. A press and the ending meet
 * through the shared ListUpdateState: the press clears the watch, and the next update finds it
 * inactive and closes the panel, just as when the watch ends by itself. The watch must therefore
 * be active before the first update, or that update ends the panel at once.
 */
#include "app/ListWaitPanel.h"

#include <algorithm>
#include <cmath>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/ListUpdateState.h"
#include "app/ModeManager.h"
#include "app/ResourceFileSet.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "data/ResourceRegistry.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace list_wait {

// The clip file is built on the first call and kept; a later call registers the same object again.
// Export 20 places timelines 10, 11 and 12 and text 4, and its child names are the ones the panel
// looks up.
void registerListWaitParts() {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{-90, -24, 90, 24, 70, 90, 140, 255}});
        w.addTextField(2, String(""), {-80, -12, 80, 12});
        w.addShape(3, {{-20, -20, 20, 20, 230, 230, 240, 255}});
        w.addTextField(4, String(""), {-200, -14, 200, 14});
        w.addTimeline(10, {{1, "face"}, {2, "label"}});
        w.addTimeline(11, {{3, "spinner"}}, 12);
        w.addTimeline(12, {{3, "spinner"}}, 24);
        w.addTimeline(20, {{11, kIntroClip}, {12, kLoopClip}, {4, kTextField}, {10, kCancelButton}});
        w.addExport(kExport, 20);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
    }();
    registerBuiltInClipFile(String(kClipFile), file);
}

} // namespace list_wait

namespace {

// Runs while the arguments for the Popup base are evaluated, so the clip file is registered before
// the base constructor starts.
const String& waitExport() {
    list_wait::registerListWaitParts();
    static const String name(list_wait::kExport);
    return name;
}

// Null when there is no game, no mode manager or no home mode.
HomeMode* currentHome() {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    return modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

} // namespace

ListWaitPanel::ListWaitPanel(bool withBackground)
    : Popup(kKind, String(list_wait::kClipFile), waitExport(), PanelLook()) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->removeAllFlyingItems();
    }
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    PopupManager::usableScreen(screenWidth, screenHeight);
    if (withBackground) {
        // The panel holds the file while it stands; it counts as loading it only when nothing had it yet
        // (a file other code loaded stays loaded after the panel).
        const bool hadIt = ResourceRegistry::instance().getPayloadObjectQuiet(getWaitingBackdropFileName()) != nullptr;
        backgroundHeld_ = acquireMappedResourceFile(String(list_wait::kBackdropKey), String(list_wait::kBackdropName));
        loadedBackground_ = backgroundHeld_ != nullptr && !hadIt;
        background_ = createExportedClip(String(getWaitingBackdropFileName()), list_wait::kBackdropExport);
        if (background_ != nullptr) {
            DisplayObject* fill = background_->getChildByName(list_wait::kBackdropFill);
            // Without the fill child the whole backdrop is measured and scaled.
            DisplayObject* cover = fill != nullptr ? fill : background_.get();
            const float width = cover->getWidth();
            const float height = cover->getHeight();
            // Scaled up (never down) so that it covers the whole screen, the inset strips too, with 4 points
            // to spare; a part without a size is left as it is.
            float fullWidth = 0.0f;
            float fullHeight = 0.0f;
            PopupManager::fullScreen(fullWidth, fullHeight);
            if (width > 0.0f && height > 0.0f) {
                // The larger ratio covers both sides: a 1000 x 500 part on a 1024 x 768 screen
                // gives max(1.028, 1.544), so it becomes 1544 x 772.
                const float factor = std::max((fullWidth + 4.0f) / width, (fullHeight + 4.0f) / height);
                if (factor > 1.0f) {
                    cover->setScale(factor);
                }
            }
            addChildAt(background_.get(), 0);
        }
    }
    setY(screenHeight * 0.5f);
    if (MovieClip* clip = getClip()) {
        if (clip->getChildByName(list_wait::kCancelButton) != nullptr) {
            cancel_ = adoptGameButton(*clip, list_wait::kCancelButton);
        }
        if (cancel_ != nullptr) {
            cancel_->setLabel(localizedTextOr(list_wait::kCancelLabelKey, "Cancel"));
            // Locked from the start; update unlocks it once the delay has passed.
            cancel_->setEnabled(false);
            cancel_->setDimmed(true);
            // The panel's origin is at mid-height, so half the extra height keeps the button's
            // distance from the bottom edge: a usable height of 676 moves it by 50.
            cancel_->setY(cancel_->getY() + (screenHeight - list_wait::kDesignHeight) * 0.5f);
        }
        if (TextField* text = clip->findTextField(list_wait::kTextField)) {
            text->setText(localizedTextOr(list_wait::kWaitTextKey, "Looking for the next one..."));
        }
    }
    setIdleTimerDisabled(true);
    // The hidden loop also tells update that the intro has not handed over yet.
    if (MovieClip* loop = loopClip()) {
        loop->setVisible(false);
    }
    if (MovieClip* intro = introClip()) {
        intro->playRangeOnce(0, intro->getFrameCount() - 1);
    }
}

// The backdrop clip goes before the hold on its file. Left to the members' own destruction the
// order would be reversed, because backgroundHeld_ is declared after background_.
ListWaitPanel::~ListWaitPanel() {
    if (background_ != nullptr) {
        background_->removeFromParent();
        background_.reset();
    }
    backgroundHeld_.reset();
    setIdleTimerDisabled(false);
}

MovieClip* ListWaitPanel::introClip() const {
    return getClip() != nullptr ? getClip()->findMovieClip(list_wait::kIntroClip) : nullptr;
}

MovieClip* ListWaitPanel::loopClip() const {
    return getClip() != nullptr ? getClip()->findMovieClip(list_wait::kLoopClip) : nullptr;
}

void ListWaitPanel::update(float dt) {
    // A frame time that is not a number or runs backwards counts as none: it would leave the cancel
    // button locked for good (NaN) or push its unlocking back.
    if (!std::isfinite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }
    updateOpenCloseAnimation(dt);
    elapsed_ += dt;
    if (cancel_ != nullptr) {
        const bool usable = elapsed_ > list_wait::kCancelDelaySeconds;
        cancel_->setVisible(true);
        cancel_->setEnabled(usable);
        cancel_->setDimmed(!usable);
    }
    MovieClip* loop = loopClip();
    MovieClip* intro = introClip();
    // Passes once, on the intro's last frame, since the loop is visible afterwards. If either clip
    // is missing there is no change.
    if (loop != nullptr && intro != nullptr && !loop->isVisible() && intro->getCurrentFrame() == intro->getFrameCount() - 1) {
        loop->setVisible(true);
        intro->setVisible(false);
        loop->playForwardRange(0, -1);
    }
    // ended_ keeps later frames, such as those of the closing animation, from running the ending
    // again.
    if (getListUpdateState().isActive() || ended_) {
        return;
    }
    if (!isClosing()) {
        if (HomeMode* home = currentHome()) {
            home->setLogicStopped(false);
            if (HomeScreenHolder* holder = home->controller()) {
                holder->refreshHomeScreen(1);
            }
        }
    }
    ended_ = true;
    close();
}

void ListWaitPanel::onButtonPressed(Button& button) {
    if (&button == cancel_) {
        // A press during the lock is swallowed here and does not reach Popup.
        if (cancel_->isEnabled()) {
            getListUpdateState().clear();
        }
        return;
    }
    Popup::onButtonPressed(button);
}

} // namespace ql
