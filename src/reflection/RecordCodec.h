#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "reflection/IdRef.h"

// Moving whole records into and out of JSON trees and byte streams with the record visitors
// (JsonRecordWriter / JsonRecordReader, and the compact, plain and marked stream forms), and what those
// visitors share: the kinds of reference ids, the queues of references waiting to be resolved, and the
// versioned walk.
//
// Results: every read returns false when the input could not be decoded completely (a truncated or
// malformed stream, an unknown polymorphic type, a reference of the wrong kind, records nested too deep);
// the record then holds what was read up to that point and must not be trusted.

namespace ql {

class ByteArray;
class ByteStream;
class ChecksumSink;
class FieldHandler;
class FieldVisitor;
class JsonNode;
class JsonObject;
class TypeDescriptor;
struct AssetIdRef;

// Records nested deeper than this (objects, element objects, polymorphic elements) make a read fail.
constexpr int32_t kMaxRecordDepth = 128;

// --- kinds of reference ids ---
// The kind of an id is id / kIdsPerKind for ids from 0 to 2^31 - 1; other ids have no kind (-1).
constexpr int64_t kIdsPerKind = 100'000;
int64_t idKind(int64_t id);
// The kind of a data row's id: idKind below 2^31, the high 32-bit word above.
int64_t rowIdKind(int64_t id);
// The process-wide switch that turns every kind check off (off by default). Thread-safe.
bool idKindChecksDisabled();
void setIdKindChecksDisabled(bool disabled);
// Whether an id may stand where an id of expectedKind is expected: always with expectedKind -1, with the
// checks disabled, or for id 0 (no reference); otherwise the id must be positive and of that kind. Silent.
bool idHasKind(int64_t id, int32_t expectedKind);
bool rowIdHasKind(int64_t id, int32_t expectedKind);
// idHasKind for a positive id, and a report (reportError) when it fails: the writers' check, which never
// stops a write. Negative ids are not checked (true).
bool checkIdKind(int64_t id, int32_t expectedKind);
bool checkRowIdKind(int64_t id, int32_t expectedKind);

// --- references waiting to be resolved ---
// The queues a reader fills while it reads; resolve() retries whatever is still unresolved. The queued
// pointers must stay valid until the reference is resolved or the queue is cleared.
//
// A container that the walk grows element by element (one longer than the walk reserves up front, see
// visitContainerElements) moves the elements read so far: references read inside one are resolved at once
// instead of being queued (the reader's own resolver), so that no queued pointer is left dangling. Readers
// tell the queue where such arrays begin and end.
class PendingRefs {
public:
    // An array of count elements begins (count >= 1) for a container holding current elements; it grows
    // element by element when count > kUpfrontElementReserve and current < count.
    void enterArray(int32_t count, int32_t current);
    void leaveArray();
    // Whether references read now must be resolved at once.
    bool inGrowingArray() const { return growing_ > 0; }

    void addRef(IdRef* ref);
    void addRefGroup(Array<IdRef>* refs);
    void addIdArray(Array<int64_t>* ids, Array<void*>* targets);

    // 1. each single reference through IdRef::resolve; resolved ones leave the queue.
    // 2. each group, element by element up to the first failure; a group with a failure stays.
    // 3. each id array into its target array (0 gives null); a pair with an unknown non-zero id stays, a
    //    pair whose lengths differ is reported and dropped.
    void resolve(IdResolver& resolver);
    void clear();
    int32_t pendingCount() const { return refs_.count() + groups_.count() + idArrays_.count(); }

private:
    Array<IdRef*> refs_;
    Array<Array<IdRef>*> groups_;
    Array<Array<int64_t>*> idArrays_;
    Array<Array<void*>*> targetArrays_;
    std::vector<bool> arrays_; // one entry per open array: whether it grows
    int32_t growing_ = 0;
};

// The handler the field builder gives record containers (recordContainerHandler), for the stream forms'
// direct record paths to recognise.
const FieldHandler* standardRecordContainerHandler();

// Count 0, the room kept (the count bounds the new size, which keeps the shrinking path the only one).
template <typename T>
void emptyArray(Array<T>& values) {
    values.resize(values.count() < 0 ? values.count() : 0);
}

// Sizes the targets of an id array to count, every one null.
void clearTargets(Array<void*>& targets, int32_t count);

// --- byte-stream helpers ---
// Reads back what visitIntArray writes: a varint count, then that many varints. A count outside
// 0..0xFFFFFE or above the bytes left fails (the stream is moved to its end); at most 1024 elements are
// reserved before they arrive. False when the stream failed.
bool readVarIntArray(ByteStream& stream, Array<int32_t>& values);
// A byte buffer as visitBytes reads it: the length, then the bytes (at most kMaxStringLength); -1 gives
// no buffer (length -1). False when the stream failed.
bool readByteBuffer(ByteStream& stream, ByteArray& buffer);
// 0 for no buffer, 1 for an empty one, else h = h * 31 + byte (signed) from h = 1, in 32-bit arithmetic.
uint32_t byteBufferHash(const ByteArray& buffer);

// --- asset references in text form ---
// "name|id" (or the id alone when the name is empty, the empty text for a null reference).
String assetRefText(const AssetIdRef& ref);
// The reference is cleared (its allowed types stay), then, through the installed asset path resolver:
// - an id text sets the id, and the name is the resolver's name for it (empty for the zero id);
// - "name|id" with a valid id text sets both when the resolver knows the id, or when no resolver is
//   installed (the pair is kept as stored); otherwise the name is looked up;
// - any other text is looked up as a name; the asset found is taken when its type is one of the
//   reference's allowed types (any type when there are none).
void setAssetRefFromText(AssetIdRef& ref, const String& text);

// --- versioned records ---
// A record that saves and loads itself through the record visitors. Its version is transferred first;
// reading a record stored under an older version walks it with describeVersion.
class SerializableRecord {
public:
    virtual ~SerializableRecord();
    // The version records of this class are written with; 0 for a class that never changed.
    virtual int32_t getRecordVersion() const { return 0; }
    // Walks the record's fields (no enclosing object bracket).
    virtual void describe(FieldVisitor& visitor) = 0;
    // Walks the fields as a record of an older version was written. Base: describe.
    virtual void describeVersion(FieldVisitor& visitor, int32_t storedVersion);
    // Called by convertThroughJson once the shared fields were copied from `from`. Base: nothing.
    virtual void onConvertedFrom(const SerializableRecord& from);

    // A new JsonObject (the caller owns it) holding the record.
    JsonObject* toJsonObject();
    // Compact and indented JSON text of the record.
    String toJsonText();
    String toPrettyJsonText();
    // The record's members added to an object or appended to an array node.
    void writeJson(JsonNode& node);
    // Reads the record from an object (or array) node; references are resolved through the resolver (the
    // process-wide one when null). False when the read failed.
    bool readJson(JsonNode& node, IdResolver* resolver = nullptr);
    // The compact stream form (encodeRecordCompact) and its reading.
    void encode(ChecksumSink& stream);
    bool decode(ByteStream& stream, IdResolver* resolver = nullptr);
    // Copies another record (of the same class) through the compact form.
    bool copyFrom(SerializableRecord& other);
    // The running checksum of the record's compact form.
    uint32_t checksum();
};

// The stored version first (visitInt under the version key, default 0), then describeVersion when it is
// older than the record's version, else describe.
void visitVersioned(FieldVisitor& visitor, SerializableRecord& record);

// The compact stream form of a record (a CompactStreamWriter around the stream, visitVersioned).
void encodeRecordCompact(SerializableRecord& record, ChecksumSink& stream);
// Reads the compact form; references resolved through the resolver (process-wide when null).
bool decodeRecordCompact(SerializableRecord& record, ByteStream& stream, IdResolver* resolver = nullptr);
// A new JsonObject (caller owns) holding the record, version included.
JsonObject* recordToJson(SerializableRecord& record);
// Reads a record from a JSON node (object or array root); references resolved before the reader is reset.
bool readRecordFromJson(SerializableRecord& record, JsonNode* root, IdResolver* resolver = nullptr);
// Copies the fields two record classes share by name: `from` is written (every value, defaults included)
// into a JSON object that `to` then reads; members `to` does not find keep their values. Then
// to.onConvertedFrom (from). False when the read failed.
bool convertThroughJson(SerializableRecord& from, SerializableRecord& to);

// --- described objects (records reached through their TypeDescriptor) ---
// The JSON and compact-stream codecs of one described type; objects are walked field by field (parents
// included) without an enclosing bracket.
class ObjectCodec {
public:
    explicit ObjectCodec(const TypeDescriptor* type) : type_(type) {}
    virtual ~ObjectCodec();

    const TypeDescriptor* type() const { return type_; }
    String toJsonString(void* object) const;
    String toPrettyJsonString(void* object) const;
    // The object's members written into the target object.
    void toJson(void* object, JsonObject& target) const;
    bool readJson(void* object, JsonNode& json, IdResolver* resolver = nullptr) const;
    // The compact stream form.
    void writePlain(void* object, ChecksumSink& stream) const;
    bool readPlain(void* object, ByteStream& stream, IdResolver* resolver = nullptr) const;

private:
    const TypeDescriptor* type_;
};

// The object walks itself with a compact-form reader or writer on the stream (references resolved through
// the process-wide resolver), or with a JSON record reader on the node.
bool readObjectPlain(void* object, const TypeDescriptor* type, ByteStream& stream);
void writeObjectPlain(void* object, const TypeDescriptor* type, ChecksumSink& stream);
bool readObjectJson(void* object, const TypeDescriptor* type, JsonNode& json);
// Copies source into target (both of the type) through a JSON tree that holds every value.
bool copyDescribedObject(void* source, void* target, const TypeDescriptor* type);

template <typename T>
bool readObjectPlain(T& object, ByteStream& stream) {
    return readObjectPlain(&object, T::getTypeDescriptor(), stream);
}
template <typename T>
void writeObjectPlain(T& object, ChecksumSink& stream) {
    writeObjectPlain(&object, T::getTypeDescriptor(), stream);
}
template <typename T>
bool readObjectJson(T& object, JsonNode& json) {
    return readObjectJson(&object, T::getTypeDescriptor(), json);
}
template <typename T>
bool copyDescribedObject(T& source, T& target) {
    return copyDescribedObject(&source, &target, T::getTypeDescriptor());
}

// A described type stored under several versions: entries in ascending version order, the last one the
// current version. Each entry's descriptor must have TypeOps (objects are made and destroyed through them).
struct TypeVersion {
    int32_t version = 0;
    const TypeDescriptor* type = nullptr;            // records stored with exactly this version
    const TypeDescriptor* alternativeType = nullptr; // records stored with a version between the previous entry and this one
    // Converts an object of this entry's version into one of the next entry's version (for the entry
    // before the last: into the current object). Unused on the last entry.
    void (*convertToNext)(const void* from, void* to) = nullptr;
};

// Reads an object stored with storedVersion into `object` (of the current version): the current version
// is walked directly; an older one is read into a temporary object of its version, converted forward
// entry by entry and released. Nothing is read (false) for a version newer than every entry or without a
// fitting descriptor.
bool readVersionedObject(const std::vector<TypeVersion>& versions, FieldVisitor& visitor, int32_t storedVersion,
                         void* object);

// A shared object of a described type chosen by name when it is read.
struct SharedDescribedObject {
    std::shared_ptr<void> object;
    const TypeDescriptor* type = nullptr;
};
// The type name (String field under the type-name key), then the object's fields. Reading a name other
// than the held type's makes a new object of that registered type (a debug-log line and nothing else when
// no such type can be made).
void visitPolymorphicShared(FieldVisitor& visitor, SharedDescribedObject& holder);

// --- small JSON records ---
void sortInt64s(Array<int64_t>& values);
// A new Array (the caller owns it) of the set's values in ascending order (any container of int64 values:
// std::set, std::unordered_set, std::vector...).
template <typename Set>
Array<int64_t>* sortedIds(const Set& values) {
    auto* sorted = new Array<int64_t>(static_cast<int>(values.size()));
    for (const int64_t value : values) {
        sorted->add(value);
    }
    sortInt64s(*sorted);
    return sorted;
}
// A new JsonObject with one member (the int-list key): the ints as an array of integer numbers.
JsonObject* buildIntListJson(const Array<int32_t>& values);

} // namespace ql
