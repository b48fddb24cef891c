#pragma once

#include <vector>

#include "core/String.h"

// The items of an asset descriptor: a descriptor is a name followed by items separated by ';', each item
// a kind name with its argument list, "kind(argument,number)". Spaces are dropped before an item is read.
// Indices count UTF-8 characters. Any text is accepted: what does not parse gives an empty record.

namespace ql {

struct DescriptorItem {
    // The kinds, by their index in descriptorKindNames().
    static constexpr int kFrameKind = 0;
    static constexpr int kScaleKind = 1;
    static constexpr int kTintKind = 2;
    static constexpr int kUnknownKind = 3;
    int kind = kUnknownKind; // index in descriptorKindNames()
    String argument;         // the argument list's first field
    float number = 0.0f;     // its second field as a decimal number
};

// The item kinds in their fixed order; index 3 stands for no known kind.
const std::vector<const char*>& descriptorKindNames();
// The index of the kind name (exact, case-sensitive, first match), or 3 when absent.
int findKindIndex(const String& name);
// Field n (from 0) of a text whose fields are divided by ','. A text with fewer separators gives the field
// after the last one found, so a list without a separator gives itself for every field; a separator in
// the first character does not end field 0.
String descriptorField(const String& text, int n);
// descriptorField read with strtof (0 when the field holds no number).
float descriptorNumberField(const String& text, int n);
// One item; an unknown kind (or a missing '(') gives the empty record.
DescriptorItem parseDescriptorItem(const String& text);
// A descriptor split at its first ';': the name before it (the whole text when there is none) and the
// items after it, each read by parseDescriptorItem (unknown kinds kept as empty records, in place).
struct AssetDescriptor {
    String name;
    std::vector<DescriptorItem> items;
    // The number of the last item of that kind, or `fallback` when no item has it.
    float numberOf(int kind, float fallback) const;
};
AssetDescriptor splitAssetDescriptor(const String& descriptor);
// The items after the descriptor's name.
std::vector<DescriptorItem> parseDescriptorItems(const String& descriptor);

} // namespace ql
