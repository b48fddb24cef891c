/*
 * Fills a model material's uniform block from values held on the material. Preparing looks the
 * members up in the program's reflection and stores their offsets, with -1 for one that is absent
 * or has the wrong type. Writing then copies each value to its stored offset and skips the missing
 * ones, so one material works with programs that declare only some of the members. The binding
 * connects the two: it prepares after its program is built and hands over the draw's matrix before
 * the base class binds.
 */
#include "models/UniformModelMaterial.h"

#include <cstring>

#include "core/Log.h"
#include "core/String.h"
#include "render/MaterialPipelines.h"
#include "render/device/GpuResource.h"

namespace ql {

namespace {

// Reflection format codes of the values looked up.
constexpr int32_t kFloat2 = 29, kFloat3 = 30, kFloat4 = 31, kFloat4x4 = 102;

const char* uniformTypeName(int32_t format) {
    switch (format) {
    case kFloat2: return "float2";
    case kFloat3: return "float3";
    case kFloat4: return "float4";
    default: return "float4x4";
    }
}

const UniformBlockInfo* materialBlockOf(const ShaderFunction* stage) {
    if (stage == nullptr) return nullptr;
    for (const UniformBlockInfo& block : stage->uniformBlocks()) {
        if (block.binding == MaterialBlock::kModelMaterial) return &block;
    }
    return nullptr;
}

// The offset of the member of that name when it has the type (and is one value); -1 otherwise, with a
// debug line when the name is there with another type.
int32_t findTypedUniform(const UniformBlockInfo* block, const char* name, int32_t format) {
    if (block == nullptr) return -1;
    for (const UniformMemberInfo& member : block->members) {
        if (member.name != name) continue;
        // Offsets are kept as signed 32-bit numbers with -1 for absent, so a larger offset is
        // refused instead of wrapping to a negative one.
        if (member.format != format || member.elementCount != 1 || member.offset > INT32_MAX) {
            debugLog(String::format("uniform model material: uniform '%s' is not a %s", name, uniformTypeName(format)));
            return -1;
        }
        return static_cast<int32_t>(member.offset);
    }
    return -1;
}

void putFloats(uint8_t* block, uint64_t size, int32_t offset, const float* values, size_t count) {
    if (block == nullptr || offset < 0) return;
    const uint64_t at = static_cast<uint64_t>(offset);
    const uint64_t length = count * sizeof(float);
    // The offset is tested first so that size - at can't wrap below zero. With a block of 64 bytes
    // and an offset of 56, three floats need 12 bytes where 8 remain, so nothing is written, not
    // even in part.
    if (at > size || length > size - at) return;
    std::memcpy(block + at, values, length);
}

} // namespace

UniformModelMaterial::UniformModelMaterial(ModelResource* resource) : ModelMaterial(resource) {}

// Can be run again for another program. The result is the number of members found, from 0 to 12,
// which tells a caller how much of the block this material can fill.
int UniformModelMaterial::prepare(const ProgramPair& program) {
    // Clears the offsets of an earlier program, which would otherwise point into the wrong places
    // of the new block.
    offsets_ = Offsets();
    const UniformBlockInfo* fragment = materialBlockOf(program.fragment.get());
    const UniformBlockInfo* vertex = materialBlockOf(program.vertex.get());
    offsets_.fragmentVector = findTypedUniform(fragment, kFragmentVectorName, kFloat4);
    offsets_.fragmentPair = findTypedUniform(fragment, kFragmentPairName, kFloat2);
    for (size_t i = 0; i < 4; ++i) {
        offsets_.colours[i] = findTypedUniform(vertex, kColourNames[i], kFloat3);
        offsets_.transformRows[i] = findTypedUniform(vertex, kTransformRowNames[i], kFloat3);
    }
    offsets_.vertexPair = findTypedUniform(vertex, kVertexPairName, kFloat2);
    if (vertex != nullptr) {
        // The matrix is found by its type, not by name: the first float4x4 in the vertex block is
        // used, so the order of members matters when there are several.
        for (const UniformMemberInfo& member : vertex->members) {
            if (member.format == kFloat4x4 && member.offset <= INT32_MAX) {
                offsets_.drawMatrix = static_cast<int32_t>(member.offset);
                break;
            }
        }
    }
    int found = 0;
    for (int32_t offset : {offsets_.colours[0], offsets_.colours[1], offsets_.colours[2], offsets_.colours[3],
                           offsets_.vertexPair, offsets_.transformRows[0], offsets_.transformRows[1],
                           offsets_.transformRows[2], offsets_.transformRows[3], offsets_.fragmentVector,
                           offsets_.fragmentPair, offsets_.drawMatrix}) {
        if (offset >= 0) ++found;
    }
    return found;
}

std::array<std::array<float, 3>, 2> UniformModelMaterial::textureTransformRows(int which) const {
    const std::array<float, 2>& offset = transformOffsets[which == 0 ? 0 : 1];
    // With the usual column-vector product the offset is subtracted first and the result scaled:
    // scale 2 and offset 0.25 in x give the first row (2, 0, -0.5).
    const Matrix4 transform = Matrix4::fromScale({transformScale[0], transformScale[1], 1.0f}) *
                              Matrix4::fromTranslation(-offset[0], -offset[1], 0.0f);
    // Column-major: row r is elements r, 4 + r and, for the translation, 12 + r.
    return {{{transform.m[0], transform.m[4], transform.m[12]}, {transform.m[1], transform.m[5], transform.m[13]}}};
}

void UniformModelMaterial::writeUniformValues(int pass, uint8_t* block, uint64_t size) const {
    // The writers share one block but belong to different passes; a call for another pass leaves
    // the bytes as they are.
    if (pass != kValuesPass) return;
    for (size_t i = 0; i < 4; ++i) putFloats(block, size, offsets_.colours[i], colourValues[i].data(), 3);
    putFloats(block, size, offsets_.vertexPair, vertexPair.data(), 2);
    for (int t = 0; t < 2; ++t) {
        const auto rows = textureTransformRows(t);
        // Two rows for each texture: the first uses row slots 0 and 1, the second 2 and 3.
        putFloats(block, size, offsets_.transformRows[static_cast<size_t>(2 * t)], rows[0].data(), 3);
        putFloats(block, size, offsets_.transformRows[static_cast<size_t>(2 * t + 1)], rows[1].data(), 3);
    }
}

void UniformModelMaterial::writeUniformExtras(int pass, uint8_t* block, uint64_t size) const {
    if (pass != kValuesPass) return;
    putFloats(block, size, offsets_.fragmentVector, fragmentVector.data(), 4);
    putFloats(block, size, offsets_.fragmentPair, fragmentPair.data(), 2);
}

void UniformModelMaterial::writeDrawMatrix(int pass, uint8_t* block, uint64_t size, const Matrix4& drawMatrix) const {
    if (pass != kMatrixPass) return;
    putFloats(block, size, offsets_.drawMatrix, drawMatrix.m, 16);
}

// The vertex stage gets the values and the matrix, the other stage just the extras. The matrix is
// the one stored last by setDrawMatrix, so that has to be called before the write. The counters
// rise per call, even when no member was found.
void UniformModelMaterial::write(UniformStage stage, uint8_t* block, uint64_t size, bool lit) {
    (void)lit;
    if (stage == UniformStage::kVertex) {
        writeUniformValues(kValuesPass, block, size);
        writeDrawMatrix(kMatrixPass, block, size, drawMatrix_);
        ++valueWrites_;
    } else {
        writeUniformExtras(kValuesPass, block, size);
        ++extraWrites_;
    }
}

bool UniformMaterialBinding::build(const std::string& programPath, ModelMaterial& material) {
    // The base build comes first because preparing reads the reflection of the programs it makes.
    // The result is the base's alone; the number of members found doesn't affect it.
    const bool built = ModelMaterialBinding::build(programPath, material);
    if (auto* uniform = dynamic_cast<UniformModelMaterial*>(&material)) {
        const ProgramSet& set = firstProgramSet();
        if (set.programs) uniform->prepare(*set.programs);
    }
    return built;
}

void UniformMaterialBinding::bindParams(const DrawParams* params, UploadBufferPool& pool,
                                        const PipelineParams& pipelineParams, ql3dRenderEncoder& encoder) {
    if (auto* uniform = dynamic_cast<UniformModelMaterial*>(const_cast<ModelMaterial*>(material()))) {
        Matrix4 matrix;
        // Only parameters exactly as long as a matrix are read as one. Others, such as the 8 bytes
        // of a skin record, leave the matrix as default-constructed.
        if (params != nullptr && params->bytes().size() == sizeof matrix.m)
            std::memcpy(matrix.m, params->bytes().data(), sizeof matrix.m);
        // Stored before the base binding runs, so a write made during it copies this draw's matrix
        // and not that of the draw before.
        uniform->setDrawMatrix(matrix);
    }
    ModelMaterialBinding::bindParams(params, pool, pipelineParams, encoder);
}

} // namespace ql
