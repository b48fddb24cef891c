// The row popups of the home's lists driven by taps on the stage: the reward list's row items and where a
// tapped row goes by the list's mode (the open strip browser, the open indexed popup, the row information
// popup and its command, the model); the row presentation's look, its closing on any press and without
// its second row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "KeyTexts.h"
#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceRegistry.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "screens/cards/CardListPopups.h"
#include "screens/cards/RowPresentationPopup.h"
#include "screens/cards/StripBrowserPopup.h"
#include "ui/ClipSlot.h"
#include "ui/ClipSoundCues.h"
#include "screens/rewards/RewardListPopup.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class RowListPopupsTest : public test::PopupStage<HomePressFixture> {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    }
    void TearDown() override {
        if (popups != nullptr) {
            popups->closeAll();
            popups->update(0.016f);
        }
        PopupStage::TearDown();
    }
    template <class T>
    T* showMade(std::unique_ptr<T> made) {
        T* popup = made.get();
        if (!popups->showPopup(std::move(made), false, true, false)) { // the list places itself
            return nullptr;
        }
        settle();
        return popup;
    }
    static const GameData* row(int table, int index) { return DataTables::getRow(table, index); }
};

// The rows the creator adds stand one under the other inside the list's view, each naming its row; the
// list's teardown takes them out of the view.
TEST_F(RowListPopupsTest, TheRewardListStacksItsRowItemsInItsView) {
    auto* list = showMade(RewardListPopup::create(reward_list::kContentsListType, 0, -1, false));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->listArea(), nullptr);
    const GameData* first = row(14, 0);
    const GameData* second = row(14, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    RowPickerItem* a = list->addRow(*first);
    RowPickerItem* b = list->addRow(*second);
    ASSERT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(&a->row(), first);
    EXPECT_EQ(test::text(a->clip()->findTextField(reward_list::kItemTitle)->getText()), test::text(first->getNameText()));
    EXPECT_EQ(a->getParent(), b->getParent());
    EXPECT_NE(a->getParent(), nullptr);
    EXPECT_LT(a->getY(), b->getY()) << "the second row stands below the first";
    EXPECT_GE(b->getY() - a->getY(), reward_list::kItemHeight);
    list->clearList();
    EXPECT_TRUE(list->rows().empty());
}

// A tapped row goes on by the list's mode: 3 and 4 to the open popup of kind 25 or 75 (the other kind's open
// popup gets nothing), 5 to the row's information popup, whose confirm button hands the creator's command to
// the home, 6 to the model.
TEST_F(RowListPopupsTest, ATappedRowGoesWhereTheListsModeSends) {
    const test::InstalledTexts texts({{reward_list::kInfoConfirmKey, String("Take it")},
                                      {reward_list::kInfoTextKey, String("About this row")}});
    const GameData* picked = row(14, 1);
    ASSERT_NE(picked, nullptr);
    const struct {
        int mode;
        bool strip, indexed, info, model;
    } cases[] = {{reward_list::kStripBrowserMode, true, false, false, false},
                 {reward_list::kIndexedMode, false, true, false, false},
                 {reward_list::kBuyListType, false, false, true, false},
                 {reward_list::kContentsListType, false, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        HomeMode* mode = home->mode.get();
        auto* strip = showMade(std::make_unique<StripBrowserPopup>());
        auto* indexed = showMade(std::make_unique<IndexedPopup>(2));
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(indexed, nullptr);
        const int rebuilds = indexed->rebuilds();
        std::vector<const GameData*> toModel;
        auto* list = showMade(RewardListPopup::create(c.mode, 0, -1, false, mode));
        ASSERT_NE(list, nullptr);
        list->setY(288.0f); // its clip centres itself across the width; it stands at the middle height
        RowChoiceActions actions;
        actions.commandFor = [](const GameData& row) -> std::unique_ptr<Command> {
            return std::make_unique<ValueCommand>(row.getGlobalId(), 7);
        };
        actions.toModel = [&toModel](const GameData& row) { toModel.push_back(&row); };
        list->setRowChoiceActions(std::move(actions));
        list->addRow(*row(14, 0));
        RowPickerItem* item = list->addRow(*picked);
        settle();
        const size_t pendingBefore = mode->logic().getCommandManager().getPending().size();
        tap(*item);
        EXPECT_EQ(strip->chosenRow(), c.strip ? picked : nullptr);
        EXPECT_EQ(indexed->chosenRow(), c.indexed ? picked : nullptr);
        EXPECT_EQ(indexed->rebuilds(), rebuilds + (c.indexed ? 1 : 0)) << "the indexed list is built again";
        EXPECT_EQ(toModel, c.model ? std::vector<const GameData*>{picked} : std::vector<const GameData*>{});
        Popup* top = popups->getTopPopup();
        if (!c.info) {
            EXPECT_EQ(top, list) << "no popup opens";
        } else {
            ASSERT_NE(top, list);
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->getKind(), Popup::kDefaultKind);
            EXPECT_EQ(test::text(top->getClip()->findTextField(Panel::kTitleField)->getText()),
                      test::text(picked->getNameText()));
            EXPECT_EQ(test::text(top->getClip()->findTextField(reward_list::kInfoText)->getText()), "About this row");
            Button* confirm = nullptr;
            for (const auto& action : top->buttonActions()) {
                if (action->command != nullptr) {
                    confirm = action->button;
                }
            }
            ASSERT_NE(confirm, nullptr) << "the confirm button carries the command";
            EXPECT_EQ(test::text(static_cast<GameButton*>(confirm)->clip()->findTextField("label")->getText()), "Take it");
            settle();
            tap(*confirm);
            settle();
            EXPECT_EQ(popups->getTopPopup(), list) << "the information popup closed";
            std::vector<int32_t> queued;
            const auto& pending = mode->logic().getCommandManager().getPending();
            for (size_t i = pendingBefore; i < pending.size(); ++i) {
                if (const auto& command = pending[i]; command->getType() == ValueCommand::kType) {
                    queued.push_back(static_cast<const ValueCommand&>(*command).getInt(0));
                }
            }
            EXPECT_EQ(queued, std::vector<int32_t>{picked->getGlobalId()});
        }
        EXPECT_FALSE(list->isClosing()) << "a chosen row leaves the list up";
        popups->closeAll();
        popups->update(0.016f);
    }
}

// With both rows the presentation shows the two names, the value and both pictures, and stays up until a
// press closes it; without either row it builds nothing and closes at its first frame.
TEST_F(RowListPopupsTest, TheRowPresentationShowsBothRowsOrClosesWithoutThem) {
    const GameData* shown = row(16, 0);
    const GameData* related = row(16, 1);
    const struct {
        const GameData* row;
        const GameData* second;
        bool built;
    } cases[] = {{shown, related, true}, {shown, nullptr, false}, {nullptr, related, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.row != nullptr) << (c.second != nullptr));
        auto made = std::make_unique<RowPresentationPopup>(c.row, c.second, 12);
        EXPECT_EQ(made->getKind(), 117);
        EXPECT_FALSE(made->homeShowsMenu());
        EXPECT_FALSE(made->homeShowsGroupArea());
        EXPECT_EQ(made->presentation() != nullptr, c.built);
        auto* popup = showMade(std::move(made)); // a popup that closed by itself is gone after the frames
        ASSERT_NE(popup, nullptr);
        if (!c.built) {
            EXPECT_EQ(popups->findPopupByType(RowPresentationPopup::kKind), nullptr) << "it closed by itself";
            continue;
        }
        MovieClip* clip = popup->presentation();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getParent(), popup);
        EXPECT_EQ(test::text(clip->findTextField(row_presentation::kTitle)->getText()), test::text(shown->getNameText()));
        EXPECT_EQ(test::text(clip->findTextField(row_presentation::kSecondTitle)->getText()),
                  test::text(related->getNameText()));
        EXPECT_EQ(test::text(clip->findTextField(row_presentation::kValue)->getText()), "12");
        ASSERT_EQ(popup->slots().size(), 1u);
        EXPECT_EQ(popup->slots()[0]->getParent(), clip->findMovieClip(row_presentation::kPicturePlace));
        ASSERT_NE(popup->secondSlot(), nullptr);
        EXPECT_EQ(popup->secondSlot()->getParent(), clip->findMovieClip(row_presentation::kSecondPicturePlace));
        EXPECT_NE(popup->soundCues(), nullptr);
        EXPECT_EQ(popups->findPopupByType(RowPresentationPopup::kKind), popup) << "it stays up";
        Button other;
        popup->onButtonPressed(other);
        EXPECT_TRUE(popup->isClosing() || popup->isClosed()) << "any press closes";
        settle();
        EXPECT_EQ(popups->findPopupByType(RowPresentationPopup::kKind), nullptr);
    }
}

// The shared kind holds the presentation by name, made by its opener.
TEST_F(RowListPopupsTest, TheRowPresentationIsRegisteredByNameOnItsSharedKind) {
    registerCardListPopupKinds();
    PopupKindRegistry& kinds = PopupKindRegistry::instance();
    EXPECT_TRUE(kinds.holdsType(RowPresentationPopup::kKind, typeid(RowPresentationPopup)));
    EXPECT_EQ(kinds.findKind(String("row_presentation")), RowPresentationPopup::kKind);
    EXPECT_EQ(kinds.createByName(String("row_presentation")), nullptr) << "made by its opener";
}

} // namespace
} // namespace ql
