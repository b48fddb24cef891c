#pragma once

// Render-pass nodes that filter one input texture into an output of the same size. With nothing linked
// to the input they draw nothing and keep their previous output.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/MappedBuffer.h"
#include "core/Matrix4.h"
#include "graph/GradientPort.h"
#include "graph/GraphPort.h"
#include "graph/RenderPassNode.h"
#include "graph/TextureSource.h"

namespace ql {

class TextureFilterNode : public RenderPassNode {
public:
    TextureFilterNode();
    int32_t category() const override { return 4; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    TextureSource& input() { return input_; }

protected:
    void bindResources(ql3dRenderEncoder& encoder) override;
    TextureSource input_;
};

// Copies its input.
class PlainFilterNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Copy";
    const char* typeName() const override { return kTypeName; }

protected:
    GraphFragmentProgram fragmentProgram() const override;
};

// Rearranges channels: output channel i takes input channel k[i] (0 red .. 3 alpha); any other value
// gives 0 for a colour channel and 1 for alpha. Starts as the identity 0, 1, 2, 3.
class IntQuadFilterNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Channel swizzle";
    const char* typeName() const override { return kTypeName; }
    void accept(FieldVisitor& visitor) override;
    std::array<int32_t, 4> k{0, 1, 2, 3};

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// One direction of a separable blur: five taps 1 4 6 4 1 (sixteenths) spaced (a, b) texels apart,
// clamped to the edge. (0, 0) copies; (1, 0) then (0, 1) in two nodes blurs both ways.
class FloatPairFilterNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Directional blur";
    const char* typeName() const override { return kTypeName; }
    void accept(FieldVisitor& visitor) override;
    float a = 0.0f;
    float b = 1.0f;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

} // namespace ql

namespace ql {

// Scales its input to size x size with bilinear sampling.
class ResizeNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Resize";
    ResizeNode();
    const char* typeName() const override { return kTypeName; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    int32_t size = 64;

protected:
    GraphFragmentProgram fragmentProgram() const override;
};

// Posterizes: each channel rounded down to n levels (n below 2 copies).
class IntFilterNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Posterize";
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 6; }
    void accept(FieldVisitor& visitor) override;
    int32_t n = 16;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// Levels per channel: input black e0 and white e1, gamma e2, output black e3 and white e4.
class LevelsNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Levels";
    LevelsNode();
    const char* typeName() const override { return kTypeName; }
    // Documents without a "format" number (format 1) hold the five values as packed colours.
    void accept(FieldVisitor& visitor) override;
    std::array<Vec4Value, 5> e{Vec4Value{0, 0, 0, 0}, Vec4Value{1, 1, 1, 1}, Vec4Value{1, 1, 1, 1},
                               Vec4Value{0, 0, 0, 0}, Vec4Value{1, 1, 1, 1}};

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// Blends b (a texture or a colour) over a through a mask (a texture, a colour or a grey level). Modes:
// 0 b, 1 mix, 2 multiply, 3 add, 4 screen; f1 keeps a's alpha, f2 inverts the mask. Draws only when a
// and b are both linked.
class BlendNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Blend";
    BlendNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 4; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    TextureSource a;
    ColorTextureSource b;
    ScalarTextureSource mask;
    bool f1 = false;
    bool f2 = false;
    int32_t mode = 1;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

} // namespace ql

namespace ql {

// The shared 256 x 256 coordinate texture (UvTextureNode defaults) of the device: made on demand and
// held only by its users, so it is made again after the last one let it go.
std::shared_ptr<GpuTexture> defaultUvTexture(ql3dContext* device);
// The shared 1x1 transparent black texture of the device.
std::shared_ptr<GpuTexture> blankTexture(ql3dContext* device);

// Contrast a and brightness b: out = in * (1 + a) + b, clamped. Unlinked, it filters the coordinate
// texture.
class ScalarPairFilterNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Contrast";
    ScalarPairFilterNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 8; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    void setContext(void* value) override;
    float a = 0.0f;
    float b = 0.0f;
    DefaultTextureSource input;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// Turns its input about the image centre by angle degrees (counter-clockwise); outside the image it
// samples by the texture's address mode. Unlinked, it turns the coordinate texture.
class RotateNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Rotate";
    RotateNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 8; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    void setContext(void* value) override;
    // The block the pass receives: the rotation by angle degrees about the z axis (stored by columns).
    Matrix4 parameterBlock() const;
    float angle = 0.0f;
    DefaultTextureSource input;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// Builds each output channel k from channel k of the source chosen by selector s[k] (0..3 for c0..c3,
// 4 for transparent black). The output takes the size of the largest linked texture.
class ChannelCombineNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Channel combine";
    ChannelCombineNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 4; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    std::array<ColorTextureSource, 4> c;
    std::array<int32_t, 4> s{4, 4, 4, 4};

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

} // namespace ql

namespace ql {

// Maps its input through a gradient: the brightness (mode 0) or the red channel (mode 1) picks a
// colour of the gradient strip; amount mixes it with the input. The strip is one 255 x 1 texture per
// device whose texels are replaced in place (one region upload) when the stops' hash changes.
class GradientMapNode : public TextureFilterNode {
public:
    static constexpr const char* kTypeName = "Render|Gradient map";
    static constexpr int32_t kStripTexels = 255;
    GradientMapNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 6; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    int32_t mode = 0;
    GradientStopList stops;
    ScalarTextureSource amount;
    const std::shared_ptr<GpuTexture>& strip() const { return strip_; }
    int32_t rasterized() const { return rasterized_; }

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;

private:
    std::shared_ptr<GpuTexture> strip_;
    std::weak_ptr<ql3dContext> stripDevice_;
    MappedBuffer stripBytes_; // the strip's 1020 bytes (255 packed texels), uploaded as region 0, 0, 255 x 1
    bool stripFilled_ = false;
    std::vector<uint32_t> texels_ = std::vector<uint32_t>(kStripTexels);
    uint64_t cachedHash_ = 0;
    int32_t rasterized_ = 0;
};

} // namespace ql

namespace ql {

// Procedural images of size x size (nothing while size is 0): mode 0 value noise of k octaves, mode 1
// cells; f0 scale, f1 persistence, f2 contrast; the rest of the block is kept for further modes.
class GeneratorNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Noise";
    GeneratorNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 4; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    // The 80-byte parameter block as bound: mode, seed bits, k, f0..f14, g0, g1.
    std::vector<uint8_t> parameterBlock();
    int32_t mode = 0;
    float seedBits = 0.0f;
    float kCopy = 0.0f;
    std::array<float, 15> f{1.0f, 0.0f, 0.1f, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.25f, 0.5f, 0.5f, 0.5f};
    bool g0 = false, g1 = false;
    int32_t size = 128;
    int32_t seed;
    int32_t k = 8;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

// Stripes and checks of size x size: mode 0 stripes of k1 per image turned h2 degrees, mode 1 a
// k1 x k1 checker; h0 duty, h1 softness.
class PatternGeneratorNode : public RenderPassNode {
public:
    static constexpr const char* kTypeName = "Render|Pattern";
    PatternGeneratorNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 4; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;
    // The 44-byte parameter block as bound.
    std::vector<uint8_t> parameterBlock() const;
    int32_t mode = 0;
    int32_t seed;
    int32_t size = 256;
    int32_t k1 = 24, k2 = 6, k3 = 1;
    float h0 = 0.5f, h1 = 1.0f, h2 = 90.0f, h3 = 0.0f, h4 = 0.0f, h5 = 0.0f;

protected:
    GraphFragmentProgram fragmentProgram() const override;
    void bindResources(ql3dRenderEncoder& encoder) override;
};

} // namespace ql
