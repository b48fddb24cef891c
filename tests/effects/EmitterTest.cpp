/*
 * Exercises the particle simulation at three levels: an Emitter advanced in fixed steps, single
 * modules called by hand on particle ranges, and a whole EffectInstance with its trails. The
 * emitter cases fill an EmitterSettings with modules, build the Emitter from it, drive it with
 * update (frame time) or step (one fixed step) and then read its particle list. Velocity is
 * carried by the difference between position and previousPosition, so a particle with both equal
 * starts at rest. Many expected numbers rest on kEmitterStep being about 1/60 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/EffectInstance.h"
#include "effects/Emitter.h"
#include "effects/ParticleModules.h"

namespace ql {
namespace {

// Records what the emitter reports: the index passed with each death, in order, and the number of
// simulation steps, one update call per step. The margin is handed back through deathAgeMargin, so
// a case can make particles outlive their lifetime.
class CountingListener : public ParticleListener {
public:
    void onParticleDied(Emitter&, int32_t index, const Particle&) override { died.push_back(index); }
    void update(uint32_t, const std::vector<Particle>&, float) override { ++steps; }
    float deathAgeMargin() const override { return margin; }
    std::vector<int32_t> died;
    int steps = 0;
    float margin = 0.0f;
};

// Steps run ahead of the frame time: 0.01 s already takes one step of about 0.0167 s, 0.02 s takes
// a second, 0.03 s is still covered by those two (0.033 s), and 0.04 s needs a third. A 5 s frame
// stops at 121 steps, about 2 s, instead of 300. Not-a-number and infinity end at the same cap,
// while zero and negative frames add no step.
TEST(EmitterTest, FixedStepsPerFrame) {
    struct Case {
        std::vector<float> frames;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {{0.01f, 0.01f, 0.01f, 0.01f}, {1, 1, 0, 1}},
        {{5.0f}, {121}},
        {{NAN}, {121}},
        {{INFINITY}, {121}},
        {{0.0f, -1.0f}, {0, 0}},
    };
    for (const Case& c : cases) {
        Emitter emitter{EmitterSettings{}};
        CountingListener listener;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // The listener counts across the frames of a case, so a frame is judged by the
            // difference it makes.
            const int before = listener.steps;
            emitter.update(listener, c.frames[i]);
            EXPECT_EQ(listener.steps - before, c.steps[i]) << i;
        }
    }
}

// Time counts from the end of the start delay, is divided by the duration and held to 0..1: with
// delay 2 and duration 4, elapsed 4 gives (4 - 2) / 4 = 0.5 and 6.5 gives 1. The shorter of stop
// time and module duration applies: 1.5 / 3 for a stop at 3, 2.5 / 5 for a stop at 8. A stop of -1
// sets no limit, and without any duration the result is 1, not 0 / 0.
TEST(EmitterTest, NormalizedTime) {
    struct Case {
        float delay, stop, moduleDuration, elapsed, expected;
    };
    const Case cases[] = {
        {2, -1, 4, 1, 0}, {2, -1, 4, 4, 0.5f}, {2, -1, 4, 6.5f, 1}, {0, 3, 5, 1.5f, 0.5f}, {0, 8, 5, 2.5f, 0.5f},
        {0, -1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        EmitterSettings settings;
        settings.startDelay = c.delay;
        settings.stopTime = c.stop;
        auto burst = std::make_shared<BurstEmissionModule>();
        if (c.moduleDuration > 0) {
            // A burst module lasts one step longer than its last burst time, so that step is taken
            // off here to arrive at moduleDuration. The count of 0 keeps the burst from spawning.
            burst->bursts.push_back({c.moduleDuration - kEmitterStep, 0});
            settings.modules.push_back(burst);
        }
        Emitter emitter(settings);
        emitter.elapsed = c.elapsed;
        EXPECT_NEAR(emitter.normalizedTime(), c.expected, 1e-5f) << c.delay << " " << c.elapsed;
    }
}

// A reported index refers to the list as it stands after the earlier deaths of the same pass.
// Particles 1 and 3 die, but 3 has moved down to 2 by then, hence {1, 2}. A listener that erases
// the same index from a parallel list therefore stays aligned. The survivors 0, 2 and 4 keep their
// order.
TEST(EmitterTest, DeathsCompactInOrder) {
    EmitterSettings settings;
    settings.maxParticles = 5;
    Emitter emitter(settings);
    CountingListener listener;
    const float lifetimes[5] = {10, 0.01f, 10, 0.01f, 10};
    for (int i = 0; i < 5; ++i) {
        Particle p;
        p.lifetime = lifetimes[i];
        p.spawnIndex = static_cast<uint32_t>(i);
        emitter.particles.push_back(p);
    }
    emitter.ageParticles(listener);
    EXPECT_EQ(listener.died, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(emitter.particles.size(), 3u);
    EXPECT_EQ(emitter.particles[1].spawnIndex, 2u);
    EXPECT_EQ(emitter.particles[2].spawnIndex, 4u);
}

// The margin is added to the lifetime: 1.0 s lives about 60 steps, and with 0.5 s more about 90. A
// lifetime of zero or not-a-number ends at the first ageing instead of leaving a particle that
// never dies. The tolerance of one step absorbs rounding in the summed age.
TEST(EmitterTest, LifetimeAndMargin) {
    struct Case {
        float lifetime, margin;
        int stepsAlive;
    };
    const Case cases[] = {{1.0f, 0.0f, 60}, {1.0f, 0.5f, 90}, {0.0f, 0.0f, 0}, {NAN, 0.0f, 0}};
    for (const Case& c : cases) {
        Emitter emitter{EmitterSettings{}};
        CountingListener listener;
        listener.margin = c.margin;
        Particle p;
        p.lifetime = c.lifetime;
        emitter.particles.push_back(p);
        int alive = 0;
        // The bound ends the loop should a particle never die; the count of 1000 then fails the
        // check below.
        while (!emitter.particles.empty() && alive < 1000) {
            emitter.ageParticles(listener);
            if (!emitter.particles.empty()) {
                ++alive;
            }
        }
        EXPECT_NEAR(alive, c.stepsAlive, 1) << c.lifetime << " " << c.margin;
    }
}

// At 60 per second one step is worth one particle. A negative maxParticles leaves no room at all,
// and a negative rate spawns nothing.
TEST(EmitterTest, SpawnCappedAtFreeCapacity) {
    struct Case {
        int32_t maxParticles;
        float rate;
        size_t expected;
    };
    // An infinite rate makes a curve of not-a-number values (nothing spawns); huge rates stop at the cap.
    const Case cases[] = {{10, 60.0f, 1}, {10, INFINITY, 0}, {10, 1e30f, 10}, {-5, 60.0f, 0}, {3, -1.0f, 0}};
    for (const Case& c : cases) {
        EmitterSettings settings;
        settings.maxParticles = c.maxParticles;
        auto rate = std::make_shared<RateEmissionModule>();
        rate->looping = true;
        rate->rate.makeConstant(c.rate);
        settings.modules.push_back(rate);
        Emitter emitter(settings);
        CountingListener listener;
        emitter.step(listener);
        EXPECT_EQ(emitter.particles.size(), c.expected) << c.rate;
        emitter.step(listener); // the endless rate keeps within the cap
        // The bound comes from capacity() because the raw maxParticles of -5 would become a huge
        // size_t and the comparison would prove nothing.
        EXPECT_LE(emitter.particles.size(), static_cast<size_t>(settings.capacity()));
    }
}

// Bursts sharing a time add up: 5 + 2 at time 0, then 3 more once 0.5 s has passed, 10 in all. The
// module's duration is its last burst time plus one step, so that the final burst still falls
// inside it.
TEST(EmitterTest, BurstsAndRate) {
    EmitterSettings settings;
    settings.maxParticles = 1000;
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts = {{0.0f, 5}, {0.0f, 2}, {0.5f, 3}};
    settings.modules.push_back(burst);
    Emitter emitter(settings);
    CountingListener listener;
    emitter.step(listener);
    EXPECT_EQ(emitter.particles.size(), 7u);
    EXPECT_NEAR(burst->duration(emitter), 0.5f + kEmitterStep, 1e-6f);
    emitter.update(listener, 1.0f);
    EXPECT_EQ(emitter.particles.size(), 10u);

    EmitterSettings rateSettings;
    rateSettings.maxParticles = 1000;
    rateSettings.modules.push_back(std::make_shared<RateEmissionModule>());
    // The cast is valid because the only module in the list was created as a RateEmissionModule
    // just above. The two updates cover twice this duration.
    static_cast<RateEmissionModule&>(*rateSettings.modules[0]).durationBase = 1.0f;
    Emitter rateEmitter(rateSettings);
    rateEmitter.update(listener, 1.0f);
    rateEmitter.update(listener, 1.0f);
    EXPECT_NEAR(static_cast<double>(rateEmitter.particles.size()), 60.0, 1.0);
}

// With equal seeds the two emitters must agree bit for bit, so the positions are compared without
// a tolerance. Stepping them in turn would expose random state shared between them, since one
// emitter's draws would then shift the other's.
TEST(EmitterTest, SameSeedSameParticles) {
    EmitterSettings settings;
    settings.maxParticles = 200;
    settings.modules = defaultEffectModules();
    auto shape = std::make_shared<SpawnShapeModule>();
    shape->shapeMode = 2;
    shape->radiusMax.makeConstant(3.0f);
    settings.modules.push_back(shape);
    settings.modules.push_back(std::make_shared<NoiseForceModule>());
    Emitter a(settings);
    Emitter b(settings);
    // The seed has to match before the restarts, which put the draw counter back to zero; from
    // there both emitters draw the same sequence.
    b.random.seed = a.random.seed;
    b.restart(false, true, true);
    a.restart(false, true, true);
    ParticleListener none;
    for (int i = 0; i < 30; ++i) {
        a.step(none);
        b.step(none);
    }
    ASSERT_EQ(a.particles.size(), b.particles.size());
    for (size_t i = 0; i < a.particles.size(); ++i) {
        EXPECT_EQ(a.particles[i].position.x, b.particles[i].position.x);
        EXPECT_EQ(a.particles[i].position.z, b.particles[i].position.z);
    }
}

// From rest, one step moves the particle by gravity times the step squared, 10 / 3600 or about
// 0.0028, for either mass. A free fall from height 1 takes about 0.45 s, so 200 further steps run
// well past the impact and the clamp has to hold.
TEST(EmitterTest, GravityScaledByMassAndGround) {
    for (float mass : {1.0f, 2.0f}) {
        EmitterSettings settings;
        settings.mass = mass;
        settings.gravity.makeConstant(Vector3{0, 0, -10});
        settings.modules.push_back(std::make_shared<GroundClampModule>());
        Emitter emitter(settings);
        Particle p;
        // Long enough to outlast the 201 steps, since the checks index particle 0 directly.
        p.lifetime = 100;
        p.position = p.previousPosition = {0, 0, 1};
        emitter.particles.push_back(p);
        ParticleListener none;
        emitter.step(none);
        EXPECT_NEAR(emitter.particles[0].position.z, 1.0f - 10.0f * kEmitterStep * kEmitterStep, 1e-6f) << mass;
        for (int i = 0; i < 200; ++i) {
            emitter.step(none);
        }
        EXPECT_GE(emitter.particles[0].position.z, 0.0f);
    }
}

TEST(EmitterTest, AutoRestartAndFollowEmitter) {
    EmitterSettings settings;
    settings.maxParticles = 50;
    settings.autoRestart = true;
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts = {{0.0f, 3}};
    settings.modules.push_back(burst);
    Emitter emitter(settings);
    ParticleListener none;
    emitter.step(none); // burst, then t = 1 after one step length: restart with live particles kept
    EXPECT_EQ(emitter.particles.size(), 3u);
    EXPECT_EQ(emitter.spawnCounter, 0u);
    EXPECT_EQ(emitter.random.counter, 0u); // the restart reset the draw counter (the three lifetimes drew 3)
    emitter.step(none);
    EXPECT_EQ(emitter.particles.size(), 6u);
    // Numbering starts over with the restart, so a spawnIndex is not unique among live particles.
    EXPECT_EQ(emitter.particles[3].spawnIndex, 0u);

    EmitterSettings pinned;
    pinned.followEmitter = true;
    pinned.spawnOrigin = {1, 0, 0};
    pinned.maxParticles = 2;
    pinned.modules.push_back(burst);
    Emitter follower(pinned);
    follower.step(none);
    // Element 12 is the x translation. The particles already spawned at x = 1 must follow to 1 +
    // 10 = 11, not just those spawned later.
    follower.transform.m[12] = 10.0f;
    follower.step(none);
    ASSERT_EQ(follower.particles.size(), 2u);
    for (const Particle& p : follower.particles) {
        EXPECT_FLOAT_EQ(p.position.x, 11.0f);
    }
    Matrix4 shift;
    shift.m[14] = 2.0f;
    Vector3 point{1, 2, 3};
    // The function changes the point and also returns its new z, 3 + 2 = 5. Only z moves, as a new
    // Matrix4 is the identity.
    EXPECT_FLOAT_EQ(transformPointInPlace(shift, point), 5.0f);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
}

// The modules are called without a running emitter; particles and forces are passed as parallel
// begin and end pointers. The attractor acts like a spring: stiffness 1 at distance 1 from the
// origin gives a force of -1.
TEST(ModuleTest, ForceExamples) {
    EmitterSettings settings;
    settings.maxParticles = 4;
    Emitter emitter(settings);
    Particle p;
    p.position = p.previousPosition = {1, 0, 0};
    Vector3 force;
    AttractorModule attractor;
    attractor.stiffness.makeConstant(1.0f);
    attractor.applyForces(&p, &p + 1, &force, &force + 1, emitter, 0.0f, kEmitterStep);
    EXPECT_FLOAT_EQ(force.x, -1.0f);
    DragModule drag; // at rest: skipped
    drag.dragCoefficient.makeConstant(5.0f);
    Vector3 dragForce;
    drag.applyForces(&p, &p + 1, &dragForce, &dragForce + 1, emitter, 0.0f, kEmitterStep);
    EXPECT_EQ(dragForce.x, 0.0f);
    VortexModule vortex;
    vortex.strength.makeConstant(3.0f);
    Particle singular;
    singular.position = {1, 1, -0.01f};
    // The force range is null here, and the check looks at the particle's own position.
    vortex.applyForces(&singular, &singular + 1, nullptr, nullptr, emitter, 0.0f, kEmitterStep);
    EXPECT_TRUE(std::isfinite(singular.position.x));
    GroundBounceModule bounce;
    bounce.bounciness.makeConstant(1.0f);
    Particle falling;
    falling.position = {0, 0, -0.1f};
    falling.previousPosition = {0, 0, 0.1f};
    // Both positions are mirrored at the ground plane: moving from 0.1 to -0.1 becomes moving from
    // -0.1 to 0.1. The implied velocity turns from -0.2 to +0.2 per step, with nothing lost at
    // bounciness 1.
    bounce.afterIntegrate(&falling, &falling + 1, 0.0f, kEmitterStep);
    EXPECT_FLOAT_EQ(falling.position.z, 0.1f);
    EXPECT_FLOAT_EQ(falling.previousPosition.z, -0.1f);
}

// 360 degrees shared by a capacity of 36 gives 10 degrees per spawn index, returned in mark as
// radians. Index 36 wraps round to the angle of index 0.
TEST(ModuleTest, SpawnExamples) {
    EmitterSettings settings;
    settings.maxParticles = 36;
    auto radial = std::make_shared<RadialSpawnModule>();
    radial->angleEnd.makeConstant(360.0f);
    settings.modules.push_back(radial);
    auto shape = std::make_shared<SpawnShapeModule>();
    shape->shapeMode = 1;
    // Equal radii leave no random spread in distance, so the point must lie at 2 whatever angle is
    // drawn.
    shape->radiusMin.makeConstant(2.0f);
    shape->radiusMax.makeConstant(2.0f);
    Emitter emitter(settings);
    for (uint32_t index : {0u, 1u, 2u, 36u}) {
        Particle p;
        p.spawnIndex = index;
        float mark = 0.0f;
        radial->initParticle(p, emitter, mark);
        EXPECT_NEAR(mark, static_cast<float>(index % 36) * 10.0f / 180.0f * kParticlePi, 1e-5f);
    }
    Particle onCircle;
    shape->placeParticle(onCircle, emitter);
    EXPECT_NEAR(std::sqrt(lengthSquared(onCircle.position)), 2.0f, 1e-5f);
    EXPECT_EQ(onCircle.position.z, 0.0f);
    ConeVelocityModule cone;
    cone.coneAngle.makeConstant(0.0f);
    // 60 units per second is 1 unit per step. The launch speed is stored by setting
    // previousPosition one step behind, at z = -1.
    cone.velocity.makeConstant(60.0f);
    Particle launched;
    float mark0 = 0.0f;
    cone.initParticle(launched, emitter, mark0);
    EXPECT_NEAR(launched.previousPosition.z, -1.0f, 1e-5f);
    EXPECT_NEAR(launched.previousPosition.x, 0.0f, 1e-5f);
}

TEST(EffectInstanceTest, TrailsAndRotation) {
    EmitterSettings settings;
    settings.maxParticles = 4;
    settings.lifetimeBase.makeConstant(1.0f);
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts = {{0.0f, 1}};
    settings.modules.push_back(burst);
    ParticleVisualSettings visuals;
    visuals.trailsEnabled = true;
    visuals.trailLength = 0.5f;
    EffectInstance instance(settings, visuals);
    // The length over the step, truncated: the float quotient 29.999998 keeps 29 points.
    EXPECT_EQ(trailCapacity(0.5f, kEmitterStep), 29u);
    EXPECT_EQ(trailCapacity(0.1f, 0.1f / 3.0f), 3u);
    EXPECT_EQ(trailCapacity(0.55f, 0.1f), 5u);
    // About 45 steps, more than the 29 points the trail holds, so the count must stop at its
    // capacity.
    instance.update(0.75f);
    ASSERT_EQ(instance.listener.trails.size(), 1u);
    EXPECT_EQ(instance.listener.trails[0].count, 29);
    instance.update(2.0f);
    EXPECT_TRUE(instance.isFinished());
    EXPECT_TRUE(instance.listener.visuals.empty());

    EmitterSettings velocitySettings;
    auto initial = std::make_shared<InitialVelocityModule>();
    initial->velocity.makeConstant(Vector3{1, 0, 0});
    velocitySettings.modules.push_back(initial);
    EffectInstance turned(velocitySettings, ParticleVisualSettings{});
    turned.rotateDegrees(90);
    const Vector3 v = findModuleOfKind<InitialVelocityModule>(turned.emitter)->velocity.sample(0.5f);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);
    EXPECT_EQ(initial->velocity.sample(0.0f).x, 1.0f); // the definition's module is untouched
    // The vector has length 5. Setting a direction afterwards keeps that length and replaces only
    // the heading, so y becomes 5.
    turned.setVector(Vector3{3, 4, 0});
    turned.setDirection(Vector3{0, 1, 0});
    EXPECT_NEAR(findModuleOfKind<InitialVelocityModule>(turned.emitter)->velocity.sample(0.0f).y, 5.0f, 1e-5f);
}

// Gravity pulls every particle alike; a mass of 0 (what a file without one reads), below 0 or not a number
// counts as 1 instead of turning positions into not-a-number.
TEST(EmitterTest, GravityWhateverTheStoredMass) {
    for (float mass : {1.0f, 2.0f, 0.0f, -3.0f, NAN}) {
        EmitterSettings settings;
        settings.mass = mass;
        settings.gravity.makeConstant(Vector3{0, 0, -6});
        auto burst = std::make_shared<BurstEmissionModule>();
        burst->bursts.push_back(Burst{0.0f, 1});
        settings.modules.push_back(burst);
        Emitter emitter(settings);
        CountingListener listener;
        emitter.update(listener, 0.5f);
        ASSERT_EQ(emitter.particles.size(), 1u) << mass;
        const Vector3 p = emitter.particles[0].position;
        EXPECT_TRUE(std::isfinite(p.z)) << mass;
        // Dividing by a mass of 2 would give only about -0.375 and miss this bound.
        EXPECT_LT(p.z, -0.5f) << mass;
        EXPECT_GT(p.z, -1.0f) << mass; // about -6/2 t^2 = -0.75
        EXPECT_EQ(p.x, 0.0f) << mass;
    }
}

} // namespace
} // namespace ql
