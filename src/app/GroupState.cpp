#include "app/GroupState.h"

#include "app/ChatPanels.h"

#include "app/GroupMemberRow.h"
#include "app/GroupViews.h"
#include "app/ChatPanelSlot.h"
#include "app/PlayerRequests.h"
#include "app/ServerFloatingTexts.h"

#include <algorithm>
#include <climits>
#include <chrono>

#include "app/HomeMode.h"
#include "app/KeyListsTaker.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/LazyPanel.h"
#include "app/PlayerStatusCache.h"
#include "app/ModeManager.h"
#include "app/SocialList.h"
#include "core/Calendar.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table25Data.h"
#include "home/HomeClock.h"
#include "data/GameData.h"
#include "data/rows/CellRowsGroup1.h"
#include "home/HomeModel.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/MessageManager.h"
#include "ui/PagedPopup.h"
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

// The open popup of the kind as the interface (null without a popup manager, a popup of the kind, or when
// that popup is another class).
template <class I>
I* findGroupView(int kind) {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<I>(popups->findPopupByType(kind)) : nullptr;
}

void showCentredText(const String& text) {
    if (PopupManager* popups = PopupManager::findInstance(); popups != nullptr && !text.isEmpty()) {
        popups->showFloatingTextCentred(text);
    }
}

} // namespace

IGroupPopup* findGroupPopup() { return findGroupView<IGroupPopup>(group_views::kGroupPopupKind); }

void offerToGroupPopup(const Message& message) {
    IGroupPopup* group = findGroupPopup();
    if (group == nullptr) {
        return;
    }
    if (PagedPopup* pages = findPagedPopup()) {
        pages->handleMessage(message);
    }
    if (TabPage* page = group->currentPage()) {
        page->handleMessage(message);
    }
}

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
    Popup* open = popups != nullptr && message != nullptr ? popups->findPopupByType(group_requests::kKeyListsPopupKind) : nullptr;
    IKeyListsTaker* taker = queryPopupInterface<IKeyListsTaker>(open);
    if (taker == nullptr) {
        return false;
    }
    taker->takeKeyLists(std::move(message));
    return true;
}

void TallyListController::forget(ITallyPageReceiver* receiver) {
    std::erase_if(pending_, [receiver](const auto& entry) { return entry.second->listener == receiver; });
}

GroupTextHolder::GroupTextHolder() { text_ = String(); }

GroupTextHolder::~GroupTextHolder() { text_ = String(); }

namespace {
std::unique_ptr<GroupState> gGroupState;
} // namespace

GroupState& GroupState::getInstance() {
    if (gGroupState == nullptr) {
        gGroupState = std::make_unique<GroupState>();
    }
    return *gGroupState;
}

void GroupState::deleteInstance() { gGroupState.reset(); }

GroupState* GroupState::findInstance() { return gGroupState.get(); }

GroupState::GroupState()
    : auxListA(std::make_unique<Array<void*>>()), auxListB(std::make_unique<Array<void*>>()) {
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
        type != kCachedTextAnswerType && type != kGroupUpdateType && type != kGroupDetailsType &&
        type != kGroupStreamEventType && type != kPlayerProfileType) {
        return 0;
    }
    if (dynamic_cast<CatalogueMessage*>(message.get()) == nullptr) {
        return 0;
    }
    const int handled = handleGroupMessage(message, type);
    switch (type) {
    case kTallyStatusType:
    case kGroupDetailsType:
    case kMemberJoinedType:
    case kMemberLeftType:
    case kGroupUpdateType:
    case kOwnGroupType:
    case kMemberStatusesType:
    case kMemberStatusRemovedType:
        refreshBanner();
        break;
    default:
        break;
    }
    return handled;
}

void GroupState::refreshBanner() {
    auto member = group_banner::memberOf(tallyStatus_.get(), members(), getGroupId());
    const bool memberChanged = (member == nullptr) != (banner_.member == nullptr) ||
                               (member != nullptr && !(*member == *banner_.member));
    if (memberChanged) {
        banner_.member = std::move(member);
        banner_.memberNew = banner_.member != nullptr;
    }
    auto event = group_banner::eventOf(statuses_);
    const bool eventChanged = (event == nullptr) != (banner_.event == nullptr) ||
                              (event != nullptr && !(*event == *banner_.event));
    if (eventChanged) {
        banner_.event = std::move(event);
        banner_.eventNew = banner_.event != nullptr;
    }
    banner_.freePlaces = group_banner::hasFreePlaces(statuses_);
}

int GroupState::handleGroupMessage(MessagePtr& message, int32_t type) {
    auto* catalogue = static_cast<CatalogueMessage*>(message.get());
    switch (type) {
    case kCachedTextAnswerType:
        // Only code 1 carries the text; the other codes are results the player is told about in the
        // middle of the screen (codes 3, 4 and 5 each their own text, every other code that of code 2).
        if (const int64_t code = catalogue->fields().number("code"); code != 1) {
            showCentredText(codedAnswerFloatingText(kCachedTextAnswerType, code == 3 || code == 4 || code == 5 ? static_cast<int32_t>(code) : 2));
            return 1;
        }
        {
            FieldValue& text = catalogue->fields().at("text");
            if (text.present) {
                setSharePayload(text.text);
                text.text = String();
                text.present = false;
            } else {
                cachedText_.fill(nullptr, homeSeconds(), 0);
            }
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
        IGroupRecordViews* views = findGroupView<IGroupRecordViews>(group_views::kRecordPopupKind);
        if (type == kTallyStatusType) {
            memberRecordTime_ = ticks();
            if (views != nullptr) {
                views->onMemberRecordChanged();
            }
        } else {
            secondRecordTime_ = ticks();
            ++viewRevision_; // the status view shows the new status
            if (views != nullptr) {
                views->onSecondRecordChanged();
            }
        }
        return 1;
    }
    case kSearchedListType:
        offerGroupList(*message);
        searched_ = catalogue->takePayload();
        searchFoundNone_ = searched_->at("entries").records.empty();
        return 1;
    case kOwnGroupType:
        onOwnGroup(*catalogue);
        return 1;
    case kGroupDetailsType:
        onGroupDetails(*catalogue);
        return 1;
    case kPlayerProfileType:
        updatePlayerStatus(findPlayerStatusCache(), catalogue->fields().record("details"));
        // The profile popup waiting for this player keeps the message.
        if (auto* taker = findGroupView<IProfileMessageTaker>(group_views::kProfilePopupKind);
            taker != nullptr && taker->takeProfileMessage(message)) {
            return 2;
        }
        if (PagedPopup* pages = findPagedPopup()) {
            return pages->handleMessage(*message);
        }
        return 1;
    case kGroupStreamEventType: {
        // Codes 1 and 2 are for the open paged popup's pages; what none of them takes (and every other
        // code) goes on to the dispatcher, which builds the ranking panel from it.
        const int64_t code = catalogue->fields().number("listKind");
        PagedPopup* pages = code == 1 || code == 2 ? findPagedPopup() : nullptr;
        return pages != nullptr && pages->handleMessage(*message) == 2 ? 2 : 0;
    }
    case kGroupUpdateType: {
        FieldRecord& fields = catalogue->fields();
        if (ownGroup_ != nullptr) {
            FieldValue& own = ownGroup_->at("ownGroup");
            if (own.present && !own.records.empty()) {
                own.records.front().record("entry").setNumber("value2", fields.number("ownValue"));
            }
        }
        groupStateValue_ = static_cast<int32_t>(fields.number("stateValue"));
        statusValue_ = groupStateValue_;
        if (PagedPopup* pages = findPagedPopup()) {
            pages->handleMessage(*message);
        }
        offerToGroupPopup(*message);
        for (const FieldRecord& update : fields.at("updates").records) {
            const LongId id = update.at("id").id;
            if (!findMember(id)) {
                continue;
            }
            debugLog(String::format("group update: member %d-%d", id.high, id.low));
            // On the wire the block is F, E, D: the count, the limit and the used events.
            const FieldValue& details = update.at("details");
            const FieldRecord* block = details.present && !details.records.empty() ? &details.records.front() : nullptr;
            const auto value = [block](const char* name) {
                return block != nullptr ? static_cast<int32_t>(block->number(name)) : 0;
            };
            updateMembers(id, static_cast<int32_t>(update.number(kMemberStateUpdateField)),
                          static_cast<int32_t>(update.number("valueB")), value("detailC"), block != nullptr,
                          value("detailB"), value("detailA"));
            std::erase_if(memberUpdates_, [&id](const FieldRecord& held) { return held.at("id").id == id; });
            memberUpdates_.push_back(update);
        }
        ++groupUpdates_;
        ++memberVersion_;
        ++viewRevision_;
        return 1;
    }
    case kGroupProfileType:
        // For the group popup, which shows any group's details; the member list comes with 24301.
        offerToGroupPopup(*message);
        return 1;
    case kMemberJoinedType:
    case kMemberLeftType: {
        offerToGroupPopup(*message);
        FieldRecord& fields = catalogue->fields();
        if (!isOwnGroup(fields.at("groupId").id)) {
            return 1;
        }
        if (type == kMemberJoinedType) {
            if (members_) {
                FieldRecord& member = fields.record("member");
                removeMember(member.at("memberId").id);
                members_->emplace_back(std::move(member));
                member.reset();
                ++memberVersion_;
            }
        } else {
            removeMember(fields.at("memberId").id);
            ++memberVersion_;
        }
        ++viewRevision_;
        return 1;
    }
    case kMemberStatusesType: {
        FieldRecord& fields = catalogue->fields();
        if (fields.number("reset") != 0) {
            clearStreamEntries();
        }
        for (FieldRecord& holder : fields.at("statuses").records) {
            putStreamEntry(std::move(holder));
        }
        fields.at("statuses").records.clear();
        ++viewRevision_;
        return 1;
    }
    case kMemberStatusRemovedType:
        removeStreamEntries(catalogue->fields().at("playerId").id);
        ++viewRevision_;
        return 1;
    case kGroupEventType: {
        FieldRecord& fields = catalogue->fields();
        FieldValue& event = fields.at("event");
        if (event.present && !event.records.empty()) {
            FieldRecord presence = std::move(event.records.front());
            event.records.clear();
            event.present = false;
            if (presence.at("playerId").id.isZero()) {
                presence.setId("playerId", fields.at("playerId").id);
            }
            putPendingEntry(std::move(presence));
        } else if (removePendingEntry(fields.at("playerId").id)) {
            ++presenceVersion_;
            ++eventsRemoved_;
        }
        ++viewRevision_;
        return 1;
    }
    case kStreamListType:
    case kStreamEntryType: {
        // The entries go to the first lazy panel's stream list; without that panel they stay in the
        // message and go with it.
        LazyPanel* panel = getLazyPanelA();
        LazyStreamList* list = panel != nullptr ? panel->getTeamPart() : nullptr;
        if (list == nullptr) {
            debugLog("group stream: no stream list to take the entries");
            return 1;
        }
        FieldRecord& fields = catalogue->fields();
        auto* chat = dynamic_cast<ChatPanelBase*>(panel);
        if (type == kStreamListType) {
            FieldValue& entries = fields.at("entries");
            for (FieldRecord& entry : entries.records) {
                if (chat != nullptr) {
                    chat->receiveEntry(entry);
                }
                list->addItem(std::move(entry));
            }
            entries.records.clear();
            entries.present = false;
        } else {
            FieldValue& entry = fields.at("entry");
            if (!entry.records.empty()) {
                if (chat != nullptr) {
                    chat->receiveEntry(entry.records.front());
                }
                list->addItem(std::move(entry.records.front()));
                entry.records.clear();
            }
        }
        ++viewRevision_;
        return 1;
    }
    case kStreamEntryRemovedType: {
        LazyPanel* panel = getLazyPanelA();
        if (LazyStreamList* list = panel != nullptr ? panel->getTeamPart() : nullptr) {
            list->removeItem(catalogue->fields().at("entryId").id);
            if (auto* chat = dynamic_cast<ChatPanelBase*>(panel); chat != nullptr && chat->isBuilt()) {
                chat->chatList().removeEntry(catalogue->fields().at("entryId").id);
            }
            ++viewRevision_;
        }
        return 1;
    }
    default: // the recommended groups: shown, and kept with the time of the answer
        offerGroupList(*message);
        keptRecommended_ = catalogue->takePayload();
        keptRecommendedAt_ = now();
        shownRecommended_ = std::make_unique<FieldRecord>(*keptRecommended_);
        requestPending_ = false;
        return 1;
    }
}

bool GroupState::offerGroupList(const Message& message) {
    // The open paged popup's pages hear a group list first, then the group popup's search when it shows
    // it; the state keeps its copy either way.
    if (PagedPopup* pages = findPagedPopup(); pages != nullptr && pages->handleMessage(message) == 2) {
        return true;
    }
    IGroupPopup* group = findGroupPopup();
    if (group == nullptr || !group->showsSearchPanel()) {
        return false;
    }
    group->forwardGroupListMessage(message);
    return true;
}

const FieldRecord* GroupState::memberUpdate(const LongId& member) const {
    for (const FieldRecord& update : memberUpdates_) {
        if (update.at("id").id == member) {
            return &update;
        }
    }
    return nullptr;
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

bool GroupState::requestGroupAction(bool force) {
    if (force) {
        cachedText_.clear();
    }
    return requestCachedText();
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

namespace {

// The group entry of a 24399's own-group record (null when it carries none).
const FieldRecord* ownGroupEntry(const FieldRecord& groupData) {
    const FieldRecord* own = optional(groupData, "ownGroup");
    if (own == nullptr) {
        return nullptr;
    }
    const FieldValue& entry = own->at("entry");
    return entry.records.empty() ? nullptr : &entry.records.front();
}

// Whether a 24399 puts the player in a group: its own-group record has an id.
bool namesAGroup(const FieldRecord* groupData) {
    const FieldRecord* entry = groupData != nullptr ? ownGroupEntry(*groupData) : nullptr;
    return entry != nullptr && !entry->at("id").id.isZero();
}

// The id a team or a presence record is known by.
const LongId* teamId(FieldRecord& team) {
    const GroupMemberStatus* status = groupMemberStatus(team);
    return status != nullptr ? &status->id : nullptr;
}

} // namespace

void GroupState::onOwnGroup(CatalogueMessage& message) {
    // The group popup hears the message first and rebuilds from the state below.
    offerToGroupPopup(message);
    const bool hadMessage = ownGroup_ != nullptr;
    const bool hadGroup = namesAGroup(ownGroup_.get());
    ownGroup_ = message.takePayload();
    ownGroupValue_ = static_cast<int32_t>(ownGroup_->number("value"));
    statusValue_ = ownGroupValue_;
    groupMessageTime_ = ticks();
    const bool hasGroup = namesAGroup(ownGroup_.get());
    const bool left = hadMessage && hadGroup && !hasGroup;
    const bool joined = hadMessage && !hadGroup && hasGroup;
    if (joined) {
        if (PagedPopup* pages = findPagedPopup()) {
            pages->close();
        }
    }
    refreshGroupViews();
    if (left || joined) {
        // The group's stream goes with the group (left); the first lazy panel's list starts again.
        LazyPanel* panel = getLazyPanelA();
        if (LazyStreamList* list = panel != nullptr ? panel->getTeamPart() : nullptr) {
            if (left) {
                list->clear();
            }
            list->reset();
        }
        if (left) {
            clearOwnerStreamList(panel);
        }
    }
    if (left) {
        clearMembers();
    }
}

void GroupState::refreshGroupViews() {
    ++viewRevision_;
    if (PopupManager::findInstance() != nullptr) {
        if (IGroupPopup* group = findGroupPopup()) {
            group->setContent(false);
        }
        // The chat popup's tabs: which tab and parts show depends on the membership.
        if (ChatTabPanel* tabs = findChatTabPanel(); tabs != nullptr && tabs->onRefresh) {
            tabs->onRefresh();
        }
        if (auto* records = findGroupView<IGroupRecordViews>(group_views::kRecordPopupKind)) {
            records->refreshPopup103();
        }
    }
    ModeManager* modes = getModeManager();
    auto* home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    if (holder != nullptr && holder->homeScreen != nullptr) {
        holder->homeScreen->refreshGroupPanel();
    }
}

void GroupState::onGroupDetails(CatalogueMessage& message) {
    const bool own = group_details::isOwnGroup(message);
    std::unique_ptr<GroupInfoRecord> info = group_details::takeInfo(message);
    if (IGroupPopup* group = findGroupPopup()) {
        if (auto copy = info->clone()) {
            group->showGroupInfo(std::move(copy));
        }
    }
    if (own) {
        clearMembers();
        members_ = info->takeMembers();
        ++memberVersion_;
        ++viewRevision_;
        return;
    }
    // Another group's details: the popup shown before joining a group and the open paged popup's pages
    // show them from copies.
    if (auto* join = findGroupView<IGroupJoinPopup>(group_views::kGroupJoinPopupKind)) {
        if (auto copy = info->clone()) {
            join->showGroupInfo(std::move(copy));
        }
    }
    if (PagedPopup* pages = findPagedPopup()) {
        auto copy = group_details::makeDetailsMessage(false, *info);
        pages->handleMessage(*copy);
    }
}

bool GroupState::findMember(const LongId& player) const {
    return members_ && std::any_of(members_->begin(), members_->end(),
                                   [&player](const GroupMember& member) { return member.id() == player; });
}

void GroupState::updateMembers(const LongId& id, int32_t a, int32_t b, int32_t f, bool flag, int32_t e, int32_t d) {
    if (!members_) {
        return;
    }
    for (GroupMember& member : *members_) {
        if (member.id() == id) {
            member.applyUpdate(a, b, flag, d, e, f);
        }
    }
}

void GroupState::removeMember(const LongId& id) {
    if (members_) {
        std::erase_if(*members_, [&id](const GroupMember& member) { return member.id() == id; });
    }
}

void GroupState::putStreamEntry(FieldRecord team) {
    ++teamVersion_;
    const LongId* id = teamId(team);
    if (id != nullptr) {
        for (FieldRecord& held : statuses_) {
            const LongId* heldId = teamId(held);
            if (heldId != nullptr && *heldId == *id) {
                held = std::move(team);
                return;
            }
        }
    }
    statuses_.push_back(std::move(team));
}

void GroupState::removeStreamEntries(const LongId& id) {
    ++teamVersion_;
    std::erase_if(statuses_, [&id](FieldRecord& held) {
        const LongId* heldId = teamId(held);
        return heldId != nullptr && *heldId == id;
    });
}

void GroupState::clearStreamEntries() {
    ++teamVersion_;
    statuses_.clear();
}

bool GroupState::hasNewStreamEntries(const LongId* groupId) const {
    if (groupId == nullptr || !isOwnGroup(*groupId)) {
        return false;
    }
    const HomeModel* model = currentHomeModel();
    if (model == nullptr || model->getIntValue(kStreamSeenKey, 0) == 1) {
        return false;
    }
    return std::any_of(statuses_.begin(), statuses_.end(), [](const FieldRecord& held) {
        const GroupMemberStatus* status = groupMemberStatus(const_cast<FieldRecord&>(held));
        return status != nullptr && status->c == kOpenTeamState;
    });
}

void GroupState::putPendingEntry(FieldRecord presence) {
    ++teamVersion_;
    ++presenceVersion_;
    const LongId id = presence.at("playerId").id;
    dropPendingEntries(id);
    // The player's member entry: the presence state, in it since now.
    const int64_t state = presence.number(kPresenceStateField);
    GroupPresence entry;
    entry.state = state < INT32_MIN || state > INT32_MAX ? -1 : static_cast<int32_t>(state);
    entry.start = now();
    entry.flagged = presence.at(kPresenceUnavailableField).number != 0;
    setPresence(id, entry);
    const FieldValue& team = presence.at("status");
    teamFromContact_.push_back(team.present && !team.records.empty());
    events_.push_back(std::move(presence));
    eventsAddedAt_.push_back(wallSeconds());
    ++eventsAdded_;
    ++pendingCount_;
}

bool GroupState::dropPendingEntries(const LongId& id) {
    ++teamVersion_;
    bool removed = false;
    for (size_t i = events_.size(); i-- > 0;) {
        if (events_[i].at("playerId").id == id) {
            events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
            eventsAddedAt_.erase(eventsAddedAt_.begin() + static_cast<std::ptrdiff_t>(i));
            teamFromContact_.erase(teamFromContact_.begin() + static_cast<std::ptrdiff_t>(i));
            --pendingCount_;
            removed = true;
        }
    }
    return removed;
}

bool GroupState::removePendingEntry(const LongId& id) {
    size_t held = 0;
    for (const FieldRecord& presence : events_) {
        held += presence.at("playerId").id == id ? 1 : 0;
    }
    for (size_t i = 0; i < held; ++i) {
        removedPendingIds_.push_back(id);
    }
    clearPresence(id);
    return dropPendingEntries(id);
}

LongId GroupState::getGroupId() const {
    const FieldRecord* entry = getGroupRecord();
    return entry != nullptr ? entry->at("id").id : LongId();
}

const FieldRecord* GroupState::getGroupRecord() const {
    return ownGroup_ != nullptr ? ownGroupEntry(*ownGroup_) : nullptr;
}

int32_t GroupState::getGroupRowId() const {
    const FieldRecord* own = ownGroup_ != nullptr ? optional(*ownGroup_, "ownGroup") : nullptr;
    return own != nullptr ? static_cast<int32_t>(own->number("row")) : 0;
}

const GameData* GroupState::getGroupRow() const {
    const int32_t id = getGroupRowId();
    return id != 0 ? DataTables::findRowByGlobalId(id) : nullptr;
}

namespace {

const Table25Data* roleRow(const GameData* row) {
    return row != nullptr && row->getTableId() == group_requests::kGroupRoleTable ? dynamic_cast<const Table25Data*>(row) : nullptr;
}

} // namespace

bool GroupState::mayManage() const {
    const Table25Data* role = roleRow(getGroupRow());
    return role != nullptr && role->mayManage();
}

bool GroupState::mayEdit() const {
    const Table25Data* role = roleRow(getGroupRow());
    return role != nullptr && role->mayEdit();
}

bool GroupState::mayShare() const {
    const Table25Data* role = roleRow(getGroupRow());
    return role != nullptr && role->mayShare();
}

const GroupPresence* GroupState::getOwnPresence() const {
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

void GroupState::setSharePayload(const String& text) {
    DataTable09* settings = DataTable09::getRegistered();
    const int64_t validity = settings != nullptr
                                 ? settings->getIntSetting(String(kShareValiditySetting), static_cast<int32_t>(kCachedTextSeconds))
                                 : kCachedTextSeconds;
    cachedText_.fill(&text, homeSeconds(), validity);
}

int64_t GroupState::homeSeconds() const { return homeClock_ ? homeClock_() : currentAdjustedCount(); }

int64_t GroupState::ticks() const { return tickSource_ ? tickSource_() : getTimeTicks(); }

int64_t GroupState::wallSeconds() const { return wallClock_ ? wallClock_() : currentTimeSeconds(); }

int64_t GroupState::now() const {
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace ql
