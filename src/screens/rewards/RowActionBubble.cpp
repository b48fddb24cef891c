/*
 * Runs a small two-option bubble attached to a button of a popup, and routes that popup's presses
 * and touches to a list of such bubbles. The clip's current frame is the open or closed state: the
 * last frame is closed, the frame of kOpenEndLabel is open, and anything between is an animation
 * under way. Popup, anchor and clip can each be destroyed before the bubble, so they are read
 * through watches. A press reaches routeBubbleButton, which toggles a bubble or runs an option on
 * its row; a touch end reaches routeBubbleTouchEnd, which closes open bubbles touched outside
 * their clip.
 */
#include "screens/rewards/RowActionBubble.h"

#include "core/LocalizedText.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "screens/rewards/PurchaseTips.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/TouchDispatcher.h"

namespace ql {

namespace rab = row_action_bubble;

namespace {

// Falls back to the key itself when there is no localized text, so a label is never left blank for
// a missing entry.
String localizedOrKey(const char* key) {
    const String name(key);
    const String* text = localize(name);
    return text != nullptr ? *text : name;
}

} // namespace

// Sits between the anchor and the clip and answers touches with true only while the bubble is
// open. It keeps a reference to the bubble, so it must not outlive it.
class RowActionBubble::TouchHolder final : public Sprite {
public:
    explicit TouchHolder(const RowActionBubble& bubble) : bubble_(bubble) { interactive_ = true; }
    bool onTouchBegin(const TouchEvent& event) override {
        Sprite::onTouchBegin(event);
        return bubble_.isOpen();
    }
    bool onTouchEnd(const TouchEvent& event) override {
        Sprite::onTouchEnd(event);
        return bubble_.isOpen();
    }

private:
    const RowActionBubble& bubble_;
};

// Only a character row has a linked row, its default appearance; null and other rows give null.
const GameData* linkedRowOf(const GameData* row) {
    return row != nullptr && row->isCharacterData() ? static_cast<const CharacterData*>(row)->getDefaultAppearance()
                                                    : nullptr;
}

Popup* RowActionBubble::owner() const { return ownerWatch_.get() != nullptr ? owner_ : nullptr; }
GameButton* RowActionBubble::anchor() const { return anchorWatch_.get() != nullptr ? anchor_ : nullptr; }
// The content and the options live inside the clip, so the clip's watch also decides whether their
// pointers may be used.
MovieClip* RowActionBubble::clip() const { return clipWatch_.get() != nullptr ? clip_ : nullptr; }
ScalableWidget* RowActionBubble::content() const { return clip() != nullptr ? content_ : nullptr; }
GameButton* RowActionBubble::firstOption() const { return clip() != nullptr ? firstOption_ : nullptr; }
GameButton* RowActionBubble::secondOption() const { return clip() != nullptr ? secondOption_ : nullptr; }

RowActionBubble::RowActionBubble(Popup& owner, GameButton& anchor) {
    // Each bubble holds the file while its clip lives (another bubble's may go first).
    const String file(rab::kClipFile);
    if (!hasBuiltInClipFile(file)) {
        file_.acquire(file);
    }
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(file, String(rab::kExport));
    if (clip == nullptr) {
        file_.release();
        // Owner and anchor are kept even without a clip: routeBubbleButton still recognises the
        // anchor's press, toggle does nothing, and the other bubbles close.
        owner_ = &owner;
        anchor_ = &anchor;
        ownerWatch_.reset(owner_);
        anchorWatch_.reset(anchor_);
        return; // reported by the loader: a bubble without parts
    }
    ownedClip_ = std::move(clip);
    init(owner, anchor, ownedClip_.get(), true);
}

// The clip stays the caller's: it is neither moved nor put under the anchor, and the destructor
// takes only the content and options out of it.
RowActionBubble::RowActionBubble(Popup& owner, GameButton& anchor, MovieClip* clip) {
    if (clip == nullptr) {
        owner_ = &owner;
        anchor_ = &anchor;
        ownerWatch_.reset(owner_);
        anchorWatch_.reset(anchor_);
        return;
    }
    init(owner, anchor, clip, false);
}

void RowActionBubble::init(Popup& owner, GameButton& anchor, MovieClip* clip, bool addToAnchor) {
    owner_ = &owner;
    anchor_ = &anchor;
    clip_ = clip;
    ownerWatch_.reset(owner_);
    anchorWatch_.reset(anchor_);
    clipWatch_.reset(clip_);
    clip_->setInteractive(true);
    content_ = ScalableWidget::createFromChild(*clip_, String(rab::kContentChild));
    if (content_ != nullptr) {
        MovieClip::setDescendantText(*content_, rab::kTitleField, localizedOrKey(rab::kTitleKey), true);
        firstOption_ = makeOption(rab::kFirstOptionChild, rab::kFirstOptionId, rab::kFirstOptionKey);
        secondOption_ = makeOption(rab::kSecondOptionChild, rab::kSecondOptionId, rab::kSecondOptionKey);
    }
    // Starts closed, on the last frame: a clip of 30 frames rests at frame 29, which toggle
    // compares against.
    clip_->gotoAndStop(clip_->getFrameCount() - 1);
    if (content_ != nullptr) {
        // The content takes no input while closed; open and close switch this together with the
        // animation.
        content_->setInteractive(false);
    }
    if (addToAnchor) {
        holder_ = std::make_unique<TouchHolder>(*this);
        clip_->setPosition(rab::kAnchorX, rab::kAnchorY);
        holder_->addChild(clip_);
        anchor.addChildAt(holder_.get(), 0);
    }
}

GameButton* RowActionBubble::makeOption(const char* childName, int id, const char* labelKey) {
    MovieClip* parent = content_->getClip();
    if (parent == nullptr) {
        return nullptr;
    }
    // The popup adopts the button under this id, which is why deleteOption must make the popup
    // forget it before the button is destroyed.
    GameButton* button = owner_->adoptGameButtonWithId(childName, id, *parent);
    if (button != nullptr) {
        button->setText(localizedOrKey(labelKey));
    }
    return button;
}

// Takes the member by reference so that it ends up null, whether or not the button was still in a
// movie clip.
void RowActionBubble::deleteOption(GameButton*& option) {
    if (option == nullptr) {
        return;
    }
    if (Popup* owner = this->owner()) {
        owner->forgetButton(option);
    }
    Sprite* parent = option->getParent();
    if (parent != nullptr && parent->isMovieClip()) {
        static_cast<MovieClip*>(parent)->removeChildInstance(option).reset();
    }
    option = nullptr;
}

RowActionBubble::~RowActionBubble() {
    // A creator's clip destroyed first took the content and the options with it; an owner destroyed first
    // has no buttons left to forget; an anchor destroyed first let go of the clip.
    if (clip() != nullptr) {
        // The options go before the content because they sit inside the content's clip.
        deleteOption(firstOption_);
        deleteOption(secondOption_);
        if (content_ != nullptr) {
            clip_->removeChildInstance(content_).reset();
        }
    } else if (Popup* owner = this->owner()) {
        owner->forgetButton(firstOption_);
        owner->forgetButton(secondOption_);
    }
    firstOption_ = nullptr;
    secondOption_ = nullptr;
    content_ = nullptr;
    if (ownedClip_ != nullptr) {
        // Detached before it is destroyed, and before the holder that is its parent goes.
        ownedClip_->removeFromParent();
        ownedClip_.reset();
    }
    holder_.reset(); // leaves the anchor (an anchor destroyed first let go of it)
    clip_ = nullptr;
    anchor_ = nullptr;
    owner_ = nullptr;
    row = nullptr;
}

// Presses during an animation are ignored: with 30 frames and the open end at frame 12, frame 29
// opens, frame 12 closes and frame 5 does nothing.
void RowActionBubble::toggle() {
    if (clip() == nullptr) {
        return;
    }
    const int frame = clip_->getCurrentFrame();
    if (frame == clip_->getFrameCount() - 1) {
        open();
    } else if (frame == clip_->getFrameIndexByLabel(rab::kOpenEndLabel)) {
        close();
    }
}

void RowActionBubble::open() {
    if (clip() == nullptr) {
        return;
    }
    clip_->playLabelRange(rab::kOpenStartLabel, rab::kOpenEndLabel, false);
    if (content_ != nullptr) {
        content_->setInteractive(true);
    }
}

void RowActionBubble::close() {
    if (clip() == nullptr) {
        return;
    }
    // Playing through to the last frame brings the clip back to the frame that toggle takes as
    // closed.
    clip_->playForwardRange(clip_->getFrameIndexByLabel(rab::kCloseLabel), clip_->getFrameCount() - 1, false);
    if (content_ != nullptr) {
        content_->setInteractive(false);
    }
}

// False while the opening animation still runs, so closeIfOpen leaves such a bubble alone.
bool RowActionBubble::isOpen() const {
    return clip() != nullptr && clip_->getCurrentFrame() == clip_->getFrameIndexByLabel(rab::kOpenEndLabel);
}

void RowActionBubble::closeIfOpen() {
    if (isOpen()) {
        close();
    }
}

// True means the touch ended on the clip, which leaves the bubble open; a touch elsewhere closes
// it and gives false.
bool RowActionBubble::onTouchEnded(const TouchEvent& touch) {
    if (clip() == nullptr) {
        return false;
    }
    if (clip_->hitTest(touch.x, touch.y)) {
        return true;
    }
    closeIfOpen();
    return false;
}

void RowActionBubble::runFirstOption(int source) {
    if (row != nullptr) {
        showRowView(row, linkedRowOf(row), source);
    }
}

void RowActionBubble::runSecondOption(int source) {
    if (row != nullptr) {
        showRowViewAlt(row, linkedRowOf(row), source);
    }
}

// Returns true once the press belongs to a bubble, even if that bubble has no row to show. An
// anchor that is gone reads as null and matches no button.
bool routeBubbleButton(const std::vector<std::unique_ptr<RowActionBubble>>& bubbles, const Button& pressed,
                       int source) {
    for (const auto& bubble : bubbles) {
        if (bubble == nullptr) {
            continue;
        }
        if (bubble->anchor() == &pressed) {
            bubble->toggle();
            if (PopupManager* manager = getPopupManager()) {
                manager->refreshTopPopupOnly();
            }
            // Closing the others after the toggle keeps at most one bubble fully open.
            for (const auto& other : bubbles) {
                if (other != nullptr && other != bubble) {
                    other->closeIfOpen();
                }
            }
            return true;
        }
        if (bubble->firstOption() != nullptr && bubble->firstOption() == &pressed) {
            bubble->runFirstOption(source);
            return true;
        }
        if (bubble->secondOption() != nullptr && bubble->secondOption() == &pressed) {
            bubble->runSecondOption(source);
            return true;
        }
    }
    return false;
}

void routeBubbleTouchEnd(const std::vector<std::unique_ptr<RowActionBubble>>& bubbles, const TouchEvent& touch) {
    for (const auto& bubble : bubbles) {
        if (bubble != nullptr) {
            // The result is ignored on purpose: a hit on one bubble must not stop the others from
            // closing.
            bubble->onTouchEnded(touch);
        }
    }
}

} // namespace ql
