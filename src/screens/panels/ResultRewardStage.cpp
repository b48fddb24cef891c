/*
 * Builds the reward part of a battle result popup: it fills the popup's clips with texts and
 * numbers and appends to an ActionSequence the steps that reveal them. ResultRewardFields::read
 * takes the numbers out of the result message, and the add methods combine them with the panel's
 * own fields. Texts and visibility are mostly set while the sequence is being built, the steps run
 * later, so the order of the add calls is the order of play. Clips are looked up by name and may
 * be missing. The card track's deferred steps call back into the stage, which must therefore live
 * as long as the sequence.
 */
#include "screens/panels/ResultRewardStage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table73Data.h"
#include "data/DataTable.h"
#include "ui/Button.h"
#include "ui/ProgressBar.h"
#include "ui/RowAccessors.h"
#include "ui/TextClipSupport.h"
#include "app/ListUpdateState.h"
#include "battle_view/state/BattleResources.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table46Data.h"
#include "ui/Button.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"
#include "screens/panels/CompositePanel.h"
#include "screens/panels/ResultRewardList.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/ActionSet.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/TweenAction.h"
#include "ui/UiActions.h"

namespace ql {

namespace {

// Sums and differences here are computed in 64 bits and brought back through this clamp, so a
// large value stops at the int limit where it would otherwise wrap to the other sign.
int32_t clampInt(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

const GameData* stageSound(const char* name) { return DataTables::findInTable4(String(name)); }

String stageText(const char* key) { return String(localized(String(key))); }

String countText(int64_t value) { return formatCountPattern(String(ResultRewardStage::kCountTemplate), value); }

// A count-up's time: a tenth of a second per unit, at most half a second.
float valueCountTime(int64_t amount) {
    return std::min(static_cast<float>(amount) * ResultRewardStage::kCountStep, ResultRewardStage::kCountCap);
}

bool& wonFlag() {
    // One flag for the whole program, false until it is first set. It outlives the stage, so the
    // outcome can still be read after the popup is gone.
    static bool won = false;
    return won;
}

} // namespace

// ---- the fields ----

int64_t ResultRewardFields::rewardAmount(int32_t owner, int32_t kind) const {
    // Adds up the entries of the wanted kind over the rows whose int1 equals the owner. Two such
    // rows with 3 and 4 of kind 17 give 7 for kind 17; a row of another owner adds nothing.
    int64_t sum = 0;
    for (const Table39Data* row : rewardRows) {
        if (row == nullptr || row->int1 != owner || row->rewards == nullptr) {
            continue;
        }
        for (int n = 0; n < row->rewards->count(); ++n) {
            const RewardEntry* entry = row->rewards->at(n);
            if (entry != nullptr && entry->type == kind) {
                sum += entry->value;
            }
        }
    }
    return sum;
}

int32_t ResultRewardFields::kind17Amount(int32_t owner) const { return clampInt(rewardAmount(owner, 17)); }

int32_t ResultRewardFields::kind11Amount(int32_t owner) const { return clampInt(rewardAmount(owner, 11)); }

const ResultRewardFields::IdRow* ResultRewardFields::idRow(int32_t id) const {
    // The first row with the id wins if an id occurs twice.
    for (const IdRow& row : idRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

ResultRewardFields ResultRewardFields::read(const Message& message) {
    ResultRewardFields out;
    // A message of another class or type leaves the fields at their defaults, so the stage can be
    // built over it without a separate check.
    const auto* catalogue = dynamic_cast<const CatalogueMessage*>(&message);
    if (catalogue == nullptr || catalogue->messageType() != 23456) {
        return out;
    }
    const FieldRecord& f = catalogue->fields();
    static constexpr const char* kI[11] = {"value1", "value2", "value3", "value4",  "value5", "value6",
                                           "value7", "value8", "value9", "value10", "value11"};
    // The names count from 1 and the array from 0: "value1" lands in i[0] and "value11" in i[10].
    for (int n = 0; n < 11; ++n) {
        out.i[n] = clampInt(f.number(kI[n]));
    }
    if (const FieldValue& reward = f.at("reward"); reward.present && !reward.records.empty()) {
        // Reading the embedded entry leaves the record as it is.
        if (const RewardEntry* entry = rewardEntry(const_cast<FieldRecord&>(reward.records.front()))) {
            out.hasReward = true;
            // The entry is stored by value in the fields, since the message is not kept by the
            // stage.
            out.reward = *entry;
        }
    }
    out.marksUsed = clampInt(f.number("value12"));
    out.markCount = clampInt(f.number("value13"));
    out.marksLost = f.number("flag1") != 0;
    out.secondRow = f.number("flag2") != 0;
    for (int32_t id : f.at("rows").ints) {
        // An id that finds no row, or a row of another table, is dropped, so rewardRows can be
        // shorter than the list in the message.
        if (const auto* row = dynamic_cast<const Table39Data*>(DataTables::findRowByGlobalId(id))) {
            out.rewardRows.push_back(row);
        }
    }
    for (const FieldRecord& t : f.at("triples").records) {
        out.idRows.push_back({clampInt(t.number("first")), clampInt(t.number("second")), clampInt(t.number("third"))});
    }
    out.rankNumber = clampInt(f.number("value24"));
    out.topTier = f.number("flag14") != 0;
    for (const FieldRecord& p : f.at("players").records) {
        // Players are passed over until the own one is found, and the loop ends there. Without an
        // own player hasOwn and the own values keep their defaults.
        if (p.number("isOwnPlayer") == 0) {
            continue;
        }
        out.hasOwn = true;
        out.ownStartValue = clampInt(p.number("value1"));
        // The same per-character ints the player row reads: valuesD the card's standing (its tier is looked up
        // from it), valuesE the card's gain of this battle.
        const auto& values = p.at("valuesD").ints;
        const auto& gains = p.at("valuesE").ints;
        const auto& characters = p.at("rowsA").ints;
        // Just the first character's numbers are used. An empty list gives 0, and ownCharacter()
        // reads the id 0 as no character.
        out.ownCardValue = values.empty() ? 0 : values.front();
        out.ownCardGain = gains.empty() ? 0 : gains.front();
        out.ownFirstCharacterId = characters.empty() ? 0 : characters.front();
        break;
    }
    return out;
}

// ---- reveal steps ----

void hideUntilShown(DisplayObject* target) {
    if (target != nullptr) {
        // The first call goes to the version of the target's own class, the second names the base
        // version and clears just the target's own flag. The order matters: turned round, the
        // target would end up visible.
        target->setVisible(true);
        target->DisplayObject::setVisible(false);
    }
}

void showOwnFlag(DisplayObject* target) {
    if (target != nullptr) {
        // The counterpart of hideUntilShown: it uses the base version too, so the states set up
        // inside the target in the meantime are left alone.
        target->DisplayObject::setVisible(true);
    }
}

// The target is hidden as soon as the tween is made, which is while the sequence is being built,
// and stays hidden until the tween's first step. With restoreBelow the target is first shown
// through its own class; without it just its own flag is cleared.
RevealTween::RevealTween(int32_t property, float duration, DisplayObject* target, float from, float to,
                         int32_t easingType, int32_t easingMode, bool restoreBelow)
    : TweenAction(property, duration, target, from, to, false, easingType, easingMode) {
    if (restoreBelow) {
        hideUntilShown(target);
    } else if (target != nullptr) {
        target->DisplayObject::setVisible(false);
    }
}

bool RevealTween::step(float dt) {
    // The target appears on the first step and not again later, so code that hides it while the
    // tween runs is not overruled.
    if (!shown_) {
        shown_ = true;
        showOwnFlag(target());
    }
    return TweenAction::step(dt);
}

RevealShow::~RevealShow() = default;

bool RevealShow::step(float) {
    // Reports itself done in the same step, so it takes no time in the sequence.
    showOwnFlag(target_);
    return true;
}

std::unique_ptr<TweenAction> makeSlideInTween(DisplayObject* target, float distance, float duration) {
    // The end position is the x the target has now, not the one it has when the tween starts. With
    // x 100 and a distance of 50 it slides from 150 to 100, so the target must stand in its final
    // place before this is called.
    const float x = target != nullptr ? target->getX() : 0.0f;
    return std::make_unique<RevealTween>(static_cast<int32_t>(TweenProperty::kX), duration, target, x + distance, x,
                                         tween_easing::kQuadratic, tween_easing::kOut);
}

std::unique_ptr<TweenAction> makeScaleInTween(DisplayObject* target, float duration, bool restoreBelow) {
    // Grows the target from a tenth of its size to a scale of 1, whatever scale it had before. The
    // back easing runs a little past the end and settles.
    return std::make_unique<RevealTween>(static_cast<int32_t>(TweenProperty::kScale), duration, target, 0.1f, 1.0f,
                                         tween_easing::kBack, tween_easing::kOut, restoreBelow);
}

// Appends one reveal: a pause, the sound, the slide or scale tween and a second pause. The target
// vanishes during this call, since the tween's constructor hides it. restoreBelow reaches the
// scale tween alone; a slide uses the tween's default. The pauses and the sound are added even
// when the target is null.
void ResultRewardStage::addRevealSteps(ActionSequence& sequence, DisplayObject* target, bool slide,
                                       bool restoreBelow) {
    sequence.add(std::make_unique<DelayAction>(kRevealPause));
    sequence.add(std::make_unique<SoundAction>(stageSound(kRevealSound)));
    sequence.add(slide ? makeSlideInTween(target, kSlideDistance, kRevealTime)
                       : makeScaleInTween(target, kRevealTime, restoreBelow));
    sequence.add(std::make_unique<DelayAction>(kRevealPause));
}

// ---- the stage ----

ResultRewardStage::ResultRewardStage(CompositePanel& panel, const Message& result)
    : panel_(panel), fields_(ResultRewardFields::read(result)) {}

ResultRewardStage::~ResultRewardStage() = default;

bool ResultRewardStage::lastBattleWon() { return wonFlag(); }

void ResultRewardStage::setLastBattleWon(bool won) { wonFlag() = won; }

ResultRewardStage::LevelGainSteps& ResultRewardStage::levelGainSteps() {
    // A replaceable hook shared by all stages and empty at first; addValueSum checks that it is
    // set before calling it. The returned reference is what lets other code assign it.
    static LevelGainSteps steps;
    return steps;
}

MovieClip* ResultRewardStage::header() const {
    const ResultFields& f = panel_.fields();
    // The companion counts for the choice of header in category 12 alone. The clip is looked up
    // anew on each call, so callers that need it more than once keep the pointer.
    const int32_t h = CompositePanel::headerFor(f, panel_.companion() != nullptr && f.category == 12);
    return panel_.findChild(String::format("header_holder_%d", static_cast<int>(h)));
}

namespace {

MovieClip* valueLine(MovieClip* header, int n) {
    // The line number counts from 1 and the name array from 0, so n must be at least 1.
    return header != nullptr ? header->findMovieClip(ResultRewardStage::kLineNames[n - 1]) : nullptr;
}

void fitText(MovieClip* clip, const char* field, const String& text) {
    if (TextField* t = clip != nullptr ? clip->findTextField(field) : nullptr) {
        t->setTextFitted(text);
    }
}

void plainText(MovieClip* clip, const char* field, const String& text) {
    if (clip != nullptr) {
        clip->setTextFieldText(field, text);
    }
}

void restoredText(TextField* field, const String& text) {
    if (field != nullptr) {
        field->setText(text);
        field->restoreFontSize();
    }
}

// A range of the header from the lines' start label to `endLabel`, not waiting for its end.
std::unique_ptr<ClipRangeAction> linesRange(MovieClip* header, const char* endLabel) {
    auto range = std::make_unique<ClipRangeAction>(header);
    range->setStartLabel(String(ResultRewardStage::kLinesStartLabel));
    range->setEndLabel(String(endLabel));
    range->setWaitForEnd(false);
    return range;
}

} // namespace

void ResultRewardStage::addAmountLine(MovieClip* line1, ActionSequence& sequence, MovieClip* header) {
    const int32_t j2 = panel_.fields().j[1];
    // A zero amount adds neither text nor steps, while a negative one is shown like a positive
    // one.
    if (j2 == 0 || line1 == nullptr) {
        return;
    }
    fitText(line1, kLineLabel, stageText(kAmountKey));
    line1->setVisible(true);
    sequence.add(linesRange(header, kLinesEndLabel));
    plainText(line1, kLineValue, formatCountPattern(String(kNumberTemplate), j2));
    // The range above doesn't hold up the sequence; this pause is what gives the line its time
    // before the next step.
    sequence.add(std::make_unique<DelayAction>(kLinePause));
}

void ResultRewardStage::hideValueLines() {
    // Belongs before addValueLines, which makes the lines it uses visible while building; hiding
    // them afterwards would take away a line whose steps are already queued.
    MovieClip* h = header();
    for (int n = 1; n <= 3; ++n) {
        if (MovieClip* line = valueLine(h, n)) {
            line->setVisible(false);
        }
    }
}

// Chooses one way of showing the battle's value, the first that fits: kind 7 gets the plain amount
// line, then comes the value sum, then the bonus or the event row. The order of the tests is the
// rule: a panel that shows the value sum does so even in category 16, which would otherwise show
// nothing here.
void ResultRewardStage::addValueLines(ActionSequence& sequence) {
    const ResultFields& f = panel_.fields();
    MovieClip* h = header();
    if (f.battleKind == 7) {
        addAmountLine(valueLine(h, 1), sequence, h);
        return;
    }
    if (panel_.showsValueSum()) {
        addValueSum(sequence, h);
        return;
    }
    const bool groupKind = f.category == 16 || f.category == 17;
    const bool stageKind = f.battleKind == 3 || f.battleKind == 4 || f.battleKind == 6;
    if (groupKind || stageKind) {
        return;
    }
    // The bonus wins over the event row when a battle has both; an eventRowId of -1 means there is
    // no row.
    if (f.flagB(7)) {
        addBonus(sequence, h);
    } else if (f.eventRowId != -1) {
        addEventRow(sequence);
    }
}

void ResultRewardStage::addValueSum(ActionSequence& sequence, MovieClip* h) {
    const ResultFields& f = panel_.fields();
    MovieClip* sum = panel_.findChild(kSumChild);
    // A change of 0 takes the negative sound, as the test asks for more than 0.
    sequence.add(std::make_unique<SoundAction>(stageSound(f.valueChange > 0 ? kPositiveSound : kNegativeSound)));
    addRevealSteps(sequence, sum, false);
    const int32_t j3 = f.j[2];
    const int32_t j4 = f.j[3];
    if (j3 < 1 && j4 < 1) {
        addAmountLine(valueLine(h, 1), sequence, h);
    } else {
        MovieClip* line = valueLine(h, 2);
        if (j4 >= 1) {
            line = valueLine(h, 3);
            fitText(line, kLineExtraLabel, stageText(kExtraKey));
            plainText(line, kLineExtraValue, formatCountPattern(String(kExtraTemplate), j4));
        }
        if (line != nullptr) {
            fitText(line, kLineLabel, stageText(kValueLineKey));
            plainText(line, kLineValue, formatCountPattern(String(kNumberTemplate), j3));
            line->setVisible(true);
            sequence.add(linesRange(h, kLinesEndLabel));
        }
    }
    // The level steps need both an id row numbered 1 and the hook; they come after the sum's
    // reveal and its line.
    if (const ResultRewardFields::IdRow* row = fields_.idRow(1); row != nullptr && levelGainSteps()) {
        levelGainSteps()(sequence, *row, sum, f.valueChange, panel_.findChild(kLevelChildren[0]),
                         panel_.findChild(kLevelChildren[1]));
    }
    // The outcome is recorded while the sequence is being built, so it stands even if the sequence
    // is never played to its end.
    setLastBattleWon(CompositePanel::isFirst(f));
}

void ResultRewardStage::addBonus(ActionSequence& sequence, MovieClip* h) {
    const ResultFields& f = panel_.fields();
    const int32_t i10 = fields_.intI(10);
    MovieClip* bonus = panel_.findChild(kBonusChild);
    MovieClip* line = h != nullptr ? h->findMovieClip(kBonusLine) : nullptr;
    // The line is filled and hidden even when there is no bonus, so that no old text stays in
    // view; the steps below bring it back if i10 is at least 1.
    if (line != nullptr) {
        line->setVisible(false);
        line->setTextFieldText(kBonusLineTitle, stageText(kBonusLineKey));
        line->setTextFieldText(kLineValue, formatCountPattern(String(kNumberTemplate), i10));
    }
    sequence.add(std::make_unique<SoundAction>(stageSound(CompositePanel::isFirst(f) ? kPositiveSound : kNegativeSound)));
    const int32_t start = fields_.ownStartValue;
    plainText(bonus, kLineLabel, stageText(kBonusTotalKey));
    // The text starts at the value before the battle, which is where the count-up begins.
    plainText(bonus, kLineValue, countText(start));
    if (i10 >= 1) {
        sequence.add(std::make_unique<SoundAction>(stageSound(kBonusSound)));
        // The line is hidden now and a step of its own shows it later, since the header's range
        // that follows moves the header and not the line's visible flag.
        hideUntilShown(line);
        sequence.add(std::make_unique<RevealShow>(line));
        sequence.add(linesRange(h, kBonusEndLabel));
        sequence.add(std::make_unique<DelayAction>(kLinePause));
    }
    addRevealSteps(sequence, bonus, false);
    // Counts the extra value and the bonus as one amount. From a start of 100 with an extra value
    // of 20 and an i10 of 5 it runs from 100 to 125, in the capped time of half a second.
    const int64_t added = static_cast<int64_t>(f.extraValue) + i10;
    sequence.add(std::make_unique<CountUpAction>(bonus != nullptr ? bonus->findTextField(kLineValue) : nullptr,
                                                 h != nullptr ? h->findMovieClip(kHeaderIcon) : nullptr, start,
                                                 clampInt(start + added), valueCountTime(added), String(kCountTemplate),
                                                 String(), String(kCountSound), CountUpAction::kNumber));
    if (i10 >= 1 && line != nullptr) {
        auto flash = std::make_unique<ClipRangeAction>(line);
        flash->setStartLabel(String(kBonusLineLabel));
        // Frames count from 0, so the last one is the count less 1.
        flash->setEndFrame(line->getFrameCount() - 1);
        flash->setWaitForEnd(false);
        sequence.add(std::move(flash));
    }
}

void ResultRewardStage::addEventRow(ActionSequence& sequence) {
    const ResultFields& f = panel_.fields();
    MovieClip* child = panel_.findChild(kEventRowChild);
    const Table49Data* row = findTable49RowById(f.eventRowId);
    // Stands before the null check, so the pauses and the sound keep their place in the sequence
    // even if the clip is missing.
    addRevealSteps(sequence, child, false);
    if (child == nullptr) {
        return;
    }
    TextField* title = child->findTextField(kEventTitle);
    MovieClip* item = child->findMovieClip(kEventItemClip);
    MovieClip* extra = child->findMovieClip(kEventExtraClip);
    MovieClip* marks = child->findMovieClip(kEventMarksClip);
    MovieClip* reward = child->findMovieClip(kEventRewardClip);
    // Starts from a state with all four clips hidden, and the branch for the outcome brings back
    // what it needs. It comes after addRevealSteps because hideUntilShown first shows the whole
    // child through its own class.
    for (MovieClip* clip : {item, extra, marks, reward}) {
        if (clip != nullptr) {
            clip->setVisible(false);
        }
    }
    const int32_t k = f.battleKind;
    const int32_t r = f.result;
    // What counts as success depends on the battle kind: results 0 to 2 in kind 5, 0 to 4 in kind
    // 2, and just 0 in the others. A result of 3 is thus a success in kind 2 but not in kind 5.
    const bool success = k == 5 ? r < 3 : k == 2 ? r < 5 : r == 0;
    if (success) {
        addEventReward(sequence, child, reward, item);
        // The item's texts are filled on each success, but the clip stays hidden unless the
        // single-line pages below reveal it.
        if (item != nullptr) {
            fitText(item, kEventItemTitle, row != nullptr ? stageText(row->getText1().c_str()) : String());
            restoredText(item->findTextField(kEventItemDescription),
                        row != nullptr ? stageText(row->getText2().c_str()) : String());
        }
        if (f.singleLinePages) {
            // The reward stays alone for three seconds before the item comes in, and the item then
            // gets six seconds before the sequence goes on.
            sequence.add(std::make_unique<DelayAction>(3.0f));
            sequence.add(std::make_unique<SoundAction>(stageSound(kItemSound)));
            addRevealSteps(sequence, item, false);
            sequence.add(std::make_unique<DelayAction>(6.0f));
        }
        return;
    }
    // In these kinds a result of 2 is a draw: the title says so, and no marks are shown or taken.
    if (k != 2 && k != 5 && r == 2) {
        restoredText(title, stageText(kEventDrawKey));
        return;
    }
    addMarks(sequence, marks, title);
}

void ResultRewardStage::addEventReward(ActionSequence& sequence, MovieClip*, MovieClip* rewardClip, MovieClip*) {
    if (!fields_.hasReward || rewardClip == nullptr) {
        return;
    }
    rewardClip->setVisible(true);
    // The view is built over the entry inside fields_ and kept in a member, so both last as long
    // as the stage.
    eventRewardView_ = RewardItemView::create(&fields_.reward, kEventRewardLayout, rewardClip);
    fitText(rewardClip, kEventRewardLabel,
              stageText(kEventRewardKey).replace(String(kEventRewardToken), countText(fields_.intI(11))));
    MovieClip* icon = rewardClip->findMovieClip(kEventRewardIcon);
    if (icon != nullptr) {
        icon->setVisible(true);
    }
    const int32_t amount = fields_.reward.value;
    // A reward of 0 or 1 has nothing to count, so the text is left as it is. From 2 on the text is
    // emptied first and the count-up writes it: an amount of 4 counts from 0 to 4 in 0.4 seconds.
    if (amount >= 2) {
        TextField* text = rewardClip->findTextField(kEventRewardAmount);
        if (text != nullptr) {
            text->setText(String());
        }
        sequence.add(std::make_unique<CountUpAction>(text, icon, 0, amount, valueCountTime(amount), String(kCountTemplate),
                                                     String(kCountFirstSound), String(kCountSound),
                                                     CountUpAction::kNumber));
    }
}

void ResultRewardStage::addMarks(ActionSequence& sequence, MovieClip* marks, TextField* title) {
    // Without the marks clip only the marks are skipped: the title still says how the marks stand.
    if (fields_.marksLost) {
        if (marks != nullptr) {
            marks->setVisible(true);
            marks->gotoAndStopAtLabel(kMarksLostLabel);
            if (TextField* note = marks->findTextField(kMarksNote)) {
                note->setText(stageText(kMarksLostNoteKey));
                note->setAlignShrink();
            }
        }
        restoredText(title, stageText(kMarksLostKey));
        return;
    }
    if (marks != nullptr) {
        addMarkRows(sequence, marks);
    }
    // Picks the number in the title's key: one used mark gives 0, two give 1, and three or more
    // give 2. The key thus never asks for a number above 2, however large the count in the message
    // is.
    const int32_t shown = fields_.marksUsed > 2 ? 2 : clampInt(static_cast<int64_t>(fields_.marksUsed) - 1);
    if (title != nullptr) {
        restoredText(title, stageText(String::format(kMarksTitlePattern, static_cast<int>(shown)).c_str()));
        sequence.add(makeScaleInTween(title, kRevealTime));
    }
}

void ResultRewardStage::addMarkRows(ActionSequence& sequence, MovieClip* marks) {
    // The clip has one layout for exactly four marks and another for any other count, each with
    // its own names for the two rows; the label and the names must be taken from the same one.
    const bool four = fields_.markCount == 4;
    marks->setVisible(true);
    marks->gotoAndStopAtLabel(four ? kMarksFourLabel : kMarksOtherLabel);
    const char* const* rowNames = four ? kMarkRowsFour : kMarkRowsOther;
    MovieClip* row1 = marks->findMovieClip(rowNames[0]);
    MovieClip* row2 = marks->findMovieClip(rowNames[1]);
    if (row2 != nullptr) {
        // The row is shown or hidden explicitly, because the layout's label may have brought in
        // either state.
        row2->setVisible(fields_.secondRow);
    }
    plainText(row1, kMarkRowCaption, stageText(kMarksCaptionKey));
    // Marks past the ones left are emptied; the first of the lost ones empties in the sequence.
    const auto markRow = [&](MovieClip* row, int32_t marksInRow, int32_t left) {
        if (row == nullptr) {
            return;
        }
        // The row holds at most as many marks as it has instances (the count comes from the server).
        const int32_t marks = std::min(marksInRow, static_cast<int32_t>(row->getInstanceCount()));
        for (int32_t n = 0; n < marks; ++n) {
            // The instance names count from 1, so n = 0 is the first mark.
            MovieClip* mark = row->findMovieClip(String::format(kMarkPattern, static_cast<int>(n + 1)).c_str());
            MovieClip* inner = mark != nullptr ? mark->findMovieClip(kMarkInner) : nullptr;
            if (inner == nullptr) {
                continue;
            }
            // With 4 marks and 2 used, left is 2: the first two marks stay as they are, the third
            // one's inner clip is hidden and scaled in by the sequence, and the fourth one's is
            // just hidden. With none used left is 4, and no mark is touched.
            if (n > left) {
                inner->setVisible(false);
            } else if (n == left) {
                inner->setVisible(false);
                sequence.add(std::make_unique<SoundAction>(stageSound(kMarkSound)));
                addRevealSteps(sequence, inner, false);
            }
        }
    };
    // The counts are the server's ints: the differences are taken wide and held to the int range.
    const int64_t used = fields_.secondRow ? 0 : fields_.marksUsed;
    // When there is a second row, the used marks are counted against that row. The first row then
    // gets left equal to its count, so its marks stay untouched and add no steps.
    markRow(row1, fields_.markCount, clampInt(fields_.markCount - used));
    if (fields_.secondRow) {
        markRow(row2, 2, clampInt(2 - static_cast<int64_t>(fields_.marksUsed)));
    }
}

// ---- the count line and the reward lines' reveals ----

void ResultRewardStage::addCountLine(ActionSequence& sequence) {
    MovieClip* child = panel_.findChild(kCountChild);
    // Adds up the kind 17 rewards of the rows whose int1 is 1.
    const int32_t n = fields_.kind17Amount(1);
    if (n >= 1) {
        sequence.add(std::make_unique<DelayAction>(kCountLinePause));
        plainText(child, kCountValue, formatCountPattern(String(kNumberTemplate), n));
        sequence.add(std::make_unique<SoundAction>(stageSound(kCountLineSound)));
        // The child is shown by a step, not now, so it comes in together with its range and after
        // the sound.
        sequence.add(std::make_unique<SetVisibleAction>(child, true));
        auto range = std::make_unique<ClipRangeAction>(child);
        range->setWaitForEnd(false);
        sequence.add(std::move(range));
        sequence.add(std::make_unique<DelayAction>(kCountLineHold));
    }
    // The line reveals follow whether or not there was a count to show.
    addRewardLineReveals(sequence);
}

void ResultRewardStage::addRewardLineReveals(ActionSequence& sequence) {
    // Without lines the page refresh is left out too.
    if (panel_.rewardLines().lineCount() == 0) {
        return;
    }
    revealRewardLine(sequence, 1, -2);
    revealRewardLine(sequence, 2, -1);
    revealRewardLine(sequence, 3, 0);
    // Comes last, since it is to act on the panel once the revealed lines have had their turn.
    sequence.add(std::make_unique<PageRefreshAction>(&panel_));
}

RewardLineShowAction::~RewardLineShowAction() = default;

bool RewardLineShowAction::step(float) {
    // A missing holder or line counts as done, so it can't hold up the sequence; done_ also keeps
    // a second call from adding the badge twice.
    if (done_ || holder_ == nullptr || line_ == nullptr) {
        done_ = true;
        return true;
    }
    done_ = true;
    // The bar at the line's start value; the item's card badge (kept by the panel) and the gain.
    ProgressBar bar(holder_->findMovieClip(CompositePanel::kLineBar), holder_->findTextField(CompositePanel::kLineValueText),
                    start_, start_, line_->goal(), String(), String(), 0.0f, 0, nullptr, nullptr,
                    progress_bar::kShowMaximum | progress_bar::kShowNow, nullptr, String());
    // Event lines skip this part, as they have neither a badge nor a gain text here. The bar above
    // is a local that just writes the start state; the one that moves is a separate step added by
    // revealRewardLine.
    if (line_->itemA() != nullptr || line_->itemB() != nullptr) {
        if (panel_ != nullptr) {
            const ResultProgressItem* item = line_->itemA() != nullptr ? line_->itemA() : line_->itemB();
            panel_->addShownItem(createItemBadge(*holder_, item->row));
        }
        const int32_t gain = line_->gain();
        // A gain below 1 empties the field, so no "+0" and no text of an earlier line stays there.
        holder_->setTextFieldTextFitted(CompositePanel::kLineGainText,
                                        gain < 1 ? String() : formatCountPattern(String(CompositePanel::kSignedPattern), gain));
    }
    return true;
}

// Sets up one holder of the last page for its line and adds the steps that bring it in: sound,
// start values with the fade, then the moving bar. Positions count from 1, and a position without
// a line adds nothing.
void ResultRewardStage::revealRewardLine(ActionSequence& sequence, int32_t position, int32_t offset) {
    const int32_t perPage = panel_.linesPerPage();
    const int32_t count = panel_.rewardLines().lineCount();
    // Maps a position to a line of the last page. With 5 lines and 3 per page, positions 1, 2 and
    // 3 give indexes 2, 3 and 4; with 1 per page position 1 gives index 4. With just 2 lines and 3
    // per page position 1 gives -1 and is skipped, and the two lines take positions 2 and 3.
    const int64_t index = static_cast<int64_t>(offset) - perPage + count + 2;
    if (index < 0 || index >= count || position > perPage) {
        return;
    }
    ResultRewardLine* line = panel_.rewardLines().mutableLine(static_cast<int32_t>(index));
    if (line == nullptr) {
        return;
    }
    sequence.add(std::make_unique<SoundAction>(stageSound(kLineSound)));
    // Pages smaller than three use the last holders: with 1 per page the line goes into holder 3,
    // with 2 per page into holders 2 and 3.
    const int32_t number = position + 3 - perPage;
    MovieClip* holder = panel_.rewardHolder(number);
    const auto& extras = panel_.extraRows();
    MovieClip* extra = number >= 1 && static_cast<size_t>(number) <= extras.size() ? extras[number - 1].get() : nullptr;
    // Both candidates for this number are hidden first, so that the one the line doesn't use can't
    // show beside the other.
    for (MovieClip* clip : {holder, extra}) {
        if (clip != nullptr) {
            clip->setVisible(false);
        }
    }
    // An event line is shown in the panel's extra row, other lines in the numbered holder;
    // everything below works on whichever was chosen.
    MovieClip* used = line->eventItem() != nullptr ? panel_.extraRow(number) : holder;
    if (used == nullptr) {
        return;
    }
    const ResultProgressItem* item = line->itemA() != nullptr ? line->itemA() : line->itemB();
    int32_t start = 0;
    int32_t end = 0;
    if (item != nullptr) {
        start = item->progress;
        // The bar may end beyond the goal: progress 8 and gain 5 with a goal of 10 give an end of
        // 13.
        end = clampInt(static_cast<int64_t>(item->progress) + item->gain);
    } else if (line->eventItem() != nullptr) {
        start = line->eventEntry() != nullptr ? line->eventEntry()->value : 0;
        end = line->eventItem()->value;
    }
    // The holder fades in with what the reveal leaves shown in it.
    hideUntilShown(used);
    if (extra != nullptr && extra != used) {
        extra->setVisible(false); // it may stand inside the holder
    }
    // Must stand before the fade, so that the holder already shows the start values when it
    // becomes visible.
    sequence.add(std::make_unique<RewardLineShowAction>(&panel_, used, line, start));
    sequence.add(std::make_unique<FadeInAction>(kLineFade, used, FadeInAction::kOwnFlag));
    if (MovieClip* complete = used->findMovieClip(CompositePanel::kLineCompleteMark)) {
        complete->setVisible(line->isComplete());
        if (line->isComplete()) {
            sequence.add(std::make_unique<SoundAction>(stageSound(kLineCompleteSound)));
            complete->playRangeOnce(0, complete->getFrameCount() - 1);
        }
    }
    if (MovieClip* fresh = used->findMovieClip(CompositePanel::kLineNewChild)) {
        // The child is set either way, because a holder is used again for other lines and would
        // keep its last state.
        const bool shown = line->itemA() != nullptr && line->itemA()->isNew;
        fresh->setVisible(shown);
        if (shown) {
            fresh->setTextFieldText(CompositePanel::kLineNewKey, stageText(CompositePanel::kLineNewKey));
        }
    }
    if (TextField* unlock = used->findTextField(CompositePanel::kLineUnlockText)) {
        const bool shown = line->itemB() != nullptr && line->unlockFlag();
        unlock->setVisible(shown);
        if (shown) {
            unlock->setText(stageText(CompositePanel::kLineUnlockKey));
        }
    }
    MovieClip* level = used->findMovieClip(kLevelClip);
    // Hidden for all sources first; the first list's items with levels bring it back below.
    if (level != nullptr) {
        level->setVisible(false);
    }
    used->setChildVisible(CompositePanel::kLineExtraMarker, false);
    if (item != nullptr) {
        for (const char* hidden : CompositePanel::kLineHidden) {
            used->setChildVisible(hidden, false);
        }
    }
    if (line->itemA() != nullptr && item->levelCount > 0) {
        // The holder may have no level clip; the line is then shown without its level and the lack
        // is logged.
        if (level == nullptr) {
            debugLog(String("battle result: no level clip for a reward line"));
        } else {
            level->setVisible(true);
            level->gotoAndStop(item->level);
            // The step clips count from 1 and the level from 0: an item at level 0 uses step 1.
            const String name = String::format(kLevelStepPattern, static_cast<int>(item->level + 1));
            if (MovieClip* step = level->findMovieClip(name.c_str())) {
                // The step plays just when this battle reaches the goal. With progress 8, gain 1
                // and goal 10 it is stopped on its last frame; with gain 2 it plays.
                if (static_cast<int64_t>(item->progress) + item->gain < item->goal) {
                    step->gotoAndStop(step->getFrameCount() - 1);
                } else {
                    step->play();
                }
            }
        }
    } else if (line->itemB() != nullptr) {
        used->setChildVisible(CompositePanel::kLineExtraMarker, true);
    } else if (line->eventItem() != nullptr) {
        showEventRewardLine(panel_.rewardLines(), *line, *used);
    }
    String textKey;
    // The bar's text key stays empty except for event items of kind 2, which have a text of their
    // own.
    if (line->eventItem() != nullptr && line->eventItem()->kind == 2) {
        textKey = String(CompositePanel::kEventValueKey);
    }
    sequence.add(std::make_unique<ProgressBar>(used->findMovieClip(CompositePanel::kLineBar),
                                               used->findTextField(CompositePanel::kLineValueText), start, end,
                                               line->goal(), textKey, String(), kLineBarTime, 0, nullptr, nullptr,
                                               kLineBarOptions, nullptr, String()));
}

// ---- the card track ----

std::unique_ptr<UiAction> CardTierRewardFactory::operator()() const {
    // All the work happens in the call itself, at the step's turn in the sequence; the null says
    // there is no further action to run. The step is made for tier t and shows the reward of t +
    // 1.
    stage->showCardTierReward(tier + 1);
    return nullptr;
}

std::unique_ptr<UiAction> CardTierShowFactory::operator()() const {
    // Run after the bar of tier t has filled, so the card changes to the next tier when that tier
    // is reached and not while the sequence is being built.
    stage->showCardTier(tier + 1);
    return nullptr;
}

int64_t ResultRewardStage::nextTierAbove(int32_t tier) {
    // The start value is one above the largest int and is returned when no higher tier exists. No
    // int tier can equal it, so the walk in addCardTrack ends there. With tiers 1, 2 and 5, the
    // next above 2 is 5 and above 5 is 2147483648.
    int64_t found = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    const DataTable* table = DataTables::getTable(73);
    for (int n = 0; table != nullptr && n < table->rowCount(); ++n) {
        const auto* row = dynamic_cast<const Table73Data*>(table->rowAt(n));
        if (row != nullptr && row->getInt1() > tier) {
            found = std::min<int64_t>(found, row->getInt1());
        }
    }
    return found;
}

const Table73Data* ResultRewardStage::tierRow(int32_t tier) {
    const DataTable* table = DataTables::getTable(73);
    if (table == nullptr) {
        return nullptr;
    }
    for (int n = 0; n < table->rowCount(); ++n) {
        const auto* row = dynamic_cast<const Table73Data*>(table->rowAt(n));
        // Compares the tier value a row holds, not its position, as the values may have gaps.
        if (row != nullptr && row->getInt1() == tier) {
            return row;
        }
    }
    return nullptr;
}

int32_t ResultRewardStage::topTierValue() {
    const DataTable* table = DataTables::getTable(73);
    const int rows = table != nullptr ? table->rowCount() : 0;
    // Takes the table's last row as the top tier, so the rows must stand in rising order. An empty
    // table gives -1.
    const auto* last = rows > 0 ? dynamic_cast<const Table73Data*>(table->rowAt(rows - 1)) : nullptr;
    return last != nullptr ? last->getInt1() : -1;
}

std::unique_ptr<RewardEntry> ResultRewardStage::tierReward(const Table73Data& row, const GameData* character) {
    static constexpr int32_t kCharacterSlot = 4;
    for (int k = 0; k < row.getSlotCount(); ++k) {
        const int32_t kind = row.getSlotKind(k);
        // Slots with a negative kind are empty. The first filled slot decides the reward and any
        // later ones are ignored; a row without a filled slot gives null.
        if (kind < 0) {
            continue;
        }
        GameData* shown = kind == kCharacterSlot ? const_cast<GameData*>(character) : nullptr;
        return std::make_unique<RewardEntry>(kind, row.getSlotValue(k), shown, 0);
    }
    return nullptr;
}

const GameData* ResultRewardStage::ownCharacter() const {
    return fields_.ownFirstCharacterId != 0 ? DataTables::findRowByGlobalId(fields_.ownFirstCharacterId) : nullptr;
}

MovieClip* ResultRewardStage::findCardTrack() const { return panel_.findChild(kCardTrack); }

void ResultRewardStage::showCardTier(int32_t tier) {
    MovieClip* slot = findCardTrack();
    // Goes down the path one name at a time; once a clip is missing the slot stays null to the end
    // of the loop.
    for (const char* name : kTierSlotPath) {
        slot = slot != nullptr ? slot->findMovieClip(name) : nullptr;
    }
    if (slot == nullptr) {
        return;
    }
    // An unknown tier hides the slot, so the card of the tier before doesn't stay in view under
    // the wrong tier.
    const Table73Data* row = tierRow(tier);
    if (row == nullptr) {
        slot->setVisible(false);
        debugLog(String::format("battle result: no card tier %d", static_cast<int>(tier)));
        return;
    }
    slot->setVisible(true);
    if (const GameData* character = ownCharacter()) {
        fillRowCard(*slot, *row, *character, cardTierCard_, 0);
    }
}

void ResultRewardStage::clearCardTierReward() {
    // The view goes before the entry it was created from, so it never outlives it.
    cardTierView_.reset();
    cardTierEntry_.reset();
}

void ResultRewardStage::showCardTierReward(int32_t tier) {
    MovieClip* track = findCardTrack();
    // The text field marks the place for the reward's clip: its box gives the position and its
    // parent takes the clip.
    TextField* slot = track != nullptr ? track->findTextField(kRewardSlot) : nullptr;
    if (slot == nullptr) {
        return;
    }
    // Cleared before the new reward is looked up, so a tier without a reward leaves the place
    // empty instead of showing the last one.
    clearCardTierReward();
    const Table73Data* row = tierRow(tier);
    std::unique_ptr<RewardEntry> entry = row != nullptr ? tierReward(*row, ownCharacter()) : nullptr;
    if (entry == nullptr) {
        return;
    }
    // The entry moves into its member first, so that it stays alive for as long as the view made
    // from it.
    cardTierEntry_ = std::move(entry);
    cardTierView_ = RewardItemView::create(cardTierEntry_.get(), kTierRewardLayout, nullptr);
    MovieClip* clip = cardTierView_->clip();
    Sprite* parent = slot->getParent();
    if (clip == nullptr || parent == nullptr) {
        return;
    }
    // Over the slot: right after it in child order, laid over its box.
    parent->addChildAt(clip, parent->getChildIndex(slot) + 1);
    const QuadRect box = slot->getBoundsIn(parent);
    clip->setX(box.left);
    clip->setY(box.top);
}

// Builds the card's way from its standing before the battle to the one after it, one bar per tier
// passed. The first tier's card and the next reward are shown at once; later ones are changed by
// deferred steps between the bars. The end states without a gain stop before the bars.
void ResultRewardStage::addCardTrack(ActionSequence& sequence) {
    const int32_t w = fields_.ownCardValue;
    const int32_t g = fields_.ownCardGain;
    const int64_t total64 = static_cast<int64_t>(w) + g;
    const int32_t total = clampInt(total64);
    const Table73Data* oldRow = findRowAtOrBelowInTable73(w);
    const Table73Data* newRow = findRowAtOrBelowInTable73(total);
    // Nothing is added when either standing has no tier, when the tier would fall, or in battle
    // kind 7. The checks come before the reveal, so no empty track appears.
    if (oldRow == nullptr || newRow == nullptr || newRow->getInt1() < oldRow->getInt1() ||
        panel_.fields().battleKind == 7) {
        return;
    }
    MovieClip* track = findCardTrack();
    addRevealSteps(sequence, track, false);
    const int32_t o = oldRow->getInt1();
    const int32_t n = newRow->getInt1();
    bool final = false;
    bool ranked = false;
    const char* label = kTrackGainLabel;
    // The top and rank states are possible just without a gain. At the last tier the label says
    // so; below it the topTier flag selects the rank label, and otherwise the plain gain label
    // stays.
    if (g <= 0) {
        const bool atTop = o == topTierValue() && n == o;
        final = atTop;
        ranked = fields_.topTier && !atTop;
        label = atTop ? kTrackMaxLabel : ranked ? kTrackRankLabel : kTrackGainLabel;
    }
    if (track == nullptr) {
        return;
    }
    track->gotoAndStopAtLabel(label);
    const String gainTemplate(kGainTemplate);
    if (MovieClip* value = track->findMovieClip(kTrackGainLabel)) {
        value->setTextFieldText(kTrackValue, g <= 0 ? String() : formatCountPattern(gainTemplate, g));
    }
    if (MovieClip* rank = track->findMovieClip(kRankClip)) {
        // The rank is for a real gain with a rank number of at least 1; with g at 0 or less the
        // clip is hidden.
        rank->setVisible(!final && !ranked && g > 0 && fields_.rankNumber >= 1);
        rank->setTextFieldText(kTrackValue, formatCountPattern(gainTemplate, fields_.rankNumber));
    }
    MovieClip* flash = track->findMovieClip(kFlashClip);
    if (flash != nullptr) {
        // Held still and hidden until a tier is passed; the loop below then gives it its range.
        flash->stop();
        flash->setVisible(false);
    }
    MovieClip* promotion = track->findMovieClip(kPromotionClip);
    if (promotion != nullptr) {
        promotion->gotoAndStopAtLabel(kPromotionIdle);
    }
    if (TextField* title = track->findTextField(kTrackTitle)) {
        title->refit(true, false);
    }
    MovieClip* outer = track->findMovieClip(kTrackBar);
    // The bar sits in a clip of the same name, hence the second lookup with the same constant.
    MovieClip* bar = outer != nullptr ? outer->findMovieClip(kTrackBar) : nullptr;
    TextField* barText = track->findTextField(kTrackBarText);
    // The card starts at the old tier. The deferred steps move it on, so the new tier is not given
    // away before its bar fills.
    showCardTier(o);
    if (final || ranked) {
        // These two states have no next reward and no bar to fill, so what an earlier call left is
        // removed and the walk is skipped.
        clearCardTierReward();
        return;
    }
    showCardTierReward(o + 1);
    // Tier values without a row are skipped and the walk goes on at the next tier value a row has, so a
    // sparse track takes as many turns as it has rows (one log line names each gap).
    for (int64_t t64 = o; t64 <= n;) {
        const int32_t t = static_cast<int32_t>(t64);
        const Table73Data* row = tierRow(t);
        if (row == nullptr) {
            // The walk goes straight to the next tier that has a row. With rows 1 and 4, a walk
            // that reaches 2 logs the gap 2 to 3 and resumes at 4; the logged end is held to n.
            const int64_t resume = nextTierAbove(t);
            debugLog(String::format("battle result: no card tier %d to %d on the track", static_cast<int>(t),
                                    static_cast<int>(std::min<int64_t>(resume - 1, n))));
            t64 = resume;
            continue;
        }
        // Counted in 64 bits and advanced before the rest of the turn, so even a last tier at the
        // int limit ends the loop.
        ++t64;
        const Table73Data* next = t < std::numeric_limits<int32_t>::max() ? tierRow(t + 1) : nullptr;
        // The first tier's next reward was already shown above; from the second turn on it is
        // changed when that tier's bar is due.
        if (next != nullptr && t > o) {
            sequence.add(std::make_unique<DeferredAction>(CardTierRewardFactory{this, t}));
        }
        // Each bar runs between a tier's threshold and the next one's. With thresholds 0, 100 and
        // 250, a standing of 80 and a gain of 90, the first bar goes from 80 to 100 and the second
        // from 100 to 170 out of 250. The max and min trim the first and last bar to the real
        // standing. The last tier has no next one and uses its own threshold as the upper end.
        const int32_t upper = next != nullptr ? next->getThreshold() : row->getThreshold();
        const int32_t lower = row->getThreshold();
        sequence.add(std::make_unique<ProgressBar>(bar, barText, std::max(lower, w), std::min(total, upper), upper,
                                                   String(), String(kTierTickSound),
                                                   t == n ? kLastTierBarTime : kTierBarTime, lower, nullptr, nullptr,
                                                   kTierBarOptions, nullptr, String(kTierFullSound)));
        // True when the standing reaches the next tier: in the example 170 passes 100 but not 250,
        // so the card changes once.
        if (next != nullptr && total64 >= next->getThreshold()) {
            sequence.add(std::make_unique<DeferredAction>(CardTierShowFactory{this, t}));
            if (flash != nullptr || promotion != nullptr) {
                // Promotion and flash go into one set, so the sequence takes them as a single
                // step.
                auto set = std::make_unique<ActionSet>();
                if (promotion != nullptr) {
                    auto range = std::make_unique<ClipRangeAction>(promotion);
                    range->setStartLabel(String(kPromotionStart));
                    range->setEndLabel(String(kPromotionEnd));
                    set->add(std::move(range));
                }
                if (flash != nullptr) {
                    auto range = std::make_unique<ClipRangeAction>(flash);
                    range->setEndFrame(flash->getFrameCount() - 1);
                    set->add(std::move(range));
                    flash->setVisible(true);
                }
                sequence.add(std::move(set));
            }
        }
    }
}

// ---- the tallies and the closing buttons ----

namespace {

float tallyTime(int64_t count) {
    return std::min(static_cast<float>(count) * ResultRewardStage::kTallyCountStep, ResultRewardStage::kTallyCountCap);
}

TextField* rowField(MovieClip* clip, const char* name) { return clip != nullptr ? clip->findTextField(name) : nullptr; }

} // namespace

String ResultRewardStage::titleKey() const {
    const ResultFields& f = panel_.fields();
    // Kinds 2 and 5 have one title for any result; the other kinds choose between first, low and
    // the rest, with first tested before low.
    if (f.battleKind == 2 || f.battleKind == 5) {
        return String(kTitleKeys[3]);
    }
    return String(kTitleKeys[CompositePanel::isFirst(f) ? 0 : CompositePanel::isLow(f) ? 1 : 2]);
}

MovieClip* ResultRewardStage::addTallyRow(ActionSequence* sequence, std::vector<DisplayObject*>* list,
                                          MovieClip* parent, int32_t value, const char* rowName, const String& labelKey,
                                          bool plain) {
    MovieClip* row = parent != nullptr ? parent->findMovieClipByString(String(rowName)) : nullptr;
    if (row == nullptr) {
        return nullptr;
    }
    // A row without a value is hidden and kept out of the list, so stackRows closes the gap. It is
    // still returned, so null means just that the clip doesn't exist.
    if (value <= 0) {
        row->setVisible(false);
        return row;
    }
    if (list != nullptr) {
        list->push_back(row);
    }
    if (TextField* label = row->findTextField(kRowLabel)) {
        const String text(*localize(labelKey));
        if (plain) {
            label->setText(text);
            label->restoreFontSize();
        } else {
            label->setTextFitted(text);
        }
    }
    // Without a sequence the row is filled but neither hidden nor faded; the caller then adds its
    // own reveal, as addTallies does for row F.
    if (sequence != nullptr) {
        hideUntilShown(row);
        sequence->add(std::make_unique<FadeInAction>(kTallyFade, row, FadeInAction::kOwnFlag));
    }
    row->setTextFieldText(kRowValue, countText(value));
    return row;
}

void ResultRewardStage::addCountUp(MovieClip* row, ActionSequence* sequence, ActionSet* set, int32_t start,
                                   int32_t amount) {
    // A zero amount adds no step, so no sound or pause is spent on a number that doesn't change.
    if (amount == 0) {
        return;
    }
    auto countUp = std::make_unique<CountUpAction>(
        rowField(row, kRowValue), row != nullptr ? row->findMovieClip(kRowIcon) : nullptr, start,
        clampInt(static_cast<int64_t>(start) + amount), tallyTime(amount), String(kCountTemplate),
        String(kCountFirstSound), String(kCountSound), CountUpAction::kNumber);
    // The step goes to the sequence if one is given, else to the set; callers pass one of the two.
    if (sequence != nullptr) {
        sequence->add(std::move(countUp));
    } else if (set != nullptr) {
        set->add(std::move(countUp));
    }
}

void ResultRewardStage::setupCountRow(MovieClip* row, int32_t start, int32_t amount) {
    if (row == nullptr) {
        return;
    }
    row->setTextFieldText(kRowLabel, stageText(kTotalKey));
    TextField* value = row->findTextField(kRowValue);
    if (value == nullptr) {
        return;
    }
    // Lays the icon and the number out for the final text and then puts the start value back, so
    // the place already fits the number the count ends on.
    TextField::setTextKeepCentre(row->findMovieClip(kRowIcon), value,
                                 countText(static_cast<int64_t>(start) + amount));
    value->setText(countText(start));
}

void ResultRewardStage::stackRows(const std::vector<DisplayObject*>& list, float topY) {
    float y = topY;
    for (DisplayObject* object : list) {
        if (object == nullptr) {
            continue;
        }
        const QuadRect box = object->getBoundsIn(object->getParent());
        // Puts the top of the object's box at y, not its origin. With y = 10, an object at 50
        // whose box begins at 40 moves to 20, which puts its box at 10. The next object then
        // follows directly below its height.
        object->setY(y + (object->getY() - box.top));
        y += object->getHeight();
    }
}

// Fills the tally box and adds its steps: the rows that make up the total, each followed by the
// total counting on by its amount, then the transfer from row F to row E, and row G. The rows are
// placed last, when it is known which are shown, and the box, its background and the card track
// are adjusted to the height saved. The closing buttons follow even without the box.
void ResultRewardStage::addTallies(ActionSequence& sequence, const String& rowOneKey) {
    const int32_t i3 = fields_.intI(3);
    const int32_t i6 = fields_.intI(6);
    const int32_t i7 = fields_.intI(7);
    const int32_t i8 = fields_.intI(8);
    const int32_t j1 = panel_.fields().j[0];
    const int32_t a = fields_.kind11Amount(1);
    MovieClip* box = panel_.findChild(kTallies);
    if (box != nullptr) {
        // The box comes in with what this stretch leaves shown inside it (the popup's start hid it all).
        hideUntilShown(box);
        MovieClip* background = box->findMovieClip(kTallyBackground);
        MovieClip* rowE = box->findMovieClip(kRowE);
        MovieClip* rowF = box->findMovieClip(kRowF);
        MovieClip* rowG = box->findMovieClip(kRowG);
        for (MovieClip* clip : {background, rowE, rowF, rowG}) {
            if (clip != nullptr) {
                clip->setVisible(false);
            }
        }
        // Taken before the rows are filled and stacked, as the measure for the height the box
        // loses.
        const float h0 = box->getHeight();
        box->setTextFieldText(kTallyTitle, stageText(kTalliesTitleKey));
        std::vector<DisplayObject*> list;
        // restoreBelow is false here: hideUntilShown has already run on the box, and another full
        // show would undo the hiding of the clips above.
        addRevealSteps(sequence, box, false, false);
        float topY = 0.0f;
        if (MovieClip* header = box->findMovieClip(kHeaderRow)) {
            topY = header->getBoundsIn(box).top;
            header->setVisible(panel_.fields().flagB(3));
            if (panel_.fields().flagB(3)) {
                header->setTextFieldText(kRowValue, stageText(kHeaderRowKey));
                list.push_back(header);
            }
        }
        sequence.add(std::make_unique<DelayAction>(kTallyPause));
        MovieClip* total = box->findMovieClip(kTotalRow);
        // The total is laid out for the sum of all four parts although the transfer isn't counted
        // in this row. With i3 = 10, a = 5, i7 = 3 and i6 = 2 the layout is made for 20, while the
        // row counts from 0 to 10, to 15 and to 18.
        const int64_t sumAll = static_cast<int64_t>(i3) + a + i7 + i6;
        setupCountRow(total, 0, clampInt(sumAll));
        addTallyRow(&sequence, &list, box, i3, kRowNames[0], rowOneKey, false);
        addCountUp(total, &sequence, nullptr, 0, i3);
        addTallyRow(&sequence, &list, box, a, kRowNames[1], String(kRow2Key), false);
        // Each count starts where the one before it ended, so the number never jumps.
        addCountUp(total, &sequence, nullptr, i3, a);
        box->setChildVisible(kSpareRow, false);
        MovieClip* row3 = addTallyRow(&sequence, &list, box, i7, kRowNames[2], String(kRow3Key), true);
        const int32_t beforeTransfer = clampInt(static_cast<int64_t>(i3) + a + i7);
        addCountUp(total, &sequence, nullptr, clampInt(static_cast<int64_t>(i3) + a), i7);
        float y0 = 0.0f;
        if (total != nullptr) {
            // The total comes after the rows it sums. Its old y is kept to tell how far the
            // stacking moves it.
            list.push_back(total);
            y0 = total->getY();
        }
        if (row3 != nullptr) {
            makeInputField(row3->findTextField(kRowLabel), stageText(kRow3Key),
                           findInTable46(String(kRow3Style), nullptr));
        }
        if (i6 >= 1) {
            // Called without sequence and list: it sets label and value, while the reveal is the
            // slide added next, and the row is not stacked with the others.
            addTallyRow(nullptr, nullptr, box, clampInt(static_cast<int64_t>(i6) + i8), kRowF, String(kRowFKey), false);
            addRevealSteps(sequence, rowF, true);
            sequence.add(std::make_unique<DelayAction>(kRevealPause));
            if (rowE != nullptr) {
                hideUntilShown(rowE);
            }
            // Row E was hidden above with its own flag; this step shows it after row F has slid
            // in, and its count follows.
            sequence.add(std::make_unique<RevealShow>(rowE));
            sequence.add(std::make_unique<DelayAction>(kRevealPause));
            setupCountRow(rowE, beforeTransfer, i6);
            auto set = std::make_unique<ActionSet>();
            addCountUp(rowE, nullptr, set.get(), beforeTransfer, i6);
            // Moves the amount from one row to the other: row F counts down from i6 + i8 to i8
            // while row E counts up by i6. With i6 = 2, i8 = 7 and 18 reached so far, F goes from
            // 9 to 7 and E from 18 to 20, both in the same time.
            set->add(std::make_unique<CountUpAction>(rowField(rowF, kRowValue), box->findMovieClip(kTallyIcon),
                                                     clampInt(static_cast<int64_t>(i6) + i8), i8, tallyTime(i6),
                                                     String(kCountTemplate), String(), String(), CountUpAction::kNumber));
            sequence.add(std::move(set));
        }
        if (j1 >= 1 && rowG != nullptr) {
            restoredText(rowG->findTextField(kRowLabel), stageText(kRowGKey));
            addRevealSteps(sequence, rowG, false);
            sequence.add(std::make_unique<CountUpAction>(rowField(rowG, kRowValue), rowG->findMovieClip(kRowIcon), 0,
                                                         j1, tallyTime(j1), String(kCountTemplate),
                                                         String(kCountFirstSound), String(kCountSound),
                                                         CountUpAction::kNumber));
            list.push_back(rowG);
        }
        stackRows(list, topY);
        // Rows E and F are not in the list, so they are moved by the same distance as the total to
        // keep their place beside it.
        const float d = total != nullptr ? y0 - total->getY() : 0.0f;
        for (MovieClip* row : {rowE, rowF}) {
            if (row != nullptr) {
                row->setY(row->getY() - d);
            }
        }
        if (background != nullptr) {
            background->setVisible(true);
        }
        // If the box was 400 high and is now 340, dh is 60: the background becomes 60 lower, and
        // the box and the card track move by half of that, 30, which keeps the box around its old
        // middle.
        const float dh = h0 - box->getHeight();
        if (background != nullptr) {
            background->setHeight(background->getHeight() - dh);
        }
        box->setY(box->getY() + dh * 0.5f);
        if (MovieClip* track = findCardTrack()) {
            track->setY(track->getY() + dh * 0.5f);
        }
    }
    addClosingButtons(sequence);
}

void ResultRewardStage::addClosingButtons(ActionSequence& sequence) {
    std::unique_ptr<UiAction> step;
    // A blocked offer hides the continue button and fades in the info box in its place; otherwise
    // the panel supplies the step for the button, which may be null.
    if (panel_.isOfferBlocked()) {
        if (Button* button = panel_.continueButton()) {
            button->setVisible(false);
        }
        auto set = std::make_unique<ActionSet>();
        set->add(std::make_unique<FadeInAction>(CompositePanel::kSlotFadeTime, panel_.infoBox()));
        step = std::move(set);
    } else {
        step = panel_.continueFadeStep();
    }
    if (panel_.hasOffer()) {
        // With an offer everything comes in as one set, so the continue step and the offer's parts
        // fade in together.
        auto set = std::make_unique<ActionSet>();
        if (step != nullptr) {
            set->add(std::move(step));
        }
        const auto fade = [&set](DisplayObject* target) {
            if (target != nullptr) {
                // Hidden first, so the part can't be seen before its fade starts.
                target->setVisible(false);
                set->add(std::make_unique<FadeInAction>(CompositePanel::kSlotFadeTime, target));
            }
        };
        // The holder of the slots is needed from two placed slots on; a single one comes in
        // without it.
        if (panel_.placedCount() >= 2) {
            fade(panel_.slotsHolder());
        }
        fade(panel_.offerButton());
        // Bounded by kSlotCount as well, so a larger placed count can't ask for a slot that isn't
        // there.
        for (int32_t n = 0; n < panel_.placedCount() && n < CompositePanel::kSlotCount; ++n) {
            fade(panel_.slot(n));
        }
        sequence.add(std::move(set));
    } else if (step != nullptr) {
        sequence.add(std::move(step));
    }
    if (Button* button = panel_.continueButton(); button != nullptr && button->getOwnerClip() != nullptr) {
        // The caption is chosen while the sequence is being built; a list update that starts or
        // ends later doesn't change it here.
        button->getOwnerClip()->setTextFieldText(
            kRowValue, stageText(ListUpdateState::instance().active ? CompositePanel::kContinueWaitKey
                                                                     : CompositePanel::kContinueLeaveKey));
    }
}

// ---- the event progress stage ----

CharacterAssetPreparer& characterAssetPreparer() {
    // An empty hook until other code assigns it through the reference; prepareCharacterAssets
    // checks that it is set.
    static CharacterAssetPreparer preparer;
    return preparer;
}

void prepareCharacterAssets(ResourceLoadBatch* batch, const GameData* row, bool opponent) {
    if (row == nullptr) {
        return;
    }
    // The two parts are independent: without a batch nothing is queued, but the hook still runs,
    // and without a hook the queueing still happens.
    if (batch != nullptr) {
        queueCharacterRow(*batch, dynamic_cast<const CharacterData*>(row), opponent);
    }
    if (characterAssetPreparer()) {
        characterAssetPreparer()(row, nullptr, String());
    }
}

} // namespace ql
