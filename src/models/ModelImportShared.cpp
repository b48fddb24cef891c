/*
 * Holds the steps that model importers share, from checked accessor views to a filled
 * ModelResource. Primitives become meshes with index groups, float streams, packed skin data and
 * bones; animation channels become keyframes on parts; materials are converted, named and keyed.
 * NodePartMap ties source nodes to parts, so parts must exist before parents are linked or
 * animations applied. A ModelKeyBudget passed through several of the functions caps the total work
 * of an import, and functions that fail put the reason into `problem`.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include <flatbuffers/flexbuffers.h>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/FlexBufferJson.h"
#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfTexts.h"
#include "models/ModelImporter.h"
#include "models/ModelObjectFactory.h"
#include "models/TransformDecomposition.h"

namespace ql {

namespace {

// An exact byte comparison: a matrix that is off by rounding, or holds -0.0 for 0, counts as a
// real transform and is decomposed.
bool modelImportIsIdentity(const float* m) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return std::memcmp(m, identity, sizeof(identity)) == 0;
}

// Whether convertAccessorToFloats can read `count` elements of the view in full.
bool modelConversionFits(const AccessorView& view, uint64_t count, uint32_t components) {
    // Needed before the subtraction below, since count - 1 would wrap around for an unsigned zero.
    if (count == 0) {
        return true;
    }
    const uint32_t stride = accessorConversionStride(view.componentType(), components);
    if (stride == 0) {
        return false;
    }
    // The last element needs just its own bytes, not a whole stride. With a stride of 4 and three
    // 1-byte components, 10 elements need 9 * 4 + 3 = 39 bytes, so data that ends right after the
    // last component still fits.
    const uint64_t last = static_cast<uint64_t>(modelComponentSize(view.componentType())) * components;
    return (count - 1) * stride + last <= view.available();
}

// Adds a float stream converted from the view; false when its elements do not fit.
bool addModelStream(ModelMesh& mesh, const AccessorView& view, const char* name, uint32_t components, float scale,
                    int32_t setIndex, std::string& problem) {
    // A missing attribute is no error: the mesh simply gets no stream of that name.
    if (!view.isPresent()) {
        return true;
    }
    const int64_t count = view.count();
    // The sign is tested first, because a negative count would turn into a huge number in the
    // unsigned comparison. The upper bound also keeps the later cast to int32_t and the allocation
    // in range.
    if (count < 0 || static_cast<uint64_t>(count) > ModelImportLimits::kMaxVerticesPerStream) {
        problem = std::string("too many vertices in attribute ") + name;
        return false;
    }
    if (components == 0 || components > 4 || !modelConversionFits(view, static_cast<uint64_t>(count), components)) {
        problem = std::string("attribute ") + name + " has an unusable layout or lies outside the binary data";
        return false;
    }
    auto stream = std::make_unique<VertexStream>();
    stream->dataKind = VertexStream::kFloat;
    stream->name = name;
    stream->setIndex = setIndex;
    stream->componentCount = static_cast<int32_t>(components);
    stream->vertexCount = static_cast<int32_t>(count);
    // The destination gets its full size before the conversion, which writes through a raw pointer
    // and depends on the range check above for its reads.
    stream->floats.assign(static_cast<size_t>(count) * components, 0.0f);
    convertAccessorToFloats(stream->floats.data(), view, static_cast<uint32_t>(count), components, scale);
    mesh.streams.push_back(std::move(stream));
    return true;
}

// Component k of element i of an integer joints or weights view (elements on 4-byte boundaries).
uint32_t modelSkinInteger(const AccessorView& view, uint64_t i, int k) {
    // Byte elements take 4 bytes and short elements 8, so component 2 of element 3 is at byte 14
    // or at byte 28.
    if (view.componentType() == ModelComponentType::kUnsignedByte) {
        return view.data()[i * 4 + static_cast<uint64_t>(k)];
    }
    uint16_t value = 0;
    // Copied rather than read through a cast pointer, because the view's data need not be aligned
    // for a 16-bit read.
    std::memcpy(&value, view.data() + i * 8 + static_cast<uint64_t>(k) * 2, sizeof(value));
    return value;
}

// Packs four joints and four weights per vertex into the mesh. The joint view's count sets the
// number of vertices, and the weight view must hold at least as many elements. A bad joint index
// is found while the arrays are being filled, so after a failure the mesh holds partial skin data
// and should not be used.
bool fillModelSkin(ModelMesh& mesh, const AccessorView& joints, const AccessorView& weights, uint32_t jointCount,
                   std::string& problem) {
    const bool jointsTyped = joints.componentType() == ModelComponentType::kUnsignedByte ||
                             joints.componentType() == ModelComponentType::kUnsignedShort;
    const bool weightsTyped = weights.componentType() == ModelComponentType::kUnsignedByte ||
                              weights.componentType() == ModelComponentType::kFloat;
    if (!jointsTyped || !weightsTyped || joints.componentSize() == 0) {
        problem = "skin joints or weights of an unsupported component type";
        return false;
    }
    const int64_t vertices = joints.count();
    if (vertices < 0 || static_cast<uint64_t>(vertices) > ModelImportLimits::kMaxVerticesPerStream) {
        problem = "too many skinned vertices";
        return false;
    }
    const uint64_t n = static_cast<uint64_t>(vertices);
    if (!modelConversionFits(joints, n, 4) || !modelConversionFits(weights, n, 4)) {
        problem = "skin joints or weights lie outside the binary data";
        return false;
    }
    mesh.skinVertexCount = static_cast<int32_t>(n);
    mesh.jointWords.assign(n, 0);
    mesh.weights.assign(n * 4, 0);
    for (uint64_t j = 0; j < n; ++j) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t joint = modelSkinInteger(joints, j, k);
            // Two limits apply: the skin must have the joint, and the index must fit into the 8
            // bits it gets in the packed word. The test covers slots of weight 0 as well.
            if (joint >= jointCount || joint > 255) {
                problem = "a skin joint index is out of range";
                return false;
            }
            // The first joint goes into the highest byte: the joints 1, 2, 3, 4 give 0x01020304.
            word |= joint << (24 - 8 * k);
            uint32_t weight = 0;
            if (weights.componentType() == ModelComponentType::kUnsignedByte) {
                weight = static_cast<uint32_t>(weights.data()[j * 4 + static_cast<uint64_t>(k)]) * 255u;
            } else {
                float value = 0.0f;
                std::memcpy(&value, weights.data() + j * 16 + static_cast<uint64_t>(k) * 4, sizeof(value));
                const float scaled = value * 65535.0f;
                // The negated comparison sends NaN to 0 together with zero and negative weights,
                // before the cast, which is undefined for NaN. Values from 1 up clamp to 65535;
                // the rest is cut, not rounded, so 0.5 becomes 32767.
                weight = !(scaled > 0.0f) ? 0u : scaled >= 65535.0f ? 65535u : static_cast<uint32_t>(scaled);
            }
            mesh.weights[j * 4 + static_cast<uint64_t>(k)] = static_cast<uint16_t>(weight);
        }
        mesh.jointWords[j] = word;
    }
    return true;
}

} // namespace

// Goes from node to part index to part, with a bounds test at each stage. Callers rely on null for
// a negative node, for instance the -1 that linkModelParents uses for "no parent".
ModelPart* NodePartMap::part(ModelResource& resource, int32_t node) const {
    if (node < 0 || static_cast<size_t>(node) >= partOfNode.size()) {
        return nullptr;
    }
    const int32_t index = partOfNode[static_cast<size_t>(node)];
    if (index < 0 || static_cast<size_t>(index) >= resource.parts().size()) {
        return nullptr;
    }
    return resource.parts()[static_cast<size_t>(index)].get();
}

// Keeps the separator, so a file name can be appended directly: "models/car.glb" gives "models/",
// and a bare name gives an empty string.
String directoryOfPath(const String& path) {
    const std::string_view text = path.view();
    const size_t slash = text.find_last_of("/\\");
    if (slash == std::string_view::npos) {
        return String();
    }
    return String::fromBytes(text.data(), static_cast<int>(slash + 1), -1);
}

// Finds the smallest gap between neighbouring keys in units of 1/240 s and derives the rate from
// it. The step starts at 8, which is 30 frames per second, and only shrinks, so wider gaps never
// give a lower rate: keys 1/24 s apart are 10 units apart and leave 30.
int32_t detectFrameRate(const std::vector<std::vector<float>>& samplerKeyTimes) {
    float step = 8.0f;
    const float epsilon = 1.0f / 2400.0f;
    for (const std::vector<float>& times : samplerKeyTimes) {
        for (size_t i = 1; i < times.size(); ++i) {
            // Whole seconds are dropped, so a gap of exactly one second gives 0 and is passed
            // over, as is a negative gap between unordered keys.
            const float m = std::fmod(times[i] - times[i - 1], 1.0f) * 240.0f;
            if (m > epsilon && m < step) {
                // The small addition keeps a gap that rounding put just under a whole unit from
                // losing one: 3.9999 becomes 4, which gives 60 frames per second.
                step = std::floor(m + epsilon);
            }
        }
    }
    // A gap well under one unit makes the step 0, which no later gap can undercut; the test avoids
    // the division and answers 30.
    return step != 0.0f ? static_cast<int32_t>(std::floor(240.0f / step)) : 30;
}

// Builds a node's pose without animation. A matrix other than the identity wins and the three
// separate values are then ignored; otherwise each non-null pointer replaces the keyframe's
// default. The pointers must lead to 16, 3, 4 and 3 floats, with the rotation in x, y, z, w order.
Keyframe restKeyframeOf(const float* matrix, const float* translation, const float* rotation, const float* scale) {
    Keyframe key;
    if (matrix != nullptr && !modelImportIsIdentity(matrix)) {
        Matrix4 m;
        std::memcpy(m.m, matrix, sizeof(m.m));
        Vector3 t, s;
        Quaternion q;
        decomposeTransform(m, t, q, s);
        key.translation[0] = t.x, key.translation[1] = t.y, key.translation[2] = t.z;
        key.rotation[0] = q.x, key.rotation[1] = q.y, key.rotation[2] = q.z, key.rotation[3] = q.w;
        key.scale[0] = s.x, key.scale[1] = s.y, key.scale[2] = s.z;
        return key;
    }
    if (translation != nullptr) {
        std::memcpy(key.translation, translation, sizeof(key.translation));
    }
    if (rotation != nullptr) {
        std::memcpy(key.rotation, rotation, sizeof(key.rotation));
    }
    if (scale != nullptr) {
        std::memcpy(key.scale, scale, sizeof(key.scale));
    }
    return key;
}

namespace {

// The words a mesh filled from the views holds: one per index and one per component of each attribute.
uint64_t modelMeshWords(const PrimitiveViews& views) {
    // Negative counts are taken as 0 so that they cannot wrap the unsigned sum. For example, 300
    // indices and 100 vertices with position, normal and one texture coordinate set give 300 + 100
    // * (3 + 3 + 2) = 1100 words.
    uint64_t words = static_cast<uint64_t>(std::max<int64_t>(views.indices.count(), 0));
    for (const AccessorView* view : {&views.position, &views.normal, &views.tangent, &views.texCoord[0], &views.texCoord[1],
                                     &views.texCoord[2], &views.texCoord[3], &views.joints, &views.weights, &views.color}) {
        // The size test also guards the division that gives the components per element.
        if (view->isPresent() && view->componentSize() > 0) {
            const int64_t components = std::min<int64_t>(view->elementSize() / view->componentSize(), 4);
            words += static_cast<uint64_t>(std::max<int64_t>(view->count(), 0)) * static_cast<uint64_t>(components);
        }
    }
    return words;
}

} // namespace

// Fills the mesh in a fixed order: index group, float streams, then skin. The early exits leave a
// mesh without indices or streams and still count as success, so one odd primitive does not end
// the import. False means that the data is unusable or over budget; the mesh may by then be partly
// filled.
bool fillModelMesh(ModelMesh& mesh, const PrimitiveViews& views, const String& materialName, uint32_t jointCount,
                   std::string& problem, ModelKeyBudget* budget) {
    // Without positions the count is 0, so any index at all is refused further down.
    const int64_t vertexCount = views.position.isPresent() ? views.position.count() : 0;
    if (!views.indices.isPresent() || views.indices.byteLength() == 0) {
        return true; // a primitive without indices stays an empty mesh
    }
    if (views.mode != kModelTriangleMode) {
        // Index lists of points, lines, strips or fans read as triangle lists would draw wrong shapes.
        warningLog(("a primitive of mode " + std::to_string(views.mode) + " is no triangle list; its mesh stays empty").c_str());
        return true;
    }
    // Charged before anything is allocated, so a file that asks for too much fails here. A null
    // budget sets no limit.
    if (budget != nullptr && !budget->takeMeshWords(modelMeshWords(views))) {
        problem = kModelMeshesOverBudgetText;
        return false;
    }
    {
        const AccessorView& indices = views.indices;
        const uint16_t type = indices.componentType();
        // Besides the component type, the element must be a single component; an index view of
        // vectors would otherwise be read with the wrong step.
        if ((type != ModelComponentType::kUnsignedByte && type != ModelComponentType::kUnsignedShort &&
             type != ModelComponentType::kUnsignedInt) ||
            indices.elementSize() != indices.componentSize()) {
            problem = "indices are not unsigned scalars";
            return false;
        }
        auto group = std::make_unique<IndexGroup>();
        group->materialName = materialName;
        group->indicesPerCorner = 1;
        // Drops an incomplete last triangle: 8 indices become 6, which is 2 triangles.
        const int64_t count = indices.count() / 3 * 3;
        group->triangleCount = static_cast<int32_t>(count / 3);
        // 1-byte indices are widened: the draw code takes 2- and 4-byte indices only.
        const int32_t width = indices.elementSize() == 1 ? 2 : indices.elementSize();
        group->bytesPerIndex = width;
        group->data.resize(static_cast<size_t>(count) * static_cast<size_t>(width));
        for (int64_t i = 0; i < count; ++i) {
            uint32_t value = 0;
            const uint8_t* source = indices.data() + i * indices.elementSize();
            if (indices.elementSize() == 1) {
                value = *source;
            } else if (indices.elementSize() == 2) {
                uint16_t v16 = 0;
                // memcpy avoids a misaligned read, since the source is a plain byte pointer into
                // the file's data.
                std::memcpy(&v16, source, sizeof(v16));
                value = v16;
            } else {
                std::memcpy(&value, source, sizeof(value));
            }
            // Checked for each index, so no stored triangle refers past the positions. The
            // comparison is signed 64-bit and stays right for 4-byte indices above the int32_t
            // range.
            if (static_cast<int64_t>(value) >= vertexCount) {
                problem = "an index names no vertex";
                return false;
            }
            for (int32_t b = 0; b < width; ++b) {
                // Stores the lowest byte first, whatever the source width: the 1-byte index 7
                // becomes the bytes 7, 0.
                group->data[static_cast<size_t>(i * width + b)] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
        mesh.indexGroups.push_back(std::move(group));
    }
    const float texCoordScale = 1.0f / 4096.0f;
    static const char* const texCoordNames[4] = {kModelAttributeNames[3], kModelAttributeNames[4],
                                                 kModelAttributeNames[5], kModelAttributeNames[6]};
    if (!addModelStream(mesh, views.position, kModelAttributeNames[0], 3, 1.0f, 0, problem) ||
        !addModelStream(mesh, views.normal, kModelAttributeNames[1], 3, 1.0f, 0, problem) ||
        !addModelStream(mesh, views.tangent, kModelAttributeNames[2], 4, 1.0f, 0, problem)) {
        return false;
    }
    for (int set = 0; set < 4; ++set) {
        // The loop counter doubles as the stream's set index, so a mesh that has sets 0 and 2
        // keeps these numbers.
        if (!addModelStream(mesh, views.texCoord[set], texCoordNames[set], 2, texCoordScale, set, problem)) {
            return false;
        }
    }
    if (views.color.isPresent()) {
        const int32_t componentSize = views.color.componentSize();
        // Colours may have a varying number of components, so it is derived from the sizes. A
        // component size of 0 gives 0 components, which addModelStream refuses.
        const uint32_t components = componentSize > 0 ? static_cast<uint32_t>(views.color.elementSize() / componentSize) : 0;
        if (!addModelStream(mesh, views.color, kModelAttributeNames[9], components, 1.0f, 0, problem)) {
            return false;
        }
    }
    // Skin data is optional: without a skin, or with only one of the two attributes, the mesh
    // stays unskinned and no error is raised.
    if (jointCount > 0 && views.joints.isPresent() && views.weights.isPresent()) {
        if (!fillModelSkin(mesh, views.joints, views.weights, jointCount, problem)) {
            return false;
        }
        // Skin words and positions are matched by vertex index, so both arrays must have the same
        // length.
        if (vertexCount > 0 && mesh.skinVertexCount != vertexCount) {
            problem = "skin data and positions have different vertex counts";
            return false;
        }
    }
    return true;
}

// Adds one bone per joint name, in the order of the names. Matrix j is paired with name j, so the
// caller must list the names in the order of the skin's matrices.
void addModelBones(ModelMesh& mesh, const std::vector<String>& jointNames, const AccessorView& inverseBinds) {
    // An element of 64 bytes is a 4x4 matrix of floats. Any other layout is treated like a missing
    // view and not as a failure.
    const bool usable = inverseBinds.isPresent() && inverseBinds.componentType() == ModelComponentType::kFloat &&
                        inverseBinds.elementSize() == 64;
    const uint64_t available = usable ? static_cast<uint64_t>(inverseBinds.count()) : 0;
    for (size_t j = 0; j < jointNames.size(); ++j) {
        auto bone = std::make_unique<Bone>();
        bone->name = jointNames[j];
        // A skin without (enough) inverse bind matrices keeps identity placeholders.
        if (j < available) {
            std::memcpy(bone->inverseBindMatrix.m, inverseBinds.data() + j * 64, 64);
        }
        mesh.bones.push_back(std::move(bone));
    }
}

// Merges the channels of one animation into keyframes. It collects the times of all channels,
// gives every targeted part one rest-pose key at each of them, and then lets each channel
// overwrite its component at its own times. A channel that lacks one of the merged times leaves
// the rest value there. The first, last and anyKey arguments carry the frame range from one call
// to the next.
void applyModelAnimation(ModelResource& resource, const NodePartMap& parts, const std::vector<Keyframe>& nodeRest,
                         const std::vector<ModelChannelKeys>& channels, int32_t frameRate, float& firstTime,
                         float& lastTime, bool& anyKey, ModelKeyBudget& budget) {
    std::set<int32_t> targets;
    std::set<float> times;
    for (const ModelChannelKeys& channel : channels) {
        if (parts.part(resource, channel.node) == nullptr || channel.times.empty()) {
            continue; // a node that made no part (a skipped camera) or names none
        }
        targets.insert(channel.node);
        for (const float t : channel.times) {
            // NaN has to stay out, because it would break the ordering of the set; infinite times
            // would spoil the frame range. The size test caps the keys that each part receives.
            if (std::isfinite(t) && times.size() < ModelImportLimits::kMaxKeyframesPerPart) {
                times.insert(t);
            }
        }
    }
    // The cost is the full product, because each target gets a key at every time: 20 nodes and 50
    // times cost 1000 keyframes. A refusal leaves the parts and the frame range untouched.
    if (times.empty() || !budget.takeKeyframes(static_cast<uint64_t>(targets.size()) * times.size())) {
        return;
    }
    const float rate = static_cast<float>(frameRate);
    for (const int32_t node : targets) {
        ModelPart* part = parts.part(resource, node);
        const Keyframe rest = static_cast<size_t>(node) < nodeRest.size() ? nodeRest[static_cast<size_t>(node)] : Keyframe();
        part->resetKeyframes(times.size());
        size_t k = 0;
        for (const float t : times) {
            Keyframe key = rest;
            // Source times are seconds and keyframe times are frames: 0.5 s at 30 frames per
            // second is 15.
            key.time = t * rate;
            part->setKeyframe(k++, key);
        }
    }
    // The set is ordered, so its two ends are the earliest and the latest time.
    const float first = *times.begin() * rate, last = *times.rbegin() * rate;
    // Until a first key has been seen, the incoming range is no real range and is replaced instead
    // of compared.
    if (!anyKey || first < firstTime) {
        firstTime = first;
    }
    if (!anyKey || last > lastTime) {
        lastTime = last;
    }
    anyKey = true;
    for (const ModelChannelKeys& channel : channels) {
        ModelPart* part = parts.part(resource, channel.node);
        // Morph weights and unknown paths have no component to write to, although their times and
        // nodes were counted above.
        if (part == nullptr || channel.times.empty() || (channel.path != 0 && channel.path != 1 && channel.path != 2)) {
            continue;
        }
        const size_t width = channel.path == 1 ? 4 : 3;
        size_t cursor = 0;
        // Stops at the last complete value: a rotation channel with 3 times but 10 floats writes
        // two keys.
        for (size_t i = 0; i < channel.times.size() && (i + 1) * width <= channel.values.size(); ++i) {
            const float target = channel.times[i] * rate;
            // The cursor only moves forward, so the channel's times are expected in ascending
            // order. Both sides are the same product of time and rate, so a time that is in the
            // set meets its own key exactly. The bound keeps the cursor on the last key.
            while (cursor + 1 < part->keyframes.size() && part->keyframes[cursor].time < target) {
                ++cursor;
            }
            Keyframe& key = part->keyframes[cursor];
            float* destination = channel.path == 0 ? key.translation : channel.path == 1 ? key.rotation : key.scale;
            std::memcpy(destination, channel.values.data() + i * width, width * sizeof(float));
        }
    }
}

// Reads key times as a plain float array. A wrong layout or a spent budget gives an empty list,
// which applyModelAnimation takes as a channel to skip. The budget is tested last, so an unusable
// view costs nothing.
std::vector<float> modelKeyTimes(const AccessorView& view, ModelKeyBudget& budget) {
    std::vector<float> times;
    if (!view.isPresent() || view.componentType() != ModelComponentType::kFloat || view.elementSize() != 4 ||
        !budget.takeValues(static_cast<uint64_t>(view.count()))) {
        return times;
    }
    times.resize(static_cast<size_t>(view.count()));
    if (!times.empty()) {
        std::memcpy(times.data(), view.data(), times.size() * sizeof(float));
    }
    return times;
}

std::vector<float> modelKeyValues(const AccessorView& view, int32_t path, size_t keys, ModelKeyBudget& budget) {
    std::vector<float> values;
    if (!view.isPresent() || (path != 0 && path != 1 && path != 2)) {
        return values;
    }
    const uint32_t width = path == 1 ? 4 : 3;
    const uint16_t type = view.componentType();
    // Floats are accepted for all three paths, 16-bit integers for rotations alone. The element
    // size must match the path's width exactly, which is what lets the loop below step through the
    // values without a stride.
    const bool usable = (type == ModelComponentType::kFloat && view.elementSize() == static_cast<int32_t>(4 * width)) ||
                        (path == 1 && type == ModelComponentType::kShort && view.elementSize() == 8);
    if (!usable) {
        return values;
    }
    const size_t available = static_cast<size_t>(view.count());
    // Values without a key time are not read, and missing values shorten the result: 5 keys and 4
    // values give 4.
    const size_t n = keys < available ? keys : available;
    if (!budget.takeValues(static_cast<uint64_t>(n) * width)) {
        return values;
    }
    values.resize(n * width);
    for (size_t i = 0; i < n * width; ++i) {
        if (type == ModelComponentType::kFloat) {
            std::memcpy(&values[i], view.data() + i * 4, 4);
        } else {
            int16_t v = 0;
            std::memcpy(&v, view.data() + i * 2, 2);
            // Maps the integer range to a unit range: 32767 becomes 1.0 and 0 stays 0.
            values[i] = static_cast<float>(v) / 32767.0f;
        }
    }
    return values;
}

void addImportedMaterial(ModelResource& resource, std::unique_ptr<ModelMaterial> material) {
    // The shader keys are made from the material's shader name, so the name must be set before
    // this call. Afterwards the resource owns the material.
    material->buildShaderKeys();
    material->sortOverride = 0;
    resource.addMaterial(std::move(material));
}

void addModelTextureDependencies(ModelResource& resource, const std::set<std::string>& texturePaths) {
    for (const std::string& texture : texturePaths) {
        const size_t dot = texture.rfind('.');
        const size_t slash = texture.rfind('/');
        // Takes only paths whose last component has an extension: "tex/wall.png" is added, while
        // "tex.d/wall" is not, because its dot lies before the slash.
        if (texture.size() > 1 && dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            resource.addDependency(String::fromBytes(texture.data(), static_cast<int>(texture.size()), -1));
        }
    }
}

ImportResult finishModelImport(ModelResource& resource, int32_t frameRate, float firstTime, float lastTime) {
    AnimationRange range;
    range.framesPerSecond = frameRate;
    // The times are already in frames, as applyModelAnimation converts them before it widens the
    // range.
    range.startFrame = firstTime;
    range.endFrame = lastTime;
    resource.setAnimationRange(range);
    ImportResult result;
    result.ok = true;
    return result;
}

// Works in two passes: the first picks one parent for each node from the children lists, the
// second links the parts. Nodes without a part, or whose parent has none, stay unlinked.
void linkModelParents(ModelResource& resource, const NodePartMap& parts, const std::vector<std::vector<int32_t>>& children) {
    const size_t nodes = children.size();
    std::vector<int32_t> parentOf(nodes, -1);
    for (size_t k = 0; k < nodes; ++k) {
        for (const int32_t child : children[k]) {
            // Children out of range and nodes listing themselves are ignored. When several nodes
            // list the same child, the one with the lowest index keeps it.
            if (child >= 0 && static_cast<size_t>(child) < nodes && static_cast<size_t>(child) != k &&
                parentOf[static_cast<size_t>(child)] < 0) {
                parentOf[static_cast<size_t>(child)] = static_cast<int32_t>(k);
            }
        }
    }
    for (size_t node = 0; node < nodes; ++node) {
        ModelPart* part = parts.part(resource, static_cast<int32_t>(node));
        ModelPart* parent = parts.part(resource, parentOf[node]);
        if (part == nullptr || parent == nullptr) {
            continue;
        }
        // A children list that makes a cycle leaves the closing link out.
        bool cycle = false;
        // Walks up the links made so far. If nodes 0 and 1 list each other, part 0 gets part 1 as
        // its parent; for part 1 the walk from part 0 then arrives at part 1 itself, so that link
        // is left out and part 1 stays a root. The step limit ends the walk in any case.
        size_t steps = 0;
        for (const ModelPart* up = parent; up != nullptr && steps <= nodes; up = up->parent, ++steps) {
            if (up == part) {
                cycle = true;
                break;
            }
        }
        if (!cycle) {
            part->parent = parent;
        }
    }
}

// The shader name of a kind path "shaders/<shader>.shader" (the path itself when it has another form).
String importedModelShaderName(const String& kindPath) {
    std::string shader(kindPath.view());
    const std::string prefix = gltf_texts::kMaterialKindPathPrefix;
    const std::string suffix = gltf_texts::kMaterialKindPathSuffix;
    // The length is tested against both parts together, so that prefix and suffix cannot overlap
    // in a short path.
    if (shader.size() >= prefix.size() + suffix.size() && shader.compare(0, prefix.size(), prefix) == 0 &&
        shader.compare(shader.size() - suffix.size(), suffix.size(), suffix) == 0) {
        shader = shader.substr(prefix.size(), shader.size() - prefix.size() - suffix.size());
    }
    return String::fromBytes(shader.data(), static_cast<int>(shader.size()), -1);
}

// Takes ownership of the material and returns it as a ModelMaterial. One that already has this
// type is passed on as the same object; any other has its EngineMaterial part copied into a new
// one, and the original is freed on return.
std::unique_ptr<ModelMaterial> asModelMaterial(std::unique_ptr<EngineMaterial> material, ModelResource* resource,
                                               const std::string& tableName) {
    if (material == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ModelMaterial> model;
    if (auto* made = dynamic_cast<ModelMaterial*>(material.get())) {
        // Ownership moves by hand because the pointer type changes; releasing first ensures that
        // just one smart pointer owns the object.
        material.release();
        model.reset(made);
    } else {
        model = makeModelMaterial(resource);
        static_cast<EngineMaterial&>(*model) = *material;
        // Set after the assignment above, so that the copied state cannot decide the owner.
        model->owner = resource;
    }
    // The name from the material table is a fallback; a name that the material brought along
    // stays.
    if (model->name.isEmpty() && !tableName.empty()) {
        model->name = String::fromBytes(tableName.data(), static_cast<int>(tableName.size()), -1);
    }
    // A described material's shader is its kind: the shader keys are made of its name.
    if (model->shaderName.isEmpty() && !model->kindPath.isEmpty()) {
        model->shaderName = importedModelShaderName(model->kindPath);
    }
    return model;
}

// Asks the installed factory first and builds a plain ModelMaterial when there is no factory or it
// returns null, so the result is never null. The shader keys are not built here but in
// addImportedMaterial.
std::unique_ptr<ModelMaterial> makeDefaultModelMaterial(ModelResource& resource, const String& name, const String& texture0) {
    std::unique_ptr<ModelMaterial> material;
    if (ModelObjectFactory* factory = modelObjectFactory()) {
        material = factory->createMaterial(&resource);
    }
    if (material == nullptr) {
        material = std::make_unique<ModelMaterial>(&resource);
    }
    material->name = name;
    material->setRenderMode(4);
    material->shaderName = kDefaultModelShader;
    material->setFlags(ModelMaterialFeature::kBaseTexture);
    material->colour1 = kDefaultModelColour;
    material->texture(0) = texture0;
    return material;
}

namespace {

// The glTF JSON value of a description tree, node for node, so that a float stays a float (2.0 is not the
// integer 2: the builder's scalar members take floats only). The tree's depth is limited by its reader.
GltfJson descriptionJson(const JsonNode* node) {
    // A missing node is handled like a JSON null, so the recursion needs no null test at its call
    // sites.
    switch (node != nullptr ? node->getType() : kJsonNull) {
    case kJsonObject: {
        const auto* object = static_cast<const JsonObject*>(node);
        GltfJson out = GltfJson::object();
        for (int i = 0; i < object->size(); ++i) {
            const std::string key(object->keyAt(i).view());
            if (!out.contains(key)) { // the first of two equal keys wins, as in the tree's lookups
                out[key] = descriptionJson(object->childAt(i));
            }
        }
        return out;
    }
    case kJsonArray: {
        const auto* array = static_cast<const JsonArray*>(node);
        GltfJson out = GltfJson::array();
        for (int i = 0; i < array->size(); ++i) {
            out.push_back(descriptionJson(array->get(i)));
        }
        return out;
    }
    case kJsonNumber: {
        const auto* number = static_cast<const JsonNumber*>(node);
        if (number->isFloat()) {
            // A float that is no finite number counts as no number at all, as in the document's text.
            const float value = number->getFloat();
            return std::isfinite(value) ? GltfJson(static_cast<double>(value)) : GltfJson();
        }
        // Kept as an integer and not widened to a double, so that the two number kinds stay
        // distinct in the result.
        return GltfJson(number->getInt64());
    }
    case kJsonString: {
        const String* text = static_cast<const JsonString*>(node)->getValue();
        return text != nullptr ? GltfJson(std::string(text->view())) : GltfJson();
    }
    case kJsonBoolean:
        return GltfJson(static_cast<const JsonBoolean*>(node)->getValue());
    default:
        return GltfJson();
    }
}

// The value of `key` in a FlexBuffers map, found by a walk over its keys (each checked to end inside the
// buffer); a null reference when the key is absent.
flexbuffers::Reference flexMember(const flexbuffers::Reference& map, const char* key, const uint8_t* data, size_t size) {
    if (!map.IsMap()) {
        return flexbuffers::Reference();
    }
    const flexbuffers::Map members = map.AsMap();
    const flexbuffers::TypedVector keys = members.Keys();
    const flexbuffers::Vector values = members.Values();
    // Takes the smaller of the two counts, so that a key without a value, or a value without a
    // key, is never read.
    const size_t count = keys.size() < values.size() ? keys.size() : values.size();
    for (size_t i = 0; i < count; ++i) {
        size_t length = 0;
        const char* text = keys[i].AsKey();
        // The length is established first, and the comparison then uses a view of that length, so
        // it never depends on a terminator beyond the buffer. For this, `data` and `size` must
        // describe the buffer that the map lies in.
        if (flexKeyLength(text, data, size, length) && std::string_view(text, length) == key) {
            return values[i];
        }
    }
    return flexbuffers::Reference();
}

// A description's parameters are signed integers, floats, (untyped) vectors, booleans and texture maps: an
// unsigned integer or a typed vector is none of them and sets nothing. The JSON tree has one integer kind
// and one array kind, so such members are taken out of the converted parameter map here, by the document's
// own value types (the first of two equal keys decides, as in the tree).
void dropIgnoredParameters(const uint8_t* data, size_t size, GltfJson& extensions) {
    const flexbuffers::Reference description =
        flexMember(flexbuffers::GetRoot(data, size), gltf_texts::kMaterialDescriptionKey, data, size);
    const flexbuffers::Reference parameters = flexMember(description, gltf_texts::kMaterialParametersKey, data, size);
    // flexMember returns a null reference for a missing member and for anything that is no map, so
    // this one test covers each missing level of the chain.
    if (!parameters.IsMap()) {
        return;
    }
    const auto target = extensions.find(gltf_texts::kMaterialDescriptionKey);
    if (target == extensions.end() || !target->is_object()) {
        return;
    }
    const auto converted = target->find(gltf_texts::kMaterialParametersKey);
    if (converted == target->end() || !converted->is_object()) {
        return;
    }
    const flexbuffers::Map members = parameters.AsMap();
    const flexbuffers::TypedVector keys = members.Keys();
    const flexbuffers::Vector values = members.Values();
    const size_t count = keys.size() < values.size() ? keys.size() : values.size();
    std::set<std::string> seen;
    for (size_t i = 0; i < count; ++i) {
        size_t length = 0;
        const char* text = keys[i].AsKey();
        if (!flexKeyLength(text, data, size, length)) {
            continue;
        }
        std::string key(text, length);
        // The insertion comes first, so a repeated key is skipped whatever its type. If "a" is a
        // signed integer and then an unsigned one, the converted value is the signed one and
        // stays; in the reverse order it is erased.
        if (seen.insert(key).second &&
            (values[i].IsUInt() || values[i].IsTypedVector() || values[i].IsFixedTypedVector())) {
            converted->erase(key);
        }
    }
}

} // namespace

// Converts a FlexBuffers description into the JSON form that a glTF document keeps for a material,
// the reverse of modelWriterDescription. The buffer becomes an engine JSON tree, then a glTF JSON
// value, and loses the parameters of unsupported types before it is stored. The material is left
// unchanged on failure.
bool gltfMaterialFromDescription(const uint8_t* data, size_t size, GltfMaterial& material, std::string& problem) {
    std::unique_ptr<JsonNode> tree(flexBufferToJson(data, size));
    if (tree == nullptr) {
        problem = "the material description is damaged";
        return false;
    }
    GltfJson extensions = descriptionJson(tree.get());
    if (!extensions.is_object()) {
        problem = "the material description is not a map";
        return false;
    }
    dropIgnoredParameters(data, size, extensions); // the buffer was verified by flexBufferToJson
    // The map holds just the content of "extensions", so it is wrapped in an object that looks
    // like a glTF material for keepExtensionMembers. The filtering must come before this, as the
    // value is moved away here.
    GltfJson holder = GltfJson::object();
    holder["extensions"] = std::move(extensions);
    keepExtensionMembers(holder, material.extensionsAndExtras);
    return true;
}

} // namespace ql
