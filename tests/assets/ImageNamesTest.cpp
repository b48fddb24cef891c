/*
 * Checks how an image name such as "hero.png#hue:120" is split into a file and its adjustments,
 * how the file is loaded and how the adjustments alter its pixels. The loading tests write small
 * pictures into a temporary directory and pass full paths with the adjustments appended. Failure
 * to load shows as an image with no pixels. A last test probes raw bytes in a stream for image
 * signatures.
 */
#include "assets/ImageNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TinyPng.h"
#include "stream/MemoryStream.h"

namespace ql {
namespace {

// Copies the bytes into a fresh mapping for MemoryStream. The guard matters for an empty vector,
// whose data() may be null, which memcpy does not allow even for zero bytes.
MappedBuffer imageNamesBufferOf(const std::vector<uint8_t>& bytes) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

TEST(ImageNames, SplitImageSpecKeepsTheHeadAndTheAdjustmentsInOrder) {
    struct Adjustment {
        const char* name;
        float amount;
        // In the cases below, 0 goes with hue, 1 with value, 2 with saturation and -1 with a name
        // that is not known.
        int32_t kind;
    };
    struct Case {
        const char* text;
        const char* head;
        std::vector<Adjustment> adjustments;
    };
    // Name and amount are judged separately: "glow:3" keeps its amount 3 with kind -1, while
    // "hue:5px" keeps kind 0 with amount 0. A bad piece still yields an entry, so positions in the
    // list match positions in the text.
    const Case cases[] = {
        // A name without the separator is all head.
        {"textures/hero.png", "textures/hero.png", {}},
        {"", "", {}},
        {"hero.png#hue:120#saturation:0.5", "hero.png", {{"hue", 120.0f, 0}, {"saturation", 0.5f, 2}}},
        // Two separators in a row: an adjustment parsed from an empty piece.
        {"hero.png##value:2", "hero.png", {{"", 0.0f, -1}, {"value", 2.0f, 1}}},
        {"hero.png#", "hero.png", {{"", 0.0f, -1}}},
        // A name that begins with the separator: an empty head, its adjustments not read.
        {"#hue:-30", "", {}},
        {"#hue:-30#value:2", "", {}},
        // Unknown names, and amounts that are not finite numbers or carry trailing text.
        {"a#glow:3#hue#hue:x#hue:5px#hue:inf#hue:nan", "a",
         {{"glow", 3.0f, -1}, {"hue", 0.0f, 0}, {"hue", 0.0f, 0}, {"hue", 0.0f, 0}, {"hue", 0.0f, 0}, {"hue", 0.0f, 0}}},
        // Huge amounts are clamped.
        {"a#value:1e30#value:-1e30", "a", {{"value", 100000.0f, 1}, {"value", -100000.0f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ImageSpec named = splitImageSpec(String(c.text));
        EXPECT_EQ(std::string(named.head.view()), c.head);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(named.adjustments.size(), c.adjustments.size());
        for (size_t i = 0; i < c.adjustments.size(); ++i) {
            EXPECT_EQ(std::string(named.adjustments[i].name.view()), c.adjustments[i].name);
            EXPECT_FLOAT_EQ(named.adjustments[i].amount, c.adjustments[i].amount);
            EXPECT_EQ(named.adjustments[i].kind, c.adjustments[i].kind);
        }
    }
}

TEST(ImageNames, LoadImageByNameDecodesTheFileBeforeTheFirstHashByItsKind) {
    test::TempDir dir;
    // A 2 x 1 RGB picture: red, then grey.
    const std::vector<uint8_t> png = test::makePng(2, 1, 3, {255, 0, 0, 128, 128, 128});
    // Built from iterators so that zero bytes inside the PNG are kept.
    const std::string bytes(png.begin(), png.end());
    ASSERT_TRUE(test::writeFile(dir.file("pic.png"), bytes));
    ASSERT_TRUE(test::writeFile(dir.file("pic.jpg"), bytes)); // decoded by its contents, named by its kind
    ASSERT_TRUE(test::writeFile(dir.file("pic.pvr"), bytes));
    ASSERT_TRUE(test::writeFile(dir.file("pic.txt"), bytes));
    // Thirty bytes hold the 8-byte PNG signature but end inside the 25-byte header chunk after it.
    ASSERT_TRUE(test::writeFile(dir.file("broken.png"), bytes.substr(0, 30)));
    ASSERT_TRUE(test::writeFile(dir.file("empty.png"), ""));
    // Larger than the cap: a sparse file, never read.
    const std::string huge = dir.file("huge.png");
    ASSERT_TRUE(test::writeFile(huge, bytes));
    // One byte over the cap. The valid picture still stands at the front, so only the size sets
    // this file apart from pic.png.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxImageFileBytes + 1)), 0);

    // The text from the first '#' on is dropped to find the file. This loader does not apply it:
    // the first pixel is still red below.
    const DecodedImage image = loadImageByName(String((dir.file("pic.png") + "#hue:120#more").c_str()));
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 1u);
    // A three-channel file comes out with four channels, the added alpha being 255.
    ASSERT_EQ(image.channels, 4);
    EXPECT_EQ(image.pixels.data()[0], 255);
    EXPECT_EQ(image.pixels.data()[3], 255);
    EXPECT_EQ(loadImageByName(String(dir.file("PIC.JPG").c_str())).pixels.length(), 0u); // no such file
    EXPECT_EQ(loadImageByName(String(dir.file("pic.jpg").c_str())).width, 2u);
    // The .pvr and .txt files hold the same valid picture as pic.png, so it is the ending of the
    // name that rules them out.
    for (const char* name : {"pic.pvr", "pic.txt", "broken.png", "empty.png", "huge.png", "missing.png", "pic.png.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadImageByName(String(dir.file(name).c_str())).pixels.length(), 0u);
    }
}

TEST(ImageNames, AdjustmentsChangeThePixelsInOrderAndUnknownOnesAreSkipped) {
    test::TempDir dir;
    const std::vector<uint8_t> png = test::makePng(1, 1, 4, {255, 0, 0, 200});
    ASSERT_TRUE(test::writeFile(dir.file("red.png"), std::string(png.begin(), png.end())));
    // Starts at -1 so that a count written by the call can be told from an untouched variable.
    int applied = -1;
    // Red turned by 120 degrees is green; a glow is unknown; a value scale of 0.5 halves it.
    const DecodedImage image =
        loadAdjustedImage(String((dir.file("red.png") + "#hue:120#glow:1#value:0.5").c_str()), &applied);
    ASSERT_EQ(image.pixels.length(), 4u);
    // Hue and value count; the unknown glow between them does not, and does not stop the one after
    // it.
    EXPECT_EQ(applied, 2);
    EXPECT_LE(image.pixels.data()[0], 1);
    // Half of 255 is 127.5, so the tolerance of 1 accepts either rounding.
    EXPECT_NEAR(image.pixels.data()[1], 128, 1);
    EXPECT_LE(image.pixels.data()[2], 1);
    EXPECT_EQ(image.pixels.data()[3], 200); // alpha is left alone
    // An image without pixels takes no adjustment, even a known one.
    DecodedImage none;
    EXPECT_EQ(applyImageAdjustments(none, {parseImageAdjustment(String("hue:10"))}), 0);
    int missing = -1;
    EXPECT_EQ(loadAdjustedImage(String(dir.file("none.png#hue:10").c_str()), &missing).pixels.length(), 0u);
    EXPECT_EQ(missing, 0);
}

TEST(ImageNames, ProbeImageTestsThePngAndJpegSignaturesWithoutMovingTheStream) {
    const std::vector<uint8_t> png = test::makePng(1, 1, 1, {7});
    struct Case {
        std::vector<uint8_t> bytes;
        bool image;
    };
    // The false cases include signatures cut short: two JPEG bytes, and seven of the eight PNG
    // bytes. Too little data is a plain no.
    const Case cases[] = {
        {png, true},
        {{0xFF, 0xD8, 0xFF, 0xE0}, true},
        {{0xFF, 0xD8}, false},
        {std::vector<uint8_t>(png.begin(), png.begin() + 7), false},
        {{'G', 'I', 'F', '8', '9', 'a'}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        MemoryStream stream(imageNamesBufferOf(c.bytes));
        // Starts halfway in, so the probe has to look at the beginning of the stream and then put
        // the position back. The four JPEG bytes, for example, start at position 2, where only FF
        // E0 remains.
        stream.seek(c.bytes.size() / 2);
        const uint64_t position = stream.position();
        EXPECT_EQ(probeImage(stream), c.image);
        EXPECT_EQ(stream.position(), position);
    }
}

} // namespace
} // namespace ql
