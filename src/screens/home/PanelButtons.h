#pragma once

#include <cstdint>
#include <memory>

// A panel's marked child, its detached button and the reward flight from a panel's content. Main thread
// only.

namespace ql {

class Button;
class ClipWidget;
class DisplayObject;
class GameButton;
class IButtonListener;
class MovieClip;
class Sprite;

// The child of a widget's clip that marks where the widget's action happens.
inline constexpr const char kMarkedChildName[] = "marker";
// The child of a panel's clip that becomes a button of its own in the panel's content.
inline constexpr const char kDetachedButtonName[] = "panel_button";
// The child of a panel's content clip a reward flight starts from.
inline constexpr const char kRewardSourceName[] = "reward_source";
// The kind of the flying item a panel's reward sends.
inline constexpr int kPanelRewardFlightKind = 23;

// The widget's marked child (null without a clip or such a child).
DisplayObject* findMarkedChild(const ClipWidget& widget);

// The panel's named child leaves the panel's clip and becomes a game button (the panel its listener) in
// `content`, where it stands where the child stood, shown as the child was. `held` keeps the button; a
// missing child (already detached, or never there) leaves it and returns it.
GameButton* detachNamedButton(ClipWidget& panel, Sprite& content, std::unique_ptr<GameButton>& held);

// A reward of `amount` flies (kind 23) from the content clip's named child, or the content clip itself
// without one, to the reward button's clip. Nothing for an amount of 0 or less, or a button without a
// clip; false then, and when no popup manager runs.
bool flyRewardFromPanelButton(MovieClip* contentClip, const Button* rewardButton, int32_t amount);

} // namespace ql
