#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TestSupport.h"
#include "render/ShaderPairResource.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

int32_t intOf(const ShaderConstantMap& map, uint32_t id) {
    const auto found = map.find(id);
    if (found == map.end()) return -999;
    int32_t value = 0;
    std::memcpy(&value, found->second.data(), sizeof value);
    return value;
}

TEST(ShaderDefineList, PiecesBecomeConstantsOrExtraStrings) {
    const auto d = parseShaderDefineList("#GREYSCALE#define_bit(12)#define_int( 401, 3 )#define_int(7)#ALPHA_TEST##"
                                         "define_bit)(5#define_bit(12)#DEBUG");
    EXPECT_EQ(d.constants.count(201), 1u); // a named flag
    EXPECT_EQ(d.constants.count(300), 1u); // the last named flag
    EXPECT_EQ(d.constants.count(12), 1u);
    EXPECT_EQ(intOf(d.constants, 401), 3);
    EXPECT_EQ(d.constants.count(7), 0u); // define_int without a value adds nothing
    ASSERT_EQ(d.extras.size(), 2u);
    EXPECT_EQ(d.extras[0], "ALPHA_TEST");
    EXPECT_EQ(d.extras[1], "define_bit)(5"); // ')' before the marker's end: a plain name
    EXPECT_EQ(parseShaderDefineList("").constants.size(), 0u);
    EXPECT_EQ(namedFlagId("NOT_A_FLAG"), 0);
}

TEST(ShaderDefineList, TheFirstValueOfAConstantStays) {
    const auto d = parseShaderDefineList("#define_int(9, 1)#define_int(9, 2)");
    EXPECT_EQ(intOf(d.constants, 9), 1);
}

TEST(ShaderPairResource, BuildsThePairOrFallsBackWhole) {
    setShaderLibraryDirectory(test::sourcePath("content/shaders"));
    auto device = createNullContext();
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    EXPECT_EQ(shaderProgramBase("a\\b/sprite.material.shader"), "sprite.material");

    ShaderPairResource resource;
    ASSERT_TRUE(resource.load("ui/sprite.shader#ALPHA_TEST", "sprite", *device));
    EXPECT_EQ(resource.path(), "ui/sprite.shader");
    EXPECT_EQ(resource.defineList(), "#ALPHA_TEST");
    ASSERT_NE(resource.pair(), nullptr);
    EXPECT_EQ(resource.pair()->key, "sprite#ALPHA_TEST");
    ASSERT_TRUE(resource.pair()->vertex && resource.pair()->fragment);
    EXPECT_FALSE(resource.pair()->fellBack);
    EXPECT_EQ(resource.pair()->fragment->name(), "sprite_frag");
    EXPECT_NE(resource.pair()->fragment->defineMask(), 0u);

    ASSERT_TRUE(resource.load("fx/missing.shader", "missing", *device));
    EXPECT_TRUE(resource.pair()->fellBack);
    ASSERT_NE(resource.pair()->vertex, nullptr);
    EXPECT_EQ(resource.pair()->vertex->name(), "sprite_vert");
    EXPECT_EQ(resource.defineList(), "");
}

} // namespace
} // namespace ql
