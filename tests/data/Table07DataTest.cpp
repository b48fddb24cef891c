/*
 * Checks the effect rows of table 7, whose records describe child entries line by line, and the
 * lists of kinds, layers, scales, sounds and effects made from them. The fixture loads the sounds
 * of table 4 and the effects of table 7, then calls resolveReferences, which turns the names in
 * cells into row pointers and rebuilds the lists. Later tests load generated texts over the same
 * table, so that one row's number of children changes while the row itself stays. Error reports
 * are counted, or compared by position, to show which lookups fail and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
        // Created after table 4 is loaded, but before references are resolved, so it counts
        // reports from resolving as well as from loading table 7.
        ErrorCounter errors;
        loadFixture(7, "table07.csv");
        DataTables::resolveReferences();
        // burst names the unknown sound nosuch; nested the unknown variant missing_fx.
        EXPECT_EQ(errors.count(), 2);
    }
    static Table07Data* effect(const char* name) { return find<Table07Data>(7, name); }
    // An effect file of one row, fx, with `children` children: child j is a clip of scale j + 1 % on layer
    // Ground or Over, with the sound click on every other child.
    static std::string oneEffectWithChildren(int children) {
        // Names and types are copied from the first two lines of the real fixture, so the
        // generated text has the same columns in the same order.
        const std::string fixture = effectFixture("table07.csv");
        const size_t headerEnd = fixture.find('\n');
        const std::string header = fixture.substr(0, headerEnd);
        const std::string types = fixture.substr(headerEnd + 1, fixture.find('\n', headerEnd + 1) - headerEnd - 1);
        std::vector<std::string> names;
        // For the last name find returns npos, which min cuts down to the header's length; at then
        // becomes size + 1 and ends the loop. With "a,b", at goes 0, 2, 4 and the names are a and
        // b.
        for (size_t at = 0; at <= header.size();) {
            const size_t comma = std::min(header.find(',', at), header.size());
            names.push_back(header.substr(at, comma - at));
            at = comma + 1;
        }
        std::string text = header + "\n" + types + "\n";
        // Zero children still need one line to carry the row's name; its child cells stay empty,
        // which makes the child count 0.
        for (int j = 0; j < std::max(children, 1); ++j) {
            for (size_t c = 0; c < names.size(); ++c) {
                std::string cell;
                if (c == 0) {
                    // Only the first line is named. A line with an empty name continues the record
                    // above it, which is how one row gets several children.
                    cell = j == 0 ? "fx" : "";
                } else if (j < children && names[c] == "ChildKind") {
                    cell = "Clip";
                } else if (j < children && names[c] == "ChildScale") {
                    cell = std::to_string(j + 1);
                } else if (j < children && names[c] == "ChildLayer") {
                    cell = j % 2 == 0 ? "Ground" : "Over";
                } else if (j < children && names[c] == "ChildSound" && j % 2 == 0) {
                    cell = "click";
                }
                // Each cell but the first is preceded by a comma, so a line has as many cells as
                // the header even when most are empty.
                text += (c == 0 ? "" : ",") + cell;
            }
            text += "\n";
        }
        return text;
    }
};

TEST_F(Table07DataTest, ChildrenGetAKindLayerScaleAndSoundEach) {
    Table07Data* burst = effect("burst");
    ASSERT_NE(burst, nullptr);
    ASSERT_EQ(burst->getChildCount(), 3);
    struct Child {
        int32_t kind;
        // Ground reads as 0 and Over as 3.
        int32_t layer;
        float scale; // 50, -100, and an empty third cell
        // The name of the sound row, or "-" where the child has none.
        const char* sound;
        int32_t startTime;
        int32_t speed;
        const char* file;
        bool orientation;
    };
    // Scale cells are percentages: 50 becomes 0.5 and -100 becomes -1, while an empty cell means
    // 100 and becomes 1.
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
        // None of these children is of the kind Effect, so there is no row to play.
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
    // An unknown name ends like an empty cell: the getter returns the row itself, not null.
    EXPECT_EQ(nested->getVariantEffect(), nested); // missing_fx was reported at load
    EXPECT_EQ(nested->getAlternativeEffect(), burst);
}

TEST_F(Table07DataTest, SubstitutesAreLookedUpAfterTheChildren) {
    // fx with one child naming an unknown sound, and two unknown substitutes.
    std::string text = oneEffectWithChildren(1);
    const std::string header = text.substr(0, text.find('\n'));
    std::vector<std::string> names;
    for (size_t at = 0; at <= header.size();) {
        const size_t comma = std::min(header.find(',', at), header.size());
        names.push_back(header.substr(at, comma - at));
        at = comma + 1;
    }
    // The data begins after the second newline, behind the names and the types. What the helper
    // wrote from there on is replaced by the line built below.
    const size_t dataStart = text.find('\n', text.find('\n') + 1) + 1;
    std::string line;
    for (size_t c = 0; c < names.size(); ++c) {
        std::string cell;
        if (c == 0) {
            cell = "fx";
        } else if (names[c] == "ChildKind") {
            cell = "Clip";
        } else if (names[c] == "ChildSound") {
            cell = "unheard_sound";
        } else if (names[c] == "VariantEffect") {
            cell = "unknown_variant";
        } else if (names[c] == "AlternativeEffect") {
            cell = "unknown_alternative";
        }
        line += (c == 0 ? "" : ",") + cell;
    }
    text = text.substr(0, dataStart) + line + "\n";
    // Must exist before the load, so that the texts are collected in the order in which they are
    // reported.
    ReportedErrorTexts reports;
    loadText(7, text, "table07.csv");
    DataTables::resolveReferences();
    const int sound = reports.indexOf("unheard_sound");
    const int variant = reports.indexOf("unknown_variant");
    const int alternative = reports.indexOf("unknown_alternative");
    // Once sound is known to be at least 0, the two strict comparisons also force the other
    // positions above 0, so a text that was not reported cannot pass with a negative index.
    ASSERT_GE(sound, 0);
    EXPECT_LT(sound, variant);
    EXPECT_LT(variant, alternative);
    EXPECT_EQ(effect("fx")->getVariantEffect(), effect("fx"));
    EXPECT_EQ(effect("fx")->getAlternativeEffect(), effect("fx"));
}

TEST_F(Table07DataTest, EffectChildrenPlayTheRowTheyName) {
    Table07Data* nested = effect("nested");
    ASSERT_EQ(nested->getChildCount(), 3);
    // Effect, effect with an empty ChildEffect (no report), an unknown kind naming burst (not looked up).
    const char* effects[] = {"burst", "-", "-"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A kind text that is not known reads as kKindEffect as well, so the kind alone does not
        // promise a row: getChildEffect can still be null.
        EXPECT_EQ(nested->getChildKind(i), kKindEffect);
        EXPECT_EQ(nameOf(nested->getChildEffect(i)), effects[i]);
        EXPECT_FLOAT_EQ(nested->getChildScale(i), 1.0f); // 0 and empty both mean 100 %
        EXPECT_EQ(nested->getChildSound(i), nullptr);
    }
    EXPECT_EQ(nested->getChildEffect(0), effect("burst"));

    Table07Data* glow = effect("glow");
    EXPECT_EQ(glow->getChildCount(), 0);
    // A record without children leaves the lists empty, with no default entry in them.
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
    // This 0 marks an index outside the record; an empty scale cell inside it reads 1.
    EXPECT_EQ(burst->getChildScale(3), 0.0f);
    EXPECT_EQ(errors.count(), 3);
}

TEST_F(Table07DataTest, AReloadRebuildsEveryList) {
    Table07Data* burst = effect("burst");
    Table07Data* nested = effect("nested");
    loadFixture(7, "table07_reload.csv");
    DataTables::resolveReferences();
    // The reload fills the existing row, so the pointers taken above stay usable and now show the
    // new values.
    EXPECT_EQ(effect("burst"), burst);
    ASSERT_EQ(burst->getChildCount(), 1);
    // The lists are made anew, not appended to: three children before and one now give a count of
    // 1, not 4.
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
    // This child played burst before the reload, so the pointer must come from the new cell.
    EXPECT_EQ(nested->getChildEffect(0), effect("glow"));
    EXPECT_EQ(nested->getVariantEffect(), nested);
}

} // namespace
// The child lists follow the record through reloads that grow and shrink it (a row's room for one child,
// its block for more, a block made again only when too small), each list as a fresh load makes it.
TEST_F(Table07DataTest, ChildListsFollowEveryReloadOfTheRecord) {
    // The steps 1 to 3 and 2 to 6 grow the record, 3 to 2 and 4 to 1 shrink it, and 6 to 0 empties
    // it. The 4 near the end comes after the larger 6, so it needs less room than the lists have
    // already had.
    const int counts[] = {1, 3, 2, 6, 0, 1, 4, 1};
    Table07Data* first = nullptr;
    for (const int children : counts) {
        SCOPED_TRACE(children);
        loadText(7, oneEffectWithChildren(children), "table07.csv");
        DataTables::resolveReferences();
        Table07Data* fx = effect("fx");
        ASSERT_NE(fx, nullptr);
        if (first == nullptr) {
            first = fx;
        }
        EXPECT_EQ(fx, first); // reloads keep the row
        // Stops the test on a wrong count, since the loop below would otherwise read outside the
        // lists.
        ASSERT_EQ(fx->getChildCount(), children);
        EXPECT_EQ(fx->childKinds.count(), children);
        EXPECT_EQ(fx->childScales.count(), children);
        EXPECT_EQ(fx->childSounds.count(), children);
        EXPECT_EQ(fx->childEffects.count(), children);
        // Child 2, for example, was written with scale 3, layer Ground and sound click, so it must
        // read 0.03, 0 and click; child 1 has 0.02, 3 and no sound.
        for (int j = 0; j < children; ++j) {
            EXPECT_EQ(fx->getChildKind(j), kKindClip) << j;
            EXPECT_EQ(fx->getChildLayer(j), j % 2 == 0 ? 0 : 3) << j;
            EXPECT_FLOAT_EQ(fx->getChildScale(j), static_cast<float>(j + 1) / 100.0f) << j;
            EXPECT_EQ(nameOf(fx->getChildSound(j)), j % 2 == 0 ? "click" : "-") << j;
            EXPECT_EQ(fx->getChildEffect(j), nullptr) << j;
        }
        // Made anew in each pass, so it counts just the two reads below: one index past the end,
        // which is 0 for an empty record, and one before the start.
        ErrorCounter errors;
        EXPECT_EQ(fx->getChildKind(children), 0); // past the list: reported, reads 0
        EXPECT_EQ(fx->childLayers[-1], 0);
        EXPECT_EQ(errors.count(), 2);
    }
}

// Children added to a resolved row past the room its lists were given keep every element, and the next
// resolution gives the record's lists again.
TEST_F(Table07DataTest, ChildrenAddedPastTheListsRoomAreKept) {
    loadText(7, oneEffectWithChildren(1), "table07.csv");
    DataTables::resolveReferences();
    Table07Data* fx = effect("fx");
    ASSERT_NE(fx, nullptr);
    // Every list gets the same nine entries, because one child index is used to read all of them;
    // together with the loaded child that makes ten.
    for (int j = 1; j <= 9; ++j) {
        fx->childLayers.add(j);
        fx->childKinds.add(kKindEffect);
        // An entry added directly is the factor itself: 9 reads back as 9, whereas a cell of 9
        // would give 0.09.
        fx->childScales.add(static_cast<float>(j));
        fx->childSounds.add(nullptr, false);
        fx->childEffects.add(fx, true);
    }
    ASSERT_EQ(fx->getChildCount(), 10);
    // The loaded child must survive when the lists outgrow their room, so it is checked apart from
    // the added ones.
    EXPECT_EQ(nameOf(fx->getChildSound(0)), "click");
    EXPECT_EQ(fx->getChildKind(0), kKindClip);
    for (int j = 1; j <= 9; ++j) {
        EXPECT_EQ(fx->getChildLayer(j), j);
        EXPECT_EQ(fx->getChildKind(j), kKindEffect);
        EXPECT_FLOAT_EQ(fx->getChildScale(j), static_cast<float>(j));
        EXPECT_EQ(fx->getChildEffect(j), fx);
        EXPECT_EQ(fx->getChildSound(j), nullptr);
    }
    // Resolving starts again from the record's single line: the nine added children disappear, and
    // child 0 has its sound click and no effect, as after the load.
    DataTables::resolveReferences();
    ASSERT_EQ(fx->getChildCount(), 1);
    EXPECT_EQ(fx->childEffects.count(), 1);
    EXPECT_EQ(fx->getChildEffect(0), nullptr);
    EXPECT_EQ(nameOf(fx->getChildSound(0)), "click");
}

} // namespace ql::test
