/*
 * Follows shader program files from a content folder to programs built by a device. The fixture
 * writes one real program and one file that is no library, makes their meta files, then scans and
 * loads both into a database with no device present. The tests add a device when they need one,
 * call queueResources() to have its library take in the file, and ask the asset for its resource.
 * The broken file and the missing device both end in a null resource, not in a failed load of the
 * asset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/ShaderProgramAsset.h"
#include "core/String.h"
#include "reflection/ResourceLoadQueue.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

namespace fs = std::filesystem;

// Counts requests through either entry point; a count of zero proves that the asset bypassed the
// batch.
struct CountingQueue : ResourceLoadQueue {
    int added = 0;
    void add(const char*, int32_t, int32_t, int32_t, int32_t, bool) override { ++added; }
    void addPath(const String&, int32_t, int32_t, int32_t, int32_t, bool) override { ++added; }
};

// Opened in binary mode so the bytes are copied unchanged. A file that cannot be opened gives an
// empty string, which SetUp checks for.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder with the content's sprite vertex program, a file that is no shader library and the meta files of
// both, scanned on two threads and loaded.
class ShaderProgramAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltInAssetKinds();
        const char* source = std::getenv("QL_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "tests run with QL_SOURCE_DIR set";
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("ql_shaderassets_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "shaders");
        const std::string program = readBytes(fs::path(source) / "content/shaders/sprite.vert.qlsl");
        ASSERT_FALSE(program.empty());
        write("shaders/sprite.vert.qlsl", program);
        write("shaders/broken.qlsl", "not a shader library");
        // One meta file for each of the two files. They must exist before the scan, which counts
        // them.
        EXPECT_EQ(generateMissingMetaFiles(folder_.string()), 2);
        AssetSource assets(database_, folder_.string());
        const AssetScanResult scanned = assets.scan(2);
        EXPECT_EQ(scanned.metaFiles, 2);
        EXPECT_EQ(scanned.failures, 0);
        AssetLoadQueue queue;
        queue.addAll(assets.loadQueue());
        // Both assets load, the broken one too: the contents are not judged until a device library
        // is asked to take them.
        EXPECT_EQ(queue.loadAll(), 2);
        // Nodes are found by path without the last extension, so "sprite.vert.qlsl" becomes
        // "sprite.vert". The shared pointers keep them for the tests after the local source is
        // gone.
        sprite_ = assets.root()->findPath("shaders/sprite.vert");
        broken_ = assets.root()->findPath("shaders/broken");
        ASSERT_NE(sprite_, nullptr);
        ASSERT_NE(broken_, nullptr);
    }
    // The device is unset before shutdown so that nothing can reach it as the current one. It is
    // null if the test failed before creating it, and the error_code overload keeps a failed
    // removal from throwing.
    void TearDown() override {
        setCurrentDevice(nullptr);
        if (device_ != nullptr) device_->shutdown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void write(const std::string& relative, const std::string& bytes) {
        std::ofstream(folder_ / relative, std::ios::binary) << bytes;
    }

    // Declared first and therefore destroyed last, after the node pointers and the device.
    AssetDatabase database_;
    fs::path folder_;
    std::shared_ptr<AssetNode> sprite_;
    std::shared_ptr<AssetNode> broken_;
    std::shared_ptr<ql3dContext> device_;
};

TEST_F(ShaderProgramAssetTest, ProgramFilesBecomeShaderProgramAssetsBuiltByTheDeviceLibrary) {
    ASSERT_TRUE(sprite_->isOfKind(assetkinds::shaderProgram()));
    auto* program = dynamic_cast<ShaderProgramAsset*>(sprite_->object().get());
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->programName(), "sprite_vert");

    device_ = createNullContext();
    setCurrentDevice(device_);
    EXPECT_EQ(currentShaderProgramBuilder(), device_->shaderLibrary()); // one builder per device
    CountingQueue batch;
    // Comes before resource(): this call brings the file into the device library, raising its
    // count to one, and the program is built from there.
    EXPECT_TRUE(program->queueResources(batch));
    EXPECT_EQ(batch.added, 0); // the device's library loads it, not the batch
    EXPECT_EQ(device_->shaderLibrary()->libraryCount(), 1u);
    auto resource = std::dynamic_pointer_cast<ShaderProgramResource>(program->resource());
    ASSERT_NE(resource, nullptr);
    EXPECT_NE(resource->function, nullptr);
    EXPECT_EQ(program->resource(), resource); // the same program while nothing changed
    EXPECT_EQ(resource->generation, 0);
}

// The two ways to get no program are kept apart: first a good file without a device, then a bad
// file with one.
TEST_F(ShaderProgramAssetTest, NoProgramWithoutADeviceOrFromAFileThatIsNoLibrary) {
    auto* program = broken_->object().get();
    ASSERT_NE(program, nullptr);
    CountingQueue batch;
    // Without a device nothing is loaded or built; the asset still stands for work to do.
    EXPECT_TRUE(sprite_->object()->queueResources(batch));
    EXPECT_EQ(sprite_->object()->resource(), nullptr);

    device_ = createNullContext();
    setCurrentDevice(device_);
    // True means that the asset has a file to ask for, not that the file was usable; the library
    // count stays at zero.
    EXPECT_TRUE(program->queueResources(batch));
    EXPECT_EQ(device_->shaderLibrary()->libraryCount(), 0u);
    EXPECT_EQ(program->resource(), nullptr);
    // An object outside any node has no file: nothing to load.
    ShaderProgramAsset detached;
    EXPECT_FALSE(detached.queueResources(batch));
    EXPECT_EQ(detached.resource(), nullptr);
}

} // namespace
} // namespace ql
