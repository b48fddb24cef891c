#pragma once

#include "SampleDataTest.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileMapView.h"
#include "data/rows/Table47Data.h"
#include "views3d/VertexListSet.h"

// Tile-map view tests over the sample data set: the tables' tile kinds, the sample arena's tile set and, when
// given, a small map read from its text. Each test leaves the view settings and the battle's side as it found
// them.

namespace ql::test {

class MeadowTileSetTest : public SampleDataTest {
protected:
    explicit MeadowTileSetTest(const char* mapText = nullptr) : mapText_(mapText) {}
    void SetUp() override {
        kinds_ = TileKindSet::fromTables();
        if (mapText_ != nullptr) {
            ASSERT_TRUE(map_.load(kinds_, mapText_, {}, 0));
        }
        meadow_ = findInTable47(String("meadow"), nullptr);
        ASSERT_NE(meadow_, nullptr);
    }
    void TearDown() override {
        battleMirrored = false;
        tileMapViewSettings() = TileMapViewSettings{};
    }

    TileKindSet kinds_;
    TileMap map_;
    const Table47Data* meadow_ = nullptr;

private:
    const char* mapText_;
};

} // namespace ql::test
