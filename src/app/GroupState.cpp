#include "app/GroupState.h"

#include "app/GroupMemberRow.h"
#include "app/PlayerRequests.h"
#include "app/ServerFloatingTexts.h"

#include <algorithm>
#include <climits>
#include <chrono>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/CellRowsGroup1.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {

using namespace group_requests;

namespace {

// Grows by one for every page request of the process.
int32_t gNextTallyRequest = 1;

std::unique_ptr<CatalogueMessage, MessageDeleter> newRequest(int32_t type) {
    return MessageManager::global() != nullptr ? makeCatalogueMessage(type) : nullptr;
}

bool send(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    MessageManager* messages = MessageManager::global();
    return message != nullptr && messages != nullptr && messages->sendMessage(MessagePtr(message.release()));
}

// The optional record of a field, or null when absent.
const FieldRecord* optional(const FieldRecord& record, const char* name) {
    const FieldValue& value = record.at(name);
    return value.present && !value.records.empty() ? &value.records.front() : nullptr;
}

} // namespace

String withoutGroupTextSeparator(const String& typed) {
    std::string text(typed.view());
    const std::string separator(kTextSeparator);
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at)) {
        text.erase(at, separator.size());
    }
    return String(text.c_str(), static_cast<int>(text.size()));
}

int32_t nextMemberRank(int32_t currentRank) {
    if (currentRank < 1 || currentRank > 4) {
        debugLog(String::format("group: no rank after rank %d", currentRank));
        return 0;
    }
    return kNextRank[currentRank - 1];
}

int32_t TallyListController::peekNextRequestNumber() { return gNextTallyRequest; }

TallyListController::TallyListController() { reset(); }

TallyListController::~TallyListController() {
    for (auto& entry : pending_) { // every waiting request deleted once, in ascending number order
        entry.second.reset();
    }
    pending_.clear();
    reset();
}

void TallyListController::reset() {
    flag_ = false;
    pending_.clear();
    status_ = Status{};
    text_ = String();
}

const PendingRequest* TallyListController::findPending(int32_t requestId) const {
    auto entry = pending_.find(requestId);
    return entry != pending_.end() ? entry->second.get() : nullptr;
}

int32_t TallyListController::requestPage(int32_t kind, int32_t value1, int32_t value2, const LongId* source,
                                         ITallyPageReceiver* receiver) {
    auto message = newRequest(kTallyPageType);
    if (message == nullptr) {
        return -1;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("kind", kind);
    if (value1 != 0) {
        fields.setNumber("value1", value1);
    }
    if (value2 != 0) {
        fields.setNumber("value2", value2);
    }
    const int32_t number = gNextTallyRequest;
    gNextTallyRequest = number == INT32_MAX ? 1 : number + 1;
    fields.setNumber("requestId", number);
    if (source != nullptr) {
        fields.setId("playerId", *source);
    }
    if (receiver == nullptr) {
        reportError("tally list: a page request without a receiver", false);
    } else {
        std::unique_ptr<PendingRequest>& entry = pending_[number];
        if (entry != nullptr) {
            reportError("tally list: the request number is registered already", false);
            entry->listener = receiver;
        } else {
            entry = std::make_unique<PendingRequest>(PendingRequest{number, receiver});
        }
    }
    send(std::move(message));
    return number;
}

bool TallyListController::deliver(const FieldRecord& page) {
    const int64_t number = page.number("requestId");
    auto entry = number >= INT32_MIN && number <= INT32_MAX ? pending_.find(static_cast<int32_t>(number))
                                                            : pending_.end();
    if (entry == pending_.end()) {
        debugLog(String::format("tally list: no receiver waits for page %lld", static_cast<long long>(number)));
        return false;
    }
    ITallyPageReceiver* receiver = entry->second->listener;
    if (receiver == nullptr) {
        pending_.erase(entry); // a request sent without a receiver: its page goes nowhere
        return false;
    }
    // The receiver may ask for more pages (or forget itself) while it reads this one: look the number up again.
    const int32_t key = entry->first;
    if (!receiver->onTallyPage(page)) {
        auto still = pending_.find(key);
        if (still != pending_.end() && still->second->listener == receiver) {
            pending_.erase(still);
        }
    }
    return true;
}

bool TallyListController::passKeyLists(MessagePtr& message) {
    PopupManager* popups = PopupManager::findInstance();
    auto* popup = popups != nullptr
                      ? dynamic_cast<PlayerConfirmPopup*>(popups->findPopupByType(player_requests::kSecondConfirmKind))
                      : nullptr;
    if (popup == nullptr || message == nullptr || popup->isClosing() || popup->isClosed()) {
        return false;
    }
    popup->takeKeyLists(std::move(message));
    return true;
}

void TallyListController::forget(ITallyPageReceiver* receiver) {
    std::erase_if(pending_, [receiver](const auto& entry) { return entry.second->listener == receiver; });
}

GroupTextHolder::GroupTextHolder() { text_ = String(); }

GroupTextHolder::~GroupTextHolder() { text_ = String(); }

GroupState& GroupState::getInstance() {
    static GroupState state;
    return state;
}

GroupState::GroupState()
    : ownedArrays{std::make_unique<Array<void*>>(), std::make_unique<Array<void*>>()} {
    tallyList_ = std::make_unique<TallyListController>();
    textHolder_ = std::make_unique<GroupTextHolder>();
}

GroupState::~GroupState() = default;

int GroupState::handleMessage(MessagePtr& message) {
    if (message == nullptr) {
        return 0;
    }
    const int32_t type = message->messageType();
    if (type != kTallyPageAnswerType && type != kTallyKeyListsType && type != kTallyValuesType && type != kTallyStatusType && type != kGroupStatusType &&
        type != kRecommendedListType && type != kSearchedListType && type != kGroupProfileType &&
        type != kMemberJoinedType && type != kMemberLeftType && type != kMemberStatusesType &&
        type != kMemberStatusRemovedType && type != kOwnGroupType && type != kGroupEventType &&
        type != kStreamListType && type != kStreamEntryType && type != kStreamEntryRemovedType &&
        type != kCachedTextAnswerType && type != kGroupUpdateType) {
        return 0;
    }
    auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get());
    if (catalogue == nullptr) {
        return 0;
    }
    switch (type) {
    case kCachedTextAnswerType:
        // Only code 1 carries the text; the other codes are results the player is told about (the
        // dispatcher's coded answers).
        if (catalogue->fields().number("code") != 1) {
            return 0;
        }
        {
            const FieldValue& text = catalogue->fields().at("text");
            cachedText_.fill(text.present ? &text.text : nullptr, now(), kCachedTextSeconds);
        }
        return 1;
    case kTallyPageAnswerType:
        tallyList_->deliver(catalogue->fields());
        return 1;
    case kTallyKeyListsType:
        if (!tallyList_->passKeyLists(message)) {
            debugLog("keyed lists: no popup of kind 114 open, dropped");
        }
        return 1;
    case kTallyValuesType: {
        // The request table's flag goes; a non-zero first value is its status's kind, the third its value.
        const FieldRecord& fields = catalogue->fields();
        tallyList_->setFlag(false);
        if (const auto kind = static_cast<int32_t>(fields.number("a")); kind != 0) {
            TallyListController::Status status = tallyList_->status();
            status.kind = kind;
            status.value1 = static_cast<int32_t>(fields.number("c"));
            status.valid = true;
            tallyList_->setStatus(status);
        }
        return 1;
    }
    case kTallyStatusType:
    case kGroupStatusType: {
        std::unique_ptr<FieldRecord>& kept = type == kTallyStatusType ? tallyStatus_ : groupStatus_;
        const FieldRecord* status = optional(catalogue->fields(), "status");
        kept = status != nullptr ? std::make_unique<FieldRecord>(*status) : nullptr;
        if (type == kTallyStatusType) {
            tallyStatusTime_ = now();
        } else {
            groupStatusTimeMs_ = now() * 1000;
            ++viewRevision_; // the status view shows the new status
        }
        return 1;
    }
    case kSearchedListType:
        searched_ = catalogue->takePayload();
        searchFoundNone_ = searched_->at("entries").records.empty();
        return 1;
    case kOwnGroupType:
        ownGroup_ = catalogue->takePayload();
        ownGroupValue_ = static_cast<int32_t>(ownGroup_->number("value"));
        ownGroupAt_ = now();
        ++viewRevision_;
        return 1;
    case kGroupUpdateType: {
        FieldRecord& fields = catalogue->fields();
        if (ownGroup_ != nullptr) {
            FieldValue& own = ownGroup_->at("ownGroup");
            if (own.present && !own.records.empty()) {
                own.records.front().record("entry").setNumber("value2", fields.number("ownValue"));
            }
        }
        groupStateValue_ = static_cast<int32_t>(fields.number("stateValue"));
        for (const FieldRecord& update : fields.at("updates").records) {
            const LongId id = update.at("id").id;
            for (FieldRecord& member : roster_) {
                if (member.at("memberId").id == id) {
                    debugLog(String::format("group update: member %d-%d", id.high, id.low));
                    // The member's presence state is the update's; the toggles shown for the member read it.
                    member.setNumber(kMemberStateField, update.number(kMemberStateUpdateField));
                    std::erase_if(memberUpdates_, [&id](const FieldRecord& held) { return held.at("id").id == id; });
                    memberUpdates_.push_back(update);
                }
            }
        }
        ++groupUpdates_;
        ++viewRevision_;
        return 1;
    }
    case kGroupProfileType: {
        // The own group's profile gives the roster; other groups' profiles are for their popup.
        FieldRecord& profile = catalogue->fields().record("profile");
        if (!getGroupId().isZero() && profile.record("entry").at("id").id == getGroupId()) {
            roster_ = profile.at("members").records;
            ++viewRevision_;
        }
        return 1;
    }
    case kMemberJoinedType:
    case kMemberLeftType: {
        FieldRecord& fields = catalogue->fields();
        if (getGroupId().isZero() || !(fields.at("groupId").id == getGroupId())) {
            return 1;
        }
        const LongId member =
            type == kMemberJoinedType ? fields.record("member").at("memberId").id : fields.at("memberId").id;
        std::erase_if(roster_, [&member](const FieldRecord& held) { return held.at("memberId").id == member; });
        if (type == kMemberJoinedType) {
            roster_.push_back(fields.record("member"));
        }
        ++viewRevision_;
        return 1;
    }
    case kMemberStatusesType: {
        FieldRecord& fields = catalogue->fields();
        if (fields.number("reset") != 0) {
            statuses_.clear();
        }
        for (FieldRecord& holder : fields.at("statuses").records) {
            const GroupMemberStatus* incoming = groupMemberStatus(holder);
            if (incoming == nullptr) {
                continue;
            }
            const auto found = std::find_if(statuses_.begin(), statuses_.end(), [incoming](FieldRecord& held) {
                const GroupMemberStatus* status = groupMemberStatus(held);
                return status != nullptr && status->id == incoming->id;
            });
            if (found != statuses_.end()) {
                *found = holder;
            } else {
                statuses_.push_back(holder);
            }
        }
        ++viewRevision_;
        return 1;
    }
    case kMemberStatusRemovedType: {
        const LongId id = catalogue->fields().at("playerId").id;
        std::erase_if(statuses_, [&id](FieldRecord& held) {
            const GroupMemberStatus* status = groupMemberStatus(held);
            return status != nullptr && status->id == id;
        });
        ++viewRevision_;
        return 1;
    }
    case kGroupEventType: {
        FieldRecord& fields = catalogue->fields();
        if (const FieldRecord* event = optional(fields, "event")) {
            events_.push_back(*event);
            eventsAddedAt_.push_back(now());
            ++eventsAdded_;
            // The player's member entry: the presence state, in it since now.
            const int64_t state = event->number(kPresenceStateField);
            GroupPresence presence;
            presence.state = state < INT32_MIN || state > INT32_MAX ? -1 : static_cast<int32_t>(state);
            presence.start = now();
            presence.flagged = event->at(kPresenceUnavailableField).number != 0;
            const LongId& player = event->at("playerId").id;
            setPresence(player.isZero() ? fields.at("playerId").id : player, presence);
        } else {
            const LongId id = fields.at("playerId").id;
            clearPresence(id);
            for (size_t i = events_.size(); i-- > 0;) {
                if (events_[i].at("playerId").id == id) {
                    events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
                    eventsAddedAt_.erase(eventsAddedAt_.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            ++eventsRemoved_;
        }
        ++viewRevision_;
        return 1;
    }
    case kStreamListType:
    case kStreamEntryType: {
        FieldRecord& fields = catalogue->fields();
        std::vector<FieldRecord> incoming;
        if (type == kStreamListType) {
            incoming = std::move(fields.at("entries").records);
        } else {
            incoming.push_back(fields.record("entry"));
        }
        for (FieldRecord& entry : incoming) {
            const int32_t kind = entry.polyType();
            if (streamMode_ == 1 && (kind == 2 || kind == 8)) {
                continue; // dropped while the list shows its first mode
            }
            stream_.push_back(std::move(entry));
            streamRemoved_.push_back(false);
        }
        ++viewRevision_;
        return 1;
    }
    case kStreamEntryRemovedType: {
        const LongId id = catalogue->fields().at("entryId").id;
        bool found = false;
        for (size_t i = 0; i < stream_.size(); ++i) {
            if (stream_[i].record("base").at("firstId").id == id) {
                streamRemoved_[i] = true;
                found = true;
            }
        }
        if (!found) {
            debugLog(String::format("group stream: no entry %d-%d to remove", id.high, id.low));
        }
        ++viewRevision_;
        return 1;
    }
    default: // the recommended groups: shown, and kept with the time of the answer
        keptRecommended_ = catalogue->takePayload();
        keptRecommendedAt_ = now();
        shownRecommended_ = std::make_unique<FieldRecord>(*keptRecommended_);
        requestPending_ = false;
        return 1;
    }
}

const FieldRecord* GroupState::memberUpdate(const LongId& member) const {
    for (const FieldRecord& update : memberUpdates_) {
        if (update.at("id").id == member) {
            return &update;
        }
    }
    return nullptr;
}

int32_t GroupState::streamEntryCount() const {
    return static_cast<int32_t>(std::count(streamRemoved_.begin(), streamRemoved_.end(), false));
}

int32_t GroupState::tallyStageId() const {
    const FieldRecord* stage = tallyStatus_ != nullptr ? optional(*tallyStatus_, "stage") : nullptr;
    return stage != nullptr ? static_cast<int32_t>(stage->number("stageId")) : 0;
}

int32_t GroupState::groupStatusRecordId() const {
    const FieldRecord* first = groupStatus_ != nullptr ? optional(*groupStatus_, "first") : nullptr;
    return first != nullptr ? static_cast<int32_t>(first->number("a")) : 0;
}

bool GroupState::sendTallyStageRequest() {
    auto message = newRequest(kTallyStageRequestType);
    if (message != nullptr) {
        message->fields().setNumber("recordId", tallyStageId());
    }
    return send(std::move(message));
}

bool GroupState::sendGroupStatusRequest(bool followUp) {
    auto message = newRequest(followUp ? kStatusFollowUpType : kStatusRequestType);
    if (message != nullptr) {
        message->fields().setNumber("recordId", groupStatusRecordId());
    }
    return send(std::move(message));
}

bool GroupState::requestRecommendedGroups(bool force) {
    std::unique_ptr<FieldRecord> kept = std::move(keptRecommended_);
    if (!force && kept != nullptr && now() - keptRecommendedAt_ < kRecommendedListSeconds) {
        // Shown again from the kept list, which keeps the time of the server's answer.
        shownRecommended_ = std::make_unique<FieldRecord>(*kept);
        keptRecommended_ = std::move(kept);
        return true;
    }
    shownRecommended_.reset();
    if (!send(newRequest(kRecommendedRequestType))) {
        return false;
    }
    ++recommendedRequestsSent_;
    requestPending_ = true;
    return true;
}

bool GroupState::sendQuickMessage(const GameData* row, int32_t value) {
    if (row == nullptr || row->getTableId() != kQuickMessageTable ||
        !static_cast<const Table40Data*>(row)->isKind3Or8()) {
        return false;
    }
    auto message = newRequest(kGroupQuickMessageType);
    if (message == nullptr) {
        return false;
    }
    message->fields().setNumber("row", row->getGlobalId());
    message->fields().setNumber("value", value);
    return send(std::move(message));
}

bool GroupState::sendTypedText(const String& typed) {
    const String text = withoutGroupTextSeparator(typed);
    if (text.isEmpty()) {
        return false;
    }
    auto message = newRequest(kGroupTextType);
    if (message != nullptr) {
        message->fields().setText("text", text);
    }
    if (!send(std::move(message))) {
        return false;
    }
    textHolder_->setText(text);
    return true;
}

bool GroupState::sendGroupJoin(const LongId& group, const String& name) {
    auto message = newRequest(kGroupJoinType);
    if (message != nullptr) {
        message->fields().setId("groupId", group);
        message->fields().setText("groupName", name);
    }
    return send(std::move(message));
}

bool GroupState::sendBattleJoin(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    if (joinPending_) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedOrEnglish(kJoinPendingKey, "A join request is already on its way."));
        }
        return false;
    }
    if (message == nullptr) {
        return false;
    }
    joinPending_ = true;
    ModeManager* modes = getModeManager();
    if (auto* home = static_cast<HomeMode*>(modes != nullptr ? modes->currentHomeMode() : nullptr);
        home != nullptr && home->isReady()) {
        home->setLogicStopped(true); // its commands so far go first
    }
    return send(std::move(message));
}

bool GroupState::joinPlayerBattle(const LongId& player) {
    auto message = newRequest(kJoinPlayerBattleType);
    if (message != nullptr) {
        message->fields().setId("targetId", player);
        message->fields().setNumber("fromListState", 0);
    }
    return sendBattleJoin(std::move(message));
}

bool GroupState::joinEntryBattle(int64_t entryKey, int64_t entryValue) {
    auto message = newRequest(kJoinEntryBattleType);
    if (message != nullptr) {
        message->fields().setNumber("entryKey", entryKey);
        message->fields().setNumber("entryValue", entryValue);
    }
    return sendBattleJoin(std::move(message));
}

bool GroupState::joinBattleByText(const String& text) {
    auto message = newRequest(kJoinTextBattleType);
    if (message != nullptr) {
        message->fields().setText("text", text);
    }
    return sendBattleJoin(std::move(message));
}

GroupState::JoinOutcome GroupState::joinGroup(const LongId& group, const String& name) {
    if (group.isZero()) {
        return JoinOutcome::NotSent;
    }
    const LongId own = getGroupId();
    if (own.isZero()) {
        return sendGroupJoin(group, name) ? JoinOutcome::Sent : JoinOutcome::NotSent;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (own == group) {
        if (popups != nullptr) {
            popups->showFloatingText(localizedOrEnglish("TID_GROUP_JOIN_SAME", "You are in this group already"));
        }
        return JoinOutcome::SameGroup;
    }
    if (popups == nullptr) {
        return JoinOutcome::NotSent;
    }
    const String question = localizedOrEnglish("TID_GROUP_JOIN_SWITCH", "Leave your group and join <NAME>?")
                                .replace(String("<NAME>"), name);
    popups->showPopup(std::make_unique<QuestionPopup>(name, question, [group, name] {
                          GroupState::getInstance().sendGroupJoin(group, name);
                      }),
                      true);
    return JoinOutcome::Asked;
}

bool GroupState::sendMemberRankChange(const LongId& member, int32_t currentRank) {
    const int32_t rank = nextMemberRank(currentRank);
    auto message = newRequest(kMemberRankType);
    if (message != nullptr) {
        message->fields().setId("memberId", member);
        message->fields().setNumber("rank", rank);
    }
    return send(std::move(message));
}

bool GroupState::sendOfferAnswer(const LongId& offeringPlayer, int buttonIndex) {
    if (buttonIndex != 0 && buttonIndex != 1) {
        return false;
    }
    auto message = newRequest(kOfferAnswerType);
    if (message != nullptr) {
        message->fields().setId("playerId", offeringPlayer);
        message->fields().setNumber("accept", buttonIndex == 0 ? 1 : 0);
    }
    return send(std::move(message));
}

bool GroupState::sendChangedText(const String& text, int32_t value1) {
    if (lastChangedText_.has_value() && *lastChangedText_ == text) {
        return false;
    }
    auto message = newRequest(kChangedTextType);
    if (message != nullptr) {
        message->fields().setText("text", text);
        message->fields().setNumber("value1", value1);
    }
    if (!send(std::move(message))) {
        return false;
    }
    lastChangedText_ = text;
    return true;
}

int32_t GroupState::getOwnGroupEntryDelta() const {
    if (record_ == nullptr) {
        return 0;
    }
    const int64_t delta = int64_t{record_->entryValue} - record_->referenceValue;
    return static_cast<int32_t>(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
}


void GroupState::setPresence(const LongId& id, const GroupPresence& presence) {
    for (auto& entry : presences_) {
        if (entry.first == id) {
            entry.second = presence;
            return;
        }
    }
    presences_.emplace_back(id, presence);
}

void GroupState::clearPresence(const LongId& id) {
    std::erase_if(presences_, [&id](const auto& entry) { return entry.first == id; });
}

const GroupPresence* GroupState::findPresence(const LongId& id) const {
    for (const auto& entry : presences_) {
        if (entry.first == id) {
            return &entry.second;
        }
    }
    return nullptr;
}

bool GroupState::hasMember(const LongId& player) const {
    return std::any_of(roster_.begin(), roster_.end(),
                       [&player](const FieldRecord& member) { return member.at("memberId").id == player; });
}

const GroupPresence* GroupState::getMemberRecord() const {
    for (const auto& entry : presences_) {
        if (isOwnPlayerId(entry.first)) {
            return &entry.second;
        }
    }
    return nullptr;
}

bool GroupState::isListed(const LongId& id) const {
    for (const LongId& listed : listed_) {
        if (listed == id) {
            return true;
        }
    }
    return false;
}

int64_t GroupState::now() const {
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace ql
