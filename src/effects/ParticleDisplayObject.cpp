/*
 * Draws a particle effect as a member of the display tree. The display object composes its colour
 * transform with its parent's and stores the result in the hook before the base class draws. The
 * hook turns the object matrix into a world-to-pixels matrix and lets the effect write its
 * particles into a batch sink that lives across frames.
 */
#include "effects/ParticleDisplayObject.h"

#include "effects/BatchParticleSink.h"
#include "effects/ParticleTextures.h"
#include "render/BatchRenderer.h"

namespace ql {

ParticleDisplayHook::ParticleDisplayHook(std::unique_ptr<EffectInstance> effect,
                                         std::shared_ptr<ParticleTextures> textures, float pixelsPerUnit, float reach)
    : effect_(std::move(effect)), textures_(std::move(textures)), pixelsPerUnit_(pixelsPerUnit), reach_(reach) {}

ParticleDisplayHook::~ParticleDisplayHook() = default;

void ParticleDisplayHook::advance(float dt) {
    // The comparison also fails for NaN, so the effect is updated with positive steps only.
    if (effect_ != nullptr && dt > 0.0f) {
        effect_->update(dt);
    }
}

// With 24 pixels per unit and an identity matrix, world point (1, 2, 3) lands at x = 24 and y =
// -12 * 2 - 24 * 3 = -96.
Matrix4 ParticleDisplayHook::worldToPixels(const Matrix2x3& matrix) const {
    const float u = pixelsPerUnit_;
    Matrix4 m;
    for (float& v : m.m) v = 0.0f;
    m.m[0] = matrix.a * u; // world x along the object's x axis
    m.m[1] = matrix.b * u;
    m.m[4] = -0.5f * u * matrix.c; // depth lifts half as much as height
    m.m[5] = -0.5f * u * matrix.d;
    m.m[8] = -u * matrix.c; // world z up (the object's -y)
    m.m[9] = -u * matrix.d;
    m.m[10] = 1.0f;
    m.m[12] = matrix.tx;
    m.m[13] = matrix.ty;
    m.m[15] = 1.0f;
    return m;
}

uint32_t ParticleDisplayHook::draw(BatchRenderer& renderer, const Matrix2x3& matrix) {
    if (effect_ == nullptr) {
        return 0;
    }
    // The sink is bound to one renderer, so drawing through a different one builds a new sink.
    if (sink_ == nullptr || sinkRenderer_ != &renderer) {
        sink_ = std::make_unique<BatchParticleSink>(renderer);
        sinkRenderer_ = &renderer;
        if (textures_ != nullptr) {
            // The lookup holds a plain pointer; textures_ keeps the object alive, and sink_,
            // declared after it, is destroyed first.
            ParticleTextures* textures = textures_.get();
            sink_->setTextureLookup([textures](const std::string& image) { return textures->find(image); });
        }
    }
    sink_->setWorldToPixels(worldToPixels(matrix));
    sink_->setColorTransform(colour_);
    // The sink's count runs on between frames, so this draw's share is the difference.
    const uint64_t before = sink_->quadCount();
    effect_->collectDrawData(*sink_);
    lastQuads_ = static_cast<uint32_t>(sink_->quadCount() - before);
    return lastQuads_;
}

QuadRect ParticleDisplayHook::localBounds() const {
    const float r = reach_ * pixelsPerUnit_;
    return QuadRect{-r, -r, r, r};
}

ParticleDisplayObject::ParticleDisplayObject(std::unique_ptr<EffectInstance> effect,
                                             std::shared_ptr<ParticleTextures> textures, float pixelsPerUnit,
                                             float reach)
    : ParticleDisplayObject(
          std::make_shared<ParticleDisplayHook>(std::move(effect), std::move(textures), pixelsPerUnit, reach)) {}

ParticleDisplayObject::ParticleDisplayObject(const std::shared_ptr<ParticleDisplayHook>& hook)
    : HookedDisplayObject(hook), particles_(hook.get()) {}

bool ParticleDisplayObject::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                                 uint32_t flags, float dt) {
    ColorTransform composed;
    uint32_t composedFlags = 0;
    ColorTransform::concat(composed, getColorTransform(), parentColour, composedFlags);
    // This must come before the base draw, because the hook colours its quads with the stored
    // transform.
    particles_->setColorTransform(composed);
    return HookedDisplayObject::draw(context, parentMatrix, parentColour, flags, dt);
}

} // namespace ql
