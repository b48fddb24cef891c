#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TableTextSupport.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/state/IntroSequence.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/ResourceFactory.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/rows/Table07Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"

// The alternative intro's sequence over a small clip file, and the battle screen's effect layer.

namespace ql::test {
namespace {

// seq: 20 frames, "swish" at frame 4 and "fight" at frame 10, its companions (the back one of 20 frames,
// the front one of `frontFrames`), a side clip of 8 frames and one model holder.
std::shared_ptr<ClipFile> introSequenceFile(uint16_t frontFrames) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 0, 0, 255}});
    w.addTimeline(10, {{1, ""}}, 20);
    w.addTimeline(11, {{1, ""}}, frontFrames);
    w.addTimeline(12, {{1, ""}}, 8);
    w.addTimeline(13, {{1, ""}});
    ColorTransform faded; // the model holder fades in: a quarter alpha over the first ten frames
    faded.multiplyAlpha = 64;
    const uint16_t fadedIndex = w.addColorTransform(faded);
    std::vector<ClipFileFrame> frames(20);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].placements = {{0}, {1}, {2}, {3, 0xFFFF, i < 10 ? fadedIndex : static_cast<uint16_t>(0xFFFF)}, {4}};
    }
    frames[4].label = String("swish");
    frames[10].label = String("fight");
    w.addTimelineFrames(20, {{10, "companion_back"}, {11, "companion_front"}, {12, "side_clip"}, {13, "model_holder_1"},
                             {1, "backdrop"}},
                        frames);
    w.addExport("seq", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("sequence.qc"));
}

TEST(IntroSequenceFramesTest, TheMainAndSideFramesFollowTheTimeLeft) {
    struct Case {
        float remaining;
        int32_t frames, main, side;
    } cases[] = {
        {IntroSequence::kLength, 111, 0, 0},   // the start: frame 0 (the side course has not begun)
        {4.608333f, 111, 55, 25},              // halfway through the sequence
        {1.0f, 72, 64, 59},                    // the side clip's last shown second
        {0.0f, 111, 110, 110},                 // the end: the last frame
        {-3.0f, 111, 110, 110},                // past the end stays on the last frame
        {20.0f, 111, 0, 0},                    // before the start stays on the first
        {2.0f, 0, 0, 0},                       // a clip without frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        EXPECT_EQ(IntroSequence::mainFrameFor(c.remaining, c.frames), c.main);
        EXPECT_EQ(IntroSequence::sideFrameFor(c.remaining, c.frames), c.side);
    }
}

TEST(IntroSequenceTest, ItStepsItsClipsCallsEachSoundOnceAndEndsOnItsLastFrame) {
    auto file = introSequenceFile(20);
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("seq");
    ASSERT_NE(clip, nullptr);
    IntroSequence sequence(*clip, nullptr, 1000.0f, 600.0f);
    ASSERT_NE(sequence.companion(0), nullptr);
    ASSERT_NE(sequence.companion(1), nullptr);
    ASSERT_NE(sequence.sideClip(), nullptr);
    EXPECT_FALSE(sequence.sideClip()->isVisible()); // until the last six seconds
    ASSERT_EQ(sequence.modelViewCount(), 1);

    int32_t swishAt = -1, fightAt = -1, swishes = 0, fights = 0, ends = 0, steps = 0;
    bool sideSeenBeforeSix = false, sideSeenInLastSecond = false, fadedViewSeen = false;
    while (!sequence.isDone() && steps < 1000) {
        const IntroSequence::Step step = sequence.update(0.05f);
        ++steps;
        EXPECT_FALSE(step.frameMismatch);
        EXPECT_EQ(clip->getCurrentFrame(), step.frame);
        EXPECT_EQ(sequence.companion(0)->getCurrentFrame(), step.frame);
        EXPECT_EQ(sequence.companion(1)->getCurrentFrame(), step.frame);
        EXPECT_FLOAT_EQ(sequence.companion(1)->getX(), -500.0f);
        EXPECT_FLOAT_EQ(sequence.companion(1)->getY(), -300.0f);
        EXPECT_FLOAT_EQ(sequence.sideClip()->getX(), 500.0f);
        EXPECT_FLOAT_EQ(sequence.sideClip()->getY(), 300.0f);
        const float r = sequence.remaining();
        sideSeenBeforeSix |= r > 6.0f + 1e-4f && sequence.sideClip()->isVisible();
        sideSeenInLastSecond |= r <= 1.0f && sequence.sideClip()->isVisible();
        if (step.firstSound) {
            ++swishes;
            swishAt = step.frame;
        }
        if (step.secondSound) {
            ++fights;
            fightAt = step.frame;
        }
        ends += step.lastFrame ? 1 : 0;
        EXPECT_FLOAT_EQ(sequence.modelView(0)->getAlpha(), clip->findMovieClip("model_holder_1")->getAlpha());
        fadedViewSeen |= step.frame < 10 && std::abs(sequence.modelView(0)->getAlpha() - 64.0f / 255.0f) < 0.01f;
    }
    EXPECT_TRUE(sequence.isDone());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sequence.lastFrame(), 19);
    EXPECT_NEAR(static_cast<float>(steps) * 0.05f, IntroSequence::kLength, 0.5f); // 20 frames over 9.2 s
    EXPECT_EQ(swishes, 1);
    EXPECT_GE(swishAt, 4);
    EXPECT_LE(swishAt, 4 + IntroSequence::kFirstSoundWindow);
    EXPECT_EQ(fights, 1);
    EXPECT_GE(fightAt, 10);
    EXPECT_FALSE(sideSeenBeforeSix);
    EXPECT_FALSE(sideSeenInLastSecond);
    EXPECT_EQ(sequence.sideStarts(), 1);
    EXPECT_TRUE(fadedViewSeen);
    EXPECT_FLOAT_EQ(sequence.modelView(0)->getAlpha(), 1.0f); // faded in by the end
    const IntroSequence::Step after = sequence.update(0.05f); // done stays done
    EXPECT_FALSE(after.lastFrame || after.firstSound || after.secondSound);
}

TEST(IntroSequenceTest, ACompanionOfAnotherLengthIsReportedOncePerFrameAndHeldInItsFrames) {
    auto file = introSequenceFile(12);
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("seq");
    ASSERT_NE(clip, nullptr);
    IntroSequence sequence(*clip, nullptr, 1000.0f, 600.0f);
    int32_t frames = 0;
    while (!sequence.isDone() && frames < 1000) {
        const IntroSequence::Step step = sequence.update(0.1f);
        ++frames;
        EXPECT_TRUE(step.frameMismatch);
        EXPECT_LE(sequence.companion(1)->getCurrentFrame(), 11);
    }
    EXPECT_EQ(sequence.frameMismatches(), frames);
}

TEST(IntroSequenceTest, OddTimeStepsNeitherRewindNorSkipTheSequence) {
    auto file = introSequenceFile(20);
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("seq");
    ASSERT_NE(clip, nullptr);
    IntroSequence sequence(*clip, nullptr, 1000.0f, 600.0f);
    for (float dt : {-5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const IntroSequence::Step step = sequence.update(dt);
        EXPECT_EQ(step.frame, 0) << dt;
        EXPECT_FLOAT_EQ(sequence.remaining(), IntroSequence::kLength);
    }
    EXPECT_FALSE(sequence.isDone());
}

// Three looping effect rows of table 7, each without children, and "once", which does not loop (without
// children it is done at its first update).
class HudEffectLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataTables::unloadAll();
        registerAllDataClasses();
        std::string text = kEffectRowsCsvHeader;
        for (const char* name : {"glow", "flash", "spark"}) {
            text += std::string(name) + ",,,,,TRUE,,,,,,,,,,500,,,,,,,,,,,,\n";
        }
        text += "once,,,,,,,,,,,,,,,500,,,,,,,,,,,,\n";
        loadTableText(text, 7, "effects.csv");
        DataTables::resolveReferences();
    }
    void TearDown() override { DataTables::unloadAll(); }
    static const Table07Data* row(const char* name) { return findInTable7(String(name), nullptr); }
};

// Three rows played over two anchors: removing a row's effects takes exactly those, in any place of the
// list, and leaves the others in their order.
TEST_F(HudEffectLayerTest, RemovingARowTakesItsEffectsAndKeepsTheOthersInOrder) {
    const Table07Data* glow = row("glow");
    const Table07Data* flash = row("flash");
    const Table07Data* spark = row("spark");
    ASSERT_TRUE(glow != nullptr && flash != nullptr && spark != nullptr);
    Sprite root;
    Sprite left, right;
    root.addChild(&left);
    root.addChild(&right);
    left.setPosition(100.0f, 50.0f);
    right.setPosition(400.0f, 50.0f);
    HudEffectLayer effects;
    EXPECT_EQ(effects.playAt(nullptr, left), nullptr);
    const Table07Data* order[] = {glow, flash, glow, spark, flash};
    std::vector<BattleEffect*> played;
    for (size_t i = 0; i < 5; ++i) {
        played.push_back(effects.playAt(order[i], i % 2 == 0 ? left : right));
        ASSERT_NE(played.back(), nullptr);
    }
    ASSERT_EQ(effects.count(), 5);
    effects.update(0.1f); // looping: all still there
    EXPECT_EQ(effects.removeEffectsOfRow(glow), 2);
    ASSERT_EQ(effects.count(), 3);
    EXPECT_EQ(effects.effectAt(0), played[1]);
    EXPECT_EQ(effects.effectAt(1), played[3]);
    EXPECT_EQ(effects.effectAt(2), played[4]);
    EXPECT_EQ(effects.rowAt(1), spark);
    EXPECT_EQ(effects.removeEffectsOfRow(glow), 0); // nothing left of it
    EXPECT_EQ(effects.removeEffectsOfRow(nullptr), 0);
    EXPECT_EQ(effects.removedByRow(), 2);
    EXPECT_EQ(effects.started(), 5);
    EXPECT_EQ(effects.rowAt(3), nullptr);
}

// The layer's own operations on single effects: one played at a stage point stands there bound to nothing;
// one is taken away by its id or as itself (the others keep their order, an unknown one changes nothing);
// one flagged for removal stays until the next update, which takes it before advancing the others and
// clears the flag; a second flag before that update replaces the first.
TEST_F(HudEffectLayerTest, SingleEffectsGoByIdAsThemselvesOrOnTheNextUpdate) {
    const Table07Data* glow = row("glow");
    ASSERT_NE(glow, nullptr);
    HudEffectLayer effects;
    EXPECT_EQ(effects.add(nullptr, 0.0f, 0.0f), nullptr);
    BattleEffect* a = effects.add(glow, 96.0f, 48.0f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->anchor(), nullptr);
    EXPECT_FLOAT_EQ(a->x(), 96.0f * BattleEffectList::kDisplayScale);
    EXPECT_FLOAT_EQ(a->y(), 48.0f * BattleEffectList::kDisplayScale);
    BattleEffect* b = effects.add(glow, 0.0f, 0.0f);
    BattleEffect* c = effects.add(glow, 0.0f, 0.0f);
    BattleEffect* d = effects.add(glow, 0.0f, 0.0f);
    ASSERT_EQ(effects.count(), 4);
    EXPECT_NE(a->value(), b->value());

    EXPECT_TRUE(effects.remove(b->value()));
    EXPECT_FALSE(effects.remove(12345));
    ASSERT_EQ(effects.count(), 3);
    EXPECT_EQ(effects.effectAt(0), a);
    EXPECT_EQ(effects.effectAt(1), c);
    EXPECT_TRUE(effects.removeGroup(c));
    EXPECT_FALSE(effects.removeGroup(c)) << "gone already";
    EXPECT_FALSE(effects.removeGroup(nullptr));
    ASSERT_EQ(effects.count(), 2);
    EXPECT_EQ(effects.effectAt(1), d);

    const int32_t aId = a->value();
    effects.removeOnNextUpdate(12345);
    effects.removeOnNextUpdate(aId); // replaces the first
    EXPECT_TRUE(effects.removalFlagged());
    EXPECT_EQ(effects.count(), 2) << "flagged, not yet removed";
    effects.update(0.016f);
    EXPECT_FALSE(effects.removalFlagged());
    ASSERT_EQ(effects.count(), 1);
    EXPECT_EQ(effects.effectAt(0), d);
    effects.update(0.016f);
    EXPECT_EQ(effects.count(), 1) << "the flag was cleared: the next update takes nothing";
    EXPECT_EQ(effects.started(), 4);
}

// The layer's effects are the groups of its effect list: the list hands out their ids and places them (an
// anchor's stage position through its parents, times the display scale), its update deletes finished groups,
// and the layer's row and anchor records follow the list (a refused effect takes no id and leaves no
// record).
TEST_F(HudEffectLayerTest, TheLayersEffectsAreTheGroupsOfItsEffectList) {
    Sprite root, panel, anchor;
    root.addChild(&panel);
    panel.addChild(&anchor);
    panel.setPosition(40.0f, 30.0f);
    panel.setScale(2.0f);
    anchor.setPosition(10.0f, 5.0f); // on the stage at (60, 40)
    HudEffectLayer effects;
    const BattleEffectList& list = effects.effects();
    BattleEffect* bound = effects.playAt(row("glow"), anchor);
    BattleEffect* once = effects.add(row("once"), 96.0f, 48.0f);
    ASSERT_TRUE(bound != nullptr && once != nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), bound);
    EXPECT_EQ(list.at(1), once);
    EXPECT_EQ(bound->value(), 0);
    EXPECT_EQ(once->value(), 1);
    EXPECT_FLOAT_EQ(bound->x(), 60.0f * BattleEffectList::kDisplayScale);
    EXPECT_FLOAT_EQ(bound->y(), 40.0f * BattleEffectList::kDisplayScale);
    EXPECT_TRUE(bound->isFollowing());
    EXPECT_EQ(once->anchor(), nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(effects.add(row("glow"), nan, 0.0f), nullptr);
    Sprite lost;
    lost.setPosition(0.0f, nan);
    EXPECT_EQ(effects.playAt(row("glow"), lost), nullptr);
    EXPECT_EQ(list.groupsStarted(), 2) << "refused effects take no id";
    EXPECT_EQ(effects.started(), 2);

    effects.update(0.016f); // "once" is done: the list deletes it
    ASSERT_EQ(effects.count(), 1);
    EXPECT_EQ(effects.effectAt(0), bound);
    EXPECT_EQ(effects.rowAt(0), row("glow"));
    BattleEffect* spark = effects.playAt(row("spark"), anchor);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->value(), 2) << "ids only grow";
    EXPECT_EQ(effects.rowAt(1), row("spark"));
    EXPECT_TRUE(effects.removeGroup(bound));
    EXPECT_EQ(effects.rowAt(0), row("spark")) << "the records follow the list";
    EXPECT_EQ(effects.rowAt(1), nullptr);
    anchor.setPosition(20.0f, 5.0f);
    effects.update(0.016f);
    EXPECT_FLOAT_EQ(spark->anchor()->effectX(), 80.0f * BattleEffectList::kDisplayScale);
    effects.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(effects.rowAt(0), nullptr);
}

// An effect stays bound to its anchor: it follows the anchor while it moves, and stays put once the anchor
// is let go (before the anchor goes away).
TEST_F(HudEffectLayerTest, AnEffectFollowsItsAnchorUntilTheAnchorIsLetGo) {
    Sprite root, anchor;
    root.addChild(&anchor);
    anchor.setPosition(96.0f, 48.0f);
    HudEffectLayer effects;
    BattleEffect* effect = effects.playAt(row("glow"), anchor);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->anchor(), nullptr);
    EXPECT_FLOAT_EQ(effect->anchor()->effectX(), 96.0f * BattleEffectList::kDisplayScale);
    anchor.setPosition(192.0f, 96.0f);
    effects.update(0.016f);
    EXPECT_FLOAT_EQ(effect->anchor()->effectX(), 192.0f * BattleEffectList::kDisplayScale);
    EXPECT_FLOAT_EQ(effect->anchor()->effectDepth(), 96.0f * BattleEffectList::kDisplayScale);
    effects.forgetAnchor(root); // a parent of the anchor goes
    anchor.setPosition(0.0f, 0.0f);
    effects.update(0.016f);
    EXPECT_FLOAT_EQ(effect->anchor()->effectX(), 192.0f * BattleEffectList::kDisplayScale);
}

} // namespace
} // namespace ql::test
