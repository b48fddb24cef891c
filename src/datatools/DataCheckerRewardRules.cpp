// The rules that look at rewards: table 39 (reward rows, row by row and as a whole), table 73 (level rows,
// with the reward of every level for every playable character), and the use of the music rows.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/RewardEntry.h"
#include "data/RowRefs.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table41Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table73Data.h"
#include "data/rows/Table74Data.h"
#include "data/rows/Table76Data.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRules.h"
#include "datatools/DataCheckerRulesSupport.h"
#include "datatools/DataCheckerRulesTexts.h"
#include "datatools/DataCheckerTexts.h"
#include "files/VirtualFileSystem.h"

namespace ql {

using namespace rule_support;
using namespace rule_texts;

namespace {

// Checks rewards and music across several tables and adds a message for each broken rule. Table-39
// rows are tested one by one with facts gathered from the whole table, and a separate function
// compares the highest levels and counts rows per level. Table-73 rows are tested with their
// predecessor, and the reward of each later level is worked out for the playable characters
// through findLevelReward. That uses the function kept in this static slot, or levelRewardStandIn
// while the slot is null. The two music functions first collect which table-12 rows are in use and
// then judge each row by that.
LevelRewardFunction& levelRewardFunction() {
    static LevelRewardFunction function = nullptr;
    return function;
}

// What the table-39 rule needs of the whole table, gathered once per pass: the highest kind-9 level and,
// for each (kind, table-52 row index), the rows (in row order) whose first reward is that table-52 row.
struct Table39Pass {
    int32_t maxLevel9 = 0;
    std::map<std::pair<int32_t, int32_t>, std::vector<int>> firstTable52Rewards;
};

// Walks table 39 once, so that the row checks can look up duplicates instead of scanning the table
// again for each reward. If the table is missing, the map stays empty.
void buildTable39Pass(Table39Pass& pass) {
    pass.maxLevel9 = maxTable39Int7(9);
    const DataTable* table = tableOf<Table39Data>(39);
    const int count = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < count; ++i) {
        const Table39Data* row = typedRowAt<Table39Data>(*table, i);
        // Just the reward at position 0 is indexed; a table-52 reward further down the list
        // doesn't enter the map.
        const RewardEntry* first = row != nullptr && row->rewards ? row->rewards->at(0) : nullptr;
        if (first != nullptr && first->type == Table39Data::kRewardTable52Row) {
            // If rows 4 and 9 are both of kind 9 and start with table-52 row 12, the key {9, 12}
            // holds the list 4, 9.
            pass.firstTable52Rewards[{row->int1, first->extra}].push_back(i);
        }
    }
}

// The type rules of kinds 9 and 10 for one reward.
void checkEventReward(DataChecker& checker, const Table39Data& row, const RewardEntry& entry, int32_t level,
                      int32_t maxLevel9) {
    const String label = checker.describeRow(&row);
    // These types are allowed up to a fixed highest level; the types in the branches below have
    // rules of their own.
    if (isOneOf(entry.type, {0, 6, 10, 14, 15, 40})) {
        if (level > kHighestTypeLevel39) {
            addFormatted(checker, &row, kTable39TypeLevelFormat, level, kHighestTypeLevel39, label.c_str(), entry.type);
        }
    } else if (entry.type == Table39Data::kRewardCharacter || entry.type == Table39Data::kRewardCharacter2) {
        const CharacterData* character = rowAs<CharacterData>(entry.row);
        // A reward that doesn't lead to a character row can't be tested further. The item and
        // table-52 branches leave in the same way.
        if (character == nullptr) {
            return;
        }
        const String characterLabel = checker.describeRow(character);
        if (character->getFlag1()) {
            addFormatted(checker, character, kTable39CharacterFlagFormat, characterLabel.c_str());
        }
        if (const Table23Data* base = findBaseTable23Row(character)) {
            // The base row stores its level one higher than the reward row: a character given at
            // level 4 needs int1 = 5. The message subtracts the 1 again so that both numbers are
            // on the same scale.
            if (base->int1 != level + 1) {
                addFormatted(checker, base, kTable39BaseLevelFormat, characterLabel.c_str(), base->int1 - 1, level);
            }
            // Tested apart from the level, so a 0 on a row of level 4 gives both messages.
            if (base->int1 == 0) {
                addFormatted(checker, base, kTable39BaseZeroFormat, characterLabel.c_str());
            }
        }
    } else if (entry.type == Table39Data::kRewardItem || entry.type == Table39Data::kRewardItem2) {
        const Table29Data* item = rewardItem(entry);
        if (item == nullptr) {
            return;
        }
        const String itemLabel = checker.describeRow(item);
        const GameData* firstListed = item->listedRows.rowAt(0);
        // The first listed row must exist and have the expected name; an item with an empty list
        // is reported as well.
        if (firstListed == nullptr || !(firstListed->getName() == kItemListName39)) {
            addFormatted(checker, item, kTable39ItemListFormat, itemLabel.c_str());
        }
        const int32_t itemKind = Table29Data::sColumns.cellInt(*item, table29_texts::kInt6);
        // Items of a kind other than 7 must come at least four levels before the highest kind-9
        // level. With a highest level of 50, level 46 passes and 47 is reported. The 64-bit
        // subtraction can't overflow on extreme table values.
        if (itemKind != 7 && !(static_cast<int64_t>(maxLevel9) - level > 3)) {
            addFormatted(checker, item, kTable39ItemLevelFormat, itemLabel.c_str());
        }
    } else if (entry.type == Table39Data::kRewardTable52Row) {
        const Table52Data* rewarded = rewardTable52Row(entry);
        if (rewarded == nullptr) {
            return;
        }
        const String rewardedLabel = checker.describeRow(rewarded);
        // Rows that aren't free size need Flag2 when they come at the last level but one or later:
        // from level 49 if the highest is 50. Free-size rows must not have Flag2 at any level.
        if (rewarded->keyword3Code != kFreeSize52) {
            if (static_cast<int64_t>(level) >= static_cast<int64_t>(maxLevel9) - 1 && !rewarded->getFlag2()) {
                addFormatted(checker, rewarded, kTable39Table52LateFormat, rewardedLabel.c_str());
            }
        } else if (rewarded->getFlag2()) {
            addFormatted(checker, rewarded, kTable39Table52FlagFormat, rewardedLabel.c_str());
        }
    }
}

} // namespace

// ---- table 39 ----

void checkTable39Row(DataChecker& checker, const Table39Data& row) {
    // Static so that the table-wide facts outlive one row; the checker and the row tell the cache
    // which pass it is in, and buildTable39Pass fills it.
    static PassCache<Table39Pass> cache;
    const Table39Pass& pass = cache.get(checker, row, buildTable39Pass);
    const String label = checker.describeRow(&row);
    const char* l = label.c_str();
    const int32_t kind = row.int1;
    const int32_t level = row.int7;
    const bool eventKind = kind == 9 || kind == 10;
    // Kinds 9 and 10 may have level 0 only if the optional text column is filled and the name
    // starts with one of two prefixes. A row without a CSV record counts as having no text.
    if (eventKind && level == 0) {
        const CsvRow* record = row.getCsvRow();
        const bool hasText = record != nullptr && !record->getStringByName(kOptionalTextColumn39).isEmpty();
        const bool prefixed =
            row.getName().startsWith(kNamePrefixes39[0]) || row.getName().startsWith(kNamePrefixes39[1]);
        if (!hasText || !prefixed) {
            addFormatted(checker, &row, kTable39LevelFormat, l, kind, level);
        }
    } else if (kind == 11 && level == 0) {
        addFormatted(checker, &row, kTable39LevelFormat, l, kind, level);
    } else if (!eventKind && kind != 11 && level != 0) {
        addFormatted(checker, &row, kTable39NonZeroLevelFormat, l, kind, level, 0);
    }
    // Int9 belongs to kinds 9 and 10; for the rest, kind 11 included, it must hold -1.
    if (!eventKind && row.getInt9() != -1) {
        addFormatted(checker, &row, kTable39Int9Format, l, kind, row.getInt9());
    }
    // What follows looks at single rewards, so a row without a reward list is finished.
    if (!row.rewards) {
        return;
    }
    const int count = row.rewards->count();
    for (int i = 0; i < count; ++i) {
        const RewardEntry* entry = row.rewards->at(i);
        // A gap in the list is reported and skipped, because the tests below use the entry without
        // checking it again.
        if (entry == nullptr) {
            addFormatted(checker, &row, kTable39MissingRewardFormat, l);
            continue;
        }
        if (eventKind) {
            checkEventReward(checker, row, *entry, level, pass.maxLevel9);
        }
        if (kind == 11 && !isOneOf(entry->type, {1, 38, 41})) {
            addFormatted(checker, &row, kTable39Kind11TypeFormat, l, entry->type);
        } else if (kind == 6) {
            // Kind 6 refuses these reward types and, in the next test, more than one reward. Each
            // reward after the first gives a message, so a row with three gives two.
            if (isOneOf(entry->type, {0, 2, 3, 6, 10, 14, 15, 30, 31, 40})) {
                addFormatted(checker, &row, kTable39Kind6TypeFormat, l, entry->type);
            }
            if (i > 0) {
                addFormatted(checker, &row, kTable39Kind6CountFormat, l);
            }
        } else if (kind == 5 && !(entry->type == 11 && entry->value == 0)) {
            addFormatted(checker, &row, kTable39Kind5Format, l, entry->type, entry->value);
        }
        // Looks for rows of the same kind whose first reward is this table-52 row. The entry
        // itself may be at any position in its list.
        if (eventKind && entry->type == Table39Data::kRewardTable52Row) {
            const auto later = pass.firstTable52Rewards.find({kind, entry->extra});
            const DataTable* table = row.getTable();
            if (later == pass.firstTable52Rewards.end() || table == nullptr) {
                continue;
            }
            const Table52Data* rewarded = rewardTable52Row(*entry);
            // The label may be blank, so the duplicate is still reported when the table-52 row
            // can't be found.
            const String rewardedLabel = rewarded != nullptr ? checker.describeRow(rewarded) : String();
            for (int index : later->second) {
                // Only rows further down are named, which leaves out the row itself and avoids
                // telling a pair twice: for rows 4 and 9 that start with the same reward, row 4
                // reports and row 9 stays silent.
                const Table39Data* other =
                    index > row.getRowIndex() ? rowAs<Table39Data>(table->rowAt(index)) : nullptr;
                if (other != nullptr) {
                    addFormatted(checker, &row, kTable39DuplicateFormat, level, row.getInt2(), other->getInt2(),
                                 rewardedLabel.c_str());
                }
            }
        }
    }
}

// Tests table 39 as a whole: kinds 9, 10 and 11 must end at the same level, and each counted level
// must have the fixed number of kind-11 rows. Messages have no row attached, since no single row
// is at fault.
void checkTable39Levels(DataChecker& checker) {
    const DataTable* table = tableOf<Table39Data>(39);
    if (table == nullptr) {
        return;
    }
    const int32_t highest9 = maxTable39Int7(9);
    const int32_t highest10 = maxTable39Int7(10);
    const int32_t highest11 = maxTable39Int7(11);
    if (highest9 != highest10 || highest9 != highest11) {
        addFormatted(checker, nullptr, kTable39HighestLevelsFormat, highest9, highest10, highest11);
    }
    // Ends here when there is no level to count; otherwise the size of the vector below could come
    // out as zero or negative.
    if (highest9 < kFirstCountedLevel39) {
        return;
    }
    int32_t last = highest9;
    // Limits the counted range, so that one absurdly high level can't demand a huge vector or a
    // message for each missing level. The subtraction is done in 64 bits to avoid overflow.
    if (static_cast<int64_t>(highest9) - kFirstCountedLevel39 > kMaxCountedLevelSpan39) {
        last = kFirstCountedLevel39 + kMaxCountedLevelSpan39;
        addFormatted(checker, nullptr, kTable39LevelSpanFormat, highest9, last);
    }
    // One counter per level with both ends included, hence the added 1; a level's place is its
    // distance from the first counted level.
    std::vector<int> counts(static_cast<size_t>(last - kFirstCountedLevel39 + 1), 0);
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        const Table39Data* row = typedRowAt<Table39Data>(*table, i);
        // The range test keeps the index inside the vector; rows beyond a shortened range aren't
        // counted.
        if (row != nullptr && row->int1 == 11 && row->int7 >= kFirstCountedLevel39 && row->int7 <= last) {
            ++counts[static_cast<size_t>(row->int7 - kFirstCountedLevel39)];
        }
    }
    // A level with no rows gets a message of its own, apart from one with the wrong number of
    // rows.
    for (int32_t level = kFirstCountedLevel39; level <= last; ++level) {
        const int count = counts[static_cast<size_t>(level - kFirstCountedLevel39)];
        if (count == 0) {
            addFormatted(checker, nullptr, kTable39LevelAbsentFormat, level);
        } else if (count != kRowsPerCountedLevel39) {
            addFormatted(checker, nullptr, kTable39LevelCountFormat, level, count);
        }
    }
}

// ---- table 73 ----

void checkTable73Row(DataChecker& checker, const Table73Data& row, const Table73Data* previous) {
    const String label = checker.describeRow(&row);
    const char* l = label.c_str();
    const int index = row.getRowIndex();
    const bool first = index == 0;
    const char* levelWord = first ? kFirstLevelWord73 : kLaterLevelWord73;
    const int32_t level = row.getInt1();
    // Levels follow the row order without gaps and start at 1: the row at index 4 must be level 5.
    if (level != index + 1) {
        addFormatted(checker, &row, kTable73LevelFormat, l, level, index + 1);
    }
    const int32_t threshold = row.getThreshold();
    // The first level must start at 0, and each later threshold must be higher than the one
    // before. Equal values are reported as well, so 100 after 100 fails.
    if (first) {
        if (threshold != 0) {
            addFormatted(checker, &row, kTable73FirstThresholdFormat, l, threshold);
        }
    } else if (previous != nullptr && previous->getThreshold() >= threshold) {
        addFormatted(checker, &row, kTable73ThresholdFormat, l, threshold, previous->getThreshold());
    }
    const int32_t int2 = row.getInt2();
    if (int2 < 0) {
        addFormatted(checker, &row, kTable73NegativeInt2Format, l);
    }
    // A negative int2 in the first row gives both this message and the one above.
    if (int2 != 0 && first) {
        addFormatted(checker, &row, kTable73FirstInt2Format, l);
    }
    bool givesListed = false;
    int previousSlot = -1;
    // The slots are visited in the order of kSlotOrder73, which also decides which two slots count
    // as neighbours in the comparison below.
    for (int slot : kSlotOrder73) {
        const int32_t value = row.getSlotValue(slot);
        const int32_t kind = row.getSlotKind(slot);
        // The first level must give nothing, so its slot values must stay below 1 and its kinds
        // must be -1. Later levels must fill each of these slots with a value of at least 1 and a
        // kind.
        if (first ? value >= 1 : value < 1) {
            addFormatted(checker, &row, kTable73SlotValueFormat, l, value, slot, levelWord);
        }
        if (first ? kind != -1 : kind == -1) {
            addFormatted(checker, &row, kTable73SlotKindFormat, l, kind, slot, levelWord);
        }
        // Neighbouring slots of the same kind must not go down: 20 followed by 10 is reported, 20
        // followed by 20 passes. Slots of different kinds aren't compared.
        if (previousSlot >= 0 && kind == row.getSlotKind(previousSlot) && value < row.getSlotValue(previousSlot)) {
            addFormatted(checker, &row, kTable73SlotOrderFormat, l, value, slot, row.getSlotValue(previousSlot),
                         previousSlot);
        }
        givesListed = givesListed || isOneOf(kind, {kInt2SlotKinds73[0], kInt2SlotKinds73[1], kInt2SlotKinds73[2]});
        previousSlot = slot;
    }
    // Works in both directions: int2 must be set when a slot gives one of the three listed kinds,
    // and must be 0 when none does.
    if ((int2 != 0) != givesListed) {
        addFormatted(checker, &row, kTable73Int2Format, l);
    }
    // The first level gives no rewards, so looking one up for each character would only produce
    // false messages.
    if (first) {
        return;
    }
    const DataTable* characters = tableOf<CharacterData>(16);
    const int count = characters != nullptr ? characters->rowCount() : 0;
    for (int i = 0; i < count; ++i) {
        const CharacterData* character = typedRowAt<CharacterData>(*characters, i);
        // Leaves characters that aren't expected to have level rewards out of the lookup: other
        // type codes, kinds 2 or 7, and those with Flag2.
        if (character == nullptr || character->getTypeCode() != 0 || character->isKind2Or7() || character->getFlag2()) {
            continue;
        }
        const GameData* table74Row = character->getTable74Row().row();
        const char* name74 = table74Row != nullptr ? table74Row->getName().c_str() : checker_texts::kNoRowText;
        const char* characterName = character->getName().c_str();
        // The result belongs to this loop and is freed at the end of each turn; null means this
        // character gets nothing at this level.
        const std::unique_ptr<RewardEntry> reward = findLevelReward(*character, level);
        if (!reward) {
            addFormatted(checker, &row, kTable73NoRewardFormat, l, level, characterName, name74);
        } else if (reward->type == kTable28RewardType) {
            // A table-28 reward must lead to an existing row, and that row must have Flag1 set.
            // Other reward types aren't looked into here.
            const Table28Data* entry = rewardTable28Row(*reward);
            if (entry == nullptr) {
                addFormatted(checker, &row, kTable73NoTable28Format, l, level, characterName, name74);
            } else if (!entry->getFlag1()) {
                addFormatted(checker, &row, kTable73Table28FlagFormat, l, level, entry->getName().c_str(),
                             characterName, name74);
            }
        }
    }
}

// ---- music usage ----

void checkMusicUsage(DataChecker& checker) {
    const DataTable* table41 = tableOf<Table41Data>(41);
    const DataTable* table47 = tableOf<Table47Data>(47);
    DataTable* table12 = tableOf<Table12Data>(12);
    const int musicCount = table12 != nullptr ? table12->rowCount() : 0;
    // Per music row: the row index of its last user in table 41 and in table 47 (-1: none), and whether it
    // is one of the fixed rows.
    std::vector<int> users41(static_cast<size_t>(musicCount), -1);
    std::vector<int> users47(static_cast<size_t>(musicCount), -1);
    std::vector<bool> fixed(static_cast<size_t>(musicCount), false);
    auto musicIndex = [&](const GameData* music) {
        // A row of another table has an index too, but it would mark the wrong music, so it counts
        // as no music.
        if (music == nullptr || music->getTable() != table12) {
            return -1;
        }
        const int index = music->getRowIndex();
        return index >= 0 && index < musicCount ? index : -1;
    };

    const int count41 = table41 != nullptr ? table41->rowCount() : 0;
    for (int i = 0; i < count41; ++i) {
        const Table41Data* row = typedRowAt<Table41Data>(*table41, i);
        if (row == nullptr) {
            continue;
        }
        // Missing music is reported even for rows with Flag1 set; that flag just keeps a row from
        // counting as a user.
        if (!row->music.isSet()) {
            addFormatted(checker, nullptr, kMusicUsageNoMusicFormat, row->getName().c_str());
        } else if (!row->getFlag1()) {
            const int index = musicIndex(row->music.row());
            if (index >= 0) {
                // A later user overwrites an earlier one: if rows 3 and 8 use the same music, a
                // message will name row 8.
                users41[static_cast<size_t>(index)] = i;
            }
        }
    }
    const int count47 = table47 != nullptr ? table47->rowCount() : 0;
    for (int i = 0; i < count47; ++i) {
        const Table47Data* row = typedRowAt<Table47Data>(*table47, i);
        if (row != nullptr && row->isFlag1Clear()) {
            const int index = musicIndex(row->music.row());
            if (index >= 0) {
                users47[static_cast<size_t>(index)] = i;
            }
        }
    }
    // Both ends of the range belong to the fixed rows. A cached row that is null or not from table
    // 12 is ignored by musicIndex.
    for (int n = kFirstCachedMusicRow; n <= kLastCachedMusicRow; ++n) {
        const int index = musicIndex(DataTables::getCachedRow(n));
        if (index >= 0) {
            fixed[static_cast<size_t>(index)] = true;
        }
    }
    for (const char* name : kFixedMusicNames) {
        const int index = table12 != nullptr ? musicIndex(table12->findByNameSilent(String(name))) : -1;
        if (index >= 0) {
            fixed[static_cast<size_t>(index)] = true;
        }
    }

    for (int j = 0; j < musicCount; ++j) {
        const Table12Data* music = typedRowAt<Table12Data>(*table12, j);
        // Using music is a fault only when the music is disabled. Such a row can give up to three
        // messages: one for table 41, one for table 47 and one for the fixed use.
        if (music == nullptr || !music->isDisabled()) {
            continue;
        }
        const char* name = music->getName().c_str();
        // An index of 0 or more was stored while walking table 41, so the table is known to exist
        // here; the same holds for table 47 below.
        if (users41[static_cast<size_t>(j)] >= 0) {
            const GameData* user = table41->rowAt(users41[static_cast<size_t>(j)]);
            addFormatted(checker, nullptr, kMusicUsageDisabledFormat, name, user->getName().c_str());
        }
        if (users47[static_cast<size_t>(j)] >= 0) {
            const GameData* user = table47->rowAt(users47[static_cast<size_t>(j)]);
            addFormatted(checker, nullptr, kMapMusicDisabledFormat, name, user->getName().c_str());
        }
        if (fixed[static_cast<size_t>(j)]) {
            addFormatted(checker, nullptr, kMusicUsageDisabledFormat, name, kFixedMusicUserText);
        }
    }
}

// Compares the music rows with the files present. It gathers users from the same sources as
// checkMusicUsage, but needs just a yes or no per row, and then lets table 48 count as a user too.
void checkMusicFiles(DataChecker& checker) {
    const DataTable* table41 = tableOf<Table41Data>(41);
    const DataTable* table47 = tableOf<Table47Data>(47);
    DataTable* table12 = tableOf<Table12Data>(12);
    const int musicCount = table12 != nullptr ? table12->rowCount() : 0;
    // Per music row: whether a table-41 row or a table-47 row with Flag1 clear uses it, or it is one of
    // the fixed rows.
    std::vector<bool> used(static_cast<size_t>(musicCount), false);
    auto markUsed = [&](const GameData* music) {
        if (music != nullptr && music->getTable() == table12) {
            const int index = music->getRowIndex();
            if (index >= 0 && index < musicCount) {
                used[static_cast<size_t>(index)] = true;
            }
        }
    };
    const int count41 = table41 != nullptr ? table41->rowCount() : 0;
    for (int i = 0; i < count41; ++i) {
        const Table41Data* row = typedRowAt<Table41Data>(*table41, i);
        // Rows without music are skipped silently here, as checkMusicUsage already reports them.
        if (row != nullptr && row->music.isSet() && !row->getFlag1()) {
            markUsed(row->music.row());
        }
    }
    const int count47 = table47 != nullptr ? table47->rowCount() : 0;
    for (int i = 0; i < count47; ++i) {
        const Table47Data* row = typedRowAt<Table47Data>(*table47, i);
        if (row != nullptr && row->isFlag1Clear()) {
            markUsed(row->music.row());
        }
    }
    for (int n = kFirstCachedMusicRow; n <= kLastCachedMusicRow; ++n) {
        markUsed(DataTables::getCachedRow(n));
    }
    for (const char* name : kFixedMusicNames) {
        if (table12 != nullptr) {
            markUsed(table12->findByNameSilent(String(name)));
        }
    }

    // A row that nothing uses, no table-48 row names and that is not disabled is reported; a disabled one
    // of those is reported per file still shipped and per file without its alternative form; every other
    // row that is not disabled has each of its files tested.
    const DataTable* table48 = tableOf<Table48Data>(48);
    const int count48 = table48 != nullptr ? table48->rowCount() : 0;
    for (int j = 0; j < musicCount; ++j) {
        const Table12Data* music = typedRowAt<Table12Data>(*table12, j);
        if (music == nullptr) {
            continue;
        }
        bool named = used[static_cast<size_t>(j)];
        // Table 48 is searched only for music not yet known to be used, and the search stops at
        // the first match.
        for (int i = 0; i < count48 && !named; ++i) {
            const Table48Data* mode = typedRowAt<Table48Data>(*table48, i);
            // Table 48 refers to music by name in three texts, so names are compared here and not
            // row indexes.
            named = mode != nullptr && (mode->getText14() == music->getName() || mode->getText15() == music->getName() ||
                                        mode->getBattleMusic() == music->getName());
        }
        const int files = music->getTrackCount();
        if (named) {
            // The disabled test in the condition means that disabled music in use has none of its
            // files tested here; checkMusicUsage is where that use is reported.
            for (int f = 0; f < files && !music->isDisabled(); ++f) {
                const String file = music->getTrackFile(f);
                if (!fileExists(file, false)) {
                    addFormatted(checker, nullptr, kMusicMissingFileFormat, file.c_str());
                }
            }
        } else if (!music->isDisabled()) {
            addFormatted(checker, nullptr, kMusicUnusedFormat, music->getName().c_str());
        } else {
            for (int f = 0; f < files; ++f) {
                const String file = music->getTrackFile(f);
                // Nothing should play this file any more, so its presence is reported. The
                // alternative is tested separately, so one file can give both messages.
                if (fileExists(file, false)) {
                    addFormatted(checker, nullptr, kMusicUnusedFileFormat, file.c_str());
                }
                if (!fileExists(musicAlternativeName(file), false)) {
                    addFormatted(checker, nullptr, kMusicNoAlternativeFormat, file.c_str());
                }
            }
        }
    }
}

// Applies the replacements one after another, each to the result of the one before, so their order
// in the table can change the final name. A name that contains none of the searched texts comes
// back unchanged.
String musicAlternativeName(const String& file) {
    String name = file;
    for (const auto& replacement : kMusicAlternativeReplacements) {
        name = name.replace(String(replacement[0]), String(replacement[1]));
    }
    return name;
}

// ---- level rewards ----

void setLevelRewardFunction(LevelRewardFunction function) {
    levelRewardFunction() = function;
}

std::unique_ptr<RewardEntry> findLevelReward(const CharacterData& character, int32_t level) {
    if (LevelRewardFunction function = levelRewardFunction()) {
        return function(character, level);
    }
    return levelRewardStandIn(character, level);
}

// Works the reward out from the tables: the base row of the character picks a slot column, the
// level picks a table-73 row, and the kind in that cell decides what is given. It returns null if
// any of these is missing.
std::unique_ptr<RewardEntry> levelRewardStandIn(const CharacterData& character, int32_t level) {
    const DataTable* levels = tableOf<Table73Data>(73);
    const Table23Data* base = findBaseTable23Row(&character);
    if (levels == nullptr || base == nullptr) {
        return nullptr;
    }
    // Flag1 of the base row overrides its keyword. A negative keyword index names no column and
    // must not reach the slot getters.
    const int column = base->getFlag1() ? kSpecialRewardColumn : base->keyword1Index;
    if (column < 0) {
        return nullptr;
    }
    const int count = levels->rowCount();
    const Table73Data* row = nullptr;
    // Searches by the stored level and not by the row index, and stops at the first match, so a
    // table with gaps still works and a repeated level uses its first row.
    for (int i = 0; i < count && row == nullptr; ++i) {
        const Table73Data* candidate = typedRowAt<Table73Data>(*levels, i);
        if (candidate != nullptr && candidate->getInt1() == level) {
            row = candidate;
        }
    }
    if (row == nullptr) {
        return nullptr;
    }
    const int32_t kind = row->getSlotKind(column);
    const int32_t amount = row->getSlotValue(column);
    // -1 marks an empty slot, which is a normal case and so returns without an error.
    if (kind == -1) {
        return nullptr;
    }
    // Kinds 0 to 4 give a plain amount, and the kind is the index into kAmountRewardTypes. An
    // amount of 0 or less doesn't pass and ends at the error below.
    if (kind >= 0 && kind < 5 && amount > 0) {
        return std::make_unique<RewardEntry>(kAmountRewardTypes[kind], amount, nullptr, 0);
    }
    if (kind >= 5 && kind <= 7) {
        // The n-th element of the character's list for the kind, n = earlier levels giving that kind.
        int earlier = 0;
        for (int i = 0; i < count; ++i) {
            const Table73Data* other = typedRowAt<Table73Data>(*levels, i);
            // Counts within the same column. If kind 6 is given at levels 2, 5 and 7, the lookup
            // for level 7 finds two earlier ones and takes the element at index 2, the third in
            // the list.
            if (other != nullptr && other->getInt1() < level && other->getSlotKind(column) == kind) {
                ++earlier;
            }
        }
        const Table74Data* lists = character.getTable74Row().get();
        if (lists == nullptr) {
            return nullptr;
        }
        const GameData* element = nullptr;
        int32_t type = 0;
        // Each kind has a list of its own and a reward type to go with it; the slot's amount isn't
        // used for these kinds.
        if (kind == 5) {
            element = lists->getTable28Row(earlier).row();
            type = kTable28RewardType;
        } else if (kind == 6) {
            element = lists->getTable52Row(earlier);
            type = kTable52RewardType;
        } else {
            element = lists->getTable76Row(earlier);
            type = kTable76RewardType;
        }
        // The list has no element for this position, so the character gets nothing here;
        // checkTable73Row then reports the level.
        if (element == nullptr) {
            return nullptr;
        }
        // The entry names its element by row index: a table-28 element as type 25, a table-76 one as type
        // 43, a table-52 one as type 19.
        TypedRowRef ref{type};
        ref.setForKind25(element);
        ref.setForKind43(element);
        // A table-52 element gets its index through RowIndexRef, and this has to be done before
        // the entry is built from ref.
        if (type == kTable52RewardType) {
            RowIndexRef index;
            ref.index = index.setFromRow(element);
        }
        // The entry stands for one piece of the element and carries its row index instead of a
        // pointer to the row.
        return std::make_unique<RewardEntry>(ref.kind, 1, nullptr, ref.index);
    }
    // Reached by kinds outside 0 to 7 and by amount kinds whose amount isn't positive, for example
    // kind 2 with amount 0. The error is reported, and the caller sees no reward.
    reportError(String::format(kBadLevelRewardFormat, kind, character.getName().c_str()));
    return nullptr;
}

} // namespace ql
