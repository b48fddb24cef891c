/*
 * Checks the path from a grid of tile codes to the graphic of one cell: the code gives a tile
 * kind, the neighbours an eight-bit mask, the mask a piece, and kind name and piece an export of
 * the tile clip file. The fixture builds both inputs itself, a small table 27 and a clip file with
 * seven exports in a temporary directory. The exports that are absent matter as much as those
 * present, because the fallbacks show through the gaps. The mask-to-piece test is pure arithmetic
 * and runs without the fixture.
 */
#include <gtest/gtest.h>
#include <cstdio>

#include <set>
#include <string>
#include <vector>

#include "../data/EffectRowsTestSupport.h"
#include "LogCapture.h"
#include "data/DataClasses.h"
#include "data/rows/Table27Data.h"
#include "datatools/TileGraphic.h"
#include "datatools/TileGraphicTexts.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

using Col = table27_texts::Column;

// The tile kinds: symbol, KindName, Text9. Row cached_038 ('.') is the kind of unknown codes.
struct Kind {
    const char* name;
    // A single character, which gridOf stores as the code of a cell. Case matters: "w" is the pond
    // and "W" the lake.
    const char* symbol;
    const char* kindName;
    // Tells the Water kinds apart, which share one kindName: the start of this text decides the
    // export, as "shallow_pond" leads to water_shallow.
    const char* text9;
};
// Two rows cover cells that get no new graphic: "rock" has an empty kindName, and the text of
// "puddle" starts with none of the prefixes that lead to a water export.
constexpr Kind kKinds[] = {
    {"cached_038", ".", "Ground", ""}, {"grass", "g", "Grass", ""},        {"sand", "s", "Sand", ""},
    {"mud", "m", "Mud", ""},           {"rock", "r", "", ""},              {"pond", "w", "Water", "shallow_pond"},
    {"lake", "W", "Water", "deep_lake"}, {"stream", "v", "Water", "river_bend"}, {"puddle", "p", "Water", "muddy"},
};

// Exports of the tile clip file.
const std::vector<std::string> kExports = {
    "winter_Grass_00_tile", "winter_Grass_8F_tile", "winter_Sand_FF_tile", "Ground_FF_tile",
    "water_shallow",        "water_deep",           "water_river",
};

class TileGraphicTest : public TablesTest {
protected:
    // The order matters: the data classes are registered before the table is created, and the clip
    // file is written, its directory made primary and its kind registered before the load is
    // requested.
    void SetUp() override {
        TablesTest::SetUp();
        registerAllDataClasses();
        std::vector<SparseRow> rows;
        for (const Kind& k : kKinds) {
            rows.push_back({k.name, {{Col::kSymbol, k.symbol}, {Col::kKindName, k.kindName}, {Col::kText9, k.text9}}});
        }
        std::shared_ptr<CsvPayload> payload = parsePayload(csvOf(Table27Data::sColumns, rows), "table27.csv");
        // The table number must stay the same as the one kindOf looks up.
        DataTables::createTable(payload->section(), 27, payload);
        DataTables::resolveReferences();

        ClipFileWriter writer;
        // Ids start at 1, and an export has a timeline of its own, so the export name of a built
        // clip tells which one was chosen.
        for (size_t i = 0; i < kExports.size(); ++i) {
            writer.addTimeline(static_cast<uint16_t>(i + 1), {});
            writer.addExport(String(kExports[i].c_str()), static_cast<uint16_t>(i + 1));
        }
        ASSERT_TRUE(writer.writeToFile(String(dir.file(tile_texts::tileClipFile).c_str())));
        VirtualFileSystem::instance()->setPrimary(dir.path());
        registerClipFileKind();
        ASSERT_TRUE(loadNowAndWait(tile_texts::tileClipFile));
    }

    static const Table27Data* kindOf(const char* name) {
        return DataTables::findInTableAs<Table27Data>(String(name), 27, nullptr);
    }

    // A grid from rows of symbols.
    static TileCodeGrid gridOf(const std::vector<std::string>& lines) {
        // The width comes from the first line, so there must be at least one line and they must
        // have equal length.
        TileCodeGrid grid(static_cast<int32_t>(lines[0].size()), static_cast<int32_t>(lines.size()));
        for (size_t r = 0; r < lines.size(); ++r) {
            for (size_t c = 0; c < lines[r].size(); ++c) {
                grid.setCode(static_cast<int32_t>(c), static_cast<int32_t>(r), lines[r][c]);
            }
        }
        return grid;
    }

    // The export name of the graphic built for the cell, "" for none.
    static std::string graphicAt(const TileCodeGrid& grid, int c, int r, const char* prefix) {
        std::unique_ptr<DisplayObject> graphic;
        // The cell must lie inside the grid, since getTileKind reports an error and returns null
        // outside it.
        buildTileGraphic(c, r, grid.getTileKind(c, r), graphic, String(prefix), grid.getWidth(), grid.getHeight(),
                         nullptr, grid, 0);
        if (graphic == nullptr) {
            return "";
        }
        EXPECT_TRUE(graphic->isMovieClip());
        return static_cast<MovieClip*>(graphic.get())->getExportName().c_str();
    }

    TempDir dir;
};

TEST(TilePieceTest, MasksGiveTheirPieces) {
    struct Case {
        uint8_t mask;
        uint8_t piece;
    };
    // Bits 02, 08, 20 and 80 are the edges, the bits between them the corners. The reduced mask
    // keeps a corner only if the edges on both sides of it are set: F1 has edges 20 and 80, keeps
    // corner 40 between them and drops 10 and 01, which gives E0. With three edges this rule has
    // exceptions: 2B would reduce to 2A, but its piece is 3E.
    const Case cases[] = {
        // No edge: corners alone give piece 02, nothing at all piece 00.
        {0x00, 0x00}, {0x01, 0x02}, {0x04, 0x02}, {0x05, 0x02}, {0x10, 0x02}, {0x11, 0x02}, {0x14, 0x02},
        {0x15, 0x02}, {0x40, 0x02}, {0x41, 0x02}, {0x44, 0x02}, {0x45, 0x02}, {0x50, 0x02}, {0x51, 0x02},
        {0x54, 0x02}, {0x55, 0x02},
        // One or two edges: the reduced mask.
        {0x02, 0x02}, {0x03, 0x02}, {0x83, 0x83}, {0x82, 0x82}, {0xC1, 0x80}, {0xF1, 0xE0}, {0x0F, 0x0E},
        {0x3C, 0x38}, {0x22, 0x22}, {0x88, 0x88},
        // Three edges: the listed masks deviate, the others take the reduced mask.
        {0x2B, 0x3E}, {0x2F, 0x3E}, {0x3B, 0x3E}, {0x6B, 0x3E}, {0x6F, 0x3E}, {0x7A, 0x3E}, {0x7B, 0x3E},
        {0x2A, 0x2A}, {0x6A, 0x2A}, {0x2E, 0x2E}, {0x3A, 0x3A}, {0x3E, 0x3E}, {0x7F, 0x3E},
        {0x9A, 0x8F}, {0x9B, 0x8F}, {0x9E, 0x8F}, {0xCA, 0x8F}, {0xCB, 0x8F}, {0xDA, 0x8F}, {0xDB, 0x8F},
        {0xDE, 0x8F}, {0x8A, 0x8A}, {0x8B, 0x8B}, {0x8E, 0x8E}, {0x8F, 0x8F},
        {0xA6, 0xE3}, {0xB2, 0xE3}, {0xB6, 0xE3}, {0xB7, 0xE3}, {0xF2, 0xE3}, {0xF6, 0xE3},
        {0xA2, 0xA2}, {0xA3, 0xA3}, {0xE2, 0xE2}, {0xE3, 0xE3},
        {0xA9, 0xF8}, {0xAC, 0xF8}, {0xAD, 0xF8}, {0xB9, 0xF8}, {0xBC, 0xF8}, {0xBD, 0xF8}, {0xE9, 0xF8},
        {0xED, 0xF8}, {0xA8, 0xA8}, {0xB8, 0xB8}, {0xE8, 0xE8}, {0xF8, 0xF8},
        // Four edges: the reduced mask.
        {0xAA, 0xAA}, {0xAB, 0xAB}, {0xBF, 0xBF}, {0xEF, 0xEF}, {0xFB, 0xFB}, {0xFE, 0xFE}, {0xFF, 0xFF},
        {0xBB, 0xBB}, {0xEE, 0xEE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tilePieceOfMask(c.mask), c.piece) << std::hex << int(c.mask);
    }
    // All 47 pieces are reached, and nothing else.
    std::set<uint8_t> reached;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int mask = 0; mask < 256; ++mask) {
        reached.insert(tilePieceOfMask(static_cast<uint8_t>(mask)));
    }
    const auto& labels = tilePieceLabels();
    // Comparing sets works both ways: a piece without a label fails, and so does a label that no
    // mask reaches.
    EXPECT_EQ(reached, std::set<uint8_t>(labels.begin(), labels.end()));
    EXPECT_EQ(tilePieceSuffix(0x8F), String("_8F"));
    // The suffix is padded to two upper-case hex digits, so 0A keeps its leading zero.
    EXPECT_EQ(tilePieceSuffix(0x0A), String("_0A"));
}

TEST_F(TileGraphicTest, NeighbourMasks) {
    struct Case {
        std::vector<std::string> grid;
        int c, r;
        uint8_t mask;
    };
    // From the lower left the bits run round the cell: lower left 01, down 02, lower right 04,
    // right 08, upper right 10, up 20, upper left 40, left 80. A bit is set if the neighbour has
    // the same kind or lies outside the grid. For the top left cell the five outside neighbours
    // give 01 + 10 + 20 + 40 + 80 = F1.
    const Case cases[] = {
        {{"g"}, 0, 0, 0xFF},                          // every neighbour outside
        {{"gss", "sss", "sss"}, 0, 0, 0xF1},          // top left, the three inside neighbours differ
        {{"sss", "sgs", "gss"}, 1, 1, 0x01},          // only the lower-left neighbour
        {{"sss", "sgs", "sss"}, 1, 1, 0x00},          // none
        {{"ggg", "ggg", "ggg"}, 1, 1, 0xFF},          // all
        {{"sgs", "ggs", "sss"}, 1, 1, 0xA0},          // left and up
        {{"s?s", "?g?", "s?s"}, 1, 1, 0x00},          // unknown codes are the fallback kind, not grass
    };
    for (const Case& c : cases) {
        const TileCodeGrid grid = gridOf(c.grid);
        EXPECT_EQ(neighbourMask(c.c, c.r, grid.getTileKind(c.c, c.r), grid.getWidth(), grid.getHeight(), grid),
                  c.mask)
            << c.grid[0] << "/" << c.c << "," << c.r;
    }
}

TEST_F(TileGraphicTest, UnknownCodesAreTheFallbackKindAndOutsideCellsAreReported) {
    const TileCodeGrid grid = gridOf({"?g"});
    EXPECT_EQ(grid.getTileKind(0, 0), kindOf("cached_038"));
    EXPECT_EQ(grid.getTileKind(1, 0), kindOf("grass"));
    // Starts as a valid row, so the null expected below must come from the call.
    const Table27Data* outside = kindOf("grass");
    EXPECT_EQ(errorsDuring([&] { outside = grid.getTileKind(2, 0); }), 1);
    EXPECT_EQ(outside, nullptr);
}

TEST_F(TileGraphicTest, ExportChoiceAndFallbacks) {
    struct Case {
        const char* what;
        std::vector<std::string> grid;
        int c, r;
        const char* prefix;
        const char* exportName;
    };
    // In the second case left, right, down and the upper right corner match: 80 + 08 + 02 + 10 =
    // 9A, which is piece 8F. In the third just the lower right neighbour differs, so the mask is
    // FB; there is no such Sand export and piece FF is used. The Water kinds ignore both the mask
    // and the given prefix.
    const Case cases[] = {
        {"the piece's own export", {"sss", "sgs", "sss"}, 1, 1, "winter_", "winter_Grass_00_tile"},
        {"the piece of a three-edge mask", {"ssg", "ggg", "sgs"}, 1, 1, "winter_", "winter_Grass_8F_tile"},
        {"piece missing: piece FF", {"sss", "sgs", "sss"}, 0, 0, "winter_", "winter_Sand_FF_tile"},
        {"prefix missing: the retry without it", {"g.g"}, 1, 0, "winter_", "Ground_FF_tile"},
        {"nothing at all", {"m"}, 0, 0, "winter_", ""},
        {"grass without the prefix: nothing", {"sss", "sgs", "sss"}, 1, 1, "", ""},
        {"special kind, second prefix", {"wg"}, 0, 0, "winter_", "water_shallow"},
        {"special kind, first prefix", {"gW", "gg"}, 1, 0, "", "water_deep"},
        {"special kind, third prefix", {"v"}, 0, 0, "", "water_river"},
        {"special kind, no prefix matches", {"p"}, 0, 0, "winter_", ""},
    };
    for (const Case& c : cases) {
        const TileCodeGrid grid = gridOf(c.grid);
        std::string name = "unset";
        // No errors are expected even where no export is found: a missing graphic is a normal
        // result and is not reported.
        EXPECT_EQ(errorsDuring([&] { name = graphicAt(grid, c.c, c.r, c.prefix); }), 0) << c.what;
        EXPECT_EQ(name, c.exportName) << c.what;
    }
}

TEST_F(TileGraphicTest, EmptyKindNameLeavesTheGraphicAlone) {
    const TileCodeGrid grid = gridOf({"r"});
    auto sentinel = std::make_unique<Shape>();
    DisplayObject* before = sentinel.get();
    // The raw pointer is taken before this move, which empties sentinel. An empty kind name must
    // neither replace the graphic nor reset it to null.
    std::unique_ptr<DisplayObject> graphic = std::move(sentinel);
    buildTileGraphic(0, 0, grid.getTileKind(0, 0), graphic, String("winter_"), 1, 1, nullptr, grid, 0);
    EXPECT_EQ(graphic.get(), before);
}

TEST_F(TileGraphicTest, WithoutTheTileFileNoGraphic) {
    // Gone from the registry and from the disk: a clip file that is only unloaded is loaded again on request.
    unloadResource(tile_texts::tileClipFile);
    ASSERT_EQ(std::remove(dir.file(tile_texts::tileClipFile).c_str()), 0);
    const TileCodeGrid grid = gridOf({"g"});
    auto sentinel = std::make_unique<Shape>();
    std::unique_ptr<DisplayObject> graphic = std::move(sentinel);
    // The exact number of reports is left open; at least one must appear when the file cannot be
    // loaded.
    EXPECT_GE(errorsDuring([&] {
                  buildTileGraphic(0, 0, grid.getTileKind(0, 0), graphic, String(), 1, 1, nullptr, grid, 0);
              }),
              1);
    // Unlike the empty kind name, a missing clip file clears the graphic that was there before.
    EXPECT_EQ(graphic, nullptr);
}

} // namespace
} // namespace ql::test
