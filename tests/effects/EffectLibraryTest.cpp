/*
 * Saves effect definitions, reads them back and checks what survives, and exercises the name tree
 * that libraries hang in. fillSample and expectSample are a pair: the first builds a definition,
 * the second checks it after a load, so a change to one needs the matching change in the other.
 * Further tests feed damaged or older documents to the readers and look at which definitions and
 * modules remain and whether errors were reported. Libraries given a dotted path join the one
 * EffectRegistry tree, which the fixture shuts down after each test. One test also plays the
 * shipped effects step by step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "effects/EffectLibrary.h"
#include "effects/ParticleModules.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace ql {
namespace {

class EffectLibraryTest : public ::testing::Test {
protected:
    // Runs after the test body, when the libraries local to it are already destroyed. The tree is
    // reached through a static instance, so without this, folders left by one test would still be
    // there for the next.
    void TearDown() override { EffectRegistry::shutdown(); }
};

// A definition that touches every saved shape: curves of all three forms, bursts, a zero constant over a
// non-zero default, a vector, strings and flags.
void fillSample(EffectDefinition& d) {
    d.definitionText = String("sparks");
    d.emitterSettings.maxParticles = 64;
    d.emitterSettings.startDelay = 0.25f;
    d.emitterSettings.lifetimeBase = ScalarCurve(0.1f, 0.2f, 0.8f, 0.9f, 1.0f, 3.0f);
    d.emitterSettings.spawnOrigin = {1, 2, 3};
    d.emitterSettings.gravity.makeConstant(Vector3{0, 0, -9.8f});
    d.emitterSettings.autoRestart = true;
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts = {{0.0f, 10}, {0.5f, 4}};
    auto rate = std::make_shared<RateEmissionModule>();
    rate->rate.makeConstant(0.0f); // default 60: the zero must survive
    rate->looping = true;
    auto cone = std::make_shared<ConeVelocityModule>();
    cone->velocity = ScalarCurve(kCurveDefaultLow, kCurveDefaultLow, kCurveDefaultHigh, kCurveDefaultHigh, 5, 8);
    // expectSample finds these modules by position and casts them by it, so the order is part of
    // the sample.
    d.emitterSettings.modules = {burst, rate, cone, std::make_shared<GroundClampModule>()};
    d.visualSettings.trailsEnabled = true;
    d.visualSettings.trailLength = 0.5f;
    d.visualSettings.image = "spark.png";
    d.visualSettings.colorOverLife = Vector3Curve(0.0f, 0.0f, 1.0f, 1.0f, Vector3{1, 0.5f, 0}, Vector3{0, 0, 1});
}

// A failed ASSERT in here leaves only this function, not the test that called it. It stops the
// indexing below from running past a module list that came back too short.
void expectSample(const EffectDefinition& d) {
    EXPECT_EQ(std::string(d.definitionText.c_str()), "sparks");
    const EmitterSettings& e = d.emitterSettings;
    EXPECT_EQ(e.maxParticles, 64);
    EXPECT_FLOAT_EQ(e.startDelay, 0.25f);
    EXPECT_TRUE(e.lifetimeBase == ScalarCurve(0.1f, 0.2f, 0.8f, 0.9f, 1.0f, 3.0f));
    EXPECT_FLOAT_EQ(e.spawnOrigin.z, 3.0f);
    EXPECT_FLOAT_EQ(e.gravity.sample(0.5f).z, -9.8f);
    EXPECT_TRUE(e.autoRestart);
    ASSERT_EQ(e.modules.size(), 4u);
    EXPECT_STREQ(e.modules[0]->typeName(), BurstEmissionModule::kTypeName);
    EXPECT_EQ(static_cast<const BurstEmissionModule&>(*e.modules[0]).bursts, (std::vector<Burst>{{0.0f, 10}, {0.5f, 4}}));
    const auto& rate = static_cast<const RateEmissionModule&>(*e.modules[1]);
    EXPECT_EQ(rate.rate.sample(0.0f), 0.0f);
    EXPECT_TRUE(rate.looping);
    // The end of the curve must give its high value, 8; a curve that fell back to a constant 5
    // would fail here.
    EXPECT_FLOAT_EQ(static_cast<const ConeVelocityModule&>(*e.modules[2]).velocity.sample(1.0f), 8.0f);
    EXPECT_STREQ(e.modules[3]->typeName(), GroundClampModule::kTypeName);
    EXPECT_TRUE(d.visualSettings.trailsEnabled);
    EXPECT_EQ(d.visualSettings.image, "spark.png");
    EXPECT_FLOAT_EQ(d.visualSettings.colorOverLife.sample(1.0f).z, 1.0f);
}

TEST_F(EffectLibraryTest, RoundTripsThroughJsonAndFlexBuffers) {
    test::TempDir dir;
    {
        EffectLibrary library(false, dir.file("lib"));
        fillSample(*library.createEmptyObject("Sparks"));
        library.createObject("smoke");
        ASSERT_TRUE(library.save());
        ASSERT_TRUE(library.saveCompressedFlexBuffer());
        // The plain binary form holds one more entry, so that the test sees which file was read.
        library.createObject("extra");
        ASSERT_TRUE(library.saveFlexBuffer());
    }
    // Names come back sorted without regard to case: "smoke" precedes "Sparks" because m comes
    // before p. A plain byte comparison would put the capital S first.
    const std::vector<std::string> two{"smoke", "Sparks"};
    const std::vector<std::string> three{"extra", "smoke", "Sparks"};
    const struct {
        const char* remove;
        const std::vector<std::string>* names;
    } steps[] = {{"", &two}, {".flexz", &three}, {".flex", &two}};
    for (const auto& step : steps) {
        if (step.remove[0] != '\0') {
            std::remove(dir.file(std::string("lib") + step.remove).c_str());
        }
        EffectLibrary loaded(false, dir.file("lib"));
        loaded.load();
        EXPECT_EQ(loaded.names(), *step.names) << step.remove;
        ASSERT_NE(loaded.find("SPARKS"), nullptr);
        expectSample(*loaded.find("sparks"));
        // This definition came from createObject(), which starts it with three modules; they must
        // be stored like those set by hand.
        EXPECT_EQ(loaded.find("smoke")->emitterSettings.modules.size(), 3u);
    }
}

// The compressed form refuses what is not one whole frame of a FlexBuffers document.
TEST_F(EffectLibraryTest, DamagedCompressedFormsAreRefused) {
    EffectLibrary library(false, "unused");
    library.createObject("a");
    const std::vector<uint8_t> good = library.toCompressedFlexBuffer();
    // Keeps the cuts below in range: four bytes can be dropped and a middle byte exists.
    ASSERT_GT(good.size(), 8u);
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 4);
    std::vector<uint8_t> flipping = good;
    flipping[flipping.size() / 2] ^= 0x5A;
    // The loop below takes its element type from a braced list of pointers, which must all have
    // the same type. The bytes are therefore changed in a non-const vector and then copied to a
    // const one.
    const std::vector<uint8_t> flipped = flipping;
    const std::vector<uint8_t> garbage{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> empty;
    for (const auto* bytes : {&truncated, &flipped, &garbage, &empty}) {
        EXPECT_GE(test::errorsDuring([&] { EXPECT_FALSE(library.fromCompressedFlexBuffer(bytes->data(), bytes->size())); }),
                  1);
        // On the first pass the library still holds "a", so this also shows that a refused load
        // empties the library rather than keeping the old contents.
        EXPECT_TRUE(library.names().empty());
    }
    // The same library takes the undamaged bytes after four refusals, so a failed load leaves
    // nothing behind that blocks the next.
    EXPECT_TRUE(library.fromCompressedFlexBuffer(good.data(), good.size()));
    EXPECT_EQ(library.names(), std::vector<std::string>{"a"});
}

TEST_F(EffectLibraryTest, TreeNamesAndPaths) {
    EffectFolder& root = EffectRegistry::instance();
    // The last part of the dotted path names the library itself and the parts before it become
    // folders. The second library shares the folders "a" and "b" with this one.
    EffectLibrary a(false, "unused", "a.b.c");
    EffectLibrary d(false, "unused", "a.b.d");
    auto* b = dynamic_cast<EffectFolder*>(root.findChild("A")->findChild("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->findChild("c"), &a);
    EXPECT_EQ(b->findChild("D"), &d);

    a.createObject("fire");
    // A name differing only in case counts as taken: the call yields null and reports one error.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(a.createObject("FIRE"), nullptr); }), 1);
    a.createObject("B");
    a.createObject("a-first");
    EXPECT_EQ(a.names(), (std::vector<std::string>{"a-first", "B", "fire"}));
    auto* node = dynamic_cast<EffectObjectNode*>(a.findChild("fire"));
    ASSERT_NE(node, nullptr);
    // Creating definitions does not mark the library as modified; only a reported change does, as
    // the next steps show.
    EXPECT_FALSE(a.isModified());
    std::vector<bool> heard; // a second listener of the same handle hears every change after the node
    node->handle->addChangeCallback([&](bool changed) { heard.push_back(changed && a.isModified()); });
    node->handle->reportChanged(true);
    EXPECT_TRUE(a.isModified());
    node->handle->reportChanged(false);
    EXPECT_FALSE(a.isModified());
    // The first entry is true only if the library was already marked when this listener ran, so
    // the node's own listener must come first. The second is false because the reported value was
    // false, whatever the library said.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(a.findNodeForObject(node->definition()), node);

    EffectObjectNode* copy = a.duplicateObject(node, "fire2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->definition()->emitterSettings.modules.size(), 3u);
    // Modules are held by shared pointers, so copying the list alone would leave both definitions
    // editing the same modules. Differing pointers show that the copy has its own.
    EXPECT_NE(copy->definition()->emitterSettings.modules[0], node->definition()->emitterSettings.modules[0]);
    a.removeChild("FIRE2");
    EXPECT_EQ(a.find("fire2"), nullptr);
    a.removeObject(a.find("B"));
    EXPECT_EQ(a.names(), (std::vector<std::string>{"a-first", "fire"}));
    {
        EffectLibrary early(false, "unused", "a.b.early");
        EffectRegistry::shutdown(); // lets go of registered libraries instead of deleting them
        // These libraries are local variables. If the registry deleted them, they would be
        // destroyed a second time at the end of their scope.
        EXPECT_EQ(early.parent, nullptr);
        EXPECT_EQ(a.parent, nullptr);
    }

    // Fetched before the removal, since the name finds nothing afterwards. From then on the test
    // uses the pointer only as a key to search for and does not read through it.
    auto* fire = a.find("fire");
    a.removeChild("FIRE"); // by a name differing in case; the definition goes with its node
    EXPECT_EQ(a.findNodeForObject(fire), nullptr);

    // With true as the first argument the library does not stay in the tree although it names a
    // path, and save() still reports success.
    EffectLibrary assets(true, "ignored", "x.y");
    EXPECT_EQ(EffectRegistry::instance().findChild("x"), nullptr); // the emptied folder is gone again
    EXPECT_TRUE(assets.save());
}

TEST_F(EffectLibraryTest, DamagedDocumentsAreRefused) {
    struct Case {
        const char* json;
        // The number of definitions that must get through. Damage inside one entry costs at most
        // that entry: with "a" being a number and "b" sound, one remains. An unknown module or a
        // curve of three numbers does not cost the definition, while version 1 does, and "A" after
        // "a" is a second use of one name.
        size_t loaded;
    };
    const Case cases[] = {
        {"[]", 0},
        {"{\"effects\": 3}", 0},
        {"{\"effects\": {\"a\": 1, \"b\": {\"version\": 2}}}", 1},
        {"{\"effects\": {\"a\": {\"version\": 1}}}", 0},
        {"{\"effects\": {\"a\": {\"version\": 2, \"emitterSettings\": {\"modules\": [{\"type\": \"Nope\"}, {\"type\": \"DragModule\"}]}}}}", 1},
        {"{\"effects\": {\"a\": {\"version\": 2}, \"A\": {\"version\": 2}}}", 1},
        {"{\"effects\": {\"a\": {\"version\": 2, \"emitterSettings\": {\"lifetimeBase\": [1, 2, 3]}}}}", 1},
    };
    for (const Case& c : cases) {
        EffectLibrary library(false, "unused");
        std::unique_ptr<JsonNode> document(parseJson(String(c.json)));
        ASSERT_NE(document, nullptr) << c.json;
        test::errorsDuring([&] { library.fromJson(*document); });
        EXPECT_EQ(library.names().size(), c.loaded) << c.json;
        // The same document goes through the binary reader too, so both readers must keep the same
        // number of entries.
        const std::vector<uint8_t> flex = jsonToFlexBuffer(*document);
        test::errorsDuring([&] { library.fromFlexBuffer(flex.data(), flex.size()); });
        EXPECT_EQ(library.names().size(), c.loaded) << c.json;
    }
    EffectLibrary library(false, "unused");
    // Picks the case with the "Nope" module by its position, so a case inserted before it would
    // shift this index.
    std::unique_ptr<JsonNode> unknown(parseJson(String(cases[4].json)));
    library.fromJson(*unknown);
    // The definition keeps its DragModule; only the unknown entry is dropped.
    EXPECT_EQ(library.find("a")->emitterSettings.modules.size(), 1u);
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 0x24, 1};
    EXPECT_GE(test::errorsDuring([&] { EXPECT_FALSE(library.fromFlexBuffer(garbage, sizeof(garbage))); }), 1);
}

TEST_F(EffectLibraryTest, ModuleEntriesWithoutAKnownKindAreNotedAndLeftOut) {
    EffectLibrary library(false, "unused");
    std::unique_ptr<JsonNode> document(parseJson(String(
        R"({"effects": {"a": {"version": 2, "emitterSettings": {"modules":
            [{"type": "Nope"}, {}, {"type": "DragModule"}, {"type": ""}]}}}})")));
    ASSERT_NE(document, nullptr);
    // Has to exist before the load, because it gathers the lines logged from here on.
    const test::LoggedLines lines;
    test::errorsDuring([&] { library.fromJson(*document); });
    ASSERT_NE(library.find("a"), nullptr);
    const auto& modules = library.find("a")->emitterSettings.modules;
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_STREQ(modules[0]->typeName(), "DragModule");
    EXPECT_EQ(lines.holding("no module kind named"), 3u); // the unknown kind and both entries without one
}

TEST_F(EffectLibraryTest, OlderLayoutIsUpgraded) {
    struct Case {
        const char* json;
        std::vector<std::string> kinds;
        bool looping;
        float rate;
    };
    // These records have no version, and their module list stands beside emitterSettings instead
    // of inside it. Emission and shape settings become modules placed ahead of the listed ones. A
    // stored rate of 0 turns into 1000, and a record with emissionDuration 2 does not loop while
    // those without one do. In the last case the listed RadialSpawnModule takes over radiusMax, so
    // no SpawnShapeModule is added.
    const Case cases[] = {
        {R"({"emitterSettings": {"maxParticles": 30, "startDelay": 0.5, "shapeMode": 1, "radiusMax": 2, "rate": 0},
             "modules": [{"type": "DragModule"}]})",
         {"RateEmissionModule", "SpawnShapeModule", "DragModule"}, true, 1000.0f},
        // A record that never stored its rate emits at the older layout's default of 60 a second.
        {R"({"emitterSettings": {"maxParticles": 30, "startDelay": 0.5, "radiusMax": 2},
             "modules": [{"type": "DragModule"}]})",
         {"RateEmissionModule", "SpawnShapeModule", "DragModule"}, true, 60.0f},
        {R"({"emitterSettings": {"maxParticles": 30, "startDelay": 0.5, "emissionDuration": 2, "rate": 5,
             "bursts": [{"time": 0, "count": 3}], "radiusMax": 2},
             "modules": [{"type": "RadialSpawnModule"}]})",
         {"BurstEmissionModule", "RateEmissionModule", "RadialSpawnModule"}, false, 5.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<JsonNode> root(parseJson(String(c.json)));
        ASSERT_NE(root, nullptr);
        EffectDefinition d;
        ASSERT_TRUE(readEffectDefinition(d, static_cast<JsonObject&>(*root)));
        EXPECT_EQ(d.emitterSettings.maxParticles, 30);
        EXPECT_FLOAT_EQ(d.emitterSettings.startDelay, 0.5f);
        std::vector<std::string> kinds;
        for (const auto& m : d.emitterSettings.modules) {
            kinds.push_back(m->typeName());
        }
        EXPECT_EQ(kinds, c.kinds);
        auto rate = std::static_pointer_cast<RateEmissionModule>(
            d.emitterSettings.modules[c.kinds[0] == "BurstEmissionModule" ? 1 : 0]);
        EXPECT_EQ(rate->looping, c.looping);
        EXPECT_FLOAT_EQ(rate->rate.sample(0.5f), c.rate);
        // The placing module comes right after the rate module: 2 - 0 = 2 with bursts, 2 - 1 = 1
        // without.
        const auto& placed = *d.emitterSettings.modules[2 - (c.kinds[0] == "BurstEmissionModule" ? 0 : 1)];
        // Both kinds have a radiusMax, but each declares its own, so the cast has to follow the
        // actual type.
        const ScalarCurve& radius = std::string(placed.typeName()) == "RadialSpawnModule"
                                        ? static_cast<const RadialSpawnModule&>(placed).radiusMax
                                        : static_cast<const SpawnShapeModule&>(placed).radiusMax;
        EXPECT_FLOAT_EQ(radius.sample(0.0f), 2.0f);
    }
}

TEST_F(EffectLibraryTest, ShippedSamplePlays) {
    EffectLibrary library(false, test::sourcePath("content/effects/library"));
    EXPECT_EQ(test::errorsDuring([&] { library.load(); }), 0);
    ASSERT_EQ(library.names(), (std::vector<std::string>{"coin_sparkle", "coin_sparkle_far", "torch_smoke"}));
    for (const char* name : {"coin_sparkle", "coin_sparkle_far"}) {
        auto sparkle = library.find(name)->createInstance();
        sparkle->update(1.0f / 60.0f);
        // All 24 particles must be there after a single step of a sixtieth of a second.
        EXPECT_EQ(sparkle->emitter.particles.size(), 24u) << name;
        // The limit of 120 steps gives the effect two more seconds to end and keeps the loop from
        // running forever if it never does.
        for (int i = 0; i < 120 && !sparkle->isFinished(); ++i) {
            sparkle->update(1.0f / 60.0f);
        }
        EXPECT_TRUE(sparkle->isFinished()) << name;
    }
    auto smoke = library.find("torch_smoke")->createInstance();
    // One large step of two seconds must not end this effect, unlike the sparkles, which finish
    // within about that time.
    smoke->update(2.0f);
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_FALSE(smoke->isFinished());
}

// A child that is neither a folder nor a definition node is no definition and no folder to descend into.
TEST_F(EffectLibraryTest, NodesOfAnotherKindAreNoDefinitionsOrFolders) {
    EffectLibrary a(false, "unused", "a.b.c");
    a.createObject("fire");
    ASSERT_TRUE(a.addChild("plain", new EffectNode()));
    EXPECT_EQ(a.find("plain"), nullptr);
    EXPECT_EQ(a.names(), (std::vector<std::string>{"fire"}));
    // Adding a plain node is no change to the definitions, so the library stays unmodified.
    EXPECT_FALSE(a.isModified());
    EXPECT_EQ(EffectRegistry::getOrCreateFolders(&a, "plain.x"), &a); // stays above the plain node
    // With no node to copy the call yields null.
    EXPECT_EQ(a.duplicateObject(nullptr, "copy"), nullptr);
    a.removeChild("plain");
    EXPECT_FALSE(a.hasChild("plain"));
    EXPECT_NE(a.find("fire"), nullptr);
    // A folder answers null here, and a library answers with itself, which tells the two apart
    // without a cast.
    EXPECT_EQ(EffectRegistry::instance().findChild("a")->asLibrary(), nullptr);
    EXPECT_EQ(EffectRegistry::instance().findChild("a")->findChild("b")->findChild("c")->asLibrary(), &a);
}

} // namespace
} // namespace ql
