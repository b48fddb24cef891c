#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 16-byte asset ids: their text form, ids derived from a kind and a path, random ids and the 31-bit id
// hash that meta records keep beside the id.

namespace ql {

struct AssetId {
    std::array<uint8_t, 16> bytes{};

    bool isNull() const;
    bool operator==(const AssetId& other) const { return bytes == other.bytes; }
    bool operator!=(const AssetId& other) const { return bytes != other.bytes; }
    bool operator<(const AssetId& other) const { return bytes < other.bytes; }
};

// Hash of the 16 bytes for hash maps (64-bit FNV-1a).
struct AssetIdHasher {
    size_t operator()(const AssetId& id) const;
};

constexpr int kAssetIdTextLength = 36;

// The 36-character 8-4-4-4-12 text, lower-case digits, bytes in order.
std::string formatAssetId(const AssetId& id);
// Reads an id text (digits in either case, '-' at positions 8, 13, 18, 23). Anything else gives false and
// leaves out untouched.
bool parseAssetId(std::string_view text, AssetId& out);
// The same, giving the null id for a text that is not an id text.
AssetId parseAssetId(std::string_view text);
bool isAssetIdText(std::string_view text);

// Plain FNV-1a of the bytes taken unsigned (32 and 64 bit).
uint32_t fnv1a32Unsigned(const void* data, size_t length);
uint64_t fnv1a64Unsigned(const void* data, size_t length);

// The id derived from a kind's name hash and a path: stable across runs and devices; version-4 and
// variant bits set as in a random UUID.
AssetId derivedAssetId(uint32_t kindHash, std::string_view path);
// A random id led by the kind's name hash (one shared generator; main thread only).
AssetId randomAssetId(uint32_t kindHash);
// Bytes (at most 16 taken; fewer are padded with zeros) with bytes 0 to 3 replaced by the kind hash.
AssetId assetIdFromBytes(uint32_t kindHash, const uint8_t* bytes, size_t length);
// The non-negative 31-bit id hash: 0 for the null id, else FNV-1a of the bytes re-mixed while negative.
int32_t assetIdHash(const AssetId& id);

class FieldVisitor;
// Reads or writes an id as its text form under the name: an empty text read back gives the null id, as
// does a text that is not an id.
void visitAssetId(AssetId& id, FieldVisitor& visitor, const char* name);

} // namespace ql
