#pragma once

// What the screens' image tests share: a tolerant comparison of a drawn stage with a reviewed reference PNG
// in tests/screens/images/, and pixel probes at the stage bounds of the parts drawn.
//
// The tolerant comparison cuts the images into 8 x 8 blocks; a block differs when its mean colour is off by
// more than kBlockTolerance in a channel, and up to a given per mille of them may (a text laid out a pixel
// apart, a glyph drawn another way). A part that moves, is missing, or changes colour fails it. With
// QL_UPDATE_IMAGES=1 (or without a reference) the reference is written instead, to be reviewed by eye; a
// failing comparison writes <name>.actual.png beside its reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "StageRendererImage.h"
#include "TestSupport.h"
#include "UiTestFont.h"
#include "text/GlyphCache.h"
#include "ui/DisplayObject.h"
#include "ui/Stage.h"

namespace ql::test {

inline constexpr char kScreenImageFolder[] = "tests/screens/images";
inline constexpr int kImageBlock = 8;
inline constexpr int kBlockTolerance = 24;

inline bool updatingReferenceImages() {
    const char* v = std::getenv("QL_UPDATE_IMAGES");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

// The per mille of blocks whose mean colour differs, and the worst difference seen.
inline std::pair<int, int> differingBlocks(const RgbaImage& a, const RgbaImage& b) {
    int differing = 0;
    int worst = 0;
    int blocks = 0;
    for (uint32_t by = 0; by < a.height; by += kImageBlock) {
        for (uint32_t bx = 0; bx < a.width; bx += kImageBlock) {
            std::array<long, 4> sum{};
            long count = 0;
            for (uint32_t y = by; y < std::min<uint32_t>(by + kImageBlock, a.height); ++y) {
                for (uint32_t x = bx; x < std::min<uint32_t>(bx + kImageBlock, a.width); ++x) {
                    const size_t at = (static_cast<size_t>(y) * a.width + x) * 4;
                    for (size_t c = 0; c < 4; ++c) {
                        sum[c] += static_cast<long>(a.pixels[at + c]) - static_cast<long>(b.pixels[at + c]);
                    }
                    ++count;
                }
            }
            int blockWorst = 0;
            for (long s : sum) {
                blockWorst = std::max(blockWorst, static_cast<int>(std::labs(s) / count));
            }
            worst = std::max(worst, blockWorst);
            differing += blockWorst > kBlockTolerance ? 1 : 0;
            ++blocks;
        }
    }
    return {differing * 1000 / std::max(blocks, 1), worst};
}

// The image against tests/screens/images/<name>.png, up to `allowedPerMille` of its blocks differing.
inline void compareTolerantly(const std::string& name, const RgbaImage& image, int allowedPerMille) {
    const std::string path = sourcePath(std::string(kScreenImageFolder) + "/" + name + ".png");
    RgbaImage reference;
    if (updatingReferenceImages() || !readPng(path, &reference)) {
        ASSERT_TRUE(writePng(path, image)) << "cannot write " << path;
        std::printf("reference %s written: review it by eye\n", path.c_str());
        return;
    }
    ASSERT_EQ(reference.width, image.width) << name;
    ASSERT_EQ(reference.height, image.height) << name;
    const auto [perMille, worst] = differingBlocks(image, reference);
    if (perMille > allowedPerMille) {
        writePng(path.substr(0, path.size() - 4) + ".actual.png", image);
        ADD_FAILURE() << name << ": " << perMille << " per mille of its blocks differ from the reference (worst "
                      << worst << "); QL_UPDATE_IMAGES=1 makes the references again";
    }
}

// The pixel of an image drawn at `scale` under a point of the design screen (clamped to the image).
inline const uint8_t* pixelAt(const RgbaImage& image, float scale, float x, float y) {
    const auto px = std::min<size_t>(static_cast<size_t>(std::max(0.0f, x * scale)), image.width - 1);
    const auto py = std::min<size_t>(static_cast<size_t>(std::max(0.0f, y * scale)), image.height - 1);
    return &image.pixels[(py * image.width + px) * 4];
}

inline void expectRgb(const uint8_t* p, std::array<int, 3> rgb, const char* what, int tolerance = 6) {
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(p[c], rgb[c], tolerance) << what << " channel " << c;
    }
}

// The centre of an object's stage bounds (design points), and that it has a size.
inline std::pair<float, float> centreOf(DisplayObject* object, const char* what) {
    EXPECT_NE(object, nullptr) << what;
    if (object == nullptr) {
        return {0.0f, 0.0f};
    }
    const QuadRect box = object->getStageBounds();
    EXPECT_GT(box.right - box.left, 10.0f) << what;
    return {(box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f};
}

// The OpenGL ES device an image test draws on, with the DejaVu test font installed when the machine has it
// (the comparison with a reference needs the font the reference was made with; the pixel probes do not).
// A test's SetUp calls start and skips when it answers false; TearDown calls stop.
class StageImageDevice {
public:
    bool start() {
        device_ = makeGlDevice();
        if (device_ == nullptr) {
            return false;
        }
        withFont_ = haveUiTestFont() && installUiTestFont(14, 512);
        return true;
    }
    void stop() {
        if (device_ == nullptr) {
            return;
        }
        if (withFont_) {
            FontManager::destroy();
            releaseGlyphAtlasTexture();
            GlyphCache::destroy();
            withFont_ = false;
        }
        device_->shutdown();
        device_.reset();
    }
    RgbaImage draw(Stage& stage, uint32_t width, uint32_t height) {
        return renderStageImage(device_, stage, width, height);
    }
    // The comparison with the reference, made only with the test font.
    void compare(const std::string& name, const RgbaImage& image, int allowedPerMille) const {
        if (withFont_) {
            compareTolerantly(name, image, allowedPerMille);
        }
    }
    const std::shared_ptr<GlContext>& device() const { return device_; }
    bool withFont() const { return withFont_; }

private:
    std::shared_ptr<GlContext> device_;
    bool withFont_ = false;
};

} // namespace ql::test
