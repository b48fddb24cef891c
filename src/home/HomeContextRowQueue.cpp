/*
 * Guards small lookups on the home context and its selections, so that a missing model, a missing
 * row list or an index out of range gives 0 or false.
 */
#include "home/HomeContext.h"

#include <algorithm>

#include "home/HomeModel.h"

namespace ql {

// True only when the id was new; ids stay in order of first arrival.
bool HomeContext::addUniqueId(int32_t id) {
    if (std::find(uniqueIds_.begin(), uniqueIds_.end(), id) != uniqueIds_.end()) {
        return false;
    }
    uniqueIds_.push_back(id);
    return true;
}

int32_t HomeContext::getModelCounter(int index) const {
    const HomeModel* model = getModel();
    if (model == nullptr || index < 0 || static_cast<size_t>(index) >= model->intList2.size()) {
        return 0;
    }
    return model->intList2[static_cast<size_t>(index)];
}

bool HomeSelections::containsMarkedRow(const GameData* row) const {
    if (rowsB == nullptr) {
        return false;
    }
    for (size_t i = rowsB->size(); i > 0; --i) {
        if ((*rowsB)[i - 1] == row) {
            return true;
        }
    }
    return false;
}

} // namespace ql
