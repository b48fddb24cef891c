// The battle HUD's two hint lines: a short objective hint on the first line chosen by game mode and
// situation (opening hints for the first 30 s, leading or trailing hints near the end, the carried-item
// counters, the revive countdown of game mode 9), the second line only ever cleared here. A new hint pops
// in and then breathes gently.

#include <algorithm>
#include <cmath>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"

namespace ql {

// The texts laid out ahead for a mode's first hint line: the hints the mode shows, with the super-ready and
// the respawn texts in the modes that revive (their glyphs come up mid-battle). The ball modes add the
// teammate carrier's hint; game mode 29 warms its two count hints, not the one-time start hint; the flag
// mode 16 warms none.
std::vector<const char*> battleHintKeys(int32_t gameMode) {
    switch (gameMode) {
    case 0:
        return {"TID_HUD_HINT_OPENING_0",   "TID_HUD_HINT_LEADING",     "TID_HUD_HINT_TRAILING",
                "TID_HUD_HINT_BOUNTY_MANY", "TID_HUD_HINT_BOUNTY_SOME", "TID_HUD_HINT_BOUNTY_FEW",
                "TID_HUD_HINT_BOUNTY_ONE",  "TID_HUD_HINT_SUPER",       "TID_HUD_HINT_REVIVE"};
    case 2: return {"TID_HUD_HINT_OPENING_2_TEAM0", "TID_HUD_HINT_OPENING_2_TEAM1"};
    case 3:
        return {"TID_HUD_HINT_OPENING_3", "TID_HUD_HINT_OPENING_3_SECOND", "TID_HUD_HINT_GEMS_MANY",
                "TID_HUD_HINT_GEMS_SOME", "TID_HUD_HINT_GEMS_FOUR",        "TID_HUD_HINT_GEMS_THREE",
                "TID_HUD_HINT_LEADING",   "TID_HUD_HINT_TRAILING",         "TID_HUD_HINT_SUPER",
                "TID_HUD_HINT_REVIVE"};
    case 5:
    case 22:
        return {"TID_HUD_HINT_OPENING_5", "TID_HUD_HINT_CARRIER", "TID_HUD_HINT_ALLY_CARRIER", "TID_HUD_HINT_SUPER"};
    case 21: return {"TID_HUD_HINT_OPENING_21", "TID_HUD_HINT_CARRIER", "TID_HUD_HINT_ALLY_CARRIER"};
    case 6: return {"TID_HUD_HINT_OPENING_6", "TID_HUD_HINT_SURVIVE", "TID_HUD_HINT_SUPER"};
    case 9:
        return {"TID_HUD_HINT_OPENING_9", "TID_HUD_HINT_SURVIVE", "TID_HUD_HINT_SUPER", "TID_HUD_HINT_REVIVE"};
    case 10:
    case 18: return {"TID_HUD_HINT_ONE_TEAMMATE", "TID_HUD_HINT_ALONE"};
    case 17: return {"TID_HUD_HINT_OPENING_17"};
    case 23: return {"TID_HUD_HINT_OPENING_23", "TID_HUD_HINT_OWN_HALF", "TID_HUD_HINT_OTHER_HALF"};
    case 8: return {"TID_HUD_HINT_COUNTER", "TID_HUD_HINT_COUNTER_FLAG"};
    case 29: return {"TID_HUD_HINT_COUNT_FIRST", "TID_HUD_HINT_COUNT_MORE"};
    default: return {};
    }
}

namespace {

constexpr float kHintOpeningSeconds = 30.0f;

// Each area object of the current set whose row has a name.
template <typename F>
void forNamedAreaObjects(const ClientBattleState& state, F&& visit) {
    if (state.currentSet == nullptr) {
        return;
    }
    for (const auto& object : state.currentSet->objects) {
        if (object != nullptr && object->kind() == ClientBattleObject::kAreaEffect && object->row != nullptr &&
            !object->row->getName().isEmpty() && object->x != ClientBattleObject::kNotPlaced) {
            visit(*object);
        }
    }
}

} // namespace

void BattleHud::showHint(const String& text, int32_t line) {
    if (line < 0 || line > 1 || hintLines[line] == text) {
        return;
    }
    hintLines[line] = text;
    ++hintsChanged;
    hintPop = kHintPopStart;
    hintBreath = 0.0f;
    hintPopFirst = line == 0;
    hintPopSecond = line == 1;
}

void BattleHud::updateHints(const ClientBattleState& state, const BattleHudFrame& frame, float dt) {
    hintShown = false;
    if (state.battleOutcome != -1 || !frame.introDone) {
        return;
    }
    const int32_t mode = state.gameMode;
    const int32_t local = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
    const int32_t own = state.getTeamScore(local);
    const int32_t enemy = state.getTeamScore(1 - local);
    const int32_t remaining = frame.remainingSeconds;
    const ClientCharacterObject* character = state.getLocalCharacter();
    const bool carrying = character != nullptr && character->carriedCount > 0;
    const bool finalCountdown = mode == 0 && state.leadDeadlineTick != 0;
    const char* leadKey = own > enemy ? "TID_HUD_HINT_LEADING" : "TID_HUD_HINT_TRAILING";

    // A hint on the first line that also clears the second.
    const auto firstOnly = [this](const char* key) {
        showHint(battleHudText(key), 0);
        showHint(String(), 1);
    };
    // The carried-item counter hints of game mode 3.
    const auto gemCounterRule = [&] {
        if (remaining >= 0 && remaining <= 20 && own != enemy) {
            firstOnly(leadKey);
            return;
        }
        const int32_t c = character != nullptr ? character->heldPoints : -1;
        if (c >= 7) firstOnly("TID_HUD_HINT_GEMS_MANY");
        else if (c >= 5) firstOnly("TID_HUD_HINT_GEMS_SOME");
        else if (c == 4) firstOnly("TID_HUD_HINT_GEMS_FOUR");
        else if (c == 3) firstOnly("TID_HUD_HINT_GEMS_THREE");
        else clearHints();
    };
    // An opening hint while its time lasts; false once it has passed.
    const auto opening = [&](const char* key, float until) {
        if (hintTime > until) {
            return false;
        }
        showHint(battleHudText(key), 0);
        return true;
    };

    bool done = false;
    if (frame.hintsOn) {
        switch (mode) {
        case 0:
            if (finalCountdown) {
                showHint(battleHudText(leadKey), 0);
                done = true;
            } else {
                done = opening("TID_HUD_HINT_OPENING_0", kHintOpeningSeconds);
                hintTime += dt;
            }
            break;
        case 2:
            done = opening(local == 1 ? "TID_HUD_HINT_OPENING_2_TEAM1" : "TID_HUD_HINT_OPENING_2_TEAM0", kHintOpeningSeconds);
            hintTime += dt;
            break;
        case 3:
            if (remaining >= 0 && remaining <= 20 && own != enemy) {
                showHint(battleHudText(leadKey), 0);
            } else if (!opening("TID_HUD_HINT_OPENING_3", kHintOpeningSeconds) &&
                       !opening("TID_HUD_HINT_OPENING_3_SECOND", 40.0f)) {
                hintTime += dt;
                gemCounterRule();
            } else {
                hintTime += dt;
            }
            done = true;
            break;
        case 5:
        case 22:
        case 16:
            if (carrying) {
                showHint(battleHudText("TID_HUD_HINT_CARRIER"), 0);
                done = true;
            } else {
                done = opening(mode == 16 ? "TID_HUD_HINT_OPENING_16" : "TID_HUD_HINT_OPENING_5", kHintOpeningSeconds);
            }
            hintTime += dt;
            break;
        case 21:
            // The carried objectives (the carrier kind's characters take their carrier's team, negative while
            // free): one the own team carries shows who carries it; a free one or the other team's the opening
            // hint while its time lasts. The hint time stands still in this mode.
            if (state.currentSet != nullptr) {
                for (const std::unique_ptr<ClientBattleObject>& object : state.currentSet->objects) {
                    if (object == nullptr || object->kind() != ClientBattleObject::kCharacter ||
                        object->rowKind() != kCarrierRowKind) {
                        continue;
                    }
                    const int32_t carriedBy = object->team < 0 ? 0 : object->team + 1;
                    if ((carriedBy == 1 && local == 0) || (carriedBy == 2 && local == 1)) {
                        showHint(battleHudText(carrying ? "TID_HUD_HINT_CARRIER" : "TID_HUD_HINT_ALLY_CARRIER"), 0);
                        done = true;
                    } else if (opening("TID_HUD_HINT_OPENING_21", kHintOpeningSeconds)) {
                        done = true;
                    }
                }
            }
            break;
        case 6:
        case 9:
            if (opening(mode == 6 ? "TID_HUD_HINT_OPENING_6" : "TID_HUD_HINT_OPENING_9", kHintOpeningSeconds) ||
                opening("TID_HUD_HINT_SURVIVE", 60.0f)) {
                done = true;
            } else if (character != nullptr && frame.superReady && frame.deviceBattleKind == 2) {
                showHint(battleHudText("TID_HUD_HINT_SUPER"), 0);
                hintLines[1] = String(); // set directly: no pop
                done = true;
            }
            hintTime += dt;
            break;
        case 17: {
            // Near a named area object the first line clears and the fallback rules follow.
            bool near = false;
            if (character != nullptr && character->x != ClientBattleObject::kNotPlaced) {
                const int64_t r = frame.proximityRadius;
                forNamedAreaObjects(state, [&](const ClientBattleObject& object) {
                    const int64_t dx = static_cast<int64_t>(object.x) - character->x;
                    const int64_t dy = static_cast<int64_t>(object.y) - character->y;
                    near = near || dx * dx + dy * dy <= r * r;
                });
            }
            if (!near && opening("TID_HUD_HINT_OPENING_17", kHintOpeningSeconds)) {
                done = true;
            } else {
                showHint(String(), 0);
            }
            hintTime += dt;
            break;
        }
        case 23: {
            // Which half the named area object is in (1 the upper half; the last one found counts).
            int32_t g = -1;
            const int32_t half = frame.mapHeightUnits / 2;
            forNamedAreaObjects(state, [&](const ClientBattleObject& object) { g = object.y < half ? 1 : 0; });
            if (state.currentSet == nullptr || !state.currentSet->playStarted) {
                showHint(String(), 0);
            } else if (g == local) {
                showHint(battleHudText("TID_HUD_HINT_OWN_HALF"), 0);
            } else if (g < 0) {
                opening("TID_HUD_HINT_OPENING_23", kHintOpeningSeconds);
            } else {
                showHint(battleHudText("TID_HUD_HINT_OTHER_HALF"), 0);
            }
            hintTime += dt;
            done = true;
            break;
        }
        default:
            hintTime += dt;
            break;
        }
    }

    if (!done) {
        if (mode == 29) {
            // The carried counter: each rise holds its hint 5 s; the start hint once while no objective shows.
            const int32_t counter = state.snapshotValue;
            if (hintHold > 0.0f) {
                hintHold -= dt;
            } else if (counter > hintCounter) {
                hintHold = kHintHoldSeconds;
                emitSound("counter_rise");
                firstOnly(counter == 1 ? "TID_HUD_HINT_COUNT_FIRST" : "TID_HUD_HINT_COUNT_MORE");
                hintCounter = counter;
            } else if (state.currentSet != nullptr && state.currentSet->modeValueA == 0 && !hintOnce) {
                hintHold = kHintHoldSeconds;
                emitSound("counter_start");
                firstOnly("TID_HUD_HINT_COUNT_START");
                hintOnce = true;
            } else {
                clearHints();
            }
        } else if (mode == 8) {
            // The counter of the newest snapshot message, shown 5 s after each rise (two texts by its flag).
            const int32_t c = state.snapshotValue;
            const bool flag = state.snapshotFlag;
            if (c > hintCounter) {
                hintHold = kHintHoldSeconds;
                emitSound(flag ? "counter_rise_flag" : "counter_rise");
            }
            hintCounter = c;
            hintHold -= dt;
            if (hintHold > 0.0f) {
                const String text = battleHudText(flag ? "TID_HUD_HINT_COUNTER_FLAG" : "TID_HUD_HINT_COUNTER")
                                        .replace(String("<N>"), String::valueOf(c));
                showHint(text, 0);
                showHint(String(), 1);
            } else {
                hintHold = 0.0f;
                clearHints();
            }
        } else if (mode == 9 || mode == 10 || mode == 18) {
            // Teammates of other players still in (the set lists its characters first): the players' own
            // characters (a selectable row), not what they summon.
            int32_t n = 0;
            if (state.currentSet != nullptr) {
                for (const auto& object : state.currentSet->objects) {
                    if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) {
                        break;
                    }
                    const auto* row = dynamic_cast<const CharacterData*>(object->row);
                    n += object->ownerIndex != state.getLocalPlayerIndex() && object->team == local && row != nullptr &&
                                 row->isIntFieldZero()
                             ? 1
                             : 0;
                }
            }
            if (mode == 9) {
                if (n > 0) {
                    reviveTime = 0.0f;
                    clearHints();
                    reviveArmed = true;
                } else {
                    const bool first = reviveArmed;
                    if (first) {
                        reviveTime = frame.reviveDelay;
                    }
                    reviveTime = std::max(reviveTime - dt, 0.0f);
                    if (reviveTime - 2.0f >= 0.0f) {
                        const int32_t seconds = static_cast<int32_t>(reviveTime - 2.0f + 0.99f);
                        const String text = battleHudText("TID_HUD_HINT_REVIVE").replace(String("<N>"), String::valueOf(seconds));
                        if (first) {
                            showHint(text, 0);
                        } else {
                            hintLines[0] = text;
                        }
                        showHint(String(), 1);
                        hintShown = true;
                    } else {
                        clearHints();
                    }
                    reviveArmed = false;
                }
            } else if (character != nullptr && n == 1) {
                firstOnly("TID_HUD_HINT_ONE_TEAMMATE");
            } else if (character != nullptr && n == 0) {
                firstOnly("TID_HUD_HINT_ALONE");
            } else {
                clearHints();
            }
        } else if (mode == 3 && frame.hintsOn) {
            gemCounterRule();
        } else if (mode == 0 && frame.hintsOn) {
            if (finalCountdown) {
                firstOnly(leadKey);
            } else if (character != nullptr) {
                const int32_t c = character->heldPoints;
                if (c >= 6) firstOnly("TID_HUD_HINT_BOUNTY_MANY");
                else if (c >= 4) firstOnly("TID_HUD_HINT_BOUNTY_SOME");
                else if (c >= 2) firstOnly("TID_HUD_HINT_BOUNTY_FEW");
                else if (c == 1) firstOnly("TID_HUD_HINT_BOUNTY_ONE");
                else clearHints();
            } else {
                clearHints();
            }
        } else {
            clearHints();
        }
    }

    // Two players left in the survival modes: the objective banner and the overtime sound.
    if ((mode == 6 || mode == 9) && state.currentSet != nullptr && state.currentSet->extraCount() == 2) {
        twoLeftTime += dt;
        if (twoLeftTime > 0.5f) {
            if (objectiveBannerTime <= 0.0f) {
                playSoundOnce("overtime", 1);
                startMusic(kOvertimeMusic);
            }
            objectiveBannerTime += dt;
        }
    }
    updateObjectiveBanner(state, frame, dt);

    // The pop (after a 0.18 s delay), then the breathing of the popped line.
    hintPop = std::max(hintPop - dt, 0.0f);
    if (hintPop > 1.0f) {
        return;
    }
    // The shared pulse: twice the size as the pop starts (after its 0.18 s delay), back to 1 within 0.5 s.
    const float scale = 1.0f + pulseOf(hintPop);
    if (hintPopFirst) {
        hintLineScale[0] = scale;
        hintLineVisible[0] = !hintShown || character != nullptr;
    }
    if (hintPopSecond) {
        hintLineScale[1] = scale;
        hintLineVisible[1] = true;
    }
    if (scale == 1.0f) {
        hintBreath += dt;
        const float breath = (std::sin(8.0f * hintBreath) + 1.0f) * 0.015f + 1.0f;
        hintLineScale[hintPopSecond ? 1 : 0] = breath;
    }
}

void BattleHud::startMusic(const char* name) {
    musicStarted.push_back(String(name));
    if (playMusic) {
        playMusic(name);
    }
}

void BattleHud::updateObjectiveBanner(const ClientBattleState& state, const BattleHudFrame& frame, float dt) {
    const int32_t mode = state.gameMode;
    const auto runBanner = [&] {
        if (objectiveBannerTime > 0.0f) {
            objectiveBannerTime += dt;
            if (objectiveBannerTime >= 5.0f) {
                objectiveBannerTime = 0.0f;
            }
        }
    };
    if (mode == 10 || mode == 18) {
        // A new wave: wave 3 brings the overtime sound and music, waves 1 and 2 their own sound.
        const int32_t w = frame.waveIndex;
        if (w > lastWave) {
            if (objectiveBannerTime <= 0.0f) {
                if (w == 3) {
                    emitSound("overtime");
                    startMusic(kOvertimeMusic);
                } else if (w == 1 || w == 2) {
                    emitSound("wave_start");
                }
            }
            objectiveBannerTime = 0.01f;
            ++objectiveBannersStarted;
        } else {
            runBanner();
        }
        lastWave = w;
        return;
    }
    if (mode != 11) {
        return;
    }
    const ObjectSet* set = state.currentSet.get();
    if (objectiveBannerTime <= 0.0f && set != nullptr) {
        const int32_t local = state.getLocalTeam() == 1 ? 1 : 0;
        const int32_t own = set->teamObjectiveCount(local);
        const int32_t enemy = set->teamObjectiveCount(1 - local);
        // A side whose count grew starts the banner with its own sound; event 0 is the own team, 1 the enemy.
        const auto countSide = [&](int32_t count, int32_t& last, int32_t event, const char* sound) {
            if (count > last) {
                emitSound(sound);
                objectiveBannerTime = 0.01f;
                ++objectiveBannersStarted;
                objectiveEvent = event;
                objectiveEventValue = count;
            }
            last = count;
        };
        countSide(own, ownObjectiveCount, 0, "objective_own");
        countSide(enemy, enemyObjectiveCount, 1, "objective_other");
        // The battle's final phase begins: the third event, without a sound of its own.
        if (set->objectiveFlag && !lastObjectiveFlag) {
            objectiveBannerTime = 0.01f;
            ++objectiveBannersStarted;
            ++finalPhaseBanners;
            objectiveEvent = 2;
        }
        lastObjectiveFlag = set->objectiveFlag;
        return;
    }
    runBanner(); // a flag or a count that changes meanwhile starts its banner once this one has ended
}

} // namespace ql
