#pragma once

#include <string>

// The findings of a data check as text for a developer: the categories first (each under its heading),
// then the rows grouped by table, each row headed by its table, GlobalId, name, CSV file and first line.

namespace ql {

class DataChecker;

// The findings of the checker's collection (call before writeReport clears it); empty without findings.
std::string formatCheckReport(const DataChecker& checker);

} // namespace ql
