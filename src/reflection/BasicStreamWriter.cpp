/*
 * Turns described records into bytes, or into just a running checksum on a bare sink. Two routes
 * must give the same bytes: the visit operations, driven by a walk or by an object's own visit,
 * and writeFields, which goes over the descriptor tables itself. writeFields writes plain members
 * directly and hands others to writeField, which recurses into nested records, batches lists of
 * plain records and otherwise falls back to visitField and so to the visit operations. A change to
 * how a scalar is written therefore belongs in both its visit operation and plainValueTo. Both
 * routes share sink_ and bytes_, which setSink sets together before any write.
 */
#include "reflection/BasicStreamWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "core/ByteArray.h"
#include "core/CompressedString.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "reflection/FieldWalker.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/RecordCodec.h"
#include "reflection/RecordCodecTexts.h"

namespace ql {

namespace texts = record_texts;

namespace {

// A zero-length buffer is written as length 0 (a null one as -1): writeBytes needs a non-null pointer.
const char kNoBytes[1] = {0};

// Copies the value out of raw record memory with memcpy, which needs no alignment and breaks no
// aliasing rule. V must be trivially copyable, so a String member is never read this way.
template <typename V>
V load(const void* address) {
    V value;
    std::memcpy(&value, address, sizeof(V));
    return value;
}

} // namespace

template <StreamForm Form>
BasicStreamWriter<Form>::BasicStreamWriter(ChecksumSink* sink, IdResolver* resolver)
    : resolver_(resolver != nullptr ? resolver : &getGlobalIdResolver()) {
    setSink(sink);
}

template <StreamForm Form>
BasicStreamWriter<Form>::~BasicStreamWriter() = default;

template <StreamForm Form>
void BasicStreamWriter<Form>::reset() {
    // resolver_ is kept, so setSink alone makes the writer usable again. Both pointers go
    // together: a leftover bytes_ would still receive writes, because the put helpers test it
    // first.
    sink_ = nullptr;
    bytes_ = nullptr;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::setSink(ChecksumSink* sink) {
    sink_ = sink;
    // bytes_ is either null or the same object as sink_. The downcast is valid only because
    // isByteStream was asked first.
    bytes_ = sink != nullptr && sink->isByteStream() ? static_cast<ByteStream*>(sink) : nullptr;
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::hasFailed() const {
    // A bare sink only computes a checksum and has no room to run out of, so it reports no
    // failure.
    return bytes_ != nullptr && bytes_->hasFailed();
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::beginObject(const char*, const TypeDescriptor*) {
    if constexpr (Form == StreamForm::Marked) {
        putMarker(stream_markers::kObjectBegin);
    }
    return true;
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::beginOptionalObject(const char* name, bool present) {
    // An absent object is the 0 flag alone. The false result tells the caller to skip the fields
    // and endObject; in the marked form an endObject here would leave a 103 with no 102 before it.
    putFlag(present);
    if (present) {
        beginObject(name, nullptr);
    }
    return present;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::endObject() {
    if constexpr (Form == StreamForm::Marked) {
        putMarker(stream_markers::kObjectEnd);
    }
}

template <StreamForm Form>
int32_t BasicStreamWriter<Form>::visitInt(int32_t value, const char*, int32_t defaultValue) {
    // With default 5, the value 5 writes just a 0 bit, while 7 writes a 1 bit and then the varint
    // 7. The plain form writes the varint in both cases. The reader has to be given the same
    // default, since an omitted value exists nowhere in the bytes.
    if (putPresence(value != defaultValue)) {
        putVarInt(value);
    }
    return value;
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::visitBool(bool value, const char*, bool) {
    // The flag is the value itself, so a presence bit would save nothing and the default is
    // ignored.
    putFlag(value);
    return value;
}

template <StreamForm Form>
int64_t BasicStreamWriter<Form>::visitInt64(int64_t value, const char*, int64_t defaultValue) {
    if (putPresence(value != defaultValue)) {
        // Only a named 64-bit scalar differs by form like this: 8 bytes when marked, a varint
        // otherwise. Array elements use 8 bytes in all three forms.
        if constexpr (Form == StreamForm::Marked) {
            putLong(value);
        } else {
            putVarLong(value);
        }
    }
    return value;
}

template <StreamForm Form>
float BasicStreamWriter<Form>::visitFloat(float value, const char*, float defaultValue) {
    // Bit patterns are compared, so that -0.0 and NaN payloads come back as they were.
    if (putPresence(std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(defaultValue))) {
        putFloat(value);
    }
    return value;
}

template <StreamForm Form>
String BasicStreamWriter<Form>::visitString(const String& value, const char*, const String& defaultValue) {
    if constexpr (Form == StreamForm::Plain) {
        putString(value);
    } else {
        // Lengths are compared first, so the contents are looked at only when the lengths agree.
        const bool differs = value.length() != defaultValue.length() || !(value == defaultValue);
        if (putPresence(differs)) {
            putString(value);
        }
    }
    return value;
}

template <StreamForm Form>
String* BasicStreamWriter<Form>::visitOptionalString(String* value, const char*) {
    // No presence bit is put here in any form: writeStringReference alone records the value,
    // through the sink's virtual call.
    sink_->writeStringReference(value);
    return value;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitBytes(ByteArray& value, const char*) {
    // Any negative length is normalised to -1 with a null pointer. An empty array whose data
    // pointer is null gets kNoBytes, so that length 0 stays distinct from -1 in the bytes.
    if (value.length() < 0) {
        sink_->writeBytes(nullptr, -1);
    } else {
        sink_->writeBytes(value.data() != nullptr ? value.data() : kNoBytes, value.length());
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitStringBuilder(StringBuilder& value, const char*) {
    putString(value.toString());
}

template <StreamForm Form>
JsonNode* BasicStreamWriter<Form>::visitJson(JsonNode* value, const char*) {
    putFlag(value != nullptr);
    if (value != nullptr) {
        // The text returned by toJsonString is owned here and freed when the block ends, after the
        // compressed bytes have been written.
        const std::unique_ptr<String> text(JsonNode::toJsonString(value, 1024));
        CompressedString block(*text);
        // A text that could not be compressed (reported) goes as a null block, which reads as no value.
        sink_->writeBytes(block.getData(), block.hasBlock() ? block.getLength() : -1);
    }
    return value;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitLongId(LongId& value, const char*) {
    putInt(value.high);
    putInt(value.low);
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitIntArray(Array<int32_t>& values, const char*) {
    putVarInt(values.count());
    for (const int32_t value : values) {
        putVarInt(value);
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitInt64Array(Array<int64_t>& values, const char*) {
    putVarInt(values.count());
    for (const int64_t value : values) {
        putLong(value);
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitIdArray(Array<int64_t>& ids, const char* name) {
    visitInt64Array(ids, name);
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitFixedBytes(uint8_t* values, int32_t count, const char*, uint8_t) {
    // The sink is tested once, outside the loops, so that the ByteStream loop is made of direct
    // calls. No count is written: the reader must already know it.
    if (bytes_ != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            bytes_->writeByte(values[i]);
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            sink_->writeByte(values[i]);
        }
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitFixedInts(int32_t* values, int32_t count, const char*, int32_t) {
    for (int32_t i = 0; i < count; ++i) {
        putVarInt(values[i]);
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitFixedInt64s(int64_t* values, int32_t count, const char*, int64_t) {
    // These are varints in the marked form too, unlike a named 64-bit field, which takes 8 bytes
    // there.
    for (int32_t i = 0; i < count; ++i) {
        putVarLong(values[i]);
    }
}

template <StreamForm Form>
GameData* BasicStreamWriter<Form>::visitDataRow(GameData* row, const char* name, int32_t) {
    // A null row and a row without an id both write 0, so both read back as no row. Only the
    // second case is reported, because there data is lost.
    int64_t id = 0;
    if (row != nullptr) {
        id = resolver_->idOfRow(row);
        if (id == 0) {
            reportError(String::format(texts::kRowWithoutId, name != nullptr ? name : "").c_str(), false);
        }
    }
    putVarLong(id);
    return row;
}

template <StreamForm Form>
int32_t BasicStreamWriter<Form>::beginArray(int32_t count, const char*) {
    if constexpr (Form == StreamForm::Marked) {
        putMarker(stream_markers::kArrayBegin);
    }
    // The returned count tells the caller whether elements follow. For count 0 the marked form has
    // then written 104 and a varint 0, and the caller must not call endArray.
    putVarInt(count);
    return count;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::endArray() {
    if constexpr (Form == StreamForm::Marked) {
        putMarker(stream_markers::kArrayEnd);
    }
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::beginFixedArray(int32_t, const char*) {
    return true;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::endFixedArray() {}

template <StreamForm Form>
bool BasicStreamWriter<Form>::beginElementObject() {
    if constexpr (Form == StreamForm::Marked) {
        putMarker(stream_markers::kObjectBegin);
    }
    return true;
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::beginOptionalElementObject() {
    // When writing, this call itself means that the element is present; a missing element goes
    // through beginAbsentElementObject, which writes the 0 flag.
    return optionalElementObject(true);
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::beginAbsentElementObject() {
    return optionalElementObject(false);
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::optionalElementObject(bool present) {
    putFlag(present);
    if (present) {
        beginElementObject();
    }
    return present;
}

template <StreamForm Form>
int32_t BasicStreamWriter<Form>::visitIntElement(int32_t value) {
    putVarInt(value);
    return value;
}

template <StreamForm Form>
bool BasicStreamWriter<Form>::visitBoolElement(bool value) {
    putFlag(value);
    return value;
}

template <StreamForm Form>
int64_t BasicStreamWriter<Form>::visitInt64Element(int64_t value) {
    putLong(value);
    return value;
}

template <StreamForm Form>
float BasicStreamWriter<Form>::visitFloatElement(float value) {
    putFloat(value);
    return value;
}

template <StreamForm Form>
String BasicStreamWriter<Form>::visitStringElement(const String& value) {
    putString(value);
    return value;
}

template <StreamForm Form>
GameData* BasicStreamWriter<Form>::visitDataRowElement(GameData* row, int32_t) {
    // Unlike visitDataRow, a row without an id is written as 0 with no report, there being no
    // field name to put in one.
    putVarLong(row != nullptr ? resolver_->idOfRow(row) : 0);
    return row;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::putId(IdRef& ref, int32_t kind) {
    // An invalid reference costs one 0 flag and its id is not looked at. For a valid one the kind
    // check comes before the id, but does not stop it from being written.
    const bool set = ref.isValid();
    putFlag(set);
    if (set) {
        checkIdKind(ref.id, kind);
        putVarLong(ref.id);
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitIdRefElement(IdRef& ref, int32_t kind) {
    putId(ref, kind);
}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitIdRef(IdRef& ref, const char*, int32_t kind) {
    putId(ref, kind);
}

template <StreamForm Form>
PolymorphicObject* BasicStreamWriter<Form>::visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) {
    // In the marked form the marker takes the place of the flag, so no bit is written for
    // presence. A null element ends after this step in every form.
    if constexpr (Form == StreamForm::Marked) {
        putMarker(value != nullptr ? stream_markers::kPolymorphicBegin : stream_markers::kPolymorphicNull);
    } else {
        putFlag(value != nullptr);
    }
    if (value == nullptr) {
        return nullptr;
    }
    if constexpr (Form == StreamForm::Marked) {
        // As the JSON form: an element object whose type id is an int field (when not fixed by the caller).
        beginElementObject();
        // A caller that passes -1 does not know the type, so the id goes into the bytes. With type
        // id 7 the marked form gives 113, 102, a 1 bit, varint 7, the object's fields, 103. A type
        // id of 0 equals the default given here and writes just the 0 bit.
        if (typeId == -1) {
            visitInt(value->getTypeId(), texts::kTypeIdKey, 0);
        } else if (value->getTypeId() != typeId) {
            reportError(String::format(texts::kPolymorphicTypeMismatch, value->getTypeId(), typeId).c_str(), false);
        }
        value->visit(*this);
        endObject();
        return value;
    }
    // The compact and plain forms write the type id as a bare varint with no presence bit, even
    // when it is 0. With any other typeId nothing is written for the type, and the reader must
    // pass the same number.
    if (typeId == -1) {
        putVarInt(value->getTypeId());
    } else if (value->getTypeId() != typeId) {
        reportError(String::format(texts::kPolymorphicTypeMismatch, value->getTypeId(), typeId).c_str(), false);
    }
    value->visit(*this);
    return value;
}

template <StreamForm Form>
void BasicStreamWriter<Form>::resolveRefs(IdResolver&) {}

template <StreamForm Form>
void BasicStreamWriter<Form>::visitIdRefArray(Array<int64_t>& ids, Array<void*>&, const char* name, int32_t kind) {
    // The ids are checked in a pass of their own, before the first byte. The resolved targets are
    // not written, and the bytes are the same as those of visitIdArray.
    for (const int64_t id : ids) {
        checkIdKind(id, kind);
    }
    visitIdArray(ids, name);
}

// --- described records ---

// The direct record path writes to the sink's own type: a ByteStream's writes are final and inline.
template <StreamForm Form, typename Sink>
inline void flagTo(Sink& sink, bool value) {
    // Must choose the same bit state as putFlag. A flag put in the other state would shift what
    // the reader sees from there on.
    if constexpr (Form == StreamForm::Compact) {
        sink.writeBooleanSeparate(value);
    } else {
        sink.writeBoolean(value);
    }
}

template <StreamForm Form, typename Sink>
inline bool presenceTo(Sink& sink, bool differs) {
    if constexpr (Form == StreamForm::Plain) {
        return true;
    } else {
        flagTo<Form>(sink, differs);
        return differs;
    }
}

// A plain member by value (int, 64-bit int, float, String, bool) written as the visit operations of the
// same code write it; false for every other code, which takes the visitor's own path.
template <StreamForm Form, typename Sink>
inline bool plainValueTo(Sink& sink, int32_t typeCode, const char* at) {
    // Defaults are fixed here as zero, 0.0 and the empty text, so callers may pass only fields
    // without flags, handler or annotation. The codes are 1 int, 2 64-bit int, 3 float, 4 String
    // and 6 bool.
    switch (typeCode) {
    case 1: {
        const int32_t value = load<int32_t>(at);
        if (presenceTo<Form>(sink, value != 0)) {
            sink.writeVarInt(value);
        }
        return true;
    }
    case 2: {
        const int64_t value = load<int64_t>(at);
        if (presenceTo<Form>(sink, value != 0)) {
            if constexpr (Form == StreamForm::Marked) {
                sink.writeLong(value);
            } else {
                sink.writeVarLong(value);
            }
        }
        return true;
    }
    case 3: {
        const float value = load<float>(at);
        // The bits are compared with those of +0.0, which are all zero. -0.0 has its sign bit set,
        // so it counts as different and is written, as in visitFloat.
        if (presenceTo<Form>(sink, std::bit_cast<uint32_t>(value) != 0)) {
            sink.writeFloat(value);
        }
        return true;
    }
    case 4: {
        // The String is used in place rather than copied, so the address must hold a live String
        // object.
        const String& value = *reinterpret_cast<const String*>(at);
        if (presenceTo<Form>(sink, !value.isEmpty())) {
            sink.writeString(value);
        }
        return true;
    }
    case 6:
        flagTo<Form>(sink, load<bool>(at));
        return true;
    default:
        // Nothing has been written when false is returned, so the caller can still send the field
        // down another path.
        return false;
    }
}

// The codes listed must be ones plainValueTo handles. writeStepsTo ignores that function's result,
// so a code accepted only here would drop its field from list elements without a report.
inline bool isPlainMember(const FieldDescriptor& field) {
    return field.flags == 0 && !field.handler && field.annotation.empty() &&
           (field.typeCode == 1 || field.typeCode == 2 || field.typeCode == 3 || field.typeCode == 4 || field.typeCode == 6);
}

template <StreamForm Form>
void BasicStreamWriter<Form>::writeFields(const void* object, const TypeDescriptor* type) {
    // The sink type is settled once per record, and the field loop is compiled separately for
    // each. With ByteStream the writes can be inlined; with ChecksumSink they stay virtual.
    if (bytes_ != nullptr) {
        writeFieldsTo(*bytes_, object, type);
    } else {
        writeFieldsTo(*sink_, object, type);
    }
}

template <StreamForm Form>
template <typename Sink>
void BasicStreamWriter<Form>::writeFieldsTo(Sink& sink, const void* object, const TypeDescriptor* type) {
    // A null object writes nothing at all, not even a flag, so the caller has to record absence
    // itself.
    if (object == nullptr) {
        return;
    }
    const char* base = static_cast<const char*>(object);
    // A type's own fields come first, then its parent's, and so on upward. This order is part of
    // the byte format. Each field table ends at the entry with a null name.
    for (const TypeDescriptor* current = type; current != nullptr; current = current->parent) {
        if (current->fields != nullptr) {
            for (const FieldDescriptor* field = current->fields; field->name != nullptr; ++field) {
                // Plain members by value go straight to the stream; everything else takes writeField.
                if (field->flags == 0 && !field->handler && field->annotation.empty() &&
                    plainValueTo<Form>(sink, field->typeCode, base + field->offset)) [[likely]] {
                    continue;
                }
                writeField(base, *field);
            }
        }
        // Field offsets count from the start of the type that declares them, so the base moves
        // along with the type. With parentOffset 16 and then 8, the grandparent's fields are read
        // from object + 24.
        base += current->parentOffset;
    }
}

namespace {

// The members of a record type whose members are all plain values and which has no parent: what a list
// of such records writes per element, read once for the whole list instead of once per element.
struct PlainSteps {
    static constexpr int kMaxSteps = 32;
    struct Step {
        int32_t typeCode;
        int64_t offset;
    };
    Step steps[kMaxSteps];
    int count = 0;

    // Call it once on a fresh PlainSteps. On false the steps gathered so far remain, so the plan
    // must not be used for writing. An empty field table is accepted and gives a plan of no steps.
    bool collect(const TypeDescriptor* type) {
        if (type == nullptr || type->parent != nullptr || type->fields == nullptr) {
            return false;
        }
        for (const FieldDescriptor* field = type->fields; field->name != nullptr; ++field) {
            // The limit is tested before storing: a type with exactly 32 plain members is
            // accepted, while a 33rd makes the whole type take the general path.
            if (count == kMaxSteps || !isPlainMember(*field)) {
                return false;
            }
            steps[count++] = Step{field->typeCode, field->offset};
        }
        return true;
    }

    // The most fixed-width bytes one element writes in a form (a record write's room, see
    // ByteStream::writeRecord): texts count only their presence bit; the marked form adds its two markers.
    template <StreamForm Form>
    int32_t maxFixedBytes() const {
        // This is an upper bound and must never fall below what an element writes. Varints count
        // at their longest, 5 and 10 bytes, and each presence bit counts as a whole byte. An int
        // plus a bool gives 6 + 1 = 7 in the compact form, 5 + 1 = 6 in the plain form and 2 + 6 +
        // 1 = 9 in the marked form.
        int32_t bytes = Form == StreamForm::Marked ? 2 : 0;
        for (int i = 0; i < count; ++i) {
            const int32_t presence = Form == StreamForm::Plain || steps[i].typeCode == 6 ? 0 : 1;
            switch (steps[i].typeCode) {
            case 1: bytes += presence + 5; break;
            case 2: bytes += presence + (Form == StreamForm::Marked ? 8 : 10); break;
            case 3: bytes += presence + 4; break;
            case 6: bytes += 1; break;
            default: bytes += presence; break; // a text
            }
        }
        return bytes;
    }
};

// How many fixed-width bytes one record write of list elements takes room for at most.
constexpr int32_t kStreamWriterElementRunBytes = 4096;

} // namespace

template <StreamForm Form, typename Sink>
inline void writeStepsTo(Sink& sink, const char* base, const PlainSteps& plan) {
    // The result of plainValueTo can be ignored because collect admits only codes it handles.
    for (int i = 0; i < plan.count; ++i) {
        plainValueTo<Form>(sink, plan.steps[i].typeCode, base + plan.steps[i].offset);
    }
}

// Plain list elements (with the marked form's element markers) written as runs of record writes, which
// keep the stream's position, checksum and bit index in registers from element to element: the same bytes
// as the elements written one by one.
template <StreamForm Form>
void writeElementRunsTo(ByteStream& stream, const char* element, int64_t stride, int32_t count, const PlainSteps& plan) {
    const int32_t perElement = plan.maxFixedBytes<Form>();
    // With 7 bytes per element a run is 4096 / 7 = 585 elements, so 1000 elements go out as runs
    // of 585 and 415. The inner max avoids dividing by zero for a plan with no steps in an
    // unmarked form; the outer one keeps a run from being 0, which would never advance the loop.
    const int32_t run = std::max<int32_t>(1, kStreamWriterElementRunBytes / std::max<int32_t>(perElement, 1));
    for (int32_t first = 0; first < count; first += run) {
        const int32_t n = std::min(run, count - first);
        // The stride is 64-bit, so the product is too and a long list does not overflow the
        // offset.
        const char* start = element + first * stride;
        // The lambda is generic because it writes to the sink that writeRecord passes in, not to
        // the stream. Writing to the stream inside it would bypass the position and bit state held
        // by that sink.
        stream.writeRecord(n * perElement, [&](auto& sink) {
            const char* at = start;
            for (int32_t i = 0; i < n; ++i, at += stride) {
                if constexpr (Form == StreamForm::Marked) {
                    sink.writeByte(stream_markers::kObjectBegin);
                }
                writeStepsTo<Form>(sink, at, plan);
                if constexpr (Form == StreamForm::Marked) {
                    sink.writeByte(stream_markers::kObjectEnd);
                }
            }
        });
    }
}

template <StreamForm Form>
void BasicStreamWriter<Form>::writeField(const char* base, const FieldDescriptor& field) {
    const char* at = base + field.offset;
    if (field.typeCode == 14 && field.annotation.empty() && field.nestedType != nullptr) {
        if (field.flags == 0 && !field.handler) {
            // The qualified calls skip virtual dispatch. A class derived from this one that
            // overrides the begin or end operations is therefore not called on this path.
            if (BasicStreamWriter::beginObject(field.name, field.nestedType)) {
                writeFields(at, field.nestedType);
                BasicStreamWriter::endObject();
            }
            return;
        }
        // Only the standard record container handler has its layout reproduced here. A container
        // field with any other handler goes to visitField below, so that its handler decides what
        // is written.
        if (field.isContainer() && field.containerOps && field.handler.get() == standardRecordContainerHandler()) {
            // As the record container handler: one element object per element. A writer leaves the
            // container as it is, and the elements of a vector or Array lie one record size apart.
            const TypeDescriptor* elementType = field.nestedType;
            const ContainerOps& ops = *field.containerOps;
            void* container = const_cast<char*>(at);
            const int32_t count = ops.size(container);
            // Both conditions are tested before the first byte, so an oversized count, or an
            // element size of 0 that gives no stride, can still fall through to visitField with
            // nothing written.
            if (count <= kMaxVisitedElements && elementType->size > 0) {
                // An empty container returns without endArray, as the marked form requires, and
                // before element 0 is asked for, which would not exist.
                if (BasicStreamWriter::beginArray(count, field.name) < 1) {
                    return;
                }
                const char* element = static_cast<const char*>(ops.element(container, 0));
                PlainSteps plan;
                // The plan is gathered once per list. If it is refused, each element goes through
                // writeFields, which also handles parents, nested records and annotated members.
                const bool plain = plan.collect(elementType);
                // Runs need a ByteStream because writeRecord belongs to it. On a bare sink the
                // loop below feeds the checksum element by element.
                if (plain && bytes_ != nullptr) {
                    writeElementRunsTo<Form>(*bytes_, element, elementType->size, count, plan);
                    BasicStreamWriter::endArray();
                    return;
                }
                for (int32_t i = 0; i < count; ++i, element += elementType->size) {
                    BasicStreamWriter::beginElementObject();
                    if (!plain) {
                        writeFields(element, elementType);
                    } else if (bytes_ != nullptr) {
                        writeStepsTo<Form>(*bytes_, element, plan);
                    } else {
                        writeStepsTo<Form>(*sink_, element, plan);
                    }
                    BasicStreamWriter::endObject();
                }
                BasicStreamWriter::endArray();
                return;
            }
        }
    }
    // The field goes through the generic path with this writer as the visitor, which ends in the
    // visit operations above. The const_cast is there because that path also serves readers;
    // writing leaves the record unchanged.
    visitField(const_cast<char*>(base), field, *this);
}

// The member templates are defined here and the header declares these three as extern, so a new
// StreamForm needs a line in both places to link.
template class BasicStreamWriter<StreamForm::Compact>;
template class BasicStreamWriter<StreamForm::Plain>;
template class BasicStreamWriter<StreamForm::Marked>;

} // namespace ql
