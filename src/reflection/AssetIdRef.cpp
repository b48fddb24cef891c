/*
 * Converts 16-byte asset ids to and from dashed text and answers path lookups through one
 * process-wide resolver. Both text conversions use the same digit and layout rules, so text that
 * idText writes for a non-null id reads back through setIdFromText. The free lookup functions load
 * the resolver pointer on each call and give empty results while it is null.
 */
#include "reflection/AssetIdRef.h"
#include "core/Utf8.h"

#include <atomic>

namespace ql {

namespace {

// Where the two hexadecimal digits of each id byte go in the 8-4-4-4-12 text.
constexpr int kDigitPositions[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr int kDashPositions[4] = {8, 13, 18, 23};


std::atomic<AssetPathResolver*> gResolver{nullptr};

} // namespace

bool AssetIdRef::isNull() const {
    for (uint8_t byte : id) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

void AssetIdRef::clear() {
    id.fill(0);
    name.clear();
}

String AssetIdRef::idText() const {
    if (isNull()) {
        return String();
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[kIdTextLength + 1];
    for (int i = 0; i < kIdTextLength; ++i) {
        text[i] = '-';
    }
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte goes first: byte 4 with the value 0x3f puts '3' at position 9
        // and 'f' at position 10.
        text[kDigitPositions[i]] = kDigits[id[static_cast<size_t>(i)] >> 4];
        text[kDigitPositions[i] + 1] = kDigits[id[static_cast<size_t>(i)] & 15];
    }
    text[kIdTextLength] = '\0';
    return String::fromBytes(text, kIdTextLength, kIdTextLength);
}

bool AssetIdRef::setIdFromText(const String& text) {
    // The fixed positions read below reach index 35, so the length is settled before any of them
    // is read. This also refuses the empty text that idText gives for a null id.
    if (text.length() != kIdTextLength) {
        return false;
    }
    const char* bytes = text.c_str();
    for (int dash : kDashPositions) {
        if (bytes[dash] != '-') {
            return false;
        }
    }
    // Digits collect in a local array, so a bad digit in the last pair still leaves id unchanged.
    std::array<uint8_t, 16> parsed{};
    for (int i = 0; i < 16; ++i) {
        const int high = parseHexDigit(static_cast<unsigned char>(bytes[kDigitPositions[i]]));
        const int low = parseHexDigit(static_cast<unsigned char>(bytes[kDigitPositions[i] + 1]));
        if (high < 0 || low < 0) {
            return false;
        }
        parsed[static_cast<size_t>(i)] = static_cast<uint8_t>(high * 16 + low);
    }
    id = parsed;
    return true;
}

AssetPathResolver::~AssetPathResolver() = default;

AssetPathResolver* getAssetPathResolver() {
    return gResolver.load(std::memory_order_acquire);
}

void setAssetPathResolver(AssetPathResolver* resolver) {
    // The release store pairs with the acquire load in getAssetPathResolver: a thread that sees
    // the pointer also sees the writes made before it was installed.
    gResolver.store(resolver, std::memory_order_release);
}

String assetResolvedPath(const AssetIdRef& ref) {
    AssetPathResolver* resolver = getAssetPathResolver();
    return resolver != nullptr ? resolver->resolvedPath(ref) : String();
}

AssetIdRef assetRefFromPath(const String& path) {
    AssetPathResolver* resolver = getAssetPathResolver();
    return resolver != nullptr ? resolver->refFromPath(path) : AssetIdRef();
}

std::string AssetPathResolver::assetName(const AssetIdRef& ref) {
    if (ref.isNull()) {
        return std::string();
    }
    // The name comes from the reference found by the path; ref's own name field is not consulted.
    const String path = resolvedPath(ref);
    return path.isEmpty() ? std::string() : refFromPath(path).name;
}

int32_t AssetPathResolver::assetType(const AssetIdRef&) {
    return -1;
}

} // namespace ql
