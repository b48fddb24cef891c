/*
 * Imports a glTF document, binary or text, into a ModelResource by parsing it into a GltfDocument
 * and converting that. After the document-wide limits are checked, materials come first, then one
 * part per node with its meshes or camera, then the parent links and the animations. References
 * between records are tested where they are used, and a bad one mostly gives an empty view or a
 * skipped item rather than a failure. The AccessorViews point into the document's buffers, so the
 * document has to outlive them. Meshes and animations draw on one shared ModelKeyBudget, and
 * exhausting it resets the resource.
 */
#include "models/GltfModelImporter.h"

#include <cstring>
#include <set>

#include "core/Log.h"
#include "json/gltf/GltfLoader.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "models/ModelObjectFactory.h"

namespace ql {

namespace {

// Written as separate characters so that the array is exactly the four bytes compared, with no
// terminating zero.
constexpr char kGltfModelMagic[4] = {'g', 'l', 'T', 'F'};

String gltfModelText(const std::string& text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

// The wording repeats kModelImportFailedPrefix from BinaryModelImporter.cpp as a literal, so a
// change to one has to be made in the other for failures to keep reading alike.
ImportResult gltfModelFailure(const String& path, const std::string& what) {
    ImportResult result;
    result.message = gltfModelText("model file '" + std::string(path.view()) + "': " + what);
    return result;
}

// The view of a document accessor (checked by the reader: it lies inside its buffer view and buffer).
AccessorView gltfModelView(const GltfDocument& document, int32_t index) {
    // A negative or too large index gives an empty view instead of an error. Absent indices and
    // attributes therefore need no special case in the callers, which ask isPresent() where it
    // matters.
    if (index < 0 || static_cast<size_t>(index) >= document.accessors.size()) {
        return AccessorView();
    }
    const GltfAccessor& accessor = document.accessors[static_cast<size_t>(index)];
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= document.bufferViews.size()) {
        return AccessorView();
    }
    const GltfBufferView& view = document.bufferViews[static_cast<size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= document.buffers.size()) {
        return AccessorView();
    }
    const std::vector<uint8_t>& data = document.buffers[static_cast<size_t>(view.buffer)].data;
    // Offsets are widened to 64 bits before they are added. The result runs from the accessor's
    // start to the end of its buffer view: a view at 100 with 60 bytes and an accessor offset of
    // 12 give 112 to 160, so 48 bytes.
    const uint64_t start = static_cast<uint64_t>(view.byteOffset) + accessor.byteOffset;
    const uint64_t end = static_cast<uint64_t>(view.byteOffset) + view.byteLength;
    // Both tests are needed: the first keeps the view inside the buffer's data, the second keeps
    // end - start from wrapping round when the accessor's offset lies past the end of its view.
    if (end > data.size() || start > end) {
        return AccessorView();
    }
    // AccessorView numbers the types one lower than GltfAccessorType, so 1 becomes 0 and 3 becomes
    // 2. None does not go through the subtraction and gets 7.
    const uint8_t type = accessor.type == GltfAccessorType::None ? 7 : static_cast<uint8_t>(static_cast<uint8_t>(accessor.type) - 1);
    return AccessorView::over(data.data() + start, end - start, accessor.componentType, type, accessor.count,
                              accessor.normalized);
}

PrimitiveViews gltfModelPrimitiveViews(const GltfDocument& document, const GltfPrimitive& primitive) {
    PrimitiveViews views;
    // The order has to match kModelAttributeNames, since slot s receives the attribute with name
    // s. Changing one list alone would put, say, normals into the tangent view. An attribute the
    // primitive lacks leaves its view as constructed.
    AccessorView* slots[10] = {&views.position,    &views.normal,      &views.tangent,     &views.texCoord[0],
                               &views.texCoord[1], &views.texCoord[2], &views.texCoord[3], &views.joints,
                               &views.weights,     &views.color};
    for (int s = 0; s < 10; ++s) {
        const auto found = primitive.attributes.find(kModelAttributeNames[s]);
        if (found != primitive.attributes.end()) {
            *slots[s] = gltfModelView(document, static_cast<int32_t>(found->second));
        }
    }
    views.indices = gltfModelView(document, primitive.indices);
    views.mode = primitive.mode;
    views.materialIndex = primitive.material;
    return views;
}

// Turns the channel's path text into the number ModelChannelKeys carries; the FlatBuffers importer
// gets that number straight from its file. Unknown text gives 4, so a new path needs its own
// number here.
int32_t gltfModelPath(const std::string& path) {
    if (path == "translation") return 0;
    if (path == "rotation") return 1;
    if (path == "scale") return 2;
    if (path == "weights") return 3;
    return 4;
}

} // namespace

// Fills resource from the bytes of one document. Failures before the materials leave only the name
// set; later ones reset the resource, as it already holds converted objects.
ImportResult importGltfModel(const uint8_t* bytes, uint64_t size, const String& path, ModelResource& resource,
                             MaterialSource* materialSource) {
    const std::string modelName(path.view());
    // Named first: a document that does not read still leaves the resource named after its file.
    resource.setName(path);
    GltfLoadContext context;
    // Either kind of slash separates: "models/a/b.gltf" gives the base directory "models/a",
    // without the slash, and a bare "b.gltf" gives an empty one.
    const size_t slash = modelName.find_last_of("/\\");
    context.baseDirectory = slash == std::string::npos ? std::string() : modelName.substr(0, slash);
    context.sourceName = modelName;
    GltfDocument document;
    // The size is tested first so that memcmp does not read past the end of an input shorter than
    // 4 bytes. Such an input, like anything else without the signature, is tried as text.
    const bool binary = size >= 4 && std::memcmp(bytes, kGltfModelMagic, 4) == 0;
    const bool parsed = binary ? parseGltfBinary(bytes, static_cast<size_t>(size), context, document)
                               : parseGltfText(bytes, static_cast<size_t>(size), context, document);
    if (!parsed) {
        return gltfModelFailure(path, "the glTF document could not be read");
    }
    // At least one scene must exist, but its contents are not consulted: the import goes through
    // document.nodes, whichever scene they belong to.
    if (document.scenes.empty()) {
        return gltfModelFailure(path, "the glTF document has no scene");
    }
    // Checked before the per-node vectors below are sized by the node count.
    if (document.nodes.size() > ModelImportLimits::kMaxNodes) {
        return gltfModelFailure(path, "too many nodes");
    }
    for (const GltfSkin& skin : document.skins) {
        if (skin.joints.size() > ModelImportLimits::kMaxJointsPerSkin) {
            return gltfModelFailure(path, "a skin has more than 256 joints");
        }
    }
    const String directory = directoryOfPath(path);

    std::set<std::string> texturePaths;
    for (const GltfMaterial& record : document.materials) {
        const String name = gltfModelText(record.name);
        std::unique_ptr<ModelMaterial> material;
        // Materials are sought by name in materialSource, then built from the record, then made as
        // a default, each step running only if the one before gave null. They are added in
        // document order because primitives refer to them by index. An unnamed material skips the
        // source.
        if (materialSource != nullptr && !name.isEmpty()) {
            material = materialSource->findMaterial(resource, name);
        }
        if (material == nullptr) {
            material = asModelMaterial(buildModelMaterial(&resource, document, record, std::string(directory.view()),
                                                          texturePaths, modelName),
                                       &resource, record.name);
        }
        if (material == nullptr) {
            const std::string texture = textureUriForIndex(record.pbrMetallicRoughness.baseColorTexture.index, document,
                                                           std::string(directory.view()), modelName, record.name);
            const String texture0 = gltfModelText(texture);
            if (!texture.empty()) {
                texturePaths.insert(texture);
            }
            material = makeDefaultModelMaterial(resource, name, texture0);
        }
        addImportedMaterial(resource, std::move(material));
    }
    addModelTextureDependencies(resource, texturePaths);

    // The meshes and the animations, within what the file and its buffers can hold.
    uint64_t documentBytes = size;
    // The budget grows with the file and the data of its buffers, so a 2000-byte text with one
    // 6000-byte buffer has 8000 to draw on.
    for (const GltfBuffer& buffer : document.buffers) {
        documentBytes += buffer.data.size();
    }
    ModelKeyBudget budget(documentBytes);
    const size_t nodeCount = document.nodes.size();
    NodePartMap partMap;
    // -1 marks a node without a part and stays in place for non-perspective cameras, which leave
    // the loop before a part is added.
    partMap.partOfNode.assign(nodeCount, -1);
    std::vector<Keyframe> nodeRest(nodeCount);
    std::vector<std::vector<int32_t>> children(nodeCount);
    std::string problem;
    for (size_t i = 0; i < nodeCount; ++i) {
        const GltfNode& node = document.nodes[i];
        children[i] = node.children;
        nodeRest[i] = restKeyframeOf(nullptr, node.translation.data(), node.rotation.data(), node.scale.data());
        auto part = std::make_unique<ModelPart>();
        part->name = gltfModelText(node.name);
        // Nothing has checked the node's references yet. A mesh index out of range falls on to the
        // camera test, and if that fails too the node becomes a group.
        if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < document.meshes.size()) {
            const GltfMesh& mesh = document.meshes[static_cast<size_t>(node.mesh)];
            const GltfSkin* skin = node.skin >= 0 && static_cast<size_t>(node.skin) < document.skins.size()
                                       ? &document.skins[static_cast<size_t>(node.skin)]
                                       : nullptr;
            std::vector<String> jointNames;
            if (skin != nullptr) {
                for (const uint32_t joint : skin->joints) {
                    // A joint that names no node still adds an empty name, so the joints after it
                    // keep their positions.
                    jointNames.push_back(joint < nodeCount ? gltfModelText(document.nodes[joint].name) : String());
                }
            }
            for (const GltfPrimitive& primitive : mesh.primitives) {
                std::unique_ptr<ModelMesh> modelMesh = makeModelMesh(&resource);
                modelMesh->name = part->name;
                // Such a primitive does not stop the import: a message is printed, and the
                // unfilled mesh is still added with its component.
                if (hasExtensionMember(primitive)) {
                    printToStderr("%s\n", gltfModelText(modelName + ": node '" + node.name + "'").c_str());
                    printToStderr("  a primitive uses an extension the importer does not decode; its mesh stays empty\n");
                } else {
                    const PrimitiveViews views = gltfModelPrimitiveViews(document, primitive);
                    String materialName;
                    // The index is compared with the materials now in the resource, since that is
                    // the list the name is read from.
                    if (views.materialIndex >= 0 && static_cast<size_t>(views.materialIndex) < resource.materials().size()) {
                        materialName = resource.materialAt(static_cast<size_t>(views.materialIndex))->name;
                    } else if (views.indices.isPresent()) {
                        reportError(gltfModelText(modelName + ": node '" + node.name + "' has a primitive without material").c_str(), true);
                    }
                    const uint32_t joints = skin != nullptr ? static_cast<uint32_t>(jointNames.size()) : 0;
                    if (!fillModelMesh(*modelMesh, views, materialName, joints, problem, &budget)) {
                        // The reset comes first and the name is set again after it, so that a
                        // failed import still leaves the resource named after its file.
                        resource.reset();
                        resource.setName(path);
                        return gltfModelFailure(path, "node " + std::to_string(i) + ": " + problem);
                    }
                    // Bones are added only to a primitive with indices, and only after
                    // fillModelMesh has succeeded.
                    if (skin != nullptr && views.indices.isPresent()) {
                        addModelBones(*modelMesh, jointNames, gltfModelView(document, skin->inverseBindMatrices));
                    }
                }
                auto component = std::make_unique<MeshComponent>(node.skin != -1 ? PartComponent::kSkinnedMesh : PartComponent::kMesh);
                // The component keeps a plain pointer while the resource takes ownership two lines
                // below; after that move modelMesh is null, so the pointer is taken here.
                component->mesh = modelMesh.get();
                part->addComponent(std::move(component));
                resource.addMesh(std::move(modelMesh));
            }
        } else if (node.camera >= 0 && static_cast<size_t>(node.camera) < document.cameras.size()) {
            const GltfCamera& camera = document.cameras[static_cast<size_t>(node.camera)];
            if (camera.type != GltfCameraType::Perspective) {
                continue; // only perspective cameras make parts
            }
            std::unique_ptr<ModelCamera> modelCamera = makeModelCamera(&resource);
            modelCamera->aspectRatio = camera.perspective.aspectRatio;
            // Radians to degrees: a yfov of 1.0 becomes about 57.3.
            modelCamera->fovDegrees = camera.perspective.yfov * 57.295826f;
            modelCamera->nearPlane = camera.perspective.znear;
            modelCamera->farPlane = camera.perspective.zfar;
            auto component = std::make_unique<CameraComponent>();
            component->camera = modelCamera.get();
            part->addComponent(std::move(component));
            resource.addCamera(std::move(modelCamera));
        } else {
            part->addComponent(std::make_unique<GroupComponent>());
        }
        part->resetKeyframes(1);
        part->setKeyframe(0, restKeyframeOf(node.matrix.data(), node.translation.data(), node.rotation.data(), node.scale.data()));
        // Taken before addNode, when the number of parts equals the index this part is about to
        // get.
        partMap.partOfNode[i] = static_cast<int32_t>(resource.parts().size());
        resource.addNode(std::move(part));
    }
    // Done after the loop because children may have higher indices than their parents, and their
    // parts have to exist first.
    linkModelParents(resource, partMap, children);

    // The animations.
    std::vector<std::vector<float>> samplerTimes;
    // Key times of all samplers are collected before any channel is applied, because one frame
    // rate is detected for the whole document.
    for (const GltfAnimation& animation : document.animations) {
        for (const GltfAnimationSampler& sampler : animation.samplers) {
            samplerTimes.push_back(modelKeyTimes(gltfModelView(document, sampler.input), budget));
        }
    }
    const int32_t frameRate = detectFrameRate(samplerTimes);
    float firstTime = 0.0f, lastTime = 0.0f;
    bool anyKey = false;
    for (const GltfAnimation& animation : document.animations) {
        std::vector<ModelChannelKeys> channels;
        for (const GltfAnimationChannel& channel : animation.channels) {
            // A channel with a bad sampler is left out and the others still count. The FlatBuffers
            // importer refuses the whole file in that case.
            if (channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= animation.samplers.size()) {
                continue;
            }
            const GltfAnimationSampler& sampler = animation.samplers[static_cast<size_t>(channel.sampler)];
            ModelChannelKeys keys;
            keys.node = channel.target.node;
            keys.path = gltfModelPath(channel.target.path);
            // Times come before values, since modelKeyValues is told how many times there are.
            keys.times = modelKeyTimes(gltfModelView(document, sampler.input), budget);
            keys.values = modelKeyValues(gltfModelView(document, sampler.output), keys.path, keys.times.size(), budget);
            channels.push_back(std::move(keys));
        }
        applyModelAnimation(resource, partMap, nodeRest, channels, frameRate, firstTime, lastTime, anyKey, budget);
        if (budget.exhausted()) {
            break;
        }
    }
    // This test also catches a budget used up by the sampler pass above. The loop only stops
    // early; the failure itself is reported here, after the reset.
    if (budget.exhausted()) {
        resource.reset();
        return gltfModelFailure(path, kModelKeysOverBudgetText);
    }
    return finishModelImport(resource, frameRate, firstTime, lastTime);
}

} // namespace ql
