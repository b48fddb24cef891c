/*
 * Sets up a separate home with its own player, settings, model and listener, then runs select
 * commands on it and reads back the recent choices. The order matters: the context is filled
 * before the logic takes it over, and the cards are marked owned before a command selects one.
 */
#include "main/HomeTourRecentChoices.h"

#include <memory>
#include <string>

#include "core/String.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "main/HomeTourLine.h"

namespace {

// Counts the calls only; which row was added is read from the home's list afterwards.
struct RecentChoiceCount final : ql::HomeContextListener {
    int heard = 0;
    void onRecentChoiceAdded(const ql::GameData*) override { ++heard; }
};

} // namespace

void runHomeTourRecentChoices(double seconds) {
    auto line = [seconds](const char* format, auto... values) { printHomeTourLine(seconds, format, values...); };
    const ql::GameData* first = ql::DataTables::findInTable(ql::String("archer_attack_card_old"), 23, nullptr);
    const ql::GameData* second = ql::DataTables::findInTable(ql::String("archer_attack_card"), 23, nullptr);
    const ql::GameData* other = ql::DataTables::findInTable(ql::String("archer_super_card"), 23, nullptr);
    if (first == nullptr || second == nullptr || other == nullptr) {
        line("recent choices: the archer's cards are not in table 23");
        return;
    }
    // Declared before the logic, which is given its address, so the player is destroyed after it.
    ql::PlayerState player;
    ql::HomeLogic logic;
    auto context = std::make_unique<ql::HomeContext>();
    context->setSettings(std::make_unique<ql::HomeSettings>());
    context->setModel(std::make_unique<ql::HomeModel>());
    auto count = std::make_unique<RecentChoiceCount>();
    // Kept as a plain pointer because ownership moves into the context and then into the logic; it
    // is good only while those live.
    RecentChoiceCount* heard = count.get();
    context->setListener(std::move(count));
    logic.init(std::move(context), &player, 0);
    for (const ql::GameData* item : {first, second, other}) {
        // The old card is marked too, so a missing ownership is not what keeps it from being
        // chosen.
        player.markItemOwned(item);
    }
    // The old card is disabled in the sample rows: it is not available, so choosing it changes nothing.
    for (const ql::GameData* item : {second, other, first, second}) {
        ql::SelectItemCommand command;
        command.setRow(0, item);
        command.execute(logic, 3, 0);
    }
    std::string names;
    for (const ql::RecentChoice& choice : logic.getHomeContext()->getRecentChoices()) {
        names += names.empty() ? "" : ", ";
        names += choice.row != nullptr ? choice.row->getName().c_str() : "none";
    }
    // List 6 holding 2 for the second card is read as that card being the chosen one.
    line("recent choices: %s (%d heard), chosen %s", names.c_str(), heard->heard,
         player.getListValue(6, second) == 2 ? "archer_attack_card" : "another card");
}
