#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle_view/hud/KillFeed.h"
#include "core/String.h"

// The battle HUD's text channels and score panels, driven once a frame from the battle screen: the two
// kill feeds filled from the kill lists of each new snapshot, the score announcements (one score event
// at a time for 3.5 s, with streak and match-situation messages) and the two team score panels with the
// centre message between them. Main thread only.

namespace ql {

class ClientBattleState;
class ClientCharacterObject;
class Table48Data;

// The localized text of a HUD key (the key itself when no texts are loaded).
String battleHudText(const char* key);
// The keys of the hint texts the first hint line can show in a game mode (none for most modes).
std::vector<const char*> battleHintKeys(int32_t gameMode);
// The keys of the texts the centre score message can show in a game mode, in warm-up order: the two plain
// score messages; in game mode 17 then the tie, the lead and trailing, and the two teams' messages; in every
// other mode the mode row's own-score, other-score, victory and defeat keys (a key the row leaves empty is
// the plain message the HUD shows instead).
std::vector<String> battleScoreMessageKeys(int32_t gameMode, const Table48Data* modeRow);
// The final countdown's title over the centre message, and the side line naming the leading team.
String finalCountdownTitleText();
String finalCountdownSideText(bool ownLeads);

// A score event: who scored, for which team, the points gained (at least 1), the tick at which it was
// collected and the scorer's player index.
struct ScoreAnnouncement {
    String name;
    int32_t team = 0;
    int32_t points = 1;
    int32_t tick = 0;
    int32_t playerIndex = -1;
};

// One team's score panel as last set.
struct TeamScorePanel {
    int32_t value = 0;
    String valueText;
    bool leads = false;
    bool leadMarker = false;
    bool flagMarker = false;
    int32_t stateFrame = 0;     // modes with a state clip: 0 normal, 1 leading, 2 leading in the last 15 s
    int32_t scoreBarFrame = 0;  // of kScoreBarFrames
    bool scoreBarPlaying = false; // the bar plays forward to scoreBarFrame (a fall stops it there at once)
    float valueBoxY = 0.0f;       // game mode 18 lowers the value box to 70
    int32_t lastValue = 0;
    float pulse = 0.0f;
    float valueScale = 1.0f;
    int32_t additive = 0;       // the value box's additive grey (0..255)
};

// One side of the score race of game modes 25, 27 and 28.
struct RaceSide {
    bool shown = false;
    int32_t state = 0;     // 0 behind or level, 1 ahead, 2 about to win (or the last 29 s)
    String scoreText;      // "score/target"
    int32_t fillFrame = 0; // of kRaceFillFrames
};

// One round marker as the HUD wants it shown: the label its clip goes to, and whether its animation plays
// once between its two labels (it only starts while the animation stands at frame 0) or stands at frame 0.
struct RoundMarker {
    String label;
    bool playsOnce = false;
};

// A side panel of the round modes: shown or not, whether it is the local team's, and its three markers.
struct RoundSidePanel {
    bool shown = false;
    bool local = false;
    RoundMarker markers[3];
};

// A team bar (and the objective bar of game mode 11) as last set: which coloured child shows, its value,
// the fill clip's frame and the value text, and the pulse's scale and additive grey.
struct TeamBar {
    bool shown = false;
    bool localColour = true;     // the local-colour child shows (else the other-colour child)
    int32_t value = 0;
    int32_t fillFrame = 0;       // of BattleHud::kTeamBarFrames
    String valueText;
    float scale = 1.0f;
    float additive = 0.0f;       // added on all three channels
    float fillAdditive = 0.0f;   // the other-colour fill's grey (game mode 14's next event)
    bool subPanelShown = false;  // game mode 29's countdown
    String subPanelText;
    uint32_t titleColour = 0xffffffffu;
    float y = 0.0f;              // its place below the top edge (pushed up while the intro slides in)
};

// A text panel of the objective widgets: a label and a time (or count), and its place.
struct ModeTextPanel {
    bool shown = false;
    String label;
    String value;
    float x = 0.0f;
    float y = 10.0f;
};

// An edge-of-screen arrow pointing at an off-screen objective: its alpha (fading by 1.5 a second), place
// (screen points), the whole-degree turn of its rotating child, the frame a carried item's side gives it
// (-1: none), the frames it had a target, and of those how often it was placed at the edge and how often
// the target was on the screen.
struct ObjectivePointer {
    bool hasTarget = false;
    int32_t targetX = 0;
    int32_t targetY = 0;
    float alpha = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    int32_t angle = 0;
    int32_t frame = -1;
    int32_t placements = 0;
    int32_t aimedFrames = 0;
    int32_t onScreenFrames = 0;
};

// The game modes that point at objectives: 5, 7, 8, 9, 10, 14, 16, 18, 21, 22, 23, 27, 28 and 29.
bool pointsAtObjectives(int32_t gameMode);
// The character row kind of a carried objective: it takes the team of the one who carries it (negative
// while nobody does).
inline constexpr int32_t kCarrierRowKind = 21;
// The objective pointer `index` (0 or 1) aims at, in logic units, for the local team and its character
// (null: none): false when the mode names none. frame: the pointer's frame for a carried item, else -1.
bool objectivePointerTarget(const ClientBattleState& state, int32_t localTeam, const ClientCharacterObject* character,
                            int32_t index, int32_t& x, int32_t& y, int32_t& frame);
// Places the pointer for a character and a target at screen points inside the screen rectangle: when the
// target lies beyond the rectangle shrunk by 10 points, the pointer goes where the line to it crosses the
// rectangle shrunk by 60, fully shown and turned toward it (+90 degrees); otherwise it stays and fades.
// A turn of 0..359 given as screenAngle (the character's visual's screenAngleTo) is taken as it is; -1
// turns the pointer along the line between the two screen points.
void placeObjectivePointer(ObjectivePointer& pointer, float fromX, float fromY, float toX, float toY, float left,
                           float top, float right, float bottom, int32_t screenAngle = -1);

// "m:ss" as the battle timer writes times (the separator is a localized text, one before a single digit).
String battleTimeText(int32_t seconds);

// The frame of a fill clip of `frames` frames that shows `percent` (0 full .. frames - 1 empty).
int32_t percentFillFrame(int32_t percent, int32_t frames);
// The race fill of score towards target in a clip of `frames` frames.
int32_t raceFillFrame(int32_t score, int32_t target, int32_t frames);

// What the HUD reads from the battle besides the client state.
struct BattleHudFrame {
    int32_t remainingSeconds = -1; // -1 unknown
    int32_t targetScore = 0;       // the mode's target score, 0 none
    int32_t modeKind = -1;         // the mode row's kind (-1: the game mode)
    const Table48Data* modeRow = nullptr; // the game mode's row (its score sounds), null none
    bool muted = false;            // the sound effects are switched off: the kill sounds stay silent
    bool introDone = true;         // hints wait for the start intro
    bool hintsOn = true;           // the hints setting: off, no per-mode opening hints
    float reviveDelay = 5.0f;      // the respawn delay of game mode 9
    bool superReady = false;       // the local character's super is ready (device battles of kind 2)
    int32_t deviceBattleKind = 0;
    int32_t elapsedSeconds = 0;    // the earlier snapshot's battle time
    int32_t startOffsetTicks = 182; // the ticks before a battle's clock starts (108 in game modes 12, 13)
    int32_t waveIndex = 0;         // the battle manager's wave (game modes 10 and 18)
    int32_t tileCount = 0;         // the arena's tiles (game mode 18's area still to take is a share of them)
    int32_t mapHeightUnits = 0;    // the arena's height in logic units (game mode 23's halves)
    int32_t proximityRadius = 1050; // game mode 17: an objective this near (logic units) ends the opening hint
    // The battle screen's timer values the centre message reads: the overtime starts this frame, the
    // battle ended by reaching its score, the centre banner's time left (it runs while above 0) and the
    // timer panel's current scale.
    bool overtimeStart = false;
    bool endedByScore = false;
    float bannerTime = 0.0f;
    float timerPanelScale = 1.0f;
    // The values the client state gives: the seconds to the battle's end tick, when one is known, and the
    // game mode's row with its kind and target score.
    static BattleHudFrame of(const ClientBattleState& state, bool introDone = true);
};

// The super-ready test of a character: a selectable character's super is ready by its player entry's ready
// byte, another's by its own super slot (false without a super).
bool superReadyTest(const ClientBattleState& state, const ClientCharacterObject& character);
// Whether the score rises of the players become score events this frame: the score-event modes
// (BattleScreen::isScoreEventMode), of them 5, 22 and 23 only while the current set's running flag is clear.
bool collectsScoreEvents(const ClientBattleState& state);

class BattleHud {
public:
    static constexpr float kAnnouncementSeconds = 3.5f;
    static constexpr int32_t kScoreBarFrames = 11;

    // The pulse shape every pulsing HUD element follows: 1 at x = 1, an exponential fall to 0 at x = 0.5,
    // 0 below that.
    static float pulseOf(float x);

    BattleHud();

    // Once a frame (the battle screen's update).
    void update(const ClientBattleState& state, const BattleHudFrame& frame, float dt);

    // Kill events of a new snapshot become feed entries; the current set's voice flag has the own character's
    // second voice scheduled at once (outside guided battles, while the local player is in the round) and is
    // cleared; then both feeds run (silent while frame.muted).
    void updateKillFeed(const ClientBattleState& state, const BattleHudFrame& frame, float dt);
    // Score rises of the players above their shown scores become score events (and the shown scores take
    // the scores); a player whose shown score is unset (-1) only takes it. Nothing outside the score-event
    // modes (BattleScreen::isScoreEventMode). The entries are those below the state's player count, each
    // event naming its entry's place there. Returns the player count.
    int32_t collectScoreEvents(const ClientBattleState& state);
    // The message of the current announcement (the queue's head; its last entry with summary) and its
    // background colour (ARGB). May play the message's sound once: the streak and target calls by their
    // fixed names, the score and summary sounds by the mode row's columns (none without a row).
    String buildAnnouncementText(const ClientBattleState& state, int32_t modeKind, int32_t targetScore, bool summary,
                                 uint32_t& colour, const Table48Data* modeRow = nullptr);
    // Plays a named sound while its slot is clear, then sets the slot (0 score event, 2 summary).
    void playSoundOnce(const char* name, int32_t slot);
    // The score race widget of game modes 25, 27 and 28 (after the intro).
    void updateScoreRace(const ClientBattleState& state, const BattleHudFrame& frame);
    void updateRoundMarkers(const ClientBattleState& state, const BattleHudFrame& frame);
    // The placing display of game modes 14, 15 and 28 and the extra counter (players or teams still in).
    void updateCounters(const ClientBattleState& state, float dt);
    // The side event flags of game modes 5, 16, 22 and 23.
    void updateTeamFlags(const ClientBattleState& state);
    // The team bars and the objective bar, then their pulses.
    void updateTeamBars(const ClientBattleState& state, const BattleHudFrame& frame);
    void updateBarPulses(const ClientBattleState& state, float dt);
    // The next-event countdowns of game modes 10, 14 and 18, mode 13's counter and mode 11's objective
    // counters and wave countdown.
    void updateModeCounters(const ClientBattleState& state, const BattleHudFrame& frame);
    // A side's bar value: the set's per-mode value (game mode 17: the side's slot total against the target).
    static int32_t barValue(const ClientBattleState& state, int32_t side, int32_t targetScore);
    // The objective banner's message by mode (game mode 11 by its event, 10 and 18 by the wave).
    String objectiveBannerText(int32_t mode, int32_t waveIndex) const;
    // The two team panels and the centre message.
    void updatePanels(const ClientBattleState& state, const BattleHudFrame& frame, float dt);

    // The objective hints of the game mode and situation, their pop and breathing (see BattleHints.cpp).
    void updateHints(const ClientBattleState& state, const BattleHudFrame& frame, float dt);
    // Shows a text on hint line 0 or 1 (the empty text clears it); the same text again changes nothing.
    void showHint(const String& text, int32_t line);
    void clearHints() { showHint(String(), 0), showHint(String(), 1); }

    // "3 kill feed entries, score 2-1, 1 announcement, centre "…"".
    String statusLine() const;
    // "bars 100% (local) and 100% (other), objective bar hidden, wave 0:25 …".
    String objectiveLine() const;

    // The kill banners' relative-team colours as the settings row gives them (settingsColours: it gave all
    // five; otherwise the feeds use their own defaults).
    uint32_t relativeColours[5] = {};
    bool settingsColours = false;
    // "kill banners: colours from the settings, …" (the headless client's report).
    String killBannerLine() const;
    // "12 asked (kill_enemy x5, streak_two x1, …), music battle_overtime" (the headless client's report).
    String soundLine() const;
    // The row name of each player's character as last seen (by player index): the kill banners' icons.
    std::vector<String> lastCharacterNames;
    KillFeed teamKillFeed{true, 160.0f};
    KillFeed ownDeathFeed{false, 1120.0f};
    std::vector<ScoreAnnouncement> scoreEvents;
    std::vector<ScoreAnnouncement> scoreEventHistory;
    // The running time of the current announcement: below kAnnouncementRunning none runs. A score event
    // collected while none runs starts one at kAnnouncementStart; at kAnnouncementSeconds the next waiting
    // entry follows from kAnnouncementRunning in the same frame.
    static constexpr float kAnnouncementStart = 0.01f;
    static constexpr float kAnnouncementRunning = 0.001f;
    float announcementTime = 0.0f;
    int32_t lastKillEventTick = -1;
    TeamScorePanel panels[2];
    static constexpr int32_t kRaceFillFrames = 21;
    bool rankShown = false;
    String rankText;
    uint32_t rankColour = 0xffffffffu;
    float rankPop = 1.0f;
    int32_t lastRank = 0;
    bool rankImproved = false;
    float rankScale = 1.0f;
    float rankAdd[3] = {0.0f, 0.0f, 0.0f};
    bool extraCounterShown = false;
    String extraCounterText;
    RaceSide race[2]; // the local team's side, then the other's
    // The round markers of the game modes 20 (the three of `roundMarkers`, and the players of each side)
    // and 24 (each side's rounds lost); side 0's panel first.
    bool roundMarkersShown = false;
    RoundMarker roundMarkers[3];
    RoundSidePanel roundSides[2];
    // The objective widgets: the two team bars (the first shows the local team), the objective bar, the
    // event flags of each side, the bars' pulse phases (the first drives side 0's bar) and last values.
    static constexpr int32_t kTeamBarFrames = 20;
    TeamBar teamBars[2];
    TeamBar objectiveHealthBar;
    bool teamFlagA = false;
    bool teamFlagB = false;
    float barPulse[2] = {0.0f, 0.0f};
    int32_t lastBarValues[2] = {0, 0};
    ModeTextPanel nextEventPanel;
    ModeTextPanel waveCountdownPanel;
    ModeTextPanel mode13Counter;
    ModeTextPanel rankPanel;     // game mode 14 writes its next event's time here
    String objectiveCounters[2]; // game mode 11: the local team's, then the other's
    // Where the top widgets without a panel record sit (their y below the top edge; pushed up while the
    // intro slides in): the race panel, the area panel, the two objective counters and the extra counter.
    float raceScorePanelY = 0.0f, areaPanelY = 0.0f, objectiveCountersY = 0.0f, extraCounterY = 0.0f;
    // The counter of the newest snapshot message: its panel, text, frame (the message's flag) and the value
    // last written; the first hint line's place below it.
    bool modeCounterPanelShown = false;
    String modeCounterText;
    int32_t modeCounterFrame = 0;
    int32_t lastCounterValue = 0;
    static constexpr float kHintLineBaseY = 0.0f;
    float firstHintLineY = kHintLineBaseY;
    int32_t barPulsesStarted = 0;
    String centreMessage;
    // The message panel's title and side line (the final countdown), their tint (multipliers of 255),
    // whether the message text expands markup, its font size (0: the initial one) and the times the panel
    // was played from its first frame for a new countdown.
    String centreTitle;
    String centreSideText;
    int32_t centreSideTint[3] = {255, 255, 255};
    bool centreMarkup = true;
    int32_t centreFontSize = 0;
    int32_t lastFinalTick = 0;
    int32_t messagePanelRestarts = 0;
    // The objective banner's event (game mode 11: 0, 1 or 2; -1 none) and its value.
    int32_t objectiveEvent = -1;
    int32_t objectiveEventValue = 0;
    // Game mode 18's area panel: the share of the arena still to take and its bar's frame.
    static constexpr int32_t kAreaBarFrames = 101;
    bool areaPanelShown = false;
    String areaPanelText;
    int32_t areaBarFrame = 0;
    uint32_t centreColour = 0x99000000u;
    float centreScale = 1.0f;
    bool centreVisible = false;
    // The final countdown fills the message panel (it plays from its first frame at a new countdown);
    // every other centre message holds the panel at its last frame.
    bool centreCountdown = false;
    float timerTextScale = 1.0f;
    // The final countdown of game mode 0.
    int32_t lastFinalSeconds = 0;
    float finalPulse = 0.0f;
    bool finalCountdownVoiced = false;
    int32_t countdownVoices = 0;
    bool soundPlayedFlags[3] = {false, false, false};
    // Kill feed entries added, announcements shown, kill voices scheduled.
    int32_t killEntriesAdded = 0;
    int32_t announcementsShown = 0;
    int32_t killVoicesScheduled = 0;
    // Second voices asked for by the current set's voice flag.
    int32_t secondVoicesAsked = 0;
    std::vector<String> soundsPlayed;
    // Hint lines and their animation.
    static constexpr float kHintPopStart = 1.18f;
    String hintLines[2];
    float hintLineScale[2] = {1.0f, 1.0f};
    bool hintLineVisible[2] = {false, false};
    float hintPop = 0.0f;
    float hintBreath = 0.0f;
    bool hintPopFirst = false;
    bool hintPopSecond = false;
    bool hintShown = false;
    float hintTime = 0.0f;
    float reviveTime = 0.0f;
    bool reviveArmed = false;
    float twoLeftTime = 0.0f;
    float objectiveBannerTime = 0.0f;
    // The counter hints of game modes 8 and 29: the hold time (5 s), the counter last seen and the one
    // start hint of mode 29.
    static constexpr float kHintHoldSeconds = 5.0f;
    float hintHold = 0.0f;
    int32_t hintCounter = 0;
    bool hintOnce = false;
    // The last wave announced (game modes 10 and 18) and the objective counters last seen (game mode 11).
    int32_t lastWave = 0;
    int32_t ownObjectiveCount = 0;
    int32_t enemyObjectiveCount = 0;
    bool lastObjectiveFlag = false;
    int32_t finalPhaseBanners = 0; // banners started by the final phase of game mode 11
    int32_t hintsChanged = 0;
    int32_t objectiveBannersStarted = 0;
    // The sound player (null: the sounds are only counted).
    std::function<void(const char* name)> playSound;
    // Starts a music row (table 12) by name (kOvertimeMusic); null: only counted in musicStarted.
    std::function<void(const char* name)> playMusic;
    // One second into an announcement the arena's score texts take the own and the enemy team's score
    // (the tile-map view's showScores); arenaScoreShows counts the calls.
    std::function<void(int32_t own, int32_t enemy)> showArenaScores;
    int32_t arenaScoreShows = 0;
    std::vector<String> musicStarted;
    static constexpr const char* kOvertimeMusic = "battle_overtime";
    // Schedules the local character's voice `sound` (its character row's sound number, the skin's when it
    // has one) after minMs to maxMs; false when nothing was scheduled. Null: the voices are only counted.
    std::function<bool(int32_t sound, int32_t minMs, int32_t maxMs)> scheduleVoice;
    static constexpr int32_t kKillVoiceSound = 3; // the character rows' third sound
    static constexpr int32_t kSecondVoiceSound = 4; // the character rows' fourth sound

private:
    void runAnnouncement(float dt);
    int32_t announcedScores_[2] = {0, 0}; // the own and the enemy team's score at the frame's update
    // The centre message of game mode 0's final countdown (modeCounter: its lead deadline tick), and the
    // one of every other frame: the running announcement, the objective banner, the time left or the end.
    void updateFinalCountdown(const ClientBattleState& state, int32_t modeCounter, int32_t own, int32_t enemy, float dt);
    void updateCentreMessage(const ClientBattleState& state, const BattleHudFrame& frame);
    // The localized overtime message the battle's mode row names (the default one without a row or a key).
    static String overtimeMessage(const Table48Data* modeRow);
    // The objective banner starts of game modes 10, 18 (waves) and 11 (objective counters), then its run.
    void updateObjectiveBanner(const ClientBattleState& state, const BattleHudFrame& frame, float dt);
    void startMusic(const char* name);
    // Records the sound and hands it to the player.
    void emitSound(const char* name);

    int32_t localTeam_ = 0;
    const Table48Data* modeRow_ = nullptr; // the last frame's mode row
};

} // namespace ql
