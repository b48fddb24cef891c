#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "core/ActionSequence.h"
#include "data/RewardEntry.h"
#include "ui/TweenAction.h"

// The reward stage of the battle result popup (stage 3 of CompositePanel) after its opening: the value
// lines of the result's header by battle kind, the count line and the reveals of the reward lines' first
// page, the card track's progression over its tiers, the tallies box with its running total, and the
// closing buttons. Each stretch writes texts and visibility into the popup's clips at once and appends
// only the animated steps to the stage's sequence. The stage object belongs to the popup and keeps what
// the stretches make (the event reward's view, the card tier's reward and card) until the popup goes.
// Main thread only.

namespace ql {

class ActionSequence;
class ActionSet;
class Button;
class CompositePanel;
class DisplayObject;
class GameData;
class Message;
class MovieClip;
class RewardItemView;
class Table39Data;
class Table73Data;
class TextField;
class TweenAction;
class UiAction;

// What the reward stage reads of a battle result (message 23456) beyond ResultFields. Wire names:
// value1..value11 the ints I1..I11 (i[0..10]); reward the reward entry; value12 the marks used, value13 the
// mark count; flag1 the marks-lost flag, flag2 the second-row flag; rows the reward rows (table-39 rows,
// their owner value int1, their entries `rewards`); triples the reward rows with ids (first the id);
// value24 the rank number; flag14 the top-tier flag. Of the own player (the first with isOwnPlayer):
// value1 the starting value (the extra number), valuesD the card values (the player row's card thresholds),
// valuesE the card gains (the player row's card values), rowsA the character rows.
struct ResultRewardFields {
    struct IdRow {
        int32_t id = 0;
        int32_t a = 0;
        int32_t b = 0;
    };
    int32_t i[11] = {};
    bool hasReward = false;
    RewardEntry reward;
    int32_t marksUsed = 0;
    int32_t markCount = 0;
    bool marksLost = false;
    bool secondRow = false;
    std::vector<const Table39Data*> rewardRows; // data rows, not owned
    std::vector<IdRow> idRows;
    int32_t rankNumber = 0;
    bool topTier = false;
    bool hasOwn = false;
    int32_t ownStartValue = 0;
    int32_t ownCardValue = 0; // the first card value (0 without)
    int32_t ownCardGain = 0;  // the first card gain (0 without)
    int32_t ownFirstCharacterId = 0;

    // The int In (1 to 11; 0 outside).
    int32_t intI(int n) const { return n >= 1 && n <= 11 ? i[n - 1] : 0; }
    // The sum of the amounts (values) of the entries of that reward kind over the reward rows whose owner
    // value is `owner`; kinds 17 and 11 by name.
    int64_t rewardAmount(int32_t owner, int32_t kind) const;
    int32_t kind17Amount(int32_t owner) const;
    int32_t kind11Amount(int32_t owner) const;
    // The row with that id; null without.
    const IdRow* idRow(int32_t id) const;

    static ResultRewardFields read(const Message& message);
};

// Showing a display object shows everything below it (Sprite::setVisible), so a reveal that showed its
// target that way would bring back what the stage hid inside it. The stage's reveals hide only the
// target's own flag (after showing its descendants, which the popup's start hid with it) and show only
// that flag again: what the stage set inside the target stays as it was set.
void hideUntilShown(DisplayObject* target);
void showOwnFlag(DisplayObject* target);

// A tween that shows its target (its own flag) on its first step; the target is hidden at once.
class RevealTween final : public TweenAction {
public:
    // With restoreBelow clear only the target's own flag is cleared (what lies below stays as it is).
    RevealTween(int32_t property, float duration, DisplayObject* target, float from, float to, int32_t easingType,
                int32_t easingMode, bool restoreBelow = true);
    bool step(float dt) override;

private:
    bool shown_ = false;
};

// Shows the target's own flag; finished at once.
class RevealShow final : public UiAction {
public:
    explicit RevealShow(DisplayObject* target) : target_(target) {}
    ~RevealShow() override;
    bool step(float dt) override;
    bool isInstant() const override { return true; }

private:
    DisplayObject* target_;
};

// A tween of the target's x from its x + distance back to its x, easing out (quadratic), showing the target
// when it starts; the target is hidden at once.
std::unique_ptr<TweenAction> makeSlideInTween(DisplayObject* target, float distance, float duration);
// A tween of the target's scale from 0.1 to 1 over the duration, easing out with the back curve, showing the
// target when it starts; the target is hidden at once.
std::unique_ptr<TweenAction> makeScaleInTween(DisplayObject* target, float duration, bool restoreBelow = true);

class ResultRewardStage {
public:
    // ---- the stored names of the stage's clips, texts and sounds ----
    // The header's three value lines, each with a label and a value text; line 3's two extra texts.
    static constexpr const char* kLineNames[3] = {"line_1", "line_2", "line_3"};
    static constexpr const char* kLineLabel = "label";
    static constexpr const char* kLineValue = "value";
    static constexpr const char* kLineExtraLabel = "extra_label";
    static constexpr const char* kLineExtraValue = "extra_value";
    // The header's labels the lines play between (M1 to M2; M1 to M3 with the bonus line).
    static constexpr const char* kLinesStartLabel = "lines_start";
    static constexpr const char* kLinesEndLabel = "lines_end";
    static constexpr const char* kBonusEndLabel = "bonus_end";
    static constexpr const char* kAmountKey = "TID_RESULT_AMOUNT";
    static constexpr const char* kExtraKey = "TID_RESULT_EXTRA";
    static constexpr const char* kValueLineKey = "TID_RESULT_VALUE_LINE";
    // The number templates: N (lines), N3 (line 3's extra) and C (counts).
    static constexpr const char* kNumberTemplate = "+%d";
    static constexpr const char* kExtraTemplate = "x%d";
    static constexpr const char* kCountTemplate = "%d";
    // The value sum's child and the two further children the level display takes.
    static constexpr const char* kSumChild = "level_holder";
    static constexpr const char* kLevelChildren[2] = {"level_bar", "level_text"};
    // The bonus: the panel's bonus child (label, value), the header's bonus line (title, value), its icon.
    static constexpr const char* kBonusChild = "bonus_holder";
    static constexpr const char* kBonusLine = "bonus_line";
    static constexpr const char* kBonusLineTitle = "title";
    static constexpr const char* kBonusLineLabel = "bonus_flash";
    static constexpr const char* kHeaderIcon = "header_icon";
    static constexpr const char* kBonusLineKey = "TID_RESULT_BONUS_LINE";
    static constexpr const char* kBonusTotalKey = "TID_RESULT_BONUS_TOTAL";
    // The event row's child: its title and four clips; the reward clip's label, icon and amount.
    static constexpr const char* kEventRowChild = "event_holder";
    static constexpr const char* kEventTitle = "title";
    static constexpr const char* kEventItemClip = "event_item";
    static constexpr const char* kEventExtraClip = "event_extra";
    static constexpr const char* kEventMarksClip = "event_marks";
    static constexpr const char* kEventRewardClip = "event_reward";
    static constexpr const char* kEventRewardLabel = "label";
    static constexpr const char* kEventRewardIcon = "icon";
    static constexpr const char* kEventRewardAmount = "amount";
    static constexpr const char* kEventItemTitle = "title";
    static constexpr const char* kEventItemDescription = "description";
    static constexpr const char* kEventDrawKey = "TID_RESULT_EVENT_DRAW";
    static constexpr const char* kEventRewardKey = "TID_RESULT_EVENT_REWARD";
    static constexpr const char* kEventRewardToken = "<COUNT>";
    static constexpr int32_t kEventRewardLayout = 27;
    // The marks: the marks clip's labels (lost; four marks; other counts), its note, its rows and marks.
    static constexpr const char* kMarksLostLabel = "lost";
    static constexpr const char* kMarksFourLabel = "marks_4";
    static constexpr const char* kMarksOtherLabel = "marks_3";
    static constexpr const char* kMarksNote = "note";
    static constexpr const char* kMarksLostNoteKey = "TID_RESULT_MARKS_LOST_NOTE";
    static constexpr const char* kMarksLostKey = "TID_RESULT_MARKS_LOST";
    static constexpr const char* kMarkRowsFour[2] = {"row_4_a", "row_4_b"};
    static constexpr const char* kMarkRowsOther[2] = {"row_3_a", "row_3_b"};
    static constexpr const char* kMarkRowCaption = "caption";
    static constexpr const char* kMarksCaptionKey = "TID_RESULT_MARKS";
    static constexpr const char* kMarkPattern = "mark_%d";
    static constexpr const char* kMarkInner = "inner";
    static constexpr const char* kMarksTitlePattern = "TID_RESULT_MARKS_%d";
    // Sound rows (table 4).
    static constexpr const char* kPositiveSound = "result_positive";
    static constexpr const char* kNegativeSound = "result_negative";
    static constexpr const char* kRevealSound = "result_reveal";
    static constexpr const char* kBonusSound = "result_bonus";
    static constexpr const char* kCountFirstSound = "result_count_first";
    static constexpr const char* kCountSound = "result_count";
    static constexpr const char* kItemSound = "result_item";
    static constexpr const char* kMarkSound = "result_mark";
    // The reveal steps' timings and the cap of a count-up of the value lines.
    static constexpr float kRevealPause = 0.2f;
    static constexpr float kRevealTime = 0.5f;
    static constexpr float kSlideDistance = 200.0f;
    static constexpr float kLinePause = 2.0f;
    static constexpr float kCountStep = 0.1f;
    static constexpr float kCountCap = 0.5f;

    ResultRewardStage(CompositePanel& panel, const Message& result);
    ~ResultRewardStage();
    ResultRewardStage(const ResultRewardStage&) = delete;
    ResultRewardStage& operator=(const ResultRewardStage&) = delete;

    const ResultRewardFields& fields() const { return fields_; }
    // The result's header (header_holder_N of CompositePanel::headerFor).
    MovieClip* header() const;

    // ---- the value lines by battle kind ----
    // The header's three value lines are hidden (the stage's opening ends so).
    void hideValueLines();
    void addValueLines(ActionSequence& sequence);
    // A pause, the reveal sound, then a slide in from 200 to the right (slide) or a scale from 0.1 to 1 with
    // the back easing, and a pause.
    static void addRevealSteps(ActionSequence& sequence, DisplayObject* target, bool slide,
                               bool restoreBelow = true);
    // Line 1 shows J2 (nothing when J2 is 0 or there is no line 1).
    void addAmountLine(MovieClip* line1, ActionSequence& sequence, MovieClip* header);
    // The process-wide flag the last reward stage set: the battle was first.
    static bool lastBattleWon();
    static void setLastBattleWon(bool won);
    // How the player model's level display appends its level-gain steps for the reward row with id 1
    // (installed by the player model; nothing is appended without it).
    using LevelGainSteps = std::function<void(ActionSequence& sequence, const ResultRewardFields::IdRow& row,
                                              MovieClip* sumChild, int32_t valueChange, MovieClip* bar,
                                              MovieClip* text)>;
    static LevelGainSteps& levelGainSteps();
    // The event reward's view the event-row case made (null without).
    RewardItemView* eventRewardView() const { return eventRewardView_.get(); }

    // ---- the count line and the reward lines' reveals ----
    static constexpr const char* kCountChild = "badge_holder";
    static constexpr const char* kCountValue = "value";
    static constexpr const char* kCountLineSound = "result_count_line";
    static constexpr float kCountLinePause = 0.4f;
    static constexpr float kCountLineHold = 2.2f;
    static constexpr const char* kLineSound = "result_line";
    static constexpr const char* kLineCompleteSound = "result_line_complete";
    // A reward holder's level clip (a frame per level, a numbered step per level) beside the children the
    // reward lines name (CompositePanel::kLineCompleteMark, ...).
    static constexpr const char* kLevelClip = "level_clip";
    static constexpr const char* kLevelStepPattern = "level_%d";
    static constexpr float kLineFade = 0.21f;
    static constexpr float kLineBarTime = 0.35f;
    static constexpr int32_t kLineBarOptions = 257;
    // The count line (the kind-17 amount of owner 1), then the reveals.
    void addCountLine(ActionSequence& sequence);
    // The lines of page 0 come in one after the other, then the page bar is refreshed (nothing without
    // lines).
    void addRewardLineReveals(ActionSequence& sequence);
    // The line at the offset comes in at the position's holder (positions above the lines per page, and
    // offsets outside the lines, add nothing).
    void revealRewardLine(ActionSequence& sequence, int32_t position, int32_t offset);

    // ---- the card track ----
    static constexpr const char* kCardTrack = "rank_holder";
    // The track's labels; the value child is named like the gain label.
    static constexpr const char* kTrackGainLabel = "gain";
    static constexpr const char* kTrackMaxLabel = "max";
    static constexpr const char* kTrackRankLabel = "rank";
    static constexpr const char* kTrackValue = "value";
    static constexpr const char* kGainTemplate = "+%d";
    static constexpr const char* kRankClip = "rank_clip";
    static constexpr const char* kFlashClip = "flash";
    static constexpr const char* kPromotionClip = "promotion";
    static constexpr const char* kPromotionIdle = "idle";
    static constexpr const char* kPromotionStart = "promote_start";
    static constexpr const char* kPromotionEnd = "promote_end";
    static constexpr const char* kTrackTitle = "title";
    static constexpr const char* kTrackBar = "bar";
    static constexpr const char* kTrackBarText = "bar_text";
    // The tier slot: a card in a frame in a holder; the reward slot, a text field the reward stands over.
    static constexpr const char* kTierSlotPath[3] = {"tier_holder", "tier_frame", "tier_card"};
    static constexpr const char* kRewardSlot = "reward_slot";
    static constexpr int32_t kTierRewardLayout = 35;
    static constexpr const char* kTierTickSound = "result_tier_tick";
    static constexpr const char* kTierFullSound = "result_tier_full";
    static constexpr float kTierBarTime = 0.5f;
    static constexpr float kLastTierBarTime = 0.8f;
    static constexpr int32_t kTierBarOptions = 257;

    // The own player's progress along the card track (nothing in kind 7, without tier rows for the old and
    // the new card value, or when the new tier is below the old).
    void addCardTrack(ActionSequence& sequence);
    MovieClip* findCardTrack() const;
    // The tier's card in the tier slot (hidden, and a debug line, without the tier's row).
    void showCardTier(int32_t tier);
    // The reward of the tier over the reward slot (the previous one goes first).
    void showCardTierReward(int32_t tier);
    void clearCardTierReward();
    RewardItemView* cardTierRewardView() const { return cardTierView_.get(); }
    const RewardEntry* cardTierReward() const { return cardTierEntry_.get(); }
    // The tier row of a tier value: the first row of table 73 whose tier value (Int1) it is.
    static const Table73Data* tierRow(int32_t tier);
    // The least tier value of a row above `tier`; one past the int range when no row has one.
    static int64_t nextTierAbove(int32_t tier);
    // The top tier: the tier value of the last row of table 73 (-1 without rows).
    static int32_t topTierValue();
    // What a tier row gives the character: its first filled slot as (slot kind, value, the character for a
    // character slot, 0); none without a filled slot.
    static std::unique_ptr<RewardEntry> tierReward(const Table73Data& row, const GameData* character);

    // ---- the tallies and the closing buttons ----
    static constexpr const char* kTallies = "trophy_holder";
    static constexpr const char* kTallyBackground = "background";
    static constexpr const char* kTallyTitle = "note";
    static constexpr const char* kTallyIcon = "icon";
    static constexpr const char* kHeaderRow = "header_row";
    static constexpr const char* kRowNames[3] = {"row_1", "row_2", "row_3"};
    static constexpr const char* kTotalRow = "total_row";
    static constexpr const char* kRowE = "row_e";
    static constexpr const char* kRowF = "row_f";
    static constexpr const char* kRowG = "row_g";
    static constexpr const char* kSpareRow = "row_spare";
    // Every row's label, value and icon.
    static constexpr const char* kRowLabel = "label";
    static constexpr const char* kRowValue = "value";
    static constexpr const char* kRowIcon = "icon";
    static constexpr const char* kTalliesTitleKey = "TID_RESULT_TALLIES";
    static constexpr const char* kHeaderRowKey = "TID_RESULT_TALLY_HEADER";
    static constexpr const char* kRow2Key = "TID_RESULT_TALLY_REWARD";
    static constexpr const char* kRow3Key = "TID_RESULT_TALLY_FURTHER";
    static constexpr const char* kRowFKey = "TID_RESULT_TALLY_TRANSFER";
    static constexpr const char* kRowGKey = "TID_RESULT_TALLY_FINAL";
    static constexpr const char* kTotalKey = "TID_RESULT_TALLY_TOTAL";
    // The reference text the total's value keeps its centre against.
    static constexpr const char* kCentreReference = "00000";
    static constexpr const char* kRow3Style = "colours";
    // The title keys by the outcome (first, low, other; the placed kinds 2 and 5 whatever the result).
    static constexpr const char* kTitleKeys[4] = {"TID_RESULT_TALLY_WIN", "TID_RESULT_TALLY_LOW",
                                                  "TID_RESULT_TALLY_OTHER", "TID_RESULT_TALLY_PLACED"};
    static constexpr float kTallyFade = 0.15f;
    static constexpr float kTallyPause = 0.3f;
    static constexpr float kTallyCountStep = 0.09f;
    static constexpr float kTallyCountCap = 2.0f;
    // The stage's title key (kTitleKeys).
    String titleKey() const;
    // The tallies box, the rows stacked and the box re-centred, then the closing buttons' fade-in.
    void addTallies(ActionSequence& sequence, const String& titleKey);
    // The named row of the parent: hidden when the value is not above 0; else listed, labelled, shown with
    // a fade in the sequence (when given) and showing the value.
    static MovieClip* addTallyRow(ActionSequence* sequence, std::vector<DisplayObject*>* list, MovieClip* parent,
                                  int32_t value, const char* rowName, const String& labelKey, bool plain);
    // The row's value counts from start by count (nothing for 0): into the sequence, else the set.
    static void addCountUp(MovieClip* row, ActionSequence* sequence, ActionSet* set, int32_t start, int32_t count);
    // The row shows the fixed label and the start value, its value kept centred on the final one.
    static void setupCountRow(MovieClip* row, int32_t start, int32_t count);
    // The objects one under the other from top y on, without gap (each by its bounds in its parent).
    static void stackRows(const std::vector<DisplayObject*>& list, float topY);

    // The continue button's step (or the info box's where the offer is blocked) and, with an offer, the
    // offer button's, the slots' and their holder's fade-ins; the continue button's text.
    void addClosingButtons(ActionSequence& sequence);

private:
    void addValueSum(ActionSequence& sequence, MovieClip* header);
    void addBonus(ActionSequence& sequence, MovieClip* header);
    void addEventRow(ActionSequence& sequence);
    void addEventReward(ActionSequence& sequence, MovieClip* child, MovieClip* rewardClip, MovieClip* itemClip);
    void addMarks(ActionSequence& sequence, MovieClip* marksClip, TextField* title);
    void addMarkRows(ActionSequence& sequence, MovieClip* marksClip); // the marks clip's rows (not null)

    const GameData* ownCharacter() const;

    CompositePanel& panel_;
    ResultRewardFields fields_;
    std::unique_ptr<RewardItemView> eventRewardView_;
    std::unique_ptr<RewardEntry> cardTierEntry_;
    std::unique_ptr<RewardItemView> cardTierView_; // its clip stands in the card track
    std::unique_ptr<Button> cardTierCard_;
};

class ResourceLoadBatch;
class ResultRewardLine;
class StagedPanel;

// A reward line's holder at the line's start, when the sequence reaches it: the bar at the start value,
// an item line's card badge (the panel keeps it) and its gain; finished at once.
class RewardLineShowAction final : public UiAction {
public:
    RewardLineShowAction(CompositePanel* panel, MovieClip* holder, const ResultRewardLine* line, int32_t start)
        : panel_(panel), holder_(holder), line_(line), start_(start) {}
    ~RewardLineShowAction() override;
    bool step(float dt) override;
    bool isInstant() const override { return true; }

private:
    CompositePanel* panel_;
    MovieClip* holder_;
    const ResultRewardLine* line_;
    int32_t start_;
    bool done_ = false;
};

// Gets a character row of the battle ready for the next stage: with a load batch its files (its textures
// for its side, its appearance's) go into the batch; in every case the battle presentation's preparer, when
// one is installed, prepares what the row needs (models, effects) with no target object and an empty name.
void prepareCharacterAssets(ResourceLoadBatch* batch, const GameData* row, bool opponent);
using CharacterAssetPreparer = std::function<void(const GameData* row, const void* target, const String& name)>;
CharacterAssetPreparer& characterAssetPreparer();

// The callables of the card track's deferred steps: the reward of the next tier, and the next tier's card.
struct CardTierRewardFactory {
    ResultRewardStage* stage;
    int32_t tier;
    std::unique_ptr<UiAction> operator()() const;
};
struct CardTierShowFactory {
    ResultRewardStage* stage;
    int32_t tier;
    std::unique_ptr<UiAction> operator()() const;
};

} // namespace ql
