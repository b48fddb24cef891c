#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "TraceVisitor.h"
#include "reflection/ObjectVectorFieldHandler.h"

namespace ql::test {
namespace {

struct OwnedItem {
    int32_t value = 0;
};
using OwnedItemSlot = std::unique_ptr<OwnedItem>;

// Creates a missing element, then reads its value as an int element; a read value of -1 empties the slot,
// and finishList drops the emptied slots. At most three elements.
class OwnedItemsHandler final : public ObjectVectorFieldHandler<OwnedItemSlot> {
public:
    int sizeBeforeFinish = -1; // the vector's size when finishList ran; -1 when it did not run

protected:
    void visitElement(FieldVisitor& visitor, OwnedItemSlot& slot) override {
        if (!slot) {
            slot = std::make_unique<OwnedItem>();
        }
        slot->value = visitor.visitIntElement(slot->value);
        if (slot->value == -1) {
            slot.reset();
        }
    }
    int32_t maxCount() const override { return 3; }
    void reportTooMany(int32_t /*count*/, const char* /*name*/) const override {}
    void finishList(std::vector<OwnedItemSlot>& list) override {
        sizeBeforeFinish = static_cast<int>(list.size());
        std::erase_if(list, [](const OwnedItemSlot& s) { return !s; });
    }
};

struct OwnedItemsRecord {
    std::vector<OwnedItemSlot> items;
    std::vector<OwnedItemSlot>* indirect = nullptr;
};

std::vector<int32_t> itemValues(const std::vector<OwnedItemSlot>& items) {
    std::vector<int32_t> out;
    for (const OwnedItemSlot& s : items) {
        out.push_back(s ? s->value : -99);
    }
    return out;
}

struct ObjectVectorCase {
    const char* label;
    int startCount;             // elements in the vector before the visit, values 1, 2, ...
    int scriptedCount;          // -100: beginArray answers the current count
    std::vector<std::string> elementValues;
    bool refuseElements;
    int failAfterElements;
    bool throughPointer;
    std::vector<int32_t> expectedValues;
    std::string expectedTrace;
    int sizedTo; // the vector's size before finishList; -1 when the visit ended before the elements
};

TEST(ObjectVectorFieldHandler, VisitsOwnedElements) {
    const std::vector<ObjectVectorCase> cases = {
        {"write keeps the elements", 2, -100, {}, false, -1, false, {1, 2}, "[items 2 | {# | int# 1 | } | {# | int# 2 | } | ]", 2},
        {"read grows and creates", 1, 3, {"7", "8", "9"}, false, -1, false, {7, 8, 9},
         "[items 1 | {# | int# 1 | } | {# | int# 0 | } | {# | int# 0 | } | ]", 3},
        {"read shrinks", 3, 1, {"5"}, false, -1, false, {5}, "[items 3 | {# | int# 1 | } | ]", 1},
        {"zero empties without endArray", 2, 0, {}, false, -1, false, {}, "[items 2", -1},
        {"negative empties without endArray", 2, -4, {}, false, -1, false, {}, "[items 2", -1},
        {"too many empties and closes", 1, 4, {}, false, -1, false, {}, "[items 1 | ]", -1},
        {"refused elements stay unvisited", 0, 2, {}, true, -1, false, {}, "[items 0 | {# | {# | ]", 2},
        {"failure stops the walk", 0, 3, {"4"}, false, 1, false, {4}, "[items 0 | {# | int# 0 | } | ]", 3},
        {"emptied slots are dropped", 0, 3, {"1", "-1", "3"}, false, -1, false, {1, 3},
         "[items 0 | {# | int# 0 | } | {# | int# 0 | } | {# | int# 0 | } | ]", 3},
        {"through the stored pointer", 1, 2, {"6", "7"}, false, -1, true, {6, 7},
         "[items 1 | {# | int# 1 | } | {# | int# 0 | } | ]", 2},
    };
    for (const ObjectVectorCase& c : cases) {
        OwnedItemsHandler handler;
        SCOPED_TRACE(c.label);
        OwnedItemsRecord record;
        std::vector<OwnedItemSlot> target;
        std::vector<OwnedItemSlot>& items = c.throughPointer ? target : record.items;
        for (int i = 0; i < c.startCount; ++i) {
            items.push_back(std::make_unique<OwnedItem>(OwnedItem{i + 1}));
        }
        FieldDescriptor field;
        field.name = "items";
        field.typeCode = static_cast<int32_t>(FieldType::Record);
        if (c.throughPointer) {
            record.indirect = &target;
            field.offset = static_cast<int64_t>(offsetof(OwnedItemsRecord, indirect));
            field.flags = kFieldIsPointer;
        } else {
            field.offset = static_cast<int64_t>(offsetof(OwnedItemsRecord, items));
        }
        TraceVisitor visitor;
        if (c.scriptedCount != -100) {
            visitor.counts["items"] = c.scriptedCount;
        }
        visitor.elements.assign(c.elementValues.begin(), c.elementValues.end());
        if (c.refuseElements) {
            visitor.refuse.insert("#");
        }
        visitor.failAfterElements = c.failAfterElements;
        handler.visit(visitor, &record, field);
        EXPECT_EQ(itemValues(items), c.expectedValues);
        EXPECT_EQ(visitor.joined(), c.expectedTrace);
        EXPECT_EQ(handler.sizeBeforeFinish, c.sizedTo);
    }
}

TEST(ObjectVectorFieldHandler, NullPointerTargetIsLeftAlone) {
    OwnedItemsRecord record;
    FieldDescriptor field;
    field.name = "items";
    field.offset = static_cast<int64_t>(offsetof(OwnedItemsRecord, indirect));
    field.flags = kFieldIsPointer;
    TraceVisitor visitor;
    OwnedItemsHandler handler;
    handler.visit(visitor, &record, field);
    EXPECT_TRUE(visitor.trace.empty());
}

} // namespace
} // namespace ql::test
