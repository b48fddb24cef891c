#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Log.h"
#include "reflection/PropertyTable.h"

namespace ql::test {
namespace {

PropertyValue vectorValue(float a, float b, float c, float d, int32_t kind = 2) {
    PropertyValue value;
    value.kind = kind;
    value.value = std::array<float, 4>{a, b, c, d};
    return value;
}

const PropertyAccessors& entry(int index) {
    const PropertyTable& table = getPropertyTable();
    auto it = table.find(String(kMaterialPropertyNames[index]));
    EXPECT_NE(it, table.end());
    return it->second;
}

TEST(PropertyTableTest, HoldsSeventeenNamesOfTheFixedLengths) {
    const int lengths[kPropertyNameCount] = {7, 8, 13, 7, 12, 8, 13, 21, 13, 7, 12, 8, 13, 11, 12, 6, 9};
    for (int i = 0; i < kPropertyNameCount; ++i) {
        EXPECT_EQ(static_cast<int>(std::strlen(kMaterialPropertyNames[i])), lengths[i]) << i;
    }
    EXPECT_EQ(getPropertyTable().size(), 17u);
    EXPECT_EQ(&getPropertyTable(), &getPropertyTable());
    EXPECT_EQ(getPropertyTable().find(String("unknown")), getPropertyTable().end());
}

TEST(PropertyTableTest, ColourRuleCases) {
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0xFFFF0000u},
        {0, 0, 1, 0.5f, 0x7F0000FFu},
        {0, 0, 1.5f, 0, 0x0000017Eu}, // 382 reaches into the green byte: no clamping
        {0, 0, -1, 0, 0x00000000u},
    };
    MaterialProperties material;
    for (const Case& c : cases) {
        entry(0).setter(material, vectorValue(c.r, c.g, c.b, c.a));
        EXPECT_EQ(material.colour1, c.packed);
        EXPECT_EQ(packColour(c.r, c.g, c.b, c.a), c.packed);
    }
    entry(0).setter(material, vectorValue(1, 0, 0, 1));
    PropertyValue read = vectorValue(9, 9, 9, 9);
    entry(0).getter(material, read);
    EXPECT_EQ(std::get<kPropertyVector>(read.value), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST(PropertyTableTest, EveryEntryReachesItsOwnMember) {
    MaterialProperties material;
    entry(1).setter(material, vectorValue(0, 1, 0, 0));  // colour4
    entry(3).setter(material, vectorValue(0, 0, 1, 0));  // colour2
    entry(11).setter(material, vectorValue(1, 1, 1, 1)); // colour3
    entry(5).setter(material, vectorValue(0, 0, 0, 1));  // colour5
    EXPECT_EQ(material.colour4, 0x0000FF00u);
    EXPECT_EQ(material.colour2, 0x000000FFu);
    EXPECT_EQ(material.colour3, 0xFFFFFFFFu);
    EXPECT_EQ(material.colour5, 0xFF000000u);
    EXPECT_EQ(material.colour1, 0u);

    entry(16).setter(material, vectorValue(1, 2, 3, 4)); // vector
    EXPECT_EQ(material.vector, (std::array<float, 4>{1, 2, 3, 4}));
    PropertyValue read = vectorValue(0, 0, 0, 0);
    entry(16).getter(material, read);
    EXPECT_EQ(std::get<kPropertyVector>(read.value), (std::array<float, 4>{1, 2, 3, 4}));
}

TEST(PropertyTableTest, ScalarRuleTakesANumberOrComponentZero) {
    MaterialProperties material;
    PropertyValue single;
    single.kind = 1;
    single.value = 0.75f;
    entry(9).setter(material, single); // scalar1
    EXPECT_EQ(material.scalar1, 0.75f);

    entry(15).setter(material, vectorValue(0.5f, 8, 8, 8)); // scalar2 from a vector
    EXPECT_EQ(material.scalar2, 0.5f);
    PropertyValue read = vectorValue(7, 7, 7, 7);
    entry(15).getter(material, read);
    // Components 0 to 2 are written; the fourth keeps the caller's value.
    EXPECT_EQ(std::get<kPropertyVector>(read.value), (std::array<float, 4>{0.5f, 0, 0, 7}));

    PropertyValue readSingle;
    readSingle.kind = 1;
    readSingle.value = 0.0f;
    entry(9).getter(material, readSingle);
    EXPECT_EQ(std::get<kPropertyScalar>(readSingle.value), 0.75f);
}

class FixedPaths : public AssetPathResolver {
public:
    String resolvedPath(const AssetIdRef& ref) override { return ref.id[0] == 7 ? String("tex/seven.png") : String(); }
    AssetIdRef refFromPath(const String& path) override {
        AssetIdRef ref;
        if (path == "tex/seven.png") {
            ref.id[0] = 7;
            ref.name = "seven";
        }
        return ref;
    }
};

TEST(PropertyTableTest, TextureRuleGoesThroughTheAssetResolver) {
    MaterialProperties material;
    PropertyValue value;
    AssetIdRef seven;
    seven.id[0] = 7;
    value.value = seven;

    entry(4).setter(material, value); // texture1 without a resolver: resolves to nothing
    EXPECT_TRUE(material.texture1.isEmpty());

    FixedPaths paths;
    setAssetPathResolver(&paths);
    entry(4).setter(material, value);
    EXPECT_EQ(material.texture1, "tex/seven.png");
    PropertyValue read;
    read.value = AssetIdRef();
    entry(4).getter(material, read);
    EXPECT_EQ(std::get<kPropertyTexture>(read.value).name, "seven");

    value.value = AssetIdRef(); // resolves to nothing
    entry(4).setter(material, value);
    EXPECT_TRUE(material.texture1.isEmpty());
    setAssetPathResolver(nullptr);
}

TEST(PropertyTableTest, ValueOfTheWrongAlternativeIsNeitherStoredNorRead) {
    MaterialProperties material;
    material.colour1 = 0x12345678u;
    material.scalar1 = 3.0f;
    PropertyValue scalar;
    scalar.kind = 1;
    scalar.value = 1.0f;
    resetLogCounters();
    entry(0).setter(material, scalar); // colour from a float
    EXPECT_EQ(material.colour1, 0x12345678u);
    entry(0).getter(material, scalar);
    EXPECT_EQ(std::get<kPropertyScalar>(scalar.value), 1.0f);
    PropertyValue texture;
    texture.kind = 1;
    texture.value = AssetIdRef();
    entry(9).setter(material, texture); // scalar with kind 1 from a reference
    EXPECT_EQ(material.scalar1, 3.0f);
    EXPECT_EQ(getErrorCount(), 3);
}

} // namespace
} // namespace ql::test
