#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TableTextSupport.h"
#include "LogCapture.h"
#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "scene3d/ModelHolder.h"

// The scale kinds of an animated model view against rows of its own: every kind reads its own factor of
// the character row, so a row whose seven factors all differ tells each column apart.

namespace ql::test {
namespace {

// "hero": factors 1.1 to 1.7 in column order; "flat": factor 1 zero, factor 2 negative, the others empty.
const char kCharacters[] =
    "Name,Factor1,Factor2,Factor3,Factor4,Factor5,Factor6,Factor7\n"
    "String,Int,Int,Int,Int,Int,Int,Int\n"
    "hero,110,120,130,140,150,160,170\n"
    "flat,0,-50,,,,,\n";
// An effect group without parts that runs for 300 ms.
const std::string kEffects = std::string(kEffectRowsCsvHeader) + "spark,,,,,,,,,,,,,,,300,,,,,,,,,,,,\n";

class AnimatedModelViewScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        DataTables::unloadAll();
        // The sheets name only the columns read here; the others are reported missing, quietly.
        errorsDuring([] {
            loadTableText(kCharacters, 16, "table16.csv");
            loadTableText(kEffects, 7, "table07.csv");
            DataTables::resolveReferences();
        });
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    static const CharacterData* character(const char* name) {
        return dynamic_cast<const CharacterData*>(DataTables::findInTable(String(name), 16, nullptr));
    }
};

// Kinds 1 to 7 read factors 1, 2, 6, 3, 4, 5 and 7; a factor that is not above 0, a kind outside 0 to 7 and a
// view without a row give 1; kind 0 changes nothing at all, so the node keeps the scale it had. With its
// effects, every effect the view started and that still runs takes the same scale; one that went is passed
// over; without them, the effects keep theirs.
TEST_F(AnimatedModelViewScaleTest, EachScaleKindReadsItsOwnFactorOfTheRow) {
    const CharacterData* hero = character("hero");
    const CharacterData* flat = character("flat");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(flat, nullptr);
    const Table07Data* spark = findInTable7(String("spark"), nullptr);
    ASSERT_NE(spark, nullptr);
    constexpr float kBefore = 2.5f; // the node's scale before applyScale
    const struct {
        const char* what;
        const CharacterData* row;
        int32_t kind;
        float scale;
    } cases[] = {
        {"kind 0: nothing", hero, 0, kBefore},
        {"kind 1: factor 1", hero, 1, 1.1f},
        {"kind 2: factor 2", hero, 2, 1.2f},
        {"kind 3: factor 6", hero, 3, 1.6f},
        {"kind 4: factor 3", hero, 4, 1.3f},
        {"kind 5: factor 4", hero, 5, 1.4f},
        {"kind 6: factor 5", hero, 6, 1.5f},
        {"kind 7: factor 7", hero, 7, 1.7f},
        {"no such kind above", hero, 8, 1.0f},
        {"no such kind below", hero, -1, 1.0f},
        {"a zero factor", flat, 1, 1.0f},
        {"a negative factor", flat, 2, 1.0f},
        {"an empty factor", flat, 3, 1.0f},
        {"no row", nullptr, 1, 1.0f},
        {"no row, kind 0", nullptr, 0, kBefore},
    };
    for (const auto& c : cases) {
        for (const bool withEffects : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withEffects ? ", with effects" : ", node alone"));
            BattleEffectList effects;
            AnimatedModelView view(&effects, nullptr, c.row, nullptr, 2, String(), nullptr, 0.0625f, false);
            view.node->setUniformScale(kBefore);
            ASSERT_NE(effects.spawn(spark, 0, 0, 0, false, true, &view, 0), nullptr);
            const int32_t goneId = effects.lastSpawnedId();
            BattleEffect* kept = effects.spawn(spark, 0, 0, 0, false, true, &view, 0);
            ASSERT_NE(kept, nullptr);
            const int32_t keptId = effects.lastSpawnedId();
            kept->setScale(kBefore);
            view.activeEffectIds = {goneId, keptId};
            ASSERT_TRUE(effects.remove(goneId));
            view.scaleKind = c.kind;
            view.applyScale(withEffects);
            EXPECT_FLOAT_EQ(view.node->scale.x, c.scale);
            EXPECT_FLOAT_EQ(view.node->scale.y, c.scale);
            EXPECT_FLOAT_EQ(view.node->scale.z, c.scale);
            ASSERT_EQ(effects.find(keptId), kept);
            EXPECT_FLOAT_EQ(kept->scale(), withEffects ? c.scale : kBefore);
        }
    }
}

} // namespace
} // namespace ql::test
