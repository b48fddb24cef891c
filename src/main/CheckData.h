#pragma once

#include <string>

// `client --check-data [DIR]`: runs the data checker over the data set in DIR and prints its findings.

// Checks the data set in the folder; prints the findings grouped by category and table. 0 when the data
// checks clean, 1 when there are findings, 2 when the folder holds no data set.
int runCheckData(const std::string& dir);
