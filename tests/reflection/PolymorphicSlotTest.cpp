// The optional typed object of a slot through JSON: kept, recreated by type, deleted when absent.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RecordTestTypes.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/PolymorphicSlot.h"

namespace ql {
namespace {

using namespace record_test;

std::string writtenText(PolymorphicSlot& slot) {
    JsonObject object;
    JsonRecordWriter writer(&object);
    slot.visit(writer);
    const String text = JsonNode::toText(&object);
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

void readInto(PolymorphicSlot& slot, const char* text) {
    const std::unique_ptr<JsonNode> root(parseJson(String(text)));
    ASSERT_NE(root, nullptr) << text;
    JsonRecordReader reader(root.get());
    slot.visit(reader);
    EXPECT_EQ(reader.openContainers(), 0) << text;
}

TEST(PolymorphicSlotTest, ObjectIsKeptRecreatedByTypeOrDeleted) {
    registerShapes();
    PolymorphicSlot slot;
    EXPECT_EQ(slot.object(), nullptr);
    EXPECT_EQ(slot.count(), 0);
    EXPECT_EQ(writtenText(slot), "{}"); // an absent object is not written

    auto circle = std::make_unique<Circle>();
    circle->radius = 2.5f;
    slot.setObject(std::move(circle));
    const std::string written = writtenText(slot);

    PolymorphicSlot copy;
    readInto(copy, written.c_str());
    ASSERT_NE(copy.object(), nullptr);
    ASSERT_EQ(copy.object()->getTypeId(), kCircleTypeId);
    EXPECT_EQ(static_cast<Circle*>(copy.object())->radius, 2.5f);

    // The same type: the object stays and takes the new values.
    PolymorphicObject* before = copy.object();
    readInto(copy, ("{\"object\":{\"typeId\":" + std::to_string(kCircleTypeId) + ",\"radius\":4}}").c_str());
    EXPECT_EQ(copy.object(), before);
    EXPECT_EQ(static_cast<Circle*>(copy.object())->radius, 4.0f);

    // Another type: a new object of that type.
    readInto(copy, ("{\"object\":{\"typeId\":" + std::to_string(kBoxTypeId) + ",\"width\":3}}").c_str());
    ASSERT_NE(copy.object(), nullptr);
    ASSERT_EQ(copy.object()->getTypeId(), kBoxTypeId);
    EXPECT_EQ(static_cast<Box*>(copy.object())->width, 3);

    // Absent: deleted.
    readInto(copy, "{\"object\":null}");
    EXPECT_EQ(copy.object(), nullptr);
}

TEST(PolymorphicSlotTest, OwnerIsWeakAndLetGoWithTheSlot) {
    const auto owner = std::make_shared<int>(7);
    {
        PolymorphicSlot slot;
        slot.setOwner(owner);
        EXPECT_EQ(owner.use_count(), 1); // the slot does not keep its owner alive
        EXPECT_FALSE(slot.owner().expired());
    }
    EXPECT_EQ(owner.use_count(), 1);
}

} // namespace
} // namespace ql
