/*
 * Makes a map document as text, sends it in a list message, and checks the map that comes back
 * against it. The text is three header lines (a header number, the width, the height) and then one
 * line of tile characters for each row. It is not stored: peerMapDocumentText builds it again from
 * the tile set at each call, so sending and checking agree only while the tables and constants
 * stay the same. The data tables must be loaded first, or there is no template to work from.
 */
#include "PeerServer.h"

#include <string>
#include <string_view>

#include "battle/TileKind.h"
#include "core/CompressedString.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table54Data.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapDocument.h"

// The player's saved map the peer keeps for the map-edit scenario, and its check of the map the editor
// sends back (12103).

namespace ql {

namespace {

// The row class is compared before the cast, because static_cast itself checks nothing.
const Table54Data* peerMapTemplate() {
    DataTable* table = DataTables::getTable(54);
    if (table == nullptr || table->getRowClassId() != rowClassId<Table54Data>()) {
        return nullptr;
    }
    return static_cast<const Table54Data*>(table->findByNameSilent(String(kPeerMapTemplate)));
}

// "1\n2\n3\n" → the lines without their ends.
std::vector<std::string_view> splitLines(std::string_view text) {
    // The views point into the caller's text, so that text must outlive them.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        // Steps over the line end. Empty lines in the middle are kept, but a final line end adds
        // none: "a\n\nb\n" gives "a", "" and "b".
        start = end + 1;
    }
    return lines;
}

} // namespace

// For a width of 5 and a height of 4, the rows after the header are "222..", ".....", "....." and
// "111..". Without a tile set the text is empty.
std::string peerMapDocumentText() {
    const Table47Data* tileSet = templateTileSet(peerMapTemplate(), kPeerMapMode);
    if (tileSet == nullptr) {
        return std::string();
    }
    const int32_t width = tileSet->getWidth();
    const int32_t height = tileSet->getHeight();
    // An open arena: the three start tiles of each team along its own edge.
    std::string text = std::to_string(kPeerMapHeader) + "\n" + std::to_string(width) + "\n" +
                       std::to_string(height) + "\n";
    for (int32_t r = 0; r < height; ++r) {
        std::string row(static_cast<size_t>(width), '.');
        // The test against the width keeps the writes inside the row on a map narrower than three
        // tiles.
        for (int32_t c = 0; c < 3 && c < width; ++c) {
            if (r == 0) {
                row[static_cast<size_t>(c)] = '2';
            } else if (r == height - 1) {
                row[static_cast<size_t>(c)] = '1';
            }
        }
        text += row + "\n";
    }
    return text;
}

MessagePtr makePeerMapDocumentList() {
    auto list = makeCatalogueMessage(22102);
    const Table54Data* templ = peerMapTemplate();
    if (list == nullptr || templ == nullptr) {
        return nullptr;
    }
    list->fields().at("profiles").present = true;
    if (ProfileDetails* map = profileDetails(list->fields().append("profiles"))) {
        map->head.id = kPeerMapDocumentId;
        map->head.name = std::make_unique<String>(kPeerMapName);
        map->head.value = kPeerMapMode;
        map->head.row = templ;
        const std::string text = peerMapDocumentText();
        map->head.longText = std::make_unique<CompressedString>(
            String::fromBytes(text.data(), static_cast<int>(text.size()), -1));
    }
    return MessagePtr(list.release());
}

// Returns a line for the report and sets answer to 1 only if the map check gives code 0. Since
// answer is cleared first, each early return leaves it at 0.
std::string checkPeerSavedMap(const FieldRecord& fields, int32_t& answer) {
    answer = 0;
    const LongId id = fields.at("mapId").id;
    const FieldValue& data = fields.at("mapData");
    std::string line = "document " + std::to_string(id.getHigh()) + ":" + std::to_string(id.getLow()) + ", ";
    if (!data.present || data.bytes.empty()) {
        return line + "no map text";
    }
    CompressedString compressed;
    // The bytes are copied because the fields are const, while adoptBlock takes over a block of
    // its own.
    auto block = std::make_unique<char[]>(data.bytes.size());
    std::copy(data.bytes.begin(), data.bytes.end(), block.get());
    compressed.adoptBlock(std::move(block), static_cast<int32_t>(data.bytes.size()));
    String plain;
    if (!compressed.toString(plain)) {
        return line + "a map text that does not decompress";
    }
    const std::string_view text(plain.c_str(), static_cast<size_t>(plain.length()));
    // Kept in a named variable because the views in kept point into it, just as those in sent
    // point into plain.
    const std::string original = peerMapDocumentText();
    const std::vector<std::string_view> sent = splitLines(text);
    const std::vector<std::string_view> kept = splitLines(original);
    // The three header lines are read by index further down.
    if (sent.size() < 3) {
        return line + "a map text without its header";
    }
    const TileKindSet kinds = TileKindSet::fromTables();
    const int32_t code = checkMapText(&text, templateTileSet(peerMapTemplate(), kPeerMapMode), kPeerMapMode, true, kinds);
    // Cells the player changed against the document the peer sent.
    int changed = 0;
    // Starts after the header and compares only cells that both maps have, so added or missing
    // rows and columns do not count. A row "222.." sent back as "2.2.." adds 1.
    for (size_t r = 3; r < sent.size() && r < kept.size(); ++r) {
        for (size_t c = 0; c < sent[r].size() && c < kept[r].size(); ++c) {
            changed += sent[r][c] != kept[r][c] ? 1 : 0;
        }
    }
    answer = code == 0 ? 1 : 0;
    return line + "header " + std::string(sent[0]) + ", " + std::string(sent[1]) + " x " + std::string(sent[2]) +
           ", check " + std::to_string(code) + ", " + std::to_string(changed) + " cells changed from the document";
}

} // namespace ql
