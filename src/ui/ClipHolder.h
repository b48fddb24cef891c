#pragma once

#include <memory>
#include <vector>

#include "ui/MovieClip.h"

// A sprite that shows one clip (owned) and chooses the frame it shows: a frame index below the clip's
// frame count stops the clip on that frame, -1 lets the clip tree play forward again, and an index at or
// past the count freezes the tree where it stands. The chosen index is kept for a clip set later.
// Main thread only.

namespace ql {

class TextureSlot;

class ClipHolder : public Sprite {
public:
    ClipHolder() = default;
    ~ClipHolder() override;

    // Shows the clip (the previous one is deleted) and applies the kept frame index to it.
    void setClip(std::unique_ptr<MovieClip> clip);
    MovieClip* getClip() const { return clip_.get(); }
    void setFrameIndex(int index);
    int frameIndex() const { return frameIndex_; }
    // Per-frame textures made from the clip by whoever renders it into textures; dropped with the clip.
    std::vector<std::shared_ptr<TextureSlot>>& frameTextures() { return frameTextures_; }

private:
    void applyFrameIndex();

    std::unique_ptr<MovieClip> clip_;
    std::vector<std::shared_ptr<TextureSlot>> frameTextures_;
    int frameIndex_ = -1;
};

} // namespace ql
