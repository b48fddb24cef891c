/*
 * Tests renderer helpers without graphics hardware: meshes and shapes, named mesh sets, string
 * tables, recycling pools, buffer mapping and the per-thread frame object. Much of it concerns
 * lifetime: a refilled mesh gets a new buffer, a cleared set lets its buffers go, and the frame
 * object is held only weakly. The name table and the suffix list are shared by the whole process,
 * so their tests neither assume a fresh state nor leave changed suffixes behind. Several refusals
 * are checked by counting logged errors.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "LogCapture.h"
#include "render/MeshSet.h"
#include "render/RecycledObjects.h"
#include "render/RecordValues.h"
#include "render/SimpleMesh.h"
#include "render/StringTables.h"
#include "render/ThreadFrameObject.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// ---- Simple meshes

TEST(SimpleMesh, StridesOfTheStandardLayouts) {
    auto device = createNullContext();
    // Strides are in bytes: 20 is five floats, 28 is seven, 32 is eight and 64 is sixteen.
    EXPECT_EQ(SimpleMesh(MeshLayouts::kPositionTexture, device).stride(), 20);
    EXPECT_EQ(SimpleMesh(MeshLayouts::kPositionColour, device).stride(), 28);
    EXPECT_EQ(SimpleMesh(MeshLayouts::kShape, device).stride(), 32);
    EXPECT_EQ(SimpleMesh(MeshLayouts::kShapeExtended, device).stride(), 64);
}

TEST(SimpleMesh, RefillingReplacesTheBufferAndZeroCountsReleaseIt) {
    auto device = createNullContext();
    const float vertices[2][5] = {};
    SimpleMesh mesh(vertices, 2, MeshLayouts::kPositionTexture, device);
    ASSERT_NE(mesh.vertexBuffer(), nullptr);
    // Two vertices of 20 bytes each.
    EXPECT_EQ(mesh.vertexBuffer()->length(), 40u);
    EXPECT_EQ(mesh.primitiveKind(), 5);
    // Holding the first buffer keeps it alive, so its replacement cannot reuse the address and the
    // comparison below means something.
    const auto first = mesh.vertexBuffer();
    mesh.setVertices(vertices, 1);
    EXPECT_NE(mesh.vertexBuffer(), first); // draws in flight keep the old one
    mesh.setVertices(vertices, 0);
    EXPECT_EQ(mesh.vertexBuffer(), nullptr);
    EXPECT_EQ(mesh.vertexCount(), 0);
    // Unlike a count of zero, which quietly releases the buffer, a negative count is an error and
    // is logged once. The mesh is still left without an index buffer.
    EXPECT_EQ(test::errorsDuring([&] { mesh.setIndices(nullptr, -1); }), 1);
    EXPECT_EQ(mesh.indexBuffer(), nullptr);
}

TEST(SimpleMesh, CentredQuadsAndTheirDiagonals) {
    auto device = createNullContext();
    auto quad = makeTexturedQuad(0, 4, 2, 0.5f, 1.0f, device);
    EXPECT_EQ(quad->vertexCount(), 4);
    EXPECT_EQ(quad->indexCount(), 6);
    EXPECT_EQ(quad->primitiveKind(), 0);
    auto coloured = makeColouredQuad(1, 4, 2, 1, 0, 0, 1, device);
    EXPECT_EQ(coloured->stride(), 28);
    // Six indices of 2 bytes each.
    EXPECT_EQ(coloured->indexBuffer()->length(), 12u);
}

TEST(SimpleMesh, CentredQuadIndicesAreTheStoredListOrItWithTheClearFlagsReplacements) {
    const struct {
        uint32_t flags;
        std::array<uint16_t, 6> indices;
    } cases[] = {
        {0, {0, 1, 2, 0, 2, 3}},
        {2, {0, 1, 2, 0, 2, 3}}, // only bit 0 counts
        {1, kCentredQuadStoredIndices},
        {3, kCentredQuadStoredIndices},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(centredQuadIndices(c.flags), c.indices);
    }
    // The two lists cover the same two triangles, wound the other way round.
    EXPECT_EQ(kCentredQuadStoredIndices, (std::array<uint16_t, 6>{0, 2, 1, 0, 3, 2}));
}

TEST(RecordValues, LastRecordValueIsTheLastRecordsMemberOrZero) {
    // The helper takes a member pointer, so one function can read either field of any record type.
    // An empty list has no last record and gives 0.
    struct Keyed {
        float time;
        float value;
    };
    const std::vector<Keyed> none;
    EXPECT_EQ(lastRecordValue(none, &Keyed::time), 0.0f);
    const std::vector<Keyed> keys = {{0.5f, 2.0f}, {1.5f, -3.0f}};
    EXPECT_EQ(lastRecordValue(keys, &Keyed::time), 1.5f);
    EXPECT_EQ(lastRecordValue(keys, &Keyed::value), -3.0f);
}

TEST(ShapeGeometry, BuildsItsMeshOnceAndRefusesShortData) {
    auto device = createNullContext();
    ShapeGeometry shape;
    shape.vertexCount = 3;
    // Eight floats for each vertex, matching the 32-byte stride expected below.
    shape.vertices.assign(3 * 8, 0.0f);
    shape.indexCount = 3;
    shape.indices = {0, 1, 2};
    ASSERT_TRUE(shape.ensureMesh(device));
    // The address shows that the second ensureMesh call succeeds by keeping the existing mesh
    // instead of building another.
    SimpleMesh* built = shape.mesh.get();
    EXPECT_EQ(built->stride(), 32);
    EXPECT_TRUE(shape.ensureMesh(device));
    EXPECT_EQ(shape.mesh.get(), built);
    ShapeGeometry extended;
    extended.kind = 1;
    extended.vertexCount = 3;
    // 24 floats are supplied where the extended layout needs 3 * 16 = 48. The shape has to be
    // refused before a mesh reads past the end of its data.
    extended.vertices.assign(3 * 8, 0.0f); // the extended layout needs 16 floats a vertex
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(extended.ensureMesh(device)); }), 1);
}

TEST(MeshSet, NamedEntriesAndAClearThatReleasesTheirBuffers) {
    auto device = createNullContext();
    MeshSet set;
    MeshSetEntry* card = set.add("card");
    ASSERT_NE(card, nullptr);
    card->mesh = makeTexturedQuad(0, 2, 2, 1, 1, device);
    card->parts.push_back({"face", {}});
    card->links.push_back({"card", "frame", 1, {}});
    ASSERT_NE(set.add("frame"), nullptr);
    // A repeated name and an empty one each give null and log one error, and neither adds an
    // entry, so the count stays at two.
    EXPECT_EQ(test::errorsDuring([&] {
                  EXPECT_EQ(set.add("card"), nullptr);
                  EXPECT_EQ(set.add(""), nullptr);
              }),
              2);
    EXPECT_EQ(set.count(), 2u);
    // This pointer was obtained before the second entry was added, so entries must keep their
    // address as the set grows.
    EXPECT_EQ(set.find("card"), card);
    EXPECT_EQ(set.find("none"), nullptr);
    // A weak pointer watches the buffer without keeping it alive; a shared one would make the
    // check after the clear fail. The entry pointer itself must not be used once the set is
    // cleared.
    std::weak_ptr<GpuBuffer> vertices = card->mesh->vertexBuffer();
    ASSERT_FALSE(vertices.expired());
    set.clear();
    EXPECT_TRUE(vertices.expired());
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(set.find("frame"), nullptr);
}

// ---- String tables

TEST(InternedNames, NumbersFromOneAndAFallbackBeyond) {
    InternedNames& names = InternedNames::instance();
    const uint32_t a = names.intern("alpha_render_test");
    // Other code in the process may have interned names already, so the exact number is not
    // predictable, only that it is at least 1.
    EXPECT_GE(a, 1u);
    EXPECT_EQ(names.intern("alpha_render_test"), a);
    EXPECT_EQ(names.nameOf(a), "alpha_render_test");
    // One past the count is the first number not yet given out, and 0 is never given out, so both
    // read as the fallback.
    EXPECT_EQ(names.nameOf(names.count() + 1), InternedNames::kFallbackName);
    EXPECT_EQ(names.nameOf(0), InternedNames::kFallbackName);
}

TEST(ModelNameSuffixes, StripTheFirstMatchingSuffix) {
    // Kept so the shared list can be put back at the end; other tests would otherwise see the
    // changed suffixes.
    const auto saved = ModelNameSuffixes::get();
    EXPECT_EQ(ModelNameSuffixes::strip("hero.mesh"), "hero");
    ModelNameSuffixes::set({".lod0", ".lod"});
    EXPECT_EQ(ModelNameSuffixes::strip("hero.lod0"), "hero");
    // Setting a list replaces the old one rather than adding to it, so the suffix stripped at the
    // start now stays.
    EXPECT_EQ(ModelNameSuffixes::strip("hero.mesh"), "hero.mesh");
    ModelNameSuffixes::set(ModelNameSuffixes::get()); // itself: unchanged
    EXPECT_EQ(ModelNameSuffixes::get().size(), 2u);
    ModelNameSuffixes::set(saved);
}

// ---- Pools and the frame registry

TEST(RecycledObjects, OldestRetiredObjectFirstNewestScratchFirst) {
    RecycledObjectPool<int> pool;
    auto one = std::make_unique<int>(1);
    auto two = std::make_unique<int>(2);
    // Ownership moves into the pool, so the address is noted first to recognise the object when it
    // comes back.
    int* first = one.get();
    pool.retire(std::move(one));
    pool.retire(std::move(two));
    auto taken = pool.take([](int&) {});
    EXPECT_EQ(taken.get(), first);

    ScratchBufferPool scratch;
    auto a = scratch.take();
    auto b = scratch.take();
    ASSERT_EQ(a->bytes.length(), 1024u);
    ScratchRecord* last = b.get();
    scratch.give(std::move(a));
    scratch.give(std::move(b));
    // The scratch pool works as a stack: b was given back last, so it is the first to return. The
    // pool above works as a queue instead.
    EXPECT_EQ(scratch.take().get(), last);
}

TEST(NullBuffer, EveryMappingIsAFreshZeroedArea) {
    auto device = createNullContext();
    auto buffer = device->createBuffer(4096, 0, 1);
    uint8_t* p = buffer->map(100, 16, 2);
    ASSERT_NE(p, nullptr);
    // The area spans the buffer's full 4096 bytes, although the map call was passed 100 and 16.
    // The fill is dropped on unmap, so the next mapping must read zero at both ends.
    std::memset(p, 0xAB, 4096);
    buffer->unmap();
    uint8_t* q = buffer->map(0, 0, 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[4095], 0);
    buffer->unmap();
    EXPECT_EQ(buffer->alignment(), 1u);
}

TEST(ThreadFrameObject, PerThreadAndWeak) {
    auto frame = std::make_shared<int>(7);
    setThreadFrameObject(frame);
    EXPECT_EQ(threadFrameObject(), frame);
    // Joined at once, so the check on the other thread is finished while the object is still alive
    // here.
    std::thread([] { EXPECT_EQ(threadFrameObject(), nullptr); }).join();
    // This was the only owner, so the object dies here and the thread's weak reference then yields
    // null.
    frame.reset();
    EXPECT_EQ(threadFrameObject(), nullptr);
    // Clears this thread's entry so that later tests on it start without one.
    setThreadFrameObject(nullptr);
}

} // namespace
} // namespace ql
