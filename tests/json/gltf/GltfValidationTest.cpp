/*
 * Takes one glTF document whose references are all in range, breaks it in one respect per case and
 * compares the validator's exact error text. The tables pair a mutation with a message, and
 * validDocument parses a new document for each row, so no change carries over. Mutations are
 * applied after loading because the loader refuses documents that fail the checks, as the last
 * test shows. validate folds result and message into one string, so valid and failing documents
 * are tested alike.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GltfTestSupport.h"
#include "json/gltf/GltfValidation.h"

namespace ql {
namespace {

using namespace gltf_test;

// Every kind of reference the checks cover, all in range.
GltfDocument validDocument() {
    // The messages expected below quote the numbers of this text, so a change here means changing
    // them too. The sizes leave no slack: accessor 0 needs 3 * 12 = 36 bytes and fills view 0,
    // accessor 1 needs 3 * 2 = 6 and fills view 1. Accessor 2 has no buffer view, and node 1 is
    // empty so that tests can give it single references.
    const std::string text = R"({
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "children": [1], "skin": 0, "camera": 0}, {}],
        "cameras": [{"type": "perspective", "perspective": {"yfov": 1, "znear": 0.1}}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0,
                                    "targets": [{"POSITION": 0}]}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{}],
        "images": [{"uri": "a.png"}, {"bufferView": 1, "mimeType": "image/png"}],
        "skins": [{"joints": [0, 1], "skeleton": 0}],
        "animations": [{"channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}],
                        "samplers": [{"input": 2, "output": 0}]}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
            {"componentType": 5126, "count": 3, "type": "SCALAR"}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
        "buffers": [{"byteLength": 44, "uri": ")" + dataUri(triangleBytes()) + R"("}]})";
    GltfDocument document;
    EXPECT_TRUE(loadText(text, document));
    return document;
}

// Gives the word "valid" or the validator's message; `error` is used only on failure.
std::string validate(const GltfDocument& document, const GltfLoadLimits& limits = GltfLoadLimits()) {
    std::string error;
    return validateGltfDocument(document, limits, error) ? std::string("valid") : error;
}

// `count` is not checked here, because some tests need a bad one. The values come from the
// triangle's positions, so three sparse VEC3 elements use all 36 bytes of view 0.
GltfAccessorSparse sparseOver(int32_t count) {
    GltfAccessorSparse sparse;
    sparse.count = count;
    sparse.indices.bufferView = 1; // the indices 0, 1, 2
    sparse.indices.componentType = GltfComponentType::kUnsignedShort;
    sparse.values.bufferView = 0;
    return sparse;
}

TEST(GltfValidation, ValidDocumentPasses) {
    const GltfDocument document = validDocument();
    // A failed parse inside validDocument does not stop the test, so this check does, before
    // accessors[0] is written to.
    ASSERT_EQ(document.accessors.size(), 3u);
    EXPECT_EQ(validate(document), "valid");

    GltfDocument withSparse = validDocument();
    // Replacing all 3 of the accessor's 3 elements is the largest count that passes; sparseOver(4)
    // fails further down.
    withSparse.accessors[0].sparse = sparseOver(3);
    EXPECT_EQ(validate(withSparse), "valid");
}

TEST(GltfValidation, IndicesOutOfRange) {
    // Many rows use an index equal to the number of entries, the first value past the end, which
    // would expose an off-by-one comparison. Negative values are refused too: -2 for the scene, -1
    // for a child, a channel's sampler or a sampler's output. The message names the path of the
    // reference, the bad value and the size of the array it points into. The image row differs,
    // since an image may have a uri in place of a buffer view, as images[0] does.
    const struct {
        std::function<void(GltfDocument&)> mutate;
        const char* error;
    } cases[] = {
        {[](GltfDocument& d) { d.scene = 1; }, "scene 1 is out of range (1 scenes)"},
        {[](GltfDocument& d) { d.scene = -2; }, "scene -2 is out of range (1 scenes)"},
        {[](GltfDocument& d) { d.scenes[0].nodes = {2}; }, "scenes[0].nodes[0] 2 is out of range (2 nodes)"},
        {[](GltfDocument& d) { d.nodes[1].mesh = 1; }, "nodes[1].mesh 1 is out of range (1 meshes)"},
        {[](GltfDocument& d) { d.nodes[1].camera = 1; }, "nodes[1].camera 1 is out of range (1 cameras)"},
        {[](GltfDocument& d) { d.nodes[1].skin = 7; }, "nodes[1].skin 7 is out of range (1 skins)"},
        {[](GltfDocument& d) { d.nodes[0].children = {1, 5}; }, "nodes[0].children[1] 5 is out of range (2 nodes)"},
        {[](GltfDocument& d) { d.nodes[0].children = {-1}; }, "nodes[0].children[0] -1 is out of range (2 nodes)"},
        {[](GltfDocument& d) { d.meshes[0].primitives[0].attributes["NORMAL"] = 3; },
         "meshes[0].primitives[0].attributes.NORMAL 3 is out of range (3 accessors)"},
        {[](GltfDocument& d) { d.meshes[0].primitives[0].indices = 3; },
         "meshes[0].primitives[0].indices 3 is out of range (3 accessors)"},
        {[](GltfDocument& d) { d.meshes[0].primitives[0].material = 1; },
         "meshes[0].primitives[0].material 1 is out of range (1 materials)"},
        {[](GltfDocument& d) { d.meshes[0].primitives[0].targets[0]["POSITION"] = 9; },
         "meshes[0].primitives[0].targets[0].POSITION 9 is out of range (3 accessors)"},
        {[](GltfDocument& d) { d.skins[0].joints[1] = 2; }, "skins[0].joints[1] 2 is out of range (2 nodes)"},
        {[](GltfDocument& d) { d.skins[0].inverseBindMatrices = 3; },
         "skins[0].inverseBindMatrices 3 is out of range (3 accessors)"},
        {[](GltfDocument& d) { d.skins[0].skeleton = 2; }, "skins[0].skeleton 2 is out of range (2 nodes)"},
        {[](GltfDocument& d) { d.textures[0].sampler = 1; }, "textures[0].sampler 1 is out of range (1 samplers)"},
        {[](GltfDocument& d) { d.textures[0].source = 2; }, "textures[0].source 2 is out of range (2 images)"},
        {[](GltfDocument& d) { d.images[1].bufferView = 2; }, "images[1]: neither uri nor an existing bufferView"},
        {[](GltfDocument& d) { d.materials[0].pbrMetallicRoughness.baseColorTexture.index = 1; },
         "materials[0].pbrMetallicRoughness.baseColorTexture.index 1 is out of range (1 textures)"},
        {[](GltfDocument& d) { d.materials[0].normalTexture.index = 4; },
         "materials[0].normalTexture.index 4 is out of range (1 textures)"},
        {[](GltfDocument& d) { d.materials[0].emissiveTexture.index = -5; },
         "materials[0].emissiveTexture.index -5 is out of range (1 textures)"},
        {[](GltfDocument& d) { d.animations[0].channels[0].sampler = 1; },
         "animations[0].channels[0].sampler 1 is out of range (1 samplers)"},
        {[](GltfDocument& d) { d.animations[0].channels[0].sampler = -1; },
         "animations[0].channels[0].sampler -1 is out of range (1 samplers)"},
        {[](GltfDocument& d) { d.animations[0].channels[0].target.node = 2; },
         "animations[0].channels[0].target.node 2 is out of range (2 nodes)"},
        {[](GltfDocument& d) { d.animations[0].samplers[0].input = 3; },
         "animations[0].samplers[0].input 3 is out of range (3 accessors)"},
        {[](GltfDocument& d) { d.animations[0].samplers[0].output = -1; },
         "animations[0].samplers[0].output -1 is out of range (3 accessors)"},
        {[](GltfDocument& d) { d.accessors[0].bufferView = 2; }, "accessors[0].bufferView 2 is out of range (2 bufferViews)"},
        {[](GltfDocument& d) { d.bufferViews[1].buffer = 1; }, "bufferViews[1].buffer 1 is out of range (1 buffers)"},
    };
    for (const auto& c : cases) {
        GltfDocument document = validDocument();
        c.mutate(document);
        EXPECT_EQ(validate(document), c.error);
    }
}

TEST(GltfValidation, NodeHierarchyMustBeAForest) {
    GltfDocument selfChild = validDocument();
    // Node 0 lists itself next to its real child, the shortest possible cycle.
    selfChild.nodes[0].children = {0, 1};
    EXPECT_EQ(validate(selfChild), "nodes[0] is its own ancestor");

    GltfDocument loop = validDocument();
    // Node 0 already has child 1, so this closes the loop 0, 1, 0.
    loop.nodes[1].children = {0};
    EXPECT_EQ(validate(loop), "nodes[0] is its own ancestor");

    GltfDocument twoParents = validDocument();
    // Node 2 is a new root. Node 1 now hangs under both 0 and 2 without any cycle, so the second
    // parent alone causes the error.
    twoParents.nodes.resize(3);
    twoParents.nodes[2].children = {1};
    EXPECT_EQ(validate(twoParents), "nodes[1] is a child of two nodes");

    // A long chain is fine (and checked in linear time).
    GltfDocument chain = validDocument();
    chain.nodes.resize(20000);
    // Starts at 1 because node 0 already has child 1, and stops one short because the last node,
    // 19999, would otherwise point to node 20000, which does not exist.
    for (size_t i = 1; i + 1 < chain.nodes.size(); ++i) {
        chain.nodes[i].children = {static_cast<int32_t>(i + 1)};
    }
    EXPECT_EQ(validate(chain), "valid");
}

TEST(GltfValidation, BufferViewsAndAccessorsStayInsideTheirBytes) {
    // The sums need more than 32 bits: offset 4294967295 + 6 gives 4294967301, and 4294967295
    // elements * 12 give 51539607540, where a wrapped value could pass as in range. A stride has
    // to be a multiple of 4 from 4 to 252 and also no smaller than the element, so 8 passes the
    // first rule and fails the second on a 12-byte VEC3. Accessor 2 has no view to be measured
    // against, so its 268435456 * 4 bytes are held against the buffer limit.
    const struct {
        std::function<void(GltfDocument&)> mutate;
        const char* error;
    } cases[] = {
        {[](GltfDocument& d) { d.bufferViews[1].byteLength = 9; },
         "bufferViews[1]: bytes 36..45 lie outside buffer 0 (44 bytes)"},
        {[](GltfDocument& d) { d.bufferViews[1].byteOffset = 0xFFFFFFFFu; },
         "bufferViews[1]: bytes 4294967295..4294967301 lie outside buffer 0 (44 bytes)"},
        {[](GltfDocument& d) { d.bufferViews[0].byteStride = 3; },
         "bufferViews[0]: byteStride 3 is not a multiple of 4 in 4..252"},
        {[](GltfDocument& d) { d.bufferViews[0].byteStride = 256; },
         "bufferViews[0]: byteStride 256 is not a multiple of 4 in 4..252"},
        {[](GltfDocument& d) { d.accessors[0].count = 4; },
         "accessors[0]: 4 elements at offset 0 need 48 bytes, buffer view 0 has 36"},
        {[](GltfDocument& d) { d.accessors[0].byteOffset = 4; },
         "accessors[0]: 3 elements at offset 4 need 40 bytes, buffer view 0 has 36"},
        {[](GltfDocument& d) { d.accessors[0].count = 0xFFFFFFFFu; },
         "accessors[0]: 4294967295 elements at offset 0 need 51539607540 bytes, buffer view 0 has 36"},
        {[](GltfDocument& d) {
             // Two elements from offset 2 need 2 + 24 = 26 bytes and fit into the 36, so the
             // alignment is all that can fail.
             d.accessors[0].count = 2;
             d.accessors[0].byteOffset = 2;
         },
         "accessors[0]: data is not aligned to its 4-byte components"},
        {[](GltfDocument& d) { d.bufferViews[0].byteStride = 8; },
         "accessors[0]: byteStride 8 is smaller than the 12-byte element"},
        {[](GltfDocument& d) { d.accessors[0].componentType = 5124; },
         "accessors[0]: componentType 5124 is not a glTF component type"},
        {[](GltfDocument& d) { d.accessors[0].type = GltfAccessorType::None; }, "accessors[0]: type is missing or unknown"},
        {[](GltfDocument& d) { d.accessors[2].count = 0x10000000u; },
         "accessors[2]: 268435456 elements of 4 bytes exceed the buffer limit"},
        {[](GltfDocument& d) { d.buffers[0].data.resize(40); }, "buffers[0]: byteLength 44 exceeds the 40 bytes of its data"},
    };
    for (const auto& c : cases) {
        GltfDocument document = validDocument();
        c.mutate(document);
        EXPECT_EQ(validate(document), c.error);
    }

    // A strided view: the last element may end before the stride does.
    GltfDocument strided = validDocument();
    // The space needed is (count - 1) * stride + element size. The type changes along with the
    // stride: a float VEC4 takes 16 bytes, which the stride of 16 just holds.
    strided.bufferViews[0].byteStride = 16;
    strided.accessors[0].count = 2;
    strided.accessors[0].type = GltfAccessorType::AccessorVec4;
    EXPECT_EQ(validate(strided), "valid"); // 16 + 16 = 32 <= 36
    strided.accessors[0].count = 3;        // 32 + 16 = 48 > 36
    EXPECT_NE(validate(strided), "valid");
}

TEST(GltfValidation, SparseStorage) {
    // The mutations get accessor 0 with its 3 VEC3 elements. Indices and values are measured
    // separately: indices from offset 2 need 2 + 3 * 2 = 8 bytes of the 6 in view 1, and values
    // moved to that view need 3 * 12 = 36.
    const struct {
        std::function<void(GltfAccessor&)> mutate;
        const char* error;
    } cases[] = {
        {[](GltfAccessor& a) { a.sparse = sparseOver(4); },
         "accessors[0]: sparse count 4 is negative or above the accessor's 3 elements"},
        {[](GltfAccessor& a) { a.sparse = sparseOver(-1); },
         "accessors[0]: sparse count -1 is negative or above the accessor's 3 elements"},
        {[](GltfAccessor& a) {
             a.sparse = sparseOver(3);
             a.sparse.indices.componentType = GltfComponentType::kFloat;
         },
         "accessors[0]: sparse indices componentType 5126 is not an unsigned integer type"},
        {[](GltfAccessor& a) {
             a.sparse = sparseOver(3);
             a.sparse.indices.bufferView = 2;
         },
         "accessors[0].sparse.indices.bufferView 2 is out of range (2 bufferViews)"},
        {[](GltfAccessor& a) {
             a.sparse = sparseOver(3);
             a.sparse.indices.byteOffset = 2;
         },
         "accessors[0].sparse.indices: 3 elements at offset 2 need 8 bytes, buffer view 1 has 6"},
        {[](GltfAccessor& a) {
             a.sparse = sparseOver(3);
             a.sparse.values.bufferView = 1;
         },
         "accessors[0].sparse.values: 3 elements at offset 0 need 36 bytes, buffer view 1 has 6"},
        {[](GltfAccessor& a) {
             a.count = 2; // the stored index 2 names no element
             a.sparse = sparseOver(2);
             // Skips the stored index 0, so the two indices read are 1 and 2. They end at 2 + 2 *
             // 2 = 6, just inside view 1, so the size checks pass and the failure comes from the
             // index data itself.
             a.sparse.indices.byteOffset = 2;
         },
         "accessors[0]: sparse index 2 is not below the accessor's 2 elements"},
    };
    for (const auto& c : cases) {
        GltfDocument document = validDocument();
        c.mutate(document.accessors[0]);
        EXPECT_EQ(validate(document), c.error);
    }
}

TEST(GltfValidation, LoaderRejectsADocumentThatFailsTheChecks) {
    // Well-formed JSON with a version, so the load fails on the reference to mesh 0 in a document
    // without meshes.
    const std::string text = R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}]})";
    GltfDocument document;
    EXPECT_FALSE(loadText(text, document));
    // A failed load leaves no nodes behind in the output document.
    EXPECT_TRUE(document.nodes.empty());
}

} // namespace
} // namespace ql
