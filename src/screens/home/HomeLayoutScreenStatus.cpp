// The home screen's status widgets: the timed reward button and the state mirror of configuration value
// 25, the entry timer, the room action's lock, the entry list button and the buttons' badges.
#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>
#include <cmath>

#include "app/EntrySchedule.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeSharedQueries.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/SystemAlerts.h"
#include "app/TeamRoom.h"
#include "app/CardVisual.h"
#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table73Data.h"
#include "home/RewardLists.h"
#include "screens/rewards/GearSlotCard.h"
#include "ui/ClipInit.h"
#include "core/Log.h"
#include "core/LocalizedText.h"
#include "core/Time.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "net/MessageManager.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeBadges.h"
#include "screens/home/HomeBattleStart.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeHints.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeTexts.h"
#include "screens/home/RoomSettingsChoice.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/RowAccessors.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int32_t kTimedStateConfigId = 25;
constexpr int kTimedStateCommand = 556;
constexpr int32_t kRoomFeatureLevelValue = 91;
constexpr int32_t kEntryListSwitchValue = 10023;
// The ranking count leaves out what is still to come: the pending amount of configuration value 10 and
// the amounts of the flights of kind 15 in the air.
constexpr int32_t kRankingPendingConfigValue = 10;
constexpr int kRankingFlyingKind = 15;

// Gives null for a missing button, clip or field alike. setText accepts that null, so the two can
// be chained without checks at the call.
TextField* buttonText(const Button* button, int role) {
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    return clip != nullptr ? clip->findTextField(homeName(role)) : nullptr;
}

// Writing a text also sets the field's visibility, so a field hidden earlier comes back with its
// new text unless shown is false.
void setText(TextField* field, const String& text, bool shown = true) {
    if (field != nullptr) {
        field->setText(text);
        field->setVisible(shown);
    }
}

} // namespace

// The ladder stays owned by the home's context. Callers get a borrowed pointer, null when no home
// runs or the context holds no ladder, and fetch it anew at each refresh instead of keeping it.
const RewardLadder* HomeLayoutScreen::timedReward() const {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr ? context->ladder.get() : nullptr;
}

int32_t HomeLayoutScreen::timedRewardState() const {
    const HomeMode* home = runningHomeMode();
    return homeConfigValue(home != nullptr ? &home->logic() : nullptr, kTimedStateConfigId);
}

// Whole seconds since the second home timestamp, rounded down: 1999 ms give 1. A start of 0 counts
// as not set and gives 0, as does a missing message manager.
int64_t HomeLayoutScreen::timedRewardElapsed() {
    const MessageManager* messages = MessageManager::global();
    const int64_t start = messages != nullptr ? messages->homeTimestamps[1] : 0;
    if (start == 0) {
        return 0;
    }
    return static_cast<int64_t>(std::floor(elapsedMilliseconds(start, getTimeTicks()) / 1000.0));
}

// Works out the state that the ladder calls for and asks the home to move there when its own value
// differs. With a ladder, 0 becomes 1, and 1 or 2 becomes 3 or 4 once the ladder is finished or
// its time is up. Without a ladder, 1 or 2 becomes 4. Other values stand, so nothing is sent for
// them.
void HomeLayoutScreen::syncTimedRewardState() {
    const int32_t r = timedRewardState();
    const RewardLadder* record = timedReward();
    int32_t state = r;
    if (record != nullptr) {
        if (r == 0) {
            state = 1;
        } else if (r == 1 || r == 2) {
            // The finished ladder is tested first: when all steps are claimed the state is 3,
            // whatever time is left.
            if (record->claimedCount() >= record->lastStep()) {
                state = 3;
            } else if (record->currentUnclaimed() && record->secondsLeft(timedRewardElapsed()) < 1) {
                state = 4;
            }
        }
    } else if (r == 1 || r == 2) {
        state = 4;
    }
    // The mirror changes only through the command, which the home applies later: one command per new state
    // while the mirror stands where it stood.
    if (r != seenTimedState_) {
        // The home's value has moved, so the memory of the last command is dropped and the same
        // state may be sent again from here.
        seenTimedState_ = r;
        sentTimedState_ = -1;
    }
    // The command is the last condition, so it is added only when needed, and the state is
    // remembered only when adding it succeeds; otherwise the next call tries again. With r at 1
    // and the time up, 4 is sent once. Later calls find sentTimedState_ at 4 and stay quiet, and
    // once r is 4 there is no difference left to send.
    if (state != r && state != sentTimedState_ && addHomeCommand(kTimedStateCommand, state)) {
        sentTimedState_ = state;
    }
}

// The full refresh: it decides whether the button shows, then renews both texts and reward clip.
// The timer refresh below renews the texts alone, which spares loading the clip again.
void HomeLayoutScreen::refreshTimedRewardButton() {
    // Counted before the early returns, so a call that finds no button counts too.
    ++hookCalls_[static_cast<size_t>(kTimedRewardHook)];
    Button* button = findRoleButton(kHomeTimedRewardButton);
    if (button == nullptr) {
        return;
    }
    const RewardLadder* record = timedReward();
    const int32_t r = timedRewardState();
    // These are the end states that syncTimedRewardState asks for. State 0 with a ladder still
    // shows the button.
    if (record == nullptr || r == 3 || r == 4) {
        button->setVisible(false);
        return;
    }
    button->setVisible(true);
    showTimedRewardTexts(*button, *record);
    showTimedRewardClip(*button, *record);
}

// Can hide the button when the claim time runs out but does not show it again; that is left to
// refreshTimedRewardButton.
void HomeLayoutScreen::refreshTimedRewardTimer() {
    Button* button = findRoleButton(kHomeTimedRewardButton);
    if (button == nullptr) {
        return;
    }
    const RewardLadder* record = timedReward();
    if (record == nullptr || (record->currentUnclaimed() && record->secondsLeft(timedRewardElapsed()) <= 0)) {
        button->setVisible(false);
        return;
    }
    showTimedRewardTexts(*button, *record);
}

void HomeLayoutScreen::showTimedRewardTexts(Button& button, const RewardLadder& record) {
    const int32_t step = record.shownStep();
    // Steps count from 0 in the record and from 1 on the button: step 0 reads "Step 1".
    setText(buttonText(&button, kHomeTimedStepText), localizedWithValues("home.timed.step", "Step {0}", {step + 1}));
    const bool ready = record.currentUnclaimed();
    const int64_t elapsed = timedRewardElapsed();
    // The same countdown has two meanings: the time left to claim a ready step, or the wait until
    // the next one.
    const int64_t span = ready ? record.secondsLeft(elapsed) : record.secondsToNext(elapsed);
    // Clamped while still 64 bits wide, so a span of -5 shows as 0 and a huge one cannot wrap when
    // narrowed.
    const int left = static_cast<int>(std::clamp<int64_t>(span, 0, INT32_MAX));
    MovieClip* clip = button.getOwnerClip();
    if (clip != nullptr) {
        // The frame is switched before the state's own fields are looked up and written. The ready
        // state fills a label and a countdown, the waiting state a single wait text.
        clip->gotoAndStopAtLabel(ready ? kTimedReadyLabel : kTimedWaitingLabel);
    }
    if (ready) {
        setText(buttonText(&button, kHomeTimedLabelText), localizedTextOr("home.timed.ready", "Claim"));
        setText(buttonText(&button, kHomeTimedCountdownText), formatTimeSpan(left));
    } else {
        setText(buttonText(&button, kHomeTimedWaitText), formatTimeSpan(left));
    }
}

namespace {

// The row a reward names: its own row, else the item of an item reward or the table-23 row of a type-5 one.
const GameData* rewardRowOf(const RewardEntry& reward) {
    // The reward's own row wins over its type. The result is still null when neither the item nor
    // the type-5 lookup finds a row.
    if (reward.row != nullptr) {
        return reward.row;
    }
    const GameData* item = rewardItemRow(reward);
    return item != nullptr ? item : rewardType5Row(reward);
}

// The table-52 row of a reward: its own row when that is one, else the row of a type-19 reward's index.
const GameData* rewardTable52Row(const RewardEntry& reward) {
    // A row of another table is not passed on: a type-5 reward with a table-23 row gives null
    // here, while rewardRowOf returns that row.
    if (reward.row != nullptr && reward.row->getTableId() == 52) {
        return reward.row;
    }
    return reward.type == 19 ? DataTables::getRow(52, reward.extra) : nullptr;
}

// The reward art in its instance, at its last frame (an art that is not made, or a clip without the
// instance, leaves the place as it is).
void placeRewardArt(MovieClip& clip, const char* name, std::unique_ptr<MovieClip> art) {
    if (art == nullptr) {
        return;
    }
    // Frames count from 0, so an art of 12 frames stops at 11; the lower bound keeps an art
    // without frames at 0.
    art->gotoAndStop(std::max(0, art->getFrameCount() - 1));
    clip.setNamedInstance(name, std::move(art));
}

} // namespace

// Builds the new reward clip completely, with its arts or cards, before touching the button. An
// early return on missing data therefore leaves the clip shown so far in place. Only the swap at
// the end changes the button and the members that remember the clip and its cards.
void HomeLayoutScreen::showTimedRewardClip(Button& button, const RewardLadder& record) {
    MovieClip* owner = button.getOwnerClip();
    if (owner == nullptr) {
        return;
    }
    // timedRewardClip_ is a plain pointer into the old owner's children. It must be forgotten when
    // the owner changes, or the swap below would look for the old clip on the new button.
    if (owner != timedRewardOwner_) {
        timedRewardOwner_ = owner; // a new button: its place is still there
        timedRewardClip_ = nullptr;
        timedRewardCards_.clear();
    }
    const int32_t s = record.shownStep();
    // A step below 0 or past the end gives no row and ends in the return below. The sign is tested
    // before the cast, which would turn -1 into a huge index.
    const RewardLadderStep* step =
        s >= 0 && static_cast<size_t>(s) < record.steps.size() ? record.steps[static_cast<size_t>(s)].get() : nullptr;
    const GameData* row = step != nullptr ? DataTables::findRowByGlobalId(step->value) : nullptr;
    if (row == nullptr || row->getClipFileName().isEmpty() || row->getClipExportName().isEmpty()) {
        return; // no reward row: nothing to show anew
    }
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(row->getClipFileName(), row->getClipExportName());
    if (clip == nullptr) {
        return;
    }
    std::vector<const RewardEntry*> rewards;
    // Flattens tiers and slots in their order and skips empty ones, so an empty slot does not use
    // up an index. A first tier of an empty slot and A, then a tier with B, gives A at 0 and B at
    // 1.
    for (const auto& tier : step->tiers) {
        if (tier == nullptr) {
            continue;
        }
        for (const auto& slot : tier->slots) {
            if (slot != nullptr && slot->reward != nullptr) {
                rewards.push_back(slot->reward.get());
            }
        }
    }
    // An index past the end gives null, which lets the layouts below ask for two rewards when
    // there are fewer.
    auto reward = [&rewards](size_t i) { return i < rewards.size() ? rewards[i] : nullptr; };
    std::vector<std::unique_ptr<GearSlotCard>> cards;
    // The row's name picks how the clip is filled. A name that matches none of the four layouts
    // leaves the clip as it was loaded.
    const String& layout = row->getName();
    if (layout == String(timed_reward::kLinkedRowsLayout)) {
        for (size_t i = 0; i < 2; ++i) {
            if (const RewardEntry* r = reward(i)) {
                placeRewardArt(*clip, timed_reward::kItems[i], createClipForLinkedTable52Row(rewardRowOf(*r)));
            }
        }
    } else if (layout == String(timed_reward::kVariantLayout)) {
        if (const RewardEntry* r = reward(0)) {
            placeRewardArt(*clip, timed_reward::kItems[0], createTable52Clip(rewardTable52Row(*r)));
        }
    } else if (layout == String(timed_reward::kGroupLayout)) {
        // This layout uses the first reward alone: its table-53 row brings a group, whose first
        // two rows fill the two places. Any other row gives an empty group and no art.
        const auto* bundle = reward(0) != nullptr ? dynamic_cast<const Table53Data*>(rewardTable53Row(*reward(0))) : nullptr;
        const std::vector<const Table52Data*> group = bundle != nullptr ? bundle->group() : std::vector<const Table52Data*>{};
        for (size_t i = 0; i < 2 && i < group.size(); ++i) {
            placeRewardArt(*clip, timed_reward::kItems[i], createTable52Clip(group[i]));
        }
    } else if (layout == String(timed_reward::kCardsLayout)) {
        for (size_t i = 0; i < 2; ++i) {
            const RewardEntry* r = reward(i);
            DisplayObject* place = clip->getChildByName(timed_reward::kItems[i]);
            if (r == nullptr || place == nullptr) {
                continue;
            }
            std::unique_ptr<GearSlotCard> card =
                GearSlotCard::create(timed_reward::kCardKind, dynamic_cast<const Table23Data*>(rewardRowOf(*r)), place);
            if (card->button() != nullptr) {
                card->button()->setInteractive(false); // the button's own press opens the reward
                // The card goes in at the index of its place, which keeps it at that depth among
                // the clip's children.
                clip->addChildAt(card->button(), clip->getChildIndex(place));
            }
            // The cards stay in this local list until the swap has succeeded. On a return before
            // that they go away together with the unused clip, and timedRewardCards_ still matches
            // what the button shows.
            cards.push_back(std::move(card));
        }
    }
    // The first clip takes the place's spot; a later one the spot of the clip before it, which goes.
    DisplayObject* old = timedRewardClip_ != nullptr ? static_cast<DisplayObject*>(timedRewardClip_)
                                                     : owner->getChildByName(homeName(kHomeTimedRewardPlace));
    // Also stops when the remembered clip is no longer an instance of the owner, since there would
    // be no spot to replace.
    if (old == nullptr || !owner->isInstance(old)) {
        return; // a button without the place shows no reward clip
    }
    // The plain pointer is taken before the move below, which leaves clip empty.
    MovieClip* shown = clip.get();
    // previous owns the replaced object until the method returns. The old cards, released by the
    // assignment below, thus go before the clip they were made on.
    std::unique_ptr<DisplayObject> previous = owner->replaceChild(old, std::move(clip));
    if (previous == nullptr) {
        return;
    }
    timedRewardClip_ = shown;
    timedRewardCards_ = std::move(cards); // the cards of the previous clip go with it
}

// One text field serves several messages in order of rank: the schedule of the selected entry,
// then the team texts of entries 14 and 15, then the play hint.
void HomeLayoutScreen::refreshEntryTimer() {
    ++hookCalls_[static_cast<size_t>(kEntryTimerHook)];
    TextField* timer = findPartText(kHomeEntryTimerText);
    if (timer == nullptr) {
        return;
    }
    // Hidden first, because the hint step at the end reads the visibility to learn whether one of
    // the branches has written a text. Without this, a text from the previous refresh would block
    // the hint.
    timer->setVisible(false);
    const ProfileEntry* entry = selectedEntry();
    const int32_t id = entry != nullptr ? entry->getId() : -1;
    const HomeUiContext* context = HomeUiContext::findInstance();
    const TeamRoom* room = context != nullptr ? context->teamRoom.get() : nullptr;
    const int members = room != nullptr ? static_cast<int>(room->members.size()) : 0;
    const bool scheduledEntry = id == 14 || id == 15 || id == 17 || id == 30 || id == 31 || id == 32;
    // Only these ids are looked up. Entry 14 or 15 without a schedule falls through to its team
    // text: with two members entry 14 waits for the team, while alone it leaves the field free for
    // the play hint.
    if (const EntrySchedule* schedule = scheduledEntry ? EntrySchedules::instance().find(id) : nullptr) {
        const String text = localizedTextOr("home.entry_timer.scheduled", "Ends in {0}");
        setText(timer, text.replace(String("{0}"), formatTimeSpan(schedule->remainingSeconds(getTimeTicks()))));
    } else if (id == 14 && members > 1) {
        setText(timer, localizedTextOr("home.entry_timer.14", "Waiting for the team"));
    } else if (id == 15 && (room == nullptr || members != 3)) {
        setText(timer, localizedTextOr("home.entry_timer.15", "Three players needed"));
    }
    // Otherwise the play hint, while there is one, tells what the next play brings.
    if (!timer->isVisible() && (playHintState_ == 1 || playHintState_ == 2)) {
        setText(timer, playHintState_ == 1 ? localizedTextOr("home.play_hint.character", "Your character brings more")
                                           : localizedTextOr("home.play_hint.map", "This map brings more"));
    }
}

// Only stores the state; refreshEntryTimer turns it into text, so a change shows at that method's
// next run. When the player is missing or hasEnoughFor fails, the hint is cleared whatever the
// map.
void HomeLayoutScreen::computePlayHint() {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (player == nullptr || !player->hasEnoughFor(wellKnownRow(WellKnownRow::kB))) {
        playHintState_ = 0;
        return;
    }
    // The character's hint needs the context's linked records, which this client does not keep: only the
    // map's hint can hold.
    playHintState_ = selectedMapHasTag39(selectedEntry()) ? 2 : 0;
}

void HomeLayoutScreen::refreshLockedButton() {
    // The cast is unchecked, so the layout must have a GameButton in this role.
    auto* button = static_cast<GameButton*>(findRoleButton(kHomeRoomActionButton));
    if (button == nullptr) {
        return;
    }
    const HomeModel* model = currentHomeModel();
    const int32_t level = model != nullptr ? model->getValueOrDefault(kRoomFeatureLevelValue) : 0;
    // The lock comes from this rule and not from the level read above, which only fills in the
    // text.
    const bool locked = !roomFeatureReachable(EntryBrowserHome::fromRunningHome());
    // Set again only when it changes: the text is made anew each time.
    if (button != lockedButton_ || locked != lockedShown_ || level != lockedLevel_) {
        // The button is remembered along with the values: a newly made button needs its lock set
        // even when neither lock nor level has changed.
        lockedButton_ = button;
        lockedShown_ = locked;
        lockedLevel_ = level;
        button->setLocked(locked, localizedWithValues("home.room_locked", "Unlocks at level {0}", {level}));
    }
}

// Dimming and visibility are decided apart: the rules on room and readiness dim the button, while
// the model's switch value alone shows it. Without a model it is hidden.
void HomeLayoutScreen::refreshEntryListButton() {
    Button* button = findRoleButton(kHomeEntryListButton);
    if (button == nullptr) {
        return;
    }
    const HomeModel* model = currentHomeModel();
    const HomeUiContext* context = HomeUiContext::findInstance();
    const TeamRoom* room = context != nullptr ? context->teamRoom.get() : nullptr;
    const HomeMode* home = runningHomeMode();
    const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
    // A room of kind 0 with one member and no invites does not count as busy. A second member, an
    // open invite or another kind each makes it so and dims the button.
    const bool busyRoom = room != nullptr && (room->members.size() > 1 || !room->invites.empty() || room->kind != 0);
    const bool dimmed = (own != nullptr && own->isReady) || !canOpenEntryList(EntryBrowserHome::fromRunningHome()) || busyRoom;
    button->setDimmed(dimmed, true);
    button->setVisible(model != nullptr && model->getValueOrDefault(kEntryListSwitchValue) == 1);
}

// The result tells whether the button was found, not whether a badge shows: a button without an
// owner clip still gives true, as setBadge returns quietly.
bool HomeLayoutScreen::setButtonBadge(const char* name, int32_t count, int32_t alert, bool locked) {
    Button* button = findButton(name);
    if (button == nullptr) {
        reportError(String::format("no home button \"%s\" for a badge", name != nullptr ? name : ""));
        return false;
    }
    setBadge(button->getOwnerClip(), count, alert, locked);
    return true;
}

void HomeLayoutScreen::setBadge(MovieClip* clip, int32_t count, int32_t alert, bool dimmed) {
    if (clip == nullptr) {
        return;
    }
    MovieClip* badge = clip->findMovieClip(kBadgeChildName);
    // Runs before the visibility step below, which must have the last word; the other way round,
    // the count could bring back a badge that was just hidden.
    showCountBadge(badge, count, alert);
    clip->setDimmed(dimmed, true);
    // A dimmed button shows no badge; another one only while the hint step leaves room for badges.
    if (badge != nullptr && (dimmed || !hintStepAllowsBadges())) {
        badge->setVisible(false);
    }
}

// What the player's count shows now, without the parts still to arrive: a stored 120 with 20
// pending and 5 in flight gives 95, which climbs as the flights land. Without ready contexts or a
// season record the count is 0.
int64_t HomeLayoutScreen::rankingCount() {
    // The linked context's record of the latest season: its second value, the player's count there.
    const HomeSettings* settings = homeContextsReady() ? currentLinkedContext() : nullptr;
    const SettingsPair* season = settings != nullptr ? settings->findPair(settings->maxPairKey()) : nullptr;
    if (season == nullptr) {
        return 0;
    }
    const PopupManager* popups = PopupManager::findInstance();
    const int64_t flying = popups != nullptr ? popups->getFlyingCount(kRankingFlyingKind) : 0;
    // Widened before subtracting, so the difference cannot overflow 32 bits. It may fall below 0,
    // and refreshRankingCount limits it to the 32-bit range only.
    return int64_t{season->second} - settings->getConfigValue(kRankingPendingConfigValue, 0) - flying;
}

void HomeLayoutScreen::refreshRankingCount() {
    Button* button = findRoleButton(kHomeSeasonRankingButton);
    if (button == nullptr) {
        return;
    }
    const int64_t count = rankingCount();
    // Set again only when the count changed: the title is fitted anew each time.
    if (button == rankingShownButton_ && count == rankingShown_) {
        return;
    }
    // The button is part of the memory, so a new button gets its texts even when the count is the
    // same.
    rankingShownButton_ = button;
    rankingShown_ = count;
    if (TextField* title = buttonText(button, kHomeRankingTitleText)) {
        title->setTextFitted(localizedTextOr("home.ranking.title", "Season"));
    }
    if (TextField* text = buttonText(button, kHomeRankingCountText)) {
        text->setTextFitted(localizedWithValues("home.ranking.count", "{0}",
                                                  {static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX))}), true, false);
    }
}

// Looks in the clip that holds the role's child in the layout, unlike buttonText, which looks
// inside a button's own clip. An unknown role, a missing holder or a missing field gives null.
TextField* HomeLayoutScreen::findPartText(int role) const {
    const ScreenChildName* child = homeLayoutNames().find(role);
    MovieClip* holder = child != nullptr ? holderOf(*child) : nullptr;
    return holder != nullptr ? holder->findTextField(homeName(role)) : nullptr;
}

bool HomeLayoutScreen::setButtonTitleByName(const char* name, const char* key) {
    // Only a game button has a title; the screen's plain buttons (the group banner, the member buttons)
    // have none.
    auto* button = dynamic_cast<GameButton*>(findButton(name));
    if (button == nullptr) {
        return false;
    }
    // The key doubles as the fallback, so a text that is not found shows its key as the title.
    button->setLabel(localizedTextOr(key, key));
    return true;
}

// Gathers the card's values for the first selected character. Without a character, a queue or an
// entry for that character in it, value and remaining keep their defaults.
HomeLayoutScreen::CharacterCardValues HomeLayoutScreen::characterCardValues() const {
    CharacterCardValues values;
    if (characters_ != nullptr && !characters_->selectedCharacters().empty()) {
        values.character = characters_->selectedCharacters().front();
    }
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const RowQueue* list = context != nullptr ? context->getRowQueue() : nullptr;
    if (const SelectionChoice* entry =
            list != nullptr && values.character != nullptr ? list->findEntry(values.character) : nullptr) {
        values.value = entry->value5;
        values.remaining = remainingCount(entry->getAdjustedPrice(*list), entry->value5);
    }
    // Looked up even when no entry was found, then from the default value. A missing row counts as
    // level value 0.
    values.level = findRowAtOrBelowInTable73(values.value);
    values.levelValue = values.level != nullptr ? values.level->getInt1() : 0;
    return values;
}

void HomeLayoutScreen::refreshCharacterCard() {
    ++hookCalls_[static_cast<size_t>(kCharacterCardHook)];
    Button* button = findRoleButton(kHomeCharacterCardButton);
    if (button == nullptr) {
        return;
    }
    const CharacterCardValues values = characterCardValues();
    // Either value is enough to show the button: level value 1 with 0 remaining hides it, while 1
    // with 3 remaining or 2 with 0 shows it.
    if (values.levelValue < 2 && values.remaining < 1) {
        button->setVisible(false);
        return;
    }
    button->setVisible(true);
    if (MovieClip* card = findRoleClip(kHomeCharacterCard)) {
        // The button can be visible while its card is not: the card needs both a level row and a
        // character, since fillRowCard takes them by reference.
        const bool filled = values.level != nullptr && values.character != nullptr;
        card->setVisible(filled);
        if (filled) {
            if (characterCardButton_ != nullptr && characterCardButton_->getParent() != card) {
                characterCardButton_.reset(); // made on a card of a layout that is gone
            }
            fillRowCard(*card, *values.level, *values.character, characterCardButton_, 0);
        }
    }
    // The badge is renewed even when the card is hidden, but not when the button was hidden above.
    showCountBadge(findRoleClip(kHomeCharacterCardBadge), values.remaining, 0);
}

} // namespace ql
