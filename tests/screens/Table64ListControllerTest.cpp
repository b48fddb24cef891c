// The group levels list's controller: its strip button opens the levels popup, other buttons do nothing,
// and what it owns leaves the screen with it.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "HomePressFixture.h"
#include "screens/cards/ListUtilities.h"
#include "screens/cards/RowValuesPopup.h"
#include "screens/cards/Table64ListController.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"

namespace ql {
namespace {

class Table64ListControllerTest : public HomePressFixture {
protected:
    int openLevelPopups() const {
        int open = 0;
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            const Popup* shown = popups->getPopupAt(i);
            open += shown != nullptr && shown->getKind() == RowValuesPopup::kKind ? 1 : 0;
        }
        return open;
    }
};

TEST_F(Table64ListControllerTest, TheStripButtonOpensTheLevelPopupAndAnotherButtonDoesNothing) {
    GameButton strip;
    GameButton other;
    Table64ListController controller(std::make_unique<ListLayout>(std::make_unique<ScrollView>(300.0f, 80.0f),
                                                                  ListLayout::kHorizontal),
                                     &strip, {}, nullptr);
    EXPECT_EQ(strip.getListener(), &controller);
    EXPECT_EQ(std::string(controller.listenerText().c_str()), table64_list::kListenerName);
    controller.onButtonPressed(other);
    EXPECT_EQ(openLevelPopups(), 0);
    EXPECT_EQ(controller.popupsOpened(), 0);
    controller.onButtonPressed(strip);
    EXPECT_EQ(openLevelPopups(), 1);
    EXPECT_EQ(controller.popupsOpened(), 1);
}

TEST_F(Table64ListControllerTest, ItsClipsLeaveTheirParentsAndTheListItsItemsWhenItGoes) {
    Sprite holder;
    Sprite item;
    GameButton strip;
    std::vector<std::unique_ptr<MovieClip>> clips;
    for (int i = 0; i < 3; ++i) {
        clips.push_back(createExportedClip(String(list_utilities::kRangeClipFile), list_utilities::kRangeRowExport));
        ASSERT_NE(clips.back(), nullptr);
        holder.addChild(clips.back().get());
    }
    auto list = std::make_unique<ListLayout>(std::make_unique<ScrollView>(300.0f, 80.0f), ListLayout::kHorizontal);
    list->addItem(&item);
    list->addAllToContent();
    ASSERT_EQ(item.getParent(), &list->view().content());
    auto extra = std::make_unique<Sprite>();
    holder.addChild(extra.get());
    {
        Table64ListController controller(std::move(list), &strip, std::move(clips), std::move(extra));
        EXPECT_EQ(holder.getNumChildren(), 4);
    }
    EXPECT_EQ(holder.getNumChildren(), 0);
    EXPECT_EQ(item.getParent(), nullptr);
    EXPECT_EQ(strip.getListener(), nullptr);
}

} // namespace
} // namespace ql
