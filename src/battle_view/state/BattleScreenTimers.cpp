// The battle screen's frame timers: the gadget button's hold, the edge bars' slide, the battle timer with
// its last-seconds voices and flashes, the centre banner, the result banner and the respawn countdown in
// the status panel, the end music and the connection figures (snapshot stall and latency window).

#include <algorithm>
#include <cmath>

#include "app/SoundManager.h"
#include "battle/GameModes.h"
#include "battle/BattlePlayer.h"
#include "battle_view/state/BattleAttackSound.h"
#include "battle_view/state/ClientBattleObject.h"
#include "data/rows/CharacterData.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "core/Easing.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table48Data.h"
#include "net/BattleInputSender.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The comparison in updateGadgetHold is strict, so a press of exactly 0.2 s is still a tap.
constexpr float kTimerGadgetHoldSeconds = 0.2f;
constexpr float kTimerSlidePointsPerSecond = 500.0f;
// Converts tick counts to whole seconds by integer division, so a part of a second is dropped: 182
// ticks give 9 s and 108 ticks give 5 s.
constexpr int32_t kTimerTicksPerSecond = 20;
constexpr float kTimerLatencyWindowSeconds = 2.0f;
// Must stay different from -1 (no respawn) and from the countdown keys, which start at 1, because
// respawnTextKey compares all of them to decide whether the panel text needs rebuilding.
constexpr int32_t kIdleWarningTextKey = -3; // the status panel holds the idle warning

bool timerModeIn(int32_t value, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Ticks taken off the mode's length to get the highest value the clock may show; see the std::min
// in updateTimerPanel.
int32_t timerStartOffsetTicks(int32_t gameMode) { return gameMode == 12 || gameMode == 13 ? 108 : 182; }

// Modes that run a first phase and can go on into overtime when the scores are level at its end.
// tieFlag and overtimeStart are raised here for these modes alone.
bool timerHasFirstPhase(int32_t gameMode) { return timerModeIn(gameMode, {5, 16, 22, 26}); }

bool timerEndsByScore(int32_t gameMode) {
    return timerModeIn(gameMode, {0, 2, 5, 7, 8, 11, 16, 17, 19, 21, 22, 23, 25, 26, 27, 28, 29, 30});
}

// Viewer kinds 1 and 2 watch the battle and play no part in it.
bool watchedOnly(const ClientBattleState& state) { return state.viewerKind == 1 || state.viewerKind == 2; }

bool timerPlacingMode(int32_t gameMode) { return ClientBattleState::isPlacingMode(gameMode); }

} // namespace

// Modes that show the clock. The list is that of timerEndsByScore plus 3 and 15, which have a
// clock but no end by score. Mode 6 is in neither list and gets its own handling in both timer
// methods.
bool BattleScreen::isScorePanelMode(int32_t gameMode) {
    return timerModeIn(gameMode, {0, 2, 3, 5, 7, 8, 11, 15, 16, 17, 19, 21, 22, 23, 25, 26, 27, 28, 29, 30});
}

// Reads usableWidth and usableHeight, so it has to run again after either changes. Mode 9 puts the
// status panel 60 units higher than the other modes.
void BattleScreen::placeBanners(int32_t gameMode) {
    centreX = usableWidth * 0.5f;
    statusPanel.x = centreX;
    statusPanel.y = usableHeight * 0.5f - (gameMode == 9 ? 150.0f : 90.0f);
    resultBannerX = centreX;
    resultBannerY = usableHeight * 0.25f;
}

int32_t BattleScreen::respawnDelayOf(int32_t gameMode) { return getModeRespawnDelay(gameMode); }

// Rounds up to the next second once at least a tenth of a second is left over: 2.35 s becomes 2350
// thousandths and shows 3, while 2.05 s leaves 50 thousandths, under a tenth, and shows 2.
// Negative time counts as 0.
int32_t BattleScreen::respawnSecondsShown(float timeLeft) {
    const int32_t thousandths = static_cast<int32_t>(std::max(timeLeft, 0.0f) * 1000.0f);
    const int32_t whole = thousandths / 1000;
    return whole + ((thousandths % 1000) / 100 > 0 ? 1 : 0);
}

// Both figures must be inside a step's limits, so the worse one decides. A latency of 50 ms alone
// would give 5, but with a delay of 120 ms the first two tests fail and the result is 3.
int32_t BattleScreen::connectionFrameFor(int32_t averageLatencyMs, int32_t delayMs) {
    if (averageLatencyMs <= 59 && delayMs <= 49) return 5;
    if (averageLatencyMs <= 79 && delayMs <= 99) return 4;
    if (averageLatencyMs <= 99 && delayMs <= 149) return 3;
    if (delayMs < 200 && averageLatencyMs < 140) return 2;
    return 1;
}

// Pads the seconds to two digits: 65 gives "1:05", 130 gives "2:10". Negative input shows as
// "0:00".
String BattleScreen::timerText(int32_t seconds) {
    const int32_t s = std::max(seconds, 0);
    const int32_t rest = s % 60;
    return String::format("%d%s%d", s / 60, rest <= 9 ? ":0" : ":", rest);
}

bool BattleScreen::updateGadgetHold(bool pressed, float dt) {
    if (layoutEditing_) {
        return gadgetHeld; // a dragged gadget button neither holds nor lets go
    }
    if (pressed) {
        // The first pressed frame sets the time to 0 and its dt is not counted. With frames of 0.1
        // s the time runs 0, 0.1, 0.2, 0.3, so the button counts as held from the fourth frame.
        // This restart also makes it unnecessary to clear the time on release.
        gadgetHoldTime = gadgetPressed ? gadgetHoldTime + dt : 0.0f;
        gadgetPressed = true;
        gadgetHeld = gadgetHoldTime > kTimerGadgetHoldSeconds;
    } else {
        gadgetPressed = false;
        gadgetHeld = false;
    }
    // The range ring shows only for a held button, not for a tap.
    manager_.gadgetRangeArmed = gadgetHeld;
    return gadgetHeld;
}

// Gives the height to fill on screens taller than 16:9 (0.5625), and 0 on others or before a width
// is known, which also avoids dividing by zero. For 400 by 300 the ratio is 0.75, c is 0.333 and
// the result is about 96. Differences up to one percent are ignored.
float BattleScreen::extraHeight() const {
    if (usableWidth <= 0.0f) {
        return 0.0f;
    }
    const float c = (usableHeight / usableWidth) / 0.5625f - 1.0f;
    return c > 0.01f ? c * 288.0f : 0.0f;
}

// Sets flags but never clears them, so bars found necessary once stay on if it is called again
// with other sizes. updateEdgeBars relies on hasSideBars and hasEdgeBars from here.
void BattleScreen::placeFillerBars(int32_t arenaColumns) {
    fillerBarsPlaced = true;
    const float e = extraHeight();
    if (e > 0.01f) {
        bottomBarOffset = -e;
        topBarHeight = e;
        hasEdgeBars = true;
        hasFillerBars = true;
    }
    const float m = sideMargin();
    // Side bars need both a margin and an arena of at least 22 columns; a narrower arena gets
    // none, even on a wide screen.
    if (arenaColumns >= 22 && m > 0.01f) {
        sideBarOffset = m - leftInsetUnits;
        hasSideBars = true;
        hasFillerBars = true;
    }
}

void BattleScreen::updateEdgeBars() {
    // The remaining intro time drives the slide: with 0.5 s left each side bar stands 250 points
    // outside its final place, and from 0 on both rest there. The clamp keeps them from sliding
    // past it afterwards.
    slideOffset = std::max(introTimeLeft(), 0.0f);
    if (hasSideBars) {
        leftSideBarX = sideMargin() - leftInsetUnits - slideOffset * kTimerSlidePointsPerSecond;
        rightSideBarX = usableWidth + rightInsetUnits + slideOffset * kTimerSlidePointsPerSecond;
    }
    if (hasEdgeBars) {
        edgeBarX = -leftInsetUnits;
    }
}

// Places the panels for a slide of o points, where 0 is the settled position. With o = 40 the top
// panels sit at -40, above the screen edge, and the next-player button is 40 lower than its
// resting place.
void BattleScreen::placeSlidingPanels(int32_t gameMode, float o) {
    ++slidePlacements;
    panelSlide = o;
    nextPlayerButtonY = o + usableHeight - 16.0f;
    // Subtracting from 0 rather than negating gives plain 0 when o is 0; negating would give -0,
    // which printf-style formatting writes as "-0".
    const float up = 0.0f - o; // at the top edge once settled
    for (TeamBar& bar : hud.teamBars) {
        bar.y = up;
    }
    hud.objectiveHealthBar.y = up;
    hud.raceScorePanelY = up;
    hud.areaPanelY = up;
    hud.nextEventPanel.y = up;
    hud.objectiveCountersY = up;
    hud.extraCounterY = up;
    // The snapshot counter, once shown, moves the wave countdown itself.
    if (!hud.modeCounterPanelShown) {
        hud.waveCountdownPanel.y = up + 10.0f;
    }
    hud.mode13Counter.y = up - 20.0f;
    hud.rankPanel.y = gameMode == 28 ? up : up - 20.0f;
}

String BattleScreen::describePanelSlide() const {
    return String::format("placed in %d frames, %s; team bars at y %.0f, wave countdown at y %.0f, rank panel at y "
                          "%.0f, next-player button at y %.0f",
                          slidePlacements, panelsSettled ? "settled" : "sliding", hud.teamBars[0].y,
                          hud.waveCountdownPanel.y, hud.rankPanel.y, nextPlayerButtonY);
}

// Works out the whole seconds, the end by score and the start of overtime from the current
// snapshot. It must run before updateTimerPanel in a frame, since that method reads
// remainingSeconds, endedByScore and overtimeStart.
void BattleScreen::updateTimerValues(const ClientBattleState& state) {
    const int32_t mode = state.gameMode;
    const bool running = state.battleOutcome == -1;
    int32_t total = getModeDurationTicks(mode) / kTimerTicksPerSecond;
    int32_t elapsed = std::max(state.earlierSnapshotMs, 0) / 1000;
    // A viewer without a team has a negative team number; it is treated as team 0 here, and the
    // next line then takes team 1 as the enemy.
    const int32_t own = state.getTeamScore(std::max(state.getLocalTeam(), 0));
    const int32_t enemy = state.getTeamScore(state.getLocalTeam() == 1 ? 0 : 1);
    overtimeStart = false;
    if (timerHasFirstPhase(mode)) {
        const int32_t phase = getModeBaseTicks(mode) / kTimerTicksPerSecond; // the plain length and the intro
        // Until the first phase is over the clock counts down to the phase's end; from the second
        // after it, the mode's full duration applies and the remaining time jumps up again.
        if (elapsed <= phase) {
            total = phase;
        }
        // Elapsed time is in whole seconds, so this holds for the frames of that one second.
        // overtimeStart is cleared at each call, while tieFlag stays set and later lets any score
        // difference end the battle.
        if (elapsed == phase && running && own == enemy) {
            overtimeStart = true;
            tieFlag = true;
        }
    }
    // These modes count from modeTimer instead. With a total of 0 the remaining time is 0, and
    // shownElapsedSeconds carries the figure.
    if ((mode == 20 || mode == 24) && introDone) {
        total = 0;
        elapsed = std::max(state.modeTimer, 0) / kTimerTicksPerSecond;
    }
    // The total freezes once the battle has an outcome, so the final clock does not change. The
    // test for 0 lets it be filled in if no total was stored while the battle ran.
    if (running || totalSeconds == 0) {
        totalSeconds = total;
    }
    // hideView doubles as the guard that keeps leaveDeviceBattle from being called again on the
    // following frames.
    if (!running && leaveCooldown > 0.0f && !manager_.hideView) {
        manager_.leaveDeviceBattle();
        manager_.hideView = true;
    }
    endedByScore = false;
    if (timerEndsByScore(mode)) {
        // The mode's target score (0: the mode has none).
        const int32_t target = BattleHudFrame::of(state, introDone).targetScore;
        // A mode without a target score ends by score once its rules hold a focus point (the camera's mode
        // focus: the object or place the battle was decided at).
        const bool decided = target < 1 && manager_.modeFocus[0] > -0.1f;
        // Three ways to end by score: a mode without a target has a focus point, a side reached
        // the target, or the scores differ after a tie led to overtime.
        if (!running && (decided || (target >= 1 && (own >= target || enemy >= target)) || (own != enemy && tieFlag))) {
            endedByScore = true;
            const int32_t modeValue = state.modeTimer;
            // The clock stops at the time the rules recorded: a modeTimer of 2400 ticks shows 120
            // s elapsed. Without such a value the last shown time stays.
            if (modeValue > 0) {
                shownElapsedSeconds = modeValue / kTimerTicksPerSecond;
            }
        } else {
            shownElapsedSeconds = elapsed;
        }
    } else if (mode == 6 && !watchedOnly(state)) {
        // In mode 6 this marks the local player's own end: the character is gone and the end timer
        // is running. A timer still equal to endBannerDuration does not count unless endSkip is
        // set.
        endedByScore = state.getLocalCharacter() == nullptr && endTimer > 0.0f && (endTimer != endBannerDuration || endSkip);
        shownElapsedSeconds = elapsed;
    } else {
        shownElapsedSeconds = elapsed;
    }
    remainingSeconds = std::max(0, totalSeconds - shownElapsedSeconds);
}

// Slots 0 to 2 each play one sound until their flag is cleared, a higher slot plays nothing, and a
// negative slot plays on each call. timerSounds records the name before the sound manager is
// asked, so it also holds names that have no row.
void BattleScreen::playTimerSound(const String& name, int32_t slot) {
    if (slot >= 0) {
        if (slot > 2 || hud.soundPlayedFlags[slot]) {
            return;
        }
        hud.soundPlayedFlags[slot] = true;
    }
    timerSounds.push_back(name);
    // A name without a row plays nothing.
    SoundManager::instance().playNamedSound(name);
}

// Returns true only when a sound was really scheduled. No battle state, no living local character,
// no cue row or a refusal by the sound manager all give false and leave the counter alone.
bool BattleScreen::scheduleAttackVoice() {
    const BattleMode& mode = manager_.mode();
    const ClientBattleState* state = mode.battleState.get();
    const ClientCharacterObject* own = state != nullptr ? state->getLocalCharacter() : nullptr;
    const auto* character = own != nullptr ? dynamic_cast<const CharacterData*>(own->getData()) : nullptr;
    if (character == nullptr) {
        return false;
    }
    const std::optional<Gadget> gadget = localPlayerGadget(mode);
    // The cue is given a pointer into the local optional, so gadget must stay in scope for this
    // call.
    const AttackSoundCue cue = attackVoiceCue(character, localPlayerSkin(mode, character), gadget ? &*gadget : nullptr);
    if (cue.row == nullptr || !SoundManager::instance().scheduleSound(cue.row, cue.minMs, cue.maxMs, false, -1, 0)) {
        return false;
    }
    ++attackVoicesScheduled;
    return true;
}

// The name is stored even if table 12 has no such row, so describeTimers reports what was asked
// for, not necessarily what is heard.
void BattleScreen::playResultMusic(const char* name) {
    resultMusic = String(name);
    if (const GameData* row = DataTables::findInTable(String(name), 12, nullptr)) {
        SoundManager::instance().playMusic(row);
    }
}

void BattleScreen::updateTimerPanel(const ClientBattleState& state, float dt) {
    const int32_t mode = state.gameMode;
    const bool running = state.battleOutcome == -1;
    bannerTime = std::max(bannerTime - dt, 0.0f);
    // Mode 6 has no score panel and leaves at the return below, so its pulse is started and run
    // down here. The other modes do this further down, and no mode does it twice.
    if (mode == 6) {
        if (endedByScore && !overtimePulseStarted) {
            overtimePulse = 1.0f;
            overtimePulseStarted = true;
        }
        if (endedByScore) {
            timerPanel.scale = 1.0f + 1.2f * pulseOf(overtimePulse);
        }
        overtimePulse = std::max(overtimePulse - dt, 0.0f);
    }
    if (!isScorePanelMode(mode)) {
        timerPanel.shown = false;
        return;
    }
    timerPanel.shown = true;
    const int32_t offset = timerStartOffsetTicks(mode);
    // Caps the clock at the mode's length less its start offset, so it stands still during the
    // opening seconds. For a duration of 3000 ticks and an offset of 182 the cap is 150 - 9 = 141;
    // with 145 s remaining it still shows 141.
    const int32_t s = std::min(getModeDurationTicks(mode) / kTimerTicksPerSecond - offset / kTimerTicksPerSecond, remainingSeconds);
    if (s != lastTimerSeconds || timerPanel.text.isEmpty()) {
        timerPanel.text = timerText(s); // a new text only when the shown second changes
    }
    // Cues fire on a step down of exactly one second. This gives one cue per second however many
    // frames it has, and a jump of two or more seconds stays silent.
    if (s <= 30 && s == lastTimerSeconds - 1 && running) {
        if (s == 30 && (mode == 25 || mode == 28)) {
            // Slot 1 is shared with the mode row's overtime call below. The two do not block each
            // other, because overtime starts in modes 5, 16, 22 and 26 and this voice belongs to
            // 25 and 28.
            playTimerSound(String("battle_thirty_seconds"), 1);
        }
        if (s >= 1 && s <= 15) {
            playTimerSound(String::format("battle_countdown_%d", std::clamp(s, 0, 15)));
            playTimerSound(String("battle_timer_tick"));
            ++countdownVoices;
        }
        // While the first phase sets the total, the clock reaches 0 in the same second in which
        // updateTimerValues raises overtimeStart, so the step from 1 to 0 starts overtime once.
        if (s == 0 && overtimeStart) {
            playTimerSound(String("battle_overtime_start"));
            playResultMusic("battle_overtime");
            bannerTime = bannerDuration;
            // The mode row's own call (a row without one plays none), once, in slot 1.
            const Table48Data* modeRow = state.getModeRow();
            if (modeRow != nullptr && !modeRow->getOvertimeSound().isEmpty()) {
                playTimerSound(modeRow->getOvertimeSound(), 1);
            }
        }
        timerPulse = 1.0f;
    }
    if (endedByScore && !overtimePulseStarted) {
        overtimePulse = 1.0f;
        overtimePulseStarted = true;
    }
    overtimePulse = std::max(overtimePulse - dt, 0.0f);
    timerPulse = std::max(timerPulse - dt, 0.0f);
    // The flash uses the first half of the pulse. The sine is 0 at 1.0, peaks at 0.75 with 150 and
    // is back at 0 at 0.5, so c never goes negative and fits in a byte.
    if (timerPulse > 0.5f && timerPulse <= 1.0f) {
        const float twoPi = 6.28318530718f;
        const auto c = static_cast<uint8_t>(static_cast<int32_t>(std::sin(timerPulse * twoPi - twoPi * 0.5f) * 150.0f));
        timerPanel.addRed = c;
        // Above 10 s, red and green are added and blue is reduced, giving a yellow flash. In the
        // last 10 s green is reduced as well, which turns it red.
        if (s > 10) {
            timerPanel.addGreen = c;
            timerPanel.mulGreen = 255;
            timerPanel.mulBlue = static_cast<uint8_t>(255 - c);
        } else {
            timerPanel.addGreen = 0;
            timerPanel.mulGreen = static_cast<uint8_t>(255 - c);
            timerPanel.mulBlue = static_cast<uint8_t>(255 - c);
        }
        ++timerFlashFrames;
    } else {
        timerPanel.addRed = timerPanel.addGreen = 0;
        timerPanel.mulGreen = timerPanel.mulBlue = 255;
    }
    if (hud.announcementTime <= 0.0f) {
        if (endedByScore) {
            // The end pulse takes precedence over the per-second pulse. After its first second a
            // centre banner leaves the scale as it was, and so does a running announcement.
            timerPanel.scale = 1.0f + 1.2f * pulseOf(overtimePulse);
        } else if (!(bannerTime > 0.0f && bannerTime < bannerDuration - 1.0f)) {
            const float amplitude = s <= 10 ? 1.2f : 0.7f;
            const bool objectiveBanner = hud.objectiveBannerTime > 0.001f && hud.objectiveBannerTime <= 5.0f;
            timerPanel.scale = objectiveBanner ? 1.0f : 1.0f + amplitude * pulseOf(timerPulse);
        }
    }
    // Has to come last, as the text and cue tests above compare against the previous frame's
    // second.
    lastTimerSeconds = s;
}

// The end timer picks one of three states: result banner up, both panels hidden once the banner
// time has passed or is skipped, or the battle still going with the respawn countdown and idle
// warning. The phase music at the end is handled separately.
void BattleScreen::updateStatusAndMusic(const ClientBattleState& state, float dt) {
    const int32_t mode = state.gameMode;
    const float e = endTimer;
    const float b = endBannerDuration;
    const bool teamFlag = hud.teamFlagA || hud.teamFlagB;
    if (e > 0.0f && e < b && !endSkip) {
        resultBannerShown = true;
        statusPanel.shown = false;
        if (!endMusicPlayed && !teamFlag) {
            endMusicPlayed = true;
            if (state.localSideWon()) {
                playResultMusic("battle_victory");
            } else if (state.battleOutcome == 2 && !timerPlacingMode(mode)) {
                playResultMusic("battle_draw");
            } else {
                playResultMusic("battle_defeat");
            }
        }
    } else if (e > b || (e > 0.0f && endSkip)) {
        resultBannerShown = false;
        statusPanel.shown = false;
    } else {
        const int32_t delay = respawnDelayOf(mode);
        if (state.getLocalCharacter() != nullptr) {
            statusPanel.scale = 1.0f;
            // Refilled on each frame the character is alive, so the countdown starts from the full
            // delay as soon as the character is gone.
            respawnTime = static_cast<float>(delay);
            if (manager_.idleWarningDue()) {
                if (respawnTextKey != kIdleWarningTextKey || !statusPanel.shown) {
                    respawnTextKey = kIdleWarningTextKey;
                    statusPanel.text = battleHudText("TID_HUD_IDLE_WARNING");
                }
                statusPanel.shown = true;
                if (state.battleType != 5 && !idleWarningPending) {
                    showIdleWarning(0.0f);
                }
            } else {
                statusPanel.shown = false;
                if (state.battleType != 5) {
                    dismissIdleWarning();
                }
            }
        } else if (!watchedOnly(state)) {
            const ObjectSet* set = state.currentSet.get();
            // A negative delay means the mode has no countdown; without a running object set there
            // is none either.
            if (delay < 0 || set == nullptr || !set->running) {
                statusPanel.shown = false;
                resultBannerShown = false;
            } else {
                const int32_t shown = respawnSecondsShown(respawnTime);
                // The panel shows two less than the seconds left, so it hides before it would show
                // 0. With a delay of 5 s it reads 3, 2, 1 and is then hidden for about the last
                // two seconds.
                if (shown < 3) {
                    statusPanel.shown = false;
                    resultBannerShown = false;
                } else {
                    const BattlePlayerEntry* own = state.player(state.getLocalPlayerIndex());
                    // A player who cannot respawn gets key -1, which leaves the panel shown with
                    // an empty text.
                    const int32_t key = own != nullptr && own->noRespawn ? -1 : shown - 2;
                    if (key != respawnTextKey || !statusPanel.shown) {
                        respawnTextKey = key;
                        statusPanel.text = key < 0 ? String()
                                                   : battleHudText("TID_HUD_RESPAWN").replace("<N>", String::valueOf(key));
                    }
                    statusPanel.shown = true;
                    resultBannerShown = false;
                    if (respawnCountdownFrames++ == 0 || respawnCountdownText != statusPanel.text) {
                        respawnCountdownText = statusPanel.text;
                    }
                }
                // Runs down while the panel is hidden too; otherwise the time would stop as soon
                // as the text disappears.
                respawnTime = std::max(respawnTime - dt, 0.0f);
                // x is the time since the countdown began, capped at half a second. The easing
                // input (0.5 - x) * 2 falls from about 1 through 0.5 at 0.25 s to 0, so the text
                // starts enlarged and shrinks to scale 1.
                const float x = std::clamp(static_cast<float>(delay) - respawnTime, 0.0f, 0.5f);
                statusPanel.scale =
                    1.0f + easing(EasingKind::Exponential).easeIn((0.5f - x) * 2.0f, 0.0f, 1.0f, 1.0f);
            }
            if (state.battleType != 5 && !manager_.idleWarningDue()) {
                dismissIdleWarning();
            }
        }
    }
    // The end music of the modes whose last phase has a side about to win.
    if (timerModeIn(mode, {5, 16, 22, 23}) && endTimer < 0.0f) {
        // endMusicPending makes each change of music happen once: it is set when the normal music
        // starts and cleared when a team flag brings the end music. If the flag drops again, this
        // branch restores the overtime or battle music.
        if (!endMusicPending && !teamFlag && musicStarted) {
            if (tieFlag) {
                playResultMusic("battle_overtime");
            } else {
                // The battle's own music again.
                resultMusic = battleMusicRow != nullptr ? battleMusicRow->getName() : String();
                if (battleMusicRow != nullptr) {
                    SoundManager::instance().playMusic(battleMusicRow);
                }
            }
            endMusicPending = true;
        } else if (endMusicPending && teamFlag) {
            // The mode row's end music: its first column for the own side's flag, the second otherwise.
            const bool ownFlag = state.getLocalTeam() == 1 ? hud.teamFlagB : hud.teamFlagA;
            const Table48Data* modeRow = state.getModeRow();
            const String name = modeRow == nullptr ? String() : ownFlag ? modeRow->getText14() : modeRow->getText15();
            playResultMusic(name.c_str());
            endMusicPending = false;
        }
        updateCarrierClip(state);
    }
}

// Shows the alert clip while the local player carries something and the full charge gauge is not
// visible.
void BattleScreen::updateCarrierClip(const ClientBattleState& state) {
    MovieClip* clip = alertClip.get();
    if (clip == nullptr) {
        return;
    }
    const ClientCharacterObject* own = state.getLocalCharacter();
    const bool carrying = own != nullptr && own->carriedCount > 0;
    const bool shown = carrying && !(chargeGaugeFull != nullptr && chargeGaugeFull->isVisible());
    // The clip's own visibility detects the change, so the animation must be started before
    // setVisible below; after it, the test would fail and the clip would not restart.
    if (shown && !clip->isVisible()) {
        clip->playRangeOnce(0, clip->getFrameCount() - 1);
        ++carrierClipStarts;
    }
    clip->setVisible(shown);
}

// To be called once per frame: it consumes the tick change, so a second call would see no new
// snapshot and add dt again. The link stays fresh for up to 0.3 s without a snapshot, and a local
// battle is always fresh.
bool BattleScreen::linkFresh(const ClientBattleState& state, float dt) {
    const bool received = state.lastSnapshotTick != freshSnapshotTick;
    freshSnapshotTick = state.lastSnapshotTick;
    snapshotAge = received ? 0.0f : snapshotAge + std::max(dt, 0.0f);
    return state.isLocalBattle || received || snapshotAge < 0.3f;
}

void BattleScreen::updateConnection(const ClientBattleState& state, int32_t latencyMs, int32_t delayMs, bool linkFresh,
                                    float dt) {
    const bool ended = state.battleOutcome != -1;
    if ((state.playing && linkFresh) || ended) {
        // A stall drains at 0.3 of real time, so 0.6 s of stall needs 2 s of good link. Repeated
        // short stalls can therefore add up to the limit.
        stallTime = std::max(stallTime - 0.3f * dt, 0.0f);
    } else {
        stallTime += dt;
        stallTimeMax = std::max(stallTimeMax, stallTime);
        // Pure viewers are allowed 5 s before the indicator appears, players 1 s.
        const float limit = watchedOnly(state) ? 5.0f : 1.0f;
        if (stallTime > limit) {
            // The connection indicator shows for 3 s and the stall starts again.
            ++connectionPopups;
            stallTime = 0.0f;
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showConnectionIndicator();
            }
        }
    }
    latencySum += std::max(latencyMs, 0);
    ++latencyFrames;
    latencyWindow += dt;
    if (latencyWindow > kTimerLatencyWindowSeconds) {
        // Drops the window before last, so the average covers the previous window and the running
        // one. With 60 frames at 50 ms and then 60 at 100 ms it reaches 9000 / 120 = 75; the
        // subtraction then leaves 6000 / 60 = 100.
        latencySum -= latencyPrevSum;
        latencyFrames -= latencyPrevFrames;
        latencyPrevSum = latencySum;
        latencyPrevFrames = latencyFrames;
        latencyWindow = 0.0f;
    }
    const int32_t average = latencyFrames > 0 ? latencySum / latencyFrames : 0;
    connectionFrame = connectionFrameFor(average, delayMs);
}

// Adds up the display ticks that pass while the indicator is shown; -1 marks that no earlier tick
// of this pause is known. Shown frames at ticks 100, 101, 101 and 104 add 1 + 0 + 3 = 4.
void BattleScreen::updatePausedTicks(const ClientBattleState& state, bool indicatorShown) {
    if (!indicatorShown) {
        lastPauseTick = -1;
        return;
    }
    if (lastPauseTick >= 0) {
        // A display tick that went back (a flushed buffer) adds nothing.
        pausedTicks += std::max(state.displayTick - lastPauseTick, 0);
    }
    lastPauseTick = state.displayTick;
    if (BattleInputSender* sender = manager_.mode().inputSender.get()) {
        // The sender receives the running total over all pauses, not the length of the current
        // one.
        sender->pausedTicks = pausedTicks;
    }
}

// Mode 0 alone has this countdown, and a nonzero leadDeadlineTick means it runs. When the deadline
// goes back to 0 the flags are cleared, so a new lead plays the start sound again.
void BattleScreen::updateFinalCountdownStart(const ClientBattleState& state, float dt) {
    const int32_t modeCounter = state.gameMode == 0 ? state.leadDeadlineTick : 0;
    if (modeCounter != 0) {
        if (!finalSoundPlayed) {
            // Clamped so that 1 - local is a valid team for viewers without one. Level scores
            // count as ahead, since the comparison is strict.
            const int32_t local = std::clamp(state.getLocalTeam(), 0, 1);
            const bool behind = state.getTeamScore(local) < state.getTeamScore(1 - local);
            playTimerSound(String(behind ? kFinalCountdownBehindSound : kFinalCountdownAheadSound));
            finalSoundPlayed = true;
            ++finalCountdownStarts;
        }
        finalPhaseTime += dt;
    } else {
        finalSoundPlayed = false;
        finalPhaseTime = 0.0f;
        hud.finalCountdownVoiced = false;
    }
    lastFinalTick = modeCounter;
}

// Reads the fields without changing them. For the battle music, "none" means music started without
// a row and "-" that it has not started.
String BattleScreen::describeTimers() const {
    return String::format("timer %s (%s), %d countdown voices, %d flash frames, last %d s left; result banner %s, "
                          "result music %s; respawn countdown shown in %d frames (\"%s\"); connection %d bars, stall max %.2f s, %d connection popups, %d paused ticks; "
                          "%d final countdown starts; battle music %s",
                          timerPanel.shown ? "shown" : "hidden", timerPanel.text.c_str(), countdownVoices,
                          timerFlashFrames, remainingSeconds, resultBannerShown ? "up" : "down",
                          resultMusic.isEmpty() ? "-" : resultMusic.c_str(), respawnCountdownFrames, respawnCountdownText.c_str(), connectionFrame, stallTimeMax,
                          connectionPopups, pausedTicks, finalCountdownStarts,
                          battleMusicRow != nullptr ? battleMusicRow->getName().c_str() : (musicStarted ? "none" : "-"));
}

} // namespace ql
