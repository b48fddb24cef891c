#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CharacterInWorld.h"
#include "GlTestSupport.h"
#include "LogCapture.h"
#include "SampleDataTest.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/ObjectVisuals.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "core/Task.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelMaterial.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/ImagePixels.h"
#include "render/MeshSkinBinding.h"
#include "render/TextureSlot.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/ModelHolder.h"
#include "ui/ClipHolder.h"
#include "ui/TextureResources.h"
#include "views3d/ModelCards.h"
#include "views3d/WorldView.h"

// The drawn side of the characters' models: the skin that the pose job fills, the model's node in the
// world view, the camera that puts the 3-D world under the battle's 2-D layers, and the pixels on Mesa.

namespace ql::test {
namespace {

class CharacterModelDrawTest : public SampleModelDataTest {
protected:
    static void SetUpTestSuite() {
        CharacterModelSet::setTextureRoot(sourcePath("content"));
        SampleModelDataTest::SetUpTestSuite();
    }
};

Vector3 drawTestCorner(const CharacterSkinPiece& piece, size_t corner) {
    float xyz[3];
    std::memcpy(xyz, piece.vertices.data() + corner * CharacterModelSkin::kVertexBytes, sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// The archer's column (models/character.qlm): three rings at heights 0, 1 and 2, the bottom ring on joint
// "root", the middle one half on each, the top one on "upper". Turning "upper" moves the top ring as its
// joint matrix says and leaves the bottom ring where it is.
TEST_F(CharacterModelDrawTest, TheSkinFollowsThePosedSkeleton) {
    CharacterModel model(nullptr, character("archer"), nullptr);
    const CharacterModelSkin& skin = model.skin();
    ASSERT_EQ(skin.pieces.size(), 1u);
    const CharacterSkinPiece& piece = skin.pieces[0];
    EXPECT_EQ(skin.corners(), 60u); // 16 side triangles and 4 cap triangles
    EXPECT_FALSE(piece.jointWords.empty());
    EXPECT_NE(piece.material, nullptr);
    Skeleton* skeleton = model.model()->skeleton.get();
    ASSERT_NE(skeleton, nullptr);
    int32_t upper = -1;
    ASSERT_NE(skeleton->findNode(String("upper"), &upper), nullptr);
    const Matrix4 restUpper = skeleton->nodes[static_cast<size_t>(upper)].worldMatrix;
    // Bound at rest: every corner where the file has it.
    for (size_t c = 0; c < piece.positions.size(); ++c) {
        const Vector3 at = drawTestCorner(piece, c);
        EXPECT_NEAR(at.x, piece.positions[c].x, 1e-4f);
        EXPECT_NEAR(at.y, piece.positions[c].y, 1e-4f);
        EXPECT_NEAR(at.z, piece.positions[c].z, 1e-4f);
    }
    // "upper" turned a quarter about z.
    SkeletonNode& node = skeleton->nodes[static_cast<size_t>(upper)];
    node.worldMatrix = restUpper * Matrix4::rotationDegrees(Vector3{0, 0, 1}, 90.0f);
    const uint64_t before = skin.version;
    const_cast<CharacterModelSkin&>(skin).update(skeleton);
    EXPECT_EQ(skin.version, before + 1);
    const Matrix4 turn = node.worldMatrix * restUpper.inverted();
    struct Ring {
        float height;
        bool moves;
    };
    for (const Ring ring : {Ring{0.0f, false}, Ring{2.0f, true}}) {
        size_t seen = 0;
        for (size_t c = 0; c < piece.positions.size(); ++c) {
            if (std::fabs(piece.positions[c].y - ring.height) > 1e-4f) continue;
            ++seen;
            const Vector3 expected = ring.moves ? turn.transformPoint(piece.positions[c]) : piece.positions[c];
            const Vector3 at = drawTestCorner(piece, c);
            EXPECT_NEAR(at.x, expected.x, 1e-3f) << ring.height;
            EXPECT_NEAR(at.y, expected.y, 1e-3f) << ring.height;
            EXPECT_NEAR(at.z, expected.z, 1e-3f) << ring.height;
        }
        EXPECT_GT(seen, 0u) << ring.height;
    }
    EXPECT_TRUE(piece.bounds.isValid());
}

// The archer's skinned piece binds its mesh's bones to the skeleton's nodes of their names once, as it is
// built; every pose then fills the binding, whose skinning matrices are the ones the corners moved by.
TEST_F(CharacterModelDrawTest, TheSkinnedPieceBindsItsBonesToTheSkeletonByName) {
    CharacterModel model(nullptr, character("archer"), nullptr);
    const CharacterModelSkin& skin = model.skin();
    ASSERT_EQ(skin.pieces.size(), 1u);
    const CharacterSkinPiece& piece = skin.pieces[0];
    ASSERT_NE(piece.binding, nullptr);
    Skeleton* skeleton = model.model()->skeleton.get();
    ASSERT_NE(skeleton, nullptr);
    const SkinBinding& binding = *piece.binding;
    EXPECT_EQ(binding.unboundBones, 0u);
    ASSERT_EQ(binding.boneCount, 2);
    std::vector<String> boneNodes;
    for (const SkinBinding::Bone& bone : binding.bones) {
        ASSERT_GE(bone.nodeIndex, 0);
        ASSERT_LT(static_cast<size_t>(bone.nodeIndex), skeleton->nodes.size());
        boneNodes.push_back(skeleton->nodes[static_cast<size_t>(bone.nodeIndex)].name);
    }
    EXPECT_NE(std::find(boneNodes.begin(), boneNodes.end(), String("root")), boneNodes.end());
    EXPECT_NE(std::find(boneNodes.begin(), boneNodes.end(), String("upper")), boneNodes.end());
    const uint32_t posesBefore = binding.poses;
    int32_t upper = -1;
    ASSERT_NE(skeleton->findNode(String("upper"), &upper), nullptr);
    SkeletonNode& node = skeleton->nodes[static_cast<size_t>(upper)];
    node.worldMatrix = node.worldMatrix * Matrix4::fromTranslation(0.0f, 0.0f, 5.0f);
    const_cast<CharacterModelSkin&>(skin).update(skeleton);
    EXPECT_EQ(binding.poses, posesBefore + 1);
    for (size_t j = 0; j < binding.bones.size(); ++j) {
        SCOPED_TRACE(j);
        const Matrix4 expected = skeleton->nodes[static_cast<size_t>(binding.bones[j].nodeIndex)].worldMatrix *
                                 binding.bones[j].boneMatrix;
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(binding.skinMatrices[j].m[k], expected.m[k], 1e-5f);
    }
    // A skin built without a skeleton binds nothing and keeps its bind pose.
    AssembledModel bare;
    bare.resource = model.model()->resource;
    bare.parts = model.model()->parts;
    CharacterModelSkin unposed;
    unposed.build(bare);
    ASSERT_EQ(unposed.pieces.size(), 1u);
    EXPECT_EQ(unposed.pieces[0].binding, nullptr);
    unposed.update(nullptr);
    for (size_t c = 0; c < unposed.pieces[0].positions.size(); ++c) {
        const Vector3 at = drawTestCorner(unposed.pieces[0], c);
        EXPECT_NEAR(at.x, unposed.pieces[0].positions[c].x, 1e-4f);
        EXPECT_NEAR(at.y, unposed.pieces[0].positions[c].y, 1e-4f);
        EXPECT_NEAR(at.z, unposed.pieces[0].positions[c].z, 1e-4f);
    }
}

// A hand-made rigid mesh whose index group names a vertex it lacks and claims more triangles than its
// bytes hold: only the whole, valid triangle is drawn; the rigid piece follows its mesh's own transform.
TEST_F(CharacterModelDrawTest, ADamagedMeshIsCutNotRead) {
    ModelResource resource;
    auto mesh = std::make_unique<ModelMesh>();
    mesh->name = String("plate");
    mesh->transform = Matrix4::fromTranslation(10.0f, 0.0f, 0.0f);
    auto positions = std::make_unique<VertexStream>();
    positions->name = String("POSITION");
    positions->componentCount = 3;
    positions->vertexCount = 3;
    positions->floats = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh->streams.push_back(std::move(positions));
    struct Case {
        std::vector<uint32_t> indices;
        int32_t claimed;
        size_t corners;
    };
    const Case cases[] = {
        {{0, 1, 2, 0, 1, 7}, 2, 3},  // the second triangle names vertex 7
        {{0, 1, 2}, 100, 3},         // 100 claimed, one held
        {{0, 1}, 1, 0},              // not even one whole triangle
    };
    for (const Case& c : cases) {
        auto group = std::make_unique<IndexGroup>();
        group->triangleCount = c.claimed;
        group->data.resize(c.indices.size() * 4);
        std::memcpy(group->data.data(), c.indices.data(), group->data.size());
        mesh->indexGroups.push_back(std::move(group));
    }
    resource.addMesh(std::move(mesh));
    AssembledModel model;
    model.resource = &resource;
    AssembledPart part;
    part.meshNames.push_back(String("plate"));
    model.parts.push_back(part);
    CharacterModelSkin skin;
    skin.build(model);
    ASSERT_EQ(skin.pieces.size(), 2u); // the empty group gives no piece
    for (const CharacterSkinPiece& piece : skin.pieces) {
        EXPECT_EQ(piece.positions.size(), 3u);
        EXPECT_EQ(piece.vertices.size(), 3 * CharacterModelSkin::kVertexBytes);
    }
    skin.update(nullptr);
    EXPECT_NEAR(drawTestCorner(skin.pieces[0], 1).x, 11.0f, 1e-5f);
}

// The model's node is in the world's character layer while the drawn side lives, and leaves it with it;
// a world that goes first leaves the node nothing to point at.
TEST_F(CharacterModelDrawTest, TheDrawnSideLeavesTheWorldWithItsModel) {
    WorkerPool pool(1, "model-draw-test");
    auto world = std::make_shared<WorldView>(64.0f, 64.0f, false, &pool);
    {
        CharacterModelDraw draw;
        EXPECT_FALSE(draw.attach(nullptr));
        ASSERT_TRUE(draw.attach(world));
        EXPECT_TRUE(draw.attach(world)); // again: no second entry
        EXPECT_EQ(world->scene(CharacterModelDraw::kLayer).nodes.size(), 1u);
        EXPECT_TRUE(draw.attached());
        EXPECT_FALSE(draw.drawable()); // nothing made without a device
    }
    EXPECT_TRUE(world->scene(CharacterModelDraw::kLayer).nodes.empty());
    auto draw = std::make_unique<CharacterModelDraw>();
    ASSERT_TRUE(draw->attach(world));
    world.reset();
    EXPECT_FALSE(draw->attached());
    draw.reset();
}

// A character is one of the world's objects, shown as itself (no card) on the world's node, which takes its
// placement and visibility; its ground overlay lies in the world at its place while it has one, and both
// leave the world with the drawn side.
TEST_F(CharacterModelDrawTest, TheCharacterIsAWorldObjectWithItsGroundOverlay) {
    WorkerPool pool(1, "model-draw-test");
    auto world = std::make_shared<WorldView>(64.0f, 64.0f, false, &pool);
    Sprite ring, other;
    {
        CharacterModelDraw draw;
        draw.setGroundSprite(&ring, 0.0f, 0.0f, 1.0f); // not attached: nowhere to lie
        EXPECT_EQ(draw.groundSprite(), nullptr);
        ASSERT_TRUE(draw.attach(world));
        const WorldModelCards& cards = world->modelCards();
        ASSERT_EQ(cards.objects.size(), 1u);
        EXPECT_EQ(cards.objects[0].node, draw.worldNode());
        EXPECT_EQ(cards.objects[0].card, nullptr);
        EXPECT_EQ(cards.objects[0].visual, &draw.worldVisual());
        EXPECT_EQ(draw.worldNode()->scene, &world->scene(WorldView::kObjectScene));
        draw.place(600.0f, 300.0f, 10.0f, 90.0f, 2.0f, Matrix4::identity());
        EXPECT_FLOAT_EQ(draw.worldNode()->position.x, 600.0f);
        EXPECT_FLOAT_EQ(draw.worldNode()->position.y, -300.0f);
        EXPECT_FLOAT_EQ(draw.worldNode()->position.z, -6.0f);
        draw.setShown(false);
        EXPECT_FALSE(draw.worldNode()->isVisible());

        draw.setGroundSprite(&ring, 600.0f, 300.0f, 1.5f);
        ASSERT_EQ(world->spritesInWorld().size(), 1u);
        const WorldView::SpriteInWorld& lying = world->spritesInWorld()[0];
        EXPECT_EQ(lying.object, &ring);
        EXPECT_TRUE(lying.fixedBasis);
        EXPECT_EQ(lying.position, (Vector3{600.0f, -300.0f, 0.0f}));
        EXPECT_FLOAT_EQ(lying.scale, 1.5f);
        draw.setGroundSprite(&other, 0.0f, 0.0f, 1.0f); // another overlay takes its place
        ASSERT_EQ(world->spritesInWorld().size(), 1u);
        EXPECT_EQ(world->spritesInWorld()[0].object, &other);
        draw.setGroundSprite(nullptr, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(world->spritesInWorld().empty());
        draw.setGroundSprite(&ring, 0.0f, 0.0f, 1.0f);
    }
    EXPECT_TRUE(world->modelCards().objects.empty());
    EXPECT_TRUE(world->spritesInWorld().empty()) << "no overlay left behind for a model that is gone";
}

// A body turned along its flight is placed by a quaternion: the node takes the place, the turn, the scale
// and the lowering along its depth; a broken or zero turn leaves it unturned.
TEST(CharacterModelDrawTurned, ABodyIsPlacedTurnedScaledAndLowered) {
    const struct {
        const char* what;
        Quaternion turn;
        float rotationZ;
    } cases[] = {
        {"a quarter turn about the down axis", CharacterModel::turnAboutDown(90.0f), -90.0f},
        {"no turn yet", Quaternion{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
        {"a broken turn", Quaternion{std::nanf(""), 0.0f, 0.0f, 1.0f}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterModelDraw draw;
        draw.placeTurned(600.0f, 300.0f, 100.0f, c.turn, 330.0f, -12.0f, Matrix4::identity());
        const SceneNode& node = draw.view().node;
        EXPECT_FLOAT_EQ(node.position.x, 600.0f);
        EXPECT_FLOAT_EQ(node.position.y, -300.0f);
        EXPECT_FLOAT_EQ(node.position.z, -60.0f);
        EXPECT_FLOAT_EQ(node.scale.x, 330.0f);
        EXPECT_FLOAT_EQ(node.offsetZ, -12.0f);
        EXPECT_NEAR(node.rotationZ, c.rotationZ, 1e-3f);
        EXPECT_NEAR(node.rotationX, 0.0f, 1e-3f);
        EXPECT_NEAR(node.rotationY, 0.0f, 1e-3f);
    }
}

// The world's camera puts a logic point where the world layer shows it, and heights up the screen.
TEST(CharacterModelCamera, TheWorldCameraMatchesTheWorldLayer) {
    Matrix2x3 camera;
    camera.a = camera.d = 0.88f;
    camera.tx = -120.0f;
    camera.ty = 35.0f;
    const float w = 256.0f, h = 144.0f;
    const Matrix4 projection = BattleViewLayers::worldProjection(camera, w, h);
    struct Case {
        float x, y, z;
    };
    for (const Case c : {Case{600, 900, 0}, Case{0, 0, 0}, Case{3000, 150, 0}}) {
        const Vector3 clip = projection.transformPoint({c.x, -c.y, -0.6f * c.z});
        EXPECT_NEAR((clip.x + 1.0f) * 0.5f * w, camera.tx + camera.a * BattleViewLayers::kUnitsX * c.x, 1e-2f);
        EXPECT_NEAR((1.0f - clip.y) * 0.5f * h, camera.ty + camera.d * BattleViewLayers::kUnitsY * c.y, 1e-2f);
        EXPECT_GT(clip.z, -1.0f);
        EXPECT_LT(clip.z, 1.0f);
        // Raised by 100 (the models' up is -z): higher on the screen and nearer.
        const Vector3 raised = projection.transformPoint({c.x, -c.y, -100.0f});
        EXPECT_GT(raised.y, clip.y);
        EXPECT_LT(raised.z, clip.z);
    }
}

// Seen from the far end the world turns round with the world layer: a logic point stands where the layer
// shows it, from the map's far edges, and heights still go up the screen.
TEST(CharacterModelCamera, TheMirroredWorldCameraMatchesTheMirroredWorldLayer) {
    Matrix2x3 camera;
    camera.a = camera.d = 0.88f;
    camera.tx = -420.0f;
    camera.ty = -600.0f;
    const float w = 256.0f, h = 144.0f, mapW = 6000.0f, mapH = 9000.0f;
    const Matrix4 projection = BattleViewLayers::worldProjection(camera, w, h, true, mapW, mapH);
    struct Case {
        float x, y;
    };
    for (const Case c : {Case{600, 900}, Case{0, 0}, Case{3000, 8850}}) {
        const Vector3 clip = projection.transformPoint({c.x, -c.y, 0.0f});
        EXPECT_NEAR((clip.x + 1.0f) * 0.5f * w, camera.tx + camera.a * BattleViewLayers::kUnitsX * (mapW - c.x), 1e-2f);
        EXPECT_NEAR((1.0f - clip.y) * 0.5f * h, camera.ty + camera.d * BattleViewLayers::kUnitsY * (mapH - c.y), 1e-2f);
        EXPECT_GT(clip.z, -1.0f);
        EXPECT_LT(clip.z, 1.0f);
        const Vector3 raised = projection.transformPoint({c.x, -c.y, -100.0f});
        EXPECT_GT(raised.y, clip.y);
        EXPECT_LT(raised.z, clip.z);
        // A step south goes up the screen from the far end: farther from the viewer.
        const Vector3 farther = projection.transformPoint({c.x, -(c.y + 300.0f), 0.0f});
        EXPECT_GT(farther.z, clip.z);
    }
}

// Characters drawn as models lose their discs, not their gauges.
TEST(CharacterModelCamera, ACharacterDrawnAsAModelLosesOnlyItsDisc) {
    BattleViewLayers layers(false, false);
    BattleViewFrame frame;
    for (int32_t id : {7, 8, 9}) {
        BattleViewCharacter c;
        c.id = id;
        c.x = 300 * id;
        c.y = 300;
        c.gauge = 0.5f;
        frame.characters.push_back(c);
    }
    struct Case {
        std::vector<int32_t> modelled;
        std::array<bool, 3> discs;
    };
    const Case cases[] = {{{}, {true, true, true}}, {{8}, {true, false, true}}, {{7, 9, 42}, {false, true, false}}};
    for (const Case& c : cases) {
        layers.modelCharacterIds = c.modelled;
        layers.update(frame);
        int32_t left = 0;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(layers.characterDiscs[i].isVisible(), c.discs[i]) << i;
            EXPECT_TRUE(layers.gaugeBars[i].isVisible()) << i;
            left += c.discs[i] ? 0 : 1;
        }
        EXPECT_EQ(layers.discsLeftOut, left);
    }
}

Material* drawTestMaterials(void* user, const CharacterSkinPiece& piece, const std::shared_ptr<ql3dContext>& device) {
    return static_cast<CharacterModelSet*>(user)->materialForDraw(piece, device);
}

// The battle's world projection for a square frame of `side` pixels, `zoom` frame pixels to a world-layer
// unit, that shows logic point (600, 900) at frame pixel (x, y).
Matrix4 drawTestProjection(uint32_t side, float x, float y, float zoom) {
    Matrix2x3 camera;
    camera.a = camera.d = zoom;
    camera.tx = x - 600.0f * BattleViewLayers::kUnitsX * zoom;
    camera.ty = y - 900.0f * BattleViewLayers::kUnitsY * zoom;
    return BattleViewLayers::worldProjection(camera, side, side);
}

// The world drawn through `projection` into a square frame cleared to opaque black: the draws made, the frame.
std::pair<uint32_t, RgbaImage> drawTestWorldFrame(const std::shared_ptr<GlContext>& device, WorldView& world,
                                                  uint32_t side, const Matrix4& projection) {
    return drawIntoClearedFrame(*device, side, [&](ql3dRenderEncoder& encoder) {
        encoder.setViewport(0, 0, side, side, 0, 1);
        return world.draw(Matrix4{}, projection, 0.0f, device, &encoder);
    });
}

// Whether anything was drawn at pixel (x, y) of a frame cleared to black.
bool drawTestLit(const RgbaImage& image, uint32_t x, uint32_t y) {
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
    return (image.pixels[at] | image.pixels[at + 1] | image.pixels[at + 2]) != 0;
}

// The pixels of a frame cleared to black that anything was drawn on.
size_t drawTestLitPixels(const RgbaImage& image) {
    size_t lit = 0;
    for (size_t at = 0; at + 3 < image.pixels.size(); at += 4) {
        lit += (image.pixels[at] | image.pixels[at + 1] | image.pixels[at + 2]) != 0 ? 1 : 0;
    }
    return lit;
}

// On Mesa: the archer's model, skinned and drawn with its material and texture through the world view
// with the battle's camera, covers pixels just above its character's screen place and nothing far away.
TEST_F(CharacterModelDrawTest, TheModelIsDrawnWhereItsCharacterStands) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    WorkerPool pool(1, "model-draw-image");
    {
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelSet materials;
        CharacterModel model(nullptr, character("archer"), nullptr);
        model.draw = std::make_unique<CharacterModelDraw>();
        ASSERT_TRUE(model.draw->attach(world));
        const Matrix4 base = model.model()->parts.front().baseMatrix;
        model.draw->place(600.0f, 900.0f, 0.0f, 0.0f, model.scale, base);
        ASSERT_TRUE(model.draw->prepare(model.skin(), device, &drawTestMaterials, &materials));
        EXPECT_EQ(model.draw->meshCount(), 1u);
        // A tile's worth of logic units at the middle of the frame; the character stands at (32, 48) from
        // the top.
        const auto frame = drawTestWorldFrame(device, *world, kSide, drawTestProjection(kSide, 32.0f, 48.0f, 0.5f));
        EXPECT_EQ(frame.first, 1u);
        const auto lit = [&](uint32_t x, uint32_t y) { return drawTestLit(frame.second, x, y); };
        int covered = 0;
        for (uint32_t y = 38; y < 48; ++y) covered += lit(32, y) ? 1 : 0;
        EXPECT_GE(covered, 8); // the column rises from its feet
        EXPECT_FALSE(lit(4, 4));
        EXPECT_FALSE(lit(60, 60));
        EXPECT_FALSE(lit(32, 56)); // below the feet
    }
    device->shutdown();
}

// On Mesa: the colour the character's visual gives its 3-D model reaches the drawn pixels: a hit flash
// turns the archer red, a red tint takes the green and blue out of it.
TEST_F(CharacterModelDrawTest, TheVisualsTintAndHitFlashColourTheDrawnModel) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    struct Case {
        const char* name;
        float hitFlash;
        CharacterVisual::Tint tint;
    } cases[] = {{"plain", 0.0f, {1.0f, 1.0f, 1.0f}}, {"hit", 1.0f, {1.0f, 1.0f, 1.0f}}, {"red tint", 0.0f, {1.0f, 0.0f, 0.0f}}};
    struct Seen {
        int lit = 0;
        double r = 0, g = 0, b = 0; // means over the lit pixels
    };
    std::vector<Seen> seen;
    {
        CharacterInWorld archer(character("archer"), 600, 900, kSide, "model-draw-colour");
        CharacterVisual* visual = archer.visual;
        ASSERT_NE(visual, nullptr);
        const Matrix4 projection = drawTestProjection(kSide, 32.0f, 48.0f, 0.5f);
        for (int i = 0; i < 40; ++i) { // past its appearance, standing still
            archer.frame(0.05f);
            archer.models.prepareDraws(device);
        }
        for (const Case& k : cases) {
            visual->tint = k.tint;
            visual->shown.hitFlash = k.hitFlash;
            archer.frame(0.05f);
            archer.models.prepareDraws(device);
            const auto frame = drawTestWorldFrame(device, *archer.world, kSide, projection);
            Seen s;
            const std::vector<uint8_t>& px = frame.second.pixels;
            for (size_t at = 0; at + 3 < px.size(); at += 4) {
                if ((px[at] | px[at + 1] | px[at + 2]) == 0) continue;
                ++s.lit;
                s.r += px[at];
                s.g += px[at + 1];
                s.b += px[at + 2];
            }
            if (s.lit > 0) {
                s.r /= s.lit;
                s.g /= s.lit;
                s.b /= s.lit;
            }
            seen.push_back(s);
        }
    }
    device->shutdown();
    ASSERT_EQ(seen.size(), 3u);
    const Seen& plain = seen[0];
    const Seen& hit = seen[1];
    const Seen& red = seen[2];
    ASSERT_GT(plain.lit, 8) << "the archer is drawn";
    EXPECT_EQ(hit.lit, plain.lit) << "in the same place";
    EXPECT_EQ(red.lit, plain.lit);
    EXPECT_GE(hit.r, std::min(255.0, plain.r + 100.0) - 8.0) << "the flash adds red";
    EXPECT_NEAR(hit.g, plain.g, 8.0) << "and nothing else";
    EXPECT_LT(red.g, 4.0) << "the red tint keeps no green";
    EXPECT_LT(red.b, 4.0);
    EXPECT_NEAR(red.r, plain.r, 8.0);
}

// The world drawn into a kSide x kSide frame cleared to `background` (0xRRGGBBAA) and read back.
RgbaImage drawWorldOver(const std::shared_ptr<GlContext>& device, WorldView& world, const Matrix4& projection,
                        uint32_t side, uint32_t background) {
    auto target = device->createRenderTarget(side, side, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = background;
    pass.depthAttachment.loadAction = 2;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    RgbaImage image{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
    if (encoder == nullptr) {
        ADD_FAILURE() << "no encoder";
        return image;
    }
    encoder->setViewport(0, 0, static_cast<float>(side), static_cast<float>(side), 0, 1);
    world.draw(Matrix4{}, projection, 0.0f, device, encoder.get());
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, side, side, image.pixels.data(), image.pixels.size(), side * 4));
    return image;
}

// On Mesa: the model takes its visual's alpha. Over a blue ground a visible archer covers the ground
// with the colours it has over black; one at half its visibility (alpha 0.5) shows its colours blended
// half and half with the ground; one whose colour has alpha 0 leaves the ground as it is.
TEST_F(CharacterModelDrawTest, TheModelTakesTheAlphaOfItsVisual) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    constexpr uint32_t kBlack = 0x000000FFu, kGround = 0x4080C0FFu;
    constexpr std::array<int, 3> kGroundRgb{0x40, 0x80, 0xC0};
    WorkerPool pool(1, "model-draw-alpha");
    struct Case {
        const char* name;
        int32_t visibility;  // tenths
        bool clearedAlpha;   // the drawn colour's alpha then set to 0
        uint32_t background;
    } cases[] = {{"visible over black", 10, false, kBlack},
                 {"visible", 10, false, kGround},
                 {"half visible", 5, false, kGround},
                 {"alpha 0", 10, true, kGround}};
    std::vector<RgbaImage> frames;
    std::vector<float> modelAlphas;
    {
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelSet models;
        models.setWorld(world);
        ObjectSet set;
        BattleVisualRegistry visuals(set);
        set.objects.push_back(std::make_unique<ClientCharacterObject>(character("archer")));
        auto& hero = static_cast<ClientCharacterObject&>(*set.objects.back());
        hero.id = 3;
        hero.hitPoints = hero.maxHitPoints = 1200;
        hero.setPosition(600, 900, 0);
        visuals.objectAdded(hero);
        auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
        ASSERT_NE(visual, nullptr);
        Matrix2x3 camera;
        camera.tx = 32.0f - 600.0f * BattleViewLayers::kUnitsX * 0.5f;
        camera.ty = 48.0f - 900.0f * BattleViewLayers::kUnitsY * 0.5f;
        camera.a = camera.d = 0.5f;
        const Matrix4 projection = BattleViewLayers::worldProjection(camera, kSide, kSide);
        for (int i = 0; i < 40; ++i) { // past its appearance, standing still
            visual->update(hero, 0.05f);
            models.update(set, 0, 0.05f);
            models.prepareDraws(device);
        }
        for (const Case& k : cases) {
            // No time passes: every frame shows the same pose.
            hero.visibility = k.visibility;
            visual->update(hero, 0.0f);
            models.update(set, 0, 0.0f);
            models.prepareDraws(device);
            CharacterModel* model = models.find(hero.id);
            ASSERT_NE(model, nullptr);
            if (k.clearedAlpha) model->draw->view().colour.multiplyAlpha = 0;
            modelAlphas.push_back(model->draw->view().colour.multiplyAlpha / 255.0f);
            frames.push_back(drawWorldOver(device, *world, projection, kSide, k.background));
        }
        visuals.objectRemoved(hero, hero.id);
    }
    device->shutdown();
    ASSERT_EQ(frames.size(), std::size(cases));
    EXPECT_NEAR(modelAlphas[2], 0.5f, 0.01f) << "half the visibility is half the alpha";
    const RgbaImage& overBlack = frames[0];
    const RgbaImage& visible = frames[1];
    const RgbaImage& half = frames[2];
    const RgbaImage& none = frames[3];
    int covered = 0, groundKept = 0, cleared = 0;
    int worstVisible = 0, worstHalf = 0;
    for (size_t at = 0; at + 3 < visible.pixels.size(); at += 4) {
        bool ground = true;
        for (size_t c = 0; c < 3; ++c) ground = ground && visible.pixels[at + c] == kGroundRgb[c];
        bool groundInNone = true;
        for (size_t c = 0; c < 3; ++c) groundInNone = groundInNone && none.pixels[at + c] == kGroundRgb[c];
        cleared += groundInNone ? 1 : 0;
        if (ground) {
            // Where the visible model leaves the ground, so does the faint one.
            bool halfGround = true;
            for (size_t c = 0; c < 3; ++c) halfGround = halfGround && half.pixels[at + c] == kGroundRgb[c];
            groundKept += halfGround ? 1 : 0;
            continue;
        }
        ++covered;
        for (size_t c = 0; c < 3; ++c) {
            const int model = overBlack.pixels[at + c];
            worstVisible = std::max(worstVisible, std::abs(visible.pixels[at + c] - model));
            worstHalf = std::max(worstHalf, std::abs(half.pixels[at + c] - (model + kGroundRgb[c]) / 2));
        }
    }
    const int pixels = static_cast<int>(kSide * kSide);
    ASSERT_GT(covered, 8) << "the archer is drawn";
    EXPECT_EQ(worstVisible, 0) << "a visible model covers the ground with its own colours";
    EXPECT_LE(worstHalf, 2) << "a half-visible one shows half its colours over half the ground's";
    EXPECT_EQ(groundKept, pixels - covered) << "and leaves the rest of the ground";
    EXPECT_EQ(cleared, pixels) << "a model of alpha 0 leaves the ground as it is";
}

// On Mesa: the archer drawn from its merged body (welded vertices, indexed) gives the pixels its mesh's
// triangle corners give drawn one by one (the body not taken as combined), and covers some.
TEST_F(CharacterModelDrawTest, TheMergedBodyDrawsThePixelsOfItsCorners) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    WorkerPool pool(1, "model-draw-merged");
    CharacterModelSet materials;
    CharacterModel archer(nullptr, character("archer"), nullptr);
    ASSERT_FALSE(archer.model()->parts.empty());
    std::vector<RgbaImage> images;
    for (const bool combined : {true, false}) {
        AssembledModel bare;
        bare.resource = archer.model()->resource;
        bare.parts = archer.model()->parts;
        for (AssembledPart& part : bare.parts) part.combined = part.combined && combined;
        CharacterModelSkin skin;
        skin.build(bare);
        ASSERT_FALSE(skin.pieces.empty()) << combined;
        EXPECT_EQ(skin.pieces[0].indices.empty(), !combined);
        skin.update(nullptr);
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelDraw draw;
        ASSERT_TRUE(draw.attach(world));
        draw.place(600.0f, 900.0f, 0.0f, 0.0f, archer.scale, bare.parts.front().baseMatrix);
        ASSERT_TRUE(draw.prepare(skin, device, &drawTestMaterials, &materials));
        EXPECT_EQ(draw.meshCount(), 1u);
        const auto frame = drawTestWorldFrame(device, *world, kSide, drawTestProjection(kSide, 32.0f, 48.0f, 0.5f));
        EXPECT_EQ(frame.first, 1u);
        images.push_back(frame.second);
    }
    ASSERT_EQ(images.size(), 2u);
    EXPECT_GT(drawTestLitPixels(images[0]), 10u);
    EXPECT_EQ(images[0].pixels, images[1].pixels);
    device->shutdown();
}

// The archer drawn on Mesa at three times the tile scale, every piece of `look` when one is given, skinned on
// the GPU path or on the CPU; `pose` poses it after its mesh is made (the path is chosen as the mesh is made,
// the pose taken after, as in the battle). The frame, and whether the model took the GPU path.
std::pair<RgbaImage, bool> drawTestArcher(const std::shared_ptr<GlContext>& device, const CharacterData* row, bool gpu,
                                          const ModelMaterial* look, const std::function<void(CharacterModel&)>& pose) {
    constexpr uint32_t kSide = 96;
    WorkerPool pool(1, "model-draw-posed");
    CharacterModelSet materials;
    CharacterModelDraw::setGpuSkinningAllowed(gpu);
    CharacterModel model(nullptr, row, nullptr, String(), false, look, nullptr);
    auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
    model.draw = std::make_unique<CharacterModelDraw>();
    EXPECT_TRUE(model.draw->attach(world));
    model.draw->place(600.0f, 900.0f, 0.0f, 30.0f, model.scale, model.model()->parts.front().baseMatrix);
    EXPECT_TRUE(model.draw->prepare(model.skin(), device, &drawTestMaterials, &materials));
    pose(model);
    EXPECT_TRUE(model.draw->prepare(model.skin(), device, &drawTestMaterials, &materials));
    const bool took = model.draw->gpuSkinned();
    auto frame = drawTestWorldFrame(device, *world, kSide, drawTestProjection(kSide, 48.0f, 80.0f, 1.5f));
    EXPECT_EQ(frame.first, 1u);
    CharacterModelDraw::setGpuSkinningAllowed(true);
    return {std::move(frame.second), took};
}

// The archer drawn as above with its "upper" joint turned `degrees` about z.
std::pair<RgbaImage, bool> drawTestPosedArcher(const std::shared_ptr<GlContext>& device, const CharacterData* row,
                                               bool gpu, float degrees) {
    return drawTestArcher(device, row, gpu, nullptr, [degrees](CharacterModel& model) {
        Skeleton* skeleton = model.model()->skeleton.get();
        int32_t upper = -1;
        if (skeleton != nullptr && skeleton->findNode(String("upper"), &upper) != nullptr) {
            SkeletonNode& node = skeleton->nodes[static_cast<size_t>(upper)];
            node.worldMatrix = node.worldMatrix * Matrix4::rotationDegrees(Vector3{0, 0, 1}, degrees);
        }
        const_cast<CharacterModelSkin&>(model.skin()).update(skeleton);
    });
}

// Pixels of two frames whose channels differ by more than `tolerance`.
size_t drawTestDifferingPixels(const RgbaImage& a, const RgbaImage& b, int tolerance) {
    size_t differ = 0;
    for (size_t at = 0; at + 3 < a.pixels.size() && at + 3 < b.pixels.size(); at += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a.pixels[at + c]) - int(b.pixels[at + c])) > tolerance) {
                ++differ;
                break;
            }
        }
    }
    return differ;
}

// On Mesa: the archer skinned in the vertex stage (its joint palette handed to the draw) gives the frame it
// gives skinned on the CPU, within a few edge pixels, for a pose that moves its top ring well away from
// where the rest pose draws it.
TEST_F(CharacterModelDrawTest, TheGpuSkinnedModelDrawsTheFrameOfTheCpuSkinnedOne) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    const int64_t palettesBefore = CharacterModelDraw::palettesDrawn();
    const auto [cpu, cpuTook] = drawTestPosedArcher(device, character("archer"), false, 70.0f);
    const auto [gpu, gpuTook] = drawTestPosedArcher(device, character("archer"), true, 70.0f);
    const auto [rest, restTook] = drawTestPosedArcher(device, character("archer"), false, 0.0f);
    EXPECT_FALSE(cpuTook);
    EXPECT_TRUE(gpuTook);
    EXPECT_FALSE(restTook);
    EXPECT_GT(CharacterModelDraw::palettesDrawn(), palettesBefore);
    EXPECT_GT(drawTestLitPixels(cpu), 60u);
    EXPECT_LE(drawTestDifferingPixels(cpu, gpu, 8), 4u);
    EXPECT_GT(drawTestDifferingPixels(cpu, rest, 8), 20u); // the pose shows
    device->shutdown();
}

// The archer drawn as above, every piece of a glowing look, after a pose whose gauge of `gaugeKind` is full
// (kind 1 lights the glowing pieces, another kind leaves them white); the gauge fills after the mesh is made,
// as in the battle.
std::pair<RgbaImage, bool> drawTestGlowingArcher(const std::shared_ptr<GlContext>& device, const CharacterData* row,
                                                 bool gpu, int32_t gaugeKind) {
    ModelMaterial look;
    look.flags = CharacterModel::kGlowingMeshFlags;
    return drawTestArcher(device, row, gpu, &look, [gaugeKind](CharacterModel& model) {
        model.motion.gaugeKind = gaugeKind;
        model.motion.gaugeNeeded = 100;
        model.motion.gaugeCurrent = 100;
        model.motion.ownTeam = false;
        model.evaluatePose(0.1f);
        EXPECT_GT(model.glowingPieces, 0);
    });
}

// On Mesa: a model skinned in the vertex stage keeps its bind-pose mesh, yet the glow of a full gauge, set
// on its vertex colours after the mesh was made, shows as it does skinned on the CPU.
TEST_F(CharacterModelDrawTest, TheGpuSkinnedModelShowsTheGlowOfItsGauge) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    const int64_t colourUploadsBefore = CharacterModelDraw::colourUploads();
    const auto [cpuLit, cpuTook] = drawTestGlowingArcher(device, character("archer"), false, 1);
    const auto [gpuLit, gpuTook] = drawTestGlowingArcher(device, character("archer"), true, 1);
    const auto [gpuUnlit, unlitTook] = drawTestGlowingArcher(device, character("archer"), true, 0);
    EXPECT_FALSE(cpuTook);
    EXPECT_TRUE(gpuTook);
    EXPECT_TRUE(unlitTook);
    EXPECT_EQ(CharacterModelDraw::colourUploads(), colourUploadsBefore + 1); // a white gauge changes nothing
    EXPECT_LE(drawTestDifferingPixels(cpuLit, gpuLit, 8), 4u);
    EXPECT_GT(drawTestDifferingPixels(gpuLit, gpuUnlit, 8), 20u); // the glow shows
    device->shutdown();
}

// Off Mesa (the null device answers no vertex vectors) and where the process forbids it, a model is made
// for the CPU path: its skin goes on skinning its vertices.
TEST_F(CharacterModelDrawTest, WithoutRoomInTheVertexStageTheModelIsSkinnedOnTheCpu) {
    auto device = createNullContext();
    CharacterModelSet materials;
    CharacterModel model(nullptr, character("archer"), nullptr);
    CharacterModelDraw draw;
    ASSERT_TRUE(draw.prepare(model.skin(), device, &drawTestMaterials, &materials));
    EXPECT_FALSE(draw.gpuSkinned());
    EXPECT_FALSE(model.skin().gpuPath);
    device->shutdown();
}

// The GPU path's vertices: the bind position, the palette indices of the influences read in order up to
// the first weight of 0 (a joint past the piece's own ones gives none), their weights; a rigid piece
// follows its one joint with weight 1.
TEST(CharacterSkinGpuVertices, InfluencesAreReadAsTheCpuSkinningReadsThem) {
    struct Case {
        const char* name;
        bool rigid;
        uint32_t word;
        std::array<uint16_t, 4> weights;
        std::array<float, 4> joints;
        std::array<float, 4> expectedWeights;
    };
    const Case cases[] = {
        {"two joints", false, 0x00010000u, {32768, 32768, 0, 0}, {5, 6, -1, -1}, {0.5f, 0.5f, 0, 0}},
        {"a weight after a zero is not read", false, 0x00010100u, {65535, 0, 16384, 0}, {5, -1, -1, -1},
         {65535.0f / 65536.0f, 0, 0, 0}},
        {"a joint past the piece's", false, 0x07000000u, {16384, 49152, 0, 0}, {-1, 5, -1, -1}, {0.25f, 0.75f, 0, 0}},
        {"rigid", true, 0, {0, 0, 0, 0}, {5, -1, -1, -1}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterSkinPiece piece;
        piece.positions = {{1.0f, 2.0f, 3.0f}};
        piece.vertices.assign(CharacterModelSkin::kVertexBytes, 0);
        piece.vertices[12] = 0x34; // the texture coordinates and colours are kept
        piece.vertices[23] = 0x56;
        if (!c.rigid) {
            piece.jointWords = {c.word};
            piece.weights16.assign(c.weights.begin(), c.weights.end());
        }
        piece.paletteBase = 5;
        piece.paletteJoints = c.rigid ? 1 : 2;
        const std::vector<uint8_t> out = CharacterModelSkin::gpuVertices(piece);
        ASSERT_EQ(out.size(), CharacterModelSkin::kGpuVertexBytes);
        float xyz[3], joints[4], weights[4];
        std::memcpy(xyz, out.data(), sizeof xyz);
        std::memcpy(joints, out.data() + 24, sizeof joints);
        std::memcpy(weights, out.data() + 40, sizeof weights);
        EXPECT_EQ((std::array<float, 3>{xyz[0], xyz[1], xyz[2]}), (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(out[12], 0x34);
        EXPECT_EQ(out[23], 0x56);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(joints[k], c.joints[k]) << k;
            EXPECT_FLOAT_EQ(weights[k], c.expectedWeights[k]) << k;
        }
    }
    // A piece whose vertices do not match its positions gives none.
    CharacterSkinPiece damaged;
    damaged.positions = {{0, 0, 0}, {1, 1, 1}};
    damaged.vertices.assign(CharacterModelSkin::kVertexBytes, 0);
    EXPECT_TRUE(CharacterModelSkin::gpuVertices(damaged).empty());
}

// A skinned quad (two triangles over four corners) on the one bone "root", placed `up` along z.
std::unique_ptr<ModelMesh> combinedTestQuad(const char* name, const char* material, float up) {
    auto mesh = std::make_unique<ModelMesh>();
    mesh->name = String(name);
    auto positions = std::make_unique<VertexStream>();
    positions->name = String("POSITION");
    positions->componentCount = 3;
    positions->vertexCount = 4;
    positions->floats = {0, 0, up, 1, 0, up, 1, 1, up, 0, 1, up};
    mesh->streams.push_back(std::move(positions));
    auto uvs = std::make_unique<VertexStream>();
    uvs->name = String("TEXCOORD_0");
    uvs->componentCount = 2;
    uvs->vertexCount = 4;
    uvs->floats = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->streams.push_back(std::move(uvs));
    auto group = std::make_unique<IndexGroup>();
    group->materialName = String(material);
    group->triangleCount = 2;
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    group->data.resize(sizeof quad);
    std::memcpy(group->data.data(), quad, sizeof quad);
    mesh->indexGroups.push_back(std::move(group));
    auto bone = std::make_unique<Bone>();
    bone->name = String("root");
    mesh->bones.push_back(std::move(bone));
    mesh->skinVertexCount = 4;
    mesh->jointWords.assign(4, 0u);
    mesh->weights = {65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 0, 0, 0};
    return mesh;
}

// The combined part of a model is taken from the shared combined-mesh cache: its meshes merged once per
// file (a second skin of the same meshes adds no cache entry), welded vertices indexed, one piece per
// material in the order the materials first appear. A mesh with a description of its own keeps the part
// to one piece per mesh group. Whatever the pieces, the drawn side makes one mesh for the whole model
// with one draw range per piece.
TEST_F(CharacterModelDrawTest, TheCombinedPartIsMergedOnceThroughTheSharedCache) {
    ModelResource resource;
    for (const char* name : {"skin_a", "skin_b"}) {
        auto material = std::make_unique<ModelMaterial>();
        material->name = String(name);
        material->shaderName = String("model");
        material->updateShaderKey();
        resource.addMaterial(std::move(material));
    }
    resource.addMesh(combinedTestQuad("torso", "skin_a", 1.0f));
    resource.addMesh(combinedTestQuad("legs", "skin_a", 0.0f));
    resource.addMesh(combinedTestQuad("cape", "skin_b", 2.0f));
    ModelMaterial own;
    own.name = String("own");
    own.shaderName = String("model");
    own.updateShaderKey();
    struct Case {
        const char* label;
        std::vector<const char*> meshes;
        bool ownDesc;
        std::vector<size_t> piecesVertices; // per piece
        size_t corners;
    };
    const Case cases[] = {
        {"one material", {"torso", "legs"}, false, {8}, 12},          // 4 welded corners a quad
        {"two materials", {"torso", "cape", "legs"}, false, {8, 4}, 18}, // skin_a's quads, then skin_b's
        {"a description of its own", {"torso", "legs"}, true, {6, 6}, 12}, // mesh by mesh, corners expanded
        {"one mesh with a description", {"torso"}, true, {4}, 6},           // merged, drawn with it
    };
    const std::shared_ptr<ql3dContext> device = createNullContext();
    CharacterModelSet materials;
    for (const Case& c : cases) {
        AssembledModel model;
        model.resource = &resource;
        AssembledPart part;
        part.name = String(c.meshes.front());
        part.combined = true;
        // Each mesh its own copy, as a texture variant gives them.
        std::vector<std::unique_ptr<ModelMaterial>> descs;
        for (const char* mesh : c.meshes) {
            part.meshNames.push_back(String(mesh));
            descs.push_back(std::make_unique<ModelMaterial>());
            descs.back()->copyFrom(own);
            part.meshDescs.push_back(c.ownDesc ? descs.back().get() : nullptr);
        }
        const bool merged = !c.ownDesc || c.meshes.size() == 1;
        model.parts.push_back(part);
        const int64_t combinedBefore = CharacterModelSkin::combinedPartsBuilt();
        CharacterModelSkin skin;
        skin.build(model);
        EXPECT_EQ(CharacterModelSkin::combinedPartsBuilt() - combinedBefore, merged ? 1 : 0) << c.label;
        ASSERT_EQ(skin.pieces.size(), c.piecesVertices.size()) << c.label;
        for (size_t i = 0; i < skin.pieces.size(); ++i) {
            const CharacterSkinPiece& piece = skin.pieces[i];
            EXPECT_EQ(piece.positions.size(), c.piecesVertices[i]) << c.label << i;
            EXPECT_EQ(piece.vertices.size(), c.piecesVertices[i] * CharacterModelSkin::kVertexBytes) << c.label << i;
            EXPECT_EQ(piece.jointWords.size(), c.piecesVertices[i]) << c.label << i;
            EXPECT_EQ(piece.indices.empty(), !merged) << c.label << i;
            EXPECT_EQ(piece.material, c.ownDesc ? static_cast<const ModelMaterial*>(part.meshDescs[i])
                                                : resource.findMaterial(String(i == 0 ? "skin_a" : "skin_b")))
                << c.label << i;
            for (const uint32_t index : piece.indices) EXPECT_LT(index, piece.positions.size()) << c.label;
        }
        if (merged) {
            // The same meshes again: the cache's merge is shared.
            const size_t kept = CharacterModelSkin::sharedMeshes().size();
            CharacterModelSkin again;
            again.build(model);
            EXPECT_EQ(CharacterModelSkin::sharedMeshes().size(), kept) << c.label;
            EXPECT_EQ(again.vertices(), skin.vertices()) << c.label;
        }
        EXPECT_EQ(skin.corners(), c.corners) << c.label;
        skin.update(nullptr);
        // Skinned in the bind pose: the pieces' boxes around the quads.
        Box3 box = Box3::empty();
        for (const CharacterSkinPiece& piece : skin.pieces) box.merge(piece.bounds);
        EXPECT_NEAR(box.minimum().z, c.meshes.size() == 1 ? 1.0f : 0.0f, 1e-5f) << c.label;
        EXPECT_NEAR(box.maximum().z, c.meshes.size() == 3 ? 2.0f : 1.0f, 1e-5f) << c.label;
        CharacterModelDraw draw;
        ASSERT_TRUE(draw.prepare(skin, device, &drawTestMaterials, &materials)) << c.label;
        EXPECT_EQ(draw.meshCount(), 1u) << c.label;
        EXPECT_EQ(draw.rangeCount(), skin.pieces.size()) << c.label;
        EXPECT_EQ(draw.view().drawList.parts.size(), 1u) << c.label;
        EXPECT_EQ(draw.uploads(), 1u) << c.label;
    }
    // The battle's characters take this way: the archer's skinned body is its model's combined part.
    CharacterModel archer(nullptr, character("archer"), nullptr);
    ASSERT_FALSE(archer.model()->parts.empty());
    EXPECT_TRUE(archer.model()->parts.front().combined);
    ASSERT_EQ(archer.skin().pieces.size(), 1u);
    EXPECT_FALSE(archer.skin().pieces[0].indices.empty());
    EXPECT_LT(archer.skin().vertices(), archer.skin().corners()); // welded
    device->shutdown();
}

TEST(CharacterModelTextures, OnlyAFinishedTextureLoadOfTheRegistryIsTaken) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    setCurrentDevice(device);
    registerTextureResourceKinds();
    const bool ownLoader = !hasTextureFileLoader();
    if (ownLoader) {
        setTextureFileLoader([](const TextureLoadSettings& settings, const String&, const MappedBuffer& bytes) {
            DecodedImage image = decodeImage(bytes.data(), bytes.length(), 4);
            TextureSlot slot;
            slot.loader = settings;
            return slot.createFromPixels(static_cast<int>(image.width), static_cast<int>(image.height), 4, image.pixels, 1, 1);
        });
    }
    TempDir dir;
    const std::vector<uint8_t> png = makePng(2, 2, 4, std::vector<uint8_t>(16, 90));
    const std::string texture = dir.file("row-texture.png");
    const std::string data = dir.file("row-data.bin");
    ASSERT_TRUE(writeFile(texture, std::string(png.begin(), png.end())));
    ASSERT_TRUE(writeFile(data, "not a texture"));
    // Never queued: nothing to take.
    EXPECT_EQ(batchLoadedTexture(texture), nullptr);
    EXPECT_EQ(batchLoadedTexture(std::string()), nullptr);
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(texture) || loadResourceFileNow(texture));
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(data) || loadResourceFileNow(data));
    const std::shared_ptr<GpuTexture> taken = batchLoadedTexture(texture);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->desc().width, 2u);
    EXPECT_EQ(taken->device(), device);
    // A loaded file that is no texture is not taken.
    EXPECT_EQ(batchLoadedTexture(data), nullptr);
    unloadResource(texture);
    unloadResource(data);
    EXPECT_EQ(batchLoadedTexture(texture), nullptr);
    if (ownLoader) setTextureFileLoader(nullptr);
    setCurrentDevice(nullptr);
    device->shutdown();
}

// The mage's carried familiar is a world object of its own beside the mage: its skin is made from its
// parts, each piece drawing with a copy of its material that the piece holds (the view's own materials go
// with the view, the device's bindings may not), skinned again by the view's pose jobs; its drawn side
// stands where the view's node stands, hides with the node and leaves the world with its character.
TEST_F(CharacterModelDrawTest, TheCarriedModelIsDrawnBesideItsCharacter) {
    WorkerPool pool(1, "carried-draw-test");
    auto world = std::make_shared<WorldView>(64.0f, 64.0f, false, &pool);
    const std::shared_ptr<ql3dContext> device = createNullContext();
    {
        CharacterModelSet materials;
        CharacterModel model(nullptr, character("mage"), nullptr);
        ASSERT_NE(model.extraView2, nullptr);
        AnimatedModelView& carried = *model.extraView2;
        const CharacterModelSkin* skin = carried.skin();
        ASSERT_NE(skin, nullptr);
        ASSERT_FALSE(skin->pieces.empty());
        for (const CharacterSkinPiece& piece : skin->pieces) {
            ASSERT_NE(piece.material, nullptr);
            EXPECT_EQ(piece.material, piece.ownMaterial.get()) << "each piece holds the material it draws with";
        }
        EXPECT_EQ(model.carriedViews()[1], &carried);

        ASSERT_TRUE(model.attachToScene(world));
        ASSERT_NE(carried.draw, nullptr);
        EXPECT_TRUE(carried.draw->attached());
        EXPECT_EQ(world->modelCards().objects.size(), 2u); // the mage and its familiar
        EXPECT_EQ(world->scene(CharacterModelDraw::kLayer).nodes.size(), 2u);
        ASSERT_TRUE(model.attachToScene(world)); // again: no second entry
        EXPECT_EQ(world->modelCards().objects.size(), 2u);

        // The drawn side stands where the node stands.
        carried.node->setPosition(120.0f, -360.0f, -6.0f);
        carried.node->setRotationZ(45.0f);
        carried.node->setUniformScale(2.5f);
        carried.placeDraw();
        const SceneNode* placed = carried.draw->worldNode();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->position, (Vector3{120.0f, -360.0f, -6.0f}));
        EXPECT_FLOAT_EQ(placed->rotationZ, 45.0f);
        EXPECT_FLOAT_EQ(placed->scale.x, 2.5f);

        // Each update's pose job skins it again; the device side takes the new vertices.
        ASSERT_TRUE(carried.draw->prepare(*skin, device, &drawTestMaterials, &materials));
        EXPECT_EQ(carried.draw->meshCount(), skin->pieces.size());
        const uint64_t version = skin->version;
        const uint64_t uploads = carried.draw->uploads();
        carried.update(0.05f);
        ASSERT_TRUE(model.finishPose());
        EXPECT_GT(skin->version, version);
        ASSERT_TRUE(carried.draw->prepare(*skin, device, &drawTestMaterials, &materials));
        EXPECT_EQ(carried.draw->uploads(), uploads + 1);

        // Hidden by the motion: made again in a hidden state after the drawn side was let go.
        carried.draw.reset();
        EXPECT_EQ(world->modelCards().objects.size(), 1u);
        carried.nodeHidden = true;
        ASSERT_TRUE(model.attachToScene(world));
        ASSERT_NE(carried.draw, nullptr);
        EXPECT_FALSE(carried.draw->worldNode()->isVisible());
    }
    EXPECT_TRUE(world->modelCards().objects.empty()) << "the familiar leaves the world with its character";
    device->shutdown();
}

// On Mesa: the knight's parts model enters the world with the knight as a part of it, hidden: the world
// holds both, draws only the knight while the knight's pose jobs pose the parts model, and lets both go
// with the knight.
TEST_F(CharacterModelDrawTest, ThePartsModelStandsInTheWorldWithItsCharacterHidden) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    WorkerPool pool(1, "parts-draw-image");
    auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
    {
        // Made without a visual, the knight draws with its model's own mesh descriptions, which go with
        // the model: the materials bound for them go first.
        CharacterModel model(nullptr, character("knight"), nullptr);
        CharacterModelSet materials;
        ASSERT_NE(model.partsView, nullptr);
        AnimatedModelView& parts = *model.partsView;
        ASSERT_TRUE(model.attachToScene(world));
        ASSERT_NE(parts.draw, nullptr);
        EXPECT_TRUE(parts.draw->attached());
        EXPECT_TRUE(parts.nodeHidden);
        ASSERT_NE(parts.draw->worldNode(), nullptr);
        EXPECT_FALSE(parts.draw->worldNode()->isVisible());
        EXPECT_FALSE(parts.node->isVisible());
        EXPECT_EQ(world->modelCards().objects.size(), 2u);
        ASSERT_TRUE(model.attachToScene(world)); // again: no second entry
        EXPECT_EQ(world->modelCards().objects.size(), 2u);

        model.draw->place(600.0f, 900.0f, 0.0f, 0.0f, model.scale, model.model()->parts.front().baseMatrix);
        const uint64_t version = parts.skin()->version;
        for (int frame = 0; frame < 3; ++frame) model.updateMotion(0.05f);
        ASSERT_TRUE(model.finishPose());
        EXPECT_GT(parts.skin()->version, version) << "posed by the knight's jobs";
        ASSERT_TRUE(model.draw->prepare(model.skin(), device, &drawTestMaterials, &materials));
        const auto frame = drawTestWorldFrame(device, *world, kSide, drawTestProjection(kSide, 32.0f, 48.0f, 0.5f));
        EXPECT_EQ(frame.first, 1u) << "the knight alone";
        EXPECT_GT(drawTestLitPixels(frame.second), 0u);
    }
    EXPECT_TRUE(world->modelCards().objects.empty()) << "the parts model leaves the world with its character";
    device->shutdown();
}

// On Mesa: with the duelist itself hidden, its carried blade, standing where its node was put, covers
// the pixels there; hidden, it covers none.
TEST_F(CharacterModelDrawTest, TheCarriedModelCoversThePixelsWhereItsNodeStands) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    WorkerPool pool(1, "carried-draw-image");
    {
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelSet materials;
        CharacterModel model(nullptr, character("duelist"), nullptr);
        ASSERT_NE(model.extraView1, nullptr);
        AnimatedModelView& carried = *model.extraView1;
        ASSERT_TRUE(model.attachToScene(world));
        model.draw->setShown(false);
        carried.node->setPosition(600.0f, -900.0f, 0.0f);
        carried.node->setUniformScale(model.scale);
        carried.placeDraw();
        ASSERT_TRUE(carried.draw->prepare(*carried.skin(), device, &drawTestMaterials, &materials));
        const Matrix4 projection = drawTestProjection(kSide, 32.0f, 48.0f, 0.5f);
        const auto shown = drawTestWorldFrame(device, *world, kSide, projection);
        EXPECT_EQ(shown.first, 1u);
        int covered = 0;
        for (uint32_t y = 38; y < 48; ++y) covered += drawTestLit(shown.second, 32, y) ? 1 : 0;
        EXPECT_GE(covered, 8);
        EXPECT_FALSE(drawTestLit(shown.second, 4, 4));
        EXPECT_FALSE(drawTestLit(shown.second, 60, 60));
        carried.draw->setShown(false);
        const auto hidden = drawTestWorldFrame(device, *world, kSide, projection);
        covered = 0;
        for (uint32_t y = 38; y < 48; ++y) covered += drawTestLit(hidden.second, 32, y) ? 1 : 0;
        EXPECT_EQ(covered, 0);
    }
    device->shutdown();
}

// On Mesa: the crate of models/prop.qlm (its one material crate_wood, made by the importer without a
// description) drawn opaque in its own texture's colours where its node stands, not black and see-through:
// as the mage's carried familiar, single-textured, whose pieces sample the view's clip texture as their third
// texture without a file of that name being opened, and as an arena object's model view.
TEST_F(CharacterModelDrawTest, TheCrateModelDrawsItsTextureAsACarriedAndAsAnObjectModel) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    WorkerPool pool(1, "crate-image");
    const Matrix4 projection = drawTestProjection(kSide, 32.0f, 48.0f, 0.5f);
    // The frame is cleared opaque black: the crate's texels are the coloured pixels, all near its node.
    const auto expectTheCrate = [&](const std::shared_ptr<WorldView>& world) {
        const auto frame = drawTestWorldFrame(device, *world, kSide, projection);
        EXPECT_EQ(frame.first, 1u);
        int inside = 0, outside = 0, seeThrough = 0;
        for (uint32_t y = 0; y < kSide; ++y) {
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint8_t* p = &frame.second.pixels[(static_cast<size_t>(y) * kSide + x) * 4];
                seeThrough += p[3] < 255 ? 1 : 0;
                if (std::max({p[0], p[1], p[2]}) <= 40) continue;
                const bool nearNode = x >= 16 && x < 48 && y >= 24 && y < 56;
                ++(nearNode ? inside : outside);
            }
        }
        EXPECT_GE(inside, 20) << "the crate shows its texture where its node stands";
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(seeThrough, 0) << "the crate is drawn opaque";
    };
    {
        SCOPED_TRACE("carried");
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelSet materials;
        CharacterModel model(nullptr, character("mage"), nullptr);
        ASSERT_NE(model.extraView2, nullptr);
        AnimatedModelView& carried = *model.extraView2;
        ASSERT_NE(carried.skin(), nullptr);
        ASSERT_FALSE(carried.skin()->pieces.empty());
        ASSERT_NE(carried.clipHolder(), nullptr);
        for (const CharacterSkinPiece& piece : carried.skin()->pieces) {
            ASSERT_NE(piece.material, nullptr);
            EXPECT_EQ(std::string(piece.material->name.view()), "crate_wood");
            EXPECT_EQ(std::string(piece.material->texture(2).view()), AnimatedModelView::kClipTextureMarker);
            EXPECT_EQ(piece.material->textureHolders[2].slot, &carried.clipHolder()->texture());
        }
        ASSERT_TRUE(model.attachToScene(world));
        model.draw->setShown(false);
        carried.node->setPosition(600.0f, -900.0f, 0.0f);
        carried.node->setUniformScale(model.scale);
        carried.placeDraw();
        bool prepared = false;
        EXPECT_EQ(errorsDuring([&] { prepared = carried.draw->prepare(*carried.skin(), device, &drawTestMaterials, &materials); }), 0)
            << "no texture file is opened for the clip texture";
        ASSERT_TRUE(prepared);
        expectTheCrate(world);
    }
    {
        SCOPED_TRACE("arena object");
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelSet materials;
        BattleSceneNode node;
        node.model = String("models/prop.qlm");
        node.x = 600.0f;
        node.y = 900.0f;
        node.scale = 0.25f;
        std::unique_ptr<AnimatedModelView> view = GameObjectType3Visual::makeModelView(node);
        ASSERT_NE(view, nullptr);
        GameObjectType3Visual::placeModelView(*view, node);
        ASSERT_TRUE(view->attachToWorld(world));
        ASSERT_NE(view->skin(), nullptr);
        bool prepared = false;
        EXPECT_EQ(errorsDuring([&] { prepared = view->draw->prepare(*view->skin(), device, &drawTestMaterials, &materials); }), 0);
        ASSERT_TRUE(prepared);
        expectTheCrate(world);
    }
    device->shutdown();
}

// On Mesa: an arena object's model (the column of models/character.qlm, one model unit a tile), a view of its node's model file placed from the
// node, covers the pixels where the node stands, in the world where the carried models stand; with the
// node hidden it covers none.
TEST_F(CharacterModelDrawTest, AnObjectModelCoversThePixelsWhereItsNodeStands) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    WorkerPool pool(1, "object-draw-image");
    {
        auto world = std::make_shared<WorldView>(kSide, kSide, false, &pool);
        CharacterModelSet materials;
        BattleSceneNode node;
        node.model = String("models/character.qlm"); // a node may name its model's file itself
        node.x = 600.0f;
        node.y = 900.0f;
        std::unique_ptr<AnimatedModelView> view = GameObjectType3Visual::makeModelView(node);
        ASSERT_NE(view, nullptr);
        GameObjectType3Visual::placeModelView(*view, node);
        ASSERT_TRUE(view->attachToWorld(world));
        ASSERT_NE(view->skin(), nullptr);
        ASSERT_TRUE(view->draw->prepare(*view->skin(), device, &drawTestMaterials, &materials));
        const Matrix4 projection = drawTestProjection(kSide, 32.0f, 48.0f, 0.5f);
        const auto drawFrame = [&] { return drawTestWorldFrame(device, *world, kSide, projection); };
        const auto litAround = [&](const RgbaImage& image, uint32_t cx, uint32_t cy, uint32_t r) {
            int lit = 0;
            for (uint32_t y = cy - r; y <= cy + r; ++y) {
                for (uint32_t x = cx - r; x <= cx + r; ++x) lit += drawTestLit(image, x, y) ? 1 : 0;
            }
            return lit;
        };
        const auto shown = drawFrame();
        EXPECT_EQ(shown.first, 1u);
        EXPECT_GE(litAround(shown.second, 32, 40, 3), 20) << "the model stands at its node";
        EXPECT_EQ(litAround(shown.second, 6, 6, 4), 0);
        EXPECT_EQ(litAround(shown.second, 57, 57, 4), 0);
        // Hidden with its node: nothing drawn.
        node.visible = false;
        GameObjectType3Visual::placeModelView(*view, node);
        view->draw->setShown(!view->nodeHidden);
        const auto hidden = drawFrame();
        EXPECT_EQ(litAround(hidden.second, 32, 40, 3), 0);
    }
    device->shutdown();
}

} // namespace
} // namespace ql::test
