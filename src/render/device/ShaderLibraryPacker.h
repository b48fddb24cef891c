#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes variant-library files (the layout SpirvVariantLibrary reads): for content tools and tests.

namespace ql {

struct PackedVariant {
    uint64_t defineMask = 0; // bit i = the i-th define name in ascending byte order
    std::vector<uint8_t> module; // SPIR-V words as bytes
};

// Names are written in the given order; modules follow the variant table, 4-byte aligned.
std::vector<uint8_t> packVariantLibrary(const std::vector<std::string>& defineNames,
                                        const std::vector<PackedVariant>& variants);

} // namespace ql
