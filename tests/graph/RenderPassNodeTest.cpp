// Render-pass nodes on the null device: each evaluation that draws records one pass and one draw.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"
#include "render/device/CommandBuffer.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Takes a pass's first texture, so that the pass is linked and in the evaluation order; frame counts the
// passes that texture announced.
class FrameSink : public ReflectedObject {
public:
    FrameSink() { input = addTextureInput(*this, &texture, "texture"); }
    const char* typeName() const override { return "Test|Frame sink"; }
    bool pullInputs() override {
        const bool changed = ReflectedObject::pullInputs();
        frame = input->links().empty() ? 0 : static_cast<int32_t>(input->links().front()->version());
        return changed;
    }
    std::shared_ptr<GpuTexture> texture;
    TexturePort* input;
    int32_t frame = 0;
};

GraphPort& firstTexture(RenderPassNode& pass) { return *pass.outputs().at(0); }

TEST(RenderPassNode, RecordsItsPassOnTheNullDevice) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto graph = NodeGraph::create();
    graph->addLibrary(renderPassNodeLibrary());
    // The one-colour fill is not one of the classes a document can name.
    EXPECT_FALSE(renderPassNodeLibrary()->contains(SolidColorPassNode::kTypeName));
    auto pass = std::make_shared<SolidColorPassNode>();
    graph->addNode(pass);
    auto sink = std::make_shared<FrameSink>();
    graph->addNode(sink);
    ASSERT_TRUE(graph->link(firstTexture(*pass), *sink->findInput("texture")));

    // No device yet: the pass is not ready and nothing is drawn.
    EXPECT_FALSE(graph->evaluate());
    EXPECT_EQ(device->record().renderPasses.load(), 0u);

    GraphRenderContext context{device, device->newCommandQueue()->commandBuffer()};
    graph->setContext(&context);
    const uint64_t passesBefore = device->record().renderPasses.load();
    const uint64_t drawsBefore = device->record().drawCalls.load();
    EXPECT_TRUE(graph->evaluate());
    EXPECT_EQ(device->record().renderPasses.load() - passesBefore, 1u);
    EXPECT_EQ(device->record().drawCalls.load() - drawsBefore, 1u);
    EXPECT_EQ(sink->frame, 1);
    ASSERT_TRUE(pass->target());
    EXPECT_EQ(pass->target()->width(), 256u);

    graph->evaluate(); // unchanged input: no new pass
    EXPECT_EQ(device->record().renderPasses.load() - passesBefore, 1u);

    pass->colour = 0xFF0000FFu;
    pass->setOutputSize(64, 32);
    pass->markDirty(); // what an editor does after changing a member
    graph->evaluate();
    EXPECT_EQ(device->record().renderPasses.load() - passesBefore, 2u);
    EXPECT_EQ(sink->frame, 2);
    EXPECT_EQ(pass->target()->height(), 32u);

    // A size out of range draws nothing and announces nothing.
    for (auto [w, h] : {std::pair<int32_t, int32_t>{0, 32}, {64, RenderPassNode::kMaxSize + 1}}) {
        pass->setOutputSize(w, h);
        pass->markDirty();
        graph->evaluate();
        EXPECT_EQ(device->record().renderPasses.load() - passesBefore, 2u);
        EXPECT_EQ(sink->frame, 2);
        EXPECT_EQ(pass->target()->height(), 32u);
    }
    // A node that has set no size draws nothing either.
    auto unsized = std::make_shared<SolidColorPassNode>();
    unsized->setOutputSize(0, 0);
    graph->addNode(unsized);
    graph->evaluate();
    EXPECT_EQ(unsized->outputTexture(0), nullptr);
    graph->setContext(nullptr);
}

// Three outputs on the null device: the outputs are made at the node's size, kept while it stays, and
// every output announces each pass once.
class ThreeOutputPass : public RenderPassNode {
public:
    ThreeOutputPass() : RenderPassNode(false, {"a", "b", "c"}) { setOutputSize(256, 256); }
    const char* typeName() const override { return "Test|Three outputs"; }
    void setWriteMask(size_t i, int32_t mask) { writeMasks_[i] = mask; }

protected:
    GraphFragmentProgram fragmentProgram() const override { return {"test_three_frag", ""}; }
};

TEST(RenderPassNode, OutputsFollowTheSizeAndEachAnnouncesEveryPass) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto graph = NodeGraph::create();
    auto pass = std::make_shared<ThreeOutputPass>();
    graph->addNode(pass);
    auto sink = std::make_shared<FrameSink>();
    graph->addNode(sink);
    ASSERT_TRUE(graph->link(firstTexture(*pass), *sink->findInput("texture")));
    GraphRenderContext context{device, device->newCommandQueue()->commandBuffer()};
    graph->setContext(&context);
    ASSERT_EQ(pass->outputCount(), 3u);
    EXPECT_FALSE(pass->findInput("target")); // no target input asked for

    auto versions = [&] {
        std::vector<uint64_t> v;
        for (const char* name : {"a", "b", "c"}) v.push_back(pass->findOutput(name)->version());
        return v;
    };
    struct Step {
        int32_t width, height;
        bool newTextures;
    };
    const Step steps[] = {{64, 32, true}, {64, 32, false}, {16, 16, true}};
    std::vector<std::shared_ptr<GpuTexture>> last(3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.width);
        pass->setOutputSize(step.width, step.height);
        pass->markDirty();
        const std::vector<uint64_t> before = versions();
        ASSERT_TRUE(graph->evaluate());
        EXPECT_EQ(pass->halfTexel(), (std::array<float, 2>{0.0f, 0.0f})) << "no target input, no half texel";
        const std::vector<uint64_t> after = versions();
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(after[i], before[i] + 1);
            ASSERT_TRUE(pass->outputTexture(i));
            EXPECT_EQ(pass->outputTexture(i)->desc().width, static_cast<uint32_t>(step.width));
            EXPECT_EQ(pass->outputTexture(i) != last[i], step.newTextures);
            last[i] = pass->outputTexture(i);
        }
        EXPECT_NE(last[0], last[1]);
    }
    EXPECT_FALSE(pass->outputTexture(3));
    graph->setContext(nullptr);
}

// A pass without a fragment program of its own.
class ProgramlessPass : public RenderPassNode {
public:
    ProgramlessPass() { setOutputSize(256, 256); }
    const char* typeName() const override { return "Test|No program"; }
    void setWriteMask(size_t i, int32_t mask) { writeMasks_[i] = mask; }
};

// A node whose pass cannot be drawn (its pipeline is refused, or it has no program) is held in error: it
// records no pass and its outputs announce nothing, so that linked nodes keep what they have. Once its
// pipeline can be made (a write mask changed asks for a new one) it draws and announces again.
TEST(RenderPassNode, ANodeThatCannotDrawIsHeldInErrorAndAnnouncesNothing) {
    struct Case {
        const char* what;
        bool refusePipeline;
        bool drawsAfterMaskChange;
    };
    for (const Case& c : {Case{"the pipeline is refused", true, true}, Case{"no fragment program", false, false}}) {
        SCOPED_TRACE(c.what);
        auto device = std::static_pointer_cast<NullContext>(createNullContext());
        auto graph = NodeGraph::create();
        std::shared_ptr<RenderPassNode> pass;
        std::function<void()> changeMask;
        if (c.refusePipeline) {
            auto three = std::make_shared<ThreeOutputPass>();
            changeMask = [three] { three->setWriteMask(0, 15); };
            pass = three;
        } else {
            auto bare = std::make_shared<ProgramlessPass>();
            changeMask = [bare] { bare->setWriteMask(0, 15); };
            pass = bare;
        }
        graph->addNode(pass);
        auto sink = std::make_shared<FrameSink>();
        graph->addNode(sink);
        ASSERT_TRUE(graph->link(firstTexture(*pass), *sink->findInput("texture")));
        GraphRenderContext context{device, device->newCommandQueue()->commandBuffer()};
        graph->setContext(&context);
        GraphPort* texture = pass->findOutput(pass->outputCount() == 3 ? "a" : "texture");
        ASSERT_NE(texture, nullptr);
        const uint64_t versionBefore = texture->version();
        const uint64_t passesBefore = device->record().renderPasses.load();
        if (c.refusePipeline) device->failNextPipelines(1);

        EXPECT_FALSE(graph->evaluate());
        EXPECT_TRUE(pass->hasError());
        EXPECT_EQ(device->record().renderPasses.load(), passesBefore);
        EXPECT_EQ(texture->version(), versionBefore);
        EXPECT_EQ(pass->frames(), 0);
        EXPECT_EQ(sink->frame, 0);
        pass->markDirty();
        EXPECT_FALSE(graph->evaluate()) << "a refused pipeline is not tried again for the same masks";
        EXPECT_EQ(texture->version(), versionBefore);

        changeMask();
        pass->markDirty();
        EXPECT_EQ(graph->evaluate(), c.drawsAfterMaskChange);
        EXPECT_EQ(pass->hasError(), !c.drawsAfterMaskChange);
        EXPECT_EQ(texture->version(), versionBefore + (c.drawsAfterMaskChange ? 1 : 0));
        EXPECT_EQ(device->record().renderPasses.load() - passesBefore, c.drawsAfterMaskChange ? 1u : 0u);
        EXPECT_EQ(sink->frame, c.drawsAfterMaskChange ? 1 : 0);
        graph->setContext(nullptr);
    }
}

// A device placed where an earlier one lived: made into one fixed block and destroyed without freeing it,
// so that the next device made has the very address of the last.
struct ReusedDeviceAddress {
    alignas(NullContext) unsigned char block[sizeof(NullContext)];
    std::shared_ptr<NullContext> make() {
        return std::shared_ptr<NullContext>(new (block) NullContext(), [](NullContext* d) { d->~NullContext(); });
    }
};

// What a device made (the shared full-target quad, a node's pass, pipeline and outputs) is never handed
// to a later device, even one at the same address; while one device lives its quad is shared.
TEST(RenderPassNode, ADeviceAtTheAddressOfAGoneOneGetsObjectsOfItsOwn) {
    static ReusedDeviceAddress place;
    auto pass = std::make_shared<ThreeOutputPass>();
    auto graph = NodeGraph::create();
    graph->addNode(pass);
    auto sink = std::make_shared<FrameSink>();
    graph->addNode(sink);
    ASSERT_TRUE(graph->link(firstTexture(*pass), *sink->findInput("texture")));
    std::shared_ptr<GpuBuffer> firstQuad;  // the grid mesh's position buffer
    std::shared_ptr<GpuTexture> firstOutput;
    const void* firstAddress = nullptr;
    std::weak_ptr<NullContext> firstAlive;
    {
        std::shared_ptr<NullContext> first = place.make();
        firstAddress = first.get();
        firstAlive = first;
        const QuadGridMesh mesh = fullViewportQuad(*first);
        firstQuad = mesh.positions;
        ASSERT_TRUE(firstQuad);
        ASSERT_TRUE(mesh.uvs);
        ASSERT_TRUE(mesh.indices);
        EXPECT_EQ(mesh.indexCount(), 6u * kFullViewportGridCells * kFullViewportGridCells);
        EXPECT_EQ(fullViewportQuad(*first).positions, firstQuad);
        GraphRenderContext context{first, first->newCommandQueue()->commandBuffer()};
        graph->setContext(&context);
        ASSERT_TRUE(graph->evaluate());
        EXPECT_EQ(pass->pipelinesMade(), 1);
        firstOutput = pass->outputTexture(0);
        ASSERT_TRUE(firstOutput);
        graph->setContext(nullptr);
    }
    ASSERT_TRUE(firstAlive.expired()) << "nothing may keep the first device while its place is reused";
    std::shared_ptr<NullContext> second = place.make();
    ASSERT_EQ(static_cast<const void*>(second.get()), firstAddress);
    const std::shared_ptr<GpuBuffer> secondQuad = fullViewportQuad(*second).positions;
    ASSERT_TRUE(secondQuad);
    EXPECT_NE(secondQuad.get(), firstQuad.get());
    EXPECT_EQ(secondQuad->device(), second);

    GraphRenderContext context{second, second->newCommandQueue()->commandBuffer()};
    graph->setContext(&context);
    pass->markDirty();
    const uint64_t passesBefore = second->record().renderPasses.load();
    ASSERT_TRUE(graph->evaluate());
    EXPECT_EQ(pass->pipelinesMade(), 2) << "a pipeline of its own";
    EXPECT_EQ(second->record().renderPasses.load() - passesBefore, 1u);
    ASSERT_TRUE(pass->outputTexture(0));
    EXPECT_NE(pass->outputTexture(0).get(), firstOutput.get());
    EXPECT_EQ(pass->outputTexture(0)->device(), second);
    graph->setContext(nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A node that needs three links; the check is the shared one.
class ThreeLinkNode : public ReflectedObject {
public:
    const char* typeName() const override { return "Test|Three links"; }
    void validate() override { validateRequiredLinks(a, b, c); }
    const void* a = nullptr;
    const void* b = nullptr;
    const void* c = nullptr;
};

TEST(ReflectedObject, RequiredLinksHoldTheNodeInErrorOnlyWhileOneIsMissing) {
    int x = 0, y = 0, z = 0;
    struct Case {
        const void* a;
        const void* b;
        const void* c;
        bool error;
    };
    const Case cases[] = {{&x, &y, &z, false}, {nullptr, &y, &z, true}, {&x, nullptr, &z, true},
                          {&x, &y, nullptr, true}, {&x, &y, &z, false}};
    ThreeLinkNode node;
    for (const Case& c : cases) {
        node.a = c.a;
        node.b = c.b;
        node.c = c.c;
        node.validate();
        EXPECT_EQ(node.hasError(), c.error);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A target whose viewport is flipped, with a clip-space correction that halves z.
class FlippedTarget : public ql3dFramebuffer {
public:
    explicit FlippedTarget(bool flipped) : ql3dFramebuffer(FramebufferDesc{}), flipped_(flipped) {}
    bool queryCapability(int32_t code) const override { return flipped_ && code == kViewportFlippedQuery; }
    std::array<float, 16> clipSpaceAdjust() const override {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1};
    }

private:
    bool flipped_;
};

// Bottom and top change places only for a target that answers the viewport-flipped query; the target's
// correction is applied after the projection.
TEST(RenderPassNode, TheProjectionFollowsTheTargetsFlipAndCorrection) {
    struct Case {
        const ql3dFramebuffer* target;
        float yScale;
        float zScale;
    };
    const FlippedTarget flipped(true);
    const FlippedTarget upright(false);
    for (const Case& c : {Case{nullptr, 1.0f, -1.0f}, Case{&upright, 1.0f, -0.5f}, Case{&flipped, -1.0f, -0.5f}}) {
        const Matrix4 p = renderPassProjection(c.target);
        EXPECT_FLOAT_EQ(p.m[0], 1.0f);
        EXPECT_FLOAT_EQ(p.m[5], c.yScale);
        EXPECT_FLOAT_EQ(p.m[10], c.zScale);
    }
}

} // namespace
} // namespace ql
