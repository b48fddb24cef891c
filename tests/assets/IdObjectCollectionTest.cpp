/*
 * Exercises an id-keyed collection that makes, finds and deletes its own objects, and a cache that
 * turns to a list of providers when it holds no object for a key. Item keeps its construction and
 * release counts in file-level globals, so the first test can see what clear() does to objects it
 * no longer has pointers to. In the second test the items live on the stack and stay owned by the
 * test, and the cache is only lent pointers to them.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "assets/IdObjectCollection.h"
#include "reflection/PolymorphicObject.h"

namespace ql {
namespace {

constexpr int32_t kItemType = 0x7A5E0180;
int liveItems = 0;

int releasedLiveItems = 0; // releases counted while the item was still alive

struct Item : PolymorphicObject {
    Item() { ++liveItems; }
    ~Item() override { --liveItems; }
    void release() override { ++releasedLiveItems; }
    int32_t getTypeId() const override { return kItemType; }
    void visit(FieldVisitor&) override {}
};

// Keeps insertion order for objectAtIndex.
class ItemCollection : public IdObjectCollection {
public:
    using IdObjectCollection::IdObjectCollection;
    // Writes to both the inherited map and the order list. Ids must be distinct: a repeated id
    // would replace the map entry but append a second pointer to the list.
    void add(uint64_t id, PolymorphicObject* object) {
        objects_[id] = object;
        order_.push_back(object);
    }
    // The index is not checked, so it must be below the number of adds.
    PolymorphicObject* objectAtIndex(size_t index) const override { return order_[index]; }
    // The base call deletes the objects, so the list of raw pointers has to be emptied with it or
    // it would dangle.
    void clear() override {
        IdObjectCollection::clear();
        order_.clear();
    }

private:
    std::vector<PolymorphicObject*> order_;
};

TEST(IdObjectCollectionTest, CreatesFindsAndDestroysItsObjects) {
    // The type must be registered before createObject() runs, since the collection knows only the
    // type id.
    ObjectFactory::getInstance().registerType(kItemType, "IdCollectionItem", []() -> PolymorphicObject* { return new Item; });
    ItemCollection items(kItemType, "items");
    EXPECT_EQ(items.name(), String("items"));
    EXPECT_EQ(items.suffixedName(), String("itemsCollection"));
    for (uint64_t id : {5ull, 1ull << 40, 9ull}) {
        PolymorphicObject* object = items.createObject();
        ASSERT_NE(object, nullptr);
        items.add(id, object);
    }
    EXPECT_EQ(liveItems, 3);
    EXPECT_NE(items.findObject(1ull << 40), nullptr);
    EXPECT_EQ(items.getObject(6), nullptr);
    // Zeroed here so that only the releases made by clear() are counted.
    releasedLiveItems = 0;
    items.clear();
    EXPECT_EQ(liveItems, 0);
    EXPECT_EQ(releasedLiveItems, 3); // each released, then deleted
    items.destroyObject(nullptr);
    // clear() resets the identity as well as the contents: the class id returns to 0 and the name
    // becomes empty.
    EXPECT_EQ(items.size(), 0u);
    EXPECT_EQ(items.classId(), 0);
    EXPECT_TRUE(items.name().isEmpty());
    // Reset: no type id, so nothing is made (and nothing reported).
    EXPECT_EQ(items.createObject(), nullptr);

    ItemCollection unnamed(kItemType, nullptr);
    // A null name gives an empty suffixed name, not the bare suffix.
    EXPECT_TRUE(unnamed.suffixedName().isEmpty());
    unnamed.destroyObject(nullptr);
}

struct Provider : ObjectProvider {
    std::map<uint64_t, PolymorphicObject*> first, second;
    int asked = 0;
    PolymorphicObject* provide(uint64_t key) override {
        ++asked;
        // Checks count() first because operator[] would insert a null entry for a missing key.
        return first.count(key) ? first[key] : nullptr;
    }
    PolymorphicObject* provideSecondary(uint64_t key) override { return second.count(key) ? second[key] : nullptr; }
};

TEST(ProviderObjectCacheTest, AsksProvidersInOrderWithoutStoringTheirAnswers) {
    Item cached, fromA, fromB, secondary;
    Provider a, b;
    a.first[2] = &fromA;
    // Both providers hold key 2, so getting fromA back shows that the one added first is asked
    // first.
    b.first[2] = &fromB;
    b.first[3] = &fromB;
    b.second[3] = &secondary;
    ProviderObjectCache cache;
    cache.put(1, &cached);
    cache.put(4, nullptr);
    cache.addProvider(&a);
    cache.addProvider(&b);
    EXPECT_EQ(cache.lookup(1), &cached);
    EXPECT_EQ(a.asked, 0);
    EXPECT_EQ(cache.lookup(2), &fromA);
    EXPECT_EQ(cache.lookup(3), &fromB);
    EXPECT_EQ(cache.lookup(4), nullptr); // a null entry falls through to the providers
    EXPECT_EQ(cache.lookupSecondary(3), &secondary);
    EXPECT_EQ(cache.lookupSecondary(1), &cached);
    // The three are lookups 2, 3 and 4. Key 1 was found in the cache, and the secondary lookups do
    // not call provide().
    EXPECT_EQ(a.asked, 3);
    cache.clear();
    EXPECT_EQ(cache.providerCount(), 0u);
    EXPECT_EQ(cache.lookup(1), nullptr);
}

} // namespace
} // namespace ql
