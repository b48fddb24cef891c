/*
 * Decides which home entry is selected and writes it into the home screen's widgets. Both refresh
 * overloads end in apply, which records the held room, sets the selector, chooses the entry, works
 * out its name and kind value, and then fills the panel. These steps pass their results on through
 * members, so their order matters. The entry pointer lives only during apply; afterwards the id is
 * kept and entry() looks it up again. Choosing an entry also reads the stored player settings and
 * can write them.
 */
#include "screens/home/SelectedEntryPanel.h"

#include <cstdlib>

#include "app/GroupMemberRow.h"
#include "app/HomeMode.h"
#include "app/HomeSharedQueries.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/SoundManager.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Both ids use the alternative play button, but only the second has its own fixed name, kind text
// and name colour.
constexpr int32_t kPanelGroupEntryA = 16;
constexpr int32_t kPanelGroupEntryB = 17;
constexpr int32_t kPanelThreeASideMode = 24;

bool isGroupEntryId(int32_t id) { return id == kPanelGroupEntryA || id == kPanelGroupEntryB; }

// The key doubles as the fallback, so a missing text shows up on screen as its key.
String entryPanelText(const char* key) { return localizedTextOr(key, key); }

// A missing row, key or translation gives an empty name here, not the key as in entryPanelText.
String entryRowName(const GameData* row) {
    if (row == nullptr || row->getTextKey().isEmpty()) {
        return String();
    }
    const String* text = localize(row->getTextKey());
    return text != nullptr ? *text : String();
}

// The int a table-48 row's first text holds (0 when it holds none).
int32_t entryColourInt(const String& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A leading number is enough: "12ab" gives 12. With "ab" nothing is read, end stays at the
    // start and the result is 0.
    return end != text.c_str() && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

const Table48Data* entryModeRow(const ProfileEntry* entry) {
    const Table15Data* row = entry != nullptr ? entry->getRow() : nullptr;
    return row != nullptr ? row->getRef2().get() : nullptr;
}

// A room without a leader is led by nobody, so showSelector treats the local player as a guest
// there.
bool leadsEntryRoom(const TeamRoom& room, const LongId& local) {
    const TeamRoom::Member* leader = room.findLeader();
    return leader != nullptr && leader->id == local;
}

// A plain function, so that it fits the source's function pointer. The owner must be the HomeLogic
// that refresh() stores as lockOwner, since the cast can't check it.
bool entryKindLockedInHome(const void* owner, int32_t kind) {
    return static_cast<const HomeLogic*>(owner)->isFeatureLocked(kind);
}

void showEntryPart(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

// The type is tested before the cast, and a null holder gives null, so callers can pass a lookup
// result straight in.
TextField* entryPanelField(MovieClip* holder, int role) {
    DisplayObject* child = holder != nullptr ? holder->getChildByName(homeName(role)) : nullptr;
    return child != nullptr && child->isTextField() ? static_cast<TextField*>(child) : nullptr;
}

} // namespace

// The special ids are answered before the kind value is looked at, because fillNameAndKind can
// give 14, 15 and 18 a value of -1, which must not end up in a key. For an ordinary entry, kind
// value 3 gives the key "TID_GAME_MODE_3", which is itself shown when it has no text.
String entryKindText(int32_t entryId, int32_t kindValue, const String& recordName) {
    if (entryId == 18) {
        return !recordName.isEmpty() ? recordName : entryPanelText(SelectedEntryPanel::kCardEntryName);
    }
    if (entryId == 14 || entryId == 15) {
        return entryPanelText(entryId == 14 ? SelectedEntryPanel::kFirstEventKindText
                                          : SelectedEntryPanel::kSecondEventKindText);
    }
    if (entryId == kPanelGroupEntryB) {
        return entryPanelText(SelectedEntryPanel::kGroupEntryKindText);
    }
    const String key = String::format(SelectedEntryPanel::kKindTextFormat, kindValue);
    return localizedTextOr(key.c_str(), key.c_str());
}

const ProfileEntry* SelectedEntryPanel::entry() const {
    if (entryId_ < 0) {
        return nullptr;
    }
    // Looked up again: the home may have replaced its entries since the refresh.
    const HomeModel* model = followsHome_ ? currentHomeModelOfContext() : model_;
    // After a refresh with a given source, model_ is the caller's pointer and is not owned here,
    // so that model must still exist when this is called.
    return model != nullptr ? model->findProfileEntry(entryId_) : nullptr;
}

void SelectedEntryPanel::refresh(const SelectedEntrySource& source) {
    // From now on entry() asks the given source's model, not the running home's.
    followsHome_ = false;
    apply(source);
}

void SelectedEntryPanel::refresh() {
    followsHome_ = true;
    SelectedEntrySource source;
    const HomeMode* home = runningHomeMode();
    source.model = currentHomeModelOfContext();
    // Without a running home there is no lock test, so isLocked answers false for whatever it is
    // asked, and localPlayer keeps its default.
    if (home != nullptr) {
        source.locked = &entryKindLockedInHome;
        source.lockOwner = &home->logic();
        source.localPlayer = home->playerId();
    }
    if (const HomeUiContext* context = HomeUiContext::findInstance()) {
        source.room = context->teamRoom.get();
    }
    apply(source);
}

const GameData* SelectedEntryPanel::selectedRow() const {
    // An entry that has no row returns null here; the room's mode row is used only when there is
    // no entry at all.
    if (const ProfileEntry* selected = entry()) {
        return selected->getRow();
    }
    return roomRow_;
}

int SelectedEntryPanel::teamSize() const {
    const ProfileEntry* selected = entry();
    // Only the mode of the entry's row counts: an entry without a row plays one a side whatever it stores.
    return selected != nullptr && selected->getRow() != nullptr &&
                   selected->getRow()->getReferencedTable48Int() == kPanelThreeASideMode
               ? 3
               : 1;
}

// Sets entry_ and playTitle_. A held room decides the entry by its serverEventValue and the stored
// choice is not consulted; without a room the stored choice is used, with fallbacks.
// roomInStateOne_ must already be up to date, so apply sets the room fields first.
void SelectedEntryPanel::chooseEntry(const SelectedEntrySource& source, bool& suppressPlay) {
    PlayerSettings& settings = PlayerSettings::instance();
    const int32_t stored = settings.entryChoice();
    const HomeModel* model = source.model;
    int32_t chosen = 1;
    if (source.room != nullptr) {
        const TeamRoom& room = *source.room;
        chosen = room.serverEventValue != 0 ? room.serverEventValue : 1;
        // In state one the room has no selected entry even if the model knows the chosen id. apply
        // then falls back to the room's serverEventValue for its id.
        entry_ = roomInStateOne_ || model == nullptr ? nullptr : model->findProfileEntry(chosen);
        // A room whose single member comes with a leader gets the plain play title. In any other
        // room the title follows the local player's ready state.
        const bool alone = room.members.size() == 1 && room.findLeader() != nullptr;
        playTitle_ = entryPanelText(alone                                             ? kPlayTextKey
                                    : isOwnMemberReady(&room, source.localPlayer) ? kReadyTextKey
                                                                                  : kNotReadyTextKey);
        suppressPlay = false;
    } else {
        // Stored values of 0 or below count as entry 1.
        int32_t wanted = stored < 1 ? 1 : stored;
        if (model == nullptr || model->findProfileEntry(wanted) == nullptr) {
            // Stored choice 6 turns into 4 when the model lacks 6 but has 4. Another missing
            // choice, such as 9, turns into 1.
            wanted = stored == 6 && model != nullptr && model->findProfileEntry(4) != nullptr ? 4 : 1;
        }
        // The lock is tested after the replacement, so a locked 4 that stood in for 6 also ends at
        // 1. Entry 1 is the last resort, and entry_ is null if the model lacks even that.
        chosen = source.isLocked(wanted) ? 1 : wanted;
        entry_ = model != nullptr ? model->findProfileEntry(chosen) : nullptr;
        playTitle_ = entryPanelText(kPlayTextKey);
    }
    // Falling back to 1 overwrites the stored choice, so a choice that was locked does not come
    // back by itself once unlocked. The step from 6 to 4 is not stored, so 6 is tried again at the
    // next refresh. A room that yields 1 writes it too.
    if (chosen == 1) {
        settings.setEntryChoice(1);
    }
}

void SelectedEntryPanel::fillNameAndKind() {
    const int32_t id = entry_ != nullptr ? entry_->getId() : 0;
    // A non-null roomSettingsId_ means a room is held. Its kind value then replaces the entry's
    // and the name is left empty, whichever entry was chosen.
    if (roomSettingsId_ != nullptr) {
        kindValue_ = roomKind_;
        name_ = String();
        return;
    }
    if (entry_ == nullptr) {
        kindValue_ = 0;
        name_ = String();
        return;
    }
    // Entries 12, 13 and 17 are handled before the general row case because their names do not
    // come from the row even when they have one.
    if (id == 12 || id == 13) {
        kindValue_ = entry_->getKind();
        name_ = id == 13 && !entry_->title.isEmpty() ? entry_->title : entryPanelText(id == 12 ? kEntry12Name : kEntry13Name);
    } else if (id == kPanelGroupEntryB) {
        name_ = entryPanelText(kGroupEntryName);
        kindValue_ = entry_->getRow() != nullptr ? entry_->getKind() : 0;
    } else if (entry_->getRow() != nullptr) {
        kindValue_ = entry_->getKind();
        name_ = entryRowName(entry_->getRow());
    } else if (id == 18) {
        name_ = !entry_->title.isEmpty() ? entry_->title : entryPanelText(kCardEntryName);
        // The value -1 keeps the kind icon hidden and makes apply leave the name's colour alone,
        // while 0 would recolour it.
        kindValue_ = -1;
    } else if (id == 14 || id == 15) {
        name_ = entryPanelText(kEventEntryName);
        kindValue_ = -1;
    } else {
        debugLog(String::format("home: entry %d has no row", id).c_str());
        kindValue_ = 0;
        name_ = String();
    }
}

// Runs before the entry is chosen, so it may depend on the room but not on entry_. It leaves
// guest_ and badgeCount_ behind for the later steps of apply.
void SelectedEntryPanel::showSelector(const SelectedEntrySource& source) {
    Button* selector = screen_.findRoleButton(kHomeEntrySelectorButton);
    MovieClip* face = selector != nullptr ? selector->clip() : nullptr;
    // No entry is marked new on this client yet (the model keeps no such mark): the count stays 0.
    const int newCount = 0;
    int count = 0;
    const char* label = kIdleLabel;
    guest_ = false;
    if (source.room != nullptr && !leadsEntryRoom(*source.room, source.localPlayer)) {
        label = kGuestLabel;
        guest_ = true;
    } else if (newCount > 0 && !(source.room != nullptr && roomInStateOne_)) {
        label = kNewLabel;
        count = newCount;
    }
    if (face != nullptr) {
        face->gotoAndStopAtLabel(label);
    }
    MovieClip* panel = screen_.findPartChild(homeName(kHomeEntryPanel));
    if (guest_) {
        if (TextField* text = entryPanelField(panel, kHomeEntryKindText)) {
            text->setText(entryPanelText(kGuestTextKey));
        }
    }
    // Kept because apply shows the whole panel later, which also shows the badge, and then needs
    // the count to decide whether to hide it again.
    badgeCount_ = count;
    MovieClip* badge = panel != nullptr ? panel->findMovieClip(homeName(kHomeEntryBadge)) : nullptr;
    showEntryPart(badge, count > 0);
    if (TextField* number = entryPanelField(badge, kHomeEntryBadgeText)) {
        number->setText(count > 0 ? String::format("%d", count) : String());
    }
}

void SelectedEntryPanel::apply(const SelectedEntrySource& source) {
    // 1. The previous entry and row; nothing selected until chosen again.
    const int32_t previousEntry = entryId_;
    // Held for the comparison at the end that decides whether the selector plays; row_ and
    // entryId_ are overwritten just before it.
    const Table15Data* previousRow = row_;
    entry_ = nullptr;
    // 2. The room's settings (the held room is its own settings record): changed when its id differs.
    bool settingsChanged = false;
    if (source.room != nullptr) {
        // Entering a first room or moving to one with another id counts as a change. The same room
        // leaves the flag false, though its row, kind and state are still read again below.
        if (roomSettingsId_ == nullptr || !(*roomSettingsId_ == source.room->id)) {
            roomSettingsId_ = std::make_unique<LongId>(source.room->id);
            settingsChanged = true;
        }
        roomRow_ = source.room->modeRow;
        roomKind_ = source.room->getModeKind();
        roomInStateOne_ = source.room->kind == 1;
    } else {
        // Leaving a room counts as a change once: the id is dropped here, so the next refresh
        // without a room finds it null.
        settingsChanged = roomSettingsId_ != nullptr;
        roomSettingsId_.reset();
        roomRow_ = nullptr;
        roomKind_ = -1;
        roomInStateOne_ = false;
    }
    // 3. Hidden until the entry says otherwise.
    MovieClip* panel = screen_.findPartChild(homeName(kHomeEntryPanel));
    MovieClip* kindIcon = screen_.findPartChild(homeName(kHomeEntryKindIcon));
    showEntryPart(panel, false);
    showEntryPart(screen_.findRoleButton(kHomeLevelButton), false);
    showEntryPart(screen_.findRoleButton(kHomeAltPlayButton), false);
    showEntryPart(screen_.findRoleButton(kHomeGroupStartButton), false);
    MovieClip* kindRow = panel != nullptr ? panel->findMovieClip(homeName(kHomeEntryKindRow)) : nullptr;
    MovieClip* title = panel != nullptr ? panel->findMovieClip(homeName(kHomeEntryPanelTitle)) : nullptr;
    showEntryPart(kindRow, false);
    showEntryPart(kindIcon, false);
    showEntryPart(title, true);
    // 4. The selector's label and badge.
    showSelector(source);
    // 5. The entry.
    bool suppressPlay = false;
    chooseEntry(source, suppressPlay);
    const bool titleShown = !(source.room != nullptr && roomInStateOne_);
    // 6. The play buttons.
    const int32_t id = entry_ != nullptr ? entry_->getId() : (source.room != nullptr ? source.room->serverEventValue : 1);
    Button* play = screen_.findRoleButton(kHomePlayButton);
    Button* altPlay = screen_.findRoleButton(kHomeAltPlayButton);
    // Without an entry, id is the room's serverEventValue, or 1 outside a room. A room value of 17
    // therefore still brings up the alternative button, even when the model has no entry 17.
    Button* shown = isGroupEntryId(id) ? altPlay : play;
    showEntryPart(isGroupEntryId(id) ? play : altPlay, false);
    if (shown != nullptr && !suppressPlay) {
        shown->setVisible(true);
        // The cast relies on both play roles being created as GameButton.
        static_cast<GameButton*>(shown)->setLabel(playTitle_);
    }
    // 7. Name and kind value.
    fillNameAndKind();
    // 8. The panel, the kind icon area and its count. Showing the panel shows its children: those the
    // steps above hid are hidden again.
    showEntryPart(panel, true);
    showEntryPart(kindRow, false);
    showEntryPart(title, titleShown);
    MovieClip* badge = panel != nullptr ? panel->findMovieClip(homeName(kHomeEntryBadge)) : nullptr;
    showEntryPart(badge, badgeCount_ > 0);
    const bool iconShown = kindValue_ == 8 || kindValue_ == 10 || kindValue_ == 18 || kindValue_ == 29;
    showEntryPart(kindIcon, iconShown);
    if (TextField* countText = entryPanelField(kindIcon, kHomeEntryCountText)) {
        // No entry counts as 0. The text is written even while the icon is hidden.
        const int32_t count = entry_ != nullptr ? entry_->count : 0;
        countText->setText(entryPanelText(kCountText) + String(kCountSeparator) + String::format("%d", count));
    }
    // 9. The kind text (a guest's text stays).
    if (!guest_) {
        // entryKindText receives id, not the entry, so a room without a model entry still gets a
        // text from its event value and kind.
        if (TextField* kindText = entryPanelField(panel, kHomeEntryKindText)) {
            kindText->setText(entryKindText(id, kindValue_, entry_ != nullptr ? entry_->title : String()));
        }
    }
    // 11. The name and its colour.
    if (TextField* nameText = entryPanelField(panel, kHomeEntryNameText)) {
        nameText->setText(name_);
        int32_t colour = 0;
        bool recolour = false;
        // Entry 17 has a fixed colour, and other entries with a kind value of 0 or more take it
        // from their mode row. A negative kind value leaves the field's present colour.
        if (id == kPanelGroupEntryB) {
            colour = kGroupNameColour;
            recolour = true;
        } else if (kindValue_ >= 0) {
            const Table48Data* mode = entryModeRow(entry_);
            colour = mode != nullptr ? entryColourInt(mode->getText1()) : 0;
            recolour = true;
        }
        if (recolour) {
            // The int is split into bytes as alpha, red, green, blue from the top. The group
            // colour -498845 is 0xFFF86363, so red is 248/255, green and blue are 99/255 and alpha
            // is 1. A colour of 0 is given alpha 1, which makes the text opaque black instead of
            // invisible.
            const uint32_t argb = static_cast<uint32_t>(colour);
            nameText->setTextColour({static_cast<float>(argb >> 16 & 0xFFu) / 255.0f,
                                     static_cast<float>(argb >> 8 & 0xFFu) / 255.0f,
                                     static_cast<float>(argb & 0xFFu) / 255.0f,
                                     colour == 0 ? 1.0f : static_cast<float>(argb >> 24 & 0xFFu) / 255.0f});
        }
    }
    // 14. The selector plays when the entry, its row or the room's settings changed.
    row_ = entry_ != nullptr ? entry_->getRow() : nullptr;
    entryId_ = entry_ != nullptr ? entry_->getId() : -1;
    model_ = source.model;
    // The first refresh never plays the selector, since there is no earlier selection to differ
    // from. Rows are compared by address.
    if (refreshed_ && (row_ != previousRow || entryId_ != previousEntry || settingsChanged)) {
        Button* selector = screen_.findRoleButton(kHomeEntrySelectorButton);
        if (MovieClip* face = selector != nullptr ? selector->clip() : nullptr) {
            // Plays on from the frame that showSelector's label left the clip at, up to its last
            // frame.
            face->playForwardRange(face->getCurrentFrame(), face->getFrameCount() - 1);
        }
        ++selectorPlays_;
    }
    refreshed_ = true;
    // 15. The entry button waits hidden; the info button answers unless the entry is 12.
    if (Button* entryButton = screen_.findRoleButton(kHomeEntryButton)) {
        entryButton->setVisible(false);
        entryButton->setAlpha(1.0f);
    }
    if (Button* info = screen_.findRoleButton(kHomeEntryInfoButton)) {
        info->setVisible(id != 12);
        info->setInteractive(id != 12);
    }
    entry_ = nullptr; // kept by id only: the model may replace its entries
}

} // namespace ql
