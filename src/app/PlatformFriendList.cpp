/*
 * Joins the server's friend records with the friends the social platform reported, and owns the
 * picture slots of the result. The listener callbacks fill platformFriends_; replaceAll then
 * matches against that list once, so platform friends that arrive later show up only at the next
 * replaceAll. The account manager is given the addresses of the slots in pictures_, which is why
 * they are withdrawn before that map changes or dies.
 */
#include "app/PlatformFriendList.h"

#include "app/FriendList.h"

#include "app/QLIDManager.h"
#include "core/Log.h"
#include "home/PlayerInfo.h"
#include "render/TextureSlot.h"

namespace ql {

namespace {
std::unique_ptr<PlatformFriendList>& holder() {
    static std::unique_ptr<PlatformFriendList> list;
    return list;
}
} // namespace

PlatformFriendList* getPlatformFriendList() { return holder().get(); }

PlatformFriendList& createPlatformFriendList() {
    if (holder() == nullptr) {
        holder() = std::make_unique<PlatformFriendList>();
    }
    return *holder();
}

void destroyPlatformFriendList() { holder().reset(); }

PlatformFriendList::PlatformFriendList() = default;

PlatformFriendList::~PlatformFriendList() { releaseHolders(); }

// Withdraws each slot address from the account manager, which would otherwise keep pointers into
// map nodes that are about to be destroyed. Without a manager there is nothing to withdraw.
void PlatformFriendList::releaseHolders() {
    if (QLIDManager* account = getQLIDManager()) {
        for (auto& [key, slot] : pictures_) {
            account->setImageHolder(String(key.c_str()), nullptr);
        }
    }
}

void PlatformFriendList::replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records) {
    releaseHolders();
    entries_.clear();
    friendEntries_.clear();
    std::map<std::string, std::unique_ptr<TextureSlot>> kept;
    for (std::unique_ptr<PlayerInfo>& record : records) {
        if (record == nullptr || record->id == nullptr || record->texts[kPlatformIdText] == nullptr ||
            record->texts[kPlatformIdText]->isEmpty()) {
            debugLog("platform friends: a record without its platform id");
            record.reset();
            continue;
        }
        Entry entry;
        entry.playerId = *record->id;
        entry.platformId = *record->texts[kPlatformIdText];
        // The friend entry is filled before the record is freed. Both lists are appended together
        // at the end of the pass, so index i means the same player in each.
        auto friendEntry = std::make_unique<FriendEntry>();
        friendEntry->fillFrom(*record);
        record.reset();
        // The first platform friend with the same id wins. Without a match the entry is still
        // listed, with an empty name and no picture key.
        for (const SocialFriendRecord& friendRecord : platformFriends_) {
            if (entry.platformId == String(friendRecord.id.c_str())) {
                entry.name = String(friendRecord.name.c_str());
                entry.pictureKey = String(friendRecord.imageUrl.c_str());
                break;
            }
        }
        if (!entry.pictureKey.isEmpty()) {
            const std::string key(entry.pictureKey.c_str());
            auto found = pictures_.find(key);
            kept[key] = found != pictures_.end() ? std::move(found->second) : nullptr;
        }
        friendEntry->applyPlatformName(entry.name, true);
        entries_.push_back(std::move(entry));
        friendEntries_.push_back(std::move(friendEntry));
    }
    records.clear();
    // The old map's remaining slots are destroyed here, and with them the pictures of keys no
    // longer listed.
    pictures_ = std::move(kept);
    // Pictures of the keys still listed keep coming to their slots.
    if (QLIDManager* account = getQLIDManager()) {
        for (auto& [key, slot] : pictures_) {
            account->setImageHolder(String(key.c_str()), &slot);
        }
    }
}

String PlatformFriendList::pictureKeyOf(const LongId& playerId) const {
    for (const Entry& entry : entries_) {
        if (entry.playerId == playerId) {
            return entry.pictureKey;
        }
    }
    return String();
}

const TextureSlot* PlatformFriendList::pictureFor(const String& key) const {
    if (key.isEmpty()) {
        return nullptr;
    }
    // A listed key has a null slot until a picture is received, so finding the key is not enough:
    // the slot and its texture are tested too.
    auto found = pictures_.find(std::string(key.c_str()));
    return found != pictures_.end() && found->second != nullptr && found->second->texture != nullptr ? found->second.get() : nullptr;
}

} // namespace ql
