/*
 * Checks how SkinnedMeshSet parses a byte stream. Each test builds bytes with the functions of
 * SkinnedMeshWriter.h, wraps them in a ByteStream and has the SkinnedMeshSet constructor read a
 * given number of meshes from it. One test compares the decoded fields with the stored ones;
 * others cut the bytes, overwrite a single count or pass a wrong mesh count, then look at ok(),
 * error() and the meshes kept. The last one also holds the fuzz seed files against what the writer
 * makes now.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SkinnedMeshWriter.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "scene3d/SkinnedMeshSet.h"

namespace ql {
namespace {

using test::StoredMesh;
using test::StoredMeshOffsets;

// The size goes along with the pointer, so zero bytes inside the data count as data.
ByteStream streamOf(const std::string& bytes) { return ByteStream(bytes.data(), static_cast<int32_t>(bytes.size())); }

// Compares exactly and index by index. storedMatrix gives sixteen different values, so a
// transposed or shifted read fails here.
void expectMatrix(const Matrix4& matrix, const std::array<float, 16>& stored) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix.m[i], stored[static_cast<size_t>(i)]) << "element " << i;
}

TEST(SkinnedMeshSetTest, WrittenSetReadsBackMeshByMesh) {
    const std::vector<StoredMesh> stored = test::sampleSkinnedMeshes();
    const std::string bytes = test::skinnedMeshBytes(stored);
    ByteStream reader = streamOf(bytes);
    const SkinnedMeshSet set(reader, 2);
    ASSERT_TRUE(set.ok()) << set.error();
    ASSERT_EQ(set.count(), 2);
    ASSERT_EQ(set.meshes().size(), 2u);
    // The two meshes account for every byte written, so a reader that stops early is caught even
    // when the decoded values look right.
    EXPECT_TRUE(reader.isAtEnd());

    const SkinnedMesh& skinned = set.meshes()[0];
    ASSERT_NE(skinned.name, nullptr);
    EXPECT_EQ(*skinned.name, "body_shadow");
    // The written data has no field for this flag, so it comes from the reader: true for this
    // name, false for "prop" and for a missing name.
    EXPECT_TRUE(skinned.nameFlag);
    EXPECT_EQ(skinned.vertexCount, 3);
    // Bones add eight floats to each vertex, four bone indices and four weights: 5 + 8 = 13, and
    // three vertices make 39 floats.
    EXPECT_EQ(skinned.stride, 5 + 8);
    ASSERT_EQ(skinned.vertices.size(), 3u * 13u);
    // Vertex 0: position scaled by 2 after / 32512, the other components / 32512 only; then the bone slots.
    const std::vector<float> first(skinned.vertices.begin(), skinned.vertices.begin() + 13);
    // Stored 32512, -32512 and 16256 become 1, -1 and 0.5, then double. The slot bytes 0, 1, 0, 0
    // stay whole numbers as bone indices, while the weight byte 255 becomes 255 / 255 = 1.
    const std::vector<float> expectedFirst = {2.0f, -2.0f, 1.0f, 100.0f / 32512.0f, 200.0f / 32512.0f, 0, 1, 0, 0, 1.0f, 0, 0, 0};
    EXPECT_EQ(first, expectedFirst);
    // The fifth component of vertex 2. The result is about 1.008, so values above 32512 must not
    // be clamped to 1.
    EXPECT_FLOAT_EQ(skinned.vertices[2 * 13 + 4], 32767.0f / 32512.0f); // not a position: not scaled
    // Within a vertex the weights start at float 5 + 4, after the components and the four bone
    // indices; vertex 1 stores 128 there.
    EXPECT_FLOAT_EQ(skinned.vertices[1 * 13 + 5 + 4], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(skinned.vertices[2 * 13 + 5 + 7], 102.0f / 255.0f);
    EXPECT_EQ(skinned.indexCount, 6);
    // The stream holds 32-bit indices; the mesh keeps them as int16_t.
    EXPECT_EQ(skinned.indices, (std::vector<int16_t>{0, 1, 2, 2, 1, 0}));

    ASSERT_EQ(skinned.boneCount, 2);
    ASSERT_EQ(skinned.bones.size(), 2u);
    EXPECT_EQ(*skinned.bones[1].name, "knee");
    expectMatrix(skinned.bones[0].bindMatrix, test::storedMatrix(1.0f));
    expectMatrix(skinned.bones[1].bindMatrix, test::storedMatrix(-8.0f));
    // The writer stores only a name and a bind matrix for a bone, so the flag and the identity
    // transforms are the reader's starting values.
    for (const MeshBone& bone : skinned.bones) {
        EXPECT_FALSE(bone.flag);
        for (const TransformTRS& transform : bone.transforms) {
            EXPECT_EQ(transform.scale, (Vector3{1, 1, 1}));
            EXPECT_EQ(transform.translation, (Vector3{0, 0, 0}));
            EXPECT_EQ(transform.rotation.w, 1.0f);
        }
    }
    ASSERT_NE(skinned.rootMatrix, nullptr);
    expectMatrix(*skinned.rootMatrix, test::storedMatrix(0.5f));

    ASSERT_EQ(skinned.channelCount, 2);
    const MeshChannel& walk = skinned.channels[0];
    EXPECT_EQ(*walk.name, "walk");
    EXPECT_EQ(*walk.target, "hip");
    EXPECT_EQ(walk.keyCount, 2);
    // Keys lie flat, four floats each: the second key's 0, -16256, 0, 32512 turns into 0, -0.5, 0,
    // 1. Translations are stored as floats and stay as they are, untouched by the mesh scale of 2.
    EXPECT_EQ(walk.rotations, (std::vector<float>{1, 0, 0, 0, 0, -0.5f, 0, 1}));
    EXPECT_EQ(walk.translations, (std::vector<float>{1, 2, 3, -1.5f, 0, 4.25f}));
    // A channel without keys has empty arrays.
    const MeshChannel& idle = skinned.channels[1];
    EXPECT_EQ(idle.keyCount, 0);
    EXPECT_TRUE(idle.rotations.empty());
    EXPECT_TRUE(idle.translations.empty());

    // A mesh without bones: stride = components, no root matrix, no bone slots.
    const SkinnedMesh& plain = set.meshes()[1];
    EXPECT_EQ(*plain.name, "prop");
    EXPECT_FALSE(plain.nameFlag);
    EXPECT_EQ(plain.stride, 3);
    EXPECT_EQ(plain.boneCount, 0);
    EXPECT_TRUE(plain.bones.empty());
    EXPECT_EQ(plain.rootMatrix, nullptr);
    // This mesh keeps the default scale of 1, so its positions are only divided by 32512.
    EXPECT_EQ(plain.vertices, (std::vector<float>{1 / 32512.0f, 2 / 32512.0f, 3 / 32512.0f, 4 / 32512.0f, 5 / 32512.0f,
                                                  6 / 32512.0f}));
    EXPECT_EQ(plain.channelCount, 0);
}

TEST(SkinnedMeshSetTest, MeshWithoutNameReadsWithNullName) {
    StoredMesh mesh;
    mesh.name.reset();
    mesh.values = {7, 8, 9};
    const std::string bytes = test::skinnedMeshBytes({mesh});
    ByteStream reader = streamOf(bytes);
    const SkinnedMeshSet set(reader, 1);
    ASSERT_TRUE(set.ok()) << set.error();
    // A missing name is written as length -1 and must come back as a null pointer, so code that
    // uses the name has to test it first.
    EXPECT_EQ(set.meshes()[0].name, nullptr);
    EXPECT_FALSE(set.meshes()[0].nameFlag);
}

// Every prefix of a valid set is refused, with an error, and never taken for a whole set.
TEST(SkinnedMeshSetTest, EveryTruncationStopsWithAnError) {
    const std::string bytes = test::skinnedMeshBytes(test::sampleSkinnedMeshes());
    // The longest prefix lacks just the last byte of the second mesh's channel count. A cut in the
    // second mesh may leave the first one kept, hence fewer than two meshes rather than none.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::string cut = bytes.substr(0, length);
        ByteStream reader = streamOf(cut);
        const SkinnedMeshSet set(reader, 2);
        EXPECT_FALSE(set.ok()) << "length " << length;
        EXPECT_FALSE(set.error().empty()) << "length " << length;
        EXPECT_LT(set.meshes().size(), 2u) << "length " << length;
    }
}

// Overwrites four bytes with the value, highest byte first, the order the stream uses: 5000
// becomes 00 00 13 88. The shift works on the unsigned bits, so -1 gives four FF bytes. The offset
// must be one the writer has set, not the initial -1.
void patchInt(std::string& bytes, int32_t offset, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(offset + i)] = static_cast<char>(bits >> (24 - 8 * i));
}

TEST(SkinnedMeshSetTest, InflatedOrNegativeCountsAreRefusedBeforeAllocation) {
    StoredMeshOffsets at;
    const std::string good = test::skinnedMeshBytes(test::sampleSkinnedMeshes(), &at);
    struct Case {
        const char* what;
        int32_t offset;
        int32_t value;
        const char* errorPart;
    };
    // Several values are picked so that a byte size worked out in 32 bits would overflow:
    // 536870912 indices of 4 bytes are 2147483648, one more than an int32_t holds. The expected
    // text also pins down which check answers; the huge bone count is reported through the vertex
    // count.
    const std::vector<Case> cases = {
        {"huge vertex count", at.vertexCount, 0x7FFFFFFF, "vertex count 2147483647 needs"},
        {"negative vertex count", at.vertexCount, -1, "negative vertex count"},
        {"huge component count", at.components, 0x40000000, "component count 1073741824 above"},
        {"negative component count", at.components, -3, "negative component count"},
        {"huge bone count", at.boneCount, 0x7FFFFFFF, "vertex count 3 needs"},
        {"negative bone count", at.boneCount, -2, "negative bone count"},
        {"huge index count", at.indexCount, 0x20000000, "index count 536870912 needs"},
        {"negative index count", at.indexCount, -1, "negative index count"},
        {"huge bone name", at.firstBoneName, 0x7FFFFFF0, "malformed in a bone"},
        {"huge channel count", at.channelCount, 1000000, "channel count 1000000 needs"},
        {"negative channel count", at.channelCount, -7, "negative channel count"},
        {"huge channel name", at.firstChannelName, 5000, "malformed in a channel"},
        {"huge key count", at.firstKeyCount, 0x10000000, "key count 268435456 needs"},
        {"negative key count", at.firstKeyCount, -1, "negative key count"},
    };
    for (const Case& c : cases) {
        // Damage goes into a fresh copy, so one field is wrong at a time.
        std::string bytes = good;
        patchInt(bytes, c.offset, c.value);
        ByteStream reader = streamOf(bytes);
        const SkinnedMeshSet set(reader, 2);
        EXPECT_FALSE(set.ok()) << c.what;
        EXPECT_NE(set.error().find(c.errorPart), std::string::npos) << c.what << ": " << set.error();
        // The name comes before all the counts in the stream, so the error can quote it whichever
        // count is bad.
        EXPECT_NE(set.error().find("skinned mesh 0 \"body_shadow\""), std::string::npos) << c.what << ": " << set.error();
        EXPECT_TRUE(set.meshes().empty()) << c.what;
    }
}

TEST(SkinnedMeshSetTest, MeshCountIsCheckedAgainstTheData) {
    const std::string bytes = test::skinnedMeshBytes(test::sampleSkinnedMeshes());
    // A mesh takes at least 28 bytes, so 100000 of them need 2.8 million, far beyond the sample.
    // The count is refused before the first mesh is read, which is why none is kept.
    for (int32_t count : {-1, 0x7FFFFFFF, 100000}) {
        ByteStream reader = streamOf(bytes);
        const SkinnedMeshSet set(reader, count);
        EXPECT_FALSE(set.ok()) << count;
        EXPECT_NE(set.error().find("mesh count"), std::string::npos) << set.error();
        EXPECT_TRUE(set.meshes().empty());
    }
    // 28 zero bytes make one more mesh (empty name, no vertices, bones, indices or channels); 27 stop
    // the third mesh with the first two kept.
    ByteStream whole = streamOf(bytes + std::string(28, '\0'));
    // The 28 bytes are seven 4-byte fields: name length, vertex count, scale, component count,
    // bone count, index count and channel count.
    const SkinnedMeshSet three(whole, 3);
    EXPECT_TRUE(three.ok()) << three.error();
    EXPECT_EQ(three.meshes().size(), 3u);
    ByteStream shortOne = streamOf(bytes + std::string(27, '\0'));
    const SkinnedMeshSet cut(shortOne, 3);
    EXPECT_FALSE(cut.ok());
    // Meshes are numbered from 0 in the error, so the third is mesh 2.
    EXPECT_NE(cut.error().find("skinned mesh 2"), std::string::npos) << cut.error();
    EXPECT_EQ(cut.meshes().size(), 2u);
}

TEST(SkinnedMeshSetTest, VerticesWithoutComponentsAreRefused) {
    StoredMesh mesh;
    // With no components and no bones a vertex takes no bytes, so 1000000 vertices would pass a
    // check of size against the data left. The writer gives a vertex count of 0 for such a mesh,
    // so the count is patched in afterwards.
    mesh.components = 0;
    std::string bytes = test::skinnedMeshBytes({mesh});
    StoredMeshOffsets at;
    test::skinnedMeshBytes({mesh}, &at);
    patchInt(bytes, at.vertexCount, 1000000);
    ByteStream reader = streamOf(bytes);
    const SkinnedMeshSet set(reader, 1);
    EXPECT_FALSE(set.ok());
    EXPECT_NE(set.error().find("with no components"), std::string::npos) << set.error();
}

// The fuzz target's seeds are sets this writer makes, behind a 4-byte mesh count. QL_WRITE_SEEDS=1 writes
// them anew.
std::string seedOf(const std::vector<StoredMesh>& meshes) {
    // The count goes through a ByteStream to get the same byte order as the counts in the mesh
    // data.
    ByteStream count;
    count.writeInt(static_cast<int32_t>(meshes.size()));
    return std::string(count.getData(), 4) + test::skinnedMeshBytes(meshes);
}

TEST(SkinnedMeshSetTest, FuzzSeedsAreWrittenSets) {
    const std::vector<StoredMesh> sample = test::sampleSkinnedMeshes();
    const std::vector<std::pair<std::string, std::vector<StoredMesh>>> seeds = {
        {"two_meshes.bin", sample}, {"skinned.bin", {sample[0]}}, {"plain.bin", {sample[1]}}};
    const std::string folder = test::sourcePath("tests/fuzz/corpus/skinnedmesh");
    // Only the exact value 1 writes files. They are then read back and go through the same checks
    // as in a plain run.
    const char* write = std::getenv("QL_WRITE_SEEDS");
    for (const auto& [name, meshes] : seeds) {
        const std::string bytes = seedOf(meshes);
        if (write != nullptr && std::strcmp(write, "1") == 0) {
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(test::writeFile(folder + "/" + name, bytes));
        }
        const std::string stored = test::readFile(folder + "/" + name);
        // A change to the writer's layout or to the sample meshes shows up here, and the seeds
        // must then be written again.
        EXPECT_EQ(stored, bytes) << name;
        // Stops the test here because substr(4) throws on a shorter string.
        ASSERT_GE(stored.size(), 4u) << name;
        ByteStream reader = streamOf(stored.substr(4));
        EXPECT_TRUE(SkinnedMeshSet(reader, static_cast<int32_t>(meshes.size())).ok()) << name;
    }
}

} // namespace
} // namespace ql
