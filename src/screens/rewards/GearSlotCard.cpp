/*
 * Builds the card button for an item or for a character's gear slot and keeps its frames, badge,
 * texts and icon in step with the player's state. Both create functions fill in style, button and
 * item reference, then run finish, which loads the clip, places the icon, takes over the
 * placeholder's position and refreshes. A refresh goes to the item or the slot branch by whether
 * the reference has an item, and the style number decides what is shown. A card may end up without
 * a clip, so most steps accept null. The last functions keep a character's two item cards and
 * their tip up to date.
 */
#include "screens/rewards/GearSlotCard.h"

#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "files/VirtualFileSystem.h"
#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeClock.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "screens/rewards/RewardEntryTexts.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {

namespace isc = gear_slot_card;

namespace gear_card_ops {

void stopAt(MovieClip* clip, const char* label) {
    if (clip != nullptr) {
        const int frame = clip->getFrameIndexByLabel(label);
        // A label the clip lacks leaves it on its present frame. Null is accepted so that the
        // result of a child lookup can be passed straight in.
        if (frame >= 0) {
            clip->gotoAndStop(frame);
        }
    }
}

void showChild(MovieClip* clip, const char* name, bool shown) {
    if (clip != nullptr) {
        clip->setChildVisible(name, shown);
    }
}

// Holds a clip file the card names itself while the card shows its clips; a file made in code needs no
// hold. False when there is no such file.
bool holdClipFile(HeldName& held, const String& file) {
    if (hasBuiltInClipFile(file)) {
        return true;
    }
    if (!isClipFileRegistered(file) && !fileExists(file.c_str())) {
        return false;
    }
    return held.acquire(file);
}

const PlayerState* currentPlayer() {
    const HomeLogic* logic = currentHomeLogic();
    return logic != nullptr ? logic->getPlayerState() : nullptr;
}

} // namespace gear_card_ops

using namespace gear_card_ops;

String GearSlotCard::exportFor(int32_t style, int32_t param) {
    const String prefix(param == 4 ? isc::kGearPrefix : isc::kOtherPrefix);
    int suffix = -1;
    bool wide = false;
    // Style 14 with parameter 4 gives the wide lead, the gear prefix and suffix 2; style 4 gives
    // the same name without the lead. Styles with no case, such as 5 or 8, give an empty name, and
    // an item card then has no clip.
    switch (style) {
    case 1: suffix = 0; break;
    case 2: case 3: case 6: case 9: case 11: case 22: suffix = 1; break;
    case 4: case 12: suffix = 2; break;
    case 7: suffix = 3; break;
    case 13: suffix = 4; break;
    default:
        if (style >= 14 && style <= 21) {
            suffix = 2;
            wide = true;
        }
        break;
    }
    if (suffix < 0) {
        return String();
    }
    return String(wide ? isc::kWideLead : "") + prefix + String(isc::kSuffixes[suffix]);
}

std::unique_ptr<GearSlotCard> GearSlotCard::create(int32_t style, const Table23Data* item, DisplayObject* placeholder) {
    std::unique_ptr<GearSlotCard> card(new GearSlotCard());
    card->style_ = style;
    card->button_ = std::make_unique<GameButton>();
    card->item_ = std::make_unique<ItemTextRef>(item);
    // The item may be null: finish then loads the slot export and the card is refreshed as an
    // empty slot.
    card->finish(placeholder);
    return card;
}

std::unique_ptr<GearSlotCard> GearSlotCard::createForSlot(int32_t style, const GameData* character, int32_t value,
                                                         const GameData* record, int32_t slot,
                                                         DisplayObject* placeholder) {
    std::unique_ptr<GearSlotCard> card(new GearSlotCard());
    card->style_ = style;
    card->button_ = std::make_unique<GameButton>();
    card->item_ = std::make_unique<ItemTextRef>(character, value, const_cast<GameData*>(record), slot);
    // Set before finish, which reads the record for the icon and for the first refresh.
    card->record_ = record;
    card->finish(placeholder);
    return card;
}

void GearSlotCard::finish(DisplayObject* placeholder) {
    chooseClip();
    MovieClip* clip = cardClip();
    if (item_->item() != nullptr || record_ != nullptr) {
        std::unique_ptr<DataClipSlot> icon = makeIcon();
        if (clip != nullptr && icon != nullptr) {
            // The clip takes ownership of the icon and icon_ is a plain pointer into it. Without a
            // clip the new icon is dropped and icon_ is not set.
            icon_ = static_cast<DataClipSlot*>(ClipSlot::replacePlaceholder(std::move(icon), clip,
                                                                            String(isc::kIconPlaceholder), 1, 1));
        }
    } else {
        stopAt(clip, isc::kLockedLabel);
    }
    if (placeholder != nullptr) {
        placeholder->setVisible(false);
        // The button takes the placeholder's place but is not added to a parent here; that is left
        // to the caller. The horizontal scale serves both directions, and a later select replaces
        // it.
        button_->setPosition(placeholder->getX(), placeholder->getY());
        button_->setScale(placeholder->getScaleX());
    }
    MovieClip* state = stateClip();
    if (state != nullptr) {
        // Item styles that refreshItem has no branch for, such as 3, 7 or 13, stay on this frame.
        state->gotoAndStop(0);
    }
    if (clip != nullptr) {
        if (DisplayObject* flash = clip->getChildByName(isc::kFlashChild)) {
            // Hidden until playFlash shows it, and not interactive so that it does not take the
            // taps meant for the card.
            flash->setVisible(false);
            flash->setInteractive(false);
        }
        if (MovieClip* badge = clip->findMovieClip(isc::kBadgeChild)) {
            badge->setVisible(false);
            stopAt(badge, isc::kBadgeInitialLabel);
        }
    }
    // The selection marker belongs to the state clip (select shows it there).
    showChild(state, isc::kSelectionChild, false);
    // Last, because it works on the clip, icon and badge prepared above.
    refresh();
}

void GearSlotCard::chooseClip() {
    const Table23Data* item = item_->item();
    if (item != nullptr) {
        const String name = exportFor(style_, item->getParam());
        // The file is held before the clip is loaded from it. If either step fails the button
        // stays without a clip.
        if (!name.isEmpty() && holdClipFile(clipFile_, String(isc::kClipFile))) {
            if (std::unique_ptr<MovieClip> clip = loadClipInitNamed(String(isc::kClipFile), name)) {
                button_->attachClip(std::move(clip), true);
            }
        }
        // An item card does not fall back to the slot export, even when its own clip could not be
        // loaded.
        return;
    }
    if (!holdClipFile(clipFile_, String(isc::kClipFile))) {
        return;
    }
    if (std::unique_ptr<MovieClip> clip = loadClipInitNamed(String(isc::kClipFile), String(isc::kSlotExport))) {
        stopAt(clip.get(), isc::kOwnedLabel);
        button_->attachClip(std::move(clip), true);
    }
}

std::unique_ptr<DataClipSlot> GearSlotCard::makeIcon() {
    // Sources in order: the record's clip, the item's own icon, then a name built from the item's
    // character. The record wins whenever there is one.
    if (record_ != nullptr) {
        return std::make_unique<DataClipSlot>(record_->getClipFileName(), record_->getExportName());
    }
    const Table23Data* item = item_->item();
    if (item == nullptr) {
        return nullptr;
    }
    // Both file and export must be set; an item with just one of them goes on to the built name.
    if (!item->getIconFile().isEmpty() && !item->getIconExport().isEmpty()) {
        return std::make_unique<DataClipSlot>(item->getIconFile(), item->getIconExport());
    }
    // An item without an icon of its own, in the home: the icon of its character's n-th enabled item of its
    // parameter (n counted from 1; an item not among them is reported and takes the first).
    const GameData* character = item->getReferencedRow().row();
    if (character == nullptr || currentHomeLogic() == nullptr) {
        return nullptr;
    }
    // The index counts from 0 and the icon names from 1, so index 2 gives the name ending its
    // format with 3.
    const int32_t position = HomeModel::indexOfItem(item) + 1;
    const String name = String::format(item->getParam() == 4 ? isc::kGearIconFormat : isc::kOtherIconFormat,
                                       character->getName().c_str(), position);
    if (!holdClipFile(iconFile_, String(isc::kIconFile))) {
        return nullptr;
    }
    return std::make_unique<DataClipSlot>(String(isc::kIconFile), name);
}

MovieClip* GearSlotCard::cardClip() const { return button_ != nullptr ? button_->getOwnerClip() : nullptr; }

MovieClip* GearSlotCard::stateClip() const {
    MovieClip* clip = cardClip();
    if (clip == nullptr) {
        return nullptr;
    }
    MovieClip* state = clip->findMovieClip(isc::kStateChild);
    // A card clip without a state child serves as its own state clip, so the result is null only
    // when there is no card clip.
    return state != nullptr ? state : clip;
}

void GearSlotCard::select(bool selected) {
    // Kept for the styles that take their current state from the selection (16, 17, 19, 20 and
    // 21). No refresh runs here, so their labels follow at the next one.
    selected_ = selected;
    if (MovieClip* state = stateClip()) {
        state->setChildVisible(isc::kSelectionChild, selected);
    }
    button_->setScale(selected ? 1.0f : isc::kUnselectedScale);
}

void GearSlotCard::playFlash() {
    MovieClip* clip = cardClip();
    DisplayObject* flash = clip != nullptr ? clip->getChildByName(isc::kFlashChild) : nullptr;
    if (flash == nullptr) {
        return;
    }
    flash->setVisible(true);
    if (flash->isMovieClip()) {
        auto* movie = static_cast<MovieClip*>(flash);
        // Frames count from 0, so a flash of 30 frames plays from 0 to 29.
        movie->playRangeOnce(0, movie->getFrameCount() - 1);
    }
}

void GearSlotCard::setDisplayOnly(bool displayOnly) {
    displayOnly_ = displayOnly;
    button_->setInteractive(!displayOnly);
    if (MovieClip* clip = cardClip()) {
        // setLocked writes this same flag of the clip, so the later of the two calls decides it.
        clip->setInteractive(!displayOnly);
    }
}

void GearSlotCard::setLocked(bool locked) {
    locked_ = locked;
    if (button_ != nullptr) {
        button_->setEnabled(!locked);
    }
    if (MovieClip* clip = cardClip()) {
        clip->setInteractive(!locked);
    }
}

TransientPopup* GearSlotCard::showInfoBubble(bool flag, int offset, bool compact) const {
    // A card without an item has no bubble, so callers must expect null.
    return item_->item() != nullptr ? showCardInfoBubble(*item_, cardClip(), flag, offset, compact) : nullptr;
}

void GearSlotCard::refresh() {
    // Nothing is cached between calls: ownership, levels and new items are read again, so call
    // this after any of them changes.
    if (item_->item() != nullptr) {
        refreshItem();
    } else {
        refreshSlot();
    }
}

void GearSlotCard::refreshItem() {
    const Table23Data* item = item_->item();
    const PlayerState* player = currentPlayer();
    const HomeLogic* logic = currentHomeLogic();
    // Without a player the item counts as not owned.
    const bool owned = player != nullptr && player->hasItem(item);
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    const bool isNew = context != nullptr && context->findNewItem(item);
    // This counts the new items of the same character and parameter, while isNew is about this one
    // item.
    const int32_t newCount =
        context != nullptr ? context->countNewItemsOfRow(item->getReferencedRow().row(), item->getParam()) : 0;
    MovieClip* state = stateClip();
    MovieClip* clip = cardClip();
    // The badge with the number of new items, or hidden without any (looked up as it is used: a frame
    // change of the card clip may make its children anew).
    const auto findBadge = [clip]() { return clip != nullptr ? clip->findMovieClip(isc::kBadgeChild) : nullptr; };
    const auto showNewCount = [&findBadge](int32_t count) {
        MovieClip* badge = findBadge();
        if (badge == nullptr) {
            return;
        }
        badge->setVisible(count > 0);
        if (count > 0) {
            badge->setTextFieldText(isc::kBadgeText, String::format(isc::kNewCountFormat, count));
        }
    };
    const auto showIcon = [this](bool shown) {
        if (icon_ != nullptr) {
            icon_->setVisible(shown);
        }
    };
    const int s = style_;
    if (s == 4 || s == 14 || s == 16 || s == 18 || s == 20) {
        bool current = selected_;
        // Styles 4, 14 and 18 ask the player which item is in use for the character and parameter;
        // 16 and 20 keep the card's own selection.
        if (s == 4 || s == 14 || s == 18) {
            current = player != nullptr &&
                      player->findTable23Row(item->getParam(), item->getReferencedRow().row()) == item;
        }
        // An earlier refresh may have hidden the icon while the item was locked or not owned.
        showIcon(true);
        showChild(clip, isc::kAvailableMarker, false); // shown with the available label only
        if (s == 18 || s == 20) {
            if (MovieClip* badge = findBadge()) {
                badge->setVisible(isNew);
                if (isNew) {
                    stopAt(badge, isc::kBadgeNewLabel);
                    if (TextField* text = badge->findTextField(isc::kBadgeText)) {
                        text->setTextFitted(localizedTextOr(isc::kNewKey, "New"));
                    }
                }
            }
        } else {
            showNewCount(newCount);
        }
        // Without a logic the level counts as not reached, which leads to the locked or unowned
        // look.
        const bool reached = logic != nullptr && logic->isUnlockLevelReached(item);
        const bool playing = state != nullptr && state->getPlayState() < 2;
        if (reached && owned) {
            // A current item whose state clip has a play state below 2 is left on its frame, so
            // that repeated refreshes do not put it back to the owned label.
            if (!(current && playing)) {
                stopAt(state, current ? isc::kOwnedLabel : isc::kNotCurrentLabel);
            }
        } else if (s == 18 || s == 20) {
            // These two styles use one label for both an unreached level and a missing item, and
            // they keep the icon visible.
            stopAt(state, isc::kUnownedLabel);
        } else {
            // Style 4 with the level reached but the item not owned shows the available label, its
            // marker and no icon. With the level not reached it shows the locked label, even for
            // an owned item.
            const char* label = reached ? isc::kAvailableLabel : isc::kLockedLabel;
            stopAt(state, label);
            if (clip != nullptr) {
                stopAt(clip->findMovieClip(isc::kStatusChild), label);
                showChild(clip, isc::kAvailableMarker, reached && marksAvailable());
            }
            showIcon(false);
        }
        return;
    }
    if (s == 1 && clip != nullptr) {
        // Frame 0 is the owned look and frame 1 the other. The badge is looked up after this
        // change, since its old pointer may be gone.
        clip->gotoAndStop(owned ? 0 : 1);
        if (newCount > 0) {
            stopAt(findBadge(), isc::kBadgeCountLabel);
        }
        showNewCount(newCount);
    }
    if (s == 2) {
        showNewCount(newCount);
    }
    if (s == 22 && clip != nullptr) {
        showChild(clip, isc::kBadgeChild, false);
    }
    // Shown as owned without asking the player.
    if (s == 15 || s == 17) {
        showIcon(true);
        stopAt(state, isc::kOwnedLabel);
    }
    if (s == 19 || s == 21) {
        if (clip != nullptr) {
            clip->setTextFieldText(isc::kStatusText, localizedTextOr(isc::kStatusKey, "Equipped"));
        }
        const bool playing = state != nullptr && state->getPlayState() < 2;
        // As above, a selected card with a play state below 2 keeps its frame.
        if (!(selected_ && playing)) {
            stopAt(state, selected_ ? isc::kOwnedLabel : isc::kNotCurrentLabel);
        }
    }
}

namespace gear_card_ops {

// A frame number the record keeps in a column of its own (0 when its table lacks the column).
int32_t recordFrame(const GameData* record, const char* column) {
    // The column is looked up first because the record may come from a table that lacks it.
    if (record == nullptr || record->findColumn(String(column)) < 0) {
        return 0;
    }
    return record->getIntByColumnName(String(column));
}

void stopAtFrame(MovieClip* clip, int32_t frame) {
    if (clip != nullptr) {
        clip->gotoAndStop(frame);
    }
}

} // namespace gear_card_ops

void GearSlotCard::showSlotFrames(int32_t frame, int32_t iconFrame) {
    MovieClip* clip = cardClip();
    // The frame child and the icon are set independently; a missing one does not stop the other.
    stopAtFrame(clip != nullptr ? clip->findMovieClip(isc::kFrameChild) : nullptr, frame);
    if (icon_ != nullptr) {
        stopAtFrame(icon_->getClip(), iconFrame);
    }
}

bool GearSlotCard::slotUnlocked() const {
    const PlayerState* player = currentPlayer();
    const HomeLogic* logic = currentHomeLogic();
    const GameData* character = item_->row();
    // The slot's own unlock level (slot 1 has one, every other slot another).
    return player != nullptr && logic != nullptr && character != nullptr &&
           player->getLevel(character) >= logic->getTierTable().gearUnlockLevel(item_->valueB());
}

bool GearSlotCard::marksAvailable() const {
    // The wide cards of the choice strips show no marker with the available label.
    return !(style_ == 16 || style_ == 17 || style_ == 20 || style_ == 21);
}

bool GearSlotCard::slotIsCurrent() const {
    if (style_ == 16 || style_ == 17 || style_ == 20 || style_ == 21) {
        return selected_;
    }
    const HomeLogic* logic = currentHomeLogic();
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    // The record is tested for null because a slot with nothing selected would otherwise match a
    // card with no record.
    return context != nullptr && record_ != nullptr &&
           context->findSelectedForRow(item_->row(), item_->valueB()) == record_;
}

void GearSlotCard::refreshSlot() {
    MovieClip* state = stateClip();
    MovieClip* clip = cardClip();
    const GameData* character = item_->row();
    const bool current = slotIsCurrent();
    if (clip != nullptr) {
        // Only styles 18 and 20 name the current choice; for the others both texts are cleared, so
        // nothing is left from an earlier refresh.
        const bool fixed = current && (style_ == 18 || style_ == 20);
        clip->setTextFieldText(isc::kStatusText, fixed ? localizedTextOr(isc::kSelectedKey, "Selected") : String());
        clip->setTextFieldText(isc::kSecondText, String());
    }
    // The available marker goes with the available label only.
    showChild(clip, isc::kAvailableMarker, false);
    const int32_t frame = recordFrame(record_, isc::kRecordFrameColumn);
    const int32_t second = recordFrame(record_, isc::kRecordSecondColumn);
    const auto stopAll = [state](const char* label) {
        stopAt(state, label);
        if (state != nullptr) {
            // Clips nested in the state clip are stopped too, not just the state clip itself.
            state->stopAllRecursive();
        }
    };
    // These styles ignore level and ownership. With record columns 5 and 2, a first value of 1
    // puts frame and icon at 5, while 0 puts the frame at 2 and the icon at 0.
    if (style_ == 1 || style_ == 13) {
        stopAll(isc::kOwnedLabel);
        if (record_ == nullptr) {
            showSlotFrames(0, 0);
        } else if (item_->valueA() > 0) {
            showSlotFrames(frame, frame);
        } else {
            showSlotFrames(second, 0);
        }
        return;
    }
    // An empty slot: available once its level is reached, else locked. With no character it is
    // locked, as slotUnlocked then answers false.
    if (character == nullptr || record_ == nullptr) {
        const bool reached = slotUnlocked();
        stopAt(state, reached ? isc::kAvailableLabel : isc::kLockedLabel);
        showChild(clip, isc::kAvailableMarker, reached && marksAvailable());
        if (icon_ != nullptr) {
            icon_->setVisible(false);
        }
        return;
    }
    const PlayerState* player = currentPlayer();
    const bool hasIt = player != nullptr && player->hasItem(record_);
    if (style_ >= 18 && style_ <= 21) {
        stopAll(isc::kOwnedLabel);
        // The odd styles 19 and 21 show the obtained frames without asking the player; 18 and 20
        // need the player to have the record's item.
        if (style_ % 2 == 1 || hasIt) {
            showSlotFrames(frame, frame);
        } else {
            showSlotFrames(second, 0);
        }
        return;
    }
    if (style_ == 22) {
        stopAll(isc::kOwnedLabel);
        showChild(clip, isc::kBadgeChild, false);
        showSlotFrames(frame, frame);
        return;
    }
    const bool obtained = hasIt || style_ == 15 || style_ == 17;
    // The level comes first: an obtained item in a locked slot still gets the locked label. Past
    // that, style 16 shows the owned label for any obtained item, while style 14 needs it to be
    // the current one and otherwise shows available.
    if (!slotUnlocked()) {
        stopAt(state, isc::kLockedLabel);
        showChild(clip, isc::kAvailableMarker, false);
    } else if (obtained && (current || style_ == 16)) {
        stopAt(state, isc::kOwnedLabel);
        showChild(clip, isc::kAvailableMarker, false);
    } else {
        stopAt(state, isc::kAvailableLabel);
        showChild(clip, isc::kAvailableMarker, marksAvailable());
    }
    if (state != nullptr) {
        state->stopAllRecursive();
    }
    if (obtained) {
        showSlotFrames(frame, frame);
        if (icon_ != nullptr) {
            // Undoes the hiding done by an earlier refresh, when the item was not obtained or the
            // slot was empty.
            icon_->setVisible(true);
        }
    } else {
        showSlotFrames(second, 0);
        // Only styles 14 and 16 hide the icon here; the rest keep it, at frame 0.
        if (icon_ != nullptr && (style_ == 14 || style_ == 16)) {
            icon_->setVisible(false);
        }
    }
}

int gearTipId(int index, int32_t param) {
    // Index 3 gives the gear base plus 3 for parameter 4 and the other base plus 3 for any other
    // parameter.
    return (param == 4 ? isc::kGearTipBase : isc::kOtherTipBase) + index;
}

void closeGearTip(int index, int32_t param) {
    PopupManager* popups = getPopupManager();
    TransientPopup* tip = popups != nullptr ? popups->getTransientPopup() : nullptr;
    // The manager's current popup may be something else, so it is closed only when its id matches.
    if (tip != nullptr && tip->getId() == gearTipId(index, param)) {
        tip->setClosing();
    }
}

void refreshCharacterItemCard(CharacterItemCards& owner, const Table23Data* item, int32_t param, bool force) {
    if (param != 4 && param != 5) {
        return;
    }
    // Parameter 4 uses the first card and place, 5 the second.
    const size_t slot = param == 4 ? 0 : 1;
    std::unique_ptr<GearSlotCard>& card = owner.cards[slot];
    // The same item is refreshed in place, without a new flash. Force rebuilds the card even then.
    if (card != nullptr && card->item()->item() == item && !force) {
        card->refresh();
        return;
    }
    // The old card goes before its successor is made. With a null item the slot then stays empty.
    card.reset();
    if (item != nullptr && owner.cardClip != nullptr) {
        const char* placeName = owner.places[slot];
        DisplayObject* place = placeName != nullptr ? owner.cardClip->getChildByName(placeName) : nullptr;
        card = GearSlotCard::create(owner.currentPlayer ? isc::kOwnCharacterCardStyle : isc::kOtherCharacterCardStyle,
                                    item, place);
        // The card remains the owner of its button, so the card must live as long as the button is
        // shown.
        owner.cardClip->addChild(card->button());
        card->setDisplayOnly(true);
        card->button()->setListener(nullptr);
        card->playFlash();
    }
    closeGearTip(owner.index, 4);
}

GearSlotCard::~GearSlotCard() {
    item_.reset();
    icon_ = nullptr; // held by the card clip, deleted with it
    // The clip goes with the button while the clip file holds still stand, as those members are
    // destroyed after this body.
    button_.reset();
    record_ = nullptr;
}

} // namespace ql
