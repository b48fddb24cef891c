/*
 * Turns material values into uniform blocks and binds them on a render encoder, one block for the
 * vertex stage and one for the fragment stage. The plain, lit and model writers look up the layout
 * record for a variant, then pass a fill function to a shared stage writer that takes upload
 * memory, zeroes it, fills it, runs the optional hooks and binds the result. Layouts have to be
 * registered before a write, since a member is placed only where its layout gives an offset. Two
 * of the writers also come in a form that takes the current encoder from the render context stack.
 */
#include "render/MaterialUniformBlocks.h"

#include <algorithm>
#include <cstring>

#include "render/OffscreenTarget.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"

namespace ql {

namespace {

// Writes `bytes` at `offset` when the offset is declared and the value fits the block.
void uniformPut(uint8_t* block, uint64_t size, const std::vector<int32_t>& offsets, size_t which, const void* bytes,
                uint64_t length) {
    // A short offset list and a negative offset both mean the shader lacks this member, so the
    // value is dropped silently.
    if (which >= offsets.size() || offsets[which] < 0) return;
    const auto at = static_cast<uint64_t>(offsets[which]);
    // Testing the offset first keeps the unsigned subtraction from wrapping. In an 80-byte block,
    // 16 bytes at offset 64 just fit, while a 64-byte matrix there is skipped whole, never cut
    // short.
    if (at > size || length > size - at) return;
    std::memcpy(block + at, bytes, length);
}

// Each call uses its own pool allocation, so the two stages never share a block. Any early return
// leaves the stage's existing binding at this index as it was.
template <typename Fill>
void uniformWriteStage(ql3dRenderEncoder& encoder, const MaterialStageLayout& layout, UniformStage stage,
                       MaterialUniformHooks* hooks, bool lit, size_t variant, UploadBufferPool& pool, uint32_t index,
                       Fill fill) {
    // The pool is asked for a 32-bit size, so a larger block is refused before the cast could
    // truncate it. Size 0 means there is nothing to bind for the stage.
    if (layout.size == 0 || layout.size > UINT32_MAX) return;
    UploadAllocation a = pool.allocate(static_cast<uint32_t>(layout.size));
    if (!a.valid()) return;
    uint8_t* block = a.cursor();
    // Members that are absent from the layout or do not fit are never written, so clearing makes
    // them read as zero instead of leftover upload memory.
    std::memset(block, 0, layout.size);
    fill(block, layout.size);
    // Hooks run after the fill, so they can overwrite the standard values, and before the
    // allocation is finished and bound.
    if (hooks != nullptr) {
        hooks->prepare(stage);
        hooks->write(stage, block, layout.size, lit);
        // This tests the requested variant, not the record found: variant 1 falling back to record
        // 0 still gets no extra writes.
        if (variant == 0) {
            hooks->writeExtra(stage, 0, block, layout.size);
            hooks->writeExtra(stage, 1, block, layout.size);
        }
    }
    a.advance(static_cast<int32_t>(layout.size));
    const UploadAllocation::Result placed = a.finish();
    if (!placed.buffer) return;
    if (stage == UniformStage::kVertex) {
        encoder.setVertexUniformBuffer(placed.buffer, placed.offset, index);
    } else {
        encoder.setFragmentUniformBuffer(placed.buffer, placed.offset, index);
    }
}

} // namespace

void MaterialUniformLayouts::setLayout(size_t variant, MaterialStageLayout vertex, MaterialStageLayout fragment) {
    // Growing to reach a high variant leaves the skipped slots unset, and lookups for them fall
    // back to record 0. Growth can also move the records, so a reference from layout() must not be
    // kept across this call.
    if (records_.size() <= variant) records_.resize(variant + 1);
    records_[variant] = {true, std::move(vertex), std::move(fragment)};
}

const MaterialUniformLayouts::Record& MaterialUniformLayouts::layout(size_t variant) const {
    static const Record kNone;
    if (variant < records_.size() && records_[variant].set) return records_[variant];
    return !records_.empty() ? records_[0] : kNone;
}

bool writePlainMaterialUniforms(const MaterialUniformLayouts& layouts, MaterialUniformHooks* hooks,
                                const PlainMaterialValues& values, UploadBufferPool& pool, size_t variant) {
    const auto encoder = currentRenderContext();
    // False means only that there was no current encoder.
    return encoder && writePlainMaterialUniforms(*encoder, layouts, hooks, values, pool, variant);
}

bool writeLitMaterialUniforms(const MaterialUniformLayouts& layouts, MaterialUniformHooks* hooks,
                              const LitMaterialValues& values, UploadBufferPool& pool, size_t variant) {
    const auto encoder = currentRenderContext();
    return encoder && writeLitMaterialUniforms(*encoder, layouts, hooks, values, pool, variant);
}

bool writePlainMaterialUniforms(ql3dRenderEncoder& target, const MaterialUniformLayouts& layouts,
                                MaterialUniformHooks* hooks, const PlainMaterialValues& values, UploadBufferPool& pool,
                                size_t variant) {
    ql3dRenderEncoder* encoder = &target;
    // With no texture given, whatever was bound at this index stays bound.
    if (values.texture) encoder->setFragmentTexture(values.texture, kPlainMaterialTextureIndex);
    const MaterialUniformLayouts::Record& record = layouts.layout(variant);
    for (UniformStage stage : {UniformStage::kVertex, UniformStage::kFragment}) {
        const MaterialStageLayout& layout = stage == UniformStage::kVertex ? record.vertex : record.fragment;
        uniformWriteStage(*encoder, layout, stage, hooks, false, variant, pool, 1, [&](uint8_t* block, uint64_t size) {
            const float colour[4] = {values.colour[0] * (1.0f / 255), values.colour[1] * (1.0f / 255),
                                     values.colour[2] * (1.0f / 255), values.colour[3] * (1.0f / 255)};
            // The fourth component pads the value to 16 bytes, and the fit test counts it too: an
            // emissive member with only 12 bytes left in the block is skipped.
            const float emissive[4] = {values.emissive[0] / 255.0f, values.emissive[1] / 255.0f,
                                       values.emissive[2] / 255.0f, 0.0f};
            uniformPut(block, size, layout.offsets, kPlainMatrix, values.matrix.m, 64);
            uniformPut(block, size, layout.offsets, kPlainColour, colour, sizeof colour);
            uniformPut(block, size, layout.offsets, kPlainEmissive, emissive, sizeof emissive);
            uniformPut(block, size, layout.offsets, kPlainIntA, &values.intA, 4);
            uniformPut(block, size, layout.offsets, kPlainIntB, &values.intB, 4);
        });
    }
    // True does not promise that both blocks were bound: a stage with no layout or a failed
    // allocation is passed over without a report.
    return true;
}

bool writeLitMaterialUniforms(ql3dRenderEncoder& target, const MaterialUniformLayouts& layouts,
                              MaterialUniformHooks* hooks, const LitMaterialValues& values, UploadBufferPool& pool,
                              size_t variant) {
    ql3dRenderEncoder* encoder = &target;
    const MaterialUniformLayouts::Record& record = layouts.layout(variant);
    for (UniformStage stage : {UniformStage::kVertex, UniformStage::kFragment}) {
        const MaterialStageLayout& layout = stage == UniformStage::kVertex ? record.vertex : record.fragment;
        uniformWriteStage(*encoder, layout, stage, hooks, true, variant, pool, 0, [&](uint8_t* block, uint64_t size) {
            // Our targets draw without a device transform of their own: the view-projection applies as is.
            const Matrix4 mvp = Matrix4(values.viewProjection).multiply(values.model);
            uniformPut(block, size, layout.offsets, kLitModel, values.model.m, 64);
            uniformPut(block, size, layout.offsets, kLitModelViewProjection, mvp.m, 64);
            uniformPut(block, size, layout.offsets, kLitNormal, values.normal.m, 64);
            if (kLitPalette < layout.offsets.size() && layout.offsets[kLitPalette] >= 0) {
                // Unlike its neighbours, this slot holds a matrix count, not a byte offset. With
                // 32 here and 40 bones supplied, 32 are copied; a missing or negative entry copies
                // none.
                const int32_t maxBones = kLitMaxBones < layout.offsets.size() ? layout.offsets[kLitMaxBones] : 0;
                const size_t bones = std::min(values.bones.size(), static_cast<size_t>(std::max(maxBones, 0)));
                const auto palette = static_cast<uint64_t>(layout.offsets[kLitPalette]);
                for (size_t b = 0; b < bones; ++b) {
                    const uint64_t at = palette + b * 64;
                    // Later matrices lie further on, so the first that does not fit ends the loop.
                    // With the palette at 208 in a 400-byte block, bones 0 to 2 go to 208, 272 and
                    // 336, and bone 3 at 400 stops it.
                    if (at > size || size - at < 64) break;
                    std::memcpy(block + at, values.bones[b].m, 64);
                }
            }
            uniformPut(block, size, layout.offsets, kLitVector, values.vector.data(), 16);
            const auto boneCount = static_cast<int32_t>(values.bones.size());
            uniformPut(block, size, layout.offsets, kLitBoneCount, &boneCount, 4);
            uniformPut(block, size, layout.offsets, kLitGroupA, values.groupA.data(), 12);
            uniformPut(block, size, layout.offsets, kLitGroupB, values.groupB.data(), 12);
        });
    }
    if (values.texture) encoder->setFragmentTexture(values.texture, kLitMaterialTextureIndex);
    return true;
}

// Alpha sits in the top byte, then red, green and blue, and the result is ordered red, green,
// blue, alpha. 0xFF804020 gives about 0.502, 0.251, 0.125 and 1.
std::array<float, 4> unpackMaterialColour(uint32_t packed) {
    const auto channel = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

bool writeModelMaterialUniforms(ql3dRenderEncoder& encoder, const MaterialUniformLayouts& layouts,
                                MaterialUniformHooks* hooks, const ModelMaterialValues& values, UploadBufferPool& pool,
                                size_t variant) {
    const MaterialUniformLayouts::Record& record = layouts.layout(variant);
    for (UniformStage stage : {UniformStage::kVertex, UniformStage::kFragment}) {
        const MaterialStageLayout& layout = stage == UniformStage::kVertex ? record.vertex : record.fragment;
        uniformWriteStage(encoder, layout, stage, hooks, false, variant, pool, kModelMaterialBlockIndex,
                          [&](uint8_t* block, uint64_t size) {
            // Pairs a layout slot with an index into the packed colours; the two numberings are
            // separate, so both are passed.
            const auto colour = [&](size_t which, size_t index) {
                const std::array<float, 4> c = unpackMaterialColour(values.colours[index]);
                uniformPut(block, size, layout.offsets, which, c.data(), 16);
            };
            colour(kModelColour1, 0);
            colour(kModelColour2, 1);
            // One counter is shared by all twelve row writes, so it must be set up outside the
            // loop.
            uint32_t written = 0;
            for (size_t h = 0; h < 12; ++h) {
                const size_t which = kModelFlipRow0 + h;
                // The offset is read here directly, not through uniformPut, so the list length has
                // to be checked first.
                if (which < layout.offsets.size())
                    writeFlipRow(values.rowsTopFirst, values.flipped[h], block, static_cast<uint32_t>(size), &written,
                                 layout.offsets[which]);
            }
            colour(kModelColour3, 2);
            uniformPut(block, size, layout.offsets, kModelVector1, values.vector1.data(), 16);
            colour(kModelColour4, 3);
            colour(kModelColour5, 4);
            uniformPut(block, size, layout.offsets, kModelInt1, &values.int1, 4);
            uniformPut(block, size, layout.offsets, kModelInt2, &values.int2, 4);
            uniformPut(block, size, layout.offsets, kModelVector2, values.vector2.data(), 16);
            uniformPut(block, size, layout.offsets, kModelStagePixelSize, values.stagePixelSize.data(), 8);
            uniformPut(block, size, layout.offsets, kModelFloat, &values.materialFloat, 4);
            uniformPut(block, size, layout.offsets, kModelParams, values.params.data(), 16);
            uniformPut(block, size, layout.offsets, kModelTimeSeconds, &values.timeSeconds, 4);
        });
    }
    return true;
}

} // namespace ql
