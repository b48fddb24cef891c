// The display tree's per-frame costs on the null device.
//  - BM_SpriteDrawTree/N: Stage::drawFrame over a tree of N display objects (sprites of ten children,
//    every leaf a one-item shape; transforms and colour composed at every level) recording into the
//    batch renderer. Reference BM_FlatQuads/N: the same quads handed to the batch renderer directly in a
//    flat loop (what the renderer alone costs). Counter allocs: heap allocations per frame.
//  - BM_TouchPass/N: one touch began and ended through the stage's routing on that tree. Reference
//    BM_TreeWalk/N: a bare recursive visit of every node.
//  - BM_ScaleGridPanels/N: N nine-quad panels under clips scaled by 2, as scale-grid shapes (cut and moved
//    every frame). Reference BM_PlainPanels/N: the same panels as plain shapes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "ui/MeshShape.h"
#include "ui/ShapeKinds.h"
#include "ui/Stage.h"

namespace {

std::atomic<long> gAllocations{0};

} // namespace

// Counting replacements of the global allocation functions (malloc-backed on both sides).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Tree {
    ql::Stage stage;
    std::vector<std::unique_ptr<ql::DisplayObject>> nodes;
    std::vector<ql::QuadRect> quads; // stage-space boxes of the leaves, for the reference

    explicit Tree(int count) {
        // Groups of ten shapes under a sprite; the sprites in tens under further sprites.
        std::vector<ql::Sprite*> level;
        int made = 0;
        int leaf = 0;
        std::vector<ql::DisplayObject*> current;
        while (made < count) {
            auto shape = std::make_unique<ql::Shape>();
            ql::ShapeItem item;
            const float x = static_cast<float>((leaf % 100) * 10);
            const float y = static_cast<float>((leaf / 100 % 100) * 10);
            item.rect = {0, 0, 8, 8};
            shape->setItems({item});
            shape->setPosition(x, y);
            quads.push_back({x, y, x + 8, y + 8});
            current.push_back(shape.get());
            nodes.push_back(std::move(shape));
            ++made;
            ++leaf;
        }
        // Build sprite levels until one root group remains.
        while (current.size() > 10) {
            std::vector<ql::DisplayObject*> parents;
            for (size_t i = 0; i < current.size(); i += 10) {
                auto sprite = std::make_unique<ql::Sprite>();
                sprite->setInteractive(true);
                for (size_t j = i; j < current.size() && j < i + 10; ++j) {
                    sprite->addChild(current[j]);
                }
                parents.push_back(sprite.get());
                nodes.push_back(std::move(sprite));
            }
            current.swap(parents);
        }
        for (ql::DisplayObject* top : current) {
            stage.root().addChild(top);
        }
    }
    ~Tree() { stage.root().removeAllChildren(); }
};

void BM_SpriteDrawTree(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    auto frame = [&] {
        renderer.beginFrame(1024, 1024);
        tree.stage.drawFrame(renderer, 1024, 1024, 1.0f / 60.0f);
        renderer.flush(); // no render context: discarded, recording reset
        renderer.endFrame();
    };
    frame(); // warm: the renderer's arrays reach their size
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs"] = static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_SpriteDrawTree)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_FlatQuads(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    for (auto _ : state) {
        renderer.beginFrame(1024, 1024);
        for (const ql::QuadRect& q : tree.quads) {
            renderer.addQuad(nullptr, 0, q, {1, 1, 1, 1});
        }
        renderer.flush();
        renderer.endFrame();
    }
}
BENCHMARK(BM_FlatQuads)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Arcs (progress-ring sectors) on the stage: a steady frame only hands their strips' triangles on; the
// reference below adds the same triangles to the renderer directly.
struct Arcs {
    ql::Stage stage;
    std::vector<std::unique_ptr<ql::ArcShape>> arcs;
    explicit Arcs(int count) {
        for (int i = 0; i < count; ++i) {
            auto arc = std::make_unique<ql::ArcShape>(10.0f, 18.0f, 1.0f, 0.1f * static_cast<float>(i % 60),
                                                      1.0f + 0.05f * static_cast<float>(i % 80));
            arc->setPosition(static_cast<float>(20 + (i * 37) % 980), static_cast<float>(20 + (i * 53) % 980));
            stage.root().addChild(arc.get());
            arcs.push_back(std::move(arc));
        }
    }
    ~Arcs() { stage.root().removeAllChildren(); }
};

// Draws the stage on the null device once a benchmark step, with the heap allocations of a frame.
void drawStageFrames(benchmark::State& state, ql::Stage& stage) {
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    auto frame = [&] {
        renderer.beginFrame(1024, 1024);
        stage.drawFrame(renderer, 1024, 1024, 1.0f / 60.0f);
        renderer.flush();
        renderer.endFrame();
    };
    frame();
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs"] = static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
}

void BM_ArcShapesDraw(benchmark::State& state) {
    Arcs scene(static_cast<int>(state.range(0)));
    drawStageFrames(state, scene.stage);
}
BENCHMARK(BM_ArcShapesDraw)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ArcTrianglesDirect(benchmark::State& state) {
    Arcs scene(static_cast<int>(state.range(0)));
    // The strips as world-space triangle lists, made once.
    std::vector<std::vector<ql::BatchPoint>> triangles;
    for (const auto& arc : scene.arcs) {
        const ql::ShapeStrip& strip = arc->getStrip(0);
        std::vector<ql::BatchPoint> points;
        for (int i = 0; i < strip.triangleCount(); ++i) {
            for (int k = 0; k < 3; ++k) {
                const ql::ShapeVertex& v = strip.vertices[static_cast<size_t>(i + k)];
                points.push_back({v.x + arc->getX(), v.y + arc->getY()});
            }
        }
        triangles.push_back(std::move(points));
    }
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    for (auto _ : state) {
        renderer.beginFrame(1024, 1024);
        for (const auto& points : triangles) {
            renderer.addTriangles(nullptr, 0, points.data(), nullptr, points.size(), {1, 1, 1, 1});
        }
        renderer.flush();
        renderer.endFrame();
    }
}
BENCHMARK(BM_ArcTrianglesDirect)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TouchPass(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    renderer.beginFrame(1024, 1024);
    tree.stage.drawFrame(renderer, 1024, 1024, 0.0f);
    renderer.endFrame();
    ql::TouchEvent e{1, 504, 304, 504, 304, 504, 304};
    tree.stage.touchBegan(e); // warm the tracker
    tree.stage.touchEnded(e);
    const long before = gAllocations.load();
    long events = 0;
    for (auto _ : state) {
        tree.stage.touchBegan(e);
        tree.stage.touchEnded(e);
        ++events;
    }
    state.counters["allocs"] = static_cast<double>(gAllocations.load() - before) / static_cast<double>(events);
}
BENCHMARK(BM_TouchPass)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

int visit(const ql::DisplayObject* o) {
    int n = 1;
    if (o->isSprite()) {
        const auto* s = static_cast<const ql::Sprite*>(o);
        for (int i = 0; i < s->getNumChildren(); ++i) {
            n += visit(s->getChildAt(i));
        }
    }
    return n;
}

void BM_TreeWalk(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(visit(&tree.stage.root()));
    }
}
BENCHMARK(BM_TreeWalk)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Panels of nine quads (a 3 x 3 frame) under clips scaled by 2: as scale-grid shapes (cut at the grid
// and moved every frame) or as plain shapes (the reference).
struct Panels {
    ql::Stage stage;
    std::vector<std::unique_ptr<ql::Sprite>> clips;
    std::vector<std::unique_ptr<ql::Shape>> shapes;

    Panels(int count, bool grid) {
        std::vector<ql::ShapeItem> items;
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                ql::ShapeItem item;
                item.rect = {i * 8.0f, j * 8.0f, i * 8.0f + 8.0f, j * 8.0f + 8.0f};
                items.push_back(item);
            }
        }
        for (int n = 0; n < count; ++n) {
            auto clip = std::make_unique<ql::Sprite>();
            clip->setPosition(static_cast<float>((n % 20) * 50), static_cast<float>((n / 20 % 20) * 50));
            clip->setScale(2.0f);
            std::unique_ptr<ql::Shape> shape;
            if (grid) {
                shape = std::make_unique<ql::ScaleGridShape>(items, ql::QuadRect{8, 8, 16, 16});
            } else {
                shape = std::make_unique<ql::Shape>();
                shape->setItems(items);
            }
            clip->addChild(shape.get());
            stage.root().addChild(clip.get());
            clips.push_back(std::move(clip));
            shapes.push_back(std::move(shape));
        }
    }
    ~Panels() {
        for (auto& clip : clips) clip->removeAllChildren();
        stage.root().removeAllChildren();
    }
};

void drawPanels(benchmark::State& state, bool grid) {
    Panels panels(static_cast<int>(state.range(0)), grid);
    drawStageFrames(state, panels.stage);
}

void BM_ScaleGridPanels(benchmark::State& state) { drawPanels(state, true); }
void BM_PlainPanels(benchmark::State& state) { drawPanels(state, false); }

} // namespace

BENCHMARK(BM_ScaleGridPanels)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPanels)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
