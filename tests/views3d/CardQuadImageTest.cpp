#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "models/UniformModelMaterial.h"
#include "render/DrawList.h"
#include "render/ImagePixels.h"
#include "render/Mesh.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/SceneDrawLists.h"
#include "views3d/ModelCards.h"

namespace ql {
namespace {

// A stand-in for the card atlas: four texels across, two red then two blue, so each probe below reads
// between two texels of one colour whatever the filter.
std::shared_ptr<GpuTexture> twoColourAtlas(const std::shared_ptr<GlContext>& device) {
    MappedBuffer pixels = MappedBuffer::createAnonymous(16);
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    for (int i = 0; i < 4; ++i) std::memcpy(pixels.data() + 4 * i, i < 2 ? red : blue, 4);
    return makeTextureWithPixels(device, pixels, 4, 1, 16, PixelFormat::kRgba8, 2, 0, 1, 1, 1, 1);
}

// The card's view's one part drawn with the draw matrix (the identity unless given) over a cleared 16 x 16
// frame.
std::pair<uint32_t, test::RgbaImage> drawCard(const std::shared_ptr<GlContext>& device, BackdropQuad& card,
                                              const Matrix4& drawMatrix = Matrix4()) {
    const DrawListPart& part = card.view->drawList.parts.at(0);
    std::vector<uint8_t> matrix(sizeof drawMatrix.m);
    std::memcpy(matrix.data(), drawMatrix.m, sizeof drawMatrix.m);
    ByteDrawParams params(matrix);
    DrawList list(device);
    DrawItem item;
    item.mesh = part.mesh.get();
    item.material = part.materials.at(0);
    item.params = &params;
    list.items().push_back(item);
    return test::drawIntoClearedFrame(*device, 16, [&](ql3dRenderEncoder& encoder) {
        DrawPassDesc noCull;
        noCull.cullFaces = false;
        list.beginPass(noCull);
        list.depthStencilKey().depthTest = false;
        return list.submit(encoder);
    });
}

// The card quad is drawn from its material's uniforms alone: the corners place it (the left half of the
// frame), the viewport size and the first texture transform map its pixels into the atlas, the fragment
// vector adds its colour and fades the card. Moving the transform's offset moves the picture; moving the corners moves the quad.
TEST(CardQuadImage, TheCardMaterialsUniformsPlaceAndColourTheQuad) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    CardBatch batch(0, device);
    ASSERT_NE(batch.quadMesh(), nullptr);
    BackdropQuad card(nullptr, String("model_card_plain"), batch);
    ASSERT_EQ(card.view->drawList.parts.size(), 1u);
    ASSERT_NE(card.quadBinding, nullptr);
    EXPECT_EQ(card.view->drawList.parts[0].materials.at(0), card.quadBinding.get());
    const UniformModelMaterial::Offsets& found = card.material->offsets();
    EXPECT_GE(found.drawMatrix, 0);
    EXPECT_GE(found.transformRows[1], 0);
    EXPECT_GE(found.fragmentVector, 0);
    card.material->textureHolders[0].texture = twoColourAtlas(device);

    struct Case {
        const char* what;
        float right;   // the quad's right edge in clip x (its left edge is -1)
        float offsetX; // the first transform's offset
        std::array<float, 4> vector;
        std::array<int, 4> at2, at6, at12; // pixels (2, 8), (6, 8), (12, 8)
    };
    const Case cases[] = {
        {"left half, whole picture", 0.0f, 0.0f, {0, 0, 0, 1}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}},
        {"picture moved by the offset", 0.0f, 4.0f, {0, 0, 0, 1}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}},
        {"green added", 0.0f, 0.0f, {0, 1, 0, 1}, {255, 255, 0, 255}, {0, 255, 255, 255}, {0, 0, 0, 255}},
        {"faded to half", 0.0f, 0.0f, {0, 0, 0, 0.5f}, {128, 0, 0, 255}, {0, 0, 128, 255}, {0, 0, 0, 255}},
        {"whole frame", 1.0f, 0.0f, {0, 0, 0, 1}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UniformModelMaterial& m = *card.material;
        m.colourValues = {{{-1, -1, 0}, {c.right, -1, 0}, {c.right, 1, 0}, {-1, 1, 0}}};
        m.vertexPair = {16, 16};
        // Eight pixels across the whole picture, from the offset on.
        m.transformScale = {1.0f / 8.0f, 1.0f / 16.0f};
        m.transformOffsets[0] = {c.offsetX, 0.0f};
        m.fragmentVector = c.vector;
        const uint64_t writes = m.valueWrites();
        const auto [submitted, image] = drawCard(device, card);
        EXPECT_EQ(submitted, 1u);
        EXPECT_GT(m.valueWrites(), writes);
        test::expectPixel(image, 2, 8, c.at2);
        test::expectPixel(image, 6, 8, c.at6);
        test::expectPixel(image, 12, 8, c.at12);
    }
    // The draw item's matrix places the corners: moved one half frame right, the quad covers the right half,
    // which the picture fills from its offset of 8 pixels on.
    card.material->colourValues = {{{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}}};
    card.material->transformOffsets[0] = {8.0f, 0.0f};
    card.material->fragmentVector = {0, 0, 0, 1};
    const auto [submitted, moved] = drawCard(device, card, Matrix4::fromTranslation(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(submitted, 1u);
    test::expectPixel(moved, 6, 8, {0, 0, 0, 255});
    test::expectPixel(moved, 10, 8, {255, 0, 0, 255});
    test::expectPixel(moved, 14, 8, {0, 0, 255, 255});
    card.material->textureHolders[0].texture.reset();
    card.destroy();
    device->shutdown();
}

} // namespace
} // namespace ql
