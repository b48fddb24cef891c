/*
 * Works on specially named children of a panel's clips: it looks one up, turns one into a separate
 * button and starts a reward flight from another. It keeps no state; the detached button belongs
 * to the caller's `held`, while the content only displays it. Missing clips or children end a call
 * quietly.
 */
#include "screens/home/PanelButtons.h"

#include "ui/MovieClip.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/PopupManager.h"
#include "ui/ScreenClipOps.h"

namespace ql {

DisplayObject* findMarkedChild(const ClipWidget& widget) {
    MovieClip* clip = widget.getClip();
    return clip != nullptr ? clip->getChildByName(kMarkedChildName) : nullptr;
}

GameButton* detachNamedButton(ClipWidget& panel, Sprite& content, std::unique_ptr<GameButton>& held) {
    MovieClip* clip = panel.getClip();
    MovieClip* owner = nullptr;
    // The lookup also reports the clip that holds the child, because the replacement below has to
    // be done on that direct parent.
    DisplayObject* child = clip != nullptr ? panel.getChildByName(kDetachedButtonName, &owner) : nullptr;
    if (child == nullptr || owner == nullptr) {
        return held.get();
    }
    float atX = 0.0f;
    float atY = 0.0f;
    // Place and visibility are read while the child still hangs in the panel, since the conversion
    // depends on its parents. Unscaled, a child at (20, 10) in a panel at (100, 40) of the content
    // gives (120, 50).
    DisplayObject::localToLocal(*child, content, 0.0f, 0.0f, atX, atY);
    const bool wasVisible = child->isVisible();
    std::unique_ptr<DisplayObject> taken = owner->replaceChild(child, nullptr);
    if (taken == nullptr) {
        return held.get();
    }
    // The button stands where the child stood: the child's own transform goes into the button's place.
    taken->setPosition(0.0f, 0.0f);
    std::unique_ptr<GameButton> button = createGameButtonOn(std::move(taken), &panel);
    if (button == nullptr) {
        return held.get();
    }
    // The assignment below destroys the previous button, so that one must leave its parent first.
    if (held != nullptr && held->getParent() != nullptr) {
        held->getParent()->removeChild(held.get());
    }
    held = std::move(button);
    held->setPosition(atX, atY);
    held->setVisible(wasVisible);
    content.addChild(held.get());
    return held.get();
}

bool flyRewardFromPanelButton(MovieClip* contentClip, const Button* rewardButton, int32_t amount) {
    if (amount <= 0 || rewardButton == nullptr || rewardButton->clip() == nullptr || contentClip == nullptr) {
        return false;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    DisplayObject* source = contentClip->getChildByName(kRewardSourceName);
    if (source == nullptr) {
        source = contentClip;
    }
    // True means that the manager really made a flying item, not merely that the checks passed.
    return popups->addFlyingItem(source, kPanelRewardFlightKind, amount, false, rewardButton->clip()) != nullptr;
}

} // namespace ql
