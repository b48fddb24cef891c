/*
 * Checks two things that depend on process-wide registries. Shader programs register only with a
 * current device, a valid slot and a builder, and are then built from shader files loaded into
 * that builder. An asset's distinct data items come from its file's table and are there only while
 * the resource registry holds that file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "assets/AssetDatabase.h"
#include "assets/BuiltInPrograms.h"
#include "assets/ShaderProgramAsset.h"
#include "assets/TableCollectionAsset.h"
#include "core/Log.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

namespace fs = std::filesystem;

TEST(BuiltInPrograms, RegisterOnlyIntoSlotsAndBuildFromTheDevicesLibrary) {
    // Registered programs and log counters outlast a test, so both are cleared for the checks on
    // empty slots and on the exact error count.
    clearRegisteredPrograms();
    resetLogCounters();
    EXPECT_FALSE(registerBuiltInPrograms()) << "no device";
    auto device = createNullContext();
    setCurrentDevice(device);
    const auto builder = currentShaderProgramBuilder();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(currentShaderProgramBuilder(), builder) << "one builder per device";
    // Each of these two calls has one thing wrong: the first a slot number that is refused, the
    // second no builder. Neither may leave an entry behind.
    EXPECT_FALSE(registerProgram(33, builder, "a_vert", "a_frag", {}, std::nullopt, std::nullopt));
    EXPECT_FALSE(registerProgram(kColorProgramId, nullptr, "a_vert", "a_frag", {}, std::nullopt, std::nullopt));
    // Counted from the reset above, so the call made without a device is covered as well: two
    // errors in all.
    EXPECT_EQ(getErrorCount(), 2);
    EXPECT_FALSE(registeredProgram(33).has_value());
    EXPECT_FALSE(registeredProgram(kColorProgramId).has_value());

    const char* source = std::getenv("QL_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "tests run with QL_SOURCE_DIR set";
    for (const char* file : {"sprite.vert", "sprite.frag", "color.vert", "color.frag"}) {
        // The builder must have the sources before the programs are built further down.
        builder->loadFile(std::string(source) + "/content/shaders/" + file + ".qlsl");
    }
    ASSERT_TRUE(registerBuiltInPrograms());
    const auto sprite = registeredProgram(kSpriteProgramId);
    ASSERT_TRUE(sprite.has_value());
    ASSERT_TRUE(sprite->vertexInput.has_value());
    EXPECT_FALSE(sprite->fragmentInput.has_value());
    ASSERT_EQ(sprite->vertexInput->entries.size(), 3u);
    // Components are 4 bytes each, so the last entry's offset plus its size must come to exactly
    // the stride, with no gap at the end.
    EXPECT_EQ(sprite->vertexInput->entries[2].offset + 4 * sprite->vertexInput->entries[2].components,
              sprite->vertexInput->stride) << "the entries fill the vertex";
    const auto color = registeredProgram(kColorProgramId);
    ASSERT_TRUE(color.has_value());
    EXPECT_FALSE(color->vertexInput.has_value());
    for (int32_t id : {kSpriteProgramId, kColorProgramId}) {
        const auto stages = buildRegisteredProgram(id);
        EXPECT_NE(stages[0], nullptr) << id;
        EXPECT_NE(stages[1], nullptr) << id;
    }
    clearRegisteredPrograms();
    EXPECT_FALSE(registeredProgram(kSpriteProgramId).has_value());
    // The device stops being the current one before it is shut down, so nothing can pick it up as
    // current afterwards.
    setCurrentDevice(nullptr);
    device->shutdown();
}

// The distinct items of the payload of an asset's file: first occurrences in table order, once each.
TEST(DistinctDataItems, OnlyForFilesTheRegistryHolds) {
    registerBuiltInAssetKinds();
    const fs::path folder = fs::temp_directory_path() / ("ql_dataitems_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "sounds.table").string();
    // Two heading rows, names and types, come before the data. In the first column the second
    // click is a repeat and the fourth row is blank, which leaves click, tap, boom. The temporary
    // stream closes at the end of the statement, so the file is complete before it is loaded.
    std::ofstream(path) << "Name,path\nString,String\nclick,a.wav\ntap,b.wav\nclick,c.wav\n,d.wav\nboom,e.wav\n";

    AssetDatabase db;
    auto node = db.createTyped("sounds", assetkinds::fileAsset());
    node->setFilePath("file://" + path);
    AssetObject* object = node->object().get();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->distinctDataItems().empty()) << "not loaded";

    ResourceLoadBatch batch;
    batch.add(path);
    batch.loadNowAll();
    EXPECT_EQ(object->distinctDataItems(), (std::vector<std::string>{"click", "tap", "boom"}));
    // The object keeps no copy of the items: once the registry drops the file, the same call gives
    // an empty list again.
    ResourceRegistry::instance().remove(path);
    EXPECT_TRUE(object->distinctDataItems().empty());
    fs::remove_all(folder);
}

} // namespace
} // namespace ql
