/*
 * Builds two popups over the running home from one shared clip file. The first counts the seconds
 * waited and polls a home model value until it is set, then floats a notice and closes itself. The
 * second puts a row line into each of two content clips and switches between them by tab buttons;
 * whether it has a second tab is decided once, in its constructor, from the player's cached row
 * count. Both constructors stop early when there is no clip, so the other methods test their part
 * pointers for null.
 */
#include "screens/HomeWatchPopups.h"

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/ScreenPopups.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// An explicit home wins over the running one; the caller still tests the result for null.
HomeMode* watchPopupHome(HomeMode* home) { return home != nullptr ? home : runningHomeMode(); }

// The content of a tab: a line naming the row with a value, in the holder clip's place.
std::unique_ptr<StatLabel> watchPopupRowLine(const GameData* row, int32_t value) {
    // A null row gives a line with an empty name, and the value is shown all the same.
    return std::make_unique<StatLabel>(row != nullptr ? row->getNameString() : String(), String::format("%d", value));
}

} // namespace

// ---- WatchPopup ----

WatchPopup::WatchPopup(HomeMode* home)
    : Popup(kKind, screenPopupsFile(), String(screen_popups::kWatchExport), PanelLook()), home_(home) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setScreenPopupTitle(*this, String("TID_WATCH_POPUP_TITLE"), "Please wait");
    if (TextField* text = findPopupField(*this, "watch_text")) {
        text->setText(screenPopupText(String("TID_WATCH_POPUP_TEXT"), "Waiting..."));
    }
    // counter_ keeps ownership and the popup gets only a raw pointer to the child.
    counter_ = ScalableWidget::wrapClip(instantiatePopupPart("countdown_bubble"));
    if (counter_ != nullptr) {
        addChild(counter_.get());
    }
}

WatchPopup::~WatchPopup() {
    // Members are destroyed before the base class, so the counter is detached first; otherwise the
    // popup would still list a deleted child.
    if (counter_ != nullptr) {
        counter_->removeFromParent();
    }
}

void WatchPopup::update(float dt) {
    Popup::update(dt);
    if (counter_ != nullptr) {
        counter_->update(dt);
        // The cast drops the fraction, so 1.9 seconds waited reads "1 s".
        waited_ += dt;
        MovieClip::setDescendantText(*counter_, "countdown_text", String::format("%d s", static_cast<int>(waited_)),
                                     false);
    }
    // With frames of 0.25 s the first countdown runs 0.9, 0.65, 0.4, 0.15, -0.1, so the fourth
    // frame tests the value. Exactly 0 does not test yet, and a popup that is closing or closed no
    // longer tests at all.
    countdown_ -= dt;
    if (countdown_ >= 0.0f || isClosing() || isClosed()) {
        return;
    }
    // The countdown restarts from the full second without carrying the overrun, so one long frame
    // causes a single test, not several in a row.
    countdown_ = kTestSeconds;
    ++tests_;
    if (!isHomeModelValueSet(home_, kWatchedKey)) {
        return;
    }
    // The notice goes through the popup manager, not this popup, which closes right after; without
    // a manager it closes silently.
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(screenPopupText(String(kDoneKey), "Done"), 0xFFFFFFFFu, 0.0f);
    }
    close();
}

// ---- TwoTabRowPopup ----

TwoTabRowPopup::TwoTabRowPopup(const GameData* row, int32_t value, HomeMode* home)
    : Popup(kKind, screenPopupsFile(), String(screen_popups::kTwoTabExport), PanelLook()), row_(row), value_(value) {
    HomeMode* mode = watchPopupHome(home);
    home_ = mode;
    const PlayerState* player = mode != nullptr ? mode->player() : nullptr;
    // Fixed for the popup's lifetime: rows gained or lost later do not add or remove the tab. True
    // also implies a non-null player, which the second content's line relies on.
    cached_ = player != nullptr && player->getCachedRowCount() >= 1;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    contents_[0] = clip->findMovieClip("row_content");
    if (contents_[0] != nullptr) {
        contents_[0]->setNamedInstance("bg", watchPopupRowLine(row_, value_));
    }
    tabBar_ = clip->findMovieClip("tab_bar");
    if (cached_) {
        contents_[1] = clip->findMovieClip("second_content");
        if (contents_[1] != nullptr) {
            contents_[1]->setNamedInstance("bg", watchPopupRowLine(wellKnownRow(WellKnownRow::kF), player->getCachedRowCount()));
        }
        if (tabBar_ != nullptr) {
            tabBar_->stopAllRecursive();
            const char* const names[2] = {"tab_first", "tab_second"};
            const char* const labels[2] = {"TID_TWO_TAB_ROW", "TID_TWO_TAB_CACHED"};
            // The index serves as the tab's first frame too: 0 for the chosen first tab, 1 for the
            // other, as showTabFrames expects. A missing button leaves its pointer null and the
            // loop goes on.
            for (int i = 0; i < 2; ++i) {
                tabs_[i] = adoptGameButton(*tabBar_, names[i]);
                if (tabs_[i] == nullptr) {
                    continue;
                }
                if (MovieClip* shown = tabs_[i]->getOwnerClip()) {
                    shown->gotoAndStop(i);
                }
                setPopupButtonLabel(tabs_[i], "tab_label", screenPopupText(String(labels[i]), i == 0 ? "Row" : "Stock"));
            }
        }
        // Comes last because it works on the contents and tabs gathered above.
        showTab(0);
    } else {
        hideUnusedParts();
        setScreenPopupTitle(*this, String("TID_TWO_TAB_TITLE"), "Row details");
    }
}

TwoTabRowPopup::~TwoTabRowPopup() = default;

void TwoTabRowPopup::showTab(int tab) {
    shown_ = tab;
    // Without cached rows contents_[1] was never looked up and is null; hideUnusedParts finds that
    // clip by name instead.
    for (int i = 0; i < 2; ++i) {
        if (contents_[i] != nullptr) {
            contents_[i]->setVisible(i == tab);
        }
    }
    showTabFrames();
    hideUnusedParts();
}

void TwoTabRowPopup::showTabFrames() {
    for (int i = 0; i < 2; ++i) {
        MovieClip* shown = tabs_[i] != nullptr ? tabs_[i]->getOwnerClip() : nullptr;
        // Runs every frame, so the clip is moved only when its frame differs. With shown_ at 1,
        // the first tab belongs on frame 1 and the second on frame 0.
        if (shown != nullptr && shown->getCurrentFrame() != (i == shown_ ? 0 : 1)) {
            shown->gotoAndStop(i == shown_ ? 0 : 1);
        }
    }
}

void TwoTabRowPopup::update(float dt) {
    Popup::update(dt);
    if (!cached_) {
        return;
    }
    // Applied again after the base update, so a frame or visibility changed elsewhere is put back
    // within a frame.
    showTabFrames();
    for (int i = 0; i < 2; ++i) {
        if (contents_[i] != nullptr && contents_[i]->isVisible() != (i == shown_)) {
            contents_[i]->setVisible(i == shown_);
        }
    }
}

void TwoTabRowPopup::hideUnusedParts() {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    if (cached_) {
        for (const char* mark : {"tab_first_mark", "tab_second_mark"}) {
            if (DisplayObject* part = tabBar_ != nullptr ? tabBar_->getChildByName(mark) : nullptr) {
                part->setVisible(false);
            }
        }
        if (DisplayObject* hint = clip->getChildByName("single_hint")) {
            hint->setVisible(false);
        }
        return;
    }
    if (DisplayObject* second = clip->getChildByName("second_content")) {
        second->setVisible(false);
    }
    if (tabBar_ != nullptr) {
        tabBar_->setVisible(false);
    }
}

void TwoTabRowPopup::setVisible(bool visible) {
    // The base call goes first so that showTab has the last word on which parts stay hidden.
    Popup::setVisible(visible);
    if (visible) {
        showTab(shown_);
    }
}

void TwoTabRowPopup::onButtonPressed(Button& button) {
    // Tab presses return early and so reach neither the home refresh nor the base handling.
    if (tabs_[0] != nullptr && &button == tabs_[0]) {
        showTab(0);
        return;
    }
    if (tabs_[1] != nullptr && &button == tabs_[1]) {
        if (cached_) {
            showTab(1);
        }
        return;
    }
    if (HomeScreenHolder* holder = home_ != nullptr ? home_->controller() : nullptr) {
        holder->refreshHomeScreen(0);
    }
    Popup::onButtonPressed(button);
}

} // namespace ql
