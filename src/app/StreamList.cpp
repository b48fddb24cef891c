/*
 * Turns stream entry records into cards and keeps them in a scrolling list that counts unread
 * arrivals. An arriving entry passes through addEntry: a card with the same id is refilled, in
 * mode 2 the room filters may swallow the entry, then it may join the last card, and otherwise a
 * new card is built and stacked at the bottom. The last seen id ties the counting together:
 * noteEntry advances it while the list is shown, refresh moves it to the newest entry, and the
 * unread tests compare against it. Cards run their own fade, age text, badge and bubble layout,
 * and need a loaded clip before texts become visible. The scroll view refers to cards the list
 * owns, so its content is emptied before cards are destroyed.
 */
#include "app/StreamList.h"

#include "app/StreamCards.h"
#include "app/GroupMemberRow.h"
#include "core/Time.h"
#include "core/TextUtilities.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipWidget.h"
#include "ui/TextField.h"

#include <algorithm>

#include "app/ElapsedSecondsCounter.h"
#include "app/HomeUiContext.h"
#include "core/LocalizedText.h"
#include "ui/PopupManager.h"
#include "app/LazyPanel.h"
#include "core/Log.h"
#include "data/KeychainFlags.h"
#include "ui/ChatBubble.h"
#include "ui/DisplayObject.h"
#include "ui/ActionSet.h"
#include "ui/ScrollView.h"
#include "ui/UiActions.h"
#include "app/ChatPanels.h"
#include "app/HomeMode.h"
#include "app/TeamRoom.h"
#include "net/CatalogueRecords.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "ui/ClipSlot.h"
#include "ui/AvatarView.h"
#include "ui/MovieClip.h"

namespace ql {

namespace stream_entry {

namespace {
// Returns a pointer into the entry itself, valid only while the entry lives unchanged. A missing
// field and an empty record list both give null, which lets the readers below fall back to a
// default value.
const FieldRecord* base(const FieldRecord& entry) {
    if (entry.indexOf("base") < 0) {
        return nullptr;
    }
    const FieldValue& value = entry.at("base");
    return value.records.empty() ? nullptr : &value.records.front();
}
} // namespace

LongId id(const FieldRecord& entry) {
    const FieldRecord* head = base(entry);
    return head != nullptr ? head->at("firstId").id : LongId();
}

LongId sender(const FieldRecord& entry) {
    const FieldRecord* head = base(entry);
    return head != nullptr ? head->at("secondId").id : LongId();
}

int64_t age(const FieldRecord& entry) {
    const FieldRecord* head = base(entry);
    return head != nullptr ? head->at("value2").number : 0;
}

String text(const FieldRecord& entry) {
    // Other entry types give an empty text even when they carry a text2 field, so callers need no
    // type check of their own.
    return entry.polyType() == kChatText && entry.indexOf("text2") >= 0 ? entry.at("text2").text : String();
}

String senderName(const FieldRecord& entry) {
    const FieldRecord* head = base(entry);
    return head != nullptr ? head->at("text").text : String();
}

int64_t role(const FieldRecord& entry) {
    const FieldRecord* head = base(entry);
    return head != nullptr ? head->at("value1").number : 0;
}

bool isRemoved(const FieldRecord& entry) {
    const FieldRecord* head = base(entry);
    return head != nullptr && head->at("flag1").number != 0;
}

// Repeats the two checks of base() because it needs a writable record. An entry without a base
// stays unmarked, and isRemoved keeps answering false for it.
void markRemoved(FieldRecord& entry) {
    if (entry.indexOf("base") >= 0 && !entry.at("base").records.empty()) {
        entry.record("base").setNumber("flag1", 1);
    }
}

// The comparison is strict, so an id is not newer than itself. For example 1/0 is newer than 0/9,
// and against the initial last seen id of -1/-1 an id with a high half of 0 is newer.
bool isNewer(const LongId& id, const LongId& than) {
    return id.high > than.high || (id.high == than.high && id.low > than.low);
}

} // namespace stream_entry

String formatElapsedTime(int64_t seconds, bool withSeconds) {
    struct Unit {
        int64_t value;
        const char* key;
    };
    const Unit day{seconds / 86400, "TID_TIME_UNIT_DAY"};
    // Hours, minutes and seconds are remainders within the next larger unit, while days are not
    // wrapped. 90061 seconds give 1 day, 1 hour, 1 minute and 1 second, of which the branches
    // below keep the day and the hour.
    const Unit hour{(seconds / 3600) % 24, "TID_TIME_UNIT_HOUR"};
    const Unit minute{(seconds / 60) % 60, "TID_TIME_UNIT_MINUTE"};
    const Unit second{seconds % 60, "TID_TIME_UNIT_SECOND"};
    Unit shown[2];
    int count = 0;
    // Each branch stores at most two units, which is the size of shown. The second unit is the one
    // directly below the first, so 88200 seconds (1 day, 0 hours, 30 minutes) show the day alone
    // and not the minutes.
    if (seconds >= 86400) {
        shown[count++] = day;
        if (hour.value >= 1) {
            shown[count++] = hour;
        }
    } else if (hour.value >= 1) {
        shown[count++] = hour;
        if (minute.value >= 1) {
            shown[count++] = minute;
        }
    } else if (minute.value >= 1) {
        shown[count++] = minute;
        if (withSeconds && second.value >= 1) {
            shown[count++] = second;
        }
    }
    auto unitText = [](const Unit& unit) {
        return String::format("%lld", static_cast<long long>(unit.value)) + localized(String(unit.key));
    };
    // Reached for spans below 60 seconds, even with withSeconds set, because seconds appear only
    // behind a minute value.
    if (count == 0) {
        return String();
    }
    if (count == 1) {
        return localizedTextOr("TID_TIME_ONE_VALUE", "<A>").replace(String("<A>"), unitText(shown[0]));
    }
    return localizedTextOr("TID_TIME_TWO_VALUES", "<A> <B>")
        .replace(String("<A>"), unitText(shown[0]))
        .replace(String("<B>"), unitText(shown[1]));
}

StreamCard::StreamCard() {
    if (ElapsedSecondsCounter* counter = getElapsedSecondsCounter()) {
        // The counter receives the address of this member, so the card must stay at one place in
        // memory and withdraw the address in its destructor.
        counter->registerCounter(&secondsSinceSet_);
    }
    styleText_ = String("stream_card");
    // Matches the initial appear value of 0: the card stays invisible until update has raised that
    // value above 0.1.
    setAlpha(0.0f);
    setListener(this);
}

StreamCard::~StreamCard() {
    // The badge hangs in the clip's frame while the card owns it, so it is detached before the
    // members and the clip go away.
    dropBadge();
    if (ElapsedSecondsCounter* counter = getElapsedSecondsCounter()) {
        counter->unregisterCounter(&secondsSinceSet_);
    }
}

const String& StreamCard::listenerText() const {
    static const String text("stream_card");
    return text;
}

// The scale curve starts fast and flattens towards full size: an appear value of 0.5 already gives
// 0.75. A withdrawn entry runs the same curve backwards, and one that returns midway continues
// from the value reached.
void StreamCard::update(float dt) {
    const float step = isRemoved() ? -2.0f * dt : 2.0f * dt;
    appear_ = std::clamp(appear_ + step, 0.0f, 1.0f);
    setAlpha(appear_ > 0.1f ? 1.0f : 0.0f);
    const float scale = 2.0f * appear_ - appear_ * appear_;
    setScale(scale, scale);
    ageCountdown_ -= dt;
    // setEntry sets the countdown to 0, so the first update after it refreshes the age text at
    // once instead of a minute later.
    if (ageCountdown_ <= 0.0f) {
        refreshAgeText();
        ageCountdown_ = kAgePeriod;
    }
}

void StreamCard::refreshAgeText() {
    const int64_t age = static_cast<int64_t>(elapsedMilliseconds(setTicks_, getTimeTicks()) * 0.001) +
                        stream_entry::age(entry_);
    // Below a minute formatElapsedTime gives an empty text, which would leave the surrounding
    // phrase without a time. The field therefore keeps what setEntry put there.
    if (age < 60) {
        return;
    }
    timeText_ = localizedTextOr("TID_STREAM_AGE", "<TIME> ago")
                    .replace(String("<TIME>"), formatElapsedTime(age / 60 * 60, false));
    setClipText("time", timeText_);
}

void StreamCard::press(Button& pressed) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeTooltipAndHint();
    }
    // Buttons made by childButton report here as well, so the identity test tells a press on the
    // card from a press on one of its parts. Either kind has closed the tooltip by now.
    if (&pressed != this || !isSelectable()) {
        return;
    }
    if (auto* panel = dynamic_cast<ChatPanelBase*>(findChatPanelOfCard(this))) {
        openMemberActions(*panel, *this);
    } else {
        debugLog("stream card: no chat panel holds the pressed card");
    }
}

// Needs the clip to be loaded already if the texts and the badge are to be seen: without one the
// strings are still stored, but nothing is drawn. The merged texts are left untouched here.
void StreamCard::setEntry(FieldRecord entry) {
    if (hasEntry_ && isRemoved()) {
        debugLog("stream card: the entry replaced was withdrawn");
    }
    if (tracksAge()) {
        setTicks_ = getTimeTicks();
    }
    ageCountdown_ = 0.0f;
    entry_ = std::move(entry);
    secondsSinceSet_ = 0;
    hasEntry_ = true;
    // Read from the stored copy, because the parameter has been moved from.
    const LongId sender = stream_entry::sender(entry_);
    senderText_ = isOwnPlayerId(sender) ? localizedTextOr("TID_STREAM_SENDER_SELF", "You")
                                        : stripBlockedCodePointSequence(stream_entry::senderName(entry_));
    setClipText("sender", senderText_);
    const int64_t role = stream_entry::role(entry_);
    roleText_ = String();
    // Role 0 means no role. A role without a row in the table also ends as an empty text, which
    // overwrites the role left by an earlier entry.
    if (role != 0) {
        const GameData* row = DataTables::getRow(25, static_cast<int32_t>(role));
        roleText_ = row != nullptr ? localized(row->getTextKey()) : String();
    }
    setClipText("role", roleText_);
    // refreshAgeText writes nothing below a minute, so the age of a replaced entry would stay on
    // screen if it were not emptied here. For older entries the next update writes the text.
    if (stream_entry::age(entry_) <= 59) {
        timeText_ = String();
        setClipText("time", timeText_);
    }
    showBadge(senderBadgeRow(sender));
}

void StreamCard::dropBadge() {
    if (badge_ != nullptr) {
        badge_->removeFromParent();
        badge_.reset();
    }
    // Forgetting the row as well makes the next showBadge build a badge even when the sender's row
    // is the same as before.
    badgeRow_ = nullptr;
}

// Without a badge frame it returns before the row is recorded, so a later call with a clip in
// place still builds the badge. The placeholder is switched before the test for an unchanged row,
// so its visibility is right even when the badge is kept.
void StreamCard::showBadge(const GameData* row) {
    auto* frame = clip_ != nullptr ? dynamic_cast<MovieClip*>(clip_->getChildByName(kBadgeFrame)) : nullptr;
    if (frame == nullptr) {
        return;
    }
    if (DisplayObject* placeholder = frame->getChildByName(kBadgePlace)) {
        placeholder->setVisible(row == nullptr);
    }
    // Nothing to rebuild: either no badge is wanted and none was recorded, or the badge of this
    // very row already exists.
    if (row == badgeRow_ && (row == nullptr || badge_ != nullptr)) {
        return;
    }
    dropBadge();
    badgeRow_ = row;
    if (row != nullptr) {
        constexpr int kTakePlaceholderScale = 2;
        badge_ = playerIconSlot(row);
        badge_->placeAtPlaceholder(frame, String(kBadgePlace), kTakePlaceholderScale, 0);
    }
}

// Asks the sources in a fixed order and stops at the first one that knows the sender. A room
// member without a badge row therefore gives null and is not looked up in the group.
const GameData* senderBadgeRow(const LongId& sender) {
    if (isOwnPlayerId(sender)) {
        const HomeMode* home = runningHomeMode();
        const HomeContext* context = home != nullptr ? home->context() : nullptr;
        const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
        return progress != nullptr ? progress->headRowA : nullptr;
    }
    if (const HomeUiContext* context = HomeUiContext::findInstance(); context != nullptr && context->teamRoom != nullptr) {
        if (const TeamRoom::Member* member = context->teamRoom->findMember(sender)) {
            return member->badgeRow;
        }
    }
    const GroupState* group = GroupState::findInstance();
    const GroupMemberList* members = group != nullptr ? group->members() : nullptr;
    if (members == nullptr) {
        return nullptr;
    }
    for (const GroupMember& member : *members) {
        if (member.id() == sender) {
            const NamedRowRefs* refs = member.displayRecord();
            // The display record holds a global row id, where 0 means no row.
            return refs != nullptr && refs->rowA != 0 ? DataTables::findRowByGlobalId(refs->rowA) : nullptr;
        }
    }
    return nullptr;
}

// The clip's bubble parts as designed, before any layout grew them.
struct StreamCard::BubbleDesign {
    BubbleParts parts;
    // Indexed in the order of the moved array in layoutBubble: text, bubble, frame, then the two
    // sides. Both must change together.
    Matrix2x3 matrices[5];
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    float clipWidth = 0.0f;
};

// The bubble layout moves and resizes the clip's parts in place. The first call for a field
// records their designed state, and later calls put that state back first, so repeated layouts do
// not grow on top of each other.
BubbleGrowth StreamCard::layoutBubble(const char* fieldName, const String& text, bool pictographRule) {
    TextField* field = clipTextField(fieldName);
    if (field == nullptr) {
        return BubbleGrowth{};
    }
    // True on the call that records the design, false on calls that restore it.
    const bool designed = bubbleDesign_ == nullptr || bubbleDesign_->parts.text != field;
    if (designed) {
        bubbleDesign_ = std::make_unique<BubbleDesign>();
        BubbleParts& parts = bubbleDesign_->parts;
        parts.text = field;
        parts.bubble = clip_->getChildByName("bubble");
        parts.sides[0] = clip_->getChildByName("sender");
        parts.sides[1] = clip_->getChildByName("time");
        bubbleDesign_->boxWidth = field->getBoxWidth();
        bubbleDesign_->boxHeight = field->getBoxHeight();
        bubbleDesign_->clipWidth = clip_->getWidth();
    }
    BubbleDesign& design = *bubbleDesign_;
    DisplayObject* moved[5] = {design.parts.text, design.parts.bubble, design.parts.frame, design.parts.sides[0],
                               design.parts.sides[1]};
    for (size_t i = 0; i < std::size(moved); ++i) {
        if (moved[i] != nullptr) {
            if (designed) {
                design.matrices[i] = moved[i]->getMatrix();
            } else {
                moved[i]->setMatrix(design.matrices[i]);
            }
        }
    }
    field->setBoxWidth(design.boxWidth);
    field->setBoxHeight(design.boxHeight);
    field->restoreFontSize();
    // The wrap limit uses the width noted at recording time, so it stays the same across layouts:
    // a clip 400 wide wraps at 300. The own player's messages are passed on as such to the bubble
    // layout.
    return layoutBubbleText(design.parts, text, 0.75f * design.clipWidth, isOwnPlayerId(stream_entry::sender(entry_)),
                            pictographRule);
}

// The name is stored before the file check, so exportName() answers even while the clip file is
// not loaded or still pending.
void StreamCard::loadClip(const String& exportName) {
    exportName_ = exportName;
    // The badge and the bubble's parts stood in the clip that goes.
    dropBadge();
    // The design holds plain pointers to parts of the old clip, so it must not outlive that clip.
    bubbleDesign_.reset();
    ResourceRegistry& resources = ResourceRegistry::instance();
    if (!resources.hasFile(stream_cards::kClipFile) || resources.isPending(stream_cards::kClipFile)) {
        return;
    }
    auto widget = std::make_unique<ScalableWidget>(String(stream_cards::kClipFile), exportName);
    if (widget->getClip() == nullptr) {
        return;
    }
    // The plain pointer is taken before the move, after which widget is empty.
    clip_ = widget.get();
    // The button owns its content; a clip adopted before goes with it.
    setup(std::move(widget));
}

GameButton* StreamCard::childButton(const char* name) {
    GameButton* button = clip_ != nullptr ? clip_->createGameButton(name, 0) : nullptr;
    if (button != nullptr) {
        button->setListener(this);
    }
    return button;
}

TextField* StreamCard::clipTextField(const char* name) const {
    return clip_ != nullptr ? dynamic_cast<TextField*>(clip_->getChildByName(name)) : nullptr;
}

void StreamCard::setClipText(const char* name, const String& text) {
    if (TextField* field = clipTextField(name)) {
        field->setTextFitted(text);
    }
}

void StreamCard::setClipVisible(const char* name, bool visible) {
    if (clip_ != nullptr) {
        if (DisplayObject* part = clip_->getChildByName(name)) {
            part->setVisible(visible);
        }
    }
}

void StreamCard::refreshBadge() {
    if (hasEntry_ && !senderBadgeShown_) {
        showSenderBadge();
    }
}

bool StreamCard::isMergeable() const { return !ChatBubble::isPictographOnly(stream_entry::text(entry_)); }

// The keychain is not read here. Until setLastSeen, noteEntry or refresh provides an id, the last
// seen id is -1/-1 and ids with a non-negative high half count as unread.
StreamList::StreamList(int32_t mode, bool ownership, String seenHighKey, String seenLowKey)
    : mode_(mode), ownership_(ownership), seenHighKey_(std::move(seenHighKey)), seenLowKey_(std::move(seenLowKey)) {}

StreamList::~StreamList() {
    clear();
    if (ownedScrollView_ != nullptr) {
        ownedScrollView_->removeFromParent();
    }
}

const String& StreamList::listenerText() const {
    static const String text("stream_list");
    return text;
}

void StreamList::onButtonPressed(Button& button) {
    if (hidePopOut) {
        hidePopOut();
    }
    if (&button == jumpButton) {
        jumpRequested = true;
        jumpScrollRequested = true;
    }
}

// The view's content refers to cards that cards_ owns, so it is emptied before they are destroyed.
// The unread counts and the last seen id keep their values.
void StreamList::clear() {
    if (scrollView != nullptr) {
        scrollView->clearContent();
    }
    cards_.clear();
}

void StreamList::takeScrollView(std::unique_ptr<ScrollView> view) {
    if (view.get() != ownedScrollView_.get()) {
        // Runs while scrollView still points to the old view, whose content must let go of the
        // cards before the assignment destroys that view.
        clear();
        ownedScrollView_ = std::move(view);
    }
    scrollView = ownedScrollView_.get();
}

void StreamList::update(float dt) {
    // Every card fades in or out and keeps its age text.
    for (const auto& card : cards_) {
        card->update(dt);
    }
    // The hop is made once and kept after it finished (the list hops once).
    if (fadeHop_ != nullptr && !fadeHop_->isEmpty()) {
        fadeHop_->step(dt);
    }
    // The jump button's press: the view follows the newest entry again and goes to the end.
    if (jumpRequested) {
        jumpRequested = false;
        reachEnd_ = true;
    }
    if (jumpScrollRequested) {
        jumpScrollRequested = false;
        if (scrollView != nullptr) {
            // Negative when the content is shorter than the view, hence the clamp: content of 300
            // in a view of 500 gives -200 and scrolls to 0.
            const float end = scrollView->getContentHeight() - scrollView->getViewHeight();
            scrollView->scrollTo(scrollView->getNegatedX(), std::max(end, 0.0f));
        }
    }
}

bool StreamList::isShown() const { return shownQuery ? shownQuery() : isChatPanelShown(mode_); }

bool StreamList::isUnread(const StreamCard& card) const {
    // A withdrawn card does not count as unread. A chat card is judged by the id of its own entry,
    // not by the texts merged into it.
    return !card.isRemoved() && stream_entry::isNewer(stream_entry::id(card.entry()), lastSeen_);
}

StreamCard* StreamList::findCardByEntryId(const LongId& id) const {
    const int32_t index = indexOfEntry(id);
    return index >= 0 ? cards_[static_cast<size_t>(index)].get() : nullptr;
}

// Linear search over the cards' own entries; ids of merged texts are not compared.
int32_t StreamList::indexOfEntry(const LongId& id) const {
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (stream_entry::id(cards_[i]->entry()) == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// An entry whose id is already shown only refills its card, without touching the counts. The entry
// is read by the filters, the merge test, the card factory and noteEntry, so it is moved away
// last.
void StreamList::addEntry(FieldRecord entry) {
    if (StreamCard* card = findCardByEntryId(stream_entry::id(entry))) {
        card->setEntry(std::move(entry));
        return;
    }
    const HomeUiContext* context = HomeUiContext::findInstance();
    // Both filters rely on the room checked in this condition. What they take is not noted, so it
    // changes neither the counts nor the last seen id.
    if (mode_ == 2 && context != nullptr && context->teamRoom != nullptr &&
        (dropsRoomEntry(entry) || takeRoomNotice(entry))) {
        return;
    }
    // The entry is moved from only when this returns true; after false it is intact for the new
    // card.
    if (tryMergeEntry(entry)) {
        return;
    }
    std::unique_ptr<StreamCard> card = createStreamCard(entry, mode_ == 2);
    if (card == nullptr) {
        return;
    }
    card->ownsEntry = ownership_;
    noteEntry(entry);
    if (addedCards_ > 0) {
        ++addedCards_;
    }
    // Filling the card before it joins the content lets it take its size first, and the next card
    // is placed by the content's bottom edge.
    card->setEntry(std::move(entry));
    StreamCard* placed = card.get();
    cards_.push_back(std::move(card));
    if (scrollView != nullptr) {
        // Centred across the view, stacked under the cards before it.
        const QuadRect view = scrollView->getClipRect();
        const bool first = scrollView->content().getNumChildren() == 0;
        // Measured before the card is added, since otherwise the bottom edge would include the
        // card itself. In a view 600 wide the card is placed at x 300.
        const QuadRect content = scrollView->getContentRect();
        placed->setPosition((view.right - view.left) * 0.5f, first ? 0.0f : content.bottom);
        scrollView->addContent(placed);
    }
}

// Requires a HomeUiContext with a team room, which addEntry has checked; neither pointer is tested
// here.
bool StreamList::dropsRoomEntry(const FieldRecord& entry) const {
    const TeamRoom& room = *HomeUiContext::findInstance()->teamRoom;
    if (streamEntryFlagQuery2(entry) && isHomeConfigValue15Set()) {
        return true;
    }
    const int32_t type = entry.polyType();
    if (type == stream_entry::kChatText && !room.chatOn) {
        return true;
    }
    if (type != stream_entry::kQuickMessage) {
        return false;
    }
    const Table40Data* row = streamEventRow(entry);
    if (row == nullptr) {
        return false;
    }
    // Quick messages of other kinds are dropped only when their row has the second flag and the
    // configuration value is set. Kind 1 goes on to the sender and target check.
    if (row->getKind() != 1) {
        return row->getFlag2() && isHomeConfigValue15Set();
    }
    const LongId from = stream_entry::sender(entry);
    const LongId to = entry.indexOf("otherId") >= 0 ? entry.at("otherId").id : LongId();
    if (from == ownId || to == ownId) {
        return false;
    }
    const TeamRoom::Member* sender = room.findMember(from);
    const TeamRoom::Member* target = room.findMember(to);
    const TeamRoom::Member* own = room.findMember(ownId);
    // A kind 1 message between two others is kept only if sender, target and own player are all
    // listed in one team. With the own player and the sender in team 1 and the target in team 2,
    // it is dropped.
    return sender == nullptr || target == nullptr || own == nullptr || sender->team != target->team ||
           sender->team != own->team;
}

bool StreamList::takeRoomNotice(const FieldRecord& entry) {
    if (entry.polyType() != stream_entry::kEvent || entry.indexOf("value3") < 0) {
        return false;
    }
    const int64_t code = entry.at("value3").number;
    if (code != stream_entry::kRoomNoticeCodes[0] && code != stream_entry::kRoomNoticeCodes[1]) {
        return false;
    }
    const LongId id = stream_entry::id(entry);
    // Notices do not pass through noteEntry and so do not advance the last seen id. Remembering
    // the last notice is what stops the same one from appearing again when it is delivered twice
    // in a row.
    if (id != lastRoomNotice_ && stream_entry::isNewer(id, lastSeen_)) {
        lastRoomNotice_ = id;
        if (PopupManager* popups = PopupManager::findInstance()) {
            const String key = String::format(stream_entry::kRoomNoticeKeyFormat, static_cast<int>(code));
            const String* text = localize(key);
            popups->showFloatingText(text != nullptr ? *text : key);
        }
    }
    // Also true for a notice that was not displayed, so that an old or repeated one does not turn
    // into a card.
    return true;
}

// Joins the entry to the last card only if every condition below holds. It changes nothing before
// the last of them has passed.
bool StreamList::tryMergeEntry(FieldRecord& entry) {
    if (cards_.empty() || DataTables::getTable9() == nullptr) {
        return false;
    }
    StreamCard& last = *cards_.back();
    if (entry.polyType() != stream_entry::kChatText || last.entry().polyType() != stream_entry::kChatText) {
        return false;
    }
    const bool newUnread = stream_entry::isNewer(stream_entry::id(entry), lastSeen_);
    // While the list is hidden, a card must not mix seen and unread texts: recounting judges a
    // card by its own entry, so an unread text inside a seen card would be missed.
    if (!isShown() && isUnread(last) != newUnread) {
        return false;
    }
    if (!last.isMergeable() || stream_entry::sender(last.entry()) != stream_entry::sender(entry)) {
        return false;
    }
    // Both ages are measured back from now, so their difference is the time between the two texts.
    // Ages of 149 and 30 differ by 119 and merge; 150 and 30 do not.
    if (last.getCurrentAge() - stream_entry::age(entry) > kMergeWindow) {
        return false;
    }
    // With ten merged texts and its own entry the card has reached the eleven of kMaxTexts.
    if (last.mergedEntries().size() > 9) {
        return false;
    }
    auto* chat = dynamic_cast<ChatTextCard*>(&last);
    if (chat == nullptr) {
        return false;
    }
    noteEntry(entry);
    chat->mergeEntry(std::move(entry));
    return true;
}

// Ids at or below the last seen one are ignored entirely. While the list is hidden the last seen
// id stays put: with 0/10 seen, the arrivals 0/11 and 0/12 from another player raise both unread
// counts by 2.
void StreamList::noteEntry(const FieldRecord& entry) {
    const LongId id = stream_entry::id(entry);
    if (!stream_entry::isNewer(id, lastSeen_)) {
        return;
    }
    // Asked once, so one answer decides the last seen id, the hop and the unread counts together.
    const bool shown = isShown();
    if (shown) {
        lastSeen_ = id;
        storeLastSeen();
    }
    ++entries_;
    if (shown && fadeHop_ == nullptr && fadePart != nullptr) {
        fadeHop_ = std::make_unique<ActionSet>();
        // A button hops its clip (its touch area stays in place).
        auto* button = dynamic_cast<Button*>(fadePart);
        DisplayObject* target = button != nullptr && button->getDisplayClip() != nullptr ? button->getDisplayClip() : fadePart;
        fadeHop_->add(std::make_unique<HopAction>(target, kFadeHopSeconds, kFadeHopHeight));
    }
    if (!shown) {
        ++unread_;
        if (stream_entry::sender(entry) != ownId) {
            ++unreadFromOthers_;
        }
    }
}

int32_t StreamList::recountUnread() const {
    int32_t count = 0;
    for (const auto& card : cards_) {
        // An unread card counts with its merged texts: its own entry and two merged ones add 3.
        count += isUnread(*card) ? card->getEntryCount() : 0;
    }
    return count;
}

int32_t StreamList::recountUnreadFromOthers() const {
    int32_t count = 0;
    for (const auto& card : cards_) {
        if (isUnread(*card) && stream_entry::sender(card->entry()) != ownId) {
            count += card->getEntryCount();
        }
    }
    return count;
}

void StreamList::removeEntry(const LongId& id) {
    StreamCard* card = findCardByEntryId(id);
    if (card == nullptr) {
        debugLog(String::format("stream list: no card for entry %d-%d", id.high, id.low));
        return;
    }
    card->markRemoved();
    // Counted anew instead of reduced by one, because the withdrawn card may hold several texts or
    // may have been seen already.
    unread_ = recountUnread();
    unreadFromOthers_ = recountUnreadFromOthers();
}

void StreamList::removeChatEntries() {
    for (const auto& card : cards_) {
        const int32_t type = card->entry().polyType();
        if (type == stream_entry::kChatText || type == stream_entry::kQuickMessage) {
            card->markRemoved();
        }
    }
    unread_ = recountUnread();
    unreadFromOthers_ = recountUnreadFromOthers();
}

// Searches from the newest card back and compares each card's own entry, withdrawn ones included.
// The pointer leads into the card, so it must not be kept across clear or a new setEntry.
const FieldRecord* StreamList::findLastEntryOfSender(int32_t type, const LongId& sender) const {
    for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
        const FieldRecord& entry = (*it)->entry();
        if (entry.polyType() == type && stream_entry::sender(entry) == sender) {
            return &entry;
        }
    }
    return nullptr;
}

const FieldRecord* StreamList::getLastEntry() const {
    if (cards_.empty()) {
        return nullptr;
    }
    const StreamCard& last = *cards_.back();
    const int32_t type = last.entry().polyType();
    if ((type == stream_entry::kChatText || type == 6) && !last.mergedEntries().empty()) {
        // Merged texts are newer than the card's own entry, so refresh takes the last of them as
        // seen. A card with id 20 and merged texts 21 and 22 answers 22.
        return &last.mergedEntries().back();
    }
    return &last.entry();
}

// The card is read before it is searched for, so the pointer must refer to a living card. Entries
// with a zero id are refused.
bool StreamList::ownsCard(const StreamCard* card) const {
    if (card == nullptr) {
        return false;
    }
    const LongId id = stream_entry::id(card->entry());
    return !id.isZero() && findCardByEntryId(id) == card;
}

void StreamList::countUnread() {
    if (cards_.empty() || mode_ == 2) {
        return;
    }
    if (!countingEnabled_) {
        badgeCount_ = 0;
        oldestUnread_ = LongId(-1, -1);
    } else if (oldestUnread_.high != -1) {
        return;
    }
    // Stops at the first withdrawn or seen card. With 10 last seen and cards 9, 10, 11 (a chat
    // with one merged text) and 13 (an event), the count is 1 + 2 = 3 and the oldest unread is 11.
    // The early return for an empty list keeps the unsigned start index from wrapping.
    for (size_t i = cards_.size() - 1; i >= 1 && cards_.size() >= 2; --i) {
        const StreamCard& card = *cards_[i];
        const LongId id = stream_entry::id(card.entry());
        if (card.isRemoved() || !stream_entry::isNewer(id, lastSeen_)) {
            break;
        }
        oldestUnread_ = id;
        badgeCount_ += card.entry().polyType() == stream_entry::kChatText ? card.getEntryCount() : 1;
    }
}

// The order matters: the unread count decides about counting before it is zeroed, and countUnread
// runs before the last seen id moves, since afterwards no card would be newer.
void StreamList::refresh() {
    const LongId scrollTarget = pendingScrollTarget_;
    for (const auto& card : cards_) {
        card->refreshBadge();
    }
    if (mode_ == 1 && !countingEnabled_ && unread_ > 0) {
        countingEnabled_ = true;
    }
    unread_ = 0;
    unreadFromOthers_ = 0;
    countUnread();
    if (const FieldRecord* last = getLastEntry()) {
        lastSeen_ = stream_entry::id(*last);
        storeLastSeen();
    }
    if (scrollView != nullptr) {
        const float end = scrollView->getContentHeight() - scrollView->getViewHeight();
        scrollView->scrollTo(scrollView->getNegatedX(), std::max(end, 0.0f));
    }
    if (scrollTarget.high != -1 || scrollTarget.low != -1) {
        // Overrides the scroll to the end made just above. The target is dropped even when no card
        // has its id, so it is tried once.
        if (const StreamCard* card = findCardByEntryId(scrollTarget); card != nullptr && scrollView != nullptr) {
            reachEnd_ = false;
            scrollView->scrollTo(scrollView->getNegatedX(), card->getY() + card->getHeight());
        }
        pendingScrollTarget_ = LongId(-1, -1);
    }
    if (fadePart != nullptr) {
        fadePart->setAlpha(0.0f);
        fadePart->setVisible(false);
    }
}

void StreamList::scrollToUnread() {
    if (!countingEnabled_ || badgeCount_ <= 0) {
        return;
    }
    reachEnd_ = false;
    if (scrollView != nullptr && unreadMarker != nullptr) {
        // With the marker at y 1000 and a view 600 high, the target is 1000 + 300 - 20 = 1280.
        scrollView->scrollTo(scrollView->getNegatedX(), unreadMarker->getY() + scrollView->getViewHeight() * 0.5f - 20.0f);
    }
}

void StreamList::setViewHeight(float h) {
    if (scrollView == nullptr) {
        debugLog("stream list: no scroll view to fit");
        return;
    }
    // The height is counted from the origin of the view's y: for h 800 and a view at y 120, 680
    // remain.
    scrollView->setViewHeight(h - scrollView->getY());
    scrollView->updateContentSize();
}

void StreamList::storeLastSeen() const {
    // A high half of -1 means nothing has been seen yet; writing it would overwrite the id kept in
    // the keychain.
    if (lastSeen_.high == -1) {
        return;
    }
    writeKeychainEntry(seenHighKey_, String::format("%d", lastSeen_.high));
    writeKeychainEntry(seenLowKey_, String::format("%d", lastSeen_.low));
}

void clearOwnerStreamList(LazyPanel* owner) {
    // The cast gives null for a null owner as well as for a panel without a chat list, and both
    // are ignored.
    if (auto* chat = dynamic_cast<ChatPanelBase*>(owner)) {
        chat->chatList().clear();
    }
}

// A panel that does not exist or is not attached counts as hidden, so entries arriving then are
// counted as unread.
bool isChatPanelShown(int32_t mode) {
    const LazyPanel* panel = getChatPanelByMode(mode);
    const LazyPanelLink* link = panel != nullptr ? panel->currentLink() : nullptr;
    const DisplayObject* root = panel != nullptr ? panel->getRoot() : nullptr;
    return link != nullptr && root != nullptr && root->getParent() != nullptr && root->isVisible();
}

} // namespace ql
