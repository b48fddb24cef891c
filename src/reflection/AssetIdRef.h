#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"

// A reference to a registered asset by its 16-byte id, as records hold it. The assets themselves and their
// registry belong to a higher library, which installs an AssetPathResolver to map references to paths and
// back; until one is installed, references resolve to nothing.

namespace ql {

class Asset; // the asset base class (text system)

struct AssetIdRef {
    static constexpr int kIdTextLength = 36; // 8-4-4-4-12 lower-case hexadecimal digits

    std::array<uint8_t, 16> id{}; // all zero = null
    std::string name;
    // The asset types that setAssetRefFromText accepts for a name it looks up; empty: any type. clear()
    // keeps them.
    std::vector<int32_t> allowedTypes;
    // Set on the elements of an AssetIdRefList: the list's owner and tag.
    std::weak_ptr<Asset> owner;
    int32_t tag = 0;

    bool isNull() const;
    // Empties the id (all zero) and the name.
    void clear();
    // The id as 8-4-4-4-12 lower-case hexadecimal digit pairs; the empty text for a null id.
    String idText() const;
    // Parses an id text (hexadecimal letters in either case). A text that is not exactly the 36-character
    // layout is refused: false, the id is left as it was.
    bool setIdFromText(const String& text);

    bool operator==(const AssetIdRef& other) const { return id == other.id && name == other.name; }
};

// A list of references with the owner and tag its elements copy.
struct AssetIdRefList {
    std::vector<AssetIdRef> items;
    std::weak_ptr<Asset> owner;
    int32_t tag = 0;

    int count() const { return static_cast<int>(items.size()); }
    void resize(int n) { items.resize(n > 0 ? static_cast<size_t>(n) : 0); }
};

// Maps references to asset paths and back (installed by the asset registry's library).
class AssetPathResolver {
public:
    virtual ~AssetPathResolver();
    // The path of the asset the reference resolves to; the empty text when it resolves to nothing.
    virtual String resolvedPath(const AssetIdRef& ref) = 0;
    // A reference to the registered asset found by a path; an empty reference when none is found.
    virtual AssetIdRef refFromPath(const String& path) = 0;
    // The name of the asset with the reference's id; the empty text when the id is unknown. By default
    // the name of the reference found by the id's path.
    virtual std::string assetName(const AssetIdRef& ref);
    // The type code of the asset with the reference's id; -1 when unknown (the default).
    virtual int32_t assetType(const AssetIdRef& ref);
};

// The installed resolver, or null. Not owned.
AssetPathResolver* getAssetPathResolver();
void setAssetPathResolver(AssetPathResolver* resolver);

// Through the installed resolver; the empty text / an empty reference when none is installed.
String assetResolvedPath(const AssetIdRef& ref);
AssetIdRef assetRefFromPath(const String& path);

} // namespace ql
