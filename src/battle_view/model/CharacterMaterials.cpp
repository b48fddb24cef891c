/*
 * Gives models private copies of their materials so that one character's look can change without
 * touching the materials loaded with the model file. Each set-up runs the same course: choose a
 * source material, copy it, let the data row replace textures, set flags and options, build the
 * shader keys, then hand the copy to the model. Pieces of a character skin, meshes of an attached
 * model and meshes of a default view have a set-up each, built on the shared helpers for paths,
 * source lookup and texture binding. Whether a model counts as single-textured is settled before
 * its first copy is made. The running totals are plain globals without locking, and just the
 * character skin set-up adds to them.
 */
#include "battle_view/model/CharacterMaterials.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/view/CharacterVisual.h"
#include "core/BitUtils.h"
#include "data/CachedColumn.h"
#include "data/CsvRow.h"
#include "data/GameData.h"
#include "data/ResourceLoadBatch.h"
#include "data/rows/CharacterData.h"
#include "files/ResourceReloader.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/VariantModelMaterial.h"

namespace ql {

namespace {

// Goes up once per call of the skin set-up, even when the skin has no pieces; a visual without a
// model returns earlier and is not counted.
int64_t gSetups = 0;
int64_t gPrivateMaterials = 0;
// Counts changed texture slots, not rows: one material adds 0, 1 or 2.
int64_t gRowTextures = 0;

// The array size is deduced, so name lists of different lengths can be passed as they are. The
// match is exact and case-sensitive, and a null row is in no list.
template <size_t N>
bool rowNamed(const GameData* row, const char* const (&names)[N]) {
    if (row == nullptr) return false;
    const std::string_view name = row->getName().view();
    return std::any_of(std::begin(names), std::end(names), [name](const char* n) { return name == n; });
}

// The material columns of a character row, read on the row's first line with their indices kept per table;
// empty for a null row or a table without the column.
enum MaterialColumn { kOverrideModelCells, kTextureACells, kTextureAAltCells, kTextureBCells, kTextureBAltCells };

String materialCell(const GameData* row, MaterialColumn column) {
    // MaterialColumn values index this array, so both must keep the same order; a column inserted
    // in one alone would make the accessors read the wrong cells. It is static so that the cached
    // columns last from call to call.
    static const CachedTextColumn columns[] = {
        CachedTextColumn(character_materials::kOverrideModelColumn),
        CachedTextColumn(character_materials::kTextureAColumn),
        CachedTextColumn(character_materials::kTextureAAltColumn),
        CachedTextColumn(character_materials::kTextureBColumn),
        CachedTextColumn(character_materials::kTextureBAltColumn),
    };
    return columns[column].readCachedColumnText(row);
}

bool endsWith(std::string_view text, char c) {
    return !text.empty() && text.back() == c;
}

} // namespace

// With base "data", "skins/a" becomes "data/skins/a", while "data/skins/a" comes back as it is.
// The default base is empty, so callers that pass no base get their path back unchanged.
String character_materials::prefixWithBaseDirectory(const String& path, const char* base) {
    const std::string_view text = path.view();
    // A null base counts as an empty one, since a string_view must not be built from a null
    // pointer.
    const std::string_view root = base != nullptr ? std::string_view(base) : std::string_view();
    if (text.empty() || (!root.empty() && text.substr(0, root.size()) == root)) return path;
    if (root.empty()) return path;
    std::string joined(root);
    // The separator is added when neither side brings one: "data/" with "a" gives "data/a", and so
    // does "data" with "/a".
    if (!endsWith(root, character_materials::kSeparator) && text.front() != character_materials::kSeparator) {
        joined += character_materials::kSeparator;
    }
    joined += text;
    return String(joined.c_str());
}

String resolvePathVariant(const String& path) {
    const ResourceReloader* reloader = ResourceReloader::instance();
    return reloader != nullptr && !path.isEmpty() ? reloader->resolveVariantName(path) : path;
}

// Resolves the variant before adding the base directory, while applyRowTextures does it the other
// way round. Both give the same path as long as kBaseDirectory is empty; a non-empty base would
// make the order matter.
bool queueTextureLoad(ResourceLoadBatch& batch, const String& path) {
    if (path.isEmpty()) return false;
    return batch.addPath(character_materials::prefixWithBaseDirectory(resolvePathVariant(path)), -1, -1, -1, -1, 0);
}

// Picks the texture pair by the same flag as applyRowTextures, so the flag passed here has to
// match the one used later in the set-up. Returns 0 to 2, counting the paths the batch accepted;
// empty cells add nothing.
int queueRowTextures(ResourceLoadBatch& batch, const GameData* row, bool usePrimaryTextures) {
    int added = 0;
    for (const String& field : {usePrimaryTextures ? textureAOf(row) : textureAAltOf(row),
                                usePrimaryTextures ? textureBOf(row) : textureBAltOf(row)}) {
        added += queueTextureLoad(batch, field) ? 1 : 0;
    }
    return added;
}

String overrideModelPathOf(const GameData* row) {
    return materialCell(row, kOverrideModelCells);
}

void overrideModelPathInto(const GameData* row, String& out) {
    out = overrideModelPathOf(row);
}

String textureAOf(const GameData* row) { return materialCell(row, kTextureACells); }
String textureAAltOf(const GameData* row) { return materialCell(row, kTextureAAltCells); }
String textureBOf(const GameData* row) { return materialCell(row, kTextureBCells); }
String textureBAltOf(const GameData* row) { return materialCell(row, kTextureBAltCells); }

namespace {

// The material a piece copies. With a name suffix: the material named like its own with the suffix after
// it, in the override model, else in its own model file. Then the override model's material of the same
// name, else its own.
const ModelMaterial* sourceMaterial(const ModelMaterial* own, ModelResource* overrideResource,
                                    const String& nameSuffix = String()) {
    // A null own material gives null, which the set-ups take as the sign to leave that piece or
    // mesh alone.
    if (own == nullptr) return own;
    if (!nameSuffix.isEmpty()) {
        std::string named(own->name.view());
        named += nameSuffix.view();
        const String suffixed(named.c_str());
        // For a material "body" with suffix "_companion", "body_companion" is sought in the
        // override model, then in the file that owns "body". A suffixed material in the
        // character's own file therefore wins over a plain "body" in the override model.
        for (ModelResource* set : {overrideResource, own->owner}) {
            if (set == nullptr) continue;
            if (const ModelMaterial* found = set->findMaterial(suffixed)) return found;
        }
    }
    if (overrideResource == nullptr) return own;
    if (const ModelMaterial* replaced = overrideResource->findMaterial(own->name)) return replaced;
    // Returning the very same pointer matters: the set-ups compare it with the piece's own
    // material to count overridden ones.
    return own;
}

} // namespace

void bindMarkedTextures(ModelMaterial& material, std::string_view marker, const TextureSlot* texture) {
    // Without this return an empty marker would match every slot with an empty path and bind the
    // texture there.
    if (marker.empty()) return;
    for (int i = 0; i < ModelMaterial::kTextureSlots; ++i) {
        if (material.texture(i).view() == marker) material.textureHolders[static_cast<size_t>(i)].slot = texture;
    }
}

// Looks at the source materials, not at the finished copies, so the row's textures have no
// influence on the answer. Base paths "a", "", "a" give true; "a", "b" give false at the second
// piece.
bool usesSingleTexture(const CharacterModelSkin& skin, ModelResource* overrideResource, const String& materialSuffix) {
    const String* first = nullptr;
    for (size_t i = 0; i < skin.pieces.size(); ++i) {
        const ModelMaterial* material = sourceMaterial(skin.pieces[i].material, overrideResource, materialSuffix);
        if (material == nullptr) continue;
        const String& base = material->texture(0);
        if (base.isEmpty()) continue;
        if (first == nullptr) {
            // Points into the material itself, which is fine because nothing in the loop changes a
            // material.
            first = &base;
        } else if (base.view() != first->view()) {
            return false;
        }
    }
    return true;
}

void applyRowTextures(VariantModelMaterial& material, const GameData* row, bool usePrimaryTextures, const String& suffix) {
    // Index is the texture slot: the A column goes to slot 0, the B column to slot 1.
    const String fields[2] = {usePrimaryTextures ? textureAOf(row) : textureAAltOf(row),
                              usePrimaryTextures ? textureBOf(row) : textureBAltOf(row)};
    for (int slot = 0; slot < 2; ++slot) {
        const String resolved = resolvePathVariant(character_materials::prefixWithBaseDirectory(fields[slot]));
        // A slot the source material leaves empty stays empty, even when the row names a texture
        // for it.
        if (resolved.isEmpty() || material.texture(slot).isEmpty()) continue;
        std::string path(resolved.view());
        // The suffix is added after the variant lookup, so the lookup sees the row's plain path.
        // "knight_a" with suffix "_2" ends up as "knight_a_2" when no variant applies.
        path += suffix.view();
        material.texture(slot) = String(path.c_str());
        // Loaded again at the next draw.
        material.textureHolders[static_cast<size_t>(slot)].texture.reset();
    }
    // Independent of the loop above: a row in this set gets the parameters even if none of its
    // textures were used.
    if (rowNamed(row, character_materials::kParameterNames)) {
        material.flags |= ModelMaterialFeature::kParameters;
        material.params = {0.0f, 0.0f, 1.0f, 0.0f};
    }
}

String rebuildTextureName(const String& path, std::string_view prefix, std::string_view removed, std::string_view suffix) {
    if (path.isEmpty()) return path;
    std::string rest(path.view());
    // An empty search text is found at every position and erases nothing, so without this check
    // the loop would never end.
    if (!removed.empty()) {
        // The search goes on from where text was erased. Taking "~" out of "a~b~c" erases at 1,
        // leaving "ab~c", then at 2, leaving "abc".
        for (size_t at = rest.find(removed); at != std::string::npos; at = rest.find(removed, at)) {
            rest.erase(at, removed.size());
        }
    }
    std::string rebuilt(prefix);
    rebuilt += rest;
    rebuilt += suffix;
    return String(rebuilt.c_str());
}

// "fx~a" with suffix "_2" becomes "~_2fxa": the old marker goes and a new one leads. A second pass
// with the same suffix would add it again, so the set-ups splice once, on a fresh copy.
String spliceTextureSuffix(const String& path, const String& suffix) {
    if (path.isEmpty() || suffix.isEmpty()) return path;
    const std::string_view marker(character_materials::kSpliceMarker);
    std::string front(marker);
    front += suffix.view();
    return rebuildTextureName(path, front, marker, std::string_view());
}

// The two lists are checked separately because a part may have fewer descriptions or names than m;
// an index beyond both gives null.
const ModelMaterial* assembledMeshMaterial(const AssembledModel& model, const AssembledPart& part, size_t m) {
    if (m < part.meshDescs.size() && part.meshDescs[m] != nullptr) return part.meshDescs[m];
    if (model.resource == nullptr || m >= part.meshNames.size()) return nullptr;
    for (const auto& mesh : model.resource->meshes()) {
        if (mesh == nullptr || mesh->name != part.meshNames[m]) continue;
        for (const auto& group : mesh->indexGroups) {
            if (group != nullptr) return model.resource->findMaterial(group->materialName);
        }
        // The first mesh with the name decides. If it has no index group the answer is null, and
        // later meshes of that name are not tried.
        return nullptr;
    }
    return nullptr;
}

// Walks the description slots, null ones included, and takes no material suffix. A mesh that has a
// name but no description slot is not looked at, and the attached set-up skips it in the same way.
bool usesSingleTexture(const AssembledModel& model, ModelResource* overrideResource) {
    const String* first = nullptr;
    for (const AssembledPart& part : model.parts) {
        for (size_t m = 0; m < part.meshDescs.size(); ++m) {
            const ModelMaterial* material = sourceMaterial(assembledMeshMaterial(model, part, m), overrideResource);
            if (material == nullptr || material->texture(0).isEmpty()) continue;
            if (first == nullptr) {
                first = &material->texture(0);
            } else if (material->texture(0).view() != first->view()) {
                return false;
            }
        }
    }
    return true;
}

CharacterMaterialSetup setupAttachedMaterials(AssembledModel& model, const GameData* row, ModelResource* overrideResource,
                                              bool usePrimaryTextures, const String& suffix,
                                              const TextureSlot* offscreenTexture,
                                              std::vector<std::unique_ptr<ModelMaterial>>& owned) {
    constexpr uint32_t kSingleTextureBit = 1u << 2;
    constexpr int kExtraTexture0 = 7;
    constexpr int kExtraTexture2 = 9;
    CharacterMaterialSetup result;
    // Must come before the loop, which replaces the mesh descriptions this test reads.
    result.singleTexture = usesSingleTexture(model, overrideResource);
    for (size_t p = 0; p < model.parts.size(); ++p) {
        for (size_t m = 0; m < model.parts[p].meshDescs.size(); ++m) {
            const ModelMaterial* own = assembledMeshMaterial(model, model.parts[p], m);
            const ModelMaterial* source = sourceMaterial(own, overrideResource);
            if (source == nullptr) continue;
            if (source != own) ++result.overridden;
            // Takes the owner of the source, not of the mesh's own material, so a copy from the
            // override model is tied to that model.
            auto made = std::make_unique<VariantModelMaterial>(source->owner);
            VariantModelMaterial& n = *made;
            n.copyFrom(*source);
            // Kept as copies so that a real change can be told apart: a row that names the path
            // already in the slot does not count as a replacement.
            const String before[2] = {n.texture(0), n.texture(1)};
            applyRowTextures(n, row, usePrimaryTextures, String());
            for (int slot = 0; slot < 2; ++slot) result.rowTextures += n.texture(slot).view() != before[slot].view() ? 1 : 0;
            for (const int slot : {kExtraTexture0, kExtraTexture2}) n.texture(slot) = spliceTextureSuffix(n.texture(slot), suffix);
            if (result.singleTexture) n.flags |= kSingleTextureBit;
            // Asks the flag instead of result.singleTexture, because the source material may
            // already bring the bit with it.
            const bool sampleOffscreen = (n.flags & kSingleTextureBit) != 0;
            if (sampleOffscreen) n.texture(2) = String(character_materials::kAttachedSingleTextureMarker);
            // Options are only switched on here, so a row in neither set keeps what the source
            // had. The character skin set-up clears both first. A row named "archer" gets option B
            // and the plain texture parameters.
            if (rowNamed(row, character_materials::kAttachedOptionANames)) n.optionA = true;
            if (rowNamed(row, character_materials::kAttachedOptionBNames)) n.optionB = true;
            if (rowNamed(row, character_materials::kAttachedTextureParamNames)) n.textureParams = {1.0f, 1.0f, 0.0f, 0.0f};
            // Comes after the flags, options and textures are set, so that the keys are built from
            // the final state.
            n.buildShaderKeys();
            // The marked textures (the single-textured third one, any the source names so) are the visual's
            // clip texture, drawn at the time of each draw.
            bindMarkedTextures(n, character_materials::kAttachedSingleTextureMarker, offscreenTexture);
            // The model is given a raw pointer, and `owned` holds the object. Moving the
            // unique_ptr or growing the vector does not move the material, but `owned` must live
            // as long as the model draws with it.
            setMeshDesc(model, p, m, made.get());
            owned.push_back(std::move(made));
            ++result.materials;
        }
    }
    return result;
}

// Simpler than the attached set-up: it consults no override model, makes no single-texture test
// and uses the primary texture pair.
CharacterMaterialSetup setupDefaultMaterials(AssembledModel& model, const GameData* appearanceRow, const String& suffix,
                                             const char* clipMarker, const TextureSlot* clipTexture,
                                             std::vector<std::unique_ptr<ModelMaterial>>& owned) {
    constexpr int kExtraTexture0 = 7;
    constexpr int kExtraTexture2 = 9;
    CharacterMaterialSetup result;
    // A null marker becomes an empty one, which turns off both the test for the kept base texture
    // and the binding below.
    const std::string_view marker = clipMarker != nullptr ? std::string_view(clipMarker) : std::string_view();
    for (size_t p = 0; p < model.parts.size(); ++p) {
        for (size_t m = 0; m < model.parts[p].meshDescs.size(); ++m) {
            const ModelMaterial* source = assembledMeshMaterial(model, model.parts[p], m);
            if (source == nullptr) continue;
            auto made = std::make_unique<VariantModelMaterial>(source->owner);
            VariantModelMaterial& n = *made;
            n.copyFrom(*source);
            const String before[2] = {n.texture(0), n.texture(1)};
            // Has to be read before applyRowTextures, which may overwrite the base path.
            const bool wantsClip = !marker.empty() && before[0].view() == marker;
            applyRowTextures(n, appearanceRow, true, suffix);
            // A mesh that asks for the clip texture keeps asking: the row's texture does not replace it.
            if (wantsClip) n.texture(0) = before[0];
            // Counted after the marker is put back, so a kept clip texture is not reported as
            // replaced by the row.
            for (int slot = 0; slot < 2; ++slot) result.rowTextures += n.texture(slot).view() != before[slot].view() ? 1 : 0;
            for (const int slot : {kExtraTexture0, kExtraTexture2}) n.texture(slot) = spliceTextureSuffix(n.texture(slot), suffix);
            n.buildShaderKeys();
            // A copy starts without loaded textures: the ones that ask for the clip texture sample it.
            bindMarkedTextures(n, marker, clipTexture);
            setMeshDesc(model, p, m, made.get());
            owned.push_back(std::move(made));
            ++result.materials;
        }
    }
    return result;
}

ModelResource* overrideModelOf(const GameData* row) {
    // The override model stays registered once loaded; its materials are only read.
    const String path = character_materials::prefixWithBaseDirectory(overrideModelPathOf(row));
    return path.isEmpty() ? nullptr : loadedModelResource(path);
}

CharacterMaterialSetup setupCharacterMaterials(CharacterModelSkin& skin, const GameData* row, ModelResource* overrideResource,
                                               bool primarySide, const String& textureSuffix, int32_t variantSum,
                                               const String& shaderName, const String& materialSuffix,
                                               const TextureSlot* effectTexture) {
    CharacterMaterialSetup result;
    // Settled once for the whole skin before any piece gets its copy, so all pieces take the same
    // path.
    result.singleTexture = usesSingleTexture(skin, overrideResource, materialSuffix);
    for (size_t k = 0; k < skin.pieces.size(); ++k) {
        const CharacterSkinPiece& piece = skin.pieces[k];
        size_t j = 0;
        // Turns the flat piece index into an index within the piece's part by counting earlier
        // pieces of that part. Parts A, B, A, A give 0, 0, 1, 2. Pieces skipped below for want of
        // a material still count, which keeps the later indices right.
        for (size_t e = 0; e < k; ++e) j += skin.pieces[e].part == piece.part ? 1 : 0;
        const ModelMaterial* source = sourceMaterial(piece.material, overrideResource, materialSuffix);
        // A piece without a material of its own keeps drawing plain white.
        if (source == nullptr) continue;
        if (source != piece.material) ++result.overridden;
        // Shared ownership passes to the skin through setPartMaterial, so unlike the assembled
        // models no separate list has to keep the copies alive.
        auto made = std::make_shared<VariantModelMaterial>(source->owner);
        VariantModelMaterial& n = *made;
        n.copyFrom(*source);
        // Cleared so that options set in the model file do not carry over. Option B can come back
        // through the row's name below; option A stays off.
        n.optionA = false;
        n.optionB = false;
        if (!shaderName.isEmpty()) n.shaderName = shaderName;
        const String before[2] = {n.texture(0), n.texture(1)};
        applyRowTextures(n, row, primarySide, textureSuffix);
        for (int slot = 0; slot < 2; ++slot) result.rowTextures += n.texture(slot).view() != before[slot].view() ? 1 : 0;
        constexpr uint32_t kSingleTextureBit = 1u << 2;
        if (result.singleTexture) n.flags |= kSingleTextureBit;
        if ((n.flags & kSingleTextureBit) != 0) n.texture(2) = String(character_materials::kSingleTextureMarker);
        constexpr uint32_t kGlowBit = 1u << 4;
        // A source that already has the bit keeps its own colour5; for the rest the bit is turned
        // on with colour5 at zero.
        if ((n.flags & kGlowBit) == 0) {
            n.flags |= kGlowBit;
            n.colour5 = 0;
        }
        if (rowNamed(row, character_materials::kOptionBNames)) n.optionB = true;
        // Decided per material: one with scalar1 at 1 or above gets no variant, even when other
        // pieces of the same character do.
        if (rowNamed(row, character_materials::kColourVariantNames) && n.scalar1 < 1.0f) {
            n.optionB = true;
            // Brings any sum into 0 to 2, negative ones too, since % keeps the sign in C++: -1
            // gives -1, then 2, then 2.
            const int32_t variant = ((variantSum % 3) + 3) % 3;
            // Variant 0 has no branch: it gets option B but keeps its colours.
            if (variant == 2) {
                n.flags |= 1u;
                n.tintColor = packArgb(1.0f, 0.05f, 0.0f, 1.0f);
            } else if (variant == 1) {
                // 9 is bit 0, which variant 2 sets as well, plus bit 3.
                n.flags |= 9u;
                n.colour4 = packArgb(0.72f, 0.0f, 1.0f, 1.0f);
                n.tintColor = packArgb(0.8f, 0.0f, 0.57f, 1.0f);
            }
            // Variant 0 is reported too, so -1 means that no piece came through this block.
            result.colourVariant = variant;
        }
        if (rowNamed(row, character_materials::kTextureParamNames)) n.textureParams = {1.0f, 1.0f, 0.0f, 0.0f};
        n.buildShaderKeys();
        // The visual's effect object lends its texture to the single-texture path.
        if (effectTexture != nullptr && (n.flags & kSingleTextureBit) != 0) n.textureHolders[2].slot = effectTexture;
        // Uses the index counted at the top of the loop. The pointer is moved away here, so `made`
        // must not be used afterwards.
        skin.setPartMaterial(piece.part, j, std::move(made));
        ++result.materials;
    }
    ++gSetups;
    gPrivateMaterials += result.materials;
    gRowTextures += result.rowTextures;
    return result;
}

// Gathers the arguments from the visual and its model. The team side picks the primary or
// alternate textures, and no effect texture is passed, so third textures are left unbound.
CharacterMaterialSetup setupCharacterMaterials(CharacterVisual& visual, const String& shaderName) {
    CharacterModel* model = visual.characterModel();
    if (model == nullptr) return CharacterMaterialSetup{};
    // The look's colour variant is the only variant number a client character carries.
    const ClientCharacterObject* character = asCharacter(visual.object());
    // An object that is not a character counts as sum 0, which means variant 0 and no tint.
    const int32_t variantSum = character != nullptr ? character->colourIndex : 0;
    // The model's material suffix (a companion's) names the materials its pieces take where the set has them.
    return setupCharacterMaterials(model->skinForSetup(), model->characterRow, overrideModelOf(model->characterRow),
                                   visual.isOwnTeam(), visual.textureSuffix, variantSum, shaderName, model->materialSuffix);
}

// Built from nothing instead of copied, so it has no source material or row behind it. The name
// ends up as "kept_colour_companion" or "kept_colour_own".
std::unique_ptr<ModelMaterial> makeKeptColourMaterial(bool companion) {
    auto material = std::make_unique<ModelMaterial>();
    material->name = String(character_materials::kKeptColourName) +
                     (companion ? character_materials::kCompanionPart : character_materials::kOwnPart);
    material->shaderName = String(kDefaultModelShader);
    material->setRenderMode(4);
    material->color0 = character_materials::kKeptColourBase;
    material->tintColor = character_materials::kKeptColourBase;
    material->setFlags(ModelMaterialFeature::kTint);
    // Comes last, once the shader name, render mode and flags are in place.
    material->updateShaderKey();
    return material;
}

int64_t characterMaterialSetups() {
    return gSetups;
}

// Attached and default set-ups are not in this total; they report their materials through the
// returned result alone.
int64_t characterPrivateMaterials() {
    return gPrivateMaterials;
}

int64_t characterRowTextures() {
    return gRowTextures;
}

} // namespace ql
