#include "render/device/ShaderLibraryPacker.h"

#include "render/device/SpirvVariantLibrary.h"

namespace ql {

namespace {

void putLe(std::vector<uint8_t>& out, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::vector<uint8_t> packVariantLibrary(const std::vector<std::string>& defineNames,
                                        const std::vector<PackedVariant>& variants) {
    std::vector<uint8_t> block;
    for (const std::string& name : defineNames) {
        block.insert(block.end(), name.begin(), name.end());
        block.push_back(0);
    }
    const size_t tableStart = kVariantLibraryHeaderSize + block.size() + 3;
    size_t moduleStart = tableStart + variants.size() * kVariantEntrySize;
    moduleStart = (moduleStart + 3) & ~size_t{3};
    std::vector<uint8_t> out(moduleStart, 0);
    putLe(out, 0, kVariantLibraryKind, 4);
    putLe(out, 8, defineNames.size(), 2);
    putLe(out, 10, variants.size(), 4);
    putLe(out, 14, block.size(), 4);
    std::copy(block.begin(), block.end(), out.begin() + kVariantLibraryHeaderSize);
    for (size_t i = 0; i < variants.size(); ++i) {
        const size_t entry = tableStart + i * kVariantEntrySize;
        putLe(out, entry, variants[i].defineMask, 8);
        putLe(out, entry + 8, out.size(), 4);
        putLe(out, entry + 12, variants[i].module.size(), 4);
        out.insert(out.end(), variants[i].module.begin(), variants[i].module.end());
        while (out.size() % 4 != 0) {
            out.push_back(0);
        }
    }
    return out;
}

} // namespace ql
