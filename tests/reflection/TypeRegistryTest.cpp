/*
 * Exercises the type registry on two levels: hand-built descriptors in a registry private to each
 * test, and the descriptors that the ReflTest types register in the process-wide one. The fixture
 * links three descriptors, swaps the default log callback for one that appends to gEvents, and
 * resets the error counters, so its tests can compare absolute counts. What a registration did is
 * then read from the type list, the lookups and the event lines. The process-wide registry may
 * already hold types, so there the type count is compared before and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ReflectionTestTypes.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "reflection/TypeRegistry.h"

namespace ql::test {
namespace {

// File-level because the callback is a plain function that cannot reach the fixture. The fixture
// constructor empties it, or the lines of an earlier test would count in the next.
std::vector<std::string> gEvents;

// Puts the event number first, so a test can check the kind by two characters: "0 " for a type
// taken in, "3 " for a key that another descriptor already holds.
void recordEvent(int event, const char* text) {
    gEvents.push_back(std::to_string(event) + " " + text);
}

// Hand-built descriptors, so that each test has a registry of its own: child -> parent, child.field -> leaf.
class TypeRegistryTest : public ::testing::Test {
protected:
    TypeRegistryTest() {
        // parent has to be described before child, since describe copies the parent's hash at the
        // time of the call. No field count is passed; each array has one entry more than the
        // fields it describes, left default-constructed.
        describe(leaf, "Leaf", nullptr, leafFields);
        describe(parent, "Parent", nullptr, parentFields);
        describe(child, "Child", &parent, childFields);
        childFields[0].name = "leaf";
        childFields[0].typeCode = static_cast<int32_t>(FieldType::Record);
        childFields[0].nestedType = &leaf;
        registry.removeCallback(&TypeRegistry::defaultLogCallback);
        registry.addCallback(&recordEvent);
        gEvents.clear();
        resetLogCounters();
    }

    static void describe(TypeDescriptor& type, const char* name, const TypeDescriptor* parentType, FieldDescriptor* fields) {
        type.name = name;
        type.hash = typeNameHash(name);
        type.parent = parentType;
        type.parentHash = parentType != nullptr ? parentType->hash : 0;
        type.fields = fields;
    }

    TypeRegistry registry;
    TypeDescriptor leaf, parent, child;
    FieldDescriptor leafFields[1];
    FieldDescriptor parentFields[1];
    FieldDescriptor childFields[2];
};

TEST_F(TypeRegistryTest, RegistersParentBeforeFieldTypesAndOnlyOnce) {
    registry.registerType(&child);

    std::vector<std::string> names;
    for (const TypeDescriptor* type : registry.types()) {
        names.push_back(type->name);
    }
    // The type itself comes first, then its parent, then the type its field refers to, although
    // only child was handed in.
    EXPECT_EQ(names, (std::vector<std::string>{"Child", "Parent", "Leaf"}));
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0].substr(0, 2), "0 ");
    EXPECT_NE(gEvents[0].find("Child"), std::string::npos);

    // The same descriptor under its own key is passed over silently: no event, no error, no second
    // entry. That holds for leaf too, which came in only through child's field.
    registry.registerType(&child);
    registry.registerType(&leaf);
    EXPECT_EQ(registry.typeCount(), 3);
    EXPECT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(getErrorCount(), 0);
}

TEST_F(TypeRegistryTest, LooksTypesUpByKeyAndByNameHash) {
    registry.registerType(&child);
    EXPECT_EQ(registry.findType(child.hash), &child);
    EXPECT_EQ(registry.findType(typeNameHash("Leaf")), &leaf);
    EXPECT_EQ(registry.findTypeByNameHash(fnv1a32("Parent", 6)), &parent);
    EXPECT_EQ(registry.findTypeByName("Parent"), &parent);
    EXPECT_EQ(registry.findType(typeNameHash("Missing")), nullptr);
    EXPECT_EQ(registry.findTypeByName("Missing"), nullptr);
}

TEST_F(TypeRegistryTest, NestedTypesAloneDoNotRegisterTheType) {
    registry.registerNestedTypes(&child);
    EXPECT_EQ(registry.findType(child.hash), nullptr);
    EXPECT_EQ(registry.findType(leaf.hash), &leaf);
}

TEST_F(TypeRegistryTest, AnotherDescriptorUnderATakenKeyIsToldToTheCallbacksAndTheFirstStays) {
    registry.registerType(&leaf);
    TypeDescriptor impostor;
    // Same name, key and fields as leaf, so the address is all that tells the two descriptors
    // apart.
    describe(impostor, "Leaf", nullptr, leafFields);
    registry.registerType(&impostor);
    EXPECT_EQ(getErrorCount(), 0); // reported through the callbacks only
    EXPECT_EQ(registry.findType(leaf.hash), &leaf);
    EXPECT_EQ(registry.typeCount(), 1);
    EXPECT_EQ(gEvents.back().substr(0, 2), "3 ");
}

TEST_F(TypeRegistryTest, ANewKeyWhoseNameHashIsTakenIsStillRegistered) {
    registry.registerType(&leaf);
    TypeDescriptor sameName;
    describe(sameName, "Leaf", nullptr, leafFields);
    // describe derived the key from the name; overwriting it gives a free key while the name is
    // still Leaf, so only the name index sees a clash.
    sameName.hash = 0x1234567800000000ull;
    registry.registerType(&sameName);
    EXPECT_EQ(getErrorCount(), 0);
    EXPECT_EQ(registry.findType(sameName.hash), &sameName);
    EXPECT_EQ(registry.typeCount(), 2);
    EXPECT_EQ(gEvents.back().substr(0, 2), "0 ");
    // The name index keeps the type that held the name first.
    EXPECT_EQ(registry.findTypeByName("Leaf"), &leaf);
}

class RecordingListener : public RegistryListener {
public:
    void onEntryCreated(const std::shared_ptr<RegistryEntry>& entry) override { created.push_back(entry->name); }
    std::vector<std::string> created;
};

TEST_F(TypeRegistryTest, EntriesAreSharedAndCountedUntilTheLastRelease) {
    RecordingListener first, second;
    registry.addListener(&first);
    registry.addListener(&second);

    auto entry = registry.acquireEntry(&leaf, "thing", 42);
    // The id 42 decides: the second call finds the existing entry, raises its count and drops the
    // name it was given, and the listeners hear nothing new.
    auto again = registry.acquireEntryNamed(&leaf, String("ignored"), 42);
    EXPECT_EQ(entry, again);
    EXPECT_EQ(entry->useCount, 2);
    EXPECT_EQ(entry->name, "thing");
    EXPECT_EQ(first.created, (std::vector<std::string>{"thing"}));
    EXPECT_EQ(second.created, (std::vector<std::string>{"thing"}));

    registry.releaseEntry(42);
    EXPECT_EQ(registry.findEntry(42), entry);
    // The count goes from 1 to 0 and the registry lets go of the entry, though the two local
    // pointers still hold the object.
    registry.releaseEntry(42);
    EXPECT_EQ(registry.findEntry(42), nullptr);
    EXPECT_EQ(registry.entryCount(), 0);

    registry.removeListener(&first);
    registry.acquireEntry(&leaf, "other", 7);
    EXPECT_EQ(first.created.size(), 1u);
    EXPECT_EQ(second.created.size(), 2u);

    registry.releaseEntry(99); // never acquired
    EXPECT_EQ(getErrorCount(), 1);
}

TEST(DescribedTypeTest, DescriptorIsBuiltOnceWithItsHashes) {
    const TypeDescriptor* derived = ReflTestDerived::getTypeDescriptor();
    const int typesBefore = TypeRegistry::getInstance().typeCount();
    EXPECT_EQ(ReflTestDerived::getTypeDescriptor(), derived);
    EXPECT_EQ(TypeRegistry::getInstance().typeCount(), typesBefore);

    EXPECT_STREQ(derived->name, "ReflTestDerived");
    // The key is the 32-bit name hash widened to 64 bits, so its upper half is zero.
    EXPECT_EQ(derived->hash, static_cast<uint64_t>(fnv1a32("ReflTestDerived", std::strlen("ReflTestDerived"))));
    EXPECT_EQ(derived->parent, ReflTestBase::getTypeDescriptor());
    EXPECT_EQ(derived->parentHash, ReflTestBase::getTypeDescriptor()->hash);
    EXPECT_EQ(ReflTestBase::getTypeDescriptor()->parentHash, 0u);
    EXPECT_EQ(derived->size, static_cast<int32_t>(sizeof(ReflTestDerived)));
    EXPECT_STREQ(derived->text, "derived");
    EXPECT_EQ(derived->fieldCount(), 6);
    EXPECT_EQ(TypeRegistry::getInstance().findType(derived->hash), derived);
    EXPECT_EQ(TypeRegistry::getInstance().findTypeByName("ReflTestPoint"), ReflTestPoint::getTypeDescriptor());

    // fields of one name in a type and its parent differ by their owner's hash
    const FieldDescriptor* ownId = derived->findField("id");
    const FieldDescriptor* parentId = derived->parent->findField("id");
    ASSERT_NE(ownId, nullptr);
    ASSERT_NE(parentId, nullptr);
    EXPECT_NE(ownId->hash, parentId->hash);
    // A field's hash is its owner's key XOR the hash of its name, so two owners with different
    // keys cannot share a value for the same name.
    EXPECT_EQ(ownId->hash, derived->hash ^ static_cast<uint64_t>(fnv1a32("id", 2)));
    EXPECT_EQ(ownId->ownerHash, derived->hash);

    const FieldDescriptor* origin = derived->findField("origin");
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->typeCode, static_cast<int32_t>(FieldType::Record));
    EXPECT_EQ(origin->nestedType, ReflTestPoint::getTypeDescriptor());
    ReflTestDerived sample;
    // Measured on a live object, because offsetof is only conditionally supported for a type with
    // data members in both itself and its base.
    EXPECT_EQ(origin->offset, reinterpret_cast<char*>(&sample.origin) - reinterpret_cast<char*>(&sample));
    const FieldDescriptor* path = derived->findField("path");
    EXPECT_EQ(path->flags, kFieldIsVector);
    EXPECT_TRUE(path->handler);
    EXPECT_EQ(derived->findField("tags")->flags, kFieldIsVector);
}

TEST(DescribedTypeTest, TypeOpsCreateAssignAndDestroy) {
    const TypeDescriptor* type = ReflTestPoint::getTypeDescriptor();
    ASSERT_TRUE(type->ops);
    auto* made = static_cast<ReflTestPoint*>(type->ops->create());
    EXPECT_EQ(made->x, 0);
    ReflTestPoint source{3, 4};
    type->ops->assign(made, &source);
    EXPECT_EQ(made->y, 4);
    type->ops->destroy(made);
}

TEST(DescribedTypeTest, AccessorTagsAndFlags) {
    const FieldDescriptor* level = ReflTestAccessors::getTypeDescriptor()->findField("level");
    const FieldDescriptor* names = ReflTestAccessors::getTypeDescriptor()->findField("names");
    const FieldDescriptor* target = ReflTestAccessors::getTypeDescriptor()->findField("target");
    ASSERT_TRUE(level->accessor);
    EXPECT_EQ(level->flags, kFieldHasAccessor);
    EXPECT_EQ(names->flags, kFieldHasAccessor | kFieldIsVector);
    EXPECT_EQ(target->flags, kFieldIsPointer);
    EXPECT_FALSE(target->accessor);
    EXPECT_NE(level->accessor->getterTag(), level->accessor->setterTag());
    EXPECT_NE(level->accessor->getterTag(), names->accessor->getterTag());

    ReflTestAccessors record;
    record.setLevel(3);
    // Three ways to one field with an accessor: fieldAddress points at the current value, invoke
    // takes a pointer to the new value, and fieldStore takes the value itself. The level reads 3,
    // 4 and 5 in turn.
    EXPECT_EQ(*static_cast<int32_t*>(fieldAddress(&record, *level)), 3);
    const int32_t four = 4;
    level->accessor->invoke(&record, &four);
    EXPECT_EQ(record.getLevel(), 4);
    fieldStore(&record, *level, int32_t{5});
    EXPECT_EQ(record.getLevel(), 5);
}

} // namespace
} // namespace ql::test
