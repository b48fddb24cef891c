#include "app/DeviceReport.h"

#include <sys/utsname.h>

#include <chrono>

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
std::unique_ptr<DeviceQueries> g_queries;
DeviceReportState g_state;

template <typename T>
bool readyNow(const std::shared_future<T>& future) {
    return future.valid() && future.wait_until(std::chrono::steady_clock::now()) == std::future_status::ready;
}

// The block is answered: signalled, or one count taken.
bool attributionAnswered(AttributionBlock* block) {
    return block != nullptr && (block->isSignalled() || block->tryTake());
}

} // namespace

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

void setDeviceQueryProvider(DeviceQueryProvider* provider) { g_provider = provider; }

DeviceQueryProvider& deviceQueryProvider() {
    static DesktopDeviceQueries desktop;
    return g_provider != nullptr ? *g_provider : desktop;
}

DeviceReportState& deviceReportState() { return g_state; }

void resetDeviceReportForTesting() {
    g_queries.reset();
    g_state = DeviceReportState{};
}

bool hasDeviceQueries() { return g_queries != nullptr; }

std::function<bool()> startDeviceQueries() {
    if (g_queries == nullptr) {
        g_queries = std::make_unique<DeviceQueries>();
        DeviceQueryProvider& platform = deviceQueryProvider();
        std::promise<AdvertisingValue> advertising;
        advertising.set_value(platform.advertisingValue());
        g_queries->advertisingFuture = advertising.get_future().share();
        // The completion may run on any thread, once; a second answer is ignored.
        auto userAgent = std::make_shared<std::promise<String>>();
        g_queries->userAgentFuture = userAgent->get_future().share();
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
    if (g_queries == nullptr) {
        return nullptr;
    }
    auto message = makeCatalogueMessage(kDeviceReportMessage);
    if (message == nullptr) {
        g_queries.reset();
        return nullptr;
    }
    FieldRecord& f = message->fields();
    DeviceQueryProvider& platform = deviceQueryProvider();
    f.setText("webEngineText", readyNow(g_queries->userAgentFuture) ? g_queries->userAgentFuture.get()
                                                                 : String(device_report::kUserAgentFallback));
    AttributionBlock* block = g_queries->attribution.get();
    if (attributionAnswered(block) && block->valid != 0) {
        f.setNumber("attributionPresent", 1);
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
        if (manager == nullptr || manager != MessageManager::global()) {
            return;
        }
        MessagePtr report = buildDeviceReport();
        if (report != nullptr) {
            manager->sendMessage(std::move(report));
        }
    });
    task->setName("device report");
    queue->pushDeferred(startDeviceQueries(), task);
}

void sendAdvertisingIdOnce(GameInstance& game) {
    if (game.advertisingReported()) {
        return;
    }
    if (ModeManager* modes = game.modeManager()) {
        if (auto* home = static_cast<HomeMode*>(modes->currentHomeMode()); home != nullptr && home->context() != nullptr &&
                                                                         home->context()->getConfigValue(kConfigNoAdvertising, 0) != 0) {
            return;
        }
    }
    MessageManager* manager = MessageManager::global();
    auto message = makeCatalogueMessage(kAdvertisingMessage);
    if (manager == nullptr || message == nullptr) {
        return;
    }
    std::promise<AdvertisingValue> advertising;
    advertising.set_value(deviceQueryProvider().advertisingValue());
    message->fields().setText("advertisingId", advertising.get_future().get().advertisingId);
    manager->sendMessage(MessagePtr(message.release()));
    scheduleDeviceReport(manager);
    game.setAdvertisingReported(true);
}

String deviceModel() { return String(getDeviceInfo().modelIdentifier().c_str()); }

String cachedDeviceModel() {
    if (g_state.deviceModelCache.isEmpty()) {
        g_state.deviceModelCache = deviceModel();
    }
    return g_state.deviceModelCache;
}

void onLoginAccepted(int32_t serverValue, int64_t playerNumber) {
    g_state.loginHookArmed = true;
    g_state.loginClock = 0.0f;
    g_state.serverValue = serverValue;
    DataTable09* settings = DataTable09::getRegistered();
    if (settings == nullptr) {
        return;
    }
    const int32_t a = settings->getIntSetting(String(kSampleSettingA), 0);
    const int32_t b = settings->getIntSetting(String(kSampleSettingB), 0);
    g_state.sampleFlagA = a > 0 && playerNumber % a == 0;
    g_state.sampleFlagB = b > 0 && playerNumber % b == 0;
}

void advanceLoginClock(float dt) {
    if (g_state.loginHookArmed) {
        g_state.loginClock += dt;
    }
}

} // namespace ql
