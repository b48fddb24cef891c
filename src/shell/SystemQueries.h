#pragma once

#include <cstdint>

#include "core/String.h"

// Small platform queries of the shell: the edges on which system gestures wait for the game, the count of
// user-perceived characters of a text, the error helpers and the stored-name index.

namespace ql {

// Edge bits: 2 left, 4 bottom, 8 right.
constexpr unsigned kScreenEdgeLeft = 2;
constexpr unsigned kScreenEdgeBottom = 4;
constexpr unsigned kScreenEdgeRight = 8;

// base plus the bits of the edges asked for; the game view reads it when the system asks.
void setDeferredScreenEdges(unsigned base, bool right, bool bottom, bool left);
unsigned deferredScreenEdges();

// User-perceived characters (grapheme clusters) of a UTF-8 text: a flag of two regional indicators, an
// emoji sequence joined by zero-width joiners or a letter with combining marks each count once. Invalid
// UTF-8 bytes count one each.
int composedCharacterCount(const String& text);

// A platform error: its code and description.
struct PlatformError {
    int code = 0;
    String description;
};
// The error's code, or the default when there is no error.
int errorCodeOr(int defaultCode, const PlatformError* error);
// Writes the error's description to the log; nothing for no error.
void logErrorDescription(const PlatformError* error);

// The credential slot of an environment name (LoadingState::getEnvironmentName): "live" 2, "test" 1,
// "dev" 0; any other name is reported and gives 0.
int storedNameIndex(const String& name);

// Five fixed 32-byte text slots; true when any of them holds a text.
struct FiveTextSlots {
    char slots[5][32] = {};
};
bool anyTextSet(const FiveTextSlots& record);

} // namespace ql
