/*
 * Drives the group and room chat panels: updates set the badge, buttons, drawer and list, and a
 * button press either acts on the panel itself or is passed to the host slot. The slot and the
 * host's buffers are reached through the panel's current link, so both can be absent. The chat
 * button works as a toggle, opening the drawer first, then sending the text and closing it.
 * Permissions come from configuration values, the group role and the reconnect countdown, read
 * again at each use. Group text leaves through GroupState, room text as a catalogue message.
 */
#include "app/ChatPanels.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>

#include "app/ChatPanelSlot.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "app/TeamRoom.h"
#include "app/UiTest.h"
#include "core/LocalizedText.h"
#include "data/rows/Table25Data.h"
#include "home/HomeContext.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScreenCallables.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Shared by the whole program, not kept per panel. It can only hide the group action button: the
// role must allow the action as well.
bool gGroupActionSwitch = true;

const Table25Data* groupRole() {
    const GameData* row = GroupState::getInstance().getGroupRow();
    // The table id is tested before the cast, so a group row from another table counts as no role.
    return row != nullptr && row->getTableId() == group_requests::kGroupRoleTable ? dynamic_cast<const Table25Data*>(row)
                                                                                : nullptr;
}

// A localized template with its placeholder replaced.
String fillTemplate(const char* key, const char* fallback, const char* placeholder, const String& value) {
    return localizedTextOr(key, fallback).replace(String(placeholder), value);
}

void floatingText(const char* key, const char* fallback) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(localizedTextOr(key, fallback));
    }
}

} // namespace

// A missing manager, mode or context reads as 0, the same as the default passed for the value
// itself, so callers cannot tell these cases apart.
int32_t chatHomeConfigValue(int32_t id) {
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? static_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    return home != nullptr && home->context() != nullptr ? home->context()->getConfigValue(id, 0) : 0;
}

bool isConnectionCountdownRunning() {
    const MessageManager* messages = MessageManager::global();
    return messages != nullptr && messages->hasReconnectCountdown();
}

// Serves as a guard and a notice in one: true means a countdown is running and the caller should
// stop, even if there was no popup manager to show the text.
bool showConnectionCountdown() {
    const MessageManager* messages = MessageManager::global();
    if (messages == nullptr || !messages->hasReconnectCountdown()) {
        return false;
    }
    const String key = String::format(kCountdownKeyFormat, static_cast<int>(messages->connectionState()));
    const String* localized = localize(key);
    // The time is rounded up, so 2.1 seconds left reads as 3 and the text does not reach zero
    // while time remains.
    const String text = (localized != nullptr ? *localized : String("Connecting again in <TIME>"))
                            .replace(String("<TIME>"), formatTimeSpan(static_cast<int>(std::ceil(messages->reconnectRemaining()))));
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(text);
    }
    return true;
}

bool groupRoleAllowsChat() {
    const Table25Data* role = groupRole();
    return role != nullptr && role->mayChat();
}

// Not the opposite of groupRoleAllowsChat(): without a role row both are false, so a player whose
// role is unknown is not refused.
bool groupRoleRefusesChat() {
    const Table25Data* role = groupRole();
    return role != nullptr && !role->mayChat();
}

bool groupRoleAllowsAction() {
    const Table25Data* role = groupRole();
    return role != nullptr && role->mayAct();
}

void setGroupActionSwitch(bool on) { gGroupActionSwitch = on; }
bool groupActionSwitch() { return gGroupActionSwitch; }

ChatPanelBase::ChatPanelBase(int32_t mode, const char* seenHighKey, const char* seenLowKey)
    : chatList_(std::make_unique<StreamList>(mode, mode == 1, String(seenHighKey), String(seenLowKey))) {}

GroupChatPanel::GroupChatPanel() : ChatPanelBase(1, "group_chat_seen_high", "group_chat_seen_low") {}

RoomChatPanel::RoomChatPanel() : ChatPanelBase(2, "room_chat_seen_high", "room_chat_seen_low") {}

namespace {
// Finding the same entry id is not enough. The pointers must match, so a card in the other panel
// with an equal id is not mistaken for this one.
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

namespace {
MemberActionOpener& memberActionOpener() {
    static MemberActionOpener opener;
    return opener;
}
} // namespace

void setMemberActionOpener(MemberActionOpener opener) { memberActionOpener() = std::move(opener); }

void openMemberActions(ChatPanelBase& panel, const StreamCard& card) {
    const MemberActionOpener& opener = memberActionOpener();
    if (!opener) {
        debugLog("chat panel: no member action view to open");
        return;
    }
    const FieldRecord& entry = card.entry();
    opener(panel, MemberActionRequest{stream_entry::sender(entry), stream_entry::id(entry),
                                      stream_entry::senderName(entry), card.getQuotedText()});
}

void ChatPanelBase::update(float dt) {
    // std::clamp passes NaN through, so one bad time step would leave the fraction NaN for good; a
    // negative one would run the drawer backwards.
    if (!std::isfinite(dt) || dt < 0.0f) {
        return;
    }
    const float step = kChatDrawerSpeed * dt;
    // With a step of 0.3, an opening drawer at 0.9 stops at 1.0 and a closing one at 0.1 stops at
    // 0.0.
    openFraction_ = std::clamp(drawerOpen ? openFraction_ + step : openFraction_ - step, 0.0f, 1.0f);
}

void ChatPanelBase::refreshList() {
    listShown_ = true;
    chatList_->refresh();
}

void ChatPanelBase::setDrawerOpen(bool open) {
    drawerOpen = open;
    showDrawerEntry();
}

void ChatPanelBase::showDrawerEntry() {
    // Follows the open flag's changes only: the entry's own visible flag also changes with the panel's root
    // (hiding a sprite hides what it holds), and a hidden panel must not take the keyboard back.
    TextField* entry = drawerField != nullptr ? drawerField->field() : nullptr;
    // Repeated calls change nothing, which lets updateDrawerAndList() call this each time. When
    // the entry does not exist yet the remembered flag stays as it was, so the change is applied
    // once the entry is there.
    if (entry == nullptr || drawerEntryShown_ == drawerOpen) {
        return;
    }
    drawerEntryShown_ = drawerOpen;
    entry->setVisible(drawerOpen);
    drawerField->setActive(drawerOpen);
}

void ChatPanelBase::updateDrawerAndList(float dt) {
    if (drawerField != nullptr) {
        showDrawerEntry(); // a collapse closes the drawer by its flag alone
        drawerField->syncEditing();
    }
    chatList_->update(dt);
}

void ChatPanelBase::fitToHeight(float h) {
    // The list's view ends at h and the bar frame stands there: the frame, not its clip, which sits inside
    // it. The build makes the list's view: a panel not built yet has nothing to fit.
    if (!std::isfinite(h) || !isBuilt()) {
        return;
    }
    chatList_->setViewHeight(h);
    if (bar_ != nullptr) {
        bar_->setY(h);
    }
}

ChatPanelSlot* ChatPanelBase::hostSlot() const {
    const LazyPanelLink* link = currentLink();
    return link != nullptr ? link->host : nullptr;
}

// The buffers come from the host through the link. Both panels empty them at the start of a button
// press, whichever button it was.
void ChatPanelBase::clearHostBuffers() {
    if (LazyPanelLink* link = currentLink(); link != nullptr && link->data != nullptr) {
        link->data->clear();
    }
}

void ChatPanelBase::updateBadge(const char* labelKey, bool hostOk) {
    if (badge == nullptr) {
        return;
    }
    const int32_t count = chatList_->badgeCount();
    const bool shown = chatList_->isCountingEnabled() && count > 0 && hostOk;
    badge->setVisible(shown);
    const String label = fillTemplate(labelKey, "<COUNT>", "<COUNT>", String::format("%d", count));
    // The text is written only while the badge is visible and when it differs, so an unchanged
    // count does not set the label again on each update. A count of 5 turns the fallback template
    // into 5.
    if (shown && !(badge->getLastLabelText() == label)) {
        badge->setLabelText(label);
    }
}

void ChatPanelBase::fadeButton(Button* button) const {
    if (button != nullptr) {
        button->setAlpha(buttonAlpha());
        button->setEnabled(buttonsEnabled());
    }
}

const String& GroupChatPanel::panelName() const {
    static const String name("group_chat");
    return name;
}

// Sets the look, not whether the button can be pressed: fadeButton() decides that. A press can
// therefore still arrive in one of these states, and it is answered with a text giving the reason.
bool GroupChatPanel::chatButtonLooksDisabled() const {
    return isConnectionCountdownRunning() || chatHomeConfigValue(kChatDisabledConfig) == 1 ||
           (chatHomeConfigValue(kChatRoleConfig) != 0 && groupRoleRefusesChat());
}

void GroupChatPanel::update(float dt) {
    // The badge counts only while the panel's root is where the player can reach it (shown on the stage, and
    // inside the top popup while one is open).
    const DisplayObject* panelRoot = getRoot();
    updateBadge(kGroupBadgeKey, panelRoot != nullptr && isOwnedByParentKind(*panelRoot));
    ChatPanelBase::update(dt);
    if (title != nullptr) {
        // A negative count leaves the title's text alone. With 12 members and a count of 30 the
        // fallback template gives 12 / 30; a missing member list counts as 0.
        if (secondTitleCount >= 0) {
            const GroupMemberList* members = GroupState::getInstance().members();
            const int32_t memberCount = members != nullptr ? static_cast<int32_t>(members->size()) : 0;
            title->setText(localizedTextOr(kGroupTitleKey, "<MEMBERS> / <SECOND>")
                               .replace(String("<MEMBERS>"), String::format("%d", memberCount))
                               .replace(String("<SECOND>"), String::format("%d", secondTitleCount)));
        }
        if (titleShadow != nullptr) {
            titleShadow->setText(title->getText());
        }
        title->fitText();
    }
    const bool countdown = isConnectionCountdownRunning();
    fadeButton(chatButton);
    if (chatButton != nullptr) {
        chatButton->setDisabledFlag(chatButtonLooksDisabled());
    }
    if (secondTabButton != nullptr) {
        // The button needs the configuration value at 1 both to be seen and to be pressed. The
        // countdown only marks it, since a press then shows the remaining time.
        const bool secondTab = chatHomeConfigValue(kGroupSecondTabConfig) == 1;
        secondTabButton->setAlpha(buttonAlpha());
        secondTabButton->setVisible(secondTab);
        secondTabButton->setEnabled(secondTab && buttonsEnabled());
        secondTabButton->setDisabledFlag(countdown);
    }
    if (roomButton != nullptr) {
        const HomeUiContext* context = HomeUiContext::findInstance();
        const TeamRoom* room = context != nullptr ? context->teamRoom.get() : nullptr;
        // No room counts as open. With a maximum of 4, three members keep the button visible and
        // the fourth hides it.
        const bool roomOpen = room == nullptr || static_cast<int32_t>(room->members.size()) < room->maxMembers;
        roomButton->setAlpha(buttonAlpha());
        roomButton->setVisible(roomOpen);
        roomButton->setEnabled(roomOpen && buttonsEnabled());
    }
    updateDrawerAndList(dt);
    if (groupActionButton != nullptr) {
        groupActionButton->setVisible(groupRoleAllowsAction() && gGroupActionSwitch);
    }
}

void GroupChatPanel::onButtonPressed(Button& button) {
    clearHostBuffers();
    ChatPanelSlot* slot = hostSlot();
    if (&button == chatButton) {
        // The first reason that applies is the one shown: role, then configuration, then
        // countdown. The role matters only with a nonzero role configuration value.
        // showConnectionCountdown() puts up its own text, so a running countdown ends the press
        // there.
        if (chatHomeConfigValue(kChatRoleConfig) != 0 && groupRoleRefusesChat()) {
            floatingText(kChatNotAllowedKey, "Your role may not chat");
        } else if (chatHomeConfigValue(kChatDisabledConfig) == 1) {
            floatingText(kChatDisabledKey, "The chat is turned off");
        } else if (!showConnectionCountdown()) {
            if (drawerOpen) {
                // The drawer closes whatever sendTypedText() returns, so pressing with an empty
                // field is a way to close it.
                sendTypedText();
                setDrawerOpen(false);
            } else {
                chatList_->enableCounting();
                setDrawerOpen(true);
            }
        }
    } else if (&button == firstTabButton || &button == secondTabButton) {
        if (!showConnectionCountdown() && slot != nullptr) {
            if (&button == firstTabButton) {
                slot->selectFirstTab();
            } else {
                slot->selectSecondTab();
            }
        }
    } else if (&button == roomButton) {
        PopupManager* popups = PopupManager::findInstance();
        const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
        if (popups == nullptr || (top != nullptr && top->getKind() == kChatRoomPopupKind)) {
            return;
        }
        // The popup is open but covered by another one. It is closed first, so that the new one
        // comes up on top without a second copy below it.
        if (popups->findPopupByType(kChatRoomPopupKind) != nullptr) {
            popups->closePopupOfKind(kChatRoomPopupKind);
        }
        if (auto popup = PopupKindRegistry::instance().create(kChatRoomPopupKind)) {
            popups->showPopup(std::move(popup));
        }
    } else if (&button == groupActionButton) {
        if (groupRoleAllowsAction()) {
            GroupState::getInstance().requestGroupAction(false);
        } else if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(localizedTextOr(kGroupActionNotAllowedKey, "Your role may not do that"));
        }
    } else if (&button == badge) {
        chatList_->scrollToUnread();
    }
}

// The refusals return before clearDrawer(), so they do not clear the typed text. It is cleared
// once a send was tried, whether that worked or not.
bool GroupChatPanel::sendTypedText() {
    if (chatHomeConfigValue(kChatDisabledConfig) == 1) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedTextOr(kChatDisabledKey, "The chat is turned off"));
        }
        return false;
    }
    if (showConnectionCountdown()) {
        return false;
    }
    const String typed = typedText();
    // The separator is taken out for this test alone: text made up only of separators counts as
    // empty, while GroupState gets the text as typed.
    if (withoutGroupTextSeparator(typed).isEmpty()) {
        return false;
    }
    const bool sent = GroupState::getInstance().sendTypedText(typed);
    clearDrawer();
    return sent;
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
    updateBadge(kRoomBadgeKey, true);
    ChatPanelBase::update(dt);
    fadeButton(chatButton);
    fadeButton(infoButton);
    const ChatPanelSlot* slot = hostSlot();
    // The answers are taken once, before the loop. Without a slot, or while the tab panel is
    // changing tabs, both are false and both clips stand at frame 0.
    const struct {
        GameButton* button;
        bool onTab;
    } tabs[] = {{firstTabButton, slot != nullptr && slot->isOnFirstTab()},
                {secondTabButton, slot != nullptr && slot->isOnSecondTab()}};
    for (const auto& tab : tabs) {
        fadeButton(tab.button);
        if (MovieClip* clip = tab.button != nullptr ? tab.button->clip() : nullptr) {
            clip->gotoAndStop(tab.onTab ? 1 : 0);
        }
    }
    updateDrawerAndList(dt);
    // A NaN or infinite step would spoil the timer, as no later subtraction could bring it back.
    if (std::isfinite(dt)) {
        scrollTimer_ -= dt;
    }
}

void RoomChatPanel::onButtonPressed(Button& button) {
    clearHostBuffers();
    ChatPanelSlot* slot = hostSlot();
    // No countdown, role or configuration test comes first here, unlike in the group panel.
    if (&button == chatButton) {
        if (drawerOpen) {
            sendTypedText();
            setDrawerOpen(false);
        } else {
            chatList_->enableCounting();
            setDrawerOpen(true);
            if (slot != nullptr) {
                // A tab asked for earlier could otherwise still be taken up while the player is
                // typing.
                slot->cancelTabRequest();
            }
        }
    } else if (&button == firstTabButton) {
        if (slot != nullptr) {
            slot->selectFirstTab();
        }
    } else if (&button == secondTabButton) {
        if (slot != nullptr) {
            slot->selectSecondTab();
        }
    } else if (&button == badge) {
        chatList_->scrollToUnread();
    } else if (&button == infoButton) {
        const HomeUiContext* context = HomeUiContext::findInstance();
        // The bubble describes the current room, so without one there is nothing to say; a nonzero
        // role configuration value turns it off too.
        if (chatHomeConfigValue(kChatRoleConfig) != 0 || context == nullptr || context->teamRoom == nullptr) {
            return;
        }
        PopupManager* popups = PopupManager::findInstance();
        // A bubble that is already closing does not count as open, so pressing then goes on to
        // bring up a new one.
        if (TransientPopup* shown = popups != nullptr ? popups->transientPopup() : nullptr;
            shown != nullptr && shown->getId() == kRoomInfoPopupId && !shown->isClosing()) {
            shown->setClosing(); // the second press closes the bubble
            return;
        }
        const String text = infoText();
        if (!text.isEmpty()) {
            showTextPopupUntitled(text, infoButton, kRoomInfoAlign, kRoomInfoPopupId, 0, true, true, -1.0f);
        }
    }
}

String RoomChatPanel::infoText() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    const TeamRoom* room = context != nullptr ? context->teamRoom.get() : nullptr;
    if (room == nullptr) {
        return String();
    }
    // One such member is enough, and that text wins over the configuration value tested below.
    const bool guest = std::any_of(room->members.begin(), room->members.end(),
                                   [](const TeamRoom::Member& member) { return member.status() == kRoomInfoMemberKind; });
    if (guest) {
        return localizedTextOr(kRoomInfoMemberKey, "");
    }
    return chatHomeConfigValue(kRoomInfoConfig) == 1 ? localizedTextOr(kRoomInfoConfigKey, "")
                                                     : localizedTextOr(kRoomInfoKey, "");
}

void RoomChatPanel::updateButtons() {
    const ChatPanelSlot* slot = hostSlot();
    const HomeUiContext* context = HomeUiContext::findInstance();
    const bool hidden = chatHomeConfigValue(kRoomChatHiddenConfig) == 1;
    const bool role = chatHomeConfigValue(kChatRoleConfig) != 0;
    // The chat button and the send part are never made visible together. With the configuration
    // values at 0, a visible slot, a current room and roomFlagD() true give the chat button; take
    // the room away and the send part appears instead. A hidden value of 1 or a nonzero role value
    // removes both.
    const bool action = slot != nullptr && slot->isShown() && context != nullptr && context->teamRoom != nullptr &&
                        !hidden && context->roomFlagD();
    if (chatButton != nullptr) {
        chatButton->setVisible(action && !role);
    }
    const bool sendShown = !action && !hidden && !role;
    if (sendPart != nullptr) {
        sendPart->setVisible(sendShown);
    }
    if (DisplayObject* back = bottomBar != nullptr ? bottomBar->getChildByName(kRoomSendBackName) : nullptr) {
        back->setVisible(sendShown);
    }
}

bool RoomChatPanel::sendTypedText() {
    // The stripped text is what gets sent here, not just what is tested as in the group panel.
    const String text = withoutGroupTextSeparator(typedText());
    bool sent = false;
    MessageManager* messages = MessageManager::global();
    if (!text.isEmpty() && messages != nullptr) {
        if (auto message = makeCatalogueMessage(14359)) {
            message->fields().setText("text", text);
            // release() gives the message up to the MessagePtr handed to sendMessage(), so nothing
            // here may touch it afterwards.
            sent = messages->sendMessage(MessagePtr(message.release()));
        }
    }
    // Unlike in the group panel, the field is emptied even when nothing was sent, for example with
    // no message manager.
    clearDrawer();
    if (LazyPanelLink* link = currentLink(); link != nullptr && link->host != nullptr) {
        link->host->cancelTabRequest();
    }
    return sent;
}

} // namespace ql
