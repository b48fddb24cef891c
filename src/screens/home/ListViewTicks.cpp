/*
 * Per-frame work for scrolling lists: one function moves a list along with the panel set opened on
 * one of its items, another writes a countdown, and a list class replaces a placeholder text field
 * with a scroll view. The class owns its items and the scroll view, while the scroll view is
 * handed plain item pointers. Each frame, scrolling runs before anything that depends on item
 * positions.
 */
#include "screens/home/ListViewTicks.h"

#include <cmath>

#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "screens/home/HomePanelSet.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

bool isListDragging(const ScrollView* scroll) { return scroll != nullptr && scroll->getOptionFlag(); }

bool updateListWithPanelSet(PanelSetListHost& host, ScrollView* scroll, HomePanelSet& panelSet,
                            DisplayObject*& target, float& targetY, float& timer, float dt) {
    if (scroll != nullptr) {
        // Scroll and items advance first, so the target's y checked below is this frame's
        // position.
        scroll->update(dt);
    }
    host.updateListItems(dt);
    if (panelSet.isOpen()) {
        panelSet.showPointerFlag(target != nullptr && host.isItemHighlighted(*target));
        // A y that is no number counts as moved.
        if (target == nullptr || !(std::fabs(target->getY() - targetY) < 1.0f)) {
            panelSet.close();
            target = nullptr;
            targetY = kNoListTargetY;
        }
    }
    panelSet.updateTransition(dt);
    if (isListDragging(scroll)) {
        host.onListDragging();
    }
    timer -= dt;
    if (!(timer > 0.0f)) {
        // Adding the period carries the overshoot over, so ticks do not drift: a timer at -0.2
        // restarts at the period minus 0.2. After a long dt there is still one tick per call, and
        // the rest follows in later calls. A timer that is not finite starts over with a full
        // period.
        timer = std::isfinite(timer) ? timer + kListTickPeriod : kListTickPeriod;
        return true;
    }
    return false;
}

void refreshListCountdown(MovieClip* clip, bool featureOn, const char* fieldName, const char* templateKey,
                          const char* placeholder, double secondsLeft) {
    if (clip == nullptr) {
        return;
    }
    if (!featureOn) {
        clip->gotoAndStop(1);
        return;
    }
    // The frame is chosen before the field is looked up, so the search runs on the clip as it
    // stands at frame 0.
    clip->gotoAndStop(0);
    TextField* field = clip->findTextField(fieldName);
    if (field == nullptr) {
        return;
    }
    // Whole seconds, held inside the int range (a span that is no number shows 0).
    double seconds = std::isfinite(secondsLeft) ? std::floor(secondsLeft) : 0.0;
    // Converting a double outside the int range is undefined, so the clamp must come before the
    // cast. 59.9 seconds count as 59.
    seconds = std::fmin(std::fmax(seconds, -2147483647.0), 2147483647.0);
    const String time = formatTimeSpan(static_cast<int>(seconds), 1, 0);
    // The placeholder is also the fallback text, so without a localized template the field shows
    // just the time.
    field->setText(localizedTextOr(templateKey, placeholder).replace(String(placeholder), time));
}

// Without the placeholder field there is no scroll view; the other methods check for that, and
// items are then merely stored.
SelectionList::SelectionList(SelectionListListener* listener, int listKind, MovieClip* clip,
                             const char* placeholderName, float heightOffset)
    : listener_(listener), listKind_(listKind) {
    TextField* placeholder = clip != nullptr ? clip->findTextField(placeholderName) : nullptr;
    if (placeholder == nullptr) {
        return;
    }
    const QuadRect box = placeholder->getBox();
    const float width = box.right - box.left;
    const float height = box.bottom - box.top + heightOffset;
    scroll_ = std::make_unique<ScrollView>(width > 1.0f ? width : 1.0f, height > 1.0f ? height : 1.0f);
    scroll_->setScrollX(false);
    scroll_->setScrollY(true);
    scroll_->setScrollerByteOption(0);
    scroll_->setScrollerIntOption(12);
    // Half the height offset goes above the box, which keeps the view centred on it: with an
    // offset of 20, a box 100 high becomes 120 and starts 10 higher.
    scroll_->setPosition(placeholder->getX() + box.left, placeholder->getY() - heightOffset * 0.5f + box.top);
    if (Sprite* parent = placeholder->getParent()) {
        // Takes the placeholder's index and therefore its depth, so this has to happen before the
        // placeholder is removed.
        parent->addChildAt(scroll_.get(), parent->getChildIndex(placeholder));
    }
    // The placeholder goes (an instance of the clip is deleted; any other field is only hidden).
    Sprite* holder = placeholder->getParent();
    if (holder != nullptr && holder->isMovieClip()) {
        std::unique_ptr<DisplayObject> removed = static_cast<MovieClip*>(holder)->removeChildInstance(placeholder);
        if (removed == nullptr) {
            placeholder->setVisible(false);
        }
    } else {
        placeholder->setVisible(false);
    }
}

SelectionList::~SelectionList() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (scroll_ != nullptr) {
            // The scroll view has to let go of an item before the item is deleted, and itself
            // leaves its parent before it is reset.
            scroll_->removeContent(it->get());
        }
        it->reset();
    }
    items_.clear();
    if (scroll_ != nullptr) {
        scroll_->clearContent();
        if (scroll_->getParent() != nullptr) {
            scroll_->removeFromParent();
        }
    }
    scroll_.reset();
    filter_ = -1;
}

ScalableWidget* SelectionList::addItem(std::unique_ptr<ScalableWidget> item) {
    if (item == nullptr) {
        return nullptr;
    }
    ScalableWidget* added = item.get();
    if (scroll_ != nullptr) {
        scroll_->addContent(added);
    }
    items_.push_back(std::move(item));
    // The caller gets a borrowed pointer; the item lives as long as this list.
    return added;
}

void SelectionList::update(float dt) {
    if (scroll_ == nullptr) {
        return;
    }
    scroll_->update(dt);
    // While the scroll view is hidden the items are not updated at all.
    if (!scroll_->isVisible()) {
        return;
    }
    const float offset = scroll_->getNegatedY();
    const QuadRect view = scroll_->getClipRect();
    const float height = view.bottom - view.top;
    for (const std::unique_ptr<ScalableWidget>& item : items_) {
        item->update(dt);
        const float y = item->getY();
        // Only the item's y is tested, not its height. With offset 200, height 300 and margin 50,
        // items with y from 150 to 550 are shown.
        item->setVisible(offset - margin_ <= y && y <= offset + height + margin_);
    }
}

} // namespace ql
