#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "models/UniformModelMaterial.h"
#include "render/MaterialPipelines.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr int32_t kF2 = 29, kF3 = 30, kF4 = 31, kF4x4 = 102;

// A program pair on the null device whose stages carry the given blocks.
std::shared_ptr<ProgramPair> programWith(std::vector<UniformBlockInfo> vertex, std::vector<UniformBlockInfo> fragment) {
    auto device = std::make_shared<NullContext>();
    auto pair = std::make_shared<ProgramPair>();
    pair->vertex = device->createShaderFunction("uniform_test_vert");
    pair->fragment = device->createShaderFunction("uniform_test_frag");
    pair->vertex->setReflection(std::move(vertex), 0, nullptr, {}, {}, {}, {});
    pair->fragment->setReflection(std::move(fragment), 0, nullptr, {}, {}, {}, {});
    return pair;
}

std::vector<float> floatsAt(const std::vector<uint8_t>& block, size_t offset, size_t count) {
    std::vector<float> out(count);
    std::memcpy(out.data(), block.data() + offset, count * sizeof(float));
    return out;
}

// Offsets come from the model-material block of each stage, by name and type: a uniform of another type,
// one in another block and one not declared stay -1; the matrix is the block's first 4x4.
TEST(UniformModelMaterial, PrepareTakesOffsetsByNameAndTypeFromTheMaterialBlocks) {
    const auto program = programWith(
        {{"Other", 1, 64, {{kF3, 1, 0, "colourValue2"}}},
         {"Material", MaterialBlock::kModelMaterial, 256,
          {{kF3, 1, 16, "colourValue0"},
           {kF4, 1, 32, "colourValue1"}, // a 4-float where a 3-float is wanted
           {kF3, 1, 48, "transform1Row1"},
           {kF2, 1, 64, "vertexPair"},
           {kF4x4, 1, 80, "anyMatrix"},
           {kF4x4, 1, 144, "laterMatrix"}}}},
        {{"Material", MaterialBlock::kModelMaterial, 32, {{kF4, 1, 0, "fragmentVector"}, {kF3, 1, 16, "fragmentPair"}}}});
    UniformModelMaterial material;
    EXPECT_EQ(material.offsets().drawMatrix, -1); // all -1 when made
    EXPECT_EQ(material.prepare(*program), 5);
    const UniformModelMaterial::Offsets& o = material.offsets();
    EXPECT_EQ(o.colours[0], 16);
    EXPECT_EQ(o.colours[1], -1);
    EXPECT_EQ(o.colours[2], -1); // declared in another block
    EXPECT_EQ(o.colours[3], -1);
    EXPECT_EQ(o.transformRows[0], -1);
    EXPECT_EQ(o.transformRows[3], 48);
    EXPECT_EQ(o.vertexPair, 64);
    EXPECT_EQ(o.drawMatrix, 80);
    EXPECT_EQ(o.fragmentVector, 0);
    EXPECT_EQ(o.fragmentPair, -1);

    // Preparing for a program without the blocks forgets the old offsets.
    EXPECT_EQ(material.prepare(*programWith({}, {})), 0);
    EXPECT_EQ(material.offsets().colours[0], -1);
    EXPECT_EQ(material.offsets().drawMatrix, -1);
}

// Each texture transform is scale x translation(-offset): row 0 (sx, 0, -ox sx), row 1 (0, sy, -oy sy).
TEST(UniformModelMaterial, TextureTransformsScaleAfterMovingByTheirOffsets) {
    UniformModelMaterial material;
    material.transformScale = {0.5f, 0.25f};
    material.transformOffsets[0] = {4.0f, 8.0f};
    material.transformOffsets[1] = {-2.0f, 0.0f};
    const auto first = material.textureTransformRows(0);
    const auto second = material.textureTransformRows(1);
    EXPECT_EQ(first[0], (std::array<float, 3>{0.5f, 0.0f, -2.0f}));
    EXPECT_EQ(first[1], (std::array<float, 3>{0.0f, 0.25f, -2.0f}));
    EXPECT_EQ(second[0], (std::array<float, 3>{0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(second[1], (std::array<float, 3>{0.0f, 0.25f, 0.0f}));
}

// Every value declared, in the card quad program's layout, and set to values of its own.
void prepareWithEverything(UniformModelMaterial& material) {
    material.prepare(*programWith(
        {{"Material", MaterialBlock::kModelMaterial, 208,
          {{kF4x4, 1, 0, "drawMatrix"}, {kF3, 1, 64, "colourValue0"}, {kF3, 1, 80, "colourValue1"},
           {kF3, 1, 96, "colourValue2"}, {kF3, 1, 112, "colourValue3"}, {kF3, 1, 128, "transform0Row0"},
           {kF3, 1, 144, "transform0Row1"}, {kF3, 1, 160, "transform1Row0"}, {kF3, 1, 176, "transform1Row1"},
           {kF2, 1, 192, "vertexPair"}}}},
        {{"Material", MaterialBlock::kModelMaterial, 32, {{kF4, 1, 0, "fragmentVector"}, {kF2, 1, 16, "fragmentPair"}}}}));
    material.colourValues = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    material.vertexPair = {320, 240};
    material.transformScale = {0.5f, 0.5f};
    material.transformOffsets = {{{2, 4}, {6, 8}}};
    material.fragmentVector = {0.1f, 0.2f, 0.3f, 0.4f};
    material.fragmentPair = {0.25f, 0.75f};
}

// Each writer writes in its own pass only: the values and the extras in pass 2, the matrix in pass 0.
TEST(UniformModelMaterial, EachWriterWritesInItsOwnPassOnly) {
    UniformModelMaterial material;
    prepareWithEverything(material);
    const Matrix4 matrix = Matrix4::fromTranslation(1, 2, 3);
    for (int pass : {0, 1, 2, 3}) {
        SCOPED_TRACE(pass);
        std::vector<uint8_t> vertex(208, 0), fragment(32, 0);
        material.writeUniformValues(pass, vertex.data(), vertex.size());
        material.writeDrawMatrix(pass, vertex.data(), vertex.size(), matrix);
        material.writeUniformExtras(pass, fragment.data(), fragment.size());
        const std::vector<float> zeros3(3, 0.0f);
        EXPECT_EQ(floatsAt(vertex, 64, 3), pass == 2 ? (std::vector<float>{1, 2, 3}) : zeros3);
        EXPECT_EQ(floatsAt(vertex, 112, 3), pass == 2 ? (std::vector<float>{10, 11, 12}) : zeros3);
        EXPECT_EQ(floatsAt(vertex, 128, 3), pass == 2 ? (std::vector<float>{0.5f, 0, -1}) : zeros3);
        EXPECT_EQ(floatsAt(vertex, 176, 3), pass == 2 ? (std::vector<float>{0, 0.5f, -4}) : zeros3);
        EXPECT_EQ(floatsAt(vertex, 192, 2), pass == 2 ? (std::vector<float>{320, 240}) : std::vector<float>(2, 0.0f));
        EXPECT_EQ(floatsAt(vertex, 48, 3), pass == 0 ? (std::vector<float>{1, 2, 3}) : zeros3); // the translation
        EXPECT_EQ(floatsAt(fragment, 0, 4),
                  pass == 2 ? (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}) : std::vector<float>(4, 0.0f));
        EXPECT_EQ(floatsAt(fragment, 16, 2), pass == 2 ? (std::vector<float>{0.25f, 0.75f}) : std::vector<float>(2, 0.0f));
    }
}

// A block smaller than the reflection says takes only the values that fit whole; a null block takes none.
TEST(UniformModelMaterial, ValuesThatDoNotFitTheBlockAreNotWritten) {
    UniformModelMaterial material;
    prepareWithEverything(material);
    struct Case {
        uint64_t size;
        bool rowWritten; // transform0Row0 at 128..140
    };
    for (const Case c : {Case{140, true}, Case{139, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> block(208, 0xAB);
        material.writeUniformValues(UniformModelMaterial::kValuesPass, block.data(), c.size);
        EXPECT_EQ(floatsAt(block, 112, 3), (std::vector<float>{10, 11, 12}));
        if (c.rowWritten) {
            EXPECT_EQ(floatsAt(block, 128, 3), (std::vector<float>{0.5f, 0, -1}));
        } else {
            EXPECT_EQ(block[128], 0xAB);
            EXPECT_EQ(block[139], 0xAB);
        }
        EXPECT_EQ(block[192], 0xAB); // vertexPair lies past both sizes
    }
    std::vector<uint8_t> block(64, 0xAB);
    material.writeDrawMatrix(UniformModelMaterial::kMatrixPass, block.data(), 63, Matrix4());
    EXPECT_EQ(block[0], 0xAB);
    material.writeUniformValues(UniformModelMaterial::kValuesPass, nullptr, 208);
    material.writeUniformExtras(UniformModelMaterial::kValuesPass, nullptr, 32);
}

} // namespace
} // namespace ql
