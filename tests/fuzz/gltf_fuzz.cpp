// Loads the input as a glTF document: the first byte chooses the container (even: JSON text, odd: GLB),
// the rest is the file. Whatever the bytes, the load must end without touching memory outside the input,
// without unbounded recursion or allocation. A document that loads must keep the loader's promise: every
// buffer holds at least its byteLength bytes, the checks pass again, and every element of every accessor
// (and of its sparse storage) can be read inside its buffer, which this target does. Its materials are
// then built into engine materials.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "json/gltf/GltfDocument.h"
#include "json/gltf/GltfLoader.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "json/gltf/GltfValidation.h"

namespace {

using namespace ql;

using ql::fuzz::check;

// Reads `count` elements of `size` bytes, `stride` apart, from `offset` in the view; the sum keeps the
// reads from being optimised away.
uint32_t touch(const GltfDocument& d, uint32_t viewIndex, uint64_t offset, uint64_t count, uint32_t size,
               uint32_t stride) {
    const GltfBufferView& view = d.bufferViews[viewIndex];
    const std::vector<uint8_t>& data = d.buffers[static_cast<size_t>(view.buffer)].data;
    uint32_t sum = 0;
    for (uint64_t k = 0; k < count; ++k) {
        const size_t at = static_cast<size_t>(view.byteOffset + offset + k * stride);
        sum += data.at(at) + data.at(at + size - 1);
    }
    return sum;
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    GltfLoadContext context;
    context.sourceName = "fuzz";
    GltfDocument document;
    const bool binary = (data[0] & 1) != 0;
    const bool loaded = binary ? parseGltfBinary(data + 1, size - 1, context, document)
                               : parseGltfText(data + 1, size - 1, context, document);
    if (!loaded) {
        check(document.buffers.empty() && document.nodes.empty());
        return 0;
    }
    // Every buffer holds at least its byteLength bytes (a data URI's bytes are kept whole, more of them too).
    for (const GltfBuffer& buffer : document.buffers) {
        check(buffer.data.size() >= buffer.byteLength);
    }
    std::string error;
    check(validateGltfDocument(document, context.limits, error));

    uint32_t sum = 0;
    for (const GltfAccessor& accessor : document.accessors) {
        const uint32_t elementSize = gltfElementSize(accessor.componentType, accessor.type);
        if (accessor.bufferView >= 0 && accessor.count > 0) {
            const GltfBufferView& view = document.bufferViews[static_cast<size_t>(accessor.bufferView)];
            const uint32_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
            sum += touch(document, static_cast<uint32_t>(accessor.bufferView), accessor.byteOffset, accessor.count,
                         elementSize, stride);
        }
        if (accessor.sparse.count > 0) {
            const uint32_t indexSize = gltfComponentSize(accessor.sparse.indices.componentType);
            sum += touch(document, accessor.sparse.indices.bufferView, accessor.sparse.indices.byteOffset,
                         static_cast<uint32_t>(accessor.sparse.count), indexSize, indexSize);
            sum += touch(document, accessor.sparse.values.bufferView, accessor.sparse.values.byteOffset,
                         static_cast<uint32_t>(accessor.sparse.count), elementSize, elementSize);
        }
    }
    for (const GltfMesh& mesh : document.meshes) {
        for (const GltfPrimitive& primitive : mesh.primitives) {
            sum += hasExtensionMember(primitive) ? 1 : 0;
        }
    }
    std::set<std::string> texturePaths;
    for (const GltfMaterial& material : document.materials) {
        std::unique_ptr<EngineMaterial> built =
            buildModelMaterial(nullptr, document, material, "base/", texturePaths, "fuzz");
        sum += built != nullptr ? built->flags : 0;
    }
    for (size_t t = 0; t < document.textures.size(); ++t) {
        sum += static_cast<uint32_t>(textureUriForIndex(static_cast<int32_t>(t), document, "base/", "fuzz", "m").size());
    }
    volatile uint32_t sink = sum;
    (void)sink;
    return 0;
}
