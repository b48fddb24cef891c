#include "main/HomeTourSelection.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SelectionCommands.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "main/HomeTourLine.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/SelectionTabsPopup.h"

namespace {

using ql::SelectionTabsPopup;

// The home's choice of `subject` (a global row id) in the slot of `tab`, as a global id (0: none).
int selectionCurrent(const ql::HomeContext& context, int subject, int tab) {
    const ql::GameData* row = subject != 0 ? ql::DataTables::getRowByGlobalId(subject) : nullptr;
    const ql::GameData* choice = row != nullptr && tab >= 0 && tab < SelectionTabsPopup::kTabCount
                                     ? context.findSlotAssignment(row, SelectionTabsPopup::kSlotCodes[tab])
                                     : nullptr;
    return choice != nullptr ? choice->getGlobalId() : 0;
}

} // namespace

void runHomeTourSelection(double seconds) {
    auto line = [seconds](const char* format, auto... values) { printHomeTourLine(seconds, format, values...); };
    ql::HomeMode* home = ql::runningHomeMode();
    ql::PopupManager* popups = ql::getPopupManager();
    const ql::HomeContext* context = home != nullptr ? home->logic().getHomeContext() : nullptr;
    const ql::PlayerState* player = home != nullptr ? home->logic().getPlayerState() : nullptr;
    if (context == nullptr || player == nullptr || popups == nullptr) {
        line("selection popup: no home");
        return;
    }
    // The first of the player's characters with a choice, and the tab of that choice's slot.
    const ql::GameData* character = nullptr;
    int tab = -1;
    for (const ql::GameData* owned : player->collectDerivedList(0)) {
        for (int t = 0; owned != nullptr && t < SelectionTabsPopup::kTabCount && tab < 0; ++t) {
            if (context->findSlotAssignment(owned, SelectionTabsPopup::kSlotCodes[t]) != nullptr) {
                character = owned;
                tab = t;
            }
        }
        if (character != nullptr) {
            break;
        }
    }
    if (character == nullptr) {
        line("selection popup: none of the player's %zu character(s) has a choice (%zu held)",
             player->collectDerivedList(0).size(), context->rowLinks.size());
        return;
    }

    ql::SelectionSource source;
    // A tab lists no choice and the choices the home holds in its slot, once each.
    source.items = [context](int t) {
        std::vector<int> items{0};
        for (const ql::HomeRowLink& link : context->rowLinks) {
            if (link.second != nullptr && t >= 0 && t < SelectionTabsPopup::kTabCount &&
                link.value == SelectionTabsPopup::kSlotCodes[t] &&
                std::find(items.begin(), items.end(), link.second->getGlobalId()) == items.end()) {
                items.push_back(link.second->getGlobalId());
            }
        }
        return items;
    };
    source.current = [context](int subject, int t) { return selectionCurrent(*context, subject, t); };
    source.defaultItem = [](int) { return 0; };
    source.displayName = [](int subject) {
        const ql::GameData* row = ql::DataTables::getRowByGlobalId(subject);
        return row != nullptr ? row->getNameString() : ql::String("defaults");
    };
    int refused = 0;
    source.queue = [home, &refused](const ql::SelectionRequest& request) {
        if (!ql::queueSelection(request, home)) {
            ++refused;
        }
    };

    popups->showPopup(std::make_unique<SelectionTabsPopup>(character->getGlobalId(), false, std::move(source)), true);
    auto* popup = dynamic_cast<SelectionTabsPopup*>(popups->findPopupByType(SelectionTabsPopup::kKind));
    if (popup == nullptr || popup->tabButton(tab) == nullptr || popup->applyButton() == nullptr) {
        line("selection popup of %s not opened", character->getNameString().c_str());
        return;
    }
    popup->onButtonPressed(*popup->tabButton(tab));
    const bool applyShown = popup->applyShown();
    const int selected = popup->selectedEntry();
    const size_t before = home->pendingCount();
    popup->onButtonPressed(*popup->applyButton());
    line("selection popup of %s: tab %d of %d entries, entry %d current, apply %s, %zu command(s) queued "
         "(slot %d, refused %d)",
         character->getNameString().c_str(), popup->selectedTab() + 1, popup->entryCount(), selected,
         applyShown ? "shown" : "hidden", home->pendingCount() - before, popup->slotCode(), refused);
    popup->close();
}
