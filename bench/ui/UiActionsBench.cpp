// Timed UI actions and flying items, each against drawing the tree they move in the same run.
//  - BM_ActionSequences/N: one frame of N action sequences (fade in, hop, delay, fade out, one per shape
//    of an N-shape tree); a sequence that ends is made again, as a screen that keeps its parts moving
//    would. Reference BM_DrawActionTree/N: Stage::drawFrame of the same tree on the null device.
//  - BM_FlyingPieces/N: one frame of five flying items of N pieces each in the air (their clips the
//    fallback squares), items started anew when they land. Reference BM_DrawFlyingPieces/N: drawing the
//    same items.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/ActionSequence.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "ui/FlyingItem.h"
#include "ui/Stage.h"
#include "ui/UiActions.h"

namespace {

struct ShapeTree {
    ql::Stage stage;
    std::vector<std::unique_ptr<ql::Sprite>> groups;
    std::vector<std::unique_ptr<ql::Shape>> shapes;
    explicit ShapeTree(int count) {
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) {
                groups.push_back(std::make_unique<ql::Sprite>());
                stage.root().addChild(groups.back().get());
            }
            auto shape = std::make_unique<ql::Shape>();
            ql::ShapeItem item;
            item.rect = {0, 0, 8, 8};
            shape->setItems({item});
            shape->setPosition(static_cast<float>((i % 100) * 10), static_cast<float>((i / 100 % 100) * 10));
            groups.back()->addChild(shape.get());
            shapes.push_back(std::move(shape));
        }
    }
    ~ShapeTree() {
        for (auto& group : groups) {
            group->removeAllChildren();
        }
        stage.root().removeAllChildren();
    }
};

std::unique_ptr<ql::ActionSequence> sequenceFor(ql::Shape* shape, int index) {
    auto sequence = std::make_unique<ql::ActionSequence>();
    sequence->add(std::make_unique<ql::FadeInAction>(0.2f + 0.01f * static_cast<float>(index % 7), shape));
    sequence->add(std::make_unique<ql::HopAction>(shape, 0.2f, 5.0f));
    sequence->add(std::make_unique<ql::DelayAction>(0.1f * static_cast<float>(index % 5)));
    sequence->add(std::make_unique<ql::FadeOutAction>(0.3f, shape));
    return sequence;
}

void drawFrame(ql::Stage& stage, ql::BatchRenderer& renderer) {
    renderer.beginFrame(1024, 1024);
    stage.drawFrame(renderer, 1024, 1024, 1.0f / 60.0f);
    renderer.flush();
    renderer.endFrame();
}

void BM_ActionSequences(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ShapeTree tree(count);
    std::vector<std::unique_ptr<ql::ActionSequence>> sequences;
    for (int i = 0; i < count; ++i) {
        sequences.push_back(sequenceFor(tree.shapes[static_cast<size_t>(i)].get(), i));
    }
    long restarted = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            auto& sequence = sequences[static_cast<size_t>(i)];
            if (sequence->step(1.0f / 60.0f)) {
                sequence = sequenceFor(tree.shapes[static_cast<size_t>(i)].get(), i);
                ++restarted;
            }
        }
    }
    state.counters["restarts/frame"] =
        benchmark::Counter(static_cast<double>(restarted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ActionSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DrawActionTree(benchmark::State& state) {
    ShapeTree tree(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    drawFrame(tree.stage, renderer);
    for (auto _ : state) {
        drawFrame(tree.stage, renderer);
    }
}
BENCHMARK(BM_DrawActionTree)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Five items from the left to the right of the stage, every piece spawned in the first spawning frame and
// flying for ten seconds, so that they all stay in the air.
struct Flights {
    ql::Stage stage;
    ql::Shape target;
    std::vector<std::unique_ptr<ql::FlyingItem>> items;
    int pieces;
    explicit Flights(int piecesEach) : pieces(piecesEach) {
        ql::ShapeItem item;
        item.rect = {900, 100, 940, 140};
        target.setItems({item});
        stage.root().addChild(&target);
        for (int i = 0; i < 5; ++i) {
            items.push_back(nullptr);
            restart(i);
        }
    }
    void restart(int i) {
        auto& item = items[static_cast<size_t>(i)];
        if (item != nullptr) {
            item->removeFromParent();
        }
        const float y = 100.0f + 150.0f * static_cast<float>(i);
        // Kind 1 carries its amount in pieces of 5.
        item = std::make_unique<ql::FlyingItem>(ql::QuadRect{20, y, 80, y + 60}, 1, pieces * 5, &stage.root(),
                                                &target);
        ql::FlyingItem::Burst burst = item->getBurst();
        burst.spawnDuration = 0.0f;
        burst.flightDuration = 10.0f;
        item->setBurst(burst);
        for (int frame = 0; frame < 3; ++frame) {
            item->update(0.0f); // to the spawning frame: every piece is out
        }
    }
    ~Flights() {
        for (auto& item : items) {
            item->removeFromParent();
        }
        stage.root().removeAllChildren();
    }
};

void BM_FlyingPieces(benchmark::State& state) {
    Flights flights(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            if (!flights.items[static_cast<size_t>(i)]->update(1.0f / 60.0f)) {
                flights.restart(i);
            }
        }
    }
    state.counters["pieces"] = static_cast<double>(5 * flights.items[0]->piecesAlive());
}
BENCHMARK(BM_FlyingPieces)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_DrawFlyingPieces(benchmark::State& state) {
    Flights flights(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    drawFrame(flights.stage, renderer);
    for (auto _ : state) {
        drawFrame(flights.stage, renderer);
    }
}
BENCHMARK(BM_DrawFlyingPieces)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
