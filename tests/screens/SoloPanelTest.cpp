// The beginner's solo panel: the row it shows, its clip and texts, the clip file it loads once and lets
// go, its play button's battle start and event (to a real peer), its list button, its first-frame
// breadcrumb, and the home screen that holds it outside a room.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "StageTaps.h"
#include "../data/EntryRowsTestSupport.h"
#include "AppFixtures.h"
#include "TestPopupManager.h"
#include "app/CodedBreadcrumbs.h"
#include "app/HomeScreen.h"
#include "app/ListPopup.h"
#include "app/SoundManager.h"
#include "app/TeamRoom.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table15Data.h"
#include "datatools/EntryDetailsPanel.h"
#include "home/HomeModel.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/SoloPanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// Entries of the ".soloart" kind count their loads.
std::atomic<int> gArtLoads{0};

// The load yields a payload object over a default-made buffer, so a load ends with a non-null
// payload and no art file has to exist on disk. The count is the sole trace a load leaves here,
// and it is what tells one load from two.
class CountedArtEntry : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        gArtLoads.fetch_add(1);
        return std::make_shared<BytesPayload>(MappedBuffer());
    }
};

// keepBreadcrumb is a free function and cannot reach a fixture's members, so the codes gather at
// file level. They outlive a test, which is why SetUp clears them before it installs the sink.
std::vector<int> gBreadcrumbs;
void keepBreadcrumb(int code) { gBreadcrumbs.push_back(code); }

// Holds a stage, a popup manager, a touch dispatcher and a null-device renderer around a home
// model whose entry 1 has the row "beginner". The tests make their panels after SetUp, because a
// panel picks its row, loads the row's file and refreshes while it is created.
class SoloPanelTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadEntryTables();
        // The two rows differ in name, second reference and clip file, so a test can tell which
        // one a panel took.
        loadText(15, csvFor(Table15Data::sColumns,
                            {{"beginner", {{"Ref1", "arena"}, {"Ref2", "entry_0"}, {"ClipFile", "beginner.soloart"},
                                           {"ClipExport", "art"}}},
                             {"configured", {{"Ref1", "arena"}, {"Ref2", "entry_1"}, {"ClipFile", "configured.soloart"},
                                             {"ClipExport", "art"}}}}));
        // Has to follow the load of table 15: its Ref1 and Ref2 are still plain names such as
        // "arena" and "entry_0" until this pass.
        DataTables::resolveReferences();
        // Ties the ".soloart" ending to the counting entry. Without it the rows' clip files would
        // not be counted when a panel loads them.
        ResourceFactory::instance().registerKind(".soloart", [](const ResourcePathRecord& r) -> std::shared_ptr<ResourceEntry> {
            return std::make_shared<CountedArtEntry>(r.path, r.flags);
        });
        // The counter is shared by the whole process; the tests compare it with exact numbers, so
        // each one starts from zero.
        gArtLoads = 0;
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
        touches.addReceiver(&stage);
        setCurrentHomeModel(&model);
        // This entry is the fallback source of the panel's row. Its row is set before the move,
        // since the local pointer is empty afterwards.
        auto first = std::make_unique<ProfileEntry>(1);
        first->row = row("beginner");
        model.addProfileEntry(std::move(first));
        gBreadcrumbs.clear();
        setCodedBreadcrumbSink(&keepBreadcrumb);
    }
    // The sink, the configured row name and the current model are global, so they are put back for
    // the next test. Popups are closed and given one update while their manager still exists, and
    // the main stage is cleared because the stage is a member that goes with the fixture.
    void TearDown() override {
        setCodedBreadcrumbSink(nullptr);
        PlayerSettings::instance().setConfiguredRowName(String());
        touches.removeReceiver(&stage);
        popups->closeAll();
        popups->update(0.016f);
        setCurrentHomeModel(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        EntryRowsTest::TearDown();
    }
    static const Table15Data* row(const char* name) { return findInTable15(String(name), nullptr); }
    static bool loaded(const char* path) { return ResourceRegistry::instance().hasFile(path); }
    // One pass in the order popups, widget, drawing. An object that is no ScalableWidget skips the
    // widget update and is just drawn. The whole stage is drawn, not the argument, so an object
    // shows up here only when it hangs under the stage's root.
    void frame(DisplayObject& shown) {
        popups->update(0.016f);
        if (auto* widget = dynamic_cast<ScalableWidget*>(&shown)) {
            widget->update(0.016f);
        }
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, 0.016f);
        renderer.endFrame();
    }
    // The tap goes through the dispatcher to the stage, as a real touch would, so something lying
    // over the object can take it. Calling onButtonPressed directly goes past that.
    void tapCentre(DisplayObject& object) { test::tapStageCentre(touches, object); }

    Stage stage;
    PopupManager* popups = nullptr;
    TouchDispatcher touches;
    // Must stay above the renderer: members are initialised in the order of their declaration, and
    // the renderer is built from this device.
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    HomeModel model;
};

TEST_F(SoloPanelTest, TheConfiguredRowIsShownWhenItExistsElseTheRowOfEntryOne) {
    const struct {
        const char* configured;
        const char* shown;
    } cases[] = {
        {"", "beginner"},
        {"configured", "configured"},
        {"no_such_row", "beginner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        // Set before create, which reads it. With "no_such_row" the search by name finds nothing,
        // so the panel falls back to entry 1 and shows "beginner", just as it does for the empty
        // name.
        PlayerSettings::instance().setConfiguredRowName(String(c.configured));
        const auto panel = SoloPanel::create(nullptr);
        EXPECT_EQ(panel->row(), row(c.shown));
    }
    // Without entry 1 and without a configured row there is nothing to show; the panel still stands.
    PlayerSettings::instance().setConfiguredRowName(String());
    // Taking the model away removes entry 1, the last source of a row. The slot for the row's clip
    // is still made, but it holds no clip, and no file is loaded.
    setCurrentHomeModel(nullptr);
    const auto empty = SoloPanel::create(nullptr);
    EXPECT_EQ(empty->row(), nullptr);
    EXPECT_EQ(empty->rowClip()->getClip(), nullptr);
    EXPECT_TRUE(empty->loadedFile().isEmpty());
}

TEST_F(SoloPanelTest, TheClipStandsMidScreenWithTheRowsTextsAndBothSlotsInPlaceOfTheirPlaceholders) {
    // Declared before the panel, which is given its address, so that it is destroyed after the
    // panel.
    HomeScreen home;
    const auto panel = SoloPanel::create(&home);
    MovieClip* clip = panel->getClip();
    ASSERT_NE(clip, nullptr);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    EXPECT_FLOAT_EQ(clip->getX(), width * 0.5f);
    EXPECT_FLOAT_EQ(clip->getY(), height * 0.5f);
    const TextField* name = clip->findTextField(soloPanelName(kSoloNameText));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), row("beginner")->getTextKey());
    // The placeholders stay in the clip as hidden children; the slots are added to the same parent
    // instead of replacing them.
    for (int place : {kSoloRowPlace, kSoloModePlace}) {
        SCOPED_TRACE(soloPanelName(place));
        ASSERT_NE(clip->getChildByName(soloPanelName(place)), nullptr);
        EXPECT_FALSE(clip->getChildByName(soloPanelName(place))->isVisible());
    }
    ASSERT_NE(panel->rowClip(), nullptr);
    ASSERT_NE(panel->modeClip(), nullptr);
    EXPECT_EQ(panel->rowClip()->getParent(), clip);
    EXPECT_EQ(panel->modeClip()->getParent(), clip);
    // The wrapper took its child's place; its button waits hidden, the play button's mark is hidden.
    ASSERT_NE(panel->wrapper(), nullptr);
    EXPECT_EQ(panel->wrapper()->getParent(), clip);
    EXPECT_FLOAT_EQ(panel->wrapper()->getX(), 0.0f);
    ASSERT_NE(panel->secondButton(), nullptr);
    EXPECT_FALSE(panel->secondButton()->isVisible());
    ASSERT_NE(panel->playButton(), nullptr);
    ASSERT_NE(panel->playButton()->clip(), nullptr);
    EXPECT_FALSE(panel->playButton()->clip()->getChildByName(soloPanelName(kSoloPlayMark))->isVisible());
    // The home screen's entry widgets followed the refresh of the construction.
    EXPECT_EQ(home.entryWidgetRefreshes, 1);
}

TEST_F(SoloPanelTest, TheRowsClipFileIsLoadedOnceAndLetGoWithThePanel) {
    {
        const auto panel = SoloPanel::create(nullptr);
        EXPECT_EQ(gArtLoads.load(), 1);
        EXPECT_TRUE(loaded("beginner.soloart"));
        EXPECT_EQ(panel->loadedFile(), "beginner.soloart");
        EXPECT_TRUE(panel->unloadsFile());
        // Kept for comparing addresses only. The refresh replaces the slot, so this pointer must
        // not be followed afterwards.
        const DataClipSlot* first = panel->rowClip();
        panel->refresh();
        EXPECT_EQ(gArtLoads.load(), 1) << "refreshing the same row does not load its file again";
        EXPECT_NE(panel->rowClip(), first) << "the slot is made anew";
        EXPECT_EQ(panel->rowClip()->getParent(), panel->getClip());
    }
    EXPECT_FALSE(loaded("beginner.soloart")) << "the panel released what it loaded";

    // A file something else loaded stays when the panel goes.
    ASSERT_TRUE(loadResourceFileNow("beginner.soloart"));
    // The direct load above has counted 1. Back at zero, the counter shows whether the panel loads
    // the file again; a panel that finds it loaded reports that it does not unload it, and the
    // file outlives it.
    gArtLoads = 0;
    {
        const auto panel = SoloPanel::create(nullptr);
        EXPECT_EQ(gArtLoads.load(), 0);
        EXPECT_FALSE(panel->unloadsFile());
    }
    EXPECT_TRUE(loaded("beginner.soloart"));
}

TEST_F(SoloPanelTest, TheListButtonOpensTheListPopupUnforced) {
    registerListPopupKind();
    const auto panel = SoloPanel::create(nullptr);
    // The panel needs a place under the stage's root, or the tap would not find its button. The
    // test still owns the panel, so it takes it off the stage again before its pointer goes.
    stage.root().addChildAt(panel.get(), 0);
    ASSERT_NE(panel->secondButton(), nullptr);
    // The button is hidden after construction and has to be visible before the frame and the tap.
    panel->secondButton()->setVisible(true);
    frame(*panel);
    tapCentre(*panel->secondButton());
    ASSERT_NE(popups->getTopPopup(), nullptr);
    EXPECT_EQ(popups->getTopPopup()->getKind(), solo_panel::kListPopupKind);
    // Unforced: while one is open, a second press (the open popup's backing takes taps) opens no other.
    const Popup* open = popups->getTopPopup();
    ASSERT_EQ(popups->getPopupCount(), 1);
    panel->onButtonPressed(*panel->secondButton());
    EXPECT_EQ(popups->getPopupCount(), 1);
    EXPECT_EQ(popups->getTopPopup(), open);
    panel->removeFromParent();
}

TEST_F(SoloPanelTest, TheShownBreadcrumbGoesOnceOnTheFirstFrameWithoutAPopup) {
    // The kind has to be registered before the registry is asked to create a popup of it.
    registerListPopupKind();
    const auto panel = SoloPanel::create(nullptr);
    ASSERT_TRUE(popups->showPopup(PopupKindRegistry::instance().create(solo_panel::kListPopupKind), true, false, true));
    // An update under a popup sends nothing and leaves the sent flag down, so the breadcrumb is
    // postponed and not lost.
    panel->update(0.016f);
    EXPECT_TRUE(gBreadcrumbs.empty()) << "a popup stands over the panel";
    EXPECT_FALSE(panel->breadcrumbSent());
    popups->closeAll();
    popups->update(0.016f);
    popups->update(0.016f);
    ASSERT_EQ(popups->getTopPopup(), nullptr);
    // Of these two updates the first sends the code and raises the flag, and the second finds it
    // raised: the list ends with one code, not two.
    panel->update(0.016f);
    panel->update(0.016f);
    EXPECT_EQ(gBreadcrumbs, std::vector<int>{solo_panel::kShownBreadcrumb});
    EXPECT_TRUE(panel->breadcrumbSent());
}

// The home screen holds the panel outside a room (stage 1 or less, as without a running home), as its
// child 1; a room takes its place and leaving the room brings a new one.
TEST_F(SoloPanelTest, TheHomeScreenShowsThePanelOutsideARoomAndLetsItGoForTheRoomView) {
    HomeLayoutScreen screen;
    EXPECT_EQ(screen.soloPanel(), nullptr) << "made by the first room-or-solo refresh, not the constructor";
    screen.leaveRoomUnlessInRoom();
    SoloPanel* first = screen.soloPanel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(screen.getChildAt(1), first);
    TeamRoom room;
    room.kind = 1;
    room.modeValue = 3;
    screen.enterRoom(room, 0);
    EXPECT_EQ(screen.soloPanel(), nullptr);
    // At least one, as the switch to the room may defer other objects besides the panel.
    EXPECT_GE(screen.deferredCount(), 1u) << "let go through the deferred deletes";
    EXPECT_NE(screen.shownRoomView(), nullptr);
    screen.leaveRoom();
    ASSERT_NE(screen.soloPanel(), nullptr);
    EXPECT_EQ(screen.getChildAt(1), screen.soloPanel());
    EXPECT_EQ(screen.shownRoomView(), nullptr);
    // The switches only queue what they let go; it is this update that empties the queue.
    screen.update(0.016f);
    EXPECT_EQ(screen.deferredCount(), 0u);
}

// The play button against a real peer: the battle on the device for the panel's row, then the event.
class SoloPanelPlayTest : public SoloPanelTest, public PeerSession {
protected:
    // The session opens once the fixture stands and closes before the fixture is taken down, the
    // reverse order.
    void SetUp() override {
        SoloPanelTest::SetUp();
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        SoloPanelTest::TearDown();
    }
};

TEST_F(SoloPanelPlayTest, ThePlayButtonStartsTheRowsBattleOnTheDeviceAndReportsIt) {
    HomeScreen home;
    const auto panel = SoloPanel::create(&home);
    stage.root().addChildAt(panel.get(), 0);
    frame(*panel);
    ASSERT_NE(panel->playButton(), nullptr);
    tapCentre(*panel->playButton());
    EXPECT_EQ(home.battleStarts, 1);
    // The start is described by the row alone: no entry, no first character and no others are
    // passed along.
    EXPECT_EQ(home.lastBattleStart.entry, nullptr);
    EXPECT_EQ(home.lastBattleStart.row, row("beginner"));
    EXPECT_EQ(home.lastBattleStart.startMode, solo_panel::kPlayStartMode);
    EXPECT_EQ(home.lastBattleStart.firstCharacter, nullptr);
    EXPECT_TRUE(home.lastBattleStart.otherCharacters.empty());
    EXPECT_TRUE(home.lastBattleStart.fromPanel);
    // The event travels over a connection and may arrive after the tap has returned, so the test
    // waits for it before it reads the list.
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.clientEvents.empty(); }, 3000));
    // A copy, so both checks below look at the same state of the peer's list.
    const std::vector<std::string> events = peer.stats().clientEvents;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "solo_panel_play {\"source\":\"home\"}");
    panel->removeFromParent();
}

} // namespace
} // namespace ql::test
