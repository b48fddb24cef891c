// Reads the input as an asset descriptor and as one item: every item parses to a known kind with its
// fields, or to the empty record, without reading outside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "assets/AssetDescriptor.h"
#include "core/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql::String text = ql::String::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size), -1);
    const ql::DescriptorItem item = ql::parseDescriptorItem(text);
    const int kinds = static_cast<int>(ql::descriptorKindNames().size());
    if (item.kind < 0 || item.kind >= kinds || (item.kind == ql::DescriptorItem::kUnknownKind && item.argument.length() != 0)) {
        std::abort();
    }
    for (const ql::DescriptorItem& each : ql::parseDescriptorItems(text)) {
        if (each.kind < 0 || each.kind >= kinds) {
            std::abort();
        }
    }
    (void)ql::descriptorField(text, static_cast<int>(size % 7));
    return 0;
}
