/*
 * Builds models on a null device and inspects the meshes, skinning streams, bounds and materials
 * that come out. The fixture tests share one path: fill a ModelFixture, pack it, build with
 * uploadRuntimeMesh as the mesh step, then read model->meshes and the attachments of the nodes.
 * That step works with the global current device, so a CurrentNullDevice has to exist before the
 * build and outlive the model. buildUploadedRuntimeModel is given its device as an argument and
 * puts the global back afterwards. The tangent generator needs no device and is tested on plain
 * arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ModelTestFiles.h"
#include "json/FlexBufferJson.h"
#include "json/JsonParser.h"
#include "models/ModelMaterial.h"
#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

using test::ModelFixture;

// The null device as the current device while a test builds models.
struct CurrentNullDevice {
    // Initialised before the constructor body runs, so there is a device to make current.
    std::shared_ptr<ql3dContext> device = createNullContext();
    CurrentNullDevice() { setCurrentDevice(device); }
    ~CurrentNullDevice() {
        // The global is cleared before the shutdown, so that nothing finds a device that is
        // closing. Models declared after this object in a test are destroyed before it, while the
        // device is still up.
        setCurrentDevice(nullptr);
        device->shutdown();
    }
};

std::shared_ptr<RuntimeModel> buildWithMeshes(const std::vector<uint8_t>& bytes, std::string& problem) {
    // On failure the result is null and problem holds the reason, which the tests print.
    return buildRuntimeModel(bytes.data(), bytes.size(), "models/test.qlm", problem, uploadRuntimeMesh);
}

std::shared_ptr<Mesh> primitiveMesh(const RuntimeModel& model, size_t entry, size_t primitive) {
    // Null stands for a missing entry, an entry without an instance and, below, a missing
    // primitive, so a test can ask for "nothing drawn" without indexing past an end.
    if (entry >= model.meshes.size() || !model.meshes[entry]->instance) return nullptr;
    const MeshGeometry& geometry = *model.meshes[entry]->instance->geometry;
    // The cast is unchecked: it holds as long as the upload stores a Mesh in deviceMesh.
    return primitive < geometry.size() ? std::static_pointer_cast<Mesh>(geometry[primitive].deviceMesh) : nullptr;
}

const SkinningStreamComponent* stream(const RuntimeNode& node, bool output) {
    for (const auto& a : node.attachments) {
        // Attachments of other kinds, such as the node's bounds, fail this cast and are passed
        // over. The first stream of the wanted direction is returned.
        const auto* s = dynamic_cast<const SkinningStreamComponent*>(a.get());
        if (s != nullptr && s->output == output) return s;
    }
    return nullptr;
}

TEST(RuntimeMeshUpload, TangentsFollowTheTextureDirectionsAndTheirHandedness) {
    // One right triangle in the xy plane with normals along +z; the cases change its texture
    // coordinates and indices.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    struct Case {
        const char* what;
        std::vector<float> uvs;
        std::vector<uint32_t> indices;
        std::array<float, 4> tangent; // of every vertex
    };
    // The fourth number is the sign that turns cross(normal, tangent) into the direction of
    // growing v. With "mirrored v", z cross x is +y but v grows along -y, which gives -1. With "u
    // along y", z cross y is -x but v grows along +x, so it is -1 again. The last three cases
    // leave no usable triangle: the texture area of the degenerate one is 1 * 2 - 2 * 1 = 0, and
    // an index of 7 with three vertices rules its triangle out. The tangent then stays zero with
    // sign 1.
    const std::vector<Case> cases = {
        {"u along x", {0, 0, 1, 0, 0, 1}, {0, 1, 2}, {1, 0, 0, 1}},
        {"mirrored v", {0, 0, 1, 0, 0, -1}, {0, 1, 2}, {1, 0, 0, -1}},
        {"u along y", {0, 0, 0, 1, 1, 0}, {0, 1, 2}, {0, 1, 0, -1}},
        {"degenerate in texture space", {0, 0, 1, 1, 2, 2}, {0, 1, 2}, {0, 0, 0, 1}},
        {"no triangles", {0, 0, 1, 0, 0, 1}, {}, {0, 0, 0, 1}},
        {"an index past the vertices", {0, 0, 1, 0, 0, 1}, {0, 1, 7}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> t = generateTangents(positions, normals, c.uvs.data(), 3, c.indices);
        // Four floats for each of three vertices; the assertion stops the test before the loops
        // could read past a shorter result.
        ASSERT_EQ(t.size(), 12u);
        for (size_t v = 0; v < 3; ++v)
            for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(t[v * 4 + k], c.tangent[k], 1e-6f) << v << "," << k;
    }
}

TEST(RuntimeMeshUpload, APrimitiveWithNormalsGainsTangentsAndWidenedIndices) {
    CurrentNullDevice current;
    ModelFixture f;
    // The extents differ, 2 in x and 3 in y, so swapped axes would show in the bounds below.
    const int32_t positions = f.addAccessor(std::vector<float>{0, 0, 0, 2, 0, 0, 0, 3, 0}, 5126, 2, 3);
    const int32_t normals = f.addAccessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}, 5126, 2, 3);
    const int32_t uvs = f.addAccessor(std::vector<float>{0, 0, 4096, 0, 0, 4096}, 5126, 1, 3);
    const int32_t indices = f.addAccessor(std::vector<uint8_t>{0, 1, 2}, 5121, 0, 3);
    const int32_t mesh = f.addMesh(ModelFixture::attributes({{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}}),
                                   indices, -1);
    f.addNode("plate").mesh = mesh;
    std::string problem;
    auto model = buildWithMeshes(f.bytes(), problem);
    ASSERT_NE(model, nullptr) << problem;
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_EQ(model->meshes[0]->skinIndex, -1);
    auto gpu = primitiveMesh(*model, 0, 0);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->indexCount(), 3u);
    EXPECT_FALSE(gpu->indices32()) << "1-byte indices are widened to 16 bits";
    EXPECT_EQ(gpu->vertexCount(), 3u);
    const VertexLayout& layout = gpu->baseLayout();
    // Three attributes come from the file. The tangent is generated and goes last, so the places
    // of the other three do not change.
    ASSERT_EQ(layout.attributes.size(), 4u);
    EXPECT_EQ(layout.attributes[3].location, VertexSemantic::kTangent);
    EXPECT_EQ(layout.attributes[3].format, 31u);
    EXPECT_EQ(layout.stride, 48u);
    EXPECT_FLOAT_EQ(gpu->bounds().maxX, 2.0f);
    EXPECT_FLOAT_EQ(gpu->bounds().maxY, 3.0f);
    const RuntimeNode& node = *model->node(0);
    // Without a skin the node gets its bounds and no skinning streams.
    ASSERT_EQ(node.attachments.size(), 1u);
    const auto* bounds = dynamic_cast<const NodeBoundsComponent*>(node.attachments[0].get());
    ASSERT_NE(bounds, nullptr);
    EXPECT_FLOAT_EQ(bounds->box.maxY, 3.0f);
    EXPECT_TRUE(bounds->isKind(NodeBoundsComponent::kindHash()));
    // A component answers to the base kind as well as to its own.
    EXPECT_TRUE(bounds->isKind(ModelComponent::baseKindHash()));
}

TEST(RuntimeMeshUpload, SkinnedPrimitivesKeepTheirInputAndOutputStreams) {
    CurrentNullDevice current;
    ModelFixture f;
    const int32_t positions = f.addAccessor(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, 5126, 2, 3);
    const int32_t normals = f.addAccessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}, 5126, 2, 3);
    const int32_t uvs = f.addAccessor(std::vector<float>{0, 0, 4096, 0, 0, 4096}, 5126, 1, 3);
    // Four joint numbers for each vertex. Vertices 0 and 2 mirror each other, so the byte order
    // checked below can be told apart only by reading vertex 0.
    const int32_t joints = f.addAccessor(std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 4, 3, 2, 1}, 5121, 3, 3);
    const int32_t weights = f.addAccessor(std::vector<float>{1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0}, 5126, 3, 3);
    const int32_t indices = f.addAccessor(std::vector<uint16_t>{0, 1, 2}, 5123, 0, 3);
    const int32_t mesh = f.addMesh(ModelFixture::attributes({{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs},
                                                             {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}),
                                   indices, -1);
    // The joints take node indices 0 to 4, which makes "body" node 5; the skin's joint list and
    // the lookup after the build rely on this order.
    for (int j = 0; j < 5; ++j) f.addNode("joint" + std::to_string(j));
    auto skin = std::make_unique<modelfile::SkinT>();
    skin->joints = {0, 1, 2, 3, 4};
    f.root.skins.push_back(std::move(skin));
    auto& body = f.addNode("body");
    body.mesh = mesh;
    // The index of the skin pushed just above.
    body.skin = 0;
    std::string problem;
    auto model = buildWithMeshes(f.bytes(), problem);
    ASSERT_NE(model, nullptr) << problem;
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_EQ(model->meshes[0]->skinIndex, 0);
    const RuntimeNode& node = *model->node(5);
    const SkinningStreamComponent* input = stream(node, false);
    const SkinningStreamComponent* output = stream(node, true);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    // Position, normal, texture coordinates and the generated tangent; the input adds joints and weights.
    EXPECT_EQ(output->layout.attributes.size(), 4u);
    ASSERT_EQ(input->layout.attributes.size(), 6u);
    EXPECT_EQ(input->layout.attributes[4].location, VertexSemantic::kJoints);
    EXPECT_EQ(input->layout.attributes[5].location, VertexSemantic::kWeights);
    ASSERT_NE(input->bytes, nullptr);
    // Ties the buffer to the layout, one stride for each of the three vertices, so the offsets
    // read below stay inside it.
    ASSERT_EQ(input->bytes->size(), input->layout.stride * 3);
    const uint8_t* first = input->bytes->data() + input->layout.attributes[4].offset;
    // The four joint bytes of a vertex stand in reverse order in the stream, so 1, 2, 3, 4 from
    // the file reads back as 4, 3, 2, 1.
    EXPECT_EQ(std::vector<uint8_t>(first, first + 4), (std::vector<uint8_t>{4, 3, 2, 1})) << "joints 1, 2, 3, 4";
    uint16_t w[4];
    // Skips one stride to reach vertex 1, whose weights are 0.5, 0.5, 0, 0. The copy avoids
    // reading 16-bit values through a byte pointer that may not be aligned for them.
    std::memcpy(w, input->bytes->data() + input->layout.stride + input->layout.attributes[5].offset, 8);
    // Weights become 16-bit fractions: 0.5 * 65535 is 32767.5, and the half is cut off. Unlike the
    // joints they keep the file's order, since the two halves are in the first two places.
    EXPECT_EQ(w[0], 32767);
    EXPECT_EQ(w[1], 32767);
    auto gpu = primitiveMesh(*model, 0, 0);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->streamBLayout().attributes.size(), 2u) << "the mesh's second stream: joints and weights";
    // A clone shares the geometry and copies the streams.
    auto copy = model->clone();
    ASSERT_EQ(copy->meshes.size(), 1u);
    // Compares pointers, so equal contents in a second geometry would not pass.
    EXPECT_EQ(copy->meshes[0]->instance->geometry, model->meshes[0]->instance->geometry);
}

TEST(RuntimeMeshUpload, TheSampleCharactersMeshNodesAreUploadedAndAModelWithoutADeviceKeepsPlainNodes) {
    const std::vector<uint8_t> bytes = test::readSampleBytes("content/models/character.qlm");
    std::string problem;
    {
        // The block ends this model before a device is made current. A missing device is no error:
        // the build succeeds and leaves the mesh list empty.
        auto plain = buildWithMeshes(bytes, problem); // no current device
        ASSERT_NE(plain, nullptr) << problem;
        EXPECT_TRUE(plain->meshes.empty());
    }
    CurrentNullDevice current;
    auto model = buildWithMeshes(bytes, problem);
    ASSERT_NE(model, nullptr) << problem;
    ASSERT_FALSE(model->meshes.empty());
    // Entries with empty geometry would run through the loops without one check, and the count
    // makes sure that something was looked at.
    size_t primitives = 0;
    for (const auto& entry : model->meshes) {
        for (const MeshPrimitiveRecord& record : *entry->instance->geometry) {
            ASSERT_NE(record.deviceMesh, nullptr);
            EXPECT_GT(std::static_pointer_cast<Mesh>(record.deviceMesh)->indexCount(), 0u);
            ++primitives;
        }
        // There is a material slot for each primitive, whether or not it is filled.
        EXPECT_EQ(entry->instance->materials.size(), entry->instance->geometry->size());
    }
    EXPECT_GT(primitives, 0u);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(RuntimeMeshUpload, TheModelsBoundsMergeItsMeshesPlacedByTheirNodes) {
    // Not made current here: the device goes to the build as an argument, and the global is null
    // before and after.
    auto device = createNullContext();
    ModelFixture f;
    const int32_t mesh = f.addTriangleMesh(); // (0,0,0) (1,0,0) (0,1,0)
    auto& moved = f.addNode("moved");
    moved.mesh = mesh;
    moved.translation = {10, 0, 0};
    auto& scaled = f.addNode("scaled");
    scaled.mesh = mesh;
    scaled.scale = {1, 4, 1};
    const std::vector<uint8_t> bytes = f.bytes();
    std::string problem;
    auto model = buildUploadedRuntimeModel(device, bytes.data(), bytes.size(), "models/two.qlm", problem);
    ASSERT_NE(model, nullptr) << problem;
    EXPECT_EQ(currentDevice(), nullptr) << "the current device is restored";
    EXPECT_EQ(model->meshes.size(), 2u);
    // findComponent gives a base pointer. The downcast is right because the component was looked
    // up by the hash of this very class.
    const auto* component = static_cast<const ModelBoundsComponent*>(model->findComponent(ModelBoundsComponent::kindHash()));
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->bounds, nullptr);
    // The moved triangle spans x 10 to 11 and y 0 to 1, the scaled one x 0 to 1 and y 0 to 4.
    // Merged, that is x 0 to 11 and y 0 to 4. Boxes merged without their nodes would end at x 1
    // and y 1.
    const Box3& box = component->bounds->box;
    EXPECT_FLOAT_EQ(box.minX, 0.0f);
    EXPECT_FLOAT_EQ(box.maxX, 11.0f);
    EXPECT_FLOAT_EQ(box.maxY, 4.0f);
    // A model without meshes gets an empty box.
    ModelFixture none;
    none.addNode("alone");
    const std::vector<uint8_t> plain = none.bytes();
    auto empty = buildUploadedRuntimeModel(device, plain.data(), plain.size(), "models/none.qlm", problem);
    ASSERT_NE(empty, nullptr) << problem;
    const auto* emptyBounds = static_cast<const ModelBoundsComponent*>(empty->findComponent(ModelBoundsComponent::kindHash()));
    ASSERT_NE(emptyBounds, nullptr);
    EXPECT_TRUE(emptyBounds->bounds->box.isEmpty());
    device->shutdown();
}


// Material 0 gives no material (no description), material 1 is described; nodes a and b draw with 1, node c
// with 0. The model's materials are made once: a and b share one, and c's empty slot does not move b's.
TEST(RuntimeMeshUpload, MeshNodesShareTheModelsMaterialsByTheirTables) {
    CurrentNullDevice current;
    ModelFixture f;
    f.root.materials.push_back(std::make_unique<modelfile::MaterialT>());
    f.root.materials.back()->name = "plain";
    f.root.materials.push_back(std::make_unique<modelfile::MaterialT>());
    f.root.materials.back()->name = "hull";
    // The unique_ptr takes over the tree that parseJson returns.
    std::unique_ptr<JsonNode> description(
        parseJson(String(R"({"QL_engine_material": {"name": "hull", "shader": "toon", "parameters": {}}})")));
    ASSERT_NE(description, nullptr);
    // back() is still material 1, so material 0 stays without a description.
    f.root.materials.back()->extensions = jsonToFlexBuffer(*description);
    // The nodes get separate meshes, so the sharing found below comes from the material table and
    // not from a common mesh.
    f.addNode("a").mesh = f.addTriangleMesh(1);
    f.addNode("b").mesh = f.addTriangleMesh(1);
    f.addNode("c").mesh = f.addTriangleMesh(0);
    std::string problem;
    const auto model = buildWithMeshes(f.bytes(), problem);
    ASSERT_NE(model, nullptr) << problem;
    ASSERT_EQ(model->meshes.size(), 3u);
    // The entries follow the order of the nodes, so 0, 1 and 2 stand for a, b and c; slot 0
    // belongs to the one primitive of the mesh.
    const auto materialOf = [&](size_t entry) { return model->meshes[entry]->instance->materials.at(0); };
    ASSERT_NE(materialOf(0), nullptr);
    EXPECT_EQ(materialOf(0)->name, "hull");
    // Pointer equality: one material object, not two with the same contents.
    EXPECT_EQ(materialOf(1), materialOf(0));
    EXPECT_EQ(materialOf(2), nullptr);
}


// A primitive without indices draws its vertices in order as whole triangles; a strip without indices, or fewer
// than three vertices, gives nothing to draw.
TEST(RuntimeMeshUpload, ATriangleListWithoutIndicesDrawsItsVerticesInOrder) {
    struct Case {
        uint32_t vertices;
        uint8_t mode;
        uint32_t indexCount; // 0: the node gets no drawn primitive
    };
    // Seven vertices make two whole triangles, 7 / 3 * 3 = 6 indices, and the last vertex is left
    // over. Two vertices make none. The last case has enough vertices, so mode 5, the strip, is
    // the reason that nothing is drawn.
    const Case cases[] = {{3, 4, 3}, {7, 4, 6}, {2, 4, 0}, {3, 5, 0}};
    for (const Case& c : cases) {
        // Made anew in the loop, so that each case starts without the device of the one before.
        CurrentNullDevice current;
        ModelFixture f;
        std::vector<float> xyz;
        for (uint32_t v = 0; v < c.vertices; ++v) {
            // The points zigzag, (0,0) (1,1) (2,0) (3,1), so three in a row do not fall on one
            // line.
            xyz.insert(xyz.end(), {static_cast<float>(v), static_cast<float>(v % 2), 0.0f});
        }
        const int32_t positions = f.addAccessor(xyz, 5126, 2, static_cast<int32_t>(c.vertices));
        f.addNode("strip").mesh = f.addMesh(ModelFixture::attributes({{"POSITION", positions}}), -1, -1);
        // Set after addMesh, which leaves the primitive's mode at its default.
        f.root.meshes[0]->primitives[0]->mode = c.mode;
        std::string problem;
        const auto model = buildWithMeshes(f.bytes(), problem);
        // A primitive that cannot be drawn does not fail the build; the model comes back without
        // it.
        ASSERT_NE(model, nullptr) << problem;
        const auto gpu = primitiveMesh(*model, 0, 0);
        if (c.indexCount == 0) {
            EXPECT_EQ(gpu, nullptr) << c.vertices << " vertices, mode " << int(c.mode);
            continue;
        }
        ASSERT_NE(gpu, nullptr) << c.vertices;
        EXPECT_EQ(gpu->indexCount(), c.indexCount);
        // The vertices are uploaded in full: with seven, six indices are drawn but the count stays
        // seven.
        EXPECT_EQ(gpu->vertexCount(), c.vertices);
    }
}

} // namespace
} // namespace ql
