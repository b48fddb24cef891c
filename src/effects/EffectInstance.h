#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/NamedRef.h"
#include "effects/Emitter.h"
#include "effects/KeyframeTrack.h"
#include "reflection/TypeDescriptor.h"

// One playing effect: its own emitter (with private clones of the definition's modules) and the listener
// that keeps each particle's visual state (rotation and trail). Drawing goes through ParticleRenderSink,
// which the renderer implements.

namespace ql {

// Visual settings of a definition's particles (curves over the particle's normalised age).
struct ParticleVisualSettings {
    float particleSize = 1.0f;
    ScalarCurve sizeOverLife{1.0f};
    ScalarCurve sizeSpread{0.0f};
    Vector3Curve colorOverLife{Vector3{1.0f, 1.0f, 1.0f}};
    ScalarCurve alphaOverLife{1.0f};
    ScalarCurve angleOverLife{0.0f};
    ScalarCurve angleSpread{0.0f};
    ScalarCurve rotationSpeed{0.0f}; // radians per second
    ScalarCurve rotationSpeedSpread{0.0f};
    bool alignToMotion = false;
    ScalarCurve motionStretch{0.0f}; // stretch along the displacement, seconds
    ScalarCurve motionStretchSpread{0.0f};
    bool visualFlag2 = false;        // handed to the sprite drawing call
    float fadeOutTime = 0.0f;
    bool trailsEnabled = false;
    float trailLength = 0.0f; // seconds
    ScalarCurve trailWidth{1.0f};
    bool trailFade = false;
    // How the trails blend in the 3-D layers: the trail strips' blend value is amount x 128 - 127 (1 for 0
    // or less), the draw state's blend mode amount - 1 (see trailBlendValue).
    int32_t trailBlendAmount = 0;
    NamedRef trailImage;         // image of the trails; empty: the particles' image
    std::string trailImagePath;
    int32_t visualMode1 = 0;     // handed to the particle and trail drawing calls
    int32_t orientationMode = 0; // 0..4: how each particle's quad is oriented
    bool useEmitterScale = false;
    std::string image; // texture or atlas frame name for the renderer
    KeyframeTrack angleKeys; // radians added to each particle's angle over its age in seconds
    // Read by the 3-D layers (drawParticlesInLayer): the effect drawn scaled by effectScale about each
    // particle's origin (quads and trails alike), and, with groundProjection, laid onto the ground (its
    // height turned into depth along y by groundSlant).
    float effectScale = 1.0f;
    bool groundProjection = false;
    float groundSlant = 0.0f;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ParticleVisualSettings>& fields);
};

// The trails' blend value of a blend amount: amount x 128 - 127, or 1 when the amount is 0 (or less). Its
// bits 7-9 are the blend mode of a batch draw state (BatchState): amount 1 the premultiplied mode, 2
// additive, and so on; an amount past 8 keeps the mode's three bits.
uint32_t trailBlendValue(int32_t amount);

struct ParticleVisual {
    uint32_t id = 0;
    float rotation = 0.0f;
    float heading = 0.0f;
    Vector3 anchor;
    // The direction of the particle's last movement in the xy plane (radians): kept while it stands still,
    // so that a particle turned to its motion does not snap back to angle 0 when it stops.
    float motionAngle = 0.0f;
};

// Ring of the last positions of one particle.
class ParticleTrail {
public:
    ParticleTrail() = default;
    explicit ParticleTrail(uint32_t capacity) : points(capacity), capacity(capacity) {}
    void push(const Vector3& point);
    void dropOldest();
    // Point i from the oldest (i < count).
    const Vector3& at(int32_t i) const { return points[(static_cast<uint32_t>(head) + static_cast<uint32_t>(i)) % capacity]; }

    std::vector<Vector3> points;
    uint32_t capacity = 0;
    int32_t count = 0;
    int32_t head = 0;
    int32_t next = 0;
};

// Points of a trail of the given length in seconds at the step length: rounded to the nearest whole number
// (a length that is a multiple of the step in decimal must not lose a point to float rounding), capped.
uint32_t trailCapacity(float trailLength, float step);
constexpr uint32_t kMaxTrailPoints = 512;

class GpuTexture;

// A texture an instance draws with: the image it stands for and, once the drawing code resolved it, its
// texture on the device. Handles are shared: an instance's list may hold handles its creator keeps too.
struct ParticleTextureHandle {
    std::string source;                  // the image (texture source) name
    std::shared_ptr<GpuTexture> texture; // set by a creator that holds the texture; else the drawing code
                                         // resolves `source` on its own device
    float lastUsed = -1.0f;              // seconds of the last frame that drew with it; -1: never
};
using ParticleTextureList = std::vector<std::shared_ptr<ParticleTextureHandle>>;

// The module states of a new instance: a clone of each module, in order (null entries stay null).
std::vector<std::shared_ptr<ParticleModule>> collectModuleStates(const std::vector<std::shared_ptr<ParticleModule>>& modules);

// One particle as the renderer needs it.
struct ParticleRenderItem {
    Vector3 position;
    float size = 1.0f;
    float rotation = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // u0, v0, u1, v1
    float random = 0.0f; // the particle's own unit random value (picks its sprite from the texture list)
    Vector3 stretch;     // motion stretch in the effect's space (particleStretch); zero: none
    Vector3 origin;      // where the particle was emitted from (the emitter's place at its birth)
};

// Implemented by the renderer: receives the particles of an effect, then each trail.
class ParticleRenderSink {
public:
    virtual ~ParticleRenderSink();
    virtual void beginEffect(const ParticleVisualSettings& settings, float drawFactor) = 0;
    virtual void particle(const ParticleRenderItem& item) = 0;
    virtual void trail(const Vector3* oldestFirst, int32_t count, const ParticleRenderItem& head) = 0;
    virtual void endEffect() = 0;
    // The effect's texture list, handed on before beginEffect (empty: the settings' image).
    virtual void effectTextures(const ParticleTextureList&) {}
};

class VisualParticleListener : public ParticleListener {
public:
    explicit VisualParticleListener(const ParticleVisualSettings& settings);
    void onParticleSpawned(Emitter& emitter, int32_t index, const Particle& particle, float heading,
                           float rotation) override;
    void onParticleDied(Emitter& emitter, int32_t index, const Particle& particle) override;
    void update(uint32_t seed, const std::vector<Particle>& particles, float step) override;
    float deathAgeMargin() const override;
    void reset(bool reseed);

    std::vector<ParticleVisual> visuals;
    ParticleVisualSettings settings;
    std::vector<ParticleTrail> trails;
    uint32_t nextVisualId = 0;
    uint32_t visualSeed = 0;
    float trailBlend = 1.0f;
    float drawFactor = 1.0f;
    std::array<uint32_t, 2> spareWords{}; // two spare words, zero; nothing reads them
};

struct ParticleDrawContext;

class EffectInstance {
public:
    EffectInstance(const EmitterSettings& emitterSettings, const ParticleVisualSettings& visualSettings,
                   int32_t userValue = 0);
    // With the textures its particles draw with: each particle takes one by its own random value.
    EffectInstance(const EmitterSettings& emitterSettings, const ParticleVisualSettings& visualSettings,
                   ParticleTextureList textures, int32_t userValue = 0);
    virtual ~EffectInstance();

    void update(float dt) { emitter.update(listener, dt); }
    // Hands every live particle and trail to the sink.
    void collectDrawData(ParticleRenderSink& sink) const;
    // Adds the particles to the context's 3-D renderer, placed by the context's transform (the second one
    // when flag is set), as draw records of the pass.
    void draw(ParticleDrawContext& context, int32_t pass, bool flag) const;
    // The same, placed by the given transform.
    void drawWithMatrix(ParticleDrawContext& context, int32_t pass, const Matrix4& transform) const;
    // Nothing without live particles or their visual records; otherwise the renderer adds them with the
    // tint (alpha factor, then red, green and blue added) and, when the pass is enabled in the context,
    // appends their draw records to the pass's list.
    void collectDrawData(ParticleDrawContext& context, int32_t pass, const Matrix4& transform,
                         const std::array<float, 4>& tint) const;
    void restart() { emitter.restart(true, false, true); }
    bool isPlaying() const;
    bool isFinished() const;
    void setPosition(float x, float y, float z);
    void setDrawFactor(float f) { listener.drawFactor = f; }
    void setTrailBlend(float f) { listener.trailBlend = f; }
    void rotateDegrees(int32_t angle);
    void setDirection(const Vector3& direction);
    void setVector(const Vector3& vector);

    Emitter emitter;
    int32_t userValue = 0;
    VisualParticleListener listener;
    ParticleTextureList resources;
    uint64_t spareWord = 0; // a spare 64-bit member, zero at construction; nothing reads it
};

// The playing form of a particle system definition.
using ParticleSystem = EffectInstance;

} // namespace ql
