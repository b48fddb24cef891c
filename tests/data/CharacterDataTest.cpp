#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleRowsTestSupport.h"
#include "data/MistypedColumnReads.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

namespace ql::test {
namespace {

class CharacterDataTest : public BattleRowsTest {
protected:
    void TearDown() override {
        debugBattleSwitch = false;
        BattleRowsTest::TearDown();
    }
    static CharacterData* character(const char* name) { return find<CharacterData>(16, name); }
};

TEST_F(CharacterDataTest, FixtureLoadsWithTheExpectedReports) {
    ErrorCounter errors;
    loadFixtures();
    EXPECT_EQ(errors.count(), kFixtureErrors);
    EXPECT_EQ(DataTables::getTable(16)->rowCount(), 4);
}

TEST_F(CharacterDataTest, CellsBecomeMembersAndCodes) {
    loadFixtures();
    struct Case {
        const char* name;
        int32_t typeCode, keyword1, keyword2, int5Ticks;
        bool large, huge, type7Huge;
        float percent1, percent2;
    };
    const Case cases[] = {
        {"archer", 16, 2, 2, 2, true, false, false, 1.5f, 1.5f},  // Percent2 0 falls back to Percent1
        {"knight", 0, 0, 0, -2, true, true, false, 0.4f, 0.6f},   // -125 ms truncates toward zero
        {"golem", 7, 4, 0, 0, true, true, true, 0.0f, 0.0f},
        {"wisp", 0, 0, 0, 0, false, false, false, 0.0f, 0.0f},     // "hero" is not "Hero": reported, 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterData* row = character(c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getTypeCode(), c.typeCode);
        EXPECT_EQ(row->getKeyword1Code(), c.keyword1);
        EXPECT_EQ(row->getKeyword2Code(), c.keyword2);
        EXPECT_EQ(row->getInt5Ticks(), c.int5Ticks);
        EXPECT_EQ(row->hasLargeHitpoints(), c.large);
        EXPECT_EQ(row->hasHugeHitpoints(), c.huge);
        EXPECT_EQ(row->isTypeCode7WithHugeHitpoints(), c.type7Huge);
        EXPECT_FLOAT_EQ(row->getPercent1(), c.percent1);
        EXPECT_FLOAT_EQ(row->getPercent2(), c.percent2);
    }

    const CharacterData* archer = character("archer");
    EXPECT_FLOAT_EQ(archer->getPercent3(), 0.25f);
    EXPECT_FLOAT_EQ(archer->getFactor(1), 0.5f);
    EXPECT_FLOAT_EQ(archer->getFactor(2), 2.0f);
    EXPECT_FLOAT_EQ(archer->getFactor(3), 0.0f); // an empty cell reads 0, not the reset value 1.0
    EXPECT_FLOAT_EQ(archer->getFactor(8), 0.0f);
    EXPECT_FLOAT_EQ(archer->getFactor8(), 2.5f);
    EXPECT_FLOAT_EQ(archer->getInt12AsFloat(), 7.0f);
    EXPECT_FLOAT_EQ(archer->getInt13AsFloat(), -2.0f);
    EXPECT_FLOAT_EQ(archer->getInt17AsFloat(), 17.0f);
    EXPECT_EQ(archer->getInt1(), 11);
    EXPECT_EQ(archer->getInt8(), 12);
    EXPECT_EQ(archer->getInt9(), 13);
    EXPECT_EQ(archer->getInt21(), 40);
    EXPECT_EQ(archer->getInt47(), 9);
    EXPECT_EQ(archer->getInt48(), 0); // an empty cell: 0 after resolution (-1 only before)
    EXPECT_EQ(archer->getInt2(), 2);
    EXPECT_EQ(archer->getHitpoints(), 5201);
    EXPECT_EQ(archer->getInt25OrDefault(), 100);
    EXPECT_EQ(character("knight")->getInt25OrDefault(), 120);
    EXPECT_EQ(archer->getInt36(), 36);
    EXPECT_EQ(archer->getText1(), "Archer");
    EXPECT_EQ(archer->getText5(), "bow");
    EXPECT_TRUE(archer->getFlag3());
    EXPECT_TRUE(archer->getFlag13());
    EXPECT_TRUE(archer->specialFlag());
    EXPECT_FALSE(character("knight")->specialFlag());
    EXPECT_EQ(archer->getNameString(), "Character 'archer'");
}

TEST_F(CharacterDataTest, ADisplayScaleKindReadsItsFactorAndAFactorThatIsNotPositiveCountsAsOne) {
    loadFixtures();
    const CharacterData* archer = character("archer"); // Factor1 0.5, Factor2 2.0, the others empty (0)
    const std::pair<int, float> cases[] = {
        {0, 1.0f},  // no scale
        {1, 0.5f},  // factor 1
        {2, 2.0f},  // factor 2
        {3, 1.0f},  // factor 6: 0
        {7, 1.0f},  // factor 7: 0
        {8, 1.0f},  // no such kind
        {-1, 1.0f}, // no such kind
    };
    for (const auto& [kind, scale] : cases) {
        EXPECT_FLOAT_EQ(archer->displayScaleOfKind(kind), scale) << kind;
    }
}

TEST_F(CharacterDataTest, HitpointThresholdsAndTheDebugSwitch) {
    debugBattleSwitch = true;
    loadFixtures();
    // wisp has 5200 hit points: large only through the switch.
    EXPECT_TRUE(character("wisp")->hasLargeHitpoints());
    debugBattleSwitch = false;
    DataTables::resolveReferences();
    EXPECT_FALSE(character("wisp")->hasLargeHitpoints());
    EXPECT_TRUE(character("archer")->hasLargeHitpoints()); // 5201
}

TEST_F(CharacterDataTest, ReferencesResolveByName) {
    loadFixtures();
    const CharacterData* archer = character("archer");
    ASSERT_NE(archer->getProjectile(), nullptr);
    EXPECT_EQ(archer->getProjectile(), find<ProjectileData>(6, "arrow"));
    EXPECT_EQ(archer->getLinkedCharacter(), character("knight"));
    EXPECT_EQ(nameOf(archer->getTable17Row1()), "smoke");
    EXPECT_EQ(archer->getTable17Row2(), nullptr);
    // Tables 4 and 7 hold plain rows in this test: found by name, without a typed pointer.
    EXPECT_EQ(nameOf(archer->getTable04Row4().row()), "hit");
    EXPECT_EQ(nameOf(archer->getTable04Row(8).row()), "roar");
    EXPECT_EQ(nameOf(archer->getTable07Row(1).row()), "spark");
    EXPECT_EQ(nameOf(archer->getTable07Row(15).row()), "glow");
    EXPECT_EQ(archer->getTable07Row(16).row(), nullptr);
    EXPECT_EQ(archer->getTable04Row(0).row(), nullptr);
    // Table 74 does not exist: no row, no report.
    EXPECT_FALSE(character("golem")->getTable74Row().isSet());
    EXPECT_EQ(character("wisp")->getProjectile(), nullptr);
}

TEST_F(CharacterDataTest, KindAndTypeTests) {
    loadFixtures();
    const CharacterData* archer = character("archer");
    const CharacterData* knight = character("knight");
    const CharacterData* golem = character("golem");
    const CharacterData* wisp = character("wisp");
    // The projectile's flag17 decides when there is a projectile; else Kind 6 with a negative KindValue.
    EXPECT_TRUE(archer->hasProjectileFlagOrNegativeKindValue());
    EXPECT_FALSE(wisp->hasProjectileFlagOrNegativeKindValue()); // Kind 6, KindValue 1
    EXPECT_FALSE(knight->hasProjectileFlagOrNegativeKindValue());
    EXPECT_TRUE(knight->testTypeOrKind()); // Kind 13, KindValue 2
    EXPECT_FALSE(archer->testTypeOrKind());
    EXPECT_TRUE(knight->hasInt6OrKeyword1());
    EXPECT_TRUE(archer->hasInt6OrKeyword1()); // keyword1 Dash
    EXPECT_FALSE(wisp->hasInt6OrKeyword1());
    EXPECT_TRUE(golem->isKind2Or7());
    EXPECT_FALSE(archer->isKind2Or7());
    EXPECT_TRUE(knight->isTypeCode0());
    EXPECT_TRUE(knight->isIntFieldZero());
    EXPECT_TRUE(golem->isTypeCode7());
    EXPECT_FALSE(golem->isIntFieldZero());
}

TEST_F(CharacterDataTest, ItemDependentValuesWithoutAnItem) {
    loadFixtures();
    const CharacterData* archer = character("archer");
    // Without an item (or a partner) the row's own values; the item forms compile against the item classes.
    EXPECT_EQ(archer->getKeyword2CodeFor<Table29Data>(nullptr), 2);
    EXPECT_EQ(archer->getInt36For<Table29Data>(nullptr), 36);
}

TEST_F(CharacterDataTest, ScaledAmount) {
    loadFixtures();
    const CharacterData* knight = character("knight"); // type 0
    const CharacterData* golem = character("golem");   // type 7 with huge hit points
    const CharacterData* archer = character("archer"); // type 16
    struct Case {
        const char* name;
        const CharacterData* row;
        int32_t amount, fallback;
        bool full;
        int32_t bonus, malus, floor;
        int32_t current, maximum, reference, mode, side;
        int32_t result;
    };
    const Case cases[] = {
        // 50 × 200 / 100 + 0.5 = 100.5 → 100, plus 10 %.
        {"full measure", knight, 200, 0, true, 10, 0, 0, 10, 10, 50, 0, 0, 110},
        // measure = 50 × 5 / 10 = 25: 25 × 200 / 100 + 0.5 → 50.
        {"current share", knight, 200, 0, false, 0, 0, 0, 5, 10, 50, 0, 0, 50},
        {"no maximum", knight, 200, 0, false, 0, 0, 0, 5, 0, 50, 0, 0, 0},
        {"malus", knight, 100, 0, true, 0, 50, 0, 0, 0, 80, 0, 0, 40},
        // The floor, raised by 20 % then lowered by 10 %: 100 → 120 → 108, larger than 50.
        {"floor wins", knight, 100, 0, true, 20, 10, 100, 0, 0, 50, 0, 0, 108},
        {"mode 7 side 1", knight, 200, 70, true, 0, 0, 30, 0, 0, 50, 7, 1, 70},
        {"mode 7 side 0", knight, 200, 70, true, 0, 0, 30, 0, 0, 50, 7, 0, 100},
        {"other type", archer, 999, 5, true, 0, 0, 30, 0, 0, 50, 0, 0, 30},
        {"type 7, huge", golem, 999, 12, true, 0, 0, 3, 0, 0, 50, 0, 0, 12},
        {"no row", nullptr, 999, 12, true, 0, 0, 3, 0, 0, 50, 0, 0, 12},
    };
    for (const Case& c : cases) {
        ScaledAmountSubject subject{c.row, c.current, c.maximum, c.reference, c.mode, c.side};
        EXPECT_EQ(CharacterData::scaledAmount(c.amount, c.fallback, c.full, c.bonus, c.malus, c.floor, subject),
                  c.result)
            << c.name;
    }
}

TEST_F(CharacterDataTest, BrokenCellsAreReportedAndReadAsDefaults) {
    loadFixture(6, "table06.csv");
    ErrorCounter errors;
    loadFixture(16, "table16_broken.csv");
    DataTables::resolveReferences();
    // ghost: Kind and RequiredColumn1 missing (Hitpoints is only required to exist: its text column reads 0,
    // and that read is reported once, naming the column, the table and the row), the type "Phantom" unknown,
    // the projectile
    // "nowhere" not found. Table 6: arrow's character "archer" and dud's template "nothing" not found (the
    // references into tables 7, 17 and 18, which are not loaded here, give none without a report).
    const CharacterData* ghost = character("ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getTypeCode(), 0);
    EXPECT_EQ(ghost->getHitpoints(), 0); // a text column read as Int
    EXPECT_EQ(ghost->getKind(), 0);
    EXPECT_EQ(ghost->getProjectile(), nullptr);
    EXPECT_EQ(ghost->getInt2(), 5);
    EXPECT_EQ(errors.count(), 4 + 2 + 1);
    ASSERT_FALSE(mistypedColumnReads().empty());
    EXPECT_EQ(describeMistypedRead(mistypedColumnReads().back()),
              String("table 16 (table16_broken.csv): column 'Hitpoints' holds String but is read as Int: row 'ghost' "
                     "reads the empty value"));
}

TEST_F(CharacterDataTest, ReloadKeepsTheKeywordCodesButNotWhatTheNewCellsNoLongerGive) {
    loadFixtures();
    CharacterData* archer = character("archer");
    ASSERT_EQ(archer->getTypeCode(), 16);
    ASSERT_NE(archer->getProjectile(), nullptr);
    const int32_t keyword1 = archer->getKeyword1Code();
    const int32_t keyword2 = archer->getKeyword2Code();
    ASSERT_NE(keyword1, 0);
    ASSERT_NE(keyword2, 0);
    // The same file with archer's keyword cells and its projectile changed: unknown keywords leave the
    // codes of the first load (the unknown type is reported), an empty reference clears the projectile.
    std::string text = battleFixture("table16.csv");
    for (const char* from : {"Hero", "Dash", "Right", ",arrow,"}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        const std::string to = from[0] == ',' ? ",," : std::string("Nothing");
        text.replace(at, std::string(from).size(), to);
    }
    loadText(16, text, "table16.csv");
    ErrorCounter errors;
    DataTables::resolveReferences();
    ASSERT_EQ(character("archer"), archer);
    EXPECT_GE(errors.count(), 1);
    EXPECT_EQ(archer->getTypeCode(), 16);
    EXPECT_EQ(archer->getKeyword1Code(), keyword1);
    EXPECT_EQ(archer->getKeyword2Code(), keyword2);
    EXPECT_EQ(archer->getProjectile(), nullptr);
    EXPECT_TRUE(archer->hasProjectileFlagOrNegativeKindValue()); // now from Kind 6, KindValue -1
}

TEST_F(CharacterDataTest, ColumnsReadForEachRowAreReportedForEachRow) {
    // The errors of resolving tables 4, 7 and 6 with table 16 made from `text`.
    const auto errorsWithTable16 = [](const std::string& text) {
        resetAll();
        registerBattleRowClasses();
        ErrorCounter errors;
        loadFixture(4, "table04.csv");
        loadFixture(7, "table07.csv");
        loadFixture(6, "table06.csv");
        loadText(16, text, "table16.csv");
        DataTables::resolveReferences();
        return errors.count();
    };
    const std::string text = battleFixture("table16.csv");
    const int base = errorsWithTable16(text);
    const int rows = DataTables::getTable(16)->rowCount();
    ASSERT_GT(rows, 1);
    struct Case {
        const char* column;
        int more;
    };
    const Case cases[] = {
        {"Flag13", rows},          // looked up by name for each row
        {"RequiredColumn1", rows}, // its absence reported for each row
        {"Percent1", 2},           // looked up twice by the loader
        {"Factor1", 2},
        {"Int9", 1},               // an ordinary column: once per load
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorsWithTable16(withoutColumns(text, {c.column})), base + c.more) << c.column;
    }
    ASSERT_TRUE(character("archer")->getFlag13());
    errorsWithTable16(withoutColumns(text, {"Flag13"}));
    EXPECT_FALSE(character("archer")->getFlag13()); // a missing column reads false
}

TEST_F(CharacterDataTest, RowClassesKeepTheirRowPartFirst) {
    loadFixtures();
    EXPECT_TRUE(isRowCastExact(*character("archer")));
    EXPECT_TRUE(isRowCastExact(*find<ProjectileData>(6, "arrow")));
    EXPECT_TRUE(isRowCastExact(*find<Table17Data>(17, "smoke")));
    EXPECT_TRUE(isRowCastExact(*find<Table18Data>(18, "Gate")));
}

// Table 16 made of copies of the knight (type code 0, kind 13) with one cell changed each.
std::string selectableRowsTable(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    auto split = [](const std::string& line) {
        std::vector<std::string> cells;
        size_t from = 0;
        for (;;) {
            const size_t comma = line.find(',', from);
            cells.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) {
                return cells;
            }
            from = comma + 1;
        }
    };
    const std::vector<std::string> header = split(lines[0]);
    auto column = [&](const char* name) {
        for (size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) {
                return i;
            }
        }
        ADD_FAILURE() << name;
        return size_t{0};
    };
    std::vector<std::string> knight;
    for (const std::string& line : lines) {
        if (line.rfind("knight,", 0) == 0) {
            knight = split(line);
        }
    }
    EXPECT_FALSE(knight.empty());
    struct Change {
        const char* name;
        const char* column;
        const char* value;
    };
    const Change changes[] = {
        {"flagged", "Flag2", "TRUE"}, {"plain1", "Name", "plain1"}, {"kind7", "Kind", "7"},
        {"plain3", "Name", "plain3"}, {"structure", "TypeKeyword", "Structure"},
    };
    std::string out = lines[0] + "\n" + lines[1] + "\n";
    for (const Change& change : changes) {
        std::vector<std::string> cells = knight;
        cells[column("Name")] = change.name;
        cells[column(change.column)] = change.value;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += cells[i];
        }
        out += "\n";
    }
    return out;
}

TEST_F(CharacterDataTest, SelectableRowsAreCountedInRowOrder) {
    loadFixtures();
    loadText(16, selectableRowsTable(battleFixture("table16.csv")), "table16.csv");
    DataTables::resolveReferences();
    ASSERT_EQ(DataTables::getTable(16)->rowCount(), 5);
    const struct {
        const char* row;
        bool selectable;
    } rows[] = {{"flagged", false}, {"plain1", true}, {"kind7", false}, {"plain3", true}, {"structure", false}};
    for (const auto& c : rows) {
        SCOPED_TRACE(c.row);
        ASSERT_NE(character(c.row), nullptr);
        EXPECT_EQ(character(c.row)->isSelectable(), c.selectable);
    }
    const struct {
        int n;
        const char* row; // null: none
    } picks[] = {{0, "plain1"}, {1, "plain3"}, {2, nullptr}, {-1, nullptr}};
    for (const auto& c : picks) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(findSelectableCharacterRow(c.n), c.row != nullptr ? character(c.row) : nullptr);
    }
}

TEST_F(CharacterDataTest, NoSelectableRowWithoutTheTable) {
    EXPECT_EQ(findSelectableCharacterRow(0), nullptr);
}

} // namespace
} // namespace ql::test
