/*
 * Checks that buildModelDrawMesh draws only triangles whose indices and vertices are really
 * present, whatever the counts in the model claim. addRigidPart wraps a position stream and an
 * index list into a one-part model, and the result is judged by its triangle count and largest x.
 * A single null context serves all models and is shut down last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "models/ModelMeshDraw.h"
#include "models/ModelResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// A rigid part of one mesh: its POSITION stream as given and one index group of 16-bit indices.
void addRigidPart(ModelResource& model, std::unique_ptr<VertexStream> positions, std::vector<uint16_t> indices,
                  int32_t triangleCount) {
    auto mesh = std::make_unique<ModelMesh>();
    positions->name = String("POSITION");
    positions->componentCount = 3;
    mesh->streams.push_back(std::move(positions));
    auto group = std::make_unique<IndexGroup>();
    // Taken as given, not derived from the indices, so a case can claim more triangles than it
    // stores.
    group->triangleCount = triangleCount;
    group->bytesPerIndex = 2;
    group->data.resize(indices.size() * 2);
    std::memcpy(group->data.data(), indices.data(), group->data.size());
    mesh->indexGroups.push_back(std::move(group));
    auto part = std::make_unique<ModelPart>();
    part->name = String("crate");
    auto component = std::make_unique<MeshComponent>(PartComponent::kMesh);
    // The component keeps a plain pointer while the model becomes the owner. It must be read
    // before the mesh is moved below; the mesh itself stays at its address.
    component->mesh = mesh.get();
    part->addComponent(std::move(component));
    model.addMesh(std::move(mesh));
    model.addNode(std::move(part));
}

struct DrawMeshCase {
    const char* what;
    // A function instead of a stream, since each model takes ownership of its stream and the table
    // is const.
    std::unique_ptr<VertexStream> (*positions)();
    std::vector<uint16_t> indices;
    int32_t triangleCount;
    uint32_t triangles;
    float maxX; // of the drawn vertices
};

TEST(ModelDrawMesh, OnlyTheValuesAStreamHoldsAreRead) {
    const DrawMeshCase cases[] = {
        {"quantized positions are dequantized",
         [] {
             auto s = std::make_unique<VertexStream>();
             s->dataKind = VertexStream::kQuantized16;
             // The largest stored x is 4, and 4 * 0.5 gives the expected 2.0.
             s->dequantizeFactor = 0.5f;
             s->vertexCount = 3;
             s->shorts = {0, 0, 0, 4, 0, 0, 0, 4, 0};
             return s;
         },
         {0, 1, 2}, 1, 1, 2.0f},
        {"a float stream shorter than its vertex count leaves out the triangle past its end",
         [] {
             auto s = std::make_unique<VertexStream>();
             // Vertex 3 is claimed but has no values, so triangle 1, 2, 3 is dropped and 0, 1, 2
             // remains.
             s->vertexCount = 4;
             s->floats = {0, 0, 0, 1, 0, 0, 0, 1, 0}; // three vertices
             return s;
         },
         {0, 1, 2, 1, 2, 3}, 2, 1, 1.0f},
        {"a triangle count past the index bytes draws the triangles they hold",
         [] {
             auto s = std::make_unique<VertexStream>();
             s->vertexCount = 3;
             s->floats = {0, 0, 0, 3, 0, 0, 0, 1, 0};
             return s;
         },
         {0, 1, 2}, 1000000000, 1, 3.0f},
    };
    auto device = createNullContext();
    for (const DrawMeshCase& c : cases) {
        ModelResource model;
        addRigidPart(model, c.positions(), c.indices, c.triangleCount);
        const ModelDrawMesh drawn = buildModelDrawMesh(device, model);
        ASSERT_NE(drawn.mesh, nullptr) << c.what;
        EXPECT_EQ(drawn.triangles, c.triangles) << c.what;
        EXPECT_FLOAT_EQ(drawn.bounds[3], c.maxX) << c.what;
    }
    // A quantized stream without its values draws nothing.
    ModelResource empty;
    // The shorts stay empty although three vertices are claimed.
    auto hollow = std::make_unique<VertexStream>();
    hollow->dataKind = VertexStream::kQuantized16;
    hollow->vertexCount = 3;
    addRigidPart(empty, std::move(hollow), {0, 1, 2}, 1);
    EXPECT_EQ(buildModelDrawMesh(device, empty).mesh, nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
