/*
 * Builds the demo home's progress data, prints what it holds, then runs the real home logic over
 * it and prints what the screens would show. The settings object made by the demo builder is
 * handed to the logic through a context, and the views, the count-up and the row counts all work
 * on that same object. The order matters: the button must be updated before its level and points
 * are used, and the deliveries come last because they change the state the earlier lines describe.
 * Printed lines go to standard output, the developers' lines to the debug log.
 */
#include <array>
#include <cstdio>
#include <iterator>
#include <tuple>
#include <map>
#include <memory>
#include <vector>

#include "ui/ActionSet.h"
#include "core/Log.h"
#include "data/DebugTexts.h"
#include "data/RememberedRows.h"
#include "app/HomeModelViews.h"
#include "app/ProgressTrackViews.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/DeliveryCommand.h"
#include "home/DemoProgress.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/UnlockRows.h"
#include "main/HomeDataSummary.h"

namespace {

// What the player's listener hears of the server's deliveries.
struct DeliveryTally final : ql::PlayerStateListener {
    int scores = 0;
    int rows = 0;
    int cached = 0;
    int tierClaims = 0;
    int32_t oldValue = 0;
    int32_t oldTotal = 0;
    // Only the values of the latest notice are kept, while the counter covers them all.
    void onScoreAdded(const ql::GameData*, int32_t value, int32_t total) override {
        ++scores;
        oldValue = value;
        oldTotal = total;
    }
    void onRowAnnounced(const ql::GameData*) override { ++rows; }
    void onCachedRowCountChanged(const ql::GameData*, int32_t) override { ++cached; }
    void onScoreTiersClaimed(int32_t) override { ++tierClaims; }
    // The progress and offer deliveries.
    int raises = 0;
    // Stays at -1, and is printed so, when no raise is heard.
    int32_t raisedTrack = -1;
    int flagged = 0;
    const ql::GameData* picked = nullptr;
    int specials = 0;
    void onTrackValueRaised(int32_t number, int32_t) override {
        ++raises;
        raisedTrack = number;
    }
    void onOfferFlagged(const ql::RewardBundle&, const ql::GameData* row) override {
        ++flagged;
        picked = row;
    }
    void onSpecialClaimed(int32_t) override { ++specials; }
};

// The server's deliveries over the demo home: 40 points of score and everything for the character, the
// cached row's count 9, a score total that no tier has, 25 points for the newest track, an open offer of
// level points flagged and the special reward taken; what the player's listener and the screens' record hear of
// them.
void printDemoDeliveries(ql::HomeLogic& logic, ql::PlayerState& state, const ql::GameData* character) {
    auto tally = std::make_unique<DeliveryTally>();
    // The state takes over the tally, so the counts are read through this reference, which is
    // valid as long as the state keeps the listener.
    const DeliveryTally& heard = *tally;
    state.setListener(std::move(tally));
    int changes = 0;
    int texts = 0;
    ql::String lastText;
    ql::HomeProgressRecord& record = logic.getProgressRecord();
    // The callback writes to locals of this function, so it must be taken off the record before
    // the function returns. Changes of other sorts than these two are ignored.
    record.add(&heard, [&](ql::ProgressChange change, int32_t, int32_t) {
        if (change == ql::ProgressChange::kChanged) {
            ++changes;
        } else if (change == ql::ProgressChange::kText) {
            ++texts;
            lastText = record.text();
        }
    });
    // Without progress settings no offer is added, and the deliveries below still run.
    if (ql::HomeSettings* progress = logic.getProgress(); progress != nullptr) {
        // An open offer of level points for the flagging delivery.
        auto offer = std::make_unique<ql::RewardBundle>();
        offer->rewards.add(new ql::RewardEntry(12, 5, nullptr, 0));
        progress->bundles.push_back(std::move(offer));
    }
    // One entry per delivery: its kind, its amount and the row it concerns. The first, {25, 40,
    // character}, is the 40 points of score; entries without a row pass null. When the data has no
    // character the row is null in the other entries as well.
    const struct {
        int kind;
        int32_t amount;
        const ql::GameData* row;
    } deliveries[] = {{25, 40, character}, {147, 9, nullptr}, {129, 7, character}, {72, 1, character},
                      {81, 25, nullptr},   {87, 0, nullptr},   {125, 1, nullptr}};
    // Each delivery is a fresh command carried out at once, in table order, so the offer added
    // above is in place before any of them runs.
    for (const auto& d : deliveries) {
        ql::DeliveryCommand delivery(d.kind);
        delivery.setAmount(d.amount);
        delivery.setRowA(d.row);
        delivery.execute(logic, 3, 0);
    }
    // Ends the callback that refers to the locals here; the counts printed below are final.
    record.removeOwner(&heard);
    std::printf("    deliveries: %d score notice(s) (was %d of %d), %d row(s) announced, %d cached-row notice(s), "
                "%d tier claim(s), %d change(s), %d text line(s) (last \"%s\"); cached row %d\n",
                heard.scores, heard.oldValue, heard.oldTotal, heard.rows, heard.cached, heard.tierClaims, changes,
                texts, lastText.c_str(), state.getCachedRowCount());
    std::printf("    progress deliveries: %d track raise(s) (track %d), %d offer(s) flagged (points to %s), %d special "
                "claim(s)\n",
                heard.raises, heard.raisedTrack, heard.flagged, heard.picked != nullptr ? heard.picked->getName().c_str() : "none",
                heard.specials);
}

// The page the demo screen shows: the pages it was given, in turn.
struct DemoPages final : ql::DemoProgressScreen {
    int shown = 0;
    void onDemoProgressBuilt(const ql::HomeSettings&, int32_t) override { ++shown; }
};

} // namespace

void printDemoHomeSummary(int steps) {
    ql::DemoProgressHolder holder;
    DemoPages pages;
    // Set before the first build, so that page can be counted too.
    holder.screen = &pages;
    ql::buildDemoProgress(holder, true, false);
    // These builds come on top of the one above: steps = 3 makes four in all, and zero or less
    // leaves just the first.
    for (int i = 0; i < steps; ++i) {
        ql::buildDemoProgress(holder, true, false);
    }
    // Refers to the settings object itself, not to the holder's pointer. The holder gives the
    // object away further down, yet the row counts near the end still read it through this
    // reference, so the logic must not be destroyed before then.
    const ql::HomeSettings& demo = *holder.progress;
    std::printf("  home demo:  page %d (%d shown)\n", holder.cycleIndex, pages.shown);
    std::printf("    head:     score %d (best %d), points %d; rows %s / %s\n",
                demo.headValues[ql::HomeSettings::kScoreTotal], demo.headValues[ql::HomeSettings::kBestScoreTotal],
                demo.headValues[ql::HomeSettings::kPoints],
                demo.headRowA != nullptr ? demo.headRowA->getNameString().c_str() : "none",
                demo.headRowB != nullptr ? demo.headRowB->getNameString().c_str() : "none");
    const ql::SettingsSlotBlock& missions = *demo.slotBlock;
    int timed = 0;
    int windowed = 0;
    // The two tallies are independent: one offer can add to both or to neither.
    for (const auto& offer : missions.rewardSlots) {
        timed += offer->p > 0 ? 1 : 0;
        windowed += offer->w > 0 ? 1 : 0;
    }
    std::printf("    offers:   %zu (%d timed, %d dated), %d of kind 7\n", missions.rewardSlots.size(), timed, windowed,
                demo.countMissionsWithValue(7));
    std::printf("    missions:");
    for (const auto& mission : missions.playerSlots) {
        std::printf(" (%d: %d of %d)", mission->a, mission->c, mission->e);
    }
    std::printf("\n");
    // The pair count is a whole-number division: the 11 counters labelled below give 5 pairs, with
    // the odd one left out.
    std::printf("    track:    %d (the newest of kind 9 in the data), counters %d pairs, flag 24 = %d, %zu items owned\n",
                demo.getNewestTrackNumber(), static_cast<int>(demo.counterBlock->counters.size() / 2),
                demo.getConfigValue(24, 0), demo.rowLists[ql::HomeSettings::kOwnedItems].size());

    // The developers' line of the counter block's values.
    static constexpr const char* kDemoCounterLabels[] = {"c0", "c1", "c2", "c3", "c4", "c5",
                                                          "c6", "c7", "c8", "c9", "c10"};
    // Labels and counters are matched by index, so a counter added without a label stops the build
    // instead of reading past the labels.
    static_assert(std::size(kDemoCounterLabels) == std::tuple_size_v<decltype(demo.counterBlock->counters)>);
    std::vector<ql::LabelledInt> counters;
    for (size_t i = 0; i < demo.counterBlock->counters.size(); ++i) {
        counters.push_back({kDemoCounterLabels[i], demo.counterBlock->counters[i]});
    }
    ql::debugLog(ql::describeCounters("home demo counters", counters));

    // The home logic over the demo: the screens' record hears the missions arrive as the server's would.
    ql::PlayerState state;
    auto context = std::make_unique<ql::HomeContext>();
    context->setModel(std::make_unique<ql::HomeModel>());
    // From here on holder.progress must not be used; the settings are reached through the logic or
    // the demo reference.
    context->setSettings(std::move(holder.progress));
    ql::HomeLogic logic;
    logic.init(std::move(context), &state, 0);
    // Moves the newest track through the logic rather than by writing the data, so that the record
    // counts the notices printed below.
    const int32_t gained = logic.advanceTrack(logic.getProgress()->getNewestTrackNumber(), 1);
    std::printf("    logic:    the track advanced by %d points (%d notices to the screens)\n", gained,
                logic.getProgressRecord().count(ql::ProgressChange::kTrackAdvanced));
    // What the home screen's progress-track button and badge show of the newest track.
    ql::ProgressTrackButton button;
    ql::HomeTrackScreenState screen;
    screen.highlightState = 3;
    // Fills the button's state; the badge, the card text and the count-up below read their level
    // and points from it.
    button.update(logic, screen, false);
    ql::LevelBadgeView badge;
    badge.frameCount = 10;
    ql::showLevelBadge(logic.getTierTable(), 10, badge, button.state.level);
    // Indexed by the button's label value, so the order here must follow that enumeration, and a
    // new label needs a text here.
    const char* labels[] = {"plain", "highlighted", "claim now"};
    // The formatted claim text is a temporary that lives until the whole printf call ends, so its
    // characters can be passed straight in.
    std::printf("    button:   %s, level %d%s, bar %d/%d, marker %s, notice %d, reward view %s, badge frame %d\n",
                labels[static_cast<int>(button.label)], button.levelText, button.levelTextVisible ? " shown" : " hidden",
                button.state.barValue, button.state.barMaximum,
                button.markerVisible ? (button.markerLabel == ql::ProgressTrackButton::MarkerLabel::Mission
                                            ? "mission"
                                            : ql::String::format("%d to claim", button.markerCount).c_str())
                                     : "hidden",
                screen.noticeState, button.rewardView != nullptr ? "shown" : "none", badge.frame);
    // The level text takes its points from a map by key, so a map with this single entry stands in
    // for the player's values.
    const std::map<int32_t, int32_t> card{{ql::kTrack5PointsKey, button.state.points}};
    std::printf("    card:     \"%s\" for %d points\n", ql::formatTrack5LevelText(logic.getTierTable(), &card).c_str(),
                button.state.points);
    // The player-level count-up a reward screen plays for 300 points from the card's points.
    ql::ActionSet countUp;
    ql::TierProgressPanel panel;
    int levelUps = 0;
    // Counts into a local by reference; the animation is played to its end or to the frame limit
    // within this function.
    panel.onLevelUp = [&levelUps](ql::ActionSet&, int32_t) { ++levelUps; };
    ql::buildTierProgressAnimation(logic.getTierTable(), countUp, panel, {5, button.state.points, 0}, 300);
    // Taken before playing, since the loop runs until the set is empty.
    const size_t countUpActions = countUp.size();
    // Steps of 0.05 over at most 1000 frames give 50 seconds of animation time; the limit keeps an
    // action that never finishes from hanging the run.
    for (int frame = 0; frame < 1000 && !countUp.isEmpty(); ++frame) {
        countUp.update(0.05f);
    }
    std::printf("    count-up: %zu actions, %d level-ups, level %d, progress %d/%d\n", countUpActions, levelUps,
                panel.shownLevel, panel.progressValue, panel.progressMaximum);
    // The model's lists and views over the demo: the player's characters, the orders, the unlocks of the
    // first character and the newest track's tier list.
    const ql::GameData* first = ql::DataTables::getRow(16, 0);
    // An empty table 16 gives no first row, and a first row may have no base row; in either case
    // the player's list and the remembered row are left alone.
    if (const ql::GameData* base = first != nullptr ? ql::findBaseTable23Row(first) : nullptr) {
        state.setListValue(0, base, 1, 0);
        // The device remembers the base row for the character (mode 0) for the length of this run.
        ql::rememberRow(first, 0, base);
        const ql::GameData* remembered = ql::rememberedRow(first, 0);
        // Mode 1 is not written here, so the log shows whether the two modes are kept apart.
        ql::debugLog(ql::String::format("home demo: remembered for %s: %s (mode 0), %s (mode 1)", first->getName().c_str(),
                                        remembered != nullptr ? remembered->getName().c_str() : "none",
                                        ql::rememberedRow(first, 1) != nullptr ? "a row" : "none"));
        // Storing null takes back the row remembered above.
        ql::rememberRow(first, 0, nullptr);
    }
    std::vector<const ql::GameData*> unlocks;
    ql::unlockRowsForLinkedRow(unlocks, first, {});
    const auto grid = ql::buildCharacterGrid(logic);
    const auto orders = ql::buildTable28List(logic);
    const auto tiers = ql::showIndexedValues(logic.getTierTable(), 10, logic.getProgress()->getNewestTrackNumber());
    // The first card's visual: its table-52 row and whether the face got that row's clip.
    const auto* firstCard = grid->count() > 0 ? dynamic_cast<const ql::RowCard*>(grid->at(0)) : nullptr;
    const ql::GameData* firstVisual = firstCard != nullptr ? firstCard->visualRow() : nullptr;
    std::printf("    views:    %d character card(s), %d order(s), %zu unlock row(s) of %s, %d tier line(s); the first "
                "card shows %s (%s)\n",
                grid->count(), orders->count(), unlocks.size(),
                first != nullptr ? first->getName().c_str() : "none", tiers->count(),
                firstVisual != nullptr ? firstVisual->getName().c_str() : "no visual row",
                firstCard != nullptr && firstCard->face() != nullptr && firstCard->face()->clip() != nullptr
                    ? "on its face"
                    : "no face clip");
    // The developers' line of the rows: the head rows, the six row lists, the unlocks of the first character.
    static constexpr const char* kDemoRowListLabels[] = {"head rows",   "slot rows", "collected rows", "chosen rows",
                                                         "owned items", "list E",    "unlocked rows",  "unlocks"};
    std::array<std::map<int32_t, int32_t>, std::size(kDemoRowListLabels)> rowCounts;
    // Counts how often each row appears, by global id: a list holding the same row twice gives
    // that id a count of 2. Null entries are skipped, as a head row may be unset.
    const auto countRows = [&rowCounts](size_t list, const auto& rows) {
        for (const ql::GameData* row : rows) {
            if (row != nullptr) {
                ++rowCounts[list][row->getGlobalId()];
            }
        }
    };
    countRows(0, std::array<const ql::GameData*, 2>{demo.headRowA, demo.headRowB});
    for (size_t i = 0; i < demo.rowLists.size(); ++i) {
        countRows(i + 1, demo.rowLists[i]);
    }
    countRows(rowCounts.size() - 1, unlocks);
    // Holds pointers into the counts, which must stay in place until the text has been made.
    std::vector<ql::LabelledIdMap> rowMaps;
    for (size_t i = 0; i < rowCounts.size(); ++i) {
        rowMaps.push_back({kDemoRowListLabels[i], &rowCounts[i]});
    }
    ql::debugLog(ql::describeIdNameMaps(rowMaps));
    // Comes before the deliveries, so the status shows the home as the demo and the advanced track
    // left it.
    printHomeStatusSummary(logic);
    printDemoDeliveries(logic, state, first);
    logic.destroy();
}
