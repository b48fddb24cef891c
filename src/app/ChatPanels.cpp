#include "app/ChatPanels.h"

#include <algorithm>
#include <cmath>

#include "app/ChatPanelSlot.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

int32_t homeConfigValue(int32_t id) {
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? static_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    return home != nullptr && home->context() != nullptr ? home->context()->getConfigValue(id, 0) : 0;
}

} // namespace

ChatPanelBase::ChatPanelBase(int32_t mode, const char* seenHighKey, const char* seenLowKey)
    : chatList_(std::make_unique<StreamList>(mode, mode == 1, String(seenHighKey), String(seenLowKey))) {}

GroupChatPanel::GroupChatPanel() : ChatPanelBase(1, "group_chat_seen_high", "group_chat_seen_low") {}

RoomChatPanel::RoomChatPanel() : ChatPanelBase(2, "room_chat_seen_high", "room_chat_seen_low") {}

namespace {
bool holdsCard(LazyPanel* panel, const StreamCard* card) {
    const auto* chat = dynamic_cast<ChatPanelBase*>(panel);
    return chat != nullptr && card != nullptr &&
           chat->chatList().findCardByEntryId(stream_entry::id(card->entry())) == card;
}
} // namespace

LazyPanel* findChatPanelOfCard(const StreamCard* card) {
    if (holdsCard(getLazyPanelA(), card)) {
        return getLazyPanelA();
    }
    return holdsCard(getLazyPanelB(), card) ? getLazyPanelB() : nullptr;
}

void ChatPanelBase::update(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        return;
    }
    const float step = kChatDrawerSpeed * dt;
    openFraction_ = std::clamp(drawerOpen ? openFraction_ + step : openFraction_ - step, 0.0f, 1.0f);
}

void ChatPanelBase::refreshList() {
    listShown_ = true;
    refreshTeamPart();
}

const String& GroupChatPanel::panelName() const {
    static const String name("group_chat");
    return name;
}

bool GroupChatPanel::sendTypedText() {
    if (homeConfigValue(kChatDisabledConfig) == 1) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedTextOr(kChatDisabledKey, "The chat is turned off"));
        }
        return false;
    }
    if (!GroupState::getInstance().sendTypedText(drawerText)) {
        return false;
    }
    drawerText = String();
    return true;
}

const String& RoomChatPanel::panelName() const {
    static const String name("room_chat");
    return name;
}

void RoomChatPanel::refreshList() {
    ChatPanelBase::refreshList();
    scrollTimer_ = 0.0f;
}

void RoomChatPanel::update(float dt) {
    ChatPanelBase::update(dt);
    if (std::isfinite(dt)) {
        scrollTimer_ -= dt;
    }
}

bool RoomChatPanel::sendTypedText() {
    const String text = withoutGroupTextSeparator(drawerText);
    bool sent = false;
    MessageManager* messages = MessageManager::global();
    if (!text.isEmpty() && messages != nullptr) {
        if (auto message = makeCatalogueMessage(14359)) {
            message->fields().setText("text", text);
            sent = messages->sendMessage(MessagePtr(message.release()));
        }
    }
    drawerText = String();
    if (LazyPanelLink* link = currentLink(); link != nullptr && link->host != nullptr) {
        link->host->cancelTabRequest();
    }
    return sent;
}

} // namespace ql
