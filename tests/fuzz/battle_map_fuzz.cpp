// Reads the input as an arena map: byte 0 picks the game mode, the rest is the layout text followed by
// route layer texts, separated by NUL bytes. Whatever loads is then used as the battle uses it: masks,
// teleporters, paths, line tests, breaking and filling tiles, one map update.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "../battle/BattleTestSupport.h"
#include "FuzzSupport.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"

namespace {

using namespace ql;

using ql::fuzz::check;

} // namespace

// Each input is cut into texts, loaded into a new TileMap and driven through a fixed series of
// calls. A refused map must be left with zero size, while an accepted one must keep its sides
// within 1 and kMaxSide. The path search and line tests see the map as loaded; breaking, filling
// and marking come after them, so the two ticks and the last walkable point search work on the
// changed map.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const TileKindSet kinds = test::testKinds();
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Takes at most eight parts, the layout and up to seven layers, and ignores what follows the
    // eighth NUL. A trailing NUL adds an empty part: start then equals the text's size, which
    // substr still accepts.
    while (parts.size() < 8) {
        const size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // The loop above pushes a part before it can break, so begin() + 1 is valid even for an empty
    // text.
    const std::vector<std::string_view> layers(parts.begin() + 1, parts.end());
    TileMap map;
    if (!map.load(kinds, parts[0], layers, data[0] % 32)) {
        check(map.width() == 0 && map.height() == 0);
        return 0;
    }
    check(map.width() >= 1 && map.width() <= MapLayout::kMaxSide);
    check(map.height() >= 1 && map.height() <= MapLayout::kMaxSide);
    for (const IntPoint& p : map.teleporterPairs()) {
        check(map.getCell(p.x, p.y) != nullptr);
    }
    for (int32_t layer = 0; layer < map.routeCount(); ++layer) {
        for (const IntPoint& p : map.route(layer)) {
            check(p.x >= 0 && p.y >= 0);
        }
    }
    const int32_t w = map.widthUnits();
    const int32_t h = map.heightUnits();
    IntPoint out;
    map.pathFinder()->findPath(1, {1, 1}, {map.subWidth() - 2, map.subHeight() - 2}, true, out, false, false, 0x100,
                               nullptr);
    // A length of zero skips the loop, so finding no path is an accepted result.
    for (int32_t i = 0; i < map.pathFinder()->getPathLength(); ++i) {
        check(map.pathFinder()->getPathX(i) >= 0 && map.pathFinder()->getPathX(i) < map.subWidth());
    }
    map.isLineClear(1, 1, w - 2, h - 2);
    map.isLineClearOfLowObstacles(w - 2, 1, 1, h - 2);
    map.findNearestLineHit(1, h / 2, w - 2, h / 2, out, true, true, false, true);
    std::vector<IntPoint> chain;
    map.traceTileChain(w / 2, h / 2, chain);
    map.breakTilesInRadius(w / 2, h / 2, 900, 0);
    // The division rounds down, so a map one or two tiles wide starts at column 0, still inside
    // it.
    map.fillGaps(kinds.bySymbol('#'), map.width() / 3, map.height() / 3, 0);
    map.markDisc(w / 2, h / 2, 300, -1);
    map.addBlockRect(0, 0, map.subWidth() / 2, map.subHeight() / 2);
    map.tick(nullptr);
    map.tick(nullptr);
    CharacterObject::findWalkablePoint(2, w / 2, h / 2, map, out, true);
    return 0;
}
