/*
 * Calls each platform query with known input and gathers the answers into one printed line. Most
 * of the calls just read or compute, but the deferred screen edges are real shared state, so they
 * are saved, changed, read back and restored before anything else runs. Null and empty inputs are
 * included next to ordinary ones to show how the helpers answer them.
 */
#include "main/HomeTourSystemQueries.h"

#include <cstring>

#include "main/HomeTourLine.h"
#include "shell/ApplicationInfo.h"
#include "shell/SystemQueries.h"

void runHomeTourSystemQueries(double seconds) {
    const unsigned edgesBefore = ql::deferredScreenEdges();
    ql::setDeferredScreenEdges(1, true, false, true);
    const unsigned edges = ql::deferredScreenEdges();
    ql::setDeferredScreenEdges(edgesBefore, false, false, false); // the game view's edges as they were

    // These are 8 bytes of UTF-8 and 2 code points that display as one symbol, so a count of
    // perceived characters should give 1.
    const int flag = ql::composedCharacterCount(ql::String("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")); // two indicators
    // Here 6 bytes form 4 code points but 2 visible letters. The "o" may follow \x81 directly
    // because it is no hex digit; a letter from a to f would be read as part of the escape.
    const int marked = ql::composedCharacterCount(ql::String("e\xCC\x81o\xCC\x88")); // two letters with marks
    const int empty = ql::composedCharacterCount(ql::String());

    const ql::PlatformError offline{-1009, ql::String("The walk's connection is offline.")};
    const int withoutError = ql::errorCodeOr(5, nullptr);
    const int withError = ql::errorCodeOr(5, &offline);
    ql::logErrorDescription(&offline);
    ql::logErrorDescription(nullptr);

    ql::FiveTextSlots slots;
    // Despite its name this holds the answer to "is any text set", so false is the expected value
    // and prints as "empty".
    const bool noneSet = ql::anyTextSet(slots);
    // Fills the fourth slot, so a check that looked at the first one alone would miss it.
    std::strncpy(slots.slots[3], "walk", sizeof(slots.slots[3]) - 1);
    const bool oneSet = ql::anyTextSet(slots);

    const ql::String version = ql::getInfoString();
    printHomeTourLine(seconds,
                      "system queries: deferred edges %u, composed characters %d (a flag) %d (two marked letters) "
                      "%d (empty), error code %d without an error and %d with one, slots live %d test %d dev %d, "
                      "text slots %s then %s, version %s",
                      edges, flag, marked, empty, withoutError, withError, ql::storedNameIndex(ql::String("live")),
                      ql::storedNameIndex(ql::String("test")), ql::storedNameIndex(ql::String("dev")),
                      noneSet ? "set" : "empty", oneSet ? "one set" : "still empty",
                      version.isEmpty() ? "none" : version.c_str());
}
