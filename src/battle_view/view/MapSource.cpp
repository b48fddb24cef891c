/*
 * Turns a location, a profile entry, an own map or a shared map into one set of answers: mode,
 * tile set, layout grid, name and author. The constructor settles the origin once and stores it as
 * the kind; the map getters then try the own map before the shared map and both before entry and
 * location. Map text and table layouts go through MapTextLayout and come out as a TileCodeGrid.
 * SharedMap copies itself by encoding and decoding, so a copy obeys the same bounds as a received
 * record.
 */
#include "battle_view/view/MapSource.h"

#include <algorithm>

#include "battle/BattleMapSource.h"
#include "core/ByteStream.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "datatools/TileGraphic.h"
#include "home/HomeModel.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapTextLayout.h"

namespace ql {

namespace {

// Probes the table silently first, so an empty or unknown name gives null and findInTable54 runs
// only for a row that exists.
const Table54Data* templateByName(const String& name) {
    DataTable* table = DataTables::getTable(54);
    if (table == nullptr || name.isEmpty() || table->findByNameSilent(name) == nullptr) return nullptr;
    return findInTable54(name, nullptr);
}

// Same silent probe as templateByName. If the default location's row is missing, a source of
// nothing keeps a null location.
const Table15Data* locationByName(const char* name) {
    DataTable* table = DataTables::getTable(15);
    if (table == nullptr || table->findByNameSilent(String(name)) == nullptr) return nullptr;
    return findInTable15(String(name), nullptr);
}

// The codes of a read layout; none when it did not load.
TileCodeGrid gridOfLayout(const MapTextLayout& layout) {
    // The grid without size returned here is what createLayout's size test turns into null.
    if (!layout.isLoaded()) return TileCodeGrid();
    TileCodeGrid grid(layout.width(), layout.height(), '.');
    for (int32_t r = 0; r < layout.height(); ++r) {
        for (int32_t c = 0; c < layout.width(); ++c) grid.setCode(c, r, layout.getChar(c, r));
    }
    return grid;
}

TileCodeGrid gridOfMapText(const std::string& text, int32_t mode) {
    MapTextLayout layout;
    layout.parse(text, mode);
    return gridOfLayout(layout);
}

} // namespace

// The order of the writes is the wire format: decode reads in the same order, so both must change
// together. A null template goes out as an empty name, which templateByName turns back into null.
void SharedMap::encode(ByteStream& stream) const {
    stream.writeVarInt(gameMode);
    stream.writeString(templ != nullptr ? templ->getName() : String());
    stream.writeString(name);
    // Passing c_str() ends the text at its first zero byte.
    stream.writeString(String(mapText.c_str()));
    stream.writeString(author);
}

std::unique_ptr<SharedMap> SharedMap::decode(ByteStream& stream) {
    auto map = std::make_unique<SharedMap>();
    map->gameMode = stream.readVarInt();
    const String templName = stream.readString(256);
    map->name = stream.readString(256);
    const String text = stream.readString(kMaxTextBytes);
    map->author = stream.readString(256);
    // One check after the reads covers them all, and a failure drops the whole record. An unknown
    // template name is no failure: the map is returned with a null templ.
    if (stream.hasFailed()) return nullptr;
    map->templ = templateByName(templName);
    map->mapText = text.c_str();
    return map;
}

std::unique_ptr<SharedMap> SharedMap::copy() const {
    // Refused before encoding, as decode would reject the text anyway. A text of exactly 4096
    // bytes leaves 904 of the 5000 for everything else in the record.
    if (mapText.size() > static_cast<size_t>(kMaxTextBytes)) {
        reportError("a shared map's text is too long to copy", false);
        return nullptr;
    }
    ByteStream out(kCopyBytes);
    encode(out);
    if (out.getLength() > kCopyBytes) {
        reportError("a shared map does not fit its copy stream", false);
        return nullptr;
    }
    ByteStream in(out.getData(), out.getLength());
    return decode(in);
}

// Location, entry and own map are held as plain pointers, so they must outlive the source and its
// clones.
MapSource::MapSource(const Table15Data* location, const ProfileEntry* entry, const MapDocument* userMap,
                     const SharedMap* sharedMap)
    : location_(location), entry_(entry), userMap_(userMap) {
    using namespace map_source;
    // An entry without a location plays on the location its row names.
    if (location_ == nullptr && entry_ != nullptr) {
        location_ = entry_->getRow();
    }
    // A shared map passed in wins over the entry's attached bytes, and an own map keeps those
    // bytes from being decoded at all.
    if (sharedMap != nullptr) {
        sharedMap_ = sharedMap->copy();
    } else if (userMap_ == nullptr && entry_ != nullptr && !entry_->attachedMapBytes.empty()) {
        // The entry's attached shared map (bytes that do not decode attach nothing).
        ByteStream in(entry_->attachedMapBytes.data(), static_cast<int32_t>(entry_->attachedMapBytes.size()));
        sharedMap_ = SharedMap::decode(in);
    }
    // Maps outrank the entry's type: an entry of type 16 with a readable attached map becomes a
    // shared map source, not one without a map.
    if (userMap_ != nullptr) {
        kind_ = kOwnMapKind;
    } else if (sharedMap_ != nullptr) {
        kind_ = kSharedMapKind;
    } else if (location_ != nullptr || entry_ != nullptr) {
        const int32_t type = entry_ != nullptr ? entry_->getId() : -1;
        // Type 16 gives index 2 and so kind 4, no map; type 18 gives index 4 and kind 0. Other
        // types, and the -1 of a missing entry, count as a location.
        kind_ = type >= 14 && type <= 19 ? kEntryTypeKinds[type - 14] : kLocationKind;
    } else {
        kind_ = kNothingKind;
        location_ = locationByName(kDefaultLocation);
    }
}

// Only the shared map is duplicated; the kind is taken over, not worked out again.
MapSource::MapSource(const MapSource& other)
    : location_(other.location_), entry_(other.entry_), userMap_(other.userMap_),
      sharedMap_(other.sharedMap_ != nullptr ? other.sharedMap_->copy() : nullptr), kind_(other.kind_) {}

MapSource::~MapSource() = default;

std::unique_ptr<MapSource> MapSource::clone() const { return std::make_unique<MapSource>(*this); }

int32_t MapSource::getGameMode() const {
    if (kind_ == map_source::kNoMapKind) return -1;
    if (userMap_ != nullptr) return userMap_->gameMode;
    if (sharedMap_ != nullptr) return sharedMap_->gameMode;
    // A negative kind means the entry names no mode, so the location's referenced mode answers.
    if (entry_ != nullptr && entry_->getKind() >= 0) return entry_->getKind();
    if (location_ != nullptr) return location_->getReferencedGameMode();
    return -1;
}

const Table47Data* MapSource::getTileSet() const {
    if (kind_ == map_source::kNoMapKind) return nullptr;
    if (userMap_ != nullptr) return userMap_->getTileSet();
    if (sharedMap_ != nullptr) return templateTileSet(sharedMap_->templ, sharedMap_->gameMode);
    // The entry's row is asked before location_, while createLayout reads location_ alone. When a
    // source has both, tile set and layout can therefore come from different rows.
    if (entry_ != nullptr && entry_->getRow() != nullptr && entry_->getRow()->ref1.get() != nullptr) {
        return entry_->getRow()->ref1.get(); // the entry's row's tile set
    }
    if (entry_ != nullptr && entry_->getKind() >= 0) {
        if (const Table47Data* set = firstTileSetForMode(entry_->getKind())) return set;
    }
    return location_ != nullptr ? location_->ref1.get() : nullptr;
}

std::unique_ptr<TileCodeGrid> MapSource::createLayout() const {
    if (kind_ == map_source::kNoMapKind) return nullptr;
    TileCodeGrid grid;
    if (userMap_ != nullptr) {
        grid = gridOfMapText(userMap_->mapText, userMap_->gameMode);
    } else if (sharedMap_ != nullptr) {
        grid = gridOfMapText(sharedMap_->mapText, sharedMap_->gameMode);
    } else if (location_ != nullptr) {
        // Read as the battle at the location reads its layout (rows of unequal length shift).
        MapTextLayout layout;
        layout.readTableRow(kBattleLayoutTable, locationLayoutName(*location_));
        grid = gridOfLayout(layout);
    }
    // Catches a layout that did not load as well as a source that has no map and no location.
    if (grid.getWidth() <= 0 || grid.getHeight() <= 0) return nullptr;
    return std::make_unique<TileCodeGrid>(std::move(grid));
}

String MapSource::getMapName() const {
    if (kind_ == map_source::kNoMapKind) return String();
    if (userMap_ != nullptr) return userMap_->name;
    if (sharedMap_ != nullptr) return sharedMap_->name;
    if (location_ != nullptr) return location_->getStringCopy();
    return String();
}

// With the name Dune and the fallback player text the result is "Player map: Dune". An empty name
// returns early, so no template is shown around nothing.
String MapSource::formatMapName() const {
    using namespace map_source;
    const String name = getMapName();
    if (name.isEmpty()) return name;
    String templ;
    if (userMap_ != nullptr || sharedMap_ != nullptr) {
        templ = getEntryType() == 13 ? localizedTextOr(kEventMapNameKey, kEventMapNameText)
                                     : localizedTextOr(kPlayerMapNameKey, kPlayerMapNameText);
    } else {
        templ = localizedTextOr(kLocationNameKey, kLocationNameText);
    }
    return templ.replace(String(kNamePlaceholder), name);
}

String MapSource::authorText() const {
    // A source of nothing passes this test but has neither map, so it ends at the empty string
    // below.
    if (kind_ == map_source::kLocationKind || kind_ == map_source::kNoMapKind) return String();
    const int32_t type = getEntryType();
    if (type == 12 || type == 13) return String();
    if (userMap_ != nullptr) return userMap_->author;
    if (sharedMap_ != nullptr) return sharedMap_->author;
    return String();
}

int32_t MapSource::getEntryType() const { return entry_ != nullptr ? entry_->getId() : -1; }

} // namespace ql
