#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// Buttons with a checked state, the tab groups they form, and the toggle marker.
//
// A CheckButton shows its checked flag by stopping its clip at one of two frame labels. Clicked on its own
// it flips; in a TabGroup a click selects it (unchecking the others) and a checked one ignores clicks; the
// listener is not called. A CallbackCheckButton adds a click handler, a locked state with a message and
// label ranges instead of single labels. A ToggleWidget is a game button with three looks on an inner
// clip: two marked looks and a plain look whose two parts fade in; clicking it returns it to the plain
// look before the click runs.

namespace ql {

class TabGroup;

namespace check_button {
inline constexpr const char kCheckedLabel[] = "checked";
inline constexpr const char kUncheckedLabel[] = "unchecked";
} // namespace check_button

class CheckButton : public Button {
public:
    CheckButton() = default;
    // Joins the group (the group does not own it).
    explicit CheckButton(TabGroup* group);

    // Nothing when unchanged; otherwise stores it and shows it.
    void setChecked(bool checked);
    bool isChecked() const { return checked_; }
    // The two operations a tab group uses: the selected look on or off, and whether it shows.
    virtual void setSelected(bool selected) { setChecked(selected); }
    virtual bool isSelected() const { return isChecked(); }
    TabGroup* group() const { return group_; }
    // Shows the flag (after setup too).
    virtual void applyChecked();
    // Row items: the flag, then the label's scale captured (captureLabelScale).
    void applyCheckedAndLabelScale();
    // The x and y scale of the target clip's label field (findButtonLabelScale); the pair stays at
    // kNoLabelScale until one is found.
    static constexpr float kNoLabelScale = -1000000000.0f;
    bool captureLabelScale();
    float labelScaleX() const { return labelScaleX_; }
    float labelScaleY() const { return labelScaleY_; }
    void setup(std::unique_ptr<DisplayObject> target) { setupOnChild(std::move(target), false); }
    // The button setup, then the flag shown.
    void setupOnChild(std::unique_ptr<DisplayObject> child, bool loadFrameClip) override {
        Button::setupOnChild(std::move(child), loadFrameClip);
        applyChecked();
    }

protected:
    void notifyListener() override;

private:
    bool checked_ = false;
    TabGroup* group_ = nullptr;
    float labelScaleX_ = kNoLabelScale;
    float labelScaleY_ = kNoLabelScale;
};

// A tab of a tab row is a check button.
using TabButton = CheckButton;

// The check buttons of a tab row: at most one is checked, and when one is, the selection is its index.
// The group does not own its buttons.
class TabGroup {
public:
    TabGroup() = default;
    virtual ~TabGroup() = default;
    // Appends the button (once): the first one of an empty group is selected, every later one unselected.
    void addButton(CheckButton* button);
    // Checks `button` and unchecks the others, visiting the last first and touching only the buttons whose
    // look changes; its index becomes the selection (-1, every button unchecked, when not a member).
    void selectButton(CheckButton* button);
    void selectIndex(int index);
    // -1 for a group without buttons.
    int getSelectedIndex() const { return buttons_.empty() ? -1 : selected_; }
    CheckButton* getSelected() const { return selected_ >= 0 ? buttons_[static_cast<size_t>(selected_)] : nullptr; }
    int size() const { return static_cast<int>(buttons_.size()); }
    CheckButton* at(int index) const { return buttons_[static_cast<size_t>(index)]; }
    // Told the new index after a click (or selectButton) changed the selection.
    void setOnSelect(std::function<void(int index)> onSelect) { onSelect_ = std::move(onSelect); }

private:
    std::vector<CheckButton*> buttons_;
    int selected_ = -1;
    std::function<void(int)> onSelect_;
};

class CallbackCheckButton : public CheckButton {
public:
    CallbackCheckButton() = default;
    explicit CallbackCheckButton(TabGroup* group) : CheckButton(group) {}

    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // Locked: a click shows the message (as a floating text, unchanged) and does nothing else.
    void setLocked(bool locked, const String& message = String());
    bool isLocked() const { return locked_; }
    // The clip plays label ranges instead of stopping at one label.
    void setLabelRanges(const String& checkedStart, const String& checkedEnd, const String& uncheckedStart,
                        const String& uncheckedEnd);
    void applyChecked() override;
    // Empties the message and the four labels; unlocked, single labels again.
    void resetTexts();


protected:
    void notifyListener() override;

private:
    std::function<void()> onClick_;
    bool locked_ = false;
    String lockedMessage_;
    bool useLabelRanges_ = false;
    String checkedStart_, checkedEnd_, uncheckedStart_, uncheckedEnd_;
};

namespace toggle_widget {
inline constexpr const char kInnerClip[] = "toggle";
inline constexpr const char kPlainLabel[] = "plain"; // also the name of the first fading part
inline constexpr const char kSecondFadingPart[] = "glow";
inline constexpr const char kStateOneLabel[] = "marked";
inline constexpr const char kStateTwoLabel[] = "marked_alt";
} // namespace toggle_widget

class ToggleWidget : public GameButton {
public:
    ToggleWidget();
    // A toggle in place of the named child of `clip` (the child becomes what it shows; the clip owns the
    // toggle). Null (reported) when the child is missing.
    static ToggleWidget* createOnChild(MovieClip& clip, const String& name, IButtonListener* listener);

    // Shows a state at once (0 plain, fading in; 1 and 2 marked). Without a clip only the request is kept.
    void setState(int state);
    // The player's setting that toggles show: true, false, or nothing when it cannot be read (installed
    // by the layer that holds the player's home; none installed reads nothing).
    using SettingReader = std::function<std::optional<bool>()>;
    // Installs the reader; returns the one it replaces.
    static SettingReader setSettingReader(SettingReader reader);
    // State 2 when the setting is true, else (false or unreadable) state 1.
    void setStateFromSetting();
    int getCurrentState() const { return currentState_; }
    int getRequestedState() const { return requestedState_; }
    void requestState(int state) { requestedState_ = state; }
    float getFade() const { return fade_; }
    // Per frame: a pending request, then the fade of the plain look (one second).
    void update(float dt);

protected:
    void notifyListener() override;

private:
    int currentState_ = -1;
    int requestedState_ = -1;
    float fade_ = 0.0f;
};

} // namespace ql
