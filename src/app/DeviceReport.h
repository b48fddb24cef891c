#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "core/String.h"
#include "core/VersionText.h"
#include "net/Message.h"

// The advertising identifier (message 10111, once per game instance) and the device report (message
// 30000). The report waits for three asynchronous platform queries (advertising value, the web view's
// user agent, the install attribution) as a deferred task of the main-thread queue: the queue runs it once
// the readiness test passes, or after 600 polls with fallback texts for what never answered. Results come
// over from platform threads through futures and a counting semaphore; the report is built on the main
// thread.

namespace ql {

class HomeContext;
class GameInstance;
class MessageManager;

struct AdvertisingValue {
    bool trackingEnabled = false;
    String advertisingId; // UUID text
};

// Filled by the platform's install-attribution callback (any thread), read on the main thread.
struct AttributionBlock {
    static constexpr int kTextCount = 17;
    // The filler: stores the values, marks the block signalled and counts the semaphore up.
    void fill(bool isValid, const std::array<String, kTextCount>& values);
    // Takes one count without waiting.
    bool tryTake();
    bool isSignalled() const;

    uint8_t valid = 0;
    std::array<String, kTextCount> texts;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    int count_ = 0;
    uint8_t signalled_ = 0;
};

struct DeviceQueries {
    std::shared_future<AdvertisingValue> advertisingFuture;
    std::shared_future<String> userAgentFuture;
    std::shared_ptr<AttributionBlock> attribution;
};

// What the platform answers. Callbacks may come on any thread, at once or later (or never).
class DeviceQueryProvider {
public:
    virtual ~DeviceQueryProvider() = default;
    // The advertising identifier and tracking flag (at once, main thread).
    virtual AdvertisingValue advertisingValue() = 0;
    // The web view's user-agent text, through the callback.
    virtual void requestUserAgent(std::function<void(const String&)> done) = 0;
    // The install attribution: the platform fills the block and signals it.
    virtual void requestAttribution(std::shared_ptr<AttributionBlock> block) = 0;
    virtual String systemVersion() = 0;
    // The identifier-for-vendor of the device (empty when the platform has none).
    virtual String vendorIdentifier() = 0;
    // The advertising network's conversion value: the plain update, and the postback update whose completion
    // gets the failure's description (null when it worked). The desktop has no such network.
    virtual void updateConversionValue(int32_t /*value*/) {}
    virtual void updatePostbackConversionValue(int32_t /*value*/, std::function<void(const char*)> done) {
        done(nullptr);
    }
};

// The desktop platform: no advertising identifier (the all-zero UUID, tracking off), the client's own user
// agent, no attribution service (the callback answers "none" at once), the kernel release as the system.
class DesktopDeviceQueries final : public DeviceQueryProvider {
public:
    AdvertisingValue advertisingValue() override;
    void requestUserAgent(std::function<void(const String&)> done) override;
    void requestAttribution(std::shared_ptr<AttributionBlock> block) override;
    String systemVersion() override;
    String vendorIdentifier() override { return String(); }
};

// The completion of the advertising network's conversion-value update: a failure's description goes to the
// crash reporter as an informational breadcrumb; no error (or one without a description) leaves nothing.
void postbackConversionCompletion(const char* errorDescription);
// The server's conversion value (40000): the plain update from system version 14.0 on, then the postback
// update (completed by postbackConversionCompletion) from 15.4 on.
void applyConversionValue(int32_t value);

// The provider in use (not owned; null restores the desktop one).
void setDeviceQueryProvider(DeviceQueryProvider* provider);
DeviceQueryProvider& deviceQueryProvider();

namespace device_report {
inline constexpr const char kUserAgentFallback[] = "unknown user agent";
inline constexpr const char kAdvertisingFallback[] = "00000000-0000-0000-0000-000000000000";
inline constexpr int kMaxPolls = 600;
} // namespace device_report

// Sends 10111 and schedules the device report, once per game instance; nothing when the home's
// configuration value 15 is set. With no home current (the battle presentation calls it too) the value 15
// the game instance keeps (`savedValueB`) must be known and clear.
void sendAdvertisingIdOnce(GameInstance& game);
// The same for a home entering (not the current mode yet): the home context given, when there is one, decides
// by its value 15.
void sendAdvertisingIdOnceEntering(GameInstance& game, const HomeContext* context);
// Pushes the report task, with the readiness test of new (or running) queries, onto the main queue.
void scheduleDeviceReport(MessageManager* manager);
// Creates the queries when there are none and starts them; the readiness test.
std::function<bool()> startDeviceQueries();
// The report from the queries (consumed); null without queries.
MessagePtr buildDeviceReport();
bool hasDeviceQueries();

// The device's hardware name; cachedDeviceModel keeps the first answer.
String deviceModel();
String cachedDeviceModel();

// What the accepted log-in hands to its device hooks, in the order it gives them. Only `value1` (the
// server value) and `lowId` (the sampling number) change anything; the rest are kept for the log-in's
// debug lines, which this build does not write (lastLoginValues shows them).
struct LoginAcceptedValues {
    String credentialText; // the slot credential's id, "high-low"
    String emptyText;
    String gameCenterText;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0; // the second int the game instance took with the player id
    String messageText;
    String accountText2;
    String deviceModel;
    String rowName; // the current language row's name, or kDefaultRowName
    String changeText; // the pending change request's text
    String systemVersion;
    String fixedText; // kLoginFixedText
    int32_t lowId = 0; // the slot credential's low id
    String accountName;
    String screenSizeText; // "WxH", in points (a point is a pixel on the desktop)
};
namespace device_report {
inline constexpr const char kDefaultRowName[] = "default";
inline constexpr const char kLoginFixedText[] = "client";
} // namespace device_report
// The screen size text of the log-in hooks: the screen's width and height, "1024x576".
String screenSizeText(int width, int height);

// The log-in accepted hooks: arms the log-in clock, keeps `value1` as the server value and draws the two
// sample flags from `lowId` and two settings of table 9 (a value of 0 or less leaves its flag false).
void onLoginAccepted(const LoginAcceptedValues& values);
// The values the last onLoginAccepted was given.
const LoginAcceptedValues& lastLoginValues();
// Per frame while armed.
void advanceLoginClock(float dt);

// ---- What portable code asks about the device (its screen, carrier, class) and the sharing of texts.

// The system's version text (the provider's) and whether it is below a version, comparing runs of digits
// as numbers ("8.10" is above "8.9").
String systemVersionString();
bool systemVersionLessThan(const String& version);
// The region of the user's locale ("BR").
String countryCode();
// The cellular carrier's name for kind 512; every other kind answers empty without asking the device.
constexpr int kCarrierCellular = 512;
String carrierName(int kind);
// The screen's refresh rate when the display tells it, else 60.
float maximumFramesPerSecond();
// Screen scale of 2 or more (decided once, then kept).
bool isRetinaScreen();
// Pixels per point of the game's view.
float rootContentScale();
// The screen in points (pixels / rootContentScale, truncated): height in the high 32 bits, width in the
// low 32 bits.
uint64_t screenSizeInPoints();
// Touches report pressure; the answer is also kept in the state's flag.
bool hasForceTouch();

namespace device_report {
// The models the model tests compare the device's model identifier with, and the texts the family tests
// look for in it (the second family also needs a retina screen).
inline constexpr const char* kDeviceModels[9] = {"iPhone5,1", "iPhone5,2", "iPad2,5",  "iPod5,1", "iPhone5,3",
                                                 "iPad3,1",   "iPhone6,1", "iPad4,1", "iPod7,1"};
inline constexpr const char* kDeviceFamilies[3] = {"iPod", "iPad", "iPhone"};
// Between a shared text and its address.
inline constexpr const char kShareSeparator[] = " ";
} // namespace device_report
// Model test i (0..8): the model identifier equals kDeviceModels[i]; identifier read once, answers kept.
// False outside 0..8.
bool isDeviceModel(int index);
// Family test i (0..2): the model identifier contains kDeviceFamilies[i] (family 1 also needs
// isRetinaScreen); kept. False outside 0..2.
bool isDeviceFamily(int index);
// The device class (decided once for both): models 0, 1, 2 are neither; else limited unless model 3;
// the limited group leaves out models 3 and 4, and else takes every device but model 5.
bool isLimitedDevice();
bool isLimitedDeviceGroup();

// Shares a text (with an address: the text, the separator and the address). On a system of version 8.x
// the text goes to the pasteboard and an alert shows the two completion texts; on every other version the
// share sheet offers the text (and the address as a second item).
void shareText(const String& text, const String& doneTitle, const String& doneMessage);
void shareTextAndUrl(const String& text, const String& url, const String& doneTitle, const String& doneMessage);

struct DeviceReportState {
    int polls = 0; // readiness-test calls (never reset by the game)
    String deviceModelCache;
    float loginClock = 0.0f;
    int32_t serverValue = 0;
    bool loginHookArmed = false;
    bool sampleFlagA = false;
    bool sampleFlagB = false;
    LoginAcceptedValues loginValues;
    // The device queries' kept answers.
    bool forceTouch = false;
    int8_t retinaScreen = -1; // -1: not decided yet
    bool modelsRead = false;
    std::array<bool, 9> models{};
    bool familiesRead = false;
    std::array<bool, 3> families{};
    bool classDecided = false;
    bool limitedDevice = false;
    bool limitedDeviceGroup = false;
};
DeviceReportState& deviceReportState();
// Tests: drops the queries and the state.
void resetDeviceReportForTesting();

} // namespace ql
