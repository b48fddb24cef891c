#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "core/GameClock.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "render/DrawList.h"
#include "render/ImagePixels.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/TextureSlot.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Keeps every uniform block bound (with its bytes as they are when bound) and every fragment texture.
class BlockEncoder : public ql3dRenderEncoder {
public:
    explicit BlockEncoder(std::shared_ptr<ql3dFramebuffer> target) : ql3dRenderEncoder(nullptr, nullptr, std::move(target)) {}
    struct Block {
        bool vertex;
        uint32_t index;
        std::vector<uint8_t> bytes;
    };
    void waitForFence(const std::shared_ptr<GpuFence>&) override {}
    void updateFence(const std::shared_ptr<GpuFence>&) override {}
    void setPipelineState(const std::shared_ptr<RenderPipelineState>&) override {}
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>&) override {}
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& b, uint64_t o, uint32_t i) override { keep(true, b, o, i); }
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& b, uint64_t o, uint32_t i) override { keep(false, b, o, i); }
    void setVertexTexture(const std::shared_ptr<GpuTexture>&, uint32_t) override {}
    void setFragmentTexture(const std::shared_ptr<GpuTexture>& t, uint32_t i) override { textures.emplace_back(i, t); }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>&, uint32_t) override {}
    void setStencilReference(uint32_t, uint32_t) override {}
    void setDepthBias(float, float, float) override {}
    void draw(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void drawIndexed(uint32_t, uint32_t, uint32_t, const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setBlendColor(float, float, float, float) override {}

    void keep(bool vertex, const std::shared_ptr<GpuBuffer>& buffer, uint64_t, uint32_t index) {
        if (buffer) blocks.push_back({vertex, index, {}});
    }
    const Block* block(bool vertex, uint32_t index) const {
        for (const Block& b : blocks)
            if (b.vertex == vertex && b.index == index) return &b;
        return nullptr;
    }
    std::vector<Block> blocks;
    std::vector<std::pair<uint32_t, std::shared_ptr<GpuTexture>>> textures;
};

// A material that keeps a copy of each block it is offered (after the binding's writes) and counts the
// extra writes of variant 0.
class CopyingMaterial : public ModelMaterial {
public:
    void write(UniformStage stage, uint8_t* block, uint64_t size, bool) override {
        (stage == UniformStage::kVertex ? vertex : fragment).assign(block, block + size);
    }
    void writeExtra(UniformStage, int, uint8_t*, uint64_t) override { ++extras; }
    std::vector<uint8_t> vertex, fragment;
    int extras = 0;
};

std::vector<float> floatsAt(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    std::vector<float> out(count);
    if (offset + 4 * count <= bytes.size()) std::memcpy(out.data(), bytes.data() + offset, 4 * count);
    return out;
}

struct BindingFixture {
    std::shared_ptr<NullContext> device = std::static_pointer_cast<NullContext>(createNullContext());
    std::shared_ptr<ql3dFramebuffer> target =
        device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    std::shared_ptr<UploadBufferPool> uploads = createUploadBufferPool(device, 4096, 1);
    BlockEncoder encoder{target};
    BindingFixture() { uploads->pushCommandBuffer(device->mainCommandQueue()->commandBuffer()); }
    ~BindingFixture() {
        uploads->popCommandBuffer();
        setMaterialInstancingEnabled(false);
        device->shutdown();
    }
    std::shared_ptr<GpuTexture> texture() {
        TextureDesc desc;
        desc.width = desc.height = 2;
        return device->createTextureWithData(desc, MappedBuffer::createAnonymous(16), 8);
    }
};

TEST(ModelMaterialBinding, TextureMaskFollowsFlagsAndFilledHolders) {
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<int> holders;
        uint32_t mask;
    };
    const std::vector<Case> cases = {
        {"base texture", 0x2, {0}, 0x1},
        {"flag without its holder", 0x2 | 0x80, {0}, 0x1},
        {"holder without its flag", 0x2, {0, 1}, 0x1},
        {"second texture is holder 1 by flag 0x80", 0x80, {1}, 0x2},
        {"one flag for the three detail holders", 0x40, {6, 8}, (1u << 6) | (1u << 8)},
        {"holders 9, 10, 11", 0x4000 | 0x10000 | 0x1000, {9, 10, 11}, (1u << 9) | (1u << 10) | (1u << 11)},
        {"the extra switch needs no holder", 0x400, {}, 1u << 12},
        {"the no-texture text fills no holder", 0x2, {-1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelMaterial material;
        material.setFlags(c.flags);
        for (int h : c.holders) {
            if (h < 0) {
                material.texture(0) = String("-");
            } else {
                material.texture(h) = String("textures/t.png");
            }
        }
        EXPECT_EQ(modelTextureMask(material), c.mask);
    }
}

TEST(ModelMaterialBinding, VariantsAreBuiltOnlyWhenAskedForAndFallBackToTheFirst) {
    struct Case {
        const char* what;
        uint32_t options;
        bool instancing;
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"plain", 0, false, {"model_material"}},
        {"second variant", ModelMaterialBinding::kSecondVariantOption, false, {"model_material", "model_material_second332"}},
        {"instanced", 0, true, {"model_material", "model_material_instanced331"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindingFixture f;
        f.device->setFeatureSupported(kInstancingCapability, true);
        setMaterialInstancingEnabled(c.instancing);
        std::vector<std::string> asked;
        ModelMaterialBinding binding(f.device);
        binding.setProgramLookup([&](const std::string& path) {
            asked.push_back(path);
            return builtinModelProgram(f.device, path);
        });
        ModelMaterial material;
        material.options = c.options;
        ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(binding.firstProgramSet().programs, binding.programSet(0).programs);
        for (size_t v = 1; v < 3; ++v) {
            const bool has = c.asked.size() > 1 && (v == 1) == (c.options != 0);
            EXPECT_EQ(binding.programSet(v).programs != binding.programSet(0).programs, has) << v;
        }
        EXPECT_EQ(binding.programSet(7).programs, binding.programSet(0).programs);
    }
    BindingFixture f;
    ModelMaterialBinding binding(f.device);
    ModelMaterial material;
    material.name = String("hull paint");
    EXPECT_FALSE(binding.build("no_such_program", material));
    // A binding without a name of its own speaks of the material it was built for; a named one keeps its name.
    EXPECT_EQ(binding.messageName(), "hull paint");
    ModelMaterialBinding named(f.device, "stage model");
    named.build("no_such_program", material);
    EXPECT_EQ(named.messageName(), "stage model");
}

TEST(ModelMaterialBinding, WritesColoursVectorsSwitchesAndFlipRowsAtTheDeclaredOffsets) {
    BindingFixture f;
    ModelMaterialBinding binding(f.device);
    CopyingMaterial material;
    material.setFlags(0x2);
    material.colour1 = 0x80FF0000u; // bytes 0..3: 0, 0, 255, 128
    material.colour3 = 0xFF00FF00u;
    material.textureParams = {2, 3, 0.5f, 0.25f};
    material.texture(0) = String("textures/t.png");
    material.textureHolders[0].flipped = true;
    ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
    EXPECT_EQ(binding.textureMask(), 1u);
    ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
    EXPECT_NE(f.encoder.block(true, kModelMaterialBlockIndex), nullptr);
    EXPECT_NE(f.encoder.block(false, kModelMaterialBlockIndex), nullptr);
    EXPECT_EQ(material.extras, 4) << "two extra writes of each stage for variant 0";
    const std::vector<uint8_t>& vertex = material.vertex;
    const std::vector<uint8_t>& fragment = material.fragment;
    ASSERT_EQ(vertex.size(), 64u);
    ASSERT_EQ(fragment.size(), 48u);
    EXPECT_EQ(floatsAt(vertex, 0, 4), (std::vector<float>{2, 3, 0.5f, 0.25f}));
    EXPECT_EQ(floatsAt(vertex, 16, 4), (std::vector<float>{1, -1, 0, 1})) << "rows stored bottom first";
    const std::vector<float> colour = floatsAt(fragment, 0, 4);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_NEAR(colour[3], 0.50196f, 1e-5);
    EXPECT_EQ(floatsAt(fragment, 16, 4), (std::vector<float>{0, 1, 0, 1}));
    int32_t ints[2] = {};
    std::memcpy(ints, fragment.data() + 32, 8);
    EXPECT_EQ(ints[0], 0x2) << "int 1: the feature flags";
    EXPECT_EQ(ints[1], 0x1) << "int 2: the texture mask";
    // Holder 0 has a path but no loaded texture: with no default set, the 64 x 64 checkerboard takes its
    // index, the same one at every draw; a default texture takes it instead.
    ASSERT_EQ(f.encoder.textures.size(), 1u);
    EXPECT_EQ(f.encoder.textures[0].first, 0u);
    const std::shared_ptr<GpuTexture> placeholder = f.encoder.textures[0].second;
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->desc().width, 64u);
    EXPECT_EQ(placeholder->desc().height, 64u);
    EXPECT_EQ(placeholder->desc().pixelFormat, 70u);
    f.encoder.textures.clear();
    ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
    ASSERT_EQ(f.encoder.textures.size(), 1u);
    EXPECT_EQ(f.encoder.textures[0].second, placeholder);
    f.encoder.textures.clear();
    auto fallback = f.texture();
    binding.setDefaultTexture(fallback);
    ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
    ASSERT_EQ(f.encoder.textures.size(), 1u);
    EXPECT_EQ(f.encoder.textures[0].first, 0u);
    EXPECT_EQ(f.encoder.textures[0].second, fallback);
    auto own = f.texture();
    material.textureHolders[0].texture = own;
    f.encoder.textures.clear();
    ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
    ASSERT_EQ(f.encoder.textures.size(), 1u);
    EXPECT_EQ(f.encoder.textures[0].second, own);
    // Given a texture slot, holder 0 draws with whatever the slot holds at each draw.
    TextureSlot slot;
    slot.reset();
    auto shownFirst = f.texture();
    auto shownLater = f.texture();
    material.setTextureSlot(&slot);
    for (const auto& shown : {shownFirst, shownLater}) {
        slot.setTexture(shown, 1, 1);
        f.encoder.textures.clear();
        ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
        ASSERT_EQ(f.encoder.textures.size(), 1u);
        EXPECT_EQ(f.encoder.textures[0].second, shown);
    }
    material.setTextureSlot(nullptr);
    f.encoder.textures.clear();
    ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
    ASSERT_EQ(f.encoder.textures.size(), 1u);
    EXPECT_EQ(f.encoder.textures[0].second, own) << "without the slot its own texture again";
}

TEST(ModelMaterialBinding, StagesWithoutABlockBindNothing) {
    BindingFixture f;
    ModelMaterialBinding binding(f.device);
    // A program whose fragment stage declares no model-material block.
    binding.setProgramLookup([&](const std::string& path) {
        auto pair = builtinModelProgram(f.device, path);
        if (pair) pair->fragment->setReflection({}, 0, nullptr, {}, {}, {}, {});
        return pair;
    });
    ModelMaterial material;
    ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
    ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 2)); // variant 2 has no program: variant 0's layouts
    EXPECT_NE(f.encoder.block(true, kModelMaterialBlockIndex), nullptr);
    EXPECT_EQ(f.encoder.block(false, kModelMaterialBlockIndex), nullptr);
    EXPECT_EQ(f.encoder.blocks.size(), 1u);
}

// The vertex block carries the material's parameter vector, its feature flags and the game clock's seconds
// at the draw: what a material with parameters scrolls its texture coordinates by.
TEST(ModelMaterialBinding, TheVertexBlockCarriesTheParametersAndTheGameClock) {
    BindingFixture f;
    const int64_t before = gameClockMilliseconds();
    struct Case {
        int64_t clock;
        float seconds;
    };
    for (const Case c : {Case{0, 0.0f}, Case{1500, 1.5f}, Case{-20, 0.0f}, Case{86400250, 86400.25f}}) {
        SCOPED_TRACE(c.clock);
        setGameClockMilliseconds(c.clock);
        ModelMaterialBinding binding(f.device);
        CopyingMaterial material;
        material.setFlags(0x8002);
        material.params = {0.25f, -0.5f, 7.0f, 8.0f};
        ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
        EXPECT_FLOAT_EQ(material.timeSeconds(), c.seconds);
        ASSERT_TRUE(binding.bind(f.encoder, material, *f.uploads, 0));
        ASSERT_EQ(material.vertex.size(), 64u);
        EXPECT_EQ(floatsAt(material.vertex, 32, 4), (std::vector<float>{0.25f, -0.5f, 7.0f, 8.0f}));
        int32_t flags = 0;
        std::memcpy(&flags, material.vertex.data() + 48, 4);
        EXPECT_EQ(flags, 0x8002);
        EXPECT_FLOAT_EQ(floatsAt(material.vertex, 52, 1)[0], c.seconds);
    }
    setGameClockMilliseconds(before);
}

// The skinned program holds 64 joints, three vertex uniform vectors each beside the nine its other values
// take: a palette is drawn in the vertex stage only within both.
TEST(ModelMaterialBinding, ASkinningPaletteFitsTheProgramAndTheDevicesVertexVectors) {
    struct Case {
        size_t joints;
        uint32_t vectors;
        bool fits;
    };
    for (const Case c : {Case{0, 9, true}, Case{0, 8, false}, Case{2, 15, true}, Case{2, 14, false}, Case{64, 201, true},
                         Case{64, 200, false}, Case{65, 4096, false}, Case{1, 0, false}}) {
        EXPECT_EQ(modelSkinningFits(c.joints, c.vectors), c.fits) << c.joints << " joints, " << c.vectors << " vectors";
    }
    EXPECT_EQ(modelSkinningVectors(64), 201u);
}

// Only a binding of the skinned program binds the joint palette's block (vertex index 3) with its draws'
// parameters; the plain program's draws bind the matrix and the material blocks alone.
TEST(ModelMaterialBinding, OnlyTheSkinnedProgramBindsTheJointPalette) {
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned);
        BindingFixture f;
        ModelMaterialBinding binding(f.device);
        ModelMaterial material;
        ASSERT_TRUE(binding.build(skinned ? kModelSkinnedProgram : kModelMaterialProgram, material));
        EXPECT_EQ(binding.skinned(), skinned);
        const std::vector<Matrix4> palette(3, Matrix4::fromTranslation(1.0f, 2.0f, 3.0f));
        binding.setJointPalette(&palette);
        ByteDrawParams params(std::vector<uint8_t>(64, 0));
        binding.bindParams(&params, *f.uploads, PipelineParams{}, f.encoder);
        EXPECT_NE(f.encoder.block(true, 1), nullptr);
        EXPECT_NE(f.encoder.block(true, kModelMaterialBlockIndex), nullptr);
        EXPECT_EQ(f.encoder.block(true, kModelJointBlockIndex) != nullptr, skinned);
    }
}

TEST(ModelMaterialTextures, PathsOutsideTheContentFolderAndDamagedFilesAreRefused) {
    BindingFixture f;
    test::TempDir root;
    ASSERT_EQ(::mkdir(root.file("textures").c_str(), 0755), 0);
    const std::vector<uint8_t> png = test::makePng(2, 2, 4, std::vector<uint8_t>(16, 200));
    ASSERT_TRUE(test::writeFile(root.file("textures/good.png"), std::string(png.begin(), png.end())));
    ASSERT_TRUE(test::writeFile(root.file("textures/bad.png"), "\x89PNG not really"));
    ASSERT_TRUE(test::writeFile(root.file("textures/empty.png"), ""));
    struct Case {
        const char* path;
        bool loads;
        const char* problem; // a part of the problem text
    };
    const std::vector<Case> cases = {
        {"textures/good.png", true, ""},
        {"textures/good.png#wrap=repeat", true, ""},
        {"../textures/good.png", false, "not a plain path"},
        {"textures/../textures/good.png", false, "not a plain path"},
        {"/etc/passwd", false, "not a plain path"},
        {"textures\\good.png", false, "not a plain path"},
        {"file:textures/good.png", false, "not a plain path"},
        {"textures//good.png", false, "not a plain path"},
        {"", false, "not a plain path"},
        {"textures/missing.png", false, "cannot be opened"},
        {"textures/bad.png", false, "is no image"},
        {"textures/empty.png", false, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string problem;
        const auto texture = loadMaterialTexture(f.device, root.path(), c.path, problem);
        EXPECT_EQ(texture != nullptr, c.loads);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        if (texture) {
            EXPECT_EQ(texture->desc().width, 2u);
        }
    }
    // A material keeps what loads; the slot that fails is named and stays empty.
    ModelMaterial material;
    material.name = String("crate");
    material.texture(0) = String("textures/good.png");
    material.texture(1) = String("../secret.png");
    material.texture(2) = String("-"); // the no-texture text: no holder, no problem
    std::string problems;
    EXPECT_EQ(loadModelMaterialTextures(material, f.device, root.path(), problems), 1);
    EXPECT_EQ(material.textureHolders[2].texture, nullptr);
    EXPECT_EQ(problems.find("'-'"), std::string::npos) << problems;
    EXPECT_NE(material.textureHolders[0].texture, nullptr);
    EXPECT_EQ(material.textureHolders[1].texture, nullptr);
    EXPECT_NE(problems.find("material 'crate': texture path '../secret.png'"), std::string::npos) << problems;
}

TEST(ModelMaterialTextures, ATextureAlreadyLoadedByABatchIsTakenInsteadOfTheFile) {
    BindingFixture f;
    BindingFixture other; // a second device
    test::TempDir root;
    ASSERT_EQ(::mkdir(root.file("textures").c_str(), 0755), 0);
    const std::vector<uint8_t> png = test::makePng(2, 2, 4, std::vector<uint8_t>(16, 200));
    ASSERT_TRUE(test::writeFile(root.file("textures/on-disk.png"), std::string(png.begin(), png.end())));
    const std::shared_ptr<GpuTexture> ready = f.texture();
    const std::shared_ptr<GpuTexture> elsewhere = other.texture();
    std::vector<std::string> asked;
    const ModelTextureLookup lookup = [&](const std::string& path) -> std::shared_ptr<GpuTexture> {
        asked.push_back(path);
        if (path == "textures/loaded.png") return ready;       // no such file: only the batch has it
        if (path == "textures/on-disk.png") return elsewhere; // made on the other device
        return nullptr;
    };
    ModelMaterial material;
    material.name = String("crate");
    material.texture(0) = String("textures/loaded.png");
    material.texture(1) = String("textures/on-disk.png");
    material.texture(2) = String("-");
    material.texture(3) = String("textures/missing.png");
    // A holder that draws a slot's texture names no file to load.
    TextureSlot clip;
    material.texture(4) = String("@clip");
    material.textureHolders[4].slot = &clip;
    std::string problems;
    int fromLookup = 0;
    EXPECT_EQ(loadModelMaterialTextures(material, f.device, root.path(), problems, lookup, &fromLookup), 2);
    EXPECT_EQ(fromLookup, 1);
    EXPECT_EQ(material.textureHolders[0].texture, ready);
    // The other device's texture is not bound here: the file is decoded on this device.
    ASSERT_NE(material.textureHolders[1].texture, nullptr);
    EXPECT_NE(material.textureHolders[1].texture, elsewhere);
    EXPECT_EQ(material.textureHolders[1].texture->device(), f.device);
    EXPECT_EQ(material.textureHolders[2].texture, nullptr);
    EXPECT_EQ(material.textureHolders[3].texture, nullptr);
    EXPECT_NE(problems.find("'textures/missing.png' cannot be opened"), std::string::npos) << problems;
    EXPECT_EQ(problems.find("@clip"), std::string::npos) << problems;
    EXPECT_EQ(material.textureHolders[4].texture, nullptr);
    // The no-texture text is never asked for; a filled holder is not asked again.
    EXPECT_EQ(asked, (std::vector<std::string>{"textures/loaded.png", "textures/on-disk.png", "textures/missing.png"}));
    asked.clear();
    problems.clear();
    EXPECT_EQ(loadModelMaterialTextures(material, f.device, root.path(), problems, lookup, &fromLookup), 0);
    EXPECT_EQ(asked, std::vector<std::string>{"textures/missing.png"});
}

// A square of batch vertices drawn through a model material on the GL device: the left half samples a
// red texel, the right half a blue one, each times the material's colour (red and blue at half, green full).
// A material over two red then two blue texels, built into the binding.
void fillTwoColourMaterial(const std::shared_ptr<GlContext>& device, ModelMaterial& material) {
    // Two red texels, then two blue: the square's u runs from the first texel's centre to the last's, so
    // the probes below read between two texels of one colour whatever the filter.
    MappedBuffer pixels = MappedBuffer::createAnonymous(16);
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    for (int i = 0; i < 4; ++i) std::memcpy(pixels.data() + 4 * i, i < 2 ? red : blue, 4);
    material.textureHolders[0].texture =
        makeTextureWithPixels(device, pixels, 4, 1, 16, PixelFormat::kRgba8, 2, 0, 1, 1, 1, 1);
}

// The binding's square over the whole cleared (opaque black) frame: the draws submitted and the image.
std::pair<uint32_t, test::RgbaImage> drawModelSquare(const std::shared_ptr<GlContext>& device, ModelMaterialBinding& binding,
                                                     uint32_t side) {
    // Batch vertices: position, texture coordinates (unsigned normalised shorts), white colours.
    struct Vertex {
        float x, y, z;
        uint16_t u, v;
        uint8_t colour[4], second[4];
    };
    const Vertex square[4] = {{-1, -1, 0, 0x2000, 0, {255, 255, 255, 255}, {}},
                              {1, -1, 0, 0xE000, 0, {255, 255, 255, 255}, {}},
                              {-1, 1, 0, 0x2000, 0xFFFF, {255, 255, 255, 255}, {}},
                              {1, 1, 0, 0xE000, 0xFFFF, {255, 255, 255, 255}, {}}};
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof square);
    std::memcpy(bytes->data(), square, sizeof square);
    auto mesh = Mesh::createEmpty(device);
    if (mesh == nullptr || !mesh->setVertexStreams(4, bytes, batchVertexLayout(), nullptr, {}, true)) return {};
    const uint32_t indices[6] = {0, 1, 3, 0, 3, 2};
    if (!mesh->setIndices(6, true, indices, {{0, 6, &binding}})) return {};

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<uint8_t> matrix(sizeof identity);
    std::memcpy(matrix.data(), identity, sizeof identity);
    ByteDrawParams params(matrix);
    DrawList list(device);
    DrawItem item;
    item.mesh = mesh.get();
    item.material = &binding;
    item.params = &params;
    list.items().push_back(item);
    return test::drawIntoClearedFrame(*device, side, [&](ql3dRenderEncoder& encoder) {
        DrawPassDesc noCull;
        noCull.cullFaces = false;
        list.beginPass(noCull);
        list.depthStencilKey().depthTest = false;
        return list.submit(encoder);
    });
}

TEST(ModelMaterialBindingImage, TheMaterialsColourAndTextureReachThePixels) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 16;
    ModelMaterialBinding binding(device);
    ModelMaterial material;
    material.setFlags(0x2);
    material.colour1 = 0xFF80FF80u; // red 0.5, green 1, blue 0.5
    fillTwoColourMaterial(device, material);
    ASSERT_NE(material.textureHolders[0].texture, nullptr);
    ASSERT_TRUE(binding.build(kModelMaterialProgram, material));

    const auto [submitted, image] = drawModelSquare(device, binding, kSide);
    EXPECT_EQ(submitted, 1u);
    test::expectPixel(image, 3, 8, {128, 0, 0, 255});   // red texel x colour
    test::expectPixel(image, 12, 8, {0, 0, 128, 255});  // blue texel x colour
    material.textureHolders[0].texture.reset();
    device->shutdown();
}

// A material with parameters (feature bit 15) scrolls its texture by params x and y per second of the game
// clock; without the bit, or at time 0, the texture stays where it is. The left probe reads u = 0.29 (red)
// unscrolled and u = 0.79 (blue) half a texture further.
TEST(ModelMaterialBindingImage, AMaterialWithParametersScrollsItsTextureByTheGameClock) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const int64_t before = gameClockMilliseconds();
    struct Case {
        uint32_t flags;
        int64_t clock;
        std::array<float, 2> scroll;
        std::array<int, 4> left;
    };
    const Case cases[] = {
        {0x2, 1000, {0.5f, 0.0f}, {255, 0, 0, 255}},    // no parameters: no scroll
        {0x8002, 0, {0.5f, 0.0f}, {255, 0, 0, 255}},    // time 0
        {0x8002, 1000, {0.5f, 0.0f}, {0, 0, 255, 255}}, // one second at half a texture per second
        {0x8002, 2000, {0.25f, 0.0f}, {0, 0, 255, 255}},
        {0x8002, 1000, {0.0f, 0.5f}, {255, 0, 0, 255}}, // a scroll along v keeps the column's colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " at " << c.clock);
        setGameClockMilliseconds(c.clock);
        ModelMaterialBinding binding(device);
        ModelMaterial material;
        material.setFlags(c.flags);
        material.colour1 = 0xFFFFFFFFu;
        material.setRenderMode(4);
        material.params = {c.scroll[0], c.scroll[1], 0.0f, 0.0f};
        fillTwoColourMaterial(device, material);
        ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
        const auto [submitted, image] = drawModelSquare(device, binding, 16);
        EXPECT_EQ(submitted, 1u);
        test::expectPixel(image, 3, 8, c.left);
        material.textureHolders[0].texture.reset();
    }
    setGameClockMilliseconds(before);
    device->shutdown();
}

// The material's render mode decides how its half-transparent colour meets the black frame: opaque mode 4
// writes it as it is, mode 1 blends by its alpha, mode 5 multiplies by the frame (black), mode 3 adds.
TEST(ModelMaterialBindingImage, TheRenderModeBlendsTheMaterialIntoTheFrame) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    struct Case {
        int32_t mode;
        std::array<int, 4> redTexel;
    };
    const Case cases[] = {
        {4, {255, 0, 0, 128}},
        {1, {128, 0, 0, 191}},
        {5, {0, 0, 0, 128}},
        {3, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        ModelMaterialBinding binding(device);
        ModelMaterial material;
        material.setFlags(0x2);
        material.colour1 = 0x80FFFFFFu; // white at half alpha: the texel's colour, half covering
        material.setRenderMode(c.mode);
        fillTwoColourMaterial(device, material);
        ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
        EXPECT_EQ(binding.flags(), static_cast<uint32_t>(c.mode));
        EXPECT_EQ(binding.isOpaque(), c.mode == 4);
        const auto [submitted, image] = drawModelSquare(device, binding, 16);
        EXPECT_EQ(submitted, 1u) << c.mode;
        SCOPED_TRACE(c.mode);
        test::expectPixel(image, 3, 8, c.redTexel);
        material.textureHolders[0].texture.reset();
    }
    device->shutdown();
}

// A binding that takes its draws' colours over an opaque material: the near square, then the far one
// behind it, both in the draw's colour, through one list with depth tested. Whole, the near square hides
// the far one; faded (alpha 128), each blends by its alpha and writes no depth, whatever the list's depth
// mode, so the far one still shows through: red 0.5 over black, then 0.5 of red over that.
TEST(ModelMaterialBindingImage, AFadedDrawBlendsByItsAlphaAndLeavesDepthUnwritten) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    struct Case {
        const char* name;
        uint8_t alpha;
        bool faded;
        int secondDepthMode;
        int red;
    };
    const Case cases[] = {
        {"whole", 255, false, 2, 255},
        {"faded", 128, true, 2, 192},
        {"faded in a list that writes depth", 128, true, 0, 192},
        {"faded in a list whose materials decide", 128, true, 1, 192},
    };
    struct Vertex {
        float x, y, z;
        uint16_t u, v;
        uint8_t colour[4], second[4];
    };
    const Vertex square[4] = {{-1, -1, 0, 0x2000, 0, {255, 255, 255, 255}, {}},
                              {1, -1, 0, 0xE000, 0, {255, 255, 255, 255}, {}},
                              {-1, 1, 0, 0x2000, 0xFFFF, {255, 255, 255, 255}, {}},
                              {1, 1, 0, 0xE000, 0xFFFF, {255, 255, 255, 255}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelMaterialBinding binding(device);
        binding.setDrawColoured(true);
        ModelMaterial material;
        material.setFlags(0x2);
        material.colour1 = 0xFFFFFFFFu;
        material.setRenderMode(4);
        fillTwoColourMaterial(device, material);
        ASSERT_TRUE(binding.build(kModelMaterialProgram, material));
        ASSERT_TRUE(binding.isOpaque());
        ASSERT_TRUE(binding.takesDrawAlpha());
        auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof square);
        std::memcpy(bytes->data(), square, sizeof square);
        auto mesh = Mesh::createEmpty(device);
        ASSERT_TRUE(mesh != nullptr && mesh->setVertexStreams(4, bytes, batchVertexLayout(), nullptr, {}, true));
        const uint32_t indices[6] = {0, 1, 3, 0, 3, 2};
        ASSERT_TRUE(mesh->setIndices(6, true, indices, {{0, 6, &binding}}));
        // Clip depth -0.5 (near) and 0.5 (far).
        std::vector<std::unique_ptr<ByteDrawParams>> params;
        DrawList list(device);
        list.setSecondSortMode(99); // in the order queued: the near square first
        list.setSecondDepthMode(c.secondDepthMode);
        for (float z : {-0.5f, 0.5f}) {
            const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
            std::vector<uint8_t> matrix(sizeof placed);
            std::memcpy(matrix.data(), placed, sizeof placed);
            params.push_back(std::make_unique<ByteDrawParams>(matrix));
            DrawItem item;
            item.mesh = mesh.get();
            item.material = &binding;
            item.params = params.back().get();
            item.instance.colour = {255, 255, 255, c.alpha};
            item.faded = c.faded;
            ASSERT_TRUE(list.queue(item));
        }
        EXPECT_EQ(list.secondItems().size(), c.faded ? 2u : 0u);
        list.sort();
        const auto [submitted, image] = test::drawIntoClearedFrame(*device, 16, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, 16, 16, 0, 1);
            DrawPassDesc pass;
            pass.cullFaces = false;
            return list.flush(encoder, pass);
        });
        EXPECT_EQ(submitted, 2u);
        const uint8_t* red = &image.pixels[(8u * 16u + 3u) * 4u]; // over the red texels
        EXPECT_NEAR(red[0], c.red, 2);
        EXPECT_EQ(red[1], 0);
        EXPECT_EQ(red[2], 0);
        material.textureHolders[0].texture.reset();
    }
    device->shutdown();
}

} // namespace
} // namespace ql
