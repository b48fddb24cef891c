// The card panels' countdown callbacks (the text and the holder they show), the reward view list, the
// bundles that carry a row, and the offer popups' refresh.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ReadyHome.h"
#include "TestPopupManager.h"
#include "TestSupport.h"
#include "app/PendingLinkRequests.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "UiTestTexts.h"
#include "app/HomeEventPopups.h"
#include "app/SystemAlerts.h"
#include "core/Time.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "home/HomeSettings.h"
#include "net/MessageManager.h"
#include "screens/cards/ItemPoolPopup.h"
#include "screens/home/PanelCallbacks.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace pc = panel_callbacks;

// Exports: "with_text" holds the countdown holder and the countdown text, "holder_only" the holder alone.
std::unique_ptr<MovieClip> panelClip(const char* exportName) {
    static const char kFile[] = "builtin/panel_callbacks_test.qc";
    // Built once, on the first call, and shared by all later calls. Shape 1 serves as the holder
    // and text field 2 as the countdown text; timelines 10 and 11 differ only in whether they
    // include the text.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 40, 20, 90, 90, 90, 255}});
        w.addTextField(2, String(), {0, 0, 100, 20});
        w.addTimeline(10, {{1, String(pc::kCountdownHolder)}, {2, String(pc::kCountdownField)}});
        w.addTimeline(11, {{1, String(pc::kCountdownHolder)}});
        w.addExport("with_text", 10);
        w.addExport("holder_only", 11);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
    }();
    // The load below finds the file by this name, so it has to be registered first. Each call then
    // returns a clip of its own, and a test can hide or fill one without touching another.
    registerBuiltInClipFile(String(kFile), file);
    return loadClipInitNamed(String(kFile), String(exportName));
}

// Gives the countdown tests a fixed "now": the callbacks read the time through the global message
// manager, which is swapped for one whose home data was stamped 100 seconds ago. The two templates
// start with different words, so a text shows which template wrote it.
class PanelCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can put it back; the global pointer must not outlive messages_,
        // which goes away with the fixture.
        previous_ = MessageManager::global();
        MessageManager::setGlobal(&messages_);
        // The home data's time base lies 100 seconds back.
        messages_.stampHomeTimestamps(getTimeTicks() - int64_t{100} * 1'000'000'000);
        texts_.set(pc::kBundleTemplateKey, "Bundle <TIME>");
        texts_.set(pc::kOfferTemplateKey, "Offer <TIME>");
    }
    void TearDown() override { MessageManager::setGlobal(previous_); }

    // The seconds count from the home data's time base, not from now. With now at 100, a bundle
    // given 3700 has 3600 seconds left and one given 40 ended 60 seconds ago.
    static std::unique_ptr<RewardBundle> bundleEndingAt(int32_t seconds) {
        auto bundle = std::make_unique<RewardBundle>();
        bundle->c = seconds;
        return bundle;
    }

    MessageManager messages_;
    MessageManager* previous_ = nullptr;
    test::ScopedTestTexts texts_;
};

TEST_F(PanelCallbacksTest, TheCountdownsWriteTheTimeLeftThroughTheirOwnTemplates) {
    const auto later = bundleEndingAt(100 + 3600); // an hour after now
    // The time left would be 40 - 100 = -60; the "ended" case below expects it to be written as 0.
    const auto past = bundleEndingAt(40);          // ended a minute ago
    // Both ways to create a bundle callback must give the same text, and a callback without any
    // bundle must write a zero time rather than leave the field alone.
    const struct Case {
        const char* name;
        std::unique_ptr<CountdownPanelCallback> callback;
        const char* prefix;
        int32_t seconds;
    } cases[] = {
        {"bundle", BundleCountdownCallback::create(later.get()), "Bundle ", 3600},
        {"bundle by value", BundleCountdownCallback::create(*later), "Bundle ", 3600},
        {"offer", OfferCountdownCallback::create(later.get()), "Offer ", 3600},
        {"ended", BundleCountdownCallback::create(past.get()), "Bundle ", 0},
        {"no bundle", OfferCountdownCallback::create(), "Offer ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = panelClip("with_text");
        // Hidden first, so that finding it visible afterwards proves that updatePanel showed it.
        body->setChildVisible(pc::kCountdownHolder, false);
        c.callback->updatePanel(nullptr, body.get(), 0.016f);
        // The expected time goes through the same formatter as the panel's, so the test depends on
        // the seconds and the template and not on how a time span is spelled.
        const std::string expected = std::string(c.prefix) + formatTimeSpan(c.seconds, 1, 0).c_str();
        EXPECT_EQ(std::string(body->findTextField(pc::kCountdownField)->getText().c_str()), expected);
        EXPECT_TRUE(body->getChildByName(pc::kCountdownHolder)->isVisible());
        EXPECT_EQ(c.callback->getSectionKind(), -1);
        EXPECT_FALSE(c.callback->keepsBody());
    }
}

// Follows the search for the text field through its three outcomes: found in the header, found
// nowhere, and no clips at all. The same running bundle is used throughout, so only the clips
// decide what happens.
TEST_F(PanelCallbacksTest, TheHeaderLendsItsTextWhenTheBodyHasNoneAndWithoutAnyTheHolderHides) {
    const auto bundle = bundleEndingAt(100 + 60);
    auto callback = BundleCountdownCallback::create(bundle.get());

    auto header = panelClip("with_text");
    auto body = panelClip("holder_only");
    EXPECT_EQ(findCountdownField(header.get(), body.get()), header->findTextField(pc::kCountdownField));
    callback->updatePanel(header.get(), body.get(), 0.0f);
    EXPECT_EQ(std::string(header->findTextField(pc::kCountdownField)->getText().c_str()),
              std::string("Bundle ") + formatTimeSpan(60, 1, 0).c_str());
    // The text was written in the header, yet the holder that shows is the one in the body.
    EXPECT_TRUE(body->getChildByName(pc::kCountdownHolder)->isVisible());

    // Neither has the text: the body's holder hides.
    auto bare = panelClip("holder_only");
    EXPECT_EQ(findCountdownField(nullptr, bare.get()), nullptr);
    callback->updatePanel(nullptr, bare.get(), 0.0f);
    // The bundle still has 60 seconds left, so the holder hides for want of a text field and not
    // because the time is up.
    EXPECT_FALSE(bare->getChildByName(pc::kCountdownHolder)->isVisible());
    callback->updatePanel(nullptr, nullptr, 0.0f); // no header, no body: nothing to write
}

// The entry and both clips are declared before the list, so they are destroyed after it and the
// views never outlast what they were made from.
TEST(RewardViewListTest, EveryFrameReachesEachViewItTook) {
    const RewardEntry entry(1, 5, nullptr, 0);
    auto first = panelClip("holder_only");
    auto second = panelClip("holder_only");
    RewardViewList list;
    list.add(RewardItemView::create(&entry, 3, first.get()));
    // A null takes no place: the second view lands at index 1 and the count is 2.
    list.add(nullptr); // ignored
    list.add(RewardItemView::create(&entry, 3, second.get()));
    ASSERT_EQ(list.count(), 2);
    // An index past the end or below zero gives null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
    // The flag is read before and after a single update, which ties the change to that call.
    EXPECT_FALSE(list.at(0)->firstUpdateDone());
    list.update(0.016f);
    EXPECT_TRUE(list.at(0)->firstUpdateDone());
    EXPECT_TRUE(list.at(1)->firstUpdateDone());
    EXPECT_EQ(list.at(1)->clip(), second.get());
}

// Rows are matched by address, so three rows built from nothing are enough to tell a match from a
// miss. The result pairs point into the settings, which must stay alive while they are used.
TEST(CollectBundlesWithRowTest, PairsEachBundleThatGrantsTheRowWithItsEntryInOrder) {
    GameData rowA(nullptr);
    GameData rowB(nullptr);
    GameData unused(nullptr);
    HomeSettings settings;
    // Makes one bundle with an entry per row, in the given order, so that the tests below can name
    // entries by index.
    const auto addBundle = [&settings](std::vector<GameData*> rows) {
        auto bundle = std::make_unique<RewardBundle>();
        for (GameData* row : rows) {
            bundle->rewards.add(new RewardEntry(3, 1, row, 0));
        }
        settings.bundles.push_back(std::move(bundle));
    };
    addBundle({&rowA});
    addBundle({&rowB});
    addBundle({&rowB, &rowA, &rowA}); // the first entry for the row stands for the bundle
    // An entry without a row matches no row that is asked for, and must not stop the search.
    addBundle({nullptr});

    // The list starts with a null pair to show that old contents are dropped rather than added to.
    std::vector<std::pair<const RewardEntry*, const RewardBundle*>> found{{nullptr, nullptr}};
    collectBundlesWithRow(found, &settings, &rowA);
    using Found = std::pair<const RewardEntry*, const RewardBundle*>;
    // For rowA, bundle 0 matches at entry 0. Bundle 2 holds rowB, rowA, rowA, so its first match
    // is entry 1, and the repeat at entry 2 adds no second pair. Bundles 1 and 3 do not match.
    const std::vector<Found> expected = {Found(settings.bundles[0]->rewards.at(0), settings.bundles[0].get()),
                                         Found(settings.bundles[2]->rewards.at(1), settings.bundles[2].get())};
    EXPECT_EQ(found, expected);

    collectBundlesWithRow(found, &settings, &unused);
    EXPECT_TRUE(found.empty());
    // Filled again because the call above left the list empty; without this, the check for missing
    // settings would pass even if the call did nothing.
    found.emplace_back(nullptr, nullptr);
    collectBundlesWithRow(found, nullptr, &rowA);
    EXPECT_TRUE(found.empty());
}

// Records each value it is given, in order, so a test can see which popups were told and how
// often. Its kind is free to choose, which lets one class stand in for popups of different kinds.
class ValuePopup : public HomeEventPopup {
public:
    explicit ValuePopup(int kind) : HomeEventPopup(kind) {}
    void takeEventInt(int32_t value) override { values.push_back(value); }
    std::vector<int32_t> values;
};

// Opens popups of five kinds together and sends two values, then compares what each one received.
TEST(RefreshOfferPopupsTest, ThePopupsOfKinds6And113And141TakeTheValueAndNoOtherDoes) {
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(400, 300);
    PopupManager* manager = test::testPopupManager();
    std::vector<ValuePopup*> shown;
    // Kinds 5 and 100 are the ones that must stay untouched. The kind-100 popup here is not an
    // item-pool popup, and no home is passed, so nothing is rebuilt.
    for (int kind : {5, 6, 100, 113, 141}) {
        auto popup = std::make_unique<ValuePopup>(kind);
        shown.push_back(popup.get());
        ASSERT_TRUE(manager->showPopup(std::move(popup), false, true, false));
    }
    // The result is the number of popups that took the value, not the number open.
    EXPECT_EQ(refreshOfferPopups(7), 3);
    // A value of 0 is delivered like any other; it only matters for the rebuilding tested below.
    EXPECT_EQ(refreshOfferPopups(0), 3);
    const std::vector<std::vector<int32_t>> expected = {{}, {7, 0}, {}, {7, 0}, {7, 0}};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->values, expected[i]) << "popup of kind " << shown[i]->getKind();
    }
    // This frees the popups, so the pointers in shown must not be used from here on.
    PopupManager::destroyInstance();
    setMainStage(nullptr);
    EXPECT_EQ(refreshOfferPopups(1), 0); // no manager: nothing to tell
}

// With a value other than 0 the open item-pool popup is built again in its place, for its pool and selected
// item, with the home's open offers of that item (offers 1 and 4, 4 hidden but visible: 2 is claimed, 3 sells
// another item, 5 is not visible); value 0, and a home without a kind-100 popup, leave the popups as they
// are. The offers also need the pool to be the current set and the selected item to be one of its items.
TEST(RefreshOfferPopupsTest, AValueRebuildsTheOpenItemPoolPopupWithTheOffersOfItsSelectedItem) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    // Unloads the tables when the test ends, also when a failed ASSERT leaves it early. It is
    // declared before the home and the stage, so they are destroyed first, while the rows they may
    // point to still exist.
    struct Unload {
        ~Unload() { DataTables::unloadAll(); }
    } unload;
    GameData* pool = const_cast<GameData*>(DataTables::findInTable(String("level_2"), 56, nullptr));
    GameData* bow = const_cast<GameData*>(DataTables::findInTable(String("bow"), 29, nullptr));
    GameData* sword = const_cast<GameData*>(DataTables::findInTable(String("sword"), 29, nullptr));
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(sword, nullptr);
    GameData* signature = const_cast<GameData*>(DataTables::findInTable(String("archer_signature"), 29, nullptr));
    ASSERT_NE(signature, nullptr);
    // Returns the function that fills a new home: one config value that decides which pool is the
    // current set, and six offers. With 2 the current set is level_2, with 3 it is level_3. The
    // offers are the same for each home, so differing results come from the pool, the level and
    // the selected item.
    const auto fill = [&](int32_t value29) {
        return [&, value29](HomeSettings& settings, HomeModel& model) {
            model.addConfigValue(PendingLinkRequests::kPoolLevelModelKey, value29);
            const struct {
                int32_t id;
                GameData* item;
                bool claimed;
                bool hidden;
                int32_t state;
            } offers[] = {{1, bow, false, false, 0}, {2, bow, true, false, 0}, {3, sword, false, false, 0},
                          {4, bow, false, true, 1},  {5, bow, false, false, 2}, {6, signature, false, false, 0}};
            for (const auto& o : offers) {
                auto bundle = std::make_unique<RewardBundle>();
                bundle->id = o.id;
                bundle->flag = o.claimed;
                bundle->f2 = o.hidden;
                bundle->setState(o.state);
                bundle->rewards.add(new RewardEntry(4, 1, o.item, o.item->getRowIndex()));
                settings.bundles.push_back(std::move(bundle));
            }
        };
    };
    auto home = std::make_unique<test::ReadyHome>(fill(2));
    ASSERT_NE(home->mode, nullptr);
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(400, 300);
    PopupManager* manager = test::testPopupManager();
    // Stays open through the first half as the counter for the broadcast: each refresh must reach
    // it, whatever happens to the item-pool popup.
    auto broadcast = std::make_unique<ValuePopup>(6);
    ValuePopup* kind6 = broadcast.get();
    ASSERT_TRUE(manager->showPopup(std::move(broadcast), false, true, false));
    // Nothing of kind 100 is open: only the broadcast.
    EXPECT_EQ(refreshOfferPopups(4, home->mode.get()), 1);
    // A refresh rebuilds an open item-pool popup but never opens one.
    EXPECT_EQ(manager->getPopupCount(), 1);

    // Made with no offers and with bow selected, so offers found later can only come from the
    // rebuild.
    auto made = std::make_unique<ItemPoolPopup>(pool, std::vector<const GameData*>{sword, bow},
                                                std::vector<const RewardBundle*>{}, bow, false);
    ItemPoolPopup* open = made.get();
    ASSERT_TRUE(manager->showPopup(std::move(made), false, true, false));
    // Placed on top so that the item-pool popup sits in the middle, at index 1. A rebuilt popup
    // that was simply added at the end would then be found in the wrong place.
    ASSERT_TRUE(manager->showPopup(std::make_unique<ValuePopup>(5), false, true, false));

    // Only the kind-6 popup counts here. The item-pool popup must still be the same object, not an
    // equal copy.
    EXPECT_EQ(refreshOfferPopups(0, home->mode.get()), 1);
    EXPECT_EQ(manager->findPopupByType(ItemPoolPopup::kKind), open);
    EXPECT_FALSE(open->isRefreshed());

    // The result stays 1 because a rebuilt popup is not counted as having taken the value. The
    // pointer open is not used after this call, since its popup has been replaced.
    EXPECT_EQ(refreshOfferPopups(9, home->mode.get()), 1);
    // All three refreshes arrived in order, including the 0 that rebuilt nothing.
    EXPECT_EQ(kind6->values, (std::vector<int32_t>{4, 0, 9}));
    auto* again = queryPopupInterface<ItemPoolPopup>(manager->findPopupByType(ItemPoolPopup::kKind));
    ASSERT_NE(again, nullptr);
    // Still three: the old popup was swapped out, not left underneath the new one.
    EXPECT_EQ(manager->getPopupCount(), 3);
    EXPECT_EQ(manager->getPopupAt(1), again); // the old one's place
    EXPECT_TRUE(again->isRefreshed());
    EXPECT_EQ(again->getPool(), pool);
    EXPECT_EQ(again->getSelectedItem(), bow);
    // The item list keeps its order, with sword first although bow is the selected item.
    EXPECT_EQ(again->items(), (std::vector<const GameData*>{sword, bow}));
    std::vector<int32_t> ids;
    for (const RewardBundle* offer : again->bundles()) {
        ids.push_back(offer->id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 4}));

    // Which pool and item keep their offers: bow lists level_entry_a and (on its second line) level_entry_b,
    // sword only level_entry_a; level_1 and level_2 hold level_entry_a, level_3 only level_entry_b;
    // archer_signature lists no row.
    PopupManager::destroyInstance();
    // The rebuilt popup lists offers taken from this home, so the popups are destroyed first and
    // the home after them. Each case below then sets up a home of its own.
    home.reset();
    // Each case gives the open pool, the level that sets the current pool, the selected item and
    // the ids of the offers that should remain. An offer is kept only if the pool, the item and
    // the offer itself all qualify: level_2 at level 2 with sword keeps offer 3, while level_3 at
    // level 3 with sword keeps none.
    const struct {
        const char* pool;
        int32_t value29;
        GameData* selected;
        std::vector<int32_t> offers;
    } cases[] = {
        {"level_1", 2, bow, {}},            // below the current set
        {"level_1", 1, bow, {1, 4}},        // the current set, another pool holding the item's row
        {"level_2", 2, sword, {3}},
        {"level_3", 3, bow, {1, 4}},        // through the item's second listed row
        {"level_3", 3, sword, {}},          // the current set, but sword is none of its items
        {"level_2", 2, signature, {}},      // an item that lists no row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pool) + " " + std::to_string(c.value29));
        test::ReadyHome caseHome(fill(c.value29));
        ASSERT_NE(caseHome.mode, nullptr);
        GameData* casePool = const_cast<GameData*>(DataTables::findInTable(String(c.pool), 56, nullptr));
        ASSERT_NE(casePool, nullptr);
        manager = test::testPopupManager();
        // The selected item is the popup's only item, so the list it is given plays no part in
        // which offers are kept.
        ASSERT_TRUE(manager->showPopup(std::make_unique<ItemPoolPopup>(casePool, std::vector<const GameData*>{c.selected},
                                                                       std::vector<const RewardBundle*>{}, c.selected,
                                                                       false),
                                       false, true, false));
        // No popup of kinds 6, 113 or 141 is open now, so the count is 0 even though the item-pool
        // popup is rebuilt.
        EXPECT_EQ(refreshOfferPopups(9, caseHome.mode.get()), 0);
        auto* rebuilt = queryPopupInterface<ItemPoolPopup>(manager->findPopupByType(ItemPoolPopup::kKind));
        ASSERT_NE(rebuilt, nullptr);
        // The rebuild happens in every case, also where no offer qualifies; an empty list is a
        // result and not a sign that the refresh was skipped.
        EXPECT_TRUE(rebuilt->isRefreshed());
        EXPECT_EQ(rebuilt->getPool(), casePool);
        std::vector<int32_t> caseIds;
        for (const RewardBundle* offer : rebuilt->bundles()) {
            caseIds.push_back(offer->id);
        }
        EXPECT_EQ(caseIds, c.offers);
        // Destroyed inside the loop because caseHome ends with each pass, and the rebuilt popup
        // lists offers that came from it.
        PopupManager::destroyInstance();
    }
    PopupManager::destroyInstance();
    // The stage is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    setMainStage(nullptr);
}

} // namespace
} // namespace ql
