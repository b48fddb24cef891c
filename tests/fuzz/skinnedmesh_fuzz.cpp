// Reads the input as a mesh count (4 bytes) and that many skinned meshes. Whatever the bytes, the reading
// must end without reading outside the input or allocating more than a few times its size; the meshes it
// keeps hold exactly the values their counts promise.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "scene3d/SkinnedMeshSet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    ql::setErrorBacktraces(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    ql::ByteStream reader(data, static_cast<int32_t>(size));
    const int32_t count = reader.readInt();
    const ql::SkinnedMeshSet set(reader, count);
    if (set.ok() && set.meshes().size() != static_cast<size_t>(count)) std::abort();
    for (const ql::SkinnedMesh& mesh : set.meshes()) {
        if (mesh.vertices.size() != static_cast<size_t>(mesh.vertexCount) * static_cast<size_t>(mesh.stride)) std::abort();
        if (mesh.indices.size() != static_cast<size_t>(mesh.indexCount)) std::abort();
        if (mesh.bones.size() != static_cast<size_t>(mesh.boneCount < 1 ? 0 : mesh.boneCount)) std::abort();
        if ((mesh.rootMatrix != nullptr) != (mesh.boneCount >= 1)) std::abort();
        if (mesh.channels.size() != static_cast<size_t>(mesh.channelCount)) std::abort();
        for (const ql::MeshChannel& channel : mesh.channels) {
            if (channel.rotations.size() != static_cast<size_t>(channel.keyCount) * 4) std::abort();
            if (channel.translations.size() != static_cast<size_t>(channel.keyCount) * 3) std::abort();
        }
    }
    return 0;
}
