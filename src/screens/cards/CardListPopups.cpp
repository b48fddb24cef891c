#include "screens/cards/CardListPopups.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/String.h"
#include "screens/cards/EntryListPage.h"
#include "screens/cards/EntryStatusPopup.h"
#include "screens/cards/ItemPoolPopup.h"
#include "screens/cards/RowPresentationPopup.h"
#include "screens/cards/RowRequestPopup.h"
#include "screens/cards/Table43CardList.h"
#include "screens/home/TimedSlotsPopup.h"
#include "ui/Popup.h"

namespace ql {

void registerCardListPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerKind<Table43CardList>(Table43CardList::kKind, String("table43_list"), [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<Table43CardList>(runningHomeLogic());
    });
    registry.registerKind<EntryListPage>(EntryListPage::kKind, String("entry_list"),
                                         [](int) -> std::unique_ptr<Popup> { return createEntryListPage(0); });
    // Made from the entry it shows (openRegisteredPlayerPopup, the entry browser's status action).
    registry.registerOpenedKind<EntryStatusPopup>(EntryStatusPopup::kKind, String("entry_status"));
    registry.registerKind<RowRequestPopup>(RowRequestPopup::kKind, String("row_request"),
                                           [](int) -> std::unique_ptr<Popup> { return std::make_unique<RowRequestPopup>(); });
    registry.registerKind<TimedSlotsPopup>(TimedSlotsPopup::kKind, String("timed_slots"), [](int) -> std::unique_ptr<Popup> {
        return std::make_unique<TimedSlotsPopup>(runningHomeMode());
    });
    // Of a shared kind (the text notice popup's too): made by name, by its opener from the rows it shows.
    registry.registerOpenedKind<RowPresentationPopup>(RowPresentationPopup::kKind, String("row_presentation"));
    // The item-pool popup: made from the pool it shows.
    registerItemPoolPopupKind();
}

} // namespace ql
