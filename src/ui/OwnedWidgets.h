#pragma once

#include <memory>
#include <vector>

#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"

// Containers that only own what they show.
//
// OwnedListWidget: a widget owning its children, deleted from the last to the first (a child may refer to
// the ones before it). PlainWidget: a widget without behaviour of its own. OwnedClipSprite: a sprite that
// shows one clip at a time of the clips it owns. BufferedSprite: a sprite with two owned records and two
// owned arrays of objects and a scale, released and back to 1 by reset (and when it goes).

namespace ql {

class MovieClip;

class OwnedListWidget : public ScalableWidget {
public:
    OwnedListWidget() = default;
    ~OwnedListWidget() override;
    // Shown as the widget's last child, owned from now on.
    DisplayObject* addOwned(std::unique_ptr<DisplayObject> child);
    int ownedCount() const { return static_cast<int>(owned_.size()); }

private:
    std::vector<std::unique_ptr<DisplayObject>> owned_;
};

class PlainWidget : public ScalableWidget {
public:
    PlainWidget() = default;
    PlainWidget(const String& clipFile, const String& exportName) : ScalableWidget(clipFile, exportName) {}
};

class OwnedClipSprite : public Sprite {
public:
    OwnedClipSprite() = default;
    ~OwnedClipSprite() override;
    // Keeps the clip; the newest is the one shown (the one before leaves the display list).
    MovieClip* addClip(std::unique_ptr<MovieClip> clip);
    int clipCount() const { return static_cast<int>(clips_.size()); }
    MovieClip* shownClip() const { return shown_; }

private:
    std::vector<std::unique_ptr<MovieClip>> clips_;
    MovieClip* shown_ = nullptr; // the end of the owned clips that is shown
};

class BufferedSprite : public Sprite {
public:
    BufferedSprite() = default;
    ~BufferedSprite() override;
    // Releases the two records and the two arrays; the scale is 1 again.
    void reset();
    void setRecord(int slot, std::unique_ptr<DisplayObject> record);
    void addToArray(int slot, std::unique_ptr<DisplayObject> object);
    DisplayObject* record(int slot) const { return slot == 0 || slot == 1 ? records_[slot].get() : nullptr; }
    int arraySize(int slot) const { return slot == 0 || slot == 1 ? static_cast<int>(arrays_[slot].size()) : 0; }
    float bufferScale() const { return scale_; }
    void setBufferScale(float scale) { scale_ = scale; }

private:
    std::unique_ptr<DisplayObject> records_[2];
    std::vector<std::unique_ptr<DisplayObject>> arrays_[2];
    float scale_ = 1.0f;
};

} // namespace ql
