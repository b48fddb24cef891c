/*
 * Picks the table 52 row a card is shown with and builds clips or a parts animator from such rows.
 * The search works on plain facts copied from the rows, which keeps findVisualRowIndex free of the
 * data tables; findVisualRow gathers the facts and turns the index back into a row. A card tries
 * the player's owned rows first and falls back to the whole table.
 */
#include "app/CardVisual.h"

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table52Data.h"
#include "home/Table52Variants.h"
#include "ui/Button.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"

namespace ql {

namespace {

constexpr int32_t kVisualTable = 52;
constexpr int32_t kCardKind = 1;
constexpr int32_t kCardFallbackKind = 4;

// The table id is checked before the static_cast, which checks nothing itself; null and rows of
// other tables give null.
const Table52Data* asVisualRow(const GameData* row) {
    return row != nullptr && row->getTableId() == kVisualTable ? static_cast<const Table52Data*>(row) : nullptr;
}

VisualRowFacts factsOf(const Table52Data& row) {
    return {row.keyword2Code, table52OwnerRow(&row), row.getFlag1()};
}

} // namespace

int32_t findVisualRowIndex(const std::vector<VisualRowFacts>& rows, int32_t kind, const GameData* owner,
                           bool ownFirst) {
    int32_t found = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const VisualRowFacts& r = rows[i];
        if (ownFirst && kind == kCardKind && r.kind == 0 && r.owner == owner && (owner != nullptr || r.flag)) {
            return static_cast<int32_t>(i);
        }
        if (r.owner != nullptr) {
            continue;
        }
        if (r.kind == kind && r.flag) {
            found = static_cast<int32_t>(i);
        } else if (found < 0) {
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

const GameData* findVisualRow(int32_t kind, const GameData* row, bool ownFirst) {
    const DataTable* table = DataTables::getTable(kVisualTable);
    if (table == nullptr) {
        return nullptr;
    }
    std::vector<VisualRowFacts> facts;
    std::vector<const GameData*> rows;
    for (int i = 0; i < table->rowCount(); ++i) {
        if (const Table52Data* visual = asVisualRow(DataTables::getRow(kVisualTable, i))) {
            // The two lists grow together, so an index into facts also fits rows even when a table
            // row was skipped.
            facts.push_back(factsOf(*visual));
            rows.push_back(visual);
        }
    }
    const int32_t index = findVisualRowIndex(facts, kind, row, ownFirst);
    return index >= 0 ? rows[static_cast<size_t>(index)] : nullptr;
}

const GameData* findOwnedVisualRow(const std::vector<const GameData*>& owned, const GameData* row, int32_t kind) {
    for (const GameData* candidate : owned) {
        const Table52Data* visual = asVisualRow(candidate);
        // Without the null test on row, a null row would match visuals that have no owner.
        if (visual != nullptr && row != nullptr && visual->keyword2Code == kind && table52OwnerRow(visual) == row) {
            return visual;
        }
    }
    return nullptr;
}

const GameData* cardVisualRow(const GameData* row, const std::vector<const GameData*>& owned) {
    const GameData* visual = findOwnedVisualRow(owned, row, kCardKind);
    return visual != nullptr ? visual : findVisualRow(kCardFallbackKind, row, true);
}

PartsAnimator* showCardVisual(GameButton& card, const GameData* row, const std::vector<const GameData*>& owned) {
    const GameData* visual = cardVisualRow(row, owned);
    PartsAnimator* shown = GameButton::replacePartsAnimator(card, asVisualRow(visual));
    return visual != nullptr ? shown : nullptr;
}

std::unique_ptr<MovieClip> createTable52Clip(const GameData* row) {
    const Table52Data* visual = asVisualRow(row);
    if (visual == nullptr || visual->getClipFile().isEmpty() || visual->getClipExport().isEmpty()) {
        return nullptr;
    }
    return loadClipInitNamed(visual->getClipFile(), visual->getClipExport());
}

std::unique_ptr<MovieClip> createClipForLinkedTable52Row(const GameData* row) {
    const DataTable* table = DataTables::getTable(kVisualTable);
    if (row == nullptr || table == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const Table52Data* visual = asVisualRow(DataTables::getRow(kVisualTable, i));
        if (visual != nullptr && !visual->getFlag2() &&
            (table52LinkedRow(visual) == row || table52OwnerRow(visual) == row)) {
            // The first match decides: if its clip cannot be made the result is null, and later
            // rows are not tried.
            return createTable52Clip(visual);
        }
    }
    return nullptr;
}

} // namespace ql
