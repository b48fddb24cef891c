// The row action list: a vertical scroll list in a placeholder's place, rows stacked in it, and two panels
// beside a selected row that open the entry's group page or run the row's action.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "screens/home/HomePanelSet.h"
#include "screens/home/RowActionList.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Stands in for the owner the list works for. It answers the list's questions from two maps and
// logs its two calls in order, so a test can see which row or entry was passed. The maps are read
// with at(), which throws for a row that was never entered, so rows that get selected must come
// from addRow.
class RecordingOwner final : public RowActionOwner {
public:
    // The owner offers no clip of its own here; the list still ends up with a header and a text
    // clip, as the first test checks.
    MovieClip* rowActionClip() override { return nullptr; }
    LongId rowEntry(const DisplayObject& row) const override { return entries.at(&row); }
    bool rowLinkIsLive(const DisplayObject& row) const override { return live.at(&row); }
    void runRowAction(DisplayObject& row) override { actions.push_back(&row); }
    void openGroupPage(const LongId& entry) override { groupPages.push_back(entry); }

    std::map<const DisplayObject*, LongId> entries;
    std::map<const DisplayObject*, bool> live;
    std::vector<DisplayObject*> actions;
    std::vector<LongId> groupPages;
};

std::unique_ptr<TextField> boxField(const QuadRect& box) {
    auto field = std::make_unique<TextField>();
    field->setBox(box);
    return field;
}

// A row of the given height.
std::unique_ptr<Shape> rowOfHeight(float height) {
    // The rect starts at y 0 and spans -50 to 50 across, so the shape's height is exactly the
    // number given and the stacking sums below stay simple.
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {-50.0f, 0.0f, 50.0f, height};
    shape->setItems({item});
    return shape;
}

class RowActionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        stage.root().addChild(&holder);
        // A sibling at index 0 puts the placeholder at index 1, so the index check can tell the
        // placeholder's slot from the front of the holder.
        holder.addChild(&before);
        placeholder = boxField({-10.0f, -20.0f, 190.0f, 280.0f});
        placeholder->setPosition(100.0f, 50.0f);
        holder.addChild(placeholder.get());
        // Made last: the list finds its scroll list's parent and index through the placeholder,
        // which must already be in the holder by then.
        list = std::make_unique<RowActionList>(owner, placeholder.get(), 0.75f);
    }
    void TearDown() override {
        // The list goes first, while the holder, placeholder and owner it was built with still
        // exist. The children are then detached because they belong to the fixture, not to their
        // parents.
        list.reset();
        holder.removeAllChildren();
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    // Appends a row 30 high and enters it with the owner. The entry comes second because the maps
    // are keyed by the pointer that appendRow returns. y is both input and output: it holds the
    // next free top edge, so passing the same variable again stacks the next row below.
    DisplayObject* addRow(LongId entry, bool live, float& y) {
        DisplayObject* row = list->appendRow(rowOfHeight(30.0f), 5.0f, y);
        owner.entries[row] = entry;
        owner.live[row] = live;
        return row;
    }

    Stage stage;
    Sprite holder;
    Sprite before;
    std::unique_ptr<TextField> placeholder;
    RecordingOwner owner;
    // Declared after the owner, which the list refers to, so it is also destroyed before it.
    std::unique_ptr<RowActionList> list;
};

TEST_F(RowActionListTest, TheScrollListTakesThePlaceholdersPlaceAndTheTwoPanelsAreAdded) {
    ScrollView* view = list->scrollList();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), &holder);
    EXPECT_EQ(holder.getChildIndex(view), 1) << "at the placeholder's index";
    // The view stands at the top left corner of the placeholder's box, not at its origin: x is 100
    // - 10 = 90 and y is 50 - 20 = 30.
    EXPECT_FLOAT_EQ(view->getX(), 90.0f);
    EXPECT_FLOAT_EQ(view->getY(), 30.0f);
    EXPECT_FALSE(view->getScrollX());
    EXPECT_TRUE(view->getScrollY());
    EXPECT_TRUE(view->clipEnabled);
    EXPECT_EQ(view->getScrollerIntOption(), 12);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(placeholder->getParent(), &holder) << "kept, only hidden";
    EXPECT_NE(list->panelSet().getPanel(RowActionList::kGroupPanel), nullptr);
    EXPECT_NE(list->panelSet().getPanel(RowActionList::kRowActionPanel), nullptr);
    EXPECT_EQ(list->panelSet().panelCount(), 2);
    ASSERT_NE(list->headerClip(), nullptr);
    EXPECT_NE(list->headerClip()->findTextField(RowActionList::kTitleField), nullptr);
    ASSERT_NE(list->textClip(), nullptr);
    EXPECT_NE(list->textClip()->findTextField("text_3"), nullptr);
    EXPECT_FLOAT_EQ(list->selectedY(), RowActionList::kNoY);
    EXPECT_FLOAT_EQ(list->scale(), 0.75f);
}

TEST_F(RowActionListTest, APlaceholderOutsideASpriteLeavesTheListWithoutAScrollList) {
    // This field has no parent, so there is nowhere to put a scroll list; a null placeholder ends
    // the same way. Rows can still be appended then, and y still advances, here from 0 to 8.
    auto loose = boxField({0.0f, 0.0f, 10.0f, 10.0f});
    RowActionList without(owner, loose.get(), 1.0f);
    EXPECT_EQ(without.scrollList(), nullptr);
    RowActionList none(owner, nullptr, 1.0f);
    EXPECT_EQ(none.scrollList(), nullptr);
    float y = 0.0f;
    EXPECT_NE(none.appendRow(rowOfHeight(8.0f), 0.0f, y), nullptr);
    EXPECT_FLOAT_EQ(y, 8.0f);
}

TEST_F(RowActionListTest, RowsAreStackedByTheirHeightsWithTheirCentresAtHalfAHeightDown) {
    float y = 10.0f;
    DisplayObject* first = addRow(LongId(1, 1), true, y);
    DisplayObject* second = addRow(LongId(1, 2), true, y);
    // From y 10, the first row's centre is 10 + 15 = 25 and y becomes 40; the second's is 40 + 15
    // = 55 and y becomes 70.
    EXPECT_FLOAT_EQ(first->getY(), 25.0f);
    EXPECT_FLOAT_EQ(second->getY(), 55.0f);
    EXPECT_FLOAT_EQ(second->getX(), 5.0f);
    EXPECT_FLOAT_EQ(y, 70.0f);
    EXPECT_EQ(first->getParent(), &list->scrollList()->content());
    // A null row is refused with null and not counted, so the count stays at the two real rows.
    EXPECT_EQ(list->appendRow(nullptr, 0.0f, y), nullptr);
    EXPECT_EQ(list->rowCount(), 2);
}

// The action panel shows only for a row whose link is live; each panel acts once and forgets the selection.
TEST_F(RowActionListTest, ThePanelsActOnTheSelectedRowAndThenForgetIt) {
    float y = 0.0f;
    DisplayObject* liveRow = addRow(LongId(7, 70), true, y);
    DisplayObject* deadRow = addRow(LongId(8, 80), false, y);
    HomePanelSet& set = list->panelSet();
    GameButton* action = set.getPanel(RowActionList::kRowActionPanel);

    // The row with the dead link comes first, so the action panel must be hidden here and then
    // shown again for the live row further down. The group panel works for either kind of row.
    list->selectRow(*deadRow);
    EXPECT_FALSE(action->isVisible());
    EXPECT_EQ(list->selectedRow(), deadRow);
    EXPECT_FLOAT_EQ(list->selectedY(), deadRow->getY());
    ASSERT_NE(set.target(), nullptr);
    EXPECT_EQ(*set.target(), LongId(8, 80));

    // The list tells the panels apart by the button it is handed. The entry reaches the owner
    // although the selection is cleared by the same press.
    list->onButtonPressed(*set.getPanel(RowActionList::kGroupPanel));
    ASSERT_EQ(owner.groupPages.size(), 1u);
    EXPECT_EQ(owner.groupPages[0], LongId(8, 80));
    EXPECT_EQ(list->selectedRow(), nullptr);
    EXPECT_FLOAT_EQ(list->selectedY(), RowActionList::kNoY);
    EXPECT_EQ(set.target(), nullptr);

    list->selectRow(*liveRow);
    EXPECT_TRUE(action->isVisible());
    list->onButtonPressed(*action);
    ASSERT_EQ(owner.actions.size(), 1u);
    EXPECT_EQ(owner.actions[0], liveRow);
    EXPECT_EQ(list->selectedRow(), nullptr);
    EXPECT_TRUE(owner.groupPages.size() == 1u) << "one press, one action";
}

// A reset leaves the list as made: panels closed without an entry, no row, the remembered y kNoY; the
// rows and the scroll list stay.
TEST_F(RowActionListTest, AResetClosesThePanelsAndForgetsTheSelectedRowAndItsY) {
    struct Case {
        const char* name;
        bool selectFirst;
    };
    // The second case resets a list with nothing selected, which must be harmless and end in the
    // same state.
    const Case cases[] = {{"a row selected", true}, {"nothing selected", false}};
    float y = 0.0f;
    DisplayObject* row = addRow(LongId(4, 40), true, y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selectFirst) {
            list->selectRow(*row);
            ASSERT_TRUE(list->panelSet().isOpen());
            ASSERT_EQ(list->selectedRow(), row);
        }
        list->reset();
        EXPECT_FALSE(list->panelSet().isOpen());
        EXPECT_EQ(list->panelSet().target(), nullptr);
        EXPECT_EQ(list->selectedRow(), nullptr);
        EXPECT_FLOAT_EQ(list->selectedY(), RowActionList::kNoY);
        EXPECT_EQ(list->rowCount(), 1);
        EXPECT_TRUE(list->scrollList()->isVisible());
        list->selectRow(*row);
        ASSERT_NE(list->panelSet().target(), nullptr) << "the same row opens the panels again";
        EXPECT_EQ(*list->panelSet().target(), LongId(4, 40));
        // Leaves nothing selected for the next case, which expects to start that way.
        list->reset();
    }
}

TEST_F(RowActionListTest, AfterHidingTheActionsSelectingARowShowsThePanelsBesideIt) {
    float y = 0.0f;
    DisplayObject* first = addRow(LongId(2, 20), true, y);
    DisplayObject* second = addRow(LongId(3, 30), true, y);
    list->selectRow(*first);
    // The argument says whether the list is to be shown: false hides the scroll list and stops its
    // input, true brings it back. Hiding also drops the selection, so the later selection starts
    // afresh.
    list->hideActions(false);
    EXPECT_FALSE(list->scrollList()->isVisible());
    EXPECT_FALSE(list->scrollList()->isInteractive());
    EXPECT_EQ(list->panelSet().target(), nullptr);
    EXPECT_EQ(list->selectedRow(), nullptr);
    list->hideActions(true);
    EXPECT_TRUE(list->scrollList()->isVisible());
    list->selectRow(*second);
    ASSERT_NE(list->panelSet().target(), nullptr);
    EXPECT_EQ(*list->panelSet().target(), LongId(3, 30));
    EXPECT_TRUE(list->panelSet().isOpen());
}

// Selecting the row the panels are open for closes them; after a panel press the frames shrink away over
// the list's following frames (both hidden once the progress would fall below 0).
TEST_F(RowActionListTest, ASecondSelectionOfTheRowClosesThePanelsAndAPressedPanelShrinksAway) {
    float y = 0.0f;
    DisplayObject* row = addRow(LongId(7, 70), true, y);
    HomePanelSet& set = list->panelSet();
    list->selectRow(*row);
    ASSERT_TRUE(set.isOpen());
    list->selectRow(*row);
    EXPECT_FALSE(set.isOpen());
    EXPECT_EQ(set.target(), nullptr);

    list->selectRow(*row);
    ASSERT_TRUE(set.isOpen());
    // Three frames of 0.1 seconds are enough for the panels to open fully, so the shrinking below
    // starts from a progress of 1.
    for (int i = 0; i < 3; ++i) {
        list->update(0.1f);
    }
    EXPECT_FLOAT_EQ(set.showProgress(), 1.0f);
    list->onButtonPressed(*set.getPanel(RowActionList::kRowActionPanel));
    // Two frames after the press something is still shown, and the third hides both. With even
    // steps, each 0.1 seconds therefore takes more than a third and at most half of the progress:
    // after two steps it is not below 0, after three it would be.
    const bool shownAfter[] = {true, true, false};
    for (bool shown : shownAfter) {
        list->update(0.1f);
        EXPECT_EQ(set.frame(0)->isVisible() || set.frame(1)->isVisible(), shown) << set.showProgress();
    }
}

// While the panels are open, a selected row that moved by 1 or more (a scrolled list) closes them and the
// selection is forgotten; a smaller move keeps them.
TEST_F(RowActionListTest, ThePanelsCloseWhenTheSelectedRowMovesByOneOrMore) {
    // The distance counts in either direction, and the limit itself closes: 0.99 and -0.99 keep
    // the panels, 1 and -1 do not.
    const struct {
        float moved;
        bool open;
    } cases[] = {{0.0f, true}, {0.99f, true}, {-0.99f, true}, {1.0f, false}, {-1.0f, false}, {40.0f, false}};
    float y = 0.0f;
    int id = 1;
    for (const auto& c : cases) {
        // A new row for each case, with its own entry. Selecting the row whose panels are still
        // open would close them instead, and the assertion below would fail.
        DisplayObject* row = addRow(LongId(9, id++), true, y);
        list->selectRow(*row);
        ASSERT_TRUE(list->panelSet().isOpen()) << c.moved;
        // Moving the row by hand takes the place of scrolling. The panels are checked after the
        // next update, where the list compares the row's y with the one remembered at selection.
        row->setPosition(row->getX(), row->getY() + c.moved);
        list->update(0.016f);
        EXPECT_EQ(list->panelSet().isOpen(), c.open) << c.moved;
        EXPECT_EQ(list->selectedRow(), c.open ? row : nullptr) << c.moved;
        if (!c.open) {
            EXPECT_FLOAT_EQ(list->selectedY(), RowActionList::kNoY);
        }
        list->hideActions(true);
    }
}

} // namespace
} // namespace ql::test
