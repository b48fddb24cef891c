/*
 * Opens a page for one group and requests that group's data. openGroupPage picks the own-group
 * switch by comparing ids, has the factory build the page, then hands it to a paged popup. The
 * request follows whether or not a popup took the page.
 */
#include "screens/cards/GroupPage.h"

#include "app/GroupState.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/cards/CardPageClips.h"
#include "screens/cards/PageServices.h"

namespace ql {

std::unique_ptr<GroupPage> GroupPage::create(const LongId& groupId, int32_t ownGroupSwitch) {
    // The clips are registered before the constructor sets the page's clip from them.
    registerCardPageClips();
    return std::make_unique<GroupPage>(groupId, ownGroupSwitch);
}

GroupPage::GroupPage(const LongId& groupId, int32_t ownGroupSwitch)
    : TabPage(kPageId), groupId_(groupId), ownGroupSwitch_(ownGroupSwitch) {
    setPageClip(*this, group_page::kClipFile, group_page::kExport);
}

GroupPage* openGroupPage(const LongId* groupId) {
    if (groupId == nullptr) {
        warningLog("a group page needs a group id");
        return nullptr;
    }
    const LongId id = *groupId;
    const int32_t ownGroupSwitch = id == GroupState::getInstance().getGroupId() ? GroupPage::kOwnGroup
                                                                                 : GroupPage::kOtherGroup;
    std::unique_ptr<GroupPage> page = GroupPage::create(id, ownGroupSwitch);
    // Taken before the move empties page; it is returned only if a popup accepted the page, which
    // then owns it.
    GroupPage* shown = page.get();
    bool pushed = false;
    if (PagedPopup* open = findPagedPopup()) {
        pushed = open->push(std::move(page));
    } else {
        pushed = openPagedPopup(std::move(page)) != nullptr;
    }
    if (auto request = makeCatalogueMessage(GroupPage::kProfileRequestType)) {
        request->fields().setId("playerId", id);
        const PageServices& services = PageServices::instance();
        if (services.send) {
            // release() passes ownership to the message pointer; with no send function set, the
            // request is simply freed here.
            services.send(MessagePtr(request.release()));
        }
    }
    return pushed ? shown : nullptr;
}

} // namespace ql
