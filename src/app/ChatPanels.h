#pragma once

#include <cstdint>

#include <memory>
#include <vector>

#include "app/LazyPanel.h"
#include "app/StreamList.h"
#include "core/String.h"

// The two chat panels: the group chat (panel A, stream mode 1) and the room chat (panel B, stream mode 2).
// Each has a text drawer the player types into; its buttons fade out while the drawer opens. Main thread
// only.

namespace ql {

class GameButton;
class LimitedInputField;
class MovieClip;
class ScalableWidget;

// How fast the drawer opens and closes (of its whole travel per second), and the button alpha above which
// the panel's buttons take presses.
inline constexpr float kChatDrawerSpeed = 1.9f;
inline constexpr float kChatButtonEnableAlpha = 0.1f;
// Home configuration value 109 set to 1 turns the group chat off.
inline constexpr int32_t kChatDisabledConfig = 109;
inline constexpr char kChatDisabledKey[] = "TID_GROUP_CHAT_DISABLED";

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

    // What the player has typed into the drawer.
    String drawerText;

    // The home mode's frame calls this for each chat panel there is: the first call builds the panel (its
    // root and bottom bar, buttons, drawer and list; the entries held till then go to the list in arrival
    // order), every call lays the texts under the root out again.
    virtual void build() = 0;
    bool isBuilt() const { return root != nullptr; }
    // An entry for the panel's list: held until the panel is built, added at once afterwards.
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
    // The steps the two builds share: the root from its export, the bottom bar under it, the badge, the
    // chat and tab buttons, the fade part, the drawer over the bar's input field and the list's view.
    // False (the panel stays unbuilt) when the root's export is missing.
    bool buildCommon(const char* rootExport, std::unique_ptr<ScalableWidget> bar, const char* barLabel,
                     const char* badgeName, bool tabsShown);
    // Hands the entries held before the build to the list, in arrival order.
    void handPendingEntries();
    // The drawer's text into drawerText before a send, and back after it.
    void takeDrawerText();
    void giveDrawerText();
    // Whether a build may run now (the clip file is loaded, no build failed before).
    bool canBuild() const;
    bool buildFailed_ = false;
    std::vector<FieldRecord> pendingEntries_;
    // The bottom bar (the root shows it) and the drawer on its input field, which goes first.
    std::unique_ptr<ScalableWidget> bar_;
    std::unique_ptr<LimitedInputField> drawerInput_;

    std::unique_ptr<StreamList> chatList_;
    float openFraction_ = 0.0f;
    bool listShown_ = false;
};

class GroupChatPanel final : public ChatPanelBase {
public:
    GroupChatPanel();
    ~GroupChatPanel() override;
    const String& panelName() const override;
    void build() override;
    GameButton* roomButton = nullptr;
    // Sends the typed text to the group (14315) without the stream's separator character and empties the
    // drawer; nothing is sent while the chat is turned off (a floating text says so) or when nothing but
    // separators was typed (the drawer keeps its text). True when a text went out.
    bool sendTypedText();
};

class RoomChatPanel final : public ChatPanelBase {
public:
    RoomChatPanel();
    ~RoomChatPanel() override;
    const String& panelName() const override;
    void build() override;
    // Set while the build runs.
    bool isBuilding() const { return building_; }
    GameButton* infoButton = nullptr;
    // Refreshes the list and starts the scroll timer again.
    void refreshList() override;
    float scrollTimer() const { return scrollTimer_; }
    void update(float dt) override;
    // Sends the typed text to the room (14359) without the separator character; the drawer empties either
    // way and the host slot's tab request is cancelled. True when a text went out.
    bool sendTypedText();

private:
    float scrollTimer_ = 0.0f;
    bool building_ = false;
};

// The group chat panel when its list holds that very card, else the room chat panel when its list does,
// else null.
LazyPanel* findChatPanelOfCard(const StreamCard* card);

} // namespace ql
