#include <gtest/gtest.h>

#include "EffectRowsTestSupport.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"

namespace ql::test {
namespace {

using namespace table07_texts;

class Table07DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        ErrorCounter errors;
        loadFixture(7, "table07.csv");
        DataTables::resolveReferences();
        // burst names the unknown sound nosuch; nested the unknown variant missing_fx.
        EXPECT_EQ(errors.count(), 2);
    }
    static Table07Data* effect(const char* name) { return find<Table07Data>(7, name); }
};

TEST_F(Table07DataTest, ChildrenGetAKindLayerScaleAndSoundEach) {
    Table07Data* burst = effect("burst");
    ASSERT_NE(burst, nullptr);
    ASSERT_EQ(burst->getChildCount(), 3);
    struct Child {
        int32_t kind;
        int32_t layer;
        float scale; // 50, -100, and an empty third cell
        const char* sound;
        int32_t startTime;
        int32_t speed;
        const char* file;
        bool orientation;
    };
    const Child expected[] = {
        {kKindClip, 0, 0.5f, "click", 0, 0, "fx.qc", false},
        {kKindSprite, 3, -1.0f, "-", 100, 300, "fx.qc", true},     // "sprite", "oVeR": case is ignored
        {kKindParticle, 0, 1.0f, "-", 200, 0, "", false},          // an empty layer: 0; unknown sound: none
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(burst->getChildKind(i), expected[i].kind);
        EXPECT_EQ(burst->getChildLayer(i), expected[i].layer);
        EXPECT_FLOAT_EQ(burst->getChildScale(i), expected[i].scale);
        EXPECT_EQ(nameOf(burst->getChildSound(i)), expected[i].sound);
        EXPECT_EQ(burst->getChildEffect(i), nullptr);
        EXPECT_EQ(burst->getChildStartTime(i), expected[i].startTime);
        EXPECT_EQ(burst->getChildSpeed(i), expected[i].speed);
        EXPECT_EQ(burst->getChildFile(i), expected[i].file);
        EXPECT_EQ(burst->getChildOrientation(i), expected[i].orientation);
    }
    EXPECT_EQ(burst->getChildSound(0), find<Table04Data>(4, "click"));
    EXPECT_EQ(burst->getChildExport(1), "spark");
    EXPECT_EQ(burst->getChildTextField(1), "label");
    EXPECT_EQ(burst->getChildSubClip(1), "panel");
    EXPECT_EQ(burst->getChildParticle(2), "smoke");
    EXPECT_EQ(burst->getChildParticleAlt(2), "smoke_far");
    EXPECT_EQ(burst->getChildParticleAlt(0), "");
    EXPECT_EQ(burst->getChildKindText(2), "PARTICLE");
}

TEST_F(Table07DataTest, EffectWideSettingsAndSubstitutes) {
    Table07Data* burst = effect("burst");
    EXPECT_TRUE(burst->isLooping());
    EXPECT_TRUE(burst->isFollow());
    EXPECT_FALSE(burst->isTurnWithAnchor());
    EXPECT_EQ(burst->getAnchorPoint(), "head");
    EXPECT_EQ(burst->getHeight(), 150);
    EXPECT_EQ(burst->getDuration(), 1000);
    EXPECT_EQ(burst->getDurationAlt(), 500);
    EXPECT_EQ(burst->getInt1(), 7);
    EXPECT_EQ(burst->getInt2(), 8);
    EXPECT_EQ(burst->getVariantEffect(), effect("glow"));
    EXPECT_EQ(burst->getAlternativeEffect(), burst); // no substitute named: the row itself

    Table07Data* nested = effect("nested");
    EXPECT_EQ(nested->getVariantEffect(), nested); // missing_fx was reported at load
    EXPECT_EQ(nested->getAlternativeEffect(), burst);
}

TEST_F(Table07DataTest, EffectChildrenPlayTheRowTheyName) {
    Table07Data* nested = effect("nested");
    ASSERT_EQ(nested->getChildCount(), 3);
    // Effect, effect with an empty ChildEffect (no report), an unknown kind naming burst (not looked up).
    const char* effects[] = {"burst", "-", "-"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nested->getChildKind(i), kKindEffect);
        EXPECT_EQ(nameOf(nested->getChildEffect(i)), effects[i]);
        EXPECT_FLOAT_EQ(nested->getChildScale(i), 1.0f); // 0 and empty both mean 100 %
        EXPECT_EQ(nested->getChildSound(i), nullptr);
    }
    EXPECT_EQ(nested->getChildEffect(0), effect("burst"));

    Table07Data* glow = effect("glow");
    EXPECT_EQ(glow->getChildCount(), 0);
    EXPECT_TRUE(glow->childKinds.isEmpty());
    EXPECT_TRUE(glow->childScales.isEmpty());
    EXPECT_TRUE(glow->childSounds.isEmpty());
    EXPECT_TRUE(glow->childEffects.isEmpty());
    EXPECT_EQ(findInTable7(String("glow"), nullptr), glow);
}

TEST_F(Table07DataTest, ChildCellsOutsideTheRecordAreReportedAndReadNothing) {
    // The line after burst's three children is nested's first line.
    Table07Data* burst = effect("burst");
    ErrorCounter errors;
    EXPECT_EQ(burst->getChildKindText(3), "");
    EXPECT_EQ(burst->getChildFile(3), "");
    EXPECT_EQ(burst->getChildScale(3), 0.0f);
    EXPECT_EQ(errors.count(), 3);
}

TEST_F(Table07DataTest, AReloadRebuildsEveryList) {
    Table07Data* burst = effect("burst");
    Table07Data* nested = effect("nested");
    loadFixture(7, "table07_reload.csv");
    DataTables::resolveReferences();
    EXPECT_EQ(effect("burst"), burst);
    ASSERT_EQ(burst->getChildCount(), 1);
    EXPECT_EQ(burst->childSounds.count(), 1);
    EXPECT_EQ(burst->childEffects.count(), 1);
    EXPECT_EQ(burst->getChildKind(0), kKindSprite);
    EXPECT_EQ(burst->getChildLayer(0), 4);
    EXPECT_FLOAT_EQ(burst->getChildScale(0), 2.0f);
    EXPECT_EQ(burst->getChildSound(0), nullptr);
    // Emptied cells leave nothing of the earlier load.
    EXPECT_EQ(burst->getVariantEffect(), burst);
    EXPECT_FALSE(burst->isLooping());
    EXPECT_EQ(burst->getAnchorPoint(), "");
    EXPECT_EQ(nested->getChildEffect(0), effect("glow"));
    EXPECT_EQ(nested->getVariantEffect(), nested);
}

} // namespace
} // namespace ql::test
