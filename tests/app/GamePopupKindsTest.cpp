#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "LogCapture.h"
#include "TestPopupManager.h"
#include "app/AccountFlowPopup.h"
#include "app/AppPopupKinds.h"
#include "app/CallbackPopup.h"
#include "app/ConfirmRequestPopup.h"
#include "app/ContentPopup.h"
#include "app/GroupEntryLists.h"
#include "app/GroupEventPopup.h"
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
#include "app/RowValuesPopup.h"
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

template <class T>
bool isA(const Popup& popup) {
    return dynamic_cast<const T*>(&popup) != nullptr;
}

// The kinds the game opens through the registry: by kind where one class holds the kind, by name where the
// kind is shared. Each is registered for its class, and the registry makes that class with that kind.
TEST_F(GamePopupKindsTest, EveryKindTheGameOpensIsRegisteredForItsClass) {
    struct Case {
        int kind;
        const char* name; // null: made by kind
        bool (*isClass)(const Popup&);
    };
    const Case cases[] = {
        {RequestPopup::kKind, nullptr, isA<RequestPopup>},
        {account_flow::kPopupKind, nullptr, isA<AccountFlowPopup>},
        {IndexedPopup::kKind, nullptr, isA<IndexedPopup>},
        {model_entries::kCollectorPopupKind, nullptr, isA<EntryCollectingPopup>},
        {group_entries::kGroupEventPopupKind, nullptr, isA<GroupEventPopup>},
        {Popup::kDefaultKind, "model", isA<ModelPopup>},
        {RowValuesPopup::kKind, nullptr, isA<RowValuesPopup>},
        {LevelUpPopup::kKind, nullptr, isA<LevelUpPopup>},
        {InfoPagesPopup::kKind, nullptr, isA<InfoPagesPopup>},
        {PlayerPopup::kKind, nullptr, isA<PlayerPopup>},
        {StoredTextPopup::kKind, nullptr, isA<StoredTextPopup>},
        {CallbackPopup::kKind, nullptr, isA<CallbackPopup>},
        {SpendingWarningPopup::kKind, nullptr, isA<SpendingWarningPopup>},
        {ListPopup::kKind, nullptr, isA<ListPopup>},
        {web_content::kPopupKind, "web_content", isA<WebContentPopup>},
        {kQuitQuestionPopupKind, nullptr, isA<ConnectionPopup>},
        {entry_popups::kCodeRedeemKind, nullptr, isA<CodeRedeemPopup>},
        {HomeScreenHolder::kEventPopupKind, nullptr, isA<TextPopup>},
        {HomeScreenHolder::kOfferPopupKind, nullptr, isA<TextPopup>},
        {kConnectionPopupKind, "connection", isA<ConnectionPopup>},
        {TabPanelPopup::kKind, "tab_panel", isA<TabPanelPopup>},
        {ContentPopup::kKind, "content", isA<ContentPopup>},
        {Popup146::kKind, "reward_notice", isA<RewardNoticePopup>},
    };
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.name != nullptr ? " " : "") << (c.name ? c.name : ""));
        ASSERT_TRUE(registry.isRegistered(c.kind));
        EXPECT_EQ(findSharedPopupKind(c.kind) != nullptr, c.name != nullptr); // a shared kind is opened by name
        std::unique_ptr<Popup> made;
        errorsDuring([&] { made = c.name != nullptr ? registry.createByName(String(c.name)) : registry.create(c.kind); });
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getPopupKind(), c.kind);
        EXPECT_TRUE(c.isClass(*made));
    }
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
