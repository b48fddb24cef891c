/*
 * Renders a 4 x 4 minimap off a hand-made grid and compares the pixels with colours worked out
 * from the cell positions. A symbol maker supplies plain coloured squares in place of real
 * artwork, so each expected colour is known exactly. The minimap is first stepped until its pop-in
 * is done, since symbols start at scale zero, and only then put on a stage and drawn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "StageImageSupport.h"
#include "battle_view/view/Minimap.h"
#include "datatools/TileGraphic.h"
#include "ui/MeshShape.h"

// The arena minimap drawn on the OpenGL ES device once its symbols have popped in: floor squares on the
// cells of even parity, a team marker over its cell, the odd cells left clear.

namespace ql::test {
namespace {

constexpr uint32_t kMinimapImageSide = 32; // 4 x 4 cells of 8 pixels
constexpr float kMinimapImageCell = 8.0f;

// A flat square symbol of the symbol size, in one colour.
class MinimapImageSquare : public MeshSprite {
public:
    explicit MinimapImageSquare(const std::array<float, 4>& rgba) {
        // Four vertices in zigzag order (top left, top right, bottom left, bottom right) make the
        // two triangles of one square.
        ShapeStrip& strip = addStrip(4);
        strip.rgba = rgba;
        strip.vertices[0].setPosition(0.0f, 0.0f);
        strip.vertices[1].setPosition(kMinimapImageCell, 0.0f);
        strip.vertices[2].setPosition(0.0f, kMinimapImageCell);
        strip.vertices[3].setPosition(kMinimapImageCell, kMinimapImageCell);
        reserveScratch();
    }
};

TEST(ArenaMinimapImageTest, FloorSquaresAndATeamMarkerShowAfterThePopIn) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    TileCodeGrid grid(4, 4, '.');
    grid.setCode(1, 2, '1');
    const MinimapSymbolMaker maker = [](const String& name) -> std::unique_ptr<DisplayObject> {
        if (name == String(minimap_exports::kFloor))
            return std::make_unique<MinimapImageSquare>(std::array<float, 4>{0.8f, 0.4f, 0.2f, 1.0f});
        if (name == String(minimap_exports::kTeamOneSecond))
            return std::make_unique<MinimapImageSquare>(std::array<float, 4>{0.2f, 0.6f, 1.0f, 1.0f});
        // Any other export gets no symbol; the minimap skips it, so only the two known colours can
        // appear.
        return nullptr;
    };
    auto minimap = ArenaMinimap::create({}, 1, grid, 32.0f, 32.0f, kMinimapImageCell, maker);
    // At most 600 steps of 1/60 s, ten seconds in all, so a pop-in that never ends fails the
    // assertion below instead of hanging.
    for (int i = 0; i < 600 && !minimap->done(); ++i) minimap->update(1.0f / 60.0f);
    ASSERT_TRUE(minimap->done());

    Stage stage;
    stage.root().addChild(minimap.get());
    const RgbaImage image = drawStageImage(device, stage, kMinimapImageSide, kMinimapImageSide);
    // The unique_ptr still owns the minimap; the stage was handed a raw pointer.
    stage.root().removeChild(minimap.get());

    // The symbol colours times 255, for example 0.8 * 255 = 204.
    const std::array<int, 3> floor{204, 102, 51};
    const std::array<int, 3> team{51, 153, 255};
    const std::array<int, 3> clear{0, 0, 0};
    int32_t mismatches = 0;
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            // Cell (1, 2) has odd parity, so the marker has no floor square beneath it.
            const std::array<int, 3>& want = (column == 1 && row == 2) ? team
                                             : ((row + column) % 2 == 0) ? floor
                                                                         : clear;
            // Only the inner 6 x 6 pixels of a cell count, which keeps edge rasterization out of
            // the comparison.
            for (int32_t dy = 1; dy < 7; ++dy) {
                for (int32_t dx = 1; dx < 7; ++dx) {
                    const size_t x = static_cast<size_t>(column * 8 + dx);
                    const size_t y = static_cast<size_t>(row * 8 + dy);
                    // Four bytes per pixel, row by row: pixel (9, 17) starts at (17 * 32 + 9) * 4
                    // = 2212.
                    const uint8_t* p = &image.pixels[(y * kMinimapImageSide + x) * 4];
                    bool same = true;
                    for (int k = 0; k < 3; ++k) same = same && std::abs(p[k] - want[static_cast<size_t>(k)]) <= 2;
                    // Two steps of rounding per channel are allowed; every mismatch is counted,
                    // but only the first five are printed.
                    if (!same && mismatches++ < 5) {
                        ADD_FAILURE() << "cell " << column << ", " << row << " pixel " << x << ", " << y << ": "
                                      << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace ql::test
