/*
 * Converts particles and trails from effect space into pixel quads and hands them to a batch
 * renderer, with premultiplied colours and a textured or flat material. setWorldToPixels supplies
 * the transform and pixel scale; then beginEffect selects settings and textures, particle and
 * trail add quads, and endEffect drops what was borrowed. Textures are looked up by name once and
 * cached across effects. The resolver at the end builds the pipelines for the two materials on
 * demand and passes other materials on to its fallback.
 */
#include "effects/BatchParticleSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/MappedBuffer.h"
#include "effects/ParticleQuad.h"
#include "effects/ParticleTextures.h"
#include "render/device/GlslSources.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The texture is premultiplied; so is the vertex colour.
constexpr const char* kTexturedFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D image;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(image, vUv); }
)";

constexpr uint32_t kBlendOne = 1;
// Source colours already contain their alpha, so the source factor is one: the result is source +
// destination * (1 - alpha). Multiplying by source alpha here would darken the quads twice.
constexpr uint32_t kBlendOneMinusSourceAlpha = 5;

std::shared_ptr<RenderPipelineState> makeParticlePipeline(GlContext& gl, bool textured, bool colourWrites) {
    RenderPipelineDesc desc;
    VertexLayout layout;
    // Both variants read the same BatchVertex. The flat one leaves out the uv at offset 8, but its
    // colour still starts at offset 16, and only the attribute index moves from 2 to 1.
    layout.stride = sizeof(BatchVertex);
    if (textured) {
        desc.vertexFunction = gl.createShaderFunction("particle_textured_vs", true, glsl::kTexturedVertex);
        desc.fragmentFunction = gl.createShaderFunction("particle_textured_fs", false, kTexturedFragmentShader);
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
        layout.attributes.push_back(VertexAttribute{2, 31, 16, "color", 0});
    } else {
        desc.vertexFunction = gl.createShaderFunction("particle_flat_vs", true, glsl::kColouredVertex);
        desc.fragmentFunction = gl.createShaderFunction("particle_flat_fs", false, glsl::kColouredFragment);
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 31, 16, "color", 0});
    }
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
    auto& c = desc.colorAttachments[0];
    c.pixelFormat = PixelFormat::kRgba8;
    c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = kBlendOne;
    c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = kBlendOneMinusSourceAlpha;
    if (!colourWrites) {
        // The quads are still drawn with the same shaders and blending, but the colour target
        // keeps its contents.
        c.writeMask = 0;
    }
    return gl.createRenderPipeline(desc);
}

// Needed beside the range checks, because a comparison with NaN is false and a test such as side <
// minimum would let it through.
bool finite(float v) { return std::isfinite(v); }

} // namespace

void BatchParticleSink::setWorldToPixels(const Matrix4& worldToPixels) {
    worldToPixels_ = worldToPixels;
    // The length of the transformed x axis is the number of pixels per effect unit: an axis that
    // maps to (30, 40, 0) gives 50. This assumes the transform scales all axes alike.
    const Vector3 unit = worldToPixels_.transformDirection(Vector3{1.0f, 0.0f, 0.0f});
    const float length = std::sqrt(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
    // A non-finite length becomes 0 so that it does not spread into every size computed from it.
    unitPixels_ = finite(length) ? length : 0.0f;
    // Pixels: x right, y down (a quad's "up" half-axis points down the frame, as the rotation turns it).
    quadFrame_.right = Vector3{1.0f, 0.0f, 0.0f};
    quadFrame_.up = Vector3{0.0f, 1.0f, 0.0f};
    quadFrame_.effectX = unit;
    quadFrame_.effectY = worldToPixels_.transformDirection(Vector3{0.0f, 1.0f, 0.0f});
    quadFrame_.effectZ = worldToPixels_.transformDirection(Vector3{0.0f, 0.0f, 1.0f});
    // One transform maps effects to pixels: its scale is the only one there is.
    quadFrame_.scale = quadFrame_.baseScale = unitPixels_;
}

void BatchParticleSink::setTextureLookup(TextureLookup lookup) {
    lookup_ = std::move(lookup);
    // Cached textures came from the previous lookup and may differ under the new one.
    textures_.clear();
}

void BatchParticleSink::clearTextures() {
    textures_.clear();
    texture_.reset();
}

void BatchParticleSink::beginEffect(const ParticleVisualSettings& settings, float) {
    // Kept as a pointer, not a copy: the settings must stay alive until endEffect.
    settings_ = &settings;
    texture_ = lookUp(settings.image);
    // A trail without an image of its own uses the particle's texture.
    trailTexture_ = settings.trailImage.isSet() ? lookUp(std::string(settings.trailImage.name.view())) : texture_;
}

std::shared_ptr<GpuTexture> BatchParticleSink::lookUp(const std::string& image) {
    if (!lookup_ || image.empty()) {
        return nullptr;
    }
    auto found = textures_.find(image);
    if (found == textures_.end()) {
        // A null result is cached too, so a name that fails is not looked up again until the cache
        // is cleared.
        found = textures_.emplace(image, lookup_(image)).first;
    }
    return found->second;
}

void BatchParticleSink::addQuad(const std::shared_ptr<GpuTexture>& texture, float x, float y, float sidePixels, const float color[4]) {
    // Quads below the minimum size are dropped, whereas those above the maximum are kept and
    // shrunk to it further down.
    if (!finite(x) || !finite(y) || !finite(sidePixels) || sidePixels < kMinQuadPixels) {
        return;
    }
    auto clamped = [](float v) { return std::clamp(finite(v) ? v : 0.0f, 0.0f, 1.0f); };
    // The colour transform works on straight colour, so it runs before the premultiplication, and
    // its result is clamped again because it may leave the 0 to 1 range.
    const std::array<float, 4> shown =
        colour_.apply({clamped(color[0]), clamped(color[1]), clamped(color[2]), clamped(color[3])});
    const float alpha = clamped(shown[3]);
    if (alpha <= 0.0f) {
        return;
    }
    const float half = std::min(sidePixels, kMaxQuadPixels) * 0.5f;
    // Premultiplies: red 1.0 and green 0.5 at alpha 0.5 are stored as 0.5 and 0.25.
    auto channel = [&](float v) { return clamped(v) * alpha; };
    renderer_.addQuad(texture, texture ? kTexturedMaterial : kFlatMaterial, rectOf(x - half, y - half, x + half, y + half),
                      {channel(shown[0]), channel(shown[1]), channel(shown[2]), alpha});
    ++quads_;
}

void BatchParticleSink::particle(const ParticleRenderItem& item) {
    if (settings_ == nullptr) return;
    const Vector3 p = worldToPixels_.transformPoint(item.position);
    const ParticleQuad quad = particleQuad(item, *settings_, quadFrame_);
    if (!quad.valid || !finite(p.x) || !finite(p.y)) return;
    const float x = p.x + quad.offset.x;
    const float y = p.y + quad.offset.y;
    const float acrossLength = std::sqrt(quad.across.x * quad.across.x + quad.across.y * quad.across.y);
    const float alongLength = std::sqrt(quad.along.x * quad.along.x + quad.along.y * quad.along.y);
    // Tells whether the quad can be drawn as a plain rectangle: half-axes (8, 0) and (0, 8)
    // qualify and give a side of 16. A turned, mirrored or stretched quad fails; (8, 0) with (0,
    // -8) fails on the sign. The tolerance is relative to the length, so it works at any size.
    if (std::fabs(quad.across.y) < 1e-4f * acrossLength && std::fabs(quad.along.x) < 1e-4f * alongLength &&
        std::fabs(acrossLength - alongLength) <= 1e-4f * acrossLength && quad.across.x > 0.0f && quad.along.y > 0.0f) {
        addQuad(textureFor(item), x, y, 2.0f * acrossLength, item.color); // upright and square
        return;
    }
    // Any other shape: the unit square (-1..1) carried onto the quad's half-axes by the frame's projection,
    // for this quad only. Each half-axis is capped as an upright quad's side is.
    const float cap = 0.5f * kMaxQuadPixels;
    // Scaling the whole half-axis keeps its direction; one twice as long as the cap gets the
    // factor 0.5.
    const float a = acrossLength > cap ? cap / acrossLength : 1.0f;
    const float b = alongLength > cap ? cap / alongLength : 1.0f;
    const float ax = quad.across.x * a, ay = quad.across.y * a;
    const float bx = quad.along.x * b, by = quad.along.y * b;
    // Checked here on the real pixel size, because the addQuad call below only sees the unit
    // square's side of 2. That 2 must itself lie within addQuad's minimum and maximum.
    if (std::min(acrossLength * a, alongLength * b) * 2.0f < kMinQuadPixels) return;
    const Matrix4& outer = renderer_.projection();
    Matrix4 shaped = outer;
    // Multiplies the projection, stored by columns, with a matrix whose columns are the two
    // half-axes and the centre. A corner (1, 1) thus lands where the outer projection puts (x + ax
    // + bx, y + ay + by).
    shaped.m[0] = outer.m[0] * ax + outer.m[4] * ay;
    shaped.m[1] = outer.m[1] * ax + outer.m[5] * ay;
    shaped.m[4] = outer.m[0] * bx + outer.m[4] * by;
    shaped.m[5] = outer.m[1] * bx + outer.m[5] * by;
    shaped.m[12] = outer.m[0] * x + outer.m[4] * y + outer.m[12];
    shaped.m[13] = outer.m[1] * x + outer.m[5] * y + outer.m[13];
    // Push and pop must stay paired around this one quad, or later quads would be drawn in its
    // shape. addQuad may return early without harm to the pairing.
    renderer_.pushProjection(shaped);
    addQuad(textureFor(item), 0.0f, 0.0f, 2.0f, item.color);
    renderer_.popProjection();
}

void BatchParticleSink::trail(const Vector3* oldestFirst, int32_t count, const ParticleRenderItem& head) {
    if (oldestFirst == nullptr || count <= 0 || settings_ == nullptr) {
        return;
    }
    // A single point would otherwise divide 0 by 0. Five points get the positions 0, 0.25, 0.5,
    // 0.75 and 1.
    const float last = count > 1 ? static_cast<float>(count - 1) : 1.0f;
    for (int32_t k = 0; k < count; ++k) {
        const float along = static_cast<float>(k) / last; // 0 at the oldest point, 1 at the newest
        float color[4] = {head.color[0], head.color[1], head.color[2], head.color[3]};
        if (settings_->trailFade) {
            // Fading brings the oldest point to alpha 0, and addQuad drops it.
            color[3] *= along;
        }
        const Vector3 p = worldToPixels_.transformPoint(oldestFirst[k]);
        // Each point becomes one upright square in the trail texture. With size 2, a sampled width
        // of 0.5 and 50 pixels per unit its side is 50; fabs keeps a negative size or width from
        // being rejected as too small.
        addQuad(trailTexture_, p.x, p.y, std::fabs(head.size * settings_->trailWidth.sample(along)) * unitPixels_, color);
    }
}

std::shared_ptr<GpuTexture> BatchParticleSink::textureFor(const ParticleRenderItem& item) {
    if (effectTextures_ == nullptr || effectTextures_->empty()) return texture_;
    // The particle's own random value picks its sprite from the effect's texture list.
    const size_t n = effectTextures_->size();
    const float r = finite(item.random) ? std::clamp(item.random, 0.0f, 1.0f) : 0.0f;
    // The minimum covers random = 1: with four textures, 0.5 picks index 2, while 1.0 gives 4 and
    // is held at 3. An unchanged random value keeps the same sprite from frame to frame, provided
    // the list is unchanged.
    ParticleTextureHandle* handle = (*effectTextures_)[std::min(static_cast<size_t>(r * static_cast<float>(n)), n - 1)].get();
    if (handle == nullptr) return texture_;
    // Handles are shared and outlive devices: a texture the sink resolves stays with the sink.
    if (handle->texture) return handle->texture;
    std::shared_ptr<GpuTexture> resolved = lookUp(handle->source);
    // A source that yields no texture falls back to the effect's own image, which may be null and
    // then draws flat.
    return resolved ? resolved : texture_;
}

void BatchParticleSink::endEffect() {
    // The texture list is borrowed for one effect and has to be set again for the next; the cache
    // in textures_ stays.
    effectTextures_ = nullptr;
    settings_ = nullptr;
    texture_.reset();
    trailTexture_.reset();
}

BatchRenderer::PipelineResolver particlePipelineResolver(std::shared_ptr<ql3dContext> device,
                                                         BatchRenderer::PipelineResolver fallback) {
    struct Cache {
        std::shared_ptr<RenderPipelineState> pipelines[4];
        bool failed = false;
    };
    // Shared, not held by value, so that copies of the returned resolver use the same pipelines
    // and failure flag.
    auto cache = std::make_shared<Cache>();
    return [device, fallback, cache](uint32_t material, bool colourWrites) -> std::shared_ptr<RenderPipelineState> {
        const bool flat = material == BatchParticleSink::kFlatMaterial;
        if (!flat && material != BatchParticleSink::kTexturedMaterial) {
            return fallback ? fallback(material, colourWrites) : nullptr;
        }
        auto* gl = glObjectOf<GlContext>(device.get());
        if (gl == nullptr || cache->failed) {
            return nullptr;
        }
        // Flat takes slots 0 and 1, textured 2 and 3; the odd slot of each pair writes colour.
        auto& slot = cache->pipelines[(flat ? 0 : 2) + (colourWrites ? 1 : 0)];
        if (!slot) {
            slot = makeParticlePipeline(*gl, !flat, colourWrites);
            // One failed build stops all later attempts, so a broken shader is not rebuilt on each
            // request; from then on both particle materials resolve to null.
            cache->failed = slot == nullptr;
        }
        return slot;
    };
}

std::shared_ptr<GpuTexture> makeParticleDotTexture(ql3dContext& device, uint32_t side) {
    const std::vector<uint8_t> texels = particleShapeTexels(ParticleShape::kDot, side);
    MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
    // Covers both an empty shape and a failed allocation before anything is copied.
    if (texels.empty() || data.data() == nullptr) {
        return nullptr;
    }
    std::memcpy(data.data(), texels.data(), texels.size());
    TextureDesc desc;
    desc.width = desc.height = side;
    // The last argument is the length of a row in bytes at four bytes a texel: a side of 32 gives
    // 128.
    return device.createTextureWithData(desc, data, side * 4);
}

} // namespace ql
