/*
 * Plays one effect: runs the emitter, keeps a visual record for each particle and turns both into
 * draw data. The emitter reports births, deaths and steps to the listener, whose visuals and
 * trails lists run parallel to the emitter's particle list, matched by index. Drawing only reads
 * this state, so an effect can be drawn any number of times between updates. The random variation
 * of a particle comes from the listener's seed and the particle's visual id, which lets the update
 * and the drawing arrive at the same value without storing it.
 */
#include "effects/EffectInstance.h"
#include "effects/ParticleRenderer.h"

#include <cmath>
#include <cstdlib>

#include "effects/ParticleModules.h"
#include "effects/ParticleQuad.h"

namespace ql {

const TypeDescriptor* ParticleVisualSettings::getTypeDescriptor() {
    return describeType<ParticleVisualSettings>("ParticleVisualSettings");
}

// The row names are the member names in stored definitions, so renaming a row loses the value in
// files already saved under the old name.
void ParticleVisualSettings::describeFields(FieldListBuilder<ParticleVisualSettings>& fields) {
    using V = ParticleVisualSettings;
    fields.add("particleSize", &V::particleSize);
    addCurveField(fields, "sizeOverLife", &V::sizeOverLife);
    addCurveField(fields, "sizeSpread", &V::sizeSpread);
    addCurveField(fields, "colorOverLife", &V::colorOverLife);
    addCurveField(fields, "alphaOverLife", &V::alphaOverLife);
    addCurveField(fields, "angleOverLife", &V::angleOverLife);
    addCurveField(fields, "angleSpread", &V::angleSpread);
    addCurveField(fields, "rotationSpeed", &V::rotationSpeed);
    addCurveField(fields, "rotationSpeedSpread", &V::rotationSpeedSpread);
    fields.add("alignToMotion", &V::alignToMotion);
    addCurveField(fields, "motionStretch", &V::motionStretch);
    addCurveField(fields, "motionStretchSpread", &V::motionStretchSpread);
    fields.add("visualFlag2", &V::visualFlag2).add("fadeOutTime", &V::fadeOutTime);
    fields.add("trailsEnabled", &V::trailsEnabled).add("trailLength", &V::trailLength);
    addCurveField(fields, "trailWidth", &V::trailWidth);
    fields.add("trailFade", &V::trailFade).add("trailBlendAmount", &V::trailBlendAmount);
    addNamedRefField(fields, "trailImage", &V::trailImage);
    fields.add("trailImagePath", &V::trailImagePath);
    fields.add("visualMode1", &V::visualMode1).add("orientationMode", &V::orientationMode);
    fields.add("useEmitterScale", &V::useEmitterScale).add("image", &V::image);
    fields.add("angleKeys", &V::angleKeys);
    fields.add("effectScale", &V::effectScale).add("groundProjection", &V::groundProjection);
    fields.add("groundSlant", &V::groundSlant);
}

ParticleRenderSink::~ParticleRenderSink() = default;

// Amount 2 gives 2 x 128 - 127 = 129, which is bit 0 set and the value 1 in bits 7 to 9; amount 1
// gives 1, the same as 0 or less.
uint32_t trailBlendValue(int32_t amount) {
    if (amount <= 0) return 1u;
    // Unsigned wrap-around: only the low bits (material 1, the mode's three bits) are read.
    return static_cast<uint32_t>(amount) * 128u - 127u;
}

// A zero, negative or NaN length or step fails the negated comparisons and gives 0 points. A trail
// of capacity 0 takes no points, because push then stores nothing.
uint32_t trailCapacity(float trailLength, float step) {
    if (!(step > 0.0f) || !(trailLength > 0.0f)) {
        return 0;
    }
    // Truncated toward zero: 0.5 s over the 1/60 s step divides to 29.999998 in floats, so 29 points.
    const float points = std::trunc(trailLength / step);
    // Written as a negation so that an infinite or NaN quotient also ends at the cap instead of
    // reaching the integer cast, which is undefined for such values.
    if (!(points < static_cast<float>(kMaxTrailPoints))) {
        return kMaxTrailPoints;
    }
    return static_cast<uint32_t>(points);
}

// Moves the start of the ring forward and leaves the old point in its slot; at() counts from head,
// so the slot is simply no longer reached.
void ParticleTrail::dropOldest() {
    if (count <= 0) {
        return;
    }
    head = capacity > 0 ? static_cast<int32_t>((static_cast<uint32_t>(head) + 1) % capacity) : head + 1;
    --count;
}

// A full ring gives up its oldest point first. With capacity 3 holding a, b, c, pushing d moves
// head to 1, writes d into slot 0 and sets next to 1, so at(0) to at(2) read b, c, d.
void ParticleTrail::push(const Vector3& point) {
    if (count > 0 && static_cast<uint32_t>(count) >= capacity) {
        dropOldest();
    }
    if (static_cast<uint32_t>(count) < capacity) {
        points[static_cast<size_t>(next)] = point;
        next = static_cast<int32_t>((static_cast<uint32_t>(next) + 1) % capacity);
        ++count;
    }
}

VisualParticleListener::VisualParticleListener(const ParticleVisualSettings& visualSettings) : settings(visualSettings) {
    reset(true);
}

// Restarts the visual ids at 0, and with reseed also draws a new seed. Without a reseed the next
// particles get the same seed and id pairs as before, and so the same variation. Existing visuals
// and trails are left as they are.
void VisualParticleListener::reset(bool reseed) {
    if (reseed) {
        visualSeed = static_cast<uint32_t>(std::rand());
    }
    nextVisualId = 0;
}

void VisualParticleListener::onParticleSpawned(Emitter& emitter, int32_t index, const Particle&, float heading,
                                               float rotation) {
    // An index past the end, or a negative one (huge once cast), becomes an append, so the insert
    // position is always valid.
    const size_t at = static_cast<size_t>(index) <= visuals.size() ? static_cast<size_t>(index) : visuals.size();
    if (settings.trailsEnabled) {
        // The trails are first brought to the length of the visuals, since trails may have been
        // switched on after particles were born; only then does one insert position fit both
        // lists.
        trails.resize(visuals.size());
        trails.insert(trails.begin() + static_cast<std::ptrdiff_t>(at),
                      ParticleTrail(trailCapacity(settings.trailLength, emitter.stepLength)));
    }
    ParticleVisual visual;
    visual.id = nextVisualId++;
    visual.rotation = rotation;
    visual.heading = heading;
    // Elements 12 to 14 of the transform are its translation. The copy stays fixed when the
    // emitter moves on, giving each particle the place it was born at.
    visual.anchor = {emitter.transform.m[12], emitter.transform.m[13], emitter.transform.m[14]};
    visuals.insert(visuals.begin() + static_cast<std::ptrdiff_t>(at), visual);
}

// The same index leaves both lists, which keeps the later entries matched to their particles. The
// trails are resized before the visual is erased, while the visuals still have their old length.
void VisualParticleListener::onParticleDied(Emitter&, int32_t index, const Particle&) {
    if (settings.trailsEnabled) {
        trails.resize(visuals.size());
        if (index >= 0 && static_cast<size_t>(index) < trails.size()) {
            trails.erase(trails.begin() + index);
        }
    }
    if (index >= 0 && static_cast<size_t>(index) < visuals.size()) {
        visuals.erase(visuals.begin() + index);
    }
}

// Matches the trail handling in update: past its lifetime a particle gets no new points but goes
// on losing old ones, and the trail length is the time that takes.
float VisualParticleListener::deathAgeMargin() const {
    return settings.trailsEnabled ? settings.trailLength : 0.0f;
}

void VisualParticleListener::update(uint32_t, const std::vector<Particle>& particles, float step) {
    if (settings.trailsEnabled) {
        trails.resize(particles.size());
    }
    // The loop is bounded by the shorter list, so a particle without a visual record is passed
    // over.
    const size_t n = particles.size() < visuals.size() ? particles.size() : visuals.size();
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        ParticleVisual& v = visuals[i];
        if (settings.trailsEnabled && settings.trailLength > 0.0f) {
            ParticleTrail& trail = trails[i];
            // Once the particle is older than the trail is long, one point leaves for each one
            // added, which holds the length steady; after the lifetime only the dropping goes on.
            if (p.age > settings.trailLength && trail.count > 0) {
                trail.dropOldest();
            }
            if (p.age < p.lifetime) {
                // trailBlend mixes between the birth place (0) and the particle's position (1).
                // With the anchor at x = 2, the particle at x = 6 and a blend of 0.5, the stored
                // point is at x = 4.
                trail.push(v.anchor + (p.position - v.anchor) * trailBlend);
            }
        }
        // A lifetime of 0 counts as fully aged: a positive age over 0 is infinite and capped at 1,
        // and std::fmin returns the 1 when 0/0 gives NaN.
        const float age = std::fmin(p.age / p.lifetime, 1.0f);
        const float normalized = std::isnan(age) ? 1.0f : age;
        const float u = sequenceUnit(visualSeed, v.id);
        // 2u - 1 turns the unit value into -1 to 1. A speed of 3 with a spread of 2 and u = 0.75
        // gives 3 + 2 x 0.5 = 4 radians per second. The value u stays the same for the particle's
        // whole life, so its speed does not jitter from step to step.
        const float w = settings.rotationSpeed.sample(normalized) +
                        settings.rotationSpeedSpread.sample(normalized) * (2.0f * u - 1.0f);
        v.rotation += w * step;
        const Vector3 moved = p.position - p.previousPosition;
        if (moved.x != 0.0f || moved.y != 0.0f) {
            v.motionAngle = std::atan2(moved.y, moved.x);
        }
    }
}

// Null entries keep their place, so positions in the result match those in the source list.
std::vector<std::shared_ptr<ParticleModule>> collectModuleStates(const std::vector<std::shared_ptr<ParticleModule>>& modules) {
    std::vector<std::shared_ptr<ParticleModule>> states;
    states.reserve(modules.size());
    for (const auto& module : modules) states.push_back(module ? module->clone() : nullptr);
    return states;
}

EffectInstance::EffectInstance(const EmitterSettings& emitterSettings, const ParticleVisualSettings& visualSettings,
                               int32_t value)
    : EffectInstance(emitterSettings, visualSettings, ParticleTextureList{}, value) {}

EffectInstance::EffectInstance(const EmitterSettings& emitterSettings, const ParticleVisualSettings& visualSettings,
                               ParticleTextureList textures, int32_t value)
    : emitter([&] {
          EmitterSettings copy = emitterSettings;
          // The settings copy still shares its modules with the caller. They are replaced by
          // clones before the emitter sees them, so that calls such as rotateDegrees change this
          // instance and not the definition.
          copy.modules = collectModuleStates(emitterSettings.modules);
          return copy;
      }()),
      userValue(value),
      listener(visualSettings),
      resources(std::move(textures)) {}

EffectInstance::~EffectInstance() = default;

// True from the end of the start delay until the emission time is over, whether or not particles
// are alive. With a start delay of 1 and a stop time of 2 it holds from 1 up to, but not
// including, 3 seconds. A stop time of 0 or more takes precedence over looping.
bool EffectInstance::isPlaying() const {
    const Emitter& e = emitter;
    if (e.elapsed < e.startDelay) {
        return false;
    }
    if (e.stopTime >= 0.0f) {
        return e.elapsed < e.startDelay + e.stopTime;
    }
    return e.looping || e.elapsed < e.startDelay + e.modulesDuration;
}

// Emission being over is not enough: the last particle must be gone too. The opposite of isPlaying
// is therefore not the same thing, as that is also false during the start delay.
bool EffectInstance::isFinished() const {
    return (emitter.normalizedTime() >= 1.0f || !emitter.active) && emitter.particles.empty();
}

// Only the translation changes; rotation and scale of the transform stay. Particles already born
// keep their stored anchor.
void EffectInstance::setPosition(float x, float y, float z) {
    emitter.transform.m[12] = x;
    emitter.transform.m[13] = y;
    emitter.transform.m[14] = z;
}

namespace {

// Positive angles turn x towards y: (1, 0) by a quarter turn becomes (0, 1). The z component is
// unchanged.
Vector3 rotateZ(const Vector3& v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

} // namespace

// Turns add up over calls, each starting from the present values. A curve is reduced to its value
// at time 0 before the turn, so a start angle running from 10 to 50 becomes a constant 100 after a
// turn of 90. The radial module's angles are in degrees, while the vectors are turned in radians.
void EffectInstance::rotateDegrees(int32_t angle) {
    const float degrees = static_cast<float>(angle);
    if (auto radial = findModuleOfKind<RadialSpawnModule>(emitter)) {
        radial->angleStart.makeConstant(radial->angleStart.sample(0.0f) + degrees);
        radial->angleEnd.makeConstant(radial->angleEnd.sample(0.0f) + degrees);
    }
    const float radians = degrees * 3.14159f / 180.0f;
    if (auto initial = findModuleOfKind<InitialVelocityModule>(emitter)) {
        initial->velocity.makeConstant(rotateZ(initial->velocity.sample(0.0f), radians));
    }
    if (auto cone = findModuleOfKind<ConeVelocityModule>(emitter)) {
        cone->direction.makeConstant(rotateZ(cone->direction.sample(0.0f), radians));
    }
}

// Keeps the present length and replaces the direction, which should be a unit vector: velocity (3,
// 4, 0) with direction (0, 1, 0) becomes (0, 5, 0). A zero vector leaves length 0, which later
// calls can only carry on; setVector gives a length again.
void EffectInstance::setDirection(const Vector3& direction) {
    if (auto initial = findModuleOfKind<InitialVelocityModule>(emitter)) {
        initial->velocity.makeConstant(direction * std::sqrt(lengthSquared(initial->velocity.sample(0.0f))));
    }
    if (auto cone = findModuleOfKind<ConeVelocityModule>(emitter)) {
        cone->direction.makeConstant(direction * std::sqrt(lengthSquared(cone->direction.sample(0.0f))));
    }
}

// Unlike setDirection, the length of the vector is taken over too.
void EffectInstance::setVector(const Vector3& vector) {
    if (auto initial = findModuleOfKind<InitialVelocityModule>(emitter)) {
        initial->velocity.makeConstant(vector);
    }
    if (auto cone = findModuleOfKind<ConeVelocityModule>(emitter)) {
        cone->direction.makeConstant(vector);
    }
}

// The sink gets the textures, the beginning, then each particle directly followed by its own
// trail, and the end. The item built for a particle also serves as the head of its trail.
void EffectInstance::collectDrawData(ParticleRenderSink& sink) const {
    const ParticleVisualSettings& s = listener.settings;
    sink.effectTextures(resources);
    sink.beginEffect(s, listener.drawFactor);
    const size_t n = emitter.particles.size() < listener.visuals.size() ? emitter.particles.size()
                                                                         : listener.visuals.size();
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = emitter.particles[i];
        const float age = std::fmin(p.age / p.lifetime, 1.0f);
        const float t = std::isnan(age) ? 1.0f : age;
        ParticleRenderItem item;
        // The same seed and id as in update give the same value, so one number drives a particle's
        // size, angle, spin and stretch variation together.
        const float r = sequenceUnit(listener.visualSeed, listener.visuals[i].id);
        item.random = r;
        item.position = p.position;
        item.origin = listener.visuals[i].anchor;
        // With particleSize 10, a size curve at 1, a spread of 0.2 and r = 0.75 the size is 10 x
        // (1 + 0.2 x 0.5) = 11.
        item.size = s.particleSize * (s.sizeOverLife.sample(t) + s.sizeSpread.sample(t) * (2.0f * r - 1.0f));
        item.rotation = listener.visuals[i].rotation + listener.visuals[i].heading + s.angleOverLife.sample(t) +
                        s.angleSpread.sample(t) * (2.0f * r - 1.0f);
        item.rotation += s.angleKeys.evaluate(p.age);
        const Vector3 displacement = p.position - p.previousPosition;
        item.stretch = particleStretch(s, displacement, emitter.stepLength, p.age, t, r);
        // Turning to the motion replaces the whole angle computed above, spin and keys included.
        // It is left out while the stretch curve is above 0.
        if (s.alignToMotion && !(s.motionStretch.sample(t) > 0.0f)) {
            // Turned to its movement; a particle standing still keeps the angle of its last movement.
            item.rotation = displacement.x != 0.0f || displacement.y != 0.0f ? std::atan2(displacement.y, displacement.x)
                                                                             : listener.visuals[i].motionAngle;
        }
        float fade = 1.0f;
        if (s.fadeOutTime > 0.0f && p.lifetime - p.age < s.fadeOutTime) {
            // With a fade time of 0.5 and a lifetime of 2, age 1.8 gives 0.2 / 0.5 = 0.4. The
            // lower bound of 0 matters for particles held past their lifetime while their trail
            // drains, where the quotient is negative.
            fade = std::fmax(0.0f, (p.lifetime - p.age) / s.fadeOutTime);
        }
        const Vector3 c = s.colorOverLife.sample(t);
        item.color[0] = c.x;
        item.color[1] = c.y;
        item.color[2] = c.z;
        item.color[3] = listener.drawFactor * fade * s.alphaOverLife.sample(t);
        sink.particle(item);
        if (s.trailsEnabled && i < listener.trails.size()) {
            const ParticleTrail& trail = listener.trails[i];
            if (trail.count > 0) {
                std::vector<Vector3> points; // drawing path only, never in the simulation step
                points.reserve(static_cast<size_t>(trail.count));
                for (int32_t k = 0; k < trail.count; ++k) {
                    points.push_back(trail.at(k));
                }
                sink.trail(points.data(), trail.count, item);
            }
        }
    }
    sink.endEffect();
}

void EffectInstance::draw(ParticleDrawContext& context, int32_t pass, bool flag) const {
    collectDrawData(context, pass, context.transforms[flag ? 1 : 0], {1.0f, 0.0f, 0.0f, 0.0f});
}

void EffectInstance::drawWithMatrix(ParticleDrawContext& context, int32_t pass, const Matrix4& transform) const {
    collectDrawData(context, pass, transform, {1.0f, 0.0f, 0.0f, 0.0f});
}

void EffectInstance::collectDrawData(ParticleDrawContext& context, int32_t pass, const Matrix4& transform,
                                     const std::array<float, 4>& tint) const {
    if (context.renderer == nullptr || emitter.particles.empty() || listener.visuals.empty()) return;
    // The pass number indexes the list only after passEnabled has accepted it. Without an enabled
    // pass the renderer is still called, with null for the records.
    std::vector<ParticleDrawRecord>* records =
        context.passEnabled(pass) ? &context.passes[static_cast<size_t>(pass)] : nullptr;
    context.renderer->draw(*this, transform, tint, records);
}

} // namespace ql
