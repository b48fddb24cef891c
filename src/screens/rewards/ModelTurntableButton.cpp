/*
 * Turns sideways drags into a rotation of a viewport's models, and wraps a character's portrait as
 * a button. The turntable's touch handlers only record positions and drag state; update() turns
 * them into an angle, lets it coast after the release and later eases it back to rest, so nothing
 * moves unless update() is called. A touch that became a drag also swallows the click that would
 * follow it.
 */
#include "screens/rewards/ModelTurntableButton.h"

#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "scene3d/ModelHolder.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

namespace ql {

namespace mt = model_turntable;

ModelTurntableButton::ModelTurntableButton(std::unique_ptr<DisplayObject> clip, IButtonListener* listener) {
    setup(std::move(clip));
    setListener(listener);
    setSound(String());
}

// The button takes the child's place in the owner first and then adopts the child as its own clip.
// The result is null when the child does not sit directly under `owner`.
ModelTurntableButton* ModelTurntableButton::replaceChild(MovieClip& owner, DisplayObject* child, const char* name,
                                                         IButtonListener* listener) {
    if (child == nullptr || child->getParent() != &owner) {
        return nullptr;
    }
    auto button = std::make_unique<ModelTurntableButton>(nullptr, listener);
    ModelTurntableButton* raw = button.get();
    std::unique_ptr<DisplayObject> shown = owner.replaceChild(child, std::move(button));
    if (shown == nullptr) {
        return nullptr;
    }
    // The child is now content of the button, so its matrix is reset and adds no placement of its
    // own.
    shown->setMatrix(Matrix2x3());
    raw->setName(String(name));
    raw->setup(std::move(shown));
    return raw;
}

bool ModelTurntableButton::onTouchBegin(const TouchEvent& event) {
    // A first finger stops a coasting model at once, even on a disabled button, which then takes
    // no drag because touchId_ stays -1.
    if (touchId_ == -1) {
        dragging_ = false;
        velocity_ = 0.0f;
    }
    // Turning the model closes what the home shows over it.
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
    if (isEnabled()) {
        touchId_ = event.touchId;
    }
    return GameButton::onTouchBegin(event);
}

bool ModelTurntableButton::onTouchMove(const TouchEvent& event) {
    if (event.touchId == touchId_) {
        const float moved = event.x - event.startX;
        // With a threshold of 10, a touch begun at 100 and now at 113 sets previousX_ to 103, so
        // the next update() turns by 10, not 13.
        if (!dragging_ && std::fabs(moved) > mt::kDragThreshold) {
            // The drag's first step is the threshold itself, in the direction of the move.
            previousX_ = moved > 0.0f ? event.x - mt::kDragThreshold : event.x + mt::kDragThreshold;
            hasPrevious_ = true;
            dragging_ = true;
        }
        if (dragging_) {
            currentX_ = event.x;
        }
    }
    GameButton::onTouchMove(event);
    return false;
}

bool ModelTurntableButton::onTouchEnd(const TouchEvent& event) {
    if (event.touchId == touchId_) {
        // Set before the base handler runs, so a notifyListener() call made from there already
        // sees whether the touch was a drag.
        suppressClick_ = dragging_;
        dragging_ = false;
        touchId_ = -1;
    }
    return GameButton::onTouchEnd(event);
}

void ModelTurntableButton::releaseTouch(int touchId) {
    if (touchId == touchId_) {
        dragging_ = false;
        touchId_ = -1;
    }
    GameButton::releaseTouch(touchId);
}

void ModelTurntableButton::notifyListener() {
    if (!suppressClick_) {
        GameButton::notifyListener();
    }
    suppressClick_ = false;
}

void ModelTurntableButton::update(float dt) {
    if (dragging_) {
        idleTime_ = 0.0f;
        if (hasPrevious_) {
            // One unit of x turns the model by one degree. A finger held still records zero steps,
            // so a release after a long enough pause does not coast.
            const float step = currentX_ - previousX_;
            samples_[sampleIndex_] = step;
            sampleIndex_ = (sampleIndex_ + 1) % mt::kSampleCount;
            angle_ += step;
            previousX_ = currentX_;
        } else {
            for (float& sample : samples_) {
                sample = 0.0f;
            }
        }
        wasDragging_ = true;
    } else if (wasDragging_) {
        // The release: the models coast on at the pace of the last steps.
        float sum = 0.0f;
        for (float sample : samples_) {
            sum += sample;
        }
        velocity_ = sum / static_cast<float>(mt::kSampleCount);
        idleTime_ = 0.0f;
        wasDragging_ = false;
        hasPrevious_ = false;
    } else {
        // velocity_ is in degrees per call, since it averages per-call steps, and is therefore
        // added without dt.
        angle_ += velocity_;
        velocity_ *= mt::kCoastDamping;
        if (idleTime_ > mt::kRestDelay && angle_ != 0.0f) {
            // Each call closes 1/c of the gap to the nearer upright position. With c = 10, an
            // angle of 90 becomes 81, and 200 heads for 360 and becomes 216. The snap ends the
            // approach, and a c below 1 is passed over because it would overshoot the target.
            const float c = dt * mt::kRestRate / 0.016666668f;
            const float target = angle_ > 180.0f ? 360.0f : 0.0f;
            if (std::fabs(target - angle_) < mt::kRestSnap) {
                angle_ = target;
            } else if (c >= 1.0f) {
                angle_ = ((c - 1.0f) * angle_ + target) / c;
            }
        }
    }
    if (idleCounting_) {
        idleTime_ += dt;
    }
    // A NaN would survive all the arithmetic below and in later calls, so angle and velocity both
    // start again from zero.
    if (!std::isfinite(angle_)) {
        angle_ = 0.0f;
        velocity_ = 0.0f;
    }
    // fmod keeps the sign, so -30 stays -30 and becomes 330 below.
    angle_ = std::fmod(angle_, 360.0f);
    if (angle_ < 0.0f) {
        angle_ += 360.0f;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which would break the range of 0 up
    // to but not including 360.
    if (angle_ >= 360.0f) {
        angle_ = 0.0f;
    }
    if (viewport_ != nullptr) {
        for (const std::unique_ptr<ModelView>& view : viewport_->views) {
            if (view != nullptr && view.get() != viewport_->sceneView()) {
                view->node.setRotationZ(angle_ + angleOffset_);
            }
        }
    }
}

namespace cp = character_portrait;

String CharacterPortraitButton::portraitExportOf(const GameData* row) {
    if (row == nullptr) {
        return String();
    }
    // A name no longer than kExportSkip leaves an empty tail, so the result is just prefix and
    // suffix.
    const String& name = row->getExportName();
    const String tail = name.length() > cp::kExportSkip ? name.substring(cp::kExportSkip) : String();
    return String(cp::kExportPrefix) + tail + String(cp::kExportSuffix);
}

CharacterPortraitButton::CharacterPortraitButton(const CharacterData* row) : row_(row) {
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(String(cp::kClipFile), String(cp::kExport));
    if (clip != nullptr) {
        if (row != nullptr) {
            portrait_ = std::make_unique<DataClipSlot>(row->getClipFileName(), portraitExportOf(row));
        }
        if (DisplayObject* place = clip->getChildByName(cp::kPlaceholder)) {
            place->setVisible(false);
            if (portrait_ != nullptr) {
                portrait_->placeAtPlaceholder(clip.get(), String(cp::kPlaceholder), 1, 0);
            }
        }
        if (MovieClip* state = clip->findMovieClip(cp::kStateChild)) {
            state->gotoAndStop(0);
        }
        clip->setInteractive(true);
        setup(std::move(clip));
    }
}

CharacterPortraitButton::~CharacterPortraitButton() {
    // The portrait is owned here and not by the sprite it hangs in, so it is taken out of that
    // parent before it is destroyed.
    if (portrait_ != nullptr) {
        if (Sprite* parent = portrait_->getParent()) {
            parent->removeChild(portrait_.get());
        }
    }
    portrait_.reset();
    row_ = nullptr;
}

// The base still handles the touch, but its result is replaced by false, as in the move and end
// handlers.
bool CharacterPortraitButton::onTouchBegin(const TouchEvent& event) {
    GameButton::onTouchBegin(event);
    return false;
}

bool CharacterPortraitButton::onTouchMove(const TouchEvent& event) {
    GameButton::onTouchMove(event);
    return false;
}

bool CharacterPortraitButton::onTouchEnd(const TouchEvent& event) {
    GameButton::onTouchEnd(event);
    return false;
}

} // namespace ql
