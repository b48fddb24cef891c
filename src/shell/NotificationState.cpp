/*
 * Keeps the process's notification state in one object made on demand, while the token and the
 * error code live in a separate push-token object that the setters write and the getters read. A
 * registration request goes to the platform first and then creates the push-token objects.
 * Payloads are held in order of arrival and leave newest first, through the source that
 * installOpenedNotificationSource sets. Destroying the state takes the push-token objects with it,
 * but the chosen platform and the disabled switch are statics of their own and survive.
 */
#include "shell/NotificationState.h"

#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeSharedQueries.h"
#include "app/NotificationOpening.h"
#include "app/TestRunner.h"
#include "core/Log.h"

namespace ql {

namespace {

std::unique_ptr<NotificationState>& globalState() {
    static std::unique_ptr<NotificationState> state;
    return state;
}

INotificationPlatform*& platformSlot() {
    static INotificationPlatform* platform = nullptr;
    return platform;
}

bool& registrationDisabled() {
    static bool disabled = false;
    return disabled;
}

std::unique_ptr<NotificationRequester>& globalRequester() {
    static std::unique_ptr<NotificationRequester> requester;
    return requester;
}

} // namespace

NotificationState* NotificationState::instance() {
    std::unique_ptr<NotificationState>& state = globalState();
    if (!state) {
        state = std::make_unique<NotificationState>();
    }
    return state.get();
}

// Pointers got earlier from instance() dangle after this, so callers should fetch the state anew
// instead of keeping it.
void NotificationState::destroy() {
    globalState().reset();
    destroyPlatformPushToken();
    destroyPushTokenRegistration();
}

void NotificationState::setPlatform(INotificationPlatform* platform) { platformSlot() = platform; }

RecordingNotificationPlatform& NotificationState::standIn() {
    static RecordingNotificationPlatform platform;
    return platform;
}

void NotificationState::setRegistrationDisabled(bool disabled) { registrationDisabled() = disabled; }

// Alert and sound trade places between the two numberings: badge with alert is 1 | 2 = 3 for the
// game and 1 | 4 = 5 for the platform. Unknown bits are dropped.
unsigned NotificationState::toPlatformTypes(unsigned gameTypes) {
    return ((gameTypes & kBadge) != 0 ? 1u : 0u) | ((gameTypes & kSound) != 0 ? 2u : 0u) |
           ((gameTypes & kAlert) != 0 ? 4u : 0u);
}

void NotificationState::requestRegistration(unsigned gameTypes) {
    // Off while the automated runs skip it (the test runner's switch), whoever asks.
    if (registrationDisabled() || skipNotificationRegistration()) {
        return;
    }
    INotificationPlatform* platform = platformSlot();
    (platform != nullptr ? *platform : static_cast<INotificationPlatform&>(standIn()))
        .registerForNotifications(toPlatformTypes(gameTypes));
    // Means that the platform was asked, not that it agreed; a request skipped by the check above
    // leaves the flag as it was.
    registered_ = true;
    createPlatformPushToken(); // the platform's answer goes there
    // The home's update sends the answer's token once per account from here on (the home's first visit
    // makes the registration too when it finds none).
    createPushTokenRegistration();
}

void NotificationState::setDeviceToken(const uint8_t* bytes, size_t length) {
    // A refused token returns before anything is written, so an earlier token and its status stay.
    // A length of 256 still passes, 257 does not.
    if (bytes == nullptr || length == 0 || length > kMaxTokenBytes) {
        reportError("NotificationState: a device token of a refused length", false);
        return;
    }
    PlatformPushToken& token = createPlatformPushToken();
    token.bytes.assign(bytes, bytes + length);
    token.status = 0;
    setRegisteredForRemoteNotifications(true);
}

void NotificationState::setRegistrationError(int error) {
    createPlatformPushToken().status = error;
    if (error != 0) {
        debugLog(String::format("notifications: the registration failed with error %d", error).c_str());
    }
}

int NotificationState::registrationError() const {
    const PlatformPushToken* token = platformPushToken();
    return token != nullptr ? token->status : -1;
}

void NotificationState::holdNotification(std::vector<uint8_t> payload, int kind) {
    if (held_.size() >= kMaxHeldNotifications) {
        // Makes room before adding, so the list never exceeds 64: the 65th payload pushes out the
        // one at the front, which is the oldest.
        held_.erase(held_.begin());
    }
    held_.push_back(Held{std::move(payload), kind});
}

// After A and then B were held, the first call gives B and the second A. With nothing held, both
// outputs stay untouched.
bool NotificationState::takeNewest(std::vector<uint8_t>& payload, int& kind) {
    if (held_.empty()) {
        return false;
    }
    payload = std::move(held_.back().payload);
    kind = held_.back().kind;
    held_.pop_back();
    return true;
}

// The pointer leads into the push-token object's own buffer, so it holds only until another token
// is stored or the state is destroyed. An object without bytes counts as no token.
const uint8_t* NotificationState::deviceToken(unsigned* length) const {
    const PlatformPushToken* token = platformPushToken();
    const bool held = token != nullptr && !token->bytes.empty();
    if (length != nullptr) {
        *length = held ? static_cast<unsigned>(token->bytes.size()) : 0u;
    }
    return held ? token->bytes.data() : nullptr;
}

NotificationRequester::NotificationRequester(bool ask) {
    if (ask) {
        NotificationState::instance()->requestRegistration(NotificationState::kBadge | NotificationState::kAlert |
                                                           NotificationState::kSound);
    }
}

// Runs for a requester made without ask too, so its end also clears the held payloads and the
// token.
NotificationRequester::~NotificationRequester() { NotificationState::destroy(); }

// Asks for registration, which stays off while a UI test that ran earlier in the process skips it.
void createGlobalNotificationRequester() { globalRequester() = std::make_unique<NotificationRequester>(true); }

void destroyGlobalNotificationRequester() { globalRequester().reset(); }

void installOpenedNotificationSource() {
    setOpenedNotificationSource([]() -> std::unique_ptr<OpenedNotification> {
        auto opened = std::make_unique<OpenedNotification>();
        int kind = 0;
        // The state is looked up at each call, not captured, so the source keeps working after a
        // destroy.
        if (!NotificationState::instance()->takeNewest(opened->payload, kind)) {
            return nullptr;
        }
        opened->kind = kind;
        return opened;
    });
}

void reachabilityChanged(GameInstance* game, uint32_t flags) {
    if (game != nullptr) {
        // The mask 0x6 covers bits 1 and 2, so flags of 2 or 4 both count as connected, while 0 or
        // 1 does not. NetworkWatcher sends only 2 or 0.
        game->onNetworkChanged((flags & 0x6u) != 0);
    }
}

} // namespace ql
