// The table-14 picker's card list over a table of its own: which rows get cards, the context the cards
// are made for (the enabled row the pick names) and the three-column grid they are laid out in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "TablesTestSupport.h"
#include "data/DataTables.h"
#include "data/rows/Table14Data.h"
#include "screens/cards/Table14PickerPopup.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/ScrollView.h"

namespace ql {
namespace {

// A disabled "beta" ahead of the enabled one, and a name ("gamma") only a disabled row has.
constexpr const char kRows[] = "Name,Int1,Text1,Enabled,Flag2\n"
                               "String,Int,String,Boolean,Boolean\n"
                               "beta,1,,FALSE,\n"
                               "alpha,2,,TRUE,\n"
                               "beta,3,,TRUE,\n"
                               "gamma,4,,FALSE,\n"
                               "delta,5,,TRUE,\n"
                               "epsilon,6,,TRUE,\n";

class Table14PickerPopupTest : public HomePressFixture {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        payload = test::parsePayload(kRows, "table14.csv");
        DataTables::createTable(payload->section(), 14, payload);
        DataTables::resolveReferences(); // the rows read their cells
        ASSERT_EQ(DataTables::getTable(14)->rowCount(), 6);
    }
    void TearDown() override {
        selectedTable14Name() = String();
        HomePressFixture::TearDown();
    }
    static std::vector<std::string> cardNames(const Table14PickerPopup& picker) {
        std::vector<std::string> names;
        for (const auto& card : picker.cards()) {
            const GameData* row = picker.rowOf(*card);
            names.push_back(row != nullptr ? std::string(row->getName().c_str()) : "<none>");
        }
        return names;
    }

    std::shared_ptr<CsvPayload> payload;
};

// A card per enabled row in table order, whatever is picked; every card is made for the enabled row the
// pick names, and for the default context (null) without a pick or when no enabled row has that name.
TEST_F(Table14PickerPopupTest, TheCardsAreMadeForTheRowThePickNames) {
    const Table14Data* beta = static_cast<const Table14Data*>(DataTables::getTable(14)->rowAt(2));
    const Table14Data* delta = static_cast<const Table14Data*>(DataTables::getTable(14)->rowAt(4));
    const struct {
        const char* picked;
        const Table14Data* context;
    } cases[] = {
        {"", nullptr},
        {"beta", beta}, // the enabled one, not the disabled row ahead of it
        {"delta", delta},
        {"gamma", nullptr}, // only a disabled row has the name
        {"missing", nullptr},
    };
    const std::vector<std::string> enabled = {"alpha", "beta", "delta", "epsilon"};
    for (const auto& c : cases) {
        selectedTable14Name() = String(c.picked);
        auto* picker = show<Table14PickerPopup>();
        ASSERT_NE(picker->list(), nullptr);
        EXPECT_EQ(picker->header() != nullptr, *c.picked != '\0') << c.picked;
        EXPECT_EQ(cardNames(*picker), enabled) << c.picked;
        for (const auto& card : picker->cards()) {
            EXPECT_EQ(picker->contextOf(*card), c.context) << c.picked;
        }
        if (picker->header() != nullptr) {
            EXPECT_EQ(picker->contextOf(*picker->header()), nullptr);
        }
        picker->close();
    }
}

// Three columns, cells of the card's size plus 8: the fourth card opens the second row in the first
// column. The grid starts at the popup's width (its top).
TEST_F(Table14PickerPopupTest, TheCardsAreLaidOutInThreeColumnsFromThePopupsWidth) {
    auto* picker = show<Table14PickerPopup>();
    ASSERT_EQ(picker->cards().size(), 4u);
    const struct {
        float width;
    } cases[] = {{0.0f}, {100.0f}};
    for (const auto& c : cases) {
        picker->setSize(c.width, 0.0f);
        picker->buildCardList();
        ASSERT_EQ(picker->cards().size(), 4u);
        const auto& cards = picker->cards();
        const float cellWidth = cards[0]->getWidth() + table14_popup::kSpacing;
        const float cellHeight = cards[0]->getHeight() + table14_popup::kSpacing;
        ASSERT_GT(cellWidth, table14_popup::kSpacing);
        EXPECT_NEAR(cards[0]->getY(), c.width + cellHeight * 0.5f, 1.0f) << c.width;
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_FLOAT_EQ(cards[i]->getY(), cards[0]->getY()) << i;
            EXPECT_NEAR(cards[i]->getX() - cards[i - 1]->getX(), cellWidth, 1.0f) << i;
        }
        EXPECT_FLOAT_EQ(cards[3]->getX(), cards[0]->getX());
        EXPECT_NEAR(cards[3]->getY() - cards[0]->getY(), cellHeight, 1.0f);
        // The middle column is centred across the list.
        const ScrollView& view = picker->list()->view();
        const float middle = (view.getClipRect().right - view.getClipRect().left) * 0.5f;
        EXPECT_NEAR(cards[1]->getX(), middle, 1.0f);
    }
}

// On the sample popup the three columns fit the list area: every card of the grid lies inside the list's
// view across its width.
TEST_F(Table14PickerPopupTest, TheGridsCardsLieInsideTheListArea) {
    auto* picker = show<Table14PickerPopup>();
    ASSERT_NE(picker->list(), nullptr);
    ASSERT_EQ(picker->cards().size(), 4u);
    const ScrollView& view = picker->list()->view();
    const float width = view.getClipRect().right - view.getClipRect().left;
    EXPECT_GE(width, 3 * picker->cards()[0]->getWidth() + 2 * table14_popup::kSpacing);
    for (size_t i = 0; i < picker->cards().size(); ++i) {
        const Button& card = *picker->cards()[i];
        EXPECT_GE(card.getX() - card.getWidth() * 0.5f, view.getClipRect().left) << i;
        EXPECT_LE(card.getX() + card.getWidth() * 0.5f, view.getClipRect().right) << i;
    }
}

} // namespace
} // namespace ql
