#pragma once

#include <cstdint>
#include <vector>

#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"
#include "reflection/TypeDescriptor.h"

namespace ql {

// The handler of a field holding a std::vector of owned objects (Slot is the owning pointer, e.g.
// std::unique_ptr<T> or std::shared_ptr<T>). The vector is found through fieldAddress (accessor, offset, or
// the pointer stored there). n = beginArray (size, name); below 1 empties the vector and ends the visit
// (no endArray). A count above maxCount () is reported through reportTooMany, empties the vector and closes
// the bracket. Otherwise the vector is resized to n and each slot, when beginElementObject agrees, goes
// through visitElement and is closed with endObject; a visitor that fails stops the element walk. Then
// finishList may tidy the vector (e.g. drop slots left empty) before endArray.
template <typename Slot>
class ObjectVectorFieldHandler : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        auto* list = static_cast<std::vector<Slot>*>(fieldAddress(object, field));
        if (list == nullptr) {
            return;
        }
        const int32_t n = visitor.beginArray(static_cast<int32_t>(list->size()), field.name);
        if (n < 1) {
            list->clear();
            return;
        }
        if (n > maxCount()) {
            reportTooMany(n, field.name);
            list->clear();
            visitor.endArray();
            return;
        }
        list->resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n && !visitor.hasFailed(); ++i) {
            if (!visitor.beginElementObject()) {
                continue;
            }
            visitElement(visitor, (*list)[static_cast<size_t>(i)]);
            visitor.endObject();
        }
        finishList(*list);
        visitor.endArray();
    }

protected:
    // Visits one element slot inside its element object; may create, replace or empty the slot.
    virtual void visitElement(FieldVisitor& visitor, Slot& slot) = 0;
    virtual int32_t maxCount() const { return kMaxVisitedElements; }
    virtual void reportTooMany(int32_t count, const char* name) const { reportVisitedCountOutOfRange(count, name); }
    virtual void finishList(std::vector<Slot>& /*list*/) {}
};

} // namespace ql
