#pragma once

#include <memory>

#include "core/LongId.h"
#include "ui/ClipHolder.h"
#include "ui/DisplayObject.h"

// A toggle of two panel parts that the screens open over a player's card: its parts grow from nothing when
// opened and shrink away when hidden (update advances that along an ease-out curve), and its state clip
// shows the player's group state: frame 0 online, frame 1 anything else. Main thread only.

namespace ql {

class GroupState;

class ScaleToggle : public Sprite {
public:
    // Progress per second of the grow and shrink animation (0 hidden, 1 full size).
    static constexpr float kProgressPerSecond = 5.0f;
    // The built-in state clip: frame 0 online (state 1), frame 1 any other state.
    static constexpr const char kStateClipFile[] = "scale_toggle.ql";
    static constexpr const char kStateClipExport[] = "member_state";

    // Two parts and a holder of the built-in state clip; `group` null: the process's group state.
    explicit ScaleToggle(const GroupState* group = nullptr);
    ~ScaleToggle() override;

    // Opens the toggle for the player (a copy of the id is kept while it is open) and shows both parts.
    void open(const LongId& player);
    // Starts shrinking the toggle away; the shown player is let go.
    void hide();
    // Moves the progress by 5 x dt towards 1 (open) or 0 (hidden), scales both parts by its eased value
    // and hides both parts once a hidden toggle's progress is 0.
    void update(float dt);
    // The screens that own toggles call it each frame just before update; it has no effect.
    void beforeUpdate() {}

    // Stops the state clip on frame 0 for state 1 and on frame 1 for any other value (-1 included);
    // nothing on a closed toggle, when both parts are hidden, or without a state-clip holder.
    void showStateFrame(int value);
    // The shown player's state in the group's member list (-1 when the player is not listed) passed to
    // showStateFrame; nothing on a closed toggle or when both parts are hidden.
    void showMemberState();

    bool isShown() const { return shown_; }
    const LongId* shownPlayer() const { return shown_ ? &player_ : nullptr; }
    Sprite& part(int index) const { return index == 0 ? *first_ : *second_; }
    ClipHolder* stateClipHolder() const { return stateClip_.get(); }
    // Drops the state-clip holder (a toggle without one shows no state).
    void removeStateClipHolder();
    float progress() const { return progress_; }
    // The parts' scale: the eased progress.
    float scale() const { return scale_; }

private:
    bool anyPartVisible() const { return first_->isVisible() || second_->isVisible(); }

    const GroupState* group_;
    std::unique_ptr<Sprite> first_;
    std::unique_ptr<Sprite> second_;
    std::unique_ptr<ClipHolder> stateClip_;
    LongId player_;
    bool shown_ = false;
    float progress_ = 0.0f;
    float scale_ = 0.0f;
};

} // namespace ql
