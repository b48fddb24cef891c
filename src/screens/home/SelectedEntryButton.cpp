/*
 * Makes a number button on the heap, owned by the caller.
 */
#include "screens/home/SelectedEntryButton.h"

namespace ql {

std::unique_ptr<SelectedEntryButton> SelectedEntryButton::create() { return std::make_unique<SelectedEntryButton>(); }

} // namespace ql
