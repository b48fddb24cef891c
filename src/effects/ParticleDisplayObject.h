#pragma once

#include <cstdint>
#include <memory>

#include "effects/EffectInstance.h"
#include "ui/HookedDisplayObject.h"

// An effect playing inside the display tree. The object's space holds the effect's world with
// `pixelsPerUnit` pixels per unit: x to the right, z up, depth (y) lifting half as much, the effect's origin
// at the object's origin. Each drawn frame plays the effect on by the frame's time step and draws its
// particles and trails through the batch renderer (the stage renderer's resolver needs the particle
// pipelines: particlePipelineResolver with the stage's resolver as fallback).

namespace ql {

class BatchParticleSink;
class ParticleTextures;

class ParticleDisplayHook final : public DisplayDrawHook {
public:
    // `textures` may be null (flat quads); `reach` is the distance in units from the origin that the
    // particles are expected to stay within (the object's bounds).
    ParticleDisplayHook(std::unique_ptr<EffectInstance> effect, std::shared_ptr<ParticleTextures> textures,
                        float pixelsPerUnit, float reach);
    ~ParticleDisplayHook() override;

    void advance(float dt) override;
    uint32_t draw(BatchRenderer& renderer, const Matrix2x3& matrix) override;
    QuadRect localBounds() const override;

    EffectInstance& effect() { return *effect_; }
    // Quads handed on by the last draw.
    uint32_t lastQuads() const { return lastQuads_; }
    // The world-to-pixels transform of the effect for an object matrix.
    Matrix4 worldToPixels(const Matrix2x3& matrix) const;
    // The composed colour transform of the object in the display tree, applied to the particles' colours.
    void setColorTransform(const ColorTransform& colour) { colour_ = colour; }
    const ColorTransform& colorTransform() const { return colour_; }

private:
    std::unique_ptr<EffectInstance> effect_;
    std::shared_ptr<ParticleTextures> textures_;
    float pixelsPerUnit_;
    float reach_;
    uint32_t lastQuads_ = 0;
    ColorTransform colour_;
    BatchRenderer* sinkRenderer_ = nullptr;
    std::unique_ptr<BatchParticleSink> sink_; // kept between frames (its texture look-ups too)
};

class ParticleDisplayObject final : public HookedDisplayObject {
public:
    ParticleDisplayObject(std::unique_ptr<EffectInstance> effect, std::shared_ptr<ParticleTextures> textures,
                          float pixelsPerUnit = 24.0f, float reach = 6.0f);
    ParticleDisplayHook& particles() { return *particles_; }
    // Hands the object's colour transform, composed with its parents', to the particles, then draws.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

private:
    explicit ParticleDisplayObject(const std::shared_ptr<ParticleDisplayHook>& hook);
    ParticleDisplayHook* particles_;
};

} // namespace ql
