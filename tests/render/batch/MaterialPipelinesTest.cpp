/*
 * These tests check how a ProgramMaterial turns draw parameters, vertex layout and flags word into
 * cached pipelines, and how it resolves uniform members from shader reflection. MaterialFixture
 * supplies a null device, an open encoder and a program builder whose stages report whatever
 * inputs and blocks the test has put into its shapes. A test fills the shapes, builds the
 * material, asks for a pipeline and then reads the pipeline's description, the material's cache
 * counters or its program sets. The last test leaves the fixture aside and checks drawn pixels on
 * a GL device. The instancing switch, the device's failure count and the log listener are state
 * that tests change and put back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "core/Log.h"
#include "render/DrawList.h"
#include "render/MaterialPipelines.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// A position in this format takes 12 bytes and a UV 8, which gives the stride of 20 checked below.
constexpr uint32_t kFloat3Format = 30;
constexpr uint32_t kFloat2Format = 29;

// A null device with a target to encode into, and stages made from a description of their reflection.
struct MaterialFixture {
    // Held as the null type because the tests call setFeatureSupported and failNextPipelines on
    // it. The members below are initialised in the order they are declared, each from the ones
    // before it, so that order has to stay.
    std::shared_ptr<NullContext> device = std::static_pointer_cast<NullContext>(createNullContext());
    std::shared_ptr<ql3dFramebuffer> target =
        device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    std::shared_ptr<CommandBuffer> commands = device->mainCommandQueue()->commandBuffer();
    std::shared_ptr<ql3dRenderEncoder> encoder = commands->renderEncoder(device->createPassDescription({}), target);
    std::vector<std::string> built; // names asked of the builder, in order

    // What a stage claims to read. The builder looks at the shapes when it is called, so a test
    // has to fill them before build(); a later change reaches only stages built after it.
    struct StageShape {
        std::vector<std::string> inputs;
        std::vector<UniformBlockInfo> blocks;
    };
    StageShape vertexShape, fragmentShape;

    // The encoder is ended while the device is still up. A material declared after the fixture is
    // destroyed before this body runs, so it never outlives the device.
    ~MaterialFixture() {
        encoder->endEncoding();
        device->shutdown();
    }

    // The returned function keeps a pointer to this fixture, so the fixture must stay where it is
    // and outlive each material that holds the builder.
    MaterialProgramBuilder builder() {
        return [this](const std::string& name, const std::vector<std::string>& defines) {
            built.push_back(name);
            auto stage = device->createShaderFunction(name);
            // The stage is told by its name alone: "lit_vert" and the fallback
            // "position_matrix_vert" get the vertex shape, and a name without "vert" gets the
            // fragment shape.
            const bool vertex = name.find("vert") != std::string::npos;
            const StageShape& shape = vertex ? vertexShape : fragmentShape;
            // The mask is computed against this list and the stage receives the same list, so a
            // set bit and the name it stands for stay in step.
            auto names = std::make_shared<ShaderDefineNames>(ShaderDefineNames{"SECOND_STREAM", "INSTANCING"});
            std::vector<VertexInputInfo> inputs;
            // The size is read before the push, so the inputs are numbered 0, 1, 2 in the order
            // the shape lists them.
            for (const std::string& input : shape.inputs) inputs.push_back({input, 4, static_cast<int32_t>(inputs.size())});
            stage->setReflection(shape.blocks, defineMaskFor(*names, defines), names, {}, inputs, {}, {});
            return stage;
        };
    }

    // The default flags word 4 gives an opaque material, so tests that do not care about blending
    // can leave it out. The build is checked with EXPECT because gtest's ASSERT macros only work
    // in functions returning void.
    std::unique_ptr<ProgramMaterial> material(uint32_t flagsWord = 4) {
        auto m = std::make_unique<ProgramMaterial>(device, "test", flagsWord);
        m->setProgramBuilder(builder());
        EXPECT_TRUE(m->build("lit_vert", "lit_frag"));
        return m;
    }
};

// Both orders hold the same 12 + 8 bytes. With the UV first the position starts at byte 8 instead
// of 0, which is enough to need another pipeline.
VertexLayout positionUvLayout(bool uvFirst) {
    VertexLayout layout;
    if (uvFirst) layout.add(VertexSemantic::kUv0, kFloat2Format, 0, -1);
    layout.add(VertexSemantic::kPosition, kFloat3Format, 0, -1);
    if (!uvFirst) layout.add(VertexSemantic::kUv0, kFloat2Format, 0, -1);
    return layout;
}

TEST(MaterialPipelineCache, LooksUpCombinationsAndBuildsEachOnce) {
    MaterialFixture f;
    auto material = f.material();
    const VertexLayout layout = positionUvLayout(false);
    InstanceLayout instances;
    PipelineParams plain;
    // One description serves all the lookups below, so a new entry can only come from the
    // parameters, the layout or the flags word.
    const PipelineDescription* description = material->pipelineDesc(plain);
    ASSERT_NE(description, nullptr);
    // This lookup is the first miss and leaves one entry, the one that the cases are compared
    // with.
    const auto first = material->pipelineState(*f.encoder, plain, layout, description, 4, instances);
    ASSERT_NE(first, nullptr);

    // The cases share one material and run in order. The entries field is the running total after
    // the case, so moving or inserting a case changes the numbers after it.
    struct Case {
        const char* what;
        PipelineParams params;
        VertexLayout layout;
        uint32_t flagsWord;
        bool samePipeline;
        size_t entries;
    };
    // The variant in the parameters does not make a new entry by itself; the programs are still
    // those of the plain description passed along.
    PipelineParams otherVariant = plain;
    otherVariant.variant = 2;
    PipelineParams noCull = plain;
    noCull.cullMode = 0;
    PipelineParams lines = plain;
    lines.fillMode = 1;
    PipelineParams redOnly = plain;
    redOnly.colourWriteMask = 1;
    // Flags word 12 is as opaque as 4, yet it gets an entry of its own, so the key holds more than
    // whether the material blends. The last case repeats the fourth and must find its entry among
    // six.
    const Case cases[] = {
        {"the same combination", plain, layout, 4, true, 1},
        {"only the variant differs", otherVariant, layout, 4, true, 1},
        {"the same attributes in another order", plain, positionUvLayout(true), 4, false, 2},
        {"another cull mode", noCull, layout, 4, false, 3},
        {"another fill mode", lines, layout, 4, false, 4},
        {"another write mask", redOnly, layout, 4, false, 5},
        {"another flags word", plain, layout, 12, false, 6},
        {"the cull mode again", noCull, layout, 4, false, 6},
    };
    for (const Case& c : cases) {
        const auto pipeline = material->pipelineState(*f.encoder, c.params, c.layout, description, c.flagsWord, instances);
        ASSERT_NE(pipeline, nullptr) << c.what;
        // The pointers are compared, so an equal pipeline made a second time would not pass as the
        // same one.
        EXPECT_EQ(pipeline == first, c.samePipeline) << c.what;
        EXPECT_EQ(material->cachedPipelineCount(), c.entries) << c.what;
    }
    // Nine lookups in all: the first one and the five cases that add an entry miss, while the
    // repeat, the other variant and the second cull mode lookup hit.
    EXPECT_EQ(material->cacheMisses(), 6u);
    EXPECT_EQ(material->cacheHits(), 3u);
    // The pipeline's vertex attributes carry the names of their semantics.
    ASSERT_EQ(first->desc().vertexLayouts.size(), 1u);
    EXPECT_EQ(first->desc().vertexLayouts[0].stride, 20u);
    EXPECT_EQ(first->desc().vertexLayouts[0].attributes[0].name, "position");
    EXPECT_EQ(first->desc().vertexLayouts[0].attributes[1].name, "uv");
}

TEST(MaterialPipelineCache, BlendsByTheFlagsWordUnlessOpaque) {
    struct Case {
        uint32_t flagsWord;
        bool blends;
        std::array<uint32_t, 4> factors; // source colour, source alpha, destination colour, destination alpha
    };
    // The low three bits do not decide everything: 12 has 4 there and is opaque, but 9 has 1 there
    // and still gets the default factors {1, 1, 5, 5}, not the {4, 4, 5, 5} of mode 1.
    const Case cases[] = {
        {4, false, {1, 1, 0, 0}},  {12, false, {1, 1, 0, 0}}, // blend mode 4 is opaque whatever the rest
        {1, true, {4, 4, 5, 5}},   {2, true, {1, 1, 5, 5}},   {3, true, {1, 1, 1, 1}},
        {5, true, {6, 6, 0, 0}},   {6, true, {1, 1, 3, 3}},   {0, true, {1, 1, 5, 5}},
        {7, true, {1, 1, 5, 5}},   {9, true, {1, 1, 5, 5}}, // outside 1..6: the default factors
    };
    for (const Case& c : cases) {
        // The flags word is given when the material is constructed, so each case needs a new
        // material; a new fixture also starts it with an empty cache.
        MaterialFixture f;
        auto material = f.material(c.flagsWord);
        InstanceLayout instances;
        // Unlike pipelineState, this call takes neither a description nor a flags word; the
        // material's own are used, which is what lets the case's word reach the blend state.
        const auto pipeline = material->pipelineStateForVariant(*f.encoder, PipelineParams{}, positionUvLayout(false),
                                                                instances);
        ASSERT_NE(pipeline, nullptr) << c.flagsWord;
        const ColorAttachmentDesc& a = pipeline->desc().colorAttachments[0];
        EXPECT_EQ(material->isOpaque(), !c.blends) << c.flagsWord;
        EXPECT_EQ(a.rgbBlendOperation, c.blends ? 1u : 0u) << c.flagsWord;
        EXPECT_EQ(a.alphaBlendOperation, c.blends ? 1u : 0u) << c.flagsWord;
        const std::array<uint32_t, 4> got{a.sourceRgbBlendFactor, a.sourceAlphaBlendFactor, a.destinationRgbBlendFactor,
                                          a.destinationAlphaBlendFactor};
        EXPECT_EQ(got, c.factors) << c.flagsWord;
        // The formats are those of the fixture's render target, which the encoder was opened on.
        EXPECT_EQ(a.pixelFormat, PixelFormat::kRgba8);
        EXPECT_EQ(pipeline->desc().depthFormat, PixelFormat::kDepth24Stencil8);
        // Attachments 1..3 keep the defaults.
        EXPECT_EQ(pipeline->desc().colorAttachments[1].pixelFormat, 0u);
        EXPECT_EQ(pipeline->desc().colorAttachments[1].writeMask, 255u);
    }
}

TEST(MaterialPipelineCache, InstanceAttributesFollowTheColoursTheProgramReads) {
    struct Case {
        std::vector<std::string> inputs;
        bool capable, switchOn;
        InstanceLayout expected;
    };
    // Each colour the program reads takes 16 bytes in front of the three 16-byte matrix rows. One
    // colour moves the rows to 16, 32 and 48 with a stride of 64; two move them to 32, 48 and 64
    // with a stride of 80. A colour that is not read keeps offset -1.
    const Case cases[] = {
        {{"position"}, true, true, {0, 16, 32, -1, -1, 48, 1, true}},
        {{"position", "instanceColour"}, true, true, {16, 32, 48, -1, 0, 64, 1, true}},
        {{"instanceColour", "instanceSecondColour"}, true, true, {32, 48, 64, 0, 16, 80, 1, true}},
        {{"instanceColour"}, false, true, {}}, // the device cannot instance
        {{"instanceColour"}, true, false, {}}, // the application has not turned instancing on
    };
    for (const Case& c : cases) {
        MaterialFixture f;
        // The inputs go in before f.material(), because that call builds the programs and takes
        // the reflection from the shape.
        f.vertexShape.inputs = c.inputs;
        f.device->setFeatureSupported(kInstancingCapability, c.capable);
        // This switch does not belong to the fixture, so it keeps its value from one case to the
        // next and is set in each.
        setMaterialInstancingEnabled(c.switchOn);
        auto material = f.material();
        PipelineParams instanced;
        instanced.variant = 2;
        InstanceLayout got;
        const auto pipeline = material->pipelineStateForVariant(*f.encoder, instanced, positionUvLayout(false), got);
        ASSERT_NE(pipeline, nullptr);
        const InstanceLayout& e = c.expected;
        EXPECT_EQ(std::vector<int32_t>({got.row0Offset, got.row1Offset, got.row2Offset, got.secondColourOffset,
                                        got.colourOffset, got.stride, got.bufferIndex}),
                  std::vector<int32_t>({e.row0Offset, e.row1Offset, e.row2Offset, e.secondColourOffset, e.colourOffset,
                                        e.stride, e.bufferIndex}))
            << c.inputs.size();
        EXPECT_EQ(got.enabled, e.enabled);
        // The instance data is a second vertex layout at index 1, matching the expected
        // bufferIndex; without instancing only the mesh's own layout remains.
        EXPECT_EQ(pipeline->desc().vertexLayouts.size(), e.enabled ? 2u : 1u);
        if (e.enabled) {
            EXPECT_EQ(pipeline->desc().vertexLayouts[1].stepFunction, 2u);
            EXPECT_EQ(pipeline->desc().vertexLayouts[1].stride, static_cast<uint64_t>(e.stride));
        }
        // The plain variant's programs were built without the instancing define: never instanced.
        InstanceLayout plain;
        material->pipelineStateForVariant(*f.encoder, PipelineParams{}, positionUvLayout(false), plain);
        EXPECT_FALSE(plain.enabled);
        // A cached pipeline hands its instance layout out again.
        InstanceLayout again;
        // The layout passed in is fresh, so in the instanced cases a matching stride can only have
        // been written by this second lookup.
        material->pipelineStateForVariant(*f.encoder, instanced, positionUvLayout(false), again);
        EXPECT_EQ(again.stride, e.stride);
    }
    // Leaves the switch off for the tests that run after this one.
    setMaterialInstancingEnabled(false);
}

TEST(MaterialPipelineCache, FailedPipelinesFallBackAndAreBuiltAgain) {
    MaterialFixture f;
    auto material = f.material();
    // Forgets the names asked for by the first build, so the count below covers the fallback
    // programs alone.
    f.built.clear();
    InstanceLayout instances;
    // One failure: the fallback programs replace every set's programs and the pipeline is made with them.
    f.device->failNextPipelines(1);
    const auto rescued = material->pipelineStateForVariant(*f.encoder, PipelineParams{}, positionUvLayout(false), instances);
    ASSERT_NE(rescued, nullptr);
    EXPECT_EQ(rescued->desc().vertexFunction->name(), "position_matrix_vert");
    EXPECT_EQ(material->programSet(2).programs->fragment->name(), "position_matrix_frag");
    // Six requests are a vertex and a fragment stage for each of three program sets: the failure
    // of one variant replaces the programs of the others too.
    EXPECT_EQ(f.built.size(), 6u);

    // A device that cannot make it at all: null, and the next lookup tries again instead of answering null
    // from the cache.
    PipelineParams lines;
    // The plain combination has a working pipeline in the cache by now, so another fill mode is
    // needed to make the device build one.
    lines.fillMode = 1;
    // The number only has to be larger than the attempts one lookup makes, so that the try with
    // the fallback programs fails as well. Setting it to 0 below takes back the failures that were
    // not used up.
    f.device->failNextPipelines(100);
    EXPECT_EQ(material->pipelineStateForVariant(*f.encoder, lines, positionUvLayout(false), instances), nullptr);
    // Counted after the failed lookup and compared after the successful one: the retry must not
    // add a second entry for the same combination.
    const size_t entries = material->cachedPipelineCount();
    f.device->failNextPipelines(0);
    EXPECT_NE(material->pipelineStateForVariant(*f.encoder, lines, positionUvLayout(false), instances), nullptr);
    EXPECT_EQ(material->cachedPipelineCount(), entries);
}

TEST(MaterialPipelineCache, AFailedPipelineIsReportedUnderTheMaterialsOrItsSourcesName) {
    // Keeps only the lines about a failed pipeline, so other messages logged in the meantime do
    // not disturb the count.
    struct Lines : IDebugLogListener {
        std::vector<std::string> failures;
        void onLogLine(const String& text, uint32_t) override {
            if (std::strstr(text.c_str(), "no pipeline with its programs") != nullptr) failures.emplace_back(text.c_str());
        }
    };
    // The material's own name wins, then the name of its source, and with both empty a fixed word
    // is used, so a report is never left without a name.
    struct Case {
        const char* own;
        const char* source;
        const char* named;
    };
    const Case cases[] = {
        {"plinth", "hull paint", "plinth"},
        {"", "hull paint", "hull paint"},
        {"", "", "unnamed"},
    };
    for (const Case& c : cases) {
        MaterialFixture f;
        // Constructed here and not through f.material(), which names its material "test".
        ProgramMaterial material(f.device, c.own);
        material.setSourceName(c.source);
        material.setProgramBuilder(f.builder());
        ASSERT_TRUE(material.build("lit_vert", "lit_frag"));
        EXPECT_EQ(material.messageName(), c.named);
        Lines lines;
        // The listener is a local of this loop, so the previous one has to be back before the
        // iteration ends, or the log would keep a pointer to a destroyed object.
        IDebugLogListener* previous = getDebugLogListener();
        setDebugLogListener(&lines);
        // With a single failure the fallback programs succeed: the lookup still returns a pipeline
        // and exactly one line is logged.
        f.device->failNextPipelines(1);
        InstanceLayout instances;
        EXPECT_NE(material.pipelineStateForVariant(*f.encoder, PipelineParams{}, positionUvLayout(false), instances), nullptr);
        setDebugLogListener(previous);
        ASSERT_EQ(lines.failures.size(), 1u) << c.named;
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix. The colon keeps a longer name that merely begins the same way from passing.
        EXPECT_EQ(lines.failures[0].rfind("material " + std::string(c.named) + ":", 0), 0u) << lines.failures[0];
    }
}

// Makes the reflection of one uniform block from names and byte offsets. Only shadowCascades
// becomes an array, of 4 elements, and that is where its size of 64 bytes comes from.
UniformBlockInfo block(int32_t binding, std::vector<std::pair<std::string, uint64_t>> members) {
    UniformBlockInfo b;
    b.binding = binding;
    for (auto& [name, offset] : members) b.members.push_back({31, name == "shadowCascades" ? 4u : 1u, offset, name});
    return b;
}

TEST(MaterialUniforms, MembersAreResolvedByExactNameAndFeature) {
    UniformBlockInfo perDraw = block(MaterialBlock::kPerDraw, {{"modelViewProjection", 0},
                                                               {"colour", 64},
                                                               {"colours", 80},
                                                               {"colour", 96}, // a second one: the first counts
                                                               {"rimColour", 112},
                                                               {"fogColour", 128},
                                                               {"jointMatrices", 144}});
    // The longer "colours" at 80 must not be taken for it, just as "colou" below must not match as
    // a prefix.
    EXPECT_EQ(findUniformMember(perDraw, "colour"), 64);
    EXPECT_EQ(findUniformMember(perDraw, "colou"), -1);
    EXPECT_EQ(findUniformMember(perDraw, "Colour"), -1);
    int32_t size = 0;
    EXPECT_EQ(findUniformMember(block(16, {{"shadowCascades", 32}}), "shadowCascades", &size), 32);
    EXPECT_EQ(size, 64); // four float4

    // Program sets store per-draw offsets by position in perDrawNames(), so the tests look the
    // position up instead of fixing it. Ask only for names in the list: for another one the result
    // is one past its end.
    auto indexOf = [](const char* name) {
        const auto& names = ProgramSet::perDrawNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (std::string(names[i]) == name) return i;
        return names.size();
    };
    // The last three fields are expected offsets. The block has all three members in each case, so
    // -1 means the feature was off or suppressed, not that the member was missing.
    struct Case {
        uint32_t features;
        std::array<uint32_t, 5> suppressors;
        int32_t rim, fog, joints;
    };
    const Case cases[] = {
        {0, {}, -1, -1, -1},
        {ProgramMaterial::kFeatureRim | ProgramMaterial::kFeatureFog, {}, 112, 128, -1},
        {ProgramMaterial::kFeatureRim, {7, 0, 0, 0, 0}, -1, -1, -1}, // a non-zero value suppresses the rim
        {ProgramMaterial::kFeatureRim, {0, 7, 0, 0, 0}, 112, -1, -1}, // another value does not
        {ProgramMaterial::kFeatureJoints, {}, -1, -1, 144},
    };
    for (const Case& c : cases) {
        MaterialFixture f;
        // The first index of the resolved tables is the stage, 0 for vertex and 1 for fragment.
        // Putting the per-draw block in one stage and the frame block in the other shows that they
        // are resolved separately.
        f.vertexShape.blocks = {perDraw, block(MaterialBlock::kLights, {{"lightCount", 16}})};
        f.fragmentShape.blocks = {block(MaterialBlock::kFrame, {{"viewport", 0}, {"shadowCascades", 48}})};
        ProgramMaterial material(f.device, "uniforms");
        material.setProgramBuilder(f.builder());
        material.setFeatureFlags(c.features, c.suppressors);
        ASSERT_TRUE(material.build("lit_vert", "lit_frag"));
        const ProgramSet& set = material.programSet(0);
        EXPECT_EQ(set.perDrawBuffer[0], MaterialBlock::kPerDraw);
        EXPECT_EQ(set.perDrawBuffer[1], -1); // the fragment stage has no per-draw block
        EXPECT_EQ(set.perDraw[0][indexOf("modelViewProjection")], 0);
        EXPECT_EQ(set.perDraw[0][indexOf("colour")], 64);
        EXPECT_EQ(set.perDraw[0][indexOf("model")], -1); // absent members keep -1
        EXPECT_EQ(set.perDraw[0][indexOf("rimColour")], c.rim) << c.features;
        EXPECT_EQ(set.perDraw[0][indexOf("fogColour")], c.fog) << c.features;
        EXPECT_EQ(set.perDraw[0][indexOf("jointMatrices")], c.joints) << c.features;
        EXPECT_EQ(set.lights[0][2], 16);
        // The viewport really lies at offset 0, which is why an absent member is marked with -1
        // and not with 0.
        EXPECT_EQ(set.frame[1][0], 0);
        EXPECT_EQ(set.frame[1][6], -1); // shadow members only with the shadow feature
    }
    // With the shadow feature: the cascades member and its size.
    MaterialFixture f;
    f.fragmentShape.blocks = {block(MaterialBlock::kFrame, {{"viewport", 0}, {"shadowCascades", 48}})};
    ProgramMaterial shadowed(f.device, "shadowed");
    shadowed.setProgramBuilder(f.builder());
    shadowed.setFeatureFlags(ProgramMaterial::kFeatureShadows);
    ASSERT_TRUE(shadowed.build("lit_vert", "lit_frag"));
    EXPECT_EQ(shadowed.programSet(1).frame[1][6], 48);
    EXPECT_EQ(shadowed.programSet(1).shadowCascadeBytes, 64);
    // A reset set holds no programs and nothing resolved.
    ProgramSet set = shadowed.programSet(1);
    // The set was copied, so the reset leaves the material's own set as it was.
    set.reset();
    EXPECT_EQ(set.programs, nullptr);
    EXPECT_EQ(set.frame[1][0], -1);
    // Element counts go back to 1, not to 0 or -1 like the rest.
    EXPECT_EQ(set.elementCounts[0], 1);
}

// A rectangle of two index ranges drawn through a program material on the GL device: both ranges land
// where the matrix puts them, and the pipeline is made once.
TEST(MaterialPipelineImage, IndexedRangesDrawThroughTheMaterialCache) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 16;
    ProgramMaterial material(device, "image", 4);
    ASSERT_TRUE(material.build(toolkit_programs::kPositionMatrixVertex, toolkit_programs::kPositionMatrixFragment));
    auto mesh = Mesh::createEmpty(device);
    ASSERT_NE(mesh, nullptr);
    // The left half (x -1..0) and the right half (x 0..1) of a square, each its own range.
    const float corners[6][3] = {{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}};
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof corners);
    std::memcpy(bytes->data(), corners, sizeof corners);
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, kFloat3Format, 0, -1);
    ASSERT_TRUE(mesh->setVertexStreams(6, bytes, layout, nullptr, {}, true));
    // Vertices 0 to 2 are the bottom row and 3 to 5 the top row. The first six indices make the
    // left half and the last six the right, sharing vertices 1 and 4 on the middle line.
    const uint32_t indices[12] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    // A range starts at a byte, not at an index: six indices of 4 bytes put the second range at
    // 24.
    ASSERT_TRUE(mesh->setIndices(12, true, indices, {{0, 6, &material}, {24, 6, &material}}));
    ASSERT_NE(mesh->mergedRange(), nullptr);

    // Scales x by 0.5 and y by 0.25. On 16 pixels, x from -0.5 to 0.5 covers pixels 4 to 12 and y
    // from -0.25 to 0.25 covers 6 to 10.
    const float m[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<uint8_t> matrix(sizeof m);
    std::memcpy(matrix.data(), m, sizeof m);
    ByteDrawParams params(matrix);
    DrawList list(device);
    // The items hold plain pointers, so the mesh, the material and the parameters must live until
    // the list has been submitted.
    for (int32_t range = 0; range < 2; ++range) {
        DrawItem item;
        item.mesh = mesh.get();
        item.partIndex = range;
        item.material = &material;
        item.params = &params;
        list.items().push_back(item);
    }
    const auto [submitted, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
        // With culling and the depth test off, neither the winding of the triangles nor their
        // shared depth decides what shows; only the matrix does.
        DrawPassDesc noCull;
        noCull.cullFaces = false;
        list.beginPass(noCull);
        list.depthStencilKey().depthTest = false;
        return list.submit(encoder);
    });
    EXPECT_EQ(submitted, 2u);
    // Two draws but one entry: the second range reuses the pipeline of the first.
    EXPECT_EQ(material.cachedPipelineCount(), 1u);
    test::expectPixel(image, 5, 8, {255, 255, 255, 255});  // left range: x 4..8, y 6..10
    test::expectPixel(image, 10, 8, {255, 255, 255, 255}); // right range: x 8..12
    // These two points lie outside the scaled rectangle, left of x 4 and outside y 6 to 10, so
    // they keep the clear colour.
    test::expectPixel(image, 2, 8, {0, 0, 0, 255});
    test::expectPixel(image, 8, 2, {0, 0, 0, 255});
    device->shutdown();
}

} // namespace
} // namespace ql
