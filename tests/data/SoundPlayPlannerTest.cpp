#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <set>
#include <string>

#include "EffectRowsTestSupport.h"
#include "data/SoundPlayPlanner.h"
#include "data/rows/Table04Data.h"

namespace ql::test {
namespace {

// Hands out scripted random numbers (0 once they run out) and treats the listed files as absent.
class ScriptedSource : public ISoundPlaySource {
public:
    int32_t nextRandom() override {
        ++draws;
        if (randoms.empty()) {
            return 0;
        }
        const int32_t value = randoms.front();
        randoms.pop_front();
        return value;
    }
    bool isFileAvailable(const String& file) override { return absent.count(file.c_str()) == 0; }

    std::deque<int32_t> randoms;
    std::set<std::string> absent;
    int draws = 0;
};

class SoundPlayPlannerTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        DataTables::resolveReferences();
    }
    static const Table04Data& sound(const char* name) { return *find<Table04Data>(4, name); }
    // The variant of one play without caller choices.
    int play(const char* name) {
        SoundPlayRequest request;
        return planner.plan(sound(name), -1, -1, 1.0f, 0.0f, 1.0f, source, request) ? request.variant : -1;
    }

    SoundPlayPlanner planner;
    ScriptedSource source;
};

TEST_F(SoundPlayPlannerTest, SequentialRowsPlayTheirVariantsInOrder) {
    EXPECT_EQ(play("steps"), 0);
    EXPECT_EQ(play("steps"), 1);
    EXPECT_EQ(play("steps"), 2);
    EXPECT_EQ(play("steps"), 0);
    // The optional middle variant is absent: its turn plays the first required variant instead.
    source.absent.insert("steps/2.ogg");
    EXPECT_EQ(play("steps"), 0);
    EXPECT_EQ(play("steps"), 2);
    // No variant is drawn: the only draws are the volumes of the three plays of variant 0 (50 to 70 %).
    EXPECT_EQ(source.draws, 3);
}

TEST_F(SoundPlayPlannerTest, EscalatingRowsStepUpWhileRepeatsComeQuickly) {
    EXPECT_EQ(play("combo"), 0);
    planner.advance(0.2f);
    EXPECT_EQ(play("combo"), 1);
    planner.advance(0.4f); // each play opens the window again
    EXPECT_EQ(play("combo"), 2);
    EXPECT_EQ(play("combo"), 2); // held at the last variant
    planner.advance(0.6f);
    // The window ran out: the next play is the first variant, and the run goes on from the count the last
    // run reached (3, one past the last variant), not from 0.
    EXPECT_EQ(play("combo"), 0);
    planner.advance(0.2f);
    EXPECT_EQ(play("combo"), 2);
    planner.clear();
    EXPECT_EQ(play("combo"), 0);
    EXPECT_EQ(play("combo"), 1);
}

TEST_F(SoundPlayPlannerTest, RandomRowsDrawAVariantAndFallBackToARequiredOne) {
    struct Case {
        const char* row;
        std::deque<int32_t> randoms;
        const char* absent;
        int variant;
    };
    const Case cases[] = {
        {"gap", {2}, "", 2},
        {"gap", {-1}, "", 2},           // a negative draw still gives a variant inside the list
        {"gap", {-3}, "", 0},
        {"rare", {1, 7}, "rare/b.ogg", 0}, // no required variant: the first one
        {"rare", {1, 7}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.absent);
        source.randoms = c.randoms;
        source.absent = {c.absent};
        EXPECT_EQ(play(c.row), c.variant);
    }
    // Variant 1 of gap has no file: nothing plays.
    source.randoms = {1};
    EXPECT_EQ(play("gap"), -1);
    EXPECT_EQ(play("silent"), -1);
}

TEST_F(SoundPlayPlannerTest, RangesNeverDrawTheirUpperBound) {
    struct Case {
        int32_t random;
        float volume;
    };
    // click: volume 80 to 100 percent, pitch 100 to 100.
    const Case cases[] = {{0, 0.80f}, {19, 0.99f}, {20, 0.80f}, {-1, 0.99f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random);
        source.randoms = {0, 0, c.random};
        source.draws = 0;
        SoundPlayRequest request;
        ASSERT_TRUE(planner.plan(sound("click"), -1, -1, 1.0f, 0.0f, 1.0f, source, request));
        EXPECT_FLOAT_EQ(request.volume, c.volume);
        EXPECT_FLOAT_EQ(request.pitch, 1.0f);
        // The variant, the fallback and the volume; equal pitch and delay bounds draw nothing.
        EXPECT_EQ(source.draws, 3);
    }
}

TEST_F(SoundPlayPlannerTest, RequestsCarryTheVariantsValuesAndTheCallersFactors) {
    SoundPlayRequest request;
    ASSERT_TRUE(planner.plan(sound("steps"), 0, -1, 0.5f, 0.5f, 2.0f, source, request));
    EXPECT_EQ(request.variant, 0);
    EXPECT_EQ(*request.file, "steps/1.ogg");
    EXPECT_FLOAT_EQ(request.volume, 0.25f); // 50 % of the caller's half volume
    EXPECT_FLOAT_EQ(request.pitch, 1.8f);   // 90 % of double pitch
    EXPECT_FLOAT_EQ(request.delayMilliseconds, 600.0f);
    EXPECT_FALSE(request.startNow);
    EXPECT_EQ(request.instanceLimit, 2);
    EXPECT_EQ(request.priority, 5);
    EXPECT_EQ(request.soundId, sound("steps").getGlobalId());

    ASSERT_TRUE(planner.plan(sound("click"), 0, -1, 1.0f, 0.0f, 1.0f, source, request));
    EXPECT_TRUE(request.startNow);
    EXPECT_FALSE(request.loop);
}

TEST_F(SoundPlayPlannerTest, VolumePitchAndDelayTakeTheirDrawsInThatOrderAndTheCallersDelayExactly) {
    struct Case {
        float extraSeconds;
        float delayMilliseconds;
        bool startNow;
    };
    // wobble: volume 50 to 60, pitch 90 to 110, delay 0 to 10 ms. Draws after variant and fallback: 5, 3, 0.
    const Case cases[] = {
        {0.0f, 0.0f, true},
        {0.0009f, 0.9f, true},   // below a millisecond: at once
        {0.0015f, 1.5f, false},  // the fraction is kept
        {0.25f, 250.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraSeconds);
        source.randoms = {0, 0, 5, 3, 0};
        SoundPlayRequest request;
        ASSERT_TRUE(planner.plan(sound("wobble"), -1, -1, 1.0f, c.extraSeconds, 1.0f, source, request));
        EXPECT_FLOAT_EQ(request.volume, 0.55f);
        EXPECT_FLOAT_EQ(request.pitch, 0.93f);
        EXPECT_FLOAT_EQ(request.delayMilliseconds, c.delayMilliseconds);
        EXPECT_EQ(request.startNow, c.startNow);
    }
}

TEST_F(SoundPlayPlannerTest, InstanceLimitsAndBlockTimes) {
    struct Case {
        bool blocking;
        int32_t limit;
        int32_t expectedLimit;
        float blockSeconds;
    };
    // looped: MaxInstances 0, BlockTime 1500 ms, ExtraTime 250 ms.
    const Case cases[] = {
        {false, -1, 10, 0.0f}, {true, -1, 10, 1.5f}, {true, 3, 3, 0.0f}, {true, 0, 10, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocking) + " " + std::to_string(c.limit));
        planner.setBlockingEnabled(c.blocking);
        SoundPlayRequest request;
        ASSERT_TRUE(planner.plan(sound("looped"), -1, c.limit, 1.0f, 0.0f, 1.0f, source, request));
        EXPECT_EQ(request.instanceLimit, c.expectedLimit);
        EXPECT_FLOAT_EQ(request.blockTimeSeconds, c.blockSeconds);
        EXPECT_FLOAT_EQ(request.extraTimeSeconds, 0.25f);
        EXPECT_TRUE(request.loop);
    }
}

} // namespace
} // namespace ql::test
