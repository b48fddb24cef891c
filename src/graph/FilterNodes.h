#pragma once

// Render-pass nodes that filter one input texture into an output of the same size. With nothing linked
// to the input they draw nothing and keep their previous output.

#include <array>
#include <cstdint>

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
