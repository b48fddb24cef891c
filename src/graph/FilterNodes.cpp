#include "graph/FilterNodes.h"

#include <cmath>

#include "reflection/FieldVisitor.h"
#include "render/device/GpuResource.h"

namespace ql {

TextureFilterNode::TextureFilterNode() { input_.createPort(*this, "input"); }

void TextureFilterNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    input_.describe(visitor, "input");
}

void TextureFilterNode::evaluate() {
    auto texture = input_.getTexture(device());
    if (!texture) return;
    setOutputSize(static_cast<int32_t>(texture->desc().width), static_cast<int32_t>(texture->desc().height));
    render();
}

void TextureFilterNode::bindResources(ql3dRenderEncoder& encoder) { bindTextureSource(encoder, input_, 0); }

GraphFragmentProgram PlainFilterNode::fragmentProgram() const {
    return {"graph_copy_frag", R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
out vec4 fragColor;
void main() { fragColor = texelFetch(texture0, ivec2(gl_FragCoord.xy), 0); }
)"};
}

void IntQuadFilterNode::accept(FieldVisitor& visitor) {
    TextureFilterNode::accept(visitor);
    static const char* const kKeys[4] = {"red", "green", "blue", "alpha"};
    for (size_t i = 0; i < 4; ++i) k[i] = visitor.visitInt(k[i], kKeys[i], static_cast<int32_t>(i));
}

GraphFragmentProgram IntQuadFilterNode::fragmentProgram() const {
    return {"graph_swizzle_frag", R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { uvec4 channels; };
out vec4 fragColor;
float pick(vec4 c, uint k, float otherwise) { return k < 4u ? c[int(k)] : otherwise; }
void main() {
    vec4 c = texelFetch(texture0, ivec2(gl_FragCoord.xy), 0);
    fragColor = vec4(pick(c, channels.x, 0.0), pick(c, channels.y, 0.0), pick(c, channels.z, 0.0),
                     pick(c, channels.w, 1.0));
}
)"};
}

void IntQuadFilterNode::bindResources(ql3dRenderEncoder& encoder) {
    TextureFilterNode::bindResources(encoder);
    uint32_t block[4];
    for (size_t i = 0; i < 4; ++i) block[i] = static_cast<uint32_t>(k[i]);
    uploadFragmentBytes(encoder, block, sizeof block, 2);
}

void FloatPairFilterNode::accept(FieldVisitor& visitor) {
    TextureFilterNode::accept(visitor);
    a = visitor.visitFloat(a, "stepX", 0.0f);
    b = visitor.visitFloat(b, "stepY", 0.0f);
    // Steps are texel distances: keep them finite and within a texture's reach.
    for (float* v : {&a, &b}) {
        if (!std::isfinite(*v)) *v = 0.0f;
        *v = std::fmax(-8192.0f, std::fmin(8192.0f, *v));
    }
}

GraphFragmentProgram FloatPairFilterNode::fragmentProgram() const {
    return {"graph_blur_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { vec2 stepSize; };
out vec4 fragColor;
void main() {
    ivec2 size = textureSize(texture0, 0);
    vec2 at = floor(gl_FragCoord.xy);
    const float weights[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        ivec2 p = ivec2(floor(at + stepSize * float(i - 2) + 0.5));
        p = clamp(p, ivec2(0), size - 1);
        sum += weights[i] * texelFetch(texture0, p, 0);
    }
    fragColor = sum / 16.0;
}
)"};
}

void FloatPairFilterNode::bindResources(ql3dRenderEncoder& encoder) {
    TextureFilterNode::bindResources(encoder);
    const float block[2] = {a, b};
    uploadFragmentBytes(encoder, block, sizeof block, 2);
}

} // namespace ql
