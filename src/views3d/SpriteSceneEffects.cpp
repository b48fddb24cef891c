/*
 * Turns live effects into vertices of a scene's layer lists. collectEffects asks each effect of a
 * host to collect itself: a particle effect goes through drawParticlesInLayer, a display object
 * through the scene's drawSprite. For particles, a LayerParticleSink first gathers all items and
 * trails, then sorts them by view depth and lays trails and quads. In a sorted layer the strips an
 * effect added are recorded as one span, and updateEffectOverlay sorts the runs after everything
 * is collected.
 */
#include "views3d/SpriteSceneEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/BatchParticleSink.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleQuad.h"
#include "render/DrawList.h"
#include "ui/DisplayObject.h"
#include "views3d/SceneGeometry.h"
#include "views3d/VertexListSet.h"

namespace ql {

namespace {

bool finiteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns v at length 1, or the fallback when v is too short or not finite to be divided by its
// length.
Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
    const float length = std::sqrt(v.dot(v));
    if (!std::isfinite(length) || length < 1e-12f) return fallback;
    return v * (1.0f / length);
}

Vector3 scaled(const Vector3& v, const Vector3& s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

// Takes the particles of one effect and lays them into a list once they are all in.
class LayerParticleSink final : public ParticleRenderSink {
public:
    // The scene, list, style and order are held by reference or pointer, so they must outlive the
    // sink. order may be null; lay then sorts a list of its own.
    LayerParticleSink(VertexListSet& scene, MeshBatchSink& list, const BillboardBasis& basis, const Matrix4& transform,
                      const LayerParticleStyle& style, std::vector<int32_t>* order)
        : scene_(scene), list_(list), transform_(transform), style_(style), order_(order) {
        const Vector3 scale = scene.sceneScale;
        frame_.right = unitOr(basis.axisA, {1.0f, 0.0f, 0.0f});
        frame_.up = unitOr(basis.axisB, {0.0f, 1.0f, 0.0f});
        frame_.effectX = scaled(transform.transformDirection({1.0f, 0.0f, 0.0f}), scale);
        frame_.effectY = scaled(transform.transformDirection({0.0f, 1.0f, 0.0f}), scale);
        frame_.effectZ = scaled(transform.transformDirection({0.0f, 0.0f, 1.0f}), scale);
        // A particle of size 1 is one scaled unit wide.
        frame_.scale = std::sqrt(frame_.effectX.dot(frame_.effectX));
        frame_.baseScale = frame_.scale;
        // Parallel or zero axes have no cross product to normalise, so the normal falls back to
        // +z.
        normal_ = unitOr(basis.axisA.cross(basis.axisB), {0.0f, 0.0f, 1.0f});
    }

    // Keeps the address of settings for lay, so they must still exist then. Without a textureOf
    // both textures stay null and everything is drawn with the flat material.
    void beginEffect(const ParticleVisualSettings& settings, float) override {
        settings_ = &settings;
        if (style_.textureOf) {
            texture_ = settings.image.empty() ? nullptr : style_.textureOf(settings.image);
            // A trail without an image of its own borrows the particle's.
            const std::string& trailImage = settings.trailImagePath.empty() ? settings.image : settings.trailImagePath;
            trailTexture_ = trailImage.empty() ? nullptr : style_.textureOf(trailImage);
        }
    }
    // The particles the items come from, in the same order (an item past its particle's lifetime with
    // trails on draws its trail only).
    void setParticles(const std::vector<Particle>* particles) { particles_ = particles; }
    void particle(const ParticleRenderItem& item) override {
        bool trailOnly = false;
        if (settings_ != nullptr && settings_->trailsEnabled && particles_ != nullptr && items_.size() < particles_->size()) {
            // The number of items so far is the index of the particle now arriving, so each
            // particle must deliver exactly one item.
            const Particle& p = (*particles_)[items_.size()];
            trailOnly = p.age > p.lifetime;
        }
        items_.push_back({item, {}, trailOnly});
    }
    // Belongs to the item received last, so it must follow that item's particle call. The points
    // are copied, and fewer than two span no segment.
    void trail(const Vector3* oldestFirst, int32_t count, const ParticleRenderItem&) override {
        if (items_.empty() || oldestFirst == nullptr || count < 2) return;
        items_.back().trail.assign(oldestFirst, oldestFirst + count);
    }
    void endEffect() override {}

    // Runs once collectDrawData has delivered everything, since the sort needs all depths. Returns
    // the number of quads laid, trail segments included.
    size_t lay() {
        if (settings_ == nullptr || items_.empty()) return 0;
        const size_t n = items_.size();
        // Far to near: ascending view depth (the camera looks down its negative z), from last frame's order.
        std::vector<float> depth(n);
        for (size_t i = 0; i < n; ++i) {
            depth[i] = viewDepth(scene_.viewMatrix(), place(items_[i].item.position));
            if (!std::isfinite(depth[i])) {
                depth[i] = -std::numeric_limits<float>::max(); // a broken place is drawn first, the order stays total
            }
        }
        std::vector<int32_t> local;
        std::vector<int32_t>& order = order_ != nullptr ? *order_ : local;
        // The stored order is reused only if its length and indexes fit this frame's items;
        // otherwise it restarts as 0, 1, 2 and so on. It is just a starting point, as all depths
        // are compared anew.
        const bool kept = order.size() == n && std::all_of(order.begin(), order.end(), [n](int32_t i) {
                              return i >= 0 && static_cast<size_t>(i) < n;
                          });
        if (!kept) {
            order.resize(n);
            for (size_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i);
        }
        // Smaller view z is farther away: a particle at -30 is laid before one at -5, so the
        // nearer one covers it.
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)];
        });
        size_t quads = 0;
        for (int32_t index : order) {
            const Entry& entry = items_[static_cast<size_t>(index)];
            // The trail goes first so that the particle lies over its own trail.
            quads += layTrail(entry);
            if (!entry.trailOnly) {
                quads += layQuad(entry.item);
            }
        }
        // layQuad leaves the last particle's matrix on the list; later geometry must not inherit
        // it.
        list_.matrix = Matrix4{};
        return quads;
    }

private:
    struct Entry {
        ParticleRenderItem item;
        std::vector<Vector3> trail;
        bool trailOnly = false;
    };

    // The effect's transform comes first and the scene scale after it, the same order the
    // constructor uses for the effect's axes.
    Vector3 place(const Vector3& p) const { return scaled(transform_.transformPoint(p), scene_.sceneScale); }

    // The effect's own scale about the particle's origin (1 when it is not a number).
    float effectScale() const {
        return settings_ != nullptr && std::isfinite(settings_->effectScale) ? settings_->effectScale : 1.0f;
    }
    // A point of a particle as drawn: scaled about its origin, laid onto the ground when the effect is
    // projected there (its height becomes depth along y by the slant), then placed like any point.
    Vector3 drawnPlace(const Vector3& p, const Vector3& origin) const {
        Vector3 c = origin + (p - origin) * effectScale();
        if (settings_ != nullptr && settings_->groundProjection) {
            const float slant = std::isfinite(settings_->groundSlant) ? settings_->groundSlant : 0.0f;
            // The height must be folded into y before it is cleared: with slant 0.5, (10, 20, 8)
            // becomes (10, 24, 0).
            c.y += c.z * slant;
            c.z = 0.0f;
        }
        return place(c);
    }

    // Clamps before and after the style's colour change, so neither a bad input nor the change
    // itself can leave 0 .. 1; a component that is not a number counts as 0. If the style leaves
    // it alone, (1, 0.5, 0) at alpha 0.5 comes out as (0.5, 0.25, 0, 0.5).
    std::array<float, 4> shown(const float colour[4], float alphaFactor) const {
        auto clamped = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); };
        const std::array<float, 4> c =
            style_.colour.apply({clamped(colour[0]), clamped(colour[1]), clamped(colour[2]), clamped(colour[3] * alphaFactor)});
        const float a = clamped(c[3]);
        return {clamped(c[0]) * a, clamped(c[1]) * a, clamped(c[2]) * a, a}; // premultiplied
    }

    uint32_t material(const std::shared_ptr<GpuTexture>& texture) const {
        return texture ? BatchParticleSink::kTexturedMaterial : BatchParticleSink::kFlatMaterial;
    }

    size_t layQuad(const ParticleRenderItem& item) {
        const ParticleQuad quad = particleQuad(item, *settings_, frame_);
        const float k = effectScale();
        // The offset is added after the centre is placed, so the ground projection and the
        // transform do not act on it, only the effect's scale.
        const Vector3 centre = drawnPlace(item.position, item.origin) + quad.offset * k;
        if (!quad.valid || !finiteVector(centre)) return 0;
        const std::array<float, 4> rgba = shown(item.color, 1.0f);
        // A fully transparent particle adds no vertices.
        if (rgba[3] <= 0.0f) return 0;
        // The quad's own matrix: the unit square (-1 .. 1) onto its half-axes at its centre.
        const Vector3 across = quad.across * k, along = quad.along * k;
        // Maps corner (1, -1) to centre + across - along. The third column, perpendicular to both,
        // completes the basis.
        list_.matrix = matrixFromColumns4(across, along, across.cross(along), centre, 0.0f, 0.0f, 0.0f, 1.0f);
        if (!list_.beginTextureHolder(texture_, material(texture_), {-1.0f, -1.0f, 1.0f, 1.0f})) return 0;
        list_.announceQuad();
        // uv holds two opposite corners: elements 0 and 1 go with (-1, -1), elements 2 and 3 with
        // (1, 1).
        const float* uv = item.uv;
        list_.addVertex(-1.0f, -1.0f, uv[0], uv[1], rgba);
        list_.addVertex(1.0f, -1.0f, uv[2], uv[1], rgba);
        list_.addVertex(-1.0f, 1.0f, uv[0], uv[3], rgba);
        list_.addVertex(1.0f, 1.0f, uv[2], uv[3], rgba);
        return 1;
    }

    // A ribbon through the trail's points facing the basis's normal, one quad per kept segment.
    size_t layTrail(const Entry& entry) {
        const std::vector<Vector3>& points = entry.trail;
        if (points.size() < 2) return 0;
        // drawnPlace already gives scene positions, so the ribbon needs the identity in place of a
        // matrix left by an earlier quad.
        list_.matrix = Matrix4{};
        // At least 1 because of the size test above, so the division for along is defined.
        const float last = static_cast<float>(points.size() - 1);
        size_t quads = 0;
        bool havePrevious = false;
        Vector3 previousLeft, previousRight;
        float previousV = 0.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3& origin = entry.item.origin;
            const Vector3 p = drawnPlace(points[i], origin);
            // The first point looks ahead and the others look back, so both ends of the first
            // segment share one direction.
            Vector3 direction = i == 0 ? drawnPlace(points[1], origin) - p : p - drawnPlace(points[i - 1], origin);
            // Below a length of 0.001 the direction stays as it is; its cross product with the
            // unit normal is then just as short, and the point is skipped below.
            if (direction.lengthSquared() >= 1e-6f) direction.normalizeExact();
            Vector3 side = normal_.cross(direction);
            if (side.lengthSquared() >= 1e-6f) side.normalizeExact();
            // A skipped point leaves the previous edge in place, so the next quad bridges the gap:
            // if point 1 of three coincides with point 0, one quad runs from 0 to 2. Point 0 is
            // never skipped, so the ribbon has a start.
            if (side.lengthSquared() < 1e-6f && i != 0) continue; // no width here: the point is skipped
            const float along = static_cast<float>(i) / last; // 0 at the oldest point, 1 at the newest
            // The absolute value keeps left and right from swapping on a negative size or width.
            // Size 2, width 0.5 and both scales 1 give 0.5 to each side.
            const float half =
                0.5f * std::fabs(entry.item.size * effectScale() * settings_->trailWidth.sample(along)) * frame_.scale;
            const Vector3 left = p + side * half;
            const Vector3 right = p - side * half;
            if (havePrevious && finiteVector(left) && finiteVector(right)) {
                // One colour serves the whole segment, taken at its newer end: with three points
                // the fading segments have factors 0.5 and 1.
                const std::array<float, 4> rgba = shown(entry.item.color, settings_->trailFade ? along : 1.0f);
                // The trail's blend value gives its strips' blend mode.
                const uint32_t state = material(trailTexture_) | (trailBlendValue(settings_->trailBlendAmount) & BatchState::kBlendMask);
                if (rgba[3] > 0.0f && list_.beginTextureHolder(trailTexture_, state, {0, 0, 0, 0})) {
                    list_.announceQuad();
                    list_.addPoint(left, 0.0f, along, rgba);
                    list_.addPoint(right, 1.0f, along, rgba);
                    list_.addPoint(previousLeft, 0.0f, previousV, rgba);
                    list_.addPoint(previousRight, 1.0f, previousV, rgba);
                    ++quads;
                }
            }
            // Moves on even when no quad was laid, so a transparent segment leaves a gap and the
            // next one starts from this point.
            previousLeft = left;
            previousRight = right;
            previousV = along;
            havePrevious = true;
        }
        return quads;
    }

    VertexListSet& scene_;
    MeshBatchSink& list_;
    Matrix4 transform_;
    const LayerParticleStyle& style_;
    std::vector<int32_t>* order_;
    ParticleQuadFrame frame_;
    Vector3 normal_;
    const ParticleVisualSettings* settings_ = nullptr;
    const std::vector<Particle>* particles_ = nullptr;
    std::shared_ptr<GpuTexture> texture_;
    std::shared_ptr<GpuTexture> trailTexture_;
    // Everything received so far; the position in this list is what the sort order refers to.
    std::vector<Entry> items_;
};

} // namespace

// Draws one effect into a layer and returns its quad count, 0 if the layer has no list or the
// effect has no particles or visuals. order carries the sort order from one frame to the next and
// may be null.
size_t drawParticlesInLayer(const EffectInstance& effect, VertexListSet& scene, size_t layer,
                            const BillboardBasis& basis, const Matrix4& transform, const LayerParticleStyle& style,
                            std::vector<int32_t>* order) {
    MeshBatchSink* list = scene.list(layer);
    if (list == nullptr || effect.emitter.particles.empty() || effect.listener.visuals.empty()) {
        return 0;
    }
    const bool sorted = scene.sortedSpans(layer);
    if (sorted) {
        list->flags = 1;
        list->requestNewBatch(); // the effect's span holds batches of its own
    }
    // The strip counts before and after bound what this effect added: 4 and 7 mean strips 4, 5 and
    // 6.
    const size_t before = list->strips().size();
    LayerParticleSink sink(scene, *list, basis, transform, style, order);
    // Must come before collectDrawData, because particle() reads this list as the items arrive.
    sink.setParticles(&effect.emitter.particles);
    effect.collectDrawData(sink);
    const size_t quads = sink.lay();
    const size_t after = list->strips().size();
    // An effect that added no strips gets no span.
    if (sorted && after > before) {
        const Matrix4& m = effect.emitter.transform;
        // One depth stands for the whole effect: the emitter's translation in scaled scene units,
        // whatever the depths of its particles.
        const Vector3 p = scaled({m.m[12], m.m[13], m.m[14]}, scene.sceneScale);
        scene.addSpan(layer, {depthSortKey(viewDepth(scene.viewMatrix(), p)), static_cast<int32_t>(before),
                              static_cast<int32_t>(after)});
    }
    return quads;
}

SceneEffect::~SceneEffect() = default;

void collectEffects(SceneEffectHost& host, VertexListSet& scene, float dt) {
    // Goes from the last effect to the first; testing before the decrement keeps the unsigned
    // index from wrapping and handles an empty host. Null slots are passed over.
    for (size_t i = host.effects.size(); i-- > 0;) {
        if (host.effects[i] != nullptr) {
            host.effects[i]->collect(scene, dt);
        }
    }
}

void updateEffectOverlay(SceneEffectHost& host, VertexListSet& scene, float dt) {
    collectEffects(host, scene, dt);
    // Has to follow the collection, which is what adds the spans.
    scene.sortRuns();
}

ParticleSceneEffect::ParticleSceneEffect(std::unique_ptr<EffectInstance> effect, size_t layer, LayerParticleStyle style)
    : effect_(std::move(effect)), layer_(layer), style_(std::move(style)) {}

// Defined here, where EffectInstance is a complete type, as unique_ptr needs in order to delete
// it.
ParticleSceneEffect::~ParticleSceneEffect() = default;

// True means finished, which a missing effect is at once. Negative time counts as 0, and 250 ms
// advance the effect by 0.25 s.
bool ParticleSceneEffect::advance(int32_t milliseconds) {
    if (effect_ == nullptr) {
        return true;
    }
    effect_->update(static_cast<float>(std::max(milliseconds, 0)) / 1000.0f);
    return effect_->isFinished();
}

void ParticleSceneEffect::setPosition(float x, float y, float z) {
    if (effect_ != nullptr) {
        effect_->setPosition(x, y, z);
    }
}

void ParticleSceneEffect::collect(VertexListSet& scene, float) {
    // Reset first, so a missing effect reports 0 quads, not the count of an earlier frame.
    lastQuads_ = 0;
    if (effect_ != nullptr) {
        const BillboardBasis basis{scene.params.axisA, scene.params.axisB};
        // The transform passed is the identity, so only the scene scale acts on the particle
        // positions. order_ lives in this object and carries the sorting over to the next frame.
        lastQuads_ = drawParticlesInLayer(*effect_, scene, layer_, basis, Matrix4{}, style_, &order_);
    }
}

DisplayObjectSceneEffect::DisplayObjectSceneEffect(std::unique_ptr<DisplayObject> object, size_t layer, int32_t lifeMs)
    : object_(std::move(object)), layer_(layer), lifeMs_(lifeMs) {}

DisplayObjectSceneEffect::~DisplayObjectSceneEffect() = default;

bool DisplayObjectSceneEffect::advance(int32_t milliseconds) {
    playedMs_ += std::max(milliseconds, 0);
    // A life of 0 or less sets no time limit. With a life of 500 and steps of 200 ms, the third
    // step reaches 600 and returns true.
    return object_ == nullptr || (lifeMs_ > 0 && playedMs_ >= lifeMs_);
}

void DisplayObjectSceneEffect::collect(VertexListSet& scene, float dt) {
    // The position gets the same per-axis scene scale as particles do, so both kinds of effect
    // share one coordinate space. The object stays owned here; the scene receives a bare pointer.
    scene.drawSprite(object_.get(), scaled(position_, scene.sceneScale), scene.params.axisA, scene.params.axisB, layer_,
                     dt);
}

} // namespace ql
