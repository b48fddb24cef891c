// The home's lookups of open popups by kind: each finds its class through the popup's interface query, and a
// popup of another class that holds the same kind is not taken for it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GamePopupsTest.h"
#include "KeyListsTakerPopup.h"
#include "app/GroupState.h"
#include "app/HomeEventPopups.h"
#include "app/HomeModelViews.h"
#include "app/PlayerRequests.h"
#include "app/RequestPopup.h"
#include "app/TeamDraftPopup.h"
#include "net/CatalogueMessage.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"

namespace ql::test {
namespace {

class PopupLookupsTest : public GamePopupsTest {};

TEST_F(PopupLookupsTest, EachLookupFindsItsClassOfTheKindAndNotAnotherClassOfIt) {
    struct Case {
        const char* lookup;
        int kind;
        std::function<std::unique_ptr<Popup>()> make; // the class the lookup is for
        // Whether the lookup gave exactly the popup (made by `make`), or nothing for null.
        std::function<bool(Popup* expected)> gives;
    };
    const Case cases[] = {
        {"findHomeEventPopup", 39, [] { return std::make_unique<HomeEventPopup>(39); },
         [](Popup* p) {
             return findHomeEventPopup(39) ==
                    (p != nullptr ? static_cast<IHomeEventPopup*>(static_cast<HomeEventPopup*>(p)) : nullptr);
         }},
        {"findIndexedPopup", IndexedPopup::kKind, [] { return std::make_unique<IndexedPopup>(1); },
         [](Popup* p) { return findIndexedPopup() == static_cast<IndexedPopup*>(p); }},
        {"findTeamDraftPopup", team_draft::kDraftPopupKind, [] { return std::make_unique<TeamDraftPopup>(2); },
         [](Popup* p) { return findTeamDraftPopup() == static_cast<TeamDraftPopup*>(p); }},
        {"findRoomFoundPopup", team_draft::kRoomFoundPopupKind, [] { return std::make_unique<RoomFoundPopup>(2); },
         [](Popup* p) { return findRoomFoundPopup() == static_cast<RoomFoundPopup*>(p); }},
        {"findMatchmakingWait", RequestPopup::kKind, [] { return std::make_unique<RequestPopup>(); },
         [](Popup* p) { return findMatchmakingWait() == static_cast<RequestPopup*>(p); }},
        {"findPagedPopup", PagedPopup::kKind, [] { return std::make_unique<PagedPopup>(); },
         [](Popup* p) { return findPagedPopup() == static_cast<PagedPopup*>(p); }},
        // The keyed lists go to the open popup of kind 114 that takes them; elsewhere the message stays with
        // the caller.
        {"passKeyLists", group_requests::kKeyListsPopupKind, [] { return std::make_unique<KeyListsTakerPopup>(); },
         [](Popup* p) {
             TallyListController table;
             MessagePtr lists(makeCatalogueMessage(group_requests::kTallyKeyListsType).release());
             const bool taken = table.passKeyLists(lists);
             if (p == nullptr) {
                 return !taken && lists != nullptr;
             }
             return taken && lists == nullptr && static_cast<KeyListsTakerPopup*>(p)->taken == 1;
         }},
        // The link to a character's values names the model views of the model popup on top.
        {"model popup on top", Popup::kDefaultKind,
         [] { return std::make_unique<ModelPopup>(model_popup::kCharacterValues, String("values")); },
         [this](Popup* p) { return queryPopupInterface<ModelPopup>(popups->getTopPopup()) == static_cast<ModelPopup*>(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        // Another class of the kind: found by kind, not taken.
        Popup* other = showOwned(std::make_unique<Popup>(c.kind));
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(popups->findPopupByType(c.kind), other);
        EXPECT_TRUE(c.gives(nullptr));
        popups->closeAll();
        popups->update(10.0f);
        // The class itself.
        Popup* shown = showOwned(c.make());
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(c.gives(shown));
        popups->closeAll();
        popups->update(10.0f);
    }
    EXPECT_EQ(findHomeEventPopup(39), nullptr) << "none open";
    EXPECT_EQ(findRoomFoundPopup(), nullptr);
    EXPECT_EQ(findPagedPopup(), nullptr);
}

// Every popup that takes the home's events answers the query for them, and no other interface through it.
TEST_F(PopupLookupsTest, AHomeEventPopupAnswersOnlyTheQueriesItOffers) {
    IndexedPopup indexed(1);
    Popup& asPopup = indexed;
    EXPECT_EQ(queryPopupInterface<IHomeEventPopup>(&asPopup), static_cast<IHomeEventPopup*>(&indexed));
    EXPECT_EQ(queryPopupInterface<IndexedPopup>(&asPopup), &indexed);
    EXPECT_EQ(queryPopupInterface<TeamDraftPopup>(&asPopup), nullptr);
    HomeEventPopup plain(39);
    EXPECT_EQ(queryPopupInterface<IndexedPopup>(static_cast<Popup*>(&plain)), nullptr);
    EXPECT_EQ(queryPopupInterface<IHomeEventPopup>(static_cast<Popup*>(nullptr)), nullptr);
}

} // namespace
} // namespace ql::test
