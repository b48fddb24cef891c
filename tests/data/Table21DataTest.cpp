/*
 * Loads tables 5, 16 and 21 and checks plain cells, cached rows and the lists that table-21 rows
 * build from text cells while references are resolved. Two helpers turn a list into one string, so
 * that order, gaps and amounts are compared together. The last tests cover rebuilding the lists on
 * a second pass and clearing them.
 */
#include <gtest/gtest.h>

#include "EntryRowsTestSupport.h"
#include "data/rows/Table05Data.h"
#include "data/rows/Table21Data.h"

namespace ql::test {
namespace {

class Table21DataTest : public EntryRowsTest {};

// Joins the row names with commas. A name that found no row keeps its place as "-", so
// "knight,-,archer" shows three entries with a gap in the middle.
std::string names(const RowRefList<CharacterData>& list) {
    std::string text;
    for (int i = 0; i < list.count(); ++i) {
        GameData* row = list.rowAt(i);
        if (i > 0) {
            text += ',';
        }
        text += row != nullptr ? row->getName().c_str() : "-";
    }
    return text;
}

// Writes each entry as name=amount/index, for example "gold=5/-1". A null list gives "(no list)"
// and an existing list without entries gives "", so the two states can't be confused.
std::string amounts(const Array<RowAmount*>* list) {
    if (list == nullptr) {
        return "(no list)";
    }
    std::string text;
    for (const RowAmount* entry : *list) {
        if (!text.empty()) {
            text += ',';
        }
        text += entry->row != nullptr ? entry->row->getName().c_str() : "-";
        text += '=';
        text += std::to_string(entry->amount);
        text += '/';
        text += std::to_string(entry->index);
    }
    return text;
}

TEST_F(Table21DataTest, Table5RowsReadTheirCellsAndTwoAreCached) {
    ErrorCounter errors;
    loadAndResolve({5});
    EXPECT_EQ(errors.count(), 0);
    const Table05Data* gold = findInTable5(String("gold"), nullptr);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getText1(), "coins");
    EXPECT_FALSE(gold->getFlag1());
    // Each value takes its own decimal place, so 123 holds only if the three single digits are in
    // the right columns; two swapped cells would give another number.
    EXPECT_EQ(gold->getInt1() * 100 + gold->getInt2() * 10 + gold->getInt3(), 123);
    EXPECT_EQ(gold->getText2(), "gold_icon");
    EXPECT_EQ(gold->getText3(), "gold_label");
    EXPECT_EQ(gold->getRequired(), 100);
    EXPECT_TRUE(gold->getFlag2());
    EXPECT_EQ(gold->getMaximum(), 500);
    EXPECT_FALSE(gold->isSoftCap());
    const Table05Data* gems = findInTable5(String("gems"), nullptr);
    EXPECT_TRUE(gems->getFlag1());
    EXPECT_EQ(gems->getMaximum(), 40);
    EXPECT_TRUE(gems->isSoftCap());
    EXPECT_EQ(gems->getInt1(), 0); // empty cell
    EXPECT_EQ(gems->getText1(), "");

    EXPECT_EQ(nameOf(getCachedTable05RowA()), "cached_001");
    EXPECT_EQ(nameOf(getCachedTable05RowB()), "cached_065");
    // Unloading must also drop the cached pointer, or the getter would hand out a row that is
    // gone.
    DataTables::unloadAll();
    EXPECT_EQ(getCachedTable05RowA(), nullptr);
}

TEST_F(Table21DataTest, CharacterAndAmountListsFollowTheirTexts) {
    ErrorCounter errors;
    loadAndResolve({5, 16, 21});
    EXPECT_EQ(errors.count(), 0); // unknown names are looked up without a requester

    struct Case {
        const char* row;
        const char* characters;
        const char* amounts;
    };
    const Case cases[] = {
        {"pair", "knight,-,archer", "gold=5/-1,gems=7/-1"},
        {"odd", "-", "gold=5/-1"},   // the odd last part is ignored; an empty text is one name, found nowhere
        {"single", "-", ""},         // one part: a list without entries
        {"unknown", "-", "-=3/-1"},  // an unknown row name keeps its amount
    };
    // The amount text is read in pairs of name and number, so a single part makes no entry, yet
    // the list itself exists and prints as "".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const Table21Data* row = findInTable21(String(c.row), nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(names(row->characters), c.characters);
        EXPECT_EQ(amounts(row->getAmounts()), c.amounts);
    }

    const Table21Data* pair = findInTable21(String("pair"), nullptr);
    EXPECT_EQ(names(pair->getCharacterList()), "mage,knight");
    EXPECT_EQ(names(findInTable21(String("odd"), nullptr)->getCharacterList()), "-") << "the empty text's one part";
    EXPECT_EQ(nameOf(pair->getCharacter().row()), "archer");
    EXPECT_EQ(findInTable21(String("odd"), nullptr)->getCharacter().row(), nullptr);
    EXPECT_EQ(pair->getInt1() + pair->getInt2() + pair->getInt4(), 7);
    EXPECT_EQ(pair->getInt6() * 100 + pair->getInt7() * 10 + pair->getInt8(), 678);
}

TEST_F(Table21DataTest, ASecondPassReplacesTheListsCompletely) {
    loadAndResolve({5, 16, 21});
    Table21Data* pair = findInTable21(String("pair"), nullptr);
    const Array<RowAmount*>* first = pair->getAmounts();
    ASSERT_NE(first, nullptr);

    // Resolves again without loading. The lists must be rebuilt, not extended: appending would
    // give "knight,-,archer" twice over.
    DataTables::resolveReferences();
    EXPECT_EQ(names(pair->characters), "knight,-,archer");
    EXPECT_EQ(amounts(pair->getAmounts()), "gold=5/-1,gems=7/-1");

    std::string text = readFile(entryFixture(21));
    // Cuts the fixture at the line of "pair", keeping the headers and the rows before it, so that
    // a new line for the same row can be appended.
    text.resize(text.find("pair,"));
    loadText(21, text + "pair,,,,mage,,,,,,,,,,,,gems;1\n");
    DataTables::resolveReferences();
    // The same object is filled again, and its shorter lists must show nothing of the earlier
    // entries.
    EXPECT_EQ(findInTable21(String("pair"), nullptr), pair);
    EXPECT_EQ(names(pair->characters), "mage");
    EXPECT_EQ(amounts(pair->getAmounts()), "gems=1/-1");

    // Leaves no list at all, unlike the row "single", whose list exists but is empty.
    pair->clearAmounts();
    EXPECT_EQ(pair->getAmounts(), nullptr);
}

TEST(RowAmountListTest, ClearingSkipsNullEntriesAndKeepsTheStorage) {
    Array<RowAmount*> list;
    list.add(new RowAmount(nullptr, 5));
    // A null between two real entries shows that clearing goes on past it.
    list.add(nullptr);
    list.add(new RowAmount(nullptr, 7));
    const int capacity = list.capacity();
    clearRowAmountList(list);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), capacity);
    // Clearing a list that is already empty must be accepted too.
    clearRowAmountList(list);
    EXPECT_EQ(list.count(), 0);
}

} // namespace
} // namespace ql::test
