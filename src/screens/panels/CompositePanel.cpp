/*
 * Runs the popup shown after a battle as a chain of stages: an event's progress where the result
 * has one, the reveal of the result, then the rewards. The constructor copies what it needs from
 * the messages, finds its parts and buttons in the clip, and starts the first stage through
 * setStage. A stage is built as an ActionSequence, which update() steps frame by frame and
 * finishStageAnimation can run to its end early. The continue button moves along the chain by
 * advanceStage and leaves at its end through leaveWith, and an offer to play on together runs
 * beside the stages with its own slots, countdown and follow-up popup.
 */
#include "screens/panels/CompositePanel.h"

#include "screens/panels/EventBadge.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/CompanionHolder.h"
#include "files/StandardDirectories.h"

#include <algorithm>
#include <cmath>

#include "app/CompanionHolder.h"
#include "app/HomeScreenActions.h"
#include "app/HomeUiContext.h"
#include "app/ListUpdateState.h"
#include "app/NoticeText.h"
#include "app/SoundManager.h"
#include "app/SystemAlerts.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table58Data.h"
#include "files/TextPaths.h"
#include "home/PlayerState.h"
#include "app/ModelViewportDisplay.h"
#include "core/StartupGlobals.h"
#include "scene3d/ModelAnimationAction.h"
#include "scene3d/ModelHolder.h"
#include "screens/home/HomePanelSet.h"
#include "screens/rewards/ItemBadge.h"
#include "screens/rewards/RewardItemView.h"
#include "screens/rewards/RowActionBubble.h"
#include "screens/panels/ResultPlayerConfirmPopup.h"
#include "screens/panels/ResultPlayerRow.h"
#include "screens/panels/ResultRewardStage.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "net/MessageManager.h"
#include "ui/ActionSet.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PartsAnimator.h"
#include "ui/PopupManager.h"
#include "ui/ProgressBar.h"
#include "ui/RowTextHelpers.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/WidgetScreens.h"

namespace ql {

namespace {

// Type of the message that answers an offer. It carries one field, "flag": onOfferPressed sends 1
// while the offer's state is 0 and 0 in any other state, and leaveWith sends 0 for an offer whose
// state is still 0.
constexpr int32_t kOfferAnswerType = 14177;

const GameData* soundRow(const char* name) { return DataTables::findInTable4(String(name)); }

// Read anew at each call, because the flag can change while the popup is open: onButtonPressed
// clears it, for one. Code that needs the state at opening keeps its own copy, as the constructor
// does with continueAfterListUpdate_.
bool listUpdateActive() { return ListUpdateState::instance().active; }

} // namespace

// Without a battle manager the kind counts as 0, so the answer is false. Where it is true, the
// chain ends at the reveal, or at the event stage when the event has a goal; the details toggle is
// off and no companion is kept on leaving.
bool CompositePanel::modeKindHoldsBattle() {
    const ClientBattleManager* manager = getClientBattleManager();
    const int32_t kind = manager != nullptr ? manager->mode().deviceBattleKind : 0;
    return kind == 1 || kind == 2;
}

// The result field has two meanings. In kinds 2 and 5 it is a place counted from 1, elsewhere 0
// stands for the win. A result of 1 is therefore the best there is in kind 2 but a defeat in kind
// 4.
bool CompositePanel::isFirst(const ResultFields& f) {
    return f.battleKind == 2 || f.battleKind == 5 ? f.result == 1 : f.result == 0;
}

// The bounds are not those of isWin. In kind 2 a place of 5 is neither first nor low, since low
// begins at 6, and in kind 5 low begins at 4. Callers that pick one of three entries give such
// middle places the third.
bool CompositePanel::isLow(const ResultFields& f) {
    switch (f.battleKind) {
    case 5:
        return f.result > 3;
    case 2:
        return f.result > 5;
    default:
        return f.result == 1;
    }
}

// In the placed kinds a gain can make up for a poor place, but only without an event row: kind 2,
// place 7, valueChange 3 and eventRowId -1 is a win, while the same with an event row is not. The
// other kinds look at nothing but result 0.
bool CompositePanel::isWin(const ResultFields& f) {
    const bool noEventRow = f.eventRowId == -1;
    switch (f.battleKind) {
    case 5:
        return f.result < 3 || (noEventRow && f.valueChange > 0);
    case 2:
        return f.result < 5 || (noEventRow && f.valueChange > 0);
    default:
        return f.result == 0;
    }
}

// For kinds 2 and 5 this is the exact opposite of isWin, so one of the two holds. For the other
// kinds it is not: a result of 2 is neither a win nor a loss, and 3 or more is a loss only with an
// event row.
bool CompositePanel::isLoss(const ResultFields& f) {
    const bool noEventRow = f.eventRowId == -1;
    const int32_t limit = f.battleKind == 5 ? 3 : 5;
    if (f.battleKind == 5 || f.battleKind == 2) {
        return f.result >= limit && (!noEventRow || f.valueChange <= 0);
    }
    return f.result == 1 || (!noEventRow && f.result >= 3);
}

// The number picks the clip named header_holder_1 to header_holder_7. The first matching test
// wins, so their order is the rule: a companion battle that also has an event row gets 7, not 4.
// The reveal fills this holder and the reward stage computes the number again to find it, so both
// have to pass the same arguments.
int32_t CompositePanel::headerFor(const ResultFields& f, bool companionBattle) {
    const bool groupKind = f.category == 16 || f.category == 17;
    if (f.flagB(7)) {
        return 1;
    }
    if (f.eventRowId != -1) {
        return 7;
    }
    if (f.hasEvent) {
        return groupKind ? 2 : 3;
    }
    if (groupKind) {
        return 2;
    }
    if (companionBattle) {
        return 4;
    }
    return f.j[2] > 0 || f.j[3] > 0 ? 5 : 6;
}

// More than one opponent is needed, so a single opponent gives false. The constructor asks this
// for kind 4 only and keeps the answer in twoSides_, which then decides banners, marker and slots.
bool CompositePanel::hasTwoSides(const ResultFields& f) {
    return std::count_if(f.players.begin(), f.players.end(), [](const ResultPlayer& p) { return p.isOpponent; }) > 1;
}

// The order of the tests matters. The draw comes before kind 4, so a result of 2 there gives the
// draw marker and not a team loss. Up to three players without an opponent, an empty list
// included, get the placed marker. A result of 3 or more that reaches the end has no marker.
CompositePanel::ResultMarker CompositePanel::resultMarkerFor(const ResultFields& f, bool twoSides) {
    const int32_t k = f.battleKind;
    if (k == 2 || k == 3 || k == 5) {
        return kPlacedMarker;
    }
    if (f.result == 2) {
        return kDrawMarker;
    }
    if (k == 4) {
        const bool won = f.result == 0;
        return twoSides ? (won ? kSidesWinMarker : kSidesLossMarker) : (won ? kTeamWinMarker : kTeamLossMarker);
    }
    const bool noOpponent =
        std::none_of(f.players.begin(), f.players.end(), [](const ResultPlayer& p) { return p.isOpponent; });
    if (f.players.size() <= 3 && noOpponent) {
        return kPlacedMarker;
    }
    if (f.result == 1) {
        return kLossMarker;
    }
    return f.result == 0 ? kWinMarker : kNoMarker;
}

// Kinds 2 and 5 name the place unless it is the first. Kinds 3 and 6 put the stage number into the
// lost text, but the stage's own name, with its case converted, in place of <STAGE> in the won
// text. Kind 4 has two titles, while the default kinds add a draw for results other than 0 and 1.
String CompositePanel::layoutTitle(const ResultFields& f) {
    const auto text = [](const char* key) { return String(localized(String(key))); };
    switch (f.battleKind) {
    case 2:
    case 5:
        if (isFirst(f)) {
            return text(f.battleKind == 2 ? "TID_RESULT_FIRST" : "TID_RESULT_TOP");
        }
        return formatCountPattern(text("TID_RESULT_PLACE"), f.result);
    case 3:
    case 6:
        if (f.result != 0) {
            return formatCountPattern(text("TID_RESULT_STAGE_LOST"), f.stageNumber);
        } else {
            String stage;
            stage.copyConvertedCase(localized(String::format("TID_STAGE_%d", static_cast<int>(f.stageNumber))), 1);
            return text("TID_RESULT_STAGE_WON").replace(String("<STAGE>"), stage);
        }
    case 4:
        return text(isFirst(f) ? "TID_RESULT_VICTORY" : "TID_RESULT_DEFEAT");
    default:
        return text(isFirst(f) ? "TID_RESULT_VICTORY" : isLow(f) ? "TID_RESULT_DEFEAT" : "TID_RESULT_DRAW");
    }
}

// Everything here is hidden once, when the popup is made, and a stage shows again what it uses.
// The number of names has to match kHiddenChildCount: a shorter list would end in null pointers,
// and hideChildren looks each entry up by name.
const char* const CompositePanel::kHiddenChildren[kHiddenChildCount] = {
    // the header holders of the result header
    "header_holder_1", "header_holder_2", "header_holder_3", "header_holder_4", "header_holder_5",
    "header_holder_6", "header_holder_7",
    // the banner holders of every result layout (its two banners)
    "banner_a_1", "banner_a_2", "banner_a_3", "banner_a_4", "banner_a_5", "banner_a_6", "banner_a_7",
    "banner_b_1", "banner_b_2", "banner_b_3", "banner_b_4", "banner_b_5", "banner_b_6", "banner_b_7",
    // the result markers but the placed-battle one
    "marker_draw", "marker_win", "marker_loss", "marker_team_loss", "marker_team_win", "marker_sides_loss",
    "marker_sides_win",
    // the winner effect and the reward holders 1 to 3
    "winner_effect", "reward_holder", "reward_holder_2", "reward_holder_3",
    // the player rows' holders
    "row_holder_1", "row_holder_2", "row_holder_3", "row_holder_4", "row_holder_5", "row_holder_6",
    // the value holders
    "value_holder_1", "value_holder_2", "value_holder_3", "value_holder_4",
    // the event's holders
    "event_holder", "event_progress_holder", "event_reward_holder", "event_icon",
    // the level, badge, rank, trophy and bonus holders of the reward stage
    "level_holder", "badge_holder", "rank_holder", "trophy_holder", "bonus_holder"};

namespace {
// One value for the whole program, not one per popup. Each new CompositePanel puts it back to 0 at
// the start of its constructor.
int g_globalToggle = 0;
} // namespace

void setGlobalToggle(int value) { g_globalToggle = value; }

int globalToggle() { return g_globalToggle; }

// The order of the steps counts. ResultEventInfo is built from fields_, so the message is read
// first. composeParts fills the parts and createdButtons_ that every later findChild and
// findButton searches. setStage comes near the end because it builds a whole stage at once, which
// needs the buttons, the reward lines and twoSides_ to be in place.
CompositePanel::CompositePanel(const Message& result, const BattleMapData* mapData, const Message* companion)
    : BattleResultPopup(String(kClipFile), String(kPanelExport)) {
    setGlobalToggle(0);
    readResult(result, mapData, companion);
    // The message stays the battle manager's; what the popup reads of it is copied here, the offer taken.
    fields_ = ResultFields::read(result);
    rewardStage_ = std::make_unique<ResultRewardStage>(*this, result);
    eventInfo_ = std::make_unique<ResultEventInfo>(fields_);
    // The popup holds a message of its own because it reads the companion long after the
    // constructor: when the header is filled, when the player actions open and when the popup is
    // left. A null companion, or one that could not be copied, means there is none from here on.
    companion_ = copyCompanion(companion);
    if (fields_.isResult) {
        revealTitle_ = layoutTitle(fields_);
        setResultTitle(revealTitle_);
    }
    setAnimatesOpen(false); // the stages are the popup's animation
    placeClip();
    composeParts();
    if (eventInfo_->hasEvent()) {
        eventProgress_ = std::make_unique<EventProgressSection>(*this);
    }
    if (eventInfo_->eventIncomplete()) {
        eventReward_ = std::make_unique<EventRewardSection>(*this);
    }
    // The player actions' pop-out, on the panel's clip.
    panelSet_ = std::make_unique<HomePanelSet>(this, getClip());
    panelSet_->addPanel(kActionsPanel);
    setPartText("title_text", titleText());
    setPartText("arena_text", arenaText());
    String lines;
    for (const String& line : playerLines()) {
        // The break goes in front of a line and only once there is text already, so two lines A
        // and B become A, break, B, with no empty line at either end.
        lines += (lines.isEmpty() ? String() : String("\n")) + line;
    }
    setPartText("players_text", lines);
    // The continue button: at its first frame, hidden until the reveal fades it in.
    continueButton_ = findButton(String(kContinueButton));
    if (continueButton_ != nullptr) {
        continueClip_ = continueButton_->getOwnerClip();
        if (continueClip_ != nullptr) {
            continueClip_->gotoAndStop(0);
        }
        continueButton_->setText(localized(String(kContinueKey)));
        continueButton_->setVisible(false);
    }
    // The page bar of the reward lines with its two page buttons, hidden until the reward stage.
    if (MovieClip* holder = findChild(kPageBar)) {
        auto* parent = holder->getParent() != nullptr && holder->getParent()->isMovieClip()
                           ? static_cast<MovieClip*>(holder->getParent())
                           : nullptr;
        pageBar_ = parent != nullptr ? ScalableWidget::createFromChild(*parent, String(kPageBar)) : nullptr;
    }
    if (pageBar_ != nullptr) {
        nextPageButton_ = pageBar_->createButton(kPageNext, false);
        previousPageButton_ = pageBar_->createButton(kPagePrevious, false);
        for (Button* b : {nextPageButton_, previousPageButton_}) {
            if (b != nullptr) {
                b->setListener(this);
            }
        }
        pageBar_->setVisible(false);
    }
    // The offer button: at its first frame and hidden; its label and its caption (fitted to its box).
    offerButton_ = findButton(String(kOfferButton));
    if (offerButton_ != nullptr) {
        offerClip_ = offerButton_->getOwnerClip();
        if (offerClip_ != nullptr) {
            offerClip_->gotoAndStop(0);
            offerClip_->setTextFieldText("label", localized(String(kOfferKey)));
            offerClip_->setTextFieldTextFitted("caption", localized(String(kOfferCaptionKey)));
        }
        offerButton_->setVisible(false);
    }
    // The slots of the group, hidden in their hidden holder until a result stage shows them.
    slotsHolder_ = findChild(kSlotsHolder);
    if (slotsHolder_ != nullptr) {
        slotsHolder_->setVisible(false);
        for (int32_t i = 0; i < kSlotCount; ++i) {
            slots_[i] = slotsHolder_->findMovieClip(String::format(kSlotPattern, static_cast<int>(i + 1)).c_str());
            if (slots_[i] != nullptr) {
                slots_[i]->setVisible(false);
            }
        }
    }
    // The offer is the popup's from here on (the message's copy is dropped).
    if (fields_.hasOffer) {
        offer_ = std::make_unique<ResultOffer>(fields_.offer);
        fields_.hasOffer = false;
        fields_.offer = ResultOffer();
    }
    if (offer_ != nullptr) {
        // The own player takes the middle slot, the other players of the own side the left, then the right.
        int32_t others = 0;
        for (const ResultPlayer& entry : fields_.players) {
            if (entry.isOwn) {
                placeSlotEntry(1, entry, 1);
            } else if (!entry.isOpponent && others < 2) {
                const int32_t index = others == 0 ? 0 : 2;
                placeSlotEntry(index, entry, index);
                ++others;
            }
        }
        // Own player and one other: the other moves from the left slot to where the right one
        // stood. With slots at -100, 0 and 100, a marker 100 wide and the holder at 0, the holder
        // goes to 100 and the slots to 0, -100 and 0. On screen the own slot stays at 0 and the
        // other stands at 100.
        if (placedCount_ == 2 && slotsHolder_ != nullptr && slots_[0] != nullptr && slots_[2] != nullptr) {
            const MovieClip* marker = slotsHolder_->findMovieClip(kSlotMarker);
            const float width = marker != nullptr ? marker->getWidth() : 0.0f;
            slotsHolder_->setX(slotsHolder_->getX() + width);
            slots_[0]->setX(slots_[2]->getX());
            for (MovieClip* s : slots_) {
                if (s != nullptr) {
                    s->setX(s->getX() - width);
                }
            }
        }
    }
    // The details toggle of the player rows, in the second layout's top-right part.
    if (MovieClip* part = partB(kDetailsPartKind)) {
        // Looked up with its parent as well as its name, because findButton would return the first
        // button of that name in any part.
        detailsButton_ = findButtonIn(String(kDetailsButton), part);
        if (detailsButton_ != nullptr) {
            detailsClip_ = detailsButton_->getOwnerClip();
            detailsButton_->setVisible(false);
            showDetailsMode();
        }
    }
    // The two leave buttons (the first carries the flag 1).
    for (int32_t i = 0; i < 2; ++i) {
        Button* button = findButton(String(kLeaveButtons[i]));
        (i == 0 ? leaveButtonA_ : leaveButtonB_) = button;
        if (button != nullptr) {
            countButton();
            button->setText(localized(String(i == 0 ? "TID_RESULT_LEAVE" : "TID_RESULT_HOME")));
        }
    }
    // The info box: hidden, titled; the count of shown results when there is one, else the title moves down.
    infoBox_ = findChild(kInfoBox);
    if (infoBox_ != nullptr) {
        infoBox_->setVisible(false);
        infoBox_->setTextFieldText("title", localized(String(kInfoTitleKey)));
        if (fields_.shownCount > 0) {
            if (MovieClip* counter = infoBox_->findMovieClip("counter")) {
                counter->setVisible(true);
                counter->setTextFieldText("count_text", formatCountPattern(String(kInfoCountPattern), fields_.shownCount));
                counter->setTextFieldText("caption", localized(String(kInfoCountKey)));
            }
        } else if (TextField* title = infoBox_->findTextField("title")) {
            title->setY(title->getY() + kInfoTitleDrop);
        }
    }
    twoSides_ = fields_.battleKind == 4 && hasTwoSides(fields_);
    // Has to follow composeParts, which makes the parts it searches, and come before setStage,
    // because the first stage shows some of these clips again and would lose them if they were
    // hidden afterwards.
    hideChildren();
    rewardLines_ = std::make_unique<ResultRewardList>(this);
    const bool watching = listUpdateActive();
    // Starts the wait that update() counts down: after kListUpdateDelay it asks for the list once,
    // and after the same delay again it shows the continue button. Without an active list update
    // neither timer is set here.
    if (watching) {
        listUpdateDelay_ = kListUpdateDelay;
        listUpdateHandled_ = false;
    }
    const GameData* music = DataTables::findInTable(String(musicRow()), 12, nullptr);
    if (music != nullptr) {
        SoundManager::instance().playMusic(music);
    }
    // Done after the slots were filled, so a refused offer leaves its slots placed but hidden.
    // Offers that arrive later meet the same test in setOffer.
    if (offerRefused()) {
        offer_.reset();
    }
    continueAfterListUpdate_ = watching;
    setStage(eventInfo_->hasEvent() ? kEventStage : kRevealStage);
    setIdleTimerDisabled(false);
    refreshTextFieldsRecursive(getClip(), false, false, false);
}

CompositePanel::~CompositePanel() {
    // The lines' views read the result's items: they go first.
    rewardLines_.reset();
    // A confirmation still open about one of the rows outlives them: it only closes from here on.
    if (confirmPopup_ != nullptr) {
        confirmPopup_->detach();
        confirmPopup_ = nullptr;
    }
}

// Takes the row over and returns a plain pointer, which holds until a layout clears playerRows_.
// The new row is brought into the current details mode, so rows made after a toggle match the ones
// before. A null row gives null.
ResultPlayerRow* CompositePanel::addPlayerRow(std::unique_ptr<ResultPlayerRow> row) {
    if (row == nullptr) {
        return nullptr;
    }
    playerRows_.push_back(std::move(row));
    playerRows_.back()->applyDetailsMode(detailsMode_);
    return playerRows_.back().get();
}

// The comparison matters: a confirmation that was detached for a newer one may close later, and it
// must not wipe the pointer to the newer one.
void CompositePanel::forgetConfirmPopup(const ResultPlayerConfirmPopup* popup) {
    if (confirmPopup_ == popup) {
        confirmPopup_ = nullptr;
    }
}

void CompositePanel::placeClip() {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The screen in whole stage units less the safe-area insets over the scale (a scale of 0 counts as
    // 0.1): the panel stands at the middle of what is left and its clip's origin at its top left, where
    // the screen-anchored parts count from.
    int32_t width = 1024;
    int32_t height = 576;
    float insetsX = 0.0f;
    float insetsY = 0.0f;
    float scale = 1.0f;
    if (const Stage* stage = mainStage(); stage != nullptr && stage->viewport().right > stage->viewport().left) {
        scale = stage->scale() == 0.0f ? 0.1f : stage->scale();
        width = static_cast<int32_t>((stage->viewport().right - stage->viewport().left) / scale);
        height = static_cast<int32_t>((stage->viewport().bottom - stage->viewport().top) / scale);
        insetsX = stage->insetLeft() + stage->insetRight();
        insetsY = stage->insetTop() + stage->insetBottom();
    }
    // Without a usable viewport 1024 by 576 gives 512 and 288. With a viewport 2048 wide, a scale
    // of 2 and side insets of 64 in all, the width is 1024, the insets take 32 and halfW is 496.
    // The popup stands at 496 and its clip at -496, so the clip's origin falls on the left edge.
    const float halfW = static_cast<float>(width - static_cast<int32_t>(insetsX / scale)) / 2.0f;
    const float halfH = static_cast<float>(height - static_cast<int32_t>(insetsY / scale)) / 2.0f;
    setPosition(halfW, halfH);
    clip->setPosition(-halfW, -halfH);
}

void CompositePanel::composeParts() {
    MovieClip* clip = getClip();
    const ClipFile* file = findClipFile(kClipFile, kLayoutBase);
    // Sized before the early return, so the parts exist as null entries even when the clip or its
    // file is not there. Searches then skip them and find nothing.
    partsA_.resize(kScreenAnchorKinds);
    partsB_.resize(kScreenAnchorKinds);
    if (clip == nullptr || file == nullptr) {
        return;
    }
    std::vector<std::unique_ptr<MovieClip>> made;
    addScreenAnchoredParts(*clip, *file, String(kLayoutBase), made);
    // Entry 0 of made is passed over and goes with the vector; entry kind + 1 becomes the part of
    // that kind, so made[8] is kind 7. If fewer were made, the remaining kinds stay null.
    for (int32_t kind = 0; kind < kScreenAnchorKinds && kind + 1 < static_cast<int32_t>(made.size()); ++kind) {
        partsA_[kind] = std::move(made[kind + 1]);
    }
    // These two replace what the base layout gave for kinds 7 and 4, so they must come after the
    // loop, which would otherwise put the base parts back.
    partsA_[7] = addScreenAnchoredPart(*clip, *file, String(kLayoutKind7), 7);
    partsA_[4] = addScreenAnchoredPart(*clip, *file, String(kLayoutKind4), 4);
    for (int32_t i = 0; i < 4; ++i) {
        partsB_[kSecondPartKinds[i]] = addScreenAnchoredPart(*clip, *file, String(kSecondParts[i]), kSecondPartKinds[i]);
    }
    // The parts stand still; their marked instances become buttons reporting to the panel, and the spare
    // ones are hidden and take no touches.
    for (auto* parts : {&partsA_, &partsB_}) {
        for (const auto& part : *parts) {
            if (part != nullptr) {
                part->stop();
                // The buttons made here are collected in createdButtons_ as plain pointers. That
                // list is the one findButton and findButtonIn search, so a button that is not in
                // it cannot be found by name.
                createGameButtonsByName(*part, this, createdButtons_);
            }
        }
    }
    for (Button* button : createdButtons_) {
        if (button->getName() == String(kSpareButton)) {
            button->setVisible(false);
            button->setInteractive(false);
        }
    }
}

void CompositePanel::hideChildren() {
    for (const char* name : kHiddenChildren) {
        if (MovieClip* child = findChild(name)) {
            child->setVisible(false);
        }
    }
    // The event reward lines' extra rows, in their reward holders, hidden until a line uses them.
    if (!eventInfo_->isEventShown()) {
        return;
    }
    // Called for its effect: asking for the last row builds all the rows up to it, which the loop
    // below then hides.
    extraRow(kExtraRowCount);
    for (const auto& row : extraRows_) {
        row->setVisible(false);
    }
}

// Counts from 1 and builds rows as they are asked for, each above the reward holder of the same
// number. Rows are made in order, so a holder that is missing stops the growth there; the rows
// made so far stay and the call gives null. extraRows_ owns them, and the display parent gets a
// plain pointer.
MovieClip* CompositePanel::extraRow(int32_t n) {
    if (n < 1) {
        return nullptr;
    }
    const ClipFile* file = findClipFile(kClipFile, kExtraRowExport);
    while (static_cast<int32_t>(extraRows_.size()) < n && file != nullptr) {
        // Right above its holder in the holder's parent, where the holder stands.
        MovieClip* holder = rewardHolder(static_cast<int32_t>(extraRows_.size()) + 1);
        Sprite* parent = holder != nullptr ? holder->getParent() : nullptr;
        if (parent == nullptr) {
            return nullptr;
        }
        std::unique_ptr<MovieClip> row = file->instantiateExport(kExtraRowExport);
        if (row == nullptr) {
            return nullptr;
        }
        parent->addChildAt(row.get(), holder->getIndexInParent() + 1);
        row->setX(holder->getX());
        row->setY(holder->getY());
        extraRows_.push_back(std::move(row));
    }
    return n <= static_cast<int32_t>(extraRows_.size()) ? extraRows_[static_cast<size_t>(n) - 1].get() : nullptr;
}

// The first hit wins, in the order partsA_ by kind, partsB_ by kind, then the panel's own clip. A
// name that occurs in two places therefore gives the earlier part's clip.
MovieClip* CompositePanel::findChild(const String& name) const {
    for (const auto* parts : {&partsA_, &partsB_}) {
        for (const auto& part : *parts) {
            if (part == nullptr) {
                continue;
            }
            if (MovieClip* child = part->findMovieClipByString(name)) {
                return child;
            }
        }
    }
    MovieClip* clip = getClip();
    return clip != nullptr ? clip->findMovieClipByString(name) : nullptr;
}

Button* CompositePanel::findButton(const String& name) const {
    for (Button* button : createdButtons_) {
        if (button->getName() == name) {
            return button;
        }
    }
    return nullptr;
}

// The parent has to be the given object itself; a button deeper inside it does not count.
Button* CompositePanel::findButtonIn(const String& name, const DisplayObject* parent) const {
    for (Button* button : createdButtons_) {
        if (button->getName() == name && button->getParent() == parent) {
            return button;
        }
    }
    return nullptr;
}

// Holder 1 has a name outside the numbered pattern, so it is handled apart. A number without a
// clip gives null, which callers rely on when they ask for positions past the last holder.
MovieClip* CompositePanel::rewardHolder(int32_t n) const {
    return findChild(n == 1 ? String(kRewardHolderFirst) : String::format(kRewardHolderPattern, static_cast<int>(n)));
}

MovieClip* CompositePanel::partA(int32_t kind) const {
    return kind >= 0 && kind < static_cast<int32_t>(partsA_.size()) ? partsA_[kind].get() : nullptr;
}

MovieClip* CompositePanel::partB(int32_t kind) const {
    return kind >= 0 && kind < static_cast<int32_t>(partsB_.size()) ? partsB_[kind].get() : nullptr;
}

// Writes into the first part that has a field of that name and stops there. If no part has one,
// the text goes to the panel's own clip.
void CompositePanel::setPartText(const char* name, const String& text) {
    for (const auto* parts : {&partsA_, &partsB_}) {
        for (const auto& part : *parts) {
            if (part != nullptr && part->findTextField(name) != nullptr) {
                part->setTextFieldText(name, text);
                return;
            }
        }
    }
    if (MovieClip* clip = getClip()) {
        clip->setTextFieldText(name, text);
    }
}

// Gives a message independent of the one passed in, or null when there is nothing to copy or the
// copy fails. The constructor uses it to own its companion, and leaveWith to hand CompanionHolder
// one that does not depend on this popup.
MessagePtr CompositePanel::copyCompanion(const Message* companion) {
    if (companion == nullptr) {
        return nullptr;
    }
    // A message of the catalogue copies its fields; another its encoded body, decoded anew.
    if (const auto* catalogued = dynamic_cast<const CatalogueMessage*>(companion)) {
        auto copy = makeCatalogueMessage(catalogued->messageType());
        if (copy != nullptr && copy->copyFrom(*catalogued)) {
            return MessagePtr(copy.release());
        }
        // A shape of its own (not in the catalogue): a message of that shape with the same fields.
        auto own = std::make_unique<CatalogueMessage>(catalogued->shape());
        return own->copyFrom(*catalogued) ? MessagePtr(own.release()) : nullptr;
    }
    return MessageManager::cloneMessage(*companion);
}

// Opens the popup without map data. False when there is no popup manager; otherwise the answer is
// that of showBattleResultPopup, which takes the popup over.
bool CompositePanel::create(const Message& result, const Message* companion) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    return showBattleResultPopup(*popups, std::make_unique<CompositePanel>(result, nullptr, companion));
}

// An event with a goal has its own music, whatever the result. Otherwise the index is 0 for first,
// 1 for low and 2 for what lies between, such as place 4 in kind 2.
const char* CompositePanel::musicRow() const {
    if (eventInfo_->hasEvent() && eventInfo_->hasEventGoal()) {
        return kEventGoalMusic;
    }
    return kOutcomeMusic[isFirst(fields_) ? 0 : isLow(fields_) ? 1 : 2];
}

// True for a companion battle of category 12, unless a list update runs or the device holds the
// battle. offerRefused adds categories 16 and 17 to this.
bool CompositePanel::isOfferBlocked() const {
    if (listUpdateActive() || modeKindHoldsBattle() || companion_ == nullptr) {
        return false;
    }
    return fields_.category == 12;
}

// All three conditions have to hold for the event stage to be the last one.
// buildEventProgressStage then brings in the continue button, and advanceStage leaves instead of
// going on to the reveal.
bool CompositePanel::stayOnEvent() const {
    return eventInfo_->hasEvent() && eventInfo_->hasEventGoal() && modeKindHoldsBattle();
}

// The running stage is brought to its end before the next is built, so no half-played step is left
// behind. stage_ changes after the build, so code called from buildStage still sees the old
// number. A request for the stage that already runs is logged and ignored. An unknown stage still
// becomes stage_, with no sequence to play.
void CompositePanel::setStage(int32_t s) {
    if (stage_ == s) {
        debugLog(String::format("battle result: stage %d already runs", static_cast<int>(s)));
        return;
    }
    finishStageAnimation();
    stageAnimation_ = buildStage(s);
    stage_ = s;
    ++stagesStarted_;
}

std::unique_ptr<ActionSequence> CompositePanel::buildStage(int32_t s) {
    switch (s) {
    case kEventStage:
        return buildEventProgressStage();
    case kRevealStage:
        return buildResultReveal();
    case kRewardStage:
        return buildRewardStage();
    default:
        reportError(String::format("battle result: no stage %d", static_cast<int>(s)));
        return nullptr;
    }
}

// Each pass is a full update(), so the other timers move too: the offer's countdown, the fades and
// the list update delays all advance 0.1 s per pass. The loop tests stageAnimation_ anew each time
// because update() drops the sequence when it ends and may put the next stage's in its place.
void CompositePanel::finishStageAnimation() {
    if (stageAnimation_ == nullptr) {
        return;
    }
    stageAnimation_->finish();
    // Then whole frames of 0.1 s until the sequence has ended (a stage it asks for starts on the way); a
    // sequence that never ends is let go after the cap.
    for (int32_t i = 0; i < kFastForwardSteps && stageAnimation_ != nullptr; ++i) {
        update(0.1f);
    }
    stageAnimation_.reset();
}

// leaveWhenDone tells the two callers apart: the continue button leaves the battle when no stage
// follows, while an answer to the offer just stays where it is.
void CompositePanel::advanceStage(bool leaveWhenDone) {
    finishStageAnimation();
    // Read after the finish above and not before, because the sequence that was just run out may
    // have started the next stage itself.
    switch (stage_) {
    case kEventStage:
        if (!stayOnEvent()) {
            setStage(kRevealStage);
            return;
        }
        break;
    case kRevealStage:
        // The reveal is the last stage under these three conditions. buildResultReveal tests the
        // same three to choose the button's label, so a change here has to be made there too, or
        // the label will not fit what the button does.
        if (!(fields_.flagB(4) || fields_.flagB(6) || modeKindHoldsBattle())) {
            setStage(kRewardStage);
            return;
        }
        break;
    case kRewardStage:
        break;
    default:
        reportError(String::format("battle result: no stage %d to advance from", static_cast<int>(stage_)));
        return;
    }
    if (leaveWhenDone) {
        leaveWithoutFlag();
    } else {
        debugLog(String::format("battle result: stage %d stays", static_cast<int>(stage_)));
    }
}

std::unique_ptr<ActionSequence> CompositePanel::buildEventProgressStage() {
    auto sequence = std::make_unique<ActionSequence>();
    if (eventProgress_ != nullptr) {
        eventProgress_->addShowActions(*sequence);
    }
    if (stayOnEvent()) {
        if (continueClip_ != nullptr) {
            continueClip_->setTextFieldText(
                "label", localized(String(listUpdateActive() ? kContinueWaitKey : kContinueKey)));
        }
        sequence->add(continueFadeStep());
    }
    // An event that holds the player waits for the continue button.
    if (eventInfo_->hasEventGoal()) {
        return sequence;
    }
    // The battle's characters get ready for the reveal, which follows once the event's progress has shown.
    // An entry without characters stands for its game object's linked row; one with neither is passed over.
    for (const ResultPlayer& entry : fields_.players) {
        const GameData* row = entry.characterCount > 0 ? DataTables::findRowByGlobalId(entry.firstCharacterId)
                                                       : linkedRowOf(entry.gameObject);
        if (row != nullptr) {
            prepareCharacterAssets(nullptr, row, entry.isOpponent);
        }
    }
    // Comes last in the sequence, so the reveal is asked for only once the progress steps before
    // it have played.
    sequence->add(std::make_unique<PanelStateAction>(this, kRevealStage));
    return sequence;
}

// Null when there is nothing to fade in: no button, or a list update running in mode 0 or 3, where
// update() shows the button through showContinue after its delays. Otherwise the button is hidden
// here, while the stage is being built, and stays so until the sequence reaches the fade.
std::unique_ptr<UiAction> CompositePanel::continueFadeStep() {
    const ListUpdateState& watch = ListUpdateState::instance();
    if (watch.active && (watch.mode == 3 || watch.mode == 0)) {
        return nullptr;
    }
    if (continueButton_ == nullptr) {
        return nullptr;
    }
    continueButton_->setVisible(false);
    return std::make_unique<FadeInAction>(kSlotFadeTime, continueButton_);
}

std::unique_ptr<ActionSequence> CompositePanel::buildResultReveal() {
    // The result's marker comes in with the banners' label range.
    if (const char* name = kMarkerNames[resultMarker()]; name != nullptr) {
        if (MovieClip* marker = findChild(name)) {
            marker->setVisible(true);
            marker->playLabelRange(kBannerStartLabel, kBannerEndLabel, false);
        }
    }
    // These are the conditions under which advanceStage ends at this stage, so the button gets the
    // label for leaving. While a list update runs it shows the waiting text instead.
    if ((fields_.flagB(4) || fields_.flagB(6) || modeKindHoldsBattle()) && continueClip_ != nullptr) {
        continueClip_->setTextFieldText("label",
                                        localized(String(listUpdateActive() ? kContinueWaitKey : kContinueLeaveKey)));
    }
    // The header: the layout's title in the header its result asks for.
    header_ = headerFor(fields_, companion_ != nullptr && fields_.category == 12);
    if (MovieClip* clip = getClip(); clip != nullptr && fields_.isResult) {
        clip->setTextFieldText("title_text", revealTitle_);
    }
    if (detailsButton_ != nullptr) {
        detailsButton_->setVisible(isDetailsToggleAllowed());
        showDetailsMode();
    }
    if (fields_.isResult) {
        fillHeader(findChild(String::format("header_holder_%d", static_cast<int>(header_))), revealTitle_);
    }
    // Each layout drops the rows of any earlier one, shows its banners, makes its rows and returns
    // the sequence that plays them. Kinds without a layout of their own, 7 among them, share the
    // default one.
    switch (fields_.battleKind) {
    case 2:
        return layoutKind2();
    case 3:
    case 6:
        return layoutKinds3And6();
    case 4:
        return layoutKind4();
    case 5:
        return layoutKind5();
    default:
        return layoutDefault();
    }
}

// The pattern is for positive numbers only. A negative number brings its own sign and 0 is written
// without one: -3 gives "-3" and 0 gives "0".
String CompositePanel::signedNumber(int32_t value) {
    return value > 0 ? String::format(kSignedPattern, static_cast<int>(value)) : String::format("%d", static_cast<int>(value));
}

// Categories 16 and 17 are left out because fillHeader gives them a value of their own, split into
// a base and a bonus. Where this is true the header shows the sum of the changes instead.
bool CompositePanel::showsValueSum() const {
    const bool companionBattle = companion_ != nullptr && fields_.category == 12;
    return fields_.flagB(5) && !companionBattle && !fields_.hasEvent && fields_.battleKind != 7 &&
           fields_.category != 16 && fields_.category != 17;
}

// True when another player of the own side is in the own player's group. Without an own player, or
// without a group, there is nobody to share with. The own entry is kept out by address and by its
// isOwn flag, since it would otherwise match itself.
bool CompositePanel::ownShares(const ResultFields& f) {
    const ResultPlayer* own = f.ownPlayer();
    if (own == nullptr || !own->hasGroup) {
        return false;
    }
    return std::any_of(f.players.begin(), f.players.end(), [own](const ResultPlayer& p) {
        return &p != own && !p.isOwn && !p.isOpponent && p.hasGroup && p.groupId == own->groupId;
    });
}

bool CompositePanel::isDocumentsFile(const String& name) {
    // A plain file name only: no folder part, so the name never reaches outside the documents folder.
    const std::string_view n(name.c_str(), name.length());
    // The view takes its length from the string and not from a terminator, so a zero byte inside
    // the name is seen and the name refused.
    if (n.empty() || n == "." || n == ".." || n.find_first_of("/\\") != std::string_view::npos ||
        n.find('\0') != std::string_view::npos) {
        return false;
    }
    const String folder = getStandardDirectory(StandardDirectoryKind::kDocuments);
    if (folder.isEmpty()) {
        return false;
    }
    std::error_code error;
    // This form of the call reports trouble through error instead of throwing. A file that is
    // missing or cannot be examined gives false.
    return std::filesystem::is_regular_file(std::filesystem::path(folder.c_str()) / std::string(n), error);
}

// Sets the event's icons and bars to their values and then hides them again, so a later stage has
// only to fade them in. It also decides eventIconShown_, which addEventStrip reads, so the header
// has to be filled before the reward stage is built.
void CompositePanel::fillEventHeader(MovieClip& holder) {
    const ResultEventInfo& event = *eventInfo_;
    MovieClip* state = holder.findMovieClip(kEventChildren[kEventState]);
    if (event.isTimedEvent()) {
        if (state != nullptr) {
            state->setVisible(false);
        }
    } else {
        showOnOffState(state, !event.completionFlag());
    }
    if (MovieClip* icon = holder.findMovieClip(kEventChildren[kEventIcon])) {
        showIconForId(*icon, event.iconId(), false);
    }
    eventIconShown_ = findTable58RowByKey(event.tierKey()) != nullptr;
    if (eventIconShown_) {
        if (MovieClip* tier = holder.findMovieClip(kEventChildren[kEventTierIcon])) {
            showIconForId(*tier, event.tierKey(), false);
        }
        if (MovieClip* bar = holder.findMovieClip(kEventChildren[kEventTierBar])) {
            bar->gotoAndStop(tierBarFrame(bar->getFrameCount(), event.tierProgress()));
        }
    }
    if (MovieClip* mark = holder.findMovieClip(kEventChildren[kEventMark])) {
        mark->gotoAndStop(0);
    }
    // The event progress stage shows them.
    for (const char* name : kEventChildren) {
        holder.setChildVisible(name, false);
    }
    if (MovieClip* label = holder.findMovieClip(kEventLabelChild)) {
        label->gotoAndStopAtLabel(kEventLabel);
        label->setVisible(false);
    }
}

// Maps 0 to 1000 onto frames 0 to frames - 1: with 101 frames, 255 gives 100 * 255 / 1000 = 25.
// The product is taken in 64 bits so that it cannot overflow, and values outside the range end on
// the first or last frame. No frames gives 0, since the clamp needs a last frame of at least 0.
int32_t CompositePanel::tierBarFrame(int32_t frames, int32_t perMille) {
    if (frames <= 0) {
        return 0;
    }
    const int64_t frame = static_cast<int64_t>(frames - 1) * perMille / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, frames - 1));
}

// Empty for a message that is not of the catalogue or lacks the field. The index is tested first
// so that at() is asked only for a field that is there.
String CompositePanel::companionSecondName(const Message& companion) {
    const auto* catalogued = dynamic_cast<const CatalogueMessage*>(&companion);
    if (catalogued == nullptr || catalogued->fields().indexOf(kCompanionSecondName) < 0) {
        return String();
    }
    return catalogued->fields().at(kCompanionSecondName).text;
}

void CompositePanel::fillCompanionHeader(MovieClip& holder) {
    holder.setTextFieldText(kCompanionCaption, localized(String(kCompanionCaptionKey)));
    const String text(localized(String(kCompanionTextKey)));
    holder.setTextFieldText(kCompanionText, text.replace(String(kCompanionToken), companionName(*companion_)));
    const auto* catalogued = dynamic_cast<const CatalogueMessage*>(companion_.get());
    const LongId id = catalogued != nullptr && catalogued->fields().indexOf(kCompanionPlayerId) >= 0
                          ? catalogued->fields().at(kCompanionPlayerId).id
                          : LongId();
    TextField* idText = holder.findTextField(kCompanionIdText);
    TextField* second = holder.findTextField(kCompanionSecondNameText);
    if (idText != nullptr) {
        idText->setText(makeTagForId(id));
    }
    if (second != nullptr) {
        second->setText(companionSecondName(*companion_));
        // The tag follows the name at once.
        if (idText != nullptr) {
            // The tag is laid out for a name that fills its box. A name 80 wide in a box of 120
            // moves it by 80 - 120 = -40, so it stands right behind the text.
            idText->setX(idText->getX() + second->measureTextWidth() - second->getWidth());
        }
    }
    if (companionLinks() && extraButton_ == nullptr && second != nullptr) {
        // The button's hit area spans the second name and the tag, in the holder's units.
        QuadRect area = second->getBoundsIn(&holder);
        if (idText != nullptr) {
            const QuadRect tag = idText->getBoundsIn(&holder);
            area = QuadRect{std::min(area.left, tag.left), std::min(area.top, tag.top), std::max(area.right, tag.right),
                            std::max(area.bottom, tag.bottom)};
        }
        auto button = std::make_unique<GameButton>();
        Button* raw = button.get();
        raw->setName(String(kCompanionLink));
        // The holder owns the button once it has taken it. The plain pointer goes into
        // createdButtons_ and extraButton_ only in that case, because otherwise it would point to
        // a button that is gone.
        if (holder.setNamedInstance(kCompanionLink, std::move(button))) {
            const float x = raw->getX();
            const float y = raw->getY();
            // A hit rectangle counts from the button's own position while the area is in the
            // holder's units, so the position is taken off: an area from 100 to 260 with the
            // button at 100 becomes 0 to 160.
            raw->setHitRect(QuadRect{area.left - x, area.top - y, area.right - x, area.bottom - y}, false);
            raw->setListener(this);
            raw->setInteractive(true);
            createdButtons_.push_back(raw);
            extraButton_ = raw;
        }
    }
    // The reward stage shows them.
    for (const char* name : {kCompanionCaption, kCompanionText, kCompanionIdText, kCompanionSecondNameText}) {
        holder.setChildVisible(name, false);
    }
    if (extraButton_ != nullptr) {
        extraButton_->setVisible(false);
    }
}

void CompositePanel::fillHeader(MovieClip* header, const String& title) {
    if (header == nullptr) {
        return;
    }
    const int32_t outcome = outcomeIndex(fields_);
    // Showing a clip shows its whole subtree: the header (hidden with its children when the popup was made)
    // is shown before it is filled, so the children the fill hides stay hidden; it plays in once filled.
    const bool groupKind = fields_.category == 16 || fields_.category == 17;
    // With a bar limit below the value, and a player of the own side in the same group, the value
    // is split: 30 with a limit of 10 shows 20 in the main field and 10 at the side. A limit of 30
    // or more leaves it whole, as does a limit of 0 or less.
    const int32_t j5 = fields_.j[4];
    const int32_t bonus =
        groupKind && fields_.barLimit > 0 && fields_.barLimit < j5 && ownShares(fields_) ? fields_.barLimit : 0;
    header->setVisible(true);
    MovieClip* titleHolder = header->findMovieClip(kTitleHolder);
    for (MovieClip* part : {header->findMovieClip(kHeaderFrame), titleHolder}) {
        if (part != nullptr) {
            part->gotoAndStopAtLabel(kOutcomeLabels[outcome]);
        }
    }
    if (const String& kept = CompanionHolder::instance().text(); isDocumentsFile(kept)) {
        headerTexts_.emplace_back(kept, String());
    }
    if (fields_.eventRowId != -1) {
        eventBadge_ = createEventBadge(titleHolder, fields_.eventRowId, kEventBadgeFitInside);
    }
    if (titleHolder != nullptr) {
        if (TextField* text = titleHolder->findTextField(kTitleTexts[outcome])) {
            text->setTextFitted(title);
        }
        MovieClip* side = titleHolder->findMovieClip(kHeaderSide);
        if (side != nullptr) {
            side->setVisible(false);
        }
        if (showsValueSum()) {
            // Summed wide: the wire's values each fit an int, their sum need not.
            const int64_t sum = static_cast<int64_t>(fields_.valueChange) + fields_.j[3] - fields_.j[1] - fields_.j[2];
            titleHolder->setTextFieldText(
                kValueText, signedNumber(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX))));
        } else if (!groupKind) {
            titleHolder->setChildVisible(kValueBox, false);
        } else {
            titleHolder->setTextFieldText(kValueText, signedNumber(j5 - bonus));
            if (bonus > 0) {
                if (side != nullptr) {
                    side->setVisible(true);
                    side->setTextFieldText("caption", localized(String(kBonusKey)));
                    side->setTextFieldText(kValueText, signedNumber(bonus));
                }
            }
        }
        // Overwrites the value text that one of the branches above may have written, so it has to
        // come after them.
        if (fields_.flagB(7)) {
            titleHolder->setTextFieldText(kValueText, String::format("%d", static_cast<int>(fields_.extraValue)));
        }
        if (eventInfo_->isEventShown()) {
            fillEventHeader(*titleHolder);
        }
        if (companion_ != nullptr && fields_.category == 12) {
            fillCompanionHeader(*titleHolder);
        }
    }
    header->playLabelRange(kHeaderStartLabel, bonus > 0 && !showsValueSum() ? kHeaderBonusLabel : kHeaderEndLabel,
                           false);
}

namespace {

// The banner names of the layouts; they are the clip file's, and kinds never share a popup, so one name
// may serve two kinds.
constexpr CompositePanel::BannerPair kBannerPairs[7] = {
    {"banner_a_1", "banner_b_1"}, {"banner_a_2", "banner_b_2"}, {"banner_a_3", "banner_b_3"},
    {"banner_a_4", "banner_b_4"}, {"banner_a_5", "banner_b_5"}, {"banner_a_6", "banner_b_6"},
    {"banner_a_7", "banner_b_7"}};

// Also true for an empty list, which is why bannerPairFor asks separately whether there are
// players at all.
bool ownSideOnly(const ResultFields& f) {
    return std::none_of(f.players.begin(), f.players.end(), [](const ResultPlayer& p) { return p.isOpponent; });
}

// A place among the first four counts, and without an event row so does a gain at any place. Place
// 6 with a valueChange of 4 is positive with eventRowId -1 and not otherwise.
bool placedPositive(const ResultFields& f) {
    return f.eventRowId == -1 ? f.valueChange > 0 || f.result < 5 : f.result < 5;
}

// Whether a row counts as winning where the layout compares the result with the player's side.
bool sideWon(const ResultFields& f, const ResultPlayer& entry) { return f.result == (entry.isOpponent ? 1 : 0); }

} // namespace

// The two banners are found by name, so the pair must exist in the clip file. For kind 4 the index
// is made of two parts: two sides and a loss give 0 + 1, one side and a win give 2 + 0.
CompositePanel::BannerPair CompositePanel::bannerPairFor(const ResultFields& f, bool twoSides) {
    const bool first = isFirst(f);
    switch (f.battleKind) {
    case 2:
        return kBannerPairs[placedPositive(f) ? 0 : 1];
    case 3:
    case 6:
        return kBannerPairs[first ? 2 : 3];
    case 4:
        return kBannerPairs[(twoSides ? 0 : 2) + (first ? 0 : 1)];
    case 5:
        return kBannerPairs[isWin(f) ? 4 : 5];
    default:
        break;
    }
    // One to three players without an opponent take pairs 4 to 6 by their number, so two players
    // get banner_a_6 and banner_b_6. An empty list is kept out because it would give index 3, the
    // pair of a lost stage.
    if (ownSideOnly(f) && !f.players.empty() && f.players.size() <= 3) {
        return kBannerPairs[3 + static_cast<int32_t>(f.players.size())];
    }
    // The generic pair: the first banner by first, else by a near place; the second by first, low or other.
    const int32_t k = f.battleKind;
    const bool near = k == 5 ? f.result < 4 : k == 2 ? f.result <= 5 : f.result != 1;
    // The halves are chosen apart and may come from different pairs. For the kinds that get here,
    // result 0 gives banner_a_1 with banner_b_1, result 1 gives banner_a_3 with banner_b_2, and
    // result 2 gives banner_a_2 with banner_b_3.
    return {kBannerPairs[first ? 0 : near ? 1 : 2].a, kBannerPairs[first ? 0 : isLow(f) ? 1 : 2].b};
}

// An index into kOutcomeSounds. Kind 2 has a sound between first and lost: place 3 gives 2, while
// place 6 without a gain gives 1. Kind 5 knows no such middle and treats any win as a first.
int32_t CompositePanel::outcomeSoundFor(const ResultFields& f) {
    switch (f.battleKind) {
    case 2:
        return isFirst(f) ? 0 : placedPositive(f) ? 2 : 1;
    case 5:
        return isWin(f) ? 0 : 1;
    default:
        return isFirst(f) ? 0 : isLow(f) ? 1 : 2;
    }
}

void CompositePanel::resetBannerSlots(MovieClip* a, MovieClip* b) {
    for (MovieClip* banner : {a, b}) {
        if (banner == nullptr) {
            continue;
        }
        for (const char* pattern : {kOpponentPattern, kOwnPattern}) {
            for (int n = 1; n <= kBannerSlots; ++n) {
                banner->setChildVisibleByString(String::format(pattern, n), false);
            }
        }
        banner->setChildVisible(kAllyPattern, false);
    }
}

// Animations 2 and 3 belong to a winning row, 4 and 5 to a losing one. The action works on the
// viewport the row has when the stage is built.
std::unique_ptr<UiAction> CompositePanel::playRowModelAnimation(ResultPlayerRow& row, bool winning) {
    return std::make_unique<ModelAnimationAction>(row.modelViewport(), winning ? 2 : 4, winning ? 3 : 5);
}

// Sets bannerA_ and bannerB_, which makeRow gives to every row and the reward stage plays again,
// so a layout calls this before it makes rows.
void CompositePanel::showBanners() {
    const BannerPair pair = bannerPairFor(fields_, twoSides_);
    bannerA_ = findChild(pair.a);
    bannerB_ = findChild(pair.b);
    for (MovieClip* banner : {bannerA_, bannerB_}) {
        if (banner != nullptr) {
            banner->setVisible(true);
            banner->playLabelRange(kBannerStartLabel, kBannerEndLabel, false);
        }
    }
    // After the banners are shown and not before: showing a clip shows all its children, which
    // would bring back the slots hidden here. Slots that no player takes thus stay hidden.
    resetBannerSlots(bannerA_, bannerB_);
}

// The layouts use the returned row without testing it. That holds because addPlayerRow gives null
// only for a null row, and the one passed here has just been made. The badge is hidden until
// addMarkSteps brings it in for marked players.
ResultPlayerRow* CompositePanel::makeRow(int32_t slot, const ResultPlayer& entry, bool losing, const char* prefix) {
    ResultPlayerRow* row =
        addPlayerRow(std::make_unique<ResultPlayerRow>(*this, bannerA_, bannerB_, slot, entry, losing, String(prefix)));
    if (MovieClip* badge = row != nullptr ? row->badge() : nullptr) {
        badge->setVisible(false);
    }
    return row;
}

std::unique_ptr<ActionSet> CompositePanel::outcomeSet() {
    auto outcome = std::make_unique<ActionSet>();
    outcome->add(std::make_unique<SoundAction>(soundRow(kOutcomeSounds[outcomeSoundFor(fields_)])));
    return outcome;
}

// Puts the parts of every layout in the same order: the reveal sound, a pause, then the outcome
// with its sound and model animations. The continue button's fade is part of the outcome, after a
// delay of its own, so it does not wait for the models. The winner effect is asked for by kinds 2
// and 5 on a first place.
std::unique_ptr<ActionSequence> CompositePanel::revealSequence(std::unique_ptr<ActionSet> outcome, bool winnerEffect) {
    if (winnerEffect) {
        if (MovieClip* effect = this->winnerEffect()) {
            outcome->add(std::make_unique<SetVisibleAction>(effect, true));
            outcome->add(std::make_unique<ClipRangeAction>(effect));
        }
    }
    auto tail = std::make_unique<ActionSequence>();
    tail->add(std::make_unique<DelayAction>(kContinueFadeDelay));
    tail->add(continueFadeStep());
    outcome->add(std::move(tail));
    auto sequence = std::make_unique<ActionSequence>();
    auto reveal = std::make_unique<ActionSet>();
    reveal->add(std::make_unique<SoundAction>(soundRow(kRevealSound)));
    sequence->add(std::move(reveal));
    sequence->add(std::make_unique<DelayAction>(kRevealPause));
    sequence->add(std::move(outcome));
    return sequence;
}

// A marked player's badge takes the place of the rank, so one is shown as the other is hidden. The
// model celebrates even on the losing side; the layouts call this after adding their own
// animations, so the celebration comes later in the set.
void CompositePanel::addMarkSteps(ActionSet& outcome) {
    for (const auto& row : playerRows_) {
        if (!row->entry().marked) {
            continue;
        }
        MovieClip* badge = row->badge();
        if (badge != nullptr) {
            badge->setTextFieldText("text", localized(String(kMarkKey)));
        }
        outcome.add(std::make_unique<SetVisibleAction>(badge, true));
        outcome.add(std::make_unique<SetVisibleAction>(
            row->infoClip() != nullptr ? row->infoClip()->getChildByName(ResultPlayerRow::kRankChild) : nullptr,
            false));
        outcome.add(playRowModelAnimation(*row, true));
    }
}

std::unique_ptr<ActionSequence> CompositePanel::layoutKind2() {
    playerRows_.clear();
    showBanners();
    const bool positive = placedPositive(fields_);
    if (const ResultPlayer* own = fields_.ownPlayer()) {
        // Kind 2 shows the own player alone, in slot 3. Without an own entry no row is made and
        // the banners stand empty.
        makeRow(3, *own, fields_.result > 4, kOwnPattern);
    }
    auto outcome = outcomeSet();
    for (const auto& row : playerRows_) {
        // Place 6 with a gain and no event row gets here: too far back to celebrate, but not a
        // loss either. The same place without a gain plays the losing animation in the other
        // branch.
        if (positive && fields_.result >= 5) {
            // A place beyond the winners with a gain: the models stand in their first pose at once.
            if (ModelViewport* models = row->modelViewport()) {
                models->playAnimation(1, 0.0f);
            }
        } else {
            outcome->add(playRowModelAnimation(*row, fields_.result < 5));
        }
    }
    return revealSequence(std::move(outcome), isFirst(fields_));
}

std::unique_ptr<ActionSequence> CompositePanel::layoutKinds3And6() {
    playerRows_.clear();
    showBanners();
    const bool first = isFirst(fields_);
    int32_t next = 1;
    for (const ResultPlayer& entry : fields_.players) {
        // The own player stands in slot 3 whatever the order of the list, and the others take 1, 2
        // and so on. All rows win or lose together, since the result belongs to the whole team.
        ResultPlayerRow* row = makeRow(entry.isOwn ? 3 : next++, entry, !first, kOwnPattern);
        if (MovieClip* clip = row->mainClip()) {
            clip->setX(clip->getX() + kStageRowShift);
        }
        if (ModelViewportDisplay* view = row->viewportDisplay()) {
            view->setScale(kStageRowScale);
        }
    }
    auto outcome = outcomeSet();
    for (const auto& row : playerRows_) {
        outcome->add(playRowModelAnimation(*row, first));
    }
    return revealSequence(std::move(outcome), false);
}

std::unique_ptr<ActionSequence> CompositePanel::layoutKind4() {
    playerRows_.clear();
    showBanners();
    const bool first = isFirst(fields_);
    // With two sides the opponents take the numbered slots from 1 up. Otherwise the own side does:
    // the own player in 3, the first mate in 2, and the second, when v has reached 3, in 1 so as
    // not to meet the own player.
    int32_t v = twoSides_ ? 1 : 2;
    for (const ResultPlayer& entry : fields_.players) {
        const bool counting = twoSides_ ? entry.isOpponent : !entry.isOpponent;
        const int32_t slot = entry.isOwn ? 3 : (!twoSides_ && v == 3 ? 1 : v);
        if (counting && !entry.isOwn) {
            ++v;
        }
        // The side that does not fill the numbered slots stands in the single place named by
        // kAllyPattern: the own side when there are two sides, an opponent when there are not.
        const char* prefix = entry.isOpponent != twoSides_ ? kAllyPattern : twoSides_ ? kOpponentPattern : kOwnPattern;
        ResultPlayerRow* row = makeRow(slot, entry, !first, prefix);
        // The comparison comes out the same in both cases: opponents lean by -kModelLean, the own
        // side by kModelLean.
        row->setModelProperty(counting == twoSides_ ? -kModelLean : kModelLean);
    }
    auto outcome = outcomeSet();
    for (const auto& row : playerRows_) {
        outcome->add(playRowModelAnimation(*row, sideWon(fields_, row->entry())));
    }
    addMarkSteps(*outcome);
    return revealSequence(std::move(outcome), false);
}

std::unique_ptr<ActionSequence> CompositePanel::layoutKind5() {
    playerRows_.clear();
    showBanners();
    for (const ResultPlayer& entry : fields_.players) {
        if (!entry.isOpponent) {
            makeRow(0, entry, fields_.result > 2, entry.isOwn ? kOwnPattern : kMatePattern);
        }
    }
    auto outcome = outcomeSet();
    // Leaves out one case: place 3 or later that still counts as a win through its gain, such as
    // place 4 with a change of 2 and no event row. Those models get no animation from here.
    if (fields_.result < 3 || isLoss(fields_)) {
        for (const auto& row : playerRows_) {
            outcome->add(playRowModelAnimation(*row, isWin(fields_)));
        }
    }
    return revealSequence(std::move(outcome), isFirst(fields_));
}

std::unique_ptr<ActionSequence> CompositePanel::layoutDefault() {
    playerRows_.clear();
    showBanners();
    const bool first = isFirst(fields_);
    const bool kind7 = fields_.battleKind == 7;
    const bool hasOwn = fields_.ownPlayer() != nullptr;
    int32_t nextOpponent = 1;
    int32_t nextOwnSide = 1;
    bool ownSlotTaken = false;
    for (const ResultPlayer& entry : fields_.players) {
        const char* prefix = entry.isOpponent ? kOpponentPattern : kOwnPattern;
        const float lean = entry.isOpponent ? -kModelLean : kModelLean;
        if (kind7) {
            // In kind 7 each entry stands for a whole side, so one player fills all three slots of
            // it.
            for (int32_t slot = 1; slot <= 3; ++slot) {
                makeRow(slot, entry, !first, prefix)->setModelProperty(lean);
            }
        } else {
            int32_t slot = 0;
            if (entry.isOpponent) {
                slot = nextOpponent++;
            } else if (entry.isOwn || (!hasOwn && !ownSlotTaken)) {
                slot = 3;
                ownSlotTaken = true;
            } else {
                slot = nextOwnSide++;
            }
            makeRow(slot, entry, !first, prefix)->setModelProperty(lean);
        }
        // The side's name holder: kind 7 names the side's player, the others have none.
        if (bannerB_ != nullptr) {
            // Looked up again for every entry. Once the holder of a side has been removed, further
            // players of that side find none and pass by.
            if (MovieClip* holder = bannerB_->findMovieClip(kNameHolders[entry.isOpponent ? 1 : 0])) {
                if (kind7) {
                    // The name may be a key for a text instead of a name to show as it stands;
                    // then the text is looked up by a key built from it.
                    const String name =
                        isNameKey(entry.name)
                            ? String(localized(String::format(kNameKeyPattern, entry.name.c_str())))
                            : entry.name;
                    holder->setTextFieldText(kNameHolderText, name);
                } else {
                    bannerB_->removeChildInstance(holder); // the banner's own instance: it goes
                }
            }
        }
    }
    auto outcome = outcomeSet();
    for (const auto& row : playerRows_) {
        outcome->add(playRowModelAnimation(*row, sideWon(fields_, row->entry())));
    }
    addMarkSteps(*outcome);
    auto marks = std::make_unique<ActionSequence>();
    marks->add(std::make_unique<DelayAction>(kMarkPause));
    if (kind7) {
        for (const auto& row : playerRows_) {
            row->addLevelUpSteps(*marks);
        }
    }
    outcome->add(std::move(marks));
    return revealSequence(std::move(outcome), false);
}

// Adds steps to the sequence in the order they play: banners, the event's reward, the companion's
// texts, then the own character's turn and celebration. The marker's replay and the hiding of the
// details button happen at once, while the stage is being built.
void CompositePanel::addRewardOpening(ActionSequence& sequence) {
    // The result's marker plays its banner range again, at once.
    if (const char* name = kMarkerNames[resultMarker()]; name != nullptr) {
        if (MovieClip* marker = findChild(name)) {
            marker->playLabelRange(kBannerStartLabel, kBannerEndLabel, false);
        }
    }
    // The banners play their range; an event still short of its target waits for the first and then
    // brings its reward in.
    const bool needsReward = eventInfo_->eventIncomplete();
    auto banners = std::make_unique<ActionSet>();
    for (MovieClip* banner : {bannerA_, bannerB_}) {
        if (banner != nullptr) {
            auto range = std::make_unique<ClipRangeAction>(banner);
            range->setStartLabel(String(kBannerStartLabel));
            range->setEndLabel(String(kBannerEndLabel));
            range->setWaitForEnd(banner == bannerA_ && needsReward);
            banners->add(std::move(range));
        }
    }
    sequence.add(std::move(banners));
    if (needsReward && eventReward_ != nullptr) {
        eventReward_->addShowActions(sequence);
    }
    // The companion's texts the header filled and hid fade in.
    const int32_t h = headerFor(fields_, companion_ != nullptr && fields_.category == 12);
    MovieClip* header = findChild(String::format("header_holder_%d", static_cast<int>(h)));
    if (companion_ != nullptr && fields_.category == 12 && header != nullptr) {
        if (MovieClip* holder = header->findMovieClip(kTitleHolder)) {
            auto fades = std::make_unique<ActionSet>();
            if (DisplayObject* link = holder->getChildByName(kCompanionLink)) {
                fades->add(std::make_unique<FadeInAction>(kSlotFadeTime, link));
            }
            for (const char* name : {kCompanionCaption, kCompanionText, kCompanionIdText, kCompanionSecondNameText}) {
                if (TextField* text = holder->findTextField(name)) {
                    fades->add(std::make_unique<FadeInAction>(kSlotFadeTime, text));
                }
            }
            sequence.add(std::move(fades));
        }
    }
    // The rewards have no details to toggle.
    if (detailsButton_ != nullptr) {
        detailsButton_->setVisible(false);
        // Switched off as well as hidden. Otherwise the rows would stay in details mode with no
        // button left to end it, and onButtonPressed would go on taking presses on their details
        // buttons.
        detailsMode_ = false;
        showDetailsMode();
    }
    // The own character turns to the player (animation 1, its lean eased back to 0), then celebrates a
    // first place.
    ModelViewport* own = nullptr;
    for (const auto& row : playerRows_) {
        if (row->entry().isOwn) {
            own = row->modelViewport();
            break;
        }
    }
    auto opening = std::make_unique<ActionSet>();
    opening->add(std::make_unique<SoundAction>(soundRow(kRewardOpeningSound)));
    if (own != nullptr) {
        opening->add(std::make_unique<ModelAnimationAction>(own, kOpeningAnimation, -1));
        opening->add(std::make_unique<ModelPropertyTween>(own, 0.0f, kOpeningLeanTime));
    }
    sequence.add(std::move(opening));
    if (!isFirst(fields_)) {
        sequence.add(std::make_unique<DelayAction>(kOutcomePause));
    } else {
        if (own != nullptr) {
            sequence.add(std::make_unique<ModelAnimationAction>(own, kCelebrateAnimation, kCelebrateNext));
        }
        sequence.add(std::make_unique<DelayAction>(kCelebratePause));
    }
}

// The same mapping as tierBarFrame, but a clip without frames is treated as having one, so the
// answer is 0 for it. With 41 frames, 500 gives 40 * 500 / 1000 = 20.
int32_t CompositePanel::perMilleFrame(int32_t frames, int32_t perMille) {
    const int32_t last = std::max(frames - 1, 0);
    const int64_t frame = static_cast<int64_t>(last) * perMille / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, last));
}

// Fades in the event's parts that fillEventHeader filled and hid, then runs the bars from the old
// level to the new one. Any part may be missing, so each use tests for null.
void CompositePanel::addEventStrip(ActionSequence& sequence, MovieClip* header) {
    if (!eventInfo_->isEventShown() || header == nullptr) {
        return;
    }
    MovieClip* strip = header->findMovieClip(kTitleHolder);
    if (strip == nullptr) {
        return;
    }
    MovieClip* parts[7] = {};
    for (int i = 0; i < 7; ++i) {
        parts[i] = strip->findMovieClip(kStripParts[i]);
    }
    const ResultEventInfo& info = *eventInfo_;
    const bool noLoss = info.losses() < 1;
    const bool lastChance = info.lastLossToCome();
    MovieClip* noteHolder = strip->findMovieClip(kStripNoteHolder);
    if (noteHolder != nullptr) {
        noteHolder->play();
        noteHolder->setVisible(false);
        if (MovieClip* note = noteHolder->findMovieClip(kStripNote)) {
            note->setTextFieldText(kStripNoteText, noLoss       ? localized(String(kStripNoLossKey))
                                                   : lastChance ? localized(String(kStripLastChanceKey))
                                                                : String());
        }
    }
    if (parts[kStripLossMarker] != nullptr) {
        parts[kStripLossMarker]->gotoAndStop(0);
    }
    const ResultEventInfo::LevelRange range = info.levelRange();
    const auto fadeIn = [](ActionSet& set, MovieClip* target) {
        if (target != nullptr) {
            set.add(std::make_unique<FadeInAction>(kStripFade, target));
        }
    };
    auto shown = std::make_unique<ActionSet>();
    fadeIn(*shown, parts[kStripFrame]);
    if (eventIconShown_) {
        auto bars = std::make_unique<ActionSet>();
        fadeIn(*bars, parts[kStripBarA]);
        fadeIn(*bars, parts[kStripBarB]);
        if (noLoss || lastChance) {
            fadeIn(*bars, parts[kStripLossMarker]);
            fadeIn(*bars, noteHolder);
        }
        shown->add(std::move(bars));
        if (range.start < range.split) {
            fadeIn(*shown, parts[kStripProgress]);
        }
        fadeIn(*shown, parts[kStripGain]);
    }
    sequence.add(std::move(shown));
    // Without a tier icon only the frame fades in; the bars have nothing to show.
    if (!eventIconShown_) {
        return;
    }
    const auto run = [&sequence](MovieClip* clip, int32_t from, int32_t to) {
        if (clip == nullptr) {
            return;
        }
        auto action = std::make_unique<ClipRangeAction>(clip);
        action->setStartFrame(perMilleFrame(clip->getFrameCount(), from));
        action->setEndFrame(perMilleFrame(clip->getFrameCount(), to));
        action->setReverse(true);
        sequence.add(std::move(action));
    };
    // The range is in thousandths and is played in two legs. With start 200, split 500, current
    // 400 and clips of 101 frames, bar A runs from frame 20 to 50 and, after a pause, the loss
    // marker from 50 to 40.
    run(parts[kStripBarA], range.start, range.split);
    sequence.add(std::make_unique<DelayAction>(kStripPause));
    run(parts[kStripLossMarker], range.split, range.current);
}

// The steps play in the order they are added here: opening, event strip, value lines, count line,
// card track and tallies. hideValueLines gets no sequence, so it acts while the stage is built and
// the lines are gone before the opening plays.
std::unique_ptr<ActionSequence> CompositePanel::buildRewardStage() {
    auto sequence = std::make_unique<ActionSequence>();
    addRewardOpening(*sequence);
    addEventStrip(*sequence, findChild(String::format(
                                 "header_holder_%d",
                                 static_cast<int>(headerFor(fields_, companion_ != nullptr && fields_.category == 12)))));
    rewardStage_->hideValueLines();
    rewardStage_->addValueLines(*sequence);
    rewardStage_->addCountLine(*sequence);
    rewardStage_->addCardTrack(*sequence);
    rewardStage_->addTallies(*sequence, rewardStage_->titleKey());
    return sequence;
}

void CompositePanel::showPageBar() {
    ++pageBarRefreshes_;
    // A page button shows only where there is a page to turn to; from two pages on the bar shows, stands
    // by the holders the page uses, names the page and counts the lines. The bar shows first: showing it
    // shows the buttons it holds.
    const int32_t pages = pageCount();
    if (pages >= 2 && pageBar_ != nullptr) {
        pageBar_->setVisible(true);
    }
    if (nextPageButton_ != nullptr) {
        nextPageButton_->setVisible(isPageValid(page_ + 1));
    }
    if (previousPageButton_ != nullptr) {
        previousPageButton_->setVisible(isPageValid(page_ - 1));
    }
    if (pages < 2 || pageBar_ == nullptr) {
        return;
    }
    const MovieClip* last = rewardHolder(3);
    const MovieClip* first = rewardHolder(linesPerPage());
    if (last != nullptr && first != nullptr) {
        // Moves the bar by the distance between the lowest holder and the holder numbered like the
        // page size. With holders at 100, 160 and 220, two lines a page give 220 - 160 = 60, and
        // three give 0.
        pageBar_->setY(last->getY() - first->getY());
    }
    MovieClip* bar = pageBar_->getClip();
    if (bar == nullptr) {
        return;
    }
    bar->setTextFieldText("page_text",
                          String::format(kPageTextPattern, static_cast<int>(pages + page_), static_cast<int>(pages)));
    const auto count = [bar](const char* field, const char* key, int32_t n) {
        const String text(localized(String(key)));
        bar->setTextFieldTextFitted(field, text.replace(String(kLineCountToken),
                                                        String::format(kLineCountPattern, static_cast<int>(n))));
    };
    count(kCompletedText, kCompletedKey, rewardLines_->completedCount());
    count(kIncompleteText, kIncompleteKey, rewardLines_->incompleteCount());
}

void showEventRewardLine(ResultRewardList& lines, ResultRewardLine& line, MovieClip& holder) {
    if (line.eventItem() == nullptr) {
        return;
    }
    // One view per holder: the lines of other pages that stood in it let theirs go (they no longer write
    // into it); a line whose view is still the holder's keeps it.
    for (int32_t i = 0; i < lines.lineCount(); ++i) {
        ResultRewardLine* other = lines.mutableLine(i);
        if (other != &line && other->lineCard() != nullptr && other->lineCard()->clip() == &holder) {
            other->setLineCard(nullptr);
        }
    }
    if (line.lineCard() != nullptr && line.lineCard()->clip() == &holder) {
        return;
    }
    line.setLineCard(RewardItemView::create(&line.eventItem()->reward, CompositePanel::kEventLineLayout, &holder));
}

// Null when the holder cannot take a badge; addShownItem passes over a null item, so the caller
// need not test.
std::unique_ptr<DisplayObject> createItemBadge(MovieClip& holder, const GameData* row) {
    std::unique_ptr<ItemBadge> badge = ItemBadge::create(&holder);
    if (badge != nullptr) {
        badge->setItem(row, nullptr);
    }
    return badge;
}

void CompositePanel::showRewardLine(int32_t position, int32_t offset) {
    const int32_t perPage = linesPerPage();
    // Pages shorter than three lines use the lower holders: with two lines, positions 1 and 2 go
    // to holders 2 and 3. Position 3 then gives holder 4, which is not there, and ends at the test
    // below.
    const int32_t n = position + 3 - perPage;
    if (MovieClip* holder = rewardHolder(n)) {
        holder->setVisible(false);
    }
    if (n >= 1 && n <= static_cast<int32_t>(extraRows_.size())) {
        extraRows_[static_cast<size_t>(n) - 1]->setVisible(false);
    }
    const int64_t index = static_cast<int64_t>(offset) - perPage + rewardLines_->lineCount() + 2;
    const ResultRewardLine* line =
        index >= 0 && index < rewardLines_->lineCount() ? rewardLines_->line(static_cast<int32_t>(index)) : nullptr;
    // Tested after the holders were hidden, so a position without a line on this page does not
    // keep the one from the page before.
    if (line == nullptr || position > perPage) {
        return;
    }
    MovieClip* holder = line->eventItem() != nullptr ? extraRow(n) : rewardHolder(n);
    if (holder == nullptr) {
        return;
    }
    holder->setVisible(true);
    // The bar and the value at the line's value at once (the action is not kept).
    String format;
    // The key is used as the bar's format only if looking it up gives something other than the key
    // itself.
    if (line->eventItem() != nullptr && line->eventItem()->kind == 2 && String(localized(String(kEventValueKey))) != String(kEventValueKey)) {
        format = String(kEventValueKey);
    }
    ProgressBar(holder->findMovieClip(kLineBar), holder->findTextField(kLineValueText), line->shownValue(), 0,
                line->goal(), format, String(), 0.0f, 0, nullptr, nullptr, progress_bar::kShowNow, nullptr, String());
    if (MovieClip* mark = holder->findMovieClip(kLineCompleteMark)) {
        mark->setVisible(line->isComplete());
        mark->gotoAndStop(mark->getFrameCount() - 1);
    }
    if (MovieClip* fresh = holder->findMovieClip(kLineNewChild)) {
        const bool shown = line->itemA() != nullptr && line->itemA()->isNew;
        fresh->setVisible(shown);
        if (shown) {
            fresh->setTextFieldText(kLineNewKey, localized(String(kLineNewKey)));
        }
    }
    if (TextField* unlock = holder->findTextField(kLineUnlockText)) {
        const bool shown = line->itemB() != nullptr && line->unlockFlag();
        unlock->setVisible(shown);
        if (shown) {
            unlock->setText(localized(String(kLineUnlockKey)));
        }
    }
    for (const char* hidden : kLineHidden) {
        holder->setChildVisible(hidden, false);
    }
    if (line->itemA() != nullptr || line->itemB() != nullptr) {
        for (const char* hidden : kLineCardHidden) {
            holder->setChildVisible(hidden, false);
        }
        // Item A comes before item B when a line has both. The badge is kept in rowBadges_ until
        // the page is drawn again.
        addShownItem(createItemBadge(*holder, (line->itemA() != nullptr ? line->itemA() : line->itemB())->row));
        const int32_t gain = line->gain();
        // An empty text is written when there is no gain, because the holder is used again from
        // page to page and would otherwise keep an old number.
        holder->setTextFieldTextFitted(kLineGainText, gain < 1 ? String() : String::format(kSignedPattern, static_cast<int>(gain)));
        if (line->itemB() != nullptr) {
            holder->setChildVisible(kLineExtraMarker, true);
        }
    } else {
        showEventRewardLine(*rewardLines_, *rewardLines_->mutableLine(static_cast<int32_t>(index)), *holder);
    }
    holder->setChildVisible(kLineLastHidden, false);
}

// The page size enters the holder numbers, the line index, the page count and the test for valid
// pages, so it has to stay the same between them. All of its inputs come from fields_.
int32_t CompositePanel::linesPerPage() const {
    const int32_t kind = fields_.battleKind;
    if (kind == 3 || kind == 4 || kind == 6 || fields_.eventRowId == -1) {
        return 3;
    }
    return fields_.singleLinePages ? 1 : 2;
}

// Rounds up, so 7 lines at three a page make (7 + 2) / 3 = 3 pages. No lines still count as one
// page, which keeps the page bar hidden.
int32_t CompositePanel::pageCount() const {
    const int32_t perPage = linesPerPage();
    const int32_t lines = rewardLines_->lineCount();
    return std::max(1, (lines + perPage - 1) / perPage);
}

// Pages run downwards from 0, the one with the last lines. With 7 lines at three a page, -2 is
// valid because 6 < 7, and -3 is not because 9 is more. With no lines not even page 0 is valid.
bool CompositePanel::isPageValid(int32_t page) const {
    return page <= 0 && static_cast<int64_t>(-page) * linesPerPage() < rewardLines_->lineCount();
}

// The old badges are dropped before new ones are made for the same holders. All three positions
// are gone through whatever the page size, since showRewardLine also hides what an earlier page
// left behind.
void CompositePanel::refreshRewardPage() {
    rowBadges_.clear();
    const int32_t b = linesPerPage() * page_;
    for (int32_t position = 1; position <= 3; ++position) {
        showRewardLine(position, b - 3 + position);
    }
    showPageBar();
}

// A step of 1 goes towards page 0 and the end of the list, -1 back to its beginning. A step off
// either end changes nothing.
void CompositePanel::turnPage(int32_t step) {
    if (!isPageValid(page_ + step)) {
        return;
    }
    page_ += step;
    refreshRewardPage();
}

// One handler for all popups, empty until something is assigned through this reference.
// onActionsPanelPressed tests it before the call and closes the panel either way.
CompositePanel::PlayerActionsHandler& CompositePanel::playerActionsHandler() {
    static PlayerActionsHandler handler;
    return handler;
}

String CompositePanel::companionName(const Message& companion) {
    const auto* catalogued = dynamic_cast<const CatalogueMessage*>(&companion);
    if (catalogued == nullptr || catalogued->fields().indexOf(kCompanionName) < 0) {
        return String();
    }
    return catalogued->fields().at(kCompanionName).text;
}

namespace {
// Read when the companion's header is filled. A change after that does not add or remove the link
// of a popup whose header is already there.
bool& companionLinksSetting() {
    static bool on = true;
    return on;
}
} // namespace

void CompositePanel::setCompanionLinks(bool on) { companionLinksSetting() = on; }

bool CompositePanel::companionLinks() { return companionLinksSetting(); }

void CompositePanel::openPlayerActions() {
    MovieClip* clip = getClip();
    if (companion_ == nullptr || extraButton_ == nullptr || clip == nullptr) {
        return;
    }
    const QuadRect bounds = extraButton_->getStageBounds();
    float x = 0.0f;
    float y = 0.0f;
    // The button's bounds are in stage units while the panel is placed on the popup's clip, so the
    // point is converted first. The offset is added before that and is therefore in stage units as
    // well.
    clip->globalToLocal(bounds.left + kActionsPanelOffset, bounds.top, x, y);
    panelSet_->showForEntry(LongId(), *extraButton_, false, false, x, y);
}

void CompositePanel::onActionsPanelPressed() {
    if (companion_ != nullptr) {
        const String name = companionName(*companion_);
        const auto* catalogued = dynamic_cast<const CatalogueMessage*>(companion_.get());
        if (!name.isEmpty() && catalogued != nullptr && playerActionsHandler()) {
            const LongId id = catalogued->fields().indexOf(kCompanionPlayerId) >= 0
                                  ? catalogued->fields().at(kCompanionPlayerId).id
                                  : LongId();
            playerActionsHandler()(id, name, fields_.battleIdA, fields_.battleIdB);
        }
    }
    panelSet_->close();
}

void CompositePanel::addShownItem(std::unique_ptr<DisplayObject> item) {
    if (item != nullptr) {
        rowBadges_.push_back(std::move(item));
    }
}

// Does nothing to a button that is already visible, so update() can call it every frame. The alpha
// is set because the button may have been left faint by a fade that did not finish.
void CompositePanel::showContinue() {
    if (continueButton_ != nullptr && !continueButton_->isVisible()) {
        continueButton_->setVisible(true);
        continueButton_->setAlpha(1.0f);
    }
}

void CompositePanel::onButtonPressed(Button& button) {
    ListUpdateState& watch = ListUpdateState::instance();
    // Pressing a button before the list was asked for ends the list update. This comes first
    // because the branches below test for it, by way of the stages and the details toggle, and
    // should see it as over.
    if (watch.active && !listUpdateHandled_) {
        watch.clear();
    }
    if (&button == continueButton_) {
        advanceStage(true);
    } else if (&button == offerButton_) {
        onOfferPressed();
    } else if (&button == leaveButtonA_ || &button == leaveButtonB_) {
        leave(&button == leaveButtonA_);
    } else if (&button == previousPageButton_ || &button == nextPageButton_) {
        turnPage(&button == nextPageButton_ ? 1 : -1);
    } else if (&button == extraButton_) {
        openPlayerActions();
    } else if (panelSet_ != nullptr && &button == panelSet_->getPanel(kActionsPanel)) {
        onActionsPanelPressed();
    } else if (&button == detailsButton_) {
        // Tested again at the press, since the conditions may have changed after the button was
        // shown.
        if (isDetailsToggleAllowed()) {
            detailsMode_ = !detailsMode_;
            showDetailsMode();
        }
    } else if (ResultPlayerRow* row = detailsMode_ ? rowOfDetailsButton(button) : nullptr) {
        openConfirmPopup(*row);
    } else {
        BattleResultPopup::onButtonPressed(button);
    }
}

bool CompositePanel::offerRefused() const {
    return isOfferBlocked() || fields_.category == 16 || fields_.category == 17;
}

MovieClip* CompositePanel::slot(int32_t index) const {
    return index >= 0 && index < kSlotCount ? slots_[index] : nullptr;
}

void CompositePanel::moveSlotTo(int32_t index, const char* label) {
    if (MovieClip* s = slot(index)) {
        s->gotoAndStopAtLabel(label);
    }
}

RowClipSprite* CompositePanel::slotPart(int32_t index, int32_t p) const {
    if (index < 0 || index >= kSlotCount) {
        return nullptr;
    }
    switch (p) {
    case 0:
        return slotPartsA_[index];
    case 1:
        return slotPartsB_[index];
    case 2:
        return slotPartsC_[index];
    default:
        return nullptr;
    }
}

void CompositePanel::placeSlotEntry(int32_t index, const ResultPlayer& entry, int32_t) {
    if (index < 0 || index >= kSlotCount) {
        return;
    }
    // An id of 0 means no character, and the row search then falls back to the generic row of its
    // kind.
    const GameData* character =
        entry.firstCharacterId != 0 ? DataTables::getRowByGlobalIdOfTable(entry.firstCharacterId, 16) : nullptr;
    const Table52Data* look = findTable52RowForCharacter(kSlotLookKind, character);
    const Table52Data* stand = findTable52RowForCharacter(kSlotStandKind, character);
    // Each clip starts in its shown state; the slot's named instance holds it from then on.
    RowClipSprite** held[3] = {&slotPartsA_[index], &slotPartsB_[index], &slotPartsC_[index]};
    const Table52Data* rows[3] = {look, look, stand};
    for (int p = 0; p < 3; ++p) {
        // The plain pointer is taken before the part is handed over, and kept only if the slot
        // took it. update() steps these pointers every frame, so a part that found no place must
        // leave null behind.
        std::unique_ptr<RowClipSprite> part = RowClipSprite::create(rows[p]);
        RowClipSprite* shown = part.get();
        MovieClip* s = slot(index);
        *held[p] = s != nullptr && part != nullptr && s->setNamedInstance(kSlotPartNames[p], std::move(part)) ? shown
                                                                                                             : nullptr;
    }
    slotFilled_[index] = true;
    moveSlotTo(index, kPlacedLabel);
    // More than a statistic: a count of 1 means the player is alone, which hides the middle slot
    // and opens the offer's popup without a delay, and a count of 2 moves the slots in the
    // constructor.
    ++placedCount_;
}

void CompositePanel::playSlotAccept(int32_t index) {
    if (RowClipSprite* second = slotPart(index, 1); second != nullptr && second->parts() != nullptr) {
        second->parts()->play(PartsAnimator::kPlayedDirectly, false, kSlotAcceptDelay);
    }
}

void CompositePanel::onOfferPressed() {
    if (offerRefused() || offer_ == nullptr || offerSent_) {
        return;
    }
    const int32_t answer = offer_->state == 0 ? 1 : 0;
    sendCatalogueMessage(kOfferAnswerType, [answer](FieldRecord& fields) { fields.setNumber("flag", answer); });
    if (placedCount_ != 1 && offerClip_ != nullptr) {
        offerClip_->gotoAndStop(1);
    }
    if (offerButton_ != nullptr) {
        offerButton_->setInteractive(false);
    }
    // Stays disabled until applyOffer sees the offer in state 3, so the player waits for the
    // outcome after answering.
    if (continueButton_ != nullptr) {
        continueButton_->setEnabled(false);
    }
    playSlotAccept(1);
    moveSlotTo(1, kAcceptedLabel);
    advanceStage(false);
    offerSent_ = true;
}

void CompositePanel::setOffer(std::unique_ptr<ResultOffer> offer) {
    // The old offer goes even when the new one is refused or null, so a refused update leaves no
    // offer at all.
    offer_.reset();
    if (offerRefused() || offer == nullptr) {
        return;
    }
    offer_ = std::move(offer);
    applyOffer();
    // The offer counts in milliseconds and the countdown in seconds: 90000 becomes 90, from which
    // update() takes the frame time.
    offerTime_ = static_cast<float>(offer_->remainingMs) / 1000.0f;
}

void CompositePanel::takeOfferUpdate(const FieldRecord& offer) {
    setOffer(std::make_unique<ResultOffer>(readResultOffer(offer)));
}

// State 3 ends the waiting: the slots and the offer button start to slide, and the continue button
// works again. State 2 leads to the follow-up popup, at once for a player alone in the slots,
// otherwise after a delay so that the others' answers can be seen first.
void CompositePanel::applyOffer() {
    if (offer_ == nullptr) {
        return;
    }
    if (offer_->state == 3) {
        sliding_ = true;
        if (offerButton_ != nullptr) {
            offerButton_->setEnabled(false);
        }
        if (continueButton_ != nullptr) {
            continueButton_->setEnabled(true);
        }
    } else if (offer_->state == 2) {
        if (placedCount_ == 1) {
            openOfferPopup();
            return;
        }
        offerPopupPending_ = true;
    }
    // The slots are given out by the same rule as in the constructor: the first other player of
    // the own side is 0, the second 2. If the two differed, an answer would show on the wrong
    // player.
    int32_t others = 0;
    for (const ResultPlayer& entry : fields_.players) {
        if (entry.isOwn || entry.isOpponent || others >= 2) {
            continue;
        }
        const int32_t index = others == 0 ? 0 : 2;
        showOfferState(index, entry, index);
        ++others;
    }
    refreshOfferCountdown();
}

// Accepted is tested before declined, and a player in neither list, or without an id, is shown as
// waiting. Accepting and waiting start the fade that fadeSlots then applies to all filled slots; a
// declined answer does not start it by itself.
void CompositePanel::showOfferState(int32_t index, const ResultPlayer& entry, int32_t) {
    const auto holds = [&entry](const std::vector<LongId>& ids) {
        return entry.hasPlayerId && std::find(ids.begin(), ids.end(), entry.playerId) != ids.end();
    };
    if (holds(offer_->accepted)) {
        moveSlotTo(index, kAcceptedLabel);
        playSlotAccept(index);
        fadingSlots_ = true;
    } else if (holds(offer_->declined)) {
        moveSlotTo(index, kDeclinedLabel);
    } else {
        moveSlotTo(index, kWaitingLabel);
        fadingSlots_ = true;
    }
}

// The panel closes even when there is no popup manager or no maker, in which case nothing follows
// it. The offer is read after the close for the number of players who accepted.
void CompositePanel::openOfferPopup() {
    close();
    ++offerPopupsOpened_;
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || !offerResultPopupMaker()) {
        return;
    }
    const int32_t accepted = offer_ != nullptr ? static_cast<int32_t>(offer_->accepted.size()) : 0;
    if (std::unique_ptr<Popup> popup = offerResultPopupMaker()(1, 1, accepted, placedCount_, 0)) {
        popups->showPopup(std::move(popup), false, true);
    }
}

CompositePanel::OfferResultPopupMaker& CompositePanel::offerResultPopupMaker() {
    static OfferResultPopupMaker maker;
    return maker;
}

void CompositePanel::refreshOfferCountdown() {
    if (offer_ != nullptr && offer_->state == 3) {
        return; // an answered offer's countdown stays as it is
    }
    TextField* text = offerClip_ != nullptr ? offerClip_->findTextField(kOfferCountdownText) : nullptr;
    if (text == nullptr) {
        return;
    }
    // Hidden first and shown again only with time left, so the text goes away by itself when the
    // countdown runs out. The seconds are cut to whole ones: 90.7 counts as 90.
    text->setVisible(false);
    if (offer_ != nullptr && offer_->remainingMs > 0 && offerTime_ > 0.0f) {
        const String time = formatTimeSpan(static_cast<int>(offerTime_), 1, 0);
        text->setText(localized(String(kOfferTimeKey)).replace(String(kOfferTimeToken), time));
        text->setVisible(true);
    }
}

void CompositePanel::advanceSlide(float dt) {
    // Waits until the reward stage has played to its end, so the slots do not move under a running
    // animation.
    if (!sliding_ || stage_ != kRewardStage || stageAnimation_ != nullptr) {
        return;
    }
    slideTime_ = std::min(slideTime_ + dt, kSlideEnd);
    // The step grows with the time slid so far, up to kSlideEnd, so the movement starts slowly. A
    // time still below 0 gives a step of 0.
    const float step = std::max(slideTime_, 0.0f) * kSlideStep;
    if (slotsHolder_ != nullptr) {
        slotsHolder_->setY(slotsHolder_->getY() + step);
    }
    if (offerButton_ != nullptr) {
        offerButton_->setY(offerButton_->getY() + step);
    }
}

void CompositePanel::fadeSlots(float dt) {
    if (!fadingSlots_) {
        return;
    }
    // Time counts double here, so the fade is done after half of kSlotFadeTime. Taking the larger
    // of the two alphas below means that a slot already brighter is not dimmed again.
    slotFadeElapsed_ += 2.0f * dt;
    const float target = std::min(slotFadeElapsed_ / kSlotFadeTime, 1.0f);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (slots_[i] == nullptr || !slotFilled_[i]) {
            continue;
        }
        const float current = slots_[i]->isVisible() ? slots_[i]->getAlpha() : 0.0f;
        slots_[i]->setVisible(true);
        slots_[i]->setAlpha(std::max(current, target));
    }
}

// Asked both when the button is shown and when it is pressed. The result's own permission is not
// enough: a list update, a held battle, flag 6 or a timed event each rule the details out.
bool CompositePanel::isDetailsToggleAllowed() const {
    if (listUpdateActive() || modeKindHoldsBattle() || fields_.flagB(6) || eventInfo_->isTimedEvent()) {
        return false;
    }
    return fields_.detailsAllowed;
}

// Brings the button's frame and all rows in line with detailsMode_. It can run before there are
// rows, as in the constructor; rows made later get the mode in addPlayerRow.
void CompositePanel::showDetailsMode() {
    if (detailsClip_ != nullptr) {
        detailsClip_->gotoAndStopAtLabel(detailsMode_ ? kDetailsOnLabel : kDetailsOffLabel);
    }
    for (const auto& row : playerRows_) {
        row->applyDetailsMode(detailsMode_);
    }
}

ResultPlayerRow* CompositePanel::rowOfDetailsButton(const Button& button) const {
    for (const auto& row : playerRows_) {
        if (row->detailsButton() == &button) {
            return row.get();
        }
    }
    return nullptr;
}

void CompositePanel::openConfirmPopup(ResultPlayerRow& row) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    auto popup = std::make_unique<ResultPlayerConfirmPopup>(this, &row);
    ResultPlayerConfirmPopup* raw = popup.get();
    if (confirmPopup_ != nullptr) {
        confirmPopup_->detach(); // one at a time is followed
    }
    // Followed only when the manager took it, since otherwise the popup is gone and the pointer
    // with it. The pointer is what lets the destructor detach a confirmation that outlives the
    // panel.
    confirmPopup_ = popups->showPopup(std::move(popup), true, true, true) ? raw : nullptr;
}

void CompositePanel::update(float dt) {
    BattleResultPopup::update(dt);
    if (!std::isfinite(dt) || dt < 0.0f) {
        dt = 0.0f; // a frame time that is not one moves nothing; a long frame counts in full
    }
    // Stages and event sections run on this scaled time. Everything else, such as the rows, the
    // countdown and the slots, takes the plain frame time and is not sped up by a touch.
    const float f = kStageRate * dt * (speedUp_ ? kSpeedUpFactor : 1.0f);
    // A touch's speed-up lasts for the stages that follow too.
    if (stageAnimation_ != nullptr && stageAnimation_->step(f)) {
        stageAnimation_.reset();
    }
    // Taken up here, after the step has returned, because setStage replaces stageAnimation_ and
    // would destroy a sequence that is still being stepped. It is cleared before the call so that
    // the updates setStage may run do not start the same stage again.
    if (pendingStage_ != -1) {
        const int32_t next = pendingStage_;
        pendingStage_ = -1;
        setStage(next);
    }
    for (ResultSection* section : {eventProgress_.get(), eventReward_.get()}) {
        if (section != nullptr) {
            section->update(dt, f);
        }
    }
    rewardLines_->update(dt);
    for (const auto& row : playerRows_) {
        row->update(dt);
    }
    panelSet_->updateTransition(dt);
    for (RowClipSprite* const* parts : {slotPartsA_, slotPartsB_, slotPartsC_}) {
        for (int32_t i = 0; i < kSlotCount; ++i) {
            if (parts[i] != nullptr) {
                parts[i]->update(dt);
            }
        }
    }
    offerTime_ -= dt;
    refreshOfferCountdown();
    advanceSlide(dt);
    fadeSlots(dt);
    // A player alone sees no slot. This has to follow fadeSlots, which makes every filled slot
    // visible again in each frame of its fade.
    if (placedCount_ == 1 && slots_[1] != nullptr) {
        slots_[1]->setVisible(false);
    }
    if (offerPopupPending_) {
        offerPopupDelay_ -= dt;
        if (offerPopupDelay_ <= 0.0f) {
            offerPopupPending_ = false;
            offerPopupDelay_ = kOfferPopupUsed;
            openOfferPopup();
        }
    }
    if (stage_ == kRewardStage && stageAnimation_ == nullptr) {
        // Players joining the team are announced (one a second) while the rewards stand.
        HomeUiContext::getInstance().updateJoinNotices(dt);
    }
    if (listUpdateActive()) {
        if (listUpdateDelay_ >= 0.0f) {
            listUpdateDelay_ -= dt;
        }
        if (continueRevealDelay_ >= 0.0f) {
            continueRevealDelay_ -= dt;
            if (continueRevealDelay_ < 0.0f) {
                showContinue();
            }
        }
        // Happens once per popup, guarded by listUpdateHandled_. The continue button then gets a
        // delay of its own, so the list has time to arrive before the player can go on.
        if (listUpdateDelay_ < 0.0f && !listUpdateHandled_) {
            ListUpdateState::instance().requestList(false);
            listUpdateHandled_ = true;
            continueRevealDelay_ = kListUpdateDelay;
        }
    } else if (continueAfterListUpdate_) {
        showContinue();
    }
    takeServerNotice();
}

// Takes the notice from the battle mode and acts on codes 5 and 6 only. Any other notice is
// dropped at the end of the call. The manager needs no second test further down, because without
// one there is no notice and the function has returned.
void CompositePanel::takeServerNotice() {
    ClientBattleManager* manager = getClientBattleManager();
    MessagePtr notice = manager != nullptr ? manager->mode().takeNotice() : nullptr;
    const auto* catalogued = dynamic_cast<const CatalogueMessage*>(notice.get());
    if (catalogued == nullptr) {
        return;
    }
    // Codes 5 and 6 end the battle; the home shows their text once it runs.
    const int64_t code = catalogued->fields().number("value");
    if (code == 5 || code == 6) {
        manager->leaveBattle(-1, false);
        pendingNoticeText() = buildNoticeText(*catalogued);
    }
}

// A touch that ends while a stage plays speeds it up; one that ends after the sequence is done
// does not. Either way it closes the player actions panel.
bool CompositePanel::onTouchEnd(const TouchEvent& event) {
    if (stageAnimation_ != nullptr) {
        speedUp_ = true;
    }
    panelSet_->close();
    return BattleResultPopup::onTouchEnd(event);
}

void CompositePanel::leave(bool flag) { leaveWith(flag ? 1 : 0); }

void CompositePanel::leaveWithoutFlag() { leaveWith(-1); }

// One flag for all popups. It stays set until the next leaveWith uses it up, whichever popup that
// belongs to.
bool& CompositePanel::closeRequest() {
    static bool requested = false;
    return requested;
}

std::optional<CompositePanel::CompanionTerms> CompositePanel::readCompanionTerms(const Message& companion) {
    const auto* catalogued = dynamic_cast<const CatalogueMessage*>(&companion);
    if (catalogued == nullptr) {
        return std::nullopt;
    }
    const FieldRecord& c = catalogued->fields();
    if (c.indexOf(kCompanionPlayerId) < 0 || c.indexOf(kCompanionKind) < 0 || c.indexOf(kCompanionMembers) < 0) {
        return std::nullopt; // a message without the group's terms keeps nothing
    }
    CompanionTerms terms;
    terms.playerId = c.at(kCompanionPlayerId).id;
    terms.kind = c.number(kCompanionKind);
    for (const FieldRecord& member : c.at(kCompanionMembers).records) {
        terms.members.push_back(member.at("id").id);
    }
    return terms;
}

// Every condition has to hold: flag 6 on the result, no list update, no battle held by the device,
// a companion of kind 2 from another player, and the player not among its members. An empty member
// list counts as not being a member.
bool CompositePanel::keepsCompanion(const ResultFields& result, const CompanionTerms* companion,
                                    const PlayerState* player, bool watching, bool deviceBattle) {
    if (!result.flagB(6) || watching || deviceBattle || companion == nullptr || player == nullptr) {
        return false;
    }
    if (companion->playerId == player->playerId || companion->kind != 2) {
        return false;
    }
    return std::find(companion->members.begin(), companion->members.end(), player->playerId) ==
           companion->members.end();
}

// The flag is 1 or 0 for the two leave buttons and -1 for leaving at the end of the chain. The
// test of hasLeft stands before the decline and the hand-over of the companion, so a second press
// sends and keeps nothing again.
void CompositePanel::leaveWith(int32_t flag) {
    // A close asked for from outside takes the popup down instead (and is used up).
    if (closeRequest()) {
        setAnimationState(kClosed);
        closeRequest() = false;
        return;
    }
    if (hasLeft()) {
        return;
    }
    // An offer nobody answered yet is declined on the way out.
    if (offer_ != nullptr && offer_->state == 0) {
        offerDeclines_ += sendCatalogueMessage(kOfferAnswerType, [](FieldRecord& fields) { fields.setNumber("flag", 0); }) ? 1 : 0;
        moveSlotTo(1, kDeclinedLabel);
    }
    // The companion of a group battle the player was not a member of stays for the home.
    const std::optional<CompanionTerms> terms =
        companion_ != nullptr ? readCompanionTerms(*companion_) : std::optional<CompanionTerms>();
    if (keepsCompanion(fields_, terms ? &*terms : nullptr, currentPlayerState(), listUpdateActive(),
                       modeKindHoldsBattle())) {
        CompanionHolder::instance().keep(copyCompanion(companion_.get()));
    }
    markLeft(flag);
    onNamedEvent(String(isWin(fields_) ? kLeaveEventWin : kLeaveEventOther), 0);
}

String CompositePanel::describe() const {
    return BattleResultPopup::describe() +
           String::format(", stage %d (%d started)", static_cast<int>(stage_), static_cast<int>(stagesStarted_));
}

// A row of the given kind linked to the character wins at once. Otherwise the answer is a generic
// row, one without a character and with both of its flags right; of several the last in the table
// is taken. A null character can get a generic row only, and null comes back when there is none.
const Table52Data* findTable52RowForCharacter(int32_t kind, const GameData* character) {
    const DataTable* table = DataTables::getTable(52);
    if (table == nullptr) {
        return nullptr;
    }
    const Table52Data* generic = nullptr;
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = dynamic_cast<const Table52Data*>(DataTables::getRow(52, i));
        if (row == nullptr || row->keyword2Code != kind) {
            continue;
        }
        const CharacterData* linked = row->character.get();
        if (character != nullptr && static_cast<const GameData*>(linked) == character) {
            return row;
        }
        if (linked == nullptr && row->getKindFlag() == 1 && row->getFlag1()) {
            generic = row;
        }
    }
    return generic;
}

// Registers the maker through which code that knows only BattleResultPopup gets this panel. It has
// to run before the first result is to be shown this way.
void installBattleResultPanel() {
    setBattleResultPopupMaker(
        [](const Message& result, const BattleMapData* mapData,
           const Message* companion) -> std::unique_ptr<BattleResultPopup> {
            return std::make_unique<CompositePanel>(result, mapData, companion);
        });
}

} // namespace ql
