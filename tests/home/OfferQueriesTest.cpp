// The questions the selling screens ask of offers, over the sample data's items and characters.
#include "home/OfferQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/RewardLists.h"

namespace ql {
namespace {

namespace oq = offer_queries;

// The entry names its data by row index and leaves the row pointer null. Only the type tells which
// table the index belongs to, so row must come from that table. Without a row the index is 0, the
// first row, and not an invalid value. The result is a bare pointer that the tests put straight
// into an offer.
RewardEntry* entryOf(int type, const GameData* row = nullptr) {
    return new RewardEntry(type, 1, nullptr, row != nullptr ? row->getRowIndex() : 0);
}

// Adds the entries in the given order. Everything except the kind stays as a new RewardBundle has
// it, so a test sets just the fields its question depends on.
std::unique_ptr<RewardBundle> offerOf(int kind, std::vector<RewardEntry*> entries) {
    auto offer = std::make_unique<RewardBundle>();
    offer->kind = kind;
    for (RewardEntry* entry : entries) {
        offer->rewards.add(entry);
    }
    return offer;
}

// SetUp links two items to the knight in the shared sample tables, and TearDown takes the links
// out again. The context is new for each test, so owned items and offers don't carry over.
class OfferQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_fixture::ensureSampleData(test::sourceDir()));
        context.setSettings(std::make_unique<HomeSettings>());
        context.setModel(std::make_unique<HomeModel>());
        // While the test runs the sample's bow and sword belong to the knight (their partner rows name
        // him): the bow, first in the table, is his default item, the sword (a unique item, itemCheck) one
        // he does not own.
        character = DataTables::findInTable(String("knight"), 16, nullptr);
        ASSERT_NE(character, nullptr);
        for (const char* name : {"bow", "sword"}) {
            item = DataTables::findInTable(String(name), 29, nullptr);
            ASSERT_NE(item, nullptr) << name;
            Table44Data* partner = static_cast<const Table29Data*>(item)->getPartner().get();
            ASSERT_NE(partner, nullptr) << name;
            // The partner must have no character yet, because TearDown clears the link and could
            // not bring an earlier one back.
            ASSERT_FALSE(partner->character.isSet()) << name;
            partner->character.set(const_cast<GameData*>(character), true);
            // Noted as soon as the link is made. TearDown also runs when a later assertion in
            // SetUp fails, and then clears exactly the links that exist. After the loop, item is
            // the sword, the last name in the list.
            partners.push_back(partner);
        }
        // The tests rely on these three facts; checking them here separates a change in the sample
        // data from a fault in the offer rules.
        ASSERT_TRUE(itemCheck(item));
        ASSERT_EQ(progressOwnerOf(item), character);
        ASSERT_FALSE(context.getLinkedContext()->ownsItem(item));
    }
    // A link left in place would make the check for a free partner fail in the next test's SetUp.
    void TearDown() override {
        for (Table44Data* partner : partners) {
            partner->character.clear();
        }
    }
    HomeContext context;
    std::vector<Table44Data*> partners;
    const GameData* item = nullptr;
    const GameData* character = nullptr;
};

// The shape questions: pairs, the entries before an index, entries of other types, single entries of a
// kind, the product amount.
TEST_F(OfferQueriesTest, ShapeQuestionsOverTheEntries) {
    struct Case {
        const char* what;
        std::vector<int> types; // -1: a missing entry
        // A pair is exactly two entries, each a character or an item; types 3 and 30 both count as
        // characters. The other question asks whether some entry is neither.
        bool pair, other;
        // The last entry is not counted even when the index lies beyond the end. Two items give 1
        // for index 3, and a character, an item and coins give 2. With coins first the count is 0,
        // as the character behind them is the last entry.
        int before1, before3;
    };
    const Case cases[] = {
        {"a character and an item", {3, 4}, true, false, 1, 1},
        {"two items", {4, 4}, true, false, 1, 1},
        {"a character, an item and coins", {30, 4, 1}, false, true, 1, 2},
        {"coins first", {1, 3}, false, true, 0, 0},
        {"one item", {4}, false, false, 0, 0},
        {"empty", {}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto offer = offerOf(0, {});
        for (int type : c.types) {
            offer->rewards.add(entryOf(type));
        }
        EXPECT_EQ(isPairOffer(offer.get()), c.pair) << c.what;
        EXPECT_EQ(hasOtherEntries(offer.get()), c.other) << c.what;
        EXPECT_EQ(countCharacterItemEntriesBefore(offer.get(), 1), c.before1) << c.what;
        EXPECT_EQ(countCharacterItemEntriesBefore(offer.get(), 3), c.before3) << c.what;
        EXPECT_EQ(countCharacterItemEntriesBefore(offer.get(), 0), 0) << c.what;
    }
    EXPECT_FALSE(isPairOffer(nullptr));
    EXPECT_FALSE(hasOtherEntries(nullptr));
    EXPECT_EQ(countCharacterItemEntriesBefore(nullptr, 2), 0);

    // Price kind 0 pays its price; a store offer without a product row and other kinds pay nothing.
    auto paid = offerOf(0, {entryOf(1)});
    // The count stays at 70 while the kind changes, so the zeros below come from the kind alone.
    paid->count = 70;
    EXPECT_EQ(getProductAmount(paid.get()), 70);
    paid->kind = 1;
    EXPECT_EQ(getProductAmount(paid.get()), 0);
    paid->kind = 4;
    EXPECT_EQ(getProductAmount(paid.get()), 0);
    EXPECT_EQ(getProductAmount(nullptr), 0);
}

// Four questions share one rule: exactly one entry, of the right type, in an offer whose rowB is
// the named row of table 70. The loop breaks one condition at a time and expects yes only when all
// of them hold.
TEST_F(OfferQueriesTest, SingleEntriesOfANamedKind) {
    using Question = bool (*)(const RewardBundle*);
    struct Case {
        const char* kindRow;
        int type;
        Question question;
    };
    const Case cases[] = {{oq::kType25KindA, 25, isSingleType25OfKindA}, {oq::kType25KindB, 25, isSingleType25OfKindB},
                          {oq::kType19KindA, 19, isSingleType19OfKindA}, {oq::kType19KindB, 19, isSingleType19OfKindB}};
    for (const Case& c : cases) {
        const GameData* kindRow = DataTables::findInTable(String(c.kindRow), 70, nullptr);
        ASSERT_NE(kindRow, nullptr) << c.kindRow;
        auto offer = offerOf(0, {entryOf(c.type)});
        EXPECT_FALSE(c.question(offer.get())) << c.kindRow << ": no kind row";
        offer->rowB = kindRow;
        EXPECT_TRUE(c.question(offer.get())) << c.kindRow;
        offer->rewards.add(entryOf(c.type));
        EXPECT_FALSE(c.question(offer.get())) << c.kindRow << ": two entries";
        auto other = offerOf(0, {entryOf(c.type == 25 ? 19 : 25)});
        other->rowB = kindRow;
        EXPECT_FALSE(c.question(other.get())) << c.kindRow << ": another type";
        EXPECT_FALSE(c.question(nullptr));
    }
    // The first loop would also pass if a question accepted a kind row of another name. Here each
    // offer is put to the question for the other row of the same type, which makes four
    // combinations: two for type 25 and two for type 19.
    for (const Case& c : cases) {
        for (const Case& d : cases) {
            if (&c != &d && c.type == d.type) {
                auto offer = offerOf(0, {entryOf(c.type)});
                offer->rowB = DataTables::findInTable(String(c.kindRow), 70, nullptr);
                EXPECT_FALSE(d.question(offer.get())) << c.kindRow << " is not " << d.kindRow;
            }
        }
    }
}

// An owned unique item fails the requirements unless the offer allows owned entries.
TEST_F(OfferQueriesTest, AnOwnedUniqueItemFailsTheRequirementsUnlessAllowed) {
    // The coins are always acceptable, so the result turns on the sword: one failing entry is
    // enough to fail the whole offer.
    auto offer = offerOf(0, {entryOf(1), entryOf(4, item)});
    EXPECT_FALSE(failsRequirements(offer.get(), &context));
    context.getLinkedContext()->rowLists[HomeSettings::kOwnedItems].push_back(item);
    EXPECT_TRUE(failsRequirements(offer.get(), &context));
    offer->f4 = true;
    EXPECT_FALSE(failsRequirements(offer.get(), &context));
    // A null offer doesn't fail the requirements, so a false result alone is no proof that there
    // is an offer.
    EXPECT_FALSE(failsRequirements(nullptr, &context));
    EXPECT_TRUE(meetsRequirements(*offerOf(0, {}), &context)) << "an empty offer";
}

// An offer sells the item of a row only while it is on sale as an ordinary offer.
TEST_F(OfferQueriesTest, TheItemOfARowIsFoundOnlyInAnOfferOnSale) {
    struct Case {
        const char* what;
        int kind;
        bool withCoins, soldOut, hidden;
        int section, state;
        bool owned, found;
    };
    // The cases up to price kind 3 each change one thing from the first. Kind 0 is found just as a
    // single item, while a bundle of kind 3 is found even with coins in it. States 0 and 1 are
    // visible and 2 is not.
    const Case cases[] = {
        {"a single item for the main currency", 0, false, false, false, 0, 0, false, true},
        {"seen is still visible", 0, false, false, false, 0, 1, false, true},
        {"closed: not visible", 0, false, false, false, 0, 2, false, false},
        {"sold out", 0, false, true, false, 0, 0, false, false},
        {"hidden", 0, false, false, true, 0, 0, false, false},
        {"in a section of its own", 0, false, false, false, 2, 0, false, false},
        {"owned already", 0, false, false, false, 0, 0, true, false},
        {"a store product", 4, false, false, false, 0, 0, false, false},
        {"price kind 5", 5, false, false, false, 0, 0, false, false},
        {"a bundle for the main currency", 0, true, false, false, 0, 0, false, false},
        {"a bundle of price kind 3", 3, true, false, false, 0, 0, false, true},
    };
    HomeSettings& progress = *context.getLinkedContext();
    for (const Case& c : cases) {
        // The progress is shared by all cases; offers and owned items left from the previous one
        // would distort the count and the ownership gate.
        progress.bundles.clear();
        progress.rowLists[HomeSettings::kOwnedItems].clear();
        if (c.owned) {
            progress.rowLists[HomeSettings::kOwnedItems].push_back(item);
        }
        auto offer = offerOf(c.kind, {});
        // The coins go in before the item, so the search has to look past the first entry to find
        // it.
        if (c.withCoins) {
            offer->rewards.add(entryOf(1));
        }
        offer->rewards.add(entryOf(4, item));
        offer->flag = c.soldOut;
        offer->f2 = c.hidden;
        offer->m = c.section;
        offer->d = c.state;
        // Asked before the offer moves into the progress list, after which the local pointer is
        // null. The same offer is then counted from the list, so both functions must agree in each
        // case.
        EXPECT_EQ(findItemForRow(offer.get(), character, &context), c.found ? item : nullptr) << c.what;
        EXPECT_EQ(findItemForRow(offer.get(), item, &context), nullptr) << c.what << ": not the item's character";
        progress.bundles.push_back(std::move(offer));
        // A second offer with coins only must not raise the count.
        progress.bundles.push_back(offerOf(0, {entryOf(1)}));
        EXPECT_EQ(countOffersForRow(character, &context), c.found ? 1 : 0) << c.what;
    }
    EXPECT_EQ(findItemForRow(nullptr, character, &context), nullptr);
    EXPECT_EQ(countOffersForRow(character, nullptr), 0);
}

TEST_F(OfferQueriesTest, ASingleItemOfferAvailableInTheList) {
    std::vector<std::unique_ptr<RewardBundle>> offers;
    offers.push_back(offerOf(0, {entryOf(1)}));
    // Contains the item but also coins, so it is no single-item offer and the list still has none.
    offers.push_back(offerOf(0, {entryOf(4, item), entryOf(1)}));
    EXPECT_FALSE(hasSingleItemOfferAvailable(offers, &context));
    offers.push_back(offerOf(0, {entryOf(4, item)}));
    EXPECT_TRUE(hasSingleItemOfferAvailable(offers, &context));
    offers.back()->f2 = true;
    EXPECT_FALSE(hasSingleItemOfferAvailable(offers, &context)) << "restricted and not of kind 5: not available";
    // The restriction is lifted again so that ownership is the only reason left for the last
    // result.
    offers.back()->f2 = false;
    context.getLinkedContext()->rowLists[HomeSettings::kOwnedItems].push_back(item);
    EXPECT_FALSE(hasSingleItemOfferAvailable(offers, &context)) << "its item is owned: not available";
}

// The selling screens' availability test, gate by gate: the store product's kind, the restricted offer's
// kind, entry and configuration value, the slot definition, then each entry's claim test.
TEST_F(OfferQueriesTest, AnOfferIsAvailableWhenItPassesEveryGate) {
    // The cast is needed because the test changes this row's category in the shared table. The
    // other product row stays as loaded and serves as the one of a different kind.
    auto* product = const_cast<Table02Data*>(static_cast<const Table02Data*>(DataTables::findInTable(String("offer_gems"), 2, nullptr)));
    auto* otherProduct = DataTables::findInTable(String("offer_gold"), 2, nullptr);
    const GameData* slots = DataTables::findInTable(String("reward_slots_pair"), 69, nullptr); // a character and an item
    ASSERT_NE(product, nullptr);
    ASSERT_NE(otherProduct, nullptr);
    ASSERT_NE(slots, nullptr);
    // Kept for the restore at the end. The fatal checks all come before the change and the loop
    // uses non-fatal ones, so a failing case can't leave the table altered.
    const int32_t productKind = product->category;
    product->category = oq::kAmountProductKind;
    struct Case {
        const char* what;
        int kind;
        std::vector<int> types; // 40: the knight's unique item, owned for the case
        bool restricted;
        const GameData* productRow;
        const GameData* slotDefinition;
        int value86; // -1: not set
        bool available;
    };
    // A restricted offer needs kind 5 and a single entry of type 12, 1 or 41, and value 86 must
    // not be 1; a value of 0 or none at all lets it through. The slot definition wants a character
    // and an item in either order: {4, 3} fills it, {3, 3} leaves the item slot empty, and {3, 4,
    // 1} has an entry left over.
    const Case cases[] = {
        {"a plain offer", 0, {1}, false, nullptr, nullptr, -1, true},
        {"an empty offer", 0, {}, false, nullptr, nullptr, -1, true},
        {"a store offer of a kind-6 product", 4, {1}, false, product, nullptr, -1, true},
        {"a store offer of another product kind", 4, {1}, false, otherProduct, nullptr, -1, false},
        {"a store offer without a product row", 4, {1}, false, nullptr, nullptr, -1, false},
        {"a restricted kind-5 offer of one type-12 entry", 5, {12}, true, nullptr, nullptr, -1, true},
        {"the same with type 1", 5, {1}, true, nullptr, nullptr, 0, true},
        {"the same with type 41", 5, {41}, true, nullptr, nullptr, -1, true},
        {"the same while value 86 is 1", 5, {12}, true, nullptr, nullptr, 1, false},
        {"a restricted offer of kind 0", 0, {12}, true, nullptr, nullptr, -1, false},
        {"a restricted offer of two entries", 5, {12, 12}, true, nullptr, nullptr, -1, false},
        {"a restricted offer of another entry type", 5, {8}, true, nullptr, nullptr, -1, false},
        {"an unrestricted kind-5 offer is not limited", 5, {8, 8}, false, nullptr, nullptr, 1, true},
        {"the slots filled", 0, {4, 3}, false, nullptr, slots, -1, true},
        {"a slot left empty", 0, {3, 3}, false, nullptr, slots, -1, false},
        {"an entry no slot takes", 0, {3, 4, 1}, false, nullptr, slots, -1, false},
        {"an entry that cannot be claimed", 0, {1, 40}, false, nullptr, nullptr, -1, false},
    };
    for (const Case& c : cases) {
        // A new model drops the configuration value of the previous case; otherwise a 1 set
        // earlier would also close the restricted offers of cases that set none.
        context.setModel(std::make_unique<HomeModel>());
        if (c.value86 >= 0) {
            context.getModel()->addConfigValue(oq::kRestrictedOffersOffValue, c.value86);
        }
        auto offer = offerOf(c.kind, {});
        for (int type : c.types) {
            // Both 40 and 4 add the sword as a type-4 entry, so no entry of type 40 is ever made.
            // The 40 only tells the code below to mark the sword as owned, which makes its claim
            // test fail.
            offer->rewards.add(type == 40 || type == 4 ? entryOf(4, item) : entryOf(type)); // 4: the sword
        }
        offer->f2 = c.restricted;
        // The product is given by its row index, with -1 for none, while the slot definition is
        // given as a pointer that may be null.
        offer->sourceRowIndex.set(c.productRow != nullptr ? c.productRow->getRowIndex() : -1);
        offer->rowA = c.slotDefinition;
        auto& owned = context.getLinkedContext()->rowLists[HomeSettings::kOwnedItems];
        owned.clear();
        if (std::find(c.types.begin(), c.types.end(), 40) != c.types.end()) {
            owned.push_back(item);
        }
        EXPECT_EQ(isOfferAvailableNow(*offer, &context), c.available) << c.what;
    }
    product->category = productKind;
}

} // namespace
} // namespace ql
