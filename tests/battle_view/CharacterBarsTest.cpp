#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "SampleDataTest.h"
#include "battle/Battle.h"
#include "battle/CharacterObject.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/rows/CharacterData.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The bars a character carries in a battle: the bar, status and overlay clips of its row's bar clip file,
// chosen by side, with the fills at the hit points, the ammunition variant of the main attack, the name in
// the first name field, the controlled character's own children; and none outside a battle.

namespace ql::test {
namespace {

TEST(CharacterBars, TheSideChoosesTheExportsAndTheChargesTheAmmunition) {
    const struct {
        bool ownTeam, controlled, marked;
        const char* bar;
        const char* status;
    } sides[] = {{true, true, true, "character_bar_self", "character_status_self"},
                 {true, false, false, "character_bar_ally", "character_status_ally"},
                 {true, false, true, "character_bar_ally", "character_status_marked"},
                 {false, false, true, "character_bar_enemy", "character_status_enemy"},
                 {false, true, false, "character_bar_enemy", "character_status_enemy"}};
    for (const auto& k : sides) {
        const CharacterVisual::BarExports e = CharacterVisual::barExportsFor(k.ownTeam, k.controlled, k.marked);
        EXPECT_STREQ(e.bar, k.bar);
        EXPECT_STREQ(e.status, k.status);
    }
    const struct {
        int32_t charges;
        bool bonus;
        int32_t variant;
    } ammo[] = {{5, false, 1}, {9, true, 1}, {4, false, 4}, {3, true, 4}, {3, false, 3}, {1, false, 3}, {0, false, 3}};
    for (const auto& k : ammo) {
        EXPECT_EQ(CharacterVisual::ammoVariant(k.charges, k.bonus), k.variant) << k.charges << " charges";
    }
    EXPECT_EQ(CharacterVisual::barOffset(90, 7, 1), 70) << "team 1 of mode 7 stands lower";
    EXPECT_EQ(CharacterVisual::barOffset(90, 7, 0), 90);
    EXPECT_EQ(CharacterVisual::barOffset(90, 3, 1), 90);
}

TEST(CharacterBars, TheBarRisesOverAGrownModelByTheRowsStep) {
    const struct {
        int32_t sideMode, rowKind;
        float scale, baseScale, y;
    } cases[] = {{0, 0, 1.0f, 1.0f, -90.0f},   // the model at its base scale: the base
                 {0, 0, 1.5f, 1.0f, -135.0f},  // half again as large: 90 x 0.5 higher
                 {1, 0, 1.5f, 1.0f, -95.0f},   // a side-mode row stays low: 10 x 0.5
                 {1, 5, 2.0f, 1.0f, -100.0f},  // the side mode wins over kind 5
                 {0, 5, 2.0f, 1.0f, -90.0f},   // kind 5 keeps its bar where it is
                 {0, 0, 0.5f, 1.0f, -45.0f},   // a shrunk model lowers it
                 {0, 0, 2.0f, 0.0f, -90.0f}};  // no base scale: the base
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CharacterVisual::barYOverModel(-90.0f, c.sideMode, c.rowKind, c.scale, c.baseScale), c.y)
            << "side mode " << c.sideMode << ", kind " << c.rowKind << ", scale " << c.scale;
    }
}

// A character without a model shows its row's flat body: the body clip file's export for its side in the
// main holder, the shadow (turned upside down by the row's shadow columns) in the overlay, and a black copy
// 1.06 times as large in the under holder, drawn in layer 4 without flag. Outside a battle the near half of
// the arena is the own team's.
class FlatBodyClips : public SampleDataTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    }
};

TEST_F(FlatBodyClips, TheTowerShowsTheBodyOfItsSideWithItsShadowAndSilhouette) {
    const auto* tower = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("tower"), 16, nullptr));
    ASSERT_NE(tower, nullptr);
    const struct {
        int32_t y;
        const char* body;
    } sides[] = {{6000, "tower_body_own"}, {900, "tower_body_enemy"}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.body);
        ObjectSet set;
        BattleVisualRegistry visuals{set};
        ClientCharacterObject body(tower);
        body.id = 3;
        body.hitPoints = body.maxHitPoints = 5000;
        body.setPosition(900, side.y, 0);
        visuals.objectAdded(body);
        auto* v = dynamic_cast<CharacterVisual*>(body.getVisual());
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->characterModel(), nullptr);
        v->update(body, 0.05f);
        ASSERT_NE(v->bodyContent, nullptr);
        EXPECT_STREQ(v->bodyContent->getExportName().c_str(), side.body);
        EXPECT_EQ(v->mainHolder().content(), v->bodyContent.get());
        // The shadow shows the body's export (the row names no shadow export), upside down and skewed.
        ASSERT_NE(v->shadowContent, nullptr);
        EXPECT_STREQ(v->shadowContent->getExportName().c_str(), side.body);
        EXPECT_EQ(v->overlayHolder()->content(), v->shadowContent.get());
        const float scale = v->bodyClip.scaleX;
        EXPECT_FLOAT_EQ(v->shadowContent->getMatrix().a, scale * tower->getShadowShape(0));
        EXPECT_FLOAT_EQ(v->shadowContent->getMatrix().d, -std::fabs(scale * tower->getShadowShape(1)));
        EXPECT_FLOAT_EQ(v->shadowContent->getMatrix().ty, tower->getShadowShape(3));
        EXPECT_NE(v->shadowContent->getMatrix().c, 0.0f);
        // The silhouette: black, a little larger, in the under holder of layer 4 without flag.
        ASSERT_NE(v->silhouetteContent, nullptr);
        EXPECT_EQ(v->underHolder().content(), v->silhouetteContent.get());
        EXPECT_FLOAT_EQ(v->silhouetteContent->getMatrix().a, scale * 1.06f);
        const ColorTransform black = v->silhouetteContent->getColorTransform();
        EXPECT_EQ(black.multiplyRed + black.multiplyGreen + black.multiplyBlue, 0);
        EXPECT_EQ(v->underHolderLayer(), 4);
        EXPECT_EQ(v->underHolderFlag(), 0);
        std::vector<BattleVisual::DrawnHolder> drawn;
        v->drawnHolders(drawn);
        int32_t under = 0;
        for (const BattleVisual::DrawnHolder& d : drawn) under += d.holder == &v->underHolder() && d.layer == 4 && d.flag == 0 ? 1 : 0;
        EXPECT_EQ(under, 1);
        visuals.objectRemoved(body, body.id);
    }
    // A row that names no body clip keeps its flat body as shapes only.
    const auto* knight = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("knight"), 16, nullptr));
    ASSERT_NE(knight, nullptr);
    EXPECT_TRUE(knight->getBodyClip().isEmpty());
}

// A clip effect on a 2-D character tints its body: the tint lies over the colour the body takes that frame
// (its state colour shows under it), and the body's own colour comes back when the effect goes.
TEST_F(FlatBodyClips, AClipEffectTintsTheBodyOverItsStateColour) {
    const auto* tower = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("tower"), 16, nullptr));
    ASSERT_NE(tower, nullptr);
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    ColorTransform half;
    half.multiplyRed = 128;
    const uint16_t tintIndex = w.addColorTransform(half);
    w.addTimelineFrames(10, {{1, "dot"}}, std::vector<ClipFileFrame>(4, ClipFileFrame{{{0, 0xFFFF, tintIndex}}, String()}), 10);
    w.addExport("tint", 10);
    const auto bytes = w.write();
    const auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("tint.qc"));
    ASSERT_NE(file, nullptr);
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject body(tower);
    body.id = 3;
    body.hitPoints = body.maxHitPoints = 5000;
    body.setPosition(900, 900, 0);
    visuals.objectAdded(body);
    auto* v = dynamic_cast<CharacterVisual*>(body.getVisual());
    ASSERT_NE(v, nullptr);
    v->update(body, 0.05f);
    ASSERT_NE(v->bodyContent, nullptr);
    ASSERT_EQ(v->effectMainClip(), v->bodyContent.get());
    auto effect = std::make_unique<ClipEffect>(v, file->instantiateExport("tint"), true, 400);
    const struct {
        bool stunned;
        uint8_t add;
    } frames[] = {{false, 0}, {false, 0}, {true, 170}, {true, 170}};
    for (const auto& f : frames) {
        body.stunned = f.stunned;
        v->update(body, 0.05f); // the visual colours its body, then the effects run
        effect->update(50);
        const ColorTransform& c = v->bodyContent->getColorTransform();
        EXPECT_EQ(c.multiplyRed, 128) << f.stunned;
        EXPECT_EQ(c.multiplyGreen, 255) << f.stunned;
        EXPECT_EQ(c.addRed, f.add) << f.stunned;
        EXPECT_EQ(c.addGreen, f.add) << f.stunned;
    }
    effect.reset();
    const ColorTransform& own = v->bodyContent->getColorTransform();
    EXPECT_EQ(own.multiplyRed, 255) << "the body's own colour comes back";
    EXPECT_EQ(own.addRed, 170);
    visuals.objectRemoved(body, body.id);
}

// The battle's fixed clip file is loaded before the battle shows its first characters.
class CharacterBarsInBattle : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
        PlayerDeviceBattleTest::SetUp();
    }
};

std::vector<CharacterVisual*> barredVisuals(const BattleMode& mode) {
    if (mode.battleState == nullptr || mode.battleState->currentSet == nullptr) return {};
    std::vector<CharacterVisual*> out;
    for (const auto& object : mode.battleState->currentSet->objects) {
        auto* visual = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
        if (visual != nullptr && visual->barClip != nullptr) out.push_back(visual);
    }
    return out;
}

// Frames of the battle until its characters show (the first snapshots); the time reached.
float untilCharactersShow(BattleMode& mode) {
    float time = 0.0f;
    for (int i = 0; i < 200 && barredVisuals(mode).size() < 2; ++i) mode.update(time += 0.05f, 0.05f);
    return time;
}

TEST_F(CharacterBarsInBattle, EachCharacterCarriesTheBarsOfItsSideWithItsFillAndAmmunition) {
    untilCharactersShow(mode);
    const std::vector<CharacterVisual*> visuals = barredVisuals(mode);
    ASSERT_GE(visuals.size(), 2u);
    int32_t controlled = 0;
    for (CharacterVisual* v : visuals) {
        const ClientBattleObject* o = v->object();
        ASSERT_NE(o, nullptr);
        const auto* row = dynamic_cast<const CharacterData*>(o->getData());
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->getName().c_str());
        const CharacterVisual::BarExports e = CharacterVisual::barExportsFor(v->isOwnTeam(), v->isControlled, row->getBarStatusFlag());
        EXPECT_STREQ(v->barClip->getExportName().c_str(), e.bar);
        ASSERT_NE(v->statusClip, nullptr);
        EXPECT_STREQ(v->statusClip->getExportName().c_str(), e.status);
        ASSERT_NE(v->overlayClip, nullptr);
        EXPECT_EQ(v->barHolder().content(), v->barClip.get()) << "a living character shows its bar";
        EXPECT_EQ(v->statusHolder().content(), v->statusClip.get());
        EXPECT_EQ(v->overlayHolder()->content(), v->overlayClip.get());
        // The bar stands at its y once: the row's bar height over the body (raised only by a grown model).
        EXPECT_FLOAT_EQ(v->barClip->getY(), v->look.barY);
        const float base = static_cast<float>(-row->getBarHeight());
        const CharacterModel* model = v->characterModel();
        EXPECT_FLOAT_EQ(v->look.barY, model == nullptr ? base
                                                       : CharacterVisual::barYOverModel(base, row->getSideMode(), o->rowKind(),
                                                                                        model->scale, model->baseScale));
        // The body's fills, the shield's pieces gone (no character of this battle starts with a shield).
        ASSERT_NE(v->barBody, nullptr);
        ASSERT_NE(v->hpFill, nullptr);
        ASSERT_NE(v->hpTrail, nullptr);
        EXPECT_EQ(v->barBody->findMovieClip("segment_fill"), nullptr);
        EXPECT_EQ(v->barBody->findMovieClip("segment_ticks"), nullptr);
        EXPECT_FALSE(v->altFillA->isVisible());
        const auto* c = dynamic_cast<const ClientCharacterObject*>(o);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(v->hpFill->getCurrentFrame(), CharacterVisual::fillFrame(v->hpFill->getFrameCount(), c->hitPoints, c->maxHitPoints));
        // The ammunition: only the variant of the main attack's charges stays.
        const int32_t charges = o->objectRow->abilities[0].uses;
        const BattlePlayerEntry* owner = state->player(o->ownerIndex);
        ASSERT_NE(owner, nullptr);
        const int32_t variant = CharacterVisual::ammoVariant(charges, owner->stat(48) >= 0);
        const char* tag = v->isControlled ? "self" : "other";
        const char* kept = variant == 1 ? "ammo_bar_" : variant == 4 ? "ammo_four_" : "ammo_three_";
        int32_t ammoChildren = 0;
        for (const char* name : {"ammo_bar_", "ammo_four_", "ammo_three_"}) {
            const bool present = v->barClip->findMovieClip((std::string(name) + tag).c_str()) != nullptr;
            EXPECT_EQ(present, std::strcmp(name, kept) == 0) << name << tag;
            ammoChildren += present ? 1 : 0;
        }
        EXPECT_EQ(ammoChildren, 1);
        EXPECT_EQ(v->ammoSegments.count, variant);
        // The name shows in the first name field only.
        ASSERT_FALSE(v->name.isEmpty());
        TextField* first = v->barClip->findTextField("name_text_1");
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(v->barClip->findTextField("name_text_2")->isVisible());
        // The controlled character's arrows and its super ring; the others have neither.
        if (v->isControlled) {
            ++controlled;
            ASSERT_NE(v->selfArrowA, nullptr);
            EXPECT_FALSE(v->selfArrowA->isVisible());
            ASSERT_NE(v->ammoSegments.superRing, nullptr);
            EXPECT_EQ(v->ammoSegments.superRingFill->getColorTransform().addRed, 180);
        } else {
            EXPECT_EQ(v->selfArrowA, nullptr);
            EXPECT_EQ(v->barClip->findMovieClip("self_arrow_a"), nullptr);
            EXPECT_EQ(v->ammoSegments.superRing, nullptr);
        }
    }
    EXPECT_EQ(controlled, 1) << "one character is the player's own";
}

CharacterVisual* visualOfOwner(const BattleMode& mode, int32_t ownerIndex) {
    for (CharacterVisual* v : barredVisuals(mode)) {
        if (v->object()->ownerIndex == ownerIndex) return v;
    }
    return nullptr;
}

TEST_F(CharacterBarsInBattle, TheFillFollowsAHitAndTheBarsGoWithTheDeath) {
    float time = untilCharactersShow(mode);
    Battle* battle = mode.deviceBattle();
    ASSERT_NE(battle, nullptr);
    CharacterObject* target = battle->getPlayerCharacter(1);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(visualOfOwner(mode, 1), nullptr);
    EXPECT_EQ(visualOfOwner(mode, 1)->hpFill->getCurrentFrame(), 0) << "full health shows the full fill";
    DamageFlags flags;
    flags.raw = true;
    ASSERT_TRUE(battle->takeDamage(*target, -1, target->hitPoints / 2, 0, 0, flags));
    CharacterVisual* shown = nullptr;
    for (int i = 0; i < 40; ++i) {
        mode.update(time += 0.05f, 0.05f);
        shown = visualOfOwner(mode, 1);
        if (shown != nullptr && shown->hpFill->getCurrentFrame() > 0) break;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->hpFill->getCurrentFrame(), 0) << "the hit reached the bar";
    EXPECT_EQ(shown->hpFill->getCurrentFrame(), shown->look.fillFrame * (shown->hpFill->getFrameCount() - 1) /
                                                     (CharacterVisual::Shown::kBarFrames - 1));
    EXPECT_LE(shown->hpTrail->getCurrentFrame(), shown->hpFill->getCurrentFrame()) << "the trail lags behind";
    EXPECT_EQ(shown->barHolder().content(), shown->barClip.get());
    // A fallen character's visual, while the set still shows it, takes its bar and status clip down.
    target = battle->getPlayerCharacter(1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(battle->takeDamage(*target, -1, target->hitPoints + 1000, 0, 0, flags));
    int32_t fallenFrames = 0;
    for (int i = 0; i < 40; ++i) {
        mode.update(time += 0.05f, 0.05f);
        for (CharacterVisual* v : barredVisuals(mode)) {
            const auto* c = dynamic_cast<const ClientCharacterObject*>(v->object());
            if (c == nullptr || c->isAlive()) continue;
            ++fallenFrames;
            EXPECT_FALSE(v->barHolder().hasContent());
            EXPECT_FALSE(v->statusHolder().hasContent());
        }
    }
    EXPECT_GT(fallenFrames, 0) << "the fallen character stayed on screen for a while";
}

// The status clip's state clips follow the controlled character's speed and super arming; the team bar
// counts what the character carries by its pips.
TEST_F(CharacterBarsInBattle, TheStateClipsAndTheTeamBarFollowTheRecord) {
    untilCharactersShow(mode);
    CharacterVisual* own = nullptr;
    for (CharacterVisual* v : barredVisuals(mode)) {
        if (v->isControlled) own = v;
    }
    ASSERT_NE(own, nullptr);
    auto& hero = const_cast<ClientCharacterObject&>(dynamic_cast<const ClientCharacterObject&>(*own->object()));
    ASSERT_NE(own->stateClipA, nullptr);
    ASSERT_NE(own->stateClipB, nullptr);
    const int32_t keptMode = state->gameMode;
    state->gameMode = 3; // neither a team-bar mode nor 11 or 27
    const struct {
        int32_t speedBonus;
        bool superSelected;
        bool a, b;
    } cases[] = {{10, false, false, true}, {10, true, true, false}, {0, true, true, false}, {0, false, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "speed bonus " << k.speedBonus << (k.superSelected ? ", super armed" : ""));
        hero.speedBonus = k.speedBonus;
        hero.superSelected = k.superSelected;
        own->update(hero, 0.05f);
        EXPECT_EQ(own->stateClipA->isVisible(), k.a);
        EXPECT_EQ(own->stateClipB->isVisible(), k.b);
        if (k.b) {
            EXPECT_GT(own->stateClipB->getCurrentFrame(), 0) << "it plays from frame 1";
        }
        if (!k.a) {
            EXPECT_EQ(own->stateClipA->getCurrentFrame(), 0) << "off, it stops at 0";
        }
    }
    const struct {
        int32_t carried;
        int32_t pip;
    } counts[] = {{1, 0}, {2, 1}, {3, 2}, {7, 3}};
    ASSERT_NE(own->teamBar, nullptr);
    ASSERT_NE(own->teamText, nullptr);
    for (const auto& k : counts) {
        hero.carriedCount = k.carried;
        own->update(hero, 0.05f);
        EXPECT_STREQ(own->teamText->getText().c_str(), std::to_string(k.carried).c_str());
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(own->teamSlots[static_cast<size_t>(i)]->isVisible(), k.pip == i + 1) << k.carried << " carried, pip " << i + 1;
        }
    }
    state->gameMode = keptMode;
}

// The controlled character whose super is of type 12 keeps the level child as its super-state clip, at its
// first state while the super is the attack of the character's first slot, else at its fourth.
TEST_F(CharacterBarsInBattle, ASuperOfTypeTwelveShowsItsStateOnTheBar) {
    untilCharactersShow(mode);
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    ObjectRow row;
    row.kind = 0;
    row.abilities[0].globalId = 1;
    row.abilities[0].uses = 3;
    row.abilities[1].globalId = 2;
    row.abilities[1].type = 12;
    for (const bool superFirst : {true, false}) {
        SCOPED_TRACE(superFirst ? "the super in the first slot" : "the main attack in the first slot");
        ObjectSet set;
        BattleVisualRegistry visuals{set};
        ClientCharacterObject hero(archer);
        hero.objectRow = &row;
        hero.id = state->ownObjectId;
        hero.ownerIndex = state->getLocalPlayerIndex();
        hero.team = state->player(hero.ownerIndex) != nullptr ? state->player(hero.ownerIndex)->team : 0;
        hero.hitPoints = hero.maxHitPoints = 1200;
        hero.setPosition(900, 900, 0);
        hero.abilitySlots.emplace_back(superFirst ? &row.abilities[1] : &row.abilities[0]);
        visuals.objectAdded(hero);
        auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
        ASSERT_NE(visual, nullptr);
        ASSERT_TRUE(visual->isControlled);
        ASSERT_NE(visual->superStateClip, nullptr);
        visual->update(hero, 0.05f);
        EXPECT_EQ(visual->superStateClip->getCurrentFrame(),
                  visual->superStateClip->getFrameIndexByLabel(superFirst ? "super_state_1" : "super_state_4"));
        visuals.objectRemoved(hero, hero.id);
    }
}

// A character that comes with a shield keeps the bar's shield fill and ticks: the fill shows the shield
// against the maximum hit points, the ticks while any shield is left. Without one both go.
TEST_F(CharacterBarsInBattle, AShieldedCharacterShowsItsShieldOnTheBar) {
    untilCharactersShow(mode);
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    const struct {
        int32_t shield;  // -1: no shield modifier
        int32_t frameOf; // the shown frame in a clip of n frames: (n - 1) - (n - 1) * shield / 1000
        bool ticks;
    } cases[] = {{-1, 0, false}, {500, 500, true}, {0, 0, false}, {1000, 1000, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shield);
        ObjectSet set;
        BattleVisualRegistry visuals{set};
        ClientCharacterObject hero(archer);
        hero.id = 77;
        hero.ownerIndex = state->getLocalPlayerIndex();
        hero.hitPoints = hero.maxHitPoints = 1000;
        hero.setPosition(900, 900, 0);
        if (k.shield >= 0) hero.modifiers.push_back({ClientCharacterObject::kShieldModifier, false, k.shield});
        visuals.objectAdded(hero);
        auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
        ASSERT_NE(visual, nullptr);
        ASSERT_NE(visual->barBody, nullptr);
        if (k.shield < 0) {
            EXPECT_EQ(visual->segmentFill, nullptr);
            EXPECT_EQ(visual->barBody->findMovieClip("segment_fill"), nullptr);
            EXPECT_EQ(visual->barBody->findMovieClip("segment_ticks"), nullptr);
        } else {
            ASSERT_NE(visual->segmentFill, nullptr);
            ASSERT_NE(visual->segmentTicks, nullptr);
            visual->update(hero, 0.05f);
            const int32_t last = visual->segmentFill->getFrameCount() - 1;
            EXPECT_NEAR(visual->segmentFill->getCurrentFrame(), last - last * k.frameOf / 1000, 1);
            EXPECT_EQ(visual->segmentTicks->isVisible(), k.ticks);
        }
        visuals.objectRemoved(hero, hero.id);
    }
}

// The status clip on the ground shows only while the local side sees the character; the bar stays.
TEST_F(CharacterBarsInBattle, TheStatusClipHidesWhileTheCharacterIsUnseen) {
    untilCharactersShow(mode);
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero(archer);
    hero.id = 78;
    hero.ownerIndex = state->getLocalPlayerIndex();
    hero.hitPoints = hero.maxHitPoints = 1000;
    hero.setPosition(900, 900, 0);
    visuals.objectAdded(hero);
    auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual->statusClip, nullptr);
    for (const int32_t seen : {10, 0, 3, 0, 10}) {
        hero.visibility = seen;
        visual->update(hero, 0.05f);
        EXPECT_EQ(visual->statusHolder().content(), seen > 0 ? visual->statusClip.get() : nullptr) << seen;
        EXPECT_EQ(visual->barHolder().content(), visual->barClip.get()) << seen;
        // Both fade with the visibility (in tenths).
        EXPECT_NEAR(visual->barClip->getAlpha(), seen / 10.0f, 1.0f / 255.0f) << seen;
        EXPECT_NEAR(visual->statusClip->getAlpha(), seen / 10.0f, 1.0f / 255.0f) << seen;
    }
    visuals.objectRemoved(hero, hero.id);
}

// A shown character of this battle with its own row (made before the visual, which reads it), removed
// with the fixture.
struct BattleCharacter {
    ObjectRow row;
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero;
    CharacterVisual* visual = nullptr;

    BattleCharacter(const CharacterData* data, int32_t id, int32_t ownerIndex, int32_t characterClass) : hero(data) {
        row.kind = 0;
        row.characterClass = characterClass;
        hero.objectRow = &row;
        hero.id = id;
        hero.ownerIndex = ownerIndex;
        hero.hitPoints = hero.maxHitPoints = 1000;
        hero.setPosition(900, 900, 0);
    }
    bool show() {
        visuals.objectAdded(hero);
        visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
        return visual != nullptr;
    }
    ~BattleCharacter() {
        if (visual != nullptr) visuals.objectRemoved(hero, hero.id);
    }
};

const CharacterData* sampleCharacter(const char* name) {
    return dynamic_cast<const CharacterData*>(DataTables::findInTable(String(name), 16, nullptr));
}

// A levelled character (row class 1) keeps the bar's level clip: it stands at the label of the level above,
// plays up to it from the level's own label when the level rises, and jumps back on a fall; its glow effect
// follows the level, stopped and started again at each change.
TEST_F(CharacterBarsInBattle, ALevelledCharacterShowsItsLevelOnTheBarAndAsItsGlow) {
    untilCharactersShow(mode);
    BattleCharacter c(sampleCharacter("archer"), 79, state->getLocalPlayerIndex(), 1);
    ASSERT_TRUE(c.show());
    ASSERT_NE(c.visual->levelClip, nullptr);
    MovieClip& clip = *c.visual->levelClip;
    ASSERT_GE(clip.getFrameIndexByLabel("level_4"), 0) << "the sample's level clip carries the level labels";
    const Table07Data* first = CharacterVisual::effectRowNamed(String(CharacterVisual::kFirstLevelEffect));
    const Table07Data* higher = CharacterVisual::effectRowNamed(String(CharacterVisual::kHigherLevelEffect));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(higher, nullptr);
    ASSERT_NE(first, higher);
    BattleEffectList& effects = c.visuals.playedEffects();
    const struct {
        int32_t level;
        const char* frameLabel; // where the clip stands after the frame
        bool playing;
        const Table07Data* glow;
    } steps[] = {
        {0, "level_1", false, nullptr}, {1, "level_1", true, first},   {2, "level_2", true, higher},
        {2, nullptr, false, higher},    {1, "level_2", false, first},  {0, "level_1", false, nullptr},
    };
    int32_t lastGlow = BattleEffectList::kNoEffect;
    int32_t lastLevel = -1;
    for (const auto& k : steps) {
        SCOPED_TRACE(testing::Message() << "level " << k.level);
        const int32_t frameBefore = clip.getCurrentFrame();
        c.hero.level = k.level;
        c.visual->update(c.hero, 0.01f);
        if (k.frameLabel != nullptr) {
            EXPECT_EQ(clip.getCurrentFrame(), clip.getFrameIndexByLabel(k.frameLabel));
            EXPECT_EQ(clip.getPlayState() != MovieClip::kStopped, k.playing);
        } else {
            EXPECT_EQ(clip.getCurrentFrame(), frameBefore) << "an unchanged level leaves the clip as it is";
        }
        EXPECT_EQ(c.visual->statusActive(32), k.glow != nullptr);
        if (k.glow != nullptr) {
            const int32_t id = c.visual->statusEffects[32].effectId;
            ASSERT_NE(effects.find(id), nullptr);
            EXPECT_EQ(effects.find(id)->row(), k.glow);
            EXPECT_EQ(id == lastGlow, k.level == lastLevel) << "a change starts the glow again, no change keeps it";
            lastGlow = id;
        }
        lastLevel = k.level;
    }
}

// Another row class shows no level: its bar has no level clip and its level starts no glow.
TEST_F(CharacterBarsInBattle, OnlyALevelledRowShowsItsLevel) {
    untilCharactersShow(mode);
    BattleCharacter c(sampleCharacter("archer"), 80, state->getLocalPlayerIndex(), 0);
    ASSERT_TRUE(c.show());
    EXPECT_EQ(c.visual->levelClip, nullptr);
    EXPECT_EQ(c.visual->barClip->findMovieClip("level_kind1"), nullptr);
    c.hero.level = 2;
    c.visual->update(c.hero, 0.05f);
    EXPECT_FALSE(c.visual->statusActive(32));
}

// The standing upgrade counter's frame: the levels label's frame a for a full count, the frame before the
// out label b for a count of none, the count's share of the maximum in between; a row without a maximum
// (or a count beyond it) shows full.
TEST(CharacterBars, TheUpgradeCounterShowsTheCountsShareOfItsMaximum) {
    const struct {
        int32_t c, m, frame;
    } cases[] = {{5, 5, 4}, {0, 5, 11}, {1, 5, 9}, {4, 5, 5}, {3, 4, 5}, {2, 0, 4}, {9, 5, 4}, {-1, 5, 11}};
    for (const auto& k : cases) {
        EXPECT_EQ(CharacterVisual::upgradeFrame(k.c, k.m, 4, 12), k.frame) << k.c << " of " << k.m;
    }
}

// A player's character shows its upgrades on its bar: a rise plays the counter in from its in label to its
// levels label (the count's text hidden meanwhile), standing it shows the count's share of the row's
// maximum and the count; a fall to none plays it out to its end, and then it hides at frame 0.
TEST_F(CharacterBarsInBattle, TheUpgradeCounterPlaysInWithARiseAndOutWhenTheUpgradesAreGone) {
    untilCharactersShow(mode);
    const CharacterData* archer = sampleCharacter("archer");
    ASSERT_EQ(archer->getUpgradeMaximum(), 5);
    BattleCharacter c(archer, 81, state->getLocalPlayerIndex(), 0);
    ASSERT_TRUE(c.show());
    ASSERT_NE(c.visual->upgradeClip, nullptr);
    MovieClip& clip = *c.visual->upgradeClip;
    const int32_t in = clip.getFrameIndexByLabel(CharacterVisual::kUpgradeInLabel);
    const int32_t levels = clip.getFrameIndexByLabel(CharacterVisual::kUpgradeLevelsLabel);
    const int32_t out = clip.getFrameIndexByLabel(CharacterVisual::kUpgradeOutLabel);
    ASSERT_GE(in, 0);
    ASSERT_GT(levels, in);
    ASSERT_GT(out, levels) << "the sample's counter carries its three labels";
    TextField* text = clip.findTextField(CharacterVisual::kUpgradeTextField);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(clip.isVisible()) << "no upgrade yet";

    const int32_t risesBefore = CharacterVisual::activity().upgradeCounterRises;
    c.hero.upgradeCount = 1;
    c.visual->update(c.hero, 0.01f);
    EXPECT_TRUE(clip.isVisible());
    EXPECT_EQ(clip.getPlayState(), MovieClip::kPlayingToEnd);
    EXPECT_EQ(clip.getCurrentFrame(), in);
    EXPECT_FALSE(text->isVisible()) << "no count while it plays in";
    EXPECT_EQ(CharacterVisual::activity().upgradeCounterRises - risesBefore, 1);

    // Played in (as the clip would by itself): it stands at the count's share and shows the count.
    const int32_t last = clip.getFrameCount() - 1;
    const struct {
        int32_t count;
        int32_t frame;
    } standing[] = {{1, CharacterVisual::upgradeFrame(1, 5, levels, out)}, {3, -1}, {5, levels}};
    clip.gotoAndStop(levels);
    for (const auto& k : standing) {
        SCOPED_TRACE(k.count);
        const bool rose = k.count > c.hero.upgradeCount;
        c.hero.upgradeCount = k.count;
        c.visual->update(c.hero, 0.01f);
        if (rose) {
            EXPECT_EQ(clip.getCurrentFrame(), in) << "each rise plays it in again";
            clip.gotoAndStop(levels);
            c.visual->update(c.hero, 0.01f);
        }
        EXPECT_EQ(clip.getCurrentFrame(), k.frame >= 0 ? k.frame : CharacterVisual::upgradeFrame(k.count, 5, levels, out));
        EXPECT_TRUE(text->isVisible());
        EXPECT_STREQ(text->getText().c_str(), String::format(CharacterVisual::kUpgradeTextFormat, k.count).c_str());
    }

    const int32_t fallsBefore = CharacterVisual::activity().upgradeCounterFalls;
    c.hero.upgradeCount = 0;
    c.visual->update(c.hero, 0.01f);
    EXPECT_EQ(clip.getCurrentFrame(), out);
    EXPECT_EQ(clip.getPlayState(), MovieClip::kPlayingToEnd);
    EXPECT_TRUE(clip.isVisible()) << "it plays out before it hides";
    EXPECT_EQ(CharacterVisual::activity().upgradeCounterFalls - fallsBefore, 1);
    clip.gotoAndStop(last);
    c.visual->update(c.hero, 0.01f);
    EXPECT_FALSE(clip.isVisible());
    EXPECT_EQ(clip.getCurrentFrame(), 0);
}

// The charge bar's frame: the charge's share of its maximum over the bar's frames (none without a maximum).
TEST(CharacterBars, TheModeChargeBarShowsTheChargesShareOfItsMaximum) {
    const struct {
        int32_t frames, charge, maximum, frame;
    } cases[] = {{20, 0, 10, 0}, {20, 10, 10, 19}, {20, 5, 10, 9}, {20, 14, 10, 19}, {20, -2, 10, 0},
                 {20, 3, 0, 0}, {1, 5, 10, 0}, {0, 5, 10, 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(CharacterVisual::modeChargeFrame(k.frames, k.charge, k.maximum), k.frame)
            << k.charge << " of " << k.maximum << " over " << k.frames;
    }
}

// In game mode 0 the controlled character's bar carries the charge bar (no other bar does): a rise of the
// local player's charge plays the bar up to its frame from the one shown, a fall shows the lower frame at
// once.
TEST_F(CharacterBarsInBattle, TheControlledCharactersChargeBarFollowsTheLocalPlayersModeCharge) {
    untilCharactersShow(mode);
    ASSERT_EQ(state->gameMode, 0) << "the fixture's battle is of game mode 0";
    CharacterVisual* own = nullptr;
    for (CharacterVisual* v : barredVisuals(mode)) {
        EXPECT_EQ(v->chargeBarClip != nullptr, v->isControlled);
        if (v->isControlled) own = v;
    }
    ASSERT_NE(own, nullptr);
    MovieClip& bar = *own->chargeBarClip;
    const int32_t last = bar.getFrameCount() - 1;
    ASSERT_GT(last, 0);
    BattlePlayerEntry* local = state->player(state->getLocalPlayerIndex());
    ASSERT_NE(local, nullptr);
    const ClientBattleObject& object = *own->object();
    bar.gotoAndStop(0);
    own->shown.chargeBarFrame = 0;
    const struct {
        int32_t charge, maximum;
        int32_t frame;   // where the bar stands after the frame
        bool playing;    // then it is played (as the clip plays itself) to its target
    } steps[] = {{0, 10, 0, false}, {5, 10, 0, true}, {5, 10, last / 2, false}, {2, 10, last * 2 / 10, false}, {0, 0, 0, false}};
    for (const auto& k : steps) {
        SCOPED_TRACE(testing::Message() << k.charge << " of " << k.maximum);
        local->modeCharge = k.charge;
        local->modeChargeMax = k.maximum;
        const int32_t rises = CharacterVisual::activity().modeChargeBarRises;
        const bool rising = CharacterVisual::modeChargeFrame(bar.getFrameCount(), k.charge, k.maximum) > own->shown.chargeBarFrame;
        own->update(object, 0.01f);
        EXPECT_EQ(bar.getCurrentFrame(), k.frame);
        EXPECT_EQ(bar.getPlayState() == MovieClip::kPlayingToEnd, k.playing);
        EXPECT_EQ(CharacterVisual::activity().modeChargeBarRises - rises, rising ? 1 : 0) << "a rise plays once";
        EXPECT_TRUE(bar.isVisible());
        if (k.playing) bar.gotoAndStop(own->shown.chargeBarFrame);
    }
}

// In a guided battle the guide decides whether the charge bar shows: not before its attack step's start
// delay has run out, always without a guide or outside a guided battle.
TEST_F(CharacterBarsInBattle, AGuidedBattleShowsTheChargeBarOnceItsGuideOpensTheAttack) {
    untilCharactersShow(mode);
    CharacterVisual* own = nullptr;
    for (CharacterVisual* v : barredVisuals(mode)) {
        if (v->isControlled) own = v;
    }
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->chargeBarClip, nullptr);
    const int32_t type = state->battleType;
    const struct {
        int32_t battleType;
        float guide; // -1 none, else the start delay its one attack step has left
        bool shown;
    } cases[] = {{5, 0.5f, false}, {5, 0.0f, true}, {5, -1.0f, true}, {0, 0.5f, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "battle type " << k.battleType << ", guide " << k.guide);
        state->battleType = k.battleType;
        manager->battleGuide.reset();
        if (k.guide >= 0.0f) {
            std::vector<GuideStep> steps(1);
            steps[0].opensAttack = true;
            steps[0].startDelay = k.guide;
            manager->battleGuide = std::make_unique<BattleGuide>(std::move(steps));
        }
        own->update(*own->object(), 0.01f);
        EXPECT_EQ(own->chargeBarClip->isVisible(), k.shown);
    }
    manager->battleGuide.reset();
    state->battleType = type;
}

// Rows of another category keep no upgrade counter.
TEST_F(CharacterBarsInBattle, OnlyAPlayersCharacterKeepsTheUpgradeCounter) {
    untilCharactersShow(mode);
    BattleCharacter c(sampleCharacter("archer"), 82, state->getLocalPlayerIndex(), 0);
    c.row.kind = 2;
    c.hero.upgradeCount = 3;
    ASSERT_TRUE(c.show());
    EXPECT_EQ(c.visual->upgradeClip, nullptr);
    EXPECT_EQ(c.visual->barClip->findMovieClip("upgrade"), nullptr);
}

// In the team-bar modes the bar of the owner's side counts what the character carries: the first bar,
// the second for an owner carrying the mode's flag, at frame count - 1 (at most the last); nothing carried
// hides both.
TEST_F(CharacterBarsInBattle, TheTeamBarOfTheOwnersSideCountsTheCarriedItems) {
    untilCharactersShow(mode);
    const int32_t keptMode = state->gameMode;
    state->gameMode = 17;
    auto* owner = const_cast<BattlePlayerEntry*>(state->player(state->getLocalPlayerIndex()));
    ASSERT_NE(owner, nullptr);
    const bool keptFlag = owner->flagged;
    {
        BattleCharacter c(sampleCharacter("archer"), 81, state->getLocalPlayerIndex(), 0);
        ASSERT_TRUE(c.show());
        ASSERT_NE(c.visual->modeBar, nullptr);
        ASSERT_NE(c.visual->modeBar2, nullptr);
        const int32_t last = c.visual->modeBar->getFrameCount() - 1;
        ASSERT_GE(last, 1);
        const struct {
            int32_t carried;
            bool flagged;
            int32_t frame; // -1: both hidden
        } cases[] = {{0, false, -1}, {1, false, 0}, {2, false, 1}, {2, true, 1}, {9, true, last}, {0, true, -1}};
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << k.carried << " carried" << (k.flagged ? ", flag carrier" : ""));
            owner->flagged = k.flagged;
            c.hero.carriedCount = k.carried;
            c.visual->update(c.hero, 0.05f);
            MovieClip* side = k.flagged ? c.visual->modeBar2 : c.visual->modeBar;
            MovieClip* other = k.flagged ? c.visual->modeBar : c.visual->modeBar2;
            EXPECT_FALSE(other->isVisible());
            EXPECT_EQ(side->isVisible(), k.frame >= 0);
            if (k.frame >= 0) { EXPECT_EQ(side->getCurrentFrame(), k.frame); }
        }
    }
    owner->flagged = keptFlag;
    state->gameMode = keptMode;
}

// Modes 11 and 27: the level bar shows the carried count and loops its range, a category-6 row the
// variant's; the pips hide; once the battle's outcome is decided the mode hides the bar.
TEST_F(CharacterBarsInBattle, TheLevelBarLoopsItsRangeOrItsVariantAndHidesWithTheOutcome) {
    untilCharactersShow(mode);
    const int32_t keptMode = state->gameMode;
    const int32_t keptOutcome = state->battleOutcome;
    for (const int32_t gameMode : {11, 27}) {
        SCOPED_TRACE(testing::Message() << "mode " << gameMode);
        state->gameMode = gameMode;
        BattleCharacter c(sampleCharacter("archer"), 82, state->getLocalPlayerIndex(), 0);
        ASSERT_TRUE(c.show());
        ASSERT_NE(c.visual->levelBar, nullptr);
        MovieClip& bar = *c.visual->levelBar;
        const int32_t own = bar.getFrameIndexByLabel(CharacterVisual::kLevelBarLabel);
        const int32_t ownEnd = bar.getFrameIndexByLabel(CharacterVisual::kLevelBarEndLabel);
        const int32_t variant = bar.getFrameIndexByLabel(CharacterVisual::kLevelBarVariantLabel);
        const int32_t variantEnd = bar.getFrameIndexByLabel(CharacterVisual::kLevelBarVariantEndLabel);
        ASSERT_TRUE(own >= 0 && own < ownEnd && ownEnd < variant && variant < variantEnd) << "the clip's labelled ranges";
        const struct {
            int32_t carried, category;
            bool decided, shown;
            int32_t start, end; // the range looping (-1: stopped)
        } cases[] = {
            {3, 0, false, true, own, ownEnd},
            {4, 6, false, true, variant, variantEnd},
            {2, 0, false, true, own, ownEnd},
            {2, 0, true, false, -1, -1},
            {5, 6, false, true, variant, variantEnd},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << k.carried << " carried, category " << k.category << (k.decided ? ", decided" : ""));
            c.row.kind = k.category;
            c.hero.carriedCount = k.carried;
            state->battleOutcome = k.decided ? 1 : -1;
            c.visual->update(c.hero, 0.05f);
            EXPECT_EQ(bar.isVisible(), k.shown);
            if (k.start >= 0) {
                EXPECT_EQ(bar.getRangeStart(), k.start);
                EXPECT_EQ(bar.getRangeEnd(), k.end);
                EXPECT_TRUE(bar.isLoopingRange());
                EXPECT_NE(bar.getPlayState(), MovieClip::kStopped);
                EXPECT_GE(bar.getCurrentFrame(), k.start);
                EXPECT_LE(bar.getCurrentFrame(), k.end);
                ASSERT_NE(c.visual->levelBarText, nullptr);
                EXPECT_EQ(c.visual->levelBarText->getText(), String::format("%d", k.carried));
                for (MovieClip* pip : c.visual->teamSlots) {
                    if (pip != nullptr) {
                        EXPECT_FALSE(pip->isVisible());
                    }
                }
            } else {
                EXPECT_EQ(bar.getPlayState(), MovieClip::kStopped);
            }
        }
    }
    state->battleOutcome = keptOutcome;
    state->gameMode = keptMode;
}

// Mode 28's bar clip marks the characters whose owner stands at the local player's score; other modes
// carry no such clip.
TEST_F(CharacterBarsInBattle, TheModeClipMarksTheOwnersAtTheLocalPlayersScore) {
    untilCharactersShow(mode);
    const int32_t keptMode = state->gameMode;
    const int32_t local = state->getLocalPlayerIndex();
    const int32_t other = local == 0 ? 1 : 0;
    auto* localEntry = state->player(local);
    auto* otherEntry = state->player(other);
    ASSERT_NE(localEntry, nullptr);
    ASSERT_NE(otherEntry, nullptr);
    const int32_t keptScores[] = {localEntry->score, otherEntry->score};
    {
        state->gameMode = 0;
        BattleCharacter c(sampleCharacter("archer"), 82, other, 0);
        ASSERT_TRUE(c.show());
        EXPECT_EQ(c.visual->modeClip, nullptr);
        EXPECT_EQ(c.visual->barClip->findMovieClip("mode_clip"), nullptr);
    }
    state->gameMode = 28;
    const struct {
        int32_t owner; // -1: no owner
        int32_t localScore, ownerScore;
        bool shown;
    } cases[] = {{other, 2, 2, true}, {other, 2, 3, false}, {other, 0, 0, true}, {local, 4, 4, true}, {-1, 0, 0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << k.owner << ", scores " << k.localScore << " and " << k.ownerScore);
        BattleCharacter c(sampleCharacter("archer"), 83, k.owner, 0);
        ASSERT_TRUE(c.show());
        ASSERT_NE(c.visual->modeClip, nullptr);
        localEntry->score = k.localScore;
        if (k.owner == other) otherEntry->score = k.ownerScore;
        c.visual->update(c.hero, 0.05f);
        EXPECT_EQ(c.visual->modeClip->isVisible(), k.shown);
        if (k.shown && k.owner == other) {
            otherEntry->score = k.ownerScore + 1;
            c.visual->update(c.hero, 0.05f);
            EXPECT_FALSE(c.visual->modeClip->isVisible()) << "a point more hides it";
        }
    }
    localEntry->score = keptScores[0];
    otherEntry->score = keptScores[1];
    state->gameMode = keptMode;
}

// A player's shield shows on its characters while the player's character holds it up.
TEST_F(CharacterBarsInBattle, TheOwnersShieldShowsOnItsCharactersWhileItIsUp) {
    untilCharactersShow(mode);
    auto* owner = state->player(state->getLocalPlayerIndex());
    ASSERT_NE(owner, nullptr);
    const bool kept = owner->shieldUp;
    BattleCharacter c(sampleCharacter("archer"), 84, state->getLocalPlayerIndex(), 0);
    ASSERT_TRUE(c.show());
    const struct {
        bool up;
        bool restarted; // a new effect since the step before
    } steps[] = {{false, false}, {true, true}, {true, false}, {false, false}, {true, true}};
    int32_t lastId = BattleEffectList::kNoEffect;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        owner->shieldUp = steps[i].up;
        c.visual->update(c.hero, 0.05f);
        EXPECT_EQ(c.visual->statusActive(30), steps[i].up);
        const int32_t id = c.visual->statusEffects[30].effectId;
        if (steps[i].up) {
            const auto* effect = c.visuals.playedEffects().find(id);
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->row(), CharacterVisual::storedEffectRow(5));
            EXPECT_EQ(id != lastId, steps[i].restarted);
        }
        lastId = id;
    }
    owner->shieldUp = kept;
}

// The owner's marker shows over its main characters (and category-15 ones) while the owner carries it: its
// flag with a positive count. The badge of the owner's character entry shows on both badges with the
// badge row's value, its frame clips at their first frame; without a badge row both stay hidden.
TEST_F(CharacterBarsInBattle, TheOwnersMarkerAndBadgeShowFromItsEntry) {
    untilCharactersShow(mode);
    const int32_t index = state->getLocalPlayerIndex();
    BattlePlayerEntry* owner = state->player(index);
    ASSERT_NE(owner, nullptr);
    const GameData* badge = DataTables::findInTable(String("value_b"), 13, nullptr);
    ASSERT_NE(badge, nullptr);
    ASSERT_EQ(CharacterVisual::badgeLabel(*badge), String("2"));
    const bool keptFlag = owner->flagged;
    const int32_t keptCount = owner->counterValue;
    const std::vector<const GameData*> keptBadges = owner->characterBadges;
    const struct {
        int32_t category;
        bool flagged;
        int32_t count;
        bool withBadge;
        bool marker, badges;
    } cases[] = {
        {0, true, 2, true, true, true},    {0, true, 0, false, false, false}, {0, false, 3, true, false, true},
        {15, true, 1, true, true, true},   {5, true, 2, true, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "category " << k.category << ", flag " << k.flagged << ", count " << k.count
                                        << (k.withBadge ? ", a badge" : ", no badge"));
        owner->flagged = k.flagged;
        owner->counterValue = k.count;
        owner->characterBadges.assign(std::max<size_t>(owner->characterRows.size(), 1), k.withBadge ? badge : nullptr);
        BattleCharacter c(sampleCharacter("archer"), 85, index, 0);
        c.row.kind = k.category;
        ASSERT_TRUE(c.show());
        ASSERT_NE(c.visual->statusClip, nullptr);
        c.visual->update(c.hero, 0.05f);
        ASSERT_NE(c.visual->ownMarker, nullptr);
        EXPECT_EQ(c.visual->ownMarker->isVisible(), k.marker);
        for (const char* name : {"badge_a", "badge_b"}) {
            MovieClip* shown = c.visual->statusClip->findMovieClip(name);
            ASSERT_NE(shown, nullptr) << name;
            EXPECT_EQ(shown->isVisible(), k.badges) << name;
            if (k.badges) {
                const TextField* label = shown->findTextField("label");
                ASSERT_NE(label, nullptr) << name;
                EXPECT_EQ(label->getText(), String("2")) << name;
            }
        }
        EXPECT_EQ(c.visual->badgeAFrameClip->getCurrentFrame(), 0);
    }
    owner->flagged = keptFlag;
    owner->counterValue = keptCount;
    owner->characterBadges = keptBadges;
}

// The badges' frame clips run while the character carries modifiers: the first drives badge A, later ones
// badge B; a clip that stands at its first or last frame starts again, one on its way is left to run.
TEST_F(CharacterBarsInBattle, TheBadgeClipsRunForTheCharactersModifiers) {
    untilCharactersShow(mode);
    BattleCharacter c(sampleCharacter("archer"), 82, state->getLocalPlayerIndex(), 0);
    ASSERT_TRUE(c.show());
    ASSERT_NE(c.visual->badgeAFrameClip, nullptr);
    ASSERT_NE(c.visual->badgeBFrameClip, nullptr);
    const auto running = [](const MovieClip* clip) { return clip->getPlayState() != MovieClip::kStopped; };
    c.visual->update(c.hero, 0.05f);
    EXPECT_FALSE(running(c.visual->badgeAFrameClip)) << "no modifier, no badge runs";
    EXPECT_FALSE(running(c.visual->badgeBFrameClip));
    c.hero.modifiers.push_back({2, false, 0});
    const int32_t before = CharacterVisual::activity().badgeRestarts;
    c.visual->update(c.hero, 0.05f);
    EXPECT_TRUE(running(c.visual->badgeAFrameClip));
    EXPECT_FALSE(running(c.visual->badgeBFrameClip));
    EXPECT_EQ(CharacterVisual::activity().badgeRestarts, before + 1);
    // Badge A on its way (a middle frame) is left to run; a second modifier starts badge B.
    MovieClip& a = *c.visual->badgeAFrameClip;
    const int32_t last = a.getFrameCount() - 1;
    ASSERT_GE(last, 2);
    a.playRangeOnce(1, last);
    c.hero.modifiers.push_back({3, false, 0});
    c.visual->update(c.hero, 0.05f);
    EXPECT_TRUE(running(c.visual->badgeBFrameClip)) << "a second modifier drives badge B";
    EXPECT_EQ(a.getCurrentFrame(), 1);
    EXPECT_EQ(CharacterVisual::activity().badgeRestarts, before + 2) << "only badge B started";
    // Badge A at its last frame starts again.
    a.gotoAndStop(last);
    c.visual->update(c.hero, 0.05f);
    EXPECT_EQ(a.getCurrentFrame(), 0);
    EXPECT_TRUE(running(&a));
}

// In a battle the cover of the tile under the character comes from the arena map: on a hiding tile a seen
// character shows at half alpha (its record's cover flag aside), on open ground whole.
TEST_F(CharacterBarsInBattle, TheArenaTileUnderTheCharacterGivesItsCover) {
    untilCharactersShow(mode);
    ASSERT_NE(manager->visualRegistry, nullptr);
    const TileMap* map = manager->visualRegistry->arenaMap;
    ASSERT_NE(map, nullptr);
    int32_t hidingColumn = -1, hidingRow = -1, openColumn = -1, openRow = -1;
    for (int32_t r = 0; r < map->height(); ++r) {
        for (int32_t col = 0; col < map->width(); ++col) {
            const TileCell* cell = map->getCell(col, r);
            if (cell == nullptr) continue;
            if (cell->hides && hidingColumn < 0) hidingColumn = col, hidingRow = r;
            if (!cell->hides && openColumn < 0) openColumn = col, openRow = r;
        }
    }
    ASSERT_GE(hidingColumn, 0) << "the sample arena has bushes";
    ASSERT_GE(openColumn, 0);
    BattleCharacter c(sampleCharacter("archer"), 83, state->getLocalPlayerIndex(), 0);
    ASSERT_TRUE(c.show());
    const struct {
        int32_t column, row;
        bool recordCover;
        bool cover;
        float alpha;
    } cases[] = {{hidingColumn, hidingRow, false, true, 0.5f},
                 {openColumn, openRow, true, false, 1.0f},
                 {hidingColumn, hidingRow, true, true, 0.5f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << k.column << ", " << k.row);
        c.hero.setPosition(k.column * 300 + 150, k.row * 300 + 150, 0);
        c.hero.inCover = k.recordCover;
        c.hero.revealed = true;
        c.visual->update(c.hero, 0.05f);
        EXPECT_EQ(c.visual->look.coverTile, k.cover);
        EXPECT_FLOAT_EQ(c.visual->look.alpha, k.alpha);
    }
}

// A swing that starts in the battle breaks the crate it is aimed at, through the battle's visuals.
TEST_F(CharacterBarsInBattle, ASwingStartedBesideACrateBreaksIt) {
    untilCharactersShow(mode);
    ASSERT_NE(manager->visualRegistry, nullptr);
    const TileMap* map = manager->visualRegistry->arenaMap;
    ASSERT_NE(map, nullptr);
    int32_t crateColumn = -1, crateRow = -1;
    for (int32_t r = 0; r < map->height() && crateColumn < 0; ++r) {
        for (int32_t col = 1; col < map->width(); ++col) {
            const TileCell* cell = map->getCell(col, r);
            const TileCell* left = map->getCell(col - 1, r);
            if (cell->tile != nullptr && cell->tile->destructible && (left->tile == nullptr || !left->tile->blocksLines)) {
                crateColumn = col;
                crateRow = r;
                break;
            }
        }
    }
    ASSERT_GE(crateColumn, 0) << "the sample arena has a crate with open ground on its left";
    BattleCharacter c(sampleCharacter("archer"), 84, state->getLocalPlayerIndex(), 0);
    c.row.attackKind = CharacterVisual::kSwingAttackKind;
    c.row.spread = 90;
    c.row.abilities[0].globalId = 1;
    c.row.abilities[0].rangeSubTiles = 6;
    c.hero.setPosition((crateColumn - 1) * 300 + 150, crateRow * 300 + 150, 0);
    ASSERT_TRUE(c.show());
    const int32_t reactions = manager->visualRegistry->tileReactions();
    const int32_t breaks = CharacterVisual::activity().coneTileBreaks;
    c.hero.aimFacing = 180; // away from the crate
    c.visual->onAttackStarted(nullptr, nullptr, false);
    EXPECT_EQ(CharacterVisual::activity().coneTileBreaks, breaks);
    c.hero.aimFacing = 0;
    c.visual->onAttackStarted(nullptr, nullptr, false);
    EXPECT_GE(CharacterVisual::activity().coneTileBreaks, breaks + 1);
    EXPECT_EQ(manager->visualRegistry->tileReactions() - reactions, CharacterVisual::activity().coneTileBreaks - breaks);
}

// The own ammunition bar keeps the place and scale it was made with, and pulses about them after the super
// became ready, reddening; the bar's body lightens with a hit's flash.
TEST_F(CharacterBarsInBattle, TheAmmunitionBarPulsesAboutItsPlaceAndTheBodyFlashesWithAHit) {
    untilCharactersShow(mode);
    BattleCharacter c(sampleCharacter("archer"), state->ownObjectId, state->getLocalPlayerIndex(), 0);
    c.row.abilities[0].globalId = 1;
    c.row.abilities[0].uses = 1;
    c.hero.abilitySlots.emplace_back(&c.row.abilities[0]);
    c.hero.abilitySlots.front().charge = 1000;
    ASSERT_TRUE(c.show());
    ASSERT_TRUE(c.visual->isControlled);
    ASSERT_NE(c.visual->superBar, nullptr);
    MovieClip& bar = *c.visual->superBar;
    // A bar made at x 12 and scale 1.5 (a clip of another layout).
    const float baseX = c.visual->shown.superBarX = 12.0f;
    const float baseScale = c.visual->shown.superBarScale = 1.5f;
    for (int i = 0; i < 3; ++i) {
        c.visual->update(c.hero, 0.05f);
        EXPECT_FLOAT_EQ(bar.getX(), baseX) << "frame " << i << ": the bar stays where it was made";
        EXPECT_FLOAT_EQ(bar.getScaleX(), baseScale);
        EXPECT_EQ(bar.getColorTransform().addRed, 0);
    }
    c.visual->playSuperReadyEffect();
    c.visual->update(c.hero, 0.05f); // the pulse at t = 0.9
    const float pi = 3.14159265f;
    EXPECT_NEAR(bar.getX(), baseX + 6.0f * std::sin(0.9f * 8.0f * pi), 0.01f);
    EXPECT_NEAR(bar.getScaleX(), (0.2f * std::sin(0.9f * pi) + 1.0f) * baseScale, 0.001f);
    EXPECT_EQ(bar.getColorTransform().addRed, static_cast<int>((std::sin(0.1f * 4.0f * pi - pi / 2.0f) + 1.0f) * 120.0f));
    for (int i = 0; i < 3; ++i) c.visual->update(c.hero, 0.25f); // the pulse is over
    EXPECT_FLOAT_EQ(bar.getX(), baseX);
    EXPECT_EQ(bar.getColorTransform().addRed, 0);

    ASSERT_NE(c.visual->barBody, nullptr);
    EXPECT_EQ(c.visual->barBody->getColorTransform().addRed, 0);
    c.hero.hitPoints -= 300; // a heavy hit flashes
    c.visual->update(c.hero, 0.05f);
    c.visual->update(c.hero, 0.05f);
    const float h = c.visual->look.barPulse;
    EXPECT_GT(h, 0.0f);
    EXPECT_EQ(c.visual->barBody->getColorTransform().addRed, static_cast<int>(h * 255.0f));
    EXPECT_EQ(c.visual->barBody->getColorTransform().addBlue, static_cast<int>(h * 255.0f));
}

// Outside a battle the visual is the viewer's own and carries no bars, no name and no status clip.
class CharacterBarsOutside : public SampleModelDataTest {};

TEST_F(CharacterBarsOutside, AViewerOutsideBattlesSeesNoBars) {
    ASSERT_EQ(getClientBattleManager(), nullptr);
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    ASSERT_TRUE(archer->hasBarRow()) << "the sample archer names its bar clips";
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero(archer);
    hero.id = 3;
    hero.hitPoints = hero.maxHitPoints = 1200;
    hero.setPosition(900, 900, 0);
    visuals.objectAdded(hero);
    auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    ASSERT_NE(visual, nullptr);
    visual->update(hero, 0.05f);
    EXPECT_TRUE(visual->isControlled);
    EXPECT_TRUE(visual->name.isEmpty());
    EXPECT_EQ(visual->barClip, nullptr);
    EXPECT_EQ(visual->statusClip, nullptr);
    EXPECT_FALSE(visual->barHolder().hasContent());
    visuals.objectRemoved(hero, hero.id);
}

} // namespace
} // namespace ql::test
