#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Remote notifications as the game keeps them: whether registration was asked for, the device token and
// the registration error the platform answered, and the notification payloads held for the game. The
// platform side is a stand-in (INotificationPlatform); the Linux shell's records what was asked and
// answers nothing. Main thread only.

namespace ql {

class GameInstance;

// What the game asks of the platform's notification service.
class INotificationPlatform {
public:
    virtual ~INotificationPlatform() = default;
    // Platform types: 1 badge, 2 sound, 4 alert. Registration with the remote service follows.
    virtual void registerForNotifications(unsigned platformTypes) = 0;
};

// The Linux stand-in: remembers the last request.
class RecordingNotificationPlatform final : public INotificationPlatform {
public:
    void registerForNotifications(unsigned platformTypes) override {
        lastTypes = platformTypes;
        ++requests;
    }
    unsigned lastTypes = 0;
    int requests = 0;
};

class NotificationState {
public:
    // Game types.
    static constexpr unsigned kBadge = 1;
    static constexpr unsigned kAlert = 2;
    static constexpr unsigned kSound = 4;
    static constexpr size_t kMaxTokenBytes = 256;     // longer tokens are refused
    static constexpr size_t kMaxHeldNotifications = 64; // the oldest goes first beyond this

    // The state, made on first use.
    static NotificationState* instance();
    // Frees the state; the next instance() starts afresh.
    static void destroy();
    // The platform asked (not owned; null: the process's recording stand-in).
    static void setPlatform(INotificationPlatform* platform);
    static RecordingNotificationPlatform& standIn();
    // Turns registration off (a mode that must not ask).
    static void setRegistrationDisabled(bool disabled);

    // Asks the platform for the game types (badge, sound, alert as the platform numbers them).
    void requestRegistration(unsigned gameTypes);
    // The game's types as the platform numbers them.
    static unsigned toPlatformTypes(unsigned gameTypes);
    bool isRegistered() const { return registered_; }

    // The shell stores what the platform answered in the platform's push-token object (app/AccountInfo.h),
    // which the push-token registration reads: a token sets its status to 0, an error to the error's code.
    void setDeviceToken(const uint8_t* bytes, size_t length);
    void setRegistrationError(int error);
    void holdNotification(std::vector<uint8_t> payload, int kind);

    // The token (null and 0 before one was stored).
    const uint8_t* deviceToken(unsigned* length) const;
    // -1 before an answer, 0 on success, else the platform's error code.
    int registrationError() const;
    size_t heldCount() const { return held_.size(); }
    // Removes and returns the newest held notification (false when none is held).
    bool takeNewest(std::vector<uint8_t>& payload, int& kind);

private:
    struct Held {
        std::vector<uint8_t> payload;
        int kind;
    };
    bool registered_ = false;
    std::vector<Held> held_;
};

// Owns a request for registration for its life: made with ask, it requests badge, sound and alert; its end
// destroys the notification state.
class NotificationRequester {
public:
    explicit NotificationRequester(bool ask = true);
    ~NotificationRequester();
    NotificationRequester(const NotificationRequester&) = delete;
    NotificationRequester& operator=(const NotificationRequester&) = delete;
};

void createGlobalNotificationRequester();
// Lets the home take the newest held notification when it is entered (the opened-notification source).
void installOpenedNotificationSource();
void destroyGlobalNotificationRequester();

// The reachability callback: the game instance learns whether the network can be reached (flag bit 1
// reachable, bit 2 connection required).
void reachabilityChanged(GameInstance* game, uint32_t flags);

} // namespace ql
