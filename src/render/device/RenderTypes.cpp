/*
 * Answers size questions about pixel and vertex formats, builds and compares vertex layouts,
 * hashes layouts and pipeline descriptions, and packs the depth clear value of a pass. Texture
 * sizes come from three sources tried in turn: a PVRTC rule, the ASTC block table and a table of
 * code ranges. Layout strides and component counts come from vertexFormatInfo, so a new vertex
 * format has to be entered there first. Pipeline hashes fold in layout hashes, and both depend on
 * the order in which fields are folded.
 */
#include "render/device/RenderTypes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/Hash.h"
#include "render/device/GpuResource.h"

namespace ql {

namespace {

// One run of format codes with a common size. Compressed formats count bytes per block, so entry
// {170, 172, 8, 4, 4} means 8 bytes for each 4 x 4 pixels. A code outside the ranges has no size
// here.
struct FormatSize {
    uint32_t first;
    uint32_t last;
    uint32_t bytes;       // per pixel, or per block when blockWidth > 1
    uint32_t blockWidth;  // 1 for uncompressed formats
    uint32_t blockHeight;
};

// Code ranges (inclusive) that share one size.
constexpr FormatSize kFormatSizes[] = {
    {1, 1, 1, 1, 1},       {10, 14, 1, 1, 1},     {20, 25, 2, 1, 1},     {30, 34, 2, 1, 1},
    {40, 43, 2, 1, 1},     {53, 55, 4, 1, 1},     {60, 65, 4, 1, 1},     {70, 74, 4, 1, 1},
    {80, 81, 4, 1, 1},     {90, 94, 4, 1, 1},     {103, 105, 8, 1, 1},   {110, 115, 8, 1, 1},
    {123, 125, 16, 1, 1},  {170, 172, 8, 4, 4},   {174, 176, 16, 4, 4},  {178, 179, 16, 4, 4},
    {180, 183, 8, 4, 4},   {250, 250, 2, 1, 1},   {252, 252, 4, 1, 1},   {253, 253, 1, 1, 1},
    {255, 255, 4, 1, 1},   {260, 260, 4, 1, 1},   {263, 263, 8, 4, 4},   {264, 264, 1, 1, 1},
    {265, 265, 2, 1, 1},   {266, 267, 3, 1, 1},   {552, 553, 8, 1, 1},
};

// ASTC block sizes, in the order of the codes 186..190, 192..200 (sRGB) and 204..208, 210..218 (LDR).
constexpr uint8_t kAstcBlocks[14][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                        {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

// Maps both code families onto one row number of kAstcBlocks, or -1 for other codes. Each family
// skips one code after its fifth entry, hence the extra - 1: 190 gives 4, 191 gives -1 and 192
// gives 5, the 8 x 5 block.
int astcIndex(uint32_t format) {
    for (const uint32_t base : {186u, 204u}) {
        if (format >= base && format <= base + 4) return static_cast<int>(format - base);
        if (format >= base + 6 && format <= base + 14) return static_cast<int>(format - base - 1);
    }
    return -1;
}

// Sticks at the largest 64-bit value instead of wrapping, because a wrapped size would look small
// and pass a limit check. The test on a also avoids dividing by zero.
uint64_t saturatingMul(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
        return std::numeric_limits<uint64_t>::max();
    }
    return a * b;
}

// Partly covered blocks count in full: 10 x 10 pixels in 8 x 8 blocks of 16 bytes need 2 x 2
// blocks, 64 bytes. The sides arrive as 64-bit values, so rounding up cannot wrap for 32-bit
// sizes.
uint64_t blockBytes(uint64_t width, uint64_t height, uint64_t depth, uint32_t bw, uint32_t bh, uint32_t bytes) {
    const uint64_t blocksX = (width + bw - 1) / bw;
    const uint64_t blocksY = (height + bh - 1) / bh;
    return saturatingMul(saturatingMul(saturatingMul(blocksX, blocksY), depth), bytes);
}

} // namespace

// The combined depth-stencil formats answer true here and in isStencilFormat, so the two tests do
// not exclude each other.
bool isDepthFormat(uint32_t format) {
    return format == PixelFormat::kDepth16 || format == PixelFormat::kDepth32Float ||
           format == PixelFormat::kDepth24Stencil8 || format == PixelFormat::kDepth32FloatStencil8;
}

bool isStencilFormat(uint32_t format) {
    return format == PixelFormat::kStencil8 || format == PixelFormat::kDepth24Stencil8 ||
           format == PixelFormat::kDepth32FloatStencil8;
}

// Bytes of a tightly packed level, with depth 0 read as 1. An unknown format gives 0, which
// callers can use as a sign that the size is not known.
uint64_t textureLevelSize(uint32_t format, uint32_t width, uint32_t height, uint32_t depth) {
    const uint64_t d = depth == 0 ? 1 : depth;
    if (format >= 160 && format <= 167) {
        // PVRTC: 2 bits per pixel on at least 16 x 8, 4 bits per pixel on at least 8 x 8.
        const bool twoBits = ((format - 160) / 2) % 2 == 0;
        // Small levels are raised to the minimum: 4 x 4 at 2 bits counts as 16 x 8, which is 32
        // bytes. The division by 8 comes last so that no bits are lost.
        const uint64_t w = std::max<uint64_t>(width, twoBits ? 16 : 8);
        const uint64_t h = std::max<uint64_t>(height, 8);
        return saturatingMul(saturatingMul(w * h, d), twoBits ? 2 : 4) / 8;
    }
    if (const int astc = astcIndex(format); astc >= 0) {
        return blockBytes(width, height, d, kAstcBlocks[astc][0], kAstcBlocks[astc][1], 16);
    }
    for (const FormatSize& entry : kFormatSizes) {
        if (format >= entry.first && format <= entry.last) {
            return blockBytes(width, height, d, entry.blockWidth, entry.blockHeight, entry.bytes);
        }
    }
    return 0;
}

namespace {

// Folds the little-endian bytes of an integer.
template <typename T>
uint64_t renderTypesFoldLe(uint64_t h, T value) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Bytes are taken by shifting, not from memory, so the hash is the same whatever the
        // host's byte order. The width of T counts too: changing a field's type changes the hashes
        // it enters.
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
    return fnv1a64(bytes, sizeof bytes, h);
}

} // namespace

// Gives bytes first, then components: format 30 is 12 bytes in 3 components. An unknown format
// gives zeros, so adding one to a layout leaves the stride as it was.
VertexFormatInfo vertexFormatInfo(uint32_t format) {
    switch (format) {
    case 1: case 4: case 7: case 10: return {2, 2};
    case 2: case 5: case 8: case 11: return {3, 3};
    case 3: case 6: case 9: case 12: case 40: case 41: return {4, 4};
    case 13: case 16: case 19: case 22: case 25: return {4, 2};
    case 14: case 17: case 20: case 23: case 26: return {6, 3};
    case 15: case 18: case 21: case 24: case 27: return {8, 4};
    case 28: case 32: case 36: return {4, 1};
    case 29: case 33: case 37: return {8, 2};
    case 30: case 34: case 38: return {12, 3};
    case 31: case 35: case 39: case 100: return {16, 4};
    case 101: return {36, 9};
    case 102: return {64, 16};
    default: return {0, 0};
    }
}

void VertexLayout::add(uint32_t semantic, uint32_t format, uint32_t binding, int64_t offset, uint8_t integerFlag) {
    const VertexFormatInfo info = vertexFormatInfo(format);
    VertexAttribute a;
    a.location = semantic;
    a.format = format;
    // A negative offset means directly after what has been added so far. Format 30 and then format
    // 9, both with -1, land at 0 and 12 and leave a stride of 16.
    a.offset = offset < 0 ? stride : static_cast<uint64_t>(offset);
    a.flag = integerFlag;
    a.binding = binding;
    a.components = info.components;
    attributes.push_back(std::move(a));
    // Each attribute takes a multiple of 4 bytes, so a 6-byte format advances the stride by 8. The
    // stride grows even when an explicit offset was given.
    stride += (info.bytes + 3u) & ~3u;
}

// Recomputed from the formats with the same padding as add, ignoring offsets; the stride member
// covers all bindings together. A binding without attributes gives 0.
uint64_t VertexLayout::strideOfBinding(uint32_t binding) const {
    uint64_t total = 0;
    for (const VertexAttribute& a : attributes)
        if (a.binding == binding) total += (vertexFormatInfo(a.format).bytes + 3u) & ~3u;
    return total;
}

// Attribute order matters: the same attributes added in another order make a different layout, as
// they do for hashVertexLayout.
bool VertexLayout::sameAs(const VertexLayout& other) const {
    if (attributes.size() != other.attributes.size() || bufferIndex != other.bufferIndex || stride != other.stride ||
        stepFunction != other.stepFunction || stepRate != other.stepRate)
        return false;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const VertexAttribute& a = attributes[i];
        const VertexAttribute& b = other.attributes[i];
        if (a.location != b.location || a.format != b.format || a.offset != b.offset || a.name != b.name ||
            a.flag != b.flag || a.binding != b.binding || a.components != b.components)
            return false;
    }
    return true;
}

uint64_t hashVertexLayout(const VertexLayout& layout) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const VertexAttribute& attribute : layout.attributes) {
        // Each attribute is hashed from a fresh basis and enters the layout hash as one 64-bit
        // value, so the variable-length name and the optional binding cannot run into the next
        // attribute. The component count is left out; add derives it from the format.
        uint64_t a = renderTypesFoldLe(kFnv1a64OffsetBasis, attribute.location);
        a = renderTypesFoldLe(a, attribute.format);
        a = renderTypesFoldLe(a, attribute.offset);
        a = fnv1a64(attribute.name.data(), attribute.name.size(), a);
        a = renderTypesFoldLe(a, attribute.flag);
        if (attribute.binding != 0) a = renderTypesFoldLe(a, attribute.binding); // older hashes stay as they were
        h = renderTypesFoldLe(h, a);
    }
    h = renderTypesFoldLe(h, layout.bufferIndex);
    h = renderTypesFoldLe(h, layout.stride);
    h = renderTypesFoldLe(h, layout.stepFunction);
    return renderTypesFoldLe(h, layout.stepRate);
}

// Only fields whose bit is set in fieldMask count, so descriptions that differ elsewhere share a
// hash. The mask itself is not folded in, so compare only hashes made with the same mask. A
// missing function adds nothing, even when its bit is set.
uint64_t hashPipelineDesc(const RenderPipelineDesc& desc, uint32_t fieldMask) {
    uint64_t h = kFnv1a64OffsetBasis;
    if ((fieldMask & PipelineField::kVertexFunction) != 0 && desc.vertexFunction) {
        h = renderTypesFoldLe(h, desc.vertexFunction->hash());
    }
    if ((fieldMask & PipelineField::kFragmentFunction) != 0 && desc.fragmentFunction) {
        h = renderTypesFoldLe(h, desc.fragmentFunction->hash());
    }
    if ((fieldMask & PipelineField::kDepthFormat) != 0) h = renderTypesFoldLe(h, desc.depthFormat);
    if ((fieldMask & PipelineField::kStencilFormat) != 0) h = renderTypesFoldLe(h, desc.stencilFormat);
    if ((fieldMask & PipelineField::kColorAttachments) != 0) {
        for (const ColorAttachmentDesc& c : desc.colorAttachments) {
            for (const uint32_t field : {c.pixelFormat, c.writeMask, c.rgbBlendOperation, c.alphaBlendOperation,
                                         c.sourceRgbBlendFactor, c.sourceAlphaBlendFactor, c.destinationRgbBlendFactor,
                                         c.destinationAlphaBlendFactor}) {
                h = renderTypesFoldLe(h, field);
            }
        }
    }
    if ((fieldMask & PipelineField::kSampleCount) != 0) h = renderTypesFoldLe(h, desc.sampleCount);
    if ((fieldMask & PipelineField::kWinding) != 0) h = renderTypesFoldLe(h, desc.winding);
    if ((fieldMask & PipelineField::kCullMode) != 0) h = renderTypesFoldLe(h, desc.cullMode);
    if ((fieldMask & PipelineField::kFillMode) != 0) h = renderTypesFoldLe(h, desc.fillMode);
    if ((fieldMask & PipelineField::kVertexLayouts) != 0) {
        for (const VertexLayout& layout : desc.vertexLayouts) {
            h = renderTypesFoldLe(h, hashVertexLayout(layout));
        }
    }
    return h;
}

// A new description stores colour attachment 0 and clears depth to 1, so callers set only what
// differs from that.
RenderPassDesc::RenderPassDesc() {
    colorAttachments[0].storeAction = 1;
    setDepthClear(1.0f);
}

void RenderPassDesc::setDepthClear(float depth) {
    // The clear value holds the float's bit pattern, not a converted number: 1.0f is kept as
    // 0x3F800000. Copying bytes avoids reading one type through a pointer to another.
    std::memcpy(&depthAttachment.clearValue, &depth, sizeof depth);
}

// Meaningful only for a value written by setDepthClear; an integer 1 assigned directly would read
// back as a tiny fraction.
float RenderPassDesc::depthClear() const {
    float depth = 0.0f;
    std::memcpy(&depth, &depthAttachment.clearValue, sizeof depth);
    return depth;
}

} // namespace ql
