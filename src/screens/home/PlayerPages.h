#pragma once

#include <functional>
#include <memory>

#include "core/LongId.h"

// Opening a player's profile page from a list or a player panel: the page goes on the open paged popup
// (or a new one) and the owner's menus close. Main thread only.

namespace ql {

class DisplayObject;
class HomePanelSet;
class TabPage;
struct ListBuffers;

// What a player page opens from: the player it may name, its two menus and, while it shows menus, its
// member menu.
struct PlayerPageOwner {
    const LongId* playerId = nullptr;
    ListBuffers* menus[2] = {nullptr, nullptr};
    HomePanelSet* memberMenu = nullptr;
    bool showsMenus = false;
};

// The page id of a player's profile page.
inline constexpr int kPlayerPageId = 3;
// The page modes a profile page opens in: from a list or a player panel, and from a player's popup.
inline constexpr int kListPlayerPageMode = 0;
inline constexpr int kPopupPlayerPageMode = 5;

// Makes the profile page for a player in a page mode (installed by the profile page's library; without one
// no page is made).
using PlayerPageMaker = std::function<std::unique_ptr<TabPage>(const LongId& player, int pageMode)>;
PlayerPageMaker& playerPageMaker();
// The player's page in the mode on a new paged popup (the open one closes first). True when it was pushed.
bool openPlayerPageInNewPopup(const LongId& player, int pageMode);

// With a player id: the player's page goes on the open paged popup, else on a new one; a page neither
// takes is deleted. Then the owner's menus close. True when a page was pushed.
bool openPlayerPage(PlayerPageOwner& owner);
// A list entry's player chosen: while the owner shows menus its member menu opens for the player beside
// the entry and nothing else happens. Otherwise the player's page goes on the open paged popup (none is
// opened for it), and the owner's menus close. True when the menu opened or a page was pushed.
bool openPlayerPageFromList(PlayerPageOwner& owner, const LongId& player, DisplayObject& entry);

} // namespace ql
