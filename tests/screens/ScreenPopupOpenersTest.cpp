#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/HomeMode.h"
#include "app/ModelEntryPopups.h"
#include "app/ScreenPopupMaker.h"
#include "core/LocalizedText.h"
#include "home/HomeEntry.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "screens/HomeWatchPopups.h"
#include "screens/LinkPopup.h"
#include "screens/OfferPopup.h"
#include "screens/RankingPanel.h"
#include "screens/RevealPopup.h"
#include "screens/SavedDataPanels.h"
#include "screens/ScreenPopups.h"
#include "screens/TextEntryPanels.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"

namespace ql::test {
namespace {

// The game started with the screens' popups installed, as the client starts it.
class ScreenPopupOpenersTest : public GamePopupsTest {
protected:
    void SetUp() override {
        installScreenPopups();
        GamePopupsTest::SetUp();
    }
};

template <class T>
bool isShownAs(const Popup* popup) {
    return dynamic_cast<const T*>(popup) != nullptr;
}

// A link entry (type 83) with its address pair.
std::unique_ptr<HomeEntry> openerLinkEntry() {
    std::unique_ptr<HomeEntry> entry = createHomeEntry(LinkPopup::kEntryType);
    entry->number = 7;
    auto pair = std::make_unique<StringPair>();
    pair->first = String("https://news.example/");
    pair->second = String("news");
    entry->field(3)->own().pair = std::move(pair);
    return entry;
}

// Every popup the screens library holds opens through the application's own caller of it: the holder's
// offer reaction, the entry popup of a home entry, and the popups the game asks for by kind.
TEST_F(ScreenPopupOpenersTest, EveryScreensPopupOpensThroughItsApplicationCaller) {
    ReadyHome home(nullptr);
    std::unique_ptr<HomeEntry> link = openerLinkEntry();
    struct Case {
        const char* caller;
        std::function<void()> open;
        int kind;
        bool (*isClass)(const Popup*);
    };
    const Case cases[] = {
        {"the holder's offer reaction", [&] { home.mode->getListener().openOfferPopup(); }, RowRewardPopup::kKind,
         isShownAs<OfferPopup>},
        {"the entry popup of a link entry",
         [&] { popups->showPopup(createEntryPopup(LinkPopup::kKind, *link, home.mode.get()), true); }, LinkPopup::kKind,
         isShownAs<LinkPopup>},
        {"kind 79 by number", [] { showPopupOfKind(SlotPanel::kKind); }, SlotPanel::kKind, isShownAs<SlotPanel>},
        {"kind 152 by number", [] { showPopupOfKind(RevealPopup::kKind); }, RevealPopup::kKind, isShownAs<RevealPopup>},
        {"kind 11 by number", [] { showPopupOfKind(WatchPopup::kKind); }, WatchPopup::kKind, isShownAs<WatchPopup>},
        {"the two-tab row kind by number", [] { showPopupOfKind(TwoTabRowPopup::kKind); }, TwoTabRowPopup::kKind,
         isShownAs<TwoTabRowPopup>},
        {"kind 7 by number", [] { showPopupOfKind(ConfirmWordPanel::kKind); }, ConfirmWordPanel::kKind,
         isShownAs<ConfirmWordPanel>},
        {"kind 80 by number", [] { showPopupOfKind(EntryNamePopup::kKind); }, EntryNamePopup::kKind,
         isShownAs<EntryNamePopup>},
        {"kind 13 by number", [] { showPopupOfKind(PlayerTextPanel::kKind); }, PlayerTextPanel::kKind,
         isShownAs<PlayerTextPanel>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        popups->closeAll();
        popups->update(1.0f);
        ASSERT_EQ(popups->findPopupByType(c.kind), nullptr);
        c.open();
        const Popup* shown = popups->findPopupByType(c.kind);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(c.isClass(shown));
    }
    popups->closeAll();
    popups->update(1.0f);
}

// A ranking list the session receives rebuilds the screens' ranking panel; without the maker it goes nowhere.
TEST_F(ScreenPopupOpenersTest, TheSessionsRankingListRebuildsTheRankingPanel) {
    ReadyHome home(nullptr);
    const auto receive = [&home](bool shortList) {
        auto list = makeCatalogueMessage(24403);
        fillLocalRankingList(list->fields(), 0, shortList);
        home.session.onMessage(MessagePtr(list.release()));
    };
    const int32_t before = rankingPanel().revision();
    receive(true);
    EXPECT_EQ(rankingPanel().revision(), before + 1);
    EXPECT_EQ(rankingPanel().rows().size(), 31u); // 30 entries and the local player's own row
    const ScreenPopupMaker saved = installScreenPopupMaker({});
    receive(false);
    EXPECT_EQ(rankingPanel().revision(), before + 1);
    EXPECT_EQ(rankingPanel().rows().size(), 31u);
    installScreenPopupMaker(saved);
}

// Without the screens' maker the application's callers open none of them (the entry falls back to the
// application's own entry popup).
TEST_F(ScreenPopupOpenersTest, WithoutTheMakerTheCallersOpenNoScreensPopup) {
    ReadyHome home(nullptr);
    std::unique_ptr<HomeEntry> link = openerLinkEntry();
    const ScreenPopupMaker saved = installScreenPopupMaker({});
    home.mode->getListener().openOfferPopup();
    EXPECT_EQ(popups->findPopupByType(RowRewardPopup::kKind), nullptr);
    std::unique_ptr<Popup> entryPopup = createEntryPopup(LinkPopup::kKind, *link, home.mode.get());
    ASSERT_NE(entryPopup, nullptr);
    EXPECT_FALSE(isShownAs<LinkPopup>(entryPopup.get()));
    EXPECT_TRUE(isShownAs<ModelEntryPopup>(entryPopup.get()));
    installScreenPopupMaker(saved);
}

} // namespace
} // namespace ql::test
