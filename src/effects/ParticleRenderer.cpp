/*
 * Turns particles and trails into clip-space triangles in one vertex list per frame and draws them
 * effect by effect, far to near. The order is beginFrame, setCamera, draw for each effect, then
 * flush. draw stores the per-effect state and hands this object to collectDrawData as the sink;
 * the particle and trail calls add quads and extend the caller's records. A record is a vertex
 * range with one texture and one sort key. flush uploads the list once, sorts the records and
 * issues one draw per non-empty record.
 */
#include "effects/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "effects/BatchParticleSink.h"
#include "effects/ParticleQuad.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace particle3d {

constexpr const char* kVertexName = "particle3d_vs";
constexpr const char* kFragmentName = "particle3d_fs";

constexpr const char* kVertexGlsl = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = position;
    vUv = uv;
    vColor = color;
}
)";

// The texture is premultiplied; so is the vertex colour.
constexpr const char* kFragmentGlsl = R"(#version 300 es
precision mediump float;
uniform sampler2D image;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(image, vUv); }
)";

constexpr uint32_t kTriangles = 4;
constexpr uint32_t kFloat2 = 29;
constexpr uint32_t kFloat4 = 31;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendOneMinusSourceAlpha = 5;
constexpr uint32_t kCompareLessEqual = 3;
// A clip-space w below this counts as behind the camera.
constexpr float kMinClipW = 1e-6f;

// A GL device compiles the given source, the null device makes a function from the name alone, and
// other devices must have the named program in their shader library. A null result means the stage
// is unavailable, which loadPipeline reports.
std::shared_ptr<ShaderFunction> stageOf(ql3dContext& device, const char* name, bool vertex, const char* glsl) {
    if (auto* gl = glObjectOf<GlContext>(&device)) return gl->createShaderFunction(name, vertex, glsl);
    if (auto* null = dynamic_cast<NullContext*>(&device)) return null->createShaderFunction(name);
    auto library = device.shaderLibrary();
    return library ? library->getProgramByName(name) : nullptr;
}

bool isFiniteValue(float v) { return std::isfinite(v); }

float lengthOf(const Vector3& v) { return std::sqrt(v.dot(v)); }

// Far first: the key grows as the distance shrinks (non-negative floats order like their bits).
uint32_t sortKeyOf(float distance) {
    // A distance that is not finite counts as 0 and gets the largest key, so it is drawn last.
    // Distance 2 has bits 0x40000000 and key 0xBFFFFFFF; distance 1 has bits 0x3F800000 and key
    // 0xC07FFFFF, so the farther one sorts first.
    const float d = isFiniteValue(distance) ? std::max(distance, 0.0f) : 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return 0xFFFFFFFFu - bits;
}

} // namespace particle3d

using namespace particle3d;

ParticleRenderer::ParticleRenderer(std::shared_ptr<ql3dContext> device) : device_(std::move(device)) {}

ParticleRenderer::~ParticleRenderer() = default;

void ParticleRenderer::setTextureLookup(TextureLookup lookup) {
    lookup_ = std::move(lookup);
    clearTextures();
}

// The maps hold indices into textures_, so all three are emptied together. Records gathered
// earlier in the frame would then carry stale indices, so this belongs between frames, not between
// draw and flush.
void ParticleRenderer::clearTextures() {
    textureByName_.clear();
    textureByObject_.clear();
    textures_.clear();
}

uint32_t ParticleRenderer::textureIndexOf(ParticleTextureHandle& handle) {
    // Handles are shared and outlive devices: a texture the renderer resolves stays with the renderer.
    if (!handle.texture) return textureIndex(handle.source);
    // Index 0 is reserved for the dot texture; asking for an empty name fills it before another
    // texture can take that place.
    if (textures_.empty()) textureIndex(std::string());
    auto found = textureByObject_.find(handle.texture.get());
    if (found != textureByObject_.end()) return found->second;
    const uint32_t index = static_cast<uint32_t>(textures_.size());
    // Holding the shared pointer keeps the object alive, so its address stays a unique key in
    // textureByObject_.
    textures_.push_back(handle.texture);
    textureByObject_.emplace(handle.texture.get(), index);
    return index;
}

// Textures, pipeline and the buffer ring survive. Vertex numbers restart at 0, so records the
// caller kept from the last frame no longer match and have to be emptied as well.
void ParticleRenderer::beginFrame() {
    vertices_.clear();
    uploaded_ = false;
    reportedFull_ = false;
    frameBuffer_.reset();
}

void ParticleRenderer::setCamera(const Matrix4& view, const Matrix4& projection) {
    viewProjection_ = projection;
    viewProjection_.multiply(view);
    // The rows of the view's rotation are the camera's axes in world space. This and the eye
    // position below hold only for a view without scale. An unturned camera at (0, 0, 5) has
    // translation (0, 0, -5), which gives back eye (0, 0, 5).
    right_ = Vector3{view.at(0, 0), view.at(0, 1), view.at(0, 2)};
    up_ = Vector3{view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    // The camera's position: minus the view's translation carried back through its rotation.
    const Vector3 t{view.at(0, 3), view.at(1, 3), view.at(2, 3)};
    const Vector3 forward{view.at(2, 0), view.at(2, 1), view.at(2, 2)};
    eye_ = (right_ * t.x + up_ * t.y + forward * t.z) * -1.0f;
}

uint32_t ParticleRenderer::textureIndex(const std::string& image) {
    if (textures_.empty()) textures_.push_back(device_ ? makeParticleDotTexture(*device_) : nullptr);
    if (image.empty() || !lookup_) return 0;
    auto found = textureByName_.find(image);
    if (found != textureByName_.end()) return found->second;
    std::shared_ptr<GpuTexture> texture = lookup_(image);
    uint32_t index = 0;
    if (texture) {
        index = static_cast<uint32_t>(textures_.size());
        textures_.push_back(std::move(texture));
    }
    // A failed lookup is stored as index 0, so the name shows the dot and isn't looked up again
    // until the cache is cleared.
    textureByName_.emplace(image, index);
    return index;
}

// Adds one effect and returns how many quads it produced. records may be null: vertices and counts
// are still gathered, but flush can draw only what a record covers.
uint32_t ParticleRenderer::draw(const EffectInstance& effect, const Matrix4& transform, const std::array<float, 4>& tint,
                                std::vector<ParticleDrawRecord>* records) {
    transform_ = transform;
    const Vector3 unit = transform.transformDirection(Vector3{1.0f, 0.0f, 0.0f});
    // Only the x axis is measured, so a transform with uneven scale sizes particles by its x
    // scale.
    scale_ = lengthOf(unit);
    if (!isFiniteValue(scale_)) scale_ = 0.0f;
    quadFrame_.right = right_;
    quadFrame_.up = up_;
    quadFrame_.effectX = unit;
    quadFrame_.effectY = transform.transformDirection(Vector3{0.0f, 1.0f, 0.0f});
    quadFrame_.effectZ = transform.transformDirection(Vector3{0.0f, 0.0f, 1.0f});
    quadFrame_.scale = scale_;
    quadFrame_.baseScale = 1.0f; // world units
    tint_ = tint;
    records_ = records;
    const float* placed = effect.emitter.transform.m;
    const Vector3 origin = transform.transformPoint(Vector3{placed[12], placed[13], placed[14]});
    // One key for the whole effect, taken at its emitter: effects are ordered against each other,
    // while particles within one are not sorted by distance.
    sortKey_ = sortKeyOf(lengthOf(origin - eye_));
    effectQuads_ = 0;
    effect.collectDrawData(*this);
    records_ = nullptr;
    return effectQuads_;
}

void ParticleRenderer::beginEffect(const ParticleVisualSettings& settings, float) {
    settings_ = &settings;
    particleTexture_ = textureIndex(settings.image);
    trailTexture_ = settings.trailImage.isSet() ? textureIndex(std::string(settings.trailImage.name.view()))
                                                : particleTexture_;
}

void ParticleRenderer::endEffect() {
    // Buckets are emptied after the effect's trails and directly added quads, so their particles
    // come later in the vertex list and draw over those. This has to run before the next effect
    // changes sortKey_.
    flushBuckets();
    settings_ = nullptr;
    effectTextures_ = nullptr;
}

void ParticleRenderer::openRecord(uint32_t texture) {
    if (records_ == nullptr) return;
    const uint32_t at = static_cast<uint32_t>(vertices_.size());
    if (!records_->empty()) {
        ParticleDrawRecord& last = records_->back();
        // The last record grows only when it ends exactly at the next vertex: 12 to 24 becomes 12
        // to 30 with one more quad. Across a gap it would also draw vertices that belong
        // elsewhere.
        if (last.texture == texture && last.lastVertex == at && last.sortKey == sortKey_) return; // go on
    }
    records_->push_back(ParticleDrawRecord{sortKey_, at, at, texture});
}

bool ParticleRenderer::colourOf(const float in[4], float out[4]) const {
    // tint_[0] scales alpha and the other three are added to red, green and blue, so {1, 0, 0, 0}
    // changes nothing. With red 0.5, alpha 0.8 and tint {0.5, 0.1, 0, 0}, red becomes 0.6 and
    // alpha 0.4; if colour_ leaves them alone, the premultiplied red is 0.24.
    std::array<float, 4> rgba{};
    for (int i = 0; i < 4; ++i) rgba[static_cast<size_t>(i)] = std::clamp(isFiniteValue(in[i]) ? in[i] : 0.0f, 0.0f, 1.0f);
    rgba[3] *= isFiniteValue(tint_[0]) ? std::max(tint_[0], 0.0f) : 0.0f;
    for (int i = 0; i < 3; ++i) rgba[static_cast<size_t>(i)] += isFiniteValue(tint_[static_cast<size_t>(i) + 1]) ? tint_[static_cast<size_t>(i) + 1] : 0.0f;
    rgba = colour_.apply(rgba);
    const float alpha = std::clamp(rgba[3], 0.0f, 1.0f);
    if (!(alpha > 0.0f)) return false;
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(rgba[static_cast<size_t>(i)], 0.0f, 1.0f) * alpha;
    out[3] = alpha;
    return true;
}

bool ParticleRenderer::project(const Vector3& world, float out[4]) const {
    const float* m = viewProjection_.m;
    for (int r = 0; r < 4; ++r) out[r] = m[r] * world.x + m[4 + r] * world.y + m[8 + r] * world.z + m[12 + r];
    return isFiniteValue(out[0]) && isFiniteValue(out[1]) && isFiniteValue(out[2]) && isFiniteValue(out[3]) && out[3] > kMinClipW;
}

void ParticleRenderer::flushBuckets() {
    for (auto& [texture, bucket] : buckets_) {
        if (bucket.empty()) continue;
        // A bucket is added whole or dropped whole, and the error is reported once per frame. The
        // emptied vector stays in the map for later effects.
        if (vertices_.size() + bucket.size() > kMaxVertices) {
            if (!reportedFull_) reportError("Particle renderer: the frame's vertices are full; quads dropped", true);
            reportedFull_ = true;
            bucket.clear();
            continue;
        }
        openRecord(texture);
        vertices_.insert(vertices_.end(), bucket.begin(), bucket.end());
        if (records_ != nullptr && !records_->empty()) records_->back().lastVertex = static_cast<uint32_t>(vertices_.size());
        const uint32_t quads = static_cast<uint32_t>(bucket.size() / 6);
        quads_ += quads;
        effectQuads_ += quads;
        bucket.clear();
    }
}

void ParticleRenderer::addQuad(const Vector3 corners[4], const float colour[4], std::vector<ParticleVertex>* bucket) {
    float clip[4][4];
    // All four corners are projected before any vertex is stored, so a rejected corner drops the
    // whole quad, never part of it. Quads that cross the camera plane are not clipped.
    for (int i = 0; i < 4; ++i)
        if (!project(corners[i], clip[i])) return;
    static constexpr float kUv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    // A bucketed quad opens no record and isn't counted yet; flushBuckets does both when the
    // effect ends.
    if (bucket != nullptr) {
        if (bucket->size() + 6 > kMaxVertices) return;
        for (int k : kOrder) {
            bucket->push_back(ParticleVertex{clip[k][0], clip[k][1], clip[k][2], clip[k][3], kUv[k][0], kUv[k][1],
                                             colour[0], colour[1], colour[2], colour[3]});
        }
        return;
    }
    if (vertices_.size() + 6 > kMaxVertices) {
        if (!reportedFull_) reportError("Particle renderer: the frame's vertices are full; quads dropped", true);
        reportedFull_ = true;
        return;
    }
    // Corners 0..3 go round the quad: (0,0) (1,0) (1,1) (0,1) in texture space.
    for (int k : kOrder) {
        vertices_.push_back(ParticleVertex{clip[k][0], clip[k][1], clip[k][2], clip[k][3], kUv[k][0], kUv[k][1],
                                           colour[0], colour[1], colour[2], colour[3]});
    }
    if (records_ != nullptr && !records_->empty()) records_->back().lastVertex = static_cast<uint32_t>(vertices_.size());
    ++quads_;
    ++effectQuads_;
}

void ParticleRenderer::particle(const ParticleRenderItem& item) {
    float colour[4];
    if (!colourOf(item.color, colour)) return;
    if (settings_ == nullptr) return;
    const ParticleQuad quad = particleQuad(item, *settings_, quadFrame_);
    if (!quad.valid || std::min(lengthOf(quad.across), lengthOf(quad.along)) < 0.5f * kMinSize) return;
    const Vector3 centre = transform_.transformPoint(item.position) + quad.offset;
    const Vector3 corners[4] = {centre - quad.across - quad.along, centre + quad.across - quad.along,
                                centre + quad.across + quad.along, centre - quad.across + quad.along};
    uint32_t texture = particleTexture_;
    if (effectTextures_ != nullptr && !effectTextures_->empty()) {
        // The particle's own random value picks its sprite from the effect's texture list.
        const size_t n = effectTextures_->size();
        const float r = isFiniteValue(item.random) ? std::clamp(item.random, 0.0f, 1.0f) : 0.0f;
        // The random value may be exactly 1, which would land one past the end. With 4 textures,
        // 0.6 gives 2.4 and picks 2, while 1 gives 4 and is held at 3.
        const size_t pick = std::min(static_cast<size_t>(r * static_cast<float>(n)), n - 1);
        if (ParticleTextureHandle* handle = (*effectTextures_)[pick].get()) texture = textureIndexOf(*handle);
        if (n > 1) {
            // Gathered by texture: one draw per texture of the list, not one per change of texture.
            addQuad(corners, colour, &buckets_[texture]);
            return;
        }
    }
    // If addQuad then rejects the quad, a newly opened record stays empty and flush passes over
    // it.
    openRecord(texture);
    addQuad(corners, colour);
}

void ParticleRenderer::trail(const Vector3* oldestFirst, int32_t count, const ParticleRenderItem& head) {
    if (oldestFirst == nullptr || count < 2 || settings_ == nullptr) return;
    openRecord(trailTexture_);
    const float last = static_cast<float>(count - 1);
    const Vector3 toEye = eye_;
    for (int32_t k = 0; k + 1 < count; ++k) {
        const float along0 = static_cast<float>(k) / last; // 0 at the oldest point, 1 at the newest
        const float along1 = static_cast<float>(k + 1) / last;
        const Vector3 a = transform_.transformPoint(oldestFirst[k]);
        const Vector3 b = transform_.transformPoint(oldestFirst[k + 1]);
        const Vector3 segment = b - a;
        // Across the segment, in the plane facing the camera.
        Vector3 side = segment.cross(toEye - a);
        const float sideLength = lengthOf(side);
        // The cross product vanishes for repeated points and for a segment pointing straight at
        // the eye; neither has a sideways direction to widen.
        if (!isFiniteValue(sideLength) || sideLength < 1e-12f) continue;
        side = side * (1.0f / sideLength);
        const float w0 = 0.5f * std::fabs(head.size * settings_->trailWidth.sample(along0)) * scale_;
        const float w1 = 0.5f * std::fabs(head.size * settings_->trailWidth.sample(along1)) * scale_;
        if (!isFiniteValue(w0) || !isFiniteValue(w1) || std::max(w0, w1) < 0.5f * kMinSize) continue;
        float colour[4];
        float in[4] = {head.color[0], head.color[1], head.color[2], head.color[3]};
        // A quad has a single colour, so the fade is taken at the segment's middle: with 5 points
        // the oldest segment keeps 0.125 of the alpha and the newest 0.875.
        if (settings_->trailFade) in[3] *= 0.5f * (along0 + along1);
        if (!colourOf(in, colour)) continue;
        const Vector3 corners[4] = {a - side * w0, a + side * w0, b + side * w1, b - side * w1};
        addQuad(corners, colour);
    }
}

bool ParticleRenderer::loadPipeline() {
    if (pipelineTried_) return pipeline_ != nullptr;
    // Set before the attempt, so a device without the program is asked once and the error isn't
    // repeated every frame.
    pipelineTried_ = true;
    if (!device_) return false;
    RenderPipelineDesc desc;
    desc.vertexFunction = stageOf(*device_, kVertexName, true, kVertexGlsl);
    desc.fragmentFunction = stageOf(*device_, kFragmentName, false, kFragmentGlsl);
    if (!desc.vertexFunction || !desc.fragmentFunction) {
        reportError("Particle renderer: the device has no particle program", true);
        return false;
    }
    VertexLayout layout;
    // The offsets have to follow ParticleVertex: four position floats, two uv floats from byte 16,
    // four colour floats from byte 24.
    layout.stride = sizeof(ParticleVertex);
    layout.attributes.push_back(VertexAttribute{0, kFloat4, 0, "position", 0});
    layout.attributes.push_back(VertexAttribute{1, kFloat2, 16, "uv", 0});
    layout.attributes.push_back(VertexAttribute{2, kFloat4, 24, "color", 0});
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
    auto& c = desc.colorAttachments[0];
    c.pixelFormat = PixelFormat::kRgba8;
    // Colours are already multiplied by alpha, so the source is added as it is and the target is
    // dimmed by 1 - alpha.
    c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = particle3d::kBlendOne;
    c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = particle3d::kBlendOneMinusSourceAlpha;
    pipeline_ = device_->createRenderPipeline(desc);
    DepthStencilDesc depth;
    depth.depthWriteEnabled = false; // particles are seen through one another
    depth.depthCompare = kCompareLessEqual;
    depth.stencilEnabled = false;
    depthState_ = device_->createDepthStencilState(depth);
    return pipeline_ != nullptr;
}

// Can be called several times in a frame, but the vertices are uploaded only at the first call
// that gets this far. Effects drawn after that would be missing from the buffer, so gather them
// all first. The caller's records are sorted in place.
uint32_t ParticleRenderer::flush(ql3dRenderEncoder& encoder, std::vector<ParticleDrawRecord>& records) {
    if (records.empty() || vertices_.empty() || !loadPipeline()) return 0;
    if (!uploaded_) {
        // Marked before the upload is tried: after a failure frameBuffer_ stays null, and later
        // calls in the frame return 0 without trying again.
        uploaded_ = true;
        const uint64_t bytes = vertices_.size() * sizeof(ParticleVertex);
        // A ring of buffers: a buffer the device may still read from is not written the next frame.
        auto& slot = buffers_[nextBuffer_];
        nextBuffer_ = (nextBuffer_ + 1) % 3;
        if (!slot || slot->length() < bytes) slot = device_->createBuffer(std::max<uint64_t>(bytes + bytes / 4, 4096), 0, 0);
        uint8_t* out = slot ? slot->map(0, bytes, 2) : nullptr;
        if (out == nullptr) {
            reportError("Particle renderer: no vertex memory for the frame; its particles are dropped", true);
            return 0;
        }
        std::memcpy(out, vertices_.data(), bytes);
        slot->unmap();
        frameBuffer_ = slot;
    }
    if (!frameBuffer_) return 0;
    // Stable, because the records of one effect share a key and must keep the order in which they
    // were added.
    std::stable_sort(records.begin(), records.end(),
                     [](const ParticleDrawRecord& a, const ParticleDrawRecord& b) { return a.sortKey < b.sortKey; });
    encoder.setPipelineState(pipeline_);
    if (depthState_) encoder.setDepthStencilState(depthState_);
    encoder.setVertexBuffer(frameBuffer_, 0, 0);
    const GpuTexture* bound = nullptr;
    uint32_t calls = 0;
    const uint32_t total = static_cast<uint32_t>(vertices_.size());
    for (const ParticleDrawRecord& record : records) {
        const uint32_t first = std::min(record.firstVertex, total);
        const uint32_t end = std::min(record.lastVertex, total);
        if (end <= first) continue;
        // An index past the list falls back to slot 0. A null texture skips the bind and leaves
        // the previous one in place.
        const std::shared_ptr<GpuTexture>* texture =
            record.texture < textures_.size() ? &textures_[record.texture] : textures_.empty() ? nullptr : &textures_.front();
        if (texture != nullptr && *texture && texture->get() != bound) {
            encoder.setFragmentTexture(*texture, 0);
            bound = texture->get();
        }
        encoder.draw(particle3d::kTriangles, first, end - first, 1);
        ++calls;
    }
    drawCalls_ += calls;
    return calls;
}

} // namespace ql
