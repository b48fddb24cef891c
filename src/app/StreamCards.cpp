/*
 * Turns stream entries into the cards of a chat list. createStreamCard picks the card class from
 * the entry's type and, for quick messages, from the kind of its table-40 row; the card is empty
 * until its setEntry runs. setEntry typically loads a clip on the first call, hands the entry to
 * StreamCard::setEntry, fills the clip from the stored entry and records the height. update then
 * follows state that changes from frame to frame, and press handles the buttons. Popups and pages
 * come from the builders in the shared StreamCardViews, so without those a press opens nothing.
 */
#include "app/StreamCards.h"

#include <algorithm>
#include <utility>

#include "app/GroupMemberRow.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "core/LocalizedText.h"
#include "core/DecimalInt.h"
#include "core/Log.h"
#include "core/TextUtilities.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/ThemeEntry.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "home/PayloadRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "ui/AvatarView.h"
#include "ui/ChatBubble.h"
#include "ui/TextField.h"
#include "ui/PartsAnimator.h"
#include "ui/WidgetScreens.h"
#include "data/rows/Table52Data.h"
#include "ui/PagedPopup.h"
#include "ui/Popup.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {
// A field the entry does not carry reads as 0, so callers cannot tell a missing number from a
// stored 0.
int64_t number(const FieldRecord& entry, const char* name) {
    return entry.indexOf(name) >= 0 ? entry.at(name).number : 0;
}

String text(const FieldRecord& entry, const char* name) {
    return entry.indexOf(name) >= 0 ? entry.at(name).text : String();
}

// A missing field gives a default LongId rather than an error.
LongId otherId(const FieldRecord& entry) {
    return entry.indexOf("otherId") >= 0 ? entry.at("otherId").id : LongId();
}

// Used to pick a clip by whether the own player sent the entry, so the entry must still hold its
// sender: callers ask before they move it away.
const char* ownOrOther(const FieldRecord& entry, const char* own, const char* other) {
    return isOwnPlayerId(stream_entry::sender(entry)) ? own : other;
}

// Configuration value 17 of the running home (0 outside the home mode).
bool confirmConfigOn() {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    // Only the value 1 switches it on; other values, like a missing context, count as off.
    return context != nullptr && context->getConfigValue(stream_cards::kConfirmConfig, 0) == 1;
}

// Without a popup manager the message is dropped silently. The centred form and the plain one
// differ only in the popup manager's method that shows them.
void showFloating(const char* key, const char* fallback, bool centred = false) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        const String shown = localizedTextOr(key, fallback);
        if (centred) {
            popups->showFloatingTextCentred(shown);
        } else {
            popups->showFloatingText(shown);
        }
    }
}
} // namespace

namespace {
// One set shared by all cards, made on first use. A builder that was not given is empty, which is
// why each press tests it before calling it.
StreamCardViews& cardViews() {
    static StreamCardViews views;
    return views;
}
} // namespace

void setStreamCardViews(StreamCardViews views) { cardViews() = std::move(views); }
const StreamCardViews& streamCardViews() { return cardViews(); }

// Follows the first record of "names" to its row references and looks up rowA. Null comes back
// when the field is missing or empty, when the record has no references, or when rowA is 0, which
// stands for no row.
const GameData* stream_cards::requestAvatarRow(const FieldRecord& entry) {
    if (entry.indexOf("names") < 0 || entry.at("names").records.empty()) {
        return nullptr;
    }
    const NamedRowRefs* refs = namedRowRefs(entry.at("names").records.front());
    return refs != nullptr && refs->rowA != 0 ? DataTables::findRowByGlobalId(refs->rowA) : nullptr;
}

// Gives 1 only when the running home has a context and a player and that player has an entry for
// the row, else 0, also for a null row. showState uses the number as a frame index and press as a
// gate, so the two values must stay 0 and 1.
int32_t stream_cards::characterEntryState(const GameData* characterRow) {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    return context != nullptr && player != nullptr && characterRow != nullptr &&
                   context->findEntryForRow(*player, characterRow) != nullptr
               ? 1
               : 0;
}

const Table40Data* streamEventRow(const FieldRecord& entry) {
    if (entry.indexOf("row") < 0) {
        return nullptr;
    }
    // The cast gives null both for an id without a row and for a row of another table, so one null
    // test in the callers covers both.
    return dynamic_cast<const Table40Data*>(
        DataTables::findRowByGlobalId(static_cast<int32_t>(entry.at("row").number)));
}

// Only the class is chosen here; the caller still has to pass the entry to setEntry. Null means
// that no card fits and must be handled by the caller. roomList matters to chat text cards alone,
// where it selects the clip pair.
std::unique_ptr<StreamCard> createStreamCard(const FieldRecord& entry, bool roomList) {
    switch (entry.polyType()) {
    case stream_entry::kChatText:
    case stream_cards::kRowText:
        return std::make_unique<ChatTextCard>(roomList);
    case stream_cards::kJoinRequest:
        return std::make_unique<JoinRequestCard>();
    case stream_entry::kEvent:
        return std::make_unique<EventNoticeCard>();
    case stream_cards::kInvite:
        return std::make_unique<InviteCard>();
    case stream_entry::kQuickMessage: {
        // The row's kind decides the class, so a quick message whose row cannot be found gets no
        // card at all.
        const Table40Data* row = streamEventRow(entry);
        if (row == nullptr) {
            debugLog("stream list: a quick message without its table-40 row");
            return nullptr;
        }
        switch (row->getKind()) {
        case 0:
        case 5:
        case 6:
            return std::make_unique<ChatTextCard>(roomList);
        case 1:
            return std::make_unique<CharacterEventCard>();
        case 2:
        case 4:
            return std::make_unique<RewardEventCard>();
        case 3:
        case 8:
            return std::make_unique<AnimatedEventCard>();
        case 7:
            return std::make_unique<ConfirmEventCard>();
        default:
            debugLog(String::format("stream list: no card for quick messages of kind %d", row->getKind()));
            return nullptr;
        }
    }
    default:
        debugLog(String::format("stream list: no card for entries of type %d", entry.polyType()));
        return nullptr;
    }
}

// ---- ChatTextCard

void ChatTextCard::setEntry(FieldRecord entry) {
    // An empty export name means no clip was loaded yet. The clip is chosen once, from the
    // parameter, because the card has no stored entry at this point; later calls, such as those
    // from mergeEntry, keep it.
    if (exportName().isEmpty()) {
        loadClip(String(roomList_ ? ownOrOther(entry, "stream_room_chat_own", "stream_room_chat_other")
                                  : ownOrOther(entry, "stream_chat_own", "stream_chat_other")));
    }
    StreamCard::setEntry(std::move(entry));
    // The parameter was moved from on the line above, so from here on everything is read from the
    // stored entry.
    const FieldRecord& shown = this->entry();
    // setEntry runs again for each merged text, so the text is built from nothing each time;
    // otherwise it would repeat itself.
    text_ = String();
    switch (shown.polyType()) {
    case stream_entry::kChatText:
        text_ = stripBlockedCodePointSequence(stream_entry::text(shown));
        break;
    case stream_entry::kQuickMessage:
        if (const Table40Data* row = streamEventRow(shown)) {
            text_ = stripBlockedCodePointSequence(localized(row->getText1()));
        }
        break;
    case stream_cards::kRowText:
        if (shown.indexOf("row") >= 0) {
            if (const GameData* row = DataTables::findRowByGlobalId(static_cast<int32_t>(shown.at("row").number))) {
                text_ = localized(row->getTextKey());
            }
        }
        break;
    default:
        debugLog(String::format("stream card: no chat text for entries of type %d", shown.polyType()));
        break;
    }
    // Merged texts follow the first one on lines of their own: "A" with "B" and "C" merged becomes
    // "A", "B", "C" on three lines. When the first text is empty, the merged ones are not shown
    // either.
    if (!text_.isEmpty()) {
        for (const FieldRecord& merged : merged_) {
            text_ = text_ + String("\n") + stripBlockedCodePointSequence(stream_entry::text(merged));
        }
    }
    // Chat texts show as typed (no markup) in the chat bubble; a text of pictographs only takes no merged
    // texts.
    if (TextField* field = clipTextField("text")) {
        field->setMarkup(false);
    }
    // Judged anew on the whole text, merged lines included, so the answer can change with each
    // merge.
    mergeable_ = layoutBubble("text", text_, true).plainText;
    storeHeight();
}

void ChatTextCard::mergeEntry(FieldRecord entry) {
    // The card's own text counts as one, so at most kMaxTexts - 1 entries are merged. A full card
    // ignores the entry and tells the caller nothing, so the count has to be considered before
    // calling.
    if (merged_.size() + 1 >= kMaxTexts) {
        return;
    }
    merged_.push_back(std::move(entry));
    // Feeds a copy of the stored entry back through setEntry, which rebuilds the text, the bubble
    // and the height with the new line included. A copy is needed because setEntry stores its
    // argument over the entry it came from.
    FieldRecord first = this->entry();
    setEntry(std::move(first));
}

// ---- EventNoticeCard

bool isPlainNoticeCode(int32_t code) {
    // The codes listed here get the marked clip in EventNoticeCard; a code that is not listed
    // counts as plain.
    switch (code) {
    case 1:
    case 4:
    case 6:
    case 103:
    case 104:
    case 106:
    case 109:
        return false;
    default:
        return true;
    }
}

void EventNoticeCard::setEntry(FieldRecord entry) {
    // The type and the code are read before the entry is moved into the base class; afterwards the
    // parameter no longer holds them.
    const bool notice = entry.polyType() == stream_entry::kEvent;
    const int32_t code = static_cast<int32_t>(number(entry, "value3"));
    if (exportName().isEmpty()) {
        loadClip(String(notice && !isPlainNoticeCode(code) ? "stream_notice_marked" : "stream_notice"));
    }
    StreamCard::setEntry(std::move(entry));
    // For another entry type the clip and the stored entry stay, but neither the text nor the
    // height is set.
    if (!notice) {
        debugLog("stream card: an event notice card for another entry type");
        return;
    }
    String target;
    const FieldRecord& shown = this->entry();
    // Only the first link record names the target. Its absence leaves target empty, and the
    // replacement for it below is skipped.
    if (shown.indexOf("link") >= 0 && !shown.at("link").records.empty()) {
        target = shown.at("link").records.front().at("text").text;
    }
    // The code becomes part of the text key: code 4 looks up "TID_STREAM_EVENT_4".
    text_ = localized(String::format("TID_STREAM_EVENT_%d", code));
    if (!target.isEmpty()) {
        text_ = text_.replace(String("<TARGET>"), stripBlockedCodePointSequence(target));
    }
    text_ = text_.replace(String("<SENDER>"), stripBlockedCodePointSequence(stream_entry::senderName(shown)));
    if (TextField* field = clipTextField("notice")) {
        field->setTextFitted(text_);
        // The box grows (or shrinks) to the laid-out text, its top kept.
        field->setBoxHeight(field->measureTextHeight());
    }
    // Comes after the box has its new height, so the card's height is taken from the laid-out
    // notice.
    storeHeight();
}

// ---- JoinRequestCard

int32_t JoinRequestCard::state() const { return static_cast<int32_t>(number(entry(), "value3")); }

void JoinRequestCard::setEntry(FieldRecord entry) {
    // 1 means still pending and 2 accepted; other values, a missing field's 0 among them, show as
    // declined. It is read before the move below and then decides the layout.
    const int32_t requestState = static_cast<int32_t>(number(entry, "value3"));
    if (requestState != 1) {
        // The handled layout: the buttons and the avatar go with the pending clip.
        buttonsShown_ = false;
        // The avatar is built on the profile button's clip, so it goes before loadClip replaces
        // that clip. The button pointers are cleared for the same reason: update and press compare
        // and use them, and they would otherwise point into the old clip.
        avatar_.reset();
        accept_ = decline_ = profile_ = nullptr;
        loadClip(String(requestState == 2 ? "stream_join_accepted" : "stream_join_declined"));
    } else if (exportName().isEmpty()) {
        loadClip(String("stream_join_request"));
        setClipText("title", localizedTextOr("TID_STREAM_JOIN_TITLE", "asks to join"));
        accept_ = childButton("accept");
        decline_ = childButton("decline");
        profile_ = childButton("profile");
        if (accept_ != nullptr) {
            accept_->setLabel(localizedTextOr("TID_STREAM_JOIN_ACCEPT", "Accept"), true);
        }
        if (decline_ != nullptr) {
            decline_->setLabel(localizedTextOr("TID_STREAM_JOIN_DECLINE", "Decline"), true);
        }
        if (profile_ != nullptr) {
            // Built from the parameter while it still holds its names, which means before
            // StreamCard::setEntry takes it.
            avatar_ = std::make_unique<AvatarView>(profile_->clip(), stream_cards::requestAvatarRow(entry));
        }
    }
    StreamCard::setEntry(std::move(entry));
    messageText_ = text(this->entry(), "text2");
    // Set in both layouts, after the clip was chosen, because a new clip starts without the
    // message.
    setClipText("message", messageText_);
    if (requestState != 1) {
        const bool accepted = requestState == 2;
        resultText_ = localizedTextOr(accepted ? "TID_STREAM_JOIN_ACCEPTED" : "TID_STREAM_JOIN_DECLINED",
                                      accepted ? "Accepted by <NAME>" : "Declined by <NAME>")
                          .replace(String("<NAME>"), stripBlockedCodePointSequence(text(this->entry(), "text3")));
        // A handled clip without a text field called "result" is reported as an error, since the
        // outcome would then have no place to appear.
        if (clip() != nullptr && dynamic_cast<TextField*>(clip()->getChildByName("result")) == nullptr) {
            reportError(String("stream card: the handled join request's clip has no result field"));
        }
        setClipText("result", resultText_);
    }
    storeHeight();
}

void JoinRequestCard::update(float dt) {
    StreamCard::update(dt);
    // Keeps a card whose stored entry is not a join request from changing its buttons.
    if (entry().polyType() != stream_cards::kJoinRequest) {
        return;
    }
    buttonsShown_ = state() == 1;
    const GroupState* group = GroupState::findInstance();
    // Checked each frame, because the player's role or the running mode can change while the card
    // is on screen. Visibility follows the request's state, while enabling follows the right to
    // answer, so a member without that right sees disabled buttons.
    buttonsEnabled_ = group != nullptr && group->mayManage() && runningHomeMode() != nullptr;
    for (GameButton* button : {accept_, decline_}) {
        if (button != nullptr) {
            button->setVisible(buttonsShown_);
            button->setEnabled(buttonsEnabled_);
        }
    }
}

// Defined here, where AvatarView is a complete type, because deleting through the avatar's
// unique_ptr needs its full definition.
JoinRequestCard::~JoinRequestCard() = default;

void JoinRequestCard::press(Button& pressed) {
    // After the handled layout is loaded both pointers are null and match no button, so a press
    // can then no longer become an answer.
    if (&pressed != accept_ && &pressed != decline_) {
        if (&pressed == profile_ && profile_ != nullptr) {
            // The sender's profile page, on a paged popup.
            const StreamCardViews& views = streamCardViews();
            if (std::unique_ptr<TabPage> page =
                    views.profilePage ? views.profilePage(stream_entry::sender(entry()), stream_cards::kProfilePageMode)
                                      : nullptr) {
                openPagedPopup(std::move(page));
            }
        }
        // Presses other than accept and decline are passed on to the base class, the profile
        // button's included, after its page was opened.
        StreamCard::press(pressed);
        return;
    }
    answer(&pressed == accept_);
}

// Tests the role and the home again rather than relying on the buttons, whose enabled state dates
// from the last update. Each failed test shows its own text and returns false; otherwise the
// result says whether an answer was sent.
bool JoinRequestCard::answer(bool accept) {
    const GroupState* group = GroupState::findInstance();
    if (group == nullptr || !group->mayManage()) {
        showFloating("TID_STREAM_JOIN_NOT_ALLOWED", "Your role may not answer join requests.");
        return false;
    }
    if (runningHomeMode() == nullptr) {
        showFloating("TID_STREAM_JOIN_NOT_HOME", "Join requests are answered at home.");
        return false;
    }
    // The state test comes first, so a request that is already handled sends nothing. The number
    // sent is 0 for accept and 1 for decline.
    return state() == 1 && GroupState::getInstance().sendOfferAnswer(stream_entry::id(entry()), accept ? 0 : 1);
}

// ---- CharacterEventCard

void CharacterEventCard::setEntry(FieldRecord entry) {
    if (exportName().isEmpty()) {
        loadClip(String(ownOrOther(entry, "stream_character_own", "stream_character_other")));
    }
    StreamCard::setEntry(std::move(entry));
    const LongId target = otherId(this->entry());
    if (isOwnPlayerId(target)) {
        targetText_ = localizedTextOr("TID_STREAM_TARGET_SELF", "to you");
        setClipVisible("target", true);
    } else {
        // The name is looked up among the team room's members only. A target outside the room, or
        // no room at all, leaves the name empty, and the line is hidden instead of showing a gap.
        const HomeUiContext* context = HomeUiContext::findInstance();
        const TeamRoom::Member* member =
            context != nullptr && context->teamRoom != nullptr ? context->teamRoom->findMember(target) : nullptr;
        const String name = member != nullptr ? member->name : String();
        targetText_ = name.isEmpty() ? String()
                                     : localizedTextOr("TID_STREAM_TARGET", "to <NAME>").replace(String("<NAME>"), name);
        if (name.isEmpty()) {
            debugLog("stream card: the character's target has no name");
        }
        setClipVisible("target", !name.isEmpty());
    }
    setClipText("target", targetText_);
    const int32_t value = static_cast<int32_t>(number(this->entry(), "value4"));
    // The lookup is bound to table 16, so an id of another table gives null just like an unknown
    // one.
    const GameData* row = DataTables::getRowByGlobalIdOfTable(value, 16);
    // Stored even when null: characterEntryState then answers 0 and press does nothing.
    characterRow_ = row;
    if (row == nullptr) {
        debugLog(String::format("stream card: no character of id %d", value));
        storeHeight();
        return;
    }
    const String& name = row->getClipExportName();
    // Drops the first ten characters of the row's export name and puts the rest between prefix and
    // suffix. A name of 14 characters keeps its last 4; one of ten or fewer leaves the middle
    // empty.
    characterExport_ = String(stream_cards::kCharacterPrefix) + (name.length() > 10 ? name.substring(10) : String()) +
                       String(stream_cards::kCharacterSuffix);
    if (clip() != nullptr && clip()->getClip() != nullptr) {
        character_ = std::make_unique<DataClipSlot>(String(stream_cards::kClipFile), characterExport_);
        character_->placeAtPlaceholder(clip()->getClip(), String("character_place"), 3, 0);
        // The slot stands at the placeholder's position, so the placeholder itself is hidden and
        // does not show through.
        setClipVisible("character_place", false);
    }
    showState();
    storeHeight();
}

CharacterEventCard::~CharacterEventCard() = default;

// Called from setEntry, after characterRow_ is set. A clip without the nested state clip is left
// alone, and shownState_ then keeps its earlier value.
void CharacterEventCard::showState() {
    auto* frame = clip() != nullptr ? dynamic_cast<MovieClip*>(clip()->getChildByName("state_frame")) : nullptr;
    auto* state = frame != nullptr ? dynamic_cast<MovieClip*>(frame->getChildByName("state")) : nullptr;
    if (state == nullptr) {
        return;
    }
    shownState_ = stream_cards::characterEntryState(characterRow_);
    state->gotoAndStop(shownState_);
}

void CharacterEventCard::press(Button&) {
    // Asked again at the moment of the press, since the player may have gained the entry after
    // showState last drew it. A null row also answers 0 and ends here.
    if (stream_cards::characterEntryState(characterRow_) == 0) {
        return;
    }
    const StreamCardViews& views = streamCardViews();
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || !views.characterPopup || characterRow_ == nullptr) {
        return;
    }
    if (std::unique_ptr<Popup> popup = views.characterPopup(*characterRow_)) {
        popups->showPopup(std::move(popup), true, true, true);
    }
}

// ---- RewardEventCard

namespace {
// Accepts a null item and a missing field, so showItem can fill its texts without testing whether
// the clip was made.
void setItemText(MovieClip* item, const char* name, const String& text) {
    if (TextField* field = item != nullptr ? item->findTextField(name) : nullptr) {
        field->setTextFitted(text);
    }
}

// The reward kinds that wait for their profile entry when the value names no location row.
bool isEntryKind(int32_t kind) { return kind == 14 || kind == 15 || kind == 17 || kind == 18; }
} // namespace

// Tells whether value4 is the global id of a table-15 row. press uses it, so a reward shown from a
// profile entry alone opens no popup.
bool RewardEventCard::namesItem() const {
    return DataTables::getRowByGlobalIdOfTable(static_cast<int32_t>(number(entry(), "value4")), 15) != nullptr;
}

void RewardEventCard::setEntry(FieldRecord entry) {
    if (exportName().isEmpty()) {
        loadClip(String(ownOrOther(entry, "stream_reward_own", "stream_reward_other")));
    }
    StreamCard::setEntry(std::move(entry));
    const Table40Data* row = streamEventRow(this->entry());
    // Must be set before showItem, which reads it to choose the marker and the title.
    kind4_ = row != nullptr && row->getKind() == 4;
    setClipText("text", localizedTextOr("TID_STREAM_REWARD", "shared a reward"));
    const int32_t kind = static_cast<int32_t>(number(this->entry(), "value3"));
    const int32_t value = static_cast<int32_t>(number(this->entry(), "value4"));
    if (kind == 12 || kind == 13) {
        const ProfileEntry* profile = findProfileEntryById(kind);
        // A profile entry of kind -1 is treated like a missing one. The reward kind is then
        // remembered, and update tries again until an entry can be used.
        if (profile != nullptr && profile->getKind() != -1) {
            showItem(kind, profile->getKind(), profile->title);
        } else {
            pendingKind_ = kind;
        }
        storeHeight();
        return;
    }
    const auto* location = dynamic_cast<const Table15Data*>(DataTables::getRowByGlobalIdOfTable(value, 15));
    // A location row whose reference is -1 names no item type and is handled like no row: entry
    // kinds wait for their profile entry, others are only logged.
    if (location != nullptr && location->getReferencedTable48Int() != -1) {
        showItem(kind, location->getReferencedTable48Int(), localized(location->getTextKey()));
    } else if (isEntryKind(kind)) {
        pendingKind_ = kind;
    } else {
        debugLog(String::format("stream card: no reward item of id %d", value));
    }
    storeHeight();
}

// Answers whether a usable profile entry was there, not whether an item could be drawn. Once it
// answers true, update clears the pending kind and does not ask again.
bool RewardEventCard::retry(int32_t kind) {
    const ProfileEntry* profile = findProfileEntryById(kind);
    if (profile == nullptr || profile->getKind() == -1) {
        return false;
    }
    showItem(kind, profile->getKind(),
             kind == 12 || kind == 13 ? profile->title : localizedTextOr("TID_STREAM_REWARD_ENTRY", "an event entry"));
    return true;
}

void RewardEventCard::update(float dt) {
    StreamCard::update(dt);
    // -1 stands for nothing pending. The height is stored again because the item arrived after
    // setEntry had measured the card.
    if (pendingKind_ != -1 && retry(pendingKind_)) {
        pendingKind_ = -1;
        storeHeight();
    }
}

// Puts the reward's clip in the place of the placeholder child and fills its texts. The reward
// kind picks the branch: 20 to 29 a theme, 14 and 15 event tickets, 17 and 18 tokens and points,
// the rest an item drawn by itemType. Only that last branch uses itemType and text.
void RewardEventCard::showItem(int32_t kind, int32_t itemType, const String& text) {
    MovieClip* face = clip() != nullptr ? clip()->getClip() : nullptr;
    if (face == nullptr) {
        return;
    }
    const String place(kItemPlace);
    const String file(stream_cards::kClipFile);
    // Cleared first, so a branch that returns early or sets no count leaves nothing from an
    // earlier item.
    itemTitle_ = String();
    itemCount_ = String();
    if (kind >= 20 && kind <= 29) {
        // A theme step: the clip and title of the table-49 row its profile entry names.
        const ProfileEntry* profile = findProfileEntryById(kind);
        const Table49Data* theme =
            profile != nullptr ? findTable49RowById(themeValue(*profile, ThemeValue::kTableRowId)) : nullptr;
        // No profile entry and no table-49 row end the same way: the placeholder stays and the
        // title is empty.
        if (theme == nullptr) {
            debugLog(String::format("stream card: no theme row for the reward kind %d", kind));
            return;
        }
        // The row's Text1 is the clip file, Text4 the export and Text2 the key of the title.
        item_ = MovieClip::replaceChildWithClip(*face, place, theme->getText1(), theme->getText4());
        itemTitle_ = localized(theme->getText2());
        setItemText(item_, "title", itemTitle_);
        return;
    }
    if (kind == 14 || kind == 15) {
        item_ = MovieClip::replaceChildWithClip(*face, place, file, String(kEventExport));
        if (item_ != nullptr) {
            if (MovieClip* state = item_->findMovieClip("state")) {
                // Both ticket kinds share one clip; frame 0 is for kind 14 and frame 1 for kind
                // 15.
                state->gotoAndStop(kind == 14 ? 0 : 1);
            }
        }
        itemTitle_ = localizedTextOr("TID_STREAM_REWARD_EVENT_TITLE", "Event tickets");
        itemCount_ = localizedTextOr("TID_STREAM_REWARD_EVENT_COUNT", "x1");
        setItemText(item_, "title", itemTitle_);
        setItemText(item_, "text_a", localizedTextOr("TID_STREAM_REWARD_EVENT_A", "for the next event"));
        setItemText(item_, "text_b", localizedTextOr("TID_STREAM_REWARD_EVENT_B", "from a group mate"));
        setItemText(item_, "count", itemCount_);
        return;
    }
    if (kind == 17 || kind == 18) {
        item_ = MovieClip::replaceChildWithClip(*face, place, file, String(kind == 18 ? kPointsExport : kTokensExport));
        if (kind == 18) {
            // Kind 18 prefers the title and detail of its profile entry and uses the general texts
            // when either is empty. Kind 17 shows fixed texts only.
            const ProfileEntry* profile = findProfileEntryById(18);
            itemTitle_ = profile != nullptr && !profile->title.isEmpty()
                             ? profile->title
                             : localizedTextOr("TID_STREAM_REWARD_POINTS", "Points");
            itemCount_ = profile != nullptr && !profile->detail.isEmpty()
                             ? profile->detail
                             : localizedTextOr("TID_STREAM_REWARD_POINTS_COUNT", "+1");
        } else {
            itemTitle_ = localizedTextOr("TID_STREAM_REWARD_TOKENS", "Tokens");
            itemCount_ = localizedTextOr("TID_STREAM_REWARD_TOKENS_COUNT", "+1");
        }
        if (item_ != nullptr) {
            item_->setChildVisible("state", false);
        }
        setItemText(item_, "title", itemTitle_);
        setItemText(item_, "count", itemCount_);
        return;
    }
    // An item: the export its item type's table-48 row names (the stored item export when it names none).
    const Table48Data* type = findTable48ByGameMode(itemType);
    const String named = type != nullptr ? type->getClipExport() : String();
    item_ = MovieClip::replaceChildWithClip(*face, place, file, named.isEmpty() ? String(kItemExport) : named);
    // The caller's text, a location's name or a profile title, goes into the "count" field; the
    // title below comes from the item type.
    itemCount_ = text;
    setItemText(item_, "count", itemCount_);
    // The count's style number is the type row's first text; a text that is no number leaves the field's.
    int32_t countStyle = 0;
    TextField* count = item_ != nullptr ? item_->findTextField("count") : nullptr;
    if (count != nullptr && type != nullptr && parseDecimalInt32(type->getText1(), countStyle)) {
        count->setWholeTextStyle(countStyle);
    }
    const bool marked = kind == 9 && !kind4_;
    if (item_ != nullptr) {
        // Set in both cases, so the marker is also hidden for rewards that do not carry it.
        item_->setChildVisible("marker", marked);
        if (marked) {
            setItemText(item_, "marker", localizedTextOr("TID_STREAM_REWARD_MARKER", "New"));
        }
    }
    // Item types 6 and 9 share one title unless the row is of kind 4 or the reward kind is 12 or
    // 13. Type 6 of reward kind 9 uses "TID_STREAM_REWARD_ITEM"; under a kind-4 row it uses
    // "TID_STREAM_REWARD_ITEM_6".
    const bool fixedTitle = !kind4_ && kind != 12 && kind != 13 && (itemType == 9 || itemType == 6);
    itemTitle_ = fixedTitle ? localizedTextOr("TID_STREAM_REWARD_ITEM", "A new arena")
                            : localized(String::format("TID_STREAM_REWARD_ITEM_%d", itemType));
    setItemText(item_, "title", itemTitle_);
}

void RewardEventCard::press(Button&) {
    const HomeUiContext* context = HomeUiContext::findInstance();
    // Three conditions hold back the popup: the reward names no table-15 row, there is no home UI
    // context, or that context lacks the player entry flag. None of them shows a message.
    if (!namesItem() || context == nullptr || !context->hasPlayerEntryFlag()) {
        return;
    }
    const StreamCardViews& views = streamCardViews();
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || !views.itemPopup) {
        return;
    }
    if (std::unique_ptr<Popup> popup = views.itemPopup(entry())) {
        popups->showPopup(std::move(popup), false, true, false);
    }
}

// ---- AnimatedEventCard

void AnimatedEventCard::setEntry(FieldRecord entry) {
    if (exportName().isEmpty()) {
        loadClip(String(ownOrOther(entry, "stream_animated_own", "stream_animated_other")));
    }
    StreamCard::setEntry(std::move(entry));
    const Table40Data* row = streamEventRow(this->entry());
    const int32_t value = static_cast<int32_t>(number(this->entry(), "value4"));
    // The animation is made once. A later entry finds animation_ or rowClip_ set and only stores
    // the height, so a running clip is not replaced or restarted.
    if (row == nullptr || clip() == nullptr || clip()->getClip() == nullptr || animation_ != nullptr ||
        rowClip_ != nullptr) {
        storeHeight();
        return;
    }
    MovieClip& face = *clip()->getClip();
    // value4 decides the source: the id of a table-52 row gives a clip made of parts, while any
    // other value falls back to the clip that the table-40 row names.
    if (const auto* parts = dynamic_cast<const Table52Data*>(DataTables::getRowByGlobalIdOfTable(value, 52))) {
        // The row's clip takes the placeholder's place (the placeholder goes) and plays its parts in
        // mode 2, silent, at once.
        DisplayObject* placeholder = face.getChildByName("animation_place");
        std::unique_ptr<RowClipSprite> made = RowClipSprite::create(parts);
        if (placeholder != nullptr && made != nullptr) {
            // Ownership moves into the face with replaceChild, so a plain pointer is taken
            // beforehand. rowClip_ is set only when the replacement worked and otherwise stays
            // null, which update tests.
            RowClipSprite* shown = made.get();
            if (face.replaceChild(placeholder, std::move(made)) != nullptr) {
                rowClip_ = shown;
                if (PartsAnimator* animator = rowClip_->parts()) {
                    animator->play(2, false, 0.0f);
                }
            }
        }
    } else {
        // The row names the clip: its file (Text2) and export (Text3); it plays once.
        animation_ = MovieClip::replaceChildWithClip(*clip()->getClip(), String("animation_place"), row->getText2(),
                                                     row->getText3());
        if (animation_ != nullptr) {
            animation_->play();
        }
    }
    storeHeight();
}

void AnimatedEventCard::update(float dt) {
    StreamCard::update(dt);
    // The parts clip is advanced from here each frame; the named clip in animation_ gets no update
    // call from this card.
    if (rowClip_ != nullptr) {
        rowClip_->update(dt);
    }
}

// ---- ConfirmEventCard

void ConfirmEventCard::setEntry(FieldRecord entry) {
    // Both values are worked out before the entry is moved. The sender never gets the answering
    // clip, and other players get it only while the configuration is on.
    const bool own = isOwnPlayerId(stream_entry::sender(entry));
    const bool answering = !own && confirmConfigOn();
    if (exportName().isEmpty()) {
        loadClip(String(own ? "stream_confirm_own" : answering ? "stream_confirm_answer" : "stream_confirm_other"));
        // Set only together with the clip on the first entry, so a later entry does not bring back
        // buttons that an answer has hidden.
        answersShown_ = answering;
        if (answering) {
            answers_[0] = childButton("answer_first");
            answers_[1] = childButton("answer_second");
        }
    }
    StreamCard::setEntry(std::move(entry));
    const Table40Data* row = streamEventRow(this->entry());
    text_ = row != nullptr ? localized(row->getText1()) : String();
    // The question in the message bubble (no pictograph rule); the answer buttons move down by what the
    // text grew beyond its box.
    const float growth = layoutBubble("text", text_, false).height;
    for (GameButton* button : answers_) {
        if (button != nullptr && growth != grown_) {
            // Moves by the difference from the last growth, since the button already stands at its
            // shifted place. With grown_ at 0, a growth of 24 moves it down 24; a following growth
            // of 10 moves it up 14, which leaves it 10 below its start.
            button->setY(button->getY() + growth - grown_);
        }
    }
    // Stored after the loop, because both buttons have to be moved by the same difference.
    grown_ = growth;
    storeHeight();
}

void ConfirmEventCard::update(float dt) {
    StreamCard::update(dt);
    // Switching the configuration off hides the answers for good on this card: nothing here sets
    // answersShown_ back to true when it is switched on again.
    if (!confirmConfigOn()) {
        answersShown_ = false;
    }
    for (GameButton* button : answers_) {
        if (button != nullptr) {
            button->setVisible(answersShown_);
        }
    }
}

void ConfirmEventCard::press(Button& pressed) {
    // Only the first answer sends a request; the second just closes the question.
    if (&pressed == answers_[0] && answers_[0] != nullptr) {
        HomeUiContext::getInstance().sendRoomRequest(14778, [](FieldRecord& fields) { fields.setNumber("optionB", 0); });
    }
    answersShown_ = false;
    for (GameButton* button : answers_) {
        if (button != nullptr) {
            // Hidden at once rather than with the next update, so the same question cannot be
            // pressed twice in between.
            button->setVisible(false);
        }
    }
}

// ---- InviteCard

void InviteCard::setEntry(FieldRecord entry) {
    if (exportName().isEmpty()) {
        loadClip(String("stream_invite"));
        join_ = childButton("join");
        if (join_ != nullptr) {
            join_->setLabel(localizedTextOr("TID_STREAM_INVITE_JOIN", "Join"), true);
        }
    }
    StreamCard::setEntry(std::move(entry));
    // The number in value3 selects the text: 2 looks up "TID_STREAM_INVITE_2", and a missing field
    // looks up "TID_STREAM_INVITE_0".
    text_ = localized(String::format("TID_STREAM_INVITE_%d", static_cast<int>(number(this->entry(), "value3"))));
    setClipText("invite", text_);
    storeHeight();
}

void InviteCard::press(Button&) {
    HomeUiContext& context = HomeUiContext::getInstance();
    // Being in a room is tested before the cooldown, so that case shows its text, while a press
    // during the cooldown is ignored silently.
    if (context.teamRoom != nullptr) {
        showFloating("TID_STREAM_INVITE_IN_ROOM", "You are already in a room.", true);
        return;
    }
    if (context.joinCooldown > 0.0f) {
        return;
    }
    // For an invite the entry's "otherId" holds the room to join; its two halves go into the
    // request as separate numbers.
    const LongId room = otherId(entry());
    context.sendRoomRequest(14358, [&room](FieldRecord& fields) {
        fields.setNumber("idHigh", room.high);
        fields.setNumber("idLow", room.low);
        fields.setNumber("source", 2);
    });
    // The cooldown is kept in the shared context, so after one press the other invite cards wait
    // as well. It starts whatever became of the request.
    context.joinCooldown = stream_cards::kJoinCooldown;
}

} // namespace ql
