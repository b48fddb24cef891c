#pragma once

#include <cstdint>
#include <functional>

#include "core/LongId.h"
#include "core/Rect.h"
#include "net/Message.h"
#include "ui/Popup.h"

// A host screen's place for one of the two chat panels (the group chat, panel A; the room chat, panel B).
// The host does not own the panel: its slot takes a link (LazyPanelLink) and attaches the panel's root at
// the slot's place in the host's display tree; a second slot taking the panel moves it there, and the
// first slot's link loses its owner until it attaches the panel back. Main thread only.

namespace ql {

class LazyPanel;
class LazyPanelLink;
class StreamList;
class Sprite;
struct ListBuffers;

// The tab panel of the chat popup (popup kind 66): its current tab, a busy state while it changes tabs,
// and the tab asked for (-1: none), which the panel takes up on its own update.
class ChatTabPanel {
public:
    static constexpr int kNoRequest = -1;
    int currentTab() const { return current_; }
    bool isBusy() const { return busy_; }
    int pendingTab() const { return pending_; }
    // Asks for the tab: asking for the tab already current stores no request. The panel is refreshed either
    // way.
    void requestTab(int tab);
    void cancelRequest() { pending_ = kNoRequest; }
    // The panel's own side: the tab it shows and whether it is moving between tabs.
    void setCurrentTab(int tab) { current_ = tab; }
    void setBusy(bool busy) { busy_ = busy; }
    // Runs after every request (the popup redraws its tabs).
    std::function<void()> onRefresh;

private:
    int current_ = 0;
    bool busy_ = false;
    int pending_ = kNoRequest;
};

// A popup holding a chat tab panel answers this interface (the chat popup, kind 66).
class IChatTabPanelHolder {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"chat_tab_panel_holder"};
    virtual ~IChatTabPanelHolder() = default;
    virtual ChatTabPanel* chatTabPanel() = 0;
};
inline constexpr int kChatPopupKind = 66;
// The tab panel of the open chat popup (null without the popup, its panel or a popup manager).
ChatTabPanel* findChatTabPanel();
// Home configuration value 10044 set to 1 gives the group chat its second tab.
inline constexpr int32_t kGroupSecondTabConfig = 10044;

class ChatPanelSlot {
public:
    virtual ~ChatPanelSlot() = default;

    virtual int32_t badgeCount() const = 0;
    virtual StreamList* streamList() const = 0;
    // Runs before the host shows the slot.
    virtual void beforeShow() {}
    virtual void refresh() = 0;
    virtual bool listOption() const = 0;
    // Whether the attached panel's root is visible.
    virtual bool isShown() const = 0;
    virtual void collapse() = 0;
    // The message naming two players the slot's service takes (a new message with copies of both ids).
    virtual MessagePtr makeIdPairMessage(const LongId& first, const LongId& second) const = 0;
    virtual void selectFirstTab() {}
    virtual void selectSecondTab() {}
    virtual void cancelTabRequest() {}
    virtual void cancelTabRequestAgain() {}
    virtual bool isOnFirstTab() const { return false; }
    virtual bool isOnSecondTab() const { return false; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool shownFlag() const { return shown_; }
    LazyPanelLink* link() const { return link_; }

protected:
    // The panel's root visible or not; false without a link, an owner or a root.
    bool isPanelRootVisible() const;

    LazyPanelLink* link_ = nullptr; // owned
    bool enabled_ = true;
    bool shown_ = false;
};

// The group chat's slot: the panel's root goes into `parent` at `childIndex`, at the rectangle's centre x
// and top.
class GroupChatSlot final : public ChatPanelSlot {
public:
    GroupChatSlot(Sprite* parent, int32_t childIndex, const Rect& rect, ListBuffers* hostData);
    // Collapses the panel, then lets go of the link (which takes the panel's root out of the host).
    ~GroupChatSlot() override;
    GroupChatSlot(const GroupChatSlot&) = delete;
    GroupChatSlot& operator=(const GroupChatSlot&) = delete;

    int32_t badgeCount() const override;
    StreamList* streamList() const override;
    // Shown while the slot is enabled and the player belongs to a group; a slot whose panel went to another
    // host takes it back when shown.
    void refresh() override;
    // Whether the list's scroll view is being dragged.
    bool listOption() const override;
    bool isShown() const override { return isPanelRootVisible(); }
    void collapse() override;
    // 10119 (the group service).
    MessagePtr makeIdPairMessage(const LongId& first, const LongId& second) const override;
    // The second tab exists only with home configuration value 10044 set to 1.
    void selectSecondTab() override;
    void cancelTabRequest() override;
    void cancelTabRequestAgain() override { cancelTabRequest(); }
    bool isOnSecondTab() const override;
    // Attaches the group chat panel here unless this slot's link still holds it.
    void attachPanel();

private:
    Sprite* parent_ = nullptr;
    int32_t childIndex_ = 0;
    float centreX_ = 0.0f;
    float top_ = 0.0f;
    float height_ = 0.0f;
    ListBuffers* hostData_ = nullptr;
};

// The room chat's slot: attaches the room chat panel once, at construction.
class RoomChatSlot final : public ChatPanelSlot {
public:
    RoomChatSlot(Sprite* parent, int32_t childIndex, const Rect& rect, ListBuffers* hostData);
    ~RoomChatSlot() override;
    RoomChatSlot(const RoomChatSlot&) = delete;
    RoomChatSlot& operator=(const RoomChatSlot&) = delete;

    int32_t badgeCount() const override;
    StreamList* streamList() const override;
    // Refreshes when enabled and not yet shown; updates the panel's buttons in any case.
    void beforeShow() override;
    // Shown while a room is current, or otherwise while the panel's list holds a card; then the panel's
    // buttons follow.
    void refresh() override;
    bool listOption() const override;
    bool isShown() const override { return isPanelRootVisible(); }
    void collapse() override;
    // 14364 (the social service).
    MessagePtr makeIdPairMessage(const LongId& first, const LongId& second) const override;
    void selectFirstTab() override;
    void selectSecondTab() override;
    void cancelTabRequest() override;
    void cancelTabRequestAgain() override { cancelTabRequest(); }
    bool isOnFirstTab() const override;
    bool isOnSecondTab() const override;
};

} // namespace ql
