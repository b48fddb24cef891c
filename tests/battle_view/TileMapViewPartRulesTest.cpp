#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MeadowTileSetTest.h"
#include "SampleDataTest.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table47Data.h"

// Which parts of the arena view's models show: the look of a cell visual and the operations over it, the
// sample tile set's part rules (table 66: parts in turn, parts hidden by the characters in the battle),
// the numbered parts, and the decorations the environment's name rules add.

namespace ql::test {
namespace {

class TileMapViewPartRulesTest : public MeadowTileSetTest {
protected:
    TileMapViewPartRulesTest() : MeadowTileSetTest("#..\n.b.\n") {}

    // The first environment model (no cell) of the view.
    static const TileMapVisual* environmentModel(const TileMapView& view) {
        for (const TileMapVisual& visual : view.layers().layer(0)) {
            if (visual.column < 0) return &visual;
        }
        return nullptr;
    }
};

TEST_F(TileMapViewPartRulesTest, APartShowsByTheLookThenByTheOperationsOverIt) {
    struct Case {
        const char* name;
        std::function<void(TileMapVisual&)> setUp;
        const char* part;
        bool shown;
    };
    const Case cases[] = {
        {"every part of a plain visual", [](TileMapVisual&) {}, "roof", true},
        {"only the chosen part", [](TileMapVisual& v) { v.part = String("base"); }, "roof", false},
        {"besides the chosen part", [](TileMapVisual& v) {
             v.part = String("base");
             v.alsoShown.emplace_back("roof");
         }, "roof", true},
        {"hidden by name", [](TileMapVisual& v) { v.hidePart(String("roof")); }, "roof", false},
        {"hidden by prefix", [](TileMapVisual& v) { v.hidePartsWithPrefix(String("ro")); }, "roof", false},
        {"set shown after a hide", [](TileMapVisual& v) {
             v.hidePart(String("roof"));
             v.setPartVisible(String("roof"), true);
         }, "roof", true},
        {"hidden again after being set shown", [](TileMapVisual& v) {
             v.setPartVisible(String("roof"), true);
             v.hidePart(String("roof"));
         }, "roof", false},
        // The environment build shows named parts, then hides by prefix (the tile set's rows) and, at low
        // detail, by suffix: the later hide holds.
        {"shown then hidden by prefix", [](TileMapVisual& v) {
             v.setPartVisible(String("roof"), true);
             v.hidePartsWithPrefix(String("ro"));
         }, "roof", false},
        {"shown then hidden by suffix", [](TileMapVisual& v) {
             v.setPartVisible(String("roof_detail"), true);
             v.hidePartsWithSuffix(String("_detail"));
         }, "roof_detail", false},
        {"hidden by prefix then shown by name", [](TileMapVisual& v) {
             v.hidePartsWithPrefix(String("ro"));
             v.setPartVisible(String("roof"), true);
         }, "roof", true},
        {"a prefix hidden again after the part was shown", [](TileMapVisual& v) {
             v.hidePartsWithPrefix(String("ro"));
             v.setPartVisible(String("roof"), true);
             v.hidePartsWithPrefix(String("ro"));
         }, "roof", false},
        {"the numbers chosen after a part was set shown", [](TileMapVisual& v) {
             v.setPartVisible(String("row_1"), true);
             v.showNumberedPart(String("row_"), String("row_2"));
         }, "row_1", false},
        {"a numbered part not chosen", [](TileMapVisual& v) {
             v.showNumberedPart(String("row_"), String("row_2"));
         }, "row_1", false},
        {"the numbered part chosen", [](TileMapVisual& v) {
             v.showNumberedPart(String("row_"), String("row_1"));
             v.showNumberedPart(String("row_"), String("row_2"));
         }, "row_2", true},
        {"the destroyed look drops every earlier operation", [](TileMapVisual& v) {
             v.hidePart(String("roof_destroyed"));
             v.part = String("base");
             showOnlyPartsEndingWith(v, TileMapView::destroyedPartSuffix());
         }, "roof_destroyed", true},
        {"the destroyed look hides the whole ones", [](TileMapVisual& v) {
             showOnlyPartsEndingWith(v, TileMapView::destroyedPartSuffix());
         }, "roof", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMapVisual visual;
        c.setUp(visual);
        EXPECT_EQ(visual.partShown(String(c.part)), c.shown);
    }
}

TEST_F(TileMapViewPartRulesTest, TheTileSetsRowsHidePartsOfTheEnvironmentByTheCharactersInTheBattle) {
    struct Case {
        std::vector<String> characters;
        bool archerBanner; // East: hidden while the archer plays
        bool knightCrowd;  // West: hidden while the knight does not
    };
    const Case cases[] = {
        {{}, true, false},
        {{String("archer")}, false, false},
        {{String("knight"), String("archer")}, false, true},
        {{String("knight")}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters.size());
        TileMapView view;
        view.playerCharacters = c.characters;
        view.buildForBattle(&map_, meadow_, false);
        const TileMapVisual* scenery = environmentModel(view);
        ASSERT_NE(scenery, nullptr);
        EXPECT_EQ(scenery->partShown(String("banner_archer")), c.archerBanner);
        EXPECT_EQ(scenery->partShown(String("crowd_knight")), c.knightCrowd);
        // South names no character: its prefix hides nothing. The cells are not scenery.
        EXPECT_TRUE(scenery->partShown(String("d_flag")));
        EXPECT_TRUE(view.layers().cellVisual(1, 1)->hiddenParts.empty());
    }
}

TEST_F(TileMapViewPartRulesTest, ACyclingRowShowsItsPartsOneAtATimeEachForItsPeriod) {
    TileMapView view;
    view.buildForBattle(&map_, meadow_, false);
    ASSERT_EQ(view.cyclingParts().size(), 1u); // side_north: a, b, c, 1 ms each
    const TileMapVisual* scenery = environmentModel(view);
    ASSERT_NE(scenery, nullptr);
    const auto shownPart = [&](const TileMapVisual& visual) {
        std::string shown;
        for (const char* name : {"a", "b", "c"}) {
            if (visual.partShown(String(name))) shown += name;
        }
        return shown;
    };
    struct Step {
        float dt;
        const char* shown;
    };
    // The first frame shows the first part; a part stays until its period ran out.
    const Step steps[] = {{0.0f, "a"}, {0.0005f, "a"}, {0.0006f, "b"}, {0.002f, "c"}, {0.001f, "a"},
                          {std::numeric_limits<float>::quiet_NaN(), "a"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dt);
        view.updateParts(step.dt);
        EXPECT_EQ(shownPart(*scenery), step.shown);
        EXPECT_EQ(shownPart(*view.layers().cellVisual(0, 0)), step.shown); // on every model of the layers
    }
    EXPECT_EQ(view.partCycles, 4);
    // A new build starts over.
    view.buildForBattle(&map_, meadow_, false);
    EXPECT_EQ(view.partCycles, 0);
    EXPECT_EQ(view.cyclingParts()[0].index, 0);
}

TEST_F(TileMapViewPartRulesTest, NumberedPartsShowTheGivenColumnAndRow) {
    TileMapView view;
    view.buildForEditor(&map_, meadow_, false, 1);
    const TileMapVisual* cell = view.layers().cellVisual(2, 1);
    ASSERT_NE(cell, nullptr);
    // The build shows number 0 of both.
    EXPECT_TRUE(environmentModel(view)->partShown(String("column_0")));
    EXPECT_FALSE(environmentModel(view)->partShown(String("column_3")));
    view.numberParts(3, 12);
    for (const TileMapVisual* visual : {environmentModel(view), cell}) {
        EXPECT_TRUE(visual->partShown(String("column_3")));
        EXPECT_FALSE(visual->partShown(String("column_0")));
        EXPECT_TRUE(visual->partShown(String("row_12")));
        EXPECT_FALSE(visual->partShown(String("row_1")));
    }
}

TEST_F(TileMapViewPartRulesTest, TheEnvironmentsNameRulesAddDecorationsByTheHomeValues) {
    const auto decorationNames = [](const TileMapView& view) {
        std::string names;
        for (const TileMapVisual& visual : view.layers().layer(3)) {
            if (visual.column < 0) names += std::string(names.empty() ? "" : " ") + visual.model.c_str();
        }
        return names;
    };
    // The sample arena's scenery is meadow_b: its lights only while home value 75 is above 0.
    for (const int32_t value75 : {0, 1}) {
        tileMapViewSettings().homeValue75 = value75;
        TileMapView view;
        view.buildForBattle(&map_, meadow_, false);
        EXPECT_EQ(decorationNames(view), value75 > 0 ? "grass flowers meadow_lights" : "grass flowers");
    }
    struct Case {
        const char* env;
        int32_t value17;
        const char* added;
    };
    const Case cases[] = {
        {"canyon_b", 3, "canyon_snow"}, {"canyon_b", 0, "canyon_leaves"}, {"harbour_b", 3, "harbour_snow"},
        {"harbour_b", 4, ""},           {"castle_b", 3, "castle_snow"},   {"desert_b", 4, "desert_lanterns"},
        {"desert_b", 3, ""},            {"elsewhere", 3, ""},
    };
    TileMapView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        tileMapViewSettings().homeValue17 = c.value17;
        std::vector<String> added;
        view.addNamedDecorations(String(c.env), added);
        EXPECT_EQ(added.empty() ? std::string() : std::string(added[0].c_str()), c.added);
        EXPECT_LE(added.size(), 1u);
    }
}

// The meadow's extras by detail level and by the characters in the battle: the knight shows its crest
// (else the crest is hidden), the mage puts the torches out, a game of mode 23 at full detail brings the
// warden's model view, and at detail level 0 the detail parts of the scenery go.
TEST_F(TileMapViewPartRulesTest, TheEnvironmentsExtrasFollowTheDetailLevelTheCharactersAndTheMode) {
    struct Case {
        const char* name;
        int32_t detail;
        std::vector<String> characters;
        int32_t gameMode;
        bool crest, torch, detailPart, warden;
    };
    const Case cases[] = {
        {"no one, full detail", 2, {}, 0, false, true, true, false},
        {"the knight", 2, {String("knight")}, 0, true, true, true, false},
        {"the mage", 1, {String("mage")}, 0, false, false, true, false},
        {"mode 23 at full detail", 2, {}, 23, false, true, true, true},
        {"mode 23 at medium detail", 1, {}, 23, false, true, true, false},
        {"low detail", 0, {String("knight")}, 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileMapView view;
        view.detailLevel = c.detail;
        view.playerCharacters = c.characters;
        view.battleGameMode = c.gameMode;
        view.buildForBattle(&map_, meadow_, false);
        const TileMapVisual* scenery = environmentModel(view);
        ASSERT_NE(scenery, nullptr);
        EXPECT_EQ(scenery->partShown(String("crest_knight")), c.crest);
        EXPECT_EQ(scenery->partShown(String("torch_left")), c.torch);
        EXPECT_EQ(scenery->partShown(String("roof_detail")), c.detailPart);
        EXPECT_TRUE(scenery->partShown(String("roof")));
        bool warden = false;
        for (const TileMapView::AddedModel& added : view.addedModels) {
            warden = warden || (added.character == String("warden") && added.animationRow == String("warden_signature_idle"));
        }
        EXPECT_EQ(warden, c.warden);
    }
}

// An anchored model stands at the first environment model that has the anchor part (none: nothing), hangs
// on it only when attached, and is turned round with the map when the view is flipped.
TEST_F(TileMapViewPartRulesTest, AnAnchoredModelTakesTheFirstModelWithTheAnchor) {
    struct Case {
        bool flipped;
        bool attach;
        float tx; // the transform's translation across
    };
    const Case cases[] = {{false, false, 0.0f}, {true, true, 3 * 300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flipped);
        battleMirrored = c.flipped;
        TileMapView view;
        view.buildForBattle(&map_, meadow_, false);
        view.addedModels.clear();
        TileMapVisual plain, pole, second;
        plain.column = pole.column = second.column = -1;
        pole.partNames = {String("base"), String("flag_anchor")};
        second.partNames = {String("flag_anchor")};
        const uint64_t plainAt = view.layers().place(plain);
        const uint64_t poleAt = view.layers().place(pole);
        const uint64_t secondAt = view.layers().place(second);
        EXPECT_FALSE(view.addAnchoredModel({plainAt}, String("flag_anchor"), String("archer"), String("bow"),
                                           String(), 3, c.attach));
        ASSERT_TRUE(view.addAnchoredModel({plainAt, poleAt, secondAt}, String("flag_anchor"), String("archer"),
                                          String("bow"), String("no_such_effect"), 3, c.attach));
        ASSERT_EQ(view.addedModels.size(), 1u);
        const TileMapView::AddedModel& added = view.addedModels[0];
        EXPECT_EQ(added.character, String("archer"));
        EXPECT_EQ(added.animation, 3);
        EXPECT_EQ(added.anchorModel, c.attach ? poleAt : TileMapView::AddedModel::kNoAnchor);
        ASSERT_NE(view.layers().placed(added.model), nullptr);
        EXPECT_EQ(view.layers().placed(added.model)->model, String("archer"));
        EXPECT_TRUE(added.effect.isEmpty()); // an effect row the data lacks starts nothing
        EXPECT_NEAR(added.transform.m[12], c.tx, 0.01f);
        EXPECT_NEAR(added.transform.m[0], c.flipped ? -1.0f : 1.0f, 1e-4f);
    }
    battleMirrored = false;
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Environment names come one per piece of the text, without the white space around them.
TEST_F(TileMapViewPartRulesTest, EnvironmentNamesAreSplitAndTrimmedOfWhiteSpace) {
    struct Case {
        const char* text;
        std::vector<String> names;
    };
    const Case cases[] = {
        {"grass", {String("grass")}},
        {" grass ,\tflowers\n", {String("grass"), String("flowers")}},
        {"\r\ngate\r\n,,  ,tower", {String("gate"), String("tower")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<String> names;
        TileMapView::addEnvironmentModels(String(c.text), names);
        EXPECT_EQ(names, c.names);
    }
}

// The table-66 rows and the extras' part rules act on the scenery alone: the warden a game of mode 23
// brings keeps the crowd part that the knight's absence hides on the scenery.
TEST_F(TileMapViewPartRulesTest, ThePartRowsLeaveTheModelsTheExtrasAddedAlone) {
    TileMapView view;
    view.detailLevel = 2;
    view.battleGameMode = 23;
    view.buildForBattle(&map_, meadow_, false);
    ASSERT_EQ(view.addedModels.size(), 1u);
    const TileMapVisual* warden = view.layers().placed(view.addedModels[0].model);
    ASSERT_NE(warden, nullptr);
    EXPECT_EQ(warden->model, String("warden"));
    EXPECT_FALSE(environmentModel(view)->partShown(String("crowd_knight")));
    EXPECT_TRUE(warden->partShown(String("crowd_knight")));
    EXPECT_TRUE(warden->hiddenParts.empty());
    EXPECT_TRUE(warden->hiddenPartPrefixes.empty());
}

// In the editor every cell of layer 3 holds a visual or a marker; with as many cells elsewhere as there are
// decorations the layer is full when the extras start adding models. The rules after the first added
// model still reach every piece of scenery (and only those).
TEST_F(TileMapViewPartRulesTest, ExtrasAddedToAFullLayerStillReachTheScenery) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "ww.\n...\n", {}, 0));
    TileMapView view;
    view.detailLevel = 2;
    view.playerCharacters = {String("knight")};
    view.modelPartNames = [](const String& model) {
        return model == String("grass") ? std::vector<String>{String("flag_anchor"), String("gate_anchor")}
                                        : std::vector<String>{};
    };
    view.buildForEditor(&map, meadow_, false, 1);
    int32_t cellsInLayer3 = 0;
    int32_t decorations = 0;
    for (const TileMapVisual& visual : view.layers().layer(3)) {
        cellsInLayer3 += visual.column >= 0 ? 1 : 0;
    }
    for (const uint64_t order : view.environmentModels()) {
        decorations += view.layers().placed(order)->layer == 3 ? 1 : 0;
    }
    ASSERT_EQ(cellsInLayer3 + decorations, map.width() * map.height()) << "the layer is not filled exactly";
    // The archer's banner and the knight's gate model both found their anchor on the grass.
    ASSERT_EQ(view.addedModels.size(), 2u);
    EXPECT_EQ(view.addedModels[1].character, String("knight"));
    uint64_t grass = TileMapView::AddedModel::kNoAnchor;
    for (const uint64_t order : view.environmentModels()) {
        if (view.layers().placed(order)->model == String("grass")) grass = order;
    }
    EXPECT_EQ(view.addedModels[1].anchorModel, grass);
    // The knight shows its crest on every piece of scenery; the added models keep their parts.
    view.forEachEnvironmentModel([](TileMapVisual& model) { EXPECT_TRUE(model.partShown(String("crest_knight"))); });
    for (const TileMapView::AddedModel& added : view.addedModels) {
        EXPECT_TRUE(view.layers().placed(added.model)->partStates.empty());
    }
}

// An anchored model's effect starts on the effect layer at its place, a third of its three sizes up; one
// hung on its anchor follows it each frame.
TEST_F(TileMapViewPartRulesTest, AnAnchoredModelStartsItsEffectAndFollowsItsAnchor) {
    TileMapView view;
    view.buildForBattle(&map_, meadow_, false);
    view.addedModels.clear();
    BattleEffectList effects;
    view.effectLayer = &effects;
    view.modelSize = [](const String&) { return Vector3{90.0f, 120.0f, 150.0f}; };
    TileMapVisual pole;
    pole.partNames = {String("flag_anchor")};
    pole.x = 450.0f;
    pole.y = 150.0f;
    const uint64_t poleAt = view.layers().place(pole);
    ASSERT_TRUE(view.addAnchoredModel({poleAt}, String("flag_anchor"), String("archer"), String("bow"),
                                      String("crate_break"), 3, true));
    const TileMapView::AddedModel& added = view.addedModels.at(0);
    EXPECT_EQ(added.effect, String("crate_break"));
    EXPECT_FLOAT_EQ(added.effectSize, 120.0f);
    ASSERT_EQ(effects.count(), 1);
    EXPECT_EQ(effects.at(0)->row()->getName(), String("crate_break"));
    EXPECT_FLOAT_EQ(effects.at(0)->z(), 120.0f / BattleEffectList::kLogicPerTile); // tiles
    EXPECT_EQ(view.anchoredEffects, 1);
    // Without an effect layer (the editor) the model still takes the row's name; nothing starts.
    view.effectLayer = nullptr;
    ASSERT_TRUE(view.addAnchoredModel({poleAt}, String("flag_anchor"), String("archer"), String("bow"),
                                      String("crate_break"), -1, false));
    EXPECT_EQ(view.anchoredEffects, 1);

    view.layers().placed(poleAt)->x = 900.0f;
    view.layers().placed(poleAt)->visible = false;
    EXPECT_EQ(view.followAnchors(), 1); // the second one is not hung on it
    const TileMapVisual* hung = view.layers().placed(view.addedModels[0].model);
    EXPECT_FLOAT_EQ(hung->x, 900.0f);
    EXPECT_FALSE(hung->visible);
    EXPECT_TRUE(view.layers().placed(view.addedModels[1].model)->visible);
    // The effect stands on the model, not at the point it started: it goes where the model goes.
    const EffectAnchor* on = view.anchoredModelAnchor(0);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(effects.at(0)->anchor(), on);
    EXPECT_FLOAT_EQ(on->effectX(), 900.0f / BattleEffectList::kLogicPerTile);
    EXPECT_FLOAT_EQ(on->effectDepth(), 150.0f / BattleEffectList::kLogicPerTile);
    EXPECT_FLOAT_EQ(on->effectHeight(), 120.0f / BattleEffectList::kLogicPerTile);
    EXPECT_EQ(view.anchoredModelAnchor(1), nullptr); // no effect was started on the second
}

// The effects started on the anchored models forget them when the view builds again and when it goes.
TEST_F(TileMapViewPartRulesTest, TheEffectsOfAnchoredModelsForgetThemWhenTheViewGoes) {
    BattleEffectList effects;
    for (const bool rebuild : {true, false}) {
        SCOPED_TRACE(rebuild ? "rebuilt" : "destroyed");
        auto view = std::make_unique<TileMapView>();
        view->buildForBattle(&map_, meadow_, false);
        view->effectLayer = &effects;
        TileMapVisual pole;
        pole.partNames = {String("flag_anchor")};
        const uint64_t poleAt = view->layers().place(pole);
        ASSERT_TRUE(view->addAnchoredModel({poleAt}, String("flag_anchor"), String("archer"), String("bow"),
                                           String("crate_break"), -1, true));
        BattleEffect* started = effects.at(effects.count() - 1);
        ASSERT_NE(started->anchor(), nullptr);
        if (rebuild) {
            view->buildForBattle(&map_, meadow_, false);
        } else {
            view.reset();
        }
        EXPECT_EQ(started->anchor(), nullptr);
    }
}

// The anchored model's transform: flipped with the view, then turned and scaled by the anchor part's own
// rotation and scale (a move in the part's transform is not taken), about the model's own origin.
TEST_F(TileMapViewPartRulesTest, AnAnchoredModelTurnsAndScalesWithItsAnchorPart) {
    const struct {
        const char* what;
        bool mirrored;
        bool posed;
        Vector3 origin;   // where the model's origin goes (logic units, world y up)
        Vector3 oneAlong; // where a point one unit along x goes, relative to the origin
    } cases[] = {
        {"no pose known", false, false, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"turned a quarter and doubled", false, true, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
        {"and flipped", true, true, {0.0f, 0.0f, 0.0f}, {0.0f, -2.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        battleMirrored = c.mirrored;
        TileMapView view;
        view.buildForBattle(&map_, meadow_, false);
        view.addedModels.clear();
        String posedModel, posedPart;
        if (c.posed) {
            view.modelPartPose = [&](const String& model, const String& part) {
                posedModel = model;
                posedPart = part;
                return Matrix4::fromTranslation(700.0f, 800.0f, 900.0f) *
                       Matrix4::rotationDegrees({0.0f, 0.0f, 1.0f}, 90.0f) * Matrix4::fromScale({2.0f, 2.0f, 2.0f});
            };
        }
        TileMapVisual pole;
        pole.model = String("pole");
        pole.partNames = {String("flag_anchor")};
        const uint64_t poleAt = view.layers().place(pole);
        ASSERT_TRUE(view.addAnchoredModel({poleAt}, String("flag_anchor"), String("archer"), String("bow"),
                                          String(), -1, false));
        const Matrix4& m = view.addedModels.at(0).transform;
        const Vector3 flip = c.mirrored ? Vector3{static_cast<float>(map_.width()) * 300.0f,
                                                  -static_cast<float>(map_.height()) * 300.0f, 0.0f}
                                        : Vector3{};
        const Vector3 origin = m.transformPoint({0.0f, 0.0f, 0.0f});
        const Vector3 along = m.transformPoint({1.0f, 0.0f, 0.0f});
        EXPECT_NEAR(origin.x, c.origin.x + flip.x, 1e-2f);
        EXPECT_NEAR(origin.y, c.origin.y + flip.y, 1e-2f);
        EXPECT_NEAR(origin.z, c.origin.z, 1e-2f);
        EXPECT_NEAR(along.x - origin.x, c.oneAlong.x, 1e-3f);
        EXPECT_NEAR(along.y - origin.y, c.oneAlong.y, 1e-3f);
        EXPECT_NEAR(along.z - origin.z, c.oneAlong.z, 1e-3f);
        if (c.posed) {
            EXPECT_EQ(posedModel, String("pole"));
            EXPECT_EQ(posedPart, String("flag_anchor"));
        }
    }
}

} // namespace
} // namespace ql::test
