#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle_view/hud/BattleResultPopup.h"
#include "screens/panels/ResultFields.h"
#include "screens/panels/ResultRewardList.h"
#include "screens/panels/ResultSection.h"
#include "net/Message.h"
#include "ui/ClipSlot.h"
#include "ui/UiActions.h"

// The game's battle result popup (kind 28): what the plain result popup shows (outcome, arena, players,
// the two leave buttons, the reward list hand-over) and the stages it runs through. Each stage is one timed
// sequence built when the stage starts and stepped every frame (2.5 x the frame time, ten times that after
// a touch while it runs): stage 0 the battle event's progress (when the result carries an event), stage 1
// the result reveal, stage 3 the rewards. The continue button finishes the running sequence at once and
// starts the next stage; after stage 3 it leaves the battle. The battle screen makes it through the maker
// installBattleResultPanel installs. Main thread only.

namespace ql {

// A process-wide toggle that a screen flips and every new battle result popup sets back to 0.
void setGlobalToggle(int value);
int globalToggle();

class ActionSequence;
class ActionSet;
class Button;
class HomePanelSet;
class ResultPlayerConfirmPopup;
class ResultPlayerRow;
class ResultRewardStage;
class MovieClip;
class PlayerState;
class RowClipSprite;
class Table52Data;

class CompositePanel final : public BattleResultPopup, public StagedPanel {
public:
    static constexpr int32_t kEventStage = 0;
    static constexpr int32_t kRevealStage = 1;
    static constexpr int32_t kRewardStage = 3;
    // The composition: the panel's own clip (placed so that the usable screen's top left is its origin), the
    // ten screen-anchored parts of the layout (kind 7 and kind 4 taken from two further exports) and four
    // parts of the second layout (kinds 7, 8, 6 and 5). Every named element is looked up across them.
    static constexpr const char* kPanelExport = "battle_result_panel";
    static constexpr const char* kLayoutBase = "battle_result_layout";
    static constexpr const char* kLayoutKind7 = "battle_result_top_left";
    static constexpr const char* kLayoutKind4 = "battle_result_corner";
    static constexpr int32_t kSecondPartKinds[4] = {7, 8, 6, 5};
    static constexpr const char* kSecondParts[4] = {"battle_result_side_top_left", "battle_result_side_top_right",
                                                    "battle_result_side_right", "battle_result_side_left"};
    static constexpr int32_t kDetailsPartKind = 8;
    // The marked instances that become buttons of no use here: hidden and not touchable.
    static constexpr const char* kSpareButton = "spare_btn";
    // The page bar of the reward lines and its two page buttons.
    static constexpr const char* kPageBar = "page_bar";
    static constexpr const char* kPageNext = "page_next";
    static constexpr const char* kPagePrevious = "page_previous";
    // The children that start hidden (the result Parts show the ones their result asks for).
    static constexpr int32_t kHiddenChildCount = 51;
    static const char* const kHiddenChildren[kHiddenChildCount];
    // The winner effect, the five further named children and the reward holders (1 by its own name, the
    // others by the pattern).
    static constexpr const char* kWinnerEffect = "winner_effect";
    enum NamedChild : int32_t { kEventHolder, kEventProgressHolder, kValueHolder, kRowHolder, kPageText };
    static constexpr const char* kNamedChildren[5] = {"event_holder", "event_progress_holder", "value_holder_1",
                                                      "row_holder_1", "page_text"};
    static constexpr const char* kRewardHolderFirst = "reward_holder";
    static constexpr const char* kRewardHolderPattern = "reward_holder_%d";
    // The event reward lines' extra rows (one per reward holder 1 to 3), made hidden.
    static constexpr const char* kExtraRowExport = "battle_result_extra_row";
    static constexpr int32_t kExtraRowCount = 3;
    static constexpr const char* kContinueButton = "continue_btn";
    static constexpr const char* kLeaveButtons[2] = {"leave_btn_a", "leave_btn_b"};
    static constexpr const char* kContinueKey = "TID_RESULT_CONTINUE";
    static constexpr const char* kContinueWaitKey = "TID_RESULT_CONTINUE_WAIT";
    static constexpr const char* kContinueLeaveKey = "TID_RESULT_CONTINUE_LEAVE";
    // Sound rows (table 4) of the reveal and the outcome; music rows (table 12) of the outcome.
    static constexpr const char* kRevealSound = "result_reveal";
    static constexpr const char* kOutcomeSounds[3] = {"result_first", "result_low", "result_other"};
    static constexpr const char* kEventGoalMusic = "result_music_event";
    static constexpr const char* kOutcomeMusic[3] = {"result_music_win", "result_music_low", "result_music_other"};
    static constexpr float kRevealPause = 1.3f;
    static constexpr float kContinueFadeDelay = 0.2f;
    static constexpr float kSlotFadeTime = 0.2f;
    static constexpr float kSpeedUpFactor = 10.0f;
    static constexpr float kStageRate = 2.5f;
    // Finishing a stage runs frames of 0.1 s until its sequence ends, at most this many (a minute of the
    // popup's time, 150 s of stage time): a sequence that waits on something the popup never gives, or a
    // looping clip, would hold the press for ever; it is dropped after the cap.
    static constexpr int32_t kFastForwardSteps = 600;
    static constexpr float kListUpdateDelay = 5.0f;
    // The play-again offer: its button (frame 0 ready, 1 sent) with its texts, the slots of the group
    // (frames by label) in their holder, the marker whose width re-centres two slots.
    static constexpr const char* kOfferButton = "offer_btn";
    static constexpr const char* kOfferKey = "TID_RESULT_OFFER";
    static constexpr const char* kOfferCaptionKey = "TID_RESULT_OFFER_CAPTION";
    static constexpr const char* kOfferTimeKey = "TID_RESULT_OFFER_TIME";
    static constexpr const char* kOfferTimeToken = "<TIME>";
    static constexpr const char* kOfferCountdownText = "countdown_text";
    static constexpr const char* kSlotsHolder = "slots_holder";
    static constexpr const char* kSlotPattern = "slot_%d";
    static constexpr const char* kSlotMarker = "slot_marker";
    // A slot shows the player's first character as three clips of table-52 rows: two of its look (kind
    // 0) and one of its stand (kind 5), in these named instances of the slot.
    static constexpr const char* kSlotPartNames[3] = {"slot_part_a", "slot_part_b", "slot_part_c"};
    static constexpr int32_t kSlotLookKind = 0;
    static constexpr int32_t kSlotStandKind = 5;
    // An accepted answer plays the slot's second clip directly, after this long.
    static constexpr float kSlotAcceptDelay = 1.0f;
    static constexpr const char* kPlacedLabel = "placed";
    static constexpr const char* kAcceptedLabel = "accepted";
    static constexpr const char* kDeclinedLabel = "declined";
    static constexpr const char* kWaitingLabel = "waiting";
    static constexpr const char* kDetailsButton = "details_btn";
    static constexpr const char* kDetailsOnLabel = "details_on";
    static constexpr const char* kDetailsOffLabel = "details_off";
    static constexpr int32_t kSlotCount = 3;
    // The info box: its title, and the count of shown results (a pattern and a caption) in its counter.
    static constexpr const char* kInfoBox = "info_box";
    static constexpr const char* kInfoTitleKey = "TID_RESULT_INFO_TITLE";
    static constexpr const char* kInfoCountKey = "TID_RESULT_INFO_COUNT";
    static constexpr const char* kInfoCountPattern = "%d";
    static constexpr float kInfoTitleDrop = 16.0f;
    static constexpr float kOfferPopupDelay = 0.5f;
    static constexpr float kOfferPopupUsed = 999.0f;
    static constexpr float kSlideStart = -1.5f;
    static constexpr float kSlideEnd = 2.0f;
    static constexpr float kSlideStep = 20.0f;
    // The reward stage's opening: its sound (table 4), the own model's turn (animation 1, the lean eased to 0
    // over 0.3 s), a first place's celebration (animation 11 then 3) and the pauses after the outcome.
    static constexpr const char* kRewardOpeningSound = "result_opening";
    static constexpr int32_t kOpeningAnimation = 1;
    static constexpr float kOpeningLeanTime = 0.3f;
    static constexpr int32_t kCelebrateAnimation = 11;
    static constexpr int32_t kCelebrateNext = 3;
    static constexpr float kOutcomePause = 1.0f;
    static constexpr float kCelebratePause = 2.0f;
    // The reward stage's event strip (children of the header's title holder): its frame, two bars, the
    // loss marker, the progress, gain and extra clips; the note holder (played once, hidden) with its note
    // (its text: no loss yet, or the last loss to come, else empty).
    enum StripPart : int32_t { kStripFrame, kStripBarA, kStripBarB, kStripLossMarker, kStripProgress, kStripGain, kStripExtra };
    static constexpr const char* kStripParts[7] = {"strip_frame",    "strip_bar_a", "strip_bar_b", "strip_loss_marker",
                                                   "strip_progress", "strip_gain",  "strip_extra"};
    static constexpr const char* kStripNoteHolder = "strip_note_holder";
    static constexpr const char* kStripNote = "strip_note";
    static constexpr const char* kStripNoteText = "text";
    static constexpr const char* kStripNoLossKey = "TID_RESULT_EVENT_NO_LOSS";
    static constexpr const char* kStripLastChanceKey = "TID_RESULT_EVENT_LAST_CHANCE";
    static constexpr float kStripFade = 0.5f;
    static constexpr float kStripPause = 1.0f;
    // The frame of a clip of `frames` frames for a per-mille value: (frames - 1) x value / 1000, held to the
    // clip.
    static int32_t perMilleFrame(int32_t frames, int32_t perMille);

    CompositePanel(const Message& result, const BattleMapData* mapData, const Message* companion);
    ~CompositePanel() override;

    // Makes the popup and shows it forced through the popup manager; false when it refused it.
    static bool create(const Message& result, const Message* companion);

    // ---- the composition ----
    // The first instance of the name (any case) in the parts of the layout in order, then the second
    // layout's, then the panel's own clip; null when none has it.
    MovieClip* findChild(const String& name) const;
    MovieClip* findChild(const char* name) const { return findChild(String(name)); }
    // The first button made from the parts with that name (and that parent).
    Button* findButton(const String& name) const;
    Button* findButtonIn(const String& name, const DisplayObject* parent) const;
    MovieClip* winnerEffect() const { return findChild(kWinnerEffect); }
    MovieClip* namedChild(NamedChild which) const { return findChild(kNamedChildren[which]); }
    MovieClip* rewardHolder(int32_t n) const;
    // The part of an anchor kind (0 to 9) of the layout, and of the second layout (kinds 5 to 8 only).
    MovieClip* partA(int32_t kind) const;
    MovieClip* partB(int32_t kind) const;
    // Both layouts' parts, indexed by anchor kind (null where a layout has none of a kind).
    const std::vector<std::unique_ptr<MovieClip>>& partsA() const { return partsA_; }
    const std::vector<std::unique_ptr<MovieClip>>& partsB() const { return partsB_; }
    const std::vector<Button*>& createdButtons() const { return createdButtons_; }
    ScalableWidget* pageBar() const { return pageBar_; }
    Button* nextPageButton() const { return nextPageButton_; }
    Button* previousPageButton() const { return previousPageButton_; }
    int32_t page() const { return page_; }
    // ---- the reward lines' pages ----
    // The lines a page shows: 3 in battle kinds 3, 4 and 6 or without an event row, else 1 with
    // single-line pages, else 2.
    int32_t linesPerPage() const;
    // Pages 0, -1, -2, ...: at least one, as many as the lines fill.
    int32_t pageCount() const;
    bool isPageValid(int32_t page) const;
    // The shown page again: the badges of the page before go, the page's lines show in holders 1 to 3 and
    // the page bar follows the page.
    void refreshRewardPage();
    // Position 1 to 3 of the page shows the line at the offset (counted from the last line, 0 the last):
    // in reward holder position + 3 - P (the holder's extra row for an event line), or nothing.
    void showRewardLine(int32_t position, int32_t offset);
    // The event lines' extra row of holder n (1 up), made with the ones before it when missing, right above
    // its holder in the holder's parent; null when holder n is not there.
    MovieClip* extraRow(int32_t n);
    static constexpr const char* kPageTextPattern = "%d/%d";
    // The page bar's line counts: a text with the count for the token, fitted.
    static constexpr const char* kCompletedText = "completed_text";
    static constexpr const char* kCompletedKey = "TID_RESULT_LINES_DONE";
    static constexpr const char* kIncompleteText = "incomplete_text";
    static constexpr const char* kIncompleteKey = "TID_RESULT_LINES_OPEN";
    static constexpr const char* kLineCountToken = "<COUNT>";
    static constexpr const char* kLineCountPattern = "%d";
    // A reward holder's children: the bar and its value (an event item of kind 2 through the event's value
    // text), the completion mark, the new-item child (its text field named as its key), the unlock text,
    // the gain text, the second list's marker and the children a line hides.
    static constexpr const char* kLineBar = "progress_bar";
    static constexpr const char* kLineValueText = "progress_text";
    static constexpr const char* kEventValueKey = "TID_RESULT_EVENT_VALUE";
    static constexpr const char* kLineCompleteMark = "complete_mark";
    static constexpr const char* kLineNewChild = "new_item";
    static constexpr const char* kLineNewKey = "TID_RESULT_NEW_ITEM";
    static constexpr const char* kLineUnlockText = "unlock_text";
    static constexpr const char* kLineUnlockKey = "TID_RESULT_UNLOCKED";
    static constexpr const char* kLineGainText = "gain_text";
    static constexpr const char* kLineExtraMarker = "extra_marker";
    static constexpr const char* kLineHidden[2] = {"line_glow", "line_flash"};
    static constexpr const char* kLineCardHidden[2] = {"card_lock", "card_shine"};
    static constexpr const char* kLineLastHidden = "line_hint";
    // The reward view layout of an event line (a reward slot's).
    static constexpr int32_t kEventLineLayout = 24;
    ResultRewardList& rewardLines() { return *rewardLines_; }

    // ---- the companion's player actions ----
    // The pop-out of panel 8021 opens at the extra button (over the companion's name in the companion
    // header), 10 points right of its left edge; its press hands the companion's id and name and the
    // battle's two identifiers to the player-actions handler (which opens popup 111) and closes it.
    static constexpr int kActionsPanel = 8021;
    static constexpr float kActionsPanelOffset = 10.0f;
    static constexpr const char* kCompanionHeader = "header_holder_4";
    static constexpr const char* kCompanionName = "name";
    static constexpr const char* kCompanionSecondName = "secondName";
    // The companion's children of the header's title holder: a caption, a text with the companion's name
    // for the token, its tag after its second name, and the instance slot of the extra button.
    static constexpr const char* kCompanionCaption = "companion_caption";
    static constexpr const char* kCompanionCaptionKey = "TID_RESULT_COMPANION_CAPTION";
    static constexpr const char* kCompanionText = "companion_text";
    static constexpr const char* kCompanionTextKey = "TID_RESULT_COMPANION_TEXT";
    static constexpr const char* kCompanionToken = "<NAME>";
    static constexpr const char* kCompanionIdText = "companion_id";
    static constexpr const char* kCompanionSecondNameText = "companion_second_name";
    static constexpr const char* kCompanionLink = "companion_link";
    using PlayerActionsHandler =
        std::function<void(const LongId& player, const String& name, int64_t battleA, int64_t battleB)>;
    static PlayerActionsHandler& playerActionsHandler();
    HomePanelSet* panelSet() const { return panelSet_.get(); }
    Button* extraButton() const { return extraButton_; }
    // The event row's badge over the header's title holder (null without an event row or its clip).
    ClipSlot* eventBadge() const { return eventBadge_.get(); }
    // The process-wide setting for companion links: while it is off, a companion's name is shown without
    // the button that opens its player actions. On until set.
    static void setCompanionLinks(bool on);
    static bool companionLinks();
    // The companion's name and second name (empty without one).
    static String companionName(const Message& companion);
    static String companionSecondName(const Message& companion);

    // ---- what the result layouts fill ----
    // The event's sections: its progress with an event, its reward while it is incomplete.
    ResultSection* eventProgress() const { return eventProgress_.get(); }
    ResultSection* eventReward() const { return eventReward_.get(); }
    // The two banners the result layout chose.
    void setBanners(MovieClip* a, MovieClip* b) {
        bannerA_ = a;
        bannerB_ = b;
    }
    MovieClip* bannerA() const { return bannerA_; }
    MovieClip* bannerB() const { return bannerB_; }
    // Whether the header showed the event's icon (the reward stage reads it).
    void setEventIconShown(bool shown) { eventIconShown_ = shown; }
    bool eventIconShown() const { return eventIconShown_; }
    // Objects the header makes and the text pairs it fills, and display objects over the popup: all kept
    // until the popup goes.
    void setHeaderObjects(std::unique_ptr<DisplayObject> first, std::unique_ptr<DisplayObject> second) {
        headerObjects_[0] = std::move(first);
        headerObjects_[1] = std::move(second);
    }
    std::vector<std::pair<String, String>>& headerTexts() { return headerTexts_; }
    // A plain file name (no folder part) of a file in the documents folder.
    static bool isDocumentsFile(const String& name);
    DisplayObject* addOverlayObject(std::unique_ptr<DisplayObject> object) {
        overlayObjects_.push_back(std::move(object));
        return overlayObjects_.back().get();
    }
    size_t overlayObjectCount() const { return overlayObjects_.size(); }

    // The extra rows of the event reward lines (none when the result shows no event).
    const std::vector<std::unique_ptr<MovieClip>>& extraRows() const { return extraRows_; }

    // ---- stages ----
    int32_t stage() const { return stage_; }
    // Starts stage s (0, 1 or 3; another value is reported and leaves the popup without a sequence); the
    // stage that already runs is not started again (a debug line).
    void setStage(int32_t s);
    // Finishes the running sequence, then starts the next stage; from the last stage it leaves when asked.
    void advanceStage(bool leaveWhenDone);
    // Brings the running sequence to its end at once.
    void finishStageAnimation();
    const UiAction* stageAnimation() const { return stageAnimation_.get(); }
    // Runs the sequence as the current stage's animation from the next frame (the running one is dropped).
    void setStageAnimation(std::unique_ptr<UiAction> animation) { stageAnimation_ = std::move(animation); }
    bool speedUp() const { return speedUp_; }
    int32_t pendingStage() const { return pendingStage_; }
    // The reward stage's stretches and what they keep.
    ResultRewardStage& rewardStage() const { return *rewardStage_; }

    // ---- StagedPanel ----
    void showPageBar() override;
    void setIntroState(int32_t value) override { pendingStage_ = value; }
    // The badges the reward lines attach (kept until the page changes or the popup goes).
    void addShownItem(std::unique_ptr<DisplayObject> item) override;
    size_t rowBadgeCount() const { return rowBadges_.size(); }
    int32_t pageBarRefreshes() const { return pageBarRefreshes_; }

    void update(float dt) override;
    bool onTouchEnd(const TouchEvent& event) override;
    // The popup stays over the battle without a shade's say: no close on a tap outside, not modal.
    bool closesOnOutsideTap() const override { return false; }
    bool isModal() const override { return false; }
    // Leaves the battle, once: a pending close request closes the popup instead (and is cleared); an
    // undecided offer is declined, the companion is kept when it should be (keepsCompanion), the battle
    // manager leaves, and the win or the other leave event goes to the named-event hook.
    void leave(bool flag) override;
    // The close request set from outside the popup (the next leave closes it instead).
    static bool& closeRequest();
    // Whether leaving keeps the companion for the home: flag B6, no list-update watch, not a battle the
    // device holds, a companion and a player state, the companion's player not the player, its kind 2 and
    // its members without the player.
    struct CompanionTerms {
        LongId playerId;
        int64_t kind = 0;
        std::vector<LongId> members;
    };
    static bool keepsCompanion(const ResultFields& result, const CompanionTerms* companion,
                               const PlayerState* player, bool watching, bool deviceBattle);
    // The companion's player, kind and members; none when its message carries no such fields.
    static std::optional<CompanionTerms> readCompanionTerms(const Message& companion);
    static constexpr const char* kLeaveEventWin = "battle_result_win";
    static constexpr const char* kLeaveEventOther = "battle_result_other";
    // The companion's fields: its player, kind and member list (records of an "id").
    static constexpr const char* kCompanionPlayerId = "playerId";
    static constexpr const char* kCompanionKind = "kind";
    static constexpr const char* kCompanionMembers = "memberIds";
    void leaveWithoutFlag();
    // Declines of the offer sent on leaving (at most one).
    int32_t offerDeclines() const { return offerDeclines_; }
    String describe() const override;

    Button* continueButton() const { return continueButton_; }
    const ResultFields& fields() const { return fields_; }
    const ResultEventInfo& eventInfo() const { return *eventInfo_; }
    bool hasOffer() const { return offer_ != nullptr; }
    const ResultOffer* offer() const { return offer_.get(); }
    const Message* companion() const { return companion_.get(); }
    float offerTime() const { return offerTime_; }

    // ---- the play-again offer ----
    // An offer update from the server: replaces the offer (dropped when the offer can't be taken) and
    // shows its answers.
    void setOffer(std::unique_ptr<ResultOffer> offer);
    void takeOfferUpdate(const FieldRecord& offer) override;
    // Shows the offer's state: answered (3) lets the slots slide and the continue button work, accepted by
    // the group (2) opens the offer popup (at once with one slot filled, else after 0.5 s); every other
    // player of the own side shows its answer in slot 0 or 2.
    void applyOffer();
    // Closes the popup for the offer's result: the offer-result popup takes over, shown forced, made by
    // the installed maker from (1, 1, the accepted count, the filled slots, 0); none without a maker.
    void openOfferPopup();
    using OfferResultPopupMaker =
        std::function<std::unique_ptr<Popup>(int32_t a, int32_t b, int32_t accepted, int32_t placed, int32_t e)>;
    static OfferResultPopupMaker& offerResultPopupMaker();
    Button* offerButton() const { return offerButton_; }
    bool offerSent() const { return offerSent_; }
    bool offerPopupPending() const { return offerPopupPending_; }
    int32_t offerPopupsOpened() const { return offerPopupsOpened_; }
    bool sliding() const { return sliding_; }
    bool fadingSlots() const { return fadingSlots_; }
    // The slots of the group (0 left, 1 middle, 2 right; null when the layout lacks one) and how many hold
    // a player.
    MovieClip* slot(int32_t index) const;
    // Clip p (0 to 2: A, B, C) of the slot; null when there is none.
    RowClipSprite* slotPart(int32_t index, int32_t p) const;
    MovieClip* slotsHolder() const { return slotsHolder_; }
    MovieClip* infoBox() const { return infoBox_; }
    int32_t placedCount() const { return placedCount_; }

    // ---- details mode of the player rows ----
    // Not while the list-update watch runs, in a battle the device holds, with flag B6 or in a timed
    // event; otherwise as the result allows.
    bool isDetailsToggleAllowed() const;
    void showDetailsMode();
    bool detailsMode() const { return detailsMode_; }
    // The player rows the result layout made (kept and updated by the popup; they follow the details mode).
    ResultPlayerRow* addPlayerRow(std::unique_ptr<ResultPlayerRow> row);
    const std::vector<std::unique_ptr<ResultPlayerRow>>& playerRows() const { return playerRows_; }
    // The confirmation about a row's player the popup opened last (null once it went).
    ResultPlayerConfirmPopup* confirmPopup() const { return confirmPopup_; }
    void forgetConfirmPopup(const ResultPlayerConfirmPopup* popup);
    Button* detailsButton() const { return detailsButton_; }

    // Every press of the popup's buttons: a press stops a list-update watch not yet handled, then acts by
    // the button.
    void onButtonPressed(Button& button) override;
    // Which of the outcome music rows the result plays (kEventGoalMusic or one of kOutcomeMusic).
    const char* musicRow() const;

    // ---- outcome terms of a result ----
    // A win, or first place in the placed kinds (2 and 5).
    static bool isFirst(const ResultFields& f);
    // A low place (kind 5 above 3, kind 2 above 5) or a loss.
    static bool isLow(const ResultFields& f);
    static bool isWin(const ResultFields& f);
    static bool isLoss(const ResultFields& f);
    // The header the title goes into (1 to 7): flag B7 1, an event row 7, an event 2 (kinds 16, 17) or 3;
    // without: kinds 16 and 17 2, a group battle with a companion 4, J3 or J4 above 0 5, else 6.
    static int32_t headerFor(const ResultFields& f, bool companionBattle);
    // The outcome's place marker: none, the placed-battle, draw, win or loss marker, or in kind 4 one of four
    // by the two sides and a win.
    enum ResultMarker : int32_t {
        kNoMarker,
        kPlacedMarker,
        kDrawMarker,
        kWinMarker,
        kLossMarker,
        kTeamLossMarker,
        kTeamWinMarker,
        kSidesLossMarker,
        kSidesWinMarker
    };
    static ResultMarker resultMarkerFor(const ResultFields& f, bool twoSides);
    // The marker children by ResultMarker (none for kNoMarker); the reveal plays the result's one through the
    // banners' labels.
    static constexpr const char* kMarkerNames[9] = {nullptr,           "marker_placed",    "marker_draw",
                                                    "marker_win",      "marker_loss",      "marker_team_loss",
                                                    "marker_team_win", "marker_sides_loss", "marker_sides_win"};
    // The result's marker as the popup shows it (its two sides as the kind-4 layout counts them).
    ResultMarker resultMarker() const { return resultMarkerFor(fields_, twoSides_); }
    bool twoSides() const { return twoSides_; }
    // More than one opponent among the players (the kind-4 layout's two sides).
    static bool hasTwoSides(const ResultFields& f);
    // The title of the result's layout (by battle kind) and the header it went into.
    const String& revealTitle() const { return revealTitle_; }
    int32_t header() const { return header_; }
    static String layoutTitle(const ResultFields& f);

    // ---- the result layouts (one per battle kind) ----
    // The row clips in the banners: the opponents', the own side's, the third side's (kind 4; its pattern is
    // also the child resetBannerSlots hides last) and the other own-side players' of kind 5, formatted with
    // the row's slot.
    static constexpr const char* kOpponentPattern = "opponent_%d";
    static constexpr const char* kOwnPattern = "player_%d";
    static constexpr const char* kAllyPattern = "ally_%d";
    static constexpr const char* kMatePattern = "mate_%d";
    static constexpr int32_t kBannerSlots = 5;
    // The labels the banners (and the shown marker) play between.
    static constexpr const char* kBannerStartLabel = "show";
    static constexpr const char* kBannerEndLabel = "shown";
    // A marked player's row: the badge's text; the default layout's pause after the marks.
    static constexpr const char* kMarkKey = "TID_RESULT_MARK";
    static constexpr float kMarkPause = 3.0f;
    // The name holders of the second banner (own side, opponents): removed, but kind 7 names its players.
    static constexpr const char* kNameHolders[2] = {"own_name_holder", "opponent_name_holder"};
    static constexpr const char* kNameHolderText = "name";
    static constexpr const char* kNameKeyPattern = "TID_NAME_%s";
    // Rows lean their models by this much (left side negative).
    static constexpr float kModelLean = 10.0f;
    // Kinds 3 and 6 move each row's clip right and scale its model.
    static constexpr float kStageRowShift = 250.0f;
    static constexpr float kStageRowScale = 1.2f;
    // The pair of banners a result shows.
    struct BannerPair {
        const char* a;
        const char* b;
    };
    static BannerPair bannerPairFor(const ResultFields& f, bool twoSides);
    // The outcome sound of the result's layout (an index into kOutcomeSounds).
    static int32_t outcomeSoundFor(const ResultFields& f);
    // Hides every row clip of the opponent and own patterns (slots 1 to 5) and the third side's child in
    // both banners (either may be null).
    static void resetBannerSlots(MovieClip* a, MovieClip* b);
    // The row's model plays its win (2, then 3) or its loss (4, then 5).
    static std::unique_ptr<UiAction> playRowModelAnimation(ResultPlayerRow& row, bool winning);

    // ---- the result header ----
    // A header (header_holder_N) holds a frame and the title holder, which move to the outcome's label;
    // the title holder has a title text per outcome, the value text and the bonus's side child.
    static constexpr const char* kHeaderFrame = "header_frame";
    static constexpr const char* kTitleHolder = "title_holder";
    static constexpr const char* kOutcomeLabels[3] = {"win", "loss", "other"};
    static constexpr const char* kTitleTexts[3] = {"title_win", "title_loss", "title_other"};
    static constexpr const char* kHeaderSide = "header_side";
    static constexpr const char* kValueText = "value_text";
    static constexpr const char* kValueBox = "value_box";
    static constexpr const char* kSignedPattern = "+%d";
    static constexpr const char* kBonusKey = "TID_RESULT_BONUS";
    static constexpr const char* kHeaderStartLabel = "start";
    static constexpr const char* kHeaderEndLabel = "end";
    static constexpr const char* kHeaderBonusLabel = "end_bonus";
    // 0 a win, 1 a loss, 2 neither: the header's labels and title texts.
    static int32_t outcomeIndex(const ResultFields& f) { return isWin(f) ? 0 : isLoss(f) ? 1 : 2; }
    // A number as the header shows it: positive ones with their sign.
    static String signedNumber(int32_t value);
    // The battle's value sum (value change + J4 - J2 - J3) is shown: flag B5, not a companion battle, no
    // event, not kind 7 nor category 16 or 17.
    bool showsValueSum() const;
    // The own player shares its group with another player who is neither the own player nor an opponent.
    static bool ownShares(const ResultFields& f);
    // Fills the header: its outcome labels, the title, the value text and the bonus, the event's and the
    // companion's children, then plays it in.
    void fillHeader(MovieClip* header, const String& title);
    // A shown event's children of the title holder: its on/off state (hidden for a timed event), the
    // reached level's icon, the target level's tier icon and bar (when table 58 has the tier), a mark at
    // frame 0; all hidden for the event stage. The label child stops at its label, hidden.
    enum EventChild : int32_t { kEventState, kEventIcon, kEventTierIcon, kEventTierBar, kEventMark, kEventCaption, kEventFrame };
    static constexpr const char* kEventChildren[7] = {"event_state", "event_icon",    "event_tier_icon", "event_tier_bar",
                                                      "event_mark",  "event_caption", "event_frame"};
    static constexpr const char* kEventLabelChild = "event_label";
    static constexpr const char* kEventLabel = "event";
    // The tier bar's frame for a per-mille progress: (frames - 1) x progress / 1000, held to the frames.
    static int32_t tierBarFrame(int32_t frames, int32_t perMille);

    // The offer can't be taken (a group battle with a companion).
    bool isOfferBlocked() const;
    // The event stage waits for the player rather than going on to the reveal.
    bool stayOnEvent() const;
    // The continue button's fade-in at the end of a stage (null while the list-update watch holds the
    // button back).
    std::unique_ptr<UiAction> continueFadeStep();

private:
    void composeParts();
    void placeClip();
    void hideChildren();
    void setPartText(const char* name, const String& text);
    void fillEventHeader(MovieClip& holder);
    void fillCompanionHeader(MovieClip& holder);
    void openPlayerActions();
    void onActionsPanelPressed();
    void turnPage(int32_t step);
    ResultPlayerRow* rowOfDetailsButton(const Button& button) const;
    void openConfirmPopup(ResultPlayerRow& row);
    std::unique_ptr<ActionSequence> buildStage(int32_t s);
    std::unique_ptr<ActionSequence> buildEventProgressStage();
    std::unique_ptr<ActionSequence> buildResultReveal();
    std::unique_ptr<ActionSequence> buildRewardStage();
    // The reward stage's opening: the marker and the banners again (with the event's reward while it is
    // incomplete), the companion's texts, the details toggle gone, the own character's turn and, for a first
    // place, its celebration.
    void addRewardOpening(ActionSequence& sequence);
    // A shown event other than a category event: the strip in the header's title holder comes in (its
    // bars when the header showed the event's icon) and the bars run over the level range.
    void addEventStrip(ActionSequence& sequence, MovieClip* header);
    // The layouts of the reveal: each fills the banners and rows and returns the reveal's sequence.
    std::unique_ptr<ActionSequence> layoutKind2();
    std::unique_ptr<ActionSequence> layoutKinds3And6();
    std::unique_ptr<ActionSequence> layoutKind4();
    std::unique_ptr<ActionSequence> layoutKind5();
    std::unique_ptr<ActionSequence> layoutDefault();
    // The banners of the pair, shown and playing, their row clips hidden.
    void showBanners();
    ResultPlayerRow* makeRow(int32_t slot, const ResultPlayer& entry, bool losing, const char* prefix);
    // The common opening (the reveal sound, the pause) and the closing (the winner effect when asked, the
    // continue button's fade) of a layout's sequence around its outcome set.
    std::unique_ptr<ActionSequence> revealSequence(std::unique_ptr<ActionSet> outcome, bool winnerEffect);
    std::unique_ptr<ActionSet> outcomeSet();
    // The marked players' badges (kinds 4 and the default).
    void addMarkSteps(ActionSet& outcome);
    void leaveWith(int32_t flag);
    void showContinue();
    static bool modeKindHoldsBattle();
    // The popup's own copy of the battle's companion message (null without one).
    static MessagePtr copyCompanion(const Message* companion);
    void onOfferPressed();
    // Takes the server notice the battle kept: codes 5 and 6 leave the battle and keep their text for the
    // home.
    void takeServerNotice();
    void placeSlotEntry(int32_t slot, const ResultPlayer& entry, int32_t index);
    // The slot's second clip plays its show animation (mode 2) after kSlotAcceptDelay.
    void playSlotAccept(int32_t slot);
    void showOfferState(int32_t slot, const ResultPlayer& entry, int32_t index);
    void refreshOfferCountdown();
    void advanceSlide(float dt);
    void fadeSlots(float dt);
    void moveSlotTo(int32_t slot, const char* label);
    bool offerRefused() const;

    // The parts first: the buttons, the page bar and the rows below live in them.
    std::vector<std::unique_ptr<MovieClip>> partsA_;
    std::vector<std::unique_ptr<MovieClip>> partsB_;
    std::vector<Button*> createdButtons_; // owned by the parts
    ScalableWidget* pageBar_ = nullptr;   // owned by its parent clip
    Button* nextPageButton_ = nullptr;
    Button* previousPageButton_ = nullptr;
    int32_t page_ = 0;
    std::vector<std::unique_ptr<MovieClip>> extraRows_;
    std::unique_ptr<HomePanelSet> panelSet_;
    Button* extraButton_ = nullptr; // owned by the companion header
    std::unique_ptr<ResultRewardList> rewardLines_;
    std::unique_ptr<ResultRewardStage> rewardStage_;
    // Over the header's title holder: it leaves the popup's clip (the base's) when the panel goes.
    std::unique_ptr<ClipSlot> eventBadge_;
    std::vector<std::unique_ptr<ResultPlayerRow>> playerRows_;
    std::unique_ptr<ResultSection> eventProgress_;
    std::unique_ptr<ResultSection> eventReward_;
    MovieClip* bannerA_ = nullptr; // in the parts
    MovieClip* bannerB_ = nullptr;
    bool eventIconShown_ = false;
    std::unique_ptr<DisplayObject> headerObjects_[2];
    std::vector<std::pair<String, String>> headerTexts_;
    std::vector<std::unique_ptr<DisplayObject>> overlayObjects_;
    ResultPlayerConfirmPopup* confirmPopup_ = nullptr; // the popup manager's
    ResultFields fields_;
    std::unique_ptr<ResultEventInfo> eventInfo_;
    std::unique_ptr<ResultOffer> offer_;
    MessagePtr companion_;
    Button* continueButton_ = nullptr;
    Button* offerButton_ = nullptr;
    MovieClip* offerClip_ = nullptr;
    Button* leaveButtonA_ = nullptr;
    Button* leaveButtonB_ = nullptr;
    Button* detailsButton_ = nullptr;
    MovieClip* detailsClip_ = nullptr;
    MovieClip* slotsHolder_ = nullptr;
    MovieClip* infoBox_ = nullptr;
    MovieClip* slots_[kSlotCount] = {nullptr, nullptr, nullptr};
    bool slotFilled_[kSlotCount] = {false, false, false};
    // The clips of each slot (A and B of its look, C of its stand; null when the slot is empty or its
    // instance is missing), held by the slots' named instances.
    RowClipSprite* slotPartsA_[kSlotCount] = {nullptr, nullptr, nullptr};
    RowClipSprite* slotPartsB_[kSlotCount] = {nullptr, nullptr, nullptr};
    RowClipSprite* slotPartsC_[kSlotCount] = {nullptr, nullptr, nullptr};
    int32_t placedCount_ = 0;
    bool offerSent_ = false;
    bool sliding_ = false;
    float slideTime_ = kSlideStart;
    bool fadingSlots_ = false;
    float slotFadeElapsed_ = 0.0f;
    float offerPopupDelay_ = kOfferPopupDelay;
    bool offerPopupPending_ = false;
    int32_t offerPopupsOpened_ = 0;
    bool detailsMode_ = false;
    MovieClip* continueClip_ = nullptr;
    std::unique_ptr<UiAction> stageAnimation_;
    int32_t stage_ = -1;
    int32_t pendingStage_ = -1;
    bool speedUp_ = false;
    float offerTime_ = 0.0f;
    float listUpdateDelay_ = -1.0f;
    float continueRevealDelay_ = -1.0f;
    bool listUpdateHandled_ = false;
    bool continueAfterListUpdate_ = false;
    int32_t pageBarRefreshes_ = 0;
    int32_t stagesStarted_ = 0;
    int32_t offerDeclines_ = 0;
    String revealTitle_;
    int32_t header_ = 0;
    std::vector<std::unique_ptr<DisplayObject>> rowBadges_;
    bool twoSides_ = false;
};

// The table-52 row of `kind` (Keyword2) for a character: the first row of the kind whose character it is;
// when none, the last generic row of the kind (Flag1 set, no character). Null when neither is there (or
// without the table).
const Table52Data* findTable52RowForCharacter(int32_t kind, const GameData* character);

// An event line's display in its holder: the view (kEventLineLayout) of the item's reward, kept by the
// line while the holder shows it. A holder keeps one view: the other lines of the list whose view stands
// in it (the lines of other pages at the same place) let theirs go.
void showEventRewardLine(ResultRewardList& lines, ResultRewardLine& line, MovieClip& holder);

// The badge of a reward line's item card (ItemBadge) in the holder's badge place, showing the row's badge;
// the caller owns it.
std::unique_ptr<DisplayObject> createItemBadge(MovieClip& holder, const GameData* row);

// Installs the popup as the battle screen's result popup maker (its kind is registered with the screens'
// popups, registerScreensLibraryKinds).
void installBattleResultPanel();

} // namespace ql
