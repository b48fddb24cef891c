#include "ui/LabelLoopToggle.h"

#include "core/Log.h"

namespace ql {

LabelLoopToggle::LabelLoopToggle() : onLabel(kOnLabel), offLabel(kOffLabel) {
    setToggleState(1);
}

LabelLoopToggle* LabelLoopToggle::createOnChild(MovieClip& clip, const String& name, IButtonListener* listener) {
    DisplayObject* child = clip.getChildByName(name.c_str());
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        reportError(String::format("no child %s for a toggle", name.c_str()));
        return nullptr;
    }
    auto* owner = static_cast<MovieClip*>(child->getParent());
    auto toggle = std::make_unique<LabelLoopToggle>();
    LabelLoopToggle* made = toggle.get();
    std::unique_ptr<DisplayObject> shown = owner->replaceChild(child, std::move(toggle));
    if (shown == nullptr) {
        reportError(String::format("the child %s is not an instance of its clip", name.c_str()));
        return nullptr; // the toggle was dropped with the refused replacement
    }
    shown->setMatrix(Matrix2x3());
    shown->setColorTransform(ColorTransform());
    made->setName(name);
    made->setup(std::move(shown), true);
    made->captureLabelScale();
    made->setListener(listener);
    made->setToggleState(1);
    return made;
}

void LabelLoopToggle::setToggleState(int state) {
    MovieClip* owner = getOwnerClip();
    if (owner != nullptr) {
        if (MovieClip* inner = owner->findMovieClip(kInnerClip)) {
            if (state == 0) {
                inner->gotoAndStopAtLabel(kRestLabel);
                loopScale = 0.0f;
            } else {
                const String& label = state == 2 ? onLabel : offLabel;
                const String end = String::format("%s_end", label.c_str());
                inner->playLabelRange(label.c_str(), end.c_str(), true);
                loopScale = 1.0f;
            }
        }
        toggleState = state;
    }
    shownState = state;
}

void LabelLoopToggle::notifyListener() {
    if (isEnabled() && !isLocked()) {
        setToggleState(0);
    }
    GameButton::notifyListener();
}

} // namespace ql
