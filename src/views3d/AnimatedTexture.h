#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "render/TextureSlot.h"

// Textures of the world's materials that change with time. Each holds its current picture in a texture slot
// that the materials sample (`ModelMaterial::setTextureSlot`), and is advanced with every frame's time step
// by the world view, on the main thread, before the layers are collected (collection keys the items by
// their materials' textures).

namespace ql {

class GpuTexture;

class AnimatedTexture {
public:
    AnimatedTexture() = default;
    virtual ~AnimatedTexture() = default;
    AnimatedTexture(const AnimatedTexture&) = delete;
    AnimatedTexture& operator=(const AnimatedTexture&) = delete;

    // Moves the picture on by dt seconds (a negative or non-finite step is taken as 0).
    virtual void advance(float dt) = 0;
    // The slot the materials bind; its texture is the current picture.
    const TextureSlot& slot() const { return slot_; }

protected:
    TextureSlot slot_;
};

// A flip-book: prebaked frame textures shown in turn, each for frameSeconds, from the first again after the
// last. Without frames the slot stays empty; a frame time of 0 or less keeps the first frame.
class FlipBookTexture final : public AnimatedTexture {
public:
    FlipBookTexture(std::vector<std::shared_ptr<GpuTexture>> frames, float frameSeconds);

    void advance(float dt) override;
    // The frame shown now (0 without frames).
    size_t frameIndex() const { return frame_; }
    size_t frameCount() const { return frames_.size(); }
    // Seconds into the current round of the book (0 .. frameCount x frameSeconds).
    float time() const { return time_; }

private:
    std::vector<std::shared_ptr<GpuTexture>> frames_;
    float frameSeconds_;
    float time_ = 0.0f;
    size_t frame_ = 0;
};

} // namespace ql
