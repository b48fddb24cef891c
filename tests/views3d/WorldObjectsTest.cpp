#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/BatchParticleSink.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "render/BatchRenderer.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/ScenePasses.h"
#include "ui/ShapeKinds.h"
#include "ui/DrawContext.h"
#include "views3d/ModelCards.h"
#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

Matrix4 objectViewFrom(const Vector3& eye) { return Matrix4::fromTranslation(-eye.x, -eye.y, -eye.z); }

void drawObjectFrame(WorldView& world, const Vector3& eye) {
    world.draw(objectViewFrom(eye), Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f), 0.016f, nullptr, nullptr);
}

// A model of one visible, unposed part: a static shadow caster when it enters the world.
struct StaticObjectModel {
    StaticObjectModel() {
        DrawListPart part;
        part.visible = true;
        view.drawList.parts.push_back(part);
        view.node.view = &view;
    }
    ModelView view;
};

// A visual that counts how often its skinning was collected.
struct CountingObjectVisual : WorldObjectVisual {
    void collectSkinning() override { ++collected; }
    int collected = 0;
};

ColorTransform objectColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    ColorTransform c;
    c.multiplyRed = r;
    c.multiplyGreen = g;
    c.multiplyBlue = b;
    c.multiplyAlpha = a;
    c.addRed = 9; // the adds of the tint are not the overlay's
    return c;
}

// A world object is shown while its visual has its display object and that object's alpha is above 0:
// then its node's drawn bit takes the entry's flag (a static caster's: set); otherwise the bit is cleared.
TEST(WorldObjects, TheDrawnBitFollowsTheDisplayObjectsAlpha) {
    struct Case {
        bool hasDisplayObject;
        uint8_t alpha;
        bool drawn;
    };
    const Case cases[] = {
        {true, 255, true},
        {true, 1, true},
        {true, 0, false},   // faded out: no longer cast into the shadow map
        {false, 255, false}, // no display object: not shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alpha));
        WorldView world(1024.0f, 576.0f);
        StaticObjectModel wall;
        WorldObjectVisual visual;
        visual.hasDisplayObject = c.hasDisplayObject;
        visual.displayColour = objectColour(255, 255, 255, c.alpha);
        int key = 0;
        WorldObjectModel entering;
        entering.object = &key;
        entering.view = &wall.view;
        entering.rowKind = 6;
        entering.withCard = false;
        entering.visual = &visual;
        SceneNode* node = world.addObjectModel(entering, false);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(world.modelCards().objects[0].drawModel) << "a static caster is drawn into the shadow map";
        drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
        EXPECT_EQ((node->flags & SceneNode::kDrawn) != 0, c.drawn);
        EXPECT_EQ(world.lastObjectsShown(), c.drawn ? 1u : 0u);
    }
}

// The overlay over a shown object is sized by its distance from the camera (base size x camera size factor
// x 12000 / distance), takes the whole pixel size, and ends the frame tinted by the second display object's
// multipliers and scaled by its first scale x the size; a hidden object's overlay is hidden.
TEST(WorldObjects, AnOverlayIsSizedByDistanceAndTintedByTheSecondDisplayObject) {
    WorldView world(1024.0f, 576.0f);
    world.cameraSizeFactor = 1.5f;
    StaticObjectModel crate;
    WorldObjectVisual visual;
    visual.hasDisplayObject = true;
    visual.displayColour = objectColour(255, 255, 255, 200);
    visual.tintColour = objectColour(10, 20, 30, 40);
    visual.overlayBaseSize = 2.0f;
    TexturedQuadShape picture;
    SceneOverlaySprite tag;
    TexturedQuadShape* image = &picture;
    tag.addChild(image);
    tag.setScale(0.5f);
    int key = 0;
    WorldObjectModel entering;
    entering.object = &key;
    entering.view = &crate.view;
    entering.rowKind = 6;
    entering.withCard = false;
    entering.visual = &visual;
    entering.overlay = &tag;
    SceneNode* node = world.addObjectModel(entering, false);
    ASSERT_NE(node, nullptr);
    tag.setVisible(false);
    // The static crate stands at logic (0, 0): the camera 7000 units above it.
    drawObjectFrame(world, {0.0f, 0.0f, 7000.0f});
    const float size = 2.0f * 1.5f * 12000.0f / 7000.0f; // 5.14
    EXPECT_TRUE(tag.isVisible());
    EXPECT_EQ(tag.pixelSize, 6);
    EXPECT_NEAR(world.modelCards().objects[0].size, size, 1e-3f);
    EXPECT_NEAR(tag.getMatrix().a, 0.5f * size, 1e-3f);
    const ColorTransform& shown = tag.getColorTransform();
    EXPECT_EQ(shown.multiplyRed, 10);
    EXPECT_EQ(shown.multiplyGreen, 20);
    EXPECT_EQ(shown.multiplyBlue, 30);
    EXPECT_EQ(shown.multiplyAlpha, 40);
    EXPECT_EQ(shown.addRed, 0);

    visual.displayColour.multiplyAlpha = 0;
    drawObjectFrame(world, {0.0f, 0.0f, 7000.0f});
    EXPECT_FALSE(tag.isVisible());
    EXPECT_EQ(node->flags & SceneNode::kDrawn, 0);
    // At the camera itself the overlay is hidden rather than sized by a division by zero.
    visual.displayColour.multiplyAlpha = 255;
    drawObjectFrame(world, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(tag.isVisible());
}

// Each frame the objects are walked in their visuals' draw order, every visual collects its skinning once,
// and a second model takes the first one's render matrix turned a quarter about x (its y axis to z).
TEST(WorldObjects, ObjectsAreSortedByDrawOrderAndTheSecondModelFollowsTheFirst) {
    WorldView world(1024.0f, 576.0f);
    StaticObjectModel models[3];
    StaticObjectModel banner;
    CountingObjectVisual visuals[3];
    int keys[3] = {};
    const int32_t orders[3] = {5, 1, 3};
    for (int i = 0; i < 3; ++i) {
        visuals[i].hasDisplayObject = true;
        visuals[i].drawOrder = orders[i];
        WorldObjectModel entering;
        entering.object = &keys[i];
        entering.view = &models[i].view;
        entering.secondView = i == 0 ? &banner.view : nullptr;
        entering.logicX = 300 * i;
        entering.rowKind = 13;
        entering.visual = &visuals[i];
        ASSERT_NE(world.addObjectModel(entering, false), nullptr);
    }
    drawObjectFrame(world, {0.0f, 0.0f, 5000.0f});
    const auto& objects = world.modelCards().objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].object, &keys[1]);
    EXPECT_EQ(objects[1].object, &keys[2]);
    EXPECT_EQ(objects[2].object, &keys[0]);
    EXPECT_EQ(world.objectReorderFrames(), 1);
    for (const CountingObjectVisual& v : visuals) EXPECT_EQ(v.collected, 1);
    const WorldModelCards::ObjectEntry& first = objects[2];
    ASSERT_NE(first.secondNode, nullptr);
    const Vector3 up = first.secondNode->renderMatrix.transformDirection({0.0f, 1.0f, 0.0f});
    const Vector3 expected = first.node->renderMatrix.transformDirection({0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(up.x, expected.x, 1e-3f);
    EXPECT_NEAR(up.y, expected.y, 1e-3f);
    EXPECT_NEAR(up.z, expected.z, 1e-3f);
    EXPECT_NEAR(first.secondNode->renderMatrix.m[12], first.node->renderMatrix.m[12], 1e-3f);
    drawObjectFrame(world, {0.0f, 0.0f, 5000.0f});
    EXPECT_EQ(world.objectReorderFrames(), 1) << "already in order";
    for (const CountingObjectVisual& v : visuals) EXPECT_EQ(v.collected, 2);
}

// The markers' focus: in game mode 5 the last object carrying a marker; otherwise the last object of the
// local player's team; outside battles the last object of all. It leaves with its object.
TEST(WorldObjects, TheFocusObjectIsTheLastMarkedOrOwnTeamObject) {
    struct Case {
        int32_t gameMode;
        bool ownTeam[3];
        bool marker[3];
        int focus; // -1: none
    };
    const Case cases[] = {
        {5, {true, true, false}, {false, true, false}, 1},
        {5, {true, true, false}, {false, false, false}, 1}, // no marker: the last of the own team
        {2, {true, false, true}, {true, false, false}, 2},  // markers count in mode 5 only
        {2, {false, false, false}, {false, false, false}, -1},
        {-1, {false, false, false}, {false, false, false}, 2}, // outside battles every object counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameMode);
        WorldView world(1024.0f, 576.0f);
        world.gameMode = c.gameMode;
        StaticObjectModel models[3];
        WorldObjectVisual visuals[3];
        int keys[3] = {};
        SceneNode* nodes[3] = {};
        for (int i = 0; i < 3; ++i) {
            visuals[i].hasDisplayObject = true;
            visuals[i].ownTeam = c.ownTeam[i];
            visuals[i].carriesMarker = c.marker[i];
            visuals[i].drawOrder = i;
            WorldObjectModel entering;
            entering.object = &keys[i];
            entering.view = &models[i].view;
            entering.rowKind = 13;
            entering.visual = &visuals[i];
            nodes[i] = world.addObjectModel(entering, false);
        }
        drawObjectFrame(world, {0.0f, 0.0f, 5000.0f});
        EXPECT_EQ(world.focusObject(), c.focus < 0 ? nullptr : nodes[c.focus]);
        if (c.focus >= 0) {
            ASSERT_TRUE(world.removeObjectModel(&keys[c.focus]));
            EXPECT_NE(world.focusObject(), nodes[c.focus]);
        }
    }
}

// A character enters as a world object without a card: it stays shown as itself.
TEST(WorldObjects, AnObjectEnteredWithoutACardStaysShown) {
    WorldView world(1024.0f, 576.0f);
    ModelView character;
    character.node.view = &character;
    int key = 0;
    WorldObjectModel entering;
    entering.object = &key;
    entering.view = &character;
    entering.hasSkinData = true;
    entering.withCard = false;
    SceneNode* node = world.addObjectModel(entering, false);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(world.cardCount(), 0u);
    EXPECT_FALSE(world.modelCards().objects[0].drawModel) << "a skinned model is no static caster";
}

// A 10 x 10 square that records the placement of the list it is laid into.
class PlacedSquare final : public DisplayObject {
public:
    bool draw(DrawContext& context, const Matrix2x3& m, const ColorTransform&, uint32_t, float) override {
        if (const auto* sink = dynamic_cast<const MeshBatchSink*>(context.renderer->vertexSink())) placement = sink->matrix;
        context.renderer->addQuad(nullptr, 0, rectOf(m.tx, m.ty, m.tx + 10.0f, m.ty + 10.0f), {1, 1, 1, 1});
        ++draws;
        return true;
    }
    Matrix4 placement;
    int draws = 0;
};

// Each frame the sprites in the world are laid into their layer of the main sprite scene at their place, on
// the fixed basis or the camera-facing one (scaled); both scenes' lists with strips make the world's 2-D
// draw list, the main layers' starts remembered; the list is drawn through the renderer and the scenes'
// lists emptied for the next frame.
TEST(WorldSprites, SpritesAreLaidIntoTheirLayersAndTheTwoDListKeepsTheLayersStarts) {
    WorldView world(1024.0f, 576.0f);
    VertexListSet main(7, nullptr), secondary(7, nullptr);
    main.params.axisA = {6.25f, 0.0f, 0.0f};
    main.params.axisB = {0.0f, 6.25f, 0.0f};
    main.params.frameAxisA = {0.0f, 6.25f, 0.0f}; // a camera turned a quarter
    main.params.frameAxisB = {6.25f, 0.0f, 0.0f};
    BatchRenderer renderer(nullptr);
    world.spriteScenes = {&main, &secondary};
    world.spriteRenderer = &renderer;
    PlacedSquare ground, tag, top;
    ASSERT_TRUE(world.addSpriteInWorld(&ground, 1, true));
    ASSERT_TRUE(world.addSpriteInWorld(&tag, 4, false));
    ASSERT_TRUE(world.addSpriteInWorld(&top, 6, true));
    EXPECT_FALSE(world.addSpriteInWorld(&ground, 2, true)) << "listed once";
    EXPECT_FALSE(world.addSpriteInWorld(nullptr, 1, true));
    EXPECT_FALSE(world.addSpriteInWorld(&tag, 7, true)) << "seven layers";
    ASSERT_TRUE(world.placeSpriteInWorld(&ground, {600.0f, -300.0f, 0.0f}, 2.0f));
    ASSERT_TRUE(world.placeSpriteInWorld(&tag, {0.0f, 0.0f, -90.0f}, 1.0f));
    PlacedSquare stranger;
    EXPECT_FALSE(world.placeSpriteInWorld(&stranger, {}, 1.0f)) << "not listed";
    // Something the secondary scene holds goes after all of the main scene's layers.
    PlacedSquare other;
    ASSERT_TRUE(secondary.drawSprite(&other, {0.0f, 0.0f, 0.0f}, {1, 0, 0}, {0, 1, 0}, 2, 0.0f, &renderer));

    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    EXPECT_EQ(world.lastSpritesPlaced(), 3u);
    EXPECT_EQ(ground.draws, 1);
    // Fixed basis, scaled 2, at its place: pixel (x, y) lands at place + x axisA + y axisB.
    const Vector3 corner = ground.placement.transformPoint({10.0f, 10.0f, 0.0f});
    EXPECT_NEAR(corner.x, 600.0f + 125.0f, 1e-3f);
    EXPECT_NEAR(corner.y, -300.0f + 125.0f, 1e-3f);
    // The camera-facing basis is the scene's frame axes (the camera's right and up).
    const Vector3 right = tag.placement.transformDirection({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(right.x, main.params.frameAxisA.x, 1e-4f);
    EXPECT_NEAR(right.y, main.params.frameAxisA.y, 1e-4f);
    const auto& items = world.spriteDrawList();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].layer, 1);
    EXPECT_EQ(items[1].layer, 4);
    EXPECT_EQ(items[2].layer, 6);
    EXPECT_EQ(items[3].scene, 1);
    EXPECT_EQ(items[3].layer, 2);
    const size_t starts[8] = {0, 0, 1, 1, 1, 2, 2, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(world.spriteLayerStart(i), starts[i]) << i;
    EXPECT_EQ(world.lastSpriteTriangles(), 8u) << "four squares of two triangles";
    EXPECT_EQ(world.spriteListFrames(), 1);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(main.list(i)->strips().empty());
        EXPECT_TRUE(secondary.list(i)->strips().empty());
    }
}

// A sprite in flight is turned in its basis's plane so that its x axis lies along the flight: the direction
// across the flight becomes its y axis and the flight its x axis, both of the basis's lengths, the basis's
// hand kept (the mirrored basis of the far end turns alike). A flight along the basis's own x axis, an
// `across` standing out of the plane or of no length, and a degenerate basis leave the basis as it is.
TEST(WorldSprites, AFlyingSpriteIsTurnedAlongItsFlightInItsBasissPlane) {
    struct Case {
        Vector3 a, b, across;
        Vector3 turnedA, turnedB;
    };
    const Vector3 a{6.25f, 0.0f, 0.0f}, b{0.0f, -6.25f, 0.0f};
    const float h = std::sqrt(0.5f) * 6.25f;
    const Case cases[] = {
        {a, b, {0.0f, -1.0f, 0.0f}, a, b},                                         // flying east
        {a, b, {1.0f, 0.0f, 0.0f}, {0.0f, 6.25f, 0.0f}, {6.25f, 0.0f, 0.0f}},     // flying north (up the map)
        {a, b, {0.0f, 1.0f, 0.0f}, {-6.25f, 0.0f, 0.0f}, {0.0f, 6.25f, 0.0f}},    // flying west
        {a, b, {-1.0f, -1.0f, 0.0f}, {h, -h, 0.0f}, {-h, -h, 0.0f}},              // south-east
        {a, b, {0.0f, -2.0f, 5.0f}, a, b},                                         // the part in the plane
        {a, b, {0.0f, 0.0f, 1.0f}, a, b},                                          // straight up: unturned
        {a, b, {0.0f, 0.0f, 0.0f}, a, b},                                          // standing still
        {{-6.25f, 0.0f, 0.0f}, {0.0f, 6.25f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-6.25f, 0.0f, 0.0f}, {0.0f, 6.25f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const BillboardBasis turned = WorldView::turnedBasis(c.a, c.b, c.across);
        SCOPED_TRACE(testing::Message() << c.across.x << "," << c.across.y << "," << c.across.z);
        EXPECT_NEAR(turned.axisA.x, c.turnedA.x, 1e-4f);
        EXPECT_NEAR(turned.axisA.y, c.turnedA.y, 1e-4f);
        EXPECT_NEAR(turned.axisA.z, c.turnedA.z, 1e-4f);
        EXPECT_NEAR(turned.axisB.x, c.turnedB.x, 1e-4f);
        EXPECT_NEAR(turned.axisB.y, c.turnedB.y, 1e-4f);
        EXPECT_NEAR(turned.axisB.z, c.turnedB.z, 1e-4f);
    }

    // In the frame: a listed sprite turned toward the west is drawn with its x axis pointing west, and
    // turned back it is drawn on the fixed basis again; a sprite not listed cannot be turned.
    WorldView world(1024.0f, 576.0f);
    VertexListSet main(7, nullptr), secondary(7, nullptr);
    main.params.axisA = a;
    main.params.axisB = b;
    BatchRenderer renderer(nullptr);
    world.spriteScenes = {&main, &secondary};
    world.spriteRenderer = &renderer;
    PlacedSquare flying, stranger;
    ASSERT_TRUE(world.addSpriteInWorld(&flying, 1, true));
    ASSERT_TRUE(world.placeSpriteInWorld(&flying, {600.0f, -300.0f, 0.0f}, 1.0f));
    ASSERT_TRUE(world.turnSpriteInWorld(&flying, {0.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(world.turnSpriteInWorld(&stranger, {0.0f, 1.0f, 0.0f}));
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    Vector3 right = flying.placement.transformDirection({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(right.x, -6.25f, 1e-3f);
    EXPECT_NEAR(right.y, 0.0f, 1e-3f);
    ASSERT_TRUE(world.turnSpriteInWorld(&flying, {}));
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    right = flying.placement.transformDirection({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(right.x, 6.25f, 1e-3f);
}

// A hidden sprite or one at a place that is not a number is left out; a sprite taken out is no longer laid;
// without sprite scenes nothing is laid or drawn.
TEST(WorldSprites, HiddenUnplacedAndRemovedSpritesAreLeftOut) {
    WorldView world(1024.0f, 576.0f);
    PlacedSquare hidden, lost, gone;
    ASSERT_TRUE(world.addSpriteInWorld(&hidden, 0, true));
    ASSERT_TRUE(world.addSpriteInWorld(&lost, 0, true));
    ASSERT_TRUE(world.addSpriteInWorld(&gone, 0, true));
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    EXPECT_EQ(world.lastSpritesPlaced(), 0u) << "no sprite scenes";
    EXPECT_EQ(world.spriteListFrames(), 0);

    VertexListSet main(7, nullptr), secondary(7, nullptr);
    BatchRenderer renderer(nullptr);
    world.spriteScenes = {&main, &secondary};
    world.spriteRenderer = &renderer;
    hidden.setVisible(false);
    world.placeSpriteInWorld(&lost, {std::nanf(""), 0.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(world.removeSpriteInWorld(&gone));
    EXPECT_FALSE(world.removeSpriteInWorld(&gone));
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    EXPECT_EQ(world.lastSpritesPlaced(), 0u);
    EXPECT_EQ(hidden.draws + lost.draws + gone.draws, 0);
    EXPECT_TRUE(world.spriteDrawList().empty());
    EXPECT_EQ(world.spritesInWorld().size(), 2u);
}

// Particle effects in the world are listed once each on a layer 0 .. 6; every frame their live particles are
// laid into the main sprite scene after the sprites, and an effect taken out is laid no more.
TEST(WorldParticles, ListedEffectsAreLaidEachFrameUntilTakenOut) {
    EmitterSettings emitter;
    emitter.maxParticles = 2;
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 2});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 1.0f;
    EffectInstance live(emitter, visual);
    live.update(1.0f / 60.0f);
    EffectInstance idle(EmitterSettings{}, visual); // nothing emitted: nothing to lay

    WorldView world(1024.0f, 576.0f);
    EXPECT_TRUE(world.addParticlesInWorld(&live, 5));
    EXPECT_TRUE(world.addParticlesInWorld(&idle, 0));
    EXPECT_FALSE(world.addParticlesInWorld(&live, 2)) << "listed once";
    EXPECT_FALSE(world.addParticlesInWorld(nullptr, 0));
    EXPECT_FALSE(world.addParticlesInWorld(&idle, 7)) << "seven layers";
    EXPECT_FALSE(world.addParticlesInWorld(&idle, -1));
    ASSERT_EQ(world.particlesInWorld().size(), 2u);
    EXPECT_EQ(world.particlesInWorld()[0].layer, 5) << "the first layer stays";
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    EXPECT_EQ(world.lastParticleQuads(), 0u) << "no sprite scenes";

    VertexListSet main(7, nullptr), secondary(7, nullptr);
    BatchRenderer renderer(nullptr);
    world.spriteScenes = {&main, &secondary};
    world.spriteRenderer = &renderer;
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    EXPECT_EQ(world.lastParticleQuads(), 2u);
    ASSERT_TRUE(world.removeParticlesInWorld(&live));
    EXPECT_FALSE(world.removeParticlesInWorld(&live));
    drawObjectFrame(world, {0.0f, 0.0f, 3000.0f});
    EXPECT_EQ(world.lastParticleQuads(), 0u);
    EXPECT_EQ(world.particlesInWorld().size(), 1u);
}

// The texture and draw state of every shape the sprite renderer is handed.
struct ShapeLog final : StripMeshSink {
    struct Shape {
        std::shared_ptr<GpuTexture> texture;
        uint32_t state = 0;
    };
    std::vector<Shape> shapes;
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t state, const QuadRect&) override {
        shapes.push_back({texture, state});
        return true;
    }
    void announceQuad() override {}
    void announceStrip(int) override {}
    void addVertex(float, float, float, float, const std::array<float, 4>&) override {}
};

// The particles in the world are drawn with the texture of their image, made on the frame's device and
// kept from frame to frame; a frame without a device draws them as flat quads.
TEST(WorldParticles, ParticlesAreDrawnWithTheTextureOfTheirImage) {
    EmitterSettings emitter;
    emitter.maxParticles = 2;
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 2});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 1.0f;
    visual.image = "spark";
    EffectInstance sparks(emitter, visual);
    sparks.update(1.0f / 60.0f);

    WorldView world(1024.0f, 576.0f);
    VertexListSet main(7, nullptr), secondary(7, nullptr);
    BatchRenderer renderer(nullptr);
    ShapeLog log;
    renderer.setVertexSink(&log);
    world.spriteScenes = {&main, &secondary};
    world.spriteRenderer = &renderer;
    ASSERT_TRUE(world.addParticlesInWorld(&sparks, 2));
    const std::shared_ptr<ql3dContext> device = createNullContext();
    const Matrix4 projection = Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f);

    std::shared_ptr<GpuTexture> first;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        log.shapes.clear();
        world.draw(objectViewFrom({0.0f, 0.0f, 3000.0f}), projection, 0.016f, device, nullptr);
        EXPECT_EQ(world.lastParticleQuads(), 2u);
        ASSERT_FALSE(log.shapes.empty());
        for (const ShapeLog::Shape& shape : log.shapes) {
            ASSERT_NE(shape.texture, nullptr) << "a flat quad";
            EXPECT_EQ(shape.texture->device(), device);
            EXPECT_EQ(shape.state, BatchParticleSink::kTexturedMaterial);
            if (first == nullptr) first = shape.texture;
            EXPECT_EQ(shape.texture, first) << "one texture for the image, kept between frames";
        }
    }

    log.shapes.clear();
    world.draw(objectViewFrom({0.0f, 0.0f, 3000.0f}), projection, 0.016f, nullptr, nullptr);
    ASSERT_FALSE(log.shapes.empty());
    for (const ShapeLog::Shape& shape : log.shapes) {
        EXPECT_EQ(shape.texture, nullptr);
        EXPECT_EQ(shape.state, BatchParticleSink::kFlatMaterial);
    }
}

} // namespace
} // namespace ql
