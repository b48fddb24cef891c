// Module files of an effect (members named by module type) and reference-list definition files: round
// trips through JSON and the two binary forms, the preferred file, and damaged or hostile documents.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectLibrary.h"
#include "effects/EffectModuleFile.h"
#include "effects/ParticleModules.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

std::vector<std::shared_ptr<ParticleModule>> sampleModules() {
    auto first = std::make_shared<BurstEmissionModule>();
    first->bursts = {{0.0f, 10}, {0.5f, 4}};
    auto rate = std::make_shared<RateEmissionModule>();
    rate->rate.makeConstant(0.0f); // not the default: must survive
    rate->looping = true;
    auto second = std::make_shared<BurstEmissionModule>();
    second->bursts = {{1.0f, 3}};
    return {first, rate, nullptr, second};
}

std::vector<std::string> typesOf(const std::vector<std::shared_ptr<ParticleModule>>& modules) {
    std::vector<std::string> out;
    for (const auto& m : modules) out.emplace_back(m ? m->typeName() : "(none)");
    return out;
}

// The JSON form is read from the resource registry: whoever loads the effect's files loads it first.
void registerJson(const std::string& base) {
    loadResourceFileNow(base + ".json");
}

std::vector<uint8_t> flexOf(const std::vector<std::shared_ptr<ParticleModule>>& modules) {
    return jsonToFlexBuffer(*effectModulesToJson(modules));
}

TEST(EffectModuleFile, MembersAreNamedByModuleType) {
    const std::unique_ptr<JsonObject> document = effectModulesToJson(sampleModules());
    ASSERT_EQ(document->count(), 3);
    EXPECT_STREQ(document->keyAt(0).c_str(), "BurstEmissionModule");
    EXPECT_STREQ(document->keyAt(1).c_str(), "RateEmissionModule");
    EXPECT_STREQ(document->keyAt(2).c_str(), "BurstEmissionModule#2") << "a second module of a type is kept";

    std::vector<std::shared_ptr<ParticleModule>> back;
    ASSERT_TRUE(effectModulesFromJson(*document, back));
    EXPECT_EQ(typesOf(back), (std::vector<std::string>{"BurstEmissionModule", "RateEmissionModule", "BurstEmissionModule"}));
    EXPECT_EQ(static_cast<const BurstEmissionModule&>(*back[2]).bursts, (std::vector<Burst>{{1.0f, 3}}));
    EXPECT_EQ(static_cast<const RateEmissionModule&>(*back[1]).rate.sample(0.5f), 0.0f);
}

TEST(EffectModuleFile, LoadingPrefersTheCompressedThenThePlainBinaryForm) {
    test::TempDir dir;
    const std::string base = dir.file("sparks");
    ASSERT_TRUE(saveEffectModules(sampleModules(), base));
    const std::vector<std::shared_ptr<ParticleModule>> onlyRate{std::make_shared<RateEmissionModule>()};
    const std::vector<std::shared_ptr<ParticleModule>> onlyDrag{std::make_shared<DragModule>()};
    ASSERT_TRUE(writeEffectFile(base + ".flex", flexOf(onlyRate)));
    ASSERT_TRUE(writeEffectFile(base + ".flexz", compressEffectFrame(flexOf(onlyDrag))));
    const struct {
        const char* remove;
        std::vector<std::string> types;
    } steps[] = {
        {"", {"DragModule"}},
        {".flexz", {"RateEmissionModule"}},
        {".flex", {"BurstEmissionModule", "RateEmissionModule", "BurstEmissionModule"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.remove);
        if (step.remove[0] != '\0') std::remove((base + step.remove).c_str());
        registerJson(base);
        std::vector<std::shared_ptr<ParticleModule>> loaded;
        ASSERT_TRUE(loadEffectModules(base, loaded));
        EXPECT_EQ(typesOf(loaded), step.types);
    }
    std::remove((base + ".json").c_str());
    registerJson(base);
    std::vector<std::shared_ptr<ParticleModule>> kept = onlyRate;
    EXPECT_FALSE(loadEffectModules(base, kept)) << "no file";
    EXPECT_EQ(kept, onlyRate);
}

// A binary form that is there but cannot be read fails the load; the JSON text beside it is not taken
// instead, for the modules or for any document of the effect.
TEST(EffectModuleFile, AnUnreadableBinaryFormIsNotReplacedByTheJsonText) {
    for (const char* suffix : {".flexz", ".flex"}) {
        SCOPED_TRACE(suffix);
        test::TempDir dir;
        const std::string base = dir.file("sparks");
        ASSERT_TRUE(saveEffectModules(sampleModules(), base));
        std::filesystem::create_directory(base + suffix); // there, and no file to read
        registerJson(base);
        std::vector<std::shared_ptr<ParticleModule>> loaded;
        EXPECT_EQ(test::errorsDuring([&] {
                      EXPECT_EQ(loadEffectDocument(base), nullptr);
                      EXPECT_FALSE(loadEffectModules(base, loaded));
                  }),
                  2);
        EXPECT_TRUE(loaded.empty());
    }
}

// Without a binary form the modules come from the JSON document the registry holds, not from the disk;
// the document is let go once read, and one that is not an object loads nothing.
TEST(EffectModuleFile, TheJsonFormIsTheRegisteredDocumentReadOnce) {
    test::TempDir dir;
    const std::string base = dir.file("sparks");
    ASSERT_TRUE(saveEffectModules(sampleModules(), base));
    ResourceRegistry& registry = ResourceRegistry::instance();
    const std::vector<std::shared_ptr<ParticleModule>> onlyDrag{std::make_shared<DragModule>()};
    std::vector<std::shared_ptr<ParticleModule>> modules = onlyDrag;
    EXPECT_FALSE(loadEffectModules(base, modules)) << "on disk, not registered";
    EXPECT_EQ(modules, onlyDrag);

    registerJson(base);
    ASSERT_TRUE(registry.hasFile(base + ".json"));
    EXPECT_TRUE(loadEffectModules(base, modules));
    EXPECT_EQ(typesOf(modules), (std::vector<std::string>{"BurstEmissionModule", "RateEmissionModule", "BurstEmissionModule"}));
    EXPECT_FALSE(registry.hasFile(base + ".json")) << "released once read";

    ASSERT_TRUE(writeEffectFile(base + ".json", std::vector<uint8_t>{'[', '1', ']'}));
    registerJson(base);
    modules = onlyDrag;
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(loadEffectModules(base, modules)); }), 0);
    EXPECT_EQ(modules, onlyDrag);
    EXPECT_FALSE(registry.hasFile(base + ".json"));
}

// An effect's module set reads its file once, and a set loaded from its file does not write it back; a set
// made in the program writes its modules, and one whose file is missing stays unloaded.
TEST(EffectModuleFile, ASetReadsItsFileOnceAndALoadedSetLeavesItAsItIs) {
    test::TempDir dir;
    const std::string base = dir.file("sparks");
    const std::vector<std::shared_ptr<ParticleModule>> onlyDrag{std::make_shared<DragModule>()};
    const std::vector<std::string> sampleTypes{"BurstEmissionModule", "RateEmissionModule", "BurstEmissionModule"};
    auto typesInFile = [&base] {
        registerJson(base);
        std::vector<std::shared_ptr<ParticleModule>> read;
        return loadEffectModules(base, read) ? typesOf(read) : std::vector<std::string>{"(no file)"};
    };

    EffectModuleSet made(base);
    made.modules() = sampleModules();
    ASSERT_TRUE(made.saveModules());
    EXPECT_FALSE(made.isLoaded());
    EXPECT_EQ(typesInFile(), sampleTypes);

    EffectModuleSet read(base);
    registerJson(base);
    EXPECT_EQ(typesOf(read.loadModules().modules()), sampleTypes);
    EXPECT_TRUE(read.isLoaded());
    ASSERT_TRUE(saveEffectModules(onlyDrag, base)); // the file changes after the load
    registerJson(base);
    EXPECT_EQ(typesOf(read.loadModules().modules()), sampleTypes) << "read once";
    read.modules().pop_back();
    EXPECT_TRUE(read.saveModules());
    EXPECT_EQ(typesInFile(), std::vector<std::string>{"DragModule"}) << "a loaded set writes nothing";

    EffectModuleSet missing(dir.file("none"));
    missing.modules() = onlyDrag;
    EXPECT_FALSE(missing.loadModules().isLoaded());
    EXPECT_TRUE(missing.modules().empty()) << "a load starts from an empty set";
    EffectModuleSet replaced(base);
    replaced.modules() = sampleModules();
    registerJson(base);
    EXPECT_EQ(typesOf(replaced.loadModules().modules()), std::vector<std::string>{"DragModule"});
}

// Module files are opened through the file system: a downloaded copy in the documents folder is read in
// place of the bundle's, and the bundle's again once downloaded content is switched off.
TEST(EffectModuleFile, ADownloadedCopyIsReadInPlaceOfTheBundles) {
    test::TempDir bundle;
    test::TempDir documents;
    const std::vector<std::shared_ptr<ParticleModule>> onlyRate{std::make_shared<RateEmissionModule>()};
    const std::vector<std::shared_ptr<ParticleModule>> onlyDrag{std::make_shared<DragModule>()};
    ASSERT_TRUE(writeEffectFile(bundle.file("sparks.flex"), flexOf(onlyRate)));
    ASSERT_TRUE(writeEffectFile(documents.file("sparks.flex"), flexOf(onlyDrag)));
    VirtualFileSystem& files = *VirtualFileSystem::instance();
    files.reset();
    files.setPrimary(bundle.path());
    files.setSecondary(documents.path());
    std::vector<std::shared_ptr<ParticleModule>> loaded;
    EXPECT_TRUE(loadEffectModules("sparks", loaded));
    EXPECT_EQ(typesOf(loaded), std::vector<std::string>{"DragModule"});
    files.excludeSecondary = true;
    EXPECT_TRUE(loadEffectModules("sparks", loaded));
    EXPECT_EQ(typesOf(loaded), std::vector<std::string>{"RateEmissionModule"});
    files.excludeSecondary = false;
    files.reset();
}

// Saving writes the file the virtual name stands for: the mounted folder's copy.
TEST(EffectModuleFile, SavingWritesAtTheRealPathOfTheName) {
    test::TempDir bundle;
    const std::vector<std::shared_ptr<ParticleModule>> onlyDrag{std::make_shared<DragModule>()};
    ASSERT_TRUE(saveEffectModules(onlyDrag, bundle.file("sparks")));
    VirtualFileSystem& files = *VirtualFileSystem::instance();
    files.reset();
    files.setPrimary(bundle.path());
    const std::vector<std::shared_ptr<ParticleModule>> onlyRate{std::make_shared<RateEmissionModule>()};
    EXPECT_TRUE(saveEffectModules(onlyRate, "sparks"));
    registerJson(bundle.file("sparks"));
    std::vector<std::shared_ptr<ParticleModule>> loaded;
    EXPECT_TRUE(loadEffectModules(bundle.file("sparks"), loaded));
    EXPECT_EQ(typesOf(loaded), std::vector<std::string>{"RateEmissionModule"});
    files.reset();
}

TEST(EffectModuleFile, DamagedDocumentsAreRefusedOrTrimmed) {
    struct Case {
        const char* name;
        std::string json;
        bool ok;
        std::vector<std::string> types;
    };
    std::string many = "{";
    for (int i = 0; i <= kMaxModulesPerEmitter; ++i) many += (i ? "," : "") + std::string("\"DragModule#") + std::to_string(i) + "\":{}";
    many += "}";
    const std::vector<Case> cases = {
        {"not an object", "[1,2]", false, {"RateEmissionModule"}},
        {"unknown kind skipped", R"({"NoSuchModule":{},"DragModule":{}})", true, {"DragModule"}},
        {"member that is not an object", R"({"DragModule":5,"RateEmissionModule":{}})", true, {"RateEmissionModule"}},
        {"too many modules", many, false, {"RateEmissionModule"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<JsonNode> document(parseJson(String(c.json.c_str())));
        ASSERT_NE(document, nullptr);
        std::vector<std::shared_ptr<ParticleModule>> modules{std::make_shared<RateEmissionModule>()};
        bool ok = false;
        test::errorsDuring([&] { ok = effectModulesFromJson(*document, modules); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(typesOf(modules), c.types);
    }
    // A damaged compressed file: nothing is read and the list stays.
    test::TempDir dir;
    std::vector<uint8_t> packed = compressEffectFrame(flexOf(sampleModules()));
    ASSERT_GT(packed.size(), 8u);
    packed[packed.size() / 2] ^= 0x55;
    ASSERT_TRUE(writeEffectFile(dir.file("bad.flexz"), packed));
    std::vector<std::shared_ptr<ParticleModule>> modules{std::make_shared<DragModule>()};
    EXPECT_GE(test::errorsDuring([&] { EXPECT_FALSE(loadEffectModules(dir.file("bad"), modules)); }), 1);
    EXPECT_EQ(typesOf(modules), std::vector<std::string>{"DragModule"});
}

// The shipped reference-list effect reads, names its images and takes its modules from its module file.
TEST(EffectModuleFile, ShippedReferenceListEffectReads) {
    RefListEffectDefinition definition;
    ASSERT_TRUE(loadRefListEffectFile(test::sourcePath("content/effects/ember_mix.refs"), definition));
    ASSERT_EQ(definition.assets.refs.size(), 3u);
    EXPECT_STREQ(definition.assets.refs[1].name.c_str(), "star");
    EXPECT_TRUE(definition.emitterSettings.modules.empty()) << "the modules are in the module file";
    registerJson(test::sourcePath("content/effects/ember_mix.modules"));
    ASSERT_TRUE(loadEffectModules(test::sourcePath("content/effects/ember_mix.modules"), definition.emitterSettings.modules));
    EXPECT_EQ(typesOf(definition.emitterSettings.modules),
              (std::vector<std::string>{"RateEmissionModule", "SpawnShapeModule", "InitialVelocityModule"}));
}


// Rows are visited, and so written, in the order each kind describes them; the radial spawn kind puts its
// radius pair before the arc.
TEST(EffectModuleFile, ModuleRowsAreVisitedInTheirDescribedOrder) {
    const struct {
        const TypeDescriptor* type;
        std::vector<std::string> rows;
    } kinds[] = {
        {RateEmissionModule::getTypeDescriptor(), {"looping", "duration", "durationSpread", "rate", "rateJitter"}},
        {SpawnShapeModule::getTypeDescriptor(), {"shapeMode", "radiusMin", "radiusMax"}},
        {RadialSpawnModule::getTypeDescriptor(),
         {"radiusMin", "radiusMax", "angleStart", "angleEnd", "planarSpeedMin", "planarSpeedMax", "verticalSpeedMin",
          "verticalSpeedMax", "randomAngle"}},
        {ConeVelocityModule::getTypeDescriptor(), {"direction", "coneAngle", "velocity", "velocitySpread"}},
        {AttractorModule::getTypeDescriptor(), {"target", "stiffness", "damping", "relativeToEmitter"}},
        {GroundBounceModule::getTypeDescriptor(), {"bounciness", "friction"}},
        {GroundClampModule::getTypeDescriptor(), {}},
    };
    for (const auto& kind : kinds) {
        ASSERT_NE(kind.type, nullptr);
        std::vector<std::string> rows;
        for (const FieldDescriptor* f = kind.type->fields; f != nullptr && f->name != nullptr; ++f) {
            rows.push_back(f->name);
        }
        EXPECT_EQ(rows, kind.rows) << kind.type->name;
    }
}

TEST(EffectModuleFile, EveryKindIsDescribedBelowTheModuleBase) {
    const TypeDescriptor* base = ParticleModule::getTypeDescriptor();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->parent, nullptr);
    EXPECT_EQ(base->ops, nullptr); // a module is made through its kind
    ASSERT_NE(base->fields, nullptr);
    EXPECT_EQ(base->fields->name, nullptr);

    ASSERT_FALSE(moduleFactoryRegistry().empty());
    for (const auto& [name, entry] : moduleFactoryRegistry()) {
        const std::shared_ptr<ParticleModule> module = entry.factory();
        ASSERT_NE(module, nullptr) << name;
        const TypeDescriptor* type = module->describeType();
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(std::string(type->name), name);
        EXPECT_EQ(type->parent, base) << name;
        EXPECT_EQ(type->parentHash, base->hash) << name;
        EXPECT_EQ(findDescribedField(type, "enabled"), nullptr) << name;
        // The kind's value operations make and copy modules of the kind.
        ASSERT_NE(type->ops, nullptr) << name;
        auto* made = static_cast<ParticleModule*>(type->ops->create());
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->typeName(), name.c_str());
        type->ops->assign(made, module.get());
        EXPECT_STREQ(made->typeName(), name.c_str());
        type->ops->destroy(made);
    }

    // One parameter name in two kinds: different row types, keys told apart by the owner.
    const FieldDescriptor* cone = findDescribedField(ConeVelocityModule::getTypeDescriptor(), "velocity");
    const FieldDescriptor* initial = findDescribedField(InitialVelocityModule::getTypeDescriptor(), "velocity");
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(initial, nullptr);
    EXPECT_NE(cone->hash, initial->hash);
    EXPECT_EQ(cone->hash ^ cone->ownerHash, initial->hash ^ initial->ownerHash);

    // Module-list rows name the base as the type of their elements.
    const FieldDescriptor* list = findDescribedField(EmitterSettings::getTypeDescriptor(), "modules");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->nestedType, base);
    EXPECT_NE(list->handler, nullptr);
}

TEST(EffectModuleFile, AModuleWithoutParametersKeepsItsPlaceInTheList) {
    std::vector<std::shared_ptr<ParticleModule>> modules = {std::make_shared<GroundClampModule>(),
                                                            std::make_shared<DragModule>()};
    const auto json = effectModulesToJson(modules);
    ASSERT_NE(json, nullptr);
    std::vector<std::shared_ptr<ParticleModule>> back;
    ASSERT_TRUE(effectModulesFromJson(*json, back));
    EXPECT_EQ(typesOf(back), (std::vector<std::string>{"GroundClampModule", "DragModule"}));
}

} // namespace
} // namespace ql
