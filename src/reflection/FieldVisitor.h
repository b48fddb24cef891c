#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/Array.h"
#include "core/String.h"

// The one interface through which described records are read from and written to every outside form
// (JSON trees, byte streams, copies, editors). A visitor is symmetric: each value operation receives the
// member's current value and returns the value to keep. Writers record the value and return it unchanged;
// readers ignore it and return what they read, or the default when the input holds nothing for the name.
//
// Conventions of every operation:
// - `name` is the member's key (the field's name for described fields); element operations take none.
// - The walk passes 0, 0.0, false and an empty String as defaults; compact writers may leave out a value
//   equal to its default.
// - A begin operation returning bool tells whether the bracketed content is visited: false means the caller
//   visits nothing inside and does not call the matching end operation.
// - Arrays: beginArray (count, name) receives the current element count and returns the count to use.
//   Below 1 means empty or absent: the caller empties its container and calls neither element operations
//   nor endArray. Otherwise the caller sizes its container to the result, visits exactly that many elements
//   in index order (stopping early only when hasFailed() turns true) and calls endArray.
//
// A visitor and the records it walks are used by one thread at a time.

namespace ql {

class ByteArray;
class StringBuilder;
class JsonNode;
class LongId;
class GameData;          // a data-table row (data layer); visitors reach its id through IdResolver
class TypeDescriptor;
class EasingCurve;       // reflection/EasingCurve.h
class VectorEasingCurve; // reflection/EasingCurve.h
class PolymorphicObject; // reflection/PolymorphicObject.h
class IdResolver;        // reflection/IdRef.h
struct IdRef;            // reflection/IdRef.h
struct AssetIdRef;       // reflection/AssetIdRef.h
struct AssetIdRefList;   // reflection/AssetIdRef.h

using StringMap = std::unordered_map<String, String>;

// The entries of a string map as two arrays in ascending byte order of the key: keys[i] and values[i]
// are the entry with the i-th smallest key. Both arrays are emptied first. The JSON and CSV record
// writers transfer maps in this order, so that equal maps give equal bytes whatever their insertion
// history; the base visitor's visitStringMap keeps the map's own iteration order.
void toSortedArrays(const StringMap& map, Array<String>& keys, Array<String>& values);

class FieldVisitor {
public:
    virtual ~FieldVisitor();

    // Drops per-walk state (stream, position, pending lists). The base does nothing.
    virtual void reset();

    // Opens a named nested object; `type` is the record's descriptor when called by visitObject, otherwise
    // whatever the caller has (may be null).
    virtual bool beginObject(const char* name, const TypeDescriptor* type) = 0;
    // Opens a nested object that may be absent: writers record `present` and return it; readers return
    // whether the input holds the object.
    virtual bool beginOptionalObject(const char* name, bool present) = 0;
    // Closes the object opened by beginObject, beginOptionalObject, beginElementObject or
    // beginOptionalElementObject.
    virtual void endObject() = 0;

    virtual int32_t visitInt(int32_t value, const char* name, int32_t defaultValue) = 0;
    virtual bool visitBool(bool value, const char* name, bool defaultValue) = 0;
    virtual int64_t visitInt64(int64_t value, const char* name, int64_t defaultValue) = 0;
    // A heap-held value, null = absent. Base: visitInt64 (value ? *value : INT64_MIN, name, INT64_MIN);
    // a result other than INT64_MIN is stored in *value (a new int64 when value was null); INT64_MIN deletes
    // value and gives null. Returns the (possibly new) pointer.
    virtual int64_t* visitOptionalInt64(int64_t* value, const char* name);
    // An int held by pointer (not owned). Base: visitInt of the pointed int (default 0), stored back; a null
    // pointer is left alone.
    virtual void visitIntPointer(int32_t* value, const char* name);
    virtual float visitFloat(float value, const char* name, float defaultValue) = 0;
    virtual String visitString(const String& value, const char* name, const String& defaultValue) = 0;
    // A heap-held String, null = absent; readers delete the old one and return a new one or null.
    virtual String* visitOptionalString(String* value, const char* name) = 0;
    // The engine's byte buffer; text forms use two hexadecimal digits per byte, high nibble first.
    virtual void visitBytes(ByteArray& value, const char* name) = 0;
    // The builder's text as one string.
    virtual void visitStringBuilder(StringBuilder& value, const char* name) = 0;
    // A whole JSON tree; readers delete the old tree and return the new one or null.
    virtual JsonNode* visitJson(JsonNode* value, const char* name) = 0;
    // Transfers both 32-bit words of the value (high, then low) in every form.
    virtual void visitLongId(LongId& value, const char* name) = 0;
    virtual void visitIntArray(Array<int32_t>& values, const char* name) = 0;
    virtual void visitInt64Array(Array<int64_t>& values, const char* name) = 0;
    // The same transfer as visitInt64Array, for arrays of object ids.
    virtual void visitIdArray(Array<int64_t>& ids, const char* name) = 0;
    // Base: beginArray, visitFloatElement per element, endArray.
    virtual void visitFloatArray(Array<float>& values, const char* name);
    // Base: the keys and the values as two string arrays under names made from `name` by two stored
    // formats (keys first), then the map rebuilt from the pairs (a later duplicate key overwrites).
    virtual void visitStringMap(StringMap& values, const char* name);
    // Base: beginFixedArray (2, name); false gives the default pair; true visits both elements.
    virtual void visitIntPair(int32_t (&value)[2], const char* name, const int32_t (&defaultValue)[2]);
    virtual void visitIntTriple(int32_t (&value)[3], const char* name, const int32_t (&defaultValue)[3]);
    // Fixed-size arrays: readers fill every element with `fill` when the input has none and report a
    // stored count that differs from `count`.
    virtual void visitFixedBytes(uint8_t* values, int32_t count, const char* name, uint8_t fill) = 0;
    virtual void visitFixedInts(int32_t* values, int32_t count, const char* name, int32_t fill) = 0;
    virtual void visitFixedInt64s(int64_t* values, int32_t count, const char* name, int64_t fill) = 0;
    // Writers store the row's id (0 for null); readers resolve the id and report a row whose kind differs
    // from expectedKind (-1: any kind).
    virtual GameData* visitDataRow(GameData* row, const char* name, int32_t expectedKind) = 0;
    // Base: the curve's own visit.
    virtual void visitEasingCurve(EasingCurve& curve, const char* name);
    virtual void visitVectorEasingCurve(VectorEasingCurve& curve, const char* name);
    // Base: beginOptionalObject (name, id set); when true visitAssetIdRefElement, endObject.
    virtual void visitAssetIdRef(AssetIdRef& ref, const char* name);
    // Base: the name text and the id text under two stored keys (an empty id text clears the id).
    virtual void visitAssetIdRefElement(AssetIdRef& ref);
    // Base: beginArray; per element beginElementObject, visitAssetIdRefElement, owner and tag of the list,
    // endObject; endArray.
    virtual void visitAssetIdRefArray(AssetIdRefList& list, const char* name);

    virtual int32_t beginArray(int32_t count, const char* name) = 0;
    virtual void endArray() = 0;
    // Base: beginArray (count, name) >= count.
    virtual bool beginFixedArray(int32_t count, const char* name);
    // Base: endArray ().
    virtual void endFixedArray();
    // Opens the object that is the next array element.
    virtual bool beginElementObject() = 0;
    // The same for an element that may be absent: writers record a present element, open it and return
    // true; readers return whether the next element is present (an absent one is consumed).
    virtual bool beginOptionalElementObject() = 0;
    // For an element the caller does not have: writers record an absent element and return false; readers
    // do as beginOptionalElementObject (base: beginOptionalElementObject ()).
    virtual bool beginAbsentElementObject();
    virtual int32_t visitIntElement(int32_t value) = 0;
    virtual bool visitBoolElement(bool value) = 0;
    virtual int64_t visitInt64Element(int64_t value) = 0;
    virtual float visitFloatElement(float value) = 0;
    virtual String visitStringElement(const String& value) = 0;
    virtual GameData* visitDataRowElement(GameData* row, int32_t expectedKind) = 0;
    virtual void visitIdRefElement(IdRef& ref, int32_t kind) = 0;
    // An element whose class is chosen by type id: writers store a presence flag, then the type id when
    // typeId is -1 (otherwise they report an object whose type id differs), then the object's own visit;
    // readers create the object through createObjectByTypeId (reusing `value` when its type id matches,
    // deleting it otherwise) and let it visit itself; absent elements give null.
    virtual PolymorphicObject* visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) = 0;
    // A reference by 64-bit id: writers store a validity flag and the id; readers read them, check the id's
    // kind against `kind` (-1: any) and queue the reference for resolveRefs.
    virtual void visitIdRef(IdRef& ref, const char* name, int32_t kind) = 0;
    // Readers resolve every queued reference and id array; what cannot be resolved yet stays queued.
    virtual void resolveRefs(IdResolver& resolver) = 0;
    // Ids through visitIdArray; the kind of every id is compared with `kind`; readers size `targets` to the
    // ids' count filled with null and queue the pair for resolveRefs.
    virtual void visitIdRefArray(Array<int64_t>& ids, Array<void*>& targets, const char* name, int32_t kind) = 0;

    // True once a reader has met input it cannot decode (sticky until reset). Walks stop visiting elements
    // of a container when it turns true, so a count taken from damaged input cannot make them run on.
    // The base (and every writer) answers false.
    virtual bool hasFailed() const;
};

} // namespace ql
