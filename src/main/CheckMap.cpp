/*
 * Checks one map text file against the rules of a game mode and prints the resulting code with its
 * meaning. The size is taken from the text's own second and third lines, and the tile kinds come
 * from the data tables, loaded first when a data set is given. A map that fails goes through the
 * repair, and the repaired text is printed only if it then passes. The exit status is 0 for valid,
 * 1 for repaired, 2 for refused and 3 for an unreadable file.
 */
#include "main/CheckMap.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "battle/TileKind.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/ResourceLoader.h"
#include "tilemap/MapChecker.h"

namespace {

// Indexed directly by the check's code, so the order must follow the codes: code 5 reads "a
// character the mode does not allow".
const char* const kMeanings[] = {
    "valid",
    "no text",
    "header is not 0",
    "size differs from the tile set",
    "a row's length differs from the width",
    "a character the mode does not allow",
    "the map is empty",
    "wrong number of team tiles",
    "a tile or wall where the mode forbids it",
    "walls or W tiles break a shape rule",
    "no open cell",
    "an open cell cannot be reached",
    "wrong number or placement of '8' tiles",
    "the mode cannot be checked",
    "a paired tile occurs other than 0 or 2 times",
    "corner tile misplaced",
    "numbered tiles outside 5 to 10",
    "an '8' tile too close to another or to a large tile",
};

// The bound comes from the table's size: 17 is the last code with a text, while 18 or a negative
// one gives "?".
const char* meaning(int code) {
    return code >= 0 && code < static_cast<int>(sizeof kMeanings / sizeof kMeanings[0]) ? kMeanings[code] : "?";
}

// The n-th line of the text as a number; 0 when missing or not a number.
int statedNumber(std::string_view text, int line) {
    size_t start = 0;
    for (int i = 0; i < line; ++i) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            return 0;
        }
        start = end + 1;
    }
    const size_t end = text.find('\n', start);
    int32_t value = 0;
    return ql::parseMapNumber(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
                              value)
               ? value
               : 0;
}

} // namespace

int runCheckMap(const std::string& file, int mode, const std::string& dataDir) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "client: cannot read %s\n", file.c_str());
        return 3;
    }
    // Read one byte past the limit to tell a too long text from one at the limit.
    std::string text(ql::kMaxMapTextLength + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file fills only part of the buffer, so the text is cut to the bytes really read.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > ql::kMaxMapTextLength) {
        std::printf("map %s: longer than %zu bytes, refused\n", file.c_str(), ql::kMaxMapTextLength);
        return 2;
    }
    bool withData = false;
    // The data set is optional, but it must be loaded before the tile kinds are built from the
    // tables below.
    if (!dataDir.empty() && ql::hasDataSet(ql::String(dataDir.c_str()))) {
        ql::registerAllDataClasses();
        ql::loadDataSet(ql::String(dataDir.c_str()), ql::ResourceLoader::defaultWorkerCount());
        withData = true;
    }
    const ql::TileKindSet kinds = ql::TileKindSet::fromTables();
    const int width = statedNumber(text, 1);
    const int height = statedNumber(text, 2);
    const std::string_view view(text);
    const int code = ql::checkMapText(&view, width, height, mode, true, kinds);
    // The developers' lines: the kind of every symbol the map's rows use (after the three header lines),
    // once each.
    bool seen[256] = {};
    size_t rowsStart = 0;
    for (int line = 0; line < 3 && rowsStart != std::string::npos; ++line) {
        rowsStart = text.find('\n', rowsStart);
        rowsStart = rowsStart == std::string::npos ? rowsStart : rowsStart + 1;
    }
    // With fewer than three newlines there are no rows, and the loop starts at the end.
    for (size_t at = rowsStart == std::string::npos ? text.size() : rowsStart; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!seen[c]) {
            seen[c] = true;
            if (const ql::TileKind* kind = kinds.bySymbol(c)) {
                ql::debugLog(ql::describeTileRecord(*kind));
            }
        }
    }
    std::printf("map %s: %d x %d, mode %d, %s: code %d (%s)\n", file.c_str(), width, height, mode,
                withData ? "tile kinds of the data set" : "no data set", code, meaning(code));
    if (code == ql::kMapValid) {
        return 0;
    }
    std::string repaired;
    int32_t repairs = 0;
    const int after = ql::checkAndRepairMapText(text, width, height, mode, true, kinds, repaired, &repairs);
    if (repairs == 0) {
        std::printf("  not repairable\n");
        return 2;
    }
    std::printf("  after %d repairs: code %d (%s)\n", repairs, after, meaning(after));
    if (after != ql::kMapValid) {
        return 2;
    }
    // Printed through "%s", so a percent sign in the map is not taken as a format.
    std::printf("%s", repaired.c_str());
    return 1;
}
