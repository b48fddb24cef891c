#pragma once

#include <cstdint>
#include <memory>

#include "ui/DisplayObject.h"

// The renderer-backed sprite: a sprite (room for 4 children) that owns a renderer object made from two
// ints and an object (not owned), with three flags (all set at start), a rectangle (0, 0, -1, -1: empty)
// and a scale of 1. Its destructor deletes the renderer object and resets the members.

namespace ql {

// The renderer object of a renderer-backed sprite: the two ints and the object it was made with.
class SpriteRenderer {
public:
    SpriteRenderer(int32_t first, int32_t second, void* object) : first_(first), second_(second), object_(object) {}
    int32_t first() const { return first_; }
    int32_t second() const { return second_; }
    void* object() const { return object_; }

private:
    int32_t first_;
    int32_t second_;
    void* object_;
};

class RendererSprite : public Sprite {
public:
    static constexpr int kChildCapacity = 4;

    RendererSprite(int32_t first, int32_t second, void* object);
    ~RendererSprite() override;

    SpriteRenderer* renderer() const { return renderer_.get(); }
    bool flag(int i) const { return i >= 0 && i < 3 && flags_[i]; }
    const float* rect() const { return rect_; }
    float scale() const { return scale_; }

private:
    void resetMembers();

    std::unique_ptr<SpriteRenderer> renderer_;
    bool flags_[3] = {true, true, true};
    float rect_[4] = {0.0f, 0.0f, -1.0f, -1.0f};
    float scale_ = 1.0f;
};

} // namespace ql
