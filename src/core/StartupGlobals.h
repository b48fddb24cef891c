#pragma once

#include <cstdint>
#include <regex>

#include "core/String.h"

// Process-wide values that exist before the application starts: two compiled text patterns, three texts
// handed out by index, and three ints taken from the stored value table. They are namespace-scope objects
// made by the static initialisers of StartupGlobals.cpp and destroyed at exit; nothing here is created on
// first use, so reading them needs no lock (they are never written after start-up).

namespace ql {

namespace startup_texts {
// The whole-text number pattern: an optional sign and one or more decimal digits.
inline constexpr const char kNumberPattern[] = "[+-]?[0-9]+";
// The name-key pattern: one character from A to Z (a player entry whose name is such a key shows the
// localized text of the key formed from it instead of the plain name).
inline constexpr const char kNameKeyPattern[] = "[A-Z]";
// The first of the three indexed texts (getIndexedGlobal(0)).
inline constexpr const char kFirstIndexedText[] = "ql";
// Reported by getIndexedGlobal for an index outside 0..2.
inline constexpr const char kIndexOutOfRange[] = "getIndexedGlobal: no global at index %d";
} // namespace startup_texts

// The stored value table; entries 10, 8 and 9 are the three start-up values.
inline constexpr int kStartupValueTableSize = 12;
extern const int32_t kStartupValueTable[kStartupValueTableSize];

// The two patterns, compiled once at start-up (ECMAScript grammar).
const std::regex& numberPattern();
const std::regex& nameKeyPattern();
// Whether the whole text matches the number pattern / is a name key (a whole match of the name-key
// pattern).
bool matchesNumberPattern(const String& text);
bool isNameKey(const String& text);

// The three start-up values: entries 10, 8 and 9 of the value table.
int32_t startupValueA();
int32_t startupValueB();
int32_t startupValueC();

// One of three process-wide texts: index 0 the stored text kFirstIndexedText, 1 a text made from the empty
// text, 2 an empty String. Any other index is reported (kIndexOutOfRange) and gives the default text, an
// empty String distinct from the three.
const String& getIndexedGlobal(int index);
// The process's shared empty String (getIndexedGlobal(2)): what lookups answer when they have no text.
const String& sharedEmptyString();

} // namespace ql
