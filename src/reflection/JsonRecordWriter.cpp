/*
 * Turns a walk over a record's fields into JSON nodes by tracking one current container, an object
 * or an array, and a stack of the ones around it. Named values go through the writeMember
 * overloads, which compare with the default and hand the node to addMember or writeDefault;
 * elements go to addElement without such a comparison. Each begin that enters a container needs
 * its matching end, since endContainer pops whatever is on top. The tree takes ownership of the
 * nodes added, and a node that finds no place is deleted. The curve functions at the end work
 * apart from the writer: they classify a curve and add its most compact form to an object they are
 * given.
 */
#include "reflection/JsonRecordWriter.h"

#include <bit>
#include <cmath>
#include <string>

#include "core/ByteArray.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonTexts.h"
#include "reflection/AssetIdRef.h"
#include "reflection/EasingCurve.h"
#include "reflection/IdRef.h"
#include "reflection/PolymorphicObject.h"
#include "reflection/RecordCodec.h"
#include "reflection/RecordCodecTexts.h"

namespace ql {

namespace texts = record_texts;

namespace {

const char* nameOrEmpty(const char* name) {
    return name != nullptr ? name : "";
}

// Compares bit patterns, not numbers: -0.0 against a default of 0.0 counts as different and is
// written, while a NaN equals a default NaN with the same bits and can be left out. With == both
// cases would turn round.
bool sameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}


} // namespace

// After a report no container is current, so the writer can still be called: later members and
// elements are reported and dropped.
JsonRecordWriter::JsonRecordWriter(JsonNode* root, IdResolver* resolver)
    : root_(root), resolver_(resolver != nullptr ? resolver : &getGlobalIdResolver()) {
    if (root == nullptr) {
        reportError(texts::kNoRoot, false);
        return;
    }
    if (root->isObject()) {
        currentObject_ = root->asObject();
    } else if (root->isArray()) {
        currentArray_ = root->asArray();
    } else {
        reportError(String::format(texts::kUnsupportedRoot, root->getType()).c_str(), false);
    }
}

JsonRecordWriter::~JsonRecordWriter() = default;

// The mode falls back to 0 as well, so a caller that wants another one must set it again.
// Containers held in detached_ are freed here, after the current pointers that may point into them
// are cleared; the resolver stays.
void JsonRecordWriter::reset() {
    if (!stack_.empty()) {
        reportError(String::format(texts::kUnbalanced, static_cast<int>(stack_.size())).c_str(), false);
    }
    mode_ = 0;
    stack_.clear();
    currentObject_ = nullptr;
    currentArray_ = nullptr;
    root_ = nullptr;
    counter_ = 0;
    detached_.clear();
}

// --- building blocks ---

void JsonRecordWriter::setCurrent(JsonNode* node) {
    // Clearing both first keeps the rule that at most one of the two pointers is set. A null node
    // then simply means that no container is current, which is the state restored when a detached
    // outermost container is left.
    currentObject_ = nullptr;
    currentArray_ = nullptr;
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

// Takes ownership of the node in each branch. With an array current the name is ignored. With
// nothing current the node is still entered, so the fields that follow have a place to go and the
// matching end finds its stack entry.
void JsonRecordWriter::enterContainer(const char* name, JsonNode* node) {
    // Taken before setCurrent replaces the pointers. The cast gives both branches the common type
    // JsonNode*.
    JsonNode* saved = currentObject_ != nullptr ? static_cast<JsonNode*>(currentObject_) : currentArray_;
    if (currentObject_ != nullptr) {
        currentObject_->add(nameOrEmpty(name), node);
    } else if (currentArray_ != nullptr) {
        currentArray_->add(node);
        // Counted before the push, so the saved counter already includes the new element: entering
        // the second element moves it from 1 to 2, saves 2, starts the child at 0, and
        // endContainer brings back 2.
        ++counter_;
    } else {
        reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
        detached_.emplace_back(node);
    }
    stack_.push_back(Saved{saved, counter_});
    counter_ = 0;
    setCurrent(node);
}

void JsonRecordWriter::beginMemberObject(const char* name) {
    enterContainer(name, new JsonObject());
}

void JsonRecordWriter::beginMemberArray(const char* name, int32_t count) {
    // The count only sizes the array, which starts without elements; 0 or a negative count is
    // passed as 1.
    enterContainer(name, new JsonArray(count > 0 ? count : 1));
}

// Does not check which kind of container it leaves; endObject and endArray do that first. On an
// empty stack the current container stays as it is, so the root cannot be left by one end too
// many.
void JsonRecordWriter::endContainer() {
    if (stack_.empty()) {
        reportError(texts::kNoContainerToLeave, false);
        return;
    }
    // Copied, because a reference into the stack would dangle after pop_back.
    const Saved saved = stack_.back();
    stack_.pop_back();
    counter_ = saved.counter;
    setCurrent(saved.container);
}

// The node must come from new and belongs to this call from here on: it ends up in the object or
// is deleted, so the caller must not touch it after a report.
void JsonRecordWriter::addMember(const char* name, JsonNode* node) {
    if (currentObject_ == nullptr) {
        reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
        delete node;
        return;
    }
    currentObject_->add(nameOrEmpty(name), node);
}

void JsonRecordWriter::addElement(JsonNode* node) {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
        delete node;
        return;
    }
    currentArray_->add(node);
    ++counter_;
}

void JsonRecordWriter::writeDefault(const char* name, JsonNode* node) {
    if (mode_ == 1) {
        // The formatted String is a temporary that lives until the end of this statement, long
        // enough for addMember to use its characters.
        addMember(String::format(texts::kDefaultNameFormat, nameOrEmpty(name)).c_str(), node);
    } else if (mode_ == 2) {
        addMember(name, node);
    } else {
        delete node;
    }
}

// The pattern of all the overloads: a value of 5 with default 5 gives nothing in mode 0, a member
// under the decorated name in mode 1 and a plain member in mode 2. Testing the mode here avoids
// building a node that writeDefault would only delete.
void JsonRecordWriter::writeMember(const char* name, int32_t value, int32_t defaultValue) {
    if (value != defaultValue) {
        addMember(name, new JsonNumber(value));
    } else if (mode_ != 0) {
        writeDefault(name, new JsonNumber(value));
    }
}

void JsonRecordWriter::writeMember(const char* name, bool value, bool defaultValue) {
    if (value != defaultValue) {
        addMember(name, new JsonBoolean(value));
    } else if (mode_ != 0) {
        writeDefault(name, new JsonBoolean(value));
    }
}

void JsonRecordWriter::writeMember(const char* name, int64_t value, int64_t defaultValue) {
    if (value != defaultValue) {
        // int64_t is long on some platforms and long long on others; the cast fixes the type that
        // JsonNumber is built from.
        addMember(name, new JsonNumber(static_cast<long long>(value)));
    } else if (mode_ != 0) {
        writeDefault(name, new JsonNumber(static_cast<long long>(value)));
    }
}

void JsonRecordWriter::writeMember(const char* name, float value, float defaultValue) {
    if (!sameFloat(value, defaultValue)) {
        addMember(name, new JsonNumber(value));
    } else if (mode_ != 0) {
        writeDefault(name, new JsonNumber(value));
    }
}

void JsonRecordWriter::writeMember(const char* name, const String& value, const String& defaultValue) {
    if (!(value == defaultValue)) {
        addMember(name, new JsonString(value));
    } else if (mode_ != 0) {
        writeDefault(name, new JsonString(value));
    }
}

// Gives 0 both for a null row and, after a report, for a row the resolver has no id for, so the
// two look the same in the output.
int64_t JsonRecordWriter::rowId(GameData* row, const char* name) {
    if (row == nullptr) {
        return 0;
    }
    const int64_t id = resolver_->idOfRow(row);
    if (id == 0) {
        reportError(String::format(texts::kRowWithoutId, nameOrEmpty(name)).c_str(), false);
    }
    return id;
}

// --- objects ---

bool JsonRecordWriter::beginObject(const char* name, const TypeDescriptor*) {
    beginMemberObject(name);
    return true;
}

// When it answers false nothing was entered, so the caller must not call endObject.
bool JsonRecordWriter::beginOptionalObject(const char* name, bool present) {
    if (present) {
        beginMemberObject(name);
    } else {
        writeDefault(name, new JsonNull());
    }
    return present;
}

// Leaves the container even after the report, so the stack keeps in step with the caller's begins
// and ends.
void JsonRecordWriter::endObject() {
    if (currentObject_ == nullptr) {
        reportError(String::format(texts::kNoCurrentObject, "").c_str(), false);
    }
    endContainer();
}

// --- values ---

int32_t JsonRecordWriter::visitInt(int32_t value, const char* name, int32_t defaultValue) {
    // The value is returned unchanged, here and in the other visits that return one, so a walk
    // that stores the result back into the field leaves the record as it was.
    writeMember(name, value, defaultValue);
    return value;
}

bool JsonRecordWriter::visitBool(bool value, const char* name, bool defaultValue) {
    writeMember(name, value, defaultValue);
    return value;
}

int64_t JsonRecordWriter::visitInt64(int64_t value, const char* name, int64_t defaultValue) {
    writeMember(name, value, defaultValue);
    return value;
}

float JsonRecordWriter::visitFloat(float value, const char* name, float defaultValue) {
    writeMember(name, value, defaultValue);
    return value;
}

String JsonRecordWriter::visitString(const String& value, const char* name, const String& defaultValue) {
    writeMember(name, value, defaultValue);
    return value;
}

// A null string leaves no member in any mode, while an empty one is written even in mode 0; this
// keeps the two apart, which visitString has no need to do.
String* JsonRecordWriter::visitOptionalString(String* value, const char* name) {
    if (value != nullptr) {
        addMember(name, new JsonString(*value));
    }
    return value;
}

void JsonRecordWriter::visitBytes(ByteArray& value, const char* name) {
    const int32_t length = value.length();
    if (length <= 0 || value.data() == nullptr) {
        writeDefault(name, new JsonString(String()));
        return;
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string hex(static_cast<size_t>(length) * 2, '0');
    // Read as unsigned so that the shift gives 0 to 15: the byte 0xA7 gives 'A' and '7'. A signed
    // byte from 0x80 up would shift to a negative index into kHexDigits.
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    for (int32_t i = 0; i < length; ++i) {
        hex[2 * static_cast<size_t>(i)] = kHexDigits[bytes[i] >> 4];
        hex[2 * static_cast<size_t>(i) + 1] = kHexDigits[bytes[i] & 0x0F];
    }
    addMember(name, new JsonString(String::fromBytes(hex.data(), static_cast<int>(hex.size()), -1)));
}

void JsonRecordWriter::visitStringBuilder(StringBuilder& value, const char* name) {
    writeMember(name, value.toString(), String());
}

JsonNode* JsonRecordWriter::visitJson(JsonNode* value, const char* name) {
    if (currentObject_ == nullptr) {
        reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
        return value;
    }
    if (value != nullptr) {
        // A copy goes into the tree because the tree owns its nodes; adding the value itself would
        // give it a second owner beside the record.
        addMember(name, value->clone());
    } else {
        writeDefault(name, new JsonNull());
    }
    return value;
}

// In mode 0, low 7 and high 0 give one member, 7; low 7 and high 2 give two; low 0 and high 2 give
// only the suffixed one. A high word of 0 is left out in modes 1 and 2 too.
void JsonRecordWriter::visitLongId(LongId& value, const char* name) {
    writeMember(name, value.low, 0);
    if (value.high != 0) {
        const String highName = String(nameOrEmpty(name)) + String(json_texts::kLongIdHighSuffix);
        addMember(highName.c_str(), new JsonNumber(value.high));
    }
}

void JsonRecordWriter::visitIntArray(Array<int32_t>& values, const char* name) {
    if (values.isEmpty()) {
        writeDefault(name, new JsonArray(1));
        return;
    }
    beginMemberArray(name, values.count());
    for (const int32_t value : values) {
        addElement(new JsonNumber(value));
    }
    endContainer();
}

void JsonRecordWriter::visitInt64Array(Array<int64_t>& values, const char* name) {
    if (values.isEmpty()) {
        writeDefault(name, new JsonArray(1));
        return;
    }
    beginMemberArray(name, values.count());
    for (const int64_t value : values) {
        addElement(new JsonNumber(static_cast<long long>(value)));
    }
    endContainer();
}

void JsonRecordWriter::visitIdArray(Array<int64_t>& ids, const char* name) {
    visitInt64Array(ids, name);
}

void JsonRecordWriter::visitStringMap(StringMap& values, const char* name) {
    if (values.empty()) {
        writeDefault(name, new JsonObject());
        return;
    }
    Array<String> keys;
    Array<String> mapped;
    // Both arrays share one index: keys[i] belongs to mapped[i]. Members are added in the order of
    // these arrays.
    toSortedArrays(values, keys, mapped);
    beginMemberObject(name);
    for (int i = 0; i < keys.count(); ++i) {
        writeMember(keys[i].c_str(), mapped[i], String());
    }
    endContainer();
}

// Fixed arrays are written in full in every mode; the fill value is not compared, so an array
// holding nothing but fill still appears.
void JsonRecordWriter::visitFixedBytes(uint8_t* values, int32_t count, const char* name, uint8_t) {
    beginMemberArray(name, count);
    for (int32_t i = 0; i < count; ++i) {
        // Bytes are written as signed numbers: 200 becomes -56 and 255 becomes -1, so a reader has
        // to narrow them back to 8 bits.
        addElement(new JsonNumber(static_cast<int>(static_cast<int8_t>(values[i]))));
    }
    endContainer();
}

void JsonRecordWriter::visitFixedInts(int32_t* values, int32_t count, const char* name, int32_t) {
    beginMemberArray(name, count);
    for (int32_t i = 0; i < count; ++i) {
        addElement(new JsonNumber(values[i]));
    }
    endContainer();
}

void JsonRecordWriter::visitFixedInt64s(int64_t* values, int32_t count, const char* name, int64_t) {
    beginMemberArray(name, count);
    for (int32_t i = 0; i < count; ++i) {
        addElement(new JsonNumber(static_cast<long long>(values[i])));
    }
    endContainer();
}

GameData* JsonRecordWriter::visitDataRow(GameData* row, const char* name, int32_t) {
    // The typed zero matters: with a 64-bit id and a plain int 0, neither the int32_t nor the
    // int64_t overload would match better and the call would be ambiguous. A null row has id 0 and
    // is thus left out in mode 0.
    writeMember(name, rowId(row, name), int64_t{0});
    return row;
}

void JsonRecordWriter::visitEasingCurve(EasingCurve& curve, const char* name) {
    if (currentObject_ == nullptr) {
        reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
        return;
    }
    // A null result means there is nothing to write, and no member appears in any mode. Otherwise
    // the new node passes to addMember.
    if (JsonNode* node = curve.toJson()) {
        addMember(name, node);
    }
}

void JsonRecordWriter::visitVectorEasingCurve(VectorEasingCurve& curve, const char* name) {
    if (currentObject_ == nullptr) {
        reportError(String::format(texts::kNoCurrentObject, nameOrEmpty(name)).c_str(), false);
        return;
    }
    if (JsonNode* node = curve.toJson()) {
        addMember(name, node);
    }
}

void JsonRecordWriter::visitAssetIdRef(AssetIdRef& ref, const char* name) {
    writeMember(name, assetRefText(ref), String());
}

void JsonRecordWriter::visitAssetIdRefElement(AssetIdRef& ref) {
    addElement(new JsonString(assetRefText(ref)));
}

void JsonRecordWriter::visitAssetIdRefArray(AssetIdRefList& list, const char* name) {
    if (list.count() == 0) {
        writeDefault(name, new JsonArray(1));
        return;
    }
    beginMemberArray(name, list.count());
    for (AssetIdRef& ref : list.items) {
        visitAssetIdRefElement(ref);
    }
    endContainer();
}

// --- arrays and elements ---

int32_t JsonRecordWriter::beginArray(int32_t count, const char* name) {
    if (count > 0) {
        beginMemberArray(name, count);
        return count;
    }
    writeDefault(name, new JsonArray(1));
    return -1;
}

// After takeCurrentArray this reports, as no array is current any more, but it still returns to
// the saved container.
void JsonRecordWriter::endArray() {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
    }
    endContainer();
}

bool JsonRecordWriter::beginElementObject() {
    if (currentArray_ == nullptr) {
        reportError(texts::kNoCurrentArray, false);
    }
    // Runs even after the report, so that the caller's later end has a container to leave. With an
    // object current, the new one becomes a member with an empty name.
    beginMemberObject(nullptr);
    return true;
}

bool JsonRecordWriter::beginOptionalElementObject() {
    return optionalElementObject(true);
}

bool JsonRecordWriter::beginAbsentElementObject() {
    return optionalElementObject(false);
}

bool JsonRecordWriter::optionalElementObject(bool present) {
    if (present) {
        return beginElementObject();
    }
    // The null holds the element's place so that later elements keep their index. Nothing is
    // entered, and the false result tells the caller not to end an object.
    addElement(new JsonNull());
    return false;
}

// Elements are written in every mode, zeros included, because their position identifies them:
// leaving one out would shift those after it.
int32_t JsonRecordWriter::visitIntElement(int32_t value) {
    addElement(new JsonNumber(value));
    return value;
}

bool JsonRecordWriter::visitBoolElement(bool value) {
    addElement(new JsonBoolean(value));
    return value;
}

int64_t JsonRecordWriter::visitInt64Element(int64_t value) {
    addElement(new JsonNumber(static_cast<long long>(value)));
    return value;
}

float JsonRecordWriter::visitFloatElement(float value) {
    addElement(new JsonNumber(value));
    return value;
}

String JsonRecordWriter::visitStringElement(const String& value) {
    addElement(new JsonString(value));
    return value;
}

GameData* JsonRecordWriter::visitDataRowElement(GameData* row, int32_t expectedKind) {
    if (row == nullptr) {
        // A null row keeps its place as 0 and skips the kind check.
        addElement(new JsonNumber(0));
        return row;
    }
    const int64_t id = rowId(row, nullptr);
    checkRowIdKind(id, expectedKind);
    addElement(new JsonNumber(static_cast<long long>(id)));
    return row;
}

void JsonRecordWriter::visitIdRefElement(IdRef& ref, int32_t kind) {
    checkIdKind(ref.id, kind);
    addElement(new JsonNumber(static_cast<long long>(ref.id)));
}

// With typeId -1 the element's type varies, so its id is stored ahead of the fields. Any other
// typeId means the caller already knows the type: no id is written, and a mismatch is reported
// while the fields are written all the same.
PolymorphicObject* JsonRecordWriter::visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) {
    if (value == nullptr) {
        addElement(new JsonNull());
        return nullptr;
    }
    beginElementObject();
    if (typeId == -1) {
        // Compared with a default of 0, so in mode 0 a type id of 0 leaves no member.
        writeMember(texts::kTypeIdKey, value->getTypeId(), 0);
    } else if (value->getTypeId() != typeId) {
        reportError(String::format(texts::kPolymorphicTypeMismatch, value->getTypeId(), typeId).c_str(), false);
    }
    // The object's own visit must end what it begins, or the endContainer below would leave an
    // inner container instead of this element.
    value->visit(*this);
    endContainer();
    return value;
}

void JsonRecordWriter::visitIdRef(IdRef& ref, const char* name, int32_t kind) {
    checkIdKind(ref.id, kind);
    writeMember(name, ref.id, int64_t{0});
}

// Nothing to do: references are written as ids at once, so none are queued.
void JsonRecordWriter::resolveRefs(IdResolver&) {}

// Only the ids are written; the resolved targets play no part.
void JsonRecordWriter::visitIdRefArray(Array<int64_t>& ids, Array<void*>&, const char* name, int32_t kind) {
    for (const int64_t id : ids) {
        checkIdKind(id, kind);
    }
    visitIdArray(ids, name);
}

// --- curves ---

namespace {

// With control values at one third and two thirds, a cubic Bezier runs straight from start to end
// at constant speed, so the four values need not be stored.
bool hasLinearControls(const float (&controls)[4]) {
    const float expected[4] = {1.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(controls[i] - expected[i]) > 1e-6f) {
            return false;
        }
    }
    return true;
}

// The new array belongs to the caller until it is added to a container.
JsonArray* floatArray(std::initializer_list<float> values) {
    auto* array = new JsonArray(static_cast<int>(values.size()));
    for (const float value : values) {
        array->addFloat(value);
    }
    return array;
}

JsonArray* vectorArray(const float (&vector)[3]) {
    return floatArray({vector[0], vector[1], vector[2]});
}

// Kept squared to spare a square root, so limits must be squared as well: a length of 1e-6 is
// compared as 1e-12.
float squaredLength(float x, float y, float z) {
    return x * x + y * y + z * z;
}

} // namespace

// The kind found is stored in the curve and later calls trust it; code that changes the values
// afterwards has to set it back to -1. With the default controls, start 0 and end 1 give kind 2
// and [0, 1], while start and end both 5 give kind 1 and the plain number 5.
void writeEasingCurveJson(EasingCurveValues& curve, JsonObject& object, const char* name) {
    if (curve.kind == -1) {
        const float controls[4] = {curve.x1, curve.y1, curve.x2, curve.y2};
        curve.kind = 3;
        if (hasLinearControls(controls)) {
            curve.kind = std::fabs(curve.start - curve.end) < 1e-6f ? 1 : 2;
        }
    }
    switch (curve.kind) {
    case 1:
        // An exact test, unlike the tolerances above: a tiny start such as 1e-7 is still written.
        if (curve.start != 0.0f) {
            if (JsonNumber* number = object.getNumber(nameOrEmpty(name))) {
                number->setFloat(curve.start);
            } else {
                object.add(nameOrEmpty(name), new JsonNumber(curve.start));
            }
        }
        return;
    case 2:
        object.add(nameOrEmpty(name), floatArray({curve.start, curve.end}));
        return;
    case 3:
        // Six elements against two for a linear curve and a bare number for a constant one, so the
        // shape alone tells the forms apart.
        object.add(nameOrEmpty(name), floatArray({curve.x1, curve.y1, curve.x2, curve.y2, curve.start, curve.end}));
        return;
    default:
        reportError(String::format(texts::kBadCurveKind, nameOrEmpty(name), curve.kind).c_str(), false);
        return;
    }
}

// Classifies once and remembers it, as for the scalar curve. With default controls, a start of (0,
// 0, 0) and an end of (0, 0, 2) have squared distance 4, which gives form 2 and [[0, 0, 0], [0, 0,
// 2]].
void writeVectorCurveJson(VectorCurveValues& curve, JsonObject& object, const char* name) {
    if (curve.form == -1) {
        curve.form = 3;
        if (hasLinearControls(curve.controls)) {
            const float distance = squaredLength(curve.start[0] - curve.end[0], curve.start[1] - curve.end[1],
                                                 curve.start[2] - curve.end[2]);
            curve.form = distance < 1e-12f ? 1 : 2;
        }
    }
    switch (curve.form) {
    case 1:
        // A start of (1e-7, 0, 0) has squared length 1e-14 and is left out as zero, where the
        // scalar form would keep it.
        if (squaredLength(curve.start[0], curve.start[1], curve.start[2]) > 1e-12f) {
            object.add(nameOrEmpty(name), vectorArray(curve.start));
        }
        return;
    case 2: {
        auto* array = new JsonArray(2);
        array->add(vectorArray(curve.start));
        array->add(vectorArray(curve.end));
        object.add(nameOrEmpty(name), array);
        return;
    }
    case 3: {
        auto* array = floatArray({curve.controls[0], curve.controls[1], curve.controls[2], curve.controls[3]});
        // The two vectors follow the four controls as nested arrays, making six elements; a linear
        // curve has two and a constant one three.
        array->add(vectorArray(curve.start));
        array->add(vectorArray(curve.end));
        object.add(nameOrEmpty(name), array);
        return;
    }
    default:
        reportError(String::format(texts::kBadCurveKind, nameOrEmpty(name), curve.form).c_str(), false);
        return;
    }
}

} // namespace ql
