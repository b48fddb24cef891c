#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/model/CharacterModel.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/VisualAnchor.h"
#include "battle_view/view/TileMapView.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"

// Where the visuals stand: the placement step puts an object's holders at its logic position in tiles,
// the projection turns that into the view point and the draw-order key, and the registry makes a
// character visual for a character and lets the effects that follow a visual go when it goes.

namespace ql::test {
namespace {

constexpr float kTileLogic = 300.0f;

struct PlacementCase {
    const char* what;
    int32_t x, y, z;
    int32_t offsetX, offsetY;
    bool mirrored;
    float worldX, worldY, worldZ;
    float viewX, viewY;
    float underWorldY;
    float groundViewX, groundViewY; // of the ground point (x, y, 0)
};

TEST(BattleVisualPlacement, HoldersStandAtTheObjectsTileAndViewPoint) {
    VisualScene scene{10, 8};
    const PlacementCase cases[] = {
        {"on the ground", 600, 900, 0, 0, 0, false, 2, 3, 0, 96, 108, 3 - 1 / kTileLogic, 96, 108},
        {"a tile high: lifted by half a tile", 600, 900, 300, 0, 0, false, 2, 3, 1, 96, 90, 3 - 1 / kTileLogic, 96, 108},
        {"with a screen offset", 600, 900, 0, 150, -300, false, 2.5f, 2, 0, 120, 72, 2 - 1 / kTileLogic, 120, 72},
        {"mirrored: the map turned around", 600, 900, 0, 0, 0, true, 2, 3, 0, 384, 180, 3 + 1 / kTileLogic, 384, 180},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        BattleEffect::setViewMirrored(c.mirrored);
        ClientGameObjectType3 object; // no row: no draw-order bias
        object.id = 5;
        object.setPosition(c.x, c.y, c.z);
        BattleVisual visual(object.kind(), object.id, &scene);
        visual.setScreenOffset(c.offsetX, c.offsetY);
        visual.update(object, 0.0f);
        const VisualHolder& main = visual.mainHolder();
        EXPECT_FLOAT_EQ(main.worldX(), c.worldX);
        EXPECT_FLOAT_EQ(main.worldY(), c.worldY);
        EXPECT_FLOAT_EQ(main.worldZ(), c.worldZ);
        EXPECT_FLOAT_EQ(main.getX(), c.viewX);
        EXPECT_FLOAT_EQ(main.getY(), c.viewY);
        EXPECT_FLOAT_EQ(visual.underHolder().worldY(), c.underWorldY);
        EXPECT_FLOAT_EQ(main.sortKey(), c.groundViewY + c.groundViewX * 0.0001f) << "the key is the ground point's";
        // The anchor effects follow is the main holder's world point.
        EXPECT_FLOAT_EQ(visual.effectX(), c.worldX);
        EXPECT_FLOAT_EQ(visual.effectDepth(), c.worldY);
        EXPECT_FLOAT_EQ(visual.effectHeight(), c.worldZ);
    }
    BattleEffect::setViewMirrored(false);
}

// The draw-order key moves by the visual's kind: a shot flies over the ground (0.8 tiles of depth when it
// does not fly high), a holder without an owner keeps the plain key, a table-18 object without a tall row
// kind and a character without a linked row keep it too.
TEST(BattleVisualPlacement, TheDrawOrderKeyMovesByTheVisualsKind) {
    VisualScene scene{10, 8};
    const float plain = 108.0f + 96.0f * 0.0001f;
    ClientProjectileObject shot;
    ClientGameObjectType3 item;
    ClientGameObjectType2 area;
    ClientCharacterObject character;
    struct Case {
        ClientBattleObject* object;
        float key;
    } cases[] = {{&shot, plain + 36.0f * 0.8f}, {&item, plain}, {&area, plain}, {&character, plain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->kind());
        c.object->setPosition(600, 900, 0);
        BattleVisual visual(c.object->kind(), 1, &scene);
        visual.update(*c.object, 0.0f);
        EXPECT_NEAR(visual.mainHolder().sortKey(), c.key, 1e-3f);
    }
    // The kind's move belongs to the placement: the shot's under holder stands in it as well, one of its
    // holders placed without the visual keeps the plain key, and placeHolder gives it the move again.
    ClientProjectileObject flying;
    flying.setPosition(600, 900, 0);
    BattleVisual shotVisual(flying.kind(), 2, &scene);
    shotVisual.update(flying, 0.0f);
    const float under = 108.0f - 36.0f / kTileLogic + 96.0f * 0.0001f;
    EXPECT_NEAR(shotVisual.underHolder().sortKey(), under + 36.0f * 0.8f, 1e-3f);
    shotVisual.underHolder().setWorldPosition(2, 3, 0);
    EXPECT_FLOAT_EQ(shotVisual.underHolder().sortKey(), plain);
    EXPECT_NEAR(shotVisual.placeHolder(shotVisual.underHolder(), 2, 3, 0), plain + 36.0f * 0.8f, 1e-3f);
    EXPECT_NEAR(shotVisual.underHolder().sortKey(), plain + 36.0f * 0.8f, 1e-3f);
    VisualHolder alone(&scene);
    alone.setWorldPosition(2, 3, 0);
    EXPECT_FLOAT_EQ(alone.sortKey(), plain);
    EXPECT_FLOAT_EQ(alone.setWorldPositionBiased(2, 3, 1, 5.0f), plain + 5.0f);
    EXPECT_FLOAT_EQ(alone.getY(), 90.0f);
}

TEST(BattleVisualPlacement, TheRootVisualAnswersItsQueriesAndScreenAngles) {
    VisualScene scene{10, 8};
    ClientGameObjectType3 object;
    object.setPosition(600, 900, 0);
    BattleVisual visual(object.kind(), 1, &scene);
    visual.update(object, 0.0f);
    EXPECT_EQ(visual.overlayHolder(), nullptr);
    EXPECT_EQ(visual.layer(), 4);
    EXPECT_EQ(visual.layerFlag(), 0);
    EXPECT_FALSE(visual.isCharacter());
    EXPECT_EQ(visual.effectDirection(), 0);
    float x = 7.0f, y = 7.0f, z = 7.0f, s = 7.0f;
    EXPECT_FALSE(visual.resolveEffectPoint(String("hand"), x, y, z, s));
    EXPECT_EQ(x + y + z + s, 28.0f) << "the outputs are left as they were";
    EXPECT_EQ(visual.underHolderIfShown(), nullptr) << "nothing shown under the object yet";
    Sprite shadow;
    visual.underHolder().addChild(&shadow);
    EXPECT_EQ(visual.underHolderIfShown(), &visual.underHolder());
    visual.underHolder().removeChild(&shadow);
    // Seen on the screen: 0 is up, 90 to the right, 180 down.
    const struct {
        int32_t x, y, angle;
    } angles[] = {{1200, 900, 90}, {600, 1500, 180}, {0, 900, 270}, {600, 300, 0}};
    for (const auto& a : angles) {
        EXPECT_EQ(visual.screenAngleTo(a.x, a.y), a.angle) << a.x << "," << a.y;
    }
}

// The registry gives a character a character visual and other objects the root visual; the placeholder's
// object detaches nothing. A character whose row names no model file is a 2-D one: no model, and its
// overlay is drawn in layer 1.
TEST(BattleVisualPlacement, TheRegistryMakesCharacterVisualsAndDetachesTheirEffects) {
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    ClientCharacterObject hero;
    hero.id = 7;
    hero.setPosition(300, 300, 0);
    ClientProjectileObject shot;
    shot.id = 8;
    const int32_t madeBefore = CharacterVisual::visualsMade();
    visuals.objectAdded(hero);
    visuals.objectAdded(shot);
    auto* character = dynamic_cast<CharacterVisual*>(hero.getVisual());
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->isCharacter());
    EXPECT_EQ(character->characterModel(), nullptr) << "no row, no model file: a 2-D character";
    EXPECT_EQ(dynamic_cast<CharacterVisual*>(shot.getVisual()), nullptr);
    EXPECT_EQ(CharacterVisual::visualsMade(), madeBefore + 1);
    EXPECT_FLOAT_EQ(character->effectX(), 1.0f) << "placed when made";

    const BattleEffectList& effects = visuals.playedEffects();
    ClientGameObjectType3 placeholderObject;
    placeholderObject.setVisual(BattleVisual::placeholder());
    visuals.objectRemoved(placeholderObject, 9);
    EXPECT_EQ(effects.anchorsDetached(), 0);
    // Both main holders are entered for drawing in their layers, the 2-D character's overlay in layer 1.
    ASSERT_EQ(visuals.layerEntries().size(), 3u);
    EXPECT_EQ(visuals.layerEntries()[0].objectId, 7);
    EXPECT_EQ(visuals.layerEntries()[0].layer, 4);
    EXPECT_FALSE(visuals.layerEntries()[0].overlay);
    EXPECT_EQ(visuals.layerEntries()[1].objectId, 7);
    EXPECT_EQ(visuals.layerEntries()[1].layer, 1);
    EXPECT_TRUE(visuals.layerEntries()[1].overlay);
    EXPECT_EQ(visuals.layerEntries()[2].objectId, 8);
    visuals.objectRemoved(hero, 7);
    EXPECT_EQ(hero.getVisual(), nullptr);
    EXPECT_EQ(visuals.visualsDropped(), 1);
    ASSERT_EQ(visuals.layerEntries().size(), 1u) << "the character's entry left with it";
    EXPECT_EQ(visuals.layerEntries()[0].objectId, 8);
    visuals.addToLayer(9, 7, 0, false); // reported, still entered
    EXPECT_EQ(visuals.layerEntries().size(), 2u);
}

// The arena view draws the holders: a view set after the visuals were made takes them into its layers
// (main holders in layer 4 sorted by their draw-order key, a 2-D character's overlay in layer 1 in call
// order), the mirrored view places them from the arena's far edges, and a visual that goes takes its
// holders with it.
TEST(BattleVisualPlacement, TheArenaViewsLayersDrawTheHoldersWhereTheObjectsStand) {
    TileKindSet kinds;
    TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = true;
    kinds.add(wall);
    TileMap map;
    ASSERT_TRUE(map.load(kinds, "#...\n....\n....\n....\n....\n....\n", {}, 0));
    TileMapView view;
    view.buildForBattle(&map, nullptr, false);
    ASSERT_EQ(view.width(), 4);
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    set.objects.push_back(std::make_unique<ClientCharacterObject>());
    set.objects.push_back(std::make_unique<ClientCharacterObject>());
    ClientBattleObject& near = *set.objects[0];
    ClientBattleObject& far = *set.objects[1];
    near.id = 1;
    near.setPosition(300, 1500, 0);
    far.id = 2;
    far.setPosition(600, 600, 0);
    visuals.objectAdded(near);
    visuals.objectAdded(far);
    EXPECT_EQ(view.drawLayerObjects(), 0) << "no view yet";
    visuals.setTileMapView(&view);
    Sprite& bodies = view.drawLayer(4, TileMapView::kDepthSorted);
    Sprite& ground = view.drawLayer(1, TileMapView::kInCallOrder);
    EXPECT_EQ(near.getVisual()->mainHolder().getParent(), &bodies);
    EXPECT_EQ(ground.getNumChildren(), 2) << "the 2-D characters' overlays";
    const int32_t twoCharacters = view.drawLayerObjects();
    EXPECT_EQ(visuals.holdersInLayers(), twoCharacters);
    visuals.update(0.05f);
    // The farther character (smaller key) is drawn first, the nearer one over it.
    EXPECT_EQ(bodies.getChildIndex(&far.getVisual()->mainHolder()) < bodies.getChildIndex(&near.getVisual()->mainHolder()),
              true);
    EXPECT_FLOAT_EQ(near.getVisual()->mainHolder().getX(), 1.0f * VisualHolder::kViewPerTileX);
    // Seen from the far end the arena turns round its own size (4 x 6 tiles).
    BattleEffect::setViewMirrored(true);
    visuals.update(0.05f);
    EXPECT_FLOAT_EQ(near.getVisual()->mainHolder().getX(), (4.0f - 1.0f) * VisualHolder::kViewPerTileX);
    EXPECT_FLOAT_EQ(near.getVisual()->mainHolder().getY(), (6.0f - 5.0f) * VisualHolder::kViewPerTileY);
    EXPECT_EQ(bodies.getChildIndex(&near.getVisual()->mainHolder()) < bodies.getChildIndex(&far.getVisual()->mainHolder()),
              true) << "the far end sees the other one nearer";
    BattleEffect::setViewMirrored(false);
    // A layer outside 0..6 is reported and the object stands in the nearest one.
    Sprite stray;
    view.addToLayer(&stray, 9, 0);
    EXPECT_EQ(stray.getParent(), &view.drawLayer(6, TileMapView::kDepthSorted));
    EXPECT_TRUE(view.removeFromLayers(&stray));
    EXPECT_FALSE(view.removeFromLayers(&stray));
    // The near character goes: its holders leave the layers.
    visuals.objectRemoved(near, near.id);
    EXPECT_LT(view.drawLayerObjects(), twoCharacters);
    EXPECT_EQ(ground.getNumChildren(), 1);
    visuals.setTileMapView(nullptr);
    EXPECT_EQ(view.drawLayerObjects(), 0) << "a view let go of lets go of the holders";
}

// The view window round the camera's point culls what stands outside it: its holders (main, under and a
// 2-D character's overlay) skip their draws until it comes back in; without a point (the whole map shown)
// or without a map nothing is culled. The mirrored view turns the window round with the objects.
TEST(BattleVisualPlacement, VisualsOutsideTheViewWindowAreCulled) {
    TileKindSet kinds;
    TileKind floor;
    floor.symbol = '.';
    kinds.add(floor);
    std::string rows;
    for (int r = 0; r < 60; ++r) rows += std::string(60, '.') + "\n";
    TileMap map;
    ASSERT_TRUE(map.load(kinds, rows, {}, 0));
    TileMapView view;
    view.buildForBattle(&map, nullptr, false);
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    const struct {
        int32_t tileX, tileY;
    } places[] = {{30, 30}, {33, 28}, {30, 58}, {1, 30}, {58, 2}};
    for (size_t i = 0; i < std::size(places); ++i) {
        set.objects.push_back(std::make_unique<ClientCharacterObject>());
        set.objects.back()->id = static_cast<int32_t>(i + 1);
        set.objects.back()->setPosition(places[i].tileX * 300 + 150, places[i].tileY * 300 + 150, 0);
        visuals.objectAdded(*set.objects.back());
    }
    visuals.cullOutsideViewWindow(true, 30 * 300, 30 * 300);
    EXPECT_EQ(visuals.culledLastFrame(), 0) << "no map view yet: no window";
    visuals.setTileMapView(&view);
    const QuadRect window = visuals.viewWindowAround(30 * 300, 30 * 300);
    ASSERT_GT(window.right, window.left);
    ASSERT_GT(window.bottom, window.top);
    const bool mirrored[] = {false, true};
    for (bool m : mirrored) {
        SCOPED_TRACE(m ? "mirrored" : "near end");
        BattleEffect::setViewMirrored(m);
        visuals.update(0.05f);
        visuals.cullOutsideViewWindow(true, 30 * 300, 30 * 300);
        const bool outside[] = {false, false, true, true, true};
        for (size_t i = 0; i < std::size(outside); ++i) {
            const BattleVisual* visual = set.objects[i]->getVisual();
            EXPECT_EQ(visual->isCulled(), outside[i]) << "object " << i + 1;
            EXPECT_EQ(visual->mainHolder().isCulled(), outside[i]);
            EXPECT_EQ(visual->underHolder().isCulled(), outside[i]);
            if (const VisualHolder* overlay = visual->overlayHolder()) {
                EXPECT_EQ(overlay->isCulled(), outside[i]);
            }
        }
        EXPECT_EQ(visuals.culledLastFrame(), 3);
    }
    BattleEffect::setViewMirrored(false);
    visuals.update(0.05f);
    // The camera moves to the far corner: the one there comes back, the middle ones go.
    visuals.cullOutsideViewWindow(true, 58 * 300, 2 * 300);
    EXPECT_FALSE(set.objects[4]->getVisual()->isCulled());
    EXPECT_TRUE(set.objects[0]->getVisual()->isCulled());
    // The whole map shows: nothing is culled; the counts keep the frames' culls.
    visuals.cullOutsideViewWindow(false, 0, 0);
    EXPECT_EQ(visuals.culledLastFrame(), 0);
    for (const auto& object : set.objects) EXPECT_FALSE(object->getVisual()->isCulled());
    EXPECT_EQ(visuals.culledMost(), 4);
    EXPECT_EQ(visuals.culledDraws(), 3 + 3 + 4);
    visuals.setTileMapView(nullptr);
}

// A visual's box is what its main holder shows, measured where the holder stands in the tile-map view
// (through its draw layer), widened by what the under holder shows; an empty under holder adds nothing,
// and a culled visual measures what it would draw, so that the view window can take it back in.
TEST(BattleVisualPlacement, AVisualsBoundsCoverBothHoldersInTheViewsSpace) {
    struct {
        const char* what;
        QuadRect main;
        bool underShown;
        QuadRect under;
        bool inView;
        float layerX; // the main holder's draw layer moved across the view
        bool culled;
        QuadRect expected; // from the holders' point
    } cases[] = {
        {"main only", {-10, -40, 10, 0}, false, {}, false, 0, false, {-10, -40, 10, 0}},
        {"an empty under holder stays out", {5, 5, 20, 20}, false, {}, true, 0, false, {5, 5, 20, 20}},
        {"under wider up and left", {-10, -40, 10, 0}, true, {-30, -50, 0, 0}, true, 0, false, {-30, -50, 10, 0}},
        {"under wider down and right", {-10, -40, 10, 0}, true, {0, 0, 40, 30}, true, 0, false, {-10, -40, 40, 30}},
        {"through the draw layer", {-10, -40, 10, 0}, false, {}, true, 100, false, {90, -40, 110, 0}},
        {"culled", {-10, -40, 10, 0}, true, {0, 0, 40, 30}, true, 0, true, {-10, -40, 40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TileMapView view;
        BattleVisual visual;
        constexpr float x = 144.0f;
        constexpr float y = 72.0f;
        visual.mainHolder().setPosition(x, y);
        visual.underHolder().setPosition(x, y);
        Shape body;
        Shape shadow;
        ShapeItem item;
        item.rect = c.main;
        body.setItems({item});
        item.rect = c.under;
        shadow.setItems({item});
        visual.setMainContent(&body);
        if (c.underShown) visual.underHolder().setContent(&shadow);
        if (c.inView) {
            view.addToLayer(&visual.mainHolder(), 4, 0);
            view.addToLayer(&visual.underHolder(), 3, 0);
            view.drawLayer(4, 0).setX(c.layerX);
        }
        visual.setCulled(c.culled);
        const QuadRect box = visual.bounds();
        EXPECT_FLOAT_EQ(box.left, x + c.expected.left);
        EXPECT_FLOAT_EQ(box.top, y + c.expected.top);
        EXPECT_FLOAT_EQ(box.right, x + c.expected.right);
        EXPECT_FLOAT_EQ(box.bottom, y + c.expected.bottom);
    }
}

// A holder shows one content child: setting it again changes nothing, another one replaces it.
TEST(BattleVisualPlacement, AHolderKeepsOneContent) {
    VisualHolder holder;
    Sprite first;
    Sprite second;
    holder.setContent(&first);
    holder.setContent(&first);
    EXPECT_EQ(holder.getNumChildren(), 1);
    holder.setContent(&second);
    EXPECT_EQ(holder.getNumChildren(), 1);
    EXPECT_EQ(holder.getChildAt(0), &second);
    EXPECT_EQ(first.getParent(), nullptr);
    EXPECT_EQ(holder.takeContent(), &second);
    EXPECT_EQ(holder.getNumChildren(), 0);
    EXPECT_EQ(holder.takeContent(), nullptr);
}

// The registry may go before the objects of its set: their visuals then no longer reach its effect list.
TEST(BattleVisualPlacement, ObjectsOutlivingTheRegistryReleaseTheirVisualsSafely) {
    ObjectSet set;
    auto hero = std::make_unique<ClientCharacterObject>();
    hero->id = 3;
    {
        BattleVisualRegistry visuals(set);
        visuals.objectAdded(*hero);
        set.objects.push_back(std::move(hero));
    }
    ASSERT_EQ(set.objects.size(), 1u);
    EXPECT_EQ(set.objects.front()->getVisual()->effectList(), nullptr);
    set.objects.clear(); // releases the visual
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The enemy a character turns to: the nearest living character of another team within 3000 logic units,
// within 100 degrees of the angle asked (0 is up the screen, 90 to the right); the angle asked otherwise.
TEST(BattleVisualRegistryAim, TheNearestEnemyInFrontGivesTheAngle) {
    struct Enemy {
        int32_t x, y, team, hp;
    };
    struct Case {
        const char* what;
        std::vector<Enemy> enemies;
        int32_t angle;
        int32_t expected;
    } cases[] = {
        {"none", {}, 45, 45},
        {"to the right", {{1600, 1000, 1, 100}}, 60, 90},
        {"behind: out of the arc", {{400, 1000, 1, 100}}, 60, 60},
        {"too far", {{4100, 1000, 1, 100}}, 60, 60},
        {"a team mate", {{1600, 1000, 0, 100}}, 60, 60},
        {"dead", {{1600, 1000, 1, 0}}, 60, 60},
        {"no team", {{1600, 1000, -1, 100}}, 60, 60},
        {"the nearer of two", {{2500, 1000, 1, 100}, {1000, 1500, 2, 100}}, 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet set;
        auto self = std::make_unique<ClientCharacterObject>();
        self->setPosition(1000, 1000, 0);
        self->team = 0;
        self->hitPoints = 100;
        const ClientBattleObject& me = *self;
        set.objects.push_back(std::move(self));
        for (const Enemy& e : c.enemies) {
            auto enemy = std::make_unique<ClientCharacterObject>();
            enemy->setPosition(e.x, e.y, 0);
            enemy->team = e.team;
            enemy->hitPoints = e.hp;
            set.objects.push_back(std::move(enemy));
        }
        BattleVisualRegistry visuals(set);
        EXPECT_EQ(visuals.nearestEnemyAngle(me, c.angle), c.expected);
    }
}

} // namespace
} // namespace ql::test
