#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ModelTestFiles.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelFileOpener.h"
#include "models/ModelImporter.h"
#include "models/ModelResource.h"

namespace ql {
namespace {

// A content folder of one small file and the sample model, mounted as the primary folder for the test.
class ModelFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::writeFile(dir_.file("small.bin"), std::string("0123456789")));
        ASSERT_TRUE(test::writeFile(dir_.file("prop.qlm"), test::readFile(test::sourcePath("content/models/prop.qlm"))));
        VirtualFileSystem::instance()->reset();
        VirtualFileSystem::instance()->setPrimary(dir_.path());
    }
    void TearDown() override {
        installDefaultModelFileOpener();
        VirtualFileSystem::instance()->reset();
    }

    test::TempDir dir_;
};

TEST_F(ModelFileFolder, AnOpenedFileKeepsItsWholeContentsWithinTheLimit) {
    struct Case {
        const char* path;
        uint64_t largest;
        bool opens;
        bool hasReader;
    };
    const Case cases[] = {
        {"small.bin", 100, true, true},
        {"small.bin", 10, true, true},
        {"small.bin", 9, true, false}, // opened, its length known, its contents not read
        {"missing.bin", 100, false, false},
    };
    for (const Case& c : cases) {
        OpenedModelFile file;
        EXPECT_EQ(file.open(String(c.path), c.largest), c.opens) << c.path << " " << c.largest;
        EXPECT_EQ(file.reader != nullptr, c.hasReader) << c.path << " " << c.largest;
        if (!c.opens) {
            EXPECT_TRUE(file.path.isEmpty());
            continue;
        }
        EXPECT_EQ(std::string(file.path.view()), c.path);
        EXPECT_EQ(file.size, 10u);
        if (c.hasReader) {
            ASSERT_EQ(file.reader->size(), 10u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.reader->data()), 10), "0123456789");
        }
    }
}

// The opener's reader starts at the first byte and stays readable after the record that it was made for
// is gone (the record closes only its own reader).
TEST_F(ModelFileFolder, TheOpenersReaderOutlivesTheRecord) {
    std::unique_ptr<ModelByteReader> reader;
    {
        OpenedModelFile file;
        ASSERT_TRUE(file.open(String("small.bin")));
        reader = modelFileOpener()->open(file);
    }
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->size(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader->data()), 10), "0123456789");

    OpenedModelFile unopened;
    unopened.path = String("prop.qlm");
    const std::unique_ptr<ModelByteReader> byPath = modelFileOpener()->open(unopened);
    ASSERT_NE(byPath, nullptr);
    EXPECT_GT(byPath->size(), 10u);
    unopened.path = String("missing.bin");
    EXPECT_EQ(modelFileOpener()->open(unopened), nullptr);
}

// Counts the readers it hands out; refuses every file when told to.
class CountingOpener final : public ModelFileOpener {
public:
    explicit CountingOpener(bool refuse) : refuse_(refuse) {}
    std::unique_ptr<ModelByteReader> open(const OpenedModelFile& record) override {
        ++opened;
        return refuse_ ? nullptr : ModelFileOpener::open(record);
    }
    int opened = 0;

private:
    bool refuse_;
};

// The importer reads every model file through the installed opener; installing the default again
// replaces an opener installed before.
TEST_F(ModelFileFolder, TheImporterReadsThroughTheInstalledOpener) {
    for (const bool refuse : {false, true}) {
        auto opener = std::make_shared<CountingOpener>(refuse);
        installModelFileOpener(opener);
        ModelResource resource;
        const ImportResult result = ModelImporter::importFile(String("prop.qlm"), resource);
        EXPECT_EQ(opener->opened, 1) << refuse;
        EXPECT_EQ(result.ok, !refuse) << refuse;
        EXPECT_EQ(resource.parts().empty(), refuse) << refuse;
        if (refuse) {
            EXPECT_EQ(std::string(result.message.view()), "model file 'prop.qlm': the file could not be read");
        }
        installDefaultModelFileOpener();
        EXPECT_NE(modelFileOpener(), opener);
        ModelResource again;
        EXPECT_TRUE(ModelImporter::importFile(String("prop.qlm"), again).ok);
        EXPECT_EQ(opener->opened, 1) << refuse;
    }
}

// The auxiliary root of a model path: the fixed root joined with the file's stem.
TEST(ModelAuxiliaryRoot, TheRootIsTheBaseJoinedWithTheFileStem) {
    struct Case {
        const char* base;
        const char* path;
        const char* root;
    };
    const Case cases[] = {
        {"aux/", "models\\heroes\\knight.qlm", "aux/knight"},
        {"aux", "models/heroes/knight.qlm", "aux/knight"},
        {"", "models/knight.qlm", "knight"},
        {"aux/", "knight", "aux/knight"},
        {"aux/", "models/knight.v2.qlm", "aux/knight.v2"},
        {"res/./x/../aux/", "models/../knight.qlm", "res/aux/knight"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modelAuxiliaryRoot(c.base, c.path), c.root) << c.base << " + " << c.path;
    }
}

// A binary model whose buffer names a file reads that buffer from its auxiliary folder; a missing file or
// a name that leaves the folder fails the import; without auxiliary files the buffer is the file's chunk.
TEST_F(ModelFileFolder, ExternalBuffersComeFromTheAuxiliaryFolder) {
    setErrorBacktraces(false);
    const auto modelWithExternalPositions = [](const std::string& uri) {
        test::ModelFixture f;
        const int32_t mesh = f.addTriangleMesh();
        f.addNode("tri").mesh = mesh;
        f.root.buffers.push_back(std::make_unique<modelfile::BufferT>());
        f.root.buffers.push_back(std::make_unique<modelfile::BufferT>());
        f.root.buffers.back()->uri = uri;
        f.root.bufferViews[0]->buffer = 1; // the positions
        f.root.bufferViews[0]->byteOffset = 0;
        return f.bytes();
    };
    const float external[9] = {5, 0, 0, 6, 0, 0, 5, 1, 0};
    ASSERT_TRUE(std::filesystem::create_directories(dir_.file("aux/tri")));
    ASSERT_TRUE(test::writeFile(dir_.file("aux/tri/tri.bin"), std::string(reinterpret_cast<const char*>(external),
                                                                           sizeof(external))));
    const ModelAuxiliaryFiles auxiliary(modelAuxiliaryRoot(kModelAuxiliaryRoot, "models/tri.qlm"));
    struct Case {
        const char* uri;
        bool withAuxiliary;
        bool ok;
        float firstX;
    };
    const Case cases[] = {
        {"tri.bin", true, true, 5.0f},
        {"tri.bin", false, true, 0.0f},
        {"missing.bin", true, false, 0.0f},
        {"../tri/tri.bin", true, false, 0.0f},
        {"/tri.bin", true, false, 0.0f},
        {"data:application/octet-stream;base64,AAAA", true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::vector<uint8_t> bytes = modelWithExternalPositions(c.uri);
        ModelResource resource;
        const ImportResult result = ModelImporter::importBytes(bytes.data(), bytes.size(), String("models/tri.qlm"),
                                                               resource, nullptr, c.withAuxiliary ? &auxiliary : nullptr);
        ASSERT_EQ(result.ok, c.ok) << result.message.c_str();
        if (!c.ok) {
            EXPECT_NE(std::string(result.message.c_str()).find(c.uri), std::string::npos) << result.message.c_str();
            continue;
        }
        ASSERT_EQ(resource.meshes().size(), 1u);
        const VertexStream* positions = resource.meshes()[0]->findStream("POSITION");
        ASSERT_NE(positions, nullptr);
        ASSERT_EQ(positions->floats.size(), 9u);
        EXPECT_EQ(positions->floats[0], c.firstX);
        EXPECT_EQ(positions->floats[3], c.firstX == 0.0f ? 1.0f : 6.0f);
    }
}

} // namespace
} // namespace ql
