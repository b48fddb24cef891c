#include "data/CsvReporting.h"

#include "core/Log.h"
#include "data/CsvTexts.h"

namespace ql::csv_detail {

namespace {

thread_local CsvReportScope* activeScope = nullptr;

} // namespace

CsvReportScope::CsvReportScope(const String& fileName, int maxReports)
    : fileName_(fileName), maxReports_(maxReports), outer_(activeScope) {
    if (outer_ == nullptr) {
        activeScope = this;
    }
}

CsvReportScope::~CsvReportScope() {
    if (activeScope != this) {
        return;
    }
    activeScope = nullptr;
    if (suppressed_ > 0) {
        reportError(String::format(csv_texts::kMoreProblems, suppressed_, fileName_.c_str()));
    }
}

bool takeReportSlot() {
    CsvReportScope* scope = activeScope;
    if (scope == nullptr) {
        return true;
    }
    if (scope->shown_ < scope->maxReports_) {
        ++scope->shown_;
        return true;
    }
    ++scope->suppressed_;
    return false;
}

void reportCsvError(const String& text) {
    if (takeReportSlot()) {
        reportError(text);
    }
}

void logCsvDebug(const String& text) {
    if (takeReportSlot()) {
        debugLog(text);
    }
}

} // namespace ql::csv_detail
