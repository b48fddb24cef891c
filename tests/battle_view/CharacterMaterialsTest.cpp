#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleDataTest.h"
#include "TestSupport.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/VisualAnchor.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelMaterial.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "models/VariantModelMaterial.h"
#include "render/TextureSlot.h"

// Each character's model draws with materials of its own, set up from its table-16 row: the shipped
// knight row names the checker texture (the mask texture for the other side), the mage row names
// models/character.qlm as the model its materials are copied from by name. The archer's and the knight's
// models are models/character.qlm (material "body_skin", base texture textures/hero.png), the mage's
// models/prop.qlm ("crate_wood", textures/checker.png).

namespace ql::test {
namespace {

TEST(CharacterMaterialPaths, PrefixWithBaseDirectory) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"", "tex", ""},
        {"tex/a.png", "tex", "tex/a.png"}, // already below the base
        {"a.png", "tex/", "tex/a.png"},     // the base's own separator, none added
        {"/a.png", "tex", "tex/a.png"},     // the path's own separator
        {"a.png", "tex", "tex/a.png"},
        {"a.png", "", "a.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(character_materials::prefixWithBaseDirectory(String(c.path), c.base).view()), c.expected)
            << c.path << " below " << c.base;
    }
}

TEST(CharacterMaterialPaths, TheSuffixIsSplicedAtTheFrontOfExtraTextures) {
    struct Case {
        const char* path;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        {"tex/a.png", "_red", "~_redtex/a.png"},
        {"~tex/~a.png~", "_red", "~_redtex/a.png"}, // every marker taken out first
        {"", "_red", ""},                           // no path: nothing spliced
        {"tex/a.png", "", "tex/a.png"},             // no suffix: unchanged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(spliceTextureSuffix(String(c.path), String(c.suffix)).view()), c.expected) << c.path;
    }
}

std::unique_ptr<ModelMaterial> namedMaterial(const char* name, const char* baseTexture) {
    auto material = std::make_unique<ModelMaterial>();
    material->name = String(name);
    material->texture(0) = String(baseTexture);
    return material;
}

TEST(CharacterMaterialPaths, SingleTextureWhenEveryBaseTextureIsTheSame) {
    struct Case {
        std::vector<const char*> textures;
        bool single;
    };
    const Case cases[] = {
        {{"a", "a"}, true},
        {{"a", "b"}, false},
        {{"", ""}, true},
        {{"a", "", "a"}, true},
        {{"a", "a", "b"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ModelMaterial>> materials;
        CharacterModelSkin skin;
        for (size_t i = 0; i < c.textures.size(); ++i) {
            materials.push_back(namedMaterial("m", c.textures[i]));
            CharacterSkinPiece piece;
            piece.material = materials.back().get();
            piece.part = i;
            skin.pieces.push_back(std::move(piece));
        }
        EXPECT_EQ(usesSingleTexture(skin, nullptr), c.single) << c.textures.size() << " pieces";
    }
    // The override model's material of a piece's name counts instead of the piece's own; a name the
    // override lacks keeps the piece's own.
    auto first = namedMaterial("body", "a");
    auto second = namedMaterial("cloth", "b");
    CharacterModelSkin skin;
    skin.pieces.resize(2);
    skin.pieces[0].material = first.get();
    skin.pieces[1].material = second.get();
    skin.pieces[1].part = 1;
    ModelResource overrideModel;
    overrideModel.addMaterial(namedMaterial("cloth", "a"));
    EXPECT_FALSE(usesSingleTexture(skin, nullptr));
    EXPECT_TRUE(usesSingleTexture(skin, &overrideModel));
    ModelResource otherNames;
    otherNames.addMaterial(namedMaterial("hat", "a"));
    EXPECT_FALSE(usesSingleTexture(skin, &otherNames));
}

// A material suffix picks, for a piece whose material is named N, the material named N + suffix: the
// override model's first, else the one in the piece's own model file; a name neither has keeps the piece's
// own (or the override's plain one). Without a suffix the plain names are copied.
TEST(CharacterMaterialPaths, AMaterialSuffixPicksTheSuffixedMaterialWhereTheSetHasOne) {
    ModelResource file;
    ModelResource overrideModel;
    const auto add = [](ModelResource& into, const char* name, const char* texture) {
        auto material = namedMaterial(name, texture);
        material->owner = &into;
        ModelMaterial* kept = material.get();
        into.addMaterial(std::move(material));
        return kept;
    };
    ModelMaterial* body = add(file, "body", "body.png");
    add(file, "body_companion", "body_companion.png");
    ModelMaterial* cloth = add(file, "cloth", "cloth.png");
    add(file, "cloth_companion", "cloth_file_companion.png");
    add(overrideModel, "cloth_companion", "cloth_override_companion.png");
    ModelMaterial* hat = add(file, "hat", "hat.png");
    add(overrideModel, "hat", "hat_override.png");
    struct Case {
        const char* suffix;
        std::vector<const char*> textures; // body, cloth, hat
        int32_t overridden;
    };
    const Case cases[] = {
        {"", {"body.png", "cloth.png", "hat_override.png"}, 1},
        {"_companion", {"body_companion.png", "cloth_override_companion.png", "hat_override.png"}, 3},
        {"_gold", {"body.png", "cloth.png", "hat_override.png"}, 1},
    };
    for (const Case& c : cases) {
        CharacterModelSkin skin;
        for (ModelMaterial* own : {body, cloth, hat}) {
            CharacterSkinPiece piece;
            piece.material = own;
            piece.part = skin.pieces.size();
            skin.pieces.push_back(std::move(piece));
        }
        const CharacterMaterialSetup setup =
            setupCharacterMaterials(skin, nullptr, &overrideModel, true, String(), 0, String(), String(c.suffix));
        EXPECT_EQ(setup.materials, 3) << c.suffix;
        EXPECT_EQ(setup.overridden, c.overridden) << c.suffix;
        for (size_t i = 0; i < skin.pieces.size(); ++i) {
            ASSERT_NE(skin.pieces[i].material, nullptr);
            EXPECT_EQ(std::string(skin.pieces[i].material->texture(0).view()), c.textures[i]) << c.suffix << " " << i;
        }
    }
    EXPECT_EQ(std::string(body->texture(0).view()), "body.png") << "the file's own materials stay as they were";
}

using CharacterMaterialsTest = SampleModelDataTest;

// The knight's pieces get private copies wearing its row's texture; the model file's materials stay as
// they were, and the colour variant tints the copies by the sum's remainder of 3.
TEST_F(CharacterMaterialsTest, TheKnightsPiecesWearItsRowTextureAndColourVariant) {
    CharacterData* knight = character("knight");
    ASSERT_NE(knight, nullptr);
    struct Case {
        int32_t variantSum;
        int32_t variant;
        uint32_t tint;
        uint32_t colour4;
        uint32_t addedFlags;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {4, 1, 0xFFCC0091u, 0xFFB700FFu, 9u},
        {2, 2, 0xFFFF0C00u, 0, 1u},
    };
    for (const Case& c : cases) {
        CharacterModel model(nullptr, knight, nullptr);
        CharacterModelSkin& skin = model.skinForSetup();
        ASSERT_FALSE(skin.pieces.empty());
        const ModelMaterial* file = skin.pieces[0].material;
        ASSERT_NE(file, nullptr);
        const std::string fileTexture(file->texture(0).view());
        const uint32_t fileTint = file->tintColor;
        const uint32_t fileFlags = file->flags;
        const CharacterMaterialSetup setup = setupCharacterMaterials(skin, knight, nullptr, true, String(), c.variantSum, String());
        EXPECT_EQ(setup.materials, static_cast<int32_t>(skin.pieces.size()));
        EXPECT_EQ(setup.colourVariant, c.variant);
        EXPECT_TRUE(setup.singleTexture);
        const ModelMaterial* own = skin.getPartMaterial(skin.pieces[0].part, 0);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, file);
        EXPECT_TRUE(skin.materialsChanged);
        EXPECT_EQ(std::string(own->texture(0).view()), "textures/checker.png");
        // The single-texture path: bit 2 and the marker in the third texture; bit 4 set with colour 5 cleared.
        EXPECT_NE(own->flags & 4u, 0u);
        EXPECT_EQ(std::string(own->texture(2).view()), character_materials::kSingleTextureMarker);
        EXPECT_NE(own->flags & 0x10u, 0u);
        EXPECT_EQ(own->colour5, 0u);
        EXPECT_EQ(own->flags & 9u, c.addedFlags | (fileFlags & 9u)) << c.variantSum;
        EXPECT_EQ(own->tintColor, c.variant == 0 ? fileTint : c.tint) << c.variantSum;
        if (c.variant == 1) {
            EXPECT_EQ(own->colour4, c.colour4);
        }
        const auto* variant = dynamic_cast<const VariantModelMaterial*>(own);
        ASSERT_NE(variant, nullptr);
        EXPECT_TRUE(variant->optionB);
        EXPECT_FALSE(variant->optionA);
        EXPECT_TRUE(variant->keysBuilt());
        // The copy's source is untouched.
        EXPECT_EQ(std::string(file->texture(0).view()), fileTexture);
        EXPECT_EQ(file->tintColor, fileTint);
        EXPECT_EQ(file->flags, fileFlags);
        EXPECT_EQ(own->textureHolders[2].slot, nullptr); // no effect object
    }
    // A visual's effect object lends its texture to the materials of bit 2.
    CharacterModel model(nullptr, knight, nullptr);
    CharacterModelSkin& skin = model.skinForSetup();
    TextureSlot effectTexture;
    setupCharacterMaterials(skin, knight, nullptr, true, String(), 0, String(), String(), &effectTexture);
    const ModelMaterial* own = skin.getPartMaterial(skin.pieces[0].part, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->flags & 4u, 0u);
    EXPECT_EQ(own->textureHolders[2].slot, &effectTexture);
}

// A row without textures, or a material without a base texture, leaves the base texture as it was; the
// other side reads the Alt pair.
TEST_F(CharacterMaterialsTest, RowTexturesOnlyReplaceFilledSlots) {
    CharacterData* knight = character("knight");
    CharacterData* archer = character("archer");
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(archer, nullptr);
    struct Case {
        const GameData* row;
        bool primary;
        const char* base;
        const char* expected;
        const char* suffix;
    };
    const Case cases[] = {
        {knight, true, "textures/hero.png", "textures/checker.png", ""},
        {knight, false, "textures/hero.png", "textures/hero-mask.png", ""},
        {knight, true, "textures/hero.png", "textures/checker.png_red", "_red"},
        {knight, true, "", "", ""},                                     // no base texture to replace
        {archer, true, "textures/hero.png", "textures/hero.png", ""},  // the row names none
        {nullptr, true, "textures/hero.png", "textures/hero.png", ""},
    };
    for (const Case& c : cases) {
        VariantModelMaterial material;
        material.texture(0) = String(c.base);
        applyRowTextures(material, c.row, c.primary, String(c.suffix));
        EXPECT_EQ(std::string(material.texture(0).view()), c.expected) << c.base << c.suffix;
        // The knight's row names no second texture: the second slot stays empty.
        EXPECT_TRUE(material.texture(1).isEmpty());
    }
}

// The mage's row names models/character.qlm, loaded into the registry, which has no material of the mage's
// piece names: the pieces copy their own. The archer's row names none and is in none of the named sets.
TEST_F(CharacterMaterialsTest, TheRowsOverrideModelIsLoadedAndAMissingNameKeepsTheOwnMaterial) {
    CharacterData* mage = character("mage");
    CharacterData* archer = character("archer");
    ASSERT_NE(mage, nullptr);
    ASSERT_NE(archer, nullptr);
    EXPECT_EQ(std::string(overrideModelPathOf(mage).view()), "models/character.qlm");
    String into("stale");
    overrideModelPathInto(archer, into);
    EXPECT_TRUE(into.isEmpty());
    EXPECT_EQ(overrideModelOf(archer), nullptr);
    {
        CharacterModel model(nullptr, mage, nullptr);
        CharacterModelSkin& skin = model.skinForSetup();
        ASSERT_FALSE(skin.pieces.empty());
        const std::string ownTexture(skin.pieces[0].material->texture(0).view());
        ModelResource* overrideModel = overrideModelOf(mage);
        ASSERT_NE(overrideModel, nullptr);
        EXPECT_TRUE(ResourceRegistry::instance().hasFile("models/character.qlm"));
        const CharacterMaterialSetup setup = setupCharacterMaterials(skin, mage, overrideModel, true, String(), 0, String("lit"));
        EXPECT_GT(setup.materials, 0);
        EXPECT_EQ(setup.overridden, 0);
        const ModelMaterial* own = skin.getPartMaterial(skin.pieces[0].part, 0);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(std::string(own->texture(0).view()), ownTexture);
        EXPECT_EQ(std::string(own->shaderName.view()), "lit");
        // The mage is in the parameter set: the parameter bit and vector.
        EXPECT_NE(own->flags & ModelMaterialFeature::kParameters, 0u);
        EXPECT_FLOAT_EQ(own->params[2], 1.0f);
    }
    {
        CharacterModel model(nullptr, archer, nullptr);
        const CharacterMaterialSetup setup =
            setupCharacterMaterials(model.skinForSetup(), archer, nullptr, true, String(), 0, String());
        EXPECT_EQ(setup.overridden, 0);
        EXPECT_EQ(setup.rowTextures, 0);
        EXPECT_EQ(setup.colourVariant, -1);
        const auto* own = dynamic_cast<const VariantModelMaterial*>(model.skin().getPartMaterial(model.skin().pieces[0].part, 0));
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(own->optionB);
        EXPECT_EQ(own->flags & ModelMaterialFeature::kParameters, 0u);
    }
}

// The visual's set-up passes its model's material suffix: without it the pieces copy their plain
// material, with it the model file's suffixed one.
TEST_F(CharacterMaterialsTest, TheVisualsSetUpTakesTheModelsMaterialSuffix) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    BattleEffectList list;
    VisualScene scene{20, 30};
    ClientCharacterObject hero(archer);
    hero.setPosition(600, 4500, 0);
    CharacterVisual visual(hero, &scene, &list);
    CharacterModel* model = visual.characterModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->materialSuffix.isEmpty()) << "outside a battle no companion suffix";
    const CharacterModelSkin& skin = model->skin();
    ASSERT_FALSE(skin.pieces.empty());
    ASSERT_NE(skin.pieces[0].material, nullptr);
    ModelResource* file = skin.pieces[0].material->owner;
    ASSERT_NE(file, nullptr);
    const std::string plainTexture(skin.pieces[0].material->texture(0).view());
    // A suffixed material in the model file (a name nothing else asks for).
    std::string name(skin.pieces[0].material->name.view());
    name += "_suffix_probe";
    auto suffixed = namedMaterial(name.c_str(), "textures/checker.png");
    suffixed->owner = file;
    file->addMaterial(std::move(suffixed));
    ASSERT_NE(plainTexture, "textures/checker.png");
    // Without the suffix the set-up keeps copying the plain material; with it, the suffixed one.
    EXPECT_EQ(setupCharacterMaterials(visual, String()).overridden, 0);
    EXPECT_EQ(std::string(model->skin().pieces[0].material->texture(0).view()), plainTexture);
    model->materialSuffix = String("_suffix_probe");
    EXPECT_GE(setupCharacterMaterials(visual, String()).overridden, 1);
    EXPECT_EQ(std::string(model->skin().pieces[0].material->texture(0).view()), "textures/checker.png");
    visual.release();
}

// An override model with a material of the piece's name is the copy's source: its texture and tint, the
// single-texture answer taken from it; the file material and the override's stay untouched.
TEST_F(CharacterMaterialsTest, AnOverrideMaterialOfThePiecesNameIsCopied) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    CharacterModel model(nullptr, archer, nullptr);
    CharacterModelSkin& skin = model.skinForSetup();
    ASSERT_FALSE(skin.pieces.empty());
    const ModelMaterial* file = skin.pieces[0].material;
    ASSERT_NE(file, nullptr);
    const std::string fileTexture(file->texture(0).view());
    ModelResource overrideModel;
    auto replacement = namedMaterial(std::string(file->name.view()).c_str(), "textures/checker.png");
    replacement->tintColor = 0xFF102030u;
    const ModelMaterial* source = replacement.get();
    overrideModel.addMaterial(std::move(replacement));
    const CharacterMaterialSetup setup = setupCharacterMaterials(skin, archer, &overrideModel, true, String(), 0, String());
    EXPECT_EQ(setup.overridden, setup.materials);
    const ModelMaterial* own = skin.getPartMaterial(skin.pieces[0].part, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, source);
    EXPECT_EQ(std::string(own->texture(0).view()), "textures/checker.png");
    EXPECT_EQ(own->tintColor, 0xFF102030u);
    EXPECT_EQ(std::string(file->texture(0).view()), fileTexture);
    EXPECT_EQ(std::string(source->texture(0).view()), "textures/checker.png");
    EXPECT_EQ(source->flags, 0u);
}

// A model a character's visual carries: each mesh's material is copied for the row, the suffix spliced
// into extra textures 0 and 2, and a single-textured model samples the visual's clip texture as its third
// texture. The rows decide the options: the knight option B, the archer option B and the plain texture
// parameters, the mage option A.
TEST_F(CharacterMaterialsTest, AnAttachedModelsMeshesGetMaterialsForTheirRow) {
    struct Case {
        const char* row;
        const char* secondBase; // the second mesh's base texture
        bool single;
        const char* base;       // the first copy's base texture
        bool optionA;
        bool optionB;
        float textureParam0;
    };
    const Case cases[] = {
        {"knight", "textures/hero.png", true, "textures/checker.png", false, true, 2.0f},
        {"archer", "textures/other.png", false, "textures/hero.png", false, true, 1.0f},
        {"mage", "textures/hero.png", true, "textures/hero.png", true, false, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        CharacterData* row = character(c.row);
        ASSERT_NE(row, nullptr);
        auto first = namedMaterial("body", "textures/hero.png");
        first->texture(7) = String("tex/detail.png");
        first->texture(9) = String("~old/glow.png");
        first->textureParams = {2.0f, 2.0f, 0.0f, 0.0f};
        auto second = namedMaterial("cloth", c.secondBase);
        AssembledModel model;
        model.parts.resize(2);
        model.parts[0].meshNames = {String("body")};
        model.parts[0].meshDescs = {first.get()};
        model.parts[1].meshNames = {String("cloth"), String("bare")};
        model.parts[1].meshDescs = {second.get(), nullptr}; // no file to find the bare mesh's material in
        TextureSlot clipTexture;
        std::vector<std::unique_ptr<ModelMaterial>> owned;
        const CharacterMaterialSetup setup =
            setupAttachedMaterials(model, row, nullptr, true, String("_gold"), &clipTexture, owned);
        EXPECT_EQ(setup.materials, 2);
        EXPECT_EQ(setup.singleTexture, c.single);
        ASSERT_EQ(owned.size(), 2u);
        EXPECT_TRUE(model.partsChanged);
        EXPECT_EQ(model.parts[0].meshDescs[0], owned[0].get());
        EXPECT_EQ(model.parts[1].meshDescs[0], owned[1].get());
        EXPECT_EQ(model.parts[1].meshDescs[1], nullptr);
        const auto* n = dynamic_cast<const VariantModelMaterial*>(owned[0].get());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(std::string(n->texture(0).view()), c.base);
        EXPECT_EQ(std::string(n->texture(7).view()), "~_goldtex/detail.png");
        EXPECT_EQ(std::string(n->texture(9).view()), "~_goldold/glow.png");
        EXPECT_EQ((n->flags & 4u) != 0, c.single);
        if (c.single) {
            EXPECT_EQ(std::string(n->texture(2).view()), character_materials::kAttachedSingleTextureMarker);
            EXPECT_EQ(n->textureHolders[2].slot, &clipTexture);
        } else {
            EXPECT_TRUE(n->texture(2).isEmpty());
            EXPECT_EQ(n->textureHolders[2].slot, nullptr);
        }
        EXPECT_EQ(n->optionA, c.optionA);
        EXPECT_EQ(n->optionB, c.optionB);
        EXPECT_FLOAT_EQ(n->textureParams[0], c.textureParam0);
        EXPECT_TRUE(n->keysBuilt());
        // The sources are untouched.
        EXPECT_EQ(std::string(first->texture(0).view()), "textures/hero.png");
        EXPECT_EQ(std::string(first->texture(9).view()), "~old/glow.png");
        EXPECT_EQ(first->flags, 0u);
    }
}

// The override model's material of a mesh's material name is the copy's source; a name it lacks keeps
// the mesh's own.
TEST_F(CharacterMaterialsTest, AnAttachedMeshCopiesTheOverrideMaterialOfItsName) {
    CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    auto body = namedMaterial("body", "textures/hero.png");
    auto cloth = namedMaterial("cloth", "textures/hero.png");
    ModelResource overrideModel;
    overrideModel.addMaterial(namedMaterial("cloth", "textures/checker.png"));
    AssembledModel model;
    model.parts.resize(1);
    model.parts[0].meshNames = {String("body"), String("cloth")};
    model.parts[0].meshDescs = {body.get(), cloth.get()};
    std::vector<std::unique_ptr<ModelMaterial>> owned;
    const CharacterMaterialSetup setup = setupAttachedMaterials(model, archer, &overrideModel, true, String(), nullptr, owned);
    EXPECT_EQ(setup.overridden, 1);
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(std::string(owned[0]->texture(0).view()), "textures/hero.png");
    EXPECT_EQ(std::string(owned[1]->texture(0).view()), "textures/checker.png");
    // Two base textures: no single-texture mark, so no clip texture is asked for.
    EXPECT_FALSE(setup.singleTexture);
    EXPECT_EQ(std::string(cloth->texture(0).view()), "textures/hero.png");
}

// Without a material template an animated view's meshes get private copies: the row's texture columns
// (the knight's TextureA) replace the base texture with the suffix after it, the suffix is spliced into
// extra textures 0 and 2, the copy whose base names the clip marker samples the clip texture, and a mesh
// without any material is left.
TEST_F(CharacterMaterialsTest, TheDefaultSetUpCopiesEveryMeshForTheRowAndSuffix) {
    struct Case {
        const char* row; // null: no row
        const char* suffix;
        const char* base;   // the first copy's base texture
        const char* extra0; // its extra texture 0
        int32_t rowTextures;
    };
    const Case cases[] = {
        {nullptr, "_gold", "textures/hero.png", "~_goldtex/detail.png", 0},
        {"knight", "", "textures/checker.png", "tex/detail.png", 1},
        {"knight", "_gold", "textures/checker.png_gold", "~_goldtex/detail.png", 1},
        {"archer", "", "textures/hero.png", "tex/detail.png", 0}, // the archer's row names no textures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row != nullptr ? c.row : "no row");
        const GameData* row = c.row != nullptr ? character(c.row) : nullptr;
        if (c.row != nullptr) {
            ASSERT_NE(row, nullptr);
        }
        auto body = namedMaterial("body", "textures/hero.png");
        body->texture(7) = String("tex/detail.png");
        auto badge = namedMaterial("badge", "@clip");
        AssembledModel model;
        model.parts.resize(2);
        model.parts[0].meshNames = {String("body")};
        model.parts[0].meshDescs = {body.get()};
        model.parts[1].meshNames = {String("badge"), String("bare")};
        model.parts[1].meshDescs = {badge.get(), nullptr};
        TextureSlot clipTexture;
        std::vector<std::unique_ptr<ModelMaterial>> owned;
        const CharacterMaterialSetup setup =
            setupDefaultMaterials(model, row, String(c.suffix), "@clip", &clipTexture, owned);
        EXPECT_EQ(setup.materials, 2);
        EXPECT_EQ(setup.rowTextures, c.rowTextures);
        ASSERT_EQ(owned.size(), 2u);
        EXPECT_TRUE(model.partsChanged);
        EXPECT_EQ(model.parts[0].meshDescs[0], owned[0].get());
        EXPECT_EQ(model.parts[1].meshDescs[0], owned[1].get());
        EXPECT_EQ(model.parts[1].meshDescs[1], nullptr);
        EXPECT_EQ(std::string(owned[0]->texture(0).view()), c.base);
        EXPECT_EQ(std::string(owned[0]->texture(7).view()), c.extra0);
        EXPECT_EQ(owned[0]->textureHolders[0].slot, nullptr);
        const auto* copy = dynamic_cast<const VariantModelMaterial*>(owned[0].get());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->keysBuilt());
        // The mesh that asks for the clip texture keeps asking, whatever the row names.
        EXPECT_EQ(std::string(owned[1]->texture(0).view()), "@clip");
        EXPECT_EQ(owned[1]->textureHolders[0].slot, &clipTexture);
        // The model's own materials are untouched.
        EXPECT_EQ(std::string(body->texture(0).view()), "textures/hero.png");
        EXPECT_EQ(std::string(body->texture(7).view()), "tex/detail.png");
    }
}

} // namespace
} // namespace ql::test
