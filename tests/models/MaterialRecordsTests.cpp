/*
 * Checks how described material records become model materials, by three routes. Records built in
 * code go straight to importMaterialFromRecord; records written to JSON text are read back through
 * a MaterialRecordLibrary and looked up by name; and a library read from a file is handed to
 * ModelImporter, which picks from it while importing a model. The last route goes through the
 * global virtual file system, so its primary folder has to be set before a relative path is read
 * and reset afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "files/VirtualFileSystem.h"
#include "models/MaterialRecords.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"

namespace ql {
namespace {

// Kind 1 goes with a single float in value. The kind is set by hand, so it must change together
// with the type stored.
PropertyValue numberParameter(const char* name, float value) {
    PropertyValue parameter;
    parameter.name = String(name);
    parameter.kind = 1;
    parameter.value = value;
    return parameter;
}

// Kind 2 goes with four floats, used for colours (red, green, blue, alpha from 0 to 1) as well as
// for plain vectors such as texParams.
PropertyValue vectorParameter(const char* name, std::array<float, 4> values) {
    PropertyValue parameter;
    parameter.name = String(name);
    parameter.kind = 2;
    parameter.value = values;
    return parameter;
}

// A record derived from the described material is one too.
class TintedMaterialRecord : public DescribedMaterialRecord {};

// Shares only the serializable base with the described material, so the importer has to turn it
// down by its type.
class OtherRecord : public SerializableRecord {
public:
    void describe(FieldVisitor&) override {}
};

// Each row is both input and expectation: a colour1 other than 0 adds the diffuse and opacity
// parameters, and a scalar2 other than 1 adds an unknown property and factor. A new row that needs
// other parameters needs its own branch in the loop.
TEST(MaterialRecords, ARecordGivesItsNameShaderModeFeaturesAndParameters) {
    struct Case {
        const char* label;
        // Names a row leaves out are null, and the loop skips them.
        const char* features[3];
        uint32_t flags;
        uint32_t colour1;
        float scalar1;
        float scalar2;
    };
    const Case cases[] = {
        // A material's scalars start at 1.
        {"plain", {}, 0x2u, 0, 1.0f, 1.0f},
        // Features 1 and 3 of the table: 2 | 0x1 | 0x80.
        {"skinned", {"skinned", "vertexAO"}, 0x83u, 0, 1.0f, 1.0f},
        {"coloured", {"culling"}, 0x2u, 0xFFFF0000u, 0.75f, 1.0f},
        // An unknown feature adds nothing; an unknown property is passed over.
        {"unknown", {"sparkle", "glossy"}, 0x1002u, 0, 1.0f, 4.0f},
    };
    for (const Case& c : cases) {
        TintedMaterialRecord record;
        record.name = String(c.label);
        record.shaderName = String("toon");
        record.blend = 6;
        for (const char* feature : c.features) {
            if (feature != nullptr) record.featureNames.add(String(feature));
        }
        if (c.colour1 != 0) {
            // Colours are packed with alpha in the top byte, then red, green and blue: {1, 0, 0,
            // 1} gives 0xFFFF0000. The opacity goes to scalar1 and leaves that alpha byte at 0xFF.
            record.parameters.push_back(vectorParameter("diffuse", {1.0f, 0.0f, 0.0f, 1.0f}));
            record.parameters.push_back(numberParameter("opacity", 0.75f));
        }
        if (c.scalar2 != 1.0f) {
            record.parameters.push_back(numberParameter("noSuchProperty", 9.0f));
            record.parameters.push_back(numberParameter("factor", 4.0f));
        }
        ModelResource resource;
        resource.setName(String("models/ship.qlm"));
        std::unique_ptr<ModelMaterial> material = importMaterialFromRecord(&resource, record);
        ASSERT_NE(material, nullptr) << c.label;
        EXPECT_EQ(material->name, c.label);
        EXPECT_EQ(material->shaderName, "toon");
        EXPECT_EQ(material->kindPath, "shaders/toon.shader");
        EXPECT_EQ(material->renderMode(), 6);
        EXPECT_EQ(material->featureFlags(), c.flags) << c.label;
        EXPECT_EQ(material->colour1, c.colour1) << c.label;
        EXPECT_FLOAT_EQ(material->scalar1, c.scalar1) << c.label;
        EXPECT_FLOAT_EQ(material->scalar2, c.scalar2) << c.label;
    }
    // The result is null for a record of another type, even with no resource given.
    EXPECT_EQ(importMaterialFromRecord(nullptr, OtherRecord()), nullptr);
}

TEST(MaterialRecords, ALibraryReadsItsRecordsBackFromJson) {
    DescribedMaterialRecord written;
    written.name = String("crate_wood");
    written.shaderName = String("toon");
    written.blend = 1;
    written.featureNames.add(String("rimLit"));
    written.parameters.push_back(vectorParameter("rimColor", {0.0f, 1.0f, 0.0f, 1.0f}));
    written.parameters.push_back(numberParameter("factor", 0.5f));
    written.parameters.push_back(vectorParameter("texParams", {1.0f, 2.0f, 3.0f, 4.0f}));
    // The same record is written twice, so the library meets a duplicate name and must count it
    // once.
    const std::string text = std::string("{\"materials\": [") + written.toJsonText().c_str() + ", " +
                             written.toJsonText().c_str() + "]}";
    MaterialRecordLibrary library;
    std::string problem;
    ASSERT_TRUE(library.readJsonText(String(text.c_str()), problem)) << problem << "\n" << text;
    EXPECT_EQ(library.count(), 1); // the first record of a name wins
    ModelResource resource;
    std::unique_ptr<ModelMaterial> material = library.findMaterial(resource, String("crate_wood"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->renderMode(), 1);
    EXPECT_EQ(material->colour3, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(material->scalar2, 0.5f);
    EXPECT_EQ(material->vector, (std::array<float, 4>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(library.findMaterial(resource, String("other")), nullptr);

    // Texts that hold no library are refused; the records read before a bad one stay.
    for (const char* bad : {"", "[]", "{\"materials\": 5}", "{\"materials\": [5]}", "{\"materials\": [{\"name\": \"a\"}, 7]}"}) {
        MaterialRecordLibrary refused;
        // Cleared so that a message left by the previous text cannot satisfy the check below.
        problem.clear();
        EXPECT_FALSE(refused.readJsonText(String(bad), problem)) << bad;
        EXPECT_FALSE(problem.empty()) << bad;
        // Only the text with record "a" ahead of the bad element 7 leaves a record behind,
        // although reading it fails too.
        EXPECT_EQ(refused.count(), std::string(bad).find("\"a\"") != std::string::npos ? 1 : 0) << bad;
    }
}

// The primary content folder for one test; the file system is reset however the test ends.
struct PrimaryFolder {
    explicit PrimaryFolder(const std::string& path) {
        // The reset comes first because it also drops the primary folder, as the destructor relies
        // on.
        VirtualFileSystem::instance()->reset();
        VirtualFileSystem::instance()->setPrimary(path);
    }
    ~PrimaryFolder() { VirtualFileSystem::instance()->reset(); }
};

// The importer takes a material the library knows by name instead of building it from the file.
TEST(MaterialRecords, TheImporterTakesTheLibrarysMaterialByName) {
    test::TempDir dir;
    // The model is copied next to materials.json so that one primary folder serves both.
    ASSERT_TRUE(test::writeFile(dir.file("prop.qlm"), test::readFile(test::sourcePath("content/models/prop.qlm"))));
    ASSERT_TRUE(test::writeFile(dir.file("materials.json"),
                                std::string(R"({"materials": [{"name": "crate_wood", "shader": "toon", "blend": 2,)"
                                            R"( "parameters": [{"property": "diffuse", "kind": 2, "type": 2,)"
                                            R"( "vector": [0, 0, 1, 1]}]}]})")));
    // Declared after dir, so it is destroyed first: the file system lets go of the folder before
    // dir is destroyed.
    const PrimaryFolder folder(dir.path());
    MaterialRecordLibrary library;
    std::string problem;
    ASSERT_TRUE(library.readFile(String("materials.json"), problem)) << problem;
    EXPECT_FALSE(MaterialRecordLibrary().readFile(String("missing.json"), problem));

    ModelResource plain;
    ASSERT_TRUE(ModelImporter::importFile(String("prop.qlm"), plain).ok);
    ModelResource fromLibrary;
    // The same file is imported twice and only the library argument differs, so any difference
    // between the two materials comes from the library.
    ASSERT_TRUE(ModelImporter::importFile(String("prop.qlm"), fromLibrary, &library).ok);
    ASSERT_EQ(plain.materials().size(), 1u);
    ASSERT_EQ(fromLibrary.materials().size(), 1u);
    const ModelMaterial& own = *plain.materials()[0];
    const ModelMaterial& taken = *fromLibrary.materials()[0];
    EXPECT_EQ(own.name, "crate_wood");
    EXPECT_NE(own.shaderName, "toon");
    // Without a description the file's material draws its base texture as it is: opaque white times the texels
    // (a base colour of 0 would draw the crate black and see-through).
    EXPECT_EQ(own.colour1, 0xFFFFFFFFu);
    EXPECT_EQ(taken.name, "crate_wood");
    EXPECT_EQ(taken.shaderName, "toon");
    EXPECT_EQ(taken.renderMode(), 2);
    // The record's vector {0, 0, 1, 1} is opaque blue.
    EXPECT_EQ(taken.colour1, 0xFF0000FFu);
    EXPECT_FALSE(taken.shaderKey.isEmpty());
}

} // namespace
} // namespace ql
