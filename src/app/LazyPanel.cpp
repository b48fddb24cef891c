/*
 * Keeps the two global chat panels, the link between a panel and the host screen that shows it,
 * and the bookkeeping of a panel's message stream. Panel and link point at each other with plain
 * pointers, so attach, release and the panel's destructor clear a pointer before it can go stale.
 * Withdrawn stream entries are marked rather than erased, and counts are worked out around the
 * marks. The getters return null until a panel is created, and the overlay callback looks both
 * panels up each time it runs.
 */
#include "app/LazyPanel.h"

#include <algorithm>

#include "app/ChatPanels.h"
#include "core/Log.h"
#include "data/KeychainFlags.h"
#include "ui/DisplayObject.h"
#include "ui/PopupManager.h"
#include "ui/ScreenCallables.h"

namespace ql {

namespace {
std::unique_ptr<LazyPanel> gPanelA;
std::unique_ptr<LazyPanel> gPanelB;
} // namespace

// Entries in items and the mode stay as they are. Since the removal marks go, a withdrawn entry
// still held counts as live again unless clear() is called too.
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
    // This test comes before the count is lowered, so withdrawing one id twice takes shownCount
    // from 5 to 4, not to 3.
    if (std::find(removedIds.begin(), removedIds.end(), id) != removedIds.end()) {
        debugLog(String::format("stream list: entry %d-%d is removed already", id.high, id.low));
        return;
    }
    removedIds.push_back(id);
    shownCount = std::max(0, shownCount - 1);
}

void LazyStreamList::addItem(FieldRecord item) {
    const int32_t kind = item.polyType();
    // The filter works on arrival only: entries taken before mode became 1 are kept. In mode 1 a
    // kind 8 entry is dropped and a kind 3 entry is stored.
    if (mode == 1 && (kind == 2 || kind == 8)) {
        return;
    }
    items.push_back(std::move(item));
}

namespace {
// The id an entry is withdrawn by: the first id of its base part.
LongId itemId(const FieldRecord& item) {
    const FieldValue& base = item.at("base");
    // Calling front() on an empty vector is undefined, so an entry whose base part has no record
    // gets the default id.
    return base.records.empty() ? LongId() : base.records.front().at("firstId").id;
}
} // namespace

void LazyStreamList::removeItem(const LongId& id) {
    const bool listed = std::any_of(items.begin(), items.end(), [&id](const FieldRecord& item) { return itemId(item) == id; });
    removeItem(id, listed);
}

int32_t LazyStreamList::liveItemCount() const {
    // Counted afresh from items and removedIds, independent of shownCount: three entries with one
    // marked give 2.
    return static_cast<int32_t>(std::count_if(items.begin(), items.end(), [this](const FieldRecord& item) {
        return std::find(removedIds.begin(), removedIds.end(), itemId(item)) == removedIds.end();
    }));
}

LazyPanel::LazyPanel() : teamPart(std::make_unique<LazyStreamList>()) {
    teamPart->positionEntry = String("team_stream_position");
    teamPart->countEntry = String("team_stream_count");
}

LazyPanel::~LazyPanel() {
    // The slot owns the link: it is let go here and deleted by its slot.
    if (link_ != nullptr) {
        link_->owner_ = nullptr;
        link_ = nullptr;
    }
    if (root != nullptr) {
        // The parent does not own the root, so it must let go of it before the root member is
        // destroyed.
        root->removeFromParent();
    }
}

const String& LazyPanel::panelName() const {
    static const String name("lazy_panel");
    return name;
}

LazyPanelLink* LazyPanel::attach() {
    if (link_ != nullptr) {
        debugLog("lazy panel: attached again; the earlier host loses the panel");
        // Without an owner the earlier link can no longer show or hide the root that now belongs
        // to another host.
        link_->owner_ = nullptr;
    }
    // The caller (a slot) owns the link.
    link_ = new LazyPanelLink(this);
    return link_;
}

void LazyPanel::detach(LazyPanelLink* link) {
    if (link == nullptr || link != link_) {
        debugLog("lazy panel: detach of a link that is not the current one");
        return;
    }
    link_ = nullptr;
    if (DisplayObject* panelRoot = getRoot()) {
        panelRoot->removeFromParent();
    }
}

void LazyPanel::collapse() {
    drawerOpen = false;
    if (link_ != nullptr && link_->data != nullptr) {
        link_->data->clear();
    }
}

void LazyPanelLink::release() {
    if (owner_ != nullptr) {
        LazyPanel* owner = owner_;
        owner_ = nullptr;
        // A link the panel no longer points at skips detach, so the root stays with the newer
        // host.
        if (owner->currentLink() == this) {
            owner->detach(this);
        }
    }
    data = nullptr;
    host = nullptr;
}

DisplayObject* LazyPanelLink::setShown(bool shown) {
    DisplayObject* panelRoot = owner_ != nullptr ? owner_->getRoot() : nullptr;
    if (panelRoot != nullptr) {
        panelRoot->setVisible(shown);
    }
    return panelRoot;
}

LazyPanel* getChatPanelByMode(int32_t mode) {
    if (mode == 1) {
        return getLazyPanelA();
    }
    return mode == 2 ? getLazyPanelB() : nullptr;
}

void LazyPanel::refreshTeamPart() {
    ++teamRefreshes;
    if (teamPart != nullptr) {
        // resetTeamPart leaves readCount alone, which lets the count return: with 12 read and 0
        // shown, 12 are shown again.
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

namespace {
// A new panel in the global: one already there is reported and replaced.
template <class Panel>
LazyPanel& createGlobalPanel(std::unique_ptr<LazyPanel>& global, const char* what) {
    if (global != nullptr) {
        reportError(String::format("%s exists already", what).c_str(), true);
    }
    // The new panel is fully constructed before the assignment deletes the old one. Pointers taken
    // earlier from the getter are dangling afterwards.
    global = std::make_unique<Panel>();
    return *global;
}

void destroyGlobalPanel(std::unique_ptr<LazyPanel>& global, const char* what) {
    if (global == nullptr) {
        reportError(String::format("%s is gone already", what).c_str(), true);
        return;
    }
    global.reset();
}
} // namespace

LazyPanel& createLazyPanelA() { return createGlobalPanel<GroupChatPanel>(gPanelA, "group chat panel"); }

void destroyLazyPanelA() { destroyGlobalPanel(gPanelA, "group chat panel"); }

LazyPanel* getLazyPanelB() { return gPanelB.get(); }

void installLazyPanelDismissal() {
    PopupManager::setOverlayDismisser([] {
        // Panel A only collapses and keeps its partShown and activeRecord flags; panel B has them
        // cleared by dismiss as well.
        if (LazyPanel* panel = getLazyPanelA()) {
            panel->collapse();
        }
        if (LazyPanel* panel = getLazyPanelB()) {
            panel->collapse();
            panel->dismiss();
        }
    });
}

LazyPanel& createLazyPanelB() { return createGlobalPanel<RoomChatPanel>(gPanelB, "room chat panel"); }

void destroyLazyPanelB() { destroyGlobalPanel(gPanelB, "room chat panel"); }

} // namespace ql
