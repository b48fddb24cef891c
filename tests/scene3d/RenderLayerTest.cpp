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

// The vertex lists a layer's commands reach, recording what they were asked.
class RecordingLists final : public LayerVertexLists {
public:
    struct Submitter final : DrawListCustomSubmitter {
        void submit(DrawList&, ql3dRenderEncoder&, std::vector<DrawItem>&, Material*, int, int) override {}
    };
    size_t listCount() const override { return 7; }
    void setSortedSpans(size_t list, bool sorted) override { sortedCalls.push_back({list, sorted}); }
    std::unique_ptr<DrawListCustomSubmitter> makeMeshLayer(size_t list) override {
        meshLists.push_back(list);
        return std::make_unique<Submitter>();
    }
    std::vector<std::pair<size_t, bool>> sortedCalls;
    std::vector<size_t> meshLists;
};

LayerCommand layerCommand(int32_t id, int32_t kind, uint8_t second, int32_t targetId, int32_t sortMode) {
    LayerCommand c;
    c.id = id;
    c.kind = kind;
    c.enabled = 1;
    c.second = second;
    c.targetId = targetId;
    c.sortMode = sortMode;
    return c;
}

// Draw-list commands: one list per id in creation order, a second command on the same id reusing the list
// for its other item list; every command enters its list in the pass table, with the parameter block when
// it has one. Vertex-list commands: the list's sorted bit, then either a pass entry of the vertex list or,
// with a target, a mesh layer attached to that entry's list and no pass entry. Unknown kinds do nothing;
// a missing target or a list past the set is refused and reported, changing nothing.
TEST(RenderLayer, CommandsMakeListsPassEntriesAndMeshLayers) {
    auto device = createNullContext();
    {
        RenderLayer layer(device, 1, true, 0);
        RecordingLists lists;
        // Without a set a vertex-list command is refused.
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(layer.applyCommand(layerCommand(4, 1, 0, -1, 0))); }), 1);
        layer.vertexListSet = &lists;

        ASSERT_TRUE(layer.applyCommand(layerCommand(5, 0, 0, -1, 1)));
        LayerCommand withParams = layerCommand(5, 0, 1, -1, 3);
        withParams.hasParams = 1;
        withParams.params = {7, 8, 9};
        withParams.valueA = 11;
        ASSERT_TRUE(layer.applyCommand(withParams));
        ASSERT_TRUE(layer.applyCommand(layerCommand(2, 0, 0, -1, 0)));
        ASSERT_EQ(layer.entries.size(), 2u);
        EXPECT_EQ(layer.entries[0].id, 5);
        EXPECT_EQ(layer.entries[1].id, 2);
        DrawList* five = layer.entryList(5);
        EXPECT_EQ(five->firstSortMode(), 1u);
        EXPECT_EQ(five->secondSortMode(), 3u);
        ASSERT_EQ(layer.passTable.entries.size(), 3u);
        const PassTableEntry* second = layer.passTable.find(5, true, false);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->drawList, five);
        EXPECT_TRUE(second->hasParams);
        EXPECT_EQ(second->params, (std::vector<uint8_t>{7, 8, 9}));
        EXPECT_EQ(second->valueA, 11);
        EXPECT_FALSE(layer.passTable.find(5, false, false)->hasParams);

        ASSERT_TRUE(layer.applyCommand(layerCommand(4, 1, 0, -1, 0)));
        const PassTableEntry* vertexEntry = layer.passTable.find(4, false, true);
        ASSERT_NE(vertexEntry, nullptr);
        EXPECT_EQ(vertexEntry->vertexList, 4);
        EXPECT_EQ(vertexEntry->drawList, nullptr);
        ASSERT_TRUE(layer.applyCommand(layerCommand(6, 1, 0, 2, 0)));
        EXPECT_EQ(lists.meshLists, (std::vector<size_t>{6}));
        EXPECT_EQ(layer.meshLayers.size(), 1u);
        EXPECT_EQ(layer.passTable.entries.size(), 4u); // the attached list has no entry of its own
        EXPECT_EQ(lists.sortedCalls, (std::vector<std::pair<size_t, bool>>{{4, true}, {6, true}}));

        EXPECT_TRUE(layer.applyCommand(layerCommand(1, 7, 0, -1, 0)));
        int refused = 0;
        const int errors = test::errorsDuring([&] {
            refused += layer.applyCommand(layerCommand(3, 1, 0, 9, 0)) ? 0 : 1; // no entry 9
            refused += layer.applyCommand(layerCommand(7, 1, 0, -1, 0)) ? 0 : 1; // the set has lists 0 to 6
            refused += layer.applyCommand(layerCommand(-1, 1, 0, -1, 0)) ? 0 : 1;
        });
        EXPECT_EQ(refused, 3);
        EXPECT_EQ(errors, 3);
        EXPECT_EQ(layer.entries.size(), 2u);
        EXPECT_EQ(layer.passTable.entries.size(), 4u);
        EXPECT_EQ(lists.sortedCalls.size(), 2u);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
