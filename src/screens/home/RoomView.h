#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/TeamRoom.h"
#include "core/LongId.h"
#include "net/Message.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"

// The room view: what the home screen shows while the player is in a room. The room's members stand in a
// row of member slots laid out by the room's mode (ten free-for-all places, five duos or two teams of
// three; a kind-0 room has none), with the room's modifier icons, a banner for special rooms, an info and a
// settings button, and a member menu (the home's panel set) that a tap on another member's slot opens.
// The menu's entries and the slots' taps send the room's requests to the server. The room record is the
// home UI context's; the view is told of every new state (setRoom) and, when it has a source, checks the
// record it shows is still the held one before it reads it. Main thread only.

namespace ql {

class ClipSlot;
class HintBubble;
class HomePanelSet;
class MovieClip;
class RoomView;
struct TouchEvent;

// A card of a member's item or side entry on a slot: the row's name on the card clip at a named place of
// the slot, its marker played from the first frame to the last when it starts.
class ItemSlotCard final : public GameButton {
public:
    static constexpr int kSlotKind = 3;
    // A side card is for a character: the entry as that character has it (null: an item card).
    ItemSlotCard(int kind, const GameData* row, int side, const GameData* character = nullptr);
    int kind() const { return kind_; }
    const GameData* row() const { return row_; }
    const GameData* character() const { return character_; }
    int side() const { return side_; }
    // Puts the card at the place's position in `parent` (hidden place: the card still goes there).
    void placeAt(MovieClip& parent, const char* placeName);
    void start();
    bool markerPlaying() const { return started_; }

private:
    int kind_;
    const GameData* row_;
    int side_;
    const GameData* character_;
    bool started_ = false;
};

// One place of a room view: a member, a pending entry (an invited player) or an open place.
class RoomMemberSlot final : public GameButton, public IButtonListener {
public:
    RoomMemberSlot(int slotIndex, RoomView& view, const DisplayObject& placeholder);
    ~RoomMemberSlot() override;

    const String& listenerText() const override { return getName(); }
    void onButtonPressed(Button& button) override { onPressed(button); }
    void onPressed(Button& button);

    void refresh(const TeamRoom* room, const TeamRoom::Member* member, const TeamRoomInvite* pendingEntry,
                 const TeamRoom::Member* ownMember, int slotIndex, bool showItems, int positionInTeam);
    void setItemCard(const GameData* item, int param);
    void setSideCard(int side, const GameData* entry);
    void setMoveTarget(bool on);
    void tickCards() {}
    // Another id-less member of a mode-24 room (not the first slot).
    bool isSpecialTarget() const;

    int slotIndex() const { return slotIndex_; }
    const TeamRoom::Member* member() const { return member_; }
    const TeamRoomInvite* pendingEntry() const { return pendingEntry_; }
    bool showsItems() const { return showItems_; }
    int positionInTeam() const { return positionInTeam_; }
    float placeX() const { return x_; }
    float placeY() const { return y_; }
    ItemSlotCard* itemCard(int param) const { return (param == 4 ? itemCard1_ : itemCard2_).get(); }
    ItemSlotCard* sideCard(int side) const { return (side == 0 ? sideCard1_ : sideCard2_).get(); }
    GameButton* actionButton() const { return actionButton_; }
    ClipSlot* characterClip() const { return characterClip_.get(); }
    // The slot's clip child of the role (through the room view's names); null when missing.
    DisplayObject* part(int role) const;
    // Forgets what it shows (the room went).
    void forget();

private:
    void show(int role, bool visible) const;
    void setText(int role, const String& text, bool visible = true) const;
    void replaceCard(std::unique_ptr<ItemSlotCard>& card, std::unique_ptr<ItemSlotCard> replacement,
                     const char* place);
    void dropCard(std::unique_ptr<ItemSlotCard>& card);
    void sendPlaceToggle();
    void tapMember(Button& button);
    void tapEmpty();

    int slotIndex_;
    RoomView& view_;
    float x_ = 0.0f;
    float y_ = 0.0f;
    const TeamRoom::Member* member_ = nullptr;
    const TeamRoom::Member* ownMember_ = nullptr;
    const TeamRoomInvite* pendingEntry_ = nullptr;
    const TeamRoom* room_ = nullptr;
    bool showItems_ = false;
    int positionInTeam_ = 0;
    bool roomIsKind1_ = false;
    std::unique_ptr<ClipSlot> characterClip_;
    std::unique_ptr<ItemSlotCard> itemCard1_;
    std::unique_ptr<ItemSlotCard> itemCard2_;
    std::unique_ptr<ItemSlotCard> sideCard1_;
    std::unique_ptr<ItemSlotCard> sideCard2_;
    GameButton* actionButton_ = nullptr; // owned by the slot's clip
    bool moveTargetShown_ = false;
};

class RoomView final : public ScalableWidget {
public:
    enum class Layout { kNone, kFreeForAll, kDuo, kTeams };
    // The member menu's panels, in the order added.
    static constexpr std::array<int, 5> kMenuPanels = {8004, 8000, 8009, 8003, 8002};
    // The panel that asks for a member's relationship (10502 with this source) and the info bubble's id.
    static constexpr int32_t kRelationshipSource = 2;
    static constexpr int kInfoBubbleId = 1030;
    static constexpr int kModifierBubbleBase = 10270;
    static constexpr int kCardBubbleBase = 1050;
    // What the view reads the held room from (null: the room is not held any more).
    using RoomSource = std::function<const TeamRoom*()>;

    static std::unique_ptr<RoomView> create(const TeamRoom& room, RoomSource source = nullptr);
    explicit RoomView(const TeamRoom& room, RoomSource source = nullptr);
    ~RoomView() override;

    static Layout layoutFor(const TeamRoom& room);
    Layout layout() const { return layout_; }
    bool usesTeamLayout() const { return layout_ == Layout::kTeams; }
    // The team of slot i and its place in that team, by the layout.
    int teamOfSlot(int i) const;
    int positionOfSlot(int i) const;

    void setRoom(const TeamRoom& room);
    void refreshSlots();
    void rebuildModifierIcons();
    void showMemberMenu(const TeamRoom::Member& member, MovieClip& slotClip, float x, float y);
    const TeamRoom::Member* ownMember() const;
    bool requireLeader() const;
    // The shown room, checked against the source first (null once it is not held).
    const TeamRoom* currentRoom();
    // The mode predicates of the shown room (kind 1 and the mode).
    bool isMode(int mode) const { return room_ != nullptr && room_->kind == 1 && room_->modeId() == mode; }

    void onButtonPressed(Button& button) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void update(float dt) override;

    // The move selection (the member the menu's move entry chose); taking it leaves none.
    std::unique_ptr<LongId> takeMoveSelection() { return std::move(moveSelection_); }
    const LongId* moveSelection() const { return moveSelection_.get(); }
    const std::vector<RoomMemberSlot*>& slots() const { return slots_; }
    const std::vector<std::unique_ptr<GameButton>>& modifierIcons() const { return modifierIcons_; }
    MovieClip* modifierRow() const { return modifierRow_; }
    HomePanelSet& memberMenu() const { return *memberMenu_; }
    Button* infoButton() const { return infoButton_; }
    Button* settingsButton() const { return settingsButton_; }
    bool settingsPending() const { return settingsPending_; }
    void setSettingsPending(bool pending) { settingsPending_ = pending; }
    // The text bubble shown last (its id; -1 none) and its text.
    int shownBubbleId() const { return bubbleId_; }
    const String& shownBubbleText() const { return bubbleText_; }
    // The room's mode id when the view was built (its layout follows it).
    const TeamRoom* room() const { return room_; }
    // What a press did (for the tests and the status line): the last floating text's key, the requests.
    const String& lastNotice() const { return lastNotice_; }
    void notice(const char* key, const char* fallback);
    void closeBubble(int id);
    // Opens the room popup in invite mode for the team (kind 32; one at a time).
    bool openRoomPopup(int team);
    // The requests handed to the message manager (type, then the fields; the first kMaxKeptRequests).
    static constexpr size_t kMaxKeptRequests = 64;
    const std::vector<String>& sentRequests() const { return sentRequests_; }
    bool send(MessagePtr message);

private:
    void buildSlotRow(const char* prefix, const char* container, int count, bool active);
    void showBubble(DisplayObject* anchor, int id, const String& text);
    void refreshHome();

    std::vector<RoomMemberSlot*> slots_; // owned by the clip
    Button* infoButton_ = nullptr;
    Button* settingsButton_ = nullptr;
    const TeamRoom* room_ = nullptr;
    RoomSource source_;
    std::unique_ptr<LongId> moveSelection_;
    std::unique_ptr<HomePanelSet> memberMenu_;
    std::vector<std::unique_ptr<GameButton>> modifierIcons_; // null entries: ids without an icon
    MovieClip* modifierRow_ = nullptr;
    bool settingsPending_ = false;
    Layout layout_ = Layout::kNone;
    std::unique_ptr<HintBubble> bubble_;
    int bubbleId_ = -1;
    String bubbleText_;
    String lastNotice_;
    std::vector<String> sentRequests_;
};

} // namespace ql
