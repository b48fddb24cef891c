#pragma once

#include <cstdint>

#include "ui/DisplayObject.h"

// The preview of a map entry's map on the home screen's map button: made on the button's clip (its last
// child) for the entry id, dropped from it when deleted. It draws the map from the arena's tile-map view;
// while that view gives no drawing of a map it shows nothing. Main thread only.

namespace ql {

class MovieClip;

class MapPreview final : public Sprite {
public:
    MapPreview(MovieClip& buttonClip, int32_t entryId, bool framed);
    int32_t entryId() const { return entryId_; }
    bool framed() const { return framed_; }

private:
    int32_t entryId_ = 0;
    bool framed_ = false;
};

} // namespace ql
