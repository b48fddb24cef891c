#pragma once

#include <string>
#include <vector>

// What the account bridges hear from a vendor log-in SDK, whichever it is (the Kakao controller, port/kakao;
// the LINE game kit, port/line): the account, its friends, log lines, errors and the log-out. Knows
// nothing of the game.

namespace ql {

// A friend as the SDK reports it.
struct SocialFriendRecord {
    std::string id;
    std::string name;
    std::string imageUrl;
};

class ISocialListener {
public:
    virtual ~ISocialListener() = default;
    // The account: id, name, picture key; and its access token.
    virtual void onLogin(const std::string& id, const std::string& name, const std::string& pictureKey,
                         const std::string& token) = 0;
    virtual void onFriends(const std::vector<SocialFriendRecord>& friends) = 0;
    virtual void onFriend(const SocialFriendRecord& record) = 0;
    virtual void onLog(const std::string& text) = 0;
    virtual void onError(bool isFinal, int code, const std::string& friendId) = 0;
    virtual void onLogout(bool succeeded) = 0;
};

} // namespace ql
