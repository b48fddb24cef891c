// The loading mode chooses the language once its base loads are in (the tables built), before its
// screen counts as shown, so that its popups, the connection's notices and everything after them find
// their texts in the shipped data set.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/LoadingMode.h"
#include "core/LocalizedText.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/TextTable.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

class LoadingModeTextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        // A fresh load (as at start-up and after a restart): the tables and the common texts, no language.
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
        game.start(nullptr);
    }
    GameInstance game;
};

TEST_F(LoadingModeTextsTest, TheBaseLoadsBringTheLanguagesTextsBeforeTheScreenIsShown) {
    ASSERT_FALSE(hasTextTable()) << "the tables alone bring no texts to look up";
    LoadingMode loading(nullptr);
    loading.enter();
    EXPECT_FALSE(hasTextTable()) << "entering starts the base loads; the frames after finish them";
    for (int frame = 0; frame < 500 && loading.screenState() != LoadingMode::kScreenShown; ++frame) {
        loading.loadStep(0.016f);
    }
    ASSERT_EQ(loading.screenState(), LoadingMode::kScreenShown);
    ASSERT_TRUE(hasTextTable());
    // What the loading screen, its notices, the overlay and the home ask for first.
    for (const char* key : {"TID_LOADING_HINT", "TID_LOADING_SLOW", "TID_NOTICE_DEFAULT_NAME", "TID_ALERT_CONNECT_TITLE",
                            "TID_EVENT_OFFER", "TID_BOARD_BADGE", "TID_MAINTENANCE_SOON"}) {
        const String* text = getLocalizedText(key);
        EXPECT_FALSE(lastLookupFailed()) << key;
        EXPECT_FALSE(text->isEmpty()) << key;
        EXPECT_NE(std::string(text->view()), key) << key << " has no text in the sample data";
    }
}

} // namespace
} // namespace ql
