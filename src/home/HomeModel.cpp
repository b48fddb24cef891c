#include "home/HomeModel.h"

namespace ql {

namespace {

HomeModel* gCurrentHomeModel = nullptr;

} // namespace

void HomeModel::addProfileEntry(std::unique_ptr<ProfileEntry> entry) {
    if (entry == nullptr) {
        return;
    }
    firstById_.emplace(entry->getId(), entry.get()); // a later entry of the same id is not found by id
    profileEntries_.push_back(std::move(entry));
}

ProfileEntry* HomeModel::findProfileEntry(int32_t entryId) const {
    const auto found = firstById_.find(entryId);
    return found != firstById_.end() ? found->second : nullptr;
}

ProfileEntry* HomeModel::profileEntryAt(int i) const {
    return i >= 0 && i < profileEntryCount() ? profileEntries_[static_cast<size_t>(i)].get() : nullptr;
}

void HomeModel::clear() {
    firstById_.clear();
    profileEntries_.clear();
    id = -1;
}

HomeModel* currentHomeModel() {
    return gCurrentHomeModel;
}

void setCurrentHomeModel(HomeModel* model) {
    gCurrentHomeModel = model;
}

ProfileEntry* findProfileEntryById(int32_t id) {
    const HomeModel* model = currentHomeModel();
    return model != nullptr ? model->findProfileEntry(id) : nullptr;
}

} // namespace ql
