#pragma once

#include <memory>

#include "core/String.h"

// The thin layer through which the LINE account manager (LineBridge) calls the LINE game kit
// (port/line, linecorp::nova): one LineKitBridge per initialisation of the kit, one function per kit
// operation. Every operation is asynchronous: its completion holds the LineKitBridge (and through it the
// manager) and reaches the manager when the kit calls back, on the main thread. Tokens travel only in the
// completions' texts, never into a log line.

namespace ql {

class LineBridge;

// Held by the manager through a shared pointer: a completion holds it weakly, so an answer that arrives
// after the manager replaced or dropped it reaches nobody.
struct LineKitBridge : std::enable_shared_from_this<LineKitBridge> {
    LineBridge* owner = nullptr; // the account manager; not owned
    bool loggingIn = false;      // set by lineLogin, cleared by lineLogout
};

namespace line {
// The friends page asked for: from position 0, at most this many.
inline constexpr int kFriendsPageOffset = 0;
} // namespace line

// The kit's configuration from the manager's two stored texts, and the kit initialised with it.
void lineInit(LineKitBridge& bridge, const String& configA, const String& configB);
void lineLogin(LineKitBridge& bridge);
void lineLogout(LineKitBridge& bridge);
bool lineIsLoggedIn();
// Only while logged in: a token refresh, then its check, then the profile with the checked token's text.
void lineRefreshToken(LineKitBridge& bridge);
// text: the log-in or token answer's text (the access token), handed back with the profile.
void lineGetProfile(LineKitBridge& bridge, const String& text);
void lineGetFriends(LineKitBridge& bridge);

} // namespace ql
