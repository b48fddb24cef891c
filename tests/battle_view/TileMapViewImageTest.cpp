/*
 * Draws a whole arena offscreen and checks the pixels that come back. A text layout and five
 * hand-made tile kinds load a map, the view is built from it in battle mode and scaled to four
 * pixels a cell, and the stage is rendered into an RGBA image. The test then looks up the expected
 * colour by each cell's symbol and compares it with the pixels inside that cell.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "StageImageSupport.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileMapView.h"

// A 21 x 33 arena drawn through the tile-map view on the OpenGL ES device and read back: every cell
// shows the colour of what its tile does, four pixels a side.

namespace ql::test {
namespace {

// The image is square, but the 21 columns fill only 84 of its 132 pixels across, which leaves a
// strip on the right to check as background.
constexpr uint32_t kTileMapImageSide = 132; // 33 rows of 4 pixels
constexpr int32_t kTileMapImageCell = 4;

// One flag blocks both movement and lines, so a kind made here never blocks just one of them.
TileKind tileMapImageKind(int32_t symbol, bool blocks, bool destructible, bool hides, int32_t hazard) {
    TileKind kind;
    kind.symbol = symbol;
    kind.blocksMovement = blocks;
    kind.blocksLines = blocks;
    kind.destructible = destructible;
    kind.hides = hides;
    kind.hazard = hazard;
    return kind;
}

// A walled arena with a crate row, two bush patches and a hazard strip.
std::string tileMapImageLayout() {
    std::string text;
    for (int32_t row = 0; row < 33; ++row) {
        for (int32_t column = 0; column < 21; ++column) {
            char c = '.';
            if (row == 0 || row == 32 || column == 0 || column == 20) {
                c = '#';
            } else if (row == 16 && column >= 5 && column <= 15) {
                c = 'x';
            } else if ((row >= 4 && row <= 6 && column >= 3 && column <= 5) ||
                       (row >= 26 && row <= 28 && column >= 15 && column <= 17)) {
                c = 'b';
            } else if (row == 10 && column >= 8 && column <= 12) {
                // Row 22 has no matching strip, so an image read back upside down would not pass.
                c = 'h';
            }
            text += c;
        }
        text += '\n';
    }
    return text;
}

TEST(TileMapViewImageTest, EachCellOfATwentyOneByThirtyThreeArenaShowsWhatItsTileDoes) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    TileKindSet kinds;
    kinds.add(tileMapImageKind('.', false, false, false, 0));
    kinds.add(tileMapImageKind('#', true, false, false, 0));
    kinds.add(tileMapImageKind('x', true, true, false, 0));
    kinds.add(tileMapImageKind('b', false, false, true, 0));
    kinds.add(tileMapImageKind('h', false, false, false, 1));
    TileMap map;
    ASSERT_TRUE(map.load(kinds, tileMapImageLayout(), {}, 0));
    ASSERT_EQ(map.width(), 21);
    ASSERT_EQ(map.height(), 33);

    Stage stage;
    TileMapView view;
    view.buildForBattle(&map, nullptr, false);
    // The top and bottom rows, the two side columns without their corners, and the 11 crates,
    // which count as walls too: 115.
    EXPECT_EQ(view.wallTiles(), 2 * 21 + 2 * 31 + 11);
    // Two 3 x 3 bush patches and the 5 hazard cells make 23; plain ground is in neither count.
    EXPECT_EQ(view.otherTiles(), 2 * 9 + 5);
    view.setScale(kTileMapImageCell / TileMapView::kTileWidth, kTileMapImageCell / TileMapView::kTileHeight);
    stage.root().addChild(&view);

    const RgbaImage image = drawStageImage(device, stage, kTileMapImageSide, kTileMapImageSide);
    // The view is destroyed before the stage, so it leaves the root here, ahead of the assertions
    // that can end the test early.
    stage.root().removeChild(&view);

    struct Colour {
        int32_t symbol;
        std::array<int, 3> rgb;
    };
    const Colour colours[] = {
        {'.', {41, 92, 41}},   {'#', {115, 115, 128}}, {'x', {140, 102, 64}},
        {'b', {26, 140, 51}},  {'h', {153, 51, 153}},
    };
    int32_t mismatches = 0;
    for (int32_t row = 0; row < 33; ++row) {
        for (int32_t column = 0; column < 21; ++column) {
            const TileKind* kind = map.getCell(column, row)->tile;
            ASSERT_NE(kind, nullptr);
            const Colour* want = nullptr;
            for (const Colour& c : colours) {
                want = c.symbol == kind->symbol ? &c : want;
            }
            ASSERT_NE(want, nullptr);
            // Every pixel inside the cell (the cell's edges meet the next one's).
            for (int32_t dy = 1; dy < kTileMapImageCell - 1; ++dy) {
                for (int32_t dx = 1; dx < kTileMapImageCell - 1; ++dx) {
                    const size_t x = static_cast<size_t>(column * kTileMapImageCell + dx);
                    const size_t y = static_cast<size_t>(row * kTileMapImageCell + dy);
                    // Four bytes a pixel, rows from the top: cell 5, 4 with dx = dy = 1 is pixel
                    // 21, 17, at byte (17 * 132 + 21) * 4 = 9060.
                    const uint8_t* p = &image.pixels[(y * kTileMapImageSide + x) * 4];
                    // Alpha must be exactly full, while each colour channel may be off by 2 for
                    // rounding.
                    bool same = p[3] == 255;
                    for (int k = 0; k < 3; ++k) {
                        same = same && std::abs(p[k] - want->rgb[static_cast<size_t>(k)]) <= 2;
                    }
                    // The count goes up for every wrong pixel, but only the first five are
                    // printed.
                    if (!same && mismatches++ < 5) {
                        ADD_FAILURE() << "cell " << column << ", " << row << " pixel " << x << ", " << y << ": "
                                      << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Right of the arena the frame stays clear.
    const uint8_t* beside = &image.pixels[(static_cast<size_t>(60) * kTileMapImageSide + 100) * 4];
    EXPECT_EQ(beside[0] + beside[1] + beside[2], 0);
}

} // namespace
} // namespace ql::test
