#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/Emitter.h"

// One behaviour of an emitter: emission counts, placement and launch of new particles, forces on live
// particles, corrections after integration. The emitter calls the same operations on every module of its
// list at fixed moments of its step; module kinds are created by their stored type name.

namespace ql {

class TypeDescriptor;
template <typename T>
class FieldListBuilder;

enum ModuleFlags : uint32_t {
    kWritesParticleForces = 0x1,
    kResetsSpawnPosition = 0x2,
};

class ParticleModule {
public:
    virtual ~ParticleModule();

    virtual const char* typeName() const = 0;
    virtual const TypeDescriptor* describeType() const = 0;
    virtual uint32_t flags() const { return 0; }
    virtual void applyForces(Particle* first, Particle* last, Vector3* forcesFirst, Vector3* forcesLast, Emitter& emitter,
                             float t, float step);
    virtual void afterIntegrate(Particle* first, Particle* last, float t, float step);
    virtual void initParticle(Particle& particle, Emitter& emitter, float& directionAngle);
    virtual float initialRotation(Particle& particle, Emitter& emitter);
    virtual void placeParticle(Particle& particle, Emitter& emitter);
    // Particles wanted this step; never more than the emitter's free slots.
    virtual int32_t emitCount(Emitter& emitter, float rateMultiplier);
    virtual float duration(Emitter& emitter);
    virtual float secondaryDuration(Emitter& emitter);
    virtual bool isLooping() const { return false; }
    virtual void reset(Emitter& emitter, bool reseed);
    virtual void copyStateFrom(const std::shared_ptr<ParticleModule>& other);
    virtual std::shared_ptr<ParticleModule> clone() const = 0;
    virtual bool actsOnLiveParticles() const { return false; }
    // Whether the module is written into its effect's module file (every kind is, unless it says otherwise).
    virtual bool isSaved() const { return true; }

    bool enabled = true;

    // The description every kind names as its parent: no rows and no value operations (a module is made
    // through its kind). Module-list rows name it as the type of their elements.
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ParticleModule>& fields);
};

using ModuleFactory = std::function<std::shared_ptr<ParticleModule>()>;

struct ModuleFactoryEntry {
    ModuleFactory factory;
    int32_t version = 1;
};

// Type names ordered byte by byte.
using ModuleFactoryMap = std::map<std::string, ModuleFactoryEntry>;

// The process-wide registry of module kinds, filled with every kind on first use.
ModuleFactoryMap& moduleFactoryRegistry();
// Enters every kind; an existing entry of a name stays.
void registerModuleFactories(ModuleFactoryMap& registry);
// A new module of the registered kind with default parameters; empty for an unknown name.
std::shared_ptr<ParticleModule> createModuleByName(const std::string& typeName);

// Implements typeName, describeType and clone for a concrete kind.
template <typename Kind>
class ModuleKind : public ParticleModule {
public:
    const char* typeName() const override { return Kind::kTypeName; }
    const TypeDescriptor* describeType() const override { return Kind::getTypeDescriptor(); }
    std::shared_ptr<ParticleModule> clone() const override {
        return std::make_shared<Kind>(static_cast<const Kind&>(*this));
    }
};

} // namespace ql
