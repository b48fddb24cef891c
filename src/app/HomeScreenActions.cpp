/*
 * Carries out what presses, bubbles and popups on the home screen ask for, mainly by queuing a
 * command on the home or sending a message through the message manager. Where a home may be null,
 * it usually stands for the running one, looked up at the time of the call. The press actions go
 * through pressedIn, which closes the home's overlays before anything else happens, and their
 * result tells whether a command was queued. The settings form reaches the home and the message
 * manager through a set of hooks built at the end.
 */
#include "app/HomeScreenActions.h"

#include <cmath>
#include <cstdlib>

#include "app/CostTargetActions.h"
#include "app/GameInstance.h"
#include "app/GameSession.h"
#include "app/HomeMode.h"
#include "app/PopupButtons.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/OptionFlagCommands.h"
#include "app/ScreenPopupMaker.h"
#include "core/ByteStream.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/LongIdLookup.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "data/rows/Table02Data.h"
#include "ui/TextField.h"
#include "app/ModelEntryPopups.h"
#include "ui/ScreenPopupParts.h"
#include "ui/StatWidgets.h"
#include "ui/TextBubble.h"
#include "ui/TransientPopup.h"

namespace ql {

namespace {

// An action that keeps a null home thus follows whichever home runs when it acts, instead of
// holding on to one pointer.
HomeMode* homeOrRunning(HomeMode* home) { return home != nullptr ? home : runningHomeMode(); }

// The first selected entry's row of the running home's queue; null without one.
const GameData* queueHeadRow(HomeMode* home) {
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSelections* queue = context != nullptr ? context->getRowQueue() : nullptr;
    const SelectionChoice* head = queue != nullptr ? queue->target() : nullptr;
    return head != nullptr ? head->row : nullptr;
}

// C must be default constructible and take its row in field 0. A null row stops here, so an empty
// queue never becomes a command without a target.
template <class C> bool queueRowCommand(HomeMode* home, const GameData* row) {
    if (home == nullptr || row == nullptr) {
        return false;
    }
    auto command = std::make_unique<C>();
    command->setRow(0, row);
    return home->addCommand(std::move(command));
}

} // namespace

// ---- accessors ----

bool isHomeModelValueSet(HomeMode* home, int key) {
    HomeMode* mode = homeOrRunning(home);
    const HomeContext* context = mode != nullptr ? mode->context() : nullptr;
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    // Only 1 counts as set: a stored 2 gives false, as does a home without a model.
    return model != nullptr && model->getValueOrDefault(key) == 1;
}

HomeContext* currentHomeContext() {
    HomeMode* home = runningHomeMode();
    return home != nullptr ? home->logic().getHomeContext() : nullptr;
}

HomeSettings* currentLinkedContext() {
    const HomeContext* context = currentHomeContext();
    return context != nullptr ? context->getLinkedContext() : nullptr;
}

const PlayerState* currentPlayerState() {
    ModeManager* modes = getModeManager();
    // A battle's own state comes first; a battle that has none falls through to the home's, then
    // to the one the session holds. The source changes with the mode, and the result may be null.
    if (const Mode* mode = modes != nullptr && modes->isModeKind(ModeKind::kBattle) ? modes->getCurrentMode() : nullptr;
        mode != nullptr && mode->battlePlayerState() != nullptr) {
        return mode->battlePlayerState();
    }
    if (const HomeMode* home = runningHomeMode()) {
        return home->player();
    }
    // The home data that waits for the home (before the home, and behind the first battle).
    GameInstance* game = GameInstance::current();
    return game != nullptr ? game->session().heldPlayerState() : nullptr;
}

HomeSelections* currentRowQueue() {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr ? context->getRowQueue() : nullptr;
}

const MemberIdentity* findOwnEntry(const GroupMemberStatus& group, const LongId& player) {
    return findByLongIdIn(group.members.begin(), group.members.end(), &player,
                          [](const MemberIdentity& member) { return member.id.get(); });
}

bool isOwnEntryFlagged(const GroupMemberStatus* group) {
    // A running home is required although currentPlayerState can also answer from a battle or the
    // session; without one the answer is false.
    return runningHomeMode() != nullptr && isOwnEntryFlagged(group, currentPlayerState());
}

bool isOwnEntryFlagged(const GroupMemberStatus* group, const PlayerState* player) {
    if (group == nullptr || player == nullptr) {
        return false;
    }
    const MemberIdentity* own = findOwnEntry(*group, player->playerId);
    if (own == nullptr) {
        return false;
    }
    // A player outside the group has already left with false. For a member, a group whose a is 0
    // is enough; with a at 3, value1 must be nonzero.
    return own->value1 != 0 || group->a == 0;
}

// ---- settings word ----

uint32_t setSettingBit8(uint32_t word, bool on) { return on ? word | 8u : word & ~8u; }

// The digit in the name is the bit's worth, not its position: word 9 gives 13 when on, and 13
// gives 9 when off. Nothing is stored or sent here.
uint32_t setSettingBit4(uint32_t word, bool on) { return on ? word | 4u : word & ~4u; }

// The word passes through a stream as a signed int with its bits kept, so 0xFFFFFFFF comes back as
// -1. The rewind is needed for the read to start at the int just written.
std::unique_ptr<int32_t> cloneSettings(uint32_t word) {
    ByteStream stream(256);
    stream.writeInt(static_cast<int32_t>(word));
    stream.rewindForReading();
    return std::make_unique<int32_t>(stream.readInt());
}

// The argument is the bit's position: 3 for the bit worth 8 here, 0 for the bit worth 1 in
// toggleSettingBit1.
bool toggleSettingBit8() { return sendOptionBitToggle(3); }

bool toggleSettingBit1() { return sendOptionBitToggle(0); }

// The kind is itself the mask: word 13 with kind 4 gives 9. Kind 2, like other unlisted values, is
// reported and leaves the word as it was.
uint32_t clearSettingByKind(uint32_t word, int kind) {
    switch (kind) {
    case 1: return word & ~1u;
    case 4: return word & ~4u;
    case 8: return word & ~8u;
    default:
        reportError(String::format("clearSettingByKind: no setting of kind %d", kind));
        return word;
    }
}

// ---- refresh ----

void closeHomeOverlays(HomeMode* home, bool full) {
    // The null check lets pressedIn call this before its callers have tested the home. Reason 0 is
    // the one that closes what a touch on the home closes.
    if (home != nullptr) {
        home->refreshHomeScreen(full ? 1 : 0, nullptr);
    }
}

// ---- row queue ----

bool sendQueueHeadRowCommand(HomeMode* home) {
    // Resolved once, up front, so that the row is read from the same home that receives the
    // command.
    home = homeOrRunning(home);
    return queueRowCommand<RemoveCostTargetCommand>(home, queueHeadRow(home));
}

bool showRowPopup(const GameData* row) { return showRowPopup(row, 0); }

bool showRowPopup(const GameData* row, int extra) {
    PopupManager* popups = getPopupManager();
    const ScreenPopupMaker& maker = screenPopupMaker();
    if (popups == nullptr || !maker.rowStagePopup) {
        return false;
    }
    RowStageValues values;
    values.row = row;
    std::unique_ptr<Popup> popup = maker.rowStagePopup(values, extra, runningHomeMode());
    return popup != nullptr && popups->showPopup(std::move(popup), false, false, false);
}

bool EntryActionContent::act() const {
    HomeMode* mode = homeOrRunning(home);
    // Content that holds an entry, as createEntryActionContent makes it, sends nothing; only
    // content known by its number alone queues a command.
    if (mode == nullptr || ownedEntry != nullptr) {
        return false;
    }
    return mode->addCommand(std::make_unique<ValueCommand>(entryNumber, kActionCode));
}

std::unique_ptr<EntryActionContent> createEntryActionContent(const HomeEntry* entry) {
    if (entry == nullptr || entry->getType() != EntryActionContent::kOwnedEntryType) {
        return nullptr;
    }
    auto content = std::make_unique<EntryActionContent>();
    content->ownedEntry = entry->clone();
    return content;
}

// ---- bubbles and actions ----

TransientPopup* showRowInfoBubble(DisplayObject* anchor, const GameData* row, int kind) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr || row == nullptr) {
        return nullptr;
    }
    // Asking again for a bubble already on show opens no second one: the top popup is refreshed
    // and null returned. Null therefore does not mean that no bubble is visible. A bubble of
    // another kind does not stop the new one.
    if (const TransientPopup* shown = popups->getTransientPopup(); shown != nullptr && shown->getId() == kind) {
        if (Popup* top = popups->getTopPopup()) {
            top->refresh();
        }
        return nullptr;
    }
    // Centred horizontally on the anchor, below it.
    constexpr int kCentredBelow = 0x01 | 0x20;
    return showTextPopupUntitled(row->getNameText(), anchor, kCentredBelow, kind, 0, true, true, -1.0f);
}

TransientPopup* showItemInfoBubble(DisplayObject* anchor, const GameData* item, int32_t id, int32_t amount) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr || anchor == nullptr || item == nullptr) {
        return nullptr;
    }
    String text = item->getNameText();
    // An amount of 3 gives the name followed by " x3"; 1, 0 and negative amounts show the bare
    // name.
    if (amount > 1) {
        text = text + String::format(" x%d", amount);
    }
    return popups->showTransientPopup(std::make_unique<AnchoredNotice>(anchor, text, id));
}

// Gives 1 when a message went out, 2 when homeActs dealt with the target, and 0 otherwise, after
// telling the player. A target that accepts is bound to the message route: if sending fails,
// homeActs is not tried. An unset accepts counts as a refusal.
int sendInviteAction(InviteTarget& target, const std::function<bool(const LongId&)>& homeActs) {
    if (target.accepts && target.accepts()) {
        MessageManager* messages = MessageManager::global();
        auto message = messages != nullptr && target.messageType != 0 ? makeCatalogueMessage(target.messageType)
                                                                      : nullptr;
        if (message != nullptr) {
            message->fields().setId("playerId", target.id);
            // release hands ownership to the MessagePtr, so message is null from here on. resume
            // runs only after a successful send.
            if (messages->sendMessage(MessagePtr(message.release()))) {
                if (target.resume) {
                    target.resume();
                }
                return 1;
            }
        }
    } else if (homeActs && homeActs(target.id)) {
        return 2;
    }
    if (PopupManager* popups = getPopupManager()) {
        popups->showLocalizedMessage(String("invite.not_possible"));
    }
    return 0;
}

// ---- press actions ----

namespace {

// Every press tells the home first.
HomeMode* pressedIn(HomeMode* home) {
    HomeMode* mode = homeOrRunning(home);
    closeHomeOverlays(mode, false);
    return mode;
}

} // namespace

bool UnlockAndCloseAction::press(Popup& popup) const {
    HomeMode* mode = pressedIn(home);
    bool queued = false;
    if (mode != nullptr) {
        auto command = std::make_unique<UnlockItemCommand>();
        command->setInt(0, itemIndex);
        command->setBool(1, true);
        queued = mode->addCommand(std::move(command));
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* top = popups->getTopPopup()) {
            top->refresh(); // the bubble beside a control stays
        }
    }
    // The popup closes on each path, also when there was no home to take the command.
    popup.close();
    return queued;
}

bool GradeFlagSwitchAction::press() const {
    HomeMode* mode = pressedIn(home);
    const PlayerState* player = mode != nullptr ? mode->player() : nullptr;
    if (mode == nullptr || player == nullptr || row == nullptr) {
        return false;
    }
    // Read before the command goes in, so that the new value and the text both start from the same
    // state: a flag that was on sends false and shows wasOnMessage.
    const bool wasOn = player->hasStateFlag(row);
    auto command = std::make_unique<SetItemGradeFlagCommand>();
    command->setRow(0, row);
    command->setBool(1, !wasOn);
    const bool queued = mode->addCommand(std::move(command));
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(wasOn ? wasOnMessage : wasOffMessage);
    }
    return queued;
}

bool CheckItemAction::press() const {
    HomeMode* mode = pressedIn(home);
    // The buttons go before the home and row are checked, so they vanish even when no command
    // follows. Either pointer may be null.
    for (Button* button : {first, second}) {
        if (button != nullptr) {
            button->setEnabled(false);
            button->setVisible(false);
        }
    }
    if (mode == nullptr || row == nullptr) {
        return false;
    }
    auto command = std::make_unique<CheckItemCommand>();
    command->setRow(0, row);
    return mode->addCommand(std::move(command));
}

RewardNoticePopup::RewardNoticePopup(int32_t amount, int32_t entryValue, HomeMode* home)
    : amount_(amount), entryValue_(entryValue), home_(home) {}

// The inner parentheses make a comma expression, so registerPopupParts runs before the base class
// is built with the name beside it. Without them the two would be separate arguments.
RewardNoticePopup::RewardNoticePopup(const HomeEntry& entry, HomeMode* home)
    : Popup146((registerPopupParts(), String(popup_parts::kQuestionExport)), entry.secondFlag), amount_(entry.getInt(2)),
      entryValue_(entry.number), home_(home) {
    if (!prepareOneButtonQuestion(*this, true)) {
        return;
    }
    // An entry with its second flag set answers through button 1, any other through button 0; only an
    // answer of 0 collects the reward (onActionButton), so the button of a flagged entry only closes.
    buttonId_ = entry.secondFlag ? 1 : 0;
    action_ = addButtonWithId("ok_btn", buttonId_);
    setPopupButtonLabel(action_, "ok_label", popupPartsText("entry.notice.button", "Collect"));
    if (TextField* title = findPopupField(*this, "title")) {
        title->setText(popupPartsText("entry.notice.title", "Reward"));
    }
    if (TextField* message = findPopupField(*this, "message")) {
        // Ints 0 and 1 of the entry fill the tokens: with 3 and 5 the text given here reads "3 of
        // 5 done." The reward amount is int 2 and is shown apart.
        message->setText(popupPartsText("entry.notice.message", "<FIRST> of <SECOND> done.")
                             .replace(String(model_entries::kFirstNumberToken), String::format("%d", entry.getInt(0)))
                             .replace(String(model_entries::kSecondNumberToken), String::format("%d", entry.getInt(1))));
        message->restoreFontSize();
    }
    // The amount in the info part's centred label, beside its icon.
    if (TextField* number = findPopupField(*this, "info_label")) {
        number->setText(String::format("%d", amount_));
    }
}

void RewardNoticePopup::onActionButton(Button* button, int id) {
    HomeMode* mode = pressedIn(home_);
    // Closing comes before the id test, so a flagged entry's button closes without collecting. The
    // lines below still use the button and the members, so they rely on close not destroying the
    // popup at once.
    close();
    if (id != 0 || rewarded_) {
        return;
    }
    // Set before the command is queued, so that a second press collects nothing more.
    rewarded_ = true;
    setClosesOnOutsideTap(true);
    // An amount of 0 or less starts no flying item, yet the command below is still queued.
    if (PopupManager* popups = PopupManager::findInstance(); popups != nullptr && amount_ > 0) {
        popups->addFlyingItem(button, kFlyingKind, amount_);
    }
    if (mode != nullptr) {
        auto command = std::make_unique<ValueCommand>();
        command->setInt(0, entryValue_);
        command->setInt(1, kLogCode);
        mode->addCommand(std::move(command));
    }
}

namespace {

// The global id of the named row of table 8 (0 for none).
int64_t settingsFormRowId(const String& name) {
    DataTable* table = name.isEmpty() ? nullptr : DataTables::getTable(settings_form::kBadgeRowTable);
    const GameData* row = table != nullptr ? table->findByNameSilent(name) : nullptr;
    return row != nullptr ? row->getGlobalId() : 0;
}

} // namespace

SettingsStyleRow randomSettingsFormRow() {
    const GameData* row = randomSettingsBadgeRow();
    if (row == nullptr) {
        return {};
    }
    return {row->getName(), row->getName(), row->getStringByColumnName(String("Text1"))};
}

// The hooks copy the home pointer and the cost. A given home must outlive them, while null is
// resolved anew at each call; a later change of cost needs new hooks.
SettingsForm::Hooks makeHomeSettingsFormHooks(HomeMode* home, int32_t cost) {
    SettingsForm::Hooks hooks;
    hooks.isHomeValueSet = [home](int key) { return isHomeModelValueSet(home, key); };
    hooks.configValue = [home](int id, int fallback) {
        HomeMode* mode = homeOrRunning(home);
        const HomeContext* context = mode != nullptr ? mode->context() : nullptr;
        return context != nullptr ? context->getConfigValue(id, fallback) : fallback;
    };
    hooks.hasResource = [home, cost](bool report) {
        HomeMode* mode = homeOrRunning(home);
        const PlayerState* player = mode != nullptr ? mode->player() : nullptr;
        // The exact cost is enough: at 100, a count of 100 passes and 99 does not. Without a
        // player the answer is no, even at cost 0.
        const bool enough = player != nullptr && player->getRowACount() >= cost;
        if (!enough && report) {
            if (PopupManager* popups = getPopupManager()) {
                popups->showLocalizedMessage(String("settings_form.not_enough"));
            }
        }
        return enough;
    };
    hooks.send = [](const SettingsFormMessage& form) {
        MessageManager* messages = MessageManager::global();
        auto message = messages != nullptr ? makeCatalogueMessage(form.type) : nullptr;
        // The form learns nothing of a failure here, since send returns no value; only the log
        // tells.
        if (message == nullptr) {
            debugLog("settings form: no server connection; nothing sent");
            return;
        }
        FieldRecord& fields = message->fields();
        const int64_t firstRowId = settingsFormRowId(form.firstRow);
        // The two branches name their fields differently: the same tier travels as settingA in an
        // edit and as value1 otherwise. The row id found above serves both, and is 0 for an empty
        // or unknown name.
        if (form.type == settings_form::kEditMessageType) {
            fields.setNumber("mainRow", firstRowId);
            fields.setText("name", form.firstText);
            fields.setText("description", form.secondText);
            fields.setNumber("settingA", form.tier);
            fields.setNumber("settingB", form.chosenValue);
            fields.setNumber("mainRowFlag", form.option ? 1 : 0);
        } else {
            fields.setText("name", form.secondText);
            fields.setNumber("rowA", firstRowId);
            fields.setNumber("value1", form.tier);
            fields.setNumber("value2", form.chosenValue);
            fields.setNumber("flag", form.option ? 1 : 0);
        }
        messages->sendMessage(MessagePtr(message.release()));
    };
    return hooks;
}

} // namespace ql
