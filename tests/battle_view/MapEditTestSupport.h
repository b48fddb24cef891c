#pragma once

#include <memory>

#include "battle/TileKind.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapEditController.h"

// A listed map for an editor under test: an empty arena of the game mode, drawn with its template's tile
// set (the editor shows nothing without a listed map).

namespace ql::test {

inline std::unique_ptr<MapDocument> blankMapDocument(int32_t gameMode = 0, int64_t id = 1) {
    auto document = std::make_unique<MapDocument>();
    document->id = id;
    document->gameMode = gameMode;
    document->templ = findTemplateForMode(nullptr, gameMode);
    const TileKindSet kinds = TileKindSet::fromTables();
    MapEditController blank(kinds);
    blank.resize(document->getWidth(), document->getHeight());
    document->mapText = blank.writeMapText();
    return document;
}

} // namespace ql::test
