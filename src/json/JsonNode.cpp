/*
 * Holds a JSON document as a tree of nodes that callers can build, search, change, compare, copy
 * and write as text. Arrays and objects own their children through raw pointers plus an owned_
 * flag: adding a node hands it over, removing it hands it back, and a node that has an owner is
 * refused elsewhere. Nodes made with new come from a block pool, while those of a document arena
 * go back with the arena, so deletion depends on where a node lives. Objects keep their members in
 * order and add a hash index over member positions once a linear scan would be long; changes to
 * the member list must keep that index in step or drop it.
 */
#include "json/JsonNode.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/ByteStream.h"
#include "core/FloatText.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "json/JsonFormatter.h"
#include "core/SmallBlockPool.h"
#include "json/JsonArena.h"
#include "json/JsonTexts.h"
#include "json/JsonUtf8.h"

namespace ql {

namespace texts = json_texts;

namespace {

// Lets the getters that return a reference answer for a missing value. The local static is built
// on first use and lives until the program ends, so the reference stays valid for any caller.
const String& sharedEmptyString() {
    static const String empty;
    return empty;
}

// printf argument of a key (keys may hold any bytes; the format cuts them).
struct KeyText {
    // Copies the key into a String, because a key is a pointer with a length while a printf
    // argument needs a terminated text. The copy lives as long as the KeyText, so a temporary one
    // is good until the end of the full expression that uses it.
    explicit KeyText(JsonKey key) : text(key.toString()) {}
    const char* c_str() const { return text.c_str(); }
    String text;
};

void reportKindAtKey(int actual, int expected, JsonKey key) {
    debugLog(String::format(texts::kWrongKindForKey, KeyText(key).c_str(), actual, expected));
}

void reportKindAtIndex(int actual, int expected, int index) {
    debugLog(String::format(texts::kWrongKindAtIndex, index, actual, expected));
}

String suffixedKey(JsonKey key, const char* suffix) {
    String out = key.toString();
    out += suffix;
    return out;
}

// Hash of a key's bytes (8 bytes at a time; the last part of a key of 8 bytes or more is read as the
// overlapping last 8 bytes, a shorter key as two overlapping 4-byte or single-byte reads).
uint32_t hashKey(const char* bytes, int length) {
    // The length goes into the seed because the overlapping reads below can see the same bytes for
    // keys of different lengths: "a" and "aa" both read as three times 'a'.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(length);
    const char* p = bytes;
    int n = length;
    if (n >= 8) {
        // Stops with 1 to 8 bytes left, which the final read covers. A key of 20 bytes is read at
        // offsets 0 and 8 here and then at 12 to 19; a key of exactly 8 bytes skips the loop.
        while (n > 8) {
            uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
            p += 8;
            n -= 8;
        }
        uint64_t last;
        std::memcpy(&last, bytes + length - 8, 8);
        h = (h ^ last) * 0x94D049BB133111EBull;
    } else if (n >= 4) {
        // For 4 to 7 bytes the two reads overlap in the middle: a key of 6 bytes gives bytes 0 to
        // 3 and 2 to 5, so each byte counts and nothing past the key is read.
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        h = (h ^ ((static_cast<uint64_t>(head) << 32) | tail)) * 0x94D049BB133111EBull;
    } else if (n > 0) {
        // One to three bytes: first, middle and last, which are the whole key. For length 2 the
        // middle is index 1 and equals the last. The casts through uint8_t keep bytes of 0x80 and
        // above from being sign-extended.
        const uint64_t chunk = static_cast<uint64_t>(static_cast<uint8_t>(p[0])) |
                               (static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8) |
                               (static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << 16);
        h = (h ^ chunk) * 0x94D049BB133111EBull;
    }
    // Final mixing: the table takes its slot from the low bits of the result, so the high bits of
    // the product have to be folded down into them.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// Compares lengths first, so keys with embedded zero bytes work and memcmp stays inside both
// texts. An empty key skips memcmp, whose pointers must be valid even for a count of 0.
bool sameBytes(const String& stored, JsonKey key) {
    return stored.length() == key.length() &&
           (key.length() == 0 || std::memcmp(stored.c_str(), key.data(), static_cast<size_t>(key.length())) == 0);
}

// Truncation toward zero with saturation; NaN gives 0.
int32_t floatToInt32(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are compared as doubles because 2147483647 has no exact float form. Without the
    // two range checks the cast would be undefined for a value such as 3e9, which gives INT32_MAX
    // here.
    const double v = value;
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

// Same rule as floatToInt32 for 64 bits. The upper test is against 2^63, which a double holds
// exactly while INT64_MAX does not, so anything that reaches the cast fits.
int64_t floatToInt64(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double v = value;
    if (v >= 9223372036854775808.0) {
        return INT64_MAX;
    }
    if (v <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(v);
}

// An integer and a float are equal when they are the same number.
bool integerEqualsFloat(int64_t integer, float real) {
    if (!std::isfinite(real)) {
        return false;
    }
    // The float is turned into an integer rather than the reverse, since converting the integer
    // would round it: 16777217 would become 16777216.0f and wrongly match. The range test comes
    // before the cast because a value outside int64 has no defined result.
    const double v = real;
    if (v != std::trunc(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) {
        return false;
    }
    return static_cast<int64_t>(v) == integer;
}

// Appends to out without clearing it, one value per element of array. An element that is not a
// number becomes 0, so value i of the source still lands at the old count plus i. For a 4-byte T
// the value goes through getInt, which keeps the low 32 bits of an integer and saturates a float.
template <typename T>
void fillIntegers(const JsonArray& array, Array<T>* out, const char* reportFormat, const char* reportArgument,
                  int reportIndex) {
    const int n = array.size();
    out->reserve(out->count() + n);
    for (int i = 0; i < n; ++i) {
        const JsonNumber* number = array.getNumber(i, true);
        if (number != nullptr) {
            if constexpr (sizeof(T) == 8) {
                out->add(number->getInt64());
            } else {
                out->add(number->getInt());
            }
        } else {
            // The second format argument is a key text when the array is an object member and an
            // int when it sits inside another array, so the format passed in has to match the
            // argument chosen here.
            if (reportArgument != nullptr) {
                debugLog(String::format(reportFormat, i, reportArgument));
            } else {
                debugLog(String::format(reportFormat, i, reportIndex));
            }
            out->add(T(0));
        }
    }
}

// Builds a heap array with one number per value; the caller must hand it to a parent or delete it.
// The element size picks the constructor, so an unsigned 32-bit value is stored as the int with
// the same bits: 4294967295 is written as -1 and converts back to the same uint32_t.
template <typename T>
JsonArray* newIntegerArray(const Array<T>& values) {
    auto* array = new JsonArray(values.count());
    for (const T& v : values) {
        if constexpr (sizeof(T) == 8) {
            array->add(new JsonNumber(static_cast<long long>(v)));
        } else {
            array->add(new JsonNumber(static_cast<int>(v)));
        }
    }
    return array;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// JSON string literals

void writeJsonString(std::string_view bytes, StringBuilder& out) {
    // Bytes that need no change are not appended one by one: run marks where the pending stretch
    // starts, and it is flushed in one append just before an escape or replacement and once at the
    // end. Each branch that writes something of its own must therefore flush first and then move
    // run past the bytes it consumed.
    static constexpr char kHex[] = "0123456789abcdef";
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    out.appendChar('"');
    const char* run = p; // start of bytes not yet appended
    while (p < end) {
        // Fast path over 8 bytes at once. The length test must come first, since the check looks
        // at 8 bytes from p; shorter tails and blocks with a special byte fall through to the
        // byte-wise code.
        if (end - p >= 8 && !json_utf8::hasSpecialByte(p)) {
            p += 8;
            continue;
        }
        const uint8_t c = static_cast<uint8_t>(*p);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            int consumed = 0;
            const int32_t codePoint =
                json_utf8::decode(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(end), consumed);
            // The decoder returns U+FFFD both for malformed input and for a real U+FFFD in the
            // text. Comparing the three source bytes tells them apart, so a genuine one stays in
            // the run and just malformed bytes are replaced.
            if (codePoint != utf8::kReplacementCharacter || (consumed == 3 && std::memcmp(p, json_utf8::kReplacementBytes, 3) == 0)) {
                p += consumed; // valid: part of the run
                continue;
            }
            out.append(run, static_cast<int>(p - run));
            out.append(json_utf8::kReplacementBytes, 3);
            p += consumed;
            run = p;
            continue;
        }
        out.append(run, static_cast<int>(p - run));
        char escape[6] = {'\\', 0, 0, 0, 0, 0};
        int escapeLength = 2;
        switch (c) {
        case '"': escape[1] = '"'; break;
        case '\\': escape[1] = '\\'; break;
        case '\b': escape[1] = 'b'; break;
        case '\t': escape[1] = 't'; break;
        case '\n': escape[1] = 'n'; break;
        case '\f': escape[1] = 'f'; break;
        case '\r': escape[1] = 'r'; break;
        default:
            escape[1] = 'u';
            escape[2] = '0';
            escape[3] = '0';
            escape[4] = kHex[c >> 4];
            escape[5] = kHex[c & 15];
            escapeLength = 6;
            break;
        }
        out.append(escape, escapeLength);
        ++p;
        run = p;
    }
    out.append(run, static_cast<int>(p - run));
    out.appendChar('"');
}

// Writes the shortest digits that read back to the same double, laid out so that a number is
// recognisable as a float: it has a decimal point or an exponent, as in 3.0 or 1e+15. JSON has no
// text for infinities and NaN, so those are reported and written as null.
void writeJsonDouble(double value, StringBuilder& out) {
    if (!std::isfinite(value)) {
        reportError(texts::kNonFiniteFloat, true);
        out.append(texts::kNullLiteral, static_cast<int>(sizeof texts::kNullLiteral) - 1);
        return;
    }
    // The sign is taken off by its bit and not by comparing with 0, so that negative zero is
    // written as -0.0. From here on value is not negative.
    if (std::signbit(value)) {
        out.appendChar('-');
        value = -value;
    }
    if (value == 0.0) {
        out.append("0.0", 3);
        return;
    }
    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]XX.
    char scientific[64];
    const std::to_chars_result written =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    char digits[32];
    int digitCount = 0;
    const char* p = scientific;
    // Collects the digits without the point; p stops at the 'e'. The text is not terminated, so
    // written.ptr is the limit here and in the exponent parse below.
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && digitCount < static_cast<int>(sizeof digits)) {
            digits[digitCount++] = *p;
        }
    }
    int exponent = 0;
    // from_chars accepts a minus but no leading plus, so the '+' of an exponent such as e+03 is
    // stepped over; otherwise the parse would fail and leave exponent at 0.
    std::from_chars(p + 1 + (p + 1 < written.ptr && p[1] == '+' ? 1 : 0), written.ptr, exponent);
    // value = 0.d1d2...dk * 10^n
    const int k = digitCount;
    // Moving the point in front of the first digit raises the exponent by one. For 12.25 the text
    // is 1.225e+01, so the digits are 1225, k is 4 and n is 2: n is the number of digits before
    // the point.
    const int n = exponent + 1;
    // Whole numbers of up to 15 digits: 1500.0 has digits 15 and n = 4, so two zeros and ".0" are
    // added. 1e15 has n = 16 and goes to the exponent form.
    if (k <= n && n <= 15) {
        out.append(digits, k);
        for (int i = k; i < n; ++i) {
            out.appendChar('0');
        }
        // The point falls inside the digits: with n = 2, the digits 1225 are split into 12 and 25.
        out.append(".0", 2);
    } else if (0 < n && n <= 15) {
        out.append(digits, n);
        out.appendChar('.');
        // Small fractions get -n zeros after the point: 0.005 has n = -2 and gives "0." plus "00"
        // plus "5". The smallest n allowed is -3, so 0.0005 is still plain and 0.00005 is written
        // as 5e-05.
        out.append(digits + n, k - n);
    } else if (-4 < n && n <= 0) {
        out.append("0.", 2);
        for (int i = n; i < 0; ++i) {
            out.appendChar('0');
        }
        out.append(digits, k);
    } else {
        out.appendChar(digits[0]);
        if (k > 1) {
            out.appendChar('.');
            out.append(digits + 1, k - 1);
        }
        // The first digit now stands before the point, which undoes the shift made for n. The
        // exponent is written with a sign and at least two digits, as in 1e+15 or 5e-05.
        const int e = n - 1;
        out.appendChar('e');
        out.appendChar(e < 0 ? '-' : '+');
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10) {
            out.appendChar('0');
        }
        out.appendInt64(magnitude);
    }
}

void writeJsonString(const String& value, StringBuilder& out) {
    writeJsonString(value.view(), out);
}

// A null pointer stands for a string without a value and is written as the literal null, not as an
// empty string. JsonString::writeTo relies on this.
void writeJsonString(const String* value, StringBuilder& out) {
    if (value == nullptr) {
        out.append(texts::kNullLiteral, static_cast<int>(sizeof texts::kNullLiteral) - 1);
        return;
    }
    writeJsonString(value->view(), out);
}

// ---------------------------------------------------------------------------------------------------------
// JsonNode

void* JsonNode::operator new(size_t size) {
    return small_block_pool::allocate(size);
}

// Counterpart of operator new for a block of known size. A delete expression on a node picks the
// destroying overload further down instead, because C++ prefers that form when a class has both.
void JsonNode::operator delete(void* block, size_t size) noexcept {
    small_block_pool::release(block, size);
}

namespace {

// Gives the block size that was allocated for a kind, so the pool gets each block back under the
// right size. A new node class needs a case here and in deleteChild; without one it would be
// treated as a JsonNull.
size_t nodeSize(int type) {
    switch (type) {
    case kJsonArray: return sizeof(JsonArray);
    case kJsonObject: return sizeof(JsonObject);
    case kJsonNumber: return sizeof(JsonNumber);
    case kJsonString: return sizeof(JsonString);
    case kJsonBoolean: return sizeof(JsonBoolean);
    default: return sizeof(JsonNull);
    }
}

} // namespace

// Every node class is final, so the kind gives the size of the block.
void JsonNode::operator delete(JsonNode* node, std::destroying_delete_t) noexcept {
    // These fields and the size are read before the destructor runs, since the object no longer
    // exists afterwards. A destroying delete has to run the destructor itself.
    const bool inArena = node->inArena_;
    const bool holdsArenaRef = node->holdsArenaRef_;
    const size_t size = nodeSize(node->type_);
    node->~JsonNode();
    if (!inArena) {
        small_block_pool::release(node, size);
        return;
    }
    JsonArena* arena = JsonArena::of(node);
    // The block is retired before the reference is given up: release may drop the last reference,
    // and the arena's memory, including this block, would go with it.
    JsonArena::retire(node, size);
    if (holdsArenaRef) {
        arena->release();
    }
}

// A node of a document arena that holds none of its references is destroyed in place: its memory goes back
// with the arena. Every kind is final, so each destructor is called directly (a number, a boolean or a null
// has nothing to destroy); a whole arena tree is taken down without a virtual call per node.
void JsonNode::deleteChild(JsonNode* node) {
    // Heap nodes, and arena nodes that were once taken out of their tree and so hold a reference,
    // need the full delete, which returns the block or the reference. The shortcut below would
    // leak either of them.
    if (!node->inArena_ || node->holdsArenaRef_) {
        delete node;
        return;
    }
    // Kept in a local because the kind is still needed for the size after the destructor has ended
    // the node's life.
    const int type = node->type_;
    switch (type) {
    case kJsonArray: static_cast<JsonArray*>(node)->~JsonArray(); break;
    case kJsonObject: static_cast<JsonObject*>(node)->~JsonObject(); break;
    case kJsonString: static_cast<JsonString*>(node)->~JsonString(); break;
    case kJsonNumber: static_cast<JsonNumber*>(node)->~JsonNumber(); break;
    case kJsonBoolean: static_cast<JsonBoolean*>(node)->~JsonBoolean(); break;
    default: static_cast<JsonNull*>(node)->~JsonNull(); break;
    }
    JsonArena::retire(node, nodeSize(type));
}

// Used by containers whose children need no destructor. There is work to do just when the arena
// keeps retire marks; otherwise the branch is compiled out and the children's memory simply goes
// back with the arena.
void JsonNode::retirePlainChildren(JsonNode* const* children, int count) {
    if constexpr (JsonArena::kRetireMarks) {
        for (int i = count - 1; i >= 0; --i) {
            if (children[i]->isPlainArenaScalar()) {
                deleteChild(children[i]);
            }
        }
    } else {
        static_cast<void>(children);
        static_cast<void>(count);
    }
}

// Called on a node that leaves its parent. The node's memory still belongs to the arena, so it
// takes a reference that keeps the arena alive after the rest of the document is gone. The flag
// limits this to one reference per node, however often it is removed and added again; operator
// delete gives it back.
void JsonNode::holdArena() {
    if (inArena_ && !holdsArenaRef_) {
        JsonArena::of(this)->addRef();
        holdsArenaRef_ = true;
    }
}

// Default for kinds without a layout of their own: the text is the compact one and the indent is
// not used. Arrays and objects override it.
void JsonNode::writePretty(StringBuilder& out, const String&) const {
    writeTo(out);
}

// Generates a checked downcast in a const and a non-const form. The stored kind decides, with no
// dynamic_cast; a mismatch gives null and is logged just when report is set, so callers that
// merely probe for a kind can stay quiet.
#define QL_JSON_AS(Name, Class, Kind)                                                                          \
    Class* JsonNode::Name(bool report) {                                                                       \
        if (type_ == Kind) {                                                                                   \
            return static_cast<Class*>(this);                                                                  \
        }                                                                                                      \
        if (report) {                                                                                          \
            debugLog(String::format(texts::kWrongKindOfNode, static_cast<int>(type_), static_cast<int>(Kind))); \
        }                                                                                                      \
        return nullptr;                                                                                        \
    }                                                                                                          \
    const Class* JsonNode::Name(bool report) const { return const_cast<JsonNode*>(this)->Name(report); }

QL_JSON_AS(asArray, JsonArray, kJsonArray)
QL_JSON_AS(asObject, JsonObject, kJsonObject)
QL_JSON_AS(asNumber, JsonNumber, kJsonNumber)
QL_JSON_AS(asString, JsonString, kJsonString)
QL_JSON_AS(asBoolean, JsonBoolean, kJsonBoolean)

#undef QL_JSON_AS

String* JsonNode::toJsonString(const JsonNode* node, int initialCapacity) {
    StringBuilder builder(initialCapacity);
    if (node == nullptr) {
        builder.append(texts::kNullLiteral);
    } else {
        node->writeTo(builder);
    }
    return new String(builder.toString());
}

// Same text as toJsonString but returned by value, so there is nothing for the caller to free.
String JsonNode::toText(const JsonNode* node) {
    StringBuilder builder(1024);
    if (node == nullptr) {
        builder.append(texts::kNullLiteral);
    } else {
        node->writeTo(builder);
    }
    return builder.toString();
}

// Readable counterpart of toJsonString, run through the formatter with an empty base indent. The
// caller owns the returned String here too.
String* JsonNode::toPrettyText(const JsonNode* node, int initialCapacity) {
    StringBuilder builder(initialCapacity);
    if (node == nullptr) {
        builder.append(texts::kNullLiteral);
    } else {
        writeJsonFormatted(node, builder, String());
    }
    return new String(builder.toString());
}

// ---------------------------------------------------------------------------------------------------------
// JsonArray

JsonArray::JsonArray() : JsonArray(kDefaultCapacity) {}

JsonArray::JsonArray(int capacity) : JsonNode(kJsonArray) {
    if (capacity > 0) {
        children_.reserve(capacity);
    }
}

JsonArray::~JsonArray() {
    // The flag promises that no child needs its destructor run or its memory returned. If it
    // stayed set with a heap child in the list, that child would leak, which is why addOwned and
    // insertAt clear it.
    if (plainChildren_) {
        retirePlainChildren(children_.data(), children_.count());
        return;
    }
    for (int i = children_.count() - 1; i >= 0; --i) {
        deleteChild(children_.data()[i]);
    }
}

JsonNode* JsonArray::get(int index) const {
    // The cast turns a negative index into a very large unsigned one, so a single comparison
    // rejects both ends of the range.
    return static_cast<unsigned>(index) < static_cast<unsigned>(children_.count()) ? children_.data()[index] : nullptr;
}

int JsonArray::typeAt(int index) const {
    const JsonNode* child = get(index);
    return child != nullptr ? child->getType() : 0;
}

// Common last step for the add methods. It makes no checks: the node must be non-null and without
// an owner, which holds for nodes just created here and is tested by add for nodes from outside.
void JsonArray::addOwned(JsonNode* node) {
    plainChildren_ = false;
    node->owned_ = true;
    children_.add(node);
}

// Takes ownership on success. On false the node is untouched and still belongs to the caller. A
// node with an owner is refused because two parents would each delete it.
bool JsonArray::add(JsonNode* node) {
    if (node == nullptr) {
        reportError(texts::kNullNodeInArray, true);
        return false;
    }
    if (node->owned_ || node == this) {
        reportError(texts::kNodeAlreadyOwnedInArray, true);
        return false;
    }
    addOwned(node);
    return true;
}

// Accepts indexes from 0 to the count, where the count appends. Ownership on failure depends on
// the cause: a null or already owned node is left alone, but with a bad index the node is deleted,
// so the caller must not use it after that.
bool JsonArray::insertAt(int index, JsonNode* node) {
    if (node == nullptr) {
        reportError(texts::kNullNodeInArray, true);
        return false;
    }
    if (node->owned_ || node == this) {
        reportError(texts::kNodeAlreadyOwnedInArray, true);
        return false;
    }
    if (index < 0 || index > children_.count()) {
        reportError(String::format(texts::kBadInsertIndex, index, children_.count()));
        delete node;
        return false;
    }
    plainChildren_ = false;
    node->owned_ = true;
    children_.insert(index, node);
    return true;
}

// Hands the child back to the caller, who must add it to another parent or delete it. Later
// children move down by one place.
JsonNode* JsonArray::removeAt(int index) {
    if (index < 0 || index >= children_.count()) {
        reportError(String::format(texts::kBadRemoveIndex, index, children_.count()));
        return nullptr;
    }
    JsonNode* node = children_.removeAt(index);
    node->owned_ = false;
    // Without this, a node from a parsed document would point into freed memory once the
    // document's arena is released.
    node->holdArena();
    return node;
}

void JsonArray::clear() {
    for (int i = children_.count() - 1; i >= 0; --i) {
        delete children_.data()[i];
    }
    children_.clear();
}

void JsonArray::reserve(int n) {
    children_.reserve(n);
}

void JsonArray::addString(const String& value) { addOwned(new JsonString(value)); }
void JsonArray::addInt(int value) { addOwned(new JsonNumber(value)); }
void JsonArray::addInt64(int64_t value) { addOwned(new JsonNumber(static_cast<long long>(value))); }
void JsonArray::addFloat(float value) { addOwned(new JsonNumber(value)); }
void JsonArray::addBool(bool value) { addOwned(new JsonBoolean(value)); }
void JsonArray::addNull() { addOwned(new JsonNull()); }

// Creates the child, gives it to this array and returns it for filling. The pointer is borrowed:
// it stays valid while the child remains in the array and must not be deleted by the caller.
JsonArray* JsonArray::addNewArray() {
    auto* array = new JsonArray();
    addOwned(array);
    return array;
}

JsonObject* JsonArray::addNewObject() {
    auto* object = new JsonObject();
    addOwned(object);
    return object;
}

// A null or empty list adds no element at all, not an empty array, so the array's size does not
// change in that case.
void JsonArray::addIntArray(const Array<int>* values) {
    if (values != nullptr && !values->isEmpty()) {
        addOwned(newIntegerArray(*values));
    }
}

void JsonArray::addInt64Array(const Array<int64_t>* values) {
    if (values != nullptr && !values->isEmpty()) {
        addOwned(newIntegerArray(*values));
    }
}

// Generates the typed element getters. An index out of range and an element of another kind both
// give null, each with its own log line when report is set. The returned node still belongs to the
// array.
#define QL_JSON_ARRAY_GET(Name, Class, Kind)                                                                   \
    Class* JsonArray::Name(int index, bool report) const {                                                     \
        JsonNode* child = get(index);                                                                          \
        if (child == nullptr) {                                                                                \
            if (report) {                                                                                      \
                debugLog(String::format(texts::kIndexOutOfRange, index, children_.count()));                   \
            }                                                                                                  \
            return nullptr;                                                                                    \
        }                                                                                                      \
        if (child->getType() == Kind) {                                                                        \
            return static_cast<Class*>(child);                                                                 \
        }                                                                                                      \
        if (report) {                                                                                          \
            reportKindAtIndex(child->getType(), Kind, index);                                                  \
        }                                                                                                      \
        return nullptr;                                                                                        \
    }

QL_JSON_ARRAY_GET(getArray, JsonArray, kJsonArray)
QL_JSON_ARRAY_GET(getObject, JsonObject, kJsonObject)
QL_JSON_ARRAY_GET(getNumber, JsonNumber, kJsonNumber)
QL_JSON_ARRAY_GET(getString, JsonString, kJsonString)
QL_JSON_ARRAY_GET(getBool, JsonBoolean, kJsonBoolean)

#undef QL_JSON_ARRAY_GET

bool JsonArray::isNullAt(int index) const {
    const JsonNode* child = get(index);
    return child != nullptr && child->isNull();
}

// Falls back to def both for a missing index and for an element of another kind; either case is
// logged by getNumber. The getters for the other scalar types follow the same pattern.
int JsonArray::getInt(int index, int def) const {
    const JsonNumber* number = getNumber(index, true);
    return number != nullptr ? number->getInt() : def;
}

int64_t JsonArray::getInt64(int index, int64_t def) const {
    const JsonNumber* number = getNumber(index, true);
    return number != nullptr ? number->getInt64() : def;
}

float JsonArray::getFloatOr(int index, float def) const {
    const JsonNumber* number = getNumber(index, true);
    return number != nullptr ? number->getFloat() : def;
}

String JsonArray::getStringOr(int index, const String& def) const {
    const JsonString* string = getString(index, true);
    // A string node without a value counts as missing, so def is used for it as well, though
    // nothing is logged.
    return string != nullptr && string->hasValue() ? *string->getValue() : def;
}

// Appends the integers of the nested array at index to out, keeping what out already holds. When
// that element is missing or not an array, the case is logged and out is left as it was.
void JsonArray::readIntArrayAt(int index, Array<int>* out) const {
    if (out == nullptr) {
        reportError(String::format(texts::kNullOutputAt, index));
        return;
    }
    const JsonArray* array = getArray(index, true);
    if (array != nullptr) {
        fillIntegers(*array, out, texts::kNotANumberElementAt, nullptr, index);
    }
}

void JsonArray::getInt64ArrayAt(int index, Array<int64_t>* out) const {
    if (out == nullptr) {
        reportError(String::format(texts::kNullOutputAt, index));
        return;
    }
    const JsonArray* array = getArray(index, true);
    if (array != nullptr) {
        fillIntegers(*array, out, texts::kNotANumberElementAt, nullptr, index);
    }
}

// The first getArray merely sizes the result and is silent; readIntArrayAt looks the array up
// again and does the logging, so a problem is logged once. The result is never null, is empty on
// failure, and belongs to the caller.
Array<int>* JsonArray::newIntArrayAt(int index) const {
    const JsonArray* array = getArray(index, false);
    auto* out = new Array<int>(array != nullptr ? array->size() : 0);
    readIntArrayAt(index, out);
    return out;
}

Array<int64_t>* JsonArray::newInt64ArrayAt(int index) const {
    const JsonArray* array = getArray(index, false);
    auto* out = new Array<int64_t>(array != nullptr ? array->size() : 0);
    getInt64ArrayAt(index, out);
    return out;
}

void JsonArray::writeTo(StringBuilder& out) const {
    out.appendChar('[');
    const int n = children_.count();
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            out.appendChar(',');
        }
        children_.data()[i]->writeTo(out);
    }
    out.appendChar(']');
}

// Puts one child per line. The children go back through the formatter with the deeper indent, so a
// small nested container can still end up on a single line inside a long one. The closing bracket
// uses the outer indent.
void JsonArray::writePretty(StringBuilder& out, const String& indent) const {
    const int n = children_.count();
    if (n == 0) {
        out.append(texts::kEmptyArray);
        return;
    }
    const String inner(indent, texts::kIndentUnit);
    out.appendChar('[');
    for (int i = 0; i < n; ++i) {
        out.appendChar('\n');
        out.append(inner);
        writeJsonFormatted(children_.data()[i], out, inner);
        if (i + 1 < n) {
            out.appendChar(',');
        }
    }
    out.appendChar('\n');
    out.append(indent);
    out.appendChar(']');
}

// Deep copy. The new nodes come from operator new even when the source lives in an arena, so the
// copy does not depend on the source document and belongs to the caller.
JsonArray* JsonArray::clone() const {
    const int n = children_.count();
    auto* copy = new JsonArray(n);
    for (int i = 0; i < n; ++i) {
        copy->addOwned(children_.data()[i]->clone());
    }
    return copy;
}

// Compares element by element in order. Children are compared with equals, so objects inside must
// have their members in the same order too; equivalent relaxes that.
bool JsonArray::equals(const JsonNode* other) const {
    if (other == this) {
        return true; // the same node, even one that holds a NaN
    }
    if (other == nullptr || other->getType() != kJsonArray) {
        return false;
    }
    const auto* array = static_cast<const JsonArray*>(other);
    const int n = children_.count();
    if (array->children_.count() != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!children_.data()[i]->equals(array->children_.data()[i])) {
            return false;
        }
    }
    return true;
}

// Elements must still match position by position; the looser comparison applies inside the
// children, where objects are matched by key and not by member order.
bool JsonArray::equivalent(const JsonNode* other) const {
    if (other == nullptr || other->getType() != kJsonArray) {
        return false;
    }
    const auto* array = static_cast<const JsonArray*>(other);
    const int n = children_.count();
    if (array->children_.count() != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!children_.data()[i]->equivalent(array->children_.data()[i])) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// JsonObject and its key index

namespace {
// Objects with more members than this keep a hash index of their keys.
constexpr int kIndexThreshold = 16;
} // namespace

// Open addressing over member indices; each slot keeps the key's hash and the index of the first member
// with that key (-1 = empty). Rebuilt after a removal, which moves the later members.
struct JsonObject::KeyIndex {
    struct Slot {
        uint32_t hash;
        int32_t member;
    };
    std::unique_ptr<Slot[]> slots;
    uint32_t mask = 0;
    int used = 0;

    explicit KeyIndex(int memberCount) {
        // The capacity is a power of two so that a mask can replace the modulo, and it is larger
        // than twice the member count. For 17 members the loop needs at least 36 slots and stops
        // at 64.
        uint32_t capacity = 16;
        while (capacity < static_cast<uint32_t>(memberCount) * 2u + 2u) {
            capacity *= 2;
        }
        // One pass over the new table: all bits set is the empty slot (member -1).
        slots.reset(new Slot[capacity]);
        std::memset(slots.get(), 0xFF, sizeof(Slot) * capacity);
        mask = capacity - 1;
    }

    // The member of key, or -1.
    int find(const JsonSlots<Member>& members, JsonKey key, uint32_t hash) const {
        // Linear probing that wraps around at the mask. It ends because the table always has an
        // empty slot: the constructor leaves at least half free and full asks for a rebuild before
        // that is lost.
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.member < 0) {
                return -1;
            }
            // The hash is compared first so that the member's key text, which lies elsewhere in
            // memory, is read just for a likely match.
            if (slot.hash == hash && sameBytes(members.data()[slot.member].key, key)) {
                return slot.member;
            }
        }
    }

    // Inserts a member whose key is not present yet.
    void insert(uint32_t hash, int member) {
        // Skips the key comparison of insertIfNew, so a key that is already present would get a
        // second slot. addMember calls this after find has shown the key to be new and full has
        // shown that there is room.
        uint32_t i = hash & mask;
        while (slots[i].member >= 0) {
            i = (i + 1) & mask;
        }
        slots[i] = Slot{hash, member};
        ++used;
    }

    // Inserts member unless an earlier member has its key (one probe sequence for both); false for a
    // duplicate.
    bool insertIfNew(const JsonSlots<Member>& members, uint32_t hash, int member) {
        const String& key = members.data()[member].key;
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.member < 0) {
                slot = Slot{hash, member};
                ++used;
                return true;
            }
            if (slot.hash == hash && members.data()[slot.member].key == key) {
                return false;
            }
        }
    }

    // True when one more key would fill over half of the slots. With 64 slots the 32nd key still
    // goes in (64 > 64 is false), while the 33rd asks for a rebuild (66 > 64).
    bool full() const { return static_cast<uint32_t>(used + 1) * 2u > mask + 1u; }
};

JsonObject::JsonObject() : JsonNode(kJsonObject) {}

JsonObject::JsonObject(int capacity) : JsonNode(kJsonObject) {
    if (capacity > 0) {
        members_.reserve(capacity);
    }
}

JsonObject::~JsonObject() {
    // The children need no teardown here, as in the array. They are handed over one at a time
    // because their pointers sit inside the Member records and not in a plain pointer list.
    if (plainChildren_) {
        if constexpr (JsonArena::kRetireMarks) {
            for (int i = members_.count() - 1; i >= 0; --i) {
                JsonNode* const node = members_.data()[i].node;
                retirePlainChildren(&node, 1);
            }
        }
        return; // the keys go with members_
    }
    for (int i = members_.count() - 1; i >= 0; --i) {
        deleteChild(members_.data()[i].node);
    }
}

// Needed whenever members move, because the index stores positions. The index is a cache that
// const methods may drop or build; the next lookup in a large object makes a new one.
void JsonObject::dropIndex() const {
    index_.reset();
}

// Builds the index on demand, for example for a clone or after a removal. Even a const lookup can
// therefore write to the object.
void JsonObject::ensureIndex() const {
    if (index_ != nullptr || members_.count() <= kIndexThreshold) {
        return;
    }
    buildIndex();
}

// Builds the new table aside and swaps it in at the end, so an existing index is simply replaced.
// Also used to grow: the new size follows the current member count.
void JsonObject::buildIndex() const {
    auto index = std::make_unique<KeyIndex>(members_.count());
    // The hashes first, so that the slot of a key some places ahead can be fetched while this one is
    // placed: a large table is mostly outside the caches.
    const int n = members_.count();
    std::unique_ptr<uint32_t[]> hashes(new uint32_t[static_cast<size_t>(n)]);
    for (int i = 0; i < n; ++i) {
        const String& key = members_.data()[i].key;
        hashes[static_cast<size_t>(i)] = hashKey(key.c_str(), key.length());
    }
    constexpr int kAhead = 8;
    for (int i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            __builtin_prefetch(index->slots.get() + (hashes[static_cast<size_t>(i + kAhead)] & index->mask));
        }
        // Going through the members in order makes the first of several equal keys the one that
        // lookups find, just as the linear scan in indexOf does. The later ones get no slot, so
        // used counts distinct keys.
        index->insertIfNew(members_, hashes[static_cast<size_t>(i)], i);
    }
    index_ = std::move(index);
}

// Position of the first member with this key, or -1. Up to 16 members are scanned directly; above
// that ensureIndex guarantees that index_ is set before it is used.
int JsonObject::indexOf(JsonKey key) const {
    const int n = members_.count();
    if (n > kIndexThreshold) {
        ensureIndex();
        return index_->find(members_, key, hashKey(key.data(), key.length()));
    }
    for (int i = 0; i < n; ++i) {
        if (sameBytes(members_.data()[i].key, key)) {
            return i;
        }
    }
    return -1;
}

JsonNode* JsonObject::find(JsonKey key) const {
    const int i = indexOf(key);
    return i >= 0 ? members_.data()[i].node : nullptr;
}

// Sorts the result into array, table or plain value, so the caller needs no second kind check. A
// missing key gives a default lookup.
JsonMemberLookup JsonObject::findWithKind(JsonKey key) const {
    JsonNode* node = find(key);
    if (node == nullptr) {
        return {};
    }
    const JsonMemberKind kind = node->isArray() ? JsonMemberKind::Array
                                : node->isObject() ? JsonMemberKind::Table
                                                   : JsonMemberKind::Value;
    return {node, kind};
}

// Returns a reference to the stored key, which is valid until the member list changes. An index
// out of range gives the shared empty string, so test against the size where an empty key matters.
const String& JsonObject::keyAt(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(members_.count()) ? members_.data()[index].key
                                                                                  : sharedEmptyString();
}

JsonNode* JsonObject::childAt(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(members_.count()) ? members_.data()[index].node
                                                                                  : nullptr;
}

int JsonObject::typeAt(int index) const {
    const JsonNode* child = childAt(index);
    return child != nullptr ? child->getType() : 0;
}

StringArray JsonObject::keys() const {
    StringArray out(members_.count());
    for (const Member& member : members_) {
        out.add(member.key);
    }
    return out;
}

// Appends a member and returns whether its key was already there. A duplicate is kept and written
// out with the rest, but lookups go on finding the earlier member. The node must be non-null and
// unowned, and is owned by this object afterwards.
bool JsonObject::addMember(String&& key, JsonNode* node) {
    const int n = members_.count();
    uint32_t hash = 0;
    bool duplicate = false;
    // With 16 members present the new one is the 17th, the first count at which indexOf uses the
    // index. Building it now lets the duplicate test and the later insert share one hash.
    if (n >= kIndexThreshold) {
        if (index_ == nullptr) {
            buildIndex(); // the members before this one; it joins the index below
        }
        hash = hashKey(key.c_str(), key.length());
        // The test runs before the member is appended, and the hash is taken before key is moved
        // from.
        duplicate = index_->find(members_, JsonKey(key), hash) >= 0;
    } else {
        for (int i = 0; i < n && !duplicate; ++i) {
            duplicate = sameBytes(members_.data()[i].key, JsonKey(key));
        }
    }
    plainChildren_ = false;
    node->owned_ = true;
    members_.add(Member{std::move(key), node});
    if (index_ != nullptr && !duplicate) {
        // The member is already in the list, so a rebuild at this point includes it; otherwise it
        // takes one slot under its position n. A duplicate gets no slot, which leaves the earlier
        // member as the answer.
        if (index_->full()) {
            buildIndex();
        } else {
            index_->insert(hash, n);
        }
    }
    return duplicate;
}

// Takes over n parsed members in one go: the keys are moved out of their array and the nodes
// become owned. Returns how many members repeat an earlier key; they are kept. The caller passes
// plain when none of the nodes needs its destructor, and must pass nodes that are non-null and
// have no owner.
int JsonObject::adoptMembers(String* keys, JsonNode** nodes, int n, JsonArena* arena, bool plain) {
    // Member storage is taken from the arena just for an object that has no storage yet;
    // otherwise, or when the arena gives nothing, the list grows in the ordinary way.
    void* borrowed = arena != nullptr && members_.capacity() == 0 ? arena->allocate(sizeof(Member) * static_cast<size_t>(n)) : nullptr;
    if (borrowed != nullptr) {
        members_.borrow(borrowed, n);
    } else {
        members_.reserve(members_.count() + n);
    }
    // The flag covers the whole list, so it can be set just when there were no members before; an
    // earlier member might need its destructor.
    plainChildren_ = plain && members_.count() == 0;
    for (int i = 0; i < n; ++i) {
        nodes[i]->owned_ = true;
        // The unchecked append relies on the room made above for n more members.
        members_.emplaceUnchecked(Member{std::move(keys[i]), nodes[i]});
    }
    const int count = members_.count();
    if (count > kIndexThreshold) {
        buildIndex();
        // The index holds one slot per distinct key, so the difference is the number of repeats:
        // 20 members with 18 different keys give 2.
        return count - index_->used;
    }
    // A key is compared with the earlier ones only when its length and end bytes have been seen before:
    // in most objects every key differs from the others in these.
    int duplicates = 0;
    uint64_t seen = 0;
    for (int i = 0; i < count; ++i) {
        const String& key = members_.data()[i].key;
        const int length = key.length();
        const uint32_t mix = length == 0 ? 0u
                                         : static_cast<uint32_t>(length) * 7u + static_cast<uint8_t>(key.c_str()[0]) * 3u +
                                               static_cast<uint8_t>(key.c_str()[length - 1]);
        // Equal keys always give the same bit, so a bit not seen before proves the key is new.
        // "id" gives 2 * 7 + 105 * 3 + 100 = 429, and 429 & 63 is 45. A bit already set proves
        // nothing, as different keys can share it, so the full comparison follows.
        const uint64_t bit = uint64_t{1} << (mix & 63u);
        if ((seen & bit) == 0) {
            seen |= bit;
            continue;
        }
        seen |= bit;
        for (int j = 0; j < i; ++j) {
            if (members_.data()[j].key == key) {
                ++duplicates;
                // One earlier match is enough: each repeated member counts once, however many
                // copies came before it.
                break;
            }
        }
    }
    return duplicates;
}

// Adds the node and returns this object so that calls can be chained. A null or already owned node
// is reported and not added, and still belongs to the caller. A duplicate key is reported too, but
// the member is added all the same.
JsonObject& JsonObject::add(JsonKey key, JsonNode* node) {
    if (node == nullptr) {
        reportError(String::format(texts::kNullNodeAdded, KeyText(key).c_str()));
        return *this;
    }
    if (node->owned_ || node == this) {
        reportError(String::format(texts::kNodeAlreadyOwned, KeyText(key).c_str()));
        return *this;
    }
    if (addMember(key.toString(), node)) {
        reportError(String::format(texts::kDuplicateKey, KeyText(key).c_str()));
    }
    return *this;
}

namespace {

// The member of key when it has the kind; a member of another kind is reported when reportKind is
// set. A missing member is never reported: callers that require it say so themselves.
template <class Class, int Kind>
Class* memberOfKind(const JsonObject& object, JsonKey key, bool reportKind) {
    JsonNode* child = object.find(key);
    if (child == nullptr) {
        return nullptr;
    }
    if (child->getType() == Kind) {
        return static_cast<Class*>(child);
    }
    if (reportKind) {
        reportKindAtKey(child->getType(), Kind, key);
    }
    return nullptr;
}

} // namespace

// Generates the typed member getters. With report set they log a member of the wrong kind; a
// missing key is silent either way. The returned node stays owned by the object.
#define QL_JSON_OBJECT_GET(Name, Class, Kind)                                                                  \
    Class* JsonObject::Name(JsonKey key, bool report) const {                                                  \
        return memberOfKind<Class, Kind>(*this, key, report);                                          \
    }

QL_JSON_OBJECT_GET(getArray, JsonArray, kJsonArray)
QL_JSON_OBJECT_GET(getObject, JsonObject, kJsonObject)
QL_JSON_OBJECT_GET(getNumber, JsonNumber, kJsonNumber)
QL_JSON_OBJECT_GET(getString, JsonString, kJsonString)

JsonBoolean* JsonObject::getBool(JsonKey key, bool report) const {
    return memberOfKind<JsonBoolean, kJsonBoolean>(*this, key, report);
}

#undef QL_JSON_OBJECT_GET

// Gives def for a missing key without any log, and for a member of another kind with one. The next
// getters for other types do the same.
int JsonObject::getInt(JsonKey key, int def) const {
    const JsonNumber* number = memberOfKind<JsonNumber, kJsonNumber>(*this, key, true);
    return number != nullptr ? number->getInt() : def;
}

int64_t JsonObject::getInt64(JsonKey key, int64_t def) const {
    const JsonNumber* number = memberOfKind<JsonNumber, kJsonNumber>(*this, key, true);
    return number != nullptr ? number->getInt64() : def;
}

float JsonObject::getFloatOr(JsonKey key, float def) const {
    const JsonNumber* number = memberOfKind<JsonNumber, kJsonNumber>(*this, key, true);
    return number != nullptr ? number->getFloat() : def;
}

bool JsonObject::getBoolOr(JsonKey key, bool def) const {
    const JsonBoolean* boolean = memberOfKind<JsonBoolean, kJsonBoolean>(*this, key, true);
    return boolean != nullptr ? boolean->getValue() : def;
}

// For members that must be there: a missing boolean is reported as an error and read as false. A
// member of another kind produces both the log line about its kind and this error.
bool JsonObject::getBoolOrReport(JsonKey key) const {
    const JsonBoolean* boolean = memberOfKind<JsonBoolean, kJsonBoolean>(*this, key, true);
    if (boolean == nullptr) {
        reportError(String(texts::kMissingBoolean) + key.toString());
        return false;
    }
    return boolean->getValue();
}

String JsonObject::getStringOr(JsonKey key, const String& def) const {
    const JsonString* string = memberOfKind<JsonString, kJsonString>(*this, key, true);
    return string != nullptr && string->hasValue() ? *string->getValue() : def;
}

const String& JsonObject::getStringRef(JsonKey key) const {
    return getStringRef(key, sharedEmptyString());
}

// Avoids copying the text, but the reference points into the string node or is def itself. It must
// not outlive the member or a change to it, and def should not be a temporary if the result is
// kept.
const String& JsonObject::getStringRef(JsonKey key, const String& def) const {
    const JsonString* string = memberOfKind<JsonString, kJsonString>(*this, key, true);
    return string != nullptr && string->hasValue() ? *string->getValue() : def;
}

const String& JsonObject::getStringOrReport(JsonKey key) const {
    const JsonString* string = memberOfKind<JsonString, kJsonString>(*this, key, true);
    if (string == nullptr || !string->hasValue()) {
        reportError(String(texts::kMissingString) + key.toString());
        return sharedEmptyString();
    }
    return *string->getValue();
}

JsonArray* JsonObject::getArrayOr(JsonKey key, JsonArray* def) const {
    JsonArray* array = memberOfKind<JsonArray, kJsonArray>(*this, key, true);
    return array != nullptr ? array : def;
}

JsonObject* JsonObject::getObjectOr(JsonKey key, JsonObject* fallback) const {
    JsonObject* object = memberOfKind<JsonObject, kJsonObject>(*this, key, true);
    return object != nullptr ? object : fallback;
}

// Takes the member out and hands its node to the caller; index must be valid, as it is not
// checked. The key is destroyed with the Member, so a JsonKey that refers to its text must not be
// used after this.
JsonNode* JsonObject::takeAt(int index) {
    JsonNode* node = members_.data()[index].node;
    members_.removeAt(index);
    node->owned_ = false;
    node->holdArena();
    // The later members have moved down by one, so the positions in the index no longer fit.
    dropIndex();
    return node;
}

JsonNode* JsonObject::remove(JsonKey key) {
    const int i = indexOf(key);
    return i >= 0 ? takeAt(i) : nullptr;
}

// Finds the member by its node and not by its key, so the right one goes even when a key occurs
// twice. The node is not deleted; on true it belongs to the caller.
bool JsonObject::remove(JsonNode* node) {
    if (node == nullptr) {
        return false;
    }
    for (int i = 0; i < members_.count(); ++i) {
        if (members_.data()[i].node == node) {
            takeAt(i);
            return true;
        }
    }
    return false;
}

// Removes and destroys the first member with this key. After the delete the pointer is just
// compared with null, never followed.
bool JsonObject::deleteMember(JsonKey key) {
    JsonNode* node = remove(key);
    delete node;
    return node != nullptr;
}

void JsonObject::clear() {
    for (int i = members_.count() - 1; i >= 0; --i) {
        delete members_.data()[i].node;
    }
    members_.clear();
    dropIndex();
}

// Changes an existing string in place, so the member keeps its position and pointers to the node
// stay good. A member of another kind is removed and deleted, and the new string goes to the end
// of the object. The setters for integers, floats and booleans work the same way.
void JsonObject::setString(JsonKey key, const String& value) {
    JsonNode* node = find(key);
    if (node != nullptr && node->isString()) {
        static_cast<JsonString*>(node)->setValue(value);
        return;
    }
    String keyText = key.toString(); // the key may be the removed member's own
    if (node != nullptr) {
        remove(node);
        delete node;
    }
    addMember(std::move(keyText), new JsonString(value));
}

// Integers are stored as 64-bit values, so the narrower setter needs no code of its own.
void JsonObject::setInt(JsonKey key, int value) {
    setInt64(key, value);
}

void JsonObject::setInt64(JsonKey key, int64_t value) {
    JsonNode* node = find(key);
    if (node != nullptr && node->isNumber()) {
        static_cast<JsonNumber*>(node)->setInt64(value);
        return;
    }
    String keyText = key.toString(); // the key may be the removed member's own
    if (node != nullptr) {
        remove(node);
        delete node;
    }
    addMember(std::move(keyText), new JsonNumber(static_cast<long long>(value)));
}

void JsonObject::setFloat(JsonKey key, float value) {
    JsonNode* node = find(key);
    if (node != nullptr && node->isNumber()) {
        static_cast<JsonNumber*>(node)->setFloat(value);
        return;
    }
    String keyText = key.toString(); // the key may be the removed member's own
    if (node != nullptr) {
        remove(node);
        delete node;
    }
    addMember(std::move(keyText), new JsonNumber(value));
}

void JsonObject::setBool(JsonKey key, bool value) {
    JsonNode* node = find(key);
    if (node != nullptr && node->isBoolean()) {
        static_cast<JsonBoolean*>(node)->setValue(value);
        return;
    }
    String keyText = key.toString(); // the key may be the removed member's own
    if (node != nullptr) {
        remove(node);
        delete node;
    }
    addMember(std::move(keyText), new JsonBoolean(value));
}

// Puts node under key, at the end of the object, after deleting the member that was there. The old
// member goes first, so with a null node the key is gone and add reports the null.
void JsonObject::setNode(JsonKey key, JsonNode* node) {
    // Without this test, setting a node under the key it already has would delete it and then add
    // the dead pointer.
    if (node != nullptr && node == find(key)) {
        return; // already the member of key
    }
    const String keyText = key.toString(); // the key may be the removed member's own
    deleteMember(keyText);
    add(keyText, node);
}

// Unlike setNode, this keeps the member's position, and a refused node leaves the old member in
// place. Key and position do not change, so the index stays valid and is not dropped.
void JsonObject::replaceNode(JsonKey key, JsonNode* node) {
    const int index = indexOf(key);
    if (index < 0 || node == nullptr || node->owned_ || node == this) {
        add(key, node); // appends, or reports the bad node
        return;
    }
    Member& member = members_.data()[index];
    if (member.node == node) {
        return;
    }
    delete member.node;
    // The replacement may be a heap node, which the destructor has to delete.
    plainChildren_ = false;
    member.node = node;
    node->owned_ = true;
}

JsonObject& JsonObject::addInt(JsonKey key, int value) { return add(key, new JsonNumber(value)); }
JsonObject& JsonObject::addInt64(JsonKey key, int64_t value) { return add(key, new JsonNumber(static_cast<long long>(value))); }
JsonObject& JsonObject::addFloat(JsonKey key, float value) { return add(key, new JsonNumber(value)); }
JsonObject& JsonObject::addBool(JsonKey key, bool value) { return add(key, new JsonBoolean(value)); }
JsonObject& JsonObject::addString(JsonKey key, const String& value) { return add(key, new JsonString(value)); }
JsonObject& JsonObject::addNull(JsonKey key) { return add(key, new JsonNull()); }

// Leaves out a zero, so the reader must treat a missing member as 0.
JsonObject& JsonObject::addIntIfNonZero(JsonKey key, int value) {
    if (value != 0) {
        add(key, new JsonNumber(value));
    }
    return *this;
}

// An empty list adds no member. The object is returned unchanged, so a chain of calls goes on.
JsonObject& JsonObject::addIntArray(JsonKey key, const Array<int>& values) {
    if (!values.isEmpty()) {
        add(key, newIntegerArray(values));
    }
    return *this;
}

JsonObject& JsonObject::addIntArray(JsonKey key, const Array<uint32_t>& values) {
    if (!values.isEmpty()) {
        add(key, newIntegerArray(values));
    }
    return *this;
}

JsonObject& JsonObject::addInt64Array(JsonKey key, const Array<int64_t>* values) {
    if (values != nullptr && !values->isEmpty()) {
        add(key, newIntegerArray(*values));
    }
    return *this;
}

// Replaces the member as a whole. A null or empty list therefore removes the key and leaves no
// empty array behind.
void JsonObject::setIntArray(JsonKey key, const Array<int>* values) {
    const String keyText = key.toString(); // the key may be the removed member's own
    deleteMember(keyText);
    if (values != nullptr && !values->isEmpty()) {
        add(keyText, newIntegerArray(*values));
    }
}

void JsonObject::setInt64Array(JsonKey key, const Array<int64_t>* values) {
    const String keyText = key.toString(); // the key may be the removed member's own
    deleteMember(keyText);
    if (values != nullptr && !values->isEmpty()) {
        add(keyText, newIntegerArray(*values));
    }
}

// Appends the array's integers to out. A missing key leaves out unchanged and is silent; a member
// of another kind leaves it unchanged and is logged.
void JsonObject::getIntArray(JsonKey key, Array<int>* out) const {
    if (out == nullptr) {
        reportError(String::format(texts::kNullOutput, KeyText(key).c_str()));
        return;
    }
    const JsonArray* array = memberOfKind<JsonArray, kJsonArray>(*this, key, true);
    if (array != nullptr) {
        // The KeyText temporary lives until the call returns, so the pointer to its text is good
        // for the reports made inside fillIntegers.
        fillIntegers(*array, out, texts::kNotANumberElement, KeyText(key).c_str(), 0);
    }
}

void JsonObject::getInt64Array(JsonKey key, Array<int64_t>* out) const {
    if (out == nullptr) {
        reportError(String::format(texts::kNullOutput, KeyText(key).c_str()));
        return;
    }
    const JsonArray* array = memberOfKind<JsonArray, kJsonArray>(*this, key, true);
    if (array != nullptr) {
        fillIntegers(*array, out, texts::kNotANumberElement, KeyText(key).c_str(), 0);
    }
}

// As in newIntArrayAt, the quiet lookup just sizes the list and getIntArray does the reporting.
// The caller owns the result, which is empty when there is no such array.
Array<int>* JsonObject::newIntArray(JsonKey key) const {
    const JsonArray* array = getArray(key, false);
    auto* out = new Array<int>(array != nullptr ? array->size() : 0);
    getIntArray(key, out);
    return out;
}

Array<int64_t>* JsonObject::newInt64Array(JsonKey key) const {
    const JsonArray* array = getArray(key, false);
    auto* out = new Array<int64_t>(array != nullptr ? array->size() : 0);
    getInt64Array(key, out);
    return out;
}

// Reads the two members that setLongId writes, using its high and low suffixes. getIntPairOr uses
// the other pair of suffixes, so the two are not interchangeable.
void JsonObject::getIntPair(JsonKey key, JsonIntPair* out) const {
    if (out == nullptr) {
        reportError(String::format(texts::kNullPairOutput, KeyText(key).c_str()));
        return;
    }
    out->first = getInt(suffixedKey(key, texts::kLongIdHighSuffix), 0);
    out->second = getInt(suffixedKey(key, texts::kLongIdLowSuffix), 0);
}

// Reads the members that addIntPair writes. A half that was left out because it was zero comes
// back as the default 0.
void JsonObject::getIntPairOr(JsonKey key, JsonIntPair* out) const {
    if (out == nullptr) {
        reportError(String::format(texts::kNullPairOrOutput, KeyText(key).c_str()));
        return;
    }
    out->first = getIntOr(suffixedKey(key, texts::kPairFirstSuffix), 0);
    out->second = getIntOr(suffixedKey(key, texts::kPairSecondSuffix), 0);
}

bool JsonObject::hasIntPair(JsonKey key) const {
    return getNumber(suffixedKey(key, texts::kPairFirstSuffix), true) != nullptr &&
           getNumber(suffixedKey(key, texts::kPairSecondSuffix), true) != nullptr;
}

JsonIntPair* JsonObject::newIntPair(JsonKey key) const {
    auto* pair = new JsonIntPair();
    getIntPairOr(key, pair);
    return pair;
}

// The values are stored as signed integers with the same bits, so 4294967295 appears as -1 and
// converts back on reading. A zero half writes no member.
JsonObject& JsonObject::addIntPair(JsonKey key, uint32_t first, uint32_t second) {
    addIntIfNonZero(suffixedKey(key, texts::kPairFirstSuffix), static_cast<int>(first));
    addIntIfNonZero(suffixedKey(key, texts::kPairSecondSuffix), static_cast<int>(second));
    return *this;
}

// Stores the id as two members, one per 32-bit half, under the key with the high and low suffixes.
// Existing numbers there are updated in place.
void JsonObject::setLongId(JsonKey key, const LongId& id) {
    setInt(suffixedKey(key, texts::kLongIdHighSuffix), id.high);
    setInt(suffixedKey(key, texts::kLongIdLowSuffix), id.low);
}

namespace {
// Bit strings longer than this (from a document) are cut.
constexpr int kMaxBitCount = 8 * 1024 * 1024;
} // namespace

// Unpacks a bit string stored as text, with the bit count in a second member under the key plus a
// suffix. Each character carries six bits, lowest first, as its code minus 32: 'A' is 65, so 33,
// which sets bits 0 and 5. Returns a new stream that the caller owns, or null when the count is
// missing or not positive.
ByteStream* JsonObject::getBits(JsonKey key) const {
    int count = getIntOr(suffixedKey(key, texts::kBitCountSuffix), 0);
    if (count <= 0) {
        return nullptr;
    }
    // The count comes from the document and sets the size of the buffer, so it is limited before
    // the allocation. The limit of 8388608 bits is a buffer of 1 MiB.
    if (count > kMaxBitCount) {
        reportError(String::format("JSON: bit string '%s' of %d bits cut to %d", KeyText(key).c_str(), count, kMaxBitCount));
        count = kMaxBitCount;
    }
    const String& text = getStringRef(key);
    const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
    const uint8_t* const end = p + text.length();
    // Rounds up to whole bytes: 11 bits need (11 + 7) / 8 = 2.
    auto* stream = new ByteStream((count + 7) / 8);
    uint32_t character = 0;
    for (int i = 0; i < count; ++i) {
        const int bit = i % 6;
        // A new character is fetched every sixth bit, and the five bits after it come from the
        // same character.
        if (bit == 0) {
            int32_t codePoint = 0;
            if (p < end) {
                int consumed = 0;
                codePoint = json_utf8::decode(p, end, consumed);
                p += consumed;
            }
            character = static_cast<uint32_t>(codePoint - 32) & 0xFFu;
        }
        stream->writeBoolean(((character >> bit) & 1u) != 0);
    }
    // The stream was just written to, so its position is at the end; the caller expects to read
    // from the first bit.
    stream->rewindForReading();
    return stream;
}

// Writes the stream's bits as text in the form that getBits reads, together with the bit count,
// which is needed because the last character may be partly used. The stream is rewound and read,
// so its position changes.
void JsonObject::setBits(JsonKey key, ByteStream& stream) {
    const int length = stream.getLength();
    const int bitIndex = stream.getBitIndex();
    int count = 8 * length;
    // A bit index other than 0 means the last byte is partly filled, and its unused bits are taken
    // off: length 2 with bit index 3 gives 16 - 5 = 11 bits. Both values are read before the
    // rewind, which moves the position.
    if (bitIndex != 0) {
        count -= 8 - bitIndex;
    }
    stream.rewindForReading();
    if (count <= 0) {
        return;
    }
    setInt(suffixedKey(key, texts::kBitCountSuffix), count);
    StringBuilder text((count + 5) / 6 + 1);
    uint32_t accumulator = 0;
    for (int i = 0; i < count; ++i) {
        if (stream.readBoolean()) {
            accumulator |= 1u << (i % 6);
        }
        // A character is complete after six bits, or earlier at the last bit, where the remaining
        // high bits stay 0.
        if (i % 6 == 5 || i == count - 1) {
            // Six bits give 0 to 63, so the characters run from 32 to 95 and stay within ASCII.
            // Quotes and backslashes can occur among them and are escaped when the string is
            // written.
            text.appendChar(static_cast<char>(accumulator + 32));
            accumulator = 0;
        }
    }
    setString(key, text.toString());
}

void JsonObject::copyMembers(const JsonObject& src) {
    // Copying onto itself would delete members while the loop is still walking over them.
    if (&src == this) {
        return;
    }
    for (const Member& member : src.members_) {
        // Removing the old member first lets the source win without leaving a duplicate. A
        // replaced member moves to the end, and the source keeps its own nodes because clones are
        // added.
        deleteMember(JsonKey(member.key));
        addMember(String(member.key), member.node->clone());
    }
}

// Compares two objects as if neither had the given key. The order of the members themselves does
// not matter, since matches are looked up by key, but their values are compared with equals, so
// objects further down must agree in order.
bool JsonObject::equalsExcept(const JsonObject& other, JsonKey key) const {
    // The members left after skipping key are counted first: the loop below walks just this
    // object's members and would not notice extra ones in the other.
    int ownCount = 0;
    for (const Member& member : members_) {
        if (!sameBytes(member.key, key)) {
            ++ownCount;
        }
    }
    int otherCount = 0;
    for (const Member& member : other.members_) {
        if (!sameBytes(member.key, key)) {
            ++otherCount;
        }
    }
    if (ownCount != otherCount) {
        return false;
    }
    for (const Member& member : members_) {
        if (sameBytes(member.key, key)) {
            continue;
        }
        const JsonNode* match = other.find(JsonKey(member.key));
        if (match == nullptr || !member.node->equals(match)) {
            return false;
        }
    }
    return true;
}

void JsonObject::writeTo(StringBuilder& out) const {
    out.appendChar('{');
    const int n = members_.count();
    for (int i = 0; i < n; ++i) {
        const Member& member = members_.data()[i];
        if (i > 0) {
            out.appendChar(',');
        }
        writeJsonString(member.key.view(), out);
        out.appendChar(':');
        member.node->writeTo(out);
    }
    out.appendChar('}');
}

// Same layout as the array form, with the key written in front of each value. The values go
// through the formatter, so small ones stay on one line.
void JsonObject::writePretty(StringBuilder& out, const String& indent) const {
    const int n = members_.count();
    if (n == 0) {
        out.append(texts::kEmptyObject);
        return;
    }
    const String inner(indent, texts::kIndentUnit);
    out.appendChar('{');
    for (int i = 0; i < n; ++i) {
        const Member& member = members_.data()[i];
        out.appendChar('\n');
        out.append(inner);
        writeJsonString(member.key.view(), out);
        out.append(texts::kPrettyKeySeparator);
        writeJsonFormatted(member.node, out, inner);
        if (i + 1 < n) {
            out.appendChar(',');
        }
    }
    out.appendChar('\n');
    out.append(indent);
    out.appendChar('}');
}

// Deep copy with the members in the same order, duplicates included. They are appended directly
// and not through addMember, so no keys are compared and no index is built; the first lookup in a
// large copy builds it.
JsonObject* JsonObject::clone() const {
    const int n = members_.count();
    auto* copy = new JsonObject(n);
    for (int i = 0; i < n; ++i) {
        const Member& member = members_.data()[i];
        JsonNode* child = member.node->clone();
        child->owned_ = true;
        copy->members_.add(Member{member.key, child});
    }
    return copy;
}

// Strict comparison: same keys in the same order with equal values. Objects that hold a and b in a
// different order are unequal here but can be equivalent.
bool JsonObject::equals(const JsonNode* other) const {
    if (other == this) {
        return true; // the same node, even one that holds a NaN
    }
    if (other == nullptr || other->getType() != kJsonObject) {
        return false;
    }
    const auto* object = static_cast<const JsonObject*>(other);
    const int n = members_.count();
    if (object->members_.count() != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const Member& a = members_.data()[i];
        const Member& b = object->members_.data()[i];
        if (!(a.key == b.key) || !a.node->equals(b.node)) {
            return false;
        }
    }
    return true;
}

// Ignores the order of members: the counts must agree, and each member's value must be equivalent
// to the one found under its key in the other object.
bool JsonObject::equivalent(const JsonNode* other) const {
    if (other == nullptr || other->getType() != kJsonObject) {
        return false;
    }
    const auto* object = static_cast<const JsonObject*>(other);
    const int n = members_.count();
    if (object->members_.count() != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const Member& member = members_.data()[i];
        const JsonNode* match = object->find(JsonKey(member.key));
        if (match == nullptr || !match->equivalent(member.node)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// JsonNumber

JsonNumber::JsonNumber() : JsonNode(kJsonNumber) { value_.integer = 0; }
JsonNumber::JsonNumber(int value) : JsonNode(kJsonNumber) { value_.integer = value; }
JsonNumber::JsonNumber(long value) : JsonNode(kJsonNumber) { value_.integer = static_cast<int64_t>(value); }
JsonNumber::JsonNumber(double value) : JsonNode(kJsonNumber) {
    // Out-of-range values become infinities (the conversion itself would be undefined).
    const float narrowed = std::isfinite(value) && std::fabs(value) > 3.4028235677973366e38
                               ? (value < 0 ? -INFINITY : INFINITY)
                               : static_cast<float>(value);
    setFloat(narrowed);
}

int JsonNumber::getInt() const {
    // Integers and floats narrow differently. An integer keeps its low 32 bits, so 4294967297
    // reads as 1; a float is cut toward zero and saturates, so 3e9 reads as 2147483647.
    return isFloat_ ? floatToInt32(value_.real) : static_cast<int32_t>(static_cast<uint32_t>(value_.integer));
}

int64_t JsonNumber::getInt64() const {
    return isFloat_ ? floatToInt64(value_.real) : value_.integer;
}

float JsonNumber::getFloat() const {
    // A float has 24 bits of precision, so a large integer may be rounded here: 16777217 reads as
    // 16777216. getInt64 returns it exactly.
    return isFloat_ ? value_.real : static_cast<float>(value_.integer);
}

double JsonNumber::getDouble() const {
    return isFloat_ ? static_cast<double>(value_.real) : static_cast<double>(value_.integer);
}

void JsonNumber::setInt(int value) {
    setInt64(value);
}

// The flag and the stored value must change together, as the flag decides which field of value_
// the getters read.
void JsonNumber::setInt64(int64_t value) {
    isFloat_ = false;
    value_.integer = value;
}

void JsonNumber::setFloat(float value) {
    isFloat_ = true;
    value_.integer = 0;
    value_.real = value;
}

// Integers are written exactly. An infinity or NaN is reported and written as null, so it does not
// come back as a number when the text is read.
void JsonNumber::writeTo(StringBuilder& out) const {
    if (!isFloat_) {
        out.appendInt64(value_.integer);
        return;
    }
    if (!std::isfinite(value_.real)) {
        reportError(texts::kNonFiniteFloat, true);
        out.append(texts::kNullLiteral, static_cast<int>(sizeof texts::kNullLiteral) - 1);
        return;
    }
    char text[kFloatTextCapacity];
    const int n = writeFloatShortest(value_.real, text, true);
    out.append(text, n);
}

JsonNumber* JsonNumber::clone() const {
    auto* copy = new JsonNumber();
    copy->isFloat_ = isFloat_;
    copy->value_ = value_;
    return copy;
}

// Two floats compare by value, so NaN differs from any number but its own node. An integer and a
// float are equal when the float is exactly that integer: 2 equals 2.0, while 16777217 does not
// equal 16777216.0.
bool JsonNumber::equals(const JsonNode* other) const {
    if (other == this) {
        return true; // the same node, even one that holds a NaN
    }
    if (other == nullptr || other->getType() != kJsonNumber) {
        return false;
    }
    const auto* number = static_cast<const JsonNumber*>(other);
    if (isFloat_ && number->isFloat_) {
        return value_.real == number->value_.real;
    }
    if (!isFloat_ && !number->isFloat_) {
        return value_.integer == number->value_.integer;
    }
    return isFloat_ ? integerEqualsFloat(number->value_.integer, value_.real)
                    : integerEqualsFloat(value_.integer, number->value_.real);
}

// ---------------------------------------------------------------------------------------------------------
// JsonString, JsonBoolean, JsonNull

JsonString::JsonString() : JsonNode(kJsonString) {}
// Catches a literal nullptr, which would otherwise be ambiguous between the String pointer and the
// char pointer constructors. The result is a string without a value.
JsonString::JsonString(std::nullptr_t) : JsonNode(kJsonString) {}

// Takes over a heap String: its content is moved in and the String is deleted, so the caller must
// not use the pointer again. Null gives a string without a value.
JsonString::JsonString(String* owned) : JsonNode(kJsonString) {
    if (owned != nullptr) {
        value_ = std::move(*owned);
        hasValue_ = true;
        delete owned;
    }
}

JsonString::JsonString(const String& value) : JsonNode(kJsonString), value_(value), hasValue_(true) {}
JsonString::JsonString(String&& value) : JsonNode(kJsonString), value_(std::move(value)), hasValue_(true) {}

JsonString::JsonString(const char* text) : JsonNode(kJsonString) {
    if (text != nullptr) {
        value_ = text;
        hasValue_ = true;
    }
}

// Never null, unlike getValue: a string without a value reads as empty. Use hasValue where the two
// must be told apart.
const String& JsonString::text() const {
    return hasValue_ ? value_ : sharedEmptyString();
}

void JsonString::setValue(const String& value) {
    value_ = value;
    hasValue_ = true;
}

void JsonString::setValue(String&& value) {
    value_ = std::move(value);
    hasValue_ = true;
}

void JsonString::writeTo(StringBuilder& out) const {
    // For a string without a value the pointer overload writes null and no quotes.
    writeJsonString(getValue(), out);
}

JsonString* JsonString::clone() const {
    return hasValue_ ? new JsonString(value_) : new JsonString();
}

// A string without a value equals just another one without a value; it is different from an empty
// string.
bool JsonString::equals(const JsonNode* other) const {
    if (other == nullptr || other->getType() != kJsonString) {
        return false;
    }
    const auto* string = static_cast<const JsonString*>(other);
    if (hasValue_ != string->hasValue_) {
        return false;
    }
    return !hasValue_ || value_ == string->value_;
}

JsonBoolean::JsonBoolean(bool value) : JsonNode(kJsonBoolean), value_(value) {}

void JsonBoolean::writeTo(StringBuilder& out) const {
    out.appendBool(value_);
}

JsonBoolean* JsonBoolean::clone() const {
    return new JsonBoolean(value_);
}

bool JsonBoolean::equals(const JsonNode* other) const {
    return other != nullptr && other->getType() == kJsonBoolean &&
           static_cast<const JsonBoolean*>(other)->value_ == value_;
}

JsonNull::JsonNull() : JsonNode(kJsonNull) {}

void JsonNull::writeTo(StringBuilder& out) const {
    out.append(texts::kNullLiteral, static_cast<int>(sizeof texts::kNullLiteral) - 1);
}

JsonNull* JsonNull::clone() const {
    return new JsonNull();
}

bool JsonNull::equals(const JsonNode* other) const {
    return other != nullptr && other->getType() == kJsonNull;
}

// ---------------------------------------------------------------------------------------------------------
// JsonObjectRef, JsonPropertyBag and small helpers

JsonObjectRef::JsonObjectRef() : object_(new JsonObject()) {}
// Takes ownership of the object. Null is allowed and gives an empty holder, which the methods
// below test for.
JsonObjectRef::JsonObjectRef(JsonObject* adopted) : object_(adopted) {}
JsonObjectRef::~JsonObjectRef() { delete object_; }

// The source is emptied so that the object is deleted once, by its new holder.
JsonObjectRef::JsonObjectRef(JsonObjectRef&& other) noexcept : object_(other.object_) {
    other.object_ = nullptr;
}

JsonObjectRef& JsonObjectRef::operator=(JsonObjectRef&& other) noexcept {
    if (this != &other) {
        delete object_;
        object_ = other.object_;
        other.object_ = nullptr;
    }
    return *this;
}

// Gives the object up to the caller, who must delete it or pass it on. The holder is empty
// afterwards.
JsonObject* JsonObjectRef::release() {
    JsonObject* object = object_;
    object_ = nullptr;
    return object;
}

void JsonObjectRef::reset(JsonObject* adopted) {
    // Passing the object already held changes nothing; deleting it first would leave a dead
    // pointer in the holder.
    if (adopted != object_) {
        delete object_;
        object_ = adopted;
    }
}

// These setters always put a new node in place, unlike JsonObject::setInt, which changes an
// existing number. Pointers to the old member are dead after the call and the member moves to the
// end.
void JsonObjectRef::setInt(JsonKey key, int value) { setNode(key, new JsonNumber(value)); }
void JsonObjectRef::setBool(JsonKey key, bool value) { setNode(key, new JsonBoolean(value)); }
void JsonObjectRef::setString(JsonKey key, const String& value) { setNode(key, new JsonString(value)); }

void JsonObjectRef::setNode(JsonKey key, JsonNode* node) {
    if (object_ == nullptr) {
        reportError(String(texts::kMissingMember) + key.toString());
        // An empty holder still consumes a node that has no owner, since the setters above pass
        // fresh nodes and keep no pointer to them. A node that belongs to a tree is left to its
        // parent.
        if (node != nullptr && !node->hasOwner()) {
            delete node;
        }
        return;
    }
    object_->setNode(key, node);
}

// Reports a missing member as an error, also when the holder is empty, and returns null, so the
// caller still has to test the result. A member of the wrong kind is logged with its kind as well.
JsonObject* JsonObjectRef::getObjectRequired(JsonKey key) const {
    JsonObject* object = object_ != nullptr ? object_->getObject(key, true) : nullptr;
    if (object == nullptr) {
        reportError(String(texts::kMissingMember) + key.toString());
    }
    return object;
}

JsonArray* JsonObjectRef::getArrayRequired(JsonKey key) const {
    JsonArray* array = object_ != nullptr ? object_->getArray(key, true) : nullptr;
    if (array == nullptr) {
        reportError(String(texts::kMissingMember) + key.toString());
    }
    return array;
}

// After the error report a missing number reads as 0, which the caller cannot tell from a stored
// 0.
int JsonObjectRef::getIntRequired(JsonKey key) const {
    const JsonNumber* number = object_ != nullptr ? object_->getNumber(key, true) : nullptr;
    if (number == nullptr) {
        reportError(String(texts::kMissingMember) + key.toString());
        return 0;
    }
    return number->getInt();
}

int JsonObjectRef::getIntOr(JsonKey key, int def) const {
    return object_ != nullptr ? object_->getInt(key, def) : def;
}

// Deletes what the holder had and starts it on a new empty object. Returns the same holder, so a
// setter can follow directly.
JsonObjectRef& makeJsonObject(JsonObjectRef& holder) {
    holder.reset(new JsonObject());
    return holder;
}

void releaseJsonHolder(JsonObjectRef& holder) {
    holder.reset();
}

JsonPropertyBag::JsonPropertyBag() : object_(std::make_unique<JsonObject>()) {}

// A null argument is replaced by a new object, so object_ is set after either constructor and the
// methods below use it without a test.
JsonPropertyBag::JsonPropertyBag(JsonObject* adopted)
    : object_(adopted != nullptr ? adopted : new JsonObject()) {}

JsonPropertyBag::~JsonPropertyBag() = default;

bool JsonPropertyBag::has(JsonKey key) const { return object_->find(key) != nullptr; }
JsonNode* JsonPropertyBag::find(JsonKey key) const { return object_->find(key); }

bool JsonPropertyBag::isString(JsonKey key) const {
    const JsonNode* node = object_->find(key);
    return node != nullptr && node->isString();
}

int JsonPropertyBag::getIntOr(JsonKey key, int def) const { return object_->getInt(key, def); }
int64_t JsonPropertyBag::getInt64Or(JsonKey key, int64_t def) const { return object_->getInt64(key, def); }
float JsonPropertyBag::getFloatOr(JsonKey key, float def) const { return object_->getFloatOr(key, def); }

void JsonPropertyBag::setBool(JsonKey key, bool value) {
    // The key is copied before the delete because it may refer to the text of the member that is
    // about to go. The old value is dropped whatever its kind, and the new one is added at the
    // end.
    const String keyText = key.toString();
    object_->deleteMember(keyText);
    object_->add(keyText, new JsonBoolean(value));
}

void JsonPropertyBag::setInt64(JsonKey key, int64_t value) {
    const String keyText = key.toString();
    object_->deleteMember(keyText);
    object_->add(keyText, new JsonNumber(static_cast<long long>(value)));
}

void JsonPropertyBag::setString(JsonKey key, const String& value) {
    const String keyText = key.toString();
    object_->deleteMember(keyText);
    object_->add(keyText, new JsonString(value));
}

// True when the array under key holds value or the wildcard text, both compared without regard to
// case. Elements that are not strings, or have no value, are skipped silently; a missing array
// gives false.
bool arrayHasValueOrWildcard(const JsonObject& holder, JsonKey key, const String& value) {
    const JsonArray* array = holder.getArray(key, true);
    if (array == nullptr) {
        return false;
    }
    for (int i = 0; i < array->size(); ++i) {
        const JsonString* string = array->getString(i, false);
        if (string != nullptr && string->hasValue() &&
            (string->getValue()->equalsIgnoreCase(texts::kWildcard) || string->getValue()->equalsIgnoreCase(value))) {
            return true;
        }
    }
    return false;
}

// Passes the name first and then the text, so the sink can rely on knowing the name when the text
// arrives. A record without a value sends an empty text and not the word null.
void sendJsonText(const NamedJson& record, JsonTextSink& sink) {
    sink.takeName(record.name);
    StringBuilder text(128);
    if (record.value != nullptr) {
        record.value->writeTo(text);
    }
    sink.takeText(text.toString());
}

} // namespace ql
