/*
 * Feeds small JSON descriptions to the material builder and checks the engine material that comes
 * out, the errors reported and the texture paths collected. materialWith wraps a description in
 * the QL_engine_material extension and parses it; the fixture's build passes the result to
 * buildModelMaterial with a shared document and path set. The fixture is new for each test, but
 * the material factory and the texture name prefixes are set through free functions and outlive
 * it, so TearDown resets both.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "files/Paths.h"
#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfLoader.h"
#include "json/gltf/GltfMaterialBuilder.h"

namespace ql {
namespace {

// A document with two textures: 0 names image 0 ("tex.png"), 1 names a missing image.
GltfDocument documentWithTextures() {
    GltfDocument document;
    document.images.resize(1);
    document.images[0].uri = "tex.png";
    document.textures.resize(2);
    document.textures[0].source = 0;
    document.textures[1].source = 5;
    return document;
}

// `description` is pasted in as raw JSON, so a test can pass a value of any kind, even a bare
// string. `name` goes between quotes unescaped and must hold no quote or backslash. The parse is
// checked with EXPECT_TRUE because ASSERT_ macros do not compile in a function that returns a
// value.
GltfMaterial materialWith(const std::string& description, const char* name = "gltf-name") {
    GltfMaterial material;
    const std::string text = std::string(R"({"name": ")") + name +
                             R"(", "extensions": {"QL_engine_material": )" + description + "}}";
    EXPECT_TRUE(readGltfRecord(GltfJson::parse(text), material)) << text;
    return material;
}

class GltfMaterialBuilderTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT_ macro ended the test body early. A factory left registered would
    // be asked for the materials of later tests in the same process, and the prefixes would change
    // their texture paths.
    void TearDown() override {
        setMaterialFactory(nullptr);
        setTextureNamePrefixes({});
    }

    // `paths` keeps growing over the calls within a test, so a test that compares the whole set
    // builds only once.
    std::unique_ptr<EngineMaterial> build(const GltfMaterial& material) {
        return buildModelMaterial(nullptr, document, material, "models/ship/", paths, "ship.gltf");
    }
    std::unique_ptr<EngineMaterial> build(const std::string& description) { return build(materialWith(description)); }

    GltfDocument document = documentWithTextures();
    std::set<std::string> paths;
};

TEST_F(GltfMaterialBuilderTest, NoCompleteDescriptionGivesNull) {
    GltfMaterial plain;
    EXPECT_EQ(build(plain), nullptr);

    GltfMaterial otherContainer;
    ASSERT_TRUE(readGltfRecord(GltfJson::parse(R"({"extras": {"QL_engine_material": {"parameters": {}}}})"),
                               otherContainer));
    EXPECT_EQ(build(otherContainer), nullptr);

    GltfMaterial noDescription;
    ASSERT_TRUE(readGltfRecord(GltfJson::parse(R"({"extensions": {"KHR_materials_unlit": {}}})"), noDescription));
    EXPECT_EQ(build(noDescription), nullptr);

    // Shader, blend mode and features do not help: without a `parameters` member the description
    // is incomplete. An empty object is enough, as the next test shows.
    EXPECT_EQ(build(R"({"shader": "unlit", "blendMode": 1, "features": ["skinned"]})"), nullptr);
    EXPECT_EQ(build(R"("not an object")"), nullptr);
}

TEST_F(GltfMaterialBuilderTest, HeaderDefaultsAndValues) {
    std::unique_ptr<EngineMaterial> plain = build(R"({"parameters": {}})");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kindPath.view(), "shaders/standard.shader");
    EXPECT_EQ(plain->mode, 4);
    // Bit 0x2 is set even with no features listed, so the flag values expected in the other tests
    // include it.
    EXPECT_EQ(plain->flags, 2u);
    EXPECT_TRUE(plain->name.isEmpty()); // the glTF material's own name is not used

    std::unique_ptr<EngineMaterial> full = build(R"({"shader": "unlit", "name": "hull", "parameters": {}})");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->kindPath.view(), "shaders/unlit.shader");
    EXPECT_EQ(full->name.view(), "hull");

    // A blend mode may be a number or a name. Names match by exact case, so "Add" is as unknown as
    // "glow", and both fall back to the default 4 instead of failing the build.
    const struct {
        const char* mode;
        int32_t expected;
    } modes[] = {{"2.0", 2}, {"5", 5}, {R"("add")", 2}, {R"("premultiplied")", 5}, {R"("Add")", 4}, {R"("glow")", 4}};
    for (const auto& m : modes) {
        std::unique_ptr<EngineMaterial> material =
            build(std::string(R"({"blendMode": )") + m.mode + R"(, "parameters": {}})");
        ASSERT_NE(material, nullptr) << m.mode;
        EXPECT_EQ(material->mode, m.expected) << m.mode;
    }
}

TEST_F(GltfMaterialBuilderTest, FlagsWithoutAFactory) {
    // Known names are OR-ed onto the base 0x2. As `skinned` alone gives 0x3, `twoSide` accounts
    // for the 0x20 in 0x23 and `vertexAO` for the 0x80 in 0x83. An object serves as well as an
    // array, its values being read as names, so "shadows" adds 0x4. In the row with three names
    // and two reports, one name is known but adds no bit beyond the base.
    const struct {
        const char* flags;
        uint32_t expected;
        int reports; // unknown names are reported; elements that are no text are passed over
    } cases[] = {
        {R"(["skinned", "twoSide"])", 0x23, 0},
        {R"(["skinned", "vertexAO"])", 0x83, 0},
        {R"(["hdr", "premultipliedTextures", "distortion"])", 0x2 | 0x20000 | 0x4000 | 0x8000, 0},
        {R"(["unknown", 7, null])", 0x2, 1},
        {R"(["Skinned", "culling", "sparkle"])", 0x2, 2},
        {R"({"a": "shadows"})", 0x6, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<EngineMaterial> material;
        // The lambda assigns to the outer `material`, so a single build supplies both the error
        // count and the result checked below.
        EXPECT_EQ(test::errorsDuring([&] {
                      material = build(std::string(R"({"features": )") + c.flags + R"(, "parameters": {}})");
                  }),
                  c.reports)
            << c.flags;
        ASSERT_NE(material, nullptr) << c.flags;
        EXPECT_EQ(material->flags, c.expected) << c.flags;
    }
}

TEST_F(GltfMaterialBuilderTest, UnknownFeatureNamesAreReportedWithTheirModel) {
    const int before = getErrorCount();
    ::testing::internal::CaptureStdout();
    const uint32_t flags = featureFlagsFromNames({"skinned", "glitter"}, "ship.qlm");
    // Ends the capture before the first check, so that a failing assertion prints to the real
    // output and not into the captured text.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(flags, 0x3u);
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_NE(printed.find("ship.qlm: unknown material feature 'glitter'"), std::string::npos) << printed;
    EXPECT_EQ(test::errorsDuring([] { EXPECT_EQ(featureFlagsFromNames({}, "ship.qlm"), 0x2u); }), 0);
}

class RecordingMaterial : public EngineMaterial {
public:
    RecordingMaterial(ModelResource* resource, String kind) : EngineMaterial(resource), kind(std::move(kind)) {}
    String kind;
};

// Gives answers a test can recognise: the material is a RecordingMaterial that holds the requested
// kind, and `special` is the one name with a flag bit. Zero stands for a name the factory does not
// know.
class TestFactory : public MaterialFactory {
public:
    std::unique_ptr<EngineMaterial> createMaterial(ModelResource* resource, const String& kind) override {
        return std::make_unique<RecordingMaterial>(resource, kind);
    }
    uint32_t flagBits(const String& text) const override { return text.view() == "special" ? 0x10000u : 0u; }
};

TEST_F(GltfMaterialBuilderTest, FactoryMakesTheMaterialAndKnowsTheFlags) {
    TestFactory factory;
    setMaterialFactory(&factory);
    std::unique_ptr<EngineMaterial> material =
        build(R"({"shader": "water", "features": ["special", "skinned"], "parameters": {}})");
    ASSERT_NE(material, nullptr);
    // The cast holds because the registered factory makes nothing but RecordingMaterial objects.
    // The kind it recorded is the bare shader name, not the shaders/ path expected when no factory
    // is set.
    auto* recording = static_cast<RecordingMaterial*>(material.get());
    EXPECT_EQ(recording->kind.view(), "water");
    // 0x10000 from the factory joined with the base 0x2; `skinned` would add 0x1 if the built-in
    // names were still consulted.
    EXPECT_EQ(material->flags, 0x10002u);
    // The factory's names only: "skinned" is none of them, and adds nothing without a report.
    std::unique_ptr<EngineMaterial> quiet;
    EXPECT_EQ(test::errorsDuring([&] { quiet = build(R"({"features": ["skinned"], "parameters": {}})"); }), 0);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->flags, 0x2u);

    std::unique_ptr<EngineMaterial> rejected;
    // Stricter than without a factory: there the elements 7 and null were passed over, here the
    // number 3 is reported and the whole build fails.
    EXPECT_EQ(test::errorsDuring([&] { rejected = build(R"({"features": ["special", 3], "parameters": {}})"); }), 1);
    EXPECT_EQ(rejected, nullptr);
}

TEST_F(GltfMaterialBuilderTest, FixedParameters) {
    std::unique_ptr<EngineMaterial> material = build(R"({"parameters": {
        "diffuse": [1, 0, 0, 1], "emissive": [0, 0, 0, 0.5], "ambient": [2, -1, 0.5, 1, 9],
        "rimColor": [0, 1, 0, true], "specular": [0, 0, 1, 1],
        "opacity": 0.5, "factor": [0.25, 9], "texParams": [1, 2, 3, 4],
        "colorTexture": {"index": 0}, "normalTexture": {"index": 1}, "maskTexture": {"texCoord": 1}}})");
    ASSERT_NE(material, nullptr);
    // Colours are packed with alpha in the top byte, then red, green and blue, so [1, 0, 0, 1]
    // becomes FF FF 00 00.
    EXPECT_EQ(material->colour1, 0xFFFF0000u);
    // Alpha 0.5 gives 0.5 * 255 = 127.5, cut to 127 = 0x7F.
    EXPECT_EQ(material->colour4, 0x7F000000u);
    EXPECT_EQ(material->colour2, 0xFFFF007Fu); // components clamped to 0..1
    // The JSON true in the alpha place counts as 1, hence 0xFF. A string or a null among the
    // elements fails the build instead.
    EXPECT_EQ(material->colour3, 0xFF00FF00u);
    EXPECT_EQ(material->colour5, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(material->scalar1, 0.5f);
    EXPECT_FLOAT_EQ(material->scalar2, 0.25f);
    EXPECT_EQ(material->vector, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(material->texture1.view(), "models/ship/tex.png#repeat");
    EXPECT_TRUE(material->texture5.isEmpty()); // texture 1 names a missing image (reported)
    EXPECT_TRUE(material->texture4.isEmpty()); // no index
    // The missing image's empty path is in the set as well; the member without index resolves nothing.
    EXPECT_EQ(paths, (std::set<std::string>{"", "models/ship/tex.png#repeat"}));
}

TEST_F(GltfMaterialBuilderTest, NamedParametersAndFixedKeysOfAnotherKind) {
    // Keys outside the fixed set are sorted into lists by the kind of their value; a string, a
    // null and an object without an index land in none of them. Fixed keys with a value of another
    // kind differ: the number under `diffuse` becomes a named float, while the string under
    // `opacity` and the empty array under `factor` leave their scalars at 0.
    std::unique_ptr<EngineMaterial> material = build(R"({"parameters": {
        "glow": true, "strength": 0.25, "offsets": [1, 2], "detail": {"index": 0},
        "label": "text", "nothing": null, "plain": {"other": 1},
        "diffuse": 3, "opacity": "x", "factor": []}})");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->boolParameters, (std::vector<std::pair<String, bool>>{{String("glow"), true}}));
    ASSERT_EQ(material->floatParameters.size(), 2u); // key order: diffuse, strength
    EXPECT_EQ(material->floatParameters[0].first.view(), "diffuse");
    EXPECT_FLOAT_EQ(material->floatParameters[0].second, 3.0f);
    EXPECT_EQ(material->floatParameters[1].first.view(), "strength");
    EXPECT_FLOAT_EQ(material->floatParameters[1].second, 0.25f);
    ASSERT_EQ(material->floatArrayParameters.size(), 1u);
    EXPECT_EQ(material->floatArrayParameters[0].second, (std::vector<float>{1, 2}));
    ASSERT_EQ(material->textureParameters.size(), 1u);
    EXPECT_EQ(material->textureParameters[0].first.view(), "detail");
    EXPECT_EQ(material->textureParameters[0].second.view(), "models/ship/tex.png#repeat");
    EXPECT_EQ(material->colour1, 0u);
    EXPECT_FLOAT_EQ(material->scalar1, 0.0f);
    EXPECT_FLOAT_EQ(material->scalar2, 0.0f);
}

TEST_F(GltfMaterialBuilderTest, BadDescriptionsAreReportedAndGiveNull) {
    // One bad value rejects the whole description with a single report, whether it is a header
    // member of the wrong kind, an array element that is no number or a texture index given as
    // text.
    const char* cases[] = {
        R"({"shader": 3, "parameters": {}})",
        R"({"blendMode": true, "parameters": {}})",
        R"({"name": ["a"], "parameters": {}})",
        R"({"parameters": {"diffuse": [1, "0", 0, 1]}})",
        R"({"parameters": {"diffuse": [1, 0, null]}})",
        R"({"parameters": {"texParams": [1, 2, "3", 4]}})",
        R"({"parameters": {"offsets": [1, null]}})",
        R"({"parameters": {"colorTexture": {"index": "0"}}})",
    };
    for (const char* description : cases) {
        std::unique_ptr<EngineMaterial> material;
        EXPECT_EQ(test::errorsDuring([&] { material = build(description); }), 1) << description;
        EXPECT_EQ(material, nullptr) << description;
    }
}

TEST_F(GltfMaterialBuilderTest, ShortVectorsCountTheirMissingElementsAsZero) {
    // The last row traced: times 255 the channels are 51, 102, 153 and 204, or 0x33, 0x66, 0x99
    // and 0xCC, and alpha moves to the front, giving 0xCC336699. A missing alpha counts as 0, not
    // as opaque.
    const struct {
        const char* diffuse;
        uint32_t colour;
    } colours[] = {
        {"[1, 0, 0, 1]", 0xFFFF0000u},
        {"[0.5, 0.5, 0.5]", 0x007F7F7Fu}, // alpha 0, each channel truncated to 127
        {"[1]", 0x00FF0000u},
        {"[]", 0u},
        {"[0.2, 0.4, 0.6, 0.8, 1]", 0xCC336699u}, // elements past the fourth are not read
    };
    for (const auto& c : colours) {
        std::unique_ptr<EngineMaterial> material =
            build(std::string(R"({"parameters": {"diffuse": )") + c.diffuse + "}}");
        ASSERT_NE(material, nullptr) << c.diffuse;
        EXPECT_EQ(material->colour1, c.colour) << c.diffuse;
        // An array taken as a colour must not turn up a second time as a named float array, even
        // when it is empty or too long.
        EXPECT_TRUE(material->floatArrayParameters.empty()) << c.diffuse;
    }
    std::unique_ptr<EngineMaterial> material = build(R"({"parameters": {"texParams": [0.5, 2]}})");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->vector, (std::array<float, 4>{0.5f, 2.0f, 0.0f, 0.0f}));
}

TEST_F(GltfMaterialBuilderTest, ScalarMembersTakeANumberOrTheFirstElement) {
    // Values of the wrong kind do not fail the build here: the empty array and the string give 0.
    // So does true, although inside a colour array it counts as 1.
    const struct {
        const char* value;
        float expected;
    } cases[] = {
        {"2.0", 2.0f}, {"[2.0]", 2.0f}, {"[2, 7]", 2.0f}, {"0.25", 0.25f}, {"2", 2.0f},
        {"-3", -3.0f}, {"true", 0.0f},  {"[]", 0.0f},     {R"("2.0")", 0.0f},
    };
    for (const char* key : {"opacity", "factor"}) {
        for (const auto& c : cases) {
            paths.clear();
            std::unique_ptr<EngineMaterial> material =
                build(std::string(R"({"parameters": {")") + key + "\": " + c.value + "}}");
            ASSERT_NE(material, nullptr) << key << " " << c.value;
            const float member = std::string(key) == "opacity" ? material->scalar1 : material->scalar2;
            EXPECT_FLOAT_EQ(member, c.expected) << key << " " << c.value;
            // The member's key never becomes a named parameter, whatever its value.
            EXPECT_TRUE(material->floatParameters.empty()) << key << " " << c.value;
            EXPECT_TRUE(material->boolParameters.empty()) << key << " " << c.value;
        }
    }
}

TEST_F(GltfMaterialBuilderTest, ATextureGivenForAColourOnlyAddsItsPath) {
    std::unique_ptr<EngineMaterial> material = build(R"({"parameters": {"diffuse": {"index": 0}}})");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->colour1, 0u);
    EXPECT_EQ(paths, (std::set<std::string>{"models/ship/tex.png#repeat"}));
}

TEST_F(GltfMaterialBuilderTest, TextureUris) {
    GltfDocument d;
    const char* uris[] = {"-", "dir/p_tex.png", "p_tex.png", "tex.png#clamp", "", "../secret.png", "/abs.png",
                          "http://host/a.png", "a\\b.png"};
    for (const char* uri : uris) {
        d.images.emplace_back();
        d.images.back().uri = uri;
        d.textures.emplace_back();
        // Image and texture are appended in pairs, so the indices in the table below are positions
        // in `uris`. The image has to come first, since its index is the new size less one.
        d.textures.back().source = static_cast<int32_t>(d.images.size() - 1);
    }
    d.textures.emplace_back(); // no image
    // The prefix is cut from the file name, not from the start of the whole uri: dir/p_tex.png
    // becomes dir/tex.png.
    setTextureNamePrefixes({"p_"});
    // A bare file name gets the base directory, a uri with its own directory keeps that instead,
    // and #repeat is added unless a fragment is there already. An empty uri, a texture without an
    // image or an index outside the textures gives an empty path silently. A parent path, an
    // absolute path, a web address and a backslash also give an empty path, but with one report
    // each.
    const struct {
        int32_t index;
        const char* path;
        int reports;
    } cases[] = {
        {0, "-", 0},
        {1, "dir/tex.png#repeat", 0},
        {2, "base/tex.png#repeat", 0},
        {3, "base/tex.png#clamp", 0},
        {4, "", 0},
        {5, "", 1},
        {6, "", 1},
        {7, "", 1},
        {8, "", 1},
        {9, "", 0},
        {10, "", 0},
        {-1, "", 0},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(test::errorsDuring([&] { path = textureUriForIndex(c.index, d, "base/", "model", "material"); }),
                  c.reports)
            << c.index;
        EXPECT_EQ(path, c.path) << c.index;
    }
}

TEST_F(GltfMaterialBuilderTest, MaterialOfALoadedModel) {
    const std::string path = test::sourcePath("tests/json/gltf/fixtures/triangle.gltf");
    const GltfDocument model = readGltfText(path.c_str());
    ASSERT_EQ(model.materials.size(), 1u);
    std::unique_ptr<EngineMaterial> material =
        buildModelMaterial(nullptr, model, model.materials[0], directoryOf(path), paths, path);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->kindPath.view(), "shaders/unlit.shader");
    EXPECT_EQ(material->name.view(), "flat");
    EXPECT_EQ(material->mode, 4);
    // The base 0x2 plus 0x20, the bit that `twoSide` adds.
    EXPECT_EQ(material->flags, 0x22u);
    EXPECT_EQ(material->colour1, 0xFFFF0000u);
    EXPECT_EQ(std::string(material->texture1.view()), directoryOf(path) + "tex.png#repeat");
    EXPECT_EQ(paths.size(), 1u);
}

} // namespace
} // namespace ql
