#pragma once

#include "core/String.h"
#include "ui/Button.h"

// A game button whose inner clip loops one of two label ranges: the "on" range in state 2, the "off"
// range in every other state but 0, and stands at its rest label in state 0 (a click shows state 0 before
// the click is reported, when the button is enabled and not locked). A range runs from its label to the
// label with "_end" appended.

namespace ql {

class LabelLoopToggle : public GameButton {
public:
    static constexpr const char kInnerClip[] = "toggle";
    static constexpr const char kOnLabel[] = "on";
    static constexpr const char kOffLabel[] = "off";
    static constexpr const char kRestLabel[] = "rest";

    LabelLoopToggle();
    // A toggle in place of the named child of `clip` (the clip owns it), listened to by `listener`. Null
    // (reported) when the child is missing.
    static LabelLoopToggle* createOnChild(MovieClip& clip, const String& name, IButtonListener* listener);

    void setToggleState(int state);
    int getToggleState() const { return toggleState; }
    int getShownState() const { return shownState; }
    float getLoopScale() const { return loopScale; }

protected:
    void notifyListener() override;

private:
    int toggleState = -1;
    int shownState = -1;
    float loopScale = 0.0f;
    String onLabel;
    String offLabel;
};

} // namespace ql
