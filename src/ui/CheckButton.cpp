/*
 * Turns clicks into checked flags, tab selections and toggle states, and shows each on the
 * button's clip. A check button without a group flips itself; one in a group hands the click to
 * TabGroup, which sets the flags of its members through setSelected. Flag changes reach the clip
 * through the virtual applyChecked, which is how CallbackCheckButton swaps in its label ranges.
 * ToggleWidget keeps a current and a requested state, and its update must run regularly for
 * requests and the fade to take effect.
 */
#include "ui/CheckButton.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

// ---- CheckButton

CheckButton::CheckButton(TabGroup* group) : group_(group) {
    // Joining may check this button at once, as the group's first. During construction the virtual
    // calls reach CheckButton's own versions, and setupOnChild shows the flag again once there is
    // a clip.
    if (group_ != nullptr) {
        group_->addButton(this);
    }
}

void CheckButton::setChecked(bool checked) {
    if (checked == checked_) {
        return;
    }
    checked_ = checked;
    applyChecked();
}

void CheckButton::applyChecked() {
    if (MovieClip* owner = getOwnerClip()) {
        // A clip without the label stops on the frame it shows.
        owner->gotoAndStopAtLabel(checked_ ? check_button::kCheckedLabel : check_button::kUncheckedLabel);
    }
}

void CheckButton::applyCheckedAndLabelScale() {
    applyChecked();
    captureLabelScale();
}

bool CheckButton::captureLabelScale() {
    return findButtonLabelScale(getOwnerClip(), labelScaleX_, labelScaleY_);
}

void CheckButton::notifyListener() {
    if (group_ == nullptr) {
        // A grouped button that is already checked falls through both branches, so a click cannot
        // leave its group without a selection.
        setChecked(!checked_);
    } else if (!checked_) {
        group_->selectButton(this);
    }
}

// ---- TabGroup

void TabGroup::addButton(CheckButton* button) {
    if (button == nullptr || std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) {
        return;
    }
    buttons_.push_back(button);
    // Tested after the push, so a size of 1 means the group was empty. A later button that arrives
    // checked is unchecked here, which keeps one selection; onSelect_ is not called for joining.
    const bool first = buttons_.size() == 1;
    if (button->isSelected() != first) {
        button->setSelected(first);
    }
    if (first) {
        selected_ = 0;
    }
}

// With three buttons and 0 selected, choosing the third checks it first, skips the second,
// unchecks the first and reports 2. A null or foreign button matches nothing: all end unchecked,
// the selection is -1 and the handler is not called.
void TabGroup::selectButton(CheckButton* button) {
    int index = -1;
    for (size_t i = buttons_.size(); i-- > 0;) { // the last first
        const bool chosen = buttons_[i] == button;
        if (buttons_[i]->isSelected() != chosen) {
            buttons_[i]->setSelected(chosen);
        }
        if (chosen) {
            index = static_cast<int>(i);
        }
    }
    const bool changed = index != selected_;
    // Stored before the handler runs, so a handler that asks the group for its selection gets the
    // new one.
    selected_ = index;
    if (changed && index >= 0 && onSelect_) {
        onSelect_(index);
    }
}

void TabGroup::selectIndex(int index) {
    // An index out of range becomes null, which clears the selection.
    selectButton(index >= 0 && index < size() ? buttons_[static_cast<size_t>(index)] : nullptr);
}

// ---- CallbackCheckButton

void CallbackCheckButton::setLocked(bool locked, const String& message) {
    locked_ = locked;
    lockedMessage_ = message;
}

// Only the stored values change here; the clip keeps its frame until applyChecked next runs.
void CallbackCheckButton::resetTexts() {
    lockedMessage_ = String();
    checkedStart_ = checkedEnd_ = uncheckedStart_ = uncheckedEnd_ = String();
    locked_ = false;
    useLabelRanges_ = false;
}

void CallbackCheckButton::setLabelRanges(const String& checkedStart, const String& checkedEnd,
                                         const String& uncheckedStart, const String& uncheckedEnd) {
    checkedStart_ = checkedStart;
    checkedEnd_ = checkedEnd;
    uncheckedStart_ = uncheckedStart;
    uncheckedEnd_ = uncheckedEnd;
    useLabelRanges_ = true;
    // setChecked ignores an unchanged flag, so the new ranges must be shown from here.
    applyChecked();
}

void CallbackCheckButton::applyChecked() {
    MovieClip* owner = getOwnerClip();
    if (!useLabelRanges_ || owner == nullptr) {
        CheckButton::applyChecked();
        return;
    }
    if (isChecked()) {
        owner->playLabelRange(checkedStart_.c_str(), checkedEnd_.c_str(), false);
    } else {
        owner->playLabelRange(uncheckedStart_.c_str(), uncheckedEnd_.c_str(), false);
    }
}

void CallbackCheckButton::notifyListener() {
    // Played before the lock test, so a locked button still sounds when clicked.
    playButtonSound(getGameButtonSound());
    if (locked_) {
        if (!lockedMessage_.isEmpty()) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingTextCentred(lockedMessage_);
            }
        }
        return;
    }
    // The base class version called last does not notify the listener, so that is done here. The
    // flag changes after onClick_, so the handler still reads the old isChecked(), and the button
    // must outlive the handler.
    Button::notifyListener();
    if (onClick_) {
        onClick_();
    }
    CheckButton::notifyListener();
}

// ---- ToggleWidget

ToggleWidget::ToggleWidget() {
    setState(1);
}

ToggleWidget* ToggleWidget::createOnChild(MovieClip& clip, const String& name, IButtonListener* listener) {
    // Only a clip child makes a toggle: a shape or text of that name counts as missing.
    DisplayObject* child = clip.findMovieClipByString(name);
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no child %s to make a toggle of", name.c_str()));
        return nullptr;
    }
    // The child may sit deeper than a direct child of `clip`, so the replacement is made in its
    // actual parent.
    auto* owner = static_cast<MovieClip*>(child->getParent());
    auto made = std::make_unique<ToggleWidget>();
    // Ownership moves into the parent clip with the next call; this raw pointer is what remains
    // for the setup.
    ToggleWidget* toggle = made.get();
    std::unique_ptr<DisplayObject> shown = owner->replaceChild(child, std::move(made));
    if (shown == nullptr) {
        reportError(String::format("child %s is not an instance of its clip", name.c_str()));
        return nullptr;
    }
    // Inside the toggle the child starts from default transforms, so its former placement and tint
    // do not act there.
    shown->setMatrix(Matrix2x3());
    shown->setColorTransform(ColorTransform());
    toggle->setName(name);
    toggle->setup(std::move(shown), true);
    toggle->captureLabelScale();
    toggle->setListener(listener);
    // Repeated after setup, because the constructor's call had no clip to show the state on.
    toggle->setState(1);
    return toggle;
}

void ToggleWidget::setState(int state) {
    MovieClip* owner = getOwnerClip(); // the inner clip is the wrapped child's, also inside a frame clip
    if (owner == nullptr) {
        requestedState_ = currentState_;
        return;
    }
    fade_ = 1.0f;
    if (MovieClip* inner = owner->findMovieClip(toggle_widget::kInnerClip)) {
        if (state == 2) {
            inner->gotoAndStopAtLabel(toggle_widget::kStateTwoLabel);
        } else if (state == 0) {
            inner->gotoAndStopAtLabel(toggle_widget::kPlainLabel);
        } else {
            inner->gotoAndStopAtLabel(toggle_widget::kStateOneLabel);
        }
    }
    // The plain look starts its fade from zero; update raises it and writes the alpha. Other
    // states keep the full value set above.
    if (state == 0) {
        fade_ = 0.0f;
    }
    // Setting both also cancels a request still waiting for update.
    currentState_ = requestedState_ = state;
}

namespace {

ToggleWidget::SettingReader& settingReader() {
    static ToggleWidget::SettingReader reader;
    return reader;
}

} // namespace

ToggleWidget::SettingReader ToggleWidget::setSettingReader(SettingReader reader) {
    // Handing back the old reader lets a caller put it back later.
    return std::exchange(settingReader(), std::move(reader));
}

void ToggleWidget::setStateFromSetting() {
    const SettingReader& reader = settingReader();
    const std::optional<bool> value = reader ? reader() : std::nullopt;
    setState(value.value_or(false) ? 2 : 1);
}

void ToggleWidget::update(float dt) {
    // Runs before the fade, so a request for state 0 starts fading in the same call: with dt 0.25
    // fade_ goes to 0, then 0.25, and reaches 1 after three more such calls.
    if (currentState_ != requestedState_) {
        setState(requestedState_);
    }
    if (currentState_ != 0) {
        return;
    }
    // A negative dt counts as zero, so the fade never runs backwards.
    fade_ = std::min(fade_ + std::max(dt, 0.0f), 1.0f);
    MovieClip* owner = getOwnerClip();
    MovieClip* inner = owner != nullptr ? owner->findMovieClip(toggle_widget::kInnerClip) : nullptr;
    if (inner == nullptr) {
        return;
    }
    if (MovieClip* first = inner->findMovieClip(toggle_widget::kPlainLabel)) {
        first->setAlpha(fade_);
    }
    if (MovieClip* second = inner->findMovieClip(toggle_widget::kSecondFadingPart)) {
        second->setAlpha(fade_);
    }
}

void ToggleWidget::notifyListener() {
    if (isEnabled() && !isLocked()) {
        // Comes before the click is passed on, so a state set by the listener is the one that
        // stays.
        setState(0);
    }
    GameButton::notifyListener();
}

} // namespace ql
