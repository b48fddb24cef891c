#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Button.h"

// Buttons whose touches do more, or less, than a plain game button's.
//
// ModelTurntableButton: a transparent button laid over a model viewport. A horizontal drag turns the
// viewport's models about their vertical axis; after the release they coast on (the last four drag steps
// averaged, slowing to three quarters every frame) and, three seconds after the last drag, ease back to the
// front. A tap without a drag still presses the button; a released drag presses nothing. Taps make no click
// sound.
//
// CharacterPortraitButton: a character's portrait in a scrolling list. It shows presses but consumes none of
// its touches, so the list under it still scrolls when the finger moves. Main thread only.

namespace ql {

class CharacterData;
class DataClipSlot;
class GameData;
class ModelViewport;

namespace model_turntable {
// A drag starts once the touch is this far (points) from where it began; its first step is this long.
inline constexpr float kDragThreshold = 10.0f;
inline constexpr int kSampleCount = 4;
inline constexpr float kCoastDamping = 0.75f;
// Seconds without a drag after which the models ease back to the front.
inline constexpr float kRestDelay = 3.0f;
inline constexpr float kRestRate = 20.0f; // the easing's divisor c per 60-Hz frame
inline constexpr float kRestSnap = 0.01f;
} // namespace model_turntable

class ModelTurntableButton : public GameButton {
public:
    // A turntable shown over `clip` (owned from now on) that reports taps to `listener`.
    ModelTurntableButton(std::unique_ptr<DisplayObject> clip, IButtonListener* listener);
    // A turntable put in the place of `child`, a child of `owner`, and named after it: the child shows at
    // the button's origin. Null, with nothing changed, when `child` is not an instance of `owner`.
    static ModelTurntableButton* replaceChild(MovieClip& owner, DisplayObject* child, const char* name,
                                              IButtonListener* listener);

    // The viewport whose models it turns (not owned; null: detached, it turns nothing).
    void attach(ModelViewport* viewport) { viewport_ = viewport; }
    ModelViewport* viewport() const { return viewport_; }

    // One frame of the turning: drag steps, coasting, easing back, then every model takes the angle.
    void update(float dt);
    void resetSpin() {
        angle_ = 0.0f;
        angleOffset_ = 0.0f;
    }
    float angle() const { return angle_; }
    float velocity() const { return velocity_; }
    bool isDragging() const { return dragging_; }
    // Added to the angle every model is shown at.
    void setAngleOffset(float degrees) { angleOffset_ = degrees; }

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    // A touch taken from the button (cancelled or lost): the drag stops where it is.
    void releaseTouch(int touchId) override;

protected:
    // A tap: the listener hears of it unless the touch was a drag.
    void notifyListener() override;

private:
    int touchId_ = -1;
    bool dragging_ = false;
    bool wasDragging_ = false;
    bool suppressClick_ = false;
    float currentX_ = 0.0f;
    float previousX_ = 0.0f;
    bool hasPrevious_ = false;
    float angle_ = 0.0f;
    float angleOffset_ = 0.0f;
    float velocity_ = 0.0f;
    float samples_[model_turntable::kSampleCount] = {};
    int sampleIndex_ = 0;
    float idleTime_ = 0.0f;
    bool idleCounting_ = true;
    ModelViewport* viewport_ = nullptr;
};

namespace character_portrait {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "character_portrait_button";
inline constexpr const char kPlaceholder[] = "portrait_place";
inline constexpr const char kStateChild[] = "state";
// The portrait's export: the prefix, the row's export name from its eleventh character on, the suffix.
inline constexpr const char kExportPrefix[] = "portrait_";
inline constexpr const char kExportSuffix[] = "_face";
inline constexpr int kExportSkip = 10;
} // namespace character_portrait

class CharacterPortraitButton : public GameButton {
public:
    explicit CharacterPortraitButton(const CharacterData* row);
    ~CharacterPortraitButton() override;

    // The portrait export a character row shows (empty for a null row).
    static String portraitExportOf(const GameData* row);
    const CharacterData* row() const { return row_; }
    DataClipSlot* portrait() const { return portrait_.get(); }

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

private:
    std::unique_ptr<DataClipSlot> portrait_;
    const CharacterData* row_ = nullptr;
};

} // namespace ql
