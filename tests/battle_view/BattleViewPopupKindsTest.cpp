#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeindex>

#include "LogCapture.h"
#include "TestPopupManager.h"
#include "app/AppPopupKinds.h"
#include "app/PendingRewardList.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "battle_view/mapedit/NewMapPopup.h"
#include "battle_view/state/BattleViewPopupKinds.h"
#include "battle_view/state/GuideHintPopup.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "battle_view/theme/ThemeTrackPopup.h"
#include "battle_view/view/EventInfoPopup.h"
#include "battle_view/view/MapInfoPopup.h"
#include "net/BattleResultMessage.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "net/MessageManager.h"
#include "ui/Popup.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

class BattleViewPopupKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        testPopupManager();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
};

// The battle view's popups hold their kinds beside every kind of the game, without a refusal: the client
// registers both, and a battle view kind that another class took would be refused here.
TEST_F(BattleViewPopupKindsTest, TheBattleViewsKindsStandBesideTheGamesWithoutACollision) {
    EXPECT_EQ(errorsDuring([] {
                  registerGamePopupKinds();
                  registerBattleViewPopupKinds();
              }),
              0);
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    struct Case {
        int kind;
        bool held;
        bool madeByKind; // the registry makes it; the others only their openers make
    };
    const Case cases[] = {
        {CharacterPopup::kKind, registry.holdsClass<CharacterPopup>(CharacterPopup::kKind), false},
        {CharacterStatsPopup::kKind, registry.holdsClass<CharacterStatsPopup>(CharacterStatsPopup::kKind), false},
        {map_info::kKind, registry.holdsClass<MapInfoPopup>(map_info::kKind), false},
        {theme_reward::kKind, registry.holdsClass<ThemeRewardPopup>(theme_reward::kKind), false},
        {theme_track::kKind, registry.holdsClass<ThemeTrackPopup>(theme_track::kKind), true},
        {event_info::kKind, registry.holdsClass<EventInfoPopup>(event_info::kKind), false},
        {GuideHintPopup::kKind, registry.holdsClass<GuideHintPopup>(GuideHintPopup::kKind), false},
        {new_map::kKind, registry.holdsClass<NewMapPopup>(new_map::kKind), true},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.held) << "kind " << c.kind;
        if (findSharedPopupKind(c.kind) != nullptr) {
            continue;
        }
        EXPECT_EQ(registry.canCreate(c.kind), c.madeByKind) << c.kind;
        if (c.madeByKind) {
            std::unique_ptr<Popup> made = registry.create(c.kind);
            ASSERT_NE(made, nullptr) << c.kind;
            EXPECT_EQ(made->getPopupKind(), c.kind);
        } else {
            EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.create(c.kind), nullptr); }), 1) << c.kind;
        }
    }
    // Kind 82 is the map-name popup alone: opened by kind (as the home's openers do) it is that class.
    EXPECT_EQ(registry.entriesOf(new_map::kKind).size(), 1u);
    std::unique_ptr<Popup> mapName = registry.create(new_map::kKind);
    ASSERT_NE(mapName, nullptr);
    EXPECT_NE(popupCast<NewMapPopup>(mapName.get()), nullptr);
    // With the battle view's kinds in, still one class per kind except the listed shared kinds.
    std::set<int> kinds;
    for (const PopupKindRegistry::Entry& entry : registry.entries()) {
        kinds.insert(entry.kind);
    }
    for (const int kind : kinds) {
        std::set<std::type_index> classes;
        for (const PopupKindRegistry::Entry* entry : registry.entriesOf(kind)) {
            classes.insert(entry->type);
            if (findSharedPopupKind(kind) != nullptr) {
                EXPECT_TRUE(isSharedPopupClass(kind, entry->className)) << kind << " " << entry->className.c_str();
            }
        }
        EXPECT_TRUE(classes.size() == 1 || findSharedPopupKind(kind) != nullptr) << "kind " << kind;
    }
}

// The server's reward list waits until the battle result popup is open and then goes to it.
TEST_F(BattleViewPopupKindsTest, TheBattleResultPopupTakesTheWaitingRewardList) {
    MessageManager messages;
    auto message = makeCatalogueMessage(kRewardListMessageType);
    ASSERT_NE(message, nullptr);
    FieldRecord& ids = message->fields().record("record");
    ids.append("listA");
    ids.append("listB");
    ids.append("listB");
    messages.pendingRewards = message->takePayload();
    PopupManager* popups = testPopupManager();
    EXPECT_FALSE(handPendingRewards(messages, popups)); // no popup of the kind yet
    ASSERT_NE(messages.pendingRewards, nullptr);

    BattleResultMessage result;
    auto panel = std::make_unique<BattleResultPopup>(result, nullptr, nullptr);
    BattleResultPopup* shown = panel.get();
    ASSERT_TRUE(popups->showPopup(std::move(panel), false, true));
    EXPECT_TRUE(handPendingRewards(messages, popups));
    EXPECT_EQ(messages.pendingRewards, nullptr);
    EXPECT_EQ(rewardListCount(shown->rewardList()), 3);
    EXPECT_FALSE(handPendingRewards(messages, popups)); // nothing waits any more
}

} // namespace
} // namespace ql::test
