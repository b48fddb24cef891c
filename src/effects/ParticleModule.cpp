/*
 * Supplies the neutral behaviour of a particle module and the registry that makes modules from
 * their type names. A kind overrides the steps it takes part in, and the remaining ones do nothing
 * or return zero. The registry is a map built on first use; creating a module looks its name up
 * there and calls the stored factory.
 */
#include "effects/ParticleModule.h"

#include "effects/ParticleModules.h"
#include "reflection/TypeDescriptor.h"

namespace ql {

ParticleModule::~ParticleModule() = default;
void ParticleModule::applyForces(Particle*, Particle*, Vector3*, Vector3*, Emitter&, float, float) {}
void ParticleModule::afterIntegrate(Particle*, Particle*, float, float) {}
void ParticleModule::initParticle(Particle&, Emitter&, float&) {}
float ParticleModule::initialRotation(Particle&, Emitter&) {
    return 0.0f;
}
void ParticleModule::placeParticle(Particle&, Emitter&) {}
int32_t ParticleModule::emitCount(Emitter&, float) {
    return 0;
}
float ParticleModule::duration(Emitter&) {
    return 0.0f;
}
float ParticleModule::secondaryDuration(Emitter&) {
    return 0.0f;
}
void ParticleModule::reset(Emitter&, bool) {}
void ParticleModule::copyStateFrom(const std::shared_ptr<ParticleModule>&) {}

const TypeDescriptor* ParticleModule::getTypeDescriptor() { return ql::describeType<ParticleModule>("ParticleModule"); }
// `enabled` is the emitter's switch, not a stored parameter.
void ParticleModule::describeFields(FieldListBuilder<ParticleModule>&) {}

namespace {

template <typename Kind>
void enter(ModuleFactoryMap& registry) {
    // The factory default-constructs a new object on each call, so modules made from one name
    // share no running state.
    registry.emplace(Kind::kTypeName, ModuleFactoryEntry{[] { return std::make_shared<Kind>(); }, 1});
}

} // namespace

// A new kind needs a line here, since createModuleByName finds only names that are in the map.
void registerModuleFactories(ModuleFactoryMap& registry) {
    enter<BurstEmissionModule>(registry);
    enter<RateEmissionModule>(registry);
    enter<SpawnShapeModule>(registry);
    enter<RadialSpawnModule>(registry);
    enter<InitialVelocityModule>(registry);
    enter<ConeVelocityModule>(registry);
    enter<TangentialVelocityModule>(registry);
    enter<DragModule>(registry);
    enter<NoiseForceModule>(registry);
    enter<AttractorModule>(registry);
    enter<VortexModule>(registry);
    enter<FrictionModule>(registry);
    enter<GroundBounceModule>(registry);
    enter<GroundClampModule>(registry);
}

ModuleFactoryMap& moduleFactoryRegistry() {
    // The language runs this initialiser once even if several threads arrive together; later
    // changes through the returned reference are not locked here.
    static ModuleFactoryMap registry = [] {
        ModuleFactoryMap made;
        registerModuleFactories(made);
        return made;
    }();
    return registry;
}

std::shared_ptr<ParticleModule> createModuleByName(const std::string& typeName) {
    const ModuleFactoryMap& registry = moduleFactoryRegistry();
    const auto found = registry.find(typeName);
    // An entry may hold an empty function, which would throw when called, so it is treated like an
    // unknown name.
    if (found == registry.end() || !found->second.factory) {
        return nullptr;
    }
    return found->second.factory();
}

} // namespace ql
