// What portable code asks about the device: version comparison, carrier, screen metrics, force touch,
// the model and family tests with the device class they decide, and sharing.
#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "ui/ClipFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/device/FixedDeviceInfo.h"

namespace ql {
namespace {

// A platform of a given system version (the rest as the desktop answers it).
class VersionedQueries final : public DeviceQueryProvider {
public:
    AdvertisingValue advertisingValue() override { return AdvertisingValue{}; }
    // The callbacks in this class are answered before the call returns, so a test can check the
    // results at once without waiting.
    void requestUserAgent(std::function<void(const String&)> done) override { done(String("agent")); }
    void requestAttribution(std::shared_ptr<AttributionBlock> block) override { block->fill(false, {}); }
    String systemVersion() override { return String(version.c_str()); }
    String vendorIdentifier() override { return String(); }
    void updateConversionValue(int32_t value) override { plainUpdates.push_back(value); }
    // Recorded apart from the plain updates, so that a test can tell which of the two calls
    // received a value.
    void updatePostbackConversionValue(int32_t value, std::function<void(const char*)> done) override {
        postbackUpdates.push_back(value);
        done(nullptr);
    }
    // Version 6 is too low for the pasteboard and for both conversion updates, so a test that
    // needs any of them sets its own version.
    std::string version = "6.1.0";
    std::vector<int32_t> plainUpdates;
    std::vector<int32_t> postbackUpdates;
};

// Fixed device facts and a platform, installed for one test; the kept answers start afresh.
struct DeviceQueriesFixture {
    // Answers kept from an earlier test are dropped first. The installed pointers refer to this
    // object's own members, which are already constructed when the body runs.
    DeviceQueriesFixture() {
        resetDeviceReportForTesting();
        setDeviceInfo(&facts);
        setDeviceQueryProvider(&platform);
        setShareTarget(&shared);
    }
    // The body runs before the members are destroyed, so no global is left pointing at them. The
    // last reset keeps this test's answers from reaching the next one.
    ~DeviceQueriesFixture() {
        setShareTarget(nullptr);
        setDeviceQueryProvider(nullptr);
        setDeviceInfo(nullptr);
        resetDeviceReportForTesting();
    }
    FixedDeviceInfo facts;
    VersionedQueries platform;
    RecordingShareTarget shared;
};

// The parts compare as numbers, so 8.10 is above 8.9 and "08.1" equals "8.1". A missing part sorts
// below a zero, which puts "9" before "9.0", and null counts as empty.
TEST(DeviceQueriesTest, VersionsCompareTheirNumbersAsNumbers) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"8.10", "8.9", 1},  {"8.9", "8.10", -1}, {"10.3", "9.0", 1}, {"9", "9", 0},       {"9", "9.0", -1},
        {"08.1", "8.1", 0},  {"6.1.0-13-amd64", "10.3", -1},         {"", "1", -1},       {"1", "", 1},
        {nullptr, "", 0},    {"8.a", "8.b", -1},                      {"14.3", "14.3.1", -1},
    };
    for (const auto& c : cases) {
        const int order = compareVersionTexts(c.a, c.b);
        // Only the sign of the result matters, so it is reduced to 1, 0 or -1: a result of -5
        // gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << (c.a != nullptr ? c.a : "null") << " vs " << c.b;
    }
    DeviceQueriesFixture fixture;
    fixture.platform.version = "8.4";
    EXPECT_STREQ(systemVersionString().c_str(), "8.4");
    EXPECT_TRUE(systemVersionLessThan(String("9")));
    // The comparison is strict: a system at 8.4 is not less than 8.4.
    EXPECT_FALSE(systemVersionLessThan(String("8.4")));
    EXPECT_FALSE(systemVersionLessThan(String("8")));
}

// The read counter shows that the other kinds return empty without asking the device at all,
// rather than asking and dropping the answer.
TEST(DeviceQueriesTest, OnlyTheCellularKindAsksForTheCarrier) {
    DeviceQueriesFixture fixture;
    fixture.facts.setCarrierName("Carrier One");
    fixture.facts.setCountryCode("BR");
    for (const int kind : {0, 1, 511, 513, -512}) {
        EXPECT_TRUE(carrierName(kind).isEmpty()) << kind;
    }
    EXPECT_EQ(fixture.facts.carrierReads(), 0);
    EXPECT_STREQ(carrierName(kCarrierCellular).c_str(), "Carrier One");
    EXPECT_EQ(fixture.facts.carrierReads(), 1);
    EXPECT_STREQ(countryCode().c_str(), "BR");
}

// A missing rate falls back to 60 frames and a missing scale to 1. Points are pixels divided by
// the scale and truncated: 2532 / 3 = 844, and 2001 / 2 = 1000.
TEST(DeviceQueriesTest, ScreenMetricsFollowTheScreenTheShellTold) {
    const struct {
        ScreenInfo screen;
        float fps;
        float scale;
        uint32_t widthPoints;
        uint32_t heightPoints;
        bool retina;
        bool force;
    } cases[] = {
        {{1136, 640, 1.0f, 0, false}, 60.0f, 1.0f, 1136, 640, false, false},      // the display tells no rate
        {{2532, 1170, 3.0f, 120, true}, 120.0f, 3.0f, 844, 390, true, true},
        {{2001, 1001, 2.0f, 75, false}, 75.0f, 2.0f, 1000, 500, true, false},    // truncated
        {{0, 0, 0.0f, 0, false}, 60.0f, 1.0f, 0, 0, false, false},                 // nothing told yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.width);
        // A new fixture for each row, because the retina answer is kept after the first query and
        // would otherwise carry over.
        DeviceQueriesFixture fixture;
        fixture.facts.setScreen(c.screen);
        EXPECT_FLOAT_EQ(maximumFramesPerSecond(), c.fps);
        EXPECT_FLOAT_EQ(rootContentScale(), c.scale);
        const uint64_t points = screenSizeInPoints();
        // Both sizes come packed in one 64-bit value, the width in the low 32 bits and the height
        // in the high 32.
        EXPECT_EQ(static_cast<uint32_t>(points), c.widthPoints);
        EXPECT_EQ(static_cast<uint32_t>(points >> 32), c.heightPoints);
        EXPECT_EQ(isRetinaScreen(), c.retina);
        EXPECT_EQ(hasForceTouch(), c.force);
        EXPECT_EQ(deviceReportState().forceTouch, c.force);
        // The retina answer is kept; the content scale follows the screen.
        fixture.facts.setScreen(ScreenInfo{100, 100, c.retina ? 1.0f : 2.0f, 0, false});
        EXPECT_EQ(isRetinaScreen(), c.retina);
    }
}

// Indexes 0 to 3 are in neither class, 4 and 5 are limited only, and 6 and unlisted models are in
// both. The whole identifier must match: "iPhone5,10" is not taken for "iPhone5,1".
TEST(DeviceQueriesTest, TheModelDecidesTheDeviceClassOnce) {
    const struct {
        const char* model;
        int modelIndex; // -1: none of the nine
        bool limited;
        bool group;
    } cases[] = {
        {"iPhone5,1", 0, false, false}, {"iPhone5,2", 1, false, false}, {"iPad2,5", 2, false, false},
        {"iPod5,1", 3, false, false},   {"iPhone5,3", 4, true, false},  {"iPad3,1", 5, true, false},
        {"iPhone6,1", 6, true, true},   {"x86_64", -1, true, true},     {"iPhone5,10", -1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        DeviceQueriesFixture fixture;
        fixture.facts.setModelIdentifier(c.model);
        for (int i = -1; i <= 9; ++i) {
            // The i >= 0 test matters for unlisted models: at i = -1 the index would equal their
            // -1, yet the expected answer is false.
            EXPECT_EQ(isDeviceModel(i), i >= 0 && i == c.modelIndex) << i;
        }
        EXPECT_EQ(isLimitedDevice(), c.limited);
        EXPECT_EQ(isLimitedDeviceGroup(), c.group);
        // One read of the model for all the tests; later answers are the kept ones.
        EXPECT_EQ(fixture.facts.modelReads(), 1);
        fixture.facts.setModelIdentifier("iPhone5,1");
        // The expected value still comes from the row's first model, although the device now
        // reports another one.
        EXPECT_EQ(isDeviceModel(0), c.modelIndex == 0);
        EXPECT_EQ(isLimitedDevice(), c.limited);
        EXPECT_EQ(fixture.facts.modelReads(), 1);
    }
}

// The game's start prefers the clips' alternate texture files on a device outside either limited class.
TEST(DeviceQueriesTest, StartPrefersAlternateTextureFilesOutsideALimitedClass) {
    // The limited group alone decides these rows: "iPhone5,3" is limited but outside the group,
    // and it still prefers the alternate files.
    const struct {
        const char* model;
        bool prefer;
    } cases[] = {
        {"iPhone5,1", true}, // neither class
        {"iPhone5,3", true}, // limited, not of the limited group
        {"iPhone6,1", false}, {"x86_64", false}, // both classes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        DeviceQueriesFixture fixture;
        fixture.facts.setModelIdentifier(c.model);
        // The preference is global and outlives the game, so it starts from false here, and a true
        // after the start can only come from that start.
        setPreferAlternateTextureFiles(false);
        {
            GameInstance game;
            game.start(nullptr);
            EXPECT_EQ(preferAlternateTextureFiles(), c.prefer);
        }
        setPreferAlternateTextureFiles(false);
    }
}

// Families 0, 1 and 2 go with iPod, iPad and iPhone models. Only the iPad one also depends on the
// screen: "iPad2,5" at scale 1 is refused, while "iPhone6,1" at scale 1 is accepted.
TEST(DeviceQueriesTest, FamiliesLookForTheirTextAndTheTabletOneForRetina) {
    const struct {
        const char* model;
        float scale;
        bool families[3];
    } cases[] = {
        {"iPod7,1", 2.0f, {true, false, false}},  {"iPad4,1", 2.0f, {false, true, false}},
        {"iPad2,5", 1.0f, {false, false, false}}, {"iPhone6,1", 1.0f, {false, false, true}},
        {"x86_64", 2.0f, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        DeviceQueriesFixture fixture;
        fixture.facts.setModelIdentifier(c.model);
        fixture.facts.setScreen(ScreenInfo{100, 100, c.scale, 0, false});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(isDeviceFamily(i), c.families[i]) << i;
        EXPECT_FALSE(isDeviceFamily(3));
        EXPECT_FALSE(isDeviceFamily(-1));
    }
}

// Version eight means 8.0 up to but not including 9. On either side of that range, the share sheet
// is used instead.
TEST(DeviceQueriesTest, SharingUsesThePasteboardOnlyOnVersionEight) {
    const struct {
        const char* version;
        bool pasteboard;
    } cases[] = {{"8.0", true}, {"8.4.1", true}, {"7.1", false}, {"9.0", false}, {"6.1.0-13-amd64", false}, {"10", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        DeviceQueriesFixture fixture;
        fixture.platform.version = c.version;
        shareText(String("my tag"), String("Copied"), String("Paste it anywhere"));
        shareTextAndUrl(String("join me"), String("https://example.org/j"), String("Copied"), String("Link copied"));
        if (c.pasteboard) {
            // The second share replaced the first on the pasteboard, its text and link joined by a
            // space, while the alerts of both shares were recorded.
            EXPECT_EQ(fixture.shared.pasteboard, "join me https://example.org/j");
            EXPECT_EQ(fixture.shared.alerts,
                      (std::vector<std::string>{"Copied: Paste it anywhere", "Copied: Link copied"}));
            EXPECT_EQ(fixture.shared.sheetsShown, 0);
        } else {
            EXPECT_TRUE(fixture.shared.pasteboard.empty());
            EXPECT_TRUE(fixture.shared.alerts.empty());
            EXPECT_EQ(fixture.shared.sheetsShown, 2);
            // Two sheets were shown, but the items are those of the last one, with text and link
            // as separate entries.
            EXPECT_EQ(fixture.shared.sheetItems, (std::vector<std::string>{"join me", "https://example.org/j"}));
        }
    }
}

// Below 14 nothing is sent, from 14.0 the plain update, and from 15.4 the postback update in
// addition to it. "15.3.1" stays plain only because 3 is less than 4.
TEST(DeviceQueriesTest, TheConversionValueGoesToTheUpdatesTheSystemVersionHas) {
    const struct {
        const char* version;
        bool plain;
        bool postback;
    } cases[] = {
        {"13.7", false, false}, {"14.0", true, false}, {"15.3.1", true, false},
        {"15.4", true, true},   {"17", true, true},    {"6.1.0-13-amd64", false, false},
    };
    for (const auto& c : cases) {
        DeviceQueriesFixture fixture;
        fixture.platform.version = c.version;
        applyConversionValue(42);
        // Comparing whole lists also checks the count: one call gives exactly one update, or none.
        EXPECT_EQ(fixture.platform.plainUpdates, c.plain ? std::vector<int32_t>{42} : std::vector<int32_t>{}) << c.version;
        EXPECT_EQ(fixture.platform.postbackUpdates, c.postback ? std::vector<int32_t>{42} : std::vector<int32_t>{})
            << c.version;
    }
}

} // namespace
} // namespace ql
