// Whole record files read into a record, against parsing the same bytes alone in the same run:
// - loadReflectedDocument of a 1 MiB JSON record file against parseJsonBytes of the file's bytes;
// - loadReflectedDocument of a 1 MiB compact record file against decoding the same bytes from memory.
// The goal is at most 1.5 times the parse alone.
//
//   cmake --build build/release --target assets_bench && build/release/bench/assets_bench --benchmark_filter=RecordFile

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "assets/RecordFiles.h"
#include "core/Array.h"
#include "core/ByteStream.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/FieldVisitor.h"
#include "reflection/RecordCodec.h"

namespace {

namespace fs = std::filesystem;

// A record of one large list of numbers and a name.
class SampleRecord : public ql::SerializableRecord {
public:
    ql::Array<int32_t> values;
    ql::String name;
    void describe(ql::FieldVisitor& v) override {
        name = v.visitString(name, "name", ql::String());
        v.visitIntArray(values, "values");
    }
};

struct RecordFiles {
    std::string jsonPath;
    std::string binaryPath;
    std::string jsonBytes;
    std::string binaryBytes;
};

// Files of about 1 MiB each: numbers of six to seven digits, so that each form holds about as many bytes.
const RecordFiles& recordFiles() {
    static const RecordFiles files = [] {
        RecordFiles made;
        const fs::path root = fs::temp_directory_path() / ("ql_record_bench_" + std::to_string(::getpid()));
        fs::create_directories(root);
        SampleRecord json;
        json.name = "sample";
        for (int32_t i = 0; json.values.count() < 131072; ++i) json.values.add(1000000 + i * 7);
        made.jsonBytes = std::string(json.toJsonText().view());
        SampleRecord binary;
        binary.name = "sample";
        for (int32_t i = 0; binary.values.count() < 262144; ++i) binary.values.add(1000000 + i * 7);
        ql::ByteStream stream(0);
        binary.encode(stream);
        made.binaryBytes = std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
        made.jsonPath = (root / "record.json").string();
        made.binaryPath = (root / "record.bin").string();
        std::ofstream(made.jsonPath, std::ios::binary) << made.jsonBytes;
        std::ofstream(made.binaryPath, std::ios::binary) << made.binaryBytes;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("ql_record_bench_" + std::to_string(::getpid())), ignored);
        });
        return made;
    }();
    return files;
}

// loadReflectedDocument of the JSON file, or of the compact one.
void BM_RecordFileLoad(benchmark::State& state, bool binary) {
    const RecordFiles& files = recordFiles();
    const std::string& path = binary ? files.binaryPath : files.jsonPath;
    const int32_t count = binary ? 262144 : 131072;
    for (auto _ : state) {
        SampleRecord record;
        const ql::RecordFileResult result = ql::loadReflectedDocument(record, nullptr, path, binary);
        if (!result.ok || record.values.count() != count) state.SkipWithError("the record did not load");
        benchmark::DoNotOptimize(record.values.count());
    }
    const size_t bytes = binary ? files.binaryBytes.size() : files.jsonBytes.size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_RecordFileLoad, json, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecordFileLoad, binary, true)->Unit(benchmark::kMicrosecond);

void BM_RecordFileJsonParseAlone(benchmark::State& state) {
    const RecordFiles& files = recordFiles();
    for (auto _ : state) {
        std::unique_ptr<ql::JsonNode> node(ql::parseJsonBytes(files.jsonBytes.data(), files.jsonBytes.size()));
        benchmark::DoNotOptimize(node.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.jsonBytes.size()));
}
BENCHMARK(BM_RecordFileJsonParseAlone)->Unit(benchmark::kMicrosecond);

void BM_RecordFileBinaryDecodeAlone(benchmark::State& state) {
    const RecordFiles& files = recordFiles();
    for (auto _ : state) {
        SampleRecord record;
        ql::ByteStream stream(files.binaryBytes.data(), static_cast<int32_t>(files.binaryBytes.size()));
        const bool ok = record.decode(stream);
        if (!ok) state.SkipWithError("the record did not decode");
        benchmark::DoNotOptimize(record.values.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(files.binaryBytes.size()));
}
BENCHMARK(BM_RecordFileBinaryDecodeAlone)->Unit(benchmark::kMicrosecond);

} // namespace
