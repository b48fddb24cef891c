#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Matrix4.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"

// A model material that writes values of its own into its program's uniform blocks: four 3-float values
// and a 2-float value, two texture transforms (a 2-D scale shared by both and an offset each) for the
// vertex stage, a 4-float and a 2-float value for the fragment stage, and the draw's matrix. The offsets
// come from the program's reflection by uniform name and type (-1: the program does not declare it, or
// declares it with another type). The model cards draw their quads with it: the quad's corners, the
// viewport size and the atlas mapping of the card's picture are its values.

namespace ql {

struct ProgramPair;

class UniformModelMaterial : public ModelMaterial {
public:
    // The uniform writer's passes: the material block (the values, the transforms and the extras) and
    // the draw's matrix.
    static constexpr int kValuesPass = 2;
    static constexpr int kMatrixPass = 0;

    // Uniform names, looked up in the model-material block (binding 2) of each stage.
    static constexpr const char* kColourNames[4] = {"colourValue0", "colourValue1", "colourValue2", "colourValue3"};
    static constexpr const char* kTransformRowNames[4] = {"transform0Row0", "transform0Row1", "transform1Row0",
                                                          "transform1Row1"};
    static constexpr const char* kVertexPairName = "vertexPair";
    static constexpr const char* kFragmentVectorName = "fragmentVector";
    static constexpr const char* kFragmentPairName = "fragmentPair";

    explicit UniformModelMaterial(ModelResource* resource = nullptr);

    // The values the writers write.
    std::array<std::array<float, 3>, 4> colourValues{};
    std::array<float, 2> vertexPair{0.0f, 0.0f};
    std::array<float, 2> transformScale{1.0f, 1.0f};
    std::array<std::array<float, 2>, 2> transformOffsets{};
    std::array<float, 4> fragmentVector{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 2> fragmentPair{0.0f, 0.0f};

    // Byte offsets in their stage's block; -1 until prepare finds them.
    struct Offsets {
        std::array<int32_t, 4> colours{-1, -1, -1, -1};
        int32_t vertexPair = -1;
        std::array<int32_t, 4> transformRows{-1, -1, -1, -1}; // transform 0 rows 0, 1; transform 1 rows 0, 1
        int32_t fragmentVector = -1;
        int32_t fragmentPair = -1;
        int32_t drawMatrix = -1; // the first 4x4 matrix of the vertex stage's block
    };
    const Offsets& offsets() const { return offsets_; }

    // Looks up the offsets in the program's reflection (every one -1 first). A uniform found by name with
    // another type stays -1 and a debug line names it with the type expected. The count found.
    int prepare(const ProgramPair& program);
    using ModelMaterial::prepare;

    // Transform i (0 or 1): scale(transformScale) x translation(-transformOffsets[i]), as its two rows
    // (x, y and translation of rows 0 and 1).
    std::array<std::array<float, 3>, 2> textureTransformRows(int which) const;

    // Pass 2 only: the colour values, the vertex pair and the two transforms' rows where their offsets are
    // 0 or more and fit the block.
    void writeUniformValues(int pass, uint8_t* block, uint64_t size) const;
    // Pass 2 only: the fragment vector and the fragment pair.
    void writeUniformExtras(int pass, uint8_t* block, uint64_t size) const;
    // Pass 0 only: the draw's matrix at its offset.
    void writeDrawMatrix(int pass, uint8_t* block, uint64_t size, const Matrix4& drawMatrix) const;

    // The uniform block hook: the vertex stage's block takes the values and the draw's matrix (the one
    // the binding handed over for the draw), the fragment stage's the extras.
    void write(UniformStage stage, uint8_t* block, uint64_t size, bool lit) override;
    void setDrawMatrix(const Matrix4& matrix) { drawMatrix_ = matrix; }

    // Blocks that received the material's values (vertex) and extras (fragment).
    uint64_t valueWrites() const { return valueWrites_; }
    uint64_t extraWrites() const { return extraWrites_; }

private:
    Offsets offsets_;
    Matrix4 drawMatrix_;
    uint64_t valueWrites_ = 0;
    uint64_t extraWrites_ = 0;
};

// The binding of a uniform model material: after its programs are built the material prepares its offsets
// from variant 0's reflection, and at each draw the draw item's matrix reaches the material before the
// blocks are written.
class UniformMaterialBinding : public ModelMaterialBinding {
public:
    using ModelMaterialBinding::ModelMaterialBinding;
    bool build(const std::string& programPath, ModelMaterial& material) override;
    void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                    ql3dRenderEncoder& encoder) override;
};

} // namespace ql
