#include "views3d/MeshLayer.h"

#include <gtest/gtest.h>

#include "render/BitmapText.h"
#include "render/RenderToolkit.h"
#include "render/device/GpuResource.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"
#include "scene3d/RenderLayer.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneSprite.h"
#include "views3d/VertexListSet.h"

namespace ql {
namespace {

class MeshLayerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_shared<NullContext>();
        vertexPool_ = createUploadBufferPool(device_, static_cast<uint32_t>(65535u * sizeof(MeshVertex)), 1);
        uniformPool_ = createUploadBufferPool(device_, 4096, 4);
        layer_ = std::make_unique<MeshLayer>(vertexPool_, uniformPool_);
        list_ = std::make_unique<DrawList>(device_);
        renderer_ = std::make_unique<BatchRenderer>(device_);
        useBitmapTextProgram(*renderer_);
        auto target = device_->createRenderTarget(64, 64, PixelFormat::kRgba8, PixelFormat::kNone, 1, 0, 1);
        commands_ = device_->mainCommandQueue()->commandBuffer();
        encoder_ = commands_->renderEncoder(device_->createPassDescription(RenderPassDesc{}), target);
    }
    void TearDown() override {
        encoder_->endEncoding();
        commands_->commit();
    }
    // A strip of n triangles of draw state `state`, a batch of its own.
    void addStrip(int n, uint32_t state = kBitmapTextMaterial) {
        layer_->sink.requestNewBatch();
        layer_->sink.beginTextureHolder(nullptr, state, QuadRect{0, 0, 1, 1});
        layer_->sink.announceStrip(n);
        for (int v = 0; v < n + 2; ++v) {
            layer_->sink.addVertex(static_cast<float>(v), static_cast<float>(v % 2), 0, 0, {1, 1, 1, 1});
        }
    }
    std::shared_ptr<NullContext> device_;
    std::shared_ptr<UploadBufferPool> vertexPool_;
    std::shared_ptr<UploadBufferPool> uniformPool_;
    std::unique_ptr<MeshLayer> layer_;
    std::unique_ptr<DrawList> list_;
    std::unique_ptr<BatchRenderer> renderer_;
    std::shared_ptr<CommandBuffer> commands_;
    std::shared_ptr<ql3dRenderEncoder> encoder_;
};

TEST_F(MeshLayerDraw, SegmentsDrawTheirStripsThroughTheRenderersPipelineAndTheLayerEmpties) {
    ASSERT_NE(encoder_, nullptr);
    addStrip(69998); // 70,000 vertices: two chunks
    addStrip(2);
    addStrip(2, 0); // a state without a program of its own: the 3-D strip program under the camera
    layer_->segments = {{9, 2, 3}, {4, 0, 2}, {7, 1, 400}}; // the last cut to the strips the sink has
    std::vector<DrawItem> items(3);
    items[0].sortKey = 1;
    items[1].sortKey = 5;
    items[2].sortKey = 9;
    const uint64_t before = device_->record().drawCalls.load();
    const MeshDrawCounts counts =
        layer_->draw(*encoder_, *list_, items, nullptr, 0, 1, renderer_.get());
    EXPECT_EQ(counts.chunks, (2u + 1u) + (1u + 1u) + 1u); // segment 4: strips 0, 1; segment 7: 1, 2; segment 9: 2
    EXPECT_EQ(counts.draws, counts.chunks); // every chunk drawn, strip 2 through the strip program too
    EXPECT_EQ(device_->record().drawCalls.load() - before, counts.draws);
    EXPECT_EQ(layer_->lastItems, 3u);
    EXPECT_TRUE(layer_->sink.vertices().empty());
    EXPECT_TRUE(layer_->segments.empty());
}

// The renderer's pipeline for a strip reads the 24-byte list vertices the strips upload (position x, y, z,
// packed u, v, two colours), not the renderer's own 36-byte quad vertices: a quad pipeline would read the
// strips' bytes as other fields.
TEST_F(MeshLayerDraw, StripsAreDrawnWithAPipelineOfTheListVertexLayout) {
    ASSERT_NE(encoder_, nullptr);
    addStrip(2);
    layer_->segments = {{0, 0, 1}};
    const MeshDrawCounts counts = layer_->draw(*encoder_, *list_, {}, nullptr, 0, 1, renderer_.get());
    ASSERT_EQ(counts.draws, 1u);
    // The pipeline the strip was drawn with is the one kept for the list layout: asked again it comes from
    // the renderer's cache, though the device would now refuse to make one.
    // The renderer's own quads keep a pipeline of their layout beside it.
    const std::shared_ptr<RenderPipelineState> quad = renderer_->pipelineFor(*encoder_, kBitmapTextMaterial, false, 0, true);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->desc().vertexLayouts[0].stride, sizeof(BatchVertex));
    const VertexLayout listLayout = batchVertexLayout();
    device_->failNextPipelines(1);
    const std::shared_ptr<RenderPipelineState> strip =
        renderer_->pipelineFor(*encoder_, kBitmapTextMaterial, false, 0, true, &listLayout);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->desc().vertexLayouts.size(), 1u);
    EXPECT_EQ(strip->desc().vertexLayouts[0].stride, sizeof(MeshVertex));
    EXPECT_EQ(strip->desc().vertexLayouts[0].attributes.size(), 4u);
    EXPECT_NE(quad, strip);
}

// A render layer's vertex-list command with a target attaches the set's list to that draw list: its strips
// are drawn when the draw list is flushed, through the set's own renderer; the list's sorted-spans bit is
// set and the pass table keeps the draw list's entry only.
TEST_F(MeshLayerDraw, ALayerCommandAttachesAVertexListToADrawList) {
    ASSERT_NE(encoder_, nullptr);
    std::unique_ptr<VertexListSet> set = VertexListSet::createBattleSet(device_);
    ASSERT_NE(set->ownRenderer(), nullptr);
    useBitmapTextProgram(*set->ownRenderer());
    RenderLayer layer(device_, 1, true, 0);
    layer.vertexListSet = set.get();
    LayerCommand list;
    list.id = 3;
    list.enabled = 1;
    list.sortMode = 1;
    ASSERT_TRUE(layer.applyCommand(list));
    LayerCommand attach;
    attach.id = 2;
    attach.kind = 1;
    attach.enabled = 1;
    attach.targetId = 3;
    ASSERT_TRUE(layer.applyCommand(attach));
    EXPECT_TRUE(set->sortedSpans(2));
    ASSERT_EQ(layer.passTable.entries.size(), 1u);
    EXPECT_EQ(layer.passTable.entries[0].drawList, layer.entryList(3));
    ASSERT_EQ(layer.meshLayers.size(), 1u);
    MeshBatchSink& sink = *set->list(2);
    sink.beginTextureHolder(nullptr, kBitmapTextMaterial, QuadRect{0, 0, 1, 1});
    sink.announceStrip(2);
    for (int v = 0; v < 4; ++v) sink.addVertex(static_cast<float>(v), static_cast<float>(v % 2), 0, 0, {1, 1, 1, 1});
    set->addSpan(2, {5, 0, 1});
    const uint64_t before = device_->record().drawCalls.load();
    layer.entryList(3)->flushFirstList(*encoder_, DrawPassDesc{});
    const auto* mesh = static_cast<const VertexListMeshLayer*>(layer.meshLayers[0].get());
    EXPECT_EQ(mesh->listIndex(), 2u);
    EXPECT_EQ(mesh->lastCounts.draws, 1u);
    EXPECT_EQ(device_->record().drawCalls.load() - before, 1u);
}

// A strip whose draw state has no program of its own (an effect's plain textured or flat quads) takes the
// renderer's strip pipeline: the 24-byte list vertices, the camera matrix in vertex block 1, the blend of
// the state's mode; one pipeline per mode, textured or flat, kept. Without a uniform pool for the camera, or
// when the device refuses the pipeline, the strip is copied and not drawn.
TEST_F(MeshLayerDraw, PlainStripsTakeTheStripProgramUnderTheCamera) {
    ASSERT_NE(encoder_, nullptr);
    const Matrix4 camera = Matrix4::fromTranslation(0.25f, 0.0f, 0.0f);
    layer_->camera = &camera;
    addStrip(2, 0);
    addStrip(2, BatchState::kBlendAdditive);
    layer_->segments = {{0, 0, 2}};
    EXPECT_EQ(layer_->draw(*encoder_, *list_, {}, nullptr, 0, 1, renderer_.get()).draws, 2u);
    const uint64_t made = device_->record().objectsCreated.load();
    const std::shared_ptr<RenderPipelineState> plain = renderer_->stripPipelineFor(*encoder_, 0, false);
    const std::shared_ptr<RenderPipelineState> added = renderer_->stripPipelineFor(*encoder_, BatchState::kBlendAdditive, false);
    EXPECT_EQ(device_->record().objectsCreated.load(), made); // both kept from the draw
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(added, nullptr);
    const RenderPipelineDesc& desc = plain->desc();
    ASSERT_EQ(desc.vertexLayouts.size(), 1u);
    EXPECT_EQ(desc.vertexLayouts[0].stride, sizeof(MeshVertex));
    ASSERT_EQ(desc.vertexUniformBlocks.size(), 1u);
    EXPECT_EQ(desc.vertexUniformBlocks[0].bindingIndex, 1u);
    EXPECT_EQ(desc.vertexUniformBlocks[0].blockSize, 64u);
    EXPECT_EQ(desc.colorAttachments[0].destinationRgbBlendFactor, 5u); // premultiplied over
    EXPECT_EQ(added->desc().colorAttachments[0].destinationRgbBlendFactor, 1u); // additive
    EXPECT_NE(renderer_->stripPipelineFor(*encoder_, 0, true), plain); // the textured form is its own

    MeshLayer unbound(vertexPool_, nullptr); // no pool to put the camera in
    addStrip(2, 0);
    unbound.sink = layer_->sink;
    unbound.segments = {{0, 0, 1}};
    MeshDrawCounts counts = unbound.draw(*encoder_, *list_, {}, nullptr, 0, 1, renderer_.get());
    EXPECT_EQ(counts.chunks, 1u);
    EXPECT_EQ(counts.draws, 0u);

    BatchRenderer refused(device_);
    device_->failNextPipelines(1);
    layer_->segments = {{0, 0, 1}};
    counts = layer_->draw(*encoder_, *list_, {}, nullptr, 0, 1, &refused);
    EXPECT_EQ(counts.chunks, 1u);
    EXPECT_EQ(counts.draws, 0u);
    EXPECT_EQ(refused.stripPipelineFor(*encoder_, 0, false), nullptr); // the failure is kept, not tried again
}

TEST_F(MeshLayerDraw, SegmentsDrawWithAPlainDepthStateMadeOncePerWriteSetting) {
    auto drawOne = [&] {
        addStrip(2);
        layer_->segments = {{0, 0, 1}};
        const uint64_t before = device_->record().objectsCreated.load();
        EXPECT_EQ(layer_->draw(*encoder_, *list_, {}, nullptr, 0, 1, renderer_.get()).draws, 1u);
        return device_->record().objectsCreated.load() - before;
    };
    drawOne(); // the first draw makes the pipeline and the depth state
    const uint64_t steady = drawOne(); // what any draw makes (upload blocks of the null device)
    layer_->depthWrite = false;
    EXPECT_EQ(drawOne(), steady + 1); // a state without depth writes
    EXPECT_EQ(drawOne(), steady);
    layer_->keepDepthState = true;
    layer_->depthWrite = true;
    EXPECT_EQ(drawOne(), steady); // the caller's state is kept: no state made for the change
}

TEST_F(MeshLayerDraw, SceneSpriteDrawsItsEnabledLayersAndEmptiesThemAll) {
    SceneSpriteContent sprite(device_);
    MeshLayer& shown = sprite.addMeshLayer();
    MeshLayer& hidden = sprite.addMeshLayer();
    sprite.layers[1].enabled = false;
    for (MeshLayer* layer : {&shown, &hidden}) {
        layer->sink.beginTextureHolder(nullptr, kBitmapTextMaterial, QuadRect{0, 0, 1, 1});
        layer->sink.announceStrip(2);
        for (int v = 0; v < 4; ++v) {
            layer->sink.addVertex(static_cast<float>(v), 0, 0, 0, {1, 1, 1, 1});
        }
        layer->segments.push_back({0, 0, 1});
    }
    sprite.layers[1].items.resize(2);
    const MeshDrawCounts counts = sprite.drawLayers(*encoder_, renderer_.get());
    EXPECT_EQ(counts.draws, 1u); // the disabled layer draws nothing
    EXPECT_TRUE(shown.depthWrite); // cleared only while it drew
    EXPECT_TRUE(hidden.sink.vertices().empty());
    EXPECT_TRUE(hidden.segments.empty());
    EXPECT_TRUE(sprite.layers[1].items.empty());
}

TEST_F(MeshLayerDraw, WithoutARendererOrStripsNothingIsDrawn) {
    addStrip(2);
    layer_->segments = {{0, 0, 1}};
    MeshDrawCounts counts = layer_->draw(*encoder_, *list_, {}, nullptr, 0, 1, nullptr);
    EXPECT_EQ(counts.chunks, 1u);
    EXPECT_EQ(counts.draws, 0u);
    layer_->segments = {{0, 0, 1}}; // an empty sink
    counts = layer_->draw(*encoder_, *list_, {}, nullptr, 0, 1, renderer_.get());
    EXPECT_EQ(counts.chunks, 0u);
    EXPECT_EQ(drawMeshBatch(*encoder_, *vertexPool_, renderer_.get(), layer_->sink, 5).chunks, 0u);
}

// The scene sprite's owner hands a changed offscreen request on once (the sprite's change mark stays clear
// for a repeat), hides the sprite while it renders offscreen and shows it again after; a custom camera is
// kept only while offscreen and with both matrices.
TEST(SceneSpriteContentOffscreen, TheOwnerKeepsACopyAndHidesTheSprite) {
    auto device = std::make_shared<NullContext>();
    {
        Scene scene;
        SceneSprite sprite(scene, 0, device);
        SceneSpriteContent content(device);
        content.setOffscreenMode(true, 64, 64, nullptr, nullptr, 0, 0, 0, 0); // no sprite yet: nothing
        EXPECT_FALSE(content.offscreenRequested);
        content.sprite = &sprite;
        const Matrix4 projection = Matrix4::fromScale({0.5f, 0.5f, 0.5f});
        const Matrix4 view = Matrix4::fromTranslation(0, 0, -2);
        content.setOffscreenMode(true, 64, 32, &projection, &view, 0, 0, 64, 32);
        EXPECT_TRUE(sprite.offscreen);
        EXPECT_FALSE(sprite.isVisible());
        ASSERT_NE(sprite.offscreenTarget, nullptr);
        EXPECT_EQ(sprite.offscreenTarget->height, 32);
        EXPECT_TRUE(content.customCameraMarked);
        EXPECT_TRUE(sprite.customCamera);
        EXPECT_FLOAT_EQ(content.customView.m[14], -2.0f);
        EXPECT_EQ(sprite.customViewport, (std::array<float, 4>{0, 0, 64, 32}));
        sprite.offscreenChanged = false;
        content.setOffscreenMode(true, 64, 32, &projection, nullptr, 0, 0, 64, 32);
        EXPECT_FALSE(sprite.offscreenChanged);
        EXPECT_FALSE(content.customCameraMarked);
        EXPECT_FALSE(sprite.customCamera);
        content.setOffscreenMode(false, 64, 32, &projection, &view, 0, 0, 64, 32);
        EXPECT_TRUE(sprite.offscreenChanged);
        EXPECT_FALSE(sprite.offscreen);
        EXPECT_TRUE(sprite.isVisible());
        EXPECT_FALSE(content.customCameraMarked);
        content.sprite = nullptr;
    }
    device->shutdown();
}

} // namespace
} // namespace ql
