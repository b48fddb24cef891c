// The records of the home data one by one: their byte forms where the wire order or an optional form is
// easy to get wrong, the entry kinds, the claimed sets, the configuration defaults, the model's lookups,
// the reward ladder and the player state's list arithmetic.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DataReference.h"
#include "LogCapture.h"
#include "core/ByteStream.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

// Runs the writer on a fresh stream and returns the bytes as lowercase hex, two digits each, so
// that a failed comparison shows the whole record.
std::string hexOf(const std::function<void(ByteStream&)>& write) {
    ByteStream stream(16);
    write(stream);
    std::string hex;
    for (int i = 0; i < stream.getLength(); ++i) {
        char byte[4];
        // The cast keeps a byte of 0x80 or more from being sign-extended: where char is signed,
        // 0xff would otherwise print as ffffffff and be cut to the buffer.
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(stream.getData()[i]));
        hex += byte;
    }
    return hex;
}

struct WireCase {
    const char* name;
    std::function<void(ByteStream&)> write;
    const char* hex;
};

TEST(HomeRecordsTest, ByteFormsFollowTheWireOrder) {
    // Cases that set several fields give them different values, so that a swapped order changes
    // the string. 7f is the one-byte varint of -1.
    const WireCase cases[] = {
        {"grant unit: amount before row, type after it",
         [](ByteStream& s) {
             // Expected bytes: 07 amount, 00 no row, 03 type, three zeros for what is left unset,
             // 01 extra, 02 reason.
             GrantUnit unit;
             unit.type = 3;
             unit.amount = 7;
             unit.extra = 1;
             unit.reason = 2;
             unit.encode(s);
         },
         "0700030000000102"},
        {"row group: the constant 2 between the list and the last rows", [](ByteStream& s) { RowGroup().encode(s); },
         "0000020000"},
        {"selections with every list null: -1 five times around the focus",
         [](ByteStream& s) { HomeSelections().encode(s); }, "7f7f007f7f7f00"},
        {"choice without a row: value1 travels, value5 and extra rows do not",
         [](ByteStream& s) {
             // Expected bytes: 00 no row, then 01 02 03, 7f for -1, and 06. No 05 appears, because
             // value5 is not written.
             SelectionChoice choice;
             choice.value1 = 1;
             choice.value2 = 2;
             choice.value3 = 3;
             choice.value5 = 5;
             choice.value6 = 6;
             choice.encode(s);
         },
         "000102037f06"},
        {"configuration value: two 32-bit ints", [](ByteStream& s) { ConfigValue{1, 2}.encode(s); },
         "0000000100000002"},
        {"empty model: id then fifteen empty lists", [](ByteStream& s) { HomeModel().encode(s); },
         "7f000000000000000000000000000000"},
        {"progress item without claimed sets: two false booleans after the second flag",
         [](ByteStream& s) {
             // Expected bytes: 01 number, 02 value, 01 done, 03 level; the last 00 holds the
             // second flag and both booleans, since consecutive booleans share a byte.
             ProgressItem item;
             item.number = 1;
             item.value = 2;
             item.done = true;
             item.level = 3;
             item.encode(s);
         },
         "0102010300"},
        {"row link value in one unsigned byte",
         [](ByteStream& s) {
             HomeRowLink link;
             link.value = 255;
             link.encode(s);
         },
         "0000ff"},
        {"row pair list without pairs writes the count 0", [](ByteStream& s) { RowPairList().encode(s); }, "0000"},
        {"reward slot with neither part: two booleans in one byte", [](ByteStream& s) { RewardSlot().encode(s); },
         "00"},
        {"ladder slot without an amount", [](ByteStream& s) { RewardLadderSlot().encode(s); }, "0000000000"},
        {"reward slot of the settings: w before u",
         [](ByteStream& s) {
             SettingsRewardSlot slot;
             slot.w = 4;
             slot.u = 9;
             slot.encode(s);
         },
         "0000000000007f00" /* base: a..e, row, f -1, g */ "00000000" /* reward */ "00" /* no bonus */
         "00000000" /* p q r s */ "00" /* t1 t2 t3 */ "0409"},
    };
    for (const WireCase& c : cases) {
        EXPECT_EQ(hexOf(c.write), c.hex) << c.name;
    }
}

TEST(HomeRecordsTest, TheRowArrayCountIsOneByte) {
    HomeSettings settings;
    // 255 is the largest count a byte can carry. 256 cut to one byte would be 0, and a reader
    // would take the rows for the fields that follow.
    settings.rows.assign(255, nullptr);
    ByteStream full(64);
    EXPECT_EQ(test::errorsDuring([&] { settings.encode(full); }), 0);
    full.rewindForReading();
    HomeSettings back;
    back.decode(full);
    EXPECT_FALSE(full.hasFailed());
    EXPECT_EQ(back.rows.size(), 255u);

    settings.rows.push_back(nullptr); // 256 do not fit: reported, 255 written
    ByteStream over(64);
    EXPECT_EQ(test::errorsDuring([&] { settings.encode(over); }), 1);
    // Equal length shows that the row past the limit is left out together with its count, so the
    // stream still reads back in step.
    EXPECT_EQ(over.getLength(), full.getLength());
}

TEST(HomeRecordsTest, TheValueConstructorPlacesEachValueWhereTheWireCarriesIt) {
    std::vector<std::unique_ptr<RewardBundle>> bundles;
    bundles.push_back(std::make_unique<RewardBundle>());
    bundles.back()->kind = 9;
    // The numbers rise in argument order with gaps between the groups, so a value that lands in
    // the wrong array is recognised by its number.
    HomeSettings settings({1, 2, 3, 4, 5, 6, 7}, nullptr, {11, 12, 13, 14}, true, {15, 16, 17, 18}, true,
                          {21, 22, 23}, std::move(bundles), {26, 27, 28, 29}, {nullptr, nullptr},
                          std::make_unique<String>("a"), nullptr, nullptr, 0x01020304, 8, nullptr);
    EXPECT_EQ(settings.rangeRecord, nullptr);
    EXPECT_EQ(settings.slotBlock, nullptr);
    EXPECT_EQ(settings.rewards, nullptr);
    settings.rangeRecord = std::make_unique<SettingsRange>();
    ByteStream stream(64);
    settings.encode(stream);
    stream.rewindForReading();
    HomeSettings back;
    back.decode(stream);
    ASSERT_FALSE(stream.hasFailed());
    // The eighth head value is the 8 passed near the end, after the stamp; the first group
    // supplies 1 to 7.
    EXPECT_EQ(back.headValues, (std::array<int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(back.midValues, (std::array<int32_t, 8>{11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_TRUE(back.midFlag);
    EXPECT_TRUE(back.secondFlag);
    // Late values D and E start at 0.
    EXPECT_EQ(back.lateValues, (std::array<int32_t, 9>{21, 22, 23, 0, 0, 26, 27, 28, 29}));
    ASSERT_EQ(back.bundles.size(), 1u);
    EXPECT_EQ(back.bundles[0]->kind, 9);
    EXPECT_EQ(back.rows.size(), 2u);
    ASSERT_NE(back.textA, nullptr);
    EXPECT_STREQ(back.textA->c_str(), "a");
    EXPECT_EQ(back.textB, nullptr);
    EXPECT_EQ(back.stamp, 0x01020304);
}

TEST(HomeRecordsTest, EntryKinds) {
    // The shared kind of 63 and 70 answers by its second varint, and a clone keeps that.
    std::unique_ptr<HomeEntry> shared = createHomeEntry(63);
    EXPECT_EQ(shared->getType(), 70);
    // The same object changes its type with field 2: 70 while the field has its default, 63 once
    // it holds 4. A type remembered from before the fields were filled can therefore be wrong.
    shared->setInt(2, 4);
    EXPECT_EQ(shared->getType(), 63);
    shared->text = std::make_unique<String>("kept");
    std::unique_ptr<HomeEntry> copy = shared->clone();
    EXPECT_EQ(copy->getType(), 63);
    EXPECT_EQ(*copy->text, String("kept"));

    // Extra values by type.
    const std::pair<int, int> extraFields[] = {{64, 2}, {88, 1}, {89, 1}, {90, 2}, {91, 1}, {92, 2}, {93, 2}, {56, -1}};
    for (const auto& [type, field] : extraFields) {
        std::unique_ptr<HomeEntry> entry = createHomeEntry(type);
        for (int i = 0; i < entry->fieldCount(); ++i) {
            // Field i holds 10 + i, so the result names the field: type 64 has to answer 12, which
            // is field 2.
            entry->setInt(i, 10 + i);
        }
        EXPECT_EQ(entry->getExtraValue(), field < 0 ? 0 : 10 + field) << type;
    }

    // A type-90 body that ends after its third varint reads the fourth as 1.
    std::unique_ptr<HomeEntry> ninety = createHomeEntry(90);
    ninety->setInt(3, 5);
    ByteStream stream(32);
    ninety->encode(stream);
    // 5 fits in one varint byte, so dropping the last byte of the body removes exactly the fourth
    // field.
    const std::string bytes(stream.getData(), static_cast<size_t>(stream.getLength() - 1));
    ByteStream shortened(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<HomeEntry> read = createHomeEntry(90);
    read->decode(shortened);
    EXPECT_FALSE(shortened.hasFailed());
    EXPECT_EQ(read->getInt(3), 1);
    EXPECT_EQ(read->text, nullptr); // a null text travels as -1 and stays null

    // These types cannot be created: the call gives null and logs one error, so a caller has to
    // check the result.
    for (int type : {47, 95}) {
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(createHomeEntry(type), nullptr); }), 1) << type;
    }

    // Type 83 carries a pair of texts once decoded.
    std::unique_ptr<HomeEntry> texts = createHomeEntry(83);
    EXPECT_FALSE(texts->hasTextPair());
    // A clone counts as decoded, so it has the pair that a newly created entry lacks; index 0
    // gives a text pair and index 1 gives null.
    std::unique_ptr<HomeEntry> decoded = texts->clone();
    EXPECT_TRUE(decoded->hasTextPair());
    EXPECT_NE(decoded->getTextPair(0), nullptr);
    EXPECT_EQ(decoded->getTextPair(1), nullptr);
}

// The entry's two flags share one byte: bytes in the one-flag layout (number, flag, value, text, extra, the
// type's fields) read with the second flag clear, both flags come back from the entry's own bytes, and the
// body is as long as the one-flag layout, which a one-flag reader still reads whole.
TEST(HomeRecordsTest, TheEntrysTwoFlagsShareOneByte) {
    // Writes the one-flag layout with plain stream calls, so that the expectation does not lean on
    // the entry's own encoder.
    const auto oneFlagBytes = [](bool flag) {
        ByteStream stream(32);
        stream.writeInt(7);
        stream.writeBoolean(flag);
        stream.writeInt(3);
        stream.writeStringReference(nullptr);
        stream.writeVarInt(0);
        stream.writeVarInt(11); // type 74's two varints
        stream.writeVarInt(12);
        return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
    };
    const struct {
        bool flag;
        bool second;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flag) + std::to_string(c.second));
        const std::string old = oneFlagBytes(c.flag);
        ByteStream oldStream(old.data(), static_cast<int32_t>(old.size()));
        std::unique_ptr<HomeEntry> fromOld = createHomeEntry(74);
        fromOld->decode(oldStream);
        EXPECT_FALSE(oldStream.hasFailed());
        EXPECT_TRUE(oldStream.isAtEnd());
        EXPECT_EQ(fromOld->flag, c.flag);
        EXPECT_FALSE(fromOld->secondFlag);
        EXPECT_EQ(fromOld->value, 3);
        EXPECT_EQ(fromOld->getInt(1), 12);

        std::unique_ptr<HomeEntry> entry = createHomeEntry(74);
        entry->number = 7;
        entry->flag = c.flag;
        entry->secondFlag = c.second;
        entry->value = 3;
        entry->setInt(0, 11);
        entry->setInt(1, 12);
        ByteStream written(32);
        entry->encode(written);
        // The second flag costs no byte: it uses another bit of the byte that the first flag
        // occupies.
        EXPECT_EQ(written.getLength(), static_cast<int32_t>(old.size()));
        std::unique_ptr<HomeEntry> back = createHomeEntry(74);
        ByteStream in(written.getData(), written.getLength());
        back->decode(in);
        EXPECT_EQ(back->flag, c.flag);
        EXPECT_EQ(back->secondFlag, c.second);
        EXPECT_EQ(back->value, 3);
        EXPECT_EQ(back->getInt(1), 12);
        EXPECT_EQ(entry->clone()->secondFlag, c.second);

        // A one-flag reader: number, flag, value, text, extra, the two varints.
        ByteStream reader(written.getData(), written.getLength());
        EXPECT_EQ(reader.readInt(), 7);
        // The integer read after the boolean starts on a new byte, so the second bit is passed
        // over without being looked at.
        EXPECT_EQ(reader.readBoolean(), c.flag);
        EXPECT_EQ(reader.readInt(), 3);
        EXPECT_EQ(reader.readStringPointer(64), nullptr);
        EXPECT_EQ(reader.readVarInt(), 0);
        EXPECT_EQ(reader.readVarInt(), 11);
        EXPECT_EQ(reader.readVarInt(), 12);
        EXPECT_TRUE(reader.isAtEnd());
        EXPECT_FALSE(reader.hasFailed());
    }
    std::unique_ptr<HomeEntry> cleared = createHomeEntry(74);
    cleared->secondFlag = true;
    cleared->clear();
    EXPECT_FALSE(cleared->secondFlag);
}

TEST(HomeRecordsTest, ClaimedSetsReadBitsPastTheEndAsClear) {
    BitSet set;
    // Bits on the edges of the 32-bit words, and the last one of a default set, which holds 128.
    for (int bit : {0, 31, 32, 127}) {
        set.set(bit, true);
    }
    set.set(128, true); // outside: ignored
    set.set(-1, true);
    EXPECT_EQ(set.count(), 4);
    for (int bit : {-1, 128, 1000, INT_MAX}) {
        EXPECT_FALSE(set.test(bit)) << bit;
    }
    EXPECT_TRUE(set.test(127));
    ByteStream stream(16);
    set.encode(stream);
    // 16 bytes are the four words and nothing else; the count is not sent, so reading has to work
    // it out.
    EXPECT_EQ(stream.getLength(), 16);
    stream.rewindForReading();
    BitSet back;
    back.decode(stream);
    EXPECT_EQ(back, set);
    EXPECT_EQ(back.count(), 4); // recomputed on reading
}

// Each change of a bit moves the count by one; a set can be sized, and read from the word array of a
// JSON object.
TEST(HomeRecordsTest, CountedSetsChangeBitByBit) {
    // 200 bits need 200 / 32 rounded up, 7 words, which leaves room up to bit 223.
    BitSet set(200);
    EXPECT_EQ(set.wordCount(), 7);
    // set and setTo return whether the bit changed, so a repeated call gives false and the count
    // moves once.
    EXPECT_TRUE(set.set(150));
    EXPECT_FALSE(set.set(150)) << "already set";
    EXPECT_EQ(set.count(), 1);
    EXPECT_TRUE(set.set(3));
    EXPECT_TRUE(set.setTo(3, false));
    EXPECT_FALSE(set.setTo(3, false));
    EXPECT_TRUE(set.set(127));
    EXPECT_EQ(set.count(), 2);
    set.clearFirst128();
    EXPECT_FALSE(set.test(127));
    EXPECT_TRUE(set.test(150)) << "bits past 127 stay";
    EXPECT_EQ(set.count(), 1);
    // One word keeps bits 0 to 31, so bit 150 goes and the count has to follow to 0.
    set.resize(1);
    EXPECT_EQ(set.wordCount(), 1);
    EXPECT_EQ(set.count(), 0);
    EXPECT_FALSE(set.set(32)) << "past the words";

    // 5 is bits 0 and 2 of word 0. The smallest 32-bit int has just its top bit set, bit 31 of
    // word 2, which is 2 * 32 + 31 = 95.
    std::unique_ptr<JsonObject> json(parseJsonObject(String(R"({"words":[5,0,-2147483648]})")));
    ASSERT_NE(json, nullptr);
    set.readJson(*json, "words");
    EXPECT_EQ(set.wordCount(), 3);
    EXPECT_EQ(set.count(), 3);
    EXPECT_TRUE(set.test(0));
    EXPECT_TRUE(set.test(2));
    EXPECT_TRUE(set.test(95));
    EXPECT_EQ(test::errorsDuring([&] { set.readJson(*json, "other"); }), 0) << "a debug line, not an error";
    // A missing array clears the bits but keeps the word count of the read before.
    EXPECT_EQ(set.wordCount(), 3);
    EXPECT_EQ(set.count(), 0);
    EXPECT_FALSE(set.test(0));
}

TEST(HomeRecordsTest, ConfigurationDefaults) {
    HomeModel model;
    // Id and expected value, asked of a model that holds no entries; an id without a built-in
    // value gives 0.
    const std::pair<int, int> defaults[] = {{10039, 2}, {10010, 999900}, {10009, 0}, {12345, 0}, {28, 3}, {68, 7}};
    for (const auto& [id, value] : defaults) {
        EXPECT_EQ(model.getValueOrDefault(id), value) << id;
    }
    model.addConfigValue(10039, 2); // equal to its default: not stored
    model.addConfigValue(100000, 0);
    EXPECT_TRUE(model.configValues.empty());
    model.addConfigValue(68, 7); // outside 10000..100000: stored
    model.addConfigValue(10039, 5);
    // A second entry of the same id is kept behind the first: the list now holds 68 once and 10039
    // twice.
    model.addConfigValue(10039, 7);
    EXPECT_EQ(model.configValues.size(), 3u);
    EXPECT_EQ(model.getValueOrDefault(10039), 5); // the first entry wins
    EXPECT_EQ(model.getIntValue(39, -5), -5);     // no built-in default for getIntValue
}

TEST(HomeRecordsTest, ModelLookups) {
    HomeModel model;
    EXPECT_EQ(model.priceAt(3), 0);
    EXPECT_EQ(model.findNearestLadderIndex(5), -1);
    model.priceLadder = {10, 20, 30};
    model.levelUpPrices = {5, 6};
    model.ladderSearchList = {100, 300, 200, INT32_MIN};
    // The index is clamped to the list: -4 gives the first price and 9 the last.
    const std::pair<int, int> prices[] = {{-4, 10}, {0, 10}, {1, 20}, {2, 30}, {9, 30}};
    for (const auto& [i, price] : prices) {
        EXPECT_EQ(model.priceAt(i), price) << i;
    }
    // Counts from 1 and is not clamped: 2 is the second price, 6, while 0 and 3 give 0.
    EXPECT_EQ(model.levelUpPriceAt(0), 0);
    EXPECT_EQ(model.levelUpPriceAt(2), 6);
    EXPECT_EQ(model.levelUpPriceAt(3), 0);
    EXPECT_EQ(model.findNearestLadderIndex(250), 1); // 300 and 200 tie: the first wins
    EXPECT_EQ(model.findNearestLadderIndex(INT32_MAX), 1);
    // The distance to 300 does not fit in 32 bits here. Wrapped, it would turn negative and beat
    // the true nearest entry at distance 5.
    EXPECT_EQ(model.findNearestLadderIndex(INT32_MIN + 5), 3); // no overflow in the distance

    // The step is 100000 / value in whole numbers: 1000 gives 100, and 200000 gives 0, which must
    // not reach a remainder operation.
    model.configValues = {{7, 1000}, {8, 200000}, {9, -1}};
    EXPECT_TRUE(model.isMultipleOfStep(300, 7));   // step 100
    EXPECT_FALSE(model.isMultipleOfStep(250, 7));
    EXPECT_TRUE(model.isMultipleOfStep(0, 8));     // step 0 admits only 0
    EXPECT_FALSE(model.isMultipleOfStep(1, 8));
    EXPECT_FALSE(model.isMultipleOfStep(0, 9));    // no positive value
    EXPECT_FALSE(model.isMultipleOfStep(0, 10));

    auto event = std::make_unique<HomeModelItem>();
    event->head[1] = 20;
    event->priceLadder = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{5, 15});
    model.events.push_back(std::move(event));
    // The index goes into the event's own ladder {5, 15}; outside it the price is 0, not the
    // nearest one as in priceAt.
    EXPECT_EQ(model.limitedEventPrice(1), 15);
    EXPECT_EQ(model.limitedEventPrice(2), 0);
    EXPECT_EQ(model.limitedEventPrice(-1), 0);
}

TEST(HomeRecordsTest, LadderStepsAreCountedThroughTheHeadThenTheCurrentStep) {
    RewardLadder ladder;
    // Head tiers 1 and 2, then steps 7 and 8 whose tiers are 70, 71 and 80, 81, so a returned
    // value tells where it came from.
    ladder.head = std::make_unique<RewardLadderStep>();
    for (int v : {1, 2}) {
        ladder.head->tiers.push_back(std::make_unique<RewardLadderTier>());
        ladder.head->tiers.back()->value = v;
    }
    for (int id : {7, 8}) {
        ladder.steps.push_back(std::make_unique<RewardLadderStep>());
        ladder.steps.back()->value = id;
        for (int t = 0; t < 2; ++t) {
            ladder.steps.back()->tiers.push_back(std::make_unique<RewardLadderTier>());
            ladder.steps.back()->tiers.back()->value = id * 10 + t;
        }
    }
    ladder.extraE = 8;
    // extraE picks the current step by its value, so step 7 is passed over. Position 2 follows the
    // two head tiers and is tier 2 - 2 = 0 of step 8, value 80; position 4 is past both and gives
    // null.
    const std::pair<int, int> at[] = {{-1, -1}, {0, 1}, {1, 2}, {2, 80}, {3, 81}, {4, -1}};
    for (const auto& [n, value] : at) {
        RewardLadderTier* tier = ladder.getAt(n);
        EXPECT_EQ(tier != nullptr ? tier->value : -1, value) << n;
    }
    EXPECT_TRUE(ladder.isLastFirstIndex(1));
    EXPECT_FALSE(ladder.isLastFirstIndex(0));
    ladder.extraE = 99; // no such step
    EXPECT_EQ(ladder.getAt(2), nullptr);
    ladder.extraC = INT32_MIN;
    EXPECT_EQ(ladder.remainingC(1), INT32_MIN); // saturates

    ByteStream stream(64);
    ladder.encode(stream);
    stream.rewindForReading();
    RewardLadder back;
    back.decode(stream);
    // No top value was set on the source, so it is derived from the tiers: the last ones are 71
    // and 81.
    EXPECT_EQ(back.topValue, 81); // the largest last tier of the steps; the head does not count
}

// A row stand-in: the player state compares rows by identity only.
const GameData* fakeRow(int n) {
    // Static, so that the same n gives the same address in later calls; n has to stay below 8.
    static char rows[8];
    return reinterpret_cast<const GameData*>(&rows[n]);
}

// Row 1 has a hard cap of 10 and row 2 a soft one; the default result leaves other rows, such as
// row 3, uncapped.
RowCap capOf(const GameData* row) {
    if (row == fakeRow(1)) {
        return {10, false};
    }
    if (row == fakeRow(2)) {
        return {10, true};
    }
    return {};
}

class Recorder : public PlayerStateListener {
public:
    void onListValueChanged(int, const GameData*, int32_t newValue, int, int32_t, int32_t unapplied,
                            const GameData*, int64_t) override {
        values.push_back(newValue);
        lastUnapplied = unapplied;
    }
    std::vector<int32_t> values;
    // Starts at a value no case expects, so a listener that is not called fails the comparison.
    int32_t lastUnapplied = -1;
};

// applied is what addToList returns; unapplied is the remainder the listener hears of.
struct AddCase {
    const char* name;
    int row;
    int32_t start;
    int32_t delta;
    bool noCap;
    int32_t stored;
    int32_t applied;
    int32_t unapplied;
};

TEST(HomeRecordsTest, PurchaseChecks) {
    PlayerState state;
    // Mode 0 pays from the premium balance of 50 and mode 3 from the 30 held of row 4 in list 0;
    // the amounts 51 and 31 test the boundary.
    state.setPremiumBalance(50);
    state.setListValue(0, fakeRow(4), 30, 0);
    struct Case {
        const char* name;
        const PlayerState* state;
        int32_t price, needed;
        int mode;
        int32_t amount;
        int expected;
    };
    // Results: 0 can pay, 1 a missing state, price or amount or another mode, 2 too little held, 3
    // needed below the price.
    const Case cases[] = {
        {"no state", nullptr, 10, 10, 0, 5, 1},
        {"no price", &state, 0, 10, 0, 5, 1},
        {"needed below the price", &state, 10, 9, 0, 5, 3},
        {"premium: no amount", &state, 10, 10, 0, 0, 1},
        {"premium: enough", &state, 10, 10, 0, 50, 0},
        {"premium: short", &state, 10, 10, 0, 51, 2},
        {"currency: enough", &state, 10, 20, 3, 30, 0},
        {"currency: short", &state, 10, 20, 3, 31, 2},
        {"currency: no amount", &state, 10, 20, 3, 0, 1},
        {"other mode", &state, 10, 20, 1, 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerState::checkPurchase(c.state, c.price, c.needed, c.mode, c.amount, fakeRow(4)), c.expected)
            << c.name;
    }
    EXPECT_EQ(PlayerState::checkPurchase(&state, 10, 10, 3, 1, nullptr), 2); // no currency row holds nothing
}

TEST(HomeRecordsTest, AddingToAListCapsAndSaturates) {
    // The lookup is static and so shared between player states, which is why the end of the test
    // takes it out again.
    PlayerState::setRowCapLookup(&capOf);
    // From 8, adding 5 to the hard-capped row stops at 10: 2 applied, 3 left over. The soft cap
    // lets the same step run through to 13 and blocks an increase once the count has reached 10.
    const AddCase cases[] = {
        {"hard cap", 1, 8, 5, false, 10, 2, 3},
        {"soft cap below the maximum", 2, 8, 5, false, 13, 5, 0},
        {"soft cap at the maximum", 2, 10, 5, false, 10, 0, 5},
        {"no cap asked", 1, 8, 5, true, 13, 5, 0},
        {"a decrease is never capped", 1, 8, -20, false, -12, -20, 0},
        {"saturates upward", 3, INT32_MAX, 1, false, INT32_MAX, 1, 1},
        {"saturates downward", 3, INT32_MIN + 1, -5, false, INT32_MIN, -5, 0},
        {"an increase never lowers a count above a hard cap", 1, 15, 1, false, 15, 0, 1},
    };
    for (const AddCase& c : cases) {
        PlayerState state;
        auto recorder = std::make_unique<Recorder>();
        Recorder* seen = recorder.get();
        state.setListValue(0, fakeRow(c.row), c.start, 0);
        // Installed after the start value is set, so that the recorder sees the change under test
        // alone.
        state.setListener(std::move(recorder));
        EXPECT_EQ(state.addToList(0, fakeRow(c.row), c.delta, 0, c.noCap), c.applied) << c.name;
        EXPECT_EQ(state.getListValue(0, fakeRow(c.row)), c.stored) << c.name;
        EXPECT_EQ(seen->lastUnapplied, c.unapplied) << c.name;
    }
    // The checks above are EXPECT, so a failed one still reaches this line; an ASSERT would return
    // early and leave the lookup set for later tests.
    PlayerState::setRowCapLookup(nullptr);
}

// Rows stand-ins have no global id: while a test writes them, no data set may resolve references.
class NoResolver {
public:
    // The member is initialised before the body runs, so the earlier resolver is remembered before
    // it is replaced; the destructor then puts it back however the test ends.
    NoResolver() : previous_(getDataReferenceResolver()) { setDataReferenceResolver(nullptr); }
    ~NoResolver() { setDataReferenceResolver(previous_); }
    NoResolver(const NoResolver&) = delete;
    NoResolver& operator=(const NoResolver&) = delete;

private:
    const IDataReferenceResolver* previous_;
};

TEST(HomeRecordsTest, PlayerStateListsAndBalances) {
    // Needs a name to last to the end of the test; an unnamed temporary would restore the resolver
    // at once.
    const NoResolver noResolver;
    PlayerState state;
    auto recorder = std::make_unique<Recorder>();
    Recorder* seen = recorder.get();
    state.setListener(std::move(recorder));

    // Levels are stored one lower in list 5, so a row without an entry has level 1 and level 5 is
    // stored as 4.
    EXPECT_EQ(state.getLevel(fakeRow(0)), 1);
    state.setLevel(fakeRow(0), 5);
    EXPECT_EQ(state.getListValue(5, fakeRow(0)), 4);
    state.setListValue(5, fakeRow(0), 4, 0); // the same value: nobody is told
    EXPECT_EQ(seen->values.size(), 1u);

    // A list number that is not accepted logs one error, and the read then gives 0.
    EXPECT_EQ(test::errorsDuring([&] { state.setListValue(17, fakeRow(0), 1, 0); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(state.getListValue(40, fakeRow(0)), 0); }), 1);

    for (int32_t v : {7, 8, 9}) {
        state.pushQueue(PlayerState::kQueueList, v, 0);
    }
    EXPECT_EQ(state.popQueue(PlayerState::kQueueList, 0), 7);
    // Popping takes the oldest entry and renumbers the rest from 0, so positions keep matching the
    // places in the list.
    EXPECT_EQ(state.getList(PlayerState::kQueueList)[0].position, 0);
    EXPECT_EQ(state.getList(PlayerState::kQueueList)[1].position, 1);

    // The low hex digit is the grade and the digit above it holds state: setting the flag turns
    // 0x23 into 0x13, keeping the 3.
    state.setListValue(7, fakeRow(1), 0x23, 0);
    state.setGradeFlag(fakeRow(1), true);
    EXPECT_EQ(state.getListValue(7, fakeRow(1)), 0x13);
    EXPECT_TRUE(state.hasStateFlag(fakeRow(1)));
    state.setPackedValue(fakeRow(1), 5, 0);
    EXPECT_EQ(state.getGrade(fakeRow(1)), 5);
    // Row 2 has no entry in list 7: the call logs an error and adds none.
    EXPECT_EQ(test::errorsDuring([&] { state.setGradeFlag(fakeRow(2), true); }), 1);
    EXPECT_EQ(state.findInList(7, fakeRow(2)), -1);

    state.balance = 100;
    state.paidBalance = 20;
    // The spend comes off the paid part as well, which stops at 0: 100 - 30 = 70, while 20 - 30 is
    // held at 0.
    state.spendPremium(30);
    EXPECT_EQ(state.balance, 70);
    EXPECT_EQ(state.paidBalance, 0);
    state.addPremiumPurchased(INT32_MAX, 0, 0);
    EXPECT_EQ(state.balance, INT32_MAX);
    state.addToTotal(INT32_MAX);
    state.addToTotal(INT32_MAX);
    EXPECT_EQ(state.grantedTotal, INT32_MAX);

    // A clone has its own balance, and the balance is part of the checksum.
    std::unique_ptr<PlayerState> copy = state.clone();
    EXPECT_EQ(copy->checksum(), state.checksum());
    copy->balance = 1;
    EXPECT_NE(copy->checksum(), state.checksum());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(HomeContextQueriesTest, ConfigurationAndTriples) {
    HomeContext context;
    EXPECT_EQ(context.scaledByPercent(50), 0); // no model yet
    EXPECT_EQ(context.getValue10030(), 0);
    EXPECT_EQ(context.getValue10053(), 604800);
    for (int32_t n : {0, 1, 3, 4}) {
        EXPECT_EQ(HomeContext::isChoiceInRange(n), n >= 1 && n <= 3) << n;
    }
    context.setModel(std::make_unique<HomeModel>());
    context.setSettings(std::make_unique<HomeSettings>());
    EXPECT_EQ(context.scaledByPercent(50), 100);          // default 200 %
    EXPECT_EQ(context.getValue10030(), 1);
    EXPECT_EQ(context.scaledByPercent(INT32_MAX), INT32_MAX);
    EXPECT_TRUE(context.areBothFlagsOn());                // defaults 1 and 1
    context.getModel()->configValues.push_back({10024, 0});
    EXPECT_FALSE(context.areBothFlagsOn());

    // 0x80000005 has bits 0, 2 and 31 set; the cast is there because the value is stored signed.
    // Bit numbers outside 0 to 31 answer false, where a plain shift would be undefined.
    context.getLinkedContext()->configValues.push_back({28, static_cast<int32_t>(0x80000005u)});
    const std::pair<int, bool> bits[] = {{0, true}, {1, false}, {2, true}, {31, true}, {32, false}, {-1, false}};
    for (const auto& [bit, set] : bits) {
        EXPECT_EQ(context.isConfigValueBitSet(bit), set) << bit;
    }

    for (int number : {4, 7, 4}) {
        context.getLinkedContext()->entries.push_back(std::make_unique<ProgressItem>());
        context.getLinkedContext()->entries.back()->number = number;
        // Values are ten times the number, so 70 for entry 7 shows that the lookup goes by number
        // and not by position.
        context.getLinkedContext()->entries.back()->value = number * 10;
    }
    EXPECT_EQ(context.entryStartFor(7), 70);
    EXPECT_EQ(context.getMaxEntryNumber(), 7);
    EXPECT_EQ(context.removeEntriesNumbered(4), 2);
    EXPECT_EQ(context.entryStartFor(4), 0);

    context.replaceTriple(9, 1, 3);
    context.replaceTriple(9, 2, 3);
    context.replaceTriple(9, 1, 3); // moved to the end, not doubled
    EXPECT_EQ(context.getClaimedTriples().size(), 2u);
    // (9, 1, 3) has moved behind (9, 2, 3), and the question for first 9 and third 3 is answered
    // with 2, the middle number.
    EXPECT_EQ(context.getTripleValue(9, 3), 2);
    EXPECT_EQ(context.getTripleValue(9, 4), 0);
    // The three numbers are weighted with powers of 29, 1 * 841 + 2 * 29 + 3, on top of a
    // constant.
    EXPECT_EQ((ClaimedTriple{1, 2, 3}.hash()), 841 + 58 + 3 + 463391);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

class Value4Recorder : public PlayerStateListener {
public:
    void onValue4Added(const GameData*, int32_t amount, int32_t oldValue, int32_t newValue, int) override {
        seen = {amount, oldValue, newValue};
    }
    std::array<int32_t, 3> seen{};
};

TEST(PlayerStateTest, Value4IndexedListsAndTheQueue) {
    PlayerState state;
    auto recorder = std::make_unique<Value4Recorder>();
    Value4Recorder* seen = recorder.get();
    state.setListener(std::move(recorder));
    state.addValue4(fakeRow(0), 30, 0);
    state.addValue4(fakeRow(0), 12, 0);
    EXPECT_EQ(seen->seen, (std::array<int32_t, 3>{12, 30, 42}));

    // Three answers, not a boolean: 1 without a state, 2 for an empty queue, 0 when an entry
    // waits. Used as a condition, 1 and 2 would both read as true.
    EXPECT_EQ(PlayerState::isQueueEmpty(nullptr), 1);
    EXPECT_EQ(PlayerState::isQueueEmpty(&state), 2);
    state.pushQueue(PlayerState::kQueueList, 1, 0);
    EXPECT_EQ(PlayerState::isQueueEmpty(&state), 0);
    EXPECT_EQ(state.setIndexedValue(fakeRow(0), nullptr, 5), -1); // no index row: nothing set
    EXPECT_EQ(state.getListLength(10), 0);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(HomeContextQueriesTest, ProgressFlagsLinksGroupsAndClaimKeys) {
    HomeSettings settings;
    settings.addConfigValue(17, 1);
    settings.addConfigValue(5, 9);
    // addConfigValue does not replace an earlier entry here, so 17 is now held twice.
    settings.addConfigValue(17, 1);
    settings.setConfigFlag(17, false); // both removed, nothing appended
    EXPECT_EQ(settings.getConfigValue(17, -1), -1);
    EXPECT_EQ(settings.configValues.size(), 1u);
    for (int32_t id : {3, 4, 8, 27, 10, 12, 30, 31}) {
        settings.setConfigFlag(id, true);
    }
    settings.clearFlagGroup();
    EXPECT_EQ(settings.configValues.size(), 2u); // 5 and 31 stay
    settings.addFlagOne();
    EXPECT_EQ(settings.getConfigValue(1, 0), 1);

    HomeContext context;
    // A link is a row, the row assigned to it and a slot number. The lookup goes from the first
    // row with the slot, so asking with an assigned row gives null.
    context.rowLinks.push_back({fakeRow(0), fakeRow(1), 0});
    context.rowLinks.push_back({fakeRow(0), fakeRow(2), 1});
    EXPECT_EQ(context.findSlotAssignment(fakeRow(0), 1), fakeRow(2));
    EXPECT_EQ(context.findSlotAssignment(fakeRow(1), 0), nullptr);

    // A group answers for its head: row 3 is a member under head row 0, while row 2 and null are
    // not.
    auto group = std::make_unique<RowGroup>();
    group->head = fakeRow(0);
    group->rows = {fakeRow(3)};
    context.rowGroups.add(std::move(group));
    EXPECT_TRUE(context.selectionContains(fakeRow(0), fakeRow(3)));
    EXPECT_FALSE(context.selectionContains(fakeRow(0), fakeRow(2)));
    EXPECT_FALSE(context.selectionContains(fakeRow(0), nullptr));

    // The key packs two numbers, the second times 1024, so 3 and 9 give 9219.
    EXPECT_TRUE(context.isClaimKeyFree(3 + 9 * 1024));
    context.addPendingClaimKey(3 + 9 * 1024);
    EXPECT_FALSE(context.isClaimKeyFree(3 + 9 * 1024));
    context.removePendingClaimKey(3 + 9 * 1024);
    EXPECT_TRUE(context.isClaimKeyFree(3 + 9 * 1024));
    // A key sent twice is pending once (added unless present): one confirmation frees it; removing an
    // absent key changes nothing.
    context.addPendingClaimKey(3 + 9 * 1024);
    context.addPendingClaimKey(3 + 9 * 1024);
    context.removePendingClaimKey(4 + 9 * 1024);
    EXPECT_FALSE(context.isClaimKeyFree(3 + 9 * 1024));
    context.removePendingClaimKey(3 + 9 * 1024);
    EXPECT_TRUE(context.isClaimKeyFree(3 + 9 * 1024));
    context.replaceTriple(6, 2, 5);
    // The order of the three numbers matters: with 2 and 5 swapped it is another triple.
    EXPECT_TRUE(context.findClaimedTriple(6, 2, 5));
    EXPECT_FALSE(context.findClaimedTriple(6, 5, 2));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(HomeContextQueriesTest, AGrantQueueCountOfZeroKeepsTheQueueHeld) {
    for (int32_t units : {0, 2}) {
        HomeContext sent;
        // Set in both rounds, so a flag that ends up false on the reading side shows that the read
        // value was dropped.
        sent.queueFlag = true;
        if (units > 0) {
            sent.grantQueue = std::make_unique<std::vector<GrantUnit>>(static_cast<size_t>(units));
        }
        ByteStream out(64);
        sent.encode(out);
        ByteStream in(out.getData(), out.getLength());

        HomeContext held;
        // One unit is already held, with amount 9, which tells a kept queue from a replaced one;
        // if units were appended, the round of two would end with three.
        held.grantQueue = std::make_unique<std::vector<GrantUnit>>(1);
        held.grantQueue->front().amount = 9;
        held.decode(in);
        ASSERT_FALSE(in.hasFailed());
        if (units == 0) { // the queue and its flag stay as they were; the flag read is dropped
            ASSERT_NE(held.grantQueue, nullptr);
            EXPECT_EQ(held.grantQueue->size(), 1u);
            EXPECT_EQ(held.grantQueue->front().amount, 9);
            EXPECT_FALSE(held.queueFlag);
        } else {
            EXPECT_EQ(held.grantQueue->size(), 2u);
            EXPECT_TRUE(held.queueFlag);
        }
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(HomeRecordsTest, DatedRewardSlots) {
    auto slot = std::make_unique<SettingsRewardSlot>(1, 2, 3, 4, 5, std::make_unique<RewardEntry>(3, 1, nullptr, 0),
                                                     nullptr, true, false);
    EXPECT_EQ(slot->f, -1);
    EXPECT_EQ(slot->u, -1);
    EXPECT_FALSE(slot->t3);
    // Seconds are day * 86400 - 43200: day 30 gives 2592000 - 43200 = 2548800, and day 0 is
    // negative.
    const std::pair<int32_t, int32_t> days[] = {{1, 43200}, {0, -43200}, {30, 2548800}};
    for (const auto& [day, seconds] : days) {
        auto dated = makeDatedRewardSlot(std::make_unique<SettingsRewardSlot>(), day, 7);
        EXPECT_EQ(dated->s, seconds) << day;
        EXPECT_EQ(dated->w, day);
        EXPECT_EQ(dated->u, 7);
    }
    // Far days wrap in 32 bits instead of overflowing.
    EXPECT_EQ(makeDatedRewardSlot(std::make_unique<SettingsRewardSlot>(), 30000, 0)->s,
              static_cast<int32_t>(30000u * 86400u - 43200u));
}

} // namespace
} // namespace ql

namespace ql {

// The diagnostic texts: a row pair names its row's id (0 for none) and both ints, the list joins them; a
// type-62 entry lists its fields in wire order, every other type has no text.
TEST(HomeRecordsTest, DiagnosticTexts) {
    EXPECT_EQ(std::string(RowIntPair{nullptr, -3, 7}.describe().c_str()), "RowIntPair(row 0, offset -3, value 7)");
    EXPECT_EQ(std::string(describeRowIntPairs({}).c_str()), "[]");
    EXPECT_EQ(std::string(describeRowIntPairs({RowIntPair{nullptr, 1, 2}, RowIntPair{nullptr, 3, 4}}).c_str()),
              "[RowIntPair(row 0, offset 1, value 2), RowIntPair(row 0, offset 3, value 4)]");
    auto entry = createHomeEntry(62);
    ASSERT_NE(entry, nullptr);
    // Fields 1 and 2 are long ids, not ints; the zeros keep their places in the list and setId
    // fills them below.
    const int64_t ints[] = {5, 0, 0, 6, 7, 1, 8, 9, 10};
    for (int i = 0; i < 9; ++i) {
        entry->setInt(i, ints[i]);
    }
    entry->setId(1, LongId(1, 2));
    entry->setId(2, LongId(3, 4));
    // Field 5 is shown as a word, so its 1 appears as yes.
    EXPECT_EQ(std::string(entry->describe().c_str()), "entry 62: 5, (1, 2), (3, 4), 6, 7, yes, 8, 9, 10");
    EXPECT_TRUE(createHomeEntry(61)->describe().isEmpty());
}

} // namespace ql
