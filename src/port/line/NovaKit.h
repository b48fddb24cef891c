#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The LINE game kit as the game calls it, and its local stand-in: one process-wide instance that hands
// out the AuthManager (log-in and tokens) and the GraphService (profile and friends). Every operation is
// asynchronous: the kit keeps the completion it is given and calls it back later, from runCompletions on
// the main thread (the game's frame pumps it). The stand-in holds no channel secrets and contacts nothing:
// a log-in succeeds for the account the device's owner signed in with (signIn), otherwise it fails.

namespace ql::linecorp::nova {

using NovaString = std::string; // the kit's own text type

struct Configuration {
    NovaString channelId;
    NovaString universalLinkUrl;
};

struct Error {
    int code = 0;
    NovaString message;
};

// A log-in or token answer: the account and its access token (a secret: never logged).
struct AuthResult {
    NovaString userId;
    NovaString accessToken;
};

struct Profile {
    NovaString userId;
    NovaString displayName;
    NovaString pictureUrl;
};

// Null error: success.
using AuthCallback = std::function<void(const Error* error, const AuthResult& result)>;
using LogoutCallback = std::function<void(const Error* error)>;
using ProfileCallback = std::function<void(const Error* error, const Profile& profile)>;
using FriendsCallback = std::function<void(const Error* error, const std::vector<Profile>& friends)>;

class Kit;

class AuthManager {
public:
    explicit AuthManager(Kit& kit) : kit_(kit) {}
    void login(AuthCallback done);
    void logout(LogoutCallback done);
    bool isLoggedIn() const;
    void refreshToken(AuthCallback done);
    void verifyToken(AuthCallback done);

private:
    Kit& kit_;
};

class GraphService {
public:
    explicit GraphService(Kit& kit) : kit_(kit) {}
    void getProfile(ProfileCallback done);
    // At most `limit` friends from position `offset` on.
    void getFriends(size_t offset, size_t limit, FriendsCallback done);

private:
    Kit& kit_;
};

class Kit {
public:
    static constexpr int kNotInitialised = 1;
    static constexpr int kNoAccount = 401;
    // The scheme the kit's log-in pages send the player back on; the address then carries "://".
    static constexpr const char kReturnScheme[] = "line3rdp.ql";

    static Kit& instance();
    void initialize(const Configuration& configuration);
    bool isInitialized() const { return initialized_; }
    const Configuration& configuration() const { return configuration_; }
    AuthManager& authManager() { return auth_; }
    GraphService& graphService() { return graph_; }
    // Takes one of the kit's own return addresses back from the system (options: the source application
    // and the kit's open mode); false for any other. The address is not kept: it may carry a one-time code.
    bool openUrl(const std::string& url, const std::map<std::string, std::string>& options);
    const std::map<std::string, std::string>& lastOpenOptions() const { return lastOpenOptions_; }

    // Calls the completions the kit holds, in the order they were given, on the calling (main) thread;
    // completions a completion hands on wait for the next call. The number called.
    size_t runCompletions();
    size_t heldCompletions() const { return held_.size(); }

    // The device's LINE account; an empty id signs out.
    void signIn(const std::string& id, const std::string& name, const std::string& pictureUrl, const std::string& token,
                std::vector<Profile> friends);
    // The next answer of the operation ("login", "logout", "refresh", "verify", "profile", "friends")
    // fails with this code.
    void failNext(const std::string& operation, int code);
    // Back to a kit never initialised, without an account.
    void reset();
    // Operation names in call order.
    const std::vector<std::string>& calls() const { return calls_; }

private:
    friend class AuthManager;
    friend class GraphService;
    bool takeFailure(const std::string& operation, Error& error);
    // The same, and a call that needs the signed-in account fails while nobody is signed in.
    bool takeSignedInFailure(const std::string& operation, Error& error);
    void hold(std::function<void()> completion) { held_.push_back(std::move(completion)); }

    AuthManager auth_{*this};
    GraphService graph_{*this};
    Configuration configuration_;
    bool initialized_ = false;
    bool signedIn_ = false;
    bool loggedIn_ = false;
    Profile account_;
    NovaString token_;
    std::vector<Profile> friends_;
    std::map<std::string, int> failures_;
    std::vector<std::function<void()>> held_;
    std::vector<std::string> calls_;
    std::map<std::string, std::string> lastOpenOptions_;
    int tokenGeneration_ = 0;
};

} // namespace ql::linecorp::nova
