/*
 * Sets sampler settings on textures and sampler objects, then asks OpenGL itself which parameters
 * arrived. The helpers build a texture and a settings value, and read a texture's parameters back
 * on the GL thread. Each check follows the same order: apply the settings, wait until the device
 * is idle, query, compare. The wait matters because the settings may still be on their way to the
 * GL thread when the setter returns. The table cases also pin down what happens to codes that
 * OpenGL ES cannot express.
 */
#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include "GlTestSupport.h"

// A texture's own sampler settings reach its GL texture parameters (what a draw without a sampler object,
// and every draw on OpenGL ES 2, samples with).

namespace ql {
namespace {

// What GL reports for one texture. The compare fields start at -1, which is no GL value, because
// GL_NONE is 0 and a zero start would look like a real answer.
struct Parameters {
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0, compareMode = -1, compareFunc = -1;
};

// Reads the parameters from GL, not from the texture object's stored settings. The task fills p by
// reference, so the return relies on runOnGlThread coming back after the task has run.
Parameters parametersOf(GlContext& device, GlTexture& texture) {
    Parameters p;
    device.runOnGlThread([&] {
        GLint previous = 0;
        // glGetTexParameteriv works on the bound texture, so the previous binding is saved here
        // and put back at the end; otherwise the query would change what the active unit samples.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &p.wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &p.wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &p.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &p.magFilter);
        // Comparison parameters belong to OpenGL ES 3 and not to core ES 2, so at level 1 they are
        // not queried and both fields stay -1.
        if (device.apiLevel() != 1) {
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &p.compareMode);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &p.compareFunc);
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    });
    return p;
}

// Makes a texture from an empty buffer, with no texels supplied. That is enough here, as these
// tests query parameters and never sample.
std::shared_ptr<GlTexture> makeTexture(GlContext& device, uint32_t width, uint32_t height, uint32_t levels,
                                       uint32_t format = PixelFormat::kRgba8) {
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = levels;
    desc.pixelFormat = format;
    return glObjectOf<GlTexture>(device.createTextureWithData(desc, MappedBuffer(), 0));
}

// All five arguments have one type, so a swapped pair still compiles: the order is min, mag and
// mip filter, then S and T. The R address and the compare function keep their defaults, which
// callers rely on or overwrite.
SamplerDesc sampler(uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter, uint32_t addressS, uint32_t addressT) {
    SamplerDesc s;
    s.minFilter = minFilter;
    s.magFilter = magFilter;
    s.mipFilter = mipFilter;
    s.addressS = addressS;
    s.addressT = addressT;
    return s;
}

// Row two shows the mapping: min 1 with mip 2 gives GL_LINEAR_MIPMAP_LINEAR, mag 1 gives
// GL_LINEAR, address 3 mirrors and address 0 clamps. Its four levels are the full chain of an 8 x
// 8 texture: 8, 4, 2, 1. With a single level the same filters must give plain GL_LINEAR.
TEST(GlTextureSamplingTest, SamplerSettingsBecomeTheTexturesParameters) {
    const struct {
        int api;
        uint32_t width, height, levels;
        SamplerDesc settings;
        GLint wrapS, wrapT, minFilter, magFilter;
    } cases[] = {
        // Nearest and repeating (the texture slots' wrap mode 0, filter mode 0).
        {GraphicsApi::kGles3, 8, 8, 1, sampler(0, 0, 0, 2, 2), GL_REPEAT, GL_REPEAT, GL_NEAREST, GL_NEAREST},
        {GraphicsApi::kGles3, 8, 8, 4, sampler(1, 1, 2, 3, 0), GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE,
         GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        // Codes without an OpenGL ES form (1 unused, 4 clamp to zero) clamp to the edge.
        {GraphicsApi::kGles3, 8, 8, 1, sampler(0, 0, 0, 1, 4), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST,
         GL_NEAREST},
        {GraphicsApi::kGles3, 8, 8, 4, sampler(0, 1, 1, 0, 2), GL_CLAMP_TO_EDGE, GL_REPEAT, GL_NEAREST_MIPMAP_NEAREST,
         GL_LINEAR},
        // One level: a mip filter would leave nothing to filter between.
        {GraphicsApi::kGles3, 8, 8, 1, sampler(1, 1, 2, 2, 2), GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR},
        {GraphicsApi::kGles2, 8, 8, 1, sampler(0, 0, 0, 2, 2), GL_REPEAT, GL_REPEAT, GL_NEAREST, GL_NEAREST},
        // OpenGL ES 2 cannot repeat a texture whose sides are not powers of two.
        {GraphicsApi::kGles2, 6, 8, 1, sampler(0, 1, 0, 2, 1), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST,
         GL_LINEAR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "api " << c.api << " size " << c.width << "x" << c.height << " levels "
                                        << c.levels);
        // The API version differs between rows, so each row makes and shuts down its own device.
        auto device = test::makeGlDevice(c.api);
        QL_REQUIRE_GL(device);
        auto texture = makeTexture(*device, c.width, c.height, c.levels);
        ASSERT_NE(texture, nullptr);
        texture->setSamplerDesc(c.settings);
        // The texture hands back the code it was given even where GL gets a substitute: address 1
        // reads back as 1 while GL reports clamp to edge.
        EXPECT_EQ(texture->samplerDesc().addressS, c.settings.addressS); // stored as given
        device->waitUntilIdle();
        const Parameters p = parametersOf(*device, *texture);
        EXPECT_EQ(p.wrapS, c.wrapS);
        EXPECT_EQ(p.wrapT, c.wrapT);
        EXPECT_EQ(p.minFilter, c.minFilter);
        EXPECT_EQ(p.magFilter, c.magFilter);
        device->shutdown();
    }
}

TEST(GlTextureSamplingTest, ACompareFunctionTurnsDepthComparisonOnAndTheDefaultTurnsItOff) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // The texture of format 252 is the one expected to compare. The RGBA8 one gets the same
    // settings as a control and must stay at GL_NONE.
    auto depth = makeTexture(*device, 8, 8, 1, 252);
    auto colour = makeTexture(*device, 8, 8, 1);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(colour, nullptr);
    SamplerDesc shadow = sampler(1, 1, 0, 0, 0);
    shadow.compareFunction = 1; // less
    depth->setSamplerDesc(shadow);
    colour->setSamplerDesc(shadow);
    device->waitUntilIdle();
    Parameters p = parametersOf(*device, *depth);
    EXPECT_EQ(p.compareMode, GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(p.compareFunc, GL_LESS);
    EXPECT_EQ(parametersOf(*device, *colour).compareMode, GL_NONE); // only depth textures compare

    // Changing the function on a texture that already compares must replace the old one, not just
    // the first setting take effect.
    shadow.compareFunction = 7; // always
    depth->setSamplerDesc(shadow);
    device->waitUntilIdle();
    EXPECT_EQ(parametersOf(*device, *depth).compareFunc, GL_ALWAYS);

    // The helper leaves the compare function at its default. Going back to it has to write
    // GL_NONE, since GL would otherwise keep the mode set earlier.
    depth->setSamplerDesc(sampler(1, 1, 0, 0, 0));
    device->waitUntilIdle();
    EXPECT_EQ(parametersOf(*device, *depth).compareMode, GL_NONE);
    device->shutdown();
}

// Sampler objects take the same address modes as the textures' own parameters, S, T and R alike, and
// compare as the textures do.
TEST(GlTextureSamplingTest, SamplerObjectsTakeEachAddressModeAndTheirCompareFunction) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const struct {
        uint32_t address;
        GLint wrap;
    } cases[] = {{0, GL_CLAMP_TO_EDGE},     {1, GL_CLAMP_TO_EDGE}, {2, GL_REPEAT},        {3, GL_MIRRORED_REPEAT},
                 {4, GL_CLAMP_TO_EDGE},     {5, GL_CLAMP_TO_EDGE}, {9, GL_CLAMP_TO_EDGE}};
    // Min is linear and mag nearest, so mixing up the two would show as GL_NEAREST in the min
    // filter check. The R address is set by hand because the helper covers just S and T.
    for (const auto& c : cases) {
        SamplerDesc desc = sampler(1, 0, 0, c.address, c.address);
        desc.addressR = c.address;
        auto state = glObjectOf<GlSamplerState>(device->createSampler(desc));
        ASSERT_NE(state, nullptr) << c.address;
        device->waitUntilIdle();
        // Zero is neither a wrap mode nor a filter, so a query that wrote nothing fails the checks
        // below.
        GLint wrap[3] = {};
        GLint minFilter = 0;
        device->runOnGlThread([&] {
            glGetSamplerParameteriv(state->name(), GL_TEXTURE_WRAP_S, &wrap[0]);
            glGetSamplerParameteriv(state->name(), GL_TEXTURE_WRAP_T, &wrap[1]);
            glGetSamplerParameteriv(state->name(), GL_TEXTURE_WRAP_R, &wrap[2]);
            glGetSamplerParameteriv(state->name(), GL_TEXTURE_MIN_FILTER, &minFilter);
        });
        EXPECT_EQ(wrap[0], c.wrap) << c.address;
        EXPECT_EQ(wrap[1], c.wrap) << c.address;
        EXPECT_EQ(wrap[2], c.wrap) << c.address;
        EXPECT_EQ(minFilter, GL_LINEAR) << c.address;
    }
    // A compare function makes the sampler compare; none (0) or an unknown code leaves it sampling values.
    const struct {
        // Code 9 checks both halves: the mode stays off and the function stays GL_LEQUAL, so an
        // unknown code is not turned into some other comparison.
        uint32_t compare;
        GLint mode, func;
    } compares[] = {{0, GL_NONE, GL_LEQUAL}, {1, GL_COMPARE_REF_TO_TEXTURE, GL_LESS},
                    {7, GL_COMPARE_REF_TO_TEXTURE, GL_ALWAYS}, {9, GL_NONE, GL_LEQUAL}};
    for (const auto& c : compares) {
        SamplerDesc desc = sampler(1, 1, 0, 0, 0);
        desc.compareFunction = c.compare;
        auto state = glObjectOf<GlSamplerState>(device->createSampler(desc));
        ASSERT_NE(state, nullptr) << c.compare;
        device->waitUntilIdle();
        // Mode must not start at 0: that is GL_NONE, and a failed query would then pass the rows
        // that expect no comparison.
        GLint mode = -1, func = -1;
        device->runOnGlThread([&] {
            glGetSamplerParameteriv(state->name(), GL_TEXTURE_COMPARE_MODE, &mode);
            glGetSamplerParameteriv(state->name(), GL_TEXTURE_COMPARE_FUNC, &func);
        });
        EXPECT_EQ(mode, c.mode) << c.compare;
        EXPECT_EQ(func, c.func) << c.compare; // GL_LEQUAL is GL's default
    }
    device->shutdown();
}

} // namespace
} // namespace ql
