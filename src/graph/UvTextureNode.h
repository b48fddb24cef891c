#pragma once

// A node that makes, on the CPU, a 256 x 256 texture whose texels hold their own texture coordinates
// (red u, green v, blue 0, alpha 255), shaped by tiling, flipping, half-texel and range parameters, and
// that sets how the texture is sampled. Render-pass nodes use it as a coordinate source. The texture is
// made again only when a shaping parameter changes, the sampling settings re-applied only when one of
// them changes; each change is announced on the output "texture".

#include <cstdint>
#include <memory>
#include <vector>

#include "graph/ReflectedObject.h"

namespace ql {

class GpuTexture;
class TexturePort;
class ql3dContext;
struct GraphRenderContext;

struct UvTextureParams {
    int32_t width = 256;
    int32_t height = 256;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    bool flipV = false;
    bool noHalfTexel = false;
    float uStart = 0.0f;
    float uEnd = 1.0f;
    float vStart = 0.0f;
    float vEnd = 1.0f;
};

// RGBA8 texels, row 0 first (v grows with the row unless flipped). Tile counts below 1 count as 1.
std::vector<uint8_t> uvTexels(const UvTextureParams& p);
std::shared_ptr<GpuTexture> createUvTexture(ql3dContext* device, const UvTextureParams& p);

class UvTextureNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Texture|UV";
    static constexpr int32_t kSize = 256;

    UvTextureNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 8; }
    void setContext(void* value) override; // a GraphRenderContext*
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    UvTextureParams params() const;
    const std::shared_ptr<GpuTexture>& texture() const { return texture_; }
    TexturePort* outputPort() const { return outputPort_; }

    uint64_t textureHash = 0;
    uint64_t samplerHash = 0;
    float uStart = 0.0f, vStart = 0.0f, uEnd = 1.0f, vEnd = 1.0f;
    int32_t tilesX = 1, tilesY = 1;
    bool flipV = false;
    bool noHalfTexel = false;
    bool repeat = true;
    int32_t filterA = 1, filterB = 1;

private:
    GraphRenderContext* context_ = nullptr;
    TexturePort* outputPort_ = nullptr;
    std::shared_ptr<GpuTexture> texture_;
};

} // namespace ql
