#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"

// The per-draw uniform blocks of model materials: one block per shader stage whose layout (the byte offset
// of each value, -1 when the shader does not declare it, and the block size) comes from the program's
// reflection, per program variant. Plain materials write a matrix, colours and two ints; lit, skinned
// materials their matrices, the bone palette and the lighting values. Material hooks may add values of
// their own before a block is bound.

namespace ql {

class GpuTexture;
class UploadBufferPool;
class ql3dRenderEncoder;

// One stage's layout: offsets of the values in the writer's order, then the block size (0: no block).
struct MaterialStageLayout {
    std::vector<int32_t> offsets;
    uint64_t size = 0;
};

// Per program variant; a variant without a layout of its own (none set) uses variant 0's.
class MaterialUniformLayouts {
public:
    struct Record {
        bool set = false;
        MaterialStageLayout vertex, fragment;
    };
    void setLayout(size_t variant, MaterialStageLayout vertex, MaterialStageLayout fragment);
    const Record& layout(size_t variant) const;

private:
    std::vector<Record> records_;
};

// Offsets of a plain layout, in order: matrix, colour, emissive, int A, int B.
enum PlainUniform : size_t { kPlainMatrix, kPlainColour, kPlainEmissive, kPlainIntA, kPlainIntB, kPlainCount };
// Offsets of a lit layout, in order; kLitMaxBones holds the maximum bone count, not an offset.
enum LitUniform : size_t {
    kLitModel, kLitModelViewProjection, kLitNormal, kLitPalette, kLitMaxBones, kLitVector, kLitBoneCount,
    kLitGroupA, kLitGroupB, kLitCount
};

struct PlainMaterialValues {
    Matrix4 matrix;
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    std::array<uint8_t, 3> emissive{0, 0, 0};
    int32_t intA = 0, intB = 0;
    std::shared_ptr<GpuTexture> texture;
};

struct LitMaterialValues {
    Matrix4 model, viewProjection, normal;
    std::vector<Matrix4> bones;
    std::array<float, 4> vector{0, 0, 0, 0};
    std::array<int32_t, 3> groupA{0, 0, 0};
    std::array<float, 3> groupB{0, 0, 0};
    std::shared_ptr<GpuTexture> texture;
};

// Offsets of a model-material layout, in order (the flip rows of texture holders 0..11, then the
// material's parameter vector and the game clock's seconds).
enum ModelMaterialUniform : size_t {
    kModelColour1, kModelColour2, kModelColour3, kModelVector1, kModelColour4, kModelColour5, kModelInt1,
    kModelInt3, kModelInt4, kModelInt2, kModelVector2, kModelStagePixelSize, kModelFloat, kModelFlipRow0,
    kModelParams = kModelFlipRow0 + 12, kModelTimeSeconds, kModelUniformCount
};

struct ModelMaterialValues {
    // Packed colours 1..5: byte 0 blue, 1 green, 2 red, 3 alpha (0xAARRGGBB), written as red, green, blue,
    // alpha floats of byte / 255.
    std::array<uint32_t, 5> colours{};
    std::array<float, 4> vector1{0, 0, 0, 0}, vector2{0, 0, 0, 0};
    int32_t int1 = 0, int2 = 0;
    std::array<float, 2> stagePixelSize{0, 0};
    float materialFloat = 0;
    std::array<bool, 12> flipped{}; // texture holder i's rows need flipping
    int rowsTopFirst = 0;           // 1 when the device stores texture rows top first
    std::array<float, 4> params{0, 0, 0, 0}; // the material's parameter vector
    float timeSeconds = 0;                   // the game clock's seconds at the draw
};
std::array<float, 4> unpackMaterialColour(uint32_t packed);

enum class UniformStage { kVertex, kFragment };

// What a material adds to its blocks.
class MaterialUniformHooks {
public:
    virtual ~MaterialUniformHooks() = default;
    virtual void prepare(UniformStage stage) { (void)stage; }
    virtual void write(UniformStage stage, uint8_t* block, uint64_t size, bool lit) {
        (void)stage; (void)block; (void)size; (void)lit;
    }
    // The two extra writes of variant 0.
    virtual void writeExtra(UniformStage stage, int which, uint8_t* block, uint64_t size) {
        (void)stage; (void)which; (void)block; (void)size;
    }
};

// Both write into the pool and bind on the current render context; false without one. The plain blocks
// bind at uniform index 1, the lit ones at index 0; a stage of size 0 writes and binds nothing.
bool writePlainMaterialUniforms(const MaterialUniformLayouts& layouts, MaterialUniformHooks* hooks,
                                const PlainMaterialValues& values, UploadBufferPool& pool, size_t variant);
bool writeLitMaterialUniforms(const MaterialUniformLayouts& layouts, MaterialUniformHooks* hooks,
                              const LitMaterialValues& values, UploadBufferPool& pool, size_t variant);
// The same on a given encoder.
bool writePlainMaterialUniforms(ql3dRenderEncoder& encoder, const MaterialUniformLayouts& layouts,
                                MaterialUniformHooks* hooks, const PlainMaterialValues& values, UploadBufferPool& pool,
                                size_t variant);
bool writeLitMaterialUniforms(ql3dRenderEncoder& encoder, const MaterialUniformLayouts& layouts,
                              MaterialUniformHooks* hooks, const LitMaterialValues& values, UploadBufferPool& pool,
                              size_t variant);
// Model-material blocks, bound at uniform index 2 of each stage that declares one.
bool writeModelMaterialUniforms(ql3dRenderEncoder& encoder, const MaterialUniformLayouts& layouts,
                                MaterialUniformHooks* hooks, const ModelMaterialValues& values, UploadBufferPool& pool,
                                size_t variant);
constexpr uint32_t kModelMaterialBlockIndex = 2;
// The texture index the lit materials sample their texture at.
constexpr uint32_t kLitMaterialTextureIndex = 12;
// The texture index a plain material's texture is bound at.
constexpr uint32_t kPlainMaterialTextureIndex = 5;

} // namespace ql
