// The home data body: a rich body built from the sample data set goes through the encoder and the
// decoder unchanged, and every kind of bad body (cut short anywhere, a count the bytes cannot back, an
// entry of an unknown type) is refused whole while the body already held stays as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeDataBody.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {
namespace {

using home_fixture::encode;
using home_fixture::makeBody;
using home_fixture::row;

class HomeDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }

    // Decodes bytes into body; the result of decode.
    static bool decodeInto(HomeDataBody& body, const std::string& bytes) {
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        bool accepted = false;
        test::errorsDuring([&] { accepted = body.decode(stream); });
        return accepted;
    }
};

TEST_F(HomeDataTest, RichBodyRoundTripsToTheSameModelAndBytes) {
    ASSERT_NE(row(8, 0), nullptr);
    ASSERT_NE(row(69, 0), nullptr);
    const std::unique_ptr<HomeDataBody> original = makeBody(2);
    const std::string bytes = encode(*original);

    HomeDataBody decoded;
    ASSERT_TRUE(decodeInto(decoded, bytes));
    // The encoder writes every field, so equal bytes mean equal records; the checks below look at the
    // places where the wire order or an optional form could go wrong.
    EXPECT_EQ(encode(decoded), bytes);

    const HomeContext& in = *original->getContext();
    const HomeContext& out = *decoded.getContext();
    EXPECT_EQ(decoded.getHomeValue(), 1);
    EXPECT_EQ(decoded.getExtraValue(), -2);
    EXPECT_EQ(out.getRandomState(), -2) << "the second value starts the home's random state";
    EXPECT_TRUE(out.hasArrival()) << "a received body knows when it arrived";
    EXPECT_GE(out.secondsSinceArrival(), 0);
    EXPECT_LE(out.secondsSinceArrival(), 5);
    ASSERT_EQ(out.getModel()->profileEntryCount(), 2) << "the profile entries travel after the player state";
    EXPECT_EQ(out.getModel()->findProfileEntry(41)->values, (std::vector<int32_t>{1, 300}));
    EXPECT_EQ(out.getModel()->findProfileEntry(41)->flag, 255);
    EXPECT_FALSE(in.hasArrival()) << "a context built here has no arrival time";
    EXPECT_EQ(in.secondsSinceArrival(), -1);
    ASSERT_EQ(out.entries.size(), in.entries.size());
    for (size_t i = 0; i < in.entries.size(); ++i) {
        EXPECT_EQ(out.entries[i]->getType(), in.entries[i]->getType()) << i;
        EXPECT_EQ(out.entries[i]->number, in.entries[i]->number) << i;
    }
    ASSERT_NE(out.grantQueue, nullptr);
    EXPECT_EQ((*out.grantQueue)[1].amount, 501); // amount and type are not swapped by the wire order
    EXPECT_EQ((*out.grantQueue)[1].type, 3);
    EXPECT_EQ((*out.grantQueue)[1].variantRow, row(23, 2));
    EXPECT_EQ(out.rowLinks[0].value, 255);
    EXPECT_EQ(*out.getOwnerId(), LongId(0x01020304, -5));
    EXPECT_EQ(out.ladder->topValue, 201);
    const auto& choices = *out.selections->choicesA;
    EXPECT_EQ(choices[0]->value1, 1);
    EXPECT_EQ(choices[1]->value5, 5);
    EXPECT_EQ(choices[1]->extraRows[0], row(23, 2));
    EXPECT_EQ(out.selections->rowsB, nullptr);

    const HomeModel& model = *out.getModel();
    EXPECT_NE(model.events[0]->priceLadder, nullptr);
    EXPECT_TRUE(model.events[1]->priceLadder->empty()); // present and empty stays present
    EXPECT_EQ(model.events[2]->priceLadder, nullptr);
    EXPECT_EQ(model.events[0]->profile->getText(), String("a long profile text, a long profile text"));
    const HomeSettings& settings = *out.getLinkedContext();
    EXPECT_EQ(settings.entries[1]->firstClaimed->count(), 2);
    EXPECT_EQ(settings.bundles[1]->rowB, row(70, 1));
    EXPECT_EQ(settings.headValues[7], 8);

    const PlayerState& state = *decoded.getPlayerState();
    EXPECT_EQ(state.name, String("Sample Player"));
    EXPECT_EQ(state.getQueueLength(PlayerState::kQueueList), 3);
    EXPECT_EQ(state.checksum(), original->getPlayerState()->checksum());
}

TEST_F(HomeDataTest, EveryTruncatedBodyIsRefusedAndTheHeldBodyStays) {
    const std::unique_ptr<HomeDataBody> sent = makeBody(1);
    const std::string bytes = encode(*sent);
    ByteStream entries;
    sent->getContext()->getModel()->encodeProfileEntries(entries);
    // A body that ends where the profile entries would begin (as bodies written before they were sent do)
    // is read, with a model that holds none.
    const size_t withoutEntries = bytes.size() - static_cast<size_t>(entries.getLength());
    HomeDataBody older;
    ASSERT_TRUE(decodeInto(older, bytes.substr(0, withoutEntries)));
    EXPECT_EQ(older.getContext()->getModel()->profileEntryCount(), 0);

    HomeDataBody body;
    ASSERT_TRUE(decodeInto(body, bytes));
    const HomeContext* held = body.getContext();
    for (size_t n = 0; n < bytes.size(); ++n) {
        if (n != withoutEntries) {
            ASSERT_FALSE(decodeInto(body, bytes.substr(0, n))) << "prefix of " << n << " bytes";
        }
    }
    EXPECT_EQ(body.getContext(), held);
    EXPECT_EQ(encode(body), bytes);
}

// The bytes of an empty body up to a count, that count, then some bytes the count cannot cover.
struct OversizedCase {
    const char* name;
    std::function<void(ByteStream&)> writePrefix;
};

TEST_F(HomeDataTest, CountsTheBytesCannotHoldAreRefusedWhole) {
    const auto header = [](ByteStream& s) {
        s.writeVarInt(1);
        s.writeVarInt(2);
    };
    const auto settingsHead = [&](ByteStream& s) {
        header(s);
        for (int i = 0; i < 7; ++i) {
            s.writeVarInt(0);
        }
        s.writeDataReference(nullptr);
        s.writeDataReference(nullptr);
    };
    const auto contextHead = [&](ByteStream& s) {
        header(s);
        HomeSettings().encode(s);
        HomeModel().encode(s);
        s.writeLongId(LongId());
    };
    const OversizedCase cases[] = {
        {"settings int list", settingsHead},
        {"model events",
         [&](ByteStream& s) {
             header(s);
             HomeSettings().encode(s);
             s.writeVarInt(-1); // model id
             s.writeVarInt(0);  // event kinds
         }},
        {"context entries", contextHead},
        {"grant queue",
         [&](ByteStream& s) {
             contextHead(s);
             s.writeVarInt(0);  // no entries
             s.writeVarInt(-1); // queue value
             s.writeBoolean(true);
         }},
        {"player state list",
         [&](ByteStream& s) {
             header(s);
             HomeContext().encode(s);
             for (int i = 0; i < 6; ++i) {
                 s.writeVarInt(0);
             }
             s.writeString(String());
             s.writeBoolean(false);
             s.writeInt(-1);
             s.writeVarInt(17);
         }},
    };
    HomeDataBody body;
    const std::string good = encode(*makeBody(1));
    ASSERT_TRUE(decodeInto(body, good));
    for (const OversizedCase& c : cases) {
        for (int32_t count : {1'000'000, INT32_MAX}) {
            ByteStream s(64);
            c.writePrefix(s);
            s.writeVarInt(count);
            for (int i = 0; i < 64; ++i) {
                s.writeByte(0);
            }
            const std::string bytes(s.getData(), static_cast<size_t>(s.getLength()));
            EXPECT_FALSE(decodeInto(body, bytes)) << c.name << " " << count;
            EXPECT_EQ(encode(body), good) << c.name;
        }
    }
}

TEST_F(HomeDataTest, AnEntryOfAnUnknownTypeDropsTheWholeMessage) {
    HomeDataBody body;
    const std::string good = encode(*makeBody(1));
    ASSERT_TRUE(decodeInto(body, good));
    for (int32_t type : {0, 47, 95, 1000, -1}) {
        ByteStream s(64);
        s.writeVarInt(1);
        s.writeVarInt(2);
        HomeSettings().encode(s);
        HomeModel().encode(s);
        s.writeLongId(LongId());
        s.writeVarInt(2);
        std::unique_ptr<HomeEntry> known = createHomeEntry(56);
        s.writeVarInt(56);
        known->encode(s);
        s.writeVarInt(type);
        for (int i = 0; i < 200; ++i) { // enough for the rest of an empty body
            s.writeByte(0);
        }
        const std::string bytes(s.getData(), static_cast<size_t>(s.getLength()));
        EXPECT_FALSE(decodeInto(body, bytes)) << type;
        EXPECT_EQ(encode(body), good) << type;
    }
}

TEST_F(HomeDataTest, TakenPartsAreNotFreedByClear) {
    std::unique_ptr<HomeDataBody> body = makeBody(1);
    std::unique_ptr<HomeContext> context = body->takeContext();
    std::unique_ptr<PlayerState> state = body->takePlayerState();
    body->clear();
    EXPECT_EQ(body->getContext(), nullptr);
    EXPECT_EQ(body->getPlayerState(), nullptr);
    EXPECT_EQ(state->name, String("Sample Player"));
    EXPECT_EQ(context->getModel()->id, 42);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(HomeDataTest, RewardsFindTheRowsTheirIndexSelects) {
    struct Case {
        int type;
        int table;
        const GameData* (*lookup)(const RewardEntry&);
    };
    const Case cases[] = {
        {5, 23, &rewardType5Row}, {20, 53, &rewardTable53Row}, {35, 68, &rewardTable68Row}, {4, 29, &rewardItemRow},
    };
    for (const Case& c : cases) {
        const DataTable* table = DataTables::getTable(c.table);
        ASSERT_NE(table, nullptr) << c.table;
        ASSERT_GT(table->rowCount(), 1) << c.table;
        EXPECT_EQ(c.lookup(RewardEntry(c.type, 1, nullptr, 1)), table->rowAt(1)) << c.type;
        EXPECT_EQ(c.lookup(RewardEntry(c.type, 1, nullptr, table->rowCount())), nullptr) << c.type; // past the end
        EXPECT_EQ(c.lookup(RewardEntry(c.type, 1, nullptr, -1)), nullptr) << c.type;
        EXPECT_EQ(c.lookup(RewardEntry(c.type + 100, 1, nullptr, 1)), nullptr) << c.type; // another type
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(HomeDataTest, PlayerStateQuestionsOverTheVariantEntries) {
    const GameData* archerBase = DataTables::findInTable(String("archer_base"), 23, nullptr);
    const GameData* knightBase = DataTables::findInTable(String("knight_base"), 23, nullptr);
    const GameData* volley = DataTables::findInTable(String("archer_volley"), 23, nullptr);
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    const GameData* mage = DataTables::findInTable(String("mage"), 16, nullptr); // the third base entry
    ASSERT_TRUE(archerBase && knightBase && volley && archer && knight && mage);

    PlayerState state;
    EXPECT_EQ(state.firstOwnedCharacter(), nullptr);
    EXPECT_EQ(state.collectDerivedList(1), (std::vector<const GameData*>{archer, knight, mage})); // lacked
    state.setListValue(0, knightBase, 1, 0);
    EXPECT_EQ(state.collectDerivedList(0), std::vector<const GameData*>{knight});
    EXPECT_EQ(state.collectDerivedList(1), (std::vector<const GameData*>{archer, mage}));
    EXPECT_TRUE(state.isInDerivedList(knight));
    EXPECT_FALSE(state.isInDerivedList(archer));
    EXPECT_EQ(state.firstOwnedCharacter(), knight);
    EXPECT_EQ(state.countOwnedCharacters(), 1);

    EXPECT_EQ(state.findTable23Row(1, archer), nullptr);
    state.markItemOwned(volley);
    EXPECT_EQ(state.getListValue(6, volley), 1);
    EXPECT_EQ(state.findTable23Row(1, archer), volley);
    EXPECT_EQ(state.findTable23Row(4, archer), nullptr); // another param
    state.selectItem(volley);
    EXPECT_EQ(state.getListValue(6, volley), 2);
    state.markItemOwned(volley); // already owned: stays selected
    EXPECT_EQ(state.getListValue(6, volley), 2);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(HomeDataTest, TiersUnlockingAndRequiredAmounts) {
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    const GameData* volley = DataTables::findInTable(String("archer_volley"), 23, nullptr);
    ASSERT_TRUE(archer && volley);
    PlayerState state;
    state.setListValue(1, archer, 25, 0);
    ASSERT_EQ(state.sumCharacterValues(), 25) << "the archer counts in the sum";
    // b = own value + sum / 5, with the archer the only character with a value.
    const std::pair<int32_t, int32_t> tiers[] = {{25, 0}, {26, 1}, {417, 3}, {418, 4}, {INT32_MAX, 4}};
    for (const auto& [value, tier] : tiers) {
        state.setListValue(1, archer, value, 0);
        EXPECT_EQ(state.getTier(archer), tier) << value;
    }

    class Granted : public PlayerStateListener {
    public:
        void onItemGranted(const GameData* row, int32_t oldList5, int32_t newList5, const GameData* item, int32_t,
                           int32_t oldCount, int32_t newCount, int) override {
            levels = {oldList5, newList5};
            character = row;
            variant = item;
            counts = {oldCount, newCount};
        }
        const GameData* character = nullptr;
        const GameData* variant = nullptr;
        std::pair<int32_t, int32_t> counts;
        std::pair<int32_t, int32_t> levels;
    };
    auto granted = std::make_unique<Granted>();
    Granted* seen = granted.get();
    state.setListValue(7, archer, 0x15, 0);
    state.setListValue(5, archer, 3, 0);
    state.setListener(std::move(granted));
    state.grantItem(volley, 3);
    EXPECT_EQ(state.getCount(volley), 1);
    EXPECT_EQ(state.getListValue(7, archer), 0x11); // the flag kept, the grade 1
    EXPECT_EQ(seen->character, archer);
    EXPECT_EQ(seen->variant, volley);
    EXPECT_EQ(seen->counts, std::make_pair(0, 1));
    EXPECT_EQ(seen->levels, std::make_pair(3, 3)) << "the list-5 values (level minus one), not the levels";

    const GameData* gems = DataTables::findInTable(String("gems"), 5, nullptr);
    const GameData* gold = DataTables::findInTable(String("gold"), 5, nullptr);
    ASSERT_TRUE(gems && gold);
    EXPECT_FALSE(state.hasEnoughFor(gems));
    state.setListValue(0, gems, 1, 0);
    EXPECT_TRUE(state.hasEnoughFor(gems));
    state.setListValue(0, gold, 100, 0);
    EXPECT_FALSE(state.hasEnoughFor(gold)); // no positive requirement
    EXPECT_FALSE(state.hasEnoughFor(archer)); // not a table-5 row
}

// The held amounts of table 5 follow their row's Maximum and SoftCap columns without anyone installing a
// rule: gold stops at 999,999, gems (a soft limit of 100,000) stop only once they are at or past it, and
// rows of other tables have no limit.
TEST_F(HomeDataTest, HeldAmountsStopAtTheirRowsMaximum) {
    const GameData* gold = DataTables::findInTable(String("gold"), 5, nullptr);
    const GameData* gems = DataTables::findInTable(String("gems"), 5, nullptr);
    const GameData* base = DataTables::findInTable(String("archer_base"), 23, nullptr);
    ASSERT_TRUE(gold && gems && base);
    struct Case {
        const char* name;
        const GameData* row;
        int32_t start;
        int32_t delta;
        bool noCap;
        int32_t stored;
        int32_t applied;
    };
    const Case cases[] = {
        {"hard limit cuts the increase", gold, 999990, 50, false, 999999, 9},
        {"hard limit, no cap asked", gold, 999990, 50, true, 1000040, 50},
        {"hard limit, a decrease", gold, 999999, -100, false, 999899, -100},
        {"soft limit passed from below", gems, 99990, 50, false, 100040, 50},
        {"soft limit reached", gems, 100000, 1, false, 100000, 0},
        {"another table has no limit", base, 999999, 5, false, 1000004, 5},
    };
    for (const Case& c : cases) {
        PlayerState state;
        state.setListValue(0, c.row, c.start, 0);
        EXPECT_EQ(state.addToList(0, c.row, c.delta, 0, c.noCap), c.applied) << c.name;
        EXPECT_EQ(state.getCount(c.row), c.stored) << c.name;
    }
    EXPECT_EQ(tableFiveRowCap(gold).maximum, 999999);
    EXPECT_TRUE(tableFiveRowCap(gems).soft);
    EXPECT_EQ(tableFiveRowCap(nullptr).maximum, 0);
}

// Granting an item of a character tells the owning logic's progress record which character changed (the
// screens refresh that character's panel); a state without a logic grants all the same.
TEST_F(HomeDataTest, GrantingAnItemTellsTheLogicTheCharacter) {
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    const GameData* volley = DataTables::findInTable(String("archer_volley"), 23, nullptr);
    ASSERT_TRUE(archer && volley);
    PlayerState state;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setModel(std::make_unique<HomeModel>());
    logic.init(std::move(context), &state, 0);
    std::vector<std::pair<int32_t, const GameData*>> told;
    HomeProgressRecord& record = logic.getProgressRecord();
    record.add(&told, [&](ProgressChange change, int32_t a, int32_t) {
        if (change == ProgressChange::kRowChanged) {
            told.emplace_back(a, record.row());
        }
    });
    state.unlockVariant(volley, 41);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, archer->getGlobalId());
    EXPECT_EQ(told[0].second, archer);
    EXPECT_EQ(record.row(), nullptr); // only while the notification runs

    PlayerState alone;
    alone.unlockVariant(volley, 41);
    EXPECT_EQ(alone.getCount(volley), 1);
    EXPECT_EQ(told.size(), 1u);
}

// The appearance of a row: the default's parts with the row's own laid over them (a set part replaces the
// default's, an unset but flagged part becomes "no row, flagged"); a row without a record of its own, or a
// null row, gives the default as it is.
TEST_F(HomeDataTest, AppearanceOfARowLaysItsOwnPartsOverTheDefault) {
    const GameData* key = row(16, 1);
    const GameData* other = row(16, 2);
    const GameData* a = row(29, 0);
    const GameData* b = row(29, 1);
    const GameData* c = row(29, 2);
    ASSERT_TRUE(key && other && a && b && c && key != other);
    FlagRows settings;
    settings.head.setPart(1, a, false);
    settings.head.setPart(2, a, true);
    settings.head.setPart(3, a, false);
    settings.head.setPart(5, b, true); // no such part: ignored
    EXPECT_EQ(&settings.findOrCreate(key), &settings.findOrCreate(key)) << "created once";
    FlagRowRecord& own = settings.findOrCreate(key);
    EXPECT_EQ(own.rows[0], key);
    own.setPart(1, b, true);   // replaces the default's
    own.setPart(2, nullptr, true); // unset but flagged
    own.setPart(4, c, false);  // the default has none
    struct Case {
        const GameData* row;
        std::array<const GameData*, 4> parts;
        std::array<bool, 4> flags;
    };
    const Case cases[] = {
        {key, {b, nullptr, a, c}, {true, true, false, false}},
        {other, {a, a, a, nullptr}, {false, true, false, false}},
        {nullptr, {a, a, a, nullptr}, {false, true, false, false}},
    };
    for (const Case& k : cases) {
        const FlagRowRecord resolved = settings.resolveFor(k.row);
        EXPECT_EQ(resolved.rows[0], nullptr);
        for (int part = 1; part <= 4; ++part) {
            EXPECT_EQ(resolved.rows[static_cast<size_t>(part)], k.parts[static_cast<size_t>(part - 1)]) << part;
            EXPECT_EQ(resolved.flags[static_cast<size_t>(part - 1)], k.flags[static_cast<size_t>(part - 1)]) << part;
        }
    }
    EXPECT_EQ(settings.find(other), nullptr);
    EXPECT_EQ(settings.find(nullptr), &settings.head);
    EXPECT_EQ(settings.records.size(), 1u);

    // A clone goes through the wire form: table rows come back by global id, a row outside the tables
    // comes back null (its flag kept).
    GameData loose(nullptr);
    FlagRowRecord record;
    record.rows[0] = key;
    record.setPart(1, a, false);
    record.setPart(2, &loose, true);
    const FlagRowRecord copy = record.clone();
    EXPECT_EQ(copy.rows[0], key);
    EXPECT_EQ(copy.rows[1], a);
    EXPECT_EQ(copy.rows[2], nullptr);
    EXPECT_EQ(copy.flags, record.flags);
    settings.head.setPart(3, &loose, false);
    EXPECT_EQ(settings.resolveFor(other).rows[3], nullptr) << "resolved from a clone of the default";
}

// An appearance shows a flagged part only when one part has both its row and its flag: a flag without a
// row, a row without a flag and the key row (not a part) do not count.
TEST_F(HomeDataTest, AnAppearanceShowsAFlaggedPartOnlyWithItsRow) {
    const GameData* key = row(16, 1);
    const GameData* a = row(29, 0);
    ASSERT_TRUE(key && a);
    struct Case {
        const char* what;
        int part;
        const GameData* partRow;
        bool flag;
        bool shows;
    };
    const Case cases[] = {
        {"nothing set", 0, nullptr, false, false},
        {"a row without its flag", 2, a, false, false},
        {"a flag without its row", 3, nullptr, true, false},
        {"the first part, row and flag", 1, a, true, true},
        {"the last part, row and flag", 4, a, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlagRowRecord record;
        record.rows[0] = key;
        record.setPart(c.part, c.partRow, c.flag);
        EXPECT_EQ(record.anyPartShowsFlaggedRow(), c.shows);
    }
    FlagRowRecord mixed;
    mixed.setPart(1, a, false);
    mixed.setPart(2, nullptr, true);
    EXPECT_FALSE(mixed.anyPartShowsFlaggedRow()) << "row and flag on different parts";
    mixed.setPart(2, a, true);
    EXPECT_TRUE(mixed.anyPartShowsFlaggedRow());
}

} // namespace
} // namespace ql
