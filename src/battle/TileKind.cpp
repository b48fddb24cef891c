/*
 * Turns table-27 rows into plain tile kinds and keeps them in a set that is searched by symbol or
 * kind number. fromTables converts each row and hands it to add, and both take part in choosing
 * the empty kind. The set hands out pointers to its own entries, which remain valid because
 * appending to a deque does not move existing elements.
 */
#include "battle/TileKind.h"

#include "data/DataTable.h"
#include "data/DebugTexts.h"
#include "data/DataTables.h"
#include "data/rows/Table27Data.h"

namespace ql {

String describeTileRecord(const TileKind& kind) {
    const LabelledInt fields[] = {
        {"kind", kind.kindNumber},       {"lifetime", kind.lifetimeTicks}, {"regrow", kind.regrowSeconds},
        {"inset", kind.lineInset},       {"hazard", kind.hazard},          {"view", kind.viewValue},
    };
    // Codes outside 33 to 126 print as '?', while the title still shows the number: 200 gives
    // "tile '?' (200)".
    const char symbol = kind.symbol > 32 && kind.symbol < 127 ? static_cast<char>(kind.symbol) : '?';
    const String title = String::format("tile '%c' (%d)", symbol, kind.symbol);
    return describeCounters(title.c_str(), fields);
}

TileKind tileKindFromRow(const Table27Data& row) {
    TileKind kind;
    kind.symbol = row.getSymbol();
    kind.blocksMovement = row.flag1;
    kind.blocksLines = row.flag2;
    kind.hides = row.flag3;
    kind.destructible = row.flag4;
    kind.specialObstacle = row.getFlag5();
    kind.viewFlag = row.getFlag6();
    kind.restoresBase = row.getFlag7();
    kind.lifetimeTicks = row.getInt1();
    kind.regrowSeconds = row.getInt2();
    kind.kindNumber = row.getInt3();
    kind.hazard = row.getInt4();
    kind.lineInset = row.getInt5();
    kind.viewValue = row.getInt6();
    kind.placeable = row.getFlag8();
    kind.soft = row.getFlag9();
    kind.spreading = row.getFlag10();
    kind.nearCentre = row.getFlag11();
    // The kind keeps the row's address, so the row must outlive it.
    kind.row = &row;
    return kind;
}

TileKindSet::TileKindSet() {
    // Entry 0 is the built-in empty kind, which gives empty() an answer even when no table is
    // loaded. The searches start at entry 1 to pass over it.
    kinds_.emplace_back();
    empty_ = &kinds_.front();
}

TileKindSet TileKindSet::fromTables() {
    TileKindSet set;
    DataTable* table = DataTables::getTable(27);
    // The class check is what makes the static_cast of the rows below valid. On a mismatch the set
    // holds just the built-in kind.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table27Data>()) {
        return set;
    }
    // The empty kind and the special kind are the table-27 rows the tables cache by name (cached rows 38
    // and 39); without the cached empty row the first kind with the symbol '.' stands in.
    const GameData* emptyRow = DataTables::getCachedRow38();
    const GameData* specialRow = DataTables::getCachedRow39();
    for (int i = 0; i < table->rowCount(); ++i) {
        if (const auto* row = static_cast<const Table27Data*>(table->rowAt(i))) {
            const TileKind* kind = set.add(tileKindFromRow(*row));
            if (row == emptyRow) {
                set.empty_ = kind;
                set.emptyFromData_ = true;
            }
            if (row == specialRow) {
                set.special_ = kind;
            }
        }
    }
    return set;
}

const TileKind* TileKindSet::add(const TileKind& kind) {
    kinds_.push_back(kind);
    const TileKind* added = &kinds_.back();
    // The first '.' kind wins and the flag then shuts out later ones. A kind made from a row is
    // considered only when there is no cached empty row; one without a row is considered either
    // way.
    if (!emptyFromData_ && kind.symbol == '.' && (kind.row == nullptr || DataTables::getCachedRow38() == nullptr)) {
        empty_ = added;
        emptyFromData_ = true;
    }
    return added;
}

const TileKind* TileKindSet::placeableBySymbol(int32_t symbol) const {
    // Goes on past a kind with the right symbol that is not placeable, so the result can differ
    // from bySymbol when two kinds share a symbol.
    for (size_t i = 1; i < kinds_.size(); ++i) {
        if (kinds_[i].symbol == symbol && kinds_[i].placeable) {
            return &kinds_[i];
        }
    }
    return nullptr;
}

const TileKind* TileKindSet::bySymbol(int32_t symbol) const {
    // The built-in empty kind (entry 0) answers only when no kind of the data has the symbol.
    for (size_t i = 1; i < kinds_.size(); ++i) {
        if (kinds_[i].symbol == symbol) {
            return &kinds_[i];
        }
    }
    return nullptr;
}

const TileKind* TileKindSet::byKindNumber(int32_t number) const {
    // Entry 0 has kind number 0 by default, so starting at 1 keeps a search for 0 from returning
    // the built-in kind.
    for (size_t i = 1; i < kinds_.size(); ++i) {
        if (kinds_[i].kindNumber == number) {
            return &kinds_[i];
        }
    }
    return nullptr;
}

} // namespace ql
