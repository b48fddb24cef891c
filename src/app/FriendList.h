#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AvatarCache.h"
#include "app/CachedText.h"
#include "core/LongId.h"
#include "home/RecentIdList.h"
#include "core/String.h"
#include "home/PayloadRecords.h"

// The player's friend lists. The server sends each list as player records (PlayerInfo); each record becomes
// a FriendEntry, joined with what the platform reported about the same friend (its name there and its
// picture address). FriendList holds the game's own friends (list kind 0) with their statuses, the friend
// requests and the pictures of the friend rows; the platform holders (GameCenterFriends, the Kakao and LINE
// bridges, the developer builds' third source) build theirs through buildPlatformEntries.
//
// Friend pictures are downloaded over https, only from the hosts allowed by settings (none by default), into
// the picture folder, at most kMaxPictureBytes each; the AvatarCache decodes them for the rows. Main thread
// only.

namespace ql {

class DownloadQueue;
class PlayerInfo;
class TaskQueue;

// The list kinds of the server's friend-list message.
enum FriendListKind : int32_t {
    kFriendListGame = 0,
    kFriendListGameCenter = 2,
    kFriendListThirdPlatform = 3,
    kFriendListKakao = 4,
    kFriendListLine = 5,
    kFriendListPlatform = 6,
};

// A friend as a platform reports it (Game Center: the alias, no picture).
struct PlatformFriend {
    String id;
    String name;
    String imageUrl;
};

// A name cut for narrow labels: with the separator at character i (i >= 1) and more than i + 2 characters,
// the first i + 2 characters and the suffix; otherwise the name without surrounding white space.
String shortNameFor(const String& name);
inline constexpr const char kShortNameSeparator[] = " ";
inline constexpr const char kShortNameSuffix[] = ".";

class FriendEntry {
public:
    virtual ~FriendEntry() = default;

    String gameCenterId;
    bool fromGameCenter = false;
    bool fromThirdPlatform = false;
    bool fromKakao = false;
    bool fromLine = false;
    String imageUrl;
    LongId playerId;
    String platformName;
    String displayName;
    String shortName;
    String thirdPlatformId;
    String kakaoId;
    String lineId;
    String extraText;
    String platformId; // the record's sixth text (the id on the device's social platform)
    uint32_t value1 = 0;
    std::unique_ptr<LongId> groupId;
    String groupName;
    uint32_t groupValue1 = 0;
    uint32_t groupValue3 = 0;
    uint32_t groupValue2 = 0;
    int32_t status = 0;
    uint32_t value4 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    int32_t lowestValue5 = -1; // -1: none seen
    uint32_t value6 = 0;
    std::unique_ptr<NamedRowRefs> rowRefs;
    // Set while an invitation to this Kakao friend is on its way; a failed one clears it.
    bool invitationMark = false;

    // Takes the record's id, platform ids, values, group and a copy of its row references.
    void fillFrom(const PlayerInfo& record);
    // Replaces the row references by a copy (none: kept).
    void setRowRefs(const NamedRowRefs* refs);
    // The friend's name on a platform: displayName, shortName (an empty name leaves it), and platformName
    // when withPlatformName.
    void applyPlatformName(const String& name, bool withPlatformName);
    // Whether the entry is the player of the id (playerId equals it; a null id is nobody).
    virtual bool hasId(const LongId* id) const;
};

// A friend request: its kind and the requesting player's record.
struct FriendRequest {
    int32_t kind = 0;
    std::unique_ptr<PlayerInfo> info;
    FriendRequest();
    FriendRequest(int32_t kind, std::unique_ptr<PlayerInfo> info);
    FriendRequest(FriendRequest&&) noexcept;
    FriendRequest& operator=(FriendRequest&&) noexcept;
    ~FriendRequest();
};

// A platform list (kinds 2 to 5): one entry per record, keyed by the record's id on that platform and named
// by the first platform friend with that id. Kinds 4 and 5 skip records without their id; kind 2 keys them
// by an empty id; kind 3 keeps only records a platform friend matches. The records are consumed.
void buildPlatformEntries(int32_t kind, std::vector<std::unique_ptr<PlayerInfo>>& records,
                          const std::vector<PlatformFriend>& friends, std::vector<std::unique_ptr<FriendEntry>>& out);

// The developer builds' fourth friend source (list kind 3).
class ThirdSourceFriends {
public:
    void resetList() { entries.clear(); }
    void replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records);

    std::vector<PlatformFriend> friends;
    std::vector<std::unique_ptr<FriendEntry>> entries;
    int32_t revision = -1;
    bool changed = false;
    bool secondFlag = false;
};

class FriendList {
public:
    // Friend pictures larger than this are not downloaded.
    static constexpr uint64_t kMaxPictureBytes = 2u << 20;

    // completionQueue: where the picture downloads post their outcomes (null: the process-wide one).
    explicit FriendList(TaskQueue* completionQueue = nullptr);
    ~FriendList();
    FriendList(const FriendList&) = delete;
    FriendList& operator=(const FriendList&) = delete;

    // The whole list (or a quiet refresh of it when not fullList). The records are consumed.
    void replaceAll(bool fullList, std::vector<std::unique_ptr<PlayerInfo>>& records);
    // One friend changed (or is new); flag false: a quiet update.
    void updateOne(bool flag, const PlayerInfo& record);
    // The friend requests, replacing the previous ones.
    void setRequests(std::unique_ptr<std::vector<FriendRequest>> list);
    // Per frame: the picture downloads, then the picture cache, then the quiet-update report.
    void update();
    // The quiet-update report (10504): once a friend changed without a notice (quietUpdate) and the list
    // holds entries, the report goes out and the flag clears. False when nothing was sent.
    bool sendQuietUpdateReport();
    // Sends the text to the player (13922) and watches that player from then on (watchedId, replacing the
    // previous one): its reaching status 4 sets watchedReachedStatus4. False, and the watched player kept,
    // when nothing went out.
    bool sendTextTo(const LongId& id, const String& text);
    // Flips serverFlag and sends its new value (10576); the flag stays as it was when nothing went out.
    bool toggleServerFlag();
    // The social state's cached text: asked for (15793) only when none is kept or it expired, the wait
    // marked with `value`; false when the kept text is fresh or nothing went out. Its answer (22089) with
    // code 1 keeps the text (none clears it) for table 9's validity period (group_requests::kShareValiditySetting,
    // kCachedTextSeconds without it). Times are steady-clock seconds.
    static constexpr int32_t kCachedTextRequestType = 15793;
    static constexpr int32_t kCachedTextAnswerType = 22089;
    static constexpr int64_t kCachedTextSeconds = 300;
    bool requestCachedText(int32_t value);
    void onCachedTextAnswer(int64_t code, const String* text);
    // Tells the list's readers to look again (the revision moves on); every answer to 15793 ends with it.
    void refresh() { ++revision; }
    // An answer other than code 1 clears the list's cached text (and its wait).
    void clearCachedText() { cachedText_.clear(); }
    const CachedText& cachedText() const { return cachedText_; }

    // The picture address and the platform name of the friend with the id; empty when none.
    const String& imageUrlOf(const LongId& id) const;
    const String& secondTextOf(const LongId& id) const;
    const FriendEntry* find(const LongId& id) const;
    // Whether the friend of the id (the first entry with it) is in a group (has a group id); false when
    // no entry has the id.
    bool isInGroup(const LongId& id) const;
    // Whether the friend's record changed lately (updateOne marks it; home/RecentIdList.h).
    bool isRecent(const LongId& id) const { return recentIds.isRecent(id); }
    void mark(const LongId& id) { recentIds.mark(id); }
    // The picture file of the friend: empty when the friend is unknown or has no picture address and no
    // file. Queues its download when the file is missing and the address is allowed.
    String picturePath(const LongId& id);

    // The hosts friend pictures may come from (exact host names or addresses; none by default).
    static void setAllowedPictureHosts(std::vector<String> hosts);
    static bool isAllowedPictureUrl(const String& url);
    // Where friend pictures are kept (default: the caches folder's "avatars").
    void setPictureFolder(const String& folder) { pictureFolder_ = folder; }

    AvatarCache avatars;
    std::unique_ptr<DownloadQueue> downloads;
    std::vector<std::unique_ptr<FriendEntry>> entries;
    bool quietUpdate = false;
    int32_t quietReportsSent = 0;
    int32_t status3Count = 0;
    int32_t status4Count = 0;
    int32_t revision = 0;
    bool listReceived = false;
    std::unique_ptr<std::vector<FriendRequest>> requests;
    int32_t requestsRevision = 0;
    std::unique_ptr<LongId> watchedId;
    bool watchedReachedStatus4 = false;
    bool serverFlag = false;
    RecentIdList recentIds;

    int32_t picturesDownloaded() const { return picturesDownloaded_; }
    int32_t pictureFailures() const { return pictureFailures_; }
    int32_t picturesRefused() const { return picturesRefused_; }

private:
    CachedText cachedText_;
    class Listener;
    void count(int32_t status, int delta);

    std::unique_ptr<Listener> listener_;
    String pictureFolder_;
    std::set<std::string> queued_; // picture addresses asked for (finished, running or failed)
    int32_t picturesDownloaded_ = 0;
    int32_t pictureFailures_ = 0;
    int32_t picturesRefused_ = 0;
};

FriendList* getFriendList();
FriendList& createFriendList();
void destroyFriendList();
ThirdSourceFriends* getThirdSourceFriends();
ThirdSourceFriends& createThirdSourceFriends();
void destroyThirdSourceFriends();

} // namespace ql
