#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "scene3d/OrbitCamera.h"
#include "scene3d/ShadowFit.h"

// The holder of animated 3-D content inside the 2D screens: it owns the model views of a scene, timed and
// listed effects and a scene node whose transform it recomputes every frame, either from its own
// placement or from one bone of an animated model it is attached to. Screen anchors follow projected
// scene points. Main thread only (the owner's per-frame operation runs it).

namespace ql {

// An animation's play clock: time advances by speed x dt; past the end it wraps back by the loop length
// when the animation loops (a loop length of 0 or less wraps to the start), else it stays at the end.
struct AnimationClock {
    float time = 0.0f;
    float speed = 1.0f;
    float length = 0.0f;
    float loopLength = 0.0f;
    bool loops = false;
    void advance(float dt);
};

// A node of the scene with its transform, the inverse the picking and lighting read, and a scalar the
// node's material reads (for example a reveal's glow); a change marks the node for rebuilding.
class SceneNode {
public:
    Matrix4 transform;
    Matrix4 inverseTransform;
    float getScalar() const { return scalar_; }
    // Stores the scalar and marks the node's derived state invalid.
    void setScalarAndInvalidate(float value);
    bool isValid() const { return valid_; }
    void validate() { valid_ = true; }
    void invalidate() { valid_ = false; }

private:
    float scalar_ = 0.0f;
    bool valid_ = true;
};

// One model of a scene as the screens see it: its clock, the animation it plays and whether it is updated.
class ModelView {
public:
    bool active = true;
    AnimationClock clock;
    SceneNode node;
    int updates = 0;
    // The animation playing (-1: none), the one arranged to follow it (-1: none), the cross-fade asked for
    // (seconds; negative: the animation's own) and how many animations started with their effect.
    int animation = -1;
    int nextAnimation = -1;
    float fadeTime = -1.0f;
    int effectStarts = 0;
    virtual ~ModelView() = default;
    // Advances the clock; an animation that does not loop and has run to its end (a known length, above 0)
    // hands over to the one arranged to follow, which then loops.
    virtual void update(float dt);
    // Starts `id` from its beginning, once (a negative id changes nothing and answers false); `next` (negative:
    // none) follows it; `withEffect` also starts the effect bound to it.
    bool setAnimation(int id, int next, bool withEffect, float fade);
};

// An animated model with bone matrices (model space), to which a holder can be attached.
struct AnimatedModel {
    AnimationClock clock;
    std::vector<Matrix4> bones;
};

// A running effect of the holder's effect lists: advanced every frame until it reports it has finished.
class HolderEffect {
public:
    virtual ~HolderEffect() = default;
    // True when the effect has finished.
    virtual bool advance(float dt) = 0;
};

// A timed effect of the owner object, on the holder's clock in whole milliseconds.
class TimedEffect {
public:
    virtual ~TimedEffect() = default;
    // True when the effect has completed.
    virtual bool advanceMs(int milliseconds) = 0;
};

// An image rendered from the holder, refreshed every frame.
class HolderImage {
public:
    virtual ~HolderImage() = default;
    virtual void update(float dt) = 0;
};

// A screen anchor: a scene point whose projection moves a 2D target (x / 300, -y / 300, depth / 300 / 0.6).
struct ScreenAnchor {
    Vector3 position;
    std::function<void(float x, float y, float depth)> moveTarget;
};

class ModelHolder {
public:
    virtual ~ModelHolder() = default;
    std::vector<std::unique_ptr<ModelView>> views;
    std::vector<ScreenAnchor> anchors;
    std::vector<std::unique_ptr<TimedEffect>> timedEffects;
    std::array<std::vector<std::unique_ptr<HolderEffect>>, 2> effects;
    std::vector<std::unique_ptr<HolderImage>> images;
    // The projection of the anchors (the scene's view and projection); identity by default.
    Matrix4 viewProjection;
    // Attachment: the model (not owned), the bone and whether x is mirrored.
    AnimatedModel* attachment = nullptr;
    int boneIndex = 0;
    bool mirror = false;
    Matrix4 localTransform;
    Matrix4 offsetTransform;
    Matrix4 extraTransform;
    SceneNode node;

    // One frame: views, anchors, timed effects, effect lists, the node's transform and inverse, images.
    void update(float dt);
    // The transform before the offset and extra transforms (the bone, mirrored, or the local transform).
    Matrix4 baseTransform() const;
};

// The 3-D side of a viewport through which 2D screens show models: its model instances are the holder's
// views (the first is the viewport's first model), updated with the holder every frame.
class ModelViewport : public ModelHolder {
public:
    ModelViewport();
    // The viewport's size in pixels: the camera's viewport.
    void setViewportSize(float width, float height);
    // One frame: the camera's gestures and timed moves, then the holder.
    void update(float dt);
    // The camera's projection x view, for the model views' draw.
    Matrix4 cameraViewProjection() const { return camera->projection * camera->view; }

    // The first model instance, or null.
    ModelView* firstModel() const { return views.empty() ? nullptr : views.front().get(); }
    // Every model instance starts the animation `id` followed by `frame` (negative: none), with its effect
    // and the cross-fade `blend`; a viewport without instances is left unchanged. The number of instances
    // that started it.
    int setAnimation(int id, int frame, float blend);

    // The orbit camera the viewport's models are seen through (turned by touches forwarded to it).
    std::unique_ptr<OrbitCamera> camera;
    // The light camera of the viewport's shadow, fitted to the camera's view every frame.
    ViewShadowFit shadow;
};

} // namespace ql
