/*
 * Makes profile pages through an installable maker and pushes them on a paged popup. The three
 * open functions differ in whether they reuse the open popup, create one or do without, and two of
 * them close the owner's menus afterwards. A page that isn't pushed is freed by its unique_ptr.
 */
#include "screens/home/PlayerPages.h"

#include "core/String.h"
#include "screens/home/HomePanelSet.h"
#include "ui/PagedPopup.h"
#include "ui/ScreenCallables.h"

namespace ql {

namespace {

// Clears the two list menus only; owner.memberMenu is left alone.
void closeMenus(PlayerPageOwner& owner) {
    for (ListBuffers* menu : owner.menus) {
        if (menu != nullptr) {
            menu->clear();
        }
    }
}

std::unique_ptr<TabPage> makePage(const LongId& player, int pageMode = kListPlayerPageMode) {
    const PlayerPageMaker& maker = playerPageMaker();
    // Calling an empty std::function would throw, so an uninstalled maker gives null instead.
    return maker ? maker(player, pageMode) : nullptr;
}

} // namespace

PlayerPageMaker& playerPageMaker() {
    static PlayerPageMaker maker;
    return maker;
}

bool openPlayerPage(PlayerPageOwner& owner) {
    bool pushed = false;
    if (owner.playerId != nullptr) {
        const LongId player = *owner.playerId;
        // The page comes before the popup, so a failed page doesn't leave a newly created empty
        // popup behind.
        if (std::unique_ptr<TabPage> page = makePage(player)) {
            PagedPopup* popup = findPagedPopup();
            if (popup == nullptr) {
                popup = createPagedPopup();
            }
            pushed = popup != nullptr && popup->push(std::move(page));
        }
    }
    // Runs on every path, even with no player id or no page.
    closeMenus(owner);
    return pushed;
}

bool openPlayerPageInNewPopup(const LongId& player, int pageMode) {
    // The page first: without one no paged popup is shown (nor an open one closed).
    std::unique_ptr<TabPage> page = makePage(player, pageMode);
    if (page == nullptr) {
        return false;
    }
    PagedPopup* popup = createPagedPopup();
    return popup != nullptr && popup->push(std::move(page));
}

bool openPlayerPageFromList(PlayerPageOwner& owner, const LongId& player, DisplayObject& entry) {
    // Without a member menu a list that shows menus falls through to the page.
    if (owner.showsMenus && owner.memberMenu != nullptr) {
        return owner.memberMenu->openForTarget(player, nullptr, String(), entry, false, false, false, 0.0f, 0, String(),
                                               String());
    }
    bool pushed = false;
    // Here the popup is looked up first: with none open, no page is made.
    if (PagedPopup* popup = findPagedPopup()) {
        if (std::unique_ptr<TabPage> page = makePage(player)) {
            pushed = popup->push(std::move(page));
        }
    }
    closeMenus(owner);
    return pushed;
}

} // namespace ql
