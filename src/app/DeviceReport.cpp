/*
 * Answers questions about the device and sends its identifier and report through the message
 * manager. Sending the advertising identifier schedules the report: startDeviceQueries asks the
 * platform provider, the main task queue polls the readiness test, and buildDeviceReport turns the
 * answers into one message and drops the queries. The provider, the queries and the kept state are
 * file-wide variables without a lock, so they belong to the main thread; platform threads hand
 * their answers over through futures and AttributionBlock. Several device questions keep their
 * first answer in the same state, as the log-in hooks do with their values.
 */
#include "app/DeviceReport.h"

#include <sys/utsname.h>

#include <chrono>
#include <string>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/BuildInfo.h"
#include "core/Log.h"
#include "core/Task.h"
#include "data/rows/DataTable09.h"
#include "home/HomeContext.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "port/device/DeviceInfo.h"

namespace ql {

namespace {

constexpr int32_t kAdvertisingMessage = 10111;
constexpr int32_t kDeviceReportMessage = 30000;
constexpr int32_t kConfigNoAdvertising = 15;
// The two settings of table 9 that the sample flags divide the player number by.
constexpr const char kSampleSettingA[] = "DEVICE_SAMPLE_RATE_A";
constexpr const char kSampleSettingB[] = "DEVICE_SAMPLE_RATE_B";

DeviceQueryProvider* g_provider = nullptr;
// Set from startDeviceQueries until buildDeviceReport or the test reset drops it. While it is set,
// another scheduled report joins the same queries.
std::unique_ptr<DeviceQueries> g_queries;
DeviceReportState g_state;

template <typename T>
bool readyNow(const std::shared_future<T>& future) {
    // A default-made future has no shared state and must not be waited on, hence valid() first.
    // The deadline has already come, so the wait is a poll that does not block the main thread.
    return future.valid() && future.wait_until(std::chrono::steady_clock::now()) == std::future_status::ready;
}

// The block is answered: signalled, or one count taken.
bool attributionAnswered(AttributionBlock* block) {
    // Nothing clears the signal, so repeated polls and the later report all get true from the same
    // block. Read valid and texts only after this returned true.
    return block != nullptr && (block->isSignalled() || block->tryTake());
}

} // namespace

// The values and the signal change under one lock, so a thread that sees the block signalled also
// sees valid and all texts complete.
void AttributionBlock::fill(bool isValid, const std::array<String, kTextCount>& values) {
    std::lock_guard<std::mutex> lock(mutex_);
    valid = isValid ? 1 : 0;
    texts = values;
    signalled_ = 1;
    ++count_;
    wake_.notify_one();
}

bool AttributionBlock::tryTake() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ <= 0) {
        return false;
    }
    --count_;
    return true;
}

bool AttributionBlock::isSignalled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_ != 0;
}

AdvertisingValue DesktopDeviceQueries::advertisingValue() {
    return AdvertisingValue{false, String(device_report::kAdvertisingFallback)};
}

void DesktopDeviceQueries::requestUserAgent(std::function<void(const String&)> done) {
    done(String::format("QLClient/%s (Linux)", buildInfo().version));
}

void DesktopDeviceQueries::requestAttribution(std::shared_ptr<AttributionBlock> block) {
    // Answered with valid 0: the readiness test can pass on its first poll, and the report leaves
    // its attribution fields unset.
    block->fill(false, {});
}

String DesktopDeviceQueries::systemVersion() {
    struct utsname names {};
    return ::uname(&names) == 0 ? String(names.release) : String();
}

void postbackConversionCompletion(const char* errorDescription) {
    if (errorDescription == nullptr) {
        return;
    }
    addBreadcrumb(String(errorDescription), String("conversion value"), 2);
}

// The version is the provider's text, so on the desktop a kernel release is compared: 6.8 is below
// 14.0 and nothing is sent. With 14.0 up to below 15.4 only the plain update runs, from 15.4 on
// both do.
void applyConversionValue(int32_t value) {
    if (systemVersionLessThan(String("14.0"))) {
        return;
    }
    DeviceQueryProvider& platform = deviceQueryProvider();
    platform.updateConversionValue(value);
    if (!systemVersionLessThan(String("15.4"))) {
        platform.updatePostbackConversionValue(value, [](const char* error) { postbackConversionCompletion(error); });
    }
}

void setDeviceQueryProvider(DeviceQueryProvider* provider) { g_provider = provider; }

// The provider is looked up at each call and not kept with the queries, so a report started under
// one provider takes its system version and vendor identifier from whichever is set when it is
// built. A provider set here must outlive its use.
DeviceQueryProvider& deviceQueryProvider() {
    static DesktopDeviceQueries desktop;
    return g_provider != nullptr ? *g_provider : desktop;
}

String systemVersionString() { return deviceQueryProvider().systemVersion(); }

bool systemVersionLessThan(const String& version) {
    return compareVersionTexts(systemVersionString().c_str(), version.c_str()) < 0;
}

String countryCode() { return String(getDeviceInfo().countryCode().c_str()); }

String carrierName(int kind) {
    if (kind != kCarrierCellular) {
        return String();
    }
    return String(getDeviceInfo().carrierName().c_str());
}

float maximumFramesPerSecond() {
    const int rate = getDeviceInfo().screen().refreshRate;
    return rate > 0 ? static_cast<float>(rate) : 60.0f;
}

bool isRetinaScreen() {
    if (g_state.retinaScreen < 0) {
        g_state.retinaScreen = getDeviceInfo().screen().scale >= 2.0f ? 1 : 0;
    }
    return g_state.retinaScreen != 0;
}

// Always above zero, because screenSizeInPoints divides by it; an unknown scale counts as 1.
float rootContentScale() {
    const float scale = getDeviceInfo().screen().scale;
    return scale > 0.0f ? scale : 1.0f;
}

uint64_t screenSizeInPoints() {
    const ScreenInfo screen = getDeviceInfo().screen();
    const float scale = rootContentScale();
    const auto points = [scale](int pixels) {
        return pixels > 0 ? static_cast<uint32_t>(static_cast<float>(pixels) / scale) : 0u;
    };
    // The height is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined. Example: 2048x1536 pixels at scale 2 give 1024x768 points, so 768 goes to the
    // high half and 1024 to the low half.
    return (uint64_t{points(screen.height)} << 32) | points(screen.width);
}

// Asked anew at each call, unlike the retina, model and family answers.
bool hasForceTouch() {
    g_state.forceTouch = getDeviceInfo().screen().forceTouch;
    return g_state.forceTouch;
}

bool isDeviceModel(int index) {
    if (index < 0 || index >= 9) {
        return false;
    }
    if (!g_state.modelsRead) {
        g_state.modelsRead = true;
        const std::string model = getDeviceInfo().modelIdentifier();
        for (size_t i = 0; i < g_state.models.size(); ++i) {
            // The whole identifier must match, so at most one entry becomes true, and an unlisted
            // device gets false for all nine.
            g_state.models[i] = model == device_report::kDeviceModels[i];
        }
    }
    return g_state.models[static_cast<size_t>(index)];
}

bool isDeviceFamily(int index) {
    if (index < 0 || index >= 3) {
        return false;
    }
    if (!g_state.familiesRead) {
        g_state.familiesRead = true;
        const std::string model = getDeviceInfo().modelIdentifier();
        for (size_t i = 0; i < g_state.families.size(); ++i) {
            g_state.families[i] = model.find(device_report::kDeviceFamilies[i]) != std::string::npos;
        }
        // Done after the loop because the retina condition applies to this one family. The screen
        // is asked only when the identifier matched, and the combined answer is then kept.
        g_state.families[1] = g_state.families[1] && isRetinaScreen();
    }
    return g_state.families[static_cast<size_t>(index)];
}

namespace {

void deviceReportDecideClass() {
    if (g_state.classDecided) {
        return;
    }
    g_state.classDecided = true;
    if (isDeviceModel(0) || isDeviceModel(1) || isDeviceModel(2)) {
        g_state.limitedDevice = false;
        g_state.limitedDeviceGroup = false;
        return;
    }
    g_state.limitedDevice = !isDeviceModel(3);
    // Reads as (model 3 or model 4) ? false : not model 5. Model 4 is thus limited but outside the
    // group, as is model 5, while model 6 or an unlisted identifier comes out true for both flags.
    g_state.limitedDeviceGroup = isDeviceModel(3) || isDeviceModel(4) ? false : !isDeviceModel(5);
}

// Version 8.x: from 8 up to below 9.
bool deviceReportSharesThroughPasteboard() { return !systemVersionLessThan(String("8")) && systemVersionLessThan(String("9")); }

} // namespace

bool isLimitedDevice() {
    deviceReportDecideClass();
    return g_state.limitedDevice;
}

bool isLimitedDeviceGroup() {
    deviceReportDecideClass();
    return g_state.limitedDeviceGroup;
}

void shareText(const String& text, const String& doneTitle, const String& doneMessage) {
    IShareTarget& target = shareTarget();
    if (deviceReportSharesThroughPasteboard()) {
        target.copyToPasteboard(text.c_str());
        target.showAlert(doneTitle.c_str(), doneMessage.c_str());
        return;
    }
    target.showShareSheet({text.c_str()});
}

void shareTextAndUrl(const String& text, const String& url, const String& doneTitle, const String& doneMessage) {
    IShareTarget& target = shareTarget();
    if (deviceReportSharesThroughPasteboard()) {
        std::string joined = text.c_str();
        joined += device_report::kShareSeparator;
        joined += url.c_str();
        target.copyToPasteboard(joined);
        target.showAlert(doneTitle.c_str(), doneMessage.c_str());
        return;
    }
    target.showShareSheet({text.c_str(), url.c_str()});
}

DeviceReportState& deviceReportState() { return g_state; }

void resetDeviceReportForTesting() {
    g_queries.reset();
    // The provider pointer is left as it is. Readiness tests already handed out keep their own
    // references but count polls from 0 again.
    g_state = DeviceReportState{};
}

bool hasDeviceQueries() { return g_queries != nullptr; }

std::function<bool()> startDeviceQueries() {
    if (g_queries == nullptr) {
        g_queries = std::make_unique<DeviceQueries>();
        DeviceQueryProvider& platform = deviceQueryProvider();
        std::promise<AdvertisingValue> advertising;
        advertising.set_value(platform.advertisingValue());
        // The shared state outlives the local promise, and its value is already set, so this
        // future is ready at the first poll.
        g_queries->advertisingFuture = advertising.get_future().share();
        // The completion may run on any thread, once; a second answer is ignored.
        auto userAgent = std::make_shared<std::promise<String>>();
        g_queries->userAgentFuture = userAgent->get_future().share();
        // A second set_value on the same promise would throw, so the flag lets only the first
        // answer through. Both objects are shared because the callback may outlive this call.
        auto answered = std::make_shared<std::once_flag>();
        platform.requestUserAgent([userAgent, answered](const String& text) {
            std::call_once(*answered, [&] { userAgent->set_value(text); });
        });
        g_queries->attribution = std::make_shared<AttributionBlock>();
        platform.requestAttribution(g_queries->attribution);
    }
    // The test holds its own references: it stays valid after the report consumed the queries.
    return [advertising = g_queries->advertisingFuture, userAgent = g_queries->userAgentFuture,
            block = g_queries->attribution]() {
        // Calls 1 to 600 see a count of 0 to 599 and test the answers; call 601 sees 600 and
        // passes whatever is ready. The count lives in g_state, so all tests handed out add to the
        // same one.
        if (g_state.polls++ >= device_report::kMaxPolls) {
            return true;
        }
        if (!readyNow(advertising) || !readyNow(userAgent)) {
            return false;
        }
        return attributionAnswered(block.get());
    };
}

MessagePtr buildDeviceReport() {
    // When two tasks shared the same queries, the first one consumed them and the second ends here
    // without sending.
    if (g_queries == nullptr) {
        return nullptr;
    }
    auto message = makeCatalogueMessage(kDeviceReportMessage);
    if (message == nullptr) {
        // Dropped here too, so that the next schedule starts new queries.
        g_queries.reset();
        return nullptr;
    }
    FieldRecord& f = message->fields();
    DeviceQueryProvider& platform = deviceQueryProvider();
    // The poll limit can let the task run before the answer came, and get() would then block the
    // main thread; hence the check before it.
    f.setText("webEngineText", readyNow(g_queries->userAgentFuture) ? g_queries->userAgentFuture.get()
                                                                 : String(device_report::kUserAgentFallback));
    AttributionBlock* block = g_queries->attribution.get();
    if (attributionAnswered(block) && block->valid != 0) {
        f.setNumber("attributionPresent", 1);
        // Field names count from 1 and texts from 0: texts[0] fills attribution1 and texts[15]
        // fills attribution16.
        for (int i = 0; i < 16; ++i) {
            f.setText(String::format("attribution%d", i + 1).c_str(), block->texts[static_cast<size_t>(i)]);
        }
        f.setText("attribution17", block->texts[16]);
    }
    f.setText("osVersion", platform.systemVersion());
    f.setText("language", String(getDeviceInfo().preferredLanguage().c_str()));
    f.setText("bundleValue", String(buildInfo().version));
    f.setText("spareF", String());
    const GameInstance* game = GameInstance::current();
    f.setText("globalText", game != nullptr ? game->launchUrl() : String());
    if (readyNow(g_queries->advertisingFuture)) {
        // This refers into the future's shared state, so both fields are copied out before the
        // queries are dropped below.
        const AdvertisingValue& value = g_queries->advertisingFuture.get();
        f.setText("advertisingId", value.advertisingId);
        f.setNumber("trackingEnabled", value.trackingEnabled ? 1 : 0);
    } else {
        f.setText("advertisingId", String(device_report::kAdvertisingFallback));
    }
    g_queries.reset();
    f.setNumber("number", 0);
    f.setText("hardwareModel", deviceModel());
    f.setText("vendorId", platform.vendorIdentifier());
    return MessagePtr(message.release());
}

void scheduleDeviceReport(MessageManager* manager) {
    MainTaskQueue* queue = mainTaskQueue();
    if (queue == nullptr) {
        debugLog("device report: no main queue; not scheduled");
        return;
    }
    auto task = std::make_shared<Task>([manager] {
        // The manager may have been replaced while the task waited, so the captured pointer is
        // compared before it is used. On a mismatch the queries stay, and the next schedule picks
        // them up.
        if (manager == nullptr || manager != MessageManager::global()) {
            return;
        }
        MessagePtr report = buildDeviceReport();
        if (report != nullptr) {
            manager->sendMessage(std::move(report));
        }
    });
    task->setName("device report");
    // The first argument is evaluated now, so the platform is asked at scheduling time and the
    // queue only polls.
    queue->pushDeferred(startDeviceQueries(), task);
}

namespace {

void sendAdvertisingId(GameInstance& game) {
    MessageManager* manager = MessageManager::global();
    auto message = makeCatalogueMessage(kAdvertisingMessage);
    // Returns before the reported flag is set, so a later call tries again.
    if (manager == nullptr || message == nullptr) {
        return;
    }
    std::promise<AdvertisingValue> advertising;
    advertising.set_value(deviceQueryProvider().advertisingValue());
    message->fields().setText("advertisingId", advertising.get_future().get().advertisingId);
    manager->sendMessage(MessagePtr(message.release()));
    scheduleDeviceReport(manager);
    // Marks the identifier as sent, not the report: the flag is set even when no main queue was
    // there to take the report.
    game.setAdvertisingReported(true);
}

} // namespace

void sendAdvertisingIdOnceEntering(GameInstance& game, const HomeContext* context) {
    // A missing context does not hold the send back. A configuration value that does leaves the
    // flag clear, so the next entry asks again.
    if (game.advertisingReported() ||
        (context != nullptr && context->getConfigValue(kConfigNoAdvertising, 0) != 0)) {
        return;
    }
    sendAdvertisingId(game);
}

void sendAdvertisingIdOnce(GameInstance& game) {
    if (game.advertisingReported()) {
        return;
    }
    ModeManager* modes = game.modeManager();
    // The cast is unchecked: it relies on currentHomeMode giving a HomeMode or null.
    const auto* home = modes != nullptr ? static_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    if (home != nullptr) {
        sendAdvertisingIdOnceEntering(game, home->context());
        return;
    }
    if (game.savedValueB() != 0) {
        // Outside the home (the battle presentation) the value the home last handed over decides; until
        // one is known (-1) nothing is sent.
        return;
    }
    sendAdvertisingId(game);
}

String deviceModel() { return String(getDeviceInfo().modelIdentifier().c_str()); }

String cachedDeviceModel() {
    // An empty answer does not count as cached, so the device is asked again until it gives a
    // model.
    if (g_state.deviceModelCache.isEmpty()) {
        g_state.deviceModelCache = deviceModel();
    }
    return g_state.deviceModelCache;
}

String screenSizeText(int width, int height) { return String::format("%dx%d", width, height); }

// The clock and the server value are set before the table is looked up, so they hold without it;
// the sample flags then keep their former values.
void onLoginAccepted(const LoginAcceptedValues& values) {
    g_state.loginValues = values;
    g_state.loginHookArmed = true;
    g_state.loginClock = 0.0f;
    g_state.serverValue = values.value1;
    const int64_t playerNumber = values.lowId;
    DataTable09* settings = DataTable09::getRegistered();
    if (settings == nullptr) {
        return;
    }
    const int32_t a = settings->getIntSetting(String(kSampleSettingA), 0);
    const int32_t b = settings->getIntSetting(String(kSampleSettingB), 0);
    // The test for a positive rate comes first and prevents a division by zero. With a rate of
    // 100, player number 1200 sets the flag and 1234 (remainder 34) clears it.
    g_state.sampleFlagA = a > 0 && playerNumber % a == 0;
    g_state.sampleFlagB = b > 0 && playerNumber % b == 0;
}

// Refers to the kept state, so the next accepted log-in or a test reset changes what the caller
// sees.
const LoginAcceptedValues& lastLoginValues() { return g_state.loginValues; }

void advanceLoginClock(float dt) {
    if (g_state.loginHookArmed) {
        g_state.loginClock += dt;
    }
}

} // namespace ql
