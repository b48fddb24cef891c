#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/ActionSet.h"
#include "app/HomeModelViews.h"
#include "app/ProgressTrackViews.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/DemoProgress.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/UnlockRows.h"
#include "main/HomeDataSummary.h"

void printDemoHomeSummary(int steps) {
    ql::DemoProgressHolder holder;
    ql::buildDemoProgress(holder, true, false);
    for (int i = 0; i < steps; ++i) {
        ql::buildDemoProgress(holder, true, false);
    }
    const ql::HomeSettings& demo = *holder.progress;
    std::printf("  home demo:  page %d\n", holder.cycleIndex);
    std::printf("    head:     score %d (best %d), points %d; rows %s / %s\n",
                demo.headValues[ql::HomeSettings::kScoreTotal], demo.headValues[ql::HomeSettings::kBestScoreTotal],
                demo.headValues[ql::HomeSettings::kPoints],
                demo.headRowA != nullptr ? demo.headRowA->getNameString().c_str() : "none",
                demo.headRowB != nullptr ? demo.headRowB->getNameString().c_str() : "none");
    const ql::SettingsSlotBlock& missions = *demo.slotBlock;
    int timed = 0;
    int windowed = 0;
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
    std::printf("    track:    %d (the newest of kind 9 in the data), counters %d pairs, flag 24 = %d, %zu items owned\n",
                demo.getNewestTrackNumber(), static_cast<int>(demo.counterBlock->counters.size() / 2),
                demo.getConfigValue(24, 0), demo.rowLists[ql::HomeSettings::kOwnedItems].size());

    // The home logic over the demo: the screens' record hears the missions arrive as the server's would.
    ql::PlayerState state;
    auto context = std::make_unique<ql::HomeContext>();
    context->setModel(std::make_unique<ql::HomeModel>());
    context->setSettings(std::move(holder.progress));
    ql::HomeLogic logic;
    logic.init(std::move(context), &state, 0);
    const int32_t gained = logic.advanceTrack(logic.getProgress()->getNewestTrackNumber(), 1);
    std::printf("    logic:    the track advanced by %d points (%d notices to the screens)\n", gained,
                logic.getProgressRecord().count(ql::ProgressChange::kTrackAdvanced));
    // What the home screen's progress-track button and badge show of the newest track.
    ql::ProgressTrackButton button;
    ql::HomeTrackScreenState screen;
    screen.highlightState = 3;
    button.update(logic, screen, false);
    ql::LevelBadgeView badge;
    badge.frameCount = 10;
    ql::showLevelBadge(logic.getTierTable(), 10, badge, button.state.level);
    const char* labels[] = {"plain", "highlighted", "claim now"};
    std::printf("    button:   %s, level %d%s, bar %d/%d, marker %s, notice %d, reward view %s, badge frame %d\n",
                labels[static_cast<int>(button.label)], button.levelText, button.levelTextVisible ? " shown" : " hidden",
                button.state.barValue, button.state.barMaximum,
                button.markerVisible ? (button.markerLabel == ql::ProgressTrackButton::MarkerLabel::Mission
                                            ? "mission"
                                            : ql::String::format("%d to claim", button.markerCount).c_str())
                                     : "hidden",
                screen.noticeState, button.rewardView != nullptr ? "shown" : "none", badge.frame);
    const std::map<int32_t, int32_t> card{{ql::kTrack5PointsKey, button.state.points}};
    std::printf("    card:     \"%s\" for %d points\n", ql::formatTrack5LevelText(logic.getTierTable(), &card).c_str(),
                button.state.points);
    // The player-level count-up a reward screen plays for 300 points from the card's points.
    ql::ActionSet countUp;
    ql::TierProgressPanel panel;
    int levelUps = 0;
    panel.onLevelUp = [&levelUps](ql::ActionSet&, int32_t) { ++levelUps; };
    ql::buildTierProgressAnimation(logic.getTierTable(), countUp, panel, {5, button.state.points, 0}, 300);
    const size_t countUpActions = countUp.size();
    for (int frame = 0; frame < 1000 && !countUp.isEmpty(); ++frame) {
        countUp.update(0.05f);
    }
    std::printf("    count-up: %zu actions, %d level-ups, level %d, progress %d/%d\n", countUpActions, levelUps,
                panel.shownLevel, panel.progressValue, panel.progressMaximum);
    // The model's lists and views over the demo: the player's characters, the orders, the unlocks of the
    // first character and the newest track's tier list.
    const ql::GameData* first = ql::DataTables::getRow(16, 0);
    if (const ql::GameData* base = first != nullptr ? ql::findBaseTable23Row(first) : nullptr) {
        state.setListValue(0, base, 1, 0);
    }
    std::vector<const ql::GameData*> unlocks;
    ql::unlockRowsForLinkedRow(unlocks, first, {});
    const auto grid = ql::buildCharacterGrid(logic);
    const auto orders = ql::buildTable28List(logic);
    const auto tiers = ql::showIndexedValues(logic.getTierTable(), 10, logic.getProgress()->getNewestTrackNumber());
    std::printf("    views:    %d character card(s), %d order(s), %zu unlock row(s) of %s, %d tier line(s)\n",
                grid->count(), orders->count(), unlocks.size(),
                first != nullptr ? first->getName().c_str() : "none", tiers->count());
    printHomeStatusSummary(logic);
    logic.destroy();
}
