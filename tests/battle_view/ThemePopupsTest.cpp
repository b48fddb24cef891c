#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/SoundManager.h"
#include "../app/ReadyHome.h"
#include "MemoryTexts.h"
#include "SampleDataTest.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/ResourceFileSet.h"
#include "battle_view/theme/ThemeArt.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "battle_view/theme/ThemeTrackPopup.h"
#include "data/ResourceRegistry.h"
#include "files/DirectoryRegistry.h"
#include "core/Time.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "home/ThemeEntry.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

// The theme popups over the sample theme (table-49 row 3; its art in clips/theme_spring.qc, the row's
// default file ui/main.qc): where a themed clip comes from and how it is fitted, the track built once its
// data arrive with the steps' states and the scroll target, the end clip's text, a second opening of the
// same theme, the teardown releasing the theme file, and the reward popup's title, text and preview.

namespace ql::test {
namespace {

constexpr const char kMainClip[] = "ui/main.qc";
constexpr const char kThemeClip[] = "clips/theme_spring.qc";
constexpr int32_t kRow = 3;

bool ensureLoaded(const char* path) {
    return ResourceRegistry::instance().hasFile(path) || loadResourceFileNow(path);
}

class ThemePopupsTest : public SampleDataTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        ASSERT_TRUE(ensureLoaded(kMainClip));
        // Each test starts without the theme file (a home an earlier test ran may have loaded it, and the
        // file set does not unload what it did not load).
        unloadResource(kThemeClip);
        texts_.texts = {{"TID_THEME_SPRING", String("Spring festival")},
                        {"TID_THEME_STEP", String("Step <STEP>: <POINTS> of <SIZE>")},
                        {"TID_THEME_TEXT_A", String("<TEXT>: level <LEVEL> again with <REWARD>")},
                        {"TID_THEME_TEXT_B", String("<TEXT>: level <LEVEL> brings <REWARD>")},
                        {"TID_THEME_TEXT_D", String("<TEXT> has begun")},
                        {"TID_THEME_REWARD_LEVEL", String("Level <LEVEL> reached")},
                        {"TID_THEME_REWARD", String("Theme reward")},
                        {"TID_THEME_DONE", String("completed")},
                        {"TID_THEME_GOING", String("in progress")}};
        previous_ = currentHomeModel();
        setCurrentHomeModel(&model_);
        previousManager_ = MessageManager::global();
        MessageManager::setGlobal(&manager_);
        DirectoryRegistry::instance().setDirectory(DirectoryRegistry::kThemeFiles, String("clips"));
        for (int i = 0; i < 3; ++i) {
            auto entry = std::make_unique<ProfileEntry>(20 + i);
            entry->width = 10 * (i + 1);
            model_.addProfileEntry(std::move(entry));
        }
        theme_ = findThemeEntry();
        theme_->count = 15;
        theme_->themeFile = String("theme_spring.qc");
        setThemeValue(*theme_, ThemeValue::kTableRowId, kRow);
        setThemeValue(*theme_, ThemeValue::kNumber, 7);
        ThemeTrackPopup::setLastSeenNumber(0);
        hadPopupManager_ = PopupManager::findInstance() != nullptr;
    }
    void TearDown() override {
        // The popups shown make the process's popup manager; it goes with them.
        if (!hadPopupManager_) PopupManager::destroyInstance();
        MessageManager::setGlobal(previousManager_);
        setCurrentHomeModel(previous_);
        DirectoryRegistry::instance().removeDirectory(DirectoryRegistry::kThemeFiles);
    }
    void deliverTrackData() {
        manager_.requestById(themeVariantFrame(), false);
        auto reply = makeMessage<Message24123>(themeVariantFrame());
        ASSERT_TRUE(manager_.onRequestReply(reply));
    }

    MemoryTexts texts_;
    bool hadPopupManager_ = false;
    HomeModel model_;
    MessageManager manager_{nullptr};
    ProfileEntry* theme_ = nullptr;
    HomeModel* previous_ = nullptr;
    MessageManager* previousManager_ = nullptr;
};

TEST_F(ThemePopupsTest, AThemedClipComesFromTheThemeFileOnlyWhenItIsLoadedAndHasTheExport) {
    std::unique_ptr<MovieClip> end = createExportedClip(String(kMainClip), "theme_end");
    ASSERT_NE(end, nullptr);
    // The theme file is in the directory but not loaded: the row's default file, scaled evenly to fit
    // inside the 100 x 50 placeholder (a 100 x 50 clip stays at scale 1; the 50 x 50 alternative too: the
    // smaller of the ratios 2 and 1).
    struct Case {
        const char* themeFile;
        bool loadTheme;
        int variant;
        const char* file;
        float scale;
        const char* secondTheme = ""; // the second theme name, loaded when given
    };
    const Case cases[] = {
        {"theme_spring.qc", false, 0, kMainClip, 1.0f},
        {"theme_spring.qc", false, 1, kMainClip, 1.0f},
        {"theme_spring.qc", true, 0, kThemeClip, 1.25f}, // its art is 80 x 40
        {"theme_spring.qc", true, 1, kMainClip, 1.0f},   // loaded, but without the alternative
        {"../ui/main.qc", true, 0, kMainClip, 1.0f},     // a name that leaves the directory: never looked at
        // The first held file decides: without the export it gives the default file, even when the
        // second theme has the export; a theme file not held leaves the choice to the second.
        {"entry_art.qc", true, 0, kMainClip, 1.0f, "theme_spring.qc"},
        {"entry_art.qc", false, 0, kThemeClip, 1.25f, "theme_spring.qc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.themeFile << " " << c.loadTheme << " " << c.secondTheme);
        theme_->themeFile = String(c.themeFile);
        LoadedFiles files;
        if (c.loadTheme) {
            acquireThemeFile(files, theme_->themeFile);
        }
        PlayerSettings::instance().setSecondThemeName(String(c.secondTheme));
        if (*c.secondTheme != 0) {
            acquireThemeFile(files, String(c.secondTheme));
        }
        std::unique_ptr<MovieClip> placed = placeThemedClip(*end, kRow, c.variant);
        PlayerSettings::instance().setSecondThemeName(String());
        ASSERT_NE(placed, nullptr) << c.themeFile;
        EXPECT_EQ(std::string(placed->getClipFile().getPath().c_str()), c.file) << c.themeFile << " " << c.variant;
        EXPECT_FLOAT_EQ(placed->getScaleX(), c.scale) << c.themeFile << " " << c.variant;
        EXPECT_FALSE(end->getChildByName(theme_art::kPlaceholder)->isVisible());
        placed->removeFromParent();
        deleteNamedRecords(files);
    }
    EXPECT_EQ(ResourceFileSet::instance().count(String(kThemeClip)), 0);
    EXPECT_EQ(placeThemedClip(*end, 999, 0), nullptr) << "no row";
    std::unique_ptr<MovieClip> bare = createExportedClip(String(kMainClip), "theme_spring");
    EXPECT_EQ(placeThemedClip(*bare, kRow, 0), nullptr) << "no placeholder";
}

TEST_F(ThemePopupsTest, AModesArtExportTakesTheSuffixForTheVariantEvenWithoutText3) {
    // Mode 0's row has Text3 "duel mode"; mode 99 has no row, so an empty Text3.
    struct Case {
        int32_t mode;
        bool variant;
        std::string expected;
    };
    const std::string suffix = theme_art::kModeArtSuffix;
    const Case cases[] = {
        {0, false, "duel mode"},
        {0, true, "duel mode" + suffix},
        {99, false, theme_art::kModeArtDefaultExport},
        {99, true, suffix},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(modeArtExport(c.mode, c.variant).c_str()), c.expected) << c.mode << " " << c.variant;
    }
}

TEST_F(ThemePopupsTest, AStepsProgressTextIsNamedFromTheStepsOwnRow) {
    // The theme's row (3) has the step key; step 21 names its own row, step 22 a row without one.
    ProfileEntry* second = findProfileEntryById(21);
    ProfileEntry* third = findProfileEntryById(22);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    setThemeValue(*theme_, ThemeValue::kTableRowId, 1);
    setThemeValue(*second, ThemeValue::kTableRowId, kRow);
    setThemeValue(*third, ThemeValue::kTableRowId, 1);
    TextField field;
    trackStepProgressText(&field, 21);
    // 15 points, 10 of them in the first step.
    EXPECT_EQ(std::string(field.getText().c_str()), "Step 2: 5 of 20");
    field.setText(String("old"));
    trackStepProgressText(&field, 22);
    EXPECT_EQ(std::string(field.getText().c_str()), "");
}

TEST_F(ThemePopupsTest, BuildingTheTrackLetsTheHomeScreensModelViewGo) {
    // The home the mode manager runs, with a model view shown on its screen.
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    MessageManager::setGlobal(&manager_); // the fixture's, in place of the session's own
    ModeManager modes;
    setModeManager(&modes); // it holds the home data
    ReadyHome::deliverHomeData(session);
    HomeMode* home = ReadyHome::runHome(session, modes);
    ASSERT_NE(home, nullptr);
    HomeScreenHolder* holder = home->controller();
    ASSERT_NE(holder, nullptr);
    setCurrentHomeModel(&model_);
    Sprite model;
    holder->modelViewport = &model;

    auto popup = ThemeTrackPopup::create();
    popup->update(0.016f);
    EXPECT_TRUE(model.isVisible()) << "no track yet: the view stays";
    EXPECT_EQ(holder->modelViewport, &model);
    deliverTrackData();
    popup->update(0.016f);
    ASSERT_NE(popup->steps(), nullptr);
    EXPECT_FALSE(model.isVisible());
    EXPECT_EQ(holder->modelViewport, nullptr);
    popup.reset();
    setModeManager(nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
}

TEST_F(ThemePopupsTest, TheTrackIsBuiltOnTheFirstFrameAfterItsDataArrive) {
    auto popup = ThemeTrackPopup::create();
    EXPECT_TRUE(popup->isNewTrack());
    EXPECT_EQ(popup->steps(), nullptr);
    ASSERT_EQ(manager_.pendingRequests().size(), 1u) << "the popup asks for its track data";
    EXPECT_EQ(manager_.pendingRequests()[0].requestId, 4);
    popup->update(0.016f);
    EXPECT_EQ(popup->steps(), nullptr) << "still no data";
    EXPECT_EQ(ResourceFileSet::instance().count(String(kThemeClip)), 2) << "its resource and the theme art";
    EXPECT_TRUE(popup->artApplied());

    deliverTrackData();
    popup->update(0.016f);
    ASSERT_NE(popup->steps(), nullptr);
    ASSERT_EQ(popup->steps()->size(), 3u);
    const int states[3] = {kStepDone, kStepCurrent, kStepLocked};
    const int32_t starts[3] = {0, 10, 30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*popup->steps())[i]->state(), states[i]) << i;
        EXPECT_EQ((*popup->steps())[i]->start(), starts[i]) << i;
    }
    EXPECT_EQ((*popup->steps())[1]->end(), 29);
    EXPECT_FLOAT_EQ(popup->scrollTarget(), (*popup->steps())[1]->getX()) << "the current step";
    ASSERT_NE(popup->endClip(), nullptr);
    EXPECT_EQ(std::string(popup->endClip()->getClipFile().getPath().c_str()), kThemeClip) << "the theme file's end";
    EXPECT_GT(popup->endClipX(), (*popup->steps())[2]->getX());

    // At the sum of the steps the end clip is the target and its text says the track is complete.
    theme_->textRef = std::make_unique<LocalizedText>(0, String("Track <STATUS>"));
    theme_->count = 60;
    popup->buildTrack();
    EXPECT_FLOAT_EQ(popup->scrollTarget(), popup->endClipX());
    TextField* endText = popup->endClip()->findTextField(theme_track::kEndText);
    ASSERT_NE(endText, nullptr);
    EXPECT_EQ(std::string(endText->getText().c_str()), "Track completed");
    EXPECT_TRUE(popup->endClip()->getChildByName(theme_track::kEndDone)->isVisible());
    theme_->count = 59;
    popup->buildTrack();
    EXPECT_EQ(std::string(popup->endClip()->findTextField(theme_track::kEndText)->getText().c_str()),
              "Track in progress");
    EXPECT_FALSE(popup->endClip()->getChildByName(theme_track::kEndDone)->isVisible());

    {
        ThemeTrackPopup again;
        EXPECT_FALSE(again.isNewTrack()) << "the same theme number";
        EXPECT_NE(again.steps(), nullptr) << "the data are still held: built at once";
    }
    popup.reset();
    EXPECT_EQ(ResourceFileSet::instance().count(String(kThemeClip)), 0) << "the teardown releases the theme file";
    EXPECT_FALSE(ResourceRegistry::instance().hasFile(kThemeClip));
    EXPECT_TRUE(ResourceRegistry::instance().hasFile(kMainClip));
}

// The track is a sideways list made over the popup clip's list area (the area's box, as wide as the usable
// screen); its steps are the list's items, each a game button named for the step's start.
TEST_F(ThemePopupsTest, TheTrackIsAListOverThePopupsListArea) {
    ThemeTrackPopup popup;
    deliverTrackData();
    popup.update(0.016f);
    ASSERT_NE(popup.listLayout(), nullptr);
    ScrollView* view = popup.list();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), popup.getClip());
    EXPECT_EQ(popup.getClip()->getChildByName("list_area"), nullptr) << "the list stands in the area's place";
    EXPECT_EQ(popup.getClip()->getChildIndex(view), 1);
    EXPECT_FLOAT_EQ(view->getX(), -usableScreenWidth() * 0.5f);
    EXPECT_EQ(popup.listLayout()->orientation(), ListLayout::kHorizontal);
    ASSERT_NE(popup.steps(), nullptr);
    ASSERT_EQ(popup.listLayout()->items().size(), 3u);
    const char* names[3] = {"step_0", "step_10", "step_30"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(popup.listLayout()->items()[i], (*popup.steps())[i].get());
        ASSERT_NE((*popup.steps())[i]->button(), nullptr);
        EXPECT_EQ(std::string((*popup.steps())[i]->button()->markedName().c_str()), names[i]);
        EXPECT_EQ((*popup.steps())[i]->getParent(), &view->content());
    }
    // A rebuild leaves the list with the new steps only.
    popup.buildTrack();
    EXPECT_EQ(popup.listLayout()->items().size(), 3u);
}

// The countdowns count from the message manager's reference time (its first home time stamp): whole
// seconds since it, never below 0, and 0 before it is stamped or without a manager.
TEST_F(ThemePopupsTest, TheCountdownsCountFromTheMessageManagersReferenceTime) {
    static int64_t host = 0;
    setTickClockSources([] { return host; }, [] { return int64_t{0}; });
    host = int64_t{500} * 1000000000;
    constexpr int64_t kSecond = 1000000000;
    const struct {
        int64_t stamp; // 0: not stamped
        int32_t seconds;
    } cases[] = {{0, 0}, {host, 0}, {host - 90 * kSecond, 90}, {host - 40 * kSecond - kSecond / 2, 40},
                 {host + 30 * kSecond, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        manager_.stampHomeTimestamps(c.stamp);
        EXPECT_EQ(secondsSinceHomeData(), c.seconds);
    }
    manager_.stampHomeTimestamps(host - 10 * kSecond);
    MessageManager::setGlobal(nullptr);
    EXPECT_EQ(secondsSinceHomeData(), 0);
    MessageManager::setGlobal(&manager_);
    setTickClockSources(nullptr, nullptr);
}

// The home's pending entries of popup kind 61 that are the theme's: 63 and 70 (a reward with and without
// a level) in the reward form, 75 (the theme's start) in the start form; the others are not this popup's.
TEST_F(ThemePopupsTest, TheThemesPendingEntriesMakeTheRewardPopup) {
    texts_.texts["TID_THEME_START"] = String("A new theme");
    const struct {
        int32_t type;
        int32_t level;
        const char* title; // null: no popup
    } cases[] = {{63, 3, "Level 3 reached"}, {70, 0, "Theme reward"}, {75, 0, "A new theme"}, {50, 0, nullptr}, {69, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<HomeEntry> entry = createHomeEntry(c.type);
        ASSERT_NE(entry, nullptr);
        entry->number = 700 + c.type;
        if (c.type == 63 || c.type == 70) {
            entry->setInt(1, kRow);
            entry->setInt(2, c.level);
            ASSERT_EQ(entry->getType(), c.type);
        } else if (c.type == 75) {
            entry->setInt(0, kRow);
        }
        std::unique_ptr<Popup> popup = createThemeRewardEntryPopup(*entry);
        if (c.title == nullptr) {
            EXPECT_EQ(popup, nullptr);
            continue;
        }
        auto* shown = dynamic_cast<ThemeRewardPopup*>(popup.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getPopupKind(), theme_reward::kKind);
        EXPECT_EQ(shown->noticeId(), 700 + c.type);
        EXPECT_EQ(std::string(shown->shownTitle().c_str()), c.title);
        EXPECT_NE(shown->themedClip(), nullptr) << "the row's art";
    }
}

TEST_F(ThemePopupsTest, ThemeArtArrivingAfterTheTrackLeavesTheTracksLength) {
    float builtWithArt = 0.0f;
    {
        ThemeTrackPopup popup;
        deliverTrackData();
        popup.update(0.016f);
        ASSERT_TRUE(popup.artApplied());
        ASSERT_NE(popup.steps(), nullptr);
        builtWithArt = popup.list()->getContentWidth();
    }
    // The same theme again, its track data still held, but its file is not on the device: the track is
    // built at once, without the art.
    DirectoryRegistry::instance().removeDirectory(DirectoryRegistry::kThemeFiles);
    ThemeTrackPopup popup;
    ASSERT_FALSE(popup.artApplied());
    ASSERT_NE(popup.steps(), nullptr);
    ASSERT_NE(popup.endClip(), nullptr);
    EXPECT_FLOAT_EQ(popup.list()->getContentWidth(), builtWithArt);
    // The file arrives: the next frame puts the art in, the end clip made again from it, the track as long.
    DirectoryRegistry::instance().setDirectory(DirectoryRegistry::kThemeFiles, String("clips"));
    popup.update(0.016f);
    ASSERT_TRUE(popup.artApplied());
    EXPECT_EQ(std::string(popup.endClip()->getClipFile().getPath().c_str()), kThemeClip);
    EXPECT_FLOAT_EQ(popup.list()->getContentWidth(), builtWithArt);
}

TEST_F(ThemePopupsTest, ANewThemeNumberDropsTheOldTrackData) {
    deliverTrackData();
    ThemeTrackPopup::setLastSeenNumber(7);
    {
        ThemeTrackPopup same;
        EXPECT_NE(same.steps(), nullptr);
    }
    setThemeValue(*theme_, ThemeValue::kNumber, 8);
    ThemeTrackPopup fresh;
    EXPECT_TRUE(fresh.isNewTrack());
    EXPECT_EQ(fresh.steps(), nullptr) << "the old data went; they are asked for anew";
    EXPECT_EQ(ThemeTrackPopup::lastSeenNumber(), 8);
    ASSERT_EQ(manager_.pendingRequests().size(), 1u);
    EXPECT_EQ(manager_.findEntryById(4), nullptr);
}

// The pips: the button pips fill up to the pip count (the pass value once extras exist); without passes
// the pip group becomes the pip button, which a pass then disables.
TEST_F(ThemePopupsTest, ThePipsFollowThePassAndThePipButtonComesWithoutOne) {
    model_.addConfigValue(theme_track::kPassValueId, 0);
    setThemeValue(*theme_, ThemeValue::kPipCount, 2);
    ThemeTrackPopup popup;
    MovieClip* panel = popup.bottomPanel()->getClip();
    ASSERT_NE(panel, nullptr);
    auto filled = [panel](int i) {
        MovieClip* pip = panel->findMovieClip(("pip_" + std::to_string(i)).c_str());
        return pip != nullptr && pip->getChildByName(theme_track::kPipFill)->isVisible();
    };
    EXPECT_TRUE(filled(1));
    EXPECT_TRUE(filled(2));
    EXPECT_FALSE(filled(3));
    ASSERT_TRUE(popup.hasButton(theme_track::kPipButtonId)) << "no pass: the pip group is a button";
    EXPECT_FALSE(popup.hasButton(2));
    EXPECT_TRUE(popup.pipButton()->isEnabled());
    // The group keeps the label the popup set it to: its button plays no state frames.
    auto* pipGame = dynamic_cast<GameButton*>(popup.pipButton());
    ASSERT_NE(pipGame, nullptr);
    EXPECT_STREQ(pipGame->getStateStartLabel(1), "");

    model_.configValues.front().value = 3; // the full pass
    setThemeValue(*theme_, ThemeValue::kExtraCount, 1);
    popup.updatePips(false);
    EXPECT_TRUE(filled(3)) << "with extras the pass value counts";
    EXPECT_FALSE(filled(4));
    EXPECT_FALSE(popup.pipButton()->isEnabled()) << "a pass disables the pip button";
    EXPECT_EQ(popup.lastPipCount(), 1);
}

TEST_F(ThemePopupsTest, TheRewardTitleTextAndPreviewFollowTheNotice) {
    ThemeRewardNotice notice;
    notice.noticeId = 901;
    notice.rowId = kRow;
    notice.level = 3;
    ThemeRewardPopup levelled(notice);
    EXPECT_EQ(std::string(levelled.shownTitle().c_str()), "Level 3 reached");
    EXPECT_EQ(std::string(levelled.shownText().c_str()), "Spring festival: level 3 brings ") << "column B";
    EXPECT_EQ(levelled.modelViewId(), 0) << "no preview with a level";
    EXPECT_NE(levelled.themedClip(), nullptr);
    EXPECT_EQ(levelled.onCloseRequest(nullptr, 0), 0) << "the first close request takes the link";
    EXPECT_TRUE(levelled.acknowledged());
    EXPECT_EQ(levelled.onCloseRequest(nullptr, 0), 1) << "once";

    notice.altTexts = true;
    notice.text = std::make_unique<String>("Mid-year");
    ThemeRewardPopup alt(notice);
    EXPECT_EQ(std::string(alt.shownText().c_str()), "Mid-year: level 3 again with ") << "column A, the notice's text";

    notice.level = 0;
    notice.altTexts = false;
    ThemeRewardPopup plain(notice);
    EXPECT_EQ(std::string(plain.shownTitle().c_str()), "Theme reward");
    EXPECT_NE(plain.modelViewId(), 0) << "the preview without a level";
    auto rename = ThemeRewardPopup::fromRenameNotice(notice);
    EXPECT_EQ(rename->linkEnabled(), 0);
    EXPECT_EQ(rename->onCloseRequest(nullptr, 0), 1) << "the rename form opens no link";
}

// The factory hands the popup to the popup manager, which owns it; a second one of kind 61 is refused.
TEST_F(ThemePopupsTest, TheFactoryHandsThePopupToTheManager) {
    ThemeRewardNotice notice;
    notice.noticeId = 902;
    notice.rowId = kRow;
    PopupManager::destroyInstance();
    EXPECT_FALSE(showThemeRewardPopup(notice)); // no manager: nothing shown
    PopupManager::createInstance();
    ASSERT_TRUE(showThemeRewardPopup(notice, ThemeRewardForm::kRename));
    PopupManager* popups = getPopupManager();
    ASSERT_NE(popups, nullptr);
    auto* shown = dynamic_cast<ThemeRewardPopup*>(popups->findPopupByType(theme_reward::kKind));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->noticeId(), 902);
    EXPECT_EQ(shown->linkEnabled(), 0); // the rename form
    EXPECT_FALSE(showThemeRewardPopup(notice));
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql::test
