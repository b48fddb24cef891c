/*
 * Builds two event sections that the battle result popup plays over its own clip, and the base
 * they share. A section's constructor loads its clips by anchor kind and sets their resting state
 * from the owner's event info. addShowActions then appends the animated steps to a sequence the
 * caller runs, while update moves what depends on time: the countdown in one section, the level-up
 * effect in the other. In the reward section the two paths meet in revealDone_, which a sequence
 * step sets and update waits for. Steps capture raw pointers to the section and its panel, so both
 * must outlive the sequence.
 */
#include "screens/panels/ResultSection.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table58Data.h"
#include "screens/panels/CompositePanel.h"
#include "screens/panels/ResultFields.h"
#include "screens/panels/ResultPlayerRow.h"
#include "screens/rewards/RewardCardBinder.h"
#include "screens/rewards/RewardScreenOps.h"
#include "ui/ActionSet.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/RowTextHelpers.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {

// The container joins the owner's clip here, before a derived constructor loads parts into it. If
// the owner has no clip, it stays unattached and the rest of the section still works on it.
ResultSection::ResultSection(CompositePanel& owner) : owner_(&owner), container_(kPartCount) {
    if (MovieClip* clip = owner.getClip()) {
        clip->addChild(&container_);
    }
}

// container_ is a member held by value, so it has to leave the owner's clip before its memory
// goes; otherwise the clip would keep a child that no longer exists.
ResultSection::~ResultSection() {
    parts_.clear();
    container_.removeFromParent();
    owner_ = nullptr;
}

// Replaces the parts with those of the export. If the clip file isn't found, the list ends up as
// kPartCount null entries, so the lookups below return null and callers have to test for it.
void ResultSection::loadParts(const String& exportName) {
    parts_.clear();
    if (const ClipFile* file = findClipFile(CompositePanel::kClipFile, exportName.c_str())) {
        addScreenAnchoredParts(container_, *file, exportName, parts_);
        parts_.erase(parts_.begin()); // the leading empty entry: index = anchor kind
    }
    // Pads with null or cuts to kPartCount, so every anchor kind has an entry whatever the export
    // held. The parts are then stopped, and from here on they move only where a section sets a
    // frame or adds a range action.
    parts_.resize(kPartCount);
    for (const auto& p : parts_) {
        if (p != nullptr) {
            p->stop();
        }
    }
}

// Null both for a kind outside the list and for a kind the export has no part for.
MovieClip* ResultSection::part(int kind) const {
    return kind >= 0 && kind < static_cast<int>(parts_.size()) ? parts_[static_cast<size_t>(kind)].get() : nullptr;
}

// Searches the parts in anchor order and returns the first hit, so a name used in two parts
// resolves to the lower anchor kind.
MovieClip* ResultSection::findClip(const String& name) const {
    for (const auto& p : parts_) {
        if (p != nullptr) {
            if (MovieClip* clip = p->findMovieClipByString(name)) {
                return clip;
            }
        }
    }
    return nullptr;
}

TextField* ResultSection::findText(const String& name) const {
    for (const auto& p : parts_) {
        if (p != nullptr) {
            if (TextField* text = p->findTextFieldByString(name)) {
                return text;
            }
        }
    }
    return nullptr;
}

namespace {

// The localized key with the number in place of the token.
String withNumber(const char* key, const char* token, int64_t value) {
    // The cast matches %lld, since int64_t is plain long on some platforms.
    return localized(String(key)).replace(String(token), String::format("%lld", static_cast<long long>(value)));
}

// 0 stands for no battle manager as well as for a mode whose kind is 0.
int32_t deviceModeKind() {
    const ClientBattleManager* manager = getClientBattleManager();
    return manager != nullptr ? manager->mode().deviceBattleKind : 0;
}

} // namespace

// The visibility is worked out once and applied to the goal, the countdown text and clip, and the
// variant text, so they start out shown or hidden together.
EventProgressSection::EventProgressSection(CompositePanel& owner) : ResultSection(owner) {
    loadParts(String(kExport));
    const ResultEventInfo& info = owner.eventInfo();
    variant_ = info.variant();
    if (MovieClip* header = part(kHeaderPart)) {
        // A category event wins over the variant: with variant 4 it still gets kCategoryLabel.
        // patternCase and markCount test in the same order, so the header and the marks agree.
        header->gotoAndStopAtLabel(info.isCategoryEvent() ? kCategoryLabel
                                   : variant_ == 4        ? kVariant4Label
                                   : variant_ == 3        ? kVariant3Label
                                                          : kDefaultLabel);
    }
    TextField* goal = findText(String(kGoalText));
    countdownText_ = findText(String(kCountdownText));
    // totalSeconds_ keeps the starting time as the divisor for the countdown clip's position; only
    // secondsLeft_ runs down.
    totalSeconds_ = secondsLeft_ = static_cast<float>(info.secondsLeft());
    const bool visible = isCountdownVisible();
    for (TextField* text : {goal, countdownText_}) {
        if (text != nullptr) {
            text->setVisible(visible);
        }
    }
    if (visible) {
        if (goal != nullptr) {
            // kGoalText is both the text field's name and the key of its localized text, so
            // renaming one means renaming the other. The countdown and variant texts work the same
            // way.
            goal->setText(withNumber(kGoalText, kCountToken, info.goalCount()));
        }
        if (countdownText_ != nullptr) {
            countdownText_->setText(String());
        }
    }
    countdownClip_ = findClip(String(kCountdownClip));
    if (countdownClip_ != nullptr) {
        countdownClip_->setVisible(visible);
        countdownClip_->gotoAndStop(0);
    }
    if (TextField* text = findText(String(kVariantText))) {
        text->setText(withNumber(kVariantText, kCountToken, variant_));
        text->setVisible(visible);
    }
}

EventProgressSection::~EventProgressSection() {
    countdownText_ = nullptr;
    countdownClip_ = nullptr;
}

// Tests the event info's seconds and not the running secondsLeft_, so the local count reaching 0
// doesn't hide the countdown by itself; it then stays at 0.
bool EventProgressSection::isCountdownVisible() const {
    const CompositePanel& panel = owner();
    if (panel.stayOnEvent()) {
        const int32_t kind = deviceModeKind();
        // Any kind other than 1, including the 0 returned without a battle manager, falls to the
        // second setting. A clear flag hides the countdown.
        const Table09Setting shown =
            kind == 1 ? Table09Setting::EventCountdownInDeviceBattle1 : Table09Setting::EventCountdownInDeviceBattle2;
        if (isTable9FlagClear(shown)) {
            return false;
        }
    }
    return panel.eventInfo().hasEventGoal() && panel.eventInfo().secondsLeft() > 0;
}

void EventProgressSection::update(float dt, float) {
    // The time runs down before the visibility test, so a countdown that is hidden for a while
    // shows the right time when it comes back.
    secondsLeft_ -= dt;
    if (!isCountdownVisible()) {
        return;
    }
    if (countdownText_ != nullptr) {
        // Rounds up, so 0.2 seconds left still reads 1 and 0 appears only when the time is up. The
        // max keeps a negative rest at 0.
        const double shown = std::max(0.0, std::ceil(static_cast<double>(secondsLeft_)));
        countdownText_->setText(withNumber(kCountdownText, kTimeToken, static_cast<int64_t>(shown)));
    }
    if (countdownClip_ != nullptr) {
        // The clip runs forward as the time runs out. With 60 seconds in total, 15 left and 41
        // frames, the fraction is 0.25 and the frame is 0.75 * 40 = 30. The 0.001 floor avoids a
        // division by zero when the section started with no time.
        const float fraction = std::clamp(secondsLeft_ / std::max(totalSeconds_, 0.001f), 0.0f, 1.0f);
        const int32_t last = std::max(countdownClip_->getFrameCount() - 1, 0);
        const int32_t frame = std::clamp(static_cast<int32_t>((1.0f - fraction) * static_cast<float>(last)), 0, last);
        countdownClip_->setVisible(true);
        countdownClip_->gotoAndStop(frame);
    }
}

// One more than the number of marks in a row, as addMarks counts from 1 up to but not including
// it: variant 4 gives 5, hence marks 1 to 4.
int32_t EventProgressSection::markCount(bool categoryEvent, int32_t variant) {
    if (categoryEvent) {
        return 3;
    }
    return variant == 3 ? 4 : variant == 4 ? 5 : 3;
}

// The index into the four mark name patterns: 0 category event, 1 variant 3, 2 variant 4, 3
// everything else. The pattern arrays have to keep this order.
int EventProgressSection::patternCase() const {
    if (owner().eventInfo().isCategoryEvent()) {
        return 0;
    }
    return variant_ == 3 ? 1 : variant_ == 4 ? 2 : 3;
}

// Sets the marks' frames at once and appends steps only for the mark this battle earned. For
// variant 3 with 2 wins after a won battle, mark 1 stands on its last frame, mark 2 waits on frame
// 0 for its sound and animation, and mark 3 stays on frame 0. When reached is 0, nothing is
// animated.
void EventProgressSection::addMarks(ActionSequence& sequence, const char* const patterns[4], int32_t reached,
                                    bool playsReached) {
    const int32_t n = markCount(owner().eventInfo().isCategoryEvent(), variant_);
    const char* pattern = patterns[patternCase()];
    for (int32_t i = 1; i < n; ++i) {
        MovieClip* mark = findClip(String::format(pattern, static_cast<int>(i)));
        if (mark == nullptr) {
            continue;
        }
        if (i == reached && playsReached) {
            mark->setVisible(true);
            mark->gotoAndStop(0);
            sequence.add(std::make_unique<SoundAction>(DataTables::findInTable4(String(kMarkSound))));
            sequence.add(std::make_unique<ClipRangeAction>(mark));
        } else {
            mark->gotoAndStop(i <= reached ? std::max(mark->getFrameCount() - 1, 0) : 0);
        }
    }
}

// Appends the goal sound, then the win marks, then the loss marks. The counts must already include
// this battle, because the mark at the count itself is the one that plays.
void EventProgressSection::addShowActions(ActionSequence& sequence) {
    const ResultEventInfo& info = owner().eventInfo();
    if (!info.hasEvent()) {
        reportError(String("battle result: the event progress without an event"));
        return;
    }
    const ResultFields& f = owner().fields();
    if (info.hasEventGoal()) {
        const char* sound = kGoalSounds[CompositePanel::isFirst(f) ? 0 : CompositePanel::isLow(f) ? 1 : 2];
        sequence.add(std::make_unique<SoundAction>(DataTables::findInTable4(String(sound))));
    }
    addMarks(sequence, kWinMarkPatterns, info.wins(), CompositePanel::isFirst(f));
    addMarks(sequence, kLossMarkPatterns, info.losses(), CompositePanel::isLow(f));
    // Without an event goal the section leaves by itself: after the delay its parts fade out
    // together. With a goal no fade is added here and the parts stay up.
    if (!info.hasEventGoal()) {
        sequence.add(std::make_unique<DelayAction>(kFadeDelay));
        auto fade = std::make_unique<ActionSet>();
        for (int kind = 0; kind < kPartCount; ++kind) {
            if (MovieClip* p = part(kind)) {
                fade->add(std::make_unique<FadeOutAction>(kFadeTime, p));
            }
        }
        sequence.add(std::move(fade));
    }
}

// Keeps together what the item's card binder is created from. The reward is built on the address
// of goal and the progress on the address of reward, so a filled card must not be copied or moved.
// The binder is declared last and is therefore destroyed first.
struct EventRewardSection::ItemCard {
    RewardGoal goal;
    GoalReward reward;
    GoalProgress progress;
    std::unique_ptr<RewardCardBinder> binder;
};

RewardCardBinder* EventRewardSection::itemView() const {
    return itemView_ != nullptr ? itemView_->binder.get() : nullptr;
}

// Puts the clips in the state the animation starts from. The target level is looked up in table
// 58, the matching level item is picked from the event's items, and showReward then fills the
// reward box, so rewardEntry_, item_ and showsReward_ must be set before that call.
EventRewardSection::EventRewardSection(CompositePanel& owner) : ResultSection(owner) {
    loadParts(String(kExport));
    effectLayer_ = std::make_unique<HudEffectLayer>();
    container().addChild(effectLayer_.get());
    // The part's own flag: what the section hides inside it stays hidden when the reveal shows it.
    if (MovieClip* main = part(kMainPart)) {
        main->DisplayObject::setVisible(false);
        main->gotoAndStop(0);
    }
    const ResultEventInfo& info = owner.eventInfo();
    const bool reached = info.targetReached();
    if (MovieClip* title = findClip(String(kTitleName))) {
        title->setTextFieldText(kTitleName, localized(String(info.belowTarget() ? kTitleBelowKey : kTitleOtherKey)));
    }
    if (MovieClip* subtitle = findClip(String(kSubtitleName))) {
        subtitle->setTextFieldText(kSubtitleName, reached ? String() : localized(String(kSubtitleKey)));
    }
    if (MovieClip* badge = findClip(String(kBadgeClip))) {
        showOnOffState(badge, info.badgeOff());
    }
    barClip_ = findClip(String(kBarClip));
    nextBarClip_ = findClip(String(kNextBarClip));
    const int32_t target = info.targetLevel();
    // The target comes from the server: the highest level has no next one (and no overflow).
    const bool hasNext = target < INT32_MAX && findTable58RowByKey(target + 1) != nullptr;
    // The levels are 64-bit so that target + 1 can't overflow. For a target of INT32_MAX the next
    // level clamps back to INT32_MAX, and that icon is hidden because hasNext is false.
    const struct {
        const char* name;
        int64_t level;
    } icons[] = {{kBeforeIcon, info.levelBefore()}, {kTargetIcon, target}, {kNextIcon, int64_t{target} + 1}};
    for (const auto& icon : icons) {
        if (MovieClip* clip = findClip(String(icon.name))) {
            // A level past the int range has no row.
            showIconForId(*clip, static_cast<int32_t>(std::clamp<int64_t>(icon.level, INT32_MIN, INT32_MAX)), true);
            // Compares the pointers and not the characters, which works because the table entry
            // was filled from this same constant.
            if (icon.name == kNextIcon) {
                clip->setVisible(hasNext);
            }
        }
    }
    if (nextBarClip_ != nullptr) {
        nextBarClip_->gotoAndStop(0);
        nextBarClip_->setVisible(hasNext);
    }
    if (barClip_ != nullptr) {
        // addShowActions computes its first bar frame from the same start value, so the bar
        // doesn't jump when the filling begins.
        barClip_->gotoAndStop(CompositePanel::perMilleFrame(barClip_->getFrameCount(), info.startPerMille()));
    }
    if (info.hasLevelReward() && info.levelRewardAmount() > 0) {
        rewardEntry_ = std::make_unique<RewardEntry>(kRewardType, info.levelRewardAmount(), nullptr, 0);
        const std::vector<ResultEventItem>& items = info.items();
        // Goes from the back, so the last completed level item whose threshold is the target level
        // wins. The goal, reward and progress built here serve only the completeness test; item_
        // points into the event info's own list, which must not change while the section uses it.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            RewardGoal goal{it->kind, it->threshold};
            GoalReward reward{&goal, &it->reward};
            GoalProgress progress{&reward, it->value, 0};
            if (progress.isComplete() && it->kind == kLevelGoalType && it->threshold == target) {
                item_ = &*it;
                break;
            }
        }
    }
    // The reward needs all three: an entry with an amount above 0, a level below the target, and
    // the table 9 switch clear. showReward can still withdraw it when the reward box isn't there.
    showsReward_ = rewardEntry_ != nullptr && info.belowTarget() && isTable9FlagClear(Table09Setting::EventLevelRewardSwitch);
    showReward(info);
    if (MovieClip* holder = findClip(String(kEffectHolder))) {
        effectAnchor_ = holder->findMovieClip(kEffectAnchor);
    }
    // With the target already reached there is no level-up to celebrate: dropping the anchor keeps
    // update from playing the effect.
    if (reached && effectAnchor_ != nullptr) {
        effectAnchor_->setVisible(false);
        effectAnchor_ = nullptr;
    }
}

// Without a box showsReward_ is cleared, so addShowActions skips the reward frames and takes the
// longer closing pause.
void EventRewardSection::showReward(const ResultEventInfo& info) {
    MovieClip* box = findClip(String(kRewardClip));
    if (box == nullptr) {
        showsReward_ = false;
        return;
    }
    box->stopAllRecursive();
    box->setVisible(showsReward_);
    if (!showsReward_) {
        return;
    }
    if (MovieClip* slot = box->findMovieClip(kRewardSlot)) {
        if (rewardEntry_ != nullptr) {
            rewardView_ = std::make_unique<RewardSlotBinding>(rewardEntry_.get(), slot, kRewardSlotStyle,
                                                              info.targetLevel());
        } else {
            slot->stop();
            slot->setVisible(false);
        }
    }
    box->gotoAndStopAtLabel(item_ != nullptr ? kWithItemLabel : kWithoutItemLabel);
    if (MovieClip* card = box->findMovieClip(kItemSlot)) {
        card->setVisible(item_ != nullptr);
        if (item_ != nullptr) {
            // Allocated on the heap so that the addresses taken between its members stay valid as
            // long as the card exists.
            itemView_ = std::make_unique<ItemCard>();
            ItemCard& c = *itemView_;
            c.goal = RewardGoal{item_->kind, item_->threshold};
            c.reward = GoalReward{&c.goal, &item_->reward};
            c.progress = GoalProgress{&c.reward, item_->value, 0};
            c.binder = RewardCardBinder::create(&c.reward, &c.progress, card, kItemCardMode);
        }
    }
}

// The effect stops while its layer still exists, and the layer leaves the container before it is
// deleted. rewardView_ was made with a pointer to rewardEntry_, so the view goes first and the
// entry after it.
EventRewardSection::~EventRewardSection() {
    stopEffect();
    if (effectLayer_ != nullptr) {
        effectLayer_->removeFromParent();
    }
    effectLayer_.reset();
    rewardView_.reset();
    itemView_.reset();
    rewardEntry_.reset();
    effectAnchor_ = nullptr;
}

// Both the last step of the sequence and the destructor call this; the flag makes the second call
// do nothing.
void EventRewardSection::stopEffect() {
    if (effectStarted_ && effectLayer_ != nullptr) {
        effectLayer_->remove(effectId_);
    }
    effectStarted_ = false;
}

// The anchor counts as shown only if it and every ancestor are visible. Without an anchor the loop
// doesn't run and the result is false.
bool EventRewardSection::anchorShown() const {
    for (const DisplayObject* node = effectAnchor_; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return effectAnchor_ != nullptr;
}

void EventRewardSection::update(float dt, float) {
    // The effect gets one try, once the reveal step has run and the anchor is really on screen.
    // effectTried_ is set even if the table row or the effect is missing, so the lookup isn't
    // repeated on later updates.
    if (revealDone_ && !effectTried_ && (effectAnchor_ == nullptr || anchorShown())) {
        if (effectAnchor_ != nullptr) {
            const Table07Data* row = findInTable7(String(kLevelUpEffect), nullptr);
            if (const BattleEffect* effect = row != nullptr ? effectLayer_->playAt(row, *effectAnchor_) : nullptr) {
                effectId_ = effect->value();
                effectStarted_ = true;
            }
        }
        effectTried_ = true;
    }
    effectLayer_->update(dt);
}

// Order of the steps: tint the player rows, fade the popup back, open, fill the bars, show the
// reward if there is one, then swap section and popup again and remove the tint. The main part is
// made visible at once, while the sequence is still being built.
void EventRewardSection::addShowActions(ActionSequence& sequence) {
    CompositePanel& panel = owner();
    const ResultEventInfo& info = panel.eventInfo();
    if (!info.hasEvent()) {
        reportError(String("battle result: the event reward without an event"));
        return;
    }
    MovieClip* main = part(kMainPart);
    if (main != nullptr) {
        main->DisplayObject::setVisible(true);
        main->gotoAndStop(0);
    }
    CompositePanel* owner = &panel;
    auto tint = std::make_unique<ActionSet>();
    // The rows are read when the step runs, not when it is added. Returning true ends the step on
    // its first poll.
    tint->add(std::make_unique<PollAction>([owner] {
        for (const auto& row : owner->playerRows()) {
            row->setTintAlpha(true);
        }
        return true;
    }));
    sequence.add(std::move(tint));
    // The popup's parts and rows fade back while the section plays, and come back after it (their own
    // flags: what they hide inside stays hidden).
    auto fadeOut = std::make_unique<ActionSet>();
    auto fadeBack = std::make_unique<ActionSet>();
    // Adds each target to both sets, so whatever fades out also comes back. Parts are added only
    // if visible now, since the fade back would otherwise bring up parts the popup had hidden.
    const auto fade = [&](DisplayObject* target) {
        fadeOut->add(std::make_unique<FadeOutAction>(kFadeTime, target, FadeOutAction::kOwnFlag));
        fadeBack->add(std::make_unique<FadeInAction>(kFadeTime, target, FadeInAction::kOwnFlag));
    };
    for (size_t kind = 2; kind < panel.partsA().size(); ++kind) {
        if (MovieClip* p = panel.partsA()[kind].get(); p != nullptr && p->isVisible()) {
            fade(p);
        }
    }
    for (const auto& row : panel.playerRows()) {
        if (MovieClip* clip = row->mainClip()) {
            fade(clip);
        }
    }
    for (size_t kind = 1; kind < panel.partsB().size(); ++kind) {
        if (MovieClip* p = panel.partsB()[kind].get(); p != nullptr && p->isVisible()) {
            fade(p);
        }
    }
    // fadeOut is empty after this move, so fade must not be called below this line. fadeBack is
    // held until the closing set.
    sequence.add(std::move(fadeOut));
    const int32_t barStart = main != nullptr ? main->getFrameIndexByLabel(kBarStartLabel) : -1;
    const int32_t barEnd = main != nullptr ? main->getFrameIndexByLabel(kBarEndLabel) : -1;
    const int32_t rewardIn = main != nullptr ? main->getFrameIndexByLabel(kRewardLabel) : -1;
    if (main != nullptr) {
        auto opening = std::make_unique<ClipRangeAction>(main);
        opening->setStartFrame(0);
        opening->setEndFrame(barStart);
        sequence.add(std::move(opening));
    }
    // The level-up effect and its sound belong to a target reached only now. This step merely
    // raises the flag; update starts the effect.
    if (!info.targetReached()) {
        sequence.add(std::make_unique<PollAction>([this] {
            revealDone_ = true;
            return true;
        }));
        sequence.add(std::make_unique<SoundAction>(DataTables::findInTable4(String(kLevelUpSound))));
    }
    // The main part's range and the bars run side by side, while the two bars follow each other in
    // their own sequence.
    auto filling = std::make_unique<ActionSet>();
    if (main != nullptr) {
        auto range = std::make_unique<ClipRangeAction>(main);
        range->setStartFrame(barStart);
        range->setEndFrame(barEnd);
        filling->add(std::move(range));
    }
    auto bars = std::make_unique<ActionSequence>();
    if (barClip_ != nullptr) {
        const int32_t from = CompositePanel::perMilleFrame(barClip_->getFrameCount(), info.startPerMille());
        const int32_t last = std::max(barClip_->getFrameCount() - 1, 0);
        // The bar fills over the time the part takes from its first label to its second.
        const float partTime = main != nullptr ? main->getFrameTime() * static_cast<float>(barEnd - barStart) : 0.0f;
        // Spreads the bar's frames over the part's time. If the part needs 2 seconds and the bar
        // goes from frame 20 to 120, each bar frame takes 0.02 seconds. The test also rules out a
        // division by zero when the bar already stands on its last frame.
        if (partTime > kMinPacedRange && last > from) {
            setFrameTimeRecursive(*barClip_, partTime / static_cast<float>(last - from));
        }
        auto range = std::make_unique<ClipRangeAction>(barClip_);
        range->setStartFrame(from);
        range->setEndFrame(last);
        bars->add(std::move(range));
    }
    // Visible only if the target has a next level. The bar starts from empty and runs to the
    // progress within that level.
    if (nextBarClip_ != nullptr && nextBarClip_->isVisible()) {
        auto range = std::make_unique<ClipRangeAction>(nextBarClip_);
        range->setStartFrame(0);
        range->setEndFrame(CompositePanel::perMilleFrame(nextBarClip_->getFrameCount(), info.currentPerMille()));
        range->setWaitForEnd(false);
        bars->add(std::move(range));
    }
    filling->add(std::move(bars));
    sequence.add(std::move(filling));
    if (main != nullptr) {
        auto range = std::make_unique<ClipRangeAction>(main);
        range->setStartFrame(barEnd);
        // Stops one frame short of the reward label, so the reward's frames are played only by the
        // branch below.
        range->setEndFrame(rewardIn - 1);
        sequence.add(std::move(range));
    }
    if (showsReward_) {
        if (main != nullptr) {
            auto range = std::make_unique<ClipRangeAction>(main);
            range->setStartFrame(rewardIn);
            range->setEndFrame(std::max(main->getFrameCount() - 1, 0));
            sequence.add(std::move(range));
        }
        sequence.add(std::make_unique<DelayAction>(1.0f));
    } else {
        sequence.add(std::make_unique<DelayAction>(2.0f));
    }
    // The section fades out while the popup's parts and rows fade in, so the two cross over.
    auto closing = std::make_unique<ActionSet>();
    closing->add(std::make_unique<FadeOutAction>(kFadeTime, &container()));
    closing->add(std::move(fadeBack));
    sequence.add(std::move(closing));
    auto untint = std::make_unique<ActionSet>();
    // Runs after the cross-fade: the tint is taken off the rows, and the effect is removed by hand
    // because nothing else in the sequence ends it.
    untint->add(std::make_unique<PollAction>([this, owner] {
        for (const auto& row : owner->playerRows()) {
            row->setTintAlpha(false);
        }
        stopEffect();
        return true;
    }));
    sequence.add(std::move(untint));
}

} // namespace ql
