/*
 * Checks, on a null device context, how vertex layouts, meshes and attachment lists derive their
 * data from raw bytes. Layouts built attribute by attribute tell a mesh how to read its streams,
 * and from these it derives bounds, skinning layouts and joint spheres. A mesh stores its bounds
 * as an attachment in its own holder, which is what model bounds later read, so the last two tests
 * rest on the same data as the mesh ones. Expected values are small enough to work out by hand.
 * Each test that creates a device shuts it down as its last step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/ModelAttachments.h"
#include "render/device/RenderTypes.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

TEST(VertexFormats, SizesAndComponentsByCode) {
    struct Case {
        uint32_t code, bytes, components;
    };
    // Rows are code, bytes, components. Codes 0, 42, 99 and 103 are unknown and must give zero for
    // both sizes, which lets a layout add them without growing.
    const Case cases[] = {{1, 2, 2},   {10, 2, 2},   {2, 3, 3},   {11, 3, 3},   {3, 4, 4},   {9, 4, 4},
                          {40, 4, 4},  {41, 4, 4},   {13, 4, 2},  {25, 4, 2},   {14, 6, 3},  {26, 6, 3},
                          {15, 8, 4},  {27, 8, 4},   {28, 4, 1},  {36, 4, 1},   {29, 8, 2},  {37, 8, 2},
                          {30, 12, 3}, {38, 12, 3},  {31, 16, 4}, {39, 16, 4},  {100, 16, 4}, {101, 36, 9},
                          {102, 64, 16}, {0, 0, 0},  {42, 0, 0},  {99, 0, 0},   {103, 0, 0}};
    for (const Case& c : cases) {
        const VertexFormatInfo info = vertexFormatInfo(c.code);
        EXPECT_EQ(info.bytes, c.bytes) << c.code;
        EXPECT_EQ(info.components, c.components) << c.code;
    }
}

TEST(VertexFormats, LayoutsGrowByWholeWordsOnEveryBinding) {
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, 30, 0, -1);   // 12 bytes at 0
    layout.add(VertexSemantic::kColour, 8, 0, -1);      // three bytes at 12, the stride grows by 4
    layout.add(VertexSemantic::kUv0, 99, 0, -1);        // an unknown format adds nothing
    layout.add(VertexSemantic::kJoints, 39, 1, 0, 1);   // on the second buffer, at its own offset
    // The total stride sums both buffers: 12 + 4 + 0 on binding 0 and 16 on binding 1.
    // strideOfBinding splits that into 16 and 16, and gives 0 for a binding no attribute uses.
    EXPECT_EQ(layout.stride, 32u);
    // The unknown format still gets an attribute entry, at offset 16 where the next one would
    // start. It adds no bytes, but indices into the attributes count it.
    ASSERT_EQ(layout.attributes.size(), 4u);
    EXPECT_EQ(layout.attributes[1].offset, 12u);
    // Format 8 keeps three components although it takes four bytes of stride, so the next
    // attribute starts at 16, not 15.
    EXPECT_EQ(layout.attributes[1].components, 3u);
    EXPECT_EQ(layout.attributes[2].offset, 16u);
    EXPECT_EQ(layout.attributes[3].offset, 0u);
    EXPECT_EQ(layout.attributes[3].flag, 1u);
    EXPECT_EQ(layout.strideOfBinding(0), 16u);
    EXPECT_EQ(layout.strideOfBinding(1), 16u);
    EXPECT_EQ(layout.strideOfBinding(2), 0u);
    VertexLayout other = layout;
    EXPECT_TRUE(other.sameAs(layout));
    // Moving one attribute to another buffer is enough to make two layouts differ, even with
    // offsets and formats unchanged.
    other.attributes[3].binding = 0;
    EXPECT_FALSE(other.sameAs(layout));
}

// Stands in for a real material where a mesh compares flags and pass masks. Its pipeline methods
// return null, so it can serve range merging but not drawing.
class OpaqueFlagsMaterial final : public Material {
public:
    OpaqueFlagsMaterial(uint32_t flags, uint32_t passes) : flags_(flags), passes_(passes) {}
    bool hasDirectPipeline() const override { return true; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                       const PipelineDescription*, uint32_t, InstanceLayout&) override {
        return nullptr;
    }
    uint32_t flags() const override { return flags_; }
    uint32_t passMask() const override { return passes_; }

private:
    uint32_t flags_, passes_;
};

TEST(GpuMesh, ContiguousRangesOfAgreeingMaterialsMerge) {
    auto device = createNullContext();
    // Two separate objects with equal values (opaque, opaqueToo) show that merging compares flags
    // and passes, not pointers. The other two differ from them in one value each: blended in
    // flags, otherPass in the pass mask. Draw ranges hold plain pointers to these materials, so
    // they are declared before the meshes and outlive them.
    OpaqueFlagsMaterial opaque(4, 1), opaqueToo(4, 1), blended(1, 1), otherPass(4, 2);
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    struct Case {
        // Printed with a failed check, since the cases share one loop body.
        const char* what;
        std::vector<MeshDrawRange> ranges;
        bool merged;
        uint32_t count;
    };
    // A range is a byte offset, an index count and a material. Indices are 16-bit, so {0, 6} ends
    // at byte 12 and {12, 6} continues it exactly. In the gap case {0, 3} ends at byte 6 while the
    // next starts at 12. Order counts too: the same two ranges listed backwards stay apart.
    const Case cases[] = {
        {"one range", {{0, 6, &opaque}}, false, 0},
        {"two contiguous", {{0, 6, &opaque}, {12, 6, &opaqueToo}}, true, 12},
        {"three contiguous", {{0, 3, &opaque}, {6, 3, &opaque}, {12, 6, &opaque}}, true, 12},
        {"a gap", {{0, 3, &opaque}, {12, 6, &opaque}}, false, 0},
        {"out of order", {{12, 6, &opaque}, {0, 6, &opaque}}, false, 0},
        {"opaque and blended", {{0, 6, &opaque}, {12, 6, &blended}}, false, 0},
        {"other passes", {{0, 6, &opaque}, {12, 6, &otherPass}}, false, 0},
    };
    for (const Case& c : cases) {
        auto mesh = Mesh::createEmpty(device);
        ASSERT_TRUE(mesh->setIndices(12, false, indices, c.ranges)) << c.what;
        EXPECT_EQ(mesh->mergedRange() != nullptr, c.merged) << c.what;
        if (c.merged) {
            // The merged range starts where the first one did and sums the counts, as in 3 + 3 + 6
            // = 12, and it takes the first range's material.
            EXPECT_EQ(mesh->mergedRange()->byteOffset, 0u);
            EXPECT_EQ(mesh->mergedRange()->indexCount, c.count);
            EXPECT_EQ(mesh->mergedRange()->material, c.ranges[0].material);
        }
        // Merging adds a range beside the originals, which must stay available for drawing part by
        // part.
        EXPECT_EQ(mesh->drawRanges().size(), c.ranges.size());
        EXPECT_NE(mesh->indexBuffer(), nullptr);
    }
    // Ranges outside the indices, or not on an index boundary, are refused and change nothing.
    auto mesh = Mesh::createEmpty(device);
    ASSERT_TRUE(mesh->setIndices(12, false, indices, {{0, 6, &opaque}, {12, 6, &opaque}}));
    // Twelve 16-bit indices are 24 bytes. Seven from byte 12 would end at 26, past the buffer.
    EXPECT_FALSE(mesh->setIndices(12, false, indices, {{12, 7, &opaque}}));
    // Byte 1 falls inside the first 16-bit index, so this range is refused although its end, byte
    // 5, is within the buffer.
    EXPECT_FALSE(mesh->setIndices(12, false, indices, {{1, 2, &opaque}}));
    EXPECT_FALSE(mesh->setIndices(12, true, nullptr, {}));
    // The two ranges and their merged one from the accepted call survive the three refusals, so a
    // failed setIndices leaves a usable mesh.
    EXPECT_EQ(mesh->drawRanges().size(), 2u);
    EXPECT_NE(mesh->mergedRange(), nullptr);
    device->shutdown();
}

// Copies the data into shared storage, so the result does not depend on the lifetime of the
// caller's array. The length is in bytes, not elements.
MeshBytes bytesOf(const void* data, size_t length) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(length);
    std::memcpy(bytes->data(), data, length);
    return bytes;
}

TEST(GpuMesh, StreamsGiveBoundsAndTheSkinningLayouts) {
    auto device = createNullContext();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN sits in one component of the second vertex. That vertex must still count for x: its
    // 3 is what puts the centre at (-1 + 3) / 2 = 1.
    const float a[4][3] = {{-1, 2, 0}, {3, nan, -4}, {0, -5, 1}, {2, 1, 6}};
    VertexLayout layoutA;
    layoutA.add(VertexSemantic::kPosition, 30, 0, -1);
    auto mesh = Mesh::createEmpty(device);
    ASSERT_TRUE(mesh->setVertexStreams(4, bytesOf(a, sizeof a), layoutA, nullptr, {}, true));
    EXPECT_EQ(mesh->bounds().minX, -1.0f);
    EXPECT_EQ(mesh->bounds().minY, -5.0f); // the NaN is ignored
    EXPECT_EQ(mesh->bounds().maxY, 2.0f);
    EXPECT_EQ(mesh->bounds().maxZ, 6.0f);
    EXPECT_EQ(mesh->boundsCentre()[0], 1.0f);
    EXPECT_EQ(mesh->vertexCount(), 4u);
    // A box given in place of the vertices' one, with its centre; an inverted one leaves no bounds.
    mesh->setBounds(Box3{0, 0, 0, 4, 2, 6});
    EXPECT_EQ(mesh->bounds().maxX, 4.0f);
    EXPECT_EQ(mesh->boundsCentre()[2], 3.0f);
    mesh->setBounds(Box3{1, 0, 0, -1, 2, 6});
    EXPECT_TRUE(mesh->bounds().isEmpty());

    // Fewer bytes than vertices, or an attribute past its vertex: refused.
    EXPECT_FALSE(mesh->setVertexStreams(5, bytesOf(a, sizeof a), layoutA, nullptr, {}, true));
    VertexLayout wide = layoutA;
    // Two vertices at stride 8 need just 16 bytes, so the length passes. The refusal has to come
    // from the 12-byte position reaching past its 8-byte vertex.
    wide.stride = 8;
    EXPECT_FALSE(mesh->setVertexStreams(2, bytesOf(a, sizeof a), wide, nullptr, {}, true));

    // Stream B: normal, joints packed in a word, weights as four unsigned 16-bit values.
    struct SkinVertex {
        float normal[3];
        uint32_t joints;
        uint16_t weights[4];
    };
    const SkinVertex b[2] = {{{0, 1, 0}, 0x01020304u, {65535, 0, 0, 0}}, {{1, 0, 0}, 0x00000000u, {0, 0, 0, 0}}};
    VertexLayout layoutB;
    layoutB.add(VertexSemantic::kNormal, 30, 0, -1);
    layoutB.add(VertexSemantic::kJoints, 3, 0, -1);
    layoutB.add(VertexSemantic::kWeights, 21, 0, -1);
    // The struct is copied as raw bytes, so the layout must match it without padding: 12 + 4 + 8 =
    // 24.
    ASSERT_EQ(layoutB.stride, sizeof(SkinVertex));
    ASSERT_TRUE(mesh->setVertexStreams(2, bytesOf(a, 2 * 12), layoutA, bytesOf(b, sizeof b), layoutB, false));
    // Skinned output needs no joints or weights, as they have been applied by then. The normal
    // stays on binding 1 because it came from stream B.
    const VertexLayout& skinned = mesh->skinnedOutputLayout();
    ASSERT_EQ(skinned.attributes.size(), 2u); // position, normal: no joints or weights
    EXPECT_EQ(skinned.attributes[1].binding, 1u);
    // For skinning on the GPU the packed joints and weights are widened to 16 bytes each. Binding
    // 1 becomes normal at 0, joints at 12 and weights at 28, which gives the stride of 44 checked
    // below.
    const VertexLayout& gpu = mesh->gpuSkinningLayout();
    ASSERT_EQ(gpu.attributes.size(), 4u);
    EXPECT_EQ(gpu.attributes[2].format, 39u);
    EXPECT_EQ(gpu.attributes[2].flag, 1u);
    EXPECT_EQ(gpu.attributes[2].offset, 12u); // after the normal's 12 bytes
    EXPECT_EQ(gpu.attributes[3].format, 31u);
    EXPECT_EQ(gpu.attributes[3].offset, 28u);
    // The full layout describes the source bytes as they were given: joints still packed in 4
    // bytes after the normal, so weights start at 12 + 4 = 16.
    const VertexLayout& full = mesh->fullLayout();
    ASSERT_EQ(full.attributes.size(), 4u);
    EXPECT_EQ(full.attributes[2].format, 3u);
    EXPECT_EQ(full.attributes[3].offset, 16u);
    EXPECT_EQ(mesh->gpuSkinningLayout().strideOfBinding(1), 44u);
    // The skinning buffer is asked for after this call, which prepares it from the streams set
    // above.
    mesh->prepareGpuSkinning();
    EXPECT_NE(mesh->skinningBuffer(), nullptr);
    device->shutdown();
}

TEST(GpuMesh, JointSpheresSurroundTheVerticesEachJointWeighs) {
    auto device = createNullContext();
    struct SkinVertex {
        float position[3];
        uint32_t joints; // joint 0 in the most significant byte
        uint16_t weights[4];
    };
    // A vertex extends the sphere of each joint it gives weight to. The first one does so for
    // joints 0 and 1; its last two slots also name joint 0 but carry no weight.
    const SkinVertex b[4] = {
        {{-1, 0, 0}, 0x00010000u, {40000, 25535, 0, 0}}, // joints 0 and 1
        {{3, 0, 0}, 0x00000000u, {65535, 0, 0, 0}},      // joint 0
        {{9, 9, 9}, 0x02000000u, {0, 0, 0, 0}},          // no weight: extends nothing
        {{5, 5, 5}, 0x01000000u, {65535, 0, 0, 0}},      // joint 1
    };
    VertexLayout layoutB;
    layoutB.add(VertexSemantic::kPosition, 30, 0, -1);
    layoutB.add(VertexSemantic::kJoints, 3, 0, -1);
    layoutB.add(VertexSemantic::kWeights, 21, 0, -1);
    auto mesh = Mesh::createEmpty(device);
    // There is no stream A here, so positions have to be found in stream B.
    ASSERT_TRUE(mesh->setVertexStreams(4, nullptr, {}, bytesOf(b, sizeof b), layoutB, true));
    EXPECT_EQ(mesh->bounds().maxX, 9.0f); // the bounds come from stream B's positions
    mesh->computeJointBounds(4);
    ASSERT_EQ(mesh->jointSpheres().size(), 4u);
    // Joint 0 is weighed by x = -1 and x = 3, giving centre 1 and radius 2.
    const auto& j0 = mesh->jointSpheres()[0];
    EXPECT_FLOAT_EQ(j0[0], 1.0f);
    EXPECT_FLOAT_EQ(j0[3], 2.0f);
    // Joint 1 takes (-1, 0, 0) and (5, 5, 5). The box centre is (2, 2.5, 2.5), and the radius is
    // the distance to a corner, with half sizes 3, 2.5 and 2.5.
    const auto& j1 = mesh->jointSpheres()[1];
    EXPECT_FLOAT_EQ(j1[0], 2.0f);
    EXPECT_FLOAT_EQ(j1[3], std::sqrt(9.0f + 6.25f + 6.25f));
    // Joint 2 is named with zero weight and joint 3 not at all; both keep an all-zero sphere.
    for (int j : {2, 3}) {
        for (float v : mesh->jointSpheres()[static_cast<size_t>(j)]) EXPECT_EQ(v, 0.0f) << j;
    }
    // A joint count below the joints the vertices name: those vertices are skipped, nothing is written out of
    // range.
    mesh->computeJointBounds(1);
    ASSERT_EQ(mesh->jointSpheres().size(), 1u);
    // Skipping works per joint slot: the first vertex also names joint 1, yet still counts for
    // joint 0. Without it one point would be left and the radius would be 0, not 2.
    EXPECT_FLOAT_EQ(mesh->jointSpheres()[0][3], 2.0f);
    device->shutdown();
}


TEST(ModelAttachments, KindsAnswerToTheirOwnAndTheirBaseKind) {
    // The holder owns its attachments, and the pointers kept below are borrowed from it. The order
    // of the calls matters: bounds at 0, the slot 1 stream at 1, the marker at 2, the slot 2
    // stream at 3.
    AttachmentHolder mesh;
    addBounds(mesh);
    StreamAttachment* slot1 = addStream(mesh, 7, 1, {});
    mesh.append(std::make_unique<MarkerAttachment>(&mesh, 1));
    StreamAttachment* slot2 = addStream(mesh, 7, 2, {});
    struct Case {
        const char* kind;
        const ModelAttachment* expected;
    };
    // A search returns the first attachment in list order whose own or base kind matches. Both
    // streams answer to the stream kind and slot1 comes first; a kind nobody answers to gives
    // null.
    const Case cases[] = {
        {StreamAttachment::kKind, slot1},
        {kTaggedDataKind, slot1}, // the shared base kind: the first marker or stream in list order
        {MarkerAttachment::kKind, mesh.attachments()[2].get()},
        {BoundsAttachment::kKind, mesh.attachments()[0].get()},
        {"extent", mesh.attachments()[0].get()},
        {FlagAttachment::kKind, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(findKind(mesh, attachmentKindHash(c.kind)), c.expected) << c.kind;
    EXPECT_EQ(findStream(mesh, 7, 2), slot2); // the slot must match
    EXPECT_EQ(findStream(mesh, 7, 3), nullptr);
    EXPECT_EQ(findStream(mesh, 8, 1), nullptr);
    AttachmentHolder copy;
    copy.copyFrom(mesh);
    ASSERT_EQ(copy.attachments().size(), 4u);
    // Copied attachments must point back to the new holder. Keeping the old owner would leave them
    // tied to a holder with its own lifetime.
    EXPECT_EQ(copy.attachments()[1]->owner, &copy);
    EXPECT_EQ(findStream(copy, 7, 2)->slot, 2);
    AttachmentHolder model;
    EXPECT_EQ(addFlag(model)->flag, 1u);
}

TEST(ModelAttachments, ModelBoundsMergeThePlacedMeshBounds) {
    auto device = createNullContext();
    auto mesh = Mesh::createEmpty(device);
    const float corners[2][3] = {{-1, -1, -1}, {1, 1, 1}};
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof corners);
    std::memcpy(bytes->data(), corners, sizeof corners);
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, 30, 0, -1);
    ASSERT_TRUE(mesh->setVertexStreams(2, bytes, layout, nullptr, {}, true));
    ASSERT_TRUE(mesh->setVertexStreams(2, bytes, layout, nullptr, {}, true)); // keeps one bounds attachment
    EXPECT_EQ(mesh->attachments().attachments().size(), 1u);
    AttachmentHolder noBounds;
    AttachmentHolder model;
    // The placed boxes span x 9 to 11 with y -1 to 1, and x -1 to 1 with y -6 to -4; their union
    // gives the values below. The part without bounds sits at the origin, which lies inside that
    // union, so the empty model further down is what proves such parts add no point.
    const BoundsAttachment* box = addModelBounds(
        model, {{&mesh->attachments(), Matrix4::fromTranslation(10, 0, 0)}, {&noBounds, Matrix4{}},
                {&mesh->attachments(), Matrix4::fromTranslation(0, -5, 0)}});
    EXPECT_EQ(box->box.minX, -1.0f);
    EXPECT_EQ(box->box.maxX, 11.0f);
    EXPECT_EQ(box->box.minY, -6.0f);
    EXPECT_EQ(box->box.maxZ, 1.0f);
    // A model of parts without bounds stays empty: minimum above maximum.
    AttachmentHolder empty;
    EXPECT_TRUE(addModelBounds(empty, {{&noBounds, Matrix4{}}})->box.isEmpty());
    device->shutdown();
}

} // namespace
} // namespace ql
