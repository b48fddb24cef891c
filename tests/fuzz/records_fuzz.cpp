// Reads a described record from the input with one of the record readers, chosen by the first byte:
// 0 the compact stream form, 1 the plain form, 2 the marked form, 3 JSON text. Whatever the bytes, the read
// must end without touching memory outside the input, without unbounded recursion or allocation.
//
// When a read succeeds, what was read is written again with the same form, and that must read back and
// write the very same bytes (for JSON: the same text from the second writing on, since the first one turns
// values the input spelled differently, and non-finite floats, into the writer's form). String maps are
// left out: their members come in the hash map's order, which need not survive a copy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/ByteArray.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/CompactStreamReader.h"
#include "reflection/CompactStreamWriter.h"
#include "reflection/FieldWalker.h"
#include "reflection/IdRef.h"
#include "reflection/MarkedStreamReader.h"
#include "reflection/MarkedStreamWriter.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/RecordCodec.h"
#include "reflection/StreamRecordReader.h"
#include "reflection/StreamRecordWriter.h"
#include "reflection/TypeDescriptor.h"

namespace {

using namespace ql;

constexpr int32_t kLeafTypeId = 9101;
constexpr int32_t kNodeTypeId = 9102;

class FuzzShape : public PolymorphicObject {};

class Leaf final : public FuzzShape {
public:
    float size = 0.0f;
    String text;
    int32_t getTypeId() const override { return kLeafTypeId; }
    void visit(FieldVisitor& visitor) override {
        size = visitor.visitFloat(size, "size", 0.0f);
        text = visitor.visitString(text, "text", String());
    }
};

void visitShapes(FieldVisitor& visitor, std::vector<std::unique_ptr<FuzzShape>>& shapes, const char* name) {
    const int32_t count = visitor.beginArray(static_cast<int32_t>(shapes.size()), name);
    if (count < 1) {
        shapes.clear();
        return;
    }
    if (static_cast<size_t>(count) < shapes.size()) {
        shapes.resize(static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        if (static_cast<size_t>(i) == shapes.size()) {
            shapes.emplace_back();
        }
        auto& slot = shapes[static_cast<size_t>(i)];
        slot.reset(static_cast<FuzzShape*>(visitor.visitPolymorphicElement(slot.release(), -1)));
        if (visitor.hasFailed()) {
            break;
        }
    }
    visitor.endArray();
}

// Nodes hold shapes: nesting as deep as the input says, which the readers must bound.
class Node final : public FuzzShape {
public:
    int32_t weight = 0;
    std::vector<std::unique_ptr<FuzzShape>> children;
    int32_t getTypeId() const override { return kNodeTypeId; }
    void visit(FieldVisitor& visitor) override {
        weight = visitor.visitInt(weight, "weight", 0);
        visitShapes(visitor, children, "children");
    }
};

struct Part {
    int32_t count = 0;
    String label;
    std::vector<int32_t> marks;
    static const TypeDescriptor* getTypeDescriptor() { return describeType<Part>("Fuzz.Part"); }
    static void describeFields(FieldListBuilder<Part>& fields) {
        fields.add("count", &Part::count).add("label", &Part::label).add("marks", &Part::marks);
    }
};

class FuzzRecord : public SerializableRecord {
public:
    int32_t level = 0;
    int64_t score = 0;
    float speed = 0.0f;
    bool active = false;
    String name;
    std::string title;
    std::vector<Part> parts;
    Array<String> tags;
    int32_t colour = 0;
    LongId owner;
    Array<int32_t> numbers;
    Array<int64_t> ids;
    ByteArray blob;
    std::unique_ptr<String> nickname;
    std::unique_ptr<JsonNode> extra;
    IdRef friendRef;
    Array<int64_t> memberIds;
    Array<void*> members;
    int32_t fixed[3] = {0, 0, 0};
    int64_t longs[2] = {0, 0};
    uint8_t bytes[4] = {0, 0, 0, 0};
    std::vector<std::unique_ptr<FuzzShape>> shapes;
    StringBuilder notes;

    static const TypeDescriptor* getTypeDescriptor() { return describeType<FuzzRecord>("Fuzz.Record"); }
    static void describeFields(FieldListBuilder<FuzzRecord>& fields) {
        fields.add("level", &FuzzRecord::level)
            .add("score", &FuzzRecord::score)
            .add("speed", &FuzzRecord::speed)
            .add("active", &FuzzRecord::active)
            .add("name", &FuzzRecord::name)
            .add("title", &FuzzRecord::title)
            .add("parts", &FuzzRecord::parts)
            .add("tags", &FuzzRecord::tags);
    }

    void describe(FieldVisitor& visitor) override {
        FieldWalker(getTypeDescriptor()).walk(this, visitor);
        colour = visitor.visitInt(colour, "colour", 0);
        visitor.visitLongId(owner, "owner");
        visitor.visitIntArray(numbers, "numbers");
        visitor.visitInt64Array(ids, "ids");
        visitor.visitBytes(blob, "blob");
        nickname.reset(visitor.visitOptionalString(nickname.release(), "nickname"));
        extra.reset(visitor.visitJson(extra.release(), "extra"));
        visitor.visitIdRef(friendRef, "friend", 7);
        visitor.visitIdRefArray(memberIds, members, "members", 3);
        visitor.visitFixedInts(fixed, 3, "fixed", 0);
        visitor.visitFixedInt64s(longs, 2, "longs", 0);
        visitor.visitFixedBytes(bytes, 4, "bytes", 0);
        visitShapes(visitor, shapes, "shapes");
        visitor.visitStringBuilder(notes, "notes");
    }
};

void registerShapes() {
    static const bool registered = [] {
        ObjectFactory::getInstance().registerType(kLeafTypeId, "Fuzz.Leaf", [] { return static_cast<PolymorphicObject*>(new Leaf()); });
        ObjectFactory::getInstance().registerType(kNodeTypeId, "Fuzz.Node", [] { return static_cast<PolymorphicObject*>(new Node()); });
        return true;
    }();
    (void)registered;
}

template <typename Writer>
std::vector<uint8_t> writeRecord(FuzzRecord& record) {
    ByteStream stream(64);
    Writer writer(&stream);
    visitVersioned(writer, record);
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(data, data + stream.getLength());
}

template <typename Reader>
bool readRecord(const uint8_t* data, size_t size, FuzzRecord& record) {
    ByteStream stream(data, static_cast<int32_t>(size));
    Reader reader(&stream);
    visitVersioned(reader, record);
    reader.resolveRefs(getGlobalIdResolver());
    return !reader.hasFailed();
}

template <typename Writer, typename Reader>
void checkStreamForm(const uint8_t* data, size_t size) {
    FuzzRecord first;
    if (!readRecord<Reader>(data, size, first)) {
        return;
    }
    const std::vector<uint8_t> written = writeRecord<Writer>(first);
    FuzzRecord second;
    if (!readRecord<Reader>(written.data(), written.size(), second)) {
        std::abort(); // what a writer wrote must read back
    }
    if (writeRecord<Writer>(second) != written) {
        std::abort(); // and write the same bytes again
    }
}

String jsonTextOf(FuzzRecord& record) {
    const std::unique_ptr<JsonObject> json(record.toJsonObject());
    return JsonNode::toText(json.get());
}

bool readJsonText(const String& text, FuzzRecord& record) {
    const JsonQuietErrorsScope quiet;
    const std::unique_ptr<JsonNode> root(parseJson(text));
    if (root == nullptr || (!root->isObject() && !root->isArray())) {
        return false;
    }
    return readRecordFromJson(record, root.get());
}

void checkJson(const uint8_t* data, size_t size) {
    FuzzRecord first;
    if (!readJsonText(String::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size), -1), first)) {
        return;
    }
    const String once = jsonTextOf(first);
    FuzzRecord second;
    if (!readJsonText(once, second)) {
        std::abort(); // what the writer wrote must read back
    }
    const String twice = jsonTextOf(second);
    FuzzRecord third;
    if (!readJsonText(twice, third) || !(jsonTextOf(third) == twice)) {
        std::abort(); // and, once in the writer's form, stay the same
    }
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    registerShapes();
    const uint8_t selector = data[0] % 4;
    ++data;
    --size;
    switch (selector) {
    case 0:
        checkStreamForm<CompactStreamWriter, CompactStreamReader>(data, size);
        break;
    case 1:
        checkStreamForm<StreamRecordWriter, StreamRecordReader>(data, size);
        break;
    case 2:
        checkStreamForm<MarkedStreamWriter, MarkedStreamReader>(data, size);
        break;
    default:
        checkJson(data, size);
        break;
    }
    return 0;
}
