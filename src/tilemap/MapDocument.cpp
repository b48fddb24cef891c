/*
 * Finds which template, tile set and layout belong to a game mode, and moves map texts between the
 * player's documents and the map editor. The lookups walk table 54 through forEachTemplate, and
 * templateModeIndex turns a mode into the one position used in the parallel lists. Opening goes
 * from applyDocument to MapDocument::applyTo and on to the editor's loaders; prepareSave goes the
 * other way and checks the text it wrote. The editor needs its game mode before a text or template
 * grid is loaded, because both are read according to the mode.
 */
#include "tilemap/MapDocument.h"

#include "battle/BattleMapSource.h"
#include "battle/MapLayoutExtras.h"
#include "battle/TileMap.h"
#include "core/CompressedString.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapEditController.h"

namespace ql {

namespace {

bool isEnabled(const Table54Data* row) {
    return row != nullptr && row->flag1Inverted;
}

// Row identity as a number, with 0 standing for no row, so that two tile sets can be compared
// without testing either for null.
int64_t globalIdOf(const GameData* row) {
    return row != nullptr ? static_cast<int64_t>(row->getGlobalId()) : 0;
}

// Calls `visit` on the rows of table 54 in table order until it returns false. The row class is
// compared first because the static_cast below only holds for rows of that class; with a missing
// or different table nothing is visited and the searches keep their default result.
template <typename Visit>
void forEachTemplate(Visit visit) {
    DataTable* table = DataTables::getTable(54);
    if (table == nullptr || table->getRowClassId() != rowClassId<Table54Data>()) {
        return;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        if (!visit(static_cast<const Table54Data*>(table->rowAt(i)))) {
            return;
        }
    }
}

} // namespace

int32_t templateModeIndex(const Table54Data* templ, int32_t gameMode) {
    if (templ == nullptr) {
        return -1;
    }
    // The first match wins when a template lists a mode twice. A null entry is skipped but keeps
    // its position, since the same index is used in the other lists.
    for (int i = 0; i < templ->linkedTable48Rows.count(); ++i) {
        const Table48Data* mode = templ->linkedTable48Rows.at(i);
        if (mode != nullptr && mode->getGameMode() == gameMode) {
            return i;
        }
    }
    return -1;
}

const Table47Data* templateTileSet(const Table54Data* templ, int32_t gameMode) {
    const int32_t i = templateModeIndex(templ, gameMode);
    // A null template has already given -1 here, so `templ` is not dereferenced in that case.
    return i >= 0 ? templ->linkedTable47Rows.at(i) : nullptr;
}

String templateLayoutName(const Table54Data* templ, int32_t gameMode) {
    const int32_t i = templateModeIndex(templ, gameMode);
    return i >= 0 ? templ->getText1At(i) : String();
}

bool templateOffersMode(const Table54Data* templ, int32_t gameMode) {
    return templateModeIndex(templ, gameMode) >= 0 && templateTileSet(templ, gameMode) != nullptr &&
           !templateLayoutName(templ, gameMode).isEmpty();
}

const Table54Data* findTemplateForMode(const Table54Data* templ, int32_t gameMode) {
    const Table54Data* found = nullptr;
    if (templ == nullptr) {
        forEachTemplate([&](const Table54Data* row) {
            if (isEnabled(row) && templateOffersMode(row, gameMode)) {
                found = row;
                return false;
            }
            return true;
        });
        return found;
    }
    if (isEnabled(templ) && templateOffersMode(templ, gameMode)) {
        return templ;
    }
    // What the given template stands for in this mode. If it does not list the mode, these are 0
    // and an empty name; no candidate can match an empty name, because templateOffersMode demands
    // a non-empty one, so the result is then the fallback.
    const int64_t tileSet = globalIdOf(templateTileSet(templ, gameMode));
    const String layout = templateLayoutName(templ, gameMode);
    const Table54Data* fallback = nullptr;
    forEachTemplate([&](const Table54Data* row) {
        if (row == templ || !isEnabled(row) || !templateOffersMode(row, gameMode)) {
            return true;
        }
        // The first usable row is only remembered, because an exact match further down the table
        // takes precedence.
        if (fallback == nullptr) {
            fallback = row;
        }
        if (globalIdOf(templateTileSet(row, gameMode)) == tileSet && templateLayoutName(row, gameMode) == layout) {
            found = row;
            return false;
        }
        return true;
    });
    return found != nullptr ? found : fallback;
}

const Table47Data* firstTileSetForMode(int32_t gameMode) {
    const Table47Data* found = nullptr;
    forEachTemplate([&](const Table54Data* row) {
        if (isEnabled(row) && templateModeIndex(row, gameMode) >= 0) {
            found = templateTileSet(row, gameMode);
            return false;
        }
        return true;
    });
    return found;
}

std::string tableLayoutGrid(int32_t table, const String& name) {
    DataTable* data = DataTables::getTable(table);
    const GameData* row = data != nullptr && !name.isEmpty() ? data->findByNameSilent(name) : nullptr;
    const CsvRow* record = row != nullptr ? row->getCsvRow() : nullptr;
    std::string grid;
    if (record == nullptr) {
        return grid;
    }
    const int lines = record->getArraySize(1);
    for (int i = 0; i < lines; ++i) {
        // Each array element becomes one line, and the last one gets its line end too: "ab" and
        // "cd" become two lines of two characters.
        grid += record->getStringAt(1, i).c_str();
        grid += '\n';
    }
    return grid;
}

std::string tableLayoutExtras(int32_t table, const String& name) { return layoutExtrasText(table, name); }

int32_t MapDocument::getWidth() const {
    const Table47Data* tileSet = getTileSet();
    return tileSet != nullptr ? tileSet->getWidth() : 0;
}

int32_t MapDocument::getHeight() const {
    const Table47Data* tileSet = getTileSet();
    return tileSet != nullptr ? tileSet->getHeight() : 0;
}

bool MapDocument::applyTo(MapEditController& edit, bool& dirty) {
    // Chosen first, because the tile set, and with it the width and height used below, is looked
    // up through the template. The new template stays in the document even when false is returned.
    templ = findTemplateForMode(templ, gameMode);
    if (!hasTileSet()) {
        return false;
    }
    edit.setGameMode(gameMode);
    edit.setHeader(header);
    if (mapText.empty()) {
        // loadTemplateGrid does not size the map and refuses a grid of another size, so the blank
        // map must have the tile set's size first.
        edit.resize(getWidth(), getHeight());
        edit.clearOptionIds(); // a template layout holds no options: the last map's go
        const String layout = templateLayoutName(templ, gameMode);
        if (layout.isEmpty()) {
            debugLog(String::format("no template layout for game mode %d", gameMode));
        } else {
            edit.loadTemplateGrid(tableLayoutGrid(55, layout), tableLayoutExtras(55, layout));
        }
        dirty = true;
    } else {
        edit.loadMapText(mapText, getWidth(), getHeight());
        // Read back because the header line of a loaded text replaces the header set above.
        header = edit.header();
    }
    // The recorded steps name cells of the previous map, so they go; afterEdit then rebuilds marks
    // and counts for the new one.
    edit.clearUndo();
    edit.afterEdit();
    return true;
}

String locationLayoutName(const Table15Data& location) {
    const Table47Data* tileSet = location.ref1.get();
    const int32_t gameMode = location.getReferencedGameMode();
    String name;
    if (tileSet == nullptr || location.ref2.get() == nullptr) {
        return name;
    }
    forEachTemplate([&](const Table54Data* row) {
        if (isEnabled(row) && templateModeIndex(row, gameMode) >= 0 && templateTileSet(row, gameMode) == tileSet) {
            name = templateLayoutName(row, gameMode);
            return false;
        }
        return true;
    });
    return name;
}

bool MapEditContext::buildTileMap() {
    if (editor == nullptr) {
        return false;
    }
    if (targetLocation == nullptr) {
        editor->resize(0, 0);
        return false;
    }
    const int32_t gameMode = targetLocation->getReferencedGameMode();
    editor->setGameMode(gameMode);
    // The map a battle at the location plays on: the layout of the second row when one is given, else the
    // location's own (its tile set paired with its game mode), loaded as a battle loads it.
    BattleMapRequest request;
    request.gameMode = gameMode;
    if (targetLayoutRow != nullptr) {
        request.variant = static_cast<int32_t>(BattleMapSource::kSettingsRow);
        request.settingsRow = targetLayoutRow;
    } else {
        request.variant = static_cast<int32_t>(BattleMapSource::kArenaRow);
        request.arenaRow = targetLocation->ref1.get();
    }
    BattleMapText text;
    TileMap loaded;
    // `loaded` is not kept: it only tells whether the layout and its layers load as a battle map.
    // The editor then reads the same layout text itself.
    if (!resolveBattleMap(request, text) ||
        !loaded.load(editor->kinds(), text.layout,
                     std::vector<std::string_view>(text.layers.begin(), text.layers.end()), gameMode)) {
        editor->resize(0, 0);
        return false;
    }
    return editor->loadViewGrid(text.layout);
}

bool MapEditContext::openFirstDocument(bool& saveNow) {
    saveNow = false;
    for (const std::unique_ptr<MapDocument>& document : documents) {
        if (document != nullptr) {
            return applyDocument(document.get(), saveNow);
        }
    }
    return false;
}

bool MapEditContext::applyDocument(MapDocument* document, bool& saveNow) {
    saveNow = false;
    if (document == nullptr || editor == nullptr) {
        return false;
    }
    // applyTo sets its flag but does not clear it, so it has to start as false.
    bool empty = false;
    if (!document->applyTo(*editor, empty)) {
        return false;
    }
    saveNow = empty;
    if (empty) {
        // The document still has no text at this point; it gets one when prepareSave writes the
        // map.
        editor->markDirty();
    }
    return true;
}

MapDocument* MapEditContext::firstDocument() const {
    for (const std::unique_ptr<MapDocument>& document : documents) {
        if (document != nullptr) {
            return document.get();
        }
    }
    return nullptr;
}

bool MapEditContext::prepareSave(MapSaveRequest& out) {
    MapDocument* document = firstDocument();
    if (document == nullptr || editor == nullptr) {
        return false;
    }
    // Must come before writeMapText, which puts the header on the first line.
    editor->setHeader(document->header);
    document->setMapText(editor->writeMapText());
    out.documentId = document->id;
    out.text = document->mapText;
    const TileKindSet& kinds = editor->kinds();
    // The view points into `out.text`, so it must not be used once the repaired text has been
    // moved in below.
    std::string_view view(out.text);
    out.code = checkMapText(&view, document->getTileSet(), document->gameMode, true, kinds);
    if (out.code != kMapValid) {
        std::optional<std::string> repaired = normalizeMapText(out.text, out.code, document->gameMode, kinds);
        if (repaired.has_value()) {
            const std::string_view again(*repaired);
            // Repairing one fault can leave another, so the repair is taken only when it passes
            // the whole check. Otherwise text and code stay those of the written map and true is
            // still returned: the caller has to look at `out.code`.
            if (checkMapText(&again, document->getTileSet(), document->gameMode, true, kinds) == kMapValid) {
                out.text = std::move(*repaired);
                out.code = kMapValid;
            }
        }
    }
    return true;
}

CompressedString MapDocument::compressedMapText() const {
    return CompressedString(String::fromBytes(mapText.data(), static_cast<int>(mapText.size()), -1));
}

int32_t checkCompressedMapText(const CompressedString& text, const Table47Data* tileSet, int32_t gameMode,
                               bool requireNonEmpty, const TileKindSet& kinds) {
    String plain;
    if (!text.hasBlock() || !text.toString(plain)) {
        // Passing null leaves the choice of the result code to checkMapText.
        return checkMapText(nullptr, tileSet, gameMode, requireNonEmpty, kinds);
    }
    const std::string_view view(plain.c_str(), static_cast<size_t>(plain.length()));
    return checkMapText(&view, tileSet, gameMode, requireNonEmpty, kinds);
}

} // namespace ql
