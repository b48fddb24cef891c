#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PeerBattle.h"
#include "core/LongId.h"
#include "net/Message.h"

// The local game-server peer of the tests: it listens on 127.0.0.1 only, on an ephemeral port, serves one
// client at a time on its own thread and stops by itself when its time bound has passed.
//
// It speaks the session handshake (opening reply with its key-exchange block, log-in accepted), answers
// every keep-alive, decodes command batches, reports what it received, sends messages the test gives it
// (sealed), and serves the datagram side (the endpoint message, probe answers). A scenario selects the
// faults it plays.

namespace ql {

class FieldRecord;
class DatagramCipher;
class Message20103;
class Message20104;

enum class PeerScenario {
    kSession,       // a well-behaved server
    kFlippedTag,    // after log-in, one frame whose tag is damaged
    kWrongKey,      // the log-in answer sealed with another key
    kKillMidFrame,  // after log-in, half a frame, then the socket is closed
    kStallMidFrame, // after log-in, half a frame, then silence
    kGarbage,       // a malformed frame instead of the opening reply
    kSilent,        // no opening reply at all
    kHome,          // a well-behaved server that sends the home data (24101) after log-in
    kHomeDrop,      // as kHome, then the connection is dropped a moment after log-in
    kBattle,        // as kHome, then a moment later the battle start (20559) and its datagram endpoint (24112)
    kMaintenance,   // the first log-in is refused for maintenance (a short countdown), then as kHome
    kNewCredentials, // as kHome; after the first home data the account gets new credentials (20132)
    kMapEdit,       // as kHome, then a moment later the map editor is opened (22202)
    kLoginDrop,     // the first log-in is accepted, then the connection is dropped before any home data
                    // (after the drop delay); later log-ins are as kHome
    kTeamRoom,      // as kHome, then a moment later a team room (22150) in free picking (22151) where a
                    // teammate chooses a character (22157); the player's pick (12152) is answered (22152)
                    // and a moment later the room is closed by a server notice (22159)
    kAgeGate,       // as kHome, with the home's configuration value 15 set: the home asks for the player's age
    kHomeRoom,      // as kHome; 1.5 s after the home mode first reports its activity (14366): the home room
                    // (24124) led by the player with a teammate, then the same room with a third member, a team
                    // notice (24129), the room's search (24130) and the room's end (24125), a moment apart
    kHomeOffers,    // as kHome, with a cost entry list, a price offer and an unlocked row (PeerHomeOffers.cpp)
    kHomePresses,   // as kHome, with the cost target at its price and a graded owned row (PeerHomePresses.cpp)
    kHomeDeliveries, // as kHome; 1.5 s after the home data the player model's deliveries (makePeerModelDeliveries)
    kAccountOffer,  // as kHome; after the home data, the offer of another account (23494, kPeerOfferedAccount)
    kGroup,         // as kHome; 1.5 s after the home mode first reports its activity (14366): the group script
                    // (makePeerGroupScript, PeerGroup.cpp)
};

// The account the account-offer scenario offers.
inline constexpr LongId kPeerOfferedAccount{6, 94};

bool parsePeerScenario(const std::string& name, PeerScenario& out);

struct PeerStats {
    int connections = 0;
    int logins = 0;
    int accountsCreated = 0; // log-ins without an account, answered with a new id and token
    LongId accountId;
    std::string passToken;
    int keepAlivesAnswered = 0;
    int batches = 0;
    int commands = 0;
    std::vector<int32_t> commandTypes; // of every command received, in order
    int sealedFailures = 0; // client frames that did not open
    std::vector<int32_t> openFailureReports; // types named by received 10099s
    std::vector<int32_t> roundTripReports;   // 10107 values
    int latencyReports = 0;                  // 39001
    int32_t lastLatencySent = 0;             // of the last 39001
    int32_t lastLatencyAnswered = 0;
    int32_t lastLatencyResult = -1;
    bool lastLatencyUsedAlternative = false;
    int32_t lastLatencySocketValue = -1;
    int closingProbes = 0;                   // probes with id 0
    int datagramProbesAnswered = 0;          // 39002 -> 49002
    int datagramsRefused = 0;
    int battleInputs = 0;                    // 10555 datagrams
    int otherMessages = 0;
    bool clientClosed = false;
    int maintenanceRefusals = 0;             // 20103 with the maintenance reason
    int homeDataSent = 0;                    // 24101
    int eventListsSent = 0;                  // 49003
    int deliveriesSent = 0;                  // 24111 carrying a delivery (home scenario)
    std::vector<int32_t> eventStatusReports; // 39004 values
    std::vector<std::string> eventChoices;   // 39003 as "kind/value/eventId"
    std::vector<int32_t> batchTicks;         // tick of every command batch, in arrival order
    int battleStartsSent = 0;                // 20559
    int battleTicks = 0;                     // steps of the battle run for the client
    int battleSnapshotDatagrams = 0;         // 24109 datagrams sent (parts counted one by one)
    int battleCommandsApplied = 0;
    int32_t battleAckTick = 0;               // the newest input tick received
    bool battleFinished = false;
    int battleSeeksAnswered = 0;             // a replay's seek inputs answered (battleSeeksBack of them back)
    int battleSeeksBack = 0;
    int battleResultsSent = 0;               // 23456 after the battle
    std::vector<std::string> pushTokens;     // the token bytes of every 10113
    int deviceBattlesLeft = 0;               // 14109: answered with the home data
    std::vector<int32_t> offerAnswers;       // 14177 flags (1 takes the play-again offer), in order
    std::vector<std::string> claims;         // products of the shop-item claims (12469), each delivered
    std::vector<std::string> nativeDataBlocks; // the bytes of every 17339
    std::vector<std::string> networkReports; // 10177 at battle starts: "host network port"
    std::vector<int32_t> watchRequests;      // entry ids of the watch's entry requests (14701)
    std::vector<std::string> listRequests;   // the watch's list requests (14700): "position P refresh R"
    std::vector<int32_t> rankingRequests;    // 14403: the kind of each ranking request
    int quietFriendReports = 0;              // 10504 after the friend update
    std::vector<std::string> playerViews;    // 14302: "high-low" of each player asked for
    std::vector<std::string> playerTexts;    // 14317: "high-low text" of each text sent to a player
    std::vector<std::string> joins;          // "player N" (14104), "entry K/V" (14115) or "code TEXT" (14116)
    std::vector<std::string> advertisingIds; // 10111
    std::vector<std::string> deviceReports;  // 30000: "model | user agent | language | attribution flag"
    std::vector<std::string> battleReports;  // 14110: "outcome O, team T, placing P, N players"
    std::vector<int32_t> startRequests;      // 14355: the flag of each start request
    std::vector<std::string> statusRequests; // 12110: the player id of each ("high:low")
    std::vector<std::string> exits;          // 14101: "flagA flagB" of each battle exit
    std::vector<std::string> playerConfirms; // 14598: "high:low first second" of each
    int mapEditorsOpened = 0;                // 12107 after the peer opened the map editor (22202)
    std::vector<std::string> newMapRequests; // 12100: "mode <kind>, template <row name>, name <text>"
    std::vector<std::string> savedMaps;      // 12103: checkPeerSavedMap's line for each saved map
    std::vector<std::string> friendIds;      // 10512: the Game Center friend ids, each answered by 20105 kind 2
    std::vector<std::string> identities;     // 14212: the Game Center id of each identity, answered by 26085
    std::vector<int32_t> teamPicks;          // 12152: the character of each pick in the team room
    std::vector<std::string> purchases;      // 10150: "product transaction country receipt-bytes", each delivered (20151)
    std::vector<int32_t> ageEntries;         // the number of each age command (556) in the command batches
    std::vector<std::string> offerCommands;  // each offer-clearing command (531): "value offer"
    std::vector<std::string> textReports;    // each text report (10160): its texts joined by '|', or "malformed"
    std::vector<int32_t> requestsById;       // 14277: the id of each request, answered by 24123 with id + 1 options
    std::vector<int32_t> activityStates;     // 14361: the state of each activity report
    std::vector<std::string> activityClasses; // 14366: "class/value" of each report
    int battleRequests = 0;                  // 14106: the room asks for its battle
    std::vector<std::string> battleStartRequests; // 14103 / 14118: "14103 row R extra rows N entry I/K flags F" or "14118 kind K automatic A"
    std::vector<std::string> settingsForms;  // 14316 / 14301: "type name"
    // The account and group requests (PeerAccountRequests.cpp), each "type details".
    std::vector<std::string> accountRequests;
    // The typed and stored texts (10212 with its flag, 14600, 17683), in arrival order.
    std::vector<std::string> textRequests;
    std::vector<std::string> clientEvents;   // 10110: "name parameters-as-JSON"
    int refusalsSent = 0;                    // 20103 shaped by the test (setFirstRefusal)
};

// The account and group requests: 14303 is answered by kPeerRecommendedGroups groups (ids 9-100 on,
// names "Peer Group N"), 12160 by a page of kPeerTallyPageEntries entries with its kind and request
// number, 16939 by the share code; every one is recorded. False for another type.
constexpr int32_t kPeerRecommendedGroupsType = 24304;
constexpr int kPeerRecommendedGroups = 2;
constexpr int32_t kPeerTallyPageType = 22160;
constexpr int kPeerTallyPageEntries = 3;
// A text report carries 1 to 11 texts (the client splits its list at most ten times).
constexpr size_t kPeerMaxReportTexts = 11;
constexpr int32_t kPeerOfferCommandType = 531;
constexpr int32_t kPeerShareCodeAnswerType = 24758;
constexpr const char kPeerShareCode[] = "QL7-SHARE";
// The texts the peer hands out for the social list's (15793) and the group's (10309) requests.
constexpr const char kPeerSocialText[] = "Peer social text";
constexpr const char kPeerGroupText[] = "Peer group text";
bool handlePeerAccountRequest(Message& message, bool decoded, PeerStats& stats, std::vector<MessagePtr>& outbox);

// The list-update watch: the list (14700 -> 24700 of these ids), the entry (14701 -> 24701: the first id
// cannot be joined, the others name player (5, id), -1 names the code ROOM-7), the joins.
constexpr int32_t kWatchListRequestType = 14700;
constexpr int32_t kWatchEntryRequestType = 14701;
constexpr int32_t kJoinPlayerType = 14104;
constexpr int32_t kJoinCodeType = 14116;
// The battle code the group run joins by: answered with 24105 (reason 2), as a match that cannot start.
inline constexpr const char kPeerGroupBattleCode[] = "ABC123";
constexpr int32_t kPeerWatchEntries[] = {11, 12, 13};

constexpr int32_t kNetworkReportType = 10177;

constexpr int32_t kClaimRequestType = 12469;
constexpr int32_t kNativeDataType = 17339;
// The home command that carries the player's age (the age-gate scenario records its number).
constexpr int32_t kPeerAgeCommandType = 556;
// The notice (22159) the home scenarios send after the home data.
constexpr int32_t kPeerNoticeType = 22159;
constexpr int32_t kPeerNoticeCode = 7;

constexpr int32_t kPushTokenType = 10113;
// A start request (14355): the first one with flag 1 is answered with a start block (20161).
constexpr int32_t kStartRequestType = 14355;
constexpr int32_t kStatusRequestType = 12110;
constexpr int32_t kStartsBlockedType = 20161;
// The map editor: opened with this map value (22202), answered by 12107.
constexpr int32_t kMapEditRequestType = 22202;
constexpr int32_t kMapEditOpenedType = 12107;
constexpr int32_t kNewMapType = 12100;
constexpr int32_t kPeerMapEditValue = 47000000; // the first map row (table 47)
// The player's saved map, listed (22102) right before the editor opens: a duel map of the standard
// template with its text (header 0, an open arena with each team's three start tiles). A saved map (12103)
// is checked against the map rules and compared with it, and answered by 22103: 1 when it passes, else 0.
constexpr int32_t kSaveMapType = 12103;
constexpr int32_t kSaveMapAnswerType = 22103;
constexpr LongId kPeerMapDocumentId{9, 501};
constexpr const char* kPeerMapName = "Meadow keep";
constexpr const char* kPeerMapTemplate = "standard_pairing";
constexpr int32_t kPeerMapMode = 0;
constexpr int32_t kPeerMapHeader = 0;
std::string peerMapDocumentText();
MessagePtr makePeerMapDocumentList();
// "document H:L, header H, W x H, check C, N cells changed from the document"; `answer` the 22103 status.
std::string checkPeerSavedMap(const FieldRecord& fields, int32_t& answer);
constexpr int32_t kLeftDeviceBattleType = 14109;
// The other ways home (a watched battle, a battle of kind 1 or 2, the map editor, any other exit) are
// answered alike.
constexpr int32_t kLeftWatchedBattleType = 14107;
constexpr int32_t kLeftBattleType = 14108;
constexpr int32_t kLeftMapEditorType = 12108;
constexpr int32_t kLeftBattleOtherType = 14101; // a battle left any other way (a server notice, another exit kind)
// Friends (home scenario): the game's friend list (20105 kind 0, statuses below) and one change (20106:
// the first friend to status 4, not silent); the Game Center friend ids (10512) are answered by their records
// (20105 kind 2) and an identity (14212) by its confirmation (26085).
constexpr int32_t kPeerFriendListType = 20105;
constexpr int32_t kPeerFriendUpdateType = 20106;
constexpr int32_t kFriendIdsType = 10512;
constexpr int32_t kIdentityType = 14212;
constexpr int32_t kIdentityConfirmType = 26085;
constexpr int32_t kPeerFriendStatuses[] = {3, 4, 3};
constexpr const char* kPeerFriendNames[] = {"Pal A", "Pal B", "Pal C"};
constexpr int32_t kPeerFriendFirstValues[] = {5, 900000, 7}; // the update gives Pal A 0
MessagePtr makePeerFriendList(int32_t kind, const std::vector<std::string>& gameCenterIds);
// Rankings: a ranking request (14403) is answered by a list (24403) of the request's kind with these
// entries (ids 5-1, 5-2, 5-3), the local player outside it with its own score and rank; pressing a row
// asks for that player's view (14302, recorded).
constexpr int32_t kRankingRequestType = 14403;
constexpr int32_t kQuietFriendReportType = 10504;
constexpr int32_t kPeerRankingListType = 24403;
constexpr int32_t kPlayerViewRequestType = 14302;
constexpr int32_t kPlayerTextType = 14317;
constexpr const char* kPeerRankingNames[] = {"Ana", "Bo", "Cy"};
constexpr int32_t kPeerRankingScores[] = {3500000, 2000000, 1234567};
// The rank (table 58 ordinal) each ranked player's name carries: the client shows it as the row's icon.
constexpr int32_t kPeerRankingIcons[] = {1, 2, 0};
constexpr int32_t kPeerRankingOwnScore = 42;
constexpr int32_t kPeerRankingOwnRank = 17;
MessagePtr makePeerRankingList(int32_t kind);
// Profiles (home scenario): the list (22102) of these players (ids 6-1, 6-2, state 1), the first one's
// state and values (22107: state 5, value2 12), and a notice about the second without a text (22125).
constexpr const char* kPeerProfileNames[] = {"Eve", "Finn"};
std::vector<MessagePtr> makePeerProfileMessages();
MessagePtr makePeerFriendUpdate();
// One friend request (20199, kind 1) from player 7-30.
constexpr int32_t kPeerFriendRequestsType = 20199;
MessagePtr makePeerFriendRequests();
// The shop (home scenario): the product list (20523, texts the client keeps; they name two of the sample's
// store products of table 2); a purchase (10150) is delivered at once (20151),
// except one of kPeerRefusedProduct, which is refused (20121: its transaction, kPeerRefusalCode, and 1:
// the store may let it go).
constexpr int32_t kPeerProductListType = 20523;
constexpr int32_t kPurchaseType = 10150;
constexpr int32_t kPurchaseDeliveredType = 20151;
constexpr int32_t kPurchaseRefusedType = 20121;
constexpr const char kPeerRefusedProduct[] = "gems_small";
constexpr int32_t kPeerRefusalCode = 7;
constexpr const char* kPeerProducts[] = {"gems_small", "gems_large"};

// The team room (team-room scenario): the player (the home data's 1111-2222) and a teammate on side 0,
// an opponent on side 1; the teammate chooses the first character of table 16.
constexpr int32_t kPeerTeamRoomType = 22150;
constexpr int32_t kTeamPickType = 12152;
constexpr int32_t kPeerTeamRoomKind = 2;
constexpr int32_t kPeerPickingSeconds = 30;
inline const LongId kPeerOwnPlayerId{1111, 2222};
inline const LongId kPeerTeammateId{5, 21};
inline const LongId kPeerOpponentId{5, 22};
// The room, its free picking and the teammate's choice, in sending order.
std::vector<MessagePtr> makePeerTeamRoomOpening();
// The accepted pick of the player.
MessagePtr makePeerPickAnswer(int32_t character, int32_t pickKind);
// The server notice (22159) that ends the room.
MessagePtr makePeerRoomClosing();

// The home room (home-room scenario): room 77-1 led by the player (the home data's 1111-2222, who last
// reported activity 0) with the teammate 5-21; then the same room with 5-22 joined, the notice
// kPeerRoomNoticeCode, the search (mode kPeerRoomSearchMode), and the room's end (reason 0). Each with the
// milliseconds after the previous one.
constexpr int32_t kPeerRoomNoticeCode = 20;
constexpr int32_t kPeerRoomSearchMode = 3;
struct PeerTimedMessage {
    int32_t afterMs = 0;
    MessagePtr message;
};
std::vector<PeerTimedMessage> makePeerHomeRoomScript();

// The group scenario's script, a moment apart each: the group data (24399) with the group kPeerGroupId;
// the own group's details (24301) with kPeerGroupMembers; the team of kPeerTeammateId (24364) and
// kPeerGroupStreamEntries entries of the group's stream (24311); the same group data again; the group results
// (24333) 113 (nothing open), 114 (the event popup opens), 114 again (it is open already) and 113 (it
// closes); the ranking list of kind kPeerGroupRankingKind (24403); the player profile of kPeerTeammateId
// (24113); 114 once more (the popup stays for the player to close); and, kPeerGroupLeaveAfterMs later,
// the group data without a group.
inline const LongId kPeerGroupId{8, 31};
inline constexpr const char kPeerGroupName[] = "Peer Group";
inline const LongId kPeerGroupMembers[] = {kPeerOwnPlayerId, kPeerTeammateId, kPeerOpponentId};
inline constexpr int32_t kPeerGroupOpensEvent = 114;
inline constexpr int32_t kPeerGroupClosesEvent = 113;
inline constexpr int32_t kPeerGroupRankingKind = 3;
inline constexpr int32_t kPeerGroupLeaveAfterMs = 4000;
inline constexpr int32_t kPeerGroupStreamEntries = 2;
// The value of every group result the script sends: a time span in seconds, shown in the result's notice.
inline constexpr int32_t kPeerGroupResultSeconds = 3600;
std::vector<PeerTimedMessage> makePeerGroupScript();

// The home data the peer sends: a rich body from the sample data set's rows when the data tables are
// loaded (PeerMain loads them with --content; a test loads them before it starts the peer), else a small
// body of ids and values only.
MessagePtr makePeerHomeData();
// The home-offers scenario's changes to the home data: its cost target (price, progress and pool), the
// offer's price.
constexpr int32_t kPeerTargetPrice = 200;
constexpr int32_t kPeerTargetProgress = 120;
constexpr int32_t kPeerTargetPool = 40;
constexpr int32_t kPeerOfferPrice = 90;
constexpr int32_t kPeerLadderPrice = 120;
class Message24101;
void shapePeerHomeOffers(Message24101& home);
// The home-presses scenario's changes: the cost target's progress at its price; the player's first owned
// row graded kPeerGradeValue.
constexpr int32_t kPeerGradeValue = 1;
void shapePeerHomePresses(Message24101& home);
// The delivery the home scenario pushes after the home data (24111): kPeerDeliveryAmount of premium
// currency bought (delivery kind 14).
constexpr int32_t kPeerDeliveryAmount = 25;
MessagePtr makePeerDelivery();
// The player model's deliveries of the home-deliveries scenario, one 24111 each: 40 points of score for
// the first character, the cached row's count 9 (kept as 5), a score total of 7 (no tier: a text line),
// and the second character with everything (its rows announced).
std::vector<MessagePtr> makePeerModelDeliveries();
// The live-event list the peer sends after the home data: kPeerEventCount events, out of id order.
constexpr int kPeerEventCount = 3;
MessagePtr makePeerEventList();
// A message list (23458): one entry per letter of senders. The letter names the sender, the entry's links key
// (3, letter); a lower-case letter names the same sender as its capital and adds a sender block of the
// entry's own; '-' has neither.
MessagePtr makePeerMessageList(bool fullList, const char* senders);
// The list the home scenarios send after the home data: three groups, [A A] [B] [A].
constexpr const char* kPeerMessageListSenders = "AABA";

// The log-in refusals the peer plays (setFirstRefusal, ql-peer --refusal NAME), one or more per family of
// reason codes; each carries kPeerRefusalReason and kPeerRefusalSessionValue:
//   retry-1, retry-2     codes 1, 2 with the retry flag (and flag A)   refused-2   code 2, flag A only
//   choice               7: kPeerChoiceText, entries north and south, third text west
//   choice-one-entry     7: an empty list, third text west, reload flag clear
//   choice-without-text  7: entry north, no first text
//   server-text          8: fifth text kPeerServerText (the fourth another)
//   redirect             9: to the host kPeerRedirectHost (the peer's own)   redirect-nowhere  9: the reason text
//   maintenance-alert    10: 60 s, value B set, value C clear
//   ban, ban-flag-clear  11: fifth text kPeerBanText, with flag A and the identity / neither
//   identity-reset       13 with the identity                     identity-screen  26: value A 4, identity
//   account-record-22, account-record-23, unknown (99)
//   screen-12, screen-16, screen-18, screen-27                    the code alone
//   account-removed-24, account-removed-25                        the code alone
//   link-status          28: kPeerStatusLink… in the link fields (first text and value A set otherwise)
//   notice               29: the reason text alone
// The identity: player id kPeerRefusalPlayerId and identity text 2 kPeerRefusalPlatformText.
struct PeerRefusal {
    const char* name;
    void (*shape)(Message20103& refused);
};
std::span<const PeerRefusal> peerRefusals();
bool shapePeerRefusal(const std::string& name, Message20103& refused);
constexpr const char* kPeerRefusalReason = "refused by the peer";
constexpr int32_t kPeerRefusalSessionValue = 41;
inline const LongId kPeerRefusalPlayerId{8, 88};
constexpr const char* kPeerRefusalPlatformText = "refusal-platform";
constexpr const char* kPeerChoiceText = "Choose a server";
constexpr const char* kPeerServerText = "eu-2";
constexpr const char* kPeerRedirectHost = "127.0.0.1";
constexpr const char* kPeerBanText = "banned until May";
constexpr const char* kPeerStatusLinkText = "Update on the store";
constexpr int32_t kPeerStatusLinkKind = 2;
constexpr const char* kPeerStatusLinkTarget = "store://ql";

// A message the peer made on the thread that starts it (or hands it a message), kept as its encoded body:
// the peer's thread sends it, as often as it is asked, without reading what its fields were made of (the
// game's data tables, whose rows the home data and the deliveries name).
class PeerPreparedMessage {
public:
    PeerPreparedMessage() = default;
    // Encodes the message now (null: nothing to send).
    explicit PeerPreparedMessage(MessagePtr message);
    bool empty() const { return type_ == 0; }
    int32_t type() const { return type_; }
    // A new message of the same type, version and body (null when empty).
    MessagePtr make() const;

private:
    int32_t type_ = 0;
    int32_t service_ = 0;
    int32_t version_ = 0;
    std::vector<char> body_;
};

// What the peer answers with out of the game's data tables, made from the tables loaded when it starts:
// its thread never reads the tables, which the client in the same process may unload and make again (a
// restart, a content update) while the peer runs. Without tables the home data is the small body.
struct PeerTableAnswers {
    PeerPreparedMessage homeData;      // after each log-in, shaped by the scenario
    PeerPreparedMessage plainHomeData; // after a battle run on the device
    std::vector<PeerPreparedMessage> modelDeliveries;
    std::vector<PeerPreparedMessage> teamRoomOpening;
    std::vector<std::pair<int32_t, PeerPreparedMessage>> homeRoomScript; // (ms after the previous, message)
    PeerPreparedMessage mapDocumentList;
    int32_t battleMapRow = 0;                       // GlobalId of the battle's map row (0: none)
    std::vector<std::pair<int32_t, std::string>> templateNames; // (GlobalId, name) of the map templates
};

class PeerServer {
public:
    PeerServer(PeerScenario scenario, double seconds);
    ~PeerServer();
    PeerServer(const PeerServer&) = delete;
    PeerServer& operator=(const PeerServer&) = delete;

    // Listens on 127.0.0.1:port (0 = ephemeral) and starts serving; the bound port, or -1. What the peer
    // sends out of the data tables is made here, from the tables loaded now (PeerTableAnswers).
    int start(int port = 0);
    void stop();
    bool isRunning() const { return running_.load(); }
    int port() const { return port_; }
    int udpPort() const { return udpPort_; }

    // After log-in, announce the datagram endpoint (24112), sealed with cipher settings when asked.
    void setAnnounceDatagrams(bool announce, bool sealed);
    // After log-in, also send a probe target (49001) naming the datagram endpoint (and, with alternative,
    // the same endpoint again as the alternative). Without answerProbes the peer stays silent to probes.
    void setSendProbeTarget(int32_t requiredCount, int32_t timeoutMs = 500, int32_t budgetSeconds = 5,
                            bool alternative = false, bool answerProbes = true);
    // Runs a battle for the client over the datagram link (call before start, with datagrams announced): it
    // starts when the client's first battle input datagram names its address, steps once every tickMs,
    // sends each tick's snapshot (in parts above partBytes) with the newest input tick received, the newest
    // probe id and that probe's wait in ms, and steers the options' human player by the client's inputs.
    // False when the battle cannot be set up.
    bool setBattle(const LocalBattleOptions& options, int32_t tickMs, int32_t partBytes = 1000);
    // The battle scenario waits for the client's battle request (14103 or 14118) instead of starting the
    // battle a second after log-in (call before start).
    void setBattleOnRequest(bool onRequest) { battleOnRequest_ = onRequest; }
    // The battle is a replay the client watches (after setBattle, before start): its start names view
    // mode 2 ("b1") and the replay's last tick ("b2"), and the client's seek inputs move it. False without
    // a battle.
    bool setBattleReplay();
    // The human player's choice sent with the battle start: the emote and pin rows (GlobalIds) of its
    // selected character and its emotes' mute flag (call before start).
    void setEmoteChoice(std::vector<int32_t> emotes, std::vector<int32_t> pins, bool muted) {
        emoteChoice_ = std::move(emotes);
        pinChoice_ = std::move(pins);
        emotesMuted_ = muted;
    }
    // The skin (a table-29 row's GlobalId; 0: none) the human player's selected character wears, sent with
    // the battle start (call before start).
    void setSkinChoice(int32_t skin) { skinChoice_ = skin; }
    // The inputs the battle applied, by tick (once the battle is over, or a copy so far).
    std::vector<PeerBattle::AppliedInputs> appliedBattleInputs() const;
    // Sends a message (sealed) to the connected client from the peer's thread; its body is encoded here,
    // on the caller's thread (it may name rows of the data tables).
    void sendToClient(MessagePtr message);
    // Sends raw bytes to the connected client from the peer's thread.
    void sendRawToClient(std::vector<uint8_t> bytes);
    // Closes the connected client's socket (a server that drops the connection).
    void dropClient();
    // While held, nothing is read from the connected client: what it sends waits in the socket buffers, and
    // once they are full its writes wait too. Released, the waiting frames are read and handled in order.
    void holdReading(bool held) {
        readingHeld_.store(held);
        wake();
    }
    // Seconds after log-in at which the home-drop scenario closes the connection.
    void setDropDelay(double seconds) { dropDelaySeconds_ = seconds; }
    // Base addresses of a content update that the log-in answer names (none by default).
    void setContentAddresses(std::vector<std::string> addresses) { contentAddresses_ = std::move(addresses); }
    // Seconds of maintenance the maintenance scenario announces.
    void setMaintenanceSeconds(int seconds) { maintenanceSeconds_ = seconds; }
    // The maintenance scenario's first answer refuses with this reason code instead (10 is maintenance).
    void setFirstRefusalReason(int reason) { firstRefusalReason_ = reason; }
    // Any scenario: the first log-in is refused with the named refusal (peerRefusals; the log-ins after it
    // are answered as the scenario answers them). False for an unknown name. Call before start.
    bool setFirstRefusal(const std::string& name);
    // With setFirstRefusal: the first count log-ins are all refused so (1 by default).
    void setRefusalCount(int count) { refusalCount_ = count; }
    // Any scenario: shape adds to every log-in answer (20104) before it is sent. Call before start.
    void setLoginAnswer(std::function<void(Message20104&)> shape) { answerShape_ = std::move(shape); }

    PeerStats stats() const;
    // Polls the stats until done answers true or the time is up.
    bool waitFor(const std::function<bool(const PeerStats&)>& done, int timeoutMs) const;

private:
    struct Client;
    void run();
    void serveClient(Client& client);
    void handleFrame(Client& client, int32_t type, int32_t version, uint8_t* body, int32_t length);
    void handleDatagram();
    void takeBattleInputs(const Message& inputs, const void* from, uint32_t fromSize);
    void runBattleTick();
    void sendBattleStart(Client& client);
    bool sendDatagramTo(Message& message, const void* to, uint32_t toSize);
    bool sendSealed(Client& client, Message& message);
    bool sendRaw(Client& client, const uint8_t* bytes, size_t n);
    void afterLogin(Client& client);
    void prepareTableAnswers();
    void wake();

    PeerScenario scenario_;
    double seconds_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> dropRequested_{false};
    std::atomic<bool> readingHeld_{false};
    int listenFd_ = -1;
    int udpFd_ = -1;
    int wakeFd_ = -1; // written when the test hands the peer something to send
    int port_ = -1;
    int udpPort_ = -1;
    bool announceDatagrams_ = false;
    bool sealedDatagrams_ = false;
    int32_t probeTargetCount_ = 0; // 0: no probe target
    int32_t probeTimeoutMs_ = 500;
    int32_t probeBudgetSeconds_ = 5;
    bool probeAlternative_ = false;
    bool answerProbes_ = true;
    double dropDelaySeconds_ = 1.5;
    int maintenanceSeconds_ = 2;
    int firstRefusalReason_ = 10;
    std::string refusalName_;
    int refusalCount_ = 1;
    std::function<void(Message20104&)> answerShape_;
    std::vector<std::string> contentAddresses_;
    std::chrono::steady_clock::time_point dropAt_{};
    bool dropScheduled_ = false;
    std::chrono::steady_clock::time_point mapEditAt_{};
    bool mapEditScheduled_ = false;
    std::chrono::steady_clock::time_point modelDeliveriesAt_{};
    bool modelDeliveriesScheduled_ = false;
    std::chrono::steady_clock::time_point teamRoomAt_{};
    bool teamRoomScheduled_ = false;
    std::chrono::steady_clock::time_point roomCloseAt_{};
    bool roomCloseScheduled_ = false;
    PeerTableAnswers answers_; // made by start, read-only on the peer's thread
    std::vector<PeerTimedMessage> homeRoomScript_; // the home room's messages still to send, in order
    std::chrono::steady_clock::time_point homeRoomNextAt_{};
    uint8_t token_[10] = {};
    uint8_t cipherSettings_[80] = {};
    std::thread thread_;
    mutable std::mutex mutex_; // stats_, outbox_
    PeerStats stats_;
    std::vector<MessagePtr> outbox_;
    std::vector<std::vector<uint8_t>> rawOutbox_;
    // The battle (peer thread, after start).
    std::unique_ptr<PeerBattle> battle_;
    bool battleStartScheduled_ = false;
    bool battleOnRequest_ = false;
    std::vector<int32_t> emoteChoice_, pinChoice_;
    bool emotesMuted_ = false;
    int32_t skinChoice_ = 0;
    bool battleAnswered_ = false;
    bool resultPending_ = false;
    std::chrono::steady_clock::time_point battleStartAt_{};
    int32_t battleTickMs_ = 50;
    int32_t battlePartBytes_ = 1000;
    bool battleClientKnown_ = false;
    uint8_t battleClient_[16] = {}; // sockaddr_in of the client's datagrams
    uint32_t battleClientSize_ = 0;
    int32_t lastInputTick_ = 0;
    int32_t lastProbeId_ = 0;
    std::chrono::steady_clock::time_point probeSeenAt_{};
    std::chrono::steady_clock::time_point nextBattleTick_{};
    std::vector<PeerBattle::AppliedInputs> appliedInputs_; // guarded by mutex_
    std::unique_ptr<DatagramCipher> datagramReceive_;
    std::unique_ptr<DatagramCipher> datagramSend_;
};

} // namespace ql
