/*
 * Keeps an entry button in step with the home screen's selection and turns a start press into a
 * message to the server. The constructor writes the texts and hands the entry to setEntry, which
 * replaces the button; update compares the shown entry with the selection and calls setEntry again
 * or closes the popup. onActionButton runs the mode, kind and room checks before it opens the
 * waiting popup and sends the message. The button may be missing at any time, so code that uses it
 * tests button_ first.
 */
#include "screens/home/EntryPopup.h"

#include "app/BattleStartState.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table15Data.h"
#include "home/EntryQueries.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/SampleScreenClips.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;

// (The info button first: the sample layout keeps it clear of the entry button on the place field.)
constexpr ScreenChildName kEntryPopupChildren[] = {
    {kEntryPopupInfo, "info_btn", 0, -1, true, T::kButton},
    {kEntryPopupContent, "content", 0, -1, true, T::kPlace},
    {kEntryPopupClose, "close_btn", 0, -1, true, T::kButton},
    {kEntryPopupTitle, "title", 0, -1, true, T::kText},
    {kEntryPopupStart, "start_btn", 0, -1, true, T::kButton},
    {kEntryPopupCancel, "cancel_btn", 0, -1, true, T::kButton},
    {kEntryPopupText, "text", 0, -1, true, T::kText},
    {kEntryPopupDetail, "detail", 0, -1, true, T::kText},
    {kEntryPopupPlace, "entry_place", 0, -1, true, T::kText},
};

// The keys: a prefix and the suffix of the room or solo state.
constexpr const char kRoomSuffix[] = "_room";
constexpr const char kSoloSuffix[] = "_solo";
constexpr const char kTitlePrefix[] = "entry_popup.title";
constexpr const char kTextPrefix[] = "entry_popup.text";
constexpr const char kDetailPrefix[] = "entry_popup.detail";
constexpr const char kStartLabelKey[] = "entry_popup.start";
constexpr const char kModeRefusedKey[] = "entry_popup.mode_refused";
constexpr const char kTeamRefusedKey[] = "entry_popup.team_refused";
constexpr const char kDuoRefusedKey[] = "entry_popup.duo_refused";
constexpr int32_t kTeamEntry = 14;
constexpr int32_t kDuoMode = 9;

String clipFile() {
    // The constructor calls this while it builds the Popup base, so the sample clips are
    // registered before the base is given the file name.
    registerSampleScreenClips();
    return String(entry_popup::kClipFile);
}

// Any link of the chain may be missing, and the answer is then null. The holder keeps ownership of
// the screen, so callers look it up afresh instead of storing the pointer.
HomeScreen* runningHomeScreen() {
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    return holder != nullptr ? holder->homeScreen.get() : nullptr;
}

const ProfileEntry* selectedHomeEntry() {
    const HomeScreen* screen = runningHomeScreen();
    return screen != nullptr ? screen->selectedEntry() : nullptr;
}

const TeamRoom* heldRoom() {
    const HomeUiContext* context = HomeUiContext::findInstance();
    return context != nullptr ? context->teamRoom.get() : nullptr;
}

// Joins the two parts of a key: "entry_popup.title" and "_room" give "entry_popup.title_room".
String keyOf(const char* prefix, const char* suffix) { return String(prefix) + suffix; }

void setTextOf(MovieClip* clip, const char* name, const String& key) {
    if (TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr) {
        // The key is also the fallback text, so a key without a translation shows up as itself.
        field->setText(localizedTextOr(key.c_str(), key.c_str()));
    }
}

} // namespace

const ScreenLayoutNames& entryPopupNames() {
    static const ScreenLayoutNames names{"entry_popup", entry_popup::kClipFile, entry_popup::kExport, nullptr,
                                         kEntryPopupChildren};
    return names;
}

const char* entryPopupName(int role) { return entryPopupNames().nameOf(role); }

EntryPopup::EntryPopup(const ProfileEntry* entry)
    : Popup(kKind, clipFile(), String(entry_popup::kExport), PanelLook()) {
    resourceName_.acquire(String(entry_popup::kResourceFile));
    const bool inRoom = heldRoom() != nullptr;
    const char* primary = inRoom ? kRoomSuffix : kSoloSuffix;
    // The text line takes the opposite suffix from the title and the detail: with a room held
    // those two use the _room keys and the text line uses the _solo key.
    const char* secondary = inRoom ? kSoloSuffix : kRoomSuffix;
    setTitle(keyOf(kTitlePrefix, primary));
    addButtonWithIdAndLabel(entryPopupName(kEntryPopupStart), entry_popup::kStartId, String(kStartLabelKey));
    addButtonWithId(entryPopupName(kEntryPopupCancel), entry_popup::kCancelId);
    if (GameButton* info = createGameButton(entryPopupName(kEntryPopupInfo), 1)) {
        // As listener the popup receives the press in onButtonPressed, which recognises the button
        // by the pointer kept in info_. Without such a button in the clip, info_ stays null.
        info->setListener(this);
        info_ = info;
    }
    setTextOf(getClip(), entryPopupName(kEntryPopupText), keyOf(kTextPrefix, secondary));
    setTextOf(getClip(), entryPopupName(kEntryPopupDetail), keyOf(kDetailPrefix, primary));
    setEntry(entry);
}

EntryPopup::~EntryPopup() {
    // button_ owns the entry button, while the popup's clip was only given a plain pointer to it.
    // Members are destroyed before the Popup base, so the button leaves its parent here, while
    // both still exist.
    if (button_ != nullptr) {
        button_->removeFromParent();
    }
}

std::unique_ptr<Popup> EntryPopup::create(const ProfileEntry* entry) { return std::make_unique<EntryPopup>(entry); }

void EntryPopup::setEntry(const ProfileEntry* entry) {
    // The old button goes before the entry is looked at, so a null entry leaves the popup without
    // a button, and a start press then does nothing.
    if (button_ != nullptr) {
        button_->removeFromParent();
        button_.reset();
    }
    MovieClip* clip = getClip();
    if (entry == nullptr || clip == nullptr) {
        return;
    }
    button_ = EntryButton::create(this, entry->getRow(), entry, 0, false, false);
    if (button_ == nullptr) {
        return;
    }
    // The button has to be in the clip before its bounds are measured in the clip's space below.
    clip->addChild(button_.get());
    if (TextField* place = clip->findTextField(entryPopupName(kEntryPopupPlace))) {
        // Centred on the place field: the button's bounds in the clip's space onto the field's.
        const QuadRect field = place->getBoundsIn(clip);
        const QuadRect own = button_->getBoundsIn(clip);
        // Half the difference of the two edge sums is the distance between the centres. With a
        // field from 100 to 300 and a button from 0 to 120, the shift is (400 - 120) * 0.5 = 140,
        // which puts the button at 140 to 260 around the centre 200.
        button_->setPosition(button_->getX() + (field.left + field.right - own.left - own.right) * 0.5f,
                             button_->getY() + (field.top + field.bottom - own.top - own.bottom) * 0.5f);
    }
    button_->setListener(this);
    if (GameButton* info = button_->infoButton()) {
        info->setVisible(false);
    }
}

void EntryPopup::refreshEntry() {
    // Unlike update, this rebuilds the button even when the selected entry is the one already
    // shown, so changed values of the same entry appear.
    if (const ProfileEntry* selected = selectedHomeEntry()) {
        setEntry(selected);
        return;
    }
    if (button_ != nullptr) {
        button_->removeFromParent();
        button_.reset();
    }
    close();
}

void EntryPopup::update(float dt) {
    Popup::update(dt);
    // The base step comes first and may finish the closing. From then on the selection is ignored,
    // so a popup on its way out gets no new button.
    if (isClosing() || isClosed()) {
        return;
    }
    const ProfileEntry* selected = selectedHomeEntry();
    // (The entry button's clips play with the stage's frames: it has no step of its own.)
    if (button_ != nullptr && selected != nullptr &&
        (selected != button_->entry() || selected->getRow() != button_->source().row)) {
        setEntry(selected);
    }
    const PopupManager* popups = PopupManager::findInstance();
    if (selected == nullptr || (popups != nullptr && popups->findPopupByType(0) != nullptr)) {
        debugLog(selected == nullptr ? "entry popup: no entry is selected; closed" : "entry popup: a matchmaking wait is open; closed");
        close();
    }
}

void EntryPopup::onButtonPressed(Button& button) {
    // The info press is used up here and does not reach the base, even when no home screen is
    // running.
    if (&button == info_ && info_ != nullptr) {
        if (HomeScreen* screen = runningHomeScreen()) {
            screen->openEntryListAt(entry_popup::kInfoListMode);
        }
        return;
    }
    Popup::onButtonPressed(button);
}

void EntryPopup::onActionButton(Button*, int id) {
    if (id == entry_popup::kCancelId) {
        close();
        return;
    }
    if (id != entry_popup::kStartId || button_ == nullptr || button_->entry() == nullptr) {
        return;
    }
    const ProfileEntry& entry = *button_->entry();
    const int32_t kind = entryKindOf(&entry);
    const int32_t mode = button_->source().modeId();
    const TeamRoom* room = heldRoom();
    PopupManager* popups = PopupManager::findInstance();
    // The first matching reason wins: kind 14 in a mode that may not start reports the mode, not
    // the team. Mode 9 is refused only with two or more members in a held room; alone in the room,
    // the player can go on. A refusal leaves the popup open.
    const char* refusal = !modeAllowsStart(mode)                                        ? kModeRefusedKey
                          : kind == kTeamEntry || kindMultiplier(mode) > 1               ? kTeamRefusedKey
                          : room != nullptr && room->members.size() >= 2 && mode == kDuoMode ? kDuoRefusedKey
                                                                                          : nullptr;
    if (refusal != nullptr) {
        // Kept even when no popup manager can show the text. It points at one of the constant keys
        // above, so the pointer stays valid.
        lastRefusal_ = refusal;
        if (popups != nullptr) {
            popups->showFloatingText(localizedTextOr(refusal, "This battle cannot start from here"));
        }
        return;
    }
    // An open waiting popup holds back a second start message; this popup then only closes.
    // Without a popup manager no message is sent either.
    if (popups != nullptr && popups->findPopupByType(entry_popup::kWaitKind) == nullptr) {
        if (std::unique_ptr<Popup> wait = PopupKindRegistry::instance().create(entry_popup::kWaitKind)) {
            popups->showPopup(std::move(wait), true);
        }
        // The message does not depend on the waiting popup: it is sent even if the registry could
        // not make one.
        if (auto message = makeCatalogueMessage(entry_popup::kStartType)) {
            message->fields().setNumber("entryValue", entry.getId());
            message->fields().setNumber("entryKind", kind);
            if (MessageManager* messages = MessageManager::global()) {
                // release gives up ownership to the MessagePtr handed over, so message must not be
                // used after this line.
                messages->sendMessage(MessagePtr(message.release()));
            }
        }
    }
    close();
}

void registerEntryPopupKind() {
    // The selection is read when the popup is made, not at registration. If nothing is selected by
    // then, the popup starts without an entry button and its first update closes it.
    PopupKindRegistry::instance().registerKind<EntryPopup>(
        EntryPopup::kKind, String("entry_popup"), [](int) { return EntryPopup::create(selectedHomeEntry()); });
}

} // namespace ql
