#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "battle/GameModes.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/ModelAssembly.h"
#include "app/ModelPreviewHolder.h"
#include "battle_view/model/ModelPreview.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/VisualAnchor.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "battle_view/model/RowAnimationLayer.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "files/VirtualFileSystem.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "models/ModelPayload.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "models/Skeleton.h"
#include "render/BatchRenderer.h"
#include "render/OffscreenTarget.h"
#include "render/device/GpuResource.h"
#include "scene3d/ModelHolder.h"
#include "battle_view/view/EffectPlayers.h"
#include "ui/ClipFile.h"
#include "ui/DisplayObject.h"
#include "ui/ClipHolder.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

// The characters' 3-D models against the shipped data set: the archer's and the knight's appearances
// name models/character.qlm with the animation rows "idle" (anim01) and "attack" (anim02), the mage's
// models/prop.qlm.

namespace ql::test {
namespace {

class CharacterModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Start from an empty registry: a suite run earlier in the process may have asked for a model
        // before any model loader was installed, which leaves that path registered as failed.
        ResourceRegistry::instance().shutdown();
        registerAllDataClasses();
        installBinaryModelFileKind();
        registerClipFileKind(); // the archer's badge clip (clips/loading.clip)
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() {
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown(); // the loaded models go before the process ends
    }

    static CharacterData* character(const char* name) {
        return dynamic_cast<CharacterData*>(DataTables::findInTable(String(name), 16, nullptr));
    }
};

TEST_F(CharacterModelTest, TheBattleAnimationIdsTakeTheAppearancesRows) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(archer->getDefaultAppearance(), nullptr);
    CharacterModel model(nullptr, archer, nullptr);
    ASSERT_TRUE(model.hasAnimations());
    // anim01 is battle id 0, anim02 battle id 11, anim20 (the locomotion layer) id 1, anim23 (the walk)
    // id 2, anim24 and anim25 (the attack starts) ids 4 and 5, anim28 (the end of an attack sequence) id 8,
    // anim34 and anim35 (the special idle and the special use) ids 29 and 30; no other column of the sample
    // row is filled, and no "_alt" rows exist, so the mixer holds exactly these nine layers with their rows'
    // frames.
    const Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table24Data* attack = findInTable24(String("attack"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(attack, nullptr);
    const AnimationMixer* mixer = model.mixer();
    ASSERT_EQ(mixer->getLayerCount(), 9u);
    struct Expected {
        int32_t id;
        const Table24Data* row;
    };
    for (const Expected& expected : {Expected{0, idle}, Expected{11, attack}, Expected{1, idle}, Expected{2, idle},
                                     Expected{4, attack}, Expected{5, attack}, Expected{8, idle}, Expected{29, idle},
                                     Expected{30, attack}}) {
        const AnimationLayer* layer = mixer->findLayer(expected.id);
        ASSERT_NE(layer, nullptr) << expected.id;
        EXPECT_FLOAT_EQ(layer->startFrame, static_cast<float>(expected.row->start)) << expected.id;
        EXPECT_FLOAT_EQ(layer->endFrame, static_cast<float>(expected.row->end)) << expected.id;
    }
    EXPECT_EQ(model.currentAnimation(), 0);
    // Every battle id is bound to a distinct animation column.
    std::set<int32_t> ids, columns;
    for (const CharacterModel::BattleAnimation& entry : CharacterModel::kBattleAnimations) {
        ids.insert(entry.id);
        columns.insert(entry.column);
        EXPECT_GE(entry.column, 1);
        EXPECT_LE(entry.column, 35);
    }
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(columns.size(), 20u);
}

// A model's suffix goes onto the file each of its layers loads, not onto the names of the rows: a model
// made with a suffix binds the same rows, and a row naming a file plays that file with the suffix on it
// (without it, the name is no file: that is reported and the layer keeps the model's own keyframes).
TEST_F(CharacterModelTest, AModelsSuffixGoesOntoItsLayersFilesNotOntoTheRowNames) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table24Data* attack = findInTable24(String("attack"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(attack, nullptr);
    ModelResource* prop = loadedModelResource(String("models/prop.qlm"));
    ASSERT_NE(prop, nullptr);
    const String savedFile = idle->file;
    idle->file = String("models/prop");
    struct Case {
        const char* suffix;
        bool playsTheFile;
        int errors; // the file without its suffix is reported
    };
    // The model's texture is of a kind this fixture has no loader for: its first load (in whichever test
    // comes first) reports that once, so it is made here before the counted cases.
    errorsDuring([&] { CharacterModel(nullptr, archer, nullptr, String(".qlm")); });
    for (const Case& c : {Case{".qlm", true, 0}, Case{"", false, 1}}) {
        std::unique_ptr<CharacterModel> made;
        const int errors = errorsDuring([&] { made = std::make_unique<CharacterModel>(nullptr, archer, nullptr, String(c.suffix)); });
        EXPECT_EQ(errors, c.errors) << c.suffix;
        const CharacterModel& model = *made;
        ASSERT_NE(model.mixer(), nullptr) << c.suffix;
        EXPECT_EQ(model.mixer()->getLayerCount(), 9u) << c.suffix;
        for (const int32_t id : {0, 11}) {
            const auto* layer = dynamic_cast<const RowAnimationLayer*>(model.mixer()->findLayer(id));
            ASSERT_NE(layer, nullptr) << c.suffix << " " << id;
            EXPECT_EQ(layer->row(), id == 0 ? idle : attack) << c.suffix;
            EXPECT_EQ(layer->pathSuffix(), String(c.suffix));
        }
        const AnimationLayer* idleLayer = model.mixer()->findLayer(0);
        EXPECT_EQ(idleLayer->resource == prop, c.playsTheFile) << c.suffix;
        EXPECT_EQ(idleLayer->resource == model.model()->resource, !c.playsTheFile) << c.suffix;
        EXPECT_EQ(model.mixer()->findLayer(11)->resource, model.model()->resource) << "the attack row names no file";
    }
    idle->file = savedFile;
}

TEST_F(CharacterModelTest, AnAppearanceWithoutItsFirstAnimationGetsNoMixer) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table44Data* definition = archer->getDefaultAppearance()->getPartner().get();
    ASSERT_NE(definition, nullptr);
    const String kept = definition->getText6();
    definition->setText6(String("no_such_animation"));
    {
        CharacterModel model(nullptr, archer, nullptr);
        EXPECT_FALSE(model.hasAnimations());
        EXPECT_EQ(model.mixer(), nullptr);
        // Posing a model without animations is still sound.
        model.updateMotion(0.05f);
        EXPECT_TRUE(model.finishPose());
    }
    definition->setText6(kept);
}

// An animated model's parts stand with their y and z axes exchanged; a model without animations keeps the
// base matrices its assembly gave its parts.
TEST_F(CharacterModelTest, OnlyAnAnimatedModelsPartsExchangeTheirYAndZAxes) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table44Data* definition = archer->getDefaultAppearance()->getPartner().get();
    ASSERT_NE(definition, nullptr);
    AssembledModel assembled;
    ASSERT_GT(assembleModel(archer->getDefaultAppearance(), &assembled, String()), 0);
    ASSERT_FALSE(assembled.parts.empty());
    const Matrix4 exchanged = Matrix4::fromRows(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
    const String kept = definition->getText6();
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "without animations");
        if (!animated) definition->setText6(String("no_such_animation"));
        CharacterModel model(nullptr, archer, nullptr);
        ASSERT_EQ(model.mixer() != nullptr, animated);
        ASSERT_EQ(model.model()->parts.size(), assembled.parts.size());
        for (size_t i = 0; i < assembled.parts.size(); ++i) {
            const Matrix4& expected = animated ? exchanged : assembled.parts[i].baseMatrix;
            for (int k = 0; k < 16; ++k) {
                EXPECT_FLOAT_EQ(model.model()->parts[i].baseMatrix.m[k], expected.m[k]) << "part " << i << " element " << k;
            }
        }
    }
    definition->setText6(kept);
}

TEST_F(CharacterModelTest, AssemblyTakesTheListedPartsAndSkipsMissingOnes) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table29Data* appearance = archer->getDefaultAppearance();
    Table44Data* definition = appearance->getPartner().get();
    ASSERT_NE(definition, nullptr);
    AssembledModel whole;
    const int all = assembleModel(appearance, &whole, String());
    ASSERT_GT(all, 0);
    ASSERT_NE(whole.resource, nullptr);
    ASSERT_NE(whole.skeleton, nullptr);
    EXPECT_GT(whole.skeleton->nodeCount(), 0);
    EXPECT_FLOAT_EQ(whole.playStart, whole.resource->animationRange().startFrame);
    EXPECT_FLOAT_EQ(whole.playEnd, whole.resource->animationRange().endFrame);

    // A group list naming a missing part and a part that holds a mesh builds from the valid one.
    String meshPart;
    for (const auto& part : whole.resource->parts()) {
        if (part->findComponent(PartComponent::kSkinnedMesh) != nullptr || part->findComponent(PartComponent::kMesh) != nullptr) {
            meshPart = part->name;
            break;
        }
    }
    ASSERT_FALSE(meshPart.isEmpty());
    const String kept = definition->getModelFile();
    definition->setText4(kept + ":no_such_part," + meshPart);
    AssembledModel listed;
    EXPECT_GT(assembleModel(appearance, &listed, String()), 0);
    EXPECT_LE(listed.parts.size(), whole.parts.size());
    definition->setText4(String("models/no_such_model.qlm"));
    AssembledModel missing;
    EXPECT_EQ(assembleModel(appearance, &missing, String()), 0);
    EXPECT_TRUE(missing.parts.empty());
    definition->setText4(kept);
}

TEST_F(CharacterModelTest, TheModelFilesItemsSizeTheModel) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table29Data* appearance = archer->getDefaultAppearance();
    Table44Data* definition = appearance->getPartner().get();
    ASSERT_NE(definition, nullptr);
    const String kept = definition->getModelFile();
    ASSERT_FALSE(kept.contains(";"));
    const struct {
        const char* items;
        float scale;
    } cases[] = {
        {"", 1.0f},
        {";scale(size,1.25)", 1.25f},
        {";scale(size,0.5);scale(size,2)", 2.0f}, // the last one holds
        {";tint(red,3);glow(x,4)", 1.0f},         // no size asked for
        {";scale(size,50)", 1.0f},                // out of range: the file's own size
        {";scale(size,nan)", 1.0f},
        {";scale(size,-1)", 1.0f},
        {";", 1.0f},
    };
    const int plain = [&] {
        AssembledModel model;
        return assembleModel(appearance, &model, String());
    }();
    ASSERT_GT(plain, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        definition->setText4(kept + c.items);
        AssembledModel model;
        // The items never reach the file name: the same file loads with the same parts.
        EXPECT_EQ(assembleModel(appearance, &model, String()), plain);
        EXPECT_FLOAT_EQ(model.itemScale, c.scale);
        CharacterModel shown(nullptr, archer, nullptr);
        EXPECT_FLOAT_EQ(shown.baseScale,
                        CharacterModel::kModelUnitScale * c.scale * archer->getScaleFactor1());
        EXPECT_FLOAT_EQ(shown.targetScale(CharacterScaleInputs{}),
                        CharacterModel::targetScaleFor(archer, CharacterScaleInputs{}, CharacterModel::kModelUnitScale) * c.scale);
    }
    definition->setText4(kept);

    // The sample knight's file asks for a quarter more.
    CharacterData* knight = character("knight");
    ASSERT_NE(knight, nullptr);
    CharacterModel knightModel(nullptr, knight, nullptr);
    EXPECT_FLOAT_EQ(knightModel.baseScale, CharacterModel::kModelUnitScale * 1.25f * knight->getScaleFactor1());
}

// A character's model takes its row's first scale factor; a row that leaves it empty draws its model at
// the unit scale (as its bars and flat body do) instead of shrinking it to nothing, and grows from there.
TEST_F(CharacterModelTest, ARowWithoutASizeDrawsItsModelAtTheUnitScale) {
    CharacterData* archer = character("archer");
    CharacterData* tower = character("tower");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(tower->getScaleFactor1(), 0.0f) << "the sample's tower has no size of its own";
    const float unit = CharacterModel::kModelUnitScale;
    const struct {
        const char* what;
        const CharacterData* row;
        float size;
    } cases[] = {
        {"the archer's 400 %", archer, archer->getScaleFactor1()},
        {"the tower's empty size", tower, 1.0f},
        {"no row", nullptr, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(CharacterModel::battleRowScale(c.row), c.size);
        const float growth = c.row != nullptr ? (c.row->getGrowthFlag() ? 0.3f : 0.7f) : 0.0f; // colour index 2
        EXPECT_NEAR(CharacterModel::targetScaleFor(c.row, {false, 0, 2}, unit), c.row != nullptr ? unit * (c.size + growth) : unit,
                    1e-3f);
        if (c.row == nullptr) continue;
        CharacterModel model(nullptr, c.row, archer->getDefaultAppearance());
        ASSERT_NE(model.model(), nullptr);
        EXPECT_FLOAT_EQ(model.baseScale, unit * model.model()->itemScale * c.size);
        EXPECT_FLOAT_EQ(model.scale, model.baseScale) << "a model outside a battle starts at its own size";
    }
}

TEST(ModelAssembly, ModelTextsSplitIntoFileAndGroups) {
    struct Case {
        const char* modelText;
        const char* file;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"models/a.qlm", "models/a.qlm", {}},
        {":models/a.qlm", ":models/a.qlm", {}}, // a separator at position 0 counts as absent
        {"models/a.qlm:body", "models/a.qlm", {"body"}},
        {"models/a.qlm:body,hat,,cape", "models/a.qlm", {"body", "hat", "cape"}},
        {"models/a.qlm:", "models/a.qlm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelText);
        const ModelText parsed = parseModelText(String(c.modelText));
        EXPECT_EQ(std::string(parsed.file.view()), c.file);
        std::vector<std::string> groups;
        for (const String& g : parsed.groups) groups.emplace_back(g.view());
        EXPECT_EQ(groups, c.groups);
    }
}

TEST(ModelAssembly, VariantAndLevelPartsAreChosenByTheirMarkers) {
    const auto make = [](std::vector<const char*> names) {
        std::vector<AssembledPart> parts(names.size());
        for (size_t i = 0; i < names.size(); ++i) parts[i].name = String(names[i]);
        return parts;
    };
    const auto shown = [](const std::vector<AssembledPart>& parts) {
        std::string out;
        for (const AssembledPart& p : parts) out += p.visible ? '1' : '0';
        return out;
    };
    struct Case {
        uint32_t seed;
        const char* expected;
    };
    // Three variant parts and one plain part: part n is shown when (seed + n) mod 3 = 0.
    for (const Case& c : {Case{7, "0011"}, Case{0, "1010"}, Case{1, "0011"}, Case{2, "0110"}, Case{0xFFFFFFFFu, "1010"}}) {
        auto parts = make({"hat_variant", "cap_variant", "body", "helm_variant"});
        selectPartVariants(parts, c.seed);
        EXPECT_EQ(shown(parts), c.expected) << c.seed;
    }
    auto levels = make({"arm_level0", "arm_level1", "arm_level", "body"});
    showLevelParts(levels, '0');
    EXPECT_EQ(shown(levels), "1011");
    auto none = make({"body", "arm"});
    selectPartVariants(none, 5);
    EXPECT_EQ(shown(none), "11");
}

// Only the first variant's texture can be found here.
std::shared_ptr<GpuTexture> firstVariantTextureOnly(const String& path) {
    static const std::shared_ptr<GpuTexture> texture = [] {
        TextureDesc desc;
        desc.width = 4;
        desc.height = 4;
        return std::make_shared<GpuTexture>(desc);
    }();
    return path == String(model_assembly::kVariantTextures[0]) ? texture : nullptr;
}

TEST_F(CharacterModelTest, ATextureVariantGivesEveryMeshAFreshDescriptionAndTheVariantsTextureWhenFound) {
    CharacterData* knight = character("knight");
    ASSERT_NE(knight, nullptr);
    setVariantTextureSource(&firstVariantTextureOnly);
    // The knight's preview draws with copies of its material set's entries (base texture textures/hero.png).
    ModelPreview preview(knight, knight->getDefaultAppearance(), false, 0, String());
    AssembledModel& model = *preview.model;
    size_t meshes = 0;
    for (const AssembledPart& part : model.parts) meshes += part.meshDescs.size();
    ASSERT_GT(meshes, 0u);
    ASSERT_NE(model.parts[0].meshDescs[0], nullptr);
    const String ownTexture = model.parts[0].meshDescs[0]->texture(0);
    ASSERT_FALSE(ownTexture.isEmpty());
    ASSERT_NE(ownTexture, String(model_assembly::kVariantTextures[0]));
    struct Case {
        int variant;
        const String expectedTexture;
        bool textured;
    };
    const String variantTexture(model_assembly::kVariantTextures[0]);
    // Variant 2's texture is not found: the copy keeps what it copied; 0 and 6 only refresh.
    const Case cases[] = {{2, ownTexture, false}, {1, variantTexture, true}, {0, variantTexture, false},
                          {6, variantTexture, false}, {2, variantTexture, false}, {1, variantTexture, true}};
    for (const Case& c : cases) {
        const ModelMaterial* before = model.parts[0].meshDescs[0];
        model.partsChanged = false;
        const TextureVariantResult result = applyTextureVariant(c.variant, model);
        EXPECT_EQ(result.refreshed, static_cast<int32_t>(meshes)) << c.variant;
        EXPECT_EQ(result.textured, c.textured ? static_cast<int32_t>(meshes) : 0) << c.variant;
        EXPECT_TRUE(model.partsChanged);
        ASSERT_EQ(model.ownDescs.size(), meshes) << "the earlier copies are replaced, not kept";
        for (const AssembledPart& part : model.parts) {
            for (const ModelMaterial* desc : part.meshDescs) {
                ASSERT_NE(desc, nullptr);
                EXPECT_NE(desc, before);
                EXPECT_TRUE(std::any_of(model.ownDescs.begin(), model.ownDescs.end(),
                                        [desc](const std::unique_ptr<ModelMaterial>& m) { return m.get() == desc; }));
                EXPECT_EQ(desc->name, String("body_skin")) << "a copy of the description it had";
                EXPECT_EQ(desc->texture(0), c.expectedTexture) << c.variant;
                EXPECT_EQ(desc->textureHolders[0].texture != nullptr, c.textured) << c.variant;
            }
        }
    }
    // A mesh without a description of its own copies the material its file names.
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    AssembledModel plain;
    ASSERT_GT(assembleModel(archer->getDefaultAppearance(), &plain, String()), 0);
    ASSERT_EQ(plain.parts[0].meshDescs[0], nullptr);
    const ModelMaterial* fileMaterial = assembledMeshMaterial(plain, plain.parts[0], 0);
    ASSERT_NE(fileMaterial, nullptr);
    applyTextureVariant(2, plain);
    ASSERT_NE(plain.parts[0].meshDescs[0], nullptr);
    EXPECT_NE(plain.parts[0].meshDescs[0], fileMaterial);
    EXPECT_EQ(plain.parts[0].meshDescs[0]->name, fileMaterial->name);
    EXPECT_EQ(plain.parts[0].meshDescs[0]->texture(0), fileMaterial->texture(0));
    setVariantTextureSource(nullptr);
}

std::shared_ptr<GpuTexture> noVariantTexture(const String&) {
    return nullptr;
}

// A character whose appearance names a texture variant (the knight's signature skin: variant 1) is drawn in
// it: every skin piece draws the model's own copy of its mesh's description, in the variant's texture when
// that is found and in the file's texture when not; an appearance without a variant keeps the file's.
TEST_F(CharacterModelTest, AnAppearancesTextureVariantDressesEveryPieceOfTheModel) {
    CharacterData* knight = character("knight");
    ASSERT_NE(knight, nullptr);
    ASSERT_EQ(knight->getDefaultAppearance()->getTextureVariant(), 1);
    const struct {
        const char* what;
        VariantTextureSource source;
        bool textured;
    } cases[] = {{"found", &firstVariantTextureOnly, true}, {"not found", &noVariantTexture, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setVariantTextureSource(c.source);
        CharacterModel model(nullptr, knight, nullptr);
        ASSERT_GT(model.variantMeshes, 0);
        EXPECT_EQ(model.variantTexturedMeshes, c.textured ? model.variantMeshes : 0);
        const AssembledModel& assembled = *model.model();
        ASSERT_FALSE(model.skin().pieces.empty());
        for (const CharacterSkinPiece& piece : model.skin().pieces) {
            ASSERT_NE(piece.material, nullptr);
            const bool own = std::any_of(assembled.ownDescs.begin(), assembled.ownDescs.end(),
                                         [&](const std::unique_ptr<ModelMaterial>& d) { return d.get() == piece.material; });
            EXPECT_TRUE(own) << "the model's own copy, not the file's material";
            EXPECT_EQ(piece.material->texture(0) == String(model_assembly::kVariantTextures[0]), c.textured);
        }
    }
    setVariantTextureSource(nullptr);
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    ASSERT_EQ(archer->getDefaultAppearance()->getTextureVariant(), 0);
    CharacterModel plain(nullptr, archer, nullptr);
    EXPECT_EQ(plain.variantMeshes, 0);
    EXPECT_TRUE(plain.model()->ownDescs.empty());
}

// A level part belongs to every level its name lists after the marker (digits with underscores between
// them); the marked companion parts hide and show together; each call tells how many parts changed.
TEST(ModelAssembly, LevelPartsListTheirLevelsAndMarkedPartsTurnTogether) {
    const auto make = [](std::vector<const char*> names) {
        std::vector<AssembledPart> parts(names.size());
        for (size_t i = 0; i < names.size(); ++i) parts[i].name = String(names[i]);
        return parts;
    };
    const auto shown = [](const std::vector<AssembledPart>& parts) {
        std::string out;
        for (const AssembledPart& p : parts) out += p.visible ? '1' : '0';
        return out;
    };
    const struct {
        char level;
        const char* expected;
        int changed;
    } cases[] = {
        {'1', "11011", 0}, {'2', "01011", 1}, {'3', "01011", 1}, {'4', "00111", 3}, {'9', "00011", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The third lists level 4 only (its list ends at the letter); the last two: the marker without
        // digits, and a plain part.
        auto parts = make({"arm_level1", "cape_level1_2_3", "gem_level4x3", "arm_level_x", "body"});
        parts[2].visible = false;
        EXPECT_EQ(showLevelParts(parts, c.level), c.changed);
        EXPECT_EQ(shown(parts), c.expected);
    }
    EXPECT_TRUE(hasLevelParts(make({"body", "arm_level2"})));
    EXPECT_FALSE(hasLevelParts(make({"body", "arm"})));

    auto companion = make({"back_quiver", "body", "quiver_strap_quiver"});
    EXPECT_EQ(showMarkedParts(companion, "_quiver", false), 2);
    EXPECT_EQ(shown(companion), "010");
    EXPECT_EQ(showMarkedParts(companion, "_quiver", false), 0) << "already hidden";
    EXPECT_EQ(showMarkedParts(companion, "_quiver", true), 2);
    EXPECT_EQ(shown(companion), "111");
}

TEST_F(CharacterModelTest, EffectNodeNamesEndOnRowsThatContainThemselves) {
    Table07Data* effect = findInTable7(String("spawn_glow"), nullptr);
    ASSERT_NE(effect, nullptr);
    std::vector<String> names;
    collectEffectNodeNames(names, effect);
    collectEffectNodeNames(names, effect); // a second pass adds nothing
    std::set<std::string> distinct;
    for (const String& n : names) distinct.insert(std::string(n.view()));
    EXPECT_EQ(distinct.size(), names.size());
    std::vector<String> empty;
    collectEffectNodeNames(empty, nullptr);
    EXPECT_TRUE(empty.empty());
    // The kept names always start with the ten pose nodes, then the body turn pair of an unstepped row.
    const std::vector<String> kept = keptNodeNames(character("archer"), character("archer")->getDefaultAppearance());
    ASSERT_GE(kept.size(), 12u);
    EXPECT_EQ(std::string(kept[0].view()), model_assembly::kPoseNodeNames[0]);
    EXPECT_EQ(std::string(kept[10].view()), model_assembly::kBodyTiltNode);
    EXPECT_EQ(std::string(kept[11].view()), model_assembly::kBodyTurnNode);
}

TEST_F(CharacterModelTest, PoseJobsFinishWithinTheirBoundEveryFrame) {
    CharacterData* archer = character("archer");
    CharacterData* knight = character("knight");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    const int before = CharacterModel::liveModels();
    std::vector<std::unique_ptr<CharacterModel>> models;
    models.push_back(std::make_unique<CharacterModel>(nullptr, archer, nullptr));
    models.push_back(std::make_unique<CharacterModel>(nullptr, knight, nullptr));
    EXPECT_EQ(CharacterModel::liveModels(), before + 2);
    const int64_t queued = CharacterModel::poseJobsQueued();
    const int64_t joined = CharacterModel::poseJobsJoined();
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 20; ++frame) {
        for (auto& model : models) {
            model->motion.aimYaw = static_cast<float>(frame * 10);
            model->updateMotion(0.05f);
        }
        EXPECT_EQ(CharacterModel::finishAllCharacterModelPoses(), 2) << frame;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(20 * CharacterModel::kPoseWaitMilliseconds));
    EXPECT_EQ(CharacterModel::poseJobsQueued() - queued, 40);
    EXPECT_EQ(CharacterModel::poseJobsJoined() - joined, 40);
    for (auto& model : models) {
        EXPECT_EQ(model->latePoses, 0);
        EXPECT_GT(model->posedParts, 0);
        // The idle layer plays.
        const AnimationLayer* idle = model->mixer()->findLayer(0);
        ASSERT_NE(idle, nullptr);
        EXPECT_GT(idle->weight, 0.0f);
    }
    // A model released with its job still queued joins it first.
    models[0]->updateMotion(0.05f);
    models.clear();
    EXPECT_EQ(CharacterModel::liveModels(), before);
    EXPECT_EQ(CharacterModel::finishAllCharacterModelPoses(), 0);
}

TEST_F(CharacterModelTest, AttachmentPointsAreTheSkeletonsNamedNodes) {
    CharacterModel model(nullptr, character("archer"), nullptr);
    ASSERT_NE(model.model()->skeleton, nullptr);
    ASSERT_GT(model.model()->skeleton->nodeCount(), 0);
    const String first = model.model()->skeleton->nodes.front().name;
    float x = 9, y = 9, z = 9, s = 0;
    EXPECT_TRUE(model.findAttachmentPoint(first, Matrix4::identity(), x, y, z, s));
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
    EXPECT_GT(s, 0.0f);
    float u = 9, v = 9, w = 9, t = 9;
    EXPECT_FALSE(model.findAttachmentPoint(String("no_such_node"), Matrix4::identity(), u, v, w, t));
    EXPECT_EQ(u, 9.0f);
    EXPECT_EQ(t, 9.0f);
}

TEST_F(CharacterModelTest, GaugeSpinAndGlowFollowTheGauge) {
    CharacterModel model(nullptr, character("archer"), nullptr);
    model.motion.gaugeKind = 1;
    model.motion.gaugeNeeded = 100;
    model.motion.gaugeCurrent = 100;
    model.evaluatePose(0.1f);
    EXPECT_NEAR(model.spinAngle, 220.0f, 1e-3f);
    model.evaluatePose(0.1f);
    EXPECT_NEAR(model.spinAngle, 80.0f, 1e-3f); // 440 mod 360
    EXPECT_EQ(model.glowTint & 0xFF000000u, 0xFF000000u);
    model.motion.gaugeCurrent = 50;
    model.evaluatePose(0.1f);
    EXPECT_FLOAT_EQ(model.spinAngle, 0.0f); // not full: snaps back
    // A gauge that needs nothing, and frame times that are no times, change nothing unsound.
    model.motion.gaugeNeeded = 0;
    model.motion.gaugeCurrent = 0;
    for (const float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f}) {
        model.evaluatePose(dt);
        EXPECT_TRUE(std::isfinite(model.spinAngle)) << dt;
        EXPECT_LT(model.spinAngle, 360.0f) << dt;
    }
}

TEST_F(CharacterModelTest, TargetScaleFollowsChargeCompanionAndGrowth) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const float unit = CharacterModel::kModelUnitScale;
    const float first = archer->getScaleFactor1();
    struct Case {
        CharacterScaleInputs object;
        float expected;
    };
    const Case cases[] = {
        {{false, 0, 0}, unit * first},
        {{true, 0, 0}, 0.75f * unit * first},
        {{false, 0, 2}, unit * (first + 0.7f)}, // growth step 0.35 without the growth flag
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CharacterModel::targetScaleFor(archer, c.object, unit), c.expected, 1e-4f);
    }
    EXPECT_FLOAT_EQ(CharacterModel::targetScaleFor(nullptr, {}, unit), unit);
}

TEST(CharacterModelClip, ClipTextureSizes) {
    struct Case {
        float pixelScale;
        bool freeSize;
        bool hasClip;
        int expected;
    };
    const Case cases[] = {
        {2.0f, false, true, 64}, {1.0f, false, true, 32}, {3.0f, false, true, 64}, {3.0f, true, true, 128},
        {1.5f, true, true, 96},  {0.0f, false, true, 2},  {2.0f, false, false, 4},  {std::numeric_limits<float>::quiet_NaN(), true, true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterModel::clipTextureSize(c.pixelScale, c.freeSize, c.hasClip), c.expected)
            << c.pixelScale << " " << c.freeSize;
    }
}


// The client's preview maker installed and an anchor of 40 x 30 in a parent, as a popup's clip gives;
// the maker before is put back as the test ends.
struct HomePreviewAnchor {
    HomePreviewAnchor() : before(ModelPreviewHolder::previewModelMaker()) {
        installHomePreviewModels();
        ShapeItem box;
        box.rect = {0, 0, 40, 30};
        anchor.setItems({box});
        parent.addChild(&anchor);
    }
    ~HomePreviewAnchor() {
        ModelPreviewHolder::setPreviewModelMaker(before);
        parent.removeAllChildren();
    }
    ModelPreviewHolder::ModelMaker before;
    Sprite parent;
    Shape anchor;
};

// The home's previews (the preview holder's, which a popup shows in its clip) keep their row's model as a
// ModelPreview once the client has installed the maker: the appearance assembled, the default ids bound.
TEST_F(CharacterModelTest, TheHomePreviewHolderKeepsAModelPreviewOfItsRow) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table29Data* look = archer->getDefaultAppearance();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(makeHomePreviewModel(nullptr), nullptr);
    HomePreviewAnchor shown;
    Shape& anchor = shown.anchor;
    ModelPreviewHolder& holder = ModelPreviewHolder::instance();
    const int32_t id = holder.showPreview(&anchor, look);
    ASSERT_NE(id, 0);
    const auto* preview = dynamic_cast<const ModelPreview*>(holder.findModel(id));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->appearanceRow, look);
    ASSERT_NE(preview->model, nullptr);
    EXPECT_FALSE(preview->model->parts.empty());
    ASSERT_NE(preview->mixer, nullptr);
    EXPECT_GT(preview->mixer->getLayerCount(), 0u); // bound to the default ids
    EXPECT_TRUE(holder.dropPreview(id));
    EXPECT_EQ(holder.findModel(id), nullptr);
}

// The theme reward popup's preview (the one the home shows) wears its appearance's textures: every mesh's
// first texture becomes the row's TextureA, a mesh's second (where it has one) the row's TextureB, both
// files of the shipped content.
TEST_F(CharacterModelTest, TheThemeRewardPreviewWearsItsAppearancesTextures) {
    const Table29Data* row = findInTable29(String(theme_reward::kPreviewModelRow), nullptr);
    ASSERT_NE(row, nullptr);
    const std::string first(textureAOf(row).view());
    const std::string second(textureBOf(row).view());
    for (const std::string& name : {first, second}) {
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(sourcePath("content/" + name))) << name;
    }
    HomePreviewAnchor shown;
    Shape& anchor = shown.anchor;
    ModelPreviewHolder& holder = ModelPreviewHolder::instance();
    const int32_t id = holder.showPreview(&anchor, row);
    ASSERT_NE(id, 0);
    const auto* preview = dynamic_cast<const ModelPreview*>(holder.findModel(id));
    ASSERT_NE(preview, nullptr);
    AssembledModel own;
    ASSERT_GT(assembleModel(row, &own, String()), 0);
    ASSERT_EQ(preview->model->parts.size(), own.parts.size());
    int32_t meshes = 0;
    int32_t changed = 0; // meshes whose own first texture is another file
    for (size_t p = 0; p < own.parts.size(); ++p) {
        for (size_t m = 0; m < own.parts[p].meshNames.size(); ++m) {
            const ModelMaterial* source = assembledMeshMaterial(own, own.parts[p], m);
            if (source == nullptr || source->texture(0).isEmpty()) continue;
            ASSERT_LT(m, preview->model->parts[p].meshDescs.size());
            const ModelMaterial* desc = preview->model->parts[p].meshDescs[m];
            ASSERT_NE(desc, nullptr);
            SCOPED_TRACE(std::string(source->texture(0).view()));
            EXPECT_EQ(std::string(desc->texture(0).view()), first);
            EXPECT_EQ(std::string(desc->texture(1).view()), source->texture(1).isEmpty() ? "" : second);
            const std::string ownFirst(source->texture(0).view());
            changed += ownFirst.compare(0, first.size(), first) != 0 ? 1 : 0;
            ++meshes;
        }
    }
    EXPECT_GT(meshes, 0);
    EXPECT_GT(changed, 0) << "the preview looks other than the models on their own";
    EXPECT_TRUE(holder.dropPreview(id));
}

TEST_F(CharacterModelTest, APreviewBindsOnlyTheFirstFourteenIdsAndSizesItsClipTexture) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table29Data* look = archer->getDefaultAppearance();
    ASSERT_NE(look, nullptr);
    {
        ModelPreview preview(archer, look, true, 0, String());
        ASSERT_NE(preview.mixer, nullptr);
        // anim01 and anim02 are filled; id 19's stand-in belongs to the battle view's table, not here.
        std::set<int32_t> ids;
        for (size_t i = 0; i < preview.mixer->getLayerCount(); ++i) ids.insert(preview.mixer->getLayer(i)->id);
        EXPECT_EQ(ids, (std::set<int32_t>{1, 2}));
        EXPECT_EQ(preview.mixer->currentAnimationId, -1);
        EXPECT_EQ(preview.mixer->queuedFadeTime, -1.0f);
        EXPECT_EQ(preview.clipTarget->width, 512);
        ASSERT_NE(preview.counter, nullptr);
        EXPECT_EQ(*preview.counter, 0);
        EXPECT_FALSE(preview.model->parts.empty());
        Table24Data* attack = findInTable24(String("attack"), nullptr);
        EXPECT_NE(preview.addAnimation(30, attack, nullptr, nullptr), nullptr);
        EXPECT_EQ(preview.addAnimation(31, nullptr, nullptr, nullptr), nullptr);
    }
    {
        // An added layer loads its animation with the preview's suffix, as the model and materials do.
        const struct {
            const char* suffix;
        } cases[] = {{""}, {"_hd"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.suffix);
            ModelPreview preview(archer, look, false, 0, String(c.suffix));
            ASSERT_NE(preview.model, nullptr);
            const auto* layer = dynamic_cast<const RowAnimationLayer*>(
                preview.addAnimation(30, findInTable24(String("attack"), nullptr), nullptr, nullptr));
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->pathSuffix(), String(c.suffix));
        }
    }
    ModelPreview bare(archer, look, false, 2, String());
    EXPECT_EQ(bare.mixer->getLayerCount(), 0u);
    EXPECT_FALSE(bare.materialOption);
    EXPECT_TRUE(ModelPreview::materialOptionFor(1, look));
    EXPECT_FALSE(ModelPreview::materialOptionFor(7, look));
    EXPECT_TRUE(ModelPreview::materialOptionFor(1, nullptr));
    EXPECT_FALSE(ModelPreview::materialOptionFor(0, nullptr));
    // Without the free-size option the side is 512 whatever the pixel scale; with it 256 x scale, even.
    struct Case {
        bool freeSize;
        float scale;
        int side;
    };
    for (const Case& c : {Case{false, 3.0f, 512}, Case{false, 0.1f, 512}, Case{true, 1.0f, 256}, Case{true, 1.5f, 384},
                          Case{true, 1.33f, 340}, Case{true, std::numeric_limits<float>::quiet_NaN(), 2}}) {
        EXPECT_EQ(ModelPreview::clipSide(c.freeSize, c.scale), c.side) << c.freeSize << " " << c.scale;
    }
}

TEST_F(CharacterModelTest, APreviewCopiesItsMaterialsFromTheAppearancesMaterialSet) {
    // The knight's appearance names models/character.qlm as its material set: every mesh of the preview
    // draws with a copy of the set's material of its name; the archer's names none.
    CharacterData* knight = character("knight");
    CharacterData* archer = character("archer");
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_EQ(knight->getDefaultAppearance()->getMaterialFile(), String("models/character.qlm"));
    ModelPreview preview(knight, knight->getDefaultAppearance(), false, 0, String());
    ASSERT_FALSE(preview.materials.empty());
    EXPECT_FALSE(preview.clipTextureUsed);
    size_t installed = 0;
    for (const AssembledPart& part : preview.model->parts) {
        for (const ModelMaterial* desc : part.meshDescs) {
            if (desc == nullptr) continue;
            ++installed;
            const bool owned = std::any_of(preview.materials.begin(), preview.materials.end(),
                                           [desc](const std::unique_ptr<ModelMaterial>& m) { return m.get() == desc; });
            EXPECT_TRUE(owned);
            EXPECT_EQ(desc->name, String("body_skin"));
        }
    }
    EXPECT_EQ(installed, preview.materials.size());
    EXPECT_FALSE(ModelPreview::usesClipTexture(*preview.model, nullptr));

    // The archer's appearance names no material set: each mesh still draws with a copy of its own
    // description, so the chosen material option and the suffix apply to it.
    ASSERT_TRUE(archer->getDefaultAppearance()->getMaterialFile().isEmpty());
    AssembledModel own;
    ASSERT_GT(assembleModel(archer->getDefaultAppearance(), &own, String()), 0);
    const struct {
        int choice;
        const char* suffix;
        bool option;
    } cases[] = {{1, "_hd", true}, {2, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        ModelPreview plain(archer, archer->getDefaultAppearance(), false, c.choice, String(c.suffix));
        ASSERT_EQ(plain.model->parts.size(), own.parts.size());
        size_t copied = 0;
        for (size_t p = 0; p < own.parts.size(); ++p) {
            for (size_t m = 0; m < own.parts[p].meshNames.size(); ++m) {
                const ModelMaterial* source = assembledMeshMaterial(own, own.parts[p], m);
                if (source == nullptr) continue;
                ASSERT_LT(m, plain.model->parts[p].meshDescs.size());
                const ModelMaterial* desc = plain.model->parts[p].meshDescs[m];
                ASSERT_NE(desc, nullptr);
                EXPECT_NE(desc, source) << "a copy of the preview's own";
                EXPECT_EQ((desc->options & 4u) != 0, c.option);
                if (!source->texture(0).isEmpty()) EXPECT_EQ(desc->texture(0), source->texture(0) + String(c.suffix));
                ++copied;
            }
        }
        EXPECT_GT(copied, 0u);
        EXPECT_EQ(plain.materials.size(), copied);
        EXPECT_FALSE(plain.clipTextureUsed);
    }
}

// A preview loads the clip of each bound clip row and places it on its clip texture: scaled by the side
// / 512, moved down by the side. The archer's clip01 (the badge) serves ids 1, 12 and 13 of the fourteen;
// a row that names no clip binds none.
TEST_F(CharacterModelTest, APreviewLoadsItsBoundClipsOntoItsClipTexture) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const struct {
        bool freeSize;
        float pixelScale;
        float scale;
        float down;
    } cases[] = {{false, 1.0f, 1.0f, 512.0f}, {true, 0.5f, 0.25f, 128.0f}};
    Stage* const previousStage = mainStage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeSize);
        // The display's pixel scale between frames: the main stage's.
        Stage stage;
        stage.setScale(c.pixelScale);
        setMainStage(&stage);
        CharacterModel::setFreeSizeClipTextures(c.freeSize);
        ModelPreview preview(archer, archer->getDefaultAppearance(), true, 0, String());
        setMainStage(previousStage);
        std::vector<int32_t> ids;
        for (const ModelPreview::ClipBinding& binding : preview.clipBindings) {
            ids.push_back(binding.id);
            ASSERT_NE(binding.clip, nullptr);
            EXPECT_FLOAT_EQ(binding.clip->getMatrix().a, c.scale);
            EXPECT_FLOAT_EQ(binding.clip->getMatrix().d, c.scale);
            EXPECT_FLOAT_EQ(binding.clip->getMatrix().ty, c.down);
        }
        EXPECT_EQ(ids, (std::vector<int32_t>{1, 12, 13}));
        EXPECT_NE(preview.clipBindings[0].clip.get(), preview.clipBindings[1].clip.get()) << "a clip of each binding";
        preview.addAnimation(40, nullptr, nullptr, nullptr);
        EXPECT_EQ(preview.clipBindings.size(), 3u);
    }
    CharacterModel::setFreeSizeClipTextures(false);
}

// An animated view's layers are made from their rows as a preview's are: the attack (anim02, id 2: Time1
// 100, Flag1 set) fades in over 0.1 s and loops, the idle (id 1, no flag) plays once and holds its end;
// a row given an automatic fade-out hands the follow-up over at once instead of queueing it.
TEST_F(CharacterModelTest, AnAnimatedViewsLayersFollowTheirRowsFadesAndLoopFlag) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table24Data* attack = findInTable24(String("attack"), nullptr);
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->time1, 100);
    ASSERT_TRUE(attack->flag1);
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.0625f, true);
    AnimationLayer* strike = view.mixer()->findLayer(2);
    AnimationLayer* idle = view.mixer()->findLayer(1);
    ASSERT_NE(dynamic_cast<RowAnimationLayer*>(strike), nullptr);
    ASSERT_NE(dynamic_cast<RowAnimationLayer*>(idle), nullptr);
    EXPECT_NEAR(strike->fadeInSeconds, 0.1f, 1e-6f);

    // Played on by one and a half of its lengths: the looping attack is back in its middle, the idle at its end.
    const struct {
        int32_t id;
        float frame;
    } played[] = {{2, 31.0f + 45.0f - 30.0f}, {1, 30.0f}};
    for (const auto& c : played) {
        SCOPED_TRACE(c.id);
        view.playAnimation(c.id, 1.5f);
        EXPECT_NEAR(view.mixer()->findLayer(c.id)->currentFrame, c.frame, 0.01f);
    }

    // Faded in on top of the idle over its own 0.1 s: half way after 0.05 s, the idle still the current one.
    view.playAnimation(1, 0.0f);
    ASSERT_TRUE(view.fadeInAnimation(2));
    view.update(0.05f);
    ASSERT_TRUE(view.finishPose());
    EXPECT_NEAR(strike->weight, 0.5f, 1e-3f);
    EXPECT_EQ(view.currentAnimation(), 1);
    view.update(0.05f);
    ASSERT_TRUE(view.finishPose());
    EXPECT_FLOAT_EQ(strike->weight, 1.0f);

    // The row changed (a reloaded table): with an automatic fade-out the follow-up is current at once.
    const int32_t keptTime3 = attack->time3;
    const struct {
        int32_t autoFadeMs;
        int32_t current;
        int32_t queued;
    } follow[] = {{300, 1, -1}, {0, 2, 1}};
    for (const auto& c : follow) {
        SCOPED_TRACE(c.autoFadeMs);
        attack->time3 = c.autoFadeMs;
        attack->notifyListeners();
        EXPECT_NEAR(strike->autoFadeOutSeconds, c.autoFadeMs * 0.001f, 1e-6f);
        ASSERT_TRUE(view.setAnimation(2, -1, false, 0.0f));
        ASSERT_TRUE(view.setAnimation(2, 1, false, 0.0f));
        EXPECT_EQ(view.currentAnimation(), c.current);
        EXPECT_EQ(view.mixer()->queuedAnimationId, c.queued);
    }
    attack->time3 = keptTime3;
    attack->notifyListeners();
}

// Assembly leaves the model posed at its file's start frame, not in the bind pose its skeleton is built in:
// with the file's start moved to the middle of its swing (frame 15) every node holds the file's pose there.
TEST_F(CharacterModelTest, AnAssembledModelIsPosedAtItsFilesStartFrame) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    AssembledModel first;
    ASSERT_GT(assembleModel(archer->getDefaultAppearance(), &first, String()), 0);
    ASSERT_NE(first.resource, nullptr);
    ModelResource& resource = *first.resource;
    const AnimationRange kept = resource.animationRange();
    AnimationRange moved = kept;
    moved.startFrame = 15.0f;
    resource.setAnimationRange(moved);
    AssembledModel model;
    ASSERT_GT(assembleModel(archer->getDefaultAppearance(), &model, String()), 0);
    resource.setAnimationRange(kept);
    ASSERT_NE(model.skeleton, nullptr);
    ASSERT_GT(model.skeleton->nodeCount(), 0);
    AnimationLayer probe(model.skeleton.get(), &resource, -1, 15.0f, model.endFrame);
    probe.rewind();
    int moves = 0;
    for (size_t i = 0; i < model.skeleton->nodes.size(); ++i) {
        const SkeletonNode& node = model.skeleton->nodes[i];
        const TransformTRS expected = probe.skeletonPose(i);
        EXPECT_NEAR(node.transform.translation.x, expected.translation.x, 1e-4f) << node.name.c_str();
        EXPECT_NEAR(node.transform.translation.y, expected.translation.y, 1e-4f) << node.name.c_str();
        EXPECT_NEAR(node.transform.translation.z, expected.translation.z, 1e-4f) << node.name.c_str();
        EXPECT_NEAR(node.transform.rotation.w, expected.rotation.w, 1e-4f) << node.name.c_str();
        const Vector3 d = node.transform.translation - node.bindTransform.translation;
        if (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) > 1e-3f ||
            std::fabs(node.transform.rotation.w - node.bindTransform.rotation.w) > 1e-4f) {
            ++moves;
        }
    }
    EXPECT_GT(moves, 0) << "frame 15 is not the bind pose";
    EXPECT_TRUE(model.parts.front().posedBounds.isValid());
    AssembledModel bare;
    EXPECT_EQ(poseAtStartFrame(bare), 0);
}

TEST_F(CharacterModelTest, AnAnimatedViewBindsTheDefaultIdsWithTheirStandIns) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    const int before = AnimatedModelView::liveViews();
    {
        AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.0625f, true);
        EXPECT_EQ(AnimatedModelView::liveViews(), before + 1);
        ASSERT_NE(view.mixer(), nullptr);
        // anim01, anim02 and anim20 are the filled columns the view binds: ids 1, 2 and 20, and id 19 whose
        // empty anim19 falls back to anim02.
        std::set<int32_t> ids;
        for (size_t i = 0; i < view.mixer()->getLayerCount(); ++i) ids.insert(view.mixer()->getLayer(i)->id);
        EXPECT_EQ(ids, (std::set<int32_t>{1, 2, 19, 20}));
        // The idle, id 1, is the current animation from the start, before the owner picks one.
        EXPECT_EQ(view.currentAnimation(), 1);
        // Every default id has its clip binding, in the table's order.
        EXPECT_EQ(view.clipBindings.size(), 22u);
        view.setAnimation(2, 1, false, 0.0f);
        EXPECT_EQ(view.currentAnimation(), 2);
        EXPECT_EQ(view.mixer()->queuedAnimationId, 1);
        view.setAnimation(2, -1, false, 0.0f);
        EXPECT_EQ(view.mixer()->queuedAnimationId, -1);
        EXPECT_FALSE(view.fadeInAnimation(40));
        EXPECT_TRUE(view.fadeInAnimation(19));
        view.scaleKind = 1;
        view.applyScale(true);
        EXPECT_FLOAT_EQ(view.nodeScale(), archer->getScaleFactor1() > 0 ? archer->getScaleFactor1() : 1.0f);
        for (int frame = 0; frame < 5; ++frame) view.update(0.05f);
        EXPECT_EQ(AnimatedModelView::finishAllModelViewPoses(), 1);
        float x = 7, y = 7, h = 7, s = 7;
        EXPECT_FALSE(view.resolveEffectPoint(String("no_such_node"), x, y, h, s));
        EXPECT_EQ(x, 7.0f);
        view.update(0.05f); // released with its pose pending
    }
    EXPECT_EQ(AnimatedModelView::liveViews(), before);
}

// The second colour transform of a listed character goes black while animation 5 plays, or animation 4
// past the row's frame; a character that is not listed leaves it alone.
TEST_F(CharacterModelTest, TheSecondColourFollowsAnimationsFourAndFive) {
    CharacterData* mage = character("mage");
    CharacterData* archer = character("archer");
    ASSERT_NE(mage, nullptr);
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    struct Case {
        int32_t id;
        float weight;
        float frame;
        uint8_t multiplier;
    };
    const Case cases[] = {{5, 0.5f, 0.0f, 0}, {4, 1.0f, 40.0f, 0}, {4, 1.0f, 20.0f, 255}, {4, 0.0f, 40.0f, 255},
                          {3, 1.0f, 40.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AnimatedModelView view(&effects, nullptr, mage, mage->getDefaultAppearance(), 2, String(), nullptr, 0.0625f, true);
        ASSERT_NE(view.mixer(), nullptr);
        ASSERT_GE(view.mixer()->getLayerCount(), 1u);
        for (size_t i = 0; i < view.mixer()->getLayerCount(); ++i) view.mixer()->getLayer(i)->weight = 0.0f;
        AnimationLayer* layer = view.mixer()->getLayer(0);
        layer->id = c.id;
        layer->weight = c.weight;
        layer->currentFrame = c.frame;
        ColorTransform colour;
        colour.setMultiplyRgb(0.5f, 0.5f, 0.5f);
        view.secondColour = &colour;
        view.update(0.0f);
        EXPECT_EQ(colour.multiplyRed, c.multiplier);
        EXPECT_EQ(colour.multiplyBlue, c.multiplier);
        EXPECT_EQ(colour.multiplyAlpha, 255);
        AnimatedModelView::finishAllModelViewPoses();
    }
    AnimatedModelView other(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.0625f, true);
    EXPECT_EQ(other.secondColourMultiplier(), -1.0f);
    ColorTransform untouched;
    untouched.setMultiplyRgb(0.5f, 0.5f, 0.5f);
    other.secondColour = &untouched;
    other.update(0.0f);
    EXPECT_EQ(untouched.multiplyRed, 127);
    AnimatedModelView::finishAllModelViewPoses();
}

// applyScale with effects rescales what the view started and still runs; without them, or for a kind
// without a scale, the effects keep theirs; an effect that went is passed over.
TEST_F(CharacterModelTest, AnAnimatedViewsEffectsTakeItsScale) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table07Data* spark = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spark, nullptr);
    const float factor = archer->displayScaleOfKind(1);
    ASSERT_NE(factor, 1.0f);
    const struct {
        const char* what;
        int32_t scaleKind;
        bool withEffects;
        float nodeScale;
        float effectScale;
    } cases[] = {
        {"scaled with its effects", 1, true, factor, factor},
        {"scaled without them", 1, false, factor, 1.0f},
        {"no scale kind: nothing at all", 0, true, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BattleEffectList effects;
        AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 3, String(), nullptr, 0.0625f, false);
        view.addAnimation(40, idle, nullptr, spark);
        ASSERT_TRUE(view.setAnimation(40, -1, true, 0.0f));
        ASSERT_EQ(view.activeEffectIds.size(), 1u);
        const BattleEffect* effect = effects.find(view.activeEffectIds.front());
        ASSERT_NE(effect, nullptr);
        EXPECT_FLOAT_EQ(effect->scale(), 1.0f); // started at the node's scale
        view.scaleKind = c.scaleKind;
        view.applyScale(c.withEffects);
        EXPECT_FLOAT_EQ(view.nodeScale(), c.nodeScale);
        EXPECT_FLOAT_EQ(effect->scale(), c.effectScale);
    }
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 3, String(), nullptr, 0.0625f, false);
    view.addAnimation(40, idle, nullptr, spark);
    ASSERT_TRUE(view.setAnimation(40, -1, true, 0.0f));
    effects.remove(view.activeEffectIds.front());
    EXPECT_EQ(view.rescaleActiveEffects(2.0f), 0) << "an effect that went is passed over";
    ASSERT_TRUE(view.setAnimation(40, -1, true, 0.0f));
    EXPECT_EQ(view.rescaleActiveEffects(std::nanf("")), 0);
    EXPECT_FLOAT_EQ(effects.find(view.activeEffectIds.front())->scale(), 1.0f);
    EXPECT_EQ(view.rescaleActiveEffects(2.0f), 1);
    EXPECT_FLOAT_EQ(effects.find(view.activeEffectIds.front())->scale(), 2.0f);
}

// Every part of a view takes the base matrix of its part set-up: 0 scales by 300, 2 scales by 34.4 with the
// y and z axes exchanged, 3 exchanges them alone; any other set-up leaves the assembled matrices.
TEST_F(CharacterModelTest, AnAnimatedViewsPartSetUpGivesEveryPartItsBaseMatrix) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    AssembledModel assembled;
    ASSERT_GT(assembleModel(archer->getDefaultAppearance(), &assembled, String()), 0);
    ASSERT_FALSE(assembled.parts.empty());
    const Vector3 p{1.0f, 2.0f, 3.0f};
    const struct {
        int setup;
        bool own; // the assembled part's matrix stays
        Vector3 expected;
    } cases[] = {
        {0, false, {300.0f, 600.0f, 900.0f}},
        {2, false, {34.4f, 103.2f, -68.8f}},
        {3, false, {1.0f, 3.0f, -2.0f}},
        {1, true, {}},
        {7, true, {}},
    };
    BattleEffectList effects;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), c.setup, String(), nullptr, 0.0625f, false);
        ASSERT_EQ(view.model()->parts.size(), assembled.parts.size());
        for (size_t i = 0; i < assembled.parts.size(); ++i) {
            const Vector3 q = view.model()->parts[i].baseMatrix.transformPoint(p);
            const Vector3 expected = c.own ? assembled.parts[i].baseMatrix.transformPoint(p) : c.expected;
            EXPECT_NEAR(q.x, expected.x, 1e-3f);
            EXPECT_NEAR(q.y, expected.y, 1e-3f);
            EXPECT_NEAR(q.z, expected.z, 1e-3f);
        }
    }
}

// The scale step an owner hands a value: a value above 0 is taken as it is, anything else as 1; the
// running effects follow only when asked; a change within 0.0001 leaves the node as it was.
TEST_F(CharacterModelTest, AnAnimatedViewTakesItsOwnersScaleWithItsEffects) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table07Data* spark = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spark, nullptr);
    const struct {
        const char* what;
        float value;
        bool withEffects;
        float nodeScale;
        float effectScale;
    } cases[] = {
        {"a character's scale, effects along", 137.6f, true, 137.6f, 137.6f},
        {"the node alone", 2.5f, false, 2.5f, 1.0f},
        {"no size: 1, not 0", 0.0f, true, 1.0f, 1.0f},
        {"a negative value: 1", -3.0f, true, 1.0f, 1.0f},
        {"not a number: 1", std::nanf(""), true, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BattleEffectList effects;
        AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 3, String(), nullptr, 0.0625f, false);
        view.addAnimation(40, idle, nullptr, spark);
        view.node->setUniformScale(7.0f);
        ASSERT_TRUE(view.setAnimation(40, -1, true, 0.0f));
        const BattleEffect* effect = effects.find(view.activeEffectIds.front());
        ASSERT_NE(effect, nullptr);
        ASSERT_FLOAT_EQ(effect->scale(), 7.0f); // started at the node's scale
        view.takeScale(c.value, c.withEffects);
        EXPECT_FLOAT_EQ(view.nodeScale(), c.nodeScale);
        EXPECT_FLOAT_EQ(effect->scale(), c.withEffects ? c.effectScale : 7.0f);
    }
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 3, String(), nullptr, 0.0625f, false);
    view.takeScale(2.0f, false);
    view.takeScale(2.00005f, false);
    EXPECT_EQ(view.node->scale.x, 2.0f) << "a change within 0.0001 leaves the node";
    view.takeScale(2.001f, false);
    EXPECT_FLOAT_EQ(view.node->scale.x, 2.001f);
}

// The stand a viewport hangs beside a view follows the view's scale with each update: the row's factor
// once the view is scaled, back to 1 when the view is; a view without one updates alike.
// A view's pose state may outlive it (a carried model shares it, and its job may drop the last reference
// on its own thread): the view's row layers stop following their rows as the view goes, so that nothing
// left on another thread reaches a data row.
TEST_F(CharacterModelTest, AViewsRowLayersLetGoOfTheirRowsAsTheViewGoesEvenWhileItsPoseStateLives) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    auto view = std::make_unique<AnimatedModelView>(&effects, nullptr, archer, archer->getDefaultAppearance(), 2,
                                                    String(), nullptr, 0.0625f, true);
    ASSERT_NE(view->mixer(), nullptr);
    std::vector<const RowAnimationLayer*> rowLayers;
    std::set<const Table24Data*> rows;
    for (const std::unique_ptr<AnimationLayer>& layer : view->mixer()->layers) {
        if (const auto* fromRow = dynamic_cast<const RowAnimationLayer*>(layer.get()); fromRow && fromRow->row()) {
            rowLayers.push_back(fromRow);
            rows.insert(fromRow->row());
        }
    }
    ASSERT_FALSE(rowLayers.empty()) << "the archer's view plays animation rows";
    std::vector<int> listening;
    for (const Table24Data* row : rows) listening.push_back(row->getListenerCount());
    const auto kept = view->poseState();
    view.reset();
    size_t i = 0;
    for (const Table24Data* row : rows) {
        EXPECT_LT(row->getListenerCount(), listening[i++]) << row->getName().c_str();
    }
    for (const RowAnimationLayer* layer : rowLayers) EXPECT_EQ(layer->row(), nullptr);
}

TEST_F(CharacterModelTest, AnAnimatedViewsCompanionTakesTheViewsScaleEachUpdate) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    SceneNode stand;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.0625f, true);
    view.companion = &stand;
    const float factor = archer->displayScaleOfKind(1);
    ASSERT_NE(factor, 1.0f) << "the sample's archer is drawn at another scale";
    view.scaleKind = 1;
    view.applyScale(false);
    EXPECT_FLOAT_EQ(stand.scale.x, 1.0f) << "the stand is scaled by the update, not by applyScale";
    view.update(0.05f);
    EXPECT_FLOAT_EQ(stand.scale.x, factor);
    EXPECT_FLOAT_EQ(stand.scale.y, factor);
    EXPECT_FLOAT_EQ(stand.scale.z, factor);
    view.node->setUniformScale(1.0f);
    view.update(0.05f);
    EXPECT_FLOAT_EQ(stand.scale.x, 1.0f);
    view.companion = nullptr;
    view.node->setUniformScale(2.0f);
    view.update(0.05f);
    EXPECT_FLOAT_EQ(stand.scale.x, 1.0f) << "a stand taken away is left as it was";
    EXPECT_EQ(view.finishPose(), true);
}

// Without a template the view runs the default material set-up: every mesh that has a material draws a
// private copy of the view's own (none shared); each joined pose job refreshes the parts once.
TEST_F(CharacterModelTest, AnAnimatedViewWithoutATemplateDrawsPrivateCopiesAndTakesEveryPose) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String("_gold"), nullptr, 0.25f, true);
    ASSERT_NE(view.model(), nullptr);
    std::set<const ModelMaterial*> drawn;
    int meshes = 0;
    for (const AssembledPart& part : view.model()->parts) {
        for (const ModelMaterial* desc : part.meshDescs) {
            ++meshes;
            if (desc != nullptr) drawn.insert(desc);
        }
    }
    ASSERT_GT(meshes, 0);
    EXPECT_GT(view.ownMaterials(), 0);
    EXPECT_EQ(static_cast<int32_t>(drawn.size()), view.ownMaterials());
    EXPECT_EQ(view.poseRefreshes(), 0);
    EXPECT_TRUE(view.finishPose()); // no job yet: nothing to take
    EXPECT_EQ(view.poseRefreshes(), 0);
    for (int frame = 0; frame < 3; ++frame) view.update(0.05f); // each update joins the last job
    EXPECT_EQ(view.poseRefreshes(), 2);
    EXPECT_TRUE(view.finishPose());
    EXPECT_EQ(view.poseRefreshes(), 3);
}

// A refresh copies each part's posed box, puts its centre in the middle and stamps the frame; a part the
// pose gave no box keeps none. The shown box leaves hidden parts out.
TEST(ModelPartBounds, ARefreshTakesThePosedBoxItsCentreAndTheFrame) {
    AssembledModel model;
    model.parts.resize(3);
    model.parts[0].posedBounds = Box3::fromCorners({-1, 0, 2}, {3, 4, 6});
    model.parts[1].posedBounds = Box3::fromCorners({10, 10, 10}, {12, 12, 12});
    model.parts[1].visible = false;
    model.parts[2].bounds = Box3::fromCorners({0, 0, 0}, {1, 1, 1}); // stale, and the pose gave it none
    EXPECT_EQ(refreshPosedParts(model, 2048), 3);
    const struct {
        size_t part;
        bool valid;
        Vector3 centre;
    } cases[] = {{0, true, {1, 2, 4}}, {1, true, {11, 11, 11}}, {2, false, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const AssembledPart& part = model.parts[c.part];
        EXPECT_EQ(part.bounds.isValid(), c.valid);
        EXPECT_FLOAT_EQ(part.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(part.centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(part.centre.z, c.centre.z);
        EXPECT_EQ(part.frameStamp, 2048u);
    }
    const Box3 shown = shownPartBounds(model);
    EXPECT_FLOAT_EQ(shown.minX, -1.0f);
    EXPECT_FLOAT_EQ(shown.maxX, 3.0f) << "the hidden part is left out";
    model.parts[0].visible = false;
    EXPECT_FALSE(shownPartBounds(model).isValid());
}

// A joined pose refreshes the character's parts from the skinned pieces: each part's box holds its pieces,
// and the draw's culling box is fitted to the shown parts; a bad box leaves the culling box as it was.
TEST_F(CharacterModelTest, AJoinedPoseGivesThePartsTheirPosedBoundsAndTheDrawItsBox) {
    CharacterModel model(nullptr, character("archer"), nullptr);
    ASSERT_NE(model.model(), nullptr);
    EXPECT_EQ(model.partRefreshes, 0);
    model.updateMotion(0.05f);
    model.updateMotion(0.05f);
    ASSERT_TRUE(model.finishPose());
    EXPECT_EQ(model.partRefreshes, 2) << "one refresh a joined pose";
    const AssembledModel& parts = *model.model();
    int boxed = 0;
    for (const CharacterSkinPiece& piece : model.skin().pieces) {
        ASSERT_LT(piece.part, parts.parts.size());
        if (!piece.bounds.isValid()) continue;
        const Box3& box = parts.parts[piece.part].bounds;
        ASSERT_TRUE(box.isValid());
        EXPECT_LE(box.minX, piece.bounds.minX);
        EXPECT_GE(box.maxZ, piece.bounds.maxZ);
        ++boxed;
    }
    ASSERT_GT(boxed, 0);
    const Box3 shown = shownPartBounds(parts);
    ASSERT_TRUE(shown.isValid());
    CharacterModelDraw draw;
    ASSERT_TRUE(draw.fitBounds(shown));
    const Box3 fitted = draw.view().node.localBounds;
    EXPECT_GE(fitted.maxZ, shown.maxZ);
    EXPECT_LE(fitted.minX, shown.minX);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(draw.fitBounds(Box3::empty()));
    EXPECT_FALSE(draw.fitBounds(Box3::fromCorners({0, 0, 0}, {inf, 1, 1})));
    EXPECT_FLOAT_EQ(draw.view().node.localBounds.maxZ, fitted.maxZ) << "kept";
}

// An animated view's joined pose boxes its parts by the posed skeleton.
TEST_F(CharacterModelTest, AnAnimatedViewsJoinedPoseBoxesItsPartsByTheSkeleton) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.25f, true);
    ASSERT_NE(view.model(), nullptr);
    ASSERT_FALSE(view.model()->parts.empty());
    EXPECT_FALSE(view.model()->parts[0].bounds.isValid()) << "no pose joined yet";
    view.update(0.05f);
    ASSERT_TRUE(view.finishPose());
    for (const AssembledPart& part : view.model()->parts) {
        EXPECT_TRUE(part.bounds.isValid()) << part.name.c_str();
        EXPECT_FLOAT_EQ(part.centre.x, (part.bounds.minX + part.bounds.maxX) * 0.5f);
    }
}

TEST_F(CharacterModelTest, AnAnimatedViewLoadsItsBoundClipsAndShowsTheOneItStarts) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.25f, true);
    ASSERT_EQ(view.clipTextureSize, 128);
    // clip01 names the badge: ids 1, 12, 13 and 16 share it, each with a clip of its own placed on the
    // 128-pixel texture; the other ids name no clip.
    std::set<int32_t> withClip;
    for (const AnimatedModelView::ClipBinding& binding : view.clipBindings) {
        if (binding.clip == nullptr) continue;
        withClip.insert(binding.id);
        EXPECT_FLOAT_EQ(binding.clip->getMatrix().a, 0.25f);
        EXPECT_FLOAT_EQ(binding.clip->getMatrix().d, 0.25f);
        EXPECT_FLOAT_EQ(binding.clip->getMatrix().ty, 128.0f);
    }
    EXPECT_EQ(withClip, (std::set<int32_t>{1, 12, 13, 16}));
    const AnimatedModelView::ClipBinding* idle = view.clipBindingOf(1);
    ASSERT_NE(idle, nullptr);
    view.setAnimation(1, -1, false, -1.0f);
    ASSERT_NE(view.clipHolder(), nullptr);
    EXPECT_EQ(view.clipHolder()->getClip(), idle->clip.get());
    ASSERT_NE(view.shownClip(), nullptr);
    EXPECT_EQ(view.shownClip()->getName(), String("signature_badge"));
    EXPECT_EQ(view.clipFrameIndex(), idle->clipFrame);
    // The attack names no clip: the holder shows none (the idle's clip is still the binding's).
    view.setAnimation(2, -1, false, -1.0f);
    EXPECT_EQ(view.clipHolder()->getClip(), nullptr);
    EXPECT_EQ(view.shownClip(), nullptr);
    ASSERT_NE(idle->clip, nullptr);
    // A frozen clip texture draws nothing, whatever the holder shows.
    view.playAnimation(1, 0.0f);
    EXPECT_EQ(view.clipHolder()->getClip(), idle->clip.get());
    view.clipTextureLive = false;
    EXPECT_FALSE(view.renderClipTexture(nullptr, 0.1f));
}

// Each update shows the clip of the animation that weighs most: during a cross-fade from the idle (the
// badge) to the attack (no clip) the badge stays while the idle outweighs the attack, and goes once the
// attack has taken over. A character whose row lacks the spinner flag never turns a spinner.
TEST_F(CharacterModelTest, AnAnimatedViewShowsTheDominantAnimationsClipAndSpinsOnlyFlaggedCharacters) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    ASSERT_FALSE(archer->specialFlag());
    BattleEffectList effects;
    AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.25f, true);
    const AnimatedModelView::ClipBinding* idle = view.clipBindingOf(1);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(idle->clip, nullptr);
    view.setAnimation(1, -1, false, 0.0f);
    for (int frame = 0; frame < 3; ++frame) view.update(0.05f);
    view.finishPose();
    EXPECT_EQ(view.chooseClipBinding(), 0); // the first binding is the idle's
    view.setAnimation(2, -1, false, 0.5f);
    EXPECT_EQ(view.clipHolder()->getClip(), nullptr); // the started animation's clip, shown at once
    view.update(0.05f);
    EXPECT_EQ(view.clipHolder()->getClip(), idle->clip.get()); // the idle still weighs most
    EXPECT_EQ(view.shownClip(), idle->clipRow);
    for (int frame = 0; frame < 20; ++frame) view.update(0.05f);
    EXPECT_EQ(view.clipHolder()->getClip(), nullptr);
    EXPECT_EQ(view.shownClip(), view.clipBindingOf(2)->clipRow);
    // Back to the idle at once: its clip returns, restarted, and stays while nothing outweighs it.
    view.setAnimation(1, -1, false, 0.0f);
    for (int frame = 0; frame < 3; ++frame) view.update(0.05f);
    view.finishPose();
    EXPECT_EQ(view.clipHolder()->getClip(), idle->clip.get());
    EXPECT_EQ(view.spinTime, 0.0f);
}

TEST_F(CharacterModelTest, EffectsOfAnAnimationFollowTheViewAndLetGoOfItWhenItGoes) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table07Data* spark = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spark, nullptr);
    BattleEffectList effects;
    int32_t bound = -1;
    BattleEffect* follower = nullptr;
    {
        AnimatedModelView view(&effects, nullptr, archer, archer->getDefaultAppearance(), 0, String(), nullptr, 0.0625f, false);
        // Without the defaults nothing is bound: an unknown id starts nothing, playing it only sets it.
        view.setAnimation(5, -1, true, 0.0f);
        EXPECT_EQ(effects.count(), 0);
        view.playAnimation(5, 0.0f);
        EXPECT_EQ(view.currentAnimation(), 5);
        view.addAnimation(40, idle, nullptr, spark);
        view.setAnimation(40, -1, true, 0.0f);
        view.setAnimation(40, -1, true, 0.0f);
        // The second start removed the first effect: one runs, anchored to the view at its scale.
        ASSERT_EQ(view.activeEffectIds.size(), 1u);
        EXPECT_EQ(effects.count(), 1);
        bound = view.activeEffectIds.front();
        ASSERT_NE(effects.find(bound), nullptr);
        EXPECT_EQ(effects.find(bound)->anchor(), &view);
        follower = effects.spawnLooping(spark, 0, 0, 0, false, true, &view, BattleEffectList::kFollowMask);
        ASSERT_NE(follower, nullptr);
        ASSERT_TRUE(follower->isLooping());
    }
    // The view went: the looping follower stopped, the bound effect plays on without an anchor.
    ASSERT_NE(effects.find(bound), nullptr);
    EXPECT_EQ(effects.find(bound)->anchor(), nullptr);
    EXPECT_EQ(follower->anchor(), nullptr);
    EXPECT_FALSE(follower->isLooping());
    EXPECT_EQ(effects.count(), 2);
}

// A group asks every member for the state; each takes it only when it has the animation. The archer's
// default view has ids 1, 2 and 19; a view without defaults has only what is added to it.
TEST_F(CharacterModelTest, AModelGroupsStateReachesOnlyTheMembersThatHaveTheAnimation) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table07Data* spark = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spark, nullptr);
    BattleEffectList effects;
    AnimatedModelView bound(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.25f, true);
    AnimatedModelView bare(&effects, nullptr, archer, archer->getDefaultAppearance(), 0, String(), nullptr, 0.0625f, false);
    bare.addAnimation(40, idle, nullptr, spark);
    AnimatedModelGroup group;
    group.members = {&bound, &bare, nullptr};
    EXPECT_EQ(group.current, -1);

    // The default view strikes (2) and is to settle into its idle (1); the bare one has no 2 and keeps 40
    // from its construction's first layer, starting no effect.
    bare.playAnimation(40, 0.0f);
    EXPECT_EQ(group.setState(2, 1, 0.1f), 1);
    EXPECT_EQ(group.current, 2);
    EXPECT_EQ(group.second, 1);
    EXPECT_EQ(bound.currentAnimation(), 2);
    EXPECT_EQ(bound.mixer()->queuedAnimationId, 1);
    EXPECT_EQ(bare.currentAnimation(), 40);
    EXPECT_EQ(effects.count(), 0);
    // The attack names no clip: nothing is shown. The idle's badge comes back with it, at frame 0.
    EXPECT_EQ(bound.shownClip(), nullptr);
    EXPECT_EQ(group.setState(1, -1, 0.0f), 1);
    ASSERT_NE(bound.clipBindingOf(1), nullptr);
    EXPECT_EQ(bound.shownClip(), bound.clipBindingOf(1)->clipRow);
    EXPECT_EQ(bound.mixer()->queuedAnimationId, -1);
    // A follower the model lacks is no follower.
    EXPECT_EQ(group.setState(2, 77, 0.0f), 1);
    EXPECT_EQ(bound.mixer()->queuedAnimationId, -1);

    // 40 exists only on the bare view: its effect starts there, following it; the default view keeps 2.
    EXPECT_EQ(group.setState(40, -1, 0.0f), 1);
    EXPECT_EQ(bound.currentAnimation(), 2);
    EXPECT_EQ(bare.currentAnimation(), 40);
    ASSERT_EQ(bare.activeEffectIds.size(), 1u);
    ASSERT_NE(effects.find(bare.activeEffectIds.front()), nullptr);
    EXPECT_EQ(effects.find(bare.activeEffectIds.front())->anchor(), &bare);
    // A view without a scene's effects changes its animation and starts nothing.
    bare.effects = nullptr;
    EXPECT_EQ(group.setState(40, -1, 0.0f), 1);
    EXPECT_EQ(effects.count(), 1);
    bare.effects = &effects;
    // A state no member has changes nothing but what the group remembers.
    EXPECT_EQ(group.setState(99, -1, 0.0f), 0);
    EXPECT_EQ(group.current, 99);
    EXPECT_EQ(bound.currentAnimation(), 2);
    EXPECT_EQ(bare.currentAnimation(), 40);
}

// A state's follow-up waits for the cycle of a looping animation (blended in as it ends) and leads on at
// once from one that plays once; a follow-up the model lacks is none.
TEST_F(CharacterModelTest, AStatesFollowUpWaitsForALoopAndLeadsOnAtOnceFromAnAnimationThatEnds) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    AnimatedModelView view(nullptr, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.25f, true);
    ASSERT_NE(view.mixer(), nullptr);
    AnimationLayer* strike = view.mixer()->findLayer(2);
    ASSERT_NE(strike, nullptr);
    ASSERT_NE(view.mixer()->findLayer(1), nullptr);
    const struct {
        const char* what;
        bool loops;
        int32_t b;
        int32_t current, queued;
        float queuedFade;
    } cases[] = {
        {"a loop queues the follow-up", true, 1, 2, 1, 0.1f},
        {"a single play hands over at once", false, 1, 1, -1, -1.0f},
        {"a follow-up the model lacks", true, 77, 2, -1, -1.0f},
        {"no follow-up", false, -1, 2, -1, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strike->loop = c.loops;
        EXPECT_TRUE(view.setState(2, c.b, 0.1f));
        EXPECT_EQ(view.currentAnimation(), c.current);
        EXPECT_EQ(view.mixer()->queuedAnimationId, c.queued);
        EXPECT_FLOAT_EQ(view.mixer()->queuedFadeTime, c.queuedFade);
        EXPECT_FLOAT_EQ(strike->weightTo, 1.0f) << "the state's animation blends in either way";
    }
}

// The carried models start their animations as the character's own do: each start replaces the effect
// the last one left on the model, and a member without the animation is skipped.
TEST_F(CharacterModelTest, AGroupsAnimationReplacesTheEffectOfTheLastOne) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table24Data* idle = findInTable24(String("idle"), nullptr);
    const Table07Data* spark = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spark, nullptr);
    BattleEffectList effects;
    AnimatedModelView bound(&effects, nullptr, archer, archer->getDefaultAppearance(), 2, String(), nullptr, 0.25f, true);
    AnimatedModelView bare(&effects, nullptr, archer, archer->getDefaultAppearance(), 0, String(), nullptr, 0.0625f, false);
    bare.addAnimation(40, idle, nullptr, spark);
    AnimatedModelGroup group;
    group.members = {&bound, &bare};
    const int64_t asked = AnimatedModelView::statesAsked();
    const int64_t applied = AnimatedModelView::statesApplied();

    EXPECT_EQ(group.setAnimation(40, -1, true, 0.1f), 1);
    EXPECT_EQ(AnimatedModelView::statesAsked(), asked + 2);
    EXPECT_EQ(AnimatedModelView::statesApplied(), applied + 1);
    EXPECT_EQ(bare.currentAnimation(), 40);
    EXPECT_EQ(bound.currentAnimation(), 1) << "the default view lacks 40 and keeps its idle";
    ASSERT_EQ(bare.activeEffectIds.size(), 1u);
    const int32_t first = bare.activeEffectIds.front();
    ASSERT_NE(effects.find(first), nullptr);
    EXPECT_EQ(effects.find(first)->anchor(), &bare);

    // Again: the first effect goes before the second starts.
    EXPECT_EQ(group.setAnimation(40, -1, true, 0.1f), 1);
    ASSERT_EQ(bare.activeEffectIds.size(), 1u);
    EXPECT_NE(bare.activeEffectIds.front(), first);
    EXPECT_EQ(effects.find(first), nullptr);
    ASSERT_NE(effects.find(bare.activeEffectIds.front()), nullptr);

    // Without the effect asked for, the last one goes and none starts; the default view strikes.
    EXPECT_EQ(group.setAnimation(2, 1, false, 0.1f), 1);
    EXPECT_EQ(bound.currentAnimation(), 2);
    EXPECT_EQ(group.current, 2);
    EXPECT_EQ(group.second, 1);
    EXPECT_EQ(group.setAnimation(40, -1, false, 0.0f), 1);
    EXPECT_TRUE(bare.activeEffectIds.empty());
    EXPECT_EQ(effects.count(), 0);
}

// The mage's carried familiar acts as the character comes to a stop or attacks: once per start, not
// while it goes on, and not for a character that appears standing.
TEST_F(CharacterModelTest, TheCarriedModelActsOnceEachTimeTheCharacterStartsToAct) {
    CharacterData* mage = character("mage");
    ASSERT_NE(mage, nullptr);
    CharacterModel model(nullptr, mage, nullptr);
    ASSERT_NE(model.extraView2, nullptr);
    ASSERT_EQ(model.extraGroup.members.size(), 1u);
    AnimatedModelView& extra = *model.extraView2;
    const int64_t before = CharacterModel::extraStatesSet();
    model.followAction(true);
    EXPECT_EQ(CharacterModel::extraStatesSet(), before);
    EXPECT_EQ(model.extraGroup.current, -1);
    model.followAction(false);
    model.followAction(true);
    EXPECT_EQ(CharacterModel::extraStatesSet(), before + 2);
    EXPECT_EQ(extra.currentAnimation(), 2);
    EXPECT_EQ(extra.mixer()->queuedAnimationId, 1);
    EXPECT_EQ(model.extraGroup.current, 26); // the blade's pair, which the familiar lacks
    model.followAction(true);
    EXPECT_EQ(CharacterModel::extraStatesSet(), before + 2);
    EXPECT_TRUE(model.finishPose());
}

TEST_F(CharacterModelTest, TheMageCarriesAnExtraViewThatIsPosedAndReleasedWithItsModel) {
    CharacterData* mage = character("mage");
    CharacterData* archer = character("archer");
    ASSERT_NE(mage, nullptr);
    ASSERT_NE(archer, nullptr);
    const int viewsBefore = AnimatedModelView::liveViews();
    {
        CharacterModel model(nullptr, mage, nullptr);
        ASSERT_NE(model.extraView2, nullptr);
        EXPECT_EQ(model.extraView1, nullptr);
        EXPECT_EQ(model.extraView3, nullptr);
        AnimatedModelView& extra = *model.extraView2;
        // No familiar appearance in the data: the stored row's own appearance, its defaults bound.
        EXPECT_EQ(extra.appearanceRow, mage->getDefaultAppearance());
        ASSERT_NE(extra.mixer(), nullptr);
        EXPECT_EQ(extra.mixer()->getLayerCount(), 3u); // ids 1, 2 and 19 (anim19 empty: anim02)
        // The familiar stands in its idle from the start, before the character first acts.
        EXPECT_EQ(extra.currentAnimation(), 1);
        EXPECT_EQ(extra.clipTextureSize, 32);
        // Its clip texture was rendered once and is frozen.
        EXPECT_EQ(extra.clipTargetOption, 1);
        EXPECT_FALSE(extra.clipTextureLive);
        EXPECT_EQ(AnimatedModelView::liveViews(), viewsBefore + 1);
        // A pose of no animation on every node: only an animation that plays puts the nodes back into one of
        // its own poses.
        Skeleton* skeleton = extra.model() != nullptr ? extra.model()->skeleton.get() : nullptr;
        const AnimationLayer* idle = extra.mixer()->findLayer(1);
        ASSERT_NE(skeleton, nullptr);
        ASSERT_NE(idle, nullptr);
        ASSERT_FALSE(skeleton->nodes.empty());
        for (SkeletonNode& node : skeleton->nodes) node.transform = TransformTRS{{5, 5, 5}, {0, 0, 0, 1}, {2, 2, 2}};
        for (int frame = 0; frame < 3; ++frame) model.updateMotion(0.05f);
        EXPECT_TRUE(model.finishPose()); // its own pose job and the extra view's
        for (size_t i = 0; i < skeleton->nodes.size(); ++i) {
            const TransformTRS posed = idle->skeletonPose(i);
            EXPECT_EQ(std::memcmp(&skeleton->nodes[i].transform, &posed, sizeof posed), 0)
                << "node " << i << " is not in the idle's pose";
        }
        CharacterModel plain(nullptr, archer, nullptr);
        EXPECT_EQ(plain.extraView1, nullptr);
        EXPECT_EQ(plain.extraView2, nullptr);
        EXPECT_EQ(plain.extraView3, nullptr);
    }
    EXPECT_EQ(AnimatedModelView::liveViews(), viewsBefore);
}

TEST_F(CharacterModelTest, TheKnightsPartsModelIsPosedInStepWithTheKnightByItsPoseJob) {
    CharacterData* knight = character("knight");
    ASSERT_NE(knight, nullptr);
    CharacterModel model(nullptr, knight, nullptr);
    ASSERT_NE(model.partsView, nullptr);
    EXPECT_EQ(model.extraView1, nullptr);
    EXPECT_EQ(model.extraView2, nullptr);
    EXPECT_EQ(model.extraView3, nullptr);
    AnimatedModelView& parts = *model.partsView;
    // No familiar appearance: the stored row's own, bound with the battle ids only (anim01 as 0, anim02
    // as 11, and the five animations the knight's skin names for walking, attack starts and the end of a
    // sequence), its clip
    // texture a quarter of the full side and kept live.
    EXPECT_EQ(parts.appearanceRow, knight->getDefaultAppearance());
    ASSERT_NE(parts.mixer(), nullptr);
    EXPECT_EQ(parts.mixer()->getLayerCount(), 7u);
    ASSERT_NE(parts.mixer()->findLayer(0), nullptr);
    ASSERT_NE(parts.mixer()->findLayer(11), nullptr);
    EXPECT_EQ(parts.clipTextureSize, 128);
    EXPECT_TRUE(parts.clipTextureLive);
    // The knight starts its attack: after a few frames the parts model's layers play exactly as the
    // knight's, although nothing but the knight's pose job moved them.
    model.mixer()->crossFadeTo(11, 0.1f);
    model.updateMotion(0.05f);
    const int32_t firstJob = model.poseJobNumber; // job numbers are counted for the whole process
    for (int frame = 1; frame < 4; ++frame) model.updateMotion(0.05f);
    ASSERT_TRUE(model.finishPose());
    EXPECT_EQ(model.partsLayersFollowed, 7);
    EXPECT_EQ(model.poseJobNumber, firstJob + 3);
    for (const int32_t id : {0, 11}) {
        const AnimationLayer* own = model.mixer()->findLayer(id);
        const AnimationLayer* follower = parts.mixer()->findLayer(id);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(follower, nullptr);
        EXPECT_FLOAT_EQ(follower->weight, own->weight) << id;
        EXPECT_FLOAT_EQ(follower->currentFrame, own->currentFrame) << id;
        EXPECT_FLOAT_EQ(follower->fadeProgress, own->fadeProgress) << id;
    }
    EXPECT_GT(parts.mixer()->findLayer(11)->weight, 0.0f);
    // The archer carries none.
    CharacterModel archer(nullptr, character("archer"), nullptr);
    EXPECT_EQ(archer.partsView, nullptr);
    EXPECT_EQ(archer.partsLayersFollowed, 0);
}

// The knight's hidden parts model is skinned on the CPU by the knight's pose job, on the pose it follows:
// its corners are where a skin of its own model built and skinned on the same posed skeleton puts them,
// and each of its skinned parts is boxed by its skinned pieces.
TEST_F(CharacterModelTest, TheKnightsPartsModelIsSkinnedOnThePoseItFollows) {
    CharacterModel model(nullptr, character("knight"), nullptr);
    ASSERT_NE(model.partsView, nullptr);
    const AnimatedModelView& parts = *model.partsView;
    const CharacterModelSkin* skin = parts.skin();
    ASSERT_NE(skin, nullptr);
    ASSERT_FALSE(skin->pieces.empty());
    const uint64_t versionBefore = skin->version;
    const int64_t skinsBefore = AnimatedModelView::followingSkins();
    model.mixer()->crossFadeTo(11, 0.1f);
    for (int frame = 0; frame < 4; ++frame) model.updateMotion(0.05f);
    ASSERT_TRUE(model.finishPose());
    EXPECT_EQ(skin->version, versionBefore + 4);
    EXPECT_EQ(AnimatedModelView::followingSkins(), skinsBefore + 4);
    const AssembledModel* posed = parts.model();
    ASSERT_NE(posed, nullptr);
    CharacterModelSkin direct;
    direct.build(*posed);
    direct.update(posed->skeleton.get());
    ASSERT_EQ(direct.pieces.size(), skin->pieces.size());
    for (size_t p = 0; p < skin->pieces.size(); ++p) {
        EXPECT_EQ(skin->pieces[p].vertices, direct.pieces[p].vertices) << p;
    }
    std::vector<Box3> boxes(posed->parts.size(), Box3::empty());
    for (const CharacterSkinPiece& piece : skin->pieces) {
        if (piece.part < boxes.size() && piece.bounds.isValid()) boxes[piece.part].merge(piece.bounds);
    }
    size_t boxed = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].isValid()) continue;
        ++boxed;
        const Box3& own = posed->parts[i].posedBounds;
        EXPECT_EQ((std::array<float, 6>{own.minX, own.minY, own.minZ, own.maxX, own.maxY, own.maxZ}),
                  (std::array<float, 6>{boxes[i].minX, boxes[i].minY, boxes[i].minZ, boxes[i].maxX, boxes[i].maxY,
                                        boxes[i].maxZ}))
            << i;
    }
    EXPECT_GT(boxed, 0u);
}

TEST_F(CharacterModelTest, SpeedBoostsCountForPlayerCharactersWithAnOwnerAndForCategory15) {
    CharacterData* archer = character("archer");
    CharacterData* tower = character("tower");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(tower, nullptr);
    ASSERT_TRUE(archer->isIntFieldZero());
    ASSERT_FALSE(tower->isIntFieldZero());
    ClientBattleState state;
    state.playerCount = 2;
    for (int32_t i = 0; i < 2; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        state.players.push_back(std::move(entry));
    }
    ObjectRow category15;
    category15.kind = 15;
    ObjectRow category3;
    category3.kind = 3;
    // A player character asks its player entry's speed-boost byte, not its own bonus; category 15 its own.
    struct Case {
        const char* what;
        const CharacterData* row;
        const ObjectRow* objectRow;
        int32_t owner;
        int32_t speedBonus;
        bool entryBoosted;
        bool withBattle;
        bool boosted;
    } cases[] = {
        {"player character, its entry boosted", archer, nullptr, 1, 0, true, true, true},
        {"player character, its own bonus alone", archer, nullptr, 1, 20, false, true, false},
        {"player character, owner beyond the players", archer, nullptr, 2, 20, true, true, false},
        {"player character, no owner", archer, nullptr, -1, 20, true, true, false},
        {"category 15 by its own bonus", tower, &category15, -1, 20, false, true, true},
        {"category 15, the entry's byte does not count", tower, &category15, 1, 0, true, true, false},
        {"another category", tower, &category3, 0, 20, true, true, false},
        {"no battle", archer, nullptr, 0, 20, true, false, false},
    };
    for (const Case& c : cases) {
        for (const auto& entry : state.players) entry->speedBoosted = c.entryBoosted;
        ClientCharacterObject object(c.row);
        object.objectRow = c.objectRow;
        object.ownerIndex = c.owner;
        object.speedBonus = c.speedBonus;
        EXPECT_EQ(CharacterModel::isSpeedBoosted(c.withBattle ? &state : nullptr, object), c.boosted) << c.what;
    }

    // The shown set fills the byte from each player's main character (row kind 0): player 0's runs with
    // a bonus; player 1's main character has none, only its pet does.
    ObjectRow main;
    main.kind = 0;
    ObjectRow pet;
    pet.kind = 2;
    const struct {
        int32_t owner;
        const ObjectRow* row;
        int32_t speedBonus;
    } shown[] = {{0, &main, 30}, {1, &pet, 30}, {1, &main, 0}};
    ObjectSet set;
    for (const auto& o : shown) {
        auto object = std::make_unique<ClientCharacterObject>(archer);
        object->objectRow = o.row;
        object->ownerIndex = o.owner;
        object->speedBonus = o.speedBonus;
        set.objects.push_back(std::move(object));
    }
    for (const auto& entry : state.players) entry->speedBoosted = !entry->speedBoosted;
    state.applyPlayerSpeedBoosts(set);
    EXPECT_TRUE(state.players[0]->speedBoosted);
    EXPECT_FALSE(state.players[1]->speedBoosted);
    set.objects.clear();
    state.applyPlayerSpeedBoosts(set);
    EXPECT_FALSE(state.players[0]->speedBoosted) << "no character shown: not boosted";

    // The same walk tells the shield (an ability of type 14 running on the living main character) and, in
    // game mode 0, the local player's mode charge (the held points its record sends as the score).
    AbilityRowInfo shieldRow;
    shieldRow.type = 14;
    AbilityRowInfo shotRow;
    shotRow.type = 1;
    const struct {
        const char* what;
        const AbilityRowInfo* running;
        int32_t hitPoints;
        bool shieldUp;
    } shields[] = {{"shield running", &shieldRow, 100, true},
                   {"another ability running", &shotRow, 100, false},
                   {"nothing running", nullptr, 100, false},
                   {"fallen", &shieldRow, 0, false}};
    state.setGameMode(0);
    state.localPlayerIndex = 0;
    for (const auto& c : shields) {
        auto object = std::make_unique<ClientCharacterObject>(archer);
        object->objectRow = &main;
        object->ownerIndex = 0;
        object->hitPoints = c.hitPoints;
        object->shownScore = 4;
        object->abilitySlots.emplace_back(&shotRow);
        object->abilitySlots.emplace_back(c.running != nullptr ? c.running : &shieldRow);
        object->abilitySlots.back().valueA = c.running != nullptr ? 5 : 0;
        set.objects.clear();
        set.objects.push_back(std::move(object));
        state.applyPlayerSpeedBoosts(set);
        EXPECT_EQ(state.players[0]->shieldUp, c.shieldUp) << c.what;
        EXPECT_EQ(state.players[0]->modeCharge, 4) << c.what;
        EXPECT_EQ(state.players[0]->modeChargeMax, kLeadModeScoreTarget) << c.what;
        EXPECT_EQ(state.players[1]->modeCharge, 0) << "only the local player's";
    }
}

TEST_F(CharacterModelTest, AMaterialTemplateGivesEveryPieceACopyOfItsOwn) {
    ModelMaterial glow;
    glow.texture(0) = String("textures/checker.png");
    CharacterModel model(nullptr, character("archer"), nullptr, String(), false, &glow, nullptr);
    const CharacterModelSkin& skin = model.skin();
    ASSERT_FALSE(skin.pieces.empty());
    std::set<const ModelMaterial*> seen;
    for (const CharacterSkinPiece& piece : skin.pieces) {
        ASSERT_NE(piece.material, nullptr);
        EXPECT_NE(piece.material, &glow);
        EXPECT_EQ(piece.material->texture(0), String("textures/checker.png"));
        seen.insert(piece.material);
    }
    EXPECT_EQ(seen.size(), skin.pieces.size()); // one copy each, none shared
    EXPECT_TRUE(skin.materialsChanged);
    // Without a template nothing is replaced here.
    CharacterModel plain(nullptr, character("archer"), nullptr);
    EXPECT_EQ(plain.applyMaterialTemplate(nullptr), 0);
    EXPECT_FALSE(plain.skin().materialsChanged);
}

// The kept-colour look: a companion's override material and an own character's are named apart, draw white
// (the model's tint alone colours them), and every piece of a model made with one draws a copy of it.
TEST_F(CharacterModelTest, TheKeptColourMaterialNamesTheCompanionAndColoursEveryPiece) {
    const struct {
        bool companion;
        const char* name;
        const char* suffix;
    } cases[] = {{false, "kept_colour_own", ""}, {true, "kept_colour_companion", "_companion"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ModelMaterial> kept = makeKeptColourMaterial(c.companion);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->name, String(c.name));
        EXPECT_EQ(kept->color0, 0xFFFFFFFFu);
        EXPECT_TRUE(kept->texture(0).isEmpty()) << "no texture of its own: one colour over the whole model";
        CharacterModel model(nullptr, character("archer"), nullptr, String(), false, kept.get(),
                             c.companion ? character_materials::kCompanionSuffix : nullptr);
        EXPECT_EQ(model.materialSuffix, String(c.suffix));
        ASSERT_FALSE(model.skin().pieces.empty());
        for (const CharacterSkinPiece& piece : model.skin().pieces) {
            ASSERT_NE(piece.material, nullptr);
            EXPECT_NE(piece.material, kept.get());
            EXPECT_EQ(piece.material->name, String(c.name));
        }
    }
}

TEST_F(CharacterModelTest, GlowingMeshesDrawWithTheGaugesGlowColours) {
    // Every piece copies the template; only flags with both glow bits make the pieces glowing. A full
    // gauge of kind 1 lights them (tint in the first vertex colour, the added colour in the second); a
    // gauge of another kind leaves them white with nothing added.
    const struct {
        uint32_t flags;
        int32_t gaugeKind;
        bool glowing;
        bool lit;
    } cases[] = {
        {CharacterModel::kGlowingMeshFlags, 1, true, true},
        {CharacterModel::kGlowingMeshFlags | 0x1u, 1, true, true},
        {1u << 3, 1, false, false},
        {1u << 4, 1, false, false},
        {CharacterModel::kGlowingMeshFlags, 0, true, false},
    };
    for (const auto& c : cases) {
        ModelMaterial look;
        look.flags = c.flags;
        CharacterModel model(nullptr, character("archer"), nullptr, String(), false, &look, nullptr);
        model.motion.gaugeKind = c.gaugeKind;
        model.motion.gaugeNeeded = 100;
        model.motion.gaugeCurrent = 100;
        model.motion.ownTeam = false;
        model.evaluatePose(0.1f);
        const CharacterModelSkin& skin = model.skin();
        ASSERT_FALSE(skin.pieces.empty());
        EXPECT_EQ(model.glowingPieces, c.glowing ? static_cast<int32_t>(skin.pieces.size()) : 0) << c.flags;
        const uint32_t tint = c.glowing ? model.glowTint : 0xFFFFFFFFu;
        const uint32_t add = c.glowing ? model.glowAdd : 0u;
        if (c.lit) {
            EXPECT_NE(add & 0x00FFFFFFu, 0u) << "an enemy's full gauge adds red";
            EXPECT_NE(tint, 0xFFFFFFFFu);
        } else if (c.glowing) {
            EXPECT_EQ(tint, 0xFFFFFFFFu);
            EXPECT_EQ(add & 0x00FFFFFFu, 0u);
        }
        const uint8_t tintBytes[4] = {static_cast<uint8_t>(tint >> 16), static_cast<uint8_t>(tint >> 8),
                                      static_cast<uint8_t>(tint), static_cast<uint8_t>(tint >> 24)};
        const uint8_t addBytes[4] = {static_cast<uint8_t>(add >> 16), static_cast<uint8_t>(add >> 8),
                                     static_cast<uint8_t>(add), static_cast<uint8_t>(add >> 24)};
        for (const CharacterSkinPiece& piece : skin.pieces) {
            ASSERT_GE(piece.vertices.size(), CharacterModelSkin::kVertexBytes);
            for (size_t at = 0; at < piece.vertices.size(); at += CharacterModelSkin::kVertexBytes) {
                ASSERT_TRUE(std::equal(tintBytes, tintBytes + 4, piece.vertices.begin() + static_cast<std::ptrdiff_t>(at + 16)))
                    << c.flags << " " << c.gaugeKind;
                ASSERT_TRUE(std::equal(addBytes, addBytes + 4, piece.vertices.begin() + static_cast<std::ptrdiff_t>(at + 20)))
                    << c.flags << " " << c.gaugeKind;
            }
        }
    }
}

TEST_F(CharacterModelTest, TheStillClipTextureIsSizedByTheFirstClip) {
    // Without a renderer or a stage the pixel scale is 1: the archer's badge asks for 32 x 32 (64, then the
    // power of two below), the knight without a clip for 4 x 4. No renderer is current: the badge waits,
    // its clip kept, for the stage draw that will draw it.
    pushCurrentBatchRenderer(nullptr);
    {
        CharacterModel archer(nullptr, character("archer"), nullptr);
        CharacterModel knight(nullptr, character("knight"), nullptr);
        EXPECT_EQ(archer.clipTextureSide, 32);
        ASSERT_NE(archer.clipTarget, nullptr);
        EXPECT_EQ(archer.clipTarget->textureWidth(), 32);
        EXPECT_TRUE(archer.clipTarget->waitsForRenderer());
        EXPECT_NE(archer.clipTarget->getClip(), nullptr);
        EXPECT_FALSE(archer.clipTextureDrawn);
        EXPECT_EQ(knight.clipTextureSide, 4);
        EXPECT_FALSE(knight.clipTarget->waitsForRenderer()) << "no clip: nothing to draw";
        // Outside a battle the part variants keep the assembly's choice.
        EXPECT_EQ(archer.partVariantSeed, -1);
    }
    popCurrentBatchRenderer();
}

// The display's pixel scale sizes the badge: the current renderer's scale, else (between frames, as the
// game's update makes characters) the main stage's, which its renderer takes each frame. With the free-size
// option on, the even side is kept rather than the power of two below it.
TEST_F(CharacterModelTest, TheStillClipTextureTakesTheDisplaysPixelScale) {
    struct Case {
        float rendererScale; // 0: no renderer current
        float stageScale;    // 0: no main stage
        bool freeSize;
        int side;
    };
    const Case cases[] = {{0, 0, false, 32},   {0, 2, false, 64}, {0, 3, false, 64}, {0, 0.5f, false, 16},
                          {1, 2, false, 32},   {2, 1, false, 64}, {0, 0, true, 64},  {0, 3, true, 128},
                          {0, 0.75f, true, 48}, {2, 1, true, 128}};
    Stage* const previousStage = mainStage();
    for (const Case& c : cases) {
        CharacterModel::setFreeSizeClipTextures(c.freeSize);
        Stage stage;
        stage.setScale(c.stageScale);
        setMainStage(c.stageScale > 0.0f ? &stage : nullptr);
        BatchRenderer renderer(nullptr);
        renderer.setScale(c.rendererScale);
        pushCurrentBatchRenderer(c.rendererScale > 0.0f ? &renderer : nullptr);
        {
            CharacterModel archer(nullptr, character("archer"), nullptr);
            EXPECT_EQ(archer.clipTextureSide, c.side) << c.rendererScale << " " << c.stageScale << " " << c.freeSize;
        }
        popCurrentBatchRenderer();
    }
    setMainStage(previousStage);
    CharacterModel::setFreeSizeClipTextures(false);
}

// A character made during the game's update (no renderer current) has its badge drawn by the next stage
// draw, exactly once; the mage's familiar, frozen at construction, gets its one drawing there too.
TEST_F(CharacterModelTest, AModelMadeBetweenFramesIsDrawnOnceByTheNextStageDraw) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    {
        StageRenderer stageRenderer(device);
        Stage stage;
        const auto drawStage = [&] {
            auto target = device->createRenderTarget(16, 16, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
            RenderPassDesc passDesc;
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
            stageRenderer.draw(stage, encoder, 16, 16, 0.0f);
            encoder->endEncoding();
            commands->commit();
            commands->waitUntilCompleted();
        };
        const int64_t drawnBefore = CharacterModel::stillClipTexturesDrawn();
        pushCurrentBatchRenderer(nullptr);
        CharacterModel archer(nullptr, character("archer"), nullptr);
        CharacterModel mage(nullptr, character("mage"), nullptr);
        popCurrentBatchRenderer();
        ASSERT_TRUE(archer.clipTarget->waitsForRenderer());
        ASSERT_NE(mage.extraView2, nullptr);
        ClipHolder* familiar = mage.extraView2->clipHolder();
        ASSERT_NE(familiar, nullptr);
        const bool familiarWaits = familiar->waitsForRenderer();
        EXPECT_EQ(familiarWaits, familiar->getClip() != nullptr);
        EXPECT_FALSE(mage.extraView2->clipTextureLive);
        drawStage();
        EXPECT_TRUE(archer.clipTextureDrawn);
        EXPECT_EQ(archer.clipTarget->renderCount(), 1);
        EXPECT_EQ(archer.clipTarget->getClip(), nullptr) << "the clip goes after its one drawing";
        EXPECT_NE(archer.clipTarget->texture().texture, nullptr);
        EXPECT_EQ(CharacterModel::stillClipTexturesDrawn(), drawnBefore + 1);
        EXPECT_FALSE(familiar->waitsForRenderer());
        EXPECT_EQ(familiar->renderCount(), familiarWaits ? 1 : 0);
        // Its one drawing was the view's own clip texture render; the view stays frozen after it.
        EXPECT_FALSE(mage.extraView2->clipTextureLive);
        EXPECT_FALSE(mage.extraView2->renderClipTexture(nullptr, 0.05f));
        drawStage();
        EXPECT_EQ(archer.clipTarget->renderCount(), 1);
        EXPECT_EQ(familiar->renderCount(), familiarWaits ? 1 : 0);
        EXPECT_EQ(CharacterModel::stillClipTexturesDrawn(), drawnBefore + 1);
    }
    setCurrentDevice(nullptr);
    device->shutdown();
}

// The first scale is the object's target, as the motion update computes it: a grown character (colour
// index above 0) starts at its own size and does not ease toward it.
TEST_F(CharacterModelTest, TheFirstScaleIsTheObjectsOwnTarget) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    for (const int32_t colourIndex : {0, 2}) {
        BattleEffectList list;
        VisualScene scene{20, 30};
        ClientCharacterObject hero(archer);
        hero.setPosition(600, 4500, 0);
        hero.colourIndex = colourIndex;
        CharacterVisual visual(hero, &scene, &list);
        CharacterModel* model = visual.characterModel();
        ASSERT_NE(model, nullptr);
        CharacterScaleInputs grown;
        grown.colourIndex = colourIndex;
        EXPECT_FLOAT_EQ(model->scale, model->targetScale(grown)) << colourIndex;
        if (colourIndex > 0) {
            EXPECT_GT(model->scale, model->targetScale(CharacterScaleInputs{}));
        }
        const float first = model->scale;
        model->updateMotion(0.05f);
        EXPECT_FLOAT_EQ(model->scale, first) << "already at its target: nothing to ease";
        EXPECT_TRUE(model->finishPose());
        visual.release();
    }
}

TEST_F(CharacterModelTest, AModelBuiltInTheAlternateSetStartsOnItsFirstAnimationWithoutAnAlternateRow) {
    // No "idle_alt" row: id 18 has no layer, so the alternate set starts on id 0 like the other.
    CharacterModel model(nullptr, character("archer"), nullptr, String(), true);
    EXPECT_TRUE(model.alternateSet);
    ASSERT_TRUE(model.hasAnimations());
    EXPECT_EQ(model.mixer()->findLayer(18), nullptr);
    EXPECT_EQ(model.currentAnimation(), 0);
}

TEST(AnimatedModelViewClip, ClipPathsJoinTheDirectoryOnce) {
    struct Case {
        const char* directory;
        const char* file;
        const char* path;
    };
    for (const Case& c : {Case{"clips", "a.clip", "clips/a.clip"}, Case{"clips/", "a.clip", "clips/a.clip"},
                          Case{"clips", "/a.clip", "clips/a.clip"}, Case{"", "a.clip", "a.clip"},
                          Case{nullptr, "a.clip", "a.clip"}, Case{"clips", "", "clips/"}}) {
        EXPECT_EQ(AnimatedModelView::joinClipPath(c.directory, '/', String(c.file)), String(c.path))
            << (c.directory != nullptr ? c.directory : "null") << " " << c.file;
    }
}

TEST(AnimatedModelViewClip, ClipPathsThatLeaveTheDataFolderAreRefused) {
    struct Case {
        const char* path;
        bool inside;
    };
    for (const Case& c : {Case{"clips/loading.clip", true}, Case{"a..b/c.clip", true}, Case{"", false},
                          Case{"/etc/passwd", false}, Case{"../outside.clip", false}, Case{"clips/../../x.clip", false},
                          Case{"clips/..", false}, Case{"clips\\x.clip", false}}) {
        EXPECT_EQ(AnimatedModelView::clipPathStaysInside(String(c.path)), c.inside) << c.path;
    }
}

TEST(AnimatedModelViewClip, ClipTextureSides) {
    struct Case {
        float scale;
        bool large;
        int expected;
    };
    for (const Case& c : {Case{0.0625f, false, 32}, Case{1.0f, false, 512}, Case{2.0f, false, 512}, Case{0.25f, true, 512},
                          Case{1.0f, true, 1024}, Case{0.0f, false, 4}, Case{-3.0f, true, 4}, Case{0.0049f, false, 4}}) {
        EXPECT_EQ(AnimatedModelView::clipTextureSide(c.scale, c.large), c.expected) << c.scale << " " << c.large;
    }
}


TEST_F(CharacterModelTest, TrailEffectsComeAsASetAndSoundsOneByOne) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table29Data* appearance = archer->getDefaultAppearance();
    Table44Data* definition = appearance->getPartner().get();
    ASSERT_NE(definition, nullptr);
    Table07Data* own = archer->getOwnTrailEffect(1); // the archer's spawn_glow
    ASSERT_NE(own, nullptr);
    Table07Data* other = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(other, nullptr);
    const int32_t keptMode = definition->keywordCode;
    struct Case {
        int32_t mode;
        Table07Data* override1;
        const Table29Data* appearance;
        Table07Data* expected1;
        int32_t expectedMode;
    };
    const int32_t defaultMode = archer->getDefaultModelMode();
    const Case cases[] = {
        {1, nullptr, appearance, nullptr, 1},   // mode 1: the whole set from the definition, even a null one
        {2, other, appearance, other, 2},
        {0, other, appearance, own, defaultMode}, // mode 0: the character's own set
        {1, other, nullptr, own, defaultMode},    // no appearance: the character's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        definition->keywordCode = c.mode;
        definition->refTable07Row16.set(c.override1, true);
        EXPECT_EQ(archer->getTrailEffect(1, c.appearance), c.expected1);
        EXPECT_EQ(archer->getModelMode(c.appearance), c.expectedMode);
        EXPECT_EQ(archer->getTrailEffect(0, c.appearance), nullptr);
        EXPECT_EQ(archer->getTrailEffect(5, c.appearance), nullptr);
    }
    definition->keywordCode = keptMode;
    definition->refTable07Row16.clear();
    // Sounds: the definition names none, so each is the character's own.
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(archer->getSound(n, appearance), archer->getOwnSound(n)) << n;
    EXPECT_EQ(archer->getSound(8, appearance), nullptr);
}

// An effect reference as an appearance shows it: the model definition's reference of that number when it
// names a row, else the character's own. The knight's eleventh is its glow; its definition names none.
TEST_F(CharacterModelTest, AnEffectReferenceTakesTheAppearancesOverride) {
    CharacterData* knight = character("knight");
    ASSERT_NE(knight, nullptr);
    Table29Data* appearance = knight->getDefaultAppearance();
    ASSERT_NE(appearance, nullptr);
    Table44Data* definition = appearance->getPartner().get();
    ASSERT_NE(definition, nullptr);
    Table07Data* own = knight->getEffectRef(11);
    ASSERT_NE(own, nullptr);
    Table07Data* other = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, own);
    ASSERT_FALSE(definition->refTable07Row11.isSet());
    const struct {
        Table07Data* override11;
        const Table29Data* appearance;
        int n;
        Table07Data* expected;
    } cases[] = {
        {nullptr, appearance, 11, own},  // no override: the character's own
        {other, appearance, 11, other},  // the definition's eleventh replaces it
        {other, nullptr, 11, own},       // no appearance: the own one
        {other, appearance, 8, nullptr}, // another number keeps the character's (none here)
        {other, appearance, 12, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        definition->refTable07Row11.set(c.override11, true);
        EXPECT_EQ(knight->getEffectRef(c.n, c.appearance), c.expected);
    }
    definition->refTable07Row11.clear();
}


// A preview's layers follow their animation rows: made from the row's range, speed, fades, loop flag and
// mask text, set up again when the row changes, and off the row's listeners once the preview goes.
TEST_F(CharacterModelTest, APreviewLayerIsSetUpFromItsAnimationRowAndFollowsItsChanges) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table24Data* attack = findInTable24(String("attack"), nullptr);
    ASSERT_NE(attack, nullptr);
    struct Saved { int32_t percent, start, end, time2, time3; bool flag1; String markers; } saved{
        attack->percent, attack->start, attack->end, attack->time2, attack->time3, attack->flag1, attack->markers};
    const int listenersBefore = attack->getListenerCount();
    {
        ModelPreview preview(archer, archer->getDefaultAppearance(), false, 0, String());
        AnimationLayer* layer = preview.addAnimation(30, attack, nullptr, nullptr);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(dynamic_cast<RowAnimationLayer*>(layer), nullptr);
        EXPECT_EQ(attack->getListenerCount(), listenersBefore + 1);
        // attack: frames 31 to 60 at 100 %, 0.1 s fade-in, looping, mask text "45".
        EXPECT_EQ(layer->startFrame, 31.0f);
        EXPECT_EQ(layer->endFrame, 60.0f);
        EXPECT_EQ(layer->currentFrame, 31.0f);
        EXPECT_EQ(layer->speed, 1.0f);
        EXPECT_NEAR(layer->fadeInSeconds, 0.1f, 1e-6f);
        EXPECT_EQ(layer->autoFadeOutSeconds, 0.0f);
        EXPECT_TRUE(layer->loop);
        EXPECT_EQ(layer->defaultMaskValue, 45);
        EXPECT_EQ(layer->resource, preview.model->resource); // the row names no file: the model's own keyframes

        // A changed row sets the layer up again; the speed percent 0 plays at speed 1.
        struct Case {
            int32_t percent, start, end, fadeOutMs, autoMs;
            bool loop;
            float speed;
        };
        for (const Case& c : {Case{50, -5, 20, 250, 400, false, 0.5f}, Case{0, 10, 12, 0, 0, true, 1.0f},
                              Case{200, 3, 3, 1000, 0, false, 2.0f}}) {
            attack->percent = c.percent;
            attack->start = c.start;
            attack->end = c.end;
            attack->time2 = c.fadeOutMs;
            attack->time3 = c.autoMs;
            attack->flag1 = c.loop;
            attack->markers = String("2");
            attack->notifyListeners();
            EXPECT_EQ(layer->speed, c.speed) << c.percent;
            EXPECT_EQ(layer->startFrame, static_cast<float>(std::max(0, c.start))) << c.start;
            EXPECT_EQ(layer->endFrame, static_cast<float>(c.end));
            EXPECT_NEAR(layer->fadeOutSeconds, c.fadeOutMs * 0.001f, 1e-6f);
            EXPECT_NEAR(layer->autoFadeOutSeconds, c.autoMs * 0.001f, 1e-6f);
            EXPECT_EQ(layer->loop, c.loop);
            EXPECT_EQ(layer->defaultMaskValue, 2);
        }
    }
    EXPECT_EQ(attack->getListenerCount(), listenersBefore);
    attack->percent = saved.percent;
    attack->start = saved.start;
    attack->end = saved.end;
    attack->time2 = saved.time2;
    attack->time3 = saved.time3;
    attack->flag1 = saved.flag1;
    attack->markers = saved.markers;
}

// The row's file comes from the data: one that would leave the content folders is refused and the layer
// keeps the source it has.
TEST_F(CharacterModelTest, ARowAnimationLayerRefusesAFileOutsideTheContent) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    Table24Data* idle = findInTable24(String("idle"), nullptr);
    ASSERT_NE(idle, nullptr);
    const String savedFile = idle->file;
    ModelPreview preview(archer, archer->getDefaultAppearance(), false, 0, String());
    AnimationLayer* layer = preview.addAnimation(31, idle, nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    for (const char* file : {"../outside.qlm", "/etc/passwd"}) {
        idle->file = String(file);
        const int errors = errorsDuring([&] { idle->notifyListeners(); });
        EXPECT_EQ(errors, 1) << file;
        EXPECT_EQ(layer->resource, preview.model->resource) << file;
    }
    idle->file = savedFile;
    idle->notifyListeners();
    EXPECT_EQ(layer->resource, preview.model->resource);
}

} // namespace
} // namespace ql::test
