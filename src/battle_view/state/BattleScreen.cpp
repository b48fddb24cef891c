#include "battle_view/state/BattleScreen.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleInputMessage.h"
#include "battle/BattlePlayer.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/hud/BattleCountdownOverlay.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/state/IntroSequence.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/VisualAnchor.h"
#include "app/CodedBreadcrumbs.h"
#include "app/GameInstance.h"
#include "app/SoundManager.h"
#include "data/ResourceRegistry.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table48Data.h"
#include "net/BattleInputSender.h"
#include "net/LocalBattleResult.h"
#include "core/LocalizedText.h"
#include "core/Time.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/TextFitter.h"
#include "port/device/Haptic.h"

namespace ql {

namespace {
bool gHintsEnabled = true;

// Set while a battle runs on the screen; the end rule clears it.
bool gBattleViewOpen = false;

} // namespace

bool hintsEnabled() { return gHintsEnabled; }

void setHintsEnabled(bool enabled) { gHintsEnabled = enabled; }

const String battleScreenName("BattleScreen");

const String& BattleScreen::getListenerName() const { return battleScreenName; }

BattleScreen::BattleScreen(ClientBattleManager& manager) : manager_(manager) {
    resetMembers();
    hapticFeedback = std::make_unique<Haptic>(kHapticImpactMedium);
    hapticFeedback->prepare();
    if (const ClientBattleState* state = manager_.state()) {
        introPanel = ql::fillIntroPanel(*state, manager_.mirroredView, 0.0f, manager_.mode().deviceBattleKind);
        // A player of a solo-survival battle on a wide arena waits for the result before it takes the screen.
        const TileMap* arena = manager_.mode().arenaMap();
        if (arena != nullptr && arena->width() >= 22 && isSurvivalMode(state->gameMode) && !isSpectating(*state)) {
            resultWaitDone = false;
        }
    }
    // With the battle's layout file the warm-up waits for the drawn screen's fields (buildLayout).
    if (!isClipFileRegistered(String(kLayoutFile))) {
        prewarmTexts(hintsEnabled());
    }
}

void BattleScreen::resetMembers() {
    endBannerDuration = kEndBannerDuration;
    endTimer = -1.0f;
    pausedTicks = 0;
    lastPauseTick = -1;
    lastTimerSeconds = -1;
    hud.lastFinalSeconds = -1;
    bannerTime = -1.0f;
    bannerDuration = kBannerDuration;
    hintArrowTarget = -1;
    introSoundId = -1;
    resultWaitDone = true;
    hud.lastBarValues[0] = hud.lastBarValues[1] = 100;
    pinsAllowed = true;
    sizes.controlScale = 1.0f;
    sizes.maxControlScale = 1.5f;
    sizes.minControlScale = 0.5f;
    survivorTimer.store(-1.0f);
    survivorState.store(0);
    // The update's marks of "nothing yet".
    chargeTicksLeft = -1;
    lastSeekTarget = -1;
}

BattleScreen::~BattleScreen() {
    if (resultPopup != nullptr) {
        resultPopup->setHolderReference(nullptr); // the popup may outlive the screen (the popup manager's)
        resultPopup = nullptr;
    }
    introSequence.reset();
    effectsLayer.reset(); // its effects follow clips of the screen: they go first
    idleWarningClip.reset();
    if (introSoundId != -1) {
        SoundManager::instance().stopSound(introSoundId);
        introSoundId = -1;
    }
    hintFitter.reset();
    removeHintArrow();
    editMarker.reset();
    introExtraClips.clear();
    introClip.reset();
    topEdgeBar.reset(), bottomEdgeBar.reset(), leftSideBar.reset(), rightSideBar.reset();
    alertClip.reset(), chargeGaugeFull.reset(), localFlagClip.reset();
    // The emote views and the pins' icons leave the buttons' clips before the buttons go.
    for (const std::unique_ptr<ClipPair>& pair : emoteViews) {
        pair->clear();
    }
    emoteViews.clear();
    for (const std::unique_ptr<MovieClip>& icon : emoteExtraClips) {
        icon->removeFromParent();
    }
    emoteExtraClips.clear();
    taggedParts.clear();
    statusPanelClip.reset(), resultBannerClip.reset();
    objectivePointerClips[0].reset(), objectivePointerClips[1].reset();
    seekForwardPanel.reset(), seekBackPanel.reset(), seekProgressPanel.reset();
    hapticFeedback.reset();
    anchoredParts.clear();
    replacedAnchoredParts.clear();
    resetMembers();
}

void BattleScreen::showCountdownOverlay(Sprite& layer) {
    countdownLayer_ = &layer; // made on the first frame that knows the own object (or soon after the start)
}

void BattleScreen::makeCountdownOverlay() {
    const ClientBattleState* state = manager_.state();
    BattleCountdownOverlay::Battle battle;
    battle.gameMode = state != nullptr ? state->gameMode : 0;
    battle.playerCount = state != nullptr ? state->playerCount : 0;
    battle.objectId = state != nullptr ? state->ownObjectId : -1;
    battle.createEffectAtClip = [this](int32_t objectId, const Table07Data* row, MovieClip& clip) {
        return manager_.createEffectAtClip(objectId, row, clip) != nullptr;
    };
    countdownOverlay = std::make_unique<BattleCountdownOverlay>(battle);
    countdownLayer_->addChild(countdownOverlay.get());
    countdownRecord = CountdownRecord{};
    countdownRecord.made = true;
    countdownRecord.exportName = countdownOverlay->exportName();
    countdownRecord.modePart = countdownModePart(battle.gameMode);
    countdownRecord.effects = countdownOverlay->effectsStarted();
    countdownRecord.sound = countdownOverlay->soundChannel() >= 0;
}

void BattleScreen::updateCountdownOverlay() {
    if (countdownOverlay == nullptr && countdownLayer_ != nullptr && !countdownRecord.made && !introDone &&
        introSequence == nullptr) {
        const ClientBattleState* state = manager_.state();
        if ((state != nullptr && state->ownObjectId >= 0) || introTime >= kCountdownWaitSeconds) {
            makeCountdownOverlay();
        }
    }
    if (countdownOverlay == nullptr) {
        return;
    }
    if (introDone) {
        releaseCountdownGlow();
        countdownOverlay.reset(); // it leaves the overlay layer as it goes
        countdownRecord.dropped = true;
        return;
    }
    const int before = countdownOverlay->shownNumber();
    countdownOverlay->showSecondsLeft(kIntroSeconds - introTime);
    const int now = countdownOverlay->shownNumber();
    if (now != before && now > 0) {
        countdownRecord.numbers += String(countdownRecord.numbers.isEmpty() ? "" : " ") + String::valueOf(now);
        startCountdownGlow();
    }
}

void BattleScreen::startCountdownGlow() {
    const ClientBattleState* state = manager_.state();
    if (countdownRecord.glowEffectId >= 0 || countdownRecord.glowReleased || countdownOverlay == nullptr ||
        countdownOverlay->countdown() == nullptr || state == nullptr) {
        return;
    }
    const Table07Data* row = findInTable7(String(countdown_overlay::kGlowRow), nullptr);
    if (row == nullptr) {
        return;
    }
    if (BattleEffect* glow = manager_.createEffectAtClip(state->ownObjectId, row, *countdownOverlay->countdown(), true)) {
        countdownRecord.glowEffectId = glow->value();
    }
}

void BattleScreen::releaseCountdownGlow() {
    if (countdownRecord.glowEffectId < 0 || manager_.visualRegistry == nullptr) {
        return;
    }
    BattleEffectList& played = manager_.visualRegistry->playedEffects();
    if (BattleEffect* glow = played.find(countdownRecord.glowEffectId)) {
        glow->setLooping(false); // the glow plays its last round out
        countdownRecord.glowSoundsCut = played.stopSounds(countdownRecord.glowEffectId);
        countdownRecord.glowReleased = true;
    }
    countdownRecord.glowEffectId = -1;
}

// The text warm-up: every text the HUD may show in the battle's mode is laid out once, on the fields that
// will show them when the drawn screen has them (the first hint line, the score message's field), else on
// a field of the HUD's font. Each field gets its text back; the score message's field keeps the background
// colour of its last texts.
void BattleScreen::prewarmTexts(bool hintsEnabled) {
    const int64_t start = getTimeTicks();
    const ClientBattleState* state = manager_.state();
    const int32_t mode = state != nullptr ? state->gameMode : 0;
    TextField spare;
    spare.setFont(FontManager::firstFont());
    spare.setText(hud.hintLines[0]);
    TextField* hintField = hintLineFields[0] != nullptr ? hintLineFields[0] : &spare;
    MovieClip* messageClip = scoreMessagePanel != nullptr ? scoreMessagePanel->findMovieClip("message") : nullptr;
    TextField* messageField = messageClip != nullptr ? messageClip->findTextField("text") : nullptr;
    if (messageField == nullptr) {
        messageField = &spare;
    }
    auto warm = [&](TextField& field, const String& text) {
        const String kept = field.getText();
        field.setText(text);
        if (field.getFont() != nullptr) {
            prewarmWidth += field.measureTextWidth();
        }
        field.setText(kept);
        ++textsPrewarmed;
    };
    auto colour = [&](uint32_t argb) {
        if (messageField != &spare) {
            messageField->setBackground(argbColourOf(argb)); // the message's colour is its background's
        }
    };
    if (hintsEnabled) {
        for (const char* key : battleHintKeys(mode)) {
            warm(*hintField, battleHudText(key));
        }
    }
    // The panel's other fields (the final countdown's title and side line) lay out their texts; the
    // message field takes the style it shows them with.
    const std::vector<WarmField> panelFields = scoreMessageWarmFields();
    const std::vector<String> messages =
        battleScoreMessageKeys(mode, state != nullptr ? state->getModeRow() : nullptr);
    colour(0x99000000u);
    for (size_t i = 0; i < messages.size(); ++i) {
        if (mode == 17 && i == 3) {
            colour(0x99000055u); // the lead and the trailing messages
        } else if (mode == 17 && i == 5) {
            colour(0x99660000u); // the two teams' messages: the colour the field keeps
        }
        warm(*messageField, battleHudText(messages[i].c_str()));
        if (i == 1) {
            for (const WarmField& f : panelFields) {
                for (const String& text : f.texts) warm(*f.field, text);
            }
        }
    }
    if (state != nullptr && mode != 17) {
        for (const std::unique_ptr<BattlePlayerEntry>& player : state->players) {
            if (player != nullptr) {
                warm(*messageField, formatPlayerName(player->name));
            }
        }
    }
    prewarmLine = String::format("texts prewarmed: %d in %.2f ms", static_cast<int>(textsPrewarmed),
                                 elapsedMilliseconds(start, getTimeTicks()));
}

float BattleScreen::introTimeLeft() const {
    const ClientBattleState* state = manager_.state();
    if (alternativeIntroEnabled()) {
        return !introDone && introSequence != nullptr ? alternativeIntroTimeLeft() : 0.0f;
    }
    return ql::introTimeLeft(introDone, state != nullptr ? state->playbackMs : 0);
}

bool BattleScreen::isEndDisplayActive() const {
    const float e = endTimer;
    const float b = endBannerDuration;
    return (e > 0.0f && (e != b || endSkip)) || (e <= 0.0f && e > b);
}

void BattleScreen::onBattleEnded() {
    if (endTimer >= 0.0f) {
        return;
    }
    endTimer = 1.0f;
    if (manager_.mode().localBattle != nullptr) {
        manager_.mode().sendBattleReport();
        keepLocalResult();
    }
}

void BattleScreen::keepLocalResult() {
    // The device builds the result the server sends after an online battle, so the result screens read
    // one kind of message; the manager holds it as its current result.
    const ClientBattleState* state = manager_.state();
    if (state == nullptr) {
        return;
    }
    LocalResultBattle ran;
    ran.playerIndex = state->getLocalPlayerIndex();
    if (const Battle* battle = manager_.mode().deviceBattle()) {
        // The battle's players with the character each played.
        for (int32_t i = 0; i < battle->getPlayerCount(); ++i) {
            const BattlePlayer* player = battle->getPlayer(i);
            if (player == nullptr) {
                continue;
            }
            const Loadout* loadout = player->currentLoadoutEntry();
            const int32_t row = loadout != nullptr && loadout->character != nullptr ? loadout->character->globalId : 0;
            ran.participants.push_back({player->name, row, player->team});
        }
    } else {
        for (const std::unique_ptr<BattlePlayerEntry>& player : state->players) {
            if (player != nullptr) {
                ran.participants.push_back({player->name, 0, player->team});
            }
        }
    }
    auto result = buildLocalBattleResult(state->battleOutcome, state->gameMode, 0, &ran);
    if (result != nullptr) {
        manager_.keepResultMessage(MessagePtr(result.release()));
    }
}

bool BattleScreen::setSuperArmed(bool armed) {
    // A viewer without an own character has no super to arm: nothing is sent.
    // Nor is there one while the meter is not full (a super that was fired left nothing armed).
    ClientCharacterObject* own = manager_.state() != nullptr ? manager_.state()->getLocalCharacter() : nullptr;
    if (own == nullptr || !superMeterFull) {
        superArmed_ = false;
        return false;
    }
    // Every call that passes tells the battle again (the server keeps the last word of the class).
    BattleInputCommand input;
    input.kind = armed ? 5 : 6;
    if (!manager_.mode().addInput(input)) {
        return false;
    }
    superArmed_ = armed;
    superHoldAllowed = armed;
    // The shown own character knows at once; its object lives on while the snapshots show it.
    own->setSuperSelected(armed);
    // The meter shows its held frame while armed, its full frame otherwise.
    if (superMeter != nullptr) {
        superMeter->gotoAndStop(std::min(armed ? 2 : 1, std::max(superMeter->getFrameCount() - 1, 0)));
    }
    return true;
}

void BattleScreen::updateObjectivePointer(int32_t localTeam, const ClientCharacterObject* character,
                                          ObjectivePointer& pointer, int32_t index, float dt) {
    pointer.alpha = std::max(pointer.alpha - 1.5f * dt, 0.0f);
    const ClientBattleState* state = manager_.state();
    int32_t x = 0, y = 0, frame = -1;
    pointer.hasTarget = state != nullptr && objectivePointerTarget(*state, localTeam, character, index, x, y, frame);
    if (!pointer.hasTarget) {
        return;
    }
    pointer.targetX = x, pointer.targetY = y;
    ++pointer.aimedFrames;
    if (frame >= 0) {
        pointer.frame = frame;
    }
    float fromX = 0.0f, fromY = 0.0f, toX = 0.0f, toY = 0.0f;
    if (character == nullptr || isIntroPlaying() || !manager_.projectToScreen(character->x, character->y, fromX, fromY) ||
        !manager_.projectToScreen(x, y, toX, toY)) {
        return;
    }
    const float width = manager_.controls.layout.screenWidth;
    const float height = manager_.controls.layout.screenHeight;
    // The pointer turns toward the target as the character's visual sees it on the screen (from the
    // character's height); a character still showing the placeholder turns it along the screen points.
    const BattleVisual* visual = character->getVisual();
    const int32_t angle = visual != nullptr && visual != BattleVisual::placeholder() && visual->object() != nullptr
                              ? visual->screenAngleTo(x, y)
                              : -1;
    // The safe area: the bottom edge moves with the bottom bar's offset (a filler bar takes its room).
    placeObjectivePointer(pointer, fromX, fromY, toX, toY, leftInsetUnits, 0.0f, width - leftInsetUnits,
                          height + bottomBarOffset, angle);
}

bool BattleScreen::isSpectating(const ClientBattleState& state) {
    return state.viewerKind == 1 || state.viewerKind == 2;
}

void BattleScreen::updateTopButtons(const ClientBattleState& state) {
    if (isSurvivalMode(state.gameMode)) {
        if (endTimer > endBannerDuration || (endTimer > 0.0f && endSkip)) {
            exitButtonVisible = true;
        }
    } else if (state.battleType == 8 || state.leaveAllowed) {
        exitButtonVisible = !layoutEditing_ && introDone;
    }
    if (leaveCooldown > 0.0f) {
        exitButtonVisible = false;
    }
    if (state.battleType == 8 && !isSpectating(state)) {
        editButtonVisible = !layoutEditing_ && introDone;
    }
    nextPlayerButtonVisible = spectatingTest(state);
}

bool BattleScreen::spectatingTest(const ClientBattleState& state) const {
    if (listWatchHidesButtons()) {
        return false;
    }
    if (isSpectating(state)) {
        return true;
    }
    if (state.gameMode != 20 || state.roundOver()) {
        return false;
    }
    const BattlePlayerEntry* own = state.player(state.getLocalPlayerIndex());
    return own != nullptr && !own->alive && nextPlayerButton != nullptr && nextPlayerButton->getAlpha() > 0.0f;
}

void BattleScreen::update(float dt) {
    if (ClientBattleState* shown = manager_.state()) {
        updateDisplayedScores(*shown);
        updateModeControls(*shown);
        if (shown->battleOutcome == -1) {
            gBattleViewOpen = true;
        }
    }
    if (const ClientBattleState* state = manager_.state()) {
        BattleHudFrame frame = BattleHudFrame::of(*state, introDone);
        frame.waveIndex = manager_.waveIndex;
        frame.muted = !SoundManager::instance().soundSwitch();
        if (const TileMap* arena = manager_.mode().arenaMap()) {
            frame.tileCount = arena->width() * arena->height();
            frame.mapHeightUnits = arena->heightUnits();
        }
        // The centre message reads the timer's flags as they stand and the timer text's built scale.
        frame.overtimeStart = overtimeStart;
        frame.endedByScore = endedByScore;
        frame.bannerTime = bannerTime;
        frame.timerPanelScale = timerPanel.scale;
        hud.timerTextScale = timerTextScale;
        frame.hintsOn = PlayerSettings::instance().hintsOn();
        frame.deviceBattleKind = manager_.mode().deviceBattleKind;
        if (const ClientCharacterObject* own = state->getLocalCharacter()) {
            frame.superReady = superReadyTest(*state, *own);
        }
        hud.update(*state, frame, dt);
        if (!fillerBarsPlaced) {
            const TileMap* arena = manager_.mode().arenaMap();
            layoutWidth = usableWidth + leftInsetUnits + rightInsetUnits;
            placeFillerBars(arena != nullptr ? arena->width() : 0);
            placeBanners(state->gameMode);
        }
        if (gadgetButton != nullptr) {
            updateGadgetHold(manager_.controls.gadgetPressed, dt);
        }
        updateEdgeBars();
        if (layoutEditing_) {
            introDone = true; // controls being placed: the intro counts as over
        }
        if (isIntroPlaying()) {
            placeSlidingPanels(state->gameMode, slideOffset * 500.0f);
        } else if (introDone && !panelsSettled) {
            panelsSettled = true;
            placeSlidingPanels(state->gameMode, 0.0f);
        }
        if (panelsSettled && !musicStarted && state->battleOutcome == -1) {
            musicStarted = true;
            battleMusicRow = battleMusicFor(*state);
            if (battleMusicRow != nullptr) {
                SoundManager::instance().playMusic(battleMusicRow);
            }
        }
        updateTimerValues(*state);
        if (manager_.keptMessage() != nullptr && isSurvivalMode(state->gameMode) && state->currentSet != nullptr &&
            state->currentSet->extraCount() < 2 && !resultWaitDone) {
            resultWaitTimer += dt;
            resultWaitDone = resultWaitTimer >= 1.0f;
        }
        updateStatusAndMusic(*state, dt);
        updateTimerPanel(*state, dt);
        updateFinalCountdownStart(*state, dt);
        const BattleMode& mode = manager_.mode();
        const int32_t latency = mode.inputSender != nullptr ? mode.inputSender->getLastLatency() : 0;
        const int32_t delay = mode.battleState != nullptr ? mode.battleState->playbackDelay() : 0;
        updateConnection(*state, latency, delay, linkFresh(*state, dt), dt);
        const PopupManager* popups = PopupManager::findInstance();
        updatePausedTicks(*state, popups != nullptr && popups->isConnectionIndicatorVisible());
        if (pointsAtObjectives(state->gameMode)) {
            const int32_t localTeam = state->getLocalTeam();
            const ClientCharacterObject* own = state->getLocalCharacter();
            updateObjectivePointer(localTeam, own, objectivePointers[0], 0, dt);
            updateObjectivePointer(localTeam, own, objectivePointers[1], 1, dt);
        }
    }
    if (controlsBuilt_) {
        // The emote buttons follow the own player's character.
        if (const ClientBattleState* state = manager_.state(); state != nullptr && !emoteButtons.empty()) {
            const BattlePlayerEntry* own = state->player(state->getLocalPlayerIndex());
            if (own != nullptr && own->characterId != emoteCharacterId) {
                buildEmoteButtons();
            }
        }
        if (!superMeterInitialised) {
            updateSuperMeterFrames();
        }
        updateSuperMeter(dt);
        updateControls(dt);
        // The super knob's local marker shows (after the knob's own deep visibility) while the own player entry carries its marker (the star).
        if (const ClientBattleState* state = manager_.state(); state != nullptr && localMarker != nullptr) {
            const BattlePlayerEntry* own = state->player(state->getLocalPlayerIndex());
            localMarker->setVisible(own != nullptr && own->flagged);
        }
        updateEmoteViews(dt);
    }
    leaveCooldown = leaveCooldown > 0.0f ? leaveCooldown - dt : 0.0f;
    if (const ClientBattleState* state = manager_.state()) {
        updateTopButtons(*state);
        updateSpectateViewLine(*state);
    }
    seekRequestPending = std::max(0.0f, seekRequestPending - kSeekRequestDecay * dt);
    if (const ClientBattleState* state = manager_.state()) {
        updateSeekPanels(*state, dt);
    }
    if (introSequence != nullptr) {
        introTime += dt;
        updateIntroSequence(dt); // the sequence says when the intro is done
    } else if (!introDone) {
        introTime += dt;
        updateTimelineIntro();
    }
    updateCountdownOverlay();
    updateIntroClip();
    if (effectsLayer != nullptr) {
        effectsLayer->update(dt);
    }
    if (const ClientBattleState* state = manager_.state()) {
        updateLayoutClips(*state, dt);
    }
    if (const ClientBattleState* state = manager_.state(); state != nullptr && state->getLocalCharacter() == nullptr) {
        manager_.resetAimIds(); // no own character aims
    }
    if (endTimer < 0.0f) {
        return;
    }
    endTimer += dt;
    // After the banner the end rule is looked at every frame: a result that comes later still takes the
    // screen, and the hidden view keeps it from acting twice.
    if ((endTimer > endBannerDuration || (endTimer > 0.0f && endSkip)) && resultWaitDone) {
        runEndRule();
    }
}

void BattleScreen::updateSpectateViewLine(const ClientBattleState& state) {
    if (!spectatingTest(state)) {
        return;
    }
    spectateViewKey = manager_.followCamera ? kSpectateFollowingKey : kSpectateFreeCameraKey;
    if (TextField* line = spectateNameLabel != nullptr ? spectateNameLabel->findTextField("view_text") : nullptr) {
        line->setTextIfChanged(localized(String(spectateViewKey)));
    }
}

void BattleScreen::updateModeControls(const ClientBattleState& state) {
    const int32_t mode = state.gameMode;
    if ((mode != 5 && mode != 22 && mode != 23) || introClip != nullptr || introSequence != nullptr) {
        return;
    }
    // The modes whose sets start and stop: the controls are open while the own character is in a running
    // set and not appearing.
    const ClientCharacterObject* own = state.getLocalCharacter();
    manager_.controlsEnabled =
        own != nullptr && state.currentSet != nullptr && state.currentSet->running && own->moveState != 4;
}

const GameData* BattleScreen::battleMusicFor(const ClientBattleState& state) {
    // The event music: on its location while the global event setting is 1.
    const GameData* location = state.getLocationRow();
    const Table03Data* event = Table03Data::findInTable3(kEventMusicSetting);
    if (location != nullptr && location->getName() == String(kEventMusicLocation) && event != nullptr &&
        event->intValue == 1) {
        if (const GameData* row = DataTables::findInTable(String(kEventMusicRow), 12, nullptr)) {
            return row;
        }
    }
    // The mode's own battle music, else the location's.
    if (const Table48Data* modeRow = state.getModeRow()) {
        if (const GameData* row = DataTables::findInTable(modeRow->getBattleMusic(), 12, nullptr)) {
            return row;
        }
    }
    return state.getLocationSubRow();
}

bool battleViewOpen() { return gBattleViewOpen; }

void BattleScreen::showResultPopup() {
    const Message* kept = manager_.keptMessage();
    if (kept == nullptr || resultPopup != nullptr) {
        return;
    }
    const Array<int32_t>* keeping = nullptr;
    if (DataTable09* settings = DataTable09::getRegistered()) {
        keeping = &settings->getSettingIntValues(String(kResultKeepsEffectsSetting));
    }
    bool keepEffects = false;
    for (int32_t i = 0; keeping != nullptr && i < keeping->count(); ++i) {
        keepEffects |= (*keeping)[i] == kResultKeepsEffectsPlatform;
    }
    GameInstance* game = GameInstance::current();
    if (!keepEffects) {
        manager_.clearEffects();
        resultEffectsCleared = true;
        for (const char* file : kResultReleasedFiles) {
            if (game != nullptr && ResourceRegistry::instance().hasFile(file)) {
                game->addResourceToDrop(file);
                ++resultFilesReleased;
            }
        }
    }
    const ClientBattleState* state = manager_.state();
    if (game != nullptr) {
        game->recordFinishedBattle(state != nullptr ? state->eventRowId() : 0);
    }
    // The battle keeps no companion message of its own (no group offer comes with our results).
    std::unique_ptr<BattleResultPopup> popup =
        makeBattleResultPopup(*kept, state != nullptr ? state->mapData.get() : nullptr, nullptr);
    if (popup == nullptr) {
        return;
    }
    resultPopup = popup.get();
    popup->setHolderReference(&resultPopup); // cleared when the popup goes
    ++resultPopupsShown;
    resultPopupLine = popup->describe() + String::format(", arena effects %s, %d battle file(s) let go",
                                                         resultEffectsCleared ? "cleared" : "kept",
                                                         static_cast<int>(resultFilesReleased));
    if (PopupManager* popups = PopupManager::findInstance()) {
        resultPopupRefused = !showBattleResultPopup(*popups, std::move(popup));
        return;
    }
    ownResultPopup = std::move(popup);
    layer.addChild(ownResultPopup.get());
}

String BattleScreen::describeResultPopup() const {
    if (resultPopupsShown == 0) {
        return String("not shown");
    }
    if (resultPopupRefused) {
        return String("refused");
    }
    return resultPopup != nullptr ? resultPopupLine : resultPopupLine + String(", closed");
}

void BattleScreen::runEndRule() {
    if (manager_.hideView) {
        return;
    }
    endRuleDone_ = true;
    if (manager_.keptMessage() != nullptr) {
        // The result arrived: the view stops and the result takes the screen.
        showResultPopup();
        manager_.hideView = true;
        addAppCodedBreadcrumb(kResultShownBreadcrumb);
        manager_.stopEffectSounds();
    }
    const ClientBattleState* state = manager_.state();
    if (manager_.mode().localBattle != nullptr && state != nullptr &&
        (manager_.mode().deviceBattleKind == 1 || state->battleType == 8)) {
        manager_.leaveDeviceBattle();
        manager_.hideView = true;
        addAppCodedBreadcrumb(kDeviceBattleLeftBreadcrumb);
    }
    gBattleViewOpen = false;
}

} // namespace ql
