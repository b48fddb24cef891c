/*
 * Holds the non-template part of the arrays: the error report, the text splitter and the pair
 * lookup. The splitter counts separators first to reserve room once, then cuts the pieces, drops
 * empty ones at the end and trims last.
 */
#include "core/Array.h"

#include "core/Log.h"
#include "core/String.h"

#include <cstdio>
#include <string_view>

namespace ql {

namespace {

constexpr const char* kArrayErrorFormat = "Array::%s: index or size %d outside the array of %d elements";

} // namespace

void reportArrayError(const char* operation, int index, int count) {
    char message[160];
    // snprintf cuts a long message to the buffer and still ends it with a null.
    std::snprintf(message, sizeof message, kArrayErrorFormat, operation, index, count);
    reportError(message, true);
}

StringArray splitString(const String& text, const String& separator, bool trim) {
    const std::string_view bytes = text.view();
    const std::string_view sep = separator.view();
    // An empty separator is refused before anything else (a report without a message).
    if (sep.empty()) {
        reportError("", true);
        return StringArray();
    }
    if (bytes.empty()) {
        StringArray pieces(1);
        pieces.add(String());
        return pieces;
    }

    int occurrences = 0;
    // Searching on from behind the match keeps occurrences apart: "aaa" split at "aa" counts one,
    // and gives "" and "a".
    for (size_t at = bytes.find(sep); at != std::string_view::npos; at = bytes.find(sep, at + sep.size())) {
        ++occurrences;
    }
    StringArray pieces(occurrences + 1);

    size_t pieceStart = 0;
    // For "a,b,," the loop adds a, b and "" with a run of 1, so one piece is removed and a, b
    // remain. A non-empty piece resets the run, which protects empty pieces in the middle.
    int emptyRun = 0; // empty pieces at the end of the array so far
    for (size_t at = bytes.find(sep); at != std::string_view::npos; at = bytes.find(sep, pieceStart)) {
        String piece;
        if (at > pieceStart) {
            piece.assign(bytes.data() + pieceStart, static_cast<int>(at - pieceStart));
            emptyRun = 0;
        } else {
            ++emptyRun;
        }
        pieces.add(std::move(piece));
        pieceStart = at + sep.size();
    }
    if (pieceStart < bytes.size()) {
        String piece;
        piece.assign(bytes.data() + pieceStart, static_cast<int>(bytes.size() - pieceStart));
        pieces.add(std::move(piece));
    } else {
        // The text ends with a separator: the empty pieces before it are dropped as well.
        while (emptyRun-- > 0) {
            pieces.removeAt(pieces.count() - 1);
        }
    }
    // Trimming follows the dropping, so a last piece that becomes empty only here stays in the
    // result.
    if (trim) {
        for (String& piece : pieces) {
            piece = piece.trim();
        }
    }
    return pieces;
}

// With duplicate keys the earliest added wins; a result of 0 can also be a stored value.
int IntPairList::find(int key) const {
    for (const IntPair& entry : entries_) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return 0;
}

} // namespace ql
