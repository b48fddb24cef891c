/*
 * Reads records out of a parsed JSON tree by answering the field visits a record makes. The
 * current place is one container, currentObject_ or currentArray_, with elementIndex_ as the next
 * array element; entering a container saves that place on stack_ and leaving restores it, so a
 * begin that succeeds needs its end. Object members are found by name, array elements are taken in
 * turn. Bad values are mostly replaced by a default, while an unusable root or too deep nesting
 * sets failed_. References by id are resolved during the walk or held in refs_ until resolveRefs,
 * which therefore has to follow the walk.
 */
#include "reflection/JsonRecordReader.h"

#include <algorithm>

#include "core/ByteArray.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "json/JsonTexts.h"
#include "core/StringBuilder.h"
#include "core/Utf8.h"
#include "json/JsonNode.h"
#include "reflection/AssetIdRef.h"
#include "reflection/EasingCurve.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/RecordCodecTexts.h"

namespace ql {

namespace texts = record_texts;

namespace {

// A member the record may leave out: absent gives null without a report; one of another kind is reported.
template <typename T>
T* presentMember(const JsonObject& object, JsonKey key, T* (JsonObject::*get)(JsonKey, bool) const) {
    return object.has(key) ? (object.*get)(key, true) : nullptr;
}

const char* nameOrEmpty(const char* name) {
    return name != nullptr ? name : "";
}

// The value of a hex digit, -1 for any other character.

} // namespace

JsonRecordReader::JsonRecordReader(JsonNode* root, IdResolver* resolver)
    : resolver_(resolver != nullptr ? resolver : &getGlobalIdResolver()) {
    if (root == nullptr) {
        reportError(texts::kNoRoot, false);
        failed_ = true;
        return;
    }
    // The root becomes current without being pushed, so a balanced walk ends with stack_ empty. A
    // bare number or text has neither members nor elements to walk and is refused.
    if (root->isObject() || root->isArray()) {
        setCurrent(root, 0);
    } else {
        reportError(String::format(texts::kUnsupportedRoot, root->getType()).c_str(), false);
        failed_ = true;
    }
}

JsonRecordReader::~JsonRecordReader() {
    // Every begin has its end by the time the reader goes: an open container means a walk lost its place.
    if (!stack_.empty()) {
        reportError(String::format(texts::kUnbalancedAtEnd, static_cast<int>(stack_.size())).c_str(), false);
    }
}

// Drops the place, the queued references and the failure flag but keeps resolver_. No root is set
// again, so nothing is current afterwards. Call resolveRefs first if the queued targets are still
// wanted.
void JsonRecordReader::reset() {
    if (!stack_.empty()) {
        reportError(String::format(texts::kUnbalanced, static_cast<int>(stack_.size())).c_str(), false);
    }
    refs_.clear();
    stack_.clear();
    currentObject_ = nullptr;
    currentArray_ = nullptr;
    elementIndex_ = 0;
    failed_ = false;
}

// Sets failed_ as well as reporting. Problems the reader can bridge with a substitute value are
// only reported and leave the flag alone.
void JsonRecordReader::fail(const String& reason) {
    reportError(reason.c_str(), false);
    failed_ = true;
}

void JsonRecordReader::reportOnly(const String& reason) {
    reportError(reason.c_str(), false);
}

// --- navigation ---

void JsonRecordReader::setCurrent(JsonNode* node, int32_t index) {
    // Both pointers are cleared first so that at most one is ever set; the other methods tell an
    // object from an array by which one it is. A null node leaves both null.
    currentObject_ = nullptr;
    currentArray_ = nullptr;
    elementIndex_ = index;
    if (node == nullptr) {
        return;
    }
    if (node->isObject()) {
        currentObject_ = node->asObject();
    } else if (node->isArray()) {
        currentArray_ = node->asArray();
    } else {
        reportError(String::format(texts::kBadSavedContainer, node->getType()).c_str(), false);
    }
}

JsonNode* JsonRecordReader::member(const char* name) const {
    // Also null while an array is current, so callers cannot tell that case from an absent member.
    return currentObject_ != nullptr ? currentObject_->find(nameOrEmpty(name)) : nullptr;
}

JsonNode* JsonRecordReader::takeElement() {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
        return nullptr;
    }
    // Running past the end is silent and leaves the index where it is, so further calls keep
    // giving null, which the element readers turn into 0, false or an empty text.
    if (elementIndex_ >= currentArray_->size()) {
        return nullptr;
    }
    // The index moves on before anyone looks at the element. One of the wrong kind is thus passed
    // over, and entering element 0 saves index 1, so that leaving continues with element 1.
    return currentArray_->get(elementIndex_++);
}

bool JsonRecordReader::enter(JsonNode* node) {
    // Null is accepted so that callers can hand in the result of a lookup unchecked.
    if (node == nullptr) {
        return false;
    }
    // Checked before anything is pushed: after a refusal the place is unchanged and the caller
    // must not leave. The limit also bounds the recursion of nested visits.
    if (static_cast<int32_t>(stack_.size()) >= kMaxRecordDepth) {
        fail(String::format(texts::kTooDeep, kMaxRecordDepth));
        return false;
    }
    JsonNode* saved = currentObject_ != nullptr ? static_cast<JsonNode*>(currentObject_) : currentArray_;
    stack_.push_back(Saved{saved, elementIndex_});
    setCurrent(node, 0);
    return true;
}

bool JsonRecordReader::enterMember(const char* name) {
    if (currentObject_ != nullptr) {
        return enter(presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getObject));
    }
    if (currentArray_ != nullptr) {
        // Inside an array the name plays no part and the next element stands for the member. It is
        // used up even when it is not an object, and the answer is then false.
        JsonNode* element = takeElement();
        return enter(element != nullptr && element->isObject() ? element : nullptr);
    }
    reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
    return false;
}

bool JsonRecordReader::enterArrayMember(const char* name) {
    JsonNode* node = nullptr;
    if (currentObject_ != nullptr) {
        node = presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getArray);
    } else if (currentArray_ != nullptr) {
        node = takeElement();
    } else {
        reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
        return false;
    }
    // Callers that get true can count on at least one element; those that get false have nothing
    // to leave. Inside an array the element has been used up in both cases.
    if (node == nullptr || !node->isArray() || node->asArray()->isEmpty()) {
        return false; // an empty array counts as absent
    }
    return enter(node);
}

bool JsonRecordReader::enterNextElementObject() {
    JsonNode* element = takeElement();
    return enter(element != nullptr && element->isObject() ? element : nullptr);
}

void JsonRecordReader::leave() {
    if (stack_.empty()) {
        reportError(texts::kNoContainerToLeave, false);
        return;
    }
    const Saved saved = stack_.back();
    stack_.pop_back();
    setCurrent(saved.container, saved.index);
}

// The wrong kind of container is reported but still left, so that one mismatched end does not keep
// the outer levels from being restored. leaveArray does the same.
void JsonRecordReader::leaveObject() {
    if (currentObject_ == nullptr) {
        reportError(String::format(texts::kNoCurrentObject, "").c_str(), false);
    }
    leave();
}

void JsonRecordReader::leaveArray() {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
    }
    leave();
}

int32_t JsonRecordReader::memberCount() const {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
        return 0;
    }
    return currentArray_->size();
}

int32_t JsonRecordReader::nextElementInt() {
    const JsonNode* element = takeElement();
    // An element that yields no number still uses its slot and reads as 0, so later values keep
    // their positions: an array of 1, an object and 3 reads as 1, 0, 3.
    const JsonNumber* number = element != nullptr ? element->asNumber(true) : nullptr;
    return number != nullptr ? number->getInt() : 0;
}

int64_t JsonRecordReader::nextElementInt64() {
    const JsonNode* element = takeElement();
    const JsonNumber* number = element != nullptr ? element->asNumber(true) : nullptr;
    return number != nullptr ? number->getInt64() : 0;
}

float JsonRecordReader::nextElementFloat() {
    const JsonNode* element = takeElement();
    const JsonNumber* number = element != nullptr ? element->asNumber(true) : nullptr;
    return number != nullptr ? number->getFloat() : 0.0f;
}

String JsonRecordReader::nextElementString() {
    const JsonNode* element = takeElement();
    const JsonString* text = element != nullptr ? element->asString(true) : nullptr;
    return text != nullptr ? text->text() : String();
}

void JsonRecordReader::readIntArrayElement(Array<int32_t>& target) {
    JsonNode* element = takeElement();
    // enter is tried last, so the leaveArray below runs only for an array that was really entered.
    // Everything else gives an empty target, with the outer index already past the element.
    if (element == nullptr || !element->isArray() || element->asArray()->isEmpty() || !enter(element)) {
        emptyArray(target);
        return;
    }
    const int32_t count = memberCount();
    emptyArray(target);
    target.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        target.add(nextElementInt());
    }
    leaveArray();
}

// --- objects ---

bool JsonRecordReader::beginObject(const char* name, const TypeDescriptor*) {
    return enterMember(name);
}

bool JsonRecordReader::beginOptionalObject(const char* name, bool) {
    if (currentObject_ != nullptr) {
        // Looks at the member before entering, so that an absent one and a JSON null both mean no
        // object, and the caller then has nothing to end.
        const JsonNode* node = member(name);
        if (node == nullptr || node->isNull()) {
            return false;
        }
        return enterMember(name);
    }
    if (currentArray_ != nullptr && elementIndex_ < currentArray_->size() && currentArray_->isNullAt(elementIndex_)) {
        // The null stands for this element and must be stepped over, or the next call would meet
        // it again. With a null followed by an object, the first call gives false and the second
        // enters the object.
        ++elementIndex_;
        return false;
    }
    return enterMember(name);
}

void JsonRecordReader::endObject() {
    leaveObject();
}

// --- values ---

int32_t JsonRecordReader::visitInt(int32_t value, const char* name, int32_t defaultValue) {
    // Where keepsAbsent says so, the old value is handed back. Otherwise defaultValue stands in
    // for an absent member, for one that yields no number, and for any call made while no object
    // is current. The other scalar visits follow the same order.
    if (keepsAbsent(name)) {
        return value;
    }
    const JsonNumber* number = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getNumber) : nullptr;
    return number != nullptr ? number->getInt() : defaultValue;
}

bool JsonRecordReader::visitBool(bool value, const char* name, bool defaultValue) {
    if (keepsAbsent(name)) {
        return value;
    }
    const JsonBoolean* flag = currentObject_ != nullptr ? currentObject_->getBool(nameOrEmpty(name), true) : nullptr;
    return flag != nullptr ? flag->getValue() : defaultValue;
}

int64_t JsonRecordReader::visitInt64(int64_t value, const char* name, int64_t defaultValue) {
    if (keepsAbsent(name)) {
        return value;
    }
    const JsonNumber* number = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getNumber) : nullptr;
    return number != nullptr ? number->getInt64() : defaultValue;
}

float JsonRecordReader::visitFloat(float value, const char* name, float defaultValue) {
    if (keepsAbsent(name)) {
        return value;
    }
    const JsonNumber* number = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getNumber) : nullptr;
    return number != nullptr ? number->getFloat() : defaultValue;
}

String JsonRecordReader::visitString(const String& value, const char* name, const String& defaultValue) {
    if (keepsAbsent(name)) {
        return value;
    }
    const JsonString* text = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getString) : nullptr;
    return text != nullptr ? text->text() : defaultValue;
}

String* JsonRecordReader::visitOptionalString(String* value, const char* name) {
    if (keepsAbsent(name)) {
        return value;
    }
    // The old string is gone from here on, so the caller must store the result over the pointer it
    // passed in. A JSON string without a value gives null, just as an absent member does.
    delete value;
    const JsonString* text = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getString) : nullptr;
    return text != nullptr && text->hasValue() ? new String(text->text()) : nullptr;
}

void JsonRecordReader::visitBytes(ByteArray& value, const char* name) {
    if (keepsAbsent(name)) {
        return;
    }
    // Emptied first, so that an absent member or a text shorter than two characters leaves no old
    // bytes behind.
    value.copyFrom(nullptr, 0);
    const JsonString* text = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getString) : nullptr;
    if (text == nullptr) {
        return;
    }
    const String& hex = text->text();
    const int32_t length = hex.length() / 2; // an odd last digit is ignored
    if (length == 0) {
        return;
    }
    char* bytes = new char[static_cast<size_t>(length)];
    const char* digits = hex.c_str();
    bool clean = true;
    // Two digits make one byte, the high one first: 12307 has length 2 and gives the bytes 18 and
    // 48. A bad digit counts as 0 and is only noted here, which gives one report for the whole
    // member instead of one for each digit.
    for (int32_t i = 0; i < length; ++i) {
        // The cast keeps characters above 127 from arriving as negative numbers where char is
        // signed.
        int high = parseHexDigit(static_cast<unsigned char>(digits[2 * i]));
        int low = parseHexDigit(static_cast<unsigned char>(digits[2 * i + 1]));
        if (high < 0 || low < 0) {
            clean = false;
            high = high < 0 ? 0 : high;
            low = low < 0 ? 0 : low;
        }
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    // The array changes hands here, so it is not deleted in this method.
    value.adopt(bytes, length);
    if (!clean) {
        reportOnly(String::format(texts::kBadHexDigit, nameOrEmpty(name)));
    }
}

void JsonRecordReader::visitStringBuilder(StringBuilder& value, const char* name) {
    if (keepsAbsent(name)) {
        return;
    }
    const JsonString* text = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getString) : nullptr;
    value.clear();
    if (text != nullptr) {
        value.append(text->text());
    }
}

JsonNode* JsonRecordReader::visitJson(JsonNode* value, const char* name) {
    if (keepsAbsent(name)) {
        return value;
    }
    // The old tree is deleted, and the result is a clone that belongs to the caller and does not
    // depend on the document being read. The caller must replace its pointer with it, null
    // included.
    delete value;
    const JsonNode* node = member(name);
    return node != nullptr ? node->clone() : nullptr;
}

// The id word is the member under the name; an absent member leaves the value as it is. The high word
// goes under the name with a suffix and only when it is not 0.
void JsonRecordReader::visitLongId(LongId& value, const char* name) {
    if (keepsAbsent(name) || currentObject_ == nullptr) {
        return;
    }
    const JsonNumber* low = presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getNumber);
    if (low == nullptr) {
        return;
    }
    value.low = low->getInt();
    const String highName = String(nameOrEmpty(name)) + String(json_texts::kLongIdHighSuffix);
    const JsonNumber* high = presentMember(*currentObject_, highName.c_str(), &JsonObject::getNumber);
    // Once the low word was read, a missing high word has to become 0; otherwise an old high word
    // would be joined to a new low one.
    value.high = high != nullptr ? high->getInt() : 0;
}

void JsonRecordReader::visitIntArray(Array<int32_t>& values, const char* name) {
    if (keepsAbsent(name)) {
        return;
    }
    // An absent, empty or wrong-kind member empties the array, as there is no default to take.
    // This goes past beginArray because plain numbers hold no references that refs_ would need to
    // follow.
    if (!enterArrayMember(name)) {
        emptyArray(values);
        return;
    }
    const int32_t count = memberCount();
    emptyArray(values);
    values.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        values.add(nextElementInt());
    }
    leaveArray();
}

// Serves both 64-bit array visits, since ids and plain numbers are stored alike. No id is checked
// or looked up here; visitIdRefArray does that on top.
void JsonRecordReader::readIdArray(Array<int64_t>& values, const char* name) {
    if (keepsAbsent(name)) {
        return;
    }
    if (!enterArrayMember(name)) {
        emptyArray(values);
        return;
    }
    const int32_t count = memberCount();
    emptyArray(values);
    values.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        values.add(nextElementInt64());
    }
    leaveArray();
}

void JsonRecordReader::visitInt64Array(Array<int64_t>& values, const char* name) {
    readIdArray(values, name);
}

void JsonRecordReader::visitIdArray(Array<int64_t>& ids, const char* name) {
    readIdArray(ids, name);
}

void JsonRecordReader::visitStringMap(StringMap& values, const char* name) {
    if (keepsAbsent(name)) {
        return;
    }
    // The map is cleared whether or not the object was entered, so an absent member gives an empty
    // map rather than the old entries.
    const bool entered = enterMember(name);
    values.clear();
    if (!entered) {
        return;
    }
    const JsonObject* object = currentObject_;
    for (int32_t i = 0; i < object->size(); ++i) {
        const JsonNode* child = object->childAt(i);
        const JsonString* text = child != nullptr ? child->asString(true) : nullptr;
        // A child that yields no text keeps its key with an empty string. Should a key come twice,
        // the later value wins.
        values.insert_or_assign(object->keyAt(i), text != nullptr ? text->text() : String());
    }
    leaveObject();
}

void JsonRecordReader::visitFixedBytes(uint8_t* values, int32_t count, const char* name, uint8_t fill) {
    if (keepsAbsent(name)) {
        return;
    }
    int32_t read = 0;
    if (enterArrayMember(name)) {
        const int32_t available = memberCount();
        if (available != count) {
            reportError(String::format(texts::kFixedCountMismatch, nameOrEmpty(name), available, count).c_str(), false);
        }
        // The smaller count keeps the loop inside both the array and the caller's buffer. With
        // count 4 and fill 9, an array of 1 and 2 gives 1, 2, 0, 0, while an absent one gives 9
        // four times.
        read = std::min(available, count);
        for (int32_t i = 0; i < read; ++i) {
            // Only the low eight bits are kept: 300 is stored as 44 and -1 as 255.
            values[i] = static_cast<uint8_t>(nextElementInt() & 0xFF);
        }
        leaveArray();
        if (available > 0) {
            fill = 0; // as for ints: elements missing from a short array read as 0
        }
    }
    for (int32_t i = read; i < count; ++i) {
        values[i] = fill;
    }
}

void JsonRecordReader::visitFixedInts(int32_t* values, int32_t count, const char* name, int32_t fill) {
    if (keepsAbsent(name)) {
        return;
    }
    int32_t read = 0;
    if (enterArrayMember(name)) {
        const int32_t available = memberCount();
        if (available != count) {
            reportError(String::format(texts::kFixedCountMismatch, nameOrEmpty(name), available, count).c_str(), false);
        }
        // The buffer must have room for count values. For count 3, an array of five is reported,
        // its first three values are stored and the other two are skipped when the array is left.
        read = std::min(available, count);
        for (int32_t i = 0; i < read; ++i) {
            values[i] = nextElementInt();
        }
        leaveArray();
        if (available > 0) {
            fill = 0; // elements missing from a short array read as 0; only an absent or empty one gives the default
        }
    }
    // Starts where reading stopped, so it fills the whole buffer when no array was entered and
    // does nothing when the array was long enough.
    for (int32_t i = read; i < count; ++i) {
        values[i] = fill;
    }
}

void JsonRecordReader::visitFixedInt64s(int64_t* values, int32_t count, const char* name, int64_t fill) {
    if (keepsAbsent(name)) {
        return;
    }
    int32_t read = 0;
    if (enterArrayMember(name)) {
        const int32_t available = memberCount();
        if (available != count) {
            reportError(String::format(texts::kFixedCountMismatch, nameOrEmpty(name), available, count).c_str(), false);
        }
        read = std::min(available, count);
        for (int32_t i = 0; i < read; ++i) {
            // Read as 64 bits, so values outside the 32-bit range stay whole.
            values[i] = nextElementInt64();
        }
        leaveArray();
        if (available > 0) {
            fill = 0; // as for ints: elements missing from a short array read as 0
        }
    }
    for (int32_t i = read; i < count; ++i) {
        values[i] = fill;
    }
}

GameData* JsonRecordReader::resolveRow(int64_t id, const char* name, int32_t expectedKind) {
    if (id == 0) {
        return nullptr;
    }
    // The row is looked up at once; one of another kind is reported and still handed back.
    GameData* row = resolver_->lookupRow(id);
    // The kind is compared only for a row that was found. An id without a row gives null and no
    // report from here.
    if (row != nullptr && !rowIdHasKind(id, expectedKind)) {
        reportOnly(String::format(texts::kReadIdKindMismatch, static_cast<long long>(id), nameOrEmpty(name),
                            static_cast<long long>(rowIdKind(id)), expectedKind));
    }
    return row;
}

GameData* JsonRecordReader::visitDataRow(GameData* row, const char* name, int32_t expectedKind) {
    if (keepsAbsent(name)) {
        return row;
    }
    const JsonNumber* number = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getNumber) : nullptr;
    // An absent member becomes id 0 and so a null row; the old row is not kept at this point.
    return resolveRow(number != nullptr ? number->getInt64() : 0, name, expectedKind);
}

void JsonRecordReader::visitEasingCurve(EasingCurve& curve, const char* name) {
    // An absent member leaves the curve as it is, whatever keepsAbsent would say, because no
    // default exists for it.
    if (const JsonNode* node = member(name)) {
        curve.fromJson(*node);
    }
}

void JsonRecordReader::visitVectorEasingCurve(VectorEasingCurve& curve, const char* name) {
    if (const JsonNode* node = member(name)) {
        curve.fromJson(*node);
    }
}

void JsonRecordReader::readAssetElement(AssetIdRef& ref, JsonNode* element) {
    // An element may be an object, whose members the base class walks while it is current, or a
    // plain text. Anything else, the end of the array included, clears the reference. If enter
    // refuses the object for its depth, the reference stays as it was.
    if (element != nullptr && element->isObject()) {
        if (enter(element)) {
            FieldVisitor::visitAssetIdRefElement(ref);
            leave();
        }
    } else if (element != nullptr && element->isString()) {
        setAssetRefFromText(ref, element->asString()->text());
    } else {
        ref.clear();
    }
}

void JsonRecordReader::visitAssetIdRef(AssetIdRef& ref, const char* name) {
    if (keepsAbsent(name)) {
        return;
    }
    const JsonNode* node = member(name);
    if (node != nullptr && node->isObject()) {
        // The member has not been entered yet, so the base class gets the name and does the walk
        // itself.
        FieldVisitor::visitAssetIdRef(ref, name);
    } else if (node != nullptr && node->isString()) {
        setAssetRefFromText(ref, node->asString()->text());
    } else {
        ref.clear();
    }
}

void JsonRecordReader::visitAssetIdRefElement(AssetIdRef& ref) {
    if (currentObject_ != nullptr) {
        FieldVisitor::visitAssetIdRefElement(ref); // the members of an object already entered
        return;
    }
    readAssetElement(ref, takeElement());
}

void JsonRecordReader::visitAssetIdRefArray(AssetIdRefList& list, const char* name) {
    const int32_t count = beginArray(list.count(), name);
    // beginArray answers either -1 or at least 1, and on -1 nothing was entered, so this path must
    // not call endArray.
    if (count < 1) {
        list.resize(0);
        return;
    }
    list.resize(count);
    for (AssetIdRef& ref : list.items) {
        readAssetElement(ref, takeElement());
        // Owner and tag come from the list and not from the JSON. They are set after the read, so
        // they hold whichever form the element had.
        ref.owner = list.owner;
        ref.tag = list.tag;
    }
    endArray();
}

// --- arrays and elements ---

int32_t JsonRecordReader::beginArray(int32_t current, const char* name) {
    if (!enterArrayMember(name)) {
        return -1;
    }
    const int32_t count = memberCount();
    // refs_ learns the length found and the length the caller has now; queueId later asks it
    // whether the records inside may move. It is told only after the array was entered, so
    // endArray can close both together.
    refs_.enterArray(count, current);
    return count;
}

void JsonRecordReader::endArray() {
    refs_.leaveArray();
    leaveArray();
}

bool JsonRecordReader::beginFixedArray(int32_t count, const char* name) {
    // For count 3, an array of four is entered and gives true, an array of two is entered and
    // closed again, and an absent one gives -1. Only true calls for endFixedArray.
    const int32_t found = beginArray(count, name);
    if (found >= count) {
        return true;
    }
    if (found >= 1) {
        endArray(); // too short: entered, but the caller takes the default and ends nothing
    }
    return false;
}

void JsonRecordReader::endFixedArray() {
    endArray();
}

bool JsonRecordReader::beginElementObject() {
    return enterNextElementObject();
}

bool JsonRecordReader::beginOptionalElementObject() {
    if (currentArray_ != nullptr && elementIndex_ < currentArray_->size() && currentArray_->isNullAt(elementIndex_)) {
        ++elementIndex_;
        return false;
    }
    return enterNextElementObject();
}

int32_t JsonRecordReader::visitIntElement(int32_t) {
    return nextElementInt();
}

bool JsonRecordReader::visitBoolElement(bool) {
    const JsonNode* element = takeElement();
    const JsonBoolean* flag = element != nullptr ? element->asBoolean(true) : nullptr;
    // A missing element or one that yields no boolean reads as false. Like the other plain element
    // visits, this one never falls back on the value passed in.
    return flag != nullptr && flag->getValue();
}

int64_t JsonRecordReader::visitInt64Element(int64_t) {
    return nextElementInt64();
}

float JsonRecordReader::visitFloatElement(float) {
    return nextElementFloat();
}

String JsonRecordReader::visitStringElement(const String&) {
    return nextElementString();
}

GameData* JsonRecordReader::visitDataRowElement(GameData*, int32_t expectedKind) {
    // An element has no name, so null is passed on and a report shows an empty one.
    return resolveRow(nextElementInt64(), nullptr, expectedKind);
}

void JsonRecordReader::queueId(IdRef& ref, int64_t id, const char* name, int32_t kind) {
    // Also clears the old target, so an id of 0 leaves an empty reference with nothing to queue.
    // The kind is compared only for ids above 0.
    ref.setId(id);
    if (!ref.isValid()) {
        return;
    }
    // An id of another kind is reported; the holder keeps it and is queued like any other.
    if (id > 0 && !idHasKind(id, kind)) {
        reportOnly(String::format(texts::kReadIdKindMismatch, static_cast<long long>(id), nameOrEmpty(name),
                            static_cast<long long>(idKind(id)), kind));
    }
    // refs_ is given the address of the reference, which must therefore stay valid until
    // resolveRefs. In a growing array it may not, so the object is looked up at once; if it is not
    // known yet, the target stays null and nothing is queued for a second try.
    if (refs_.inGrowingArray()) {
        ref.resolve(*resolver_); // the record may move before resolveRefs
    } else {
        refs_.addRef(&ref);
    }
}

void JsonRecordReader::visitIdRefElement(IdRef& ref, int32_t kind) {
    queueId(ref, nextElementInt64(), nullptr, kind);
}

void JsonRecordReader::visitIdRef(IdRef& ref, const char* name, int32_t kind) {
    if (keepsAbsent(name)) {
        return;
    }
    const JsonNumber* number = currentObject_ != nullptr ? presentMember(*currentObject_, nameOrEmpty(name), &JsonObject::getNumber) : nullptr;
    // An absent member goes in as 0 and so empties the reference instead of leaving the old id.
    queueId(ref, number != nullptr ? number->getInt64() : 0, name, kind);
}

PolymorphicObject* JsonRecordReader::visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
        return value;
    }
    // Past the end the caller keeps the object it has, whereas a JSON null below deletes it.
    if (elementIndex_ >= currentArray_->size()) {
        return value;
    }
    if (currentArray_->isNullAt(elementIndex_)) {
        ++elementIndex_;
        delete value;
        return nullptr;
    }
    if (!enterNextElementObject()) {
        return value; // not an object (passed over), or nested too deep
    }
    // With -1 the element names its own type; any other typeId is used as given, without looking
    // at the member. An absent member counts as 0, for which the factory is never asked.
    const int32_t id = typeId == -1 ? currentObject_->getInt(texts::kTypeIdKey, 0) : typeId;
    PolymorphicObject* object = value;
    // An object of the wanted type is read in place and keeps its address. One of another type is
    // deleted, so the caller has to store the returned pointer in every case.
    if (object == nullptr || object->getTypeId() != id) {
        delete object;
        object = nullptr;
        // The type id is outside input: look before asking the factory, which reports unknown ids.
        if (id != 0 && ObjectFactory::getInstance().contains(id)) {
            object = createObjectByTypeId(id);
        }
        if (object == nullptr) {
            reportOnly(String::format(texts::kUnknownTypeId, id));
            // The element was already entered. Without leaving it, the visits that follow would
            // look inside it instead of at the next element.
            leave();
            return nullptr;
        }
    }
    // The object reads its fields back through this reader, with the element as current object. It
    // must end all it begins, since leaveObject goes up by just one level.
    object->visit(*this);
    leaveObject();
    return object;
}

void JsonRecordReader::resolveRefs(IdResolver& resolver) {
    // Uses the resolver passed in, which need not be the one the walk used for immediate lookups.
    // The queued holders must still exist at the addresses they had then.
    refs_.resolve(resolver);
}

void JsonRecordReader::visitIdRefArray(Array<int64_t>& ids, Array<void*>& targets, const char* name, int32_t kind) {
    if (keepsAbsent(name)) {
        return;
    }
    visitIdArray(ids, name);
    for (const int64_t id : ids) { // an id of another kind is reported and kept, with its target
        if (!idHasKind(id, kind)) {
            reportOnly(String::format(texts::kReadIdKindMismatch, static_cast<long long>(id), nameOrEmpty(name),
                                static_cast<long long>(idKind(id)), kind));
        }
    }
    // Gives targets one entry for each id, which the loop below relies on when it writes by index,
    // and drops the old pointers.
    clearTargets(targets, ids.count());
    if (ids.isEmpty()) {
        return;
    }
    if (refs_.inGrowingArray()) {
        for (int32_t i = 0; i < ids.count(); ++i) { // the record may move before resolveRefs
            targets[i] = ids[i] != 0 ? resolver_->lookup(ids[i]) : nullptr;
        }
    } else {
        // Both arrays are queued by address, so neither may move or go away before resolveRefs.
        refs_.addIdArray(&ids, &targets);
    }
}

} // namespace ql
