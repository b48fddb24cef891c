/*
 * Loads shader pairs from the content directory on a null device and checks what ends up in a
 * ShaderProgram. The uniform blocks of both stages become one list, and their members, followed by
 * the textures, become one flat parameter list. The checks address blocks and parameters by index,
 * so they depend on the vertex stage coming before the fragment stage. Later loads reuse the same
 * program object, which shows what survives a reload and what a failed load leaves alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/Hash.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ShaderProgram.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

uint64_t hashOf(const char* name) { return fnv1a64(name, std::strlen(name)); }

// The library directory is a global setting, so it points at the content only while the libraries
// load and is then set to "shaders" for whatever runs next. The cast is unchecked and relies on
// createNullContext giving a NullContext.
std::shared_ptr<NullContext> deviceWithContent() {
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    return device;
}

TEST(ShaderProgramTest, BlocksMergeByLayoutWhateverTheirNames) {
    const UniformBlockInfo a{"Light", 16, 16, {{31, 1, 0, "color"}}};
    const UniformBlockInfo sameLayout{"OtherName", 20, 16, {{31, 1, 0, "color"}}};
    const UniformBlockInfo otherMember{"Light", 16, 16, {{31, 1, 0, "tint"}}};
    std::vector<ProgramUniformBlock> merged;
    std::vector<int32_t> vertexIndices;
    std::vector<int32_t> fragmentIndices;
    mergeUniformBlocks({a}, vertexIndices, merged);
    // otherMember matches nothing and is appended as entry 1, while sameLayout has the size and
    // members of entry 0 and reuses it, which gives {1, 0}. The indices follow the order of the
    // stage's own list.
    mergeUniformBlocks({otherMember, sameLayout}, fragmentIndices, merged);
    EXPECT_EQ(vertexIndices, (std::vector<int32_t>{0}));
    EXPECT_EQ(fragmentIndices, (std::vector<int32_t>{1, 0}));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].binding, 16); // from the first stage that declared it
}

TEST(ShaderProgramTest, APairFlattensUniformsAndTexturesIntoParameters) {
    auto device = deviceWithContent();
    ShaderProgram program;
    program.name = "sprite material";
    program.device = device;
    ASSERT_TRUE(loadProgramPairByName(program, "sprite"));
    EXPECT_EQ(program.vertex->name(), "sprite_vert");
    EXPECT_EQ(program.pair->fragment, program.fragment);
    ASSERT_EQ(program.uniformBlocks.size(), 2u);
    EXPECT_EQ(program.uniformBlocks[0].name, "SpriteTransform");
    EXPECT_EQ(program.uniformBlocks[0].vertexBinding, 16);
    // A binding of -1 means the stage does not use the block or texture. Zero could not serve for
    // that, because it is a real binding, as the sprite texture shows below.
    EXPECT_EQ(program.uniformBlocks[0].fragmentBinding, -1);
    EXPECT_EQ(program.uniformBlocks[1].fragmentBinding, 17);
    // projection, offset, tint, then the texture.
    ASSERT_EQ(program.parameters.size(), 4u);
    const auto* offset = static_cast<const UniformParameter*>(program.parameters[1].get());
    EXPECT_EQ(offset->nameHash, hashOf("offset"));
    EXPECT_EQ(offset->offset, 64u);
    EXPECT_EQ(offset->format, 29);
    EXPECT_EQ(static_cast<const UniformParameter*>(program.parameters[2].get())->blockIndex, 1);
    ASSERT_EQ(program.textureParameters.size(), 1u);
    // Both lists hold the same object, not two copies.
    EXPECT_EQ(program.parameters[3], program.textureParameters[0]);
    EXPECT_EQ(program.textureParameters[0]->nameHash, hashOf("spriteTexture"));
    EXPECT_EQ(program.textureParameters[0]->fragmentBinding, 0);
    EXPECT_EQ(program.textureParameters[0]->vertexBinding, -1);
    EXPECT_EQ(program.fragmentTextureSlots.size(), 1u);

    // A reload keeps what the renderer bound for each texture that is still there.
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    const auto bound = device->createTextureWithData(desc, MappedBuffer(), 16);
    program.fragmentTextureSlots[0] = bound;
    ASSERT_TRUE(loadProgramPairByName(program, "sprite"));
    EXPECT_EQ(program.fragmentTextureSlots[0], bound);
    program.fragmentTextureSlots[0].reset();

    // Reserved buffer slot 1 (binding 17) and texture binding 0 are the renderer's own.
    ASSERT_TRUE(loadProgramPair(program, "sprite", {1}, {0}));
    // Block 17 goes and takes tint with it, so projection and offset are the 2 parameters left of
    // 4.
    EXPECT_EQ(program.uniformBlocks.size(), 1u);
    EXPECT_EQ(program.parameters.size(), 2u);
    EXPECT_TRUE(program.textureParameters.empty());
    EXPECT_TRUE(program.vertexTextureSlots.empty());
}

TEST(ShaderProgramTest, AMissingStageLeavesTheProgramAsItWas) {
    auto device = deviceWithContent();
    ShaderProgram program;
    program.device = device;
    ASSERT_TRUE(loadProgramPairByName(program, "color"));
    const auto vertex = program.vertex;
    const size_t parameters = program.parameters.size();
    EXPECT_FALSE(loadProgramPairByName(program, "missing"));
    EXPECT_EQ(program.baseName, "color");
    // Comparing the pointer rather than the name shows that the old stage object itself is still
    // in place.
    EXPECT_EQ(program.vertex, vertex);
    EXPECT_EQ(program.parameters.size(), parameters);
    ShaderProgram noDevice;
    EXPECT_FALSE(loadProgramPairByName(noDevice, "color"));
}

} // namespace
} // namespace ql
