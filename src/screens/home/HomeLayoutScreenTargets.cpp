// Where flying items land on the home screen, and the deliveries that start them.
#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>
#include <climits>

#include "app/ModelEntryPopups.h"
#include "home/WellKnownRows.h"

#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// Popups that take flying items themselves while open: the row list (kind 75) and the track (kind 103).
constexpr int kRowListPopupKind = 75;
constexpr int kTrackPopupKind = 103;

// Null when the popup is not open or names no target, so callers can fall back to a place on the
// screen.
DisplayObject* openPopupTarget(int kind) {
    PopupManager* popups = PopupManager::findInstance();
    Popup* popup = popups != nullptr ? popups->findPopupByType(kind) : nullptr;
    return popup != nullptr ? popup->flyingTarget() : nullptr;
}

// Accepts null so that calls can be nested; one missing link makes the whole chain null.
MovieClip* childClip(const MovieClip* clip, int role) {
    return clip != nullptr ? clip->findMovieClip(homeName(role)) : nullptr;
}

} // namespace

// Gives the place of the first side bar entry with this order index, whether visible or not;
// callers check the visibility themselves.
DisplayObject* HomeLayoutScreen::findSideEntry(int order) const {
    for (const SideBarEntry& entry : sideBar_) {
        if (entry.orderIndex == order) {
            return entry.place;
        }
    }
    return nullptr;
}

// Prefers the target child inside the panel, but only while it has a parent, and otherwise uses
// the panel itself. Null only when the panel is missing too.
DisplayObject* HomeLayoutScreen::currencyTarget() const {
    MovieClip* panel = findRoleClip(kHomeCurrencyPanel);
    MovieClip* target = childClip(panel, kHomeCurrencyTarget);
    return target != nullptr && target->getParent() != nullptr ? target : panel;
}

DisplayObject* HomeLayoutScreen::rewardTarget() const { return findRoleClip(kHomeRewardTarget); }

// Finds the role's holder through the layout names, then the clip by name inside it; null when
// either step fails.
MovieClip* HomeLayoutScreen::findRoleClip(int role) const {
    const ScreenChildName* child = homeLayoutNames().find(role);
    MovieClip* holder = child != nullptr ? holderOf(*child) : nullptr;
    return holder != nullptr ? holder->findMovieClip(homeName(role)) : nullptr;
}

// Maps the kind of a flying item to the place where it lands. The result is null for a kind not
// listed and for a target that the current layout lacks.
DisplayObject* HomeLayoutScreen::flyingTargetFor(int kind) {
    auto buttonClip = [this](int role) -> MovieClip* {
        const Button* button = findRoleButton(role);
        return button != nullptr ? button->getOwnerClip() : nullptr;
    };
    switch (kind) {
    case 5:
    case 8:
        return childClip(childClip(buttonClip(kHomeLevelButton), kHomeLevelBar), kHomeLevelBarEnd);
    case 15:
        return childClip(buttonClip(kHomeTrackButton), kHomeTrackTarget);
    case 16:
        return buttonClip(kHomeCharactersButton);
    case 18:
        if (DisplayObject* target = openPopupTarget(kRowListPopupKind)) {
            return target;
        }
        return currencyTarget();
    case 3:
    case 4:
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
    case 17:
        return currencyTarget();
    case 19: {
        // A hidden side entry is no landing place here, so the flight goes to the reward target
        // instead.
        DisplayObject* side = findSideEntry(4);
        return side != nullptr && side->isVisible() ? side : rewardTarget();
    }
    case 23:
        if (DisplayObject* target = openPopupTarget(kTrackPopupKind)) {
            return target;
        }
        return rewardTarget();
    case 21:
    case 25:
        return rewardTarget();
    case 29: {
        Button* member = findKind29TargetButton();
        return member != nullptr ? member->getOwnerClip() : nullptr;
    }
    default:
        return nullptr;
    }
}

// Turns a delivery into flights or a remembered value, by its kind. Without a popup manager the
// whole unit is passed over, including kinds 68 and 59, which only store a value.
void HomeLayoutScreen::onDeliveryUnit(const DeliveryUnit& unit) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    Button* currency = findRoleButton(kHomeCurrencyButton);
    auto fly = [popups](DisplayObject* from, int kind, int32_t amount, DisplayObject* second = nullptr) {
        popups->addFlyingItem(from, kind, amount, false, second);
    };
    switch (unit.kind) {
    case 79: {
        // Summed in 64 bits and clamped once at the end: two amounts of 2000000000 give 2147483647
        // instead of wrapping to a negative number.
        int64_t sum = 0;
        for (int32_t amount : unit.itemAmounts) {
            sum += amount;
        }
        fly(currency, kCurrencyFlyingKind, static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
        break;
    }
    case 78:
        // The two amounts fly apart, each only when positive: 0 and 5 start just the second
        // flight.
        if (unit.amounts[0] > 0) {
            fly(currency, kCurrencyFlyingKind, unit.amounts[0]);
        }
        if (unit.amounts[1] >= 1) {
            fly(currency, kSecondCurrencyFlyingKind, unit.amounts[1]);
        }
        break;
    case 80:
        fly(currency, kCurrencyFlyingKind, unit.amounts[0]);
        break;
    case 77:
        fly(currency, kCurrencyFlyingKind,
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{unit.amounts[0]} + unit.amounts[1], INT32_MIN, INT32_MAX)));
        break;
    case 68:
        if (unit.record[0] == 17) {
            keptDeliveryValue_ = unit.record[1];
        }
        break;
    case 90:
        // The null test matters because the well-known row could be null as well, and two nulls
        // would compare equal. Rows are matched by address.
        if (unit.row != nullptr && unit.row == wellKnownRow(WellKnownRow::kA)) {
            fly(rewardTarget(), kSecondCurrencyFlyingKind, unit.amounts[0]);
        } else if (unit.row != nullptr && unit.row == wellKnownRow(WellKnownRow::kB)) {
            fly(rewardTarget(), 4, unit.amounts[0]);
        }
        break;
    case 61:
    case 53: {
        // Leaves before the collector below is advanced, so an empty delivery does not move it on.
        if (unit.amounts[0] < 1) {
            break;
        }
        Popup* track = popups->findPopupByType(kTrackPopupKind);
        // The flight starts at the track button's target child (the button itself in a layout without it).
        Button* trackButton = findRoleButton(kHomeTrackButton);
        DisplayObject* from = trackButton != nullptr ? childClip(trackButton->getOwnerClip(), kHomeTrackTarget) : nullptr;
        if (from == nullptr) {
            from = trackButton;
        }
        // Only kind 53 asks for the collector; for kind 61 it stays null and the flight starts at
        // the track button.
        if (auto* collector = unit.kind == 53 ? queryPopupInterface<EntryCollectingPopup>(track) : nullptr) {
            // The open collector moves on to its next entry first; the item it then shows is where the
            // flight starts.
            collector->advance();
            if (DisplayObject* shown = collector->shownItem()) {
                from = shown;
            }
        }
        DisplayObject* side = findSideEntry(4);
        // With the track popup open, a hidden side entry still serves as the second object;
        // without the popup it must be visible.
        DisplayObject* second = side != nullptr && (side->isVisible() || track != nullptr) ? side : nullptr;
        fly(from, kTrackFlyingKind, unit.amounts[0], second);
        // Follows the start of the flight, and for kind 61 only.
        if (unit.kind == 61 && track != nullptr) {
            track->refresh();
        }
        break;
    }
    case 59:
        // Replaces the value kept before instead of adding to it; a negative amount is stored as
        // 0.
        pendingTrackValue_ = std::max(unit.amounts[0], 0);
        break;
    default:
        break;
    }
}

} // namespace ql
