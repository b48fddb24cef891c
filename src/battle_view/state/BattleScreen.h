#pragma once

#include <cstdint>

#include "battle_view/hud/BattleHud.h"
#include "ui/HudLayout.h"
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/state/ControlLayout.h"
#include "battle_view/state/IntroPanel.h"
#include "ui/Button.h"
#include "ui/ClipPair.h"
#include "ui/DisplayObject.h"

// The battle screen's state without its drawing: the start intro, the armed super button and the end of
// the battle (the result banner's timer and what follows it). The battle manager creates it when it
// enters and updates it every frame. Main thread only.

namespace ql {

class BattleCountdownOverlay;
class ClipSlot;
class GameData;
class ClientBattleManager;
class ClientBattleState;
class BattleResultPopup;
class GameData;
class HudEffectLayer;
class IntroSequence;
class ClipFile;
class Haptic;
class MovieClip;
struct BattlePlayerEntry;
class GameData;
class TextField;
class TextFitter;
class ToggleWidget;
class ValueSlider;
struct TouchEvent;
class ClientCharacterObject;
class TileMap;
struct ControlsLayout;
struct ViewMetrics;
class TileMapView;
class VisualHolder;
struct VisualScene;
struct ObjectRow;
struct BattlePlayerEntry;

// Whether battles open with their intro (the panel or the alternative sequence); on by default, one flag
// for the process. Cleared, a battle starts with its intro over; a training battle still shows the
// intro's clip (not filled, silent, not touch-enabled).
bool introEnabled();
void setIntroEnabled(bool enabled);
// A battle is running on the screen: set by the battle screen's update while the battle runs, cleared by
// its end rule.
bool battleViewOpen();

// Whether the game mode's hint texts are on for battles (on by default, one flag for the process): only
// then does the screen lay them out before the first frame.
bool hintsEnabled();
void setHintsEnabled(bool enabled);

// The battle screen's name as a button listener: one text for the process, made at start-up.
extern const String battleScreenName;

class BattleScreen {
public:
    // The start overlay's count-down (the manager's start countdown).
    static constexpr float kIntroSeconds = 3.0f;
    // The end timer starts at 1 and counts up; the banner shows until it reaches this value.
    static constexpr float kEndBannerDuration = 4.0f;

    explicit BattleScreen(ClientBattleManager& manager);
    ~BattleScreen();
    // Gives the members their start values (the timers and marks that mean "none yet" start at -1, the
    // result wait done, the pins allowed, the control scales at 1, 1.5 and 0.5); run by the constructor
    // before anything is built and by the destructor once everything is gone.
    void resetMembers();
    // The name the screen gives as the listener of its buttons (`battleScreenName`).
    const String& getListenerName() const;

    void update(float dt);
    // The outcome is known (called every frame from then on): the first call starts the end timer and,
    // for a battle on the device, sends the battle's report and keeps the result it builds.
    void onBattleEnded();
    // The own character attacked: its attack voice follows after the wait its attack takes (nothing
    // without an own character or a voice, or while another sound waits). True when it was scheduled.
    bool scheduleAttackVoice();
    int32_t attackVoicesScheduled = 0;
    // The super button pressed (armed: the next attack is the super) or released: a change is sent to the
    // battle as an input (5 armed, 6 released) and the shown own character is marked; false when the input
    // could not be queued.
    bool setSuperArmed(bool armed);
    bool isSuperArmed() const { return superArmed_; }
    // The intro plays while its clip exists and has not finished.
    bool isIntroPlaying() const { return hasIntroClip && !introDone; }
    // In the game modes 5, 22 and 23, once no intro is left, the manager's controls follow the own
    // character: open while it is in a running set and not appearing.
    void updateModeControls(const ClientBattleState& state);
    // The result banner is up (or was skipped through).
    bool isEndDisplayActive() const;
    // The end rule ran (once, after the banner).
    bool endRuleDone() const { return endRuleDone_; }
    // The crash-report breadcrumbs of the end rule: the result took the screen, a device battle was left.
    static constexpr int kResultShownBreadcrumb = 11;
    static constexpr int kDeviceBattleLeftBreadcrumb = 0;

    bool hasIntroClip = true;
    bool introDone = false;
    float introTime = 0.0f;
    float endTimer = -1.0f;
    float endBannerDuration = kEndBannerDuration;
    bool endSkip = false;
    // The HUD's kill feeds, score announcements and team score panels.
    BattleHud hud;
    // The two edge-of-screen arrows toward off-screen objectives, run each frame in the modes that have them.
    ObjectivePointer objectivePointers[2];
    void updateObjectivePointer(int32_t localTeam, const ClientCharacterObject* character, ObjectivePointer& pointer,
                                int32_t index, float dt);

    // ---- the start overlay: the mode card, the sparks, the start sound and the count-down ----
    // Made into `layer` once the battle has started (on the first frame that knows the own object, whose
    // effects its sparks start, or kCountdownWaitSeconds into the intro); it counts the intro down and goes
    // when the intro is over.
    static constexpr float kCountdownWaitSeconds = 0.25f;
    void showCountdownOverlay(Sprite& layer);
    void updateCountdownOverlay();
    std::unique_ptr<BattleCountdownOverlay> countdownOverlay;
    // What the overlay showed while it lived (the headless client's report).
    struct CountdownRecord {
        bool made = false;
        String exportName;
        int modePart = -1;
        int effects = 0;
        bool sound = false;
        String numbers; // the numbers shown in turn, blank-separated
        bool dropped = false;
        // The looping glow under the numbers: its effect id (-1: none), whether it was let run out after the
        // intro, and how many of its looping sounds were cut then.
        int32_t glowEffectId = -1;
        bool glowReleased = false;
        int32_t glowSoundsCut = 0;
    };
    CountdownRecord countdownRecord;
    Sprite* countdownLayer_ = nullptr;
    void makeCountdownOverlay();
    void startCountdownGlow();
    void releaseCountdownGlow();

    // ---- the on-screen controls: sizes, layout, the saved layout ----
    // The layout's usable area (layout units) and its insets; set before buildControls.
    float usableWidth = 1024.0f;
    float usableHeight = 576.0f;
    float leftInsetUnits = 0.0f;
    float rightInsetUnits = 0.0f;
    bool hasSideMargin = false;
    static constexpr float kWideShift = 50.0f;
    // Takes the usable area, the insets in layout units, the centre, the layout width and the side margin
    // from the stage's view metrics (the insets over the content scale, 0 counting as 0.1).
    void applyViewMetrics(const ViewMetrics& metrics);
    // One line of the usable area, the insets and the side margin (the headless client's report).
    String describeScreenArea() const;
    // The gadget button's and the emote toggle's size at scale 1.
    static constexpr float kGadgetButtonSize = 80.0f;
    static constexpr float kEmoteToggleWidth = 64.0f;
    static constexpr float kEmoteToggleHeight = 48.0f;
    // The super meter's frames (empty .. full); frame n - 1 is the full meter.
    static constexpr int32_t kSuperMeterFrames = 16;
    // The frames of the drawn meter's fill (its first clip); kSuperMeterFrames without the drawn meter.
    int32_t superMeterFrameCount() const;

    // Builds the controls of a player (not for watched battles, viewer kinds 1 and 2): the sizes for the
    // screen height and dpi class, the default layout, then the saved one from the store. False when the
    // viewer only watches.
    bool buildControls(uint32_t screenHeight, uint32_t dpiClass, const SavedLayoutStore& store);
    bool controlsBuilt() const { return controlsBuilt_; }
    void computeControlSizes(uint32_t screenHeight, uint32_t dpiClass);
    // Places the selected sticks: from the stored layout, or at their defaults (which are then stored).
    void layoutControls(bool move, bool attack, bool super, bool useDefaults);
    void placeGadgetDefault();
    void placeEmoteToggleDefault();
    // Applies the saved layout where its entries are sound (never in a guided battle, and only for this
    // screen size or this device); each control without a sound saved position takes its default.
    // True when a saved layout was used.
    bool loadSavedLayout(const SavedLayoutStore& store);
    // Writes the current layout to the store (when layout editing ends).
    bool saveLayout(const SavedLayoutStore& store) const;
    // The layout editing panel of training battles (battle type 8), from the battle layout: the mirror
    // button (tag 4000, its frame the mirrored flag, its hit box the bounds of its "hit_area" child), the
    // finish (4001) and reset (4002) buttons, the title; shown while the layout is edited. The six
    // editing copies of the sticks' clips are made with it, hidden.
    std::unique_ptr<MovieClip> layoutEditPanel;
    MovieClip* mirrorButton = nullptr;
    MovieClip* finishEditButton = nullptr;
    MovieClip* resetLayoutButton = nullptr;
    TextField* editTitleText = nullptr;
    std::vector<std::unique_ptr<MovieClip>> editingCopies;
    // The eight editing ghosts: the six copies above, then the gadget's and the emote toggle's (null where
    // not made). A training battle that the player takes part in keeps them hidden every frame.
    static constexpr size_t kEditingCopyCount = 6;
    std::vector<DisplayObject*> editGhosts() const;
    void hideEditGhosts();
    // The ghost that stands for a control while the layout is edited (the first copy of a stick).
    DisplayObject* controlGhost(ControlSlot slot) const;
    // The panel's toggle of the persistent control option (the movement stick's centre stays where the
    // finger landed): state 1 while the option is set, 2 while it is clear; found by the screen's button
    // test under kLayoutSettingsToggle. The option is kept in the layout's store.
    ToggleWidget* layoutSettingsToggle = nullptr;
    // The panel's size slider: percent of the control scale, from int(minControlScale x 100) to
    // maxControlScale x 100 (the editing reads its value); laid over the panel's track, thumb and label.
    ValueSlider* layoutScaleSlider = nullptr;
    int32_t layoutScalePercent = 0;
    static constexpr const char* kControlOptionEntry = "controls.option";
    bool controlOptionSet() const;
    void toggleControlOption();
    void buildLayoutEditPanel();
    // The mirror button's clip at the frame of the mirrored flag.
    void showMirrorFrame();
    // The edit panel's button under a layout point (0 none; only while the panel shows).
    int32_t editPanelButtonAt(float x, float y) const;
    String describeEditPanel() const;
    // The mirror button (tag 4000): the sticks and the gadget change sides.
    void mirrorLayout();
    // The reset button (tag 4002): every control at its default, not mirrored.
    void resetLayout();
    // The super meter's frame for the charge a of the maximum b (b 0: empty; b -1 counts down), kept in
    // the meter's frames.
    static int32_t superMeterFrameFor(int32_t charge, int32_t chargeMax, int32_t frameCount);
    // The meter's first frames (the frame of the current charge); sets superMeterInitialised. The update
    // calls it every frame until then.
    void updateSuperMeterFrames(int32_t charge, int32_t chargeMax);
    void updateSuperMeterFrames();
    // The touch handling's queries (0 or null without the control).
    float gadgetX() const;
    float gadgetY() const;
    float gadgetTouchRadius() const;
    float emoteToggleX() const;
    float emoteToggleY() const;
    DisplayObject* getEmoteToggle() const { return emoteToggleButton.get(); }
    float emoteTouchWidth() const;
    float emoteTouchHeight() const;
    // The emote toggle's shown width and height (its bounds in its parent, so at its scale); a toggle that
    // shows no clip measures kEmoteToggleWidth x kEmoteToggleHeight at its scale. False without the toggle.
    bool emoteToggleSize(float& width, float& height) const;
    void clearDraggedControl() { draggedControl = nullptr; }
    void resetSeekPanelIdle();
    // Copies the placed controls to the touch handling's layout.
    void copyToControls(ControlsLayout& controls) const;
    // One line of where the controls sit (the headless client's report).
    String describeControls() const;
    // One line of what the controls show: the stick and gadget clips, their frames and whether the screen draws them.
    String describeControlClips() const;

    ControlSizes sizes;
    ControlLayoutState controlLayout;
    // What the layout's move rule places the dragged controls on: the usable screen and each control's width.
    ControlStage controlStage() const;
    // The drags of layout editing: the last move, how many ran and how many the move rule refused.
    ControlMove lastControlMove;
    int32_t controlMoves = 0;
    int32_t controlMovesRefused = 0;
    // The ghost marks of a layout move: while a move is refused the control's editing copies (two for a
    // stick: its base and knob; the gadget's copy with its clip; the emote toggle's copy) show at the asked
    // point with the move's mark scale and alpha; a move that stands hides them. A move of a newly placed
    // control shows its size percent on the size indicator (the scale slider and its label).
    void showControlMoveMarks(ControlSlot slot, const ControlMove& move);
    void hideControlMoveMarks();
    int32_t ghostMarksShown = 0;      // refused moves whose ghost marks were shown
    int32_t sizeIndicatorPercent = -1; // the percent the size indicator last showed (-1 none yet)
    float superStickOffset[2] = {0.0f, 0.0f};
    float layoutReferenceSize[3] = {0.0f, 0.0f, 0.0f}; // width, height, the settings value
    bool savedLayoutUsed = false;
    bool superMeterFull = false;
    int32_t superMeterFrame = 0;
    bool superMeterFrameChanged = false;
    // The meter's six clips are to stop at superMeterFrame again (a new frame or a changed charge).
    bool superMeterRestop = false;
    DisplayObject* draggedControl = nullptr;
    float seekPanelIdleTime = 0.0f;
    // The controls' display objects: a base and a knob per stick, the gadget button and the emote toggle,
    // all children of `controlsRoot` (null until built; the gadget and the toggle only when the player has
    // them).
    Sprite controlsRoot;
    std::unique_ptr<Sprite> moveStickBase, moveStickKnob, attackStickBase, attackStickKnob;
    std::unique_ptr<Sprite> superStickBase, superStickKnob, gadgetButton, emoteToggleButton;
    // What the controls show, from the battle layout's exports (null without the layout file): each the one
    // child of its control above; `attackKnobMarker` and `localMarker` are hidden named children of the attack
    // and super knobs, `gadgetCooldownClip` and `gadgetChargesClip` the gadget clip's two named children.
    // The super stick's base stays the headless super meter. The controls are drawn on the screen's layer
    // only when these are there.
    std::unique_ptr<MovieClip> moveStickBaseClip, moveStickKnobClip, attackStickBaseClip, attackStickKnobClip;
    std::unique_ptr<MovieClip> superStickKnobClip, gadgetClip;
    DisplayObject* attackKnobMarker = nullptr;
    DisplayObject* localMarker = nullptr;
    MovieClip* gadgetCooldownClip = nullptr;
    MovieClip* gadgetChargesClip = nullptr;
    TextField* gadgetChargesField = nullptr; // the charges clip's "text" field: the uses left
    // The gadget clip's ready flash (played once when the gadget comes free) and its fill (the use in
    // progress); the lock and its text, the ready state last frame and the flashes played.
    MovieClip* gadgetReadyClip = nullptr;
    MovieClip* gadgetFillClip = nullptr;
    bool gadgetLocked = false;
    String gadgetLockText;
    String gadgetLockShown; // the lock text the button has
    bool gadgetReady = false;
    int32_t gadgetReadyFlashes = 0;
    // The text key of why the gadget is locked: the lock value (1: the item cool-down runs) and the mode.
    static const char* lockTextKey(int32_t lockValue, int32_t gameMode);
    // The gadget button's frame: lock, ready flash, charges and fill outside editing; at rest in editing.
    void updateGadgetButton(const BattlePlayerEntry* entry, bool editing, int32_t gameMode);
    // Puts `gadgetLocked` and its text on the gadget button (dimmed while locked).
    void showGadgetLock();
    // The gadget's editing copy (a second instance of the gadget clip, hidden: the editing copies stay hidden
    // in the battles that edit the layout) and its clip.
    std::unique_ptr<Sprite> editGhostGadget;
    std::unique_ptr<MovieClip> editGhostGadgetClip;
    // The gadget icon: the GlobalId of the gadget row it shows (0 none), and the slots holding it in the
    // button's clip and in its editing copy (each put where the clip's "icon" placeholder stood; null until
    // then). Placed anew when the player entry's gadget row changes.
    int32_t gadgetRowId = 0;
    ClipSlot* gadgetIconSlots[2] = {nullptr, nullptr};
    int32_t gadgetIconsPlaced = 0;
    static constexpr const char* kGadgetIconPlaceholder = "icon";
    void updateGadgetIcon(const GameData* gadgetRow);
    // Held knobs placed (one per stick and frame), how many of those stopped at the stick's reach, and
    // the farthest a knob was from its base.
    // The movement stick's direction arrow of the frame (placeStickKnob's offset and turn while the move
    // stick is held outside layout editing); the view draws it at the followed object.
    struct MoveArrow {
        bool shown = false;
        float dx = 0.0f, dy = 0.0f;
        bool turned = false;
        float degrees = 0.0f;
    };
    MoveArrow moveArrow;
    int32_t knobsPlaced = 0, knobsAtReach = 0;
    float farthestKnob = 0.0f;

    // ---- the intro panel ----
    // What the intro panel shows, filled when the screen is made.
    IntroPanelFill introPanel;
    // The intro's time left in seconds (0 or less: the intro is over).
    float introTimeLeft() const;
    // Lays out once every text the battle's HUD may show in this mode (the hint texts when hints are on,
    // the score messages and the players' names) on a field of the HUD's font, so that the first real
    // showing does not stall a frame; each field gets its own text back. Run once, by the constructor.
    void prewarmTexts(bool hintsEnabled);
    // The drawn intro panel (the layout file's intro clip, while the intro runs), the alternative intro's
    // sequence (when the settings ask for it) and the modifier icons placed in the panel's strip (one entry
    // per active modifier, empty for a modifier without an icon; they live as long as the screen).
    // With the alternative intro, introClip is the sequence's clip (kept here, driven by the sequence).
    std::unique_ptr<MovieClip> introClip;
    std::unique_ptr<IntroSequence> introSequence;
    // The screen's own effect layer (its last child once the layout is built): the HUD's effect rows, the
    // intro's glows among them.
    std::unique_ptr<HudEffectLayer> effectsLayer;
    // The intro's two glow rows, taken out of the effect layer when the intro ends.
    static constexpr const char* kIntroEffectRows[2] = {"countdown_flash", "intro_sequence_glow"};
    int32_t introEffectsRemoved = 0;
    // The alternative intro's frame: the sequence's update, its sounds and, when it reports its last
    // frame, the end of the intro (the glows go, the extra clips unless in a training battle, the done
    // flag, the slide, both intro members and the start sound; the controls come on).
    void updateIntroSequence(float dt);
    // What the intro's end does for both kinds of intro: the glows of the two rows leave the effect layer
    // (the sequence's own glow but for keepSequenceGlow).
    void removeIntroEffects(bool keepSequenceGlow = false);
    // The fight call of both intros: its sound, the own character's intro voice, the start sound stopped.
    void playIntroFightCall();
    int32_t introSequenceFrames = 0, introSequenceLastFrame = -1, introSequenceSideStarts = 0;
    bool introSequenceFinished = false;
    String describeIntroSequence() const;

    // ---- the result popup of the end rule ----
    // Made from the kept result, the map data and the companion message when the result takes the screen,
    // by the maker the client installs (setBattleResultPopupMaker; without one the plain popup): shown forced
    // through the popup manager (which owns it), or, without one, kept here on the layer.
    // resultPopup is the open popup, null once it is destroyed (the popup clears it); the report reads the
    // line kept when it was shown.
    BattleResultPopup* resultPopup = nullptr;
    String resultPopupLine;
    bool resultPopupRefused = false;
    std::unique_ptr<BattleResultPopup> ownResultPopup;
    int32_t resultPopupsShown = 0;
    bool resultEffectsCleared = false;
    // The settings list of platforms whose result keeps the arena's effects (ours is not among them).
    static constexpr const char* kResultKeepsEffectsSetting = "ResultKeepsEffectsPlatforms";
    static constexpr int32_t kResultKeepsEffectsPlatform = 9;
    // The battle's files let go once the result shows: dropped at the next data reload (the screen's clips
    // and the popup still read them until the battle mode goes).
    static constexpr const char* kResultReleasedFiles[4] = {"ui/battle.qc", "ui/battle_warning.qc",
                                                            "builtin/battle_screen_parts.qc", "builtin/character_stats.qc"};
    int32_t resultFilesReleased = 0;
    void showResultPopup();
    String describeResultPopup() const;

    // ---- the team portraits of the round modes (20, 24) ----
    // Two panels of the anchored parts (the local team's, the other's), three slots each: the portrait of
    // the n-th player's character (in mode 24 the side's player's n-th character) in the slot's
    // "portrait" child; a slot without a character is hidden. Built hidden; other modes delete both.
    static constexpr const char* kTeamPortraitPanels[2] = {"team_portraits_own", "team_portraits_other"};
    static constexpr const char* kTeamPortraitLabel = "portraits";
    static constexpr const char* kTeamPortraitSlotFormat = "slot_%d";
    static constexpr const char* kTeamPortraitPrefix = "team_portrait_";
    static constexpr const char* kTeamPortraitSuffix = "_face";
    static constexpr int32_t kTeamPortraitSlots = 3;
    // The portrait export of a character row: the prefix, the row's name past its tenth character, the suffix.
    static String teamPortraitExport(const GameData* characterRow);
    static std::vector<const GameData*> teamPortraitCharacters(const ClientBattleState& state, int32_t team);
    void buildTeamPortraits(const ClientBattleState& state);
    MovieClip* teamPortraitPanels[2] = {nullptr, nullptr};
    std::vector<String> teamPortraitExports[2];
    // Shows or hides a side's panel; showing keeps its empty slots hidden (visibility goes down the tree).
    void showTeamPortraits(int32_t side, bool shown);
    std::vector<MovieClip*> teamPortraitEmptySlots[2];
    int32_t teamPortraitPanelsDeleted = 0;
    String describeTeamPortraits() const;
    std::vector<std::unique_ptr<MovieClip>> introExtraClips;
    int32_t introExtraClipCount = 0;
    int32_t introPortraitsPlaced = 0, introEffectsStarted = 0, introClipsRemoved = 0;
    bool introEffectsPending = false;
    // The anchors' effects of the intro clip, once the battle's view can play them.
    void startIntroEffects();
    static constexpr float introDuration = 6.0f;
    // Makes the intro clip from the layout file and fills it (with the built layout, once).
    void buildIntroClip();
    // Fills the intro clip: portraits and names by game mode, the mode's texts and notes, the anchors'
    // effects and the modifier icons.
    void fillIntroPanel();
    // Writes a player's name into the parent's text field of that name: a name that is a localization key
    // shows its localized text; any other name (or the player's name row) as it is, green in device
    // battles of the second kind.
    void setPlayerNameText(const BattlePlayerEntry& player, MovieClip& parent, const String& slotName) const;
    // Shows the intro clip while the intro runs; hides and deletes it when the intro is over.
    void updateIntroClip();
    String describeIntroClip() const;
    // The selected data row's variant of a clip: of its children variant_a, variant_b and variant_other,
    // variant_a shows when the selected row (getSelectedGameData) is named kRowVariantNameA and `flag` is
    // clear, variant_b when it is named kRowVariantNameB and `flag` is clear, variant_other when neither
    // shows. A missing child is skipped; nothing for a null clip.
    static constexpr const char* kRowVariantNameA = "DE";
    static constexpr const char* kRowVariantNameB = "FR";
    static void chooseRowVariant(MovieClip* clip, bool flag);
    // The intro's two ribbons take their variants: region_banner with the flag clear, region_footer with it
    // set. Kept for the run's report: the variant each ribbon shows ("variant_a", ...; "none" without it).
    void chooseIntroVariants();
    String introVariants[2] = {String("none"), String("none")};
    // The settings row that asks for the alternative intro (table 9; absent: the standard intro).
    static bool alternativeIntroEnabled();
    // The alternative intro's time left, and its length (5.416666 s in modes 12 and 13, else 9.216666 s).
    float alternativeIntroTimeLeft(float* length = nullptr) const;
    static std::array<float, 4> argbColourOf(uint32_t argb);
    int32_t textsPrewarmed = 0;

    // The intro's sounds, stepped over the intro clip's frames (kIntroSoundFrames without a clip): the
    // start sound from the moment the intro panel is made, a swish in frames 100 to 110, the fight call at
    // frame 120 (or the panel's "fight" label), and with it the own character's intro voice scheduled 400
    // to 700 ms later while the start sound is stopped.
    static constexpr const char* kIntroFightLabel = "fight";
    static constexpr const char* kIntroStartSound = "battle_intro_start";
    static constexpr const char* kIntroSwishSound = "battle_intro_swish";
    static constexpr const char* kIntroFightSound = "battle_intro_fight";
    static constexpr int32_t kIntroSoundFrames = 144, kIntroDefaultFightFrame = 120;
    static constexpr int32_t kIntroSwishFirstFrame = 100, kIntroSwishLastFrame = 110;
    static constexpr int32_t kIntroVoiceMinMs = 400, kIntroVoiceMaxMs = 700;
    static constexpr int kIntroVoiceSound = 2; // the character's second sound row
    void startIntroSounds();
    // The timeline intro's frame: the intro clip stops at the frame of the intro's time (introDuration -
    // slideOffset) among its frames and the intro's sounds follow it; the last frame ends the intro.
    void updateTimelineIntro();
    // The timeline intro's end: its effects and (outside training battles) its clip go, the controls open
    // and the start sound stops.
    void finishTimelineIntro();
    // The intro's sound frame for the intro's time (clamped to the frames).
    static int32_t introFrameFor(float introTime, float introSeconds, int32_t frameCount);
    bool introSound1Played = false, introSound2Played = false;
    int32_t introSoundId = -1; // the start sound's entry while it plays
    int32_t introFrame = -1;
    int32_t introFightFrame = -1;
    bool introVoiceScheduled = false;
    std::vector<String> introSounds; // the intro's sounds in order (the report)
    String describeIntroSounds() const;
    float prewarmWidth = 0.0f; // the measured widths added up (0 without a font)
    String prewarmLine;        // how long it took (a debug line, not shown)

    // ---- the super meter per frame ----
    // First whether the meter shows full (it turned full: the own character plays its ready effect, or
    // the ready sound plays without one), then the ready test, the label, the fill and the glow.
    void updateSuperMeter(float dt);
    // The own player's super charge and its maximum.
    void localSuperCharge(int32_t& charge, int32_t& chargeMax) const;
    // The meter's frame label: the hold, full or charging part, then the part of the character's kind
    // (2, 7, 9 while the kind's own state is off, 11), which shows that kind's panel.
    static String superMeterLabelFor(bool holdOrEditing, bool full, int32_t characterKind, bool kindStateOn);
    // A charge gain above this, larger than the character's threshold, starts the glow.
    static constexpr int32_t kSuperGlowGain = 99;
    // The character row's own threshold for the glow (0 without a character row).
    static int32_t superGlowThresholdOf(const ObjectRow* row);
    static constexpr float kSuperPulseStart = 3.14159265f;
    static constexpr float kSuperPulseFall = 18.0f; // per second
    static constexpr const char* kSuperReadyEffect = "glow";
    bool superMeterInitialised = false;
    int32_t lastSuperCharge = 0;
    float superMeterPulse = 0.0f;
    // The meter's additive red, green and blue (0 .. 150): the glow of a large gain.
    int32_t superMeterGlow = 0;
    bool superHoldAllowed = false;
    String superMeterLabel;
    int32_t superMeterPanel = 0; // the kind panel shown (2, 7, 9, 11; 0 none)
    // How often the glow started, the meter turned full, its ready effect or sound played.
    int32_t superGlowsStarted = 0, superFullTurns = 0, superReadyEffects = 0, superReadySounds = 0;
    int32_t superRowEffects = 0; // the row effects the character's visual played at a glow
    // The drawn super meter: the layout's clip shown by the super stick's base (superStickBase), its inner
    // clip, the fill and glow clips ([0] the fill, [1] its glow, [2] to [5] the glows of the kind panels 2,
    // 7, 9 and 11), kind 11's gauge and the special-state clip with its gauge.
    static constexpr int32_t kSuperKindPanels[4] = {2, 7, 9, 11};
    void buildSuperMeterClips();
    void updateSuperMeterClips();
    std::unique_ptr<MovieClip> superMeter;
    MovieClip* superMeterInner = nullptr;
    // The meter's inner clip flashes white once as the meter turns full (kSuperFullFlashSeconds of the
    // pulse's half wave); the flashes started.
    static constexpr float kSuperFullFlashSeconds = 0.5f;
    ColourPulse superFullFlash;
    int32_t superFullFlashes = 0;
    MovieClip* superMeterClips[6] = {};
    MovieClip* superKindPanels[4] = {};
    MovieClip* specialGaugeClip = nullptr;
    MovieClip* specialStateClip = nullptr;
    MovieClip* specialStateFrameClip = nullptr;
    String superMeterShownLabel;
    // Kind 11's gauge and state values (the super slot's two values) and the state the state clip last played.
    int32_t superSpecialGauge = 0, superSpecialState = 0, superSpecialStateShown = 0, superSpecialStateReplays = 0;
    // The sound player of the screen (null: the sounds are only counted).
    std::function<void(const char* name)> playSound;

    // ---- the controls per frame ----
    // Shows the sticks that can act, moves a touched knob to the finger (in layout editing a touched
    // control follows the finger and its place is stored), puts released sticks back and lets released
    // controls pop back in.
    void updateControls(float dt);
    static constexpr float kControlFadeRate = 2.5f; // per second
    bool controlTouched[kControlSlotCount] = {};
    bool controlActive[3] = {};
    float controlFade[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float editFade = 1.0f;
    // The emote controls: the mute and pin states last applied to the buttons' icons, the tick of the own
    // player's last emote (-1 none) and the toggle icon's cool-down frame (its last frame: ready).
    static constexpr int32_t kEmoteToggleIconFrames = 20;
    static constexpr int32_t kPinLookAhead = 450;
    static constexpr int32_t kPinLookAheadShort = 150;
    int32_t emoteMuted = -1; // -1 nothing applied yet
    int32_t lastEmoteTick = -1;
    int32_t emoteToggleIconFrame = kEmoteToggleIconFrames - 1;
    int32_t emoteIconDims = 0, pinDims = 0; // how often the icons took a new alpha
    // The gadget button's charges text and the attack knob's mark of a running gadget in state 23 (hidden
    // in layout editing).
    static constexpr int32_t kGadgetMarkedState = 23;
    String gadgetChargesText;
    bool attackKnobMarkerVisible = false;
    // The mute dimming, the pins' test and the toggle icon's frame (with a local player entry).
    void updateEmoteControls(const ClientBattleState* state);
    // Whether the tile map lets a pin go down at the logic point.
    static bool pinAllowedAt(const TileMap* map, int32_t x, int32_t y);
    // The pin test ahead of the character (450 units, failing that 150 units, along its facing).
    static bool pinsAllowedFor(const TileMap* map, const ClientCharacterObject& character);
    // The layout-editing marks: editPulse restarts when a touch starts or ends; the marker shows over the
    // selected control once 0.1 s passed, and is gone outside editing.
    void updateEditMarks(float dt, bool anyTouched);
    float editPulse = 0.0f;
    float editMarkerAlpha = 0.0f;
    float editMarkerX = 0.0f, editMarkerY = 0.0f;
    bool editAnyTouched = false;
    String editTitleKey;
    // The marks drawn (from the layout's exports, children of `controlsRoot`; null without them): the mark
    // over the selected control, the scale slider and the title; the slider's value is the selected
    // control's layout scale in percent, and the selected control's scale follows it.
    void buildEditMarks();
    std::unique_ptr<MovieClip> editMarker;
    // The editing panel's slider clip (its track and thumb under `layoutScaleSlider`): shown while a control
    // is selected in layout editing.
    MovieClip* layoutScaleSliderClip = nullptr;
    // The move stick's aim marker (hidden with the move stick when it cannot act or goes back to rest).
    std::unique_ptr<MovieClip> aimMarkerClip;
    // The world-anchored holder that shows aimMarkerClip over the arena: drawn on the tile-map view's top
    // layer (6), placed by world points of the view's scene (null until attached; null without the clip).
    static constexpr int32_t kAimMarkerLayer = 6;
    std::unique_ptr<VisualHolder> aimMarker;
    void attachAimMarker(TileMapView& view, const VisualScene* scene);
    int32_t layoutScaleValue = -1;           // the slider's value (-1: no control selected yet)
    DisplayObject* sliderControl = nullptr;  // the control the slider was last set for
    int32_t sliderScaleChanges = 0;          // scales the slider gave a control
    // The slider takes the touches that land on it in layout editing (true: taken, the controls do not see it).
    bool editorTouchBegan(const TouchEvent& event);
    bool editorTouchMoved(const TouchEvent& event);
    bool editorTouchEnded(const TouchEvent& event);
    // The slot of a control's display object (-1 none).
    int32_t controlSlotOf(const DisplayObject* control) const;

    // ---- the guide's hint marks on the controls ----
    enum HintMark : int32_t { kNoHint = -1, kAttackHint = 0, kSuperHint = 1, kAlternativeHint = 2, kMoveHint = 3 };
    // A mark on the attack stick, or the super stick (onSuper); the alternative mark when asked.
    void showHintArrow(bool alternative, bool onSuper);
    void showMoveHintArrow();
    void removeHintArrow();
    // The sticks' frames changed: the mark is put back on top of its stick.
    void setMoveStickFrame(int32_t frame);
    void setAttackStickFrame(int32_t frame);
    void refreshSuperHintArrow();
    // The hint mark of a guide step that starts (by what ends it: 2 an attack, 3 the super, 5 a count of
    // objects, which marks the move stick on the first step).
    void showStepHint(int32_t endKind, bool alternative, int32_t index);
    // The idle warning: shown moved by dy; dismissed by its exit frames.
    void showIdleWarning(float dy);
    void dismissIdleWarning();
    // While set the screen holds the player's input: nothing aims or fires.
    bool holdsInput = false;
    // A main attack went out: the idle warning has served its purpose.
    void onMainAttackFired();
    int32_t mainAttackFeedbacks = 0;
    std::unique_ptr<Sprite> hintArrow;
    // A mark of the screen parts' export: the move stick's plain arrow, or the attack, super or alternative
    // mark, whose text field shows the mark's localized text, centred.
    static std::unique_ptr<Sprite> makeHintArrow(const char* exportName);
    static std::unique_ptr<Sprite> makeHintArrow(); // the plain arrow
    String hintArrowExport, hintArrowText; // what the mark last shown was made from and says
    int32_t hintArrowTarget = -1; // 0 move stick, 1 attack stick, 2 super stick, -1 none
    int32_t hintArrowKind = kNoHint;
    int32_t hintMarksShown = 0;
    bool idleWarningPending = false;
    float idleWarningY = 0.0f;
    int32_t moveStickFrame = 0, attackStickFrame = 0;

    // ---- the buttons ----
    enum ButtonTag : int32_t {
        kExitButton = 1001,
        kEditLayoutButton = 1003,
        kNextWatchedButton = 1005,
        kLeftTeamPanel = 3002,
        kRightTeamPanel = 3003,
        kGadgetButton = 3004,
        kMirrorButton = 4000,
        kFinishEditingButton = 4001,
        kResetLayoutButton = 4002,
        kLayoutSettingsToggle = 4003, // the panel's toggle (found by its place, no tag of its own)
        kEmoteToggleButton = 5000,
        kEmoteMuteButton = 5001,
        kFirstEmoteButton = 5002, // to 5006: emotes 1 to 5
        kFirstPinButton = 5007,   // to 5011: pins 1 to 5
        kAccountButton = 6001,
        kSeekButtons = 7001,      // 7001 to 7004: +200, +600, -200, -600 ticks
        kSurvivorGiveUpButton = 8001,
        kSurvivorGoOnButton = 8002,
    };
    static constexpr float kLeaveCooldown = 10.0f;
    static constexpr float kSeekRequestDecay = 1.0f; // per second
    // A press of the button with this tag (unknown tags are ignored).
    void onButtonPressed(int32_t tag);
    // A press found by place (buttonAt): the emote toggle and the panel's buttons are pressed as game
    // buttons, which report to the screen as their listener; any other tag goes to onButtonPressed.
    void pressButton(int32_t tag);
    // The listener of the screen's game buttons: a press becomes onButtonPressed with the button's tag.
    struct ButtonListener : IButtonListener {
        explicit ButtonListener(BattleScreen& owner) : screen(owner) {}
        const String& listenerText() const override { return screen.getListenerName(); }
        void onButtonPressed(Button& button) override;
        BattleScreen& screen;
    };
    ButtonListener buttonListener{*this}; // before the buttons: it outlives them
    GameButton* gameButtonFor(int32_t tag) const;
    int32_t tagOfButton(const Button& button) const;
    // A watched replay's seek: nothing while a request is pending or for a player.
    bool seekBy(int32_t ticks);
    // ---- the replay seek panels (viewer kind 2; BattleScreenSeek.cpp) ----
    // The forward panel at the bottom right holds the +200 and +600 buttons, the back panel at the bottom
    // left the -200 and -600 buttons (each a child of its panel wrapped in place into a tagged button), the
    // progress panel between them the bar of how far the replay has played. All hidden until the update
    // shows them; null outside a replay or without their exports.
    static constexpr const char* kSeekForwardExport = "battle_seek_forward";
    static constexpr const char* kSeekBackExport = "battle_seek_back";
    static constexpr const char* kSeekProgressExport = "battle_seek_progress";
    std::unique_ptr<MovieClip> seekForwardPanel, seekBackPanel, seekProgressPanel;
    MovieClip* seekProgressBar = nullptr;   // scaled to the played share
    MovieClip* seekProgressFrame = nullptr; // its width is the full bar's
    DisplayObject* seekProgressMarker = nullptr; // hidden
    void buildSeekPanels();
    // Wraps the named child clip of parent, in its place, into a button of the screen with that tag
    // (appended to taggedParts); a missing child is reported by name and makes nothing.
    Sprite* createChildButton(MovieClip& parent, const char* name, int32_t tag);
    // The frame's part: the idle fade (full for 5 s after a press, then gone over 1 s), whether a seek can be
    // asked (none pending, the battle undecided; forward also not within 100 ticks of the replay's end), the
    // disabled look of a panel that cannot seek, the buttons shown by it and the progress bar.
    void updateSeekPanels(const ClientBattleState& state, float dt);
    // The alpha of the seek panels after idle seconds without a press.
    static float seekPanelAlphaAfter(float idleSeconds);
    // The played share of a replay for the progress bar: (shown - start) / (end - start), at least 0.01 and
    // at most 1 (0.01 for a replay without a span).
    static float seekProgressShare(int32_t displayTick, int32_t startTick, int32_t endTick);
    // The first tick a replay of the game mode can be sought to.
    static int32_t seekStartTick(int32_t gameMode);
    // The middle of a seek button on the screen; false when it is not there or not shown.
    bool seekButtonCentre(int32_t tag, float& x, float& y);
    float seekPanelAlpha = 1.0f;
    int32_t lastSeekTarget = -1; // the tick the last seek asked for
    bool canSeek = false, canSeekForward = false;
    float seekProgress = 0.0f;
    // The watched player's name into the spectate label (`spectatedName`, `spectatedColour`).
    void showSpectatedName();
    // The spectate label's view line (its "view_text" field), every frame while the spectating test holds:
    // kSpectateFollowingKey while the camera follows the battle, kSpectateFreeCameraKey while the spectator
    // moves it. spectateViewKey keeps the key shown (null before the first such frame).
    static constexpr const char* kSpectateFollowingKey = "TID_SPECTATE_FOLLOWING";
    static constexpr const char* kSpectateFreeCameraKey = "TID_SPECTATE_FREE_CAMERA";
    void updateSpectateViewLine(const ClientBattleState& state);
    const char* spectateViewKey = nullptr;
    // Layout editing: touches drag the controls; ending it saves the layout to `layoutStore`.
    void setLayoutEditing(bool editing);
    bool isLayoutEditing() const { return layoutEditing_; }
    // The emote panel shown or hidden: the five emote buttons are disabled while the emotes are muted.
    void showEmotePanel(bool open);
    // The emote toggle's panel: five emote buttons, the pins the character has and (outside training
    // battles) the mute button, hidden until the toggle opens it.
    void buildEmoteControls(bool muted);
    // The five emote buttons, made the first time; later (the own player's character changed) only
    // bound to that character's emotes again. Nothing without a local player entry.
    void buildEmoteButtons();
    // The emote a slot (1 to 5) shows without a chosen one; 4 outside the slots.
    static int32_t defaultEmoteFor(int32_t slot);
    int32_t emoteCharacterId = 0; // the character the emote buttons were bound for
    int32_t emoteRebinds = 0;
    // Places the panel's buttons around the toggle; true when it opens downwards (near the top).
    bool layoutEmotePanel();
    // The tag of the shown, enabled button at a layout point (0 none): the gadget, the emote toggle and
    // the open panel's buttons.
    int32_t buttonAt(float x, float y) const;
    // A button of the emote panel: a game button (not touch-enabled: the screen answers presses by place,
    // buttonAt) bound to its clip of the battle layout.
    struct PanelButton {
        int32_t tag = 0;
        std::unique_ptr<GameButton> sprite;
        bool enabled = true;
        int32_t emote = 0; // an emote button's emote (0 for the pins and the mute button)
        // What the button shows, from the battle layout (null without it; owned by the button): an emote
        // button's icon shows its emote's frame under the emote row's clip, a pin button its pin's icon,
        // the mute button its label.
        MovieClip* clip = nullptr;
        const GameData* row = nullptr; // the emote or pin row the button is bound to (null: none)
    };
    // The drawn emote toggle: its clip (labels "unmuted" and "muted"), the clip's icon (kept at its last
    // frame, refilling over the emote cool-down) and the copy shown at the toggle's place while the
    // layout is edited.
    MovieClip* emoteToggleClip = nullptr; // owned by the toggle (a GameButton)
    std::unique_ptr<MovieClip> editGhostEmoteToggle;
    MovieClip* emoteToggleIcon = nullptr;
    // The drawn emote controls follow the mute choice and the icon's frame.
    void updateEmoteClips();
    String describeEmoteClips() const;
    // The emote views' rows (and frames of the shown clips), the pin buttons' rows and their icons.
    String describeEmoteViews() const;
    // The emote buttons (5002..5006), the pins (5007..), the mute button (5001) last.
    std::vector<PanelButton> emoteButtons;
    static constexpr float kEmoteButtonScale = 1.6f;
    // The emote rows bound into the five emote buttons' clips (slot order), advanced every frame, and the
    // pins' icons inside the pin buttons' clips. Declared after the buttons, so they go first.
    std::vector<std::unique_ptr<ClipPair>> emoteViews;
    std::vector<std::unique_ptr<MovieClip>> emoteExtraClips;
    static constexpr const char* kPinButtonExport = "battle_pin_button";
    static constexpr const char* kPinMarkerName = "marker";
    static constexpr int32_t kPinSlots = 5; // panel slots 6 to 10
    // The panel's emote buttons show the emote rows of the own player's selected character: a chosen
    // list (a short list repeats its last emote), else each slot's default emote row.
    const GameData* emoteRowForSlot(const BattlePlayerEntry& entry, int32_t slot) const;
    // A pin button (tag 5007 + the pins made so far) for a pin row, its icon at the clip's marker.
    void buildPinButton(const GameData* row);
    // The per-frame advance of the emote views.
    void updateEmoteViews(float dt);

    // The exit (1001), edit-layout (1003) and next-player (1005) buttons' visibility, set each frame by
    // updateTopButtons after the leave cooldown ran down by dt.
    bool exitButtonVisible = false;
    bool editButtonVisible = false;
    bool nextPlayerButtonVisible = false;
    // The drawn bottom buttons: the layout's edit-layout and exit clips and the spectate label, each taken
    // out of its part into a button at the bottom edge (BattleScreenButtons.cpp). `taggedParts` holds them.
    struct ScreenButton {
        int32_t tag = 0;
        std::unique_ptr<Sprite> sprite;
        std::unique_ptr<DisplayObject> clip; // taken from its part's timeline
    };
    std::vector<ScreenButton> taggedParts;
    // Takes a clip of the layout out of its parent's timeline into a button of the screen at (x, y), appended
    // to `taggedParts` (the clip at the button's origin, or at its own x with keepClipX); null when the clip
    // is no timeline instance.
    Sprite* makeScreenButton(int32_t tag, MovieClip* clip, float x, float y, bool keepClipX = false);
    // A clip already taken out of its parent, kept by a new button sprite at (x, y) with that tag (appended
    // to `taggedParts`); the caller puts the sprite where the button shows.
    Sprite* keepAsButton(int32_t tag, std::unique_ptr<DisplayObject> clip, float x, float y);
    // The side panels' buttons (tags 3002 and 3003): the left panel P (the left team panel in the team-panel
    // modes, else the duel stand-in in game mode 0 or the solo stand-in) and the right panel Q (the right
    // team panel in the right-panel modes, the duel stand-in in mode 0, else none), each held by its button
    // at the screen's edge; the stand-ins not taken are deleted, and outside its modes a team panel keeps
    // only its kill banner, moved to the screen's edge.
    static constexpr const char* kSoloPanelName = "left_solo_panel";
    static constexpr const char* kDuelPanelName = "left_duel_panel";
    static constexpr const char* kRightDuelPanelName = "right_duel_panel";
    static constexpr const char* kTeamPanelHeaderName = "header";
    static constexpr const char* kSidePanelIconName = "icon";
    void buildSidePanelButtons(int32_t gameMode, int32_t battleType);
    String sidePanelNames[2]; // the names of the clips the left and right panel buttons hold (empty: none)
    String describeSidePanels() const;
    int32_t sidePanelsDeleted = 0; // the stand-ins let go
    // The account button (tag 6001) of the bottom-right part: a guided battle's way to the account window,
    // shown only while the account service lets its window open.
    void buildAccountButton();
    Sprite* accountButton = nullptr;
    MovieClip* accountPanel = nullptr;
    static constexpr const char* kAccountWindowName = "battle";
    static constexpr const char* kAccountEvent = "battle_account_button";
    // The screen's haptic feedback (a medium impact), prepared when the screen is made.
    std::unique_ptr<Haptic> hapticFeedback;
    Sprite* nextPlayerButton = nullptr;
    String exitLabelText; // the exit button's label (with the list watch's join count while a watch runs)
    void buildBottomButtons();
    void updateBottomButtons();
    ScreenButton* screenButton(int32_t tag);
    static bool listWatchHidesButtons();
    String describeBottomButtons() const;
    void updateTopButtons(const ClientBattleState& state);
    // A watched battle (viewer kinds 1 and 2): the next-player button and the watched name show.
    static bool isSpectating(const ClientBattleState& state);
    // The spectating test of the next-player button and the watched name: never while a list watch is in its
    // joining state; a watched battle; or, in game mode 20 while the round runs, a local player out of the
    // round (its character down) while the next-player button is there and not faded out.
    bool spectatingTest(const ClientBattleState& state) const;
    SavedLayoutStore layoutStore;
    float leaveCooldown = 0.0f;
    float seekRequestPending = 0.0f;
    bool emotePanelOpen = false;
    std::atomic<uint8_t> emoteMuteChoice{0};
    bool pinsAllowed = true;
    // The analytics events of layout editing made and handed to the server.
    static constexpr const char* kLayoutEditEvent = "battle_controls_layout";
    // The global setting (table 3, BoolValue) that the player's device asks for the left-handed layout;
    // the layout event reports it.
    static constexpr const char* kLeftHandedSetting = "CONTROLS_LEFT_HANDED";
    int32_t layoutEventsMade = 0, layoutEventsSent = 0;
    String lastLayoutEventText;
    bool resultWaitDone = true; // set from the start; the game mode 6 result wait may clear it
    String spectatedName;
    uint32_t spectatedColour = 0xff000000u;
    // What the buttons did (the headless client's report).
    int32_t buttonsPressed = 0, emotesSent = 0, leavesSent = 0, seeksSent = 0, gadgetsSent = 0;
    int32_t pinsSent = 0;

    // ---- the frame's timers: the battle timer, the centre banner, the respawn countdown, the end music,
    // the edge bars' slide and the connection figures (run by update, in this order) ----
    // The game modes that show the score panel and the battle timer.
    static bool isScorePanelMode(int32_t gameMode);
    // The status panel sits 90 above the usable area's centre (150 in game mode 9), the result banner at a
    // quarter of its height.
    void placeBanners(int32_t gameMode);
    // The HUD's pulse shape (BattleHud::pulseOf), which the timer panel follows too.
    static float pulseOf(float x) { return BattleHud::pulseOf(x); }
    // The respawn delay of a game mode in whole seconds (-1: the mode has no respawn).
    static int32_t respawnDelayOf(int32_t gameMode);
    // The seconds a respawn countdown shows: the time left rounded up by its tenths.
    static int32_t respawnSecondsShown(float timeLeft);
    // The connection indicator's frame (5 bars the best, 1 the worst) for an average latency and a
    // playback delay (ms).
    static int32_t connectionFrameFor(int32_t averageLatencyMs, int32_t delayMs);
    // The battle timer's text for s seconds: minutes, the separator, seconds.
    static String timerText(int32_t seconds);
    // The gadget button's hold: true once it has been held for more than 0.2 s.
    bool updateGadgetHold(bool pressed, float dt);
    // The height that screens taller than 16:9 have in excess (layout units; 0 for others).
    float extraHeight() const;
    // The filler bars of the screen: top and bottom on screens taller than 16:9, at the sides when the
    // arena is at least 22 tiles wide and the layout is wider than 1024.
    void placeFillerBars(int32_t arenaColumns);
    // The edge bars follow the intro's slide: pushed out by 500 points per second of intro still to run.
    void updateEdgeBars();
    // The intro's slide of the top widgets and the next-player button: with o the points still to slide,
    // the team bars, the objective bar, the race and area panels, the next-event panel and the counters
    // sit o above their place (the wave countdown 10 below it, the mode-13 counter and the rank panel 20
    // above, the rank panel at its place in game mode 28) and the next-player button o below the bottom.
    // Run every frame while the intro plays, and once with o = 0 when it ends.
    void placeSlidingPanels(int32_t gameMode, float o);
    float nextPlayerButtonY = 0.0f;
    int32_t slidePlacements = 0; // frames the widgets were placed
    float panelSlide = 0.0f;      // the o of the last placement (0 once settled)
    // The drawn mode panels that slide with the intro (both team bars, the objective bar, the race and
    // area panels, the target panel in its use of the mode, game mode 28's placing text): the layout's
    // own place of each is where it settles, so each is kept with its y as built and drawn `panelSlide`
    // above it; the next-player button takes `nextPlayerButtonY`.
    struct SlidingPanel {
        MovieClip* const* clip; // the screen's own member, null once the clip is let go
        float restY;
    };
    std::vector<SlidingPanel> slidingPanels;
    void keepSlidingPanelPlaces();
    void applyPanelSlide();
    // One line of where the sliding widgets sit (the headless client's report).
    String describePanelSlide() const;
    // The timer values of the frame: the battle length, the shown elapsed time and the ended-by-score flag.
    void updateTimerValues(const ClientBattleState& state);
    // The battle timer's panel: its text, the last-seconds voices and pulses, its colour flash and scale.
    void updateTimerPanel(const ClientBattleState& state, float dt);
    // The result banner, the status panel's respawn countdown and the end music of the frame.
    void updateStatusAndMusic(const ClientBattleState& state, float dt);
    // The carrier clip (`alertClip`) of the modes with end music, while the battle runs: shown while the own
    // character carries the mode item, unless the charge gauge's full clip shows; played once from its first
    // frame as it turns on.
    void updateCarrierClip(const ClientBattleState& state);
    int32_t carrierClipStarts = 0;
    // The snapshot stall timer and the two-second latency window behind the connection indicator.
    void updateConnection(const ClientBattleState& state, int32_t latencyMs, int32_t delayMs, bool linkFresh, float dt);
    // The link's freshness for the stall: a snapshot was accepted this frame (the state's last snapshot
    // tick moved) or the last one came less than 0.3 s ago. A battle on the device is always fresh.
    bool linkFresh(const ClientBattleState& state, float dt);
    int32_t freshSnapshotTick = -1;
    float snapshotAge = 0.0f;
    // One line of what the timers showed (the headless client's report).
    String describeTimers() const;
    // The final countdown's start (game mode 0, while the mode counter runs): one call, the behind call when
    // the local team trails, else the ahead call; the phase time grows while it runs. A stopped countdown
    // resets both and lets the centre panel's countdown speak again.
    static constexpr const char* kFinalCountdownBehindSound = "battle_final_countdown_behind";
    static constexpr const char* kFinalCountdownAheadSound = "battle_final_countdown_ahead";
    void updateFinalCountdownStart(const ClientBattleState& state, float dt);
    bool finalSoundPlayed = false;
    float finalPhaseTime = 0.0f;
    int32_t lastFinalTick = 0; // the mode counter of the previous frame
    int32_t finalCountdownStarts = 0;

    struct TimerPanelView {
        bool shown = false;
        String text;
        float scale = 1.0f;
        uint8_t addRed = 0, addGreen = 0; // additive colour
        uint8_t mulGreen = 255, mulBlue = 255; // colour multipliers
    };
    struct StatusPanelView {
        bool shown = false;
        String text;
        float scale = 1.0f;
        float x = 0.0f, y = 0.0f;
    };
    TimerPanelView timerPanel;
    StatusPanelView statusPanel;
    bool resultBannerShown = false;
    float resultBannerX = 0.0f, resultBannerY = 0.0f;
    float centreX = 512.0f;
    int32_t respawnCountdownFrames = 0;
    String respawnCountdownText; // the countdown's last text
    int32_t respawnTextKey = -2; // the seconds the status panel's text was made for (-1 the empty text)
    float gadgetHoldTime = 0.0f;
    bool gadgetPressed = false;
    bool gadgetHeld = false;
    float slideOffset = 0.0f;
    // The filler bars' x (layout units); present only on wide arenas on wide screens (side bars) and on
    // screens taller than 16:9 (top and bottom bars).
    bool hasSideBars = false, hasEdgeBars = false;
    float leftSideBarX = 0.0f, rightSideBarX = 0.0f, edgeBarX = 0.0f;
    float layoutWidth = 1024.0f;
    bool hasFillerBars = false, fillerBarsPlaced = false;
    // Makes the placed filler bars from the layout's export: alpha 1 and blend mode 4 (opaque); the top and
    // bottom bars stretched across the screen, the side bars turned 90 degrees over the side margins.
    static constexpr const char* kFillerBarExport = "battle_filler_bar";
    static constexpr uint32_t kFillerBarBlendMode = 4;
    void makeFillerBars();
    float bottomBarOffset = 0.0f, topBarHeight = 0.0f, sideBarOffset = 0.0f;
    float sideMargin() const { return layoutWidth > 1024.0f ? (layoutWidth - 1024.0f) * 0.5f : 0.0f; }
    int32_t totalSeconds = 0;
    int32_t shownElapsedSeconds = 0;
    int32_t remainingSeconds = 0;
    int32_t lastTimerSeconds = -1;
    bool endedByScore = false;
    bool overtimeStart = false; // this frame only
    bool tieFlag = false;
    float timerPulse = 0.0f, overtimePulse = 0.0f;
    bool overtimePulseStarted = false;
    static constexpr float kBannerDuration = 3.0f;
    float bannerTime = 0.0f;
    float bannerDuration = kBannerDuration;
    bool musicStarted = false;
    // The battle music: the event music (kEventMusicRow of table 12) on the location kEventMusicLocation
    // while the global setting kEventMusicSetting (table 3) is 1; else the mode row's battle music; else
    // the location's music row. Null when there is none.
    static constexpr const char* kEventMusicSetting = "BATTLE_EVENT_MUSIC";
    static constexpr const char* kEventMusicLocation = "meadow_night";
    static constexpr const char* kEventMusicRow = "battle_event";
    static const GameData* battleMusicFor(const ClientBattleState& state);
    const GameData* battleMusicRow = nullptr; // what the battle music started with
    bool panelsSettled = false;
    float resultWaitTimer = 0.0f;
    bool endMusicPlayed = false, endMusicPending = false;
    float respawnTime = 0.0f;
    float stallTime = 0.0f, stallTimeMax = 0.0f;
    int32_t connectionPopups = 0; // times the connection indicator was opened for a stall
    int32_t latencySum = 0, latencyFrames = 0, latencyPrevSum = 0, latencyPrevFrames = 0;
    float latencyWindow = 0.0f;
    int32_t connectionFrame = 5;
    // Display ticks spent while the popup manager's connection indicator shows, and the display tick of
    // the previous such frame (-1: the indicator was hidden).
    int32_t pausedTicks = 0;
    int32_t lastPauseTick = -1;
    // The paused ticks of the frame (indicatorShown: the popup manager's indicator is up); copied to the
    // input sender's statistics when there is one.
    void updatePausedTicks(const ClientBattleState& state, bool indicatorShown);
    // The sounds and music rows the timers asked for, by name, in order (the report and the tests);
    // each is played when a row of that name exists.
    std::vector<String> timerSounds;
    String resultMusic;
    int32_t countdownVoices = 0;
    int32_t timerFlashFrames = 0;


    // ---- the drawn screen: the layout clips over the battle scene ----
    // The layout file of the screen and the second one of its idle warning (both are battle files, loaded
    // with the battle); the base name of its screen-anchored parts and the exports made from it.
    static constexpr const char* kLayoutFile = "ui/battle.qc";
    static constexpr const char* kWarningFile = "ui/battle_warning.qc";
    static constexpr const char* kAnchoredBaseName = "battle_hud";
    // The second base name: its bottom-right part takes index 4 of the anchored parts.
    static constexpr const char* kCornerBaseName = "battle_hud_corner";
    static constexpr int32_t kCornerAnchorKind = 4;
    static constexpr int32_t kAnchorKinds = 10;
    // The gauge of the charge rule (modifier 16): full at 200 ticks, then counting down 140 more.
    static constexpr int32_t kChargeModifier = 16;
    static constexpr int32_t kChargeThreshold = 200;
    static constexpr int32_t kChargeExtension = 140;
    static constexpr int32_t kRewardModifier = 15;
    // The screen's layer: above the world and overlay layers of the view (the manager adds it after them).
    // Everything the layout makes is a child of it, owned by the members below.
    Sprite layer;
    // Builds the drawn screen from the layout file (nothing without it: the screen then stays headless)
    // and the warning file (optional): the anchored parts, the lookups of the panels the update writes, the
    // status panel, the result banner, the overlays, the filler bars, the charge gauge (modifier 16) and the
    // reward counter (modifier 15, players only). True when the layout was built.
    bool buildLayout(const ClipFile* layoutFile, const ClipFile* warningFile);
    // The battle's loaded layout files (null when not loaded), then buildLayout.
    bool buildLayoutFromLoadedFiles();
    bool layoutBuilt() const { return layoutFile_ != nullptr; }
    // A new instance of an export of the screen's layout file; null without the file or the export.
    std::unique_ptr<MovieClip> makeLayoutExport(const char* name) const;
    // The first clip (text field) of that name among the anchored parts' children, in index order; null
    // when none has it.
    MovieClip* findAnchoredClip(const String& name) const;
    TextField* findAnchoredTextField(const String& name) const;
    // Makes the one anchored part of that kind for the base name and stores it at its index (null: the
    // layout has no such part, and the entry stays as it was); a part it replaces stays on the layer.
    MovieClip* addAnchoredPart(const String& baseName, int32_t kind);
    // Stretches a clip over the whole screen (from the physical left edge), hidden, as a child of the layer.
    void addStretchedOverlay(MovieClip* clip);
    // The charge gauge: at the left middle (past the left side bar), stopped at frame 0, hidden.
    void createChargeGauge();
    // The drawn side of the frame: the texts, scales, colours, frames and places of the panels from the
    // frame's timer, status, connection and bar values.
    void updateLayoutClips(const ClientBattleState& state, float dt);
    // The charge gauge of the frame (modifier 16, once the intro is done): v = the charge count plus the
    // ticks the view lags behind.
    void updateChargeGauge(const ClientBattleState& state, float dt);
    // The gauge's seconds text for a value v (at or above the threshold): the ticks to the threshold or,
    // above it, to the end of the extension, in whole seconds, plus 1.
    static int32_t chargeSecondsLeft(int32_t v);
    // The gauge text's scale for its pulse (1 without one; a back-eased swell to 1.5 and settle to 1).
    static float chargePulseScale(float pulse);
    // The reward counter: a rise of the own player's counter shows the counter times the reward multiplier.
    void updateRewardCounter(const ClientBattleState& state);
    // The displayed scores of the player entries: taken from the scores while the stall timer runs (the
    // buffer was flushed) or while not set yet.
    static void updateDisplayedScores(ClientBattleState& state);
    // One line of what the drawn screen shows (the headless client's report).
    String describeLayout() const;

    std::vector<std::unique_ptr<MovieClip>> anchoredParts;
    // Parts that a later part of the same kind replaced: they stay children of the layer until the screen goes.
    std::vector<std::unique_ptr<MovieClip>> replacedAnchoredParts;
    std::unique_ptr<MovieClip> statusPanelClip, resultBannerClip, idleWarningClip, chargeGauge;
    std::unique_ptr<MovieClip> alertClip, chargeGaugeFull, localFlagClip;
    std::unique_ptr<MovieClip> topEdgeBar, bottomEdgeBar, leftSideBar, rightSideBar;
    // Looked up among the anchored parts (owned through them; null when the layout lacks them).
    MovieClip* timerPanelClip = nullptr;
    TextField* timerTextField = nullptr;
    MovieClip* scoreMessagePanel = nullptr;
    MovieClip* connectionIndicator = nullptr;
    MovieClip* rewardCounterPanel = nullptr;
    MovieClip* hintPanel = nullptr;
    TextField* hintLineFields[2] = {nullptr, nullptr};
    // Fits the first hint line after each new hint (made with the first hint shown).
    std::unique_ptr<TextFitter> hintFitter;
    TextField* infoText = nullptr;
    MovieClip* spectateNameLabel = nullptr;
    MovieClip* teamPanelClips[2] = {nullptr, nullptr}; // the left and right team panels
    float teamPanelY[2] = {0.0f, 0.0f};
    // The team panels' score parts and the score message panel as the HUD's panels and centre message set
    // them, once a frame (BattleScreenHudPanels.cpp): the frame each score bar last went to, the message
    // panel's countdown starts taken and whether its text runs at a font size of its own.
    int32_t scoreBarFrame[2] = {0, 0};
    int32_t messagePanelStarts = 0;
    bool messageFontSized = false;
    void drawTeamPanels(const ClientBattleState& state);
    void drawScoreMessage();
    // The score message panel's fields the warm-up lays out, each with its candidate texts: the message
    // ("message"), set first to the style the final countdown shows it in (markup, fit to its box), is
    // warmed by prewarmTexts itself; the final countdown's title ("title", one text) and its side line
    // ("side", the own and the other team's line). A field the layout lacks is left out.
    struct WarmField {
        TextField* field = nullptr;
        std::vector<String> texts;
    };
    std::vector<WarmField> scoreMessageWarmFields();
    // "left panel "3" leading, …; centre "…" shown" (the headless client's report).
    String describeTeamPanels() const;
    // The kill feeds' banners (the team panels' kill_banner children) and their x in the layout: the
    // team kill feed's in the left panel, the own deaths' in the right one.
    MovieClip* killBannerClips[2] = {nullptr, nullptr};
    float killBannerX[2] = {0.0f, 0.0f};
    float killBannerY[2] = {0.0f, 0.0f}; // the banners' designed y (the feed lowers them in some modes)
    // The local character's attack lock shows the flag overlay (played once as it turns on).
    int32_t flagClipStarts = 0;
    // Draws a kill feed's banner as the feed last set it.
    void showKillBanner(MovieClip* clip, float layoutX, const KillFeed& feed);
    // The character icons in the kill banners (feed, then killer and victim side), made from the layout's
    // icon exports, and the export each shows.
    std::unique_ptr<MovieClip> killIconClips[2][2];
    String killIconShown[2][2];
    void showKillIcon(int32_t feed, int32_t side, MovieClip* slot, const String& exportName, bool shown);
    float timerTextScale = 1.0f, timerPanelY = 0.0f, hintLinesY = 0.0f;
    int32_t chargeGaugeValue = 0;
    float chargeGaugePulse = 0.0f, chargeBeepTime = 0.0f;
    int32_t chargeTicksLeft = -1; // the previous frame's ticks left (-1 none)
    int32_t chargeFullStarts = 0, chargeBeeps = 0;
    int32_t chargeSecondsShown = 0; // the seconds the gauge's text shows (0: no text)
    int32_t rewardValue = 0;
    int32_t rewardShown = 0; // the number the reward counter's text shows
    int32_t rewardCounterRises = 0;
    String rewardCounterText;
    int32_t resultBannerFrame = -1;
    int32_t idleWarningsPlayed = 0;

    // The game mode's own panels of the layout (BattleScreenModePanels.cpp): looked up, placed by mode and
    // trimmed with the layout, written each frame from the HUD's values; moved once by the side margin when
    // the side bars are made.
    static bool isTeamPanelMode(int32_t gameMode);      // 3, 5, 15, 16, 22, 23
    static bool isRightTeamPanelMode(int32_t gameMode); // 3, 5, 16, 22, 23
    static bool isScoreEventMode(int32_t gameMode);     // 5, 16, 17, 22, 23, 25, 28
    static bool isTargetCountMode(int32_t gameMode);    // 8, 10, 18, 29
    static bool isSurvivalMode(int32_t gameMode);       // 6
    static bool hasObjectivePointer(int32_t gameMode);  // 5, 7, 8, 9, 10, 14, 16, 18, 21, 22, 23, 27, 28, 29
    static bool usesCommonPointerClip(int32_t gameMode); // 7, 8, 10, 14, 18
    bool isTrainingBattle() const;
    bool isEditableTrainingBattle() const;
    static bool isGuidedBattleOf(const ClientBattleManager& manager);
    void buildModePanels(int32_t gameMode, int32_t battleType);
    void shiftModePanelsForSideBars();
    void updateModePanels(const ClientBattleState& state);
    bool deleteLayoutClip(MovieClip*& clip);
    String describeModePanels() const;
    struct ModeTextPanels {
        MovieClip* nextEvent = nullptr;      // modes 8, 10, 18, 29: the target panel
        MovieClip* waveCountdown = nullptr;  // mode 11
        MovieClip* mode13Counter = nullptr;  // mode 13: the target panel
        MovieClip* rankPanel = nullptr;      // modes 14, 15: the target panel
        TextField* rankText = nullptr;
        MovieClip* objectiveCounters[2] = {nullptr, nullptr}; // mode 11: the left and right counters
        MovieClip* extraCounter = nullptr;   // hidden until the HUD counts
    };
    ModeTextPanels modeTextPanels;
    MovieClip* modeCounterPanel = nullptr;
    TextField* modeCounterText = nullptr;
    std::unique_ptr<TextFitter> modeCounterFitter; // made on the counter's first showing
    TextField* modeCounterCaption = nullptr;
    MovieClip* teamBars[2] = {nullptr, nullptr}; // the local team's, then the other's
    MovieClip* raceScorePanel = nullptr;
    TextField* raceScoreText = nullptr; // game mode 28's text of its own clip
    MovieClip* raceTextPanel = nullptr; // that clip (game mode 28's placing)
    MovieClip* areaPanel = nullptr;
    MovieClip* survivorCountdownPanel = nullptr;
    MovieClip* roundMarkers = nullptr; // hidden at construction (the round widgets show them)
    // The round modes' side panels: the local team's, then the other team's (hidden until shown).
    MovieClip* roundSidePanels[2] = {nullptr, nullptr};
    // What the round markers showed: frames with a played round among the markers, marker animations
    // started, and the labels of `roundMarkers` last shown.
    int32_t roundResultFrames = 0;
    int32_t roundMarkerPlays = 0;
    void updateRoundMarkerClips();
    String describeRoundMarkers() const;
    // The team panels' mode icon frame: 1 for game mode 5, 2 for 16, 3 for 17, 5 for 22, 4 for 23, else 0.
    static int32_t teamPanelModeFrame(int32_t gameMode);
    // The survival countdown's two answers (8001 give up, 8002 go on): its timer (-1 once answered) and
    // state (1 asking, 2 going on, 3 given up, 4 given up in mode 6); the panel is never built yet, so
    // the answers only come from a press.
    std::atomic<float> survivorTimer{0.0f};
    std::atomic<int32_t> survivorState{0};
    std::atomic<bool> survivorPanelShown{false};
    int32_t accountWindowsOpened = 0;
    MovieClip* objectiveHealthBar = nullptr;
    // The objective pointers' clips (alpha 0 until a pointer shows), drawn from `objectivePointers`.
    void buildObjectivePointerClips(int32_t gameMode);
    void updateObjectivePointerClips();
    static const char* objectivePointerExport(int32_t gameMode);
    std::unique_ptr<MovieClip> objectivePointerClips[2];
    bool modePanelsShifted = false;
    int32_t layoutClipsDeleted = 0;
    String waveCountdownLabel; // the label the wave panel was measured for

private:
    void playTimerSound(const String& name, int32_t slot = -1);
    void playResultMusic(const char* name);
    void pressExit();
    void applySlot(ControlSlot slot, Sprite* base, Sprite* knob);
    void runEndRule();
    // A battle run on the device: its result, built here, becomes the manager's current result.
    void keepLocalResult();

    ClientBattleManager& manager_;
    bool superArmed_ = false;
    bool endRuleDone_ = false;
    bool controlsBuilt_ = false;
    bool layoutEditing_ = false;
    const ClipFile* layoutFile_ = nullptr;
};

// Whether a player of the battle may leave it from the exit button: never unless the battle state's room
// flag is set and the home's room context exists; then always while the context holds fewer than two
// members; otherwise only when the context's room is one of game mode 24 and exactly one of its members has
// its second value set without being the room's leader.
bool exitButtonAllowed(const ClientBattleState& state);

// Sets position, alpha and uniform scale of a control's base and, when there is one, of its knob.
void applyControlLayout(DisplayObject* base, DisplayObject* knob, float x, float y, float alpha, float scale);

} // namespace ql
