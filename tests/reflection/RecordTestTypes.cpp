/*
 * Builds record types with known contents and runs their fields through a FieldVisitor, then
 * compares two records field by field. Each visit call hands the visitor the current value and
 * stores what comes back, so one routine can serve both for writing a record out and for filling
 * one in. Plain fields are listed in type descriptors and walked by FieldWalker, while
 * TestRecord::describe visits the remaining ones by hand. Shapes are polymorphic: they are
 * registered with ObjectFactory by type id, owned through unique_ptr, and may nest through Group.
 */
#include "RecordTestTypes.h"

#include <algorithm>
#include <cstring>

#include "reflection/FieldWalker.h"

namespace ql::record_test {

namespace {

// The three makers return a raw owning pointer, and their addresses are what registerShapes gives
// the factory.
PolymorphicObject* makeCircle() {
    return new Circle();
}
PolymorphicObject* makeBox() {
    return new Box();
}
PolymorphicObject* makeGroup() {
    return new Group();
}

// The type ids must match before equals runs, because the overrides downcast without checking. Two
// nulls are equal; a null and a shape are not.
bool sameShape(const Shape* a, const Shape* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->getTypeId() == b->getTypeId() && a->equals(*b);
}

bool sameJson(const JsonNode* a, const JsonNode* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->equals(b);
}

} // namespace

void registerShapes() {
    // A function-local static is initialised once, even with several threads, so repeated calls
    // register nothing twice.
    static const bool registered = [] {
        ObjectFactory& factory = ObjectFactory::getInstance();
        factory.registerType(kCircleTypeId, "RecordTest.Circle", &makeCircle);
        factory.registerType(kBoxTypeId, "RecordTest.Box", &makeBox);
        factory.registerType(kGroupTypeId, "RecordTest.Group", &makeGroup);
        return true;
    }();
    (void)registered;
}

void Circle::visit(FieldVisitor& visitor) {
    radius = visitor.visitFloat(radius, "radius", 0.0f);
}

// The caller must ensure that other is a Circle, as sameShape does. The comparison is exact, so a
// NaN radius is unequal even to itself.
bool Circle::equals(const Shape& other) const {
    return radius == static_cast<const Circle&>(other).radius;
}

void Box::visit(FieldVisitor& visitor) {
    width = visitor.visitInt(width, "width", 0);
    height = visitor.visitInt(height, "height", 0);
    label = visitor.visitString(label, "label", String());
}

bool Box::equals(const Shape& other) const {
    const Box& box = static_cast<const Box&>(other);
    return width == box.width && height == box.height && label == box.label;
}

// Children go through the same list routine as a record's own shapes, so groups can hold groups.
void Group::visit(FieldVisitor& visitor) {
    visitShapeList(visitor, children, "children");
}

bool Group::equals(const Shape& other) const {
    return sameShapes(children, static_cast<const Group&>(other).children);
}

// The visitor decides the final length. With 3 shapes and a returned count of 5, slots 0 to 2 are
// revisited and two are appended; with a count of 2, the third shape is destroyed before the loop.
// A count below 1 empties the list and returns without calling endArray.
void visitShapeList(FieldVisitor& visitor, std::vector<std::unique_ptr<Shape>>& shapes, const char* name) {
    const int32_t count = visitor.beginArray(static_cast<int32_t>(shapes.size()), name);
    if (count < 1) {
        shapes.clear();
        return;
    }
    if (static_cast<size_t>(count) < shapes.size()) {
        shapes.resize(static_cast<size_t>(count));
    }
    // Caps the up-front allocation, so a huge count costs no memory until elements are actually
    // visited. Longer lists still grow in the loop.
    shapes.reserve(std::min<size_t>(static_cast<size_t>(count), 1024));
    for (int32_t i = 0; i < count; ++i) {
        if (static_cast<size_t>(i) == shapes.size()) {
            shapes.emplace_back();
        }
        // Ownership passes to the visitor with release, and the slot then adopts the pointer that
        // comes back, which may be a different object or null.
        PolymorphicObject* kept = visitor.visitPolymorphicElement(shapes[static_cast<size_t>(i)].release(), -1);
        // Every registered class with these type ids is a Shape.
        shapes[static_cast<size_t>(i)].reset(static_cast<Shape*>(kept));
        // On failure the list keeps the slots up to and including the current one, dropping later
        // ones that were not visited. endArray still runs after the break.
        if (visitor.hasFailed()) {
            shapes.resize(static_cast<size_t>(i) + 1);
            break;
        }
    }
    visitor.endArray();
}

bool sameShapes(const std::vector<std::unique_ptr<Shape>>& a, const std::vector<std::unique_ptr<Shape>>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!sameShape(a[i].get(), b[i].get())) {
            return false;
        }
    }
    return true;
}

const TypeDescriptor* Item::getTypeDescriptor() {
    return describeType<Item>("RecordTest.Item");
}

void Item::describeFields(FieldListBuilder<Item>& fields) {
    fields.add("count", &Item::count).add("label", &Item::label).add("weight", &Item::weight);
}

const TypeDescriptor* Stats::getTypeDescriptor() {
    return describeType<Stats>("RecordTest.Stats");
}

void Stats::describeFields(FieldListBuilder<Stats>& fields) {
    fields.add("health", &Stats::health).add("experience", &Stats::experience).add("elite", &Stats::elite);
    fields.add<FieldType::Vec3>("position", &Stats::position);
}

const TypeDescriptor* TestRecord::getTypeDescriptor() {
    return describeType<TestRecord>("RecordTest.TestRecord");
}

// These nine fields are the ones the walker sees. A new member needs an entry here or a visit in
// describe, and a comparison in equals.
void TestRecord::describeFields(FieldListBuilder<TestRecord>& fields) {
    fields.add("level", &TestRecord::level)
        .add("score", &TestRecord::score)
        .add("speed", &TestRecord::speed)
        .add("active", &TestRecord::active)
        .add("name", &TestRecord::name)
        .add("title", &TestRecord::title)
        .add("stats", &TestRecord::stats)
        .add("items", &TestRecord::items)
        .add("tags", &TestRecord::tags);
}

void TestRecord::describe(FieldVisitor& visitor) {
    // Must come before any shape is visited, so that the factory already knows the type ids.
    registerShapes();
    FieldWalker(getTypeDescriptor()).walk(this, visitor);
    colour = static_cast<Colour>(visitor.visitInt(static_cast<int32_t>(colour), "colour", 0));
    visitor.visitLongId(owner, "owner");
    visitor.visitIntArray(numbers, "numbers");
    visitor.visitIdArray(ids, "ids");
    visitor.visitBytes(blob, "blob");
    // The argument is evaluated first, so nickname is already empty when reset takes the returned
    // pointer and nothing is deleted twice.
    nickname.reset(visitor.visitOptionalString(nickname.release(), "nickname"));
    extra.reset(visitor.visitJson(extra.release(), "extra"));
    visitor.visitIdRef(friendRef, "friend", kFriendKind);
    visitor.visitFixedInts(fixed, 3, "fixed", 0);
    // A single shape travels as a one-element array. A null favourite is still announced as one
    // element; a returned count below 1 clears it and skips endArray.
    if (visitor.beginArray(1, "favourite") >= 1) {
        favourite.reset(static_cast<Shape*>(visitor.visitPolymorphicElement(favourite.release(), -1)));
        visitor.endArray();
    } else {
        favourite.reset();
    }
    visitShapeList(visitor, shapes, "shapes");
    visitor.visitStringBuilder(notes, "notes");
}

bool TestRecord::equals(const TestRecord& other) const {
    // Counts are compared first because this form of std::equal reads as many elements from b as a
    // has.
    const auto sameArrays = [](const auto& a, const auto& b) {
        return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
    };
    // If either pointer is null, they match only when both are; otherwise the strings are
    // compared, not the addresses.
    const bool sameNickname = nickname == nullptr || other.nickname == nullptr ? nickname == other.nickname
                                                                               : *nickname == *other.nickname;
    // JSON does not tell an empty buffer from none.
    const bool sameBlob = (blob.length() <= 0 && other.blob.length() <= 0) ||
                          (blob.length() == other.blob.length() &&
                           std::memcmp(blob.data(), other.blob.data(), static_cast<size_t>(blob.length())) == 0);
    return level == other.level && score == other.score && speed == other.speed && active == other.active &&
           name == other.name && title == other.title && stats == other.stats && items == other.items &&
           tags == other.tags && colour == other.colour && owner == other.owner && sameArrays(numbers, other.numbers) &&
           sameArrays(ids, other.ids) && sameBlob && sameNickname && sameJson(extra.get(), other.extra.get()) &&
           friendRef.id == other.friendRef.id && std::equal(fixed, fixed + 3, other.fixed) &&
           sameShape(favourite.get(), other.favourite.get()) && sameShapes(shapes, other.shapes) &&
           std::strcmp(notes.c_str(), other.notes.c_str()) == 0;
}

// Expects a fresh record: items, numbers, ids, shapes and notes are appended to, so a second call
// would lengthen them.
void fillTestRecord(TestRecord& record) {
    record.level = 42;
    record.score = -1234567890123LL;
    record.speed = 2.5f;
    record.active = true;
    record.name = "Ada \xC3\xA9l\xC3\xA8ve";
    record.title = "captain";
    record.stats.health = 300;
    // 1099511627776, which does not fit in 32 bits.
    record.stats.experience = 1LL << 40;
    record.stats.elite = true;
    record.stats.position = Vec3{1.0f, -2.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        // Weights come out as 0, 0.25 and 0.5, which binary floats hold exactly, so equality tests
        // on them are reliable.
        record.items.push_back(Item{i + 1, String("item ") + i, 0.25f * static_cast<float>(i)});
    }
    record.tags = {String("red"), String(""), String("blue")};
    record.colour = Colour::Blue;
    record.owner = LongId(0x12345678, -2);
    for (const int32_t value : {0, -1, 64, -65, 1 << 30, INT32_MIN}) {
        record.numbers.add(value);
    }
    record.ids.add(700'001);
    record.ids.add(INT64_MAX);
    // The third byte is zero, so the length is passed explicitly rather than found by a string
    // scan.
    const char bytes[] = {0x0A, static_cast<char>(0xFF), 0x00, 0x7F};
    record.blob.copyFrom(bytes, 4);
    record.nickname = std::make_unique<String>("nick");
    // Kept as a JsonObject pointer while members are added, then handed to extra, which owns it
    // from there.
    auto* extra = new JsonObject();
    extra->addInt("x", 1);
    extra->addString("s", String("text"));
    record.extra.reset(extra);
    record.friendRef.setId(700'042);
    record.fixed[0] = 1;
    record.fixed[1] = -2;
    record.fixed[2] = 3;
    auto circle = std::make_unique<Circle>();
    circle->radius = 1.5f;
    record.favourite = std::move(circle);
    auto box = std::make_unique<Box>();
    box->width = 3;
    box->height = 4;
    box->label = "crate";
    record.shapes.push_back(std::move(box));
    // An empty slot between two real shapes sends null through visitShapeList and sameShape.
    record.shapes.push_back(nullptr);
    auto group = std::make_unique<Group>();
    auto inner = std::make_unique<Circle>();
    inner->radius = -0.5f;
    group->children.push_back(std::move(inner));
    record.shapes.push_back(std::move(group));
    record.notes.append("a note");
}

const TypeDescriptor* SmallRecord::getTypeDescriptor() {
    return describeType<SmallRecord>("RecordTest.SmallRecord");
}

void SmallRecord::describeFields(FieldListBuilder<SmallRecord>& fields) {
    fields.add("a", &SmallRecord::a)
        .add("flag", &SmallRecord::flag)
        .add("name", &SmallRecord::name)
        .add("big", &SmallRecord::big)
        .add("f", &SmallRecord::f)
        .add("items", &SmallRecord::items);
}

// Uses find so that an unknown id yields null and adds no entry to the map.
void* MapResolver::lookup(int64_t id) {
    const auto found = objects.find(id);
    return found != objects.end() ? found->second : nullptr;
}

} // namespace ql::record_test
