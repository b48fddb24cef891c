// The 3-D world view's frame and the card atlas's packing:
//   - one world frame (WorldView::draw on the null device, with an encoder) holding N animated copies of
//     the sample character (content/models/character.qlm, each posed by its own animation mixer), N = 8,
//     32, 128, with the collection tasks on the process's worker pool against the same frame with every
//     task run on the main thread (collectOnMainThread); counters p50_ms / p99_ms of the frames timed,
//     budget_ms (16.7, one frame at 60 Hz) and in_budget (the share of frames within it);
//   - cards packed per millisecond by the object atlas (ObjectAtlas::pack, card shelves) against a plain
//     shelf packer written here, over the same cards into the same target size; both are checked to place
//     every card inside the target without overlap before they are timed.
//
//   cmake --build build/bench --target views3d_bench && build/bench/bench/views3d_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Task.h"
#include "models/AnimationMixer.h"
#include "models/ModelImporter.h"
#include "models/ModelMeshDraw.h"
#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/ObjectAtlas.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "views3d/WorldView.h"

namespace {

using namespace ql;

constexpr double kBudgetMs = 16.7;

// The sample character, loaded once for the program: its resource, its run-time model (uploaded on the
// null device) and one mesh of its placed parts.
struct Character {
    std::shared_ptr<ql3dContext> device;
    ModelResource resource;
    std::shared_ptr<RuntimeModel> built;
    ModelDrawMesh mesh;
    std::unique_ptr<FixedPipelineMaterial> material;
    bool ready = false;

    Character() {
        device = createNullContext();
        const std::string path = std::string(QL_SOURCE_DIR) + "/content/models/character.qlm";
        if (!ModelImporter::importFile(String(path.c_str()), resource).ok) {
            return;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string problem;
        built = bytes.empty() ? nullptr
                              : buildUploadedRuntimeModel(device, bytes.data(), bytes.size(), String(path.c_str()), problem);
        mesh = buildModelDrawMesh(device, resource);
        if (mesh.mesh && mesh.mesh->bounds().isEmpty()) {
            const float* b = mesh.bounds;
            mesh.mesh->setBounds(Box3{b[0], b[1], b[2], b[3], b[4], b[5]});
        }
        material = std::make_unique<FixedPipelineMaterial>(
            RenderToolkit(device).positionMatrixPipelineDescription(batchVertexLayout()), 4);
        ready = built != nullptr && built->animation != nullptr && mesh.mesh != nullptr;
    }
};

Character& character() {
    static Character c;
    return c;
}

// N characters on a square of tiles in the object layer, each playing the model's animation from its own
// time, seen from above the square's middle.
struct Crowd {
    std::vector<std::unique_ptr<ModelView>> views;
    std::unique_ptr<WorldView> world;
    Matrix4 view;
    Matrix4 projection = Matrix4::perspective(60.0f, 16.0f / 9.0f, 10.0f, 60000.0f);

    Crowd(int n, bool oneThread) {
        Character& c = character();
        world = std::make_unique<WorldView>(1280.0f, 720.0f);
        world->collectOnMainThread = oneThread;
        int side = 1;
        while (side * side < n) {
            ++side;
        }
        world->setMapSize(side, side);
        const float length = c.built->animation->end - c.built->animation->start;
        for (int i = 0; i < n; ++i) {
            auto v = std::make_unique<ModelView>();
            v->setAnimatedModel(c.built->clone(), &c.resource);
            if (AnimationMixer* mixer = v->mixer()) {
                mixer->addLayer(c.built, 0, c.built->animation->start, c.built->animation->end);
            }
            v->setAnimation(0, -1, false, 0.0f);
            v->update(length * static_cast<float>(i) / static_cast<float>(n)); // out of step with the others
            v->drawList.addMesh(c.mesh.mesh, nullptr, nullptr);
            for (Material*& m : v->drawList.parts.back().materials) {
                m = c.material.get();
            }
            world->addModelNode(v.get(), WorldView::kObjectScene, true, false, false, false,
                                static_cast<float>(i % side), static_cast<float>(i / side), 0.0f);
            views.push_back(std::move(v));
        }
        const float middle = 0.5f * WorldView::kTileUnits * static_cast<float>(side);
        view = Matrix4::fromTranslation(-middle, -middle, -(middle * 2.5f + 3000.0f));
    }

    // One frame; its time in milliseconds.
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        auto commands = character().device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(character().device->createPassDescription(RenderPassDesc{}), nullptr);
        encoder->setViewport(0, 0, 1280, 720, 0, 1);
        world->draw(view, projection, 1.0f / 60.0f, character().device, encoder.get());
        encoder->endEncoding();
        commands->commit();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(k, values.size() - 1)];
}

void worldFrame(benchmark::State& state, bool oneThread) {
    if (!character().ready) {
        state.SkipWithError("the sample character did not load with its animation");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n, oneThread);
    for (int i = 0; i < 5; ++i) {
        crowd.frame(); // the lists, the shadow map and the card batch are made with the first frames
    }
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(crowd.frame());
    }
    if (crowd.world->lastItems() == 0) {
        state.SkipWithError("the frame drew none of the characters");
        return;
    }
    const double inBudget = static_cast<double>(std::count_if(times.begin(), times.end(),
                                                              [](double t) { return t <= kBudgetMs; }));
    state.counters["p50_ms"] = percentile(times, 0.50);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["in_budget"] = times.empty() ? 0.0 : inBudget / static_cast<double>(times.size());
    state.counters["items"] = static_cast<double>(crowd.world->lastItems());
    // The characters the object layer advances each frame (its updatable nodes).
    state.counters["animated"] = static_cast<double>(crowd.world->scene(WorldView::kObjectScene).updatableNodes.size());
    state.counters["threads"] = oneThread ? 1.0 : 1.0 + WorkerPool::getInstance()->threadCount();
}

void BM_WorldFrame_Pool(benchmark::State& state) {
    worldFrame(state, false);
}
BENCHMARK(BM_WorldFrame_Pool)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// The reference: the same frame with every collection task run on the main thread.
void BM_WorldFrame_OneThread(benchmark::State& state) {
    worldFrame(state, true);
}
BENCHMARK(BM_WorldFrame_OneThread)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// ---- cards ----

constexpr int kCards = 400;

// Card pictures of characters and props seen at different distances: 24 .. 160 pixels wide and high,
// margins 0 .. 2, one in eight with a second (outline) cell. The same cards in every run.
std::vector<AtlasObject> benchCards() {
    std::mt19937 random(64);
    std::uniform_int_distribution<int> side(24, 160), margin(0, 2), second(0, 7);
    std::vector<AtlasObject> cards(kCards);
    for (AtlasObject& card : cards) {
        card.width = side(random);
        card.height = side(random);
        card.margin = margin(random);
        card.wantsSecondCell = second(random) == 0;
    }
    return cards;
}

// The target size the atlas packs these cards into.
struct AtlasSize {
    int32_t width = 0;
    int32_t height = 0;
    bool ok = false;
};

AtlasSize atlasSize() {
    static const AtlasSize size = [] {
        std::vector<AtlasObject> cards = benchCards();
        AtlasSize s;
        s.ok = ObjectAtlas::pack(cards, 512, s.width, s.height, ShelfRule::kIndentedShelves);
        return s;
    }();
    return size;
}

// A plain shelf packer: cards in the order given, each (with its border of margin + 1 and its second cell
// beside it) at the cursor of the open shelf, a new shelf under the tallest card of the last one when it
// does not fit the width. False when a card is wider than the width or the shelves run past the height.
bool plainShelfPack(std::vector<AtlasObject>& cards, int32_t width, int32_t height) {
    int32_t x = 0, y = 0, shelf = 0;
    for (AtlasObject& card : cards) {
        const int32_t border = card.margin + 1;
        const int32_t cellW = card.width + 2 * border, cellH = card.height + 2 * border;
        const int32_t w = card.wantsSecondCell ? 2 * cellW : cellW;
        if (w > width) {
            return false;
        }
        if (x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + cellH > height) {
            return false;
        }
        card.cellX = x + border;
        card.cellY = y + border;
        if (card.wantsSecondCell) {
            card.secondX = x + cellW + border;
            card.secondY = y + border;
        }
        x += w;
        shelf = std::max(shelf, cellH);
    }
    return true;
}

// Every cell (and second cell) placed inside the width x height target and no two cells overlapping.
bool placedWithoutOverlap(const std::vector<AtlasObject>& cards, int32_t width, int32_t height) {
    struct Cell {
        int32_t x, y, w, h;
    };
    std::vector<Cell> cells;
    for (const AtlasObject& card : cards) {
        if (card.cellX < 0 || card.cellY < 0) {
            return false;
        }
        cells.push_back({card.cellX, card.cellY, card.width, card.height});
        if (card.wantsSecondCell) {
            if (card.secondX < 0 || card.secondY < 0) {
                return false;
            }
            cells.push_back({card.secondX, card.secondY, card.width, card.height});
        }
    }
    for (const Cell& c : cells) {
        if (c.x + c.w > width || c.y + c.h > height) {
            return false;
        }
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = i + 1; j < cells.size(); ++j) {
            const Cell& a = cells[i];
            const Cell& b = cells[j];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
                return false;
            }
        }
    }
    return true;
}

// Cards placed per millisecond of wall time over the timed loop that began at `start`.
double cardsPerMs(const benchmark::State& state, std::chrono::steady_clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ms > 0.0 ? static_cast<double>(state.iterations()) * kCards / ms : 0.0;
}

void BM_CardPack_ObjectAtlas(benchmark::State& state) {
    const AtlasSize size = atlasSize();
    std::vector<AtlasObject> cards = benchCards();
    int32_t width = 0, height = 0;
    if (!size.ok || !ObjectAtlas::pack(cards, 512, width, height, ShelfRule::kIndentedShelves) ||
        !placedWithoutOverlap(cards, size.width, size.height)) {
        state.SkipWithError("the atlas did not place every card without overlap");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ObjectAtlas::pack(cards, 512, width, height, ShelfRule::kIndentedShelves);
        benchmark::DoNotOptimize(cards.data());
        benchmark::DoNotOptimize(height);
    }
    state.counters["cards_per_ms"] = cardsPerMs(state, start);
    state.counters["target_w"] = size.width;
    state.counters["target_h"] = size.height;
}
BENCHMARK(BM_CardPack_ObjectAtlas)->Unit(benchmark::kMicrosecond);

// The reference: the plain shelf packer, the same cards into the same target size.
void BM_CardPack_PlainShelves(benchmark::State& state) {
    const AtlasSize size = atlasSize();
    std::vector<AtlasObject> cards = benchCards();
    if (!size.ok || !plainShelfPack(cards, size.width, size.height) ||
        !placedWithoutOverlap(cards, size.width, size.height)) {
        state.SkipWithError("the plain shelves did not place every card without overlap in the atlas's size");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainShelfPack(cards, size.width, size.height));
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["cards_per_ms"] = cardsPerMs(state, start);
    state.counters["target_w"] = size.width;
    state.counters["target_h"] = size.height;
}
BENCHMARK(BM_CardPack_PlainShelves)->Unit(benchmark::kMicrosecond);

} // namespace
