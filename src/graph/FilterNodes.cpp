/*
 * Graph nodes that compute an image on the GPU: filters over one input texture, combiners over
 * several, and generators that need none. An evaluate() obtains its textures, sets the output size
 * and then calls render(), or returns early when a required input or size is absent.
 * fragmentProgram() returns GLSL ES 3.00 source and bindResources() supplies the texture slots and
 * the uniform block which that source declares, so the two must agree on slot numbers and byte
 * layout. Node settings travel through accept() under string keys, and two fallback textures are
 * shared between nodes, one slot each for the latest device.
 */
#include "graph/FilterNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/MappedBuffer.h"
#include "graph/PackedColor.h"
#include "graph/UvTextureNode.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

#include "reflection/FieldVisitor.h"
#include "render/device/GpuResource.h"

namespace ql {

TextureFilterNode::TextureFilterNode() : RenderPassNode(true, {"texture"}) { input_.createPort(*this, "input"); }

void TextureFilterNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    input_.describe(visitor, "input");
}

void TextureFilterNode::evaluate() {
    auto texture = input_.getTexture(device());
    if (!texture) return;
    // The output takes the input's exact size. The shaders that call texelFetch at gl_FragCoord
    // rely on this: output pixel (x, y) reads input texel (x, y) with no scaling or filtering.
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
    // The default for entry i is i itself, so a document that sets no channels gives the identity
    // mapping.
    for (size_t i = 0; i < 4; ++i) k[i] = visitor.visitInt(k[i], kKeys[i], static_cast<int32_t>(i));
}

// Each output channel takes the input channel its selector names; a selector of 4 or more yields a
// constant, 0 for red, green and blue and 1 for alpha. Selectors {2, 1, 0, 4} swap red and blue
// and make the image opaque.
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
    // A negative selector wraps to a large unsigned number, so -1 also fails the shader's k < 4u
    // test and picks the constant.
    for (size_t i = 0; i < 4; ++i) block[i] = static_cast<uint32_t>(k[i]);
    uploadFragmentBytes(encoder, block, sizeof block, 2);
}

void FloatPairFilterNode::accept(FieldVisitor& visitor) {
    TextureFilterNode::accept(visitor);
    a = visitor.visitFloat(a, "stepX", 0.0f);
    b = visitor.visitFloat(b, "stepY", 0.0f);
}

// A five-tap blur along one direction, with the step measured in texels. The weights 1, 4, 6, 4, 1
// add up to 16, hence the final division. Tap positions are rounded to whole texels: at x = 10
// with a step of 1.5 the taps are 7, 9, 10, 12 and 13. Positions beyond the border are clamped, so
// edge texels count more than once, and a step of (0, 0) returns the input unchanged.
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

namespace ql {

ResizeNode::ResizeNode() = default;

void ResizeNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    size = visitor.visitInt(size, "size", 256);
    input_.describe(visitor, "input");
}

void ResizeNode::evaluate() {
    // The texture is fetched only to check that there is one; its size plays no part, and the
    // result is a square of size by size.
    if (!input_.getTexture(device())) return;
    setOutputSize(size, size); // a size out of range is refused by validate
    render();
}

// Unlike the same-size filters this one samples by vUv, because input and output texels no longer
// match one to one.
GraphFragmentProgram ResizeNode::fragmentProgram() const {
    return {"graph_resize_frag", R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(texture0, vUv); }
)"};
}

void IntFilterNode::accept(FieldVisitor& visitor) {
    // RenderPassNode::accept is called directly, since TextureFilterNode::accept describes "input"
    // itself and the line below would then describe it a second time.
    RenderPassNode::accept(visitor);
    n = visitor.visitInt(n, "levels", 0);
    input_.describe(visitor, "input");
}

GraphFragmentProgram IntFilterNode::fragmentProgram() const {
    return {"graph_posterize_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { int levels; };
out vec4 fragColor;
void main() {
    vec4 c = texelFetch(texture0, ivec2(gl_FragCoord.xy), 0);
    if (levels >= 2) {
        float n = float(levels);
        c = min(floor(c * n), n - 1.0) / (n - 1.0);
    }
    fragColor = c;
}
)"};
}

void IntFilterNode::bindResources(ql3dRenderEncoder& encoder) {
    TextureFilterNode::bindResources(encoder);
    uploadFragmentBytes(encoder, &n, sizeof n, 2);
}

LevelsNode::LevelsNode() {
    static const char* const kNames[5] = {"in black", "in white", "gamma", "out black", "out white"};
    for (size_t i = 0; i < 5; ++i) addVec4Input(*this, &e[i], kNames[i])->makeParameter();
}

void LevelsNode::accept(FieldVisitor& visitor) {
    static const char* const kKeys[5] = {"inBlack", "inWhite", "gamma", "outBlack", "outWhite"};
    // These defaults leave colours in 0..1 as they are: the full input range, a gamma of 1 and the
    // full output range.
    static const Vec4Value kDefaults[5] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    RenderPassNode::accept(visitor);
    // Format 1 (documents from before four-float values): each value is a colour group of four channels.
    const int32_t format = visitor.visitInt(2, "format", 1);
    for (size_t i = 0; i < 5; ++i) {
        if (format == 1) {
            uint32_t packed = 0;
            // The current floats are packed first so that visitColor starts from the node's own
            // value; the result is then spread back over the four floats.
            for (int c = 0; c < 4; ++c) packColorChannel(packed, c, e[i][static_cast<size_t>(c)]);
            visitColor(visitor, packed, kKeys[i]);
            for (int c = 0; c < 4; ++c) e[i][static_cast<size_t>(c)] = unpackColorChannel(packed, c);
        } else {
            visitVec4(visitor, kKeys[i], e[i], kDefaults[i]);
        }
    }
    input_.describe(visitor, "input");
}

// Per channel, the input range is stretched to 0..1, bent by the exponent 1 / gamma and mapped to
// the output range. With black 0.2, white 0.6 and gamma 2, an input of 0.3 gives t = 0.25, then
// 0.5, which is halfway between out black and out white. The lower bounds of 1 / 65536 prevent
// division by zero; with equal black and white points the curve becomes almost a hard step.
GraphFragmentProgram LevelsNode::fragmentProgram() const {
    return {"graph_levels_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { vec4 inBlack; vec4 inWhite; vec4 gamma; vec4 outBlack; vec4 outWhite; };
out vec4 fragColor;
void main() {
    vec4 c = texelFetch(texture0, ivec2(gl_FragCoord.xy), 0);
    vec4 range = max(inWhite - inBlack, vec4(1.0 / 65536.0));
    vec4 t = clamp((c - inBlack) / range, 0.0, 1.0);
    t = pow(t, 1.0 / max(gamma, vec4(1.0 / 65536.0)));
    fragColor = mix(outBlack, outWhite, t);
}
)"};
}

void LevelsNode::bindResources(ql3dRenderEncoder& encoder) {
    TextureFilterNode::bindResources(encoder);
    // Five vec4 values make 20 floats with no padding under std140. The order of e has to stay
    // that of the shader's block: in black, in white, gamma, out black, out white.
    float block[20];
    for (size_t i = 0; i < 5; ++i) {
        for (size_t c = 0; c < 4; ++c) block[i * 4 + c] = e[i][c];
    }
    uploadFragmentBytes(encoder, block, sizeof block, 2);
}

BlendNode::BlendNode() : RenderPassNode(true, {"texture"}) {
    a.createPort(*this, "a");
    b.createPort(*this, "b");
    mask.createPort(*this, "mask");
}

void BlendNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    mode = visitor.visitInt(mode, "mode", 0);
    f1 = visitor.visitBool(f1, "keepAlpha", false);
    f2 = visitor.visitBool(f2, "invertMask", false);
    a.describe(visitor, "a");
    mask.describe(visitor, "mask");
    b.describe(visitor, "b");
}

void BlendNode::evaluate() {
    // Both a and b must be connected, while the mask is not required here. The output size comes
    // from a alone, so b and the mask are sampled by vUv and may have other sizes.
    if (!a.isLinked() || !b.isAnyLinked()) return;
    auto texture = a.getTexture(device());
    if (!texture) return;
    setOutputSize(static_cast<int32_t>(texture->desc().width), static_cast<int32_t>(texture->desc().height));
    render();
}

GraphFragmentProgram BlendNode::fragmentProgram() const {
    return {"graph_blend_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
layout(std140) uniform FragmentUniforms2 { uint mode; uint keepAlpha; uint invertMask; };
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 a = texture(texture0, vUv);
    vec4 b = texture(texture1, vUv);
    float m = texture(texture2, vUv).r;
    if (invertMask != 0u) m = 1.0 - m;
    vec4 blended = b;
    if (mode == 2u) blended = a * b;
    else if (mode == 3u) blended = min(a + b, 1.0);
    else if (mode == 4u) blended = 1.0 - (1.0 - a) * (1.0 - b);
    vec4 c = mode == 0u ? b : mix(a, blended, m);
    if (keepAlpha != 0u) c.a = a.a;
    fragColor = c;
}
)"};
}

void BlendNode::bindResources(ql3dRenderEncoder& encoder) {
    bindTextureSource(encoder, a, 0);
    bindTextureSource(encoder, b, 1);
    bindTextureSource(encoder, mask, 2);
    // The flags are widened to 32-bit integers because the shader reads three consecutive uints at
    // offsets 0, 4 and 8.
    const uint32_t block[3] = {static_cast<uint32_t>(mode), f1 ? 1u : 0u, f2 ? 1u : 0u};
    uploadFragmentBytes(encoder, block, sizeof block, 2);
}

} // namespace ql

namespace ql {

namespace {

// Per-device shared textures: (device, texture) pairs; entries of other devices are replaced.
struct SharedTexture {
    const ql3dContext* device = nullptr;
    std::weak_ptr<ql3dContext> deviceAlive;
    std::weak_ptr<GpuTexture> weak;
    std::shared_ptr<GpuTexture> strong;
};

bool sameDevice(const SharedTexture& slot, ql3dContext* device) {
    // The address alone is not enough, as a new device can be allocated where a destroyed one was.
    // The expired weak pointer tells them apart.
    return slot.device == device && !slot.deviceAlive.expired();
}

} // namespace

std::shared_ptr<GpuTexture> defaultUvTexture(ql3dContext* device) {
    static SharedTexture slot;
    if (device == nullptr) return nullptr;
    if (sameDevice(slot, device)) {
        // The slot does not own the texture: once its last user lets go, lock() returns null and a
        // new one is created. A creation that returned null is likewise tried again at the next
        // call.
        if (auto held = slot.weak.lock()) return held;
    }
    auto texture = createUvTexture(device, UvTextureParams{});
    slot.device = device;
    slot.deviceAlive = device->weak_from_this();
    slot.weak = texture;
    return texture;
}

std::shared_ptr<GpuTexture> blankTexture(ql3dContext* device) {
    static SharedTexture slot;
    if (device == nullptr) return nullptr;
    // Here the slot owns the texture, so it survives while no node uses it. An empty strong
    // pointer counts as a miss, so a failed creation is repeated at the next call.
    if (!sameDevice(slot, device) || !slot.strong) {
        slot.strong = solidColorTexture(device, 0);
        slot.device = device;
        slot.deviceAlive = device->weak_from_this();
    }
    return slot.strong;
}

ScalarPairFilterNode::ScalarPairFilterNode() {
    addFloatInput(*this, &a, "contrast")->makeParameter();
    addFloatInput(*this, &b, "brightness")->makeParameter();
    // The port starts without a default texture; setContext() fills it in.
    input.createPort(*this, "input", nullptr);
}

void ScalarPairFilterNode::setContext(void* value) {
    // The base class goes first because device() is read on the next line to choose the default
    // texture. A null device gives a null default.
    RenderPassNode::setContext(value);
    input.defaultTexture = defaultUvTexture(device());
}

void ScalarPairFilterNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    a = visitor.visitFloat(a, "contrast", 0.0f);
    b = visitor.visitFloat(b, "brightness", 0.0f);
    input.describe(visitor, "input");
}

void ScalarPairFilterNode::evaluate() {
    auto texture = input.getTexture(device());
    if (!texture) return;
    setOutputSize(static_cast<int32_t>(texture->desc().width), static_cast<int32_t>(texture->desc().height));
    render();
}

// Colour is scaled by 1 + contrast, shifted by brightness and clamped; alpha is untouched. With
// contrast 0.5 and brightness -0.1, 0.6 becomes 0.9 - 0.1 = 0.8. Zero for both leaves colours in
// 0..1 unchanged, and a contrast of -1 flattens the image to the brightness value.
GraphFragmentProgram ScalarPairFilterNode::fragmentProgram() const {
    return {"graph_contrast_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { vec2 ab; };
out vec4 fragColor;
void main() {
    vec4 c = texelFetch(texture0, ivec2(gl_FragCoord.xy), 0);
    fragColor = vec4(clamp(c.rgb * (1.0 + ab.x) + ab.y, 0.0, 1.0), c.a);
}
)"};
}

void ScalarPairFilterNode::bindResources(ql3dRenderEncoder& encoder) {
    bindTextureSource(encoder, input, 0);
    const float block[2] = {a, b};
    uploadFragmentBytes(encoder, block, sizeof block, 2);
}

RotateNode::RotateNode() {
    addFloatInput(*this, &angle, "angle")->makeParameter();
    input.createPort(*this, "input", nullptr);
}

void RotateNode::setContext(void* value) {
    RenderPassNode::setContext(value);
    // Same order as in ScalarPairFilterNode: the context has to be set before the default texture
    // is requested for its device.
    input.defaultTexture = defaultUvTexture(device());
}

void RotateNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    angle = visitor.visitFloat(angle, "angle", 0.0f);
    input.describe(visitor, "input");
}

void RotateNode::evaluate() {
    auto texture = input.getTexture(device());
    if (!texture) return;
    setOutputSize(static_cast<int32_t>(texture->desc().width), static_cast<int32_t>(texture->desc().height));
    render();
}

// Subtracting 0.5 puts the pivot at the middle of the image, so the centre point reads itself at
// any angle. The vector stands to the left of the matrix, which multiplies by the transpose;
// swapping the operands would turn the image the other way.
GraphFragmentProgram RotateNode::fragmentProgram() const {
    return {"graph_rotate_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
layout(std140) uniform FragmentUniforms2 { mat4 rotation; };
in vec2 vUv;
out vec4 fragColor;
void main() {
    // Each output point reads the input turned back by the angle: the transposed (inverse) rotation.
    vec2 p = (vec4(vUv - 0.5, 0.0, 1.0) * rotation).xy + 0.5;
    fragColor = texture(texture0, p);
}
)"};
}

void RotateNode::bindResources(ql3dRenderEncoder& encoder) {
    bindTextureSource(encoder, input, 0);
    const Matrix4 block = parameterBlock();
    uploadFragmentBytes(encoder, block.m, sizeof block.m, 2);
}

// The angle is in degrees and the axis is z, so only the x and y of the centred coordinate change.
Matrix4 RotateNode::parameterBlock() const { return Matrix4::rotationDegrees(Vector3{0.0f, 0.0f, 1.0f}, angle); }

ChannelCombineNode::ChannelCombineNode() : RenderPassNode(true, {"texture"}) {
    static const char* const kNames[4] = {"c0", "c1", "c2", "c3"};
    for (size_t k = 0; k < 4; ++k) c[k].createPort(*this, kNames[k]);
}

void ChannelCombineNode::accept(FieldVisitor& visitor) {
    static const char* const kSelectorKeys[4] = {"s0", "s1", "s2", "s3"};
    static const char* const kSourceKeys[4] = {"c0", "c1", "c2", "c3"};
    RenderPassNode::accept(visitor);
    // A selector of 0 to 3 names a source and 4 means none, which is also the default. The clamp
    // maps a document's out-of-range numbers to the nearest of these.
    for (size_t k = 0; k < 4; ++k) s[k] = std::clamp(visitor.visitInt(s[k], kSelectorKeys[k], 4), 0, 4);
    for (size_t k = 0; k < 4; ++k) c[k].describe(visitor, kSourceKeys[k]);
}

void ChannelCombineNode::evaluate() {
    bool any = false;
    std::shared_ptr<GpuTexture> chosen;
    for (auto& source : c) {
        if (!source.isAnyLinked()) continue;
        any = true;
        if (!source.isImageLinked()) continue;
        auto texture = source.getTexture(device());
        if (!texture) continue;
        // A later texture wins when it is larger in either dimension, and its whole size is taken:
        // after 512 x 64, a 64 x 128 texture is chosen and the output becomes 64 x 128.
        if (!chosen || texture->desc().width > chosen->desc().width || texture->desc().height > chosen->desc().height) {
            chosen = texture;
        }
    }
    if (!any) return;
    // If something is linked but no image texture was found, the node still renders, at the output
    // size it already has.
    if (chosen) setOutputSize(static_cast<int32_t>(chosen->desc().width), static_cast<int32_t>(chosen->desc().height));
    render();
}

// Slot k feeds output channel k from the same channel of its texture, so a selector changes the
// source and not the channel. With selectors {1, 0, 4, 0}, red is c1's red, green is c0's green,
// blue comes from the blank texture and alpha is c0's alpha.
GraphFragmentProgram ChannelCombineNode::fragmentProgram() const {
    return {"graph_combine_frag", R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(texture0, vUv).r, texture(texture1, vUv).g, texture(texture2, vUv).b,
                     texture(texture3, vUv).a);
}
)"};
}

void ChannelCombineNode::bindResources(ql3dRenderEncoder& encoder) {
    for (uint32_t k = 0; k < 4; ++k) {
        const int32_t selector = s[k];
        // Only accept() clamps the selectors, so the range is tested again before one is used as
        // an index into c.
        if (selector < 0 || selector > 3) {
            encoder.setFragmentTexture(blankTexture(device()), k);
        } else {
            bindTextureSource(encoder, c[static_cast<size_t>(selector)], k);
        }
    }
}

} // namespace ql

namespace ql {

GradientMapNode::GradientMapNode() : stripBytes_(MappedBuffer::createAnonymous(kStripTexels * 4)) {
    addGradientInput(*this, &stops, "gradient")->makeParameter();
    amount.createPort(*this, "amount");
}

void GradientMapNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    input_.describe(visitor, "input");
    amount.describe(visitor, "amount");
    mode = visitor.visitInt(mode, "mode", 0);
    if (stops.visit(visitor, "stops")) {
        // The stops are put in order as soon as they are read, ahead of the hash and the
        // rasterization in evaluate().
        stops.sortByPosition();
        markDirty();
    }
}

void GradientMapNode::evaluate() {
    ql3dContext* const current = device();
    // Comparing the locked weak pointer with the current device also catches a device that has
    // since been destroyed, for which lock() gives null.
    if (current != nullptr && (!strip_ || stripDevice_.lock().get() != current)) {
        // The 255 x 1 strip texture over the node's CPU buffer, made once per device; its texels are then
        // replaced in place.
        TextureDesc desc;
        desc.width = kStripTexels;
        desc.height = 1;
        strip_ = current->createTextureWithData(desc, stripBytes_, kStripTexels * 4);
        stripDevice_ = current->weak_from_this();
        cachedHash_ = 0;
        // A separate flag is needed because 0 could also be a real gradient hash; cachedHash_
        // alone cannot say that the new texture is still unfilled.
        stripFilled_ = false;
    }
    const uint64_t h = gradientHash(stops);
    if (strip_ && (!stripFilled_ || h != cachedHash_)) {
        rasterizeGradient(stops, texels_.data(), kStripTexels);
        uint8_t* bytes = stripBytes_.data();
        for (size_t i = 0; i < texels_.size(); ++i) {
            // Unpacks each texel from its lowest byte upwards, independent of the host's byte
            // order: 0x80FF4020 is stored as 20, 40, FF, 80.
            for (int c = 0; c < 4; ++c) bytes[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(texels_[i] >> (8 * c));
        }
        // The hash is recorded only after a successful upload, so a failed one is repeated at the
        // next evaluation even if the gradient stays the same.
        if (strip_->replaceRegion(0, 0, 0, kStripTexels, 1, bytes, stripBytes_.length(), kStripTexels * 4)) {
            cachedHash_ = h;
            stripFilled_ = true;
            ++rasterized_;
        }
    }
    // The base evaluate() renders, so the strip has to be up to date by this point.
    TextureFilterNode::evaluate();
}

// The key is red in mode 1 and weighted brightness otherwise. It is scaled to the strip's texels
// 0..254 and rounded: 0.5 gives floor(127.5) = 127. The amount texture's red channel then mixes
// between the original colour at 0 and the gradient colour at 1.
GraphFragmentProgram GradientMapNode::fragmentProgram() const {
    return {"graph_gradient_map_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
layout(std140) uniform FragmentUniforms2 { int mode; };
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 c = texelFetch(texture0, ivec2(gl_FragCoord.xy), 0);
    float key = mode == 1 ? c.r : dot(c.rgb, vec3(0.299, 0.587, 0.114));
    int texel = int(clamp(floor(key * 254.0 + 0.5), 0.0, 254.0));
    vec4 g = texelFetch(texture1, ivec2(texel, 0), 0);
    fragColor = mix(c, g, texture(texture2, vUv).r);
}
)"};
}

void GradientMapNode::bindResources(ql3dRenderEncoder& encoder) {
    TextureFilterNode::bindResources(encoder);
    encoder.setFragmentTexture(strip_, 1);
    bindTextureSource(encoder, amount, 2);
    uploadFragmentBytes(encoder, &mode, sizeof mode, 2);
}

} // namespace ql

namespace ql {

namespace {

template <typename T>
void put(std::vector<uint8_t>& out, T v) {
    const size_t at = out.size();
    out.resize(at + sizeof v);
    std::memcpy(out.data() + at, &v, sizeof v);
}

} // namespace

GeneratorNode::GeneratorNode() : RenderPassNode(true, {"texture"}), seed(std::rand()) { markDirty(); }

void GeneratorNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    size = visitor.visitInt(size, "size", 0);
    seed = visitor.visitInt(seed, "seed", 0);
    k = visitor.visitInt(k, "octaves", 0);
    mode = visitor.visitInt(mode, "mode", 0);
    static const char* const kKeys[15] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7",
                                          "f8", "f9", "f10", "f11", "f12", "f13", "f14"};
    // The floats are visited in runs because g0 and g1 sit between them and because f8 and f9
    // default to 0.5 instead of 0.
    for (size_t i = 0; i <= 5; ++i) f[i] = visitor.visitFloat(f[i], kKeys[i], 0.0f);
    g0 = visitor.visitBool(g0, "g0", false);
    for (size_t i = 6; i <= 7; ++i) f[i] = visitor.visitFloat(f[i], kKeys[i], 0.0f);
    for (size_t i = 8; i <= 9; ++i) f[i] = visitor.visitFloat(f[i], kKeys[i], 0.5f);
    g1 = visitor.visitBool(g1, "g1", false);
    for (size_t i = 10; i <= 14; ++i) f[i] = visitor.visitFloat(f[i], kKeys[i], 0.0f);
}

void GeneratorNode::evaluate() {
    if (size == 0) return;
    setOutputSize(size, size);
    render();
}

std::vector<uint8_t> GeneratorNode::parameterBlock() {
    // |seed| folded into 0..65534 (the magnitude of the lowest int taken as unsigned).
    const uint32_t magnitude = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
    seedBits = static_cast<float>(magnitude % 65535u);
    kCopy = static_cast<float>(k);
    std::vector<uint8_t> out;
    // Twenty 4-byte values fill the shader's five vec4: mode, seed, octaves and f0 form head, f1
    // to f12 the next three, and f13, f14, g0 and g1 the tail. Inserting one would shift those
    // after it.
    put(out, mode);
    put(out, seedBits);
    put(out, kCopy);
    for (float v : f) put(out, v);
    put(out, static_cast<int32_t>(g0));
    put(out, static_cast<int32_t>(g1));
    return out;
}

GraphFragmentProgram GeneratorNode::fragmentProgram() const {
    return {"graph_noise_frag", R"(#version 300 es
precision highp float;
layout(std140) uniform FragmentUniforms2 { vec4 head; vec4 f1to4; vec4 f5to8; vec4 f9to12; vec4 tail; };
in vec2 vUv;
out vec4 fragColor;
float hash(vec2 p, float s) { return fract(sin(dot(p, vec2(127.1, 311.7)) + s * 0.0137) * 43758.5453); }
float noise(vec2 p, float s) {
    vec2 i = floor(p), t = fract(p);
    t = t * t * (3.0 - 2.0 * t);
    return mix(mix(hash(i, s), hash(i + vec2(1, 0), s), t.x), mix(hash(i + vec2(0, 1), s), hash(i + vec2(1, 1), s), t.x), t.y);
}
void main() {
    int mode = floatBitsToInt(head.x);
    float seed = head.y, octaves = head.z, scale = max(head.w, 0.001);
    float persistence = f1to4.x, contrast = f1to4.y;
    vec2 p = vUv * scale * 8.0;
    float v = 0.0, amplitude = 1.0, total = 0.0;
    if (mode == 1) {
        vec2 cell = floor(p);
        v = hash(cell, seed);
        total = 1.0;
    } else {
        for (int i = 0; i < 16; ++i) {
            if (float(i) >= max(octaves, 1.0)) break;
            v += amplitude * noise(p, seed + float(i));
            total += amplitude;
            amplitude *= persistence > 0.0 ? persistence : 0.5;
            p *= 2.0;
        }
    }
    v = clamp((v / total - 0.5) * (1.0 + contrast) + 0.5, 0.0, 1.0);
    fragColor = vec4(v, v, v, 1.0);
}
)"};
}

void GeneratorNode::bindResources(ql3dRenderEncoder& encoder) {
    const std::vector<uint8_t> block = parameterBlock();
    uploadFragmentBytes(encoder, block.data(), block.size(), 2);
}

PatternGeneratorNode::PatternGeneratorNode() : RenderPassNode(true, {"texture"}), seed(std::rand()) { markDirty(); }

void PatternGeneratorNode::accept(FieldVisitor& visitor) {
    RenderPassNode::accept(visitor);
    mode = visitor.visitInt(mode, "mode", 0);
    seed = visitor.visitInt(seed, "seed", 0);
    k1 = visitor.visitInt(k1, "count", 0);
    size = visitor.visitInt(size, "size", 256);
    h4 = visitor.visitFloat(h4, "h4", 0.0f);
    h5 = visitor.visitFloat(h5, "h5", 0.0f);
    // From here on the current value doubles as the default, so a missing key keeps the node's
    // setting rather than resetting it to 0.
    k2 = visitor.visitInt(k2, "k2", k2);
    k3 = visitor.visitInt(k3, "k3", k3);
    h0 = visitor.visitFloat(h0, "duty", h0);
    h1 = visitor.visitFloat(h1, "softness", h1);
    h2 = visitor.visitFloat(h2, "angle", h2);
    h3 = visitor.visitFloat(h3, "h3", h3);
}

void PatternGeneratorNode::evaluate() {
    if (size == 0) return;
    setOutputSize(size, size);
    render();
}

std::vector<uint8_t> PatternGeneratorNode::parameterBlock() const {
    std::vector<uint8_t> out;
    put(out, static_cast<uint32_t>(mode));
    // Maps the seed to a magnitude in 0..1; a seed of 2^30 gives 0.5.
    put(out, std::fabs(static_cast<float>(seed) * 4.656612873077393e-10f)); // seed / 2^31
    put(out, static_cast<float>(k1));
    put(out, h4);
    put(out, h5);
    put(out, h0);
    put(out, h1);
    put(out, static_cast<uint32_t>(k2));
    // Values below 2, negative ones included, are sent as 1, so the cast never sees a negative
    // number.
    put(out, static_cast<uint32_t>(k3 < 2 ? 1 : k3));
    put(out, h2);
    put(out, h3);
    return out;
}

// Floats that land in a uvec4 are recovered with uintBitsToFloat: the count in a.z and the angle
// in c.y. Mode 1 is a checkerboard: with count 4, vUv (0.3, 0.6) lies in cell (1, 2), whose odd
// sum gives white. Other modes draw stripes along the angle, dark while t is below duty and light
// above. The minimum softness keeps the two smoothstep edges apart, as equal edges are undefined
// in GLSL.
GraphFragmentProgram PatternGeneratorNode::fragmentProgram() const {
    return {"graph_pattern_frag", R"(#version 300 es
precision highp float;
layout(std140) uniform FragmentUniforms2 { uvec4 a; vec4 b; uvec4 c; };
in vec2 vUv;
out vec4 fragColor;
void main() {
    uint mode = a.x;
    float count = max(uintBitsToFloat(a.z), 1.0);
    float duty = b.y, softness = max(b.z, 0.0001), angle = radians(uintBitsToFloat(c.y));
    vec2 p = vUv - 0.5;
    float v;
    if (mode == 1u) {
        vec2 cell = floor(vUv * count);
        v = mod(cell.x + cell.y, 2.0);
    } else {
        float along = dot(p, vec2(cos(angle), sin(angle))) * count;
        float t = fract(along);
        v = smoothstep(duty - 0.5 * softness / count, duty + 0.5 * softness / count, t);
    }
    fragColor = vec4(v, v, v, 1.0);
}
)"};
}

void PatternGeneratorNode::bindResources(ql3dRenderEncoder& encoder) {
    const std::vector<uint8_t> block = parameterBlock();
    uploadFragmentBytes(encoder, block.data(), block.size(), 2);
}

} // namespace ql
