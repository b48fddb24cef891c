#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleMapSource.h"
#include "battle/LocalBattle.h"
#include "battle/TileMap.h"

#include "../data/BattleRowsTestSupport.h"
#include "BattleTestSupport.h"
#include "battle/BattleSnapshot.h"
#include "battle/BattleUtilities.h"
#include "core/Log.h"
#include "data/rows/CharacterData.h"
#include "data/rows/DataTable03.h"
#include "data/rows/ProjectileData.h"
#include "data/RowFactory.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table27Data.h"

// The battle on rows of the data tables: column roles of table 16 and 27 rows, and a snapshot whose object
// rows are found through the tables.

namespace ql::test {
namespace {

class BattleDataTest : public BattleRowsTest {
protected:
    void SetUp() override {
        BattleRowsTest::SetUp();
        RowFactory::registerRowClass<Table27Data>(27, "Table27Data");
        loadFixtures();
        loadText(27, readFile(sourcePath("content/data/table27.csv")), "table27.csv");
        DataTables::resolveReferences();
    }
};

TEST_F(BattleDataTest, CharacterRowsGiveTheirRolesAndMakeCharacters) {
    const auto* archer = find<CharacterData>(16, "archer");
    ASSERT_NE(archer, nullptr);
    ObjectRowCache rows;
    const ObjectRow* row = rows.fromData(archer);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->table(), 16);
    EXPECT_EQ(row->objectType(), 0);
    EXPECT_EQ(row->hitpoints, archer->getHitpoints());
    EXPECT_EQ(row->speed, archer->getInt2());
    // The fixture's archer names a projectile but deals no damage and names no attack kind: no attack.
    EXPECT_NE(row->projectileId, 0);
    EXPECT_FALSE(row->hasAttack);
    EXPECT_EQ(rows.find(archer->getGlobalId()), row);
    std::unique_ptr<GameObject> object(createGameObject(row));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->objectType(), 0);
    EXPECT_EQ(static_cast<CharacterObject*>(object.get())->hitPoints, 5201);
}

// A kind-12 hit's link damage and value come from the character's first enabled level-3 entry of table 23.
TEST_F(BattleDataTest, TheLinkOfACharacterIsItsFirstEnabledLevelThreeEntry) {
    RowFactory::registerRowClass<Table23Data>(23, "Table23Data");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, CellValues>> entries;
        int32_t damage, value;
    };
    const auto entry = [](const char* param, const char* amount, const char* int1, bool disabled = false) {
        CellValues cells{{"Character", "archer"}, {"Param", param}, {"Amount", amount}, {"Int1", int1}};
        if (disabled) {
            cells["Disabled"] = "TRUE";
        }
        return cells;
    };
    const Case cases[] = {
        {"the level-3 entry", {{"a", entry("1", "900", "9")}, {"b", entry("3", "150", "30")}}, 150, 30},
        {"a disabled one is passed over",
         {{"a", entry("3", "900", "9", true)}, {"b", entry("3", "150", "30")}, {"c", entry("3", "70", "7")}}, 150, 30},
        {"none at level 3",
         {{"a", entry("1", "900", "9")}, {"b", entry("3", "900", "9", true)}, {"c", entry("2", "70", "7")}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadText(23, csvText(Table23Data::sColumns, c.entries), "table23.csv");
        DataTables::resolveReferences();
        const auto* archer = find<CharacterData>(16, "archer");
        ASSERT_NE(archer, nullptr);
        const ObjectRow row = objectRowFromData(*archer);
        EXPECT_EQ(row.linkDamage, c.damage);
        EXPECT_EQ(row.linkEntryValue, c.value);
    }
}

// What a shot's launch reads: the projectile row's speed, fixed flight time and secondary row, and the
// shooter's Int21 as the height of its own shots.
// A projectile row naming a template takes the columns the template supplies wholly from it, its own
// cells of those ignored (as the row class reads them); the other columns are its own.
TEST_F(BattleDataTest, AProjectileRowWithATemplateTakesTheTemplatesInheritedColumns) {
    const auto* heavy = find<ProjectileData>(6, "heavy_arrow");
    ASSERT_NE(heavy, nullptr);
    ASSERT_NE(heavy->getTemplateRow(), nullptr);
    ObjectRowCache rows;
    const ObjectRow* row = rows.fromData(heavy);
    ASSERT_NE(row, nullptr);
    struct Case {
        const char* what;
        int32_t value;
        int32_t expected;
    };
    const Case cases[] = {
        {"Percent1 (own 100, the template's 150)", row->radiusStartPercent, 150},
        {"Flag17 (own FALSE, the template's TRUE)", row->fliesOverWalls ? 1 : 0, 1},
        {"Int12 (own empty, the template's 2)", row->rehitTicks, 2},
        // Every int and flag column comes from the template, these too.
        {"Int5 (own 66, the template's 55)", row->hitRadius, 55},
        {"Flag12 (own TRUE, the template's FALSE)", row->botFlagA ? 1 : 0, 0},
        {"Flag16 (own TRUE, the template's empty)", row->wallBehindShooter ? 1 : 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, c.expected) << c.what;
    }
}

TEST_F(BattleDataTest, LaunchValuesComeFromTheProjectileAndCharacterRows) {
    ObjectRowCache rows;
    const auto* arrow = find<ProjectileData>(6, "arrow");
    const auto* fireball = find<ProjectileData>(6, "fireball");
    const auto* archer = find<CharacterData>(16, "archer");
    ASSERT_TRUE(arrow != nullptr && fireball != nullptr && archer != nullptr);
    ASSERT_NE(arrow->getTable17Row3(), nullptr);
    const ObjectRow* arrowRow = rows.fromData(arrow);
    EXPECT_EQ(arrowRow->flightSpeed, arrow->getInt1());
    EXPECT_EQ(arrowRow->fixedFlightTicks, 0);
    EXPECT_EQ(arrowRow->secondaryShotRowId, arrow->getTable17Row3()->getGlobalId());
    const ObjectRow* fireballRow = rows.fromData(fireball);
    EXPECT_EQ(fireballRow->flightSpeed, 120);
    EXPECT_EQ(fireballRow->fixedFlightTicks, 20);
    EXPECT_EQ(fireballRow->secondaryShotRowId, 0);
    EXPECT_EQ(rows.fromData(archer)->muzzleHeight, archer->getInt21());
}

// The fixed-range flag of a shot's spread is the flight's ArcFlag (inherited from the template), not
// Flag15: with it a spread of 100 deviates the aim by 300 units at any distance, without it by 100 x the
// distance (600) / 300.
TEST_F(BattleDataTest, TheSpreadIsFixedByTheFlightsArcFlag) {
    loadText(6,
             csvText(ProjectileData::columns(),
                     {{"lobbed", {{"Int1", "2000"}, {"Flag6", "TRUE"}, {"ArcFlag", "TRUE"}}},
                      {"lobbed_child", {{"Template", "lobbed"}, {"Int1", "2000"}}},
                      {"flag15_only", {{"Int1", "2000"}, {"Flag6", "TRUE"}, {"Flag15", "TRUE"}}},
                      {"plain", {{"Int1", "2000"}, {"Flag6", "TRUE"}}}}),
             "table06.csv");
    DataTables::resolveReferences();
    const struct {
        const char* name;
        bool fixed;
        int32_t deviation;
    } cases[] = {{"lobbed", true, 300}, {"lobbed_child", true, 300}, {"flag15_only", false, 200}, {"plain", false, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRowCache rows;
        const ObjectRow* shotRow = rows.fromData(find<ProjectileData>(6, c.name));
        ASSERT_NE(shotRow, nullptr);
        EXPECT_EQ(shotRow->fixedSpray, c.fixed);
        TileKindSet kinds = testKinds();
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(21, 33), {}));
        ObjectRow fighterRow = characterRow(1);
        auto* from = static_cast<CharacterObject*>(createGameObject(&fighterRow));
        ASSERT_TRUE(battle.objects.add(from));
        from->setPosition(3000, 3000, 0);
        // Sideways (a quarter turn of the direction to the aim) and at the ground: the deviated point is the aim.
        ProjectileObject* shot = fireProjectile(-1, -1, from, *from, shotRow, 3000, 3600, 50, 0, 100, true, 0, battle, 0, 1);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->aimX, 3000 - c.deviation);
        EXPECT_EQ(shot->aimY, 3600);
    }
}

TEST_F(BattleDataTest, ThePlacementHeightColumnIsReadWithinItsRange) {
    // The sample characters with their PlacementHeight cells set (the sample leaves them empty).
    const struct {
        const char* name;
        const char* cell;
        int32_t height;
    } cases[] = {{"archer", "", 0}, {"knight", "450", 450}, {"mage", "-20", 0}, {"tower", "99999", ObjectRow::kMaxPlacementHeight}};
    std::istringstream sample(readFile(sourcePath("content/data/table16.csv")));
    std::string text;
    size_t column = 0;
    for (std::string line; std::getline(sample, line);) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) {
            cells.push_back(cell);
        }
        if (!line.empty() && line.back() == ',') {
            cells.emplace_back();
        }
        if (text.empty()) {
            column = static_cast<size_t>(std::find(cells.begin(), cells.end(), "PlacementHeight") - cells.begin());
            ASSERT_LT(column, cells.size());
        }
        for (const auto& c : cases) {
            if (!cells.empty() && cells[0] == c.name) {
                cells[column] = c.cell;
            }
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            text += (i > 0 ? "," : "") + cells[i];
        }
        text += "\n";
    }
    loadText(16, text, "table16.csv");
    DataTables::resolveReferences();
    ObjectRowCache rows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* character = find<CharacterData>(16, c.name);
        ASSERT_NE(character, nullptr);
        const ObjectRow* row = rows.fromData(character);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->placementHeight, c.height);
    }
}

TEST_F(BattleDataTest, TileKindsOfTable27BuildTheArena) {
    const TileKindSet kinds = TileKindSet::fromTables();
    ASSERT_GT(kinds.count(), 20);
    EXPECT_EQ(kinds.empty()->symbol, '.');
    const TileKind* wall = kinds.bySymbol('#');
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->isSolidWall());
    EXPECT_TRUE(kinds.bySymbol('w')->isLowObstacle());
    EXPECT_TRUE(kinds.bySymbol('b')->hides);
    EXPECT_TRUE(kinds.bySymbol('x')->destructible);
    TileMap map;
    ASSERT_TRUE(map.load(kinds, meadowText(), {}, 0));
    EXPECT_FALSE(map.isSubTileFree(0, 1, 1, false, false)); // the wall ring
    EXPECT_TRUE(map.getCell(4, 12)->hides);
    EXPECT_EQ(map.teleporterPairs().size(), 2u);
}

TEST_F(BattleDataTest, TheSweepColumnsOfTheSampleProjectilesAndTileKindsAreRead) {
    loadText(16, readFile(sourcePath("content/data/table16.csv")), "table16.csv");
    loadText(6, readFile(sourcePath("content/data/table06.csv")), "table06.csv");
    DataTables::resolveReferences();
    ObjectRowCache rows;
    const ObjectRow* thorn = rows.fromData(find<ProjectileData>(6, "thorn"));
    const auto* tower = find<CharacterData>(16, "tower");
    ASSERT_TRUE(thorn && tower);
    EXPECT_TRUE(thorn->piercing);
    EXPECT_EQ(thorn->rehitTicks, 10);
    EXPECT_EQ(thorn->bonusChargePercent, 20);
    EXPECT_TRUE(thorn->breaksSoftTiles && thorn->deflects && thorn->keepsDamageAtEdge);
    EXPECT_FALSE(thorn->breaksEverything || thorn->fliesOverWalls || thorn->wallBehindShooter);
    EXPECT_EQ(thorn->characterAtAimId, tower->getGlobalId());
    // A shot at the ground is a shot for the point (the character aims it at the point itself).
    const ObjectRow* pod = rows.fromData(find<ProjectileData>(6, "seed_pod"));
    ASSERT_NE(pod, nullptr);
    EXPECT_TRUE(pod->groundTargeted && pod->aimed);
    EXPECT_EQ(pod->minSprayDistance, 600);
    EXPECT_FALSE(thorn->aimed);
    // The snare bolt's second area takes 40 % of the shot; its trap keeps the shot's height through the
    // row it names, as that row does on its own; a trap without the flag does not.
    loadText(17, readFile(sourcePath("content/data/table17.csv")), "table17.csv");
    DataTables::resolveReferences();
    ObjectRowCache areaRows;
    const ObjectRow* snareBolt = areaRows.fromData(find<ProjectileData>(6, "snare_bolt"));
    ASSERT_NE(snareBolt, nullptr);
    EXPECT_EQ(snareBolt->secondAreaPercent, 40);
    EXPECT_EQ(areaRows.fromData(find<ProjectileData>(6, "thorn"))->secondAreaPercent, 0);
    struct AreaCase {
        const char* name;
        int32_t kind;
        bool keepsHeight;
    };
    const AreaCase areaCases[] = {{"snare", 5, true}, {"snare_net", 5, true}, {"knight_fall", 31, false}};
    for (const AreaCase& c : areaCases) {
        SCOPED_TRACE(c.name);
        const ObjectRow* area = areaRows.fromData(find<Table17Data>(17, c.name));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->kind, c.kind);
        EXPECT_EQ(area->keepsShotHeight, c.keepsHeight);
    }
    // The shipping shots leave no character where they end.
    EXPECT_EQ(rows.fromData(find<ProjectileData>(6, "arrow"))->characterAtAimId, 0);
    const TileKindSet kinds = TileKindSet::fromTables();
    const TileKind* hedge = kinds.bySymbol('k');
    const TileKind* pillar = kinds.bySymbol('p');
    ASSERT_TRUE(hedge && pillar);
    EXPECT_TRUE(hedge->soft && !hedge->spreading && !hedge->nearCentre);
    EXPECT_TRUE(pillar->spreading && pillar->nearCentre && !pillar->soft);
    EXPECT_FALSE(kinds.bySymbol('#')->soft || kinds.bySymbol('#')->nearCentre);
}

TEST_F(BattleDataTest, ASnapshotFindsItsRowsThroughTheTables) {
    const auto* archer = find<CharacterData>(16, "archer");
    ASSERT_NE(archer, nullptr);
    const TileKindSet kinds = TileKindSet::fromTables();
    ObjectRowCache writerRows;
    const ObjectRow* row = writerRows.fromData(archer);
    Battle battle(1, 0, 6);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.addPlayer(makePlayer(0, false, row));
    battle.placeCharacter(0, row, 1650, 1650);
    std::vector<BitStream> streams;
    streams.emplace_back(1500);
    battle.step(&streams, nullptr);
    streams[0].reset();
    ObjectRowCache readerRows; // empty: rows come from the tables
    BattleSnapshot s;
    ASSERT_TRUE(decodeBattleSnapshot(streams[0], snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0),
                                     readerRows, s));
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].row->data, archer);
    EXPECT_EQ(s.objects[0].character.hitPoints, 5201);
}

TEST_F(BattleDataTest, ATrapGoingOffBlastsWithTheSampleTrapBlastRow) {
    loadText(17, readFile(sourcePath("content/data/table17.csv")), "table17.csv");
    DataTables::resolveReferences();
    const TileKindSet kinds = TileKindSet::fromTables();
    ObjectRowCache rows; // empty: the blast row comes from the table by its name
    Battle battle(1, 0, 6);
    battle.rowCache = &rows;
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    ASSERT_TRUE(battle.armTrap(-1, 0, 5, 5, 100, 0));
    battle.traps[0].trigger(battle, 80);
    ASSERT_EQ(battle.objects.type2Objects().size(), 1u);
    const auto* blast = static_cast<const GameObjectType2*>(battle.objects.type2Objects()[0]);
    ASSERT_NE(blast->row, nullptr);
    EXPECT_EQ(blast->row->data, find<Table17Data>(17, "trap_blast"));
    EXPECT_TRUE(blast->row->isBlastKind());
    EXPECT_EQ(blast->x, 1650);
    EXPECT_EQ(blast->damage, 80);
}

TEST_F(BattleDataTest, BotCandidatesAreThePlayableRows) {
    const std::vector<BotRowCandidate> candidates = botCandidatesFromTables();
    ASSERT_FALSE(candidates.empty());
    int32_t state = 11;
    const GameData* picked = pickBotCharacterRow(state, false, {}, 1, candidates);
    ASSERT_NE(picked, nullptr);
    const auto* character = dynamic_cast<const CharacterData*>(picked);
    ASSERT_NE(character, nullptr);
    EXPECT_TRUE(character->isTypeCode0());
    EXPECT_FALSE(character->getFlag2());
}

// The game constants of table 3 that the battle reads: the view window (constants 1 to 6) and the mode-7
// charge scale (constant 7).
class BattleConstantsTest : public BattleRowsTest {
protected:
    void SetUp() override {
        BattleRowsTest::SetUp();
        RowFactory::registerRowClass<Table03Data>(3, "Table03Data");
        RowFactory::registerTableClass(3, &DataTable03::createTable, "DataTable03");
    }
    void TearDown() override {
        BattleRowsTest::TearDown();
        viewWindowSettings() = ViewWindowSettings{};
    }
    // The sample constants with the first seven replaced.
    static std::string constants(const std::vector<int>& values) {
        std::string text = readFile(sourcePath("content/data/table03.csv"));
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string name = "Constant0" + std::to_string(i + 1) + ",";
            const size_t at = text.find(name);
            EXPECT_NE(at, std::string::npos) << name;
            const size_t end = text.find('\n', at);
            text.replace(at, end - at, name + "," + std::to_string(values[i]) + ",,,,,");
        }
        return text;
    }
};

TEST_F(BattleConstantsTest, TheViewWindowAndTheMode7ScaleComeFromTableThree) {
    loadText(3, constants({20, 10, 12, 2, 3, 4, 5}), "table03.csv");
    DataTables::resolveReferences();
    const TileKindSet kinds;
    TileMap map;
    map.initBlank(kinds, 50, 50); // 150 sub-tiles each way
    struct Case {
        int32_t at; // units, both ways
        bool mirrored;
        int32_t left, right, top, bottom;
    };
    const Case cases[] = {
        {7500, false, 20, 20, 10, 12}, // the middle: the plain reaches
        {7500, true, 20, 20, 12, 10},  // mirrored: the vertical pairs swap
        {500, false, 7, 33, 9, 16},    // near the first row and column: 20 -/+ (20 - 5 - 2), 10 - (10 - 5 - 4), 12 + (12 - 5 - 3)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << (c.mirrored ? " mirrored" : ""));
        EXPECT_EQ(map.viewExtentLeft(c.at), c.left);
        EXPECT_EQ(map.viewExtentRight(c.at), c.right);
        EXPECT_EQ(map.viewExtentTop(c.at, c.mirrored), c.top);
        EXPECT_EQ(map.viewExtentBottom(c.at, c.mirrored), c.bottom);
    }
    const Battle boss(1, 7, 2);
    EXPECT_EQ(boss.bossChargeScale, 5);
}

TEST_F(BattleConstantsTest, WithoutTableThreeTheViewWindowKeepsItsValues) {
    viewWindowSettings().horizontalReach = 17;
    TileMap map;
    map.initBlank(TileKindSet(), 50, 50);
    EXPECT_EQ(map.viewExtentRight(7500), 17);
    EXPECT_EQ(Battle(1, 7, 2).bossChargeScale, 10);
}

TEST_F(BattleDataTest, TheEmptyAndTheSpecialKindAreTheCachedTileRows) {
    // A further '.' kind before the cached empty row: the empty kind is still the cached row's.
    std::string text = readFile(sourcePath("content/data/table27.csv"));
    const size_t at = text.find("cached_038,");
    ASSERT_NE(at, std::string::npos);
    const std::string emptyLine = text.substr(at, text.find('\n', at) + 1 - at);
    text.insert(at, "dot" + emptyLine.substr(std::string("cached_038").size()));
    loadText(27, text, "table27.csv");
    DataTables::resolveReferences();
    const TileKindSet kinds = TileKindSet::fromTables();
    ASSERT_NE(DataTables::getCachedRow38(), nullptr);
    EXPECT_EQ(kinds.empty()->row, DataTables::getCachedRow38());
    EXPECT_EQ(kinds.bySymbol('.')->row->getName(), String("dot"));
    ASSERT_NE(kinds.special(), nullptr);
    EXPECT_EQ(kinds.special()->row, DataTables::getCachedRow39());
    // The special kind is what the nearness query looks for.
    TileMap map;
    ASSERT_TRUE(map.load(kinds, ".....\n..#..\n.....\n", {}, 0));
    EXPECT_TRUE(map.isSpecialTileNear(kinds.special(), 0, 1, 3, 17));
    EXPECT_FALSE(map.isSpecialTileNear(kinds.special(), 0, 1, 2, 17));
}

// Tables whose rows are not of the class the battle reads give no rows: a row is never read as another class.
TEST_F(BattleRowsTest, TablesOfAnotherRowClassGiveNoRows) {
    RowFactory::clearRegistrations();
    loadFixture(16, "table16.csv");
    loadText(27, readFile(sourcePath("content/data/table27.csv")), "table27.csv");
    DataTables::resolveReferences();
    DataTable* characters = DataTables::getTable(16);
    ASSERT_NE(characters, nullptr);
    ASSERT_GT(characters->rowCount(), 0);
    EXPECT_TRUE(botCandidatesFromTables().empty());
    EXPECT_EQ(TileKindSet::fromTables().count(), 1); // only the empty kind
    const ObjectRow plain = objectRowFromData(*characters->rowAt(0));
    EXPECT_EQ(plain.globalId, characters->rowAt(0)->getGlobalId());
    EXPECT_FALSE(plain.hasAttack);
    EXPECT_EQ(plain.hitpoints, 0);
}

} // namespace
// A layout with two 'Q' cells has two route layers, rows of table 19 named after it; a missing one is left
// out, and the map walks the waypoints of those that came.
TEST_F(BattleRowsTest, RouteLayersOfALayoutComeFromItsNamedRows) {
    loadText(19, "Name,Layout\nString,String\n"
                 "arena_route_0,0..\n,.1.\n,..3\n"
                 "arena_route_1,...\n,...\n,...\n"
                 "other_route_0,012\n,...\n,...\n",
             "table19.csv");
    DataTables::resolveReferences();
    const std::string layout = "Q..\n...\n..Q\n";
    const struct {
        const char* name;
        std::string text;
        size_t layers;
    } cases[] = {{"arena", layout, 2}, {"other", layout, 1}, {"arena", "...\n...\n...\n", 0}, {"missing", layout, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(loadRouteLayers(String(c.name), c.text).size(), c.layers) << c.name;
    }
    const std::vector<std::string> layers = loadRouteLayers(String("arena"), layout);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], "0..\n.1.\n..3\n");
    TileKindSet kinds;
    TileMap map;
    ASSERT_TRUE(map.load(kinds, layout, std::vector<std::string_view>(layers.begin(), layers.end()), 0));
    ASSERT_EQ(map.routeCount(), 2);
    EXPECT_EQ(map.route(0).size(), 2u); // 0 and 1; 3 follows no 2
    EXPECT_TRUE(map.route(1).empty());
}

} // namespace ql::test

namespace ql::test {
namespace {

std::vector<std::string>& layoutExtrasReports() {
    static std::vector<std::string> reports;
    return reports;
}

// Column 2 of a layout row holds its extras with ' for '"'; the battle reads them with the row, keeps
// them with the map's layout, and reports a text it cannot read (adding nothing for it).
TEST_F(BattleRowsTest, ALayoutRowsExtrasAreReadWithItAndAMalformedTextIsReported) {
    loadText(19, "Name,Layout,Extras\nString,String,String\n"
                 "built_in_layout,...,\"{'extras':[{'x':1,'y':0,'link':6,'v2':7},{'x':2,'y':0,'link':9}]}\"\n"
                 "marked,...,\"{`extras`:[{`x`:0,`y`:0,`v3`:4}]}\"\n"
                 "plain,...,\n"
                 "broken,...,\"{'extras':[{'x':1\"\n"
                 "unlisted,...,\"{'other':[]}\"\n"
                 "twice,...,\"{'extras':[{'x':0,'y':0},{'x':0,'y':0,'link':3}]}\"\n"
                 "cellless,...,\"{'extras':[{'link':3}]}\"\n",
             "table19.csv");
    DataTables::resolveReferences();
    struct Case {
        const char* name;
        std::vector<MapLayoutExtra> extras;
        size_t reports;
    };
    const Case cases[] = {
        {"built_in_layout", {{1, 0, 6, 7, -1}, {2, 0, 9, -1, -1}}, 0},
        {"marked", {{0, 0, -1, -1, 4}}, 0},
        {"plain", {}, 0},
        {"missing", {}, 0},
        {"broken", {}, 1},
        {"unlisted", {}, 1},
        {"twice", {{0, 0, -1, -1, -1}, {0, 0, 3, -1, -1}}, 1}, // the second is kept all the same
        {"cellless", {{-1, -1, 3, -1, -1}}, 1},
    };
    const ErrorHook previous = errorHook();
    setErrorHook([](const char* text) { layoutExtrasReports().emplace_back(text != nullptr ? text : ""); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layoutExtrasReports().clear();
        std::vector<MapLayoutExtra> extras;
        readLayoutExtrasOfName(String(c.name), extras);
        EXPECT_EQ(layoutExtrasReports().size(), c.reports);
        ASSERT_EQ(extras.size(), c.extras.size());
        for (size_t i = 0; i < extras.size(); ++i) {
            const MapLayoutExtra& e = extras[i];
            const MapLayoutExtra& want = c.extras[i];
            EXPECT_EQ(std::vector<int32_t>({e.column, e.row, e.value1, e.value2, e.value3}),
                      std::vector<int32_t>({want.column, want.row, want.value1, want.value2, want.value3}));
        }
    }
    setErrorHook(previous);
    // The map of the fixed layout name keeps its row's extras.
    const TileKindSet kinds = TileKindSet::fromTables();
    Battle battle(4, 0, 2);
    ASSERT_TRUE(battle.loadTileMap(kinds, 2, 0, 0));
    ASSERT_EQ(battle.tileMap.layout().extras().size(), 2u);
    EXPECT_EQ(battle.tileMap.layout().extras()[1].value1, 9);
}

} // namespace
} // namespace ql::test
