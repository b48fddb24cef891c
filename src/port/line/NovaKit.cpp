/*
 * Simulates an asynchronous log-in and profile service inside the process. Each AuthManager or
 * GraphService operation first asks the Kit whether it must fail, works out its answer at once
 * from the Kit's state, and queues a completion through hold. Nothing reaches the caller until
 * runCompletions is called, and log-in and log-out change loggedIn_ only at that point. initialize
 * has to come first, or the operations answer with kNotInitialised; signIn supplies the account
 * that login then opens. There is no locking.
 */
#include "port/line/NovaKit.h"

#include <algorithm>
#include <utility>

namespace ql::linecorp::nova {

Kit& Kit::instance() {
    static Kit kit;
    return kit;
}

void Kit::initialize(const Configuration& configuration) {
    calls_.push_back("initialize");
    configuration_ = configuration;
    initialized_ = true;
}

// Held completions are dropped without being called, so a caller still waiting for an answer gets
// none.
void Kit::reset() {
    configuration_ = Configuration{};
    initialized_ = false;
    signedIn_ = false;
    loggedIn_ = false;
    account_ = Profile{};
    token_.clear();
    friends_.clear();
    failures_.clear();
    held_.clear();
    calls_.clear();
    lastOpenOptions_.clear();
}

// Sets the device's account only; loggedIn_ becomes true later, through login. An empty id also
// ends an open session.
void Kit::signIn(const std::string& id, const std::string& name, const std::string& pictureUrl, const std::string& token,
                 std::vector<Profile> friends) {
    signedIn_ = !id.empty();
    account_ = Profile{id, name, pictureUrl};
    token_ = token;
    friends_ = std::move(friends);
    if (!signedIn_) {
        loggedIn_ = false;
    }
}

// One code is kept per operation, so a second call before the failure is used replaces the first.
void Kit::failNext(const std::string& operation, int code) { failures_[operation] = code; }

// A planned failure is reported ahead of the missing log-in, and is used up even when nobody is
// logged in.
bool Kit::takeSignedInFailure(const std::string& operation, Error& error) {
    if (takeFailure(operation, error)) {
        return true;
    }
    if (!loggedIn_) {
        error = Error{kNoAccount, "not logged in"};
        return true;
    }
    return false;
}

bool Kit::takeFailure(const std::string& operation, Error& error) {
    // Recorded before any check, so calls that fail appear in calls_ too.
    calls_.push_back(operation);
    // Returns before failures_ is looked at, so a planned failure stays in place until the kit is
    // initialised.
    if (!initialized_) {
        error = Error{kNotInitialised, "the kit is not initialised"};
        return true;
    }
    const auto found = failures_.find(operation);
    if (found == failures_.end()) {
        return false;
    }
    error = Error{found->second, operation + " failed"};
    // Erased once used: the operation's following call is free to succeed.
    failures_.erase(found);
    return true;
}

size_t Kit::runCompletions() {
    std::vector<std::function<void()>> due;
    // The queue is emptied before anything runs, so a completion may start another operation
    // without disturbing this loop; its answer joins held_ for the next call.
    due.swap(held_);
    for (std::function<void()>& completion : due) {
        completion();
    }
    return due.size();
}

bool Kit::openUrl(const std::string& url, const std::map<std::string, std::string>& options) {
    const std::string scheme = kReturnScheme;
    if (url.size() < scheme.size() + 3 || url.compare(0, scheme.size(), scheme) != 0 ||
        url.compare(scheme.size(), 3, "://") != 0) {
        return false;
    }
    // Just the fixed words are logged, so the address does not end up in calls_.
    calls_.push_back("open url");
    lastOpenOptions_ = options;
    return true;
}

void AuthManager::login(AuthCallback done) {
    Error error;
    bool failed = kit_.takeFailure("login", error);
    if (!failed && !kit_.signedIn_) {
        error = Error{Kit::kNoAccount, "no LINE account on this device"};
        failed = true;
    }
    const AuthResult result = failed ? AuthResult{} : AuthResult{kit_.account_.userId, kit_.token_};
    // The session is open once the answer arrives.
    Kit* kit = &kit_;
    // The answer is captured by value, as the locals are gone when it runs. loggedIn_ is set
    // before done, so the callback already sees isLoggedIn return true. The error pointer refers
    // to the completion's own copy and must not be kept after the callback returns.
    kit_.hold([kit, done = std::move(done), failed, error, result]() {
        if (!failed) {
            kit->loggedIn_ = true;
        }
        done(failed ? &error : nullptr, result);
    });
}

void AuthManager::logout(LogoutCallback done) {
    Error error;
    const bool failed = kit_.takeFailure("logout", error);
    Kit* kit = &kit_;
    // The session stays open until this runs, and a failed log-out leaves it open.
    kit_.hold([kit, done = std::move(done), failed, error]() {
        if (!failed) {
            kit->loggedIn_ = false;
        }
        done(failed ? &error : nullptr);
    });
}

bool AuthManager::isLoggedIn() const { return kit_.initialized_ && kit_.loggedIn_; }

void AuthManager::refreshToken(AuthCallback done) {
    Error error;
    const bool failed = kit_.takeSignedInFailure("refresh", error);
    AuthResult result;
    if (!failed) {
        // A fresh token of the same account.
        ++kit_.tokenGeneration_;
        // The part before '~' is kept and the old suffix replaced, so suffixes do not pile up:
        // with the counter at 0, "abc" becomes "abc~1" and then "abc~2". token_ changes at once,
        // before the callback gets the new token.
        kit_.token_ = kit_.token_.substr(0, kit_.token_.find('~')) + "~" + std::to_string(kit_.tokenGeneration_);
        result = AuthResult{kit_.account_.userId, kit_.token_};
    }
    kit_.hold([done = std::move(done), failed, error, result]() { done(failed ? &error : nullptr, result); });
}

// Hands back the current token unchanged, unlike refreshToken.
void AuthManager::verifyToken(AuthCallback done) {
    Error error;
    const bool failed = kit_.takeSignedInFailure("verify", error);
    const AuthResult result = failed ? AuthResult{} : AuthResult{kit_.account_.userId, kit_.token_};
    kit_.hold([done = std::move(done), failed, error, result]() { done(failed ? &error : nullptr, result); });
}

void GraphService::getProfile(ProfileCallback done) {
    Error error;
    const bool failed = kit_.takeSignedInFailure("profile", error);
    const Profile profile = failed ? Profile{} : kit_.account_;
    kit_.hold([done = std::move(done), failed, error, profile]() { done(failed ? &error : nullptr, profile); });
}

void GraphService::getFriends(size_t offset, size_t limit, FriendsCallback done) {
    Error error;
    const bool failed = kit_.takeSignedInFailure("friends", error);
    std::vector<Profile> page;
    if (!failed) {
        // Both ends are clamped to the list. With 5 friends, offset 3 and limit 10 give begin 3
        // and end 5; offset 9 gives an empty page and no error. Limiting by what remains avoids
        // adding offset and limit, which could overflow.
        const size_t begin = std::min(offset, kit_.friends_.size());
        const size_t end = begin + std::min(limit, kit_.friends_.size() - begin);
        page.assign(kit_.friends_.begin() + static_cast<std::ptrdiff_t>(begin),
                    kit_.friends_.begin() + static_cast<std::ptrdiff_t>(end));
    }
    kit_.hold([done = std::move(done), failed, error, page]() { done(failed ? &error : nullptr, page); });
}

} // namespace ql::linecorp::nova
