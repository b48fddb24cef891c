// The player rows of the server player lists, built from sample records: the rank row's rank text (the
// first rank has its own key), its card at the card place filled from the profile record, its action
// button; the summary row's text from its two patterns and numbers, its two buttons and its card.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HomePressFixture.h"
#include "app/HomeCardActions.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "screens/messages/PlayerRows.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "UiTestTexts.h"

namespace ql {
namespace {

namespace pc = player_card;
namespace pr = player_rows;

std::string textOf(const MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

std::string labelOf(const GameButton* button) {
    return button != nullptr ? textOf(button->clip(), GameButton::kLabelName) : std::string("<no button>");
}

// The rows' texts, as the sample content has them.
class RowTexts {
public:
    RowTexts() {
        texts_.set(pr::kFirstRankKey, "Top player");
        texts_.set(pr::kRankKey, "Rank <RANK>");
        texts_.set(pr::kActionKey, "View");
        texts_.set(pr::kSummaryFirstKey, "<N> wins <REST>");
        texts_.set(pr::kSummarySecondKey, "in <N> games");
        texts_.set(pr::kFirstKey, "Profile");
        texts_.set(pr::kSecondKey, "Invite");
    }

private:
    test::ScopedTestTexts texts_;
};

PlayerInfo samplePlayer(int32_t high, int32_t low, const char* name, int32_t score) {
    PlayerInfo info;
    info.id = std::make_unique<LongId>(high, low);
    info.rowRefs = std::make_unique<NamedRowRefs>();
    info.rowRefs->name = String(name);
    info.values[0] = score;
    return info;
}

// The card stands where the row's card place stood, the place hidden; the card shows the record and its
// button reports to the row.
void expectCardAtPlace(ScalableWidget& row, const PlayerCard* card, const std::string& name, const std::string& score) {
    ASSERT_NE(row.getClip(), nullptr);
    ASSERT_NE(card, nullptr);
    DisplayObject* place = row.getClip()->getChildByName(pr::kCardPlace);
    ASSERT_NE(place, nullptr);
    EXPECT_FALSE(place->isVisible());
    EXPECT_EQ(card->getParent(), row.getClip());
    EXPECT_FLOAT_EQ(card->getX(), place->getX());
    EXPECT_FLOAT_EQ(card->getY(), place->getY());
    EXPECT_EQ(textOf(card->getClip(), pc::kNameField), name);
    EXPECT_EQ(textOf(card->getClip(), pc::kScoreField), score);
    ASSERT_NE(card->button(), nullptr);
    EXPECT_EQ(card->button()->getListener(), &row);
}

using PlayerRowsTest = HomePressFixture;

TEST_F(PlayerRowsTest, ARankRowShowsItsRankItsCardAndItsButton) {
    const RowTexts texts;
    struct Case {
        int32_t rank;
        const char* shown;
    };
    const Case cases[] = {{1, "Top player"}, {2, "Rank 2"}, {1500, "Rank 1,500"}, {0, "Rank 0"}};
    const PlayerInfo player = samplePlayer(7, 42, "Mira", 2400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        PlayerRankRow row(nullptr, PlayerRankEntry{c.rank, &player});
        ASSERT_NE(row.getClip(), nullptr);
        EXPECT_EQ(row.rank(), c.rank);
        EXPECT_EQ(row.player(), LongId(7, 42));
        EXPECT_EQ(textOf(row.getClip(), pr::kRankField), c.shown);
        expectCardAtPlace(row, row.card(), "Mira", "2,400");
        EXPECT_EQ(row.card()->record().id, LongId(7, 42));
        EXPECT_EQ(labelOf(row.actionButton()), "View");
    }
    // A row without a profile record: no id, an empty card.
    PlayerRankRow empty(nullptr, PlayerRankEntry{3, nullptr});
    EXPECT_TRUE(empty.player().isZero());
    expectCardAtPlace(empty, empty.card(), "", "0");
}

TEST_F(PlayerRowsTest, ASummaryRowShowsItsTwoNumbersItsButtonsAndItsCard) {
    const RowTexts texts;
    struct Case {
        int32_t first;
        int32_t second;
        const char* shown;
    };
    const Case cases[] = {{3, 10, "3 wins in 10 games"}, {0, 0, "0 wins in 0 games"},
                          {1200, 4500, "1,200 wins in 4,500 games"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        PlayerSummary summary;
        summary.playerId = std::make_unique<LongId>(5, 9);
        summary.score = 880;
        summary.counterA = c.first;
        summary.counterB = c.second;
        summary.textSource = std::make_unique<NamedRowRefs>();
        summary.textSource->name = String("Juno");
        PlayerSummaryRow row(summary);
        ASSERT_NE(row.getClip(), nullptr);
        EXPECT_EQ(row.player(), LongId(5, 9));
        EXPECT_EQ(textOf(row.getClip(), pr::kSummaryField), c.shown);
        EXPECT_EQ(labelOf(row.firstButton()), "Profile");
        EXPECT_EQ(labelOf(row.secondButton()), "Invite");
        expectCardAtPlace(row, row.card(), "Juno", "880");
    }
    // A summary not filled yet: no id, an empty card.
    PlayerSummary summary;
    PlayerSummaryRow row(summary);
    EXPECT_TRUE(row.player().isZero());
    expectCardAtPlace(row, row.card(), "", "0");
}

} // namespace
} // namespace ql
