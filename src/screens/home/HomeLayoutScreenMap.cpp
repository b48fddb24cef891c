// The home screen's map widgets for map entries (ids 20 to 29): the preview of the entry's map on the map
// button, its retry every 3 seconds until the map's file is there, and the badge of a map not yet seen.
#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>

#include "app/MapRecords.h"
#include "files/VirtualFileSystem.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/MapPreview.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

bool isMapEntryId(int32_t id) { return id >= 20 && id <= 29; }

} // namespace

int32_t HomeLayoutScreen::selectedMapEntryId() const {
    const ProfileEntry* entry = selectedEntry();
    const int32_t id = entry != nullptr ? entry->getId() : -1;
    return isMapEntryId(id) ? id : -1;
}

void HomeLayoutScreen::ensureMapPreview() {
    Button* button = findRoleButton(kHomeMapButton);
    MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
    const int32_t id = selectedMapEntryId();
    if (clip == nullptr || mapPreview_ != nullptr || id < 0) {
        return;
    }
    mapPreview_ = std::make_unique<MapPreview>(*clip, id, true);
}

void HomeLayoutScreen::retryMapPreview() {
    if (mapRetryDone_ || mapRetryCooldown_ > 0.0f) {
        return;
    }
    mapRetryCooldown_ = kMapRetrySeconds;
    const int32_t id = selectedMapEntryId();
    const MapRecord* record = id >= 0 ? MapRecords::instance().find(id) : nullptr;
    if (record == nullptr || record->mapFile.isEmpty() || !fileExists(record->mapFile.c_str())) {
        return;
    }
    mapRetryDone_ = true;
    if (std::find(requestedMapRecords_.begin(), requestedMapRecords_.end(), id) == requestedMapRecords_.end()) {
        requestedMapRecords_.push_back(id);
    }
    mapPreview_.reset();
    ensureMapPreview();
}

void HomeLayoutScreen::refreshMapBadge() {
    MovieClip* badge = findRoleClip(kHomeMapBadge);
    if (badge == nullptr) {
        return;
    }
    const int32_t id = selectedMapEntryId();
    const MapRecord* record = id >= 0 ? MapRecords::instance().find(id) : nullptr;
    badge->setVisible(record != nullptr && !record->seen);
}

} // namespace ql
