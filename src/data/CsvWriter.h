#pragma once

#include <vector>

#include "core/Array.h"
#include "core/String.h"

namespace ql {

class CsvSection;
class CsvTable;
class CsvRow;
class StringBuilder;

// Turns a CsvSection tree back into CSV lines that CsvSection reads again.
//
// Layout: every section's content is shifted right by its depth (one empty cell per level). Each child
// section is written as a line holding its name, then its content; then the section's table: the header
// line, the type line and the records. A record takes as many lines as its longest array, counted up to
// the last element that is non-empty and non-zero (true for Bool). Zero numbers and false Bools are
// written as empty cells, except in column 0 of a record's first line. Text cells have their line feeds
// and quote marks replaced by escapes (see csv_texts); Text, Bool and Invalid cells are quoted when
// padAndQuote is set or they hold the separator; number cells never are. With padAndQuote every line is
// padded with separators to the widest line.
class CsvWriter {
public:
    CsvWriter();

    // The lines of the tree (no line ends).
    StringArray toLines(const CsvSection& section, bool padAndQuote);
    // The lines, each followed by a line feed.
    String toText(const CsvSection& section, bool padAndQuote);
    // toText with padAndQuote set, written atomically (see CsvSection::save). False (reported) on failure.
    bool save(const CsvSection& section, const String& path);

    int getWidth() const { return width_; }
    bool getPadAndQuote() const { return padAndQuote_; }
    const String& getSeparator() const { return separator_; }
    void setSeparator(const String& separator) { separator_ = separator; }

private:
    int measure(const CsvSection& section, int depth) const;
    void writeSection(const CsvSection& section, int depth, StringArray& out);
    void writeTable(const CsvTable& table, int depth, StringArray& out);
    void writeRow(const CsvTable& table, const CsvRow& row, int depth, StringArray& out);
    void startLine(StringBuilder& line, int depth) const;
    void appendQuoted(StringBuilder& line, const String& cell) const;
    void finishLine(StringBuilder& line, int cells, StringArray& out) const;

    std::vector<int> sizes_; // array sizes of the record being written, per column
    int width_ = 0;
    bool padAndQuote_ = false;
    String separator_;
};

} // namespace ql
