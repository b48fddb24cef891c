#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "TestSupport.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "models/ModelResource.h"
#include "models/SkinnedModelDraw.h"
#include "models/VariantModelMaterial.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// A null device shut down when the test ends.
struct NullDevice {
    std::shared_ptr<ql3dContext> device = createNullContext();
    ~NullDevice() { device->shutdown(); }
};

// The sample character (a column of three rings: the lowest on joint "root", the middle half on each, the
// top one on joint "upper" one unit up).
void importCharacter(ModelResource& model) {
    const std::vector<uint8_t> bytes = test::readSampleBytes("content/models/character.qlm");
    ASSERT_FALSE(bytes.empty());
    ImportResult result;
    test::errorsDuring([&] {
        result = ModelImporter::importBytes(bytes.data(), bytes.size(), String("models/character.qlm"), model);
    });
    ASSERT_TRUE(result.ok) << result.message.c_str();
}

// A skinned mesh of one triangle list made by hand: positions (floats, or quantized), packed joints and
// weights, two bones.
std::unique_ptr<ModelMesh> handMadeSkinnedMesh(std::vector<float> positions, std::vector<uint32_t> jointWords,
                                               std::vector<uint16_t> weights, std::vector<uint16_t> indices,
                                               int32_t triangleCount) {
    auto mesh = std::make_unique<ModelMesh>();
    auto stream = std::make_unique<VertexStream>();
    stream->name = String("POSITION");
    stream->componentCount = 3;
    stream->vertexCount = static_cast<int32_t>(positions.size() / 3);
    stream->floats = std::move(positions);
    mesh->skinVertexCount = stream->vertexCount;
    mesh->streams.push_back(std::move(stream));
    auto group = std::make_unique<IndexGroup>();
    group->triangleCount = triangleCount;
    group->bytesPerIndex = 2;
    group->data.resize(indices.size() * 2);
    std::memcpy(group->data.data(), indices.data(), group->data.size());
    mesh->indexGroups.push_back(std::move(group));
    for (const char* name : {"root", "upper"}) {
        auto bone = std::make_unique<Bone>();
        bone->name = String(name);
        mesh->bones.push_back(std::move(bone));
    }
    mesh->jointWords = std::move(jointWords);
    mesh->weights = std::move(weights);
    return mesh;
}

void addSkinnedPart(ModelResource& model, std::unique_ptr<ModelMesh> mesh) {
    auto part = std::make_unique<ModelPart>();
    part->name = String("body");
    auto component = std::make_unique<MeshComponent>(PartComponent::kSkinnedMesh);
    component->mesh = mesh.get();
    part->addComponent(std::move(component));
    model.addMesh(std::move(mesh));
    model.addNode(std::move(part));
}

TEST(LitSkinnedMesh, TheSampleCharactersSkinnedPartCarriesNormalsJointsAndWeights) {
    NullDevice null;
    const auto& device = null.device;
    ModelResource model;
    importCharacter(model);
    const LitSkinnedMesh lit = buildLitSkinnedMesh(device, model);
    ASSERT_NE(lit.mesh, nullptr);
    EXPECT_EQ(lit.triangles, 20u); // 16 side triangles and the two caps
    EXPECT_EQ(lit.jointCount, 2u);
    EXPECT_TRUE(lit.mesh->baseLayout().sameAs(litSkinnedVertexLayout()));
    EXPECT_FLOAT_EQ(lit.bounds[1], 0.0f);
    EXPECT_FLOAT_EQ(lit.bounds[4], 2.0f);
}

TEST(LitSkinnedMesh, UntrustedCountsIndicesAndJointsStayInsideTheMesh) {
    NullDevice null;
    const auto& device = null.device;
    // Three vertices; joint 7 of the second vertex is past the two bones; the triangle count claims 1000
    // triangles but the bytes hold two, and the second triangle names vertex 9.
    const uint32_t joint0 = 0x00000000u, joint7 = 0x07000000u;
    ModelResource model;
    addSkinnedPart(model, handMadeSkinnedMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {joint0, joint7, joint0},
                                              {65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 0, 0, 0},
                                              {0, 1, 2, 0, 1, 9}, 1000));
    const LitSkinnedMesh lit = buildLitSkinnedMesh(device, model);
    ASSERT_NE(lit.mesh, nullptr);
    EXPECT_EQ(lit.triangles, 1u);
    EXPECT_EQ(lit.mesh->vertexCount(), 3u);

    // Influences that do not cover every vertex make no mesh at all.
    ModelResource short_;
    addSkinnedPart(short_, handMadeSkinnedMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {joint0}, {65535, 0, 0, 0}, {0, 1, 2}, 1));
    EXPECT_EQ(buildLitSkinnedMesh(device, short_).mesh, nullptr);
    // Nor does a model without a skinned part, or no device.
    EXPECT_EQ(buildLitSkinnedMesh(device, ModelResource()).mesh, nullptr);
    EXPECT_EQ(buildLitSkinnedMesh(nullptr, model).mesh, nullptr);
}

TEST(LitSkinnedProgram, OnlyPlainDefineLinesReachTheSource) {
    NullDevice null;
    const auto& device = null.device;
    struct Case {
        const char* defines;
        bool made;
    } cases[] = {
        {"", true},
        {"#define SKINNED 324\n#define SHADOWS 325\n", true},
        {"#define ENVIRONMENT\n", true},
        {"#define SKINNED 324\nvoid main() {}\n", false},
        {"#define 9LIVES 1\n", false},
        {"#define SKINNED 3x\n", false},
        {"#define SKINNED 324 // more\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(builtinLitSkinnedProgram(device, c.defines) != nullptr, c.made) << c.defines;
    }
    EXPECT_EQ(builtinLitSkinnedProgram(nullptr, ""), nullptr);
}

TEST(LitSkinnedProgram, ItsReflectionGivesTheLitBlockLayoutOfBothStages) {
    NullDevice null;
    const auto& device = null.device;
    const auto programs = builtinLitSkinnedProgram(device, "#define SKINNED 324\n");
    ASSERT_NE(programs, nullptr);
    const MaterialUniformLayouts layouts = litUniformLayouts(*programs);
    const MaterialStageLayout& vertex = layouts.layout(0).vertex;
    const MaterialStageLayout& fragment = layouts.layout(0).fragment;
    ASSERT_EQ(vertex.offsets.size(), static_cast<size_t>(kLitCount));
    EXPECT_EQ(vertex.offsets[kLitModel], 0);
    EXPECT_EQ(vertex.offsets[kLitModelViewProjection], 64);
    EXPECT_EQ(vertex.offsets[kLitNormal], 128);
    EXPECT_EQ(vertex.offsets[kLitPalette], 192);
    EXPECT_EQ(vertex.offsets[kLitMaxBones], static_cast<int32_t>(kLitSkinnedMaxBones));
    EXPECT_EQ(vertex.offsets[kLitGroupA], -1);
    EXPECT_EQ(vertex.size, 1248u);
    // The fragment stage declares no palette: no bones are written into its block.
    ASSERT_EQ(fragment.offsets.size(), static_cast<size_t>(kLitCount));
    EXPECT_EQ(fragment.offsets[kLitPalette], -1);
    EXPECT_EQ(fragment.offsets[kLitMaxBones], 0);
    EXPECT_EQ(fragment.offsets[kLitGroupB], 32);
    EXPECT_EQ(fragment.size, 48u);
}

// Two draws of one list: a material's pipeline states chosen per draw by the draw's skin data.
TEST(ModelPipelineChoice, TheDrawsSkinDataChoosesTheAlternateState) {
    NullDevice null;
    const auto& device = null.device;
    ModelResource model;
    importCharacter(model);
    const LitSkinnedMesh lit = buildLitSkinnedMesh(device, model);
    ASSERT_NE(lit.mesh, nullptr);
    struct Case {
        int32_t offset;
        uint16_t joints, normals;
        bool alternate;
    } cases[] = {{-1, 0, 0, false}, {0, 2, 0, true}, {-1, 0, 1, true}, {-1, 3, 0, true}, {5, 0, 0, true}};
    for (const Case& c : cases) {
        VariantModelMaterial material;
        material.shaderName = String("standard");
        material.setFlags(ModelMaterialFeature::kSkinned);
        ModelMaterialBinding primary(device);
        ASSERT_TRUE(primary.build(kModelMaterialProgram, material));
        ModelPipelineChoice choice(primary);
        ASSERT_TRUE(choice.buildAlternate(device, material));
        // The alternate program was made from the alternate define text: skinned and shadowed.
        EXPECT_NE(material.alternateShaderKey.view().find("SKINNED 324"), std::string_view::npos);

        // The skin data is a draw's own: the first draw has it, the second is rigid.
        struct Params final : DrawParams {
            DrawSkinData skin;
            std::vector<uint8_t> none;
            const std::vector<uint8_t>& bytes() const override { return none; }
            const DrawSkinData* skinData() const override { return &skin; }
        } skinned, rigid;
        skinned.skin = {c.offset, c.joints, c.normals};
        DrawList list(device);
        for (DrawParams* params : {static_cast<DrawParams*>(&skinned), static_cast<DrawParams*>(&rigid)}) {
            DrawItem item;
            item.mesh = lit.mesh.get();
            item.material = &choice;
            item.params = params;
            list.items().push_back(item);
        }
        DrawPassDesc pass;
        list.beginPass(pass);
        auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
        EXPECT_EQ(list.submit(*encoder), 2u); // in submission order
        encoder->endEncoding();
        EXPECT_EQ(choice.alternatePipelineState()->draws(), c.alternate ? 1u : 0u) << c.offset << " " << c.joints << " " << c.normals;
        // The rigid draw came last: the primary state is the current one again.
        EXPECT_EQ(choice.activePipelineState(), &primary);
        EXPECT_FALSE(material.currentIsAlternate());
    }
}

TEST(ModelPipelineChoice, ABaseModelMaterialKeepsItsOnePipelineState) {
    NullDevice null;
    const auto& device = null.device;
    ModelMaterial material;
    ModelMaterialBinding primary(device);
    ASSERT_TRUE(primary.build(kModelMaterialProgram, material));
    ModelPipelineChoice choice(primary);
    EXPECT_FALSE(choice.buildAlternate(device, material));
    SkinnedDrawParams params;
    params.setBones({Matrix4::identity(), Matrix4::identity()});
    ASSERT_NE(params.skinData(), nullptr);
    EXPECT_TRUE(params.skinData()->skinned());
    choice.takeDraw(&params);
    EXPECT_EQ(choice.activePipelineState(), &primary);
    EXPECT_EQ(choice.pipelineProgram(), primary.programSet(0).programs);
}

TEST(SkinnedDrawParams, ThePaletteSetsTheSkinDataAndItsBytes) {
    SkinnedDrawParams params;
    params.setBones(std::vector<Matrix4>(3));
    EXPECT_EQ(params.skinData()->paletteOffset, 0);
    EXPECT_EQ(params.skinData()->jointCount, 3);
    ASSERT_EQ(params.bytes().size(), 8u);
    int32_t first = 7;
    uint16_t count = 0;
    std::memcpy(&first, params.bytes().data(), 4);
    std::memcpy(&count, params.bytes().data() + 4, 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 3);
    // No bones: no skin.
    params.setBones({});
    EXPECT_EQ(params.skinData()->paletteOffset, -1);
    EXPECT_FALSE(params.skinData()->skinned());
}

// The sample character drawn on the GL device through its material's alternate state: front view, model
// x from -1.5 to 1.5 and y from -0.5 to 2.5 across a 32-pixel frame, lit from the viewer.
test::RgbaImage drawCharacterPose(const std::shared_ptr<GlContext>& device, const std::vector<Matrix4>& bones,
                                  uint32_t* alternateDraws) {
    ModelResource model;
    importCharacter(model);
    const LitSkinnedMesh lit = buildLitSkinnedMesh(device, model);
    EXPECT_NE(lit.mesh, nullptr);
    if (!lit.mesh) return {};
    VariantModelMaterial material;
    material.shaderName = String("standard");
    material.setFlags(ModelMaterialFeature::kSkinned);
    ModelMaterialBinding primary(device);
    EXPECT_TRUE(primary.build(kModelMaterialProgram, material));
    ModelPipelineChoice choice(primary);
    EXPECT_TRUE(choice.buildAlternate(device, material));
    SkinnedDrawParams params;
    params.setBones(bones);
    params.values.viewProjection = Matrix4::fromScale({2.0f / 3.0f, 2.0f / 3.0f, 0.1f});
    params.values.viewProjection.multiply(Matrix4::fromTranslation(0.0f, -1.0f, 0.0f));
    params.values.vector = {0.0f, 0.0f, -1.0f, 0.0f};
    params.values.groupB = {1.0f, 1.0f, 1.0f};
    DrawList list(device);
    DrawItem item;
    item.mesh = lit.mesh.get();
    item.material = &choice;
    item.params = &params;
    list.items().push_back(item);
    auto [submitted, image] = test::drawIntoClearedFrame(*device, 32, [&](ql3dRenderEncoder& encoder) {
        DrawPassDesc noCull;
        noCull.cullFaces = false;
        list.beginPass(noCull);
        list.depthStencilKey().depthTest = false;
        return list.submit(encoder);
    });
    EXPECT_EQ(submitted, 1u);
    *alternateDraws = static_cast<uint32_t>(choice.alternatePipelineState() != nullptr ? choice.alternatePipelineState()->draws() : 0);
    return image;
}

// Whether the pixel under model point (x, y) of drawCharacterPose's frame is lit (top row first).
bool litAt(const test::RgbaImage& image, float x, float y) {
    const int px = static_cast<int>((x / 1.5f + 1.0f) * 16.0f);
    const int py = static_cast<int>((1.0f - (y - 1.0f) / 1.5f) * 16.0f);
    if (px < 0 || py < 0 || px >= 32 || py >= 32) return false;
    const uint8_t* p = &image.pixels[(static_cast<size_t>(py) * 32 + static_cast<size_t>(px)) * 4];
    return p[0] > 40 && p[1] > 40 && p[2] > 40;
}

TEST(SkinnedModelDrawImage, TheBonePaletteBendsTheCharactersUpperSegment) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // Bind pose: the column stands upright.
    uint32_t draws = 0;
    const test::RgbaImage upright = drawCharacterPose(device, {Matrix4::identity(), Matrix4::identity()}, &draws);
    ASSERT_EQ(upright.pixels.size(), 32u * 32u * 4u);
    EXPECT_EQ(draws, 1u);
    EXPECT_TRUE(litAt(upright, 0.0f, 0.3f));
    EXPECT_TRUE(litAt(upright, 0.0f, 1.8f));
    EXPECT_FALSE(litAt(upright, -0.9f, 1.0f));
    // "upper" turned 90 degrees about z at its joint, one unit up: the top ring now lies to the left at the
    // joint's height, and the top of the column is empty; the lowest ring, on "root", stays.
    const Matrix4 bend = Matrix4::fromTranslation(0.0f, 1.0f, 0.0f) *
                         Matrix4::rotationDegrees({0.0f, 0.0f, 1.0f}, 90.0f) * Matrix4::fromTranslation(0.0f, -1.0f, 0.0f);
    const test::RgbaImage bent = drawCharacterPose(device, {Matrix4::identity(), bend}, &draws);
    ASSERT_EQ(bent.pixels.size(), 32u * 32u * 4u);
    EXPECT_EQ(draws, 1u);
    EXPECT_TRUE(litAt(bent, 0.0f, 0.3f));
    EXPECT_TRUE(litAt(bent, -0.9f, 1.0f));
    EXPECT_FALSE(litAt(bent, 0.0f, 1.8f));
    device->shutdown();
}

} // namespace
} // namespace ql
