#pragma once

#include <string>

// `client --check-map FILE [MODE]`: checks an arena map text (as the map editor writes it) for a game mode,
// repairs what can be repaired and prints the result.

// Checks the map text in FILE with the tile kinds of the data set in `dataDir` (none: only the fixed map
// characters are known and no kind is a wall). The required size is the one the text states. 0 when the
// text is valid as it is, 1 when it needed repairs that succeeded, 2 when it is refused, 3 when the file
// cannot be read.
int runCheckMap(const std::string& file, int mode, const std::string& dataDir);
