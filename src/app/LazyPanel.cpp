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

void LazyStreamList::addItem(FieldRecord item) {
    const int32_t kind = item.polyType();
    if (mode == 1 && (kind == 2 || kind == 8)) {
        return;
    }
    items.push_back(std::move(item));
}

namespace {
// The id an entry is withdrawn by: the first id of its base part.
LongId itemId(const FieldRecord& item) {
    const FieldValue& base = item.at("base");
    return base.records.empty() ? LongId() : base.records.front().at("firstId").id;
}
} // namespace

void LazyStreamList::removeItem(const LongId& id) {
    const bool listed = std::any_of(items.begin(), items.end(), [&id](const FieldRecord& item) { return itemId(item) == id; });
    removeItem(id, listed);
}

int32_t LazyStreamList::liveItemCount() const {
    return static_cast<int32_t>(std::count_if(items.begin(), items.end(), [this](const FieldRecord& item) {
        return std::find(removedIds.begin(), removedIds.end(), itemId(item)) == removedIds.end();
    }));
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

void LazyPanel::buildDisplayParts() {
    if (displayPartsBuilt) {
        return;
    }
    displayPartsBuilt = true;
    ++displayPartBuilds;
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
