// The collection's card grid with 500 cards, against drawing the same display tree in the same run
// (Stage::drawFrame on the null device: the root sprite's draw, the traversal every frame pays anyway):
//  - BM_CardGridBuild/500: the grid built from a provider's 500 cards (the sample characters taking turns):
//    the panel's clip, the list, every card made, sorted, placed in three columns and laid out; then dropped.
//  - BM_CardGridScrollFrame/500: one frame of scrolling that grid: the list's view moved down by a step
//    (back to the top at the end), the panel's update (the list's scroller and every card's move).
//  - BM_CardGridScrollDrawFrame/500: the same frame, then the stage drawn: the whole frame of a scroll.
//  - Reference BM_CardGridDraw/500: drawing the grid's tree, standing still.
// The goal is under 2 ms per frame for the build and for a scroll frame. The sample data set comes from the
// checkout's content/; debug lines are not printed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LogVerbosity.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "files/VirtualFileSystem.h"
#include "home/CharacterOrder.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/cards/CardListPanel.h"
#include "ui/ListLayout.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

// Its own namespace: the folder's sources may be built as one unit.
namespace card_grid_bench {

constexpr int kWidth = 1024;
constexpr int kHeight = 576;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kScrollStep = 24.0f; // design points a frame: a brisk fling

// The sample data set, once per program; the characters of its visible base entries.
const std::vector<const ql::GameData*>& sampleCharacters() {
    static const std::vector<const ql::GameData*> characters = [] {
        std::vector<const ql::GameData*> out;
        ql::setDebugLinesPrinted(false);
        ql::VirtualFileSystem::instance()->setPrimary(std::string(QL_SOURCE_DIR) + "/content");
        ql::registerAllDataClasses();
        if (!ql::loadDataSet(ql::String(QL_SOURCE_DIR "/content"), 0).ready) {
            return out;
        }
        const ql::DataTable* table = ql::DataTables::getTable(23);
        for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
            const auto* entry = static_cast<const ql::Table23Data*>(ql::DataTables::getRow(23, i));
            if (const ql::GameData* character = entry != nullptr ? ql::visibleBaseCharacter(*entry) : nullptr) {
                out.push_back(character);
            }
        }
        return out;
    }();
    return characters;
}

// A picker's provider with its own cards: `count` owned cards, the sample characters taking turns.
class ManyCards final : public ql::CardListProvider {
public:
    explicit ManyCards(int count) : count_(count) {}
    void onCardChosen(ql::CollectionCard&) override {}
    float getTopOffset() const override { return 12.0f; }
    int32_t getCardKind(int32_t) const override { return 2; }
    bool hasOwnCards() const override { return true; }
    void fillCards(ql::CollectionCards& cards) override {
        const auto& characters = sampleCharacters();
        for (int i = 0; i < count_; ++i) {
            ql::CollectionCardValues v;
            v.character = characters[static_cast<size_t>(i) % characters.size()];
            v.owned = true;
            v.list1 = i % 90 + 1; // a score each, so a sort by score has work to do
            v.index = i;
            cards.push_back(std::make_unique<ql::CollectionCard>(v, 2, 0));
        }
    }
    const ql::GameData* getSelectedEntry() const override { return nullptr; }
    int32_t getSortFlag() const override { return 1; } // the direction is not stored

private:
    int count_;
};

// The stage the grid stands on, with the popup manager (the grid hides the hint pointer as it fills).
struct GridStage {
    ql::Stage stage;
    GridStage() {
        stage.setViewport(kWidth, kHeight);
        ql::setMainStage(&stage);
        ql::PopupManager::createInstance();
    }
    ~GridStage() {
        stage.root().removeAllChildren();
        ql::PopupManager::destroyInstance();
        ql::setMainStage(nullptr);
    }
};

void drawFrame(ql::Stage& stage, ql::BatchRenderer& renderer) {
    renderer.beginFrame(kWidth, kHeight);
    stage.drawFrame(renderer, kWidth, kHeight, kFrame);
    renderer.flush();
    renderer.endFrame();
}

// A grid of `count` cards on the stage, scrolled a step down each frame.
struct ScrolledGrid {
    GridStage on;
    ManyCards provider;
    ql::CardListPanel panel;
    float top = 0.0f;

    explicit ScrolledGrid(int count) : provider(count), panel(provider, nullptr) {
        panel.setPosition(kWidth * 0.5f, kHeight * 0.5f);
        on.stage.root().addChild(&panel);
        panel.update(kFrame);
    }
    ~ScrolledGrid() { on.stage.root().removeChild(&panel); }
    // The cards the grid's main list holds.
    size_t listed() const { return panel.list() != nullptr ? panel.list()->items().size() : 0; }
    void frame() {
        ql::ScrollView& view = panel.list()->view();
        top += kScrollStep;
        if (top > view.getContentHeight() - view.getViewHeight()) {
            top = 0.0f;
        }
        view.scrollTo(0.0f, top);
        panel.update(kFrame);
    }
};

void BM_CardGridBuild(benchmark::State& state) {
    if (sampleCharacters().empty()) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    GridStage on;
    ManyCards provider(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ql::CardListPanel panel(provider, nullptr);
        on.stage.root().addChild(&panel);
        panel.update(kFrame);
        benchmark::DoNotOptimize(panel.cards().data());
        on.stage.root().removeChild(&panel);
    }
}
BENCHMARK(BM_CardGridBuild)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CardGridScrollFrame(benchmark::State& state) {
    if (sampleCharacters().empty()) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    ScrolledGrid grid(static_cast<int>(state.range(0)));
    if (grid.listed() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("not every card in the grid");
        return;
    }
    for (auto _ : state) {
        grid.frame();
    }
    state.counters["content_height"] = grid.panel.list()->view().getContentHeight();
}
BENCHMARK(BM_CardGridScrollFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CardGridScrollDrawFrame(benchmark::State& state) {
    if (sampleCharacters().empty()) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    ScrolledGrid grid(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    drawFrame(grid.on.stage, renderer);
    for (auto _ : state) {
        grid.frame();
        drawFrame(grid.on.stage, renderer);
    }
}
BENCHMARK(BM_CardGridScrollDrawFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CardGridDraw(benchmark::State& state) {
    if (sampleCharacters().empty()) {
        state.SkipWithError("the sample data set did not load");
        return;
    }
    ScrolledGrid grid(static_cast<int>(state.range(0)));
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    drawFrame(grid.on.stage, renderer);
    for (auto _ : state) {
        drawFrame(grid.on.stage, renderer);
    }
}
BENCHMARK(BM_CardGridDraw)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace card_grid_bench
