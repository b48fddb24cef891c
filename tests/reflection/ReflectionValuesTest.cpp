#include <gtest/gtest.h>

#include "core/Log.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/ResourceNamePair.h"

namespace ql::test {
namespace {

TEST(ResourceNamePairTest, FilePrefixIsDroppedWhereverAFileIsSet) {
    ResourceNamePair pair(String("file://ui/a.sc"), String("button"));
    EXPECT_EQ(pair.getFile(), "ui/a.sc");
    pair.setFile(String("file://b.sc"));
    EXPECT_EQ(pair.getFile(), "b.sc");
    pair.setFile(String("file:/c.sc")); // not the whole prefix
    EXPECT_EQ(pair.getFile(), "file:/c.sc");
    pair.setName(String("file://kept"));
    EXPECT_EQ(pair.getName(), "file://kept");
}

// A source object's resource file stands for the file, with the same prefix rule.
TEST(ResourceNamePairTest, ASourceObjectGivesTheFile) {
    struct Source {
        String path;
        const String& resourceFile() const { return path; }
    };
    const ResourceNamePair pair(Source{String("file://ui/menu.qc")}, String("play"));
    EXPECT_EQ(pair.getFile(), "ui/menu.qc");
    EXPECT_EQ(pair.getName(), "play");
}

TEST(ResourceNamePairTest, ParseSplitsAtTheFirstSeparator) {
    struct Case {
        const char* text;
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"ui.sc::button", "ui.sc", "button"},
        {"file://ui.sc::a::b", "ui.sc", "a::b"},
        {"only.sc", "only.sc", ""},
        {"::name", "", "name"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ResourceNamePair pair = ResourceNamePair::parse(c.text);
        EXPECT_EQ(pair.getFile(), c.file) << c.text;
        EXPECT_EQ(pair.getName(), c.name) << c.text;
    }
    EXPECT_TRUE(ResourceNamePair::parse(nullptr).getFile().isEmpty());
}

class Sprite : public PolymorphicObject {
public:
    static constexpr int32_t kTypeId = 9101;
    int32_t getTypeId() const override { return kTypeId; }
    void visit(FieldVisitor& /*visitor*/) override {}
};

PolymorphicObject* makeSprite() {
    return new Sprite();
}

TEST(ObjectFactoryTest, TypeIdsAreRegisteredOnceAndCreateTheirObjects) {
    ObjectFactory factory;
    resetLogCounters();
    EXPECT_TRUE(factory.registerType(Sprite::kTypeId, "Sprite", &makeSprite));
    EXPECT_FALSE(factory.registerType(Sprite::kTypeId, "Other", &makeSprite));
    EXPECT_FALSE(factory.registerType(0, "Zero", &makeSprite));
    EXPECT_FALSE(factory.registerType(5, "NoMaker", nullptr));
    EXPECT_EQ(getErrorCount(), 3);
    EXPECT_STREQ(factory.nameOf(Sprite::kTypeId), "Sprite");
    EXPECT_TRUE(factory.contains(Sprite::kTypeId));
    EXPECT_FALSE(factory.contains(5));

    std::unique_ptr<PolymorphicObject> made(factory.create(Sprite::kTypeId));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTypeId(), Sprite::kTypeId);
    EXPECT_EQ(factory.create(5), nullptr);
}

TEST(ObjectFactoryTest, CreateByTypeIdReportsUnknownIds) {
    ObjectFactory::getInstance().registerType(Sprite::kTypeId, "Sprite", &makeSprite);
    resetLogCounters();
    EXPECT_EQ(createObjectByTypeId(0), nullptr);
    EXPECT_EQ(getErrorCount(), 0);
    EXPECT_EQ(createObjectByTypeId(424242), nullptr);
    EXPECT_EQ(getErrorCount(), 1);
    std::unique_ptr<PolymorphicObject> made(createObjectByTypeId(Sprite::kTypeId));
    EXPECT_NE(made, nullptr);
}

class MapResolver : public IdResolver {
public:
    void* lookup(int64_t id) override { return id == 300001 ? &object : nullptr; }
    int object = 0;
};

TEST(IdRefTest, ResolvingFollowsTheResolver) {
    MapResolver resolver;
    IdRef ref;
    EXPECT_FALSE(ref.isValid());
    EXPECT_TRUE(ref.resolve(resolver)); // id 0 resolves to nothing
    EXPECT_EQ(ref.target, nullptr);

    ref.setId(300001);
    EXPECT_TRUE(ref.isValid());
    EXPECT_TRUE(ref.resolve(resolver));
    EXPECT_EQ(ref.target, &resolver.object);

    ref.setId(300002);
    EXPECT_EQ(ref.target, nullptr);
    EXPECT_FALSE(ref.resolve(resolver));
}

TEST(IdRefTest, GlobalResolverKnowsNothingUntilOneIsInstalled) {
    EXPECT_EQ(getGlobalIdResolver().lookup(300001), nullptr);
    EXPECT_EQ(getGlobalIdResolver().lookupRow(1000001), nullptr);
    EXPECT_EQ(getGlobalIdResolver().idOfRow(nullptr), 0);
    MapResolver resolver;
    setGlobalIdResolver(&resolver);
    EXPECT_EQ(getGlobalIdResolver().lookup(300001), &resolver.object);
    setGlobalIdResolver(nullptr);
    EXPECT_EQ(getGlobalIdResolver().lookup(300001), nullptr);
}

} // namespace
} // namespace ql::test
