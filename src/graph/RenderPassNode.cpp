#include "graph/RenderPassNode.h"

#include <string>

#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "reflection/FieldVisitor.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

RenderPassNode::RenderPassNode() {
    addIntOutput(*this, &frames_, "image");
    markDirty(); // the first pass draws whatever the inputs say
}

RenderPassNode::~RenderPassNode() = default;

void RenderPassNode::setContext(void* value) { context_ = static_cast<GraphRenderContext*>(value); }

void RenderPassNode::validate() {
    ReflectedObject::validate();
    setErrorIf(context_ == nullptr || !context_->device, "no render device");
    setErrorIf(context_ == nullptr || !context_->commandBuffer, "no command buffer");
    setErrorIf(width_ < 1 || height_ < 1 || width_ > kMaxSize || height_ > kMaxSize, "bad output size");
}

void RenderPassNode::accept(FieldVisitor& visitor) {
    static const char* const kMaskKeys[4] = {"writeMask0", "writeMask1", "writeMask2", "writeMask3"};
    for (int i = 0; i < 4; ++i) writeMasks_[static_cast<size_t>(i)] = visitor.visitInt(writeMasks_[static_cast<size_t>(i)], kMaskKeys[i], 255);
    ReflectedObject::accept(visitor);
    width_ = visitor.visitInt(width_, "width", 256);
    height_ = visitor.visitInt(height_, "height", 256);
}

void RenderPassNode::setOutputSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
}

void RenderPassNode::encode(ql3dRenderEncoder&) {}

void RenderPassNode::render() {
    if (context_ == nullptr || !context_->device || !context_->commandBuffer) return;
    ql3dContext& device = *context_->device;
    if (!target_ || targetWidth_ != width_ || targetHeight_ != height_) {
        target_ = device.createRenderTarget(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                            PixelFormat::kRgba8, 0, 0, 0, 1);
        targetWidth_ = width_;
        targetHeight_ = height_;
    }
    if (!pass_) {
        RenderPassDesc desc;
        desc.colorAttachments[0].loadAction = 2; // clear to transparent black
        desc.colorAttachments[0].storeAction = 1;
        desc.setDepthClear(1.0f);
        pass_ = device.createPassDescription(desc);
    }
    if (!target_ || !pass_) return;
    std::shared_ptr<ql3dRenderEncoder> encoder = context_->commandBuffer->renderEncoder(pass_, target_);
    if (!encoder) return;
    const std::string label = displayName();
    encoder->pushDebugGroup(label.c_str());
    encode(*encoder);
    encoder->popDebugGroup();
    encoder->endEncoding();
    ++frames_; // the output port publishes the new frame count: linked nodes see a change
}

SolidColorPassNode::SolidColorPassNode() { addColorInput(*this, &colour, "colour")->makeParameter(); }

void SolidColorPassNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    colour = static_cast<uint32_t>(visitor.visitInt64(colour, "colour", 0xFFFFFFFF));
}

void SolidColorPassNode::encode(ql3dRenderEncoder& encoder) {
    const float r = static_cast<float>(colour & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    const float a = static_cast<float>(colour >> 24) / 255.0f;
    encoder.setBlendColor(r, g, b, a);
    encoder.draw(4, 0, 6, 1); // two triangles over the whole target
}

std::shared_ptr<NodeTypeLibrary> renderPassNodeLibrary() {
    static const std::shared_ptr<NodeTypeLibrary> library = [] {
        auto lib = std::make_shared<NodeTypeLibrary>();
        lib->add<SolidColorPassNode>();
        return lib;
    }();
    return library;
}

} // namespace ql
