/*
 * Checks small value helpers: texts built from bit masks of kinds, a colour from a name and id,
 * reward name lookup, account values backed by the keychain, a native alert and a result logger.
 * Kind texts are compared as bare keys where no texts are installed, and as sentences within the
 * scope of an InstalledTexts. The account and alert tests work on state that outlives a test, so
 * they set or reset it at the start and undo that at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/AccountValues.h"
#include "app/NativeUi.h"
#include "app/ResultLogCallback.h"
#include "app/TextValues.h"
#include "core/Md5.h"
#include "core/StartupGlobals.h"
#include "data/KeychainFlags.h"
#include "data/rows/Table29Data.h"
#include "port/device/DeviceInfo.h"
#include "port/device/FixedDeviceInfo.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/KeychainCache.h"
#include "port/keychain/MemoryKeychain.h"
#include "KeyTexts.h"
#include "LogCapture.h"

namespace ql {
namespace {

// Takes the length from the String and not from a terminator, so a stray zero byte inside a text
// would fail the comparison.
std::string bytesOf(const String& text) { return std::string(text.c_str(), static_cast<size_t>(text.length())); }

TEST(KindTexts, KeysOfTheSetBitsInOrder) {
    // n counts the set bits from the lowest: 0b100100 has bits 2 and 5, so n = 0 gives kind 2, n =
    // 1 gives kind 5 and n = 2 finds nothing. 0x3ff has a tenth bit set, but the kinds stop at 8,
    // so n = 9 is empty.
    const struct {
        int32_t mask;
        int n;
        const char* key; // "" for the shared empty String
    } cases[] = {
        {0b1, 0, "TID_KIND_0"},          {0b100100, 0, "TID_KIND_2"},  {0b100100, 1, "TID_KIND_5"},
        {0b100100, 2, ""},               {0x1ff, 8, "TID_KIND_8"},     {0x1ff, 9, ""},
        {0x3ff, 9, ""},                  {0b110, -1, ""},              {0x100, 0, "TID_KIND_8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(nthEnabledKindKey(c.mask, c.n)), c.key) << c.mask << " " << c.n;
    }
    // Addresses are compared, not contents: the shared empty String itself has to come back, not
    // another empty one.
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(&nthEnabledKindKey(0, n), &sharedEmptyString()) << n; // no kinds: empty for every n
    }
    EXPECT_EQ(&kindKeyForIndex(9), &sharedEmptyString());
    EXPECT_EQ(&kindKeyForIndex(-1), &sharedEmptyString());
    EXPECT_EQ(bytesOf(kindKeyForIndex(4)), "TID_KIND_4");
}

TEST(KindTexts, JoinedNamesUseTheSeparatorBetweenNamesOnly) {
    // No texts loaded: localize answers each key itself.
    EXPECT_EQ(bytesOf(joinEnabledKindNames(0b1010)), "TID_KIND_1, TID_KIND_3");
    EXPECT_EQ(bytesOf(joinEnabledKindNamesByLines(0b1010)), "TID_KIND_1\nTID_KIND_3");
    EXPECT_EQ(bytesOf(joinEnabledKindNames(0)), "");
    // Bits above the nine kinds are not kinds.
    EXPECT_EQ(bytesOf(joinEnabledKindNames(0x200 | 0x1)), "TID_KIND_0");
    const std::vector<int32_t> masks = {0b1, 0b110};
    // The prefix goes directly before the names with no space added, so a translation has to bring
    // its own. Index 1 picks 0b110, kinds 1 and 2; index 2 is past the end and leaves the prefix
    // alone.
    EXPECT_EQ(bytesOf(prefixedKindNames(masks, 1)), "TID_KINDS_PREFIXTID_KIND_1, TID_KIND_2");
    EXPECT_EQ(bytesOf(prefixedKindNames(masks, 2)), "TID_KINDS_PREFIX");
}

TEST(KindTexts, CountTextFillsThePlaceholder) {
    // Without loaded texts the sentence is its key, which has no placeholder to fill.
    EXPECT_EQ(bytesOf(formatCountText(12)), "TID_COUNT_TEXT");
    // Has to come after the check above, which relies on no texts being installed. Both
    // placeholders are filled, and the minus sign is kept.
    const test::InstalledTexts texts({{"TID_COUNT_TEXT", String("<COUNT> left of <COUNT>")}});
    EXPECT_EQ(bytesOf(formatCountText(-3)), "-3 left of -3");
}

TEST(KindTexts, LocalizedNamesStopAtTheLastKind) {
    const test::InstalledTexts texts({{"TID_KIND_0", String("Solo")},
                                      {"TID_KIND_8", String("Duo")},
                                      {"TID_KINDS_PREFIX", String("Modes: ")}});
    // Bits 0 and 8, the first and the last kind, so a loop that stopped one short would lose
    // "Duo".
    const std::vector<int32_t> masks = {0x101};
    EXPECT_EQ(bytesOf(prefixedKindNames(masks, 0)), "Modes: Solo, Duo");
}

// An item row's kinds are the bits of its keyword mask (the Keywords column, parsed when the row is read).
TEST(KindTexts, AnItemRowsKindsAreItsKeywordBits) {
    Table29Data sword(nullptr);
    sword.keywordMask = keywordMaskOf(String("Attack|Special")); // keywords 0 and 8
    Table29Data plain(nullptr);
    const struct {
        const Table29Data* row;
        int n;
        const char* key;
    } cases[] = {{&sword, 0, "TID_KIND_0"}, {&sword, 1, "TID_KIND_8"}, {&sword, 2, ""}, {&plain, 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(nthEnabledKindKey(*c.row, c.n)), c.key) << c.n;
    }
    EXPECT_EQ(bytesOf(joinEnabledKindNames(sword)), "TID_KIND_0, TID_KIND_8");
    EXPECT_EQ(bytesOf(joinEnabledKindNamesByLines(sword)), "TID_KIND_0\nTID_KIND_8");
    const std::vector<const Table29Data*> rows = {&plain, &sword, nullptr};
    // Index 0 is a row without kinds, 2 is a null row, and 3 and -1 lie outside the list; these
    // four give the bare prefix.
    const struct {
        int index;
        const char* text;
    } listed[] = {{0, "TID_KINDS_PREFIX"}, {1, "TID_KINDS_PREFIXTID_KIND_0, TID_KIND_8"},
                  {2, "TID_KINDS_PREFIX"}, {3, "TID_KINDS_PREFIX"}, {-1, "TID_KINDS_PREFIX"}};
    for (const auto& c : listed) {
        EXPECT_EQ(bytesOf(prefixedKindNames(rows, c.index)), c.text) << c.index;
    }
}

TEST(NameColour, DigestBytesOfTheTrimmedNameAndTheLowHalf) {
    const auto expected = [](const std::string& text) {
        const Md5 digest(text);
        // The last three digest bytes are packed into 24 bits, so the colour cannot exceed
        // 0xffffff.
        return (uint32_t{digest.digest[13]} << 16) | (uint32_t{digest.digest[14]} << 8) | digest.digest[15];
    };
    // The low half is 0x80000005, which is 5 without its top bit; with the blanks around the name
    // trimmed, the digested text is "Player#5".
    const int64_t id = (int64_t{7} << 32) | 0x80000005u; // the high half and the sign bit play no part
    EXPECT_EQ(nameColour(String(" \tPlayer\n "), id), expected("Player#5"));
    EXPECT_EQ(nameColour(String("Player"), 5), nameColour(String("  Player"), id));
    EXPECT_NE(nameColour(String("Player"), 5), nameColour(String("Player"), 6));
    EXPECT_LE(nameColour(String("x"), 1), 0xffffffu);
}

TEST(RewardTypes, PositionIgnoringCaseAndTheEmptyName) {
    // The whole name has to match: "chee" and "cheers" both give 23, the answer for an unknown
    // name, while the empty name has its own place at 22.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"cheer", 1}, {"CHEER", 1}, {"Wave", 2}, {"guard", 21}, {"", 22}, {"cheers", 23}, {"chee", 23}};
    for (const auto& c : cases) {
        EXPECT_EQ(rewardTypeIndex(String(c.name)), c.index) << c.name;
    }
}

class AccountValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store and the device are members, so TearDown has to take the global pointers away
        // before they are destroyed. The country value is kept for the process and is therefore
        // reset on both sides.
        setKeychain(&store);
        setDeviceInfo(&device);
        resetCountryValue();
    }
    void TearDown() override {
        resetCountryValue();
        setDeviceInfo(nullptr);
        setKeychain(nullptr);
    }
    MemoryKeychain store;
    FixedDeviceInfo device;
};

TEST_F(AccountValuesTest, CountryFromTheLocaleElseTheKeychainReadOnce) {
    device.setCountryCode("BR");
    store.write(account_values::kCountryItem, "KR");
    EXPECT_EQ(bytesOf(getCountryValue()), "BR");
    // An empty country from the locale leads to the keychain's value. The FR step below shows that
    // the locale still wins once a keychain value is kept.
    device.setCountryCode("");
    EXPECT_EQ(bytesOf(getCountryValue()), "KR");
    store.write(account_values::kCountryItem, "JP"); // kept: not read again in this process
    EXPECT_EQ(bytesOf(getCountryValue()), "KR");
    device.setCountryCode("FR");
    EXPECT_EQ(bytesOf(getCountryValue()), "FR");
}

TEST_F(AccountValuesTest, RemovalsDeleteTheirEntriesOnly) {
    for (const char* name : account_values::kAccountEntries) {
        writeKeychainEntry(String(name), String("v"));
    }
    writeKeychainEntry(String(account_values::kItemA), String("a"));
    writeKeychainEntry(String(account_values::kItemB), String("b"));
    // Belongs to none of the removals and has to survive all three of them.
    writeKeychainEntry(String("kept"), String("k"));
    clearAccountKeychainValues();
    for (const char* name : account_values::kAccountEntries) {
        EXPECT_FALSE(keychainEntryExists(String(name))) << name;
    }
    EXPECT_TRUE(keychainEntryExists(String(account_values::kItemA)));
    deleteKeychainItemA();
    EXPECT_FALSE(keychainEntryExists(String(account_values::kItemA)));
    EXPECT_TRUE(keychainEntryExists(String(account_values::kItemB)));
    deleteKeychainItemB();
    EXPECT_FALSE(keychainEntryExists(String(account_values::kItemB)));
    EXPECT_TRUE(keychainEntryExists(String("kept")));
}

struct RecordingAnswer final : IAlertListener {
    void onAlertButton(int index) override { pressed.push_back(index); }
    std::vector<int> pressed;
};

TEST(OneButtonAlert, ShowsOnlyTheCancelButton) {
    resetNativeUi();
    RecordingAnswer answer;
    NativeAlert* alert = showOneButtonAlert(&answer, String("Title"), String("Text"), String("OK"));
    ASSERT_EQ(alert->buttons.size(), 1u);
    EXPECT_EQ(bytesOf(alert->title), "Title");
    EXPECT_EQ(bytesOf(alert->buttons[0]), "OK");
    // With one button, index 1 does not exist; the refused press must not reach the listener, so
    // the record holds just 0. The accepted press takes the alert off the open list, and the
    // pointer is not read after it.
    EXPECT_FALSE(pressAlertButton(alert, 1));
    EXPECT_TRUE(pressAlertButton(alert, 0));
    EXPECT_EQ(answer.pressed, std::vector<int>{0});
    EXPECT_TRUE(openAlerts().empty());
    resetNativeUi();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ResultLogCallbackTest, OneLineOnSuccessTwoOnFailure) {
    const ResultLogCallback callback;
    {
        // This capture ends with its block, before the second one begins, so the two sets of lines
        // do not mix. The code and texts passed with a success are not logged.
        test::LoggedLines log;
        callback(true, PlatformResult{3, String("a"), String("b")});
        EXPECT_EQ(log.lines, std::vector<std::string>{result_log::kSucceeded});
    }
    test::LoggedLines log;
    callback(false, PlatformResult{-7, String("denied"), String("no account")});
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{result_log::kFailed, "platform request error -7: denied (no account)"}));
}

} // namespace
} // namespace ql
