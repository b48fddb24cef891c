// The device report: the readiness test over the three platform answers, the 600-poll limit, the report's
// values and fallbacks, its one-time consumption and the log-in hooks.
#include "app/DeviceReport.h"

#include <gtest/gtest.h>

#include <thread>

#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Log.h"
#include "core/Task.h"
#include "port/crashreport/RecordingCrashReporter.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {
namespace {

// A platform whose user agent and attribution answer when the test says so (or never).
class HeldQueries final : public DeviceQueryProvider {
public:
    AdvertisingValue advertisingValue() override { return AdvertisingValue{true, String("6f1c2d3e-0000-4000-8000-000000000001")}; }
    // Both requests only store what they are handed, so nothing is answered until a test calls the
    // stored callback or fills the stored block; a test that does neither plays a platform that
    // stays silent.
    void requestUserAgent(std::function<void(const String&)> done) override { userAgent = std::move(done); }
    void requestAttribution(std::shared_ptr<AttributionBlock> block) override { attribution = std::move(block); }
    String systemVersion() override { return String("6.1"); }
    String vendorIdentifier() override { return String("vendor-1"); }
    std::function<void(const String&)> userAgent;
    std::shared_ptr<AttributionBlock> attribution;
};

// The report's state is global, so it is reset on the way in and out and each case starts with no
// polls counted and no answers kept. The provider is unset in the destructor body, which runs
// before the platform member is destroyed.
struct ScopedQueries {
    ScopedQueries() {
        resetDeviceReportForTesting();
        setDeviceQueryProvider(&platform);
    }
    ~ScopedQueries() {
        setDeviceQueryProvider(nullptr);
        resetDeviceReportForTesting();
    }
    HeldQueries platform;
};

// The cast is unchecked: the message must be non-null and really be a CatalogueMessage, which is
// why the tests assert the report before reading its fields.
const FieldRecord& fieldsOf(const MessagePtr& message) { return static_cast<const CatalogueMessage&>(*message).fields(); }

// A failed conversion-value update leaves an informational breadcrumb with its description; no error, nothing.
TEST(DeviceReportTest, AConversionValueFailureLeavesABreadcrumb) {
    RecordingCrashReporter reporter;
    setCrashReporter(&reporter);
    // A null description means the update succeeded, so the reporter must stay empty.
    postbackConversionCompletion(nullptr);
    EXPECT_EQ(reporter.size(), 0u);
    postbackConversionCompletion("the network refused the value");
    ASSERT_EQ(reporter.size(), 1u);
    const Breadcrumb crumb = reporter.getBreadcrumbs().back();
    EXPECT_EQ(crumb.message, "the network refused the value");
    EXPECT_EQ(crumb.level, 2);
    setCrashReporter(nullptr);
}

TEST(DeviceReportTest, TheReportWaitsForAllThreeAnswersOrSixHundredPolls) {
    struct Case {
        const char* name;
        bool userAgent;
        bool attribution;
        bool attributionValid;
        // The call that passes is counted too: 1 means ready on the first call, 601 means 600
        // refusals and then a pass.
        int pollsToReady; // polls until the test passes
    };
    const Case cases[] = {
        {"all answered", true, true, true, 1},
        {"attribution without data", true, true, false, 1},
        {"attribution never answers", true, false, false, 601},
        {"user agent never answers", false, true, true, 601},
    };
    for (const Case& c : cases) {
        ScopedQueries scope;
        std::function<bool()> ready = startDeviceQueries();
        // Starting the queries must have reached both requests; otherwise the thread below would
        // call an empty function or fill a null block.
        ASSERT_TRUE(scope.platform.userAgent && scope.platform.attribution) << c.name;
        // The answers come from a platform thread.
        std::thread platformThread([&] {
            if (c.userAgent) {
                // The embedded quotes must reach the report's field unchanged, as the exact
                // comparison further down checks.
                scope.platform.userAgent(String("Agent \"quoted\""));
                scope.platform.userAgent(String("second answer ignored"));
            }
            if (c.attribution) {
                std::array<String, AttributionBlock::kTextCount> texts;
                // The texts count from 1 like the report's fields: index 0 holds "a1" for
                // attribution1, index 15 holds "a16" for attribution16.
                for (int i = 0; i < AttributionBlock::kTextCount; ++i) {
                    texts[static_cast<size_t>(i)] = String::format("a%d", i + 1);
                }
                // The texts are filled in even when the block is marked invalid, so the empty
                // fields expected in that case come from the flag and not from missing input.
                scope.platform.attribution->fill(c.attributionValid, texts);
            }
        });
        // Joining before the first poll makes the counts exact, since every answer that will come
        // has arrived by then. The lambda also borrows the case and the scope by reference.
        platformThread.join();
        // Starts at 1 because the loop condition calls the test before the first increment. The
        // bound of 700 lies above the expected 601, so a test that never passes ends in a failed
        // comparison and not in an endless loop.
        int polls = 1;
        while (!ready() && polls < 700) {
            ++polls;
        }
        EXPECT_EQ(polls, c.pollsToReady) << c.name;
        // The report is built after a timeout as well; whatever was not answered takes its
        // fallback.
        MessagePtr report = buildDeviceReport();
        ASSERT_NE(report, nullptr) << c.name;
        EXPECT_EQ(report->messageType(), 30000);
        const FieldRecord& f = fieldsOf(report);
        EXPECT_EQ(f.at("webEngineText").text, String(c.userAgent ? "Agent \"quoted\"" : device_report::kUserAgentFallback)) << c.name;
        // Having answered is not enough: the second case answers without data, is ready at the
        // first poll, and still reports 0 with empty texts.
        const bool valid = c.attribution && c.attributionValid;
        EXPECT_EQ(f.number("attributionPresent"), valid ? 1 : 0) << c.name;
        EXPECT_EQ(f.at("attribution1").text, String(valid ? "a1" : "")) << c.name;
        EXPECT_EQ(f.at("attribution16").text, String(valid ? "a16" : "")) << c.name;
        EXPECT_EQ(f.at("attribution17").text, String(valid ? "a17" : "")) << c.name;
        EXPECT_EQ(f.at("advertisingId").text, String("6f1c2d3e-0000-4000-8000-000000000001"));
        EXPECT_EQ(f.number("trackingEnabled"), 1);
        EXPECT_EQ(f.at("osVersion").text, String("6.1"));
        EXPECT_EQ(f.at("vendorId").text, String("vendor-1"));
        EXPECT_EQ(f.number("number"), 0);
        // Consumed: a second build has nothing to report.
        EXPECT_FALSE(hasDeviceQueries());
        EXPECT_EQ(buildDeviceReport(), nullptr);
    }
}

TEST(DeviceReportTest, TheDeferredTaskRunsInTheFrameAfterTheAnswersAndSendsOnce) {
    ScopedQueries scope;
    MainTaskQueue queue;
    queue.claimOwnership();
    int built = 0;
    // Counts the reports built, not the task's runs, so a run that finds nothing to report leaves
    // the number unchanged.
    auto task = std::make_shared<Task>([&built] {
        if (buildDeviceReport() != nullptr) {
            ++built;
        }
    });
    queue.pushDeferred(startDeviceQueries(), task);
    EXPECT_EQ(queue.processTasks(), 0); // nothing answered yet
    EXPECT_EQ(queue.deferredCount(), 1);
    scope.platform.userAgent(String("agent"));
    // An invalid block with empty texts still counts as an answer, so the test passes on the next
    // pass over the queue.
    scope.platform.attribution->fill(false, {});
    EXPECT_EQ(queue.processTasks(), 1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(queue.deferredCount(), 0);
    // A second task over the consumed queries sends nothing.
    auto again = std::make_shared<Task>([&built] {
        if (buildDeviceReport() != nullptr) {
            ++built;
        }
    });
    // The condition is true at once, so only the consumed queries can keep this task from building
    // a report.
    queue.pushDeferred([] { return true; }, again);
    queue.processTasks();
    EXPECT_EQ(built, 1);
}

TEST(DeviceReportTest, TheDesktopPlatformAnswersAtOnceWithoutAnAdvertisingIdentifier) {
    resetDeviceReportForTesting();
    // No test provider is installed here, so the answers come from the default one, and the first
    // poll must already pass.
    std::function<bool()> ready = startDeviceQueries();
    EXPECT_TRUE(ready());
    MessagePtr report = buildDeviceReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(fieldsOf(report).at("advertisingId").text, String(device_report::kAdvertisingFallback));
    EXPECT_EQ(fieldsOf(report).number("trackingEnabled"), 0);
    EXPECT_EQ(fieldsOf(report).number("attributionPresent"), 0);
    resetDeviceReportForTesting();
}

TEST(DeviceReportTest, TheLoginHookArmsTheClockAndCachesTheModel) {
    resetDeviceReportForTesting();
    // Time passed before the log-in hook is dropped, not saved up: the final check expects 0.75,
    // where keeping this second would give 1.75.
    advanceLoginClock(1.0f);
    EXPECT_EQ(deviceReportState().loginClock, 0.0f); // not armed yet
    const String model = cachedDeviceModel();
    EXPECT_EQ(deviceReportState().deviceModelCache, model);
    LoginAcceptedValues values;
    values.value1 = 17;
    values.lowId = 4241;
    onLoginAccepted(values);
    EXPECT_TRUE(deviceReportState().loginHookArmed);
    EXPECT_EQ(deviceReportState().serverValue, 17);
    // Without table 9 neither sample flag is drawn.
    EXPECT_FALSE(deviceReportState().sampleFlagA);
    EXPECT_FALSE(deviceReportState().sampleFlagB);
    advanceLoginClock(0.5f);
    advanceLoginClock(0.25f);
    EXPECT_FLOAT_EQ(deviceReportState().loginClock, 0.75f);
    resetDeviceReportForTesting();
}

// With no home current (the battle presentation) the identifier goes out only when the value 15 the game
// keeps is known and clear.
TEST(DeviceReportTest, OutsideTheHomeTheKeptValue15DecidesTheAdvertisingIdentifier) {
    ModeManager* modes = getModeManager();
    // The kept value decides only while no home is current, so a home left over from elsewhere
    // would make the cases below meaningless.
    ASSERT_TRUE(modes == nullptr || modes->currentHomeMode() == nullptr);
    struct Case {
        int keptValue15;
        bool sent;
    };
    // -1 stands for a value not known yet and withholds like a set one; 1 and 4 show that any
    // tested non-zero value withholds, not just 1.
    const Case cases[] = {{-1, false}, {0, true}, {1, false}, {4, false}};
    for (const Case& c : cases) {
        ScopedQueries scope;
        MessageManager manager;
        MessageManager* previous = MessageManager::global();
        // The manager lives for one pass of the loop, so the earlier global one is put back before
        // it goes.
        MessageManager::setGlobal(&manager);
        GameInstance game;
        game.setSavedValueB(c.keptValue15);
        sendAdvertisingIdOnce(game);
        EXPECT_EQ(game.advertisingReported(), c.sent) << c.keptValue15;
        MessageManager::setGlobal(previous);
    }
}

// The home sends the advertising identifier as it enters, before its files have loaded, unless the home
// data it enters with withholds it (value 15); the ready home does not send it again.
TEST(DeviceReportTest, TheHomeSendsTheAdvertisingIdentifierAsItEntersUnlessItsHomeDataWithholdsIt) {
    for (const bool withheld : {false, true}) {
        SCOPED_TRACE(withheld);
        ScopedQueries scope;
        MessageManager manager;
        MessageManager* previous = MessageManager::global();
        MessageManager::setGlobal(&manager);
        {
            // The inner block ends the session and the game while the test's message manager is
            // still the global one.
            ClientSession session(ConnectionSettings{}, ClientVersion{});
            GameInstance game;
            game.start(nullptr);
            ModeManager* modes = game.modeManager();
            ASSERT_NE(modes, nullptr);
            auto data = makeMessage<Message24101>();
            auto settings = std::make_unique<HomeSettings>();
            if (withheld) {
                // The other run adds no entry at all, and the identifier is then sent: in the home
                // a missing value 15 does not withhold it, unlike the unknown -1 outside the home.
                settings->addConfigValue(15, 1);
            }
            auto context = std::make_unique<HomeContext>();
            context->setSettings(std::move(settings));
            context->setModel(std::make_unique<HomeModel>());
            data->body().setContext(std::move(context));
            auto player = std::make_unique<PlayerState>();
            player->playerId = LongId(1, 100000);
            data->body().setPlayerState(std::move(player));
            // No log-in takes place in this test, so the state is set by hand before the home data
            // is delivered.
            session.loading().state = LoadingState::kLoggedIn;
            session.onMessage(std::move(data));
            ASSERT_TRUE(modes->hasHomeContext());
            ModeManager::setModeFactory(ModeKind::kHome,
                                        [&session](ModeManager&) { return std::make_unique<HomeMode>(&session); });
            ASSERT_TRUE(modes->setPendingKind(ModeKind::kHome));
            modes->switchMode();
            // The cast relies on the factory registered above, which makes a HomeMode for this
            // kind.
            auto* home = static_cast<HomeMode*>(modes->currentHomeMode());
            ASSERT_NE(home, nullptr);
            // Shows that the next check looks at a home still loading, so the flag can only have
            // been set on entry.
            EXPECT_FALSE(home->isReady());
            EXPECT_EQ(game.advertisingReported(), !withheld) << "decided as the home entered";
            // Loading is driven by hand, at most 40 steps of 0.016 and fewer once the home is
            // ready; the assertion after the loop catches a home that never gets there.
            for (int i = 0; i < 40 && !home->isReady(); ++i) {
                home->loadStep(0.016f);
            }
            ASSERT_TRUE(home->isReady());
            EXPECT_EQ(game.advertisingReported(), !withheld) << "the ready home leaves it as it was";
            ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        }
        MessageManager::setGlobal(previous);
    }
}

} // namespace
} // namespace ql
