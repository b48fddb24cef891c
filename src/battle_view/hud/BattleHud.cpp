/*
 * Works out what the battle HUD shows in each frame from the battle state and a BattleHudFrame,
 * and leaves the result in plain fields: panel values, texts, colours, scales and frame numbers.
 * Score rises become a queue of announcements; one clock times the front entry, which then moves
 * to a history that streaks are counted from. Kills go to one of two feeds, chosen by the victim's
 * team. Sounds and voices leave through optional callbacks. The order inside update matters,
 * because the centre message is built last and reads the queue, clock and mode row prepared before
 * it.
 */
#include "battle_view/hud/BattleHud.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/ObjectRow.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/GameModeSets.h"
#include "battle_view/state/IntroPanel.h"
#include "core/Easing.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table48Data.h"
#include "ui/ClipInit.h"

namespace ql {

namespace {

constexpr float kHudPi = 3.14159265f;

// The localized message with <NAME> and <N> replaced.
String hudMessage(const char* key, const String& name, int32_t number) {
    return battleHudText(key).replace(String("<NAME>"), name).replace(String("<N>"), String::valueOf(number));
}

// Modes whose team panels get a flag marker and a state frame. In the other modes updatePanels
// does not touch those two fields, so they keep their earlier values.
bool hudHasStateClip(int32_t mode) {
    switch (mode) {
    case 3: case 5: case 15: case 16: case 22: case 23: return true;
    default: return false;
    }
}

} // namespace

// Maps a timer running from 1 down to 0 to a pulse that is over at the halfway point. At x = 1
// held is 0 and the easing gets 1, the full pulse; at 0.75 it gets 0.5; from 0.5 down held stays
// at 0.5 and the easing gets 0. Values outside 0 to 1 are absorbed by the clamps.
float BattleHud::pulseOf(float x) {
    const float held = std::min(std::max(1.0f - x, 0.0f), 0.5f);
    return easing(EasingKind::Exponential).easeIn((0.5f - held) * 2.0f, 0.0f, 1.0f, 1.0f);
}

// Takes no fallback text, unlike the localizedTextOr calls used for other lines here.
String battleHudText(const char* key) {
    const String wanted(key);
    return *localize(wanted);
}

// Lists the message keys that the plain and the mode 17 announcements can use. The first two are
// present in every case; mode 17 adds five fixed keys, other modes add four from the row. Without
// a row the plain own and other keys appear twice, so callers must accept duplicates. The streak
// and target keys of kinds 25 and 28 are not listed.
std::vector<String> battleScoreMessageKeys(int32_t gameMode, const Table48Data* modeRow) {
    std::vector<String> keys = {String("TID_HUD_ANNOUNCE_OWN"), String("TID_HUD_ANNOUNCE_OTHER")};
    if (gameMode == 17) {
        for (const char* key : {"TID_HUD_ANNOUNCE_TIED", "TID_HUD_ANNOUNCE_LEADING", "TID_HUD_ANNOUNCE_TRAILING",
                                "TID_HUD_ANNOUNCE_OWN_TEAM", "TID_HUD_ANNOUNCE_OTHER_TEAM"}) {
            keys.emplace_back(key);
        }
        return keys;
    }
    // The same choice as the message itself: the row's key, else the plain one.
    auto rowKey = [&](const String& (Table48Data::*get)() const, const char* plain) {
        // The getter returns a reference, so this address points at the row's own string and no
        // copy is made until push_back.
        const String* key = modeRow != nullptr ? &(modeRow->*get)() : nullptr;
        keys.push_back(key != nullptr && !key->isEmpty() ? *key : String(plain));
    };
    rowKey(&Table48Data::getOwnScoreText, "TID_HUD_ANNOUNCE_OWN");
    rowKey(&Table48Data::getOtherScoreText, "TID_HUD_ANNOUNCE_OTHER");
    rowKey(&Table48Data::getVictoryText, "TID_HUD_ANNOUNCE_OWN_FINAL");
    rowKey(&Table48Data::getDefeatText, "TID_HUD_ANNOUNCE_OTHER_FINAL");
    return keys;
}

String finalCountdownTitleText() { return localizedTextOr("TID_HUD_FINAL_COUNTDOWN_TITLE", "Final countdown"); }

String finalCountdownSideText(bool ownLeads) {
    return ownLeads ? localizedTextOr("TID_HUD_SIDE_OWN", "Your team") : localizedTextOr("TID_HUD_SIDE_OTHER", "Enemy team");
}

// Fills only the fields that follow from the battle state; the rest, such as muted, bannerTime and
// endedByScore, keep their defaults until the caller sets them. Without a countdown end tick above
// 0, remainingSeconds keeps its default too, and the readers take a negative value as unknown.
BattleHudFrame BattleHudFrame::of(const ClientBattleState& state, bool introDone) {
    BattleHudFrame frame;
    frame.introDone = introDone;
    if (const int32_t end = state.countdownEndTick(); end > 0) {
        // Widened to 64 bits before the subtraction and the later multiplication, so large ticks
        // cannot overflow. A deadline already passed gives 0, not a negative time, which would
        // read as unknown.
        const int64_t ticks = std::max<int64_t>(0, static_cast<int64_t>(end) - state.getDisplayTick());
        // Rounds up: 1 ms left gives (1 + 999) / 1000 = 1 and 1001 ms gives 2. So 0 appears only
        // when no ticks are left, which updateCentreMessage relies on to recognise the end.
        frame.remainingSeconds = static_cast<int32_t>((ticks * ClientBattleState::kTickMs + 999) / 1000);
    }
    const int64_t shownTick = state.decodedEarlierTick >= 0 ? state.decodedEarlierTick : state.getDisplayTick();
    // Elapsed time rounds down, unlike the remaining time above, and a negative tick counts as 0.
    frame.elapsedSeconds = static_cast<int32_t>(std::max<int64_t>(shownTick, 0) * ClientBattleState::kTickMs / 1000);
    frame.startOffsetTicks = state.gameMode == 12 || state.gameMode == 13 ? 108 : 182;
    // The battle's mode row: its kind tells the announcements apart, its Int3 is the target.
    if (const Table48Data* row = state.getModeRow()) {
        frame.modeRow = row;
        frame.modeKind = row->getGameMode();
        // A negative target becomes 0, which the score bar treats as having no target and the race
        // fill as no progress.
        frame.targetScore = std::max(row->getInt3(), 0);
    }
    return frame;
}

// Readiness comes from one of two sources. Without character data, or when its int field is zero,
// the owning player's entry decides and a missing entry means not ready. Otherwise the second
// ability slot must be present and its attack ready.
bool superReadyTest(const ClientBattleState& state, const ClientCharacterObject& character) {
    const ObjectRow* row = character.objectRow;
    const auto* data = row != nullptr ? dynamic_cast<const CharacterData*>(row->data) : nullptr;
    if (data == nullptr || data->isIntFieldZero()) {
        const BattlePlayerEntry* entry = state.player(character.ownerIndex);
        return entry != nullptr && entry->superReady;
    }
    // row cannot be null here, because data was read through it and a null data has already
    // returned.
    return row->abilities[1].present() && character.isAttackReady(&row->abilities[1]);
}

// Tells update whether to collect in this frame. Modes 5, 22 and 23 need a set that exists and has
// not started playing; the other score event modes collect even without a set. While this is
// false, the HUD leaves the players' displayedScore alone.
bool collectsScoreEvents(const ClientBattleState& state) {
    if (!BattleScreen::isScoreEventMode(state.gameMode)) {
        return false;
    }
    // The team-objective modes announce the scores of the set before it runs only.
    const bool untilTheSetRuns = state.gameMode == 5 || state.gameMode == 22 || state.gameMode == 23;
    return !untilTheSetRuns || (state.currentSet != nullptr && !state.currentSet->playStarted);
}

BattleHud::BattleHud() = default;

// Runs one frame. The team and mode row come first because later steps read them, collection
// precedes runAnnouncement so that a new event can start at once, and announcedScores_ is
// refreshed before runAnnouncement may pass it on. updatePanels comes last, since it builds the
// centre text from the queue and clock and may end an announcement itself.
void BattleHud::update(const ClientBattleState& state, const BattleHudFrame& frame, float dt) {
    // An unset local team, which is negative, counts as team 0, so 1 - localTeam_ below is a valid
    // index for the other side.
    localTeam_ = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
    modeRow_ = frame.modeRow;
    if (collectsScoreEvents(state)) {
        collectScoreEvents(state);
    }
    announcedScores_[0] = state.getTeamScore(localTeam_);
    announcedScores_[1] = state.getTeamScore(1 - localTeam_);
    runAnnouncement(dt);
    updateKillFeed(state, frame, dt);
    updateHints(state, frame, dt);
    updateTeamFlags(state);
    updateScoreRace(state, frame);
    updateRoundMarkers(state, frame);
    updateTeamBars(state, frame);
    updateBarPulses(state, dt);
    updateCounters(state, dt);
    updateModeCounters(state, frame);
    updatePanels(state, frame, dt);
}

// Plays a sound at most once until its slot's flag is cleared. The announcement text is rebuilt in
// each frame it is shown, so without the flag its sound would start again every time.
// runAnnouncement clears slot 0 when an entry ends; a slot outside 0 to 2 is ignored.
void BattleHud::playSoundOnce(const char* name, int32_t slot) {
    if (slot < 0 || slot > 2 || soundPlayedFlags[slot]) {
        return;
    }
    soundPlayedFlags[slot] = true;
    emitSound(name);
}

void BattleHud::emitSound(const char* name) {
    // The name is recorded even when no playSound callback is set, so soundLine counts requests
    // and not sounds really heard.
    soundsPlayed.push_back(String(name));
    if (playSound) {
        playSound(name);
    }
}

// Turns each rise of a player's score over its displayed score into one queued event carrying the
// difference: shown 3 and score 5 give an event of 2 points. The return value is the state's
// player count, not the number of events.
int32_t BattleHud::collectScoreEvents(const ClientBattleState& state) {
    const int32_t count = state.getPlayerCount();
    if (!BattleScreen::isScoreEventMode(state.gameMode)) {
        return count; // a mode without score announcements leaves the shown scores alone too
    }
    // The entries' shown scores are the HUD's to move (the state only sets an unset one, and every one while
    // the snapshots stall); a score first seen (a battle joined while running) is no event.
    const int32_t held = std::min(count, static_cast<int32_t>(state.players.size()));
    for (int32_t index = 0; index < held; ++index) {
        BattlePlayerEntry* player = state.players[static_cast<size_t>(index)].get();
        if (player == nullptr) {
            continue;
        }
        const int32_t shown = player->displayedScore;
        if (shown >= 0 && shown < player->score) {
            // A bot's name is a text key: the announcement shows its text through the player-name format.
            const String name = isLocalizationKeyName(player->name) ? formatPlayerName(*localize(player->name)) : player->name;
            scoreEvents.push_back({name, player->team, player->score - shown, state.getDisplayTick(), index});
            // The first event of a quiet spell starts its announcement in the frame it was collected.
            if (announcementTime <= 0.0f) {
                announcementTime = kAnnouncementStart;
                ++announcementsShown;
            }
        }
        // Runs for falls and first sightings as well, so these are taken over silently and only a
        // later rise counts as an event. Without it the same rise would be queued again in the
        // next frame.
        player->displayedScore = player->score;
    }
    return count;
}

// Advances the clock of the announcement at the front of scoreEvents. The entry stays in the queue
// while it is shown, because buildAnnouncementText reads it there, and is moved to the history
// only when its time is up.
void BattleHud::runAnnouncement(float dt) {
    // The next waiting entry's announcement starts; none runs while none waits.
    const auto startNext = [this] {
        announcementTime = scoreEvents.empty() ? 0.0f : kAnnouncementRunning;
        announcementsShown += scoreEvents.empty() ? 0 : 1;
    };
    if (announcementTime < kAnnouncementRunning) {
        // Entries queued by other means than the frame's collection wait for the next frame.
        if (!scoreEvents.empty()) {
            startNext();
        }
        // A start made here does not also consume dt; the clock first advances in the next frame.
        return;
    }
    const float before = announcementTime;
    announcementTime += dt;
    // Compares the clock before and after the step, so passing the 1 s mark fires once per
    // announcement however long the frame was. arenaScoreShows counts the moment even when no
    // callback is set.
    if (before < 1.0f && announcementTime >= 1.0f) {
        ++arenaScoreShows;
        if (showArenaScores) {
            showArenaScores(announcedScores_[0], announcedScores_[1]);
        }
    }
    if (announcementTime >= kAnnouncementSeconds) {
        if (!scoreEvents.empty()) {
            // The history is what the streak counts are taken from, so the entry must be copied
            // before the erase destroys it.
            scoreEventHistory.push_back(scoreEvents.front());
            scoreEvents.erase(scoreEvents.begin());
        }
        // Frees the announcement slot so that the next entry can play its own sound.
        soundPlayedFlags[0] = false;
        startNext(); // the next waiting entry follows at once
    }
}

// Picks the text for the current announcement, writes its colour and requests its sound. Kind 17
// names only the team or the standing, kinds 25 and 28 look for streaks and closeness to the
// target, and the rest use the mode row's message or the plain one. An empty result means there is
// nothing to say, and updateCentreMessage then ends the announcement early.
String BattleHud::buildAnnouncementText(const ClientBattleState& state, int32_t modeKind, int32_t targetScore,
                                        bool summary, uint32_t& colour, const Table48Data* modeRow) {
    if (modeRow == nullptr) {
        modeRow = modeRow_;
    }
    // A sound the mode row names (nothing for an empty cell or without a row).
    const auto rowSound = [&](const String& (Table48Data::*column)() const, int32_t slot) {
        if (modeRow != nullptr && !(modeRow->*column)().isEmpty()) {
            playSoundOnce((modeRow->*column)().c_str(), slot);
        }
    };
    ScoreAnnouncement empty;
    empty.name = String();
    empty.team = 0;
    // A summary speaks of the newest event, a normal announcement of the front one. With an empty
    // queue a blank entry for team 0 is used. The reference points into scoreEvents, so the queue
    // must not change before the text is finished.
    const ScoreAnnouncement& entry = scoreEvents.empty() ? empty : summary ? scoreEvents.back() : scoreEvents.front();
    const int32_t local = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
    const bool ownEntry = entry.team == local;
    const int32_t own = state.getTeamScore(local);
    const int32_t enemy = state.getTeamScore(1 - local);

    if (modeKind == 17) {
        // In a summary this colour still follows the team of the last event, not the team in the
        // lead; only a tie replaces it.
        colour = ownEntry ? 0x99000055u : 0x99660000u;
        if (summary) {
            if (own == enemy) {
                colour = 0x99000000u;
                return battleHudText("TID_HUD_ANNOUNCE_TIED");
            }
            return battleHudText(own > enemy ? "TID_HUD_ANNOUNCE_LEADING" : "TID_HUD_ANNOUNCE_TRAILING");
        }
        return battleHudText(ownEntry ? "TID_HUD_ANNOUNCE_OWN_TEAM" : "TID_HUD_ANNOUNCE_OTHER_TEAM");
    }

    if (modeKind == 25 || modeKind == 28) {
        const bool teamScores = countsTeamScores(state.gameMode);
        // e is the score of the event's team and f that of its strongest opponent: the other
        // team's total where team scores count, else the highest single score among players of
        // other teams.
        int32_t e = state.getTeamScore(entry.team);
        int32_t f = 0;
        if (teamScores) {
            f = state.getTeamScore(entry.team == 0 ? 1 : 0);
        } else {
            for (const std::unique_ptr<BattlePlayerEntry>& player : state.players) {
                if (player != nullptr && player->team != entry.team) {
                    f = std::max(f, player->score);
                }
            }
        }
        if (!summary) {
            // The shown scores lag behind the queue: the points still waiting are not counted yet.
            for (size_t i = 1; i < scoreEvents.size(); ++i) {
                (scoreEvents[i].team == entry.team ? e : f) -= scoreEvents[i].points;
            }
        }
        if (summary) {
            const int32_t mine = ownEntry ? e : f;
            const int32_t theirs = ownEntry ? f : e;
            if (mine > theirs) {
                rowSound(&Table48Data::getVictorySound, 2);
                colour = 0x99000099u;
                return battleHudText("TID_HUD_ANNOUNCE_LEADING");
            }
            if (mine < theirs) {
                rowSound(&Table48Data::getDefeatSound, 2);
                colour = 0x99990000u;
                return battleHudText("TID_HUD_ANNOUNCE_TRAILING");
            }
            colour = 0x99000000u;
            return battleHudText("TID_HUD_ANNOUNCE_TIED");
        }
        colour = ownEntry ? 0x99000099u : 0x99990000u;
        const int32_t now = state.getDisplayTick();
        int32_t s3 = 0;
        int32_t s6 = 0;
        int32_t s9 = 0;
        // Counts this player's earlier announcements, not their points, in three nested windows.
        // An event of tick 100 counts in s3 while now is below 160, in s6 below 220 and in s9
        // below 280, so a recent one is in all three.
        for (const ScoreAnnouncement& shown : scoreEventHistory) {
            if (shown.playerIndex != entry.playerIndex) {
                continue;
            }
            s3 += shown.tick + 60 > now ? 1 : 0;
            s6 += shown.tick + 120 > now ? 1 : 0;
            s9 += shown.tick + 180 > now ? 1 : 0;
        }
        const int32_t points = entry.points;
        const int32_t t = targetScore;
        const char* key = nullptr;
        const char* sound = nullptr;
        // The order of the tests is the priority: streaks win over the target messages. Streak
        // tests need an exact sum, so one point with three recent entries makes 4, while a fifth
        // score falls through to the later tests. For a one-point event with target 10, team score
        // 6 gives (6 - 10) + 3 + 1 = 0 and matches i = 0, if f is below 6; team score 9 gives the
        // one-from-target message if f is below 9.
        for (int32_t i = 0; i < points; ++i) {
            if (points + s9 == 4) {
                key = "TID_HUD_STREAK_FOUR", sound = "streak_four";
            } else if (points + s6 == 3) {
                key = teamScores ? "TID_HUD_STREAK_THREE_TEAM" : "TID_HUD_STREAK_THREE", sound = "streak_three";
            } else if (points + s3 == 2) {
                key = "TID_HUD_STREAK_TWO", sound = "streak_two";
            } else if (f < 1 && e - 2 + points == i) {
                key = "TID_HUD_FIRST_SCORE", sound = "first_score";
            } else if (f < t - 4 && (e - t) + 3 + points == i) {
                key = ownEntry ? "TID_HUD_FOUR_FROM_TARGET_OWN" : "TID_HUD_FOUR_FROM_TARGET_OTHER", sound = "near_target";
            } else if (f < t - 1 && e == t - 1) {
                key = ownEntry ? "TID_HUD_ONE_FROM_TARGET_OWN" : "TID_HUD_ONE_FROM_TARGET_OTHER", sound = "match_point";
            }
        }
        if (key == nullptr) {
            return String();
        }
        // Slot 0 limits this to one sound per announcement, although the text is built again in
        // each frame.
        playSoundOnce(sound, 0);
        return hudMessage(key, entry.name, points);
    }

    colour = 0x99000000u;
    const char* key = ownEntry ? (summary ? "TID_HUD_ANNOUNCE_OWN_FINAL" : "TID_HUD_ANNOUNCE_OWN")
                               : (summary ? "TID_HUD_ANNOUNCE_OTHER_FINAL" : "TID_HUD_ANNOUNCE_OTHER");
    // The mode row's message of the case, when it gives one.
    if (modeRow != nullptr) {
        const String& rowKey = ownEntry ? (summary ? modeRow->getVictoryText() : modeRow->getOwnScoreText())
                                        : (summary ? modeRow->getDefeatText() : modeRow->getOtherScoreText());
        if (!rowKey.isEmpty()) {
            // rowKey refers to the string inside the row, so this pointer stays valid after the
            // block. Holding a copy there instead would leave key dangling when hudMessage reads
            // it.
            key = rowKey.c_str();
        }
    }
    // Summary sounds use slot 2 and normal ones slot 0, so a score sound already played does not
    // block the victory or defeat sound.
    if (summary) {
        rowSound(ownEntry ? &Table48Data::getVictorySound : &Table48Data::getDefeatSound, 2);
    } else {
        rowSound(ownEntry ? &Table48Data::getOwnScoreSound : &Table48Data::getOtherScoreSound, 0);
    }
    return hudMessage(key, entry.name, entry.points);
}

// Adds new kills to the feeds, asks for the local player's voices, refreshes the character names
// and then advances both feeds. The names are refreshed before the feeds update because the feeds
// receive them through the context.
void BattleHud::updateKillFeed(const ClientBattleState& state, const BattleHudFrame& frame, float dt) {
    const int32_t tick = state.getTick();
    // Several frames can fall within one tick while the kill lists stay the same; without this
    // test each of those frames would add the same kills again.
    if (tick > lastKillEventTick) {
        const int32_t local = state.getLocalTeam();
        for (const std::unique_ptr<BattlePlayerEntry>& player : state.players) {
            if (player == nullptr) {
                continue;
            }
            for (const auto& [victimIndex, kind] : player->killList) {
                KillFeedEntry entry;
                // A negative kind means that no player is credited. The killer is then -1, which
                // also keeps such an entry from triggering the kill voice below.
                entry.killer = kind < 0 ? -1 : player->index;
                entry.victim = victimIndex;
                entry.value = kind;
                // Only a victim found on the local team goes to ownDeathFeed; a victim without a
                // player entry goes to teamKillFeed.
                const BattlePlayerEntry* victim = state.player(victimIndex);
                (victim != nullptr && victim->team == local ? ownDeathFeed : teamKillFeed).add(entry);
                ++killEntriesAdded;
                // The local player's kill: its character's kill voice after 800 to 1100 ms.
                if (entry.killer >= 0 && entry.killer == state.getLocalPlayerIndex() && player->present &&
                    (!scheduleVoice || scheduleVoice(kKillVoiceSound, 800, 1100))) {
                    ++killVoicesScheduled;
                }
            }
        }
        lastKillEventTick = tick;
    }
    // The set's voice flag: the local character's second voice, at once.
    if (ObjectSet* set = state.currentSet.get(); set != nullptr && set->voiceFlag && state.battleType != 5) {
        const BattlePlayerEntry* local = state.player(state.getLocalPlayerIndex());
        if (local != nullptr && local->present) {
            ++secondVoicesAsked;
            if (scheduleVoice) {
                scheduleVoice(kSecondVoiceSound, 0, 0); // the sound system counts what it took
            }
            set->voiceFlag = false;
        }
    }
    // The players' characters as the shown set has them; a player without an object keeps its last one.
    lastCharacterNames.resize(static_cast<size_t>(std::max(state.getPlayerCount(), 0)));
    for (int32_t i = 0; i < state.getPlayerCount(); ++i) {
        const BattlePlayerEntry* entry = state.player(i);
        const ClientBattleObject* object = entry != nullptr && entry->controlledObjectId != 0 && state.currentSet != nullptr
                                               ? state.currentSet->find(entry->controlledObjectId)
                                               : nullptr;
        if (object != nullptr && object->getData() != nullptr && entry->index >= 0 &&
            entry->index < static_cast<int32_t>(lastCharacterNames.size())) {
            lastCharacterNames[static_cast<size_t>(entry->index)] = object->getData()->getName();
        }
    }
    // Without a controlled object in the snapshot, a player's main character (class 0) names it.
    if (state.currentSet != nullptr) {
        // This pass runs after the one above and overwrites it, so a class 0 character in the set
        // decides its owner's name even when the controlled object gave another. With several for
        // one owner, the last in the list counts.
        for (const auto& object : state.currentSet->objects) {
            const ClientCharacterObject* character = object != nullptr ? asCharacter(object.get()) : nullptr;
            if (character != nullptr && character->characterClass() == 0 && character->getData() != nullptr &&
                character->ownerIndex >= 0 && character->ownerIndex < static_cast<int32_t>(lastCharacterNames.size())) {
                lastCharacterNames[static_cast<size_t>(character->ownerIndex)] = character->getData()->getName();
            }
        }
    }
    // The context holds pointers to the name list, the state and the colour array. All of them
    // outlive the two update calls at the end, and the context itself lasts only for this call.
    KillFeedContext context;
    context.characterNames = &lastCharacterNames;
    context.state = &state;
    context.gameMode = state.gameMode;
    context.localTeam = state.getLocalTeam();
    // The settings row: kill values hidden in mode 9, and the five relative-team colours when it has all five.
    context.hideValuesInMode9 = !isTable9FlagClear(Table09Setting::KillValuesHiddenInMode9);
    const Array<int32_t>& colours = table9IntList(Table09Setting::RelativeTeamColours);
    settingsColours = colours.count() >= 5;
    if (settingsColours) {
        for (int32_t i = 0; i < 5; ++i) {
            // The mask drops the top byte and keeps the lower 24 bits. With fewer than five
            // colours the context keeps its default, and killBannerLine reports that through
            // settingsColours.
            relativeColours[i] = static_cast<uint32_t>(colours[i]) & 0xFFFFFFu;
        }
        context.relativeColours = relativeColours;
    }
    context.muted = frame.muted;
    context.playKillSound = [this](bool fromLeft) { emitSound(fromLeft ? "kill_enemy" : "kill_ally"); };
    teamKillFeed.update(dt, context);
    ownDeathFeed.update(dt, context);
}

// Fills both score panels, the area panel and then the centre message. Side 0 is the local team
// and side 1 the other. The lead is taken from the raw scores, so in mode 15, where values are cut
// to whole millions, two panels can show the same number while one leads: 2500000 and 2100000 both
// show 2.
void BattleHud::updatePanels(const ClientBattleState& state, const BattleHudFrame& frame, float dt) {
    const int32_t mode = state.gameMode;
    const int32_t local = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
    const int32_t own = state.getTeamScore(local);
    const int32_t enemy = state.getTeamScore(1 - local);
    const int32_t remaining = frame.remainingSeconds;
    for (int32_t side = 0; side < 2; ++side) {
        TeamScorePanel& panel = panels[side];
        const int32_t team = side == 0 ? local : 1 - local;
        int32_t v = side == 0 ? own : enemy;
        if (mode == 15) {
            v /= 1000000;
        }
        panel.value = v;
        panel.leads = side == 0 ? own > enemy : enemy > own;
        panel.valueText = String::valueOf(v);
        panel.valueBoxY = mode == 18 ? 70.0f : 0.0f;
        // These modes show a count from the set in both panels; panel.value still holds the score
        // and drives the bar and the pulse.
        if ((mode == 6 || mode == 9) && state.currentSet != nullptr) {
            panel.valueText = battleHudText(mode == 6 ? "TID_HUD_PLAYERS_LEFT" : "TID_HUD_TEAMS_LEFT")
                                  .replace(String("<N>"), String::valueOf(state.currentSet->extraCount()));
        }
        if (hudHasStateClip(mode)) {
            panel.flagMarker = state.teamHasFlaggedPlayer(team);
            // On equal scores the side with the flagged player counts as ahead. The frame is then
            // 1, or 2 with 0 to 15 seconds left; an unknown, negative time stays at 1. Mode 15
            // keeps frame 0.
            const bool ahead = panel.leads || (own == enemy && panel.flagMarker);
            panel.stateFrame = mode == 15 ? 0 : ahead ? (remaining >= 0 && remaining < 16 ? 2 : 1) : 0;
        }
        // The score bar toward the target (the mode's first tuning value in mode 0).
        const int32_t target = mode == 0 ? state.modeTuningA : frame.targetScore;
        // The score is capped at the target, so passing it stays on the last frame; a target of 0
        // or less gives frame 0 and avoids the division. Half the target gives half of
        // kScoreBarFrames - 1, rounded down.
        const int32_t barFrame = target > 0 ? std::min(v, target) * (kScoreBarFrames - 1) / target : 0;
        if (barFrame != panel.scoreBarFrame) {
            // A rise plays the bar forward to its new frame; a fall stops it there.
            panel.scoreBarPlaying = barFrame > panel.scoreBarFrame;
            panel.scoreBarFrame = barFrame;
        }
        // The value pulses after a rise; a fall stops it.
        if (v > panel.lastValue) {
            // The pulse counts down from pi, so its sine swells from 0 to 1 and returns to 0.
            panel.pulse = kHudPi;
        } else if (v < panel.lastValue) {
            panel.pulse = 0.0f;
        }
        panel.lastValue = v;
        if (mode == 0) {
            // At 10 per second the pulse lasts about 0.31 s, with a peak scale of 1.3 and a peak
            // additive value of 200.
            panel.pulse = std::max(panel.pulse - 10.0f * dt, 0.0f);
            panel.valueScale = 1.0f + 0.3f * std::sin(panel.pulse);
            panel.additive = static_cast<int32_t>(200.0f * std::sin(panel.pulse));
        } else {
            // At 4 per second the pulse lasts about 0.79 s. The scale begins near 3 and falls to
            // 1, and the additive value is capped because (3 - 1) * 130 = 260 would pass 255. A
            // pulse of 0 gives x = 1 and a scale of 1.
            panel.pulse = std::max(panel.pulse - 4.0f * dt, 0.0f);
            const float x = std::clamp((kHudPi - panel.pulse) / kHudPi, 0.0f, 1.0f);
            panel.valueScale = 1.0f + 2.0f * easing(EasingKind::Exponential).easeIn(1.0f - x, 0.0f, 1.0f, 1.0f);
            panel.additive = std::min(static_cast<int32_t>((panel.valueScale - 1.0f) * 130.0f), 255);
        }
    }

    areaPanelShown = mode == 18 && frame.tileCount > 0 && state.currentSet != nullptr;
    if (areaPanelShown) {
        // The text rounds up and the bar rounds down. With 1 of 300 tiles left share is 100: the
        // text gets (100 + 299) / 300 = 1 percent, while the bar gets 100 - 0, limited to its last
        // frame. So the text reaches 0 only when no area is left. The tileCount test above keeps
        // both divisions from a zero divisor.
        const int64_t r = std::max(state.currentSet->remainingArea, 0);
        const int64_t share = r * 100;
        areaPanelText = localizedTextOr("TID_HUD_BAR_VALUE", "<N>%")
                            .replace(String("<N>"), String::valueOf(static_cast<int32_t>((share + frame.tileCount - 1) / frame.tileCount)));
        areaBarFrame = static_cast<int32_t>(std::clamp<int64_t>(100 - share / frame.tileCount, 0, kAreaBarFrames - 1));
    }

    // The centre message: the final countdown of mode 0, else the running announcement, else the objective
    // banner, the time left or the end of the battle.
    centreVisible = true;
    centreColour = 0x99000000u;
    const int32_t modeCounter = mode == 0 ? state.leadDeadlineTick : 0;
    centreCountdown = modeCounter != 0;
    // While the countdown runs, the function returns here, so no announcement text is built and no
    // announcement sound is asked for, although runAnnouncement keeps the queue moving.
    if (modeCounter != 0) {
        updateFinalCountdown(state, modeCounter, own, enemy, dt);
        return;
    }
    // Cleared so that a later countdown stays without text until its own first pulse. The title,
    // side text, markup and font size are reset as well, since the countdown or a banner of the
    // last frame may have left them set.
    finalCountdownVoiced = false;
    centreTitle = String();
    centreSideText = String();
    centreMarkup = true;
    centreFontSize = 0;
    updateCentreMessage(state, frame);
}

// Drives the countdown toward the lead deadline. The pulse, the voice and the stored second are
// handled before the leader is checked, so they go on during a tie; only the text needs a leader.
void BattleHud::updateFinalCountdown(const ClientBattleState& state, int32_t modeCounter, int32_t own, int32_t enemy,
                                     float dt) {
    // Ticks count as 50 ms and the countdown ends 100 ms before the deadline. With 44 ticks left
    // ms is 2100, tenths is 1 and s is 3; with 43 it is 2050, tenths is 0 and s is 2.
    const int64_t left = (static_cast<int64_t>(modeCounter) - state.getTick()) * 50 - 100;
    const int32_t ms = static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
    const int32_t tenths = (ms / 100) % 10;
    const int32_t s = ms / 1000 + (tenths > 0 ? 1 : 0);
    // Each whole second from 16 down pulses once, and from 15 to 1 speaks its number.
    if (s == lastFinalSeconds - 1 && s <= state.modeTuningB - 2) {
        if (ms >= 1000 && ms < 16000) {
            const int32_t spoken = std::clamp(ms / 1000, 0, 15);
            emitSound(String::format("countdown_%d", spoken).c_str());
            emitSound("battle_timer_tick"); // the timer's tick follows each number
            ++countdownVoices;
        }
        finalPulse = 1.0f;
        finalCountdownVoiced = true;
    }
    // Stored after the comparison above, which needs the value of the previous frame.
    lastFinalSeconds = s;
    finalPulse = std::max(finalPulse - dt, 0.0f);
    // Only the leading side's panel goes on; the other hides its lead marker (both at a tie).
    const int32_t leading = own > enemy ? 0 : enemy > own ? 1 : -1;
    for (int32_t side = 0; side < 2; ++side) {
        panels[side].leadMarker = side == leading;
    }
    // The deadline tick identifies a countdown: a changed one restarts the panel, while the same
    // one continues it.
    if (modeCounter != lastFinalTick) {
        ++messagePanelRestarts; // a new countdown: the panel plays once from its first frame
        lastFinalTick = modeCounter;
    }
    // A tie leaves the centre message, scale, title and side text as the last frame had them.
    if (leading < 0) {
        return;
    }
    centreMessage = !finalCountdownVoiced ? String()
                  : s == 0              ? battleHudText("TID_HUD_ENDED")
                  : s < 16 ? battleHudText("TID_HUD_FINAL_COUNTDOWN")
                                 .replace(String("<S>"), String::valueOf(s))
                                 .replace(String("<T>"), String::valueOf(tenths))
                           : String();
    // The pulse adds up to 1 and is gone after half a second, so a spoken second starts near 2.38
    // and settles at 1.38, or at 1.18 once the countdown shows 0.
    centreScale = 1.0f + pulseOf(finalPulse) + (s == 0 ? 0.18f : 0.38f);
    centreMarkup = true;
    centreFontSize = 0;
    centreTitle = finalCountdownTitleText();
    // The leading side's panel writes the side line, and tints it and the title in its colour.
    centreSideText = finalCountdownSideText(leading == 0);
    static constexpr int32_t kOwnTint[3] = {55, 227, 247};
    static constexpr int32_t kOtherTint[3] = {255, 0, 0};
    const int32_t* tint = leading == 0 ? kOwnTint : kOtherTint;
    std::copy(tint, tint + 3, centreSideTint);
}

// Chooses one message by priority: a running announcement, then the objective banner or an empty
// centre while plenty of time is left, then the end or overtime message, and last the seconds
// left. Each earlier case returns, so the later ones may rely on its conditions having failed.
void BattleHud::updateCentreMessage(const ClientBattleState& state, const BattleHudFrame& frame) {
    const int32_t mode = state.gameMode;
    // An unknown time left counts as plenty.
    const int32_t remaining = frame.remainingSeconds >= 0 ? frame.remainingSeconds : INT32_MAX;
    const bool banner = frame.bannerTime > 0.0f;
    const bool roundOver = state.roundOver();
    const bool running = state.battleOutcome == -1;
    // True when no announcement may take the centre. The end of a round is not part of it, so an
    // announcement can still be shown after a round is over.
    const bool a = frame.overtimeStart || frame.endedByScore || announcementTime <= 0.0f || banner;
    if (!a) {
        // A score announcement runs; its message (the summary once the battle has ended) in its colour.
        const int32_t kind = frame.modeKind >= 0 ? frame.modeKind : mode;
        String text = buildAnnouncementText(state, kind, frame.targetScore, !running, centreColour);
        if (text.length() != 0) {
            const float t = announcementTime;
            const float b = timerTextScale + 0.18f;
            const Easing& back = easing(EasingKind::Back);
            // The text pops in during the first third of a second, where 3 * t runs from 0 to 1,
            // holds its size, and shrinks again by the time left until kAnnouncementSeconds.
            centreScale = t < 0.333f ? b * back.easeOut(3.0f * t, 0.0f, 1.0f, 1.0f)
                        : t < 3.1666f ? b
                                      : b * back.easeOut(3.0f * (kAnnouncementSeconds - t), 0.0f, 1.0f, 1.0f);
            centreMessage = text;
            // The text can carry a player's name, and markup is off for it, here and for the
            // summary further down.
            centreMarkup = false;
            panels[0].leadMarker = true;
            return;
        }
        // Nothing to say: the announcement ends, and this frame shows what the centre shows without one.
        announcementTime = 999.0f;
        runAnnouncement(0.0f);
        centreColour = 0x99000000u;
    }
    for (TeamScorePanel& panel : panels) {
        panel.leadMarker = panel.leads;
    }
    if (!frame.endedByScore && remaining > 15 && !banner && !roundOver) {
        if (objectiveBannerTime > 0.001f && objectiveBannerTime <= 5.0f) {
            // The objective banner pops in, holds and pops out over its 5 s.
            const float t = objectiveBannerTime;
            const Easing& back = easing(EasingKind::Back);
            const float k = t < 0.333f ? back.easeOut(3.0f * t, 0.0f, 1.0f, 1.0f)
                          : t < 4.666f ? 1.0f
                                       : back.easeOut(3.0f * (5.0f - t), 0.0f, 1.0f, 1.0f);
            centreMessage = objectiveBannerText(mode, frame.waveIndex);
            centreFontSize = mode == 11 ? 30 : 0;
            centreScale = (timerTextScale + 0.18f) * k;
            panels[0].leadMarker = true;
            return;
        }
        // Nothing to say in the centre.
        centreVisible = false;
        panels[0].leadMarker = panels[1].leadMarker = false;
        return;
    }
    float factor = 1.0f;
    // The order of these tests decides the text. Four modes show none, mode 6 has its own,
    // overtime comes before any result, and round results are named only when the round is over
    // and more than one result is held.
    if (frame.endedByScore || remaining == 0 || banner || roundOver) {
        if (mode == 8 || mode == 10 || mode == 18 || mode == 29) {
            centreMessage = String();
        } else if (mode == 6) {
            centreMessage = battleHudText("TID_HUD_SHOWDOWN_OVER");
        } else if (frame.overtimeStart || banner) {
            centreMessage = overtimeMessage(frame.modeRow);
        } else if (state.roundResults.size() <= 1 || !roundOver) {
            centreMessage = !running ? battleHudText("TID_HUD_ENDED") : String();
            // A battle ended by score skips the announcement case above, so its summary is built
            // here; an empty one leaves the ended text in place.
            if (frame.endedByScore && announcementTime > 0.0f) {
                // The last score's summary while its announcement still runs.
                const int32_t kind = frame.modeKind >= 0 ? frame.modeKind : mode;
                String summary = buildAnnouncementText(state, kind, frame.targetScore, true, centreColour);
                if (summary.length() != 0) {
                    centreMessage = summary;
                    centreMarkup = false;
                }
            }
        } else if (!state.roundResultShown()) {
            centreMessage = battleHudText(running ? "TID_HUD_ROUND_RUNNING" : "TID_HUD_ENDED");
        } else {
            // Takes the last result that is not negative, so results 0, 1, -1 give 1. If there is
            // none, last stays -1, which matches no team and reads as lost.
            int32_t last = -1;
            for (const int32_t r : state.roundResults) {
                last = r >= 0 ? r : last;
            }
            const int32_t local = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
            const bool won = last == local;
            centreMessage = running ? battleHudText(won ? "TID_HUD_ROUND_WON" : "TID_HUD_ROUND_LOST")
                                    : battleHudText(won ? "TID_HUD_LAST_ROUND_WON" : "TID_HUD_LAST_ROUND_LOST");
            factor = 0.7f;
        }
    } else {
        // Only 1 to 15 seconds reach this line: more has returned above, 0 is handled as the end,
        // and an unknown time counted as plenty.
        centreMessage = String::valueOf(remaining);
    }
    const bool settled = frame.overtimeStart || frame.endedByScore || remaining == 0 || banner;
    centreScale = factor * (frame.timerPanelScale + (settled ? 0.18f : 0.38f));
}

// Uses the mode row's key when it has one, else the common overtime text. The conditional mixes a
// reference with a new String and so produces a temporary; binding it to key keeps it alive until
// the function returns.
String BattleHud::overtimeMessage(const Table48Data* row) {
    const String& key = row != nullptr ? row->getOvertimeText() : String();
    return key.isEmpty() ? localizedTextOr("TID_HUD_OVERTIME", "Overtime!") : *localize(key);
}

// In mode 11 objectiveEvent selects the text: 0 for the own team and 1 for the enemy, both with
// the stored value, 2 for the last wave, and other values the general banner.
String BattleHud::objectiveBannerText(int32_t mode, int32_t waveIndex) const {
    switch (mode) {
    case 18:
        return waveIndex == 1 ? localizedTextOr("TID_HUD_BANNER_AREA_FIRST", "The arena starts to close!")
                              : localizedTextOr("TID_HUD_BANNER_AREA_MORE", "The arena closes further!");
    case 11:
        if (objectiveEvent == 1 || objectiveEvent == 0) {
            return (objectiveEvent == 0 ? localizedTextOr("TID_HUD_BANNER_WAVE_OWN", "Your team took <N>!")
                                        : localizedTextOr("TID_HUD_BANNER_WAVE_OTHER", "The enemy took <N>!"))
                .replace(String("<N>"), String::valueOf(objectiveEventValue));
        }
        if (objectiveEvent == 2) {
            return localizedTextOr("TID_HUD_BANNER_WAVE_LAST", "The final wave is here!");
        }
        return battleHudText("TID_HUD_BANNER_OBJECTIVE");
    case 10: {
        // Builds a key per wave, for example TID_HUD_BANNER_WAVE_3 for index 3, with the general
        // banner as fallback. The clamp limits the number to 0 to 99.
        const String key = String::format("TID_HUD_BANNER_WAVE_%d", std::clamp(waveIndex, 0, 99));
        return localizedTextOr(key.c_str(), battleHudText("TID_HUD_BANNER_OBJECTIVE").c_str());
    }
    default: return battleHudText(mode == 6 || mode == 9 ? "TID_HUD_BANNER_SHOWDOWN" : "TID_HUD_BANNER_OBJECTIVE");
    }
}

// Frame 0 is full and the last frame empty. With 40 frames, 50 percent gives 40 * 50 / 100 = 20,
// 100 gives 0, and 0 percent gives 40, which is clamped to 39. The upper limit is kept at 0 or
// more because std::clamp needs its bounds in order, even for a frame count of 0.
int32_t percentFillFrame(int32_t percent, int32_t frames) {
    const int64_t f = static_cast<int64_t>(frames) * (100 - static_cast<int64_t>(percent)) / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(f, 0, std::max(frames - 1, 0)));
}

// Also runs from empty to full as the frame falls, but stops one frame before the last. With 41
// frames and a target of 10, score 5 gives 40 - 20 = 20, score 10 gives 0, and score 0 gives 40,
// clamped to 39. A target of 0 counts as no progress.
int32_t raceFillFrame(int32_t score, int32_t target, int32_t frames) {
    const int64_t step = target != 0 ? static_cast<int64_t>(frames - 1) * score / target : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(frames - 1 - step, 0, std::max(frames - 2, 0)));
}

// Shown only in modes 25, 27 and 28 and after the intro; mode 28 fills the local side alone. A
// hidden side keeps its old text and frames, so shown must be read first.
void BattleHud::updateScoreRace(const ClientBattleState& state, const BattleHudFrame& frame) {
    const int32_t mode = state.gameMode;
    if (!frame.introDone || (mode != 25 && mode != 27 && mode != 28)) {
        race[0].shown = race[1].shown = false;
        return;
    }
    const int32_t local = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
    const int32_t t = frame.targetScore;
    const int32_t remaining = frame.remainingSeconds;
    for (int32_t side = 0; side < 2; ++side) {
        RaceSide& r = race[side];
        r.shown = mode != 28 || side == 0;
        if (!r.shown) {
            continue;
        }
        const int32_t s = state.getTeamScore(side == 0 ? local : 1 - local);
        const int32_t o = state.getTeamScore(side == 0 ? 1 - local : local);
        // In mode 28 the last 29 seconds give state 2, and being one point or less from the target
        // gives 1. In the other modes a side that is not ahead has 0, a leader has 1, and a leader
        // has 2 when close to the target or in the last 29 seconds: 9 to 7 with target 10 gives 2.
        // A negative time is unknown and does not count as late.
        if (mode == 28) {
            r.state = remaining >= 0 && remaining <= 29 ? 2 : t - s > 1 ? 0 : 1;
        } else {
            r.state = s <= o ? 0 : t - s > 1 && (remaining < 0 || remaining > 29) ? 1 : 2;
        }
        r.scoreText = battleHudText("TID_HUD_RACE_SCORE")
                          .replace(String("<S>"), String::valueOf(s))
                          .replace(String("<T>"), String::valueOf(t));
        r.fillFrame = raceFillFrame(s, t, kRaceFillFrames);
    }
}

void BattleHud::updateCounters(const ClientBattleState& state, float dt) {
    const int32_t extra = state.currentSet != nullptr ? state.currentSet->extraCount() : 0;
    extraCounterShown = extra > 0;
    extraCounterText = extraCounterShown ? String::valueOf(extra) : String();

    const int32_t mode = state.gameMode;
    rankShown = mode == 14 || mode == 15 || mode == 28;
    if (!rankShown) {
        return;
    }
    // Advanced before a new placing can reset it, so a change is shown at 0.3 in its own frame and
    // reaches 1 after about 0.41 s.
    rankPop = std::min(rankPop + 1.7f * dt, 1.0f);
    if (const BattlePlayerEntry* own = state.player(state.getLocalPlayerIndex())) {
        const int32_t placing = mode == 28 ? state.localRankByScoreAndTime() : state.localRankByScore();
        // The score needed before a placing is shown: a million in mode 15, one point in mode 14,
        // and none in mode 28.
        const int32_t threshold = mode == 15 ? 1000000 : mode == 14 ? 1 : 0;
        if (own->score < threshold) {
            rankText = battleHudText(mode == 15 ? "TID_HUD_NO_PLACING_GOLD" : "TID_HUD_NO_PLACING");
        } else if (placing != lastRank) {
            rankText = battleHudText("TID_HUD_PLACING").replace(String("<N>"), String::valueOf(placing));
            // Four colour bands: first place, 2 to 4, 5 to 7, and 8 or lower down the list.
            rankColour = placing == 1 ? 0xff8888ffu : placing <= 4 ? 0xff44ee44u : placing <= 7 ? 0xffeeee44u : 0xffee4444u;
            rankPop = 0.3f;
            // A smaller number is a better placing. The comparison has to come before lastRank
            // takes the new value.
            rankImproved = placing < lastRank;
            lastRank = placing;
        }
    }
    rankScale = easing(EasingKind::Back).easeOut(rankPop, 0.0f, 1.0f, 1.0f);
    // The first component flashes on each change of placing, the other two only on an improvement.
    // At rankPop 0.3 an improvement adds 0.7 to all three and a drop adds it to the first alone;
    // all fade to 0 as rankPop reaches 1.
    const float k = rankImproved ? 1.0f - rankPop : 0.0f;
    rankAdd[0] = 1.0f - rankPop;
    rankAdd[1] = k;
    rankAdd[2] = k;
}

// A status text about the two feeds. Banner colours and icons are added only for a feed that has
// shown something, and an empty icon name is written as a dash.
String BattleHud::killBannerLine() const {
    String line = String::format("kill banners: colours %s", settingsColours ? "from the settings" : "the defaults");
    for (const KillFeed* feed : {&teamKillFeed, &ownDeathFeed}) {
        const KillFeedBanner& b = feed->banner();
        line += String::format(", %s feed %d shown", feed->fromLeft() ? "left" : "right", feed->shownCount());
        if (feed->shownCount() > 0) {
            line += String::format(" (last killer #%06X, victim #%06X%s; icons %s and %s)", b.killerColour, b.victimColour,
                                   b.valueHidden ? ", value hidden" : "", b.killerIcon.isEmpty() ? "-" : b.killerIcon.c_str(),
                                   b.victimIcon.isEmpty() ? "-" : b.victimIcon.c_str());
        }
    }
    return line;
}

// Kill_ally, kill_enemy, kill_ally gives "3 asked (kill_ally x2, kill_enemy x1), music none". A
// list searched in order is used because a sorted map would lose the order of first hearing.
String BattleHud::soundLine() const {
    // Each name once, in the order first heard, with its count.
    std::vector<std::pair<String, int32_t>> counts;
    for (const String& name : soundsPlayed) {
        auto it = std::find_if(counts.begin(), counts.end(), [&name](const auto& c) { return c.first == name; });
        if (it == counts.end()) {
            counts.emplace_back(name, 1);
        } else {
            ++it->second;
        }
    }
    String line = String::format("%d asked", static_cast<int32_t>(soundsPlayed.size()));
    for (size_t i = 0; i < counts.size(); ++i) {
        line += String::format("%s%s x%d", i == 0 ? " (" : ", ", counts[i].first.c_str(), counts[i].second);
    }
    // The bracket is opened by the first name in the loop, so it is closed only when there was
    // one.
    line += counts.empty() ? String() : String(")");
    line += String::format(", music %s", musicStarted.empty() ? "none" : musicStarted.back().c_str());
    return line;
}

// The scores are the panel values, local side first, so in mode 15 they are whole millions. The
// final phase part is added only when such a banner has been counted.
String BattleHud::statusLine() const {
    return String::format("%d kill feed entries, score %d-%d, %d announcements, %d hint changes, centre \"%s\", "
                          "%d objective banners started",
                          killEntriesAdded, panels[0].value, panels[1].value, announcementsShown, hintsChanged,
                          centreMessage.c_str(), objectiveBannersStarted) +
           (finalPhaseBanners > 0 ? String::format(" (%d at the final phase)", finalPhaseBanners) : String());
}

} // namespace ql
