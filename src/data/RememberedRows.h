#pragma once

#include "core/String.h"

// Rows remembered for other rows in the device keychain, in two kinds (mode 0 and mode 1). The entry of a
// row is a named keychain entry (data/KeychainFlags.h): the mode's prefix, then the row's GlobalId in
// plain decimal digits (so rows of different tables never share an entry); its value is the remembered
// row's GlobalId in decimal. Main thread (the lookups read the loaded tables).

namespace ql {

class GameData;

// The name prefixes of the two modes (process-wide constants, made at their first use).
const String& rememberedRowPrefix0();
const String& rememberedRowPrefix1();

// The entry name of the row in the mode; the empty text for a null row or a mode other than 0 and 1.
String rememberedRowEntryName(const GameData* row, int mode);
// The row remembered for `row` in the mode; null for another mode, a missing entry, a value that is not
// a GlobalId of a loaded row (0, not a number, a table outside 1 to 76 or not loaded).
GameData* rememberedRow(const GameData* row, int mode);
// Remembers `remembered` for `row` in the mode (null forgets it); false for another mode or a refused
// store.
bool rememberRow(const GameData* row, int mode, const GameData* remembered);

} // namespace ql
