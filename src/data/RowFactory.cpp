/*
 * Holds two arrays of slots addressed directly by table index, one for row classes and one for
 * table classes. Registration fills a slot once, and the getters read it without any lock, so
 * every registration has to be done before rows are made. An index with no registered row class
 * falls back to GameData, both in the class id and layout lookups and in createDataRow.
 */
#include "data/RowFactory.h"

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTablesTexts.h"
#include "data/GameData.h"

namespace ql {

namespace {

struct RowClassSlot {
    // A null creator marks the slot as free, which is why registration refuses a null creator.
    RowCreator creator = nullptr;
    const void* classId = nullptr;
    const char* className = nullptr;
    // Has no effect while the slot is free, because rowsFinishReferences tests the creator first.
    bool finishesReferences = true;
    RowLayout layout;
};

struct TableClassSlot {
    TableCreator creator = nullptr;
    const char* className = nullptr;
};

RowClassSlot gRowClasses[RowFactory::kSlotCount];
TableClassSlot gTableClasses[RowFactory::kSlotCount];

const char* nameOr(const char* name) {
    return name != nullptr ? name : "?";
}

} // namespace

bool RowFactory::hasDataFile(int tableIndex) {
    // The range tests must come first because they guard the array read: 0 and 77 stop there,
    // while 35 reaches the names and finds null.
    return tableIndex >= 1 && tableIndex < kSlotCount && data_texts::kDataFileNames[tableIndex] != nullptr;
}

bool RowFactory::registerRowClass(int tableIndex, RowCreator creator, const void* classId, const char* className) {
    // True is the cautious default: at worst rows are visited for nothing, whereas false would let
    // rows with work to do be skipped.
    return registerRowClass(tableIndex, creator, classId, className, true);
}

bool RowFactory::registerRowClass(int tableIndex, RowCreator creator, const void* classId, const char* className,
                                  bool finishesReferences) {
    return registerRowClass(tableIndex, creator, classId, className, finishesReferences, RowLayout{});
}

bool RowFactory::registerRowClass(int tableIndex, RowCreator creator, const void* classId, const char* className,
                                  bool finishesReferences, const RowLayout& layout) {
    if (!hasDataFile(tableIndex) || creator == nullptr || classId == nullptr) {
        reportError(String::format(data_texts::kBadRegistration, tableIndex));
        return false;
    }
    RowClassSlot& slot = gRowClasses[tableIndex];
    // The first registration stays in force; a second one leaves the slot unchanged.
    if (slot.creator != nullptr) {
        reportError(String::format(data_texts::kRowClassTaken, tableIndex, nameOr(slot.className), nameOr(className)));
        return false;
    }
    slot = RowClassSlot{creator, classId, className, finishesReferences, layout};
    return true;
}

bool RowFactory::registerTableClass(int tableIndex, TableCreator creator, const char* className) {
    if (!hasDataFile(tableIndex) || creator == nullptr) {
        reportError(String::format(data_texts::kBadRegistration, tableIndex));
        return false;
    }
    TableClassSlot& slot = gTableClasses[tableIndex];
    if (slot.creator != nullptr) {
        reportError(
            String::format(data_texts::kTableClassTaken, tableIndex, nameOr(slot.className), nameOr(className)));
        return false;
    }
    slot = TableClassSlot{creator, className};
    return true;
}

void RowFactory::clearRegistrations() {
    for (int i = 0; i < kSlotCount; ++i) {
        gRowClasses[i] = RowClassSlot{};
        gTableClasses[i] = TableClassSlot{};
    }
}

const void* RowFactory::getRowClassId(int tableIndex) {
    if (tableIndex >= 0 && tableIndex < kSlotCount && gRowClasses[tableIndex].classId != nullptr) {
        return gRowClasses[tableIndex].classId;
    }
    // Free slots and indices out of range both end here, so the id returned is never null and can
    // be compared directly.
    return rowClassId<GameData>();
}

TableCreator RowFactory::getTableCreator(int tableIndex) {
    return tableIndex >= 0 && tableIndex < kSlotCount ? gTableClasses[tableIndex].creator : nullptr;
}

RowCreator RowFactory::getRowCreator(int tableIndex) {
    return tableIndex >= 0 && tableIndex < kSlotCount ? gRowClasses[tableIndex].creator : nullptr;
}

bool RowFactory::rowsFinishReferences(int tableIndex) {
    if (tableIndex < 0 || tableIndex >= kSlotCount || gRowClasses[tableIndex].creator == nullptr) {
        return false;
    }
    return gRowClasses[tableIndex].finishesReferences;
}

RowLayout RowFactory::getRowLayout(int tableIndex) {
    if (!hasDataFile(tableIndex)) {
        return RowLayout{};
    }
    const RowClassSlot& slot = gRowClasses[tableIndex];
    // A class registered without a layout returns its own empty one, not GameData's; otherwise a
    // table would build GameData objects where the registered class is expected.
    return slot.creator != nullptr ? slot.layout : layoutOf<GameData>();
}

GameData* createDataRow(DataTable& table, CsvRow* /*csvRow*/) {
    const int index = table.getTableIndex();
    if (!RowFactory::hasDataFile(index)) {
        reportError(String::format(data_texts::kNoRowClass, index));
        return nullptr;
    }
    RowCreator creator = RowFactory::getRowCreator(index);
    return creator != nullptr ? creator(table) : new GameData(&table);
}

} // namespace ql
