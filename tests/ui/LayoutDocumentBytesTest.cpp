/*
 * Checks the byte form of a layout document: writing and reading back, reading a buffer from the
 * FlatBuffers compiler, applying bytes to a container and refusing damaged or oversized input. One
 * sample document holds the unusual values, and a helper compares two documents field by field. A
 * refused read returns false, logs an error and leaves the output empty, and errorsDuring counts
 * those errors. The last test lays out a file from the source tree and is skipped when that file
 * is not there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "ui/LayoutContainer.h"
#include "ui/LayoutDocumentBytes.h"

namespace ql::test {
namespace {

constexpr uint8_t kEdgeTop = 0, kEdgeRight = 1, kEdgeLeft = 3;

// The elements differ in what they leave out: they have four, one, three and no margins, and a
// free width, a missing height or zero sizes.
LayoutDocument sample() {
    LayoutDocument d;
    d.elements.push_back({1, 3, LayoutNode::kFree, 20, -2, {5, 30, 0, 10}});
    d.elements.push_back({2, 1, 80, -1, 2.5f, {4}});       // type 1: the table wrapped once; no height
    // The aspect is 2.5 here but -1 in the next two elements. As -1 is the schema's default, it
    // must read back the same whether or not the bytes hold it.
    d.elements.push_back({3, 3, 10, 12, -1, {1, 2, 3}});
    d.elements.push_back({4, 3, 0, 0, -1, {}});            // zero sizes survive
    d.elements[0].contentKind = 2;                         // content named by path, properties in order
    d.elements[0].hasContentPath = true;
    d.elements[0].contentPath = String("ui/main/loading_screen");
    d.elements[0].hasProperties = true;
    // The second property has an empty value and must still come back as a pair, in second place.
    d.elements[0].properties = {{String("role"), String("card")}, {String("tint"), String("")}};
    d.elements[1].contentKind = 1;                         // a path under another kind is kept, not used
    d.elements[1].hasContentPath = true;
    d.elements[1].contentPath = String("ui/other");
    const int32_t self = layoutNameId(layoutSelfName());
    d.constraints.push_back({1, kEdgeLeft, self, kEdgeLeft, 0});
    d.constraints.push_back({1, kEdgeRight, self, kEdgeRight, 0});
    // Target anchor 2 is the bottom edge, so element 2 hangs under element 1.
    d.constraints.push_back({2, kEdgeTop, 1, 2, 1});
    d.constraints.push_back({3, 5, 2, 4, 7}); // kind 7: read, not applied
    return d;
}

// The sizes are asserted because the loops index both lists by the length of the first. A failed
// assert leaves only this function, and the calling test runs on. The streamed index tells which
// entry differs.
void expectSame(const LayoutDocument& a, const LayoutDocument& b) {
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i) {
        EXPECT_EQ(a.elements[i].id, b.elements[i].id) << i;
        EXPECT_EQ(a.elements[i].type, b.elements[i].type) << i;
        EXPECT_FLOAT_EQ(a.elements[i].width, b.elements[i].width) << i;
        EXPECT_FLOAT_EQ(a.elements[i].height, b.elements[i].height) << i;
        EXPECT_FLOAT_EQ(a.elements[i].aspect, b.elements[i].aspect) << i;
        EXPECT_EQ(a.elements[i].margins, b.elements[i].margins) << i;
        EXPECT_EQ(a.elements[i].contentKind, b.elements[i].contentKind) << i;
        EXPECT_EQ(a.elements[i].hasContentPath, b.elements[i].hasContentPath) << i;
        EXPECT_EQ(a.elements[i].contentPath, b.elements[i].contentPath) << i;
        EXPECT_EQ(a.elements[i].properties, b.elements[i].properties) << i;
    }
    ASSERT_EQ(a.constraints.size(), b.constraints.size());
    for (size_t i = 0; i < a.constraints.size(); ++i) {
        EXPECT_EQ(a.constraints[i].node, b.constraints[i].node) << i;
        EXPECT_EQ(a.constraints[i].anchor, b.constraints[i].anchor) << i;
        EXPECT_EQ(a.constraints[i].targetNode, b.constraints[i].targetNode) << i;
        EXPECT_EQ(a.constraints[i].targetAnchor, b.constraints[i].targetAnchor) << i;
        EXPECT_EQ(a.constraints[i].kind, b.constraints[i].kind) << i;
    }
}

TEST(LayoutDocumentBytes, ADocumentReadsBackAsWritten) {
    const LayoutDocument d = sample();
    const std::vector<uint8_t> bytes = writeLayoutDocument(d);
    LayoutDocument read;
    ASSERT_TRUE(readLayoutDocument(bytes.data(), bytes.size(), read));
    expectSame(d, read);
}

// Bytes that flatc made (not our writer) from this schema and {elements: [{value_type: "ElementTable",
// value: {width: {value: 50}, height: {value: 20}}, id: 7}], constraints: []}:
//   table FloatBox { value: float (id: 0); }
//   table ElementTable { width: FloatBox (id: 0); height: FloatBox (id: 1); aspect: float = -1 (id: 2);
//                        own5..own9: int (ids 3..7); margins: [FloatBox] (id: 8); }
//   union ElementUnion { Wrapper = 1, Other = 2, ElementTable = 3 }
//   table ElementEntry { value: ElementUnion (id: 1); id: int (id: 2); }
//   table Root { (ids 0..3 unused) elements: [ElementEntry] (id: 4); constraints: [ConstraintEntry] (id: 5); }
TEST(LayoutDocumentBytes, ReadsWhatTheFlatBuffersCompilerMakes) {
    const uint8_t bytes[] = {
        0x14, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x04, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00,
        0x10, 0x00, 0x07, 0x00, 0x08, 0x00, 0x0C, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
        0x10, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0E, 0x00, 0x04, 0x00, 0x08, 0x00,
        0x08, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00,
        0x0A, 0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x41, 0x00, 0x00, 0x06, 0x00,
        0x08, 0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x42};
    LayoutDocument d;
    ASSERT_TRUE(readLayoutDocument(bytes, sizeof(bytes), d));
    ASSERT_EQ(d.elements.size(), 1u);
    EXPECT_EQ(d.elements[0].id, 7);
    EXPECT_EQ(d.elements[0].type, 3);
    EXPECT_FLOAT_EQ(d.elements[0].width, 50.0f);
    EXPECT_FLOAT_EQ(d.elements[0].height, 20.0f);
    // The source text gives no aspect, so this is the schema's default. Margins are left out as
    // well and come back as an empty list.
    EXPECT_FLOAT_EQ(d.elements[0].aspect, -1.0f);
    EXPECT_TRUE(d.elements[0].margins.empty());
    EXPECT_TRUE(d.constraints.empty());
}

TEST(LayoutDocumentBytes, AppliedBytesLayOutTheContainerAsTheDocumentDoes) {
    LayoutContainer fromBytes{"bytes"};
    LayoutContainer fromDocument{"document"};
    // The document describes the elements and their constraints but not the container's own size,
    // so both containers get the same rule by hand.
    for (LayoutContainer* c : {&fromBytes, &fromDocument}) c->node().setSizeRule(400, 300, LayoutNode::kNoAspect);
    LayoutDocument d;
    d.elements.push_back({1, 3, LayoutNode::kFree, 20, -2, {5, 30, 0, 10}});
    const int32_t self = layoutNameId(layoutSelfName());
    d.constraints.push_back({1, kEdgeLeft, self, kEdgeLeft, 0});
    d.constraints.push_back({1, kEdgeRight, self, kEdgeRight, 0});
    d.constraints.push_back({1, kEdgeTop, self, kEdgeTop, 1});
    const std::vector<uint8_t> bytes = writeLayoutDocument(d);
    ASSERT_TRUE(applyLayoutDocumentBytes(fromBytes, bytes.data(), bytes.size()));
    fromDocument.applyDocument(d);
    fromBytes.layout();
    fromDocument.layout();
    const LayoutRect& a = fromBytes.findElement(1)->rect;
    const LayoutRect& b = fromDocument.findElement(1)->rect;
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.width, b.width);
    // Comparing the two containers alone would also pass if both were wrong in the same way, so
    // the result is pinned to numbers as well: x is the left margin and the width is 400 - 10 -
    // 30.
    EXPECT_FLOAT_EQ(a.x, 10.0f);
    EXPECT_FLOAT_EQ(a.width, 360.0f);
    // Bad bytes leave the container as it was.
    const uint8_t junk[] = {1, 2, 3};
    // Three bytes cannot even hold the four-byte root offset that a FlatBuffer starts with. The
    // element applied before must still be there afterwards.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(applyLayoutDocumentBytes(fromBytes, junk, sizeof(junk))); }), 1);
    EXPECT_EQ(fromBytes.elementCount(), 1);
}

// Damaged documents: every cut and every single-byte change is either refused or read as some document;
// none reads outside the buffer (the sanitizer build watches) and a refusal leaves the output empty.
TEST(LayoutDocumentBytes, CutOrDamagedBytesAreRefusedOrReadWithinTheBuffer) {
    const std::vector<uint8_t> bytes = writeLayoutDocument(sample());
    int refused = 0;
    {
        const int errors = errorsDuring([&] {
            for (size_t cut = 0; cut < bytes.size(); ++cut) {
                // Each cut is copied into a buffer of exactly its own length, so a read past the
                // cut is a read past the allocation and the sanitizer can see it.
                std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
                LayoutDocument out;
                // Starts with one element, so the check for an empty list below proves that a
                // refusal clears the output and does not merely leave it untouched.
                out.elements.resize(1);
                if (!readLayoutDocument(part.data(), part.size(), out)) {
                    ++refused;
                    EXPECT_TRUE(out.elements.empty());
                }
            }
        });
        // Refusals and logged errors must agree in number: a refusal without a message, or an
        // error logged for an accepted cut, would show here.
        EXPECT_EQ(errors, refused);
    }
    EXPECT_GT(refused, static_cast<int>(bytes.size()) / 2); // most cuts lose the root or a table
    const int flips = errorsDuring([&] {
        for (size_t at = 0; at < bytes.size(); ++at) {
            // 0 wipes out part of an offset or a count. In the top byte of such a value, 0x7F
            // makes it huge and 0xFF makes it negative if it is read as signed.
            for (uint8_t value : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0xFF}}) {
                std::vector<uint8_t> damaged = bytes;
                damaged[at] = value;
                LayoutDocument out;
                // The result is ignored on purpose, since a changed byte may still give a readable
                // document. What counts is that the read stays in bounds and the element count
                // stays under the cap.
                readLayoutDocument(damaged.data(), damaged.size(), out);
                EXPECT_LE(out.elements.size(), layout_document::kMaxElements);
            }
        }
    });
    // At least one of the changes must log an error, or the loop would never have reached the
    // refusing paths.
    EXPECT_GT(flips, 0);
}

TEST(LayoutDocumentBytes, SizesAndCountsBeyondTheCapsAreRefused) {
    struct Case {
        const char* name;
        size_t elements;
        bool accepted;
    } cases[] = {{"at_the_cap", layout_document::kMaxElements, true}, {"past_the_cap", layout_document::kMaxElements + 1, false}};
    for (const Case& c : cases) {
        LayoutDocument d;
        // The elements keep their default values because only their number matters. The cap itself
        // is still accepted, and one more is refused with nothing left in the output.
        d.elements.resize(c.elements);
        const std::vector<uint8_t> bytes = writeLayoutDocument(d);
        LayoutDocument out;
        bool ok = false;
        errorsDuring([&] { ok = readLayoutDocument(bytes.data(), bytes.size(), out); });
        EXPECT_EQ(ok, c.accepted) << c.name;
        EXPECT_EQ(out.elements.size(), c.accepted ? c.elements : 0u) << c.name;
    }
    EXPECT_EQ(errorsDuring([] {
                  LayoutDocument out;
                  EXPECT_FALSE(readLayoutDocument(nullptr, 0, out));
                  // One byte over the cap. Together with the null input above, this makes the two
                  // errors expected below.
                  std::vector<uint8_t> huge(layout_document::kMaxBytes + 1);
                  EXPECT_FALSE(readLayoutDocument(huge.data(), huge.size(), out));
              }),
              2);
}

TEST(LayoutDocumentBytes, TheShippedSideLayoutPlacesTheStageScreensImages) {
    const std::string path = test::sourcePath("content/ui/stage_side_layout.bin");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        GTEST_SKIP() << path << " is not there";
    }
    // At most 4096 bytes are read, so a larger layout file needs a larger buffer here. The resize
    // then cuts the buffer to what fread returned, which gives the reader the true length.
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    LayoutContainer side{"stage_side"};
    // The expected places below hold for this size only. The card is 192 wide and ends 64 before
    // the right edge, so its x is 1136 - 64 - 192 = 880.
    side.node().setSizeRule(1136, 640, LayoutNode::kNoAspect);
    ASSERT_TRUE(applyLayoutDocumentBytes(side, bytes.data(), bytes.size()));
    side.layout();
    const LayoutElement* card = side.findElement(String("card"));
    const LayoutElement* exported = side.findElement(String("export"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(exported, nullptr);
    EXPECT_FLOAT_EQ(card->rect.x, 880.0f); // 64 from the right edge
    EXPECT_FLOAT_EQ(card->rect.y, 40.0f);
    EXPECT_FLOAT_EQ(card->rect.width, 192.0f);
    EXPECT_FLOAT_EQ(exported->rect.x, 880.0f); // left edges aligned
    // The card starts at 40, so with the gap of 12 its height comes out as 108.
    EXPECT_FLOAT_EQ(exported->rect.y, 160.0f); // 12 under the card
    EXPECT_FLOAT_EQ(exported->rect.height, 54.0f);
    // The export image names its content by path and carries its role.
    LayoutDocument d;
    // The same bytes are read a second time into a plain document, where the content kind and path
    // can be checked directly.
    ASSERT_TRUE(readLayoutDocument(bytes.data(), bytes.size(), d));
    ASSERT_EQ(d.elements.size(), 3u);
    EXPECT_EQ(d.elements[1].contentKind, 2);
    EXPECT_EQ(d.elements[1].contentPath, String("ui/main/loading_screen"));
    // The icon under the export image names a file asset.
    EXPECT_EQ(d.elements[2].contentPath, String("textures/checker"));
    const LayoutElement* icon = side.findElement(String("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->rect.x, 880.0f);
    // 160 + 54 + 12. The icon hangs on the export image, which hangs on the card, so a change in
    // the height of either one moves it.
    EXPECT_FLOAT_EQ(icon->rect.y, 226.0f); // 12 under the export image
    EXPECT_FLOAT_EQ(icon->rect.width, 32.0f);
    // Properties pass from the bytes through the document to the element. The card has none, so
    // its list stays empty.
    ASSERT_EQ(exported->properties.size(), 1u);
    EXPECT_EQ(exported->properties[0].first, String("role"));
    EXPECT_EQ(exported->properties[0].second, String("export_image"));
    EXPECT_TRUE(card->properties.empty());
}

} // namespace
} // namespace ql::test
