#include "views3d/ModelCards.h"

#include <gtest/gtest.h>

#include <limits>

#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "models/UniformModelMaterial.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"

using namespace ql;

namespace {

// A view of one visible part drawn with one material of the given feature flags.
struct CardTestModel {
    explicit CardTestModel(uint32_t featureFlags = 0, bool animated = false) {
        material.flags = featureFlags;
        material.shaderName = "model_lit";
        material.updateShaderKey();
        binding.setProgramLookup([](const std::string&) { return std::shared_ptr<ProgramPair>(); });
        binding.build("model_lit", material); // no programs here: only the material is bound
        DrawListPart part;
        part.visible = true;
        part.animated = animated;
        part.materials.push_back(&binding);
        view.drawList.parts.push_back(part);
        view.node.view = &view;
    }
    ModelMaterial material;
    ModelMaterialBinding binding{nullptr};
    ModelView view;
};

struct QualityScope {
    explicit QualityScope(int level) : saved(cardGraphicsQuality()) { setCardGraphicsQuality(level); }
    ~QualityScope() { setCardGraphicsQuality(saved); }
    int saved;
};

} // namespace

TEST(ModelCards, MaterialNameFollowsForceQualityAndReflectiveMaterials) {
    struct Case {
        int quality;
        uint32_t features;
        bool force;
        const char* rowMaterial;
        const char* expected;
        bool variant;
    } cases[] = {
        {2, 0, false, "", "model_card_plain", false},
        {2, 0x20, false, "", "model_card_reflective", true},
        {2, 0, true, "", "model_card_reflective", true},
        {1, 0x20, false, "", "model_card_low", false}, // low quality wins over the reflective material
        {1, 0, true, "", "model_card_reflective", true},
        {3, 0x21, false, "crystal", "crystal_reflective", true}, // the row's own prefix
    };
    for (const Case& c : cases) {
        QualityScope quality(c.quality);
        CardTestModel model(c.features);
        bool variant = !c.variant, special = true;
        const String name = cardMaterialName("wall", c.rowMaterial, model.view.node, c.force, variant, special);
        EXPECT_EQ(std::string(name.c_str()), c.expected) << c.quality << " " << c.features;
        EXPECT_EQ(variant, c.variant) << c.expected;
        EXPECT_FALSE(special);
    }
    CardTestModel model;
    bool variant = false, special = false;
    cardMaterialName("boss_golem", "", model.view.node, false, variant, special);
    EXPECT_TRUE(special);
}

TEST(ModelCards, CardMaterialAndReferenceProgram) {
    CardBatch batch;
    Scene overlay;
    CardTestModel model(0x20);
    BackdropQuad card(&overlay, "model_card_plain", batch);
    EXPECT_EQ(card.header, -1);
    EXPECT_EQ(card.material->renderMode(), 0);
    EXPECT_EQ(card.material->featureFlags(), 0x302u);
    EXPECT_FALSE(card.material->shaderKey.isEmpty());
    EXPECT_EQ((card.node->flags & SceneNode::kDrawn), 0); // casts no shadow
    EXPECT_EQ(overlay.nodes.size(), 1u);
    card.follow(model.view.node);
    ASSERT_EQ(card.shownNodes.size(), 1u);
    EXPECT_EQ(card.shownViews[0], &model.view.node.view);
    EXPECT_NE(card.programWord, 0u);
    EXPECT_LT(card.programWord, uint64_t{1} << 62); // shifted: the model has no skinning
    card.setPixelSize(48);
    EXPECT_EQ(card.target->pixelSize, 48);
    card.destroy();
    EXPECT_EQ(card.node, nullptr);
    EXPECT_EQ(card.pixelSize, 0);
    EXPECT_TRUE(card.shownNodes.empty());
    EXPECT_TRUE(overlay.nodes.empty());
    card.destroy(); // twice is harmless
}

// A card's view draws the batch's one quad mesh through its material bound to the card quad program, whose
// blocks give the material every offset; a batch without a device gives no quad, and a card made before the
// batch had a device gets its quad when the device comes (and loses it when the device goes).
TEST(ModelCards, TheCardsViewDrawsTheBatchQuadThroughItsUniformMaterial) {
    CardBatch bare;
    BackdropQuad early(nullptr, "model_card_plain", bare);
    bare.addCard(early, false, false);
    EXPECT_TRUE(early.view->drawList.parts.empty());
    EXPECT_EQ(early.quadBinding, nullptr);

    auto device = std::make_shared<NullContext>();
    bare.useDevice(0, device);
    ASSERT_NE(bare.quadMesh(), nullptr);
    BackdropQuad late(nullptr, "model_card_low", bare);
    for (BackdropQuad* card : {&early, &late}) {
        ASSERT_EQ(card->view->drawList.parts.size(), 1u);
        const DrawListPart& part = card->view->drawList.parts[0];
        EXPECT_EQ(part.mesh, bare.quadMesh()); // shared, not copied
        ASSERT_EQ(part.materials.size(), 1u);
        EXPECT_EQ(part.materials[0], card->quadBinding.get());
        const UniformModelMaterial::Offsets& o = card->material->offsets();
        for (int32_t offset : {o.colours[0], o.colours[3], o.transformRows[0], o.transformRows[3], o.vertexPair,
                               o.fragmentVector, o.fragmentPair, o.drawMatrix}) {
            EXPECT_GE(offset, 0);
        }
    }
    bare.useDevice(0, nullptr);
    EXPECT_TRUE(early.view->drawList.parts.empty());
    EXPECT_EQ(early.quadBinding, nullptr);
    bare.removeCard(early);
}

// Fitting a card hands its quad block to the card material: the corners, the viewport size, both atlas
// offsets and the shared scale; the batch then gives it the card view's alpha and the scale times the
// card's pixel size as its fragment values.
TEST(ModelCards, FittingACardGivesItsMaterialTheQuadBlock) {
    CardBatch batch;
    CardTestModel model;
    model.view.node.setPosition(0.0f, 0.0f, -5.0f);
    model.view.node.updateTransform(true);
    BackdropQuad card(nullptr, "model_card_plain", batch);
    card.follow(model.view.node);
    card.target->rect = {10.0f, 20.0f, 30.0f, 40.0f};
    card.setPixelSize(4);
    card.view->colour.setAlpha(0.5f);
    batch.addCard(card, false, false);
    card.node->setVisible(true);
    Camera camera(200.0f, 100.0f);
    camera.projection = Matrix4::perspective(60.0f, 2.0f, 1.0f, 50.0f);
    camera.inverseProjection = camera.projection.inverted();
    ASSERT_EQ(batch.fitQuads(camera, false), 1u);
    const UniformModelMaterial& m = *card.material;
    for (size_t i = 0; i < 4; ++i) {
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(m.colourValues[i][k], card.quadParams[3 * i + k]) << i << " " << k;
    }
    EXPECT_EQ(m.vertexPair, (std::array<float, 2>{200.0f, 100.0f}));
    EXPECT_EQ(m.transformOffsets[0], (std::array<float, 2>{card.quadParams[14], card.quadParams[15]}));
    EXPECT_EQ(m.transformOffsets[1], (std::array<float, 2>{card.quadParams[16], card.quadParams[17]}));
    EXPECT_EQ(m.transformScale, (std::array<float, 2>{card.quadParams[18], card.quadParams[19]}));
    EXPECT_EQ(m.fragmentVector[3], static_cast<float>(card.view->colour.multiplyAlpha) / 255.0f);
    EXPECT_LT(m.fragmentVector[3], 1.0f);
    EXPECT_EQ(m.fragmentPair, (std::array<float, 2>{card.quadParams[18] * 4.0f, card.quadParams[19] * 4.0f}));
    batch.removeCard(card);
}

TEST(ModelCards, ViewportModelsShareACardOnlyWhenTheKeyHasOne) {
    ViewportModelCards cards;
    CardTestModel first, second, third, fourth;
    addViewportModel(cards, first.view, "hero", "", nullptr, false, true);
    addViewportModel(cards, second.view, "hero", "", &first.view, false, true); // joins the first's card
    addViewportModel(cards, third.view, "pet", "", nullptr, false, false);     // no card: stays visible
    addViewportModel(cards, fourth.view, "pet", "", &third.view, false, true); // key without card: its own
    ASSERT_EQ(cards.models.size(), 4u);
    ASSERT_TRUE(cards.models[0].card);
    EXPECT_EQ(cards.models[0].card->shownNodes.size(), 2u);
    EXPECT_FALSE(cards.models[1].card);
    EXPECT_FALSE(cards.models[2].card);
    EXPECT_TRUE(cards.models[3].card);
    EXPECT_EQ(cards.batch.entries().size(), 2u);
    EXPECT_FALSE(first.view.node.isVisible());
    EXPECT_FALSE(second.view.node.isVisible());
    EXPECT_TRUE(third.view.node.isVisible());
    EXPECT_FALSE(fourth.view.node.isVisible());
}

TEST(ModelCards, BatchPacksVisibleCardsIntoShelvesAndRemovesTheFirstMatch) {
    CardBatch batch;
    // pixel size and padding -> packed or not
    struct Row {
        int32_t size;
        int32_t padding;
        bool visible;
    } rows[] = {{100, 1, true}, {0, 1, true}, {200, 3, true}, {64, 1, false}, {300, 1, true}, {40, 2, true}};
    std::vector<std::unique_ptr<BackdropQuad>> cards;
    for (const Row& row : rows) {
        cards.push_back(std::make_unique<BackdropQuad>(nullptr, "c", batch));
        cards.back()->setPixelSize(row.size);
        cards.back()->target->padding = row.padding;
        cards.back()->node->setVisible(row.visible);
        batch.addCard(*cards.back(), false, false);
    }
    ASSERT_TRUE(batch.fitCards());
    EXPECT_EQ(batch.packedCards(), 4u);
    EXPECT_EQ(batch.atlasWidth() % 32, 0);
    const auto& e = batch.entries();
    EXPECT_EQ(e[0].rect[0], 1);
    EXPECT_EQ(e[0].rect[2] - e[0].rect[0], 100);
    EXPECT_EQ(e[2].rect[0], 102 + 3); // after the first cell, inside its own border of 3
    EXPECT_EQ(e[1].rect[2], 0);       // size 0: not packed
    EXPECT_EQ(cards[3]->target->cellX, -1);
    // no two packed rectangles overlap and each lies inside the atlas
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i].rect[2] == 0) continue;
        EXPECT_LE(e[i].rect[2], batch.atlasWidth());
        EXPECT_LE(e[i].rect[3], batch.atlasHeight());
        for (size_t j = i + 1; j < e.size(); ++j) {
            if (e[j].rect[2] == 0) continue;
            const bool apart = e[i].rect[2] <= e[j].rect[0] || e[j].rect[2] <= e[i].rect[0] ||
                               e[i].rect[3] <= e[j].rect[1] || e[j].rect[3] <= e[i].rect[1];
            EXPECT_TRUE(apart) << i << " " << j;
        }
    }
    batch.addCard(*cards[0], true, false); // a second entry of the same card
    EXPECT_TRUE(batch.removeCard(*cards[0]));
    ASSERT_EQ(batch.entries().size(), 6u);
    EXPECT_EQ(batch.entries()[0].card, cards[1].get()); // the order kept
    EXPECT_EQ(batch.entries()[5].card, cards[0].get());

    cards[4]->setPixelSize(9000); // wider than any atlas
    EXPECT_FALSE(batch.fitCards());
}

// The card bounds are the union of the laid-out cards' screen rectangles; with no card they stay inverted.
TEST(ModelCards, CardBoundsUniteTheCardsScreenRectangles) {
    CardBatch batch;
    Camera camera(200.0f, 100.0f);
    ViewDrawState state;
    std::array<float, 2> min{}, max{};
    uint8_t flag = 7;
    batch.computeCardBounds(camera, state, min, max, flag);
    EXPECT_EQ(min[0], std::numeric_limits<float>::max());
    EXPECT_EQ(max[1], -std::numeric_limits<float>::max());
    EXPECT_EQ(flag, 0);
    const LayerRect rects[] = {{10.0f, 20.0f, 30.0f, 40.0f}, {5.0f, 50.0f, 10.0f, 5.0f}};
    std::vector<std::unique_ptr<BackdropQuad>> cards;
    for (const LayerRect& r : rects) {
        cards.push_back(std::make_unique<BackdropQuad>(nullptr, "c", batch));
        cards.back()->target->useFixedRect = true;
        cards.back()->target->fixedRect = r;
        cards.back()->node->setVisible(true);
        batch.addCard(*cards.back(), false, false);
    }
    batch.computeCardBounds(camera, state, min, max, flag);
    EXPECT_EQ(min, (std::array<float, 2>{5.0f, 20.0f}));
    EXPECT_EQ(max, (std::array<float, 2>{40.0f, 60.0f}));
    EXPECT_EQ(flag, 0);
    for (auto& card : cards) batch.removeCard(*card);
}

TEST(ModelCards, WorldNodeCardsAreMadeOnceAndRemovedInOrder) {
    Scene cardScene;
    WorldModelCards world(nullptr, &cardScene);
    CardTestModel a, b;
    world.addNodeCard(a.view.node, 1.0f);
    world.addNodeCard(a.view.node, 5.0f); // only the value changes
    world.addNodeCard(b.view.node, 2.0f);
    ASSERT_EQ(world.nodeCards.size(), 2u);
    EXPECT_EQ(world.nodeCards[0].value, 5.0f);
    EXPECT_EQ(world.batch.entries().size(), 2u);
    EXPECT_FALSE(a.view.node.isVisible());
    EXPECT_TRUE(world.removeNodeCard(a.view.node));
    EXPECT_TRUE(a.view.node.isVisible());
    ASSERT_EQ(world.nodeCards.size(), 1u);
    EXPECT_EQ(world.nodeCards[0].node, &b.view.node);
    EXPECT_EQ(world.batch.entries().size(), 1u);
    EXPECT_FALSE(world.removeNodeCard(a.view.node));
}

TEST(ModelCards, WorldObjectsCastStaticShadowsAndLeaveFocusPoints) {
    Scene objects, cardScene;
    WorldModelCards world(&objects, &cardScene);
    CardTestModel wall, banner, crate, hero(0, true);
    int keys[4] = {};
    struct Row {
        CardTestModel* model;
        int32_t kind;
        bool staticCaster;
        bool card;
    } rows[] = {
        {&wall, 6, true, true},    // static: a caster
        {&banner, 19, false, true}, // kind 19 never casts
        {&crate, 13, false, false}, // kind 13: no card, no caster
        {&hero, 1, false, true},    // animated part
    };
    for (int i = 0; i < 4; ++i) {
        WorldObjectModel m;
        m.object = &keys[i];
        m.view = &rows[i].model->view;
        m.logicX = 10 * (i + 1);
        m.logicY = 20;
        m.logicZ = 0;
        m.rowKind = rows[i].kind;
        m.secondView = i == 0 ? &banner.view : nullptr;
        ASSERT_NE(world.addObjectModel(m, false), nullptr);
    }
    ASSERT_EQ(world.objects.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(world.objects[i].staticCaster, rows[i].staticCaster) << i;
        EXPECT_EQ(static_cast<bool>(world.objects[i].card), rows[i].card) << i;
    }
    EXPECT_EQ(world.objects[0].card->shownNodes.size(), 2u); // the second view joined the card
    EXPECT_EQ(world.objects[0].node->position.y, -20.0f);     // placed at (x, -y, z)
    EXPECT_EQ(world.registeredItems.size(), 4u);
    ASSERT_EQ(world.shadowFocusPoints.size(), 1u);
    EXPECT_EQ(objects.nodes.size(), 5u);

    int other = 0;
    CardTestModel extra;
    world.addNodeToObjectCard(extra.view.node, &keys[2]); // an entry without a card: nothing
    world.addNodeToObjectCard(extra.view.node, &other);   // no entry: nothing
    world.addNodeToObjectCard(extra.view.node, &keys[3]);
    EXPECT_EQ(world.objects[3].card->shownNodes.size(), 2u);

    EXPECT_TRUE(world.removeObjectModel(&keys[0]));
    ASSERT_EQ(world.shadowFocusPoints.size(), 2u);
    EXPECT_EQ(world.shadowFocusPoints[1], (Vector3{10, 20, 0})); // logic frame, y not negated
    EXPECT_EQ(world.registeredItems.count(&wall.binding), 0u);
    EXPECT_EQ(world.batch.entries().size(), 2u);
    EXPECT_EQ(objects.nodes.size(), 3u);
    EXPECT_FALSE(world.removeObjectModel(&keys[0]));
}
