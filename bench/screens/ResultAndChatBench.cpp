// The chat list of 500 entries and the battle result popup's construction, each against drawing the same
// display tree in the same run (Stage::drawFrame on the null device: the root sprite's draw, the
// traversal every frame pays anyway):
//  - BM_ChatListBuild/500: a group chat list built from 500 entries (chat texts of ten senders taking
//    turns, so none merge), each card made, set and stacked in the list's scroll view, then cleared;
//  - BM_ChatListFrame/500: one frame of that list: the list's update, every card's update and the scroll
//    view's content measured again. Reference BM_ChatListDraw/500: drawing the list's tree.
//  - BM_ResultPopupFrame: a won result of two players made into the staged result popup (the sample
//    layout's parts composed, the reveal built) and its first frame stepped, within one frame. Reference
//    BM_ResultPopupDraw: drawing the popup's tree.
// The sample data set and its clip files come from the checkout's content/; debug lines are not printed.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "app/ElapsedSecondsCounter.h"
#include "app/ListUpdateState.h"
#include "app/StreamList.h"
#include "core/LogVerbosity.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "net/BattleResultMessage.h"
#include "net/CatalogueRecords.h"
#include "net/FieldTable.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/panels/CompositePanel.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace {

constexpr int kWidth = 1136;
constexpr int kHeight = 640;

// The sample data set and the clip files the cards and the popup load, once per program.
bool loadSampleContent() {
    static const bool loaded = [] {
        // The sample data set has no texts: every card and the popup ask for their keys and get a debug line
        // each, counted but not printed (the print would be most of what is measured).
        ql::setDebugLinesPrinted(false);
        ql::VirtualFileSystem::instance()->setPrimary(std::string(QL_SOURCE_DIR) + "/content");
        ql::registerAllDataClasses();
        ql::registerClipFileKind();
        if (!ql::loadDataSet(ql::String(QL_SOURCE_DIR "/content"), 0).ready) {
            return false;
        }
        for (const char* file : {"ui/main.qc", ql::BattleResultPopup::kClipFile}) {
            if (!ql::ResourceRegistry::instance().hasFile(file) && !ql::loadResourceFileNow(file)) {
                return false;
            }
        }
        return true;
    }();
    return loaded;
}

void drawFrame(ql::Stage& stage, ql::BatchRenderer& renderer) {
    renderer.beginFrame(kWidth, kHeight);
    stage.drawFrame(renderer, kWidth, kHeight, 1.0f / 60.0f);
    renderer.flush();
    renderer.endFrame();
}

// A chat text of one of ten senders (they take turns: no two neighbours merge).
ql::FieldRecord chatText(int index) {
    std::optional<ql::FieldRecord> made = ql::createStreamEntry(ql::stream_entry::kChatText);
    ql::FieldRecord& base = made->record("base");
    base.setId("firstId", ql::LongId(1, index + 1));
    base.setId("secondId", ql::LongId(7, index % 10 + 1));
    base.setNumber("value1", 600 - index);
    base.setText("text", ql::String::format("message %d of the group's afternoon", index));
    made->setText("text2", ql::String::format("member %d", index % 10 + 1));
    return std::move(*made);
}

// The group chat list in a 400 x 600 scroll view on the stage, with `entries` cards.
struct ChatList {
    ql::Stage stage;
    ql::StreamList list{1, true, ql::String("bench_seen_high"), ql::String("bench_seen_low")};

    explicit ChatList(int entries) {
        stage.setViewport(kWidth, kHeight);
        ql::createElapsedSecondsCounter();
        list.shownQuery = [] { return true; };
        list.ownId = ql::LongId(7, 99);
        auto view = std::make_unique<ql::ScrollView>(400.0f, 600.0f);
        stage.root().addChild(view.get());
        list.takeScrollView(std::move(view));
        fill(entries);
    }
    ~ChatList() {
        list.clear();
        ql::destroyElapsedSecondsCounter();
    }
    void fill(int entries) {
        for (int i = 0; i < entries; ++i) {
            list.addEntry(chatText(i));
        }
    }
    void frame(float dt) {
        list.update(dt);
        for (const auto& card : list.cards()) {
            card->update(dt);
        }
        list.scrollView->updateContentSize();
    }
};

void BM_ChatListBuild(benchmark::State& state) {
    if (!loadSampleContent()) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    const int entries = static_cast<int>(state.range(0));
    ChatList chat(0);
    for (auto _ : state) {
        chat.fill(entries);
        benchmark::DoNotOptimize(chat.list.cards().data());
        chat.list.clear();
    }
}
BENCHMARK(BM_ChatListBuild)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ChatListFrame(benchmark::State& state) {
    if (!loadSampleContent()) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    ChatList chat(static_cast<int>(state.range(0)));
    if (chat.list.cards().size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("not one card per entry");
        return;
    }
    for (auto _ : state) {
        chat.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_ChatListFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ChatListDraw(benchmark::State& state) {
    if (!loadSampleContent()) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    ChatList chat(static_cast<int>(state.range(0)));
    chat.frame(1.0f / 60.0f);
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    drawFrame(chat.stage, renderer);
    for (auto _ : state) {
        drawFrame(chat.stage, renderer);
    }
}
BENCHMARK(BM_ChatListDraw)->Arg(500)->Unit(benchmark::kMicrosecond);

// A won result of the own player and an opponent, each with a character.
std::unique_ptr<ql::BattleResultMessage> wonResult() {
    auto message = std::make_unique<ql::BattleResultMessage>();
    ql::FieldRecord& f = message->fields();
    f.setNumber("value1", 0);
    f.setNumber("value2", 0);
    f.setNumber("value4", 12);
    for (int own = 1; own >= 0; --own) {
        ql::FieldRecord& entry = f.append("players");
        entry.setNumber("isOwnPlayer", own);
        entry.setNumber("isOpponent", 1 - own);
        entry.at("rowsA").ints = {1};
    }
    return message;
}

// The stage the popup stands on, with the popup manager and a clear list-update watch.
struct ResultStage {
    ql::Stage stage;
    ResultStage() {
        stage.setViewport(kWidth, kHeight);
        ql::setMainStage(&stage);
        ql::PopupManager::createInstance();
        ql::ListUpdateState::instance().reset();
    }
    ~ResultStage() {
        stage.root().removeAllChildren();
        ql::PopupManager::destroyInstance();
        ql::setMainStage(nullptr);
    }
};

void BM_ResultPopupFrame(benchmark::State& state) {
    if (!loadSampleContent()) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    ResultStage on;
    const auto result = wonResult();
    for (auto _ : state) {
        ql::CompositePanel panel(*result, nullptr, nullptr);
        on.stage.root().addChild(&panel);
        panel.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(panel.stageAnimation());
        on.stage.root().removeChild(&panel);
    }
}
BENCHMARK(BM_ResultPopupFrame)->Unit(benchmark::kMicrosecond);

void BM_ResultPopupDraw(benchmark::State& state) {
    if (!loadSampleContent()) {
        state.SkipWithError("the sample content did not load");
        return;
    }
    ResultStage on;
    const auto result = wonResult();
    ql::CompositePanel panel(*result, nullptr, nullptr);
    on.stage.root().addChild(&panel);
    panel.finishStageAnimation(); // the revealed result: every part the reveal shows is drawn
    auto device = ql::createNullContext();
    ql::BatchRenderer renderer(device);
    drawFrame(on.stage, renderer);
    for (auto _ : state) {
        drawFrame(on.stage, renderer);
    }
    on.stage.root().removeChild(&panel);
}
BENCHMARK(BM_ResultPopupDraw)->Unit(benchmark::kMicrosecond);

} // namespace
