#pragma once

// The card and entry list popups of the home, registered by kind in the popup kind registry: the table-43
// list (31), made over the running home mode's logic (none: the list shows only the rows naming no
// character), the entry list (38, on its first tab), the row request popup (42) and the entry status
// popup (85, made from its entry by the entry browser's opener), the timed reward popup (128, over the
// running home mode) and the row presentation (117, shared: made by name by its opener from its rows).

namespace ql {

void registerCardListPopupKinds();

} // namespace ql
