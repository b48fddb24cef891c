/*
 * Passes a property set's fields through a FieldVisitor, with one walk for whatever visitor comes
 * in. Each plain value is handed over and replaced by what the visitor returns, so the object's
 * present contents are the input of the walk. visitFields takes the two texts and the number, then
 * the two lists, and gives each property to visitEntry, which settles the kind before it touches
 * the value.
 */
#include "assets/PropertySetAsset.h"

#include <algorithm>
#include <array>

#include "reflection/FieldVisitor.h"

namespace ql {

namespace {

constexpr const char* kFirstKey = "first";
constexpr const char* kSecondKey = "second";
constexpr const char* kNumberKey = "number";
constexpr const char* kTextsKey = "texts";
constexpr const char* kPropertiesKey = "properties";
constexpr const char* kKindKey = "kind";
constexpr const char* kNameKey = kFirstKey; // an entry's name shares the first text's key
constexpr const char* kValueKey = "value";

// Switches the value to the kind's alternative (its empty value) when it holds another one.
void matchKind(PropertyEntry& entry) {
    // std::get throws when the variant holds another alternative, so this has to run before
    // visitEntry takes the value. A value that already fits is kept; an unknown kind leaves the
    // old one in place, unvisited.
    switch (entry.kind) {
    case kPropertyTexture:
        if (entry.value.index() != kPropertyTexture) entry.value = AssetIdRef();
        break;
    case kPropertyScalar:
        if (entry.value.index() != kPropertyScalar) entry.value = 0.0f;
        break;
    case kPropertyVector:
        if (entry.value.index() != kPropertyVector) entry.value = std::array<float, 4>{};
        break;
    default:
        break;
    }
}

void visitEntry(FieldVisitor& visitor, PropertyEntry& entry) {
    entry.kind = visitor.visitInt(entry.kind, kKindKey, 0);
    entry.name = visitor.visitString(entry.name, kNameKey, String());
    matchKind(entry);
    switch (entry.kind) {
    case kPropertyVector: {
        auto& values = std::get<kPropertyVector>(entry.value);
        const int32_t n = visitor.beginArray(4, kValueKey);
        if (n >= 1) {
            // Only a whole vector is taken; a shorter or longer one keeps the four values.
            for (int i = 0; n == 4 && i < 4; ++i) {
                values[static_cast<size_t>(i)] = visitor.visitFloatElement(values[static_cast<size_t>(i)]);
            }
            // Called for a count of 1 or more even when no element was taken, as with 3 or 5; a
            // count below 1 skips it.
            visitor.endArray();
        }
        break;
    }
    case kPropertyScalar: {
        float& value = std::get<kPropertyScalar>(entry.value);
        value = visitor.visitFloat(value, kValueKey, 0.0f);
        break;
    }
    case kPropertyTexture:
        visitor.visitAssetIdRef(std::get<kPropertyTexture>(entry.value), kValueKey);
        break;
    default:
        break;
    }
}

} // namespace

PropertyEntry newPropertyEntry() {
    PropertyEntry entry;
    entry.kind = kPropertyTexture;
    entry.value = AssetIdRef();
    return entry;
}

namespace assetkinds {
const AssetType& propertySet() {
    static const AssetType kind("PropertySetAsset");
    return kind;
}
} // namespace assetkinds

void PropertySetAsset::visitFields(FieldVisitor& visitor) {
    firstText = visitor.visitString(firstText, kFirstKey, String());
    secondText = visitor.visitString(secondText, kSecondKey, String());
    number = visitor.visitInt(number, kNumberKey, 0);

    const int32_t textCount = visitor.beginArray(static_cast<int32_t>(texts.size()), kTextsKey);
    if (textCount < 1) {
        texts.clear();
    } else {
        // A count of 70000 gives 65536 texts; the elements past the cut are not visited.
        texts.resize(static_cast<size_t>(std::min(textCount, kMaxEntries)));
        for (String& text : texts) {
            if (visitor.hasFailed()) break;
            text = visitor.visitStringElement(text);
        }
        visitor.endArray();
    }

    const int32_t count = visitor.beginArray(static_cast<int32_t>(properties.size()), kPropertiesKey);
    if (count < 1) {
        properties.clear();
        return;
    }
    // Only added entries are copies of the new one. Those already in the list keep their contents,
    // which visitEntry then passes on as the current values.
    properties.resize(static_cast<size_t>(std::min(count, kMaxEntries)), newPropertyEntry());
    for (PropertyEntry& entry : properties) {
        if (visitor.hasFailed()) break;
        if (!visitor.beginElementObject()) {
            // The entry stays as it is, and endObject is left out because no object was begun.
            continue;
        }
        visitEntry(visitor, entry);
        visitor.endObject();
    }
    visitor.endArray();
}

} // namespace ql
