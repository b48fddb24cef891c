#include <algorithm>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle/TileMap.h"
#include "core/Easing.h"
#include "data/DataTables.h"
#include "ui/ClipFile.h"
#include "ui/ColorTransform.h"
#include "app/GameInstance.h"
#include "ui/MovieClip.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/TextField.h"
#include "ui/TextFitter.h"

// The drawn battle screen: the clips of the battle layout file over the battle scene, built once when the
// screen is made and written every frame from the values the headless screen computes.

namespace ql {

namespace {

constexpr float kSlidePointsPerSecond = 500.0f;
constexpr int32_t kTicksPerSecond = 20;
constexpr int32_t kChargeBeepTicks = 60;

bool hasModifier(const ClientBattleState* state, int32_t id) {
    return state != nullptr && std::find(state->activeModifiers.begin(), state->activeModifiers.end(), id) !=
                                   state->activeModifiers.end();
}

// A kill banner's name: a changed one fitted to its field, a symbol name set as it is.
void setKillBannerName(TextField& field, const String& name, bool fitted) {
    if (fitted) {
        field.setTextIfChanged(name);
    } else if (field.getText() != name) {
        field.setText(name);
    }
}

constexpr const char* kRewardFlashRestLabel = "rest";
constexpr const char* kLocationLineNames[2] = {"location_name", "location_detail"};

// The text of a localized key with its "<N>" placeholder replaced by a number.
String numberText(const char* key, int32_t value) {
    String text = battleHudText(key);
    return text.replace("<N>", String::valueOf(value));
}

std::unique_ptr<MovieClip> makeExport(const ClipFile& file, const char* name) {
    return file.hasExport(String(name)) ? file.instantiateExport(String(name)) : nullptr;
}

} // namespace

std::unique_ptr<MovieClip> BattleScreen::makeLayoutExport(const char* name) const {
    return layoutFile_ != nullptr && name != nullptr ? makeExport(*layoutFile_, name) : nullptr;
}

bool BattleScreen::buildLayoutFromLoadedFiles() {
    if (!isClipFileRegistered(String(kLayoutFile))) {
        return false; // a battle without its layout file keeps the headless screen
    }
    const ClipFile* warning = isClipFileRegistered(String(kWarningFile)) ? findClipFile(kWarningFile) : nullptr;
    return buildLayout(findClipFile(kLayoutFile), warning);
}

MovieClip* BattleScreen::addAnchoredPart(const String& baseName, int32_t kind) {
    if (layoutFile_ == nullptr || kind < 0 || kind >= kAnchorKinds) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> part = addScreenAnchoredPart(layer, *layoutFile_, baseName, kind);
    if (part == nullptr) {
        return nullptr;
    }
    if (anchoredParts.size() < static_cast<size_t>(kAnchorKinds)) {
        anchoredParts.resize(kAnchorKinds);
    }
    // The part it replaces stays a child of the layer, no longer searched.
    std::unique_ptr<MovieClip>& entry = anchoredParts[static_cast<size_t>(kind)];
    if (entry != nullptr) {
        replacedAnchoredParts.push_back(std::move(entry));
    }
    entry = std::move(part);
    return anchoredParts[static_cast<size_t>(kind)].get();
}

MovieClip* BattleScreen::findAnchoredClip(const String& name) const {
    for (const std::unique_ptr<MovieClip>& part : anchoredParts) {
        if (part == nullptr) {
            continue;
        }
        if (MovieClip* clip = part->findMovieClipByString(name)) {
            return clip;
        }
    }
    return nullptr;
}

TextField* BattleScreen::findAnchoredTextField(const String& name) const {
    for (const std::unique_ptr<MovieClip>& part : anchoredParts) {
        if (part == nullptr) {
            continue;
        }
        if (TextField* field = part->findTextFieldByString(name)) {
            return field;
        }
    }
    return nullptr;
}

void BattleScreen::addStretchedOverlay(MovieClip* clip) {
    if (clip == nullptr) {
        return;
    }
    const float width = clip->getWidth();
    const float height = clip->getHeight();
    const float fullWidth = usableWidth + leftInsetUnits + rightInsetUnits;
    clip->setScale(width > 0.0f ? fullWidth / width : 1.0f, height > 0.0f ? usableHeight / height : 1.0f);
    clip->setVisible(false);
    layer.addChild(clip);
    clip->setX(-leftInsetUnits);
}

void BattleScreen::createChargeGauge() {
    if (layoutFile_ == nullptr || chargeGauge != nullptr) {
        return;
    }
    chargeGauge = makeExport(*layoutFile_, "battle_charge_gauge");
    if (chargeGauge == nullptr) {
        return;
    }
    float x = chargeGauge->getWidth() * 0.5f;
    if (hasSideBars) {
        x += std::max(sideMargin() - leftInsetUnits, 0.0f);
    }
    chargeGauge->setPosition(x, usableHeight * 0.5f);
    layer.addChild(chargeGauge.get());
    chargeGauge->gotoAndStop(0);
    chargeGauge->setVisible(false);
}

void BattleScreen::makeFillerBars() {
    if (layoutFile_ == nullptr) {
        return;
    }
    // Drawn opaque (blend mode 4) at full alpha over the world's edges.
    auto bar = [this](std::unique_ptr<MovieClip>& clip) {
        clip = makeExport(*layoutFile_, kFillerBarExport);
        if (clip != nullptr) {
            clip->setAlpha(1.0f);
            clip->setBlendMode(kFillerBarBlendMode);
            layer.addChild(clip.get());
        }
        return clip.get();
    };
    const float fullWidth = usableWidth + leftInsetUnits + rightInsetUnits;
    if (hasEdgeBars) {
        const float e = topBarHeight;
        for (MovieClip* clip : {bar(bottomEdgeBar), bar(topEdgeBar)}) {
            if (clip != nullptr && clip->getHeight() > 0.0f && clip->getWidth() > 0.0f) {
                clip->setScale(fullWidth / clip->getWidth(), e / clip->getHeight());
            }
        }
        if (bottomEdgeBar != nullptr) {
            bottomEdgeBar->setPosition(-leftInsetUnits, usableHeight - e);
        }
        if (topEdgeBar != nullptr) {
            topEdgeBar->setPosition(-leftInsetUnits, 0.0f);
        }
    }
    if (hasSideBars) {
        // Turned 90 degrees: the bar's height, scaled by m / height, lies across the side margin m; its
        // length stands upright at its own size (vertical scale 1).
        const float m = sideMargin();
        for (MovieClip* clip : {bar(leftSideBar), bar(rightSideBar)}) {
            if (clip == nullptr || clip->getHeight() <= 0.0f) {
                continue;
            }
            Matrix2x3 turned = clip->getMatrix();
            turned.a = 0.0f, turned.b = 1.0f;
            turned.c = -m / clip->getHeight(), turned.d = 0.0f;
            clip->setMatrix(turned);
        }
        if (leftSideBar != nullptr) {
            leftSideBar->setPosition(m - leftInsetUnits, 0.0f);
        }
        if (rightSideBar != nullptr) {
            rightSideBar->setPosition(usableWidth + rightInsetUnits, 0.0f);
        }
    }
}

void BattleScreen::buildSidePanelButtons(int32_t mode, int32_t battleType) {
    // The stand-ins let go are counted apart from the mode panels' candidates.
    auto drop = [this](const char* name) {
        MovieClip* clip = findAnchoredClip(String(name));
        if (deleteLayoutClip(clip)) {
            --layoutClipsDeleted;
            ++sidePanelsDeleted;
        }
    };
    auto hideChild = [](MovieClip* panel, const char* name) {
        if (DisplayObject* child = panel != nullptr ? panel->getChildByName(name) : nullptr) {
            child->setVisible(false);
        }
    };
    auto stopChild = [](MovieClip* panel, const char* name) {
        if (MovieClip* child = panel != nullptr ? panel->findMovieClip(name) : nullptr) {
            child->gotoAndStop(0);
        }
    };
    if (battleType == 5 || battleType == 8) {
        // Guided and training battles have no team panels: their stand-ins go too.
        for (const char* name : {kSoloPanelName, kDuelPanelName, kRightDuelPanelName}) {
            drop(name);
        }
        return;
    }
    MovieClip* a = teamPanelClips[0];
    MovieClip* b = teamPanelClips[1];
    // The left panel: the team panel in the team-panel modes, else one of its two stand-ins (the duel's in
    // mode 0, the solo one otherwise) while the team panel keeps only its kill banner at the screen's edge.
    MovieClip* p = nullptr;
    sidePanelNames[0] = sidePanelNames[1] = String();
    if (isTeamPanelMode(mode)) {
        p = a;
        sidePanelNames[0] = String("left_team_panel");
        drop(kSoloPanelName);
        drop(kDuelPanelName);
    } else {
        sidePanelNames[0] = String(mode == 0 ? kDuelPanelName : kSoloPanelName);
        p = findAnchoredClip(sidePanelNames[0]);
        drop(mode == 0 ? kSoloPanelName : kDuelPanelName);
        hideChild(a, kTeamPanelHeaderName);
        if (a != nullptr) {
            a->setX(-leftInsetUnits);
        }
        if (mode == 0) {
            stopChild(p, kSidePanelIconName);
        } else if (p != nullptr && mode != 6 && mode != 9 && mode != 18) {
            p->setVisible(false);
        }
    }
    if (p != nullptr) {
        // The button holds the panel where the layout put it; the panel's own x is taken back so that it
        // starts at the screen's left edge.
        float x = -p->getX() - leftInsetUnits;
        float y = 0.0f;
        if (mode == 15 && leftSideBar != nullptr) {
            x += sideMargin();
        }
        if (mode == 18) {
            x += sideMargin();
            y = 100.0f;
        }
        if (Sprite* button = makeScreenButton(kLeftTeamPanel, p, x, y, true)) {
            button->setInteractive(false);
        }
    } else {
        sidePanelNames[0] = String();
    }
    // The right panel: the team panel in the right-panel modes, the duel's stand-in in mode 0, else none.
    MovieClip* q = nullptr;
    if (isRightTeamPanelMode(mode)) {
        q = b;
        sidePanelNames[1] = String("right_team_panel");
        drop(kRightDuelPanelName);
    } else {
        if (mode == 0) {
            q = findAnchoredClip(String(kRightDuelPanelName));
            sidePanelNames[1] = String(kRightDuelPanelName);
            stopChild(q, kSidePanelIconName);
        } else {
            drop(kRightDuelPanelName);
        }
        hideChild(b, kTeamPanelHeaderName);
        if (b != nullptr) {
            b->setX(rightInsetUnits);
        }
    }
    if (q != nullptr) {
        if (Sprite* button = makeScreenButton(kRightTeamPanel, q, usableWidth - q->getX() + rightInsetUnits, 0.0f, true)) {
            button->setInteractive(false);
        }
    } else {
        sidePanelNames[1] = String();
    }
}

int32_t BattleScreen::teamPanelModeFrame(int32_t gameMode) {
    switch (gameMode) {
    case 5: return 1;
    case 16: return 2;
    case 17: return 3;
    case 22: return 5;
    case 23: return 4;
    default: return 0;
    }
}

bool BattleScreen::buildLayout(const ClipFile* layoutFile, const ClipFile* warningFile) {
    if (layoutFile == nullptr || layoutFile_ != nullptr) {
        return false;
    }
    layoutFile_ = layoutFile;
    // The effect layer: made first (the intro plays into it), added last, over everything else.
    effectsLayer = std::make_unique<HudEffectLayer>();
    const ClientBattleState* state = manager_.state();
    const int32_t mode = state != nullptr ? state->gameMode : 0;
    const bool watching = state != nullptr && isSpectating(*state);
    const int32_t battleType = state != nullptr ? state->battleType : 0;

    // The filler bars over the screen's edges, when the arena is known already (else the first frame
    // places them).
    if (const TileMap* arena = manager_.mode().arenaMap(); arena != nullptr && state != nullptr) {
        layoutWidth = usableWidth + leftInsetUnits + rightInsetUnits;
        placeFillerBars(arena->width());
        placeBanners(mode);
        makeFillerBars();
    }
    buildSeekPanels(); // a watched replay's seek panels, under the anchored parts
    // The anchored parts, index = anchor kind.
    anchoredParts.clear();
    anchoredParts.resize(kAnchorKinds);
    for (int32_t kind = 0; kind < kAnchorKinds; ++kind) {
        addAnchoredPart(String(kAnchoredBaseName), kind);
    }
    addAnchoredPart(String(kCornerBaseName), kCornerAnchorKind);
    // A guided battle shows only the bottom-right part. The parts come in shown and hiding is deep, so
    // this goes before the hidden children below.
    for (int32_t kind = 0; kind < kAnchorKinds; ++kind) {
        MovieClip* part = anchoredParts[static_cast<size_t>(kind)].get();
        if (part != nullptr && battleType == 5 && kind != 4) {
            part->setVisible(false);
        }
    }

    // The hint panel's two lines (hidden until a hint shows), the connection indicator and the info text.
    hintPanel = findAnchoredClip(String("hint_panel"));
    hintLineFields[0] = hintPanel != nullptr ? hintPanel->findTextField("hint_text") : nullptr;
    hintLineFields[1] = findAnchoredTextField(String("hint_text_2"));
    if (hintLineFields[1] != nullptr) {
        hintLineFields[1]->setX(hintLineFields[1]->getX() + 120.0f);
    }
    for (TextField* line : hintLineFields) {
        if (line != nullptr) {
            line->setVisible(false);
            line->setLayoutOption(0); // laid out plainly, whatever the layout file asked
        }
    }
    hintLinesY = hintLineFields[0] != nullptr ? hintLineFields[0]->getY() : 0.0f;
    // The arena's name and detail lines stay empty and hidden: this client names no location there.
    for (const char* name : kLocationLineNames) {
        if (TextField* line = findAnchoredTextField(String(name))) {
            line->setText(String());
            line->setVisible(false);
        }
    }
    connectionIndicator = findAnchoredClip(String("connection_indicator"));
    if (connectionIndicator != nullptr) {
        connectionIndicator->gotoAndStop(std::min(connectionFrame, connectionIndicator->getFrameCount() - 1));
        connectionIndicator->setVisible(!watching);
        if (mode == 18) {
            connectionIndicator->setX(-250.0f);
        }
    }
    infoText = findAnchoredTextField(String("info_text"));
    if (infoText != nullptr) {
        infoText->setInteractive(false);
    }

    // The score message panel (up by 70 but in the race modes) and the timer panel.
    scoreMessagePanel = findAnchoredClip(String("score_message_panel"));
    if (scoreMessagePanel != nullptr) {
        if (mode != 25 && mode != 28) {
            scoreMessagePanel->setY(scoreMessagePanel->getY() - 70.0f);
        }
        scoreMessagePanel->setVisible(false); // shown with a score message
    }
    roundMarkers = findAnchoredClip(String("round_markers"));
    if (roundMarkers != nullptr) {
        roundMarkers->setVisible(false);
    }
    roundSidePanels[0] = findAnchoredClip(String("round_side_local"));
    roundSidePanels[1] = findAnchoredClip(String("round_side_other"));
    for (MovieClip* panel : roundSidePanels) {
        if (panel != nullptr) {
            panel->setVisible(false);
        }
    }
    timerPanelClip = findAnchoredClip(String("timer_panel"));
    timerTextField = timerPanelClip != nullptr ? timerPanelClip->findTextField("timer_text") : nullptr;
    if (timerTextField != nullptr) {
        timerTextField->setLayoutOption(0);
        timerTextScale = timerTextField->getMatrix().a;
    }
    if (timerPanelClip != nullptr) {
        timerPanelY = timerPanelClip->getY();
        timerPanelClip->setVisible(false);
    }
    // The game mode's panels; guided and training battles let the team panels go here.
    buildModePanels(mode, battleType);
    if (state != nullptr) {
        buildTeamPortraits(*state);
    }
    buildObjectivePointerClips(mode);
    for (int32_t side = 0; side < 2; ++side) {
        teamPanelClips[side] = findAnchoredClip(String(side == 0 ? "left_team_panel" : "right_team_panel"));
        teamPanelY[side] = teamPanelClips[side] != nullptr ? teamPanelClips[side]->getY() : 0.0f;
        killBannerClips[side] = teamPanelClips[side] != nullptr ? teamPanelClips[side]->findMovieClip("kill_banner") : nullptr;
        if (MovieClip* header = teamPanelClips[side] != nullptr ? teamPanelClips[side]->findMovieClip("header") : nullptr) {
            if (MovieClip* icon = header->findMovieClip("mode_icon")) {
                icon->gotoAndStop(std::min(teamPanelModeFrame(mode), icon->getFrameCount() - 1));
            }
        }
        if (killBannerClips[side] != nullptr) {
            killBannerX[side] = killBannerClips[side]->getX();
            killBannerY[side] = killBannerClips[side]->getY();
            killBannerClips[side]->setVisible(false);
        }
    }
    buildSidePanelButtons(mode, battleType);
    spectateNameLabel = findAnchoredClip(String("spectate_label"));
    if (spectateNameLabel != nullptr) {
        spectateNameLabel->setVisible(watching);
    }
    buildBottomButtons();
    buildAccountButton();

    // The full-screen overlays of every battle, and the charge gauge of the charge rule.
    alertClip = makeExport(*layoutFile, "battle_alert");
    chargeGaugeFull = makeExport(*layoutFile, "battle_charge_full");
    localFlagClip = makeExport(*layoutFile, "battle_local_flag");
    addStretchedOverlay(alertClip.get());
    addStretchedOverlay(chargeGaugeFull.get());
    addStretchedOverlay(localFlagClip.get());
    if (hasModifier(state, kChargeModifier)) {
        createChargeGauge();
    }

    // The status panel and the result banner, hidden; their places follow the frame's values.
    statusPanelClip = makeExport(*layoutFile, "battle_status_panel");
    resultBannerClip = makeExport(*layoutFile, "battle_result_banner");
    for (MovieClip* clip : {statusPanelClip.get(), resultBannerClip.get()}) {
        if (clip != nullptr) {
            clip->setVisible(false);
            layer.addChild(clip);
        }
    }
    if (statusPanelClip != nullptr) {
        statusPanelClip->setPosition(centreX, usableHeight * 0.5f - (mode == 9 ? 150.0f : 90.0f));
    }
    if (resultBannerClip != nullptr) {
        resultBannerClip->setPosition(centreX, usableHeight * 0.25f);
    }

    // The reward counter: with the reward rule, for a player of a battle that is neither guided nor training.
    MovieClip* rewardHolder = findAnchoredClip(String("reward_holder"));
    if (rewardHolder != nullptr) {
        const bool shown = hasModifier(state, kRewardModifier) && !watching && battleType != 5 && battleType != 8;
        rewardCounterPanel = shown ? rewardHolder->findMovieClip("reward_counter") : nullptr;
        if (rewardCounterPanel != nullptr) {
            rewardCounterText = numberText("TID_HUD_REWARD_COUNTER", 0);
            rewardCounterPanel->setTextFieldText("text", rewardCounterText);
            if (MovieClip* flash = rewardCounterPanel->findMovieClip("flash")) {
                // The flash rests at its labelled frame (the first where the file names none).
                flash->gotoAndStop(std::max(flash->getFrameIndexByLabel(kRewardFlashRestLabel), 0));
            }
        } else {
            deleteLayoutClip(rewardHolder); // no reward rule here: the holder goes
        }
    }

    // The idle warning of the second file, at the usable area's centre, hidden.
    if (warningFile != nullptr) {
        idleWarningClip = makeExport(*warningFile, "battle_idle_warning");
        if (idleWarningClip != nullptr) {
            layer.addChild(idleWarningClip.get());
            idleWarningClip->setPosition(usableWidth * 0.5f, usableHeight * 0.5f);
            idleWarningClip->gotoAndStop(0);
            idleWarningClip->setVisible(false);
            if (battleType == 5) {
                idleWarningClip->setTextFieldText("text", battleHudText("TID_HUD_IDLE_WARNING"));
            }
        }
    }
    // The intro panel over the rest, while the intro runs.
    buildIntroClip();
    // The texts of the mode laid out once on the fields that show them.
    prewarmTexts(hintsEnabled());
    layer.addChild(effectsLayer.get());
    layer.setInteractive(true);
    if (seekProgressPanel != nullptr) {
        seekProgressPanel->setInteractive(false); // the progress bar takes no touches
    }
    if (introClip != nullptr) {
        introClip->setInteractive(false); // the intro takes no touches either
    }
    return true;
}

int32_t BattleScreen::chargeSecondsLeft(int32_t v) {
    const int32_t end = v > kChargeThreshold ? kChargeThreshold + kChargeExtension : kChargeThreshold;
    return std::max(end - v, 0) / kTicksPerSecond + 1;
}

float BattleScreen::chargePulseScale(float pulse) {
    if (pulse <= 0.0f) {
        return 1.0f;
    }
    const BackEasing back;
    const float t = 0.5f - pulse;
    return t <= 0.165f ? back.easeOut(t, 1.0f, 0.5f, 0.165f) : back.easeOut(t - 0.165f, 1.5f, -0.5f, 0.835f);
}

void BattleScreen::updateChargeGauge(const ClientBattleState& state, float dt) {
    if (!hasModifier(&state, kChargeModifier) || !introDone || state.currentSet == nullptr) {
        return;
    }
    createChargeGauge();
    if (chargeGauge == nullptr) {
        return;
    }
    chargeGauge->setVisible(true);
    // The view lags the simulation by a few ticks: the gauge counts them in. A count from a bad snapshot is
    // kept to the gauge's range so the ticks left stay small numbers.
    const int32_t lag = std::clamp(state.tick - state.displayTick, 0, kChargeThreshold + kChargeExtension);
    const int32_t v = std::clamp(state.currentSet->rule16, 0, kChargeThreshold + kChargeExtension) + lag;
    const int32_t previous = chargeGaugeValue;
    chargeGauge->gotoAndStop(v >= kChargeThreshold ? std::min(1, chargeGauge->getFrameCount() - 1) : 0);
    MovieClip* fill = chargeGauge->findMovieClip("fill");
    MovieClip* full = chargeGauge->findMovieClip("full");
    TextField* text = chargeGauge->findTextField("text");
    int32_t ticksLeft = -1;
    if (v < kChargeThreshold) {
        if (fill != nullptr) {
            fill->gotoAndStop(v * (fill->getFrameCount() - 1) / kChargeThreshold);
        }
        if (full != nullptr) {
            full->setVisible(false);
        }
        if (text != nullptr) {
            text->setVisible(false);
        }
        chargeGaugePulse = 0.0f;
        chargeSecondsShown = 0;
    } else {
        chargeSecondsShown = chargeSecondsLeft(v);
        ticksLeft = (v > kChargeThreshold ? kChargeThreshold + kChargeExtension : kChargeThreshold) - v;
        chargeGaugePulse = std::max(chargeGaugePulse - dt, 0.0f);
        if (text != nullptr) {
            text->setVisible(true);
            text->setTextIfChanged(numberText("TID_HUD_CHARGE_SECONDS", chargeSecondsShown));
            text->setScale(chargePulseScale(chargeGaugePulse));
        }
        const bool over = v > kChargeThreshold;
        if (full != nullptr) {
            full->setVisible(over);
            if (over && previous < kChargeThreshold) {
                full->playRangeOnce(0, full->getFrameCount() - 1);
            }
        }
        if (over && previous < kChargeThreshold) {
            ++chargeFullStarts;
        }
    }
    // A beep for each of the last seconds: armed when the seconds left drop under three.
    if (ticksLeft >= 0 && ticksLeft < kChargeBeepTicks && chargeTicksLeft >= 0 &&
        ticksLeft / kTicksPerSecond < chargeTicksLeft / kTicksPerSecond && chargeBeepTime <= 0.0f) {
        chargeBeepTime = static_cast<float>(ticksLeft / kTicksPerSecond + 1);
    }
    if (chargeBeepTime > 0.0f) {
        const int32_t before = static_cast<int32_t>(chargeBeepTime);
        chargeBeepTime = std::max(chargeBeepTime - dt, 0.0f);
        const int32_t after = static_cast<int32_t>(chargeBeepTime);
        if (after < before) {
            ++chargeBeeps;
            const bool over = v > kChargeThreshold;
            playTimerSound(String::format(over ? "charge_end_beep_%d" : "charge_beep_%d", after + 1));
            if (over) {
                chargeGaugePulse = 0.5f;
            }
        }
    }
    chargeTicksLeft = ticksLeft;
    chargeGaugeValue = v;
}

void BattleScreen::updateRewardCounter(const ClientBattleState& state) {
    if (rewardCounterPanel == nullptr) {
        return;
    }
    const BattlePlayerEntry* own = state.player(state.getLocalPlayerIndex());
    if (own == nullptr || own->counterValue <= rewardValue) {
        return;
    }
    rewardValue = own->counterValue;
    ++rewardCounterRises;
    rewardShown = state.rewardMultiplier * rewardValue;
    rewardCounterText = numberText("TID_HUD_REWARD_COUNTER", rewardShown);
    rewardCounterPanel->setTextFieldText("text", rewardCounterText);
    if (MovieClip* flash = rewardCounterPanel->findMovieClip("flash")) {
        flash->playRangeOnce(0, flash->getFrameCount() - 1);
    }
}

void BattleScreen::updateDisplayedScores(ClientBattleState& state) {
    for (std::unique_ptr<BattlePlayerEntry>& player : state.players) {
        if (player != nullptr && player->present && (state.stallTimer > 0.0f || player->displayedScore < 0)) {
            player->displayedScore = player->score;
        }
    }
}

void BattleScreen::updateLayoutClips(const ClientBattleState& state, float dt) {
    if (layoutFile_ == nullptr) {
        return;
    }
    // The panels slide in from the top with the intro, then settle.
    const float slide = (!introDone || !panelsSettled) ? slideOffset * kSlidePointsPerSecond : 0.0f;
    if (timerPanelClip != nullptr) {
        timerPanelClip->setVisible(timerPanel.shown);
        timerPanelClip->setY(timerPanelY - slide);
        timerPanelClip->setScale(timerPanel.scale);
    }
    if (timerTextField != nullptr) {
        timerTextField->setTextIfChanged(timerPanel.text);
        ColorTransform colour;
        colour.addRed = timerPanel.addRed;
        colour.addGreen = timerPanel.addGreen;
        colour.multiplyGreen = timerPanel.mulGreen;
        colour.multiplyBlue = timerPanel.mulBlue;
        timerTextField->setColorTransform(colour);
    }
    // The team panels slide down with the timer; the hint lines show the HUD's hints at their pop scale.
    for (int32_t side = 0; side < 2; ++side) {
        if (teamPanelClips[side] != nullptr) {
            teamPanelClips[side]->setY(teamPanelY[side] - slide);
        }
    }
    drawTeamPanels(state);
    for (int32_t line = 0; line < 2; ++line) {
        if (TextField* field = hintLineFields[line]) {
            field->setVisible(hud.hintLineVisible[line]);
            if (hud.hintLineVisible[line]) {
                if (field->getText() != hud.hintLines[line]) {
                    // Hints carry markup; the first line is refitted from its designed size and place.
                    field->setMarkup(true);
                    if (line == 0) {
                        if (hintFitter == nullptr) {
                            hintFitter = std::make_unique<TextFitter>(field);
                        }
                        hintFitter->setText(hud.hintLines[line]);
                    } else {
                        field->setTextIfChanged(hud.hintLines[line]);
                    }
                }
                // The first line pops and breathes with its panel, the second on its own.
                DisplayObject* scaled = line == 0 && hintPanel != nullptr ? static_cast<DisplayObject*>(hintPanel) : field;
                scaled->setScale(hud.hintLineScale[line]);
            }
        }
    }
    showKillBanner(killBannerClips[0], killBannerX[0], hud.teamKillFeed);
    showKillBanner(killBannerClips[1], killBannerX[1], hud.ownDeathFeed);
    // The attack lock of the own character: the flag overlay shows, played once from its start.
    if (localFlagClip != nullptr) {
        const ClientCharacterObject* own = state.getLocalCharacter();
        const bool locked = own != nullptr && own->isAttackLocked();
        if (locked && !localFlagClip->isVisible()) {
            localFlagClip->playRangeOnce(0, localFlagClip->getFrameCount() - 1);
            ++flagClipStarts;
        }
        localFlagClip->setVisible(locked);
    }
    if (spectateNameLabel != nullptr && spectateNameLabel->isVisible()) {
        if (TextField* name = spectateNameLabel->findTextField("text")) {
            name->setTextIfChanged(spectatedName);
            name->setTextColour({static_cast<float>((spectatedColour >> 16) & 0xff) / 255.0f,
                                 static_cast<float>((spectatedColour >> 8) & 0xff) / 255.0f,
                                 static_cast<float>(spectatedColour & 0xff) / 255.0f, 1.0f});
        }
    }
    if (connectionIndicator != nullptr) {
        const int32_t frame = std::clamp(connectionFrame, 0, connectionIndicator->getFrameCount() - 1);
        if (connectionIndicator->getCurrentFrame() != frame) {
            connectionIndicator->gotoAndStop(frame);
        }
        connectionIndicator->setY(timerPanelY - slide); // level with the timer panel, sliding with it
    }
    if (statusPanelClip != nullptr) {
        statusPanelClip->setVisible(statusPanel.shown);
        statusPanelClip->setPosition(statusPanel.x, statusPanel.y);
        statusPanelClip->setScale(statusPanel.scale);
        if (statusPanel.shown) {
            statusPanelClip->setTextFieldText("text", statusPanel.text);
        }
    }
    if (resultBannerClip != nullptr) {
        resultBannerClip->setVisible(resultBannerShown);
        resultBannerClip->setPosition(resultBannerX, resultBannerY);
        if (resultBannerShown && resultBannerFrame < 0) {
            // Won, lost or drawn; in the placing modes the best place wins.
            const bool placing = state.gameMode == 6 || state.gameMode == 9 || state.gameMode == 14 ||
                                 state.gameMode == 15 || state.gameMode == 28;
            const int32_t outcome = state.battleOutcome;
            const bool won = placing ? outcome == 1 : outcome == 0;
            resultBannerFrame = won ? 0 : (!placing && outcome == 2 ? 2 : 1);
            resultBannerClip->gotoAndStop(std::min(resultBannerFrame, resultBannerClip->getFrameCount() - 1));
            static constexpr const char* kKeys[] = {"TID_HUD_RESULT_VICTORY", "TID_HUD_RESULT_DEFEAT",
                                                    "TID_HUD_RESULT_DRAW"};
            resultBannerClip->setTextFieldText("text", battleHudText(kKeys[resultBannerFrame]));
        }
    }
    // The filler bars, made once their places are known (at construction when the arena was known then).
    if (fillerBarsPlaced && hasFillerBars && leftSideBar == nullptr && topEdgeBar == nullptr) {
        makeFillerBars();
    }
    shiftModePanelsForSideBars();
    // Turned a quarter round, a side bar's origin is its inner edge: it reaches out to the screen's edge.
    if (leftSideBar != nullptr) {
        leftSideBar->setX(leftSideBarX);
    }
    if (rightSideBar != nullptr) {
        rightSideBar->setX(rightSideBarX);
    }
    if (bottomEdgeBar != nullptr) {
        bottomEdgeBar->setPosition(edgeBarX, usableHeight + bottomBarOffset + slide);
    }
    if (topEdgeBar != nullptr) {
        topEdgeBar->setPosition(edgeBarX, -slide);
    }
    // The idle warning asked for plays once through, unless another screen is on its way or the game is
    // held (it waits for them); a warning that has played out is hidden.
    if (idleWarningClip != nullptr) {
        const int32_t last = idleWarningClip->getFrameCount() - 1;
        const GameInstance* game = GameInstance::current();
        const bool screenFree = game == nullptr || (!game->hasPendingScreen() && !game->isPaused());
        if (idleWarningPending && screenFree && !idleWarningClip->isVisible()) {
            idleWarningClip->setVisible(true);
            idleWarningClip->setY(usableHeight * 0.5f + idleWarningY);
            idleWarningClip->playRangeOnce(0, last);
            idleWarningPending = false;
            ++idleWarningsPlayed;
        } else if (idleWarningClip->isVisible() && idleWarningClip->getCurrentFrame() >= last) {
            idleWarningClip->setVisible(false);
        }
    }
    updateModePanels(state);
    applyPanelSlide();
    updateSuperMeterClips();
    updateBottomButtons();
    updateChargeGauge(state, dt);
    updateRewardCounter(state);
}

std::vector<DisplayObject*> BattleScreen::editGhosts() const {
    std::vector<DisplayObject*> ghosts(kEditingCopyCount, nullptr);
    for (size_t i = 0; i < editingCopies.size() && i < ghosts.size(); ++i) {
        ghosts[i] = editingCopies[i].get();
    }
    ghosts.push_back(editGhostGadget.get());
    ghosts.push_back(editGhostEmoteToggle.get());
    return ghosts;
}

void BattleScreen::hideEditGhosts() {
    if (!isEditableTrainingBattle()) {
        return;
    }
    for (DisplayObject* ghost : editGhosts()) {
        if (ghost != nullptr) {
            ghost->setVisible(false);
        }
    }
}

void BattleScreen::showKillBanner(MovieClip* clip, float layoutX, const KillFeed& feed) {
    if (clip == nullptr) {
        return;
    }
    const KillFeedBanner& banner = feed.banner();
    clip->setVisible(banner.visible);
    if (!banner.visible) {
        return;
    }
    // The feed slides its banner toward its rest; the clip keeps its place in the panel at rest.
    clip->setX(layoutX + (banner.x - feed.restX()));
    // The feed's y is below the banner's designed place (140 units lower in the raised game modes).
    clip->setY(killBannerY[clip == killBannerClips[1] ? 1 : 0] + banner.y);
    clip->setAlpha(banner.alpha);
    if (TextField* killer = clip->findTextField("killer_text")) {
        killer->setVisible(banner.killerSideVisible);
        setKillBannerName(*killer, banner.killerName, banner.killerNameFitted);
    }
    if (TextField* victim = clip->findTextField("victim_text")) {
        setKillBannerName(*victim, banner.victimName, banner.victimNameFitted);
    }
    // The value and which of its two markers shows; the badges replace both in game mode 9.
    if (TextField* value = clip->findTextField("value_text")) {
        value->setVisible(!banner.valueHidden);
        value->setTextIfChanged(banner.valueText);
    }
    if (MovieClip* marker = clip->findMovieClip("value_marker")) {
        marker->setVisible(!banner.valueHidden && banner.valueMarker);
    }
    if (MovieClip* marker = clip->findMovieClip("no_value_marker")) {
        marker->setVisible(!banner.valueHidden && !banner.valueMarker);
    }
    // Each side's colour strip takes its colour's red, green and blue.
    const auto tint = [](MovieClip* strip, uint32_t rgb) {
        if (strip == nullptr) {
            return;
        }
        ColorTransform colour;
        colour.setMultiplyRgb(static_cast<float>((rgb >> 16) & 0xffu) / 255.0f,
                              static_cast<float>((rgb >> 8) & 0xffu) / 255.0f, static_cast<float>(rgb & 0xffu) / 255.0f);
        strip->setColorTransform(colour);
    };
    tint(clip->findMovieClip("killer_colour"), banner.killerColour);
    tint(clip->findMovieClip("victim_colour"), banner.victimColour);
    if (MovieClip* killerStrip = clip->findMovieClip("killer_colour")) {
        killerStrip->setVisible(banner.killerSideVisible);
    }
    if (MovieClip* badge = clip->findMovieClip("badge")) {
        const bool shown = banner.leftBadgeFrame >= 0;
        badge->setVisible(shown);
        badge->gotoAndStop(shown ? std::min(banner.leftBadgeFrame, badge->getFrameCount() - 1) : 0);
        if (MovieClip* right = badge->findMovieClip("badge_right")) {
            right->gotoAndStop(shown ? std::clamp(banner.rightBadgeFrame, 0, right->getFrameCount() - 1) : 0);
        }
    }
    // Both players' character icons in their slots, the killer's only with a killer.
    const int32_t feedIndex = clip == killBannerClips[1] ? 1 : 0;
    showKillIcon(feedIndex, 0, clip->findMovieClip("killer_icon"), banner.killerIcon, banner.killerSideVisible);
    showKillIcon(feedIndex, 1, clip->findMovieClip("victim_icon"), banner.victimIcon, true);
    // A new entry starts the banner at its first frame; once it is in, its timeline plays to the end once.
    if (!banner.timelinePlayed) {
        clip->gotoAndStop(0);
    } else if (clip->getCurrentFrame() == 0 && clip->getPlayState() == MovieClip::kStopped) {
        clip->playRangeOnce(0, clip->getFrameCount() - 1);
    }
}

void BattleScreen::showKillIcon(int32_t feed, int32_t side, MovieClip* slot, const String& exportName, bool shown) {
    if (slot == nullptr || feed < 0 || feed > 1 || side < 0 || side > 1) {
        return;
    }
    std::unique_ptr<MovieClip>& icon = killIconClips[feed][side];
    if (!(killIconShown[feed][side] == exportName)) {
        killIconShown[feed][side] = exportName;
        icon.reset(); // the old icon leaves the slot as it goes
        if (layoutFile_ != nullptr && !exportName.isEmpty() && layoutFile_->hasExport(exportName)) {
            icon = layoutFile_->instantiateExport(exportName);
            if (icon != nullptr) {
                slot->addChild(icon.get());
            }
        }
    }
    slot->setVisible(shown && icon != nullptr);
}

String BattleScreen::describeLayout() const {
    if (layoutFile_ == nullptr) {
        return String("not built");
    }
    int32_t parts = 0;
    for (const std::unique_ptr<MovieClip>& part : anchoredParts) {
        parts += part != nullptr ? 1 : 0;
    }
    String line = String::format("%d anchored parts, timer %s \"%s\", connection frame %d", static_cast<int>(parts),
                                 timerPanelClip != nullptr && timerPanelClip->isVisible() ? "shown" : "hidden",
                                 timerTextField != nullptr ? timerTextField->getText().c_str() : "",
                                 connectionIndicator != nullptr ? connectionIndicator->getCurrentFrame() : -1);
    line += String::format(", status %s, result banner %s", statusPanelClip != nullptr && statusPanelClip->isVisible() ? "shown" : "hidden",
                           resultBannerFrame < 0 ? "not shown" : (resultBannerFrame == 0 ? "victory" : resultBannerFrame == 1 ? "defeat" : "draw"));
    line += String::format(", overlays %d, idle warning %s", static_cast<int>((alertClip != nullptr) + (chargeGaugeFull != nullptr) + (localFlagClip != nullptr)),
                           idleWarningClip != nullptr ? "made" : "none");
    if (chargeGauge != nullptr) {
        line += String::format(", charge gauge %d (full %d, beeps %d)", static_cast<int>(chargeGaugeValue),
                               static_cast<int>(chargeFullStarts), static_cast<int>(chargeBeeps));
    }
    line += String::format(", flag shown %d times", static_cast<int>(flagClipStarts));
    if (rewardCounterPanel != nullptr) {
        line += String::format(", reward counter \"%s\"", rewardCounterText.c_str());
    }
    return line;
}

} // namespace ql
