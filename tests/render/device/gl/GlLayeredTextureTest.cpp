/*
 * Fills array, 3D and cube textures with known byte patterns and compares every layer or face byte
 * for byte after reading it back through a temporary framebuffer. The patterns differ from layer
 * to layer, so data that lands in the wrong place shows up as a mismatch. Array and 3D textures
 * share one test body, run once per type, since they differ mainly in the field that holds the
 * layer count and in how a copy names its first layer. Direct GL calls go through runOnGlThread,
 * and refused uploads are checked by the number of errors they report.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"

// Array and 3D textures: every layer of level 0 from the initial data, regions into one layer, read back
// layer by layer through a framebuffer.

namespace ql {
namespace {

// Returns level 0 of one layer as tightly packed RGBA, in GL's row order, which is the order of
// the upload; no rows are flipped before the comparison.
std::vector<uint8_t> readLayer(GlContext& device, const GlTexture& texture, uint32_t layer, uint32_t width,
                               uint32_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    // The lambda writes into a local vector by reference, so the work has to be finished when this
    // call returns.
    device.runOnGlThread([&] {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // This entry point takes an array layer or a plane of a 3D texture alike, which lets one
        // helper read both types.
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.name(), 0, static_cast<GLint>(layer));
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    });
    return pixels;
}

TEST(GlLayeredTextureTest, LayersUploadWholeAndByRegion) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 2, kLayers = 3;
    constexpr size_t kLayerBytes = kSide * kSide * 4;
    std::vector<uint8_t> texels(kLayerBytes * kLayers);
    // 5 is odd, so the 48 bytes are all different: layer 0 starts with 3, layer 1 with 5 * 16 + 3
    // = 83. A swapped layer, row or channel cannot go unnoticed.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(5 * i + 3);
    const uint8_t region[4] = {200, 201, 202, 203};
    for (const uint32_t type : {3u, 7u}) { // array, 3D
        SCOPED_TRACE(type == 3 ? "array" : "3D");
        TextureDesc desc;
        desc.type = type;
        desc.width = desc.height = kSide;
        (type == 3 ? desc.arrayLength : desc.depth) = kLayers;
        MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
        std::memcpy(data.data(), texels.data(), texels.size());
        // Pitch 0 stands for tight rows here: the 48 bytes hold exactly three layers of two 8-byte
        // rows.
        auto made = device->createTextureWithData(desc, data, 0);
        ASSERT_TRUE(made);
        auto* texture = static_cast<GlTexture*>(made.get());
        EXPECT_EQ(texture->layerCount(), kLayers);
        // Each starts as the opposite of what is expected, so an upload that did not run fails the
        // checks too.
        bool inLayer = false, pastLayers = true;
        EXPECT_EQ(test::errorsDuring([&] {
                      device->runOnGlThread([&] {
                          inLayer = texture->uploadRegion(0, 2, 1, 0, 1, 1, region, sizeof region, 4);
                          // Layers run from 0 to 2, so index 3 is the first one out of range; it
                          // accounts for the single error expected.
                          pastLayers = texture->uploadRegion(0, kLayers, 0, 0, 1, 1, region, sizeof region, 4);
                      });
                  }),
                  1);
        EXPECT_TRUE(inLayer);
        EXPECT_FALSE(pastLayers);
        for (uint32_t layer = 0; layer < kLayers; ++layer) {
            std::vector<uint8_t> want(texels.begin() + layer * kLayerBytes, texels.begin() + (layer + 1) * kLayerBytes);
            // The region went to x 1, y 0 of layer 2, which is byte offset 4 there; the other
            // texels keep their initial data.
            if (layer == 2) std::memcpy(want.data() + 4, region, 4);
            EXPECT_EQ(readLayer(*device, *texture, layer, kSide, kSide), want) << "layer " << layer;
        }

        // One byte short of the last layer: refused with one report. ETC2 makes arrays (compressed layers are
        // tested with the compressed textures) but no 3D textures: refused with one report.
        MappedBuffer shorter = MappedBuffer::createAnonymous(texels.size() - 1);
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(device->createTextureWithData(desc, shorter, 0)); }), 1);
        desc.pixelFormat = 180; // ETC2 RGB8
        std::shared_ptr<GpuTexture> compressed;
        EXPECT_EQ(test::errorsDuring([&] { compressed = device->createTextureWithData(desc, MappedBuffer(), 0); }),
                  type == 3 ? 0 : 1);
        EXPECT_EQ(compressed != nullptr, type == 3);
    }
    device->shutdown();
}

// A blit copy of `depth` images lands one image per layer (array) or depth plane (3D texture), from its
// slice (array) or originZ (3D) on; the images are bytesPerRow x height apart in the buffer.
TEST(GlLayeredTextureTest, BlitCopiesFillConsecutiveLayersFromTheSliceOrPlane) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 2, kLayers = 4;
    constexpr size_t kLayerBytes = kSide * kSide * 4;
    std::vector<uint8_t> images(kLayerBytes * 2);
    // The values run from 1 to 218 without a repeat and without a 0, so a copied byte cannot be
    // mistaken for the zeros the texture starts with.
    for (size_t i = 0; i < images.size(); ++i) images[i] = static_cast<uint8_t>(7 * i + 1);
    for (const uint32_t type : {3u, 7u}) {
        SCOPED_TRACE(type == 3 ? "array" : "3D");
        TextureDesc desc;
        desc.type = type;
        desc.width = desc.height = kSide;
        (type == 3 ? desc.arrayLength : desc.depth) = kLayers;
        MappedBuffer zeros = MappedBuffer::createAnonymous(kLayerBytes * kLayers);
        auto made = device->createTextureWithData(desc, zeros, 0);
        ASSERT_TRUE(made);
        MappedBuffer bytes = MappedBuffer::createAnonymous(images.size());
        std::memcpy(bytes.data(), images.data(), images.size());
        auto source = device->createBufferWithData(bytes, 0, 0);
        ASSERT_TRUE(source);
        auto commands = device->mainCommandQueue()->commandBuffer();
        // The copy below gets 8 bytes a row and 2 rows, so the second image starts at byte 16 of
        // the buffer and lands one layer after the first.
        auto blit = commands->blitEncoder();
        // Layers 1 and 2: slice 1 of the array, plane 1 of the 3D texture.
        blit->copyBufferToTexture(source, 0, kSide * 4, made, 0, 0, 0, kSide, kSide, type == 3 ? 1 : 0, 2,
                                  type == 3 ? 0 : 1);
        blit->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        const auto& texture = static_cast<const GlTexture&>(*made);
        for (uint32_t layer = 0; layer < kLayers; ++layer) {
            std::vector<uint8_t> want(kLayerBytes, 0);
            // Layer 1 takes image 0 and layer 2 takes image 1. Layers 0 and 3 must still be zero,
            // which shows that the copy neither starts early nor runs on.
            if (layer == 1 || layer == 2) {
                want.assign(images.begin() + (layer - 1) * kLayerBytes, images.begin() + layer * kLayerBytes);
            }
            EXPECT_EQ(readLayer(*device, texture, layer, kSide, kSide), want) << "layer " << layer;
        }
    }
    device->shutdown();
}

// A cube texture takes its six faces from the initial data, one face after the other; data for fewer faces
// is refused, and at OpenGL ES 3 the further levels are made from level 0.
TEST(GlLayeredTextureTest, CubeFacesComeFromTheInitialData) {
    for (const int api : {GraphicsApi::kGles3, GraphicsApi::kGles2}) {
        SCOPED_TRACE(api == GraphicsApi::kGles3 ? "OpenGL ES 3" : "OpenGL ES 2");
        auto device = test::makeGlDevice(api);
        QL_REQUIRE_GL(device);
        constexpr uint32_t kSide = 2;
        constexpr size_t kFaceBytes = kSide * kSide * 4;
        std::vector<uint8_t> texels(kFaceBytes * 6);
        // One value for a whole face: 10, 50, 90, 130, 170 and 210 for faces 0 to 5.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(40 * (i / kFaceBytes) + 10);
        TextureDesc desc;
        desc.type = 5;
        desc.width = desc.height = kSide;
        desc.mipLevels = 2;
        MappedBuffer short5 = MappedBuffer::createAnonymous(kFaceBytes * 5);
        // 80 bytes where six faces need 96.
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(device->createTextureWithData(desc, short5, 0), nullptr); }), 1);
        MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
        std::memcpy(data.data(), texels.data(), texels.size());
        auto made = device->createTextureWithData(desc, data, 0);
        ASSERT_TRUE(made);
        const auto* texture = static_cast<const GlTexture*>(made.get());
        // Reads one face at one level; the cube face targets are consecutive values, so the face
        // number is added to the first.
        const auto readFace = [&](uint32_t face, int level, uint32_t side) {
            std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 0);
            device->runOnGlThread([&] {
                GLuint framebuffer = 0;
                glGenFramebuffers(1, &framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                                       texture->name(), level);
                EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
                glReadPixels(0, 0, static_cast<GLsizei>(side), static_cast<GLsizei>(side), GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels.data());
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glDeleteFramebuffers(1, &framebuffer);
            });
            return pixels;
        };
        for (uint32_t face = 0; face < 6; ++face) {
            EXPECT_EQ(readFace(face, 0, kSide), std::vector<uint8_t>(kFaceBytes, static_cast<uint8_t>(40 * face + 10)))
                << "face " << face;
        }
        // OpenGL ES 2 can attach level 0 alone to a framebuffer, so level 1 is read at level 3 of
        // the API. Averaging a face of one value keeps it: 40 * 4 + 10 = 170.
        if (api == GraphicsApi::kGles3) {
            EXPECT_EQ(readFace(4, 1, 1), std::vector<uint8_t>(4, 170)) << "level 1 of face 4";
        }
        // The texture goes while its device is still running; the next round makes a new device.
        made.reset();
        device->shutdown();
    }
}

} // namespace
} // namespace ql
