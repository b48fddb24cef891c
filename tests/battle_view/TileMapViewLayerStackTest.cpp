#include <gtest/gtest.h>

#include "battle_view/view/TileMapView.h"
#include "ui/DisplayObject.h"

// The draw layers' stacking in the tile map view: taken out, top group first, and put back as the view's
// last children, lowest first, whatever was added to the view in between.

namespace ql::test {
namespace layer_stack_test {

struct StackCase {
    const char* what;
    bool layersUp;    // something was drawn in a layer before
    int addedAfter;   // plain children added to the view after that
    bool detachOnly;  // detach without restacking
};

TEST(TileMapViewLayerStack, RestackPutsTheLayersBackOnTopLowestFirst) {
    const StackCase cases[] = {
        {"layers up, a marker added after them", true, 1, false},
        {"layers up, three children added after them", true, 3, false},
        {"layers up, nothing added after", true, 0, false},
        {"layers never put up", false, 2, false},
        {"detach alone", true, 2, true},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.what);
        TileMapView view;
        const int before = view.getNumChildren();
        Sprite body;
        Sprite ring;
        if (c.layersUp) {
            view.addToLayer(&body, 4, TileMapView::kDepthSorted);
            view.addToLayer(&ring, 1, TileMapView::kInCallOrder);
        }
        Sprite late[3];
        for (int i = 0; i < c.addedAfter; ++i) view.addChild(&late[i]);
        if (c.detachOnly) {
            view.detachLayers();
            EXPECT_EQ(view.drawLayerObjects(), c.layersUp ? 2 : 0);
            EXPECT_EQ(view.getNumChildren(), before + c.addedAfter) << "only the late children stay";
            for (int i = 0; i < c.addedAfter; ++i) EXPECT_EQ(late[i].getParent(), &view);
            EXPECT_EQ(body.getParent()->getParent(), nullptr) << "the group keeps its objects, out of the view";
            // Drawing in a layer again puts the layers up over the late children.
            Sprite next;
            view.addToLayer(&next, 0, TileMapView::kInCallOrder);
            EXPECT_EQ(view.getChildIndex(&view.drawLayer(0, TileMapView::kInCallOrder)), before + c.addedAfter);
            view.removeFromLayers(&next);
            continue;
        }
        view.restackLayers();
        const int groups = TileMapView::kDrawLayers * 2;
        ASSERT_EQ(view.getNumChildren(), before + c.addedAfter + groups);
        for (int i = 0; i < c.addedAfter; ++i) {
            EXPECT_EQ(view.getChildIndex(&late[i]), before + i) << "under the layers";
        }
        // Lowest layer first; in each layer the call-order group under the sorted one.
        int index = before + c.addedAfter;
        for (int layer = 0; layer < TileMapView::kDrawLayers; ++layer) {
            EXPECT_EQ(view.getChildIndex(&view.drawLayer(layer, TileMapView::kInCallOrder)), index++) << layer;
            EXPECT_EQ(view.getChildIndex(&view.drawLayer(layer, TileMapView::kDepthSorted)), index++) << layer;
        }
        if (c.layersUp) {
            EXPECT_EQ(body.getParent(), &view.drawLayer(4, TileMapView::kDepthSorted)) << "objects stay in their layers";
            EXPECT_EQ(ring.getParent(), &view.drawLayer(1, TileMapView::kInCallOrder));
        }
        // Restacking twice changes nothing.
        view.restackLayers();
        EXPECT_EQ(view.getChildIndex(&view.drawLayer(6, TileMapView::kDepthSorted)), view.getNumChildren() - 1);
        view.removeFromLayers(&body);
        view.removeFromLayers(&ring);
        for (int i = 0; i < c.addedAfter; ++i) view.removeChild(&late[i]);
    }
}

} // namespace layer_stack_test
} // namespace ql::test
