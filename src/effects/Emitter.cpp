/*
 * Simulates one particle system in fixed steps driven by frame time. Each step ages and removes
 * particles, spawns new ones, gathers forces, moves the particles, lets the modules adjust them
 * and then tells the listener. The modules supply spawn counts, start positions and forces, while
 * the emitter owns the particle list, the random state and the clock they all share. The phases of
 * a step depend on their order, because forces are written to slots by particle index and those
 * indices change when particles die or spawn. Constructing an emitter already performs a full
 * restart, so it can be updated at once.
 */
#include "effects/Emitter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "effects/ParticleModule.h"

namespace ql {

ParticleListener::~ParticleListener() = default;
void ParticleListener::onParticleSpawned(Emitter&, int32_t, const Particle&, float, float) {}
void ParticleListener::onParticleDied(Emitter&, int32_t, const Particle&) {}
void ParticleListener::update(uint32_t, const std::vector<Particle>&, float) {}
float ParticleListener::deathAgeMargin() const {
    return 0.0f;
}

float transformPointInPlace(const Matrix4& matrix, Vector3& point) {
    point = matrix.transformPoint(point);
    return point.z;
}

Vector3 normalizeSmall(const Vector3& v) {
    Vector3 unit = v;
    unit.normalize();
    return unit;
}

Vector3 normalizeNonZero(const Vector3& v) {
    // The exact zero test is only the first guard. Components near 1e-30 square to 0 and
    // components near 1e20 square to infinity; both cases reach the length test below and give the
    // zero vector.
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) {
        return v;
    }
    const float length = std::sqrt(lengthSquared(v));
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return Vector3{};
    }
    return v * (1.0f / length);
}

int32_t EmitterSettings::capacity() const {
    if (maxParticles <= 0) {
        return 0;
    }
    return maxParticles < kMaxEmitterParticles ? maxParticles : kMaxEmitterParticles;
}

Emitter::Emitter(const EmitterSettings& settings) : EmitterSettings(settings) {
    particles.reserve(static_cast<size_t>(capacity()));
    particleForces.reserve(static_cast<size_t>(capacity()));
    restart(true, false, true);
}

int32_t Emitter::freeCapacity() const {
    // Subtracts in 64 bits and floors at 0, since maxParticles is a public setting that may be
    // lowered below the number of live particles.
    const int64_t free = static_cast<int64_t>(capacity()) - static_cast<int64_t>(particles.size());
    return free > 0 ? static_cast<int32_t>(free) : 0;
}

// The flags are independent: a restart that keeps the particles also leaves active as it was.
// Without reseed, the looping flag and duration found at the last reseed stay valid and are not
// gathered again.
void Emitter::restart(bool reseed, bool resetDrawCounter, bool clearParticles) {
    if (clearParticles) {
        particles.clear();
    }
    timeAccumulator = 0.0f;
    elapsed = 0.0f;
    if (reseed) {
        random.seed = static_cast<uint32_t>(std::rand());
        looping = false;
        modulesDuration = 0.0f;
    }
    if (resetDrawCounter) {
        random.counter = 0;
    }
    for (const auto& module : modules) {
        if (!module) {
            continue;
        }
        // Runs after the seed, counter and clock are set, because the module receives this emitter
        // and may read them. Module lengths are combined by maximum: 2 s and 5 s give a
        // modulesDuration of 5.
        module->reset(*this, reseed);
        if (reseed) {
            looping = looping || module->isLooping();
            const float d = module->duration(*this);
            if (d > modulesDuration) {
                modulesDuration = d;
            }
        }
    }
    spawnCounter = 0;
    if (clearParticles) {
        active = true;
    }
}

// Progress of the run from 0 to 1, the time at which curves are sampled. With startDelay 1,
// modulesDuration 4 and no stop time, elapsed 3 gives (3 - 1) / 4 = 0.5. A looping emitter has no
// progress, so it reports 0 until its stop time and 1 from then on. A negative stopTime means no
// stop.
float Emitter::normalizedTime() const {
    const float d = startDelay;
    const float s = stopTime;
    const float e = elapsed;
    if (!active) {
        return 1.0f;
    }
    if (looping) {
        return (s >= 0.0f && e >= s + d) ? 1.0f : 0.0f;
    }
    if (e < d) {
        return 0.0f;
    }
    const float length = (s >= 0.0f && s < modulesDuration) ? s : modulesDuration;
    if (e - d > length || length == 0.0f) {
        return 1.0f;
    }
    const float t = (e - d) / length;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void Emitter::update(ParticleListener& listener, float frameTime) {
    float dt = frameTime;
    if (!(dt < kMaxFrameTime)) {
        dt = kMaxFrameTime; // also not a number
    }
    timeAccumulator += dt;
    // Steps until the accumulator is at or below zero, so the simulation may run ahead by part of
    // a step and the debt carries over. A first frame of 0.02 s runs two steps and leaves about
    // -0.0133; a second such frame then runs only one.
    while (timeAccumulator > 0.0f) {
        timeAccumulator -= stepLength;
        step(listener);
        if (!(stepLength > 0.0f)) {
            timeAccumulator = 0.0f; // a broken step length must not spin
        }
    }
}

void Emitter::step(ParticleListener& listener) {
    // Ageing comes before spawning, so a dead particle's slot can be refilled in the same step and
    // a newborn starts at age 0, yet is still moved by this step.
    ageParticles(listener);
    spawnParticles(listener);
    accumulateForces();
    integrate(stepLength);
    runAfterIntegrate();
    listener.update(random.seed, particles, stepLength);
    elapsed += stepLength;
    // Exact comparison works because normalizedTime returns the literal 1 once the run is over.
    // The restart also zeroes timeAccumulator, which ends the loop in update and drops the time
    // still owed for that frame.
    if (autoRestart && normalizedTime() == 1.0f) {
        restart(true, true, false);
    }
}

// Compacts the list in place and keeps the survivors' order. Deaths are reported with the index
// after earlier removals: if the first two of three particles die, both are reported as index 0,
// which suits a listener erasing from a parallel list as it goes.
void Emitter::ageParticles(ParticleListener& listener) {
    const float margin = listener.deathAgeMargin();
    size_t k = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        p.age += stepLength;
        // A particle whose age is past its lifetime plus the margin dies; lifetime 0 (or not a number)
        // counts as finished once the margin has passed.
        const bool dies = !(p.age - margin <= p.lifetime);
        if (dies) {
            listener.onParticleDied(*this, static_cast<int32_t>(k), p);
        } else {
            if (k != i) {
                particles[k] = p;
            }
            ++k;
        }
    }
    particles.resize(k);
}

void Emitter::spawnParticles(ParticleListener& listener) {
    if (freeCapacity() <= 0 || !active) {
        return;
    }
    if (stopTime >= 0.0f && elapsed > startDelay + stopTime) {
        return;
    }
    // The sum is 64-bit so that large counts from several modules cannot overflow before the
    // clamp. Particles beyond the free slots are dropped, not owed to a later step.
    int64_t n = 0;
    for (const auto& module : modules) {
        if (module) {
            const int32_t count = module->emitCount(*this, rateMultiplier);
            if (count > 0) {
                n += count;
            }
        }
    }
    const int32_t free = freeCapacity();
    if (n > free) {
        n = free;
    }
    for (int64_t i = 0; i < n; ++i) {
        spawnParticle(listener);
    }
}

void Emitter::spawnParticle(ParticleListener& listener) {
    if (freeCapacity() <= 0) {
        return;
    }
    const float t = normalizedTime();
    const float base = lifetimeBase.sample(t);
    // Drawn even when the spread is 0, so the spread setting does not shift the random sequence
    // the modules see. With base 10, spread 2 and a draw of 0.75 the lifetime is 10 + 2 * 0.5 =
    // 11.
    const float r = random.draw();
    const float spread = lifetimeSpread.sample(t);
    Particle p;
    p.lifetime = base + spread * (2.0f * r - 1.0f);
    p.position = spawnOrigin;
    p.previousPosition = spawnOrigin;
    for (const auto& module : modules) {
        if (module) {
            module->placeParticle(p, *this);
        }
    }
    p.spawnIndex = spawnCounter;
    constexpr float kNoHeading = std::numeric_limits<float>::max();
    float headingMark = kNoHeading;
    float rotation = 0.0f;
    for (const auto& module : modules) {
        if (!module) {
            continue;
        }
        // Discards whatever placement earlier modules made, so the order of the module list
        // matters. The rotation is likewise overwritten each time and the last module's value
        // wins.
        if ((module->flags() & kResetsSpawnPosition) != 0) {
            p.position = spawnOrigin;
            p.previousPosition = spawnOrigin;
        }
        module->initParticle(p, *this, headingMark);
        rotation = module->initialRotation(p, *this);
    }
    // Both positions are transformed, because their difference is the particle's velocity and must
    // turn with the emitter. From here on the particle is in the transformed space, and later
    // changes of the transform do not move it unless followEmitter is set.
    p.position = transform.transformPoint(p.position);
    p.previousPosition = transform.transformPoint(p.previousPosition);
    float heading = 0.0f;
    if (headingMark < kNoHeading) {
        const Vector3 d = transform.transformDirection(Vector3{std::cos(rotation), std::sin(rotation), 0.0f});
        heading = std::atan2(d.y, d.x);
    }
    particles.push_back(p);
    listener.onParticleSpawned(*this, static_cast<int32_t>(particles.size()) - 1, particles.back(), heading, rotation);
    ++spawnCounter;
}

void Emitter::accumulateForces() {
    if (particles.empty()) {
        return;
    }
    globalForce = Vector3{};
    // Sized to the capacity, not the live count, and cleared on each step, so slots that no module
    // writes contribute nothing.
    particleForces.resize(static_cast<size_t>(capacity()));
    if (!particleForces.empty()) {
        std::memset(static_cast<void*>(particleForces.data()), 0, particleForces.size() * sizeof(Vector3));
    }
    // Multiplied by the mass here and divided by it again in integrate, so gravity acts as an
    // acceleration: -10 with mass 2 is a force of -20 and again -10 when applied.
    globalForce = globalForce + gravity.sample(normalizedTime()) * effectiveMass();
    for (const auto& module : modules) {
        if (!module) {
            continue;
        }
        if ((module->flags() & kWritesParticleForces) != 0) {
            usesParticleForces = true;
        }
        Particle* first = particles.data();
        Vector3* forces = particleForces.data();
        module->applyForces(first, first + particles.size(), forces, forces + particleForces.size(), *this,
                            normalizedTime(), stepLength);
    }
}

void Emitter::integrate(float h) {
    const float m = effectiveMass();
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        if (followEmitter) {
            p.previousPosition = p.position;
            p.position = transform.transformPoint(spawnOrigin);
            continue;
        }
        Vector3 force = globalForce;
        if (usesParticleForces && i < particleForces.size()) {
            force = force + particleForces[i];
        }
        const Vector3 a{force.x / m, force.y / m, force.z / m};
        // Position Verlet: velocity is not stored but implied by the last two positions. With no
        // force, a particle at 1.0 that was at 0.9 moves to 1.1. The implied velocity holds only
        // while h stays the same from step to step.
        const Vector3 next = a * (h * h) + (p.position * 2.0f - p.previousPosition);
        p.previousPosition = p.position;
        p.position = next;
    }
}

float EmitterSettings::effectiveMass() const {
    // An infinite mass also counts as 1, since gravity times infinity divided by infinity would
    // not be a number.
    return mass > 0.0f && std::isfinite(mass) ? mass : 1.0f;
}

void Emitter::runAfterIntegrate() {
    if (particles.empty() || modules.empty()) {
        return;
    }
    for (const auto& module : modules) {
        if (module) {
            Particle* first = particles.data();
            module->afterIntegrate(first, first + particles.size(), normalizedTime(), stepLength);
        }
    }
}

std::shared_ptr<ParticleModule> findModuleOfKind(const Emitter& emitter, const char* typeName) {
    const size_t length = std::strlen(typeName);
    for (const auto& module : emitter.modules) {
        if (!module) {
            continue;
        }
        const char* name = module->typeName();
        // Compares the text, not the pointers, so equal names held at different addresses match.
        // The typed overload casts on the strength of this match alone, so type names must be
        // unique to their class.
        if (std::strlen(name) == length && std::memcmp(name, typeName, length) == 0) {
            return module;
        }
    }
    return nullptr;
}

} // namespace ql
