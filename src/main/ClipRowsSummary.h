#pragma once

// One line about the rows of the loaded data set that name clips or refer to other rows: the mode rows
// that refer to the first pairing row, and the first row whose clip file is loaded placed in the screens'
// data placeholder and three slots.
// A row's clip file that is not loaded is read from the data folder (and kept for the screens).
#include <string>
void printClipRowsSummary(const std::string& dataDir);
