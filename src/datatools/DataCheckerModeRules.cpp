// Rules that tie the game's modes to their maps: tables 48 (modes), 54 (mode-map pairings with tile
// layouts) and 15 (map rows), the tile-count helpers, and the list tables 52 (categories) and 56 (levels).

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "core/Log.h"
#include "core/Utf8.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "data/rows/Table54Data.h"
#include "data/rows/Table56Data.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRules.h"
#include "datatools/DataCheckerRulesSupport.h"
#include "datatools/DataCheckerRulesTexts.h"
#include "datatools/DataCheckerTexts.h"

namespace ql {

using namespace rule_support;
using namespace rule_texts;

namespace {

// The answer decides both width and height, so the modes in this list expect a square map.
bool isLargeMapMode(int32_t modeId) {
    for (int32_t mode : kLargeMapModes) {
        if (mode == modeId) {
            return true;
        }
    }
    return false;
}

// The first position of a pairing row whose mode has the Index `modeId`; -1 when none. The rules here name
// a mode by its row's Index (the sample's layouts are sized for those numbers).
int positionOfMode(const Table54Data& pairing, int32_t modeId) {
    const int count = pairing.linkedTable48Rows.count();
    for (int i = 0; i < count; ++i) {
        const Table48Data* mode = pairing.linkedTable48Rows.at(i);
        if (mode != nullptr && mode->getIndex() == modeId) {
            return i;
        }
    }
    return -1;
}

// The first position at which a pairing row lists this very mode row; -1 when none.
int positionOfRow(const Table54Data& pairing, const GameData& mode) {
    const int count = pairing.linkedTable48Rows.count();
    for (int i = 0; i < count; ++i) {
        // Compares addresses, not Index values, so two mode rows sharing an Index are still told
        // apart.
        if (pairing.linkedTable48Rows.rowAt(i) == &mode) {
            return i;
        }
    }
    return -1;
}

// Modes and maps of a pairing run in parallel: the map at position i belongs to the mode at
// position i. A position of -1, as the two searches above return for "not found", gives null and
// can be passed straight in.
const Table47Data* mapAt(const Table54Data& pairing, int position) {
    return position >= 0 ? pairing.linkedTable47Rows.at(position) : nullptr;
}

// The row's accessor answers true for an enabled map; the rules below ask the opposite question,
// so the sense is turned round here once.
bool isDisabledMap(const Table47Data& map) {
    return !map.isFlag1Clear();
}

// Turns a tile's code point into printable text, so '1' becomes "1". A code point that cannot be
// encoded gives an empty text instead of a negative length. Eight bytes are ample, since a UTF-8
// sequence takes at most four.
String tileText(int32_t tile) {
    char bytes[8] = {};
    const int length = encodeUtf8(tile, bytes);
    return String(bytes, length > 0 ? length : 0);
}

// Fixes the argument order for both tile-count messages: text, count found, tile, count expected.
// A format passed in here has to take its values in that order.
void reportTileCount(DataChecker& checker, const GameData* row, const char* format, const String& text, int count,
                     int32_t tile, int expected) {
    addFormatted(checker, row, format, text.c_str(), count, tileText(tile).c_str(), expected);
}

// The tile layout a battle at the location plays on: the layout that the first enabled pairing (table 54)
// gives the location's mode with the location's map; empty when none.
String pairedLayoutName(const Table15Data& row) {
    const Table47Data* map = row.ref1.get();
    const DataTable* table = tableOf<Table54Data>(54);
    if (map == nullptr || row.ref2.get() == nullptr || table == nullptr) {
        return String();
    }
    const int32_t modeId = row.getReferencedTable48Index();
    for (int i = 0; i < table->rowCount(); ++i) {
        const Table54Data* pairing = typedRowAt<Table54Data>(*table, i);
        // Despite its name, flag1Inverted being true marks the pairing as enabled; the other rules
        // on table 54 read it the same way.
        if (pairing == nullptr || !pairing->flag1Inverted) {
            continue;
        }
        const int position = positionOfMode(*pairing, modeId);
        // Only the first position of the mode in this pairing is compared. If another map stands
        // there, the search moves on to the next pairing row, not to a later position. The first
        // hit ends the search even when its layout text is empty.
        if (position >= 0 && mapAt(*pairing, position) == map) {
            return pairing->getText1At(position);
        }
    }
    return String();
}

} // namespace

// The large-map test comes first and wins over the tall mode. expectedMapHeight has to keep the
// same order, or a mode could get the width of one size and the height of another.
int32_t expectedMapWidth(int32_t modeId) {
    if (isLargeMapMode(modeId)) {
        return kLargeMapSize;
    }
    return modeId == kTallMapMode ? kTallMapWidth : kMapWidth;
}

int32_t expectedMapHeight(int32_t modeId) {
    if (isLargeMapMode(modeId)) {
        return kLargeMapSize;
    }
    return modeId == kTallMapMode ? kTallMapHeight : kMapHeight;
}

// ---- tile layouts ----

const String& TileLayout::line(int r) const {
    // The result is a reference, so the empty answer needs a string that outlives the call; a
    // local one would dangle.
    static const String empty;
    const CsvRow* record = row != nullptr ? row->getCsvRow() : nullptr;
    // height is tested before the cell is read, so a layout whose height is 0 or -1 yields empty
    // lines for every r.
    if (record == nullptr || r < 0 || r >= height) {
        return empty;
    }
    return record->getStringAt(1, r);
}

// A missing table, an empty name, an unknown row or a row without a record all give back the
// default TileLayout. Callers test for it with !layout and report it in their own words.
TileLayout findTileLayout(const String& name, int32_t tableIndex) {
    TileLayout layout;
    DataTable* table = DataTables::getTable(tableIndex);
    if (table == nullptr || name.isEmpty()) {
        return layout;
    }
    const GameData* row = table->findByNameSilent(name);
    const CsvRow* record = row != nullptr ? row->getCsvRow() : nullptr;
    if (record == nullptr) {
        return layout;
    }
    layout.row = row;
    layout.height = record->getArraySize(1);
    // The width is that of the first line alone. Lines of 5, 5 and 4 characters give 5 by 3; the
    // uneven last line shows up only where cells are added up, as in checkLocationLayout (14
    // instead of 15).
    layout.width = layout.height > 0 ? record->getStringAt(1, 0).getCharacterCount() : 0;
    return layout;
}

// Counts characters, not bytes, by decoding each line from its start. A layout with height -1
// skips the loop and gives 0.
int countTiles(const TileLayout& layout, int32_t tile) {
    int count = 0;
    for (int r = 0; r < layout.height; ++r) {
        const String& line = layout.line(r);
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.c_str());
        const int length = line.length();
        int position = 0;
        // Two limits are needed: width counts characters and length counts bytes. The first
        // ignores characters beyond the width of the first line, the second stops on a line that
        // is shorter than it.
        for (int c = 0; c < layout.width && position < length; ++c) {
            if (utf8::decodeNext(bytes, length, position) == tile) {
                ++count;
            }
        }
    }
    return count;
}

void checkTileCountExact(DataChecker& checker, const GameData* row, const String& text, const TileLayout& layout,
                         int32_t tile, int expected) {
    const int count = countTiles(layout, tile);
    if (count != expected) {
        reportTileCount(checker, row, kTileCountExactFormat, text, count, tile, expected);
    }
}

void checkTileCountAtLeast(DataChecker& checker, const GameData* row, const String& text, const TileLayout& layout,
                           int32_t tile, int expected) {
    const int count = countTiles(layout, tile);
    // A surplus is accepted: with 10 expected, 12 passes and 9 is reported.
    if (count < expected) {
        reportTileCount(checker, row, kTileCountAtLeastFormat, text, count, tile, expected);
    }
}

// ---- table 48 (modes) ----

void checkTable48Row(DataChecker& checker, const Table48Data& row) {
    // The first enabled pairing row (in row order) listing each mode id, gathered once per pass
    // (from the first row on, whatever it holds).
    static PassCache<std::unordered_map<int32_t, int>> cache;
    // The map holds row numbers of table 54 by mode Index. Building it once spares a scan of the
    // whole pairing table for each mode row.
    const auto& firstPairing = cache.get(checker, row, [](std::unordered_map<int32_t, int>& byMode) {
        const DataTable* table = tableOf<Table54Data>(54);
        const int count = table != nullptr ? table->rowCount() : 0;
        for (int i = 0; i < count; ++i) {
            const Table54Data* pairing = typedRowAt<Table54Data>(*table, i);
            if (pairing == nullptr || !pairing->flag1Inverted) {
                continue;
            }
            for (int p = 0; p < pairing->linkedTable48Rows.count(); ++p) {
                if (const Table48Data* mode = pairing->linkedTable48Rows.at(p)) {
                    // emplace leaves an existing key alone, so the lowest row number stays when
                    // several enabled pairings list the same mode. Assigning with [] would keep
                    // the last one instead.
                    byMode.emplace(mode->getIndex(), i);
                }
            }
        }
    });
    const String label = checker.describeRow(&row);
    const int32_t modeId = row.getIndex();
    // Stands before the early return below, so exempt rows are still held to the rule that Index
    // equals row position.
    if (modeId != row.getRowIndex()) {
        addFormatted(checker, &row, kTable48IndexFormat, label.c_str(), modeId, row.getRowIndex());
    }
    // Rows with flag1 set and the two listed modes are exempt from all that follows: texts, clips
    // and pairings.
    if (row.getFlag1() || modeId == kUncheckedModes[0] || modeId == kUncheckedModes[1]) {
        return;
    }
    const String& exportName = row.getText1();
    if (!exportName.isEmpty()) {
        checker.checkClipExport(String(checker_texts::kMainClipFile), exportName, &row, true, String());
    } else {
        addFormatted(checker, &row, kTable48NoExportFormat, label.c_str());
    }
    if (row.cellText(table48_texts::kText2).isEmpty()) {
        addFormatted(checker, &row, kTable48NoText2Format, label.c_str());
    }
    if (row.cellText(table48_texts::kText3).isEmpty()) {
        addFormatted(checker, &row, kTable48NoText3Format, label.c_str());
    }
    // These two clips are optional: a row without them is not reported, while a missing main
    // export above is.
    if (row.hasClip()) {
        checker.checkClipExport(row.getClipFile(), row.getClipExport(), &row, true, String());
    }
    if (row.hasClip2()) {
        checker.checkClipExport(row.getClipFile2(), row.getClipExport2(), &row, true, String());
    }

    // Two pairings are in play from here on: enabledPairing, found by searching table 54 for this
    // Index, and pairing, the one the row itself links through ref1. They need not be the same
    // row.
    const Table54Data* enabledPairing = nullptr;
    const auto found = firstPairing.find(modeId);
    if (found != firstPairing.end()) {
        if (const DataTable* table = tableOf<Table54Data>(54)) {
            enabledPairing = typedRowAt<Table54Data>(*table, found->second);
        }
    }

    const Table54Data* pairing = row.ref1.get();
    if (pairing == nullptr) {
        // A missing link is an error only if some enabled pairing lists the mode; otherwise the
        // mode is simply unpaired. Either way the rest needs a pairing, so the row ends here.
        if (enabledPairing != nullptr) {
            addFormatted(checker, &row, kTable48NoPairingFormat, label.c_str(), enabledPairing->getName().c_str());
        }
        return;
    }
    // Finds the map by the mode's Index. A mode that the linked pairing does not list gives
    // position -1 and so a null map, which is reported just like an empty map entry.
    const Table47Data* modeMap = mapAt(*pairing, positionOfMode(*pairing, modeId));
    if (modeMap == nullptr) {
        addFormatted(checker, &row, kTable48NoModeMapFormat, label.c_str());
    } else if (isDisabledMap(*modeMap)) {
        addFormatted(checker, &row, kTable48ModeMapDisabledFormat, label.c_str(), modeMap->getName().c_str());
    }
    // When no enabled pairing lists the mode, a disabled link is not an error and the remaining
    // comparisons are skipped.
    if (enabledPairing == nullptr) {
        return;
    }
    if (!pairing->flag1Inverted) {
        addFormatted(checker, &row, kTable48PairingDisabledFormat, label.c_str());
    }
    // Finds the map by the identity of the row instead of its Index.
    const Table47Data* ownMap = mapAt(*pairing, positionOfRow(*pairing, row));
    if (ownMap == nullptr) {
        addFormatted(checker, &row, kTable48NoOwnMapFormat, label.c_str());
    } else if (isDisabledMap(*ownMap)) {
        addFormatted(checker, &row, kTable48OwnMapDisabledFormat, label.c_str(), ownMap->getName().c_str());
    }
    // The two maps can differ when the pairing lists two mode rows with one Index: the search by
    // Index stops at the first, the search by row at this one. Two null maps count as equal, so
    // nothing is added to the errors above.
    if (modeMap != ownMap) {
        addFormatted(checker, &row, kTable48MapsDifferFormat, label.c_str());
    }
}

// ---- table 54 (pairings) ----

void checkTable54Row(DataChecker& checker, const Table54Data& row) {
    const String label = checker.describeRow(&row);
    const int modes = row.linkedTable48Rows.count();
    const int maps = row.linkedTable47Rows.count();
    if (modes == 0) {
        addFormatted(checker, &row, kTable54NoModesFormat, label.c_str());
    }
    if (maps == 0) {
        addFormatted(checker, &row, kTable54NoMapsFormat, label.c_str());
    }
    // One fault can give two errors: 0 modes and 3 maps report both the empty list and the unequal
    // lengths. With both lists empty, only the two empty-list errors appear.
    if (modes != maps) {
        addFormatted(checker, &row, kTable54LengthFormat, label.c_str(), modes, maps);
    }
    for (int i = 0; i < modes; ++i) {
        if (row.linkedTable48Rows.at(i) == nullptr) {
            addFormatted(checker, &row, kTable54MissingModeFormat, label.c_str(), i);
        }
    }
    for (int i = 0; i < maps; ++i) {
        const Table47Data* map = row.linkedTable47Rows.at(i);
        if (map == nullptr) {
            addFormatted(checker, &row, kTable54MissingMapFormat, label.c_str(), i);
        } else if (row.flag1Inverted && isDisabledMap(*map)) {
            addFormatted(checker, &row, kTable54DisabledMapFormat, label.c_str(), map->getName().c_str(), i);
        }
    }
    // Unequal lengths are already reported, so only the positions that both lists have are
    // compared.
    const int both = modes < maps ? modes : maps;
    for (int i = 0; i < both; ++i) {
        const Table48Data* mode = row.linkedTable48Rows.at(i);
        const Table47Data* map = row.linkedTable47Rows.at(i);
        // Gaps were reported by the loops above; here they only have to be stepped over.
        if (mode == nullptr || map == nullptr) {
            continue;
        }
        const int32_t modeId = mode->getIndex();
        const int32_t width = expectedMapWidth(modeId);
        const int32_t height = expectedMapHeight(modeId);
        if (map->getWidth() != width) {
            addFormatted(checker, &row, kTable54WidthFormat, label.c_str(), i, map->getWidth(), modeId, width);
        }
        if (map->getHeight() != height) {
            addFormatted(checker, &row, kTable54HeightFormat, label.c_str(), i, map->getHeight(), modeId, height);
        }
        // The layout is read at the first position with this Index, not at i. If a mode stands at
        // positions 1 and 4, both passes use the layout text of position 1, yet the second
        // compares it with the map at 4.
        const int position = positionOfMode(row, modeId);
        const String layoutName = position >= 0 ? row.getText1At(position) : String();
        if (layoutName.isEmpty()) {
            addFormatted(checker, &row, kTable54NoLayoutFormat, label.c_str(), modeId);
            continue;
        }
        const TileLayout layout = findTileLayout(layoutName, kTemplateLayoutTable);
        if (!layout) {
            addFormatted(checker, &row, kTable54UnknownLayoutFormat, label.c_str(), layoutName.c_str(), modeId);
            continue;
        }
        // The layout is measured against the map's actual size, not the expected one. A map of the
        // wrong size with a layout that fits it therefore gives only the size errors above. The
        // map's label is built only when a message needs it.
        if (layout.width != map->getWidth() || layout.height != map->getHeight()) {
            const String mapLabel = checker.describeRow(map);
            if (layout.width != map->getWidth()) {
                addFormatted(checker, &row, kTable54LayoutWidthFormat, label.c_str(), layoutName.c_str(), layout.width,
                             map->getWidth(), mapLabel.c_str());
            }
            if (layout.height != map->getHeight()) {
                addFormatted(checker, &row, kTable54LayoutHeightFormat, label.c_str(), layoutName.c_str(),
                             layout.height, map->getHeight(), mapLabel.c_str());
            }
        }
    }
}

// ---- table 15 (map rows) ----

void checkLocationLayout(DataChecker& checker, const Table15Data& row) {
    // The location's map is checked as a battle would build it, with a random source seeded from the
    // process's rand(): the seed is drawn even though the counts below need no random number.
    static_cast<void>(std::rand());
    const String layoutName = pairedLayoutName(row);
    TileLayout layout = findTileLayout(layoutName, kLocationLayoutTable);
    if (!layout) {
        // A missing layout does not stop the build: the map holds no grid (-1 by -1), so its cell count
        // and every tile count the mode needs are reported.
        layout.width = -1;
        layout.height = -1;
    }
    const String label = checker.describeRow(&row);
    int cells = 0;
    for (int r = 0; r < layout.height; ++r) {
        cells += layout.line(r).getCharacterCount();
    }
    // Catches lines of uneven length, since width comes from the first line only. For a missing
    // layout, 0 cells are compared with -1 * -1 = 1, so the error is raised there too.
    if (cells != layout.width * layout.height) {
        addFormatted(checker, &row, kTable15LayoutCellsFormat, label.c_str(), layoutName.c_str(), cells, layout.width,
                     layout.height);
    }
    struct Need {
        int32_t tile;
        int count;
    };
    // Each need that is not met adds an error of its own. The layout is captured by reference,
    // with the -1 sizes already set if it was missing.
    const auto exactly = [&](std::initializer_list<Need> needs) {
        for (const Need& need : needs) {
            checkTileCountExact(checker, &row, label, layout, need.tile, need.count);
        }
    };
    // The mode number that selects the tile rule is read through a different accessor from the one
    // pairedLayoutName uses to find the layout.
    const int32_t mode = row.getReferencedTable48Int();
    switch (mode) {
    case 5: exactly({{'1', 3}, {'2', 3}, {'6', 3}, {'7', 3}}); break;
    case 6: {
        exactly({{'1', 10}, {'2', 10}});
        // Only the partner search is skipped for rows with flag2 set; the tile counts above still
        // apply to them.
        if (row.getFlag2()) {
            break;
        }
        bool partner = false;
        if (const DataTable* locations = tableOf<Table15Data>(15)) {
            for (int i = 0; i < locations->rowCount() && !partner; ++i) {
                const Table15Data* other = typedRowAt<Table15Data>(*locations, i);
                // A partner is another location without flag2, in mode 9, that resolves to the
                // same layout name. The cheap tests come first because pairedLayoutName scans
                // table 54 on each call. Two locations that both resolve to an empty name also
                // count as partners.
                partner = other != nullptr && !other->getFlag2() && other->getReferencedTable48Int() == 9 &&
                          pairedLayoutName(*other) == layoutName;
            }
        }
        if (!partner) {
            addFormatted(checker, &row, kTable15NoPartnerFormat, label.c_str(), mode);
        }
        break;
    }
    // Asks only for ten '2' tiles, so a layout that meets mode 6, with ten '1' and ten '2', meets
    // this rule as well and both modes can share it.
    case 9: exactly({{'2', 10}}); break;
    case 7: exactly({{'1', 5}, {'2', 1}}); break;
    case 8:
    case 30: exactly({{'1', 3}}); break;
    case 10:
    case 18: exactly({{'1', 3}, {'2', 1}}); break;
    case 12:
    case 13: exactly({{'1', 1}}); break;
    case 14:
    case 15: exactly({{'1', 10}}); break;
    case 16:
    case 26: exactly({{'1', 3}, {'2', 3}, {'8', 2}}); break;
    case 24: exactly({{'1', 1}, {'2', 1}}); break;
    case 28: checkTileCountAtLeast(checker, &row, label, layout, '1', 10); break;
    case 29:
        // This mode mixes both kinds of rule: exactly three '1' tiles, but one or more 'g' tiles.
        exactly({{'1', 3}});
        checkTileCountAtLeast(checker, &row, label, layout, 'g', 1);
        break;
    // Every mode number not listed above falls here and needs three '1' and three '2' tiles.
    default: exactly({{'1', 3}, {'2', 3}}); break;
    }
}

void checkTable15Row(DataChecker& checker, const Table15Data& row) {
    const String label = checker.describeRow(&row);
    const Table47Data* map = row.ref1.get();
    if (!row.ref1.isSet()) {
        addFormatted(checker, &row, kTable15NoMapFormat, label.c_str());
    }
    // Rows with flag2 set may point at a disabled map or a disabled mode; both tests are skipped
    // for them, while the layout check further down still runs.
    if (!row.getFlag2()) {
        if (map != nullptr && isDisabledMap(*map)) {
            addFormatted(checker, &row, kTable15MapDisabledFormat, label.c_str(), map->getName().c_str());
        }
    }
    // The map's text is demanded only of rows with flag1 set, and whatever flag2 says.
    if (row.getFlag1() && map != nullptr && map->getText5().isEmpty()) {
        addFormatted(checker, &row, kTable15NoMapTextFormat, label.c_str());
    }
    if (!row.getFlag2()) {
        const Table48Data* mode = row.ref2.get();
        if (mode != nullptr && mode->getFlag1()) {
            addFormatted(checker, &row, kTable15ModeDisabledFormat, label.c_str(),
                         checker.describeRow(mode).c_str());
        }
    }
    checkLocationLayout(checker, row);
    // Tied to row 0 so that the line is logged once for a walk through the table, not once for
    // each row.
    if (row.getRowIndex() == 0) {
        debugLog(kNoMapGeneratorText);
    }
}

// ---- table 52 (categories) ----

void checkTable52Row(DataChecker& checker, const Table52Data& row) {
    const Table29Data* item = row.item.get();
    const GameData* character = row.character.row();
    const int32_t size = row.keyword3Code;
    const int32_t kind = row.keyword1Code;
    // A row that carries an item has to use the free size, whether or not it also names a
    // character.
    if (item != nullptr && size != kFreeSize52) {
        checker.addError(kTable52ItemSizeText, &row);
    }
    const int32_t category = row.keyword2Code;
    // The category indexes three arrays, so its range is tested first. A negative or too large
    // value takes the fallback size and kind, and an empty name in the messages.
    const bool known = category >= 0 && category < kCategoryCount52;
    const int32_t expectedSize = known ? kExpectedSize52[category] : kOtherExpectedSize52;
    const int32_t expectedKind = known ? kExpectedKind52[category] : kOtherExpectedKind52;
    const char* categoryName = known ? kCategoryNames52[category] : "";
    // Without a character only two sizes are allowed. With a character and no item, size and kind
    // have to match the category's tables. With both, neither is compared here, since the item
    // rule above already fixes the size.
    if (character == nullptr) {
        if (size != kNoSize52 && size != kFreeSize52) {
            addFormatted(checker, &row, kTable52NoCharacterSizeFormat, size);
        }
    } else if (item == nullptr) {
        if (size != expectedSize) {
            addFormatted(checker, &row, kTable52SizeFormat, categoryName, size, expectedSize);
        }
        if (kind != expectedKind) {
            addFormatted(checker, &row, kTable52KindFormat, categoryName, kind, expectedKind);
        }
    }
    if (item != nullptr) {
        const Table44Data* partner = item->getPartner().get();
        // The item's character is reached through its partner row. An item without a partner has
        // no character, which agrees with a row that names none.
        const GameData* itemCharacter = partner != nullptr ? partner->character.row() : nullptr;
        // Characters are compared as row pointers. The message depends on the row: it names the
        // expected character if there is one, otherwise it reports an item with a character on a
        // row without one.
        if (itemCharacter != character) {
            if (character != nullptr) {
                addFormatted(checker, &row, kTable52ItemCharacterFormat, item->getName().c_str(),
                             character->getName().c_str());
            } else {
                addFormatted(checker, &row, kTable52ItemNoCharacterFormat, item->getName().c_str());
            }
        }
    }
    const int entries = row.linkedTable53Rows.count();
    // One entry with the main prefix is enough, and empty entries are passed over. Rows without
    // entries and rows of the free size are exempt.
    if (entries > 0 && size != kFreeSize52) {
        bool hasMainEntry = false;
        for (int i = 0; i < entries && !hasMainEntry; ++i) {
            const GameData* entry = row.linkedTable53Rows.rowAt(i);
            hasMainEntry = entry != nullptr && entry->getName().startsWith(kEntryPrefix52);
        }
        if (!hasMainEntry) {
            checker.addError(kTable52NoMainEntryText, &row);
        }
    }
    checker.checkClipExport(row.getClipFile(), row.getClipExport(), &row, true, String());
}

// ---- table 56 (levels) ----

void checkTable56Row(DataChecker& checker, const Table56Data& row) {
    const String label = checker.describeRow(&row);
    const int32_t level = row.getInt1();
    const RowRefList<Table57Data>& entries = row.linkedTable57Rows;
    const int count = entries.count();
    // Levels and names are parallel arrays: the name at k is required at the level at k. The loop
    // does not stop at a hit, so a level that appears twice would need both names.
    for (int k = 0; k < 3; ++k) {
        if (level != kRequiredEntryLevels56[k]) {
            continue;
        }
        // The required name itself is looked up in table 57 first, so a name unknown there is told
        // apart from one the row merely fails to list.
        const GameData* required = DataTables::findInTable(String(kRequiredEntryNames56[k]), 57, &row);
        if (required == nullptr) {
            addFormatted(checker, &row, kTable56RequiredUnknownFormat, label.c_str(), level);
            continue;
        }
        bool listed = false;
        for (int i = 0; i < count && !listed; ++i) {
            listed = entries.rowAt(i) == required;
        }
        if (!listed) {
            addFormatted(checker, &row, kTable56RequiredFormat, label.c_str(), level, kRequiredEntryNames56[k]);
        }
    }
    // Levels count from 1 and rows from 0: row 0 has to hold level 1, row 9 level 10.
    if (level != row.getRowIndex() + 1) {
        addFormatted(checker, &row, kTable56LevelFormat, label.c_str(), level, row.getRowIndex() + 1);
    }
    // Comes after the required-entry test, so an empty row at such a level is reported for both
    // reasons.
    if (count == 0) {
        addFormatted(checker, &row, kTable56NoEntriesFormat, label.c_str());
        return;
    }
    std::unordered_set<const GameData*> seen;
    for (int i = 0; i < count; ++i) {
        const GameData* entry = entries.rowAt(i);
        if (entry == nullptr) {
            // An empty last entry is accepted. In a list of four, gaps at positions 0 to 2 are
            // reported and a gap at 3 is not.
            if (i < count - 1) {
                addFormatted(checker, &row, kTable56MissingEntryFormat, label.c_str(), i);
            }
        } else if (!seen.insert(entry).second) {
            addFormatted(checker, &row, kTable56DuplicateEntryFormat, label.c_str(), entry->getName().c_str());
        }
    }
}

// Works on the whole table in one call, since the rule on default emotes can be judged only after
// all rows were seen.
void checkEmoteRows(DataChecker& checker) {
    const DataTable* table = tableOf<Table53Data>(53);
    if (table == nullptr) {
        return;
    }
    bool namesClips = false;
    for (int i = 0; i < table->rowCount(); ++i) {
        const Table53Data& row = *typedRowAt<Table53Data>(*table, i);
        const bool file = !row.getClipFileName().isEmpty();
        const bool exported = !row.getClipExportName().isEmpty();
        if (!file && !exported) {
            continue;
        }
        namesClips = true;
        const String label = checker.describeRow(&row);
        // Clip file and export belong together; here at least one is filled, so inequality means
        // that exactly one is missing.
        if (file != exported) {
            addFormatted(checker, &row, rule_texts::kEmoteClipHalfFormat, label.c_str());
        }
        // A clip row in slot 0 has to name its character.
        if (row.emoteSlot == 0 && !row.character.isSet()) {
            addFormatted(checker, &row, rule_texts::kEmoteOwnWithoutCharacterFormat, label.c_str());
        }
    }
    // Slots 2 to 5 each need a default row, looked up without a character. If no row names a clip,
    // the loop does not start and a table without clips passes.
    for (int32_t slot = 2; namesClips && slot <= 5; ++slot) {
        if (defaultEmoteRow(slot, nullptr, true) == nullptr) {
            addFormatted(checker, nullptr, rule_texts::kEmoteSlotWithoutDefaultFormat, slot);
        }
    }
}

} // namespace ql
