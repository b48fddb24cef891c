// Model load throughput: one grid mesh of about 6 MB as a binary model file and as a glTF text file with its
// buffer beside it, each imported into a model resource, against mmap + memcpy of the same bytes, in the
// same run. Bytes per second count the file's bytes (for glTF, the text and the buffer file).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "json/gltf/GltfDocument.h"
#include "models/ModelFileWriter.h"
#include "models/ModelImporter.h"

namespace {

// Builds one flat grid mesh in memory, writes it to a temporary directory in both formats, then
// times reading it back by import and by plain copy. ModelBenchFiles makes and owns the files; its
// single instance behind modelBenchFiles() is created by whichever benchmark asks first and shared
// by the others, so the import and the copy of a format read the same bytes. importModelFile and
// mapAndCopy hold the timed loops, and each BM_ function only hands them paths with the byte count
// that belongs to those paths.
constexpr int kModelBenchGrid = 300; // 301 x 301 vertices, 180,000 triangles

// Owns the directory from construction to destruction. binaryBytes is the size of the model file
// alone, while textBytes covers the glTF text and grid.bin together, so a rate computed from it
// must come from reading both.
struct ModelBenchFiles {
    std::string directory;
    std::string binary;
    std::string text;
    std::string buffer;
    uint64_t binaryBytes = 0;
    uint64_t textBytes = 0;

    ModelBenchFiles() {
        // The process id keeps two runs at the same time from overwriting, or deleting on exit,
        // each other's files.
        directory = (std::filesystem::temp_directory_path() / ("ql_model_bench_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(directory);
        binary = directory + "/grid.qlm";
        text = directory + "/grid.gltf";
        buffer = directory + "/grid.bin";
        const int n = kModelBenchGrid + 1;
        std::vector<uint8_t> bytes;
        // Appends the raw bytes of a value, hence in the machine's own byte order. glTF buffers
        // are little-endian, so the data is valid as written on little-endian hosts.
        auto put = [&bytes](const void* data, size_t size) {
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        };
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const float p[3] = {static_cast<float>(x), 0.0f, static_cast<float>(y)};
                put(p, sizeof(p));
            }
        }
        // Each section starts where the previous one ended. With 90,601 vertices, the positions
        // take 1,087,212 bytes, so the normals start there, the texture coordinates at 2,174,424
        // and the indices at 2,899,232. Every element is built from 4-byte values, which keeps all
        // offsets 4-byte aligned without padding.
        const size_t normalsAt = bytes.size();
        for (int i = 0; i < n * n; ++i) {
            const float up[3] = {0, 1, 0};
            put(up, sizeof(up));
        }
        const size_t uvAt = bytes.size();
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Divides by the number of cells, not of vertices, so that x = 300, the last
                // column, gets exactly 1.0.
                const float uv[2] = {static_cast<float>(x) / kModelBenchGrid, static_cast<float>(y) / kModelBenchGrid};
                put(uv, sizeof(uv));
            }
        }
        const size_t indicesAt = bytes.size();
        for (int y = 0; y < kModelBenchGrid; ++y) {
            for (int x = 0; x < kModelBenchGrid; ++x) {
                // Corners of one cell: a and b on row y, c and d below them on the next row. Cell
                // (0, 0) has a = 0, b = 1, c = 301, d = 302 and gives the triangles 0, 1, 302 and
                // 0, 302, 301, which share the diagonal a-d.
                const uint32_t a = static_cast<uint32_t>(y * n + x), b = a + 1, c = a + static_cast<uint32_t>(n), d = c + 1;
                const uint32_t tri[6] = {a, b, d, a, d, c};
                put(tri, sizeof(tri));
            }
        }
        const uint32_t vertexCount = static_cast<uint32_t>(n * n);
        const uint32_t indexCount = static_cast<uint32_t>(kModelBenchGrid * kModelBenchGrid * 6);

        // The same scene is described twice: here as a document for the binary converter, and
        // below as JSON. A change to sections, types or counts has to be made in both, or the two
        // formats no longer carry the same mesh.
        ql::GltfDocument document;
        document.buffers.resize(1);
        document.buffers[0].data = bytes;
        document.buffers[0].byteLength = static_cast<uint32_t>(bytes.size());
        const size_t starts[4] = {0, normalsAt, uvAt, indicesAt};
        const size_t ends[4] = {normalsAt, uvAt, indicesAt, bytes.size()};
        const ql::GltfAccessorType types[4] = {ql::GltfAccessorType::AccessorVec3, ql::GltfAccessorType::AccessorVec3,
                                               ql::GltfAccessorType::AccessorVec2, ql::GltfAccessorType::AccessorScalar};
        // View i and accessor i both describe section i, so the attribute and index numbers used
        // by the primitive are simply section numbers. Only section 3, the indices, differs in
        // component type and count.
        for (int i = 0; i < 4; ++i) {
            ql::GltfBufferView view;
            view.buffer = 0;
            view.byteOffset = static_cast<uint32_t>(starts[i]);
            view.byteLength = static_cast<uint32_t>(ends[i] - starts[i]);
            document.bufferViews.push_back(view);
            ql::GltfAccessor accessor;
            accessor.bufferView = i;
            accessor.componentType = i == 3 ? ql::GltfComponentType::kUnsignedInt : ql::GltfComponentType::kFloat;
            accessor.type = types[i];
            accessor.count = i == 3 ? indexCount : vertexCount;
            document.accessors.push_back(accessor);
        }
        ql::GltfPrimitive primitive;
        primitive.attributes = {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}};
        primitive.indices = 3;
        document.meshes.resize(1);
        document.meshes[0].primitives.push_back(primitive);
        document.nodes.resize(1);
        document.nodes[0].name = "grid";
        document.nodes[0].mesh = 0;
        document.scenes.resize(1);
        document.scenes[0].nodes = {0};
        document.scene = 0;
        const std::vector<uint8_t> file = ql::convertGltfToModelFile(document);
        write(binary, file.data(), file.size());
        binaryBytes = file.size();

        char json[2048];
        // The arguments follow the placeholders in order: total length, length of view 0, offset
        // and length of views 1 to 3, then the four counts. snprintf returns the length of the
        // full text even when it is cut, so a longer text needs a larger array before that length
        // may be used for writing. Component types 5126 and 5125 are glTF's float and unsigned
        // int, matching the document above.
        const int length = std::snprintf(
            json, sizeof(json),
            R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"grid","mesh":0}],)"
            R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3}]}],)"
            R"("buffers":[{"byteLength":%zu,"uri":"grid.bin"}],"bufferViews":[)"
            R"({"buffer":0,"byteOffset":0,"byteLength":%zu},{"buffer":0,"byteOffset":%zu,"byteLength":%zu},)"
            R"({"buffer":0,"byteOffset":%zu,"byteLength":%zu},{"buffer":0,"byteOffset":%zu,"byteLength":%zu}],)"
            R"("accessors":[{"bufferView":0,"componentType":5126,"count":%u,"type":"VEC3"},)"
            R"({"bufferView":1,"componentType":5126,"count":%u,"type":"VEC3"},)"
            R"({"bufferView":2,"componentType":5126,"count":%u,"type":"VEC2"},)"
            R"({"bufferView":3,"componentType":5125,"count":%u,"type":"SCALAR"}]})",
            bytes.size(), normalsAt, normalsAt, uvAt - normalsAt, uvAt, indicesAt - uvAt, indicesAt,
            bytes.size() - indicesAt, vertexCount, vertexCount, vertexCount, indexCount);
        write(text, json, static_cast<size_t>(length));
        // The name on disk has to match the "uri" in the JSON, which is how the text refers to its
        // buffer.
        write(buffer, bytes.data(), bytes.size());
        textBytes = static_cast<uint64_t>(length) + bytes.size();
    }

    ~ModelBenchFiles() {
        // The overload with an error code reports a failed removal through it instead of throwing,
        // which a destructor must not do.
        std::error_code error;
        std::filesystem::remove_all(directory, error);
    }

    // Replaces an existing file. When the file can't be opened nothing is written and the caller
    // isn't told.
    static void write(const std::string& path, const void* data, size_t size) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
};

// The local static is built on the first call and destroyed at normal program exit. The library
// may call a benchmark function several times to settle its iteration count, and this keeps the
// mesh from being generated again each time.
ModelBenchFiles& modelBenchFiles() {
    static ModelBenchFiles files;
    return files;
}

// Imports into a fresh model in each pass, so the cost of building and destroying the resource is
// part of the time. The path and size are arguments and so are evaluated before the loop;
// generating the files is never timed.
void importModelFile(benchmark::State& state, const std::string& path, uint64_t bytes) {
    for (auto _ : state) {
        ql::ModelResource model;
        const ql::ImportResult result = ql::ModelImporter::importFile(ql::String(path.c_str()), model);
        if (!result.ok) {
            // Ends the run with the importer's message, so that a failed import doesn't show up as
            // a very fast one.
            state.SkipWithError(result.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(model.meshes().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Expects the files to exist and their sizes to add up to no more than bytes, since the
// destination is allocated once with that size. Allocating it outside the loop leaves only
// opening, mapping, copying and unmapping in the time.
void mapAndCopy(benchmark::State& state, const std::vector<std::string>& paths, uint64_t bytes) {
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        size_t at = 0;
        for (const std::string& path : paths) {
            const int fd = open(path.c_str(), O_RDONLY);
            struct stat info {};
            fstat(fd, &info);
            // Mapping anew in each pass makes the copy pay for the page faults again, as a loader
            // that maps the file once would.
            void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            std::memcpy(copy.data() + at, mapped, static_cast<size_t>(info.st_size));
            // Moves the destination on, so that with two files the second lands right behind the
            // first.
            at += static_cast<size_t>(info.st_size);
            munmap(mapped, static_cast<size_t>(info.st_size));
            close(fd);
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ModelLoadBinary(benchmark::State& state) {
    importModelFile(state, modelBenchFiles().binary, modelBenchFiles().binaryBytes);
}
void BM_ModelLoadGltf(benchmark::State& state) {
    importModelFile(state, modelBenchFiles().text, modelBenchFiles().textBytes);
}
void BM_ModelMmapMemcpyBinary(benchmark::State& state) {
    mapAndCopy(state, {modelBenchFiles().binary}, modelBenchFiles().binaryBytes);
}
void BM_ModelMmapMemcpyGltf(benchmark::State& state) {
    // Both files are listed because textBytes is their sum; leaving one out would report more
    // bytes than were copied.
    mapAndCopy(state, {modelBenchFiles().text, modelBenchFiles().buffer}, modelBenchFiles().textBytes);
}

BENCHMARK(BM_ModelLoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelLoadGltf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelMmapMemcpyBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelMmapMemcpyGltf)->Unit(benchmark::kMillisecond);

} // namespace
