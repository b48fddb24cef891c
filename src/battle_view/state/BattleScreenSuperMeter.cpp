// The super meter around the super stick frame by frame: its fill from the own player's charge, the glow
// of a large gain, its label by the hold state and the character's kind, and the moment it turns full.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/ObjectRow.h"
#include "battle/TileCell.h"
#include "battle/TileMap.h"
#include "core/BattleRandom.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleResources.h"
#include "battle_view/state/BattleScreen.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "core/LocalizedText.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/TileMapView.h"
#include "battle_view/view/VisualAnchor.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"

namespace ql {

void BattleScreen::localSuperCharge(int32_t& charge, int32_t& chargeMax) const {
    charge = 0;
    chargeMax = BattlePlayer::kDefaultSuperChargeMax;
    const ClientBattleState* state = manager_.state();
    if (state == nullptr) {
        return;
    }
    if (const BattlePlayerEntry* own = state->player(state->getLocalPlayerIndex())) {
        charge = own->superCharge;
    }
    const Battle* battle = manager_.mode().deviceBattle();
    if (const BattlePlayer* simulated = battle != nullptr ? battle->getPlayer(state->getLocalPlayerIndex()) : nullptr) {
        chargeMax = simulated->superChargeMax;
    }
}

void BattleScreen::updateSuperMeterFrames() {
    int32_t charge = 0, chargeMax = 0;
    localSuperCharge(charge, chargeMax);
    updateSuperMeterFrames(charge, chargeMax);
}

String BattleScreen::superMeterLabelFor(bool holdOrEditing, bool full, int32_t characterKind, bool kindStateOn) {
    String label(holdOrEditing ? "hold" : full ? "full" : "charging");
    if (characterKind == 2 || characterKind == 7 || characterKind == 11 || (characterKind == 9 && !kindStateOn)) {
        label += String::format("_kind%d", static_cast<int>(characterKind));
    }
    return label;
}

void BattleScreen::updateSuperMeter(float dt) {
    const ClientBattleState* state = manager_.state();
    ClientCharacterObject* own = state != nullptr ? state->getLocalCharacter() : nullptr;
    // 5. Full: the drawn meter stands at its last frame (as the last clip pass left it); no meter clip,
    // never full.
    const bool wasFull = superMeterFull;
    const MovieClip* fill = superMeterClips[0];
    superMeterFull = fill != nullptr && fill->getCurrentFrame() == fill->getFrameCount() - 1;
    superFullFlash.update(dt);
    if (superMeterFull && !wasFull) {
        ++superFullTurns;
        if (superMeterInner != nullptr) {
            superFullFlash = {superMeterInner, kSuperFullFlashSeconds};
            ++superFullFlashes;
        }
        if (introDone || !hasIntroClip) {
            BattleVisual* visual = own != nullptr ? own->getVisual() : nullptr;
            auto* character = dynamic_cast<CharacterVisual*>(visual);
            const Table07Data* row = visual != nullptr ? findInTable7(String(kSuperReadyEffect), nullptr) : nullptr;
            if (character != nullptr) {
                character->playStoredEffect();
                ++superReadyEffects;
            } else if (row != nullptr && visual->spawnEffectFixed(row) != nullptr) {
                ++superReadyEffects;
            } else if (own == nullptr) {
                ++superReadySounds;
                if (playSound) {
                    playSound(battle_resources::kSuperReadySoundRow);
                }
            }
        }
    }
    if (own == nullptr || state == nullptr) {
        return;
    }
    const BattlePlayerEntry* entry = state->player(state->getLocalPlayerIndex());
    // 1. The ready test: a selectable character's super is ready by its player's record, another's by its
    // own super slot; the hold permission goes with a super that cannot be used, and the character holds
    // its super exactly while the permission stands.
    const ObjectRow* readyRow = own->objectRow;
    const auto* readyData = readyRow != nullptr ? dynamic_cast<const CharacterData*>(readyRow->data) : nullptr;
    bool ready = false;
    if (readyData == nullptr || readyData->isIntFieldZero()) {
        ready = entry != nullptr && entry->superReady;
    } else if (readyRow->abilities[1].present()) {
        ready = own->isAttackReady(&readyRow->abilities[1]);
    }
    if (!ready) {
        superHoldAllowed = false;
    }
    own->superHeld = superHoldAllowed;
    // 2. The label and the kind panel.
    const ObjectRow* row = own->objectRow;
    const int32_t kind = row != nullptr ? row->kind : 0;
    superMeterLabel = superMeterLabelFor(superHoldAllowed || layoutEditing_, superMeterFull, kind, own->isSpecialState());
    superMeterPanel = kind == 2 || kind == 7 || kind == 11 || (kind == 9 && !own->isSpecialState()) ? kind : 0;
    // Kind 11's panel reads the super slot's record: its first value the gauge, its second the state.
    if (kind == 11 && own->abilitySlots.size() > 1) {
        superSpecialGauge = own->abilitySlots[1].valueA;
        superSpecialState = own->abilitySlots[1].valueB;
    }
    // 3. The fill; a large gain that did not take the meter down starts the glow.
    int32_t charge = 0, chargeMax = 0;
    localSuperCharge(charge, chargeMax);
    const int32_t frame = superMeterFrameFor(charge, chargeMax, superMeterFrameCount());
    superMeterFrameChanged = frame != superMeterFrame;
    // A new charge stops every meter clip at the frame again, even where the frame stays.
    const ClientBattleState* shown = manager_.state();
    if (const BattlePlayerEntry* entry = shown != nullptr ? shown->player(shown->getLocalPlayerIndex()) : nullptr) {
        superMeterRestop = superMeterRestop || superMeterFrameChanged || entry->chargeChanged;
        entry->chargeChanged = false;
    } else {
        superMeterRestop = superMeterRestop || superMeterFrameChanged;
    }
    const int64_t gain = static_cast<int64_t>(charge) - lastSuperCharge;
    if (frame >= superMeterFrame && gain > kSuperGlowGain && superGlowThresholdOf(row) < gain) {
        if (superMeterPulse <= 0.001f) {
            superMeterPulse = kSuperPulseStart;
            ++superGlowsStarted;
            // The gain shows on the character too: its row's own effect.
            if (auto* character = dynamic_cast<CharacterVisual*>(own->getVisual())) {
                superRowEffects += character->playRowEffect() ? 1 : 0;
            }
        }
    }
    lastSuperCharge = charge;
    superMeterFrame = frame;
    // 4. The glow fades, held at half its arc while the drawn meter has not reached its frame yet.
    const MovieClip* meter = superMeterClips[0];
    const bool catchingUp = meter != nullptr && meter->getCurrentFrame() < std::min(frame, meter->getFrameCount() - 1);
    superMeterPulse = std::max(superMeterPulse - kSuperPulseFall * std::max(dt, 0.0f), catchingUp ? kSuperPulseStart * 0.5f : 0.0f);
    superMeterGlow = static_cast<int32_t>(std::sin(superMeterPulse) * 150.0f);
    // The whole meter lights up by the glow: the same amount added to red, green and blue.
    if (superMeter != nullptr) {
        const auto add = static_cast<uint8_t>(std::clamp(superMeterGlow, 0, 255));
        ColorTransform& colour = superMeter->colorTransform();
        colour.addRed = colour.addGreen = colour.addBlue = add;
    }
}

int32_t BattleScreen::superGlowThresholdOf(const ObjectRow* row) {
    // The character row's Int36: a gain must pass it (and the fixed one) to light the meter up.
    const auto* character = row != nullptr ? dynamic_cast<const CharacterData*>(row->data) : nullptr;
    return character != nullptr ? std::clamp(character->getInt36(), 0, 1000000) : 0;
}

void BattleScreen::buildSuperMeterClips() {
    if (layoutFile_ == nullptr || superStickBase == nullptr || superMeter != nullptr ||
        !layoutFile_->hasExport(String("battle_super_meter"))) {
        return;
    }
    superMeter = layoutFile_->instantiateExport(String("battle_super_meter"));
    if (superMeter == nullptr) {
        return;
    }
    superMeter->gotoAndStop(0);
    superStickBase->addChild(superMeter.get());
    superMeterInner = superMeter->findMovieClip("inner");
    if (superMeterInner != nullptr) {
        superMeterClips[0] = superMeterInner->findMovieClip("meter");
        superMeterClips[1] = superMeterInner->findMovieClip("glow");
    }
    // Each kind panel holds a glow like the meter's (hidden) and a meter of its own that stays hidden.
    for (int32_t i = 0; i < 4; ++i) {
        MovieClip* panel = superMeter->findMovieClip(String::format("kind_%d", kSuperKindPanels[i]).c_str());
        superKindPanels[i] = panel;
        if (panel == nullptr) {
            continue;
        }
        panel->setVisible(false);
        superMeterClips[2 + i] = panel->findMovieClip("glow");
        if (MovieClip* meter = panel->findMovieClip("meter")) {
            meter->setVisible(false);
        }
        if (kSuperKindPanels[i] == 11) {
            specialGaugeClip = panel->findMovieClip("gauge");
        }
    }
    for (MovieClip* clip : superMeterClips) {
        if (clip != nullptr) {
            clip->gotoAndStop(0);
        }
    }
    for (int32_t i = 1; i < 6; ++i) {
        if (superMeterClips[i] != nullptr) {
            superMeterClips[i]->setVisible(false);
        }
    }
    if (specialGaugeClip != nullptr) {
        specialGaugeClip->gotoAndStop(0);
        specialGaugeClip->setVisible(true);
    }
    specialStateClip = superMeter->findMovieClip("special_state");
    if (specialStateClip != nullptr) {
        specialStateClip->playRange(0, specialStateClip->getFrameCount() - 1, MovieClip::kStopped, false);
        specialStateClip->setVisible(true);
        specialStateFrameClip = specialStateClip->findMovieClip("gauge");
        if (specialStateFrameClip != nullptr) {
            specialStateFrameClip->gotoAndStop(0);
            specialStateFrameClip->setVisible(true);
        }
    }
}

void BattleScreen::updateSuperMeterClips() {
    if (superMeter == nullptr) {
        return;
    }
    // The meter's frame for its label (the state and the kind), the fill at the charge, the glow with its
    // pulse; the panel of the own character's kind shows the glow too.
    if (superMeterLabel != superMeterShownLabel && !superMeterLabel.isEmpty()) {
        const int32_t frame = superMeter->getFrameIndexByLabel(superMeterLabel.c_str());
        if (frame >= 0) {
            superMeter->gotoAndStop(frame);
            superMeterShownLabel = superMeterLabel;
        }
    }
    for (MovieClip* clip : superMeterClips) {
        if (clip == nullptr) {
            continue;
        }
        const int32_t frame = std::clamp(superMeterFrame, 0, std::max(clip->getFrameCount() - 1, 0));
        if (superMeterRestop || (clip == superMeterClips[0] && clip->getCurrentFrame() != frame)) {
            clip->gotoAndStop(frame);
        }
    }
    superMeterRestop = false;
    // The hold hint shows while the super may be held, never in layout editing (the super knob shows then).
    if (DisplayObject* hint = superMeter->getChildByName("edit_hint")) {
        hint->setVisible(superHoldAllowed && !layoutEditing_);
    }
    if (superMeterPanel == 11) {
        auto frameOf = [](MovieClip* clip, int32_t value) {
            return std::clamp(value, 0, std::max(clip->getFrameCount() - 1, 0));
        };
        if (specialGaugeClip != nullptr && !superMeterFull) {
            specialGaugeClip->gotoAndStop(frameOf(specialGaugeClip, superSpecialGauge));
        }
        if (specialStateFrameClip != nullptr && superMeterFull) {
            specialStateFrameClip->gotoAndStop(frameOf(specialStateFrameClip, superSpecialState));
        }
        if (specialStateClip != nullptr && superSpecialState != superSpecialStateShown) {
            // A new state plays the state clip once through.
            superSpecialStateShown = superSpecialState;
            specialStateClip->playRangeOnce(0, std::max(specialStateClip->getFrameCount() - 1, 0));
            ++superSpecialStateReplays;
        }
    }
    const bool glowing = superMeterGlow > 0;
    const float glowAlpha = std::clamp(static_cast<float>(superMeterGlow) / 150.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < 4; ++i) {
        const bool shown = superMeterPanel == kSuperKindPanels[i];
        if (superKindPanels[i] != nullptr) {
            superKindPanels[i]->setVisible(shown);
        }
        if (MovieClip* glow = superMeterClips[2 + i]) {
            glow->setVisible(shown && glowing);
            glow->setAlpha(glowAlpha);
        }
    }
    if (MovieClip* glow = superMeterClips[1]) {
        glow->setVisible(glowing);
        glow->setAlpha(glowAlpha);
    }
}

bool BattleScreen::pinAllowedAt(const TileMap* map, int32_t x, int32_t y) {
    const TileCell* cell = map != nullptr ? map->cellUnderPoint(x, y) : nullptr;
    if (cell == nullptr || (cell->tile != nullptr && cell->tile->blocksMovement)) {
        return false;
    }
    // Nor inside a blocking rectangle the battle laid over the arena (in sub-tiles of 100 units).
    return std::none_of(map->blockRects().begin(), map->blockRects().end(),
                        [x, y](const IntRect& rect) { return rect.contains(x / 100, y / 100); });
}

bool BattleScreen::pinsAllowedFor(const TileMap* map, const ClientCharacterObject& character) {
    const int32_t a = character.facing;
    // Snapshot positions may be anything: the sums are made wide and points off the map fail the test.
    auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, INT32_MAX)); };
    for (int32_t ahead : {kPinLookAhead, kPinLookAheadShort}) {
        const int64_t x = static_cast<int64_t>(character.getX()) + ((fixedCos(a) * ahead) >> 10) + 150;
        const int64_t y = static_cast<int64_t>(character.getY()) + ((fixedSin(a) * ahead) >> 10) + 150;
        if (pinAllowedAt(map, narrow(x), narrow(y))) {
            return true;
        }
    }
    return false;
}

void BattleScreen::buildEditMarks() {
    if (layoutFile_ == nullptr || editMarker != nullptr) {
        return;
    }
    auto instance = [this](const char* name) -> std::unique_ptr<MovieClip> {
        if (!layoutFile_->hasExport(String(name))) {
            return nullptr;
        }
        std::unique_ptr<MovieClip> clip = layoutFile_->instantiateExport(String(name));
        if (clip != nullptr) {
            clip->gotoAndStop(0);
            clip->setVisible(false);
            controlsRoot.addChild(clip.get());
        }
        return clip;
    };
    editMarker = instance("battle_edit_marker");
    if (editMarker != nullptr) {
        editMarker->setAlpha(0.0f);
        editMarker->setInteractive(false);
    }
    aimMarkerClip = instance("battle_aim_marker");
    // The scale slider and the title are the editing panel's (made with it in editable training battles).
}

void BattleScreen::attachAimMarker(TileMapView& view, const VisualScene* scene) {
    if (aimMarkerClip == nullptr) {
        return;
    }
    if (aimMarker == nullptr) {
        aimMarker = std::make_unique<VisualHolder>(scene);
    }
    aimMarker->setContent(aimMarkerClip.get()); // out of the screen's controls, into the world
    aimMarker->removeFromParent();
    // The view's top draw layer, in the order it was added: above the tiles and the battle's visuals.
    view.addToLayer(aimMarker.get(), 6, TileMapView::kInCallOrder);
}

int32_t BattleScreen::controlSlotOf(const DisplayObject* control) const {
    const DisplayObject* parts[kControlSlotCount] = {moveStickBase.get(), attackStickBase.get(), superStickBase.get(),
                                                     gadgetButton.get(), emoteToggleButton.get()};
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        if (control != nullptr && parts[i] == control) {
            return i;
        }
    }
    return -1;
}

bool BattleScreen::editorTouchBegan(const TouchEvent& event) {
    if (!layoutEditing_ || layoutScaleSlider == nullptr || layoutScaleSliderClip == nullptr ||
        !layoutScaleSliderClip->isVisible()) {
        return false;
    }
    // The track and a finger's width around it.
    DisplayObject* track = layoutScaleSliderClip->getChildByName("track");
    float x = 0.0f, y = 0.0f;
    if (track == nullptr || !layoutScaleSliderClip->globalToLocal(event.x, event.y, x, y)) {
        return false;
    }
    const QuadRect box = track->getBoundsIn(layoutScaleSliderClip);
    if (x < box.left - 24.0f || x > box.right + 24.0f || y < box.top - 32.0f || y > box.bottom + 32.0f) {
        return false;
    }
    layoutScaleSlider->onTouchBegin(event);
    return layoutScaleSlider->isDragging();
}

bool BattleScreen::editorTouchMoved(const TouchEvent& event) {
    if (layoutScaleSlider == nullptr || !layoutScaleSlider->isDragging()) {
        return false;
    }
    layoutScaleSlider->onTouchMove(event);
    return true;
}

bool BattleScreen::editorTouchEnded(const TouchEvent& event) {
    if (layoutScaleSlider == nullptr || !layoutScaleSlider->isDragging()) {
        return false;
    }
    layoutScaleSlider->onTouchEnd(event);
    return true;
}

void BattleScreen::updateEditMarks(float dt, bool anyTouched) {
    // The pulse rises at 10 a second up to 1.5 every frame, after this frame's marks took it.
    const auto pulseOn = [this, dt] { editPulse = std::min(1.5f, editPulse + std::max(dt, 0.0f) * 10.0f); };
    if (layoutScaleSliderClip != nullptr) {
        layoutScaleSliderClip->setVisible(layoutEditing_);
    }
    if (!layoutEditing_) {
        editMarkerAlpha = 0.0f;
        editAnyTouched = false;
        sliderControl = nullptr;
        if (editMarker != nullptr) {
            editMarker->setAlpha(0.0f);
            editMarker->setVisible(false);
        }
        pulseOn();
        return;
    }
    if (anyTouched != editAnyTouched) {
        editPulse = 0.0f;
    }
    editAnyTouched = anyTouched;
    // Half strength once the pulse reached 1 (0.1 s after a touch started or ended), whole at 1.5.
    const float f = editPulse >= 1.0f ? std::min(editPulse - 0.5f, 1.0f) : 0.0f;
    const bool selected = draggedControl != nullptr;
    editTitleKey = selected ? String("TID_LAYOUT_EDIT_SELECTED") : String("TID_LAYOUT_EDIT_CHOOSE");
    if (editTitleText != nullptr) {
        editTitleText->setText(selected ? localizedTextOr("TID_LAYOUT_EDIT_SELECTED", "Drag it where you want it")
                                        : localizedTextOr("TID_LAYOUT_EDIT_CHOOSE", "Touch a control to move it"));
    }
    if (layoutScaleSliderClip != nullptr) {
        layoutScaleSliderClip->setVisible(selected);
    }
    const int32_t slot = controlSlotOf(draggedControl);
    if (selected && slot >= 0) {
        // A newly selected control sets the slider to its own scale; afterwards the control follows the slider.
        const int32_t own = static_cast<int32_t>(std::lround(controlLayout.slots[slot].scale * 100.0f));
        if (sliderControl != draggedControl) {
            sliderControl = draggedControl;
            if (layoutScaleSlider != nullptr) {
                layoutScaleSlider->setValue(own);
            }
            layoutScaleValue = layoutScaleSlider != nullptr ? layoutScaleSlider->getValue() : own;
        }
        if (layoutScaleValue >= 0 && layoutScaleValue != own) {
            const float v = static_cast<float>(layoutScaleValue) / 100.0f;
            const auto which = static_cast<ControlSlot>(slot);
            draggedControl->setScale(v * controlBaseScale(which));
            controlLayout.slots[slot].scale = v; // what the popped-in control would keep of its shown size
            if (which == ControlSlot::kMove || which == ControlSlot::kAttack || which == ControlSlot::kSuper) {
                Sprite* knobs[3] = {moveStickKnob.get(), attackStickKnob.get(), superStickKnob.get()};
                if (knobs[slot] != nullptr) {
                    knobs[slot]->setScale(v);
                }
            }
            ++sliderScaleChanges;
        }
        // The control's ghost shows the slider's size too.
        if (DisplayObject* ghost = controlGhost(static_cast<ControlSlot>(slot)); ghost != nullptr && layoutScaleValue >= 0) {
            ghost->setScale(static_cast<float>(layoutScaleValue) / 100.0f);
        }
    }
    // The slider's frame runs every editing frame, drawn at the fade of the control it sizes (the emote
    // toggle's own fade; whole without a selection, when it is hidden): it pops back in with a released
    // control.
    if (layoutScaleSlider != nullptr) {
        const float fade = slot == static_cast<int32_t>(ControlSlot::kEmote) ? editFade
                           : slot >= 0 && slot < 4                             ? controlFade[slot]
                                                                                : 1.0f;
        layoutScaleSlider->updateWithFade(dt, fade);
    }
    if (!selected || anyTouched) {
        editMarkerAlpha = 0.0f;
    } else {
        // Over the selected control once no control is touched (a dragged emote toggle keeps its panel's
        // buttons at the drag's fade until it is let go).
        editMarkerAlpha = std::max(editMarkerAlpha, f);
        editMarkerX = draggedControl->getX();
        editMarkerY = draggedControl->getY();
        if (draggedControl == emoteToggleButton.get()) {
            // Beside the toggle, on the side its panel opens to (the panel laid out again for its size).
            const bool downwards = layoutEmotePanel();
            float w = 0.0f, h = 0.0f;
            emoteToggleSize(w, h);
            editMarkerX = emoteToggleButton->getX() - w;
            editMarkerY = emoteToggleButton->getY() + (downwards ? h * 0.5f : -h * 0.5f);
        }
    }
    if (editMarker != nullptr) {
        editMarker->setVisible(selected);
        editMarker->setAlpha(editMarkerAlpha);
        if (selected) {
            editMarker->setPosition(editMarkerX, editMarkerY);
            editMarker->gotoAndStop(0);
        }
    }
    pulseOn();
}

} // namespace ql
