// The on-screen controls frame by frame: which sticks show, where their knobs sit, how released controls
// pop back in, and in layout editing the dragging of a control to a new place.

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle_view/state/BattleControls.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/hud/HudControls.h"
#include "core/Easing.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/TextField.h"

namespace ql {

namespace {

float screenControlsEase(float fade, float from, float change) {
    return std::max(easing(EasingKind::Back).easeOut(std::clamp(fade, 0.0f, 1.0f), from, change, 1.0f), 0.001f);
}

} // namespace

ControlStage BattleScreen::controlStage() const {
    ControlStage stage;
    stage.width = usableWidth;
    stage.height = usableHeight;
    // A control's width: the stick size at its base and layout scales.
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        stage.placeSize[i] = stage.clearSize[i] =
            ControlSizes::kControlSize * controlBaseScale(static_cast<ControlSlot>(i)) * controlLayout.slots[i].scale;
    }
    // The gadget button and the emote toggle keep others off their touch areas (the sticks: their bases).
    float w = 0.0f, h = 0.0f;
    if (emoteToggleSize(w, h)) {
        stage.clearSize[static_cast<int32_t>(ControlSlot::kEmote)] = w;
    }
    if (gadgetButton != nullptr) {
        const QuadRect box = gadgetButton->getBoundsIn(gadgetButton->getParent());
        const float width = box.right - box.left;
        if (width > 0.0f && std::isfinite(width)) {
            stage.clearSize[static_cast<int32_t>(ControlSlot::kGadget)] = width;
        }
    }
    return stage;
}

void BattleScreen::updateControls(float dt) {
    if (!controlsBuilt_ || moveStickBase == nullptr || attackStickBase == nullptr) {
        return;
    }
    // The editing ghosts start every frame hidden: only what this frame shows below (a refused move's
    // marks, the emote toggle's copy while editing) is on the drawn frame.
    hideEditGhosts();
    const ClientBattleState* state = manager_.state();
    const bool own = state != nullptr && state->getLocalCharacter() != nullptr;
    const BattleControls& controls = manager_.controls;
    const bool editing = layoutEditing_;
    const bool active[3] = {editing || (own && manager_.canUseMoveControl()),
                            editing || (own && manager_.canUseAttackControl()),
                            editing || (own && manager_.canUseSuperControl())};
    const bool touched[kControlSlotCount] = {
        controls.moveActive || (editing && controls.stickTouchId != -1),
        controls.secondTouchId != -1 && !controls.superTouch && !controls.gadgetTouch && !controls.emoteTouch,
        controls.secondTouchId != -1 && controls.superTouch,
        editing && controls.gadgetTouch && controls.secondTouchId != -1,
        editing && controls.emoteTouch && controls.secondTouchId != -1};
    // Fades: a released or newly active control starts again from 0 and grows back.
    for (int32_t i = 0; i < 3; ++i) {
        if ((controlTouched[i] && !touched[i]) || (active[i] && !controlActive[i])) {
            controlFade[i] = 0.0f;
        }
    }
    if (controlTouched[3] && !touched[3]) {
        controlFade[3] = 0.0f;
    }
    if (controlTouched[4] && !touched[4]) {
        editFade = 0.0f;
    }
    for (float& fade : controlFade) {
        fade = std::min(1.0f, fade + kControlFadeRate * dt);
    }
    editFade = std::min(1.0f, editFade + kControlFadeRate * dt);

    Sprite* bases[3] = {moveStickBase.get(), attackStickBase.get(), superStickBase.get()};
    Sprite* knobs[3] = {moveStickKnob.get(), attackStickKnob.get(), superStickKnob.get()};
    const float finger[3][2] = {{controls.stickPosition[0], controls.stickPosition[1]},
                                {controls.joystickPoint[0], controls.joystickPoint[1]},
                                {controls.joystickPoint[0], controls.joystickPoint[1]}};
    bool moved = false;
    // A control dragged in layout editing goes where the layout's move rule lets it: its half of the
    // screen, away from the edges and from the other controls; a refused place keeps it, faded.
    const ControlStage stage = controlStage();
    int32_t movedSlot = -1;
    auto dragTo = [&](ControlSlot slot, float x, float y) {
        const ControlMove m = placeControl(controlLayout, slot, x, y, stage);
        lastControlMove = m;
        ++controlMoves;
        controlMovesRefused += m.refused ? 1 : 0;
        moved = true;
        movedSlot = static_cast<int32_t>(slot);
        return m;
    };
    // A button dragged in layout editing: it follows the attack-side finger.
    auto followFinger = [&](ControlSlot slot, Sprite& button) {
        const ControlMove m = dragTo(slot, dragPointX(controls), dragPointY(controls));
        button.setPosition(m.x, m.y);
        button.setAlpha(m.alpha * controlLayout.at(slot).alpha);
    };
    moveArrow.shown = false; // set again below while the move stick is held
    for (int32_t i = 0; i < 3; ++i) {
        Sprite* base = bases[i];
        Sprite* knob = knobs[i];
        ControlPlacement& place = controlLayout.slots[i];
        if (!active[i]) {
            base->setVisible(false);
            knob->setVisible(false);
            if (i == 0 && aimMarkerClip != nullptr) {
                aimMarkerClip->setVisible(false);
            }
            continue;
        }
        const bool dragged = editing && touched[i];
        if (touched[i] && !editing) {
            // The knob follows the finger but stays within the stick's reach of its base.
            const StickKnobPlacement placed = placeStickKnob(controls.layout.controlScale, base->getX(), base->getY(),
                                                             finger[i][0], finger[i][1]);
            knob->setPosition(placed.knobX, placed.knobY);
            if (i == 0) {
                moveArrow = {true, placed.arrowX, placed.arrowY, placed.arrowTurned, placed.arrowDegrees};
            }
            const float offset = std::hypot(placed.knobX - base->getX(), placed.knobY - base->getY());
            const float fingerOffset = std::hypot(finger[i][0] - base->getX(), finger[i][1] - base->getY());
            ++knobsPlaced;
            knobsAtReach += fingerOffset > offset + 0.5f ? 1 : 0;
            farthestKnob = std::max(farthestKnob, offset);
        } else if (dragged) {
            // Where the finger holds the graphic, not the finger itself: the control does not jump to it.
            const std::array<float, 2> at = i == 0 ? controls.moveGraphicPoint() : controls.attackGraphicPoint();
            const ControlMove m = dragTo(static_cast<ControlSlot>(i), at[0], at[1]);
            applyControlLayout(base, knob, m.x, m.y, m.alpha * place.alpha, place.scale);
        } else if (!touched[i]) {
            // Once a released stick has popped back in, its shown size is the one the layout keeps.
            if (editing && controlFade[i] >= 1.0f && base->getScaleX() > 0.0f) {
                place.scale = base->getScaleX();
            }
            if (i != 0 || !editing) {
                layoutControls(i == 0, i == 1, i == 2, false); // back to its rest place
                if (i == 0 && aimMarkerClip != nullptr) {
                    aimMarkerClip->setVisible(false);
                }
            }
        }
        base->setVisible(true);
        knob->setVisible(i != 2 || editing || superMeterFull);
        if (!dragged) {
            const float e = screenControlsEase(controlFade[i], 0.0f, 1.0f);
            knob->setScale(e * place.scale);
            knob->setAlpha(controlFade[i] * place.alpha);
            base->setAlpha(i == 2 ? place.alpha : controlFade[i] * place.alpha);
        }
    }
    if (gadgetButton != nullptr) {
        gadgetButton->setVisible(editing || (own && manager_.canUseGadgetControl()));
        if (gadgetCooldownClip != nullptr) {
            gadgetCooldownClip->setVisible(false);
        }
        ControlPlacement& gadget = controlLayout.at(ControlSlot::kGadget);
        const BattlePlayerEntry* entry = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
        if (!editing && gadgetButton->isVisible() && entry != nullptr) {
            gadgetChargesText = String::valueOf(entry->gadgetUses);
            attackKnobMarkerVisible = entry->gadgetActive && entry->gadgetState == kGadgetMarkedState;
            if (gadgetChargesField != nullptr && gadgetChargesField->getText() != gadgetChargesText) {
                gadgetChargesField->setText(gadgetChargesText);
            }
            updateGadgetIcon(entry->gadgetRow);
            updateGadgetButton(entry, false, state->gameMode);
        } else if (editing) {
            attackKnobMarkerVisible = false;
            updateGadgetButton(nullptr, true, 0);
        }
        if (attackKnobMarker != nullptr) {
            attackKnobMarker->setVisible(attackKnobMarkerVisible);
        }
        if (editing && touched[3]) {
            followFinger(ControlSlot::kGadget, *gadgetButton);
        } else if (editing) {
            // The gadget's shown size over its base scale is what the layout keeps, once it popped back in.
            if (controlFade[3] >= 1.0f && gadgetButton->getScaleX() > 0.0f) {
                gadget.scale = gadgetButton->getScaleX() / 1.5f;
            }
            gadgetButton->setScale(screenControlsEase(controlFade[3], 0.7f, 0.3f) * gadget.scale * 1.5f);
            gadgetButton->setAlpha(gadget.alpha);
        }
    }
    if (emoteToggleButton != nullptr) {
        // The toggle shows only while the player may send emotes and pins (not in a guided battle, not
        // while following someone, not with the controls off); its open panel closes with it.
        const bool toggleActive = editing || (own && manager_.canUseExtraControl());
        emoteToggleButton->setVisible(toggleActive);
        if (!toggleActive && emotePanelOpen) {
            showEmotePanel(false);
        }
        ControlPlacement& toggle = controlLayout.at(ControlSlot::kEmote);
        if (editing && touched[4]) {
            followFinger(ControlSlot::kEmote, *emoteToggleButton);
            // The toggle's emote and pin buttons follow it, faded to a third while it is being placed.
            layoutEmotePanel();
            for (PanelButton& button : emoteButtons) {
                button.sprite->setAlpha(0.33f);
            }
        } else if (editing) {
            if (editFade >= 1.0f && emoteToggleButton->getScaleX() > 0.0f) {
                toggle.scale = emoteToggleButton->getScaleX() / 1.3f;
            }
            const float e = screenControlsEase(editFade, 0.7f, 0.3f);
            emoteToggleButton->setScale(e * toggle.scale * 1.3f);
            emoteToggleButton->setAlpha(toggle.alpha);
            // Its emote and pin buttons pop back in with it.
            for (PanelButton& button : emoteButtons) {
                button.sprite->setAlpha(e);
            }
        }
        updateEmoteControls(own ? state : nullptr);
    }
    // Outside editing the attack and super sticks take render flag 16 while the HUD's byte of the own
    // character's special state is on.
    if (!editing) {
        const bool flagged = own && manager_.hudSpecialState != 0;
        for (Sprite* part : {attackStickBase.get(), attackStickKnob.get(), superStickBase.get(), superStickKnob.get()}) {
            if (part != nullptr) {
                part->setRenderFlag16(flagged);
            }
        }
    }
    // The control touched in editing is the one selected for editing (its mark follows it).
    if (editing) {
        Sprite* touchedParts[kControlSlotCount] = {moveStickBase.get(), attackStickBase.get(), superStickBase.get(),
                                                   gadgetButton.get(), emoteToggleButton.get()};
        for (int32_t i = 0; i < kControlSlotCount; ++i) {
            if (touched[i] && touchedParts[i] != nullptr) {
                draggedControl = touchedParts[i];
            }
        }
    }
    bool anyTouched = false;
    for (bool t : touched) {
        anyTouched = anyTouched || t;
    }
    const int32_t sliderChangesBefore = sliderScaleChanges;
    updateEditMarks(dt, anyTouched);
    // The ghost marks of the frame's move (after the emote toggle's copy and the slider took their place);
    // none without one.
    if (movedSlot >= 0) {
        showControlMoveMarks(static_cast<ControlSlot>(movedSlot), lastControlMove);
    } else {
        hideControlMoveMarks();
    }
    // A control let go after a drag: the touch handling takes its new place.
    bool released = false;
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        released = released || (controlTouched[i] && !touched[i]);
        controlTouched[i] = touched[i];
    }
    for (int32_t i = 0; i < 3; ++i) {
        controlActive[i] = active[i];
    }
    if (editing && (released || moved || sliderScaleChanges != sliderChangesBefore)) {
        copyToControls(manager_.controls.layout);
    }
}

void BattleScreen::updateGadgetIcon(const GameData* gadgetRow) {
    if (gadgetRow == nullptr || gadgetRow->getGlobalId() == gadgetRowId) {
        return; // no gadget record: the button keeps its icon
    }
    // The icon comes from the table-23 entry of the gadget's name.
    DataTable* entries = DataTables::getTable(23);
    const GameData* found = entries != nullptr ? entries->findByNameSilent(gadgetRow->getName()) : nullptr;
    const auto* entry = found != nullptr && entries->getRowClassId() == rowClassId<Table23Data>()
                            ? static_cast<const Table23Data*>(found)
                            : nullptr;
    auto iconClip = [this, entry]() -> std::unique_ptr<MovieClip> {
        if (entry == nullptr || entry->getIconExport().isEmpty()) {
            return nullptr;
        }
        if (!entry->getIconFile().isEmpty() && isClipFileRegistered(entry->getIconFile())) {
            return createExportedClip(entry->getIconFile(), entry->getIconExport());
        }
        return layoutFile_ != nullptr && layoutFile_->hasExport(entry->getIconExport())
                   ? layoutFile_->instantiateExport(entry->getIconExport())
                   : nullptr;
    };
    MovieClip* parents[2] = {gadgetClip.get(), editGhostGadgetClip.get()};
    for (int32_t i = 0; i < 2; ++i) {
        std::unique_ptr<MovieClip> clip = iconClip();
        if (clip == nullptr || parents[i] == nullptr) {
            continue;
        }
        if (gadgetIconSlots[i] != nullptr) {
            gadgetIconSlots[i]->setClip(std::move(clip));
        } else {
            auto slot = std::make_unique<ClipSlot>();
            slot->setClip(std::move(clip));
            gadgetIconSlots[i] = ClipSlot::replacePlaceholder(std::move(slot), parents[i], String(kGadgetIconPlaceholder), 1, 0);
        }
        gadgetIconsPlaced += gadgetIconSlots[i] != nullptr ? 1 : 0;
    }
    gadgetRowId = gadgetRow->getGlobalId();
}

const char* BattleScreen::lockTextKey(int32_t lockValue, int32_t gameMode) {
    if (lockValue == 1) {
        return gameMode == 6 ? "TID_GADGET_COOLING_SHOWDOWN" : "TID_GADGET_COOLING";
    }
    return "TID_GADGET_LOCKED";
}

void BattleScreen::showGadgetLock() {
    auto* button = dynamic_cast<GameButton*>(gadgetButton.get());
    if (button != nullptr && (button->isLocked() != gadgetLocked || gadgetLockShown != gadgetLockText)) {
        button->setLocked(gadgetLocked, gadgetLockText);
        gadgetLockShown = gadgetLockText;
    }
}

void BattleScreen::updateGadgetButton(const BattlePlayerEntry* entry, bool editing, int32_t gameMode) {
    if (editing) {
        // At rest while it is being placed: no flash, a full fill, no lock.
        if (gadgetReadyClip != nullptr) {
            gadgetReadyClip->gotoAndStop(0);
        }
        if (gadgetFillClip != nullptr) {
            gadgetFillClip->gotoAndStop(std::max(gadgetFillClip->getFrameCount() - 1, 0));
        }
        gadgetLocked = false;
        gadgetLockText = String();
        showGadgetLock();
        return;
    }
    if (entry == nullptr) {
        return; // no record: the button keeps what it showed
    }
    const int32_t lock = entry->itemCooling ? 1 : 0;
    gadgetLocked = lock != 0;
    gadgetLockText = gadgetLocked ? localizedTextOr(lockTextKey(lock, gameMode), "Not now") : String();
    showGadgetLock();
    if (lock == 0 && !gadgetReady && gadgetReadyClip != nullptr) {
        gadgetReadyClip->playRangeOnce(0, std::max(gadgetReadyClip->getFrameCount() - 1, 0));
        ++gadgetReadyFlashes;
    }
    gadgetReady = lock == 0;
    if (gadgetFillClip != nullptr) {
        // Empty without charges; else the part of the use still to run (a snapshot's values are guarded).
        const int64_t n = std::max(gadgetFillClip->getFrameCount(), 1);
        const int64_t full = entry->gadgetFullValue;
        const int64_t progress = std::clamp<int64_t>(entry->gadgetProgress, 0, full > 0 ? full : 0);
        const int64_t shown = full > 0 ? n - n * progress / full : n;
        gadgetFillClip->gotoAndStop(entry->gadgetUses < 1 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(shown, 1, n) - 1));
    }
}

void BattleScreen::updateEmoteControls(const ClientBattleState* state) {
    const BattlePlayerEntry* entry = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
    if (emoteToggleButton == nullptr || entry == nullptr) {
        return;
    }
    // Muted emotes are dimmed, once when the choice changes.
    const int32_t muted = emoteMuteChoice.load() != 0 ? 1 : 0;
    if (muted != emoteMuted) {
        emoteMuted = muted;
        ++emoteIconDims;
        for (PanelButton& button : emoteButtons) {
            if (button.tag >= kFirstEmoteButton && button.tag < kFirstEmoteButton + 5) {
                button.sprite->setAlpha(muted != 0 ? 0.25f : 1.0f);
            }
        }
    }
    // Pins go down only where the arena has room for them ahead of the character, and not while the last
    // one's cool-down blocks the next (the battle would refuse it).
    const ClientCharacterObject* character = state->getLocalCharacter();
    const bool allowed = character != nullptr && !entry->itemCooling && pinsAllowedFor(manager_.mode().arenaMap(), *character);
    if (allowed != pinsAllowed) {
        pinsAllowed = allowed;
        ++pinDims;
        for (PanelButton& button : emoteButtons) {
            if (button.tag >= kFirstPinButton && button.tag < kFirstPinButton + 5) {
                button.sprite->setAlpha(allowed ? 1.0f : 0.25f);
            }
        }
    }
    // The toggle's icon fills up again over the emote cool-down after an emote.
    if (entry->lastEmoteTick >= 0) {
        lastEmoteTick = entry->lastEmoteTick;
    }
    const int32_t n = kEmoteToggleIconFrames;
    if (!layoutEditing_ && lastEmoteTick >= 0) {
        const Battle* battle = manager_.mode().deviceBattle();
        const int32_t cooldown = std::max(battle != nullptr ? battle->emoteCooldownTicks : Battle::emoteCooldownSetting(false), 1);
        const int64_t since = static_cast<int64_t>(state->displayTick) - lastEmoteTick;
        emoteToggleIconFrame = static_cast<int32_t>(std::clamp<int64_t>(n * since / cooldown, 1, n)) - 1;
    } else {
        emoteToggleIconFrame = n - 1;
    }
    updateEmoteClips();
}

} // namespace ql
