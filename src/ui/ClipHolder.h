#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/MovieClip.h"

// A sprite that shows one clip (owned) and chooses the frame it shows: a frame index below the clip's
// frame count stops the clip on that frame, -1 lets the clip tree play forward again, and an index at or
// past the count freezes the tree where it stands. The chosen index is kept for a clip set later.
// A holder made with a size also draws the clip it shows into a square render target of its own (a clip
// texture that model materials sample); that clip may be one its owner keeps (showClip: the holder
// neither adopts nor deletes it). Main thread only.

namespace ql {

class SnapshotTarget;
class TextureSlot;

class ClipHolder : public Sprite {
public:
    // Render targets are never smaller than this on a side (the clip is still scaled for the asked size).
    static constexpr int kMinTargetSide = 16;
    // Render option: draw the clip as it stands, without moving its timeline on (a still picture).
    static constexpr uint8_t kRenderStill = 1;

    // The fixed child names the holder's operations look for in its clip.
    static constexpr const char* kLabelField = "label";
    static constexpr const char* kFixedClip = "state";
    static constexpr const char* kFixedClipA = "icon";
    static constexpr const char* kFixedClipB = "badge";

    ClipHolder();
    // A holder with a clip texture of width x height pixels (each raised to at least 1); frame index -1.
    ClipHolder(int width, int height);
    ~ClipHolder() override;

    // Shows the clip (the previous one is deleted) and applies the kept frame index to it.
    void setClip(std::unique_ptr<MovieClip> clip);
    // Shows a clip its owner keeps (null: none); an owned clip set before is deleted.
    void showClip(MovieClip* clip);
    MovieClip* getClip() const { return clip_ != nullptr ? clip_.get() : shown_; }
    // setClip with the new clip; with `keepPosition`, when a different clip was shown, the new one first
    // plays forward from the old one's current frame to its end (not looping) with the old frame timer, so
    // the animation goes on where it was.
    void switchClip(std::unique_ptr<MovieClip> clip, bool keepPosition);

    // The clip's named child clip shows or hides (nothing without it).
    void setChildVisibleByString(const String& name, bool visible);
    // The label field (kLabelField) shows the number, grouped by thousands when `style` is non-zero.
    void setLabelNumber(int number, int style);
    // The number the label field last showed by setLabelNumber (0 without the field).
    int getLabelNumber() const;
    virtual void setLabelText(const String& text);
    // The fixed child clip (kFixedClip) stops on the frame.
    void showFixedClipFrame(int frame);
    MovieClip* findFixedClipA() const;
    MovieClip* findFixedClipB() const;
    void setFrameIndex(int index);
    int frameIndex() const { return frameIndex_; }
    // Per-frame textures made from the clip by whoever renders it into textures; dropped with the clip.
    std::vector<std::shared_ptr<TextureSlot>>& frameTextures() { return frameTextures_; }

    // The clip texture's asked size (the clip is scaled for it) and the render target's side.
    int textureWidth() const { return width_; }
    int textureHeight() const { return height_; }
    // Draws the clip into `target` (null: the holder's own, made on the current batch renderer's device at
    // its first render, each side at least kMinTargetSide), moved on by dt unless `option` has
    // kRenderStill. False without a clip, a renderer or a target that can be drawn into.
    bool render(uint8_t option, SnapshotTarget* target, float dt);
    // Draws the clip once into the holder's own texture with `option` (dt 0): at once when a batch renderer
    // is current, else by the first stage draw that follows (drawWaitingClips, run with the stage's renderer
    // current), so that a holder made during the game's update has its picture before a frame shows it.
    // Then `drawn` runs with whether the drawing succeeded, and with releaseClip the clip is let go (the
    // texture stays). Once only: a later call, waiting or after the drawing, changes nothing. False when
    // there is no clip to draw (nothing waits then).
    bool renderOnce(uint8_t option, bool releaseClip, std::function<void(bool)> drawn = {});
    // renderOnce, the drawing made by `draw` instead of the holder's own render (an owner that draws its
    // clip texture through its own call); `draw` tells whether something was drawn.
    bool drawOnce(std::function<bool()> draw, bool releaseClip, std::function<void(bool)> drawn = {});
    bool waitsForRenderer() const { return once_ == Once::kWaiting; }
    // Draws every waiting holder (main thread, with a batch renderer current); the number drawn. Each is
    // tried once: one whose drawing fails waits no longer. Holders deleted while waiting are dropped.
    static int drawWaitingClips();
    static size_t waitingClips();
    // The holder's own texture once rendered (empty slot before); the materials point at it.
    const TextureSlot& texture() const { return *texture_; }
    int renderCount() const { return renders_; }

private:
    enum class Once : uint8_t { kNotAsked, kWaiting, kDone };
    void applyFrameIndex();
    // The once-drawing: the asked drawing, then the callback and the clip's release.
    bool finishOnce();

    std::unique_ptr<MovieClip> clip_;
    MovieClip* shown_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int renders_ = 0;
    std::unique_ptr<SnapshotTarget> target_;
    std::unique_ptr<TextureSlot> texture_;
    std::vector<std::shared_ptr<TextureSlot>> frameTextures_;
    int frameIndex_ = -1;
    Once once_ = Once::kNotAsked;
    bool onceReleasesClip_ = false;
    std::function<void(bool)> onceDrawn_;
    std::function<bool()> onceDraw_;
};

} // namespace ql
