/*
 * Checks how the bytes of a binary model file are classified, opened as a view and refused. The
 * checks go from the size and the four signature bytes, through the tables behind them, to an
 * accessor whose fields hold default values. Damaged bytes go to both the view opener and the
 * importer, so the two must agree on refusing them. The tests build their bytes in memory and
 * share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/ModelFile.h"
#include "models/ModelImporter.h"
#include "ModelTestFiles.h"

namespace ql {
namespace {

// The signature fills bytes 16 to 19, so a buffer under 20 bytes has no room for it and stays all
// zero instead of being written past its end.
std::vector<uint8_t> modelFileWithSignature(size_t size, const char* signature) {
    std::vector<uint8_t> bytes(size, 0);
    if (size >= 20) {
        std::memcpy(bytes.data() + 16, signature, 4);
    }
    return bytes;
}

TEST(ModelFile, SizeLimitsAndSignaturesClassifyTheFile) {
    struct Case {
        size_t size;
        const char* signature;
        ModelFileKind kind;
    };
    // The sizes sit on both sides of each limit: 19 and 20 bytes, then 33554432 (32 × 1024 × 1024)
    // and one byte more. The limits themselves still count as a model.
    const Case cases[] = {
        {19, "FLA2", ModelFileKind::kTooSmall},
        {20, "FLA2", ModelFileKind::kModel},
        {33554432, "FLA2", ModelFileKind::kModel},
        {33554433, "FLA2", ModelFileKind::kTooLarge},
        {64, "FLAT", ModelFileKind::kOldLayout},
        {64, "JSON", ModelFileKind::kOther},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = modelFileWithSignature(c.size, c.signature);
        EXPECT_EQ(classifyModelFile(bytes.data(), bytes.size()), c.kind) << c.size << " " << c.signature;
    }
}

TEST(ModelFile, OldLayoutIsRefusedWithItsSignatureCharacters) {
    std::vector<uint8_t> bytes = modelFileWithSignature(40, "FLAT");
    ModelResource resource;
    const ImportResult result = ModelImporter::importBytes(bytes.data(), bytes.size(), "models/old.qlm", resource);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(std::string(result.message.view()).find("'FLAT'"), std::string::npos) << result.message.c_str();
    EXPECT_NE(std::string(result.message.view()).find("models/old.qlm"), std::string::npos);
    EXPECT_TRUE(resource.parts().empty());
}

TEST(ModelFile, DamagedTablesAreRefusedBeforeAnyTableIsRead) {
    test::ModelFixture fixture;
    fixture.addNode("a").mesh = fixture.addTriangleMesh();
    const std::vector<uint8_t> good = fixture.bytes();
    ModelFileView view;
    std::string message;
    ASSERT_TRUE(openModelFileView(good.data(), good.size(), view, message)) << message;
    ASSERT_NE(view.root->nodes(), nullptr);
    EXPECT_EQ(view.root->nodes()->size(), 1u);

    struct Damage {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Damage damages[] = {
        {"table length past the end", 12, 0x7FFFFFF0u},
        {"root offset past the tables", 20, 0x00FFFFFFu},
        {"table length cut short", 12, 8},
    };
    // Every round damages a fresh copy, so one damage cannot hide behind another.
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + d.offset, &d.value, 4);
        EXPECT_FALSE(openModelFileView(bad.data(), bad.size(), view, message)) << d.what;
        ModelResource resource;
        EXPECT_FALSE(ModelImporter::importBytes(bad.data(), bad.size(), "x.qlm", resource).ok) << d.what;
    }
    // Every single flipped byte of the tables either verifies or is refused; none crashes the import.
    for (size_t i = 20; i < good.size(); ++i) {
        // Xor with 0xFF turns all eight bits, so the byte surely changes. The import's result is
        // dropped because either outcome is accepted.
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0xFF;
        ModelResource resource;
        (void)ModelImporter::importBytes(bad.data(), bad.size(), "x.qlm", resource);
    }
}

TEST(ModelFile, AbsentAccessorFieldsDescribeOneByteSignedElements) {
    test::ModelFixture fixture;
    fixture.addAccessor(std::vector<uint8_t>{1, 2, 3, 4}, 5120, 0, 4);
    // FlatBuffers leaves out a scalar that equals its default, so the accessor view has to supply
    // the value itself.
    fixture.root.accessors[0]->componentType = 5120; // the default: not written
    fixture.root.accessors[0]->type = 0;
    const std::vector<uint8_t> bytes = fixture.bytes();
    ModelFileView view;
    std::string message;
    ASSERT_TRUE(openModelFileView(bytes.data(), bytes.size(), view, message));
    const AccessorView accessor = AccessorView::make(view.chunk, *view.root, 0);
    EXPECT_EQ(accessor.componentType(), 5120);
    EXPECT_EQ(accessor.elementSize(), 1);
    EXPECT_EQ(accessor.count(), 4);
}

} // namespace
} // namespace ql
