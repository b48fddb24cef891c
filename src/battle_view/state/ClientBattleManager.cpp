#include "port/device/Haptic.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/hud/BattleResultPopup.h"

#include "data/rows/Table23Data.h"
#include "battle_view/view/VisualAnchor.h"

#include "battle_view/state/BattleAttackSound.h"

#include "app/HomeScreenHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "app/CodedBreadcrumbs.h"
#include "app/GameInstance.h"
#include "app/ModeScreenRoot.h"
#include "files/ResourceReloader.h"
#include "app/SoundManager.h"
#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/GameModes.h"
#include "battle/TileMap.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle/ObjectRow.h"
#include "render/ScreenMetrics.h"
#include "shell/ShellScreen.h"
#include "battle_view/view/AimIndicators.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/model/ControlModel.h"
#include "battle_view/state/ViewUtilities.h"
#include "battle_view/state/AbilityHud.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/VisionMaskLayer.h"
#include "views3d/BattleSceneView.h"
#include "views3d/WorldView.h"
#include "data/rows/DataTable09.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table47Data.h"
#include "core/BattleRandom.h"
#include "data/DataTables.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "views3d/VertexListSet.h"

namespace ql {

namespace {

ClientBattleManager* gManager = nullptr;

} // namespace

ClientBattleManager* getClientBattleManager() { return gManager; }

ClientBattleState* getClientBattleState() { return gManager != nullptr ? gManager->state() : nullptr; }

ClientBattleManager::ClientBattleManager(BattleMode& mode) : ModeController(&mode), mode_(mode) {
    // The side decided at the battle's start: the camera, the world layer, the touches and the effects
    // all turn round with it.
    mirroredView = mode.mirroredView;
    BattleEffect::setViewMirrored(mirroredView);
    // The 3-D world takes the side as it is made: its light turns with the arena, so that shadows fall
    // the same way on the screen from either end, and the billboards and tile models turn with it.
    battleMirrored = mirroredView;
    controls.send = [this](const BattleInputCommand& input) { return mode_.addInput(input); };
    controls.fired = [this](const BattleInputCommand& input) {
        if (input.kind == BattleControls::kSuperInput) {
            ++supersFired;
            attackSoundsScheduled += playAttackSound(mode_) ? 1 : 0;
            autoAim.lockTimer = -1.0f;
        } else {
            if (battleScreen != nullptr) {
                battleScreen->scheduleAttackVoice();
            }
            if (input.flagA) {
                autoAim.lock(kAutoAimLockSeconds);
            }
        }
    };
    selectionHaptic = std::make_unique<Haptic>(kHapticSelection);
    controls.fireHook = [this](const BattleInputCommand& input, bool queue) { return fireFromControls(input, queue); };
    if (ClientBattleState* s = state(); s != nullptr && s->currentSet != nullptr) {
        visualRegistry = std::make_unique<BattleVisualRegistry>(*s->currentSet);
    }
    characterModels = std::make_unique<CharacterModelSet>();
    controlModel = ControlModel::load();
    // A step leaves its print only on the arena's open ground: the map the tile-map view shows.
    viewEffects.setGroundCheck([this](int32_t x, int32_t y) {
        const TileMap* map = view != nullptr && view->tileMapView.map() != nullptr ? view->tileMapView.map() : mode_.arenaMap();
        return FootprintList::groundTakesPrint(map, x, y);
    });
    gManager = this;
    setBattleController(this);
    effectHolder = std::make_unique<BattleEffectHolder>();
}

void ClientBattleManager::extra() {
    if (effectHolder != nullptr) {
        effectHolder->clearObjects();
    }
}

ClientBattleManager::~ClientBattleManager() {
    // The battle's music (its track, the result music) ends with the view; leaving stopped only the effects.
    SoundManager::instance().stopMusic();
    SoundManager::instance().stopAll();
    // A kept cell highlight is taken off the arena view first; then the effect holder goes.
    if (tileHighlightCell >= 0 && view != nullptr) {
        TileMapView& tiles = view->tileMapView;
        const int32_t width = std::max(1, tiles.width());
        if (CellStore::CellHighlight* highlight =
                tiles.layers().cellHighlight(tileHighlightCell % width, tileHighlightCell / width)) {
            highlight->mode = 0;
        }
    }
    tileHighlightCell = -1;
    effectHolder.reset();
    if (visualRegistry != nullptr) {
        visualRegistry->setTileMapView(nullptr);
    }
    view.reset(); // its layers leave the stage
    visualRegistry.reset(); // unregisters from the shown set
    battleGuide.reset();
    battleScreen.reset();
    screenRoot.reset();
    if (Battle* battle = mode_.deviceBattle(); battle != nullptr && &battle->getListener() == &mode_.snapshotSink()) {
        battle->setListener(nullptr);
    }
    if (gManager == this) {
        gManager = nullptr;
    }
    if (battleController() == this) {
        setBattleController(nullptr);
    }
    BattleEffect::setViewMirrored(false);
    battleMirrored = false;
}

ClientBattleState* ClientBattleManager::state() const { return mode_.battleState.get(); }

std::vector<String> ClientBattleManager::onlinePlayerCharacters(const ClientBattleState& state) {
    std::vector<String> names;
    for (const auto& entry : state.players) {
        // The battle's start names each player's character (the arena the client reads the battle against
        // draws characters of its own: they are not the players').
        const GameData* row = entry != nullptr && entry->selectedRecordSent ? entry->selectedRecord.characterRow : nullptr;
        if (row != nullptr && !row->getName().isEmpty()) {
            names.push_back(row->getName());
        }
    }
    return names;
}

void ClientBattleManager::enter() {
    ModeController::enter();
    setIdleTimerDisabled(true); // the screen stays on while the battle is shown
    leaveSent = false;
    mode_.snapshotSink().ignoreSnapshots = false;
    if (Battle* battle = mode_.deviceBattle()) {
        battle->setListener(&mode_.snapshotSink());
        const BattlePlayer* own = battle->getPlayer(mode_.battleState->localPlayerIndex);
        const Loadout* loadout = own != nullptr && own->currentLoadout >= 0 &&
                                         own->currentLoadout < static_cast<int32_t>(own->loadouts.size())
                                     ? &own->loadouts[static_cast<size_t>(own->currentLoadout)]
                                     : nullptr;
        playerHasGadget = loadout != nullptr && loadout->perk.gadgetKind != 0;
    } else {
        // Online the local player's entry carries the gadget that the arena's loadout names (its row and
        // kind); the snapshots read its record by the same loadout.
        const ClientBattleState* s = state();
        const BattlePlayerEntry* own = s != nullptr ? s->player(s->localPlayerIndex) : nullptr;
        playerHasGadget = own != nullptr && (own->gadgetKind != 0 || own->gadgetRow != nullptr);
    }
    // The arena's location: the one chosen for debugging when set, else the battle's own. A location that
    // asks for the start countdown keeps the controls closed until the battle screen's intro opens them; a
    // guided battle always has it (its move gate and its countdown cue count from it).
    const ClientBattleState* started = state();
    locationRow = debugLocationRow != nullptr ? debugLocationRow
                  : started != nullptr        ? dynamic_cast<const Table47Data*>(started->getLocationRow())
                                              : nullptr;
    introCountdownEnabled = asksForIntroCountdown(locationRow) || (started != nullptr && started->battleType == 5);
    controlsEnabled = !introCountdownEnabled;
    battleScreen = std::make_unique<BattleScreen>(*this);
    // The screen's size, insets and content scale as the stage lays itself out; the controls are sized by
    // the screen's height in pixels and the shell's density class.
    const ViewMetrics metrics = stageViewMetrics();
    battleScreen->applyViewMetrics(metrics);
    controls.layout.screenWidth = static_cast<float>(metrics.width);
    controls.layout.screenHeight = static_cast<float>(metrics.height);
    controls.layout.insets[0] = metrics.insetLeft;
    controls.layout.insets[1] = metrics.insetRight;
    controls.layout.insets[2] = metrics.insetTop;
    controls.layout.insets[3] = metrics.insetBottom;
    controls.layout.contentScale = metrics.scale;
    controls.layout.dpiClass = ShellScreen::instance().dpiClass();
    // The aim's dead zone from the real screen: its height in pixels over the shell's density class (the
    // controls were made with the default layout).
    controls.deadZoneRadius =
        BattleControls::deadZoneFor(static_cast<float>(metrics.screenHeightPixels), controls.layout.dpiClass);
    stageContentScale = metrics.scale;
    safeWidth = metrics.usableWidth();
    safeHeight = metrics.usableHeight();
    // The HUD's sounds are table-4 rows and its music table-12 rows, by name (a name without a row plays
    // nothing); its voices are the local character's sound rows (the skin's when it has them).
    battleScreen->hud.playSound = [this](const char* name) {
        hudSoundsTaken += SoundManager::instance().playNamedSound(String(name)) ? 1 : 0;
    };
    battleScreen->hud.showArenaScores = [this](int32_t own, int32_t enemy) {
        if (view != nullptr) {
            view->tileMapView.showScores(own, enemy);
            // The arena's numbered parts show the same two numbers.
            view->tileMapView.numberParts(own, enemy);
        }
    };
    // The screen's own sounds (the full super meter's) are table-4 rows by name as well.
    battleScreen->playSound = [](const char* name) {
        SoundManager::instance().playNamedSound(String(name));
    };
    battleScreen->hud.playMusic = [this](const char* name) {
        if (const GameData* row = DataTables::findInTable(String(name), 12, nullptr)) {
            hudMusicTaken += SoundManager::instance().playMusic(row) ? 1 : 0;
        }
    };
    battleScreen->hud.scheduleVoice = [this](int32_t sound, int32_t minMs, int32_t maxMs) {
        const ClientBattleState* state = mode_.battleState.get();
        const ClientCharacterObject* own = state != nullptr ? state->getLocalCharacter() : nullptr;
        const auto* character = own != nullptr ? dynamic_cast<const CharacterData*>(own->getData()) : nullptr;
        const Table04Data* voice = character != nullptr ? character->getSound(sound, localPlayerSkin(mode_, character)) : nullptr;
        const bool scheduled = SoundManager::instance().scheduleSound(voice, minMs, maxMs, false, -1, 0);
        (sound == BattleHud::kSecondVoiceSound ? hudSecondVoicesScheduled : hudVoicesScheduled) += scheduled ? 1 : 0;
        return scheduled;
    };
    // The drawn screen from the battle's layout file (loaded with the battle's fixed files).
    battleScreen->buildLayoutFromLoadedFiles();
    if (battleScreen->buildControls(static_cast<uint32_t>(metrics.screenHeightPixels), controls.layout.dpiClass,
                                    SavedLayoutStore::keychain())) {
        battleScreen->copyToControls(controls.layout);
        controls.buttonAt = [this](float x, float y) { return battleScreen != nullptr ? battleScreen->buttonAt(x, y) : 0; };
        controls.buttonPressed = [this](int32_t tag) {
            if (battleScreen != nullptr) {
                battleScreen->pressButton(tag);
            }
        };
        controls.moveStickFrame = [this](int32_t frame) {
            moveStickPresses += frame == 1 ? 1 : 0;
            if (battleScreen != nullptr) {
                battleScreen->setMoveStickFrame(frame);
            }
        };
        controls.attackStickFrame = [this](int32_t frame) {
            attackStickPresses += frame == 1 ? 1 : 0;
            if (battleScreen != nullptr) {
                battleScreen->setAttackStickFrame(frame);
            }
        };
        controls.superHintRefresh = [this] {
            if (battleScreen != nullptr) {
                battleScreen->refreshSuperHintArrow();
            }
        };
        controls.superArmed = [this] {
            if (battleScreen != nullptr && controls.layout.superMeterFull && battleScreen->setSuperArmed(true)) {
                ++superArms;
            }
        };
        controls.draggedControlCleared = [this] {
            if (battleScreen != nullptr) {
                battleScreen->clearDraggedControl();
            }
        };
        // A guided battle's attack side waits for the guide to open the attack.
        controls.attackSideOpen = [this] {
            return !BattleScreen::isGuidedBattleOf(*this) ||
                   (controlsEnabled && !ownObjectBusy && !ownObjectLocked && guideAllowsAttack());
        };
        // The guide of a guided battle refuses the shots its step does not teach (not those of a steered object).
        controls.releaseRefused = [this](bool aimed, bool super) {
            const ClientBattleState* s = state();
            const ClientBattleObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
            const bool steering = own != nullptr && s->followedObjectId != 0 && s->followedObjectId != own->id;
            return BattleScreen::isGuidedBattleOf(*this) && battleGuide != nullptr && !steering &&
                   battleGuide->refusesRelease(aimed, super, controls.layout.superMeterFull);
        };
        controls.superDisarmed = [this] {
            if (battleScreen != nullptr && battleScreen->setSuperArmed(false)) {
                ++superDisarms;
            }
        };
    }
    // In game mode 7 the sounds play from the second team's side when the player is on it.
    if (const ClientBattleState* s = state(); s != nullptr) {
        SoundManager::instance().setSecondSide(s->gameMode == 7 && s->getLocalTeam() == 1);
    }
    // The camera starts at the intro's zoom-out; a watched battle also gets the free camera.
    baseZoom = 0.88f;
    worldScale = 1.0f;
    viewScale = viewScaleTarget = baseZoom - introZoomOffset;
    followCamera = true;
    cameraFocus[0] = cameraFocus[1] = -1.0f;
    if (const ClientBattleState* s = state()) {
        softPulseScale = s->viewerKind == 1 || s->viewerKind == 2;
    }
    const TileMap* map = mode_.arenaMap();
    wideMap = map != nullptr && map->width() > 21;
    auxObject = std::make_unique<FrameTimeWindow>(kFrameWindowFrames);
    auxObject->start();
    if (const ClientBattleState* s = state(); s != nullptr && (s->viewerKind == 1 || s->viewerKind == 2)) {
        const float mapWidth = map != nullptr ? static_cast<float>(map->widthUnits() / 2) : 0.0f;
        const float mapHeight = map != nullptr ? static_cast<float>(map->heightUnits() / 2) : 0.0f;
        freeCameraOrigin[0] = wideMap ? 120.0f : 0.0f;
        freeCameraOrigin[1] = 100.0f;
        freeCamera = std::make_unique<FreeCameraView>();
        freeCamera->viewX = freeCameraOrigin[0] + mapWidth * 0.16f;
        freeCamera->viewY = mapHeight * 0.12f - safeHeight * 0.5f + 100.0f;
        freeCamera->viewWidth = safeWidth;
        freeCamera->viewHeight = safeHeight;
        freeCamera->contentWidth = (mapWidth * 2.0f + (wideMap ? 1500.0f : 0.0f)) * 0.16f;
        freeCamera->contentHeight = (mapHeight * 2.0f + 1500.0f) * 0.12f;
        freeCamera->enabled = freeCamera->active = true;
        freeCamera->wide = wideMap;
    }
    if (const ClientBattleState* s = state(); s != nullptr && s->battleType == 5) {
        std::vector<GuideStep> steps = BattleGuide::defaultSteps();
        // The move step marks the middle of the arena as the place to walk to.
        if (map != nullptr && !steps.empty()) {
            steps.front().marker1 = BattleScreen::makeHintArrow();
            steps.front().marker1Point[0] = map->widthUnits() / 2;
            steps.front().marker1Point[1] = map->heightUnits() / 2;
        }
        // The move step lights up the mine the middle of the arena holds (in the modes that have one) while
        // it runs.
        if (!steps.empty()) {
            DataTable* objects = DataTables::getTable(18);
            steps.front().highlightRow = objects != nullptr ? objects->findByNameSilent(String(kGuideHighlightRow)) : nullptr;
            steps.front().highlightA = kGuideHighlightStrength;
            steps.front().highlightB = kGuideHighlightPeriodTicks;
        }
        battleGuide = std::make_unique<BattleGuide>(std::move(steps));
        battleGuide->stepStarted = [this](const GuideStep& step, int32_t index) {
            if (battleScreen != nullptr) {
                battleScreen->showStepHint(step.endKind, step.altHintMark, index);
            }
        };
        battleGuide->host.showPopup = [this](std::unique_ptr<GuideHintPopup> popup) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                return popups->showPopup(std::move(popup), false, false, false);
            }
            if (guidePopups == nullptr) {
                guidePopups = std::make_unique<PanelList>();
            }
            guidePopups->add(std::move(popup));
            return true;
        };
        battleGuide->host.playSound = [](const String& name) {
            SoundManager::instance().playNamedSound(name);
        };
        battleGuide->host.stepAction = [this](const GuideStep& step, const ClientBattleObject*) {
            performGuideStepAction(step);
        };
        // The countdown cues over the battle screen's idle warning, and the battle on the device told once the
        // guide is through.
        battleGuide->host.introTimeLeft = [this] { return introTimeLeft(); };
        battleGuide->host.showIdleWarning = [this](float shift) {
            if (battleScreen != nullptr) {
                battleScreen->showIdleWarning(shift);
            }
        };
        battleGuide->host.dismissIdleWarning = [this] {
            if (battleScreen != nullptr) {
                battleScreen->dismissIdleWarning();
            }
        };
        battleGuide->host.showFloatingText = [](const String& text) {
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingText(text);
            }
        };
        battleGuide->host.showMarker = [this](DisplayObject& marker, int32_t x, int32_t y) {
            if (view == nullptr) {
                return;
            }
            float viewX = 0.0f, viewY = 0.0f;
            worldToView(visualRegistry != nullptr ? &visualRegistry->scene : nullptr, static_cast<float>(x) / 300.0f,
                        static_cast<float>(y) / 300.0f, 0.0f, viewX, viewY);
            marker.removeFromParent();
            view->overlayLayer.addChild(&marker);
            marker.setPosition(viewX, viewY);
            marker.setVisible(true);
        };
        battleGuide->host.startHighlight = [this](const GameData* row, int32_t strength, int32_t period, int32_t delay,
                                                  int32_t keepCount, int32_t seconds) {
            if (visualRegistry != nullptr) {
                visualRegistry->startSceneHighlight(row, strength, period, delay, keepCount, seconds);
            }
        };
        battleGuide->host.guideFinished = [this] {
            if (Battle* battle = mode_.deviceBattle()) {
                battle->guideFinished = true;
            }
        };
    }
    // The display tree: the mode line only in game mode 5, the gadget's range only with a gadget.
    const ClientBattleState* s = state();
    view = std::make_unique<BattleViewLayers>(s != nullptr && s->gameMode == 5, playerHasGadget);
    // The arena's tile view: broken tiles start their effects on the battle's effect layer unless the
    // state holds them back; the environment's part rules look at the characters in the battle.
    if (visualRegistry != nullptr) {
        view->tileMapView.effectLayer = &visualRegistry->playedEffects();
        visualRegistry->setTileMapView(&view->tileMapView); // the tile callbacks redraw its cells
    }
    view->tileMapView.effectHoldCounter = s != nullptr ? &s->destroyEffectsHeld : nullptr;
    if (effectHolder != nullptr) {
        effectHolder->setView(&view->tileMapView);
    }
    // The build's side suffixes and the sparkle waves ask the battle's game-mode kind and the local team.
    if (s != nullptr) {
        view->tileMapView.battleGameMode = s->gameMode;
        view->tileMapView.localTeam = s->getLocalTeam();
    }
    view->tileMapView.sparkleSound = [] {
        SoundManager::instance().playNamedSound(String("tile_sparkle"));
    };
    if (const Battle* battle = mode_.deviceBattle()) {
        for (const BattlePlayer* player : battle->playerList()) {
            const Loadout* loadout = player != nullptr ? player->currentLoadoutEntry() : nullptr;
            if (loadout != nullptr && loadout->character != nullptr && loadout->character->data != nullptr) {
                view->tileMapView.playerCharacters.push_back(loadout->character->data->getName());
            }
        }
    } else if (s != nullptr) {
        view->tileMapView.playerCharacters = onlinePlayerCharacters(*s);
    }
    view->setMap(map, locationRow, s != nullptr && s->buildsViewOnly());
    // The target marker is the layout file's clip (the plain disc stays without it).
    if (battleScreen != nullptr) {
        view->useTargetMarkerClip(battleScreen->makeLayoutExport(BattleViewLayers::kTargetMarkerExport));
    }
    // The move stick's aim marker is anchored in the arena, over the tile-map view.
    if (battleScreen != nullptr) {
        battleScreen->attachAimMarker(view->tileMapView, visualRegistry != nullptr ? &visualRegistry->scene : nullptr);
    }
    if (GameInstance* game = GameInstance::current()) {
        game->setClearColor(arenaClearColour(locationRow));
    }
    if (const char* tag = battleReportTag(s != nullptr ? s->battleType : 0, s != nullptr && s->setupTestFlag)) {
        setAppCrashReportTag(String("battle"), String(tag));
    }
    if (s != nullptr) {
        placeDecorations(s->gameMode, map);
    }
    // The stick's map position is the one under the finger, through the world layer (clamped inside the
    // map, turned round on the mirrored side); without a map the last position stays.
    controls.screenToMap = [this](float x, float y, int32_t& mapX, int32_t& mapY) { screenPointToLogic(x, y, mapX, mapY); };
    if (GameInstance* game = GameInstance::current(); game != nullptr && game->getStage() != nullptr) {
        // The battle's screen root: the arena's layers in its back layer, the battle screen in its front
        // one. The battle mode hands this manager every touch already, so the root routes none again.
        screenRoot = ModeScreenRoot::create(true);
        screenRoot->setRoutesTouches(false);
        game->getStage()->root().addChild(screenRoot.get());
        view->attachTo(*screenRoot->backLayer());
        if (view->sceneView != nullptr) {
            view->sceneView->setOffscreenPassSize(game->offscreenPassSize());
        }
        showScreenIn(*screenRoot->frontLayer(), 1.0f); // above the world and overlay layers
    }
    // The start overlay beside the intro's own countdown ring, in the overlay layer.
    battleScreen->showCountdownOverlay(view->overlayLayer);
    // The camera is placed before the first frame: the view opens on what it follows (a camera never placed
    // jumps there), and the matrices are made from it.
    if (s != nullptr) {
        readCameraMargins();
        updateCamera(s->getLocalCharacter(), nullptr, map, false, modeEndIndex(), 0.0f, introLength);
    }
    updateViewMatrices();
    // The content downloads hold while an online battle runs (they would share its link) and go on beside
    // a battle on the device.
    if (ResourceReloader* reloader = ResourceReloader::instance()) {
        reloader->setPaused(mode_.deviceBattle() == nullptr);
    }
}

BattleEffect* ClientBattleManager::createEffectAtClip(int32_t objectId, const Table07Data* row, const MovieClip& clip,
                                                      bool looping) {
    if (view == nullptr || visualRegistry == nullptr || row == nullptr) {
        return nullptr;
    }
    if (hideView) {
        return nullptr;
    }
    float x = 0.0f, y = 0.0f;
    clip.localToGlobal(0.0f, 0.0f, x, y);
    // The played list turns the screen point into the arena's logic units through the tile map view.
    BattleEffectList& played = visualRegistry->playedEffects();
    played.setScreenToLogic([this](float sx, float sy, int32_t& mapX, int32_t& mapY) { screenPointToLogic(sx, sy, mapX, mapY); });
    BattleEffect* effect = looping ? played.spawnAtScreenPointLooping(row, false, false, nullptr, 0, 0, x, y)
                                   : played.spawnAtScreenPointOnce(row, false, false, nullptr, 0, 0, x, y);
    if (effect != nullptr) {
        effect->setTag(objectId);
    }
    return effect;
}

void ClientBattleManager::showScreenIn(Sprite& parent, float scale) {
    if (battleScreen != nullptr) {
        battleScreen->layer.removeFromParent();
        battleScreen->layer.setScale(scale);
        parent.addChild(&battleScreen->layer);
    }
}

void ClientBattleManager::showViewIn(Sprite& parent) {
    if (view != nullptr) {
        view->worldLayer.removeFromParent();
        view->overlayLayer.removeFromParent();
        view->attachTo(parent);
    }
}

BattleViewFrame ClientBattleManager::viewFrame() const {
    BattleViewFrame f;
    fillViewFrame(f);
    return f;
}

bool ClientBattleManager::screenPointToLogic(float x, float y, int32_t& mapX, int32_t& mapY) const {
    const TileMap* map = mode_.arenaMap();
    if (view == nullptr || map == nullptr || map->width() < 1 || map->height() < 1 || !std::isfinite(x) ||
        !std::isfinite(y)) {
        return false;
    }
    screenToLogicClamped(view->worldLayer, x, y, mirroredView, map->widthUnits(), map->heightUnits(), mapX, mapY);
    return true;
}

bool ClientBattleManager::logicToScreenPoint(int32_t x, int32_t y, float& screenX, float& screenY) const {
    const TileMap* map = mode_.arenaMap();
    if (view == nullptr || map == nullptr || map->width() < 1 || map->height() < 1) {
        return false;
    }
    float lx = static_cast<float>(x) * BattleViewLayers::kUnitsX, ly = static_cast<float>(y) * BattleViewLayers::kUnitsY;
    if (mirroredView) {
        lx = static_cast<float>(map->widthUnits()) * BattleViewLayers::kUnitsX - lx;
        ly = static_cast<float>(map->heightUnits()) * BattleViewLayers::kUnitsY - ly;
    }
    view->worldLayer.localToGlobal(lx, ly, screenX, screenY);
    return true;
}

void ClientBattleManager::fillViewFrame(BattleViewFrame& f) const {
    f.marks.clear();
    f.mirrored = mirroredView;
    f.characters.clear();
    f.footprints.clear();
    // The view is drawn in the screen's pixels (the layout's units are the stage's): as the battle camera
    // sees the screen, the layout's size only before a screen was laid out.
    f.screenWidth = static_cast<float>(getScreenWidth());
    f.screenHeight = static_cast<float>(getScreenHeight());
    if (!(f.screenWidth > 0.0f) || !(f.screenHeight > 0.0f)) {
        f.screenWidth = controls.layout.screenWidth;
        f.screenHeight = controls.layout.screenHeight;
    }
    f.viewScale = viewScale;
    f.layerAngle = layerAngle;
    f.layerScale = layerScale;
    f.focusX = cameraFocus[0];
    f.focusY = cameraFocus[1];
    f.hideView = hideView;
    f.indicatorsAllowed = aimIndicatorsAllowed();
    const ControlsFrame frame = controlsFrame();
    f.hasOwn = frame.hasOwnObject;
    f.ownX = frame.followedX;
    f.ownY = frame.followedY;
    // The movement stick's arrow stands at the object the own character follows, else its flight-kind-5
    // companion, else the own character itself.
    f.moveArrowShown = false;
    if (battleScreen != nullptr && battleScreen->moveArrow.shown && f.hasOwn) {
        const ClientBattleState* shown = state();
        const ClientBattleObject* own =
            shown != nullptr && shown->currentSet != nullptr ? shown->currentSet->find(shown->currentSet->ownObjectId) : nullptr;
        const ClientBattleObject* anchor = nullptr;
        if (own != nullptr) {
            anchor = own->findFollowedIfMainCharacter(*shown);
            if (anchor == nullptr) {
                anchor = own->findOwnersFlightKind5Object(*shown);
            }
            if (anchor == nullptr) {
                anchor = own;
            }
        }
        if (anchor != nullptr && anchor->getX() != ClientBattleObject::kNotPlaced) {
            const BattleScreen::MoveArrow& arrow = battleScreen->moveArrow;
            f.moveArrowShown = true;
            f.moveArrowX = anchor->getX();
            f.moveArrowY = anchor->getY();
            f.moveArrowDX = arrow.dx;
            f.moveArrowDY = arrow.dy;
            f.moveArrowTurned = arrow.turned;
            f.moveArrowDegrees = arrow.degrees;
        }
    }
    f.aiming = controls.aimingActive || controls.superActive;
    f.super = controls.superActive;
    f.aimValid = controls.aimValid;
    f.aimX = controls.aimTarget[0];
    f.aimY = controls.aimTarget[1];
    f.areaRadius = controls.superActive ? 450 : 0;
    f.aimPath.clear();
    f.aimPathShown = true;
    if (f.aiming && f.aimValid && f.hasOwn) {
        // The path of the aimed attack: an arc for a thrown one, else a straight line stopped by walls.
        const AimRules& rules = controls.superActive ? frame.superRules : frame.attackRules;
        AimPathRules path;
        path.shape = rules.directional ? AimPathRules::Shape::kArc : AimPathRules::Shape::kStraight;
        path.rangeUnits = rules.rangeUnits > 0 ? rules.rangeUnits : 20;
        path.passesWalls = rules.passesWalls;
        path.throwSpeed = kAimArcThrowSpeed;
        const AimPathPoint from{static_cast<float>(f.ownX), static_cast<float>(f.ownY), 0.0f};
        const AimPathPoint to{static_cast<float>(f.aimX), static_cast<float>(f.aimY), 0.0f};
        ql::buildAimPath(path, from, to, mode_.arenaMap(), aimPathScratch_);
        f.aimPathShown = aimStripVisible(aimPathScratch_);
        for (const AimPathPoint& point : aimPathScratch_) {
            f.aimPath.insert(f.aimPath.end(), {point.x, point.y, point.z});
        }
    }
    // The aim the indicators set this frame: its three strips, their width and tint, and the sector.
    f.aimStripsSet = aimIndicators.stripsSet && f.aiming && f.hasOwn;
    if (f.aimStripsSet) {
        for (size_t i = 0; i < f.aimStrips.size(); ++i) {
            const AimStrip& strip = aimIndicators.strips[i];
            BattleViewFrame::Strip& out = f.aimStrips[i];
            out.points.clear();
            for (const AimPathPoint& point : strip.points) {
                out.points.insert(out.points.end(), {point.x, point.y, point.z});
            }
            out.width = strip.width;
            out.visible = strip.visible;
        }
        f.aimPath = f.aimStrips[0].points;
        f.aimPathShown = f.aimStrips[0].visible;
        f.stripTint = aimIndicators.stripTint;
        f.sectorTint = aimIndicators.sectorTint;
        f.sectorShown = aimIndicators.sectorShown;
        f.sector = aimIndicators.sector;
        f.markerTint = aimIndicators.markerTint;
    }
    f.landingX = aimIndicators.landingPoint.x;
    f.landingY = aimIndicators.landingPoint.y;
    f.markerShown = aimIndicators.markerShown;
    f.circleShown = aimIndicators.circleShown;
    f.markerScale = aimIndicators.markerScale;
    f.circleScale = aimIndicators.circleScale;
    f.circleRadius = aimIndicators.circleRadius;
    f.hasTarget = frame.hasAutoTarget;
    f.targetX = frame.autoTargetX;
    f.targetY = frame.autoTargetY;
    if (const ClientBattleState* s = state(); s != nullptr && s->currentSet != nullptr) {
        f.markLooks.clear();
        for (const AutoAimMark& mark : autoAimMarks) {
            if (mark.visible && f.marks.size() < BattleViewLayers::kMaxMarks) {
                f.marks.push_back({static_cast<int32_t>(mark.x), static_cast<int32_t>(mark.y)});
                f.markLooks.push_back({mark.scale, mark.alpha});
            }
        }
        // The shown characters (the own one first), as far as the view has discs for them.
        const int32_t ownId = s->ownObjectId;
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& object : s->currentSet->objects) {
                const ClientCharacterObject* c = asCharacter(object.get());
                if (c == nullptr || (pass == 0) != (c->id == ownId) || !c->isAlive() || c->visibility <= 0 ||
                    c->x == ClientBattleObject::kNotPlaced ||
                    f.characters.size() >= static_cast<size_t>(BattleViewLayers::kMaxCharacters)) {
                    continue;
                }
                BattleViewCharacter shown;
                shown.x = c->x;
                shown.y = c->y;
                shown.side = c->id == ownId ? 0 : (c->team == s->localTeam ? 1 : 2);
                shown.colourIndex = c->colourIndex;
                shown.rageLevel = c->rageLevel;
                shown.id = c->id;
                if (c->gaugeKind != 0 && c->gaugeNeeded > 0) {
                    shown.gauge = static_cast<float>(std::clamp(c->gaugeCurrent, 0, c->gaugeNeeded)) /
                                  static_cast<float>(c->gaugeNeeded);
                } else if (c->gaugeKind != 0) {
                    shown.gauge = c->gaugeFull() ? 1.0f : 0.0f;
                }
                f.characters.push_back(shown);
            }
        }
        f.hasModePoint = s->gameMode == 5 && s->currentSet->hasModePoint;
        f.carrierLineShown = carrierLine.shown;
        f.carrierLineHighlighted = carrierLine.highlighted;
        f.carrierLine = {carrierLine.fromX, carrierLine.fromY, carrierLine.toX, carrierLine.toY};
        f.modePointX = s->currentSet->modePointX;
        f.modePointY = s->currentSet->modePointY;
    }
    updateGadgetRange(gadgetRangeArmed, 1.0f, f);
    f.introLeft = introCountdownEnabled && introLength > 0.0f ? std::max(introTimeLeft(), 0.0f) / introLength : 0.0f;
    f.flash = std::clamp(flashTimer / kHitFlashSeconds, 0.0f, 1.0f);
    for (const FootprintList::Footprint& print : viewEffects.footprints()) {
        f.footprints.push_back({print.x, print.y, print.side, print.timeLeft / FootprintList::kLifetime});
    }
    f.tethers.clear();
    if (const ClientBattleState* s = state(); s != nullptr && s->currentSet != nullptr) {
        collectTethers(*s->currentSet, f.tethers);
    }
    f.markPulse = tileEffectTimerA / kTileEffectPeriodA;
    f.zonePulse = zoneEffectTimer / kZoneEffectPeriod;
}

void ClientBattleManager::leave() {
    if (Battle* battle = mode_.deviceBattle(); battle != nullptr && &battle->getListener() == &mode_.snapshotSink()) {
        battle->setListener(nullptr);
    }
    mode_.snapshotSink().ignoreSnapshots = true;
    // The common leave of a play screen: the background black again, the logic detached, the real-time
    // channel dropped, every sound stopped, the idle timer allowed again.
    if (GameInstance* game = GameInstance::current()) {
        game->setClearColor(0);
    }
    ModeController::leave();
    controls.send = nullptr; // nothing is queued once the battle is left
    controls.fireHook = nullptr;
    mode_.link().closeChannel();
    SoundManager::instance().stopAll();
    setIdleTimerDisabled(false);
    if (ResourceReloader* reloader = ResourceReloader::instance()) {
        reloader->setPaused(false); // the downloads go on once the battle is left
    }
}

void ClientBattleManager::update(float dt, float dt2) {
    // A stalled or corrupt clock never runs timers backwards, poisons them or jumps them far ahead.
    const float heldDt = clampedFrameSeconds(dt, kMaxFrameSeconds);
    const float heldDt2 = clampedFrameSeconds(dt2, kMaxFrameSeconds);
    heldFrameTimes += heldDt != dt || heldDt2 != dt2 ? 1 : 0;
    dt = heldDt;
    dt2 = heldDt2;
    if (auxObject) auxObject->add(dt);
    ++frames;
    const bool hadOwn = hadOwnObject;
    const ClientBattleState* s = state();
    // The free camera, the histories and the world layer's easing come first: everything after reads this
    // frame's zoom and layer.
    easeViewFrame(dt);
    // Paused (the mode, the game) or held by the arena view, the presentation stands still; the pulse, the
    // view effects and the camera's easing still run on the frame's time.
    effectiveDt = frameHeld() ? 0.0f : dt;
    const float edt = effectiveDt;
    if (effectHolder != nullptr) {
        effectHolder->update(edt);
    }
    if (visualRegistry != nullptr && !hideView) {
        // The arena the visuals' tiles react on (asked every frame: the battle may have gone).
        visualRegistry->arenaMap = mode_.arenaMap();
        if (const TileMap* map = visualRegistry->arenaMap) {
            visualRegistry->scene = {map->width(), map->height()};
        }
        visualRegistry->update(edt);
    }
    if (characterModels != nullptr && s != nullptr && s->currentSet != nullptr && !hideView) {
        characterModels->update(*s->currentSet, s->getLocalTeam(), dt2);
    }
    const ClientCharacterObject* character = s != nullptr ? s->getLocalCharacter() : nullptr;
    if (s != nullptr) {
        const int32_t own = s->ownObjectId;
        followsOther = s->followedObjectId != 0 && s->followedObjectId != own;
        ownObjectBusy = character != nullptr && !followsOther && character->busy;
        // The own character is locked while the view follows it and it is stunned: no control moves it,
        // aims or fires.
        ownObjectLocked = character != nullptr && !followsOther && character->stunned;
        // A shot of the own player that flies as kind 5 is steered: the attack and the super wait, and the
        // movement stick steers it from where the finger is.
        const bool steering = character != nullptr && character->findOwnersFlightKind5Object(*s) != nullptr;
        if (steering != steeringProjectile) {
            controls.steeringChanged(steering, controlsFrame());
            steeringProjectile = steering;
        }
        // The end of modes 5, 22 and 23: a character back on the map while it shows is marked for the camera.
        const bool modeEndNow = (s->gameMode == 5 || s->gameMode == 22 || s->gameMode == 23) &&
                                isModeEndStateShown(s->gameMode);
        if (!modeEndNow) {
            modeEndRespawned = false;
        } else if (character != nullptr && !hadOwn) {
            modeEndRespawned = true;
        }
        if (character != nullptr) {
            // A falling own character aims no more: its auto-aim ring, target and marks go.
            if (character->dying) {
                clearAutoAim();
            }
            // The idle time runs while the own character could be moved.
            if (controlsEnabled) {
                idleTime += edt;
            }
        }
    }
    // A falling own character chooses no auto-aim target (its display was cleared above).
    if (character == nullptr || !character->dying) {
        updateAutoAimTarget(edt);
    }
    if (character != nullptr && character->speedBonus != lastSpeedBonus) {
        // A changed speed sends the walk anew at once: its target and pace are the old speed's.
        lastSpeedBonus = character->speedBonus;
        controls.moveResendTimer = 0.0f;
        controls.lastMoveTarget[0] = controls.lastMoveTarget[1] = -300;
    }
    // The spectator target, the director and the focus, then the zoom.
    updateCameraFrame(dt);
    if (s != nullptr) {
        if (battleGuide != nullptr && character != nullptr) {
            const GuideWorld world = guideWorld();
            if (battleScreen != nullptr) {
                battleGuide->host.leftInsetUnits = battleScreen->leftInsetUnits;
                battleGuide->host.usableWidth = battleScreen->usableWidth;
                battleGuide->host.rightInsetUnits = battleScreen->rightInsetUnits;
            }
            battleGuide->update(character, dt, &world);
        }
        if (guidePopups != nullptr) {
            guidePopups->update(dt);
        }
        if (character != nullptr) {
            lossPulseArmed = true;
        }
        if (s->viewerKind == 0) {
            // The controls advance their hold time and move resend timer together with the movement input
            // they pace, here rather than with the visuals: nothing in between reads them.
            controls.update(edt, controlsFrame());
            syncControls();
        }
        if (character == nullptr && s->viewerKind != 1 && s->viewerKind != 2) {
            // The own character is gone: the screen pulses once and the auto-aim display lets go.
            if (lossPulseArmed) {
                setPulse(4.0f, 1.5f);
                lossPulseArmed = false;
            }
            autoAimRingAlpha = -1.0f;
            autoAimTargetId = 0;
            controls.aimValid = false;
        }
        character = s->getLocalCharacter(); // looked up again after the guide and the controls ran
        hadOwnObject = character != nullptr;
        flashTimer = std::max(flashTimer - edt, 0.0f);
        // The ring fades on the presentation's time until the next target choice sets it again.
        autoAimRingAlpha -= edt;
    }
    // A hit on the own character flashes the world at full strength this frame (taken after the flash timer
    // ran down, so the world colour below sees the fresh flash).
    if (character != nullptr) {
        if (lastOwnHitPoints >= 0 && character->hitPoints < lastOwnHitPoints && character->hitPoints > 0) {
            flashTimer = kHitFlashSeconds;
            hitEffectTimer = 0.0f;
        }
        lastOwnHitPoints = character->hitPoints;
    } else {
        lastOwnHitPoints = -1;
    }
    const ClientBattleState* seen = view != nullptr ? state() : nullptr;
    const bool tilesShown = seen != nullptr;
    const bool ownObject = tilesShown && seen->getLocalCharacter() != nullptr;
    if (tilesShown) {
        const bool worldLit = worldColourLit(*seen);
        if (!ownObject && seen->viewerKind != 1 && seen->viewerKind != 2 && seen->currentSet != nullptr &&
            seen->displayTick > 0) {
            ++fallenFrames;
            dimmedWorldFrames += worldLit ? 0 : 1;
        }
        view->tileMapView.updateBattleTiles(worldLit, ownObject && flashTimer > 0.0f, seen->getDisplayTick(),
                                            // The tiles scale the pulse by the usual tenth themselves.
                                            pulseActive ? effectPulse() / kEffectPulseScale : 0.0f, edt, &std::rand);
    }
    if (s != nullptr) {
        indicatorFade = std::min(indicatorFade + 4.0f * edt, 1.0f);
    }
    if (character != nullptr && character->x != ClientBattleObject::kNotPlaced) {
        updateAutoAimMarks(autoAimRingAlpha > 0.0f && autoAim.target.x >= 0, character->x, character->y,
                           autoAim.target.x, autoAim.target.y, edt);
        autoAimMarkFrames += std::any_of(autoAimMarks.begin(), autoAimMarks.end(),
                                         [](const AutoAimMark& mark) { return mark.visible; })
                                 ? 1
                                 : 0;
    } else {
        clearAutoAim();
    }
    if (tilesShown) {
        // The tile-map view: its overlay tiles, what stands outside its window, its parts and its shake.
        TileMapView::OverlaySight sight;
        sight.state = seen;
        sight.watched = seen->watchedCharacter();
        // The same "playing" as the layer's colour: a fallen player of a battle that stopped running or is over
        // sees the whole map and every side's sight, as a spectator does.
        sight.playing = worldColourLit(*seen);
        sight.wholeMap = introTimeLeft() > 0.0f || anyModeEndStateShown();
        sight.mirrored = mirroredView;
        sight.rows = mode_.decodeRows();
        view->tileMapView.tallScreen =
            TileMapView::isTallScreen(controls.layout.screenHeight, controls.layout.insets[2], controls.layout.insets[3],
                                      controls.layout.contentScale);
        view->tileMapView.refreshOverlayTiles(sight, edt);
        if (visualRegistry != nullptr) {
            // What stands outside the view window is not drawn (all is while the whole map shows).
            int32_t fx = 0, fy = 0;
            const bool centred = !sight.wholeMap && followedPosition(fx, fy);
            visualRegistry->cullOutsideViewWindow(centred, fx, fy);
        }
        view->tileMapView.updateParts(edt);
        view->tileMapView.updateShake(edt, &std::rand);
    }
    if (s != nullptr) {
        if (s->battleOutcome != -1 && battleScreen != nullptr) {
            battleScreen->onBattleEnded();
        }
        if (s->battleOutcome != -1 && visualRegistry != nullptr) {
            visualRegistry->dimEffectsForResult();
        }
    }
    if (battleScreen != nullptr) {
        battleScreen->update(edt);
    }
    totalTime += edt;
    if (s != nullptr && s->viewerKind == 0) {
        updateAiming(edt);
    }
    if (pulseActive) {
        pulseValue -= pulseRate * dt;
        if (pulseValue <= 0.0f) {
            pulseValue = 0.0f;
            pulseActive = false;
        }
    }
    if (s != nullptr) {
        waveIndex = (s->gameMode == 10 || s->gameMode == 18) && s->currentSet != nullptr ? s->currentSet->waveIndex() : 0;
    }
    if (view != nullptr && !hideView) {
        // The character visuals leave the footprints step by step; here they only fade.
        viewEffects.update(dt2);
    }
    if (!hideView) {
        updateBorderEffects(dt);
        updateTrapPuffs(dt);
    }
    updateCarrierLine();
    updateCollectEffect(dt);
    endDeviceSurvivalBattle();
    advanceTimers(edt);
    updateHintBlink(edt);
    if (s != nullptr) {
        hudSpecialState = character != nullptr && character->isSpecialState() ? 1 : 0;
    }
    if (view != nullptr) {
        // The finished frame goes to the presentation: its tethers, marks, aim and characters as this frame
        // left them. The tethers are gathered here, not before the camera: they read only the objects'
        // positions and links, which nothing in this frame moves, and their pooled strips live in the view.
        if (frame_ == nullptr) {
            frame_ = std::make_unique<BattleViewFrame>();
        }
        fillViewFrame(*frame_);
        if (!hideView && !frame_->tethers.empty()) {
            ++tetherFrames;
            mostTethers = std::max(mostTethers, static_cast<int32_t>(frame_->tethers.size()));
        }
        BattleSceneView* world = view->sceneView.get();
        if (world != nullptr) {
            world->settleFrameTask(); // before the state it reads changes
        }
        view->update(*frame_);
        // The sight: the scene view's draw runs it as a worker task; when no draw ran it since the last
        // update (no world, or not drawn), it is made here.
        const bool drawnSince = world != nullptr && world->frameTasksRun != sightTasksSeen;
        sightTasksSeen = world != nullptr ? world->frameTasksRun : 0;
        const ClientBattleState* sighted = state();
        const TileMap* arena = mode_.arenaMap();
        if (sighted != nullptr && arena != nullptr) {
            // The local player's overdrive, looked up here (the sight may be made on a worker).
            const EntryAttackModifier overdrive =
                entryAttackModifier(sighted->player(sighted->localPlayerIndex), false, mode_.decodeRows());
            // Projected through the battle's camera, as the arena is drawn.
            float sightWidth = 0.0f, sightHeight = 0.0f;
            battleScreenSize(sightWidth, sightHeight);
            const VisionShadow::Viewer viewer{
                sighted,
                arena,
                [this](float x, float y, float z, float& sx, float& sy) {
                    projectToScreen(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z), sx, sy);
                },
                sightWidth,
                sightHeight,
                mirroredView,
                overdrive.projectile != nullptr ? dynamic_cast<const ProjectileData*>(overdrive.projectile->data) : nullptr,
                overdrive.passesWalls};
            if (!drawnSince) {
                view->visionShadow.upload(&viewer, nullptr);
            }
            if (world != nullptr) {
                BattleViewLayers* layers = view.get();
                world->frameTask = [layers, viewer] {
                    layers->visionShadow.upload(&viewer,
                                                layers->visionMask != nullptr ? layers->visionMask->stream() : nullptr);
                };
            }
        } else if (world != nullptr) {
            world->frameTask = nullptr;
        }
    }
    // The battle screen shows exactly while the view does; a result panel it holds itself (no popup
    // manager) stays on top of the stage in its place.
    if (battleScreen != nullptr) {
        Sprite* stage = battleScreen->layer.getParent();
        if (BattleResultPopup* result = battleScreen->ownResultPopup.get();
            hideView && result != nullptr && stage != nullptr && result->getParent() == &battleScreen->layer) {
            stage->addChild(result);
        }
        if (battleScreen->layer.isVisible() == hideView) {
            battleScreen->layer.setVisible(!hideView);
        }
    }
    if (s != nullptr && (hideView || (battleScreen != nullptr && battleScreen->isEndDisplayActive()))) {
        idleTime = 0.0f;
    }
    updateViewMatrices();
    if (controlModel != nullptr) poseControlModel(*controlModel, this);
}

bool ClientBattleManager::modeShowsSpawnDecorations(int32_t gameMode) {
    // Per game mode: whether its team spawn tiles are marked (the team modes with two starting sides).
    static constexpr int8_t kSpawnDecorations[31] = {1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1,
                                                     1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    if (gameMode < 0 || gameMode >= static_cast<int32_t>(std::size(kSpawnDecorations)) || gameMode == 9 ||
        gameMode == 10 || gameMode == 18 || gameMode == 28) {
        return false;
    }
    return kSpawnDecorations[gameMode] > 0;
}

uint32_t ClientBattleManager::arenaClearColour(const Table47Data* locationRow) {
    if (locationRow == nullptr) return 0xFF000000u;
    const auto channel = [](int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
    return 0xFF000000u | channel(locationRow->getTintRed()) << 16 | channel(locationRow->getTintGreen()) << 8 |
           channel(locationRow->getTintBlue());
}

const char* ClientBattleManager::battleReportTag(int32_t battleType, bool testBattle) {
    if (battleType == 5) return "guided";
    return testBattle ? "ordinary" : nullptr;
}

int32_t ClientBattleManager::placeDecorations(int32_t gameMode, const TileMap* tileMap) {
    const ClientBattleState* s = state();
    if (tileMap == nullptr || visualRegistry == nullptr || s == nullptr || !modeShowsSpawnDecorations(gameMode)) {
        return 0;
    }
    const Table07Data* row = findInTable7(String(kSpawnDecorationEffect), nullptr);
    if (row == nullptr) {
        return 0;
    }
    const bool alternative = gameMode == 5 || gameMode == 23;
    const int32_t firstSide = alternative ? '6' : '1';
    const int32_t secondSide = alternative ? '7' : '2';
    const MapLayout& layout = tileMap->layout();
    int32_t placed = 0;
    for (int32_t r = 0; r < layout.height(); ++r) {
        for (int32_t c = 0; c < layout.width(); ++c) {
            const int32_t symbol = layout.symbolAt(c, r);
            if (symbol != firstSide && symbol != secondSide) {
                continue;
            }
            const bool enemy = symbol == firstSide ? s->getLocalTeam() != 0 : s->getLocalTeam() != 1;
            if (visualRegistry->spawnEffect(c * 300 + 150, r * 300 + 150, 0, row, nullptr, 0, enemy, 0) != nullptr) {
                ++placed;
                enemyDecorations += enemy ? 1 : 0;
            }
        }
    }
    decorationsPlaced += placed;
    return placed;
}

bool ClientBattleManager::visibleTileWindow(TileWindow& out) const {
    const TileMap* map = mode_.arenaMap();
    if (map == nullptr || map->width() <= 0 || map->height() <= 0) {
        return false;
    }
    const int32_t width = map->width(), height = map->height();
    // The focus in logic units (world-layer units are 0.16 and 0.12 of a logic unit), from the map's far
    // edges when the view is mirrored; a focus not placed yet counts as the map's corner.
    const float fx = std::isfinite(cameraFocus[0]) ? cameraFocus[0] / 0.16f : 0.0f;
    const float fy = std::isfinite(cameraFocus[1]) ? cameraFocus[1] / 0.12f : 0.0f;
    const float limitX = static_cast<float>(width) * 300.0f, limitY = static_cast<float>(height) * 300.0f;
    float x = std::clamp(fx, 0.0f, limitX - 1.0f), y = std::clamp(fy, 0.0f, limitY - 1.0f);
    if (mirroredView) {
        x = limitX - 1.0f - x;
        y = limitY - 1.0f - y;
    }
    const int32_t px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
    const auto tileOfLogic = [](int32_t units) { return units / 300; };
    const int32_t column = tileOfLogic(px), row = tileOfLogic(py);
    const int32_t left = tileOfLogic(map->viewExtentLeftUnits(px));
    const int32_t right = tileOfLogic(map->viewExtentRightUnits(px));
    const int32_t back = tileOfLogic(map->viewExtentTopUnits(py, mirroredView));
    const int32_t forward = tileOfLogic(map->viewExtentBottomUnits(py, mirroredView));
    out.firstColumn = std::clamp(column - left - 2, 0, width - 1);
    out.lastColumn = std::clamp(column + right + 2, 0, width - 1);
    out.firstRow = std::clamp(row - back - 2, 0, height - 1);
    out.lastRow = std::clamp(row + forward + 2, 0, height - 1);
    return true;
}

void ClientBattleManager::updateBorderEffects(float dt) {
    const ClientBattleState* s = state();
    if (s == nullptr || (s->gameMode != 6 && s->gameMode != 9 && s->gameMode != 20 && s->gameMode != 24)) {
        return;
    }
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    borderTimerA += step;
    borderTimerB += step;
    const bool dueA = borderTimerA >= kBorderPeriodA;
    const bool dueB = borderTimerB >= kBorderPeriodB;
    if (dueA) {
        borderTimerA = 0.0f;
    }
    if (dueB) {
        borderTimerB = 0.0f;
    }
    const TileMap* map = mode_.arenaMap();
    TileWindow window;
    if ((!dueA && !dueB) || map == nullptr || !visibleTileWindow(window)) {
        return;
    }
    const int32_t width = map->width(), height = map->height();
    const int32_t tick = std::max(s->getDisplayTick(), 0);
    const int32_t bandColumns = zoneMargin(s->gameMode, tick, false);
    const int32_t bandRows = zoneMargin(s->gameMode, tick, true);
    if (bandColumns <= 0 && bandRows <= 0) {
        return;
    }
    const Table07Data* cloud = findInTable7(String(kBorderCloudEffect), nullptr);
    const Table07Data* wisp = findInTable7(String(kBorderWispEffect), nullptr);
    const auto place = [this](const Table07Data* row, const std::array<int32_t, 2>& tile) {
        return visualRegistry != nullptr && row != nullptr &&
               visualRegistry->spawnOneShotEffect(tile[0] * 300 + 150, tile[1] * 300 + 150, 0, row, nullptr, 0, false,
                                                  0) != nullptr;
    };
    std::vector<std::array<int32_t, 2>> tiles;
    if (dueA) {
        borderTiles(width, height, bandColumns, bandRows, window, borderCounterA, false, tiles);
        for (const auto& tile : tiles) {
            borderBandEffects += place(cloud, tile) ? 1 : 0;
            if (std::rand() % 3 == 0) {
                borderWispEffects += place(wisp, tile) ? 1 : 0;
            }
        }
        borderCounterA += 2;
    }
    if (dueB) {
        borderTiles(width, height, bandColumns, bandRows, window, borderCounterB, true, tiles);
        for (const auto& tile : tiles) {
            borderEdgeEffects += place(cloud, tile) ? 1 : 0;
        }
        borderCounterB += 1;
    }
}

void ClientBattleManager::updateTrapPuffs(float dt) {
    const ClientBattleState* s = state();
    trapPuffTimer -= std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (trapPuffTimer > 0.0f) {
        return;
    }
    trapPuffTimer = kTrapPuffPeriod;
    const TileMap* map = mode_.arenaMap();
    TileWindow window;
    if (s == nullptr || s->currentSet == nullptr || map == nullptr || s->currentSet->traps.empty() ||
        !visibleTileWindow(window)) {
        return;
    }
    ++trapPuffPasses;
    const int32_t width = map->width(), height = map->height();
    const int32_t localTeam = s->getLocalTeam();
    const Table07Data* fallback = findInTable7(String(kTrapPuffEffect), nullptr);
    // The sides each tile has puffed for in this pass: bit 2 the local team, bit 1 the others.
    std::vector<std::pair<int32_t, int32_t>> puffed;
    for (const ObjectSet::Trap& trap : s->currentSet->traps) {
        if (trap.column < window.firstColumn || trap.column > window.lastColumn || trap.row < window.firstRow ||
            trap.row > window.lastRow || trap.column < 0 || trap.row < 0 || trap.column >= width ||
            trap.row >= height) {
            continue;
        }
        const bool own = trap.team == localTeam;
        const int32_t side = own ? 2 : 1;
        const int32_t cell = trap.column + trap.row * width;
        auto seen = std::find_if(puffed.begin(), puffed.end(), [cell](const auto& p) { return p.first == cell; });
        if (seen != puffed.end() && (seen->second & side) != 0) {
            continue;
        }
        if (seen == puffed.end()) {
            puffed.emplace_back(cell, side);
        } else {
            seen->second |= side;
        }
        const BattlePlayerEntry* owner = s->player(trap.owner);
        const auto* character =
            owner != nullptr ? dynamic_cast<const CharacterData*>(owner->selectedCharacterRow()) : nullptr;
        const Table07Data* own07 = character != nullptr ? character->getEffectRef(kTrapPuffEffectRef) : nullptr;
        const Table07Data* row = own07 != nullptr ? own07 : fallback;
        if (visualRegistry != nullptr && row != nullptr &&
            visualRegistry->spawnOneShotEffect(trap.column * 300 + 150, trap.row * 300 + 150, 0, row, nullptr, 0, !own,
                                               0) != nullptr) {
            ++trapPuffs;
            enemyTrapPuffs += own ? 0 : 1;
        }
    }
}

void ClientBattleManager::updateCarrierLine() {
    const ClientBattleState* s = state();
    const ClientCharacterObject* carrier = nullptr;
    if (s != nullptr && s->gameMode == 5 && s->currentSet != nullptr) {
        const int32_t localTeam = s->getLocalTeam();
        for (const auto& object : s->currentSet->objects) {
            if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) {
                break; // the characters come first
            }
            const ClientCharacterObject* c = asCharacter(object.get());
            if (c != nullptr && c->linked && c->team == localTeam && c->ownerIndex != s->localPlayerIndex &&
                (c->markX > 0 || c->markY > 0) && c->x != ClientBattleObject::kNotPlaced) {
                carrier = c;
                break;
            }
        }
    }
    if (carrier == nullptr) {
        carrierLine = CarrierLine{};
        return;
    }
    const float mx = static_cast<float>(carrier->markX), my = static_cast<float>(carrier->markY);
    if (!carrierLine.hasPoint || carrierLine.objectId != carrier->id) {
        carrierLine.pointX = mx;
        carrierLine.pointY = my;
    } else {
        carrierLine.pointX = 0.3f * mx + 0.7f * carrierLine.pointX;
        carrierLine.pointY = 0.3f * my + 0.7f * carrierLine.pointY;
    }
    carrierLine.hasPoint = true;
    carrierLine.objectId = carrier->id;
    const float ox = static_cast<float>(carrier->x), oy = static_cast<float>(carrier->y);
    const float dx = carrierLine.pointX - ox, dy = carrierLine.pointY - oy;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        carrierLine.shown = false; // on the point itself: no way to show
        return;
    }
    const float ux = dx / length, uy = dy / length;
    carrierLine.fromX = ox + ux * 150.0f;
    carrierLine.fromY = oy + uy * 150.0f;
    carrierLine.toX = ox + ux * 500.0f;
    carrierLine.toY = oy + uy * 500.0f;
    carrierLine.highlighted = carrier->carriedSerial != 0;
    carrierLine.shown = true;
    ++carrierLineFrames;
}

void ClientBattleManager::updateCollectEffect(float dt) {
    const ClientBattleState* s = state();
    const ClientCharacterObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
    if (visualRegistry != nullptr) {
        for (const auto& point : visualRegistry->removedItemPoints) {
            if (own == nullptr || own->x == ClientBattleObject::kNotPlaced) {
                break;
            }
            const int64_t dx = int64_t{point[0]} - own->x, dy = int64_t{point[1]} - own->y;
            if (point[0] > 0 && point[1] > 0 && dx * dx + dy * dy <= int64_t{kCollectReach} * kCollectReach) {
                collectPoint[0] = point[0];
                collectPoint[1] = point[1];
            }
        }
        visualRegistry->removedItemPoints.clear();
    }
    if (own == nullptr || visualRegistry == nullptr) {
        return;
    }
    BattleEffectList& effects = visualRegistry->playedEffects();
    if (collectTimer <= 0.0f && collectPoint[0] > 0 && collectPoint[1] > 0) {
        const Table07Data* row = findInTable7(String(kCollectEffect), nullptr);
        if (BattleEffect* effect = visualRegistry->spawnEffect(collectPoint[0], collectPoint[1], 0, row, nullptr, 0,
                                                               false, 1)) {
            collectEffectId = effect->value();
            collectStart[0] = effect->x();
            collectStart[1] = effect->y();
            collectTimer = kCollectSeconds;
            ++collectEffects;
        }
        collectPoint[0] = collectPoint[1] = -1;
        return;
    }
    if (collectTimer <= 0.0f) {
        return;
    }
    collectTimer -= std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    BattleEffect* effect = collectEffectId >= 0 ? effects.find(collectEffectId) : nullptr;
    if (collectTimer <= 0.0f) {
        collectTimer = 0.0f;
        if (effect != nullptr) {
            effects.remove(collectEffectId);
        }
        collectEffectId = -1;
        return;
    }
    if (effect != nullptr) {
        const float f = std::clamp((kCollectSeconds - collectTimer) / kCollectSeconds, 0.0f, 1.0f);
        const auto toX = static_cast<float>(own->x / 300), toY = static_cast<float>(own->y / 300);
        effect->setPosition(collectStart[0] + (toX - collectStart[0]) * f, collectStart[1] + (toY - collectStart[1]) * f,
                            effect->z());
    }
}

void ClientBattleManager::borderTiles(int32_t width, int32_t height, int32_t bandColumns, int32_t bandRows,
                                      const TileWindow& window, int32_t counter, bool innerEdge,
                                      std::vector<std::array<int32_t, 2>>& out) {
    out.clear();
    if (width <= 0 || height <= 0) {
        return;
    }
    bandColumns = std::clamp(bandColumns, 0, width);
    bandRows = std::clamp(bandRows, 0, height);
    // The safe middle the band surrounds (columns and rows, the far edges excluded).
    const IntRect safe{bandColumns, bandRows, width - bandColumns, height - bandRows};
    const auto inBand = [&](int32_t c, int32_t r) { return !safe.contains(c, r); };
    // The innermost ring of the band: a band tile with a neighbour (sideways or corner) outside it.
    const auto onInnerEdge = [&](int32_t c, int32_t r) {
        for (int32_t dr = -1; dr <= 1; ++dr) {
            for (int32_t dc = -1; dc <= 1; ++dc) {
                const int32_t nc = c + dc, nr = r + dr;
                if (nc >= 0 && nc < width && nr >= 0 && nr < height && !inBand(nc, nr)) {
                    return true;
                }
            }
        }
        return false;
    };
    const int32_t firstRow = std::max(window.firstRow, 0), lastRow = std::min(window.lastRow, height - 1);
    const int32_t firstColumn = std::max(window.firstColumn, 0), lastColumn = std::min(window.lastColumn, width - 1);
    if (safe.containsRect({firstColumn, firstRow, lastColumn + 1, lastRow + 1})) {
        return; // the camera sees none of the band
    }
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        if (!innerEdge && r % 2 != 0) {
            continue;
        }
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            if (!inBand(c, r)) {
                continue;
            }
            const bool edge = onInnerEdge(c, r);
            if (innerEdge ? edge && (c + r + counter) % 2 == 0 : !edge && (c + r + counter) % 6 == 0) {
                out.push_back({c, r});
            }
        }
    }
}

bool ClientBattleManager::worldColourLit(const ClientBattleState& s) const {
    if (s.getLocalCharacter() != nullptr || s.viewerKind == 1 || s.viewerKind == 2) {
        return true;
    }
    // A fallen player sees the world dimmed until the battle has stopped running or is over.
    return (s.currentSet != nullptr && !s.currentSet->running) || s.overFlag;
}

int32_t ClientBattleManager::modeEndIndex() const {
    static constexpr int32_t kEndModes[] = {2, 5, 7, 8, 11, 14, 23, 22, 26, 27, 28};
    for (size_t i = 0; i < std::size(kEndModes); ++i) {
        if (isModeEndStateShown(kEndModes[i])) {
            return static_cast<int32_t>(i) + 2;
        }
    }
    return isModeEndStateShown(29) ? 13 : 1;
}

bool ClientBattleManager::endDeviceSurvivalBattle() {
    ClientBattleState* s = mode_.battleState.get();
    if (s == nullptr || localEndSent || s->currentSet == nullptr || s->getLocalCharacter() != nullptr ||
        mode_.deviceBattle() == nullptr || (s->gameMode != 6 && s->gameMode != 9) || introTimeLeft() > -3.0f) {
        return false;
    }
    if (const BattlePlayerEntry* own = s->player(s->localPlayerIndex); own != nullptr && own->alive) {
        return false;
    }
    if (s->viewerKind == 1 || s->viewerKind == 2) {
        return false;
    }
    if (s->gameMode == 9) {
        for (const auto& entry : s->players) {
            if (entry != nullptr && entry->present && entry->team == s->localTeam && entry->index != s->localPlayerIndex) {
                return false;
            }
        }
        for (const auto& object : s->currentSet->objects) {
            // An area row keeps its type code as the row kind (its class value).
            if (object->kind() == ClientBattleObject::kAreaEffect && object->rowKind() == 9 &&
                object->team == s->localTeam) {
                return false;
            }
        }
    }
    mode_.localBattle->done = true;
    if (s->battleOutcome == -1) {
        s->battleOutcome = s->gameMode == 6 ? mode_.survivalPlacing() : mode_.teamSurvivalPlacing();
    }
    mode_.sendBattleReport();
    localEndSent = true;
    return true;
}

void collectTethers(const ObjectSet& set, std::vector<BattleViewTether>& out) {
    for (const auto& object : set.objects) {
        const ClientCharacterObject* linked = asCharacter(object.get());
        if (linked == nullptr) {
            break;
        }
        if (!linked->linked || linked->linkValue < 0 || linked->x == ClientBattleObject::kNotPlaced) {
            continue;
        }
        for (const auto& other : set.objects) {
            const ClientCharacterObject* source = asCharacter(other.get());
            if (source == nullptr) {
                break;
            }
            if (source != linked && source->ownerIndex == linked->linkValue && source->rowKind() == 0 &&
                source->isAlive() && source->x != ClientBattleObject::kNotPlaced) {
                out.push_back({source->x, source->y, source->z + 50, linked->x, linked->y, 50});
                break;
            }
        }
    }
}

bool ClientBattleManager::frameHeld() const {
    const GameInstance* game = GameInstance::current();
    return mode_.logicStopped || (game != nullptr && game->isPaused()) ||
           (view != nullptr && view->tileMapView.holdFrame);
}

bool ClientBattleManager::updateHintBlink(float dt) {
    Sprite* mark = battleScreen != nullptr && battleScreen->hintArrowKind == BattleScreen::kSuperHint
                       ? battleScreen->hintArrow.get()
                       : nullptr;
    if (superActive || mark == nullptr) {
        hintBlinkTimer = 0.0f;
        if (mark != nullptr) {
            mark->setVisible(true); // the super's own aim shows the mark steadily
        }
        return false;
    }
    hintBlinkTimer += std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (hintBlinkTimer <= kHintBlinkPeriod) {
        return false;
    }
    mark->setVisible(!mark->isVisible());
    hintBlinkTimer = 0.0f;
    return true;
}

void ClientBattleManager::advanceTimers(float dt) {
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    const auto cycle = [step](float& timer, float period) { timer = std::fmod(timer + step, period); };
    cycle(tileEffectTimerA, kTileEffectPeriodA);
    cycle(tileEffectTimerB, kTileEffectPeriodB);
    cycle(zoneEffectTimer, kZoneEffectPeriod);
    cycle(hitEffectTimer, kHitEffectPeriod);
    // The shown set's roll: a new one starts a roll from the last target at the playback clock's time (the
    // view matrices turn it over 50 ms).
    const ClientBattleState* s = state();
    if (s == nullptr || s->currentSet == nullptr) {
        return;
    }
    const int32_t target = std::clamp(s->currentSet->viewRoll, -360, 360);
    if (target != cameraRoll[0]) {
        cameraRoll[1] = cameraRoll[0];
        cameraRoll[0] = target;
        cameraRoll[2] = s->playbackMs;
    }
}

namespace {

// Eases value toward target: within the threshold it takes the target; the divisor is rate x the frame
// time in sixtieths of a second (below 1: no step this frame).
void ease(float& value, float target, float threshold, float rate, float dt) {
    if (std::fabs(value - target) <= threshold) {
        value = target;
        return;
    }
    const float c = rate * dt * 60.0f;
    if (c >= 1.0f) {
        value = ((c - 1.0f) * value + target) / c;
    }
}

} // namespace

void FreeCameraView::scrollBy(float dx, float dy) {
    viewX = std::clamp(viewX + dx, 0.0f, std::max(contentWidth - viewWidth, 0.0f));
    viewY = std::clamp(viewY + dy, 0.0f, std::max(contentHeight - viewHeight, 0.0f));
}

void ClientBattleManager::smoothView(float dt) {
    ease(layerAngle, layerAngleTarget, 0.01f, 6.0f, dt);
    ease(layerScale, layerScaleTarget, 0.001f, 6.0f, dt);
    ease(viewScale, viewScaleTarget, 0.0002f, 12.0f, dt);
}

void ClientBattleManager::updateZoom(float, bool hasOwnObject) {
    const ClientBattleState* s = state();
    if (s == nullptr) {
        return;
    }
    const float countdown = introTimeLeft();
    const float far = wideMap ? 0.23f : 0.35f;
    const bool watching = s->viewerKind == 1 || s->viewerKind == 2;
    if (hasOwnObject || watching) {
        viewScaleTarget = zoomedOut ? far : baseZoom;
        if (!zoomedOut && countdown > 0.0f) {
            viewScaleTarget = baseZoom - introZoomOffset;
            if (1.8f * countdown < 1.5f) {
                viewScaleTarget += (1.5f - 1.8f * countdown) * 0.12f;
            }
        }
        if (s->isBattleOver()) {
            viewScaleTarget = baseZoom - 0.1f;
        }
    } else {
        viewScaleTarget = zoomedOut ? far : (countdown > 0.0f ? baseZoom - introZoomOffset : baseZoom - 0.1f);
    }
}

void ClientBattleManager::easeViewFrame(float dt) {
    const ClientBattleState* s = state();
    if (s == nullptr) {
        return;
    }
    const bool watching = s->viewerKind == 1 || s->viewerKind == 2;
    if (watching && !followCamera && freeCamera != nullptr) {
        // The free camera's scroll, less where it starts from, is what the view looks at.
        freeCamera->advance(dt);
        cameraFocus[0] = freeCamera->viewX - freeCameraOrigin[0];
        cameraFocus[1] = freeCamera->viewY - freeCameraOrigin[1];
        viewScaleTarget = baseZoom;
    }
    for (int32_t i = kFrameHistory - 1; i > 0; --i) {
        frameHistoryA[static_cast<size_t>(i)] = frameHistoryA[static_cast<size_t>(i - 1)];
        frameHistoryB[static_cast<size_t>(i)] = frameHistoryB[static_cast<size_t>(i - 1)];
    }
    smoothView(dt);
}

void ClientBattleManager::updateCameraFrame(float dt) {
    const ClientBattleState* s = state();
    if (s == nullptr) {
        return;
    }
    const bool watching = s->viewerKind == 1 || s->viewerKind == 2;
    const bool hasOwn = s->getLocalCharacter() != nullptr;
    if (hasOwn && !hadOwnObject) {
        cameraFocus[0] = cameraFocus[1] = -1.0f; // the own character is back: the camera jumps to it
    }
    if (watching) {
        const TileMap* arena = mode_.arenaMap();
        WatchDirector::Inputs in;
        in.columns = arena != nullptr ? arena->width() : 0;
        in.rows = arena != nullptr ? arena->height() : 0;
        in.followCamera = followCamera;
        in.introActive = introTimeLeft() > 0.0f;
        in.playerIndex = s->localPlayerIndex;
        in.resetAverage = isModeEndStateShown(5) || isModeEndStateShown(22) || isModeEndStateShown(23);
        in.dt = dt;
        directorMode = director.direct(*s, in);
    }
    const bool directed = watching && directorMode == 1;
    if (directed) {
        // The director's newest focus; the first one fills the whole history.
        if (!historyFilled) {
            // From above the proposed player's character (the focus only when it has none).
            float startX = director.focus[0], startY = director.focus[1];
            WatchDirector::historyStart(*s, s->localPlayerIndex, startX, startY);
            frameHistoryA.fill(startX);
            frameHistoryB.fill(startY);
            historyFilled = true;
        }
        frameHistoryA[0] = director.focus[0];
        frameHistoryB[0] = director.focus[1];
    }
    if (followCamera) {
        const ClientBattleObject* local = s->getLocalCharacter();
        const ClientBattleObject* spectated = nullptr;
        if (local == nullptr && watching && !directed) {
            spectated = s->watchedCharacter();
            if (spectated == nullptr && director.watchedObjectId != 0 && s->currentSet != nullptr) {
                spectated = s->currentSet->find(director.watchedObjectId); // the director's choice
            }
        } else if (local == nullptr && !watching) {
            // A player whose character fell looks at their own object or at a team-mate.
            bool ownPlayersObject = false;
            spectated = findSpectatorTarget(ownPlayersObject);
            if (spectated != nullptr && ownPlayersObject) {
                cameraFocus[0] = cameraFocus[1] = -1.0f;
                ++ownObjectTargetFrames;
            } else if (spectated != nullptr) {
                ++teamMateTargetFrames;
            }
        }
        readCameraMargins();
        updateCamera(local, spectated, mode_.arenaMap(), directed, modeEndIndex(), dt, introLength);
    }
    // The zoom wanted once the focus is placed (the free camera set its own at the frame's start).
    if (!(watching && !followCamera)) {
        updateZoom(dt, hasOwn);
    }
}

void ClientBattleManager::readCameraMargins() {
    // The platform's safe-area insets (pixels) keep the view clear of a notch or rounded corners.
    const SafeAreaInsets insets = safeAreaInsets();
    safeInsets[0] = static_cast<float>(insets.left);
    safeInsets[1] = static_cast<float>(insets.right);
    safeInsets[2] = static_cast<float>(insets.top);
    safeInsets[3] = static_cast<float>(insets.bottom);
    topHudHeight = battleScreen != nullptr ? battleScreen->topBarHeight : 0.0f;
}

const ClientBattleObject* ClientBattleManager::findSpectatorTarget(bool& ownPlayersObject) {
    ownPlayersObject = false;
    ClientBattleState* s = mode_.battleState.get();
    if (s == nullptr || s->currentSet == nullptr || s->viewerKind == 1 || s->viewerKind == 2) {
        return nullptr;
    }
    const auto& objects = s->currentSet->objects;
    for (const auto& object : objects) {
        if (object != nullptr && object->kind() == ClientBattleObject::kAreaEffect && object->objectRow != nullptr &&
            object->objectRow->characterClass == 9 && object->ownerIndex == s->localPlayerIndex) {
            ownPlayersObject = true;
            return object.get();
        }
    }
    if (s->gameMode == 6) {
        // Alone in the showdown: the player the local player's entry watches (its spectate link, followed on
        // from a fallen one to the one it watches), and that player's main character.
        const BattlePlayerEntry* localEntry = s->player(s->localPlayerIndex);
        const BattlePlayerEntry* watched = localEntry != nullptr ? s->player(localEntry->spectateTarget) : nullptr;
        for (int32_t step = 0; watched != nullptr && !watched->alive && step < s->getPlayerCount(); ++step) {
            watched = s->player(watched->spectateTarget);
        }
        if (watched == nullptr || watched == localEntry || !watched->alive) {
            return nullptr;
        }
        for (const auto& object : objects) {
            const ClientCharacterObject* c = asCharacter(object.get());
            if (c == nullptr) {
                break; // the characters come first in the set
            }
            if (c->ownerIndex == watched->index && c->rowKind() <= 0 && c->isAlive() &&
                c->x != ClientBattleObject::kNotPlaced) {
                return c;
            }
        }
        return nullptr;
    }
    static constexpr int32_t kTeamModes[] = {8, 9, 10, 18, 20, 29, 30};
    if (std::find(std::begin(kTeamModes), std::end(kTeamModes), s->gameMode) == std::end(kTeamModes)) {
        return nullptr;
    }
    int32_t chosen = s->watchedPlayerIndex;
    if (chosen < 0) {
        for (const auto& entry : s->players) {
            if (entry != nullptr && entry->present && entry->alive && entry->team == s->localTeam &&
                entry->index != s->localPlayerIndex) {
                chosen = entry->index;
                break;
            }
        }
    }
    const auto teamMate = [&](bool wantChosen) -> const ClientCharacterObject* {
        for (const auto& object : objects) {
            const ClientCharacterObject* c = asCharacter(object.get());
            if (c == nullptr) {
                break; // the characters come first in the set
            }
            if (c->rowKind() <= 0 && c->team == s->localTeam && c->ownerIndex != s->localPlayerIndex &&
                c->isAlive() && c->x != ClientBattleObject::kNotPlaced &&
                (!wantChosen || c->ownerIndex == chosen)) {
                return c;
            }
        }
        return nullptr;
    };
    if (const ClientCharacterObject* c = chosen >= 0 ? teamMate(true) : nullptr) {
        return c;
    }
    const ClientCharacterObject* other = teamMate(false);
    if (other != nullptr && battleScreen != nullptr && s->watchedPlayerIndex != other->ownerIndex) {
        s->watchedPlayerIndex = other->ownerIndex;
        battleScreen->showSpectatedName();
    }
    return other;
}

bool ClientBattleManager::canUseGadgetControl() const {
    const ClientBattleState* s = state();
    return controlsEnabled && !ownObjectBusy && !followsOther && !ownObjectLocked && battleGuide == nullptr &&
           (s == nullptr || s->battleType != 5) && playerHasGadget;
}

bool ClientBattleManager::canUseExtraControl() const {
    const ClientBattleState* s = state();
    if (!controlsEnabled || followsOther || ownObjectLocked || s == nullptr || s->battleType == 5) {
        return false;
    }
    return !s->isLocalBattle || s->battleType == 8;
}

bool ClientBattleManager::isModeEndStateShown(int32_t id) const {
    const ClientBattleState* s = state();
    if (s == nullptr || s->gameMode != id) {
        return false;
    }
    if (battleScreen != nullptr && battleScreen->isEndDisplayActive()) {
        return true;
    }
    return (id == 5 || id == 22 || id == 23) && s->currentSet != nullptr && !s->currentSet->running;
}

bool ClientBattleManager::anyModeEndStateShown() const {
    for (int32_t id : {2, 5, 7, 8, 11, 14, 23, 29}) {
        if (isModeEndStateShown(id)) {
            return true;
        }
    }
    return false;
}

void ClientBattleManager::updateAutoAimMarks(bool shown, int32_t x, int32_t y, int32_t tx, int32_t ty, float dt) {
    if (!shown) {
        autoAimMarks.clear();
        autoAimMarkClock = autoAimLastMarkClock = 0.0f;
        return;
    }
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    autoAimMarks.resize(kAutoAimMarkCount);
    // The clocks only need to reach the end of the last phase: kept small, they never lose precision.
    const float clockEnd = 0.2f * static_cast<float>(kAutoAimMarkCount) + 1.0f;
    autoAimMarkClock = std::min(autoAimMarkClock + 5.0f * step, clockEnd);
    autoAimLastMarkClock = std::clamp(autoAimLastMarkClock + 1.5f * step, 0.0f, 0.7f);
    constexpr float kPi = 3.14159265f;
    for (int32_t i = 0; i < kAutoAimMarkCount; ++i) {
        AutoAimMark& mark = autoAimMarks[static_cast<size_t>(i)];
        const bool last = i == kAutoAimMarkCount - 1;
        const float along = static_cast<float>(i + 1) / static_cast<float>(kAutoAimMarkCount);
        mark.x = static_cast<float>(x) + static_cast<float>(int64_t{tx} - x) * along;
        mark.y = static_cast<float>(y) + static_cast<float>(int64_t{ty} - y) * along;
        mark.phase = last ? autoAimLastMarkClock
                          : std::clamp(autoAimMarkClock - 0.2f * static_cast<float>(i), 0.0f, 0.7f);
        if (!mark.playing && mark.phase > 0.0f) {
            mark.playing = true;
            ++mark.starts;
        }
        mark.scale = (last ? 2.8f : 3.8f) * std::sin(mark.phase * kPi) * 0.7f;
        // The fade near the object is measured on the world layer (0.16 and 0.12 units per logic unit).
        const float distance = std::hypot((mark.x - static_cast<float>(x)) * 0.16f, (mark.y - static_cast<float>(y)) * 0.12f);
        mark.alpha = distance < kMarkFadeDistance ? distance / kMarkFadeDistance : 1.0f;
        mark.visible = mark.alpha >= 0.1f && mark.phase > 0.0f;
    }
}

void ClientBattleManager::clearAutoAim() {
    autoAimMarks.clear();
    autoAimMarkClock = autoAimLastMarkClock = 0.0f;
    autoAim.clear();
    autoAimRingAlpha = -1.0f;
    autoAimTargetId = 0;
}

void ClientBattleManager::resetAimIds() {
    aimTouchKey = -1;
    aimTouchId = -1;
}

void ClientBattleManager::clearEffects() {
    if (visualRegistry != nullptr) {
        visualRegistry->clearEffects();
    }
}

void ClientBattleManager::stopEffectSounds() {
    if (visualRegistry != nullptr) {
        visualRegistry->stopEffectSounds();
    }
}

bool ClientBattleManager::guideAllowsAttack() const { return battleGuide == nullptr || battleGuide->isAttackOpen(); }
bool ClientBattleManager::guideAllowsSuper() const { return battleGuide == nullptr || battleGuide->isSuperOpen(); }
bool ClientBattleManager::guideShowsModeChargeBar() const { return guideAllowsAttack(); }

void ClientBattleManager::performGuideStepAction(const GuideStep& step) {
    if (!step.autoClosePopup) {
        return;
    }
    BattleInputCommand input;
    input.kind = 3;
    mode_.addInput(input);
    // The own character's predicted move ends where it stands now.
    if (ClientBattleState* s = state()) {
        s->ownCharacter.snapPrediction(s->tick);
    }
    clearAutoAim();
}

void ClientBattleManager::onPlayerInput(int32_t inputKind) {
    if (battleGuide == nullptr) {
        return;
    }
    switch (inputKind) {
    case 2: battleGuide->reportAction(1); break;
    case 0: battleGuide->reportAction(2); break;
    case 1: battleGuide->reportAction(3); break;
    default: break;
    }
}

bool ClientBattleManager::followedPosition(int32_t& x, int32_t& y) const {
    const ClientBattleState* s = state();
    if (s == nullptr || s->currentSet == nullptr) {
        return false;
    }
    const ClientBattleObject* object = s->followedObjectId != 0 ? s->currentSet->find(s->followedObjectId) : nullptr;
    if (object == nullptr && (s->viewerKind == 1 || s->viewerKind == 2)) {
        object = s->watchedCharacter();
        if (object == nullptr && director.watchedObjectId != 0) {
            object = s->currentSet->find(director.watchedObjectId); // the director's choice
        }
    }
    if (object == nullptr) {
        object = s->getLocalCharacter();
    }
    if (object == nullptr) {
        return false;
    }
    x = object->x;
    y = object->y;
    return true;
}

ControlsFrame ClientBattleManager::controlsFrame() const {
    ControlsFrame frame;
    frame.controlsEnabled = controlsEnabled;
    frame.steeringProjectile = steeringProjectile;
    frame.ownObjectBusy = ownObjectBusy;
    frame.ownObjectLocked = ownObjectLocked;
    if (const TileMap* map = mode_.arenaMap()) {
        frame.mapWidth = map->widthUnits();
        frame.mapHeight = map->heightUnits();
        frame.tileMap = map;
    }
    const ClientBattleState* s = state();
    const ClientCharacterObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
    if (own == nullptr || !own->isAlive() || own->x == ClientBattleObject::kNotPlaced) {
        return frame;
    }
    frame.hasOwnObject = true;
    if (const BattlePlayerEntry* owner = s->player(own->ownerIndex)) {
        frame.placementScheme = owner->placementScheme;
    }
    frame.ownReset = own->moveState == 0;
    frame.followedX = own->x;
    frame.followedY = own->y;
    frame.runOut = std::max(own->speed + own->speedBonus, 0) / 7;
    frame.ownDashing = own->isDashing();
    if (const ClientAbilitySlot* dash = frame.ownDashing ? own->activeSlot() : nullptr) {
        frame.dashActiveMs = dash->valueA * 50; // the slot keeps its time in 50 ms ticks
    }
    for (const auto& object : s->currentSet->objects) {
        const ClientCharacterObject* companion = asCharacter(object.get());
        if (companion != nullptr && companion != own && companion->ownerIndex == own->ownerIndex &&
            companion->rowKind() != 0 && companion->isAlive() && companion->x != ClientBattleObject::kNotPlaced) {
            frame.hasCompanion = true;
            frame.companionX = companion->x;
            frame.companionY = companion->y;
            break;
        }
    }
    frame.attackContinuous = !own->abilitySlots.empty() && own->abilitySlots[0].row != nullptr &&
                             own->abilitySlots[0].row->continuous;
    // A followed object other than the own character is steered: the stick moves it instead.
    if (const ClientBattleObject* followed = own->findFollowedIfMainCharacter(*s);
        followed != nullptr && followed != own && followed->x != ClientBattleObject::kNotPlaced) {
        frame.steering = true;
        frame.steeredX = followed->x;
        frame.steeredY = followed->y;
        if (const ClientCharacterObject* steered = asCharacter(followed);
            steered != nullptr && !steered->abilitySlots.empty() && steered->abilitySlots[0].row != nullptr &&
            steered->abilitySlots[0].row->present()) {
            const AbilityRowInfo* row = steered->abilitySlots[0].row;
            ObjectRowCache* cache = mode_.decodeRows();
            frame.steeredRules =
                AimRules::fromRows(row, cache != nullptr && row->projectileId != 0 ? cache->find(row->projectileId) : nullptr);
        }
    }
    const ClientAbilitySlot* mainSlot = own->abilitySlots.empty() ? nullptr : &own->abilitySlots[0];
    // The super is the slot the character's row makes it (a lone ability of its own kind is slot 0: the
    // mage's recall), as the ability HUD shows it.
    const int32_t superIndex = own->objectRow != nullptr ? superSlotOfRow(*own->objectRow)
                                                         : (own->abilitySlots.size() > 1 ? 1 : -1);
    const ClientAbilitySlot* superSlot = superIndex >= 0 && static_cast<size_t>(superIndex) < own->abilitySlots.size()
                                             ? &own->abilitySlots[static_cast<size_t>(superIndex)]
                                             : nullptr;
    ObjectRowCache* rows = mode_.decodeRows();
    const auto projectileOf = [rows](const AbilityRowInfo* row) -> const ObjectRow* {
        return rows != nullptr && row->projectileId != 0 ? rows->find(row->projectileId) : nullptr;
    };
    if (mainSlot != nullptr && mainSlot->row != nullptr && mainSlot->row->present()) {
        frame.attackRules = AimRules::fromRows(mainSlot->row, projectileOf(mainSlot->row));
        frame.attackReady = own->isAttackReady(mainSlot->row);
    }
    if (superSlot != nullptr && superSlot->row != nullptr && superSlot->row->present()) {
        frame.superRules = AimRules::fromRows(superSlot->row, projectileOf(superSlot->row));
        frame.superRules.superAttack = true;
        frame.superReady = own->isAttackReady(superSlot->row);
    }
    frame.viewScale = viewScale;
    frame.mirroredView = mirroredView;
    if (autoAim.target.x >= 0 && autoAim.target.y >= 0) {
        frame.hasAutoTarget = true;
        frame.autoTargetX = autoAim.target.x;
        frame.autoTargetY = autoAim.target.y;
    }
    return frame;
}

void ClientBattleManager::updateAutoAimTarget(float dt) {
    const ClientBattleState* s = state();
    const ClientCharacterObject* own = s != nullptr ? s->getLocalCharacter() : nullptr;
    if (own == nullptr || s->currentSet == nullptr) {
        autoAim.clear();
    } else {
        const BattlePlayerEntry* entry = s->player(s->localPlayerIndex);
        // The shooter: the object the player steers when that is not its character (its first slot, on the
        // player's side), else the own character (its main or super slot, on its own team).
        const ClientCharacterObject* steered =
            s->followedObjectId != 0 && s->followedObjectId != own->id ? asCharacter(s->currentSet->find(s->followedObjectId))
                                                                        : nullptr;
        if (steered != nullptr && steered->x == ClientBattleObject::kNotPlaced) {
            steered = nullptr;
        }
        const ClientCharacterObject* shooter = steered != nullptr ? steered : own;
        const int32_t shooterTeam = steered != nullptr && entry != nullptr && entry->team >= 0 ? entry->team : shooter->team;
        const ClientAbilitySlot* slot = steered != nullptr ? (steered->abilitySlots.empty() ? nullptr : &steered->abilitySlots[0])
                                                           : own->mainAttackSlot(controls.layout.superMeterFull);
        steeredAutoAims += steered != nullptr ? 1 : 0;
        // The attack's projectile decides with the row: its flight, wall passing and the row's aim columns.
        ObjectRowCache* rows = mode_.decodeRows();
        const AbilityRowInfo* row = slot != nullptr ? slot->row : nullptr;
        const ObjectRow* projectile =
            rows != nullptr && row != nullptr && row->present() && row->projectileId != 0 ? rows->find(row->projectileId)
                                                                                          : nullptr;
        // The player's gadget row changes an ordinary attack: another shot, or one that passes walls.
        const bool superAttack = steered == nullptr && slot != nullptr && !own->abilitySlots.empty() &&
                                 slot != &own->abilitySlots[0];
        const EntryAttackModifier modifier = entryAttackModifier(entry, superAttack, rows);
        if (modifier.projectile != nullptr && row != nullptr && row->present()) {
            projectile = modifier.projectile;
            ++modifiedShotAims;
        }
        AimRules rules = AimRules::fromRows(row, projectile);
        rules.addProjectileArea(projectile, rows);
        rules.passesWalls = rules.passesWalls || modifier.passesWalls;
        // The reach: the attack's range and the player's range bonus, in range units of 100.
        const int32_t bonus = entry != nullptr ? std::max(entry->rangeBonus, 0) : 0;
        // The attack row's own reach adds what its projectile reaches beyond its range (Table20Data's
        // computeValueA: its area or its second shot).
        const auto* ability = row != nullptr && row->present()
                                  ? dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(row->globalId))
                                  : nullptr;
        const ProjectileData* launched = modifier.projectile != nullptr && ability != nullptr
                                             ? dynamic_cast<const ProjectileData*>(modifier.projectile->data)
                                             : nullptr;
        const int32_t reach = rules.rangeUnits <= 0 ? 2000
                              : launched != nullptr ? std::max(ability->computeValueA(bonus, launched), 0)
                              : ability != nullptr  ? std::max(ability->computeValueA(bonus), 0)
                                                    : (rules.rangeUnits + bonus) * 100;
        if (!rules.autoAim || (battleScreen != nullptr && battleScreen->holdsInput)) {
            autoAim.clear();
        } else if (shooter->linked && s->gameMode == 22) {
            // A linked character aims at the mode's goal: the last enemy item of row kind 34 (the point
            // stays when there is none).
            IntPoint goal = autoAim.target;
            for (const auto& object : s->currentSet->objects) {
                if (object->kind() == ClientBattleObject::kItem && object->rowKind() == 34 && object->team != shooterTeam &&
                    object->x != ClientBattleObject::kNotPlaced) {
                    goal = {object->x, object->y};
                }
            }
            autoAim.aimAtPoint(goal);
        } else if (shooter->linked && (s->gameMode == 5 || s->gameMode == 16) && mode_.arenaMap() != nullptr) {
            // The goal modes: a point on the map's middle column, 7/8 of the goal distance setting in from
            // one end: the top for team 0 in mode 5 and team 1 in mode 16, the bottom for the others.
            const TileMap* map = mode_.arenaMap();
            DataTable09* settings = DataTable09::getRegistered();
            const int32_t setting = settings != nullptr
                                        ? settings->getIntSetting(String(kGoalAimDistanceSetting), kGoalAimDistanceDefault)
                                        : kGoalAimDistanceDefault;
            const int32_t d = std::max(setting, 0) * 7 / 8;
            const bool nearEnd = (s->gameMode == 5) == (shooterTeam == 0);
            autoAim.aimAtPoint({map->widthUnits() / 2, nearEnd ? d : map->heightUnits() - d});
            ++goalModeAims;
        } else if (shooter->linked && s->gameMode != 5 && s->gameMode != 16) {
            // Elsewhere a linked character aims straight ahead along its facing.
            autoAim.aimAtPoint({shooter->x + fixedCos(shooter->facing), shooter->y + fixedSin(shooter->facing)});
        } else if (rules.aimsAlongMovement) {
            int32_t dx = 0, dy = 0;
            mode_.inputDirection(dx, dy);
            autoAim.aimAlongMovement(shooter->x, shooter->y, dx, dy);
            ++alongMovementAims;
        } else {
            AutoAimScene scene;
            scene.set = s->currentSet.get();
            scene.map = mode_.arenaMap();
            scene.gameMode = s->gameMode;
            scene.entry = entry;
            scene.rows = rows;
            autoAim.update(scene, shooter->id, shooterTeam, rules, reach, dt);
        }
    }
    autoAimTargetId = autoAim.targetId;
    autoAimRingAlpha = autoAim.ringAlpha;
}

void ClientBattleManager::syncControls() {
    moveActive = controls.moveActive;
    aimingActive = controls.aimingActive;
    superActive = controls.superActive;
    if (controls.idleTime == 0.0f) {
        idleTime = 0.0f;
    }
}

namespace {

bool watchedBattle(const ClientBattleState* s) { return s != nullptr && (s->viewerKind == 1 || s->viewerKind == 2); }

} // namespace

void ClientBattleManager::touchBegan(const TouchEvent& event) {
    const ClientBattleState* s = state();
    if (s == nullptr) {
        return;
    }
    if (watchedBattle(s)) {
        if (s->battleOutcome != -1) {
            return;
        }
        // A touch on one of the screen's buttons (a replay's seek buttons) presses it.
        if (battleScreen != nullptr) {
            if (const int32_t tag = battleScreen->buttonAt(event.x, event.y)) {
                battleScreen->onButtonPressed(tag);
                return;
            }
        }
        // A spectator's touch: once the countdown is over (and while the seek panels still show) it lets go
        // of the followed battle; with the free camera in use the finger drags it.
        if (followCamera && introTimeLeft() <= 0.0f &&
            (battleScreen == nullptr || battleScreen->seekPanelIdleTime <= kSeekPanelIdleDelay)) {
            toggleFreeCamera();
        }
        if (!followCamera && freeCamera != nullptr) {
            freeCameraTouchId = event.touchId;
            freeCameraTouchPoint[0] = event.x;
            freeCameraTouchPoint[1] = event.y;
        }
        if (battleScreen != nullptr) {
            battleScreen->resetSeekPanelIdle();
        }
        return;
    }
    if (battleScreen != nullptr && battleScreen->editorTouchBegan(event)) {
        return; // the layout editor's scale slider
    }
    controls.layout.superMeterFull = mode_.abilityHud.superReady();
    controls.touchBegan(event.touchId, event.x, event.y, controlsFrame(), s->battleOutcome != -1);
    syncControls();
}

void ClientBattleManager::touchEnded(const TouchEvent& event) {
    const ClientBattleState* s = state();
    if (event.touchId == freeCameraTouchId) {
        freeCameraTouchId = -1; // the free camera stays where the finger left it
    }
    if (s == nullptr || watchedBattle(s)) {
        return;
    }
    if (battleScreen != nullptr && battleScreen->editorTouchEnded(event)) {
        return;
    }
    controls.touchEnded(event.touchId, event.x, event.y, controlsFrame());
    syncControls();
}

void ClientBattleManager::onTouchCancelled(int touchId) {
    if (touchId == freeCameraTouchId) {
        freeCameraTouchId = -1;
    }
    const ClientBattleState* s = state();
    if (s == nullptr || watchedBattle(s)) {
        return;
    }
    controls.touchCancelled(touchId, controlsFrame());
    syncControls();
}

bool ClientBattleManager::onTouchMove(const TouchEvent& event) {
    const ClientBattleState* s = state();
    if (watchedBattle(s)) {
        // A watched battle's moves go to the free camera alone (made at enter for a watched battle), and
        // only while the spectator's touch has let go of the followed battle.
        if (!followCamera && freeCamera != nullptr && event.touchId == freeCameraTouchId) {
            // The arena follows the finger: the scroll moves against the drag, in world-layer units.
            const float zoom = viewScale > 0.01f && std::isfinite(viewScale) ? viewScale : 1.0f;
            const float dx = event.x - freeCameraTouchPoint[0];
            const float dy = event.y - freeCameraTouchPoint[1];
            if (std::isfinite(dx) && std::isfinite(dy)) {
                freeCamera->dragBy(-dx / zoom, -dy / zoom);
                freeCameraTouchPoint[0] = event.x;
                freeCameraTouchPoint[1] = event.y;
            }
        }
        return false;
    }
    if (s != nullptr && battleScreen != nullptr && battleScreen->editorTouchMoved(event)) {
        return false;
    }
    if (s != nullptr) {
        controls.centreFollowsFinger = isHomeEntered();
        controls.touchMoved(event.touchId, event.x, event.y);
    }
    return false;
}


void ClientBattleManager::keepResultMessage(MessagePtr message) { keptMessage_ = std::move(message); }

void ClientBattleManager::leaveBattle(int32_t flag, bool modeKindCounts) {
    if (leaveSent) {
        return;
    }
    leaveSent = true;
    hideView = true;
    const int32_t kind = modeKindCounts ? mode_.deviceBattleKind : 0;
    mode_.leaveBattle(BattleMode::leaveRequestFor(mode_.localBattle != nullptr, kind), flag == 1);
}

void ClientBattleManager::leaveDeviceBattle() {
    if (leaveSent) {
        return;
    }
    leaveSent = true;
    hideView = true;
    mode_.leaveBattle();
}

GuideWorld ClientBattleManager::guideWorld() const {
    GuideWorld world;
    const ClientBattleState* s = state();
    if (s == nullptr) {
        return world;
    }
    if (s->currentSet != nullptr) {
        const int32_t localTeam = s->getLocalTeam();
        for (const auto& object : s->currentSet->objects) {
            if (object == nullptr) {
                continue;
            }
            if (object->isAlive() && object->team != localTeam && object->team != -1) {
                ++world.liveOtherTeamObjects;
            }
            if (object->kind() == ClientBattleObject::kItem) {
                ++world.itemObjects;
            }
        }
    }
    if (const Battle* battle = mode_.deviceBattle()) {
        world.battleFlag = battle->commandFlag;
    }
    if (const ClientCharacterObject* own = s->getLocalCharacter()) {
        world.ownObjectFlag = own->superAiming;
    }
    return world;
}

void ClientBattleManager::leaveWatchedBattle(bool toHome) {
    if (leaveSent) {
        return;
    }
    leaveSent = true;
    hideView = true;
    watchedLeaveToHome = toHome;
    mode_.leaveWatchedBattle();
}

bool ClientBattleManager::canUseMoveControl() const {
    if (!controlsEnabled || ownObjectBusy || ownObjectLocked || !moveActive) {
        return false;
    }
    // A guided battle lets its player walk only once the start countdown is 4.5 s behind.
    const ClientBattleState* s = state();
    if (s != nullptr && s->battleType == 5) {
        return introCountdownEnabled && introTimeLeft() < kGuidedMoveAfterCountdown;
    }
    return true;
}

bool ClientBattleManager::canUseAttackControl() const {
    if (!controlsEnabled || ownObjectBusy || ownObjectLocked || steeringProjectile || !aimingActive) {
        return false;
    }
    return guideAllowsAttack();
}

bool ClientBattleManager::canUseSuperControl() const {
    if (!controlsEnabled || ownObjectBusy || followsOther || ownObjectLocked || steeringProjectile || !superActive) {
        return false;
    }
    return guideAllowsSuper();
}

void ClientBattleManager::gadgetRingPlace(int32_t targeting, int32_t entryRadius, int32_t entryValue,
                                          const ClientCharacterObject& own, const ObjectSet* set, int32_t& x, int32_t& y,
                                          int32_t& radius) {
    constexpr int32_t kRangeUnit = 100;
    const int32_t kind = targeting;
    x = own.x;
    y = own.y;
    radius = 0;
    switch (kind) {
    case 1: radius = std::max(entryRadius, 0); return;
    case 2: radius = 4 * kRangeUnit; return;
    case 3:
        if (set != nullptr) {
            for (const auto& object : set->objects) {
                const ClientCharacterObject* companion = asCharacter(object.get());
                if (companion != nullptr && companion != &own && companion->ownerIndex == own.ownerIndex &&
                    companion->rowKind() != 0) {
                    x = companion->x;
                    y = companion->y;
                    radius = std::max(entryRadius, 0);
                    return;
                }
            }
        }
        break;
    case 4:
    case 5: {
        const int64_t value = std::clamp(entryValue, 0, 1000000);
        radius = static_cast<int32_t>(3 * value * kRangeUnit + (kind == 5 ? kRangeUnit * 3 / 2 : 0));
        return;
    }
    default: break;
    }
    x = y = 0;
    radius = 0;
}

float ClientBattleManager::updateGadgetRange(bool armed, float alpha, BattleViewFrame& f) const {
    f.gadgetRange = 0;
    if (view == nullptr || view->gadgetRangeShape == nullptr) {
        return alpha;
    }
    const ClientBattleState* s = state();
    const BattlePlayerEntry* entry = s != nullptr ? s->player(s->localPlayerIndex) : nullptr;
    if (!armed || entry == nullptr || !playerHasGadget || entry->gadgetUses < 1) {
        return alpha; // hidden; a gadget with no use left shows no ring even while armed
    }
    const ClientCharacterObject* own = s->getLocalCharacter();
    if (own == nullptr) {
        return alpha;
    }
    f.gadgetRange = kGadgetRangeUnits;
    f.gadgetRangeX = own->x;
    f.gadgetRangeY = own->y;
    if (const auto* gadget = dynamic_cast<const Table23Data*>(entry->gadgetRow)) {
        gadgetRingPlace(gadget->getGadgetTargeting(), gadget->getGadgetRadius(), gadget->getGadgetValue(), *own,
                        s->currentSet.get(), f.gadgetRangeX, f.gadgetRangeY, f.gadgetRange);
        if (f.gadgetRange <= 0) {
            f.gadgetRange = 0;
            return alpha;
        }
    }
    AimTint tint;
    if (entry->gadgetActive || !entry->gadgetRecorded) { // busy, or its state not known yet
        tint.alpha = 0.5f;
        tint.multiply[1] = tint.multiply[2] = 70;
        tint.add[0] = 160;
    } else {
        tint.alpha = 0.9f;
    }
    f.gadgetTint = tint;
    return tint.alpha;
}

bool ClientBattleManager::aimIndicatorsAllowed() const {
    const ClientBattleState* s = state();
    if (s == nullptr || s->battleOutcome != -1 || s->isBattleOver()) {
        return false;
    }
    if (battleScreen != nullptr && battleScreen->isIntroPlaying()) {
        return false;
    }
    return !((s->gameMode == 5 || s->gameMode == 22 || s->gameMode == 23) && s->currentSet != nullptr &&
             !s->currentSet->running);
}

bool ClientBattleManager::idleWarningDue() const {
    const ClientBattleState* s = state();
    if (s == nullptr || s->isLocalBattle) {
        return false;
    }
    if (s->battleType == 5) {
        return false;
    }
    switch (s->gameMode) {
    case 6: case 13: case 14: case 15: case 24: case 28: return false;
    default: return idleTime >= idleLimitSeconds() - 3.0f;
    }
}

float ClientBattleManager::idleLimitSeconds() {
    // The global settings' idle limit; a data set without it keeps the usual minute.
    const Table03Data* row = Table03Data::findInTable3(kIdleLimitSetting);
    return row != nullptr && row->intValue > 0 ? static_cast<float>(row->intValue) : kIdleLimitSeconds;
}

float ClientBattleManager::introTimeLeft() const {
    const ClientBattleState* s = state();
    if (!introCountdownEnabled || s == nullptr) {
        return 0.0f;
    }
    return introLength - static_cast<float>(s->playbackMs) * 0.001f;
}

bool ClientBattleManager::isInIntroWindow() const {
    // From half a second to 3.2 seconds after the countdown ran out.
    const float countdown = introTimeLeft();
    return introCountdownEnabled && countdown > -3.2f && countdown < -0.5f;
}

void ClientBattleManager::setPulse(float value, float rate) {
    const ClientBattleState* s = state();
    if (s == nullptr || !s->playing || s->battleOutcome != -1) {
        return;
    }
    pulseActive = true;
    pulseValue = value;
    pulseRate = rate;
}

bool ClientBattleManager::projectToScreen(int32_t x, int32_t y, float& screenX, float& screenY) const {
    if (view == nullptr) {
        return false;
    }
    view->worldLayer.localToGlobal(static_cast<float>(x) * BattleViewLayers::kUnitsX,
                                   static_cast<float>(y) * BattleViewLayers::kUnitsY, screenX, screenY);
    return true;
}

} // namespace ql
