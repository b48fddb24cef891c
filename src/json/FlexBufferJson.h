#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "json/JsonNode.h"

// FlexBuffers <-> JSON trees: any JSON tree as a FlexBuffers value, and back. The effect library's files,
// the model files' attribute maps and material descriptions are FlexBuffers documents read through here.

namespace ql {

// Largest FlexBuffers document the reader takes.
constexpr size_t kFlexBufferJsonMaxSize = 64u << 20;

// Maps are written with their keys sorted (the first of duplicate keys wins).
std::vector<uint8_t> jsonToFlexBuffer(const JsonNode& node);
// The tree of a FlexBuffers document: the buffer is verified first and nesting is limited; an empty,
// oversized, damaged or too deeply nested document gives null (reported). The caller owns the tree.
JsonNode* flexBufferToJson(const uint8_t* data, size_t size);

// Whether a FlexBuffers key (as `Reference::AsKey` gives it) ends inside the buffer [begin, begin + size),
// and its length. The FlexBuffers verifier checks where a key starts, not that its zero byte is there.
bool flexKeyLength(const char* key, const uint8_t* begin, size_t size, size_t& length);

} // namespace ql
