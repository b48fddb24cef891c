/*
 * Keeps the process's mask of deferred edges and answers small questions about texts, errors and
 * names. Only the mask lasts between calls, and it is atomic, so one thread can set it while
 * another reads it. Characters are counted in two steps: bytes are decoded to code points, then
 * the typesetter finds the cluster boundaries.
 */
#include "shell/SystemQueries.h"

#include <atomic>
#include <string>

#include "core/Log.h"
#include "port/text/Typesetter.h"

namespace ql {

namespace {

// The game view defers the system gestures on all four edges until a screen says otherwise.
std::atomic<unsigned> g_deferredEdges{15};

// UTF-8 to code points; a byte that starts no valid sequence becomes one replacement character.
std::u32string decodeUtf8(const char* s, size_t n) {
    std::u32string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes, or -1 when it cannot
        // lead. E2 82 AC has extra 2, and cp grows from 0x2 to 0x82 to 0x20AC.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = extra >= 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= n) {
                valid = false;
                break;
            }
            const unsigned char next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so decoding resumes at the very next one: a cut-off E2 82
            // at the end gives two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

} // namespace

void setDeferredScreenEdges(unsigned base, bool right, bool bottom, bool left) {
    // The bits are added, not or-ed, so base must not already hold the bit of an edge asked for.
    // Base 1 with right and bottom gives 1 + 8 + 4 = 13.
    g_deferredEdges.store(base + (right ? kScreenEdgeRight : 0u) + (bottom ? kScreenEdgeBottom : 0u) +
                          (left ? kScreenEdgeLeft : 0u));
}

unsigned deferredScreenEdges() { return g_deferredEdges.load(); }

int composedCharacterCount(const String& text) {
    if (text.length() == 0) {
        return 0;
    }
    const std::u32string points = decodeUtf8(text.c_str(), static_cast<size_t>(text.length()));
    const std::vector<int> boundaries = Typesetter::graphemeBoundaries(points);
    // Boundaries include both ends of the text, so two characters have three boundaries.
    return boundaries.empty() ? 0 : static_cast<int>(boundaries.size()) - 1;
}

// An error whose code is 0 still gives 0, not the default.
int errorCodeOr(int defaultCode, const PlatformError* error) { return error != nullptr ? error->code : defaultCode; }

void logErrorDescription(const PlatformError* error) {
    if (error != nullptr) {
        debugLog(("platform error: " + error->description).c_str());
    }
}

int storedNameIndex(const String& name) {
    if (name == "live") {
        return 2;
    }
    if (name == "test") {
        return 1;
    }
    // Tested by name although the fallback is 0 as well, so that a known name is not reported.
    if (name == "dev") {
        return 0;
    }
    reportError((String("unknown environment name: ") + name).c_str(), true);
    return 0;
}

bool anyTextSet(const FiveTextSlots& record) {
    for (const auto& slot : record.slots) {
        // The first byte alone decides: a slot that starts with the terminator is empty, whatever
        // follows it.
        if (slot[0] != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace ql
