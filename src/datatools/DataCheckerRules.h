#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

// The table rules of the data checker (DataChecker.h): per-row checks of thirty tables, the checks over
// a whole table (tables 39, 58, 64 and 75) and the check of how the music rows are used.
//
// Every rule reads the row through its row class and reports through DataChecker::addError; unless a
// rule says otherwise a message is keyed by the checked row and names it with DataChecker::describeRow.
// Clip exports are checked with DataChecker::checkClipExport, always requiring the export. The rules
// change nothing but the checker's collection (and withdraw withheld translation findings where said).
//
// The checker calls runTableRule for every row of every table in row order and runTableLevelRule for
// every table before its rows. Rules that compare a row with the rest of the data (tables 39, 41, 48, 74)
// build what they need once per pass over their table: when they see its first row, or another table,
// row count or checker than the last time. Single-threaded, like the checker.
//
// Parts of the rules stand on code that comes later (the model importer, the arena map generator, the
// character level rewards); see the stand-ins at the end.

namespace ql {

class CharacterData;
class DataChecker;
class GameData;
class Table02Data;
class Table04Data;
class Table12Data;
class Table15Data;
class Table23Data;
class Table28Data;
class Table29Data;
class Table39Data;
class Table41Data;
class Table45Data;
class Table47Data;
class Table48Data;
class Table49Data;
class Table52Data;
class Table54Data;
class Table56Data;
class Table57Data;
class Table62Data;
class Table63Data;
class Table69Data;
class Table70Data;
class Table73Data;
class Table74Data;
class Table75Data;
class Table76Data;
struct RewardEntry;

// ---- dispatch ----

// Runs the row rule of table `tableId` on `row`; `previousRow` is the row read just before it in the same
// table (null for the first). Tables without a row rule, and rows that are not of their table's row class,
// are left alone.
void runTableRule(DataChecker& checker, int tableId, GameData& row, GameData* previousRow);
// Runs the rule over a whole table: 39 (checkTable39Levels), 58 and 64
// (checkOrderedTextRows), 75 (checkTable75Order); nothing for other tables.
void runTableLevelRule(DataChecker& checker, int tableId);

// ---- ordered rows, value ranges and character links ----

// Tables 58 and 64: every row needs a name and a translated text key, and its Ordinal is its 1-based
// position.
void checkOrderedTextRows(DataChecker& checker, int tableId);
// Table 75: a row with the same Int1 as the row before it has Int2 and Int3 at least as large (the first
// row is compared with 0, 0, 0); the first break gives one message under key 0.
void checkTable75Order(DataChecker& checker);
void checkTable75Row(DataChecker& checker, const Table75Data& row);
void checkTable76Row(DataChecker& checker, const Table76Data& row);
void checkTable62Row(DataChecker& checker, const Table62Data& row);
void checkTable63Row(DataChecker& checker, const Table63Data& row);
void checkTable70Row(DataChecker& checker, const Table70Data& row);
void checkCharacterRow(DataChecker& checker, const CharacterData& row);
void checkTable74Row(DataChecker& checker, const Table74Data& row);

// ---- file lists, base rows and clip exports ----

void checkTable04Row(DataChecker& checker, const Table04Data& row);
void checkTable12Row(DataChecker& checker, const Table12Data& row);
void checkTable23Row(DataChecker& checker, const Table23Data& row);
void checkTable41Row(DataChecker& checker, const Table41Data& row);
void checkTable45Row(DataChecker& checker, const Table45Data& row);
void checkTable47Row(DataChecker& checker, const Table47Data& row);
void checkTable49Row(DataChecker& checker, const Table49Data& row);
void checkTable57Row(DataChecker& checker, const Table57Data& row);
void checkTable69Row(DataChecker& checker, const Table69Data& row);

// ---- modes, maps, pairings, categories and level lists ----

void checkTable48Row(DataChecker& checker, const Table48Data& row);
void checkTable52Row(DataChecker& checker, const Table52Data& row);
void checkTable54Row(DataChecker& checker, const Table54Data& row);
void checkTable56Row(DataChecker& checker, const Table56Data& row);
// Table 15 (map rows): the map (table 47) must exist, and unless Flag2 is set the map and the table-48
// row must be enabled; with Flag1 set the map's Text5 must be filled. The tile counts of a generated map
// are not compared yet (no map generator stands here).
void checkTable15Row(DataChecker& checker, const Table15Data& row);

// The map width and height that mode `modeId` needs.
int32_t expectedMapWidth(int32_t modeId);
int32_t expectedMapHeight(int32_t modeId);

// A tile layout: a row of a layout table (19 or 55) whose column 1 holds one text per tile row.
struct TileLayout {
    const GameData* row = nullptr; // null: no layout of that name
    int width = 0;                 // characters of the first line
    int height = 0;                // lines

    explicit operator bool() const { return row != nullptr; }
    // Line r (the empty text outside the lines).
    const String& line(int r) const;
};
// The tables of the layouts: a location's map is checked as a battle builds it (table 19), a pairing's
// layout as the map editor's template it is (table 55); the data holds the same layouts in both.
inline constexpr int32_t kLocationLayoutTable = 19;
inline constexpr int32_t kTemplateLayoutTable = 55;
// The layout named `name` (column 0 of the table, byte-equal); none for an empty name or a miss.
TileLayout findTileLayout(const String& name, int32_t table);
// The cells of the layout (width x height; a short line has fewer) that hold the code point `tile`.
int countTiles(const TileLayout& layout, int32_t tile);
// The layout checks of a location: the layout's cells fill its width x height, and its start and marker
// tiles are those the location's mode needs (a showdown location also needs a mode-9 location of the same
// layout unless it is exempt, Flag2).
void checkLocationLayout(DataChecker& checker, const Table15Data& row);
// A message (keyed by `row`) when the count of `tile` differs from `expected` / is below it.
void checkTileCountExact(DataChecker& checker, const GameData* row, const String& text, const TileLayout& layout,
                         int32_t tile, int expected);
void checkTileCountAtLeast(DataChecker& checker, const GameData* row, const String& text, const TileLayout& layout,
                           int32_t tile, int expected);

// ---- purchase offers and items ----

void checkTable02Row(DataChecker& checker, const Table02Data& row);
void checkTable29Row(DataChecker& checker, const Table29Data& row);

// ---- reward rows and level rows ----

void checkTable39Row(DataChecker& checker, const Table39Data& row);
// `previous` is the row before it in table 73 (null for the first).
void checkTable73Row(DataChecker& checker, const Table73Data& row, const Table73Data* previous);
// Table 39 as a whole: the highest levels of kinds 9, 10 and 11 agree, and every level from 14 to the
// highest kind-9 level has exactly three kind-11 rows. Messages under key 0.
void checkTable39Levels(DataChecker& checker);
// Table 53's battle emotes and pins, once the table names any clip: a row naming a clip names both its
// file and its export, a character's own emote (slot 0) names its character, and each of the panel's slot
// values 2 to 5 has a default row of no character. Row findings under the row, missing defaults under key 0.
void checkEmoteRows(DataChecker& checker);
// Every table-41 row names a music row; a disabled music row that a table-41 row (Flag1 clear) or an
// enabled map uses (the last of each in row order), or that is one of the fixed music rows, gives one
// message per kind of user. Messages under key 0.
void checkMusicUsage(DataChecker& checker);
// The music rows' files, after checkMusicUsage: a row that no table-41 row (Flag1 clear), no enabled map
// and no table-48 row (Text14, Text15) names and that is not a fixed row is reported when it is enabled;
// when disabled, each of its files is reported when it is still shipped and when its alternative form is
// missing. Every other enabled row has each of its files tested. Messages under key 0.
void checkMusicFiles(DataChecker& checker);
// A music file's alternative form (the replacements of kMusicAlternativeReplacements applied in turn).
String musicAlternativeName(const String& file);

// The rows a reward entry stands for: the item of types 4, 24 and 26, the table-52 row and the table-28
// row of type 25, each found by the row index the entry carries (`extra`); null for another type, an
// index outside the table, or a table of another row class.
Table29Data* rewardItem(const RewardEntry& entry);
Table52Data* rewardTable52Row(const RewardEntry& entry);
Table28Data* rewardTable28Row(const RewardEntry& entry);

// ---- stand-ins for code that comes later ----

// What the item rule reads of a model file: each entry's name and how many of its parts are in use.
struct ModelEntrySummary {
    String name;
    int partsInUse = 0;
};
// Reads the entries of the model file at `path` (as table 44 names it); false when it cannot be read.
using ModelSummaryReader = bool (*)(const String& path, std::vector<ModelEntrySummary>& entries);
// Installs the model reader (null: none, the default). Without one the item rule leaves the model files
// unchecked and says so once per pass in the debug log.
void setModelSummaryReader(ModelSummaryReader reader);

// The reward that a character gets at a level (null when there is none).
using LevelRewardFunction = std::unique_ptr<RewardEntry> (*)(const CharacterData& character, int32_t level);
// Installs the level-reward computation of the player model (null restores the stand-in below).
void setLevelRewardFunction(LevelRewardFunction function);
std::unique_ptr<RewardEntry> findLevelReward(const CharacterData& character, int32_t level);
// The checker's own computation: the first table-73 row of that level; the character's reward column
// (6 when its base table-23 entry has Flag1 set, else the entry's Keyword1 index; none without a base
// entry); the row's slot of that column: kinds 0 to 4 give an amount of types 38, 1, 41, 39 and 17,
// kinds 5, 6 and 7 the n-th row of the Table28Rows, Table52Rows and Table76Rows lists of the
// character's table-74 row (types 25, 19 and 43; n = earlier levels giving the same kind in that column).
std::unique_ptr<RewardEntry> levelRewardStandIn(const CharacterData& character, int32_t level);

} // namespace ql
