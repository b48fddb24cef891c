#pragma once

#include "core/String.h"

// Problem reports of the CSV storage. While a file is parsed on a thread, its reports are limited to a
// budget: past it they are only counted, and the parse sums them up in one report at the end, so that a
// file full of bad cells cannot flood the log (each error report prints a backtrace). Outside a parse
// every report goes out at once.

namespace ql::csv_detail {

// reportError within the budget of the parse running on this thread.
void reportCsvError(const String& text);
// debugLog within the same budget.
void logCsvDebug(const String& text);
// Whether the next report would be shown (lets a caller skip building an expensive message); counts the
// suppressed report when it would not.
bool takeReportSlot();

// Opens the budget of one file's parse on this thread for its lifetime; scopes do not nest (an inner
// scope shares the outer budget).
class CsvReportScope {
public:
    CsvReportScope(const String& fileName, int maxReports);
    ~CsvReportScope();
    CsvReportScope(const CsvReportScope&) = delete;
    CsvReportScope& operator=(const CsvReportScope&) = delete;

private:
    String fileName_;
    int maxReports_;
    int shown_ = 0;
    int suppressed_ = 0;
    CsvReportScope* outer_;

    friend bool takeReportSlot();
};

} // namespace ql::csv_detail
