#include "views3d/ModelSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <future>
#include <thread>
#include <vector>

#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "ui/Scene3DView.h"

namespace ql {
namespace {

// Content with a 100-second animation played at rate 1: after a draw of dt 1 the view's time is the rate
// the sprite drove it at.
class LongAnimation : public IScene3DContent {
public:
    bool drawScene(DrawContext&, const Scene3DFrame&) override { return false; }
    void timeRange(float& start, float& end) const override {
        start = 0.0f;
        end = 100.0f;
    }
};

// Records the renderer's clip while it draws.
class ClipProbe : public DisplayObject {
public:
    // The clip has to be copied during the child's draw, because the sprite puts the old one back
    // before its own draw returns. Without a renderer the last recorded values stay.
    bool draw(DrawContext& context, const Matrix2x3&, const ColorTransform&, uint32_t, float) override {
        if (context.renderer != nullptr) {
            seenEnabled = context.renderer->clipEnabled();
            seen = context.renderer->clip();
        }
        return false;
    }
    bool seenEnabled = false;
    QuadRect seen{0, 0, 0, 0};
};

// Sets fixed defaults, not the values found earlier. As a destructor it runs however the test's
// scope ends, so a changed factor doesn't leak into later tests.
struct FactorsRestored {
    ~FactorsRestored() {
        ModelSprite::setTimeFactor(1.0f);
        ModelSprite::setModelAnimationEnabled(true);
    }
};

TEST(ModelSprite, DrivesItsViewsRateFromItsScaleTheRateFactorAndTheGlobalTime) {
    FactorsRestored restore;
    struct Case {
        float scale;
        int32_t useSlowRate;
        float timeFactor;
        bool animation;
        float rate;
    };
    // The rate is scale x base x time factor, with base 2 when useSlowRate is 0 and 1.6 otherwise:
    // the fourth row gives 2 x 1.6 x 0.5 = 1.6.
    const Case cases[] = {
        {1.0f, 0, 1.0f, true, 2.0f},  // twice the global factor
        {1.0f, 1, 1.0f, true, 1.6f},  // any other value: the slow factor
        {0.5f, 0, 3.0f, true, 3.0f},  // scale x 2 x factor
        {2.0f, 7, 0.5f, true, 1.6f},
        {1.0f, 0, 1.0f, false, 0.0f}, // model animation off: the view stands still
    };
    for (const Case& c : cases) {
        ModelSprite::setTimeFactor(c.timeFactor);
        ModelSprite::setModelAnimationEnabled(c.animation);
        auto sprite = ModelSprite::create(3, nullptr, nullptr, 0, 1.0f, 2.0f);
        // Each case gets a new sprite and view, so time gathered in one case can't add to the
        // next.
        sprite->setView(std::make_unique<Scene3DView>(std::make_shared<LongAnimation>()));
        sprite->scale = c.scale;
        sprite->useSlowRate = c.useSlowRate;
        DrawContext context; // no renderer: nothing drawn, the animation still moves on
        sprite->draw(context, Matrix2x3(), ColorTransform(), 0, 1.0f);
        EXPECT_FLOAT_EQ(sprite->getView()->getTime(), c.rate) << c.scale << " " << c.useSlowRate << " " << c.timeFactor;
        EXPECT_FLOAT_EQ(sprite->drivenRate(), c.rate);
    }
}

TEST(ModelSprite, KeepsItsMadeForValuesAndTakesTheOwnersRowWithoutOne) {
    struct Owner : ModelSpriteOwner {
        GameData* linkedData() const override { return row; }
        GameData* row = nullptr;
    } owner;
    owner.row = reinterpret_cast<GameData*>(&owner); // only compared
    // The variable's own address serves as a second distinct value, so the checks can tell a row
    // passed in from the owner's. It must never be dereferenced.
    GameData* given = reinterpret_cast<GameData*>(&given);
    auto fromOwner = ModelSprite::create(7, &owner, nullptr, 5, 0.25f, 0.75f);
    auto fromData = ModelSprite::create(8, &owner, given, 0, 0, 0);
    auto alone = ModelSprite::create(9, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(fromOwner->dataOwner->row, owner.row);
    EXPECT_EQ(fromOwner->dataOwner->flags, 5u);
    EXPECT_EQ(fromData->dataOwner->row, given);
    EXPECT_EQ(alone->dataOwner->row, nullptr);
    EXPECT_EQ(fromOwner->id, 7);
    EXPECT_FLOAT_EQ(fromOwner->speedA, 0.25f);
    EXPECT_FLOAT_EQ(fromOwner->speedB, 0.75f);
    EXPECT_FLOAT_EQ(fromOwner->scale, 1.0f);
    const Matrix4 identity;
    EXPECT_TRUE(std::equal(std::begin(fromOwner->transform.m), std::end(fromOwner->transform.m), std::begin(identity.m)));
    EXPECT_EQ(fromOwner->getChildCapacity(), 2);
    EXPECT_EQ(alone->clipTextureCount(), 0u);
    EXPECT_EQ(alone->addClipTexture({}), nullptr) << "no device: no clip textures";
}

TEST(ModelSprite, ClipsItsChildrenToItsRectangleMovedByTheViewportOriginAndRestoresTheClip) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    auto target = device->createRenderTarget(256, 256, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    auto encoder = device->mainCommandQueue()->commandBuffer()->renderEncoder(
        device->createPassDescription(RenderPassDesc{}), target);
    pushRenderContext(encoder);
    renderer.beginFrame(256, 256);
    ASSERT_TRUE(renderer.setViewportPixels(10, 20, 200, 200));
    renderer.setClipRect(true, {0, 0, 240, 250});
    // Read back after the viewport and clip are both set, so later checks compare with what the
    // renderer really holds.
    const QuadRect before = renderer.clip();

    auto sprite = ModelSprite::create(1, nullptr, nullptr, 0, 0, 0);
    ClipProbe probe;
    sprite->addChild(&probe);
    DrawContext context;
    context.renderer = &renderer;
    context.viewport = {0, 0, 256, 256};

    sprite->draw(context, Matrix2x3(), ColorTransform(), 0, 0.0f);
    EXPECT_EQ(probe.seen, before) << "clipping off: the renderer's clip stands";

    sprite->clipEnabled = 1;
    sprite->clipRect = {5, 6, 50, 60};
    sprite->draw(context, Matrix2x3(), ColorTransform(), 0, 0.0f);
    EXPECT_TRUE(probe.seenEnabled);
    // The edges are left, top, right and bottom, each moved by the viewport origin (10, 20): 5 +
    // 10, 6 + 20, 50 + 10, 60 + 20.
    EXPECT_EQ(probe.seen, (QuadRect{15, 26, 60, 80}));
    EXPECT_TRUE(renderer.clipEnabled());
    EXPECT_EQ(renderer.clip(), before) << "restored after the children";

    // The sprite's own clipping is still on here, so the draw has to bring back the disabled state
    // as well as the rectangle.
    renderer.setClipRect(false);
    sprite->draw(context, Matrix2x3(), ColorTransform(), 0, 0.0f);
    EXPECT_FALSE(renderer.clipEnabled()) << "an unclipped renderer is left unclipped";
    // The probe is declared after the sprite and so is destroyed first; the sprite must let go of
    // it before that.
    sprite->removeChild(&probe);
    popRenderContext();
}

TEST(ModelSprite, LiveSpritesResolveTheirPendingWorkTogetherAndBeforeTheyGo) {
    auto device = createNullContext();
    const size_t others = ModelSprite::liveSprites().size();
    std::vector<int> ran;
    // The future is ready at once, but the function it holds records its value only when a sprite
    // resolves the texture. The shared state outlives the local promise.
    auto pendingOf = [&ran](int value) {
        std::promise<std::function<void()>> ready;
        ready.set_value([&ran, value] { ran.push_back(value); });
        return ready.get_future().share();
    };
    auto first = ModelSprite::create(1, nullptr, nullptr, 0, 0, 0, device, 16, 16);
    auto second = ModelSprite::create(2, nullptr, nullptr, 0, 0, 0, device, 16, 16);
    ASSERT_EQ(ModelSprite::liveSprites().size(), others + 2);
    EXPECT_EQ(ModelSprite::liveSprites().back(), second.get());
    first->addClipTexture({})->setPending(pendingOf(1));
    second->addClipTexture({})->setPending(pendingOf(2));
    second->addClipTexture({})->setPending(pendingOf(3));
    EXPECT_EQ(second->clipTextureData.size(), 2u);
    ModelSprite::resolveAllModelSprites();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3})) << "sprites oldest first, textures in list order";
    ModelSprite::resolveAllModelSprites();
    EXPECT_EQ(ran.size(), 3u) << "resolved work runs once";

    // A sprite destroyed while its texture's work is still being prepared waits for it and applies it.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    bool applied = false;
    // The worker blocks until the promise is set, so the work can still be unfinished when the
    // sprite is destroyed. The function it returns writes to a local, which outlives the sprite.
    first->addClipTexture({})->setPending(std::async(std::launch::async, [started, &applied] {
        started.wait();
        return std::function<void()>([&applied] { applied = true; });
    }).share());
    // The release comes from another thread because the reset below blocks this one until the work
    // is ready; setting the promise after it here would deadlock. Either order of the two threads
    // passes.
    std::thread releaser([&go] { go.set_value(); });
    first.reset();
    releaser.join();
    EXPECT_TRUE(applied);
    const auto& live = ModelSprite::liveSprites();
    EXPECT_EQ(live.size(), others + 1);
    EXPECT_EQ(std::count(live.begin(), live.end(), second.get()), 1);
}

} // namespace
} // namespace ql
