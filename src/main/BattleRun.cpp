/*
 * Runs one battle on this machine from a data folder and prints what it did as lines of counts.
 * runBattle loads the tables and then either simulates the battle with no view or hands it to
 * playInBattleMode, which feeds frames of 50 ms to the mode manager. In that loop the script's
 * touches go in before a frame's update, and the pictures and messages are taken after it.
 * BattleViewDrawing renders chosen frames offscreen and counts the pixels that models and bars
 * change. Teardown order matters: the view's device resources go first, then the battle mode,
 * popups, tables and loaded files, and the device last.
 */
#include "main/BattleRun.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <algorithm>
#include <cstdlib>

#include <memory>
#include <vector>

#include "app/ModeManager.h"
#include "main/ClearedFrame.h"
#include "battle_view/view/TileMapView.h"
#include "battle_view/model/AnimatedModelView.h"
#include "assets/TextureLoader.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/ControlModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "scene3d/CombinedMesh.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/ControlLayout.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleResources.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/ObjectVisuals.h"
#include "battle_view/state/BattleScreen.h"
#include "ui/TextField.h"
#include "ui/StatWidgets.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/VisionMaskLayer.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/Minimap.h"
#include "app/ResourceFileSet.h"
#include "ui/RewardClips.h"
#include "app/SoundManager.h"
#include "battle/Battle.h"
#include "battle/TileMap.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/ScreenMetrics.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "battle_view/state/DeviceBattleSetup.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "ui/TextureResources.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSelection.h"
#include "data/GameData.h"
#include "data/SelectedGameData.h"
#include "data/ResourceLoader.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "effects/EffectLibrary.h"
#include "main/ParticleLibraryStart.h"
#include "files/VirtualFileSystem.h"
#include "scene3d/SceneOffscreenPass.h"
#include "ui/ClipSlot.h"
#include "views3d/BattleSceneView.h"
#include "views3d/MeshLayer.h"
#include "views3d/ModelCards.h"
#include "views3d/WorldView.h"
#include "models/ModelPayload.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "shell/Screenshot.h"
#include "render/device/ql3dContext.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "render/BatchRenderer.h"
#include "ui/StageRenderer.h"

namespace {

// The client's player, as fingers on the screen: the movement stick (left half) is held and dragged
// toward the nearest enemy character of the shown set (lifted every eighth turn); every other turn a tap on the attack stick fires
// the auto-aimed attack, and when the HUD shows the super ready the super stick is dragged toward the enemy
// and let go. The touches go through the battle mode to the battle manager's controls, which queue the
// inputs. False when nothing is shown yet or no enemy is seen.
struct TouchScript {
    // The ids tell simultaneous touches apart. Finger 1 can stay down over several turns while
    // finger 2 works the attack or super stick and finger 3 taps buttons in the same turn. A new
    // scripted gesture that overlaps one of these needs an id of its own, or its events would be
    // taken for the other finger's.
    static constexpr int kMoveFinger = 1;
    static constexpr int kAttackFinger = 2;
    static constexpr int kButtonFinger = 3;
    // Carries the movement finger's state from one steer call to the next: set as the finger
    // lands, cleared as it lifts. Without it a second landing would be sent for a finger that is
    // already down.
    bool moveHeld = false;
    // Counts the turns that ran to the end of steer, from 0. A call that returns false does not
    // count, so the schedule built on it (lifts, attacks, emotes, gadget) waits while there is
    // nobody to steer toward.
    int turns = 0;
    // Counts landings, not events: a press that is dragged and let go is one touch, and so is a
    // tap. The drags and lifts of a held movement finger add nothing.
    int touches = 0;
    int aimStepTaps = 0; // taps tried at a guide step that teaches aiming (the first is refused and told)
};

// Fills in the id and the position; the other members of the event stay as its construction leaves
// them. The same helper serves landings, drags and lifts, because the kind of touch is given by
// the function the event is passed to.
ql::TouchEvent touchAt(int id, float x, float y) {
    ql::TouchEvent event;
    event.touchId = id;
    event.x = x;
    event.y = y;
    return event;
}

// Plays one turn of the script. A false return comes before anything is sent or counted, so a
// movement finger already down stays where it was and the script resumes at the same turn later.
// battleState and its currentSet must exist, since they are read before the mode is asked whether
// it is ready. supers is raised once for each press of the super stick.
bool steer(ql::ModeManager& modes, ql::BattleMode& mode, TouchScript& script, int& supers) {
    const ql::ClientBattleState& state = *mode.battleState;
    const ql::ObjectSet& shown = *state.currentSet;
    const ql::ClientBattleObject* own = shown.find(shown.ownObjectId);
    // An own object id of 0 means that the shown set names no own character, so it is refused even
    // if a lookup found something. The controller is needed too, because the stick positions and
    // the mirrored view are read from it further down.
    if (own == nullptr || shown.ownObjectId == 0 || !mode.isReady() || mode.controller == nullptr) {
        return false;
    }
    const ql::ClientBattleObject* target = nullptr;
    // Starting at the largest 64-bit value lets the first enemy that passes the filter become the
    // target without a special case. The strict comparison below keeps the earlier object when two
    // stand equally far away, so the choice follows the order of the set.
    int64_t best = INT64_MAX;
    for (const auto& object : shown.objects) {
        if (object->kind() != ql::ClientBattleObject::kCharacter || object->team == own->team || !object->isAlive()) {
            continue;
        }
        // The coordinates are widened before they are subtracted and squared. A difference of
        // 50,000 units squares to 2,500,000,000, which no longer fits a 32-bit int. Squared
        // distances order the enemies as the real ones would, so no root is needed in the search.
        const int64_t dx = int64_t{object->x} - own->x, dy = int64_t{object->y} - own->y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            target = object.get();
        }
    }
    if (target == nullptr) {
        return false;
    }
    const ql::ControlsLayout& layout = mode.controller->controls.layout;
    const float dx = static_cast<float>(target->x - own->x), dy = static_cast<float>(target->y - own->y);
    // The length is kept at 1 or more, so that an enemy standing exactly on the own character
    // gives no division by zero. dx and dy are then both 0, the drag comes out as 0,0 and the
    // finger stays where it landed.
    const float length = std::max(std::hypot(dx, dy), 1.0f);
    // Seen from the far end, the screen shows the arena turned round: the finger drags the other way.
    const float side = mode.controller->mirroredView ? -1.0f : 1.0f;
    // Scales the direction to a drag of 100 pixels whatever the distance. An enemy 300 units east
    // and 400 south has length 500, which gives 60,80; with the mirrored view the same enemy gives
    // -60,-80.
    const float ux = side * dx / length * 100.0f, uy = side * dy / length * 100.0f;
    // The movement finger lands in the middle of the left half and drags 100 px toward the enemy.
    const float moveX = layout.screenWidth * 0.25f, moveY = layout.screenHeight * 0.5f;
    // The finger lands only when it is not already down: on the first turn and on the turn after
    // each lift. The drag that follows is sent in the same turn, so a landing turn steers like the
    // others.
    if (!script.moveHeld) {
        modes.onTouchBeganAt(touchAt(TouchScript::kMoveFinger, moveX, moveY));
        script.moveHeld = true;
        ++script.touches;
    }
    // Sent on each steered turn, also while the finger has been down for a while, so that the
    // stick keeps pointing at an enemy that moved or at a new nearest one.
    modes.onTouchMovedAt(touchAt(TouchScript::kMoveFinger, moveX + ux, moveY + uy));
    // Turns count from 0, so the lifts fall on turns 7, 15, 23 and so on. A turn comes every ten
    // frames of 50 ms, which makes a lift every four seconds of battle.
    if (script.turns % 8 == 7) {
        // Every eighth turn the finger lifts (the character walks on a little) and lands again next turn.
        modes.onTouchEndedAt(touchAt(TouchScript::kMoveFinger, moveX + ux, moveY + uy));
        script.moveHeld = false;
    }
    bool superReady = false;
    // The slots are all looked through and one ready super slot is enough. The HUD's own state
    // decides here, not the battle's, so the script presses the super stick when a player looking
    // at the screen would.
    for (const ql::AbilityHudSlot& slot : mode.abilityHud.slots()) {
        superReady = superReady || (slot.isSuper && slot.ready);
    }
    if (superReady) {
        // The super stick: dragged toward the enemy, held for a frame so the aim takes, let go next turn.
        const float sx = layout.superStick[0], sy = layout.superStick[1];
        // The super takes the place of this turn's attack, because both use the attack finger and
        // it can hold one stick at a time. No lift is sent here: releaseSuper sends it before the
        // update of the following frame, so exactly one update sees the stick held and aimed.
        modes.onTouchBeganAt(touchAt(TouchScript::kAttackFinger, sx, sy));
        modes.onTouchMovedAt(touchAt(TouchScript::kAttackFinger, sx + ux, sy + uy));
        ++supers;
        ++script.touches;
    } else if (script.turns % 2 == 0) {
        // Reached on even turns without a ready super, so at most one attack press a second (two
        // turns of ten 50 ms frames). The landing is the same for a tap and for a drag; what
        // follows it makes the difference.
        const float ax = layout.attackStick[0], ay = layout.attackStick[1];
        modes.onTouchBeganAt(touchAt(TouchScript::kAttackFinger, ax, ay));
        // Chooses between a tap and an aimed drag at a guide step that teaches aiming. While the
        // guide refuses attacks the || is decided by its left side and the counter does not move:
        // the stick is dragged. Once attacks are allowed, the first visit compares 0 > 0 and taps,
        // leaving the counter at 1; the next compares 1 > 0 and drags. A dragged stick stays down
        // until releaseSuper lets it go.
        if (mode.controller->isAtAimGuideStep() && (!mode.controller->guideAllowsAttack() || script.aimStepTaps++ > 0)) {
            // The guide teaches aiming (it refused the first tap): the attack stick is dragged toward the
            // enemy and let go next frame.
            modes.onTouchMovedAt(touchAt(TouchScript::kAttackFinger, ax + ux, ay + uy));
        } else {
            modes.onTouchEndedAt(touchAt(TouchScript::kAttackFinger, ax, ay)); // a tap: the auto-aimed attack
        }
        ++script.touches;
    }
    // Falls on turns 20, 60, 100 and so on, 20 seconds of battle apart. The button finger is used,
    // so neither the movement finger nor a stick held by the attack finger is disturbed by the
    // taps.
    if (script.turns % 40 == 20 && mode.controller->battleScreen != nullptr) {
        // Now and then the emote toggle is tapped and one of the panel's emotes after it.
        const ql::BattleScreen& screen = *mode.controller->battleScreen;
        const ql::DisplayObject* toggle = screen.getEmoteToggle();
        // Walks through the first five buttons of the panel, one per visit: turn 20 gives 0, turn
        // 60 gives 1, turn 180 gives 4 and turn 220 starts again at 0. The index is compared with
        // the panel's size below, since the panel may hold fewer.
        const size_t pick = static_cast<size_t>(script.turns / 40) % 5;
        if (toggle != nullptr && pick < screen.emoteButtons.size()) {
            // A landing and a lift at one point with no frame between them, counted as a single
            // touch. It captures by reference, so it raises the script's own counter.
            auto tap = [&](float x, float y) {
                modes.onTouchBeganAt(touchAt(TouchScript::kButtonFinger, x, y));
                modes.onTouchEndedAt(touchAt(TouchScript::kButtonFinger, x, y));
                ++script.touches;
            };
            // The toggle is tapped before the emote, because the emote is a button of the panel
            // that the toggle opens. The positions of the display objects serve directly as touch
            // positions.
            tap(toggle->getX(), toggle->getY());
            const ql::DisplayObject& emote = *screen.emoteButtons[pick].sprite;
            tap(emote.getX(), emote.getY());
            // A character with pins puts one down every other time: the panel again, then a pin.
            const size_t pin = 5 + static_cast<size_t>(script.turns / 80) % 5;
            // Turn 20 gives 20 / 40 = 0, an even visit, and pin 5; turn 60 is odd and puts down
            // none; turn 100 gives pin 6 and turn 180 pin 7. The tag test makes sure that the
            // button at that index really is one of the pin slots, since the list's length alone
            // does not tell what kind of button stands there.
            if ((script.turns / 40) % 2 == 0 && pin < screen.emoteButtons.size() &&
                screen.emoteButtons[pin].tag >= ql::BattleScreen::kFirstPinButton &&
                screen.emoteButtons[pin].tag < ql::BattleScreen::kFirstPinButton + ql::BattleScreen::kPinSlots) {
                if (!screen.emotePanelOpen) {
                    tap(toggle->getX(), toggle->getY());
                }
                tap(screen.emoteButtons[pin].sprite->getX(), screen.emoteButtons[pin].sprite->getY());
            }
        }
    }
    // Ten turns after the emote visit (turns 30, 70, 110), so the two scripts that share the
    // button finger do not meet in one turn.
    if (script.turns % 40 == 30 && mode.controller->battleScreen != nullptr) {
        // Now and then the gadget, when the own player's is charged: a tap on its button.
        const ql::BattleScreen& screen = *mode.controller->battleScreen;
        const ql::BattlePlayerEntry* self = state.player(state.getLocalPlayerIndex());
        // The local index may name no entry, hence the null test. The charge is read from the
        // player's entry and not from the button's look, and an uncharged gadget skips the tap
        // until the next visit 40 turns later.
        if (self != nullptr && self->specialCharged() && screen.gadgetButton != nullptr) {
            modes.onTouchBeganAt(touchAt(TouchScript::kButtonFinger, screen.gadgetX(), screen.gadgetY()));
            modes.onTouchEndedAt(touchAt(TouchScript::kButtonFinger, screen.gadgetX(), screen.gadgetY()));
            ++script.touches;
        }
    }
    // Advanced last, so that all the schedule tests of one call see the same turn number.
    ++script.turns;
    return true;
}

// Lets go of a super held since the last turn (after a frame has aimed it).
void releaseSuper(ql::BattleMode& mode) {
    // The super stick, or the attack stick dragged to aim (a tap has let go already).
    if (mode.controller != nullptr && (mode.controller->controls.superActive || mode.controller->controls.aimingActive)) {
        // The lift is sent for the id and position that the controls themselves hold for their
        // second touch. Ending at the stored position keeps the aim as it was; a lift at any other
        // point would change the direction in the moment of firing. It goes straight to the battle
        // mode and is not counted among the script's touches.
        const ql::BattleControls& controls = mode.controller->controls;
        mode.onTouchEndedAt(touchAt(controls.secondTouchId, controls.secondTouchPosition[0], controls.secondTouchPosition[1]));
    }
}

// The battle view drawn on the OpenGL ES device into an offscreen target: every tenth frame, through the
// game's stage renderer; the last frame is read back.
class BattleViewDrawing {
public:
    // A view of width x height pixels (the --size of the run).
    BattleViewDrawing(int width, int height) : width_(width), height_(height) {}

    // Makes the device, the renderer on it and the target, in that order. False has two causes
    // that the caller tells apart with hasDevice: no device at all, or a device that refused a
    // target of this size. What was already made is left for the destructor.
    bool open() {
        ql::SurfaceConfig config;
        config.allowedGraphicsApi = ql::GraphicsApi::kGles3;
        device_ = ql::createGlContext(config);
        if (device_ == nullptr) {
            return false;
        }
        // As the client's device choice does: the first device becomes the current one, on which the
        // battle's load batch makes the textures it loads.
        if (ql::currentDevice() == nullptr) ql::setCurrentDevice(device_);
        renderer_ = std::make_unique<ql::StageRenderer>(device_);
        // The format is what the reading back relies on: four bytes a pixel, so width_ * 4 bytes a
        // row. A change of the colour format would have to change readFrame and the pixel loops
        // with it. Depth and stencil are part of the target because the 3-D world is depth tested.
        target_ = device_->createRenderTarget(width_, height_, ql::PixelFormat::kRgba8, ql::PixelFormat::kDepth24Stencil8,
                                              2, 0, 1);
        return target_ != nullptr;
    }
    // Whether open() made the device (it may still have refused the target's size).
    bool hasDevice() const { return device_ != nullptr; }
    // The renderer the battle's frames find current while they update (the models draw their clip
    // textures through it as they are made).
    ql::BatchRenderer* batches() { return renderer_ != nullptr ? &renderer_->batches() : nullptr; }
    // The renderer and the target were made on the device, so they are dropped while it still
    // runs; shutdown comes last. Without a device there is nothing to undo.
    ~BattleViewDrawing() {
        if (device_ != nullptr) {
            renderer_.reset();
            target_.reset();
            // Clears the current device only if it is this one. open() leaves a device that was
            // already current in place, and that one must stay current after this object goes.
            if (ql::currentDevice() == device_) ql::setCurrentDevice(nullptr);
            device_->shutdown();
        }
    }

    // Draws the stage, reads it back and measures it. One call can render the stage three times:
    // once for the picture itself, once without the 3-D world and once without the bars. When the
    // reading back fails, the former picture and the former pixel counts stay as they were.
    void draw(ql::ClientBattleManager& manager, float dt) {
        // Done at the first draw and not in open(), since it needs the battle manager, which does
        // not exist yet when the device is opened. The flag keeps the view and the screen from
        // being put into the stage a second time.
        if (!shown_) {
            // The screen laid out at the target's size, as the game instance lays its stage out for its
            // window: the view draws in its pixels (the battle camera and the view's frame take them), the
            // controls' layout holds the stage's units of that screen (what the camera keeps over the arena),
            // and the battle screen above the view, laid out in those units, is scaled by the stage's content
            // scale. The controls stay as the battle made them, so that the battle plays as at any size.
            ql::setScreenSize(width_, height_);
            const ql::ViewMetrics metrics = ql::stageViewMetrics();
            manager.controls.layout.screenWidth = static_cast<float>(metrics.width);
            manager.controls.layout.screenHeight = static_cast<float>(metrics.height);
            manager.showViewIn(stage_.root());
            manager.showScreenIn(stage_.root(), metrics.scale);
            shown_ = true;
        }
        renderStage(dt);
        // Counts the frames drawn for their own sake; the comparison renders of the two checks go
        // through renderStage directly and are not included.
        ++frames_;
        // The aim shows its sector, or for a straight shot its path strip.
        aimFrames_ += manager.view != nullptr &&
                              (manager.view->aimSector.isVisible() || manager.view->aimPathStrips[0].isVisible())
                          ? 1
                          : 0;
        // Copied, not added up, so report prints the values as the last drawn frame left them.
        // They are taken here, before the checks below render the stage again and could change
        // them.
        groundDraws_ = manager.view != nullptr ? manager.view->groundIndicatorsDrawn : 0;
        floorDraws_ = manager.view != nullptr ? manager.view->worldLayer.perspectiveDraws : 0;
        std::vector<uint8_t> pixels;
        if (readFrame(pixels)) {
            lastFrame_ = pixels;
            shownPixels_ = 0;
            // Steps over four bytes a pixel and looks at the first three. A pixel counts as shown
            // when one of its colours is not zero: 0,0,1,255 counts and 0,0,0,255 does not, so
            // alpha alone makes nothing visible and a truly black part of the battle is left out.
            for (size_t i = 0; i < pixels.size(); i += 4) {
                shownPixels_ += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
            }
            // Both checks compare against the picture read just above. Each makes its hidden layer
            // visible again before it returns, so the second still finds the models in place and
            // the next frame is drawn complete.
            checkModelPixels(manager, pixels);
            checkBarPixels(manager, pixels);
        }
    }
    // The lines mix whole-run sums with values of one frame. The model counts belong to the last
    // frame in which a model was drawn, which can be earlier than the last frame of all, because
    // checkModelPixels leaves them alone when there is nothing to compare. Without a drawn frame
    // the numbers print as 0.
    void report() const {
        std::printf("view: %d frames drawn on the OpenGL ES device at %dx%d, %d with the aim shown; the last shows "
                    "the battle in %d of %d pixels\n",
                    frames_, width_, height_, aimFrames_, shownPixels_, width_ * height_);
        std::printf("view: %d ground indicators laid on the floor by the scene's overlay\n", groundDraws_);
        std::printf("view: the arena's floor drawn through the battle camera's perspective in %d draws\n", floorDraws_);
        std::printf("view: character models seen at %d of %d screen places in the last frame with models "
                    "(%d pixels they changed)\n",
                    modelsSeen_, modelPlaces_, modelPixels_);
        std::printf("view: the characters' bars drawn over the arena in %d pixels of the last frame\n", barPixels_);
    }

private:
    // The stage into the target, cleared first (depth too: the 3-D world's models are depth tested).
    void renderStage(float dt) {
        // dt is passed on to the stage's drawing. The checks pass 0 so that time does not move on
        // between the two pictures they compare; otherwise an animation that went a step further
        // would be counted as a model or a bar.
        ql::drawClearedFrame(*device_, target_, [&](const std::shared_ptr<ql::ql3dRenderEncoder>& encoder) {
            renderer_->draw(stage_, encoder, width_, height_, dt);
        });
    }
    // The target's pixels, top row first.
    bool readFrame(std::vector<uint8_t>& pixels) {
        // The buffer is sized and zeroed before the object is tested, so it has the full length
        // even when the function returns false. At 1280x720 that is 3,686,400 bytes. The cast to
        // size_t comes first in the product, so the multiplication is done in the wider type.
        auto* gl = ql::glObjectOf<ql::GlFramebuffer>(target_.get());
        pixels.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        return gl != nullptr && gl->readPixels(0, 0, width_, height_, pixels.data(), pixels.size(), width_ * 4);
    }
    // The same frame drawn again with the 3-D world hidden: a model is seen when pixels of a box over its
    // screen place (its feet to a tile above) differ between the two.
    void checkModelPixels(ql::ClientBattleManager& manager, const std::vector<uint8_t>& withModels) {
        // Leaves before a second render when there is no model to look for. The three model
        // counters keep the values of an earlier frame in that case.
        if (manager.characterModels == nullptr || manager.view == nullptr || manager.view->sceneView == nullptr ||
            manager.characterModels->drawnModels() == 0) {
            return;
        }
        // Taken before the stage is rendered again, so the places belong to the picture that
        // withModels holds.
        const auto places = manager.characterModels->drawnPlaces();
        ql::BattleSceneView& world = *manager.view->sceneView;
        // The world is hidden for exactly one render and shown again before the result is looked
        // at. The early return after a failed reading can therefore not leave it hidden for the
        // frames to come.
        world.setVisible(false);
        renderStage(0.0f);
        world.setVisible(true);
        std::vector<uint8_t> without;
        if (!readFrame(without)) {
            return;
        }
        const ql::Matrix4 projection = manager.view->shownProjection(width_, height_);
        // Reset only now that both pictures are there, so that a failed reading keeps the former
        // result whole instead of leaving zeros.
        modelPlaces_ = 0;
        modelsSeen_ = 0;
        modelPixels_ = 0;
        for (const auto& place : places) {
            // The battle camera's perspective: the screen point after the division by w (none behind the eye).
            const ql::Vector4 clip = projection.transformVector4Copy({place[0], place[1], place[2], 1.0f});
            // Written as a negated comparison so that a w that is not a number is refused as well,
            // since such a comparison is false. A point at or behind the eye has no place on the
            // screen, and dividing by its w would give a mirrored or enormous one.
            if (!(clip.w > 1e-6f)) {
                continue;
            }
            // Maps the range -1..1 to pixels. At 1280x720 a point at 0.5,0.5 after the division
            // lands at x = 1.5 * 0.5 * 1280 = 960 and y = 0.5 * 0.5 * 720 = 180. y is turned over
            // because the read picture starts with its top row.
            const int x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * width_);
            const int y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * height_);
            if (x < 0 || y < 0 || x >= width_ || y >= height_) {
                continue; // off the screen
            }
            // Counted after the tests for the eye and the screen's edges, so the reported share is
            // that of the models whose feet fall inside the picture and not of all the models
            // drawn.
            ++modelPlaces_;
            int changed = 0;
            // The box reaches 40 rows up and 4 down from the feet and 16 columns to each side, at
            // most 33 by 45 pixels. It is clamped to the target: for x = 5 the columns run from 0
            // to 21, so the offsets below stay inside both buffers.
            for (int py = std::max(0, y - 40); py <= std::min(height_ - 1, y + 4); ++py) {
                for (int px = std::max(0, x - 16); px <= std::min(width_ - 1, x + 16); ++px) {
                    // The byte offset of the pixel: full rows, then columns, times four bytes. The
                    // comparison takes three bytes from there, so a difference in alpha alone does
                    // not count as a change.
                    const size_t at = (static_cast<size_t>(py) * width_ + static_cast<size_t>(px)) * 4;
                    changed += std::equal(withModels.begin() + static_cast<long>(at), withModels.begin() + static_cast<long>(at) + 3,
                                          without.begin() + static_cast<long>(at))
                                   ? 0
                                   : 1;
                }
            }
            // One changed pixel is enough for a model to count as seen. The pixel sum is taken per
            // place, so where the boxes of two models standing close together overlap, a pixel is
            // counted once for each.
            modelsSeen_ += changed > 0 ? 1 : 0;
            modelPixels_ += changed;
        }
    }

public:
    // Writes the last frame read back as PNG; false (with the reason) without one or when writing fails.
    bool writeLastFrame(const std::string& path, std::string& error) const {
        // The buffer is empty until a frame has been read back successfully. error is set here for
        // that case and by the PNG writer otherwise, so the caller has a reason to print whenever
        // the result is false.
        if (lastFrame_.empty()) {
            error = "no frame was drawn";
            return false;
        }
        return ql::writePngFile(path, lastFrame_, width_, height_, error);
    }

private:
    // The last picture read back, four bytes a pixel with the top row first, which is the layout
    // the PNG writer is given. Pictures of the comparison renders are not stored here.
    std::vector<uint8_t> lastFrame_;
    // The same frame drawn again without the arena view's bar layer: the pixels that differ are the bars'.
    void checkBarPixels(ql::ClientBattleManager& manager, const std::vector<uint8_t>& withBars) {
        if (manager.view == nullptr) return;
        // The bars have a draw layer of their own in the arena view, so hiding that one sprite
        // takes them away and leaves the rest. If something else were put into this layer, its
        // pixels would be counted as bars too.
        ql::Sprite& bars = manager.view->tileMapView.drawLayer(6, ql::TileMapView::kDepthSorted);
        // As with the models, the layer is visible again before the reading back can fail, so no
        // return leaves the bars hidden.
        bars.setVisible(false);
        renderStage(0.0f);
        bars.setVisible(true);
        std::vector<uint8_t> without;
        if (!readFrame(without)) return;
        barPixels_ = 0;
        // Compares the whole picture, not boxes around characters, since nothing but this layer
        // differs between the two. Both buffers have the same length, so one index serves both;
        // three bytes are compared and alpha is left out.
        for (size_t i = 0; i + 3 < without.size(); i += 4) {
            barPixels_ += std::equal(withBars.begin() + static_cast<long>(i), withBars.begin() + static_cast<long>(i) + 3,
                                     without.begin() + static_cast<long>(i))
                              ? 0
                              : 1;
        }
    }

    // Fixed for the life of the object: the target, the read buffers, the projection and the pixel
    // offsets are all computed from these two, and a change after open() would make them disagree.
    const int width_;
    const int height_;
    // Shared because open() may also make it the current device for code outside this class. The
    // destructor therefore shuts it down explicitly and does not wait for the last holder to let
    // go.
    std::shared_ptr<ql::ql3dContext> device_;
    std::unique_ptr<ql::StageRenderer> renderer_;
    std::shared_ptr<ql::ql3dFramebuffer> target_;
    ql::Stage stage_;
    bool shown_ = false;
    // This and the aim count next to it grow over the whole run; the numbers after them are
    // overwritten, each holding the state of one measured frame.
    int frames_ = 0;
    int aimFrames_ = 0;
    int barPixels_ = 0;
    int groundDraws_ = 0;
    int floorDraws_ = 0;
    int shownPixels_ = 0;
    int modelPlaces_ = 0;
    int modelsSeen_ = 0;
    int modelPixels_ = 0;
};

// Plays the battle through the battle mode, driven by the mode manager's frame loop as the game drives it;
// returns the exit status.
// The view's drawing, when asked for, is opened into `drawing`, which the caller keeps until the battle
// mode and every file loaded on its device are gone.
int playInBattleMode(const ql::LocalBattleOptions& options, const BattleViewOptions& view,
                     std::unique_ptr<BattleViewDrawing>& drawing) {
    // Registered before the switch below, which makes the mode through the factory of its kind.
    ql::BattleMode::registerMode();
    ql::registerClipFileKind(); // the battle mode loads the main clip file at enter
    // Lives until this function returns, and the battle mode reached through it below is used as a
    // plain pointer up to then. That is why the device's resources are released at the end of this
    // function, and why the caller may drop the device only afterwards.
    ql::ModeManager modes;
    // The battle start: the battle mode becomes current at once and its device battle is built.
    modes.setPendingKind(ql::ModeKind::kBattle);
    modes.switchMode();
    // The battle kind's factory is BattleMode's own (registered just above).
    auto* battleMode = static_cast<ql::BattleMode*>(modes.currentBattleMode());
    if (battleMode == nullptr) {
        std::fprintf(stderr, "client: no battle mode\n");
        return 1;
    }
    // The set-up the home would hand over: the skin the own player chose.
    ql::DeviceBattleSetup setup;
    // An empty option leaves the choice open. A given name has to be a row of table 29; an unknown
    // one ends the run with status 2 before a battle is built, so that a misspelt skin does not
    // quietly play with another.
    if (!view.skin.empty()) {
        setup.chosenSkin = ql::DataTables::findInTable(ql::String(view.skin.c_str()), 29, nullptr);
        if (setup.chosenSkin == nullptr) {
            std::fprintf(stderr, "client: no skin row named %s\n", view.skin.c_str());
            return 2;
        }
    }
    // The location chosen for debugging: the arena's tiles and clear colour come from it as the manager
    // starts.
    ql::ClientBattleManager::debugLocationRow = nullptr;
    // The row is a static member, which is why it was cleared just before: a location chosen in an
    // earlier call would otherwise still hold. The cast makes a row of another type count as not
    // found, with the same message and status 2.
    if (!view.location.empty()) {
        ql::ClientBattleManager::debugLocationRow =
            dynamic_cast<const ql::Table47Data*>(ql::DataTables::findInTable(ql::String(view.location.c_str()), 47, nullptr));
        if (ql::ClientBattleManager::debugLocationRow == nullptr) {
            std::fprintf(stderr, "client: no location row named %s\n", view.location.c_str());
            return 2;
        }
    }
    setup.placementScheme = view.placementScheme;
    setup.battleOptions = view.battleOptions;
    // A scenario run repeats itself: the arena's random looks follow its seed too.
    ql::TileMapView::setVariantSeed(options.seed);
    // The skin, the location row, the placement options and the variant seed are in place by now,
    // because the battle is built from them here. The reason for a failure is read from the
    // battle's result, so localBattle has to exist even when the call returns false.
    if (!battleMode->createLocalBattle(options, setup)) {
        std::fprintf(stderr, "client: %s\n", battleMode->localBattle->result.error.c_str());
        return 2;
    }
    // Runs only when a player is steered and an emote, pin or mute option was given; otherwise the
    // entry keeps what the battle made for it. It has to follow createLocalBattle, since it looks
    // into the player entries.
    if (options.humanPlayer >= 0 && (!view.emotes.empty() || !view.pins.empty() || view.emotesMuted)) {
        // The steered player's selected character with the emotes and pins chosen for it.
        const auto human = static_cast<size_t>(options.humanPlayer);
        auto& entries = battleMode->battleState->players;
        // A player number beyond the entries gives null here instead of reading past the end. The
        // names are then still looked up and an unknown one still ends the run, but nothing is
        // applied.
        ql::BattlePlayerEntry* own = human < entries.size() ? entries[human].get() : nullptr;
        ql::PlayerEntry item;
        const ql::GameData* character = own != nullptr ? own->selectedCharacterRow() : nullptr;
        item.characterRow = character != nullptr ? character->getGlobalId() : 0;
        // The list is held through a pointer, so it has to be made before the loop below can
        // append to it. It stays an empty list when only the mute option was given.
        item.rowTable = std::make_unique<std::vector<int32_t>>();
        // Emotes and pins are rows of the same table and go into one list, the emotes first and
        // each group in the order of its options. The first unknown name stops the run with status
        // 2.
        for (const auto* list : {&view.emotes, &view.pins}) {
            for (const std::string& name : *list) {
                const ql::GameData* row = ql::DataTables::findInTable(ql::String(name.c_str()), 53, nullptr);
                if (row == nullptr) {
                    std::fprintf(stderr, "client: no emote or pin row named %s\n", name.c_str());
                    return 2;
                }
                item.rowTable->push_back(row->getGlobalId());
            }
        }
        if (own != nullptr) {
            ql::takeSelectedCharacter(*own, item, view.emotesMuted);
        }
    }
    // The types are written into the client's battle state after the battle was made. Training
    // comes second, so with both options set the 8 replaces the 5, while the guide and training
    // reports still follow their own options.
    if (view.guided) {
        battleMode->battleState->setBattleType(5);
    }
    if (view.training) {
        battleMode->battleState->setBattleType(8);
    }
    if (view.spectate) {
        battleMode->battleState->viewerKind = 1;
    }
    // These switches are global or static, so they are written on each run in both directions and
    // not just when an option asks for it. Otherwise a run without an option would inherit the
    // choice of the run before it.
    ql::setIntroEnabled(!view.noIntro);
    ql::ClientBattleManager::overviewCamera = view.overview;
    ql::setHintsEnabled(!view.noHints);
    if (view.alternativeIntro) {
        // The settings row of the data set, as a server's settings would switch it on.
        ql::DataTable09* settings = ql::DataTable09::getRegistered();
        ql::Table03Data* row = settings != nullptr ? settings->findSetting(ql::String("ALTERNATIVE_BATTLE_INTRO"), false)
                                                   : nullptr;
        if (row == nullptr) {
            std::fprintf(stderr, "client: the data set has no alternative intro setting\n");
            return 1;
        }
        // The loaded row itself is changed, so the setting holds for everything that reads the
        // table until runBattle unloads it. It is set before the first frame, early enough for the
        // intro to find it.
        row->boolValue = true;
    }
    // The recording is made here, before the frame loop and before a device is opened; the frames
    // below then watch it. Without a recording there is nothing to show and the run ends with
    // status 1.
    if (view.replay) {
        if (!battleMode->startReplay()) {
            std::fprintf(stderr, "client: the replay could not be recorded\n");
            return 1;
        }
        std::printf("replay: recorded to tick %d, watched from its start\n", battleMode->battleState->replayEndTick);
    }
    // Opened before the first frame because the files loaded during the frames below make their
    // textures on the current device. A failure is no error of the run: the reason is printed and
    // the battle plays on without pictures.
    if (view.drawOnGl) {
        drawing = std::make_unique<BattleViewDrawing>(view.width, view.height);
        if (!drawing->open()) {
            if (drawing->hasDevice()) {
                std::printf("view: the OpenGL ES device makes no %dx%d target, the view is not drawn\n", view.width,
                            view.height);
            } else {
                std::printf("view: no OpenGL ES driver on this machine, the view is not drawn\n");
            }
            // Dropping the half-opened object runs its destructor, which shuts down a device that
            // refused the target. From here on a non-null drawing means that the view is really
            // drawn, and the code below tests nothing else.
            drawing.reset();
        }
    }
    // A reference and not a copy, because the battle goes on writing to it while the frames run.
    // The lines after the loop read whether it ended, the ticks and the hash from this same
    // object.
    const ql::LocalBattleResult& result = battleMode->localBattle->result;
    std::printf("battle: started mode %d on %s, seed %u, %zu bots, in the battle mode\n", result.gameMode,
                result.map.c_str(), options.seed, static_cast<size_t>(battleMode->deviceBattle()->getPlayerCount()));
    // Frames of 50 ms, run as fast as they run: the mode loads behind the overlay, then each frame steps
    // the battle once. The bound is the battle's length plus the loading and ten seconds.
    constexpr float kFrame = 0.05f;
    // One frame is one tick of 50 ms, so the 400 extra frames are 20 seconds. A tick limit of 3000
    // allows 3400 frames. The limit is widened before the addition, so a very large one cannot
    // overflow an int.
    const long long maxFrames = static_cast<long long>(battleMode->localBattle->tickLimit) + 400;
    float time = 0.0f;
    // These flags let each message out once, in the first frame where its condition holds. The
    // conditions stay true afterwards, so without the flags the lines would repeat in each frame.
    bool announcedReady = false;
    bool announcedPlaying = false;
    bool announcedHud = false;
    bool announcedObjectives = false;
    TouchScript script;
    int supersGiven = 0;
    int heldBack = 0;
    // -1 means that the guide has not opened the control yet. Zero would not do, since it can be a
    // real tick.
    int attackOpenTick = -1;
    int superOpenTick = -1;
    int watchedCount = 0;
    int editStep = 0;        // a training battle: the layout-editing taps made
    // Doubles as the mark of an unreported tap: -1 when there is nothing to tell, otherwise the
    // screen's press count from just before the tap, with which the next frame sees whether the
    // press was taken.
    int editPressesBefore = -1;
    int freeCameraStep = 0; // a watched battle: 1 the free camera taken, 2 dragged, 3 given back
    float freeCameraFrom[2] = {0.0f, 0.0f};
    int replayStep = 0; // a replay: 1 the forward seek pressed, 2 shown, 3 the back seek pressed, 4 shown
    // The mode's count of answered seeks at the moment of the tap. A larger count later means that
    // this seek was answered and not merely an earlier one.
    int replayAnswered = 0;
    bool sideReported = false;
    // Ends when the mode has finished or the bound is reached. The bound keeps a battle that hangs
    // in loading from running forever; the status computed after the loop tells the two endings
    // apart.
    for (long long frame = 0; frame < maxFrames && !battleMode->isFinished(); ++frame) {
        // While the mode loads the battle's files (its model files import on the loader's threads), each
        // frame waits for them, so that the loading takes the same frames however busy the machine is.
        if (battleMode->state == 4 && battleMode->loadBatch != nullptr) {
            battleMode->loadBatch->startAndWait();
        }
        time += kFrame;
        // Frames 1, 11, 21 let go of what frames 0, 10, 20 pressed. The lift goes in before this
        // frame's update, so the update of the pressing frame is the one that aims. The two
        // remainders differ, so a press and its release do not share a frame.
        if (options.humanPlayer >= 0 && frame % 10 == 1) {
            releaseSuper(*battleMode);
        }
        if (options.humanPlayer >= 0 && frame % 10 == 0) {
            // While the guide keeps the attack closed the attack taps are refused.
            if (steer(modes, *battleMode, script, supersGiven) && battleMode->controller != nullptr &&
                !battleMode->controller->guideAllowsAttack()) {
                // One for each turn steered while the guide keeps the attack closed, whichever
                // sticks that turn touched. Turns in which steer found nobody to steer toward are
                // left out by the first condition.
                ++heldBack;
            }
        }
        // The renderer is current just for the update, where models are made and draw their clip
        // textures. Push and pop test the same pointer, which does not change in between, so they
        // stay paired.
        if (drawing != nullptr) ql::pushCurrentBatchRenderer(drawing->batches());
        // The touches sent above become part of this frame's step. Touches sent further down in
        // the loop come after it and take effect with the next update, which is why their results
        // are reported a frame later.
        modes.update(time, kFrame);
        if (drawing != nullptr) ql::popCurrentBatchRenderer();
        ql::SoundManager::instance().update(kFrame); // the game instance's sound frame: delayed sounds come due
        ql::finishPendingModelPoses(); // as the game instance does after the modes, before drawing
        // Follows the update, the sounds and the finished poses, so the picture shows a complete
        // frame. The remainder is the one on which steer presses: a super or an aimed attack is
        // still held here and is let go in the next frame, so the drawn frames are the ones in
        // which an aim can be seen.
        if (drawing != nullptr && battleMode->controller != nullptr && battleMode->isReady() && frame % 10 == 0) {
            drawing->draw(*battleMode->controller, kFrame);
        }
        // Fetched anew in each frame and null until the mode has made its battle manager, so the
        // blocks below test it or the controller before use.
        const ql::ClientBattleManager* manager = battleMode->controller.get();
        if (view.guided && manager != nullptr) {
            // The negative tick is tested first, so the guide is asked only until the answer has
            // been reported. Attack and super are followed separately because they may open at
            // different ticks.
            if (attackOpenTick < 0 && manager->guideAllowsAttack()) {
                attackOpenTick = battleMode->battleState->displayTick;
                std::printf("guide: the attack opens at tick %d\n", attackOpenTick);
            }
            if (superOpenTick < 0 && manager->guideAllowsSuper()) {
                superOpenTick = battleMode->battleState->displayTick;
                std::printf("guide: the super opens at tick %d\n", superOpenTick);
            }
        }
        // A watching viewer lets go of the battle once with a touch, drags the free camera and goes back.
        if (view.spectate && battleMode->controller != nullptr && battleMode->battleState->playing) {
            ql::ClientBattleManager& watching = *battleMode->controller;
            // Tries on frames 50, 150, 250 and so on. The step moves on only if the touch really
            // switched the following camera off; otherwise it stays 0 and the next try comes 100
            // frames later.
            if (freeCameraStep == 0 && frame % 100 == 50) {
                modes.onTouchBeganAt(touchAt(TouchScript::kMoveFinger, 500.0f, 300.0f));
                freeCameraStep = watching.followCamera ? 0 : 1;
            } else if (freeCameraStep == 1) {
                // Runs one frame after the touch. The focus is noted before the drag, so the
                // difference printed a frame later is the effect of the drag alone: 500 to 560
                // across and 300 to 340 down.
                freeCameraFrom[0] = watching.cameraFocus[0];
                freeCameraFrom[1] = watching.cameraFocus[1];
                modes.onTouchMovedAt(touchAt(TouchScript::kMoveFinger, 560.0f, 340.0f));
                modes.onTouchEndedAt(touchAt(TouchScript::kMoveFinger, 560.0f, 340.0f));
                freeCameraStep = 2;
            } else if (freeCameraStep == 2) {
                // One update has passed since the drag, so the camera has had a frame to follow
                // it. The toggle afterwards hands the camera back, and step 3 matches no branch,
                // which ends the exercise.
                std::printf("free camera: a touch let go of the battle, a drag of 60,40 pixels moved the view by "
                            "%.0f,%.0f\n",
                            watching.cameraFocus[0] - freeCameraFrom[0], watching.cameraFocus[1] - freeCameraFrom[1]);
                watching.toggleFreeCamera();
                std::printf("free camera: back to following the battle from %.0f,%.0f after %d switches\n",
                            watching.cameraFocus[0], watching.cameraFocus[1], watching.freeCameraToggles);
                freeCameraStep = 3;
            }
        }
        // A training battle's player edits the controls' layout through the screen's buttons, one tap a
        // frame: the edit-layout button, then the panel's mirror button, then its done button; what each tap
        // did is told on the frame after it, once the screen has shown it.
        if (view.training && battleMode->controller != nullptr && battleMode->controller->battleScreen != nullptr &&
            battleMode->battleState->playing && editStep < 4) {
            ql::BattleScreen& editing = *battleMode->controller->battleScreen;
            // Tells the tap of the frame before, ahead of making the next one. editStep was raised
            // when that tap was made, so the name sits at editStep - 1: step 1 reports \"edit
            // layout\" and step 3 \"done\", after which step 4 closes the whole block.
            if (editStep > 0 && editPressesBefore >= 0) {
                const char* names[3] = {"edit layout", "mirror", "done"};
                std::printf("layout editing: tapped %s (%s); editing %s, mirrored %s, panel %s\n", names[editStep - 1],
                            editing.buttonsPressed > editPressesBefore ? "pressed" : "not pressed",
                            editing.isLayoutEditing() ? "on" : "off", editing.controlLayout.mirrored ? "yes" : "no",
                            editing.describeEditPanel().c_str());
                editPressesBefore = -1;
                if (editStep == 3) {
                    editStep = 4;
                }
            }
            // The edit-layout button is a screen button; the mirror and done buttons are the panel's clips,
            // tapped at the middle of what they draw.
            bool found = false;
            float x = 0.0f, y = 0.0f;
            // Waits until the button exists and is visible. If it is not there yet nothing is
            // tapped, the step stays and the next frame looks again; the same holds for the
            // panel's buttons below.
            if (editStep == 0) {
                const ql::BattleScreen::ScreenButton* button = editing.screenButton(ql::BattleScreen::kEditLayoutButton);
                if (button != nullptr && button->sprite->isVisible()) {
                    const ql::QuadRect box = button->sprite->getBounds();
                    x = (box.left + box.right) * 0.5f;
                    y = (box.top + box.bottom) * 0.5f;
                    found = true;
                }
            } else if (editStep < 3 && editing.layoutEditPanel != nullptr && editing.layoutEditPanel->isVisible()) {
                ql::MovieClip* target = editStep == 1 ? editing.mirrorButton : editing.finishEditButton;
                if (target != nullptr) {
                    // The box is measured in the panel's coordinates, so the panel's own position
                    // is added to reach the screen. With the panel at x = 100 and a button from 20
                    // to 60, the tap lands at 140.
                    const ql::QuadRect box = target->getBoundsIn(editing.layoutEditPanel.get());
                    x = editing.layoutEditPanel->getX() + (box.left + box.right) * 0.5f;
                    y = editing.layoutEditPanel->getY() + (box.top + box.bottom) * 0.5f;
                    found = true;
                }
            }
            if (found) {
                // Noted before the tap, since the press may be counted while the touch is handled.
                // Taking it afterwards could make a successful press look like none.
                editPressesBefore = editing.buttonsPressed;
                modes.onTouchBeganAt(touchAt(TouchScript::kAttackFinger, x, y));
                modes.onTouchEndedAt(touchAt(TouchScript::kAttackFinger, x, y));
                ++editStep;
            }
        }
        // A replay's viewer taps the seek panel's +10 s button once the replay has played past tick 300, and
        // its -30 s button once the view shows the tick the first seek reached; each seek is told when the
        // view shows the tick it went to.
        if (view.replay && battleMode->controller != nullptr && battleMode->controller->battleScreen != nullptr &&
            battleMode->battleState->playing) {
            ql::BattleScreen& screen = *battleMode->controller->battleScreen;
            const ql::ClientBattleState& shown = *battleMode->battleState;
            // Names the button this frame wants, or 0 for none. Step 0 waits for tick 300, which
            // is 15 seconds at 20 ticks a second; step 2 asks for the button whose tag lies three
            // higher. During steps 1 and 3 the tag is 0 and the code waits for the answer.
            const int tag = replayStep == 0 && shown.displayTick >= 300 ? ql::BattleScreen::kSeekButtons
                            : replayStep == 2                           ? ql::BattleScreen::kSeekButtons + 3
                                                                        : 0;
            float x = 0.0f, y = 0.0f;
            if (tag != 0 && screen.seekButtonCentre(tag, x, y)) {
                // The step advances only if the screen sent a seek because of this tap. A tap that
                // was not taken changes nothing, and the next frame tries again.
                const int sentBefore = screen.seeksSent;
                modes.onTouchBeganAt(touchAt(TouchScript::kButtonFinger, x, y));
                modes.onTouchEndedAt(touchAt(TouchScript::kButtonFinger, x, y));
                if (screen.seeksSent > sentBefore) {
                    std::printf("replay: tapped the %s button at %.0f,%.0f at tick %d (panels at alpha %.2f)\n",
                                tag == ql::BattleScreen::kSeekButtons ? "+10 s" : "-30 s", x, y, shown.displayTick,
                                screen.seekPanelAlpha);
                    // Stored after the tap and compared further down, so that the report waits for
                    // the mode to answer this seek.
                    replayAnswered = battleMode->seeksAnswered;
                    ++replayStep;
                }
            } else if (tag != 0 && screen.seekPanelAlpha <= 0.0f) {
                // The panels faded out after a while without a press: a touch on the battle brings them back.
                modes.onTouchBeganAt(touchAt(TouchScript::kButtonFinger, screen.usableWidth * 0.5f, screen.usableHeight * 0.4f));
                modes.onTouchEndedAt(touchAt(TouchScript::kButtonFinger, screen.usableWidth * 0.5f, screen.usableHeight * 0.4f));
                std::printf("replay: a touch at tick %d brought the faded seek panels back\n", shown.displayTick);
            } else if ((replayStep == 1 || replayStep == 3) && battleMode->seeksAnswered > replayAnswered &&
                       shown.displayTick >= battleMode->lastSeekTick && shown.displayTick <= battleMode->lastSeekTick + 40) {
                // The shown tick has to lie within 40 ticks (two seconds) after the seek's tick.
                // For a jump back from tick 900 to 300 the lower bound alone would already hold at
                // 900; the upper bound of 340 makes the message wait until the view has really
                // gone back.
                std::printf("replay: the battle went %s to tick %d, the view shows tick %d\n",
                            replayStep == 1 ? "forward" : "back", battleMode->lastSeekTick, shown.displayTick);
                ++replayStep;
            }
        }
        // A watching viewer moves on to the next player every five seconds.
        if (view.spectate && battleMode->battleState->playing && frame % 100 == 0) {
            ql::ClientBattleState& watched = *battleMode->battleState;
            watched.selectNextWatchedPlayer(false);
            int32_t x = 0, y = 0;
            const ql::BattlePlayerEntry* entry = watched.player(watched.watchedPlayerIndex);
            // x and y are filled by the call, so they mean something only when it returns true. A
            // switch to a player without a followed position is not counted, and the count can
            // therefore be lower than the number of switches.
            if (entry != nullptr && manager != nullptr && manager->followedPosition(x, y)) {
                ++watchedCount;
                std::printf("watching player %d (team %d) at tick %d, the view at %d,%d, camera at %.0f,%.0f\n",
                            entry->index, entry->team, watched.displayTick, x, y, manager->cameraFocus[0],
                            manager->cameraFocus[1]);
            }
        }
        // Once the own side's character stands on the arena: the side the battle is seen from.
        if (!sideReported && battleMode->isReady() && battleMode->controller != nullptr) {
            const ql::ClientBattleManager* manager = battleMode->controller.get();
            // The side the battle is seen from: a step east and a step south of the followed point on the screen,
            // and the followed point's screen point turned back into the arena.
            const ql::ClientBattleState& shown = *battleMode->battleState;
            int32_t fx = 0, fy = 0;
            float sx = 0.0f, sy = 0.0f, ex = 0.0f, ey = 0.0f, tx = 0.0f, ty = 0.0f;
            int32_t bx = -1, by = -1;
            // The calls are chained because each fills the values printed below. If one fails,
            // sideReported stays false and the next frame tries again. The probes lie 300 units
            // east and south of the followed point, the step the message calls a tile; comparing
            // their screen points with the first shows which way the arena is turned.
            if (manager->followedPosition(fx, fy) && manager->logicToScreenPoint(fx, fy, sx, sy) &&
                manager->logicToScreenPoint(fx + 300, fy, ex, ey) && manager->logicToScreenPoint(fx, fy + 300, tx, ty) &&
                manager->screenPointToLogic(sx, sy, bx, by)) {
                sideReported = true;
                std::printf("battle side: player %d of team %d, seen from the %s end; a tile east goes %s on the screen, a "
                            "tile south goes %s; the followed point %d,%d is under %.0f,%.0f, which turns back into %s%s\n",
                            shown.localPlayerIndex + 1, shown.localTeam, manager->mirroredView ? "far" : "near",
                            ex < sx ? "left" : "right", ty < sy ? "up" : "down", fx, fy, sx, sy,
                            bx == fx && by == fy ? "the same point" : (std::to_string(bx) + "," + std::to_string(by)).c_str(),
                            ql::BattleEffect::isViewMirrored() ? ", effects mirrored" : "");
            }
        }
        if (!announcedReady && battleMode->isReady()) {
            announcedReady = true;
            std::printf("battle: mode ready after %lld frames, the battle manager started\n", frame + 1);
            if (const ql::ClientBattleManager* started = battleMode->controller.get(); started != nullptr) {
                // Compares row pointers, since a row is one object in its table. The test against
                // null is needed because both sides are null when no location was chosen and the
                // battle has no row, which would otherwise read as a choice.
                const bool chosen = started->locationRow != nullptr &&
                                    started->locationRow == ql::ClientBattleManager::debugLocationRow;
                std::printf("location: the arena drawn from location row %s%s, clear colour %08x\n",
                            started->locationRow != nullptr ? started->locationRow->getName().c_str() : "(none)",
                            chosen ? " (chosen for debugging)" : "",
                            ql::ClientBattleManager::arenaClearColour(started->locationRow));
                // Three cases from two questions: the countdown is off, the location asks for it,
                // or it is on without the location asking, which is then the guided battle's.
                const char* countdown = !started->introCountdownEnabled ? "off, the controls open at the start"
                                         : ql::asksForIntroCountdown(started->locationRow)
                                             ? "asked by the location, the camera flies in and the controls wait for the intro"
                                             : "a guided battle's, the camera flies in and the controls wait for the intro";
                std::printf("intro countdown: %s\n", countdown);
                const ql::ClientBattleState* shown = started->state();
                const ql::Table48Data* modeRow = shown != nullptr ? shown->getModeRow() : nullptr;
                std::printf("arena tiles: built %s (mode row %s%s)\n",
                            started->view != nullptr && started->view->tileMapView.viewOnly() ? "view-only" : "for play",
                            modeRow != nullptr ? modeRow->getName().c_str() : "(none)",
                            modeRow != nullptr && modeRow->getFlag1() ? ", disabled" : "");
            }
            if (battleMode->loadBatch != nullptr) {
                std::printf("battle files: %d queued, %d failed. %d of the rows every battle plays by name found, "
                            "adding %d file(s)\n",
                            battleMode->loadBatch->getPathCount(), battleMode->loadBatch->countFailed(),
                            battleMode->commonRowsFound, battleMode->commonRowFiles);
                // The own player's chosen skin: its own team's textures, queued under the paths they load by.
                const ql::BattlePlayerEntry* own =
                    battleMode->battleState != nullptr ? battleMode->battleState->player(battleMode->battleState->localPlayerIndex)
                                                       : nullptr;
                // The cast gives null both for no chosen skin and for a row that is not of the
                // skin type, and the line is left out in either case.
                if (const auto* skin = own != nullptr ? dynamic_cast<const ql::Table29Data*>(own->chosenSkin) : nullptr) {
                    const std::vector<ql::String> textures = ql::appearanceTexturePaths(*skin, false);
                    int queued = 0;
                    // Each texture path is looked up in the load batch under the same string it
                    // will be loaded by. A count below the number of textures shows files that
                    // were not queued ahead.
                    for (const ql::String& path : textures) {
                        queued += battleMode->loadBatch->contains(std::string(path.view())) ? 1 : 0;
                    }
                    std::printf("chosen skin files: %s, %d of its %d textures queued\n", skin->getName().c_str(), queued,
                                static_cast<int>(textures.size()));
                }
            }
            if (battleMode->controller != nullptr && battleMode->controller->battleScreen != nullptr) {
                std::printf("controls: %s\n", battleMode->controller->battleScreen->describeControls().c_str());
                std::printf("intro: %s\n", ql::describeIntroPanel(battleMode->controller->battleScreen->introPanel).c_str());
                std::printf("text warm-up: %d HUD texts laid out before the first frame\n",
                            battleMode->controller->battleScreen->textsPrewarmed);
                std::printf("intro panel: %s\n", battleMode->controller->battleScreen->describeIntroClip().c_str());
                const ql::BattleScreen& built = *battleMode->controller->battleScreen;
                const ql::GameData* selected = ql::getSelectedGameData();
                std::printf("intro variants: selected row %s, region_banner %s, region_footer %s\n",
                            selected != nullptr ? selected->getName().c_str() : "none",
                            built.introVariants[0].c_str(), built.introVariants[1].c_str());
                std::printf("team portraits: %s\n", battleMode->controller->battleScreen->describeTeamPortraits().c_str());
                std::printf("screen area: %s\n", built.describeScreenArea().c_str());
            }
        }
        if (!announcedPlaying && battleMode->battleState->playing) {
            announcedPlaying = true;
            std::printf("battle: playing from tick %d\n", battleMode->battleState->displayTick);
        }
        // The objective widgets 20 s into the battle (the waves of mode 11 count down by then).
        if (!announcedObjectives && battleMode->battleState->displayTick >= 400 && battleMode->controller != nullptr &&
            battleMode->controller->battleScreen != nullptr) {
            announcedObjectives = true;
            std::printf("objective widgets at tick %d: %s\n", battleMode->battleState->displayTick,
                        battleMode->controller->battleScreen->hud.objectiveLine().c_str());
        }
        // The HUD's line is printed at the first frame in which it is visible, with the tick
        // beside it, so it describes the slots as the player first meets them.
        if (!announcedHud && battleMode->abilityHud.visible()) {
            announcedHud = true;
            std::printf("hud at tick %d: %s\n", battleMode->battleState->displayTick,
                        battleMode->abilityHud.statusLine().c_str());
        }
    }
    if (view.stayForResult && battleMode->isFinished() && battleMode->controller != nullptr &&
        battleMode->controller->battleScreen != nullptr) {
        // The view goes on after the outcome as the game's does: the result banner, then the end rule and
        // the result popup over the battle (at most ten seconds of frames).
        const ql::BattleScreen& screen = *battleMode->controller->battleScreen;
        int extraFrames = 0;
        for (; extraFrames < 200 && !screen.endRuleDone(); ++extraFrames) {
            // The clock goes on from the battle's last frame, so the mode sees steady steps of 50
            // ms and no jump. These frames send no touches and draw no pictures; they only give
            // the banner and the popup time, at most 200 * 0.05 = 10 seconds.
            time += kFrame;
            modes.update(time, kFrame);
            ql::SoundManager::instance().update(kFrame);
        }
        std::printf("after the outcome: %d frame(s) until the end rule; result popup: %s\n", extraFrames,
                    screen.describeResultPopup().c_str());
    }
    const ql::ClientBattleState& state = *battleMode->battleState;
    // 0 says that the mode finished, which includes a battle stopped at its tick limit without an
    // outcome; 1 says that the frame bound ran out first. The outcome for the player has no
    // influence on the status.
    const int status = battleMode->isFinished() ? 0 : 1;
    if (status == 0 && !result.ended) {
        std::printf("battle: stopped at the tick limit, tick %d after %d ticks, no outcome\n", state.displayTick,
                    result.ticks);
    } else if (status == 0) {
        std::printf("battle: ended at tick %d after %d ticks, outcome for the local player: %s\n", state.displayTick,
                    result.ticks, state.outcomeText().c_str());
    } else {
        std::printf("battle: playback did not reach the end\n");
    }
    std::printf("shown: %d objects decoded at tick %d\n", state.currentSet->size(), state.displayTick);
    // From here on the report looks up the parts it describes block by block and leaves out the
    // lines of a part that does not exist. A battle that never got its manager thus still prints
    // the lines that need nothing but the state.
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->visualRegistry != nullptr) {
        const ql::BattleVisualRegistry& visuals = *manager->visualRegistry;
        std::printf("visuals: %d made, %d dropped, %d shown (%d characters), %d tile changes\n", visuals.visualsMade(),
                    visuals.visualsDropped(), visuals.liveVisuals(), visuals.liveVisuals(ql::ClientBattleObject::kCharacter),
                    visuals.tileChanges());
        std::printf("visual culling: %d visuals outside the view window in the last frame, at most %d at once, %d "
                    "visual draws skipped\n",
                    visuals.culledLastFrame(), visuals.culledMost(), visuals.culledDraws());
        std::printf("enemy arrivals: %d enemy characters heard joining the battle under way, %d marked where they came in\n",
                    visuals.enemyArrivalSounds(), visuals.enemyArrivalMarks());
        std::printf("drawn holders: %d holders of the visuals put in the arena view's draw layers, %d stand there now\n",
                    visuals.holdersAttached(), visuals.holdersInLayers());
        // Two kinds of counters meet in these lines. Those asked of the registry belong to this
        // battle's visuals; those asked of a class by name are static and belong to the class as a
        // whole, so a second battle in the same process would add to them.
        std::printf("effects: %d effect rows played, %d running, %d particle players (%d of them a "
                    "child's alternative definition)\n",
                    visuals.playedEffects().groupsStarted(), visuals.playedEffects().count(),
                    ql::ParticleEffectPlayer::playersMade(), ql::ParticleEffectPlayer::alternativesMade());
        std::printf("visuals placed: %d character visuals made, %d placements of visuals at their objects; %d effects "
                    "spawned by id (last id %d), %d following a visual, %d let go of a visual that went\n",
                    ql::CharacterVisual::visualsMade(), visuals.placements(), visuals.playedEffects().groupsStarted(),
                    visuals.playedEffects().lastSpawnedId(),
                    visuals.playedEffects().anchoredSpawns(), visuals.playedEffects().anchorsDetached());
        std::printf("object visuals: %d projectile visuals made, %d trails started, %d tile reactions; %d table-17 and "
                    "%d table-18 object visuals made; %d object models in the battle scene (%d placed); "
                    "%d debris effects of broken tiles, %d of them a later look's\n",
                    ql::ProjectileVisual::visualsMade(), ql::ProjectileVisual::trailsStarted(), visuals.tileReactions(),
                    ql::GameObjectType2Visual::visualsMade(), ql::GameObjectType3Visual::visualsMade(),
                    visuals.models().nodeCount(), visuals.models().nodesMade(), visuals.debrisEffects(),
                    visuals.variantDebrisEffects());
        {
            int32_t items = 0;
            int32_t copies = 0;
            // Visits the scene's models that are there now. The items and the copies among them
            // are summed over the nodes, while the released copies printed beside them come from a
            // running count of the registry.
            visuals.models().forEachNode([&](const ql::BattleSceneNode& node) {
                items += static_cast<int32_t>(node.items.size());
                copies += node.ownItemCopies();
            });
            std::printf("object model items: %d items on the scene's models, %d of them the models' own copies, %lld "
                        "copies released with their models\n",
                        items, copies, static_cast<long long>(visuals.models().itemCopiesReleased()));
        }
        std::printf("shot model points: %d effect placements at a named point of a shot's model, %d shots with a model\n",
                    ql::ProjectileVisual::namedPointsFound(), ql::ProjectileVisual::modelShotsMade());
        std::printf("tile hits: %d reactions flashed their cells, %d unforced hits refused while a cell's pause ran\n",
                    visuals.tileBreakFlashes(), visuals.tileBreaksRefused());
        std::printf("tile ambience: %d ambient effects started at their tiles' corners\n", visuals.ambientTileEffects());
        // A negative value means that no result came. Zero is a real answer: the result came while
        // no effect was running.
        if (visuals.effectsDimmedForResult() >= 0) {
            std::printf("result dim: %d running effects dimmed to %d/1000 over %d ms as the result came\n",
                        visuals.effectsDimmedForResult(), ql::BattleVisualRegistry::kResultDimPermille,
                        ql::BattleVisualRegistry::kResultDimMs);
        } else {
            std::printf("result dim: no result came\n");
        }
        std::printf("character motion: %lld body animation switches, %lld attack poses on the models; own hit "
                    "feedback %d/%d/%d by strength\n",
                    static_cast<long long>(ql::CharacterModel::stateSwitchesMade()),
                    static_cast<long long>(ql::CharacterModel::attackAnimationsMade()), visuals.hitFeedbackPlayed(1),
                    visuals.hitFeedbackPlayed(2), visuals.hitFeedbackPlayed(3));
        std::printf("character parts: %lld alternate-set changes, %lld companion-part turns, %lld level-part "
                    "choices, %lld attack-trail turns\n",
                    static_cast<long long>(ql::CharacterModel::alternateSetChangesMade()),
                    static_cast<long long>(ql::CharacterModel::companionPartTurnsMade()),
                    static_cast<long long>(ql::CharacterModel::levelPartChoicesMade()),
                    static_cast<long long>(ql::CharacterModel::attackTrailTurnsMade()));
        std::printf("shot markers: %d shots made with a landing marker, %d frames showed it at the landing point\n",
                    ql::ProjectileVisual::markersMade(), ql::ProjectileVisual::markerFramesShown());
        std::printf("shot clips: %d shots drive their two named halves, %d frames set by the flight's progress, %d "
                    "tinted by their row\n",
                    ql::ProjectileVisual::shotsWithFrameClips(), ql::ProjectileVisual::progressFramesSet(),
                    ql::ProjectileVisual::tintedShots());
        std::printf("shot pitch: %d frames picked by the pitch of a flight\n", ql::ProjectileVisual::pitchFramesSet());
        std::printf("shot models: %d shots flew as a model, %d frames placed one\n", ql::ProjectileVisual::modelShotsMade(),
                    ql::ProjectileVisual::modelFramesShown());
    }
    {
        // One record shared by the character visuals of the process and reached without the
        // manager, which is why this block stands outside the test for the registry and prints
        // even when there is none.
        const ql::CharacterVisual::Activity& shown = ql::CharacterVisual::activity();
        std::printf("character visuals: %d status effects started, %d footprints, %d floating damage numbers, %d health "
                    "bar changes, %d hit reactions\n",
                    shown.statusEffectsStarted, shown.footprints, shown.damageNumbers, shown.healthBarChanges,
                    shown.hitReactions);
        std::printf("character poses: %d attack poses, %d lock poses, %d burst repeats, %d attack effects placed, %d "
                    "footstep effects, %d locked-state effects, %d marks\n",
                    shown.attackPoses, shown.lockPoses, shown.burstPoses, shown.attackEffects, shown.footstepEffects,
                    shown.lockedStateEffects, shown.markers);
        std::printf("character bodies: %d flat bodies with their shadow and silhouette, %d models tinted by their row "
                    "(%d by the battle's kept-colour option); %d flat bodies shown by their row's body clips, %d named "
                    "model points found by anchored effects\n",
                    shown.flatBodies, shown.tintedModels, shown.keptColourTints, shown.flatBodyClips,
                    shown.namedPointsFound);
        std::printf("kept-colour look: %d models drawn with the kept-colour override material\n",
                    shown.keptColourMaterials);
        std::printf("model files: %lld character models sized by their model file's items\n",
                    static_cast<long long>(ql::modelsSizedByItems()));
        std::printf("bar effects: %d charge flashes, %d ammunition empty, %d ammunition full, %d super-ready effects, "
                    "%d frames of a highlighted target\n",
                    shown.chargeFlashes, shown.ammoEmptyEffects, shown.ammoFullEffects, shown.superReadyEffects,
                    shown.targetHighlights);
        std::printf("character hits: %d hits the row caused itself shown quietly, %d frames of weak enemies marked, "
                    "%d frames of warned ammunition, %d frames of one-bar ammunition, %d frames of shielded numbers\n",
                    shown.quietLosses, shown.markedEnemyBars, shown.ammoWarnFrames, shown.oneBarAmmoFrames,
                    shown.shieldedNumbers);
        std::printf("character events: %d death effects (%d of the row's own), %d idle effects started, %d heal "
                    "sounds of the own character\n",
                    shown.deathEffects, shown.ownDeathEffects, shown.idleEffects, shown.healSounds);
        std::printf("no-target texts: %d taps on an attack that must be aimed told over the own character\n",
                    shown.noTargetTexts);
        std::printf("character arrivals: %d appear effects, %d appear sounds of the own character, %d death sounds, "
                    "%d pickup effects, %d landing effects\n",
                    shown.appearEffects, shown.appearSounds, shown.deathSounds, shown.pickupEffects, shown.landingEffects);
        std::printf("shot impacts: %d impact effects shown on the characters the shots hit, %d of the shooters' skins; "
                    "%d heavy hits that knocked back\n",
                    shown.impactEffects, shown.skinImpactEffects, shown.knockedBackHits);
        std::printf("ammunition effects: %d skin effects held on models while the main attack was full, %lld tower "
                    "ammunition poses\n",
                    shown.ammunitionHeldEffects, static_cast<long long>(ql::CharacterModel::ammunitionPosesMade()));
        std::printf("upgrade counters: %d played in as a character took a boost, %d played out as its boosts were gone\n",
                    shown.upgradeCounterRises, shown.upgradeCounterFalls);
        std::printf("skin status effects: %d status slots showed a skin's own row instead of the stored one\n",
                    shown.skinStatusEffects);
        std::printf("mode charge bar: %d frames shown over the own character, %d rises played as its pickups grew\n",
                    shown.modeChargeBarFrames, shown.modeChargeBarRises);
        std::printf("character bars: %d own, %d allies', %d enemies' bars, ammunition in %d three-segment, %d "
                    "four-segment and %d single bars, %d without a body, %d frames shown\n",
                    shown.selfBars, shown.allyBars, shown.enemyBars, shown.threeSegmentBars, shown.fourSegmentBars,
                    shown.singleAmmoBars, shown.barsWithoutBody, shown.barFramesShown);
        std::printf("rank rows: %d made, %d frames showed a star, %d stars shown as their row came up, the last at "
                    "visual level %d\n",
                    shown.rankRowsMade, shown.rankRowFrames, shown.rankStarShows, shown.rankVisualLevel);
        std::printf("character charges: %d frames coloured by a charge building, %d by a charge running down\n",
                    shown.chargeBuildFrames, shown.chargeRunDownFrames);
        std::printf("character auras: level %d the highest shown, %d shield effects started for an owner's shield, "
                    "%d frames of a mode clip at the local player's score, %d hidden at another\n",
                    shown.auraLevelShown, shown.shieldEffects, shown.modeClipFrames, shown.modeClipHiddenFrames);
    }
    if (view.guided && battleMode->controller != nullptr && battleMode->controller->battleGuide != nullptr) {
        const ql::BattleGuide& guide = *battleMode->controller->battleGuide;
        std::printf("guide: %d of %d steps done, %d attacks held back before the attack opened, %d shots refused by "
                    "the steps (%d taps at an aim step)\n",
                    guide.currentIndex(), guide.stepCount(), heldBack, guide.releasesRefused, guide.tapsRefusedAtAimStep);
        std::string popups;
        int openPopups = 0;
        for (int32_t i = 0; i < guide.stepCount(); ++i) {
            const ql::GuideStep& step = guide.step(i);
            if (step.popupsShown > 0) {
                // Builds one list with a comma between entries: the separator is empty while the
                // string is still empty. Two steps might read \"Move\" (left), \"Shoot\" (right).
                // Steps that showed no popup are left out of the list.
                popups += std::string(popups.empty() ? "" : ", ") + "\"" + step.titleText.c_str() + "\" (" +
                          (step.popupOnLeft ? "left" : "right") + ")";
            }
            openPopups += step.popupOpen() ? 1 : 0;
        }
        std::printf("guide: %d hint popups shown: %s. %d still open\n", guide.popupsShown(),
                    popups.empty() ? "none" : popups.c_str(), openPopups);
        if (const ql::BattleScreen* screen = battleMode->controller->battleScreen.get()) {
            static const char* const targets[] = {"the move stick", "the attack stick", "the super stick"};
            // The target is used as an index into the three names just above, so it is checked
            // from both sides first; a value outside 0 to 2 prints as none.
            std::printf("guide: %d hint marks shown on the controls, the last on %s\n", screen->hintMarksShown,
                        screen->hintArrowTarget >= 0 && screen->hintArrowTarget <= 2 ? targets[screen->hintArrowTarget]
                                                                                     : "none");
        }
        int markersShown = 0, markersUp = 0;
        for (int32_t i = 0; i < guide.stepCount(); ++i) {
            const ql::GuideStep& step = guide.step(i);
            markersShown += step.markersShown;
            // Each step has up to two markers. One counts as still up when it exists, is visible
            // and has a parent, because a marker taken out of the scene can keep its visible flag.
            for (const ql::DisplayObject* marker : {step.marker1.get(), step.marker2.get()}) {
                markersUp += marker != nullptr && marker->isVisible() && marker->getParent() != nullptr ? 1 : 0;
            }
        }
        std::printf("guide: %d step markers shown in the world, %d still up\n", markersShown, markersUp);
        if (const ql::BattleVisualRegistry* visuals = battleMode->controller->visualRegistry.get()) {
            const ql::BattleVisualRegistry::SceneHighlight& lit = visuals->sceneHighlight();
            int32_t stepsWithOne = 0;
            for (int32_t i = 0; i < guide.stepCount(); ++i) {
                stepsWithOne += guide.step(i).highlightsStarted;
            }
            std::printf("guide: %d scene highlights started by the steps (%s), %d frames lit up to %d objects, %s\n",
                        stepsWithOne, lit.row != nullptr ? lit.row->getName().c_str() : "no row", lit.litFrames,
                        lit.mostLit, lit.running ? "running" : "ended");
        }
        const ql::Battle* deviceBattle = battleMode->deviceBattle();
        std::printf("guide: %d events reported (the start and the done steps with a report), countdown cue %s, "
                    "idle warning %s, the battle's guide %s\n",
                    guide.eventsSent(), guide.introCueShown() ? "shown" : "not shown",
                    battleMode->controller->battleScreen != nullptr &&
                            battleMode->controller->battleScreen->idleWarningPending
                        ? "up"
                        : "down",
                    deviceBattle != nullptr && deviceBattle->guideFinished ? "finished" : "not finished");
    }
    if (view.replay) {
        if (const ql::ClientBattleManager* manager = battleMode->controller.get();
            manager != nullptr && manager->battleScreen != nullptr) {
            const ql::BattleScreen& screen = *manager->battleScreen;
            std::printf("seek panel: %d seeks answered (%d back, %d arena cells stood again), forward %s, back %s, "
                        "progress %.2f of the replay to tick %d, alpha %.2f after %.1f s without a press\n",
                        battleMode->seeksAnswered, battleMode->seeksBack, manager->arenaCellsRestored,
                        screen.canSeekForward ? "open" : "closed", screen.canSeek ? "open" : "closed",
                        screen.seekProgress, battleMode->battleState->replayEndTick, screen.seekPanelAlpha,
                        screen.seekPanelIdleTime);
        }
    }
    if (view.spectate) {
        if (const ql::ClientBattleManager* manager = battleMode->controller.get();
            manager != nullptr && manager->battleScreen != nullptr) {
            std::printf("top buttons: exit %s, edit layout %s, next player %s\n",
                        manager->battleScreen->exitButtonVisible ? "shown" : "hidden",
                        manager->battleScreen->editButtonVisible ? "shown" : "hidden",
                        manager->battleScreen->nextPlayerButtonVisible ? "shown" : "hidden");
        }
        std::printf("watched: %d players followed in turn\n", watchedCount);
    }
    // The record outlives the overlay it describes, so it can still tell after the intro what was
    // shown and that the overlay has gone. When no overlay was made, both lines are left out.
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->battleScreen != nullptr && manager->battleScreen->countdownRecord.made) {
        const ql::BattleScreen::CountdownRecord& r = manager->battleScreen->countdownRecord;
        std::printf("countdown overlay: %s, mode part %d, %d spark effect(s), start sound %s, counted %s, %s\n",
                    r.exportName.c_str(), r.modePart, r.effects, r.sound ? "played" : "silent",
                    r.numbers.isEmpty() ? "nothing" : r.numbers.c_str(), r.dropped ? "gone after the intro" : "still up");
        // The release is tested before the effect id, since a released glow may have had an id as
        // well. An id of 0 or more without a release means that it is still looping; a negative id
        // means that it was not played.
        std::printf("countdown glow: %s, %d looping sound(s) cut\n",
                    r.glowReleased ? "looped under the numbers, then let run out after the intro"
                                   : (r.glowEffectId >= 0 ? "still looping" : "not played"),
                    r.glowSoundsCut);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get(); manager != nullptr) {
        const ql::ClientBattleManager::ViewCamera& c = manager->viewCamera;
        int32_t fx = 0, fy = 0;
        // Starts at -1,-1, which is what gets printed when nobody is followed and the projection
        // is therefore not asked for.
        float sx = -1.0f, sy = -1.0f;
        if (manager->followedPosition(fx, fy)) {
            manager->projectToScreen(fx, fy, 0, sx, sy);
        }
        std::printf("battle camera: %s, field of view %.1f degrees, eye %.0f,%.0f,%.0f looking at %.0f,%.0f, roll %.1f, "
                    "the followed point on screen at %.0f,%.0f\n",
                    c.valid ? "matrices ready" : "no matrices", c.fieldOfView, c.eye.x, c.eye.y, c.eye.z, c.target.x,
                    c.target.y, c.roll, sx, sy);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get(); manager != nullptr && options.humanPlayer >= 0) {
        std::printf("sticks: the movement stick pressed %d times, the attack stick %d, the super armed %d times and "
                    "disarmed %d\n",
                    manager->moveStickPresses, manager->attackStickPresses, manager->superArms, manager->superDisarms);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get()) {
        std::printf("camera: zoom %.2f toward %.2f, %s\n", manager->viewScale, manager->viewScaleTarget,
                    manager->freeCamera != nullptr ? "free camera ready" : "no free camera");
        if (const ql::TileMap* arena = battleMode->arenaMap(); arena != nullptr && ql::ClientBattleManager::overviewCamera) {
            // Turns the arena's size into the units of the camera focus, 0.16 across and 0.12 down
            // per arena unit, and halves it for the centre. An arena of 18000 by 18000 units has
            // its centre at 1440,1080. The comparison below allows half a unit of distance,
            // because the focus is a float.
            const float dx = manager->cameraFocus[0] - static_cast<float>(arena->widthUnits()) * 0.16f / 2.0f;
            const float dy = manager->cameraFocus[1] - static_cast<float>(arena->heightUnits()) * 0.12f / 2.0f;
            std::printf("camera overview: the focus %s\n",
                        std::hypot(dx, dy) < 0.5f ? "on the arena's centre" : "off the arena's centre");
        }
        std::printf("auto-aim marks: shown in %d frames\n", manager->autoAimMarkFrames);
        if (manager->introCountdownEnabled) {
            std::printf("intro fly-in: %d frames flew in from the arena's centre, the controls %s\n",
                        manager->introFlyInFrames, manager->controlsEnabled ? "open at the end" : "still closed");
        }
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get()) {
        std::printf("battle frame: %d frames drew tethers (at most %d at once), mode-end index %d, %d frame times "
                    "held within a frame, %d moves slid along walls\n",
                    manager->tetherFrames, manager->mostTethers, manager->modeEndIndex(), manager->heldFrameTimes,
                    manager->controls.wallSlides);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->fallenFrames > 0) {
        std::printf("fallen player: %d frames watched, the camera on a team-mate %d frames and on the own object %d, "
                    "the arena dimmed %d frames\n",
                    manager->fallenFrames, manager->teamMateTargetFrames, manager->ownObjectTargetFrames,
                    manager->dimmedWorldFrames);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get()) {
        std::printf("spawn decorations: %d team spawn tiles marked, %d of them in the enemy colour\n",
                    manager->decorationsPlaced, manager->enemyDecorations);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->borderCounterA + manager->borderCounterB > 0) {
        std::printf("zone border: %d clouds over the band and %d along its inner edge, %d wisps, in %d and %d passes\n",
                    manager->borderBandEffects, manager->borderEdgeEffects, manager->borderWispEffects,
                    manager->borderCounterA / 2, manager->borderCounterB);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get()) {
        std::printf("trap puffs: %d (%d in the enemy colour) in %d passes, carrier line shown in %d frames, %d collect "
                    "sparks, %d steered shots, %d refused\n",
                    manager->trapPuffs, manager->enemyTrapPuffs, manager->trapPuffPasses, manager->carrierLineFrames,
                    manager->collectEffects, manager->steeredShots, manager->steeredRefusals);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get(); manager != nullptr && manager->view) {
        std::printf("view: %d frames of the battle view kept up to date, %d wall tiles and %d other tiles shown\n",
                    manager->view->frames, manager->view->tileMapView.wallTiles(),
                    manager->view->tileMapView.otherTiles());
        std::printf("vision: %zu segments block the followed character's sight, seen as a fan of %zu triangles\n",
                    manager->view->visionShadow.segments().size(), manager->view->visionShadow.triangles().size());
        const ql::TileMapView& tiles = manager->view->tileMapView;
        std::printf("tiles: layer colour multiplied by %d %d %d, %d cycling-tile phase changes, %d cycling tiles "
                    "restarted, %d sparkles (%d sounds), sparkle period %d\n",
                    tiles.layerColour[3], tiles.layerColour[4], tiles.layerColour[5], tiles.cyclePhaseChanges,
                    tiles.cyclingRestarts, tiles.tileSparkles, tiles.sparkleSounds, tiles.sparklePeriod);
        std::printf("overlay tiles: %d refreshed in the last frame, %lld reveals by sight sources, viewer at %d,%d\n",
                    tiles.overlayTilesRefreshed, static_cast<long long>(tiles.overlayReveals), tiles.viewerPoint.x,
                    tiles.viewerPoint.y);
        std::printf("tile map view: %d cells destroyed, %d destruction effects started, %d cells shown anew, %zu "
                    "cycling part rows (%d part switches)\n",
                    tiles.destroyedCells, tiles.destructionEffects, tiles.cellsShownAnew, tiles.cyclingParts().size(),
                    tiles.partCycles);
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get()) {
        const ql::AutoAim& aim = manager->autoAim;
        std::printf("aim: target %d,%d (object %d%s), %d lock changes, %d refused shots (%d sent once ready); "
                    "camera: %d moves, focus at %.0f,%.0f\n",
                    aim.target.x, aim.target.y, aim.targetId, aim.isDefault ? ", ahead" : "", aim.lockChanges,
                    manager->controls.attacksRefused, manager->controls.queuedFired, manager->camera.moves,
                    manager->cameraFocus[0], manager->cameraFocus[1]);
        // This line and the next two appear only when their counter moved, so their absence says
        // that the battle never used that kind of aim.
        if (manager->alongMovementAims > 0) {
            std::printf("aim along the movement: %d frames aimed the super where the character moves or faces\n",
                        manager->alongMovementAims);
        }
        if (manager->modifiedShotAims > 0) {
            std::printf("aim with the gadget's shot: %d frames reached as far as the shot the overdrive names\n",
                        manager->modifiedShotAims);
        }
        if (manager->chargeInputsSent > 0) {
            std::printf("aim charge: %d charge inputs sent, the longest charge %.1f ticks\n", manager->chargeInputsSent,
                        manager->chargeTimeShown);
        }
        if (view.spectate) {
            std::printf("director: %d decisions, %s, cell %d,%d, object %d\n", manager->director.decisions,
                        manager->directorMode == 1 ? "free focus" : "following a character", manager->director.cell[0],
                        manager->director.cell[1], manager->director.directedObjectId);
        }
        std::printf("firing: %d shots sent, %d refused shots queued (%d sent once ready), %d continuous shots, "
                    "%d aims refused by the guide, %d taps without auto-aim, %d main-attack feedbacks, %d aims called "
                    "off, %d aim sounds\n",
                    manager->shotsSent, manager->shotsQueued, manager->queuedShotsFired, manager->continuousShotsFired,
                    manager->guideRefusedAims, manager->autoAimRefusals,
                    manager->battleScreen != nullptr ? manager->battleScreen->mainAttackFeedbacks : 0,
                    manager->aimsCalledOff, manager->aimSoundsPlayed);
        std::printf("shot animations: %d shots set their character's attack animation (%d timed), %d refused "
                    "shots turned back to the heading, %d taps fired where the character faces, %d goal aims\n",
                    manager->attackAnimationsSet, manager->attackAnimationsTimed, manager->facingTurnBacks,
                    manager->facingShots, manager->goalModeAims);
        const ql::AimIndicators& shown = manager->aimIndicators;
        std::printf("aim indicators: %d aims started, %d frames shown (%d with the target marker, %d with the area "
                    "circle), landing point %d,%d\n",
                    shown.aimsStarted, shown.framesShown, shown.markerFrames, shown.circleFrames,
                    shown.landingPoint.x, shown.landingPoint.y);
        if (shown.placementFrames > 0) {
            // Modes 4 and 7 only stop the point short of the first wall on its way; the others move it onto a
            // free cell.
            const bool stopsOnly = shown.placementMode == 4 || shown.placementMode == 7;
            std::printf("aim placement: %d frames placed the landing point among the tiles (mode %d), %d moved it "
                        "%s\n",
                        shown.placementFrames, shown.placementMode, shown.placementMoves,
                        stopsOnly ? "short of a wall on its way" : "onto a free cell");
        }
        int32_t stripsShown = 0;
        // Counts the strips that are visible now. The width and the number of points printed with
        // the count are those of the first strip alone.
        for (const ql::AimStrip& strip : shown.strips) {
            stripsShown += strip.visible ? 1 : 0;
        }
        std::printf("aim strips: set in %d frames, last %d shown (width %.0f, %zu points), tint add %d %d %d alpha "
                    "%.2f\n",
                    shown.stripsFrames, stripsShown, static_cast<double>(shown.strips[0].width),
                    shown.strips[0].points.size(), shown.stripTint.add[0], shown.stripTint.add[1],
                    shown.stripTint.add[2], static_cast<double>(shown.stripTint.alpha));
    }
    if (const ql::Battle* battle = battleMode->deviceBattle(); battle != nullptr) {
        // The arena's minimap as the map info popup shows it, popped in at 60 frames a second, from the
        // main clip file (loaded here when the battle mode let it go).
        ql::HeldName minimapClipFile;
        // The hold lasts to the end of this block. It is declared before the minimap, and locals
        // go in reverse order, so the minimap made from the file's clips is gone before the file
        // is let go. If the file cannot be had, the line says so and the numbers are still
        // printed.
        const bool minimapClips = minimapClipFile.acquire(ql::String(ql::kRewardClipFile));
        int popFrames = 0;
        // The symbols of the tile set the battle view draws the arena with.
        const ql::ClientBattleManager* shownBy = battleMode->controller.get();
        // Null when the battle has no view. It is passed on as it is, and the printed name is then
        // none.
        const ql::Table47Data* tileSet =
            shownBy != nullptr && shownBy->view != nullptr ? shownBy->view->tileMapView.tileSetRow() : nullptr;
        auto minimap = ql::popInMapMinimap(battle->getTileMap(), result.gameMode, 200.0f, &popFrames, tileSet);
        std::printf("minimap: %d x %d arena (tile set %s), %zu tile symbols and %zu markers, all shown after %d frames%s\n",
                    battle->getTileMap().width(), battle->getTileMap().height(),
                    tileSet != nullptr ? tileSet->getName().c_str() : "none", minimap->tileSymbols().size(),
                    minimap->markerSymbols().size(),
                    popFrames, minimapClips ? "" : " (no clip file)");
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->controlModel != nullptr) {
        const ql::ControlModel& controls = *manager->controlModel;
        std::printf("control model: %d nodes, %lld frames posed, the stick tilted in %lld, a button sunk in %lld, "
                    "the result lamp lit in %lld\n",
                    controls.skeleton.nodeCount(), static_cast<long long>(controls.poses),
                    static_cast<long long>(controls.tiltedFrames), static_cast<long long>(controls.sunkFrames),
                    static_cast<long long>(controls.litFrames));
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->characterModels != nullptr) {
        const ql::CharacterModelSet& models = *manager->characterModels;
        std::printf("second models: %lld made for the characters whose players carry a gadget, drawn %lld times\n",
                    static_cast<long long>(ql::CharacterModel::secondModelsMade()),
                    static_cast<long long>(models.secondModelsDrawn()));
        std::printf("carried models: drawn %lld times (frames times models)\n",
                    static_cast<long long>(models.carriedModelsDrawn()));
        std::printf("object models: drawn %lld times (frames times models), %d in the world now\n",
                    static_cast<long long>(models.objectModelsDrawn()), models.objectModels());
        std::printf("texture variants: %lld character models drawn in their appearance's texture variant, %lld "
                    "meshes in its texture\n",
                    static_cast<long long>(ql::CharacterModel::textureVariantModelsMade()),
                    static_cast<long long>(ql::CharacterModel::variantTexturedMeshesMade()));
        std::printf("posed bounds: %lld joined poses refreshed their parts' bounds, %lld culling boxes fitted to them\n",
                    static_cast<long long>(ql::CharacterModel::partRefreshesMade()),
                    static_cast<long long>(models.fittedBounds()));
        {
            // The own character's skin: where it came from, beside the one its row names.
            const ql::CharacterVisual::Activity& made = ql::CharacterVisual::activity();
            const ql::BattlePlayerEntry* own = battleMode->battleState->player(battleMode->battleState->localPlayerIndex);
            const auto* ownRow = own != nullptr ? dynamic_cast<const ql::CharacterData*>(own->currentCharacterRow()) : nullptr;
            const ql::GameData* rowSkin = ownRow != nullptr ? ownRow->getDefaultAppearance() : nullptr;
            const auto source = static_cast<ql::CharacterVisual::SkinSource>(made.controlledSkinSource);
            // The last eight numbers are indexed by where a skin came from, but not printed in
            // index order: index 0, no skin, comes fifth, after the row's own. The wording and the
            // argument order have to be changed together.
            std::printf("own skin: %s shows %s (%s), its row's own is %s; visuals by skin: %d chosen, %d of a character "
                        "entry, %d linked, %d the row's own, %d none, %d the event's, %d the arena's defaults, %d the "
                        "environment's\n",
                        ownRow != nullptr ? ownRow->getName().c_str() : "no character",
                        made.controlledSkin != nullptr ? made.controlledSkin->getName().c_str() : "no skin",
                        ql::CharacterVisual::skinSourceName(source), rowSkin != nullptr ? rowSkin->getName().c_str() : "none",
                        made.skinsBySource[1], made.skinsBySource[2], made.skinsBySource[3], made.skinsBySource[4],
                        made.skinsBySource[0], made.skinsBySource[5], made.skinsBySource[6], made.skinsBySource[7]);
        }
        std::printf("special motion: %lld second-model poses taken from their characters' skeletons (%lld nodes "
                    "followed), %lld special uses posed, %lld special idles\n",
                    static_cast<long long>(ql::CharacterModel::secondModelPosesMade()),
                    static_cast<long long>(ql::CharacterModel::secondModelNodesFollowed()),
                    static_cast<long long>(ql::CharacterModel::specialUsesMade()),
                    static_cast<long long>(ql::CharacterModel::specialIdlesMade()));
        std::printf("extra view poses: %lld plays of the first carried model's poses, %lld of the third's, %lld times "
                    "one was hidden or shown\n",
                    static_cast<long long>(ql::CharacterModel::extraViewPlaysMade(false)),
                    static_cast<long long>(ql::CharacterModel::extraViewPlaysMade(true)),
                    static_cast<long long>(ql::CharacterModel::extraViewTurnsMade()));
        std::printf("model motion: %lld end-of-sequence poses, %lld frames a carried model followed its character, "
                    "%lld placements moved by a shake\n",
                    static_cast<long long>(ql::CharacterModel::endPosesMade()),
                    static_cast<long long>(ql::CharacterModel::extraViewFollowsMade()),
                    static_cast<long long>(models.shakenPlacements()));
        std::printf("bodies: %d frames showed a body state's effects, %d body events, %lld frames a body turned, "
                    "%lld unanimated bodies placed, %lld models turned round with the far side's view\n",
                    ql::CharacterVisual::activity().bodyStateFrames, ql::CharacterVisual::activity().bodyEvents,
                    static_cast<long long>(ql::CharacterModel::bodyTurnsMade()),
                    static_cast<long long>(models.bodyPlacements()), static_cast<long long>(models.sideTurns()));
        std::printf("parts models: %lld poses joined with their characters' (their layers taken over by the "
                    "characters' pose jobs), %lld skinned on the CPU\n",
                    static_cast<long long>(ql::CharacterModel::partsPosesJoined()),
                    static_cast<long long>(ql::AnimatedModelView::followingSkins()));
        std::printf("model skins: %lld skinned piece(s) bound to their skeletons by name (%lld bone(s) found, %lld not), "
                    "%lld pose(s) taken by the bindings\n",
                    static_cast<long long>(ql::CharacterModelSkin::bindingsMade()),
                    static_cast<long long>(ql::CharacterModelSkin::bonesBound()),
                    static_cast<long long>(ql::CharacterModelSkin::bonesUnbound()),
                    static_cast<long long>(ql::CharacterModelSkin::bindingPoses()));
        std::printf("model meshes: %lld combined part(s) merged through the shared mesh cache (%zu merge(s) kept), "
                    "%lld character model(s) drawn as one mesh each with %lld draw range(s), %lld pose upload(s)\n",
                    static_cast<long long>(ql::CharacterModelSkin::combinedPartsBuilt()),
                    ql::CharacterModelSkin::sharedMeshes().size(),
                    static_cast<long long>(ql::CharacterModelDraw::modelsMade()),
                    static_cast<long long>(ql::CharacterModelDraw::rangesMade()),
                    static_cast<long long>(ql::CharacterModelDraw::posesUploaded()));
        // The CPU count is not kept separately but worked out: all the models made minus those
        // skinned in the vertex stage. With 10 made and 8 of them on the GPU it prints 2.
        std::printf("model skinning: %lld character model(s) skinned in the vertex stage, %lld joint palette(s) "
                    "handed to their draws, %lld skinned on the CPU\n",
                    static_cast<long long>(ql::CharacterModelDraw::gpuModelsMade()),
                    static_cast<long long>(ql::CharacterModelDraw::palettesDrawn()),
                    static_cast<long long>(ql::CharacterModelDraw::modelsMade() - ql::CharacterModelDraw::gpuModelsMade()));
        std::printf("model materials: %lld characters set up, %lld materials of their own, %lld row textures, "
                    "%lld textures taken from the load batch\n",
                    static_cast<long long>(ql::characterMaterialSetups()),
                    static_cast<long long>(ql::characterPrivateMaterials()),
                    static_cast<long long>(ql::characterRowTextures()),
                    static_cast<long long>(ql::batchLoadedMaterialTextures()));
        std::printf("models: %d character models, %lld pose jobs, %d made in all, %d parts shown, %d animated; "
                    "models drawn: %d (at most %d in a frame)\n",
                    models.live(), static_cast<long long>(models.poseJobs()), models.made(), models.shownParts(),
                    models.animated(), models.drawnModels(), models.mostDrawnModels());
        std::printf("extra model views: %d live on the characters that carry one (%lld made, %lld materials of their own), "
                    "%d animated views in all, %lld group states set (%lld of %lld taken by their views); "
                    "%lld still clip textures drawn\n",
                    ql::CharacterModel::liveExtraViews(), static_cast<long long>(ql::CharacterModel::extraViewsMade()),
                    static_cast<long long>(ql::CharacterModel::attachedMaterialsMade()),
                    ql::AnimatedModelView::liveViews(),
                    static_cast<long long>(ql::CharacterModel::extraStatesSet()),
                    static_cast<long long>(ql::AnimatedModelView::statesApplied()),
                    static_cast<long long>(ql::AnimatedModelView::statesAsked()),
                    static_cast<long long>(ql::CharacterModel::stillClipTexturesDrawn()));
    }
    // Runs after the last frame, so the report and the picture describe the end of the battle. A
    // picture that could not be written is told in the output and does not change the exit status.
    if (drawing != nullptr) {
        drawing->report();
        if (!view.screenshot.empty()) {
            std::string error;
            if (drawing->writeLastFrame(view.screenshot, error)) {
                std::printf("view: the last drawn frame written to %s\n", view.screenshot.c_str());
            } else {
                std::printf("view: the last drawn frame was not written (%s)\n", error.c_str());
            }
        }
        if (const ql::ClientBattleManager* manager = battleMode->controller.get();
            manager != nullptr && manager->view != nullptr && manager->view->sceneView != nullptr) {
            const ql::BattleSceneView& world = *manager->view->sceneView;
            // The mask is optional, and its line is left out without one. The triangle count comes
            // from the view's sight fan and the other numbers from the mask layer, so the line
            // shows what was computed beside what was drawn.
            if (const ql::VisionMaskLayer* mask = manager->view->visionMask.get()) {
                std::printf("vision mask: %d passes into the %dx%d mask, %d chunks of %zu sight triangles drawn, "
                            "%d frame tasks run (%d late)\n",
                            mask->passesDrawn(), mask->maskWidth(), mask->maskHeight(), mask->chunksDrawn(),
                            manager->view->visionShadow.triangles().size(), world.frameTasksRun, world.frameTasksLate);
            }
            // The world is made turned round for the far end's view, its light with it.
            const ql::Vector3& light = world.worldPointer()->direction();
            std::printf("3-D world: seen from the %s end, lit along %.2f,%.2f,%.2f\n",
                        world.worldPointer()->arenaMirrored() ? "far" : "near", static_cast<double>(light.x),
                        static_cast<double>(light.y), static_cast<double>(light.z));
            const ql::Camera& camera = world.worldPointer()->camera;
            std::string casterA = "none";
            std::string casterB = "none";
            // The casters' two override materials are optional, and a name is taken only when the
            // material is a depth caster. In the other cases the names keep the none they start
            // with.
            if (const ql::DrawList* casters = world.worldPointer()->shadowCasterList()) {
                if (const auto* a = dynamic_cast<const ql::DepthCasterMaterial*>(casters->firstOverride())) {
                    casterA = a->name().c_str();
                }
                if (const auto* b = dynamic_cast<const ql::DepthCasterMaterial*>(casters->secondOverride())) {
                    casterB = b->name().c_str();
                }
            }
            const ql::SceneOffscreenPass* pass = world.offscreenPass();
            const std::string passSize = pass != nullptr ? std::to_string(pass->passSize) + " x " + std::to_string(pass->passSize) +
                                                               " pixels"
                                                         : std::string("not made");
            std::printf("battle scene view: the world's camera of %.0fx%.0f pixels, effect set 1 %s, its list 4 drawn "
                        "among the ground's items in %d frame(s) (%u draw(s) in the last), its shadow map drawn %d time(s) (%zu caster part(s) in the last "
                        "pass) through \"%s\" and \"%s\", its offscreen pass %s (the world shown through it as a picture in %d "
                        "frame(s))\n",
                        static_cast<double>(camera.viewportWidth), static_cast<double>(camera.viewportHeight),
                        world.effectSet(0) != nullptr ? "made" : "not made", world.effectLayerFrames,
                        world.effectLayer() != nullptr ? static_cast<unsigned>(world.effectLayer()->lastCounts.draws) : 0u,
                        world.worldPointer()->shadowPasses(), world.worldPointer()->lastShadowItems(), casterA.c_str(), casterB.c_str(), passSize.c_str(),
                        world.pictureFrames());
            const ql::WorldView& shownWorld = *world.worldPointer();
            const ql::WorldModelCards& entered = shownWorld.modelCards();
            const size_t carded = static_cast<size_t>(std::count_if(entered.objects.begin(), entered.objects.end(),
                                                                    [](const ql::WorldModelCards::ObjectEntry& e) { return e.card != nullptr; }));
            std::printf("battle world objects: %zu character(s) entered the world's object list (%zu with a card), %zu "
                        "shown in the last frame, game mode %d, the markers turned toward %s, reordered by depth in %d "
                        "frame(s)\n",
                        entered.objects.size(), carded, shownWorld.lastObjectsShown(), shownWorld.gameMode,
                        shownWorld.focusObject() != nullptr ? "a world object" : "nothing", shownWorld.objectReorderFrames());
            // The world's sprites are the characters' ground overlays and the sprites of the played effect rows.
            const ql::WorldEffectScene* shownEffects =
                manager->visualRegistry != nullptr ? &manager->visualRegistry->effectScene() : nullptr;
            // The world lists plain display objects: its effect sprites answer the effect operations through
            // their display interface, which tells them from the overlays and says which have finished (none
            // should: a group deletes a finished sprite, which leaves the world with it).
            size_t effectSprites = 0;
            size_t effectSpritesFinished = 0;
            for (const auto& entry : shownWorld.spritesInWorld()) {
                // Null for a display object that is not an effect player, so the loop counts the
                // effect sprites and passes over the rest. The overlays printed below are the
                // remainder: 9 sprites in the world with 3 effects among them leave 6 overlays.
                if (const ql::EffectPlayer* player = ql::effectPlayerOf(entry.object)) {
                    ++effectSprites;
                    effectSpritesFinished += player->isFinished() ? 1u : 0u;
                }
            }
            std::printf("battle world sprites: %zu ground overlay(s) of the modelled characters in the world, %zu laid into "
                        "the main sprite scene in the last frame, the world's 2-D list drawn in %d frame(s) (%zu item(s), "
                        "%zu triangle(s) in the last)\n",
                        shownWorld.spritesInWorld().size() - effectSprites,
                        shownWorld.lastSpritesPlaced(), shownWorld.spriteListFrames(), shownWorld.spriteDrawList().size(),
                        shownWorld.lastSpriteTriangles());
            if (shownEffects != nullptr) {
                std::printf("battle world effects: %d sprite(s) and %d particle effect(s) of the played effect rows in "
                            "the world, %d sprite placement(s) and %d particle attachment(s) in all, %zu particle "
                            "quad(s) laid into the main sprite scene in the last frame; %zu of the world's sprites are "
                            "effect sprites, %zu of them finished\n",
                            shownEffects->spritesListed(), shownEffects->particlesListed(), shownEffects->spritePlacements(),
                            shownEffects->particleAttachments(), shownWorld.lastParticleQuads(), effectSprites,
                            effectSpritesFinished);
            }
        }
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->battleScreen != nullptr) {
        std::printf("HUD: %s\n", manager->battleScreen->hud.statusLine().c_str());
        std::printf("objective widgets: %s\n", manager->battleScreen->hud.objectiveLine().c_str());
        std::printf("%s\n", manager->battleScreen->hud.killBannerLine().c_str());
        std::printf("HUD sounds: %s. %d played through the sound manager, %d music starts, %d kill voices scheduled\n",
                    manager->battleScreen->hud.soundLine().c_str(), manager->hudSoundsTaken, manager->hudMusicTaken,
                    manager->hudVoicesScheduled);
        const ql::BattleHud& shownHud = manager->battleScreen->hud;
        const ql::ClientBattleState* voiceState = battleMode->battleState.get();
        std::printf("second voice: the viewer %s leader, %d asked for, %d scheduled through the sound manager\n",
                    voiceState != nullptr && voiceState->currentSet != nullptr && voiceState->currentSet->leader
                        ? "was named"
                        : "was never named",
                    shownHud.secondVoicesAsked, manager->hudSecondVoicesScheduled);
        std::printf("centre panel: title \"%s\", side \"%s\" tinted %d %d %d, %d countdowns started, markup %s; "
                    "score bars at frames %d and %d\n",
                    shownHud.centreTitle.c_str(), shownHud.centreSideText.c_str(), shownHud.centreSideTint[0],
                    shownHud.centreSideTint[1], shownHud.centreSideTint[2], shownHud.messagePanelRestarts,
                    shownHud.centreMarkup ? "on" : "off", shownHud.panels[0].scoreBarFrame,
                    shownHud.panels[1].scoreBarFrame);
        const ql::BattleScreen& screen = *manager->battleScreen;
        std::printf("%s\n", screen.describeTeamPanels().c_str());
        std::printf("screen timers: %s\n", screen.describeTimers().c_str());
        std::printf("panel slide: %s\n", screen.describePanelSlide().c_str());
        std::printf("battle screen: %s\n", screen.describeLayout().c_str());
        std::printf("intro panel at the end: %s\n", screen.describeIntroClip().c_str());
        std::printf("intro sounds: %s\n", screen.describeIntroSounds().c_str());
        std::printf("intro sequence: %s\n", screen.describeIntroSequence().c_str());
        std::printf("mode panels: %s\n", screen.describeModePanels().c_str());
        // Rounds are reported for these two game modes and no others. The round index counts from
        // 0 and is printed from 1, and the results are joined with single spaces in the order they
        // were stored.
        if (const ql::ClientBattleState* rounds = manager->state(); rounds != nullptr && (rounds->gameMode == 20 || rounds->gameMode == 24)) {
            std::string results;
            for (const int32_t r : rounds->roundResults) {
                results += (results.empty() ? "" : " ") + std::to_string(r);
            }
            std::printf("rounds: results [%s], round %d, %s, %s\n", results.c_str(), rounds->currentRoundIndex() + 1,
                        rounds->isBattleOver() ? "the battle is over" : "the battle runs",
                        screen.describeRoundMarkers().c_str());
        }
        std::printf("bottom buttons: %s\n", screen.describeBottomButtons().c_str());
        std::printf("side panels: %s\n", screen.describeSidePanels().c_str());
        std::printf("drawn controls: %s\n", screen.describeControlClips().c_str());
        {
            // The gadget the local player carries: its row, the icon placed in the button and its editing copy.
            const ql::ClientBattleState* shown = manager->state();
            const ql::BattlePlayerEntry* own = shown != nullptr ? shown->player(shown->getLocalPlayerIndex()) : nullptr;
            // The entry can be null and the gadget's row can be null without it, so each is tested
            // on its own. The sum of the two slot tests gives 0, 1 or 2 placed icons.
            std::printf("gadget: %s (kind %d), %d uses, icon of row %d in %d slots%s, copy %s\n",
                        own != nullptr && own->gadgetRow != nullptr ? own->gadgetRow->getName().c_str() : "none",
                        own != nullptr ? own->gadgetKind : 0, own != nullptr ? own->gadgetUses : 0, screen.gadgetRowId,
                        (screen.gadgetIconSlots[0] != nullptr ? 1 : 0) + (screen.gadgetIconSlots[1] != nullptr ? 1 : 0),
                        screen.gadgetIconSlots[0] != nullptr && screen.gadgetIconSlots[0]->getClip() != nullptr
                            ? " showing its clip"
                            : "",
                        screen.editGhostGadget == nullptr ? "none" : screen.editGhostGadget->isVisible() ? "shown" : "hidden");
        }
        std::printf("emote controls: %s\n", screen.describeEmoteClips().c_str());
        std::printf("emote panel: %s\n", screen.describeEmoteViews().c_str());
        // Without a battle state the question is put with mode -1, so the call needs no separate
        // null branch. Modes that point at no objective leave the line out.
        if (ql::pointsAtObjectives(manager->state() != nullptr ? manager->state()->gameMode : -1)) {
            const ql::ObjectivePointer& first = screen.objectivePointers[0];
            std::printf("objective pointers: %d frames aimed at a target (%d placed at the screen's edge, %d with the "
                        "target on the screen), the second pointer %d frames; last target %d,%d\n",
                        first.aimedFrames, first.placements, first.onScreenFrames,
                        screen.objectivePointers[1].aimedFrames, first.targetX, first.targetY);
        }
    }
    if (const ql::ClientBattleManager* manager = battleMode->controller.get();
        manager != nullptr && manager->battleScreen != nullptr && manager->battleScreen->attackStickBase != nullptr &&
        manager->battleScreen->superStickBase != nullptr) {
        // After the screen's reports, as it leaves the screen in layout editing: the attack finger drags the
        // attack stick past the top right corner, then onto the super stick; the screen's drag places it by
        // the layout's move rule.
        ql::ClientBattleManager& editor = *battleMode->controller;
        ql::BattleScreen& screen = *editor.battleScreen;
        const ql::ControlStage stage = screen.controlStage();
        const ql::ControlPlacement& super = screen.controlLayout.at(ql::ControlSlot::kSuper);
        // The numbers are copied, since super is a reference into the layout that the drags below
        // edit. The second drag has to aim at the place the super stick had before.
        const float superX = super.x, superY = super.y;
        screen.setLayoutEditing(true);
        // Makes the controls believe that a finger is down, without sending a touch. The claims of
        // the super, gadget and emote buttons are cleared with it, because the screen would
        // otherwise take the drag for one of those and not for the attack stick.
        editor.controls.secondTouchId = 4;
        editor.controls.superTouch = editor.controls.gadgetTouch = editor.controls.emoteTouch = false;
        // Puts the finger at a point and runs one screen update of 50 ms, in which the drag is
        // carried out. The result is returned by value, so the first move can still be printed
        // after the second one has overwritten the screen's record.
        const auto dragTo = [&](float x, float y) {
            editor.controls.secondTouchPosition[0] = x;
            editor.controls.secondTouchPosition[1] = y;
            screen.updateControls(0.05f);
            return screen.lastControlMove;
        };
        // Far outside on purpose: on a stage of 1280 by 720 the point asked for is 5120,-720. The
        // move rule has to bring the stick back inside, and the printed distances from the right
        // and top edges show where it did.
        const ql::ControlMove far = dragTo(stage.width * 4.0f, -stage.height);
        const ql::ControlMove onto = dragTo(superX, superY);
        // -1 stands for no finger and so ends the drag. The updates that follow see the stick
        // released.
        editor.controls.secondTouchId = -1;
        std::printf("layout move: the attack stick asked past the top right corner %s at %.0f,%.0f (%.0f from the right "
                    "edge, %.0f from the top, size %d%%); asked onto the super stick it %s at %.0f,%.0f, alpha %.2f\n",
                    far.refused ? "stays" : "stands", far.x, far.y, stage.width - far.x, far.y, far.sizePercent,
                    onto.refused ? "stays" : "moves", onto.x, onto.y, onto.alpha);
        std::printf("layout drags: %d by the screen, %d refused, the attack stick's base at %.0f,%.0f alpha %.2f\n",
                    screen.controlMoves, screen.controlMovesRefused, screen.attackStickBase->getX(),
                    screen.attackStickBase->getY(), screen.attackStickBase->getAlpha());
        // The attack stick stays selected: once it popped back in, a finger on the scale slider's far end
        // sizes it through the manager's touches.
        for (int i = 0; i < 10; ++i) {
            screen.updateControls(0.05f);
        }
        if (screen.layoutScaleSliderClip != nullptr && screen.layoutScaleSlider != nullptr) {
            // Rounded and not cut off, so that a scale whose product falls just below 115 still
            // prints as 115%. The value is read before the slider is touched and again afterwards,
            // for the line that compares the two.
            const int before = static_cast<int>(std::lround(screen.controlLayout.at(ql::ControlSlot::kAttack).scale * 100.0f));
            float sx = 0.0f, sy = 0.0f;
            // The origin of the slider's clip is turned into screen coordinates, since the
            // manager's touch functions expect those. The touch then starts on the slider wherever
            // the editing has placed it.
            screen.layoutScaleSliderClip->localToGlobal(0.0f, 0.0f, sx, sy);
            const bool shown = screen.layoutScaleSliderClip->isVisible();
            // A full gesture of landing, drag and lift through the manager, unlike the drags above
            // that wrote into the controls. It uses an id that no other touch here has, and the
            // update after it lets the screen apply the new scale.
            editor.touchBegan(touchAt(7, sx, sy));
            editor.onTouchMove(touchAt(7, sx + 420.0f, sy));
            editor.touchEnded(touchAt(7, sx + 420.0f, sy));
            screen.updateControls(0.05f);
            std::printf("layout scale: the slider %s, took the attack stick from %d%% to %d%% (its base at scale %.2f, "
                        "the touch layer's %.2f), the mark %s over it at alpha %.2f, title \"%s\"\n",
                        shown ? "shown" : "hidden", before,
                        static_cast<int>(std::lround(screen.controlLayout.at(ql::ControlSlot::kAttack).scale * 100.0f)),
                        screen.attackStickBase->getScaleX(), editor.controls.layout.attackScale,
                        screen.editMarker != nullptr && screen.editMarker->getX() == screen.attackStickBase->getX() ? "stands" : "is not",
                        screen.editMarker != nullptr ? screen.editMarker->getAlpha() : 0.0f,
                        screen.editTitleText != nullptr ? screen.editTitleText->getText().c_str() : "");
        }
        std::printf("layout ghosts: %d refused move(s) showed the control's ghost marks at the asked point, the size "
                    "indicator at %d%%\n",
                    screen.ghostMarksShown, screen.sizeIndicatorPercent);
        // Only meaningful while the attack stick is still the selected control. It is held at its
        // own position and then let go, so it is released again without being moved.
        if (screen.layoutScaleSlider != nullptr && screen.draggedControl == screen.attackStickBase.get()) {
            // The selected stick let go once more: the slider pops back in with it.
            editor.controls.secondTouchId = 4;
            dragTo(screen.attackStickBase->getX(), screen.attackStickBase->getY());
            editor.controls.secondTouchId = -1;
            screen.updateControls(0.05f);
            // Read after the single update that follows the release, when the fade has just begun.
            // The eight updates below are 8 * 0.05 = 0.4 seconds, the time named in the printed
            // line.
            const float fadedAlpha = screen.layoutScaleSlider->getAlpha();
            const float fadedStick = screen.controlFade[1];
            for (int i = 0; i < 8; ++i) {
                screen.updateControls(0.05f);
            }
            std::printf("layout scale slider: after the attack stick's release drawn at alpha %.2f (the stick's fade "
                        "%.2f), at %.2f 0.4 s later\n",
                        fadedAlpha, fadedStick, screen.layoutScaleSlider->getAlpha());
        }
        if (screen.layoutEditPanel != nullptr && screen.mirrorButton != nullptr) {
            // A tap on the editing panel's mirror button, where the screen's button test finds it (from the
            // default layout, whatever the walk before left).
            screen.resetLayout();
            const ql::QuadRect box = screen.mirrorButton->getBoundsIn(screen.layoutEditPanel.get());
            const float x = screen.layoutEditPanel->getX() + (box.left + box.right) * 0.5f;
            const float y = screen.layoutEditPanel->getY() + (box.top + box.bottom) * 0.5f;
            // 0 means that no button lies under the point. The press is passed on directly and not
            // as a touch, so this tests the screen's search for buttons together with the button's
            // action, while the line prints the tag that was found.
            const int32_t tag = screen.buttonAt(x, y);
            if (tag != 0) {
                screen.onButtonPressed(tag);
            }
            std::printf("layout edit panel: a tap on the mirror button finds tag %d; %s; the move stick at %.0f\n",
                        tag, screen.describeEditPanel().c_str(), screen.controlLayout.at(ql::ControlSlot::kMove).x);
            if (screen.layoutSettingsToggle != nullptr) {
                // Uses the panel position and the middle of the toggle's box, as for the mirror
                // button. It comes after that button's press, so the box is measured in the layout
                // which that press left.
                const ql::QuadRect toggleBox = screen.layoutSettingsToggle->getBoundsIn(screen.layoutEditPanel.get());
                const int32_t toggleTag = screen.buttonAt(screen.layoutEditPanel->getX() + (toggleBox.left + toggleBox.right) * 0.5f,
                                                          screen.layoutEditPanel->getY() + (toggleBox.top + toggleBox.bottom) * 0.5f);
                if (toggleTag != 0) {
                    screen.onButtonPressed(toggleTag);
                }
                std::printf("layout edit panel: a tap on the option toggle finds tag %d; the toggle at state %d, the "
                            "stick centre %s\n",
                            toggleTag, screen.layoutSettingsToggle->getCurrentState(),
                            editor.controls.controlOption != 0 ? "fixed" : "following the finger");
            }
        }
    }
    const ql::AbilityHud& hud = battleMode->abilityHud;
    std::printf("hud at the end: %s\n", hud.statusLine().c_str());
    std::printf("hud: slot 0 turned ready %d times, slot 1 %d times\n", hud.readyTurns(0), hud.readyTurns(1));
    std::printf("snapshots: %d taken, %d refused, %d missed ticks, intake hash %016" PRIx64 "\n",
                battleMode->snapshotSink().accepted(), battleMode->snapshotSink().refused(), state.missedTicks,
                battleMode->snapshotSink().acceptedHash());
    if (options.humanPlayer >= 0) {
        if (const ql::ClientBattleManager* manager = battleMode->controller.get()) {
            const ql::BattleControls& controls = manager->controls;
            std::printf("steered by %d touches: %d moves, %d let-go moves, %d attacks, %d supers queued, %d batches "
                        "reached the battle\n",
                        script.touches, controls.movesSent, controls.stopsSent, controls.attacksSent,
                        controls.supersSent, battleMode->link().batchesDelivered());
            std::printf("attack sounds: %d supers fired, %d attack sounds scheduled\n", manager->supersFired,
                        manager->attackSoundsScheduled);
            if (const ql::BattleScreen* screen = manager->battleScreen.get()) {
                std::printf("attack voices: %d attacks fired, %d voices scheduled after their attack\n",
                            controls.attacksSent, screen->attackVoicesScheduled);
                // The reach is worked out from the layout's scale, 130 pixels at scale 1.0 and 65
                // at 0.5, and is printed beside the farthest distance a knob really had.
                std::printf("stick knobs: %d placed, %d held at the reach of %.0f px, the farthest %.0f px from its "
                            "base; the movement arrow shown in %d view frames\n",
                            screen->knobsPlaced, screen->knobsAtReach, controls.layout.controlScale * 130.0f,
                            screen->farthestKnob, manager->view != nullptr ? manager->view->moveArrowFrames : 0);
                std::printf("buttons: %d presses, %d emotes sent, the emote panel %s, %d pins sent, %d gadget uses sent\n",
                            screen->buttonsPressed, screen->emotesSent, screen->emotePanelOpen ? "open" : "closed",
                            screen->pinsSent, screen->gadgetsSent);
                std::printf("super meter: %d glows started, full %d times (%d ready effects, %d ready sounds), frame %d, "
                            "label \"%s\"; emote icons dimmed %d times, pins allowed %s, emote buttons bound %d times "
                            "again; the meter flashed white %d times\n",
                            screen->superGlowsStarted, screen->superFullTurns, screen->superReadyEffects,
                            screen->superReadySounds, screen->superMeterFrame, screen->superMeterLabel.c_str(),
                            screen->emoteIconDims, screen->pinsAllowed ? "yes" : "no", screen->emoteRebinds,
                            screen->superFullFlashes);
            }
        }
        const ql::LocalPlayerResult* own = result.players.empty() ? nullptr : &result.players.front();
        std::printf("steered: %d supers asked for when the HUD showed the super ready, %d used by the %s\n", supersGiven,
                    own != nullptr ? own->supers : 0, own != nullptr ? own->character.c_str() : "-");
    }
    // The wording and the 16 hex digits match the line that runBattle prints for a battle without
    // the view, so the two outputs can be compared as text.
    std::printf("snapshot hash: %016" PRIx64 "\n", result.snapshotHash);
    // What the battle view holds on the device goes before the device does.
    if (drawing != nullptr) {
        if (ql::ClientBattleManager* manager = battleMode->controller.get()) {
            // The manager and its view live on until this function returns; what they give up here
            // is the part that sits on the device. This comes after the reports, which still read
            // from the world and the models.
            if (manager->characterModels != nullptr) manager->characterModels->releaseDraws();
            if (manager->view != nullptr) manager->view->releaseWorld();
        }
        // So do the textures the battle's load batch made on it (the characters' row textures).
        if (battleMode->loadBatch != nullptr) {
            for (const ql::ResourcePathRecord& record : battleMode->loadBatch->getPaths()) {
                // Goes through the paths of the batch but unloads just those for which it made a
                // texture. Other loaded files hold nothing on the device and are left to the
                // registry's shutdown in runBattle.
                if (ql::batchLoadedTexture(record.path) != nullptr) ql::unloadResource(record.path);
            }
        }
    }
    return status;
}

} // namespace

// Loads the data set, plays the battle with or without the battle mode and unloads everything
// again. 0 means that the battle was played, also without an outcome. 1 stands for data or a mode
// that could not be set up and for a playback that did not finish, 2 for a name that was not found
// or a battle that could not be made.
int runBattle(const std::string& dataDir, const ql::LocalBattleOptions& options, bool inApp,
              const BattleViewOptions& view) {
    const ql::String folder(dataDir.c_str());
    // Asked before anything is installed or registered, so this return has nothing to undo.
    if (!ql::hasDataSet(folder)) {
        std::fprintf(stderr, "client: no data set in %s\n", dataDir.c_str());
        return 1;
    }
    // The installing and registering up to the load has to come first: the tables are read into
    // the registered row classes, and the model and texture hooks have to be there when the
    // battle's files are loaded.
    ql::installProgramKeychain();
    ql::registerAllDataClasses();
    ql::installBinaryModelFileKind(); // the characters' 3-D models
    // The characters' row textures that the battle's load batch decodes, as the client's start lets them.
    ql::installTextureLoaderHook();
    // With a null second argument realpath allocates its result, which is why it is freed here
    // after both uses. It returns null when the folder cannot be resolved; the two roots then stay
    // unset and the load below decides what happens.
    if (char* root = ::realpath(dataDir.c_str(), nullptr)) {
        ql::VirtualFileSystem::instance()->setPrimary(root);
        ql::CharacterModelSet::setTextureRoot(root); // the models' texture paths are below the data folder
        std::free(root);
    }
    const ql::DataSetSummary summary = ql::loadDataSet(folder, ql::ResourceLoader::defaultWorkerCount());
    // One failed file is enough to refuse the whole set, since a battle on partly loaded tables
    // would play differently without saying so. What did load is unloaded again: the tables first,
    // then the resource registry, the order used at the other ends of this function too.
    if (!summary.ready || summary.failedFiles != 0) {
        std::fprintf(stderr, "client: the data set in %s does not load\n", dataDir.c_str());
        ql::DataTables::unloadAll();
        ql::ResourceRegistry::instance().shutdown();
        return 1;
    }
    if (inApp) {
        ql::initLanguage(); // the HUD's ability descriptions are shown in the chosen language
        // The particle children of the played effect rows come from the shipped effect library.
        const InstalledParticleImages particleImages(dataDir); // the ids the effects list their textures by
        // This library and the particle images are locals of the block and must outlive the battle
        // that takes its particles from them. The source is therefore set back to null further
        // down, before the block ends and they are destroyed.
        ql::EffectLibrary particleEffects(false, dataDir + "/effects/library", "battle.effects");
        particleEffects.load();
        ql::BattleEffect::setParticleSource(ql::particleSourceOf(particleEffects));
        // The popup layer the battle's floating texts go up in (a tap's no-target text among them).
        const bool ownPopups = ql::PopupManager::findInstance() == nullptr;
        // A popup manager that already exists is used and left alone. One made here is also
        // destroyed here, and the flag remembers which case it was.
        if (ownPopups) {
            ql::PopupManager::createInstance();
        }
        // The device the view is drawn on goes last: after the battle mode (its views and models), the
        // popups and the loaded files (the textures made on it), so that nothing on it outlives it.
        std::unique_ptr<BattleViewDrawing> drawing;
        // The status is kept while the rest is taken down, so a run that stopped early inside the
        // call goes through the same teardown as a complete one.
        const int status = playInBattleMode(options, view, drawing);
        if (ownPopups) {
            ql::PopupManager::destroyInstance();
        }
        // Taken back after the battle mode has gone with its effects, and before the library it
        // points into leaves scope.
        ql::BattleEffect::setParticleSource(nullptr);
        ql::DataTables::unloadAll();
        ql::ResourceRegistry::instance().shutdown();
        // Last of all, because its destructor shuts the device down. The battle mode went as the
        // call above returned, the popups and the loaded files in the lines before this one.
        drawing.reset();
        return status;
    }
    // The battle without the battle mode: no language, effects, popups or device are set up for
    // it, and the finished result comes back in one call.
    const ql::LocalBattleResult result = ql::runLocalBattle(options);
    int status = 0;
    if (!result.ok) {
        std::fprintf(stderr, "client: %s\n", result.error.c_str());
        status = 2;
    } else {
        std::printf("battle: mode %d on %s, seed %u, %zu bots\n", result.gameMode, result.map.c_str(), options.seed,
                    result.players.size());
        // Whether the battle ended is asked before the winner, since the winning team says
        // something only for a battle that ended. A negative team then stands for a draw.
        if (!result.ended) {
            std::printf("outcome: not ended after the tick limit\n");
        } else if (result.winnerTeam < 0) {
            std::printf("outcome: draw\n");
        } else {
            std::printf("outcome: team %d wins\n", result.winnerTeam);
        }
        // 20 ticks make a second and one tick is five hundredths. 1234 ticks give 61 whole seconds
        // and 14 ticks left, 14 * 5 = 70, printed as 61.70; the two-digit format makes a single
        // tick 0.05 and not 0.5.
        std::printf("ticks: %d (%d.%02d s of battle time)\n", result.ticks, result.ticks / 20, result.ticks % 20 * 5);
        for (size_t i = 0; i < result.players.size(); ++i) {
            const ql::LocalPlayerResult& p = result.players[i];
            std::printf("player %zu: %-6s %-8s team %d score %3d kills %3d deaths %3d damage %6d pick-ups %2d (lost %2d) %s\n",
                        i, p.name.c_str(), p.character.c_str(), p.team, p.score, p.kills, p.deaths, p.damage, p.pickups,
                        p.pickupsLost, p.alive ? "alive" : "down");
            // Two perk numbers are written out with their effect. Another value, including no perk
            // at all, prints as none.
            std::printf("          level %d, abilities: %4d main attacks through the slot, %3d supers, perk %s\n", p.level,
                        p.abilityAttacks, p.supers, p.perk == 77 ? "77 (super charge by distance)"
                                  : p.perk == 78 ? "78 (ability charge by distance)"
                                                 : "none");
            std::printf("          bot brain: %d thinks fight, %d retreat, %d objective, %d roam; %d supers held one think\n",
                        p.botChoices[0], p.botChoices[1], p.botChoices[3], p.botChoices[4], p.superHolds);
        }
        std::printf("snapshot hash: %016" PRIx64 "\n", result.snapshotHash);
    }
    // Reached after a failed battle as well as after a played one, because the tables were loaded
    // in both cases.
    ql::DataTables::unloadAll();
    ql::ResourceRegistry::instance().shutdown();
    return status;
}
