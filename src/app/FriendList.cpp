/*
 * Turns the server's player records into friend entries and keeps the game's own list current.
 * Full lists, single updates and platform lists all pass through FriendEntry::fillFrom; the
 * platform lists are also matched by id with what the platform reported. Changes reach readers
 * through revision counters, while quiet changes set a flag that the per-frame update() turns into
 * a report. Pictures are fetched on demand: picturePath() queues a download, update() polls the
 * queue, and the listener counts the outcomes. The lists live in process-wide holders that are
 * empty until their create function runs.
 */
#include "app/FriendList.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>

#include "app/GroupState.h"
#include "core/Log.h"
#include "data/rows/DataTable09.h"
#include "core/LongIdLookup.h"
#include "files/DownloadQueue.h"
#include "files/StandardDirectories.h"
#include "home/PlayerInfo.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

// Where a profile record keeps what the lists read.
enum : size_t { kTextGameCenter = 0, kTextThirdPlatform = 1, kTextKakao = 2, kTextLine = 3, kTextExtra = 4, kTextPlatform = 5 };
enum : size_t { kValue1 = 0, kStatus = 1, kValue2 = 2, kValue3 = 3, kValue4 = 4 };
enum : size_t { kValue5 = 0, kValue6 = 1 };
// The report that the friend list changed quietly (service 26, no fields).
constexpr int32_t kQuietUpdateReportType = 10504;
// A text to a player, and the social setting's new value.
constexpr int32_t kFriendTextType = 13922;
constexpr int32_t kFriendSettingType = 10576;

// Gives the lookups that return a reference something lasting to refer to when no friend matches.
const String& emptyText() {
    static const String empty;
    return empty;
}

// A missing text leaves the target as it was, so filling an entry again does not wipe what it
// already knows.
void copyText(const std::unique_ptr<String>& from, String& to) {
    if (from != nullptr) {
        to = *from;
    }
}

// One list for the whole process, shared by every FriendList; it starts empty, which refuses every
// picture address.
std::vector<String>& allowedHosts() {
    static std::vector<String> hosts;
    return hosts;
}

// The host of an https address; empty when the address is not https, names a user or has no host.
String hostOf(const String& url) {
    const std::string_view text = url.view();
    constexpr std::string_view scheme = "https://";
    // An address that is no longer than the scheme has no host and is refused here; the scheme's
    // case does not matter.
    if (text.size() <= scheme.size() || !String(std::string(text.substr(0, scheme.size())).c_str()).equalsIgnoreCase(String("https://"))) {
        return String();
    }
    std::string_view rest = text.substr(scheme.size());
    // Cuts off path, query and fragment first, so that an '@' or a colon further back does not
    // count against the host. Without any of these characters the whole rest is kept.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.empty() || rest.find('@') != std::string_view::npos || rest.find('\\') != std::string_view::npos) {
        return String();
    }
    // A bracketed IPv6 address contains colons itself, so it is cut at the closing bracket and not
    // at the first colon. The brackets stay in the result, and an allowed host has to be written
    // with them.
    if (rest.front() == '[') {
        const size_t close = rest.find(']');
        return close == std::string_view::npos ? String() : String(std::string(rest.substr(0, close + 1)).c_str());
    }
    // Drops the port: "pics.example:8443" gives "pics.example", so an allowed host is allowed on
    // every port.
    return String(std::string(rest.substr(0, rest.find(':'))).c_str());
}

std::unique_ptr<FriendList>& friendListHolder() {
    static std::unique_ptr<FriendList> holder;
    return holder;
}

std::unique_ptr<ThirdSourceFriends>& thirdSourceHolder() {
    static std::unique_ptr<ThirdSourceFriends> holder;
    return holder;
}

} // namespace

String shortNameFor(const String& name) {
    // "Anna Berg" has its separator at 4 and 9 characters, so the first 6 and the suffix give
    // "Anna B.". "Anna B" has only 6 characters, nothing would be saved, and it stays whole. A
    // leading separator (i = 0) also leads to the trimmed name.
    const int i = name.indexOf(kShortNameSeparator);
    if (i >= 1 && i + 2 < name.getCharacterCount()) {
        return name.substring(0, i + 2) + kShortNameSuffix;
    }
    return name.trim();
}

void FriendEntry::setRowRefs(const NamedRowRefs* refs) {
    if (refs != nullptr) {
        rowRefs = std::make_unique<NamedRowRefs>(*refs);
    }
}

void FriendEntry::fillFrom(const PlayerInfo& record) {
    status = record.values[kStatus];
    playerId = record.id != nullptr ? *record.id : LongId();
    copyText(record.texts[kTextGameCenter], gameCenterId);
    copyText(record.texts[kTextThirdPlatform], thirdPlatformId);
    copyText(record.texts[kTextKakao], kakaoId);
    copyText(record.texts[kTextLine], lineId);
    copyText(record.texts[kTextExtra], extraText);
    copyText(record.texts[kTextPlatform], platformId);
    value1 = static_cast<uint32_t>(record.values[kValue1]);
    value4 = static_cast<uint32_t>(record.values[kValue4]);
    // Without a group id the group fields are not touched: a new entry stays without a group, and
    // one filled before keeps the group it had.
    if (record.groupId != nullptr) {
        groupId = std::make_unique<LongId>(*record.groupId);
        copyText(record.groupName, groupName);
        groupValue2 = static_cast<uint32_t>(record.groupValue2);
        groupValue3 = static_cast<uint32_t>(record.groupValue3);
        groupValue1 = static_cast<uint32_t>(record.groupValue1);
    }
    value2 = static_cast<uint32_t>(record.values[kValue2]);
    value3 = static_cast<uint32_t>(record.values[kValue3]);
    const int32_t value5 = record.moreValues[kValue5];
    // Keeps the smallest value over repeated fills, with -1 standing for none yet: 7, then 9, then
    // 4 leave 7, 7 and 4.
    if (lowestValue5 == -1 || value5 < lowestValue5) {
        lowestValue5 = value5;
    }
    value6 = static_cast<uint32_t>(record.moreValues[kValue6]);
    setRowRefs(record.rowRefs.get());
}

void FriendEntry::applyPlatformName(const String& name, bool withPlatformName) {
    displayName = name;
    if (!name.isEmpty()) {
        shortName = shortNameFor(name);
    }
    if (withPlatformName) {
        platformName = name;
    }
}

bool FriendEntry::hasId(const LongId* id) const {
    return ownLongIdEquals(playerId, id);
}

// The special members are defined here because the header only declares PlayerInfo, and destroying
// the unique_ptr needs the complete type.
FriendRequest::FriendRequest() = default;
FriendRequest::FriendRequest(int32_t kind, std::unique_ptr<PlayerInfo> info) : kind(kind), info(std::move(info)) {}
FriendRequest::FriendRequest(FriendRequest&&) noexcept = default;
FriendRequest& FriendRequest::operator=(FriendRequest&&) noexcept = default;
FriendRequest::~FriendRequest() = default;

void buildPlatformEntries(int32_t kind, std::vector<std::unique_ptr<PlayerInfo>>& records,
                          const std::vector<PlatformFriend>& friends, std::vector<std::unique_ptr<FriendEntry>>& out) {
    size_t idText = kTextGameCenter;
    switch (kind) {
    case kFriendListGameCenter: idText = kTextGameCenter; break;
    case kFriendListThirdPlatform: idText = kTextThirdPlatform; break;
    case kFriendListKakao: idText = kTextKakao; break;
    case kFriendListLine: idText = kTextLine; break;
    // Any other kind still consumes the records but adds nothing to the output.
    default: records.clear(); return;
    }
    // Entries are appended to out, which is not cleared here; a caller that replaces a list has to
    // empty it first.
    for (std::unique_ptr<PlayerInfo>& record : records) {
        if (record == nullptr) {
            debugLog("friend list: a list without its record");
            continue;
        }
        const String* platformId = record->texts[idText].get();
        if (platformId == nullptr && (kind == kFriendListKakao || kind == kFriendListLine)) {
            debugLog("friend list: a record without its platform id");
            record.reset();
            continue;
        }
        // A copy, because platformId points into the record, which is released before the key is
        // last used.
        const String key = platformId != nullptr ? *platformId : String();
        auto entry = std::make_unique<FriendEntry>();
        entry->fillFrom(*record);
        record.reset();
        const PlatformFriend* match = nullptr;
        for (const PlatformFriend& each : friends) {
            if (each.id == key) {
                match = &each;
                break;
            }
        }
        // The entry built so far is dropped here; for the other kinds a friend the platform did
        // not report stays in the list without a platform name.
        if (match == nullptr && kind == kFriendListThirdPlatform) {
            continue;
        }
        switch (kind) {
        case kFriendListGameCenter: entry->gameCenterId = key; entry->fromGameCenter = true; break;
        case kFriendListThirdPlatform: entry->thirdPlatformId = key; entry->fromThirdPlatform = true; break;
        case kFriendListKakao: entry->kakaoId = key; entry->fromKakao = true; break;
        default: entry->lineId = key; entry->fromLine = true; break;
        }
        if (match != nullptr) {
            entry->applyPlatformName(match->name, kind != kFriendListThirdPlatform);
            if (kind != kFriendListGameCenter) {
                entry->imageUrl = match->imageUrl;
            }
        }
        out.push_back(std::move(entry));
    }
    records.clear();
}

void ThirdSourceFriends::replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records) {
    // Has to come first, since buildPlatformEntries appends. The revision starts at -1, so the
    // first list received makes it 0.
    resetList();
    buildPlatformEntries(kFriendListThirdPlatform, records, friends, entries);
    changed = true;
    secondFlag = false;
    ++revision;
}

// Counts the picture downloads as the queue's polls see them end. The queue reports a finished request on
// every poll until its slot takes another, and idle slots with an empty request: each started download is
// counted once.
class FriendList::Listener final : public DownloadListener {
public:
    explicit Listener(FriendList& owner) : owner_(owner) {}
    void onDownloadStarted(const String& url, const String&) override { ++running_[std::string(url.c_str())]; }
    void onDownloadFailed(const String& url, int code) override {
        ended(url);
        ++owner_.pictureFailures_;
        debugLog(String::format("friend picture %s failed (%d)", url.c_str(), code).c_str());
    }
    void onDownloadFinished(const DownloadRequest& request) override {
        // Only the first finished poll of a running download finds its URL in the map; repeated
        // polls and idle slots find nothing and are not counted.
        if (!request.url.isEmpty() && ended(request.url)) {
            ++owner_.picturesDownloaded_;
        }
    }

private:
    // Whether the URL had a download running; it no longer has.
    bool ended(const String& url) {
        auto it = running_.find(std::string(url.c_str()));
        if (it == running_.end()) {
            return false;
        }
        // The same URL may have been started more than once, so its entry goes only when the last
        // of them has ended.
        if (--it->second == 0) {
            running_.erase(it);
        }
        return true;
    }

    FriendList& owner_;
    std::unordered_map<std::string, int> running_;
};

FriendList::FriendList(TaskQueue* completionQueue)
    : listener_(std::make_unique<Listener>(*this)) {
    // The queue receives the listener as a plain pointer, which is why the listener is made
    // earlier, in the initialiser list.
    downloads = std::make_unique<DownloadQueue>(2, listener_.get(), completionQueue);
    const String caches = getCachesDirectory();
    // Without a caches folder the picture folder stays empty, and picturePath() returns nothing
    // until setPictureFolder() names one.
    if (!caches.isEmpty()) {
        pictureFolder_ = caches + "/avatars";
    }
}

// Members are destroyed in reverse order of declaration, so without the explicit reset listener_
// would go before the queue that points to it.
FriendList::~FriendList() {
    downloads.reset(); // running downloads stop before the listener goes
}

// Only statuses 3 and 4 are counted; others, including the -1 that updateOne uses for a new
// friend, change nothing.
void FriendList::count(int32_t status, int delta) {
    if (status == 4) {
        status4Count += delta;
    } else if (status == 3) {
        status3Count += delta;
    }
}

void FriendList::replaceAll(bool fullList, std::vector<std::unique_ptr<PlayerInfo>>& records) {
    // The list and both counts are rebuilt from nothing, so they agree even when a friend is
    // missing from the new list.
    entries.clear();
    status3Count = 0;
    status4Count = 0;
    for (std::unique_ptr<PlayerInfo>& record : records) {
        if (record == nullptr) {
            continue;
        }
        auto entry = std::make_unique<FriendEntry>();
        entry->fillFrom(*record);
        count(entry->status, 1);
        entries.push_back(std::move(entry));
        record.reset();
    }
    records.clear();
    if (fullList) {
        // A new set of friends: the pictures of the old one go (the rows ask again for those they show).
        avatars.clear();
        ++revision;
        listReceived = true;
    } else {
        // A quiet refresh replaces the entries but leaves the revision and the pictures alone;
        // only the report in update() follows from it.
        quietUpdate = true;
    }
}

void FriendList::updateOne(bool flag, const PlayerInfo& record) {
    if (!flag) {
        quietUpdate = true;
    }
    const LongId id = record.id != nullptr ? *record.id : LongId();
    FriendEntry* entry =
        findByLongIdIn(entries.begin(), entries.end(), &id, [](const FriendEntry& each) { return &each.playerId; });
    mark(id);
    int32_t oldStatus = -1;
    if (entry != nullptr) {
        oldStatus = entry->status;
        // A known friend takes only the status and two values from the record; names, group and
        // picture address stay as they were. The old status is read first because the counts below
        // need it.
        entry->status = record.values[kStatus];
        entry->value2 = static_cast<uint32_t>(record.values[kValue2]);
        entry->value3 = static_cast<uint32_t>(record.values[kValue3]);
    } else {
        auto made = std::make_unique<FriendEntry>();
        made->fillFrom(record);
        entry = made.get();
        entries.push_back(std::move(made));
    }
    // Going from 3 to 4 takes one from status3Count and adds one to status4Count. The watched
    // player is noticed only on such a change, so one who already had status 4 does not set the
    // flag.
    if (oldStatus != entry->status) {
        count(oldStatus, -1);
        count(entry->status, 1);
        if (entry->status == 4 && watchedId != nullptr && *watchedId == id) {
            watchedReachedStatus4 = true;
        }
    }
    ++revision;
}

// A null list removes the requests; the revision moves on in either case, so readers notice that
// too.
void FriendList::setRequests(std::unique_ptr<std::vector<FriendRequest>> list) {
    requests = std::move(list);
    ++requestsRevision;
}

void FriendList::update() {
    downloads->poll();
    avatars.update();
    avatars.endFrame();
    sendQuietUpdateReport();
}

bool FriendList::sendQuietUpdateReport() {
    // An empty list keeps the flag, as does a failed send below, so the report is tried again on
    // later frames until it goes out.
    if (!quietUpdate || entries.empty()) {
        return false;
    }
    if (!sendCatalogueMessage(kQuietUpdateReportType)) {
        return false;
    }
    quietUpdate = false;
    ++quietReportsSent;
    return true;
}

bool FriendList::sendTextTo(const LongId& id, const String& text) {
    if (!sendCatalogueMessage(kFriendTextType, [&](FieldRecord& fields) {
            fields.setId("playerId", id);
            fields.setText("text", text);
        })) {
        return false;
    }
    watchedId = std::make_unique<LongId>(id);
    return true;
}

bool FriendList::toggleServerFlag() {
    // The message carries the flipped value while the member still has the old one; the member
    // follows only once the message is out.
    if (!sendCatalogueMessage(kFriendSettingType,
                              [&](FieldRecord& fields) { fields.setNumber("enabled", serverFlag ? 0 : 1); })) {
        return false;
    }
    serverFlag = !serverFlag;
    return true;
}

const FriendEntry* FriendList::find(const LongId& id) const {
    return findByLongIdIn(entries.begin(), entries.end(), &id, [](const FriendEntry& entry) { return &entry.playerId; });
}

bool FriendList::isInGroup(const LongId& id) const {
    return firstWithLongIdHasMember(entries, &id, [](const FriendEntry& entry) { return &entry.playerId; },
                                    [](const FriendEntry& entry) { return entry.groupId.get(); });
}

// The reference points into the entry and is good until the entries are replaced. Entries are held
// by pointer, so a friend added by updateOne() does not move it.
const String& FriendList::imageUrlOf(const LongId& id) const {
    const FriendEntry* entry = find(id);
    return entry != nullptr ? entry->imageUrl : emptyText();
}

const String& FriendList::secondTextOf(const LongId& id) const {
    const FriendEntry* entry = find(id);
    return entry != nullptr ? entry->platformName : emptyText();
}

void FriendList::setAllowedPictureHosts(std::vector<String> hosts) { allowedHosts() = std::move(hosts); }

// The whole host has to match, without regard to case; an allowed host does not cover its
// subdomains.
bool FriendList::isAllowedPictureUrl(const String& url) {
    const String host = hostOf(url);
    if (host.isEmpty()) {
        return false;
    }
    for (const String& allowed : allowedHosts()) {
        if (host.equalsIgnoreCase(allowed)) {
            return true;
        }
    }
    return false;
}

String FriendList::picturePath(const LongId& id) {
    const FriendEntry* entry = find(id);
    if (entry == nullptr || pictureFolder_.isEmpty()) {
        return String();
    }
    // The name is built from both halves of the id: high 1 and low 25 give "1_25.img".
    const String path = pictureFolder_ + String::format("/%d_%d.img", id.high, id.low);
    std::error_code error;
    // A file already on disk is used even when the friend has no picture address. With the error
    // code, a failed check counts as no file and does not throw.
    if (std::filesystem::is_regular_file(path.c_str(), error)) {
        return path;
    }
    if (entry->imageUrl.isEmpty()) {
        return String();
    }
    const std::string url(entry->imageUrl.c_str());
    // Rows may ask every frame, so each address is handled once in the list's lifetime. A failed
    // or refused one is not tried again, and a refusal is counted once.
    if (queued_.insert(url).second) {
        if (!isAllowedPictureUrl(entry->imageUrl)) {
            ++picturesRefused_;
            debugLog(String::format("friend picture refused (host not allowed): %s", url.c_str()).c_str());
        } else {
            std::filesystem::create_directories(pictureFolder_.c_str(), error);
            downloads->enqueue(entry->imageUrl, path, String(), kMaxPictureBytes);
        }
    }
    // Returned before the download has ended, and after a refusal too, so a non-empty path does
    // not mean that the file exists.
    return path;
}

// Null before createFriendList() and after destroyFriendList(), which also ends the life of any
// reference handed out.
FriendList* getFriendList() { return friendListHolder().get(); }

FriendList& createFriendList() {
    if (!friendListHolder()) {
        friendListHolder() = std::make_unique<FriendList>();
        // The client's friend pictures become textures on the render device.
        friendListHolder()->avatars.setTextureMaker(&makeAvatarTextureOnDevice);
    }
    return *friendListHolder();
}

void destroyFriendList() { friendListHolder().reset(); }

ThirdSourceFriends* getThirdSourceFriends() { return thirdSourceHolder().get(); }

ThirdSourceFriends& createThirdSourceFriends() {
    if (!thirdSourceHolder()) {
        thirdSourceHolder() = std::make_unique<ThirdSourceFriends>();
    }
    return *thirdSourceHolder();
}

void destroyThirdSourceFriends() { thirdSourceHolder().reset(); }

namespace {
// The steady clock does not follow changes of the system time, so setting the device's clock
// neither expires nor extends a kept text. Request and answer both have to use it.
int64_t friendListSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

bool FriendList::requestCachedText(int32_t value) {
    return cachedText_.request(kCachedTextRequestType, friendListSeconds(), value);
}

void FriendList::onCachedTextAnswer(int64_t code, const String* text) {
    // Other codes leave the kept text and its wait alone here; clearing them is a separate call,
    // clearCachedText().
    if (code == 1) {
        // The validity period table 9 gives the kept answers (the group state's share text uses it too).
        DataTable09* settings = DataTable09::getRegistered();
        const int64_t validity =
            settings != nullptr ? settings->getIntSetting(String(group_requests::kShareValiditySetting),
                                                          static_cast<int32_t>(kCachedTextSeconds))
                                : kCachedTextSeconds;
        // The validity period runs from the arrival of the answer, not from the request: an answer
        // at second 1000 with the default period counts from 1000 for 300 seconds.
        cachedText_.fill(text, friendListSeconds(), validity);
    }
}

} // namespace ql
