// The battle screen's on-screen controls: their sizes for the device, the default layout, the saved
// layout, mirroring and resetting it, the super meter's frame and the queries of the touch handling.

#include <algorithm>
#include <cmath>

#include "battle_view/state/BattleControls.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "render/ScreenMetrics.h"
#include "battle_view/view/VisualAnchor.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The layout's export shown by a control, stopped at a frame, as the control's one child; null when the
// layout file lacks it.
std::unique_ptr<MovieClip> showExport(const ClipFile* file, const char* name, int32_t frame, Sprite* control) {
    if (file == nullptr || control == nullptr || !file->hasExport(String(name))) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = file->instantiateExport(String(name));
    if (clip == nullptr) {
        return nullptr;
    }
    // The super stick's knob asks for frame 1, so an export with a single frame falls back to its
    // frame 0.
    clip->gotoAndStop(std::min(frame, clip->getFrameCount() - 1));
    // The control is handed a raw pointer while the returned unique_ptr stays the owner, so the
    // caller has to keep the result for as long as the clip is to be shown.
    control->addChild(clip.get());
    return clip;
}

// A named child clip of the gadget stopped at its first frame, its range ending at its last.
MovieClip* stopAtStart(MovieClip* clip) {
    // Null passes straight through, which lets the gadget's parts be looked up by name and handed
    // over without a check in between.
    if (clip != nullptr) {
        clip->playRange(0, clip->getFrameCount() - 1, MovieClip::kStopped, false);
    }
    return clip;
}

// The revision of the default layout from the global settings (table 9; 0 without the row).
constexpr const char* kControlLayoutRevisionSetting = "ControlLayoutRevision";

int32_t controlLayoutRevision() {
    DataTable09* settings = DataTable09::getRegistered();
    // A missing table and a missing row both end as revision 0, so callers cannot tell them apart.
    const Table03Data* row =
        settings != nullptr ? settings->findSetting(String(kControlLayoutRevisionSetting), false) : nullptr;
    return row != nullptr ? row->intValue : 0;
}

} // namespace

// Base and knob get the same position, alpha and scale, so a knob rests on the centre of its base.
// Either may be null: the gadget and the emote toggle are single parts and pass no knob.
void applyControlLayout(DisplayObject* base, DisplayObject* knob, float x, float y, float alpha, float scale) {
    for (DisplayObject* part : {base, knob}) {
        if (part != nullptr) {
            part->setPosition(x, y);
            part->setAlpha(alpha);
            part->setScale(scale);
        }
    }
}

void BattleScreen::applyViewMetrics(const ViewMetrics& metrics) {
    const float s = metrics.safeScale();
    usableWidth = metrics.usableWidth();
    usableHeight = metrics.usableHeight();
    // The insets are divided by the same scale so that they can be added to and subtracted from
    // layout coordinates: an inset of 60 at scale 2 becomes 30 units.
    leftInsetUnits = metrics.insetLeft / s;
    rightInsetUnits = metrics.insetRight / s;
    centreX = usableWidth * 0.5f;
    layoutWidth = static_cast<float>(metrics.width);
    // The small tolerance keeps a rounding remainder from counting as a margin. The flag decides
    // whether the default stick places are moved inwards by kWideShift.
    hasSideMargin = sideMargin() > 0.01f;
}

String BattleScreen::describeScreenArea() const {
    return String::format("usable %.0fx%.0f of a %.0f wide layout, insets %.1f left and %.1f right, %s", usableWidth,
                          usableHeight, layoutWidth, leftInsetUnits, rightInsetUnits,
                          hasSideMargin ? "a side margin: the sticks shift 50 inwards" : "no side margin");
}

void BattleScreen::computeControlSizes(uint32_t screenHeight, uint32_t dpiClass) {
    // The ql:: prefix is needed because this method hides the free function of the same name.
    sizes = ql::computeControlSizes(screenHeight, dpiClass);
    // The loop covers the emote slot as well, so that slot's own scale and alpha have to be set
    // after it. Positions are left alone here and come from the layout functions.
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        controlLayout.slots[i].scale = sizes.controlScale;
        controlLayout.slots[i].alpha = 1.0f;
    }
    controlLayout.at(ControlSlot::kEmote).scale = sizes.emoteToggleScale;
    controlLayout.at(ControlSlot::kEmote).alpha = 0.4f;
}

bool BattleScreen::buildControls(uint32_t screenHeight, uint32_t dpiClass, const SavedLayoutStore& store) {
    const ClientBattleState* state = manager_.state();
    // These two viewer kinds get no controls. Leaving before anything is created means
    // controlsBuilt_ is not set here, and copyToControls and the describe functions rely on that
    // flag. A null state does not stop the build; it only leaves out the gadget and the emote
    // toggle.
    if (state != nullptr && (state->viewerKind == 1 || state->viewerKind == 2)) {
        return false;
    }
    // This comes before all placing, because the stick places, the super stick's offset and the
    // limits for saved scales are all read from sizes.
    computeControlSizes(screenHeight, dpiClass);
    layoutStore = store;
    // The persistent control option, as the player left it.
    if (store.has && store.read && store.has(String(kControlOptionEntry))) {
        // Only the exact text "1" selects option 1 and any other stored text gives 0. Without an
        // entry the option keeps the value it had.
        manager_.controls.controlOption = store.read(String(kControlOptionEntry)) == String("1") ? 1 : 0;
    }
    auto make = [this](std::unique_ptr<Sprite>& part) {
        part = std::make_unique<Sprite>();
        controlsRoot.addChild(part.get());
    };
    // Knobs first, then the bases: a base is drawn above its knob's resting place only while dragged.
    make(moveStickKnob);
    make(attackStickKnob);
    make(superStickKnob);
    make(moveStickBase);
    make(attackStickBase);
    make(superStickBase);
    moveStickKnob->setVisible(false);
    attackStickKnob->setVisible(false);
    superStickKnob->setVisible(false);
    moveStickBase->setVisible(false);
    attackStickBase->setVisible(false);
    moveStickKnobClip = showExport(layoutFile_, "battle_move_stick_knob", 0, moveStickKnob.get());
    moveStickBaseClip = showExport(layoutFile_, "battle_move_stick_base", 0, moveStickBase.get());
    attackStickKnobClip = showExport(layoutFile_, "battle_attack_stick_knob", 0, attackStickKnob.get());
    attackStickBaseClip = showExport(layoutFile_, "battle_attack_stick_base", 0, attackStickBase.get());
    superStickKnobClip = showExport(layoutFile_, "battle_super_stick_knob", 1, superStickKnob.get());
    buildSuperMeterClips(); // the super stick's base shows the super meter
    buildEditMarks();
    // Both markers are borrowed from inside the knob clips, so they are usable only while those
    // clips live, and they stay null when the artwork is missing.
    attackKnobMarker = attackStickKnobClip != nullptr ? attackStickKnobClip->getChildByName("knob_marker") : nullptr;
    localMarker = superStickKnobClip != nullptr ? superStickKnobClip->getChildByName("local_marker") : nullptr;
    for (DisplayObject* marker : {attackKnobMarker, localMarker}) {
        if (marker != nullptr) {
            marker->setVisible(false);
        }
    }
    // Without a layout file the root stays detached and nothing is drawn, yet the sprites and
    // slots exist and positions can still be queried. The parent check keeps the root from being
    // added a second time.
    if (layoutFile_ != nullptr && controlsRoot.getParent() == nullptr) {
        layer.addChild(&controlsRoot); // above the panels: the controls are drawn with the screen
        if (effectsLayer != nullptr && effectsLayer->getParent() == &layer) {
            effectsLayer->removeFromParent(); // the effect layer stays the screen's last child
            layer.addChild(effectsLayer.get());
        }
    }
    // These are the super stick's distances from the right and bottom edges, and layoutControls
    // subtracts them from the usable size, so they must be set before its first call. With a
    // radius of 50, no inset and no side margin they are 185 and 90. A right inset shortens the
    // first distance and moves the stick outwards.
    const float c = ControlSizes::radius(sizes.controlScale);
    superStickOffset[0] = 3.7f * c - rightInsetUnits + (hasSideMargin ? kWideShift : 0.0f);
    superStickOffset[1] = 1.8f * c;
    // This call shows the slots as they stand and records the reference size. The final places are
    // decided by loadSavedLayout at the end of the build.
    layoutControls(true, true, true, false);
    // Without a local player the gadget and emote buttons stay null, which is why the code that
    // places or measures them tests for null first.
    if (state != nullptr && state->getLocalPlayerIndex() >= 0) {
        // The emote toggle and its panel belong to the local player's entry: none without one.
        if (const BattlePlayerEntry* own = state->player(state->getLocalPlayerIndex())) {
            emoteToggleButton = std::make_unique<GameButton>(); // its clip is attached with the emote controls
            controlsRoot.addChild(emoteToggleButton.get());
            buildEmoteControls(own->emotesMuted);
        }
        // A game button for its lock (dimmed, with the reason); its touches still go through the controls.
        gadgetButton = std::make_unique<GameButton>();
        controlsRoot.addChild(gadgetButton.get());
        gadgetButton->setInteractive(false);
        // The button is built and placed even for a player without a gadget and is merely hidden,
        // so a non-null gadgetButton does not mean that there is a gadget to use.
        gadgetButton->setVisible(manager_.playerHasGadget);
        gadgetClip = showExport(layoutFile_, "battle_gadget_button", 0, gadgetButton.get());
        if (gadgetClip != nullptr) {
            // The clip and its parts take no touches: the screen's button test finds the gadget by its place.
            gadgetClip->setInteractive(false);
            gadgetCooldownClip = stopAtStart(gadgetClip->findMovieClip("cooldown"));
            gadgetChargesClip = stopAtStart(gadgetClip->findMovieClip("charges"));
            gadgetChargesField = gadgetChargesClip != nullptr ? gadgetChargesClip->findTextField("text") : nullptr;
            if (gadgetCooldownClip != nullptr) {
                gadgetCooldownClip->setVisible(false); // the cool-down strip shows no time left at the start
            }
            gadgetReadyClip = stopAtStart(gadgetClip->findMovieClip("ready"));
            gadgetFillClip = stopAtStart(gadgetClip->findMovieClip("fill"));
        }
        // The ghost needs its own instance of the export, because its frames are set independently
        // of the live button's cooldown and charges.
        make(editGhostGadget);
        editGhostGadget->setVisible(false);
        editGhostGadgetClip = showExport(layoutFile_, "battle_gadget_button", 0, editGhostGadget.get());
        if (editGhostGadgetClip != nullptr) {
            editGhostGadgetClip->setInteractive(false);
            // The copy shows the button at rest: its cool-down strip at the first frame, its charges at the last.
            if (MovieClip* cooldown = editGhostGadgetClip->findMovieClip("cooldown")) {
                cooldown->gotoAndStop(0);
            }
            if (MovieClip* charges = editGhostGadgetClip->findMovieClip("charges")) {
                // The lower bound of 0 covers a clip that reports no frames, whose last index
                // would otherwise be -1.
                charges->gotoAndStop(std::max(charges->getFrameCount() - 1, 0));
            }
        }
    }
    controlsBuilt_ = true;
    buildLayoutEditPanel();
    // Loading has to follow the creation of the gadget and emote buttons, since it skips a button
    // that is null. The mirror frame is shown afterwards because loading may change the mirrored
    // flag.
    loadSavedLayout(store);
    showMirrorFrame();
    return true;
}

// Data flows one way, from the slot to the sprites. To move a control for good, change its slot
// first, or the next layout pass puts the old place back.
void BattleScreen::applySlot(ControlSlot slot, Sprite* base, Sprite* knob) {
    const ControlPlacement& p = controlLayout.at(slot);
    applyControlLayout(base, knob, p.x, p.y, p.alpha, p.scale);
}

// The first three flags choose which sticks are touched. With useDefaults a chosen slot is
// overwritten completely, scale and alpha included; without it the slot's stored values are merely
// applied again.
void BattleScreen::layoutControls(bool move, bool attack, bool super, bool useDefaults) {
    // The usable size and the default layout's revision are recorded on every call, whichever
    // sticks are chosen, as the conditions this placement was made under.
    layoutReferenceSize[0] = usableWidth;
    layoutReferenceSize[1] = usableHeight;
    layoutReferenceSize[2] = static_cast<float>(controlLayoutRevision());
    const float r = ControlSizes::radius(sizes.controlScale);
    const float u = usableWidth;
    const float v = usableHeight;
    const float shift = hasSideMargin ? kWideShift : 0.0f;
    auto place = [&](bool selected, ControlSlot slot, float x, float y, Sprite* base, Sprite* knob) {
        if (!selected) {
            return;
        }
        if (useDefaults) {
            controlLayout.at(slot) = {x, y, sizes.controlScale, 1.0f};
        }
        applySlot(slot, base, knob);
    };
    // With a radius of 80, no inset and no side margin, the move stick lands at x = 80 + 50 = 130
    // and y = v - 96 - 32 = v - 128. The left inset is subtracted, which moves the stick out
    // towards the screen edge, while the shift moves it inwards.
    place(move, ControlSlot::kMove, r + r / 1.6f - leftInsetUnits + shift, v - 1.2f * r - r / 2.5f,
          moveStickBase.get(), moveStickKnob.get());
    // The same idea from the right: with a radius of 84, no inset and no margin, x is u - 84 - 24
    // - 42 = u - 150. Here the inset is added and the shift subtracted, because outwards now means
    // a larger x.
    place(attack, ControlSlot::kAttack, rightInsetUnits + u - r - r / 3.5f - shift - r / 2.0f,
          v - 1.9f * r - r / 1.5f, attackStickBase.get(), attackStickKnob.get());
    // The offsets already contain the right inset and the side shift, so neither is applied again.
    place(super, ControlSlot::kSuper, u - superStickOffset[0], v - superStickOffset[1], superStickBase.get(),
          superStickKnob.get());
}

// The place is derived from the super stick's slot, so that slot must be final before this runs.
// With a radius of 50 and the super stick at 800, 600, the gadget goes to 860, 650.
void BattleScreen::placeGadgetDefault() {
    if (gadgetButton == nullptr) {
        return;
    }
    const float r = ControlSizes::radius(sizes.controlScale);
    const ControlPlacement& superKnob = controlLayout.at(ControlSlot::kSuper);
    ControlPlacement& gadget = controlLayout.at(ControlSlot::kGadget);
    gadget = {superKnob.x + r * 1.2f, superKnob.y + r, sizes.controlScale, 1.0f};
    // The factor 1.5 is applied only when drawing. The slot keeps the plain scale, so it can be
    // saved, clamped and multiplied again on loading without growing each time.
    applyControlLayout(gadgetButton.get(), nullptr, gadget.x, gadget.y, 1.0f, 1.5f * gadget.scale);
}

// The place is derived from the attack stick's slot, which must therefore be settled first. The
// emote panel is laid out last because it belongs to the toggle placed here.
void BattleScreen::placeEmoteToggleDefault() {
    if (emoteToggleButton == nullptr) {
        return;
    }
    ControlPlacement& toggle = controlLayout.at(ControlSlot::kEmote);
    toggle.scale = sizes.emoteToggleScale;
    const float shownScale = 1.3f * toggle.scale;
    const ControlPlacement& attackKnob = controlLayout.at(ControlSlot::kAttack);
    const float ra = ControlSizes::radius(attackKnob.scale);
    const float r = ControlSizes::radius(sizes.controlScale);
    // The toggle sits at mid-height unless the attack stick is too high for that. At a height of
    // 768 and a radius of 50, an attack stick at y 600 allows 525, so 384 is used; one at y 400
    // pushes the toggle up to 325.
    toggle.y = std::min(usableHeight * 0.5f, attackKnob.y - 1.5f * r);
    toggle.alpha = 0.4f;
    emoteToggleButton->setScale(shownScale); // measured at the scale it is shown at
    float w = 0.0f, h = 0.0f;
    emoteToggleSize(w, h);
    // This lines up the toggle's right edge with the attack stick's. With the stick at x 900, a
    // radius of 50 and a toggle 40 wide, the centre is 930 and both edges are at 950.
    toggle.x = attackKnob.x + ra - w / 2.0f;
    applyControlLayout(emoteToggleButton.get(), nullptr, toggle.x, toggle.y, toggle.alpha, shownScale);
    layoutEmotePanel();
}

// Returns true when a saved layout was taken over, even if single controls in it had to fall back
// to their defaults, and false when everything was placed by default.
bool BattleScreen::loadSavedLayout(const SavedLayoutStore& store) {
    savedLayoutUsed = false;
    const ClientBattleState* state = manager_.state();
    // Battle type 5 ignores the player's saved layout and does not even read it, so it starts from
    // the default places.
    const bool guided = state != nullptr && state->battleType == 5;
    const SavedControlLayout saved = guided ? SavedControlLayout() : readSavedLayout(store);
    // The sizes are compared exactly. A layout saved at another size is accepted only when the
    // device identity matches, and an empty identity never counts as a match. Without a saved
    // screen size neither test can pass.
    const bool sameScreen = saved.screenSize.has_value() && saved.screenSize->x == usableWidth &&
                            saved.screenSize->y == usableHeight;
    const bool sameDevice = saved.screenSize.has_value() && saved.deviceIdentity.length() > 0 &&
                            saved.deviceIdentity == currentDeviceIdentity();
    if (guided || !(sameScreen || sameDevice)) {
        // The order matters: the gadget is placed from the super slot and the emote toggle from
        // the attack slot, so the sticks come first.
        layoutControls(true, true, true, true);
        placeGadgetDefault();
        placeEmoteToggleDefault();
        return false;
    }
    savedLayoutUsed = true;
    // A well-formed position off the usable area would leave its control out of reach: it counts as unsound.
    SavedControlLayout sound = saved;
    for (std::optional<SavedPoint>& at : sound.positions) {
        // The borders are inclusive, so a control whose centre lies exactly on an edge keeps its
        // place. Dropping the position sends that one control to its default below.
        if (at && (at->x < 0.0f || at->x > usableWidth || at->y < 0.0f || at->y > usableHeight)) {
            at.reset();
        }
    }
    // Only the flag is restored. The saved positions were written from slots that mirrorLayout had
    // already flipped, so flipping them here would undo the mirroring.
    controlLayout.mirrored = saved.mirrored;
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        // A layout from another screen may hold scales outside this screen's limits: with limits
        // of 0.8 and 1.4, a saved 2.0 becomes 1.4. A control that later falls back to its default
        // loses this scale too, because the default functions write their own.
        controlLayout.slots[i].scale = std::clamp(saved.scales[i], sizes.minControlScale, sizes.maxControlScale);
    }
    // Slots 0 to 2 are move, attack and super. Laying them out one at a time lets a stick with a
    // lost position take its default while the others keep their saved places.
    for (int32_t i = 0; i < 3; ++i) {
        const bool move = i == 0, attack = i == 1, super = i == 2;
        if (sound.positions[i].has_value()) {
            controlLayout.slots[i].x = sound.positions[i]->x;
            controlLayout.slots[i].y = sound.positions[i]->y;
            layoutControls(move, attack, super, false);
        } else {
            layoutControls(move, attack, super, true);
        }
    }
    if (gadgetButton != nullptr) {
        ControlPlacement& gadget = controlLayout.at(ControlSlot::kGadget);
        // This runs after the sticks because the fallback measures from the super slot, which by
        // now holds its saved or default place.
        if (const auto& at = sound.positions[static_cast<int32_t>(ControlSlot::kGadget)]) {
            gadget.x = at->x;
            gadget.y = at->y;
            applyControlLayout(gadgetButton.get(), nullptr, gadget.x, gadget.y, gadget.alpha, 1.5f * gadget.scale);
        } else {
            placeGadgetDefault();
        }
    }
    if (emoteToggleButton != nullptr) {
        ControlPlacement& toggle = controlLayout.at(ControlSlot::kEmote);
        if (const auto& at = sound.positions[static_cast<int32_t>(ControlSlot::kEmote)]) {
            toggle.x = at->x;
            toggle.y = at->y;
            toggle.alpha = 0.4f;
            applyControlLayout(emoteToggleButton.get(), nullptr, toggle.x, toggle.y, toggle.alpha, 1.3f * toggle.scale);
            layoutEmotePanel();
        } else {
            placeEmoteToggleDefault();
        }
    }
    return true;
}

bool BattleScreen::saveLayout(const SavedLayoutStore& store) const {
    // The usable size and the device identity are stored with the slots because loadSavedLayout
    // compares both before it accepts the layout.
    return writeSavedLayout(store, controlLayout, usableWidth, usableHeight, currentDeviceIdentity());
}

void BattleScreen::mirrorLayout() {
    controlLayout.mirrored = !controlLayout.mirrored;
    for (ControlSlot slot : {ControlSlot::kMove, ControlSlot::kAttack, ControlSlot::kSuper, ControlSlot::kGadget}) {
        // Each x is reflected about the middle of the usable width: at a width of 1000, 130
        // becomes 870, and a second call brings it back. The emote toggle is not in the list and
        // stays where it is.
        controlLayout.at(slot).x = usableWidth - controlLayout.at(slot).x;
    }
    // The defaults must stay off here, or the positions just reflected would be overwritten.
    layoutControls(true, true, true, false);
    if (gadgetButton != nullptr) {
        gadgetButton->setX(controlLayout.at(ControlSlot::kGadget).x);
    }
    showMirrorFrame();
    clearDraggedControl();
}

// Positions, scales and alphas all return to their defaults, in the order the dependent places
// need. The flag is cleared because the defaults are the unmirrored arrangement. Nothing is stored
// here; that takes a call to saveLayout.
void BattleScreen::resetLayout() {
    layoutControls(true, true, true, true);
    placeGadgetDefault();
    placeEmoteToggleDefault();
    controlLayout.mirrored = false;
    showMirrorFrame();
    clearDraggedControl();
}

int32_t BattleScreen::superMeterFrameFor(int32_t charge, int32_t chargeMax, int32_t frameCount) {
    // A zero maximum is answered here, before it could become a divisor, and a meter of one frame
    // or none has only frame 0 to offer.
    if (frameCount <= 1 || chargeMax == 0) {
        return 0;
    }
    const int64_t last = frameCount - 1;
    // The product is taken in 64 bits so that large values cannot overflow. With 101 frames and a
    // maximum of 1000, a charge of 500 gives frame 50 and 999 gives 99, since the division
    // truncates and the last frame waits for a full charge. A charge of 1200 gives 120 and is
    // limited to 100.
    const int64_t f = chargeMax == -1 ? -(static_cast<int64_t>(charge) * last)
                                      : static_cast<int64_t>(charge) * last / chargeMax;
    // Snapshot values may be anything: the frame stays one of the meter's.
    return static_cast<int32_t>(std::clamp<int64_t>(f, 0, last));
}

void BattleScreen::updateSuperMeterFrames(int32_t charge, int32_t chargeMax) {
    const ClientBattleState* state = manager_.state();
    // Without a local character the meter keeps its last frame, and the changed flag keeps its
    // last value too.
    if (state == nullptr || state->getLocalCharacter() == nullptr) {
        return;
    }
    const int32_t frame = superMeterFrameFor(charge, chargeMax, superMeterFrameCount());
    // The fill and its glow start at the charge's frame.
    for (MovieClip* clip : {superMeterClips[0], superMeterClips[1]}) {
        if (clip != nullptr) {
            // The frame was worked out from the fill's length, so it is limited again for each
            // clip: frame 50 on a glow with 40 frames stops at 39.
            clip->gotoAndStop(std::clamp(frame, 0, std::max(clip->getFrameCount() - 1, 0)));
        }
    }
    // The comparison has to come before the new frame is stored, or it would never report a
    // change.
    superMeterFrameChanged = frame != superMeterFrame;
    superMeterFrame = frame;
    lastSuperCharge = charge;
    superMeterInitialised = true;
}

int32_t BattleScreen::superMeterFrameCount() const {
    const MovieClip* fill = superMeterClips[0];
    // The fallback count keeps the charge-to-frame calculation working when the fill's artwork is
    // missing or empty.
    return fill != nullptr && fill->getFrameCount() > 0 ? fill->getFrameCount() : kSuperMeterFrames;
}

float BattleScreen::gadgetX() const { return gadgetButton != nullptr ? gadgetButton->getX() : 0.0f; }
float BattleScreen::gadgetY() const { return gadgetButton != nullptr ? gadgetButton->getY() : 0.0f; }
float BattleScreen::gadgetTouchRadius() const {
    if (gadgetButton == nullptr) {
        return 0.0f;
    }
    // Half the button's drawn width; the face's size where the button draws nothing (no layout file).
    const QuadRect box = gadgetButton->getBoundsIn(gadgetButton->getParent());
    const float width = box.right - box.left;
    if (width > 0.0f && std::isfinite(width)) {
        return width * 0.5f;
    }
    // The constant is an unscaled size, so the button's scale has to be multiplied in here.
    return kGadgetButtonSize * gadgetButton->getScaleX() * 0.5f;
}
float BattleScreen::emoteToggleX() const { return emoteToggleButton != nullptr ? emoteToggleButton->getX() : 0.0f; }
float BattleScreen::emoteToggleY() const { return emoteToggleButton != nullptr ? emoteToggleButton->getY() : 0.0f; }
bool BattleScreen::emoteToggleSize(float& width, float& height) const {
    width = height = 0.0f;
    if (emoteToggleButton == nullptr) {
        return false;
    }
    const QuadRect box = emoteToggleButton->getBoundsIn(emoteToggleButton->getParent());
    width = box.right - box.left;
    height = box.bottom - box.top;
    // The negated comparisons also catch NaN, which fails every ordering test. If either side is
    // unusable both are replaced, so measured and fallback sizes are never mixed.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) {
        width = kEmoteToggleWidth * emoteToggleButton->getScaleX();
        height = kEmoteToggleHeight * emoteToggleButton->getScaleY();
    }
    return true;
}
float BattleScreen::emoteTouchWidth() const {
    float w = 0.0f, h = 0.0f;
    // The touch area is deliberately larger than the drawing: a toggle 40 wide is given 140 for
    // touches, and emoteTouchHeight turns a height of 30 into 75.
    return emoteToggleSize(w, h) ? w * 3.5f : 0.0f;
}
float BattleScreen::emoteTouchHeight() const {
    float w = 0.0f, h = 0.0f;
    return emoteToggleSize(w, h) ? h * 2.5f : 0.0f;
}

void BattleScreen::resetSeekPanelIdle() {
    const ClientBattleState* state = manager_.state();
    // Only viewer kind 2 has its idle time restarted; for the others the call does nothing.
    if (state != nullptr && state->viewerKind == 2) {
        seekPanelIdleTime = 0.0f;
    }
}

void BattleScreen::copyToControls(ControlsLayout& controls) const {
    // When no controls were built, the caller's layout keeps the values it came with.
    if (!controlsBuilt_) {
        return;
    }
    auto copy = [&](ControlSlot slot, float (&to)[2]) {
        to[0] = controlLayout.at(slot).x;
        to[1] = controlLayout.at(slot).y;
    };
    copy(ControlSlot::kMove, controls.moveStick);
    copy(ControlSlot::kAttack, controls.attackStick);
    copy(ControlSlot::kSuper, controls.superStick);
    copy(ControlSlot::kGadget, controls.gadgetButton);
    copy(ControlSlot::kEmote, controls.emoteToggle);
    controls.controlSize = ControlSizes::kControlSize;
    controls.controlScale = sizes.controlScale;
    controls.moveScale = controlLayout.at(ControlSlot::kMove).scale;
    controls.attackScale = controlLayout.at(ControlSlot::kAttack).scale;
    controls.superScale = controlLayout.at(ControlSlot::kSuper).scale;
    controls.layoutMirrored = controlLayout.mirrored;
    // The touch sizes are written only for buttons that exist. Otherwise the queries would return
    // 0 and overwrite what the caller already had.
    if (gadgetButton != nullptr) {
        controls.gadgetTouchRadius = gadgetTouchRadius();
    }
    if (emoteToggleButton != nullptr) {
        controls.emoteTouchWidth = emoteTouchWidth();
        controls.emoteTouchHeight = emoteTouchHeight();
    }
}

String BattleScreen::describeControls() const {
    if (!controlsBuilt_) {
        return String("none (watching)");
    }
    static const char* const names[kControlSlotCount] = {"move", "attack", "super", "gadget", "emote"};
    String line = String::format("scale %.2f (%.2f..%.2f), %s%s layout", sizes.controlScale, sizes.minControlScale,
                                 sizes.maxControlScale, savedLayoutUsed ? "saved" : "default",
                                 controlLayout.mirrored ? " mirrored" : "");
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        // Slots 3 and 4 are the gadget and the emote toggle, which are listed only when their
        // buttons were built. The names array must keep the order of the slots.
        const bool present = (i != 3 || gadgetButton != nullptr) && (i != 4 || emoteToggleButton != nullptr);
        if (present) {
            line += String::format("; %s at %.0f,%.0f", names[i], controlLayout.slots[i].x, controlLayout.slots[i].y);
        }
    }
    return line;
}

String BattleScreen::describeControlClips() const {
    if (!controlsBuilt_) {
        return String("none (watching)");
    }
    int32_t clips = 0;
    String frames;
    for (const MovieClip* clip : {moveStickBaseClip.get(), moveStickKnobClip.get(), attackStickBaseClip.get(),
                                  attackStickKnobClip.get(), superStickKnobClip.get()}) {
        if (clip != nullptr) {
            // The count doubles as the separator test, so a missing clip leaves no stray space in
            // the list.
            frames += String::format("%s%d", clips == 0 ? "" : " ", clip->getCurrentFrame());
            ++clips;
        }
    }
    // Both markers have to exist and be invisible, so a missing one gives the same text as a
    // visible one.
    const bool markersHidden = attackKnobMarker != nullptr && !attackKnobMarker->isVisible() && localMarker != nullptr &&
                               !localMarker->isVisible();
    // The c_str() pointers of the nested format calls stay valid because their temporary strings
    // live until the end of this whole return expression. Keeping such a pointer in a variable
    // beforehand would leave it dangling.
    return String::format("%d stick clips at frames [%s], markers %s, gadget %s, %s", clips, frames.c_str(),
                          markersHidden ? "hidden" : "missing or shown",
                          gadgetClip == nullptr ? "none"
                          : gadgetCooldownClip != nullptr && gadgetChargesClip != nullptr
                              ? String::format("clip with cooldown to frame %d", gadgetCooldownClip->getRangeEnd()).c_str()
                              : "clip without its parts",
                          controlsRoot.getParent() == &layer ? "drawn with the screen" : "not drawn") +
           (superMeter == nullptr
                ? String(", no super meter")
                : String::format(", super meter \"%s\" with its fill at frame %d, %s", superMeterShownLabel.c_str(),
                                 superMeterClips[0] != nullptr ? superMeterClips[0]->getCurrentFrame() : -1,
                                 superMeterPanel != 0 ? String::format("the kind %d panel", superMeterPanel).c_str()
                                                      : "no kind panel")) +
           (aimMarker != nullptr && aimMarker->getParent() != nullptr && aimMarker->content() == aimMarkerClip.get()
                ? String(", aim marker anchored over the arena view")
                : String(", no aim marker in the arena"));
}

} // namespace ql
