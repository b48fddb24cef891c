/*
 * Turns the meshes of a parsed model file into device meshes and hangs them on the runtime model.
 * buildUploadedRuntimeModel makes the device current and passes uploadRuntimeMesh to the model
 * builder; that callback runs buildNodeMesh, which fills a ModelMesh per primitive and hands it to
 * uploadModelPrimitive for checking, tangents, interleaving and upload. The node receives bounds
 * and skinning streams as attachments, and the model receives a mesh entry with its materials.
 * Bounds of the whole model are added last, since they are gathered from the uploaded meshes.
 * Failures travel back as a text in `problem`.
 */
#include "models/RuntimeMeshUpload.h"

#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/Vector3.h"
#include "models/AccessorView.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialDescription.h"
#include "models/ModelResource.h"
#include "render/Mesh.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint32_t kUploadFloat1 = 28, kUploadJoints = 3, kUploadWeights = 15;

// The vertex semantic of a float stream of the filled primitive (its attribute key); -1 for none drawn.
int32_t uploadSemanticOf(const VertexStream& stream) {
    const std::string_view name = stream.name.view();
    if (name == kModelAttributeNames[0]) return static_cast<int32_t>(VertexSemantic::kPosition);
    if (name == kModelAttributeNames[1]) return static_cast<int32_t>(VertexSemantic::kNormal);
    if (name == kModelAttributeNames[2]) return static_cast<int32_t>(VertexSemantic::kTangent);
    if (name == kModelAttributeNames[3]) return static_cast<int32_t>(VertexSemantic::kUv0);
    if (name == kModelAttributeNames[4]) return static_cast<int32_t>(VertexSemantic::kUv1);
    // The names at places 5 to 8 get no semantic here, so uploadModelPrimitive leaves their
    // streams out of the vertices.
    if (name == kModelAttributeNames[9]) return static_cast<int32_t>(VertexSemantic::kColour);
    return -1;
}

// One float attribute to interleave: its semantic, components and floats (vertexCount x components).
struct UploadAttribute {
    uint32_t semantic;
    uint32_t components;
    // Borrowed, not copied: the stream or the generated tangents must stay alive and unresized
    // until the interleaving is done.
    const float* floats;
};

// Interleaves the float attributes (and, for the skinning input, the joint words and weights) into
// `layout`'s vertices: one pass per attribute over all vertices.
std::shared_ptr<std::vector<uint8_t>> uploadInterleave(const std::vector<UploadAttribute>& attributes, uint32_t vertexCount,
                                                       const ModelMesh* skin, VertexLayout& layout) {
    layout = VertexLayout();
    // The formats for one to four floats are consecutive numbers, so three components give 28 + 3
    // - 1 = 30. Layout entry k belongs to attributes[k], and the copy loop below relies on that
    // order.
    for (const UploadAttribute& a : attributes) layout.add(a.semantic, kUploadFloat1 + a.components - 1, 0, -1);
    if (skin != nullptr) {
        layout.add(VertexSemantic::kJoints, kUploadJoints, 0, -1, 1);
        layout.add(VertexSemantic::kWeights, kUploadWeights, 0, -1);
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(layout.stride * vertexCount), 0);
    for (size_t k = 0; k < attributes.size(); ++k) {
        const uint64_t offset = static_cast<uint64_t>(layout.attributes[k].offset);
        const size_t size = attributes[k].components * sizeof(float);
        // With a stride of 24 and an offset of 12, for example, the attribute of vertex 2 starts
        // at byte 2 * 24 + 12 = 60.
        for (uint32_t v = 0; v < vertexCount; ++v)
            std::memcpy(bytes->data() + v * layout.stride + offset, attributes[k].floats + size_t{v} * attributes[k].components, size);
    }
    // Joints and weights were added after the float attributes, so their layout entries are at
    // attributes.size() and the one after it. The caller must have checked that there is one joint
    // word and four weights per vertex, because this loop does not.
    if (skin != nullptr) {
        const uint64_t joints = static_cast<uint64_t>(layout.attributes[attributes.size()].offset);
        const uint64_t weights = static_cast<uint64_t>(layout.attributes[attributes.size() + 1].offset);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            // The word in the machine's order: bytes j3, j2, j1, j0 on little-endian hosts.
            std::memcpy(bytes->data() + v * layout.stride + joints, &skin->jointWords[v], 4);
            // Four 16-bit weights make the eight bytes.
            std::memcpy(bytes->data() + v * layout.stride + weights, &skin->weights[size_t{v} * 4], 8);
        }
    }
    return bytes;
}

const uint64_t& uploadBoundsKind() {
    // Hashed on the first call and kept; a function-local static is initialised once even when two
    // threads arrive together.
    static const uint64_t hash = modelNameHash("NodeBounds");
    return hash;
}
const uint64_t& uploadStreamKind() {
    static const uint64_t hash = modelNameHash("SkinningStream");
    return hash;
}

} // namespace

namespace {
const uint64_t& uploadModelBoundsKind() {
    static const uint64_t hash = modelNameHash("ModelBounds");
    return hash;
}
} // namespace

uint64_t ModelBoundsComponent::kindHash() { return uploadModelBoundsKind(); }
// Answers to its own kind and to whatever the base answers to, so a search by the base kind finds
// it as well.
bool ModelBoundsComponent::isKind(uint64_t hash) const { return hash == kindHash() || ModelComponent::isKind(hash); }
std::unique_ptr<ModelComponent> ModelBoundsComponent::clone(RuntimeModel&) const {
    auto copy = std::make_unique<ModelBoundsComponent>();
    copy->holder.copyFrom(holder);
    const uint64_t boundsKind = attachmentKindHash(BoundsAttachment::kKind);
    // The pointer is looked up again in the copy's own holder and not taken over from the source,
    // so it names what the clone itself holds.
    copy->bounds = static_cast<const BoundsAttachment*>(findKind(copy->holder, boundsKind));
    return copy;
}

void addPart(std::vector<AttachmentPart>& parts, const Mesh& mesh, const Matrix4& matrix) {
    // Stores the address of the mesh's attachments, so the mesh must outlive the list.
    parts.push_back({&mesh.attachments(), matrix});
}

// Collects the attachments of every uploaded mesh together with its node's world matrix and makes
// one model bounds from them. World matrices are read as they stand at the call, so they must be
// up to date by then. The component is added even when no mesh was found.
const BoundsAttachment* addRuntimeModelBounds(RuntimeModel& model) {
    std::vector<AttachmentPart> parts;
    for (const auto& entry : model.meshes) {
        const RuntimeNode* node = model.node(static_cast<size_t>(entry->node));
        // Entries without a node, an instance or geometry have nothing to measure.
        if (node == nullptr || !entry->instance || !entry->instance->geometry) continue;
        // A node whose transform index is negative or past the array is measured with the
        // identity.
        const Matrix4 world = node->transformIndex >= 0 && static_cast<size_t>(node->transformIndex) < model.transforms.size()
                                  ? model.transforms[static_cast<size_t>(node->transformIndex)].world
                                  : Matrix4::identity();
        for (const MeshPrimitiveRecord& record : *entry->instance->geometry) {
            // The cast makes a temporary pointer, but the record keeps its own share of the mesh,
            // so the stored address outlasts this statement.
            if (record.deviceMesh) addPart(parts, *std::static_pointer_cast<Mesh>(record.deviceMesh), world);
        }
    }
    auto component = std::make_unique<ModelBoundsComponent>();
    component->bounds = addModelBounds(component->holder, parts);
    // Read before the move, which leaves `component` null. The returned pointer is good only while
    // the model keeps the component.
    const BoundsAttachment* bounds = component->bounds;
    model.addComponent(std::move(component));
    return bounds;
}

std::shared_ptr<RuntimeModel> buildUploadedRuntimeModel(const std::shared_ptr<ql3dContext>& device, const uint8_t* bytes,
                                                        uint64_t size, const String& path, std::string& problem) {
    const std::shared_ptr<ql3dContext> previous = currentDevice();
    // uploadRuntimeMesh has no device parameter and asks currentDevice(), so the device must be
    // set before the build starts; the earlier one is put back afterwards.
    setCurrentDevice(device);
    std::shared_ptr<RuntimeModel> model = buildRuntimeModel(bytes, size, path, problem, uploadRuntimeMesh);
    setCurrentDevice(previous);
    if (model) addRuntimeModelBounds(*model);
    return model;
}

uint64_t NodeBoundsComponent::kindHash() { return uploadBoundsKind(); }
bool NodeBoundsComponent::isKind(uint64_t hash) const { return hash == kindHash() || ModelComponent::isKind(hash); }
std::unique_ptr<ModelComponent> NodeBoundsComponent::clone(RuntimeModel&) const {
    return std::make_unique<NodeBoundsComponent>(*this);
}

uint64_t SkinningStreamComponent::kindHash() { return uploadStreamKind(); }
bool SkinningStreamComponent::isKind(uint64_t hash) const { return hash == kindHash() || ModelComponent::isKind(hash); }
std::unique_ptr<ModelComponent> SkinningStreamComponent::clone(RuntimeModel&) const {
    return std::make_unique<SkinningStreamComponent>(*this); // shares the bytes
}

// Sums, for each vertex, the directions in which u and v grow over its triangles, then makes the
// tangent perpendicular to the normal. The result is four floats per vertex: the direction and a
// sign w. Positions and normals need three floats per vertex, texture coordinates two. Leftover
// indices that make no whole triangle are ignored.
std::vector<float> generateTangents(const float* positions, const float* normals, const float* uvs,
                                    uint32_t vertexCount, const std::vector<uint32_t>& indices) {
    std::vector<Vector3> tangent(vertexCount), bitangent(vertexCount);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
        // A triangle with an index out of range adds nothing, and the others still count.
        if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount) continue;
        const auto p = [&](uint32_t v) { return Vector3{positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]}; };
        const Vector3 e1 = p(i[1]) - p(i[0]), e2 = p(i[2]) - p(i[0]);
        const float ds1 = uvs[i[1] * 2] - uvs[i[0] * 2], ds2 = uvs[i[2] * 2] - uvs[i[0] * 2];
        const float dt1 = uvs[i[1] * 2 + 1] - uvs[i[0] * 2 + 1], dt2 = uvs[i[2] * 2 + 1] - uvs[i[0] * 2 + 1];
        const float d = ds1 * dt2 - ds2 * dt1;
        if (d == 0.0f) continue; // degenerate in texture space: both directions are zero
        const float r = 1.0f / d;
        // Edges (1, 0, 0) and (0, 1, 0) with texture steps (1, 0) and (0, 1) give d = 1, tDir =
        // (1, 0, 0) and bDir = (0, 1, 0). The directions are not normalised, so a triangle with
        // its texture stretched wider weighs more in the sums.
        const Vector3 tDir = (e1 * dt2 - e2 * dt1) * r, bDir = (e2 * ds1 - e1 * ds2) * r;
        for (const uint32_t v : i) {
            tangent[v] = tangent[v] + tDir;
            bitangent[v] = bitangent[v] + bDir;
        }
    }
    std::vector<float> out(size_t{vertexCount} * 4, 0.0f);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const Vector3 n{normals[v * 3], normals[v * 3 + 1], normals[v * 3 + 2]};
        // Takes away the part of the sum along the normal; this is exact only for a normal of unit
        // length.
        Vector3 t = tangent[v] - n * n.dot(tangent[v]);
        t.normalize();
        out[v * 4] = t.x;
        out[v * 4 + 1] = t.y;
        out[v * 4 + 2] = t.z;
        // The sign tells mirrored texture coordinates apart. With normal (0, 0, 1), tangent (1, 0,
        // 0) and bitangent (0, 1, 0) it is 1; if u runs the other way, the tangent becomes (-1, 0,
        // 0), the cross product (0, -1, 0) and the sign -1. A vertex that no triangle reached gets
        // 1.
        out[v * 4 + 3] = n.cross(t).dot(bitangent[v]) < 0.0f ? -1.0f : 1.0f;
    }
    return out;
}

// Success is a non-null `mesh` in the result, set only at the very end; an earlier return leaves
// it null and `problem` filled. Callers must test the mesh, since other fields may already be set
// by then.
PrimitiveUpload uploadModelPrimitive(const std::shared_ptr<ql3dContext>& device, const ModelMesh& primitive,
                                     bool skinned, std::string& problem) {
    PrimitiveUpload result;
    std::vector<UploadAttribute> attributes;
    const VertexStream *position = nullptr, *normal = nullptr, *uv = nullptr;
    bool hasTangents = false;
    int64_t vertexCount = -1;
    for (const auto& stream : primitive.streams) {
        const int32_t semantic = uploadSemanticOf(*stream);
        // Streams of another kind or size are passed over and are no failure.
        if (semantic < 0 || stream->dataKind != VertexStream::kFloat || stream->componentCount < 1 || stream->componentCount > 4)
            continue;
        // The first accepted stream sets the vertex count that the later ones must match.
        if (vertexCount < 0) vertexCount = stream->vertexCount;
        if (stream->vertexCount != vertexCount ||
            stream->floats.size() != static_cast<size_t>(stream->vertexCount) * static_cast<size_t>(stream->componentCount)) {
            problem = "the attributes of a primitive have different vertex counts";
            return result;
        }
        attributes.push_back({static_cast<uint32_t>(semantic), static_cast<uint32_t>(stream->componentCount), stream->floats.data()});
        // Remembered only with the component counts generateTangents steps by: three for positions
        // and normals, two for texture coordinates.
        if (semantic == static_cast<int32_t>(VertexSemantic::kPosition) && stream->componentCount == 3) position = stream.get();
        if (semantic == static_cast<int32_t>(VertexSemantic::kNormal) && stream->componentCount == 3) normal = stream.get();
        if (semantic == static_cast<int32_t>(VertexSemantic::kUv0) && stream->componentCount == 2) uv = stream.get();
        hasTangents = hasTangents || semantic == static_cast<int32_t>(VertexSemantic::kTangent);
    }
    // The count is still -1 when no stream was accepted, so that case ends here too.
    if (vertexCount <= 0) {
        problem = "a primitive has no vertices";
        return result;
    }
    const auto count = static_cast<uint32_t>(vertexCount);
    std::vector<uint32_t> indices;
    for (const auto& group : primitive.indexGroups) {
        const size_t n = group->bytesPerIndex > 0 ? group->data.size() / static_cast<size_t>(group->bytesPerIndex) : 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t index = group->indexAt(i);
            // From here on every kept index is below `count`, which the narrowing to 16 bits
            // further down depends on.
            if (index >= count) {
                problem = "an index names no vertex";
                return result;
            }
            indices.push_back(index);
        }
    }
    // Declared outside the branch because the attribute list keeps a pointer into it until the
    // last interleaving below.
    std::vector<float> tangents;
    if (normal != nullptr && !hasTangents) {
        // Missing inputs cost only the tangents; the primitive is still uploaded.
        if (position == nullptr || uv == nullptr) {
            debugLog("model mesh: no tangents made for a primitive without positions or texture coordinates");
        } else {
            tangents = generateTangents(position->floats.data(), normal->floats.data(), uv->floats.data(), count, indices);
            attributes.push_back({VertexSemantic::kTangent, 4, tangents.data()});
            result.tangentsGenerated = true;
        }
    }
    // Joint data that does not match the vertex count turns skinning off for this primitive.
    // `inputBytes` then stays null, which tells buildNodeMesh to attach no skinning streams.
    const bool skin = skinned && primitive.jointWords.size() == count && primitive.weights.size() == size_t{count} * 4;
    VertexLayout layout;
    const MeshBytes vertices = uploadInterleave(attributes, count, nullptr, layout);
    MeshBytes streamB;
    VertexLayout layoutB;
    if (skin) {
        // Skinning reads the full vertices, joints and weights included, and writes the layout the
        // mesh is drawn with, so the output layout is the one without joints.
        result.outputLayout = layout;
        result.inputBytes = uploadInterleave(attributes, count, &primitive, result.inputLayout);
        // The mesh's second stream holds the joints and weights alone.
        streamB = uploadInterleave({}, count, &primitive, layoutB);
    }
    auto mesh = Mesh::createEmpty(device);
    if (!mesh || !mesh->setVertexStreams(count, vertices, layout, streamB, layoutB, true)) {
        problem = "the device refused a primitive's vertices";
        return result;
    }
    // With 65535 vertices the largest index is 65534 and fits 16 bits; from 65536 vertices on,
    // each index takes four bytes.
    const bool wide = count > 65535;
    std::vector<uint8_t> indexBytes(indices.size() * (wide ? 4 : 2));
    for (size_t i = 0; i < indices.size(); ++i) {
        if (wide) {
            std::memcpy(indexBytes.data() + i * 4, &indices[i], 4);
        } else {
            const auto narrow = static_cast<uint16_t>(indices[i]);
            std::memcpy(indexBytes.data() + i * 2, &narrow, 2);
        }
    }
    // Rounds down to whole triangles: eight indices draw six. With none left, setIndices is not
    // called and the mesh is returned without indices.
    const auto indexCount = static_cast<uint32_t>(indices.size() / 3 * 3);
    if (indexCount > 0 &&
        !mesh->setIndices(indexCount, wide, indexBytes.data(), {MeshDrawRange{0, indexCount, nullptr}})) {
        problem = "the device refused a primitive's indices";
        return result;
    }
    result.mesh = std::move(mesh);
    result.vertexCount = count;
    return result;
}

// Builds the geometry of one node from the mesh its file table names. Nothing is written to the
// node or the model until every primitive has succeeded, so a false result leaves both as they
// were.
bool buildNodeMesh(const MeshBuildContext& c, std::string& problem) {
    if (c.model == nullptr || c.node == nullptr || c.root == nullptr || c.table == nullptr || c.chunk == nullptr) {
        problem = "incomplete mesh build";
        return false;
    }
    const modelfile::Gltf& root = *c.root;
    const int32_t meshIndex = c.table->mesh();
    if (meshIndex < 0 || root.meshes() == nullptr || static_cast<uint32_t>(meshIndex) >= root.meshes()->size()) {
        problem = "the node names no mesh";
        return false;
    }
    const modelfile::Mesh& mesh = *root.meshes()->Get(static_cast<uint32_t>(meshIndex));
    // A mesh without primitives counts as success but gets no mesh entry.
    if (mesh.primitives() == nullptr) return true;
    const int32_t skinIndex = c.table->skin();
    // A skin index that is negative or out of range gives no skin, and the mesh is built as a
    // rigid one.
    const modelfile::Skin* skin = skinIndex >= 0 && root.skins() != nullptr && static_cast<uint32_t>(skinIndex) < root.skins()->size()
                                      ? root.skins()->Get(static_cast<uint32_t>(skinIndex))
                                      : nullptr;
    const uint32_t jointCount = skin != nullptr && skin->joints() != nullptr ? skin->joints()->size() : 0;
    auto geometry = std::make_shared<MeshGeometry>();
    // Gathered here first, so that a later primitive's failure does not leave the node with half
    // of them.
    std::vector<std::unique_ptr<ModelComponent>> attachments;
    for (const modelfile::Primitive* primitive : *mesh.primitives()) {
        if (primitive == nullptr || primitive->attributes() == nullptr) continue;
        PrimitiveViews views = PrimitiveViews::make(*c.chunk, root, *primitive);
        // A triangle list without indices draws its vertices in order: the device draws indexed meshes only,
        // so it gets the indices 0, 1, 2 … of its whole triangles.
        std::vector<uint32_t> inOrder;
        // Seven positions give the indices 0 to 5, and the seventh vertex is not drawn. `inOrder`
        // lives outside this branch because the view is made over its bytes and is read by
        // fillModelMesh below.
        if (!views.indices.isPresent() && views.position.isPresent() && views.mode == kModelTriangleMode) {
            inOrder.resize(static_cast<size_t>(views.position.count()) / 3 * 3);
            for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = static_cast<uint32_t>(i);
            views.indices = AccessorView::over(reinterpret_cast<const uint8_t*>(inOrder.data()), inOrder.size() * sizeof(uint32_t),
                                               ModelComponentType::kUnsignedInt, 0, static_cast<uint32_t>(inOrder.size()), false);
        }
        ModelMesh filled;
        // One primitive that cannot be filled or uploaded fails the whole node, while one without
        // attributes or triangles is merely skipped.
        if (!fillModelMesh(filled, views, String(), jointCount, problem)) return false;
        if (filled.indexGroups.empty()) continue; // no whole triangle: nothing to draw
        PrimitiveUpload upload = uploadModelPrimitive(c.device, filled, skin != nullptr, problem);
        if (!upload.mesh) return false;
        if (views.position.isPresent()) {
            auto bounds = std::make_unique<NodeBoundsComponent>();
            bounds->box = upload.mesh->bounds();
            attachments.push_back(std::move(bounds));
        }
        // The skinning streams come as a pair, input first. The input carries the vertex bytes;
        // the output has only a layout and a vertex count, with `output` set to mark it.
        if (upload.inputBytes) {
            auto input = std::make_unique<SkinningStreamComponent>();
            input->name = SkinningStreamComponent::kInputName;
            input->layout = upload.inputLayout;
            input->bytes = upload.inputBytes;
            input->vertexCount = upload.vertexCount;
            auto output = std::make_unique<SkinningStreamComponent>();
            output->name = SkinningStreamComponent::kOutputName;
            output->layout = upload.outputLayout;
            output->vertexCount = upload.vertexCount;
            output->output = true;
            attachments.push_back(std::move(input));
            attachments.push_back(std::move(output));
        }
        // Skipped primitives add no record, so places in `geometry` can differ from the
        // primitive's place in the file. The material slots below follow `geometry`.
        MeshPrimitiveRecord record;
        record.materialIndex = views.materialIndex;
        record.deviceMesh = upload.mesh;
        geometry->push_back(std::move(record));
    }
    for (auto& a : attachments) c.node->attachments.push_back(std::move(a));
    auto instance = MeshInstance::create(geometry);
    instance->materials.resize(geometry->size());
    // Each primitive draws with the material its file table describes; a table that gave no material leaves
    // the primitive's slot empty (the draw code's placeholder).
    RuntimeModelMaterials own;
    // Materials are built here only when the caller brought none. `own` is declared outside the
    // branch so that the reference below can name it to the end of the function.
    if (c.materials == nullptr) {
        own = buildRuntimeMaterials(root, c.model->name, c.device.get());
    }
    const RuntimeModelMaterials& materials = c.materials != nullptr ? *c.materials : own;
    for (size_t i = 0; i < geometry->size(); ++i) {
        const int32_t index = (*geometry)[i].materialIndex;
        // A primitive without a material, or with an index past the list, keeps its empty slot.
        if (index >= 0 && static_cast<size_t>(index) < materials.size()) {
            instance->materials[i] = materials[static_cast<size_t>(index)];
        }
    }
    // An unusable skin index is passed on as -1 and not as the file gave it.
    c.model->addMeshEntry(*c.node, std::move(instance), skin != nullptr ? skinIndex : -1);
    return true;
}

// Makes one slot per material of the file, in file order, so a primitive's material index can be
// used on the result directly. A material that fails is logged and its slot stays null, which
// keeps the later indices in place.
RuntimeModelMaterials buildRuntimeMaterials(const modelfile::Gltf& root, const String& modelName, const ql3dContext* device) {
    const String directory = directoryOfPath(modelName);
    RuntimeModelMaterials materials(root.materials() != nullptr ? root.materials()->size() : 0);
    for (size_t i = 0; i < materials.size(); ++i) {
        std::string problem;
        materials[i] = buildRuntimeMaterial(root, static_cast<int32_t>(i), std::string(directory.view()),
                                            std::string(modelName.view()), problem, device);
        if (!materials[i]) debugLog(String("model '") + modelName + "': " + String(problem.c_str()));
    }
    return materials;
}

// The callback for one node's mesh. It returns nothing, so a node that fails is logged and left
// without a mesh while the build can go on with the others.
void uploadRuntimeMesh(RuntimeModel& model, RuntimeNode& node, const modelfile::Gltf& root, const modelfile::Node& table,
                       const BinaryChunk& chunk, const RuntimeModelMaterials& materials) {
    MeshBuildContext context{&model, &node, &root, &table, &chunk, currentDevice(), &materials};
    std::string problem;
    // Without a current device the node is left without a mesh, and nothing is logged.
    if (!context.device) return;
    if (!buildNodeMesh(context, problem))
        debugLog(String("model '") + model.name + "': node '" + node.name + "' has no GPU mesh: " + String(problem.c_str()));
}

} // namespace ql
