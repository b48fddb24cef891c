#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "render/ClipTextureImage.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {
namespace {

// A material that only says whether it is opaque, which passes it is drawn in and whether its programs
// take the draw's alpha.
class SceneDrawTestMaterial final : public Material {
public:
    explicit SceneDrawTestMaterial(bool opaque, uint32_t passes = 0, bool takesAlpha = false)
        : opaque_(opaque), passes_(passes), takesAlpha_(takesAlpha) {}
    bool hasDirectPipeline() const override { return false; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                       const PipelineDescription*, uint32_t, InstanceLayout&) override {
        return nullptr;
    }
    uint32_t flags() const override { return opaque_ ? 4u : 0u; }
    uint32_t passMask() const override { return passes_; }
    bool takesDrawAlpha() const override { return takesAlpha_; }

private:
    bool opaque_;
    uint32_t passes_;
    bool takesAlpha_;
};

// A mesh of the unit box's corners with one draw range per material.
std::shared_ptr<Mesh> sceneDrawTestMesh(const std::shared_ptr<ql3dContext>& device, std::vector<Material*> materials) {
    const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof corners);
    std::memcpy(bytes->data(), corners, sizeof corners);
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, 30, 0, -1);
    auto mesh = Mesh::createEmpty(device);
    if (!mesh->setVertexStreams(8, bytes, layout, nullptr, {}, true)) return nullptr;
    std::vector<uint16_t> indices(6 * std::max<size_t>(materials.size(), 1), 0);
    std::vector<MeshDrawRange> ranges;
    for (size_t i = 0; i < materials.size(); ++i) ranges.push_back({static_cast<uint32_t>(i * 12), 6, materials[i]});
    if (!mesh->setIndices(static_cast<uint32_t>(indices.size()), false, indices.data(), ranges)) return nullptr;
    return mesh;
}

// Clip space straight from the world for these tests: x and y as they are, depth = z.
ViewDrawState sceneDrawTestPass() {
    ViewDrawState pass;
    pass.viewProjection = Matrix4::perspective(60, 1, 1, 100);
    return pass;
}

// Sort keys of each mode, then the list's order after sorting.
TEST(SceneDrawLists, SortKeysOfEachMode) {
    auto device = createNullContext();
    SceneDrawTestMaterial first(true), second(true);
    auto near = sceneDrawTestMesh(device, {&first});
    auto far = sceneDrawTestMesh(device, {&first, &second});
    ASSERT_TRUE(near && far);
    ViewDrawState pass = sceneDrawTestPass();
    PartState nearPart, farPart;
    nearPart.matrix = Matrix4::fromTranslation(0, 0, -5);
    farPart.matrix = Matrix4::fromTranslation(0, 0, -40);

    // Depth: the far mesh's sub-meshes first.
    DrawList list(device);
    list.setFirstSortMode(kSortByDepth);
    EXPECT_TRUE(submitPart(list, *near, nullptr, pass, nearPart, nullptr, true, 0, false, nullptr));
    EXPECT_TRUE(submitPart(list, *far, nullptr, pass, farPart, nullptr, true, 0, false, nullptr));
    ASSERT_EQ(list.items().size(), 3u);
    list.sort();
    EXPECT_EQ(list.items()[0].mesh, far.get());
    EXPECT_EQ(list.items()[2].mesh, near.get());

    // Order: by mesh serial, sub-meshes in order; a mirrored part before every other.
    list.clear();
    list.setFirstSortMode(kSortByOrder);
    submitPart(list, *far, nullptr, pass, farPart, nullptr, true, 0, false, nullptr);
    submitPart(list, *near, nullptr, pass, nearPart, nullptr, true, 0, false, nullptr);
    list.sort();
    EXPECT_EQ(list.items()[0].mesh, near.get()); // made first
    EXPECT_EQ(list.items()[1].partIndex, 0);
    EXPECT_EQ(list.items()[2].partIndex, 1);
    submitPart(list, *far, nullptr, pass, farPart, nullptr, true, 0, true, nullptr);
    list.sort();
    EXPECT_TRUE(list.items()[0].mirrored);
    EXPECT_LT(list.items()[0].sortKey, 0);

    // State: one material's items together, ties by mesh then sub-mesh; a tinted part after a plain one.
    list.clear();
    list.setFirstSortMode(kSortByState);
    PartState tinted;
    tinted.matrix = nearPart.matrix;
    tinted.colour.multiplyRed = 128;
    EXPECT_EQ(PartState{}.colourKind(), 0); // a new part state is neutral and has no palette
    EXPECT_EQ(PartState{}.palette, nullptr);
    EXPECT_EQ(tinted.colourKind(), 1);
    Material* both[2] = {&first, &first};
    submitPart(list, *far, nullptr, pass, farPart, both, true, 0, false, nullptr);
    submitPart(list, *near, nullptr, pass, tinted, nullptr, true, 0, false, nullptr);
    submitPart(list, *near, nullptr, pass, nearPart, nullptr, true, 0, false, nullptr);
    list.sort();
    ASSERT_EQ(list.items().size(), 4u);
    EXPECT_EQ(list.items()[0].mesh, near.get());
    EXPECT_EQ(list.items()[0].instanceFlags, 0);
    EXPECT_EQ(list.items()[1].mesh, far.get());
    EXPECT_EQ(list.items()[2].partIndex, 1);
    EXPECT_EQ(list.items()[3].instanceFlags, 1);
    // Custom keys decide the state order.
    list.clear();
    DrawCustomKey keys[2];
    keys[0].key = 50;
    keys[1].key = -50;
    submitPart(list, *far, nullptr, pass, farPart, nullptr, true, 0, false, keys);
    list.sort();
    EXPECT_EQ(list.items()[0].partIndex, 1);
    device->shutdown();
}

// A skinned part's items carry its binding and sort by its posed box once a result is finished; a caller's
// custom-key entries arrive whole in the items' extra bytes.
TEST(SceneDrawLists, SkinsAndCustomKeysTravelWithTheItems) {
    auto device = createNullContext();
    SceneDrawTestMaterial first(true), second(true);
    auto mesh = sceneDrawTestMesh(device, {&first, &second});
    ASSERT_TRUE(mesh);
    ViewDrawState pass = sceneDrawTestPass();
    PartState part;
    part.matrix = Matrix4::fromTranslation(0, 0, -10);
    DrawSkin walkedAway, notYet;
    walkedAway.cpuResultValid = true;
    walkedAway.bounds = Box3::fromCorners({-1, -1, -31}, {1, 1, -29});
    walkedAway.centre = {0, 0, -30};
    notYet.bounds = walkedAway.bounds;
    notYet.centre = walkedAway.centre;
    const float meshDepth = (pass.viewProjection * part.matrix).m[14];
    const Matrix4 m = pass.viewProjection * part.matrix;
    const float posedDepth = m.m[10] * -30.0f + m.m[14];
    struct Case {
        const char* name;
        const DrawSkin* skin;
        float depth;
    };
    for (const Case& c : {Case{"rigid", nullptr, meshDepth}, Case{"posed", &walkedAway, posedDepth},
                          Case{"no result yet", &notYet, meshDepth}}) {
        DrawList list(device);
        list.setFirstSortMode(kSortByDepth);
        ASSERT_TRUE(submitPart(list, *mesh, c.skin, pass, part, nullptr, true, 0, false, nullptr)) << c.name;
        ASSERT_EQ(list.items().size(), 2u) << c.name;
        for (const DrawItem& item : list.items()) {
            EXPECT_EQ(item.skin, c.skin) << c.name;
            EXPECT_EQ(item.sortKey, depthSortKey(c.depth)) << c.name;
            EXPECT_FALSE(item.hasExtra) << c.name;
            EXPECT_EQ(item.extra, (std::array<uint8_t, 24>{})) << c.name;
        }
    }
    DrawCustomKey keys[2];
    keys[0].key = -2;
    keys[1].key = 0x0102030405060708;
    for (uint8_t b = 0; b < 16; ++b) keys[1].data[b] = static_cast<uint8_t>(0xA0 + b);
    DrawList list(device);
    ASSERT_TRUE(submitPart(list, *mesh, nullptr, pass, part, nullptr, true, 0, false, keys));
    ASSERT_EQ(list.items().size(), 2u);
    const DrawItem& a = list.items()[0];
    const DrawItem& b = list.items()[1];
    EXPECT_TRUE(a.hasExtra && b.hasExtra);
    EXPECT_EQ(a.extraKey(), -2);
    EXPECT_EQ(a.extraData(), (std::array<uint8_t, 16>{}));
    EXPECT_EQ(b.extraKey(), 0x0102030405060708);
    EXPECT_EQ(b.extra[0], 0x08); // the key's low byte first
    EXPECT_EQ(b.extraData()[0], 0xA0);
    EXPECT_EQ(b.extraData()[15], 0xAF);
    EXPECT_EQ(b.instanceFlags, 0); // no colour kind with custom keys
    device->shutdown();
}

// Which list an item goes to, what is left out and what the cull rejects.
TEST(SceneDrawLists, ListsPassesCullAndEmptyMeshes) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true), clear(false), shadowOnly(true, 4);
    auto mesh = sceneDrawTestMesh(device, {&opaque, &clear, &shadowOnly});
    auto empty = sceneDrawTestMesh(device, {});
    ASSERT_TRUE(mesh && empty);
    ViewDrawState pass = sceneDrawTestPass();
    PartState part;
    part.matrix = Matrix4::fromTranslation(0, 0, -10);
    DrawList list(device);
    list.passMask = 1;
    EXPECT_TRUE(submitPart(list, *mesh, nullptr, pass, part, nullptr, true, 7, false, nullptr));
    EXPECT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.secondItems().size(), 1u);
    EXPECT_EQ(list.items()[0].userValue, 7u);
    EXPECT_TRUE(submitPart(list, *empty, nullptr, pass, part, nullptr, true, 0, false, nullptr));
    PartState behind;
    behind.matrix = Matrix4::fromTranslation(0, 0, 10);
    EXPECT_FALSE(submitPart(list, *mesh, nullptr, pass, behind, nullptr, true, 0, false, nullptr));
    EXPECT_TRUE(submitPart(list, *mesh, nullptr, pass, behind, nullptr, false, 0, false, nullptr)); // no cull asked
    list.cullEnabled = false;
    EXPECT_TRUE(submitPart(list, *mesh, nullptr, pass, behind, nullptr, true, 0, false, nullptr));
    EXPECT_EQ(list.items().size(), 3u);
    device->shutdown();
}

// A part's alpha and its draws: a material that takes the draw's alpha queues nothing at alpha 0 and, when
// opaque, a faint part as a faded item of the second list (keyed by the second list's sort mode); other
// materials, and a list that draws through its override (a shadow caster's), go by the material alone.
TEST(SceneDrawLists, APartsAlphaFadesOrSkipsTheDrawsOfMaterialsTakingIt) {
    auto device = createNullContext();
    SceneDrawTestMaterial takingOpaque(true, 0, true), takingBlended(false, 0, true), plain(true), depthOnly(true);
    struct Case {
        const char* name;
        Material* material;
        uint8_t alpha;
        bool overridden;
        size_t first, second;
        bool faded;
    } cases[] = {
        {"whole", &takingOpaque, 255, false, 1, 0, false},
        {"faint", &takingOpaque, 128, false, 0, 1, true},
        {"almost whole", &takingOpaque, 254, false, 0, 1, true},
        {"alpha 0", &takingOpaque, 0, false, 0, 0, false},
        {"faint, blended already", &takingBlended, 128, false, 0, 1, false},
        {"blended at alpha 0", &takingBlended, 0, false, 0, 0, false},
        {"faint, alpha not taken", &plain, 128, false, 1, 0, false},
        {"alpha 0 not taken", &plain, 0, false, 1, 0, false},
        {"faint, through an override", &takingOpaque, 128, true, 1, 0, false},
        {"alpha 0, through an override", &takingOpaque, 0, true, 1, 0, false},
    };
    ViewDrawState pass = sceneDrawTestPass();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto mesh = sceneDrawTestMesh(device, {k.material});
        ASSERT_NE(mesh, nullptr);
        PartState part;
        part.matrix = Matrix4::fromTranslation(0, 0, -5);
        part.colour.multiplyAlpha = k.alpha;
        DrawList list(device);
        list.setFirstSortMode(kSortByOrder);
        list.setSecondSortMode(kSortByDepth);
        if (k.overridden) {
            list.setFirstOverride(&depthOnly, 0);
            list.setSecondOverride(&depthOnly, 0);
        }
        EXPECT_TRUE(submitPart(list, *mesh, nullptr, pass, part, nullptr, true, 0, false, nullptr));
        ASSERT_EQ(list.items().size(), k.first);
        ASSERT_EQ(list.secondItems().size(), k.second);
        const DrawItem* item = k.first > 0 ? &list.items()[0] : k.second > 0 ? &list.secondItems()[0] : nullptr;
        if (item == nullptr) continue;
        EXPECT_EQ(item->faded, k.faded);
        EXPECT_EQ(item->instance.colour[3], k.alpha);
        // An item of the second list takes its depth key (the box's centre is its origin), one of the first
        // its order key.
        const Matrix4 clip = pass.viewProjection * part.matrix;
        const int64_t depthKey = depthSortKey(clip.m[14]);
        if (k.second > 0) {
            EXPECT_EQ(item->sortKey, depthKey);
        } else {
            EXPECT_EQ(item->sortKey, static_cast<int64_t>(mesh->drawSerial() << 8));
        }
    }
    device->shutdown();
}

// Faint models in a list whose second half goes by material: the faded draws take the places the material
// order gave them, farthest first, whichever material is near; the blended items between them stay put.
TEST(SceneDrawLists, FaintModelsGoBackToFrontAmongTheirPlaces) {
    auto device = createNullContext();
    // Made in this order: the material order of the second list.
    SceneDrawTestMaterial fadeA(true, 0, true), glassA(false), fadeB(true, 0, true), glassB(false);
    auto meshA = sceneDrawTestMesh(device, {&fadeA});
    auto glass = sceneDrawTestMesh(device, {&glassA, &glassB});
    auto meshB = sceneDrawTestMesh(device, {&fadeB});
    ASSERT_TRUE(meshA && glass && meshB);
    ViewDrawState pass = sceneDrawTestPass();
    const struct {
        const char* name;
        float aDepth, bDepth;
        bool aFirst; // A drawn before B
    } cases[] = {
        {"A far", -40, -5, true},
        {"A near", -5, -40, false},
        {"A near, B farther still", -20, -60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartState a, b, pane;
        a.matrix = Matrix4::fromTranslation(0, 0, c.aDepth);
        b.matrix = Matrix4::fromTranslation(0, 0, c.bDepth);
        pane.matrix = Matrix4::fromTranslation(0, 0, -10);
        a.colour.multiplyAlpha = b.colour.multiplyAlpha = 128;
        DrawList list(device);
        list.setFirstSortMode(kSortByState);
        list.setSecondSortMode(kSortByState);
        ASSERT_TRUE(submitPart(list, *meshB, nullptr, pass, b, nullptr, true, 2, false, nullptr));
        ASSERT_TRUE(submitPart(list, *glass, nullptr, pass, pane, nullptr, true, 0, false, nullptr));
        ASSERT_TRUE(submitPart(list, *meshA, nullptr, pass, a, nullptr, true, 1, false, nullptr));
        list.sort();
        ASSERT_EQ(list.secondItems().size(), 4u);
        const auto& items = list.secondItems();
        EXPECT_TRUE(items[0].faded && items[2].faded);
        EXPECT_EQ(items[0].userValue, c.aFirst ? 1u : 2u);
        EXPECT_EQ(items[2].userValue, c.aFirst ? 2u : 1u);
        EXPECT_EQ(items[1].material, &glassA);
        EXPECT_EQ(items[3].material, &glassB);
        EXPECT_LT(items[0].depthKey, items[2].depthKey); // far to near
    }
    device->shutdown();
}

// A scene's visible nodes queue their views' parts at their place, coloured; culled and hidden nodes and
// a camera turned away queue nothing; the shadow casters take every drawn node, or only still parts.
TEST(SceneDrawLists, CollectionFromTheScene) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque});
    ASSERT_NE(mesh, nullptr);
    Scene scene;
    ModelView shown, aside;
    ModelPart swinging;
    swinging.resetKeyframes(3);
    for (ModelView* view : {&shown, &aside}) {
        view->drawList.addMesh(mesh, nullptr, nullptr);
        view->drawList.addMesh(mesh, &swinging, nullptr);
        view->node.scene = &scene;
        view->node.view = view;
        view->node.localBounds = {-1, -1, -1, 1, 1, 1};
        view->node.cullIndex = -2;
    }
    EXPECT_TRUE(shown.drawList.animated);
    EXPECT_EQ(shown.drawList.parts[0].materials, std::vector<Material*>{&opaque});
    shown.node.setPosition(0, 0, -10);
    aside.node.setPosition(80, 0, -10);
    shown.node.onAddedToScene();
    aside.node.onAddedToScene();
    scene.updateTransforms();
    ViewDrawState pass = sceneDrawTestPass();
    DrawList list(device);
    ColorTransform half;
    half.multiplyAlpha = 128;
    EXPECT_EQ(collectVisible(scene, list, pass, half), 1u);
    ASSERT_EQ(list.items().size(), 2u);
    ASSERT_EQ(shown.partStates.size(), 2u);
    EXPECT_FLOAT_EQ(shown.partStates[0].matrix.m[14], -10.0f);
    EXPECT_EQ(shown.partStates[0].colour.multiplyAlpha, 128);
    EXPECT_EQ(list.items()[0].instanceFlags, 1);
    list.clear();
    shown.drawList.parts[1].visible = false;
    EXPECT_EQ(collectVisible(scene, list, pass, ColorTransform{}), 1u);
    EXPECT_EQ(list.items().size(), 1u);
    list.clear();
    shown.node.setVisible(false);
    EXPECT_EQ(collectVisible(scene, list, pass, ColorTransform{}), 0u);
    shown.node.setVisible(true);
    ViewDrawState away = pass;
    away.viewProjection = pass.viewProjection * Matrix4::fromTranslation(0, 0, 40);
    EXPECT_EQ(collectVisible(scene, list, away, ColorTransform{}), 0u);
    EXPECT_TRUE(list.items().empty());
    // Shadow casters: both nodes are drawn; the culling of the part test drops the one aside.
    list.cullEnabled = false;
    shown.drawList.parts[1].visible = true;
    EXPECT_EQ(collectShadowCasters(scene, list, pass, false), 2u);
    EXPECT_EQ(list.items().size(), 4u);
    list.clear();
    EXPECT_EQ(collectShadowCasters(scene, list, pass, true), 2u);
    EXPECT_EQ(list.items().size(), 2u); // the swinging parts stay out
    // A copy takes the parts with their meshes' materials.
    ModelDrawList copy;
    shown.drawList.cameraAxisX = 3;
    shown.drawList.textureImagesDirty = true;
    copy.copyFrom(shown.drawList);
    EXPECT_EQ(copy.partCount(), 2u);
    EXPECT_TRUE(copy.animated);
    // The flag byte and the texture images' dirty flag go with the copy.
    EXPECT_EQ(copy.cameraAxisX, 3);
    EXPECT_TRUE(copy.textureImagesDirty);
    EXPECT_EQ(copy.parts[1].materials, std::vector<Material*>{&opaque});
    copy.clear();
    EXPECT_EQ(copy.partCount(), 0u);
    // A node that moves into the view is culled by its new place, not by the box it was entered with.
    list.clear();
    list.cullEnabled = true;
    aside.node.setPosition(0, 0, -12);
    scene.updateTransforms();
    EXPECT_EQ(collectVisible(scene, list, pass, ColorTransform{}), 2u);
    shown.node.setPosition(-80, 0, -10);
    scene.updateTransforms();
    list.clear();
    EXPECT_EQ(collectVisible(scene, list, pass, ColorTransform{}), 1u);
    shown.node.onRemovedFromScene();
    aside.node.onRemovedFromScene();
    device->shutdown();
}

TEST(SceneDrawLists, ViewDrawStateResetAndNodeChains) {
    ViewDrawState state;
    state.passIndex = 3;
    state.viewProjection = Matrix4::fromTranslation(1, 2, 3);
    state.reset();
    EXPECT_EQ(state.passIndex, -1);
    EXPECT_FLOAT_EQ(state.viewProjection.m[12], 0.0f);
    EXPECT_EQ(state.shadowTexture, nullptr);
    ModelPart root, child;
    child.parent = &root;
    EXPECT_FALSE(isNodeChainAnimated(&child));
    EXPECT_FALSE(isNodeChainAnimated(nullptr));
    root.resetKeyframes(2);
    EXPECT_TRUE(isNodeChainAnimated(&child));
    root.parent = &child; // a loop ends
    child.resetKeyframes(1);
    root.resetKeyframes(1);
    EXPECT_FALSE(isNodeChainAnimated(&child));
}

// Adding parts: a part without a node is not animated and leaves the list's flag; a node with one
// keyframe under a parent with two is animated; every add marks the texture images for a rebuild; a
// copy holds each mesh once more.
TEST(SceneDrawLists, AddedPartsAndTheirCopies) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    ModelPart parent, node;
    node.parent = &parent;
    node.resetKeyframes(1);
    parent.resetKeyframes(2);
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 3; ++i) meshes.push_back(Mesh::createEmpty(device));
    ModelDrawList list;
    list.addMesh(meshes[0], nullptr, nullptr);
    EXPECT_FALSE(list.parts[0].animated);
    EXPECT_FALSE(list.animated);
    EXPECT_TRUE(list.textureImagesDirty);
    list.textureImagesDirty = false;
    list.addMeshKind1(meshes[1], &node, nullptr);
    EXPECT_TRUE(list.parts[1].animated);
    EXPECT_TRUE(list.animated);
    EXPECT_EQ(list.parts[1].kind, 1);
    EXPECT_TRUE(list.textureImagesDirty);
    list.addMesh(meshes[2], nullptr, nullptr);
    EXPECT_TRUE(list.animated); // adding never clears it
    const long held = meshes[0].use_count();
    ModelDrawList copy;
    copy.copyFrom(list);
    for (const auto& mesh : meshes) EXPECT_EQ(mesh.use_count(), held + 1);
    copy.clear();
    for (const auto& mesh : meshes) EXPECT_EQ(mesh.use_count(), held);
    device->shutdown();
}

// Each collection's choice of parts over one still, one swinging, one hidden and one skinned part, and the
// drawn-this-frame byte of a marked collection for a shown, a hidden, an inactive and a viewless node.
TEST(SceneDrawLists, FiltersOfEachCollectionAndTheMarkedByte) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque});
    ASSERT_NE(mesh, nullptr);
    Scene scene;
    ModelPart swinging;
    swinging.resetKeyframes(3);
    const Skin skin;
    ModelView shown, hidden, inactive;
    SceneNode viewless(&scene);
    for (ModelView* view : {&shown, &hidden, &inactive}) {
        view->drawList.addMesh(mesh, nullptr, nullptr);     // still
        view->drawList.addMesh(mesh, &swinging, nullptr);   // swinging
        view->drawList.addMesh(mesh, nullptr, nullptr);     // hidden
        view->drawList.addMesh(mesh, nullptr, nullptr);     // skinned
        view->drawList.parts[2].visible = false;
        view->drawList.parts[3].skin = &skin;
        view->node.scene = &scene;
        view->node.view = view;
        view->node.setPosition(0, 0, -10);
        view->node.onAddedToScene();
    }
    viewless.onAddedToScene();
    hidden.node.setVisible(false);
    inactive.active = false;
    for (SceneNode* node : scene.nodes) node->drawnThisFrame = true;
    scene.updateTransforms();
    ViewDrawState pass = sceneDrawTestPass();
    DrawList list(device);
    EXPECT_EQ(collectVisibleMarked(scene, list, pass, ColorTransform{}), 1u);
    EXPECT_EQ(list.items().size(), 3u); // the hidden part stays out
    EXPECT_TRUE(shown.node.drawnThisFrame);
    EXPECT_FALSE(hidden.node.drawnThisFrame);
    EXPECT_FALSE(inactive.node.drawnThisFrame);
    EXPECT_FALSE(viewless.drawnThisFrame);
    EXPECT_EQ(shown.drawList.getSkinBinding(3), &skin);
    EXPECT_EQ(shown.drawList.getSkinBinding(9), nullptr);

    // Only the shown node stays drawn for the shadow collections.
    hidden.node.flags = static_cast<uint8_t>(hidden.node.flags & ~SceneNode::kDrawn);
    inactive.node.flags = static_cast<uint8_t>(inactive.node.flags & ~SceneNode::kDrawn);
    struct Case {
        const char* name;
        int collection; // 0 every part, 1 static parts, 2 with effects
        size_t effectRecords;
        size_t items;
    };
    for (const Case& k : {Case{"every part, hidden too", 0, 0, 4}, Case{"still parts", 1, 0, 1},
                          Case{"effects absent: still parts", 2, 0, 1},
                          Case{"effects present: every visible part", 2, 4, 3}}) {
        SCOPED_TRACE(k.name);
        list.clear();
        shown.node.partEffects.assign(k.effectRecords, PartState{});
        const size_t nodes = k.collection == 2 ? collectShadowCastersWithEffects(scene, list, pass)
                                               : collectShadowCasters(scene, list, pass, k.collection == 1);
        EXPECT_EQ(nodes, 1u);
        EXPECT_EQ(list.items().size(), k.items);
        for (const DrawItem& item : list.items()) {
            const bool ownState = item.params >= static_cast<const void*>(shown.partStates.data()) &&
                                  item.params < static_cast<const void*>(shown.partStates.data() + shown.partStates.size());
            EXPECT_EQ(ownState, k.effectRecords == 0);
        }
    }
    // The view's own drawing: the colour is set by drawModel and kept by drawModelPlain.
    list.clear();
    ColorTransform red;
    red.multiplyGreen = 0;
    shown.node.updateTransform(true);
    EXPECT_TRUE(drawModel(shown, list, pass, red));
    EXPECT_EQ(list.items().size(), 3u);
    EXPECT_EQ(shown.partStates[0].colour.multiplyGreen, 0);
    EXPECT_EQ(shown.partStates[2].colour.multiplyGreen, 255); // hidden: untouched
    shown.partStates[0].colour = ColorTransform{};
    EXPECT_TRUE(drawModelPlain(shown, list, pass));
    EXPECT_EQ(shown.partStates[0].colour.multiplyGreen, 255);
    shown.node.setPosition(0, 0, 20); // behind the camera: culled, nothing queued
    shown.node.updateTransform(true);
    list.clear();
    EXPECT_FALSE(drawModel(shown, list, pass, red));
    EXPECT_TRUE(list.items().empty());
    for (ModelView* view : {&shown, &hidden, &inactive}) view->node.onRemovedFromScene();
    viewless.onRemovedFromScene();
    device->shutdown();
}

// An element colour tints only the draws of that element of that part, over the part's own colour; an
// element the part lacks changes nothing.
TEST(SceneDrawLists, AnElementColourTintsOnlyItsElementsDraws) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque, &opaque});
    ASSERT_NE(mesh, nullptr);
    ModelView view;
    view.drawList.addMesh(mesh, nullptr, nullptr);
    view.drawList.addMesh(mesh, nullptr, nullptr);
    view.elementColours = {{0, 1, 0xFF804020u}, {1, 5, 0x00000000u}};
    ColorTransform half;
    half.multiplyRed = 128;
    DrawList list(device);
    list.cullEnabled = false;
    ViewDrawState pass = sceneDrawTestPass();
    ASSERT_TRUE(view.drawModel(Matrix4(), list, pass, &half));
    ASSERT_EQ(list.items().size(), 4u);
    const std::array<uint8_t, 4> plain = {128, 255, 255, 255};
    const std::array<uint8_t, 4> tinted = {128 * 0x80 / 255, 0x40, 0x20, 255};
    const struct {
        size_t item;
        std::array<uint8_t, 4> colour;
    } cases[] = {{0, plain}, {1, tinted}, {2, plain}, {3, plain}};
    for (const auto& c : cases) {
        const DrawItem& item = list.items()[c.item];
        EXPECT_EQ(item.instance.colour, c.colour) << c.item;
        EXPECT_EQ(item.instanceFlags & 1u, 1u) << c.item; // every one has a multiplier below 255
    }
    device->shutdown();
}

// Every drawing of a view places a part at its turn x the placement x the view's uniform scale x the part's
// matrix: the pass collection and the caster collection as the view's own drawing does.
TEST(SceneDrawLists, PartsArePlacedWithTheViewsScaleAndTheirTurn) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque});
    ASSERT_NE(mesh, nullptr);
    struct Case {
        const char* name;
        float scale;
        Matrix4 turn;
    };
    const Case cases[] = {{"plain", 1.0f, Matrix4::identity()},
                          {"scaled twice", 2.0f, Matrix4::identity()},
                          {"scaled and turned", 0.5f, Matrix4::fromTranslation(1, 0, 0)}};
    for (int way = 0; way < 3; ++way) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (way == 0 ? ": own drawing" : way == 1 ? ": pass" : ": casters"));
            Scene scene;
            ModelView view;
            view.drawList.addMesh(mesh, nullptr, nullptr);
            view.drawList.parts[0].matrix = Matrix4::fromTranslation(0, 1, 0);
            view.drawList.parts[0].worldTurn = c.turn;
            view.uniformScale = c.scale;
            view.node.scene = &scene;
            view.node.view = &view;
            view.node.setPosition(0, 0, -5);
            view.node.onAddedToScene();
            scene.updateTransforms();
            DrawList list(device);
            ViewDrawState params;
            params.viewProjection = Matrix4::perspective(60, 1, 1, 50);
            if (way == 0) {
                EXPECT_TRUE(drawModelPlain(view, list, params));
            } else if (way == 1) {
                ScenePass pass;
                const Matrix4 identity = Matrix4::identity();
                pass.drawParamsOverride = &params;
                pass.drawListOverride = &list;
                pass.viewOverride = &identity;
                pass.projectionOverride = &params.viewProjection;
                EXPECT_EQ(scene.collectPass(pass), 1u);
            } else {
                EXPECT_EQ(scene.collectCastersForCamera(params.viewProjection, nullptr, list, &params, false), 1u);
            }
            const Matrix4 expected = c.turn * view.node.renderMatrix * Matrix4::fromUniformScale(c.scale) *
                                     Matrix4::fromTranslation(0, 1, 0);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(view.partStates[0].matrix.m[k], expected.m[k], 1e-5f) << k;
            view.node.onRemovedFromScene();
        }
    }
    device->shutdown();
}

// The stored pass settings are what sortAndDraw draws with, and the lists are empty afterwards.
TEST(SceneDrawLists, StoredPassStateDrawsTheSortedLists) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque});
    ASSERT_NE(mesh, nullptr);
    DrawList list(device);
    DrawPassDesc state;
    state.depthCompare = 1;
    state.cullFaces = false;
    list.setPassState(state);
    EXPECT_EQ(list.passState().depthCompare, 1u);
    EXPECT_FALSE(list.passState().cullFaces);
    ViewDrawState pass = sceneDrawTestPass();
    PartState part;
    part.matrix = Matrix4::fromTranslation(0, 0, -5);
    ASSERT_TRUE(submitPart(list, *mesh, nullptr, pass, part, nullptr, true, 0, false, nullptr));
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    list.sortAndDraw(*encoder);
    EXPECT_TRUE(list.items().empty());
    EXPECT_EQ(list.pass().depthCompare, 1u);
    encoder->endEncoding();
    device->shutdown();
}

// A sub-mesh with no material of its own is left out, unless the list has an override to draw it with.
TEST(SceneDrawLists, ASubMeshWithoutMaterialTakesTheOverride) {
    auto device = createNullContext();
    SceneDrawTestMaterial depthOnly(true);
    auto mesh = sceneDrawTestMesh(device, {nullptr});
    ASSERT_NE(mesh, nullptr);
    ViewDrawState pass = sceneDrawTestPass();
    PartState part;
    part.matrix = Matrix4::fromTranslation(0, 0, -5);
    DrawList list(device);
    EXPECT_TRUE(submitPart(list, *mesh, nullptr, pass, part, nullptr, true, 0, false, nullptr));
    EXPECT_TRUE(list.items().empty());
    list.setFirstOverride(&depthOnly, 0);
    EXPECT_TRUE(submitPart(list, *mesh, nullptr, pass, part, nullptr, true, 0, false, nullptr));
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].material, &depthOnly);
    device->shutdown();
}

// The camera test of a part: inside the side planes (near and far do not count), large enough on screen
// when the list asks for a size, and judged by the skin's posed box when it has one.
TEST(SceneDrawLists, PartVisibleForCamera) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque});
    ASSERT_NE(mesh, nullptr);
    ViewDrawState pass;
    pass.viewProjection = Matrix4::orthographic(-10, 10, -10, 10, -1, 1);
    const Box3 farSkin{30, -1, -1, 32, 1, 1};
    struct Case {
        const char* name;
        Vector3 at;
        float minSize;
        const Box3* skin;
        bool visible;
    };
    for (const Case& k : {Case{"inside", {0, 0, 0}, 0.0f, nullptr, true}, Case{"beyond the far plane", {0, 0, 50}, 0.0f, nullptr, true},
                          Case{"past the right side", {20, 0, 0}, 0.0f, nullptr, false},
                          Case{"large enough", {2, 2, 0}, 0.001f, nullptr, true},
                          Case{"too small on screen", {2, 2, 0}, 1000.0f, nullptr, false},
                          Case{"skinned beyond the side", {0, 0, 0}, 0.0f, &farSkin, false}}) {
        SCOPED_TRACE(k.name);
        DrawList list(device);
        list.minProjectedSize = k.minSize;
        PartState part;
        part.matrix = Matrix4::fromTranslation(k.at.x, k.at.y, k.at.z);
        Matrix4 out;
        out.m[0] = 7.0f;
        EXPECT_EQ(partVisibleForCamera(list, *mesh, k.skin, pass, part, &out), k.visible);
        EXPECT_FLOAT_EQ(out.m[0], k.visible ? 0.1f : 7.0f);
    }
    device->shutdown();
}

// Casters for a camera by the culling index and by trees, and the light camera fitted around them: only
// drawn nodes cast, each once; the light box narrows to the caster inside the view's corners.
TEST(SceneDrawLists, CastersForACameraAndTheFittedShadowCamera) {
    auto device = createNullContext();
    SceneDrawTestMaterial opaque(true);
    auto mesh = sceneDrawTestMesh(device, {&opaque});
    ASSERT_NE(mesh, nullptr);
    Scene scene;
    ModelView near, other, undrawn;
    const std::pair<ModelView*, float> placed[] = {{&near, 0.0f}, {&other, 30.0f}, {&undrawn, -3.0f}};
    for (auto [view, x] : placed) {
        view->drawList.addMesh(mesh, nullptr, nullptr);
        view->node.scene = &scene;
        view->node.view = view;
        view->node.localBounds = {-1, -1, -1, 1, 1, 1};
        view->node.cullIndex = -2;
        view->node.setPosition(x, 0, 0);
        view->node.onAddedToScene();
    }
    undrawn.node.setDrawnRecursive(false);
    scene.updateTransforms();
    DrawList list(device);
    ViewDrawState params;
    std::vector<SceneNode*> drawn;
    const Matrix4 camera = Matrix4::orthographic(-5, 5, -5, 5, -10, 10);
    EXPECT_EQ(scene.collectCastersForCamera(camera, &drawn, list, &params, true), 1u);
    EXPECT_EQ(drawn, std::vector<SceneNode*>{&near.node});
    EXPECT_TRUE(list.cullEnabled);
    list.clear();
    drawn.clear();
    // Without culling every drawn node casts, the one far outside the camera too.
    EXPECT_EQ(scene.collectCastersForCamera(camera, &drawn, list, &params, false), 2u);
    scene.treeTraversal = true;
    list.clear();
    EXPECT_EQ(scene.collectCastersForCamera(camera, nullptr, list, &params, true), 1u);
    scene.treeTraversal = false;

    // The light straight down over a view region from -4 to 4: the fit narrows to the near caster's box.
    list.clear();
    drawn.clear();
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = {(i & 1) ? 4.0f : -4.0f, (i & 2) ? 4.0f : -4.0f, (i & 4) ? 1.0f : -1.0f};
    Matrix4 result;
    EXPECT_EQ(scene.fitShadowCamera(corners, {0, 0, -1}, result, &drawn, list, &params), 1u);
    EXPECT_EQ(drawn, std::vector<SceneNode*>{&near.node});
    EXPECT_EQ(list.items().size(), 1u);
    EXPECT_EQ(std::memcmp(result.m, params.viewProjection.m, sizeof result.m), 0);
    // The caster's corners land on the edges of the light's clip square.
    const Vector3 edge = result.transformPoint({1, 1, 0});
    EXPECT_NEAR(std::fabs(edge.x), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(edge.y), 1.0f, 1e-4f);
    // Its part state carries the final light matrix.
    Matrix4 expected = result * near.partStates[0].matrix;
    EXPECT_EQ(std::memcmp(near.partStates[0].bytes().data(), expected.m, sizeof expected.m), 0);
    // Nothing to cast: the corners' own box stays.
    near.node.setDrawnRecursive(false);
    other.node.setDrawnRecursive(false);
    list.clear();
    EXPECT_EQ(scene.fitShadowCamera(corners, {0, 0, -1}, result, nullptr, list, &params), 0u);
    EXPECT_TRUE(list.items().empty());
    EXPECT_NEAR(std::fabs(result.transformPoint({4, 4, 0}).x), 1.0f, 1e-4f);
    for (auto [view, x] : placed) view->node.onRemovedFromScene();
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A clip image that records the times it was asked to follow.
class RecordingClipImage : public ClipTextureImage {
public:
    void followTime(float seconds) override { times.push_back(seconds); }
    void prepareForDrawing() override { ++prepared; }
    std::vector<float> times;
    int prepared = 0;
};

// The clip images the visible parts' model materials show, each once in first-use order; hidden parts and
// other materials add none; the list is gathered again only while dirty, and a copy appends the source's.
TEST(SceneDrawLists, TheTextureImagesAreTheVisiblePartsDistinctClipImages) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    RecordingClipImage a, b, c;
    ModelMaterial firstModel, secondModel, hiddenModel;
    firstModel.textureHolders[0].image = &a;
    firstModel.textureHolders[3].image = &b;
    secondModel.textureHolders[1].image = &b; // b again
    hiddenModel.textureHolders[0].image = &c;
    // The draw states the model materials made (a plain one of no model material beside them).
    SceneDrawTestMaterial first(true), second(true), hidden(true), plain(true);
    first.imageSource = &firstModel;
    second.imageSource = &secondModel;
    hidden.imageSource = &hiddenModel;
    ModelDrawList list;
    list.addMesh(sceneDrawTestMesh(device, {&first, &plain}), nullptr, nullptr);
    list.addMesh(sceneDrawTestMesh(device, {&second}), nullptr, nullptr);
    list.addMesh(sceneDrawTestMesh(device, {&hidden}), nullptr, nullptr);
    list.parts[2].visible = false;
    EXPECT_EQ(list.getTextureImages(), (std::vector<ClipTextureImage*>{&a, &b}));
    EXPECT_FALSE(list.textureImagesDirty);
    // A cached list stays as it was until a build or add marks it again.
    list.parts[2].visible = true;
    EXPECT_EQ(list.getTextureImages().size(), 2u);
    list.textureImagesDirty = true;
    EXPECT_EQ(list.getTextureImages(), (std::vector<ClipTextureImage*>{&a, &b, &c}));
    ModelDrawList copy;
    copy.copyFrom(list);
    EXPECT_EQ(copy.textureImages, (std::vector<ClipTextureImage*>{&a, &b, &c}));
    copy.clear();
    EXPECT_TRUE(copy.textureImages.empty());
    device->shutdown();
}

// A model view's clip textures are the sources of every mesh entry, shown or hidden, each once in first
// order, gathered again only while marked stale; rendering them readies each one for its next draw. A mesh
// transform goes into its entry, and an index past the entries changes nothing.
TEST(SceneDrawLists, AModelViewCollectsAndRendersTheClipTexturesOfEveryMeshEntry) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    RecordingClipImage a, b, c;
    ModelMaterial firstModel, hiddenModel;
    firstModel.textureHolders[0].image = &a;
    firstModel.textureHolders[2].image = &b;
    hiddenModel.textureHolders[0].image = &c;
    hiddenModel.textureHolders[1].image = &a; // a again
    SceneDrawTestMaterial first(true), hidden(true), plain(true);
    first.imageSource = &firstModel;
    hidden.imageSource = &hiddenModel;
    ModelView view;
    view.drawList.addMesh(sceneDrawTestMesh(device, {&plain}), nullptr, nullptr);
    view.drawList.addMesh(sceneDrawTestMesh(device, {&first}), nullptr, nullptr);
    view.drawList.addMesh(sceneDrawTestMesh(device, {&hidden}), nullptr, nullptr);
    view.drawList.parts[2].visible = false;
    EXPECT_EQ(view.collectClipTextures(), (std::vector<ClipTextureImage*>{&a, &b, &c}));
    EXPECT_FALSE(view.clipTexturesStale);
    // Kept until marked stale again.
    view.drawList.parts.pop_back();
    EXPECT_EQ(view.collectClipTextures().size(), 3u);
    view.clipTexturesStale = true;
    EXPECT_EQ(view.renderClipTextures(), 2u);
    EXPECT_EQ(a.prepared, 1);
    EXPECT_EQ(b.prepared, 1);
    EXPECT_EQ(c.prepared, 0);
    // Each visible drawing renders them first, every frame; the shadow passes do not.
    DrawList queue(device);
    ViewDrawState drawState = sceneDrawTestPass();
    const struct {
        ModelView::PartFilter filter;
        int renders;
    } draws[] = {{ModelView::PartFilter::kVisible, 1},
                 {ModelView::PartFilter::kAll, 0},
                 {ModelView::PartFilter::kStatic, 0},
                 {ModelView::PartFilter::kWithEffects, 0},
                 {ModelView::PartFilter::kVisible, 1}};
    int rendered = 1;
    for (const auto& draw : draws) {
        view.drawModel(Matrix4::identity(), queue, drawState, nullptr, draw.filter);
        rendered += draw.renders;
        EXPECT_EQ(a.prepared, rendered);
        EXPECT_EQ(c.prepared, 0); // still not gathered again
    }
    const Matrix4 moved = Matrix4::fromTranslation(1, 2, 3);
    EXPECT_TRUE(view.setMeshTransform(1, moved));
    EXPECT_FLOAT_EQ(view.drawList.parts[1].matrix.m[13], 2.0f);
    EXPECT_FALSE(view.setMeshTransform(2, moved));
    device->shutdown();
}

} // namespace
} // namespace ql
