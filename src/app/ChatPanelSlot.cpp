/*
 * Seats two shared chat panels in a host screen's display tree and answers the host's questions
 * about them. Construction takes a link on the panel and places its root; refresh() then works out
 * the shown flag and hands it to the link. Lists, badge counts and collapsing go straight to the
 * shared panel, not through the link, so they do not depend on which slot holds it. Tab requests
 * go to the chat popup's tab panel, looked up anew on each call and silently dropped when it is
 * absent.
 */
#include "app/ChatPanelSlot.h"

#include "app/ChatPanels.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/LazyPanel.h"
#include "net/CatalogueMessage.h"
#include "ui/DisplayObject.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"

namespace ql {

void ChatTabPanel::requestTab(int tab) {
    // Overwrites an earlier request too: with tab 0 current and tab 1 pending, asking for tab 0
    // leaves -1, so the change is called off.
    pending_ = tab == current_ ? kNoRequest : tab;
    if (onRefresh) {
        onRefresh();
    }
}

ChatTabPanel* findChatTabPanel() {
    PopupManager* popups = PopupManager::findInstance();
    Popup* popup = popups != nullptr ? popups->findPopupByType(kChatPopupKind) : nullptr;
    IChatTabPanelHolder* holder = queryPopupInterface<IChatTabPanelHolder>(popup);
    return holder != nullptr ? holder->chatTabPanel() : nullptr;
}

namespace {

// The tab panel is there and settled on that tab.
bool chatTabIs(int tab) {
    const ChatTabPanel* tabs = findChatTabPanel();
    // While the panel is changing tabs it counts as being on no tab, so callers see neither the
    // old nor the new one as selected.
    return tabs != nullptr && !tabs->isBusy() && tabs->currentTab() == tab;
}

void requestChatTab(int tab) {
    if (ChatTabPanel* tabs = findChatTabPanel()) {
        tabs->requestTab(tab);
    }
}

void cancelChatTabRequest() {
    if (ChatTabPanel* tabs = findChatTabPanel()) {
        tabs->cancelRequest();
    }
}

MessagePtr makeTwoIdMessage(int32_t type, const LongId& first, const LongId& second) {
    auto message = makeCatalogueMessage(type);
    // Callers get an empty pointer when the message cannot be made, and must test for it.
    if (message == nullptr) {
        return MessagePtr();
    }
    message->fields().setId("first", first);
    message->fields().setId("second", second);
    return MessagePtr(message.release());
}

bool isDragging(const ChatPanelBase* panel) {
    const ScrollView* view = panel != nullptr ? panel->chatList().scrollView : nullptr;
    return view != nullptr && view->getOptionFlag();
}

int32_t groupConfig(int32_t id) { return chatHomeConfigValue(id); }

// Takes a new link on the panel for the slot and puts the panel's root at (x, y) of the parent.
LazyPanelLink* attachAt(LazyPanel& panel, ChatPanelSlot* slot, ListBuffers* data, Sprite* parent, int32_t index,
                        float x, float y, float height) {
    LazyPanelLink* link = panel.attach();
    // The panel finds this slot and the host's buffers through these two fields, so they are
    // filled in before anything else is done with the panel. The link is the caller's to delete.
    link->data = data;
    link->host = slot;
    if (DisplayObject* root = panel.getRoot(); root != nullptr && parent != nullptr) {
        parent->addChildAt(root, index);
        root->setPosition(x, y);
    }
    if (auto* chat = dynamic_cast<ChatPanelBase*>(&panel)) {
        chat->fitToHeight(height);
    }
    return link;
}

} // namespace

bool ChatPanelSlot::isPanelRootVisible() const {
    const LazyPanel* panel = link_ != nullptr ? link_->getOwner() : nullptr;
    const DisplayObject* root = panel != nullptr ? panel->getRoot() : nullptr;
    return root != nullptr && root->isVisible();
}

// Keeps the placement because attachPanel() needs it again when the panel comes back from another
// host. A rectangle from 100 to 500 gives centre x 300.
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
    // The old link has lost its owner. Clearing the pointer after the delete leaves the slot with
    // no link, rather than a dangling one, when there is no panel to attach.
    delete link_;
    link_ = nullptr;
    if (LazyPanel* panel = getLazyPanelA()) {
        link_ = attachAt(*panel, this, hostData_, parent_, childIndex_, centreX_, top_, height_);
    }
}

int32_t GroupChatSlot::badgeCount() const {
    const auto* panel = dynamic_cast<const ChatPanelBase*>(getLazyPanelA());
    return panel != nullptr ? panel->chatList().unreadCount() : 0;
}

StreamList* GroupChatSlot::streamList() const {
    auto* panel = dynamic_cast<ChatPanelBase*>(getLazyPanelA());
    return panel != nullptr ? &panel->chatList() : nullptr;
}

bool GroupChatSlot::listOption() const { return isDragging(dynamic_cast<const ChatPanelBase*>(getLazyPanelA())); }

MessagePtr GroupChatSlot::makeIdPairMessage(const LongId& first, const LongId& second) const {
    return makeTwoIdMessage(10119, first, second);
}

void GroupChatSlot::selectSecondTab() {
    if (groupConfig(kGroupSecondTabConfig) == 1) {
        requestChatTab(1);
    }
}

void GroupChatSlot::cancelTabRequest() { cancelChatTabRequest(); }

bool GroupChatSlot::isOnSecondTab() const { return groupConfig(kGroupSecondTabConfig) == 1 && chatTabIs(1); }

void GroupChatSlot::refresh() {
    // Starts from false so that a disabled slot, or a player who is in no group, ends up hidden.
    shown_ = false;
    if (enabled_) {
        if (auto* panel = dynamic_cast<ChatPanelBase*>(getLazyPanelA())) {
            panel->refreshList();
        }
        shown_ = GroupState::getInstance().isInGroup();
    }
    // Attaching comes before setShown() because attachPanel() replaces the link: the flag has to
    // reach the new one.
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
    // The placement is not stored, as this slot does not attach again later.
    if (LazyPanel* panel = getLazyPanelB()) {
        link_ = attachAt(*panel, this, hostData, parent, childIndex, (rect.left + rect.right) * 0.5f, rect.top,
                         rect.getHeight());
    }
}

RoomChatSlot::~RoomChatSlot() {
    collapse();
    delete link_;
}

int32_t RoomChatSlot::badgeCount() const {
    const auto* panel = dynamic_cast<const ChatPanelBase*>(getLazyPanelB());
    const HomeUiContext* context = HomeUiContext::findInstance();
    // A room with one member has nobody else to write in it, so its badge stays at 0; two members
    // or more let the count through.
    const bool shared = context != nullptr && context->teamRoom != nullptr && context->memberCount() > 1;
    return panel != nullptr && shared ? panel->chatList().unreadFromOthers() : 0;
}

StreamList* RoomChatSlot::streamList() const {
    auto* panel = dynamic_cast<ChatPanelBase*>(getLazyPanelB());
    return panel != nullptr ? &panel->chatList() : nullptr;
}

bool RoomChatSlot::listOption() const { return isDragging(dynamic_cast<const ChatPanelBase*>(getLazyPanelB())); }

MessagePtr RoomChatSlot::makeIdPairMessage(const LongId& first, const LongId& second) const {
    return makeTwoIdMessage(14364, first, second);
}

// Unlike in the group slot, either tab can be asked for without looking at a configuration value.
void RoomChatSlot::selectFirstTab() { requestChatTab(0); }
void RoomChatSlot::selectSecondTab() { requestChatTab(1); }
void RoomChatSlot::cancelTabRequest() { cancelChatTabRequest(); }
bool RoomChatSlot::isOnFirstTab() const { return chatTabIs(0); }
bool RoomChatSlot::isOnSecondTab() const { return chatTabIs(1); }

void RoomChatSlot::beforeShow() {
    if (enabled_ && !shown_) {
        refresh();
    }
    if (auto* panel = dynamic_cast<RoomChatPanel*>(getLazyPanelB())) {
        panel->updateButtons();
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
        // Read after refreshList(), so the card test sees the list as the refresh left it.
        shown_ = (context != nullptr && context->teamRoom != nullptr) ||
                 (chat != nullptr && !chat->chatList().cards().empty());
    }
    if (link_ != nullptr) {
        link_->setShown(shown_);
    }
    // Runs after setShown() because updateButtons() asks the slot whether the panel's root is
    // visible. A null panel simply fails the cast.
    if (auto* room = dynamic_cast<RoomChatPanel*>(panel)) {
        room->updateButtons();
    }
}

void RoomChatSlot::collapse() {
    if (LazyPanel* panel = getLazyPanelB()) {
        panel->collapse();
    }
}

} // namespace ql
