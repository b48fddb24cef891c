#pragma once

#include <cstdint>
#include <vector>

// The touches of the view as the shell records them and the game's update reads them: one record per touch
// from touch-down until the game has handled its end. Positions are in view pixels, force is normalised to
// 0..1 (0 without pressure), and each touch keeps a small id (1 to 65535, then 1 again) from down to up.
// A touch that ends before the game saw it stays as an inactive, unhandled record, so a short tap is not
// lost. Main thread only.

namespace ql {

enum class TouchPhase { kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3, kCancelled = 4 };

struct TouchRecord {
    float x = 0.0f;
    float y = 0.0f;
    float force = 0.0f;
    const void* touch = nullptr; // the platform's touch, for identity only
    bool active = false;
    bool handled = false;
    int id = 0;
};

// One touch event of the platform: the touch's identity, its phase, its position in view points and the
// pressure (maxForce 0: the device has none).
struct PlatformTouch {
    const void* touch = nullptr;
    TouchPhase phase = TouchPhase::kBegan;
    float x = 0.0f;
    float y = 0.0f;
    float force = 0.0f;
    float maxForce = 0.0f;
};

class TouchList {
public:
    static constexpr int kMaxTouchId = 65535;
    // Records never grow past this many (a platform that never ends its touches cannot grow the list
    // without bound); a touch-down beyond it is dropped.
    static constexpr int kMaxRecords = 256;

    // The process's list.
    static TouchList& instance();

    // Records one event; scale is the view's content scale (points to pixels).
    void recordTouch(const PlatformTouch& event, float scale);

    int getCount() const { return static_cast<int>(records_.size()); }
    const std::vector<TouchRecord>& records() const { return records_; }
    // Record i with its position truncated to ints; false outside the list.
    bool getTouch(int index, int& x, int& y, float& force, int& id) const;
    // Sets handled on every record of the id.
    void markHandled(int id);
    // Removes the handled records that are no longer active; the others keep their order.
    void removeFinished();
    void clear();
    int nextTouchId() const { return nextTouchId_; }
    void setNextTouchId(int id) { nextTouchId_ = id >= 1 && id <= kMaxTouchId ? id : 1; }

private:
    TouchRecord* findActive(const void* touch);

    std::vector<TouchRecord> records_;
    int nextTouchId_ = 1;
};

} // namespace ql
