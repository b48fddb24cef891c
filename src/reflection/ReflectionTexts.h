#pragma once

// Stored texts of the reflection library: keys under which visitors store component values, the skip marker
// of field annotations, the resource-name prefix and separator, registry log lines and messages.

namespace ql::reflection_texts {

// Component keys of Vec2/Vec3/IntVec2/IntVec3 members (first, second, third).
inline constexpr const char* kComponentKeys[3] = {"x", "y", "z"};
// Colour component keys for bytes 0 (bits 0-7) to 3 (bits 24-31) of a packed ARGB value.
inline constexpr const char* kColourKeys[4] = {"b", "g", "r", "a"};
// Member keys of a ResourceNamePair.
inline constexpr const char* kResourceFileKey = "file";
inline constexpr const char* kResourceNameKey = "name";
// The scheme prefix removed from the front of resource file paths (7 characters).
inline constexpr const char* kResourceFilePrefix = "file://";
inline constexpr int kResourceFilePrefixLength = 7;
// Separator of ResourceNamePair::parse (2 characters).
inline constexpr const char* kResourcePairSeparator = "::";
inline constexpr int kResourcePairSeparatorLength = 2;

// A field whose annotation contains this 13-character text is left out of every walk.
inline constexpr const char* kSkipMarker = "[not-visited]";
inline constexpr int kSkipMarkerLength = 13;

// Keys of an asset reference's members.
inline constexpr const char* kAssetNameKey = "name";
inline constexpr const char* kAssetIdKey = "id";

// Names under which visitStringMap transfers the keys and the values of a map.
inline constexpr const char* kStringMapKeysFormat = "%s.keys";
inline constexpr const char* kStringMapValuesFormat = "%s.values";

// Registry callback lines.
inline constexpr const char* kRegistryLogPrefix = "[types]";
inline constexpr const char* kRegistryEventLabels[4] = {" registered", " entry", " released", " duplicate"};
inline constexpr const char* kRegistryLineFormat = "%s %s";
inline constexpr const char* kRegisteredTypeFormat = "%016llx %s";

// Messages.
inline constexpr const char* kDuplicateTypeKey = "Type registry: type %s has the key %016llx of %s; the first stays";
inline constexpr const char* kNamedValuesHashTaken = "Type registry: named values %s share the name hash of %s";
inline constexpr const char* kUnknownValueName = "Named values %s: no name %s";
inline constexpr const char* kUnknownValue = "Named values %s: no name for %d";
inline constexpr const char* kReleaseUnknownEntry = "Type registry: release of key %016llx, which has no entry";
inline constexpr const char* kCountOutOfRange = "Reflection: element count %d of %s is out of range";
inline constexpr const char* kListIndexOutOfRange = "List adapter: %s at index %lld of %lld elements";
inline constexpr const char* kBadAssetIdText = "Asset reference: malformed id text %s";
inline constexpr const char* kObjectTypeIdZero = "Object factory: type id 0 of %s";
inline constexpr const char* kObjectTypeIdTaken = "Object factory: type id %d of %s is taken by %s; the first stays";
inline constexpr const char* kObjectMakerMissing = "Object factory: no maker for %s";
inline constexpr const char* kUnknownObjectTypeId = "Object factory: no class with type id %d";
inline constexpr const char* kPropertyAlternative = "Material property %s: the value holds alternative %d, not %d";

} // namespace ql::reflection_texts
