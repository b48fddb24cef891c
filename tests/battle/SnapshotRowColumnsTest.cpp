/*
 * Loads the sample CSV tables, turns their rows into ObjectRow values and checks the fields that
 * decide what a snapshot shows and sends. Data runs from CSV text, edited in places by withCell,
 * through the data tables to objectRowFromData, and in the last test on into a battle, an encoded
 * snapshot and its decoded records. The fixture loads the tables before each test, and a test that
 * reloads one must resolve the references again before it looks a row up. Expected values
 * therefore depend on the contents of the sample tables as well as on the code.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../data/BattleRowsTestSupport.h"
#include "BattleTestSupport.h"
#include "battle/BattleSnapshot.h"
#include "core/BitStream.h"
#include "battle/CharacterObject.h"
#include "battle/ObjectRow.h"
#include "data/RowFactory.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table20Data.h"

// The row columns that the snapshot's visibility and records read, loaded from the sample tables.

namespace ql::test {
namespace {

// The CSV text with one cell of a named row replaced (the column found by its header).
std::string withCell(const std::string& csv, const std::string& rowName, const std::string& column, const std::string& value) {
    // Lines pass through one by one: the first line that holds the column's name fixes the index,
    // and rows after it are matched by their first cell. Cells are cut at plain commas, so a
    // quoted comma would count as a separator and shift the cells behind it. If the column is
    // never found, the text comes back with its cells unchanged and no error.
    std::istringstream in(csv);
    std::string out;
    size_t index = std::string::npos;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) {
            cells.push_back(cell);
        }
        // std::getline yields no cell after a final comma: "a,b," splits into two cells, not
        // three. Adding the empty third one keeps the row as wide as it was and lets the last
        // column be replaced too.
        if (!line.empty() && line.back() == ',') {
            cells.emplace_back();
        }
        // Until the column is found each line is tried as the header, and nothing is replaced on
        // the line that matches. If the name stands twice in the header, the later position wins,
        // as the loop does not stop at the first match.
        if (index == std::string::npos) {
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == column) {
                    index = i;
                }
            }
        } else if (!cells.empty() && cells[0] == rowName && index < cells.size()) {
            // Rows with this name in their first cell are changed. A line whose first cell is
            // empty or holds another name is written back as it was read.
            cells[index] = value;
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            out += (i > 0 ? "," : "") + cells[i];
        }
        out += "\n";
    }
    return out;
}

// Adds tables 17, 18 and 20 to what the base fixture sets up, then loads tables 6 and 16 again
// with one cell changed in each. Because of those two edits, "thorn" and "gear_ring_character"
// differ here from the rows in the sample files.
class SnapshotRowColumnsTest : public BattleRowsTest {
protected:
    void SetUp() override {
        BattleRowsTest::SetUp();
        RowFactory::registerRowClass<Table20Data>(20, "Table20Data");
        for (int n : {17, 18, 20}) {
            char file[32];
            std::snprintf(file, sizeof file, "table%02d.csv", n);
            loadText(n, readFile(sourcePath(std::string("content/data/") + file)), file);
        }
        // The sample thorn given a motion kind (KindCode) and no kind, to tell the two columns apart.
        loadText(6, withCell(readFile(sourcePath("content/data/table06.csv")), "thorn", "KindCode", "1"), "table06.csv");
        // One character of the sample made a summon (type code 15) to show the kind-15 flag.
        loadText(16, withCell(readFile(sourcePath("content/data/table16.csv")), "gear_ring_character", "TypeKeyword", "Summon"),
                 "table16.csv");
        // Comes after the last load, because a row can take values from another one: "thorn_seer"
        // is expected to show the motion kind just written into its template "thorn".
        DataTables::resolveReferences();
    }
    // A missing row is recorded as a failure, and a default ObjectRow comes back so that the
    // caller's loop goes on with its other cases. ASSERT_NE would not compile here, since it
    // returns without a value from a function that must return an ObjectRow.
    ObjectRow rowOf(int table, const char* name) {
        const GameData* data = DataTables::findInTableView(name, table, nullptr);
        EXPECT_NE(data, nullptr) << name;
        return data != nullptr ? objectRowFromData(*data) : ObjectRow{};
    }
};

TEST_F(SnapshotRowColumnsTest, TheSnapshotColumnsOfEachTableAreLoaded) {
    // Each getter is a lambda without captures and so fits a plain function pointer; flags are
    // widened to int32_t so that one comparison serves flags and numbers. Where a getter joins
    // flags with "or", an expected 0 proves that each of them is unset; where it joins them with
    // "and", an expected 1 proves the whole combination.
    const struct {
        int table;
        const char* row;
        const char* what;
        int32_t (*get)(const ObjectRow&);
        int32_t expected;
    } cases[] = {
        {6, "thorn", "leaves the map", [](const ObjectRow& r) { return int32_t{r.offMap}; }, 1},
        {6, "thorn", "hit tile", [](const ObjectRow& r) { return int32_t{r.hitTileFlag}; }, 1},
        {6, "thorn_seer", "leaves the map, from its template", [](const ObjectRow& r) { return int32_t{r.offMap}; }, 1},
        {6, "arrow", "stays on the map", [](const ObjectRow& r) { return int32_t{r.offMap || r.hitTileFlag}; }, 0},
        {6, "push_bolt", "direction mode", [](const ObjectRow& r) { return r.directionMode; }, 3},
        {6, "arrow", "direction mode", [](const ObjectRow& r) { return r.directionMode; }, 0},
        // A shot's kind and its motion kind are two columns (Kind and KindCode).
        {6, "push_bolt", "kind", [](const ObjectRow& r) { return r.kind; }, 7},
        {6, "thorn", "kind", [](const ObjectRow& r) { return r.kind; }, 0},
        {6, "thorn", "motion kind", [](const ObjectRow& r) { return r.motionKind; }, 1},
        {6, "thorn_seer", "motion kind, from its template", [](const ObjectRow& r) { return r.motionKind; }, 1},
        {6, "arrow", "motion kind", [](const ObjectRow& r) { return r.motionKind; }, 0},
        {6, "seed_pod", "map-clamped, seen", [](const ObjectRow& r) { return int32_t{r.mapClamped && !r.secondVisibilityFlag}; }, 1},
        {6, "hex_bolt", "second visibility", [](const ObjectRow& r) { return int32_t{r.mapClamped && r.secondVisibilityFlag}; }, 1},
        {16, "gear_ring_character", "kind-15 flag", [](const ObjectRow& r) { return int32_t{r.kind15Flag}; }, 1},
        {16, "archer", "kind-15 flag", [](const ObjectRow& r) { return int32_t{r.kind15Flag}; }, 0},
        {16, "score_post", "two headings", [](const ObjectRow& r) { return int32_t{r.twoHeading && !r.headingRow}; }, 1},
        {16, "quiet_post", "heading", [](const ObjectRow& r) { return int32_t{r.headingRow && !r.twoHeading}; }, 1},
        {16, "lookout_sight", "special flag", [](const ObjectRow& r) { return int32_t{r.specialFlag}; }, 1},
        {16, "lookout_sight", "carry flag", [](const ObjectRow& r) { return int32_t{r.carryFlag}; }, 1},
        {16, "lookout_sight", "meter third", [](const ObjectRow& r) { return int32_t{r.meterThird}; }, 1},
        {16, "lookout_sight", "ranged column", [](const ObjectRow& r) { return r.rangedColumn; }, 5},
        {16, "archer", "none of them",
         [](const ObjectRow& r) {
             return int32_t{r.twoHeading || r.headingRow || r.specialFlag || r.carryFlag || r.meterThird || r.rangedColumn != 0};
         },
         0},
        {16, "duelist", "main ability's variant", [](const ObjectRow& r) { return int32_t{r.abilities[0].hasVariant}; }, 1},
        {16, "archer", "main ability's variant", [](const ObjectRow& r) { return int32_t{r.abilities[0].hasVariant}; }, 0},
        {17, "cycle_area", "owner only", [](const ObjectRow& r) { return int32_t{r.ownerOnly}; }, 1},
        {17, "cycle_area", "mode column", [](const ObjectRow& r) { return r.modeColumn; }, 8},
        {17, "cycle_area", "shape column", [](const ObjectRow& r) { return r.shapeColumn; }, 4},
        {17, "cycle_area", "sight range is the size", [](const ObjectRow& r) { return r.sightRange; }, 150},
        {17, "cycle_area", "radius is the size", [](const ObjectRow& r) { return r.radius; }, 150},
        {17, "wall_burst", "always visible", [](const ObjectRow& r) { return int32_t{r.alwaysVisible && !r.ownerOnly}; }, 1},
        {17, "ember_burn", "neither", [](const ObjectRow& r) { return int32_t{r.alwaysVisible || r.ownerOnly}; }, 0},
        {18, "Beacon", "always visible", [](const ObjectRow& r) { return int32_t{r.alwaysVisible}; }, 1},
        {18, "Beacon", "coarse position", [](const ObjectRow& r) { return int32_t{r.coarsePosition}; }, 1},
        {18, "Barrier", "neither", [](const ObjectRow& r) { return int32_t{r.alwaysVisible || r.coarsePosition}; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + ": " + c.what);
        EXPECT_EQ(c.get(rowOf(c.table, c.row)), c.expected);
    }
}

// A row attacks when it deals damage or names an attack kind; a character without attack, speed and of a
// kind other than 7 stands for good. The sample tower fires a shot of no damage and names no attack kind.
TEST_F(SnapshotRowColumnsTest, AStaticCharacterIsOneWithoutDamageAttackKindAndSpeed) {
    // Each case changes a single cell of the tower. The cases Int2 = 100 and Kind = 7 show that
    // the two results are not opposites: the tower then has no attack and still does not count as
    // static.
    const struct {
        const char* column;
        const char* value;
        bool hasAttack;
        bool isStatic;
    } cases[] = {
        {"Int6", "0", false, true},        {"Int6", "50", true, false},  {"Text6", "Swing", true, false},
        {"Projectile", "", false, true}, {"Int2", "100", false, false}, {"Kind", "7", false, false},
    };
    // Read once and never changed, so each case edits the plain sample and no edit carries over
    // into the next one.
    const std::string sample = readFile(sourcePath("content/data/table16.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        loadText(16, withCell(sample, "tower", c.column, c.value), "table16.csv");
        DataTables::resolveReferences();
        // Looked up after the reload and the resolving, so it shows this case's cell. The row is
        // declared before the character that is built on its address and therefore outlives it.
        const ObjectRow tower = rowOf(16, "tower");
        EXPECT_EQ(tower.hasAttack, c.hasAttack);
        EXPECT_EQ(tower.isStaticCharacter(), c.isStatic);
        CharacterObject character(&tower);
        EXPECT_EQ(character.isStatic, c.isStatic);
    }
}

// Records of objects made from the sample rows: a placed object whose row gives its tile sends the tile's
// corner without height; a standing character whose row has a heading sends its facing, one without none.
TEST_F(SnapshotRowColumnsTest, TheLoadedColumnsShapeTheRecordsOfTheirObjects) {
    // The cache is declared before the battle and is destroyed after it, so the row pointers held
    // by the battle's objects stay valid for as long as those objects exist. The decoder looks the
    // rows up in the same cache.
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    const ObjectRow* beacon = rows.fromData(DataTables::findInTableView("Beacon", 18, nullptr));
    const ObjectRow* barrier = rows.fromData(DataTables::findInTableView("Barrier", 18, nullptr));
    const ObjectRow* headed = rows.fromData(DataTables::findInTableView("quiet_post", 16, nullptr));
    const ObjectRow* plain = rows.fromData(DataTables::findInTableView("wave_post_0", 16, nullptr));
    ASSERT_TRUE(beacon != nullptr && barrier != nullptr && headed != nullptr && plain != nullptr);
    ASSERT_TRUE(headed->isStaticCharacter() && plain->isStaticCharacter());
    TileKindSet kinds = testKinds();
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, hero));
    battle.placeCharacter(0, hero, 4500, 3600);
    // At tick 300 the intro is over, so the objects are shown because they stand near the player's
    // character and not because the intro shows everything.
    battle.tick = 300;
    std::vector<GameObject*> placed;
    for (const ObjectRow* row : {beacon, barrier}) {
        GameObject* object = createGameObject(row);
        // The y value is one unit short of a tile border, which makes the two ways of sending it
        // differ clearly: 2999 / 300 * 300 gives 2700 for the coarse row, while the exact row
        // keeps 2999.
        object->setPosition(4500, 2999, 40);
        object->team = 0;
        ASSERT_TRUE(battle.objects.add(object));
        placed.push_back(object);
    }
    for (const ObjectRow* row : {headed, plain}) {
        auto* post = static_cast<CharacterObject*>(createGameObject(row));
        post->setPosition(3900, 3000, 0);
        post->team = 0;
        // Both posts get the same angle, so the 0 read back for the second one shows that its row
        // sends no facing.
        post->facingAngle = 135;
        ASSERT_TRUE(battle.objects.add(post));
        placed.push_back(post);
    }
    BattleSnapshot s;
    ASSERT_TRUE(snapshotSeenByFirstPlayer(battle, rows, s));
    // Finds a record by object id, so the test does not rely on the order of the records. The
    // pointer leads into s.objects and holds only while that vector is left alone.
    const auto recordOf = [&](const GameObject* object) -> const ObjectRecord* {
        for (const ObjectRecord& r : s.objects) {
            if (r.id == object->id) {
                return &r;
            }
        }
        return nullptr;
    };
    const ObjectRecord* coarse = recordOf(placed[0]);
    const ObjectRecord* exact = recordOf(placed[1]);
    const ObjectRecord* withHeading = recordOf(placed[2]);
    const ObjectRecord* withoutHeading = recordOf(placed[3]);
    ASSERT_TRUE(coarse != nullptr && exact != nullptr && withHeading != nullptr && withoutHeading != nullptr);
    // x is already a tile corner (15 * 300 = 4500) and stays as it is; y drops to 2700, and the
    // height of 40 is not sent and reads 0.
    EXPECT_EQ(coarse->common.x, 4500);
    EXPECT_EQ(coarse->common.y, 2700);
    EXPECT_EQ(coarse->common.z, 0);
    EXPECT_EQ(exact->common.y, 2999);
    EXPECT_EQ(withHeading->character.facingAngle, 135);
    EXPECT_EQ(withoutHeading->character.facingAngle, 0);
}

} // namespace
} // namespace ql::test
