#pragma once

#include <cstdint>

#include "core/Rect.h"

// A host screen's place for one of the two chat panels (the group chat, panel A; the room chat, panel B).
// The host does not own the panel: its slot takes a link (LazyPanelLink) and attaches the panel's root at
// the slot's place in the host's display tree; a second slot taking the panel moves it there, and the
// first slot's link loses its owner until it attaches the panel back. Main thread only.

namespace ql {

class LazyPanel;
class LazyPanelLink;
class LazyStreamList;
class Sprite;
struct ListBuffers;

class ChatPanelSlot {
public:
    virtual ~ChatPanelSlot() = default;

    virtual int32_t badgeCount() const = 0;
    virtual LazyStreamList* streamList() const = 0;
    // Runs before the host shows the slot.
    virtual void beforeShow() {}
    virtual void refresh() = 0;
    virtual bool listOption() const = 0;
    // Whether the attached panel's root is visible.
    virtual bool isShown() const = 0;
    virtual void collapse() = 0;
    virtual void selectFirstTab() {}
    virtual void selectSecondTab() {}
    virtual void cancelTabRequest() {}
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
    LazyStreamList* streamList() const override;
    // Shown while the slot is enabled and the player belongs to a group; a slot whose panel went to another
    // host takes it back when shown.
    void refresh() override;
    bool listOption() const override { return false; }
    bool isShown() const override { return isPanelRootVisible(); }
    void collapse() override;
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
    LazyStreamList* streamList() const override;
    // Refreshes when enabled and not yet shown.
    void beforeShow() override;
    // Shown while a room is current, or otherwise while the panel's list holds an entry.
    void refresh() override;
    bool listOption() const override { return false; }
    bool isShown() const override { return isPanelRootVisible(); }
    void collapse() override;
};

} // namespace ql
