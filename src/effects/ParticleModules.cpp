/*
 * Implements the module kinds: how many particles to emit, where and how fast they start, which
 * forces act on them and how the ground stops them. Velocity is expressed as the gap between
 * position and previousPosition, so launch code moves previousPosition backwards and force code
 * reads the difference. Spawn code samples its curves at the emitter's normalized time, force code
 * at the time it is given. Random values come from the emitter's own generator, so the number and
 * order of draws decide what every later draw yields.
 */
#include "effects/ParticleModules.h"

#include <cmath>

namespace ql {

// --- descriptions ---

const TypeDescriptor* Burst::getTypeDescriptor() { return describeType<Burst>("Burst"); }
void Burst::describeFields(FieldListBuilder<Burst>& fields) { fields.add("time", &Burst::time).add("count", &Burst::count); }

const TypeDescriptor* BurstEmissionModule::getTypeDescriptor() { return ql::describeType<BurstEmissionModule, ParticleModule>(kTypeName); }
void BurstEmissionModule::describeFields(FieldListBuilder<BurstEmissionModule>& fields) {
    fields.add("bursts", &BurstEmissionModule::bursts);
}

const TypeDescriptor* RateEmissionModule::getTypeDescriptor() { return ql::describeType<RateEmissionModule, ParticleModule>(kTypeName); }
// The "duration" row is stored in durationBase. The running values accumulatedTime, extraSpacing
// and currentDuration have no rows; copyStateFrom carries them between modules instead.
void RateEmissionModule::describeFields(FieldListBuilder<RateEmissionModule>& fields) {
    fields.add("looping", &RateEmissionModule::looping)
        .add("duration", &RateEmissionModule::durationBase)
        .add("durationSpread", &RateEmissionModule::durationSpread);
    addCurveField(fields, "rate", &RateEmissionModule::rate);
    addCurveField(fields, "rateJitter", &RateEmissionModule::rateJitter);
}

const TypeDescriptor* SpawnShapeModule::getTypeDescriptor() { return ql::describeType<SpawnShapeModule, ParticleModule>(kTypeName); }
void SpawnShapeModule::describeFields(FieldListBuilder<SpawnShapeModule>& fields) {
    fields.add("shapeMode", &SpawnShapeModule::shapeMode);
    addCurveField(fields, "radiusMin", &SpawnShapeModule::radiusMin);
    addCurveField(fields, "radiusMax", &SpawnShapeModule::radiusMax);
}

const TypeDescriptor* RadialSpawnModule::getTypeDescriptor() { return ql::describeType<RadialSpawnModule, ParticleModule>(kTypeName); }
void RadialSpawnModule::describeFields(FieldListBuilder<RadialSpawnModule>& fields) {
    // The radius pair comes first: rows are visited (and written) in this order, not in member order.
    addCurveField(fields, "radiusMin", &RadialSpawnModule::radiusMin);
    addCurveField(fields, "radiusMax", &RadialSpawnModule::radiusMax);
    addCurveField(fields, "angleStart", &RadialSpawnModule::angleStart);
    addCurveField(fields, "angleEnd", &RadialSpawnModule::angleEnd);
    addCurveField(fields, "planarSpeedMin", &RadialSpawnModule::planarSpeedMin);
    addCurveField(fields, "planarSpeedMax", &RadialSpawnModule::planarSpeedMax);
    addCurveField(fields, "verticalSpeedMin", &RadialSpawnModule::verticalSpeedMin);
    addCurveField(fields, "verticalSpeedMax", &RadialSpawnModule::verticalSpeedMax);
    fields.add("randomAngle", &RadialSpawnModule::randomAngle);
}

const TypeDescriptor* InitialVelocityModule::getTypeDescriptor() { return ql::describeType<InitialVelocityModule, ParticleModule>(kTypeName); }
void InitialVelocityModule::describeFields(FieldListBuilder<InitialVelocityModule>& fields) {
    addCurveField(fields, "velocity", &InitialVelocityModule::velocity);
    addCurveField(fields, "velocitySpread", &InitialVelocityModule::velocitySpread);
}

const TypeDescriptor* ConeVelocityModule::getTypeDescriptor() { return ql::describeType<ConeVelocityModule, ParticleModule>(kTypeName); }
void ConeVelocityModule::describeFields(FieldListBuilder<ConeVelocityModule>& fields) {
    addCurveField(fields, "direction", &ConeVelocityModule::direction);
    addCurveField(fields, "coneAngle", &ConeVelocityModule::coneAngle);
    addCurveField(fields, "velocity", &ConeVelocityModule::velocity);
    addCurveField(fields, "velocitySpread", &ConeVelocityModule::velocitySpread);
}

const TypeDescriptor* TangentialVelocityModule::getTypeDescriptor() { return ql::describeType<TangentialVelocityModule, ParticleModule>(kTypeName); }
void TangentialVelocityModule::describeFields(FieldListBuilder<TangentialVelocityModule>& fields) {
    addCurveField(fields, "velocity", &TangentialVelocityModule::velocity);
    addCurveField(fields, "velocitySpread", &TangentialVelocityModule::velocitySpread);
}

const TypeDescriptor* DragModule::getTypeDescriptor() { return ql::describeType<DragModule, ParticleModule>(kTypeName); }
void DragModule::describeFields(FieldListBuilder<DragModule>& fields) {
    addCurveField(fields, "dragCoefficient", &DragModule::dragCoefficient);
}

const TypeDescriptor* NoiseForceModule::getTypeDescriptor() { return ql::describeType<NoiseForceModule, ParticleModule>(kTypeName); }
void NoiseForceModule::describeFields(FieldListBuilder<NoiseForceModule>& fields) {
    addCurveField(fields, "frequency", &NoiseForceModule::frequency);
    addCurveField(fields, "strength", &NoiseForceModule::strength);
}

const TypeDescriptor* AttractorModule::getTypeDescriptor() { return ql::describeType<AttractorModule, ParticleModule>(kTypeName); }
void AttractorModule::describeFields(FieldListBuilder<AttractorModule>& fields) {
    addCurveField(fields, "target", &AttractorModule::target);
    addCurveField(fields, "stiffness", &AttractorModule::stiffness);
    addCurveField(fields, "damping", &AttractorModule::damping);
    fields.add("relativeToEmitter", &AttractorModule::relativeToEmitter);
}

const TypeDescriptor* VortexModule::getTypeDescriptor() { return ql::describeType<VortexModule, ParticleModule>(kTypeName); }
void VortexModule::describeFields(FieldListBuilder<VortexModule>& fields) {
    addCurveField(fields, "strength", &VortexModule::strength);
}

const TypeDescriptor* FrictionModule::getTypeDescriptor() { return ql::describeType<FrictionModule, ParticleModule>(kTypeName); }
void FrictionModule::describeFields(FieldListBuilder<FrictionModule>& fields) {
    addCurveField(fields, "deceleration", &FrictionModule::deceleration);
}

const TypeDescriptor* GroundBounceModule::getTypeDescriptor() { return ql::describeType<GroundBounceModule, ParticleModule>(kTypeName); }
void GroundBounceModule::describeFields(FieldListBuilder<GroundBounceModule>& fields) {
    addCurveField(fields, "bounciness", &GroundBounceModule::bounciness);
    addCurveField(fields, "friction", &GroundBounceModule::friction);
}

const TypeDescriptor* GroundClampModule::getTypeDescriptor() { return ql::describeType<GroundClampModule, ParticleModule>(kTypeName); }
void GroundClampModule::describeFields(FieldListBuilder<GroundClampModule>&) {}

// --- emission ---

int32_t BurstEmissionModule::emitCount(Emitter& emitter, float) {
    // Time is counted from the end of the start delay, so it is negative while the delay runs.
    const float e = emitter.elapsed - emitter.startDelay;
    const float dt = emitter.stepLength;
    // Summed in 64 bits so that several large counts cannot overflow before the cut to the free
    // slots.
    int64_t sum = 0;
    for (const Burst& burst : bursts) {
        // The window includes its start and excludes its end, so a burst on a step boundary fires
        // once. With steps of 0.1, a burst at 0.1 is outside [0, 0.1) and inside [0.1, 0.2).
        if (burst.time >= e && burst.time < e + dt && burst.count > 0) {
            sum += burst.count;
        }
    }
    const int32_t free = emitter.freeCapacity();
    // Particles beyond the free slots are lost, as nothing is carried to the next step.
    return sum > free ? free : static_cast<int32_t>(sum);
}

float BurstEmissionModule::duration(Emitter& emitter) {
    float latest = 0.0f;
    for (const Burst& burst : bursts) {
        if (burst.time > latest) {
            latest = burst.time;
        }
    }
    // One step is added so that the window containing the last burst still lies within the
    // duration. Without bursts the result is a single step.
    return latest + emitter.stepLength;
}

int32_t RateEmissionModule::emitCount(Emitter& emitter, float m) {
    const float e = emitter.elapsed - emitter.startDelay;
    const float dt = emitter.stepLength;
    float interval = dt;
    if (looping) {
        if (e < 0.0f) {
            return 0;
        }
    } else {
        // Counts only the part of the step that lies between the end of the delay and the end of
        // the duration. With dt = 0.1 and a duration of 1, e = -0.04 gives 0.1 - 0.04 = 0.06, and
        // e = 0.95 gives 0.05.
        interval = std::fmin(currentDuration - e, dt) - std::fmax(-e, 0.0f);
        // Written as a negated comparison so that NaN also ends here.
        if (!(interval > 0.0f)) {
            return 0;
        }
    }
    const float q = rate.sample(0.0f) * m;
    accumulatedTime += interval;
    // A particle is due once the balance rises above -extraSpacing. The negated test stops a zero,
    // negative or NaN rate before the division below.
    if (!(q > 0.0f) || accumulatedTime <= -extraSpacing) {
        return 0;
    }
    const float gap = 1.0f / q;
    const float jitter = rateJitter.sample(0.0f);
    // At most the free slots: an endless rate (a zero gap) cannot keep the loop running, and time owed
    // beyond the free slots is dropped rather than carried into a later burst.
    const int32_t limit = emitter.freeCapacity();
    int32_t n = 0;
    while (n < limit) {
        const float r = emitter.random.draw();
        // Each particle is paid for with one gap plus the current extra spacing, and the balance
        // may go below zero. At rate 10 without jitter, a step of 0.25 falls to 0.15, 0.05 and
        // -0.05: three particles come out, and the remaining debt delays the next one.
        accumulatedTime -= gap + extraSpacing;
        ++n;
        // The bracket works out to r itself: r = 0.3 gives -0.4 * 0.5 + 0.5 = 0.3. With a gap of
        // 0.1 and jitter 0.5 the extra spacing is then 0.015.
        extraSpacing = gap * jitter * ((2.0f * r - 1.0f) * 0.5f + 0.5f);
        if (!(accumulatedTime > -extraSpacing)) {
            return n;
        }
    }
    // Reached only when the slots ran out, or none were free. A balance that is already negative
    // is kept, so the next particle still waits for it.
    if (accumulatedTime > 0.0f) {
        accumulatedTime = 0.0f;
    }
    return n;
}

void RateEmissionModule::reset(Emitter& emitter, bool reseed) {
    accumulatedTime = 0.0f;
    extraSpacing = 0.0f;
    // Without reseed the last chosen duration stays and no random value is drawn. With it, a base
    // of 1, a spread of 0.5 and r = 0.4 give 1.2.
    if (reseed) {
        const float r = emitter.random.draw();
        currentDuration = durationBase + durationSpread * ((2.0f * r - 1.0f) * 0.5f + 0.5f);
        if (currentDuration < 0.0f) {
            currentDuration = 0.0f;
        }
    }
}

void RateEmissionModule::copyStateFrom(const std::shared_ptr<ParticleModule>& other) {
    // Building a std::string makes this a comparison of text, not of pointers. The static_cast
    // below relies on it, as it does no check of its own.
    if (!other || std::string(other->typeName()) != kTypeName) {
        return;
    }
    const auto& source = static_cast<const RateEmissionModule&>(*other);
    accumulatedTime = source.accumulatedTime;
    extraSpacing = source.extraSpacing;
    currentDuration = source.currentDuration;
}

// --- spawn ---

void SpawnShapeModule::placeParticle(Particle& particle, Emitter& emitter) {
    Vector3 offset;
    // Mode 1 places the particle on a flat ring around the z axis, mode 2 on a shell in three
    // dimensions. Another mode leaves the particle where it is and draws no random values.
    if (shapeMode == 1) {
        const float a = 2.0f * (emitter.random.draw() * kParticlePi);
        const float lo = radiusMin.sample(emitter.normalizedTime());
        const float hi = radiusMax.sample(emitter.normalizedTime());
        const float radius = lo + (hi - lo) * emitter.random.draw();
        offset = {std::cos(a) * radius, std::sin(a) * radius, 0.0f};
    } else if (shapeMode == 2) {
        const float a0 = 2.0f * (emitter.random.draw() * kParticlePi);
        const float a1 = 2.0f * (emitter.random.draw() * kParticlePi);
        const float lo = radiusMin.sample(emitter.normalizedTime());
        const float hi = radiusMax.sample(emitter.normalizedTime());
        const float radius = lo + (hi - lo) * emitter.random.draw();
        // a0 turns around the z axis and a1 tilts out of the xy plane: a1 at a quarter turn puts
        // the particle straight up at the full radius.
        offset = {std::cos(a0) * std::cos(a1) * radius, std::sin(a0) * std::cos(a1) * radius, std::sin(a1) * radius};
    } else {
        return;
    }
    // Both points move together, which keeps the velocity. Moving position alone would turn the
    // offset into speed.
    particle.position = particle.position + offset;
    particle.previousPosition = particle.previousPosition + offset;
}

void RadialSpawnModule::initParticle(Particle& particle, Emitter& emitter, float& directionAngle) {
    const float t = emitter.normalizedTime();
    const float s = angleStart.sample(t);
    const float e = angleEnd.sample(t);
    const float arc = e - s;
    float offset = 0.0f;
    if (randomAngle) {
        offset = arc * emitter.random.draw();
    } else {
        // Converting a float that does not fit the integer is undefined, so the range is tested
        // first; NaN fails the test too and gives 0. The arc is cut to whole degrees.
        int64_t k = (arc > -2147483648.0f && arc < 2147483648.0f) ? static_cast<int64_t>(arc) : 0;
        if (k == 0) {
            // k is a divisor below and must not be 0. With 1 the remainder is 0, so the particle
            // starts at angleStart.
            k = 1;
        }
        const int64_t maxCount = emitter.maxParticles;
        // Spreads successive spawn indices evenly over the arc. For an arc of 360 and 8 particles,
        // index 3 gives 3 * 360 / 8 = 135 degrees; index 9 gives 405, which wraps to 45.
        const int64_t quotient = maxCount != 0 ? (static_cast<int64_t>(particle.spawnIndex) * k) / maxCount : 0;
        offset = static_cast<float>(quotient % k);
    }
    const float theta = (s + offset) / 180.0f * kParticlePi;
    const float dx = std::cos(theta), dy = std::sin(theta);
    // The draws go to planar speed, vertical speed and radius, in this order and after the
    // optional angle draw. Reordering them changes what a given random sequence produces.
    const float rs = emitter.random.draw();
    const float rz = emitter.random.draw();
    const float rr = emitter.random.draw();
    const float rMin = radiusMin.sample(t), rMax = radiusMax.sample(t);
    const float radius = rMin + (rMax - rMin) * rr;
    particle.position.x += dx * radius;
    particle.position.y += dy * radius;
    const float pMin = planarSpeedMin.sample(t), pMax = planarSpeedMax.sample(t);
    const float u = pMin + (pMax - pMin) * rs;
    // previousPosition is assigned from the new position, not shifted, so a velocity set by an
    // earlier module is replaced. Modules running later add to this one.
    particle.previousPosition.x = particle.position.x - dx * u * emitter.stepLength;
    particle.previousPosition.y = particle.position.y - dy * u * emitter.stepLength;
    const float vMin = verticalSpeedMin.sample(t), vMax = verticalSpeedMax.sample(t);
    const float w = vMin + (vMax - vMin) * rz;
    particle.previousPosition.z = particle.position.z - w * emitter.stepLength;
    directionAngle = theta;
}

void InitialVelocityModule::initParticle(Particle& particle, Emitter& emitter, float&) {
    const float t = emitter.normalizedTime();
    const Vector3 v0 = velocity.sample(t);
    const Vector3 spread = velocitySpread.sample(t);
    const float r0 = emitter.random.draw(), r1 = emitter.random.draw(), r2 = emitter.random.draw();
    // With draws from 0 to 1 each axis varies by a quarter of its spread either way: velocity 10
    // and spread 4 give 9 to 11.
    const Vector3 v{v0.x + spread.x * 0.5f * (r0 - 0.5f), v0.y + spread.y * 0.5f * (r1 - 0.5f),
                    v0.z + spread.z * 0.5f * (r2 - 0.5f)};
    // Subtracting from the existing value adds this velocity to whatever the particle already has.
    particle.previousPosition = particle.previousPosition - v * emitter.stepLength;
}

void ConeVelocityModule::initParticle(Particle& particle, Emitter& emitter, float&) {
    const float t = emitter.normalizedTime();
    Vector3 d = direction.sample(t);
    const float speed = velocity.sample(t);
    const float angle = coneAngle.sample(t);
    const float spread = velocitySpread.sample(t);
    const float r1 = emitter.random.draw();
    // Here the whole spread applies in both directions: speed 10, spread 2 and r1 = 0.25 give 10 +
    // 2 * -0.5 = 9.
    const float q = speed + spread * (2.0f * r1 - 1.0f);
    d = normalizeSmall(d);
    Vector3 axis{1.0f, 0.0f, 0.0f};
    // Crossing d with an axis almost equal to it would give a vector near zero and no usable
    // sideways direction, so the y axis stands in when d is close to +x.
    if (lengthSquared(d - axis) < 0.001f) {
        axis = {0.0f, 1.0f, 0.0f};
    }
    const Vector3 p = normalizeSmall(d.cross(axis));
    const Vector3 b = p.cross(d);
    // coneAngle is the full opening in degrees, hence the half.
    const float c0 = std::cos(angle / 180.0f * kParticlePi * 0.5f);
    const float r2 = emitter.random.draw(), r3 = emitter.random.draw();
    const float phi = r2 * 6.2831855f;
    // Choosing the cosine evenly, not the angle, spreads directions evenly over the cone's cap. An
    // opening of 90 gives c0 = 0.707, and r3 = 0.5 then gives c = 0.854, about 31 degrees off the
    // axis.
    const float c = c0 + (1.0f - c0) * r3;
    // Rounding can push c slightly above 1; the clamp keeps the square root from returning NaN.
    const float s = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
    const Vector3 v = d * c + p * (std::cos(phi) * s) + b * (std::sin(phi) * s);
    particle.previousPosition = particle.previousPosition - v * (q * emitter.stepLength);
}

void TangentialVelocityModule::initParticle(Particle& particle, Emitter& emitter, float&) {
    const float t = emitter.normalizedTime();
    const float speed = velocity.sample(t);
    const float spread = velocitySpread.sample(t);
    // A quarter turn from the particle's offset in the xy plane: position (2, 0) gives direction
    // (0, -1). It reads the position, so modules that place the particle must have run before.
    const Vector3 d = normalizeSmall(Vector3{particle.position.y, -particle.position.x, 0.0f});
    const float r = emitter.random.draw();
    const float q = speed + spread * 0.5f * (r - 0.5f);
    particle.previousPosition = particle.previousPosition - d * q;
}

// --- forces and constraints ---

void DragModule::applyForces(Particle* first, Particle* last, Vector3* forcesFirst, Vector3* forcesLast, Emitter&,
                             float t, float) {
    const float k = dragCoefficient.sample(t);
    // Particles and forces are walked in pairs, and the loop ends with the shorter range.
    for (; first != last && forcesFirst != forcesLast; ++first, ++forcesFirst) {
        // Points against the motion, so the force brakes. Its size is half the coefficient times
        // the squared distance moved in the step: coefficient 2 and distance 0.1 give 0.01.
        const Vector3 d = first->previousPosition - first->position;
        const float squared = lengthSquared(d);
        if (squared <= 9.9999994e-11f) {
            continue;
        }
        const float length = std::sqrt(squared);
        *forcesFirst = *forcesFirst + normalizeSmall(d) * ((0.5f * k * length) * length);
    }
}

void NoiseForceModule::applyForces(Particle* first, Particle* last, Vector3* forcesFirst, Vector3* forcesLast,
                                   Emitter&, float t, float) {
    const float f = frequency.sample(t);
    const float a = strength.sample(t);
    for (; first != last && forcesFirst != forcesLast; ++first, ++forcesFirst) {
        const Vector3& p = first->position;
        const Vector3 g = noise3(0, f * p.x, f * p.y, f * p.z);
        // This is the cross product of g with (1, 1, 1), so the push is perpendicular to the noise
        // vector and its components sum to zero. Normalizing leaves the size to strength alone.
        const Vector3 v = normalizeNonZero(Vector3{g.y - g.z, g.z - g.x, g.x - g.y});
        *forcesFirst = *forcesFirst + v * a;
    }
}

void AttractorModule::applyForces(Particle* first, Particle* last, Vector3* forcesFirst, Vector3* forcesLast,
                                  Emitter& emitter, float t, float) {
    Vector3 target0 = target.sample(t);
    if (relativeToEmitter) {
        // Only the emitter's translation is added; its rotation and scale do not affect the
        // target.
        target0 = target0 + Vector3{emitter.transform.m[12], emitter.transform.m[13], emitter.transform.m[14]};
    }
    const float ks = stiffness.sample(t);
    const float kd = damping.sample(t);
    for (; first != last && forcesFirst != forcesLast; ++first, ++forcesFirst) {
        // A damped spring: the first term pulls towards the target, the second opposes the last
        // movement. With stiffness 2, damping 5, an offset of 3 and a move of 0.1 away from the
        // target, the force is -6 - 0.5 = -6.5.
        const Vector3& p = first->position;
        *forcesFirst = *forcesFirst + (p - target0) * (-ks) + (first->previousPosition - p) * kd;
    }
}

void VortexModule::applyForces(Particle* first, Particle* last, Vector3*, Vector3*, Emitter&, float t, float) {
    const float k = strength.sample(t);
    for (; first != last; ++first) {
        // The angle is in degrees and shrinks with height: strength 10 at z = 0.99 turns by 1
        // degree. Below z = -0.01 the turn reverses.
        const float angle = k * (1.0f / (first->position.z + 0.01f)) * 0.1f;
        if (!std::isfinite(angle)) {
            continue; // exactly at the singular height: left alone
        }
        const Matrix4 r = Matrix4::rotationDegrees(Vector3{0.0f, 0.0f, 1.0f}, angle);
        // Both points are rotated, so the velocity turns with the particle and keeps its length.
        // The force array is not used.
        first->position = r.transformPoint(first->position);
        first->previousPosition = r.transformPoint(first->previousPosition);
    }
}

void FrictionModule::applyForces(Particle* first, Particle* last, Vector3*, Vector3*, Emitter&, float t, float step) {
    const Vector3 c = deceleration.sample(t);
    const float cv[3] = {c.x, c.y, c.z};
    for (; first != last; ++first) {
        const Vector3 d = first->position - first->previousPosition;
        const Vector3 n = normalizeSmall(Vector3{c.x * d.x, c.y * d.y, c.z * d.z});
        const float dv[3] = {d.x, d.y, d.z};
        const float nv[3] = {n.x, n.y, n.z};
        float* q[3] = {&first->previousPosition.x, &first->previousPosition.y, &first->previousPosition.z};
        const float p[3] = {first->position.x, first->position.y, first->position.z};
        for (int i = 0; i < 3; ++i) {
            // Shortens the movement on each axis by deceleration times step squared, weighted by
            // direction. For motion along x with deceleration 10 and step 0.05, a movement of 0.1
            // becomes 0.075.
            float next = dv[i] - cv[i] * nv[i] * step * step;
            // Friction may stop an axis but not reverse it: in the same case a movement of 0.02
            // would become -0.005 and is set to 0.
            if ((next < 0.0f) != (dv[i] < 0.0f)) {
                next = 0.0f;
            }
            *q[i] = p[i] - next;
        }
    }
}

void GroundBounceModule::afterIntegrate(Particle* first, Particle* last, float t, float) {
    const float e = bounciness.sample(t);
    const float h = 1.0f - friction.sample(t);
    for (; first != last; ++first) {
        Vector3& p = first->position;
        Vector3& q = first->previousPosition;
        if (p.z < 0.0f) {
            // Mirrors both heights and scales them, which turns the fall into a rise. With
            // bounciness 0.5, a move from 0.3 to -0.2 becomes one from -0.15 to 0.1, so -0.5 turns
            // into +0.25.
            p.z = e * (-p.z);
            q.z = e * (-q.z);
            // Pulls the previous point towards the current one, leaving the fraction h of the
            // sideways movement: friction 0.2 keeps 80 percent.
            q.x = h * q.x + (1.0f - h) * p.x;
            q.y = h * q.y + (1.0f - h) * p.y;
        }
    }
}

void GroundClampModule::afterIntegrate(Particle* first, Particle* last, float, float) {
    for (; first != last; ++first) {
        if (first->position.z < 0.0f) {
            // previousPosition stays as it was, so part of the downward movement remains: a fall
            // from 0.3 to -0.2 still reads as -0.3 afterwards.
            first->position.z = 0.0f;
        }
    }
}

// Builds new modules on each call, so effects do not share running state. Only durationBase is set
// here; emitCount reads currentDuration, which reset derives from it when reseeding.
std::vector<std::shared_ptr<ParticleModule>> defaultEffectModules() {
    auto rateModule = std::make_shared<RateEmissionModule>();
    rateModule->rate.makeConstant(60.0f);
    rateModule->durationBase = 1.0f;
    auto cone = std::make_shared<ConeVelocityModule>();
    cone->velocity.makeConstant(10.0f);
    auto bounce = std::make_shared<GroundBounceModule>();
    return {rateModule, cone, bounce};
}

} // namespace ql
