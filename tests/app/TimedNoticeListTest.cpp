// The timed notices as display objects: one text field each on the list's display, shown in turn, faded
// out over the last second and gone at the end; the loading mode puts the display on the stage once.
#include <gtest/gtest.h>

#include <vector>

#include "app/GameInstance.h"
#include "app/LoadingMode.h"
#include "TestSupport.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

TEST(TimedNoticeList, NoticesShowInTurnFadeOutAndLeaveTheDisplay) {
    TimedNoticeList list;
    ASSERT_TRUE(list.add(String("first"), 0.0f, 2.0f));
    ASSERT_TRUE(list.add(String("second"), 0.5f, 1.5f));
    ASSERT_EQ(list.display().getNumChildren(), 2);
    EXPECT_EQ(&list.objectAt(0), list.display().getChildAt(0));
    EXPECT_EQ(list.fieldAt(0).getText(), String("first"));
    EXPECT_EQ(list.clipAt(0), nullptr) << "without the start-up clip file a notice is its text field";
    EXPECT_TRUE(list.objectAt(0).isVisible());
    EXPECT_FALSE(list.objectAt(1).isVisible()) << "the second waits for its turn";

    // Each step: the frame time, then what the list holds: its texts, visibility and alpha.
    struct Shown {
        const char* text;
        bool visible;
        float alpha;
    };
    struct Step {
        float dt;
        std::vector<Shown> shown;
    };
    const Step steps[] = {
        // The second waits while the first one's delay is still running out: delays count in turn.
        {0.25f, {{"first", true, 1.0f}, {"second", false, 1.0f}}},
        {0.5f, {{"first", true, 1.0f}, {"second", true, 1.0f}}},      // first 1.25 left, second 1.0 left
        {0.5f, {{"first", true, 0.75f}, {"second", true, 0.5f}}},     // both in their last second
        {0.6f, {{"first", true, 0.15f}}},                              // the second's time is over
        {0.2f, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dt);
        list.update(step.dt);
        ASSERT_EQ(list.size(), step.shown.size());
        ASSERT_EQ(list.display().getNumChildren(), static_cast<int>(step.shown.size()));
        for (size_t i = 0; i < step.shown.size(); ++i) {
            EXPECT_EQ(list.textAt(i), String(step.shown[i].text));
            EXPECT_EQ(list.objectAt(i).isVisible(), step.shown[i].visible) << step.shown[i].text;
            if (step.shown[i].visible) {
                EXPECT_NEAR(list.objectAt(i).getAlpha(), step.shown[i].alpha, 0.01f) << step.shown[i].text;
                EXPECT_NEAR(list.alphaAt(i), step.shown[i].alpha, 0.01f) << step.shown[i].text;
            }
        }
    }
}

// With the start-up clip file loaded, each notice is its clip with the text on it; a shown notice's clip
// that has played to its end starts again, one still waiting for its turn is left stopped.
TEST(TimedNoticeList, AShownNoticesClipStartsAgainOnceItHasStopped) {
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    const std::string path = language_texts::kDefaultStartupClipFile;
    ASSERT_TRUE(loadResourceFileNow(path));
    {
        TimedNoticeList list;
        ASSERT_TRUE(list.add(String("shown"), 0.0f, 3.0f));
        ASSERT_TRUE(list.add(String("waiting"), 1.0f, 3.0f));
        for (size_t i = 0; i < 2; ++i) {
            MovieClip* clip = list.clipAt(i);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(&list.objectAt(i), clip);
            EXPECT_EQ(&list.fieldAt(i), clip->findTextField(TimedNoticeList::kNoticeTextField));
            EXPECT_NE(clip->getPlayState(), MovieClip::kStopped) << "a new notice's clip plays";
            clip->stop();
        }
        EXPECT_EQ(list.fieldAt(0).getText(), String("shown"));
        list.update(0.1f);
        EXPECT_NE(list.clipAt(0)->getPlayState(), MovieClip::kStopped);
        EXPECT_EQ(list.clipAt(1)->getPlayState(), MovieClip::kStopped) << "its delay has not run out";
        list.update(1.0f);
        EXPECT_NE(list.clipAt(1)->getPlayState(), MovieClip::kStopped);
    }
    unloadResource(path);
}

TEST(TimedNoticeList, AFullListTakesNoMoreFields) {
    TimedNoticeList list;
    for (size_t i = 0; i < TimedNoticeList::kMaxNotices; ++i) {
        ASSERT_TRUE(list.add(String("notice"), 0.5f));
    }
    EXPECT_FALSE(list.add(String("one too many"), 0.0f));
    EXPECT_EQ(list.display().getNumChildren(), static_cast<int>(TimedNoticeList::kMaxNotices));
}

TEST(TimedNoticeList, TheLoadingModePutsItsNoticesOnTheStageOnceAndTakesThemAway) {
    GameInstance game;
    game.start(nullptr);
    Stage* stage = game.getStage();
    ASSERT_NE(stage, nullptr);
    LoadingMode loading(nullptr);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const int before = stage->root().getNumChildren();
    loading.showNotice(String("Connecting"));
    loading.showNotice(String("Still connecting"));
    const Sprite& display = loading.notices().display();
    EXPECT_EQ(display.getParent(), &stage->root());
    EXPECT_EQ(stage->root().getNumChildren(), before + 1) << "one display for every notice";
    EXPECT_EQ(display.getNumChildren(), 2);
    EXPECT_FLOAT_EQ(display.getX(), static_cast<float>(static_cast<int>(width * 0.5f)));
    EXPECT_FLOAT_EQ(display.getY(), static_cast<float>(static_cast<int>(height * 0.4f)));
    loading.leave();
    EXPECT_EQ(display.getParent(), nullptr);
    EXPECT_EQ(stage->root().getNumChildren(), before);
}

} // namespace
} // namespace ql
