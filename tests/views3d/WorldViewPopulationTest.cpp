#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "models/ModelResource.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/ModelHolder.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

ModelPart namedPart(const char* name, ModelPart* parent = nullptr) {
    ModelPart part;
    part.name = String(name);
    part.parent = parent;
    return part;
}

// Where a placed model sits and whether its place goes into the shadow map: only a drawn model with a
// part that is visible, unanimated and unskinned.
TEST(WorldViewPopulation, PlacesByTileAndFocusesTheShadowOnStaticDrawnModels) {
    const Skin skin{};
    struct Case {
        bool drawn;
        bool visible;
        bool animated;
        bool skinned;
        float z;
        size_t focusPoints;
    };
    const Case cases[] = {
        {true, true, false, false, 0.0f, 1},  {false, true, false, false, -30.0f, 0},
        {true, true, true, false, 0.0f, 0},   {true, true, false, true, 0.0f, 0},
        {true, false, false, false, 0.0f, 0},
    };
    for (const Case& c : cases) {
        WorldView world(64, 64, false);
        ModelView view;
        DrawListPart part;
        part.visible = c.visible;
        part.animated = c.animated;
        part.skin = c.skinned ? &skin : nullptr;
        view.drawList.parts.push_back(part);
        view.drawList.parts.push_back(part); // a second such part adds no second point
        const size_t before = world.shadowFit().shadowFocusPoints.size();
        SceneNode* node = world.addModelNode(&view, 2, c.drawn, false, false, false, 3.0f, 1.5f, 45.0f);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->position.x, 900.0f);
        EXPECT_FLOAT_EQ(node->position.y, 450.0f);
        EXPECT_FLOAT_EQ(node->position.z, c.z);
        EXPECT_FLOAT_EQ(node->scale.x, 300.0f);
        EXPECT_FLOAT_EQ(node->rotationZ, 45.0f);
        EXPECT_EQ((node->flags & SceneNode::kDrawn) != 0, c.drawn);
        EXPECT_EQ(node->scene, &world.scene(2));
        EXPECT_EQ(node->view, &view);
        EXPECT_EQ(world.shadowFit().shadowFocusPoints.size() - before, c.focusPoints)
            << c.drawn << c.visible << c.animated << c.skinned;
        EXPECT_NE(world.modelEffect(node), nullptr); // one of the world's models
    }
}

TEST(WorldViewPopulation, RefusesScenesOutsideTheWorldsFive) {
    WorldView world(64, 64, false);
    ModelView view;
    EXPECT_EQ(world.addModelNode(&view, -1, true, false, false, false, 0, 0, 0), nullptr);
    EXPECT_EQ(world.addModelNode(&view, 5, true, false, false, false, 0, 0, 0), nullptr);
    EXPECT_EQ(world.addModelNode(nullptr, 1, true, false, false, false, 0, 0, 0), nullptr);
    EXPECT_NE(world.addModelNode(&view, 4, true, false, false, false, 0, 0, 0), nullptr);
}

// Markers: every part whose chain holds a part named with the suffix is listed under that marker, once
// per (node, marker); the key-part slots keep their first match.
TEST(WorldViewPopulation, CollectsMarkerChainsAndFirstKeyParts) {
    ModelPart marker = namedPart("torch_marker");
    ModelPart flame = namedPart("flame", &marker);
    ModelPart smoke = namedPart("smoke", &flame);
    ModelPart base = namedPart("base");
    ModelPart flagA = namedPart("flag_left");
    ModelPart flagB = namedPart("flag_left");
    ModelView view;
    for (ModelPart* part : {&base, &flame, &smoke, &flagA, &flagB}) {
        DrawListPart drawn;
        drawn.node = part;
        view.drawList.parts.push_back(drawn);
    }
    WorldView world(64, 64, false);
    SceneNode* node = world.addModelNode(&view, 3, true, false, true, true, 0, 0, 0);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(world.markers(3).size(), 1u);
    EXPECT_EQ(world.markers(3)[0].node, node);
    EXPECT_EQ(world.markers(3)[0].marker, &marker);
    EXPECT_EQ(world.markers(3)[0].partIndices, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(world.markers(1).empty());
    EXPECT_TRUE(world.markers(9).empty());
    EXPECT_EQ(world.keyPart(0), &flagA);
    EXPECT_EQ(world.keyPart(1), nullptr);

    // Collected again for the same node: the entry grows, no second entry.
    world.collectMarkerNodes(node, 3);
    ASSERT_EQ(world.markers(3).size(), 1u);
    EXPECT_EQ(world.markers(3)[0].partIndices.size(), 4u);
}

// The per-tile table from the placed models: a model below the ground is counted from its tile's middle;
// a place off the map enters no tile.
TEST(WorldViewPopulation, TileTableComesFromThePlacedModels) {
    WorldView world(64, 64, false);
    world.setMapSize(3, 2);
    ModelView view;
    SceneNode* ground = world.addModelNode(&view, 1, true, false, false, false, 2.0f, 1.0f, 0);
    SceneNode* below = world.addModelNode(&view, 1, false, false, false, false, 1.5f, 0.5f, 0);
    SceneNode* outside = world.addModelNode(&view, 1, true, false, false, false, 7.0f, 0.0f, 0);
    ASSERT_TRUE(ground != nullptr && below != nullptr && outside != nullptr);
    world.rebuildTileTable();
    EXPECT_EQ(world.tileModel(2, 1), ground);
    EXPECT_EQ(world.tileModel(1, 0), below);
    int filled = 0;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            filled += world.tileModel(x, y) != nullptr ? 1 : 0;
        }
    }
    EXPECT_EQ(filled, 2);
}

} // namespace
} // namespace ql
