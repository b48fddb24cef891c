#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/Array.h"
#include "core/LongId.h"
#include "core/String.h"
#include "app/CachedText.h"
#include "app/GroupBannerSubjects.h"
#include "app/GroupRecords.h"
#include "app/GroupStatusRecord.h"
#include "net/Message.h"

// The player's group as the screens see it: the group record the server last sent (null while the player
// has none), from which the screens read the player's own entry allowance, and the members' presence
// records. The process's instance is getInstance(); main thread only.
//
// The group state sees every received message before the dispatcher (handleMessage) and keeps what the
// group screens read: the tally status (22161), the group status (22165) and the recommended groups
// (24304, reused for 60 seconds); the group data (24399) that says whether the player is in a group
// (joining closes the open paged popup, leaving drops the member list and the group's stream), the own
// group's member list (24301, 24308, 24309, 20207), the group mates' teams and the contacts' presence
// records, each with a change counter the views compare. It also holds the tally list controller that pages through the
// service-60 lists (12160 out, 22160 back by request number) and builds the group's small requests.

namespace ql {

class CatalogueMessage;
class GameData;
class SocialEntry;
class SocialTeam;

class FieldRecord;
class GroupMemberStatus;   // the joinable teams (app/GroupTeams.h)
struct TeamJoinContext;

// The group record: its id, the group's entry value and the reference value the player's own entries are
// counted from.
struct GroupRecord {
    LongId id;
    int32_t entryValue = 0;
    int32_t referenceValue = 0;
    // The row of the group's badge and the role row of the player's own membership (null: none).
    const GameData* badgeRow = nullptr;
    const GameData* roleRow = nullptr;
    // The badge row.
    const GameData* getRow() const { return badgeRow; }
};

// What the group's presence record says of one member: the state (1 online, 4 watching, 5 in battle, 7 in
// the shop, 8 editing, 14 queued, 15 in a team room, 16 away; 2, 3 and 9 to 13 busy), since when (the
// state's start, and the offset between the server's clock and the local one, both in seconds) and the
// do-not-disturb flag.
struct GroupPresence {
    int32_t state = 0;
    int64_t start = 0;
    int64_t offset = 0;
    bool flagged = false;
};

// Receives the pages (22160) of the tally lists it asked for.
class ITallyPageReceiver {
public:
    virtual ~ITallyPageReceiver() = default;
    // The page's fields (kind, playerId, value1, value2, entries, requestId); valid during the call. True
    // keeps the receiver registered under the page's request number for further pages; false lets it go.
    virtual bool onTallyPage(const FieldRecord& page) = 0;
};

// One waiting page request: its number and the receiver its answer goes to.
struct PendingRequest {
    int32_t requestId = 0;
    ITallyPageReceiver* listener = nullptr;
};

// The group's request table, which is also the tally list controller: each page request (12160) takes the
// next number of a process-wide counter and registers its receiver under that number; the answer (22160)
// carries the number back. Beside the waiting requests the table keeps a flag, a status {kind, two values,
// valid} and a text, which reset() returns to {false, {0, -1, -1, false}, ""}.
class TallyListController {
public:
    struct Status {
        int32_t kind = 0;
        int32_t value1 = -1;
        int32_t value2 = -1;
        bool valid = false;
        bool operator==(const Status&) const = default;
    };

    TallyListController();
    virtual ~TallyListController();
    TallyListController(const TallyListController&) = delete;
    TallyListController& operator=(const TallyListController&) = delete;

    // Sends 12160 with the kind, value1 and value2 when not 0, the next request number and, when a source
    // is given, its id. A null receiver or a number already registered is reported; the request is sent
    // all the same. The request number, or -1 when no message manager could send it.
    int32_t requestPage(int32_t kind, int32_t value1, int32_t value2, const LongId* source,
                        ITallyPageReceiver* receiver);
    // Hands a received page to the receiver registered under its request number, which is forgotten when
    // the receiver answers false; false when none waits for it.
    bool deliver(const FieldRecord& page);
    // A receiver going away: its waiting requests are forgotten.
    void forget(ITallyPageReceiver* receiver);
    // Keyed number lists (22173) for the popup of kind 114: the lowest open one takes the message through its
    // IKeyListsTaker (true, the pointer left null); without such a popup open, or when it takes no lists, the
    // message stays with the caller, which drops it (false).
    bool passKeyLists(MessagePtr& message);
    size_t waiting() const { return pending_.size(); }
    // The waiting request of a number (null when none waits under it).
    const PendingRequest* findPending(int32_t requestId) const;
    // The number the next request takes (the counter does not move).
    static int32_t peekNextRequestNumber();

    // Clears the flag, forgets every waiting request, sets the status to {0, -1, -1, false} and the text
    // to the empty text.
    void reset();
    bool flag() const { return flag_; }
    void setFlag(bool flag) { flag_ = flag; }
    const Status& status() const { return status_; }
    void setStatus(const Status& status) { status_ = status; }
    const String& text() const { return text_; }
    void setText(const String& text) { text_ = text; }

private:
    bool flag_ = false;
    // Ascending by request number; the table owns its entries.
    std::map<int32_t, std::unique_ptr<PendingRequest>> pending_;
    Status status_;
    String text_;
};

// The group's text holder: one text, empty when built and when released (the last line the player sent to
// the group's stream).
class GroupTextHolder {
public:
    GroupTextHolder();
    virtual ~GroupTextHolder();
    const String& text() const { return text_; }
    void setText(const String& text) { text_ = text; }

private:
    String text_;
};

namespace group_requests {
inline constexpr int32_t kTallyPageType = 12160;
inline constexpr int32_t kTallyPageAnswerType = 22160;
inline constexpr int32_t kTallyValuesType = 22162; // three values for the request table's flag and status
inline constexpr int32_t kTallyStatusType = 22161;
inline constexpr int32_t kTallyKeyListsType = 22173; // keyed number lists for the open popup of kind 114
inline constexpr int kKeyListsPopupKind = 114;           // the popup kind that takes them (an IKeyListsTaker)
inline constexpr int32_t kTallyStageRequestType = 12173;
inline constexpr int32_t kGroupStatusType = 22165;
inline constexpr int32_t kStatusRequestType = 12196;
inline constexpr int32_t kStatusFollowUpType = 12234;
inline constexpr int32_t kRecommendedRequestType = 14303;
inline constexpr int32_t kRecommendedListType = 24304;
inline constexpr int32_t kSearchedListType = 24310;
inline constexpr int32_t kGroupProfileType = 24313;
inline constexpr int32_t kMemberJoinedType = 24308;
inline constexpr int32_t kMemberLeftType = 24309;
inline constexpr int32_t kMemberStatusesType = 24364;
inline constexpr int32_t kMemberStatusRemovedType = 24365;
inline constexpr int32_t kOwnGroupType = 24399;
inline constexpr int32_t kGroupEventType = 24555;
inline constexpr int32_t kGroupDetailsType = 24301;
inline constexpr int32_t kPlayerProfileType = 24113; // the player status cache, then the open pages
inline constexpr int32_t kGroupStreamEventType = 24403; // the paged popup's pages take its codes 1 and 2
inline constexpr int32_t kGroupUpdateType = 20207;
inline constexpr int32_t kStreamListType = 24311;
inline constexpr int32_t kStreamEntryType = 24312;
inline constexpr int32_t kStreamEntryRemovedType = 24318;
inline constexpr int32_t kGroupTextType = 14315;
inline constexpr int32_t kGroupQuickMessageType = 14469; // a quick message (table 40, kinds 3 and 8)
inline constexpr int kQuickMessageTable = 40;
// The table of the group roles, whose row the group data carries for the player's membership.
inline constexpr int kGroupRoleTable = 25;
inline constexpr int32_t kMemberRankType = 14306;
inline constexpr int32_t kGroupJoinType = 17190;
inline constexpr int32_t kJoinPlayerBattleType = 14104;
inline constexpr int32_t kJoinEntryBattleType = 14115;
inline constexpr int32_t kJoinTextBattleType = 14116;
inline constexpr const char kJoinPendingKey[] = "TID_GROUP_JOIN_PENDING";
inline constexpr int32_t kOfferAnswerType = 14321;
inline constexpr int32_t kChangedTextType = 14324;
inline constexpr int32_t kCachedTextRequestType = 10309;
inline constexpr int32_t kCachedTextAnswerType = 23302;
// How long the group's share text (and the social state's cached text, 22089) may be used after its
// answer: table 9's setting, else this default.
inline constexpr int64_t kCachedTextSeconds = 300;
inline constexpr const char kShareValiditySetting[] = "GROUP_SHARE_VALIDITY_SECONDS";
// The recommended groups are asked for again once the kept list is this old.
inline constexpr int64_t kRecommendedListSeconds = 60;
// The roster field of a member's presence state (1 online, 0 offline, ...), and the field of a group update
// (20207) entry that replaces it.
inline constexpr const char kMemberStateField[] = "presenceState";
inline constexpr const char kMemberStateUpdateField[] = "valueA";
// The fields of a contact presence (24555's record) that its member entry takes: the presence state and
// the unavailable flag.
inline constexpr const char kPresenceStateField[] = "value1";
inline constexpr const char kPresenceUnavailableField[] = "flag1";
// The running home's value that says the player has seen the group's open teams (1), and the state value
// of a team open to join.
inline constexpr int32_t kStreamSeenKey = 84;
inline constexpr int32_t kOpenTeamState = 1;
// Removed from every line the player types before it is sent (it separates the lines of the stream).
inline constexpr const char kTextSeparator[] = "\n";
// The new rank of a member, by the current rank 1 to 4 (1 member, 2 leader, 3 elder, 4 co-leader): a
// member becomes an elder, an elder a co-leader, a co-leader the leader; the leader has no higher rank.
inline constexpr int32_t kNextRank[4] = {3, 0, 4, 2};
} // namespace group_requests

// The typed text without any separator.
String withoutGroupTextSeparator(const String& typed);
// The new rank for a member of the current rank; 0 (and a log line) outside 1 to 4.
int32_t nextMemberRank(int32_t currentRank);

// An object the group state owns through its base (released through its virtual destructor).
class GroupOwnedObject {
public:
    virtual ~GroupOwnedObject() = default;
};

class GroupState {
public:
    // The process's group state, made on first use; deleteInstance lets it go (the game instance's end and
    // its connection restart), so the next getInstance starts from an empty record.
    static GroupState& getInstance();
    static void deleteInstance();
    // The instance when one was made (null before and after deleteInstance).
    static GroupState* findInstance();
    GroupState();
    ~GroupState();

    // The pre-handler: 0 when the message is not the group state's, 1 when it was handled (the caller
    // deletes it), 2 when the group state kept it (the pointer is then null).
    int handleMessage(MessagePtr& message);

    // What the home screen's group banner advertises, rebuilt after every message that changes the member
    // record (22161), the own group's member list or membership (24301, 24308, 24309, 20207, 24399) or the
    // group mates' teams (24364, 24365). A subject whose contents changed raises its new-subject flag; the
    // banner clears it when it shows the subject.
    GroupBannerSubjects& bannerSubjects() { return banner_; }
    const GroupBannerSubjects& bannerSubjects() const { return banner_; }

    TallyListController& tallyList() { return *tallyList_; }
    const TallyListController& tallyList() const { return *tallyList_; }
    GroupTextHolder& textHolder() { return *textHolder_; }
    const GroupTextHolder& textHolder() const { return *textHolder_; }
    // Set while a recommended-groups request (14303) waits for its answer (24304).
    bool isRequestPending() const { return requestPending_; }
    // The tally status of the last 22161 (null before one, or when it had none): the member record.
    const FieldRecord* tallyStatus() const { return tallyStatus_.get(); }
    const FieldRecord* getMemberRecord() const { return tallyStatus_.get(); }
    // When the last 22161 and the last group status (22165) arrived, in monotonic ticks (0 before one).
    int64_t memberRecordTime() const { return memberRecordTime_; }
    int64_t secondRecordTime() const { return secondRecordTime_; }
    // The group status of the last 22165 (null before one, or when it had none).
    const FieldRecord* groupStatus() const { return groupStatus_.get(); }
    const FieldRecord* getSecondRecord() const { return groupStatus_.get(); }
    // The status record (null until one is set) and its state (0 without a record).
    const GroupStatusRecord* statusRecord() const { return statusRecord_.get(); }
    GroupStatusRecord* statusRecord() { return statusRecord_.get(); }
    void setStatusRecord(std::unique_ptr<GroupStatusRecord> record) { statusRecord_ = std::move(record); }
    int32_t statusState() const { return statusRecord_ != nullptr ? statusRecord_->state() : 0; }
    // The stage id of the kept tally status's stage (0 without one).
    int32_t tallyStageId() const;
    // The first value of the kept group status's first part (0 without one).
    int32_t groupStatusRecordId() const;

    // 12173 about the kept tally stage; false when it could not be sent.
    bool sendTallyStageRequest();
    // 12196 (or 12234 when `followUp`) about the kept group status.
    bool sendGroupStatusRequest(bool followUp);
    // The recommended groups: the kept list is shown again when it is younger than 60 seconds and not
    // forced (true, nothing sent); otherwise 14303 is sent (false when it could not be). The kept list is
    // let go in both cases; the answer keeps the new one.
    bool requestRecommendedGroups(bool force);
    // The recommended groups the last request showed or the server sent (null when none is shown).
    const FieldRecord* shownRecommended() const { return shownRecommended_.get(); }
    int recommendedRequestsSent() const { return recommendedRequestsSent_; }
    // A line the player typed for the group's stream: sent without separators (14315) unless nothing
    // remains; false when nothing was sent.
    bool sendTypedText(const String& typed);
    // Changes the member's rank to the one after `currentRank` (14306; rank 0 for a rank outside 1 to 4);
    // false when nothing could be sent.
    bool sendMemberRankChange(const LongId& member, int32_t currentRank);
    // A quick message chosen for the group (a table-40 row with its item value): rows of kind 3 (a plain
    // message) and 8 (an item) go out as 14469 {row, value}; rows of other kinds or tables send nothing.
    // False when nothing was sent.
    bool sendQuickMessage(const GameData* row, int32_t value);
    // The group action on a group: without a group of its own the player joins it (17190 with its id and
    // name); a player in another group is asked first (the question's ok sends 17190); in the same group a
    // floating text says so and nothing is sent.
    enum class JoinOutcome { Sent, Asked, SameGroup, NotSent };
    // The group side's battle joins: a player chosen on a player panel (14104, not from the list state), an
    // entry chosen in a home list (14115: its key and value) and a text (14116). While a join of the group
    // state is pending nothing goes out and a floating text says so; otherwise the join is marked pending,
    // the running home's logic is held (its commands so far go out first) and the request is sent. False
    // when nothing went out.
    bool joinPlayerBattle(const LongId& player);
    bool joinEntryBattle(int64_t entryKey, int64_t entryValue);
    bool joinBattleByText(const String& text);
    bool isJoinPending() const { return joinPending_; }
    // The home logic runs again (24105): a pending join is over (the join-request flag is cleared).
    void reset() { joinPending_ = false; }
    bool joinRequestSent() const { return joinPending_; }
    void clearJoinRequestSent() { joinPending_ = false; }
    JoinOutcome joinGroup(const LongId& group, const String& name);
    // 17190 with the group's id and name; false when it could not be sent.
    bool sendGroupJoin(const LongId& group, const String& name);
    // A screen's answer buttons on a player's offer (14321): the first accepts, the second declines; another
    // index sends nothing. False when nothing was sent.
    bool sendOfferAnswer(const LongId& offeringPlayer, int buttonIndex);
    // A screen's text with its settings (14324: the text and `value1`, the other settings at their
    // defaults), sent only when the text differs from the last one sent; false when nothing was sent.
    bool sendChangedText(const String& text, int32_t value1);
    // The group-link share text: asked for (10309) only when none is kept or it expired; 23302 with code 1
    // keeps its text (setSharePayload). Both run on the home-logic clock (homeSeconds). False when the
    // kept text is fresh or nothing went out.
    bool requestCachedText() { return cachedText_.request(group_requests::kCachedTextRequestType, homeSeconds()); }
    // The group chat's action button: the same request (10309 unless the kept answer is fresh). With force
    // the kept answer is asked for again.
    bool requestGroupAction(bool force);
    const CachedText& cachedText() const { return cachedText_; }
    // Keeps the share text until the validity period of table 9 (kShareValiditySetting, in seconds;
    // kCachedTextSeconds without the table or the row) past the current home-logic time.
    void setSharePayload(const String& text);
    // The share text while it may be used (null before it came and once it expired).
    const String* sharePayload() const { return cachedText_.isStale(homeSeconds()) ? nullptr : cachedText_.text(); }
    int64_t sharePayloadExpiry() const { return cachedText_.expiresAt(); }
    // The home-logic time in whole seconds (0 outside the home mode) unless a clock is set.
    int64_t homeSeconds() const;
    void setHomeClock(std::function<int64_t()> clock) { homeClock_ = std::move(clock); }
    // The group-link share the player asked for: its kind (0 or 1) and whether it waits to be made.
    int32_t shareKind = 0;
    bool sharePending = false;

    const GroupRecord* record() const { return record_.get(); }
    // What the group badges and screens read of the player's membership: the group record (null while the
    // player is in no group), the role row of the player's membership (null without a record or role) and
    // whether the player is in a group at all.
    const GroupRecord* getTableObject() const { return record_.get(); }
    const GameData* getSecondaryRow() const { return record_ != nullptr ? record_->roleRow : nullptr; }
    bool hasLiveObject() const { return record_ != nullptr; }
    // The id of the player's current group: the own-group record's of the last 24399 (zero without a
    // message, without a record or without an id).
    LongId getGroupId() const;
    bool isInGroup() const { return !getGroupId().isZero(); }
    // Whether the player is in a group and the id is that group's.
    bool isOwnGroup(const LongId& id) const { return isInGroup() && getGroupId() == id; }
    // The group entry of the last 24399's own-group record (null without one), and the data row carried
    // with it (its GlobalId, 0 without).
    const FieldRecord* getGroupRecord() const;
    int32_t getGroupRowId() const;
    // That data row, the player's role in the own group (null without a group or row), and what the role
    // allows on the own group: managing it, editing it and sharing its link (each false without a role row).
    const GameData* getGroupRow() const;
    bool mayManage() const;
    bool mayEdit() const;
    bool mayShare() const;
    // The player's own presence entry (null when the player is not listed or no home runs).
    const GroupPresence* getOwnPresence() const;
    // Replaces the record (null: the player has no group).
    void setRecord(std::unique_ptr<GroupRecord> record) { record_ = std::move(record); }
    // The group's entry value minus the record's reference value (0 without a record; saturating).
    int32_t getOwnGroupEntryDelta() const;

    // The player's own group as the server last sent it (24399's fields; null before one), its value and
    // when it came (monotonic ticks; screens compare it with the value they last showed).
    const FieldRecord* ownGroup() const { return ownGroup_.get(); }
    const FieldRecord* getGroupMessage() const { return ownGroup_.get(); }
    int32_t ownGroupValue() const { return ownGroupValue_; }
    int64_t groupMessageTime() const { return groupMessageTime_; }
    // The last group update (20207): its state value, the number of updates, and per roster member the
    // last update that named it (GroupMemberUpdate fields; null when none). The update's own value
    // replaces the own group's entry value2.
    int32_t groupStateValue() const { return groupStateValue_; }
    // The status value of the last 24399 or 20207, whichever came last (the group panel shows it beside
    // the member count).
    int32_t statusValue() const { return statusValue_; }
    int32_t groupUpdates() const { return groupUpdates_; }
    const FieldRecord* memberUpdate(const LongId& member) const;
    // The searched groups (24310's fields; null before one) and whether the last search found none.
    const FieldRecord* searchedGroups() const { return searched_.get(); }
    bool searchFoundNone() const { return searchFoundNone_; }
    // The member list of the player's own group: null until the details of the own group (24301 with its
    // own-group flag) give one, and again after the player left the group. 24308 of the own group replaces
    // or appends a member, 24309 removes one; 20207 updates the members it names.
    const GroupMemberList* members() const { return members_ ? &*members_ : nullptr; }
    // Whether the member list holds a member of that id.
    bool findMember(const LongId& player) const;
    bool hasMember(const LongId& player) const { return findMember(player); }
    // Every member of the id: presence state a, slot b, the group event flag and the used (d), limit (e)
    // and count (f) values. Nothing without a member list.
    void updateMembers(const LongId& id, int32_t a, int32_t b, int32_t f, bool flag, int32_t e, int32_t d);
    // Every member of the id goes, the others keep their order. Nothing without a member list.
    void removeMember(const LongId& id);
    // The member list goes (null afterwards).
    void clearMembers() { members_.reset(); }
    // Change counters the group views compare with what they last showed: the members (20207, and 24301,
    // 24308, 24309 of the own group), the teams and presence records (every change, even one that finds
    // nothing) and the presence records alone (24555 adding one or actually removing one).
    int32_t memberVersion() const { return memberVersion_; }
    int32_t teamVersion() const { return teamVersion_; }
    int32_t presenceVersion() const { return presenceVersion_; }

    // The teams of the player's group mates (GroupMemberStatus holders, in arrival order): 24364 puts them
    // (after clearing when its flag says so), 24365 removes by id.
    const std::vector<FieldRecord>& streamEntries() const { return statuses_; }
    // Takes the team: one of the same id is replaced in its place, otherwise it is appended.
    void putStreamEntry(FieldRecord team);
    void removeStreamEntries(const LongId& id);
    void clearStreamEntries();
    // Whether the own group of that id has a team open to join (a team of state value 1) that the player
    // has not yet been told of (the running home's value 84 is not 1). False outside the own group or
    // without a running home.
    bool hasNewStreamEntries(const LongId* groupId) const;

    // The presence records of the player's contacts (ContactPresence: GroupEventRecord fields) of 24555,
    // in arrival order, and how many were added and removed.
    const std::vector<FieldRecord>& pendingEntries() const { return events_; }
    // When each presence record arrived (wall-clock whole seconds), parallel to pendingEntries().
    const std::vector<int64_t>& eventsAddedAt() const { return eventsAddedAt_; }
    // Whether the presence record's team came inside it (always, for a held record that carries one).
    bool isTeamFromContact(size_t index) const { return index < events_.size() && teamFromContact_[index]; }
    int32_t eventsAdded() const { return eventsAdded_; }
    int32_t eventsRemoved() const { return eventsRemoved_; }
    int32_t pendingCount() const { return pendingCount_; }
    // The ids of the presence records that messages removed, oldest first.
    const std::vector<LongId>& removedPendingIds() const { return removedPendingIds_; }
    // Takes a presence record: those of the same id go first; arrives now.
    void putPendingEntry(FieldRecord presence);
    // The presence records of the id go; true when one did.
    bool dropPendingEntries(const LongId& id);
    // As dropPendingEntries, remembering the id of each record removed.
    bool removePendingEntry(const LongId& id);
    // The group stream is not kept here: 24311 and 24312 hand their entries to the first lazy panel's
    // stream list and 24318 marks one removed there (LazyStreamList); leaving the group empties it.
    // Grows with every change of the own group, roster, statuses or events (the group views refresh).
    int32_t viewRevision() const { return viewRevision_; }
    // The group views show everything again (the model behind them was replaced).
    void refreshViews() { ++viewRevision_; }

    // The group's presence records and its second id list (members shown as recently seen).
    void setPresence(const LongId& id, const GroupPresence& presence);
    void clearPresence(const LongId& id);
    // The member entry of the id, with its state code (null when the id is not in the member list). A
    // contact presence message (24555) puts the entry of its player (its presence state, unavailable flag
    // and arrival) or, without a presence, takes it away.
    const GroupPresence* findPresence(const LongId& id) const;

    void setListed(std::vector<LongId> ids) { listed_ = std::move(ids); }
    bool isListed(const LongId& id) const;
    // Seconds of the local clock (the process's steady seconds unless a clock is set).
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    int64_t now() const;
    // The monotonic ticks that stamp the kept records (getTimeTicks unless a source is set) and the wall
    // clock that stamps the presence records (currentTimeSeconds unless a clock is set).
    void setTickSource(std::function<int64_t()> ticks) { tickSource_ = std::move(ticks); }
    int64_t ticks() const;
    void setWallClock(std::function<int64_t()> clock) { wallClock_ = std::move(clock); }
    int64_t wallSeconds() const;

    // --- Joinable teams and the member record's totals (app/GroupStateTeams.cpp) ---
    // Whether the player may join the team from `source` (0: from anywhere) when it is offered as `side`
    // (1: a group mate's team, 2: a contact's): never the team room the player holds (unless skipOwnCheck);
    // a team is offered only when visible (contacts may join and its leader is a server contact, or the
    // group may join and it is the player's group's) and its state value is not 0.
    bool canJoinTeam(int32_t source, const GroupMemberStatus& team, int32_t side, bool skipOwnCheck,
                     const TeamJoinContext& context) const;
    bool canJoinTeam(int32_t source, const GroupMemberStatus& team, int32_t side, bool skipOwnCheck) const;
    // The teams the player may join, each id once: those inside the contacts' presence records first (in
    // arrival order, marked as from a contact), then the group mates' teams; sorted by place score. The
    // teams stay the group state's (valid until the next message changes them).
    std::unique_ptr<Array<GroupMemberStatus*>> collectJoinableTeams(int32_t source, bool skipOwnCheck,
                                                                    const TeamJoinContext& context);
    std::unique_ptr<Array<GroupMemberStatus*>> collectJoinableTeams(int32_t source, bool skipOwnCheck);
    // Whether a message removed a presence record of the id.
    bool isRemovedPendingId(const LongId& id) const;
    // The sum of the second values of the member record's (tally status's) entry list; 0 without a member
    // record or without that list. readPrimaryTotal writes it and answers whether both were there (else
    // writes 0). readSummaryAndTotal writes the group summary's fourth value and the total only when the
    // record has both the summary and the list (else leaves both), and answers 0.
    int32_t getPrimaryTotal() const;
    bool readPrimaryTotal(int32_t& total) const;
    int32_t readSummaryAndTotal(int32_t& summaryValue, int32_t& total) const;

private:
    std::unique_ptr<TallyListController> tallyList_;
    std::unique_ptr<GroupTextHolder> textHolder_;

public:
    // Two owned arrays, made empty by the constructor and let go with the state; nothing adds to them.
    std::unique_ptr<Array<void*>> auxListA;
    std::unique_ptr<Array<void*>> auxListB;
    // The home screen's suggestion: copies of the suggested player and team (null when none), whether
    // each was confirmed with different contents (the team) or a different group event count (the
    // player), the seconds since the suggestion last changed, and how many group mates and teams are
    // ready for the group event.
    std::unique_ptr<SocialEntry> suggestedEntry;
    std::unique_ptr<SocialTeam> suggestedTeam;
    bool suggestedTeamChanged = false;
    bool suggestedEntryChanged = false;
    float suggestionAge = 0.0f;
    int32_t groupEventCandidates = 0;

private:
    int handleGroupMessage(MessagePtr& message, int32_t type);
    void refreshBanner();
    // The views that show the membership: the view revision grows, and the running home's screen refreshes
    // its group panel.
    void refreshGroupViews();
    void onOwnGroup(CatalogueMessage& message);
    // Offers a group list (24304, 24310) to the open paged popup's pages, then to the group popup's
    // search when that shows; true when one took it.
    bool offerGroupList(const Message& message);
    void onGroupDetails(CatalogueMessage& message);
    bool sendBattleJoin(std::unique_ptr<CatalogueMessage, MessageDeleter> message);
    bool requestPending_ = false;
    bool joinPending_ = false;
    std::unique_ptr<FieldRecord> tallyStatus_;
    int64_t memberRecordTime_ = 0;
    int64_t secondRecordTime_ = 0;
    std::unique_ptr<FieldRecord> groupStatus_;
    std::unique_ptr<GroupStatusRecord> statusRecord_;
    std::unique_ptr<FieldRecord> keptRecommended_; // the last list the server sent
    int64_t keptRecommendedAt_ = 0;                // when it arrived (seconds of now())
    std::unique_ptr<FieldRecord> shownRecommended_;
    int recommendedRequestsSent_ = 0;
    std::optional<String> lastChangedText_;
    CachedText cachedText_;
    std::unique_ptr<GroupRecord> record_;
    std::unique_ptr<FieldRecord> ownGroup_;
    int32_t ownGroupValue_ = 0;
    int32_t groupStateValue_ = 0;
    int32_t statusValue_ = 0;
    int32_t groupUpdates_ = 0;
    std::vector<FieldRecord> memberUpdates_;
    int64_t groupMessageTime_ = 0;
    std::unique_ptr<FieldRecord> searched_;
    bool searchFoundNone_ = false;
    std::optional<GroupMemberList> members_;
    std::vector<FieldRecord> statuses_;
    std::vector<FieldRecord> events_;
    std::vector<int64_t> eventsAddedAt_;
    std::vector<bool> teamFromContact_;
    std::vector<LongId> removedPendingIds_;
    int32_t pendingCount_ = 0;
    int32_t memberVersion_ = 0;
    int32_t teamVersion_ = 0;
    int32_t presenceVersion_ = 0;
    int32_t eventsAdded_ = 0;
    int32_t eventsRemoved_ = 0;
    int32_t viewRevision_ = 0;
    std::vector<std::pair<LongId, GroupPresence>> presences_;
    std::vector<LongId> listed_;
    std::function<int64_t()> clock_;
    std::function<int64_t()> tickSource_;
    std::function<int64_t()> wallClock_;
    std::function<int64_t()> homeClock_;
    GroupBannerSubjects banner_;
};

} // namespace ql
