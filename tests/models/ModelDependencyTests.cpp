#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Log.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ModelTestFiles.h"
#include "models/ModelImporter.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"

namespace ql {
namespace {

// Files of the walk: the dependencies each one names, and the order in which they were loaded.
std::map<std::string, std::vector<std::string>> gDependencyFiles;
std::vector<std::string> gDependencyLoads;

class RecordingModelEntry final : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        gDependencyLoads.push_back(path());
        auto payload = std::make_shared<ModelPayload>();
        for (const std::string& name : gDependencyFiles[path()]) {
            payload->model.addDependency(String(name.c_str()));
        }
        return payload;
    }
};

std::shared_ptr<ResourceEntry> makeRecordingModelEntry(const ResourcePathRecord& record) {
    return std::make_shared<RecordingModelEntry>(record.path, record.flags);
}

void resetDependencyRegistry() {
    ResourceRegistry::instance().shutdown();
    ResourceLoader::instance().setWorkerCount(0);
    ResourceFactory::instance().resetKinds();
    VirtualFileSystem::instance()->reset();
    gDependencyFiles.clear();
    gDependencyLoads.clear();
}

// Scene files name other scene files (one of them back to the first) and plain files, one in a marked and a
// plain spelling; some are registered already and one has no kind, which is handed to the registry all the
// same (the registry reports it). Following scene files loads breadth first, each name once, and stops at
// registered names.
TEST(ModelDependencies, TheWalkLoadsEachUnregisteredFileOnceBreadthFirst) {
    struct Case {
        bool followNested;
        std::vector<std::string> loads;
    };
    const Case cases[] = {
        {true, {"a.ql3d", "b.ql3d", "t2.dep", "t4.dep", "t3.dep"}},
        {false, {"a.ql3d"}},
    };
    for (const Case& c : cases) {
        resetDependencyRegistry();
        ResourceFactory::instance().registerKind(".ql3d", &makeRecordingModelEntry);
        ResourceFactory::instance().registerKind(".dep", &makeRecordingModelEntry);
        gDependencyFiles["a.ql3d"] = {"b.ql3d", "root.ql3d", "t2.dep", "@t4.dep"};
        gDependencyFiles["b.ql3d"] = {"a.ql3d", "t3.dep", "t1.dep", "t4.dep"};
        ResourceRegistry& registry = ResourceRegistry::instance();
        ASSERT_TRUE(registry.registerAndLoadNow(ResourcePathRecord("root.ql3d")));
        ASSERT_TRUE(registry.registerAndLoadNow(ResourcePathRecord("t1.dep")));
        gDependencyLoads.clear();
        ModelResource root;
        for (const char* name : {"a.ql3d", "t1.dep", "no_kind.xyz"}) {
            root.addDependency(String(name));
        }
        const int errorsBefore = getErrorCount();
        EXPECT_EQ(loadModelDependencies(root, c.followNested), c.loads.size() + 1) << c.followNested;
        EXPECT_EQ(gDependencyLoads, c.loads) << c.followNested;
        EXPECT_TRUE(registry.isRegistered("no_kind.xyz"));
        EXPECT_EQ(getErrorCount() - errorsBefore, 1) << c.followNested;
        EXPECT_FALSE(registry.isRegistered("@t4.dep"));
    }
    resetDependencyRegistry();
}

// A model loaded through the registry registers the files it names before it is handed out, unless they
// are registered already.
TEST(ModelDependencies, ALoadedModelRegistersItsTexturesOnce) {
    for (const bool registeredBefore : {false, true}) {
        resetDependencyRegistry();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        installModelFileKinds();
        ResourceFactory::instance().registerKind(".png", &makeRecordingModelEntry);
        ModelResource probe;
        ASSERT_TRUE(ModelImporter::importFile(String("models/character.qlm"), probe).ok);
        ASSERT_EQ(probe.dependencies().size(), 1u);
        const std::string texture(probe.dependencies()[0].view());
        if (registeredBefore) {
            ASSERT_TRUE(ResourceRegistry::instance().registerAndLoadNow(ResourcePathRecord(texture)));
        }
        gDependencyLoads.clear();
        const ModelResource* model = loadedModelResource(String("models/character.qlm"));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->parts().size(), probe.parts().size());
        EXPECT_TRUE(ResourceRegistry::instance().isRegistered(texture));
        EXPECT_EQ(gDependencyLoads, registeredBefore ? std::vector<std::string>{} : std::vector<std::string>{texture});
    }
    resetDependencyRegistry();
}

// A model entry that does not load keeps an empty model as its payload and reports the failure; a path
// naming a part of a file ("file#part") loads the file part.
TEST(ModelDependencies, AFailedEntryHoldsAnEmptyModelAndAMarkedPathOpensItsFile) {
    struct Case {
        const char* path;
        bool loads;
    };
    const Case cases[] = {
        {"models/character.qlm", true},
        {"models/character.qlm#Body", true},
        {"models/missing.qlm", false},
        {"models/missing.qlm#models/character.qlm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        resetDependencyRegistry();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        installModelFileKinds();
        ResourceFactory::instance().registerKind(".png", &makeRecordingModelEntry);
        // The entry itself, as the registry makes it for a model path.
        const auto entry = std::make_shared<ModelResourceEntry>(std::string(c.path), uint8_t{0});
        EXPECT_EQ(entry->complete().isEmpty(), c.loads);
        EXPECT_TRUE(entry->isLoaded());
        EXPECT_EQ(entry->hasFailed(), !c.loads);
        const auto payload = std::dynamic_pointer_cast<ModelPayload>(entry->payload());
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->model.parts().empty(), !c.loads);
    }
    // Through the registry, a failed entry's empty model is not handed out as a loaded model.
    resetDependencyRegistry();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    installModelFileKinds();
    EXPECT_EQ(loadedModelResource(String("models/missing.qlm")), nullptr);
    const std::shared_ptr<ResourceEntry> failed = ResourceRegistry::instance().find("models/missing.qlm");
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->hasFailed());
    ASSERT_NE(std::dynamic_pointer_cast<ModelPayload>(failed->payload()), nullptr);
    resetDependencyRegistry();
}

std::vector<std::string>& sceneFileReports() {
    static std::vector<std::string> reports;
    return reports;
}

// A scene file that does not open or does not import is reported by the entry itself, naming the entry, and
// the entry completes with an empty model and no failure for the registry to report again.
TEST(ModelDependencies, ASceneFileThatFailsIsReportedByItsEntry) {
    test::TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.file("models") + "'").c_str()), 0);
    const std::vector<uint8_t> crate = test::readSampleBytes("content/models/crate.ql3d");
    ASSERT_TRUE(test::writeFile(dir.file("models/crate.ql3d"), std::string(crate.begin(), crate.end())));
    ASSERT_TRUE(test::writeFile(dir.file("models/bad.ql3d"), std::string(64, 'x')));
    struct Case {
        const char* path;
        const char* reported; // null: nothing reported
    };
    const Case cases[] = {
        {"models/crate.ql3d", nullptr},
        {"models/missing.ql3d#part", "could not be opened"},
        {"models/bad.ql3d", "could not be imported"},
    };
    const ErrorHook previous = errorHook();
    setErrorHook([](const char* text) { sceneFileReports().emplace_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        resetDependencyRegistry();
        VirtualFileSystem::instance()->setPrimary(dir.path());
        installModelFileKinds();
        sceneFileReports().clear();
        const auto entry = std::make_shared<ModelResourceEntry>(std::string(c.path), uint8_t{0});
        EXPECT_TRUE(entry->complete().isEmpty());
        EXPECT_TRUE(entry->isLoaded());
        EXPECT_FALSE(entry->hasFailed());
        const auto payload = std::dynamic_pointer_cast<ModelPayload>(entry->payload());
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->model.parts().empty(), c.reported != nullptr);
        if (c.reported == nullptr) {
            EXPECT_TRUE(sceneFileReports().empty());
        } else {
            ASSERT_EQ(sceneFileReports().size(), 1u);
            EXPECT_NE(sceneFileReports()[0].find(c.path), std::string::npos) << sceneFileReports()[0];
            EXPECT_NE(sceneFileReports()[0].find(c.reported), std::string::npos) << sceneFileReports()[0];
        }
    }
    setErrorHook(previous);
    resetDependencyRegistry();
}

// A glTF file asked for as its document gets a document entry (kind 8); any other request, and the other
// model suffixes, a model entry (kind 7).
TEST(ModelDependencies, TheDocumentRequestOfAGltfFileGetsADocumentEntry) {
    installModelFileKinds();
    struct Case {
        const char* path;
        int32_t requestedKind;
        int kind;
    };
    const Case cases[] = {
        {"models/scene.gltf", ResourceFactory::kDocumentRequestKind, ResourceLoaderKind::kDocument},
        {"models/SCENE.GLTF?v=2", ResourceFactory::kDocumentRequestKind, ResourceLoaderKind::kDocument},
        {"models/scene.gltf", -1, ResourceLoaderKind::kModel},
        {"models/scene.gltf", 7, ResourceLoaderKind::kModel},
        {"models/scene.glb", ResourceFactory::kDocumentRequestKind, ResourceLoaderKind::kModel},
        {"models/character.qlm", ResourceFactory::kDocumentRequestKind, ResourceLoaderKind::kModel},
    };
    for (const Case& c : cases) {
        const auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(c.path), c.requestedKind);
        ASSERT_NE(entry, nullptr) << c.path;
        EXPECT_EQ(entry->resourceKind(), c.kind) << c.path << " requested " << c.requestedKind;
    }
    installModelFileKinds(); // again: the rules are replaced, not refused
    EXPECT_EQ(ResourceFactory::instance()
                  .createEntry(ResourcePathRecord("a.gltf"), ResourceFactory::kDocumentRequestKind)
                  ->resourceKind(),
              ResourceLoaderKind::kDocument);
}

} // namespace
} // namespace ql
