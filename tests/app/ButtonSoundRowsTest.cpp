#include "app/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TinyWav.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/StartupPreloads.h"
#include "data/rows/EffectRowClasses.h"
#include "data/rows/Table04Data.h"
#include "files/VirtualFileSystem.h"
#include "ui/Button.h"
#include "ui/Panel.h"

namespace ql {
namespace {

const char* const kButtonSoundRowsHeader =
    "Name,Files,Optional,MinVolume,MaxVolume,MinPitch,MaxPitch,Priority,MaxInstances,Loop,Escalate,Sequential,"
    "MinDelay,MaxDelay,ExtraTime,BlockTime,Key\n"
    "String,String,Boolean,Int,Int,Int,Int,Int,Int,Boolean,Boolean,Boolean,Int,Int,Int,Int,String\n";

// The start of a game over a scratch content folder: the sound rows of table 4 as each case has them, one
// of the four fixed start-up files and the configured file on disk, the sound file kind registered.
class ButtonSoundRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system(("mkdir -p '" + dir_.file("sounds") + "' '" + dir_.file("data") + "'").c_str()), 0);
        ASSERT_TRUE(test::writeFile(dir_.file("sounds/click.wav"), test::makeSineWav(1000, 0.1)));
        ASSERT_TRUE(test::writeFile(dir_.file("sounds/panel.wav"), test::makeSineWav(500, 0.1)));
        ASSERT_TRUE(test::writeFile(dir_.file("data/common_texts.csv"), "Key,Text\nString,String\nA,a\n"));
        ASSERT_TRUE(test::writeFile(dir_.file("data/start.csv"), "Name\nString\nx\n"));
        VirtualFileSystem::instance()->reset();
        VirtualFileSystem::instance()->setPrimary(dir_.path());
        ResourceRegistry::instance().clearAll();
        DataTables::unloadAll();
        registerEffectRowClasses();
        registerSoundFileKind();
        soundBefore_ = getGameButtonSound();
    }

    void TearDown() override {
        setDefaultButtonSoundRow(nullptr);
        setPopupButtonSoundRow(nullptr);
        setButtonSoundRow(nullptr);
        setStartupPreloadPath(String());
        setGameButtonSound(soundBefore_);
        GameButton::setSoundHook(nullptr);
        GameButton::setMessageHook(nullptr);
        ResourceRegistry::instance().clearAll();
        DataTables::unloadAll();
        VirtualFileSystem::instance()->reset();
    }

    void makeSoundTable(const std::string& rows) {
        const std::string csv = std::string(kButtonSoundRowsHeader) + rows;
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(csv.data(), static_cast<int>(csv.size()), String("sounds.csv")));
        DataTables::createTable(payload->section(), 4, payload);
        DataTables::resolveReferences();
    }

    static bool isLoaded(const char* path) {
        const ResourceEntry* entry = ResourceRegistry::instance().loadedEntry(path);
        return entry != nullptr && !entry->hasFailed();
    }

    test::TempDir dir_;
    String soundBefore_;
};

// What the start-up does once the tables are loaded: the three rows set from their names, the preload batch
// run, and what a new game button and a panel's close and back buttons then play.
TEST_F(ButtonSoundRowsTest, TheStartSetsTheRowsPreloadsTheirFilesAndTheButtonsPlayThem) {
    struct Case {
        const char* label;
        const char* rows;        // table 4 below its header
        int rowsFound;           // of the three settings
        const char* popupSound;  // what a panel's close button plays
        bool panelSoundLoaded;   // its file in memory after the batch
        StartupPreloadRun run;   // queued, loaded, not in the content
    };
    const Case cases[] = {
        // 4 fixed files (one on disk), the configured file, click.wav, panel.wav and the popup row's second
        // variant, which the content lacks.
        {"both rows", "click,sounds/click.wav,FALSE,80,100,100,100,1,0,,,,,,,,\n"
                      "popup_button,sounds/panel.wav,FALSE,80,100,100,100,1,0,,,,,,,,\n"
                      ",sounds/gone.wav,TRUE,80,100,100,100,1,0,,,,,,,,\n",
         3, "popup_button", true, {8, 4, 4}},
        // No popup-button row: its setting stays clear, panels fall back to the name, nothing of it loads.
        {"no popup row", "click,sounds/click.wav,FALSE,80,100,100,100,1,0,,,,,,,,\n"
                         "other,sounds/panel.wav,FALSE,80,100,100,100,1,0,,,,,,,,\n",
         2, "popup_button", false, {6, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResourceRegistry::instance().clearAll();
        DataTables::unloadAll();
        makeSoundTable(c.rows);
        setGameButtonSound(String());

        EXPECT_EQ(selectButtonSoundRows(), c.rowsFound);
        setStartupPreloadPath(String("data/start.csv"));
        const StartupPreloadRun run = runStartupPreloads();
        EXPECT_EQ(run.queued, c.run.queued);
        EXPECT_EQ(run.loaded, c.run.loaded);
        EXPECT_EQ(run.missing, c.run.missing);
        EXPECT_TRUE(isLoaded("sounds/click.wav"));
        EXPECT_TRUE(isLoaded("data/start.csv"));
        EXPECT_TRUE(isLoaded("data/common_texts.csv"));
        EXPECT_EQ(isLoaded("sounds/panel.wav"), c.panelSoundLoaded);
        EXPECT_FALSE(ResourceRegistry::instance().hasFile("sounds/gone.wav")) << "a missing file is not asked for";

        installGameButtonFeedback();
        GameButton button;
        EXPECT_STREQ(button.getSound().c_str(), "click");
        EXPECT_STREQ(Panel::popupButtonSound().c_str(), c.popupSound);
        EXPECT_STREQ(Panel::buttonSound().c_str(), "click");
    }
}

// A default button row named otherwise than the fallback is what new buttons start with; a sound chosen
// before the feedback is installed stays.
TEST_F(ButtonSoundRowsTest, NewButtonsStartWithTheDefaultRowUnlessASoundWasChosen) {
    makeSoundTable("click,sounds/click.wav,FALSE,80,100,100,100,1,0,,,,,,,,\n"
                   "soft_click,sounds/panel.wav,FALSE,80,100,100,100,1,0,,,,,,,,\n");
    struct Case {
        const char* defaultRow; // null: none set
        const char* chosen;
        const char* expected;
    };
    for (const Case& c : {Case{"soft_click", "", "soft_click"}, Case{nullptr, "", "click"},
                          Case{"soft_click", "chime", "chime"}}) {
        SCOPED_TRACE(c.expected);
        setDefaultButtonSoundRow(c.defaultRow != nullptr ? findInTable4(String(c.defaultRow), nullptr) : nullptr);
        setGameButtonSound(String(c.chosen));
        installGameButtonFeedback();
        GameButton button;
        EXPECT_STREQ(button.getSound().c_str(), c.expected);
    }
}

} // namespace
} // namespace ql
