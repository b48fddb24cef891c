// Loading the bundled sample data set (content/) with every row class registered, as the client does at
// start-up, and a scaled copy of it, against reading the same files and splitting their lines with memchr.
//
//   cmake --build build/release --target data_bench
//   build/release/bench/data_bench --benchmark_filter='Sample|Scaled'
//
// The sample set is found through $QL_CONTENT_DIR, else $QL_SOURCE_DIR/content, else the first folder
// named content above the program that holds a data set. The scaled set is the sample set copied to a
// scratch folder with every record of the tables repeated kScale times under new names (the copies keep
// their cells, so their references name the original rows), except the tables whose rows are looked up by
// position or by a fixed name (1, 3, 9, 18, 48), and the common text file grown to kScaledTextKeys keys.
//
// These benchmarks clear the row factory and register the real row classes: they run after the other
// benchmarks of this program, whose data set registers small classes of its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <malloc.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/RowFactory.h"
#include "data/TextTable.h"
#include "files/VirtualFileSystem.h"

namespace {

using namespace ql;
namespace fs = std::filesystem;

constexpr int kScale = 100;
constexpr int kScaledTextKeys = 10000;

bool holdsDataSet(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / data_texts::kDataFileNames[1], ec);
}

fs::path findSampleSet() {
    if (const char* dir = std::getenv("QL_CONTENT_DIR"); dir != nullptr && *dir != 0) {
        return dir;
    }
    if (const char* dir = std::getenv("QL_SOURCE_DIR"); dir != nullptr && *dir != 0) {
        return fs::path(dir) / "content";
    }
    std::error_code ec;
    fs::path at = fs::read_symlink("/proc/self/exe", ec);
    for (at = at.parent_path(); !at.empty() && at != at.root_path(); at = at.parent_path()) {
        if (holdsDataSet(at / "content")) {
            return at / "content";
        }
    }
    return "content";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A table file with every record (its first line and its continuation lines) written `copies` times;
// copy k > 0 of a row gets the name <name>_copyK. The files hold no quoted first cells.
std::string scaleTable(const std::string& text, int copies) {
    const std::vector<std::string> lines = splitLines(text);
    std::string out;
    if (lines.size() < 2) {
        return text;
    }
    out += lines[0] + "\n" + lines[1] + "\n";
    std::vector<std::vector<std::string>> records;
    for (size_t i = 2; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] != ',') {
            records.emplace_back();
        }
        if (!records.empty()) {
            records.back().push_back(lines[i]);
        }
    }
    for (int k = 0; k < copies; ++k) {
        for (const std::vector<std::string>& record : records) {
            for (size_t l = 0; l < record.size(); ++l) {
                if (l == 0 && k > 0) {
                    const size_t comma = record[0].find(',');
                    out += record[0].substr(0, comma) + "_copy" + std::to_string(k) + record[0].substr(comma);
                } else {
                    out += record[l];
                }
                out += "\n";
            }
        }
    }
    return out;
}

// The common text file with generated keys added up to `keys` keys, one text per language column.
std::string scaleTexts(const std::string& text, int keys) {
    const std::vector<std::string> lines = splitLines(text);
    std::string out = text;
    const int columns = lines.empty() ? 1 : static_cast<int>(std::count(lines[0].begin(), lines[0].end(), ','));
    for (int k = static_cast<int>(lines.size()) - 2; k < keys; ++k) {
        out += "TID_SCALED_" + std::to_string(k);
        for (int c = 0; c < columns; ++c) {
            out += ",text " + std::to_string(k) + " in language " + std::to_string(c);
        }
        out += "\n";
    }
    return out;
}

struct SampleSets {
    fs::path sample;
    fs::path scaled;
    std::vector<fs::path> sampleFiles; // every file a load reads, in each set
    std::vector<fs::path> scaledFiles;
    bool ok = false;

    SampleSets() {
        // The same allocator settings as the other data benchmarks (DataBench.cpp says why).
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_TOP_PAD, 64 << 20);
        std::thread([] {}).join();
        sample = fs::absolute(findSampleSet());
        ok = holdsDataSet(sample);
        std::string pattern = (fs::temp_directory_path() / "ql-sample-bench-XXXXXX").string();
        scaled = ::mkdtemp(pattern.data());
        std::error_code ec;
        fs::copy(sample, scaled, fs::copy_options::recursive, ec);
        std::unique_ptr<Array<DataFileEntry*>> list(buildDataFileList());
        for (DataFileEntry* entry : *list) {
            const fs::path from = sample / entry->name.c_str();
            const fs::path to = scaled / entry->name.c_str();
            sampleFiles.push_back(from);
            scaledFiles.push_back(to);
            const int id = entry->id;
            const bool fixed = id == 1 || id == 3 || id == 9 || id == 18 || id == 48;
            if (entry->kind == DataFileKind::kText) {
                writeAll(to, scaleTexts(readAll(from), kScaledTextKeys));
            } else if (!fixed) {
                writeAll(to, scaleTable(readAll(from), kScale));
            }
            delete entry;
        }
        RowFactory::clearRegistrations();
        registerAllDataClasses();
    }
    ~SampleSets() {
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        std::error_code ec;
        fs::remove_all(scaled, ec);
    }
};

SampleSets& sets() {
    static SampleSets s;
    return s;
}

void unloadEverything() {
    DataTables::unloadAll();
    ResourceRegistry::instance().clearAll();
}

// The reference: every file of the set read into memory and every line end found with memchr.
void readAndSplit(benchmark::State& state, const std::vector<fs::path>& files) {
    std::vector<char> buffer;
    for (auto _ : state) {
        size_t lines = 0;
        size_t bytes = 0;
        for (const fs::path& path : files) {
            FILE* file = std::fopen(path.c_str(), "rb");
            if (file == nullptr) {
                state.SkipWithError("a file of the data set is missing");
                return;
            }
            std::fseek(file, 0, SEEK_END);
            buffer.resize(static_cast<size_t>(std::ftell(file)));
            std::fseek(file, 0, SEEK_SET);
            const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
            std::fclose(file);
            const char* p = buffer.data();
            const char* end = p + read;
            while (const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
                ++lines;
                p = static_cast<const char*>(hit) + 1;
            }
            bytes += read;
        }
        benchmark::DoNotOptimize(lines);
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    }
}

// The client's load (loadDataSet: every file parsed, every row made, every reference resolved, the
// cached rows found) with every row class registered (arg: worker threads). A load again from the same
// folder keeps the primary mount, with its folder index and open plans; `freshMount` gives each load a
// new one, as the client's first load finds it (the folder listed, every open planned).
void loadSet(benchmark::State& state, const fs::path& folder, bool freshMount = false) {
    if (!sets().ok) {
        state.SkipWithError("no sample data set found (set QL_CONTENT_DIR)");
        return;
    }
    const int workers = static_cast<int>(state.range(0));
    const String path(folder.c_str());
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unloadEverything();
        if (freshMount) {
            VirtualFileSystem::instance()->setPrimary(fs::temp_directory_path().string());
        }
        state.ResumeTiming();
        const DataSetSummary summary = loadDataSet(path, workers);
        if (!summary.ok()) {
            state.SkipWithError("the data set did not load cleanly");
            break;
        }
        rows = 0;
        for (const DataTableSummary& file : summary.files) {
            rows += file.rows;
        }
    }
    state.counters["rows"] = rows;
    unloadEverything();
    ResourceLoader::instance().setWorkerCount(0);
}

void BM_SampleSet_Floor_ReadAndSplitLines(benchmark::State& state) {
    readAndSplit(state, sets().sampleFiles);
}
BENCHMARK(BM_SampleSet_Floor_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_SampleSet_Load(benchmark::State& state) {
    loadSet(state, sets().sample);
}
// Without workers, with 4, and with the client's count where it differs.
void workerCounts(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(4);
    if (ResourceLoader::defaultWorkerCount() != 4) {
        b->Arg(ResourceLoader::defaultWorkerCount());
    }
}

BENCHMARK(BM_SampleSet_Load)->Apply(workerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScaledSet_Floor_ReadAndSplitLines(benchmark::State& state) {
    readAndSplit(state, sets().scaledFiles);
}
BENCHMARK(BM_ScaledSet_Floor_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_ScaledSet_Load(benchmark::State& state) {
    loadSet(state, sets().scaled);
}
BENCHMARK(BM_ScaledSet_Load)->Apply(workerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScaledSet_FirstLoad(benchmark::State& state) {
    loadSet(state, sets().scaled, true);
}
BENCHMARK(BM_ScaledSet_FirstLoad)
    ->Arg(ResourceLoader::defaultWorkerCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
