/*
 * Fills goal cards and goal rows from a goal, its reward and a progress count. The text functions
 * turn a goal into localized strings by replacing placeholders, and both the binder and the row
 * draw on them. Creating a binder runs its bind step once: completion and goal text are settled
 * first, then, if there is a card, its frame, fields, reward view and progress bar. A row can show
 * its reward repeatedly, dropping the old model or view before it builds the next, and its update
 * passes time on to whichever it holds.
 */
#include "screens/rewards/RewardCardBinder.h"

#include <algorithm>
#include <cstdio>

#include "app/ModelViewportDisplay.h"
#include "app/RewardViewMaker.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/RewardEntry.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table58Data.h"
#include "home/RewardLists.h"
#include "scene3d/ModelHolder.h"
#include "screens/rewards/ItemIconView.h"
#include "screens/rewards/RewardItemView.h"
#include "screens/rewards/RewardScreenOps.h"
#include "screens/rewards/ViewportScene.h"
#include "ui/MovieClip.h"
#include "ui/RowTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace rc = reward_card;

namespace {

String decimal(int32_t value) { return String::format("%d", value); }

String replaced(const String& text, const char* placeholder, const String& value) {
    return text.replace(String(placeholder), value);
}

bool countsUp(int32_t type) { return type == 1 || type == 3 || type == 4; }

// Also the range check for the four-entry key tables, which are indexed with type - 1.
bool knownType(int32_t type) { return type >= 1 && type <= 4; }

void logGoalType(int32_t type) { debugLog(String::format("goal card: goal type %d is not shown", type)); }

// The localized name of the table-58 row a rank goal names; empty when it names none.
String rankName(int32_t value, bool withExtra) {
    const Table58Data* rank = value >= 0 ? findTable58RowByKey(value) : nullptr;
    if (rank == nullptr) {
        return String();
    }
    const String name = localizedRowName(rank);
    // The extra number is upper-case hexadecimal: a hexValue of 26 appends " 1A".
    return withExtra ? name + String::format(" %X", static_cast<unsigned>(rank->hexValue)) : name;
}

void stopAtLabel(MovieClip* clip, const char* label) {
    if (clip != nullptr) {
        const int frame = clip->getFrameIndexByLabel(label);
        // A missing label leaves the clip on the frame it already shows.
        if (frame >= 0) {
            clip->gotoAndStop(frame);
        }
    }
}

void setVisible(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

void setFieldText(MovieClip& clip, const char* name, const String& text) {
    if (TextField* field = clip.findTextField(name)) {
        field->setText(text);
    }
}

// The clip takes the placeholder's place in its parent: its child index, position and x and y scale; the
// placeholder is hidden. False when the placeholder has no parent.
bool putAtPlaceholder(MovieClip& clip, DisplayObject& placeholder) {
    Sprite* parent = placeholder.getParent();
    if (parent == nullptr) {
        return false;
    }
    clip.setPosition(placeholder.getX(), placeholder.getY());
    clip.setScaleX(placeholder.getScaleX());
    clip.setScaleY(placeholder.getScaleY());
    // Inserting at the placeholder's own index keeps the clip at the same depth among its
    // siblings, so whatever covered the placeholder also covers the clip.
    parent->addChildAt(&clip, parent->getChildIndex(&placeholder));
    placeholder.setVisible(false);
    return true;
}

} // namespace

bool GoalProgress::isComplete() const {
    // The goal's type plays no part here, and a value of 0 is reached with a count of 0.
    return goalReward != nullptr && goalReward->goal != nullptr && count >= goalReward->goal->value;
}

String goalProgressText(const GoalReward* goalReward, const GoalProgress* progress) {
    const RewardGoal* goal = goalReward != nullptr ? goalReward->goal : nullptr;
    if (goal == nullptr || !countsUp(goal->type)) {
        return String();
    }
    const String text = localizedTextOr(rc::kProgressKey, "<COUNT>/<VALUE>");
    // The count is not capped at the value: with the fallback template, 3 of 10 reads "3/10" and
    // 12 of 10 reads "12/10".
    return replaced(replaced(text, rc::kCountPlaceholder, decimal(progress != nullptr ? progress->count : 0)),
                    rc::kValuePlaceholder, decimal(goal->value));
}

String goalDescription(const RewardGoal* goal, bool withExtra) {
    if (goal == nullptr) {
        return String();
    }
    if (!knownType(goal->type)) {
        logGoalType(goal->type);
        return String();
    }
    const String text = localizedTextOr(rc::kDescriptionKeys[goal->type - 1], "");
    if (goal->type == 2) {
        return replaced(text, rc::kNamePlaceholder, rankName(goal->value, withExtra));
    }
    return replaced(text, rc::kValuePlaceholder, decimal(goal->value));
}

std::unique_ptr<RewardCardBinder> RewardCardBinder::create(const GoalReward* goalReward, const GoalProgress* progress,
                                                           MovieClip* card, int32_t mode) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<RewardCardBinder> binder(new RewardCardBinder());
    binder->card_ = card;
    binder->mode_ = mode;
    // Runs last because bind reads card_ and mode_.
    binder->bind(goalReward, progress);
    return binder;
}

void RewardCardBinder::bind(const GoalReward* goalReward, const GoalProgress* progress) {
    const RewardGoal* goal = goalReward != nullptr ? goalReward->goal : nullptr;
    const RewardEntry* reward = goalReward != nullptr ? goalReward->reward : nullptr;
    const int32_t count = progress != nullptr ? progress->count : 0;
    // isComplete follows the progress's own goalReward pointer, not the argument, so both must
    // name the same goal reward for the state to agree with the bar and the texts.
    complete_ = progress != nullptr && progress->isComplete();
    const int32_t value = goal != nullptr ? goal->value : 0;
    // A count of 3 for a value of 4 gives 0.75. A value below 1, or no goal at all, counts as a
    // full bar, which also avoids dividing by zero.
    const float ratio = value >= 1 ? std::clamp(static_cast<float>(count) / static_cast<float>(value), 0.0f, 1.0f)
                                   : 1.0f;
    const char* stateLabel = complete_ && mode_ == 1 ? rc::kClaimableLabel : rc::kPlainLabel;
    // The marker and the state label follow different rules: a complete goal in mode 0 shows the
    // marker but keeps the plain label, as only mode 1 switches to the claimable one.
    const bool claimShown = complete_ && mode_ != 2 && mode_ != 4;
    const bool itemReward = reward != nullptr && reward->type == 26;

    // The goal text the card keeps.
    if (goal == nullptr) {
        // Binding goes on after the report: the goal text stays empty, and the card still gets its
        // reward.
        reportError(String("goal card: a goal reward without a goal"));
    } else if (complete_ && itemReward) {
        goalText_ = localizedTextOr(rc::kDoneKey, "");
    } else if (goal->type == 2) {
        goalText_ = replaced(localizedTextOr(rc::kGoalTextKeys[1], ""), rc::kNamePlaceholder,
                             rankName(goal->value, false));
    } else if (knownType(goal->type)) {
        goalText_ = replaced(localizedTextOr(rc::kGoalTextKeys[goal->type - 1], ""), rc::kValuePlaceholder,
                             decimal(goal->value));
    } else {
        logGoalType(goal->type);
    }
    // Completion and goal text are already set, so a binder without a card can still answer for
    // both.
    if (card_ == nullptr) {
        return;
    }
    MovieClip& card = *card_;
    // The frame is chosen before any child is looked up, since a frame change rebuilds a clip's
    // children. An item reward takes precedence over a rank goal.
    stopAtLabel(&card, itemReward                         ? rc::kRewardItemLabel
                       : goal != nullptr && goal->type == 2 ? rc::kRankGoalLabel
                                                           : rc::kCountGoalLabel);
    if (MovieClip* icon = card.findMovieClip(rc::kGoalIcon)) {
        if (goal != nullptr && goal->type == 2 && mode_ != 4 && goal->value >= 0) {
            showIconForId(*icon, goal->value, false);
        } else {
            icon->stopAllRecursive();
            icon->setVisible(false);
        }
    }
    if (TextField* name = card.findTextField(rc::kNameText)) {
        name->setModelText(true);
        name->setTextFitted(reward != nullptr ? rewardDisplayName(*reward) : String());
    }
    if (reward != nullptr) {
        if (itemReward) {
            if (MovieClip* place = card.findMovieClip(rc::kItemPlaceholder)) {
                // An item reward's view is built on the placeholder clip itself; any other
                // reward's view brings its own clip, which then takes the placeholder's place.
                view_ = RewardItemView::create(reward, rc::kLayout, place);
            }
        } else if (DisplayObject* place = card.getChildByName(rc::kRewardPlaceholder)) {
            view_ = RewardItemView::create(reward, rc::kLayout, nullptr);
            if (view_->clip() != nullptr) {
                putAtPlaceholder(*view_->clip(), *place);
            }
        }
    }
    setFieldText(card, rc::kDescriptionText,
                 mode_ == 4 ? localizedTextOr(rc::kFixedDescriptionKey, "") : goalDescription(goal, false));
    setVisible(card.getChildByName(rc::kHiddenChild), false);
    setVisible(card.getChildByName(rc::kClaimMarker), claimShown);
    stopAtLabel(card.findMovieClip(rc::kStateClip), stateLabel);
    if (MovieClip* bar = card.findMovieClip(rc::kProgressClip)) {
        const int frames = bar->getFrameCount();
        // The cast rounds down, so the last frame is kept for a full bar: with 11 frames a ratio
        // of 0.75 gives 7.5 and shows frame 7. The limits keep the index at 0 for a clip that
        // reports no frames.
        const int frame = std::max(0, static_cast<int>(ratio * static_cast<float>(frames - 1)));
        bar->gotoAndStop(std::min(frame, std::max(0, frames - 1)));
        setFieldText(card, rc::kProgressText, goalProgressText(goalReward, progress));
    }
    if (view_ != nullptr) {
        // A zero step runs the view's update once at binding without letting time pass.
        view_->update(0.0f);
    }
}

RewardCardBinder::~RewardCardBinder() {
    view_.reset(); // its own clip leaves the card with it
    card_ = nullptr;
    mode_ = 0;
    complete_ = false;
    goalText_ = String();
}

GoalRewardRow::~GoalRewardRow() {
    view_.reset();
    model_.reset();
}

void GoalRewardRow::showReward(MovieClip& rowClip) {
    view_.reset();
    model_.reset();
    const RewardEntry* reward = goalReward_ != nullptr ? goalReward_->reward : nullptr;
    const RewardGoal* goal = goalReward_ != nullptr ? goalReward_->goal : nullptr;
    setFieldText(rowClip, rc::kProgressText, goalProgressText(goalReward_, progress_));
    const GameData* item = reward != nullptr ? rewardItemRow(*reward) : nullptr;
    // Set before the lookups below for the same reason as on the card: the frame decides which
    // children exist.
    stopAtLabel(&rowClip, item != nullptr ? rc::kRowItemLabel : rc::kRowOtherLabel);
    if (item != nullptr) {
        MovieClip* area = rowClip.findMovieClip(rc::kModelArea);
        DisplayObject* place = area != nullptr ? area->getChildByName(rc::kModelPlaceholder) : nullptr;
        // The placeholder must be a direct child of the area, because its bounds and child index
        // are both taken relative to it.
        if (place != nullptr && place->getParent() == area) {
            const QuadRect box = place->getBoundsIn(area);
            const Table29Data* modelRow = modelRowOf(item);
            // The model gets the size of the placeholder's box: edges at 10 and 110 give a width
            // of 100 and, below, a centre at 60.
            model_ = createModelViewport(0, modelRow, modelCharacterOf(item), false, true, box.right - box.left,
                                         box.bottom - box.top);
            // Centred where the placeholder's box stands (the view's bounds are centred on its origin).
            model_->setPosition((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f);
            // One above the placeholder's index, so the model lies directly over it.
            area->addChildAt(model_.get(), area->getChildIndex(place) + 1);
            const String scene = getModelSceneFile(modelRow);
            // Without a viewport the stage is skipped, but the model display is still placed and
            // animated.
            if (model_->viewport() != nullptr) {
                setViewportScene(*model_->viewport(), scene, rc::kRowSceneSelector, 2);
            }
            model_->setAnimation(14, -1, -1.0f);
            place->setVisible(false);
        }
    } else if (reward != nullptr) {
        if (DisplayObject* place = rowClip.getChildByName(rc::kRewardPlaceholder)) {
            view_ = RewardItemView::create(reward, rc::kRowLayout, nullptr);
            if (view_->clip() != nullptr) {
                putAtPlaceholder(*view_->clip(), *place);
            }
        }
    }
    if (TextField* name = rowClip.findTextField(rc::kNameText)) {
        String text;
        if (reward != nullptr) {
            // The longest key, 21 characters of prefix and an 11-character negative number, needs
            // 33 bytes with its terminator.
            char key[48];
            std::snprintf(key, sizeof key, rc::kRowTypeKeyFormat, static_cast<int>(reward->type));
            text = localizedTextOr(key, "");
            // A reward type without a text of its own falls back to the reward's display name.
            if (text.isEmpty()) {
                text = rewardDisplayName(*reward);
            }
        }
        name->setTextFitted(text);
    }
    setFieldText(rowClip, rc::kDescriptionText, goalDescription(goal, false));
    update(0.0f);
}

// After showReward at most one of the two exists, and neither does when the row has no reward or
// its placeholder was not found.
void GoalRewardRow::update(float dt) {
    if (model_ != nullptr) {
        model_->update(dt);
    }
    if (view_ != nullptr) {
        view_->update(dt);
    }
}

} // namespace ql
