#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/Popup.h"

// The home's pending entries (news, rewards, offers, results) turned into popups: the home screen shows
// the next pending entry by itself every frame, and an entry's list item opens its entry when pressed.
// Either way the popup kind follows the entry's type, and entries that need no popup are acknowledged to
// the server with a home command (528 with a code, or 514 with a flag). Popups hold the entry's number,
// never the entry itself: the entry list may change while a popup is open. Main thread only.

namespace ql {

class Button;
class HomeEntry;
class HomeMode;
class PopupManager;
struct RewardEntry;

namespace model_entries {
inline constexpr int kValueCommandCode = 0;
inline constexpr int kMissingDetailCode = 26;
inline constexpr int kShowTestCode = 25;
inline constexpr int kCollectorPopupKind = 103;
inline constexpr int kSingleItemPopupKind = 148;
// Entry popups on the shared question parts, each with one button of id 1: kind 51 shows a reached count
// (entries of type 80; the count in place of its token, the label by whether the entry was seen), kind
// 148 the names of an entry's rewards (entries of type 55) in its title and message, kind 93 a reward
// waiting (entries of type 68; the label by whether it was claimed), kind 74 an entry's two numbers
// (entries of type 74) with a button of id 0.
inline constexpr int kCountPopupKind = 51;
inline constexpr int kDismissPopupKind = 74;
inline constexpr int kDismissButtonId = 0;
inline constexpr const char kFirstNumberToken[] = "<FIRST>";
inline constexpr const char kSecondNumberToken[] = "<SECOND>";
inline constexpr int kRewardCommandPopupKind = 93;
inline constexpr int kEntryButtonId = 1;
// Kind 61 shows what an entry holds (entries of types 50, 63, 69, 70, 75 and 76): its plain numbers are
// three counts, the level the contents need and a fourth count, in that order; its first button (id 0)
// names the entry's value, its second (id 1) puts it off; the info part shows while the home context's
// progress entry of the value is done.
inline constexpr int kContentsPopupKind = 61;
inline constexpr int kContentsButtonId = 0;
inline constexpr size_t kContentsLevelNumber = 3;
inline constexpr size_t kContentsFourthCountNumber = 4;
inline constexpr const char kCountToken[] = "<COUNT>";
inline constexpr const char kRewardToken[] = "<REWARD>";
// Kind 93's reward view: the slot view's layout and the reward part's display mode.
inline constexpr int32_t kRewardViewLayout = 24;
inline constexpr int kRewardPartMode = 2;
inline constexpr const char kShownKeyFormat[] = "k%d";
inline constexpr const char kShownKeySeparator[] = ",";
} // namespace model_entries

// The text of a contents popup (kind 61) from its entry's plain numbers, one line each, in this order: the
// first three counts when positive, the needed level while the player's level is below it, and the fourth
// count plus one when positive. Empty when none applies.
String contentsPopupText(const std::vector<int32_t>& numbers, int32_t playerLevel);

// The popup kind an entry type opens from its list item; -1 for types that open none.
int entryItemPopupKind(int32_t entryType);
// The popup kind an unseen entry type opens by itself from the pending walk; -1 for types the walk does
// not open a popup for (or opens only under a condition of their own).
int pendingEntryPopupKind(int32_t entryType);

// A question of the popup parts with one button: centred, its cancel part (and its info part unless kept)
// hidden. False without a clip.
bool prepareOneButtonQuestion(Popup& popup, bool keepInfoPart = false);

// A popup opened for an entry when its kind has no popup class of its own: the entry's text (or its
// type's text key) under the kind. Closing and the action button acknowledge the entry for the types
// that ask for it, once.
class ModelEntryPopup : public TextPopup {
public:
    ModelEntryPopup(int kind, const HomeEntry& entry, HomeMode* home);
    ~ModelEntryPopup() override;
    int32_t entryNumber() const { return number_; }
    int32_t entryType() const { return type_; }
    bool isAcknowledged() const { return acknowledged_; }
    // The entry's two flags as the popup keeps them.
    bool entryFlag() const { return seen_; }
    bool entrySecondFlag() const { return secondFlag_; }

    void onCloseButton(Button& button) override;
    void onActionButton(Button* button, int id) override;
    // Kinds 51, 57 and 93 take the back button as their action button (id 0, no button); kind 148 stays
    // open on it; the others answer as every popup does.
    void onBackButton(Button& button) override;
    // Kinds 43, 51, 57, 61, 93 and 148 are left only through their buttons: an outside tap neither closes
    // them nor darkens the screen behind them. Kind 74 closes on it while the entry's second flag is set.
    bool closesOnOutsideTap() const override;
    // Kind 146 keeps the home bar up with only the home element of kind 0 beside it, as its own popup
    // class (ui Popup146) does.
    bool keepsHomeBarVisible() const override { return getKind() == 146; }
    bool homeShowsSideBadge(int kind) const override { return getKind() == 146 && kind == 0; }
    bool keepsHomeElementsVisible() const override { return getKind() != 146; }
    // The acknowledgement code closing with the close button sends; -1 for none.
    int closeCode() const;
    // The code the action button with `id` sends after closing; -1 for none.
    int actionCode(int id = 0) const;
    // The one button of kinds 51, 74, 93 and 148 (null for the other kinds and when the shared parts are missing).
    Button* actionButton() const { return action_; }
    // Kind 93: the view of the entry's reward in the clip's reward part (null without the part or a
    // reward) and the popup's copy of that reward.
    const DisplayObject* rewardView() const { return rewardView_.get(); }
    const RewardEntry* rewardCopy() const { return rewardCopy_.get(); }

private:
    void buildContentsQuestion(const HomeEntry& entry);
    void showRewardParts(const HomeEntry& entry);
    void buildQuestion(const String& title, const String& message, const String& label,
                       int buttonId = model_entries::kEntryButtonId, bool withButton = true);
    void acknowledge(int code);
    Button* action_ = nullptr;
    int32_t number_ = 0;
    int32_t type_ = 0;
    bool seen_ = false;       // the entry's first flag
    bool secondFlag_ = false; // the entry's second flag
    bool acknowledged_ = false;
    HomeMode* home_ = nullptr;
    std::unique_ptr<RewardEntry> rewardCopy_;
    std::unique_ptr<DisplayObject> rewardView_;
};

// A popup that gathers entries of the kinds 54, 59, 60 and 62 while it is open (kind 103).
class EntryCollectingPopup : public Popup {
public:
    EntryCollectingPopup() : Popup(model_entries::kCollectorPopupKind) {}
    // The collecting popup itself, as the pending walk finds it by kind.
    static constexpr PopupInterfaceTag kPopupInterface{"entry_collector"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    bool acceptsItemKind(int) const override { return true; }
    void addEntry(int32_t number);
    const std::vector<int32_t>& entries() const { return entries_; }
    // The number of entries, and the entry at an index (-1 outside the entries).
    int entryCount() const { return static_cast<int>(entries_.size()); }
    int32_t entryAt(int index) const {
        return index >= 0 && index < entryCount() ? entries_[static_cast<size_t>(index)] : -1;
    }
    // The entries show one at a time, in the order they came: advance moves to the next one (false when
    // there is none after the shown one). The shown entry's item is the child named kItemPrefix + its
    // number (null: no entry shown, or the popup has no item for it); a track delivery starts there.
    static constexpr const char kItemPrefix[] = "item_";
    bool advance();
    int32_t shownEntry() const;
    DisplayObject* shownItem();
    // The flights that land on the popup land on its target child (kTargetName), else on the popup.
    static constexpr const char kTargetName[] = "flying_target";
    DisplayObject* flyingTarget() override;
    // Whoever shows a part of the popup listens to the server's named records (22234): each listener is
    // given the message, in the order they were added.
    using MessageListener = std::function<void(const Message&)>;
    void addMessageListener(MessageListener listener) { listeners_.push_back(std::move(listener)); }
    bool takeServerMessage(const Message& message) override {
        for (const MessageListener& listener : listeners_) {
            if (listener) {
                listener(message);
            }
        }
        return !listeners_.empty();
    }

    // Its buttons, by name: the list button asks for the pending list (mode 0) while the popup's pending
    // flag is set; the social button opens the social panel (kind 66, unforced) while the player is in a
    // group and no such panel is open; the help button shows the help pages (kind 172) forced; the two
    // tab buttons switch to tab 0 and 1; any other button is the popup's own (close and the rest).
    static constexpr const char kListButton[] = "list_btn";
    static constexpr const char kSocialButton[] = "social_btn";
    static constexpr const char kHelpButton[] = "help_btn";
    static constexpr const char* kTabButtons[2] = {"tab0_btn", "tab1_btn"};
    static constexpr int kSocialPanelKind = 66;
    static constexpr int kHelpPopupKind = 172;
    void onButtonPressed(Button& button) override;
    void setPending(bool pending) { pending_ = pending; }
    bool pending() const { return pending_; }
    int tab() const { return tab_; }
    void setTab(int tab) { tab_ = tab; }
    // The pending list request: the mode asked for last (-1: none yet) and how many went out.
    void requestPendingList(int mode) {
        lastListMode_ = mode;
        ++listRequests_;
    }
    int lastListMode() const { return lastListMode_; }
    int listRequests() const { return listRequests_; }

private:
    std::vector<int32_t> entries_;
    bool pending_ = false;
    int tab_ = 0;
    int lastListMode_ = -1;
    int listRequests_ = 0;
    int shown_ = -1; // index into entries_; -1 before the first advance
    std::vector<MessageListener> listeners_;
};

// The popup for an entry: the registered popup class of the kind when there is one (and it is not the model
// entry popup, which the registry never makes: it needs the entry), else a ModelEntryPopup.
std::unique_ptr<Popup> createEntryPopup(int kind, const HomeEntry& entry, HomeMode* home);

// What a list item tells its owner.
class ModelEntryOwner {
public:
    virtual ~ModelEntryOwner() = default;
    // Before a not-yet-seen entry of the popup types is opened.
    virtual void markEntrySeen(const HomeEntry& entry) = 0;
    // Entries of types 71 and 90 (90 only for a default data row).
    virtual void onEntryNotified(const HomeEntry& entry) = 0;
};

// One entry in a list: its open button opens the entry.
class ModelEntryItem : public ScalableWidget {
public:
    ModelEntryItem(HomeEntry& entry, ModelEntryOwner* owner, HomeMode* home);
    ~ModelEntryItem() override;
    void onButtonPressed(Button& button) override;
    Button* openButton() const { return open_.get(); }
    const HomeEntry& entry() const { return entry_; }
    // Whether a row is one of the home's default rows (type 90 asks); well-known rows A and B unless a test
    // installs another (null: none).
    static void setDefaultRowTest(bool (*test)(const void* row));

private:
    HomeEntry& entry_;
    ModelEntryOwner* owner_ = nullptr;
    HomeMode* home_ = nullptr;
    std::unique_ptr<Button> open_;
};

// The home screen's walk over the pending entries, with what it keeps between frames.
class ModelPopupWalker {
public:
    // One walk (the home screen's update runs it every frame). The number of commands and popups it gave.
    int showNextModelPopup(HomeMode& home);
    // Set once a type-83 entry's popup was shown this run.
    bool shownFlag = false;
    // A home screen state value that type 94 reads (2, with the entry's kind field 2, sends its
    // acknowledgement once).
    int32_t screenState = 0;
    int32_t popupsShown = 0;
    int32_t commandsSent = 0;
    int32_t hookRuns = 0;
    int32_t floatingTexts = 0;
    const std::vector<int32_t>& handled() const { return handled_; }

private:
    bool isHandled(int32_t number) const;
    void markHandled(int32_t number);
    bool send(HomeMode& home, std::unique_ptr<class Command> command, int32_t number);
    // Numbers of the entries this walk acknowledged or opened: an acknowledgement waits for the next logic
    // tick, and a popup shown once is not shown again when the player closes it.
    std::vector<int32_t> handled_;
};

// An entry's grant record: the first element of its first reward list (null without one).
const RewardEntry* entryGrantRecord(const HomeEntry& entry);
// The entry holds exactly one grant and its count is 1 (false for null): such an entry of type 55 opens
// its own popup instead of being acknowledged.
bool hasSingleGrant(const HomeEntry* entry);

// The process-wide list of the type-83 keys shown (joined by the separator).
String& shownEntryKeys();

} // namespace ql
