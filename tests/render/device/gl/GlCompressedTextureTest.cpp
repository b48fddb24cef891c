#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "SoftwareEtc.h"

// ETC2 levels uploaded natively to the driver, drawn texel for texel into an RGBA8 framebuffer and read
// back: the driver's decoding is the oracle for the software decoder.

namespace ql {
namespace {

// Six blocks, 8 bytes of colour each, one for every kind of colour block: individual, differential, T,
// H, planar, and a mixed one. The top bytes choose the mode (the differential bit and which of red,
// green or blue leaves its 5-bit range).
std::vector<uint8_t> colourBlocks() {
    const uint8_t blocks[6][8] = {
        {0x4C, 0xA2, 0x17, 0x6C, 0x5A, 0x3C, 0xF0, 0x96}, // individual (bit 1 of byte 3 clear)
        {0x83, 0x45, 0x6A, 0xB6, 0xA5, 0x0F, 0x3C, 0x69}, // differential
        {0xF9, 0x45, 0x6A, 0x8B, 0x17, 0xE8, 0x5D, 0xC2}, // T: red leaves its range
        {0x83, 0xF9, 0x6A, 0x3A, 0xC3, 0x96, 0x24, 0x7E}, // H: green leaves its range
        {0x83, 0x45, 0xF9, 0x67, 0x9D, 0x52, 0xBE, 0x31}, // planar: blue leaves its range
        {0x21, 0x7F, 0xC8, 0xE7, 0x00, 0xFF, 0x55, 0xAA},
    };
    return std::vector<uint8_t>(&blocks[0][0], &blocks[0][0] + sizeof(blocks));
}

// An EAC alpha block before each colour block; the third has multiplier 0.
std::vector<uint8_t> withAlphaBlocks(const std::vector<uint8_t>& colour) {
    const uint8_t alpha[6][8] = {
        {0x80, 0x3B, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49}, {0x10, 0xF7, 0xFA, 0xC6, 0x88, 0x05, 0x3E, 0x71},
        {0xC4, 0x0A, 0x55, 0x12, 0xEF, 0x90, 0x3C, 0x0B}, {0xFF, 0x8D, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB},
        {0x00, 0x5E, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}, {0x7A, 0x2C, 0x93, 0x6D, 0xB4, 0x28, 0xE1, 0x5F},
    };
    std::vector<uint8_t> out;
    for (size_t b = 0; b < 6; ++b) {
        out.insert(out.end(), alpha[b], alpha[b] + 8);
        out.insert(out.end(), colour.begin() + static_cast<long>(b * 8), colour.begin() + static_cast<long>(b * 8 + 8));
    }
    return out;
}

// Draws every texel of `texture` (width x height; of `layer` of an array texture when not negative) into an
// RGBA8 framebuffer of the same size and reads it back, rows in texel order; texels of mip `level`.
std::vector<uint8_t> drawTexels(GlContext& device, uint32_t texture, uint32_t width, uint32_t height, int layer = -1,
                                int level = 0) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    device.runOnGlThread([&] {
        const char* vs = "#version 300 es\nvoid main() { vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), "
                         "float((gl_VertexID & 2) * 2 - 1)); gl_Position = vec4(p, 0.0, 1.0); }\n";
        const std::string layerFs = "#version 300 es\nprecision highp float; uniform highp sampler2DArray t; out vec4 c;\n"
                                    "void main() { c = texelFetch(t, ivec3(ivec2(gl_FragCoord.xy), " +
                                    std::to_string(layer) + "), " + std::to_string(level) + "); }\n";
        const std::string planeFs = "#version 300 es\nprecision highp float; uniform highp sampler2D t; out vec4 c;\n"
                                    "void main() { c = texelFetch(t, ivec2(gl_FragCoord.xy), " +
                                    std::to_string(level) + "); }\n";
        const char* fs = layer >= 0 ? layerFs.c_str() : planeFs.c_str();
        const GLuint program = glCreateProgram();
        for (auto [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        GLuint target = 0, framebuffer = 0, vertexArray = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_BLEND, GL_CULL_FACE}) glDisable(cap);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(layer >= 0 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, texture);
        glBindSampler(0, 0);
        glUniform1i(glGetUniformLocation(program, "t"), 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glBindTexture(layer >= 0 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        glDeleteProgram(program);
    });
    return pixels;
}

std::shared_ptr<GlTexture> upload(GlContext& device, uint32_t format, uint32_t width, uint32_t height,
                                  const std::vector<uint8_t>& bytes, uint32_t bytesPerRow = 0, uint32_t type = 2,
                                  uint32_t layers = 1) {
    TextureDesc desc;
    desc.type = type;
    desc.width = width;
    desc.height = height;
    if (type == 3) desc.arrayLength = layers;
    if (type == 7) desc.depth = layers;
    desc.pixelFormat = format;
    MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(data.data(), bytes.data(), bytes.size());
    std::shared_ptr<GpuTexture> texture;
    test::errorsDuring([&] { texture = device.createTextureWithData(desc, data, bytesPerRow); });
    return std::static_pointer_cast<GlTexture>(texture);
}

class GlCompressedTextureTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }
    std::shared_ptr<GlContext> device_;
};

TEST_F(GlCompressedTextureTest, DriverDecodingMatchesTheSoftwareDecoder) {
    QL_REQUIRE_GL(device_);
    struct Case {
        uint32_t format;
        std::vector<uint8_t> blocks;
    };
    const Case cases[] = {
        {180u, colourBlocks()},                  // ETC2 RGB8
        {182u, colourBlocks()},                  // ETC2 RGB8 with punch-through alpha
        {178u, withAlphaBlocks(colourBlocks())}, // ETC2 RGBA8 (EAC alpha)
    };
    // 10 x 6 pixels: three blocks across, two down, the last column and row of blocks cut.
    constexpr uint32_t kWidth = 10, kHeight = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto texture = upload(*device_, c.format, kWidth, kHeight, c.blocks);
        ASSERT_NE(texture, nullptr);
        const std::vector<uint8_t> drawn = drawTexels(*device_, texture->name(), kWidth, kHeight);
        const uint32_t blockBytes = test::softwareEtcBlockBytes(c.format);
        for (uint32_t b = 0; b < 6; ++b) {
            uint8_t decoded[64];
            ASSERT_TRUE(test::softwareEtcBlock(c.format, &c.blocks[b * blockBytes], decoded));
            const uint32_t bx = (b % 3) * 4, by = (b / 3) * 4;
            for (uint32_t y = by; y < std::min(by + 4, kHeight); ++y) {
                for (uint32_t x = bx; x < std::min(bx + 4, kWidth); ++x) {
                    for (uint32_t ch = 0; ch < 4; ++ch) {
                        EXPECT_NEAR(drawn[(y * kWidth + x) * 4 + ch], decoded[((y - by) * 4 + (x - bx)) * 4 + ch], 1)
                            << "block " << b << " pixel (" << x << ", " << y << ") channel " << ch;
                    }
                }
            }
        }
    }
}

TEST_F(GlCompressedTextureTest, LevelSizesCountWholeBlocks) {
    QL_REQUIRE_GL(device_);
    const std::vector<uint8_t> blocks = colourBlocks(); // six 8-byte blocks
    struct Case {
        uint32_t width, height;
        size_t length;
        uint32_t bytesPerRow;
        bool ok;
    };
    const Case cases[] = {
        {10, 6, 48, 0, true},   // 3 x 2 blocks
        {10, 6, 47, 0, false},  // one byte short
        {12, 8, 48, 0, true},   // exact multiples
        {13, 8, 48, 0, false},  // a 13th column needs a fourth block across
        {10, 6, 48, 24, true},  // the packed block row
        {10, 6, 48, 32, false}, // any other pitch
        {1, 1, 8, 0, true},     // one pixel is still one block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.length << " bytes");
        const std::vector<uint8_t> bytes(blocks.begin(), blocks.begin() + static_cast<long>(c.length));
        EXPECT_EQ(upload(*device_, 180u, c.width, c.height, bytes, c.bytesPerRow) != nullptr, c.ok);
    }
}

// A mip count past the full chain is cut to it (8 x 8: four levels), compressed or not.
TEST_F(GlCompressedTextureTest, MipCountsStopAtTheFullChain) {
    QL_REQUIRE_GL(device_);
    for (const uint32_t format : {180u, 70u}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        TextureDesc desc;
        desc.width = desc.height = 8;
        desc.mipLevels = 10;
        desc.pixelFormat = format;
        const uint64_t bytes = textureLevelSize(format, 8, 8, 1);
        MappedBuffer data = MappedBuffer::createAnonymous(bytes);
        std::memset(data.data(), 0x5A, bytes);
        std::shared_ptr<GpuTexture> texture;
        EXPECT_EQ(test::errorsDuring([&] { texture = device_->createTextureWithData(desc, data, 0); }), 0);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->desc().mipLevels, 4u);
    }
}

// Levels that follow level 0 in the data are uploaded with it, as far as they are there whole.
TEST_F(GlCompressedTextureTest, FollowingLevelsInTheDataAreUploaded) {
    QL_REQUIRE_GL(device_);
    const std::vector<uint8_t> blocks = colourBlocks(); // 8 x 8 in three levels: 4 blocks, then 1 and 1
    auto single = [&](size_t block, uint32_t side) {
        return upload(*device_, 180u, side, side,
                      std::vector<uint8_t>(blocks.begin() + static_cast<long>(block * 8),
                                           blocks.begin() + static_cast<long>(block * 8 + 8)));
    };
    auto levelOne = single(4, 4);
    auto levelTwo = single(5, 2);
    ASSERT_TRUE(levelOne && levelTwo);
    for (const size_t length : {size_t{48}, size_t{40}}) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        TextureDesc desc;
        desc.width = desc.height = 8;
        desc.mipLevels = 3;
        desc.pixelFormat = 180;
        MappedBuffer data = MappedBuffer::createAnonymous(length);
        std::memcpy(data.data(), blocks.data(), length);
        std::shared_ptr<GlTexture> texture;
        EXPECT_EQ(test::errorsDuring([&] {
                      texture = std::static_pointer_cast<GlTexture>(device_->createTextureWithData(desc, data, 0));
                  }),
                  0);
        ASSERT_TRUE(texture);
        EXPECT_EQ(drawTexels(*device_, texture->name(), 4, 4, -1, 1), drawTexels(*device_, levelOne->name(), 4, 4));
        if (length == 48) {
            EXPECT_EQ(drawTexels(*device_, texture->name(), 2, 2, -1, 2), drawTexels(*device_, levelTwo->name(), 2, 2));
        }
    }
}

// A region of whole blocks replaces just those blocks (rows of blocks at any pitch, the last ones cut
// at the level's edge); regions off the block grid, past the level or short of data are refused.
TEST_F(GlCompressedTextureTest, RegionsReplaceWholeBlocks) {
    QL_REQUIRE_GL(device_);
    const std::vector<uint8_t> blocks = colourBlocks();
    constexpr uint32_t kWidth = 10, kHeight = 6;
    // Every block starts as block 5.
    std::vector<uint8_t> fill;
    for (int b = 0; b < 6; ++b) fill.insert(fill.end(), blocks.begin() + 40, blocks.begin() + 48);
    auto texture = upload(*device_, 180u, kWidth, kHeight, fill);
    ASSERT_NE(texture, nullptr);
    // Columns 1 and 2 of both block rows (x 4..9, cut at the edge) from blocks 0, 1 / 2, 3 at a 20-byte pitch.
    std::vector<uint8_t> region(20 + 16, 0xEE);
    std::memcpy(region.data(), blocks.data(), 16);
    std::memcpy(region.data() + 20, blocks.data() + 16, 16);
    struct Case {
        const char* what;
        uint32_t x, y, width, height;
        uint64_t length;
        uint32_t bytesPerRow;
        bool ok;
    };
    const Case cases[] = {
        {"off the block grid", 2, 0, 8, 6, region.size(), 20, false},
        {"ends inside a block", 4, 0, 5, 6, region.size(), 20, false},
        {"past the level", 8, 0, 4, 4, region.size(), 20, false},
        {"one byte short", 4, 0, 6, 6, region.size() - 1, 20, false},
        {"pitch shorter than a block row", 4, 0, 6, 6, region.size(), 12, false},
        {"whole blocks at the edge", 4, 0, 6, 6, region.size(), 20, true},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const int errors = test::errorsDuring([&] {
            device_->runOnGlThread([&] {
                ok = texture->uploadRegion(0, 0, c.x, c.y, c.width, c.height, region.data(), c.length, c.bytesPerRow);
            });
        });
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(errors, c.ok ? 0 : 1) << c.what;
    }
    const std::vector<uint8_t> drawn = drawTexels(*device_, texture->name(), kWidth, kHeight);
    const int expectedBlock[6] = {5, 0, 1, 5, 2, 3};
    for (uint32_t b = 0; b < 6; ++b) {
        uint8_t decoded[64];
        ASSERT_TRUE(test::softwareEtcBlock(180u, &blocks[expectedBlock[b] * 8], decoded));
        const uint32_t bx = (b % 3) * 4, by = (b / 3) * 4;
        for (uint32_t y = by; y < std::min(by + 4, kHeight); ++y) {
            for (uint32_t x = bx; x < std::min(bx + 4, kWidth); ++x) {
                for (uint32_t ch = 0; ch < 4; ++ch) {
                    ASSERT_NEAR(drawn[(y * kWidth + x) * 4 + ch], decoded[((y - by) * 4 + (x - bx)) * 4 + ch], 1)
                        << "block " << b << " pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// One ASTC void-extent block: every texel of the block is the given 8-bit colour (stored as UNORM16).
void appendAstcConstantBlock(std::vector<uint8_t>& out, const uint8_t (&rgba)[4]) {
    const uint8_t head[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    out.insert(out.end(), head, head + 8);
    for (uint8_t c : rgba) {
        const uint16_t v = static_cast<uint16_t>(c * 257);
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
}

// ASTC levels (6 x 6 blocks here) go to the driver when it offers the ASTC extension, whole or as regions
// of whole blocks; without the extension the format is refused with one report.
TEST_F(GlCompressedTextureTest, AstcLevelsUploadWhenTheDriverDecodesThem) {
    QL_REQUIRE_GL(device_);
    constexpr uint32_t kAstc6x6 = 208;
    constexpr uint32_t kWidth = 10, kHeight = 8; // 2 x 2 blocks, the last column and row cut
    const uint8_t colours[5][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {40, 80, 120, 200},
                                   {7, 130, 250, 99}};
    std::vector<uint8_t> level;
    for (int b = 0; b < 4; ++b) appendAstcConstantBlock(level, colours[b]);
    if (!device_->supportsPixelFormat(kAstc6x6)) {
        TextureDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.pixelFormat = kAstc6x6;
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(device_->createTextureWithData(desc, MappedBuffer(), 0)); }), 1);
        GTEST_SKIP() << "the driver offers no ASTC: the format is refused";
    }
    EXPECT_EQ(upload(*device_, kAstc6x6, kWidth, kHeight, std::vector<uint8_t>(level.begin(), level.end() - 1)),
              nullptr)
        << "one byte short";
    auto texture = upload(*device_, kAstc6x6, kWidth, kHeight, level);
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> region;
    appendAstcConstantBlock(region, colours[4]);
    bool offGrid = true, atEdge = false;
    EXPECT_EQ(test::errorsDuring([&] {
                  device_->runOnGlThread([&] {
                      offGrid = texture->uploadRegion(0, 0, 4, 0, 6, 6, region.data(), region.size(), 16);
                      atEdge = texture->uploadRegion(0, 0, 6, 6, 4, 2, region.data(), region.size(), 16);
                  });
              }),
              1);
    EXPECT_FALSE(offGrid);
    EXPECT_TRUE(atEdge);
    const std::vector<uint8_t> drawn = drawTexels(*device_, texture->name(), kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const int block = (y / 6) * 2 + x / 6;
            const uint8_t* want = colours[block == 3 ? 4 : block];
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(drawn[(y * kWidth + x) * 4 + c], want[c], 1) << x << "," << y << " channel " << c;
            }
        }
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The same four blocks decoded from each layer of an ETC2 array texture; a region replaces blocks of one
// layer only. Data short of every layer is refused, and so is a compressed 3D texture the driver cannot make.
TEST_F(GlCompressedTextureTest, ArrayLayersUploadWholeAndByRegion) {
    QL_REQUIRE_GL(device_);
    const std::vector<uint8_t> blocks = colourBlocks();
    // Layer 0: blocks 0..3; layer 1: blocks 2..5 (8 x 8 pixels, 2 x 2 blocks each).
    std::vector<uint8_t> bytes(blocks.begin(), blocks.begin() + 32);
    bytes.insert(bytes.end(), blocks.begin() + 16, blocks.begin() + 48);
    auto texture = upload(*device_, 180u, 8, 8, bytes, 0, 3, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->target(), static_cast<uint32_t>(GL_TEXTURE_2D_ARRAY));
    const auto expectBlocks = [&](int layer, const std::vector<int>& which) {
        const std::vector<uint8_t> drawn = drawTexels(*device_, texture->name(), 8, 8, layer);
        for (int b = 0; b < 4; ++b) {
            uint8_t decoded[64];
            ASSERT_TRUE(test::softwareEtcBlock(180u, &blocks[static_cast<size_t>(which[static_cast<size_t>(b)]) * 8], decoded));
            const int bx = (b % 2) * 4, by = (b / 2) * 4;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    for (int ch = 0; ch < 4; ++ch) {
                        ASSERT_NEAR(drawn[static_cast<size_t>(((by + y) * 8 + bx + x) * 4 + ch)], decoded[(y * 4 + x) * 4 + ch], 1)
                            << "layer " << layer << " block " << b;
                    }
                }
            }
        }
    };
    expectBlocks(0, {0, 1, 2, 3});
    expectBlocks(1, {2, 3, 4, 5});
    // Block (1, 1) of layer 1 becomes block 0.
    bool ok = false;
    ASSERT_TRUE(device_->runOnGlThread([&] { ok = texture->uploadRegion(0, 1, 4, 4, 4, 4, blocks.data(), 8, 8); }));
    EXPECT_TRUE(ok);
    expectBlocks(0, {0, 1, 2, 3});
    expectBlocks(1, {2, 3, 4, 0});
    // A layer past the last is refused.
    EXPECT_EQ(test::errorsDuring([&] {
                  device_->runOnGlThread([&] { ok = texture->uploadRegion(0, 2, 0, 0, 4, 4, blocks.data(), 8, 8); });
              }),
              1);
    EXPECT_FALSE(ok);

    EXPECT_EQ(upload(*device_, 180u, 8, 8, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), 0, 3, 2), nullptr)
        << "one byte short of the second layer";
    EXPECT_EQ(upload(*device_, 180u, 4, 4, std::vector<uint8_t>(blocks.begin(), blocks.begin() + 16), 0, 7, 2), nullptr)
        << "no 3D ETC2 textures";
}

} // namespace
} // namespace ql
