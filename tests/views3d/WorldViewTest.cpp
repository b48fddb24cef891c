#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "ColouredPartPipeline.h"
#include "GlTestSupport.h"
#include "SceneTestCube.h"
#include "LogCapture.h"
#include "PngImage.h"
#include "core/Log.h"
#include "core/Task.h"
#include "render/BatchRenderer.h"
#include "render/DrawList.h"
#include "render/RenderContextStack.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"
#include "views3d/ModelCards.h"
#include "views3d/ModelViewportView.h"
#include "views3d/VertexListSet.h"
#include "views3d/BattleSceneView.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

// A view of one cube, hung in a world view's layer at a camera distance.
struct WorldTestModel {
    ModelView view;
    void make(const std::shared_ptr<Mesh>& mesh, Material* material, float z) {
        view.drawList.addMesh(mesh, nullptr, nullptr);
        view.drawList.parts[0].materials = {material};
        view.node.view = &view;
        view.node.localBounds = {-1, -1, -1, 1, 1, 1};
        view.node.cullIndex = -2;
        view.node.setPosition(0, 0, z);
    }
};

// Two cubes covering the middle of the frame, drawn in different layers: the layer's depth slice decides
// which one shows, not its distance, so a layer's content composes in front of the layers behind it
// whatever its own depth. The shadow map is made on the first frame and its casters are the cubes.
TEST(WorldViewImage, LayersComposeByTheirDepthSlices) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    struct Case {
        int redLayer;
        float redZ;
        int greenLayer;
        float greenZ;
        std::array<int, 4> centre;
    };
    const Case cases[] = {
        {1, -5.0f, 2, -8.0f, {0, 255, 0, 255}}, // green farther away, but in the nearer slice
        {2, -8.0f, 1, -5.0f, {255, 0, 0, 255}},
        {3, -9.0f, 2, -5.0f, {255, 0, 0, 255}}, // the ground layer is nearest of all
        {0, -8.0f, 4, -5.0f, {0, 255, 0, 255}}, // layers 4 and 0 share a slice: the real depth decides...
        {4, -8.0f, 0, -5.0f, {0, 255, 0, 255}}, // ...both ways
        {4, -5.0f, 0, -8.0f, {255, 0, 0, 255}},
        {1, -5.0f, 1, -8.0f, {255, 0, 0, 255}}, // one layer: the nearer cube
    };
    auto red = test::sceneTestCube(device, {255, 0, 0, 255});
    auto green = test::sceneTestCube(device, {0, 255, 0, 255});
    ASSERT_NE(red, nullptr);
    FixedPipelineMaterial material(test::colouredPartPipeline(device), 4); // opaque
    WorkerPool pool(2, "world-test");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "red in layer " << c.redLayer << ", green in layer " << c.greenLayer);
        WorldView world(kSide, kSide, false, &pool);
        world.taskBudgetMs = world.taskLimitMs; // composition, not timing: a loaded machine is not late
        WorldTestModel a, b;
        a.make(red, &material, c.redZ);
        b.make(green, &material, c.greenZ);
        ASSERT_TRUE(world.addNode(c.redLayer, &a.view.node));
        ASSERT_TRUE(world.addNode(c.greenLayer, &b.view.node));
        const auto [drawn, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            return world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 1.0f / 60, device, &encoder);
        });
        EXPECT_EQ(drawn, 1u);
        test::expectPixel(image, 16, 16, c.centre);
        test::expectPixel(image, 1, 1, {0, 0, 0, 255});
        uint32_t draws = 0;
        for (const WorldPass& pass : world.lastPasses()) {
            draws += pass.scene >= 0 ? pass.draws : 0;
        }
        EXPECT_EQ(draws, 2u);
        EXPECT_NE(world.shadowTarget(), nullptr);
        EXPECT_EQ(world.shadowPasses(), 1);
        EXPECT_EQ(world.lastShadowItems(), 2u);
        EXPECT_EQ(world.lateTasks(), 0);
        a.view.node.onRemovedFromScene();
        b.view.node.onRemovedFromScene();
    }
    device->shutdown();
}

// The frame's lists in their order and slices, recorded without a device; the shadow map is drawn again
// only while focus points are pending.
TEST(WorldViewFrame, PassesInTheirOrderAndTheShadowOnlyWhenAsked) {
    WorkerPool pool(2, "world-test");
    WorldView world(64, 64, false, &pool);
    ModelView view;
    view.node.view = &view;
    ASSERT_TRUE(world.addNode(1, &view.node));
    EXPECT_FALSE(world.addNode(6, &view.node));
    EXPECT_FALSE(world.addNode(-1, &view.node));
    EXPECT_FALSE(world.addNode(0, nullptr));
    EXPECT_EQ(world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 0.0f, nullptr, nullptr), 1);
    struct Step {
        int scene;
        WorldPass::List list;
        float nearDepth, farDepth;
    };
    const Step order[] = {{-1, WorldPass::List::Shadow, 0, 1},     {3, WorldPass::List::First, 0, 0.25f},
                          {2, WorldPass::List::First, 0.25f, 0.5f}, {1, WorldPass::List::First, 0.5f, 0.75f},
                          {4, WorldPass::List::Both, 0.75f, 1},     {0, WorldPass::List::Both, 0.75f, 1},
                          {1, WorldPass::List::Second, 0.5f, 0.75f}, {3, WorldPass::List::Second, 0, 0.25f},
                          {WorldView::kCardScene, WorldPass::List::Both, 0, 0.25f}};
    ASSERT_EQ(world.lastPasses().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(world.lastPasses()[i].scene, order[i].scene) << i;
        EXPECT_EQ(world.lastPasses()[i].list, order[i].list) << i;
        EXPECT_FLOAT_EQ(world.lastPasses()[i].depthNear, order[i].nearDepth) << i;
        EXPECT_FLOAT_EQ(world.lastPasses()[i].depthFar, order[i].farDepth) << i;
    }
    world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 0.0f, nullptr, nullptr);
    EXPECT_EQ(world.shadowPasses(), 1);
    EXPECT_EQ(world.lastPasses().size(), std::size(order) - 1);
    world.addShadowFocusPoint({0, 0, 0});
    world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 0.0f, nullptr, nullptr);
    EXPECT_EQ(world.shadowPasses(), 2);
    EXPECT_EQ(world.framesDrawn(), 3);
    view.node.onRemovedFromScene();
}

// Each layer's job marks the nodes it queued: a node in front of the camera is drawn this frame, one behind
// it or hidden is not, in a render layer and in the card layer alike; a later frame marks them anew.
TEST(WorldViewFrame, TheLayerJobsMarkTheNodesTheyQueued) {
    auto device = createNullContext();
    auto cube = test::sceneTestCube(device, {255, 0, 0, 255});
    ASSERT_NE(cube, nullptr);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription(), 4);
    WorkerPool pool(2, "world-test");
    WorldView world(64, 64, false, &pool);
    struct Case {
        const char* name;
        int layer;
        float z;
        bool hidden;
        bool drawn;
    };
    const Case cases[] = {
        {"in front, layer 1", 1, -5.0f, false, true},        {"behind, layer 1", 1, 5.0f, false, false},
        {"hidden, layer 2", 2, -5.0f, true, false},           {"in front, card layer", WorldView::kCardScene, -6.0f, false, true},
        {"behind, card layer", WorldView::kCardScene, 6.0f, false, false},
    };
    std::vector<std::unique_ptr<WorldTestModel>> models;
    for (const Case& c : cases) {
        models.push_back(std::make_unique<WorldTestModel>());
        models.back()->make(cube, &material, c.z);
        models.back()->view.node.setVisible(!c.hidden);
        models.back()->view.node.drawnThisFrame = !c.drawn; // the collection must overwrite it
        ASSERT_TRUE(world.addNode(c.layer, &models.back()->view.node)) << c.name;
    }
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 50);
    world.draw(Matrix4{}, projection, 0.0f, device, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(models[i]->view.node.drawnThisFrame, cases[i].drawn) << cases[i].name;
    }
    models[0]->view.node.setPosition(0, 0, 5); // walks behind the camera
    world.draw(Matrix4{}, projection, 0.0f, device, nullptr);
    EXPECT_FALSE(models[0]->view.node.drawnThisFrame);
    for (auto& model : models) model->view.node.onRemovedFromScene();
    device->shutdown();
}

// A model's transform effect plays over its placed transform each frame and ends after its duration; the
// model then stands where it was placed. Removing it takes it out of its layer.
TEST(WorldViewFrame, AModelsTransformEffectPlaysUntilItEnds) {
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    ModelView view;
    view.node.view = &view;
    view.node.setPosition(0, 0, -4);
    SceneNode::TransformEffect dropIn;
    dropIn.kind = 2; // drops in from 300 units below
    dropIn.duration = 0.5f;
    ASSERT_TRUE(world.addModel(0, &view.node, dropIn));
    EXPECT_FALSE(world.addModel(7, &view.node, dropIn));
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 50);
    struct Step {
        float dt;
        float z;  // the drawn height
        int kind; // the effect's kind after the frame
    };
    const Step steps[] = {{0.25f, -4.0f - 300.0f, 2}, {0.25f, -4.0f - 300.0f * (1.0f - std::sin(0.25f * 3.14159f)), 2},
                          {0.25f, -4.0f, 2}, {0.25f, -4.0f, 0}};
    for (const Step& step : steps) {
        world.draw(Matrix4{}, projection, step.dt, nullptr, nullptr);
        EXPECT_NEAR(view.node.renderMatrix.m[14], step.z, 1e-2f);
        ASSERT_NE(world.modelEffect(&view.node), nullptr);
        EXPECT_EQ(world.modelEffect(&view.node)->kind, step.kind);
    }
    EXPECT_TRUE(world.removeModel(&view.node));
    EXPECT_EQ(world.modelEffect(&view.node), nullptr);
    EXPECT_TRUE(world.scene(0).nodes.empty());
    EXPECT_FALSE(world.removeModel(&view.node));
}

// A translucent model is shown through a card that fades with it: it gets the card in the frame its alpha
// drops below 255, keeps it while translucent, and in the frame it is opaque again it loses it and is shown
// as itself; a later fade gives it a new card. Removing the model takes its card out of the card layer.
TEST(WorldViewCards, ATranslucentModelIsShownThroughItsCardWhileItFades) {
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    ModelView view;
    view.node.view = &view;
    view.node.setPosition(0, 0, -4);
    ASSERT_TRUE(world.addModel(1, &view.node));
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 50);
    struct Step {
        float alpha;
        bool card;
        bool modelShown;
    };
    const Step steps[] = {{1.0f, false, true}, {0.5f, true, false}, {0.25f, true, false},
                          {1.0f, false, true}, {0.5f, true, false}};
    const BackdropQuad* lastCard = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.alpha);
        view.colour.setAlpha(step.alpha);
        world.draw(Matrix4{}, projection, 0.016f, nullptr, nullptr);
        const BackdropQuad* card = world.modelCard(&view.node);
        EXPECT_EQ(card != nullptr, step.card);
        EXPECT_EQ(view.node.isVisible(), step.modelShown);
        EXPECT_EQ(world.cardBatch()->entries().size(), step.card ? 1u : 0u);
        EXPECT_EQ(world.scene(WorldView::kCardScene).nodes.size(), step.card ? 1u : 0u);
        if (card != nullptr) {
            EXPECT_TRUE(card->node->isVisible());
            EXPECT_EQ(card->view->colour.multiplyAlpha, view.colour.multiplyAlpha);
            EXPECT_EQ(card->shownNodes.front(), &view.node);
            EXPECT_FALSE((card->node->flags & SceneNode::kDrawn) != 0); // a card casts no shadow
        }
        lastCard = card;
    }
    ASSERT_NE(lastCard, nullptr);
    EXPECT_TRUE(world.removeModel(&view.node));
    EXPECT_TRUE(world.scene(WorldView::kCardScene).nodes.empty());
    EXPECT_TRUE(world.cardBatch()->entries().empty());
    EXPECT_TRUE(view.node.isVisible());
}

// With a device the card's picture is drawn each frame: the translucent cube goes into the card atlas
// (packed on a shelf of the 512-wide atlas), the card fitted over it; an opaque cube draws no picture.
TEST(WorldViewCards, TheCardsPictureIsDrawnIntoTheAtlasWithTheDevice) {
    auto device = std::make_shared<NullContext>();
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription(batchVertexLayout()), 4);
    WorldTestModel cube;
    std::shared_ptr<Mesh> mesh = test::sceneTestCube(device);
    mesh->setBounds({-1, -1, -1, 1, 1, 1});
    cube.make(mesh, &material, -6.0f);
    ASSERT_TRUE(world.addModel(1, &cube.view.node));
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 50);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), nullptr);
    world.draw(Matrix4{}, projection, 0.016f, device, encoder.get());
    ASSERT_NE(world.cardBatch(), nullptr);
    EXPECT_EQ(world.cardBatch()->atlasFrames(), 0u);
    cube.view.colour.setAlpha(0.5f);
    world.draw(Matrix4{}, projection, 0.016f, device, encoder.get());
    world.draw(Matrix4{}, projection, 0.016f, device, encoder.get());
    EXPECT_EQ(world.cardBatch()->atlasFrames(), 2u);
    EXPECT_EQ(world.cardBatch()->drawnCards(), 1u);
    EXPECT_EQ(world.cardBatch()->atlasWidth(), 512);
    const BackdropQuad* card = world.modelCard(&cube.view.node);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->node->isVisible());
    EXPECT_GT(card->target->rect.width, 0.0f);
    EXPECT_TRUE(card->quadBounds.isValid());
    encoder->endEncoding();
    world.removeModel(&cube.view.node);
}

// The world keeps one card bookkeeping: a battle object's card and a translucent model's card live in the
// same batch and card layer, survive the first frame on a device (the batch takes the device, the cards
// stay), and what leaves the world hands its place to the next frame's shadow fit.
TEST(WorldViewCards, ObjectAndModelCardsShareOneBookkeepingAcrossADevice) {
    auto device = std::make_shared<NullContext>();
    WorkerPool pool(1, "world-test");
    WorldView world(64, 64, false, &pool);
    ModelView wall;
    DrawListPart part;
    part.visible = true;
    wall.drawList.parts.push_back(part);
    wall.node.view = &wall;
    int wallObject = 0;
    WorldObjectModel entering;
    entering.object = &wallObject;
    entering.view = &wall;
    entering.logicX = 300;
    entering.logicY = 600;
    SceneNode* wallNode = world.addObjectModel(entering, false);
    ASSERT_NE(wallNode, nullptr);
    EXPECT_EQ(wallNode->scene, &world.scene(WorldView::kObjectScene));
    EXPECT_FALSE(wallNode->isVisible());
    ModelView fading;
    fading.node.view = &fading;
    fading.node.setPosition(0, 0, -4);
    fading.colour.setAlpha(0.5f);
    ASSERT_TRUE(world.addModel(2, &fading.node));
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 50);
    world.draw(Matrix4{}, projection, 0.016f, nullptr, nullptr);
    ASSERT_EQ(world.cardCount(), 2u);
    const BackdropQuad* objectCard = world.modelCards().objects[0].card.get();
    const BackdropQuad* fadingCard = world.modelCard(&fading.node);
    ASSERT_NE(fadingCard, nullptr);
    ASSERT_EQ(world.cardBatch()->entries().size(), 2u);
    EXPECT_EQ(world.cardBatch()->entries()[0].card, objectCard);
    EXPECT_EQ(world.cardBatch()->entries()[1].card, fadingCard);
    EXPECT_EQ(world.scene(WorldView::kCardScene).nodes.size(), 2u);
    // The wall's static place went to the first fit with the rest of the world.
    EXPECT_TRUE(world.modelCards().shadowFocusPoints.empty());

    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), nullptr);
    world.draw(Matrix4{}, projection, 0.016f, device, encoder.get());
    EXPECT_EQ(world.modelCards().objects[0].card.get(), objectCard);
    EXPECT_EQ(world.modelCard(&fading.node), fadingCard);
    EXPECT_NE(world.cardBatch()->quadMesh(), nullptr); // the batch now draws on the device
    EXPECT_EQ(world.cardBatch()->entries().size(), 2u);

    const int passes = world.shadowPasses();
    EXPECT_TRUE(world.removeObjectModel(&wallObject));
    ASSERT_EQ(world.modelCards().shadowFocusPoints.size(), 1u);
    EXPECT_EQ(world.modelCards().shadowFocusPoints[0], (Vector3{300, 600, 0}));
    world.draw(Matrix4{}, projection, 0.016f, device, encoder.get());
    EXPECT_EQ(world.shadowPasses(), passes + 1);
    EXPECT_TRUE(world.modelCards().shadowFocusPoints.empty());
    ASSERT_EQ(world.cardBatch()->entries().size(), 1u);
    EXPECT_EQ(world.cardBatch()->entries()[0].card, fadingCard);
    EXPECT_EQ(world.cardCount(), 1u);
    encoder->endEncoding();
    EXPECT_TRUE(world.removeModel(&fading.node));
    EXPECT_EQ(world.cardCount(), 0u);
    EXPECT_TRUE(world.scene(WorldView::kCardScene).nodes.empty());
}

// The card stands just over its model: 297 units up the screen in an even tile column, 294 in an odd
// one (so that neighbouring cards do not fight), down instead when the arena is mirrored.
TEST(WorldViewCards, CardsOfEvenAndOddTileColumnsStandAtTheirOffsets) {
    struct Case {
        float x;
        bool mirrored;
        float offset;
    };
    const Case cases[] = {{0.0f, false, 297.0f}, {750.0f, false, 297.0f}, {300.0f, false, 294.0f},
                          {900.0f, false, 294.0f}, {600.0f, true, -297.0f}, {300.0f, true, -294.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        WorldView world(64, 64, c.mirrored);
        ModelView view;
        view.node.view = &view;
        view.node.setPosition(c.x, 0, -4);
        view.colour.setAlpha(0.5f);
        ASSERT_TRUE(world.addModel(2, &view.node));
        world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 0.016f, nullptr, nullptr);
        const BackdropQuad* card = world.modelCard(&view.node);
        ASSERT_NE(card, nullptr);
        EXPECT_FLOAT_EQ(card->centerOffset.x, 0.0f);
        EXPECT_NEAR(card->centerOffset.y, c.offset, 1e-3f);
    }
}

// The map editor's per-tile table: indices off the map are refused, not stored outside the table; only
// models of the list are stored, and a removed model leaves every tile.
TEST(WorldViewFrame, TheTileTableKeepsToTheMap) {
    WorldView world(64, 64, false);
    world.setMapSize(4, 3);
    ModelView a, b;
    a.node.view = &a;
    b.node.view = &b;
    ASSERT_TRUE(world.addModel(3, &a.node));
    struct Case {
        int x, y;
        SceneNode* node;
        bool stored;
    };
    const Case cases[] = {{0, 0, &a.node, true},  {3, 2, &a.node, true},   {4, 0, &a.node, false},
                          {0, 3, &a.node, false}, {-1, 1, &a.node, false}, {1, 1, &b.node, false},
                          {2, 1, nullptr, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(world.setTileModel(c.x, c.y, c.node), c.stored) << c.x << ", " << c.y;
        EXPECT_EQ(world.tileModel(c.x, c.y), c.stored ? c.node : nullptr) << c.x << ", " << c.y;
    }
    world.setMapSize(-2, 5);
    EXPECT_EQ(world.mapWidth(), 0);
    EXPECT_EQ(world.tileModel(0, 0), nullptr);
    world.setMapSize(4, 3);
    ASSERT_TRUE(world.setTileModel(1, 2, &a.node));
    ASSERT_TRUE(world.removeModel(&a.node));
    EXPECT_EQ(world.tileModel(1, 2), nullptr);
}

TEST(WorldViewFrame, ANodeTakenOutOfTheWorldMayOutliveIt) {
    auto world = std::make_unique<WorldView>(64, 64, false);
    auto parent = std::make_unique<SceneNode>();
    auto child = std::make_unique<SceneNode>();
    child->setParent(parent.get(), false);
    ASSERT_TRUE(world->addNode(1, parent.get()));
    EXPECT_NE(child->scene, nullptr);
    ASSERT_TRUE(world->removeNode(1, parent.get()));
    EXPECT_EQ(parent->scene, nullptr);
    EXPECT_EQ(child->scene, nullptr);
    EXPECT_FALSE(world->removeNode(1, parent.get())); // no longer in the layer
    world.reset(); // the world goes first
    child.reset();
    parent.reset(); // and its former nodes go without reaching into it
}

TEST(WorldViewFrame, TheLightFollowsTheSideThePlayerPlaysFrom) {
    WorldView world(8, 8, false);
    WorldView mirrored(8, 8, true);
    const float n = 1.0f / std::sqrt(11.0f);
    EXPECT_NEAR(world.direction().x, -n, 1e-6f);
    EXPECT_NEAR(world.direction().z, -3 * n, 1e-6f);
    EXPECT_NEAR(mirrored.direction().x, n, 1e-6f);
    EXPECT_NEAR(mirrored.direction().y, n, 1e-6f);
    EXPECT_TRUE(mirrored.arenaMirrored());
}

// Every wait on a worker task is bounded: a task done in time, one done late, one still queued (run by
// the waiting thread) and one still running past the limit (given up); each late one is reported.
TEST(WorldViewTasks, WaitsAreBoundedAndLateTasksReported) {
    std::atomic<bool> release{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> started{false};
    struct Case {
        const char* what;
        int holdMs;   // the task's work: -1 blocks until released
        bool queued;  // left in a pool without threads
        WorldTaskWait expected;
    };
    const Case cases[] = {
        {"in time", 0, false, WorldTaskWait::InTime},
        {"late", 60, false, WorldTaskWait::Late},
        {"still queued", 0, true, WorldTaskWait::RunHere},
        {"still running", -1, false, WorldTaskWait::GivenUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release = false;
        ran = false;
        started = false;
        WorkerPool pool(c.queued ? 0 : 1, "world-wait");
        auto task = pool.post([&, hold = c.holdMs] {
            started = true;
            if (hold < 0) {
                while (!release) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            }
            ran = true;
        });
        if (c.holdMs == 0 && !c.queued) {
            task->wait();
        }
        while (!c.queued && !started) {
            std::this_thread::yield();
        }
        const int warnings = getWarningCount();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(waitForWorldTask(task, "test task", 20, 200), c.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_EQ(getWarningCount() - warnings, c.expected == WorldTaskWait::InTime ? 0 : 1);
        release = true;
        task->wait();
        EXPECT_TRUE(ran);
    }
}

// A layer whose task is still queued when the frame needs it is collected by the main thread; the frame
// is drawn whole and the late task counted.
TEST(WorldViewTasks, AFrameWhosePoolIsBusyIsStillDrawn) {
    WorkerPool pool(0, "world-idle"); // no thread: every task waits in the queue
    WorldView world(64, 64, false, &pool);
    world.taskBudgetMs = 1;
    ModelView view;
    view.node.view = &view;
    world.addNode(2, &view.node);
    world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 0.0f, nullptr, nullptr);
    EXPECT_EQ(world.framesDrawn(), 1);
    EXPECT_EQ(world.lateTasks(), 2); // the shadow casters and layer 2
    view.node.onRemovedFromScene();
}

// With the collection on the main thread no task goes to the pool: the frame is drawn whole from tasks
// the waits run themselves, none reported late, nothing left queued, even with a long budget.
TEST(WorldViewTasks, CollectingOnTheMainThreadLeavesThePoolIdle) {
    WorkerPool pool(0, "world-idle");
    WorldView world(64, 64, false, &pool);
    world.collectOnMainThread = true;
    world.taskBudgetMs = 5000;
    ModelView view;
    view.node.view = &view;
    world.addNode(2, &view.node);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 3; ++frame) {
        world.draw(Matrix4{}, Matrix4::perspective(60, 1, 1, 50), 0.0f, nullptr, nullptr);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)); // no wait ran out its budget
    EXPECT_EQ(world.framesDrawn(), 3);
    EXPECT_EQ(world.lateTasks(), 0);
    EXPECT_EQ(pool.queuedCount(), 0);
    EXPECT_NE(world.drawList(2), nullptr);
    view.node.onRemovedFromScene();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The battle's view: turned with battleMirrored at construction, answering every touch, its overlay
// drawn over the world although it is no child.
TEST(BattleSceneViewTest, TakesTheSideAnswersTouchesAndDrawsItsOverlay) {
    const bool saved = battleMirrored;
    struct Case {
        bool mirrored;
        float lightX;
    };
    const float n = 1.0f / std::sqrt(11.0f);
    for (const Case& c : {Case{false, -n}, Case{true, n}}) {
        battleMirrored = c.mirrored;
        BattleSceneView view(64, 48);
        EXPECT_EQ(view.world().arenaMirrored(), c.mirrored);
        EXPECT_NEAR(view.world().direction().x, c.lightX, 1e-6f);
        EXPECT_NEAR(view.world().direction().z, -3 * n, 1e-6f);
    }
    battleMirrored = saved;
    BattleSceneView view(64, 48, false);
    Stage stage;
    EXPECT_TRUE(view.collectTouchTargets(stage, Matrix2x3{}));
    Shape mark;
    ShapeItem item;
    item.rect = {0, 0, 4, 4};
    mark.setItems({item});
    view.overlay().addChild(&mark);
    Matrix2x3 place;
    place.tx = 10;
    place.ty = 20;
    view.setMatrix(place);
    DrawContext context;
    context.viewport = {0, 0, 64, 48};
    EXPECT_TRUE(view.draw(context, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30));
    EXPECT_EQ(view.world().framesDrawn(), 1);
    EXPECT_EQ(view.getNumChildren(), 0);
    DrawContext measure;
    measure.measuring = true;
    EXPECT_TRUE(view.draw(measure, Matrix2x3{}, ColorTransform{}, 0, 0.0f));
    EXPECT_FLOAT_EQ(measure.measured.left, 10);
    EXPECT_FLOAT_EQ(measure.measured.bottom, 24);
    view.overlay().removeChild(&mark);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A model viewport drawn on Mesa: with shadows its shadow pass draws the cube into the shadow map on its
// own command buffer; then the cube is drawn into the screen's pass inside the viewport's box only (the
// box is the right half of the frame, the cube at its middle).
TEST(ModelViewportImage, TheModelAndItsShadowCasterAreDrawnInsideTheBox) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 32;
    auto cube = test::sceneTestCube(device, {0, 255, 0, 255});
    FixedPipelineMaterial material(test::colouredPartPipeline(device), 4);
    for (const uint32_t mode : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << "shadow mode " << mode);
        auto viewport = test::cubeViewport(cube, material, mode);
        viewport->shadow.shadowMapSize = {64, 64};
        ModelViewportContent content(viewport, 16, 32);
        const auto [drawn, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
            encoder.setViewport(0, 0, kSide, kSide, 0, 1);
            const std::shared_ptr<ql3dRenderEncoder> pushed(&encoder, [](ql3dRenderEncoder*) {}); // not owned
            pushRenderContext(pushed);
            BatchRenderer renderer(device);
            DrawContext context;
            context.renderer = &renderer;
            context.viewport = {0, 0, kSide, kSide};
            Scene3DFrame frame;
            frame.screenMatrix.tx = 16;
            frame.viewport = {16, 0, 32, 32};
            const bool any = content.drawScene(context, frame);
            popRenderContext();
            return any ? 1 : 0;
        });
        EXPECT_EQ(drawn, 1u);
        test::expectPixel(image, 24, 16, {0, 255, 0, 255});
        for (const auto& [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{8, 16}, {1, 1}, {17, 2}, {30, 30}}) {
            test::expectPixel(image, x, y, {0, 0, 0, 255});
        }
        EXPECT_EQ(content.modelDraws, 1u);
        EXPECT_EQ(content.shadowDraws, mode == 0 ? 0u : 1u);
        EXPECT_EQ(content.shadowPasses, mode == 0 ? 0 : 1);
        EXPECT_EQ(content.shadowTarget() != nullptr, mode != 0);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
