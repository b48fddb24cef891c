#include "main/HomeTourMapServices.h"

#include <string>

#include "app/ResourceFileSet.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "core/ByteStream.h"
#include "core/FailureHook.h"
#include "core/String.h"
#include "data/ResourceRegistry.h"
#include "main/HomeTourLine.h"
#include "tilemap/MapServices.h"
#include "tilemap/MapTextLayout.h"
#include "tilemap/TileRules.h"

namespace {

constexpr const char kHeldFile[] = "clips/loading.clip";
std::string gWalkFailure;

// The walk's handler: it keeps the failure and lets the program go on.
bool keepWalkFailure(const char* detailA, const char* detailB, int32_t line, const char* message) {
    gWalkFailure = std::string(detailA != nullptr ? detailA : "?") + " (" + (detailB != nullptr ? detailB : "-") +
                   ", line " + std::to_string(line) + "): " + (message != nullptr ? message : "");
    return false;
}

int countSymbol(const ql::TileMap& map, int32_t symbol) {
    int count = 0;
    for (int32_t i = 0; i < map.width() * map.height(); ++i) {
        const ql::TileCell* cell = map.cellAtIndex(i);
        count += cell != nullptr && cell->tile != nullptr && cell->tile->symbol == symbol ? 1 : 0;
    }
    return count;
}

} // namespace

void runHomeTourMapServices(double seconds) {
    // A gate of three cells across the middle row of a 7 x 5 arena: closed, then opened.
    const ql::TileKindSet kinds = ql::TileKindSet::fromTables();
    ql::TileMap map;
    map.initBlank(kinds, 7, 5);
    ql::MapGates gates;
    gates.addGate(4, 2 * 7 + 3);
    gates.setGate(map, kinds, 4, 0, false);
    const int closed = countSymbol(map, ql::tile_chars::kCorner);
    gates.setGate(map, kinds, 4, 1, false);
    const int stillClosed = countSymbol(map, ql::tile_chars::kCorner);
    const size_t listed = map.changedIndices().size();

    // A numbered tile's record through its byte form.
    const ql::MapLayoutExtra extra{3, 4, 7, -1, 12};
    ql::ByteStream stream(64);
    ql::writeMapLayoutExtra(extra, stream);
    ql::ByteStream back(stream.getData(), stream.getLength());
    ql::MapLayoutExtra read{};
    const bool readBack = ql::readMapLayoutExtra(read, back) && read.column == extra.column &&
                          read.row == extra.row && read.value1 == extra.value1 && read.value2 == extra.value2 &&
                          read.value3 == extra.value3;

    // A failure through the hook, to a handler that lets the walk go on; then the default one again.
    gWalkFailure.clear();
    ql::setFailureHandler(&keepWalkFailure);
    ql::reportFailure("home walk", "gates", 9, nullptr, "gate %d has no cells", 4);
    ql::setFailureHandler(nullptr);
    const bool defaultBack = ql::getFailureHandler() == ql::defaultFailureHandler();

    // A file held by a map of held names.
    const ql::String file(kHeldFile);
    const bool loadedBefore = ql::ResourceRegistry::instance().getPayloadObjectQuiet(kHeldFile) != nullptr;
    int32_t heldCount = 0;
    int32_t afterAgain = 0;
    bool held = false;
    {
        ql::HeldNameMap names;
        held = names.acquireOnce(file) && names.acquireOnce(file);
        heldCount = ql::ResourceFileSet::instance().count(file);
        names.reacquire(file);
        afterAgain = ql::ResourceFileSet::instance().count(file);
    }
    const int32_t afterGone = ql::ResourceFileSet::instance().count(file);
    if (loadedBefore && ql::ResourceRegistry::instance().getPayloadObjectQuiet(kHeldFile) == nullptr) {
        ql::loadResourceFileNow(kHeldFile); // as it was before the walk
    }
    const ql::String stamp = ql::utcTimestamp();

    printHomeTourLine(seconds,
                      "map services: gate 4 closed %d cells with 'J', opened %d (%zu cells listed), tile record "
                      "%s, failure \"%s\" handled by the walk (default handler back: %s), %s held %s: %d reference(s), "
                      "%d after acquiring it again, %d once its map went, clock %s",
                      closed, closed - stillClosed, listed, readBack ? "read back" : "lost", gWalkFailure.c_str(),
                      defaultBack ? "yes" : "no", kHeldFile, held ? "once" : "not", heldCount, afterAgain, afterGone,
                      stamp.c_str());
    // The map levels of three values, by the thresholds of table 9's map level row.
    std::string levels;
    for (int32_t value : {5, 20, 35}) {
        levels += (levels.empty() ? "" : ", ") + std::to_string(value) + " level " +
                  std::to_string(ql::levelIndexFor(value)) + " \"" + ql::levelText(value).c_str() + "\"";
    }
    printHomeTourLine(seconds, "map levels: %s", levels.c_str());
}
