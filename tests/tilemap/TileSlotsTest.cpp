/*
 * Checks the functions that turn a list of file names into tile slots spread over four or eight
 * lists. The fixture loads one file and offers its name twice with a missing name between. A test
 * passes these names to a fill function, compares the returned count with the two loaded names,
 * and lets expectSlots() compare the turn, anchor and flag in every list. Slots are matched by the
 * address of the loaded payload, so the registry is emptied only in TearDown().
 */
#include "tilemap/TileSlots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "data/ResourceRegistry.h"

namespace ql {
namespace {

// What the two slots of one list have in common. Resource and flag do not vary between lists, so
// expectSlots() takes them from elsewhere.
struct ExpectedSlot {
    int32_t turn;
    float u;
    float v;
};

// One loaded tile file (a small CSV stands for the picture: any loaded payload will do) and one name
// that is not registered; the registry is emptied again afterwards.
class TileSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("tile_slots_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "tile_grass.csv").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the load reads it.
        std::ofstream(path_) << "Name,Value\nString,Int\na,1\n";
        ASSERT_TRUE(loadNowAndWait(path_));
        loaded_ = ResourceRegistry::instance().getLoadedData(path_);
        ASSERT_NE(loaded_, nullptr);
    }
    void TearDown() override {
        ResourceRegistry::instance().clearAll();
        std::filesystem::remove_all(dir_);
    }
    // The missing name stands in the middle, so a fill that stopped at it instead of skipping it
    // would give one slot per list, not two.
    std::vector<std::string> names() const { return {path_, (dir_ / "not_there.csv").string(), path_}; }

    template <size_t N>
    void expectSlots(const std::array<TileSlotList, N>& lists, const std::array<ExpectedSlot, N>& expected,
                     int32_t flag, const char* what) const {
        for (size_t i = 0; i < N; ++i) {
            // The loaded name appears twice in the list, the missing one adds nothing.
            ASSERT_EQ(lists[i].size(), 2u) << what << " list " << i;
            for (const TileSlot& slot : lists[i]) {
                EXPECT_EQ(slot.resource, loaded_) << what << " list " << i;
                EXPECT_EQ(slot.quarterTurn, expected[i].turn) << what << " list " << i;
                EXPECT_EQ(slot.flag, flag) << what << " list " << i;
                EXPECT_FLOAT_EQ(slot.anchorU, expected[i].u) << what << " list " << i;
                EXPECT_FLOAT_EQ(slot.anchorV, expected[i].v) << what << " list " << i;
            }
        }
    }

    std::filesystem::path dir_;
    std::string path_;
    ResourcePayload* loaded_ = nullptr;
};

TEST_F(TileSlotsTest, FourListFormsTurnEachListAndCentreIt) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> turns;
        int32_t flag;
    };
    const Case cases[] = {{"descending", kTileTurnsDescending, 0},
                          {"from two", kTileTurnsFromTwo, 0},
                          {"descending, flagged", kTileTurnsDescending, 1}};
    for (const Case& c : cases) {
        // Fresh lists for each case, since expectSlots() wants exactly two slots in each.
        std::array<TileSlotList, 4> lists;
        // The result counts loaded names, not slots: 2, although 2 x 4 = 8 slots are added.
        EXPECT_EQ(addTurnedTileSlots(names(), lists, c.turns, c.flag), 2) << c.what;
        std::array<ExpectedSlot, 4> expected{};
        for (size_t i = 0; i < 4; ++i) {
            expected[i] = {c.turns[i], 0.5f, 0.5f};
        }
        expectSlots(lists, expected, c.flag, c.what);
    }
}

TEST_F(TileSlotsTest, EightListFormsPlaceEdgesAndQuartersAndMirrorThem) {
    using Filler = int (*)(const std::vector<std::string>&, std::array<TileSlotList, 8>&, bool);
    struct Case {
        const char* what;
        Filler fill;
        bool mirrored;
        std::array<ExpectedSlot, 8> expected;
    };
    // Mirroring turns v into 1 - v and leaves u and the turn alone. The edge in list 4 moves from
    // v 1 to 0, while lists 5 and 7 at v 0.5 stay put. Among the quarters, lists i and i + 4 share
    // an anchor and differ by two quarter turns, as 2 and 0 do in lists 0 and 4.
    const Case cases[] = {
        {"centre and edges", addTurnedAndEdgeTileSlots, false,
         {{{3, .5f, .5f}, {2, .5f, .5f}, {1, .5f, .5f}, {0, .5f, .5f}, {0, .5f, 1}, {3, 1, .5f}, {2, .5f, 0}, {1, 0, .5f}}}},
        {"centre and edges, mirrored", addTurnedAndEdgeTileSlots, true,
         {{{3, .5f, .5f}, {2, .5f, .5f}, {1, .5f, .5f}, {0, .5f, .5f}, {0, .5f, 0}, {3, 1, .5f}, {2, .5f, 1}, {1, 0, .5f}}}},
        {"quarters", addCornerTileSlots, false,
         {{{2, .25f, .75f}, {1, .75f, .75f}, {0, .75f, .25f}, {3, .25f, .25f},
           {0, .25f, .75f}, {3, .75f, .75f}, {2, .75f, .25f}, {1, .25f, .25f}}}},
        {"quarters, mirrored", addCornerTileSlots, true,
         {{{2, .25f, .25f}, {1, .75f, .25f}, {0, .75f, .75f}, {3, .25f, .75f},
           {0, .25f, .25f}, {3, .75f, .25f}, {2, .75f, .75f}, {1, .25f, .75f}}}},
    };
    for (const Case& c : cases) {
        std::array<TileSlotList, 8> lists;
        EXPECT_EQ(c.fill(names(), lists, c.mirrored), 2) << c.what;
        expectSlots(lists, c.expected, 0, c.what);
    }
}

TEST_F(TileSlotsTest, NoLoadedNameLeavesTheListsAsTheyWere) {
    std::array<TileSlotList, 4> lists;
    // A slot already present shows that a call that finds nothing does not clear the lists either.
    lists[2].push_back({loaded_, 1, 0, 0.0f, 0.0f});
    EXPECT_EQ(addTurnedTileSlots({"", (dir_ / "none.csv").string()}, lists), 0);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_EQ(lists[2].size(), 1u);
}

} // namespace
} // namespace ql
