#include "scene3d/ModelHolder.h"

#include <cmath>

namespace ql {

void AnimationClock::advance(float dt) {
    time += speed * dt;
    if (!(time > length)) {
        return;
    }
    if (!loops) {
        time = length;
        return;
    }
    if (loopLength <= 0.0f || !std::isfinite(time)) {
        time = 0.0f;
        return;
    }
    // Back by whole loops (one subtraction per loop would spin on a long pause).
    time -= loopLength * std::ceil((time - length) / loopLength);
    if (time < 0.0f) {
        time = 0.0f;
    }
}

void SceneNode::setScalarAndInvalidate(float value) {
    scalar_ = value;
    valid_ = false;
}

void ModelView::update(float dt) {
    clock.advance(dt);
    ++updates;
    if (nextAnimation >= 0 && !clock.loops && clock.length > 0.0f && clock.time >= clock.length) {
        animation = nextAnimation;
        nextAnimation = -1;
        clock.time = 0.0f;
        clock.loops = true;
    }
}

bool ModelView::setAnimation(int id, int next, bool withEffect, float fade) {
    if (id < 0) {
        return false;
    }
    animation = id;
    nextAnimation = next < 0 ? -1 : next;
    fadeTime = std::isfinite(fade) ? fade : -1.0f;
    clock.time = 0.0f;
    clock.loops = false;
    if (withEffect) {
        ++effectStarts;
    }
    return true;
}

int ModelViewport::setAnimation(int id, int frame, float blend) {
    int started = 0;
    for (const std::unique_ptr<ModelView>& view : views) {
        if (view != nullptr && view->setAnimation(id, frame, true, blend)) {
            ++started;
        }
    }
    return started;
}

Matrix4 ModelHolder::baseTransform() const {
    if (attachment == nullptr) {
        return localTransform;
    }
    Matrix4 base = boneIndex >= 0 && static_cast<size_t>(boneIndex) < attachment->bones.size()
                       ? attachment->bones[static_cast<size_t>(boneIndex)]
                       : Matrix4::identity();
    if (mirror) {
        Matrix4 flip;
        flip.m[0] = -1.0f;
        base.multiply(flip); // the bone's x axis mirrored
    }
    return base;
}

void ModelHolder::update(float dt) {
    for (const std::unique_ptr<ModelView>& view : views) {
        if (view != nullptr && view->active) {
            view->update(dt);
        }
    }
    for (const ScreenAnchor& anchor : anchors) {
        if (!anchor.moveTarget) {
            continue;
        }
        const Vector3 p = viewProjection.transformPoint(anchor.position);
        anchor.moveTarget(p.x / 300.0f, -p.y / 300.0f, p.z / 300.0f / 0.6f);
    }
    const int milliseconds = static_cast<int>(dt * 1000.0f);
    for (size_t i = 0; i < timedEffects.size();) {
        if (timedEffects[i] == nullptr || timedEffects[i]->advanceMs(milliseconds)) {
            timedEffects.erase(timedEffects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (std::vector<std::unique_ptr<HolderEffect>>& list : effects) {
        for (size_t i = 0; i < list.size();) {
            if (list[i] == nullptr || list[i]->advance(dt)) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    if (attachment != nullptr) {
        attachment->clock.advance(dt);
    }
    Matrix4 transform = baseTransform();
    transform.multiply(offsetTransform);
    transform.multiply(extraTransform);
    node.transform = transform;
    node.inverseTransform = transform;
    node.inverseTransform.invertAffine();
    for (const std::unique_ptr<HolderImage>& image : images) {
        if (image != nullptr) {
            image->update(dt);
        }
    }
}

ModelViewport::ModelViewport() : camera(std::make_unique<OrbitCamera>(512.0f, 512.0f, 0.0f, 0.0f)) {
    // The part of the view between the ground and a model's height casts and receives the shadow.
    shadow.viewCamera = camera.get();
    shadow.shadowBoundsMin = {-1000.0f, -1000.0f, 0.0f};
    shadow.shadowBoundsMax = {1000.0f, 1000.0f, 300.0f};
    shadow.lightDirection = {0.3f, 0.2f, -1.0f};
    shadow.shadowFitMode = 3;
}

void ModelViewport::setViewportSize(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    camera->viewportWidth = width;
    camera->viewportHeight = height;
    camera->update();
}

void ModelViewport::update(float dt) {
    camera->updateGestures(dt);
    fitShadowToView(shadow);
    ModelHolder::update(dt);
}

} // namespace ql
