#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/ObjectAtlas.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

struct Vertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t colour[4], colour2[4];
};

// A unit square of two triangles around the origin, in batch vertices.
std::shared_ptr<Mesh> square(const std::shared_ptr<ql3dContext>& device) {
    auto at = [](float x, float y) { return Vertex{x, y, 0, 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}}; };
    const Vertex vertices[6] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, -1), at(1, 1), at(-1, 1)};
    return Mesh::create(device, vertices, sizeof vertices, batchVertexLayout(), {{0, 6}});
}

// An item drawing `mesh` with `material` and `params`.
DrawItem drawItemOf(const Mesh& mesh, Material& material, DrawParams* params) {
    DrawItem item;
    item.mesh = &mesh;
    item.material = &material;
    item.params = params;
    return item;
}

std::vector<uint8_t> matrixBytes(float scale, float x, float y) {
    const float m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    std::vector<uint8_t> bytes(sizeof m);
    std::memcpy(bytes.data(), m, sizeof m);
    return bytes;
}

// The square mesh, a fixed position-matrix material and the square placed at the left and at the right.
struct DrawListSquares {
    explicit DrawListSquares(const std::shared_ptr<ql3dContext>& device)
        : mesh(square(device)), material(RenderToolkit(device).positionMatrixPipelineDescription()) {}
    std::shared_ptr<Mesh> mesh;
    FixedPipelineMaterial material;
    ByteDrawParams left{matrixBytes(0.25f, -0.5f, 0)};
    ByteDrawParams right{matrixBytes(0.25f, 0.5f, 0)};
};

// Two items of one mesh and material with their own matrices: geometry and pipeline are bound once, the
// parameters twice, and both squares land where their matrices put them.
TEST(DrawListTest, ItemsOfOneMeshAndMaterialBindOnlyTheirParameters) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 16;
    DrawListSquares squares(device);
    ASSERT_NE(squares.mesh, nullptr);
    DrawList list(device);
    list.items().push_back(drawItemOf(*squares.mesh, squares.material, &squares.left));
    list.items().push_back(drawItemOf(*squares.mesh, squares.material, &squares.right));
    const auto [submitted, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
        list.beginPass(DrawPassDesc{});
        list.depthStencilKey().depthTest = false;
        return list.submit(encoder);
    });
    EXPECT_EQ(submitted, 2u);
    EXPECT_EQ(list.bindCounts().geometry, 1u);
    EXPECT_EQ(list.bindCounts().pipelines, 1u);
    EXPECT_EQ(list.bindCounts().params, 2u);
    EXPECT_EQ(squares.material.pipelineCount(), 1u);
    test::expectPixel(image, 4, 8, {255, 255, 255, 255}); // left square: x 2..6
    test::expectPixel(image, 11, 8, {255, 255, 255, 255}); // right square: x 10..14
    test::expectPixel(image, 8, 8, {0, 0, 0, 255});
    test::expectPixel(image, 4, 1, {0, 0, 0, 255});
    device->shutdown();
}

// The list's override params stand for every item's own on the plain submit too: both items draw at the
// override's matrix, bound once, and the items' own matrices are never used.
TEST(DrawListTest, OverrideParamsReplaceEveryItemsOwnOnSubmit) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 16;
    DrawListSquares squares(device);
    ASSERT_NE(squares.mesh, nullptr);
    DrawList list(device);
    for (int i = 0; i < 2; ++i) list.items().push_back(drawItemOf(*squares.mesh, squares.material, &squares.right));
    list.setOverrideParams(&squares.left);
    const auto [submitted, image] = test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
        list.beginPass(DrawPassDesc{});
        list.depthStencilKey().depthTest = false;
        return list.submit(encoder);
    });
    EXPECT_EQ(submitted, 2u);
    EXPECT_EQ(list.bindCounts().params, 1u);
    test::expectPixel(image, 4, 8, {255, 255, 255, 255}); // the override's square: x 2..6
    test::expectPixel(image, 11, 8, {0, 0, 0, 255});      // the items' own square is never drawn
    device->shutdown();
}

TEST(DrawListTest, DepthStencilStatesAreCachedByTheWholeKey) {
    auto device = createNullContext();
    DrawList list(device);
    DepthStencilKey a;
    a.depthTest = false;
    a.depthCompare = 1;
    DepthStencilKey b = a;
    b.depthCompare = 4; // only the compare differs: its own entry although both compare "always"
    const auto first = list.depthStencilState(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->desc().depthCompare, 7u);
    EXPECT_EQ(list.depthStencilState(a), first);
    EXPECT_NE(list.depthStencilState(b), first);
    EXPECT_TRUE(a.equals(a));
    EXPECT_FALSE(a.equals(b));
    device->shutdown();
}

// A material that sets its own pipeline and reads instance attributes.
class InstancedMaterial final : public Material {
public:
    bool hasDirectPipeline() const override { return false; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                       const PipelineDescription*, uint32_t, InstanceLayout&) override {
        return nullptr;
    }
    std::shared_ptr<RenderPipelineState> applyPipeline(const uint8_t*, UploadBufferPool&, const PipelineParams& params,
                                                       const VertexLayout&, InstanceLayout& layout) override {
        variants.push_back(params.variant);
        layout = InstanceLayout{0, 16, 32, 64, 48, 80, 2, true};
        return pipeline;
    }
    std::shared_ptr<RenderPipelineState> pipeline;
    std::vector<int32_t> variants;
};

// Instance records land at the layout's offsets; the instance buffer grows only for a larger run.
TEST(DrawListTest, InstanceRecordsAndTheInstanceBufferGrowth) {
    auto device = createNullContext();
    auto mesh = square(device);
    ASSERT_NE(mesh, nullptr);
    InstancedMaterial material;
    material.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    DrawList list(device);
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    DrawItem item;
    item.mesh = mesh.get();
    item.material = &material;
    item.instance.matrix = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    item.instance.colour = {255, 0, 51, 255};
    item.instance.secondColour = {0, 255, 0};
    list.bindItemState(*encoder, item, nullptr, 0, 0, 20);
    ASSERT_EQ(material.variants, std::vector<int32_t>{2}); // instanced
    std::vector<DrawItem> items(20, item);
    for (const auto& [n, capacity] : std::vector<std::pair<size_t, uint32_t>>{{10, 800}, {20, 1600}, {5, 1600}}) {
        const auto written = list.writeInstanceData(*encoder, items.data(), n);
        ASSERT_NE(written.buffer, nullptr) << n;
        EXPECT_EQ(list.instanceBufferCapacity(), capacity) << n;
    }
    std::array<float, 20> values{};
    writeInstanceRecord(reinterpret_cast<uint8_t*>(values.data()), list.instanceLayout(), item.instance);
    const float expected[20] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 1, 0, 0.2f, 1, 0, 1, 0, 0};
    for (size_t i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    InstanceLayout overlong = list.instanceLayout();
    overlong.stride = 40; // the colours would not fit: left alone
    values.fill(-1);
    writeInstanceRecord(reinterpret_cast<uint8_t*>(values.data()), overlong, item.instance);
    EXPECT_FLOAT_EQ(values[0], 1);
    EXPECT_FLOAT_EQ(values[12], -1);
    list.releaseInstanceBuffer();
    encoder->endEncoding();
    device->shutdown();
}

// Depth keys: ascending keys give descending clip depths, and both zeros key 0.
TEST(DrawListTest, DepthSortKeyTable) {
    const std::vector<std::pair<float, int64_t>> cases = {
        {0.0f, 0}, {-0.0f, 0}, {1.0f, -0x3F800000LL}, {-1.0f, 0x3F800000LL}, {2.0f, -0x40000000LL}};
    for (const auto& [z, key] : cases) EXPECT_EQ(depthSortKey(z), key) << z;
    EXPECT_LT(depthSortKey(5.0f), depthSortKey(2.0f));  // far first
    EXPECT_GT(depthSortKey(-1.0f), depthSortKey(0.0f)); // behind the near plane last
}

// Each sort mode over one shuffled list: keys alone (0, 1), keys then second keys (2, 3), none above 3.
TEST(DrawListTest, SortModeTable) {
    // {sortKey, sortKey2, tag}
    const std::vector<std::array<int64_t, 3>> input = {{5, 1, 0}, {-3, 9, 1}, {5, 0, 2}, {2, 7, 3}, {INT64_MIN, 4, 4}};
    struct Case {
        uint32_t mode;
        std::vector<int64_t> tags;
    };
    const std::vector<Case> cases = {
        {kSortByState, {4, 1, 3, 2, 0}}, {kSortByTexture, {4, 1, 3, 2, 0}}, {7, {0, 1, 2, 3, 4}}, {4, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        std::vector<DrawItem> items;
        for (const auto& [key, key2, tag] : input) {
            DrawItem item;
            item.sortKey = key;
            item.sortKey2 = key2;
            item.userValue = static_cast<uint64_t>(tag);
            items.push_back(item);
        }
        sortDrawItems(items, c.mode);
        std::vector<int64_t> tags;
        for (const DrawItem& item : items) tags.push_back(static_cast<int64_t>(item.userValue));
        EXPECT_EQ(tags, c.tags) << "mode " << c.mode;
    }
    for (uint32_t mode : {uint32_t{kSortByDepth}, uint32_t{kSortByOrder}}) {
        std::vector<DrawItem> items(3);
        items[0].sortKey = 4, items[1].sortKey = -8, items[2].sortKey = 0;
        sortDrawItems(items, mode);
        EXPECT_EQ(items[0].sortKey, -8);
        EXPECT_EQ(items[2].sortKey, 4);
    }
}

// A material that counts the calls made around its draws; `instanced` chooses whether its pipeline reads
// instance records.
class CountingRunMaterial final : public Material {
public:
    bool hasDirectPipeline() const override { return false; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                       const PipelineDescription*, uint32_t, InstanceLayout&) override {
        return nullptr;
    }
    std::shared_ptr<RenderPipelineState> applyPipeline(const uint8_t*, UploadBufferPool&, const PipelineParams&,
                                                       const VertexLayout&, InstanceLayout& layout) override {
        layout = instanced ? InstanceLayout{0, 16, 32, 64, 48, 80, 2, true} : InstanceLayout{};
        return pipeline;
    }
    void uploadDrawData(const InstanceData&, UploadBufferPool&, const PipelineParams&, ql3dRenderEncoder&) override {
        ++uploads;
    }
    void beforeDraw(ql3dRenderEncoder&) override { ++befores; }
    void afterDraw(ql3dRenderEncoder&) override { ++afters; }
    uint32_t flags() const override { return opaque ? 4u : 0u; }
    std::shared_ptr<RenderPipelineState> pipeline;
    bool instanced = true;
    bool opaque = true;
    int uploads = 0, befores = 0, afters = 0;
};

// Runs of equal items: longer than the threshold one instanced draw, else item by item; instance data and
// sort keys do not split a run, a part index or a material does.
TEST(DrawListTest, RunsAndThresholdTable) {
    auto device = createNullContext();
    auto mesh = Mesh::create(device, std::vector<uint8_t>(sizeof(Vertex) * 12).data(), sizeof(Vertex) * 12,
                             batchVertexLayout(), {{0, 6}, {6, 6}});
    ASSERT_NE(mesh, nullptr);
    CountingRunMaterial a, b;
    a.pipeline = b.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    auto item = [&](Material* material, int32_t part, float x) {
        DrawItem out;
        out.mesh = mesh.get();
        out.material = material;
        out.partIndex = part;
        out.instance.matrix[12] = x; // instance data differs: still one run
        out.sortKey = static_cast<int64_t>(x * 10);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<DrawItem> items;
        int32_t threshold;
        uint32_t draws, instancedDraws, instances;
    };
    const std::vector<Case> cases = {
        {"A A B A, threshold 1", {item(&a, 0, 0), item(&a, 0, 1), item(&b, 0, 2), item(&a, 0, 3)}, 1, 3, 1, 2},
        {"three equal, threshold 3", {item(&a, 0, 0), item(&a, 0, 1), item(&a, 0, 2)}, 3, 3, 0, 0},
        {"three equal, threshold 2", {item(&a, 0, 0), item(&a, 0, 1), item(&a, 0, 2)}, 2, 1, 1, 3},
        {"parts differ, threshold 1", {item(&a, 0, 0), item(&a, 1, 0)}, 1, 2, 0, 0},
        {"default threshold", {item(&a, 0, 0), item(&a, 0, 1)}, INT32_MAX, 2, 0, 0},
    };
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    for (const Case& c : cases) {
        DrawList list(device);
        list.setFirstMergeThreshold(c.threshold);
        for (const DrawItem& i : c.items) EXPECT_TRUE(list.queue(i));
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
        EXPECT_EQ(list.flushFirstList(*encoder, DrawPassDesc{}), c.draws) << c.name;
        EXPECT_EQ(list.bindCounts().instancedDraws, c.instancedDraws) << c.name;
        EXPECT_EQ(list.bindCounts().instances, c.instances) << c.name;
        EXPECT_TRUE(list.items().empty()) << c.name; // a flush empties the list it drew
        encoder->endEncoding();
    }
    device->shutdown();
}

// Items of a skinned part draw from its deformed vertices once a result is finished: the skinned buffer is
// the geometry (bound again when the skin changes), and items of different skins never share a run.
TEST(DrawListTest, SkinnedItemsDrawFromTheirPartsDeformedVertices) {
    auto device = createNullContext();
    auto mesh = Mesh::create(device, std::vector<uint8_t>(sizeof(Vertex) * 6).data(), sizeof(Vertex) * 6,
                             batchVertexLayout(), {{0, 6}});
    ASSERT_NE(mesh, nullptr);
    CountingRunMaterial material;
    material.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    DrawSkin posed, otherPosed, unfinished, noBuffer;
    posed.outputBuffer = device->createBuffer(6 * 12, 0, 0);
    posed.outputOffset = 24;
    posed.cpuResultValid = true;
    otherPosed = posed;
    otherPosed.outputBuffer = device->createBuffer(6 * 12, 0, 0);
    unfinished.outputBuffer = device->createBuffer(6 * 12, 0, 0);
    noBuffer.cpuResultValid = true;
    ASSERT_NE(posed.skinnedStream(), nullptr);
    EXPECT_EQ(posed.skinnedStream()->buffer, posed.outputBuffer);
    EXPECT_EQ(posed.skinnedStream()->offset, 24u);
    EXPECT_EQ(unfinished.skinnedStream(), nullptr);
    EXPECT_EQ(noBuffer.skinnedStream(), nullptr);
    auto item = [&](const DrawSkin* skin) {
        DrawItem out;
        out.mesh = mesh.get();
        out.material = &material;
        out.skin = skin;
        return out;
    };
    struct Case {
        const char* name;
        std::vector<DrawItem> items;
        uint32_t draws, instancedDraws, geometry, skinnedDraws;
    };
    const std::vector<Case> cases = {
        {"rigid, rigid", {item(nullptr), item(nullptr)}, 1, 1, 1, 0},
        {"one skin twice", {item(&posed), item(&posed)}, 1, 1, 1, 1},
        {"two skins", {item(&posed), item(&otherPosed)}, 2, 0, 2, 2},
        {"skinned then rigid", {item(&posed), item(nullptr)}, 2, 0, 2, 1},
        {"no result yet", {item(&unfinished)}, 1, 0, 1, 0},
        {"no buffer", {item(&noBuffer)}, 1, 0, 1, 0},
    };
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    for (const Case& c : cases) {
        DrawList list(device);
        list.setFirstMergeThreshold(1);
        for (const DrawItem& i : c.items) EXPECT_TRUE(list.queue(i));
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
        EXPECT_EQ(list.flushFirstList(*encoder, DrawPassDesc{}), c.draws) << c.name;
        EXPECT_EQ(list.bindCounts().instancedDraws, c.instancedDraws) << c.name;
        EXPECT_EQ(list.bindCounts().geometry, c.geometry) << c.name;
        EXPECT_EQ(list.bindCounts().skinnedDraws, c.skinnedDraws) << c.name;
        encoder->endEncoding();
    }
    device->shutdown();
}

// With the statistics switch on, a walk records its item count, each run or single item, why each run
// ended and a summary, and counts its runs; with it off it records nothing. A record taken over by another
// list starts over, and a list's texts stop growing at their limit.
TEST(DrawListTest, DebugStatisticsOfTheWalk) {
    auto device = createNullContext();
    auto mesh = Mesh::create(device, std::vector<uint8_t>(sizeof(Vertex) * 12).data(), sizeof(Vertex) * 12,
                             batchVertexLayout(), {{0, 6}, {6, 6}});
    ASSERT_NE(mesh, nullptr);
    CountingRunMaterial a, b;
    a.pipeline = b.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    DrawItem itemA = drawItemOf(*mesh, a, nullptr);
    DrawItem itemB = drawItemOf(*mesh, b, nullptr);
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    const bool wasOn = drawListDebugStats();

    DrawList list(device);
    list.setFirstMergeThreshold(1);
    setDrawListDebugStats(false);
    setDebugLabel(nullptr, "before");
    const uint64_t startDraws = drawListDebugDrawCount();
    list.items() = {itemA, itemA, itemB, itemA};
    EXPECT_EQ(list.flushFirstList(*encoder, DrawPassDesc{}), 3u);
    EXPECT_EQ(drawListDebugLabel(), "before"); // nothing recorded while the switch is off
    EXPECT_EQ(drawListDebugDrawCount(), startDraws);

    setDrawListDebugStats(true);
    list.items() = {itemA, itemA, itemB, itemA};
    EXPECT_EQ(list.flushFirstList(*encoder, DrawPassDesc{}), 3u);
    const DrawList* owner = nullptr;
    const std::string text = drawListDebugLabel(&owner);
    EXPECT_EQ(owner, &list);
    const std::string m = std::to_string(mesh->drawSerial());
    const std::string ma = std::to_string(a.drawSerial()), mb = std::to_string(b.drawSerial());
    EXPECT_EQ(text, "items 4\n"
                    "run mesh #" + m + " stream own part 0 material #" + ma + " x2\n"
                    "run ends: material\n"
                    "item mesh #" + m + " stream own part 0 material #" + mb + " x1\n"
                    "run ends: material\n"
                    "item mesh #" + m + " stream own part 0 material #" + ma + " x1\n"
                    "runs 3 saved 25.0% mesh changes 0");
    EXPECT_GE(drawListDebugDrawCount(), startDraws + 3);

    // Another list takes the record over; a part index and a mirrored item end runs by their own words.
    DrawList other(device);
    DrawItem partOne = itemA;
    partOne.partIndex = 1;
    DrawItem mirrored = itemA;
    mirrored.mirrored = true;
    other.items() = {itemA, partOne, mirrored};
    other.flushFirstList(*encoder, DrawPassDesc{});
    const std::string second = drawListDebugLabel(&owner);
    EXPECT_EQ(owner, &other);
    EXPECT_EQ(second.rfind("items 3\n", 0), 0u) << second;
    EXPECT_NE(second.find("run ends: geometry\n"), std::string::npos) << second;
    EXPECT_NE(second.find("run ends: geometry mirroring\n"), std::string::npos) << second;
    EXPECT_NE(second.find("runs 3 saved 0.0% mesh changes 0"), std::string::npos) << second;

    // Texts of one list stop at 64 KiB, however many walks follow.
    for (int i = 0; i < 2000; ++i) {
        other.items() = {itemA, itemB};
        other.flushFirstList(*encoder, DrawPassDesc{});
    }
    EXPECT_LE(drawListDebugLabel().size(), 64u * 1024u);
    EXPECT_GT(drawListDebugLabel().size(), 60u * 1024u);

    setDrawListDebugStats(wasOn);
    encoder->endEncoding();
    device->shutdown();
}

// Without instance records the material uploads each item's data itself; a single item is wrapped in its
// before- and after-draw calls, an instanced run's items only get the after-draw call.
TEST(DrawListTest, MaterialCallsAroundSingleItemsAndRuns) {
    auto device = createNullContext();
    auto mesh = square(device);
    ASSERT_NE(mesh, nullptr);
    CountingRunMaterial material;
    material.instanced = false;
    material.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    DrawItem item;
    item.mesh = mesh.get();
    item.material = &material;
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    DrawList list(device);
    list.items() = {item, item, item};
    EXPECT_EQ(list.flushFirstList(*encoder, DrawPassDesc{}), 3u);
    EXPECT_EQ(material.uploads, 3);
    EXPECT_EQ(material.befores, 3);
    EXPECT_EQ(material.afters, 3);
    list.setFirstMergeThreshold(1);
    list.items() = {item, item, item};
    EXPECT_EQ(list.flushFirstList(*encoder, DrawPassDesc{}), 3u);
    EXPECT_EQ(material.uploads, 6);
    EXPECT_EQ(material.befores, 3);
    EXPECT_EQ(material.afters, 6);
    encoder->endEncoding();
    device->shutdown();
}

// With a pre-pass material each non-empty list is drawn twice, first by that material (depth written),
// then by its own with depth compare less-equal; afterwards the compare is less. An empty list is skipped.
TEST(DrawListTest, PrePassDrawsEachListTwice) {
    auto device = createNullContext();
    auto mesh = square(device);
    ASSERT_NE(mesh, nullptr);
    CountingRunMaterial own, prePass;
    own.instanced = prePass.instanced = false;
    own.pipeline = prePass.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    DrawItem item;
    item.mesh = mesh.get();
    item.material = &own;
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    DrawList list(device);
    list.items() = {item, item};
    list.beginPass(*encoder, DrawPassDesc{});
    EXPECT_EQ(list.depthStencilKey().depthCompare, 3u);
    EXPECT_EQ(list.submitLists(*encoder, &prePass, &prePass), 4u);
    EXPECT_EQ(prePass.befores, 2);
    EXPECT_EQ(own.befores, 2);
    EXPECT_EQ(list.depthStencilKey().depthCompare, 1u);
    EXPECT_EQ(list.pass().colourWriteMask, 255);
    EXPECT_TRUE(list.items().empty());
    list.endPass();
    encoder->endEncoding();
    device->shutdown();
}

// The producer's side: opaque items to the first list, others to the second, a material outside the list's
// passes nowhere; a custom submitter gets its list even when it is empty; an empty list starts no pass.
TEST(DrawListTest, QueueingAndCustomSubmitters) {
    auto device = createNullContext();
    auto mesh = square(device);
    ASSERT_NE(mesh, nullptr);
    CountingRunMaterial opaque, clear;
    clear.opaque = false;
    opaque.pipeline = clear.pipeline = device->createRenderPipeline(RenderPipelineDesc{});
    class PassedMaterial final : public Material {
    public:
        bool hasDirectPipeline() const override { return false; }
        const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
        std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                           const PipelineDescription*, uint32_t, InstanceLayout&) override {
            return nullptr;
        }
        uint32_t passMask() const override { return 4; }
    } shadowOnly;
    DrawList list(device);
    list.passMask = 3;
    DrawItem item;
    item.mesh = mesh.get();
    item.material = &opaque;
    EXPECT_TRUE(list.queue(item));
    item.material = &clear;
    EXPECT_TRUE(list.queue(item));
    item.material = &shadowOnly;
    EXPECT_FALSE(list.queue(item));
    EXPECT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.secondItems().size(), 1u);
    EXPECT_EQ(list.firstSortMode(), uint32_t{kSortByState});
    EXPECT_EQ(list.secondSortMode(), uint32_t{kSortByDepth});
    struct Recorder final : DrawListCustomSubmitter {
        void submit(DrawList&, ql3dRenderEncoder&, std::vector<DrawItem>& items, Material*, int, int depthMode) override {
            sizes.push_back(items.size());
            depthModes.push_back(depthMode);
        }
        std::vector<size_t> sizes;
        std::vector<int> depthModes;
    } recorder;
    auto target = device->createRenderTarget(8, 8, PixelFormat::kRgba8, PixelFormat::kNone, 2, 0, 1);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), target);
    EXPECT_EQ(list.flush(*encoder, DrawPassDesc{}), 2u); // both lists in one pass
    EXPECT_TRUE(list.items().empty() && list.secondItems().empty());
    const uint32_t depthStates = list.bindCounts().depthStencil;
    EXPECT_EQ(list.flush(*encoder, DrawPassDesc{}), 0u);
    EXPECT_EQ(list.bindCounts().depthStencil, depthStates); // nothing began
    list.setSecondCustomSubmitter(&recorder);
    EXPECT_EQ(list.flushSecondList(*encoder, DrawPassDesc{}), 0u);
    EXPECT_EQ(recorder.sizes, std::vector<size_t>{0});
    EXPECT_EQ(recorder.depthModes, std::vector<int>{2});
    encoder->endEncoding();
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ObjectAtlasTest, ShelvesFillRowsAndRefuseWhatIsTooWide) {
    auto objects = [](std::vector<std::array<int32_t, 3>> sizes) { // width, height, second cell
        std::vector<AtlasObject> out;
        for (const auto& s : sizes) {
            AtlasObject o;
            o.width = s[0];
            o.height = s[1];
            o.wantsSecondCell = s[2] != 0;
            out.push_back(o);
        }
        return out;
    };
    auto row = objects({{30, 10, 0}, {30, 20, 0}, {30, 5, 0}});
    EXPECT_EQ(shelfPackObjects(row, 64), 22 + 7); // two fit the first row (32 + 32), the third starts a row
    EXPECT_EQ(row[0].cellX, 1);
    EXPECT_EQ(row[1].cellX, 33);
    EXPECT_EQ(row[2].cellX, 1);
    EXPECT_EQ(row[2].cellY, 23);
    auto twin = objects({{10, 10, 1}});
    EXPECT_EQ(shelfPackObjects(twin, 24), 12);
    EXPECT_EQ(twin[0].secondX, 13);
    auto wide = objects({{10, 10, 1}});
    EXPECT_EQ(shelfPackObjects(wide, 23), INT_MAX); // two cells of 12 do not fit 23
    auto skipped = objects({{100, 10, 0}, {0, 5, 0}});
    skipped[0].inAtlas = false;
    EXPECT_EQ(shelfPackObjects(skipped, 16), 0);
    EXPECT_EQ(skipped[0].cellX, -1);
}

TEST(ObjectAtlasTest, PackingGrowsTheWidthByHalvesUntilTheHeightFits) {
    // objects (count of width x height), start width -> the target size needed, or a refusal
    struct Case {
        int count;
        int32_t width, height;
        int32_t start;
        bool fits;
        int32_t neededWidth, neededHeight;
    } cases[] = {
        {1, 600, 10, 0, true, 768, 32},       // too wide for 512: one growth step
        {100, 100, 100, 512, true, 1152, 1024}, // 5, then 7, then 11 cells a row until 10 rows fit
        {1, 10, 10, 2000, true, 2016, 32},    // a wider start is kept (rounded up to 32)
        {1, 9000, 10, 512, false, 0, 0},      // wider than any target
    };
    for (const Case& c : cases) {
        std::vector<AtlasObject> objects(static_cast<size_t>(c.count));
        for (AtlasObject& o : objects) {
            o.width = c.width;
            o.height = c.height;
        }
        int32_t width = 0, height = 0;
        EXPECT_EQ(ObjectAtlas::pack(objects, c.start, width, height), c.fits) << c.count << " x " << c.width;
        if (c.fits) {
            EXPECT_EQ(width, c.neededWidth) << c.count << " x " << c.width;
            EXPECT_EQ(height, c.neededHeight) << c.count << " x " << c.width;
            EXPECT_GE(objects.back().cellX, 1);
        }
    }
}

// Two objects drawn into their cells of the atlas; the second one also in its second cell.
TEST(ObjectAtlasTest, ObjectsAreDrawnIntoTheirCells) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto mesh = square(device);
    ASSERT_NE(mesh, nullptr);
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    ByteDrawParams whole(matrixBytes(1, 0, 0));
    std::vector<AtlasObject> objects(2);
    objects[0].width = 40, objects[0].height = 20;
    objects[1].width = 16, objects[1].height = 16, objects[1].wantsSecondCell = true;
    for (AtlasObject& o : objects) o.items.push_back(drawItemOf(*mesh, material, &whole));
    DrawList list(device);
    DrawPassDesc pass;
    pass.cullFaces = false;
    list.beginPass(pass);
    ObjectAtlas atlas(device);
    ASSERT_TRUE(atlas.render(list, objects, &material));
    device->mainCommandQueue()->commandBuffer(); // the atlas committed its own
    device->waitUntilIdle();
    EXPECT_EQ(atlas.target().width, 512);
    EXPECT_EQ(atlas.target().height, 32);
    const uint32_t w = static_cast<uint32_t>(atlas.target().width), h = static_cast<uint32_t>(atlas.target().height);
    test::RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    ASSERT_TRUE(static_cast<GlFramebuffer*>(atlas.target().framebuffer().get())
                    ->readPixels(0, 0, w, h, image.pixels.data(), image.pixels.size(), w * 4));
    auto alphaAt = [&](int32_t x, int32_t y) { return image.pixels[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4 + 3]; };
    EXPECT_EQ(alphaAt(objects[0].cellX + 20, objects[0].cellY + 10), 255);
    EXPECT_EQ(alphaAt(objects[1].cellX + 8, objects[1].cellY + 8), 255);
    EXPECT_EQ(alphaAt(objects[1].secondX + 8, objects[1].secondY + 8), 255);
    EXPECT_EQ(alphaAt(objects[1].secondX + 20, objects[1].secondY + 8), 0); // past the last cell
    device->shutdown();
}

} // namespace
} // namespace ql
