// Reads the input as a map text from another player: byte 0 picks the game mode, bytes 1 and 2 the
// width and height the tile set requires, the rest is the text. The text is checked, repaired, read as a
// grid and loaded into the map editor, as the editor and a battle would.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tilemap/TileMapTestSupport.h"
#include "FuzzSupport.h"
#include "battle/TileMap.h"
#include "core/Log.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapEditController.h"
#include "tilemap/MapTextLayout.h"
#include "tilemap/TileRules.h"

namespace {

using namespace ql;

using ql::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    ql::setErrorBacktraces(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    static const TileKindSet kinds = test::tileMapKinds();
    const int32_t mode = data[0] % 24;
    const int32_t width = data[1] % 70;
    const int32_t height = data[2] % 70;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    const int32_t code = checkMapText(&text, width, height, mode, (data[0] & 0x80) != 0, kinds);
    check(code >= 0 && code <= 17);
    std::string repaired;
    int32_t repairs = 0;
    const int32_t after = checkAndRepairMapText(text, width, height, mode, false, kinds, repaired, &repairs);
    check(repairs >= 0 && repairs <= 4);
    if (after == kMapValid) {
        const std::string_view view(repaired);
        check(checkMapText(&view, width, height, mode, false, kinds) == kMapValid);
    }

    MapTextLayout layout;
    if (layout.parse(text, mode)) {
        check(layout.width() >= 1 && layout.width() <= kMaxMapSide);
        check(layout.height() >= 1 && layout.width() * layout.height() <= kMaxMapCells);
        check(layout.gridText().size() == static_cast<size_t>((layout.width() + 1) * layout.height()));
    }

    TileMap battleMap;
    if (loadTileMapFromMapText(battleMap, kinds, text, {}, mode)) {
        check(battleMap.width() == layout.width() && battleMap.height() == layout.height());
    }

    MapEditController edit(kinds);
    edit.setGameMode(mode);
    edit.loadMapText(text, width, height);
    edit.afterEdit();
    edit.setSymmetry(4);
    edit.selectKind(kinds.bySymbol('K'));
    edit.placeWithSymmetry(width / 3, height / 3);
    edit.selectKind(kinds.bySymbol('g'));
    edit.placeWithSymmetry(width / 2, height / 2);
    edit.afterEdit();
    edit.undo();
    std::string out;
    edit.saveText(width, height, out);
    return 0;
}
