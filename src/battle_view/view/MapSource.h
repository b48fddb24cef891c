#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/String.h"

// Where a playable map comes from: a location (a table-15 row), a profile entry of the player's home
// model, one of the player's own maps, or a map another player shared. The map screens (the map info
// popup, the home's mode cards) read the map's mode, tile set, layout and name through one MapSource,
// whatever its origin.

namespace ql {

class ByteStream;
class ProfileEntry;
class Table15Data;
class Table47Data;
class Table54Data;
class TileCodeGrid;
struct MapDocument;

// A map received from another player: its game mode, template (a table-54 row), name, map text and the
// name of its maker. Copies go through its wire form so that a source owns its own record.
struct SharedMap {
    static constexpr int32_t kCopyBytes = 5000; // the stream a copy is encoded into
    static constexpr int32_t kMaxTextBytes = 4096;

    int32_t gameMode = -1;
    const Table54Data* templ = nullptr;
    String name;
    std::string mapText;
    String author;

    // Mode (varint), template row name, name, map text and author (strings).
    void encode(ByteStream& stream) const;
    // Null when the bytes run out or a text is over its bound (the stream's failure).
    static std::unique_ptr<SharedMap> decode(ByteStream& stream);
    // Through a kCopyBytes stream; null (reported) when the record does not fit.
    std::unique_ptr<SharedMap> copy() const;
};

namespace map_source {
// Kinds of a source.
inline constexpr int32_t kLocationKind = 0;
inline constexpr int32_t kOwnMapKind = 1;
inline constexpr int32_t kNothingKind = 2;
inline constexpr int32_t kSharedMapKind = 3;
inline constexpr int32_t kNoMapKind = 4;
// The kinds of sources of entries of types 14 to 19 (their entries are counters and results, not maps,
// except 14, 15 and 18).
inline constexpr int32_t kEntryTypeKinds[6] = {0, 0, 4, 4, 0, 4};
// The location a source of nothing shows.
inline constexpr const char kDefaultLocation[] = "meadow_map";
// The map name's templates and their placeholder.
inline constexpr const char kNamePlaceholder[] = "<name>";
inline constexpr const char kEventMapNameKey[] = "TID_MAP_NAME_EVENT";
inline constexpr const char kEventMapNameText[] = "Event map: <name>";
inline constexpr const char kPlayerMapNameKey[] = "TID_MAP_NAME_PLAYER";
inline constexpr const char kPlayerMapNameText[] = "Player map: <name>";
inline constexpr const char kLocationNameKey[] = "TID_MAP_NAME_LOCATION";
inline constexpr const char kLocationNameText[] = "<name>";
} // namespace map_source

class MapSource {
public:
    // With neither an own nor a shared map, the entry carries no shared map of its own here. The shared
    // map is copied (the source owns the copy); a source of nothing takes the default location row.
    MapSource(const Table15Data* location, const ProfileEntry* entry, const MapDocument* userMap,
              const SharedMap* sharedMap);
    MapSource(const MapSource& other);
    MapSource& operator=(const MapSource&) = delete;
    ~MapSource();

    std::unique_ptr<MapSource> clone() const;

    int32_t kind() const { return kind_; }
    const Table15Data* location() const { return location_; }
    const ProfileEntry* entry() const { return entry_; }
    const MapDocument* userMap() const { return userMap_; }
    const SharedMap* sharedMap() const { return sharedMap_.get(); }

    // -1 for a source without a map; else the first of the own map's, the shared map's, the entry's and
    // the location's mode that exists.
    int32_t getGameMode() const;
    const Table47Data* getTileSet() const;
    // The layout grid (own or shared map: its map text; else the location's layout); null for a source
    // without a map or a text that does not read.
    std::unique_ptr<TileCodeGrid> createLayout() const;
    String getMapName() const;
    bool hasMapName() const { return !getMapName().isEmpty(); }
    // The localized name template of the source with the name put in; empty without a name.
    String formatMapName() const;
    // The maker's name of an own or shared map (empty for other sources and for entries of types 12, 13).
    String authorText() const;
    int32_t getEntryType() const;

private:
    const Table15Data* location_ = nullptr;
    const ProfileEntry* entry_ = nullptr;
    const MapDocument* userMap_ = nullptr;
    std::unique_ptr<SharedMap> sharedMap_;
    int32_t kind_ = map_source::kNothingKind;
};

} // namespace ql
