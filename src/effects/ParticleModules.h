/*
 * Declares the building blocks of an effect, each a class that derives from ModuleKind over itself
 * and overrides just the hooks it needs. Emission kinds answer how many particles to emit and for
 * how long, spawn kinds fill in one new Particle at a time, and force and ground kinds work on
 * ranges of live particles. Settings are curves or plain values with constant defaults, and each
 * kind declares describeFields for reflection. The classes declare no emitter of their own; hooks
 * that need one receive it as an argument.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "effects/ParticleModule.h"
#include "reflection/TypeDescriptor.h"

// The fourteen module kinds: emission (bursts, rate), spawn (shape, radial, initial velocity, cone,
// tangential), forces and constraints (drag, noise, attractor, vortex, friction, ground bounce and clamp).
// Curves are sampled once per call at the emitter's normalised time; random values come from the
// emitter's draw sequence in the order written in each kind.

namespace ql {

// Registers a curve member by its byte offset, together with a handler made for its curve type.
// Curve is deduced from the member pointer, so the same call fits ScalarCurve and Vector3Curve
// members.
template <typename T, typename Curve>
void addCurveField(FieldListBuilder<T>& fields, const char* name, Curve T::*member) {
    fields.addHandler(name, FieldType::Record, easedCurveHandler<Curve>(), reflection_detail::memberOffset(member));
}

// Equality is memberwise and exact: two bursts differ as soon as their times differ in the last
// bit, and one whose time is not a number is unequal even to itself.
struct Burst {
    float time = 0.0f;
    int32_t count = 0;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<Burst>& fields);
    bool operator==(const Burst&) const = default;
};

class BurstEmissionModule final : public ModuleKind<BurstEmissionModule> {
public:
    static constexpr const char* kTypeName = "BurstEmissionModule";
    int32_t emitCount(Emitter& emitter, float rateMultiplier) override;
    float duration(Emitter& emitter) override;
    // Nothing in the container sorts the entries or limits their values: times may repeat or come
    // out of order and the signed count may be negative, so code reading the list can't assume
    // otherwise.
    std::vector<Burst> bursts;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<BurstEmissionModule>& fields);
};

class RateEmissionModule final : public ModuleKind<RateEmissionModule> {
public:
    static constexpr const char* kTypeName = "RateEmissionModule";
    int32_t emitCount(Emitter& emitter, float rateMultiplier) override;
    // Answers from running state, not from durationBase: a newly built module reports 0 until
    // currentDuration is assigned, even with durationBase set.
    float duration(Emitter& emitter) override { (void)emitter; return currentDuration; }
    bool isLooping() const override { return looping; }
    void reset(Emitter& emitter, bool reseed) override;
    // The source arrives as the base type, so its kind has to be established before the rate state
    // can be read from it.
    void copyStateFrom(const std::shared_ptr<ParticleModule>& other) override;
    bool looping = false;
    float durationBase = 0.0f; // saved as "duration"
    float durationSpread = 0.0f;
    ScalarCurve rate{60.0f};
    ScalarCurve rateJitter{0.0f};
    // This float and the two below are running state, not settings; this is the one kind here that
    // overrides reset and copyStateFrom.
    float accumulatedTime = 0.0f;
    float extraSpacing = 0.0f;
    float currentDuration = 0.0f;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<RateEmissionModule>& fields);
};

class SpawnShapeModule final : public ModuleKind<SpawnShapeModule> {
public:
    static constexpr const char* kTypeName = "SpawnShapeModule";
    void placeParticle(Particle& particle, Emitter& emitter) override;
    int32_t shapeMode = 0; // 0 none, 1 circle in the xy plane, 2 sphere
    ScalarCurve radiusMin{0.0f};
    ScalarCurve radiusMax{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<SpawnShapeModule>& fields);
};

class RadialSpawnModule final : public ModuleKind<RadialSpawnModule> {
public:
    static constexpr const char* kTypeName = "RadialSpawnModule";
    // The flag is constant, so it is reported even when the radii are left at 0.
    uint32_t flags() const override { return kResetsSpawnPosition; }
    // directionAngle is a non-const reference, so what one module writes there can be read by a
    // module initialised later with the same variable; the order of modules can therefore matter.
    void initParticle(Particle& particle, Emitter& emitter, float& directionAngle) override;
    ScalarCurve angleStart{0.0f};
    ScalarCurve angleEnd{0.0f};
    ScalarCurve planarSpeedMin{0.0f};
    ScalarCurve planarSpeedMax{0.0f};
    ScalarCurve verticalSpeedMin{0.0f};
    ScalarCurve verticalSpeedMax{0.0f};
    bool randomAngle = false;
    ScalarCurve radiusMin{0.0f};
    ScalarCurve radiusMax{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<RadialSpawnModule>& fields);
};

class InitialVelocityModule final : public ModuleKind<InitialVelocityModule> {
public:
    static constexpr const char* kTypeName = "InitialVelocityModule";
    void initParticle(Particle& particle, Emitter& emitter, float& directionAngle) override;
    Vector3Curve velocity{Vector3{}};
    Vector3Curve velocitySpread{Vector3{}};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<InitialVelocityModule>& fields);
};

class ConeVelocityModule final : public ModuleKind<ConeVelocityModule> {
public:
    static constexpr const char* kTypeName = "ConeVelocityModule";
    void initParticle(Particle& particle, Emitter& emitter, float& directionAngle) override;
    Vector3Curve direction{Vector3{0.0f, 0.0f, 1.0f}};
    ScalarCurve coneAngle{45.0f};
    // Defaults to 0, so the speed of 10 in the starting effect has to be set explicitly by
    // defaultEffectModules.
    ScalarCurve velocity{0.0f};
    ScalarCurve velocitySpread{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ConeVelocityModule>& fields);
};

class TangentialVelocityModule final : public ModuleKind<TangentialVelocityModule> {
public:
    static constexpr const char* kTypeName = "TangentialVelocityModule";
    void initParticle(Particle& particle, Emitter& emitter, float& directionAngle) override;
    ScalarCurve velocity{0.0f};
    ScalarCurve velocitySpread{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<TangentialVelocityModule>& fields);
};

// Shared overrides of the force kinds, which get a particle range and a force range as pointer
// pairs. The text ends in a semicolon, so it is used without one. It leaves out flags() because
// the users differ: drag, noise and attractor report kWritesParticleForces, while vortex and
// friction keep the inherited value. It is undefined after the last force kind, so including files
// can't see it.
#define QL_FORCE_MODULE_OPS                                                                                      \
    bool actsOnLiveParticles() const override { return true; }                                                   \
    void applyForces(Particle* first, Particle* last, Vector3* forcesFirst, Vector3* forcesLast, Emitter& emitter, \
                     float t, float step) override;

class DragModule final : public ModuleKind<DragModule> {
public:
    static constexpr const char* kTypeName = "DragModule";
    uint32_t flags() const override { return kWritesParticleForces; }
    QL_FORCE_MODULE_OPS
    ScalarCurve dragCoefficient{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<DragModule>& fields);
};

class NoiseForceModule final : public ModuleKind<NoiseForceModule> {
public:
    static constexpr const char* kTypeName = "NoiseForceModule";
    uint32_t flags() const override { return kWritesParticleForces; }
    QL_FORCE_MODULE_OPS
    ScalarCurve frequency{1.0f};
    ScalarCurve strength{40.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<NoiseForceModule>& fields);
};

class AttractorModule final : public ModuleKind<AttractorModule> {
public:
    static constexpr const char* kTypeName = "AttractorModule";
    uint32_t flags() const override { return kWritesParticleForces; }
    QL_FORCE_MODULE_OPS
    Vector3Curve target{Vector3{}};
    ScalarCurve stiffness{0.0f};
    ScalarCurve damping{0.0f};
    bool relativeToEmitter = false;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<AttractorModule>& fields);
};

class VortexModule final : public ModuleKind<VortexModule> {
public:
    static constexpr const char* kTypeName = "VortexModule";
    QL_FORCE_MODULE_OPS
    ScalarCurve strength{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<VortexModule>& fields);
};

class FrictionModule final : public ModuleKind<FrictionModule> {
public:
    static constexpr const char* kTypeName = "FrictionModule";
    QL_FORCE_MODULE_OPS
    Vector3Curve deceleration{Vector3{}};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<FrictionModule>& fields);
};

#undef QL_FORCE_MODULE_OPS

class GroundBounceModule final : public ModuleKind<GroundBounceModule> {
public:
    static constexpr const char* kTypeName = "GroundBounceModule";
    bool actsOnLiveParticles() const override { return true; }
    // Takes neither forces nor an Emitter, unlike applyForces: a ground kind works on the
    // particles directly, and is given no emitter sequence to draw random numbers from.
    void afterIntegrate(Particle* first, Particle* last, float t, float step) override;
    ScalarCurve bounciness{0.0f};
    ScalarCurve friction{0.0f};
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<GroundBounceModule>& fields);
};

// Declares no curve or other setting, so its behaviour can't be tuned per effect through a field
// of this class.
class GroundClampModule final : public ModuleKind<GroundClampModule> {
public:
    static constexpr const char* kTypeName = "GroundClampModule";
    bool actsOnLiveParticles() const override { return true; }
    void afterIntegrate(Particle* first, Particle* last, float t, float step) override;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<GroundClampModule>& fields);
};

// The three modules a new effect starts with: rate 60/s for 1 s, a 45-degree cone at speed 10 along z, a
// ground bounce without bounce or friction.
std::vector<std::shared_ptr<ParticleModule>> defaultEffectModules();

} // namespace ql
