/*
 * Checks how model materials turn feature bits and texture slots into shader define text, and how
 * that text becomes shader keys. The first two tests set flags, slots and options on a fresh
 * material and compare the numbers parsed out of its defines with tables of expected values. The
 * later ones follow a built material through copying and through import, where a process-wide
 * switch decides which material class the importer creates. That switch is shared state, so the
 * import test turns it on before importing and off again before its last check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestFiles.h"
#include "models/ModelImporter.h"
#include "models/ModelResource.h"
#include "models/VariantModelMaterial.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// The feature numbers of a define text, in the order they were written (lines without one are skipped).
std::vector<int> defineNumbersOf(const String& text) {
    std::vector<int> numbers;
    const std::string all(text.view());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // A last line without a newline still counts: its end becomes the end of the text.
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        const size_t space = line.rfind(' ');
        // The space after "#define" is at index 7, so a last space beyond 8 means a value follows
        // the name. "#define TINT 301" has its last space at 12 and yields 301, while "#define
        // ENVIRONMENT" has only the one at 7 and is skipped. The value must start with a number,
        // since std::stoi throws otherwise.
        if (space != std::string::npos && space > 8) {
            numbers.push_back(std::stoi(line.substr(space + 1)));
        }
        start = end + 1;
    }
    return numbers;
}

// Each feature bit writes its own number, and some add a second one that depends on a slot. Bit 1
// writes 302, then 303 if slot 0 is filled, else 304 if 0x2000 is set, else 305. The full-mask row
// shows the filled slot winning over 0x2000: it holds 303 and no 304. Bit 10 is in that mask too,
// but its define has no number and so drops out of the list.
TEST(ModelMaterialDefines, FeatureBitsAndFilledSlotsWriteTheirNumbersInOrder) {
    struct Case {
        uint32_t flags;
        std::vector<std::pair<int, const char*>> textures;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {0x2, {}, {302, 305}},
        {0x2 | 0x2000, {}, {302, 304}},
        {0x2, {{0, "a.png"}}, {302, 303}},
        {0x40, {{8, "d1.png"}}, {319, 321}},
        {0x40, {{7, "d0.png"}, {9, "d2.png"}}, {319, 320, 322}},
        {0x80, {}, {306, 308}},
        {0x80, {{1, "b.png"}}, {306, 307}},
        {0x8 | 0x10 | 0x20, {{5, "e.png"}}, {310, 312, 313, 314, 316, 318}},
        {0x8 | 0x20, {{4, "s.png"}, {6, "r.png"}}, {310, 311, 316, 317}},
        {0x40000, {}, {}},
        // Every bit: the table's order, not the bits' order.
        {0x3FFFF, {{0, "a.png"}, {1, "b.png"}},
         {301, 302, 303, 306, 307, 309, 310, 312, 313, 315, 316, 318, 319, 323, 324, 325, 326, 327, 328, 329, 330}},
    };
    for (const Case& c : cases) {
        ModelMaterial material;
        material.setFlags(c.flags);
        for (const auto& [slot, path] : c.textures) material.texture(slot) = path;
        EXPECT_EQ(defineNumbersOf(material.shaderDefines()), c.numbers) << std::hex << c.flags;
    }
    // Bit 10 writes a define without a number, and a second one when the device reports feature 3.
    ModelMaterial environment;
    environment.setFlags(ModelMaterialFeature::kEnvironment);
    EXPECT_EQ(environment.shaderDefines(), "#define ENVIRONMENT\n");
    // The downcast is needed to reach setFeatureSupported() and is unchecked, so it relies on
    // createNullContext() returning a NullContext.
    std::shared_ptr<NullContext> device = std::static_pointer_cast<NullContext>(createNullContext());
    EXPECT_EQ(environment.shaderDefines(device.get()), "#define ENVIRONMENT\n");
    device->setFeatureSupported(3, true);
    EXPECT_EQ(environment.shaderDefines(device.get()), "#define ENVIRONMENT\n#define ENVIRONMENT_LOD\n");
    EXPECT_EQ(modelFeatureDefineNumber(ModelMaterialFeature::kVertexColour), 304);
    EXPECT_EQ(modelFeatureDefineNumber(ModelMaterialFeature::kGpuSkinning), 0);
}

// The variant's own numbers follow the base ones. 2003 needs bit 7 and equal paths in slots 0 and
// 1, and two empty paths count as equal, so 0x80 with both options gives 306, 308, 2003, 2001,
// 2002.
TEST(ModelMaterialDefines, VariantMaterialAddsItsOptionsAndAnAlternateKey) {
    struct Case {
        uint32_t flags;
        const char* texture0;
        const char* texture1;
        bool optionA, optionB;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {0x80, "a.png", "a.png", false, false, {306, 307, 2003}},
        {0x80, "a.png", "b.png", false, false, {306, 307}},
        {0x0, "a.png", "a.png", false, false, {}}, // equal slots without bit 7 add nothing
        {0x80, "", "", true, true, {306, 308, 2003, 2001, 2002}},
        {0x1, "", "", false, true, {301, 2002}},
    };
    for (const Case& c : cases) {
        VariantModelMaterial material;
        material.setFlags(c.flags);
        material.texture(0) = c.texture0;
        material.texture(1) = c.texture1;
        material.optionA = c.optionA;
        material.optionB = c.optionB;
        EXPECT_EQ(defineNumbersOf(material.shaderDefines()), c.numbers) << c.flags;
    }

    // The keys are made once: bits 8 and 9 move from the primary key to the alternate one.
    VariantModelMaterial material;
    material.shaderName = "standard";
    material.setFlags(0x1 | ModelMaterialFeature::kSkinned | ModelMaterialFeature::kShadowReceiver);
    // Building also strips the two moved bits from the material's flags, which is why
    // featureFlags() reads 0x1 afterwards. Each key is the shader name directly followed by the
    // define text.
    material.buildShaderKeys();
    EXPECT_EQ(material.featureFlags(), 0x1u);
    EXPECT_EQ(material.shaderKey, "standard#define TINT 301\n");
    EXPECT_EQ(material.alternateShaderKey, "standard#define TINT 301\n#define SKINNED 324\n#define SHADOWS 325\n");
    // New flags after the first build show that the key is kept: a rebuild from 0x2 would bring in
    // 302.
    material.setFlags(0x2);
    material.buildShaderKeys();
    EXPECT_EQ(material.shaderKey, "standard#define TINT 301\n") << "a second build changes nothing";

    struct Choice {
        int32_t word;
        uint16_t a, b;
        bool alternate;
    };
    // The neutral word is -1, not 0: the primary key is chosen only for -1 with both other values
    // zero, so {0, 0, 0} already selects the alternate.
    const Choice choices[] = {{-1, 0, 0, false}, {0, 0, 0, true}, {-1, 1, 0, true}, {-1, 0, 7, true}, {5, 2, 2, true}};
    for (const Choice& c : choices) {
        EXPECT_EQ(material.chooseAlternate(c.word, c.a, c.b), c.alternate) << c.word << " " << c.a << " " << c.b;
        // Addresses are compared because currentShaderKey() returns a reference to one of the two
        // members, following the latest chooseAlternate() call.
        EXPECT_EQ(&material.currentShaderKey(), c.alternate ? &material.alternateShaderKey : &material.shaderKey);
    }
}

TEST(ModelMaterialDefines, CopyFromTakesTheDescriptionAndDropsTheDrawState) {
    ModelResource owner;
    VariantModelMaterial source(&owner);
    source.name = "hull";
    source.shaderName = "standard";
    source.setRenderMode(1);
    source.sortOverride = 2;
    source.tintColor = 0x80FF0000u;
    source.color0 = 0xFF00FF00u;
    source.colour4 = 0xFF0000FFu;
    for (int slot = 0; slot < ModelMaterial::kTextureSlots; ++slot) {
        // Every slot gets a different path, so a slot copied to the wrong place would show up.
        source.texture(slot) = String(("t" + std::to_string(slot) + ".png").c_str());
    }
    source.textureParams = {3, 4, 5, 6};
    source.scalar1 = 0.25f;
    source.params = {1, 2, 3, 4};
    // Neither bit 8 nor bit 9 is set here, so building the keys leaves the flags at 0x8003 for the
    // comparison below.
    source.setFlags(0x8003);
    source.optionA = true;
    source.buildShaderKeys();

    VariantModelMaterial copy;
    // Set beforehand so that the later check proves copyFrom() resets the target's holder, rather
    // than finding a default.
    copy.textureHolders[3].flipped = true;
    copy.copyFrom(source);
    EXPECT_EQ(copy.name, "hull");
    // The owner is carried over as a pointer, so both materials refer to the same ModelResource,
    // which is declared first and therefore outlives them.
    EXPECT_EQ(copy.owner, &owner);
    EXPECT_EQ(copy.shaderName, "standard");
    EXPECT_EQ(copy.renderMode(), 1);
    EXPECT_EQ(copy.sortOverride, 2);
    EXPECT_EQ(copy.tintColor, 0x80FF0000u);
    EXPECT_EQ(copy.color0, 0xFF00FF00u);
    EXPECT_EQ(copy.colour4, 0xFF0000FFu);
    for (int slot = 0; slot < ModelMaterial::kTextureSlots; ++slot) {
        EXPECT_EQ(copy.texture(slot), source.texture(slot)) << slot;
    }
    EXPECT_EQ(copy.textureParams, source.textureParams);
    EXPECT_EQ(copy.scalar1, 0.25f);
    EXPECT_EQ(copy.params, source.params);
    EXPECT_EQ(copy.featureFlags(), 0x8003u);
    EXPECT_EQ(copy.shaderKey, source.shaderKey);
    EXPECT_TRUE(copy.optionA);
    EXPECT_FALSE(copy.textureHolders[3].flipped);
    EXPECT_FALSE(copy.built());
    // The key text comes across, yet the copy reports its keys as not built.
    EXPECT_FALSE(copy.keysBuilt());
}

TEST(ModelMaterialDefines, ImportersMakeVariantMaterialsOnceTheGameFactoryIsInstalled) {
    installVariantModelMaterials(true);
    for (const char* path : {"content/models/character.qlm", "content/models/character.gltf"}) {
        const std::vector<uint8_t> bytes = test::readSampleBytes(path);
        ModelResource model;
        ImportResult result;
        // The import runs inside the callback, so its result is handed out through the captured
        // variable.
        test::errorsDuring([&] { result = ModelImporter::importBytes(bytes.data(), bytes.size(), String(path), model); });
        ASSERT_TRUE(result.ok) << path;
        ASSERT_FALSE(model.materials().empty()) << path;
        // The list holds base-class pointers, so the cast tells which class was created: null
        // means it is not a variant.
        const auto* material = dynamic_cast<const VariantModelMaterial*>(model.materials()[0].get());
        ASSERT_NE(material, nullptr) << path;
        EXPECT_EQ(material->name, "body_skin") << path;
        // The test never builds the keys itself, so the import must have done it.
        EXPECT_TRUE(material->keysBuilt()) << path;
    }
    installVariantModelMaterials(false);
    const std::vector<uint8_t> bytes = test::readSampleBytes("content/models/character.qlm");
    ModelResource plain;
    // The import result is dropped here, so the check for a non-empty material list is what guards
    // the index below.
    test::errorsDuring([&] { ModelImporter::importBytes(bytes.data(), bytes.size(), String("character.qlm"), plain); });
    ASSERT_FALSE(plain.materials().empty());
    EXPECT_EQ(dynamic_cast<const VariantModelMaterial*>(plain.materials()[0].get()), nullptr);
}

} // namespace
} // namespace ql
