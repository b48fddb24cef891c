#include <gtest/gtest.h>

#include <type_traits>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "assets/AssetDocument.h"
#include "assets/AssetKinds.h"
#include "assets/JsonDocuments.h"
#include "files/VirtualFileSystem.h"
#include "assets/PropertySetAsset.h"
#include "assets/TaggedValue.h"
#include "graph/GradientPort.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "LogCapture.h"
#include "reflection/AssetIdRef.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

// Writes with one visit, reads the text back with another (through the JSON text, as files do).
template <typename Write, typename Read>
std::string roundTrip(Write write, Read read) {
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        write(writer);
    }
    const String text = JsonNode::toText(&root);
    std::unique_ptr<JsonNode> parsed(parseJson(text));
    EXPECT_NE(parsed, nullptr);
    if (parsed != nullptr) {
        JsonRecordReader reader(parsed.get());
        read(reader);
        EXPECT_FALSE(reader.hasFailed()) << text.c_str();
    }
    return text.c_str();
}

template <typename Read>
void readText(const char* text, Read read) {
    std::unique_ptr<JsonNode> parsed(parseJson(String(text)));
    ASSERT_NE(parsed, nullptr) << text;
    JsonRecordReader reader(parsed.get());
    read(reader);
}

PropertyEntry entry(int32_t kind, const char* name) {
    PropertyEntry e = newPropertyEntry();
    e.kind = kind;
    e.name = String(name);
    return e;
}

// A registry that knows one asset id ("stone"): a named reference's text counts its id through it.
class StoneRegistry : public AssetPathResolver {
public:
    String resolvedPath(const AssetIdRef& ref) override {
        return ref.idText() == "00112233-4455-6677-8899-aabbccddeeff" ? String("stone") : String();
    }
    AssetIdRef refFromPath(const String&) override { return AssetIdRef(); }
};

TEST(PropertySetAssetTest, WriteThenReadKeepsEveryFieldInOrder) {
    StoneRegistry registry;
    setAssetPathResolver(&registry);
    PropertySetAsset set;
    set.firstText = String("title");
    set.secondText = String("Ünïcode");
    set.number = 7;
    set.texts = {String("a"), String("b"), String("c")};
    PropertyEntry ref = entry(0, "albedo");
    std::get<0>(ref.value).setIdFromText(String("00112233-4455-6677-8899-aabbccddeeff"));
    std::get<0>(ref.value).name = "stone";
    PropertyEntry scalar = entry(1, "gloss");
    scalar.value = 0.25f;
    PropertyEntry vector = entry(2, "tint");
    vector.value = std::array<float, 4>{0.5f, 1.0f, -2.0f, 3.0f};
    set.properties = {ref, scalar, vector, entry(5, "opaque")};

    PropertySetAsset back;
    roundTrip([&](FieldVisitor& v) { set.visitFields(v); }, [&](FieldVisitor& v) { back.visitFields(v); });
    EXPECT_EQ(back.firstText, set.firstText);
    EXPECT_EQ(back.secondText, set.secondText);
    EXPECT_EQ(back.number, 7);
    EXPECT_EQ(back.texts, set.texts);
    ASSERT_EQ(back.properties.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.properties[i].kind, set.properties[i].kind) << i;
        EXPECT_EQ(back.properties[i].name, set.properties[i].name) << i;
    }
    EXPECT_EQ(std::get<0>(back.properties[0].value).idText(), std::get<0>(ref.value).idText());
    EXPECT_EQ(std::get<1>(back.properties[1].value), 0.25f);
    EXPECT_EQ(std::get<2>(back.properties[2].value), std::get<2>(vector.value));
    EXPECT_EQ(back.properties[3].name, String("opaque"));
    setAssetPathResolver(nullptr);
}

TEST(PropertySetAssetTest, ReadingAnotherKindReplacesTheValue) {
    PropertySetAsset set;
    PropertyEntry held = entry(0, "x");
    std::get<0>(held.value).name = "old";
    set.properties = {held, entry(2, "y")};
    set.properties[1].value = std::array<float, 4>{1, 2, 3, 4};
    readText(R"({"properties": [{"kind": 1, "first": "x", "value": 2.5},
                                {"kind": 2, "first": "y", "value": [9, 9, 9]}],
                 "texts": []})",
             [&](FieldVisitor& v) { set.visitFields(v); });
    ASSERT_EQ(set.properties.size(), 2u);
    ASSERT_EQ(set.properties[0].value.index(), 1u);
    EXPECT_EQ(std::get<1>(set.properties[0].value), 2.5f);
    // Not a whole vector: the four values stay.
    EXPECT_EQ(std::get<2>(set.properties[1].value), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(set.texts.empty());
}

TEST(PropertySetAssetTest, LoadsFromItsFileThroughTheLoadQueue) {
    registerBuiltInAssetKinds();
    const auto dir = std::filesystem::temp_directory_path() / ("ql_props_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "good.props") << R"({"first": "hello", "number": 3, "texts": ["t"],
        "properties": [{"kind": 1, "first": "speed", "value": 4}]})";
    std::ofstream(dir / "bad.props") << "{not json";

    AssetDatabase db;
    AssetLoadQueue queue;
    std::shared_ptr<AssetNode> nodes[2];
    const char* names[2] = {"good.props", "bad.props"};
    for (int i = 0; i < 2; ++i) {
        nodes[i] = db.root()->createPath(std::string("sets/") + names[i]);
        nodes[i]->setFilePath((dir / names[i]).string());
        nodes[i]->setMeta(newAssetMeta(assetkinds::propertySet(), derivedAssetId(3, names[i])));
        queue.add(nodes[i]);
    }
    EXPECT_EQ(queue.loadAll(), 2);
    auto good = std::dynamic_pointer_cast<PropertySetAsset>(nodes[0]->object());
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->firstText, String("hello"));
    EXPECT_EQ(good->number, 3);
    ASSERT_EQ(good->properties.size(), 1u);
    EXPECT_EQ(std::get<1>(good->properties[0].value), 4.0f);
    // An unreadable document leaves a default object.
    auto bad = std::dynamic_pointer_cast<PropertySetAsset>(nodes[1]->object());
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(bad->properties.empty());
    EXPECT_EQ(readNodeDocument(*nodes[1], false), nullptr);
    AssetNode fileless("x", nullptr);
    EXPECT_EQ(readNodeDocument(fileless, false), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(DocumentAssetsTest, DerivedDocumentsPatchTheirBaseAndCyclesEnd) {
    registerBuiltInAssetKinds();
    const auto dir = std::filesystem::temp_directory_path() / ("ql_derived_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "base.props") << R"({"first": "base", "number": 2, "texts": ["x"]})";
    std::ofstream(dir / "derived.props") << R"({"patch": [{"op": "replace", "path": "/number", "value": 9},
                                                         {"op": "add", "path": "/texts/1", "value": "y"}]})";
    std::ofstream(dir / "list.props") << R"([{"op": "replace", "path": "/first", "value": "list"}])";
    std::ofstream(dir / "loopA.props") << R"([])";
    std::ofstream(dir / "loopB.props") << R"([])";

    AssetDatabase db;
    std::map<std::string, std::shared_ptr<AssetNode>> nodes;
    for (const char* name : {"derived", "list", "base", "loopA", "loopB"}) {
        auto node = db.root()->createPath(std::string("sets/") + name);
        node->setFilePath((dir / (std::string(name) + ".props")).string());
        node->setMeta(newAssetMeta(assetkinds::propertySet(), derivedAssetId(4, name)));
        nodes[name] = node;
    }
    nodes["derived"]->meta()->baseId = nodes["base"]->meta()->id;
    nodes["list"]->meta()->baseId = nodes["derived"]->meta()->id; // a base that is itself derived
    nodes["loopA"]->meta()->baseId = nodes["loopB"]->meta()->id;
    nodes["loopB"]->meta()->baseId = nodes["loopA"]->meta()->id;

    AssetLoadQueue queue;
    for (const char* name : {"list", "derived", "base", "loopA", "loopB"}) queue.add(nodes[name]);
    queue.loadAll(); // the derived ones load first and pull in their bases
    auto set = [&](const char* name) { return std::dynamic_pointer_cast<PropertySetAsset>(nodes[name]->object()); };
    ASSERT_NE(set("derived"), nullptr);
    EXPECT_EQ(set("derived")->firstText, String("base"));
    EXPECT_EQ(set("derived")->number, 9);
    EXPECT_EQ(set("derived")->texts, (std::vector<String>{String("x"), String("y")}));
    EXPECT_EQ(set("list")->firstText, String("list"));
    EXPECT_EQ(set("list")->number, 9);
    EXPECT_EQ(set("base")->number, 2);
    EXPECT_TRUE(set("derived")->hasBase());
    EXPECT_EQ(set("derived")->baseObject(), set("base").get());
    AssetIdRef ref;
    ref.id = nodes["base"]->meta()->id.bytes;
    set("loopA")->setBaseFromReference(ref);
    EXPECT_EQ(nodes["loopA"]->meta()->baseId, nodes["base"]->meta()->id);
    EXPECT_EQ(nodes["base"]->derivedNodes(), std::vector<std::shared_ptr<AssetNode>>{nodes["derived"]});
    EXPECT_EQ(nodes["derived"]->derivedNodes(), std::vector<std::shared_ptr<AssetNode>>{nodes["list"]});
    // The cycle ends with defaults instead of loading forever.
    ASSERT_NE(set("loopA"), nullptr);
    EXPECT_EQ(set("loopA")->number, 0);
    std::filesystem::remove_all(dir);
}

// The shipped dark theme is a patch list over the shipped theme: it renames it and changes one vector.
TEST(DocumentAssetsTest, TheShippedDarkThemePatchesTheShippedTheme) {
    registerBuiltInAssetKinds();
    const char* root = std::getenv("QL_SOURCE_DIR");
    const std::string ui = std::string(root != nullptr ? root : ".") + "/content/ui/";
    AssetDatabase db;
    auto base = db.root()->createPath("ui/theme");
    base->setFilePath(ui + "theme.props");
    base->setMeta(newAssetMeta(assetkinds::propertySet(), derivedAssetId(4, "ui/theme")));
    auto dark = db.root()->createPath("ui/theme-dark");
    dark->setFilePath(ui + "theme-dark.props");
    dark->setMeta(newAssetMeta(assetkinds::propertySet(), derivedAssetId(4, "ui/theme-dark")));
    dark->meta()->baseId = base->meta()->id;
    AssetLoadQueue queue;
    queue.add(dark);
    queue.add(base);
    EXPECT_EQ(test::errorsDuring([&] { queue.loadAll(); }), 0);
    auto set = std::dynamic_pointer_cast<PropertySetAsset>(dark->object());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->firstText, String("Dark theme"));
    EXPECT_EQ(set->secondText, String("ui"));
    ASSERT_EQ(set->properties.size(), 3u);
    EXPECT_EQ(set->properties[1].name, String("panelTint"));
    ASSERT_EQ(set->properties[1].value.index(), static_cast<size_t>(kPropertyVector));
    EXPECT_EQ(std::get<kPropertyVector>(set->properties[1].value), (std::array<float, 4>{0.02f, 0.02f, 0.03f, 0.97f}));
    auto plain = std::dynamic_pointer_cast<PropertySetAsset>(base->object());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->firstText, String("Default theme"));
}

TEST(DocumentAssetsTest, PreloadedDocumentsAreTakenOnceThenTheFileIsRead) {
    const auto file = std::filesystem::temp_directory_path() / ("ql_preload_" + std::to_string(::getpid()) + ".props");
    std::ofstream(file) << R"({"first": "from file"})";
    AssetNode node("n", nullptr);
    node.setFilePath(file.string());
    JsonPreloadCache& cache = JsonPreloadCache::create();
    cache.put(VirtualFileSystem::instance()->getRealPath(file.string()),
              std::unique_ptr<JsonNode>(parseJson(String(R"({"first": "preloaded"})"))));
    auto text = [](const std::unique_ptr<JsonNode>& doc) {
        const JsonObject* object = doc != nullptr ? doc->asObject() : nullptr;
        const JsonString* first = object != nullptr ? object->getString("first") : nullptr;
        return first != nullptr && first->getValue() != nullptr ? std::string(first->getValue()->view()) : std::string();
    };
    EXPECT_EQ(text(readNodeDocument(node, false)), "from file"); // not asked for: the cache keeps it
    EXPECT_EQ(text(readNodeDocument(node, true)), "preloaded");
    EXPECT_EQ(text(readNodeDocument(node, true)), "from file"); // handed out once
    JsonPreloadCache::destroy();
    std::filesystem::remove(file);
}

TEST(DocumentAssetsTest, KindsReadTheirDocumentsAndWriteThemBack) {
    InlineIconAsset icon;
    icon.clip.setIdFromText(String("00112233-4455-6677-8899-aabbccddeeff"));
    icon.advance = 12.0f;
    icon.offset = {1.0f, -2.0f};
    icon.referenceSize = 48.0f;
    InlineIconAsset iconBack;
    roundTrip([&](FieldVisitor& v) { icon.visitFields(v); }, [&](FieldVisitor& v) { iconBack.visitFields(v); });
    EXPECT_EQ(iconBack.clip.idText(), icon.clip.idText());
    EXPECT_EQ(iconBack.advance, 12.0f);
    EXPECT_EQ(iconBack.offset, icon.offset);
    EXPECT_EQ(iconBack.referenceSize, 48.0f);

    TextStyleAsset style;
    style.layers[2].colour = 0x80FF2010u;
    style.layers[3].values = {0.5f, 0.25f, 2.0f, 3.0f};
    TextStyleAsset styleBack;
    roundTrip([&](FieldVisitor& v) { style.visitFields(v); }, [&](FieldVisitor& v) { styleBack.visitFields(v); });
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(styleBack.layers[i].colour, style.layers[i].colour) << i;
        EXPECT_EQ(styleBack.layers[i].values, style.layers[i].values) << i;
    }

    ClipReferenceAsset clip;
    readText(R"({"file": "file://ui/hud.clip", "name": "coin"})", [&](FieldVisitor& v) { clip.visitFields(v); });
    EXPECT_EQ(clip.ref.getFile(), String("ui/hud.clip"));
    EXPECT_EQ(clip.ref.getName(), String("coin"));
    ResourcePathAsset path;
    readText(R"({"path": "sounds/a.ogg"})", [&](FieldVisitor& v) { path.visitFields(v); });
    EXPECT_EQ(path.path, "sounds/a.ogg");
}

TEST(TaggedValueTest, EveryTypeSurvivesWriteAndRead) {
    AssetIdRef ref;
    ref.setIdFromText(String("00112233-4455-6677-8899-aabbccddeeff"));
    const std::vector<TaggedValue> cases = {
        {kTaggedInt, int32_t{-42}},
        {kTaggedFloat, 1.5f},
        {kTaggedColour, TaggedPackedColour{0x80FF0010u}},
        {kTaggedVector, std::array<float, 4>{1, 2, 3, 4}},
        {kTaggedText, std::string("žluť")},
        {kTaggedAssetRef, ref},
        {kTaggedGradient, std::vector<GradientStop>{GradientStop::atStep(0, 0xFF000000u), GradientStop::atStep(128, 0x00FF00FFu),
                                                   GradientStop::atStep(255, 0xFFFFFFFFu)}},
    };
    for (const TaggedValue& original : cases) {
        TaggedValue copy = original;
        TaggedValue back{original.typeCode, std::monostate{}};
        const std::string text = roundTrip([&](FieldVisitor& v) { visitTaggedValue(v, copy, "v"); },
                                           [&](FieldVisitor& v) { visitTaggedValue(v, back, "v"); });
        ASSERT_EQ(back.storage.index(), original.storage.index()) << text;
        if (original.typeCode == kTaggedAssetRef) {
            EXPECT_EQ(std::get<9>(back.storage).idText(), ref.idText()) << text;
        } else {
            EXPECT_TRUE(back.storage == original.storage) << text;
        }
    }
}

TEST(TaggedValueTest, ReadSwitchesToTheTypesAlternative) {
    TaggedValue value{kTaggedFloat, std::string("text")};
    readText(R"({"v": 0.75})", [&](FieldVisitor& v) { visitTaggedValue(v, value, "v"); });
    ASSERT_EQ(value.storage.index(), 2u);
    EXPECT_EQ(std::get<2>(value.storage), 0.75f);

    TaggedValue vector{kTaggedVector, std::array<float, 4>{1, 2, 3, 4}};
    readText(R"({"v": [7, 8, 9]})", [&](FieldVisitor& v) { visitTaggedValue(v, vector, "v"); });
    EXPECT_EQ(std::get<7>(vector.storage), (std::array<float, 4>{1, 2, 3, 4}));
}

TEST(TaggedValueTest, UnknownTypeCodesVisitNothing) {
    for (int32_t code : {0, 6, 7, 8, 9, 12}) {
        TaggedValue value{code, std::string("kept")};
        const std::string text = roundTrip([&](FieldVisitor& v) { visitTaggedValue(v, value, "v"); },
                                           [&](FieldVisitor& v) { visitTaggedValue(v, value, "v"); });
        EXPECT_EQ(text, "{}") << code;
        EXPECT_EQ(std::get<3>(value.storage), "kept") << code;
    }
}

TEST(TaggedValueTest, EveryGradientPositionSurvives) {
    std::vector<GradientStop> stops;
    for (int p = 0; p <= 255; ++p) stops.push_back(GradientStop::atStep(p, static_cast<uint32_t>(p * 0x01010101u)));
    std::vector<GradientStop> back;
    roundTrip([&](FieldVisitor& v) { visitGradient(stops, v, "g"); }, [&](FieldVisitor& v) { visitGradient(back, v, "g"); });
    EXPECT_EQ(back, stops);
}

// The graph's gradient stops go into a tagged gradient value as they are (one stop type): saved without
// their ids, positions read back in steps of 1/255.
TEST(TaggedValueTest, GraphGradientStopsAreTaggedGradientStops) {
    static_assert(std::is_same_v<GradientStopList::Stop, GradientStop>);
    GradientStopList list;
    list.add(0, 0xFF0000FFu);
    list.add(128, 0xFF00FF00u);
    list.add(255, 0x80FF0000u);
    ASSERT_GT(list.stops[0].id, 0);
    TaggedValue value{kTaggedGradient, list.stops};
    TaggedValue back{kTaggedGradient, std::monostate{}};
    const std::string text = roundTrip([&](FieldVisitor& v) { visitTaggedValue(v, value, "v"); },
                                       [&](FieldVisitor& v) { visitTaggedValue(v, back, "v"); });
    EXPECT_EQ(text.find("\"id\""), std::string::npos) << text;
    const auto& stops = std::get<10>(back.storage);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0], list.stops[0]);
    EXPECT_EQ(stops[1], list.stops[1]);
    EXPECT_EQ(stops[2], list.stops[2]);
    EXPECT_EQ(stops[1].id, 0);
}

} // namespace
} // namespace ql
