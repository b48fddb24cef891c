/*
 * Feeds material descriptions, held as FlexBuffers documents, to the material builders and checks
 * the resulting ModelMaterial field by field. Most tests write the description as JSON text, which
 * descriptionBytes turns into bytes for buildDescribedMaterial together with the textures of
 * descriptionTextures; one test writes the bytes directly to control the value types. The run-time
 * tests pack the same bytes into the extensions of a Gltf table and go through
 * buildRuntimeMaterial instead. Texture name prefixes and the variant material installation are
 * process-wide state, so the test that changes them puts them back before its first fatal
 * assertion.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <flatbuffers/flexbuffers.h>

#include "ModelTestFiles.h"
#include "json/FlexBufferJson.h"
#include "json/JsonParser.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialDescription.h"
#include "models/VariantModelMaterial.h"

namespace ql {
namespace {

// The FlexBuffers document of a JSON text, as the content tool writes it into a material table.
std::vector<uint8_t> descriptionBytes(const char* json) {
    // The parsed tree is owned here and freed on return. The check is an EXPECT because a fatal
    // ASSERT only compiles in a function returning void; a text that does not parse is therefore
    // reported and then yields an empty vector instead of a null dereference.
    std::unique_ptr<JsonNode> tree(parseJson(String(json)));
    EXPECT_NE(tree, nullptr) << json;
    return tree != nullptr ? jsonToFlexBuffer(*tree) : std::vector<uint8_t>();
}

// Images 0 "p_body.png", 1 "maps/p_rim.png", 2 "glow.png#clamp", 3 the no-texture uri; texture i shows image i,
// texture 4 names a missing image.
GltfDocument descriptionTextures() {
    GltfDocument document;
    for (const char* uri : {"p_body.png", "maps/p_rim.png", "glow.png#clamp", "-"}) {
        GltfImage image;
        image.uri = uri;
        document.images.push_back(image);
    }
    // The last source, 9, lies past the four images, which is what makes texture 4 name a missing
    // one.
    for (int32_t source : {0, 1, 2, 3, 9}) {
        GltfTexture texture;
        texture.source = source;
        document.textures.push_back(texture);
    }
    return document;
}

// The damage test and the default of packedMaterialTables use this text too, so a change here
// reaches their expectations as well. The parameters mix keys with a fixed member, such as
// opacity, with free ones: rimPower, outline and wave end up in the named parameter lists.
constexpr const char* kEveryField = R"({"QL_engine_material": {
    "name": "hull",
    "shader": "toon",
    "blendMode": "add",
    "features": ["skinned", "glossy", "envMapped"],
    "parameters": {
        "diffuse": [1.0, 0.5, 0.0, 1.0],
        "colorTexture": {"index": 0},
        "secondTexture": {"index": 1},
        "detailTexture": {"index": 2},
        "maskTexture": {"index": 3},
        "opacity": 0.75,
        "rimPower": 3,
        "outline": true,
        "wave": [1, 2.5, 3]
    }}})";

TEST(ModelMaterialDescription, EveryFieldOfTheDocumentReachesTheMaterial) {
    // With this prefix set, "p_body.png" becomes "body.png" and "maps/p_rim.png" becomes
    // "maps/rim.png"; only the file name part loses it, not the directory.
    setTextureNamePrefixes({"p_"});
    installVariantModelMaterials(true);
    const std::vector<uint8_t> bytes = descriptionBytes(kEveryField);
    std::set<std::string> paths;
    std::string problem;
    std::unique_ptr<ModelMaterial> material = buildDescribedMaterial(nullptr, bytes.data(), bytes.size(), "hull", descriptionTextures(),
                                                                     "models/", "ship.qlm", paths, problem);
    // Both settings are undone before the first ASSERT, since a failing ASSERT leaves the test at
    // once and would carry them into the tests that follow.
    installVariantModelMaterials(false);
    setTextureNamePrefixes({});
    ASSERT_NE(material, nullptr) << problem;
    EXPECT_NE(dynamic_cast<VariantModelMaterial*>(material.get()), nullptr);
    EXPECT_EQ(material->name, "hull");
    EXPECT_EQ(material->shaderName, "toon");
    EXPECT_EQ(material->renderMode(), 2);
    // skinned gives 0x1, glossy 0x1000 and envMapped 0x400; with the default 0x2 the sum is
    // 0x1403. Features are added to the default flags, they do not replace them.
    EXPECT_EQ(material->featureFlags(), 0x2u | 0x1u | 0x1000u | 0x400u); // the default culling bit stays
    // The colour is packed as alpha, red, green, blue from the top byte down, and fractions are
    // cut off: 0.5 * 255 = 127.5 gives 0x7F, not 0x80.
    EXPECT_EQ(material->colour1, 0xFFFF7F00u);
    EXPECT_EQ(material->texture(0), "models/body.png#repeat");
    // A uri that already has a directory does not get "models/" in front, unlike the bare
    // "p_body.png". A uri without a marker gets "#repeat", while the "#clamp" of the next one is
    // kept.
    EXPECT_EQ(material->texture(1), "maps/rim.png#repeat");
    EXPECT_EQ(material->texture(5), "models/glow.png#clamp");
    // The no-texture uri passes through unchanged, with neither directory nor marker, and is still
    // collected in the path set below.
    EXPECT_EQ(material->texture(3), "-");
    EXPECT_FLOAT_EQ(material->scalar1, 0.75f);
    // Only rimPower is left for this list, because opacity went to scalar1. Its integer 3 arrives
    // as a float.
    ASSERT_EQ(material->floatParameters.size(), 1u);
    EXPECT_EQ(material->floatParameters[0].first, "rimPower");
    EXPECT_FLOAT_EQ(material->floatParameters[0].second, 3.0f);
    ASSERT_EQ(material->boolParameters.size(), 1u);
    EXPECT_EQ(material->boolParameters[0].first, "outline");
    EXPECT_TRUE(material->boolParameters[0].second);
    ASSERT_EQ(material->floatArrayParameters.size(), 1u);
    // An array that mixes integers and floats becomes one float array, in document order.
    EXPECT_EQ(material->floatArrayParameters[0].second, (std::vector<float>{1.0f, 2.5f, 3.0f}));
    EXPECT_EQ(paths, (std::set<std::string>{"models/body.png#repeat", "maps/rim.png#repeat", "models/glow.png#clamp", "-"}));
    // The keys are made of the description's shader and the feature defines (bit 0 tint, bit 12 gloss).
    EXPECT_EQ(material->shaderKey.view().substr(0, 4), "toon");
    EXPECT_NE(std::string(material->shaderKey.view()).find("#define GLOSS 327\n"), std::string::npos);
}

TEST(ModelMaterialDescription, DamagedOrEmptyDocumentsGiveNoMaterial) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool problemText; // refused with a message (else: read, but it describes no material)
    };
    // A FlexBuffers document is read from its end, where the root's type and width are stored, so
    // cutting off the second half takes the root away and leaves arbitrary bytes in its place.
    std::vector<uint8_t> truncated = descriptionBytes(kEveryField);
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> scrambled = descriptionBytes(kEveryField);
    // The size stays the same while every third byte changes; an exclusive or with a nonzero value
    // cannot leave a byte as it was.
    for (size_t i = 0; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
    // Two kinds of refusal are told apart. Bytes that cannot be read, or whose root is a plain
    // number, give a message; a readable document that describes no material gives null and leaves
    // the message empty. A missing "parameters" map belongs to the second kind, although an empty
    // one is enough for a material in the next test.
    const Case cases[] = {
        {"no bytes", {}, true},
        {"truncated", truncated, true},
        {"scrambled", scrambled, true},
        {"a number", descriptionBytes("7"), true},
        {"no description", descriptionBytes(R"({"other": {}})"), false},
        {"empty description", descriptionBytes(R"({"QL_engine_material": {}})"), false},
        {"no parameters", descriptionBytes(R"({"QL_engine_material": {"name": "a", "shader": "toon"}})"), false},
        {"shader of the wrong kind", descriptionBytes(R"({"QL_engine_material": {"shader": 4, "parameters": {}}})"), false},
        {"colour of texts", descriptionBytes(R"({"QL_engine_material": {"parameters": {"diffuse": [1, "0"]}}})"), false},
    };
    for (const Case& c : cases) {
        std::set<std::string> paths;
        std::string problem;
        std::unique_ptr<ModelMaterial> material;
        // The lambda captures by reference, so the material and the message it sets are still
        // there for the checks after the call.
        test::errorsDuring([&] {
            material = buildDescribedMaterial(nullptr, c.bytes.data(), c.bytes.size(), "m", descriptionTextures(), "models/",
                                              "ship.qlm", paths, problem);
        });
        EXPECT_EQ(material, nullptr) << c.what;
        // Compares in both directions: a case marked false fails if a message does appear.
        EXPECT_EQ(!problem.empty(), c.problemText) << c.what << ": " << problem;
    }
}

TEST(ModelMaterialDescription, SmallDescriptionsFillNameFlagsAndColours) {
    // Expected results for descriptions that set one thing at a time; whatever a case leaves out
    // shows the default, which is flags 0x2, colour 0 and render mode 4.
    struct Case {
        const char* json;
        const char* name;
        uint32_t flags;
        uint32_t colour1;
        int32_t mode;
    };
    // An empty name counts as no name. Flags 0x83 are the default 0x2 plus skinned 0x1 and
    // vertexAO 0x80, and an unknown feature adds nothing. blendMode may be a number, taken as the
    // mode itself, or a known word; an unknown word such as "glow" keeps mode 4 and does not
    // refuse the material.
    const Case cases[] = {
        // No name in the description: the file's material name stays.
        {R"({"QL_engine_material": {"parameters": {}}})", "table", 0x2, 0, 4},
        {R"({"QL_engine_material": {"name": "", "parameters": {}}})", "table", 0x2, 0, 4},
        {R"({"QL_engine_material": {"name": "own", "parameters": {}}})", "own", 0x2, 0, 4},
        {R"({"QL_engine_material": {"features": ["skinned", "vertexAO"], "parameters": {}}})", "table", 0x83, 0, 4},
        {R"({"QL_engine_material": {"features": ["sparkle"], "parameters": {}}})", "table", 0x2, 0, 4},
        {R"({"QL_engine_material": {"parameters": {"diffuse": [1, 0, 0, 1]}}})", "table", 0x2, 0xFFFF0000u, 4},
        {R"({"QL_engine_material": {"blendMode": 1, "parameters": {}}})", "table", 0x2, 0, 1},
        {R"({"QL_engine_material": {"blendMode": "premultiplied", "parameters": {}}})", "table", 0x2, 0, 5},
        {R"({"QL_engine_material": {"blendMode": "glow", "parameters": {}}})", "table", 0x2, 0, 4},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = descriptionBytes(c.json);
        std::set<std::string> paths;
        std::string problem;
        std::unique_ptr<ModelMaterial> material;
        test::errorsDuring([&] {
            material = buildDescribedMaterial(nullptr, bytes.data(), bytes.size(), "table", descriptionTextures(),
                                              "models/", "ship.qlm", paths, problem);
        });
        ASSERT_NE(material, nullptr) << c.json << ": " << problem;
        EXPECT_EQ(material->name, c.name) << c.json;
        EXPECT_EQ(material->featureFlags(), c.flags) << c.json;
        EXPECT_EQ(material->colour1, c.colour1) << c.json;
        EXPECT_EQ(material->renderMode(), c.mode) << c.json;
        // None of the cases names a shader, so each must end up with the default one.
        EXPECT_EQ(material->shaderName, "standard") << c.json;
    }
}

TEST(ModelMaterialDescription, FloatsAndIntegersOfTheDocumentKeepTheirKinds) {
    // The document's numbers reach the builder with their kinds: the scalar members take a number, integer
    // or float, or the first element of an array.
    struct Case {
        const char* parameters;
        float scalar1;
        float scalar2;
        uint32_t colour1;
    };
    // For an array only the first element counts, so [4, 1] gives 4. A colour with fewer than four
    // numbers leaves the others at zero, alpha included: [0.5, 0.5, 0.5] gives 0x007F7F7F and
    // [1.0, 0.0] gives 0x00FF0000.
    const Case cases[] = {
        {R"("opacity": 2.0, "factor": 2)", 2.0f, 2.0f, 0},
        {R"("opacity": 3, "factor": [2.0])", 3.0f, 2.0f, 0},
        {R"("opacity": 0.5, "factor": [4, 1])", 0.5f, 4.0f, 0},
        {R"("diffuse": [0.5, 0.5, 0.5])", 0.0f, 0.0f, 0x007F7F7Fu},
        {R"("diffuse": [1.0, 0.0])", 0.0f, 0.0f, 0x00FF0000u},
    };
    for (const Case& c : cases) {
        // The prefix opens three objects, hence the three closing braces; each case supplies just
        // the members of "parameters".
        const std::string json = std::string(R"({"QL_engine_material": {"parameters": {)") + c.parameters + "}}}";
        const std::vector<uint8_t> bytes = descriptionBytes(json.c_str());
        std::set<std::string> paths;
        std::string problem;
        std::unique_ptr<ModelMaterial> material = buildDescribedMaterial(
            nullptr, bytes.data(), bytes.size(), "table", descriptionTextures(), "models/", "ship.qlm", paths, problem);
        ASSERT_NE(material, nullptr) << c.parameters << ": " << problem;
        EXPECT_FLOAT_EQ(material->scalar1, c.scalar1) << c.parameters;
        EXPECT_FLOAT_EQ(material->scalar2, c.scalar2) << c.parameters;
        EXPECT_EQ(material->colour1, c.colour1) << c.parameters;
        // Keys with a fixed member are consumed by it and must not show up a second time as free
        // parameters.
        EXPECT_TRUE(material->floatParameters.empty()) << c.parameters;
    }
}

TEST(ModelMaterialDescription, ParameterValuesCountByTheirDocumentTypes) {
    // Signed integers and floats are float parameters, booleans boolean ones; an unsigned integer, a string
    // and a typed vector (of any length) set nothing, also under a fixed member's key.
    struct Case {
        const char* label;
        // Writes one value of the tested type under the given key. The lambdas in the table
        // capture nothing, which is what lets them convert to a plain function pointer.
        void (*value)(flexbuffers::Builder&, const char*);
        size_t floats;
        float first;
        size_t bools;
    };
    const Case cases[] = {
        {"int 3", [](flexbuffers::Builder& b, const char* k) { b.Int(k, 3); }, 1, 3.0f, 0},
        {"float 2.5", [](flexbuffers::Builder& b, const char* k) { b.Float(k, 2.5f); }, 1, 2.5f, 0},
        {"uint 3", [](flexbuffers::Builder& b, const char* k) { b.UInt(k, 3u); }, 0, 0.0f, 0},
        {"bool", [](flexbuffers::Builder& b, const char* k) { b.Bool(k, true); }, 0, 0.0f, 1},
        {"string", [](flexbuffers::Builder& b, const char* k) { b.String(k, "3"); }, 0, 0.0f, 0},
        {"typed vector",
         [](flexbuffers::Builder& b, const char* k) {
             const float v[2] = {1.0f, 2.0f};
             b.TypedVector(k, [&]() { b.Float(v[0]); b.Float(v[1]); });
         },
         0, 0.0f, 0},
        {"fixed typed vector",
         [](flexbuffers::Builder& b, const char* k) {
             const float v[3] = {1.0f, 2.0f, 3.0f};
             b.FixedTypedVector(k, v, 3);
         },
         0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // The document is built by hand because JSON text has no way to ask for an unsigned
        // integer or a typed vector.
        flexbuffers::Builder builder;
        builder.Map([&]() {
            builder.Map("QL_engine_material", [&]() {
                builder.Map("parameters", [&]() {
                    builder.Float("glow", 1.0f); // keeps the map from being empty
                    // The same value goes under a fixed member's key and under a free one, so a
                    // single document shows both routes.
                    c.value(builder, "opacity");
                    c.value(builder, "rimPower");
                });
            });
        });
        // The buffer may be fetched only after Finish. The reference taken next points into the
        // builder, which lives until the end of the loop pass.
        builder.Finish();
        const std::vector<uint8_t>& bytes = builder.GetBuffer();
        std::set<std::string> paths;
        std::string problem;
        std::unique_ptr<ModelMaterial> material = buildDescribedMaterial(
            nullptr, bytes.data(), bytes.size(), "table", descriptionTextures(), "models/", "ship.qlm", paths, problem);
        ASSERT_NE(material, nullptr) << c.label << ": " << problem;
        // "glow" always, "rimPower" when the value is a number parameter.
        ASSERT_EQ(material->floatParameters.size(), 1u + c.floats) << c.label;
        // Looks the entry up by name, so the test does not depend on the order of the list; the
        // size check above already covers a missing entry.
        for (const auto& [name, value] : material->floatParameters) {
            if (name == "rimPower") {
                EXPECT_FLOAT_EQ(value, c.first) << c.label;
            }
        }
        // The bool case writes true under both keys but expects one entry: the boolean under
        // "opacity" is dropped, not kept as a free parameter.
        EXPECT_EQ(material->boolParameters.size(), c.bools) << c.label;
        // The fixed scalar takes the numbers, signed integers and floats.
        const std::string label(c.label);
        EXPECT_FLOAT_EQ(material->scalar1, label == "float 2.5" ? 2.5f : label == "int 3" ? 3.0f : 0.0f) << c.label;
    }
}

TEST(ModelMaterialDescription, FeatureNamesCarryTheirDefineNumbers) {
    // Names are matched by exact case, so "Skinned" gives 0 like the empty name. A 0 means there
    // is no define number, not that the feature is unknown: envMapped has none, yet it sets flag
    // 0x400 in the tests around this one.
    const std::pair<const char*, int> cases[] = {
        {"skinned", 301}, {"culling", 302}, {"vertexAO", 306}, {"shadows", 309}, {"depthOff", 310},
        {"noZWrite", 313}, {"twoSide", 316}, {"additive", 319}, {"alphaTest", 324}, {"fogEnable", 325},
        {"rimLit", 326}, {"glossy", 327}, {"vertexColour", 304}, {"premultipliedTextures", 323}, {"hdr", 330},
        {"distortion", 328}, {"envMapped", 0}, {"Skinned", 0}, {"", 0},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(modelFeatureId(String(name)), id) << name;
    }
}

// A binary file's tables: material 0 described, material 1 without description.
std::vector<uint8_t> packedMaterialTables(const char* description = kEveryField) {
    // The tables are filled as plain objects first and packed in one go at the end; the object
    // tree owns its entries and is freed on return.
    modelfile::GltfT root;
    auto described = std::make_unique<modelfile::MaterialT>();
    described->name = "hull";
    described->extensions = descriptionBytes(description);
    root.materials.push_back(std::move(described));
    auto plain = std::make_unique<modelfile::MaterialT>();
    plain->name = "plain";
    root.materials.push_back(std::move(plain));
    // There is one image and one texture, so of the texture indices in kEveryField only 0 has an
    // entry here. The uri carries no prefix because no prefixes are set in the tests using these
    // tables.
    auto image = std::make_unique<modelfile::ImageT>();
    image->uri = "body.png";
    root.images.push_back(std::move(image));
    auto texture = std::make_unique<modelfile::TextureT>();
    texture->source = 0;
    root.textures.push_back(std::move(texture));
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(modelfile::Gltf::Pack(builder, &root));
    // Copies the finished bytes out, as the builder releases its memory when the function returns.
    return std::vector<uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
}

TEST(ModelMaterialDescription, RunTimeMaterialsComeFromTheFilesTables) {
    const std::vector<uint8_t> bytes = packedMaterialTables();
    // The root is a view into bytes, not a copy, so the vector has to outlive every use of it.
    const modelfile::Gltf& root = *flatbuffers::GetRoot<modelfile::Gltf>(bytes.data());
    std::string problem;
    std::shared_ptr<ModelMaterial> material = buildRuntimeMaterial(root, 0, "models/", "ship.qlm", problem);
    ASSERT_NE(material, nullptr) << problem;
    EXPECT_EQ(material->name, "hull");
    EXPECT_EQ(material->texture(0), "models/body.png#repeat");
    EXPECT_EQ(material->owner, nullptr);
    struct Refused {
        int32_t index;
        const char* problem;
    };
    // Index 1 exists but carries no extensions, 2 is the first index past the end and -1 lies
    // below the range; the exact text of each message is part of the check.
    for (const Refused& c : {Refused{1, "material 'plain' has no description"}, Refused{2, "material 2 does not exist"},
                             Refused{-1, "material -1 does not exist"}}) {
        // Cleared so that a message left by the previous case cannot pass for this one.
        problem.clear();
        EXPECT_EQ(buildRuntimeMaterial(root, c.index, "models/", "ship.qlm", problem), nullptr) << c.index;
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(ModelMaterialDescription, RunTimeMaterialsNameTheFeaturesNoBitIsKnownFor) {
    struct Case {
        const char* features;
        const char* logged; // the features named in the debug log, in order
        uint32_t flags;
    };
    // "Glossy" is unknown because of its capital letter, while envMapped is known by its flag:
    // 0x400 plus the default 0x2 gives 0x402. Naming culling changes nothing, as its bit is
    // already set.
    const Case cases[] = {
        {R"(["skinned", "sparkle"])", "sparkle", 0x3u},
        {R"(["Glossy", "envMapped", "x"])", "Glossy x", 0x402u},
        {R"(["culling"])", "", 0x2u},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"QL_engine_material": {"name": "hull", "features": )") + c.features +
                                 R"(, "parameters": {"diffuse": [1.0, 1.0, 1.0, 1.0]}}})";
        const std::vector<uint8_t> bytes = packedMaterialTables(json.c_str());
        const modelfile::Gltf& root = *flatbuffers::GetRoot<modelfile::Gltf>(bytes.data());
        std::string problem;
        // The capture has to be closed before the ASSERT below, otherwise a failure would leave
        // the test with standard output still redirected.
        testing::internal::CaptureStdout();
        std::shared_ptr<ModelMaterial> material = buildRuntimeMaterial(root, 0, "models/", "ship.qlm", problem);
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_NE(material, nullptr) << c.features << ": " << problem;
        EXPECT_EQ(material->featureFlags(), c.flags) << c.features;
        std::string logged;
        // Collects the quoted name after each occurrence of the message and joins them with
        // blanks, so the messages for "Glossy" and "x" read "Glossy x". Searching on from at + 1
        // keeps the same occurrence from being found again.
        for (size_t at = output.find("unknown feature '"); at != std::string::npos;
             at = output.find("unknown feature '", at + 1)) {
            const size_t start = at + std::strlen("unknown feature '");
            logged += (logged.empty() ? "" : " ") + output.substr(start, output.find('\'', start) - start);
        }
        EXPECT_EQ(logged, c.logged) << c.features;
        // The line naming the model and the material is required only when a feature was unknown.
        if (*c.logged != '\0') {
            EXPECT_NE(output.find("model 'ship.qlm', material 'hull'"), std::string::npos) << output;
        }
    }
}

} // namespace
} // namespace ql
