#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "effects/EffectInstance.h"
#include "effects/ParticleQuad.h"
#include "render/BatchRenderer.h"
#include "core/Matrix4.h"
#include "ui/ColorTransform.h"

// Draws particles through the 2D batch renderer: every particle becomes one quad centred on its projected
// position and turned by its rotation (radians, clockwise on screen), every trail point an upright quad of the trail's width, in premultiplied colour.
// An effect's image names a texture handle that the lookup resolves once per name; particles without a
// texture draw as flat quads. The batch renderer's pipeline resolver must know the two particle materials
// (see particlePipelineResolver).

namespace ql {

class GpuTexture;
class ql3dContext;
class RenderPipelineState;

class BatchParticleSink final : public ParticleRenderSink {
public:
    static constexpr uint32_t kFlatMaterial = 0x50410001u;     // premultiplied colour, no texture
    static constexpr uint32_t kTexturedMaterial = 0x50410002u; // premultiplied colour x texture
    // Quads smaller than this many pixels are not drawn; larger ones are clamped to kMaxQuadPixels.
    static constexpr float kMinQuadPixels = 0.25f;
    static constexpr float kMaxQuadPixels = 4096.0f;

    using TextureLookup = std::function<std::shared_ptr<GpuTexture>(const std::string& image)>;

    explicit BatchParticleSink(BatchRenderer& renderer) : renderer_(renderer) {}

    // Maps world positions to pixels of the batch renderer's frame (x right, y down). A particle of size 1
    // is as many pixels wide as the matrix stretches a unit along world x.
    void setWorldToPixels(const Matrix4& worldToPixels);
    // Resolves an image name to a texture (null: flat quads). Looked up once per name and kept.
    void setTextureLookup(TextureLookup lookup);
    // Drops the kept textures (before the device they belong to goes away).
    void clearTextures();
    // The display colour transform applied to every colour handed on next (identity at start).
    void setColorTransform(const ColorTransform& colour) { colour_ = colour; }

    void beginEffect(const ParticleVisualSettings& settings, float drawFactor) override;
    void particle(const ParticleRenderItem& item) override;
    void trail(const Vector3* oldestFirst, int32_t count, const ParticleRenderItem& head) override;
    void endEffect() override;
    void effectTextures(const ParticleTextureList& textures) override { effectTextures_ = &textures; }

    // Quads handed to the renderer since construction.
    uint64_t quadCount() const { return quads_; }

private:
    void addQuad(const std::shared_ptr<GpuTexture>& texture, float x, float y, float sidePixels, const float color[4]);

    BatchRenderer& renderer_;
    Matrix4 worldToPixels_;
    float unitPixels_ = 1.0f;
    ParticleQuadFrame quadFrame_;
    TextureLookup lookup_;
    std::map<std::string, std::shared_ptr<GpuTexture>> textures_;
    std::shared_ptr<GpuTexture> texture_;      // of the current effect
    std::shared_ptr<GpuTexture> trailTexture_; // of its trails (its trail image, else texture_)
    std::shared_ptr<GpuTexture> lookUp(const std::string& image);
    const ParticleVisualSettings* settings_ = nullptr;
    const ParticleTextureList* effectTextures_ = nullptr;
    std::shared_ptr<GpuTexture> textureFor(const ParticleRenderItem& item);
    ColorTransform colour_;
    uint64_t quads_ = 0;
};

// Pipelines of the two particle materials on an OpenGL ES device (premultiplied-alpha blending); other
// materials go to `fallback` when given. On other devices the particle batches are skipped.
BatchRenderer::PipelineResolver particlePipelineResolver(std::shared_ptr<ql3dContext> device,
                                                         BatchRenderer::PipelineResolver fallback = nullptr);

// A soft round dot of side x side RGBA8 texels, premultiplied white fading to clear at the rim: the texture
// of particles whose image has no texture of its own. Null when the device cannot make it or side is
// outside 2..1024.
std::shared_ptr<GpuTexture> makeParticleDotTexture(ql3dContext& device, uint32_t side = 32);

} // namespace ql
