/*
 * Works on the selected entry of the home's cost list: opens its popups, keeps the list view
 * current and announces progress milestones. A null home falls back to the running one, and the
 * list is then read through currentCostList, which gives null when the home, its context or the
 * list is missing. The percent kept by the view is the memory of the milestone check, so
 * checkMilestone reads it before it updates the view. The details and progress popups come from
 * the screen popup maker's factories, which may be unset.
 */
#include "app/CostTargetActions.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/ScreenPopupMaker.h"
#include "app/TargetPopup.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "home/Command.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeScreenModel.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The list, or a debug line naming the operation that had none.
const HomeSelections* listFor(const HomeMode* home, const char* operation) {
    const HomeSelections* list = currentCostList(home);
    if (list == nullptr) {
        debugLog(String::format("%s: no cost entry list", operation));
    }
    return list;
}

TargetPopup* openTargetView() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<TargetPopup>(popups->findPopupByType(TargetPopup::kKind)) : nullptr;
}

// How many collectable characters the player must own before milestones are announced.
int32_t milestoneOwnedThreshold() {
    DataTable09* settings = DataTable09::getRegistered();
    // Without table 9 the threshold is 0, so owning no characters at all is enough.
    return settings != nullptr ? settings->getIntSetting(String(cost_target::kMilestoneOwnedSetting), 0) : 0;
}

// Whether a milestone percent lies in (from, to]: the percents of the same settings row, or the built-in
// ones when table 9 has no such row.
bool passesMilestone(int32_t from, int32_t to) {
    // Open below and closed above: going from 40 to 50 passes a milestone of 50, and a next step
    // from 50 to 60 does not pass it again.
    const auto within = [from, to](int32_t milestone) { return milestone > from && milestone <= to; };
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row =
        settings != nullptr ? settings->findSetting(String(cost_target::kMilestoneOwnedSetting), false) : nullptr;
    if (row == nullptr) {
        return std::any_of(std::begin(cost_target::kMilestones), std::end(cost_target::kMilestones), within);
    }
    return std::any_of(row->intValues.begin(), row->intValues.end(), within);
}

// The top popup that is not closing or closed (those leave the stack with the manager's next update).
Popup* topOpenPopup(const PopupManager* popups) {
    // Without a manager the index starts at -1 and the loop does not run.
    for (int i = popups != nullptr ? popups->getPopupCount() - 1 : -1; i >= 0; --i) {
        Popup* popup = popups->getPopupAt(i);
        if (popup != nullptr && !popup->isClosing() && !popup->isClosed()) {
            return popup;
        }
    }
    return nullptr;
}

} // namespace

HomeMode* resolveHome(HomeMode* home) {
    return home != nullptr ? home : runningHomeMode();
}

const HomeMode* resolveHome(const HomeMode* home) {
    return home != nullptr ? home : runningHomeMode();
}

const HomeSelections* currentCostList(const HomeMode* home) {
    home = resolveHome(home);
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr ? context->selections.get() : nullptr;
}

bool queueHomeCommand(std::unique_ptr<Command> command, HomeMode* home) {
    home = resolveHome(home);
    // The command is owned by this function, so one that finds no home is deleted on return.
    return home != nullptr && command != nullptr && home->addCommand(std::move(command));
}

int32_t targetPercent(const SelectionChoice& entry, const HomeSelections& list) {
    const int32_t price = entry.getAdjustedPrice(list);
    if (price <= 0) {
        return 0;
    }
    // Widened before the multiplication, because a progress of 30,000,000 times 100 does not fit
    // in 32 bits. The division truncates, so 1 of 3 gives 33, and progress above the price gives
    // more than 100.
    const int64_t percent = int64_t{entry.value5} * 100 / price;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, INT32_MIN, INT32_MAX));
}

void collectCurrentGroup(int32_t group, std::vector<SelectionChoice*>& out, const HomeMode* home) {
    // Emptied first, so a missing list leaves no entries from an earlier call.
    out.clear();
    if (const HomeSelections* list = listFor(home, "collectCurrentGroup")) {
        list->collectGroup(group, out);
    }
}

bool openTargetPopup(HomeMode* home) {
    home = resolveHome(home);
    const HomeSelections* list = listFor(home, "openTargetPopup");
    PopupManager* popups = getPopupManager();
    if (list == nullptr || popups == nullptr) {
        return false;
    }
    // The target's group; without a target the group of the first other entry.
    const SelectionChoice* target = list->target();
    const HomeSelections::Entries* others = list->getOthers();
    const SelectionChoice* lead = target != nullptr                       ? target
                                  : others != nullptr && !others->empty() ? others->front().get()
                                                                          : nullptr;
    // Group 0 is used when there is neither a target nor another entry.
    const int32_t group = lead != nullptr ? lead->value6 : 0;
    std::vector<SelectionChoice*> entries;
    collectCurrentGroup(group, entries, home);
    auto popup = std::make_unique<TargetPopup>();
    popup->setHome(home);
    popup->rebuild(group, entries, target != nullptr ? target->row : nullptr);
    return popups->showPopup(std::move(popup), true);
}

bool openTargetDetailsPopup(HomeMode* home) {
    home = resolveHome(home);
    const HomeSelections* list = listFor(home, "openTargetDetailsPopup");
    const SelectionChoice* entry = list != nullptr ? list->target() : nullptr;
    if (entry == nullptr || entry->row == nullptr) {
        debugLog("openTargetDetailsPopup: no selected entry with a row");
        return false;
    }
    const ScreenPopupMaker& maker = screenPopupMaker();
    // The factory may be unset, and calling an empty one would fail, so it is tested before the
    // values are gathered.
    if (!maker.rowStagePopup) {
        debugLog("openTargetDetailsPopup: no row stage popup");
        return false;
    }
    RowStageValues values;
    values.row = entry->row;
    values.progress = entry->value5;
    values.price = entry->getAdjustedPrice(*list);
    values.percent = targetPercent(*entry, *list);
    values.premiumPrice = entry->getPremiumPrice(*list, home != nullptr ? home->context() : nullptr);
    PopupManager* popups = getPopupManager();
    std::unique_ptr<Popup> popup = popups != nullptr ? maker.rowStagePopup(values, 0, home) : nullptr;
    return popup != nullptr && popups->showPopup(std::move(popup), true);
}

bool openTargetProgressPopup(int mode, HomeMode* home, bool force) {
    home = resolveHome(home);
    const HomeSelections* list = listFor(home, "openTargetProgressPopup");
    const SelectionChoice* entry = list != nullptr ? list->target() : nullptr;
    // Unlike the details popup, this one accepts an entry without a row; values.row is then null.
    if (entry == nullptr) {
        debugLog("openTargetProgressPopup: no selected entry");
        return false;
    }
    const ScreenPopupMaker& maker = screenPopupMaker();
    PopupManager* popups = getPopupManager();
    if (!maker.targetProgressPopup) {
        debugLog("openTargetProgressPopup: no progress popup");
        return false;
    }
    TargetProgressValues values;
    values.mode = mode;
    values.row = entry->row;
    values.progress = entry->value5;
    values.price = entry->getAdjustedPrice(*list);
    values.pool = list->value;
    std::unique_ptr<Popup> popup = popups != nullptr ? maker.targetProgressPopup(values, home) : nullptr;
    return popup != nullptr && popups->showPopup(std::move(popup), true, force);
}

bool showTargetGroup(const GameData* row, HomeMode* home) {
    home = resolveHome(home);
    const HomeSelections* list = listFor(home, "showTargetGroup");
    const SelectionChoice* entry = list != nullptr && row != nullptr ? list->findEntry(row) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    std::vector<SelectionChoice*> entries;
    collectCurrentGroup(entry->value6, entries, home);
    // A view the manager already holds is rebuilt in place instead of being covered by a second
    // popup of the same kind.
    if (TargetPopup* view = openTargetView()) {
        view->rebuild(entry->value6, entries, row);
        return true;
    }
    PopupManager* popups = getPopupManager();
    auto popup = std::make_unique<TargetPopup>();
    popup->setHome(home);
    popup->rebuild(entry->value6, entries, row);
    return popups != nullptr && popups->showPopup(std::move(popup), true);
}

// Returns true only when the view kept its items and was refreshed in place; a rebuild and a
// missing list both give false.
bool refreshTargetList(TargetPopup& view, const HomeMode* home) {
    const HomeSelections* list = listFor(home, "refreshTargetList");
    if (list == nullptr) {
        return false;
    }
    const TargetPopup::Item* current = view.currentItem();
    const GameData* currentRow = current != nullptr ? current->row : nullptr;
    // The group of the current entry as the list holds it now (the view's group when the entry has no row
    // or is gone).
    const SelectionChoice* currentEntry = currentRow != nullptr ? list->findEntry(currentRow) : nullptr;
    const int32_t group = currentEntry != nullptr ? currentEntry->value6 : view.group();
    std::vector<SelectionChoice*> entries;
    list->collectGroup(group, entries);
    bool same = entries.size() == view.items().size();
    for (size_t i = 0; same && i < entries.size(); ++i) {
        // Order counts: entry i must match item i in row and class, so the same rows in another
        // order lead to a rebuild.
        same = entries[i] != nullptr && view.items()[i] == TargetPopup::Item{entries[i]->row, entries[i]->getClass()};
    }
    // Equal items are not enough: when findSelectedEntry finds the current row, the view is
    // rebuilt all the same.
    if (same && (currentRow == nullptr || list->findSelectedEntry(currentRow) == nullptr)) {
        view.refreshInPlace();
        return true;
    }
    view.rebuild(group, entries, currentRow);
    return false;
}

// Returns the popup that holds the announcement up, the details popup just opened, or null when
// nothing is announced. While it waits, the view's stored percent is left alone, so a later call
// finds the same step still to announce. With 40 stored, 55 reached and a milestone at 50 it
// announces; 55 is then stored and 50 lies behind it.
Popup* checkMilestone(TargetPopup& view, HomeMode* home) {
    home = resolveHome(home);
    const HomeSelections* list = listFor(home, "checkMilestone");
    const SelectionChoice* entry = list != nullptr ? list->target() : nullptr;
    // A found entry proves that home is not null, since the list is reached through it.
    if (entry == nullptr || home->logic().countOwnedCollectable() < milestoneOwnedThreshold()) {
        return nullptr;
    }
    const int32_t storedRow = view.storedRowId();
    const int32_t stored = view.storedPercent();
    const int32_t percent = entry->row != nullptr ? targetPercent(*entry, *list) : 0;
    const bool sameTarget = entry->row != nullptr && storedRow == entry->row->getGlobalId();
    // Another row or a negative stored percent gives no baseline to compare with, so the view is
    // only brought up to date below. From 100 percent on nothing is announced either.
    if (!list->isTargetComplete() && !list->needsSelection() && sameTarget && stored >= 0 && percent < 100 &&
        percent > stored && passesMilestone(stored, percent)) {
        PopupManager* popups = getPopupManager();
        if (Popup* top = topOpenPopup(popups); top != nullptr && top != &view) {
            // Announced once the popups above the home have closed.
            return top;
        }
        // A failed opening leaves the stored percent as it was, so the milestone can be tried
        // again.
        if (!openTargetDetailsPopup(home)) {
            return nullptr;
        }
        // The milestone is announced once: the view now shows the new percent.
        view.showRow(entry->row, percent);
        return popups->findPopupByType(kRowStagePopupKind);
    }
    // This is also how a new target is taken over: its row and percent become the baseline of the
    // next check. An entry without a row passes null and 0.
    view.showRow(entry->row, percent);
    return nullptr;
}

bool runTargetPopupCheck(HomeMode* home) {
    home = resolveHome(home);
    const Popup* top = topOpenPopup(PopupManager::findInstance());
    // With no open popup the kind passed is -1. The target popup is opened only after the state
    // check agrees, because && stops at the first false.
    return checkTargetPopupState(top != nullptr ? top->getKind() : -1, currentCostList(home)) && openTargetPopup(home);
}

void registerCostTargetPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // Guarded so that a repeated call does not register the kind twice. The factory ignores its
    // argument and makes a popup with no home or entries set.
    if (!registry.isRegistered(TargetPopup::kKind)) {
        registry.registerKind<TargetPopup>(TargetPopup::kKind, String("cost_target"),
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<TargetPopup>(); });
    }
}

} // namespace ql
