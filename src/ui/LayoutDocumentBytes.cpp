/*
 * Converts a LayoutDocument to and from a FlatBuffers buffer without generated schema classes,
 * addressing each field by its slot number. On reading, a verifier first walks the whole buffer,
 * and only then are the values copied out with unchecked accessors, so nothing is read that was
 * not verified. The verifier, the reader and the writer each spell out the same slots and
 * defaults, so a change to the format has to be made in all three. The apply function reads first
 * and hands the document to the container only if that succeeded.
 */
#include "ui/LayoutDocumentBytes.h"

#include <flatbuffers/flatbuffers.h>

#include "core/Log.h"

namespace ql {

namespace {

namespace ld = layout_document;
using flatbuffers::Offset;
using flatbuffers::Table;
using flatbuffers::uoffset_t;
using flatbuffers::Vector;
using flatbuffers::voffset_t;

// FlatBuffers looks a field up by its byte offset in the table's vtable. The vtable opens with two
// 16-bit sizes, 4 bytes together, and then holds 2 bytes per field, so index 0 gives 4 and index 8
// gives 20.
constexpr voffset_t field(int index) {
    return static_cast<voffset_t>(4 + 2 * index);
}

using TableVector = Vector<Offset<Table>>;

// Each check walks exactly what the reader reads.
class DocumentVerifier {
public:
    // Allows tables nested 16 deep and 200000 table visits. Several offsets may lead to one table
    // and each visit counts, so the second limit bounds the work even for a small buffer. The
    // deepest path here is five tables: root, entry, wrapper, element table, property.
    DocumentVerifier(const uint8_t* data, size_t size) : v_(data, size, 16, 200000) {}

    // Expects the offset to t to be verified already. Every VerifyTableStart that succeeds is
    // paired with an EndTable, which lowers the depth count again; an early false skips it, which
    // does no harm because a failure ends the whole walk.
    bool root(const Table* t) {
        if (!t->VerifyTableStart(v_) || !tables(t, 4, &DocumentVerifier::elementEntry, ld::kMaxElements) ||
            !tables(t, 5, &DocumentVerifier::constraintEntry, ld::kMaxConstraints)) {
            return false;
        }
        return v_.EndTable();
    }

private:
    using Check = bool (DocumentVerifier::*)(const Table*);

    // Checks a vector of tables, running the given check on every entry. An absent field passes,
    // since the reader treats a null vector as nothing to copy.
    bool tables(const Table* t, int index, Check check, uint32_t cap) {
        if (!t->VerifyOffset(v_, field(index))) {
            return false;
        }
        const auto* list = t->GetPointer<const TableVector*>(field(index));
        if (list == nullptr) {
            return true;
        }
        // The vector's extent is verified before the loop, so its length and its offset slots can
        // be read. The cap then limits how many entries are walked.
        if (!v_.VerifyVector(list) || list->size() > cap) {
            return false;
        }
        for (uoffset_t i = 0; i < list->size(); ++i) {
            // The verifier wants a position counted from the start of the buffer, hence the
            // subtraction. It also refuses a zero offset, so the check below and the reader's
            // loops get a real table for each entry.
            if (!v_.VerifyOffset(reinterpret_cast<const uint8_t*>(list->Data()) - buffer() + i * sizeof(uoffset_t))) {
                return false;
            }
            if (!(this->*check)(list->Get(i))) {
                return false;
            }
        }
        return true;
    }

    // The single-table counterpart of tables: an absent field passes, a present one must pass the
    // check.
    bool sub(const Table* t, int index, Check check) {
        if (!t->VerifyOffset(v_, field(index))) {
            return false;
        }
        const auto* inner = t->GetPointer<const Table*>(field(index));
        return inner == nullptr || (this->*check)(inner);
    }

    bool floatBox(const Table* t) {
        return t->VerifyTableStart(v_) && t->VerifyField<float>(v_, field(0), sizeof(float)) && v_.EndTable();
    }

    // An absent string passes, because VerifyString accepts null; stringField then turns it into
    // an empty String.
    bool string(const Table* t, int index) {
        return t->VerifyOffset(v_, field(index)) && v_.VerifyString(t->GetPointer<const flatbuffers::String*>(field(index)));
    }

    bool contentPath(const Table* t) { return t->VerifyTableStart(v_) && string(t, 0) && v_.EndTable(); }

    bool property(const Table* t) { return t->VerifyTableStart(v_) && string(t, 0) && string(t, 1) && v_.EndTable(); }

    bool elementTable(const Table* t) {
        return t->VerifyTableStart(v_) && sub(t, 0, &DocumentVerifier::floatBox) && sub(t, 1, &DocumentVerifier::floatBox) &&
               t->VerifyField<float>(v_, field(2), sizeof(float)) && t->VerifyField<uint8_t>(v_, field(5), 1) &&
               sub(t, 6, &DocumentVerifier::contentPath) &&
               tables(t, 7, &DocumentVerifier::property, ld::kMaxProperties) &&
               tables(t, 8, &DocumentVerifier::floatBox, 4096) && v_.EndTable();
    }

    bool wrappedElementTable(const Table* t) {
        return t->VerifyTableStart(v_) && sub(t, 0, &DocumentVerifier::elementTable) && v_.EndTable();
    }

    bool elementEntry(const Table* t) {
        if (!t->VerifyTableStart(v_) || !t->VerifyField<uint8_t>(v_, field(0), 1) ||
            !t->VerifyField<int32_t>(v_, field(2), sizeof(int32_t))) {
            return false;
        }
        // The type may be read here only because its field was verified just above. It decides the
        // shape of field 1: type 1 has a wrapper table whose field 0 is the element table, type 3
        // has the element table directly.
        const uint8_t type = t->GetField<uint8_t>(field(0), 0);
        const bool value = type == 1   ? sub(t, 1, &DocumentVerifier::wrappedElementTable)
                           : type == 3 ? sub(t, 1, &DocumentVerifier::elementTable)
                                       : t->VerifyOffset(v_, field(1)); // skipped: its table is never read
        return value && v_.EndTable();
    }

    bool anchorRef(const Table* t) {
        return t->VerifyTableStart(v_) && t->VerifyField<int32_t>(v_, field(0), sizeof(int32_t)) &&
               t->VerifyField<uint8_t>(v_, field(1), 1) && v_.EndTable();
    }

    bool constraintEntry(const Table* t) {
        return t->VerifyTableStart(v_) && sub(t, 0, &DocumentVerifier::anchorRef) && sub(t, 1, &DocumentVerifier::anchorRef) &&
               t->VerifyField<uint8_t>(v_, field(2), 1) && v_.EndTable();
    }

    const uint8_t* buffer() const { return data_; }

    flatbuffers::Verifier v_;
    const uint8_t* data_ = nullptr;

public:
    // Has to be called before root, with the same pointer the constructor got, because tables
    // computes its offsets from it.
    void setBuffer(const uint8_t* data) { data_ = data; }
};

String stringField(const Table* t, int index) {
    const auto* text = t->GetPointer<const flatbuffers::String*>(field(index));
    return text != nullptr ? String(text->c_str(), static_cast<int>(text->size())) : String(); // sizes are below the document cap
}

// Tells an absent box from an empty one: no box gives -1, the mark for an absent size, while a box
// without a stored value gives 0, the default that FlatBuffers leaves out.
float boxValue(const Table* t, int index) {
    const auto* box = t->GetPointer<const Table*>(field(index));
    return box != nullptr ? box->GetField<float>(field(0), 0.0f) : -1.0f;
}

} // namespace

// Clears out first and fills it only at the very end, so after any failure the caller holds an
// empty document, never a partial one.
bool readLayoutDocument(const uint8_t* data, size_t size, LayoutDocument& out) {
    out = LayoutDocument();
    // The lower bound guarantees the 4 bytes of the root offset, which are the first thing read.
    if (data == nullptr || size < sizeof(uoffset_t) || size > ld::kMaxBytes) {
        reportError(String::format("a layout document of %zu bytes is refused", size));
        return false;
    }
    flatbuffers::Verifier start(data, size, 16, 200000);
    DocumentVerifier verifier(data, size);
    verifier.setBuffer(data);
    // The order matters: GetRoot follows the root offset without checking it, so that offset is
    // verified first and the short circuit keeps GetRoot from running when it is bad.
    if (start.VerifyOffset(0) == 0 || !verifier.root(flatbuffers::GetRoot<Table>(data))) {
        reportError("a layout document that does not verify is refused");
        return false;
    }
    const Table* root = flatbuffers::GetRoot<Table>(data);
    LayoutDocument document;
    if (const auto* entries = root->GetPointer<const TableVector*>(field(4))) {
        document.elements.reserve(entries->size());
        for (const Table* entry : *entries) {
            LayoutDocumentElement element;
            element.type = entry->GetField<uint8_t>(field(0), 0);
            element.id = entry->GetField<int32_t>(field(2), 0);
            const Table* box = entry->GetPointer<const Table*>(field(1));
            // For type 1, steps through the wrapper to the element table. A wrapper with an empty
            // field 0 leaves box null and ends in the last branch below, like an entry with no
            // table at all.
            if (element.type == 1 && box != nullptr) {
                box = box->GetPointer<const Table*>(field(0));
            }
            if ((element.type == 1 || element.type == 3) && box != nullptr) {
                element.width = boxValue(box, 0);
                element.height = boxValue(box, 1);
                element.aspect = box->GetField<float>(field(2), -1.0f);
                if (const auto* margins = box->GetPointer<const TableVector*>(field(8))) {
                    for (const Table* margin : *margins) {
                        element.margins.push_back(margin->GetField<float>(field(0), 0.0f));
                    }
                }
                element.contentKind = box->GetField<uint8_t>(field(5), 0);
                if (const Table* path = box->GetPointer<const Table*>(field(6))) {
                    element.hasContentPath = true;
                    element.contentPath = stringField(path, 0);
                }
                if (const auto* properties = box->GetPointer<const TableVector*>(field(7))) {
                    // Set even for an empty vector, which keeps an empty property list distinct
                    // from none given.
                    element.hasProperties = true;
                    element.properties.reserve(properties->size());
                    for (const Table* property : *properties) {
                        element.properties.emplace_back(stringField(property, 0), stringField(property, 1));
                    }
                }
            } else if (element.type == 1 || element.type == 3) {
                element.type = 0; // no element table: nothing to make of it
            }
            // Entries of other types are kept too, with just their type and id, so the elements
            // stay in the order and number of the buffer.
            document.elements.push_back(std::move(element));
        }
    }
    if (const auto* entries = root->GetPointer<const TableVector*>(field(5))) {
        document.constraints.reserve(entries->size());
        for (const Table* entry : *entries) {
            LayoutDocumentConstraint constraint;
            if (const Table* from = entry->GetPointer<const Table*>(field(0))) {
                constraint.node = from->GetField<int32_t>(field(0), 0);
                constraint.anchor = from->GetField<uint8_t>(field(1), 0);
            }
            if (const Table* to = entry->GetPointer<const Table*>(field(1))) {
                constraint.targetNode = to->GetField<int32_t>(field(0), 0);
                constraint.targetAnchor = to->GetField<uint8_t>(field(1), 0);
            }
            constraint.kind = entry->GetField<uint8_t>(field(2), 0);
            document.constraints.push_back(constraint);
        }
    }
    // Reached only after both lists were copied completely.
    out = std::move(document);
    return true;
}

// FlatBuffers builds from the leaves up: a string, vector or table cannot be created while another
// table is open. So each element's strings, boxes and vectors are finished first, and the open
// table only takes their offsets.
std::vector<uint8_t> writeLayoutDocument(const LayoutDocument& document) {
    flatbuffers::FlatBufferBuilder fbb(1024);
    auto floatBox = [&](float value) {
        const uoffset_t start = fbb.StartTable();
        // A value of 0 equals the default and is not stored, but the table itself still exists. A
        // width of 0 therefore becomes an empty box and reads back as 0.
        fbb.AddElement<float>(field(0), value, 0.0f);
        return Offset<Table>(fbb.EndTable(start));
    };
    std::vector<Offset<Table>> entries;
    for (const LayoutDocumentElement& element : document.elements) {
        std::vector<Offset<Table>> margins;
        for (float m : element.margins) {
            margins.push_back(floatBox(m));
        }
        const auto marginVector = margins.empty() ? Offset<TableVector>() : fbb.CreateVector(margins);
        Offset<Table> path;
        if (element.hasContentPath) {
            const auto text = fbb.CreateString(element.contentPath.c_str(), element.contentPath.view().size());
            const uoffset_t pathStart = fbb.StartTable();
            fbb.AddOffset(field(0), text);
            path = Offset<Table>(fbb.EndTable(pathStart));
        }
        std::vector<Offset<Table>> properties;
        for (const auto& [key, value] : element.properties) {
            const auto k = fbb.CreateString(key.c_str(), key.view().size());
            const auto v = fbb.CreateString(value.c_str(), value.view().size());
            const uoffset_t propertyStart = fbb.StartTable();
            fbb.AddOffset(field(0), k);
            fbb.AddOffset(field(1), v);
            properties.push_back(Offset<Table>(fbb.EndTable(propertyStart)));
        }
        // An empty vector is written when hasProperties is set, so the flag survives a round trip.
        // A non-empty list reads back with the flag set even if it was clear here.
        const auto propertyVector =
            element.hasProperties || !properties.empty() ? fbb.CreateVector(properties) : Offset<TableVector>();
        // The value -1 is expressed by leaving the box out, which boxValue turns back into -1. A
        // free size of -2 gets a box like any other number.
        const auto width = element.width != -1.0f ? floatBox(element.width) : Offset<Table>();
        const auto height = element.height != -1.0f ? floatBox(element.height) : Offset<Table>();
        uoffset_t start = fbb.StartTable();
        if (!width.IsNull()) fbb.AddOffset(field(0), width);
        if (!height.IsNull()) fbb.AddOffset(field(1), height);
        // The default passed here has to match the one the reader uses: an aspect of -1 is not
        // stored and comes back as -1 from the reader's own default.
        fbb.AddElement<float>(field(2), element.aspect, -1.0f);
        if (!marginVector.IsNull()) fbb.AddOffset(field(8), marginVector);
        if (!path.IsNull()) fbb.AddOffset(field(6), path);
        if (!propertyVector.IsNull()) fbb.AddOffset(field(7), propertyVector);
        fbb.AddElement<uint8_t>(field(5), element.contentKind, 0);
        Offset<Table> box(fbb.EndTable(start));
        // Adds the wrapper that the verifier and the reader expect for type 1; every other type
        // points straight at the element table.
        if (element.type == 1) {
            start = fbb.StartTable();
            fbb.AddOffset(field(0), box);
            box = Offset<Table>(fbb.EndTable(start));
        }
        start = fbb.StartTable();
        fbb.AddElement<int32_t>(field(2), element.id, 0);
        fbb.AddOffset(field(1), box);
        fbb.AddElement<uint8_t>(field(0), element.type, 0);
        entries.push_back(Offset<Table>(fbb.EndTable(start)));
    }
    std::vector<Offset<Table>> constraints;
    auto anchorRef = [&](int32_t node, uint8_t code) {
        const uoffset_t start = fbb.StartTable();
        fbb.AddElement<int32_t>(field(0), node, 0);
        fbb.AddElement<uint8_t>(field(1), code, 0);
        return Offset<Table>(fbb.EndTable(start));
    };
    for (const LayoutDocumentConstraint& c : document.constraints) {
        const auto from = anchorRef(c.node, c.anchor);
        const auto to = anchorRef(c.targetNode, c.targetAnchor);
        const uoffset_t start = fbb.StartTable();
        fbb.AddOffset(field(0), from);
        fbb.AddOffset(field(1), to);
        fbb.AddElement<uint8_t>(field(2), c.kind, 0);
        constraints.push_back(Offset<Table>(fbb.EndTable(start)));
    }
    // Both vectors are written even when empty, and before the root table is opened.
    const auto elementVector = fbb.CreateVector(entries);
    const auto constraintVector = fbb.CreateVector(constraints);
    const uoffset_t start = fbb.StartTable();
    fbb.AddOffset(field(4), elementVector);
    fbb.AddOffset(field(5), constraintVector);
    fbb.Finish(Offset<Table>(fbb.EndTable(start)));
    return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

// Returns false with the container untouched when the bytes are refused; readLayoutDocument has
// reported the reason by then.
bool applyLayoutDocumentBytes(LayoutContainer& container, const uint8_t* data, size_t size) {
    LayoutDocument document;
    if (!readLayoutDocument(data, size, document)) {
        return false;
    }
    container.applyDocument(document);
    return true;
}

} // namespace ql
