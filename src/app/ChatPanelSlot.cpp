#include "app/ChatPanelSlot.h"

#include "app/ChatPanels.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/LazyPanel.h"
#include "ui/DisplayObject.h"

namespace ql {

namespace {

// Takes a new link on the panel for the slot and puts the panel's root at (x, y) of the parent.
LazyPanelLink* attachAt(LazyPanel& panel, ChatPanelSlot* slot, ListBuffers* data, Sprite* parent, int32_t index,
                        float x, float y) {
    LazyPanelLink* link = panel.attach();
    link->data = data;
    link->host = slot;
    if (DisplayObject* root = panel.getRoot(); root != nullptr && parent != nullptr) {
        parent->addChildAt(root, index);
        root->setPosition(x, y);
    }
    return link;
}

} // namespace

bool ChatPanelSlot::isPanelRootVisible() const {
    const LazyPanel* panel = link_ != nullptr ? link_->getOwner() : nullptr;
    const DisplayObject* root = panel != nullptr ? panel->getRoot() : nullptr;
    return root != nullptr && root->isVisible();
}

GroupChatSlot::GroupChatSlot(Sprite* parent, int32_t childIndex, const Rect& rect, ListBuffers* hostData)
    : parent_(parent),
      childIndex_(childIndex),
      centreX_((rect.left + rect.right) * 0.5f),
      top_(rect.top),
      height_(rect.getHeight()),
      hostData_(hostData) {
    attachPanel();
}

GroupChatSlot::~GroupChatSlot() {
    collapse();
    delete link_;
}

void GroupChatSlot::attachPanel() {
    if (link_ != nullptr && link_->getOwner() != nullptr) {
        return;
    }
    delete link_;
    link_ = nullptr;
    if (LazyPanel* panel = getLazyPanelA()) {
        link_ = attachAt(*panel, this, hostData_, parent_, childIndex_, centreX_, top_);
    }
}

int32_t GroupChatSlot::badgeCount() const {
    const auto* panel = dynamic_cast<const ChatPanelBase*>(getLazyPanelA());
    return panel != nullptr ? panel->chatList().unreadCount() : 0;
}

LazyStreamList* GroupChatSlot::streamList() const { return nullptr; }

void GroupChatSlot::refresh() {
    shown_ = false;
    if (enabled_) {
        if (auto* panel = dynamic_cast<ChatPanelBase*>(getLazyPanelA())) {
            panel->refreshList();
        }
        shown_ = GroupState::getInstance().isInGroup();
    }
    if (shown_ && link_ != nullptr && link_->getOwner() == nullptr) {
        attachPanel();
    }
    if (link_ != nullptr) {
        link_->setShown(shown_);
    }
}

void GroupChatSlot::collapse() {
    if (LazyPanel* panel = getLazyPanelA()) {
        panel->collapse();
    }
}

RoomChatSlot::RoomChatSlot(Sprite* parent, int32_t childIndex, const Rect& rect, ListBuffers* hostData) {
    if (LazyPanel* panel = getLazyPanelB()) {
        link_ = attachAt(*panel, this, hostData, parent, childIndex, (rect.left + rect.right) * 0.5f, rect.top);
    }
}

RoomChatSlot::~RoomChatSlot() {
    collapse();
    delete link_;
}

int32_t RoomChatSlot::badgeCount() const {
    const auto* panel = dynamic_cast<const ChatPanelBase*>(getLazyPanelB());
    const HomeUiContext* context = HomeUiContext::findInstance();
    const bool shared = context != nullptr && context->teamRoom != nullptr && context->memberCount() > 1;
    return panel != nullptr && shared ? panel->chatList().unreadFromOthers() : 0;
}

LazyStreamList* RoomChatSlot::streamList() const {
    const LazyPanel* panel = getLazyPanelB();
    return panel != nullptr ? panel->getTeamPart() : nullptr;
}

void RoomChatSlot::beforeShow() {
    if (enabled_ && !shown_) {
        refresh();
    }
}

void RoomChatSlot::refresh() {
    shown_ = false;
    LazyPanel* panel = getLazyPanelB();
    if (enabled_ && panel != nullptr) {
        auto* chat = dynamic_cast<ChatPanelBase*>(panel);
        if (chat != nullptr) {
            chat->refreshList();
        }
        const HomeUiContext* context = HomeUiContext::findInstance();
        const LazyStreamList* list = panel->getTeamPart();
        shown_ = (context != nullptr && context->teamRoom != nullptr) || (list != nullptr && !list->items.empty()) ||
                 (chat != nullptr && !chat->chatList().cards().empty());
    }
    if (link_ != nullptr) {
        link_->setShown(shown_);
    }
}

void RoomChatSlot::collapse() {
    if (LazyPanel* panel = getLazyPanelB()) {
        panel->collapse();
    }
}

} // namespace ql
