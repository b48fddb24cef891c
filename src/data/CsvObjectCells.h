/*
 * Maps a C++ value type at compile time to its column type and to the row calls that store and
 * load it, so template code can handle the four value types with one body. Writing finds the
 * column by name, while reading takes a column index that the caller has looked up. The structs
 * hold no state: the row and the line are passed in on each call.
 */
#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"

// The four cell types of the CSV object visitors (data/CsvObjectWriter.cpp, data/CsvObjectReader.cpp):
// for each value type its column type and the row's by-name setter and indexed getter.

namespace ql::csv_object_cells {

// Has no general definition, so using a value type without a specialization below fails to
// compile.
template <typename T>
struct Cell;

template <>
struct Cell<int32_t> {
    static constexpr CsvColumnType kType = CsvColumnType::Int;
    static void set(CsvRow& row, const char* column, int32_t value, int line) { row.setIntByName(column, value, line); }
    static int32_t get(const CsvRow& row, int column, int line) { return row.getIntAt(column, line); }
};

template <>
struct Cell<bool> {
    static constexpr CsvColumnType kType = CsvColumnType::Bool;
    static void set(CsvRow& row, const char* column, bool value, int line) { row.setBoolByName(column, value, line); }
    static bool get(const CsvRow& row, int column, int line) { return row.getBoolAt(column, line); }
};

template <>
struct Cell<float> {
    static constexpr CsvColumnType kType = CsvColumnType::Float;
    static void set(CsvRow& row, const char* column, float value, int line) { row.setFloatByName(column, value, line); }
    static float get(const CsvRow& row, int column, int line) { return row.getFloatAt(column, line); }
};

template <>
struct Cell<String> {
    static constexpr CsvColumnType kType = CsvColumnType::Text;
    static void set(CsvRow& row, const char* column, const String& value, int line) {
        row.setStringByName(column, value, line);
    }
    static String get(const CsvRow& row, int column, int line) { return row.getStringAt(column, line); }
};

} // namespace ql::csv_object_cells
