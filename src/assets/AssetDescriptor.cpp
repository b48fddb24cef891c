/*
 * Splits descriptor texts such as "hero;frame(walk,3);scale(2)" into a name and a list of typed
 * items. splitAssetDescriptor cuts at each ';' and hands every piece to parseDescriptorItem, which
 * looks the kind up in a fixed table and reads the arguments with the field helpers. No failure is
 * reported: an unreadable item becomes an empty record.
 */
#include "assets/AssetDescriptor.h"

#include <cstdlib>
#include <cstring>

namespace ql {

namespace {

constexpr char kDescriptorFieldSeparator = ',';
constexpr char kDescriptorKindSeparator = '(';
constexpr char kDescriptorTerminator = ')';
constexpr char kDescriptorItemSeparator = ';';

} // namespace

const std::vector<const char*>& descriptorKindNames() {
    // Positions are the kind numbers, so they must agree with DescriptorItem's constants; the
    // empty entry makes an empty name come out as index 3.
    static const std::vector<const char*> names = {"frame", "scale", "tint", "", "offset", "sound", "layer"};
    return names;
}

int findKindIndex(const String& name) {
    const std::vector<const char*>& names = descriptorKindNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::strlen(names[i]) == static_cast<size_t>(name.length()) &&
            std::memcmp(names[i], name.c_str(), static_cast<size_t>(name.length())) == 0) {
            return static_cast<int>(i);
        }
    }
    return DescriptorItem::kUnknownKind;
}

String descriptorField(const String& text, int n) {
    int position = 0;
    for (int i = 0; i < n; ++i) {
        // Past the next separator; none left: the walk stops where it is.
        const int separator = text.indexOfCharFrom(kDescriptorFieldSeparator, position);
        if (separator < 0) {
            break;
        }
        position = separator + 1;
    }
    const int end = text.indexOfCharFrom(kDescriptorFieldSeparator, position + 1);
    return end < 0 ? text.substring(position) : text.substring(position, end);
}

float descriptorNumberField(const String& text, int n) {
    const String field = descriptorField(text, n);
    return std::strtof(field.c_str(), nullptr);
}

// For "frame(walk, 3)" the space goes first, then a is 5 and b is 12, giving argument "walk" and
// number 3. A single field serves for both: "scale(2)" gives "2" and 2.
DescriptorItem parseDescriptorItem(const String& text) {
    const String item = text.replace(String(" "), String());
    const int a = item.indexOf(kDescriptorKindSeparator);
    const int b = item.indexOf(kDescriptorTerminator);
    const String kindName = a < 0 ? String() : item.substring(0, a);
    DescriptorItem result;
    const int kind = findKindIndex(kindName);
    // A missing '(' leaves the name empty and ends here, so below this check a is a real position.
    if (kind == DescriptorItem::kUnknownKind) {
        return result;
    }
    const String arguments = b < 0 ? item.substring(a + 1) : b <= a ? String() : item.substring(a + 1, b);
    result.argument = descriptorField(arguments, 0);
    result.number = descriptorNumberField(arguments, 1);
    result.kind = kind;
    return result;
}

float AssetDescriptor::numberOf(int kind, float fallback) const {
    // Searched from the back so that a later item overrides an earlier one: "x;scale(2);scale(3)"
    // gives 3 for kScaleKind.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->kind == kind) return it->number;
    }
    return fallback;
}

AssetDescriptor splitAssetDescriptor(const String& descriptor) {
    AssetDescriptor result;
    int start = descriptor.indexOf(kDescriptorItemSeparator);
    result.name = start < 0 ? descriptor : descriptor.substring(0, start);
    // start rests on the ';' before the current item and turns negative after the last one.
    while (start >= 0) {
        const int next = descriptor.indexOfCharFrom(kDescriptorItemSeparator, start + 1);
        result.items.push_back(parseDescriptorItem(next < 0 ? descriptor.substring(start + 1)
                                                            : descriptor.substring(start + 1, next)));
        start = next;
    }
    return result;
}

std::vector<DescriptorItem> parseDescriptorItems(const String& descriptor) {
    return splitAssetDescriptor(descriptor).items;
}

} // namespace ql
