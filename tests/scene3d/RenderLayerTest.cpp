#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Camera.h"
#include "scene3d/RenderLayer.h"

namespace ql {
namespace {

// A layer keeps what it was made with and the camera it is given; without a camera the set-up is
// reported and answers no layer.
TEST(RenderLayer, TheCameraIsStoredAndANullOneReported) {
    auto device = createNullContext();
    Camera camera(320, 240);
    {
        RenderLayer layer(device, 1, true, 0);
        EXPECT_EQ(layer.count, 1);
        EXPECT_TRUE(layer.flag);
        EXPECT_EQ(layer.index, 0);
        EXPECT_EQ(layer.camera(), nullptr);
        EXPECT_EQ(layer.vertexListSet, nullptr);
        EXPECT_EQ(layer.setCamera(&camera), &layer);
        EXPECT_EQ(layer.camera(), &camera);
        RenderLayer* answer = &layer;
        EXPECT_EQ(test::errorsDuring([&] { answer = layer.setCamera(nullptr); }), 1);
        EXPECT_EQ(answer, nullptr);
        EXPECT_EQ(layer.camera(), nullptr);
    }
    device->shutdown();
}

// Queued items come off oldest first; the layer deletes the items still queued when it goes.
TEST(RenderLayer, DestroyingALayerDeletesItsQueuedItems) {
    struct Counted : RenderLayer::Item {
        explicit Counted(int& deleted) : deleted_(deleted) {}
        ~Counted() override { ++deleted_; }
        int& deleted_;
    };
    auto device = createNullContext();
    int deleted = 0;
    std::unique_ptr<RenderLayer::Item> taken;
    RenderLayer::Item* first = nullptr;
    {
        RenderLayer layer(device, 1, true, 0);
        auto item = std::make_unique<Counted>(deleted);
        first = item.get();
        layer.pushItem(std::move(item));
        layer.pushItem(std::make_unique<Counted>(deleted));
        layer.pushItem(std::make_unique<Counted>(deleted));
        taken = layer.popItem();
        EXPECT_EQ(taken.get(), first);
        EXPECT_EQ(layer.queuedItems(), 2u);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 2);
    taken.reset();
    EXPECT_EQ(deleted, 3);
    RenderLayer empty(device, 1, true, 0);
    EXPECT_EQ(empty.popItem(), nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
