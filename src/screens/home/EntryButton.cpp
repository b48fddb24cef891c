/*
 * Runs a button that stands for an entry, a table row, a list entry, given room settings or the
 * new-entry action. Its source settles which of these it is; a press is then routed by that, by
 * the entry's id, and by whether the player is in a room and may pick directly. The outcome is a
 * popup, a notice, a local choice, a direct request or a proposal to the room. Info, list and
 * badge buttons are built over the clip's children and can be moved to another parent, while the
 * two action buttons are made when a choice is opened.
 */
#include "screens/home/EntryButton.h"

#include <functional>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/SoundManager.h"
#include "battle_view/view/EventInfoPopup.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/SavedTable40Rows.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table15Data.h"
#include "home/EntryQueries.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/MapInfoOpener.h"
#include "ui/ClipInit.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;

// Both action buttons hold a child with the same name, "action_notice", so one role's name finds
// it in either of them. The three marks are looked up inside the badge.
constexpr ScreenChildName kEntryChildren[] = {
    {kEntryActionA, "action_a", 0, -1, true, T::kButton},
    {kEntryActionB, "action_b", 0, -1, true, T::kButton},
    {kEntryInfo, "info_btn", 0, -1, true, T::kButton},
    {kEntryListEntry, "list_entry_btn", 0, -1, true, T::kButton},
    {kEntryBadge, "notice", 0, -1, true, T::kClip},
    {kEntryBadgeMark1, "mark_1", 0, kEntryBadge, true, T::kClip},
    {kEntryBadgeMark2, "mark_2", 0, kEntryBadge, true, T::kClip},
    {kEntryBadgeMark3, "mark_3", 0, kEntryBadge, true, T::kClip},
    {kEntryNameText, "name_text", 0, -1, true, T::kText},
    {kEntrySlotPlaceholder, "placeholder", 0, -1, false, T::kClip},
    {kEntryActionANotice, "action_notice", 0, kEntryActionA, false, T::kClip},
    {kEntryActionBNotice, "action_notice", 0, kEntryActionB, false, T::kClip},
};

constexpr int kMaxKeptRequests = 64;

const char* name(int role) { return entryButtonName(role); }

// Gives -1 for a null row and for a row of another table; the table id is tested before the cast,
// which is unchecked.
int32_t modeOfRow(const GameData* row) {
    const auto* location = row != nullptr && row->getTableId() == 15 ? static_cast<const Table15Data*>(row) : nullptr;
    return location != nullptr ? location->getReferencedTable48Int() : -1;
}

// The home's logic (null outside the home).
const HomeLogic* homeLogic() {
    const HomeMode* home = runningHomeMode();
    return home != nullptr ? &home->logic() : nullptr;
}

TeamRoom* heldRoom() {
    HomeUiContext* context = HomeUiContext::findInstance();
    return context != nullptr ? context->teamRoom.get() : nullptr;
}

// Returns a copy, so the ids stay usable whatever happens to the room. No room and no shown ids
// both give an empty list.
std::vector<int32_t> roomModifierIds(const TeamRoom* room) {
    if (room == nullptr) {
        return {};
    }
    std::unique_ptr<std::vector<int32_t>> ids = room->shownModifierIds();
    return ids != nullptr ? *ids : std::vector<int32_t>{};
}

// The player leads the held room (a leader's choice is applied at once instead of proposed).
bool playerLeadsRoom() {
    const TeamRoom* room = heldRoom();
    const HomeMode* home = runningHomeMode();
    const TeamRoom::Member* own = room != nullptr && home != nullptr ? room->findMember(home->playerId()) : nullptr;
    return own != nullptr && own->isLeader;
}

// Kinds that sendChoiceRequest may propose without a row; the row then goes out as 0.
bool isTeamEntryKind(int32_t kind) { return kind == 12 || kind == 13 || kind == 14 || kind == 15 || kind == 17 || kind == 18; }

} // namespace

// Shared by all entry buttons: while set, a room of kind 1 with other members or invites no longer
// blocks a list entry request.
bool EntryButton::roomChangeOverride = false;
// Shared by all entry buttons. While it is empty, notice counts are taken as 0 and the badge and
// marks stay hidden.
std::function<int(int32_t)> EntryButton::noticeCounter_;

void EntryButton::setNoticeCounter(std::function<int(int32_t kind)> counter) { noticeCounter_ = std::move(counter); }

const ScreenLayoutNames& entryButtonNames() {
    static const ScreenLayoutNames names{"entry_button", entry_button::kClipFile, entry_button::kExport, nullptr,
                                         kEntryChildren};
    return names;
}

const char* entryButtonName(int role) { return entryButtonNames().nameOf(role); }

// ---- source ----

EntrySource::EntrySource(const GameData* row, const ProfileEntry* entry, const ProfileSummary* listEntry,
                         const RoomSettings* given)
    : row(row), entry(entry), listEntry(listEntry) {
    const RoomSettings* copied = given;
    if (copied != nullptr) {
        // The settings are copied and owned here, but row, entry and list entry are kept as plain
        // pointers, so they must outlive the source.
        settings = std::make_unique<RoomSettings>(*copied);
    }
    // The first match wins: a list entry outranks settings, and both outrank the entry's id. This
    // runs before the row is filled in from the entry, and with none of the cases met the kind
    // keeps its initial value.
    if (listEntry != nullptr) {
        kind = 1;
    } else if (settings != nullptr) {
        kind = 3;
    } else if (row == nullptr && entry == nullptr) {
        kind = 2;
    } else if (entry != nullptr && entry->getId() >= 14 && entry->getId() <= 19) {
        kind = 4;
    }
    if (this->row == nullptr && entry != nullptr) {
        // The member is meant here, not the parameter of the same name. An entry given without a
        // row lends its own, so later code can read the row alone.
        this->row = entry->getRow();
    }
}

// Looks for a mode in the same order as the constructor ranks its sources. Entries with ids 14 to
// 19, when no list entry or settings were given, have kind 4 and name no mode: -1.
int32_t EntrySource::modeId() const {
    if (kind == 4) {
        return -1;
    }
    if (listEntry != nullptr) {
        return modeOfRow(listEntry->row);
    }
    if (settings != nullptr) {
        return settings->modeId;
    }
    if (entry != nullptr) {
        return entry->getKind();
    }
    if (row == nullptr) {
        // The error is only reported; the null row then gives -1 as the mode.
        reportError("entry source: no list entry, settings, entry or row names a mode", true);
    }
    return modeOfRow(row);
}

// True for a plain row or entry of mode 6 that is not ruled out by its id or tags. Kind 4 passes
// the first test but still ends as false, since modeId gives -1 for it.
bool EntrySource::isSelectableKind6() const {
    if (kind != 0 && kind != 4) {
        return false;
    }
    if (entry != nullptr) {
        const int32_t id = entry->getId();
        if (id == 12 || id == 13) {
            return false;
        }
        for (int32_t tag : entry->values) {
            if (tag == 15) {
                return false;
            }
        }
    }
    return modeId() == 6;
}

// Entry 13 allows the info button only while its count is 0 or less, and entry 12 not at all. The
// answer can therefore change during the button's life and is asked again at each use.
bool EntrySource::allowsInfoButton() const {
    if (kind == 1 || kind == 2) {
        return false;
    }
    if (entry != nullptr && entry->getId() == 12) {
        return false;
    }
    if (entry != nullptr && entry->getId() == 13) {
        return entry->count <= 0;
    }
    return true;
}

// ---- row helpers ----

int32_t companionKindOf(int32_t kind) {
    // Works one way only: 2 gives 5, but 5 gives -1. useCompanion has its own table for going both
    // ways.
    switch (kind) {
    case 2: return 5;
    case 10: return 11;
    case 14: return 15;
    default: return -1;
    }
}

bool isRowHidden(const GameData* row) {
    const auto* location = row != nullptr && row->getTableId() == 15 ? static_cast<const Table15Data*>(row) : nullptr;
    return location != nullptr && location->getFlag4();
}

// The companion of a mode 6 row is the first mode 9 row of the same table with an equal string.
// Rows of other modes have none, and hidden rows are passed over unless asked for.
const Table15Data* findCompanionRow(const GameData* row, bool includeHidden) {
    if (row == nullptr || row->getTableId() != 15 || modeOfRow(row) != 6) {
        return nullptr;
    }
    const String name = static_cast<const Table15Data*>(row)->getStringCopy();
    const DataTable* table = DataTables::getTable(15);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* other = dynamic_cast<const Table15Data*>(table->rowAt(i));
        if (other == nullptr || (!includeHidden && isRowHidden(other))) {
            continue;
        }
        if (modeOfRow(other) == 9 && other->getStringCopy() == name) {
            return other;
        }
    }
    return nullptr;
}

// Only kind 14 is restricted: its entry must exist and be in one of the listed modes. A missing
// entry refuses the choice.
bool canSelectEntryKindAlone(int32_t kind) {
    if (kind != 14) {
        return true;
    }
    const ProfileEntry* entry = findProfileEntryById(kind);
    if (entry == nullptr) {
        return false;
    }
    const int32_t mode = entry->getKind();
    return mode == 6 || mode == 14 || mode == 15 || mode == 24 || mode == 28;
}

GameButton* createChildButton(MovieClip& clip, const char* childName, IButtonListener* listener,
                              std::unique_ptr<GameButton>* unplaced) {
    auto made = std::make_unique<GameButton>();
    // The plain pointer stays valid after the unique_ptr is moved, as the move hands over
    // ownership and leaves the object where it is.
    GameButton* button = made.get();
    button->setListener(listener);
    DisplayObject* child = clip.getChildByName(childName);
    if (child == nullptr || !clip.isInstance(child)) {
        reportError(String::format("entry button: no child %s to make a button of", childName).c_str());
        // With a place to put it, the unplaced button goes to the caller, who then owns it.
        // Without one it is destroyed on return and the result is null.
        if (unplaced != nullptr) {
            *unplaced = std::move(made);
            return button;
        }
        return nullptr;
    }
    // The button takes the child's place (matrix, colour and display index) and shows the child, back at
    // identity, as its clip.
    std::unique_ptr<DisplayObject> shown = clip.replaceChild(child, std::move(made));
    // The button now carries the child's placement. Left on the child too, it would apply twice: a
    // child at x 40 would show at x 80.
    shown->setMatrix(Matrix2x3());
    shown->clearFlagBits(RenderFlag::kLowBits);
    button->setupOnChild(std::move(shown), false);
    return button;
}

// ---- the button ----

EntryButton::EntryButton(EntryButtonOwner* owner, const GameData* row, const ProfileEntry* entry, int roomKind,
                         bool roomContext, bool mayPickDirectly, const ProfileSummary* listEntry,
                         const RoomSettings* roomSettings, std::unique_ptr<MovieClip> clip)
    : owner_(owner), source_(row, entry, listEntry, roomSettings != nullptr ? roomSettings : nullptr), entry_(entry),
      roomContext_(roomContext), mayPickDirectly_(mayPickDirectly), roomKind_(roomKind) {
    // A missing owner is reported, not fatal; the methods below test for it before each call.
    if (owner == nullptr) {
        reportError("entry button without an owner");
    }
    if (clip == nullptr) {
        // The sample clips are registered before the default clip is loaded by name. If the load
        // gives nothing, the button goes on without a face and the clip work is skipped.
        registerSampleScreenClips();
        clip = loadClipInitNamed(String(entry_button::kClipFile), String(entry_button::kExport));
    }
    if (clip != nullptr) {
        setup(std::move(clip));
    }
    // The parameter hides the method of the same name and may have been moved from, hence the
    // explicit call.
    MovieClip* face = this->clip();
    if (face != nullptr) {
        const GameData* shownRow = source_.row;
        if (TextField* field = face->findTextField(name(kEntryNameText))) {
            field->setText(shownRow != nullptr ? String(*localize(shownRow->getTextKey())) : String());
        }
        // Measured before the children are replaced or hidden below, so the bounds are those of
        // the clip as set up.
        contentBounds_ = face->getBounds();
        // The auxiliary buttons take their children's places in the clip (which holds them).
        for (auto [slot, role] : {std::pair{&infoButton_, kEntryInfo}, std::pair{&listEntryButton_, kEntryListEntry},
                                  std::pair{&badge_, kEntryBadge}}) {
            // The children are optional: testing here first keeps createChildButton from reporting
            // an error for a layout that lacks one.
            if (DisplayObject* child = face->getChildByName(name(role)); child != nullptr && face->isInstance(child)) {
                *slot = createChildButton(*face, name(role), this);
            }
        }
        for (int role : {kEntryActionA, kEntryActionB}) {
            // Hidden as plain children for now; makeActionButton turns them into buttons when a
            // choice is first opened.
            face->setChildVisible(name(role), false);
        }
    }
    refreshAuxiliary();
    updateBadge(true, true);
}

std::unique_ptr<EntryButton> EntryButton::create(EntryButtonOwner* owner, const GameData* row, const ProfileEntry* entry,
                                                 int roomKind, bool roomContext, bool mayPickDirectly,
                                                 const ProfileSummary* listEntry, const RoomSettings* roomSettings,
                                                 std::unique_ptr<MovieClip> clip) {
    return std::make_unique<EntryButton>(owner, row, entry, roomKind, roomContext, mayPickDirectly, listEntry,
                                         roomSettings, std::move(clip));
}

EntryButton::~EntryButton() {
    for (GameButton* button : {infoButton_, listEntryButton_, badge_, actionA_, actionB_}) {
        // A button that has been given another listener in the meantime keeps it.
        if (button != nullptr && button->getListener() == this) {
            button->setListener(nullptr);
        }
    }
    for (const std::unique_ptr<GameButton>& moved : detached_) {
        // Detached buttons are shown by another parent but owned here. They must leave that parent
        // before the list frees them, or it would keep a dangling pointer.
        moved->removeFromParent();
    }
}

const String& EntryButton::listenerText() const {
    static const String empty;
    return empty;
}

std::unique_ptr<EntryButton> EntryButton::createInSlot(EntryButtonOwner* owner, const ProfileEntry* entry, MovieClip& container,
                                       const char* slotName) {
    MovieClip* slot = container.findMovieClip(slotName);
    if (slot == nullptr) {
        return nullptr;
    }
    // The slot is stopped and its placeholder hidden before the entry is tested, so a slot without
    // an entry is left in the same state, just empty.
    slot->gotoAndStopAtLabel(entry_button::kSlotLabel);
    DisplayObject* placeholder = slot->getChildByName(name(kEntrySlotPlaceholder));
    if (placeholder != nullptr) {
        placeholder->setVisible(false);
    }
    if (entry == nullptr) {
        return nullptr;
    }
    const TeamRoom* room = heldRoom();
    const bool mayPick = playerLeadsRoom();
    auto made = std::make_unique<EntryButton>(owner, entry->getRow(), entry, room != nullptr ? room->kind : 0,
                                              room != nullptr, mayPick, nullptr, nullptr);
    if (placeholder != nullptr) {
        made->setPosition(placeholder->getX(), placeholder->getY());
        // Added at the placeholder's index to keep its depth. The slot gets a plain pointer; the
        // caller owns the returned button and must keep it while it is shown.
        slot->addChildAt(made.get(), slot->getChildIndex(placeholder));
    } else {
        slot->addChild(made.get());
    }
    // Done last, because the info button's position is converted into the slot's space and the
    // entry button must already stand at its final place.
    made->detachInfoButton(slot);
    return made;
}

// This is the entry's id, or -1 without an entry. The entry's own getKind is a different number,
// used as its mode.
int32_t EntryButton::entryKind() const { return entry_ != nullptr ? entry_->getId() : -1; }

// True only from the first side of a pair: entry 2 with entry 5 present gives true, entry 5 gives
// false.
bool EntryButton::hasCompanionEntry() const {
    const int32_t companion = companionKindOf(entryKind());
    return companion >= 0 && findProfileEntryById(companion) != nullptr;
}

void EntryButton::notifyListener() {
    // The base class notifies the listener first; the button's own handling of the press follows.
    GameButton::notifyListener();
    onClick();
}

void EntryButton::notice(const char* key, bool centred) {
    // The key is recorded even when there is no popup manager to show the text.
    lastNotice_ = String(key);
    if (PopupManager* popups = PopupManager::findInstance()) {
        const String text(localized(String(key)));
        if (centred) {
            popups->showFloatingTextCentred(text);
        } else {
            popups->showFloatingText(text);
        }
    }
}

void EntryButton::openPopup(int kind) {
    // Recorded before anything is shown, so it holds the requested kind even if no popup comes up.
    openedPopup_ = kind;
    PopupManager* popups = PopupManager::findInstance();
    // The event info popup is made for the entry.
    if (popups != nullptr && kind == entry_button::kMapEntryPopupKind && entry_ != nullptr) {
        popups->showPopup(std::make_unique<EventInfoPopup>(*entry_, currentHomeModel()), true, false, true);
        return;
    }
    // Kinds that are not registered are skipped. An event info request without an entry also ends
    // up here.
    if (popups != nullptr && PopupKindRegistry::instance().isRegistered(kind)) {
        popups->showPopup(PopupKindRegistry::instance().create(kind), true, false, true);
    }
}

void EntryButton::openMapInfo() {
    openedPopup_ = entry_button::kInfoPopupKind;
    PopupManager* popups = PopupManager::findInstance();
    auto popup = makeMapInfoPopup(MapInfoRequest{source_.row, source_.entry, source_.settings.get()});
    if (popups != nullptr && popup != nullptr) {
        popups->showPopup(std::move(popup), true, false, true);
    }
}

bool EntryButton::send(int32_t type, const std::function<void(CatalogueMessage&)>& fill) {
    return sendTracedCatalogueMessage(type, fill, sentRequests_, kMaxKeptRequests);
}

bool EntryButton::sendPick(const ProfileEntry* entry) {
    return send(14362, [&](CatalogueMessage& m) {
        m.fields().setNumber("value1", entry->getId());
        m.fields().setNumber("value2", entry->getId());
        m.fields().setNumber("value3", 0);
    });
}

bool EntryButton::sendRowRequest(const GameData* row) {
    const std::vector<int32_t> ids = roomModifierIds(heldRoom());
    return send(14363, [&](CatalogueMessage& m) {
        m.fields().setNumber("row", row != nullptr ? row->getGlobalId() : 0);
        FieldValue& values = m.fields().at("values");
        // Marked present by hand, so the field counts as set even when the list of ids is empty.
        values.present = true;
        values.ints = ids;
    });
}

// The tests run from general to specific: lock, owner's refusal, new entry, list entry info,
// feature lock. What remains splits into entries outside 20 to 29, entries from 20 to 29, and no
// entry. Each early return leaves the owner's afterEntryUsed uncalled unless that branch calls it.
void EntryButton::onClick() {
    if (locked_) {
        notice(entry_button::kLockedNotice);
        return;
    }
    if (owner_ != nullptr && !owner_->acceptsPress()) {
        return;
    }
    if (source_.kind == 2) {
        // The new-entry action: the text entry popup.
        openPopup(entry_button::kNewEntryPopupKind);
        return;
    }
    if (owner_ != nullptr && owner_->allowsDirectAction() && source_.listEntry != nullptr) {
        owner_->onListEntryInfo(this);
        return;
    }
    const int32_t kind = entryKind();
    if (entry_ != nullptr && kind != -1) {
        if (const HomeLogic* logic = homeLogic(); logic != nullptr && logic->isFeatureLocked(kind)) {
            if (kind == 9) {
                notice(entry_button::kKind9Notice);
            } else {
                const HomeSettings* progress = logic->getProgress();
                // Missing progress counts as 0. With a limit of 600, a score of 500 gives the
                // not-reached notice and 700 the not-offered one, except for kinds 12, 13 and 17,
                // which get the first in either case.
                const int32_t reached = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
                notice(reached < logic->getLimitForType(kind) || kind == 12 || kind == 13 || kind == 17
                           ? entry_button::kNotReachedNotice
                           : entry_button::kNotOfferedNotice);
            }
            return;
        }
    }
    if (entry_ != nullptr && kind != -1 && (kind < 20 || kind > 29)) {
        // An entry with a count above 0 ignores the press here; for ids 20 to 29 the same count
        // opens the event info popup instead.
        if (entry_->count > 0) {
            return;
        }
        if (entry_->countA > 0 && entry_->countB <= 1) {
            // A pending entry: raise its state; it shows its info button and badge from now on.
            if (HomeMode* home = runningHomeMode()) {
                auto command = std::make_unique<SetEventStateCommand>();
                command->setInt(0, kind);
                command->setInt(1, 2);
                home->addCommand(std::move(command));
            }
            SoundManager::instance().playNamedSound(String(entry_button::kPendingSound));
            if (MovieClip* face = clip(); face != nullptr && face->findFrameLabelString(String(entry_button::kPendingLabel)) >= 0) {
                face->gotoAndStopAtLabel(entry_button::kPendingLabel);
            }
            if (allowsInfoButton() && infoButton_ != nullptr) {
                infoButton_->setVisible(true);
                if (infoButton_->clip() != nullptr) {
                    infoButton_->clip()->setVisible(true);
                }
            }
            // False is passed because the entry's counts may still read as pending at this point,
            // and with true that would keep the badge hidden.
            updateBadge(true, false);
            return;
        }
        // 14 and 15 offer a choice in any case. Others need a companion entry and mode 6: kind 2
        // qualifies while entry 5 exists, and then uses label set 1.
        if (kind == 14 || kind == 15 || (kind != 9 && hasCompanionEntry() && source_.isSelectableKind6())) {
            const int labelSet = kind == 14 || kind == 15 ? 2 : 1;
            if (!roomContext_ || mayPickDirectly_) {
                if (owner_ != nullptr && owner_->wantsChooseFlow()) {
                    chooseFlow(labelSet, labelSet == 1);
                } else if (owner_ != nullptr) {
                    owner_->onEntryButtonChosen(this);
                }
                return;
            }
            // In a room without the right to pick, the press becomes a proposal. If none goes out,
            // the owner is not told that the entry was used.
            if (!sendChoiceRequest()) {
                return;
            }
            if (owner_ != nullptr) {
                owner_->afterEntryUsed();
            }
            return;
        }
        pickStep(kind);
        return;
    }
    if (entry_ != nullptr && kind >= 20 && kind <= 29) {
        const HomeModel* model = currentHomeModel();
        if (entry_->count > 0) {
            openPopup(entry_button::kMapEntryPopupKind);
            return;
        }
        const ProfileEntry* current = model != nullptr ? currentMapEntry(*model) : nullptr;
        // A current entry implies a model, so the model is dereferenced only after the first test
        // has failed.
        if (current == nullptr || !hasMapStepLeft(*model)) {
            openPopup(entry_button::kNoMapPopupKind);
            return;
        }
        if (roomContext_ && mayPickDirectly_) {
            // The map entry that is current now is picked, which need not be the one this button
            // was made for.
            sendPick(current);
            rememberAndSelectEntry(current);
        } else if (roomContext_) {
            if (sendChoiceRequest() && owner_ != nullptr) {
                owner_->afterEntryUsed();
            }
        } else {
            selectEntryKind(current->getId());
        }
        if (owner_ != nullptr) {
            owner_->afterEntryUsed();
        }
        return;
    }
    // No entry.
    if (roomContext_ && !mayPickDirectly_ && !source_.isSelectableKind6()) {
        // False proposes the source's own row; the companion row can be proposed only from action
        // button B.
        if (!sendSourceRequest(false)) {
            return;
        }
    } else if (source_.isSelectableKind6()) {
        if (MovieClip* face = clip()) {
            face->gotoAndStopAtLabel(entry_button::kChosenLabel);
        }
        // The label was set just above, so chooseFlow is told not to set it again. The owner hears
        // of the choice from there, and of the use only once an action button is pressed.
        chooseFlow(1, false);
        return;
    } else if (source_.listEntry != nullptr) {
        if (!sendListEntryRequest(source_.listEntry)) {
            return;
        }
    } else {
        sendRowRequest(source_.row);
    }
    if (owner_ != nullptr) {
        owner_->afterEntryUsed();
    }
}

void EntryButton::pickStep(int32_t kind) {
    if (roomContext_ && mayPickDirectly_) {
        sendPick(entry_);
        // Entry 9 is sent as a pick but not stored as the room's or the player's choice.
        if (kind != 9) {
            rememberAndSelectEntry(entry_);
        }
    } else if (roomContext_) {
        if (!sendChoiceRequest()) {
            return;
        }
    } else {
        selectEntryKind(kind);
    }
    if (owner_ != nullptr) {
        owner_->afterEntryUsed();
    }
}

GameButton* EntryButton::makeActionButton(int role, const char* textKey) {
    // A reference to the member, so the button made below is kept. Later calls find it and only
    // change its label.
    GameButton*& slot = role == kEntryActionA ? actionA_ : actionB_;
    MovieClip* face = clip();
    if (slot == nullptr && face != nullptr) {
        if (DisplayObject* child = face->getChildByName(name(role)); child != nullptr && face->isInstance(child)) {
            slot = createChildButton(*face, name(role), this);
        }
    }
    if (slot != nullptr) {
        slot->setInteractive(true);
        slot->setLabel(String(localized(String(textKey))), true);
    }
    return slot;
}

void EntryButton::chooseFlow(int labelSet, bool stopAtChosen) {
    if (stopAtChosen) {
        if (MovieClip* face = clip()) {
            face->gotoAndStopAtLabel(entry_button::kChosenLabel);
        }
    }
    // Set 2 is at index 1; other values fall back to index 0.
    const auto& texts = entry_button::kLabelSets[labelSet == 2 ? 1 : 0];
    makeActionButton(kEntryActionA, texts[0]);
    makeActionButton(kEntryActionB, texts[1]);
    setDisabledFlagBits(0);
    // The action buttons must exist by now, since setChosen skips missing ones. It also runs
    // before the owner is called, so the owner finds the button in its chosen state.
    setChosen(true);
    if (owner_ != nullptr) {
        owner_->onEntryButtonChosen(this);
    }
    setPulse(false);
    setPulse(true, -1, true);
}

void EntryButton::setChosen(bool chosen) {
    for (GameButton* button : {actionA_, actionB_}) {
        if (button != nullptr) {
            if (button->clip() != nullptr) {
                // The clip is the child that the constructor hid. It is shown here once and for
                // all, and the button around it does the showing and hiding.
                button->clip()->setVisible(true);
            }
            button->setVisible(chosen);
        }
    }
    if (infoButton_ != nullptr) {
        infoButton_->setVisible(!chosen && allowsInfoButton());
    }
    // The notice marks of the two actions (none for the team entries 14 and 15).
    const bool teamKind = entryKind() == 14 || entryKind() == 15;
    showNoticeMarks(actionA_, teamKind ? -1 : entry_button::kNoticeIdA);
    showNoticeMarks(actionB_, teamKind ? -1 : entry_button::kNoticeIdB);
    setEnabled(!chosen);
    if (clip() != nullptr) {
        // The action buttons sit inside this clip, so it has to stay interactive although the
        // entry button itself is disabled while chosen.
        clip()->setInteractive(true);
    }
    updateBadge(!chosen, true);
}

void EntryButton::showNoticeMarks(GameButton* button, int32_t noticeId) {
    MovieClip* face = button != nullptr ? button->clip() : nullptr;
    // The role of action A serves for both buttons, as their notice children share one name.
    DisplayObject* marks = face != nullptr ? face->getChildByName(name(kEntryActionANotice)) : nullptr;
    if (marks == nullptr) {
        return;
    }
    // A negative id means no marks: the count stays 0 and the child is hidden.
    const int count = noticeId >= 0 && noticeCounter_ != nullptr ? noticeCounter_(noticeId) : 0;
    marks->setVisible(count > 0);
}

// With keepWhenPending set, a pending entry (countA above 0, countB below 2) hides the badge.
// Otherwise the notices of the entry and its companion are added up: 1 for kind 2 and 2 for kind 5
// make 3, which lights all three marks.
void EntryButton::updateBadge(bool show, bool keepWhenPending) {
    if (badge_ == nullptr) {
        return;
    }
    bool visible = entry_ != nullptr && show && !badgeSuppressed_ &&
                   !(keepWhenPending && entry_->countA > 0 && entry_->countB < 2);
    int count = 0;
    if (visible) {
        auto noticesOf = [](int32_t kind) { return noticeCounter_ != nullptr ? noticeCounter_(kind) : 0; };
        count = noticesOf(entryKind());
        const int32_t companion = companionKindOf(entryKind());
        if (companion >= 0) {
            count += noticesOf(companion);
        }
        visible = count > 0;
    }
    badge_->setVisible(visible);
    if (MovieClip* marks = badge_->clip()) {
        marks->setChildVisible(name(kEntryBadgeMark1), visible && count > 0);
        marks->setChildVisible(name(kEntryBadgeMark2), visible && count > 1);
        marks->setChildVisible(name(kEntryBadgeMark3), visible && count > 2);
    }
}

void EntryButton::setBadgeSuppressed(bool suppressed) {
    if (suppressed == badgeSuppressed_) {
        return;
    }
    badgeSuppressed_ = suppressed;
    updateBadge(true, true);
}

// The info and badge buttons act the same in and out of a room, so they are handled before the
// test of who may pick.
void EntryButton::onChildButtonPressed(GameButton* child) {
    if (child == nullptr) {
        return;
    }
    if (child == infoButton_) {
        if (allowsInfoButton()) {
            openMapInfo();
        }
        return;
    }
    if (child == badge_) {
        openPopup(entry_button::kNoticeListPopupKind);
        return;
    }
    if (roomContext_ && !mayPickDirectly_ && (owner_ == nullptr || !owner_->allowsDirectAction())) {
        // With an entry, both action buttons send the same proposal. Without one, action B
        // proposes the companion row and the other buttons the source's row.
        const bool sent = entry_ != nullptr ? sendChoiceRequest() : sendSourceRequest(child == actionB_);
        if (sent && owner_ != nullptr) {
            owner_->afterEntryUsed();
        }
        return;
    }
    if (child == actionA_) {
        useEntry();
    } else if (child == actionB_) {
        useCompanion();
    } else if (child == listEntryButton_ && source_.listEntry != nullptr && owner_ != nullptr) {
        owner_->onListEntryInfo(this);
    }
}

void EntryButton::useEntry() {
    // In a room the pick is sent and also stored locally; outside a room only the local choice
    // changes.
    if (roomContext_ && entry_ != nullptr) {
        sendPick(entry_);
        rememberAndSelectEntry(entry_);
    } else if (roomContext_) {
        if (source_.listEntry != nullptr) {
            if (!sendListEntryRequest(source_.listEntry)) {
                return;
            }
        } else {
            sendRowRequest(source_.row);
        }
    } else {
        selectEntryKind(entryKind());
    }
    if (owner_ != nullptr) {
        owner_->afterEntryUsed();
    }
}

void EntryButton::useCompanion() {
    if (roomContext_ && entry_ == nullptr) {
        // Hidden rows are left out. If no companion is found, the row request below goes out with
        // row 0.
        const Table15Data* companion = findCompanionRow(source_.row, false);
        if (source_.listEntry != nullptr) {
            debugLog("entry button: the companion row of a list entry");
            if (!sendListEntryRequest(source_.listEntry)) {
                return;
            }
        } else {
            sendRowRequest(companion);
        }
    } else {
        const int32_t kind = entryKind();
        // This test also keeps the index below within the table, which starts at kind 2.
        if (kind == 2 || kind == 5 || kind == 10 || kind == 11 || kind == 14 || kind == 15) {
            // The pairs 2/5, 10/11 and 14/15, either way round.
            static constexpr int32_t kCompanions[] = {5, -1, -1, 2, -1, -1, -1, -1, 11, 10, -1, -1, 15, 14};
            // Kind 10 reads index 8 and gives 11; kind 15 reads index 13 and gives 14.
            const int32_t companionKind = kCompanions[kind - 2];
            if (roomContext_) {
                if (const ProfileEntry* companion = findProfileEntryById(companionKind)) {
                    sendPick(companion);
                    rememberAndSelectEntry(companion);
                }
            } else {
                selectEntryKind(companionKind);
            }
        }
    }
    if (owner_ != nullptr) {
        owner_->afterEntryUsed();
    }
}

// Only for a room member who may not pick directly. True means that a request was handed to send.
bool EntryButton::sendChoiceRequest() {
    if (!roomContext_ || mayPickDirectly_) {
        return false;
    }
    if (entry_ == nullptr) {
        notice(entry_button::kNoEntryNotice, true);
        return false;
    }
    const ProfileEntry* chosen = entry_;
    // The companion is proposed in place of the entry when it exists: entry 2 goes out as 5, or as
    // 2 if there is no entry 5.
    if (const int32_t companion = companionKindOf(chosen->getId()); companion >= 0) {
        if (const ProfileEntry* other = findProfileEntryById(companion)) {
            chosen = other;
        }
    }
    const GameData* row = chosen->getRow();
    if (!isTeamEntryKind(chosen->getId()) && row == nullptr) {
        reportError(String::format("entry button: entry %d has no row to propose", chosen->getId()).c_str());
        return false;
    }
    const GameData* proposal = firstTable40RowOfKind(2);
    send(14369, [&](CatalogueMessage& m) {
        m.fields().setNumber("row", proposal != nullptr ? proposal->getGlobalId() : 0);
        m.fields().setNumber("value1", chosen->getId());
        m.fields().setNumber("value2", row != nullptr ? row->getGlobalId() : 0);
        m.fields().setNumber("value3", chosen->getId());
    });
    return true;
}

// The counterpart of sendChoiceRequest for sources without an entry: the row alone names the
// proposal, and both entry values go out as 0.
bool EntryButton::sendSourceRequest(bool companionRow) {
    if (!roomContext_ || mayPickDirectly_ || entry_ != nullptr) {
        return false;
    }
    const GameData* row = companionRow ? findCompanionRow(source_.row, false) : source_.row;
    if (row == nullptr) {
        reportError("entry button: no row to propose");
        return false;
    }
    const GameData* proposal = firstTable40RowOfKind(4);
    send(14369, [&](CatalogueMessage& m) {
        m.fields().setNumber("row", proposal != nullptr ? proposal->getGlobalId() : 0);
        m.fields().setNumber("value1", 0);
        m.fields().setNumber("value2", row->getGlobalId());
        m.fields().setNumber("value3", 0);
    });
    return true;
}

bool EntryButton::sendListEntryRequest(const ProfileSummary* listEntry) {
    const int32_t relation = listEntry != nullptr ? listEntry->value2 : -1;
    // The null test comes first because the name is read through the pointer right after it.
    if (listEntry == nullptr || listEntry->name == nullptr || listEntry->name->isEmpty() || relation == 6 ||
        relation == 7) {
        notice(entry_button::kListEntryInvalidNotice, true);
        return false;
    }
    const TeamRoom* room = heldRoom();
    bool roomAllowed = false;
    if (room != nullptr && relation >= 0 && relation <= 2) {
        // A room of kind 1 passes only with at most one member and no open invites, or with the
        // override. Two members are refused; one member with no invites passes.
        roomAllowed = room->kind != 1 || (room->members.size() <= 1 && room->invites.empty()) || roomChangeOverride;
        if (!roomAllowed) {
            notice(entry_button::kRoomRefusesNotice, true);
            return false;
        }
    }
    // The room's modifiers go along only when the room was checked and allowed; for other
    // relations, or without a room, the list is empty.
    const std::vector<int32_t> ids = roomAllowed ? roomModifierIds(room) : std::vector<int32_t>{};
    send(12110, [&](CatalogueMessage& m) {
        m.fields().setId("playerId", listEntry->id);
        FieldValue& values = m.fields().at("values");
        values.present = true;
        values.ints = ids;
    });
    return true;
}

void EntryButton::selectEntryKind(int32_t kind) {
    if (roomContext_) {
        debugLog(String::format("entry button: select entry kind %d", kind).c_str());
    }
    // The restriction applies only when the owner asks for it. A refused kind changes nothing and
    // shows a notice.
    if (owner_ == nullptr || !owner_->restrictsLocalSelection() || canSelectEntryKindAlone(kind)) {
        PlayerSettings::instance().setEntryChoice(kind);
        if (HomeMode* home = runningHomeMode()) {
            home->refreshHomeScreen(1, nullptr);
        }
        return;
    }
    notice(entry_button::kSelectAloneNotice);
}

// Writes the choice to both the held room and the player's settings, then refreshes the home.
// Unlike selectEntryKind, it does not ask whether the kind may be selected alone.
void EntryButton::rememberAndSelectEntry(const ProfileEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    if (TeamRoom* room = heldRoom()) {
        room->chosenEntryId = entry->getId();
        // The entry's id serves as its kind here too, in line with entryKind; the entry's getKind
        // goes into the mode.
        room->chosenEntryKind = entry->getId();
        room->chosenModeId = entry->getKind();
        room->setEntryRow(entry->getRow());
    }
    PlayerSettings::instance().setEntryChoice(entry->getId());
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(1, nullptr);
    }
}

void EntryButton::refreshAuxiliary() {
    if (infoButton_ != nullptr) {
        infoButton_->setInteractive(allowsInfoButton());
        // This can hide the info button but not bring it back; setChosen and the pending branch of
        // onClick do that.
        infoButton_->setVisible(infoButton_->isVisible() && allowsInfoButton());
    }
    if (listEntryButton_ != nullptr) {
        const bool shown = source_.listEntry != nullptr;
        listEntryButton_->setInteractive(shown);
        listEntryButton_->setVisible(shown);
    }
}

GameButton* EntryButton::detach(GameButton*& slot, int role, Sprite* target, int index) {
    if (target == nullptr) {
        debugLog(String::format("entry button: no target for %s", name(role)).c_str());
        return nullptr;
    }
    if (slot == nullptr) {
        return nullptr;
    }
    // Where it stands now, in the target's space.
    float atX = 0.0f;
    float atY = 0.0f;
    // Taken before the button leaves its parent, as the conversion depends on where it stands.
    DisplayObject::localToLocal(*slot, *target, 0.0f, 0.0f, atX, atY);
    const bool wasVisible = slot->isVisible();
    std::unique_ptr<GameButton> moved;
    if (Sprite* parent = slot->getParent()) {
        if (parent->isMovieClip()) {
            std::unique_ptr<DisplayObject> taken = static_cast<MovieClip*>(parent)->replaceChild(slot, nullptr);
            // The clip hands back a DisplayObject pointer, so ownership is passed on through a
            // cast; the object is the GameButton that slot points to.
            moved.reset(static_cast<GameButton*>(taken.release()));
        } else {
            for (std::unique_ptr<GameButton>& held : detached_) {
                if (held.get() == slot) {
                    // A button moved earlier is owned by the list, so it is taken from there and
                    // leaves an empty element behind.
                    moved = std::move(held);
                }
            }
            parent->removeChild(slot);
        }
    }
    if (moved == nullptr) {
        // Without a parent there is nothing to move, and the button is returned as it is.
        return slot;
    }
    // Drops the element emptied above before the button is added to the list again.
    std::erase_if(detached_, [](const std::unique_ptr<GameButton>& held) { return held == nullptr; });
    moved->setPosition(atX, atY);
    moved->setInteractive(true);
    moved->setVisible(wasVisible);
    if (index >= 0) {
        target->addChildAt(moved.get(), index);
    } else {
        target->addChild(moved.get());
    }
    // The target only displays the button; ownership stays in this list until the entry button is
    // destroyed or the button is moved again.
    detached_.push_back(std::move(moved));
    // Comes after the button was made interactive, so that the rules for the info and list buttons
    // have the last word.
    refreshAuxiliary();
    return slot;
}

GameButton* EntryButton::detachInfoButton(Sprite* target) {
    GameButton* button = detach(infoButton_, kEntryInfo, target, -1);
    if (button != nullptr) {
        // Also covers the case where detach returned the button without moving it and so did not
        // refresh it.
        button->setInteractive(allowsInfoButton());
    }
    return button;
}

GameButton* EntryButton::detachListEntryButton(Sprite* target) { return detach(listEntryButton_, kEntryListEntry, target, -1); }

// The index sets the depth in the target, and a negative one adds the badge on top. Its listener
// is unchanged, so presses still arrive here.
GameButton* EntryButton::detachBadge(Sprite* target, int index) { return detach(badge_, kEntryBadge, target, index); }

} // namespace ql
