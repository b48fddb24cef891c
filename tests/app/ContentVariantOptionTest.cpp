#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "data/DataTables.h"
#include "files/ResourceReloader.h"

namespace ql {
namespace {

using ContentVariantOptionTest = test::LanguageTest;

// The variant option needs table 9 with its switch on and a game instance with both content scales set;
// the content updater then prefers a variant that exists over the plain name.
TEST_F(ContentVariantOptionTest, OnWithTheSettingAndBothContentScales) {
    EXPECT_FALSE(contentVariantOptionOn()) << "no tables, no game";
    ASSERT_TRUE(loadTables()); // the fixture's table 9 has HighResolutionVariant TRUE
    GameInstance game;
    game.start(nullptr);
    const struct {
        float x, y;
        bool on;
    } cases[] = {{0.0f, 0.0f, false}, {2.0f, 0.0f, false}, {0.0f, 2.0f, false}, {2.0f, 2.0f, true}, {1.0f, 3.0f, true}};
    for (const auto& c : cases) {
        game.setContentScale(c.x, c.y);
        EXPECT_EQ(contentVariantOptionOn(), c.on) << c.x << " " << c.y;
    }

    ResourceReloader reloader;
    ContentUpdateOptions options = reloader.options();
    options.variantOption = &contentVariantOptionOn;
    reloader.setOptions(options);
    ASSERT_TRUE(test::writeFile(scratch.file("documents/tiles_hd.png"), "x"));
    EXPECT_EQ(reloader.resolveVariantName(String("tiles.png")), String("tiles_hd.png"));
    EXPECT_EQ(reloader.resolveVariantName(String("rocks.png")), String("rocks.png")) << "no such variant";
    game.setContentScale(0.0f, 0.0f);
    EXPECT_EQ(reloader.resolveVariantName(String("tiles.png")), String("tiles.png"));
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
