/*
 * Turns levels and points on tier tracks into badge frames, texts, progress bars and a home-screen
 * button. Badge contents are first worked out in a LevelBadgeView and then copied to a clip, so
 * the count-up animation and the clip path share the same level rules. The animation is simulated
 * in full while it is built; its queued lambdas run later and write to the caller's panel through
 * raw pointers. The button recomputes its whole state on each update, and compares the new display
 * key with the stored one to decide whether to rebuild the reward view or play the arrow.
 */
#include "app/ProgressTrackViews.h"

#include <algorithm>
#include <climits>

#include "app/RewardViewMaker.h"
#include "ui/ActionSet.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "core/LocalizedText.h"
#include "data/rows/Table39Data.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "reflection/JsonSettings.h"

namespace ql {

namespace {

// The table id check is what permits the static_cast: a row of another table gives null, just as a
// missing tier or row does, and callers then use 0 for its columns.
const Table39Data* tierData(const TierRow* tier) {
    return tier != nullptr && tier->row != nullptr && tier->row->getTableId() == 39
               ? static_cast<const Table39Data*>(tier->row)
               : nullptr;
}

// The localized template of the key with its placeholder replaced by the number.
String numberText(const char* key, int32_t number) {
    // A template without the placeholder (no text table) shows the number alone.
    const String keyText(key); // localize may give the key itself back
    const String* localized = localize(keyText);
    const String value = String::format("%d", number);
    if (localized == nullptr || localized->view().find("{0}") == std::string_view::npos) {
        return value;
    }
    return localized->replace(String("{0}"), value);
}

} // namespace

namespace {

// The localized template of the key; the fallback when the text table has none with its placeholders.
String templateText(const char* key, const char* placeholder, const char* fallback) {
    const String keyText(key); // localize may give the key itself back
    const String* localized = localize(keyText);
    if (localized == nullptr || localized->view().find(placeholder) == std::string_view::npos) {
        return String(fallback);
    }
    return *localized;
}

} // namespace

// With a reached tier at 100, the next at 250 and 130 points, a becomes 30 and d becomes 150, so
// the text reads (30/150). Zero or negative points leave progress empty, and the base text then
// has nothing in its placeholder.
String formatTrack5LevelText(const IndexedValueTable& table, const std::map<int32_t, int32_t>* playerValues) {
    if (playerValues == nullptr) {
        return String();
    }
    // The fallback is the bare placeholder, so without a text table the progress stands alone.
    const String base = templateText("track5_level_base", "{0}", "{0}");
    const auto found = playerValues->find(kTrack5PointsKey);
    int64_t a = found != playerValues->end() ? found->second : 0;
    const int32_t b = a >= 1 ? table.levelOfTrack5(static_cast<int32_t>(a)) : 0;
    String progress;
    if (b > 0) {
        const int32_t c = table.levelFor(5, 0, static_cast<int32_t>(a));
        const TierRow* reached = table.getValue(5, 0, c);
        const int64_t e = reached != nullptr ? reached->threshold : 0;
        // The bound keeps c + 1 from overflowing when c is already the largest int.
        const TierRow* next = c < INT32_MAX ? table.getValue(5, 0, c + 1) : nullptr;
        int64_t d = 0;
        if (next != nullptr) {
            d = next->threshold - e;
            a -= e;
        } else {
            a = 0;
        }
        progress = templateText("track5_level_progress", "{2}", "Lv. {0} ({1}/{2})")
                       .replace(String("{0}"), String::format("%d", b))
                       .replace(String("{1}"), String::format("%lld", static_cast<long long>(a)))
                       .replace(String("{2}"), String::format("%lld", static_cast<long long>(d)));
    }
    return base.replace(String("{0}"), progress);
}

// The loop walks the points one by one at build time and queues actions only where the level
// rises. Nothing on the panel changes until the set runs, so each lambda captures by value the
// levels valid at that step; shown itself moves on with the loop.
int32_t buildTierProgressAnimation(const IndexedValueTable& table, ActionSet& actions, TierProgressPanel& panel,
                                   const TierTrackStart& track, int32_t steps) {
    const int32_t kind = track.kind;
    const int32_t e = kind == 6 ? track.previousLevel : table.levelPlusTwo(kind, 0, track.previousLevel);
    const int32_t f = table.levelPlusTwo(kind, 0, track.startPoints);
    // Taking the larger of the two levels keeps the count-up from starting below what the start
    // points already give.
    int32_t shown = std::max(e, f);
    TierProgressPanel* target = &panel;
    actions.addAfterLast(0.0f, 0.0f, [target, &table, kind, shown](float) {
        showLevelBadge(table, kind, target->before, shown);
        target->shownLevel = shown;
    });
    // Zero or negative steps skip the loop, yet the opening badge and the closing progress are
    // still queued.
    const int64_t count = std::clamp<int64_t>(steps, 0, kMaxTierSteps);
    int64_t points = track.startPoints;
    for (int64_t i = 0; i < count; ++i) {
        // The 64-bit sum is capped at INT32_MAX, so adding a point cannot overflow and the
        // narrowing casts below keep the value.
        points = std::min<int64_t>(points + 1, INT32_MAX);
        const int32_t level = table.levelPlusTwo(kind, 0, static_cast<int32_t>(points));
        if (level <= shown) {
            continue;
        }
        const int32_t from = shown;
        actions.addAfterLast(0.0f, 0.4f, [target](float progress) {
            target->progressMaximum = 100;
            target->progressValue = static_cast<int32_t>(progress * 100.0f);
        });
        // Queued behind the bar's fill, so the badges swap after the bar has run up to 100. A jump
        // over several levels in one point gives one swap, from the old level straight to the new
        // one.
        actions.addAfterLast(0.0f, 0.0f, [target, &table, kind, from, level](float) {
            showLevelBadge(table, kind, target->before, from);
            showLevelBadge(table, kind, target->after, level);
            ++target->flashes;
            target->shownLevel = level;
            target->levelText = String::format("%d", level);
        });
        // Called while the animation is being built, not while it plays: the actions it appends
        // land between this level-up and the next one.
        if (panel.onLevelUp) {
            panel.onLevelUp(actions, level);
        }
        shown = level;
    }
    const int32_t end = static_cast<int32_t>(points);
    const TierRow* next = table.nextTierAfter(kind, 0, end, 0);
    const int32_t reachedLevel = table.levelFor(kind, 0, end);
    const TierRow* reached = reachedLevel >= 0 ? table.getValue(kind, 0, reachedLevel) : nullptr;
    const int64_t base = reached != nullptr ? reached->threshold : 0;
    // With a reached tier at 100, the next at 250 and end at 130, value is 30 and maximum 150; at
    // progress 0.5 the bar stands at 15. Past the last tier both are 1, which makes a full bar.
    const int32_t value = next != nullptr ? static_cast<int32_t>(std::clamp<int64_t>(end - base, 0, INT32_MAX)) : 1;
    const int32_t maximum =
        next != nullptr ? static_cast<int32_t>(std::clamp<int64_t>(int64_t{next->threshold} - base, 0, INT32_MAX)) : 1;
    const bool marker = next != nullptr;
    actions.addAfterLast(0.0f, 0.3f, [target, value, maximum, marker](float progress) {
        target->progressMaximum = maximum;
        target->progressValue = static_cast<int32_t>(static_cast<float>(value) * progress);
        target->progressMarkerVisible = marker;
    });
    return shown;
}

// A slot of size 96 gives a scale of 96 / 128 = 0.75.
void RewardViewRecord::placeInSlot(int32_t slotIndex, float slotSize) {
    slot = slotIndex;
    scale = slotSize > 0.0f ? slotSize / kNaturalSize : 1.0f;
}

// Writes only the fields its kind uses: kind 6 leaves the two extra texts as they were, the other
// kinds leave subText. A badge view reused for another kind therefore keeps the old values there.
void showLevelBadge(const IndexedValueTable& table, int32_t kind, LevelBadgeView& badge, int32_t level) {
    const int32_t lastFrame = std::max(0, badge.frameCount - 1);
    if (kind == 6) {
        // Level 2 reads row 0. The bound keeps level - 2 from underflowing, and a level above 1
        // without a row of its own takes the last row; lower levels without one show frame 0 and
        // number 0.
        const TierRow* tier = level > INT32_MIN + 2 ? table.getValue(6, 0, level - 2) : nullptr;
        if (tier == nullptr && level > 1) {
            tier = table.lastRow(6, 0);
        }
        const Table39Data* row = tierData(tier);
        const int32_t frameColumn = row != nullptr ? row->getFrameColumn() : 0;
        // Without a tier, and on a badge without frames, frame 0 is all there is to show.
        badge.frame = std::clamp(frameColumn, 0, lastFrame);
        badge.subText = numberText("level_badge_number", row != nullptr ? row->getNumberColumn() : 0);
        // Decided by the table's own column, not the clamped frame, so a badge without frames can
        // still show its sub-badge.
        badge.subBadgeVisible = frameColumn > 0;
        badge.text = numberText("level_badge_level", level);
        return;
    }
    // With 10 frames, level 3 shows frame 2 and level 15 shows frame 9. With no frames the
    // subtraction gives -1, which the clamp lifts to 0.
    badge.frame = level <= 0 ? 0 : std::clamp(std::min(level, badge.frameCount) - 1, 0, lastFrame);
    badge.text = numberText("level_badge_level", level);
    const String captionKey("level_badge_caption");
    const String* extra = localize(captionKey);
    badge.extraTextA = extra != nullptr ? *extra : String();
    badge.extraTextB = badge.extraTextA;
    badge.subBadgeVisible = false;
}

void showLevelOnClip(const IndexedValueTable& table, int32_t kind, MovieClip* clip, int32_t level) {
    if (clip == nullptr) {
        return;
    }
    LevelBadgeView badge;
    // Must be set before showLevelBadge, which clamps the frame to this count; left at 0, any
    // level would land on frame 0.
    badge.frameCount = clip->getFrameCount();
    showLevelBadge(table, kind, badge, level);
    if (badge.frameCount > 0) {
        clip->gotoAndStop(badge.frame);
    }
    clip->setTextFieldText(level_badge::kLevelText, badge.text);
    if (MovieClip* sub = clip->findMovieClip(level_badge::kSubBadge)) {
        sub->setVisible(badge.subBadgeVisible);
        sub->setTextFieldText(level_badge::kSubText, badge.subText);
    }
}

LevelBadgeAction::~LevelBadgeAction() = default;

// A null table_ marks the work as done, so a further step changes nothing and again reports the
// action as finished.
bool LevelBadgeAction::step(float /*dt*/) {
    if (table_ != nullptr) {
        showLevelOnClip(*table_, kind_, clip_, level_);
        table_ = nullptr; // once
    }
    return true;
}

// Without settings an unread flag counts as not seen; after that the cached value answers and the
// settings are not asked again until clear.
bool ProgressTrackButton::isSeen() {
    if (seen_ < 0) {
        seen_ = settings_ != nullptr && settings_->values().getInt(kSeenSettingName, 0) != 0 ? 1 : 0;
    }
    return seen_ == 1;
}

void ProgressTrackButton::setSeen(bool seen) {
    seen_ = seen ? 1 : 0;
    if (settings_ != nullptr) {
        settings_->setInt(String(kSeenSettingName), seen ? 1 : 0);
    }
}

ProgressTrackButton::ProgressTrackButton(JsonSettings* settings) : settings_(settings) {
    for (std::unique_ptr<Sprite>& slot : rewardSlots_) {
        slot = std::make_unique<Sprite>();
    }
}

ProgressTrackButton::~ProgressTrackButton() = default;

void ProgressTrackButton::dropRewardView() {
    rewardView.reset(); // a deleted view leaves its slot
    shownReward = nullptr;
}

void ProgressTrackButton::clear() {
    dropRewardView(); // it may show the fallback reward
    fallbackReward = RewardEntry();
    displayKey = -1;
    seen_ = -1;
}

// Order matters here: displayKey must keep its old value until both the reward and the arrow have
// compared against it, and noticeState is written last because the marker still reads the value
// the home passed in.
void ProgressTrackButton::update(const HomeLogic& logic, HomeTrackScreenState& home, bool animate) {
    state = ProgressTrackButtonState::compute(logic, home.flying, home.highlightState);
    const bool highlight = homeHighlightApplies(home.highlightState);
    takesTouches = home.topPopupKind != kBlockingPopupKind;

    label = state.claimNow ? Label::ClaimNow : state.highlighted ? Label::Highlighted : Label::Plain;
    const bool showLevel = state.nextTier != nullptr && !state.claimNow && state.level > 0;
    levelText = state.level;
    levelTextVisible = showLevel;
    arrowVisible = showLevel;

    // The seen flag: a notice of the home is taken, and a highlighted button counts as seen.
    if (home.noticeFlag) {
        // The notice is consumed even when the button is not highlighted; it then has no effect on
        // the seen flag.
        home.noticeFlag = false;
        if (state.highlighted) {
            setSeen(true);
        }
    }
    // Losing the highlight resets the flag, so the next highlight counts as new. Asking isSeen
    // first avoids writing the setting on each update.
    if (!state.highlighted && highlight && isSeen()) {
        setSeen(false);
    }

    markerVisible = false;
    markerLabel = MarkerLabel::None;
    markerCount = 0;
    bool missionShown = false;
    if (highlight) {
        // An unfinished mission takes precedence over the count, which then stays 0.
        const HomeSettings* progress = logic.getProgress();
        if (progress != nullptr && progress->hasUnfinishedMission()) {
            markerLabel = MarkerLabel::Mission;
            markerVisible = true;
            missionShown = true;
        } else if (state.count >= 1) {
            markerCount = state.count;
            markerLabel = home.noticeState == 3 ? MarkerLabel::CountNotice : MarkerLabel::Count;
            markerVisible = true;
        }
    }

    const int32_t key = state.displayKey;
    if (state.claimNow || state.nextTier == nullptr) {
        // The view is rebuilt when the key changes or when there is none, so an unchanged button
        // keeps its display object between updates.
        if (rewardView == nullptr || key != displayKey) {
            const RewardEntry* reward = state.nextTier != nullptr
                                            ? (state.reachedTier != nullptr ? state.reachedTier->reward : nullptr)
                                            : &fallbackReward;
            const int32_t slot = state.claimNow || state.extra >= 1 ? 1 : 0;
            dropRewardView();
            shownReward = reward;
            // A tier without a reward shows an empty entry's view.
            rewardView = makeRewardEntryView(reward != nullptr ? *reward : RewardEntry(), kRewardLayout);
            if (rewardView != nullptr) {
                // Slot 0 gives 96 / 128 = 0.75 and slot 1 gives 120 / 128 = 0.9375.
                const float scale = kSlotSizes[slot] / kRewardViewSize;
                rewardView->setScale(scale);
                rewardSlots_[slot]->addChild(rewardView.get());
            }
            switchFrame = slot;
            ++rewardViewsBuilt;
        }
    } else {
        dropRewardView();
    }

    bool arrowPlayed = false;
    // The arrow needs a changed key, an earlier showing to compare with and no open popup.
    if (showLevel && key != displayKey && displayKey != -1 && home.topPopupKind < 0) {
        ++arrowPlays;
        ++soundsPlayed;
        arrowPlayed = true;
    }
    (void)animate; // the arrow clip is stopped before it plays again; nothing else differs here
    displayKey = key;

    // Later writes win: an arrow's 3 overrides a claim's 1, which overrides a mission's 2. When
    // none applies, the home's value stays.
    if (missionShown) {
        home.noticeState = 2;
    }
    if (state.claimNow || (state.highlighted && !isSeen())) {
        home.noticeState = 1;
    }
    if (arrowPlayed) {
        home.noticeState = 3;
    }
}

} // namespace ql
