/*
 * Gathers vertex, index and key data in one byte chunk while filling an object tree whose views
 * and accessors point into it, then packs both into the bytes of a model file. Work goes bottom
 * up: addAccessor hands back an index, meshes are made from such indices, and the caller sets the
 * mesh index on the node that addNode returns. The tree and the chunk stay open, so tests can put
 * skins, materials and animations straight into root before they call bytes(). A separate helper
 * reads a sample file from the source tree instead.
 */
#pragma once

// Small binary model files for the model tests, built with the generated object API.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flatbuffers/flexbuffers.h"
#include "models/ModelFileWriter.h"
#include "TestSupport.h"

namespace ql::test {

// A binary chunk being filled, and the accessor tables that point into it (one buffer view each).
struct ModelFixture {
    modelfile::GltfT root;
    std::vector<uint8_t> chunk;

    template <typename T>
    int32_t addAccessor(const std::vector<T>& values, uint16_t componentType, uint8_t type, int32_t count) {
        while (chunk.size() % 4 != 0) chunk.push_back(0);
        auto view = std::make_unique<modelfile::BufferViewT>();
        view->byteOffset = static_cast<int32_t>(chunk.size());
        const size_t bytes = values.size() * sizeof(T);
        chunk.resize(chunk.size() + bytes);
        // An empty vector still gets a view and an accessor, but its data pointer may be null,
        // which memcpy does not allow.
        if (bytes != 0) {
            std::memcpy(chunk.data() + view->byteOffset, values.data(), bytes);
        }
        root.bufferViews.push_back(std::move(view));
        auto accessor = std::make_unique<modelfile::AccessorT>();
        accessor->bufferView = static_cast<int32_t>(root.bufferViews.size() - 1);
        accessor->componentType = componentType;
        accessor->type = type;
        // Counts whole elements and not single values: the nine floats of three positions are
        // passed with count 3.
        accessor->count = count;
        root.accessors.push_back(std::move(accessor));
        return static_cast<int32_t>(root.accessors.size() - 1);
    }

    static std::vector<uint8_t> attributes(const std::vector<std::pair<std::string, int32_t>>& entries) {
        flexbuffers::Builder builder;
        const size_t start = builder.StartMap();
        for (const auto& [name, index] : entries) {
            builder.Int(name.c_str(), index);
        }
        // EndMap sorts the entries by key, so the order of the pairs does not matter to a later
        // lookup.
        builder.EndMap(start);
        // GetBuffer may be called on a finished builder and not before.
        builder.Finish();
        return builder.GetBuffer();
    }

    // A mesh of one primitive; gives the mesh index.
    int32_t addMesh(std::vector<uint8_t> attributeBlob, int32_t indices, int32_t material) {
        auto primitive = std::make_unique<modelfile::PrimitiveT>();
        primitive->attributes = std::move(attributeBlob);
        primitive->indices = indices;
        primitive->material = material;
        auto mesh = std::make_unique<modelfile::MeshT>();
        mesh->primitives.push_back(std::move(primitive));
        root.meshes.push_back(std::move(mesh));
        return static_cast<int32_t>(root.meshes.size() - 1);
    }

    // The reference stays good while more nodes are added, because the vector holds owning
    // pointers and moves those, not the nodes.
    modelfile::NodeT& addNode(const std::string& name) {
        root.nodes.push_back(std::make_unique<modelfile::NodeT>());
        root.nodes.back()->name = name;
        return *root.nodes.back();
    }

    // One triangle: positions (3 vertices) and the given indices (unsigned shorts unless `byteIndices`).
    int32_t addTriangleMesh(int32_t material = -1, bool byteIndices = false, std::vector<uint32_t> indexList = {0, 1, 2}) {
        const int32_t positions = addAccessor(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, 5126, 2, 3);
        int32_t indices = -1;
        if (byteIndices) {
            // The copy narrows 32-bit indices, so a value above 255 would wrap here, and one above
            // 65535 in the other branch.
            indices = addAccessor(std::vector<uint8_t>(indexList.begin(), indexList.end()), 5121, 0,
                                  static_cast<int32_t>(indexList.size()));
        } else {
            indices = addAccessor(std::vector<uint16_t>(indexList.begin(), indexList.end()), 5123, 0,
                                  static_cast<int32_t>(indexList.size()));
        }
        return addMesh(attributes({{"POSITION", positions}}), indices, material);
    }

    std::vector<uint8_t> bytes() const { return packModelFile(root, chunk); }
};

inline std::vector<uint8_t> readSampleBytes(const std::string& relative) {
    const std::string text = readFile(sourcePath(relative));
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace ql::test
