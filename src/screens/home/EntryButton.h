#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/TeamRoom.h"
#include "core/String.h"
#include "screens/ScreenNames.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

// The button that stands for one playable entry wherever the player chooses what to play next: an entry of
// the home model (a ProfileEntry, its id being its kind), a location row (table 15), another player's list
// entry (a ProfileSummary) or the entry a room's settings fix. A press becomes one effect: a locked-kind
// notice, a home command, a local selection of the entry on the home screen, a request to the server to set
// (14362, 14363, 12110) or propose (14369) the room's entry, or a popup. What depends on the screen it sits
// on is asked of its owner (EntryButtonOwner). Main thread only.

namespace ql {

class EntryButton;
class GameData;
class ProfileEntry;
class ProfileSummary;
class Table15Data;

namespace entry_button {
inline constexpr const char kClipFile[] = "builtin/entry_button.qc";
inline constexpr const char kExport[] = "entry_button";
// The frame the chosen state stops at, and the one a slot clip moves to.
inline constexpr const char kChosenLabel[] = "chosen";
inline constexpr const char kSlotLabel[] = "slot";
inline constexpr const char kPendingLabel[] = "pending";
// Notices (floating texts).
inline constexpr const char kLockedNotice[] = "TID_ENTRY_LOCKED";
inline constexpr const char kKind9Notice[] = "TID_ENTRY_LOCKED_RANKED";
inline constexpr const char kNotReachedNotice[] = "TID_ENTRY_NOT_REACHED";
inline constexpr const char kNotOfferedNotice[] = "TID_ENTRY_NOT_OFFERED";
inline constexpr const char kNoEntryNotice[] = "TID_ENTRY_NONE";
inline constexpr const char kRoomRefusesNotice[] = "TID_ENTRY_ROOM_REFUSES";
inline constexpr const char kListEntryInvalidNotice[] = "TID_ENTRY_LIST_INVALID";
inline constexpr const char kSelectAloneNotice[] = "TID_ENTRY_NOT_ALONE";
// The two label sets of the choose flow (A's text, B's text).
inline constexpr const char* kLabelSets[2][2] = {{"TID_ENTRY_PLAY", "TID_ENTRY_PLAY_PAIR"},
                                                 {"TID_ENTRY_PLAY_TEAM", "TID_ENTRY_PLAY_TEAM_PAIR"}};
inline constexpr const char kPendingSound[] = "entry_unlocked";
// The popups a press opens.
inline constexpr int kInfoPopupKind = 41;
inline constexpr int kNoticeListPopupKind = 75;
inline constexpr int kMapEntryPopupKind = 69;
inline constexpr int kNoMapPopupKind = 62;
inline constexpr int kNewEntryPopupKind = 90;
// The notice ids whose marks buttons A and B show.
inline constexpr int kNoticeIdA = 6;
inline constexpr int kNoticeIdB = 9;
} // namespace entry_button

enum EntryButtonRole : int {
    kEntryActionA,
    kEntryActionB,
    kEntryInfo,
    kEntryListEntry,
    kEntryBadge,
    kEntryBadgeMark1, // the badge's three marks
    kEntryBadgeMark2,
    kEntryBadgeMark3,
    kEntryNameText,
    kEntryButtonMarker, // the extents marker of a wrapped child
    kEntrySlotPlaceholder,
    kEntryActionANotice, // the notice marks of the two actions
    kEntryActionBNotice,
};

const ScreenLayoutNames& entryButtonNames();
const char* entryButtonName(int role);

// What an entry button asks the screen it sits on. The defaults are those every owner shares.
class EntryButtonOwner {
public:
    virtual ~EntryButtonOwner() = default;
    // The end of the choose flow (and instead of it when the owner does not want it).
    virtual void onEntryButtonChosen(EntryButton* button) = 0;
    // After a successful use (owner popups close themselves here).
    virtual void afterEntryUsed() = 0;
    virtual void onListEntryInfo(EntryButton*) {}
    virtual bool allowsDirectAction() const { return false; }
    virtual bool restrictsLocalSelection() const { return false; }
    virtual bool usesAlternateLayout() const { return false; }
    virtual bool wantsChooseFlow() const { return false; }
    virtual bool acceptsPress() const { return true; }
    virtual bool ownerQueryA() const { return false; }
    virtual bool ownerQueryB() const { return false; }
};

// What an entry button stands for: {row, entry, list entry, a copy of the room settings, source kind}.
// Kind 1: another player's list entry; 2: nothing given (the new-entry button); 3: room settings without a
// list entry; 4: the team entries 14 to 19; 0: a row or an entry.
struct EntrySource {
    EntrySource(const GameData* row, const ProfileEntry* entry, const ProfileSummary* listEntry,
                const RoomSettings* settings);
    const GameData* row = nullptr;
    const ProfileEntry* entry = nullptr;
    const ProfileSummary* listEntry = nullptr;
    std::unique_ptr<RoomSettings> settings;
    int kind = 0;

    // -1 for source kind 4; else the mode id of the list entry, the settings, the entry or the row, the first
    // present; a source with none of them is reported and gives the (absent) row's -1.
    int32_t modeId() const;
    bool isSelectableKind6() const;
    bool allowsInfoButton() const;
};

// Kinds 2, 10 and 14 have the companion kinds 5, 11 and 15 (-1 for any other).
int32_t companionKindOf(int32_t kind);
// The table-15 row a mode-6 row pairs with: the first row of mode 9 with the same name text (hidden rows
// skipped unless asked for); null for any other row or when none matches.
const Table15Data* findCompanionRow(const GameData* row, bool includeHidden);
// The row's hidden flag.
bool isRowHidden(const GameData* row);
// Whether the kind may be selected by the player alone: every kind but 14 whose entry is missing or whose
// mode id is not 6, 14, 15, 24 or 28.
bool canSelectEntryKindAlone(int32_t kind);

class EntryButton : public GameButton, public IButtonListener {
public:
    // The entry's own clip when none is given.
    EntryButton(EntryButtonOwner* owner, const GameData* row, const ProfileEntry* entry, int roomKind, bool roomContext,
                bool mayPickDirectly, const ProfileSummary* listEntry = nullptr, const RoomSettings* roomSettings = nullptr,
                std::unique_ptr<MovieClip> clip = nullptr);
    static std::unique_ptr<EntryButton> create(EntryButtonOwner* owner, const GameData* row, const ProfileEntry* entry,
                                               int roomKind, bool roomContext, bool mayPickDirectly,
                                               const ProfileSummary* listEntry = nullptr,
                                               const RoomSettings* roomSettings = nullptr,
                                               std::unique_ptr<MovieClip> clip = nullptr);
    ~EntryButton() override;

    // A button for the entry in the named clip of `container`: the clip moves to the slot frame, its
    // placeholder hides and the button takes the placeholder's index and position (held by that clip). Null
    // without an entry or without the clip.
    // The caller keeps the button; the slot clip shows it.
    static std::unique_ptr<EntryButton> createInSlot(EntryButtonOwner* owner, const ProfileEntry* entry,
                                                     MovieClip& container, const char* slotName);
    // A room of kind 1 with company refuses a list entry's change unless this is set.
    static bool roomChangeOverride;
    // The notice count of an entry kind the badges show (none set: no notices).
    static void setNoticeCounter(std::function<int(int32_t kind)> counter);
    // That count for one kind (0 without a counter).
    static int noticeCount(int32_t kind) { return noticeCounter_ != nullptr ? noticeCounter_(kind) : 0; }

    void onButtonPressed(Button& child) override { onChildButtonPressed(static_cast<GameButton*>(&child)); }
    const String& listenerText() const override;
    void onChildButtonPressed(GameButton* child);

    void useEntry();
    void useCompanion();
    void setChosen(bool chosen);
    void updateBadge(bool show, bool keepWhenPending);
    void setBadgeSuppressed(bool suppressed);
    bool sendChoiceRequest();
    bool sendSourceRequest(bool companionRow);
    bool sendListEntryRequest(const ProfileSummary* listEntry);
    void selectEntryKind(int32_t kind);
    void rememberAndSelectEntry(const ProfileEntry* entry);
    bool hasCompanionEntry() const;
    bool allowsInfoButton() const { return source_.allowsInfoButton(); }

    // The auxiliary buttons moved into `target` (list layouts draw them above the list).
    GameButton* detachInfoButton(Sprite* target);
    GameButton* detachListEntryButton(Sprite* target);
    GameButton* detachBadge(Sprite* target, int index);

    EntryButtonOwner* owner() const { return owner_; }
    const EntrySource& source() const { return source_; }
    const ProfileEntry* entry() const { return entry_; }
    bool roomContext() const { return roomContext_; }
    bool mayPickDirectly() const { return mayPickDirectly_; }
    int roomKind() const { return roomKind_; }
    bool largeLayout() const { return largeLayout_; }
    void setLargeLayout(bool large) { largeLayout_ = large; }
    bool locked() const { return locked_; }
    void setEntryLocked(bool locked) { locked_ = locked; }
    bool badgeSuppressed() const { return badgeSuppressed_; }
    GameButton* actionButtonA() const { return actionA_; }
    GameButton* actionButtonB() const { return actionB_; }
    GameButton* infoButton() const { return infoButton_; }
    GameButton* listEntryButton() const { return listEntryButton_; }
    GameButton* badge() const { return badge_; }
    // What went out (type and fields) and the last notice shown (its key), for the screens and tests.
    const std::vector<String>& sentRequests() const { return sentRequests_; }
    const String& lastNotice() const { return lastNotice_; }
    int openedPopupKind() const { return openedPopup_; }

protected:
    void notifyListener() override;

private:
    void onClick();
    void pickStep(int32_t kind);
    void chooseFlow(int labelSet, bool stopAtChosen);
    GameButton* makeActionButton(int role, const char* textKey);
    void notice(const char* key, bool centred = false);
    bool send(int32_t type, const std::function<void(class CatalogueMessage&)>& fill);
    bool sendPick(const ProfileEntry* entry);
    bool sendRowRequest(const GameData* row);
    void openPopup(int kind);
    // The map information popup for the source (the installed maker builds it).
    void openMapInfo();
    GameButton* detach(GameButton*& slot, int role, Sprite* target, int index);
    void refreshAuxiliary();
    int32_t entryKind() const;
    static void showNoticeMarks(GameButton* button, int32_t noticeId);

    QuadRect contentBounds_;
    static std::function<int(int32_t)> noticeCounter_;
    EntryButtonOwner* owner_ = nullptr;
    EntrySource source_;
    const ProfileEntry* entry_ = nullptr;
    bool roomContext_ = false;
    bool mayPickDirectly_ = false;
    int roomKind_ = 0;
    bool largeLayout_ = false;
    // The auxiliary buttons; each belongs to the clip that holds it (the button's own clip or, once
    // detached, the target's) and is removed from there with the button.
    GameButton* actionA_ = nullptr;
    GameButton* actionB_ = nullptr;
    GameButton* badge_ = nullptr;
    GameButton* infoButton_ = nullptr;
    GameButton* listEntryButton_ = nullptr;
    std::vector<std::unique_ptr<GameButton>> detached_;
    bool locked_ = false;
    bool badgeSuppressed_ = false;
    std::vector<String> sentRequests_;
    String lastNotice_;
    int openedPopup_ = -1;
};

// A game button in the place of the named child of `clip` (matrix, colour and display index), owned by the
// clip and showing the child (its transform and flags reset) as its clip, the listener set. A missing child
// is reported; a button is still made and handed over through `unplaced` when given (else null).
GameButton* createChildButton(MovieClip& clip, const char* childName, IButtonListener* listener,
                              std::unique_ptr<GameButton>* unplaced = nullptr);

} // namespace ql
