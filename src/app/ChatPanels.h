#pragma once

#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

#include "app/LazyPanel.h"
#include "app/StreamList.h"
#include "core/String.h"

// The two chat panels: the group chat (panel A, stream mode 1) and the room chat (panel B, stream mode 2).
// Each has a text drawer the player types into; its buttons fade out while the drawer opens. The display
// members are parts of the panel's root (the root owns them); the panel's builder sets them, and every
// member still null is skipped. Main thread only.

namespace ql {

class Button;
class GameButton;
class LimitedInputField;
class MovieClip;
class ScalableWidget;
class TextField;

// How fast the drawer opens and closes (of its whole travel per second), and the button alpha above which
// the panel's buttons take presses.
inline constexpr float kChatDrawerSpeed = 1.9f;
inline constexpr float kChatButtonEnableAlpha = 0.1f;
// Home configuration values the panels read: 109 set to 1 turns the group chat off; 15 set means the
// group role decides whether the player may chat (and the room's info is not offered); 17 and 104 choose
// the room's info text and hide the room's chat button.
inline constexpr int32_t kChatDisabledConfig = 109;
inline constexpr int32_t kChatRoleConfig = 15;
inline constexpr int32_t kRoomInfoConfig = 17;
inline constexpr int32_t kRoomChatHiddenConfig = 104;
inline constexpr char kChatDisabledKey[] = "TID_GROUP_CHAT_DISABLED";
inline constexpr char kChatNotAllowedKey[] = "TID_GROUP_CHAT_NOT_ALLOWED";
inline constexpr char kGroupActionNotAllowedKey[] = "TID_GROUP_ACTION_NOT_ALLOWED";
// The badge labels (<COUNT>: the badge count), the group title (<MEMBERS>, <SECOND>) and the countdown
// text of a connection state (<TIME>: the time left).
inline constexpr char kGroupBadgeKey[] = "TID_GROUP_CHAT_BADGE";
inline constexpr char kRoomBadgeKey[] = "TID_ROOM_CHAT_BADGE";
inline constexpr char kGroupTitleKey[] = "TID_GROUP_CHAT_TITLE";
inline constexpr char kCountdownKeyFormat[] = "TID_CONNECTION_COUNTDOWN_%d";
// The room's info bubble: its popup id and the three texts (a room with a member of kind 8, configuration
// value 17 set to 1, any other room).
inline constexpr int kRoomInfoPopupId = 1075;
inline constexpr int kRoomInfoAlign = 17;
inline constexpr int32_t kRoomInfoMemberKind = 8;
inline constexpr char kRoomInfoMemberKey[] = "TID_ROOM_INFO_GUEST";
inline constexpr char kRoomInfoConfigKey[] = "TID_ROOM_INFO_ALT";
inline constexpr char kRoomInfoKey[] = "TID_ROOM_INFO";
// The bottom bar's child shown together with the room's send part.
inline constexpr char kRoomSendBackName[] = "send_back";
// The room popup the group chat's room button opens.
inline constexpr int kChatRoomPopupKind = 32;

// The home's configuration value (0 without a running home).
int32_t chatHomeConfigValue(int32_t id);
// Whether the connection counts down to its next try, and pressing a button that needs it shows the time
// left instead (true when it did).
bool isConnectionCountdownRunning();
bool showConnectionCountdown();
// The group role lets the player chat / use the group action (false without a role row).
bool groupRoleAllowsChat();
// The player's group role row forbids chatting (false without a role row: nothing forbids it).
bool groupRoleRefusesChat();
bool groupRoleAllowsAction();
// The switch the group action button needs besides the role (on at start).
void setGroupActionSwitch(bool on);
bool groupActionSwitch();

// The open fraction and button fade shared by both panels.
class ChatPanelBase : public LazyPanel {
public:
    // The panel's chat list (mode 1 or 2; the group's cards own their entries); the last seen entry is kept
    // under the two keychain names.
    ChatPanelBase(int32_t mode, const char* seenHighKey, const char* seenLowKey);
    ~ChatPanelBase() override;
    StreamList& chatList() const { return *chatList_; }
    // Moves the open fraction towards 1 while the drawer is open and towards 0 while it is closed.
    void update(float dt) override;
    float openFraction() const { return openFraction_; }
    // 0 while the drawer is open, 1 - open fraction while it is closed.
    float buttonAlpha() const { return drawerOpen ? 0.0f : 1.0f - openFraction_; }
    bool buttonsEnabled() const { return buttonAlpha() > kChatButtonEnableAlpha; }
    // Sets the list-shown flag (and shows the list anew).
    virtual void refreshList();
    bool isListShown() const { return listShown_; }
    // The drawer opens or closes (its open flag): its text entry shows and takes the keyboard while open and
    // goes away when closed.
    void setDrawerOpen(bool open);
    // The panel fits a host's height h: the list's view ends at h and the bottom bar moves to y = h.
    void fitToHeight(float h);
    // The slot the panel is attached through (null when none).
    ChatPanelSlot* hostSlot() const;

    // What the player has typed into the drawer (empty while the panel has no drawer), and emptying it.
    String typedText() const;
    void clearDrawer();

    // The home mode's frame calls this for each chat panel there is: the first call builds the panel (its
    // root and bottom bar, buttons, drawer and list; the entries held till then go to the list in arrival
    // order), every call lays the texts under the root out again.
    virtual void build() = 0;
    bool isBuilt() const { return root != nullptr; }
    // An entry for the panel's list: held until the panel is built, added at once afterwards. At most
    // kMaxHeldEntries wait (the oldest goes first), so that a panel that is never built does not keep the
    // server's stream without end.
    static constexpr size_t kMaxHeldEntries = 500;
    void receiveEntry(FieldRecord entry);
    size_t pendingEntryCount() const { return pendingEntries_.size(); }

    // Display parts the build makes (null before): the bottom bar's clip and its buttons, the badge on the
    // root and the drawer the player types into.
    MovieClip* bottomBar = nullptr;
    GameButton* chatButton = nullptr;
    GameButton* firstTabButton = nullptr;
    GameButton* secondTabButton = nullptr;
    GameButton* badge = nullptr;
    LimitedInputField* drawerField = nullptr;

protected:
    // A press first clears the host's list buffers.
    void clearHostBuffers();
    // The badge shows the unread count with the label of the key.
    void updateBadge(const char* labelKey, bool hostOk);
    // The button takes the panel's button alpha and enabling.
    void fadeButton(Button* button) const;
    // The drawer's own frame (it shows itself edited while its keyboard is up) and the list's frame.
    void updateDrawerAndList(float dt);
    // The drawer's text entry shown and active exactly while the drawer is open.
    void showDrawerEntry();
    // The steps the two builds share: the root from its export, the bottom bar under it, the badge, the
    // chat and tab buttons, the fade part, the drawer over the bar's input field and the list's view.
    // False (the panel stays unbuilt) when the root's export is missing.
    bool buildCommon(const char* rootExport, std::unique_ptr<ScalableWidget> bar, const char* barLabel,
                     const char* badgeName, bool tabsShown);
    // Hands the entries held before the build to the list, in arrival order.
    void handPendingEntries();
    // Whether a build may run now (the clip file is loaded, no build failed before).
    bool canBuild() const;
    bool buildFailed_ = false;
    std::vector<FieldRecord> pendingEntries_;
    // The bottom bar (the root shows it) and the drawer on its input field, which goes first.
    std::unique_ptr<ScalableWidget> bar_;
    std::unique_ptr<LimitedInputField> drawerInput_;

    std::unique_ptr<StreamList> chatList_;
    bool drawerEntryShown_ = false; // what showDrawerEntry last made of the drawer's entry
    float openFraction_ = 0.0f;
    bool listShown_ = false;
};

class GroupChatPanel final : public ChatPanelBase {
public:
    GroupChatPanel();
    ~GroupChatPanel() override;
    const String& panelName() const override;
    void build() override;
    // Badge, drawer fade, title, the buttons' states, the list's update (see the .cpp).
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    // Sends the drawer's text to the group (14315) without the stream's separator character and empties the
    // drawer, whether or not the message manager could send it; nothing is sent while the chat is turned
    // off (a floating text says so) or counts down to a new connection, or when nothing but separators was
    // typed (the drawer keeps its text then). True when a text went out.
    bool sendTypedText();
    // The chat button looks disabled: a connection countdown, the chat turned off, or a role without chat.
    bool chatButtonLooksDisabled() const;

    TextField* title = nullptr;
    TextField* titleShadow = nullptr;
    GameButton* roomButton = nullptr;
    GameButton* groupActionButton = nullptr;
    // The title's second count; the title is written only while it is 0 or more.
    int32_t secondTitleCount = -1;
};

class RoomChatPanel final : public ChatPanelBase {
public:
    RoomChatPanel();
    ~RoomChatPanel() override;
    const String& panelName() const override;
    void build() override;
    // Set while the build runs.
    bool isBuilding() const { return building_; }
    // Refreshes the list and starts the scroll timer again.
    void refreshList() override;
    float scrollTimer() const { return scrollTimer_; }
    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    // Sends the drawer's text to the room (14359) without the separator character; the drawer empties either
    // way and the host slot's tab request is cancelled. True when a text went out.
    bool sendTypedText();
    // The chat button and the send part follow the slot, the room and configuration values 15 and 104.
    void updateButtons();
    // The info bubble's text for the current room (empty: none).
    static String infoText();

    GameButton* infoButton = nullptr;
    DisplayObject* sendPart = nullptr;

private:
    float scrollTimer_ = 0.0f;
    bool building_ = false;
};

// The group chat panel when its list holds that very card, else the room chat panel when its list does,
// else null.
LazyPanel* findChatPanelOfCard(const StreamCard* card);

// What a chat panel's member action view opens for: the selected card's sender, its entry's id, the
// sender's name and the text the card quotes.
struct MemberActionRequest {
    LongId sender;
    LongId entryId;
    String senderName;
    String quotedText;
};
// Opens the member action view of a panel (installed by the view's library; without one a selection only
// writes a debug line).
using MemberActionOpener = std::function<void(ChatPanelBase& panel, const MemberActionRequest& request)>;
void setMemberActionOpener(MemberActionOpener opener);
// A card of the panel's list selected: its member action view opens for the card.
void openMemberActions(ChatPanelBase& panel, const StreamCard& card);

} // namespace ql
