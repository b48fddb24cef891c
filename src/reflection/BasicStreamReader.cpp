/*
 * Reads records from a byte stream in one of three forms fixed at compile time, either through
 * visit and begin/end calls or by walking type descriptors. setStream comes first; then readFields
 * stores plain members directly and hands the rest to readField, which descends into nested
 * records and containers or passes the reader on as a visitor. Nesting depth and the failed state
 * are shared by these paths, and a failure found here also skips the rest of the stream. Links to
 * other objects are mostly queued while reading, so resolveRefs has to run after the walk, while
 * the records still lie at the same addresses. The Marked form also checks marker bytes around
 * objects, arrays and polymorphic elements.
 */
#include "reflection/BasicStreamReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/ByteArray.h"
#include "core/CompressedString.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/FieldWalker.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/RecordCodecTexts.h"

namespace ql {

namespace texts = record_texts;

namespace {

// Elements are read without a field name and pass null, so the error messages get an empty text in
// its place.
const char* nameOrEmpty(const char* name) {
    return name != nullptr ? name : "";
}

// Copies the bytes of the value to a raw field address, which needs neither a typed pointer nor
// alignment. The width written is that of V as deduced from the argument, so the argument must
// have exactly the type of the member.
template <typename V>
void store(void* address, V value) {
    std::memcpy(address, &value, sizeof(V));
}

} // namespace

template <StreamForm Form>
BasicStreamReader<Form>::BasicStreamReader(ByteStream* stream, IdResolver* resolver) {
    setStream(stream, resolver);
}

template <StreamForm Form>
BasicStreamReader<Form>::~BasicStreamReader() = default;

// Drops the queued references as well, so a resolveRefs still owed for earlier records must run
// before this. Afterwards there is no stream, and setStream is needed before the next read.
template <StreamForm Form>
void BasicStreamReader<Form>::reset() {
    stream_ = nullptr;
    resolver_ = nullptr;
    refs_.clear();
    depth_ = 0;
    failed_ = false;
}

// Starts a new read without touching refs_: references queued from an earlier stream stay queued
// until reset. A null resolver selects the global one, so resolver_ can be used without a check
// from here on.
template <StreamForm Form>
void BasicStreamReader<Form>::setStream(ByteStream* stream, IdResolver* resolver) {
    stream_ = stream;
    resolver_ = resolver != nullptr ? resolver : &getGlobalIdResolver();
    depth_ = 0;
    // Without a stream the reader starts out failed, which makes enterLevel and the other guarded
    // calls refuse before they touch stream_.
    failed_ = stream == nullptr;
}

// Ends the read for good. Only the first failure is reported, because the test comes before
// failed_ is set; later calls, such as those from enclosing records, stay silent.
template <StreamForm Form>
void BasicStreamReader<Form>::fail(const String& reason) {
    if (!hasFailed()) {
        reportError(reason.c_str(), false);
    }
    failed_ = true;
    if (stream_ != nullptr) {
        // Moving to the end leaves no bytes for callers that keep reading without testing for
        // failure, so they cannot take misplaced data for values.
        stream_->skip(stream_->getRemainingBytes());
    }
}

// Counts one more level of nesting, or refuses and leaves depth_ unchanged. A caller that gets
// false must therefore not undo the level.
template <StreamForm Form>
bool BasicStreamReader<Form>::enterLevel() {
    if (hasFailed()) {
        return false;
    }
    // Tested before the increment, so depth_ never exceeds kMaxRecordDepth. Nested records are
    // read by recursion, and this bounds the call stack when the input nests without end.
    if (depth_ >= kMaxRecordDepth) {
        fail(String::format(texts::kTooDeep, kMaxRecordDepth));
        return false;
    }
    ++depth_;
    return true;
}

// Consumes one byte and compares it with the marker. A stream that has failed is only noted in
// failed_, without a message from here; a wrong byte goes through fail.
template <StreamForm Form>
bool BasicStreamReader<Form>::expectMarker(int32_t marker) {
    const int32_t byte = stream_->readUnsignedByte();
    if (stream_->hasFailed()) {
        failed_ = true;
        return false;
    }
    if (byte != marker) {
        fail(String::format(texts::kWrongMarker, byte, marker));
        return false;
    }
    return true;
}

// Reads an element count and returns -1 when it cannot be used. The bytesPerElement argument is
// the least an element can take in the stream; 0 means no such bound is known and skips the
// comparison with the remaining bytes.
template <StreamForm Form>
int32_t BasicStreamReader<Form>::readCount(const char* name, int32_t bytesPerElement) {
    const int32_t count = stream_->readVarInt();
    if (stream_->hasFailed()) {
        failed_ = true;
        return -1;
    }
    if (count < 0 || count > kMaxCount) {
        // Reported with an empty text; no elements are read and the walk goes on after the count.
        reportError("", false);
        return -1;
    }
    const int32_t remaining = stream_->getRemainingBytes();
    // Divides instead of multiplying, so a large count cannot overflow. With 20 bytes left and 8
    // per element, 20 / 8 gives 2: a count of 2 passes and a count of 3 fails.
    if (bytesPerElement > 0 && count > remaining / bytesPerElement) {
        fail(String::format(texts::kCountPastEnd, count, nameOrEmpty(name), remaining));
        return -1;
    }
    return count;
}

// Turns an id into its row. Id 0 stands for no row and gives null without a kind check, and so
// does any id once reading has failed, since its value would mean nothing.
template <StreamForm Form>
GameData* BasicStreamReader<Form>::resolveRow(int64_t id, const char* name, int32_t expectedKind) {
    if (id == 0 || hasFailed()) {
        return nullptr;
    }
    if (!rowIdHasKind(id, expectedKind)) { // reported; the row is still handed back and reading goes on
        reportError(String::format(texts::kReadIdKindMismatch, static_cast<long long>(id), nameOrEmpty(name),
                                   static_cast<long long>(rowIdKind(id)), expectedKind)
                        .c_str(),
                    false);
    }
    return resolver_->lookupRow(id);
}

// Reads a flag and, if it is set, the id behind it. An unset flag or a failed read clears the
// reference, so no earlier target survives in a reused record.
template <StreamForm Form>
void BasicStreamReader<Form>::readId(IdRef& ref, const char* name, int32_t kind) {
    if (!readFlag()) {
        ref = IdRef{};
        return;
    }
    const int64_t id = stream_->readVarLong();
    if (stream_->hasFailed()) {
        ref = IdRef{};
        return;
    }
    if (!idHasKind(id, kind)) { // reported; the id is kept and queued like any other
        reportError(String::format(texts::kReadIdKindMismatch, static_cast<long long>(id), nameOrEmpty(name),
                                   static_cast<long long>(idKind(id)), kind)
                        .c_str(),
                    false);
    }
    ref.setId(id);
    // A reference that is not valid after setId has nothing to look up and is not queued.
    if (!ref.isValid()) {
        return;
    }
    if (refs_.inGrowingArray()) {
        ref.resolve(*resolver_); // the record may move before resolveRefs
    } else {
        // The address of the reference is queued, so the record holding it must neither move nor
        // be destroyed before resolveRefs.
        refs_.addRef(&ref);
    }
}

// --- objects ---

template <StreamForm Form>
bool BasicStreamReader<Form>::beginObject(const char*, const TypeDescriptor*) {
    if (!enterLevel()) {
        return false;
    }
    if constexpr (Form == StreamForm::Marked) {
        if (!expectMarker(stream_markers::kObjectBegin)) {
            // Takes back the level from enterLevel, so a false result always means that depth_ is
            // unchanged and endObject must not be called.
            --depth_;
            return false;
        }
    }
    return true;
}

// The flag comes first in the stream, and an unset one ends the read here: in the Marked form no
// object markers follow it.
template <StreamForm Form>
bool BasicStreamReader<Form>::beginOptionalObject(const char* name, bool) {
    if (hasFailed()) {
        return false;
    }
    return readFlag() && beginObject(name, nullptr);
}

// Closes a level opened by a successful beginObject. The depth goes down even after a failure, but
// the end marker is expected only while reading is still good.
template <StreamForm Form>
void BasicStreamReader<Form>::endObject() {
    if (depth_ > 0) {
        --depth_;
    }
    if constexpr (Form == StreamForm::Marked) {
        if (!hasFailed()) {
            expectMarker(stream_markers::kObjectEnd);
        }
    }
}

template <StreamForm Form>
bool BasicStreamReader<Form>::beginElementObject() {
    return beginObject(nullptr, nullptr);
}

template <StreamForm Form>
bool BasicStreamReader<Form>::beginOptionalElementObject() {
    if (hasFailed()) {
        return false;
    }
    return readFlag() && beginElementObject();
}

// --- scalars ---

template <StreamForm Form>
int32_t BasicStreamReader<Form>::visitInt(int32_t, const char*, int32_t defaultValue) {
    return readPresence() ? stream_->readVarInt() : defaultValue;
}

// The flag is the value itself, so there is no separate presence test and the default plays no
// part.
template <StreamForm Form>
bool BasicStreamReader<Form>::visitBool(bool, const char*, bool) {
    return readFlag();
}

// The encoding depends on the form: Marked uses readLong, the others readVarLong. Array elements
// and fixed arrays make their own choice, so a change here does not carry over to them.
template <StreamForm Form>
int64_t BasicStreamReader<Form>::visitInt64(int64_t, const char*, int64_t defaultValue) {
    if (!readPresence()) {
        return defaultValue;
    }
    if constexpr (Form == StreamForm::Marked) {
        return stream_->readLong();
    } else {
        return stream_->readVarLong();
    }
}

template <StreamForm Form>
float BasicStreamReader<Form>::visitFloat(float, const char*, float defaultValue) {
    return readPresence() ? stream_->readFloat() : defaultValue;
}

template <StreamForm Form>
String BasicStreamReader<Form>::visitString(const String&, const char*, const String& defaultValue) {
    return readPresence() ? stream_->readString(kMaxStringLength) : defaultValue;
}

// Takes ownership of the old string and deletes it. The caller owns the result, which may be null,
// and must store it in place of the old pointer.
template <StreamForm Form>
String* BasicStreamReader<Form>::visitOptionalString(String* value, const char*) {
    delete value;
    return stream_->readStringPointer(kMaxStringLength).release();
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitBytes(ByteArray& value, const char*) {
    const int32_t length = stream_->readBytesLength();
    std::unique_ptr<char[]> bytes = stream_->readBytes(length, kMaxStringLength);
    if (bytes == nullptr) {
        value = ByteArray(); // null: written as -1, or the read failed
        return;
    }
    // The buffer passes to the array without a copy, hence the release from the unique_ptr.
    value.adopt(bytes.release(), length);
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitStringBuilder(StringBuilder& value, const char*) {
    const String text = stream_->readString(kMaxStringLength);
    value.clear();
    value.append(text);
}

// Deletes the old tree and returns a new one that the caller owns, or null. Null alone does not
// mean failure: an unset flag, a missing block and an overlong text also give null, while a block
// that does not decompress or parse fails the whole read.
template <StreamForm Form>
JsonNode* BasicStreamReader<Form>::visitJson(JsonNode* value, const char* name) {
    delete value;
    if (!readFlag()) {
        return nullptr;
    }
    const int32_t length = stream_->readBytesLength();
    // A block is bounded by the bytes the stream holds; a text longer than the decoder takes (written by an
    // encoder that has no limit) is stepped over and reads as no value, so the fields behind it still read.
    std::unique_ptr<char[]> block =
        stream_->readBytes(length, std::max(CompressedString::kMaxBlockLength, stream_->getRemainingBytes()));
    if (block == nullptr) {
        return nullptr; // a value the writer could not compress, or the read failed
    }
    // Looks at the length stated in the block before decompressing, so an oversized text is never
    // expanded. The block has already been consumed, which leaves the stream at the next field.
    if (CompressedString::statedLength(block.get(), length) > CompressedString::kMaxTextLength) {
        return nullptr;
    }
    String text;
    if (!decompressText(block.get(), length, text)) {
        fail(String::format(texts::kBadCompressedJson, nameOrEmpty(name)));
        return nullptr;
    }
    JsonNode* tree = parseJsonDocument(&text);
    if (tree == nullptr) {
        fail(String::format(texts::kBadJsonText, nameOrEmpty(name)));
    }
    return tree;
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitLongId(LongId& value, const char*) {
    value.high = stream_->readInt();
    value.low = stream_->readInt();
}

// --- arrays ---

template <StreamForm Form>
void BasicStreamReader<Form>::visitIntArray(Array<int32_t>& values, const char* name) {
    const int32_t count = readCount(name, 1);
    if (count < 0) {
        return;
    }
    emptyArray(values);
    if (count == 0) {
        return;
    }
    // Reserves no more than kUpfrontReserve, so a large count alone cannot claim much memory;
    // beyond that the array grows as values are really read.
    values.reserve(std::min(count, kUpfrontReserve));
    for (int32_t i = 0; i < count; ++i) {
        values.add(stream_->readVarInt());
        if (stream_->hasFailed()) [[unlikely]] {
            break;
        }
    }
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitInt64Array(Array<int64_t>& values, const char* name) {
    // Elements are read with readLong at 8 bytes each, so the count can be checked exactly against
    // the bytes left.
    const int32_t count = readCount(name, 8);
    if (count < 0) {
        return;
    }
    emptyArray(values);
    if (count == 0) {
        return;
    }
    values.reserve(std::min(count, kUpfrontReserve));
    for (int32_t i = 0; i < count; ++i) {
        values.add(stream_->readLong());
        if (stream_->hasFailed()) [[unlikely]] {
            break;
        }
    }
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitIdArray(Array<int64_t>& ids, const char* name) {
    visitInt64Array(ids, name);
}

// No count is in the stream for the fixed arrays: the caller's count decides how many values are
// consumed and must match what was written, or every later field is read from the wrong place.
template <StreamForm Form>
void BasicStreamReader<Form>::visitFixedBytes(uint8_t* values, int32_t count, const char*, uint8_t) {
    for (int32_t i = 0; i < count; ++i) {
        values[i] = stream_->readUnsignedByte();
    }
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitFixedInts(int32_t* values, int32_t count, const char*, int32_t) {
    for (int32_t i = 0; i < count; ++i) {
        values[i] = stream_->readVarInt();
    }
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitFixedInt64s(int64_t* values, int32_t count, const char*, int64_t) {
    for (int32_t i = 0; i < count; ++i) {
        values[i] = stream_->readVarLong();
    }
}

// The old pointer is ignored and not deleted, since rows are looked up through the resolver and
// not owned by the record.
template <StreamForm Form>
GameData* BasicStreamReader<Form>::visitDataRow(GameData*, const char* name, int32_t expectedKind) {
    return resolveRow(stream_->readVarLong(), name, expectedKind);
}

// Returns the element count, or -1 if there is none to use. Only a count of at least 1 registers
// the array with refs_, so endArray must be called only after such a result.
template <StreamForm Form>
int32_t BasicStreamReader<Form>::beginArray(int32_t current, const char* name) {
    if (hasFailed()) {
        return -1;
    }
    if constexpr (Form == StreamForm::Marked) {
        if (!expectMarker(stream_markers::kArrayBegin)) {
            return -1;
        }
    }
    // Elements may cost less than a byte (bits, empty records): the walk grows containers as elements
    // arrive and stops when the stream runs out, so only the range is checked here.
    const int32_t count = readCount(name, 0);
    if (count >= 1) {
        // The size before reading goes along with the count, so that refs_ has both when
        // inGrowingArray decides whether references can be queued by address.
        refs_.enterArray(count, current);
    }
    return count;
}

template <StreamForm Form>
void BasicStreamReader<Form>::endArray() {
    refs_.leaveArray();
    if constexpr (Form == StreamForm::Marked) {
        if (!hasFailed()) {
            expectMarker(stream_markers::kArrayEnd);
        }
    }
}

// Reads nothing: the length is fixed by the type, so neither a count nor, in the Marked form, a
// marker is in the stream.
template <StreamForm Form>
bool BasicStreamReader<Form>::beginFixedArray(int32_t, const char*) {
    return !hasFailed();
}

template <StreamForm Form>
void BasicStreamReader<Form>::endFixedArray() {}

// --- elements ---

template <StreamForm Form>
int32_t BasicStreamReader<Form>::visitIntElement(int32_t) {
    return stream_->readVarInt();
}

template <StreamForm Form>
bool BasicStreamReader<Form>::visitBoolElement(bool) {
    return readFlag();
}

// Uses readLong in every form, unlike visitInt64, and has no presence test: an element that was
// counted is there.
template <StreamForm Form>
int64_t BasicStreamReader<Form>::visitInt64Element(int64_t) {
    return stream_->readLong();
}

template <StreamForm Form>
float BasicStreamReader<Form>::visitFloatElement(float) {
    return stream_->readFloat();
}

template <StreamForm Form>
String BasicStreamReader<Form>::visitStringElement(const String&) {
    return stream_->readString(kMaxStringLength);
}

template <StreamForm Form>
GameData* BasicStreamReader<Form>::visitDataRowElement(GameData*, int32_t expectedKind) {
    return resolveRow(stream_->readVarLong(), nullptr, expectedKind);
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitIdRefElement(IdRef& ref, int32_t kind) {
    readId(ref, nullptr, kind);
}

template <StreamForm Form>
void BasicStreamReader<Form>::visitIdRef(IdRef& ref, const char* name, int32_t kind) {
    readId(ref, name, kind);
}

// Returns the object that the caller must store in place of the one passed in, which may have been
// deleted. A type id of -1 means that the id is in the stream; any other value is used as given
// and no id is read. If reading fails before the type is known, the old object comes back
// untouched.
template <StreamForm Form>
PolymorphicObject* BasicStreamReader<Form>::visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) {
    if (hasFailed()) {
        return value;
    }
    bool present;
    if constexpr (Form == StreamForm::Marked) {
        const int32_t marker = stream_->readUnsignedByte();
        if (stream_->hasFailed()) {
            failed_ = true;
            return value;
        }
        if (marker != stream_markers::kPolymorphicBegin && marker != stream_markers::kPolymorphicNull) {
            fail(String::format(texts::kWrongMarker, marker, stream_markers::kPolymorphicBegin));
            return value;
        }
        present = marker == stream_markers::kPolymorphicBegin;
    } else {
        present = readFlag();
    }
    if (!present) {
        delete value;
        return nullptr;
    }
    if constexpr (Form == StreamForm::Marked) {
        // As the JSON form: an element object whose type id is an int field (when not fixed by the caller).
        if (!beginElementObject()) {
            return value;
        }
        const int32_t id = typeId == -1 ? visitInt(0, texts::kTypeIdKey, 0) : typeId;
        // After a failed read the id means nothing, so the old object is kept instead of being
        // replaced by its value.
        PolymorphicObject* object = hasFailed() ? value : replaceForType(value, id);
        if (object == nullptr || hasFailed()) {
            // endObject is not reached on this path, so the level opened by beginElementObject is
            // undone here.
            --depth_;
            return object;
        }
        object->visit(*this);
        endObject();
        return object;
    }
    const int32_t id = typeId == -1 ? stream_->readVarInt() : typeId;
    if (stream_->hasFailed()) {
        failed_ = true;
        return value;
    }
    PolymorphicObject* object = replaceForType(value, id);
    if (object == nullptr || !enterLevel()) {
        return object;
    }
    object->visit(*this);
    // These forms have no end marker, so lowering the depth is all that closes the element.
    --depth_;
    return object;
}

// Keeps an object that already has the wanted type, so it is filled in place; otherwise deletes it
// and creates a new one. Id 0 or an id the factory does not know fails the read and returns null,
// with the old object already gone, so the caller must not go on using its pointer.
template <StreamForm Form>
PolymorphicObject* BasicStreamReader<Form>::replaceForType(PolymorphicObject* value, int32_t id) {
    if (value != nullptr && value->getTypeId() == id) {
        return value;
    }
    delete value;
    // The type id is outside input: look before asking the factory, which reports unknown ids.
    PolymorphicObject* object = nullptr;
    if (id != 0 && ObjectFactory::getInstance().contains(id)) {
        object = createObjectByTypeId(id);
    }
    if (object == nullptr) {
        fail(String::format(texts::kUnknownTypeId, id));
    }
    return object;
}

// Fills the queued references using the resolver given here, which may differ from the one used
// while reading. References inside growing arrays were already looked up through resolver_.
template <StreamForm Form>
void BasicStreamReader<Form>::resolveRefs(IdResolver& resolver) {
    refs_.resolve(resolver);
}

// Reads the ids, then prepares one target per id, so targets[i] belongs to ids[i]. Outside growing
// arrays the addresses of both arrays are queued, so both must stay where they are until
// resolveRefs.
template <StreamForm Form>
void BasicStreamReader<Form>::visitIdRefArray(Array<int64_t>& ids, Array<void*>& targets, const char* name,
                                             int32_t kind) {
    visitIdArray(ids, name);
    for (const int64_t id : ids) { // an id of another kind is reported and kept, with its target
        if (!idHasKind(id, kind)) {
            reportError(String::format(texts::kReadIdKindMismatch, static_cast<long long>(id), nameOrEmpty(name),
                                       static_cast<long long>(idKind(id)), kind)
                            .c_str(),
                        false);
        }
    }
    clearTargets(targets, ids.count());
    if (ids.isEmpty()) {
        return;
    }
    if (refs_.inGrowingArray()) {
        for (int32_t i = 0; i < ids.count(); ++i) { // the record may move before resolveRefs
            // Id 0 refers to nothing and gets a null target without a lookup.
            targets[i] = ids[i] != 0 ? resolver_->lookup(ids[i]) : nullptr;
        }
    } else {
        refs_.addIdArray(&ids, &targets);
    }
}

// --- described records ---

template <StreamForm Form>
void BasicStreamReader<Form>::readFields(void* object, const TypeDescriptor* type) {
    if (object == nullptr) {
        return;
    }
    char* base = static_cast<char*>(object);
    for (const TypeDescriptor* current = type; current != nullptr; current = current->parent) {
        if (current->fields != nullptr) {
            for (const FieldDescriptor* field = current->fields; field->name != nullptr; ++field) {
                // Plain members by value come straight from the stream; everything else takes readField.
                if (field->flags == 0 && !field->handler && field->annotation.empty()) [[likely]] {
                    char* at = base + field->offset;
                    switch (field->typeCode) {
                    case 1:
                        store(at, BasicStreamReader::visitInt(0, field->name, 0));
                        // This continue belongs to the field loop, not the switch: the field is
                        // done and readField is skipped. An absent number is stored as 0,
                        // replacing what the member held.
                        continue;
                    case 2:
                        store(at, BasicStreamReader::visitInt64(0, field->name, 0));
                        continue;
                    case 3:
                        store(at, BasicStreamReader::visitFloat(0.0f, field->name, 0.0f));
                        continue;
                    case 4: {
                        String& value = *reinterpret_cast<String*>(at);
                        if (readPresence()) {
                            value = stream_->readString(kMaxStringLength);
                        } else if (!value.isEmpty()) {
                            // An absent text clears the member; one that is already empty is left
                            // alone to save the assignment.
                            value = String();
                        }
                        continue;
                    }
                    case 6:
                        store(at, readFlag());
                        continue;
                    default:
                        // Leaves only the switch, so a type code without a case of its own falls
                        // through to readField below.
                        break;
                    }
                }
                readField(base, *field);
            }
        }
        // Field offsets count from the start of the type that declares them. With parent offsets
        // of 8 and then 16, the parent's fields are based at object + 8 and the grandparent's at
        // object + 24.
        base += current->parentOffset;
    }
}

template <StreamForm Form>
void BasicStreamReader<Form>::readField(char* base, const FieldDescriptor& field) {
    char* at = base + field.offset;
    if (field.typeCode == 14 && field.flags == 0 && !field.handler && field.annotation.empty()) {
        // The class qualifier binds the call to this class's own version without virtual dispatch.
        // A nested record without a type descriptor is skipped and reads nothing from the stream.
        if (field.nestedType != nullptr && BasicStreamReader::beginObject(field.name, field.nestedType)) {
            readFields(at, field.nestedType);
            BasicStreamReader::endObject();
        }
        return;
    }
    if (field.typeCode == 14 && field.isContainer() && field.containerOps && field.nestedType != nullptr &&
        field.handler.get() == standardRecordContainerHandler() && field.annotation.empty()) {
        // As the record container handler (visitContainerElements): one element object per element. Up to
        // the upfront reserve the container is sized once and its elements lie one record size apart;
        // longer ones grow as elements arrive.
        const TypeDescriptor* elementType = field.nestedType;
        const ContainerOps& ops = *field.containerOps;
        const auto visitElement = [&](void* element) {
            if (BasicStreamReader::beginElementObject()) {
                readFields(element, elementType);
                BasicStreamReader::endObject();
            }
        };
        // Taken before any resize, because the choice between the two ways of filling below
        // depends on the original size.
        const int32_t current = ops.size(at);
        const int32_t count = BasicStreamReader::beginArray(current, field.name);
        // Covers an empty array and a refused count alike: the container ends up empty, and
        // endArray is left out because beginArray registered nothing.
        if (count < 1) {
            ops.resize(at, 0);
            return;
        }
        // A count equal to kUpfrontReserve still takes the direct path; one more takes this one,
        // unless the container already holds that many elements. A type without a positive size
        // also comes here, as its elements cannot be reached by stepping a pointer.
        if ((count > kUpfrontReserve && current < count) || elementType->size <= 0) {
            // Longer than the upfront reserve: the container grows as elements arrive.
            if (current < kUpfrontReserve) {
                ops.resize(at, kUpfrontReserve);
            }
            int32_t visited = 0;
            for (int32_t i = 0; i < count; ++i) {
                if (i >= ops.size(at)) {
                    ops.appendDefault(at);
                }
                // The address is asked for anew each time, because appendDefault may have moved
                // the elements.
                visitElement(ops.element(at, i));
                visited = i + 1;
                if (BasicStreamReader::hasFailed()) {
                    break;
                }
            }
            if (visited < count) {
                ops.resize(at, visited);
            }
            BasicStreamReader::endArray();
            return;
        }
        ops.resize(at, count);
        // The pointer stays good through the loop because the container is not resized in it.
        // Element i lies i * size bytes further on: with a size of 24, element 2 starts at byte
        // 48.
        char* element = static_cast<char*>(ops.element(at, 0));
        int32_t visited = 0;
        while (visited < count) {
            visitElement(element);
            ++visited;
            element += elementType->size;
            if (BasicStreamReader::hasFailed()) [[unlikely]] {
                break;
            }
        }
        if (visited < count) {
            // Reached only after a failure. It drops the default elements that were never visited
            // but keeps the one being read when the failure came, which may be partly filled.
            ops.resize(at, visited);
        }
        BasicStreamReader::endArray();
        return;
    }
    // Everything else goes through the general field walk, with this reader as the visitor.
    visitField(base, field, *this);
}

// The member definitions are in this source file and not visible to users of the template, so each
// form in use needs an instantiation here or it will not link.
template class BasicStreamReader<StreamForm::Compact>;
template class BasicStreamReader<StreamForm::Plain>;
template class BasicStreamReader<StreamForm::Marked>;

} // namespace ql
