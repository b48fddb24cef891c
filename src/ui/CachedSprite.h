#pragma once

#include <memory>

#include "render/BatchRenderer.h"
#include "ui/DisplayObject.h"

// A sprite that draws its children into a texture of its own only when it is marked dirty, and on every
// frame draws that texture as one quad over its content rectangle: a static part of a screen (a panel's
// decoration, a long list of items that do not move) costs one quad a frame. The children are drawn into
// the texture without the sprite's matrix and colour, which apply to the quad; they do not take touches
// (they are not drawn on screen). A dirty sprite drawn with no time step (a frame drawn a second time)
// keeps its texture, unless it has none yet.

namespace ql {

class SnapshotTarget;

// The process-wide dirty mark: every cached sprite draws its children again at its next draw with a time
// step (after a change that alters how all of them look, such as the texts' size-tag mode). A generation
// rather than one flag, so that no sprite can clear the mark for the others.
void setGlobalDirty();
uint32_t globalDirtyGeneration();

class CachedSprite : public Sprite {
public:
    // The texture's size in pixels and the part of the children (local space) that it shows.
    CachedSprite(int targetWidth, int targetHeight, const QuadRect& content);
    ~CachedSprite() override;

    void markDirty() { dirty_ = true; }
    bool isDirty() const { return dirty_; }
    const QuadRect& content() const { return content_; }
    // How many times the children were drawn into the texture.
    int renderCount() const { return renders_; }
    const SnapshotTarget* target() const { return target_.get(); }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    bool renderChildren(DrawContext& context, float dt);

    int targetWidth_;
    int targetHeight_;
    QuadRect content_;
    bool dirty_ = true;
    uint32_t generation_ = 0; // the global dirty generation of the last render
    int renders_ = 0;
    std::unique_ptr<SnapshotTarget> target_;
};

} // namespace ql
