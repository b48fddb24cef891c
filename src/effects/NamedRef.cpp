/*
 * Reads and writes references that are stored by name, singly or as a named list, through custom
 * field handlers. Each reference also carries a target belonging to its name, and the handlers
 * drop that target whenever the visited name differs. Visiting an unchanged name therefore keeps
 * the target.
 */
#include "effects/NamedRef.h"

#include "core/Log.h"
#include "reflection/FieldVisitor.h"

namespace ql {

NamedRef::~NamedRef() = default;
NamedRefList::~NamedRefList() = default;

const TypeDescriptor* NamedRef::getTypeDescriptor() { return ql::describeType<NamedRef>("NamedRef"); }
void NamedRef::describeFields(FieldListBuilder<NamedRef>&) {}

const TypeDescriptor* NamedRefList::getTypeDescriptor() { return ql::describeType<NamedRefList>("NamedRefList"); }
// Describes no rows, as the list handler visits the members itself; the descriptor still serves as
// the type passed to beginObject.
void NamedRefList::describeFields(FieldListBuilder<NamedRefList>&) {}

namespace {

template <typename V>
V& valueAt(void* object, const FieldDescriptor& field) {
    // Plain byte arithmetic without checks: the object must not be null and the field must really
    // hold a V at that offset.
    return *reinterpret_cast<V*>(static_cast<char*>(object) + field.offset);
}

class NamedRefHandler final : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        NamedRef& ref = valueAt<NamedRef>(object, field);
        String name = visitor.visitString(ref.name, field.name, String());
        if (!(name == ref.name)) {
            ref.name = std::move(name);
            ref.target.reset();
        }
    }
};

class NamedRefListHandler final : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        NamedRefList& list = valueAt<NamedRefList>(object, field);
        if (!visitor.beginObject(field.name, NamedRefList::getTypeDescriptor())) {
            return;
        }
        list.name = visitor.visitString(list.name, "name", String());
        int32_t count = visitor.beginArray(static_cast<int32_t>(list.refs.size()), "refs");
        if (count < 0) { // no array (nothing entered)
            list.refs.clear();
            visitor.endObject();
            return;
        }
        // Only the first kMaxRefs elements are visited; the count is cut before the resize, so an
        // excessive count never sizes the vector.
        if (count > NamedRefList::kMaxRefs) {
            reportError("Effect: a reference list holds more references than allowed; the rest are dropped", false);
            count = NamedRefList::kMaxRefs;
        }
        if (static_cast<size_t>(count) != list.refs.size()) {
            list.refs.resize(static_cast<size_t>(count));
        }
        // Names are compared position by position. A list holding a, b that is read as b, a
        // changes both names, so both targets are dropped although the same names are still
        // present.
        for (NamedRef& ref : list.refs) {
            String name = visitor.visitStringElement(ref.name);
            if (!(name == ref.name)) {
                ref.name = std::move(name);
                ref.target.reset();
            }
        }
        visitor.endArray();
        visitor.endObject();
    }
};

} // namespace

std::shared_ptr<FieldHandler> namedRefHandler() {
    // Stateless, so one shared instance is enough for every row that uses it.
    static const std::shared_ptr<FieldHandler> handler = std::make_shared<NamedRefHandler>();
    return handler;
}

std::shared_ptr<FieldHandler> namedRefListHandler() {
    static const std::shared_ptr<FieldHandler> handler = std::make_shared<NamedRefListHandler>();
    return handler;
}

} // namespace ql
