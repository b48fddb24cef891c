#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectInstance.h"
#include "effects/ParticleQuad.h"
#include "core/Matrix4.h"
#include "ui/ColorTransform.h"

// Particle effects in a 3-D scene, drawn on the render device. Each particle becomes a quad facing the
// camera, turned by its rotation about the view axis; each trail a ribbon through its points, facing the
// camera and as wide as the trail width says. Colours are premultiplied and blended over what is drawn
// (depth tested against the scene, depth not written).
//
// A frame: beginFrame, setCamera, then effects add their quads (EffectInstance::draw / drawWithMatrix with
// a ParticleDrawContext, or ParticleRenderer::draw directly), each as draw records of the pass they belong
// to; flush then draws a pass's records far to near into a render encoder.

namespace ql {

class DepthStencilState;
class GpuBuffer;
class GpuTexture;
class RenderPipelineState;
class ql3dContext;
class ql3dRenderEncoder;

struct ParticleVertex {
    float x, y, z, w; // clip space
    float u, v;
    float r, g, b, a; // premultiplied
};
static_assert(sizeof(ParticleVertex) == 40);

// A run of the frame's vertices drawn with one texture. The sort key orders records far to near.
struct ParticleDrawRecord {
    uint32_t sortKey = 0;
    uint32_t firstVertex = 0;
    uint32_t lastVertex = 0; // one past the last
    uint32_t texture = 0;    // index into the renderer's textures of the frame
};

class ParticleRenderer;

// What effects draw into: the renderer, two transforms (the effect's space to the scene's world; which one
// an effect takes is chosen by the flag of EffectInstance::draw), and one record list per pass. A pass
// that is not enabled still gets its vertices made but keeps no records.
struct ParticleDrawContext {
    static constexpr int32_t kPasses = 4;
    ParticleRenderer* renderer = nullptr;
    std::array<Matrix4, 2> transforms{};
    uint32_t enabledPasses = 1; // bit i: pass i
    std::array<std::vector<ParticleDrawRecord>, kPasses> passes;

    bool passEnabled(int32_t pass) const {
        return pass >= 0 && pass < kPasses && (enabledPasses & (1u << static_cast<uint32_t>(pass))) != 0;
    }
    void clearRecords() {
        for (auto& records : passes) records.clear();
    }
};

class ParticleRenderer final : public ParticleRenderSink {
public:
    using TextureLookup = std::function<std::shared_ptr<GpuTexture>(const std::string& image)>;
    // Vertices a frame may hold (six per quad); quads beyond are dropped, reported once a frame.
    static constexpr uint32_t kMaxVertices = 6u * 65536u;
    // Quads smaller than this many world units, or with a corner behind the camera, are left out.
    static constexpr float kMinSize = 1e-5f;

    explicit ParticleRenderer(std::shared_ptr<ql3dContext> device);
    ~ParticleRenderer() override;
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Resolves an image name to a texture, once per name; images without one use a soft round dot.
    void setTextureLookup(TextureLookup lookup);
    // Drops every texture held (before the device they belong to goes away).
    void clearTextures();

    // Starts a frame: the vertices and textures of the last one are dropped.
    void beginFrame();
    // world -> eye and eye -> clip space. The projection includes the render target's clip-space
    // correction. Particles face the camera of the view.
    void setCamera(const Matrix4& view, const Matrix4& projection);
    // The display colour transform applied to the colours of the effects drawn next (identity at start).
    void setColorTransform(const ColorTransform& colour) { colour_ = colour; }

    // Adds the effect's particles and trails, placed in the world by `transform`, and appends their draw
    // records to `records` (nothing when the effect shows nothing). `tint`: the effect's alpha factor, then
    // red, green and blue added to every colour. Returns the quads added.
    uint32_t draw(const EffectInstance& effect, const Matrix4& transform, const std::array<float, 4>& tint,
                  std::vector<ParticleDrawRecord>* records);

    // Draws the records (sorted far to near first) into the encoder: the frame's vertices are uploaded
    // on the first flush of the frame. Returns the draw calls made; without a pipeline for the device none.
    uint32_t flush(ql3dRenderEncoder& encoder, std::vector<ParticleDrawRecord>& records);

    // The frame's vertices (tests and diagnostics).
    const std::vector<ParticleVertex>& vertices() const { return vertices_; }
    uint64_t quadCount() const { return quads_; }
    uint64_t drawCalls() const { return drawCalls_; }

    // ParticleRenderSink: what EffectInstance::collectDrawData hands on.
    void beginEffect(const ParticleVisualSettings& settings, float drawFactor) override;
    void particle(const ParticleRenderItem& item) override;
    void trail(const Vector3* oldestFirst, int32_t count, const ParticleRenderItem& head) override;
    void endEffect() override;
    void effectTextures(const ParticleTextureList& textures) override { effectTextures_ = &textures; }

private:
    uint32_t textureIndexOf(ParticleTextureHandle& handle);
    uint32_t textureIndex(const std::string& image);
    bool colourOf(const float in[4], float out[4]) const;
    bool project(const Vector3& world, float out[4]) const;
    // Into the frame's vertices (in the open record), or into a bucket of the effect.
    void addQuad(const Vector3 corners[4], const float colour[4], std::vector<ParticleVertex>* bucket = nullptr);
    void flushBuckets();
    void openRecord(uint32_t texture);
    bool loadPipeline();

    std::shared_ptr<ql3dContext> device_;
    TextureLookup lookup_;
    std::map<std::string, uint32_t> textureByName_;
    std::vector<std::shared_ptr<GpuTexture>> textures_; // index 0: the built-in dot
    Matrix4 viewProjection_;
    Vector3 right_{1.0f, 0.0f, 0.0f};
    Vector3 up_{0.0f, 1.0f, 0.0f};
    Vector3 eye_{};
    ColorTransform colour_;

    // The effect being added.
    Matrix4 transform_;
    float scale_ = 1.0f;
    ParticleQuadFrame quadFrame_;
    std::array<float, 4> tint_{1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t particleTexture_ = 0;
    uint32_t trailTexture_ = 0;
    const ParticleVisualSettings* settings_ = nullptr;
    const ParticleTextureList* effectTextures_ = nullptr;
    std::map<const GpuTexture*, uint32_t> textureByObject_;
    // The quads of an effect that draws with a texture list, by texture: one record each at its end.
    std::map<uint32_t, std::vector<ParticleVertex>> buckets_;
    std::vector<ParticleDrawRecord>* records_ = nullptr;
    uint32_t sortKey_ = 0;
    uint32_t effectQuads_ = 0;

    std::vector<ParticleVertex> vertices_;
    bool uploaded_ = false;
    bool reportedFull_ = false;
    std::shared_ptr<GpuBuffer> buffers_[3];
    uint32_t nextBuffer_ = 0;
    std::shared_ptr<GpuBuffer> frameBuffer_;
    std::shared_ptr<RenderPipelineState> pipeline_;
    std::shared_ptr<DepthStencilState> depthState_;
    bool pipelineTried_ = false;
    uint64_t quads_ = 0;
    uint64_t drawCalls_ = 0;
};

} // namespace ql
