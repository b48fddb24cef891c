#pragma once

#include <string>

namespace ql {
class HomeLogic;
}

// `client --home-data FILE`: reads a saved home data body (the home data message after its header)
// with the loaded data tables and prints what it holds.

// Decodes the body in the file and prints a summary; 0 when it decoded, 1 when the file could not be read
// or the body was refused.
int printHomeDataSummary(const std::string& path);

// `client --home-demo N`: builds the demo progress the home shows without a server (paged forward N times
// from the first page) with the loaded data and prints what it holds, then what the home logic makes of it.
void printDemoHomeSummary(int steps);

// The status questions the home's screens ask, over every character, choice row, offer and track of the
// logic: one line of how many answers of each kind came back (with the reward clips the offers load).
void printHomeStatusSummary(const ql::HomeLogic& logic);
