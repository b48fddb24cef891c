#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Task.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "models/RuntimeModel.h"
#include "render/ClipTextureImage.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "models/ModelMaterialBinding.h"
#include "views3d/ModelCards.h"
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

// A placed view hands its clip images to the world: each prepared and kept once, and the view no longer
// moves them itself.
TEST(WorldViewPopulation, APlacedViewsClipImagesArePreparedAndKeptByTheWorld) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    struct Counting : ClipTextureImage {
        void followTime(float) override {}
        void prepareForDrawing() override { ++prepared; }
        int prepared = 0;
    } a, b;
    ModelMaterial model;
    model.textureHolders[0].image = &a;
    model.textureHolders[1].image = &b;
    FixedPipelineMaterial material(PipelineDescription{});
    material.imageSource = &model;
    const MeshDrawRange range{0, 3, &material};
    auto mesh = Mesh::createEmpty(device);
    auto bytes = std::make_shared<std::vector<uint8_t>>(12, 0);
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, 30, 0, -1);
    ASSERT_TRUE(mesh->setVertexStreams(1, bytes, layout, nullptr, {}, true));
    const uint16_t indices[3] = {0, 0, 0};
    ASSERT_TRUE(mesh->setIndices(3, false, indices, {range}));
    WorldView world(64, 64, false);
    ModelView view;
    view.drawList.addMesh(mesh, nullptr, nullptr);
    ASSERT_TRUE(view.driveClips);
    ASSERT_NE(world.addModelNode(&view, 1, true, false, false, false, 0, 0, 0), nullptr);
    EXPECT_FALSE(view.driveClips);
    EXPECT_EQ(world.images(), (std::set<ClipTextureImage*>{&a, &b}));
    EXPECT_EQ(a.prepared, 1);
    world.addImage(&a); // prepared again, kept once
    world.addImage(nullptr);
    EXPECT_EQ(a.prepared, 2);
    EXPECT_EQ(world.images().size(), 2u);
    device->shutdown();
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

// A key part belongs to the model that holds it: when that model leaves the world its slot empties (no
// slot keeps a part of a model that may be gone), and the next model with such a part fills it.
TEST(WorldViewPopulation, AKeyPartsSlotEmptiesWhenItsModelLeaves) {
    ModelPart firstGate = namedPart("gate_left");
    ModelPart secondGate = namedPart("gate_left");
    ModelPart flag = namedPart("flag_right");
    ModelView first;
    ModelView second;
    for (const auto& [view, part] : {std::pair{&first, &firstGate}, std::pair{&first, &flag}, std::pair{&second, &secondGate}}) {
        DrawListPart drawn;
        drawn.node = part;
        view->drawList.parts.push_back(drawn);
    }
    WorldView world(64, 64, false);
    SceneNode* firstNode = world.addModelNode(&first, 1, true, false, false, true, 0, 0, 0);
    SceneNode* secondNode = world.addModelNode(&second, 1, true, false, false, true, 1, 0, 0);
    ASSERT_NE(firstNode, nullptr);
    ASSERT_NE(secondNode, nullptr);
    EXPECT_EQ(world.keyPart(2), &firstGate); // the first match keeps the slot
    EXPECT_EQ(world.keyPart(1), &flag);
    ASSERT_TRUE(world.removeNode(1, firstNode));
    EXPECT_EQ(world.keyPart(2), nullptr);
    EXPECT_EQ(world.keyPart(1), nullptr);
    SceneNode* again = world.addModelNode(&second, 2, true, false, false, true, 2, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(world.keyPart(2), &secondGate);
    ASSERT_TRUE(world.removeNode(1, secondNode)); // the first node of the same view: the slot is the second's
    EXPECT_EQ(world.keyPart(2), &secondGate);
}

// Each frame a layer's markers step toward the focus: the parts under a marker turn so that the marker's
// forward axis points at it (the first step snaps), the other parts keep their placement; without a focus
// nothing turns. A model that leaves the world leaves its markers too, so no turn reaches a node that went.
TEST(WorldViewPopulation, MarkersTurnTowardTheFocusAndLeaveWithTheirModel) {
    ModelPart marker = namedPart("torch_marker");
    ModelPart flame = namedPart("flame", &marker);
    ModelPart base = namedPart("base");
    ModelView view;
    for (ModelPart* part : {&base, &flame}) {
        DrawListPart drawn;
        drawn.node = part;
        view.drawList.parts.push_back(drawn);
    }
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    SceneNode* node = world.addModelNode(&view, 3, true, false, true, false, 1.0f, 1.0f, 0.0f);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(world.markerTurns(3).size(), 1u);
    EXPECT_EQ(world.markerTurns(3)[0].parts, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(world.markerTurns(7).empty());
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 5000);
    auto isIdentity = [](const Matrix4& m) {
        const Matrix4 identity;
        for (int i = 0; i < 16; ++i) {
            if (std::fabs(m.m[i] - identity.m[i]) > 1e-4f) return false;
        }
        return true;
    };
    world.draw(Matrix4{}, projection, 0.1f, nullptr, nullptr);
    EXPECT_TRUE(isIdentity(view.drawList.parts[1].worldTurn)); // no focus yet

    // The focus straight along +y from the model, at its height: the marker's forward axis turns to +y.
    world.focusPoint = {300.0f, 3000.0f, 0.0f};
    world.draw(Matrix4{}, projection, 0.1f, nullptr, nullptr);
    EXPECT_TRUE(isIdentity(view.drawList.parts[0].worldTurn));
    const Matrix4 turned = view.drawList.parts[1].worldTurn * partWorldMatrix(*node, marker, 0.0f, 0.0f, 0.0f);
    const Vector3 forward{turned.m[0], turned.m[1], turned.m[2]};
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    ASSERT_GT(length, 0.0f);
    EXPECT_NEAR(forward.x / length, 0.0f, 1e-3f);
    EXPECT_NEAR(forward.y / length, 1.0f, 1e-3f);

    EXPECT_TRUE(world.removeModel(node));
    EXPECT_TRUE(world.markers(3).empty());
    EXPECT_TRUE(world.markerTurns(3).empty());
    world.draw(Matrix4{}, projection, 0.1f, nullptr, nullptr);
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

// A unit quad's corners with `triangles` triangles of one material.
std::unique_ptr<ModelMesh> quadMesh(const char* name, const char* material, size_t triangles) {
    auto mesh = std::make_unique<ModelMesh>();
    mesh->name = name;
    auto positions = std::make_unique<VertexStream>();
    positions->name = "POSITION";
    positions->componentCount = 3;
    positions->vertexCount = 4;
    positions->floats = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh->streams.push_back(std::move(positions));
    auto group = std::make_unique<IndexGroup>();
    group->materialName = material;
    group->triangleCount = static_cast<int32_t>(triangles);
    group->bytesPerIndex = 4;
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (size_t i = 0; i < 3 * triangles; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&quad[i % 6]);
        group->data.insert(group->data.end(), bytes, bytes + 4);
    }
    mesh->indexGroups.push_back(std::move(group));
    return mesh;
}

// Scenery of a resource with a stone wall (2 triangles) and a pool (1 triangle of the merge material).
struct Scenery {
    ModelResource resource;
    ModelView view;
    explicit Scenery(bool withPool) {
        for (const char* name : {"stone", "water"}) {
            auto material = std::make_unique<ModelMaterial>();
            material->name = name;
            resource.addMaterial(std::move(material));
        }
        auto walls = quadMesh("walls", "stone", 2);
        addPart(walls.get());
        resource.addMesh(std::move(walls));
        if (withPool) {
            auto pool = quadMesh("pool", "water", 1);
            addPart(pool.get());
            resource.addMesh(std::move(pool));
        }
        view.resource = &resource;
    }
    void addPart(ModelMesh* mesh) {
        DrawListPart part;
        part.userData = mesh;
        view.drawList.parts.push_back(part);
    }
};

size_t triangleCount(const Mesh& mesh) {
    size_t indices = 0;
    for (const auto& range : mesh.drawRanges()) indices += range.indexCount;
    return indices / 3;
}

// Scene-1 scenery with the merge material leaves the world for one combined mesh without it, its pool's
// triangles going to the extra mesh; scenery of other scenes stays, and so does the tile of what stays.
TEST(WorldViewPopulation, MergesSceneOneSceneryAndSplitsTheMergeMaterial) {
    auto device = createNullContext();
    WorldView world(64, 64, false);
    world.setMapSize(4, 4);
    Scenery first(true);
    Scenery second(true);
    Scenery elsewhere(true);
    SceneNode* a = world.addModelNode(&first.view, 1, true, false, false, false, 0.0f, 0.0f, 0.0f);
    SceneNode* b = world.addModelNode(&second.view, 1, true, false, false, false, 2.0f, 0.0f, 0.0f);
    SceneNode* kept = world.addModelNode(&elsewhere.view, 2, true, false, false, false, 3.0f, 3.0f, 0.0f);
    ASSERT_TRUE(a != nullptr && b != nullptr && kept != nullptr);
    EXPECT_EQ(world.mergeStaticModels(device), 2u);
    EXPECT_NE(world.modelEffect(kept), nullptr); // still one of the models
    EXPECT_EQ(world.modelEffect(a), nullptr);
    EXPECT_EQ(world.tileModel(3, 3), kept);
    SceneNode* merged = world.mergedNode();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->scene, &world.scene(1));
    EXPECT_FLOAT_EQ(merged->scale.x, 1.0f);
    ASSERT_NE(merged->view, nullptr);
    ASSERT_EQ(merged->view->drawList.parts.size(), 1u);
    EXPECT_EQ(triangleCount(*merged->view->drawList.parts[0].mesh), 4u); // both walls
    ASSERT_NE(world.extraMesh(), nullptr);
    EXPECT_EQ(triangleCount(*world.extraMesh()), 2u); // both pools
    ASSERT_NE(world.extraQueue(), nullptr);
}

// No scene-1 model has the merge material: nothing leaves and no mesh is made.
TEST(WorldViewPopulation, MergeWithoutTheMaterialChangesNothing) {
    auto device = createNullContext();
    WorldView world(64, 64, false);
    world.setMapSize(2, 2);
    Scenery plain(false);
    world.mergeMaterialName = String("lava");
    SceneNode* node = world.addModelNode(&plain.view, 1, true, false, false, false, 1.0f, 1.0f, 0.0f);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(world.mergeStaticModels(device), 0u);
    EXPECT_NE(world.modelEffect(node), nullptr);
    EXPECT_EQ(world.tileModel(1, 1), node);
    EXPECT_EQ(world.mergedNode(), nullptr);
    EXPECT_EQ(world.extraMesh(), nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The world's effect system as a record: every start gets the next id; ended ids move nothing.
struct RecordingWorldEffects final : WorldEffectHost {
    struct Started {
        std::string name;
        int32_t x = 0, y = 0, z = 0;
        Vector3 moved;
        int moves = 0;
        bool ended = false;
        bool removed = false;
    };
    std::vector<Started> started;
    int32_t spawnNamedEffect(const String& name, int32_t x, int32_t y, int32_t z) override {
        if (name == String("smoke")) return kNoEffect; // the table has no such row
        started.push_back({std::string(name.c_str()), x, y, z, {}, 0, false, false});
        return static_cast<int32_t>(started.size()) + 100;
    }
    bool moveEffect(int32_t id, const Vector3& position) override {
        Started& s = started.at(static_cast<size_t>(id - 101));
        if (s.ended) return false;
        s.moved = position;
        ++s.moves;
        return true;
    }
    bool removeEffect(int32_t id) override {
        Started& s = started.at(static_cast<size_t>(id - 101));
        if (s.ended || s.removed) return false;
        s.removed = true;
        return true;
    }
};

std::unique_ptr<ModelPart> restingPart(const char* name, float x = 0.0f) {
    auto part = std::make_unique<ModelPart>();
    part->name = String(name);
    Keyframe rest;
    rest.translation[0] = x;
    part->keyframes = {rest};
    return part;
}

// Parts named with the world's marker start their effects at the part's place as the model is placed
// (logic units, y turned over, z over 0.6); only an animated view's effects follow it, moved at the end of
// every frame in effect units.
TEST(WorldViewPartEffects, NamedPartsStartTheirEffectsAndAnimatedOnesFollow) {
    struct Case {
        const char* part;
        const char* started; // null: nothing started
    } cases[] = {
        {"torch#effect:spark", "spark"},
        {"torch", nullptr},
        {"torch@effect:spark", nullptr},                          // the model viewport's marker
        {"torch#effect:spark#effect:glow", "spark#effect:glow"}, // the name starts after the first marker
        {"torch#effect:", nullptr},                               // empty name: no row
        {"torch#effect:smoke", nullptr},                          // no such row
    };
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 5000);
    for (const bool animated : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.part) + (animated ? ", animated" : ", still"));
            ModelResource resource;
            resource.addNode(restingPart(c.part));
            ModelView view;
            if (animated) view.setAnimatedModel(RuntimeModel::create(String("torch")), nullptr);
            view.resource = &resource;
            RecordingWorldEffects host;
            WorkerPool pool(1, "world-test");
            WorldView world(64, 64, false, &pool);
            world.effectHost = &host;
            // Without part effects asked for, nothing starts.
            ASSERT_NE(world.addModelNode(&view, 1, true, false, false, false, 0.0f, 0.0f, 0.0f), nullptr);
            EXPECT_TRUE(host.started.empty());
            SceneNode* node = world.addModelNode(&view, 1, true, true, false, false, 1.0f, 2.0f, 0.0f);
            ASSERT_NE(node, nullptr);
            if (c.started == nullptr) {
                EXPECT_TRUE(host.started.empty());
                EXPECT_TRUE(world.followers().empty());
                continue;
            }
            ASSERT_EQ(host.started.size(), 1u);
            EXPECT_EQ(host.started[0].name, c.started);
            EXPECT_EQ(host.started[0].x, 300);
            EXPECT_EQ(host.started[0].y, -600);
            EXPECT_EQ(host.started[0].z, 0);
            ASSERT_EQ(world.followers().size(), animated ? 1u : 0u);
            // The model moves a tile along +x; the frame takes its effect along.
            node->setPosition(2.0f * WorldView::kTileUnits, 2.0f * WorldView::kTileUnits, 0.0f);
            world.draw(Matrix4{}, projection, 0.1f, nullptr, nullptr);
            EXPECT_EQ(host.started[0].moves, animated ? 1 : 0);
            if (animated) {
                EXPECT_NEAR(host.started[0].moved.x, 2.0f, 1e-5f);
                EXPECT_NEAR(host.started[0].moved.y, -2.0f, 1e-5f);
                EXPECT_NEAR(host.started[0].moved.z, 0.0f, 1e-5f);
                // The model leaves the world: its follower goes with it.
                EXPECT_TRUE(world.removeModel(node));
                EXPECT_TRUE(world.followers().empty());
                EXPECT_TRUE(host.started[0].removed); // its effect ends with it
                world.draw(Matrix4{}, projection, 0.1f, nullptr, nullptr);
                EXPECT_EQ(host.started[0].moves, 1);
            }
        }
    }
}

// A follower whose effect has ended is dropped; the followers after it are still moved in that frame.
TEST(WorldViewPartEffects, AnEndedEffectLosesItsFollowerAndTheRestStillMove) {
    ModelResource resource;
    resource.addNode(restingPart("left#effect:spark", -0.5f));
    resource.addNode(restingPart("middle#effect:glow"));
    resource.addNode(restingPart("right#effect:spark", 0.5f));
    ModelView view;
    view.setAnimatedModel(RuntimeModel::create(String("brazier")), nullptr);
    view.resource = &resource;
    RecordingWorldEffects host;
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    world.effectHost = &host;
    ASSERT_NE(world.addModelNode(&view, 2, true, true, false, false, 1.0f, 1.0f, 0.0f), nullptr);
    ASSERT_EQ(world.followers().size(), 3u);
    host.started[0].ended = true;
    world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 5000), 0.1f, nullptr, nullptr);
    ASSERT_EQ(world.followers().size(), 2u);
    EXPECT_EQ(world.followers()[0].effectId, 102);
    EXPECT_EQ(world.followers()[1].effectId, 103);
    EXPECT_EQ(host.started[0].moves, 0);
    EXPECT_EQ(host.started[1].moves, 1);
    EXPECT_EQ(host.started[2].moves, 1);
    // Part x 0.5 on a model scaled 300 at tile 1: 450 render units, 1.5 tiles.
    EXPECT_NEAR(host.started[2].moved.x, 1.5f, 1e-5f);
    // Without an effect system nothing is moved and no follower goes.
    world.effectHost = nullptr;
    host.started[1].ended = true;
    world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 5000), 0.1f, nullptr, nullptr);
    EXPECT_EQ(world.followers().size(), 2u);
}

// A node leaving the world's card bookkeeping: its card goes and it is shown again, and the effects that
// followed it end while another model's followers stay.
TEST(WorldViewPartEffects, ALeavingNodeTakesItsCardMaterialsAndFollowedEffects) {
    ModelResource resource;
    resource.addNode(restingPart("lamp#effect:spark"));
    resource.addNode(restingPart("hook#effect:glow"));
    ModelView leaving, staying;
    for (ModelView* v : {&leaving, &staying}) {
        v->setAnimatedModel(RuntimeModel::create(String("lamp")), nullptr);
        v->resource = &resource;
    }
    RecordingWorldEffects host;
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    world.effectHost = &host;
    SceneNode* node = world.addModelNode(&leaving, 1, true, true, false, false, 2.0f, 3.0f, 0.0f);
    ASSERT_NE(world.addModelNode(&staying, 1, true, true, false, false, 5.0f, 5.0f, 0.0f), nullptr);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(world.followers().size(), 4u);

    world.addNodeCard(*node, 1.0f);
    ASSERT_FALSE(node->isVisible());
    ASSERT_EQ(world.cardCount(), 1u);
    ModelMaterialBinding own{nullptr};
    world.registerMaterialItem(&own);
    EXPECT_EQ(world.removeNode(*node, false), 2u);
    EXPECT_TRUE(world.modelCards().nodeCards.empty());
    EXPECT_TRUE(world.cardBatch()->entries().empty());
    EXPECT_TRUE(world.scene(WorldView::kCardScene).nodes.empty());
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(host.started[0].removed);
    EXPECT_TRUE(host.started[1].removed);
    EXPECT_FALSE(host.started[2].removed);
    ASSERT_EQ(world.followers().size(), 2u);
    EXPECT_EQ(world.followers()[0].effectId, 103);
    EXPECT_EQ(world.modelCards().registeredItems.count(&own), 1u); // kept: only releaseMaterials frees them
    // Leaving twice finds nothing more to take.
    EXPECT_EQ(world.removeNode(*node, false), 0u);
}

} // namespace
} // namespace ql
