// Building reward item views against making their bare clips:
//  - BM_RewardItemViews: 500 views of a counted entry in layout 3, each on a fresh reward card clip (the
//    clip, the title and count texts, the 100 type markers probed by name, the amount box);
//  - BM_BareClips: the same 500 clips made and dropped, the reference.
// The goal is 500 views in well under 150 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/RewardEntry.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace {

constexpr int kViews = 500;
constexpr char kFile[] = "builtin/reward_item_view_bench.qc";

void registerCardFile() {
    static const std::shared_ptr<ql::ClipFile> file = [] {
        ql::ClipFileWriter w;
        w.addShape(1, {{0, 0, 120, 120, 60, 80, 140, 255}});
        w.addTextField(2, ql::String());
        w.addTimeline(3, {{2, ql::String("count")}});
        w.addTimeline(4, {{2, ql::String("amount")}, {2, ql::String("amount_caption")}});
        std::vector<ql::ClipFileChild> children = {{1, ql::String("bg")},        {2, ql::String("title")},
                                                   {3, ql::String("count_box")}, {1, ql::String("marker")},
                                                   {4, ql::String("amount_box")}};
        for (int type = 0; type < 12; ++type) {
            children.push_back({1, ql::String::format("type_%d", type)});
        }
        w.addTimeline(5, children);
        w.addExport("card", 5);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ql::ClipFile>(ql::ClipFile::fromBytes(bytes.data(), bytes.size(), ql::String(kFile)));
    }();
    ql::registerBuiltInClipFile(ql::String(kFile), file);
}

void BM_RewardItemViews(benchmark::State& state) {
    registerCardFile();
    const ql::RewardEntry entry(9, 25, nullptr, 0);
    for (auto _ : state) {
        std::vector<std::unique_ptr<ql::MovieClip>> clips;
        std::vector<std::unique_ptr<ql::RewardItemView>> views;
        clips.reserve(kViews);
        views.reserve(kViews);
        for (int i = 0; i < kViews; ++i) {
            clips.push_back(ql::loadClipInitNamed(ql::String(kFile), ql::String("card")));
            views.push_back(ql::RewardItemView::create(&entry, 3, clips.back().get()));
        }
        benchmark::DoNotOptimize(views.data());
        views.clear();
    }
}
BENCHMARK(BM_RewardItemViews)->Unit(benchmark::kMillisecond);

void BM_BareClips(benchmark::State& state) {
    registerCardFile();
    for (auto _ : state) {
        std::vector<std::unique_ptr<ql::MovieClip>> clips;
        clips.reserve(kViews);
        for (int i = 0; i < kViews; ++i) {
            clips.push_back(ql::loadClipInitNamed(ql::String(kFile), ql::String("card")));
        }
        benchmark::DoNotOptimize(clips.data());
    }
}
BENCHMARK(BM_BareClips)->Unit(benchmark::kMillisecond);

} // namespace
