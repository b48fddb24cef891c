// The entry browser's own lists of entry buttons: the home's entries sorted by kind onto the pages of their
// category, and the location rows grouped by mode with a jump button per mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../data/EntryRowsTestSupport.h"
#include "app/HomeUiContext.h"
#include "app/PlayerRequests.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "home/HomeModel.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/EntryButton.h"
#include "screens/home/EntryButtonLists.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

namespace eb = entry_browser;

class EntryBrowserListsTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadModeRows();
        loadText(15, csvFor(Table15Data::sColumns,
                            {{"meadow", {{"Ref2", "mode_3"}}},
                             {"special", {{"Ref2", "mode_7"}}}, // a special mode: never listed
                             {"dune", {{"Ref2", "mode_1"}}},
                             {"hidden", {{"Ref2", "mode_1"}, {"Flag4", "TRUE"}}},
                             {eb::kExcludedRowName, {{"Ref2", "mode_1"}}},
                             {"ridge", {{"Ref2", "mode_1"}}}}));
        DataTables::resolveReferences();
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        PopupManager::createInstance();
        HomeUiContext::deleteInstance();
        PlayerRequestState::instance().reset();
        setCurrentHomeModel(&model);
    }
    void TearDown() override {
        setCurrentHomeModel(nullptr);
        HomeUiContext::deleteInstance();
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        EntryRowsTest::TearDown();
    }
    void addEntry(int32_t kind, int32_t count) {
        auto entry = std::make_unique<ProfileEntry>(kind);
        entry->count = count;
        model.addProfileEntry(std::move(entry));
    }
    static std::unique_ptr<EntryBrowserPopup> browser(int listSource, int mode,
                                                      const EntryBrowserHome& home = EntryBrowserHome()) {
        return std::make_unique<EntryBrowserPopup>(nullptr, nullptr, nullptr, listSource, false, false, mode, home,
                                                   EntryBrowserPopup::entryButtonLists());
    }
    // The kinds of the entries on each page, in page order.
    static std::vector<std::vector<int32_t>> pageKinds(const EntryBrowserPopup& popup) {
        std::vector<std::vector<int32_t>> kinds;
        for (const EntryBrowserPage& page : popup.pages()) {
            kinds.emplace_back();
            for (int index : page.cards) {
                kinds.back().push_back(popup.cards()[static_cast<size_t>(index)]->entry.kind);
            }
        }
        return kinds;
    }

    Stage stage;
    HomeModel model;
};

TEST_F(EntryBrowserListsTest, TheHomesEntriesAreSortedByKindOntoThePagesOfTheirCategory) {
    // Model order 1, 7, 12, 2; 15 and 16 are never told (16 waits for the group switch).
    const struct {
        const char* name;
        int32_t openCount; // the count of the kind-7 entry (category 0)
        int page7;         // where that entry goes
    } cases[] = {
        {"an open category-0 entry stays on the first page", 0, 0},
        {"with every category-0 entry counted it goes to the last page", 1, eb::kDonePage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        for (const auto& [kind, count] : {std::pair{1, 0}, std::pair{7, c.openCount}, std::pair{12, 0},
                                          std::pair{2, 0}, std::pair{15, 0}, std::pair{16, 0}}) {
            addEntry(kind, count);
        }
        auto popup = browser(2, 0);
        ASSERT_EQ(popup->pages().size(), static_cast<size_t>(eb::kPageCount));
        ASSERT_EQ(popup->cards().size(), 4u);
        std::vector<std::vector<int32_t>> expected(eb::kPageCount);
        expected[1] = {2, 1}; // kind 2 sorts before kind 1, whatever the model's order
        expected[4] = {12};
        expected[static_cast<size_t>(c.page7)].push_back(7);
        EXPECT_EQ(pageKinds(*popup), expected);
        for (const auto& card : popup->cards()) {
            EXPECT_NE(dynamic_cast<EntryButton*>(card->button.get()), nullptr) << "the cards are entry buttons";
            EXPECT_EQ(static_cast<EntryButton*>(card->button.get())->owner(), &popup->entryOwner());
        }
        // Only the pages with cards stand in the row, side by side from the start.
        std::vector<float> xs;
        for (const EntryBrowserPage& page : popup->pages()) {
            EXPECT_EQ(page.attached, page.hasContent()) << page.index;
            if (page.attached) {
                xs.push_back(page.sprite->getX());
            }
        }
        ASSERT_FALSE(xs.empty());
        EXPECT_FLOAT_EQ(xs.front(), eb::kPagesStartX);
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
        EXPECT_LT(xs.front(), xs.back());
    }
}

TEST_F(EntryBrowserListsTest, TheRowListHoldsTheListedRowsOfEachModeWithAJumpButtonPerMode) {
    auto popup = browser(1, 1);
    std::vector<std::string> rows;
    for (const auto& card : popup->cards()) {
        auto* button = dynamic_cast<EntryButton*>(card->button.get());
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->source().row, nullptr);
        rows.emplace_back(button->source().row->getName().c_str());
        EXPECT_EQ(button->roomKind(), 1);
    }
    // Mode 1's rows in table order before mode 3's; hidden, excluded and special rows left out.
    EXPECT_EQ(rows, (std::vector<std::string>{"dune", "ridge", "meadow"}));
    ASSERT_EQ(popup->jumpButtons().size(), 2u);
    EXPECT_TRUE(popup->topCards().empty());
    EXPECT_FLOAT_EQ(popup->leadWidth(), 0.0f);
    // The cards stand left to right; a jump button scrolls to the first card of its mode.
    EXPECT_LT(popup->cards()[0]->button->getX(), popup->cards()[2]->button->getX());
    popup->onButtonPressed(*popup->jumpButtons()[1]);
    EXPECT_TRUE(popup->scroll()->getScroller().isAnimating());
}

TEST_F(EntryBrowserListsTest, TheModeCategoriesFollowTheModeTableOnce) {
    EXPECT_EQ(collectModeCategories(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int32_t value : {7, 8, 10, 18, 29}) {
        EXPECT_TRUE(isSpecialKindValue(value)) << value;
    }
    EXPECT_FALSE(isSpecialKindValue(1));
}

TEST_F(EntryBrowserListsTest, ThePlayerListIsAskedForOnceUnlessForced) {
    auto popup = browser(1, 1);
    EXPECT_FALSE(popup->listRequested());
    popup->requestListOnce(false);
    EXPECT_TRUE(popup->listRequested());
    const int asked = PlayerRequestState::instance().reason();
    EXPECT_EQ(asked, 2) << "the list without a player";
    PlayerRequestState::instance().reset();
    popup->requestListOnce(false);
    EXPECT_EQ(PlayerRequestState::instance().reason(), 0) << "asked once";
    popup->requestListOnce(true);
    EXPECT_EQ(PlayerRequestState::instance().reason(), 2);
}

} // namespace
} // namespace ql::test
