#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"
#include "data/RowRefs.h" // the row references and texts the HUD's popups use
#include "files/AlternativeExtensions.h" // existsWithAlternativeExtension, which the HUD's callers use too

// Small data-row helpers of the HUD's screens and popups: the mode label of a character entry, with the
// row references of data/RowRefs.h and the test for a file stored under other extensions.

namespace ql {

class GameData;
class TextField;

// The mode label of a character's entry: the skin label for an entry of parameter 5, else the plain one,
// upper-cased and fitted into the field. Null field: nothing.
void setModeLabel(const GameData* entry, TextField* field);
// The localized, upper-cased label setModeLabel shows.
String modeLabelText(const GameData* entry);

} // namespace ql
