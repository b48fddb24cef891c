/*
 * Walks a described record through a FieldVisitor and stores back whatever the visitor returns, so
 * one path serves both reading and writing. Control goes from visitObject or FieldWalker::walk to
 * visitFields, which climbs the parent chain, then to visitField, which picks the field's handler
 * or the default visit by type code. Nested records re-enter visitObject, while containers run
 * visitElement through visitContainerElements. A value is loaded from its address, visited, stored
 * at the same address and then committed through the accessor if the field has one. Resource names
 * are also handed to the current load queue, if there is one.
 */
#include "reflection/FieldWalker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "reflection/ListAdapter.h"
#include "reflection/ReflectionTexts.h"
#include "reflection/ResourceLoadQueue.h"
#include "reflection/ResourceNamePair.h"

namespace ql {

namespace texts = reflection_texts;

void FieldWalker::walk(void* object, FieldVisitor& visitor) const {
    visitFields(*this, object, visitor, type_);
}

// A null object still gives an empty bracket: beginObject and endObject are called, and
// visitFields returns between them without visiting anything.
bool visitObject(void* object, const char* name, const TypeDescriptor* type, FieldVisitor& visitor) {
    if (!visitor.beginObject(name, type)) {
        return false;
    }
    const FieldWalker walker(type, true);
    visitFields(walker, object, visitor, type);
    visitor.endObject();
    return true;
}

void visitFields(const FieldWalker& walker, void* object, FieldVisitor& visitor, const TypeDescriptor* type) {
    if (object == nullptr) {
        return;
    }
    char* base = static_cast<char*>(object);
    // The field array has no count; an entry with a null name ends it, so a descriptor array
    // without that entry would be read past its end.
    for (const TypeDescriptor* current = type; current != nullptr; current = current->parent) {
        if (current->fields != nullptr) {
            for (const FieldDescriptor* field = current->fields; field->name != nullptr; ++field) {
                visitField(base, *field, visitor);
            }
        }
        if (!walker.includeParents()) {
            break;
        }
        // The offset belongs to the type just walked and says where its parent part starts, so it
        // must be added before the loop moves on to the parent. Offsets add up: with parentOffset
        // 8 and then 16, the grandparent's fields are addressed from byte 24 of the record.
        base += current->parentOffset;
    }
}

bool annotationSkipsField(const char* annotation, int length) {
    if (annotation == nullptr || length < texts::kSkipMarkerLength) {
        return false;
    }
    // The loop bound keeps the comparison inside the given length, so the annotation needs no
    // terminator. The marker may stand anywhere in the text. The test for '[' is a cheap filter
    // ahead of memcmp and relies on the marker starting with that character.
    for (int i = 0; i + texts::kSkipMarkerLength <= length; ++i) {
        if (annotation[i] == '[' && std::memcmp(annotation + i, texts::kSkipMarker, texts::kSkipMarkerLength) == 0) {
            return true;
        }
    }
    return false;
}

void visitField(void* object, const FieldDescriptor& field, FieldVisitor& visitor) {
    // This check comes before the handler, so a field with a code out of range is skipped even if
    // it has a handler.
    if (field.typeCode < kFirstFieldType || field.typeCode > kLastFieldType) {
        return;
    }
    if (annotationSkipsField(field.annotation.data(), static_cast<int>(field.annotation.size()))) {
        return;
    }
    if (field.handler) {
        field.handler->visit(visitor, object, field);
        return;
    }
    visitFieldByType(object, field, visitor);
}

// A null name is reported as empty text, so the caller need not check it.
void reportVisitedCountOutOfRange(int32_t count, const char* name) {
    reportError(String::format(texts::kCountOutOfRange, count, name != nullptr ? name : ""));
}

namespace {

// Writes a value back through the accessor; members reached by address were changed in place.
void commit(void* object, const FieldDescriptor& field, void* address) {
    // Both the flag and the accessor are needed. The whole value at the address is handed over, so
    // this must run after the visit has stored its result there.
    if ((field.flags & kFieldHasAccessor) != 0 && field.accessor) {
        field.accessor->set(object, address);
    }
}

template <typename V>
V load(const void* address) {
    // Copying the bytes avoids assuming that the address is aligned for V or that an object of
    // type V lives there.
    V value;
    std::memcpy(&value, address, sizeof(V));
    return value;
}

template <typename V>
void storeBytes(void* address, V value) {
    std::memcpy(address, &value, sizeof(V));
}

// The components of a Vec2, Vec3, IntVec2 or IntVec3 value at address, inside an open object.
void visitComponents(FieldVisitor& visitor, int32_t code, void* address) {
    // Codes 7 and 9 have two components, 8 and 10 three; 7 and 8 hold floats, 9 and 10 ints.
    // Components are four bytes apart, so the third one starts at byte 8.
    const int count = (code == 7 || code == 9) ? 2 : 3;
    char* bytes = static_cast<char*>(address);
    for (int k = 0; k < count; ++k) {
        char* component = bytes + k * 4;
        if (code == 7 || code == 8) {
            storeBytes(component, visitor.visitFloat(load<float>(component), texts::kComponentKeys[k], 0.0f));
        } else {
            storeBytes(component, visitor.visitInt(load<int32_t>(component), texts::kComponentKeys[k], 0));
        }
    }
}

// The four colour components, byte 0 (bits 0-7) first, each replaced in place before the next is visited.
uint32_t visitColourComponents(FieldVisitor& visitor, uint32_t colour) {
    for (int k = 0; k < 4; ++k) {
        const int shift = k * 8;
        const float component = static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
        const float read = visitor.visitFloat(component, texts::kColourKeys[k], 0.0f);
        uint32_t byte = 0;
        if (read > 0.0f) { // negative and NaN give 0
            // The cap must come before the conversion: 2.0 would otherwise give 510, which needs
            // nine bits and would spill into the next component. The fraction is cut off, not
            // rounded, so 0.5 gives 127.
            byte = static_cast<uint32_t>(std::min(read, 1.0f) * 255.0f);
        }
        // Clears one byte and puts the new one in its place. For k = 2, colour 0xFF804020 and a
        // read value of 0.5, the byte is 0x7F and the colour becomes 0xFF7F4020.
        colour = (colour & ~(0xFFu << shift)) | (byte << shift);
    }
    return colour;
}

// The two strings of a resource name pair, inside an open object; the file is queued with a batch current.
void visitResourcePairMembers(FieldVisitor& visitor, ResourceNamePair& pair) {
    // The file goes before the name; a visitor that depends on position needs the same order when
    // reading and writing.
    pair.setFile(visitor.visitString(pair.getFile(), texts::kResourceFileKey, String()));
    pair.setName(visitor.visitString(pair.getName(), texts::kResourceNameKey, String()));
}

void queueResourceFile(const String& file) {
    if (file.isEmpty()) {
        return;
    }
    // Without a current queue the name is just not queued; the visit itself is unaffected.
    if (ResourceLoadQueue* queue = currentResourceQueue()) {
        queue->addPath(file, -1, -1, -1, -1, false);
    }
}

void queueResourcePath(const String& path) {
    if (path.isEmpty()) {
        return;
    }
    if (ResourceLoadQueue* queue = currentResourceQueue()) {
        queue->add(path.c_str(), -1, -1, -1, -1, false);
    }
}

String toString(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

std::string toStdString(const String& text) {
    // Takes length() bytes instead of stopping at the first zero byte, so text with embedded zeros
    // keeps its full length.
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

// Each handled code ends in commit, even when beginObject returned false and the value is
// unchanged. Codes without a case return early and commit nothing.
void visitSingleValue(void* object, void* address, const FieldDescriptor& field, FieldVisitor& visitor) {
    const char* name = field.name;
    switch (field.typeCode) {
    case 1:
        storeBytes(address, visitor.visitInt(load<int32_t>(address), name, 0));
        break;
    case 2:
        storeBytes(address, visitor.visitInt64(load<int64_t>(address), name, 0));
        break;
    case 3:
        storeBytes(address, visitor.visitFloat(load<float>(address), name, 0.0f));
        break;
    case 4: {
        String& value = *static_cast<String*>(address);
        value = visitor.visitString(value, name, String());
        break;
    }
    case 5: {
        std::string& value = *static_cast<std::string*>(address);
        value = toStdString(visitor.visitString(toString(value), name, String()));
        break;
    }
    case 6: {
        bool& value = *static_cast<bool*>(address);
        value = visitor.visitBool(value, name, false);
        break;
    }
    case 7:
    case 8:
    case 9:
    case 10:
        if (visitor.beginObject(name, nullptr)) {
            visitComponents(visitor, field.typeCode, address);
            visitor.endObject();
        }
        break;
    case 11: {
        ResourceNamePair& pair = *static_cast<ResourceNamePair*>(address);
        if (visitor.beginObject(name, nullptr)) {
            visitResourcePairMembers(visitor, pair);
            visitor.endObject();
            // Queued after the bracket is closed, from the pair as it now stands, so writers queue
            // files as well as readers. If beginObject returns false nothing is queued.
            queueResourceFile(pair.getFile());
        }
        break;
    }
    case 13: {
        ResourcePath& path = *static_cast<ResourcePath*>(address);
        String read = visitor.visitString(path, name, String());
        // Unlike a plain string (code 4), an empty result does not overwrite the member: the old
        // path stays and is the one queued below.
        if (!read.isEmpty()) {
            path = read;
        }
        queueResourcePath(path);
        break;
    }
    case 15:
        if (visitor.beginObject(name, nullptr)) {
            storeBytes(address, visitColourComponents(visitor, load<uint32_t>(address)));
            visitor.endObject();
        }
        break;
    default:
        return;
    }
    commit(object, field, address);
}

void visitElement(FieldVisitor& visitor, const FieldDescriptor& field, const ContainerOps& ops, void* container,
                  int32_t i) {
    const int32_t code = field.typeCode;
    // Bools go through getBool and setBool because a packed container such as std::vector<bool>
    // has no element address to give.
    if (code == 6) {
        ops.setBool(container, i, visitor.visitBoolElement(ops.getBool(container, i)));
        return;
    }
    void* element = ops.element(container, i);
    if (element == nullptr) {
        return;
    }
    switch (code) {
    case 1:
        storeBytes(element, visitor.visitIntElement(load<int32_t>(element)));
        break;
    case 2:
        storeBytes(element, visitor.visitInt64Element(load<int64_t>(element)));
        break;
    case 3:
        storeBytes(element, visitor.visitFloatElement(load<float>(element)));
        break;
    case 4: {
        String read = visitor.visitStringElement(*static_cast<String*>(element));
        // Vector elements are replaced through the list adapter, other containers by assignment in
        // place. The cast relies on isVector() being true just for a std::vector of exactly this
        // element type.
        if (field.isVector()) {
            ListAdapterOf<String>(static_cast<std::vector<String>*>(container)).set(static_cast<size_t>(i), read);
        } else {
            *static_cast<String*>(element) = read;
        }
        break;
    }
    case 5: {
        std::string read = toStdString(visitor.visitStringElement(toString(*static_cast<std::string*>(element))));
        if (field.isVector()) {
            ListAdapterOf<std::string>(static_cast<std::vector<std::string>*>(container)).set(static_cast<size_t>(i), read);
        } else {
            *static_cast<std::string*>(element) = read;
        }
        break;
    }
    case 7:
    case 8:
    case 9:
    case 10:
        if (visitor.beginElementObject()) {
            visitComponents(visitor, code, element);
            visitor.endObject();
        }
        break;
    case 11: {
        // The visit works on a copy, which is then set as the element. If beginElementObject
        // returns false, the copy still equals the element and its value stays the same.
        ResourceNamePair read(*static_cast<ResourceNamePair*>(element));
        if (visitor.beginElementObject()) {
            visitResourcePairMembers(visitor, read);
            visitor.endObject();
            queueResourceFile(read.getFile());
        }
        if (field.isVector()) {
            ListAdapterOf<ResourceNamePair>(static_cast<std::vector<ResourceNamePair>*>(container))
                .set(static_cast<size_t>(i), read);
        } else {
            *static_cast<ResourceNamePair*>(element) = read;
        }
        break;
    }
    case 13: {
        ResourcePath& current = *static_cast<ResourcePath*>(element);
        String read = visitor.visitStringElement(current);
        // An empty result keeps the element's current path, as for a single path member.
        if (!read.isEmpty()) {
            if (field.isVector()) {
                ListAdapterOf<ResourcePath>(static_cast<std::vector<ResourcePath>*>(container))
                    .set(static_cast<size_t>(i), ResourcePath(read));
            } else {
                current = read;
            }
        }
        // The element is looked up again after the set, so the path queued is the one the
        // container now holds, whether replaced or kept.
        queueResourcePath(*static_cast<ResourcePath*>(ops.element(container, i)));
        break;
    }
    case 15:
        if (visitor.beginElementObject()) {
            storeBytes(element, visitColourComponents(visitor, load<uint32_t>(element)));
            visitor.endObject();
        }
        break;
    default:
        break;
    }
}

// Without container operations the field is left out entirely, with no beginArray call and no
// commit.
void visitContainerField(void* object, void* container, const FieldDescriptor& field, FieldVisitor& visitor) {
    if (!field.containerOps) {
        return;
    }
    const ContainerOps& ops = *field.containerOps;
    visitContainerElements(visitor, ops, container, field.name,
                           [&](int32_t i) { visitElement(visitor, field, ops, container, i); });
    // Commits once, after sizing and all element visits, so the accessor receives the finished
    // container. This also happens when the container was emptied or the visitor failed part-way.
    commit(object, field, container);
}

} // namespace

void visitFieldByType(void* object, const FieldDescriptor& field, FieldVisitor& visitor) {
    const int32_t code = field.typeCode;
    if (object == nullptr || code < kFirstFieldType || code > kLastFieldType || code == 12) {
        return;
    }
    if (code == 14) {
        // visitField has already run a handler if there is one, so this call matters when
        // visitFieldByType is called directly. A container of records without a handler is not
        // visited.
        if (field.isContainer()) {
            if (field.handler) {
                field.handler->visit(visitor, object, field);
            }
            return;
        }
        if (field.nestedType != nullptr) {
            // The nested record is visited in place at its offset, with its parents included. It
            // bypasses fieldAddress and commit, so an accessor on such a field is not used.
            visitObject(static_cast<char*>(object) + field.offset, field.name, field.nestedType, visitor);
        }
        return;
    }
    // A field that yields no address is skipped before the visitor is called, so nothing is
    // recorded or read for it.
    void* address = fieldAddress(object, field);
    if (address == nullptr) {
        return;
    }
    if (field.isContainer()) {
        visitContainerField(object, address, field, visitor);
    } else {
        visitSingleValue(object, address, field, visitor);
    }
}

} // namespace ql
