#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/DisplayObject.h"
#include "views3d/VertexStrips.h"

// The battle's vision mask: the followed character's visibility fan (VisionShadow's uploaded chunks) drawn
// as opaque white into a half-resolution mask texture, cleared to transparent black each frame. When made
// it sets the process-wide mask size to half the screen; with the first device it meets it makes the
// 7200-byte streaming vertex buffer the chunks come from, the mask target and its pass. It draws nothing on
// screen itself. Main thread only; the chunks are read only after the sight task that wrote them is done.

namespace ql {

class BattleSceneView;
class PassDescription;
class RenderPipelineState;
class UploadBufferPool;
class VisionShadow;
class ql3dContext;
class ql3dFramebuffer;

class VisionMaskLayer : public Sprite {
public:
    static constexpr uint32_t kStreamBytes = 7200;
    static constexpr int kChildCapacity = 100;

    VisionMaskLayer(float screenWidth, float screenHeight);
    ~VisionMaskLayer() override;

    // The fan to draw (not owned; null: nothing); its chunks are let go with the device.
    void setSight(VisionShadow* sight) { sight_ = sight; }
    // The world whose frame task writes the sight: while that task runs the chunks are not read.
    void setWorld(const BattleSceneView* world) { world_ = world; }
    // The streaming buffer the sight uploads into (null before the first draw with a device).
    UploadBufferPool* stream() const { return stream_.get(); }
    const std::shared_ptr<ql3dFramebuffer>& maskTarget() const { return target_; }
    int32_t maskWidth() const { return maskWidth_; }
    int32_t maskHeight() const { return maskHeight_; }
    int32_t passesDrawn() const { return passes_; }
    int32_t chunksDrawn() const { return chunks_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    bool prepare(const std::shared_ptr<ql3dContext>& device);
    void releaseDeviceObjects();

    VisionShadow* sight_ = nullptr;
    const BattleSceneView* world_ = nullptr;
    int32_t maskWidth_ = 0;
    int32_t maskHeight_ = 0;
    std::weak_ptr<ql3dContext> device_;
    std::shared_ptr<UploadBufferPool> stream_;
    std::shared_ptr<UploadBufferPool> uniforms_;
    std::shared_ptr<ql3dFramebuffer> target_;
    std::shared_ptr<PassDescription> pass_;
    std::shared_ptr<RenderPipelineState> pipeline_;
    bool pipelineRefused_ = false;
    std::vector<VertexStrip> strips_; // the last draw's, kept to reuse their room
    StripOverlayPass overlay_;        // the mask pass, made with the device objects
    std::shared_ptr<std::function<void(const std::shared_ptr<ql3dContext>&)>> shutdownListener_;
    bool refused_ = false;
    int32_t passes_ = 0;
    int32_t chunks_ = 0;
};

} // namespace ql
