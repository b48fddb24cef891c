/*
 * Builds two regexes, four texts and three ints at namespace scope during static initialisation
 * and serves them through accessor functions. The regexes and texts go out by reference, so
 * callers share one object that lives until exit; the ints go out by value.
 */
#include "core/StartupGlobals.h"

#include "core/Log.h"

namespace ql {

const int32_t kStartupValueTable[kStartupValueTableSize] = {3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610};

namespace {

// Made by the static initialisers of this file, before main; their destructors run at exit.
const std::regex gNumberPattern(startup_texts::kNumberPattern, std::regex::ECMAScript);
const std::regex gNameKeyPattern(startup_texts::kNameKeyPattern, std::regex::ECMAScript);

const String gFirstText(startup_texts::kFirstIndexedText);
const String gSecondText("");
const String gThirdText;
const String gDefaultText;

// The table holds constants, so it is filled before these reads run; the values are 377, 144 and
// 233.
const int32_t gStartupValueA = kStartupValueTable[10];
const int32_t gStartupValueB = kStartupValueTable[8];
const int32_t gStartupValueC = kStartupValueTable[9];

// regex_match must consume the whole range up to the stored length, so "12a" fails the number
// pattern although it starts with digits.
bool matchesWhole(const String& text, const std::regex& pattern) {
    const char* begin = text.c_str();
    return std::regex_match(begin, begin + text.length(), pattern);
}

} // namespace

const std::regex& numberPattern() { return gNumberPattern; }
const std::regex& nameKeyPattern() { return gNameKeyPattern; }

bool matchesNumberPattern(const String& text) { return matchesWhole(text, gNumberPattern); }
bool isNameKey(const String& text) { return matchesWhole(text, gNameKeyPattern); }

int32_t startupValueA() { return gStartupValueA; }
int32_t startupValueB() { return gStartupValueB; }
int32_t startupValueC() { return gStartupValueC; }

const String& getIndexedGlobal(int index) {
    switch (index) {
    case 0:
        return gFirstText;
    case 1:
        return gSecondText;
    case 2:
        return gThirdText;
    default:
        reportError(String::format(startup_texts::kIndexOutOfRange, index));
        return gDefaultText;
    }
}

const String& sharedEmptyString() { return getIndexedGlobal(2); }

} // namespace ql
