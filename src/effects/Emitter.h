#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/ParticleRandom.h"
#include "effects/ScalarCurve.h"
#include "reflection/TypeDescriptor.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"

// The simulation state of one particle system: settings, live particles, and the timing, random and
// force state of the run. The emitter advances in fixed steps of 1/60 s (update runs as many whole steps
// as the accumulated frame time calls for, at most about 2 s worth).

namespace ql {

class ParticleModule;
class Emitter;

struct Particle {
    Vector3 position;
    Vector3 previousPosition; // velocity = (position - previousPosition) / step
    float age = 0.0f;
    float lifetime = 0.0f;
    uint32_t spawnIndex = 0;
};

// Told about births, deaths and steps (the visual state of every particle, in the emitter's order).
class ParticleListener {
public:
    virtual ~ParticleListener();
    virtual void onParticleSpawned(Emitter& emitter, int32_t index, const Particle& particle, float heading,
                                   float rotation);
    virtual void onParticleDied(Emitter& emitter, int32_t index, const Particle& particle);
    virtual void update(uint32_t seed, const std::vector<Particle>& particles, float step);
    virtual float deathAgeMargin() const;
};

// Most particles one emitter holds (a stored maximum above it is damaged or hostile data).
constexpr int32_t kMaxEmitterParticles = 10000;

struct EmitterSettings {
    int32_t maxParticles = 1;
    float startDelay = 0.0f;
    ScalarCurve lifetimeBase{10.0f};
    ScalarCurve lifetimeSpread{0.0f};
    float rateMultiplier = 1.0f;
    float mass = 1.0f;
    Matrix4 transform;
    Vector3 spawnOrigin;
    Vector3Curve gravity{Vector3{}};
    bool followEmitter = false;
    bool autoRestart = false;
    float stopTime = -1.0f;
    std::vector<std::shared_ptr<ParticleModule>> modules;

    // Particle slots: a negative maximum counts as 0, and a stored maximum is held to kMaxEmitterParticles.
    int32_t capacity() const;
    // The mass forces are divided by: a mass of 0, below 0 or not a number counts as 1 (a file that
    // leaves the mass out reads it as 0, which would turn every position into not-a-number).
    float effectiveMass() const;

    // Described rows (the run-time members rateMultiplier, transform and stopTime are not saved).
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<EmitterSettings>& fields);
};

constexpr float kEmitterStep = 1.0f / 60.0f;
constexpr float kMaxFrameTime = 2.0f;

class Emitter : public EmitterSettings {
public:
    explicit Emitter(const EmitterSettings& settings);

    void restart(bool reseed, bool resetDrawCounter, bool clearParticles);
    float normalizedTime() const;

    // One frame: adds the frame time (at most 2 s; not a number counts as 2) and runs the owed steps.
    void update(ParticleListener& listener, float frameTime);
    void step(ParticleListener& listener);
    void ageParticles(ParticleListener& listener);
    void spawnParticles(ParticleListener& listener);
    void spawnParticle(ParticleListener& listener);
    void accumulateForces();
    void integrate(float h);
    void runAfterIntegrate();

    // Free particle slots (never negative).
    int32_t freeCapacity() const;

    std::vector<Particle> particles;
    float modulesDuration = 0.0f;
    bool looping = false;
    bool active = true;
    bool usesParticleForces = false;
    ParticleRandom random;
    uint32_t spawnCounter = 0;
    Vector3 globalForce;
    std::vector<Vector3> particleForces;
    float timeAccumulator = 0.0f;
    float stepLength = kEmitterStep;
    float elapsed = 0.0f;
};

// The first module of the list whose type name is the given one; empty when none.
std::shared_ptr<ParticleModule> findModuleOfKind(const Emitter& emitter, const char* typeName);

template <typename Kind>
std::shared_ptr<Kind> findModuleOfKind(const Emitter& emitter) {
    return std::static_pointer_cast<Kind>(findModuleOfKind(emitter, Kind::kTypeName));
}

// Replaces the point by its image under the matrix (with translation); returns the new z.
float transformPointInPlace(const Matrix4& matrix, Vector3& point);

// Vector helpers of the particle system.
inline float lengthSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
// Unit length; a vector whose squared length is at most 9.9999994e-11 is returned unchanged.
Vector3 normalizeSmall(const Vector3& v);
// Unit length; exactly zero stays zero.
Vector3 normalizeNonZero(const Vector3& v);

} // namespace ql
