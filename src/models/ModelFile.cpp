#include "models/ModelFile.h"

#include <cstring>

#include "flatbuffers/flatbuffers.h"

namespace ql {

namespace {

uint32_t modelFileReadU32(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value; // the file is little-endian, like every target we build for
}

// Deepest table nesting and most tables the verifier accepts: far above what a model needs, low enough
// that a hostile buffer cannot make it work for long.
constexpr flatbuffers::uoffset_t kModelFileMaxDepth = 64;
constexpr flatbuffers::uoffset_t kModelFileMaxTables = 4000000;

} // namespace

ModelFileKind classifyModelFile(const uint8_t* bytes, uint64_t size) {
    if (size < ModelFileLimits::kMinimumSize) {
        return ModelFileKind::kTooSmall;
    }
    if (size > ModelFileLimits::kMaximumSize) {
        return ModelFileKind::kTooLarge;
    }
    const uint32_t signature = modelFileReadU32(bytes + 16);
    if (signature == ModelFileLimits::kSignature) {
        return ModelFileKind::kModel;
    }
    if (signature == ModelFileLimits::kOldSignature) {
        return ModelFileKind::kOldLayout;
    }
    return ModelFileKind::kOther;
}

std::string modelFileSignatureText(const uint8_t* bytes, uint64_t size) {
    std::string text;
    if (size < 20) {
        return text;
    }
    for (int i = 0; i < 4; ++i) {
        text.push_back(static_cast<char>(bytes[16 + i] & 0x7F));
    }
    return text;
}

bool openModelFileView(const uint8_t* bytes, uint64_t size, ModelFileView& view, std::string& message) {
    view = ModelFileView();
    switch (classifyModelFile(bytes, size)) {
    case ModelFileKind::kTooSmall: message = "the file is too small"; return false;
    case ModelFileKind::kTooLarge: message = "the file is too large"; return false;
    case ModelFileKind::kOldLayout:
    case ModelFileKind::kOther:
        message = "unknown model file signature '" + modelFileSignatureText(bytes, size) + "'";
        return false;
    case ModelFileKind::kModel: break;
    }
    const uint64_t tableLength = modelFileReadU32(bytes + 12);
    const uint64_t afterTables = ModelFileLimits::kHeaderSize + tableLength;
    if (afterTables > size) {
        message = "the table chunk runs past the end of the file";
        return false;
    }
    const uint8_t* tables = bytes + ModelFileLimits::kHeaderSize;
    flatbuffers::Verifier::Options options;
    options.max_depth = kModelFileMaxDepth;
    options.max_tables = kModelFileMaxTables;
    // Tables are read in place, 20 bytes into the file: the file's bytes must start on a 4-byte boundary
    // (every buffer we load into does), and the verifier refuses a misaligned scalar.
    options.check_alignment = true;
    flatbuffers::Verifier verifier(tables, static_cast<size_t>(tableLength), options);
    if (!verifier.VerifyBuffer<modelfile::Gltf>(nullptr)) {
        message = "the model tables are damaged";
        return false;
    }
    view.root = flatbuffers::GetRoot<modelfile::Gltf>(tables);
    const uint64_t chunkStart = afterTables + ModelFileLimits::kChunkHeaderSize;
    if (chunkStart <= size) {
        view.chunk.data = bytes + chunkStart;
        view.chunk.size = size - chunkStart;
    } else {
        view.chunk.data = bytes + size;
        view.chunk.size = 0;
    }
    return true;
}

} // namespace ql
