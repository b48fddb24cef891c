/*
 * Fills one player's place in the battle result's two banners: the first banner's clip gets the 3D
 * model, the second's the name, the level and one of three boxes. The constructor does nearly all
 * of this and keeps pointers to the clips that change later. addLevelUpSteps then reveals the gain
 * clips, update passes the row clip's colour on to the model, and applyDetailsMode swaps the shown
 * box for the details button. The clips belong to the banners, while the viewport and the card and
 * extra objects belong to the row, which takes them off their parents before freeing them.
 */
#include "screens/panels/ResultPlayerRow.h"

#include <algorithm>
#include <cmath>

#include "app/ModelViewportDisplay.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "core/StartupGlobals.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table73Data.h"
#include "scene3d/ModelHolder.h"
#include "screens/panels/CompositePanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/RowAccessors.h"
#include "ui/RowTextHelpers.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {

namespace {

// The battle's variant (the battle mode's device battle kind; 0 without a battle).
int32_t battleVariant() {
    const ClientBattleManager* manager = getClientBattleManager();
    return manager != nullptr ? manager->mode().deviceBattleKind : 0;
}

// False when there is no battle manager or no state, so a row built then counts as unlit.
bool battleHasModifier(int32_t id) {
    const ClientBattleManager* manager = getClientBattleManager();
    const ClientBattleState* state = manager != nullptr ? manager->state() : nullptr;
    return state != nullptr && state->hasModifier(id);
}

// A box of the row shows or hides by its own flag: setting its subtree would undo what the row set in it.
void setBoxVisible(DisplayObject* box, bool visible) {
    if (box != nullptr) {
        // The qualified call goes straight to the base version and skips any override in the box's
        // own class.
        box->DisplayObject::setVisible(visible);
    }
}

String formatted(const char* pattern, int32_t value) { return String::format(pattern, static_cast<int>(value)); }

// The caption, the level and the child shown at the top level, in a level box or the event box.
void showLevel(MovieClip& box, int32_t level) {
    box.setTextFieldText(ResultPlayerRow::kCaption, localized(String(ResultPlayerRow::kLevelCaptionKey)));
    box.setTextFieldText(ResultPlayerRow::kLevelText, formatted(ResultPlayerRow::kLevelPattern, level));
    box.setChildVisible(ResultPlayerRow::kMaxLevelChild, level == ResultPlayerRow::kMaxLevel);
}

} // namespace

// Writes the name and returns its field, or null when the holder has no such field. The colour
// changes only for the own player with styling on; otherwise the field keeps the colour it had.
TextField* setNameText(MovieClip& holder, const char* field, const String& name, bool own, bool styling) {
    TextField* text = holder.findTextField(field);
    if (text == nullptr) {
        return nullptr;
    }
    text->setText(name);
    if (own && styling) {
        // The packed colour has its alpha in the top byte, while the call takes it last. Each byte
        // is scaled to 0..1, so 128 becomes about 0.502.
        const uint32_t c = ResultPlayerRow::kOwnNameColour;
        text->setTextColour({static_cast<float>((c >> 16) & 0xffu) / 255.0f, static_cast<float>((c >> 8) & 0xffu) / 255.0f,
                             static_cast<float>(c & 0xffu) / 255.0f, static_cast<float>((c >> 24) & 0xffu) / 255.0f});
    }
    return text;
}

// Which of the entry's characters a slot shows. Outside kind 7 it is the first one. In kind 7,
// slots 1, 2 and 3 show characters 1, 2 and 0 for the own side but 0, 1 and 2 for the opponents,
// so the first character stands in slot 3 on one side and in slot 1 on the other.
int32_t ResultPlayerRow::characterIndex(int32_t battleKind, int32_t slot, const ResultPlayer& entry) {
    if (battleKind != 7) {
        return 0;
    }
    if (entry.isOpponent) {
        return slot == 1 ? 0 : slot == 2 ? 1 : 2;
    }
    return slot == 1 ? 1 : slot == 2 ? 2 : 0;
}

// The text for the name field. In kind 7 an index outside the character list, or an id without a
// row, gives an empty text. In other kinds a name that is a key is translated through the panel's
// key pattern, and a plain name comes back unchanged.
String ResultPlayerRow::rowName(int32_t battleKind, int32_t index, const ResultPlayer& entry) {
    if (battleKind == 7) {
        // Kind 7 names the row's character.
        const GameData* row = index >= 0 && static_cast<size_t>(index) < entry.characterIds.size()
                                  ? DataTables::findRowByGlobalId(entry.characterIds[static_cast<size_t>(index)])
                                  : nullptr;
        return row != nullptr ? String(*localize(row->getTextKey())) : String();
    }
    if (isNameKey(entry.name)) {
        return String(localized(String::format(CompositePanel::kNameKeyPattern, entry.name.c_str())));
    }
    return entry.name;
}

// Works in a fixed order: model, name, level, gain clips, details button, box. It stops early when
// the second banner lacks the slot's clip, or when the entry has no character for the slot. The
// losing flag chooses the model's animation.
ResultPlayerRow::ResultPlayerRow(CompositePanel& panel, MovieClip* firstBanner, MovieClip* secondBanner,
                                 int32_t slot, const ResultPlayer& entry, bool losing, const String& namePrefix)
    : panel_(&panel), entry_(entry), losing_(losing) {
    battleKind_ = panel.fields().battleKind;
    lit_ = battleHasModifier(kLightModifier);
    characterIndex_ = characterIndex(battleKind_, slot, entry_);
    // An entry with fewer characters than slots leaves some rows empty. With one character in kind
    // 7, the own side's slot 3 has index 0 and is filled, while slots 1 and 2 have indexes 1 and 2
    // and are not.
    const bool hasCharacter = characterIndex_ < entry_.characterCount;
    // namePrefix is used as a format pattern that takes the slot number, and the resulting name is
    // looked up in both banners.
    const String name = String::format(namePrefix.c_str(), static_cast<int>(slot));
    mainClip_ = firstBanner != nullptr ? firstBanner->findMovieClipByString(name) : nullptr;
    if (mainClip_ != nullptr) {
        mainClip_->setVisible(true);
        DisplayObject* holder = mainClip_->getChildByName(kModelHolder);
        const GameData* row = hasCharacter && static_cast<size_t>(characterIndex_) < entry_.characterIds.size()
                                  ? DataTables::findRowByGlobalId(entry_.characterIds[characterIndex_])
                                  : nullptr;
        // The cast gives null for a missing row as well as for a row of another table. Without a
        // skin there is then no look, no viewport is made and the holder stays as it was.
        const auto* character = dynamic_cast<const CharacterData*>(row);
        // The character's skin when the entry names one, else its default look.
        const auto* skin = dynamic_cast<const Table29Data*>(DataTables::findRowByGlobalId(entry_.skinId(characterIndex_)));
        const Table29Data* look = skin != nullptr     ? skin
                                  : character != nullptr ? character->getDefaultAppearance()
                                                         : nullptr;
        if (!hasCharacter) {
            mainClip_->setChildVisible(kModelHolder, false);
        } else if (look != nullptr && holder != nullptr) {
            // The text field serves as a measure of the model's size; a clip without it falls back
            // on the holder's own size.
            const TextField* reference = mainClip_->findTextField("model_size");
            const float width = reference != nullptr ? reference->getWidth() : holder->getWidth();
            const float height = reference != nullptr ? reference->getHeight() : holder->getHeight();
            viewport_ = createModelViewport(kModelViewportKind, look, character, lit_, true, width, height);
            if (viewport_ != nullptr) {
                if (ModelViewport* models = modelViewport()) {
                    models->playAnimation(losing_ ? kLosingAnimation : kWinningAnimation, 0.0f);
                }
                // The viewport takes the holder's index, which keeps its place in the drawing
                // order among the clip's other children. Its y is the holder's bottom edge: a
                // holder at 10 with height 200 puts it at 210.
                mainClip_->addChildAt(viewport_.get(), mainClip_->getChildIndex(holder));
                viewport_->setY(holder->getY() + holder->getHeight());
                holder->setVisible(false);
            }
        }
    }
    infoClip_ = secondBanner != nullptr ? secondBanner->findMovieClipByString(name) : nullptr;
    if (infoClip_ == nullptr) {
        return;
    }
    infoClip_->setVisible(true);
    const ResultFields& fields = panel.fields();
    // With flag B6 a kind 7 row leaves the name field as the clip has it.
    if (!(battleKind_ == 7 && fields.flagB(6))) {
        MovieClip* shadow = infoClip_->findMovieClip(kNameShadow);
        // Character names and translated names are written without the own player's colour. In
        // kind 7 the shadow's text is not set either.
        if (battleKind_ == 7 || isNameKey(entry_.name)) {
            const String name = rowName(battleKind_, characterIndex_, entry_);
            infoClip_->setTextFieldText(kNameText, name);
            if (shadow != nullptr && battleKind_ != 7) {
                shadow->setTextFieldText(kNameText, name);
            }
        } else {
            const bool styling = battleVariant() == kOwnNameVariant;
            setNameText(*infoClip_, kNameText, entry_.name, entry_.isOwn, styling);
            if (shadow != nullptr) {
                setNameText(*shadow, kNameText, entry_.name, entry_.isOwn, styling);
            }
        }
    }
    // A row past the player's characters shows nothing of it.
    if (!hasCharacter) {
        infoClip_->setVisible(false);
        return;
    }
    const int32_t level = entry_.level(characterIndex_);
    MovieClip* levelBox = infoClip_->findMovieClip(kLevelBox);
    if (levelBox != nullptr) {
        showLevel(*levelBox, level);
        levelBox->setTextFieldText(kValueText, formatted(kLevelPattern, entry_.value(characterIndex_)));
        for (const char* hidden : kLevelBoxHidden) {
            levelBox->setChildVisible(hidden, false);
        }
    }
    // Kind 7's level gain and value card show in the reveal's last steps, for the own side only.
    const bool ownSideKind7 = battleKind_ == 7 && !entry_.isOpponent;
    if (MovieClip* levelUp = infoClip_->findMovieClip(kLevelUpChild)) {
        // The clip is kept hidden at its first frame until addLevelUpSteps reveals it, and
        // levelUp_ is set here alone, so a removed clip is never played.
        if (ownSideKind7 && fields.eventRowId == -1) {
            levelUp->setVisible(false);
            levelUp->gotoAndStop(0);
            const int32_t gain = entry_.gain(characterIndex_);
            // A gain of 0 or less takes the other pattern.
            levelUp->setTextFieldText(kGainText, formatted(gain > 0 ? kPositivePattern : kOtherPattern, gain));
            levelUp_ = levelUp;
        } else {
            infoClip_->removeChildInstance(levelUp); // not shown in this row: it goes
        }
    }
    if (MovieClip* card = infoClip_->findMovieClip(kValueCardChild)) {
        const int32_t cardValue = entry_.cardValue(characterIndex_);
        // A card value the list lacks reads 0, so the card is then removed.
        if (ownSideKind7 && cardValue >= 1) {
            card->setVisible(false);
            card->gotoAndStop(0);
            card->setTextFieldText(kGainText, formatted(kPositivePattern, cardValue));
            const Table73Data* tier = findRowAtOrBelowInTable73(entry_.cardThreshold(characterIndex_));
            const GameData* character = DataTables::findRowByGlobalId(entry_.characterIds[characterIndex_]);
            if (MovieClip* holder = card->findMovieClip(kCardHolder);
                holder != nullptr && tier != nullptr && character != nullptr) {
                fillRowCard(*holder, *tier, *character, cardObject_, 0);
            }
            // Kept for the reveal even when the holder, the tier or the character was not found;
            // the card then has its number but no filled holder.
            valueCard_ = card;
        } else {
            infoClip_->removeChildInstance(card);
        }
    }
    detailsButton_ = panel.findButtonIn(String(kDetailsButton), infoClip_);
    // The button stays off until applyDetailsMode turns it on for another player's row.
    if (detailsButton_ != nullptr) {
        detailsButton_->setVisible(false);
        detailsButton_->setInteractive(false);
    }
    infoClip_->setChildVisible(kBadge, false);
    // The box the row shows: the extra number with flag B7; the event's box for a shown event the result
    // names no row of; else the level box, unless flag C1 hides it (or the result names an event row). The
    // other two hide: the banners were shown with every child of their rows.
    MovieClip* extraBox = infoClip_->findMovieClip(kExtraBox);
    MovieClip* eventBox = infoClip_->findMovieClip(kEventBox);
    const bool eventShown = fields.hasEvent && fields.category != 16 && fields.category != 17;
    MovieClip* shown = nullptr;
    if (fields.flagB(7)) {
        setBoxVisible(infoClip_->getChildByName(kLevelSide), false);
        shown = extraBox;
        if (extraBox != nullptr) {
            TextField::setTextKeepCentre(nullptr, extraBox->findTextField(kExtraText),
                                         formatted(kOtherPattern, entry_.extraNumber));
        }
    } else if (fields.eventRowId == -1 && eventShown) {
        shown = eventBox;
        if (eventBox != nullptr) {
            if (MovieClip* icon = eventBox->findMovieClip(kTierIcon)) {
                showIconForId(*icon, entry_.tierIconId, false);
            }
            showLevel(*eventBox, level);
        }
    } else if (fields.eventRowId == -1 && !(fields.c1 && !fields.hasEvent)) {
        shown = levelBox;
    }
    // With no box chosen, shown is null and all three hide.
    for (MovieClip* box : {levelBox, extraBox, eventBox}) {
        setBoxVisible(box, box == shown);
    }
    shownBox_ = shown;
}

// Takes the owned objects off their parents before freeing them; the banner's clips can outlive
// the row and would otherwise keep pointers to freed children.
ResultPlayerRow::~ResultPlayerRow() {
    for (DisplayObject* owned : {static_cast<DisplayObject*>(cardObject_.get()),
                                 static_cast<DisplayObject*>(viewport_.get()), extraObject_.get()}) {
        if (owned != nullptr && owned->getParent() != nullptr) {
            owned->getParent()->removeChild(owned);
        }
    }
    cardObject_.reset();
    viewport_.reset();
    extraObject_.reset();
    panel_ = nullptr;
    mainClip_ = nullptr;
    infoClip_ = nullptr;
}

ModelViewport* ResultPlayerRow::modelViewport() const {
    return viewport_ != nullptr ? viewport_->viewport().get() : nullptr;
}

// The old object leaves its parent before the assignment frees it. The new one is only stored:
// placing it in a clip is up to the caller, and null just clears the old one.
void ResultPlayerRow::setExtraObject(std::unique_ptr<DisplayObject> object) {
    if (extraObject_ != nullptr && extraObject_->getParent() != nullptr) {
        extraObject_->getParent()->removeChild(extraObject_.get());
    }
    extraObject_ = std::move(object);
}

MovieClip* ResultPlayerRow::badge() const {
    return infoClip_ != nullptr ? infoClip_->findMovieClip(kBadge) : nullptr;
}

void ResultPlayerRow::setModelProperty(float value) {
    ModelViewport* models = modelViewport();
    if (ModelView* model = models != nullptr ? models->firstModel() : nullptr) {
        model->node.setScalarAndInvalidate(value);
    }
}

// Adds a delay, a show and a labelled clip range for each gain clip the constructor kept, the
// level gain before the value card. The actions are given bare clip pointers, so the sequence must
// not run on after the clips are gone.
void ResultPlayerRow::addLevelUpSteps(ActionSequence& sequence) const {
    if (battleKind_ != 7) {
        return;
    }
    const auto play = [&sequence](MovieClip* clip, float delay) {
        sequence.add(std::make_unique<DelayAction>(delay));
        sequence.add(std::make_unique<SetVisibleAction>(clip, true));
        auto range = std::make_unique<ClipRangeAction>(clip);
        range->setStartLabel(String(kGainStartLabel));
        range->setEndLabel(String(kGainEndLabel));
        sequence.add(std::move(range));
    };
    if (levelUp_ != nullptr) {
        play(levelUp_, kLevelUpDelay);
    }
    if (valueCard_ != nullptr) {
        play(valueCard_, kValueCardDelay);
    }
}

void ResultPlayerRow::update(float dt) {
    ModelViewport* models = modelViewport();
    if (models == nullptr) {
        return;
    }
    models->update(dt);
    // The model takes the row clip's additive colour, and its alpha while the tint is on.
    if (ModelView* model = models->firstModel(); model != nullptr && mainClip_ != nullptr) {
        const ColorTransform& clip = mainClip_->getColorTransform();
        // A lit battle adds the clip's multipliers (red at 0.7) to the model's colour terms (in 255ths).
        const auto term = [this](uint8_t add, uint8_t multiply, float share) {
            // With an add of 20 and a multiplier of 200, a lit battle gives red 20 + 0.7 x 200 =
            // 160 and green 220; unlit, both stay 20. The cap at 255 is needed because a larger
            // float does not fit the byte it is cast to.
            const float sum = static_cast<float>(add) + (lit_ ? share * static_cast<float>(multiply) : 0.0f);
            return static_cast<uint8_t>(std::min(255.0f, std::round(sum)));
        };
        model->colour.addRed = term(clip.addRed, clip.multiplyRed, kLightRedShare);
        model->colour.addGreen = term(clip.addGreen, clip.multiplyGreen, 1.0f);
        model->colour.addBlue = term(clip.addBlue, clip.multiplyBlue, 1.0f);
        // With the tint off the model stays at full alpha even while the row clip fades.
        model->colour.multiplyAlpha = tintAlpha_ ? clip.multiplyAlpha : 255;
    }
}

// Switches the row between its box and its details button. Without a button it returns at once, so
// the box stays visible in both modes.
void ResultPlayerRow::applyDetailsMode(bool on) {
    if (detailsButton_ == nullptr) {
        return;
    }
    if (on) {
        const bool other = !entry_.isOwn;
        detailsButton_->setVisible(other);
        detailsButton_->setInteractive(other);
        if (other) {
            if (MovieClip* clip = detailsButton_->getOwnerClip()) {
                // The label is chosen when the mode is applied, so a row marked as seen shows its
                // second label from the next call with the mode on.
                clip->gotoAndStopAtLabel(detailsSeen_ ? kDetailsSeenLabel : kDetailsLabel);
            }
        }
    } else {
        detailsButton_->setVisible(false);
        detailsButton_->setInteractive(false);
    }
    // The own player's row loses its box in details mode too, although it gets no button in
    // exchange.
    if (shownBox_ != nullptr) {
        setBoxVisible(shownBox_, !on);
    }
}

} // namespace ql
