#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../data/EntryRowsTestSupport.h"
#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/ModelPreview.h"
#include "data/DataClasses.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "models/ModelMaterial.h"
#include "models/ModelPayload.h"

// A preview's meshes wear their appearance's own textures. The appearances here share one model
// definition (models/character.qlm, material "body_skin" with the base texture textures/hero.png); they
// differ in naming a material set (the same file) and in filling the texture columns of their table.

namespace ql::test {
namespace {

class ModelPreviewTexturesTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        CharacterModelSkin::sharedMeshes().clear();
        registerAllDataClasses();
        installBinaryModelFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        loadText(44, csvFor(Table44Data::sColumns, {{"look", {{"Text4", "models/character.qlm"}}}}));
        loadText(29, csvFor(Table29Data::sColumns,
                            {{"plain", {{"Ref1", "look"}}},
                             {"textured", {{"Ref1", "look"}, {"TextureA", "textures/checker.png"}}},
                             {"set", {{"Ref1", "look"}, {"MaterialFile", "models/character.qlm"}}},
                             {"set_textured",
                              {{"Ref1", "look"},
                               {"MaterialFile", "models/character.qlm"},
                               {"TextureA", "textures/~checker.png~"},
                               {"TextureB", "textures/hero-mask.png"}}}}));
        DataTables::resolveReferences();
    }
    void TearDown() override {
        CharacterModelSkin::sharedMeshes().clear();
        TablesTest::TearDown();
    }
    static void loadText(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, (numbered("table", n) + ".csv").c_str());
        DataTables::createTable(payload->section(), n, payload);
    }
    static const Table29Data* appearance(const char* name) { return findInTable29(String(name), nullptr); }
};

TEST_F(ModelPreviewTexturesTest, EveryMeshWearsTheAppearancesTexturesWithTheSuffix) {
    struct Case {
        const char* row;
        const char* suffix;
        const char* base;   // every mesh's base texture
        const char* second; // the row's second texture (empty: none)
    };
    const Case cases[] = {
        {"plain", "", "textures/hero.png#repeat", ""},
        {"plain", "_hd", "textures/hero.png#repeat_hd", ""},
        {"textured", "", "textures/checker.png", ""},
        {"textured", "_hd", "textures/checker.png_hd", ""},
        {"set", "", "textures/hero.png#repeat", ""},
        // The splice marks are taken out of the row's path.
        {"set_textured", "", "textures/checker.png", "textures/hero-mask.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " '" + c.suffix + "'");
        const Table29Data* row = appearance(c.row);
        ASSERT_NE(row, nullptr);
        AssembledModel own;
        ASSERT_GT(assembleModel(row, &own, String()), 0);
        ModelPreview preview(nullptr, row, false, 0, String(c.suffix));
        ASSERT_EQ(preview.model->parts.size(), own.parts.size());
        size_t meshes = 0;
        for (size_t p = 0; p < own.parts.size(); ++p) {
            for (size_t m = 0; m < own.parts[p].meshNames.size(); ++m) {
                const ModelMaterial* source = assembledMeshMaterial(own, own.parts[p], m);
                if (source == nullptr) continue;
                ASSERT_LT(m, preview.model->parts[p].meshDescs.size());
                const ModelMaterial* desc = preview.model->parts[p].meshDescs[m];
                ASSERT_NE(desc, nullptr);
                EXPECT_EQ(std::string(desc->texture(0).view()), c.base);
                // The row's second texture goes only where the mesh has one.
                const std::string ownSecond(source->texture(1).view());
                const std::string second = *c.second != '\0' ? c.second : ownSecond;
                EXPECT_EQ(std::string(desc->texture(1).view()), ownSecond.empty() ? "" : second + c.suffix);
                // The model's own material is left as it was.
                EXPECT_EQ(std::string(source->texture(0).view()), "textures/hero.png#repeat");
                ++meshes;
            }
        }
        EXPECT_GT(meshes, 0u);
        EXPECT_EQ(preview.materials.size(), meshes);
    }
}

// The client's home previews are made the same way: the appearance's textures, no suffix.
TEST_F(ModelPreviewTexturesTest, TheHomePreviewWearsTheAppearancesTextures) {
    const std::unique_ptr<HeldPreviewModel> held = makeHomePreviewModel(appearance("set_textured"));
    const auto* preview = dynamic_cast<const ModelPreview*>(held.get());
    ASSERT_NE(preview, nullptr);
    ASSERT_FALSE(preview->materials.empty());
    for (const auto& material : preview->materials) {
        EXPECT_EQ(std::string(material->texture(0).view()), "textures/checker.png");
    }
}

TEST(TextureNames, ARebuiltNameIsThePrefixTheNameWithoutTheRemovedTextAndTheSuffix) {
    struct Case {
        const char* path;
        const char* prefix;
        const char* removed;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {
        {"tex/a.png", "", "~", "", "tex/a.png"},
        {"~tex/~a.png~", "", "~", "_hd", "tex/a.png_hd"},
        {"tex/a.png", "data/", "", "_hd", "data/tex/a.png_hd"}, // nothing to take out
        {"xxx", "p/", "x", "", "p/"},                           // everything taken out
        {"", "p/", "~", "_hd", ""},                             // no name: none made
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(rebuildTextureName(String(c.path), c.prefix, c.removed, c.suffix).view()), c.expected)
            << c.path;
    }
}

} // namespace
} // namespace ql::test
