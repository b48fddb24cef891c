/*
 * Checks a parsed glTF document for consistency, so that later code can follow its indices and
 * byte ranges without testing them again. One Checker per call walks the lists in a fixed order,
 * and the first failure ends the run with its text in the caller's error string. Buffers and views
 * come first because the accessor checks subscript them and even read sparse indices from the
 * buffer bytes, so the buffer data must be loaded before the call. The document itself is only
 * read.
 */
#include "json/gltf/GltfValidation.h"

#include <cstdint>
#include <vector>

#include "json/gltf/GltfReport.h"
#include "json/gltf/GltfTexts.h"

namespace ql {

namespace texts = gltf_texts;

namespace {

// Holds references to the caller's document, limits and error string, so it must not outlive the
// call that makes it.
class Checker {
public:
    Checker(const GltfDocument& document, const GltfLoadLimits& limits, std::string& error)
        : d_(document), limits_(limits), error_(error) {}

    // The && chain stops at the first failing group. checkAccessors relies on checkBuffersAndViews
    // having passed: it uses each view's buffer index and byte range unchecked. The remaining
    // groups compare indices with list sizes, apart from the parent walk in checkNodes.
    bool run() {
        return checkBuffersAndViews() && checkAccessors() && checkNodes() && checkScenes() && checkMeshes() &&
               checkSkins() && checkImagesAndTextures() && checkMaterials() && checkAnimations();
    }

private:
    // Returns false in every case, so a check can store its text and leave in one statement.
    bool fail(std::string text) {
        error_ = std::move(text);
        return false;
    }

    // `where` builds the member's name, only when the check fails.
    template <class Where>
    bool index(int64_t value, size_t count, bool allowNone, const char* list, Where&& where) {
        if ((allowNone && value == -1) || (value >= 0 && static_cast<uint64_t>(value) < count)) {
            return true;
        }
        return fail(gltfFormat(texts::kIndexOutOfRange, where().c_str(), static_cast<long long>(value), count, list));
    }

    bool checkBuffersAndViews() {
        for (size_t i = 0; i < d_.buffers.size(); ++i) {
            const GltfBuffer& buffer = d_.buffers[i];
            // Data longer than byteLength is accepted. Once this holds, byteLength alone is a
            // valid bound for every view, and the later checks compare against it rather than the
            // data size.
            if (buffer.data.size() < buffer.byteLength) {
                return fail(gltfFormat(texts::kBufferShortData, static_cast<unsigned>(i), buffer.byteLength,
                                       static_cast<unsigned long long>(buffer.data.size())));
            }
        }
        for (size_t i = 0; i < d_.bufferViews.size(); ++i) {
            const GltfBufferView& view = d_.bufferViews[i];
            if (!index(view.buffer, d_.buffers.size(), false, "buffers",
                       [&] { return gltfFormat("bufferViews[%zu].buffer", i); })) {
                return false;
            }
            // Added in 64 bits: offset 4294967292 plus length 8 gives 4294967300 and fails below,
            // where a 32-bit sum would wrap to 4 and pass.
            const uint64_t end = static_cast<uint64_t>(view.byteOffset) + view.byteLength;
            const uint32_t available = d_.buffers[static_cast<size_t>(view.buffer)].byteLength;
            if (end > available) {
                return fail(gltfFormat(texts::kViewOutsideBuffer, i, static_cast<unsigned long long>(view.byteOffset),
                                       static_cast<unsigned long long>(end), view.buffer, available));
            }
            // A stride of 0 stands for an absent one, meaning tightly packed elements, so it skips
            // the range test.
            if (view.byteStride != 0 && (view.byteStride < 4 || view.byteStride > 252 || view.byteStride % 4 != 0)) {
                return fail(gltfFormat(texts::kViewBadStride, i, view.byteStride));
            }
        }
        return true;
    }

    // `count` elements of `elementSize` bytes, `stride` apart, from `offset` inside the view.
    bool elementsInsideView(const std::string& where, int32_t viewIndex, uint64_t offset, uint64_t count,
                            uint32_t elementSize, uint32_t stride, uint32_t componentSize) {
        const GltfBufferView& view = d_.bufferViews[static_cast<size_t>(viewIndex)];
        // An empty range needs no bytes, and count - 1 would wrap for it.
        if (count > 0) {
            // The last element needs only its own size, not a full stride. Three 12-byte elements,
            // 16 apart, from offset 4 need 4 + 16 * 2 + 12 = 48 bytes, so a view of 48 bytes is
            // just enough.
            const uint64_t needed = offset + stride * (count - 1) + elementSize; // below 2^41: no overflow
            if (needed > view.byteLength) {
                return fail(gltfFormat(texts::kAccessorOutside, where.c_str(), static_cast<unsigned>(count),
                                       static_cast<unsigned>(offset), static_cast<unsigned long long>(needed),
                                       viewIndex, view.byteLength));
            }
        }
        // Alignment is measured from the start of the buffer, so the view's own offset counts too:
        // a view at 2 with an accessor at 2 suits 4-byte components. The stride must be a multiple
        // as well, or the second element would be misaligned even when the first is not.
        if ((view.byteOffset + offset) % componentSize != 0 || stride % componentSize != 0) {
            return fail(gltfFormat(texts::kAccessorAlignment, where.c_str(), componentSize));
        }
        return true;
    }

    bool checkAccessors() {
        for (size_t i = 0; i < d_.accessors.size(); ++i) {
            const GltfAccessor& accessor = d_.accessors[i];
            const std::string where = gltfFormat("accessors[%zu]", i);
            const uint32_t componentSize = gltfComponentSize(accessor.componentType);
            if (componentSize == 0) {
                return fail(gltfFormat(texts::kAccessorBadComponent, where.c_str(), accessor.componentType));
            }
            // The component type is known to be good by now, so a size of 0 can only come from the
            // accessor's type.
            const uint32_t elementSize = gltfElementSize(accessor.componentType, accessor.type);
            if (elementSize == 0) {
                return fail(gltfFormat(texts::kAccessorBadType, where.c_str()));
            }
            // Without a view there are no stored bytes to bound the count, so the loader's buffer
            // limit does it. This keeps a tiny document from declaring an accessor of enormous
            // size. The product is taken in 64 bits so that it cannot wrap below the limit.
            if (accessor.bufferView == -1) {
                if (static_cast<uint64_t>(accessor.count) * elementSize > limits_.maxBufferLength) {
                    return fail(gltfFormat(texts::kAccessorTooLarge, where.c_str(), accessor.count, elementSize));
                }
            } else {
                if (!index(accessor.bufferView, d_.bufferViews.size(), true, "bufferViews",
                           [&] { return where + ".bufferView"; })) {
                    return false;
                }
                const GltfBufferView& view = d_.bufferViews[static_cast<size_t>(accessor.bufferView)];
                // A smaller stride would make neighbouring elements overlap.
                if (view.byteStride != 0 && view.byteStride < elementSize) {
                    return fail(gltfFormat(texts::kAccessorStride, where.c_str(), view.byteStride, elementSize));
                }
                const uint32_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
                if (!elementsInsideView(where, accessor.bufferView, accessor.byteOffset, accessor.count, elementSize,
                                        stride, componentSize)) {
                    return false;
                }
            }
            // Sparse data may sit on top of a view or stand alone, so both branches above lead
            // here.
            if (!checkSparse(accessor, where, elementSize, componentSize)) {
                return false;
            }
        }
        return true;
    }

    // Checks the replacement values of an accessor: the count first, then the index type, then the
    // two byte ranges, and last the stored indices themselves, which can be read only after their
    // range has passed.
    bool checkSparse(const GltfAccessor& accessor, const std::string& where, uint32_t elementSize,
                     uint32_t componentSize) {
        const GltfAccessorSparse& sparse = accessor.sparse;
        // A count of 0 means that the accessor has no sparse part, and its other sparse members
        // are not looked at.
        if (sparse.count == 0) {
            return true;
        }
        // The sign is tested before the cast, which would turn a negative count into a large
        // positive one.
        if (sparse.count < 0 || static_cast<uint32_t>(sparse.count) > accessor.count) {
            return fail(gltfFormat(texts::kSparseCount, where.c_str(), sparse.count, accessor.count));
        }
        const uint64_t count = static_cast<uint32_t>(sparse.count);
        const uint16_t indexType = sparse.indices.componentType;
        if (indexType != GltfComponentType::kUnsignedByte && indexType != GltfComponentType::kUnsignedShort &&
            indexType != GltfComponentType::kUnsignedInt) {
            return fail(gltfFormat(texts::kSparseIndexType, where.c_str(), indexType));
        }
        const uint32_t indexSize = gltfComponentSize(indexType);
        // The order matters: each index() call guards the subscript inside the elementsInsideView
        // call after it. Indices and values are both taken as tightly packed, so the element size
        // doubles as the stride. Index elements are single numbers, hence indexSize three times.
        if (!index(sparse.indices.bufferView, d_.bufferViews.size(), false, "bufferViews",
                   [&] { return where + ".sparse.indices.bufferView"; }) ||
            !elementsInsideView(where + ".sparse.indices", static_cast<int32_t>(sparse.indices.bufferView),
                                sparse.indices.byteOffset, count, indexSize, indexSize, indexSize) ||
            !index(sparse.values.bufferView, d_.bufferViews.size(), false, "bufferViews",
                   [&] { return where + ".sparse.values.bufferView"; }) ||
            !elementsInsideView(where + ".sparse.values", static_cast<int32_t>(sparse.values.bufferView),
                                sparse.values.byteOffset, count, elementSize, elementSize, componentSize)) {
            return false;
        }
        // The stored indices say which elements the values replace: each must name an element.
        const GltfBufferView& view = d_.bufferViews[sparse.indices.bufferView];
        // The pointer stays inside the data for all count indices: they fit the view, the view
        // fits byteLength, and byteLength fits the loaded data, each checked earlier.
        const uint8_t* bytes = d_.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset +
                               sparse.indices.byteOffset;
        for (uint64_t k = 0; k < count; ++k) {
            // Put together byte by byte, lowest first, as glTF stores numbers, so the host's byte
            // order does not matter. The two bytes 0x34 0x12 give 0x1234, or 4660.
            const uint8_t* p = bytes + k * indexSize;
            uint32_t value = p[0];
            if (indexSize >= 2) {
                value |= static_cast<uint32_t>(p[1]) << 8;
            }
            if (indexSize == 4) {
                value |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            }
            if (value >= accessor.count) {
                return fail(gltfFormat(texts::kSparseIndexValue, where.c_str(), value, accessor.count));
            }
        }
        return true;
    }

    bool checkNodes() {
        const size_t n = d_.nodes.size();
        // The parent of each node, -1 for a root. It is filled from the child lists and then
        // walked upwards below.
        std::vector<int64_t> parent(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const GltfNode& node = d_.nodes[i];
            if (!index(node.camera, d_.cameras.size(), true, "cameras",
                       [&] { return gltfFormat("nodes[%zu].camera", i); }) ||
                !index(node.mesh, d_.meshes.size(), true, "meshes", [&] { return gltfFormat("nodes[%zu].mesh", i); }) ||
                !index(node.skin, d_.skins.size(), true, "skins", [&] { return gltfFormat("nodes[%zu].skin", i); })) {
                return false;
            }
            for (size_t c = 0; c < node.children.size(); ++c) {
                const int32_t child = node.children[c];
                if (!index(child, n, false, "nodes", [&] { return gltfFormat("nodes[%zu].children[%zu]", i, c); })) {
                    return false;
                }
                // Also catches a child listed twice by the same node, since the first entry has
                // already set its parent.
                if (parent[static_cast<size_t>(child)] != -1) {
                    return fail(gltfFormat(texts::kNodeTwoParents, static_cast<size_t>(child)));
                }
                parent[static_cast<size_t>(child)] = static_cast<int64_t>(i);
            }
        }
        // With one parent at most, a cycle shows as a walk up the parents that comes back to itself.
        enum : uint8_t { kUnseen = 0, kOnWalk = 1, kDone = 2 };
        std::vector<uint8_t> state(n, kUnseen);
        // Each walk climbs from start until it meets a root's end or a node marked earlier. A node
        // left kOnWalk can only belong to the current walk, so meeting one means a cycle, while
        // kDone means the rest of the way up is already known to end. Parents 0 -> 1 -> 0 mark 0,
        // then 1, and come back to 0, which is reported; a node that is its own child is caught on
        // its first step.
        for (size_t start = 0; start < n; ++start) {
            int64_t at = static_cast<int64_t>(start);
            while (at != -1 && state[static_cast<size_t>(at)] == kUnseen) {
                state[static_cast<size_t>(at)] = kOnWalk;
                at = parent[static_cast<size_t>(at)];
            }
            if (at != -1 && state[static_cast<size_t>(at)] == kOnWalk) {
                return fail(gltfFormat(texts::kNodeCycle, static_cast<size_t>(at)));
            }
            // Turns this walk's nodes to kDone before the next start; otherwise a later walk
            // joining the same branch would look like a cycle. No node is climbed through twice,
            // so the time grows linearly with the node count.
            for (int64_t mark = static_cast<int64_t>(start); mark != -1 && state[static_cast<size_t>(mark)] == kOnWalk;
                 mark = parent[static_cast<size_t>(mark)]) {
                state[static_cast<size_t>(mark)] = kDone;
            }
        }
        return true;
    }

    bool checkScenes() {
        // The default scene may be absent, but a root listed by a scene must name a node.
        if (!index(d_.scene, d_.scenes.size(), true, "scenes", [] { return std::string("scene"); })) {
            return false;
        }
        for (size_t i = 0; i < d_.scenes.size(); ++i) {
            const std::vector<uint32_t>& roots = d_.scenes[i].nodes;
            for (size_t k = 0; k < roots.size(); ++k) {
                if (!index(roots[k], d_.nodes.size(), false, "nodes",
                           [&] { return gltfFormat("scenes[%zu].nodes[%zu]", i, k); })) {
                    return false;
                }
            }
        }
        return true;
    }

    // Serves both a primitive's attributes and its morph targets. An absent attribute has no entry
    // at all, so -1 is not accepted here.
    bool checkAttributes(const GltfAttributes& attributes, const std::string& where) {
        for (const auto& attribute : attributes) {
            if (!index(attribute.second, d_.accessors.size(), false, "accessors",
                       [&] { return where + "." + attribute.first; })) {
                return false;
            }
        }
        return true;
    }

    bool checkMeshes() {
        for (size_t m = 0; m < d_.meshes.size(); ++m) {
            const std::vector<GltfPrimitive>& primitives = d_.meshes[m].primitives;
            for (size_t p = 0; p < primitives.size(); ++p) {
                const GltfPrimitive& primitive = primitives[p];
                const std::string where = gltfFormat("meshes[%zu].primitives[%zu]", m, p);
                if (!checkAttributes(primitive.attributes, where + ".attributes") ||
                    !index(primitive.indices, d_.accessors.size(), true, "accessors",
                           [&] { return where + ".indices"; }) ||
                    !index(primitive.material, d_.materials.size(), true, "materials",
                           [&] { return where + ".material"; })) {
                    return false;
                }
                for (size_t t = 0; t < primitive.targets.size(); ++t) {
                    if (!checkAttributes(primitive.targets[t], where + gltfFormat(".targets[%zu]", t))) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    bool checkSkins() {
        for (size_t s = 0; s < d_.skins.size(); ++s) {
            const GltfSkin& skin = d_.skins[s];
            if (!index(skin.inverseBindMatrices, d_.accessors.size(), true, "accessors",
                       [&] { return gltfFormat("skins[%zu].inverseBindMatrices", s); }) ||
                !index(skin.skeleton, d_.nodes.size(), true, "nodes",
                       [&] { return gltfFormat("skins[%zu].skeleton", s); })) {
                return false;
            }
            // Joints are required references, unlike the matrices and the skeleton root above,
            // which may be -1.
            for (size_t j = 0; j < skin.joints.size(); ++j) {
                if (!index(skin.joints[j], d_.nodes.size(), false, "nodes",
                           [&] { return gltfFormat("skins[%zu].joints[%zu]", s, j); })) {
                    return false;
                }
            }
        }
        return true;
    }

    bool checkImagesAndTextures() {
        for (size_t i = 0; i < d_.images.size(); ++i) {
            const GltfImage& image = d_.images[i];
            // A uri is enough by itself; only an image without one needs a bufferView that exists.
            if (image.uri.empty() && (image.bufferView < 0 ||
                                      static_cast<size_t>(image.bufferView) >= d_.bufferViews.size())) {
                return fail(gltfFormat(texts::kImageNoSource, i));
            }
        }
        for (size_t t = 0; t < d_.textures.size(); ++t) {
            const GltfTexture& texture = d_.textures[t];
            if (!index(texture.sampler, d_.samplers.size(), true, "samplers",
                       [&] { return gltfFormat("textures[%zu].sampler", t); }) ||
                !index(texture.source, d_.images.size(), true, "images",
                       [&] { return gltfFormat("textures[%zu].source", t); })) {
                return false;
            }
        }
        return true;
    }

    bool checkMaterials() {
        for (size_t m = 0; m < d_.materials.size(); ++m) {
            const GltfMaterial& material = d_.materials[m];
            // Pairs each texture slot with its member path, so one loop can check all five and
            // still name the failing one. A new texture slot needs a row here to be checked.
            const struct {
                const GltfTextureInfo* info;
                const char* name;
            } references[] = {
                {&material.pbrMetallicRoughness.baseColorTexture, "pbrMetallicRoughness.baseColorTexture"},
                {&material.pbrMetallicRoughness.metallicRoughnessTexture,
                 "pbrMetallicRoughness.metallicRoughnessTexture"},
                {&material.normalTexture, "normalTexture"},
                {&material.occlusionTexture, "occlusionTexture"},
                {&material.emissiveTexture, "emissiveTexture"},
            };
            for (const auto& reference : references) {
                if (!index(reference.info->index, d_.textures.size(), true, "textures",
                           [&] { return gltfFormat("materials[%zu].%s.index", m, reference.name); })) {
                    return false;
                }
            }
        }
        return true;
    }

    bool checkAnimations() {
        for (size_t a = 0; a < d_.animations.size(); ++a) {
            const GltfAnimation& animation = d_.animations[a];
            for (size_t c = 0; c < animation.channels.size(); ++c) {
                const GltfAnimationChannel& channel = animation.channels[c];
                // The channel's sampler counts within its own animation, not in the document's
                // texture samplers. The target node may be absent.
                if (!index(channel.sampler, animation.samplers.size(), false, "samplers",
                           [&] { return gltfFormat("animations[%zu].channels[%zu].sampler", a, c); }) ||
                    !index(channel.target.node, d_.nodes.size(), true, "nodes",
                           [&] { return gltfFormat("animations[%zu].channels[%zu].target.node", a, c); })) {
                    return false;
                }
            }
            for (size_t s = 0; s < animation.samplers.size(); ++s) {
                const GltfAnimationSampler& sampler = animation.samplers[s];
                // Both the key times and the key values are required, so neither accessor may be
                // -1.
                if (!index(sampler.input, d_.accessors.size(), false, "accessors",
                           [&] { return gltfFormat("animations[%zu].samplers[%zu].input", a, s); }) ||
                    !index(sampler.output, d_.accessors.size(), false, "accessors",
                           [&] { return gltfFormat("animations[%zu].samplers[%zu].output", a, s); })) {
                    return false;
                }
            }
        }
        return true;
    }

    const GltfDocument& d_;
    const GltfLoadLimits& limits_;
    std::string& error_;
};

} // namespace

// On success the error string is left as it was, so callers should go by the returned value.
bool validateGltfDocument(const GltfDocument& document, const GltfLoadLimits& limits, std::string& error) {
    return Checker(document, limits, error).run();
}

} // namespace ql
