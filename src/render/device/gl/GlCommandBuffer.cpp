/*
 * Records rendering and copy commands as packets and turns them into OpenGL ES calls later.
 * Encoders append packets to their GlCommandBuffer, in blocks borrowed from a GlStreamPool; commit
 * puts the buffer in its GlCommandQueue and posts a task to the GL thread, where buffers are
 * replayed in queue order. The replay collects pipelines, buffers and textures in a
 * GlContext::DrawState and sends them when a draw needs them. Packets hold raw pointers, so what
 * they name must be tracked or kept by the buffer until the replay is over. Copies between buffers
 * are the exception and happen while recording.
 */
#include <GLES3/gl3.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "render/device/gl/GlContext.h"
#include "render/device/gl/GlDrawState.h"

// Every GL call of the replay is counted.
#define QL_GL(call) (glCallCount().fetch_add(1, std::memory_order_relaxed), call)

namespace ql {

namespace {

// Where a texture read-back lands: kept with the command buffer (which also keeps the buffer alive).
struct GlReadBackTarget {
    // A raw pointer, written as plain bytes into a kept vector and read back by the replay; the
    // struct must stay trivially copyable for that memcpy.
    GlBuffer* buffer = nullptr;
    uint64_t offset = 0;
};

// Indexed by the primitive code: 0 and 1 both draw points, 2 lines, 3 a line strip, 4 triangles
// and 5 a triangle strip.
const GLenum kPrimitive[] = {GL_POINTS, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
const GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOp[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendFactor[] = {GL_ZERO,
                               GL_ONE,
                               GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_COLOR,
                               GL_ONE_MINUS_DST_COLOR,
                               GL_DST_ALPHA,
                               GL_ONE_MINUS_DST_ALPHA,
                               GL_SRC_ALPHA_SATURATE,
                               GL_CONSTANT_COLOR,
                               GL_ONE_MINUS_CONSTANT_COLOR,
                               GL_CONSTANT_ALPHA,
                               GL_ONE_MINUS_CONSTANT_ALPHA};
// Operation codes 1 add, 2 subtract, 3 reverse subtract, 4 min, 5 max; 0 (no blending) falls back to add
// when only the factors ask for blending.
const GLenum kBlendOp[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

template <size_t N>
GLenum lookup(const GLenum (&table)[N], uint32_t index) {
    // A code past the table gives 0 instead of a read beyond its end: with the six entries of
    // kPrimitive, 5 gives GL_TRIANGLE_STRIP and 6 gives 0.
    return index < N ? table[index] : 0;
}

// Components, GL type and normalisation of a vertex format code; false for codes not drawn here. Codes
// 1 to 24 are 8- and 16-bit integers (unsigned and signed, 2 to 4 components, the normalised ones 7 to 12
// and 19 to 24), 25 to 27 half floats, 28 to 31 floats, 32 to 39 32-bit integers (signed then unsigned),
// 40 and 41 packed 10-10-10-2 normalised (OpenGL ES 3 only).
bool vertexFormat(uint32_t code, bool es2, GLint* size, GLenum* type, GLboolean* normalized) {
    if (code >= 1 && code <= 24) {
        static const GLenum kGlSmallIntegerTypes[8] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_BYTE, GL_BYTE,
                                                       GL_UNSIGNED_SHORT, GL_SHORT, GL_UNSIGNED_SHORT, GL_SHORT};
        // Each run of three codes shares a type and counts 2, 3, 4 components. Code 8 is in group
        // (8 - 1) / 3 = 2 with (8 - 1) % 3 + 2 = 3 components: three unsigned bytes, normalised.
        // Code 24 lands in group 7 with 4 components: four signed shorts, normalised.
        const uint32_t group = (code - 1) / 3;
        *size = static_cast<GLint>((code - 1) % 3 + 2);
        *type = kGlSmallIntegerTypes[group];
        *normalized = (group == 2 || group == 3 || group == 6 || group == 7) ? GL_TRUE : GL_FALSE;
        return true;
    }
    // Codes 25, 26 and 27 give 2, 3 and 4 components. The type constant differs because ES 2 has
    // half floats only through an extension, with a value of its own.
    if (code >= 25 && code <= 27) {
        *size = static_cast<GLint>(code - 23);
        *type = es2 ? 0x8D61 /* GL_HALF_FLOAT_OES */ : GL_HALF_FLOAT;
        *normalized = GL_FALSE;
        return true;
    }
    // Three runs of four codes, each counting 1 to 4 components: code 34 gives (34 - 28) % 4 + 1 =
    // 3 and, being above 31 and at most 35, GL_INT.
    if (code >= 28 && code <= 39) {
        *size = static_cast<GLint>((code - 28) % 4 + 1);
        *type = code <= 31 ? GL_FLOAT : code <= 35 ? GL_INT : GL_UNSIGNED_INT;
        *normalized = GL_FALSE;
        // The 32-bit integer codes are turned down on ES 2 after the outputs are written, so
        // callers must look at the result before they use size or type.
        return !es2 || code <= 31;
    }
    if ((code == 40 || code == 41) && !es2) {
        *size = 4;
        *type = code == 40 ? GL_INT_2_10_10_10_REV : GL_UNSIGNED_INT_2_10_10_10_REV;
        *normalized = GL_TRUE;
        return true;
    }
    return false;
}

// The bottom-left y of a rectangle given top-left in a framebuffer `height` pixels high.
GLint glFlippedY(uint32_t height, float y, float rectangleHeight) {
    // With a framebuffer 600 high, y 100 and a rectangle height of 200, the bottom edge is 300
    // from the top, so GL's y is 600 - 300 = 300. The sum is cut to a whole number before the
    // subtraction: y 0.5 and height 10.75 end at 11.25, which counts as 11.
    return static_cast<GLint>(height) - static_cast<GLint>(y + rectangleHeight);
}

// Integer formats reach an attribute marked integer as integers (not converted to floats).
bool glVertexFormatIsInteger(uint32_t code) { return (code >= 1 && code <= 24) || (code >= 32 && code <= 39); }

} // namespace

bool glPassStores(const RenderPassAttachment& attachment) {
    // Store actions 0 and 2 count as not stored; any other value keeps the contents. The end of a
    // pass also uses this to decide what a multisample resolve has to keep.
    return attachment.storeAction != 0 && attachment.storeAction != 2;
}

// Lists the attachments whose contents may be thrown away once the pass is over and returns how
// many entries of out it filled, 0 to 3. A single-sampled pass that stores colour, drops depth and
// has no stencil gives out[0] = GL_DEPTH_ATTACHMENT and returns 1; with multisampling the same
// pass lists colour and depth and returns 2. Attachments the framebuffer lacks are not listed.
uint32_t glPassDiscards(const RenderPassDesc& pass, const GlFramebuffer& framebuffer, uint32_t out[3]) {
    // A multisampled framebuffer has resolved what it keeps: its multisample storage is not needed after.
    const bool multisampled = framebuffer.isMultisampled();
    uint32_t count = 0;
    if (framebuffer.colorAttachment(0) && (multisampled || !glPassStores(pass.colorAttachments[0]))) {
        out[count++] = GL_COLOR_ATTACHMENT0;
    }
    if (framebuffer.desc().depthTexture && (multisampled || !glPassStores(pass.depthAttachment))) {
        out[count++] = GL_DEPTH_ATTACHMENT;
    }
    if (framebuffer.desc().stencilTexture && (multisampled || !glPassStores(pass.stencilAttachment))) {
        out[count++] = GL_STENCIL_ATTACHMENT;
    }
    return count;
}

// ---- Draw-state cache

namespace {
// The two pipelines read their vertex streams alike: the same layouts, in the same order.
bool glSameVertexLayouts(const RenderPipelineDesc& a, const RenderPipelineDesc& b) {
    if (a.vertexLayouts.size() != b.vertexLayouts.size()) return false;
    // Order matters: the same layouts in another order count as different, which costs only a
    // rebind.
    for (size_t i = 0; i < a.vertexLayouts.size(); ++i) {
        if (!a.vertexLayouts[i].sameAs(b.vertexLayouts[i])) return false;
    }
    return true;
}
} // namespace

// Brings the cache back to a known start between passes. GL calls go out only for slots the cache
// marks as bound; then the fields return to their defaults, so the next pass sends its state
// afresh. The context must be current, since this makes GL calls.
void GlContext::DrawState::reset() {
    for (uint32_t unit = 0; unit < 16; ++unit) {
        if (boundTextures[unit] != 0) {
            QL_GL(glActiveTexture(GL_TEXTURE0 + unit));
            QL_GL(glBindTexture(GL_TEXTURE_2D, 0));
        }
        if (boundSamplers[unit] != 0) QL_GL(glBindSampler(unit, 0));
    }
    for (uint32_t i = 0; i < 8; ++i) {
        if (boundUniforms[i] != nullptr) QL_GL(glBindBufferBase(GL_UNIFORM_BUFFER, i, 0));
    }
    for (uint32_t i = 0; i < 16; ++i) {
        if ((enabledAttributes & (1u << i)) != 0) QL_GL(glDisableVertexAttribArray(i));
    }
    // These two describe the context, not the pass, and must survive the assignment of a fresh
    // DrawState: es2 decides which calls may be made at all.
    const bool arrays = uniformArrays;
    const bool level1 = es2;
    *this = DrawState();
    uniformArrays = arrays;
    es2 = level1;
}

// Brings GL in line with the recorded state before a draw. It returns false when there is no
// pipeline or no program, and the caller then drops the draw. Wanted values are compared with the
// applied ones, so that repeated state costs few GL calls; the dirty bits tell which parts to look
// at and are cleared at the end.
bool GlContext::DrawState::apply() {
    if (pipeline == nullptr || pipeline->program() == 0) {
        return false;
    }
    // Draws that follow one another with no state packet between them end here. The check comes
    // after the pipeline test, so a missing pipeline still drops the draw.
    if (dirty == 0 && dirtyUnits == 0) return true;
    const RenderPipelineDesc& p = pipeline->desc();
    if (pipeline != appliedPipeline) {
        // A new pipeline brings new vertex layouts and (as plain arrays) its own uniform values.
        dirty |= kVertexDirty | kUniformDirty;
        // Compared by GL name and not by pipeline, because two pipelines may report the same
        // program.
        if (program != pipeline->program()) {
            QL_GL(glUseProgram(pipeline->program()));
            program = pipeline->program();
        }
        const ColorAttachmentDesc& c = p.colorAttachments[0];
        // Blending is off only for source factor 1 (GL_ONE), destination factor 0 (GL_ZERO) and
        // operation 0, for colour and alpha alike. An explicit add, operation 1, with the same
        // factors leaves it on and gives the same picture.
        const bool blend = !(c.sourceRgbBlendFactor == 1 && c.destinationRgbBlendFactor == 0 &&
                             c.sourceAlphaBlendFactor == 1 && c.destinationAlphaBlendFactor == 0 &&
                             c.rgbBlendOperation == 0 && c.alphaBlendOperation == 0);
        // The value ~0u stands for an unknown GL switch and forces the call, whichever way it
        // goes.
        if (appliedBlend == ~0u || blend != (appliedBlend == 1)) {
            if (blend) {
                QL_GL(glEnable(GL_BLEND));
            } else {
                QL_GL(glDisable(GL_BLEND));
            }
            appliedBlend = blend ? 1 : 0;
        }
        if (blend) {
            // Six codes of one byte each make one value to compare: factors 4 and 5 for both
            // colour and alpha, with operation 1, give 0x040504050101. The key is looked at only
            // while blending is on. Switching blending off leaves the functions in GL as they
            // were, so the key stays true.
            const uint64_t key = (uint64_t{c.sourceRgbBlendFactor & 0xFF} << 40) |
                                 (uint64_t{c.destinationRgbBlendFactor & 0xFF} << 32) |
                                 (uint64_t{c.sourceAlphaBlendFactor & 0xFF} << 24) |
                                 (uint64_t{c.destinationAlphaBlendFactor & 0xFF} << 16) |
                                 (uint64_t{c.rgbBlendOperation & 0xFF} << 8) | uint64_t{c.alphaBlendOperation & 0xFF};
            if (key != appliedBlendKey) {
                QL_GL(glBlendFuncSeparate(lookup(kBlendFactor, c.sourceRgbBlendFactor),
                                          lookup(kBlendFactor, c.destinationRgbBlendFactor),
                                          lookup(kBlendFactor, c.sourceAlphaBlendFactor),
                                          lookup(kBlendFactor, c.destinationAlphaBlendFactor)));
                QL_GL(glBlendEquationSeparate(lookup(kBlendOp, c.rgbBlendOperation),
                                              lookup(kBlendOp, c.alphaBlendOperation)));
                appliedBlendKey = key;
            }
        }
        // Write mask bits: 8 red, 4 green, 2 blue, 1 alpha.
        if ((c.writeMask & 15) != appliedColorMask) {
            QL_GL(glColorMask((c.writeMask & 8) != 0, (c.writeMask & 4) != 0, (c.writeMask & 2) != 0,
                              (c.writeMask & 1) != 0));
            appliedColorMask = c.writeMask & 15;
        }
        // The winding decides which faces are front ones also without culling: gl_FrontFacing and the
        // stencil's front and back faces read it.
        const uint32_t frontFace = p.winding == 0 ? GL_CW : GL_CCW;
        if (frontFace != appliedFrontFace) {
            QL_GL(glFrontFace(frontFace));
            appliedFrontFace = frontFace;
        }
        // Packs two facts into one value: bit 0 says that culling is on, bit 1 that the front
        // faces go. Cull mode 0 gives 0, mode 1 gives 3 (GL_FRONT) and any other mode gives 1
        // (GL_BACK).
        const uint32_t cull = p.cullMode == 0 ? 0 : 1 | (p.cullMode == 1 ? 2 : 0);
        if (cull != appliedCull) {
            if (cull == 0) {
                QL_GL(glDisable(GL_CULL_FACE));
            } else {
                // Going from front to back culling changes only the face; the switch itself is
                // sent when it was off or unknown.
                if (appliedCull == 0 || appliedCull == ~0u) QL_GL(glEnable(GL_CULL_FACE));
                QL_GL(glCullFace(p.cullMode == 1 ? GL_FRONT : GL_BACK));
            }
            appliedCull = cull;
        }
        // The vertex layouts belong to the pipeline: rebind every stream, unless the pipeline before had the
        // same layouts (the attribute pointers, divisors and enabled arrays set for it already hold).
        if (appliedPipeline == nullptr || !glSameVertexLayouts(appliedPipeline->desc(), p)) {
            boundVertexBuffers.fill(nullptr);
        }
        // Set after the layout comparison above, which still needs the pipeline before.
        appliedPipeline = pipeline;
    }
    // A pipeline made without a depth (stencil) format does no depth (stencil) testing, whatever the state
    // bound and whatever the framebuffer holds.
    const uint32_t attachments = (p.depthFormat != 0 ? 1u : 0u) | (p.stencilFormat != 0 ? 2u : 0u);
    // A new pipeline can change the attachments bits while the depth-stencil state stays the same,
    // so its dirty bit leads here too; the inner test then drops the work when nothing really
    // differs. Until depthStencilApplied is set, the applied values say nothing and the state is
    // sent whatever they hold.
    if ((dirty & (kDepthStencilDirty | kPipelineDirty)) != 0 &&
        (!depthStencilApplied || depthStencil != appliedDepthStencil || stencilFront != appliedStencilFront ||
         stencilBack != appliedStencilBack || attachments != appliedDepthStencilAttachments)) {
        // No state bound: no depth test, no depth writes, no stencil test.
        static const DepthStencilDesc kNoDepthStencil;
        const DepthStencilDesc& d = depthStencil != nullptr ? depthStencil->desc() : kNoDepthStencil;
        // Compare code 7 is GL_ALWAYS, which has no effect without depth writes. With writes the
        // test must stay on, because GL writes no depth while the depth test is off.
        if ((attachments & 1u) == 0 || (d.depthCompare == 7 && !d.depthWriteEnabled)) {
            if (appliedDepthTest != 0) QL_GL(glDisable(GL_DEPTH_TEST));
            appliedDepthTest = 0;
        } else {
            if (appliedDepthTest != 1) QL_GL(glEnable(GL_DEPTH_TEST));
            appliedDepthTest = 1;
            const GLenum compare = lookup(kCompare, d.depthCompare);
            if (compare != appliedDepthFunc) QL_GL(glDepthFunc(compare));
            appliedDepthFunc = compare;
        }
        const uint32_t depthMask = d.depthWriteEnabled ? 1u : 0u;
        if (depthMask != appliedDepthMask) QL_GL(glDepthMask(depthMask != 0 ? GL_TRUE : GL_FALSE));
        appliedDepthMask = depthMask;
        if (d.stencilEnabled && (attachments & 2u) != 0) {
            if (appliedStencilTest != 1) QL_GL(glEnable(GL_STENCIL_TEST));
            appliedStencilTest = 1;
            const StencilFace* faces[2] = {&d.front, &d.back};
            const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
            for (int i = 0; i < 2; ++i) {
                const StencilFace& f = *faces[i];
                // A reference set through the encoder wins over the one in the state, for both
                // faces, until reset puts the defaults back.
                const uint32_t reference = stencilReferenceSet ? (i == 0 ? stencilFront : stencilBack) : f.reference;
                QL_GL(glStencilFuncSeparate(glFaces[i], lookup(kCompare, f.compare), static_cast<GLint>(reference),
                                            f.readMask));
                QL_GL(glStencilOpSeparate(glFaces[i], lookup(kStencilOp, f.stencilFailure),
                                          lookup(kStencilOp, f.depthFailure), lookup(kStencilOp, f.depthStencilPass)));
                QL_GL(glStencilMaskSeparate(glFaces[i], f.writeMask));
            }
        } else {
            if (appliedStencilTest != 0) QL_GL(glDisable(GL_STENCIL_TEST));
            appliedStencilTest = 0;
        }
        // Both references are remembered along with the state, because they can change while the
        // state object stays the same.
        appliedDepthStencil = depthStencil;
        depthStencilApplied = true;
        appliedStencilFront = stencilFront;
        appliedStencilBack = stencilBack;
        appliedDepthStencilAttachments = attachments;
    }
    if ((dirty & kVertexDirty) != 0) applyVertexStreams(p);
    if ((dirty & kUniformDirty) != 0) applyUniforms();
    // Visits the set bits from the lowest up; units & (units - 1) clears the one just done. For
    // 0b1010 that is unit 1, then unit 3.
    for (uint32_t units = dirtyUnits; units != 0; units &= units - 1) {
        const auto unit = static_cast<uint32_t>(__builtin_ctz(units));
        GlTexture* texture = textures[unit] != nullptr ? textures[unit] : vertexTextures[unit];
        if (textures[unit] != nullptr && vertexTextures[unit] != nullptr && textures[unit] != vertexTextures[unit]) {
            // Logged once for the whole process, not once per draw: exchange returns true from the
            // second time on.
            static std::atomic<bool> glDrawStateConflictLogged{false};
            if (!glDrawStateConflictLogged.exchange(true)) {
                debugLog(String::format("GL draw: texture slot %u holds a vertex and a fragment texture; the "
                                        "fragment texture is used",
                                        unit));
            }
        }
        const uint32_t name = texture != nullptr ? texture->name() : 0;
        // Bindings are compared by GL name, with 0 for an empty slot. The unit is chosen right
        // before the bind, since glBindTexture acts on the active unit.
        if (name != boundTextures[unit]) {
            QL_GL(glActiveTexture(GL_TEXTURE0 + unit));
            QL_GL(glBindTexture(texture != nullptr ? texture->target() : GL_TEXTURE_2D, name));
            boundTextures[unit] = name;
        }
        const uint32_t sampler = samplers[unit] != nullptr ? samplers[unit]->name() : 0;
        // ES 2 has no sampler objects: nothing is bound there and boundSamplers is left alone, so
        // reset finds nothing to unbind.
        if (sampler != boundSamplers[unit] && !es2) {
            QL_GL(glBindSampler(unit, sampler));
            boundSamplers[unit] = sampler;
        }
    }
    // Cleared last, when GL holds what was asked for; the next draw can then take the early
    // return.
    dirty = 0;
    dirtyUnits = 0;
    return true;
}

// Points the attributes of each layout at its vertex buffer and leaves exactly the attributes in
// wanted enabled. A stream already set up with the same buffer and offset is skipped, which relies
// on apply clearing boundVertexBuffers when the layouts change.
void GlContext::DrawState::applyVertexStreams(const RenderPipelineDesc& p) {
    uint32_t wanted = 0;
    for (const VertexLayout& layout : p.vertexLayouts) {
        // Four stream slots, under the same mask that the replay uses when it stores the buffers:
        // index 5 means slot 1 in both places.
        const uint32_t index = layout.bufferIndex & 3;
        GlBuffer* buffer = vertexBuffers[index];
        // With no buffer in the slot, the attributes of this layout stay out of wanted and are
        // disabled below.
        if (buffer == nullptr) continue;
        for (const VertexAttribute& a : layout.attributes) {
            // An attribute of a format not drawn here stays disabled (the shader reads its default).
            GLint size = 0;
            GLenum type = 0;
            GLboolean normalized = GL_FALSE;
            // Collected before the skip below: a stream that needs no new pointers must still keep
            // its attributes enabled.
            if (a.location < 16 && vertexFormat(a.format, es2, &size, &type, &normalized)) wanted |= 1u << a.location;
        }
        if (boundVertexBuffers[index] == buffer && boundVertexOffsets[index] == vertexOffsets[index]) continue;
        // The attribute calls below take the buffer bound to GL_ARRAY_BUFFER at that moment, so
        // the bind has to come first.
        buffer->bindTarget(GL_ARRAY_BUFFER); // counts its own calls
        for (const VertexAttribute& a : layout.attributes) {
            GLint size = 0;
            GLenum type = 0;
            GLboolean normalized = GL_FALSE;
            if (a.location >= 16 || !vertexFormat(a.format, es2, &size, &type, &normalized)) continue;
            // With a buffer bound, GL reads this pointer as a byte offset: a stream offset of 64
            // and an attribute offset of 12 give 76.
            const auto* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(vertexOffsets[index] + a.offset));
            // Only attributes with flag 1 and an integer format keep their integers. On ES 2 they
            // take the other branch and reach the shader as floats.
            if (a.flag == 1 && !es2 && glVertexFormatIsInteger(a.format)) {
                QL_GL(glVertexAttribIPointer(a.location, size, type, static_cast<GLsizei>(layout.stride), pointer));
            } else {
                QL_GL(glVertexAttribPointer(a.location, size, type, normalized, static_cast<GLsizei>(layout.stride),
                                            pointer));
            }
            // A divisor of 0 steps the attribute for each vertex; step function 2 steps it once in
            // stepRate instances. The 0 is sent as well, because the same location may have held
            // another divisor before.
            if (!es2) QL_GL(glVertexAttribDivisor(a.location, layout.stepFunction == 2 ? layout.stepRate : 0));
        }
        boundVertexBuffers[index] = buffer;
        boundVertexOffsets[index] = vertexOffsets[index];
    }
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t bit = 1u << i;
        // Only changed bits cost a call: from enabled 0b0011 to wanted 0b0110, location 0 is
        // switched off, location 2 is switched on and location 1 is left alone.
        if ((wanted & bit) != (enabledAttributes & bit)) {
            if ((wanted & bit) != 0) {
                QL_GL(glEnableVertexAttribArray(i));
            } else {
                QL_GL(glDisableVertexAttribArray(i));
            }
        }
    }
    enabledAttributes = wanted;
}

// Hands the eight uniform slots to GL: through the pipeline as plain values when uniformArrays is
// set, otherwise as uniform buffer ranges at binding points 0 to 7. The replay fills slots 0 to 3
// from vertex uniform packets and 4 to 7 from fragment ones.
void GlContext::DrawState::applyUniforms() {
    if (uniformArrays) pipeline->sendUniformArrays(uniformBuffers, uniformOffsets);
    for (uint32_t i = 0; i < 8 && !uniformArrays; ++i) {
        if (uniformBuffers[i] != boundUniforms[i] || uniformOffsets[i] != boundUniformOffsets[i]) {
            if (uniformBuffers[i] != nullptr) {
                const uint32_t name = uniformBuffers[i]->bindTarget(GL_UNIFORM_BUFFER);
                // The range runs from the offset to the end of the buffer: length 256 and offset
                // 64 leave 192 bytes. The min keeps an offset past the end from wrapping the
                // unsigned subtraction.
                const uint64_t size = uniformBuffers[i]->length() - std::min(uniformOffsets[i], uniformBuffers[i]->length());
                QL_GL(glBindBufferRange(GL_UNIFORM_BUFFER, i, name, static_cast<GLintptr>(uniformOffsets[i]),
                                        static_cast<GLsizeiptr>(size)));
            }
            boundUniforms[i] = uniformBuffers[i];
            boundUniformOffsets[i] = uniformOffsets[i];
        }
    }
}

// ---- Stream pool

std::unique_ptr<GlStreamPool::Block> GlStreamPool::take() {
    // Blocks cross threads: they are taken where commands are recorded and given back where a
    // buffer is replayed or dropped, so the free list is locked.
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) {
        auto block = std::make_unique<Block>();
        // Full size from the start, so append can index packets without growing the vector and
        // moving them.
        block->resize(kBlockPackets);
        return block;
    }
    // A block from the list still holds its old packets; append clears each one as it hands it
    // out.
    auto block = std::move(free_.back());
    free_.pop_back();
    return block;
}

void GlStreamPool::give(std::unique_ptr<Block> block) {
    std::lock_guard<std::mutex> lock(mutex_);
    // At most 256 spare blocks are kept. One more is freed with its unique_ptr when the call
    // returns.
    if (free_.size() < 256) free_.push_back(std::move(block));
}

// ---- Queue

std::shared_ptr<CommandBuffer> GlCommandQueue::commandBuffer() {
    // The queue refers to its device weakly, so a queue that outlives the device gives out no more
    // buffers.
    auto device = device_.lock();
    if (!device) return nullptr;
    // Each buffer gets its own serial within the queue; enqueue and dropUnreplayed recognise
    // buffers by it.
    const uint64_t serial = serialCounter_.fetch_add(1) + 1;
    return std::make_shared<GlCommandBuffer>(device, shared_from_this(), pool_, serial);
}

std::shared_ptr<ql3dContext> GlCommandQueue::device() const { return device_.lock(); }

// Takes a buffer that will not be replayed out of the queue, so that it does not stand at the
// front and block those behind it. A serial that is not queued, such as one already replayed,
// changes nothing.
void GlCommandQueue::dropUnreplayed(uint64_t serial) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (serials_.erase(serial) == 0) return;
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if ((*it)->serial() == serial) {
            order_.erase(it);
            break;
        }
    }
}

void GlCommandQueue::enqueue(const std::shared_ptr<GlCommandBuffer>& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first call fixes the buffer's place. When commit calls again, the serial is already
    // present and nothing is added, so an early enqueue reserves a position in the order.
    if (serials_.insert(buffer->serial()).second) order_.push_back(buffer);
}

// Replays buffers from the front for as long as they are ready. It returns false when the queue is
// empty and true when the front buffer still waits for its commit or for a fence. Buffers behind
// that one wait too, even if they are ready themselves, which keeps the order.
bool GlCommandQueue::run(GlContext& device) {
    for (;;) {
        std::shared_ptr<GlCommandBuffer> next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (order_.empty()) return false;
            if (!order_.front()->isReady()) return true;
            next = order_.front();
            order_.pop_front();
            serials_.erase(next->serial());
        }
        // Outside the lock, so that other threads can queue buffers during a long replay. The
        // buffer has already left the order, and next keeps it alive.
        next->replay(device);
    }
}

// ---- Command buffer

GlCommandBuffer::GlCommandBuffer(const std::shared_ptr<GlContext>& device, std::shared_ptr<GlCommandQueue> queue,
                                 std::shared_ptr<GlStreamPool> pool, uint64_t serial)
    : CommandBuffer(device), queue_(std::move(queue)), pool_(std::move(pool)), serial_(serial) {}

GlCommandBuffer::~GlCommandBuffer() {
    // Blocks of a buffer that is dropped without a replay go back to the pool here; after a replay
    // the list is empty.
    for (auto& block : blocks_) pool_->give(std::move(block));
}

// Hands out the next free packet, cleared and with its id set, for the caller to fill. The
// reference stays valid while more packets are added, because blocks keep their size and a longer
// block list moves only the pointers to them. The order of these calls is the order of the replay.
GlPacket& GlCommandBuffer::append(uint32_t id) {
    if (blocks_.empty() || usedInLast_ == GlStreamPool::kBlockPackets) {
        blocks_.push_back(pool_->take());
        usedInLast_ = 0;
    }
    GlPacket& packet = (*blocks_.back())[usedInLast_++];
    // Blocks are used again, so fields that a caller does not set must not keep old values:
    // setFragmentTexture, for one, counts on u[1] being 0.
    packet = GlPacket();
    packet.id = id;
    ++packetCount_;
    return packet;
}

std::shared_ptr<BlitEncoder> GlCommandBuffer::blitEncoder() {
    encoderOpen_ = true;
    addCounter(FrameCounter::kEncoders, 1);
    return std::make_shared<GlBlitEncoder>(std::static_pointer_cast<GlCommandBuffer>(shared_from_this()));
}

std::shared_ptr<ql3dRenderEncoder> GlCommandBuffer::renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                                  const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    auto gl = glObjectOf<GlFramebuffer>(framebuffer);
    if (!pass || !gl) {
        reportError("GL render encoder: no pass or no GL framebuffer", false);
        return nullptr;
    }
    encoderOpen_ = true;
    auto owner = device();
    // Asked once per encoder. When the answer is no, or the device is gone, the encoder drops
    // draws of more than one instance.
    const bool instancing = owner && owner->supportsFeature(4);
    auto encoder = std::make_shared<GlRenderEncoder>(std::static_pointer_cast<GlCommandBuffer>(shared_from_this()),
                                                     pass, framebuffer, instancing);
    // A pass starts with a viewport over the whole framebuffer. The encoder's constructor has
    // recorded the pass begin by now, and the replay needs that first to know the height for the
    // flip.
    encoder->setViewport(0, 0, static_cast<float>(framebuffer->width()), static_cast<float>(framebuffer->height()), 0, 1);
    return encoder;
}

void GlCommandBuffer::enqueue() { queue_->enqueue(std::static_pointer_cast<GlCommandBuffer>(shared_from_this())); }

void GlCommandBuffer::commit() {
    // The recording side is handed to the GL thread by the post below, whose replay resets the counters
    // and the present flag: count the commit while this thread still owns them.
    accountCommit();
    committed_ = true;
    // Queued before the post, so that the task finds the buffer in the queue when it runs.
    enqueue();
    auto device = std::static_pointer_cast<GlContext>(queue_->device());
    auto self = std::static_pointer_cast<GlCommandBuffer>(shared_from_this());
    auto queue = queue_;
    // The task holds the device, the queue and this buffer by shared pointer, so they live until
    // it has run, even if the caller lets go of them at once.
    const bool posted = device && device->postToGlThread([device, queue, self] {
        // Until this mark is set, isReady answers false and the queue cannot get past this buffer.
        // It must therefore come before the queues are run.
        self->markCommitSeen();
        device->activateQueue(queue);
        device->runActiveQueues();
    });
    if (!posted) {
        // No GL thread will replay it (the device is gone or shut down): reported, and completed at once
        // without drawing, so that its waiters and handlers are not left waiting for ever.
        reportError("GL: a command buffer committed without a running device is not drawn", false);
        // The commit of this buffer will not be marked as seen, so left in the queue it would hold
        // back the buffers behind it.
        queue_->dropUnreplayed(serial_);
        completion_.post();
        complete();
        reset();
    }
}

void GlCommandBuffer::presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    CommandBuffer::presentFramebuffer(framebuffer);
    // Only remembered here; the replay calls onPresented after the packets have been sent and
    // flushed.
    presented_ = framebuffer;
}

void GlCommandBuffer::waitUntilCompleted() {
    auto device = std::static_pointer_cast<GlContext>(queue_->device());
    if (device && device->isGlThread()) {
        reportError("GL: waitUntilCompleted on the GL thread would wait for itself", false);
        return;
    }
    if (!committed_) {
        // Nothing will ever complete a buffer that is not committed: the wait would never end.
        reportError("GL: waitUntilCompleted on a command buffer that was never committed", false);
        return;
    }
    // The signal is put back: every later wait (from any thread) returns at once too.
    completion_.wait();
    completion_.post();
}

// Ready means that the commit has been seen and that the fences to wait for are all signalled. One
// open fence is enough for false; without fences the commit alone decides.
bool GlCommandBuffer::isReady() const {
    if (!commitSeen_) return false;
    for (const auto& fence : fencesToWait_) {
        // The acquire pairs with the release store at the end of the signalling replay.
        if (!fence->signalled.load(std::memory_order_acquire)) return false;
    }
    return true;
}

// Runs the recorded packets in order, then signals the fences and reports completion. Packets for
// pipelines, buffers, textures and samplers only fill the DrawState and set dirty bits, and a draw
// calls apply to send them. Viewport, scissor, depth bias and blend colour go to GL at once. pass
// and framebuffer are set only between a begin and an end packet.
void GlCommandBuffer::replay(GlContext& device) {
    device.countReplay();
    GlContext::DrawState& state = device.drawState();
    state.reset();
    const PassDescription* pass = nullptr;
    GlFramebuffer* framebuffer = nullptr;
    // The framebuffer bound when the pass began: bound again when it ends.
    GLint previousFramebuffer = 0;
    // A scissor rectangle was switched on in this pass (the pass's beginning switches the test off).
    bool scissorOn = false;
    const auto packetsIn = [this](size_t block) {
        // Blocks before the last are full: with three blocks and usedInLast_ at 5, the third has 5
        // packets and the other two have kBlockPackets.
        return block + 1 == blocks_.size() ? usedInLast_ : GlStreamPool::kBlockPackets;
    };
    for (size_t b = 0; b < blocks_.size(); ++b) {
        size_t used = packetsIn(b);
        for (size_t i = 0; i < used; ++i) {
            const GlPacket& k = (*blocks_[b])[i];
            switch (k.id) {
            case kGlBeginPass: {
                // The framebuffer takes the packet's object field, so the pass pointer travels as
                // an integer in offset.
                pass = static_cast<const PassDescription*>(k.offset != 0 ? reinterpret_cast<void*>(k.offset) : nullptr);
                framebuffer = static_cast<GlFramebuffer*>(k.object);
                // A pass starts from known switches, whatever ran on the context before. The
                // scissor test has to be off before the clear below, since it would cut glClear
                // too.
                for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DITHER,
                                   GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE}) {
                    QL_GL(glDisable(cap));
                }
                QL_GL(glDepthMask(GL_FALSE));
                // Asked before the bind below, because the framebuffer bound outside the pass need
                // not be 0.
                QL_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer));
                QL_GL(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->name()));
                // Kept in the state for the viewport and scissor packets, which flip y against
                // this height.
                state.framebufferWidth = framebuffer->width();
                state.framebufferHeight = framebuffer->height();
                const RenderPassDesc& d = pass->desc();
                // Gathers the parts to clear for a single glClear. Load action 2 asks for a clear,
                // and a part that the framebuffer lacks is passed over.
                GLbitfield clear = 0;
                const RenderPassAttachment& c = d.colorAttachments[0];
                if (c.loadAction == 2 && framebuffer->colorAttachment(0)) {
                    // Red sits in the top byte and alpha in the lowest: 0xFF800040 clears to red
                    // 1.0, green 0.502, blue 0.0 and alpha 0.251.
                    const uint32_t v = c.clearValue;
                    QL_GL(glClearColor(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
                                       (v & 255) / 255.0f));
                    // glClear obeys the write masks, so a part to be cleared must have its mask
                    // opened first; the same holds for depth and stencil below.
                    QL_GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
                    clear |= GL_COLOR_BUFFER_BIT;
                }
                if (d.depthAttachment.loadAction == 2 && framebuffer->desc().depthTexture) {
                    QL_GL(glClearDepthf(d.depthClear()));
                    QL_GL(glDepthMask(GL_TRUE));
                    clear |= GL_DEPTH_BUFFER_BIT;
                }
                if (d.stencilAttachment.loadAction == 2 && framebuffer->desc().stencilTexture) {
                    QL_GL(glClearStencil(static_cast<GLint>(d.stencilAttachment.clearValue)));
                    QL_GL(glStencilMask(0xFF));
                    clear |= GL_STENCIL_BUFFER_BIT;
                }
                if (clear != 0) {
                    QL_GL(glClear(clear));
                    // Writes stay off after a clear until a draw's pipeline and depth-stencil state turn
                    // them on (the draw-state cache, reset at every pass end, sets them at the first draw).
                    QL_GL(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
                    QL_GL(glDepthMask(GL_FALSE));
                    QL_GL(glStencilMask(0));
                }
                // What the beginning switched off, the draw-state cache (reset before every pass) knows
                // is off: the first draw sends only the switches it turns on.
                state.appliedCull = 0;
                state.appliedDepthTest = 0;
                state.appliedDepthMask = 0;
                state.appliedStencilTest = 0;
                scissorOn = false;
                break;
            }
            case kGlEndPass: {
                // An end packet without a begin before it touches no framebuffer and only resets
                // the state.
                if (framebuffer != nullptr && pass != nullptr) {
                    // A resolve or a copy out of the pass must not be cut by the last draw's scissor.
                    if (scissorOn) QL_GL(glDisable(GL_SCISSOR_TEST));
                    scissorOn = false;
                    const RenderPassDesc& d = pass->desc();
                    // Multisampled drawing lands in the textures only through a resolve of what is stored.
                    if (framebuffer->isMultisampled()) {
                        // Has to run before the discard below, which gives up the multisample
                        // storage that the resolve reads.
                        framebuffer->resolve(glPassStores(d.colorAttachments[0]), glPassStores(d.depthAttachment));
                    }
                    GLenum discard[3];
                    const GLsizei count = static_cast<GLsizei>(glPassDiscards(d, *framebuffer, discard));
                    // Acts on the bound framebuffer, so it has to come before the previous one is
                    // bound again. ES 2 does not have this call.
                    if (count > 0 && !state.es2) QL_GL(glInvalidateFramebuffer(GL_FRAMEBUFFER, count, discard));
                    QL_GL(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer)));
                }
                state.reset();
                pass = nullptr;
                framebuffer = nullptr;
                break;
            }
            case kGlViewport: {
                // Top-left origin in, bottom-left origin out: the rectangle's far edge is rounded as one
                // value (y + height), so that rectangles which meet in floats meet in pixels too.
                QL_GL(glViewport(static_cast<GLint>(k.f[0]), glFlippedY(state.framebufferHeight, k.f[1], k.f[3]),
                                 static_cast<GLsizei>(k.f[2]), static_cast<GLsizei>(k.f[3])));
                QL_GL(glDepthRangef(k.f[4], k.f[5]));
                break;
            }
            case kGlScissor: {
                // The whole framebuffer (compared as floats) switches the test off; any other rectangle,
                // flipped as the viewport is, switches it on. A negative size cuts nothing but stays legal.
                if (k.f[0] == 0.0f && k.f[1] == 0.0f && k.f[2] == static_cast<float>(state.framebufferWidth) &&
                    k.f[3] == static_cast<float>(state.framebufferHeight)) {
                    QL_GL(glDisable(GL_SCISSOR_TEST));
                    scissorOn = false;
                } else {
                    QL_GL(glEnable(GL_SCISSOR_TEST));
                    scissorOn = true;
                    QL_GL(glScissor(static_cast<GLint>(k.f[0]), glFlippedY(state.framebufferHeight, k.f[1], k.f[3]),
                                    std::max<GLsizei>(static_cast<GLsizei>(k.f[2]), 0),
                                    std::max<GLsizei>(static_cast<GLsizei>(k.f[3]), 0)));
                }
                break;
            }
            case kGlPipeline:
                // No GL call yet: of several pipelines set between two draws, only the last one
                // reaches GL.
                state.pipeline = static_cast<GlRenderPipeline*>(k.object);
                state.dirty |= GlContext::DrawState::kPipelineDirty;
                break;
            case kGlDepthStencil:
                state.depthStencil = static_cast<const DepthStencilState*>(k.object);
                state.dirty |= GlContext::DrawState::kDepthStencilDirty;
                break;
            case kGlVertexBuffer:
                state.vertexBuffers[k.u[0] & 3] = static_cast<GlBuffer*>(k.object);
                state.vertexOffsets[k.u[0] & 3] = k.offset;
                state.dirty |= GlContext::DrawState::kVertexDirty;
                break;
            case kGlVertexUniforms:
            case kGlFragmentUniforms: {
                // Both stages share one array: vertex index 1 is slot 1 and fragment index 1 is
                // slot 5.
                const uint32_t slot = (k.id == kGlVertexUniforms ? 0 : 4) + (k.u[0] & 3);
                state.uniformBuffers[slot] = static_cast<GlBuffer*>(k.object);
                state.uniformOffsets[slot] = k.offset;
                state.dirty |= GlContext::DrawState::kUniformDirty;
                break;
            }
            case kGlTexture:
                (k.u[1] != 0 ? state.vertexTextures : state.textures)[k.u[0] & 15] = static_cast<GlTexture*>(k.object);
                // Vertex and fragment textures of one index share a unit, so either kind marks the
                // same bit.
                state.dirtyUnits |= 1u << (k.u[0] & 15);
                break;
            case kGlSampler:
                state.samplers[k.u[0] & 15] = static_cast<GlSamplerState*>(k.object);
                state.dirtyUnits |= 1u << (k.u[0] & 15);
                break;
            case kGlStencilReference:
                state.stencilFront = k.u[0];
                state.stencilBack = k.u[1];
                state.stencilReferenceSet = true;
                state.dirty |= GlContext::DrawState::kDepthStencilDirty;
                break;
            case kGlDepthBias:
                // Stays on for the rest of the pass.
                QL_GL(glEnable(GL_POLYGON_OFFSET_FILL));
                // GL takes the slope factor first and the constant units second, the reverse of
                // the order in which setDepthBias records them.
                QL_GL(glPolygonOffset(k.f[1], k.f[0]));
                break;
            case kGlBlendColor: QL_GL(glBlendColor(k.f[0], k.f[1], k.f[2], k.f[3])); break;
            case kGlDraw: {
                // Without a usable pipeline the draw is skipped and the replay goes on with the
                // next packet.
                if (!state.apply()) break;
                const GLenum mode = lookup(kPrimitive, k.u[0]);
                // An instance count of 0 or 1 takes the plain call, which ES 2 has too.
                if (k.u[3] <= 1) {
                    // Draws of a list primitive that follow one another with nothing between them and take
                    // the next vertices go to GL as one draw (the same primitives in the same order).
                    // A draw whose count is not whole primitives ends the run (its spare vertices must
                    // not start the next draw's primitive). A run goes on into the next block of packets.
                    const uint32_t first = k.u[1];
                    const uint32_t primitive = k.u[0];
                    uint64_t count = k.u[2];
                    // The 0 marks the strips, which are not joined: one call over two strips would
                    // connect them with extra primitives.
                    const uint32_t perPrimitive = mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : mode == GL_POINTS ? 1 : 0;
                    while (perPrimitive != 0 && count % perPrimitive == 0) {
                        // Looks one packet ahead, which is the first packet of the next block when
                        // this block is used up.
                        const size_t nextBlock = i + 1 < used ? b : b + 1;
                        const size_t nextIndex = i + 1 < used ? i + 1 : 0;
                        if (nextBlock >= blocks_.size() || nextIndex >= packetsIn(nextBlock)) break;
                        const GlPacket& next = (*blocks_[nextBlock])[nextIndex];
                        // Triangles from 0 with 6 vertices and then from 6 with 3 become one draw
                        // of 9; a next start of 7 would end the run. The sums are made in 64 bits
                        // so that they cannot wrap, and a run may not grow past what GLsizei
                        // holds.
                        if (next.id != kGlDraw || next.u[0] != primitive || next.u[3] > 1 ||
                            uint64_t{next.u[1]} != first + count || count + next.u[2] > INT32_MAX) {
                            break;
                        }
                        count += next.u[2];
                        // A block left behind is done with (the packet `k` is not read again).
                        if (nextBlock != b) pool_->give(std::move(blocks_[b]));
                        // The loop variables move along with the run, so the outer loops go on
                        // after the last draw taken in. The packet count must then be that of the
                        // new block.
                        b = nextBlock;
                        i = nextIndex;
                        used = packetsIn(b);
                    }
                    // Uses the copied first and not the packet, whose block may have gone back to
                    // the pool during the run.
                    QL_GL(glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count)));
                } else {
                    QL_GL(glDrawArraysInstanced(mode, static_cast<GLint>(k.u[1]), static_cast<GLsizei>(k.u[2]),
                                                static_cast<GLsizei>(k.u[3])));
                }
                break;
            }
            case kGlDrawIndexed: {
                auto* indices = static_cast<GlBuffer*>(k.object);
                if (indices == nullptr || !state.apply()) break;
                // The binding is remembered from draw to draw and sent only when the buffer
                // changes.
                if (indices != state.elementBuffer) {
                    indices->bindTarget(GL_ELEMENT_ARRAY_BUFFER);
                    state.elementBuffer = indices;
                }
                const GLenum mode = lookup(kPrimitive, k.u[0]);
                // Index type 0 is 16-bit and 1 is 32-bit; another value becomes 0, which is no GL
                // index type.
                const GLenum type = k.u[2] == 0 ? GL_UNSIGNED_SHORT : k.u[2] == 1 ? GL_UNSIGNED_INT : 0;
                // With an index buffer bound, GL takes this as a byte offset into it and not as an
                // address.
                const auto* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(k.offset));
                if (k.u[3] <= 1) {
                    QL_GL(glDrawElements(mode, static_cast<GLsizei>(k.u[1]), type, offset));
                } else {
                    QL_GL(glDrawElementsInstanced(mode, static_cast<GLsizei>(k.u[1]), type, offset,
                                                  static_cast<GLsizei>(k.u[3])));
                }
                break;
            }
            case kGlCopyBufferToTexture: {
                auto* texture = static_cast<GlTexture*>(k.object);
                // The bytes live in the command buffer's kept list, and offset carries the address
                // of their vector.
                const auto* bytes = reinterpret_cast<const std::vector<uint8_t>*>(static_cast<uintptr_t>(k.offset));
                if (texture == nullptr || bytes == nullptr) break;
                // One image per layer (or depth plane) from slice + originZ on, bytesPerRow x height apart.
                const uint32_t width = static_cast<uint32_t>(k.f[0]);
                const uint32_t height = static_cast<uint32_t>(k.f[1]);
                // Slice 2 with depth origin 0 and slice 0 with depth origin 2 both start at image
                // 2.
                const uint32_t first = static_cast<uint32_t>(k.f[2]) + static_cast<uint32_t>(k.f[4]);
                const uint32_t images = std::max(1u, static_cast<uint32_t>(k.f[3]));
                const GlFormat& format = texture->format();
                // Rows are counted in blocks and rounded up: a height of 10 with blocks 4 high is
                // (10 + 3) / 4 = 3 rows.
                const uint32_t rows = format.blockBytes != 0 && format.blockHeight != 0
                                          ? (height + format.blockHeight - 1) / format.blockHeight
                                          : height;
                // The distance from one image to the next. A pitch of 256 with 3 rows gives 768,
                // so image 2 starts at byte 1536. With a pitch of 0 the size comes from the pixel
                // format instead.
                const uint64_t image = k.u[0] != 0 ? uint64_t{k.u[0]} * rows
                                                   : textureLevelSize(texture->desc().pixelFormat, width, height, 1);
                for (uint32_t z = 0; z < images; ++z) {
                    const uint64_t at = image * z;
                    // Images that would start past the end of the kept bytes are left out. For the
                    // others the number of bytes left goes along with the pointer, as the limit
                    // for the read.
                    if (at > bytes->size()) break;
                    // uploadRegion is a method and not a GL call that QL_GL could wrap, so the
                    // upload is counted by hand, once per image.
                    glCallCount().fetch_add(1, std::memory_order_relaxed);
                    texture->uploadRegion(k.u[1], first + z, k.u[2], k.u[3], width, height, bytes->data() + at,
                                          bytes->size() - at, k.u[0]);
                }
                break;
            }
            case kGlCopyTextureToBuffer: {
                auto* texture = static_cast<GlTexture*>(k.object);
                const auto* kept = reinterpret_cast<const std::vector<uint8_t>*>(static_cast<uintptr_t>(k.offset));
                GlReadBackTarget target;
                // The vector must hold exactly one GlReadBackTarget, as copyTextureToBuffer wrote
                // it; with any other size the copy is skipped.
                if (texture == nullptr || kept == nullptr || kept->size() != sizeof target) break;
                std::memcpy(&target, kept->data(), sizeof target);
                const uint32_t width = static_cast<uint32_t>(k.f[0]);
                const uint32_t height = static_cast<uint32_t>(k.f[1]);
                // The last row needs only its pixels, not a full pitch: pitch 256, 3 rows and
                // width 50 at 4 bytes a pixel give 512 + 200 = 712 bytes.
                const uint64_t span = uint64_t{k.u[3]} * (height - 1) + uint64_t{width} * 4;
                glCallCount().fetch_add(1, std::memory_order_relaxed);
                // A failed map skips this read-back but not the rest of the replay.
                if (uint8_t* out = target.buffer->map(target.offset, span, 2)) {
                    texture->readRegion(k.u[0], k.u[1], k.u[2], width, height, out, span, k.u[3]);
                    target.buffer->unmap();
                }
                break;
            }
            case kGlGenerateMipmaps: {
                auto* texture = static_cast<GlTexture*>(k.object);
                if (texture == nullptr || texture->target() != GL_TEXTURE_2D) break;
                // The texture binding of the active unit is borrowed and put back, so that
                // boundTextures in the draw state stays true.
                GLint previous = 0;
                QL_GL(glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous));
                QL_GL(glBindTexture(GL_TEXTURE_2D, texture->name()));
                QL_GL(glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST));
                QL_GL(glGenerateMipmap(GL_TEXTURE_2D));
                // Sets the texture's own filters, so that the new levels are used where no sampler
                // object is bound to the unit.
                QL_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR));
                QL_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
                QL_GL(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous)));
                break;
            }
            default: break;
            }
        }
        // Given back as soon as it is replayed, so that buffers being recorded can use it at once.
        // After a joined run b already names the later block; the earlier one was returned inside
        // the run.
        pool_->give(std::move(blocks_[b]));
    }
    blocks_.clear();
    usedInLast_ = 0;
    // Cleared only after the last packet, because copy packets point into these bytes.
    keptBytes_.clear();
    state.reset();
    // A pass left open gives the framebuffer binding back as its end would.
    if (framebuffer != nullptr) QL_GL(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer)));
    // Pushes the commands to the driver before the presentation, the fences and the completion are
    // announced. It does not wait for the GPU, so a signalled fence means that the commands were
    // sent, not that they were finished.
    QL_GL(glFlush());
    if (auto presented = glObjectOf<GlFramebuffer>(presented_)) {
        presented->onPresented();
    }
    presented_.reset();
    bool signalled = false;
    for (const auto& fence : fencesToSignal_) {
        fence->signalled.store(true, std::memory_order_release);
        signalled = true;
    }
    // The same three steps, in the same order, as commit takes when no GL thread will replay the
    // buffer.
    completion_.post();
    complete();
    reset();
    if (signalled) {
        // Fences just signalled may unblock other queues.
        auto owner = std::static_pointer_cast<GlContext>(device.shared_from_this());
        device.postToGlThread([owner] { owner->runActiveQueues(); });
    }
}

// ---- Render encoder

GlRenderEncoder::GlRenderEncoder(std::shared_ptr<GlCommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                                 std::shared_ptr<ql3dFramebuffer> framebuffer, bool instancing)
    : ql3dRenderEncoder(commandBuffer, pass, framebuffer), instancing_(instancing) {
    // Tracked first, since the packet below stores bare pointers that the replay follows later,
    // when the caller may have let go of both objects.
    track(framebuffer);
    track(pass);
    // The begin has to be the encoder's first packet: the replay takes the framebuffer and the
    // pass for what follows from it.
    GlPacket& k = buffer().append(kGlBeginPass);
    k.object = framebuffer.get();
    k.offset = reinterpret_cast<uintptr_t>(pass.get());
    recordPassTraffic();
}

void GlRenderEncoder::endEncoding() {
    // On this packet the replay resolves, discards and puts the former framebuffer back.
    buffer().append(kGlEndPass);
    buffer().setEncoderOpen(false);
    ql3dRenderEncoder::endEncoding();
}

void GlRenderEncoder::waitForFence(const std::shared_ptr<GpuFence>& fence) {
    // The wait holds back the whole command buffer and not just this pass, because the queue asks
    // isReady before the replay starts.
    if (auto gl = glObjectOf<GlFence>(fence)) buffer().addFenceToWait(gl);
}

void GlRenderEncoder::updateFence(const std::shared_ptr<GpuFence>& fence) {
    if (auto gl = glObjectOf<GlFence>(fence)) {
        // Lowered while recording and raised when this buffer's replay ends, so a buffer that
        // waits on the fence in between is held back.
        gl->signalled.store(false, std::memory_order_release);
        buffer().addFenceToSignal(gl);
    }
}

bool GlRenderEncoder::setViewport(float originX, float originY, float width, float height, float znear, float zfar) {
    // The packet is added whatever the base class answers; the result is only passed on to the
    // caller.
    const bool changed = ql3dRenderEncoder::setViewport(originX, originY, width, height, znear, zfar);
    GlPacket& k = buffer().append(kGlViewport);
    k.f[0] = originX;
    k.f[1] = originY;
    k.f[2] = width;
    k.f[3] = height;
    k.f[4] = znear;
    k.f[5] = zfar;
    return changed;
}

void GlRenderEncoder::setScissorRect(float x, float y, float width, float height) {
    ql3dRenderEncoder::setScissorRect(x, y, width, height);
    // Recorded with a top-left origin and as floats; the flip waits for the replay, which compares
    // the rectangle with the framebuffer's size first.
    GlPacket& k = buffer().append(kGlScissor);
    k.f[0] = x;
    k.f[1] = y;
    k.f[2] = width;
    k.f[3] = height;
}

void GlRenderEncoder::setPipelineState(const std::shared_ptr<RenderPipelineState>& state) {
    track(state);
    // The replay casts object back from an untyped pointer, so the type stored here and the type
    // in the matching case must be the same. This holds for each packet that carries an object.
    buffer().append(kGlPipeline).object = glObjectOf<GlRenderPipeline>(state.get());
    hasPipeline_ = state != nullptr;
    buffer().addCounter(static_cast<FrameCounter>(9), 1);
}

void GlRenderEncoder::setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) {
    track(state);
    buffer().append(kGlDepthStencil).object = state.get();
    hasDepthStencilState_ = state != nullptr;
    buffer().addCounter(static_cast<FrameCounter>(10), 1);
}

void GlRenderEncoder::setVertexBuffer(const std::shared_ptr<GpuBuffer>& gpuBuffer, uint64_t offset, uint32_t index) {
    track(gpuBuffer);
    GlPacket& k = buffer().append(kGlVertexBuffer);
    k.object = glObjectOf<GlBuffer>(gpuBuffer.get());
    k.offset = offset;
    k.u[0] = index;
}

void GlRenderEncoder::setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& gpuBuffer, uint64_t offset,
                                             uint32_t index) {
    track(gpuBuffer);
    GlPacket& k = buffer().append(kGlVertexUniforms);
    k.object = glObjectOf<GlBuffer>(gpuBuffer.get());
    k.offset = offset;
    k.u[0] = index;
}

void GlRenderEncoder::setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& gpuBuffer, uint64_t offset,
                                               uint32_t index) {
    track(gpuBuffer);
    // Laid out like the vertex uniform packet; the id alone tells the stages apart, and the replay
    // adds 4 to the slot.
    GlPacket& k = buffer().append(kGlFragmentUniforms);
    k.object = glObjectOf<GlBuffer>(gpuBuffer.get());
    k.offset = offset;
    k.u[0] = index;
}

void GlRenderEncoder::setVertexTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) {
    // GL has one set of texture units for both stages: the replay gives a unit to the fragment texture
    // of its slot when there is one, else to the vertex texture.
    track(texture);
    GlPacket& k = buffer().append(kGlTexture);
    k.object = glObjectOf<GlTexture>(texture.get());
    k.u[0] = index;
    k.u[1] = 1;
}

void GlRenderEncoder::setFragmentTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) {
    track(texture);
    GlPacket& k = buffer().append(kGlTexture);
    k.object = glObjectOf<GlTexture>(texture.get());
    // u[1] stays 0 from append, which marks the texture as one of the fragment stage.
    k.u[0] = index;
}

void GlRenderEncoder::setFragmentSamplerState(const std::shared_ptr<SamplerState>& state, uint32_t index) {
    track(state);
    GlPacket& k = buffer().append(kGlSampler);
    k.object = glObjectOf<GlSamplerState>(state.get());
    k.u[0] = index;
}

void GlRenderEncoder::setStencilReference(uint32_t front, uint32_t back) {
    GlPacket& k = buffer().append(kGlStencilReference);
    k.u[0] = front;
    k.u[1] = back;
}

void GlRenderEncoder::setDepthBias(float depthBias, float slopeScale, float clamp) {
    GlPacket& k = buffer().append(kGlDepthBias);
    k.f[0] = depthBias;
    k.f[1] = slopeScale;
    k.f[2] = clamp;
}

void GlRenderEncoder::draw(uint32_t primitiveType, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount) {
    // On a device without instancing the draw is dropped whole, with no packet and no counter, and
    // not drawn as a single instance.
    if (instanceCount > 1 && !instancing_) return;
    GlPacket& k = buffer().append(kGlDraw);
    k.u[0] = primitiveType;
    k.u[1] = vertexStart;
    k.u[2] = vertexCount;
    k.u[3] = instanceCount;
    // Counted while recording, so a draw that the replay later skips is in the figures too, and
    // draws joined in the replay still count one by one.
    buffer().addCounter(static_cast<FrameCounter>(7), primitiveCount(primitiveType, vertexCount));
    buffer().addCounter(static_cast<FrameCounter>(8), 1);
}

void GlRenderEncoder::drawIndexed(uint32_t primitiveType, uint32_t indexCount, uint32_t indexType,
                                  const std::shared_ptr<GpuBuffer>& indexBuffer, uint64_t indexBufferOffset,
                                  uint32_t instanceCount) {
    if (instanceCount > 1 && !instancing_) return;
    // The index buffer comes with the draw and not as separate state, so it is tracked for each
    // draw.
    track(indexBuffer);
    GlPacket& k = buffer().append(kGlDrawIndexed);
    k.object = glObjectOf<GlBuffer>(indexBuffer.get());
    k.u[0] = primitiveType;
    k.u[1] = indexCount;
    k.u[2] = indexType;
    k.u[3] = instanceCount;
    // In bytes and not in indices: it goes to the GL draw call unchanged.
    k.offset = indexBufferOffset;
    buffer().addCounter(static_cast<FrameCounter>(7), primitiveCount(primitiveType, indexCount));
    buffer().addCounter(static_cast<FrameCounter>(8), 1);
}

void GlRenderEncoder::setBlendColor(float red, float green, float blue, float alpha) {
    GlPacket& k = buffer().append(kGlBlendColor);
    k.f[0] = red;
    k.f[1] = green;
    k.f[2] = blue;
    k.f[3] = alpha;
}

// ---- Blit encoder

void GlBlitEncoder::endEncoding() {
    // A blit has no begin or end packet: its packets stand alone in the stream.
    buffer().setEncoderOpen(false);
    BlitEncoder::endEncoding();
}

// Works at recording time and leaves no packet, so it takes no place in the order of the command
// stream. The checks subtract instead of adding, so that huge offsets cannot wrap: in a buffer of
// 100 bytes, offset 80 leaves 20 and a length of 30 is refused.
void GlBlitEncoder::copyBufferToBuffer(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                                       const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                                       uint64_t length) {
    // Both buffers keep CPU copies: the copy is made now, checked against both lengths.
    if (!source || !destination || sourceOffset > source->length() || length > source->length() - sourceOffset ||
        destinationOffset > destination->length() || length > destination->length() - destinationOffset) {
        reportError("GL blit: buffer copy outside a buffer", false);
        return;
    }
    const uint8_t* from = source->map(sourceOffset, length, 1);
    uint8_t* to = destination->map(destinationOffset, length, 2);
    // memmove and not memcpy, because source and destination may be the same buffer with
    // overlapping ranges.
    if (from != nullptr && to != nullptr && length > 0) std::memmove(to, from, static_cast<size_t>(length));
    source->unmap();
    destination->unmap();
    buffer().addCounter(FrameCounter::kBufferUploadBytes, length);
}

void GlBlitEncoder::copyBufferToTexture(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                                        uint32_t bytesPerRow, const std::shared_ptr<GpuTexture>& destination,
                                        uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                        uint32_t slice, uint32_t depth, uint32_t originZ) {
    auto texture = glObjectOf<GlTexture>(destination);
    if (!source || !texture || sourceOffset > source->length()) {
        reportError("GL blit: no source, no GL texture or an offset past the buffer", false);
        return;
    }
    // The bytes are taken now (the buffer's CPU copy may change before the replay) and checked on upload,
    // which runs in its place in the command stream.
    const uint64_t length = source->length() - sourceOffset;
    // Takes everything from the offset to the end, since how much of it the region needs is worked
    // out only in the replay.
    const uint8_t* bytes = source->map(sourceOffset, length, 1);
    // The vector lives with the command buffer, so the packet can point to it. A failed map gives
    // an empty vector.
    const std::vector<uint8_t>* copy =
        buffer().keepBytes(std::vector<uint8_t>(bytes, bytes + (bytes != nullptr ? length : 0)));
    source->unmap();
    buffer().trackResource(texture);
    GlPacket& k = buffer().append(kGlCopyBufferToTexture);
    k.object = texture.get();
    k.offset = reinterpret_cast<uintptr_t>(copy);
    k.u[0] = bytesPerRow;
    k.u[1] = level;
    k.u[2] = x;
    k.u[3] = y;
    // Pitch, level and position take u[0] to u[3], so the size and the layers travel in the float
    // fields.
    k.f[0] = static_cast<float>(width);
    k.f[1] = static_cast<float>(height);
    k.f[2] = static_cast<float>(slice);
    k.f[3] = static_cast<float>(depth);
    k.f[4] = static_cast<float>(originZ);
    // Sizes above 2^24 do not survive a float; such copies are refused here (layers stop far below).
    if (width > (1u << 24) || height > (1u << 24) || depth == 0 || slice > GlTexture::kMaxLayers ||
        depth > GlTexture::kMaxLayers || originZ > GlTexture::kMaxLayers) {
        // The packet is already in the stream, so its id is set to 0 instead of taking it out
        // again.
        k.id = 0;
        reportError("GL blit: copy region too large", false);
        return;
    }
    buffer().addCounter(FrameCounter::kTextureUploadBytes,
                        textureLevelSize(destination->desc().pixelFormat, width, height, depth));
}

void GlBlitEncoder::copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x,
                                        uint32_t y, uint32_t width, uint32_t height,
                                        const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                                        uint32_t bytesPerRow, uint32_t /*originZ*/, uint32_t /*depth*/) {
    // Read-backs are of 2-D levels: the depth planes are not part of the copy (plane 0 is read).
    auto texture = glObjectOf<GlTexture>(source);
    auto target = glObjectOf<GlBuffer>(destination);
    // Rows a whole number of pixels apart (GL's row length counts pixels), as uploads take them.
    if (!texture || !target || !texture->isReadable() || width > (1u << 24) || height > (1u << 24) ||
        bytesPerRow % 4 != 0 ||
        !textureRegionFits(texture->desc(), level, x, y, width, height, target->length(), destinationOffset,
                           bytesPerRow)) {
        reportError("GL blit: texture read-back of an unreadable format, a pitch of part pixels, or outside the "
                    "texture or buffer",
                    false);
        return;
    }
    // Both are tracked, because the packet and the kept record hold only raw pointers.
    buffer().trackResource(texture);
    buffer().trackResource(target);
    GlReadBackTarget record{target.get(), destinationOffset};
    // The buffer and its offset do not both fit in the packet beside the texture, so they are kept
    // as bytes and the packet points to them.
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    GlPacket& k = buffer().append(kGlCopyTextureToBuffer);
    k.object = texture.get();
    k.offset = reinterpret_cast<uintptr_t>(buffer().keepBytes(std::move(bytes)));
    k.u[0] = level;
    k.u[1] = x;
    k.u[2] = y;
    k.u[3] = bytesPerRow;
    k.f[0] = static_cast<float>(width);
    k.f[1] = static_cast<float>(height);
    buffer().addCounter(FrameCounter::kBufferUploadBytes, textureLevelSize(source->desc().pixelFormat, width, height, 1));
}

void GlBlitEncoder::generateMipmaps(const std::shared_ptr<GpuTexture>& texture) {
    // The levels are built in stream order: texture uploads recorded before this call go into
    // them, and later ones do not.
    buffer().trackResource(texture);
    buffer().append(kGlGenerateMipmaps).object = glObjectOf<GlTexture>(texture.get());
}

void GlBlitEncoder::waitForFence(const std::shared_ptr<GpuFence>& fence) {
    // As in the render encoder, the wait counts for the whole command buffer, including packets
    // recorded before this call.
    if (auto gl = glObjectOf<GlFence>(fence)) buffer().addFenceToWait(gl);
}

void GlBlitEncoder::updateFence(const std::shared_ptr<GpuFence>& fence) {
    if (auto gl = glObjectOf<GlFence>(fence)) {
        // The fence goes down now and comes up after the whole buffer has been replayed, not at
        // the point where this encoder ends.
        gl->signalled.store(false, std::memory_order_release);
        buffer().addFenceToSignal(gl);
    }
}

} // namespace ql
