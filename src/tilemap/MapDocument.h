#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"

// The player's maps and the map templates the editor offers: a map document is a game mode, a template
// (a row of table 54: parallel lists of game modes, tile sets of table 47 and layout names of table 55)
// and the map text. Game modes are named by the Index of their table-48 row.

namespace ql {

class CompressedString;
class GameData;
class MapEditController;
class TileKindSet;
class Table15Data;
class Table47Data;
class Table54Data;

// The position of the mode in the template's lists; -1 when it does not list it.
int32_t templateModeIndex(const Table54Data* templ, int32_t gameMode);
// The template lists the mode with a tile set and a non-empty layout name.
bool templateOffersMode(const Table54Data* templ, int32_t gameMode);
const Table47Data* templateTileSet(const Table54Data* templ, int32_t gameMode);
String templateLayoutName(const Table54Data* templ, int32_t gameMode);
// The template a document of the mode uses: the template itself when it is enabled and offers the mode,
// else the first other enabled template with the same tile set and layout name for the mode, else the
// first other enabled template that offers it; without a template the first enabled one offering it.
const Table54Data* findTemplateForMode(const Table54Data* templ, int32_t gameMode);
// The tile set of the first enabled template that lists the mode; null when none.
const Table47Data* firstTileSetForMode(int32_t gameMode);
// The rows of the named layout of a data table (column 1, one line a row) as a grid text; empty when the
// table or the row is missing.
std::string tableLayoutGrid(int32_t table, const String& name);
// The extras of the named layout row (column 2) as a JSON text: the quote markers a CSV cell uses for '"'
// ("'" and "`") turned into '"'; empty when the row, the column or the text is missing.
std::string tableLayoutExtras(int32_t table, const String& name);

// The layout a battle at the location (a table-15 row) plays on: the one the first enabled template gives
// the location's game mode with the location's tile set; empty when none.
String locationLayoutName(const Table15Data& location);

// checkMapText on a compressed map text (a text that does not decompress counts as no text).
int32_t checkCompressedMapText(const CompressedString& text, const Table47Data* tileSet, int32_t gameMode,
                               bool requireNonEmpty, const TileKindSet& kinds);

struct MapDocument {
    int64_t id = 0;
    String name;
    int32_t gameMode = -1;
    const Table54Data* templ = nullptr;
    std::string mapText;
    int32_t header = 0;
    // Who made the map (shown on the map's info popup) and where the map stands with the server: its
    // status (1 to 8), the target and progress of a map under review, and the two tallies of players'
    // votes on a published one.
    String author;
    int32_t status = 1;
    int32_t target = 0;
    int32_t progress = 0;
    int32_t tallyA = 0;
    int32_t tallyB = 0;

    const Table47Data* getTileSet() const { return templateTileSet(templ, gameMode); }
    bool hasTileSet() const { return getTileSet() != nullptr; }
    int32_t getWidth() const;
    int32_t getHeight() const;

    // Moves the document to the template its mode should use and fills the editor from it: the map text
    // (checked and repaired), or the template's layout (table 55) when the text is empty. False when the
    // document has no tile set. `dirty` is set when the document had no text (it is to be saved at once).
    bool applyTo(MapEditController& edit, bool& dirty);
    // The text replaces the previous one.
    void setMapText(std::string text) { mapText = std::move(text); }
    // The map text as it is sent with the create-map and save requests.
    CompressedString compressedMapText() const;
};

// What a save sends: the document's id and the text (the written text, or its repair when the written one
// failed the check). `code` is the check's result; only a text of code 0 is sent.
struct MapSaveRequest {
    int64_t documentId = 0;
    std::string text;
    int32_t code = 0;
};

// The editor's record of the maps it may open: the player's map documents (entries may be null), the
// location shown when the editor only shows a map, and the edited map with its options and marks (the
// editor, MapEditController). Filled when the editor is opened.
struct MapEditContext {
    std::vector<std::unique_ptr<MapDocument>> documents;
    // The document the editor opens and saves: the first entry that is not null (null without one).
    MapDocument* firstDocument() const;
    const Table15Data* targetLocation = nullptr;
    const GameData* targetLayoutRow = nullptr;
    bool viewOnly = false;
    MapEditController* editor = nullptr;

    // applyDocument with the first document that is not null; false when there is none.
    bool openFirstDocument(bool& saveNow);
    // Fills the editor from the document (MapDocument::applyTo). `saveNow` tells whether the document had no
    // text, so that its first text is to be saved at once; the editor is then marked dirty. False when
    // there is no document, no editor or no tile set for the document.
    bool applyDocument(MapDocument* document, bool& saveNow);
    // Writes the edited map into the first document and checks it (a non-empty map required); a failing
    // text is repaired once and checked again, and the repair is what is sent (the document keeps the
    // written text). False when there is no first document (then nothing was written).
    bool prepareSave(MapSaveRequest& out);
    // The map shown without editing: the editor takes the game mode of `targetLocation` and the map a
    // battle there loads (resolveBattleMap and TileMap::load): the layout of `targetLayoutRow` (by its
    // name) or else the location's own (its tile set paired with its game mode), every character standing
    // for its kind (placeable or not). False, the map left empty, when there is no location or its layout
    // does not load.
    bool buildTileMap();
};

} // namespace ql
