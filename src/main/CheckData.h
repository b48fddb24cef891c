#pragma once

#include <string>

// `client --check-data [DIR]`: runs the data checker over the data set in DIR and prints its findings.

// Checks the data set in the folder; prints the findings grouped by category and table. 0 when the data
// checks clean, 1 when there are findings, 2 when the folder holds no data set.
int runCheckData(const std::string& dir);

// `client --data-report KIND ARG [--report-dir DIR] [--data DIR]`: one developer report over the data set in
// the folder, written below the report folder (default: the current folder). KIND is "usage" (ARG: the
// text-usage command, "textusage ROW"), "row" (ARG: a table-29 row exported as CSV), "ids" (ARG: the word
// of the texts-by-id export) or "texts" (ARG: text keys joined by the cell separator). 0 when the report
// was written, 1 when it was refused or failed, 2 when the folder holds no data set.
int runDataReport(const std::string& dir, const std::string& kind, const std::string& argument,
                  const std::string& reportDir);
