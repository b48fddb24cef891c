#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TableTextSupport.h"
#include "TestSupport.h"
#include "app/SoundManager.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table07Data.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "render/BatchRenderer.h"
#include "battle_view/view/WorldEffectScene.h"
#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

// The effect players: a group starts its row's children at their start times and finishes when they have;
// the clip and sprite players step their clips over their durations; the effect list hands out ids; a
// battle hit plays its projectile row's effect.

namespace ql::test {
namespace {

// A particle definition that lists one texture id (a definition without one makes no instance).
EffectDefinition particleDefinition() {
    EffectDefinition definition;
    definition.assets.items.resize(1);
    definition.assets.items[0].id[15] = 1;
    return definition;
}

// Table 7 of these tests: "pair" starts two nested effects at 0 and 500 ms; "loop" loops over one nested
// effect and one not yet started at 10 s; "odd" has a child of an unknown kind; "smoke" a particle child
// with an alternative definition for mirrored starts, "plain_smoke" one without, "late_smoke" (looping) a
// second one at 200 ms;
// "follow" follows its anchor over a looping nested effect; "empty" has no child that plays; "self" nests
// itself, "ring_a" and "ring_b" each other; "tall" is raised by half a tile and has a mirrored variant;
// "pointed" follows and turns with its anchor at the anchor's point "hand".
struct EffectTestLine {
    const char* name;
    std::vector<std::pair<std::string, std::string>> cells;
};
const EffectTestLine kEffectPlayersLines[] = {
    {"pair", {{"ChildKind", "Effect"}, {"ChildStartTime", "0"}, {"ChildEffect", "empty"}, {"Duration", "300"},
              {"DurationAlt", "700"}}},
    {"", {{"ChildKind", "Effect"}, {"ChildStartTime", "500"}, {"ChildEffect", "empty"}}},
    {"loop", {{"ChildKind", "Effect"}, {"ChildStartTime", "0"}, {"ChildEffect", "empty"}, {"Looping", "TRUE"}}},
    {"", {{"ChildKind", "Effect"}, {"ChildStartTime", "10000"}, {"ChildEffect", "empty"}}},
    {"odd", {{"ChildKind", "Bogus"}}},
    {"smoke", {{"ChildKind", "Particle"}, {"ChildParticle", "puff"}, {"ChildParticleAlt", "puff_far"}}},
    {"plain_smoke", {{"ChildKind", "Particle"}, {"ChildParticle", "puff"}}},
    {"late_smoke", {{"ChildKind", "Particle"}, {"ChildParticle", "puff"}, {"Looping", "TRUE"}}},
    {"", {{"ChildKind", "Particle"}, {"ChildParticle", "puff"}, {"ChildStartTime", "200"}}},
    {"follow", {{"ChildKind", "Effect"}, {"ChildEffect", "looping"}, {"Follow", "TRUE"}, {"Height", "150"}}},
    {"looping", {{"ChildKind", "Bogus"}, {"Looping", "TRUE"}}},
    {"empty", {{"ChildKind", "Bogus"}}},
    {"self", {{"ChildKind", "Effect"}, {"ChildEffect", "self"}}},
    {"ring_a", {{"ChildKind", "Effect"}, {"ChildEffect", "ring_b"}}},
    {"ring_b", {{"ChildKind", "Effect"}, {"ChildEffect", "ring_a"}}},
    {"tall", {{"ChildKind", "Bogus"}, {"Height", "150"}, {"VariantEffect", "tall_mirrored"}}},
    {"tall_mirrored", {{"ChildKind", "Bogus"}}},
    {"pointed", {{"ChildKind", "Effect"}, {"ChildEffect", "looping"}, {"Follow", "TRUE"}, {"TurnWithAnchor", "TRUE"},
                 {"AnchorPoint", "hand"}}},
};

std::string effectPlayersTable7() {
    const std::vector<std::string> columns = {"Name", "ChildSpeed", "Height", "ChildFile", "ChildExport", "Looping", "ChildLayer", "ChildOrientation", "ChildSound", "Follow", "TurnWithAnchor", "AnchorPoint", "ChildScale", "ChildStartTime", "DurationAlt", "Duration", "Int1", "Int2", "ChildKind", "ChildParticle", "Int3", "Int4", "ChildTextField", "ChildSubClip", "ChildEffect", "VariantEffect", "AlternativeEffect", "ChildParticleAlt"};
    std::string text = kEffectRowsCsvHeader;
    for (const EffectTestLine& line : kEffectPlayersLines) {
        std::string out = line.name;
        for (size_t c = 1; c < columns.size(); ++c) {
            out += ",";
            for (const auto& [column, value] : line.cells) {
                out += column == columns[c] ? value : std::string();
            }
        }
        text += out + "\n";
    }
    return text;
}

class EffectPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataTables::unloadAll();
        registerAllDataClasses();
        loadTableText(effectPlayersTable7(), 7, "effects.csv");
        DataTables::resolveReferences();
    }
    void TearDown() override { DataTables::unloadAll(); }
    static const Table07Data* row(const char* name) { return findInTable7(String(name), nullptr); }
};

// A clip file with one export "run" of `frames` frames at 10 frames per second, whose first child carries
// a half-red tint.
std::shared_ptr<ClipFile> effectClipFile(int frames) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    ColorTransform tint;
    tint.multiplyRed = 128;
    const uint16_t tintIndex = w.addColorTransform(tint);
    std::vector<ClipFileFrame> shown(static_cast<size_t>(frames));
    for (ClipFileFrame& frame : shown) {
        frame = {{{0, 0xFFFF, tintIndex}}, String()};
    }
    w.addTimelineFrames(10, {{1, "dot"}}, shown, 10);
    w.addExport("run", 10);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("fx.qc"));
}

struct TestAnchor : EffectAnchor {
    float x = 2.0f;
    float depth = 3.0f;
    float height = 0.5f;
    std::unique_ptr<MovieClip> mainClip = MovieClip::createEmpty();
    float effectX() const override { return x; }
    float effectDepth() const override { return depth; }
    float effectHeight() const override { return height; }
    MovieClip* effectMainClip() const override { return mainClip.get(); }
};

TEST_F(EffectPlayersTest, AGroupStartsEachChildAtItsStartTimeAndFinishesWhenTheyHave) {
    BattleEffect pair(row("pair"), 0, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
    ASSERT_EQ(pair.entryCount(), 2);
    EXPECT_EQ(pair.durationHint(), 300);
    struct Step {
        int32_t dt;
        bool secondStarted;
        bool finished;
    };
    // elapsed before each step: 0, 250, 480, 500
    const Step steps[] = {{250, false, false}, {230, false, false}, {20, false, false}, {10, true, true}};
    for (const Step& s : steps) {
        const int32_t before = pair.elapsed();
        EXPECT_EQ(pair.update(s.dt), s.finished) << before;
        EXPECT_TRUE(pair.isEntryStarted(0));
        EXPECT_EQ(pair.isEntryStarted(1), s.secondStarted) << before;
    }
    // Flag bit 0 takes the alternative duration as the hint; the context learns it on the first update.
    EffectContext context;
    context.duration = 0.5f;
    BattleEffect alt(row("pair"), 0, nullptr, false, &context, 0, false, 0, 0, 0, BattleEffect::kUseAlternativeDuration);
    EXPECT_EQ(alt.durationHint(), 700);
    alt.update(10);
    EXPECT_FLOAT_EQ(context.duration, 0.7f);
    context.duration = 2.0f;
    BattleEffect larger(row("pair"), 0, nullptr, false, &context, 0, false, 0, 0, 0, 0u);
    larger.update(10);
    EXPECT_FLOAT_EQ(context.duration, 2.0f) << "a larger duration stays";
}

TEST_F(EffectPlayersTest, ALoopingGroupRunsUntilStoppedAndThenStartsNothingMore) {
    BattleEffect loop(row("loop"), 0, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(loop.update(100));
    }
    EXPECT_TRUE(loop.isEntryStarted(0));
    EXPECT_FALSE(loop.isEntryStarted(1));
    loop.stop();
    EXPECT_FALSE(loop.isLooping());
    EXPECT_TRUE(loop.isEntryStarted(1)) << "marked started so that it never starts";
    EXPECT_EQ(loop.entryPlayer(1), nullptr);
    EXPECT_TRUE(loop.update(20000));
}

TEST_F(EffectPlayersTest, ChildrenThatCannotPlayGiveNoPlayer) {
    BattleEffect::setParticleSource(nullptr);
    for (const char* name : {"odd", "smoke"}) {
        BattleEffect group(row(name), 0, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
        EXPECT_TRUE(group.update(16)) << name;
        EXPECT_TRUE(group.isEntryStarted(0)) << name;
        EXPECT_EQ(group.entryPlayer(0), nullptr) << name;
    }
    BattleEffect none(nullptr, 0, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
    EXPECT_TRUE(none.update(16)) << "a group without a row has nothing to play";
}

TEST_F(EffectPlayersTest, AParticleChildPlaysAnInstanceOfTheNamedDefinition) {
    EffectDefinition puff = particleDefinition();
    puff.emitterSettings.startDelay = 1.0f; // still waiting to emit: not finished after one update
    std::vector<std::string> asked;
    BattleEffect::setParticleSource([&](const String& name) -> std::unique_ptr<EffectInstance> {
        asked.emplace_back(name.c_str());
        return name == "puff" ? puff.createInstance() : nullptr;
    });
    BattleEffect smoke(row("smoke"), 0, nullptr, false, nullptr, 0, false, 1.0f, 2.0f, 0.5f, 0u);
    smoke.setScale(2.0f);
    smoke.update(16);
    BattleEffect::setParticleSource(nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"puff"});
    auto* player = dynamic_cast<ParticleEffectPlayer*>(smoke.entryPlayer(0));
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->instance().emitter.transform.m[12], 1.0f) << "placed at the group's position";
    EXPECT_FLOAT_EQ(player->instance().emitter.transform.m[13], 2.0f);
    smoke.setScale2(1.5f);
    EXPECT_FLOAT_EQ(player->instance().listener.drawFactor, 3.0f) << "the child's scale 1 x 2, times 1.5";
    smoke.setLooping(true);
    EXPECT_TRUE(player->instance().emitter.looping);
    smoke.stop();
    EXPECT_FLOAT_EQ(player->instance().emitter.stopTime, 0.001f) << "stopping ends the emission";
}

// A group started mirrored asks for the child's alternative definition first and falls back to the
// child's own when the library lacks it or the child names none; an unmirrored group never asks for it.
TEST_F(EffectPlayersTest, AMirroredGroupTriesTheAlternativeParticleDefinitionFirst) {
    struct Case {
        const char* row;
        bool preferAlternative;
        bool libraryHasAlternative;
        std::vector<std::string> asked;
        float startDelay; // of the definition played
    };
    const Case cases[] = {
        {"smoke", false, true, {"puff"}, 1.0f},
        {"smoke", true, true, {"puff_far"}, 2.0f},
        {"smoke", true, false, {"puff_far", "puff"}, 1.0f},
        {"plain_smoke", true, true, {"puff"}, 1.0f},
    };
    for (const Case& c : cases) {
        EffectDefinition puff = particleDefinition();
        puff.emitterSettings.startDelay = 1.0f;
        EffectDefinition far = particleDefinition();
        far.emitterSettings.startDelay = 2.0f; // tells the two instances apart
        std::vector<std::string> asked;
        BattleEffect::setParticleSource([&](const String& name) -> std::unique_ptr<EffectInstance> {
            asked.emplace_back(name.c_str());
            if (name == "puff") return puff.createInstance();
            if (name == "puff_far" && c.libraryHasAlternative) return far.createInstance();
            return nullptr;
        });
        BattleEffect group(row(c.row), 0, nullptr, false, nullptr, 0, c.preferAlternative, 0, 0, 0, 0u);
        group.update(16);
        BattleEffect::setParticleSource(nullptr);
        EXPECT_EQ(asked, c.asked) << c.row << " " << c.preferAlternative << " " << c.libraryHasAlternative;
        auto* player = dynamic_cast<ParticleEffectPlayer*>(group.entryPlayer(0));
        ASSERT_NE(player, nullptr) << c.row;
        EXPECT_FLOAT_EQ(player->instance().emitter.startDelay, c.startDelay) << c.row;
    }
}

TEST_F(EffectPlayersTest, AFollowingGroupPlacesItsChildrenAtTheAnchorUntilTheAnchorIsForgotten) {
    TestAnchor anchor;
    BattleEffect follow(row("follow"), 0, &anchor, false, nullptr, 0, false, 9, 9, 9, 0u);
    EXPECT_TRUE(follow.isFollowing()) << "the row's follow flag";
    follow.setLooping(true);
    EXPECT_FALSE(follow.update(16));
    auto* nested = dynamic_cast<BattleEffect*>(follow.entryPlayer(0));
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->isFollowing()) << "a nested group follows the same anchor";

    follow.forget(&anchor);
    EXPECT_FALSE(follow.isFollowing());
    EXPECT_FALSE(follow.isLooping()) << "a following looping group stops when its anchor goes";
    EXPECT_FALSE(nested->isFollowing());
    BattleEffect still(row("follow"), 0, nullptr, true, nullptr, 0, false, 0, 0, 0, 0u);
    EXPECT_FALSE(still.isFollowing()) << "nothing to follow without an anchor";
}

TEST_F(EffectPlayersTest, AClipEffectStepsItsClipAndTintsTheAnchorsClip) {
    auto file = effectClipFile(10);
    TestAnchor anchor;
    auto clipOwned = std::make_unique<ClipEffect>(&anchor, file->instantiateExport("run"), false, 1000);
    ClipEffect& clip = *clipOwned;
    struct Step {
        int32_t elapsedBefore;
        int32_t dt;
        int frame;
        bool finished;
    };
    const Step steps[] = {{0, 500, 0, false}, {500, 400, 5, false}, {900, 100, 9, false}, {1000, 16, -1, true}};
    for (const Step& s : steps) {
        ASSERT_EQ(clip.elapsed(), s.elapsedBefore);
        EXPECT_EQ(clip.update(s.dt), s.finished) << s.elapsedBefore;
        if (s.frame >= 0) {
            EXPECT_EQ(clip.clip()->getCurrentFrame(), s.frame) << s.elapsedBefore;
        }
    }
    EXPECT_EQ(anchor.mainClip->getColorTransform().multiplyRed, 128) << "the tint does not compound over frames";
    clipOwned.reset();
    EXPECT_EQ(anchor.mainClip->getColorTransform().multiplyRed, 255) << "the anchor's colours come back";

    // -1 is the clip's own length: 10 frames at 10 per second.
    ClipEffect own(&anchor, file->instantiateExport("run"), true, -1);
    EXPECT_EQ(own.duration(), 1000);
    EXPECT_FALSE(own.update(1500)) << "a looping clip runs on";
    own.forget(&anchor);
    EXPECT_TRUE(own.update(16)) << "without its owner the clip is done";
    ClipEffect stopped(&anchor, file->instantiateExport("run"), true, 1000);
    stopped.stop();
    EXPECT_TRUE(stopped.isFinished());
}

TEST_F(EffectPlayersTest, ASpriteEffectFadesOutOnItsLastFrameAfterItsDuration) {
    auto file = effectClipFile(10);
    SpriteEffect sprite(0, 0, file->instantiateExport("run"), 400, 200, 90, 0);
    ASSERT_EQ(sprite.getNumChildren(), 1);
    EXPECT_NEAR(sprite.clip()->getMatrix().b, 1.0f, 1e-6f) << "turned to the direction";
    EXPECT_EQ(sprite.clip()->playbackMode, 1) << "its clip steps by time";
    {
        auto marked = file->instantiateExport("run");
        marked->setFlagRecursive(1);
        clearBattleViewFlag(*marked);
        EXPECT_EQ(marked->playbackMode, 0);
    }
    struct Step {
        int32_t dt;
        int frame;
        float alpha;
        bool finished;
    };
    // elapsed before each step: 0, 200, 500, 600
    const Step steps[] = {{200, 0, 1.0f, false}, {300, 5, 1.0f, false}, {100, 9, 0.5f, false}, {16, 9, 0.5f, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(sprite.update(s.dt), s.finished);
        EXPECT_EQ(sprite.currentFrame(), s.frame);
        EXPECT_NEAR(sprite.getAlpha(), s.alpha, 0.01f);
    }
    // Scales multiply; a target and a speed give a velocity toward the target.
    SpriteEffect flying(0, 1, file->instantiateExport("run"), -1, 0, 0, 180);
    EXPECT_EQ(flying.duration(), 1000);
    flying.setScale(2.0f);
    flying.setScale2(1.5f);
    EXPECT_FLOAT_EQ(flying.getScaleX(), 3.0f);
    TestAnchor target;
    flying.setPosition(1.0f, 1.0f, 0.0f);
    flying.setFollowTarget(&target);
    flying.setSpeed(600);
    flying.update(16);
    EXPECT_TRUE(flying.isMoving());
    EXPECT_FLOAT_EQ(flying.velocity().x, 0.5f);  // (2 - 1) x 300 / 600
    EXPECT_FLOAT_EQ(flying.velocity().y, -1.0f); // -(3 - 1) x 300 / 600
    flying.forget(&target);
    flying.setLooping(true);
    EXPECT_TRUE(flying.update(16)) << "a looping flying sprite without a target ends";
}

// Met in the display list, a sprite effect is told from other display objects and answers the effect
// operations there; its uniform display scale is its effect scale: shown times its second scale, and kept
// when the second scale changes (a plain sprite's is just its matrix).
TEST_F(EffectPlayersTest, ASpriteEffectAnswersTheEffectOperationsThroughItsDisplayInterface) {
    auto file = effectClipFile(10);
    SpriteEffect sprite(0, 0, file->instantiateExport("run"), 400, 200, 0, 0);
    Sprite plain;
    DisplayObject& shown = sprite;
    const DisplayObject* others[] = {&plain, sprite.clip(), nullptr};
    for (const DisplayObject* other : others) {
        EXPECT_EQ(effectPlayerOf(other), nullptr);
        if (other != nullptr) {
            EXPECT_FALSE(other->isEffectSprite());
        }
    }
    EXPECT_TRUE(shown.isEffectSprite());
    EffectPlayer* ops = effectPlayerOf(&shown);
    ASSERT_EQ(ops, static_cast<EffectPlayer*>(&sprite));
    EXPECT_EQ(ops->playerKind(), EffectPlayer::kSprite);

    sprite.setScale2(1.5f);
    shown.setScale(2.0f);
    EXPECT_FLOAT_EQ(sprite.getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(sprite.getScaleY(), 3.0f);
    sprite.setScale2(0.5f);
    EXPECT_FLOAT_EQ(sprite.getScaleX(), 1.0f) << "the display scale stayed the effect scale";
    DisplayObject& plainShown = plain;
    plainShown.setScale(2.0f);
    EXPECT_FLOAT_EQ(plain.getScaleX(), 2.0f);

    // Looping through the display interface, it runs past its duration and fade; stopped, it runs out.
    ops->setLooping(true);
    EXPECT_FALSE(ops->update(700));
    EXPECT_FALSE(ops->update(700));
    ops->stop();
    int32_t frames = 0;
    while (!ops->update(100) && frames < 20) {
        ++frames;
    }
    EXPECT_TRUE(ops->isFinished());
    EXPECT_LT(frames, 20);
}

TEST_F(EffectPlayersTest, TheListHandsOutIdsAndRemovesByIdOrGroupKeepingTheOrder) {
    BattleEffectList list;
    EXPECT_EQ(list.add(nullptr, 0, 0), nullptr);
    BattleEffect* first = list.add(row("loop"), 48.0f, 96.0f);
    BattleEffect* second = list.add(row("loop"), 0, 0);
    BattleEffect* third = list.add(row("loop"), 0, 0);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(first->value(), 0) << "ids start at 0";
    EXPECT_EQ(third->value(), 2);
    EXPECT_EQ(list.find(1), second);
    list.remove(1);
    list.remove(7); // no such id: nothing
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), first);
    EXPECT_EQ(list.at(1), third);
    list.removeGroup(first);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), third);
    EXPECT_EQ(list.add(row("pair"), 0, 0)->value(), 3) << "ids only grow";
    list.update(1000);
    EXPECT_EQ(list.count(), 2) << "the pair's second child starts on the next update";
    list.update(16);
    EXPECT_EQ(list.count(), 1) << "the finished pair was dropped, the looping group runs on";
}

// A group added at a display object stands at the object's stage position (its origin through every
// parent's matrix) times the display scale, with the next id; bound to nothing unless the holder hands it a
// stand-in anchor to follow (the row's own follow flag needs one). A position that is not a number places
// nothing and uses no id; removal by id or group says whether it found one.
TEST_F(EffectPlayersTest, AGroupAddedAtAnObjectStandsAtItsStagePositionAndFollowsOnlyAGivenAnchor) {
    Sprite root;
    Sprite scaled;
    Sprite inner;
    root.addChild(&scaled);
    scaled.addChild(&inner);
    scaled.setPosition(10.0f, 20.0f);
    scaled.setScale(2.0f);
    inner.setPosition(5.0f, -5.0f);
    TestAnchor stand;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const DisplayObject* object;
        const char* row;
        EffectAnchor* follow;
        float stageX, stageY;
    };
    const Case cases[] = {
        {"a parentless object", &root, "loop", nullptr, 0.0f, 0.0f},
        {"under a moved, scaled parent", &inner, "loop", nullptr, 20.0f, 10.0f},
        {"a following row without an anchor", &inner, "follow", nullptr, 20.0f, 10.0f},
        {"bound to a stand-in", &inner, "loop", &stand, 20.0f, 10.0f},
    };
    BattleEffectList list;
    int32_t id = 0;
    for (const Case& c : cases) {
        BattleEffect* group = c.follow != nullptr ? list.addAt(row(c.row), *c.object, c.follow)
                                                  : list.addAt(row(c.row), *c.object);
        ASSERT_NE(group, nullptr) << c.what;
        EXPECT_EQ(group->value(), id++) << c.what;
        EXPECT_EQ(list.at(list.count() - 1), group) << c.what;
        EXPECT_FLOAT_EQ(group->x(), c.stageX * BattleEffectList::kDisplayScale) << c.what;
        EXPECT_FLOAT_EQ(group->y(), c.stageY * BattleEffectList::kDisplayScale) << c.what;
        EXPECT_FLOAT_EQ(group->z(), 0.0f) << c.what;
        EXPECT_EQ(group->anchor(), c.follow) << c.what;
        EXPECT_EQ(group->isFollowing(), c.follow != nullptr) << c.what;
    }
    EXPECT_EQ(list.addAt(nullptr, inner), nullptr);
    EXPECT_EQ(list.add(row("loop"), nan, 0.0f), nullptr);
    EXPECT_EQ(list.add(row("loop"), 0.0f, std::numeric_limits<float>::infinity()), nullptr);
    Sprite broken;
    broken.setPosition(nan, 1.0f);
    EXPECT_EQ(list.addAt(row("loop"), broken), nullptr);
    EXPECT_EQ(list.groupsStarted(), id) << "refused groups use no id";

    BattleEffect* second = list.at(1);
    EXPECT_TRUE(list.remove(0));
    EXPECT_FALSE(list.remove(0)) << "gone already";
    EXPECT_TRUE(list.removeGroup(second));
    const BattleEffect outsider(row("loop"), 99, nullptr, false, nullptr, 0, false, 0.0f, 0.0f, 0.0f, 0u);
    EXPECT_FALSE(list.removeGroup(&outsider)) << "not one of the list's";
    EXPECT_FALSE(list.removeGroup(nullptr));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0)->value(), 2);
    EXPECT_EQ(list.at(1)->value(), 3);
}

// An anchor with one named point, "hand", at logic (600, -900), height 90 and scale 2, facing 45 degrees.
struct PointedAnchor : TestAnchor {
    bool resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const override {
        if (name != "hand") return false;
        px = 600.0f;
        py = -900.0f;
        h = 90.0f;
        s = 2.0f;
        return true;
    }
    int32_t effectDirection() const override { return 45; }
};

// A following group puts its children at its anchor's named point when the row names one (logic units to
// tiles, the height through the point factor; flat groups stay on the ground) and turns them with the
// anchor; without such a point on the anchor nothing is placed. Without a point the anchor's own place is
// used, raised by the row's height and set just in front of the anchor.
TEST_F(EffectPlayersTest, AFollowingGroupPlacesItsChildrenAtTheAnchorsNamedPoint) {
    struct Case {
        const char* name;
        bool withPoint;
        bool flat;
        float x, y, z;
    };
    const Case cases[] = {
        {"at the point", true, false, 2.0f, 3.0f, 0.5f},          // 600 / 300, -900 / -300, 90 / 300 / 0.6
        {"flat at the point", true, true, 2.0f, 3.0f, 0.0f},
        {"no such point", false, false, 7.0f, 8.0f, 9.0f},        // where the nested group was made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointedAnchor pointed;
        TestAnchor plain;
        EffectAnchor* anchor = c.withPoint ? static_cast<EffectAnchor*>(&pointed) : &plain;
        BattleEffect group(row("pointed"), 0, anchor, false, nullptr, 0, false, 7, 8, 9, 0u);
        group.setFlat(c.flat);
        group.update(16);
        auto* nested = dynamic_cast<BattleEffect*>(group.entryPlayer(0));
        ASSERT_NE(nested, nullptr);
        EXPECT_FLOAT_EQ(nested->x(), c.x);
        EXPECT_FLOAT_EQ(nested->y(), c.y);
        EXPECT_NEAR(nested->z(), c.z, 1e-5f);
        EXPECT_EQ(nested->direction(), c.withPoint ? 45 : 0) << "turned with the anchor";
    }
    // The anchor's own place: depth one step in front of it, height raised by the row's 150 logic units.
    TestAnchor anchor;
    BattleEffect follow(row("follow"), 0, &anchor, false, nullptr, 0, false, 0, 0, 0, 0u);
    follow.update(16);
    auto* nested = dynamic_cast<BattleEffect*>(follow.entryPlayer(0));
    ASSERT_NE(nested, nullptr);
    EXPECT_FLOAT_EQ(nested->x(), 2.0f);
    EXPECT_FLOAT_EQ(nested->y(), 3.01f);
    EXPECT_FLOAT_EQ(nested->z(), 1.0f);
}

// Running a group ahead takes steps of at most 33 ms, starts what falls due on the way, leaves the caller's
// context alone and plays no sounds unless asked; below the group's seek threshold it does nothing. Muting a
// group mutes its nested groups, those running and those still to start.
TEST_F(EffectPlayersTest, AGroupRunsAheadQuietlyAndMutingReachesItsNestedGroups) {
    EffectContext context;
    BattleEffect pair(row("pair"), 0, nullptr, false, &context, 0, false, 0, 0, 0, 0u);
    pair.setSeekThreshold(200);
    pair.fastForward(150, false);
    EXPECT_EQ(pair.elapsed(), 0) << "below the threshold";
    pair.fastForward(600, false);
    EXPECT_EQ(pair.elapsed(), 600);
    EXPECT_TRUE(pair.isEntryStarted(1)) << "the 500 ms child started on the way";
    EXPECT_FLOAT_EQ(context.duration, 0.0f) << "the context does not learn the hint from a run ahead";
    EXPECT_TRUE(pair.playsSounds()) << "sounds are back once the run is over";

    BattleEffect follow(row("follow"), 0, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
    follow.update(16);
    auto* nested = dynamic_cast<BattleEffect*>(follow.entryPlayer(0));
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(nested->playsSounds());
    follow.muteSounds();
    EXPECT_FALSE(follow.playsSounds());
    EXPECT_FALSE(nested->playsSounds());
    BattleEffect later(row("follow"), 0, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
    later.muteSounds();
    later.update(16);
    auto* started = dynamic_cast<BattleEffect*>(later.entryPlayer(0));
    ASSERT_NE(started, nullptr);
    EXPECT_FALSE(started->playsSounds()) << "a nested group started after muting is muted";
}

// A row that contains itself, directly or through another row, is not started again inside itself: the
// group ends instead of nesting without end.
TEST_F(EffectPlayersTest, ARowThatContainsItselfEnds) {
    for (const char* name : {"self", "ring_a"}) {
        SCOPED_TRACE(name);
        BattleEffect group(row(name), 1, nullptr, false, nullptr, 0, false, 0, 0, 0, 0u);
        EXPECT_TRUE(group.update(16)) << "the nesting stopped where the row came round again";
        EXPECT_TRUE(group.isEntryStarted(0));
    }
}

// Every way of spawning into the list: where the group stands (tiles, the row's height added), whether it
// follows its anchor, loops, turns, and which row it plays.
TEST_F(EffectPlayersTest, TheSpawnVariantsPlaceFollowAndLoopAsAsked) {
    TestAnchor anchor;
    BattleEffectList list;
    const uint64_t angled = (uint64_t{90} << 32) | 0x100u | 1u; // angle 90, a middle bit, follow
    struct Case {
        const char* what;
        BattleEffect* effect;
        const char* row;
        float x, y, z;
        bool follows, loops;
        int32_t direction;
    };
    const Case cases[] = {
        {"spawn", list.spawn(row("tall"), 600, 900, 150, false, false, nullptr, 0), "tall", 2, 3, 1, false, false, 0},
        {"mirrored", list.spawn(row("tall"), 0, 0, 0, true, false, nullptr, 0), "tall_mirrored", 0, 0, 0.5f, false, false, 0},
        {"anchored, follow flag", list.spawn(row("empty"), 300, 0, 0, false, true, &anchor, angled), "empty", 1, 0, 0, true,
         false, 90},
        {"follow flag without anchor", list.spawn(row("empty"), 0, 0, 0, false, true, nullptr, 1), "empty", 0, 0, 0, false,
         false, 0},
        {"looping", list.spawnLooping(row("empty"), 0, 300, 0, false, true, &anchor, 0x200u), "empty", 0, 1, 0, false, true, 0},
        {"at tile", list.spawnAtTile(row("tall"), 2, 3, 1), "tall", 2, 3, 1.5f, false, false, 0},
        {"anchored", list.spawnAnchored(row("follow"), &anchor), "follow", 0, 0, 0.5f, true, false, 0},
        {"at screen point", list.spawnAtScreenPointLooping(row("empty"), false, true, nullptr, 0, 45, 96.0f, 108.0f), "empty",
         2, 3, 0, false, true, 45},
        {"at screen point once", list.spawnAtScreenPointOnce(row("loop"), false, true, nullptr, 0, 0, 0.0f, 0.0f), "loop", 0,
         0, 0, false, false, 0},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.effect, nullptr);
        EXPECT_EQ(c.effect->value(), id++);
        EXPECT_EQ(c.effect->row(), row(c.row));
        EXPECT_FLOAT_EQ(c.effect->x(), c.x);
        EXPECT_FLOAT_EQ(c.effect->y(), c.y);
        EXPECT_FLOAT_EQ(c.effect->z(), c.z);
        EXPECT_EQ(c.effect->isFollowing(), c.follows);
        EXPECT_EQ(c.effect->isLooping(), c.loops);
        EXPECT_EQ(c.effect->direction(), c.direction);
    }
    EXPECT_TRUE(list.at(1)->isMirrored());
    EXPECT_TRUE(list.at(1)->prefersAlternative()) << "a mirrored spawn prefers the alternative particles";
    EXPECT_FALSE(list.at(0)->prefersAlternative());
    EXPECT_FALSE(list.at(0)->isLocal());
    EXPECT_TRUE(list.at(5)->isLocal());
    EXPECT_EQ(list.spawn(nullptr, 0, 0, 0, false, false, nullptr, 0), nullptr);
    EXPECT_EQ(list.lastSpawnedId(), id - 1) << "a null row hands out no id";
}

// The id operations: unknown ids (-1 included) change nothing, a removed id is never handed out again, and
// the room starts at 5 effects and doubles.
TEST_F(EffectPlayersTest, TheIdOperationsActOnlyOnTheirEffect) {
    BattleEffectList list;
    EXPECT_EQ(list.lastSpawnedId(), BattleEffectList::kNoEffect);
    for (int i = 0; i < 5; ++i) {
        list.spawnLooping(row("loop"), 0, 0, 0, false, true, nullptr, 0);
    }
    EXPECT_EQ(list.capacity(), 5);
    list.spawnAtTile(row("loop"), 0, 0, 0);
    EXPECT_EQ(list.capacity(), 10);
    for (int32_t unknown : {-1, 6, 99}) {
        list.stop(unknown);
        list.stopWithSounds(unknown);
        list.stopSounds(unknown);
        list.remove(unknown);
        EXPECT_EQ(list.find(unknown), nullptr);
    }
    ASSERT_EQ(list.count(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(list.at(i)->isLooping());
    }
    list.stop(2);
    EXPECT_FALSE(list.find(2)->isLooping());
    list.stopWithSounds(3);
    EXPECT_FALSE(list.find(3)->isLooping());
    list.remove(4);
    ASSERT_EQ(list.count(), 5);
    const int32_t order[] = {0, 1, 2, 3, 5};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.at(i)->value(), order[i]);
    }
    EXPECT_EQ(list.spawnAtTile(row("loop"), 0, 0, 0)->value(), 6) << "the removed id 4 is not handed out again";
    for (int32_t outside : {-1, 6, 99}) {
        EXPECT_EQ(list.at(outside), nullptr) << outside;
        EXPECT_FALSE(list.at(0)->isEntryStarted(outside));
        EXPECT_EQ(list.at(0)->entryPlayer(outside), nullptr);
        EXPECT_EQ(list.at(0)->entrySoundHandle(outside), -1);
    }
    list.update(16);
    EXPECT_EQ(list.find(2), nullptr) << "the stopped effect ran out";
    EXPECT_NE(list.find(1), nullptr);
}

// When a character goes, the effect that follows its visual lets go of it (and, looping, stops) before the
// visual is deleted; one started at a point runs on.
TEST_F(EffectPlayersTest, AnObjectThatGoesTakesItsVisualOutOfTheEffectsThatFollowIt) {
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    ClientCharacterObject hero;
    hero.id = 7;
    hero.setPosition(600, 900, 0);
    visuals.objectAdded(hero);
    BattleVisual* visual = hero.getVisual();
    BattleEffect* following = visuals.playedEffects().spawnLooping(row("follow"), 0, 0, 0, false, false, visual, 1);
    BattleEffect* standing = visuals.playedEffects().spawnLooping(row("loop"), 0, 0, 0, false, false, nullptr, 0);
    visuals.update(0.016f);
    EXPECT_EQ(following->anchor(), visual);
    EXPECT_FLOAT_EQ(static_cast<const BattleEffect*>(following->entryPlayer(0))->x(), 2.0f) << "placed at the visual";
    visuals.objectRemoved(hero, hero.id);
    EXPECT_EQ(hero.getVisual(), nullptr);
    EXPECT_EQ(following->anchor(), nullptr);
    EXPECT_FALSE(following->isLooping());
    EXPECT_TRUE(standing->isLooping());
    EXPECT_EQ(visuals.playedEffects().anchorsDetached(), 1);
    visuals.update(0.016f); // nothing reads the deleted visual
}

// A visual's effects start at its object and follow it; without a battle the near half of the map (tile row
// 15 on) is the own team's, so an object on the far half plays the mirrored variant of a row.
TEST_F(EffectPlayersTest, AVisualSpawnsItsEffectsAtItsObject) {
    BattleEffectList list;
    VisualScene scene{20, 30};
    ClientCharacterObject near;
    near.setPosition(600, 4500, 300);
    ClientCharacterObject far;
    far.setPosition(600, 4499, 0);
    BattleVisual nearVisual(near, &scene, &list);
    BattleVisual farVisual(far, &scene, &list);
    EXPECT_TRUE(nearVisual.isOwnTeam());
    EXPECT_FALSE(farVisual.isOwnTeam());
    EXPECT_TRUE(farVisual.isLocalPlayersObject());
    // The object's own team, whatever half of the map it stands on.
    far.team = 1;
    EXPECT_EQ(farVisual.objectTeam(), 1);
    EXPECT_EQ(nearVisual.objectTeam(), 0);
    EXPECT_TRUE(nearVisual.canShowEffect(row("tall")));
    struct Case {
        const char* what;
        BattleEffect* effect;
        float x, y;
        bool loops, mirrorAware;
        int32_t direction, tag, elapsed;
    };
    const Case cases[] = {
        {"once", nearVisual.spawnEffect(row("loop"), 30), 2, 15, false, true, 30, -1, 0},
        {"unturned", nearVisual.spawnEffectUnturned(row("loop"), 30), 2, 15, false, false, 30, -1, 0},
        {"offset", nearVisual.spawnEffectOffset(row("loop"), 0, 300, -300), 3, 14, false, true, 0, -1, 0},
        {"looping", nearVisual.spawnLoopingEffect(row("empty")), 2, 15, true, true, 0, -1, 0},
        {"looping turned", nearVisual.spawnLoopingEffectTurned(row("empty"), true), 2, 15, true, false, 0, -1, 0},
        {"fixed", nearVisual.spawnEffectFixed(row("loop")), 2, 15, true, false, 0, -1, 0},
        {"tagged", nearVisual.spawnTaggedEffect(row("loop"), 44), 2, 15, true, true, 0, 44, 1},
        {"raw", nearVisual.spawnEffectRaw(row("empty")), 2, 15, false, true, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.effect, nullptr);
        EXPECT_EQ(c.effect->anchor(), &nearVisual);
        EXPECT_FALSE(c.effect->isMirrored());
        EXPECT_TRUE(c.effect->isLocal());
        EXPECT_FLOAT_EQ(c.effect->x(), c.x);
        EXPECT_FLOAT_EQ(c.effect->y(), c.y);
        EXPECT_EQ(c.effect->isLooping(), c.loops);
        EXPECT_EQ(c.effect->direction(), c.direction);
        EXPECT_EQ(c.effect->tag(), c.tag);
        EXPECT_EQ(c.effect->elapsed(), c.elapsed);
    }
    BattleEffect* mirrored = farVisual.spawnEffectRaw(row("tall"));
    ASSERT_NE(mirrored, nullptr);
    EXPECT_TRUE(mirrored->isMirrored());
    EXPECT_EQ(mirrored->row(), row("tall_mirrored"));
    EXPECT_EQ(nearVisual.spawnEffect(nullptr, 0), nullptr);
    // A visual that goes takes itself out of every effect that follows it.
    farVisual.release();
    EXPECT_EQ(mirrored->anchor(), nullptr);
    EXPECT_EQ(farVisual.object(), nullptr);
    EXPECT_EQ(farVisual.spawnEffectRaw(row("tall")), nullptr) << "a released visual has no object to start at";
}

// A character visual that goes stops its status and trail effects, removes its markers and forgets every id;
// effects of other visuals run on.
TEST_F(EffectPlayersTest, ACharacterVisualStopsItsOwnEffectsWhenReleased) {
    BattleEffectList list;
    VisualScene scene{20, 30};
    ClientCharacterObject hero;
    hero.setPosition(600, 4500, 0);
    auto visual = std::make_unique<CharacterVisual>(hero, &scene, &list);
    EXPECT_TRUE(visual->isControlled) << "without a battle the visual is the viewer's own";
    EXPECT_EQ(visual->layer(), 4);
    ASSERT_NE(visual->overlayHolder(), nullptr);
    visual->statusEffects[36].effectId = visual->spawnLoopingEffect(row("loop"))->value();
    visual->statusEffects[36].altStopMode = 1; // a release stops it (its alternative stop mode)
    visual->statusEffects[35].effectId = visual->spawnLoopingEffect(row("loop"))->value();
    const int32_t removedStatus = visual->statusEffects[35].effectId; // alternative stop mode 0: removed
    visual->trailEffectIds[2] = visual->spawnLoopingEffect(row("loop"))->value();
    visual->markerEffectIdA = visual->spawnLoopingEffect(row("loop"))->value();
    BattleEffect* other = list.spawnLooping(row("loop"), 0, 0, 0, false, false, nullptr, 0);
    const int32_t status = visual->statusEffects[36].effectId;
    const int32_t trail = visual->trailEffectIds[2];
    visual->setPendingShot(true, 3, 250, nullptr);
    EXPECT_FLOAT_EQ(visual->pendingShotDuration, 0.25f);
    visual->shown.hitFlash = 2.0f;
    visual->shown.lastCharge = 4;
    visual->release();
    EXPECT_EQ(visual->shown.hitFlash, 0.0f) << "every member takes its construction default again";
    EXPECT_EQ(visual->shown.lastCharge, 0);
    ASSERT_NE(list.find(status), nullptr);
    EXPECT_FALSE(list.find(status)->isLooping());
    EXPECT_EQ(list.find(removedStatus), nullptr) << "a slot whose alternative stop mode is 0 is removed";
    EXPECT_FALSE(list.find(trail)->isLooping());
    EXPECT_EQ(list.count(), 3) << "the marker was removed";
    EXPECT_TRUE(other->isLooping());
    EXPECT_EQ(visual->statusEffects[36].effectId, -1);
    EXPECT_EQ(visual->trailEffectIds[2], -1);
    EXPECT_EQ(visual->markerEffectIdA, -1);
    EXPECT_FALSE(visual->pendingShotFlag);
    EXPECT_EQ(visual->characterModel(), nullptr);
    visual.reset();
}

TEST(CharacterVisualPhase, ThePhaseCounterStepsBy25UpTo250AndStartsAgain) {
    int32_t phase = CharacterVisual::nextPhaseOffset();
    while (phase != 0) {
        phase = CharacterVisual::nextPhaseOffset();
    }
    for (int32_t expected = 25; expected <= 250; expected += 25) {
        EXPECT_EQ(CharacterVisual::nextPhaseOffset(), expected);
    }
    EXPECT_EQ(CharacterVisual::nextPhaseOffset(), 0);
}

// The registry's own spawns: at a logic point, the angle in the flags, the enemy's variant of the row, and
// the one-shot form not looping; an object still showing the placeholder gets its visual on the next update.
TEST_F(EffectPlayersTest, TheRegistrySpawnsWorldEffectsAndMakesMissingVisuals) {
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    BattleEffect* looping = visuals.spawnEffect(600, 900, 0, row("loop"), nullptr, 30, false, 0);
    ASSERT_NE(looping, nullptr);
    EXPECT_TRUE(looping->isLooping());
    EXPECT_EQ(looping->direction(), 30);
    EXPECT_FLOAT_EQ(looping->x(), 2.0f);
    BattleEffect* once = visuals.spawnOneShotEffect(0, 0, 0, row("loop"), nullptr, 0, false, 0);
    ASSERT_NE(once, nullptr);
    EXPECT_FALSE(once->isLooping());
    BattleEffect* enemy = visuals.spawnEffect(0, 0, 0, row("tall"), nullptr, 0, true, 0);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->row(), row("tall_mirrored"));
    EXPECT_EQ(visuals.spawnEffect(0, 0, 0, nullptr, nullptr, 0, false, 0), nullptr);

    set.objects.push_back(std::make_unique<ClientCharacterObject>());
    ASSERT_EQ(set.objects.front()->getVisual(), BattleVisual::placeholder());
    visuals.update(0.016f);
    EXPECT_NE(dynamic_cast<CharacterVisual*>(set.objects.front()->getVisual()), nullptr);
    set.objects.clear();
}

// The battle view's effects are made for the battle's scene: the first update of each raises the scene's
// duration to the effect's duration hint, a shorter one later leaves it.
TEST_F(EffectPlayersTest, TheBattlesEffectsReportTheirDurationToTheBattlesScene) {
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    EXPECT_EQ(visuals.models().duration, 0.0f);
    ASSERT_NE(visuals.playedEffects().spawn(row("pair"), 0, 0, 0, false, true, nullptr, 0), nullptr);
    EXPECT_EQ(visuals.models().duration, 0.0f) << "not before the effect runs";
    visuals.playedEffects().update(16);
    EXPECT_FLOAT_EQ(visuals.models().duration, 0.3f);
    visuals.models().duration = 0.5f;
    ASSERT_NE(visuals.playedEffects().spawn(row("pair"), 0, 0, 0, false, true, nullptr, 0), nullptr);
    visuals.playedEffects().update(16);
    EXPECT_FLOAT_EQ(visuals.models().duration, 0.5f);
}

struct TestFloatingText : BattleFloatingText {
    int32_t left = 100;
    bool advance(int32_t dt) override { return (left -= dt) <= 0; }
};

struct TestPlayerEffect : PlayerEffectHandler {
    std::vector<int32_t> played;
    void play(const ClientBattleObject& object) override { played.push_back(object.id); }
};

// A visual that goes: the effects anchored to it forget it (a looping one that followed it stops, one only
// placed at it runs on), the tag of its object is dropped, and floating texts over it stay where they are.
TEST_F(EffectPlayersTest, DetachingAnAnchorLetsEveryFollowerGo) {
    TestAnchor going;
    TestAnchor staying;
    BattleEffectList list;
    BattleEffect* anchored = list.spawnLooping(row("follow"), 0, 0, 0, false, true, &going, 1);
    BattleEffect* other = list.spawnLooping(row("follow"), 0, 0, 0, false, true, &staying, 1);
    BattleEffect* tagged = list.spawnAtTile(row("loop"), 0, 0, 0);
    // Anchored without following (neither its flags nor its row ask to follow): it keeps looping.
    BattleEffect* placed = list.spawnLooping(row("loop"), 0, 0, 0, false, true, &going, 0);
    ASSERT_FALSE(placed->isFollowing());
    ASSERT_TRUE(placed->isLooping());
    tagged->setTag(12);
    other->setTag(13);
    auto text = std::make_unique<TestFloatingText>();
    text->anchor = &going;
    TestFloatingText* shownText = text.get();
    list.addFloatingText(std::move(text));
    list.detachAnchor(&going, 12);
    EXPECT_EQ(anchored->anchor(), nullptr);
    EXPECT_FALSE(anchored->isFollowing());
    EXPECT_FALSE(anchored->isLooping());
    EXPECT_EQ(other->anchor(), &staying);
    EXPECT_TRUE(other->isLooping());
    EXPECT_EQ(placed->anchor(), nullptr);
    EXPECT_TRUE(placed->isLooping()) << "it was only placed at the anchor";
    EXPECT_TRUE(tagged->isLooping()) << "an effect of no anchor keeps looping";
    EXPECT_EQ(tagged->tag(), -1);
    EXPECT_EQ(other->tag(), 13);
    EXPECT_EQ(shownText->anchor, nullptr);
    EXPECT_EQ(list.anchorsDetached(), 2);
    list.advanceFloatingTexts(60);
    EXPECT_EQ(list.floatingTextCount(), 1);
    list.advanceFloatingTexts(60);
    EXPECT_EQ(list.floatingTextCount(), 0);
}

// The row lookups over object lists and the player effect kinds.
TEST_F(EffectPlayersTest, RowLookupsAndPlayerEffects) {
    ClientCharacterObject a(row("loop"));
    ClientCharacterObject b(row("pair"));
    ClientCharacterObject c(row("loop"));
    a.id = 1;
    c.id = 3;
    const std::vector<ClientBattleObject*> objects = {&a, &b, nullptr, &c};
    EXPECT_EQ(BattleEffectList::countWithRow(objects, row("loop")), 2);
    EXPECT_EQ(BattleEffectList::countWithRow(objects, nullptr), 0);
    EXPECT_EQ(BattleEffectList::countWithRow({}, row("loop")), 0);
    EXPECT_EQ(BattleEffectList::nthWithRow(objects, row("loop"), 1), &c);
    EXPECT_EQ(BattleEffectList::nthWithRow(objects, row("loop"), 2), nullptr);
    EXPECT_EQ(BattleEffectList::nthWithRow(objects, nullptr, 0), nullptr);

    BattleEffectList list;
    TestPlayerEffect handlers[3];
    for (int32_t kind = 0; kind <= 4; ++kind) {
        list.setPlayerEffectHandler(kind, kind >= 1 && kind <= 3 ? &handlers[kind - 1] : nullptr);
    }
    for (int32_t kind = 0; kind <= 4; ++kind) {
        list.playPlayerEffect(kind, kind % 2 == 0 ? a : c);
    }
    BattleEffectList::setPlayerEffectsOn(false);
    list.playPlayerEffect(1, a);
    BattleEffectList::setPlayerEffectsOn(true);
    EXPECT_EQ(handlers[0].played, std::vector<int32_t>{3});
    EXPECT_EQ(handlers[1].played, std::vector<int32_t>{1});
    EXPECT_EQ(handlers[2].played, std::vector<int32_t>{3});
}

// A shot that hits plays its projectile row's first effect ("arrow" plays "hit_spark" over the looping
// "glow"), which the registry stops when the hit runs out.
TEST(BattleHitEffects, AHitPlaysItsProjectileRowsEffectUntilTheHitRunsOut) {
    DataTables::unloadAll();
    registerAllDataClasses();
    registerSoundFileKind();
    VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    const auto* arrow = DataTables::findInTableAs<ProjectileData>(String("arrow"), 6, nullptr);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->getTable07Row1().get(), nullptr);
    {
        ObjectSet set;
        BattleVisualRegistry visuals(set);
        ClientProjectileObject flying(arrow);
        visuals.objectRemoved(flying, 1);
        EXPECT_EQ(visuals.playedEffects().count(), 0) << "a shot still flying hit nothing";
        ClientProjectileObject shot(arrow);
        shot.state = 1;
        shot.x = 600;
        shot.y = 300;
        visuals.objectRemoved(shot, 2);
        ASSERT_EQ(visuals.playedEffects().count(), 1);
        const BattleEffect* group = visuals.playedEffects().at(0);
        EXPECT_EQ(group->row()->getName(), "hit_spark");
        visuals.update(0.1f);
        EXPECT_EQ(visuals.playedEffects().count(), 1) << "the looping glow keeps it running";
        for (int i = 0; i < 8; ++i) {
            visuals.update(0.1f);
        }
        EXPECT_EQ(visuals.playedEffects().count(), 0) << "stopped with the hit and then finished";
        // More hits than the registry keeps: the dropped hits' effects are stopped, so none runs forever.
        for (int i = 0; i < 300; ++i) {
            visuals.objectRemoved(shot, 3 + i);
        }
        EXPECT_EQ(visuals.runningEffects(), 256);
        visuals.update(0.0f);
        EXPECT_EQ(visuals.playedEffects().count(), 256) << "the 44 dropped hits' effects were stopped and have ended";
        for (int i = 0; i < 9; ++i) {
            visuals.update(0.1f);
        }
        EXPECT_EQ(visuals.playedEffects().count(), 0);
        visuals.objectRemoved(shot, 400);
        visuals.clearEffects();
        EXPECT_EQ(visuals.playedEffects().count(), 0);
    }
    SoundManager::instance().stopAll();
    ResourceRegistry::instance().clearAll();
    DataTables::unloadAll();
}

// A dim runs from the strength it was asked at to the asked thousandths over the asked time.
TEST(EffectDim, TheStrengthRunsToTheAskedShareOverTheAskedTime) {
    struct Step {
        int32_t permille, ms; // -1: no new dim, only time
        int32_t dt;
        float strength;
    };
    const Step steps[] = {
        {-1, 0, 100, 1.0f},     // full strength until asked
        {350, 500, 0, 1.0f},    // asked: still full
        {-1, 0, 250, 0.675f},   // halfway
        {-1, 0, 250, 0.35f},    // there
        {-1, 0, 1000, 0.35f},   // and it stays
        {1000, 100, 50, 0.675f}, // back up from where it stood
        {2000, 0, 0, 1.0f},      // at once, clamped to full
        {-5, 0, 0, 0.0f},        // clamped to none
        {500, -10, -20, 0.5f},   // a negative time is at once; time does not run back
    };
    EffectDim dim;
    for (const Step& s : steps) {
        if (s.permille != -1) {
            dim.start(s.permille, s.ms);
        }
        EXPECT_NEAR(dim.advance(s.dt), s.strength, 1e-5f) << s.permille << " " << s.dt;
        EXPECT_NEAR(dim.strength(), s.strength, 1e-5f);
    }
}

// The list forwards the pair to every group, each group to every part it has started, and a part it
// starts later takes the last pair at once; a sprite dims its alpha, a particle player its draw factor.
TEST_F(EffectPlayersTest, ForwardedDimsReachEveryPartOfEveryEffect) {
    EffectDefinition puff = particleDefinition();
    puff.emitterSettings.startDelay = 1.0f; // still waiting to emit: not finished
    BattleEffect::setParticleSource([&](const String&) { return puff.createInstance(); });
    BattleEffectList list;
    BattleEffect* plain = list.add(row("plain_smoke"), 0, 0);
    BattleEffect* late = list.add(row("late_smoke"), 0, 0);
    list.update(16);
    list.forwardToAll(400, 0);
    list.update(300); // the late part starts now
    auto drawFactor = [](BattleEffect* group, int32_t i) {
        auto* player = dynamic_cast<ParticleEffectPlayer*>(group->entryPlayer(i));
        return player != nullptr ? player->instance().listener.drawFactor : -1.0f;
    };
    EXPECT_FLOAT_EQ(drawFactor(plain, 0), 0.4f);
    EXPECT_FLOAT_EQ(drawFactor(late, 0), 0.4f);
    list.update(16);
    EXPECT_FLOAT_EQ(drawFactor(late, 1), 0.4f) << "started after the pair: takes it at once";
    BattleEffect::setParticleSource(nullptr);

    auto file = effectClipFile(10);
    SpriteEffect sprite(0, 0, file->instantiateExport("run"), 400, 200, 0, 0);
    sprite.forward(500, 200);
    sprite.update(100);
    EXPECT_NEAR(sprite.getAlpha(), 0.75f, 0.01f);
    sprite.update(100);
    EXPECT_NEAR(sprite.getAlpha(), 0.5f, 0.01f);
    sprite.update(300);
    sprite.update(0); // 100 ms into its own fade of 200: half of the dimmed half
    EXPECT_NEAR(sprite.getAlpha(), 0.25f, 0.01f);
}

// The result dims the running effects once, over the battle's arena.
TEST_F(EffectPlayersTest, TheResultDimsTheRunningEffectsOnce) {
    ObjectSet set;
    BattleVisualRegistry registry(set);
    EXPECT_EQ(registry.effectsDimmedForResult(), -1);
    EffectDefinition puff = particleDefinition();
    puff.emitterSettings.startDelay = 1.0f;
    BattleEffect::setParticleSource([&](const String&) { return puff.createInstance(); });
    BattleEffect* group = registry.playedEffects().add(row("late_smoke"), 0, 0);
    registry.playedEffects().update(16);
    registry.dimEffectsForResult();
    registry.playedEffects().add(row("plain_smoke"), 0, 0);
    registry.dimEffectsForResult();
    EXPECT_EQ(registry.effectsDimmedForResult(), 1) << "once: the effects that ran then";
    registry.playedEffects().update(BattleVisualRegistry::kResultDimMs);
    BattleEffect::setParticleSource(nullptr);
    auto* player = dynamic_cast<ParticleEffectPlayer*>(group->entryPlayer(0));
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->instance().listener.drawFactor,
                    static_cast<float>(BattleVisualRegistry::kResultDimPermille) / 1000.0f);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A scene that records what the players hand it: effect units to render units as the battle world's
// (300, -300 and 180), the camera looking along -y.
struct RecordingScene : EffectScene {
    struct Placed {
        const SpriteEffect* sprite;
        Vector3 position;
        Vector3 orientation;
        int32_t layer;
        float time;
    };
    RecordingScene() {
        viewFactorX = 300.0f;
        viewFactorY = -300.0f;
        scale = 180.0f;
        cameraAxis = {0.0f, -1.0f, 0.0f};
        spriteLayer = &layer;
    }
    void placeBillboard(SpriteEffect& sprite, const Vector3& position, const Vector3& orientation, int32_t l,
                        float time) override {
        placed.push_back({&sprite, position, orientation, l, time});
    }
    void attachParticles(EffectInstance& instance, int32_t l, float) override { particles.emplace_back(&instance, l); }
    void releaseSprite(SpriteEffect& sprite) override { releasedSprites.push_back(&sprite); }
    void releaseParticles(EffectInstance& instance) override { releasedParticles.push_back(&instance); }
    Sprite layer;
    std::vector<Placed> placed;
    std::vector<std::pair<const EffectInstance*, int32_t>> particles;
    std::vector<const SpriteEffect*> releasedSprites;
    std::vector<const EffectInstance*> releasedParticles;
};

void expectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// One particle that rests where it was born for a long life.
std::unique_ptr<EffectInstance> restingParticleEffect() {
    EmitterSettings emitter;
    emitter.maxParticles = 1;
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 1});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 1.0f;
    return std::make_unique<EffectInstance>(emitter, visual);
}

} // namespace

// Attached to a scene, a sprite joins the scene's sprite layer and is placed at its position times the
// scene's factors: standing still on the orientation its selector picks, in flight on its velocity crossed
// with the vertical (selector set) or the camera's axis. Without a layer to join it is not placed; when it
// goes it hands itself back and leaves the layer.
TEST_F(EffectPlayersTest, AnAttachedSpriteJoinsTheScenesLayerAndStandsAtItsScaledPlace) {
    auto file = effectClipFile(10);
    auto standing = std::make_unique<SpriteEffect>(3, 0, file->instantiateExport("run"), 400, 200, 0, 0);
    standing->setPosition(1.0f, 2.0f, 0.5f);
    RecordingScene bare;
    bare.spriteLayer = nullptr;
    standing->attach(bare, 0.016f);
    EXPECT_TRUE(bare.placed.empty()) << "a sprite without a parent is not placed";

    RecordingScene scene;
    standing->attach(scene, 0.016f);
    EXPECT_EQ(standing->getParent(), &scene.layer);
    ASSERT_EQ(scene.placed.size(), 1u);
    expectNear(scene.placed[0].position, {300.0f, -600.0f, 90.0f});
    expectNear(scene.placed[0].orientation, scene.defaultOrientations[0]);
    EXPECT_EQ(scene.placed[0].layer, 3);
    EXPECT_FLOAT_EQ(scene.placed[0].time, 0.016f);

    struct Flight {
        uint8_t kind;
        Vector3 orientation;
    };
    // Velocity (0.5, -1, 0.25): crossed with (0, 0, 1) it is (-1, -0.5, 0), with (0, -1, 0) (0.25, 0, -0.5).
    const Flight flights[] = {{1, {-0.894427f, -0.447214f, 0.0f}}, {0, {0.447214f, 0.0f, -0.894427f}}};
    for (const Flight& f : flights) {
        SCOPED_TRACE(static_cast<int>(f.kind));
        SpriteEffect flying(0, f.kind, file->instantiateExport("run"), 400, 0, 0, 0);
        TestAnchor target;
        flying.setPosition(1.0f, 1.0f, 0.0f);
        flying.setFollowTarget(&target);
        flying.setSpeed(600);
        flying.update(16);
        scene.placed.clear();
        flying.attach(scene, 0.016f);
        ASSERT_EQ(scene.placed.size(), 1u);
        expectNear(scene.placed[0].orientation, f.orientation);
    }
    SpriteEffect resting(0, 1, file->instantiateExport("run"), 400, 0, 0, 0);
    scene.placed.clear();
    resting.attach(scene, 0.016f);
    ASSERT_EQ(scene.placed.size(), 1u);
    expectNear(scene.placed[0].orientation, scene.defaultOrientations[1]);

    const SpriteEffect* gone = standing.get();
    standing.reset();
    EXPECT_NE(std::find(scene.releasedSprites.begin(), scene.releasedSprites.end(), gone), scene.releasedSprites.end());
    EXPECT_EQ(scene.layer.getNumChildren(), 1) << "the deleted sprites left the layer, the one still alive stays";
}

// The list hands every running group the scene; a group hands it on to its started children, and a
// particle child's instance is given back when its group goes.
TEST_F(EffectPlayersTest, TheListHandsItsGroupsTheSceneAndTheirParticlesComeBackWhenTheyGo) {
    EffectDefinition puff = particleDefinition();
    puff.emitterSettings.startDelay = 1.0f; // still waiting to emit: not finished
    BattleEffect::setParticleSource([&](const String&) { return puff.createInstance(); });
    BattleEffectList list;
    list.add(row("smoke"), 0, 0);
    list.add(row("smoke"), 0, 0);
    list.update(16);
    BattleEffect::setParticleSource(nullptr);
    RecordingScene scene;
    list.attach(scene, 0.02f);
    ASSERT_EQ(scene.particles.size(), 2u);
    auto* last = dynamic_cast<ParticleEffectPlayer*>(list.at(1)->entryPlayer(0));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(scene.particles[0].first, &last->instance()) << "from the last group to the first";
    EXPECT_EQ(scene.particles[0].second, 0) << "the child's render layer";
    EXPECT_EQ(last->attachedTo(), &scene);
    list.clear();
    EXPECT_EQ(scene.releasedParticles.size(), 2u);
}

// The battle world as the effects' scene: sprites stand in its main sprite scene on the ground's basis
// (selector set) or the camera's, particle instances are laid into their layer every frame, and what a
// player gave the world goes out of it with the player, or with the scene moving to another world.
TEST_F(EffectPlayersTest, TheBattleWorldShowsTheEffectsSpritesAndParticlesWhileTheirPlayersLast) {
    auto world = std::make_shared<WorldView>(1024.0f, 576.0f);
    VertexListSet main(7, nullptr), secondary(7, nullptr);
    BatchRenderer renderer(nullptr);
    world->spriteScenes = {&main, &secondary};
    world->spriteRenderer = &renderer;
    WorldEffectScene scene;
    scene.setWorld(world);
    EXPECT_FLOAT_EQ(scene.viewFactorX, main.sceneScale.x) << "the world's own units";
    EXPECT_FLOAT_EQ(scene.viewFactorY, main.sceneScale.y);
    EXPECT_FLOAT_EQ(scene.scale, main.sceneScale.z);

    auto file = effectClipFile(10);
    auto ground = std::make_unique<SpriteEffect>(1, 1, file->instantiateExport("run"), 400, 0, 0, 0);
    SpriteEffect facing(4, 0, file->instantiateExport("run"), 400, 0, 0, 0);
    ground->setPosition(2.0f, 1.0f, 0.0f);
    ground->attach(scene, 0.016f);
    facing.attach(scene, 0.016f);
    ground->attach(scene, 0.016f); // listed once, placed again
    ASSERT_EQ(world->spritesInWorld().size(), 2u);
    const WorldView::SpriteInWorld& laid = world->spritesInWorld()[0];
    EXPECT_EQ(laid.object, ground.get());
    EXPECT_EQ(laid.layer, 1);
    EXPECT_TRUE(laid.fixedBasis);
    expectNear(laid.position, {600.0f, -300.0f, 0.0f});
    EXPECT_FALSE(world->spritesInWorld()[1].fixedBasis);
    EXPECT_EQ(scene.spritePlacements(), 3);
    expectNear(laid.across, {0.0f, 0.0f, 0.0f}); // a sprite standing still is not turned
    EXPECT_EQ(scene.spritesTurned(), 0);

    // A ground sprite flying toward a target a tile east and a tile south: turned along its flight, which
    // the world's render axes see as (1, -1, 0), so that it lies across as (-1, -1, 0).
    {
        SpriteEffect flying(1, 1, file->instantiateExport("run"), 400, 0, 0, 0);
        TestAnchor target;
        target.x = 3.0f;
        target.depth = 2.0f;
        target.height = 0.0f;
        flying.setPosition(2.0f, 1.0f, 0.0f);
        flying.setFollowTarget(&target);
        flying.setSpeed(600);
        flying.update(16);
        flying.attach(scene, 0.016f);
        ASSERT_EQ(world->spritesInWorld().size(), 3u);
        const float h = std::sqrt(0.5f);
        expectNear(world->spritesInWorld()[2].across, {-h, -h, 0.0f});
        EXPECT_EQ(scene.spritesTurned(), 1);
    }
    ASSERT_EQ(world->spritesInWorld().size(), 2u);

    auto particles = std::make_unique<ParticleEffectPlayer>(restingParticleEffect(), 0, 2, 0);
    particles->update(16);
    particles->attach(scene, 0.016f);
    ASSERT_EQ(world->particlesInWorld().size(), 1u);
    EXPECT_EQ(world->particlesInWorld()[0].layer, 2);
    world->draw(Matrix4::fromTranslation(0.0f, 0.0f, -3000.0f), Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f),
                0.016f, nullptr, nullptr);
    EXPECT_EQ(world->lastSpritesPlaced(), 2u);
    EXPECT_EQ(world->lastParticleQuads(), 1u);

    ground.reset();
    particles.reset();
    ASSERT_EQ(world->spritesInWorld().size(), 1u);
    EXPECT_EQ(world->spritesInWorld()[0].object, &facing);
    EXPECT_TRUE(world->particlesInWorld().empty());
    EXPECT_EQ(scene.spritesListed(), 1);
    EXPECT_EQ(scene.particlesListed(), 0);

    auto other = std::make_shared<WorldView>(1024.0f, 576.0f);
    scene.setWorld(other);
    EXPECT_TRUE(world->spritesInWorld().empty()) << "moving to another world takes the sprites out of the old";
    facing.attach(scene, 0.016f);
    EXPECT_EQ(other->spritesInWorld().size(), 1u);
}

} // namespace ql::test

#include "TinyWav.h"
#include "assets/AudioFileCallbacks.h"
#include "data/rows/Table04Data.h"
#include "port/audio/AudioSink.h"

namespace ql::test {
namespace {

// An effect whose part plays a looping sound: stopping the effect's sounds by its id stops that sound (and
// says how many it stopped) while the effect itself plays on; an id without an effect stops nothing.
TEST(EffectSoundsTest, StoppingAnEffectsSoundsByItsIdCutsItsLoopingSoundOnly) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.file("sounds") + "'").c_str()), 0);
    ASSERT_TRUE(writeFile(dir.file("sounds/a.wav"), makeSineWav(1000, 0.5)));
    VirtualFileSystem::instance()->reset();
    VirtualFileSystem::instance()->setPrimary(dir.path());
    DataTables::unloadAll();
    registerAllDataClasses();
    const std::string sounds =
        "Name,Files,Optional,MinVolume,MaxVolume,MinPitch,MaxPitch,Priority,MaxInstances,Loop,Escalate,Sequential,"
        "MinDelay,MaxDelay,ExtraTime,BlockTime,Key\n"
        "String,String,Boolean,Int,Int,Int,Int,Int,Int,Boolean,Boolean,Boolean,Int,Int,Int,Int,String\n"
        "hum,sounds/a.wav,FALSE,100,100,100,100,5,4,TRUE,,,,,,,\n"
        "tick,sounds/a.wav,FALSE,100,100,100,100,5,4,,,,,,,,\n";
    // "humming" loops over two parts: one with the looping "hum", one with the one-shot "tick".
    std::string effects = effectPlayersTable7();
    effects += "humming,,,,,TRUE,Over,,hum,,,,,0,,,,,Bogus,,,,,,,,,\n,,,,,,Over,,tick,,,,,0,,,,,Bogus,,,,,,,,,\n";
    loadTableText(sounds, 4, "rows.csv");
    loadTableText(effects, 7, "rows.csv");
    DataTables::resolveReferences();
    registerSoundFileKind();
    WavFileAudioSink sink(dir.file("out.wav"));
    destroyGameAudioEngine();
    setGameAudioOutput(&sink, nullptr);
    ASSERT_NE(createGameAudioEngine(), nullptr);
    SoundManager& manager = SoundManager::instance();
    manager.stopAll();
    manager.reset();
    manager.setSoundSwitch(true);
    const Table04Data* hum = findInTable4(String("hum"), nullptr);
    ASSERT_NE(hum, nullptr);

    BattleEffectList list;
    BattleEffect* effect = list.spawnAtScreenPointLooping(findInTable7(String("humming"), nullptr), false, true, nullptr,
                                                          0, 0, 0.0f, 0.0f);
    ASSERT_NE(effect, nullptr);
    list.update(16);
    ASSERT_NE(effect->entrySoundHandle(0), -1) << "the looping sound keeps its handle";
    EXPECT_EQ(effect->entrySoundHandle(1), -1) << "a one-shot sound keeps none";
    EXPECT_TRUE(manager.isAnyPlaying({hum}));
    EXPECT_EQ(list.stopSounds(effect->value() + 1), 0);
    EXPECT_TRUE(manager.isAnyPlaying({hum}));
    EXPECT_EQ(list.stopSounds(effect->value()), 1);
    EXPECT_FALSE(manager.isAnyPlaying({hum}));
    EXPECT_TRUE(effect->isLooping()) << "the effect plays on";
    list.update(16);
    EXPECT_EQ(list.find(effect->value()), effect);

    list.clear();
    manager.stopAll();
    destroyGameAudioEngine();
    setGameAudioOutput(nullptr, nullptr);
    ResourceRegistry::instance().clearAll();
    DataTables::unloadAll();
    VirtualFileSystem::instance()->reset();
}

} // namespace
} // namespace ql::test
