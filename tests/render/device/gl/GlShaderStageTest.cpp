/*
 * Checks how a shader library turns stored or source shaders into stages. The first test packs
 * module bytes by hand, adds them to a device's library under a name and asks for that name with
 * constants, once per OpenGL ES version and once on a recording Metal device. Which entry was
 * chosen shows in the resulting stage, because the wrong entries hold text that is no shader or
 * belong to another platform. The second test hands GLSL text straight to the library and checks
 * the stage type it settles on. Stages are released before their device shuts down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/PrebuiltShaderModule_generated.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/metal/MetalContext.h"

namespace ql {
namespace {

// One entry as the tests spell it: platform, level and mask go into the module unchanged, and
// binary holds shader text or library bytes.
struct GlStagePlatformEntry {
    uint8_t platform;
    int32_t level;
    uint16_t mask;
    std::string binary;
};

// A prebuilt module file (kind 6) of one variant whose entries are tried in order.
std::vector<uint8_t> glStageModule(const std::vector<GlStagePlatformEntry>& platformEntries) {
    // FlatBuffers cannot build one table inside another, so children come first: the entries, then
    // the variant that refers to them, then the module.
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<fb::PlatformEntry>> entries;
    for (const GlStagePlatformEntry& e : platformEntries) {
        // Passing pointers to these empty vectors writes vectors that are present with no
        // elements; null pointers would leave the fields out.
        std::vector<flatbuffers::Offset<fb::UniformBlock>> blocks;
        std::vector<flatbuffers::Offset<fb::VertexInput>> inputs;
        std::vector<flatbuffers::Offset<fb::Texture>> textures;
        // The range stops at the string's size, so no terminating zero goes into the entry.
        const std::vector<uint8_t> binary(e.binary.begin(), e.binary.end());
        entries.push_back(fb::CreatePlatformEntryDirect(b, e.platform, e.level, e.mask, 4, &blocks, &inputs, &textures,
                                                        false, &binary));
    }
    std::vector<flatbuffers::Offset<fb::Variant>> variants{fb::CreateVariantDirect(b, 0, &entries)};
    std::vector<flatbuffers::Offset<flatbuffers::String>> tags;
    std::vector<flatbuffers::Offset<flatbuffers::String>> names;
    const std::vector<uint8_t> identifier{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    b.Finish(fb::CreateShaderModuleDirect(b, &tags, &identifier, &names, 0, &variants));
    // The kind takes the first four bytes and the FlatBuffer starts at offset 4. The bytes are
    // copied because the builder frees its buffer on return.
    std::vector<uint8_t> out{6, 0, 0, 0};
    out.insert(out.end(), b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    return out;
}

// QL_CONSTANT_3 is used but never defined here, so this compiles only once the library has put its
// definition in front.
constexpr const char* kGlStageFragmentText =
    "#version 300 es\nprecision mediump float;\n#define QL_CONSTANT_DEFINITIONS\nout vec4 colour;\n"
    "void main() { colour = vec4(float(QL_CONSTANT_3)); }\n";

// A prebuilt module's stage is built from the entry of the device's own platform and level, on the GL
// device (its GLSL text with the constants written in, compiled on the GL thread) and on Metal (a compiled
// library made with the constants); the other platforms' entries are passed over.
TEST(GlShaderStageTest, PrebuiltModulesBuildOnTheGlAndMetalDevices) {
    const ShaderConstantMap constants{{3, makeShaderConstant(int32_t{7})}};

    // Each row pairs a context version with the platform and mask its entry carries and with text
    // in that version's GLSL dialect.
    const struct {
        int api;
        uint8_t platform;
        uint16_t mask;
        const char* text;
    } glDevices[] = {
        {GraphicsApi::kGles3, 3, 0x2, kGlStageFragmentText},
        {GraphicsApi::kGles2, 2, 0x1,
         "#version 100\nprecision mediump float;\n#define QL_CONSTANT_DEFINITIONS\n"
         "void main() { gl_FragColor = vec4(float(QL_CONSTANT_3)); }\n"},
    };
    for (const auto& d : glDevices) {
        auto gl = test::makeGlDevice(d.api);
        // A skip returns from the whole test, so the Metal half below does not run either.
        QL_REQUIRE_GL(gl);
        const int32_t glLevel = static_cast<int32_t>(gl->deviceLimit(0));
        const uint8_t otherPlatform = d.platform == 3 ? 2 : 3;
        const uint16_t otherMask = d.mask == 0x2 ? 0x1 : 0x2;
        // The matching entry stands last, so taking the first entry, or comparing just the
        // platform or just the level, would pick a wrong one. For a kGles3 device at level L the
        // second entry has the right platform and mask but level L + 1, and the third has level L
        // but platform 2 and mask 0x1.
        const auto glBytes = glStageModule({{4, 120, 0x4, "MTLBfragment float4 lit_frag()\n"},
                                            {d.platform, glLevel + 1, d.mask, "not this level"},
                                            {otherPlatform, glLevel, otherMask, "not this platform"},
                                            {d.platform, glLevel, d.mask, d.text}});
        auto glLibrary = gl->shaderLibrary();
        glLibrary->addFromMemory("lit_frag", glBytes.data(), glBytes.size());
        std::shared_ptr<ShaderFunction> glStage;
        EXPECT_EQ(test::errorsDuring([&] {
                      glStage = glLibrary->getProgramWithConstants("lit_frag", constants);
                      // Waiting inside the counted section lets errors reported from the GL
                      // thread's compile count too.
                      gl->waitUntilIdle();
                  }),
                  0)
            << "platform " << int{d.platform};
        ASSERT_TRUE(glStage) << "platform " << int{d.platform};
        EXPECT_TRUE(glStage->isFragment());
        // Constant 3 with value 7 must appear as a define directly before the marker line, which
        // itself stays in the text.
        EXPECT_NE(glStage->code().find("#define QL_CONSTANT_3 7\n#define QL_CONSTANT_DEFINITIONS\n"), std::string::npos)
            << glStage->code();
        glStage.reset();
        gl->shutdown();
    }

    auto recording = mtl::createRecordingDevice();
    auto metal = std::make_shared<MetalContext>(recording, MetalPlatformInfo{13});
    // The GLSL entry comes first here, so Metal has to pass over it to reach its own.
    const auto metalBytes = glStageModule({{3, 300, 0x2, kGlStageFragmentText},
                                           {4, 120, 0x4, "MTLBfragment float4 lit_frag()\n"}});
    auto metalLibrary = metal->shaderLibrary();
    metalLibrary->addFromMemory("lit_frag", metalBytes.data(), metalBytes.size());
    std::shared_ptr<ShaderFunction> metalStage;
    EXPECT_EQ(test::errorsDuring([&] { metalStage = metalLibrary->getProgramWithConstants("lit_frag", constants); }), 0);
    ASSERT_TRUE(metalStage);
    EXPECT_TRUE(metalStage->isFragment());
    metalStage.reset();
    metal->shutdown();
}

// The stage type of a GL source goes by the name's suffix, and by the text only when the name has none.
TEST(GlShaderStageTest, StageTypeFollowsTheNameSuffixThenTheText) {
    auto gl = test::makeGlDevice();
    QL_REQUIRE_GL(gl);
    auto library = gl->shaderLibrary();
    const std::string vertexText = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const std::string fragmentText =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\n// not gl_Position\nvoid main() { c = vec4(1.0); }\n";
    // In "a_frag_b" the _frag is not at the end, so it is no suffix and the text decides: vertex.
    // "main" with an empty body mentions no gl_Position and becomes a fragment stage.
    const struct {
        const char* name;
        // A reference member is enough: the row written as a literal makes a temporary string,
        // whose life brace initialisation extends to that of the array.
        const std::string& text;
        bool vertex;
    } cases[] = {
        {"lit_frag", fragmentText, false},   // the comment naming gl_Position does not make it a vertex stage
        {"lit_vert", vertexText, true},      {"main", vertexText, true},
        {"main", "void main() {}\n", false}, {"a_frag_b", vertexText, true},
    };
    for (const auto& c : cases) {
        std::vector<SampledImageBinding> textures;
        auto stage = library->functionFromSource({}, sourceIdentityOf(c.text), c.name, c.text, textures, {});
        ASSERT_TRUE(stage) << c.name;
        EXPECT_EQ(stage->isVertex(), c.vertex) << c.name << ": " << c.text;
        EXPECT_EQ(stage->isFragment(), !c.vertex) << c.name;
    }
    std::vector<SampledImageBinding> textures;
    // Empty text gives null, even though the name has a fragment suffix.
    EXPECT_EQ(library->functionFromSource({}, {}, "empty_frag", "", textures, {}), nullptr);
    gl->waitUntilIdle();
    gl->shutdown();
}

} // namespace
} // namespace ql
