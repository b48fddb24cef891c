#include "ui/RendererSprite.h"

namespace ql {

RendererSprite::RendererSprite(int32_t first, int32_t second, void* object)
    : Sprite(kChildCapacity), renderer_(std::make_unique<SpriteRenderer>(first, second, object)) {
    resetMembers();
}

RendererSprite::~RendererSprite() {
    renderer_.reset();
    resetMembers();
}

void RendererSprite::resetMembers() {
    flags_[0] = flags_[1] = flags_[2] = true;
    rect_[0] = rect_[1] = 0.0f;
    rect_[2] = rect_[3] = -1.0f;
    scale_ = 1.0f;
}

} // namespace ql
