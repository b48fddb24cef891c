/*
 * Runs the skinning pass inside small render graphs and compares the vertices it writes with
 * values worked out by hand. A ModelListResource is imported into the graph, SkinningPass::add
 * reads it and gives back a token and the output resource, and runFrame followed by waitForFrame
 * fills that output with one range per mesh part. Results are read after that wait, or inside a
 * pass that has waited on the token. Without a transient buffer the vertices land in the output's
 * bytes; with one they land in pooled buffers that the ranges point to. The last test checks
 * matrix inversion and transposition without a graph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "render/device/GpuResourcePool.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"
#include "render/graph/GraphResources.h"
#include "render/graph/TransientBuffer.h"
#include "render/graph/SkinningPass.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

// Elements 12 to 14 hold the translation because matrices are stored column by column. The rest
// relies on a default Matrix4 being the identity.
Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Two joints: joint 0 stays at the origin; joint 1's node is turned 90 degrees about z and moved by
// (2, 0, 0), with an identity inverse bind matrix.
ModelInstance twoJointModel(bool withNormals) {
    ModelInstance model;
    Matrix4 moved = translation(2, 0, 0);
    // The turn is multiplied on the right, so it acts on a vertex before the move: (1,0,0) becomes
    // (0,1,0), then (2,1,0). The other order would give (3,0,0), then (0,3,0).
    moved.multiply(Matrix4::rotationDegrees({0, 0, 1}, 90));
    model.nodeWorldMatrices = {Matrix4::identity(), moved};
    // With identity inverse bind matrices, a joint's skinning matrix is simply its node's world
    // matrix, which keeps the expected values easy to work out by hand.
    model.skins.push_back({{0, 1}, {Matrix4::identity(), Matrix4::identity()}, nullptr});
    MeshPart part;
    part.positions = {{1, 0, 0}, {0, 1, 0}, {3, 4, 5}};
    if (withNormals) {
        part.normals = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    }
    // Each vertex has four joint slots and four matching weights. Slots that are not needed name
    // joint 0 with weight 0, so they add nothing to the blend.
    part.joints = {{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 0, 0}}};
    part.weights = {{{1, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}}, {{1, 0, 0, 0}}};
    model.parts.push_back(part);
    return model;
}

// Copies one part's vertices out of the CPU-side bytes as floats. It does not look at
// range.buffer, so it fits only the graphs built without a transient buffer. The range must lie
// inside out.bytes.
std::vector<float> floatsOf(const SkinnedVertexResource& out, const SkinnedPartRange& range) {
    std::vector<float> values(range.bytes / sizeof(float));
    std::memcpy(values.data(), out.bytes.data() + range.offset, range.bytes);
    return values;
}

// Two equal models go through the pass so that the second part starts at a non-zero offset, where
// an alignment or offset mistake would show. Normals are interleaved with positions: three
// vertices give 18 floats with normals and 9 without.
TEST(SkinningPassTest, TwoJointMeshMatchesHandComputedVertices) {
    struct Case {
        bool normals;
        std::vector<float> expected;
    };
    const Case cases[] = {
        // (1,0,0) on joint 1: turned to (0,1,0), moved to (2,1,0); normal (1,0,0) turns to (0,1,0).
        // (0,1,0) half on each: (0,1,0) and (-1,0,0)+(2,0,0) blend to (0.5,0.5,0); normal along z stays.
        // (3,4,5) on joint 0 stays.
        {true, {2, 1, 0, 0, 1, 0, 0.5f, 0.5f, 0, 0, 0, 1, 3, 4, 5, 0, 1, 0}},
        {false, {2, 1, 0, 0.5f, 0.5f, 0, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normals);
        RenderGraph graph(3, "graph-test");
        auto* list = static_cast<ModelListResource*>(graph.addResource(std::make_unique<ModelListResource>()));
        SkinnedVertexResource* out = nullptr;
        ResourceNode* token = SkinningPass::add(graph, graph.importResource(list), &out);
        ASSERT_NE(token, nullptr);
        ASSERT_NE(out, nullptr);
        const ModelInstance model = twoJointModel(c.normals);
        const ModelInstance second = twoJointModel(c.normals);
        // The list holds plain addresses, so both models have to stay alive until the last frame
        // has been waited for.
        list->instances = {&model, &second};
        std::vector<float> seenAfter;
        auto drawPass = std::make_unique<CallbackPass<int>>("draw");
        // This form of the callback also receives the pass itself, which the body needs to reach
        // its inputs and wait on the token.
        drawPass->bodyWithPass = [&](int&, GraphPass& self) {
            if (self.inputs.front()->wait()) { // the token: the skinning pass is done
                seenAfter = floatsOf(*out, out->ranges.at(1));
            }
            return 1;
        };
        PassBuilder draw(graph, std::move(drawPass));
        // Reading the token is what ties the draw pass to the skinning pass; it is the only input,
        // so inputs.front() in the body is the token.
        draw.read(token);
        draw.commit();
        // The second frame runs on the same graph and output, so the size check below also proves
        // that ranges are rebuilt per frame and not appended to the old ones.
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(graph.runFrame());
            ASSERT_TRUE(graph.waitForFrame(5s));
            ASSERT_EQ(out->ranges.size(), 2u);
            EXPECT_EQ(out->ranges[1].offset % SkinnedVertexResource::kAlignment, 0u);
            for (const SkinnedPartRange& range : out->ranges) {
                const std::vector<float> got = floatsOf(*out, range);
                ASSERT_EQ(got.size(), c.expected.size());
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << "value " << i;
                }
            }
            EXPECT_EQ(seenAfter.size(), c.expected.size()); // the reader of the token saw finished data
        }
    }
}

// Many models in one frame, each with its own joint placement, some with a second skin that their parts
// use, on several workers: every part is deformed by its own model's joints, frame after frame.
TEST(SkinningPassTest, EachModelsPartsUseThatModelsJoints) {
    constexpr int kModels = 12;
    constexpr int kPartsPerModel = 3;
    std::vector<ModelInstance> models(kModels);
    for (int i = 0; i < kModels; ++i) {
        ModelInstance& model = models[static_cast<size_t>(i)];
        model.nodeWorldMatrices = {Matrix4::identity(), Matrix4::identity()};
        // Odd models get a one-joint skin at index 0, which pushes the skin in use to index 1. A
        // pass that ignored skinIndex would find no joint 1 in the first skin.
        const bool secondSkin = i % 2 == 1;
        if (secondSkin) {
            model.skins.push_back({{0}, {Matrix4::identity()}, nullptr}); // a skin the parts do not use
        }
        model.skins.push_back({{0, 1}, {Matrix4::identity(), Matrix4::identity()}, nullptr});
        for (int p = 0; p < kPartsPerModel; ++p) {
            MeshPart part;
            // The two vertices identify their origin: the first follows joint 1 and so reveals the
            // model, the second stays on joint 0 and carries the part number in z. Model 5, part 2
            // in frame 2 must give (11,0,0) and (3,4,2).
            part.positions = {{1, 0, 0}, {3, 4, static_cast<float>(p)}};
            part.joints = {{{1, 0, 0, 0}}, {{0, 0, 0, 0}}};
            part.weights = {{{1, 0, 0, 0}}, {{1, 0, 0, 0}}};
            part.skinIndex = secondSkin ? 1 : 0;
            model.parts.push_back(part);
        }
    }
    RenderGraph graph(4, "graph-test");
    auto* list = static_cast<ModelListResource*>(graph.addResource(std::make_unique<ModelListResource>()));
    SkinnedVertexResource* out = nullptr;
    ASSERT_NE(SkinningPass::add(graph, graph.importResource(list), &out), nullptr);
    // Addresses are taken only now that the vector has its final size; growing it later would
    // leave the list with dangling pointers.
    for (const ModelInstance& model : models) {
        list->instances.push_back(&model);
    }
    // Frames count from 1 because a factor of 0 would put joint 1 of all models at the origin and
    // hide a mix-up. The matrices are changed only between frames, after the previous wait, when
    // no worker is reading them.
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        for (int i = 0; i < kModels; ++i) { // joint 1 of model i sits at (i * frame, 0, 0)
            models[static_cast<size_t>(i)].nodeWorldMatrices[1] = translation(static_cast<float>(i * frame), 0, 0);
        }
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
        ASSERT_EQ(out->ranges.size(), static_cast<size_t>(kModels * kPartsPerModel));
        for (const SkinnedPartRange& range : out->ranges) {
            // The model's index comes from its address within the vector, so the check does not
            // depend on the order in which the ranges are listed.
            const int i = static_cast<int>(range.model - models.data());
            SCOPED_TRACE(i);
            const std::vector<float> expected = {1.0f + static_cast<float>(i * frame), 0, 0, 3, 4,
                                                 static_cast<float>(range.part)};
            const std::vector<float> got = floatsOf(*out, range);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t v = 0; v < got.size(); ++v) {
                EXPECT_NEAR(got[v], expected[v], 1e-5f) << "value " << v;
            }
        }
    }
}

// The frame's vertex node is the plain sum of the parts' bytes; each part starts at its buffer's
// alignment, and one that does not fit in the rest of the node goes to offset 0 of a fresh node of the same
// size (after the parts already queued have been written).
TEST(SkinningPassTest, PartsAreAlignedToTheBufferAndOverflowIntoAFreshNode) {
    std::vector<ModelInstance> models(3);
    for (size_t i = 0; i < models.size(); ++i) {
        models[i].nodeWorldMatrices = {Matrix4::fromTranslation(static_cast<float>(i), 0, 0)};
        models[i].skins.push_back({{0}, {Matrix4::identity()}, nullptr});
        MeshPart part;
        part.positions = {{0, 0, 0}, {1, 1, 1}};
        part.joints = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}};
        part.weights = {{{1, 0, 0, 0}}, {{1, 0, 0, 0}}};
        models[i].parts.push_back(part);
    }
    // Two positions of three floats make 24 bytes, so the node for three parts holds 72. At
    // alignment 1 the parts start at 0, 24 and 48; at alignment 256 the second would start at 256,
    // beyond the end of the node.
    const size_t partBytes = skinnedPartBytes(models[0].parts[0]);
    ASSERT_GT(partBytes, 0u);
    // A second part at offset 256 fits only if 256 + partBytes <= 3 * partBytes, that is from 128
    // bytes upwards.
    ASSERT_LT(partBytes, 128u); // so that 256-byte steps leave no room for a second part
    struct Case {
        const char* title;
        std::shared_ptr<ql3dContext> device;
        std::vector<size_t> offsets;
        std::vector<int> bufferIndex; // which of the frame's buffers each part went to
        bool readable;                // the device keeps buffer contents
    };
    const std::vector<Case> cases = {
        {"alignment 1", createNullContext(), {0, partBytes, 2 * partBytes}, {0, 0, 0}, false},
        {"alignment 256", createMetalContext(), {0, 0, 0}, {0, 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(c.device, nullptr);
        RenderGraph graph(2, "skinning-test");
        // The transient buffer draws its nodes from the pool service, and on a graph without one
        // its allocation is refused, so the service is registered first.
        graph.addService(std::make_unique<GpuResourcePoolService>(std::make_shared<GpuResourcePool>(c.device)));
        TransientBuffer* vertices = graph.createTransientBuffer(1, "vertices");
        auto* list = static_cast<ModelListResource*>(graph.addResource(std::make_unique<ModelListResource>()));
        for (const ModelInstance& model : models) {
            list->instances.push_back(&model);
        }
        SkinnedVertexResource* out = nullptr;
        ASSERT_NE(SkinningPass::add(graph, graph.importResource(list), &out, nullptr, vertices), nullptr);
        ASSERT_TRUE(graph.runFrame());
        ASSERT_TRUE(graph.waitForFrame(5s));
        ASSERT_EQ(out->ranges.size(), models.size());
        // Collects the distinct buffers in order of first appearance. A buffer's position in this
        // list is the index compared with bufferIndex, so the check needs no knowledge of which
        // node the pool hands out.
        std::vector<GpuBuffer*> buffers;
        for (size_t i = 0; i < out->ranges.size(); ++i) {
            const SkinnedPartRange& range = out->ranges[i];
            SCOPED_TRACE(i);
            ASSERT_NE(range.buffer, nullptr);
            // The length is the same for overflow nodes: a fresh node has the full 72 bytes even
            // though it receives a single part of 24.
            EXPECT_EQ(range.buffer->length(), models.size() * partBytes); // the plain sum
            EXPECT_EQ(range.offset, c.offsets[i]);
            if (std::find(buffers.begin(), buffers.end(), range.buffer.get()) == buffers.end()) {
                buffers.push_back(range.buffer.get());
            }
            EXPECT_EQ(std::find(buffers.begin(), buffers.end(), range.buffer.get()) - buffers.begin(),
                      c.bufferIndex[i]);
            if (c.readable) {
                float values[6] = {};
                const uint8_t* mapped = range.buffer->map(range.offset, sizeof values, 1);
                ASSERT_NE(mapped, nullptr);
                std::memcpy(values, mapped, sizeof values);
                range.buffer->unmap();
                const float x = static_cast<float>(i);
                // Model i moves its part by (i, 0, 0), so a part written to the wrong node or
                // overwritten by a later one shows up in x.
                const float expected[6] = {x, 0, 0, x + 1, 1, 1};
                for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(values[k], expected[k]) << k;
            }
        }
        // After an overflow the output's own buffer is still the one that took the first part, so
        // a reader of later parts has to go by each range's buffer.
        EXPECT_EQ(out->buffer, out->ranges.front().buffer);
        // The ranges hold buffers that belong to this device, so the graph is cleared before the
        // device is shut down.
        graph.clear();
        c.device->shutdown();
    }
}

// An empty model list is a normal frame, not an error: the token still completes, so passes that
// depend on it run and are not left waiting.
TEST(SkinningPassTest, NoModelsStillCompletesTheToken) {
    RenderGraph graph(2, "graph-test");
    auto* list = static_cast<ModelListResource*>(graph.addResource(std::make_unique<ModelListResource>()));
    SkinnedVertexResource* out = nullptr;
    ResourceNode* token = SkinningPass::add(graph, graph.importResource(list), &out);
    bool readerRan = false;
    PassBuilder draw(graph, makeCallbackPass<int>("draw", [&](int&) { readerRan = true; }));
    draw.read(token);
    draw.commit();
    // A failing ASSERT inside the lambda leaves only the lambda, so the checks after it still run
    // and may report follow-on failures.
    EXPECT_EQ(test::errorsDuring([&] {
                  ASSERT_TRUE(graph.runFrame());
                  ASSERT_TRUE(graph.waitForFrame(5s));
              }),
              0);
    EXPECT_TRUE(readerRan);
    EXPECT_TRUE(out->bytes.empty()); // nothing sized
    EXPECT_EQ(out->used, 0u);
}

// A resource of another type and a null node are each refused with a null token and exactly one
// reported error. The refusal comes before any pass is registered, so the graph stays empty and
// usable.
TEST(SkinningPassTest, RefusesAnythingButAModelList) {
    RenderGraph graph(1, "graph-test");
    ResourceNode* other = graph.importResource(graph.addResource(std::make_unique<TokenResource>("not models")));
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(SkinningPass::add(graph, other), nullptr); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(SkinningPass::add(graph, nullptr), nullptr); }), 1);
    EXPECT_EQ(graph.passCount(), 0u);
}

TEST(SkinningPassTest, MatrixInverseAndTranspose) {
    Matrix4 m = translation(1, 2, 3);
    m.multiply(Matrix4::rotationDegrees({0, 1, 0}, 30));
    Matrix4 inverse = m;
    // Inversion works in place and reports success, so the original is kept in m for the product,
    // which must be the identity within float rounding.
    ASSERT_TRUE(invertMatrix4(inverse));
    Matrix4 product = m;
    product.multiply(inverse);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(product.m[i], Matrix4::identity().m[i], 1e-5f);
    }
    Matrix4 flat;
    flat.m[10] = 0; // no z: cannot be inverted
    Matrix4 kept = flat;
    // A failed inversion must leave its argument untouched; the byte comparison with flat catches
    // even a partly written result.
    EXPECT_FALSE(invertMatrix4(kept));
    EXPECT_EQ(std::memcmp(kept.m, flat.m, sizeof flat.m), 0);
    Matrix4 t = translation(7, 8, 9);
    transposeMatrix4(t);
    // at takes row, then column. The translation starts in column 3, rows 0 to 2, and transposing
    // moves it to row 3, so 7 goes from at(0, 3) to at(3, 0) and leaves 0 behind.
    EXPECT_EQ(t.at(3, 0), 7);
    EXPECT_EQ(t.at(3, 2), 9);
    EXPECT_EQ(t.at(0, 3), 0);
}

} // namespace
} // namespace ql
