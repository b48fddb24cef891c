#include "data/CsvObjectVisitor.h"

#include <algorithm>
#include <climits>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/CsvColumn.h"
#include "data/CsvObjectTexts.h"
#include "data/CsvRow.h"
#include "reflection/FieldWalker.h"
#include "reflection/ReflectionTexts.h"

namespace ql {

namespace texts = csv_object_texts;

namespace {

const char* nameOrEmpty(const char* name) {
    return name != nullptr ? name : "";
}

template <typename E>
const ContainerOps& arrayOps() {
    static const ArrayOps<E> ops;
    return ops;
}

} // namespace

CsvObjectVisitor::CsvObjectVisitor(CsvRow* row) : row_(row) {
    frames_.reserve(4);
    frames_.emplace_back();
}

CsvObjectVisitor::~CsvObjectVisitor() = default;

void CsvObjectVisitor::finish() {
    if (frames_.size() != 1) {
        reportError(String::format(texts::kUnbalancedFinish, static_cast<int>(frames_.size())));
    }
}

CsvObjectFrame* CsvObjectVisitor::top(const char* operation) {
    if (frames_.empty()) {
        reportError(String::format(texts::kNoFrame, operation));
        return nullptr;
    }
    return &frames_.back();
}

CsvObjectFrame* CsvObjectVisitor::topArray(const char* operation) {
    CsvObjectFrame* frame = top(operation);
    if (frame != nullptr && !frame->isArray) {
        reportError(String::format(texts::kNotAnArrayFrame, operation));
        return nullptr;
    }
    return frame;
}

const char* CsvObjectVisitor::join(const char* name) {
    joined_.clear();
    if (!frames_.empty()) {
        joined_ = frames_.back().path;
    }
    joined_ += nameOrEmpty(name);
    return joined_.c_str();
}

const char* CsvObjectVisitor::elementColumn(const CsvObjectFrame& array) {
    element_ = array.arrayPath;
    if (array.indexedNames) {
        element_ += std::to_string(array.index);
    }
    return element_.c_str();
}

bool CsvObjectVisitor::nextArrayIsIndexed() {
    return !frames_.empty() && frames_.back().inArray;
}

int32_t CsvObjectVisitor::nextArrayLine() {
    if (frames_.empty()) {
        return 0;
    }
    const CsvObjectFrame& t = frames_.back();
    return nextArrayIsIndexed() ? t.line : t.index;
}

void CsvObjectVisitor::pushArrayFrame(const char* name) {
    CsvObjectFrame frame;
    frame.path = join(name);
    frame.arrayPath = frame.path;
    frame.isArray = true;
    frame.inArray = true;
    frame.indexedNames = nextArrayIsIndexed();
    frame.index = 0;
    frame.line = nextArrayLine();
    frames_.push_back(std::move(frame));
}

bool CsvObjectVisitor::beginObject(const char* name, const TypeDescriptor*) {
    const CsvObjectFrame* t = top("beginObject");
    if (t == nullptr) {
        return false;
    }
    CsvObjectFrame frame;
    frame.path = join(name);
    frame.isObject = true;
    frame.inArray = t->inArray;
    frame.indexedNames = t->indexedNames;
    frame.index = t->index;
    frame.line = t->indexedNames ? t->line : t->index;
    frames_.push_back(std::move(frame));
    return true;
}

bool CsvObjectVisitor::beginOptionalObject(const char* name, bool present) {
    const bool stored = visitBool(present, name, false);
    if (stored) {
        beginObject(name, nullptr);
    }
    return stored;
}

void CsvObjectVisitor::endFrame(const char* operation, bool object) {
    const CsvObjectFrame* t = top(operation);
    if (t == nullptr) {
        return;
    }
    const bool wrongKind = object ? !t->isObject : !t->isArray;
    if (wrongKind) {
        reportError(String::format(object ? texts::kNotAnObjectFrame : texts::kNotAnArrayFrame, operation));
    }
    const bool root = frames_.size() == 1;
    if (isWriting()) {
        // The writer removes only a frame of the right kind, never the root.
        if (root) {
            reportError(String::format(texts::kRootFrame, operation));
        }
        if (wrongKind || root) {
            return;
        }
    }
    // The reader removes the top frame whatever its kind, the root too: every later operation then finds
    // no frame and reports it, and finish reports the walk unbalanced.
    frames_.pop_back();
}

void CsvObjectVisitor::endObject() {
    endFrame("endObject", true);
}

void CsvObjectVisitor::endArray() {
    endFrame("endArray", false);
}

bool CsvObjectVisitor::beginElementObject() {
    CsvObjectFrame* array = topArray("beginElementObject");
    if (array == nullptr) {
        return false;
    }
    CsvObjectFrame frame;
    frame.path = array->indexedNames ? array->path + std::to_string(array->index) : array->path;
    frame.isObject = true;
    frame.inArray = array->inArray;
    frame.indexedNames = array->indexedNames;
    frame.index = array->index;
    frame.line = elementLine(*array);
    ++array->index;
    frames_.push_back(std::move(frame)); // array is not used past this point
    return true;
}

bool CsvObjectVisitor::beginOptionalElementObject() {
    return optionalElementObject(true);
}

bool CsvObjectVisitor::beginAbsentElementObject() {
    return optionalElementObject(false);
}

bool CsvObjectVisitor::optionalElementObject(bool present) {
    CsvObjectFrame* array = topArray("beginOptionalElementObject");
    if (array == nullptr) {
        return false;
    }
    const bool stored = transferElementFlag(*array, present);
    if (stored) {
        beginElementObject();
    } else {
        ++array->index;
    }
    return stored;
}

int32_t CsvObjectVisitor::clampToInt32(int64_t value, const char* name) {
    // INT32_MAX is the stored form of an empty Int cell: the largest value a cell can hold is one below.
    constexpr int32_t kLargest = kCsvEmptyInt - 1;
    if (value >= INT32_MIN && value <= kLargest) {
        return static_cast<int32_t>(value);
    }
    reportError(String::format(texts::kInt64OutOfRange, nameOrEmpty(name), static_cast<long long>(value)));
    return value < 0 ? INT32_MIN : kLargest;
}

int64_t CsvObjectVisitor::visitInt64(int64_t value, const char* name, int64_t defaultValue) {
    const int32_t clampedValue = clampToInt32(value, name);
    const int32_t clampedDefault = clampToInt32(defaultValue, name);
    return visitInt(clampedValue, name, clampedDefault);
}

int64_t* CsvObjectVisitor::visitOptionalInt64(int64_t* value, const char* name) {
    // A present value never equals this default, so it is always stored; absent leaves the cell empty.
    constexpr int32_t kAbsent = kCsvEmptyInt;
    const int32_t current = value != nullptr ? clampToInt32(*value, name) : kAbsent;
    const int32_t stored = visitInt(current, name, kAbsent);
    if (stored == kAbsent) {
        delete value;
        return nullptr;
    }
    if (value == nullptr) {
        return new int64_t(stored);
    }
    *value = stored;
    return value;
}

int64_t CsvObjectVisitor::visitInt64Element(int64_t value) {
    return visitIntElement(clampToInt32(value, ""));
}

void CsvObjectVisitor::visitStringBuilder(StringBuilder& value, const char* name) {
    const String stored = visitString(value.toString(), name, String());
    value.clear();
    value.append(stored);
}

void CsvObjectVisitor::visitIntArray(Array<int32_t>& values, const char* name) {
    visitContainerElements(*this, arrayOps<int32_t>(), &values, name,
                           [&](int32_t i) { values.data()[i] = visitIntElement(values.data()[i]); });
}

void CsvObjectVisitor::visitInt64Array(Array<int64_t>& values, const char* name) {
    visitContainerElements(*this, arrayOps<int64_t>(), &values, name,
                           [&](int32_t i) { values.data()[i] = visitInt64Element(values.data()[i]); });
}

void CsvObjectVisitor::visitIdArray(Array<int64_t>& ids, const char* name) {
    visitInt64Array(ids, name);
}

void CsvObjectVisitor::visitStringMap(StringMap& values, const char* name) {
    Array<String> keys;
    Array<String> mapped;
    toSortedArrays(values, keys, mapped);
    const auto visitTexts = [this](Array<String>& texts, const String& arrayName) {
        visitContainerElements(*this, arrayOps<String>(), &texts, arrayName.c_str(),
                               [&](int32_t i) { texts.data()[i] = visitStringElement(texts.data()[i]); });
    };
    visitTexts(keys, String::format(reflection_texts::kStringMapKeysFormat, nameOrEmpty(name)));
    visitTexts(mapped, String::format(reflection_texts::kStringMapValuesFormat, nameOrEmpty(name)));
    values.clear();
    const int count = std::min(keys.count(), mapped.count()); // surplus keys have no value: left out
    for (int i = 0; i < count; ++i) {
        values[keys.data()[i]] = mapped.data()[i];
    }
}

void CsvObjectVisitor::resolveRefs(IdResolver&) {}

void CsvObjectVisitor::reportUnsupported(const char* operation, const char* name) {
    reportError(String::format(texts::kUnsupported, operation, nameOrEmpty(name)));
}

void CsvObjectVisitor::visitBytes(ByteArray&, const char* name) {
    reportUnsupported("visitBytes", name);
}

JsonNode* CsvObjectVisitor::visitJson(JsonNode* value, const char* name) {
    reportUnsupported("visitJson", name);
    return value;
}

void CsvObjectVisitor::visitLongId(LongId&, const char* name) {
    reportUnsupported("visitLongId", name);
}

void CsvObjectVisitor::visitFixedBytes(uint8_t*, int32_t, const char* name, uint8_t) {
    reportUnsupported("visitFixedBytes", name);
}

void CsvObjectVisitor::visitFixedInts(int32_t*, int32_t, const char* name, int32_t) {
    reportUnsupported("visitFixedInts", name);
}

void CsvObjectVisitor::visitFixedInt64s(int64_t*, int32_t, const char* name, int64_t) {
    reportUnsupported("visitFixedInt64s", name);
}

GameData* CsvObjectVisitor::visitDataRow(GameData* row, const char* name, int32_t) {
    reportUnsupported("visitDataRow", name);
    return row;
}

GameData* CsvObjectVisitor::visitDataRowElement(GameData* row, int32_t) {
    reportUnsupported("visitDataRowElement", nullptr);
    return row;
}

void CsvObjectVisitor::visitIdRefElement(IdRef&, int32_t) {
    reportUnsupported("visitIdRefElement", nullptr);
}

PolymorphicObject* CsvObjectVisitor::visitPolymorphicElement(PolymorphicObject* value, int32_t) {
    reportUnsupported("visitPolymorphicElement", nullptr);
    return value;
}

void CsvObjectVisitor::visitIdRef(IdRef&, const char* name, int32_t) {
    reportUnsupported("visitIdRef", name);
}

void CsvObjectVisitor::visitIdRefArray(Array<int64_t>&, Array<void*>&, const char* name, int32_t) {
    reportUnsupported("visitIdRefArray", name);
}

} // namespace ql
