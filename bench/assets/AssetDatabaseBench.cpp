// The asset database against plain references in the same run:
// - a scan of 10,000 meta files on the worker pool against the same scan on one thread;
// - id lookups in the database against a plain std::unordered_map from id to pointer.
//
//   cmake --build build/release --target assets_bench && build/release/bench/assets_bench --benchmark_filter=AssetDb

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "assets/AssetDatabase.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMetaFiles = 10000;

// The folder is built on the first call only, and later calls return the same path. The process id
// in its name keeps two runs at once from sharing files.
const std::string& metaFolder() {
    static const std::string folder = [] {
        ql::registerBuiltInAssetKinds();
        const fs::path root = fs::temp_directory_path() / ("ql_assetdb_bench_" + std::to_string(::getpid()));
        for (int i = 0; i < kMetaFiles; ++i) {
            // Spreads the files over 50 folders of 200 each: file 123 becomes d23/f123.png.meta.
            // No .png is written beside it.
            const fs::path dir = root / ("d" + std::to_string(i % 50));
            fs::create_directories(dir);
            ql::AssetMeta meta;
            meta.setType(ql::assetkinds::textureAsset());
            const std::string relative = "d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".png";
            // The id is derived from the type's hash and the relative path, so the type has to be
            // set first.
            meta.setId(ql::derivedAssetId(meta.type.nameHash, relative));
            meta.labels = {"ui", "bench"};
            std::ofstream(root / (relative + ".meta")) << meta.toJsonText();
        }
        // std::atexit takes a plain function pointer, so the lambda can't capture root and builds
        // the same path again from the process id.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("ql_assetdb_bench_" + std::to_string(::getpid())), ignored);
        });
        return root.string();
    }();
    return folder;
}

void scan(benchmark::State& state, int threads) {
    // Fetched before the loop, so writing the 10,000 files on first use is not timed.
    const std::string& folder = metaFolder();
    for (auto _ : state) {
        // A new database and source for each iteration, so that ensureScanned can't answer from an
        // earlier scan. Their destruction falls inside the timing too.
        ql::AssetDatabase db;
        ql::AssetSource source(db, folder);
        const ql::AssetScanResult& result = source.ensureScanned(threads);
        if (result.assets != kMetaFiles) {
            state.SkipWithError("scan lost files");
            return;
        }
        benchmark::DoNotOptimize(db.registeredCount());
    }
    state.SetItemsProcessed(state.iterations() * kMetaFiles);
}

void BM_AssetDbScanWorkerPool(benchmark::State& state) {
    // hardware_concurrency() may return 0 when the count is unknown; the floor of 2 still asks for
    // a pool then.
    scan(state, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
}
void BM_AssetDbScanOneThread_Reference(benchmark::State& state) { scan(state, 0); }
// Wall-clock time, since the CPU time of the calling thread would leave out work done on the
// pool's threads.
BENCHMARK(BM_AssetDbScanWorkerPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssetDbScanOneThread_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Holds the same ids in the database and in a plain map, so that both lookups answer the same
// question. The map keeps raw pointers to nodes created under db's root, so it must not be used
// beyond db's lifetime.
struct LookupFixture {
    ql::AssetDatabase db;
    std::vector<ql::AssetId> ids;
    std::unordered_map<ql::AssetId, ql::AssetNode*, ql::AssetIdHasher> plain;
    LookupFixture() {
        ql::registerBuiltInAssetKinds();
        for (int i = 0; i < kMetaFiles; ++i) {
            const std::string path = "d" + std::to_string(i % 50) + "/f" + std::to_string(i);
            auto node = db.root()->createPath(path);
            const ql::AssetId id = ql::derivedAssetId(ql::assetkinds::fileAsset().nameHash, path);
            node->setMeta(ql::newAssetMeta(ql::assetkinds::fileAsset(), id));
            ids.push_back(id);
            plain.emplace(id, node.get());
        }
    }
};

LookupFixture& lookups() {
    static LookupFixture fixture;
    return fixture;
}

void BM_AssetDbFindById(benchmark::State& state) {
    LookupFixture& f = lookups();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.db.findById(f.ids[i]));
        // Steps through the ids in creation order and wraps from 9,999 to 0; the reference pays
        // for the same modulo.
        i = (i + 1) % f.ids.size();
    }
}
void BM_AssetDbFindById_PlainHashMapReference(benchmark::State& state) {
    LookupFixture& f = lookups();
    size_t i = 0;
    for (auto _ : state) {
        auto it = f.plain.find(f.ids[i]);
        benchmark::DoNotOptimize(it != f.plain.end() ? it->second : nullptr);
        i = (i + 1) % f.ids.size();
    }
}
BENCHMARK(BM_AssetDbFindById);
BENCHMARK(BM_AssetDbFindById_PlainHashMapReference);

} // namespace
