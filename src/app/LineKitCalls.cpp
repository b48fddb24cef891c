/*
 * Wraps the LINE kit's asynchronous calls and converts their results to the game's own types.
 * Completions that report to the bridge capture a weak pointer to its handle, and they deliver
 * only while the handle is alive and still has an owner. A log-in answer leads the bridge to ask
 * for the profile, while a restored session goes through token refresh and verification to the
 * same profile request. Failures in the restore, profile and friends steps are only logged.
 */
#include "app/LineKitCalls.h"

#include <memory>
#include <string>
#include <utility>

#include "app/LineBridge.h"
#include "core/Log.h"
#include "port/line/NovaKit.h"

namespace ql {

namespace nova = linecorp::nova;

namespace {

String lineKitText(const std::string& text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

} // namespace

void lineInit(LineKitBridge& /*bridge*/, const String& configA, const String& configB) {
    nova::Configuration configuration;
    // Both texts have the same type, so swapping them would compile: the first is the channel id,
    // the second the universal link. The kit is one shared instance, initialised again for each
    // new handle.
    configuration.channelId = nova::NovaString(configA.view());
    configuration.universalLinkUrl = nova::NovaString(configB.view());
    nova::Kit::instance().initialize(configuration);
}

void lineLogin(LineKitBridge& bridge) {
    bridge.loggingIn = true;
    // A weak pointer keeps a pending log-in from prolonging the handle's life after the bridge has
    // dropped it.
    std::weak_ptr<LineKitBridge> held = bridge.weak_from_this();
    nova::Kit::instance().authManager().login([held](const nova::Error* error, const nova::AuthResult& result) {
        if (const std::shared_ptr<LineKitBridge> live = held.lock(); live != nullptr && live->owner != nullptr) {
            // error is null on success, so its code is read only on failure and 0 is passed
            // otherwise.
            live->owner->lineLoginAnswered(error == nullptr, error != nullptr ? error->code : 0,
                                           lineKitText(result.accessToken));
        }
    });
}

void lineLogout(LineKitBridge& bridge) {
    bridge.loggingIn = false;
    // Nothing is captured, so the result is logged even when the bridge is gone by then.
    nova::Kit::instance().authManager().logout([](const nova::Error* error) {
        debugLog(error == nullptr ? "LINE: logged out" : "LINE: the log-out failed");
    });
}

// Asks the kit for its session, which may exist before the bridge has received a profile and set
// its own state.
bool lineIsLoggedIn() { return nova::Kit::instance().authManager().isLoggedIn(); }

void lineRefreshToken(LineKitBridge& bridge) {
    nova::AuthManager& auth = nova::Kit::instance().authManager();
    // Without an earlier session this ends quietly, and start needs no check of its own.
    if (!auth.isLoggedIn()) {
        return;
    }
    std::weak_ptr<LineKitBridge> held = bridge.weak_from_this();
    auth.refreshToken([held](const nova::Error* error, const nova::AuthResult&) {
        if (error != nullptr) {
            debugLog(String("LINE: the token was not refreshed: ") + lineKitText(error->message));
            return;
        }
        // The refreshed result is not used; the token passed on comes from the verification. The
        // handle is first needed after that, so it is locked only there.
        nova::Kit::instance().authManager().verifyToken([held](const nova::Error* verifyError, const nova::AuthResult& verified) {
            if (verifyError != nullptr) {
                debugLog(String("LINE: the token was not verified: ") + lineKitText(verifyError->message));
                return;
            }
            // The owner is not tested here because the profile's completion tests it before
            // delivering.
            if (const std::shared_ptr<LineKitBridge> live = held.lock()) {
                lineGetProfile(*live, lineKitText(verified.accessToken));
            }
        });
    });
}

void lineGetProfile(LineKitBridge& bridge, const String& text) {
    std::weak_ptr<LineKitBridge> held = bridge.weak_from_this();
    // text is the access token, captured by value because the caller's string may be gone when the
    // profile arrives.
    nova::Kit::instance().graphService().getProfile([held, text](const nova::Error* error, const nova::Profile& profile) {
        // The shared pointer stays locked through the call below, so the handle survives even if
        // the bridge drops it meanwhile.
        const std::shared_ptr<LineKitBridge> live = held.lock();
        if (live == nullptr || live->owner == nullptr) {
            return;
        }
        if (error != nullptr) {
            debugLog(String::format("LINE: no profile (code %d)", error->code));
            return;
        }
        live->owner->lineProfileAnswered(lineKitText(profile.userId), lineKitText(profile.displayName),
                                         lineKitText(profile.pictureUrl), text);
    });
}

void lineGetFriends(LineKitBridge& bridge) {
    std::weak_ptr<LineKitBridge> held = bridge.weak_from_this();
    // One page is requested and no further one follows: with 620 friends, at most 500 arrive.
    nova::Kit::instance().graphService().getFriends(
        line::kFriendsPageOffset, line::kFriendsPageSize,
        [held](const nova::Error* error, const std::vector<nova::Profile>& friends) {
            const std::shared_ptr<LineKitBridge> live = held.lock();
            if (live == nullptr || live->owner == nullptr) {
                return;
            }
            if (error != nullptr) {
                debugLog(String::format("LINE: no friends list (code %d)", error->code));
                return;
            }
            // An empty answer is still delivered as an empty list, whereas an error delivers
            // nothing.
            std::vector<SocialFriendRecord> records;
            records.reserve(friends.size());
            for (const nova::Profile& each : friends) {
                records.push_back(SocialFriendRecord{each.userId, each.displayName, each.pictureUrl});
            }
            live->owner->lineFriendsAnswered(records);
        });
}

} // namespace ql
