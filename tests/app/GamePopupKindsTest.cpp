#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "LogCapture.h"
#include "PopupKindCases.h"
#include "TestPopupManager.h"
#include "app/AccountFlowPopup.h"
#include "app/AppPopupKinds.h"
#include "app/CallbackPopup.h"
#include "app/ConfirmRequestPopup.h"
#include "app/ListWaitPanel.h"
#include "app/ContentPopup.h"
#include "app/HomeEventPopups.h"
#include "app/HomeModelViews.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/InfoPagesPopup.h"
#include "app/LevelUpPopup.h"
#include "app/ListPopup.h"
#include "app/ModelEntryPopups.h"
#include "app/PlayerPopup.h"
#include "app/RequestPopup.h"
#include "app/SpendingWarningPopup.h"
#include "app/TextDialogs.h"
#include "app/WebContentPopup.h"
#include "ui/ConnectionPopup.h"
#include "ui/EntryPopups.h"
#include "ui/MessageDrivenWidget.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/Stage.h"
#include "ui/TabPanelPopup.h"

namespace ql::test {
namespace {

class GamePopupKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        testPopupManager();
        errorsDuring([] { registerGamePopupKinds(); });
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
};

// The kinds the game opens through the registry: by kind where one class holds the kind, by name where the
// kind is shared. Each is registered for its class, and the registry makes that class with that kind.
TEST_F(GamePopupKindsTest, EveryKindTheGameOpensIsRegisteredForItsClass) {
    test::expectRegisteredClasses(PopupKindRegistry::instance(), {
        {RequestPopup::kKind, nullptr, test::isPopupOf<RequestPopup>},
        {account_flow::kPopupKind, nullptr, test::isPopupOf<AccountFlowPopup>},
        {IndexedPopup::kKind, nullptr, test::isPopupOf<IndexedPopup>},
        {model_entries::kCollectorPopupKind, nullptr, test::isPopupOf<EntryCollectingPopup>},
        {Popup::kDefaultKind, "model", test::isPopupOf<ModelPopup>},
        {LevelUpPopup::kKind, nullptr, test::isPopupOf<LevelUpPopup>},
        {InfoPagesPopup::kKind, nullptr, test::isPopupOf<InfoPagesPopup>},
        {PlayerPopup::kKind, nullptr, test::isPopupOf<PlayerPopup>},
        {StoredTextPopup::kKind, nullptr, test::isPopupOf<StoredTextPopup>},
        {CallbackPopup::kKind, nullptr, test::isPopupOf<CallbackPopup>},
        {SpendingWarningPopup::kKind, nullptr, test::isPopupOf<SpendingWarningPopup>},
        {ListPopup::kKind, nullptr, test::isPopupOf<ListPopup>},
        {web_content::kPopupKind, "web_content", test::isPopupOf<WebContentPopup>},
        {kQuitQuestionPopupKind, nullptr, test::isPopupOf<ConnectionPopup>},
        {entry_popups::kCodeRedeemKind, nullptr, test::isPopupOf<CodeRedeemPopup>},
        {ListWaitPanel::kKind, nullptr, test::isPopupOf<ListWaitPanel>},
        {HomeScreenHolder::kEventPopupKind, nullptr, test::isPopupOf<TextPopup>},
        {HomeScreenHolder::kOfferPopupKind, nullptr, test::isPopupOf<TextPopup>},
        {kConnectionPopupKind, "connection", test::isPopupOf<ConnectionPopup>},
        {TabPanelPopup::kKind, "tab_panel", test::isPopupOf<TabPanelPopup>},
        {ContentPopup::kKind, "content", test::isPopupOf<ContentPopup>},
        {Popup146::kKind, "reward_notice", test::isPopupOf<RewardNoticePopup>},
    });
}

// The classes their openers make from what they show hold their kinds all the same: a second class on one of
// those kinds is refused, and the registry makes none of them.
TEST_F(GamePopupKindsTest, ClassesMadeByTheirOpenersHoldTheirKinds) {
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    const struct {
        int kind;
        bool held;
    } cases[] = {
        {model_entries::kCountPopupKind, registry.holdsClass<ModelEntryPopup>(model_entries::kCountPopupKind)},
        {model_entries::kSingleItemPopupKind, registry.holdsClass<ModelEntryPopup>(model_entries::kSingleItemPopupKind)},
        {HomeUiContext::kInvitationPopupKind, registry.isRegistered(HomeUiContext::kInvitationPopupKind)},
        {HomeUiContext::kJoinRequestPopupKind, registry.isRegistered(HomeUiContext::kJoinRequestPopupKind)},
        {confirm_request::kKind, registry.holdsClass<ConfirmRequestPopup>(confirm_request::kKind)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.held) << "kind " << c.kind;
        EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.create(c.kind), nullptr); }), 1) << "kind " << c.kind;
    }
    EXPECT_FALSE(registry.holdsClass<Popup148>(Popup148::kKind)); // the entry reward popup's kind, not a class of its own
}

// Walks the registry: a kind held by two classes is a shared kind that lists both, and every kind is made
// as the class it is registered for.
TEST_F(GamePopupKindsTest, OnlyTheListedSharedKindsHoldMoreThanOneClass) {
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    std::set<int> kinds;
    for (const PopupKindRegistry::Entry& entry : registry.entries()) {
        kinds.insert(entry.kind);
        EXPECT_EQ(registry.findKind(entry.name), entry.kind) << entry.name.c_str();
    }
    EXPECT_GT(kinds.size(), 40u);
    for (const int kind : kinds) {
        const std::vector<const PopupKindRegistry::Entry*> held = registry.entriesOf(kind);
        std::set<std::type_index> classes;
        for (const PopupKindRegistry::Entry* entry : held) {
            classes.insert(entry->type);
        }
        if (classes.size() > 1) {
            const SharedPopupKind* shared = findSharedPopupKind(kind);
            ASSERT_NE(shared, nullptr) << "kind " << kind;
            for (const PopupKindRegistry::Entry* entry : held) {
                EXPECT_TRUE(isSharedPopupClass(kind, entry->className)) << "kind " << kind << " " << entry->className.c_str();
            }
        }
    }
    // The engine's own popups keep clear of the game's kinds.
    for (const int kind : {engine_popup_kinds::kListContent, engine_popup_kinds::kConfirm, engine_popup_kinds::kQuestion,
                           engine_popup_kinds::kNotes, engine_popup_kinds::kCodeDisplay, engine_popup_kinds::kStoredText}) {
        EXPECT_GE(kind, engine_popup_kinds::kFirst);
        EXPECT_TRUE(registry.isRegistered(kind)) << kind;
    }
}

} // namespace
} // namespace ql::test
