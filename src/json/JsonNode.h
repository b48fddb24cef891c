#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/Array.h"
#include "core/String.h"
#include "json/JsonSlots.h"

// The program's JSON tree: six node kinds under one abstract base, the typed accessor layer through which
// game code reads and writes members, and the compact JSON text of a tree.
//
// Ownership: a container owns its children and deletes them with itself. A node has at most one owner:
// adding a node that already belongs to a container is reported and refused (the node stays where it is).
// Nodes handed out by the removal operations belong to the caller.
//
// Nothing here throws. Getters return null or the caller's default; a member of the wrong kind is written
// to the debug log only when the caller sets `report`; an absent member is never reported by a getter.
// Floats in the tree are single precision, integers 64-bit.
//
// Not thread-safe: a tree is built, read and deleted on one thread at a time (a large object's key index
// is built lazily, even by const lookups).

namespace ql {

class StringBuilder;
class JsonNode;
class ByteStream;
class LongId;
class JsonArray;
class JsonObject;
class JsonNumber;
class JsonString;
class JsonBoolean;
class JsonNull;
class JsonArena;

// Kind codes of JsonNode::getType.
enum JsonType : int {
    kJsonArray = 1,
    kJsonObject = 2,
    kJsonNumber = 3,
    kJsonString = 4,
    kJsonBoolean = 5,
    kJsonNull = 6,
};

// A member name as the accessors take it: a C string, a String or a byte range (not owned; it must
// outlive the call). A null C string is the empty key.
class JsonKey {
public:
    JsonKey(const char* text)
        : bytes_(text != nullptr ? text : ""), length_(static_cast<int>(std::char_traits<char>::length(bytes_))) {}
    JsonKey(const String& text) : bytes_(text.c_str()), length_(text.length()) {}
    JsonKey(std::string_view text) : bytes_(text.data()), length_(static_cast<int>(text.size())) {}

    const char* data() const { return bytes_; }
    int length() const { return length_; }
    std::string_view view() const { return std::string_view(bytes_, static_cast<size_t>(length_)); }
    bool operator==(const String& key) const { return view() == key.view(); }
    String toString() const { return String::fromBytes(bytes_, length_, -1); }

private:
    const char* bytes_;
    int length_ = 0;
};

// Two ints read from or written to a pair of members (JsonObject::getIntPair and kin).
struct JsonIntPair {
    int32_t first = 0;
    int32_t second = 0;
};

// Result of JsonObject::findWithKind.
enum class JsonMemberKind : char {
    None = 0,      // no member of that key
    Array = 'a',   // a JsonArray
    Table = 't',   // a JsonObject
    Value = 'v',   // any other node
};

struct JsonMemberLookup {
    JsonNode* node = nullptr;
    JsonMemberKind kind = JsonMemberKind::None;
};

class JsonNode {
public:
    virtual ~JsonNode() = default;
    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;

    // Kind code (JsonType).
    int getType() const { return type_; }

    // Appends the compact JSON text of the node (no whitespace). The text is always valid JSON:
    // control characters are escaped, a non-finite float is written as null (and reported).
    virtual void writeTo(StringBuilder& out) const = 0;
    // Appends indented text; scalars write their compact text and ignore the indent.
    virtual void writePretty(StringBuilder& out, const String& indent) const;
    // A deep copy owned by the caller.
    virtual JsonNode* clone() const = 0;
    // Order-sensitive equality (object members compared by position). True for the node itself, false for
    // null.
    virtual bool equals(const JsonNode* other) const = 0;
    // Equality that ignores the order of object members; scalars compare with equals.
    virtual bool equivalent(const JsonNode* other) const { return equals(other); }

    // The node itself when it has the kind, else null; with report set, another kind writes a debug-log
    // line with the actual kind code.
    JsonArray* asArray(bool report = false);
    JsonObject* asObject(bool report = false);
    JsonNumber* asNumber(bool report = false);
    JsonString* asString(bool report = false);
    JsonBoolean* asBoolean(bool report = false);
    const JsonArray* asArray(bool report = false) const;
    const JsonObject* asObject(bool report = false) const;
    const JsonNumber* asNumber(bool report = false) const;
    const JsonString* asString(bool report = false) const;
    const JsonBoolean* asBoolean(bool report = false) const;

    bool isArray() const { return type_ == kJsonArray; }
    bool isObject() const { return type_ == kJsonObject; }
    bool isNumber() const { return type_ == kJsonNumber; }
    bool isString() const { return type_ == kJsonString; }
    bool isBoolean() const { return type_ == kJsonBoolean; }
    bool isNull() const { return type_ == kJsonNull; }

    // True while a container owns the node.
    bool hasOwner() const { return owned_; }

    // Compact text in a new heap String (the caller owns it), built in a StringBuilder of that initial
    // capacity. A null node gives the null literal.
    static String* toJsonString(const JsonNode* node, int initialCapacity);
    // Compact text (initial capacity 1024); a null node gives the null literal.
    static String toText(const JsonNode* node);
    // Formatted text (writeJsonFormatted with an empty indent) in a new heap String the caller owns.
    static String* toPrettyText(const JsonNode* node, int initialCapacity);

    // Nodes made with new come from the JSON node pool (core/SmallBlockPool.h); the reader makes the nodes
    // of a large document in that document's arena (json/JsonArena.h). delete handles both.
    static void* operator new(size_t size);
    static void operator delete(JsonNode* node, std::destroying_delete_t) noexcept;
    static void operator delete(void* block, size_t size) noexcept;

protected:
    explicit JsonNode(int type) : type_(static_cast<uint8_t>(type)) {}

private:
    friend class JsonArray;
    friend class JsonObject;
    friend struct JsonReader;

    // Called when the node leaves its container: a node of an arena keeps the arena alive from now on.
    void holdArena();
    // Deletes a child of a container that goes away or is cleared.
    static void deleteChild(JsonNode* node);
    // The children of a container with plainChildren_ set, as it goes away: nothing to do, except that
    // sanitizer builds mark their memory retired. A child of another kind is left alone in every build, so
    // a flag that was not cleared shows as a leak there.
    static void retirePlainChildren(JsonNode* const* children, int count);
    // A number, boolean or null of a document arena holding none of its references: it owns nothing, and
    // its memory goes back with the arena.
    bool isPlainArenaScalar() const { return inArena_ && !holdsArenaRef_ && type_ >= kJsonNumber && type_ != kJsonString; }

    uint8_t type_;
    bool owned_ = false;
    bool inArena_ = false;       // the node's memory belongs to a document arena
    bool holdsArenaRef_ = false; // the node holds one of that arena's references
    // Containers: set by the reader when every child is a plain arena scalar (isPlainArenaScalar), so
    // that deleting the container need not visit them; cleared whenever a child is put in.
    bool plainChildren_ = false;
};

// An ordered list of owned children.
class JsonArray final : public JsonNode {
public:
    static constexpr int kDefaultCapacity = 20;

    JsonArray(); // room for 20 children
    explicit JsonArray(int capacity);
    ~JsonArray() override;

    int size() const { return children_.count(); }
    int count() const { return children_.count(); }
    bool isEmpty() const { return children_.isEmpty(); }
    // The child at index; null outside [0, size).
    JsonNode* get(int index) const;
    // Kind code of the child at index; 0 outside [0, size).
    int typeAt(int index) const;

    // Appends, taking ownership. A null node, or a node that already has an owner, is reported and
    // refused (false).
    bool add(JsonNode* node);
    // Inserts at index (0 to size), taking ownership; the children from index on move up. A bad index is
    // reported and the node deleted; a null or owned node is refused as by add.
    bool insertAt(int index, JsonNode* node);
    bool insert(int index, JsonNode* node) { return insertAt(index, node); }
    // Takes the child at index out (later children move down); the caller owns it. Null (reported)
    // outside [0, size).
    JsonNode* removeAt(int index);
    // Deletes every child.
    void clear();
    // Room for at least n children; smaller requests change nothing.
    void reserve(int n);

    void addString(const String& value);
    void addInt(int value);
    void addInt64(int64_t value);
    void addFloat(float value);
    void addBool(bool value);
    void addNull();
    JsonArray* addNewArray();   // a new empty array (room for 20), owned by this one
    JsonObject* addNewObject(); // a new empty object, owned by this one
    // A nested array of integer numbers (room for exactly the count) when values is non-null and
    // non-empty; nothing otherwise.
    void addIntArray(const Array<int>* values);
    void addInt64Array(const Array<int64_t>* values);

    // The child at index when it has the kind, else null; with report set, a child of another kind writes
    // a debug-log line with its kind code and the index. An index outside [0, size) gives null.
    JsonArray* getArray(int index, bool report = false) const;
    JsonObject* getObject(int index, bool report = false) const;
    JsonNumber* getNumber(int index, bool report = false) const;
    JsonString* getString(int index, bool report = false) const;
    JsonBoolean* getBool(int index, bool report = false) const;
    bool isNullAt(int index) const;

    int getInt(int index, int def) const;             // getNumber(index, true)->getInt(), or def
    int64_t getInt64(int index, int64_t def) const;   // getNumber(index, true)->getInt64(), or def
    float getFloatOr(int index, float def) const;     // getNumber(index, true)->getFloat(), or def
    String getStringOr(int index, const String& def) const; // copy of the string element (report on), or def

    // Appends the integers of the array element at index to out (not cleared first); an element that is
    // not a number adds 0 after a debug-log line. A null out is reported.
    void readIntArrayAt(int index, Array<int>* out) const;
    void getInt64ArrayAt(int index, Array<int64_t>* out) const;
    // New Arrays (the caller owns them) filled the same way; empty when the element is not an array.
    Array<int>* newIntArrayAt(int index) const;
    Array<int64_t>* newInt64ArrayAt(int index) const;

    void writeTo(StringBuilder& out) const override;
    void writePretty(StringBuilder& out, const String& indent) const override;
    JsonArray* clone() const override;
    bool equals(const JsonNode* other) const override;
    bool equivalent(const JsonNode* other) const override;

private:
    friend struct JsonReader;
    void addOwned(JsonNode* node); // node known to be fresh (the reader)

    JsonSlots<JsonNode*> children_;
};

// Named members in insertion order. Lookups take the first member of a key; objects past a small member
// count keep a hash index of their keys, so lookups and adds stay O(1) on large objects.
class JsonObject final : public JsonNode {
public:
    JsonObject(); // no storage until the first member
    explicit JsonObject(int capacity);
    ~JsonObject() override;

    int size() const { return members_.count(); }
    int count() const { return members_.count(); }
    bool isEmpty() const { return members_.isEmpty(); }
    // Key, child and kind of member index; the shared empty String, null and 0 outside [0, size).
    const String& keyAt(int index) const;
    JsonNode* childAt(int index) const;
    int typeAt(int index) const;
    // A copy of the keys in member order.
    StringArray keys() const;

    // Appends a member, taking ownership of the node. A key already present is reported and the member
    // appended all the same (find keeps giving the first). A null node, or one that already has an owner,
    // is reported and refused. Returns the object.
    JsonObject& add(JsonKey key, JsonNode* node);

    // The child of the first member whose key equals the text byte for byte; null when absent.
    JsonNode* find(JsonKey key) const;
    bool has(JsonKey key) const { return find(key) != nullptr; }
    // Index of the first member of key; -1 when absent.
    int indexOf(JsonKey key) const;
    // The member of key and whether it is an array, a table (object) or another value.
    JsonMemberLookup findWithKind(JsonKey key) const;

    // The member when it exists and has the kind, else null; with report set a missing member (kind -1) or
    // one of another kind is a debug-log line naming the key and the kind found. getBool never reports a
    // missing member; the readers with defaults below report only a member of another kind.
    JsonArray* getArray(JsonKey key, bool report = false) const;
    JsonObject* getObject(JsonKey key, bool report = false) const;
    JsonNumber* getNumber(JsonKey key, bool report = false) const;
    JsonString* getString(JsonKey key, bool report = false) const;
    JsonBoolean* getBool(JsonKey key, bool report = false) const;

    // Values with defaults (the lookups report a member of another kind).
    int getInt(JsonKey key, int def) const;
    int getInt(JsonKey key) const { return getInt(key, 0); }
    int getIntOr(JsonKey key, int def) const { return getInt(key, def); }
    int getIntOrZero(JsonKey key) const { return getInt(key, 0); }
    int64_t getInt64(JsonKey key, int64_t def) const;
    float getFloatOr(JsonKey key, float def) const;
    bool getBoolOr(JsonKey key, bool def) const;
    bool getBoolOr(JsonKey key) const { return getBoolOr(key, false); }
    // The boolean's value; an absent or non-boolean member is reported through reportError and gives false.
    bool getBoolOrReport(JsonKey key) const;
    // A copy of the string member's value, or of def.
    String getStringOr(JsonKey key, const String& def) const;
    // The string member's value, or def (the shared empty String by default). The reference lives as long
    // as the member (or def).
    const String& getStringRef(JsonKey key) const;
    const String& getStringRef(JsonKey key, const String& def) const;
    // The string member's value; absent: reported through reportError, the shared empty String.
    const String& getStringOrReport(JsonKey key) const;
    JsonArray* getArrayOr(JsonKey key, JsonArray* def) const;
    JsonObject* getObjectOr(JsonKey key, JsonObject* fallback) const;

    // Takes the first member of key out and hands its node to the caller; null when absent.
    JsonNode* remove(JsonKey key);
    JsonNode* removeKey(JsonKey key) { return remove(key); }
    // Takes the given child out (found by identity) without deleting it; false when it is not a child.
    bool remove(JsonNode* node);
    bool detach(JsonNode* node) { return remove(node); }
    // Removes and deletes the first member of key; false when absent.
    bool deleteMember(JsonKey key);
    // Deletes every member.
    void clear();

    // Setters: a member of the wanted kind is changed in place (keeping its position); a member of another
    // kind is removed and deleted and a new member appended.
    void setString(JsonKey key, const String& value);
    void setStringInPlace(JsonKey key, const String& value) { setString(key, value); }
    void setInt(JsonKey key, int value);
    void setInt64(JsonKey key, int64_t value);
    void setFloat(JsonKey key, float value);
    void setBool(JsonKey key, bool value);
    // Removes and deletes the member of key, then appends the node (ownership passes).
    void setNode(JsonKey key, JsonNode* node);
    // The first member of key takes node in its place (the old node deleted, the position kept), or node
    // is appended when there is none (ownership passes; a null or owned node is reported and ignored).
    void replaceNode(JsonKey key, JsonNode* node);

    // Appends without looking for an existing member.
    JsonObject& addInt(JsonKey key, int value);
    JsonObject& addInt64(JsonKey key, int64_t value);
    JsonObject& addFloat(JsonKey key, float value);
    JsonObject& addBool(JsonKey key, bool value);
    JsonObject& addString(JsonKey key, const String& value);
    JsonObject& addNull(JsonKey key);
    // addInt only when the value is not 0.
    JsonObject& addIntIfNonZero(JsonKey key, int value);

    // An array of integer numbers (room for exactly the count) under key; nothing for an empty array.
    JsonObject& addIntArray(JsonKey key, const Array<int>& values);
    JsonObject& addIntArray(JsonKey key, const Array<uint32_t>& values);
    // The same from a pointer (null allowed); does not remove an existing member.
    JsonObject& addInt64Array(JsonKey key, const Array<int64_t>* values);
    // Removes and deletes the member of key, then adds the array when values is non-null and non-empty.
    void setIntArray(JsonKey key, const Array<int>* values);
    void setInt64Array(JsonKey key, const Array<int64_t>* values);
    // Appends the integers of the array member to out (not cleared first, reserved for the count); an
    // element that is not a number adds 0 after a debug-log line. A null out is reported.
    void getIntArray(JsonKey key, Array<int>* out) const;
    void getInt64Array(JsonKey key, Array<int64_t>* out) const;
    // New Arrays (the caller owns them) filled the same way; empty when the member is absent.
    Array<int>* newIntArray(JsonKey key) const;
    Array<int64_t>* newInt64Array(JsonKey key) const;

    // Integer pairs: two members named key + a suffix. getIntPair reads the pair written by setLongId;
    // getIntPairOr, hasIntPair and newIntPair read the pair written by addIntPair. A null out is reported.
    void getIntPair(JsonKey key, JsonIntPair* out) const;
    void getIntPairOr(JsonKey key, JsonIntPair* out) const;
    bool hasIntPair(JsonKey key) const;
    JsonIntPair* newIntPair(JsonKey key) const; // the caller owns it
    // addIntIfNonZero of each value under its suffixed key.
    JsonObject& addIntPair(JsonKey key, uint32_t first, uint32_t second);
    // setInt of the high and the low word under their suffixed keys.
    void setLongId(JsonKey key, const LongId& id);

    // Bit strings: a count member and a text member packing six booleans per character (32 to 95).
    // getBits gives a new ByteStream (the caller owns it) rewound for reading, or null when the count is 0.
    ByteStream* getBits(JsonKey key) const;
    void setBits(JsonKey key, ByteStream& stream);

    // For each member of src in order: remove and delete the member of that key, then add a clone.
    void copyMembers(const JsonObject& src);
    // Both objects without every member of key: the same number of members, each remaining key of this
    // object present in other with an equal member.
    bool equalsExcept(const JsonObject& other, JsonKey key) const;

    void writeTo(StringBuilder& out) const override;
    void writePretty(StringBuilder& out, const String& indent) const override;
    JsonObject* clone() const override;
    bool equals(const JsonNode* other) const override;
    bool equivalent(const JsonNode* other) const override;

private:
    friend struct JsonReader;
    struct Member {
        String key;
        JsonNode* node = nullptr;
    };
    struct KeyIndex;

    // Appends a member without the owner test (the node is fresh); true when the key was already present
    // (the caller reports it).
    bool addMember(String&& key, JsonNode* node);
    // Takes n fresh members (keys moved out) into an empty object, their storage from the arena when one is
    // given and it has room; returns the number of keys that were already present (they are kept, lookups
    // give the first). plain: every node is a plain arena scalar (JsonNode::isPlainArenaScalar).
    int adoptMembers(String* keys, JsonNode** nodes, int n, JsonArena* arena, bool plain);
    void dropIndex() const;
    void ensureIndex() const; // builds the index when the object is large enough and has none
    void buildIndex() const;
    JsonNode* takeAt(int index);

    JsonSlots<Member> members_;
    mutable std::unique_ptr<KeyIndex> index_;
};

// A number: a 64-bit integer, or a single-precision float.
class JsonNumber final : public JsonNode {
public:
    JsonNumber();                 // integer 0
    JsonNumber(int value);        // integer
    JsonNumber(long value);       // integer
    JsonNumber(long long value) : JsonNode(kJsonNumber) { value_.integer = static_cast<int64_t>(value); } // integer
    JsonNumber(float value) : JsonNode(kJsonNumber), isFloat_(true) { // float
        value_.integer = 0;
        value_.real = value;
    }
    explicit JsonNumber(double value); // float (narrowed)

    bool isFloat() const { return isFloat_; }
    // A float is truncated toward zero, saturating at the limits (NaN gives 0); an integer gives its low
    // 32 bits.
    int getInt() const;
    // A float is truncated toward zero, saturating (NaN gives 0); an integer as it is.
    int64_t getInt64() const;
    // A float as it is; an integer converted to the nearest float.
    float getFloat() const;
    double getDouble() const;
    void setInt(int value);
    void setInt64(int64_t value);
    void setFloat(float value);

    void writeTo(StringBuilder& out) const override;
    JsonNumber* clone() const override;
    // Equal when the two values are equal numbers (an integer and a float compare by value: 3 equals
    // 3.0 but not 3.5); NaN equals nothing.
    bool equals(const JsonNode* other) const override;

private:
    bool isFloat_ = false;
    union {
        int64_t integer;
        float real;
    } value_;
};

// A text, or no String at all (written as the null literal).
class JsonString final : public JsonNode {
public:
    JsonString(); // no String
    JsonString(std::nullptr_t);
    explicit JsonString(String* owned); // takes ownership (null allowed)
    JsonString(const String& value);    // a copy
    JsonString(String&& value);
    JsonString(const char* text);       // a copy (null: no String)

    // The held String, or null.
    String* getValue() { return hasValue_ ? &value_ : nullptr; }
    const String* getValue() const { return hasValue_ ? &value_ : nullptr; }
    // The held String, or the shared empty String.
    const String& text() const;
    bool hasValue() const { return hasValue_; }
    void setValue(const String& value);
    void setValue(String&& value);

    void writeTo(StringBuilder& out) const override;
    JsonString* clone() const override;
    bool equals(const JsonNode* other) const override;

private:
    friend struct JsonReader;
    String value_;
    bool hasValue_ = false;
};

class JsonBoolean final : public JsonNode {
public:
    explicit JsonBoolean(bool value);
    bool getValue() const { return value_; }
    void setValue(bool value) { value_ = value; }

    void writeTo(StringBuilder& out) const override;
    JsonBoolean* clone() const override;
    bool equals(const JsonNode* other) const override;

private:
    bool value_;
};

class JsonNull final : public JsonNode {
public:
    JsonNull();
    void writeTo(StringBuilder& out) const override;
    JsonNull* clone() const override;
    bool equals(const JsonNode* other) const override;
};

// Appends a JSON string literal: quotation marks around the text; \b \t \n \f \r \" \\ as two-character
// escapes, every other control character as \u00XX, malformed UTF-8 as U+FFFD, everything else (and '/')
// as it is. A null String appends the null literal.
void writeJsonString(const String* value, StringBuilder& out);
void writeJsonString(const String& value, StringBuilder& out);
void writeJsonString(std::string_view bytes, StringBuilder& out);

// Appends a double as the run state and other stored documents have always written it: the shortest
// digits that read back to the same double; fixed notation when the decimal point falls between 4 places
// before the first digit and 15 places after it (an integral value gets ".0"), otherwise d.ddde+XX with at
// least two exponent digits. Not finite: the null literal (reported).
void writeJsonDouble(double value, StringBuilder& out);

// A handle that owns one JsonObject (a new empty one from the default constructor). Move-only.
class JsonObjectRef {
public:
    JsonObjectRef();
    explicit JsonObjectRef(JsonObject* adopted); // takes ownership (null allowed)
    ~JsonObjectRef();
    JsonObjectRef(JsonObjectRef&& other) noexcept;
    JsonObjectRef& operator=(JsonObjectRef&& other) noexcept;
    JsonObjectRef(const JsonObjectRef&) = delete;
    JsonObjectRef& operator=(const JsonObjectRef&) = delete;

    JsonObject* get() const { return object_; }
    JsonObject* operator->() const { return object_; }
    JsonObject& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    JsonObject* release();
    void reset(JsonObject* adopted = nullptr);

    // Remove and delete the member of key (when there is an object), then add the new member.
    void setInt(JsonKey key, int value);
    void setBool(JsonKey key, bool value);
    void setNode(JsonKey key, JsonNode* node);
    void setString(JsonKey key, const String& value);

    // The member (report on); when absent, reportError with the key, and null / 0.
    JsonObject* getObjectRequired(JsonKey key) const;
    JsonArray* getArrayRequired(JsonKey key) const;
    int getIntRequired(JsonKey key) const;
    int getIntOr(JsonKey key, int def) const;

    // The JSON object document in the file at a real path; a missing or unreadable file, or one that is
    // not a JSON object, is reported through reportError with the path and gives an empty handle.
    static JsonObjectRef load(const String& path);

private:
    JsonObject* object_ = nullptr;
};

// Stores a new empty JsonObject into the holder (deleting what it held) and returns the holder.
JsonObjectRef& makeJsonObject(JsonObjectRef& holder);
// Deletes the held object and clears the holder.
void releaseJsonHolder(JsonObjectRef& holder);

// Settings kept in one JsonObject; the setters remove and delete the member of the key before adding.
class JsonPropertyBag {
public:
    JsonPropertyBag(); // an empty object
    explicit JsonPropertyBag(JsonObject* adopted); // takes ownership (null gives an empty object)
    ~JsonPropertyBag();
    JsonPropertyBag(const JsonPropertyBag&) = delete;
    JsonPropertyBag& operator=(const JsonPropertyBag&) = delete;

    JsonObject& object() { return *object_; }
    const JsonObject& object() const { return *object_; }

    bool has(JsonKey key) const;
    JsonNode* find(JsonKey key) const;
    bool isString(JsonKey key) const;
    int getIntOr(JsonKey key, int def) const;
    int64_t getInt64Or(JsonKey key, int64_t def) const;
    float getFloatOr(JsonKey key, float def) const;
    void setBool(JsonKey key, bool value);
    void setInt64(JsonKey key, int64_t value);
    void setString(JsonKey key, const String& value);

private:
    std::unique_ptr<JsonObject> object_;
};

// True when the array member of key holds a string equal, ignoring ASCII case, to the wildcard text or
// to value; false without the array.
bool arrayHasValueOrWildcard(const JsonObject& holder, JsonKey key, const String& value);

// Takes a named JSON text in two steps: the name first, then the text.
class JsonTextSink {
public:
    virtual ~JsonTextSink() = default;
    virtual void takeName(const String& name) = 0;
    virtual void takeText(const String& text) = 0;
};

// A name and the JSON value sent under it (not owned; null sends an empty text).
struct NamedJson {
    String name;
    const JsonNode* value = nullptr;
};

// Hands the sink the record's name, then the value's compact JSON text (built in a 128-byte buffer).
void sendJsonText(const NamedJson& record, JsonTextSink& sink);

} // namespace ql
