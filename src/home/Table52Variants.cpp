/*
 * Looks up, collects and orders table-52 rows, scanning the table anew on each search. Rows pass
 * through asVariant, which turns null and rows of other tables into null, so the functions can be
 * given any data row. The find functions try a specific match and then fall back to a general one.
 * Sorting rests on two comparisons, where the one with a preferred row hands over to the plain one
 * when preference does not decide.
 */
#include "home/Table52Variants.h"

#include <algorithm>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table52Data.h"
#include "home/CharacterOrder.h"

namespace ql {

namespace {

const Table52Data* asVariant(const GameData* row) {
    return row != nullptr && row->getTableId() == 52 ? static_cast<const Table52Data*>(row) : nullptr;
}

int variantCount() {
    const DataTable* table = DataTables::getTable(52);
    return table != nullptr ? table->rowCount() : 0;
}

const Table52Data* variantAt(int i) {
    return asVariant(DataTables::getRow(52, i));
}

// Returns the match with the lowest row index, so table order decides between several candidates.
template <typename Match>
const GameData* findFirst(Match match) {
    for (int i = 0; i < variantCount(); ++i) {
        if (const Table52Data* variant = variantAt(i); variant != nullptr && match(*variant)) {
            return variant;
        }
    }
    return nullptr;
}

// The second search ignores row and yields a general variant when row has none of its own. A null
// row is not turned away: the first search then matches variants whose owner or linked row is
// absent.
const GameData* findBy(const GameData* row, bool byOwner) {
    if (const GameData* own = findFirst([&](const Table52Data& v) {
            return (byOwner ? table52OwnerRow(&v) : table52LinkedRow(&v)) == row && v.getFlag2();
        });
        own != nullptr) {
        return own;
    }
    return findFirst([](const Table52Data& v) { return v.getFlag1() && table52LinkedRow(&v) == nullptr; });
}

} // namespace

const GameData* table52OwnerRow(const GameData* variant) {
    const Table52Data* v = asVariant(variant);
    return v != nullptr ? static_cast<const GameData*>(v->item.get()) : nullptr;
}

const GameData* table52LinkedRow(const GameData* variant) {
    const Table52Data* v = asVariant(variant);
    return v != nullptr ? static_cast<const GameData*>(v->character.get()) : nullptr;
}

bool table52IsListed(const GameData* variant, const GameData* row) {
    const Table52Data* v = asVariant(variant);
    if (v == nullptr || row == nullptr) {
        return false;
    }
    for (int i = 0; i < v->linkedTable53Rows.count(); ++i) {
        if (v->linkedTable53Rows.rowAt(i) == row) {
            return true;
        }
    }
    return false;
}

const GameData* findTable52VariantByOwner(const GameData* row) {
    return findBy(row, true);
}

const GameData* findTable52VariantByLinkedRow(const GameData* row) {
    return findBy(row, false);
}

const GameData* findTable52VariantOfKind(int32_t kind, const GameData* owner) {
    // Both conditions share one pass, so for kind 4 a kind 0 variant of the owner and a flagged
    // variant of kind 4 compete by table order alone. The fallback below asks for no flag.
    if (const GameData* found = findFirst([&](const Table52Data& v) {
            return (kind == 4 && v.keyword2Code == 0 && table52OwnerRow(&v) == owner) ||
                   (v.keyword2Code == kind && v.getFlag1() && table52LinkedRow(&v) == nullptr);
        });
        found != nullptr) {
        return found;
    }
    return findFirst([](const Table52Data& v) { return table52LinkedRow(&v) == nullptr; });
}

// A null owner collects the variants that have no owner, unlike collectUsableTable52Variants,
// which adds nothing for it.
void collectTable52Variants(const GameData* owner, std::vector<const GameData*>& out) {
    for (int i = 0; i < variantCount(); ++i) {
        if (const Table52Data* v = variantAt(i); v != nullptr && table52OwnerRow(v) == owner) {
            out.push_back(v);
        }
    }
}

void collectUsableTable52Variants(const GameData* owner, std::vector<const GameData*>& out) {
    if (owner == nullptr) {
        return;
    }
    for (int i = 0; i < variantCount(); ++i) {
        if (const Table52Data* v = variantAt(i); v != nullptr && table52OwnerRow(v) == owner && v->getFlag3()) {
            out.push_back(v);
        }
    }
}

bool compareTable52Variants(const GameData* a, const GameData* b) {
    const Table52Data* va = asVariant(a);
    const Table52Data* vb = asVariant(b);
    // A variant goes before a non-variant, and two non-variants give false both ways, which makes
    // them equal as the strict weak ordering of std::stable_sort requires.
    if (va == nullptr || vb == nullptr) {
        return va != nullptr && vb == nullptr;
    }
    const GameData* la = table52LinkedRow(va);
    const GameData* lb = table52LinkedRow(vb);
    if (la != lb) {
        if (la != nullptr && lb != nullptr) {
            return compareByRarity(la, lb);
        }
        // Exactly one linked row is null here, so a goes first when b is the one without.
        return lb == nullptr;
    }
    if (va->getInt1() != vb->getInt1()) {
        return va->getInt1() < vb->getInt1();
    }
    if (va->keyword1Code != vb->keyword1Code) {
        return va->keyword1Code < vb->keyword1Code;
    }
    return va->getRowIndex() < vb->getRowIndex();
}

bool compareTable52VariantsPreferring(const GameData* a, const GameData* b, const GameData* preferred) {
    const Table52Data* va = asVariant(a);
    const Table52Data* vb = asVariant(b);
    if (va == nullptr || vb == nullptr) {
        return va != nullptr && vb == nullptr;
    }
    // A null preferred must not count as a match, or the variants without a linked row would move
    // to the front.
    const bool aPreferred = preferred != nullptr && table52LinkedRow(va) == preferred;
    const bool bPreferred = preferred != nullptr && table52LinkedRow(vb) == preferred;
    if (aPreferred != bPreferred) {
        return aPreferred;
    }
    return compareTable52Variants(a, b);
}

void sortTable52Variants(std::vector<const GameData*>& variants, const GameData* preferred) {
    std::stable_sort(variants.begin(), variants.end(), [preferred](const GameData* a, const GameData* b) {
        return compareTable52VariantsPreferring(a, b, preferred);
    });
}

} // namespace ql
