// Loading the game data tables, against reading the same files and splitting their lines with memchr, and
// the row lookups, against indexing a plain vector and std::unordered_map.
//
//   cmake --build build/release --target data_bench && build/release/bench/data_bench
//
// The data set is generated in a scratch folder: every table of the data-file list, twelve big tables of
// 500 records (two lines each, three references per record to rows of other big tables), the others of
// 30 records, and the common text file with 10,000 keys in 15 languages.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvColumn.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"

namespace {

using namespace ql;

constexpr int kBigTables[] = {4, 5, 6, 7, 16, 17, 18, 23, 29, 39, 47, 52};
constexpr int kBigRows = 500;
constexpr int kSmallRows = 30;
constexpr int kTextKeys = 10000;
constexpr int kLanguages = 15;

bool isBig(int table) {
    for (int t : kBigTables) {
        if (t == table) {
            return true;
        }
    }
    return false;
}

// The big table that the references of a big table point into.
int targetOf(int table) {
    const int n = static_cast<int>(std::size(kBigTables));
    for (int i = 0; i < n; ++i) {
        if (kBigTables[i] == table) {
            return kBigTables[(i + 1) % n];
        }
    }
    return 0;
}

std::string rowName(int table, int row) {
    std::string name("t");
    name += std::to_string(table);
    name += "_row";
    name += std::to_string(row);
    return name;
}

// Column indices of one big table.
struct BenchColumns {
    int ref1 = -1;
    int ref2 = -1;
    int refs = -1;
    int value = -1;
};

// The rows of the big tables: two single references and a list of references (one per line).
class BenchRow : public GameData {
public:
    explicit BenchRow(DataTable* table) : GameData(table) {}

    using Columns = BenchColumns;
    inline static Columns columns[77];

    static void loadColumns(CsvTable& table, int index) {
        Columns& c = columns[index];
        c.ref1 = table.getColumnIndexOfType("Ref1", CsvColumnType::Text);
        c.ref2 = table.getColumnIndexOfType("Ref2", CsvColumnType::Text);
        c.refs = table.getColumnIndexOfType("Refs", CsvColumnType::Text);
        c.value = table.getColumnIndexOfType("Value1", CsvColumnType::Int);
    }
    void prepare() override {
        ref1 = ref2 = nullptr;
        refs.clear();
        value = 0;
    }
    void createReferences() override {
        GameData::createReferences();
        const int index = getTableId();
        if (getCsvRow()->getFirstLine() == 0) {
            loadColumns(*getCsvTable(), index);
        }
        const Columns& c = columns[index];
        const int target = targetOf(index);
        value = getIntColumn(c.value);
        ref1 = DataTables::findInTableView(getTextViewColumn(c.ref1), target, this);
        ref2 = DataTables::findInTableView(getTextViewColumn(c.ref2), target, this);
        const int count = getCsvRow()->getArraySize(c.refs);
        for (int i = 0; i < count; ++i) {
            if (GameData* row = DataTables::findInTableView(getTextViewAtColumn(c.refs, i), target, this)) {
                refs.add(row);
            }
        }
    }

    GameData* ref1 = nullptr;
    GameData* ref2 = nullptr;
    Array<GameData*> refs;
    int value = 0;
};

struct DataSet {
    std::string root;
    std::vector<std::string> files; // real paths, in list order

    DataSet() {
        // The registry this set's destructor shuts down must outlive it: made first, it is destroyed last.
        ResourceRegistry::instance();
        ResourceLoader::instance();
        // Keep freed memory in the process between iterations. Otherwise the allocator hands the pages of
        // the workers' arenas back to the system after every load and the next load faults them in again,
        // which the main thread's arena mostly escapes; a real start-up loads once and pays for fresh pages
        // either way.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_TOP_PAD, 64 << 20);
        // The C library's allocator takes a faster path until the process starts its first thread; the
        // client always has threads, so every figure here is taken after one has run.
        std::thread([] {}).join();
        std::string pattern = (std::filesystem::temp_directory_path() / "ql-data-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/data");
        std::mt19937 random(12345);
        std::unique_ptr<Array<DataFileEntry*>> list(buildDataFileList());
        for (DataFileEntry* entry : *list) {
            const std::string path = root + "/" + entry->name.c_str();
            files.push_back(path);
            write(path, entry->kind == DataFileKind::kText ? textFile() : tableFile(entry->id, random));
            delete entry;
        }
        for (int table : kBigTables) {
            RowFactory::registerRowClass(
                table, [](DataTable& t) -> GameData* { return new BenchRow(&t); }, rowClassId<BenchRow>(), "BenchRow");
        }
        VirtualFileSystem::instance()->setPrimary(root);
    }
    ~DataSet() {
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    static std::string tableFile(int table, std::mt19937& random) {
        std::string text;
        if (!isBig(table)) {
            text = "Name,Value,Label\nString,Int,String\n";
            for (int r = 0; r < kSmallRows; ++r) {
                text += rowName(table, r) + "," + std::to_string(r * 7) + ",label " + std::to_string(r) + "\n";
            }
            return text;
        }
        const int target = targetOf(table);
        text = "Name,TextKey,Value1,Value2,Value3,Flag,Scale,ClipFile,ExportName,Ref1,Ref2,Refs\n"
               "String,String,Int,Int,Int,Boolean,Float,String,String,String,String,String\n";
        std::uniform_int_distribution<int> pick(0, kBigRows - 1);
        for (int r = 0; r < kBigRows; ++r) {
            text += rowName(table, r) + ",KEY_" + std::to_string(table) + "_" + std::to_string(r) + "," +
                    std::to_string(r) + "," + std::to_string(r * 3) + "," + std::to_string(-r) + "," +
                    (r % 2 ? "TRUE" : "FALSE") + "," + std::to_string(r) + ".5,clips/fx.qc,anim_" + std::to_string(r) +
                    "," + rowName(target, pick(random)) + "," + rowName(target, pick(random)) + "," +
                    rowName(target, pick(random)) + "\n";
            text += ",,,,,,,,,,," + rowName(target, pick(random)) + "\n";
        }
        return text;
    }

    static std::string textFile() {
        std::string text = "Key";
        for (int l = 0; l < kLanguages; ++l) {
            text += ",lang" + std::to_string(l);
        }
        text += "\nString";
        for (int l = 0; l < kLanguages; ++l) {
            text += ",String";
        }
        text += "\n";
        for (int k = 0; k < kTextKeys; ++k) {
            text += "TEXT_KEY_" + std::to_string(k);
            for (int l = 0; l < kLanguages; ++l) {
                text += ",text " + std::to_string(k) + " in language " + std::to_string(l);
            }
            text += "\n";
        }
        return text;
    }

    static void write(const std::string& path, const std::string& bytes) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
        ::close(fd);
    }
};

DataSet& dataSet() {
    static DataSet set;
    return set;
}

void unloadEverything() {
    DataTables::unloadAll();
    ResourceRegistry::instance().clearAll();
}

// Reads every file of the data set into memory and finds every line end with memchr: the least work a
// loader must do.
void BM_Floor_ReadAndSplitLines(benchmark::State& state) {
    const DataSet& set = dataSet();
    std::vector<char> buffer;
    for (auto _ : state) {
        size_t lines = 0;
        size_t bytes = 0;
        for (const std::string& path : set.files) {
            FILE* file = std::fopen(path.c_str(), "rb");
            std::fseek(file, 0, SEEK_END);
            const long size = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            buffer.resize(static_cast<size_t>(size));
            if (std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
                std::abort();
            }
            std::fclose(file);
            const char* p = buffer.data();
            const char* end = p + buffer.size();
            while (const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
                ++lines;
                p = static_cast<const char*>(hit) + 1;
            }
            bytes += buffer.size();
        }
        benchmark::DoNotOptimize(lines);
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    }
}
BENCHMARK(BM_Floor_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

// Phase 1: every file read and parsed through the resource registry (arg: worker threads).
void BM_Phase1_ParseFiles(benchmark::State& state) {
    dataSet();
    ResourceLoader::instance().setWorkerCount(static_cast<int>(state.range(0)));
    std::unique_ptr<DataLoader> loader = std::make_unique<DataLoader>();
    for (auto _ : state) {
        state.PauseTiming();
        unloadEverything();
        state.ResumeTiming();
        ResourceLoadBatch batch;
        loader->queueFiles(batch);
        batch.startAndWait();
    }
    unloadEverything();
}
BENCHMARK(BM_Phase1_ParseFiles)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Phase 1's longest single job: the text file (10,000 keys in 15 languages, most of the set's bytes) read
// and parsed on the calling thread. Workers load whole files, so the phase cannot finish before this job
// does: serial phase time / this time is the most that workers can gain on this set.
void BM_Phase1_TextFileAlone(benchmark::State& state) {
    const DataSet& set = dataSet();
    std::string path;
    std::unique_ptr<Array<DataFileEntry*>> list(buildDataFileList());
    for (size_t i = 0; i < static_cast<size_t>(list->count()) && i < set.files.size(); ++i) {
        if (list->data()[i]->kind == DataFileKind::kText) {
            path = set.files[i];
        }
        delete list->data()[i];
    }
    std::vector<char> buffer;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("no text file");
            return;
        }
        std::fseek(file, 0, SEEK_END);
        buffer.resize(static_cast<size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
            std::abort();
        }
        std::fclose(file);
        auto section = std::make_unique<CsvSection>(buffer.data(), static_cast<int>(buffer.size()), String("text"));
        benchmark::DoNotOptimize(section.get());
    }
}
BENCHMARK(BM_Phase1_TextFileAlone)->Unit(benchmark::kMillisecond);

// The same parse with the loader's workers helping (arg: worker threads), as a worker runs it in phase 1
// (the file read as the loader reads it and parsed with its bytes kept).
void BM_Phase1_TextFileShared(benchmark::State& state) {
    const DataSet& set = dataSet();
    std::string path;
    std::unique_ptr<Array<DataFileEntry*>> list(buildDataFileList());
    for (size_t i = 0; i < static_cast<size_t>(list->count()) && i < set.files.size(); ++i) {
        if (list->data()[i]->kind == DataFileKind::kText) {
            path = set.files[i];
        }
        delete list->data()[i];
    }
    const int workers = static_cast<int>(state.range(0));
    ResourceLoader& loader = ResourceLoader::instance();
    loader.setWorkerCount(workers);
    // Starts the workers: one small background load.
    unloadEverything();
    {
        ResourceLoadBatch batch;
        DataLoader dataLoader;
        dataLoader.queueFiles(batch);
        batch.startAndWait();
    }
    unloadEverything();
    for (auto _ : state) {
        MappedBuffer bytes;
        String failure;
        if (!readResourceFile(path, bytes, failure)) {
            state.SkipWithError("no text file");
            return;
        }
        auto held = std::make_shared<const MappedBuffer>(std::move(bytes));
        const char* data = reinterpret_cast<const char*>(held->data());
        const size_t length = static_cast<size_t>(held->length());
        CsvSourceBytesScope source(held, data, length);
        CsvParseHelpers helpers([&loader](std::function<void()> call) { return loader.postHelperTask(std::move(call)); }, workers);
        auto section = std::make_unique<CsvSection>(data, static_cast<int>(length), String("text"));
        benchmark::DoNotOptimize(section.get());
    }
    loader.setWorkerCount(0);
}
BENCHMARK(BM_Phase1_TextFileShared)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loads the files once and hands out their sections in list order.
struct LoadedFiles {
    std::vector<std::shared_ptr<CsvPayload>> payloads;
    std::vector<int> ids;

    LoadedFiles() {
        dataSet();
        ResourceLoader::instance().setWorkerCount(0);
        unloadEverything();
        DataLoader loader;
        ResourceLoadBatch batch;
        loader.queueFiles(batch);
        batch.startAndWait();
        for (const DataFileEntry* entry : loader.getFiles()) {
            if (entry->kind == DataFileKind::kTable) {
                payloads.push_back(ResourceRegistry::instance().getCsvPayload(entry->name.c_str()));
                ids.push_back(entry->id);
            }
        }
    }
    void createTables() const {
        for (size_t i = 0; i < ids.size(); ++i) {
            DataTables::createTable(payloads[i]->section(), ids[i], payloads[i]);
        }
    }
};

// Phase 2: the row objects of every table made from the parsed files.
void BM_Phase2_CreateTables(benchmark::State& state) {
    LoadedFiles files;
    for (auto _ : state) {
        state.PauseTiming();
        DataTables::unloadAll();
        state.ResumeTiming();
        files.createTables();
    }
    DataTables::unloadAll();
}
BENCHMARK(BM_Phase2_CreateTables)->Unit(benchmark::kMillisecond);

// Phase 3: the three passes over every table, resolving 18,000 references by name, and the cached rows.
void BM_Phase3_ResolveReferences(benchmark::State& state) {
    LoadedFiles files;
    files.createTables();
    for (auto _ : state) {
        DataTables::resolveReferences();
    }
    int resolved = 0;
    for (int table : kBigTables) {
        resolved += DataTables::getTable(table)->getReferencesResolved();
    }
    state.counters["references"] = resolved;
    DataTables::unloadAll();
}
BENCHMARK(BM_Phase3_ResolveReferences)->Unit(benchmark::kMillisecond);

// All of it: DataLoader::loadNow (arg: worker threads).
void BM_FullLoad(benchmark::State& state) {
    dataSet();
    ResourceLoader::instance().setWorkerCount(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        unloadEverything();
        state.ResumeTiming();
        DataLoader loader;
        if (!loader.loadNow()) {
            state.SkipWithError("the data set did not load cleanly");
        }
    }
    unloadEverything();
    ResourceLoader::instance().setWorkerCount(0);
}
BENCHMARK(BM_FullLoad)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- lookups ----

struct LoadedTables {
    std::vector<int32_t> ids;        // random GlobalIds of rows of the big tables
    std::vector<String> names;       // random row names of table 16
    std::vector<GameData*> flat;     // the same rows in one vector, for the reference
    std::vector<int> flatIndices;    // the vector index of each id
    std::unordered_map<std::string_view, GameData*> byName;

    LoadedTables() {
        dataSet();
        ResourceLoader::instance().setWorkerCount(0);
        unloadEverything();
        DataLoader loader;
        loader.loadNow();
        std::mt19937 random(99);
        std::uniform_int_distribution<int> pickTable(0, static_cast<int>(std::size(kBigTables)) - 1);
        std::uniform_int_distribution<int> pickRow(0, kBigRows - 1);
        for (int table : kBigTables) {
            for (int r = 0; r < kBigRows; ++r) {
                flat.push_back(DataTables::getRow(table, r));
            }
        }
        for (int i = 0; i < 4096; ++i) {
            const int t = pickTable(random);
            const int r = pickRow(random);
            ids.push_back(GlobalId::make(kBigTables[t], r));
            flatIndices.push_back(t * kBigRows + r);
            names.push_back(String(rowName(16, pickRow(random)).c_str()));
        }
        DataTable* characters = DataTables::getTable(16);
        for (int r = 0; r < characters->rowCount(); ++r) {
            byName.emplace(characters->rowAt(r)->getName().view(), characters->rowAt(r));
        }
    }
    ~LoadedTables() { unloadEverything(); }
};

LoadedTables& loadedTables() {
    static LoadedTables tables;
    return tables;
}

void BM_GetRowByGlobalId(benchmark::State& state) {
    const LoadedTables& t = loadedTables();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DataTables::getRowByGlobalId(t.ids[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_GetRowByGlobalId);

void BM_Reference_VectorIndex(benchmark::State& state) {
    const LoadedTables& t = loadedTables();
    size_t i = 0;
    for (auto _ : state) {
        const int index = t.flatIndices[i];
        benchmark::DoNotOptimize(index < static_cast<int>(t.flat.size()) ? t.flat[static_cast<size_t>(index)] : nullptr);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_Reference_VectorIndex);

void BM_FindByName(benchmark::State& state) {
    const LoadedTables& t = loadedTables();
    DataTable* characters = DataTables::getTable(16);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(characters->findByNameSilent(t.names[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_FindByName);

void BM_Reference_UnorderedMapFind(benchmark::State& state) {
    const LoadedTables& t = loadedTables();
    size_t i = 0;
    for (auto _ : state) {
        auto it = t.byName.find(t.names[i].view());
        benchmark::DoNotOptimize(it != t.byName.end() ? it->second : nullptr);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_Reference_UnorderedMapFind);

} // namespace
