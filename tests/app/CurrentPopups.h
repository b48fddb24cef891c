#pragma once

#include "ui/PopupManager.h"

namespace ql::test {

// The game's popup manager of the moment, for fixtures that show popups. A play mode deletes the manager as
// it ends and the next one makes it again once it is ready; a test that shows popups between two homes
// finds one made as at start-up.
struct CurrentPopups {
    PopupManager* get() const {
        PopupManager::createInstance();
        return PopupManager::findInstance();
    }
    PopupManager* operator->() const { return get(); }
    PopupManager& operator*() const { return *get(); }
    operator PopupManager*() const { return get(); }
};

} // namespace ql::test
