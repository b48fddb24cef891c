#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "port/social/SocialSdk.h"

// The friends the device's social platform reports (list kind 6 of the server's friend lists): the server's
// records are matched by their platform id (the record's sixth text) to the platform's friends, whose
// picture keys name the pictures. The pictures arrive through the account service's image delivery
// (QLIDManager::onImageLoaded) into the holder's slots. Main thread only.

namespace ql {

class FriendEntry;
class PlayerInfo;
class TextureSlot;

class PlatformFriendList final : public ISocialListener {
public:
    // The record text holding the platform id.
    static constexpr size_t kPlatformIdText = 5;

    struct Entry {
        LongId playerId;
        String platformId;
        String name;
        String pictureKey;
    };

    PlatformFriendList();
    ~PlatformFriendList() override;

    // The server's records: one entry per record with a platform id (records without one are skipped), named
    // and pictured by the platform friend with that id. The records are consumed.
    void replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records);
    const std::vector<Entry>& entries() const { return entries_; }
    // The same records as friend entries, in order (the merged player list reads them).
    const std::vector<std::unique_ptr<FriendEntry>>& friendEntries() const { return friendEntries_; }
    // The picture key of the friend with the player id; empty when none.
    String pictureKeyOf(const LongId& playerId) const;
    // The picture received for the key (a slot with a texture); null while none arrived.
    const TextureSlot* pictureFor(const String& key) const;

    // ISocialListener: the platform's friends (the rest is the account bridges').
    void onLogin(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void onFriends(const std::vector<SocialFriendRecord>& friends) override { platformFriends_ = friends; }
    void onFriend(const SocialFriendRecord& record) override { platformFriends_.push_back(record); }
    void onLog(const std::string&) override {}
    void onError(bool, int, const std::string&) override {}
    void onLogout(bool) override {}

private:
    void releaseHolders();

    std::vector<SocialFriendRecord> platformFriends_;
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<FriendEntry>> friendEntries_;
    std::map<std::string, std::unique_ptr<TextureSlot>> pictures_;
};

// The process's holder (made by the game instance's start); null before and after.
PlatformFriendList* getPlatformFriendList();
PlatformFriendList& createPlatformFriendList();
void destroyPlatformFriendList();

} // namespace ql
