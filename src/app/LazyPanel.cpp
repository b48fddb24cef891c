#include "app/LazyPanel.h"

#include <algorithm>

#include "core/Log.h"
#include "data/KeychainFlags.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {
std::unique_ptr<LazyPanel> gPanelA;
std::unique_ptr<LazyPanel> gPanelB;
} // namespace

void LazyStreamList::reset() {
    deleteKeychainEntry(positionEntry);
    deleteKeychainEntry(countEntry);
    readCount = 0;
    shownCount = 0;
    firstIndex = -1;
    lastIndex = -1;
    complete = false;
    removedIds.clear();
}

void LazyStreamList::removeItem(const LongId& id, bool listed) {
    if (!listed) {
        debugLog(String::format("stream list: no entry %d-%d", id.high, id.low));
        return;
    }
    if (std::find(removedIds.begin(), removedIds.end(), id) != removedIds.end()) {
        debugLog(String::format("stream list: entry %d-%d is removed already", id.high, id.low));
        return;
    }
    removedIds.push_back(id);
    shownCount = std::max(0, shownCount - 1);
}

LazyPanel::LazyPanel() : teamPart(std::make_unique<LazyStreamList>()) {
    teamPart->positionEntry = String("team_stream_position");
    teamPart->countEntry = String("team_stream_count");
}

LazyPanel::~LazyPanel() = default;

void LazyPanel::refreshTeamPart() {
    ++teamRefreshes;
    if (teamPart != nullptr) {
        teamPart->shownCount = teamPart->readCount;
    }
}

void LazyPanel::resetTeamPart() {
    ++teamResets;
    if (teamPart != nullptr) {
        teamPart->shownCount = 0;
    }
}

void LazyPanel::dismiss() {
    ++dismissals;
    partShown = false;
    activeRecord = false;
}

LazyPanel* getLazyPanelA() { return gPanelA.get(); }

LazyPanel& createLazyPanelA() {
    if (gPanelA == nullptr) {
        gPanelA = std::make_unique<LazyPanel>();
    }
    return *gPanelA;
}

void destroyLazyPanelA() { gPanelA.reset(); }

LazyPanel* getLazyPanelB() { return gPanelB.get(); }

void installLazyPanelDismissal() {
    PopupManager::setOverlayDismisser([] {
        if (LazyPanel* panel = getLazyPanelB()) {
            panel->dismiss();
        }
    });
}

LazyPanel& createLazyPanelB() {
    if (gPanelB == nullptr) {
        gPanelB = std::make_unique<LazyPanel>();
    }
    return *gPanelB;
}

void destroyLazyPanelB() { gPanelB.reset(); }

} // namespace ql
