#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/String.h"
#include "reflection/RecordCodec.h"

// Described lists of objects keyed by 64-bit ids (scene documents list their nodes this way).
//
// An id is type code x 100,000 + serial (serial 0 to 99,998), so the type of an object can be told from
// its id alone. A list reads itself from a document through any FieldVisitor: the elements it already
// holds are matched by id and updated in place, missing ones are created, extra ones go, and the order of
// the document is restored. The same walk with a writer writes the list. Main thread only.

namespace ql {

class FieldVisitor;

// The number of serials of one type code (the id of serial s of type t is t * kIdsPerType + s).
constexpr int64_t kIdsPerType = kIdsPerKind;
// Serials handed out by newId run from 0 to kSerialsPerType - 1.
constexpr int32_t kSerialsPerType = 99'999;
// The document key of an element's id.
inline constexpr const char kIdKeyedIdKey[] = "id";

// type * kIdsPerType + serial.
int64_t makeId(int32_t type, int32_t serial);
// id mod kIdsPerType; an id outside 0 .. 0x7FFFFFFF is reported (naming it) first.
int64_t serialOf(int64_t id);
// The type code of an id: id / kIdsPerType; an id with a bit above bit 30 set (2^31 or more, or negative)
// is reported (naming it) first, and its code still computed.
int64_t typeOfId(int64_t id);
// Reports every id of the array, other than those below 1 (no reference), whose type code differs from
// expectedType; nothing for expectedType -1. Nothing is changed. The count of ids reported.
int32_t checkReferenceTypes(const int64_t* ids, int32_t count, int32_t expectedType);

// An element of an IdKeyedList.
class IdKeyedElement {
public:
    virtual ~IdKeyedElement();
    int64_t id() const { return id_; }
    void setId(int64_t id) { id_ = id; }
    // The element's type code (the list's element type for the elements it accepts).
    virtual int32_t type() const = 0;
    // Visits the element's own fields (the id is the list's).
    virtual void visitFields(FieldVisitor& visitor) = 0;

private:
    int64_t id_ = 0;
};

class IdKeyedList {
public:
    IdKeyedList(int32_t elementType, String elementsKey, String nextSerialKey);
    virtual ~IdKeyedList();
    IdKeyedList(const IdKeyedList&) = delete;
    IdKeyedList& operator=(const IdKeyedList&) = delete;

    // Reads (or writes) the serial counter and the element array under the list's keys; nothing when the
    // elements key is empty. Every inconsistency (an element object that does not open, an element of
    // another type, an id that does not match its place, a count that differs) is reported, and the list
    // keeps what it holds at that point.
    void visit(FieldVisitor& visitor);

    // Gives the element the id and inserts it before the trailing elements whose ids are not below it
    // (ids stay ascending when they were), indexed by the id.
    IdKeyedElement* insertById(std::unique_ptr<IdKeyedElement> element, int64_t id);
    // A free id of the element's type, the serials tried from nextSerial on (wrapping after 99,998), which
    // then moves past it; 0, reported, when every serial is taken or the free id found is 0.
    int64_t newId(const IdKeyedElement& element);
    // The element inserted under a new id; null (reported) when there is none.
    IdKeyedElement* addWithNewId(std::unique_ptr<IdKeyedElement> element);
    // Takes the element out of the order and the index and destroys it; false when it is not in the list.
    bool remove(const IdKeyedElement* element);

    virtual IdKeyedElement* findById(int64_t id) const;
    size_t count() const { return elements_.size(); }
    IdKeyedElement* elementAt(size_t i) const { return i < elements_.size() ? elements_[i].get() : nullptr; }
    // The element's position, -1 when it is not in the list.
    int32_t indexOf(const IdKeyedElement* element) const;

    int32_t elementType() const { return elementType_; }
    int32_t nextSerial() const { return nextSerial_; }
    void setNextSerial(int32_t serial) { nextSerial_ = serial; }
    const String& elementsKey() const { return elementsKey_; }
    const String& nextSerialKey() const { return nextSerialKey_; }

protected:
    // A new element of the type, read from the visitor's current object (null: none can be made).
    virtual std::unique_ptr<IdKeyedElement> createElement(int32_t type, FieldVisitor& visitor) = 0;
    // The element to use for an existing one met again in the document: null keeps the element itself,
    // anything else replaces it.
    virtual std::unique_ptr<IdKeyedElement> reuseElement(IdKeyedElement& element, FieldVisitor& visitor);
    // Takes the element at i out of the order (not out of the index) without destroying it.
    std::unique_ptr<IdKeyedElement> removeAt(size_t i);
    void insertAt(size_t i, std::unique_ptr<IdKeyedElement> element);
    // Destroys an element taken out of the list.
    virtual void disposeElement(std::unique_ptr<IdKeyedElement> element);

private:
    // Removes the element at i from the order and, when it is indexed under its id, from the index; then
    // disposes of it.
    void dropAt(size_t i);

    int32_t elementType_;
    int32_t nextSerial_ = 0;
    std::unordered_map<int64_t, IdKeyedElement*> index_;
    std::vector<std::unique_ptr<IdKeyedElement>> elements_;
    String elementsKey_;
    String nextSerialKey_;
};

} // namespace ql
