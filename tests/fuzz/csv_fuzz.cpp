// Reads the input as a CSV file and checks the storage's invariants on every table of the tree: each
// typed column holds one value per line, rows start in ascending order inside the table, and reading any
// cell of any record stays inside the values. The same bytes parsed with the data lines shared out
// to helpers give the same tree. Then the tree is written as CSV text (both layouts) and the
// text is read again under the same checks. The first parse keeps its texts as places in the input's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvWriter.h"

namespace {

using namespace ql;

using ql::fuzz::check;

void checkTable(const CsvTable& table) {
    const int lines = table.getLineCount();
    for (int c = 0; c < table.getTypedColumnCount(); ++c) {
        const CsvColumn& column = *table.getColumn(c);
        check(column.getValueCount() == lines);
        // Asked before any cell is read (texts still kept as bytes), the answer agrees with every line.
        const bool onlyEmpty = column.holdsOnlyEmptyValues();
        bool everyLineEmpty = true;
        for (int line = 0; line < lines && everyLineEmpty; ++line) {
            everyLineEmpty = column.isEmptyAt(line);
        }
        check(onlyEmpty == (column.hasStorage() && everyLineEmpty));
    }
    int previous = -1;
    for (int r = 0; r < table.getRowCount(); ++r) {
        const CsvRow& row = *table.getRow(r);
        check(row.getFirstLine() >= previous && row.getFirstLine() <= lines);
        check(table.indexOfRow(&row) == r);
        previous = row.getFirstLine();
        const int span = row.getSpan();
        check(span >= 0 && row.getFirstLine() + span <= lines);
        for (int c = 0; c < table.getTypedColumnCount(); ++c) {
            const int size = row.getArraySize(c);
            check(size >= 0 && size <= span);
            for (int i = 0; i < size; ++i) {
                (void)row.getStringAt(c, i).length();
                (void)row.getIntAt(c, i);
                (void)row.getFloatAt(c, i);
                (void)row.getBoolAt(c, i);
            }
            (void)row.getIntAtClamped(c, size + 3);
        }
        (void)table.findRowByName(row.getName());
    }
}

void checkTree(const CsvSection& section, int depth) {
    check(depth <= CsvSection::kMaxDepth);
    if (const CsvTable* table = section.getTable()) {
        checkTable(*table);
    }
    for (int i = 0; i < section.getChildCount(); ++i) {
        check(section.getChild(i)->getParent() == &section);
        checkTree(*section.getChild(i), depth + 1);
    }
}

void checkSame(const CsvSection& a, const CsvSection& b) {
    check(a.getName() == b.getName() && a.getState() == b.getState() && a.hasFailed() == b.hasFailed());
    check((a.getTable() == nullptr) == (b.getTable() == nullptr));
    if (a.getTable() != nullptr) {
        check(a.getTable()->equals(b.getTable()));
    }
    check(a.getChildCount() == b.getChildCount());
    for (int i = 0; i < a.getChildCount(); ++i) {
        checkSame(*a.getChild(i), *b.getChild(i));
    }
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // Parsed as the loader does: the texts keep places in a copy of the bytes that only they hold afterwards.
    std::unique_ptr<CsvSection> parsed;
    {
        auto bytes = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
        CsvSourceBytesScope source(bytes, bytes->data(), bytes->size());
        parsed = std::make_unique<CsvSection>(bytes->data(), static_cast<int>(size), String("fuzz.csv"));
    }
    CsvSection& root = *parsed;
    checkTree(root, 0);
    // Parsed again with the data lines shared out in blocks of a line (run at once, by a call posted
    // now, or never): the same tree.
    {
        auto bytes = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
        CsvSourceBytesScope source(bytes, bytes->data(), bytes->size());
        std::vector<std::function<void()>> late;
        int posts = 0;
        CsvParseHelpers helpers([&](std::function<void()> call) {
            if (++posts % 2 == 1) {
                call();
            } else {
                late.push_back(std::move(call));
            }
            return true;
        }, 2, 2);
        CsvSection shared(bytes->data(), static_cast<int>(size), String("fuzz.csv"));
        for (const auto& call : late) {
            call();
        }
        checkTree(shared, 0);
        checkSame(root, shared);
    }
    for (bool padAndQuote : {false, true}) {
        CsvWriter writer;
        const String text = writer.toText(root, padAndQuote);
        CsvSection again(text.c_str(), text.length(), String("again.csv"));
        checkTree(again, 0);
    }
    std::unique_ptr<CsvSection> copy(root.clone());
    checkTree(*copy, 0);
    return 0;
}
