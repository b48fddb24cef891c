// Converts a glTF 2.0 file (text or GLB) into a binary model file (convertGltfToModelFile,
// src/models/ModelFileWriter.h):
//
//   ql-model-convert IN.gltf|IN.glb OUT

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "json/gltf/GltfLoader.h"
#include "models/ModelFileWriter.h"

namespace {

// Appends to bytes without clearing it, so the caller passes an empty vector. An empty file gives
// true and no bytes.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t block[65536];
    size_t n = 0;
    // With an item size of 1, n counts bytes, so a short last block adds only what was read: 70000
    // bytes arrive as 65536, then 4464.
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0) {
        bytes.insert(bytes.end(), block, block + n);
    }
    std::fclose(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ql-model-convert IN.gltf|IN.glb OUT\n");
        // Status 2 marks wrong usage; failures with the files return 1.
        return 2;
    }
    std::vector<uint8_t> input;
    if (!readWholeFile(argv[1], input)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    ql::GltfLoadContext context;
    const std::string inPath = argv[1];
    // "models/a.gltf" gives the base directory "models", a bare "a.gltf" an empty one.
    const size_t slash = inPath.rfind('/');
    context.baseDirectory = slash == std::string::npos ? std::string() : inPath.substr(0, slash);
    context.sourceName = inPath;
    ql::GltfDocument document;
    // The leading bytes pick the parser, not the file extension. The size test keeps memcmp inside
    // the buffer; shorter input goes to the text parser.
    const bool binary = input.size() >= 4 && std::memcmp(input.data(), "glTF", 4) == 0;
    if (!(binary ? ql::parseGltfBinary(input.data(), input.size(), context, document)
                 : ql::parseGltfText(input.data(), input.size(), context, document))) {
        std::fprintf(stderr, "%s is not a readable glTF document\n", argv[1]);
        return 1;
    }

    const std::vector<uint8_t> file = ql::convertGltfToModelFile(document);
    FILE* out = std::fopen(argv[2], "wb");
    // fclose flushes buffered bytes, so a full disk may show only there, after fwrite has accepted
    // everything.
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[2], file.size());
    return 0;
}
