// The battle HUD's mode objective widgets: the side event flags, the team bars and the objective bar with
// their pulses, the next-event countdowns, mode 13's counter and mode 11's objective counters and waves.

#include <algorithm>
#include <cmath>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "core/LocalizedText.h"
#include "battle/BattleGeometry.h"
#include "core/BattleRandom.h"
#include "data/rows/CharacterData.h"

namespace ql {

namespace {

// A pulse starts at this phase and counts down; its sine from pi to 0 is one smooth swell that
// begins and ends at zero.
constexpr float kBarPi = 3.14159265f;

// The modes in which updateBarPulses runs the phases down; in the others it leaves phases, scale
// and brightness as they are.
bool pulsingBarMode(int32_t mode) {
    switch (mode) {
    case 2: case 8: case 11: case 17: case 19: case 21: case 26: case 29: return true;
    default: return false;
    }
}

// Only the visibility flags change. Value, text and colour stay, so a bar can be filled first and
// hidden afterwards, as updateTeamBars does.
void hideBar(TeamBar& bar) {
    bar.shown = false;
    bar.subPanelShown = false;
}

void setBarValue(TeamBar& bar, bool localColour, int32_t value) {
    bar.shown = true;
    bar.localColour = localColour;
    bar.value = value;
    bar.fillFrame = percentFillFrame(value, BattleHud::kTeamBarFrames);
    bar.valueText = localizedTextOr("TID_HUD_BAR_VALUE", "<N>%").replace(String("<N>"), String::valueOf(value));
}

// Leaves the panel's shown flag alone, so a reader has to test the text as well as the flag, as
// objectiveLine does.
void emptyPanel(ModeTextPanel& panel) {
    panel.label = String();
    panel.value = String();
}

} // namespace

// Minutes and seconds, with the leading zero carried by the separator text: 65 gives "1", ":0" and
// "5", so 1:05 with the fallback texts. A negative time reads as 0:00.
String battleTimeText(int32_t seconds) {
    const int32_t s = std::max(seconds, 0);
    const int32_t rest = s % 60;
    return String::valueOf(s / 60) + (rest <= 9 ? localizedTextOr("TID_HUD_TIME_SEPARATOR_ZERO", ":0") : localizedTextOr("TID_HUD_TIME_SEPARATOR", ":")) +
           String::valueOf(rest);
}

void BattleHud::updateTeamFlags(const ClientBattleState& state) {
    // Both flags are cleared before anything else, so a missing set, a mode without flags or a
    // play that has not started leaves them down.
    teamFlagA = teamFlagB = false;
    const ObjectSet* set = state.currentSet.get();
    if (set == nullptr) {
        return;
    }
    switch (state.gameMode) {
    case 5: case 22: case 23:
        if (set->playStarted) {
            teamFlagA = set->startValue == 0;
            teamFlagB = set->startValue == 1;
        }
        break;
    case 16: {
        const int32_t now = state.getDisplayTick();
        // A side's flag stays up for 40 ticks, two seconds at 20 ticks per second: an event at
        // tick 100 shows up to tick 139. A stored tick below 1 counts as no event.
        teamFlagA = set->sideEventTicks[0] >= 1 && now - set->sideEventTicks[0] < 40;
        teamFlagB = set->sideEventTicks[1] >= 1 && now - set->sideEventTicks[1] < 40;
        break;
    }
    default: break;
    }
}

// Mode 17 adds up the side's counters over all slots and gives them as a rounded percentage of the
// target: 7 of 10 is 70, and 12 of 10 is 120, as nothing caps it here. A target of 0 or less gives
// 0 instead of a division by zero. The other modes read the value straight from the current set.
int32_t BattleHud::barValue(const ClientBattleState& state, int32_t side, int32_t targetScore) {
    if (state.gameMode == 17) {
        int64_t total = 0;
        for (int32_t slot = 0; slot < state.slotCount; ++slot) {
            total += state.getTeamCounter(side, slot);
        }
        return targetScore > 0 ? static_cast<int32_t>(std::lround(100.0 * static_cast<double>(total) / targetScore)) : 0;
    }
    if (state.currentSet == nullptr) {
        return 0;
    }
    return side == 0 ? state.currentSet->modeValueA : state.currentSet->modeValueB;
}

// Works in two orders: a0, a1, the pulses and lastBarValues go by team number, while teamBars go
// by view, the own team first. Any local team other than 1 is viewed as team 0.
void BattleHud::updateTeamBars(const ClientBattleState& state, const BattleHudFrame& frame) {
    const int32_t mode = state.gameMode;
    const int32_t local = state.getLocalTeam() == 1 ? 1 : 0;
    // A negative remaining time means no limit is known; the largest integer keeps the
    // under-30-seconds rule from firing.
    const int32_t remaining = frame.remainingSeconds < 0 ? INT32_MAX : frame.remainingSeconds;
    switch (mode) {
    case 2: case 11: case 17: case 19: case 21: case 26: {
        const int32_t a0 = barValue(state, 0, frame.targetScore);
        const int32_t a1 = barValue(state, 1, frame.targetScore);
        // Here the leading bar beats again and again while it is above 74 or under 30 seconds
        // remain; a tie starts nothing. A new beat waits until the phase has run from pi to below
        // -2 pi, which at 12 per second is about 0.79 s, of which the first 0.26 s is visible.
        if (mode == 17 || mode == 21 || mode == 26) {
            if (barPulse[0] < -2.0f * kBarPi && a1 < a0 && (a0 > 74 || remaining < 30)) {
                barPulse[0] = kBarPi, ++barPulsesStarted;
            }
            if (barPulse[1] < -2.0f * kBarPi && a0 < a1 && (a1 > 74 || remaining < 30)) {
                barPulse[1] = kBarPi, ++barPulsesStarted;
            }
        } else {
            // In these modes a bar pulses when its value changes. A change during a running pulse
            // starts none of its own, since the last value is stored below in either case.
            if (a0 != lastBarValues[0] && barPulse[0] < 0.0f) {
                barPulse[0] = kBarPi, ++barPulsesStarted;
            }
            if (a1 != lastBarValues[1] && barPulse[1] < 0.0f) {
                barPulse[1] = kBarPi, ++barPulsesStarted;
            }
        }
        setBarValue(teamBars[0], true, local == 0 ? a0 : a1);
        setBarValue(teamBars[1], false, local == 0 ? a1 : a0);
        teamBars[0].subPanelShown = teamBars[1].subPanelShown = false;
        lastBarValues[0] = a0;
        lastBarValues[1] = a1;
        if (mode != 11) {
            hideBar(objectiveHealthBar);
            break;
        }
        // The objective bar: the health of each side's kind-12 characters (the characters lead the set).
        int32_t sideValue[2] = {0, 0};
        if (state.currentSet != nullptr) {
            for (const std::unique_ptr<ClientBattleObject>& object : state.currentSet->objects) {
                // The first object that is not a character ends the search, so this depends on
                // characters standing at the front of the set.
                if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) {
                    break;
                }
                const auto& character = static_cast<const ClientCharacterObject&>(*object);
                if (!character.isAlive() || character.rowKind() != 12) {
                    continue;
                }
                // The product is taken in 64 bits because hit points times 100 can exceed 32 bits.
                const int32_t percent = character.maxHitPoints > 0
                                            ? static_cast<int32_t>(static_cast<int64_t>(character.hitPoints) * 100 /
                                                                   character.maxHitPoints)
                                            : 0;
                // Zero means that the side has no living objective, so a living one counts as at
                // least 1: 40 of 6000 hit points would round down to 0 percent.
                sideValue[character.team == 0 ? 0 : 1] = std::max(1, percent);
            }
        }
        const int32_t m = std::max(sideValue[0], sideValue[1]);
        if (sideValue[local] > 0) {
            setBarValue(objectiveHealthBar, true, m);
            objectiveHealthBar.titleColour = 0x998888ffu;
            waveCountdownPanel.shown = false;
        } else if (sideValue[1 - local] > 0) {
            setBarValue(objectiveHealthBar, false, m);
            objectiveHealthBar.titleColour = 0x99dd3333u;
        } else {
            hideBar(objectiveHealthBar);
        }
        // Runs after the bar was filled, so the banner's last five seconds override whatever was
        // chosen above.
        if (objectiveBannerTime > 0.001f && objectiveBannerTime <= 5.0f) {
            hideBar(objectiveHealthBar);
        }
        break;
    }
    case 7: case 8: case 10: case 14: case 18: case 29: {
        // These modes show a single bar: modes 8 and 29 take side 0's value, the others side 1's.
        const int32_t v = barValue(state, mode == 8 || mode == 29 ? 0 : 1, frame.targetScore);
        if (v != lastBarValues[0] && barPulse[0] < 0.0f) {
            barPulse[0] = kBarPi, ++barPulsesStarted;
        }
        setBarValue(teamBars[0], mode == 8, v);
        // In mode 7 the bar is for local team 0 only; team 1's view hides it again after it was
        // filled.
        if (mode == 7 && local == 1) {
            hideBar(teamBars[0]);
        }
        const int32_t countdown = state.currentSet != nullptr ? state.currentSet->mode29Countdown : 0;
        // The sub-panel appears for the final count only: 10 is shown, 11 is not yet.
        teamBars[0].subPanelShown = mode == 29 && countdown < 11;
        teamBars[0].subPanelText = mode == 29 ? String::valueOf(countdown) : String();
        lastBarValues[0] = v;
        hideBar(teamBars[1]);
        hideBar(objectiveHealthBar);
        break;
    }
    default:
        hideBar(teamBars[0]);
        hideBar(teamBars[1]);
        hideBar(objectiveHealthBar);
        break;
    }
}

void BattleHud::updateBarPulses(const ClientBattleState& state, float dt) {
    if (!pulsingBarMode(state.gameMode)) {
        return;
    }
    // The phases keep falling below zero after the swell ends. updateTeamBars reads that negative
    // stretch as the rest since the last pulse, so stopping at zero would keep new pulses from
    // starting.
    barPulse[0] -= 12.0f * dt;
    barPulse[1] -= 12.0f * dt;
    // The first pulse drives side 0's bar: the first bar for local team 0, the second for local team 1.
    const int32_t first = state.getLocalTeam() == 1 ? 1 : 0;
    for (int32_t pulse = 0; pulse < 2; ++pulse) {
        TeamBar& bar = teamBars[pulse == 0 ? first : 1 - first];
        // The peak is at phase pi/2, where the bar is 3 percent larger and 0.7 brighter; from zero
        // down both are reset to their plain values.
        if (barPulse[pulse] > 0.0f) {
            const float s = std::sin(barPulse[pulse]);
            bar.scale = 1.0f + 0.03f * s;
            bar.additive = 0.7f * s;
        } else {
            bar.scale = 1.0f;
            bar.additive = 0.0f;
        }
    }
}

// Mode 11's part at the end reads objectiveHealthBar as updateTeamBars left it, so the bars must
// be updated first for the wave panel to match them in the same frame.
void BattleHud::updateModeCounters(const ClientBattleState& state, const BattleHudFrame& frame) {
    const int32_t mode = state.gameMode;
    const int32_t e = frame.elapsedSeconds;
    const ObjectSet* set = state.currentSet.get();
    nextEventPanel.shown = mode == 18 || mode == 10;
    if (mode == 18) {
        if (e <= 126 && state.stageValue > 3) {
            nextEventPanel.label = localizedTextOr("TID_HUD_NEXT_EVENT_18", "The arena closes");
            nextEventPanel.value = battleTimeText(126 - e);
        } else {
            emptyPanel(nextEventPanel);
        }
    } else if (mode == 10) {
        const int32_t stage = state.stageValue;
        static const char* const labels[][2] = {{"TID_HUD_NEXT_EVENT_1", "First strike"},
                                                {"TID_HUD_NEXT_EVENT_2", "Second strike"},
                                                {"TID_HUD_NEXT_EVENT_3", "Third strike"},
                                                {"TID_HUD_NEXT_EVENT_4", "Last strike"}};
        // Each event closes a window of 100 seconds and needs a minimum stage. At 150 s and stage
        // 4 the second window matches and counts 200 - 150 = 50 seconds. The required stages rise,
        // so a stage too low for the current window cannot match a later one, and -1 leaves the
        // panel empty.
        const int32_t at = e <= 100 && stage > 1 ? 0 : e <= 200 && stage > 3 ? 1 : e <= 300 && stage > 4 ? 2
                         : e <= 400 && stage >= 6 ? 3 : -1;
        if (at >= 0) {
            nextEventPanel.label = localizedTextOr(labels[at][0], labels[at][1]);
            nextEventPanel.value = battleTimeText(100 * (at + 1) - e);
        } else {
            emptyPanel(nextEventPanel);
        }
    }
    if (mode == 14 && set != nullptr) {
        const int32_t d = set->nextEventTick - set->tick;
        rankPanel.shown = true;
        if (d <= 0) {
            teamBars[0].fillAdditive = 0.0f;
            rankPanel.value = String();
        } else {
            // Whole seconds plus one, so the count never reads zero while ticks remain: 1 tick
            // left shows 0:01, 20 ticks show 0:02.
            rankPanel.value = battleTimeText(std::max((d + 20) / 20, 0));
            teamBars[0].fillAdditive = 0.8f;
        }
    }

    // The newest snapshot message's counter moves the wave countdown and the first hint line down.
    const int32_t c = state.snapshotValue;
    if (c < 1) {
        modeCounterPanelShown = false;
        // Before the intro is done the panel's height is left as it is.
        if (frame.introDone) {
            waveCountdownPanel.y = 10.0f;
        }
        firstHintLineY = kHintLineBaseY + (mode == 16 ? 20.0f : 0.0f);
    } else {
        // The text is rebuilt only when the number changed or none was made yet; lastCounterValue
        // must therefore be stored after this test.
        if (c != lastCounterValue || modeCounterText.isEmpty()) {
            modeCounterText = String::valueOf(c);
        }
        modeCounterPanelShown = true;
        modeCounterFrame = state.snapshotFlag ? 1 : 0;
        waveCountdownPanel.y = state.snapshotFlag ? 25.0f : 10.0f;
        firstHintLineY = kHintLineBaseY + (state.snapshotFlag ? 10.0f : 0.0f);
    }
    lastCounterValue = c;

    mode13Counter.shown = mode == 13;
    mode13Counter.value = mode == 13 && set != nullptr ? String::valueOf(set->mode13Count) : String();

    // Outside mode 11 the counters are emptied and the wave panel hidden. objectiveLine relies on
    // the empty text to leave the counters out.
    if (mode != 11) {
        objectiveCounters[0] = objectiveCounters[1] = String();
        waveCountdownPanel.shown = false;
        return;
    }
    const int32_t local = state.getLocalTeam() == 1 ? 1 : 0;
    objectiveCounters[0] = String::valueOf(set != nullptr ? set->teamCount(local) : 0);
    objectiveCounters[1] = String::valueOf(set != nullptr ? set->teamCount(1 - local) : 0);
    // The waves come at 25, 75 and 125 s of the battle's own clock, which starts after the start offset.
    const int32_t t = e - frame.startOffsetTicks / 20;
    const int32_t next = t <= 25 ? 25 : t <= 75 ? 75 : t <= 125 ? 125 : -1;
    if (next < 0) {
        emptyPanel(waveCountdownPanel);
        return;
    }
    // The own side's objective bar and the wave panel exclude each other: updateTeamBars hides the
    // panel when it shows that bar, and the panel returns only once the bar is gone or in the
    // other side's colour.
    if (!objectiveHealthBar.shown || !objectiveHealthBar.localColour) {
        waveCountdownPanel.shown = true;
    }
    if (objectiveBannerTime > 0.0f) {
        waveCountdownPanel.shown = false; // the objective banner takes its place
    }
    const int32_t left = next - t;
    // During the start offset the clock is negative and more than 25 seconds would show. At 3
    // elapsed seconds with an offset of 5, the 27 left are held at 25.
    const int32_t shownLeft = std::max(left > 25 && e <= 9 ? 25 : left, 0);
    waveCountdownPanel.label = next == 125 ? localizedTextOr("TID_HUD_WAVE_LAST", "Final wave") : localizedTextOr("TID_HUD_WAVE_NEXT", "Next wave");
    // The last wave's label is longer: the panel moves right by three quarters of its width (measured at
    // the HUD font's average advance of 9 points).
    waveCountdownPanel.x = next == 125 ? 0.75f * 9.0f * static_cast<float>(waveCountdownPanel.label.length()) : 0.0f;
    waveCountdownPanel.value = battleTimeText(shownLeft);
}

bool pointsAtObjectives(int32_t gameMode) {
    switch (gameMode) {
    case 5: case 7: case 8: case 9: case 10: case 14: case 16: case 18: case 21: case 22: case 23: case 27: case 28:
    case 29: return true;
    default: return false;
    }
}

// Returns whether there is a target. frame is reset to -1 in every case, while x and y are written
// only on success, so a caller must not read them after false. The character may be null: modes
// 27, 28 and 29 then use the general search at the end, and mode 7 finds nothing.
bool objectivePointerTarget(const ClientBattleState& state, int32_t localTeam, const ClientCharacterObject* character,
                            int32_t index, int32_t& x, int32_t& y, int32_t& frame) {
    frame = -1;
    const ObjectSet* set = state.currentSet.get();
    const int32_t mode = state.gameMode;
    if (set == nullptr || !pointsAtObjectives(mode)) {
        return false;
    }
    // The nearest object of the set that passes a test (squared distance; a tie goes to the later one).
    const auto nearest = [&](auto&& passes) {
        // Reads the character's position without a null test, so it may be called only where the
        // character is known to exist. The squares are 64-bit: a distance of 50000 on one axis
        // already squares to 2.5 billion, beyond 32 bits.
        bool found = false;
        int64_t best = 0;
        for (const std::unique_ptr<ClientBattleObject>& object : set->objects) {
            if (object == nullptr || !passes(*object)) {
                continue;
            }
            const int64_t dx = static_cast<int64_t>(object->x) - character->x;
            const int64_t dy = static_cast<int64_t>(object->y) - character->y;
            const int64_t d = dx * dx + dy * dy;
            if (!found || d <= best) {
                found = true, best = d, x = object->x, y = object->y;
            }
        }
        return found;
    };
    if (mode == 7) {
        if (character == nullptr || !set->hasModePoint) {
            return false;
        }
        x = set->modePointX, y = set->modePointY;
        return true;
    }
    if (mode == 27 && character != nullptr) {
        // The characters of row kind 20 and the areas of row kind 31 are the objectives.
        return nearest([](const ClientBattleObject& o) {
            return (o.kind() == ClientBattleObject::kCharacter && o.rowKind() == 20) ||
                   (o.kind() == ClientBattleObject::kAreaEffect && o.rowKind() == 31);
        });
    }
    // Pointer 0 leads to the set's fixed point and any other index to the nearest item of row kind
    // 45.
    if ((mode == 28 || mode == 29) && character != nullptr) {
        if (index == 0) {
            if (!set->hasModePoint) {
                return false;
            }
            x = set->modePointX, y = set->modePointY;
            return true;
        }
        return nearest([](const ClientBattleObject& o) { return o.kind() == ClientBattleObject::kItem && o.rowKind() == 45; });
    }
    // Unlike the nearest search, this takes the first match in the set's order, whatever its
    // distance.
    for (const std::unique_ptr<ClientBattleObject>& object : set->objects) {
        if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) {
            continue;
        }
        const auto* row = dynamic_cast<const CharacterData*>(object->row);
        // Applies in mode 9 only, to another character of the local team; the pointer's own
        // character is left out, or it would lead to itself.
        const bool revivableTeammate = mode == 9 && object->team == localTeam && object.get() != character &&
                                       row != nullptr && row->isIntFieldZero();
        const int32_t kind = object->rowKind();
        if (kind == kCarrierRowKind) {
            // The carried item: pointer 0 leads to a free one or one the own team carries, pointer 1 to one
            // the other team carries. Its frame: 0 free, 1 carried by the own team, 2 by the other.
            const int32_t carriedBy = object->team < 0 ? 0 : object->team + 1;
            const bool ours = object->team < 0 || object->team == localTeam;
            // Each pointer skips the item when it belongs to the other one, and the search goes on
            // to the next object.
            if (ours != (index == 0)) {
                continue;
            }
            x = object->x, y = object->y;
            frame = carriedBy == 0 ? 0 : ((carriedBy == 1 && localTeam == 0) || (carriedBy == 2 && localTeam == 1) ? 1 : 2);
            return true;
        }
        // These targets do not depend on the index, so both pointers find the same one.
        if (revivableTeammate || kind == 1 || kind == 16) {
            x = object->x, y = object->y;
            return true;
        }
    }
    return false;
}

// Puts the pointer where the line from the first point to the target crosses the screen rectangle
// inset by 60. When there is no such crossing, it keeps its last position, angle and alpha.
void placeObjectivePointer(ObjectivePointer& pointer, float fromX, float fromY, float toX, float toY, float left,
                           float top, float right, float bottom, int32_t screenAngle) {
    // Screen points far beyond any screen (or not numbers) are held to a million, which keeps the crossing
    // arithmetic in range.
    const auto whole = [](float v) {
        // An infinite or NaN coordinate becomes 0. A finite one is clamped before rounding, so
        // that the result fits the integer.
        return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))) : 0;
    };
    const int32_t x0 = whole(fromX), y0 = whole(fromY), x1 = whole(toX), y1 = whole(toY);
    IntPoint crossing;
    const int32_t l = whole(left), t = whole(top), r = whole(right), b = whole(bottom);
    // The narrower inset of 10 decides whether the target counts as on the screen, so a target in
    // the band between 10 and 60 from the edge gets no pointer.
    if (segmentRectangleSide(x0, y0, x1, y1, l + 10, t + 10, r - 10, b - 10, crossing) == 0) {
        ++pointer.onScreenFrames;
        return; // the target is on the screen: the pointer fades where it is
    }
    if (segmentRectangleSide(x0, y0, x1, y1, l + 60, t + 60, r - 60, b - 60, crossing) == 0) {
        return;
    }
    pointer.x = static_cast<float>(crossing.x);
    pointer.y = static_cast<float>(crossing.y);
    pointer.alpha = 1.0f;
    // A given angle from 0 to 359 wins; any other value, such as -1, means the angle is worked out
    // from the direction to the target, turned by 90 degrees.
    pointer.angle = screenAngle >= 0 && screenAngle < 360 ? screenAngle : fixedAtan2(x1 - x0, y1 - y0) + 90;
    ++pointer.placements;
}

String BattleHud::objectiveLine() const {
    const auto bar = [](const TeamBar& b) {
        return b.shown ? String::format("%d%% (%s, frame %d)", b.value, b.localColour ? "local colour" : "other colour",
                                        b.fillFrame)
                       : String("hidden");
    };
    // The temporary strings behind the c_str pointers live until the end of this whole statement;
    // keeping such a pointer for later would leave it dangling.
    String line = String::format("bars %s and %s, objective bar %s, %d pulses started, flags %d%d",
                                 bar(teamBars[0]).c_str(), bar(teamBars[1]).c_str(), bar(objectiveHealthBar).c_str(),
                                 barPulsesStarted, teamFlagA ? 1 : 0, teamFlagB ? 1 : 0);
    if (!objectiveCounters[0].isEmpty()) {
        line = line + String::format(", counters %s-%s", objectiveCounters[0].c_str(), objectiveCounters[1].c_str());
    }
    // Both tests are needed, because after the last wave the panel can still be flagged as shown
    // with its texts emptied.
    if (waveCountdownPanel.shown && !waveCountdownPanel.value.isEmpty()) {
        line = line + String::format(", wave \"%s %s\"", waveCountdownPanel.label.c_str(),
                                     waveCountdownPanel.value.c_str());
    }
    if (nextEventPanel.shown && !nextEventPanel.value.isEmpty()) {
        line = line + String::format(", next event \"%s %s\"", nextEventPanel.label.c_str(), nextEventPanel.value.c_str());
    }
    return line;
}

} // namespace ql
