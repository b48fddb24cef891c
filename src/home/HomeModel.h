#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The player's home model as the screens and commands of the home mode read it: its id and its profile
// entries, records that the server sends keyed by an int id.
//
// The home mode makes its model current while it runs (setCurrentHomeModel) and clears it when it
// leaves; outside the home mode there is no current model. Main thread only.

namespace ql {

// One profile entry of the home model.
class ProfileEntry {
public:
    explicit ProfileEntry(int32_t id) : id_(id) {}
    virtual ~ProfileEntry() = default;

    int32_t getId() const { return id_; }

private:
    int32_t id_;
};

class HomeModel {
public:
    HomeModel() = default;
    HomeModel(const HomeModel&) = delete;
    HomeModel& operator=(const HomeModel&) = delete;

    // -1 for an empty model.
    int32_t id = -1;

    // Takes over the entry (a null entry is ignored); entries keep their arrival order.
    void addProfileEntry(std::unique_ptr<ProfileEntry> entry);
    // The first entry (in arrival order) with the id; null when none.
    ProfileEntry* findProfileEntry(int32_t entryId) const;
    int profileEntryCount() const { return static_cast<int>(profileEntries_.size()); }
    ProfileEntry* profileEntryAt(int i) const;
    // Deletes every entry and sets the id to -1.
    void clear();

private:
    std::vector<std::unique_ptr<ProfileEntry>> profileEntries_;
    std::unordered_map<int32_t, ProfileEntry*> firstById_; // the first entry of each id
};

// The model of the running home mode; null outside the home mode.
HomeModel* currentHomeModel();
// Set by the home mode when it starts (not owned) and cleared (null) when it leaves.
void setCurrentHomeModel(HomeModel* model);

// The current model's first profile entry with the id; null when there is none or no current model.
ProfileEntry* findProfileEntryById(int32_t id);

} // namespace ql
