#pragma once

// The process's popup manager for a test: made (on the main stage, when there is one) when there is none.
// The game makes it when its home, battle or map-editing mode gets ready; a test that opens popups outside
// those modes makes it through this.

#include "ui/PopupManager.h"

namespace ql::test {

inline PopupManager* testPopupManager() {
    PopupManager::createInstance();
    return PopupManager::findInstance();
}

} // namespace ql::test
