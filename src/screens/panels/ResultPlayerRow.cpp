#include "screens/panels/ResultPlayerRow.h"

#include "app/ModelViewportDisplay.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "core/StartupGlobals.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "scene3d/ModelHolder.h"
#include "screens/panels/CompositePanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {

int32_t ResultPlayerRow::characterIndex(int32_t battleKind, int32_t slot, const ResultPlayer& entry) {
    if (battleKind != 7) {
        return 0;
    }
    if (entry.isOpponent) {
        return slot == 1 ? 0 : slot == 2 ? 1 : 2;
    }
    return slot == 1 ? 1 : slot == 2 ? 2 : 0;
}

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

ResultPlayerRow::ResultPlayerRow(CompositePanel& panel, MovieClip* firstBanner, MovieClip* secondBanner,
                                 int32_t slot, const ResultPlayer& entry, bool losing, const String& namePrefix)
    : panel_(&panel), entry_(entry), losing_(losing) {
    battleKind_ = panel.fields().battleKind;
    characterIndex_ = characterIndex(battleKind_, slot, entry_);
    const bool hasCharacter = characterIndex_ < entry_.characterCount;
    const String name = String::format(namePrefix.c_str(), static_cast<int>(slot));
    mainClip_ = firstBanner != nullptr ? firstBanner->findMovieClipByString(name) : nullptr;
    if (mainClip_ != nullptr) {
        mainClip_->setVisible(true);
        DisplayObject* holder = mainClip_->getChildByName(kModelHolder);
        const GameData* row = hasCharacter && static_cast<size_t>(characterIndex_) < entry_.characterIds.size()
                                  ? DataTables::findRowByGlobalId(entry_.characterIds[characterIndex_])
                                  : nullptr;
        const auto* character = dynamic_cast<const CharacterData*>(row);
        const Table29Data* look = character != nullptr ? character->getDefaultAppearance() : nullptr;
        if (!hasCharacter) {
            mainClip_->setChildVisible(kModelHolder, false);
        } else if (look != nullptr && holder != nullptr) {
            const TextField* reference = mainClip_->findTextField("model_size");
            const float width = reference != nullptr ? reference->getWidth() : holder->getWidth();
            const float height = reference != nullptr ? reference->getHeight() : holder->getHeight();
            viewport_ = createModelViewport(kModelViewportKind, look, character, false, true, width, height);
            if (viewport_ != nullptr) {
                if (ModelViewport* models = modelViewport()) {
                    models->playAnimation(losing_ ? kLosingAnimation : kWinningAnimation, 0.0f);
                }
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
    if (!(battleKind_ == 7 && panel.fields().flagB(6))) {
        infoClip_->setTextFieldText(kNameText, rowName(battleKind_, characterIndex_, entry_));
    }
    // A row past the player's characters shows nothing of it.
    if (!hasCharacter) {
        infoClip_->setVisible(false);
        return;
    }
    // Kind 7's level gain and value card show in the reveal's last steps, for the own side only.
    const bool ownSideKind7 = battleKind_ == 7 && !entry_.isOpponent;
    if (MovieClip* levelUp = infoClip_->findMovieClip(kLevelUpChild)) {
        if (ownSideKind7 && panel.fields().eventRowId == -1) {
            levelUp->setVisible(false);
            levelUp->gotoAndStop(0);
            levelUp_ = levelUp;
        } else {
            infoClip_->removeChildInstance(levelUp); // not shown in this row: it goes
        }
    }
    if (MovieClip* card = infoClip_->findMovieClip(kValueCardChild)) {
        if (ownSideKind7) {
            card->setVisible(false);
            card->gotoAndStop(0);
            valueCard_ = card;
        } else {
            infoClip_->removeChildInstance(card);
        }
    }
    detailsButton_ = panel.findButtonIn(String(kDetailsButton), infoClip_);
    if (detailsButton_ != nullptr) {
        detailsButton_->setVisible(false);
        detailsButton_->setInteractive(false);
    }
    infoClip_->setChildVisible(kBadge, false);
    DisplayObject* level = infoClip_->getChildByName(kLevelBox);
    shownBox_ = level != nullptr && level->isVisible() ? level : nullptr;
}

ResultPlayerRow::~ResultPlayerRow() {
    if (viewport_ != nullptr && viewport_->getParent() != nullptr) {
        viewport_->getParent()->removeChild(viewport_.get());
    }
    viewport_.reset();
    panel_ = nullptr;
    mainClip_ = nullptr;
    infoClip_ = nullptr;
}

ModelViewport* ResultPlayerRow::modelViewport() const {
    return viewport_ != nullptr ? viewport_->viewport().get() : nullptr;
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
        model->colour.addRed = clip.addRed;
        model->colour.addGreen = clip.addGreen;
        model->colour.addBlue = clip.addBlue;
        model->colour.multiplyAlpha = tintAlpha_ ? clip.multiplyAlpha : 255;
    }
}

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
                clip->gotoAndStopAtLabel(detailsSeen_ ? kDetailsSeenLabel : kDetailsLabel);
            }
        }
    } else {
        detailsButton_->setVisible(false);
        detailsButton_->setInteractive(false);
    }
    if (shownBox_ != nullptr) {
        shownBox_->setVisible(!on);
    }
}

} // namespace ql
