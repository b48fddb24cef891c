#pragma once

#include <memory>
#include <vector>

#include "render/ClipTextureImage.h"
#include "ui/DisplayObject.h"

// An image of a movie clip drawn into a texture instead of the screen, shown as one quad of width x height
// (its local box from 0, 0). Live, the clip is drawn into the texture again only when it moved on (a time
// step while animating, or another current frame); pre-rendered, every frame of the clip has a texture of
// its own, drawn once, and the image cycles through them with its time. The clip's box (measured with an
// identity matrix) fills the texture. The clip is owned by the image and is not in the display tree.

namespace ql {

class BatchRenderer;
class MovieClip;
class SnapshotTarget;

// The frame of a pre-rendered strip shown at `time` (seconds, already wrapped): 0 .. count - 1.
int preRenderedFrameAt(float time, float frameTime, int count);

class OffscreenImage : public DisplayObject, public ClipTextureImage {
public:
    OffscreenImage(std::unique_ptr<MovieClip> content, int width, int height);
    ~OffscreenImage() override;

    MovieClip* content() const { return content_.get(); }
    // Shows `clip` from now on (the old clip is deleted). The clip shown already changes nothing (false).
    // Otherwise the pre-rendered frames are dropped, last first, and the image draws the new clip live at
    // its next draw; when a frame was shown, the clip goes to and stops at that frame when it has one of
    // that number, and every timeline in it is stopped.
    bool setClip(std::unique_ptr<MovieClip> clip);
    void setAnimating(bool animating) { animating_ = animating; }
    bool isAnimating() const { return animating_; }
    // Draws every frame of the clip into a texture of its own (once), on the device of `like` with its
    // pipelines. False when there is no clip, or nothing could be drawn.
    bool preRender(BatchRenderer& like);
    bool isPreRendered() const { return !frames_.empty(); }
    int preRenderedFrames() const { return static_cast<int>(frames_.size()); }
    // Moves the image on by dt (only while animating): the next pre-rendered frame, or a new drawing of
    // the live clip at the next draw.
    void update(float dt);
    // Shows frame `index`, clamped to the clip's frames (the pre-rendered ones once pre-rendered): the
    // image's time becomes that frame's start (index x the clip's frame time) and the clip moves to it, so a
    // live image draws it at its next draw. Nothing without a clip.
    void selectFrame(int index);
    // A 3-D material's clip texture follows its model's time (see ClipTextureImage).
    void followTime(float seconds) override;
    void prepareForDrawing() override { stale_ = true; }
    // The image's time in seconds (pre-rendered: where in the strip it is).
    float time() const { return time_; }
    // The frame shown (pre-rendered) or last drawn (live).
    int shownFrame() const { return lastFrame_; }
    // How many times the live clip was drawn into the texture.
    int renderCount() const { return renders_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    Matrix2x3 placement();
    bool renderInto(SnapshotTarget& target, BatchRenderer& like, float dt);

    std::unique_ptr<MovieClip> content_;
    int width_;
    int height_;
    bool animating_ = true;
    float time_ = 0.0f;
    float pendingDt_ = 0.0f;
    int lastFrame_ = -1;
    int renders_ = 0;
    bool stale_ = false; // the live texture shows a clip no longer held
    std::unique_ptr<SnapshotTarget> live_;
    std::vector<std::unique_ptr<SnapshotTarget>> frames_;
};

} // namespace ql
