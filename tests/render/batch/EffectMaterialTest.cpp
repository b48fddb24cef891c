/*
 * Exercises effect materials, their uniform blocks and the recorded draw queue on a null device,
 * so no GPU is needed. An encoder turns each binding and draw it logs into a short string, and the
 * tests compare those strings, in order, with the sequence they expect. Features are kept in a
 * process-wide registry, which the fixture empties before and after each test that uses it.
 * Uniform bytes go through an upload pool, so a command buffer is opened before anything is bound
 * or written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "render/EffectMaterial.h"
#include "render/MaterialUniformBlocks.h"
#include "render/RecordedDrawQueue.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Writes down every binding and draw, on a real null-device target.
class CallEncoder : public ql3dRenderEncoder {
public:
    // Only the target reaches the base class, the other two arguments being null. The target may
    // be null too, as in the pool test below, whose draws carry no geometry or material.
    explicit CallEncoder(std::shared_ptr<ql3dFramebuffer> target) : ql3dRenderEncoder(nullptr, nullptr, std::move(target)) {}
    // Fences, stencil reference, depth bias and blend colour leave no entry, so the expected lists
    // below can't show whether they were set.
    void waitForFence(const std::shared_ptr<GpuFence>&) override {}
    void updateFence(const std::shared_ptr<GpuFence>&) override {}
    void setPipelineState(const std::shared_ptr<RenderPipelineState>&) override { calls.push_back("pipeline"); }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>&) override { calls.push_back("depth"); }
    // Only the index is logged, without the offset, unlike the uniform buffers below.
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t i) override {
        calls.push_back("vbuffer " + std::to_string(i));
    }
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t o, uint32_t i) override {
        calls.push_back("vuniform " + std::to_string(i) + " @" + std::to_string(o));
    }
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t o, uint32_t i) override {
        calls.push_back("funiform " + std::to_string(i) + " @" + std::to_string(o));
    }
    // The default texture is recognised by pointer identity. While fallback is still null, a null
    // texture compares equal to it and is logged as " default" as well.
    void setVertexTexture(const std::shared_ptr<GpuTexture>& t, uint32_t i) override {
        calls.push_back("vtexture " + std::to_string(i) + (t == fallback ? " default" : ""));
    }
    void setFragmentTexture(const std::shared_ptr<GpuTexture>& t, uint32_t i) override {
        calls.push_back("ftexture " + std::to_string(i) + (t == fallback ? " default" : ""));
    }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>&, uint32_t i) override {
        calls.push_back("sampler " + std::to_string(i));
    }
    void setStencilReference(uint32_t, uint32_t) override {}
    void setDepthBias(float, float, float) override {}
    void draw(uint32_t, uint32_t, uint32_t, uint32_t) override { calls.push_back("draw"); }
    // The 64-bit argument is the one logged after the @, so six indices from the start read
    // "drawIndexed 6 @0".
    void drawIndexed(uint32_t, uint32_t count, uint32_t, const std::shared_ptr<GpuBuffer>&, uint64_t first,
                     uint32_t) override {
        calls.push_back("drawIndexed " + std::to_string(count) + " @" + std::to_string(first));
    }
    void setBlendColor(float, float, float, float) override {}
    // Grows across binds, so a test that checks a second pass clears it first.
    std::vector<std::string> calls;
    std::shared_ptr<GpuTexture> fallback;
};

// The members are initialised in the order they are declared: target and uploads are made from
// device, which must therefore stay first.
struct EffectFixture {
    std::shared_ptr<NullContext> device = std::static_pointer_cast<NullContext>(createNullContext());
    std::shared_ptr<ql3dFramebuffer> target =
        device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    std::shared_ptr<UploadBufferPool> uploads = createUploadBufferPool(device, 4096, 1);
    // Tells the destructor whether there is a push to undo; popping without one would unbalance
    // the pool.
    bool commandBufferOpen = false;
    // Bit numbers are handed out in registration order, so features left by an earlier test would
    // shift the bits expected here.
    EffectFixture() { ShaderFeatureRegistry::instance().clear(); }
    ~EffectFixture() {
        // The pool holds the command buffer it brackets until it is popped, as a frame ends it.
        if (commandBufferOpen) uploads->popCommandBuffer();
        ShaderFeatureRegistry::instance().clear();
        // Locals declared after the fixture, such as materials and encoders, are already destroyed
        // here, while uploads and target are still members and go after the shutdown.
        device->shutdown();
    }
    // Call this at most once per fixture: the flag remembers one push and the destructor pops
    // once.
    void openCommandBuffer() {
        uploads->pushCommandBuffer(device->mainCommandQueue()->commandBuffer());
        commandBufferOpen = true;
    }
    // Both program names are fixed, so materials from here differ only in their source strings and
    // defines.
    std::shared_ptr<EffectMaterial> material(std::vector<std::string> strings = {"base"}, ShaderConstantMap defines = {}) {
        return std::make_shared<EffectMaterial>(device, "position_matrix_vert", "position_matrix_frag",
                                                std::move(strings), std::move(defines));
    }
};

TEST(ShaderFeatures, SixtyFourSlotsFillInOrderAndTheNextIsRefused) {
    EffectFixture f;
    ShaderFeatureRegistry& registry = ShaderFeatureRegistry::instance();
    // A feature is identified by the address of its key and the values are never read, so 65
    // distinct elements are enough.
    static int keys[65];
    // Each registration returns its bit number: key 0 gets 0 and key 63 gets 63, which uses up a
    // 64-bit mask.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(registry.registerFeature(&keys[i], {"s" + std::to_string(i)}, {}, {}), i);
    EXPECT_EQ(registry.allocationMask(), ~uint64_t{0});
    {
        test::ErrorTexts errors;
        // The refusal is reported twice, as -1 to the caller and as an error text that mentions
        // the limit.
        EXPECT_EQ(registry.registerFeature(&keys[64], {}, {}, {}), -1);
        EXPECT_TRUE(errors.contains("64"));
    }
    ASSERT_NE(registry.sourceStrings(&keys[10]), nullptr);
    EXPECT_EQ(registry.sourceStrings(&keys[10])->front(), "s10");
    // The refused key left no entry behind, so looking it up gives null and not another feature's
    // strings.
    EXPECT_EQ(registry.sourceStrings(&keys[64]), nullptr);
    registry.clear();
    EXPECT_EQ(registry.allocationMask(), 0u);
    // Clearing drops the strings along with the bits, so a key has to be registered again before
    // it can be looked up.
    EXPECT_EQ(registry.sourceStrings(&keys[10]), nullptr);
}

TEST(ShaderFeatures, VariantsMergeFeaturesInBitOrderAndAreBuiltOnce) {
    EffectFixture f;
    ShaderFeatureRegistry& registry = ShaderFeatureRegistry::instance();
    static int fog, glow, tint;
    // The first number is the tag checked below and the second the kind: additive and alpha are
    // both kind 1 and compete, redOnly is kind 0 and competes with neither.
    const PipelineOverride additive{7, 1, 0, {1, 1, 1, 1, 1, 1}};
    const PipelineOverride redOnly{8, 0, 0, {1, 0, 0, 0, 0, 0}};
    const PipelineOverride alpha{9, 1, 0, {1, 1, 4, 4, 5, 5}};
    ASSERT_EQ(registry.registerFeature(&fog, {"base", "fog"}, {{1, makeShaderConstant(int32_t{1})}}, {additive}), 0);
    // Glow sets define 1 to 2 where fog sets it to 1, so mask 0b011 brings two values for one
    // define and must still give a variant.
    ASSERT_EQ(registry.registerFeature(&glow, {"glow"}, {{1, makeShaderConstant(int32_t{2})}, {2, makeShaderConstant(true)}},
                                       {redOnly, alpha}),
              1);
    ASSERT_EQ(registry.registerFeature(&tint, {"tint"}, {{1, makeShaderConstant(int32_t{1})}}, {}), 2);

    auto material = f.material({"base"}, {{3, makeShaderConstant(1.5f)}});
    ShaderVariant* plain = material->variant(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(material->variant(0), plain); // the second request finds it
    EXPECT_TRUE(plain->overrides.empty());
    EXPECT_FALSE(material->isBlended(0));

    ShaderVariant* both = material->variant(0b011);
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both, plain);
    // The lower bit's kind-1 override wins; the higher bit's kind 0 is new and kept, its kind 1 dropped.
    ASSERT_EQ(both->overrides.size(), 2u);
    EXPECT_EQ(both->overrides[0].tag, 7u);
    EXPECT_EQ(both->overrides[1].tag, 8u);
    EXPECT_TRUE(material->isBlended(0b011));
    EXPECT_EQ(material->variant(0b101)->overrides.size(), 1u); // fog and tint agree on define 1: no conflict
    // The masks asked for so far are 0, 0b011 and 0b101; repeated requests and the isBlended calls
    // added none.
    EXPECT_EQ(material->variantCount(), 3u);

    // The base mask is ORed into every request.
    material->setBaseMask(0b001);
    // 0b010 with the base bit 0b001 becomes 0b011, which was built earlier, so the very same
    // variant comes back.
    EXPECT_EQ(material->variant(0b010), both);
    EXPECT_EQ(material->variantCount(), 3u);

    // A clone shares its source's variants: an existing mask builds nothing.
    material->setInstanceSetting(42);
    // The clone starts with different program names, so matching programs after cloneFrom can only
    // have come from the source.
    auto clone = std::make_shared<EffectMaterial>(f.device, "other_vert", "other_frag");
    clone->cloneFrom(material, clone);
    EXPECT_EQ(clone->instanceSetting(), 42); // the source's setting is copied
    EXPECT_EQ(clone->variantCount(), 3u);
    // The base mask travels with the clone: 0b010 again resolves to 0b011. Without it this would
    // be a fourth mask and the count below would rise.
    EXPECT_EQ(clone->variant(0b010)->programs, both->programs);
    EXPECT_TRUE(clone->variant(0b010)->overrides.empty()); // overrides are not copied
    EXPECT_EQ(clone->variantCount(), 3u);
    EXPECT_EQ(material->instanceCount(), 1u);
    // Dropping the last reference takes the clone off the source's count, so the source must not
    // keep its clones alive.
    clone.reset();
    EXPECT_EQ(material->instanceCount(), 0u);
}

TEST(EffectBinding, UniformBuffersLandAtTheirIndicesAndEmptyTexturesGetTheDefault) {
    EffectFixture f;
    auto material = f.material();
    CallEncoder encoder(f.target);
    TextureDesc desc;
    desc.width = desc.height = 1;
    encoder.fallback = f.device->createTextureWithData(desc, MappedBuffer(), 4);
    material->setDefaultTexture(encoder.fallback);
    auto texture = f.device->createTextureWithData(desc, MappedBuffer(), 4);
    material->setTexture(2, texture);
    // The leading -1 leaves out the vertex stage, which is why no vtexture call is expected for
    // either input.
    material->addTextureInput({-1, 1, 2}); // fragment index 1 from slot 2
    // An empty slot makes no binding of its own. Index 3 is filled later, by the default, because
    // the fragment program reads it.
    material->addTextureInput({-1, 3, 5}); // slot 5 holds nothing
    // Its fragment index stays at the initial value, so only a vuniform call is expected for this
    // entry.
    UniformBufferEntry vertexOnly;
    vertexOnly.vertexIndex = 18;
    vertexOnly.length = 64;
    UniformBufferEntry unused; // neither stage: skipped
    unused.length = 16;
    material->uniformBuffers().push_back(std::move(vertexOnly));
    material->uniformBuffers().push_back(std::move(unused));
    // The fragment program reads three textures.
    auto vertex = material->variant(0)->programs->vertex;
    auto fragment = material->variant(0)->programs->fragment;
    ASSERT_NE(fragment, nullptr);
    // The second value of each entry is the texture index, so the program reads 0, 1 and 3.
    fragment->setReflection({}, 0, nullptr, {}, {},
                            {{"a", 0, 0, 1, true}, {"b", 1, 0, 1, true}, {"c", 3, 0, 1, true}}, {});
    f.openCommandBuffer();
    material->bind(encoder, {}, 0, *f.uploads);
    EXPECT_TRUE(material->used());
    // Pipeline first, then uniforms, then the material's own textures, and last the default for
    // each index still open. Index 1 was filled from slot 2, which leaves 0 and 3.
    EXPECT_EQ(encoder.calls, (std::vector<std::string>{"pipeline", "vuniform 18 @0", "ftexture 1", "ftexture 0 default",
                                                        "ftexture 3 default"}));
    // A GPU-backed entry is made again only when dirty.
    UniformBufferEntry& entry = material->uniformBuffers()[0];
    entry.gpuBuffer = f.device->createBuffer(64, 2, 255);
    entry.contents = MappedBuffer::createAnonymous(64);
    entry.dirty = true;
    // Holding the old buffer keeps it alive, so the new one can't reuse its address and the
    // inequality below means something.
    const auto before = entry.gpuBuffer;
    encoder.calls.clear();
    material->bind(encoder, {}, 0, *f.uploads);
    EXPECT_NE(entry.gpuBuffer, before);
    EXPECT_FALSE(entry.dirty);
    const auto after = entry.gpuBuffer;
    // The first bind cleared the flag, so this one must keep the buffer it finds.
    material->bind(encoder, {}, 0, *f.uploads);
    EXPECT_EQ(entry.gpuBuffer, after);
}

TEST(RecordedDraws, NodesComeFromThePoolAndBindingsListNewestFirst) {
    RecordedDrawQueue queue;
    RecordedDraw* first = queue.takeDraw();
    EXPECT_EQ(queue.head(), first);
    EXPECT_EQ(queue.tail(), first);
    // A fresh draw starts with mask 1, not 0.
    EXPECT_EQ(first->featureMask, 1u);
    RecordedDraw* second = queue.takeDraw();
    EXPECT_EQ(second->previous, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(queue.tail(), second);
    {
        DrawRequest request(queue);
        // The last two arguments are offset and index. Each binding is put at the head, so B,
        // added second, comes before A.
        request.addBufferBinding(1, nullptr, 16, 4); // A
        request.addBufferBinding(0, nullptr, 32, 5); // B
        ASSERT_NE(request.buffers(), nullptr);
        EXPECT_EQ(request.buffers()->index, 5);
        EXPECT_EQ(request.buffers()->next->index, 4);
        // The copy has to come first: giveTo hands over the nodes themselves and leaves the
        // request with an empty list.
        request.copyTo(*first);
        request.giveTo(*second);
        EXPECT_EQ(request.buffers(), nullptr);
    }
    // The list outlives the request, because the draw now holds its nodes.
    EXPECT_EQ(second->buffers->index, 5);
    ASSERT_NE(first->buffers, nullptr);
    EXPECT_EQ(queue.allocations(), 6u); // two draws, two bindings and their two copies
    CallEncoder encoder(nullptr);
    auto device = createNullContext();
    auto uploads = createUploadBufferPool(device, 1024, 1);
    int hooks = 0;
    // The hooks add 1 and 10, so 11 stands for one run of each.
    queue.setBeginHook([&](ql3dRenderEncoder&) { hooks += 1; });
    queue.setEndHook([&](ql3dRenderEncoder&) { hooks += 10; });
    // Replay also empties the queue and returns its draws and their bindings to the pool.
    queue.replay(encoder, *uploads);
    EXPECT_EQ(queue.head(), nullptr);
    EXPECT_EQ(queue.tail(), nullptr);
    EXPECT_EQ(hooks, 11);
    // Recycled nodes come back in their reset state without allocating.
    RecordedDraw* again = queue.takeDraw();
    EXPECT_TRUE(again == first || again == second);
    EXPECT_EQ(again->buffers, nullptr);
    EXPECT_EQ(again->previous, nullptr);
    RecordedBufferBinding* spare = queue.takeBufferBinding(); // the caller owns a binding it takes
    // The bindings used above had offsets 16 and 32, so a zero shows that the node was reset. The
    // unchanged count below shows that it was a recycled one.
    EXPECT_EQ(spare->offset, 0u);
    delete spare;
    EXPECT_EQ(queue.allocations(), 6u);
    // An empty chain still runs both hooks.
    queue.unlinkRange(again, nullptr);
    EXPECT_EQ(queue.head(), nullptr);
    hooks = 0;
    queue.replay(encoder, *uploads);
    EXPECT_EQ(hooks, 11);
    // There is no fixture in this test, so the device is shut down by hand.
    device->shutdown();
}

TEST(RecordedDraws, ReplayBindsInOrderAndSetsASharedDepthStateOnce) {
    EffectFixture f;
    RecordedDrawQueue queue;
    auto depth = f.device->createDepthStencilState(DepthStencilDesc{});
    auto geometry = std::make_shared<RecordedGeometry>();
    // Six indices of two bytes fill the 12-byte index buffer.
    geometry->indexCount = 6;
    geometry->indexBuffer = f.device->createBuffer(12, 2, 4);
    geometry->firstIndex = 0;
    geometry->streams = {{0, f.device->createBuffer(48, 2, 2), 0}};
    auto material = f.material();
    for (int i = 0; i < 3; ++i) {
        RecordedDraw* d = queue.takeDraw();
        d->geometry = geometry;
        d->material = material;
        d->depthStencil = depth;
        // Only the middle draw binds a texture, at index 6, so an "ftexture 6" in the log would
        // show that it was replayed after all.
        if (i == 1) {
            RecordedTextureBinding* t = queue.takeTextureBinding();
            t->fragmentStage = 1;
            t->index = 6;
            d->textures = t;
        }
    }
    // The middle one is taken out again.
    RecordedDraw* middle = queue.head()->next;
    RecordedDraw* last = middle->next;
    // The end of the range is not included: middle goes, last stays and is joined to the head.
    queue.unlinkRange(middle, last);
    EXPECT_EQ(queue.head()->next, last);
    EXPECT_EQ(last->previous, queue.head());
    CallEncoder encoder(f.target);
    f.openCommandBuffer();
    queue.replay(encoder, *f.uploads);
    // Both draws hold the same depth state, so it is set once, ahead of the first. Vertex buffers
    // and pipeline are bound again for each draw, although they are shared too.
    EXPECT_EQ(encoder.calls, (std::vector<std::string>{"depth", "vbuffer 0", "pipeline", "drawIndexed 6 @0", "vbuffer 0",
                                                        "pipeline", "drawIndexed 6 @0"}));
}

// A model of three parts recorded with every part: three draws in part order, each with its part's
// geometry and material (an override replacing the second's), the request's mask and depth state; the first
// two own copies of the three binding lists in reverse order, the third took the request's own nodes. One
// part past the model records nothing and the bindings stay with the request.
TEST(RecordedDraws, EveryPartOfAModelIsRecordedWithItsOwnBindingLists) {
    EffectFixture f;
    RecordedDrawQueue queue;
    auto model = std::make_shared<RecordedModel>();
    auto own = f.material();
    auto replaced = f.material();
    for (int i = 0; i < 3; ++i) model->parts.push_back({std::make_shared<RecordedGeometry>(), own});
    // The override list may be shorter than the parts. Part 0 has a null entry and part 2 has
    // none, so both keep their own material; index 3 is past the parts and gives null.
    model->overrides = {nullptr, replaced};
    EXPECT_EQ(partMaterial(*model, 1), replaced);
    EXPECT_EQ(partMaterial(*model, 2), own);
    EXPECT_EQ(partMaterial(*model, 3), nullptr);
    auto depth = f.device->createDepthStencilState(DepthStencilDesc{});
    auto texture = std::shared_ptr<GpuTexture>();
    auto streamBuffer = f.device->createBuffer(48, 2, 2);
    VertexLayout described;
    described.add(VertexSemantic::kPosition, 30, 0, -1);
    described.attributes[0].name = "position";
    RecordedTextureBinding* ownTexture = nullptr;
    RecordedStreamBinding* ownStreams = nullptr;
    {
        DrawRequest request(queue);
        request.model = model;
        // -1 asks for every part; a number from 0 picks one, as at the end of this test.
        request.partIndex = -1;
        // Differs from the mask 1 a fresh draw starts with, so the check below proves that it was
        // copied.
        request.featureMask = 6;
        request.depthStencil = depth;
        request.addTextureBinding(1, texture, 2);
        request.addBufferBinding(0, nullptr, 16, 3);
        request.addStreamBinding(streamBuffer, described, 8, 1); // first
        request.addStreamBinding(nullptr, VertexLayout{}, 24, 2); // second: at the head
        // The node addresses are noted before recording, since the request's lists are empty
        // afterwards and only the addresses tell a copy from the original.
        ownTexture = request.textures();
        ownStreams = request.streams();
        EXPECT_EQ(ownStreams->index, 2);
        EXPECT_EQ(ownStreams->next->offset, 8u);
        // Returns the number of draws recorded. The request gives its nodes to the last one, so
        // its lists can't be used for a second recording.
        EXPECT_EQ(recordModelParts(request), 3u);
        EXPECT_EQ(request.textures(), nullptr);
        EXPECT_EQ(request.streams(), nullptr);
    }
    std::vector<RecordedDraw*> draws;
    for (RecordedDraw* d = queue.head(); d != nullptr; d = d->next) draws.push_back(d);
    ASSERT_EQ(draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i]->geometry, model->parts[i].geometry);
        EXPECT_EQ(draws[i]->material, i == 1 ? replaced : own);
        EXPECT_EQ(draws[i]->featureMask, 6u);
        EXPECT_EQ(draws[i]->depthStencil, depth);
        ASSERT_NE(draws[i]->textures, nullptr);
        EXPECT_EQ(draws[i]->textures->index, 2);
        EXPECT_EQ(draws[i]->buffers->offset, 16u);
        ASSERT_NE(draws[i]->streams, nullptr);
        ASSERT_NE(draws[i]->streams->next, nullptr);
    }
    // Copies reverse the request's order: the first-added stream comes first in a copy.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(draws[i]->textures, ownTexture);
        EXPECT_NE(draws[i]->streams, ownStreams);
        EXPECT_EQ(draws[i]->streams->offset, 8u);
        EXPECT_EQ(draws[i]->streams->buffer, streamBuffer);
        ASSERT_EQ(draws[i]->streams->description.attributes.size(), 1u);
        EXPECT_EQ(draws[i]->streams->next->index, 2);
    }
    EXPECT_EQ(draws[2]->textures, ownTexture);
    EXPECT_EQ(draws[2]->streams, ownStreams);
    // A recycled stream node (it stays in the queue's pool) keeps neither buffer, offset nor description.
    RecordedStreamBinding* kept = draws[2]->streams->next;
    queue.unlinkRange(draws[0], nullptr);
    EXPECT_EQ(kept->buffer, nullptr);
    EXPECT_EQ(kept->offset, 0u);
    EXPECT_TRUE(kept->description.attributes.empty());
    {
        DrawRequest past(queue);
        past.model = model;
        // The parts are numbered 0 to 2, so 3 is the first index outside the model.
        past.partIndex = 3;
        past.addBufferBinding(0, nullptr, 0, 1);
        EXPECT_EQ(recordModelParts(past), 0u);
        EXPECT_NE(past.buffers(), nullptr);
        EXPECT_EQ(queue.head(), nullptr);
        past.partIndex = 0;
        // With a single part the first draw is also the last, so it takes the request's nodes and
        // nothing is copied.
        EXPECT_EQ(recordModelParts(past), 1u);
        EXPECT_EQ(past.buffers(), nullptr);
    }
}


// Keeps a copy of every block it is handed and counts the extra writes.
class CopyingHooks final : public MaterialUniformHooks {
public:
    // The bytes are copied because the tests look at them after the write function has returned.
    void write(UniformStage stage, uint8_t* block, uint64_t size, bool) override {
        blocks.push_back({stage, std::vector<uint8_t>(block, block + size)});
    }
    void writeExtra(UniformStage, int, uint8_t*, uint64_t) override { ++extras; }
    std::vector<std::pair<UniformStage, std::vector<uint8_t>>> blocks;
    int extras = 0;
};

// Goes through memcpy, so the offset needs no alignment. The caller must keep offset + 4 within
// the block, as nothing checks it.
float floatAt(const std::vector<uint8_t>& block, size_t offset) {
    float f;
    std::memcpy(&f, block.data() + offset, 4);
    return f;
}

TEST(MaterialUniformBlocks, PlainBlocksFollowTheVariantsLayout) {
    EffectFixture f;
    CallEncoder encoder(f.target);
    f.openCommandBuffer();
    MaterialUniformLayouts layouts;
    // The five numbers are byte offsets for matrix, colour, emissive, intA and intB, with -1 for a
    // value the stage lacks; the last number is the block's size. In the vertex block the matrix
    // takes 0 to 63, the colour 64 to 79, and intA sits at 80.
    layouts.setLayout(0, {{0, 64, -1, 80, -1}, 96}, {{-1, 0, 16, -1, 32}, 48});
    layouts.setLayout(2, {{-1, -1, -1, -1, -1}, 0}, {{-1, 0, -1, -1, -1}, 16}); // no vertex block
    PlainMaterialValues values;
    // Element 12 lies 12 * 4 = 48 bytes into the matrix, which itself starts at 0.
    values.matrix.m[12] = 7.0f;
    values.colour = {255, 0, 51, 255};
    values.emissive = {255, 255, 0};
    values.intA = 5;
    values.intB = 9;
    struct Case {
        size_t variant;
        std::vector<std::string> calls;
        std::vector<uint64_t> sizes;
        // Variant 1 borrows variant 0's layout but expects no extra writes, so those don't simply
        // follow from the layout in use.
        int extras;
    };
    const Case cases[] = {
        {0, {"vuniform 1 @0", "funiform 1 @256"}, {96, 48}, 4},
        {1, {"vuniform 1 @512", "funiform 1 @768"}, {96, 48}, 0}, // no layout of its own: variant 0's
        {2, {"funiform 1 @1024"}, {16}, 0},                       // a stage of size 0 writes and binds nothing
    };
    for (const Case& c : cases) {
        // New hooks for each case keep blocks and extras from adding up; the pool is shared, so
        // its offsets move on.
        CopyingHooks hooks;
        encoder.calls.clear();
        ASSERT_TRUE(writePlainMaterialUniforms(encoder, layouts, &hooks, values, *f.uploads, c.variant));
        ASSERT_EQ(hooks.blocks.size(), c.sizes.size()) << c.variant;
        for (size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(hooks.blocks[i].second.size(), c.sizes[i]);
        EXPECT_EQ(hooks.extras, c.extras) << c.variant;
        ASSERT_EQ(encoder.calls.size(), c.calls.size()) << c.variant;
        // Ten characters cover the stage and a one-digit index, as in "vuniform 1", and stop
        // before the offset.
        for (size_t i = 0; i < c.calls.size(); ++i) // the offsets depend on the pool's alignment: compare the kind
            EXPECT_EQ(encoder.calls[i].substr(0, 10), c.calls[i].substr(0, 10)) << c.variant;
        if (c.variant == 0) {
            const auto& vertex = hooks.blocks[0].second;
            EXPECT_EQ(floatAt(vertex, 48), 7.0f); // the matrix's translation
            int32_t a;
            std::memcpy(&a, vertex.data() + 80, 4);
            EXPECT_EQ(a, 5);
            const auto& fragment = hooks.blocks[1].second;
            // The colour starts at 0 and its third value is at 2 * 4 = 8, with the byte turned
            // into a fraction of 255.
            EXPECT_FLOAT_EQ(floatAt(fragment, 8), 0.2f); // 51 / 255
            // Emissive has three values but fills four floats: it starts at 16, so the fourth is
            // at 16 + 12 = 28 and must be zero.
            EXPECT_EQ(floatAt(fragment, 28), 0.0f);      // the emissive's fourth value
            int32_t b;
            std::memcpy(&b, fragment.data() + 32, 4);
            EXPECT_EQ(b, 9);
        }
    }
}

TEST(MaterialUniformBlocks, LitBlocksWriteAtMostTheLayoutsBones) {
    EffectFixture f;
    CallEncoder encoder(f.target);
    f.openCommandBuffer();
    MaterialUniformLayouts layouts;
    // model, mvp, normal, palette at 192 for at most 40 bones, vector, bone count, two groups.
    const int32_t paletteEnd = 192 + 40 * 64;
    layouts.setLayout(0, {{0, 64, 128, 192, 40, paletteEnd, paletteEnd + 16, paletteEnd + 20, paletteEnd + 32},
                          static_cast<uint64_t>(paletteEnd + 48 + 64)},
                      {{}, 0});
    LitMaterialValues values;
    // Twenty bones more than the layout has room for; writing them all would run over the vector
    // and the count behind the palette.
    values.bones.resize(60);
    // Bone b carries b + 1 in its first element, so the value found at an offset tells which bone
    // was written there.
    for (size_t b = 0; b < values.bones.size(); ++b) values.bones[b].m[0] = static_cast<float>(b + 1);
    values.model.m[13] = 2.0f;
    values.viewProjection.m[0] = 3.0f;
    values.vector = {1, 2, 3, 4};
    CopyingHooks hooks;
    ASSERT_TRUE(writeLitMaterialUniforms(encoder, layouts, &hooks, values, *f.uploads, 0));
    ASSERT_EQ(hooks.blocks.size(), 1u);
    const auto& block = hooks.blocks[0].second;
    EXPECT_EQ(floatAt(block, 192 + 39 * 64), 40.0f); // the 40th bone
    EXPECT_EQ(floatAt(block, paletteEnd + 0), 1.0f); // the vector follows, not a 41st bone
    // A 42nd bone would have put 42 here, 64 bytes past the palette's end.
    EXPECT_EQ(floatAt(block, paletteEnd + 64), 0.0f);
    EXPECT_EQ(floatAt(block, 64), 3.0f);      // the model-view-projection's first element
    // Element 13 of the product is at 13 * 4 = 52 bytes into the second matrix, which starts at
    // 64.
    EXPECT_EQ(floatAt(block, 64 + 52), 2.0f); // and the model's translation carried through
    int32_t count;
    std::memcpy(&count, block.data() + paletteEnd + 16, 4);
    // The count is the number of bones given, not the 40 written, so it can exceed what the
    // palette holds.
    EXPECT_EQ(count, 60);
    // The fragment layout has size 0, so that stage binds nothing.
    EXPECT_EQ(encoder.calls, (std::vector<std::string>{"vuniform 0 @0"}));
}

} // namespace
} // namespace ql
