/*
 * Checks how the hashes of pipelines and shader stages, and a pipeline's stale flag, follow the
 * state they are built from. Stages come from a null device, so no GPU is needed. A pipeline
 * shares its stages with the descriptor it was created from, so a stage changed in place shows up
 * in the pipeline, and assigning a fresh pipeline over it brings it up to date.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render/device/null/NullContext.h"
#include "NullDeviceTestSupport.h"

namespace ql {
namespace {

// Layouts made here differ in nothing but the attribute's name, so two of them hash differently
// only if the name takes part in the hash.
VertexLayout stateLayout(const char* attributeName) {
    VertexLayout l;
    VertexAttribute a;
    a.location = 1;
    a.format = 31;
    a.offset = 8;
    a.name = attributeName;
    l.attributes.push_back(a);
    l.stride = 24;
    return l;
}

TEST(PipelineStateTest, HashesCoverTheFieldsButNotTheUniformBlocks) {
    auto device = makeNull();
    RenderPipelineDesc a;
    a.vertexFunction = device->createShaderFunction("sprite_vs");
    a.fragmentFunction = device->createShaderFunction("sprite_fs");
    a.vertexLayouts.push_back(stateLayout("position"));
    RenderPipelineDesc b = a;
    // From here b differs from a in its uniform blocks alone. Mask 0 in the loop selects no field,
    // so the hashes must agree there too.
    b.vertexUniformBlocks.push_back(UniformBlockDesc{3, {}, 64});
    b.fragmentUniformBlocks.push_back(UniformBlockDesc{1, {}, 16});
    for (const uint32_t mask : {PipelineField::kAll, PipelineField::kVertexLayouts, PipelineField::kVertexFunction, 0u}) {
        EXPECT_EQ(hashPipelineDesc(a, mask), hashPipelineDesc(b, mask)) << mask;
    }
    RenderPipelineDesc renamed = a;
    renamed.vertexLayouts[0] = stateLayout("normal");
    EXPECT_NE(hashVertexLayout(renamed.vertexLayouts[0]), hashVertexLayout(a.vertexLayouts[0]));
    EXPECT_NE(hashPipelineDesc(renamed), hashPipelineDesc(a));
    // Each selectable field changes the hash it is selected in and no other.
    RenderPipelineDesc culled = a;
    culled.cullMode = 0;
    EXPECT_NE(hashPipelineDesc(culled, PipelineField::kCullMode), hashPipelineDesc(a, PipelineField::kCullMode));
    EXPECT_EQ(hashPipelineDesc(culled, PipelineField::kWinding), hashPipelineDesc(a, PipelineField::kWinding));
    RenderPipelineDesc blended = a;
    blended.colorAttachments[2].writeMask = 0x3;
    EXPECT_NE(hashPipelineDesc(blended), hashPipelineDesc(a));
    // With no field selected nothing is mixed in, and the result is the 64-bit FNV-1a offset
    // basis.
    EXPECT_EQ(hashPipelineDesc(RenderPipelineDesc{}, 0), 0xCBF29CE484222325ull);
}

TEST(PipelineStateTest, ShaderHashesFollowNameConstantsAndDefines) {
    auto device = makeNull();
    ShaderFunction::ConstantMap constants;
    constants[2] = ShaderFunction::ConstantValue{1};
    auto f = device->createShaderFunction("fx_fs", constants);
    auto same = device->createShaderFunction("fx_fs", constants);
    EXPECT_EQ(f->hash(), same->hash());
    EXPECT_TRUE(f->isVertex());
    EXPECT_TRUE(f->isFragment());
    auto other = device->createShaderFunction("fx_fs");
    EXPECT_NE(other->hash(), f->hash());
    // Until this call same hashed like f, so the hash is not fixed at creation: it follows the
    // define mask.
    same->setDefineMask(4);
    EXPECT_NE(same->hash(), f->hash());
}

TEST(PipelineStateTest, AStageRebuiltInPlaceMakesThePipelineStale) {
    auto device = makeNull();
    RenderPipelineDesc desc;
    desc.vertexFunction = device->createShaderFunction("mesh_vs");
    auto pipeline = device->createRenderPipeline(desc);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_FALSE(pipeline->isStale());
    EXPECT_EQ(pipeline->registryIndex(), 1u);
    auto rebuilt = device->createShaderFunction("mesh_vs_v2");
    // The stage object is overwritten, not replaced. Pointing desc at another stage would not
    // reach the pipeline already made.
    desc.vertexFunction->assignFrom(*rebuilt);
    EXPECT_TRUE(pipeline->isStale());
    auto fresh = device->createRenderPipeline(desc);
    pipeline->assignFrom(*fresh);
    EXPECT_FALSE(pipeline->isStale());
    EXPECT_EQ(pipeline->descriptorHash(), fresh->descriptorHash());
}

} // namespace
} // namespace ql
