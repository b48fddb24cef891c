// The model viewport's frame as a display object draws it: the pass order and states, the clip worked out
// from the view's place, the shadow pass by mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "render/device/null/NullContext.h"
#include "ui/DrawContext.h"
#include "views3d/MeshLayer.h"
#include "views3d/SpriteSceneEffects.h"
#include "views3d/ModelViewportView.h"

namespace ql {
namespace {

using Kind = ViewportPass::Kind;

// The front passes keep to depths 0 to 0.5 and Back to 0.5 to 1, so Back content can never cover
// front content, whatever its distance. That lets Back be drawn after FrontOpaque, with hidden
// pixels rejected by the depth test.
TEST(ModelViewportPasses, OrderAndStatesPutFrontContentBeforeTheBackAndCardsOver2D) {
    const std::vector<ViewportPass> passes = modelViewportPasses(true);
    // Only the states that vary between passes have a column. The depth comparison and the stencil
    // switch are alike for all passes, so the loop checks them as constants.
    struct Row {
        Kind kind;
        float depthNear, depthFar;
        bool depthTest, depthWrite, cull, applyDepthStencil;
        uint8_t colorWriteMask;
    };
    // The order of rows is part of the check. DepthOnly has colour mask 0 and so changes depth
    // alone, and it must come before FrontTransparent, which tests depth without writing it.
    // Overlay neither tests nor writes depth and leaves the depth-stencil state unapplied.
    const Row rows[] = {
        {Kind::Shadow, 0.0f, 1.0f, true, true, true, true, 255},
        {Kind::FrontOpaque, 0.0f, 0.5f, true, true, true, true, 255},
        {Kind::Back, 0.5f, 1.0f, true, true, true, true, 255},
        {Kind::SpriteLayersBack, 0.0f, 0.5f, true, false, false, true, 255},
        {Kind::Overlay, 0.0f, 0.5f, false, false, true, false, 255},
        {Kind::DepthOnly, 0.0f, 0.5f, true, true, true, true, 0},
        {Kind::FrontTransparent, 0.0f, 0.5f, true, false, true, true, 255},
        {Kind::SpriteLayersFront, 0.0f, 0.5f, false, false, false, true, 255},
    };
    // The sizes must match before the loop, because a longer pass list would index past the end of
    // the table.
    ASSERT_EQ(passes.size(), std::size(rows));
    for (size_t i = 0; i < passes.size(); ++i) {
        const PassState& s = passes[i].state;
        EXPECT_EQ(passes[i].kind, rows[i].kind) << i;
        EXPECT_FLOAT_EQ(s.depthNear, rows[i].depthNear) << i;
        EXPECT_FLOAT_EQ(s.depthFar, rows[i].depthFar) << i;
        EXPECT_EQ(s.depthTest, rows[i].depthTest) << i;
        EXPECT_EQ(s.depthWrite, rows[i].depthWrite) << i;
        EXPECT_EQ(s.cull, rows[i].cull) << i;
        EXPECT_EQ(s.applyDepthStencil, rows[i].applyDepthStencil) << i;
        EXPECT_EQ(s.colorWriteMask, rows[i].colorWriteMask) << i;
        EXPECT_EQ(s.depthCompare, 3) << i;
        EXPECT_FALSE(s.stencil) << i;
    }
    // Without a shadow the same passes, less the first.
    const std::vector<ViewportPass> plain = modelViewportPasses(false);
    ASSERT_EQ(plain.size(), passes.size() - 1);
    EXPECT_EQ(plain.front().kind, Kind::FrontOpaque);
}

class RecordingSink : public IViewportPassSink {
public:
    void drawPass(const ModelViewport& viewport, const ViewportPass& pass, const ViewDrawState& params) override {
        kinds.push_back(pass.kind);
        // The shadow pass sees the light's matrix, the others the camera's.
        const Matrix4 want = pass.kind == Kind::Shadow ? viewport.shadowMatrix
                                                       : viewport.camera->projection * viewport.camera->view;
        // The comparison is exact, so the parameters must hold the same product bit for bit. The
        // break counts a wrong pass once, however many of its 16 elements differ.
        for (int i = 0; i < 16; ++i) {
            if (params.viewProjection.m[i] != want.m[i]) {
                ++wrongParams;
                break;
            }
        }
    }
    std::vector<Kind> kinds;
    // Mismatches are counted here instead of asserted, so the test can check once, after all
    // frames, that every pass got its own matrix.
    int wrongParams = 0;
};

TEST(ModelViewportContent, DrawsTheShadowOnceInModeOneAndEveryFrameInModeTwo) {
    for (uint32_t mode : {1u, 2u}) {
        // Each mode gets a fresh viewport, because shadowRendered is kept in the viewport and
        // would otherwise already be set when mode 2 starts.
        auto viewport = std::make_shared<ModelViewport>();
        viewport->shadowMode = mode;
        // This single view is the one that shadowCasters reports below.
        viewport->views.push_back(std::make_unique<ModelView>());
        ModelViewportContent content(viewport, 200, 100);
        RecordingSink sink;
        content.sink = &sink;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(content.drawFrame(10, 20, 210, 120, 10, 20, 210, 120));
        }
        EXPECT_EQ(content.framesDrawn, 3);
        EXPECT_EQ(content.shadowPasses, mode == 1 ? 1 : 3) << mode;
        EXPECT_EQ(sink.kinds.front(), Kind::Shadow);
        // A frame has 7 passes without the shadow and 8 with it. Three frames make 3 x 7 + 1 = 22
        // passes in mode 1 and 3 x 8 = 24 in mode 2.
        EXPECT_EQ(sink.kinds.size(), mode == 1 ? 3u * 7u + 1u : 3u * 8u);
        EXPECT_TRUE(viewport->shadowRendered);
        EXPECT_EQ(content.shadowCasters, 1u);
        EXPECT_EQ(sink.wrongParams, 0);
        // The main parameters carry the shadow texture matrix, and their bytes the three matrices.
        const ViewDrawState& d = content.mainParams();
        EXPECT_FLOAT_EQ(d.shadowMatrix.m[0], viewport->shadowTexture.m[0]);
        // Each matrix is 16 floats of 4 bytes, or 64 bytes, so the second matrix, the camera's
        // view, starts at byte 64.
        ASSERT_EQ(d.bytes().size(), 3u * 64u);
        float firstOfView = 0.0f;
        // Copying the bytes out avoids reading a float through a byte pointer, which might not be
        // aligned for it.
        std::memcpy(&firstOfView, d.bytes().data() + 64, sizeof firstOfView);
        EXPECT_FLOAT_EQ(firstOfView, viewport->camera->view.m[0]);
    }
}

TEST(ModelViewportContent, TheClipComesFromTheViewsPlaceAndAnEmptyClipDrawsNothing) {
    auto viewport = std::make_shared<ModelViewport>();
    viewport->shadowMode = 0;
    ModelViewportContent content(viewport, 400, 300);
    DrawContext context;
    context.viewport = {0, 0, 800, 600};
    Scene3DFrame frame;
    frame.screenMatrix.tx = -100.0f; // the view hangs 100 pixels off the left edge
    frame.viewport = {-100, 0, 300, 300}; // the view's own clip box
    frame.colour.multiplyAlpha = 128;
    // The view spans columns -100 to 300, of which the screen keeps 0 to 300, so the camera's
    // viewport is 300 wide while the rectangle stays 400.
    ASSERT_TRUE(content.drawScene(context, frame));
    EXPECT_EQ(content.mainParams().colour.multiplyAlpha, 128);
    EXPECT_FLOAT_EQ(viewport->camera->viewportWidth, 300.0f);
    EXPECT_FLOAT_EQ(viewport->camera->viewportHeight, 300.0f);
    // The clip shows 300 of the rectangle's 400 columns, so the horizontal scale grows by 400 /
    // 300 = 4/3. Without that factor the picture would be squeezed into the clip instead of being
    // cut by it.
    EXPECT_NEAR(viewport->camera->projection.m[0], viewport->projection.m[0] * 4.0f / 3.0f, 1e-5f);
    // Shadow mode 0 leaves the seven passes without the shadow.
    EXPECT_EQ(content.lastPasses.size(), 7u);
    // Its effect lists came with the first frame and carry the frame's billboard axes.
    ASSERT_NE(content.effectLists(), nullptr);
    EXPECT_EQ(content.effectLists()->size(), 7u);
    EXPECT_FLOAT_EQ(content.effectLists()->params.frameAxisA.x, viewport->billboardRight.x);
    EXPECT_FLOAT_EQ(content.effectLists()->params.frameAxisB.y, viewport->billboardUp.y);

    // The target's viewport clips as well: 50 more columns off the right.
    context.viewport = {0, 0, 250, 600};
    ASSERT_TRUE(content.drawScene(context, frame));
    EXPECT_FLOAT_EQ(viewport->camera->viewportWidth, 250.0f);
    // The widest clip is a maximum over the frames: it stays at the first frame's 300 although
    // this one is only 250 wide.
    EXPECT_EQ(content.widestClip, 300);

    // Without a clip box, the whole-screen window takes the screen: the rectangle's picture keeps its place
    // and size inside it (400 of 800 columns: scale one half).
    context.viewport = {0, 0, 800, 600};
    // A frame viewport equal to the whole target counts as having no clip box of its own. The
    // matrix still places the rectangle at -100, yet the clip becomes 800 wide, not 300.
    frame.viewport = {0, 0, 800, 600};
    ASSERT_TRUE(content.drawScene(context, frame));
    EXPECT_FLOAT_EQ(viewport->camera->viewportWidth, 800.0f);
    EXPECT_NEAR(viewport->camera->projection.m[0], viewport->projection.m[0] * 0.5f, 1e-5f);

    // Wholly off the screen: nothing drawn, no pass kept.
    frame.screenMatrix.tx = 900.0f;
    frame.viewport = {900, 0, 1300, 300};
    EXPECT_FALSE(content.drawScene(context, frame));
    // The pass list describes the latest call, so a rejected frame must empty it and not leave the
    // previous frame's passes behind.
    EXPECT_TRUE(content.lastPasses.empty());
    // Three draws succeeded above. The rejected one does not raise the counter.
    EXPECT_EQ(content.framesDrawn, 3);
    // No viewport at all.
    ModelViewportContent empty(nullptr, 10, 10);
    EXPECT_FALSE(empty.drawFrame(0, 0, 10, 10, 0, 0, 10, 10));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ViewportEdges, WindowModesKeepTheImageToTheScreenAndWindow) {
    // A 400 x 300 rectangle centred on (100, 100) of a 1000 x 600 screen (y down in, bottom-up out).
    Matrix2x3 m;
    m.tx = 100.0f;
    m.ty = 100.0f;
    float minimum[2], maximum[2];
    // The result is not yet clamped to the screen. Downwards the rectangle covers rows -50 to 250,
    // and flipping them on a 600-high screen gives 600 - 250 = 350 up to 600 - (-50) = 650.
    ASSERT_TRUE(viewportScreenRect(m, QuadRect{-200, -150, 200, 150}, 1000, 600, minimum, maximum));
    EXPECT_FLOAT_EQ(minimum[0], -100.0f);
    EXPECT_FLOAT_EQ(minimum[1], 350.0f);
    EXPECT_FLOAT_EQ(maximum[0], 300.0f);
    EXPECT_FLOAT_EQ(maximum[1], 650.0f);
    struct Case {
        const char* name;
        ViewportWindow window;
        bool drawn;
        ViewportEdges edges;
    };
    // The rectangle is -100 to 300 by 350 to 650. Mode 0 clamps it to the screen: 0 to 300 by 350
    // to 600. Mode 1 also intersects the window, 50 to 250 by 100 to 500, which leaves 50 to 250
    // by 350 to 500. Mode 2 takes the window whole. The last window starts at column 600, right of
    // the rectangle's end at 300, so nothing is left.
    const Case cases[] = {
        {"whole screen as window", {2, 0, 0, 1000, 600}, true, {0, 0, 1000, 600}},
        {"no window: the screen clamps", {0, 0, 0, 0, 0}, true, {0, 350, 300, 600}},
        {"intersected with a smaller window", {1, 50, 100, 250, 500}, true, {50, 350, 250, 500}},
        {"window wholly outside", {1, 600, 0, 900, 100}, false, {}},
    };
    for (const Case& c : cases) {
        ViewportEdges edges;
        EXPECT_EQ(viewportEdges(minimum, maximum, c.window, 1000, 600, edges), c.drawn) << c.name;
        // The edges are compared only when the call reports something to draw; for a rejected case
        // the test expects nothing of them.
        if (c.drawn) {
            EXPECT_EQ(edges.left, c.edges.left) << c.name;
            EXPECT_EQ(edges.bottom, c.edges.bottom) << c.name;
            EXPECT_EQ(edges.right, c.edges.right) << c.name;
            EXPECT_EQ(edges.top, c.edges.top) << c.name;
        }
    }
    // Off the screen altogether, and a sliver that rounds to no width.
    m.tx = 2000.0f;
    // Centred on 2000, the rectangle covers columns 1800 to 2200, beyond the 1000-wide screen, so
    // it is already refused here, before any window is considered.
    EXPECT_FALSE(viewportScreenRect(m, QuadRect{-200, -150, 200, 150}, 1000, 600, minimum, maximum));
    // Both 10.2 and 10.4 round to 10, so the left and right edges meet and no column remains.
    const float thinMin[2] = {10.2f, 0.0f};
    const float thinMax[2] = {10.4f, 50.0f};
    ViewportEdges edges;
    EXPECT_FALSE(viewportEdges(thinMin, thinMax, ViewportWindow{0}, 1000, 600, edges));
}

TEST(ModelViewportContent, TheRegistryHoldsEveryLiveContent) {
    // The registry is shared by the whole process, so the test compares against what was live
    // beforehand and does not assume an empty list.
    std::vector<ModelViewportContent*> before;
    ModelViewportContent::snapshotAll(before);
    std::vector<ModelViewportContent*> during;
    {
        // A content registers itself even without a viewport. New ones go to the end, so the last
        // two entries are these, in order of construction.
        ModelViewportContent a(nullptr, 10, 10);
        ModelViewportContent b(nullptr, 10, 10);
        ModelViewportContent::snapshotAll(during);
        ASSERT_EQ(during.size(), before.size() + 2);
        EXPECT_EQ(during[during.size() - 2], &a);
        EXPECT_EQ(during.back(), &b);
    }
    std::vector<ModelViewportContent*> after;
    ModelViewportContent::snapshotAll(after);
    // Leaving the block destroys both contents, which must take themselves out and leave the
    // earlier entries in their order.
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A 400 x 300 draw on the null device whose 3-D frame is the 200 x 100 area at its origin.
struct NullDeviceFrame {
    NullDeviceFrame() {
        context.renderer = &renderer;
        context.viewport = {0, 0, 400, 300};
        frame.viewport = {0, 0, 200, 100};
    }
    // The device must be declared before the renderer, since members are initialised in
    // declaration order and the renderer is built from it.
    std::shared_ptr<NullContext> device = std::make_shared<NullContext>();
    BatchRenderer renderer{device};
    DrawContext context;
    Scene3DFrame frame;
};

// `count` particles bursting at once, each living `lifetime` seconds.
std::unique_ptr<EffectInstance> burstOfParticles(float lifetime, int count) {
    EmitterSettings emitter;
    // The cap equals the burst's size, so the whole burst fits.
    emitter.maxParticles = count;
    emitter.lifetimeBase = ScalarCurve{lifetime};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, count});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 1.0f;
    return std::make_unique<EffectInstance>(emitter, visual);
}

// Frames of a viewport on the null device with a pass open, at 1/10 s apart.
struct ViewportEffectFrames {
    ViewportEffectFrames() {
        context.renderer = &renderer;
        context.viewport = {0, 0, 400, 300};
        frame.viewport = {0, 0, 200, 100};
        // At 0.1 s a frame, a particle living 0.25 s lasts only a few frames, so the test can
        // watch it both show and finish.
        frame.dt = 0.1f;
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.depthAttachment.loadAction = 2;
        target = device->createRenderTarget(400, 300, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        commands = device->mainCommandQueue()->commandBuffer();
        encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        renderer.beginFrame(400, 300);
    }
    bool draw(ModelViewportContent& content) {
        // The encoder and the batch renderer are current only while the scene draws. The result is
        // kept in a variable so that both stacks are popped, in reverse order, whether or not
        // anything was drawn.
        pushRenderContext(encoder);
        pushCurrentBatchRenderer(&renderer);
        const bool drawn = content.drawScene(context, frame);
        popCurrentBatchRenderer();
        popRenderContext();
        return drawn;
    }
    std::shared_ptr<NullContext> device = std::make_shared<NullContext>();
    BatchRenderer renderer{device};
    DrawContext context;
    Scene3DFrame frame;
    // The fixture holds the target, the command buffer and the encoder, so the pass stays open
    // across all draws of a test.
    std::shared_ptr<ql3dFramebuffer> target;
    std::shared_ptr<CommandBuffer> commands;
    std::shared_ptr<ql3dRenderEncoder> encoder;
};

TEST(ModelViewportContent, ItsEffectsDrawThroughLayerOnesMeshLayerUntilTheyFinish) {
    ViewportEffectFrames frames;
    ASSERT_NE(frames.encoder, nullptr);
    ModelViewportContent content(std::make_shared<ModelViewport>(), 200, 100);
    // No effect: list 4 stays empty and is not drawn.
    ASSERT_TRUE(frames.draw(content));
    EXPECT_EQ(content.effectFrames, 0);
    ASSERT_NE(content.layer(1), nullptr);
    EXPECT_NE(content.layer(1)->mainList.firstCustomSubmitter(), nullptr) << "layer 1 walks list 4";

    auto particles = std::make_unique<ParticleSceneEffect>(burstOfParticles(0.25f, 3), ModelViewportContent::kEffectLayerList,
                                                           LayerParticleStyle{});
    content.effects().effects.push_back(std::move(particles));
    int drawnWithStrips = 0;
    // Eight frames cover 0.8 s, well past the 0.25 s lifetime, so the effect must both draw and be
    // removed within the loop.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(frames.draw(content));
        drawnWithStrips += content.lastEffectCounts.chunks > 0 ? 1 : 0;
    }
    // The particles showed, each such frame's strips handed to the device through the layer, then the
    // finished effect went.
    EXPECT_GT(drawnWithStrips, 0);
    // The exact number of visible frames is left open. What must hold is that the content counts a
    // frame as an effect frame exactly when strips reached the device.
    EXPECT_EQ(content.effectFrames, drawnWithStrips);
    EXPECT_TRUE(content.effects().effects.empty());
    const int framesWithEffects = content.effectFrames;
    ASSERT_TRUE(frames.draw(content));
    EXPECT_EQ(content.effectFrames, framesWithEffects) << "nothing left to draw";
    ASSERT_NE(content.effectLists(), nullptr);
    // The list itself stays after the effect has gone, but it must hold no strips from earlier
    // frames.
    EXPECT_TRUE(content.effectLists()->list(ModelViewportContent::kEffectLayerList)->strips().empty());
}

TEST(ModelViewportContent, TheShadowTargetComesWithTheFirstShadowedFrameOnTheDevice) {
    NullDeviceFrame onDevice;
    DrawContext& context = onDevice.context;
    const Scene3DFrame& frame = onDevice.frame;
    for (uint32_t mode : {0u, 1u, 3u}) {
        auto viewport = std::make_shared<ModelViewport>();
        viewport->shadowMode = mode;
        // The two sides differ so that a swap of width and height would show.
        viewport->shadow.shadowMapSize = {512, 256};
        ModelViewportContent content(viewport, 200, 100);
        ASSERT_TRUE(content.drawScene(context, frame));
        // The second frame separates the modes: mode 1 keeps its first shadow, for a count of 1,
        // while mode 3 renders it again, for a count of 2.
        ASSERT_TRUE(content.drawScene(context, frame));
        if (mode == 0) {
            EXPECT_EQ(content.shadowTarget(), nullptr);
            EXPECT_EQ(content.mainParams().shadowTexture, nullptr);
            // Mode 0 has no target, so the checks below, which dereference it, must be skipped.
            continue;
        }
        ASSERT_NE(content.shadowTarget(), nullptr) << mode;
        EXPECT_EQ(content.shadowTarget()->width(), 512u);
        EXPECT_EQ(content.shadowTarget()->height(), 256u);
        EXPECT_EQ(content.shadowTarget()->depthFormat(), PixelFormat::kDepth32Float);
        EXPECT_NE(content.mainParams().shadowTexture, nullptr);
        EXPECT_EQ(content.shadowPasses, mode == 1 ? 1 : 2);
    }
}

TEST(ModelViewportContent, TheOffscreenPassAndOverrideListComeWithTheFirstDeviceFrame) {
    NullDeviceFrame onDevice;
    DrawContext& context = onDevice.context;
    const Scene3DFrame& frame = onDevice.frame;
    struct Case {
        int32_t setting;
        int32_t side; // the pass is never smaller than 16 x 16
    };
    // Settings of 16 or more are used as they are. Smaller ones, zero and negative ones included,
    // are raised to 16, so 8, 0 and -5 all give a 16 x 16 pass.
    for (const Case& c : {Case{256, 256}, Case{128, 128}, Case{8, 16}, Case{0, 16}, Case{-5, 16}}) {
        ModelViewportContent content(std::make_shared<ModelViewport>(), 200, 100);
        // The size has to be set before the first draw, because the pass is made then and later
        // frames reuse it.
        content.offscreenPassSize = c.setting;
        EXPECT_EQ(content.offscreenPass(), nullptr);
        EXPECT_EQ(content.overrideList(), nullptr);
        ASSERT_TRUE(content.drawScene(context, frame));
        ASSERT_NE(content.offscreenPass(), nullptr) << c.setting;
        EXPECT_EQ(content.offscreenPass()->passSize, c.side);
        ASSERT_NE(content.offscreenPass()->target.framebuffer(), nullptr);
        EXPECT_EQ(content.offscreenPass()->target.framebuffer()->width(), static_cast<uint32_t>(c.side));
        EXPECT_EQ(content.offscreenPass()->target.framebuffer()->height(), static_cast<uint32_t>(c.side));
        const SceneOffscreenPass* first = content.offscreenPass();
        ASSERT_TRUE(content.drawScene(context, frame));
        EXPECT_EQ(content.offscreenPass(), first) << "made once, kept";
        // The override pass writes depth for its whole list in both halves; the layers' override lists keep
        // submission order in both halves.
        ASSERT_NE(content.overrideList(), nullptr);
        EXPECT_EQ(content.overrideList()->firstDepthMode(), 0);
        EXPECT_EQ(content.overrideList()->secondDepthMode(), 0);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(content.layer(i)->overrideList.firstSortMode(), static_cast<uint32_t>(kSortByOrder));
            EXPECT_EQ(content.layer(i)->overrideList.secondSortMode(), static_cast<uint32_t>(kSortByOrder));
        }
    }
    // Without a device there is nothing to render into.
    ModelViewportContent offDevice(std::make_shared<ModelViewport>(), 200, 100);
    // drawFrame takes only rectangles and no draw context, so this content is never given a
    // renderer or its device.
    offDevice.drawFrame(0, 0, 200, 100, 0, 0, 200, 100);
    EXPECT_EQ(offDevice.offscreenPass(), nullptr);
}

} // namespace
} // namespace ql
