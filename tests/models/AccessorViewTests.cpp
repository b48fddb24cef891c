/*
 * Checks how accessor views find their bytes in a model file and how those bytes become floats.
 * The first tests describe a small model in a fixture, serialise it, open it as a file view and
 * resolve accessors by index, with broken references expected to give an absent view instead of an
 * error. The conversion tests skip the file and lay a view directly over a byte array. Output
 * buffers are filled beforehand with a marker value, so a slot that was not written can be told
 * from a converted one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "models/AccessorView.h"
#include "ModelTestFiles.h"

namespace ql {
namespace {

struct AccessorViewFixture {
    test::ModelFixture fixture;
    // A member, not a local of open(), so the buffer handed to openModelFileView lives as long as
    // the view.
    std::vector<uint8_t> bytes;
    ModelFileView view;

    // Serialises the fixture as it stands, so changes to its root must come before this call. It
    // returns void because ASSERT needs that, and a failure ends only this function, not the
    // calling test.
    void open() {
        bytes = fixture.bytes();
        std::string message;
        ASSERT_TRUE(openModelFileView(bytes.data(), bytes.size(), view, message)) << message;
    }
};

TEST(AccessorView, ElementSizesFollowComponentTypeAndKind) {
    struct Case {
        uint16_t componentType;
        uint8_t type;
        int32_t count;
        int32_t elementSize;
        int64_t byteLength;
    };
    // The size is the component's bytes times the number of components of the kind: a 4-byte float
    // in kind 2 gives 12, so ten elements take 120 bytes, and a short in kind 5 gives 18, nine
    // components. Elements are counted as packed, without padding. An unknown component type or
    // kind gives size 0.
    const Case cases[] = {
        {5126, 2, 10, 12, 120}, {5126, 6, 1, 64, 64}, {5121, 3, 2, 4, 8},   {5123, 1, 3, 4, 12},
        {5127, 2, 10, 0, 0},    {5126, 7, 10, 0, 0},  {5122, 5, 1, 18, 18}, {5120, 0, 5, 1, 5},
    };
    for (const Case& c : cases) {
        AccessorViewFixture f;
        f.fixture.addAccessor(std::vector<uint8_t>(256, 0), c.componentType, c.type, c.count);
        f.open();
        const AccessorView accessor = AccessorView::make(f.view.chunk, *f.view.root, 0);
        ASSERT_TRUE(accessor.isPresent()) << c.componentType << "/" << int(c.type);
        EXPECT_EQ(accessor.elementSize(), c.elementSize) << c.componentType << "/" << int(c.type);
        EXPECT_EQ(accessor.byteLength(), c.byteLength) << c.componentType << "/" << int(c.type);
        // With size 0 the count is reported as 0 too, although the view is present, so a loop over
        // its elements does nothing.
        EXPECT_EQ(accessor.count(), c.elementSize == 0 ? 0 : c.count);
    }
}

TEST(AccessorView, DataStartsAtBothOffsetsAndMustLieInsideTheChunk) {
    AccessorViewFixture f;
    f.fixture.addAccessor(std::vector<uint8_t>(64, 0), 5126, 0, 2);
    f.fixture.root.bufferViews[0]->byteOffset = 16;
    f.fixture.root.accessors[0]->byteOffset = 4;
    f.open();
    const AccessorView accessor = AccessorView::make(f.view.chunk, *f.view.root, 0);
    // The two offsets add up: 16 from the buffer view and 4 from the accessor.
    EXPECT_EQ(accessor.data(), f.view.chunk.data + 20);

    struct Case {
        const char* what;
        int32_t bufferView, viewOffset, accessorOffset, count, index;
    };
    // Each row breaks one thing in an otherwise valid accessor. At offset 60 one 4-byte float
    // would just end at 64, so the count of 2 is what runs past the data. The huge count needs
    // about 8.6 billion bytes, which a 32-bit product would wrap to a small or negative number.
    const Case empties[] = {
        {"index past the accessors", 0, 0, 0, 1, 1},
        {"negative index", 0, 0, 0, 1, -1},
        {"no buffer view", -1, 0, 0, 1, 0},
        {"buffer view past the list", 3, 0, 0, 1, 0},
        {"negative offset", 0, -4, 0, 1, 0},
        {"negative count", 0, 0, 0, -1, 0},
        {"range past the chunk", 0, 0, 60, 2, 0},
        {"huge count", 0, 0, 0, 0x7FFFFFFF, 0},
    };
    for (const Case& c : empties) {
        AccessorViewFixture g;
        g.fixture.addAccessor(std::vector<uint8_t>(64, 0), 5126, 0, c.count);
        g.fixture.root.accessors[0]->bufferView = c.bufferView;
        g.fixture.root.bufferViews[0]->byteOffset = c.viewOffset;
        g.fixture.root.accessors[0]->byteOffset = c.accessorOffset;
        g.open();
        EXPECT_FALSE(AccessorView::make(g.view.chunk, *g.view.root, c.index).isPresent()) << c.what;
    }
}

TEST(AccessorView, PrimitiveViewsBindAttributesByNameAndIndicesOnlyWhenGiven) {
    AccessorViewFixture f;
    const int32_t positions = f.fixture.addAccessor(std::vector<float>(9, 0.0f), 5126, 2, 3);
    const int32_t uvs = f.fixture.addAccessor(std::vector<float>(6, 0.0f), 5126, 1, 3);
    // The third key differs from a real one only in its last letter. The -1 means no index
    // accessor, and the 2 must come back as the material index.
    f.fixture.addMesh(test::ModelFixture::attributes({{"POSITION", positions}, {"TEXCOORD_1", uvs}, {"POSITIOM", uvs}}), -1, 2);
    f.open();
    const PrimitiveViews views =
        PrimitiveViews::make(f.view.chunk, *f.view.root, *f.view.root->meshes()->Get(0)->primitives()->Get(0));
    EXPECT_TRUE(views.position.isPresent());
    EXPECT_EQ(views.position.count(), 3);
    EXPECT_TRUE(views.texCoord[1].isPresent());
    EXPECT_FALSE(views.texCoord[0].isPresent());
    EXPECT_FALSE(views.normal.isPresent()); // the near-miss key fills nothing
    EXPECT_FALSE(views.indices.isPresent());
    EXPECT_EQ(views.materialIndex, 2);
}

TEST(AccessorView, ConversionFollowsTheComponentTable) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t componentType;
        bool normalized;
        uint32_t elements, components;
        float scale;
        std::vector<float> expected;
    };
    auto shorts = [](std::vector<uint16_t> values) {
        std::vector<uint8_t> out(values.size() * 2);
        // Copies the values in the host's byte order, so the table can list them as numbers.
        std::memcpy(out.data(), values.data(), out.size());
        return out;
    };
    auto floats = [](std::vector<float> values) {
        std::vector<uint8_t> out(values.size() * 4);
        std::memcpy(out.data(), values.data(), out.size());
        return out;
    };
    // Elements start at multiples of 4 bytes, so a single byte or a triple of shorts is followed
    // by padding; the 9s and 99s stand there and must not reach the output. Signed bytes divide by
    // 127, so -128 gives slightly less than -1. The scale applies after normalising, which turns
    // -1 into -2 in the last row, but float input ignores it.
    const Case cases[] = {
        {"signed byte -127 normalised", {0x81, 0, 0, 0}, 5120, true, 1, 1, 1.0f, {-1.0f}},
        {"signed byte -128 is not clamped", {0x80, 0, 0, 0}, 5120, true, 1, 1, 1.0f, {-1.007874f}},
        {"unsigned byte elements 4 bytes apart", {255, 9, 9, 9, 51, 9, 9, 9}, 5121, true, 2, 1, 1.0f, {1.0f, 0.2f}},
        {"unsigned short 65535 normalised", shorts({65535, 0}), 5123, true, 1, 1, 1.0f, {1.0f}},
        {"3-component shorts 8 bytes apart", shorts({1, 2, 3, 99, 4, 5, 6, 99}), 5123, false, 2, 3, 1.0f, {1, 2, 3, 4, 5, 6}},
        {"2-component shorts 4 bytes apart", shorts({1, 2, 3, 4}), 5123, false, 2, 2, 1.0f, {1, 2, 3, 4}},
        {"texture coordinate 4096 as shorts", shorts({4096, 2048}), 5123, false, 1, 2, 1.0f / 4096.0f, {1.0f, 0.5f}},
        {"float texture coordinates unscaled", floats({0.25f, 0.75f}), 5126, false, 1, 2, 1.0f / 4096.0f, {0.25f, 0.75f}},
        {"signed short -32767 normalised", shorts({0x8001, 0}), 5122, true, 1, 1, 2.0f, {-2.0f}},
    };
    for (const Case& c : cases) {
        // No row expects -99, so a component the conversion leaves out fails the comparison.
        std::vector<float> out(c.expected.size(), -99.0f);
        const AccessorView view = AccessorView::over(c.bytes.data(), c.bytes.size(), c.componentType, 0, 0, c.normalized);
        convertAccessorToFloats(out.data(), view, c.elements, c.components, c.scale);
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << c.what << " [" << i << "]";
        }
    }
}

TEST(AccessorView, ConversionWritesNothingItCannotReadInFull) {
    // Bytes of 7 read as a byte, short or float never give -1, so the -1 marker below stays
    // distinguishable.
    const std::vector<uint8_t> bytes(16, 7);
    float out[8];
    struct Case {
        const char* what;
        uint16_t componentType;
        uint32_t elements, components;
        // Counted in whole elements; the check multiplies by the components.
        size_t written;
    };
    // The first and third rows would fit in the 16 bytes, so they are refused for their type and
    // component count, not for lack of data. In the last row two of three elements fit, which
    // makes six floats; a partial element is not written.
    const Case cases[] = {
        {"unsigned int", 5125, 2, 1, 0},
        {"no elements", 5121, 0, 1, 0},
        {"five components", 5123, 1, 5, 0},
        {"floats past the view", 5126, 8, 1, 4},           // 16 bytes hold four floats
        {"3-component shorts past the view", 5123, 3, 3, 2}, // 8-byte stride: elements at 0 and 8 fit
    };
    for (const Case& c : cases) {
        std::fill(std::begin(out), std::end(out), -1.0f);
        const AccessorView view = AccessorView::over(bytes.data(), bytes.size(), c.componentType, 0, 0, false);
        convertAccessorToFloats(out, view, c.elements, c.components, 1.0f);
        size_t written = 0;
        for (const float v : out) {
            written += v != -1.0f ? 1 : 0;
        }
        // An exact count shows both that the readable elements were converted and that nothing
        // beyond them was touched.
        EXPECT_EQ(written, c.written * c.components) << c.what;
    }
}

} // namespace
} // namespace ql
