#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "ui/ColorTransform.h"

// Effects in the layers of a vertex-list set (the sprite scene of the 3-D views and of the effect sprite):
// the particles of a playing effect laid into one list as quads, back to front, and the effects that fill
// a set each frame. Main thread.

namespace ql {

class DisplayObject;
class EffectInstance;
class GpuTexture;
class VertexListSet;

// The two axes a billboard is laid on: a sprite pixel (x, y) goes x axisA + y axisB.
struct BillboardBasis {
    Vector3 axisA{1.0f, 0.0f, 0.0f};
    Vector3 axisB{0.0f, 1.0f, 0.0f};
};

// How the particles of one effect are drawn into a list: the texture of an image name (null: a flat quad)
// and the display colour transform over their colours.
struct LayerParticleStyle {
    std::function<std::shared_ptr<GpuTexture>(const std::string& image)> textureOf;
    ColorTransform colour;
};

// The particles and trails of `effect` as quads in list `layer` of `scene`. Every position goes through
// `transform` (effect space to the scene's) and the scene's scale; a particle of size 1 is one scaled
// unit wide. Quads are shaped by particleQuad on the basis's plane, each one's matrix becoming the list's
// while its vertices go in, and are added far to near (ascending view depth); `order`, when given, keeps
// the index order between frames (reset when the particle count changes). A sorted list gets its flags
// byte set and, when something was added, one span keyed by the view depth of the emitter's position
// times the scene scale. Nothing without live particles. The quads added.
size_t drawParticlesInLayer(const EffectInstance& effect, VertexListSet& scene, size_t layer,
                            const BillboardBasis& basis, const Matrix4& transform, const LayerParticleStyle& style,
                            std::vector<int32_t>* order = nullptr);

// A running effect that adds its quads to a vertex-list set each frame.
class SceneEffect {
public:
    virtual ~SceneEffect();
    // Plays the effect on by `milliseconds`; true once it has finished (its owner deletes it).
    virtual bool advance(int32_t milliseconds) = 0;
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void collect(VertexListSet& scene, float dt) = 0;
    // The display object whose place the effect follows (not owned; null: none).
    const DisplayObject* follows = nullptr;
};

// The effects of a view, in the order they were added.
struct SceneEffectHost {
    std::vector<std::unique_ptr<SceneEffect>> effects;
};

// Every effect of the host collects into the scene, the last added first (so it lies under the others).
void collectEffects(SceneEffectHost& host, VertexListSet& scene, float dt);
// collectEffects, then the scene's runs sorted (VertexListSet::sortRuns).
void updateEffectOverlay(SceneEffectHost& host, VertexListSet& scene, float dt);

// A particle effect as a scene effect: played in seconds, drawn into one list on the scene's fixed basis
// (params.axisA / axisB) with the identity transform. Finished once the effect has no more particles to
// show.
class ParticleSceneEffect final : public SceneEffect {
public:
    ParticleSceneEffect(std::unique_ptr<EffectInstance> effect, size_t layer, LayerParticleStyle style);
    ~ParticleSceneEffect() override;
    bool advance(int32_t milliseconds) override;
    void setPosition(float x, float y, float z) override;
    void collect(VertexListSet& scene, float dt) override;
    EffectInstance& effect() { return *effect_; }
    size_t lastQuads() const { return lastQuads_; }

private:
    std::unique_ptr<EffectInstance> effect_;
    size_t layer_;
    LayerParticleStyle style_;
    std::vector<int32_t> order_;
    size_t lastQuads_ = 0;
};

// A display object shown as an effect for a while: laid flat into one list at the effect's place (times
// the scene's scale) on the scene's fixed basis (VertexListSet::drawSprite). Finished after `lifeMs`
// milliseconds (0 or less: never). The object is owned.
class DisplayObjectSceneEffect final : public SceneEffect {
public:
    DisplayObjectSceneEffect(std::unique_ptr<DisplayObject> object, size_t layer, int32_t lifeMs);
    ~DisplayObjectSceneEffect() override;
    bool advance(int32_t milliseconds) override;
    void setPosition(float x, float y, float z) override { position_ = {x, y, z}; }
    void collect(VertexListSet& scene, float dt) override;
    const Vector3& position() const { return position_; }

private:
    std::unique_ptr<DisplayObject> object_;
    size_t layer_;
    int32_t lifeMs_;
    int32_t playedMs_ = 0;
    Vector3 position_;
};

} // namespace ql
