#pragma once

// Described records shared by the record visitor tests: a test record with mixed scalars, strings, an enum,
// a LongId, nested records, a list of sub-records, polymorphic elements, references, arrays and a JSON value.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Array.h"
#include "core/ByteArray.h"
#include "core/LongId.h"
#include "core/String.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "reflection/FieldVisitor.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/RecordCodec.h"
#include "reflection/TypeDescriptor.h"

namespace ql::record_test {

enum class Colour : int32_t { None = 0, Red = 1, Green = 2, Blue = 3 };

// Type ids of the polymorphic shapes (registered with the object factory by registerShapes).
constexpr int32_t kCircleTypeId = 7101;
constexpr int32_t kBoxTypeId = 7102;
constexpr int32_t kGroupTypeId = 7103;
constexpr int32_t kUnregisteredTypeId = 7199;
// The kind the test record's friend reference expects (ids 700,000 to 799,999).
constexpr int32_t kFriendKind = 7;

void registerShapes();

class Shape : public PolymorphicObject {
public:
    virtual bool equals(const Shape& other) const = 0;
};

class Circle final : public Shape {
public:
    float radius = 0.0f;
    int32_t getTypeId() const override { return kCircleTypeId; }
    void visit(FieldVisitor& visitor) override;
    bool equals(const Shape& other) const override;
};

class Box final : public Shape {
public:
    int32_t width = 0;
    int32_t height = 0;
    String label;
    int32_t getTypeId() const override { return kBoxTypeId; }
    void visit(FieldVisitor& visitor) override;
    bool equals(const Shape& other) const override;
};

// A shape holding shapes: nesting from the input, which readers must bound.
class Group final : public Shape {
public:
    std::vector<std::unique_ptr<Shape>> children;
    int32_t getTypeId() const override { return kGroupTypeId; }
    void visit(FieldVisitor& visitor) override;
    bool equals(const Shape& other) const override;
};

// Visits a list of polymorphic shapes (grown as elements arrive, stopping when the visitor fails).
void visitShapeList(FieldVisitor& visitor, std::vector<std::unique_ptr<Shape>>& shapes, const char* name);
bool sameShapes(const std::vector<std::unique_ptr<Shape>>& a, const std::vector<std::unique_ptr<Shape>>& b);

struct Item {
    int32_t count = 0;
    String label;
    float weight = 0.0f;
    bool operator==(const Item& other) const = default;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<Item>& fields);
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vec3& other) const = default;
};

struct Stats {
    int32_t health = 0;
    int64_t experience = 0;
    bool elite = false;
    Vec3 position;
    bool operator==(const Stats& other) const = default;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<Stats>& fields);
};

// The record of the round trips: described members walked through its descriptor, the rest visited by
// hand in describe.
class TestRecord : public SerializableRecord {
public:
    // Described members.
    int32_t level = 0;
    int64_t score = 0;
    float speed = 0.0f;
    bool active = false;
    String name;
    std::string title;
    Stats stats;
    std::vector<Item> items;
    std::vector<String> tags;
    // Visited by hand.
    Colour colour = Colour::None;
    LongId owner;
    Array<int32_t> numbers;
    Array<int64_t> ids;
    ByteArray blob;
    std::unique_ptr<String> nickname;
    std::unique_ptr<JsonNode> extra;
    IdRef friendRef;
    int32_t fixed[3] = {0, 0, 0};
    std::unique_ptr<Shape> favourite;
    std::vector<std::unique_ptr<Shape>> shapes;
    StringBuilder notes;

    TestRecord() = default;
    TestRecord(const TestRecord&) = delete;
    TestRecord& operator=(const TestRecord&) = delete;

    void describe(FieldVisitor& visitor) override;
    bool equals(const TestRecord& other) const;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<TestRecord>& fields);
};

// A record with every kind of member set to a value other than its default.
void fillTestRecord(TestRecord& record);

// A small record for golden bytes.
struct SmallRecord {
    int32_t a = 0;
    bool flag = false;
    String name;
    int64_t big = 0;
    float f = 0.0f;
    std::vector<Item> items;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<SmallRecord>& fields);
};

// A resolver that knows a fixed set of objects by id.
class MapResolver final : public IdResolver {
public:
    void* lookup(int64_t id) override;
    std::unordered_map<int64_t, void*> objects;
};

} // namespace ql::record_test
