/*
 * Supplies default visits for composite values (maps, small int arrays, curves, asset references),
 * built from the simpler visits of the same visitor. Each simple visit takes the current value and
 * returns the one to keep, so one walk serves visitors that store values and visitors that replace
 * them. Begin calls decide whether a body is walked, and each object or array that was opened must
 * be closed again, also on the early exits.
 */
#include "reflection/FieldVisitor.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "reflection/AssetIdRef.h"
#include "reflection/EasingCurve.h"
#include "reflection/FieldWalker.h"
#include "reflection/ReflectionTexts.h"

namespace ql {

namespace texts = reflection_texts;

FieldVisitor::~FieldVisitor() = default;

void FieldVisitor::reset() {}

// The base never reports failure; a visitor that can fail has to override this for the element
// loop of visitAssetIdRefArray to stop early.
bool FieldVisitor::hasFailed() const {
    return false;
}

// INT64_MIN stands for "no value", so it cannot be kept as a real one. The pointer must come from
// new, and the caller must store the result in its place: null with a visited 5 returns a new
// int64_t holding 5, while an existing value visited as INT64_MIN is deleted and null comes back.
int64_t* FieldVisitor::visitOptionalInt64(int64_t* value, const char* name) {
    const int64_t result = visitInt64(value != nullptr ? *value : INT64_MIN, name, INT64_MIN);
    if (result == INT64_MIN) {
        delete value;
        return nullptr;
    }
    if (value == nullptr) {
        return new int64_t(result);
    }
    *value = result;
    return value;
}

void FieldVisitor::visitIntPointer(int32_t* value, const char* name) {
    if (value != nullptr) {
        *value = visitInt(*value, name, 0);
    }
}

namespace {

// The operations of the two Array kinds visited here, reached through the base class.
const ContainerOps& floatArrayOps() {
    // Built on the first call and then shared; the array to work on is passed separately with each
    // visit.
    static const std::shared_ptr<const ContainerOps> ops = std::make_shared<ArrayOps<float>>();
    return *ops;
}

const ContainerOps& stringArrayOps() {
    static const std::shared_ptr<const ContainerOps> ops = std::make_shared<ArrayOps<String>>();
    return *ops;
}

} // namespace

// The callback fetches data() anew for each element, so it holds no pointer that a resize of the
// array would leave dangling.
void FieldVisitor::visitFloatArray(Array<float>& values, const char* name) {
    visitContainerElements(*this, floatArrayOps(), &values, name,
                           [&](int32_t i) { values.data()[i] = visitFloatElement(values.data()[i]); });
}

namespace {

void visitStringArray(FieldVisitor& visitor, Array<String>& values, const char* name) {
    visitContainerElements(visitor, stringArrayOps(), &values, name,
                           [&](int32_t i) { values.data()[i] = visitor.visitStringElement(values.data()[i]); });
}

// Returns a std::string copy because the formatted String is a temporary that ends with this
// statement.
std::string formatName(const char* format, const char* name) {
    return String::format(format, name != nullptr ? name : "").c_str();
}

} // namespace

void toSortedArrays(const StringMap& map, Array<String>& keys, Array<String>& values) {
    // Sorting pointers avoids copying the pairs. They stay valid because the map is not changed
    // here, and the sort makes the output independent of the map's iteration order.
    std::vector<const StringMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) {
        entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    keys.clear();
    values.clear();
    keys.reserve(static_cast<int>(entries.size()));
    values.reserve(static_cast<int>(entries.size()));
    for (const auto* entry : entries) {
        keys.add(entry->first);
        values.add(entry->second);
    }
}

bool FieldVisitor::beginAbsentElementObject() { return beginOptionalElementObject(); }

void FieldVisitor::visitStringMap(StringMap& values, const char* name) {
    // The pairs go out in the map's own iteration order, key i beside value i.
    Array<String> keys;
    Array<String> mapped;
    keys.reserve(static_cast<int>(values.size()));
    mapped.reserve(static_cast<int>(values.size()));
    for (const auto& entry : values) {
        keys.add(entry.first);
        mapped.add(entry.second);
    }
    const std::string keysName = formatName(texts::kStringMapKeysFormat, name);
    const std::string valuesName = formatName(texts::kStringMapValuesFormat, name);
    visitStringArray(*this, keys, keysName.c_str());
    visitStringArray(*this, mapped, valuesName.c_str());
    // The map is rebuilt from the visited arrays, which may differ from what went in. Surplus
    // entries of the longer array are dropped: 3 keys and 2 values give two pairs. If a key
    // repeats, its last value wins.
    values.clear();
    const int count = keys.count() < mapped.count() ? keys.count() : mapped.count();
    for (int i = 0; i < count; ++i) {
        values[keys.data()[i]] = mapped.data()[i];
    }
}

// An array that is missing or too short gives the defaults for both elements, never a mix of
// visited and default values. From a longer one just the first two elements are visited.
void FieldVisitor::visitIntPair(int32_t (&value)[2], const char* name, const int32_t (&defaultValue)[2]) {
    if (!beginFixedArray(2, name)) {
        value[0] = defaultValue[0];
        value[1] = defaultValue[1];
        return;
    }
    value[0] = visitIntElement(value[0]);
    value[1] = visitIntElement(value[1]);
    endFixedArray();
}

void FieldVisitor::visitIntTriple(int32_t (&value)[3], const char* name, const int32_t (&defaultValue)[3]) {
    if (!beginFixedArray(3, name)) {
        value[0] = defaultValue[0];
        value[1] = defaultValue[1];
        value[2] = defaultValue[2];
        return;
    }
    for (int32_t& element : value) {
        element = visitIntElement(element);
    }
    endFixedArray();
}

// Hands control back to the curve, which then calls this visitor for each of its values. A visitor
// that overrides this can use the curve's toJson and fromJson instead.
void FieldVisitor::visitEasingCurve(EasingCurve& curve, const char* name) {
    curve.visit(*this, name);
}

void FieldVisitor::visitVectorEasingCurve(VectorEasingCurve& curve, const char* name) {
    curve.visit(*this, name);
}

void FieldVisitor::visitAssetIdRef(AssetIdRef& ref, const char* name) {
    // If no object is opened, the reference keeps its current contents.
    if (!beginOptionalObject(name, !ref.isNull())) {
        return;
    }
    visitAssetIdRefElement(ref);
    endObject();
}

void FieldVisitor::visitAssetIdRefElement(AssetIdRef& ref) {
    const String nameText = String::fromBytes(ref.name.data(), static_cast<int>(ref.name.size()), -1);
    const String readName = visitString(nameText, texts::kAssetNameKey, String());
    ref.name.assign(readName.c_str(), static_cast<size_t>(readName.length()));
    const String readId = visitString(ref.idText(), texts::kAssetIdKey, String());
    if (readId.isEmpty()) {
        ref.id.fill(0);
    } else if (!ref.setIdFromText(readId)) {
        // Clearing the id keeps the old one from staying beside the newly read name.
        reportError(String::format(texts::kBadAssetIdText, readId.c_str()));
        ref.id.fill(0);
    }
}

void FieldVisitor::visitAssetIdRefArray(AssetIdRefList& list, const char* name) {
    const int32_t n = beginArray(list.count(), name);
    // A count below 1 means that no array was opened, so this exit makes no endArray call, unlike
    // the one below.
    if (n < 1) {
        list.resize(0);
        return;
    }
    if (n > kMaxVisitedElements) {
        reportVisitedCountOutOfRange(n, name);
        list.resize(0);
        endArray();
        return;
    }
    if (list.count() > n) {
        list.resize(n);
    }
    // Caps the early reservation, so a large count alone does not claim memory for all its
    // elements; the list grows as they are visited.
    list.items.reserve(static_cast<size_t>(n < kUpfrontElementReserve ? n : kUpfrontElementReserve));
    for (int32_t i = 0; i < n; ++i) {
        if (i >= list.count()) {
            list.items.emplace_back();
        }
        AssetIdRef& element = list.items[static_cast<size_t>(i)];
        if (beginElementObject()) {
            visitAssetIdRefElement(element);
            // Owner and tag are not visited; each opened element takes them from the list.
            element.owner = list.owner;
            element.tag = list.tag;
            endObject();
        }
        // Stops at the first failure and cuts the list after the current element: a failure at i =
        // 3 of 10 leaves 4 elements. The array is still closed below.
        if (hasFailed()) {
            list.resize(i + 1);
            break;
        }
    }
    endArray();
}

// With count 3, a result of 0 returns false with nothing open, 2 closes the array and returns
// false, and 5 returns true. Callers must call endFixedArray after true and must not after false.
bool FieldVisitor::beginFixedArray(int32_t count, const char* name) {
    const int32_t n = beginArray(count, name);
    if (n < 1) {
        return false; // nothing was opened
    }
    if (n >= count) {
        return true;
    }
    endArray(); // an opened array that is too short is closed again, keeping the brackets balanced
    return false;
}

void FieldVisitor::endFixedArray() {
    endArray();
}

} // namespace ql
