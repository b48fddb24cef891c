#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "effects/EffectDefinition.h"
#include "effects/EffectLibrary.h"
#include "effects/ParticleAssetRegistry.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "LogCapture.h"

namespace ql {
namespace {

class NamedRefTest : public ::testing::Test {
protected:
    void TearDown() override { EffectRegistry::shutdown(); }
};

std::vector<std::string> rowNames(const TypeDescriptor* type) {
    std::vector<std::string> names;
    for (const FieldDescriptor* f = type->fields; f != nullptr && f->name != nullptr; ++f) {
        names.push_back(f->name);
    }
    return names;
}

// The reference types have no rows of their own; the records that hold them keep their table order.
TEST_F(NamedRefTest, Descriptions) {
    EXPECT_TRUE(rowNames(NamedRef::getTypeDescriptor()).empty());
    EXPECT_TRUE(rowNames(NamedRefList::getTypeDescriptor()).empty());
    EXPECT_NE(NamedRef::getTypeDescriptor()->ops, nullptr);
    EXPECT_EQ(NamedRef().describeType(), NamedRef::getTypeDescriptor());
    EXPECT_EQ(rowNames(RefListEffectDefinition::getTypeDescriptor()),
              (std::vector<std::string>{"emitterSettings", "visualSettings", "assets"}));
    EXPECT_EQ(rowNames(ReferencedTextRecord::getTypeDescriptor()),
              (std::vector<std::string>{"reference", "textValue1", "textValue2", "textValue3", "textValue4",
                                        "textOffset"}));
    const FieldDescriptor* trail = ParticleVisualSettings::getTypeDescriptor()->findField("trailImage");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->nestedType, NamedRef::getTypeDescriptor());
    EXPECT_NE(trail->handler, nullptr);
    EXPECT_EQ(ReferencedTextRecord().textValue4, 72.0f);
}

// A reference-list definition with trail image and references survives JSON; the references are stored as
// a name and a list of names.
TEST_F(NamedRefTest, RefListDefinitionRoundTrips) {
    RefListEffectDefinition d;
    d.emitterSettings.maxParticles = 12;
    d.emitterSettings.modules = {std::make_shared<DragModule>()};
    d.visualSettings.trailImage = NamedRef(String("streak"));
    d.visualSettings.image = "smoke";
    d.assets.name = String("smoke assets");
    d.assets.refs = {NamedRef(String("smoke")), NamedRef(String("streak"))};
    auto holder = std::make_shared<int>(1);
    d.assets.refs[0].target = holder;
    JsonObject object;
    writeRefListEffectDefinition(d, object);
    const std::string text(JsonNode::toText(&object).view());
    EXPECT_NE(text.find("\"assets\":{\"name\":\"smoke assets\",\"refs\":[\"smoke\",\"streak\"]}"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"trailImage\":\"streak\""), std::string::npos) << text;

    RefListEffectDefinition back;
    ASSERT_TRUE(readRefListEffectDefinition(back, object));
    EXPECT_EQ(back.assets, d.assets);
    EXPECT_EQ(back.assets.refs[0].lock(), nullptr); // only names are stored
    EXPECT_EQ(back.visualSettings.trailImage.name, String("streak"));
    EXPECT_EQ(back.emitterSettings.maxParticles, 12);
    EXPECT_EQ(back.emitterSettings.modules.size(), 1u);
    // Reading over a resolved reference with the same name keeps its target; another name drops it.
    EXPECT_TRUE(readRefListEffectDefinition(d, object));
    EXPECT_EQ(d.assets.refs[0].lock(), holder);
}

TEST_F(NamedRefTest, StoredFormsAndVersions) {
    struct Case {
        const char* json;
        bool ok;
        size_t refs;
        size_t modules;
    };
    const Case cases[] = {
        {R"({"version": 6, "assets": {"name": "a", "refs": ["x", "y", "z"]}})", true, 3, 0},
        {R"({"version": 6, "assets": {"name": "a"}})", true, 0, 0},
        {R"({"version": 6, "assets": 5})", true, 0, 0},
        {R"({"version": 6, "assets": {"refs": [1, "y"]}})", true, 2, 0}, // a number is no name: left empty
        {R"({"version": 2})", false, 0, 0},
        // Version 1: the blocks without a reference list.
        {R"({"version": 1, "emitterSettings": {"modules": [{"type": "DragModule"}]}, "assets": {"refs": ["x"]}})",
         true, 0, 1},
        // The older layout: no reference list; the emission and shape parameters become modules.
        {R"({"emitterSettings": {"rate": 5}})", true, 0, 2},
        // The asset arrays of both older layouts become the reference list, by name, else by file.
        {R"({"version": 1, "assets": [{"file": "t/a.png", "name": "a"}, {"file": "b.png"}, {}]})", true, 2, 0},
        {R"({"emitterSettings": {"rate": 5}, "assets": [{"name": "x"}]})", true, 1, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<JsonNode> root(parseJson(String(c.json)));
        ASSERT_NE(root, nullptr) << c.json;
        RefListEffectDefinition d;
        bool ok = false;
        test::errorsDuring([&] { ok = readRefListEffectDefinition(d, static_cast<JsonObject&>(*root)); });
        EXPECT_EQ(ok, c.ok) << c.json;
        if (ok) {
            EXPECT_EQ(d.assets.refs.size(), c.refs) << c.json;
            EXPECT_EQ(d.emitterSettings.modules.size(), c.modules) << c.json;
        }
    }
    // A list longer than allowed is cut and reported.
    std::string many = R"({"version": 6, "assets": {"refs": [)";
    for (int i = 0; i < NamedRefList::kMaxRefs + 10; ++i) many += i ? ",\"r\"" : "\"r\"";
    many += "]}}";
    std::unique_ptr<JsonNode> root(parseJson(String(many.c_str())));
    ASSERT_NE(root, nullptr);
    RefListEffectDefinition d;
    EXPECT_GE(test::errorsDuring([&] { readRefListEffectDefinition(d, static_cast<JsonObject&>(*root)); }), 1);
    EXPECT_EQ(d.assets.refs.size(), static_cast<size_t>(NamedRefList::kMaxRefs));
}

TEST_F(NamedRefTest, ReferencedTextRecordRoundTrips) {
    ReferencedTextRecord r;
    r.reference = NamedRef(String("title_font"));
    r.textValue2 = 1.5f;
    r.textOffset = {3.0f, -4.0f};
    JsonObject object;
    {
        JsonRecordWriter writer(&object);
        FieldWalker(ReferencedTextRecord::getTypeDescriptor()).walk(&r, writer);
    }
    ReferencedTextRecord back;
    back.textValue4 = 10.0f;
    JsonRecordReader reader(&object);
    FieldWalker(ReferencedTextRecord::getTypeDescriptor()).walk(&back, reader);
    EXPECT_FALSE(reader.hasFailed());
    EXPECT_EQ(back.reference, r.reference);
    EXPECT_EQ(back.textValue2, 1.5f);
    EXPECT_EQ(back.textValue4, 72.0f);
    EXPECT_EQ(back.textOffset.x, 3.0f);
    EXPECT_EQ(back.textOffset.y, -4.0f);
}

// An asset-id registry answering for ids by their last byte.
struct IdTable : ParticleAssetRegistry {
    std::map<uint8_t, std::string> names;
    bool resolve(const NamedRef&, ParticleAssetView&) override { return false; }
    bool resolve(const AssetIdRef& reference, ParticleAssetView& out) override {
        const auto found = names.find(reference.id[15]);
        if (reference.isNull() || found == names.end()) return false;
        out = ParticleAssetView{{textureSourceType()}, found->second, nullptr};
        return true;
    }
    uint32_t textureSourceType() const override { return 7; }
    uint32_t imageAssetType() const override { return 8; }
};

AssetIdRef idRef(uint8_t last, const char* name = "") {
    AssetIdRef ref;
    ref.id[15] = last;
    ref.name = name;
    return ref;
}

// A definition's texture ids survive its document; an instance draws with a handle of each id's asset
// name, in order, one for every id: an id the registry does not know keeps its place with a handle that
// names no source, so the later ids keep their indexes; a definition without ids makes no instance.
TEST_F(NamedRefTest, DefinitionTextureIdsNameTheInstanceTextures) {
    EffectDefinition d;
    d.assets.items = {idRef(3, "smoke.png"), idRef(9), idRef(4, "star.png")};
    JsonObject saved;
    writeEffectDefinition(d, saved);
    EffectDefinition back;
    ASSERT_TRUE(readEffectDefinition(back, saved));
    ASSERT_EQ(back.assets.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.assets.items[i], d.assets.items[i]) << i;
    }

    IdTable table;
    table.names = {{3, "smoke.png"}, {4, "star.png"}};
    ParticleAssetRegistry* before = particleAssetRegistry();
    setParticleAssetRegistry(&table);
    const std::unique_ptr<EffectInstance> instance = back.createInstance();
    EffectDefinition none;
    const std::unique_ptr<EffectInstance> noInstance = none.createInstance();
    setParticleAssetRegistry(before);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->resources.size(), 3u) << "the unknown id keeps its place";
    EXPECT_EQ(instance->resources[0]->source, "smoke.png");
    EXPECT_EQ(instance->resources[1]->source, "");
    EXPECT_EQ(instance->resources[1]->texture, nullptr);
    EXPECT_EQ(instance->resources[2]->source, "star.png");
    EXPECT_EQ(instance->resources[0]->texture, nullptr);
    EXPECT_EQ(instance->resources[0]->lastUsed, -1.0f);
    EXPECT_EQ(noInstance, nullptr) << "no texture id: no instance";
    JsonObject plainSaved;
    writeEffectDefinition(none, plainSaved);
    EXPECT_EQ(plainSaved.find("assets"), nullptr) << "no asset array is written for a definition without one";
}

// The layouts that stored name and file pairs (version 2, and the older one without a version) keep their
// textures: each pair becomes a reference by its file, else its name (no path resolver is installed here,
// so the id stays null); empty pairs are dropped.
TEST_F(NamedRefTest, StoredTexturePairsBecomeReferences) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {R"({"version": 2, "emitterSettings": {"maxParticles": 3}, "assets": [{"name": "smoke", "file": "a.png"},
            {"name": "star"}, {}]})", {"a.png", "star"}},
        {R"({"emitterSettings": {"rate": 5}, "assets": [{"file": "a.png"}]})", {"a.png"}},
        {R"({"version": 2, "emitterSettings": {"maxParticles": 3}})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<JsonNode> old(parseJson(String(c.text)));
        ASSERT_NE(old, nullptr);
        EffectDefinition upgraded;
        ASSERT_TRUE(readEffectDefinition(upgraded, static_cast<JsonObject&>(*old)));
        std::vector<std::string> names;
        for (const AssetIdRef& ref : upgraded.assets.items) {
            EXPECT_TRUE(ref.isNull());
            names.push_back(ref.name);
        }
        EXPECT_EQ(names, c.names);
    }
    std::unique_ptr<JsonNode> later(parseJson(String(R"({"version": 4})")));
    EffectDefinition unread;
    bool read = true;
    EXPECT_EQ(test::errorsDuring([&] { read = readEffectDefinition(unread, static_cast<JsonObject&>(*later)); }), 1);
    EXPECT_FALSE(read) << "a later version is refused";
}

} // namespace
} // namespace ql
