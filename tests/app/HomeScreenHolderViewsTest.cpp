// What the home screen holder owns between enter and leave: the theme's resource file, the background and
// overlay clips, the screen shake, the per-frame tweens and the notification the game was opened with.
#include <gtest/gtest.h>
#include "CurrentPopups.h"
#include "home/PlayerState.h"
#include "home/HomeContext.h"
#include "data/rows/Table23Data.h"
#include "data/rows/CharacterData.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CurrentHome.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/CodedBreadcrumbs.h"
#include "app/HomeModelViews.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeSharedQueries.h"
#include "app/HomeShakeView.h"
#include "app/ItemNameMap.h"
#include "app/AccountInfo.h"
#include "app/KakaoBridge.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "app/NotificationOpening.h"
#include "app/SoundManager.h"
#include "core/Tween.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/ResourceRegistry.h"
#include "files/DownloadManager.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/ClipFile.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

using test::ReadyHome;

constexpr const char kThemeFile[] = "ui/main.qc";

class HomeScreenHolderViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerSoundFileKind();
        registerClipFileKind();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        // Each test has the data set (the game instance of an earlier test releases it when it goes).
        ASSERT_TRUE(test::useSampleContent());
        // The theme's file is the base clip file, which stays loaded once a screen loaded it (the prompt
        // before loading does): each test starts with nobody holding it.
        unloadResource(kThemeFile);
        ASSERT_FALSE(themeFileRegistered());
        game.start(nullptr);
        PopupManager::createInstance();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setOpenedNotificationSource(nullptr);
        setRewardPresenter(nullptr);
        unloadResource(kThemeFile);
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    }
    static bool themeFileRegistered() { return ResourceRegistry::instance().isRegistered(kThemeFile); }
    static const GameData* themeRow(const char* name) { return DataTables::getTable(41)->findByNameSilent(String(name)); }

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
};

TEST_F(HomeScreenHolderViewsTest, TheThemeFileIsLoadedForTheHomeOnlyWhenNobodyHadItLoaded) {
    const struct {
        const char* theme;
        bool loadedBefore;
        bool loadsIt; // themeFileLoaded
        bool background;
    } cases[] = {{"scene_a", false, true, true}, {"scene_a", true, false, true}, {"scene_b", true, false, false}};
    for (const auto& c : cases) {
        if (c.loadedBefore) {
            ASSERT_TRUE(ResourceRegistry::instance().hasFile(kThemeFile) || loadResourceFileNow(kThemeFile));
        }
        {
            ASSERT_NE(themeRow(c.theme), nullptr) << c.theme;
            const int32_t themeId = themeRow(c.theme)->getGlobalId();
            ReadyHome home([&](HomeSettings&, HomeModel& model) { model.addConfigValue(HomeScreenHolder::kThemeModelKey, themeId); });
            HomeScreenHolder* holder = home.mode->controller();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->themeRow, themeRow(c.theme)) << c.theme;
            EXPECT_EQ(holder->themeFileLoaded, c.loadsIt) << c.theme << " " << c.loadedBefore;
            EXPECT_TRUE(themeFileRegistered());
            if (c.background) {
                ASSERT_NE(holder->backgroundClip, nullptr) << c.theme;
                // In the game's home layer, under the screen root that holds the home screen.
                Sprite& layer = GameInstance::current()->homeLayer();
                EXPECT_EQ(holder->backgroundClip->getParent(), &layer);
                const DisplayObject* root = holder->homeScreen->getParent();
                ASSERT_NE(root, nullptr);
                EXPECT_EQ(root->getParent(), &layer);
                EXPECT_LT(layer.getChildIndex(holder->backgroundClip.get()), layer.getChildIndex(root));
                // The names the clip was made from are kept for the screens.
                EXPECT_EQ(homeBackgroundNames()[0], String(kThemeFile));
                EXPECT_EQ(homeBackgroundNames()[1], String("map_meadow"));
            } else {
                EXPECT_EQ(holder->backgroundClip, nullptr) << c.theme;
            }
        }
        // The home is gone: a file it loaded is unloaded, one loaded by others stays.
        EXPECT_EQ(themeFileRegistered(), c.loadedBefore) << c.theme;
        unloadResource(kThemeFile);
    }
}

// The theme row the home model names, past the first stage, hands its two platform texts to the keychain
// (an empty text deletes its entry); a keychain-free row deletes both; before the second stage the entries
// stay as they are.
TEST_F(HomeScreenHolderViewsTest, TheNamedThemeRowsPlatformTextsGoToTheKeychainUnlessTheRowIsKeychainFree) {
    const String entryA(HomeScreenHolder::kThemeTextEntries[0]);
    const String entryB(HomeScreenHolder::kThemeTextEntries[1]);
    const struct {
        const char* theme;
        int32_t stage;
        const char* a; // expected entries; null: none
        const char* b;
    } cases[] = {{"scene_a", 2, "theme.meadow", nullptr}, {"scene_b", 2, nullptr, nullptr}, {"scene_a", 1, "old a", "old b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.theme << " stage " << c.stage);
        writeKeychainEntry(entryA, String("old a"));
        writeKeychainEntry(entryB, String("old b"));
        const int32_t themeId = themeRow(c.theme)->getGlobalId();
        ReadyHome home([&](HomeSettings&, HomeModel& model) { model.addConfigValue(HomeScreenHolder::kThemeModelKey, themeId); },
                       nullptr, c.stage);
        ASSERT_NE(home.mode->controller(), nullptr);
        EXPECT_EQ(keychainEntryExists(entryA), c.a != nullptr);
        EXPECT_EQ(keychainEntryExists(entryB), c.b != nullptr);
        if (c.a != nullptr) {
            EXPECT_STREQ(readKeychainEntry(entryA).c_str(), c.a);
        }
        if (c.b != nullptr) {
            EXPECT_STREQ(readKeychainEntry(entryB).c_str(), c.b);
        }
    }
    deleteKeychainEntry(entryA);
    deleteKeychainEntry(entryB);
}

TEST_F(HomeScreenHolderViewsTest, AThemeFileThatFailsToLoadIsNotLeftRegisteredAndTheNextHomeLoadsIt) {
    const GameData* row = themeRow("scene_a");
    ASSERT_NE(row, nullptr);
    const int32_t themeId = row->getGlobalId();
    const auto setTheme = [themeId](HomeSettings&, HomeModel& model) {
        model.addConfigValue(HomeScreenHolder::kThemeModelKey, themeId);
    };
    test::TempDir broken;
    ASSERT_EQ(::mkdir(broken.file("ui").c_str(), 0700), 0);
    ASSERT_TRUE(test::writeFile(broken.file(kThemeFile), "not a clip file"));
    VirtualFileSystem::instance()->setPrimary(broken.path());
    bool entered = false;
    bool loaded = true;
    bool background = true;
    bool registered = true;
    const int errors = test::errorsDuring([&] {
        ReadyHome home(setTheme);
        if (HomeScreenHolder* holder = home.mode->controller()) {
            entered = true;
            loaded = holder->themeFileLoaded;
            background = holder->backgroundClip != nullptr;
            registered = themeFileRegistered();
        }
    });
    ASSERT_TRUE(entered);
    EXPECT_GE(errors, 1); // the broken file is reported
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(background);
    EXPECT_FALSE(registered); // no failed entry that a later screen would take for a loaded file
    // The file is whole again: the next home loads it, and unloads it when it goes.
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    {
        ReadyHome home(setTheme);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->themeFileLoaded);
        EXPECT_NE(holder->backgroundClip, nullptr);
        EXPECT_TRUE(themeFileRegistered());
    }
    EXPECT_FALSE(themeFileRegistered());
}

TEST_F(HomeScreenHolderViewsTest, AThemeWhoseFileIsMissingFallsBackToTheDefault) {
    const GameData* named = themeRow("scene_a");
    const GameData* fallback = themeRow("scene_b");
    EXPECT_EQ(HomeScreenHolder::checkThemeFile(named, fallback), named);
    EXPECT_EQ(HomeScreenHolder::checkThemeFile(fallback, named), fallback); // names no file: kept
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content/data"));
    EXPECT_EQ(HomeScreenHolder::checkThemeFile(named, fallback), fallback);
    EXPECT_EQ(HomeScreenHolder::checkThemeFile(named, named), named); // the default's own file is missing
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
}

// A drawing of a fixed box (the background's stand-in).
class Box final : public DisplayObject {
public:
    explicit Box(QuadRect box) : box_(box) {}
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform&, uint32_t, float) override {
        return context.touchesViewport(Matrix2x3::concat(parentMatrix, getMatrix()), box_);
    }

private:
    QuadRect box_;
};

TEST(HomeBackground, ItCoversTheUsableScreenCentredAndIsNeverScaledDown) {
    Box drawing(QuadRect{-50.0f, 10.0f, 150.0f, 110.0f}); // 200 x 100, off centre
    DisplayObject* clip = &drawing;
    const float ownWidth = 200.0f;
    const struct {
        float width, height, marginX, marginY;
    } cases[] = {{1024.0f, 576.0f, 0.0f, 0.0f},  {1024.0f, 576.0f, 40.0f, 40.0f}, {576.0f, 1024.0f, 10.0f, 10.0f},
                 {0.5f, 0.5f, 0.0f, 0.0f},       {1024.0f, 576.0f, 0.0f, 300.0f}, {1024.0f, 576.0f, 600.0f, 0.0f}};
    for (const auto& c : cases) {
        HomeScreenHolder::layoutBackground(*clip, c.width, c.height, c.marginX, c.marginY);
        const QuadRect box = clip->getBounds();
        const float scale = (box.right - box.left) / ownWidth;
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " margins " << c.marginX << ", " << c.marginY);
        EXPECT_GE(scale, 1.0f - 1e-5f);
        EXPECT_GE(box.right - box.left, c.width + 4.0f + c.marginX - 1e-2f);
        EXPECT_GE(box.bottom - box.top, c.height + 4.0f + c.marginY - 1e-2f);
        // Just covering: one axis fits exactly unless the clip was big enough already.
        const bool fitsX = std::fabs(box.right - box.left - (c.width + 4.0f + c.marginX)) < 1e-2f;
        const bool fitsY = std::fabs(box.bottom - box.top - (c.height + 4.0f + c.marginY)) < 1e-2f;
        EXPECT_TRUE(fitsX || fitsY || std::fabs(scale - 1.0f) < 1e-5f);
        EXPECT_NEAR((box.left + box.right) * 0.5f, c.width * 0.5f, 1e-2f);
        EXPECT_NEAR((box.top + box.bottom) * 0.5f, c.height * 0.5f, 1e-2f);
    }
}

TEST_F(HomeScreenHolderViewsTest, TheOverlayClipAndTheShakeViewLiveFromEnterToLeave) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder->overlayClip, nullptr);
    EXPECT_EQ(holder->overlayClip->getParent(), &game.overlayLayer());
    EXPECT_EQ(game.overlayLayer().getParent(), &game.getStage()->root());
    EXPECT_FALSE(holder->overlayClip->isVisible());
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    EXPECT_FLOAT_EQ(holder->overlayClip->getX(), width * 0.5f);
    EXPECT_FLOAT_EQ(holder->overlayClip->getY(), height * 0.5f);
    ASSERT_NE(holder->tileView, nullptr);
    EXPECT_EQ(holder->tileView->getParent(), &popups->layer(4));

    // The shake runs with the home's frames.
    holder->tileView->shake(0.5f, 1.0f);
    holder->update(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(holder->tileView->shakeStrength(), 0.4f);
    EXPECT_NEAR(std::hypot(holder->tileView->getX(), holder->tileView->getY()), 0.5f * 18.0f, 1e-3f);

    const int layerChildren = popups->layer(4).getNumChildren();
    holder->leave();
    EXPECT_EQ(holder->overlayClip, nullptr);
    EXPECT_EQ(holder->tileView, nullptr);
    EXPECT_EQ(holder->backgroundClip, nullptr);
    EXPECT_EQ(game.overlayLayer().getNumChildren(), 0);
    EXPECT_EQ(popups->layer(4).getNumChildren(), layerChildren - 1);
    holder->enter(); // the mode leaves it again
}

TEST(HomeShakeView, TheOffsetFollowsTheStrengthAlongARandomAngleAndFades) {
    const struct {
        float strength;
        float dt;
        float offset;        // length of the offset after the step
        float strengthAfter; // never below 0
    } cases[] = {{1.0f, 0.25f, 18.0f, 0.75f}, {0.1f, 0.25f, 1.8f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        HomeShakeView view;
        view.shake(c.strength, 2.0f);
        view.updateShake(c.dt);
        EXPECT_NEAR(std::hypot(view.offsetX(), view.offsetY()), c.offset, 1e-4f) << c.strength << " " << c.dt;
        EXPECT_FLOAT_EQ(view.shakeStrength(), c.strengthAfter);
        EXPECT_FLOAT_EQ(view.shakeTimer(), 2.0f - c.dt);
        EXPECT_FLOAT_EQ(view.getX(), view.offsetX());
    }
    // Angles vary from frame to frame; a spent shake leaves the view where it was.
    HomeShakeView view;
    view.shake(10.0f, 1.0f);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        view.updateShake(0.01f);
        xs.push_back(view.offsetX() / view.shakeStrength());
    }
    EXPECT_FALSE(xs[0] == xs[1] && xs[1] == xs[2] && xs[2] == xs[3]);
    view.updateShake(100.0f);
    view.updateShake(0.1f);
    EXPECT_EQ(view.getX(), 0.0f);
    EXPECT_EQ(view.getY(), 0.0f);
}

TEST_F(HomeScreenHolderViewsTest, TheNotificationTheGameOpenedWithGoesToTheRewardPresenterOnce) {
    // A push-token registration exists: entering the home is a first visit, which takes the notification.
    createPushTokenRegistration();
    const struct {
        int32_t skipValue; // the home model's value for the skip key (0: absent)
        bool presenter;
        int presented;
    } cases[] = {{0, true, 1}, {1, true, 0}, {2, true, 1}, {0, false, 0}};
    for (const auto& c : cases) {
        int handedOver = 0;
        setOpenedNotificationSource([&handedOver]() -> std::unique_ptr<OpenedNotification> {
            if (handedOver++ > 0) {
                return nullptr;
            }
            auto opened = std::make_unique<OpenedNotification>();
            opened->payload = {1, 2, 3};
            opened->kind = 4;
            return opened;
        });
        std::vector<int32_t> kinds;
        if (c.presenter) {
            setRewardPresenter([&kinds](const OpenedNotification& opened) { kinds.push_back(opened.kind); });
        } else {
            setRewardPresenter(nullptr);
        }
        ReadyHome home([&](HomeSettings&, HomeModel& model) {
            if (c.skipValue != 0) {
                model.addConfigValue(HomeScreenHolder::kSkipNotificationRewardKey, c.skipValue);
            }
        });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder->pendingObject, nullptr) << c.skipValue;
        EXPECT_EQ(holder->pendingObject->payload, (std::vector<uint8_t>{1, 2, 3}));
        holder->update(0.016f, 0.016f);
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(holder->pendingObject, nullptr);
        EXPECT_EQ(static_cast<int>(kinds.size()), c.presented) << c.skipValue << " " << c.presenter;
        EXPECT_EQ(holder->notificationRewardsPresented, c.presented);
        EXPECT_EQ(handedOver, 1);
        popups->closeAll();
        popups->update(0.016f);
    }
    destroyPushTokenRegistration();
}

TEST_F(HomeScreenHolderViewsTest, TheFrameStepperAdvancesWithTheScreenTime) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder->frameStepper, nullptr);
    for (int i = 0; i < 4; ++i) {
        holder->update(0.25f, 0.5f);
    }
    EXPECT_EQ(holder->frameStepper->lastTime(), 1000);

    // Its easing types are the shared easings: a sine tween follows the sine curve, a back tween the back one.
    struct Case {
        EasingKind kind;
        float value = -1.0f;
    };
    Case cases[] = {{EasingKind::Sine}, {EasingKind::Back}};
    for (Case& c : cases) {
        Tween tween;
        tween.targets.push_back(TweenTarget{&c.value, 10.0f, 0.0f});
        tween.targetCount = 1;
        tween.duration = 4;
        tween.easingType = static_cast<int16_t>(c.kind);
        holder->frameStepper->add(tween);
    }
    holder->update(0.25f, 0.5f); // ends the delay
    holder->update(0.25f, 0.5f); // one step of four
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.value, easing(c.kind).easeIn(1, 0, 10, 4)) << static_cast<int>(c.kind);
    }
}

std::unique_ptr<HomeModelItem> eventOf(int32_t id, const GameData* row) {
    auto item = std::make_unique<HomeModelItem>();
    item->head[0] = id;
    item->row = row;
    return item;
}

std::set<String> namesOf(std::initializer_list<const char*> names) {
    std::set<String> out;
    for (const char* name : names) {
        out.insert(String(name));
    }
    return out;
}

TEST_F(HomeScreenHolderViewsTest, TheItemNameMapFollowsTheHomesListsAndEvents) {
    const GameData* a = themeRow("scene_a");
    const GameData* b = themeRow("scene_b");
    ItemNameMap map;
    map[0] = namesOf({"stale"});
    const std::vector<const GameData*> first{a, nullptr, b};
    const std::vector<const GameData*> second{b};
    collectItemNames(map, {&first, nullptr, &second});
    EXPECT_EQ(map[0], namesOf({"scene_a", "scene_b"})) << "replaced, one set of every list";

    // With a fingerprint, the same rows are not gathered again; other rows are.
    uint64_t signature = 0;
    collectItemNames(map, {&first, nullptr, &second}, &signature);
    map[0] = namesOf({"kept"});
    collectItemNames(map, {&first, nullptr, &second}, &signature);
    EXPECT_EQ(map[0], namesOf({"kept"})) << "same rows: nothing rebuilt";
    collectItemNames(map, {&second, nullptr, &first}, &signature);
    EXPECT_EQ(map[0], namesOf({"scene_a", "scene_b"})) << "rows in another order: rebuilt";
    collectItemNames(map, {&first, nullptr, &second}, &signature);
    map.erase(0);
    collectItemNames(map, {&first, nullptr, &second}, &signature);
    EXPECT_EQ(map[0], namesOf({"scene_a", "scene_b"})) << "a missing set is rebuilt";

    std::vector<std::unique_ptr<HomeModelItem>> events;
    std::vector<std::unique_ptr<HomeModelItem>> moreEvents;
    events.push_back(eventOf(7, a));
    events.push_back(eventOf(0, b));      // key 0 is the home's own set
    events.push_back(eventOf(8, nullptr)); // no row: no name
    moreEvents.push_back(eventOf(7, b));
    mergeItemNames(map, events, moreEvents);
    mergeItemNames(map, events, moreEvents);
    EXPECT_EQ(map[7], namesOf({"scene_a", "scene_b"}));
    EXPECT_EQ(map[0], namesOf({"scene_a", "scene_b"}));
    EXPECT_EQ(map.count(8), 0u);

    // The home refreshes the process's map every frame, unless its configuration value 6 is 1.
    for (int32_t quiet : {0, 1}) {
        itemNameMap().clear();
        ReadyHome home([&](HomeSettings& settings, HomeModel& model) {
            settings.rowLists[HomeSettings::kOwnedItems].push_back(a);
            settings.rowLists[HomeSettings::kUnlockedRows].push_back(b);
            if (quiet != 0) {
                settings.addConfigValue(6, quiet);
            }
            model.moreEvents.push_back(eventOf(5, b));
        });
        home.mode->controller()->update(0.016f, 0.016f);
        EXPECT_EQ(itemNameMap().count(0), quiet == 0 ? 1u : 0u) << quiet;
        if (quiet == 0) {
            EXPECT_EQ(itemNameMap()[0], namesOf({"scene_a", "scene_b"}));
        }
        EXPECT_EQ(itemNameMap()[5], namesOf({"scene_b"}));
        popups->closeAll();
        popups->update(0.016f);
    }
    itemNameMap().clear();
}

TEST_F(HomeScreenHolderViewsTest, ANewRewardListRunsTheRewardCheckAgainOnlyWhileTheHolderIsEntered) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    holder->update(0.016f, 0.016f); // the first update runs the check asked for at construction
    EXPECT_TRUE(holder->rewardCheckRequested) << "no reward list yet: still asked for";
    holder->rewardCheckRequested = false;
    const int32_t checks = holder->rewardChecks;
    const int32_t refreshes = holder->screenRefreshes;
    home.mode->getListener().list24.fire(); // what the home logic's listener tells its subscribers
    EXPECT_TRUE(holder->rewardCheckRequested);
    EXPECT_EQ(holder->screenRefreshes, refreshes + 1);
    holder->update(0.016f, 0.016f);
    EXPECT_EQ(holder->rewardChecks, checks + 1);
    home.mode->getListener().list20.fire();
    EXPECT_EQ(holder->list20Calls, 1);

    holder->leave();
    holder->rewardCheckRequested = false;
    holder->list24.fire();
    holder->list20.fire();
    EXPECT_FALSE(holder->rewardCheckRequested) << "a holder that left has dropped its subscriptions";
    EXPECT_EQ(holder->list20Calls, 1);
    holder->enter(); // the mode leaves it again
    holder->enter(); // entering twice subscribes once
    holder->list24.fire();
    EXPECT_EQ(holder->screenRefreshes, refreshes + 2);
}

TEST_F(HomeScreenHolderViewsTest, APlayerInTheKeychainRolloutGetsTheItemOnceAndAStoredValueIsKept) {
    const String name(HomeScreenHolder::kRolloutKeychainName);
    // The test player's id has the low half 100000: every player is in a rollout of 1, only every third
    // in one of 3 (100000 is not a multiple of 33333).
    const struct {
        int32_t rollout; // 0: the model has no value
        const char* stored;
        const char* expected; // "" : no item
    } cases[] = {
        {0, nullptr, ""},
        {1, nullptr, HomeScreenHolder::kRolloutKeychainValue},
        {3, nullptr, ""},
        {1, "7", "7"},
    };
    for (const auto& c : cases) {
        deleteKeychainEntry(name);
        if (c.stored != nullptr) {
            writeKeychainEntry(name, String(c.stored));
        }
        ReadyHome home([&c](HomeSettings&, HomeModel& model) {
            if (c.rollout != 0) {
                model.addConfigValue(HomeScreenHolder::kKeychainRolloutKey, c.rollout);
            }
        });
        ASSERT_NE(home.mode->controller(), nullptr);
        EXPECT_STREQ(readKeychainEntry(name).c_str(), c.expected) << c.rollout;
    }
    deleteKeychainEntry(name);
}

// Entering the home marks the download manager's home-shown state, starts the message manager's home timers
// again and shows a parked floating message once.
TEST_F(HomeScreenHolderViewsTest, EnteringTheHomeShowsTheParkedFloatingMessageOnceAndMarksTheHomeShown) {
    DownloadManager* downloads = DownloadManager::create(NoticeSources{});
    ASSERT_NE(downloads, nullptr);
    EXPECT_EQ(downloads->homeShownState(), 0);
    parkedHomeFloatingMessage() = String("Welcome back");
    {
        ReadyHome home([](HomeSettings&, HomeModel& model) {
            model.addConfigValue(17, 4);
            model.addConfigValue(75, 9);
        });
        EXPECT_EQ(enteredHomeValues(), (std::array<int32_t, 2>{4, 9})) << "values 17 and 75 kept as entered";
        ASSERT_NE(home.mode->controller(), nullptr);
        EXPECT_EQ(downloads->homeShownState(), 1);
        EXPECT_TRUE(parkedHomeFloatingMessage().isEmpty());
        test::CurrentPopups popups; // found anew at each use: a home that ends deletes the manager
        ASSERT_NE(popups, nullptr);
        EXPECT_NE(popups->findFloatingTextSlot(String("Welcome back")), nullptr);
    }
    DownloadManager::destroy();
}

// The home's update moves the notices' downloads on: a started run with nothing to fetch ends at the next
// update of the home.
TEST_F(HomeScreenHolderViewsTest, TheHomesUpdateMovesTheDownloadsOn) {
    NoticeSources sources;
    sources.alternateSource = true; // ready, with no address to fetch
    DownloadManager* downloads = DownloadManager::create(sources);
    ASSERT_NE(downloads, nullptr);
    {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        downloads->setSources(sources); // the session's language took its own addresses
        downloads->startDownloads(true);
        ASSERT_TRUE(downloads->isStarted());
        holder->update(0.016f, 0.016f);
        EXPECT_FALSE(downloads->isStarted());
        EXPECT_EQ(holder->downloadUpdates, 1);
    }
    DownloadManager::destroy();
}

// Entering the home tells a set-up account service whether the home model's value 33 is 0; a service not
// set up yet is left alone.
TEST_F(HomeScreenHolderViewsTest, EnteringTheHomeSetsTheAccountServicesHomeFlagFromValue33) {
    struct FlagService final : QLIDManager {
        String gameAccountToken() override { return String(); }
    };
    const struct {
        bool setUp;
        int32_t value33; // -1: the model has no value
        bool before;
        bool expected;
    } cases[] = {{true, -1, false, true}, {true, 0, false, true}, {true, 2, true, false}, {false, 2, true, true}};
    for (const auto& c : cases) {
        FlagService service;
        if (c.setUp) {
            const char* text = R"({"enabled":false})";
            std::unique_ptr<JsonNode> node(parseJsonStrict(text, std::char_traits<char>::length(text)));
            service.applySettings(std::unique_ptr<JsonObject>(node.release()->asObject()));
            ASSERT_NE(service.settings(), nullptr);
        }
        service.homeFlag = c.before;
        setQLIDManager(&service);
        {
            ReadyHome home([&c](HomeSettings&, HomeModel& model) {
                if (c.value33 >= 0) {
                    model.addConfigValue(HomeScreenHolder::kAccountHomeFlagKey, c.value33);
                }
            });
            ASSERT_NE(home.mode->controller(), nullptr);
            EXPECT_EQ(service.homeFlag, c.expected) << c.setUp << " " << c.value33;
        }
        setQLIDManager(nullptr);
    }
}

TEST_F(HomeScreenHolderViewsTest, TheMessagingBridgesStartWithTheHomeOnlyWhileConfigurationValue15IsOff) {
    for (const int32_t value15 : {0, 1, 3}) {
        KakaoBridge& kakao = createKakaoBridge();
        kakao.forceEnable = true; // enabled whatever the device's language
        {
            ReadyHome home([value15](HomeSettings& settings, HomeModel&) {
                if (value15 != 0) {
                    settings.addConfigValue(15, value15);
                }
            });
            ASSERT_NE(home.mode->controller(), nullptr);
            EXPECT_EQ(kakao.sdk() != nullptr, value15 == 0) << value15;
        }
        destroyKakaoBridge();
    }
}

std::vector<int>& holderBreadcrumbCodes() {
    static std::vector<int> codes;
    return codes;
}

TEST_F(HomeScreenHolderViewsTest, AClosedScreenLeavesTheBreadcrumbOfWhatIsOpenAndNoneForOtherNotificationTargets) {
    setCodedBreadcrumbSink([](int code) { holderBreadcrumbCodes().push_back(code); });
    const struct {
        std::vector<int> kinds; // popups open, the last on top
        int32_t openingType;    // the target type of the notification the game was opened with (-1: none)
        int code;               // 0: no breadcrumb
    } cases[] = {
        {{6, 18}, 0, 6}, {{1}, 0, 7}, {{73}, -1, 8}, {{}, -1, 10}, {{}, 3, 10}, {{18}, 3, 10}, {{}, 0, 0}, {{18}, 1, 0},
    };
    // The holder of the home the mode manager runs (the trail is kept only for the running home).
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    ModeManager modes;
    setModeManager(&modes); // it holds the home data
    ReadyHome::deliverHomeData(session);
    HomeMode* home = ReadyHome::runHome(session, modes);
    ASSERT_NE(home, nullptr);
    HomeScreenHolder* holder = home->controller();
    ASSERT_NE(holder, nullptr);
    for (const auto& c : cases) {
        popups->closeAll();
        popups->update(0.016f);
        for (int kind : c.kinds) {
            ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(kind)));
        }
        pendingOpenRequest().reset();
        pendingOpenRequest().type = c.openingType;
        holderBreadcrumbCodes().clear();
        const int written = holder->breadcrumbsWritten;
        holder->breadcrumbRequested = true;
        holder->update(0.016f, 0.016f);
        EXPECT_FALSE(holder->breadcrumbRequested);
        EXPECT_EQ(holderBreadcrumbCodes(), c.code != 0 ? std::vector<int>{c.code} : std::vector<int>{}) << c.openingType;
        EXPECT_EQ(holder->breadcrumbsWritten - written, c.code != 0 ? 1 : 0);
    }
    pendingOpenRequest().reset();
    setCodedBreadcrumbSink(nullptr);
    popups->closeAll();
    popups->update(0.016f);
    setModeManager(nullptr);
}

TEST_F(HomeScreenHolderViewsTest, ThePushTokenIsTakenCareOfOnlyAfterTheLogInWhileValue15IsOffAndWhenRegistered) {
    const struct {
        int32_t value15;
        int loadingState;
        bool registered; // the platform answered the registration for remote notifications
        bool done;       // the registration ran (and is not tried again)
    } cases[] = {
        {0, LoadingState::kLoggedIn, true, true},
        {1, LoadingState::kLoggedIn, true, false},
        {0, LoadingState::kLoggedIn - 1, true, false},
        {0, LoadingState::kLoggedIn, false, false},
    };
    for (const auto& c : cases) {
        setRegisteredForRemoteNotifications(c.registered);
        PushTokenRegistration& push = createPushTokenRegistration();
        createPlatformPushToken() = PlatformPushToken{0, {0xAB, 0xCD}};
        ReadyHome home(c.value15, 0);
        home.session.loading().state = c.loadingState;
        home.mode->controller()->update(0.016f, 0.016f);
        EXPECT_EQ(push.isDone(), c.done) << c.value15 << " " << c.loadingState << " " << c.registered;
        destroyPushTokenRegistration();
        destroyPlatformPushToken();
        popups->closeAll();
        popups->update(0.016f);
    }
    setRegisteredForRemoteNotifications(false);
}

TEST_F(HomeScreenHolderViewsTest, AnAmountNoticePlaysItsSoundAndShowsTheAmountInItsText) {
    ReadyHome home([](HomeSettings&, HomeModel&) {});
    HomeScreenHolder* holder = home.mode->controller();
    test::MemoryTexts texts;
    texts.texts[HomeScreenHolder::kAmountNoticeText] = String("Got <AMOUNT>!");
    SoundManager::instance().stopAll();
    holder->showAmountNotice(25);
    ASSERT_EQ(popups->liveFloatingTexts(), 1);
    EXPECT_STREQ(popups->floatingSlot(0).clip->getText().c_str(), "Got 25!");
    ASSERT_EQ(SoundManager::instance().playing().size(), 1u);
    EXPECT_STREQ(SoundManager::instance().playing()[0].row->getName().c_str(), HomeScreenHolder::kAmountNoticeSound);
    SoundManager::instance().stopAll();
}

// A popup that says whether it lifts the home bar and whether it keeps it down all the same.
class HomeBarPopup final : public Popup {
public:
    HomeBarPopup(int kind, bool lifts, bool keepsDown) : Popup(kind), lifts_(lifts), keepsDown_(keepsDown) {}
    bool liftsHomeBar() const override { return lifts_; }
    bool keepsHomeBarInPlace() const override { return keepsDown_; }

private:
    bool lifts_;
    bool keepsDown_;
};

TEST_F(HomeScreenHolderViewsTest, APanelThatLiftsTheHomeBarHoldsItInFrontOfThePopupsUntilItCloses) {
    const struct {
        bool lifts, keepsDown, lifted;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lifts " << c.lifts << " keeps down " << c.keepsDown);
        Sprite& popupLayer = popups->layer(2);
        int withBar = 0;
        {
            ReadyHome home([](HomeSettings&, HomeModel&) {});
            HomeScreenHolder* holder = home.mode->controller();
            ASSERT_NE(holder, nullptr);
            ASSERT_NE(holder->homeScreen, nullptr);
            HomeScreen& screen = *holder->homeScreen;
            DisplayObject& bar = screen.homeBar();
            ASSERT_EQ(bar.getParent(), &screen);
            const int saved = screen.homeBarIndex();
            EXPECT_EQ(bar.getIndexInParent(), saved);
            // A plain popup below keeps the bar where it is.
            ASSERT_TRUE(popups->showPopup(std::make_unique<HomeBarPopup>(300, false, false), false, false, false));
            ASSERT_TRUE(popups->showPopup(std::make_unique<HomeBarPopup>(301, c.lifts, c.keepsDown), false, false, false));
            Popup* lifting = popups->findPopupByType(301);
            ASSERT_NE(lifting, nullptr);
            if (c.lifted) {
                ASSERT_EQ(bar.getParent(), &popupLayer);
                EXPECT_GT(bar.getIndexInParent(), lifting->getIndexInParent()); // drawn over the popup
            } else {
                EXPECT_EQ(bar.getParent(), &screen);
            }
            lifting->close();
            popups->update(0.016f);
            EXPECT_EQ(popups->findPopupByType(301), nullptr);
            EXPECT_EQ(bar.getParent(), &screen);
            EXPECT_EQ(bar.getIndexInParent(), saved);
            // Lifted again as the home goes: the bar leaves the popup layer with its screen.
            ASSERT_TRUE(popups->showPopup(std::make_unique<HomeBarPopup>(302, true, false), false, false, false));
            EXPECT_EQ(bar.getParent(), &popupLayer);
            withBar = popupLayer.getNumChildren();
        }
        // The popups and their layers go with the home (it deletes the popup manager), the bar with them.
        EXPECT_GT(withBar, 0);
        EXPECT_EQ(PopupManager::findInstance(), nullptr);
        EXPECT_FALSE(PopupManager::moveHomeBar(false)); // the mover went with the home
        popups->closeAll();
        popups->update(0.016f);
    }
}

// A page whose data are still loading until the test says otherwise.
class LoadingPage final : public TabPage {
public:
    using TabPage::TabPage;
    bool isBusy() const override { return busy; }
    bool busy = true;
};

TEST_F(HomeScreenHolderViewsTest, APageOpenedInThePagedPopupFadesTheHomeModelViewInAndItsEndReleasesIt) {
    Sprite model;
    {
        ReadyHome home([](HomeSettings&, HomeModel&) {});
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        holder->modelViewport = &model;
        auto popup = std::make_unique<PagedPopup>();
        auto first = std::make_unique<LoadingPage>(1);
        LoadingPage* loading = first.get();
        popup->push(std::move(first));
        EXPECT_FALSE(model.isVisible());
        EXPECT_TRUE(holder->modelViewFadePending());
        holder->fadeInModelView(); // a fade pending: it goes on as it was
        // Frames of 0.5 s while the page loads: the wait of a second ends on the third (its time left falls
        // below 0 there), the fade starts on the next frame at alpha 0 and reaches 1 four frames later; its
        // sequence reports the end on the frame after.
        const struct {
            bool visible;
            float alpha;
        } frames[] = {{false, 0},    {false, 0},   {false, 0},    {true, 0.0f}, {true, 0.25f},
                      {true, 0.5f}, {true, 0.75f}, {true, 1.0f}, {true, 1.0f}};
        for (size_t i = 0; i < std::size(frames); ++i) {
            holder->update(0.5f, 0.5f);
            EXPECT_EQ(model.isVisible(), frames[i].visible) << "frame " << i;
            if (frames[i].visible) {
                EXPECT_NEAR(model.getAlpha(), frames[i].alpha, 1.0f / 255.0f) << "frame " << i; // stored as a byte
            }
        }
        EXPECT_FALSE(holder->modelViewFadePending());
        // The page's data arrive: its hold ends and lets the model view go.
        loading->busy = false;
        popup->finishPendingTransition();
        EXPECT_FALSE(model.isVisible());
        EXPECT_EQ(holder->modelViewport, nullptr);

        // A hold cut short mid-fade releases too, and the fade stops with it.
        model.setVisible(true);
        holder->modelViewport = &model;
        popup->push(std::make_unique<LoadingPage>(2));
        holder->update(0.5f, 0.5f);
        EXPECT_TRUE(holder->modelViewFadePending());
        popup->finishPendingTransition();
        EXPECT_FALSE(holder->modelViewFadePending());
        EXPECT_EQ(holder->modelViewport, nullptr);

        // The popup's end releases a model view shown after its last page change.
        model.setVisible(true);
        holder->modelViewport = &model;
        popup.reset();
        EXPECT_FALSE(model.isVisible());
        EXPECT_EQ(holder->modelViewport, nullptr);
    }
    // Without an entered home a page leaves the model view alone.
    model.setVisible(true);
    {
        PagedPopup popup;
        popup.push(std::make_unique<TabPage>(3));
        popup.finishPendingTransition();
    }
    EXPECT_TRUE(model.isVisible());
}

// The reward check shows the progress of the reward list's first entry once the player holds the settings'
// number of characters (two in the sample data): at once, or, for the row the screen shows below the new
// value, as an animation that waits while a popup is open. Until then the check stays asked for.
TEST_F(HomeScreenHolderViewsTest, TheRewardCheckShowsTheFirstEntrysProgressOnceThePlayerHoldsEnoughCharacters) {
    std::vector<const GameData*> characters;
    const DataTable* table = DataTables::getTable(16);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < table->rowCount() && characters.size() < 2; ++i) {
        const auto* character = DataTables::getRowAs<CharacterData>(16, i);
        if (character != nullptr && !character->getFlag1() && findBaseTable23Row(character) != nullptr) {
            characters.push_back(character);
        }
    }
    ASSERT_EQ(characters.size(), 2u);
    const GameData* row = characters[0];
    const struct {
        const char* what;
        size_t held;
        bool list;
        int32_t amount, target;
        bool finished;
        const GameData* shownRow;
        int32_t shownPercent;
        bool popup;
        int32_t percent, shows, animations;
        bool stillRequested;
    } cases[] = {
        {"no reward list", 2, false, 0, 0, false, nullptr, 7, false, 7, 0, 0, true},
        {"one character short", 1, true, 30, 60, false, nullptr, 7, false, 7, 0, 0, true},
        {"another row shown: at once", 2, true, 30, 60, false, nullptr, 7, false, 50, 1, 0, false},
        {"a target of 0 is 0 percent", 2, true, 30, 0, false, nullptr, 7, false, 0, 1, 0, false},
        {"the row shown below it: animates", 2, true, 30, 60, false, row, 20, false, 50, 0, 1, true},
        {"a finished list: at once", 2, true, 30, 60, true, row, 20, false, 50, 1, 0, false},
        {"shown at the new value: at once", 2, true, 30, 60, false, row, 50, false, 50, 1, 0, false},
        {"a popup open: waits", 2, true, 30, 60, false, row, 20, true, 20, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fillContext = [&](HomeContext& context) {
            if (c.list) {
                context.rewardList = std::make_unique<HomeRewardList>();
                context.rewardList->entries.push_back({row, c.amount, c.target});
                context.rewardList->finished = c.finished;
            }
        };
        auto fillPlayer = [&](PlayerState& player) {
            for (size_t i = 0; i < c.held; ++i) {
                player.setListValue(0, findBaseTable23Row(characters[i]), 1, 0);
            }
        };
        ReadyHome home(nullptr, fillContext, 2, fillPlayer);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->homeScreen, nullptr);
        EXPECT_EQ(holder->countRewardCharacters(), static_cast<int32_t>(c.held));
        holder->rewardShown = true;
        holder->homeScreen->rewardRow = c.shownRow;
        holder->homeScreen->rewardPercent = c.shownPercent;
        if (c.popup) {
            ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(12)));
        }
        ASSERT_TRUE(holder->rewardCheckRequested);
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(holder->homeScreen->rewardPercent, c.percent);
        EXPECT_EQ(holder->homeScreen->rewardProgressShown, c.shows);
        EXPECT_EQ(holder->homeScreen->rewardAnimations, c.animations);
        EXPECT_EQ(holder->rewardCheckRequested, c.stillRequested);
        if (c.animations > 0) {
            // The animation brought the screen to the new value: the next check shows it and is done.
            holder->update(0.016f, 0.016f);
            EXPECT_EQ(holder->homeScreen->rewardProgressShown, 1);
            EXPECT_FALSE(holder->rewardCheckRequested);
        }
        if (c.list && c.held < 2) {
            // The second character comes during the visit: the check, still asked for, shows the progress at
            // the next update (it no longer waits for the next reward list).
            PlayerState* player = const_cast<PlayerState*>(home.mode->player());
            player->setListValue(0, findBaseTable23Row(characters[1]), 1, 0);
            holder->update(0.016f, 0.016f);
            EXPECT_EQ(holder->homeScreen->rewardProgressShown, 1);
            EXPECT_EQ(holder->homeScreen->rewardPercent, 50);
            EXPECT_FALSE(holder->rewardCheckRequested);
        }
        popups->closeAll();
        popups->update(0.016f);
    }
}

// Entering decides whether this is a first visit: a player past the first stage who has played and has no
// push-token registration yet gets one instead; only a first visit of such a player looks at the
// notification (here none: the home screen's first-visit check runs).
TEST_F(HomeScreenHolderViewsTest, EnteringMakesThePushTokenRegistrationOrIsAFirstVisit) {
    const struct {
        bool registered;
        int32_t stage;
        int32_t played; // the player's first-battle value
        bool firstVisit, created;
        int checks;
    } cases[] = {
        {false, 2, 1, false, true, 0}, {true, 2, 1, true, false, 1}, {false, 1, 1, true, false, 0},
        {false, 2, 0, true, false, 0}, {true, 0, 1, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.registered << " " << c.stage << " " << c.played);
        destroyPushTokenRegistration();
        if (c.registered) {
            createPushTokenRegistration();
        }
        PushTokenRegistration* before = pushTokenRegistration();
        ReadyHome home(nullptr, nullptr, c.stage, [&](PlayerState& player) { player.countersEtoJ[0] = c.played; });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->firstVisit, c.firstVisit);
        EXPECT_EQ(pushTokenRegistration() != nullptr && before == nullptr, c.created);
        EXPECT_EQ(holder->homeScreen->firstVisitChecks, c.checks);
    }
    destroyPushTokenRegistration();
}

} // namespace
} // namespace ql
