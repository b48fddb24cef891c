#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/FieldTable.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"

// A chat panel's list of stream entries (the group stream in mode 1, the room's in mode 2): one card per
// entry, oldest first, where consecutive chat texts of one sender within two minutes share a card. The list
// counts what arrived while it was not shown (its unread counts) and keeps the newest entry seen in the
// keychain. Cards are never taken out: a withdrawn entry's card stays, marked removed. Main thread only.
//
// An entry is a stream entry record (createStreamEntry): its id is the base's firstId, its sender the base's
// secondId, its sender's name the base's text, its sender's role the base's value1, its age in seconds the
// base's value2 and its removed flag the base's flag1; a chat text's text is its text2.

namespace ql {

class ActionSet;
struct BubbleGrowth;
class DataClipSlot;
class DisplayObject;
class GameData;
class ScrollView;
class ScalableWidget;
class TextField;

namespace stream_entry {
inline constexpr int32_t kChatText = 2;
inline constexpr int32_t kQuickMessage = 8;
inline constexpr int32_t kEvent = 4;
// A room event entry's code is its value3; codes 114 and 115 are room notices shown as a floating text
// of the key made by kRoomNoticeKeyFormat.
inline constexpr int32_t kRoomNoticeCodes[] = {114, 115};
inline constexpr char kRoomNoticeKeyFormat[] = "TID_ROOM_NOTICE_%d";
LongId id(const FieldRecord& entry);
LongId sender(const FieldRecord& entry);
int64_t age(const FieldRecord& entry);
String text(const FieldRecord& entry);
// The sender's name (the base's text, every entry type) and the sender's role (the base's value1,
// a row of table 25; 0: none).
String senderName(const FieldRecord& entry);
int64_t role(const FieldRecord& entry);
// The removed flag (the base's flag1): the entry was withdrawn.
bool isRemoved(const FieldRecord& entry);
void markRemoved(FieldRecord& entry);
// Newer: a greater high half, or the same high half and a greater low half (signed).
bool isNewer(const LongId& id, const LongId& than);
} // namespace stream_entry

// Text of the two largest units of a span of seconds ("1 h 1 min"): days and hours, hours and minutes, or
// minutes and (withSeconds) seconds; a unit below 1 is left out; the empty text below one minute.
String formatElapsedTime(int64_t seconds, bool withSeconds);

// One card of the list: its entry, the chat texts merged into it and its age since it was set (whole
// seconds, handed on by the elapsed-seconds counter). The list places it in its scroll view's content.
// The card fades and scales in when its entry arrives and out when the entry is withdrawn; its age text
// is refreshed once a minute. The classes of app/StreamCards.h are its faces, by entry type.
class StreamCard : public GameButton, public IButtonListener {
public:
    // A chat card shows at most this many texts: its own and ten merged ones.
    static constexpr size_t kMaxTexts = 11;
    // The age countdown's period.
    static constexpr float kAgePeriod = 60.0f;
    StreamCard();
    ~StreamCard() override;
    StreamCard(const StreamCard&) = delete;
    StreamCard& operator=(const StreamCard&) = delete;

    // The appear value (0..1, doubled speed: a full fade takes 0.5 s; backwards once the entry is
    // withdrawn): alpha 1 above 0.1 else 0, scale 2v - v^2; then the age countdown.
    virtual void update(float dt);
    virtual void refresh() {}
    // Every button of the card and the card itself report here (press with the card or its button).
    void onButtonPressed(Button& button) override { press(button); }
    const String& listenerText() const override;
    // A press on the card or on one of its buttons. The base hides the popup manager's transient hint and,
    // for a press on the selectable card itself, selects the card in the chat panel that holds it.
    virtual void press(Button& pressed);
    // Shows the entry (its age counts again from now): the sender's and role texts, the age text emptied
    // for an entry under a minute.
    virtual void setEntry(FieldRecord entry);
    virtual bool isSelectable() const { return true; }
    virtual bool isSpecial() const { return false; }
    virtual bool tracksAge() const { return true; }
    // Its entry and the merged ones.
    virtual int32_t getEntryCount() const { return static_cast<int32_t>(merged_.size()) + 1; }
    virtual String getQuotedText() const { return String(); }
    // The age text becomes "<TIME> ago" of the whole minutes once the age is a minute or more.
    void refreshAgeText();

    const FieldRecord& entry() const { return entry_; }
    // The entry's age plus the whole seconds since it was set.
    int64_t getCurrentAge() const { return stream_entry::age(entry_) + secondsSinceSet_; }
    const std::vector<FieldRecord>& mergedEntries() const { return merged_; }
    // Marks the entry withdrawn: the card stays, fading out to alpha 0 and scale 0. A later entry of the same
    // id without the flag brings it back.
    void markRemoved() { stream_entry::markRemoved(entry_); }
    bool isRemoved() const { return stream_entry::isRemoved(entry_); }
    // A chat text made only of pictographs takes no merged texts.
    bool isMergeable() const;
    bool ownsEntry = false;
    // Whether the card shows an entry (set by setEntry).
    bool hasEntry() const { return hasEntry_; }
    // The sender's badge beside the card's entry: shown once the list has been shown with the card in it.
    void showSenderBadge() { senderBadgeShown_ = true; }
    bool isSenderBadgeShown() const { return senderBadgeShown_; }
    // Shows the sender's badge unless the card has no entry or shows it already.
    void refreshBadge();
    // The clip of the sender's badge row (senderBadgeRow), placed by the badge placeholder (kBadgePlace in
    // the clip's kBadgeFrame) at its scale; the placeholder shows only while there is no badge row.
    static constexpr char kBadgeFrame[] = "badge_frame";
    static constexpr char kBadgePlace[] = "badge";
    const GameData* badgeRow() const { return badgeRow_; }
    DataClipSlot* badgeSlot() const { return badge_.get(); }
    // The first text member of the button: the card's style text.
    virtual const String& getStyleText() const { return styleText_; }

    // The export the card shows (chosen by its class from the entry and the sender) and its display parts
    // once the clip file is loaded (null before).
    const String& exportName() const { return exportName_; }
    ScalableWidget* clip() const { return clip_; }
    const String& senderText() const { return senderText_; }
    const String& roleText() const { return roleText_; }
    const String& timeText() const { return timeText_; }
    float appearValue() const { return appear_; }
    // The card's height as last laid out (each class stores it after building and after setEntry); the
    // list stacks cards by it.
    float cardHeight() const { return height_; }
    float ageCountdown() const { return ageCountdown_; }

    // Seconds the elapsed-seconds counter hands on (public for it and for tests).
    int64_t secondsSinceSet_ = 0;

protected:
    // Adopts the export from the cards' clip file when the file is loaded (a missing export leaves the
    // card without a clip); a clip adopted before goes.
    void loadClip(const String& exportName);
    // A button on the named child of the clip, reporting to the card (null without a clip or child).
    GameButton* childButton(const char* name);
    // Sets the named text field of the clip, fitted (nothing without a clip or field).
    void setClipText(const char* name, const String& text);
    void setClipVisible(const char* name, bool visible);
    TextField* clipTextField(const char* name) const;
    void storeHeight() { height_ = getHeight(); }
    // Lays the text out in the clip's bubble (ui/ChatBubble.h): the named text field, the "bubble" behind
    // it and the side fields "sender" and "time", wrapped against 0.75 x the clip's width, each time from
    // the clip's designed layout. Nothing grows without a clip or field.
    BubbleGrowth layoutBubble(const char* fieldName, const String& text, bool pictographRule);
    std::vector<FieldRecord> merged_;

private:
    FieldRecord entry_;
    bool hasEntry_ = false;
    bool senderBadgeShown_ = false;
    String exportName_;
    ScalableWidget* clip_ = nullptr;
    String senderText_;
    String roleText_;
    String timeText_;
    float appear_ = 0.0f;
    float height_ = 0.0f;
    int64_t setTicks_ = 0;
    float ageCountdown_ = 0.0f;
    struct BubbleDesign;
    std::unique_ptr<BubbleDesign> bubbleDesign_;
    std::unique_ptr<DataClipSlot> badge_;
    const GameData* badgeRow_ = nullptr;
    String styleText_;

    void showBadge(const GameData* row);
    void dropBadge();
};

// The badge row of a sender: the own player's from the running home's progress (its head row A), another
// player's from the room's member list when listed there, else from the group's member list (the row A of
// the member's display record); null when none is known.
const GameData* senderBadgeRow(const LongId& sender);

// The card for an entry (roomList: it goes into the room chat's list), by its type: 2 and 6 a chat text
// card, 3 a join request card, 4 an event notice card, 77 an invitation card, 8 by the kind of its
// table-40 row (0, 5, 6 chat text; 1 character; 2, 4 reward; 3, 8 animated; 7 confirm). Any other entry,
// or a type-8 entry without its row or of a kind above 8, gets none (a debug line).
std::unique_ptr<StreamCard> createStreamCard(const FieldRecord& entry, bool roomList);

class StreamList : public IButtonListener {
public:
    // At most this many seconds between a card's age and a new chat text for them to share the card.
    static constexpr int64_t kMergeWindow = 119;
    // The fade part's hop when an entry arrives while the list is shown.
    static constexpr float kFadeHopSeconds = 0.4f;
    static constexpr float kFadeHopHeight = 15.0f;

    // ownership: the group chat's cards own their entries (1), the room chat's do not (0).
    StreamList(int32_t mode, bool ownership, String seenHighKey, String seenLowKey);
    // Clears the list, then lets go of its scroll view and its running hop.
    ~StreamList() override;
    StreamList(const StreamList&) = delete;
    StreamList& operator=(const StreamList&) = delete;

    // Every list answers the same listener text.
    const String& listenerText() const override;
    // A press anywhere hides the pop-out over the list; the jump button's press also asks the list to
    // jump (both jump requests are set; the panel's frame acts on them).
    void onButtonPressed(Button& button) override;
    // Takes every card out of the scroll view's content and deletes them.
    void clear();
    // The list owns its scroll view (the panel's root shows it).
    void takeScrollView(std::unique_ptr<ScrollView> view);
    // Steps the fade part's hop; a jump request makes the view follow the newest entry again and go to
    // the end (both requests are cleared).
    void update(float dt);
    bool isHopRunning() const { return fadeHop_ != nullptr; }

    // Shows an entry: the card already showing its id takes it again; a chat text may join the last card;
    // otherwise a new card comes at the end.
    void addEntry(FieldRecord entry);
    // Marks the card of that id removed (a debug line when there is none) and counts the unread anew.
    void removeEntry(const LongId& id);
    // Marks every chat text and quick message removed.
    void removeChatEntries();
    const FieldRecord* findLastEntryOfSender(int32_t type, const LongId& sender) const;
    StreamCard* findCardByEntryId(const LongId& id) const;
    int32_t indexOfEntry(const LongId& id) const;
    // Keeps the last seen id's halves in decimal under the two keychain names.
    void storeLastSeen() const;
    int32_t recountUnread() const;
    int32_t recountUnreadFromOthers() const;

    // The entry of the last card (the last text merged into a chat card); null for an empty list.
    const FieldRecord* getLastEntry() const;
    // The card has an entry with an id and that id finds this very card.
    bool ownsCard(const StreamCard* card) const;
    // The group list's badge: the entries newer than the last seen, walked back from the newest to the
    // second card (the first is the list's head and never counts), a chat card counting all its texts.
    void countUnread();
    // The list is shown anew: the group list starts counting once something is unread, the unread counts
    // start again, and the newest entry becomes the last seen (kept in the keychain).
    void refresh();
    bool isCountingEnabled() const { return countingEnabled_; }
    void enableCounting() { countingEnabled_ = true; }
    int32_t badgeCount() const { return badgeCount_; }
    LongId oldestUnread() const { return oldestUnread_; }
    // The badge's press: with counting on and something unread, the view goes to the unread marker (its y
    // plus half the view's height, less 20) and stops following the newest entry.
    void scrollToUnread();
    // The visible height of the view becomes h minus the view's y and the content is measured again; a
    // list without a view only writes a debug line.
    void setViewHeight(float h);
    // The card whose entry the next refresh scrolls to (-1/-1: none).
    void setPendingScrollTarget(const LongId& id) { pendingScrollTarget_ = id; }
    LongId pendingScrollTarget() const { return pendingScrollTarget_; }
    // Set while the view follows the newest entry; scrolling to an older place clears it.
    bool followsEnd() const { return reachEnd_; }
    void setFollowsEnd(bool follows) { reachEnd_ = follows; }

    // The list's display parts, in the panel's display tree (the panel's builder sets them; null before):
    // the scroll view of the cards (owned once taken), the marker above the oldest unread card and the fade
    // part over the list, which hops when an entry arrives while the list is shown.
    ScrollView* scrollView = nullptr;
    DisplayObject* unreadMarker = nullptr;
    DisplayObject* fadePart = nullptr;

    // The button that asks the list to jump, and the two requests its press sets.
    Button* jumpButton = nullptr;
    bool jumpRequested = false;
    bool jumpScrollRequested = false;
    // Hides the pop-out over the list, when one is shown (set by the screen that shows it).
    std::function<void()> hidePopOut;

    // Whether the list's panel is shown now; the chat panel of the mode by default.
    std::function<bool()> shownQuery;
    bool isShown() const;
    // The own player's id (texts of the own player do not count as unread from others).
    LongId ownId;

    const std::vector<std::unique_ptr<StreamCard>>& cards() const { return cards_; }
    int32_t mode() const { return mode_; }
    int32_t unreadCount() const { return unread_; }
    int32_t unreadFromOthers() const { return unreadFromOthers_; }
    int32_t entriesCounter() const { return entries_; }
    LongId lastSeen() const { return lastSeen_; }
    LongId lastRoomNotice() const { return lastRoomNotice_; }
    void setLastSeen(const LongId& id) { lastSeen_ = id; }

private:
    bool tryMergeEntry(FieldRecord& entry);
    // The room's filters: true when the room chat leaves the entry out.
    bool dropsRoomEntry(const FieldRecord& entry) const;
    // A room notice never becomes a card: it is shown once as a floating text. True when the entry is one.
    bool takeRoomNotice(const FieldRecord& entry);
    void noteEntry(const FieldRecord& entry);
    bool isUnread(const StreamCard& card) const;

    int32_t mode_;
    bool ownership_;
    String seenHighKey_;
    String seenLowKey_;
    std::vector<std::unique_ptr<StreamCard>> cards_;
    int32_t entries_ = 0;
    LongId lastSeen_{-1, -1};
    LongId lastRoomNotice_{-1, -1};
    int32_t unread_ = 0;
    int32_t unreadFromOthers_ = 0;
    int32_t addedCards_ = 0;
    bool countingEnabled_ = false;
    int32_t badgeCount_ = 0;
    LongId oldestUnread_{-1, -1};
    std::unique_ptr<ScrollView> ownedScrollView_;
    std::unique_ptr<ActionSet> fadeHop_;
    LongId pendingScrollTarget_{-1, -1};
    bool reachEnd_ = true;
};

class LazyPanel;
// Clears the owner's chat list when it has one.
void clearOwnerStreamList(LazyPanel* owner);

// The chat panel of the mode exists, is attached and its root is visible.
bool isChatPanelShown(int32_t mode);

} // namespace ql
