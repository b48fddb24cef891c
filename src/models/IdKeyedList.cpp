/*
 * Keeps a list of owned objects under 64-bit ids and lets one walk, IdKeyedList::visit, both load
 * and store it. elements_ owns the objects in document order, while index_ maps ids to plain
 * pointers to them, so an entry has to go before its element is destroyed; dropAt does both. New
 * objects get a free serial from newId and are placed and indexed by insertById. visit matches
 * what a document lists against what is held and drops the rest.
 */
#include "models/IdKeyedList.h"

#include <algorithm>

#include "core/Log.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {

// At 100,000 ids a type, the last type code that fits is 21474, and that one only up to serial
// 83,647.
constexpr int64_t kLargestId = 0x7FFFFFFF;

// Ids are cast to long long for %lld, since int64_t may be a different type on some platforms.
constexpr const char kIdOutOfRangeText[] = "Object id %lld is outside the ids of typed objects";
constexpr const char kNoElementObjectText[] = "List \"%s\": element %d is not an object";
constexpr const char kNoElementMadeText[] = "List \"%s\": no element of type %d can be made";
constexpr const char kElementTypeText[] = "List \"%s\": element %d is of type %d, not %d";
constexpr const char kElementIdText[] = "List \"%s\": element %d does not hold id %lld";
constexpr const char kElementOrderText[] = "List \"%s\": element %d (id %lld) is out of the order of the ids before it";
constexpr const char kElementCountText[] = "List \"%s\": holds %d element(s) where the document lists %d";
constexpr const char kNoFreeIdText[] = "List \"%s\": no free id of type %d";

void reportIdOutOfRange(int64_t id) {
    reportError(String::format(kIdOutOfRangeText, static_cast<long long>(id)));
}

} // namespace

// Type 5 with serial 7 gives 500,007, which serialOf and typeOfId split into 7 and 5 again. The
// arguments are not checked: a serial of 100,000 would run into the next type code.
int64_t makeId(int32_t type, int32_t serial) {
    return static_cast<int64_t>(type) * kIdsPerType + serial;
}

int64_t serialOf(int64_t id) {
    if (id < 0 || id > kLargestId) {
        reportIdOutOfRange(id);
    }
    return id % kIdsPerType;
}

int64_t typeOfId(int64_t id) {
    // The mask covers the sign bit too, so one test catches negative ids and those of 2^31 or
    // more, the same range serialOf reports.
    if ((static_cast<uint64_t>(id) & ~static_cast<uint64_t>(kLargestId)) != 0) {
        reportIdOutOfRange(id);
    }
    return id / kIdsPerType;
}

int32_t checkReferenceTypes(const int64_t* ids, int32_t count, int32_t expectedType) {
    if (ids == nullptr) {
        return 0;
    }
    int32_t reported = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (ids[i] >= 1 && !checkIdKind(ids[i], expectedType)) { // reports the id it refuses
            ++reported;
        }
    }
    return reported;
}

IdKeyedElement::~IdKeyedElement() = default;

IdKeyedList::IdKeyedList(int32_t elementType, String elementsKey, String nextSerialKey)
    : elementType_(elementType), elementsKey_(std::move(elementsKey)), nextSerialKey_(std::move(nextSerialKey)) {}

IdKeyedList::~IdKeyedList() = default;

IdKeyedElement* IdKeyedList::findById(int64_t id) const {
    const auto found = index_.find(id);
    return found == index_.end() ? nullptr : found->second;
}

// Compares addresses from the front and reads nothing through the pointer; the cost grows with the
// list.
int32_t IdKeyedList::indexOf(const IdKeyedElement* element) const {
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].get() == element) return static_cast<int32_t>(i);
    }
    return -1;
}

std::unique_ptr<IdKeyedElement> IdKeyedList::reuseElement(IdKeyedElement&, FieldVisitor&) {
    return nullptr;
}

// The index still points at the element afterwards, so a caller that destroys it must clear the
// entry as well.
std::unique_ptr<IdKeyedElement> IdKeyedList::removeAt(size_t i) {
    if (i >= elements_.size()) return nullptr;
    std::unique_ptr<IdKeyedElement> element = std::move(elements_[i]);
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
    return element;
}

// A position past the end appends. Neither the id nor the index is set here; insertById and visit
// do that themselves.
void IdKeyedList::insertAt(size_t i, std::unique_ptr<IdKeyedElement> element) {
    elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(std::min(i, elements_.size())),
                     std::move(element));
}

void IdKeyedList::disposeElement(std::unique_ptr<IdKeyedElement> element) {
    element.reset();
}

void IdKeyedList::dropAt(size_t i) {
    std::unique_ptr<IdKeyedElement> element = removeAt(i);
    if (element == nullptr) return;
    const auto found = index_.find(element->id());
    // The entry goes only if it names this very element, since one inserted later under the same
    // id may have taken it over.
    if (found != index_.end() && found->second == element.get()) {
        index_.erase(found);
    }
    disposeElement(std::move(element));
}

IdKeyedElement* IdKeyedList::insertById(std::unique_ptr<IdKeyedElement> element, int64_t id) {
    if (element == nullptr) return nullptr;
    element->setId(id);
    size_t position = elements_.size();
    // Walking from the back appends rising ids without a search. With 500,001 and 500,004 held,
    // 500,002 stops at position 1, between them.
    while (position > 0 && elements_[position - 1]->id() >= id) {
        --position;
    }
    IdKeyedElement* raw = element.get();
    insertAt(position, std::move(element));
    index_[id] = raw;
    return raw;
}

int64_t IdKeyedList::newId(const IdKeyedElement& element) {
    // The double remainder is for a negative counter: with nextSerial_ at -3 the first gives -3,
    // and adding 99,999 makes it serial 99,996. At most one full round is tried.
    for (int64_t attempt = 0; attempt < kSerialsPerType; ++attempt) {
        // A serial read from a document may be anything: the walk stays within 0 .. 99,998.
        const int64_t serial = ((attempt + nextSerial_) % kSerialsPerType + kSerialsPerType) % kSerialsPerType;
        const int64_t candidate = makeId(element.type(), static_cast<int32_t>(serial));
        if (findById(candidate) != nullptr) {
            continue;
        }
        if (candidate == 0) {
            break;
        }
        // The counter moves on even if the caller never uses the id.
        nextSerial_ = static_cast<int32_t>((serialOf(candidate) + 1) % kSerialsPerType);
        return candidate;
    }
    reportError(String::format(kNoFreeIdText, elementsKey_.c_str(), element.type()));
    return 0;
}

IdKeyedElement* IdKeyedList::addWithNewId(std::unique_ptr<IdKeyedElement> element) {
    if (element == nullptr) return nullptr;
    const int64_t id = newId(*element);
    // On failure the element is destroyed along with the parameter that owns it.
    if (id == 0) {
        return nullptr; // newId reported it
    }
    return insertById(std::move(element), id);
}

bool IdKeyedList::remove(const IdKeyedElement* element) {
    const int32_t at = indexOf(element);
    if (at < 0) return false;
    dropAt(static_cast<size_t>(at));
    return true;
}

void IdKeyedList::visit(FieldVisitor& visitor) {
    if (elementsKey_.isEmpty()) {
        return;
    }
    nextSerial_ = visitor.visitInt(nextSerial_, nextSerialKey_.c_str(), 0);
    const int32_t listed = visitor.beginArray(static_cast<int32_t>(elements_.size()), elementsKey_.c_str());
    // A count below 1 is taken as an empty list: endArray is not called, and every element held is
    // dropped at the end.
    const int32_t n = listed < 1 ? 0 : listed;
    for (int32_t i = 0; i < n && !visitor.hasFailed(); ++i) {
        if (!visitor.beginElementObject()) {
            reportError(String::format(kNoElementObjectText, elementsKey_.c_str(), i));
            break;
        }
        const size_t at = static_cast<size_t>(i);
        IdKeyedElement* p = elementAt(at);
        const int64_t id = visitor.visitInt64(p != nullptr ? p->id() : 0, kIdKeyedIdKey, 0);
        IdKeyedElement* q = nullptr;
        std::unique_ptr<IdKeyedElement> created;
        // The element at the same place is tried first, which spares the lookup when the order is
        // unchanged. Id 0 counts as no id and leads straight to createElement.
        if (id != 0 && ((p != nullptr && p->id() == id) || (p = findById(id)) != nullptr)) {
            // An overridden findById may give an element this list does not hold; indexOf is then
            // -1, below i even at 0, so the walk stops too.
            if (indexOf(p) < i) {
                // An id met again, or ids out of order: the element was read in this walk already, and the
                // reader may still hold its fields. The list stays as it is.
                reportError(String::format(kElementOrderText, elementsKey_.c_str(), i, static_cast<long long>(id)));
                visitor.endObject();
                break;
            }
            std::unique_ptr<IdKeyedElement> replacement = reuseElement(*p, visitor);
            if (replacement != nullptr && replacement.get() != p) {
                // p is destroyed here, so reuseElement has to run before. Its index entry goes
                // with it, and insertAt sets neither id nor index, hence the steps by hand.
                dropAt(static_cast<size_t>(indexOf(p)));
                replacement->setId(id);
                q = replacement.get();
                insertAt(at, std::move(replacement));
                index_[id] = q;
            } else {
                q = p;
            }
        } else {
            created = createElement(elementType_, visitor);
            if (created == nullptr) {
                reportError(String::format(kNoElementMadeText, elementsKey_.c_str(), elementType_));
                visitor.endObject();
                break;
            }
            created->setId(id);
            q = created.get();
        }
        // Checked before a created element enters the list: one of another type is still owned by
        // created and goes when the loop body is left.
        if (q->type() != elementType_) {
            reportError(String::format(kElementTypeText, elementsKey_.c_str(), i, q->type(), elementType_));
            visitor.endObject();
            if (created == nullptr) dropAt(static_cast<size_t>(indexOf(q))); // a replacement of the wrong type
            break;
        }
        if (created != nullptr) {
            insertById(std::move(created), id);
            if (indexOf(q) < i) {
                // Its id sorts before elements read in this walk: taken out again, unread.
                reportError(String::format(kElementOrderText, elementsKey_.c_str(), i, static_cast<long long>(id)));
                dropAt(static_cast<size_t>(indexOf(q)));
                visitor.endObject();
                break;
            }
        }
        // q is in the list and indexed by now, so a lookup of its id already finds it while its
        // fields are visited.
        q->visitFields(visitor);
        visitor.endObject();
        // Elements standing between the place and q (the document dropped them) go; none of them was read
        // in this walk (those stand before the place).
        while (at < elements_.size() && elements_[at].get() != q) {
            dropAt(at);
        }
        if (at >= elements_.size() || elements_[at]->id() != id) {
            reportError(String::format(kElementIdText, elementsKey_.c_str(), i, static_cast<long long>(id)));
        }
    }
    if (listed >= 1) {
        visitor.endArray();
    }
    // Runs after an early break too. Five held and two listed leaves two; a walk that broke off
    // may leave fewer than n, which the check below reports.
    while (elements_.size() > static_cast<size_t>(n)) {
        dropAt(elements_.size() - 1);
    }
    if (elements_.size() != static_cast<size_t>(n)) {
        reportError(String::format(kElementCountText, elementsKey_.c_str(), static_cast<int32_t>(elements_.size()), n));
    }
}

} // namespace ql
