/*
 * Turns platform touch events into records that stay listed until they are both lifted and
 * handled. A touch-down appends a record, and later events of that touch update it in place
 * through findActive. The reader walks the records by index, marks them by id and then calls
 * removeFinished, which shifts the indices of the records behind a removed one.
 */
#include "shell/TouchList.h"

#include <algorithm>

namespace ql {

TouchList& TouchList::instance() {
    static TouchList list;
    return list;
}

TouchRecord* TouchList::findActive(const void* touch) {
    for (TouchRecord& record : records_) {
        // An ended record may still be waiting under the same pointer when a new touch reuses it,
        // so only an active one may match.
        if (record.touch == touch && record.active) {
            return &record;
        }
    }
    return nullptr;
}

void TouchList::recordTouch(const PlatformTouch& event, float scale) {
    const float x = scale * event.x;
    const float y = scale * event.y;
    const float force = event.maxForce > 0.0f ? event.force / event.maxForce : 0.0f;
    switch (event.phase) {
    case TouchPhase::kBegan: {
        if (getCount() >= kMaxRecords) {
            return;
        }
        records_.push_back(TouchRecord{x, y, force, event.touch, true, false, nextTouchId_});
        // 65535 is followed by 1, so 0 is not handed out here.
        nextTouchId_ = nextTouchId_ >= kMaxTouchId ? 1 : nextTouchId_ + 1;
        return;
    }
    case TouchPhase::kMoved:
    case TouchPhase::kEnded:
    case TouchPhase::kCancelled: {
        TouchRecord* record = findActive(event.touch);
        if (record == nullptr) {
            return;
        }
        record->x = x;
        record->y = y;
        record->force = force;
        // New data reopens the record: if the down was handled and the up then arrives,
        // removeFinished keeps it until the up is marked too.
        record->handled = false;
        if (event.phase != TouchPhase::kMoved) {
            record->active = false;
        }
        return;
    }
    case TouchPhase::kStationary:
        return;
    }
}

bool TouchList::getTouch(int index, int& x, int& y, float& force, int& id) const {
    if (index < 0 || index >= getCount()) {
        return false;
    }
    const TouchRecord& record = records_[static_cast<size_t>(index)];
    x = static_cast<int>(record.x);
    y = static_cast<int>(record.y);
    force = record.force;
    id = record.id;
    return true;
}

void TouchList::markHandled(int id) {
    for (TouchRecord& record : records_) {
        if (record.id == id) {
            record.handled = true;
        }
    }
}

void TouchList::removeFinished() {
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const TouchRecord& r) { return r.handled && !r.active; }),
                   records_.end());
}

void TouchList::clear() {
    records_.clear();
    nextTouchId_ = 1;
}

} // namespace ql
