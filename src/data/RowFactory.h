#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "core/String.h"

// The row factory: which class the rows of each data table are made of, and which class a table itself is.
//
// Row classes are registered by table index, one class per table (a second registration for an index is
// refused and reported), so that the row classes plug in without touching the registry:
//
//     RowFactory::registerRowClass<Table04Data>(4, "Table04Data");
//
// Tables with a data file but no registered class get plain GameData rows. Indices without a data file
// (0, 31-35, 37, 38, 42, above 76) take no registration and make no rows. Special table classes (the
// tables 3 and 9) register a table creator the same way. Registrations happen at start-up on the main
// thread, before the tables load; they are not thread-safe.

namespace ql {

class CsvRow;
class CsvTable;
class DataTable;
class GameData;
class ResourcePayload;

// A unique address per class, standing in for type information: rowClassId<T>() differs for every T.
template <class T>
inline constexpr char kRowClassTag = 0;
template <class T>
constexpr const void* rowClassId() {
    return &kRowClassTag<T>;
}

// Makes one row (the CsvRow is attached afterwards).
using RowCreator = GameData* (*)(DataTable& table);
// Makes one row in storage of the class's size and alignment (a table makes its rows side by side in one
// block and destroys them in place).
using RowPlacer = GameData* (*)(void* storage, DataTable& table);
// How a class's rows are made in a table's block; a null `place` makes them one by one with the creator.
struct RowLayout {
    RowPlacer place = nullptr;
    size_t size = 0;
    size_t alignment = 0;
    // After a table's first row has read its cells, the others' createReferences may run on several
    // threads at once, each on a run of rows: what they write besides their own members is atomic or
    // counted per thread (a class says so with `static constexpr bool kReadsApart = true`).
    bool readsApart = false;
};
// Makes one table object with its rows (csvTable is null for a data file without a table: no rows).
using TableCreator = DataTable* (*)(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                                    const String& fileName);

class RowFactory {
public:
    static constexpr int kSlotCount = 77;

    // Whether the table index has a data file (1 to 76 except 31-35, 37, 38 and 42).
    static bool hasDataFile(int tableIndex);

    // False (reported) for an index without a data file, a null creator or an index that has a class.
    static bool registerRowClass(int tableIndex, RowCreator creator, const void* classId, const char* className);
    // The same, saying whether the class's rows do anything in finishReferences (the form above assumes
    // they do); DataTable::finishRows passes by the rows of classes that do not.
    static bool registerRowClass(int tableIndex, RowCreator creator, const void* classId, const char* className,
                                 bool finishesReferences);
    // The same with the layout a table makes the rows in (see RowLayout).
    static bool registerRowClass(int tableIndex, RowCreator creator, const void* classId, const char* className,
                                 bool finishesReferences, const RowLayout& layout);
    template <class Row>
    static bool registerRowClass(int tableIndex, const char* className) {
        // A class that does not override finishReferences names GameData's own (a no-op).
        constexpr bool finishes = !std::is_same_v<decltype(&Row::finishReferences), void (GameData::*)()>;
        return registerRowClass(
            tableIndex, [](DataTable& table) -> GameData* { return new Row(&table); }, rowClassId<Row>(), className,
            finishes, layoutOf<Row>());
    }
    template <class Row>
    static RowLayout layoutOf() {
        // The global placement form: GameData declares its own operator new.
        constexpr bool readsApart = [] {
            if constexpr (requires { Row::kReadsApart; }) {
                return Row::kReadsApart;
            } else {
                return false;
            }
        }();
        return RowLayout{[](void* storage, DataTable& table) -> GameData* { return ::new (storage) Row(&table); },
                         sizeof(Row), alignof(Row), readsApart};
    }
    static bool registerTableClass(int tableIndex, TableCreator creator, const char* className);
    // Forgets every registration (tests).
    static void clearRegistrations();

    // The class of a table's rows: the registered one, else rowClassId<GameData>().
    static const void* getRowClassId(int tableIndex);
    // The registered table creator, or null for a plain DataTable.
    static TableCreator getTableCreator(int tableIndex);
    // The registered row creator, or null for plain GameData rows.
    static RowCreator getRowCreator(int tableIndex);
    // Whether the rows made for the table may do anything in finishReferences (false for plain GameData rows).
    static bool rowsFinishReferences(int tableIndex);
    // The layout of the class registered for a table (GameData's for plain rows); a null `place` for an
    // index without a data file and for a class registered by its creator alone.
    static RowLayout getRowLayout(int tableIndex);
};

// A new row for the table, of the class registered for its index (GameData when none). An index without
// a data file is reported and gives null.
GameData* createDataRow(DataTable& table, CsvRow* csvRow);

} // namespace ql
