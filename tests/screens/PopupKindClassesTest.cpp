#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "LogCapture.h"
#include "TestPopupManager.h"
#include "app/AppPopupKinds.h"
#include "screens/RowStagePopup.h"
#include "app/ModelEntryPopups.h"
#include "screens/TargetProgressPopup.h"
#include "app/WebContentPopup.h"
#include "battle_view/state/BattleViewPopupKinds.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "home/HomeEntry.h"
#include "screens/ScreenPopups.h"
#include "ui/Popup.h"
#include "ui/ScreenPopups.h"
#include "ui/SectionListPopup.h"
#include "ui/SmallPanels.h"
#include "ui/Stage.h"
#include "ui/TabPanelPopup.h"

namespace ql::test {
namespace {

// Every kind of the client's registry, as the client registers them: the screens' maker installed, the
// game's kinds and the battle view's.
class PopupKindClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        testPopupManager();
        installScreenPopups();
        errorsDuring([] {
            registerGamePopupKinds();
            registerBattleViewPopupKinds();
        });
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
};

// The kinds that several popups answer to: each is held by exactly the classes listed for it, a kind shared
// by two classes is on the shared-kind list with both, and a kind of one class is on no such list.
TEST_F(PopupKindClassesTest, EachDisputedKindIsHeldByTheClassesItBelongsTo) {
    struct Case {
        int kind;
        std::vector<const std::type_info*> classes;
    };
    const Case cases[] = {
        {model_entries::kContentsPopupKind, {&typeid(ModelEntryPopup), &typeid(ThemeRewardPopup)}},
        {PopupManager::kPagePopupKind, {&typeid(NamePanel), &typeid(WebContentPopup)}},
        {MessagePopup::kConfirmationKind, {&typeid(FollowUpPopup)}},
        {section_list_popup::kKind, {&typeid(SectionListPopup), &typeid(TabPanelPopup)}},
        {TopBarPopup::kKind, {&typeid(TopBarPopup)}},
        {RowStagePopup::kKind, {&typeid(RowStagePopup)}},
        {TargetProgressPopup::kKind, {&typeid(TargetProgressPopup)}},
    };
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        std::set<std::string> expected;
        for (const std::type_info* type : c.classes) {
            EXPECT_TRUE(registry.holdsType(c.kind, *type)) << PopupKindRegistry::classNameOf(*type).c_str();
            expected.insert(PopupKindRegistry::classNameOf(*type).c_str());
        }
        std::set<std::string> held;
        for (const PopupKindRegistry::Entry* entry : registry.entriesOf(c.kind)) {
            held.insert(entry->className.c_str());
        }
        EXPECT_EQ(held, expected);
        const SharedPopupKind* shared = findSharedPopupKind(c.kind);
        EXPECT_EQ(shared != nullptr, c.classes.size() > 1);
        for (const std::type_info* type : c.classes) {
            if (shared != nullptr) {
                EXPECT_TRUE(isSharedPopupClass(c.kind, PopupKindRegistry::classNameOf(*type)));
            }
        }
    }
}

// The home's pending entries of the shared kind 61 reach their own class: the theme's reward and start
// notices (entry types 63, 70 and 75) the theme reward popup, the other entries of the kind (50 and 69) the
// model entry popup.
TEST_F(PopupKindClassesTest, ThePendingEntriesOfKind61ReachTheirOwnPopupClass) {
    const struct {
        int32_t type;
        const std::type_info* made;
    } cases[] = {{63, &typeid(ThemeRewardPopup)}, {70, &typeid(ThemeRewardPopup)}, {75, &typeid(ThemeRewardPopup)},
                 {50, &typeid(ModelEntryPopup)},  {69, &typeid(ModelEntryPopup)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(pendingEntryPopupKind(c.type), model_entries::kContentsPopupKind);
        std::unique_ptr<HomeEntry> entry = createHomeEntry(c.type);
        ASSERT_NE(entry, nullptr);
        if (c.type == 63) entry->setInt(2, 2); // the level that makes it a 63
        std::unique_ptr<Popup> popup = createEntryPopup(model_entries::kContentsPopupKind, *entry, nullptr);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(typeid(*popup), *c.made);
        EXPECT_EQ(popup->getPopupKind(), model_entries::kContentsPopupKind);
    }
}

} // namespace
} // namespace ql::test
