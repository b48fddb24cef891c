#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {
namespace {

// A mesh of `triangles` triangles over a unit quad's four corners (positions and texture set 0), one index
// group of the named material, placed by `transform`.
std::unique_ptr<ModelMesh> combinedTestMesh(const char* name, const char* material, size_t triangles, const Matrix4& transform,
                                            float colourRed = -1.0f) {
    auto mesh = std::make_unique<ModelMesh>();
    mesh->name = name;
    mesh->transform = transform;
    auto positions = std::make_unique<VertexStream>();
    positions->name = "POSITION";
    positions->componentCount = 3;
    positions->vertexCount = 4;
    positions->floats = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh->streams.push_back(std::move(positions));
    if (colourRed >= 0.0f) {
        auto colour = std::make_unique<VertexStream>();
        colour->name = "COLOR_0";
        colour->componentCount = 4;
        colour->vertexCount = 4;
        colour->floats.assign(16, 1.0f);
        colour->floats[0] = colourRed;
        mesh->streams.push_back(std::move(colour));
    }
    auto group = std::make_unique<IndexGroup>();
    group->materialName = material;
    group->triangleCount = static_cast<int32_t>(triangles);
    group->bytesPerIndex = 4;
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (size_t t = 0; t < triangles; ++t) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t index = quad[(3 * t + static_cast<size_t>(c)) % 6];
            const auto* bytes = reinterpret_cast<const uint8_t*>(&index);
            group->data.insert(group->data.end(), bytes, bytes + 4);
        }
    }
    mesh->indexGroups.push_back(std::move(group));
    return mesh;
}

struct CombinedTestModel {
    ModelResource resource;
    std::vector<const ModelMesh*> meshes;
    ModelMaterial* first = nullptr;
    ModelMaterial* second = nullptr;

    CombinedTestModel() {
        for (const char* name : {"first", "second"}) {
            auto material = std::make_unique<ModelMaterial>();
            material->name = name;
            material->shaderName = "model";
            material->updateShaderKey();
            (material->name == String("first") ? first : second) = material.get();
            resource.addMaterial(std::move(material));
        }
    }
    const ModelMesh* add(std::unique_ptr<ModelMesh> mesh) {
        meshes.push_back(mesh.get());
        resource.addMesh(std::move(mesh));
        return meshes.back();
    }
};

// Welding, draw ranges per material and the index width: identical corners share a vertex across parts,
// a colour differing in one channel makes its own vertices, and 65,536 indices need 32-bit ones.
TEST(CombinedMesh, WeldingRangesAndIndexWidth) {
    auto device = createNullContext();
    CombinedTestModel model;
    const ModelMesh* a = model.add(combinedTestMesh("a", "first", 2, Matrix4{}));
    const ModelMesh* b = model.add(combinedTestMesh("b", "second", 2, Matrix4{}));
    const ModelMesh* moved = model.add(combinedTestMesh("moved", "first", 2, Matrix4::fromTranslation(5, 0, 0)));
    CombinedMeshCache cache;
    struct Case {
        const char* name;
        std::vector<const ModelMesh*> parts;
        uint32_t vertices;
        std::vector<uint32_t> rangeCounts;
    };
    for (const Case& k : {Case{"one quad", {a}, 4, {6}}, Case{"same corners, other material", {a, b}, 4, {6, 6}},
                          Case{"placed apart, same material", {a, moved}, 8, {12}},
                          Case{"three parts, two materials in first-seen order", {b, a, moved}, 8, {6, 12}}}) {
        SCOPED_TRACE(k.name);
        auto mesh = cache.build(model.resource, device, k.parts.data(), k.parts.size(), nullptr, nullptr, nullptr);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount(), k.vertices);
        ASSERT_EQ(mesh->drawRanges().size(), k.rangeCounts.size());
        uint32_t offset = 0;
        for (size_t r = 0; r < k.rangeCounts.size(); ++r) {
            EXPECT_EQ(mesh->drawRanges()[r].indexCount, k.rangeCounts[r]);
            EXPECT_EQ(mesh->drawRanges()[r].byteOffset, offset);
            offset += k.rangeCounts[r] * 2;
        }
        EXPECT_FALSE(mesh->indices32());
    }
    EXPECT_FLOAT_EQ(cache.forPart(model.resource, device, moved)->bounds().minX, 5.0f);
    // A colour channel apart: two more vertices.
    CombinedTestModel coloured;
    const ModelMesh* white = coloured.add(combinedTestMesh("white", "first", 2, Matrix4{}, 1.0f));
    const ModelMesh* tinted = coloured.add(combinedTestMesh("tinted", "first", 2, Matrix4{}, 0.5f));
    const ModelMesh* both[] = {white, tinted};
    EXPECT_EQ(cache.build(coloured.resource, device, both, 2, nullptr, nullptr, nullptr)->vertexCount(), 5u);
    // 65,535 indices stay 16-bit; 65,536 do not.
    CombinedTestModel large;
    const ModelMesh* narrow = large.add(combinedTestMesh("narrow", "first", 21845, Matrix4{}));
    const ModelMesh* pair[] = {narrow, large.add(combinedTestMesh("one more", "first", 1, Matrix4::fromTranslation(0, 0, 1)))};
    EXPECT_FALSE(cache.forPart(large.resource, device, narrow)->indices32());
    auto wide = cache.build(large.resource, device, pair, 2, nullptr, nullptr, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->indices32());
    EXPECT_EQ(wide->indexCount(), 65538u);
    cache.clear();
    device->shutdown();
}

// The cache: the same parts give the same mesh, other matrices (or matrices against none) a new one, and a
// material filter is neither kept nor answered from the cache.
TEST(CombinedMesh, CacheAndFilters) {
    auto device = createNullContext();
    CombinedTestModel model;
    const ModelMesh* a = model.add(combinedTestMesh("a", "first", 2, Matrix4{}));
    const ModelMesh* b = model.add(combinedTestMesh("b", "second", 2, Matrix4{}));
    const ModelMesh* parts[] = {a, b};
    const Matrix4 matrices[] = {Matrix4{}, Matrix4::fromTranslation(0, 2, 0)};
    const Matrix4 others[] = {Matrix4{}, Matrix4::fromTranslation(0, 3, 0)};
    CombinedMeshCache cache;
    auto plain = cache.build(model.resource, device, parts, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(cache.build(model.resource, device, parts, 2, nullptr, nullptr, nullptr), plain);
    auto placed = cache.build(model.resource, device, parts, 2, nullptr, nullptr, matrices);
    EXPECT_NE(placed, plain);
    EXPECT_FLOAT_EQ(placed->bounds().maxY, 3.0f);
    EXPECT_EQ(cache.build(model.resource, device, parts, 2, nullptr, nullptr, matrices), placed);
    EXPECT_NE(cache.build(model.resource, device, parts, 2, nullptr, nullptr, others), placed);
    EXPECT_EQ(cache.size(), 3u);
    auto onlyFirst = cache.build(model.resource, device, parts, 2, model.first, nullptr, nullptr);
    ASSERT_NE(onlyFirst, nullptr);
    EXPECT_EQ(onlyFirst->drawRanges().size(), 1u);
    EXPECT_NE(cache.build(model.resource, device, parts, 2, model.first, nullptr, nullptr), onlyFirst);
    auto exceptFirst = cache.build(model.resource, device, parts, 2, nullptr, model.first, nullptr);
    ASSERT_NE(exceptFirst, nullptr);
    EXPECT_EQ(exceptFirst->drawRanges().size(), 1u);
    EXPECT_EQ(cache.size(), 3u);
    // A group of a missing material is left out; nothing to draw gives no mesh.
    CombinedTestModel missing;
    const ModelMesh* lost = missing.add(combinedTestMesh("lost", "nowhere", 2, Matrix4{}));
    EXPECT_EQ(cache.forPart(missing.resource, device, lost), nullptr);
    // A triangle count beyond the group's bytes: only the triangles the bytes hold are read.
    auto overstated = combinedTestMesh("overstated", "first", 2, Matrix4{});
    overstated->indexGroups[0]->triangleCount = 1 << 28;
    const ModelMesh* claimed = model.add(std::move(overstated));
    auto held = cache.forPart(model.resource, device, claimed);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->indexCount(), 6u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    device->shutdown();
}

// What the build reports while it goes on: each problem named with the resource, the part or material and
// the attribute; a clean build reports nothing.
// The merged geometry without a device: what build uploads (the same vertices, indices and ranges), kept
// in the entry a later build of the same parts fills and answers from; a part that is no longer the one
// kept (another mesh at the freed one's place) is merged anew.
TEST(CombinedMesh, GeometryWithoutADeviceIsSharedWithTheBuild) {
    CombinedTestModel model;
    const ModelMesh* a = model.add(combinedTestMesh("a", "first", 2, Matrix4{}));
    const ModelMesh* b = model.add(combinedTestMesh("b", "second", 2, Matrix4::fromTranslation(0, 0, 1)));
    const ModelMesh* parts[] = {a, b};
    CombinedMeshCache cache;
    const auto geometry = cache.geometry(model.resource, parts, 2);
    ASSERT_NE(geometry, nullptr);
    EXPECT_FALSE(geometry->skinned);
    EXPECT_EQ(geometry->vertexCount, 8u);
    EXPECT_EQ(geometry->indices.size(), 12u);
    ASSERT_EQ(geometry->ranges.size(), 2u);
    EXPECT_EQ(geometry->ranges[0].material, model.first);
    EXPECT_EQ(geometry->ranges[1].material, model.second);
    EXPECT_EQ(geometry->ranges[1].first, 6u);
    EXPECT_EQ(geometry->bytesA->size(), geometry->vertexCount * geometry->layoutA.stride);
    EXPECT_EQ(cache.geometry(model.resource, parts, 2), geometry);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.geometry(model.resource, parts, 0), nullptr);

    auto device = createNullContext();
    const auto mesh = cache.build(model.resource, device, parts, 2, nullptr, nullptr, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(cache.size(), 1u); // the geometry's entry took the mesh
    EXPECT_EQ(mesh->vertexCount(), geometry->vertexCount);
    EXPECT_EQ(mesh->indexCount(), geometry->indices.size());
    ASSERT_EQ(mesh->drawRanges().size(), 2u);
    EXPECT_EQ(mesh->drawRanges()[1].byteOffset, 6u * 2u);
    EXPECT_EQ(cache.build(model.resource, device, parts, 2, nullptr, nullptr, nullptr), mesh);
    EXPECT_EQ(cache.geometry(model.resource, parts, 2), geometry);

    const_cast<ModelMesh*>(b)->name = String("replaced");
    const auto again = cache.geometry(model.resource, parts, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, geometry);
    EXPECT_EQ(cache.size(), 2u);
    cache.clear();
    device->shutdown();
}

TEST(CombinedMesh, ProblemsAreReportedAndTheBuildGoesOn) {
    static std::vector<std::string> reported;
    reported.clear();
    const ErrorHook previous = errorHook();
    setErrorHook([](const char* text) { reported.emplace_back(text); });
    auto device = createNullContext();
    CombinedTestModel model;
    auto bare = std::make_unique<ModelMaterial>();
    bare->name = "bare";
    model.resource.addMaterial(std::move(bare));
    const ModelMesh* plain = model.add(combinedTestMesh("plain", "first", 2, Matrix4{}));
    const ModelMesh* keyless = model.add(combinedTestMesh("keyless", "bare", 2, Matrix4{}));
    const ModelMesh* lost = model.add(combinedTestMesh("lost", "nowhere", 2, Matrix4{}));
    const ModelMesh* coloured = model.add(combinedTestMesh("coloured", "first", 2, Matrix4::fromTranslation(2, 0, 0), 0.5f));
    auto wideColour = combinedTestMesh("five", "first", 2, Matrix4{}, 0.5f);
    wideColour->streams[1]->componentCount = 5;
    wideColour->streams[1]->floats.assign(20, 1.0f);
    const ModelMesh* five = model.add(std::move(wideColour));
    struct Case {
        const char* name;
        std::vector<const ModelMesh*> parts;
        const char* message; // null: nothing reported
        bool built;
    };
    for (const Case& k : {Case{"a clean part", {plain}, nullptr, true},
                          Case{"a material without a shader key", {keyless}, "material bare of keyless has no shader key", true},
                          Case{"a group whose material is missing", {lost, plain}, "no material nowhere for lost", true},
                          Case{"a colour of five components", {five}, "colour of 5 components left out", true},
                          Case{"parts that disagree about the colour", {plain, coloured}, "attribute COLOR_0 present in one part and missing in coloured", true}}) {
        SCOPED_TRACE(k.name);
        reported.clear();
        CombinedMeshCache cache;
        auto mesh = cache.build(model.resource, device, k.parts.data(), k.parts.size(), nullptr, nullptr, nullptr);
        EXPECT_EQ(mesh != nullptr, k.built);
        if (k.message == nullptr) {
            EXPECT_TRUE(reported.empty()) << reported.front();
        } else {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_NE(reported[0].find(k.message), std::string::npos) << reported[0];
        }
        cache.clear();
    }
    setErrorHook(previous);
    device->shutdown();
}

// On Mesa: three parts (two placed apart, one under an extra matrix) drawn as one combined mesh give the
// same picture as the parts drawn one by one, and the picture is not empty.
TEST(CombinedMeshImage, EqualToItsPartsDrawnOneByOne) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    CombinedTestModel model;
    const ModelMesh* parts[] = {model.add(combinedTestMesh("left", "first", 2, Matrix4::fromTranslation(-0.9f, -0.9f, 0))),
                                model.add(combinedTestMesh("right", "first", 2, Matrix4::fromTranslation(0.1f, -0.9f, 0))),
                                model.add(combinedTestMesh("top", "second", 2, Matrix4::fromScale({0.5f, 0.5f, 1.0f})))};
    const Matrix4 matrices[] = {Matrix4{}, Matrix4{}, Matrix4::fromTranslation(-0.25f, 0.3f, 0)};
    CombinedMeshCache cache;
    ViewDrawState pass;
    DrawPassDesc passDesc;
    passDesc.cullFaces = false;
    passDesc.depthTest = false;
    auto draw = [&](const std::vector<std::pair<std::shared_ptr<Mesh>, Matrix4>>& meshes) {
        std::vector<PartState> states(meshes.size());
        DrawList list(device);
        return test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            for (size_t i = 0; i < meshes.size(); ++i) {
                states[i].matrix = meshes[i].second;
                submitPart(list, *meshes[i].first, nullptr, pass, states[i], nullptr, false, 0, false, nullptr);
            }
            return list.flush(encoder, passDesc);
        });
    };
    auto combined = cache.build(model.resource, device, parts, 3, nullptr, nullptr, matrices);
    ASSERT_NE(combined, nullptr);
    const auto [combinedDraws, together] = draw({{combined, Matrix4{}}});
    std::vector<std::pair<std::shared_ptr<Mesh>, Matrix4>> single;
    for (size_t i = 0; i < 3; ++i) single.push_back({cache.forPart(model.resource, device, parts[i]), matrices[i]});
    const auto [singleDraws, apart] = draw(single);
    EXPECT_EQ(combinedDraws, 2u); // one per material
    EXPECT_EQ(singleDraws, 3u);
    ASSERT_EQ(together.pixels.size(), apart.pixels.size());
    EXPECT_EQ(together.pixels, apart.pixels);
    test::expectPixel(together, 8, 28, {255, 255, 255, 255});  // the left quad, lower left
    test::expectPixel(together, 24, 28, {255, 255, 255, 255}); // the right quad
    test::expectPixel(together, 16, 8, {255, 255, 255, 255});  // the top quad under its extra matrix
    test::expectPixel(together, 16, 1, {0, 0, 0, 255});        // above it
    cache.clear();
    device->shutdown();
}

// A stream of `components` floats per vertex.
void combinedTestStream(ModelMesh& mesh, const char* name, int32_t components, std::vector<float> values) {
    auto stream = std::make_unique<VertexStream>();
    stream->name = name;
    stream->componentCount = components;
    stream->vertexCount = static_cast<int32_t>(values.size()) / components;
    stream->floats = std::move(values);
    mesh.streams.push_back(std::move(stream));
}

// The floats of an attribute of vertex v, read back from the device buffer's copy.
std::vector<float> combinedTestRead(Mesh& mesh, uint32_t semantic, uint32_t v, size_t n) {
    const VertexLayout& layout = mesh.baseLayout();
    for (const VertexAttribute& a : layout.attributes) {
        if (a.location != semantic) continue;
        const uint8_t* bytes = mesh.vertexBuffer()->map(0, 0, 1);
        std::vector<float> out(n);
        std::memcpy(out.data(), bytes + mesh.vertexBufferOffset() + v * layout.stride + a.offset, n * sizeof(float));
        mesh.vertexBuffer()->unmap();
        return out;
    }
    return {};
}

// Tangents made for a material that needs them: along +x for a mapping with u along x (w 1), along -x for
// a mirrored one (w -1), zero with w 1 for a degenerate mapping. A depth-sorted material's triangles are
// ordered nearest the point below the scene first; another material keeps the source order.
TEST(CombinedMeshImage, TangentsAndSortedTriangles) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    CombinedTestModel model;
    model.first->setFlags(0x1000);
    struct Case {
        const char* name;
        std::vector<float> uvs;
        float tangentX;
        float w;
    };
    CombinedMeshCache cache;
    for (const Case& k : {Case{"u along x", {0, 0, 1, 0, 1, 1, 0, 1}, 1.0f, 1.0f},
                          Case{"mirrored", {1, 0, 0, 0, 0, 1, 1, 1}, -1.0f, -1.0f},
                          Case{"degenerate", {0, 0, 0, 0, 0, 0, 0, 0}, 0.0f, 1.0f}}) {
        SCOPED_TRACE(k.name);
        auto mesh = combinedTestMesh(k.name, "first", 2, Matrix4{});
        combinedTestStream(*mesh, "NORMAL", 3, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
        combinedTestStream(*mesh, "TEXCOORD_0", 2, k.uvs);
        const ModelMesh* part = model.add(std::move(mesh));
        auto combined = cache.forPart(model.resource, device, part);
        ASSERT_NE(combined, nullptr);
        const std::vector<float> tangent = combinedTestRead(*combined, VertexSemantic::kTangent, 0, 4);
        ASSERT_EQ(tangent.size(), 4u);
        EXPECT_NEAR(tangent[0], k.tangentX, 1e-5f);
        EXPECT_NEAR(tangent[1], 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(tangent[3], k.w);
    }
    // Two triangles 20 apart in depth: the sorted material draws the lower one first.
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "sorted" : "source order");
        model.second->sortOverride = sorted ? 1 : 2;
        auto mesh = combinedTestMesh(sorted ? "pair sorted" : "pair", "second", 2, Matrix4{});
        mesh->streams[0]->floats = {0, 0, 10, 1, 0, 10, 1, 1, 10, 0, 0, -10};
        // Triangle 0 (0, 1, 2) at z 10; triangle 1 (0, 2, 3) reaches down to -10.
        const ModelMesh* part = model.add(std::move(mesh));
        auto combined = cache.forPart(model.resource, device, part);
        ASSERT_NE(combined, nullptr);
        const auto* indices = reinterpret_cast<const uint16_t*>(combined->indexBuffer()->map(0, 0, 1));
        const uint16_t firstCorner = indices[2];
        combined->indexBuffer()->unmap();
        const std::vector<float> p = combinedTestRead(*combined, VertexSemantic::kPosition, firstCorner, 3);
        EXPECT_FLOAT_EQ(p[2], sorted ? -10.0f : 10.0f);
    }
    cache.clear();
    device->shutdown();
}

} // namespace
} // namespace ql
