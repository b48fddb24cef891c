#include "battle_view/model/ModelAssembly.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>

#include "assets/AssetDescriptor.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/CharacterModelSet.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/ResourceRegistry.h"
#include "models/AnimationLayer.h"
#include "models/ModelMaterial.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/BatchRenderer.h"
#include "ui/TextureResources.h"

namespace ql {

namespace {

ModelFileSource gAssemblyFileSource = nullptr;
int64_t gAssemblyModelsSizedByItems = 0;
// A size an item may ask for; outside it the item is reported and the file's own size kept.
constexpr float kAssemblyMinItemScale = 0.1f;
constexpr float kAssemblyMaxItemScale = 10.0f;

VariantTextureSource gVariantTextureSource = nullptr;

std::shared_ptr<GpuTexture> variantTextureNow(const String& path) {
    if (gVariantTextureSource != nullptr) return gVariantTextureSource(path);
    const std::string file(path.view());
    if (!ResourceRegistry::instance().hasFile(file)) loadResourceFileNow(file);
    return batchLoadedTexture(file);
}

ModelResource* assemblyLoad(const String& path) {
    return gAssemblyFileSource != nullptr ? gAssemblyFileSource(path) : loadedModelResource(path);
}

void assemblyReport(const char* format, const String& a, const String& b) {
    std::string text(format);
    const std::string first(a.view());
    const std::string second(b.view());
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, first);
    const size_t at2 = text.find("%2");
    if (at2 != std::string::npos) text.replace(at2, 2, second);
    reportError(text.c_str(), true);
}

bool assemblyHasMarker(const String& meshName) {
    return meshName.contains(model_assembly::kLevelMarker) || meshName.contains(model_assembly::kVariantMarker) ||
           meshName.contains(model_assembly::kDetachedMarker);
}

struct AssemblyEntry {
    String meshName;
    const ModelMaterial* desc = nullptr;
    const ModelPart* group = nullptr;
};

AssembledPart assemblySinglePart(const AssemblyEntry& entry) {
    AssembledPart part;
    part.name = entry.meshName;
    part.meshNames.push_back(entry.meshName);
    part.meshDescs.push_back(entry.desc);
    part.group = entry.group;
    return part;
}

} // namespace

AssembledModel::AssembledModel() = default;
AssembledModel::~AssembledModel() = default;

AssembledPart* AssembledModel::findPart(const String& name) {
    for (AssembledPart& part : parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

void AssembledModel::setPlayRange(float start, float end) {
    playStart = start;
    playEnd = std::max(start, end);
}

void AssembledModel::playFromStart() {
    time = playStart;
    playing = true;
}

void AssembledModel::stopAtStart() {
    time = playStart;
    playing = false;
}

void setModelFileSource(ModelFileSource source) {
    gAssemblyFileSource = source;
}

ModelText parseModelText(const String& modelText) {
    ModelText result;
    const int separator = modelText.indexOf(model_assembly::kGroupSeparator);
    if (separator < 1) {
        result.file = modelText;
        return result;
    }
    result.file = modelText.substring(0, separator);
    int start = separator + 1;
    while (start <= modelText.length()) {
        int end = modelText.indexOfCharFrom(model_assembly::kListSeparator, start);
        if (end < 0) end = modelText.length();
        if (end > start) result.groups.push_back(modelText.substring(start, end));
        start = end + 1;
    }
    return result;
}

void collectEffectNodeNames(std::vector<String>& names, const Table07Data* effectRow) {
    // Depth first in child order; the visited set ends a tree whose rows name each other.
    std::vector<const Table07Data*> stack;
    std::unordered_set<const Table07Data*> visited;
    if (effectRow != nullptr) stack.push_back(effectRow);
    while (!stack.empty()) {
        const Table07Data* row = stack.back();
        stack.pop_back();
        if (!visited.insert(row).second) continue;
        const String& node = row->getAnchorPoint();
        if (!node.isEmpty() && std::find(names.begin(), names.end(), node) == names.end()) names.push_back(node);
        for (int i = row->getChildCount() - 1; i >= 0; --i) {
            if (const Table07Data* child = row->getChildEffect(i)) stack.push_back(child);
        }
    }
}

std::vector<String> keptNodeNames(const CharacterData* character, const Table29Data* appearance) {
    std::vector<String> names;
    for (const char* name : model_assembly::kPoseNodeNames) names.emplace_back(name);
    if (character != nullptr && character->specialFlag()) {
        names.emplace_back(model_assembly::kSteppedBodyNode);
    } else {
        names.emplace_back(model_assembly::kBodyTiltNode);
        names.emplace_back(model_assembly::kBodyTurnNode);
    }
    if (character != nullptr) {
        for (int n = 1; n <= 4; ++n) collectEffectNodeNames(names, character->getTrailEffect(n, appearance));
    }
    const Table44Data* definition = appearance != nullptr ? appearance->getPartner().get() : nullptr;
    if (definition != nullptr) {
        for (const int n : {3, 4, 5, 1, 2}) {
            const String& effect = definition->getEffectText(n);
            if (!effect.isEmpty()) collectEffectNodeNames(names, findInTable7(effect, nullptr));
        }
    }
    return names;
}

void selectPartVariants(std::vector<AssembledPart>& parts, uint32_t seed) {
    uint32_t count = 0;
    for (const AssembledPart& part : parts) count += part.name.contains(model_assembly::kVariantMarker) ? 1 : 0;
    if (count == 0) return;
    uint32_t n = 0;
    for (AssembledPart& part : parts) {
        if (!part.name.contains(model_assembly::kVariantMarker)) continue;
        // In 64 bits: seed + n never wraps before the modulo.
        part.visible = (static_cast<uint64_t>(seed) + n) % count == 0;
        ++n;
    }
}

int showLevelParts(std::vector<AssembledPart>& parts, char level) {
    const size_t markerLength = std::char_traits<char>::length(model_assembly::kLevelMarker);
    int changed = 0;
    for (AssembledPart& part : parts) {
        const int at = part.name.indexOf(model_assembly::kLevelMarker);
        if (at < 0) continue;
        // The marker is followed by the levels the part belongs to: digits, separated by underscores.
        const std::string_view text = part.name.view().substr(static_cast<size_t>(at) + markerLength);
        bool anyDigit = false;
        bool matches = false;
        for (const char c : text) {
            if (c >= '0' && c <= '9') {
                anyDigit = true;
                matches = matches || c == level;
            } else if (c != '_') {
                break;
            }
        }
        if (!anyDigit) continue;
        changed += part.visible != matches ? 1 : 0;
        part.visible = matches;
    }
    return changed;
}

bool hasLevelParts(const std::vector<AssembledPart>& parts) {
    for (const AssembledPart& part : parts) {
        if (part.name.contains(model_assembly::kLevelMarker)) return true;
    }
    return false;
}

int showMarkedParts(std::vector<AssembledPart>& parts, const char* marker, bool shown) {
    int changed = 0;
    for (AssembledPart& part : parts) {
        if (!part.name.contains(marker)) continue;
        changed += part.visible != shown ? 1 : 0;
        part.visible = shown;
    }
    return changed;
}

void setMeshDesc(AssembledModel& model, size_t part, size_t mesh, const ModelMaterial* desc) {
    if (part >= model.parts.size() || mesh >= model.parts[part].meshDescs.size()) return;
    model.parts[part].meshDescs[mesh] = desc;
    model.partsChanged = true;
}

void setVariantTextureSource(VariantTextureSource source) {
    gVariantTextureSource = source;
}

TextureVariantResult applyTextureVariant(int variant, AssembledModel& view) {
    TextureVariantResult result;
    const bool textured = variant >= 1 && variant <= 5;
    const String texturePath = textured ? String(model_assembly::kVariantTextures[variant - 1]) : String();
    // Loaded once for the whole model; a texture that is not found leaves every copy its own.
    const std::shared_ptr<GpuTexture> texture = textured ? variantTextureNow(texturePath) : nullptr;
    std::vector<std::unique_ptr<ModelMaterial>> made;
    for (size_t p = 0; p < view.parts.size(); ++p) {
        for (size_t m = 0; m < view.parts[p].meshDescs.size(); ++m) {
            const ModelMaterial* current = assembledMeshMaterial(view, view.parts[p], m);
            auto desc = std::make_unique<ModelMaterial>(current != nullptr ? current->owner : view.resource);
            if (current != nullptr) desc->copyFrom(*current);
            if (texture != nullptr) {
                desc->texture(0) = texturePath;
                desc->textureHolders[0].texture = texture;
                ++result.textured;
            }
            desc->buildShaderKeys();
            setMeshDesc(view, p, m, desc.get());
            made.push_back(std::move(desc));
            ++result.refreshed;
        }
    }
    // The earlier copies go only now: the new ones were copied from them.
    view.ownDescs = std::move(made);
    return result;
}

int64_t modelsSizedByItems() {
    return gAssemblyModelsSizedByItems;
}

int assembleModel(const Table29Data* appearance, AssembledModel* view, const String& suffix) {
    const Table44Data* definition = appearance != nullptr ? appearance->getPartner().get() : nullptr;
    if (definition == nullptr) return 0;
    return assembleModelText(definition->getModelFile(), definition->character.get(), appearance, view, suffix);
}

int assembleModelText(const String& modelText, const CharacterData* character, const Table29Data* appearance,
                      AssembledModel* view, const String& suffix) {
    const AssetDescriptor descriptor = splitAssetDescriptor(modelText);
    float itemScale = descriptor.numberOf(DescriptorItem::kScaleKind, 1.0f);
    // NaN fails both tests and is refused with the rest.
    if (!(itemScale >= kAssemblyMinItemScale && itemScale <= kAssemblyMaxItemScale)) {
        assemblyReport("model: '%1' asks for a size out of range; its own size is kept%2", modelText, String());
        itemScale = 1.0f;
    }
    const ModelText parsed = parseModelText(descriptor.name);
    if (parsed.file.isEmpty()) return 0;
    String path = prefixWithBaseDirectory(parsed.file);
    if (!parsed.groups.empty()) path = path + suffix;
    ModelResource* resource = assemblyLoad(path);
    if (resource == nullptr) return 0; // the loader has said why

    // The groups taken: every part of the file, or the listed ones that hold meshes.
    std::vector<const ModelPart*> groups;
    if (parsed.groups.empty()) {
        for (const auto& part : resource->parts()) groups.push_back(part.get());
    } else {
        for (const String& name : parsed.groups) {
            const ModelPart* group = resource->findByName(name);
            if (group == nullptr) {
                assemblyReport("model: no part '%1' in '%2'", name, path);
                continue;
            }
            if (group->findComponent(PartComponent::kSkinnedMesh) == nullptr &&
                group->findComponent(PartComponent::kMesh) == nullptr) {
                assemblyReport("model: part '%1' of '%2' has no mesh", name, path);
                continue;
            }
            groups.push_back(group);
        }
    }

    std::vector<AssemblyEntry> attached, separate, combinable;
    for (const ModelPart* group : groups) {
        for (const auto& component : group->components) {
            if (component->kind != PartComponent::kSkinnedMesh && component->kind != PartComponent::kMesh) continue;
            const auto& meshComponent = static_cast<const MeshComponent&>(*component);
            AssemblyEntry entry;
            entry.meshName = meshComponent.mesh != nullptr ? meshComponent.mesh->name : group->name;
            entry.group = group;
            if (component->kind == PartComponent::kMesh) {
                attached.push_back(entry);
            } else if (assemblyHasMarker(entry.meshName)) {
                separate.push_back(entry);
            } else {
                combinable.push_back(entry);
            }
        }
    }

    std::vector<AssembledPart> built;
    if (separate.empty() && combinable.empty()) {
        if (attached.empty()) {
            assemblyReport("model: '%1' has no mesh to show%2", modelText, String());
        }
        for (const AssemblyEntry& entry : attached) built.push_back(assemblySinglePart(entry));
    } else {
        if (!attached.empty()) {
            assemblyReport("model: '%1' mixes skinned and rigid meshes; the rigid ones are left out%2", modelText, String());
        }
        const std::vector<String> kept = keptNodeNames(character, appearance);
        const bool mergeable = resource->unifySkeletons(kept, true);
        if (!mergeable) {
            separate.insert(separate.end(), combinable.begin(), combinable.end());
        } else if (!combinable.empty()) {
            AssembledPart combined;
            combined.name = combinable.front().meshName;
            combined.combined = true;
            for (const AssemblyEntry& entry : combinable) {
                combined.meshNames.push_back(entry.meshName);
                combined.meshDescs.push_back(entry.desc);
            }
            built.push_back(std::move(combined));
        }
        for (const AssemblyEntry& entry : separate) built.push_back(assemblySinglePart(entry));
    }

    if (view == nullptr) return 0;
    view->itemScale = itemScale;
    if (itemScale != 1.0f) ++gAssemblyModelsSizedByItems;
    const size_t firstNew = view->parts.size();
    for (AssembledPart& part : built) view->parts.push_back(std::move(part));
    if (!separate.empty()) {
        showLevelParts(view->parts, '0');
        std::random_device device;
        selectPartVariants(view->parts, device());
    }
    ++view->cacheGeneration;
    const AnimationRange& range = resource->animationRange();
    view->framesPerSecond = static_cast<float>(range.framesPerSecond);
    view->startFrame = range.startFrame;
    view->endFrame = range.endFrame;
    view->setPlayRange(range.startFrame, range.endFrame);
    view->setTime(0.0f);
    const int added = static_cast<int>(view->parts.size() - firstNew);
    if (added > 0) {
        view->skeleton = std::make_unique<Skeleton>();
        view->skeleton->buildFromResource(*resource);
    }
    view->resource = resource;
    poseAtStartFrame(*view);
    view->partsChanged = true;
    return added;
}

int refreshPosedParts(AssembledModel& model, uint32_t frameStamp) {
    int refreshed = 0;
    for (AssembledPart& part : model.parts) {
        part.bounds = part.posedBounds;
        part.centre = part.bounds.isValid() ? (part.bounds.minimum() + part.bounds.maximum()) * 0.5f : Vector3{};
        part.frameStamp = frameStamp;
        ++refreshed;
    }
    return refreshed;
}

uint32_t currentPoseFrameStamp() {
    const BatchRenderer* renderer = currentBatchRenderer();
    return renderer != nullptr ? renderer->drawSequence() : 0u;
}

Box3 shownPartBounds(const AssembledModel& model) {
    Box3 box = Box3::empty();
    for (const AssembledPart& part : model.parts) {
        if (part.visible && part.bounds.isValid()) box.merge(part.bounds);
    }
    return box;
}

int poseAtStartFrame(AssembledModel& model) {
    Skeleton* skeleton = model.skeleton.get();
    if (skeleton == nullptr || model.resource == nullptr) return 0;
    // A layer over the model's own keyframes, held at the start frame: the pose a first mixer update
    // would give, without a mixer.
    AnimationLayer still(skeleton, model.resource, -1, model.startFrame, model.endFrame);
    still.rewind();
    for (size_t i = 0; i < skeleton->nodes.size(); ++i) skeleton->updateNode(skeleton->nodes[i], still.skeletonPose(i));
    boundPartsBySkeleton(model);
    return skeleton->nodeCount();
}

void boundPartsBySkeleton(AssembledModel& model) {
    const Skeleton* skeleton = model.skeleton.get();
    for (AssembledPart& part : model.parts) {
        part.posedBounds = Box3::empty();
        if (skeleton == nullptr) continue;
        for (const SkeletonNode& node : skeleton->nodes) {
            const Vector3 at = part.baseMatrix.transformPoint(node.worldMatrix.transformPoint(Vector3{}));
            if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) part.posedBounds.extend(at);
        }
    }
}

void boundPartsBySkin(AssembledModel& model, const CharacterModelSkin& skin) {
    std::vector<Box3> skinned(model.parts.size(), Box3::empty());
    for (const CharacterSkinPiece& piece : skin.pieces) {
        if (piece.part < skinned.size() && piece.bounds.isValid()) skinned[piece.part].merge(piece.bounds);
    }
    for (size_t i = 0; i < skinned.size(); ++i) {
        if (skinned[i].isValid()) model.parts[i].posedBounds = skinned[i];
    }
}

} // namespace ql
