/*
 * Loads the item rows of table 29 and links each one to its partner in table 44, to up to three
 * other items and to a list of table-57 rows. prepare() sets the item references aside and clears
 * the links; createReferences() then copies the texts, resolves the links and builds the keyword
 * mask. The text setters change both the member and the row's record, and the partner setters pass
 * their value on to the linked table-44 row. The queries at the end search the partner's texts and
 * the listed rows.
 */
#include "data/rows/Table29Data.h"

#include <algorithm>

#include "core/Log.h"
#include "data/CachedColumn.h"
#include "data/CsvRow.h"
#include "data/DataTables.h"
#include "data/rows/EntryRowClasses.h"
#include "data/rows/Table44Data.h"

namespace ql {

using namespace table29_texts;

namespace {

using Def = ColumnDef<Table29Data>;
// Ref2, Ref3 and Ref4 point back into the table these rows belong to.
constexpr int kItemTable = 29;
constexpr int kPartnerTable = 44;
// The table in which the names listed under Ref5 are looked up.
constexpr int kListedTable = 57;

// The text columns a row copies and its texture variant, by name, looked up once per file.
const CachedColumnIndexes sTextColumns{kColumnNames[kText1], kColumnNames[kText2], kColumnNames[kText3],
                                       kColumnNames[kText4], kText5,               kMaterialFile,
                                       kTextureVariant};

} // namespace

// Builds a bit set from a separated list of keywords: two keywords with the bits 0 and 3 give 1 +
// 8 = 9. Unknown keywords are skipped, and a repeated one changes nothing because its bit is
// already set.
uint32_t keywordMaskOf(const String& text) {
    if (text.isEmpty()) {
        return 0;
    }
    uint32_t mask = 0;
    const StringArray parts = splitString(text, String(kKeywordSeparator), true);
    for (const String& part : parts) {
        int32_t bit = -1;
        // The range test protects the shift below: shifting a 32-bit value by a negative count or
        // by 32 and more is undefined.
        if (kItemKeywordTexts.find(part, bit) && bit >= 0 && bit < 32) {
            mask |= 1u << bit;
        }
    }
    return mask;
}

// Only Ref2 to Ref4 are bound to members here. Ref1 and Ref5 stay plain text cells because
// createReferences() resolves them itself, into partner and listedRows. Text1 to Text4 are copied
// there too, through sTextColumns.
const ColumnDef<Table29Data> Table29Data::kColumnDefs[] = {
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kRef1, CsvColumnType::Text),
    referenceColumn<&Table29Data::ref2>(kRef2, kItemTable),
    referenceColumn<&Table29Data::ref3>(kRef3, kItemTable),
    Def::cell(kFlag1, CsvColumnType::Bool),
    referenceColumn<&Table29Data::ref4>(kRef4, kItemTable),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kInt5, CsvColumnType::Int),
    Def::cell(kInt6, CsvColumnType::Int),
    Def::cell(kRef5, CsvColumnType::Text),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kKeywords, CsvColumnType::Text),
    Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kInt7, CsvColumnType::Int),
    Def::cell(kText10, CsvColumnType::Text),
    Def::cell(kInt8, CsvColumnType::Int),
    Def::cell(kInt9, CsvColumnType::Int),
    Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kInt10, CsvColumnType::Int),
    Def::cell(kInt11, CsvColumnType::Int),
    Def::cell(kFlag4, CsvColumnType::Bool),
    // The voice this skin gives its character's attacks (a table-4 row; empty: the character's own).
    Def::cell(kAttackVoice, CsvColumnType::Text).unchecked(),
    Def::cell(kOwnedBadge, CsvColumnType::Bool).unchecked(),
    // The companion shown beside the item's model (a character) and how: whether it is shown at all, and
    // whether it stands in the item's own view (else in a view of its own).
    Def::cell(kCompanion, CsvColumnType::Text).unchecked(),
    Def::cell(kCompanionFlag, CsvColumnType::Bool).unchecked(),
    Def::cell(kSharedView, CsvColumnType::Bool).unchecked(),
    Def::cell(kViewAnimation, CsvColumnType::Text).unchecked(),
    // What a reward of the item says it comes with: ready copies (Count1) and copies in stock (Amount).
    Def::cell(kCount1, CsvColumnType::Int).unchecked(),
    Def::cell(kAmount, CsvColumnType::Int).unchecked(),
};
ColumnTable<Table29Data, kColumnCount> Table29Data::sColumns(Table29Data::kColumnDefs, kColumnNames);

Table29Data::Table29Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

// Shared by reset() and prepare(). The copied texts, materialFile and textureVariant are left
// alone; createReferences() overwrites them from the record.
void Table29Data::clearDerived() {
    sColumns.resetMembers(*this); // ref2 to ref4
    partner.clear();
    listedRows.clear();
    keywordMask = 0;
}

// Unlike prepare(), this doesn't set the item references aside before clearing them.
void Table29Data::reset() {
    GameData::reset();
    clearDerived();
}

void Table29Data::prepare() {
    GameData::prepare();
    // The copies must be taken before clearDerived() empties the references. createReferences()
    // puts one back where the new cell is empty. Calling prepare() twice in a row would replace
    // the copies with cleared references.
    keptRefs_[0] = ref2;
    keptRefs_[1] = ref3;
    keptRefs_[2] = ref4;
    clearDerived();
}

// Fills everything derived from the record. Without a record it stops early, and the links stay as
// prepare() left them.
void Table29Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    const CsvRow* record = getCsvRow();
    if (record == nullptr) {
        return;
    }
    // The positions follow the order of names in sTextColumns: 0 to 4 are Text1 to Text5, 5 is the
    // material file and 6 the texture variant, the only one read as a number. A name inserted
    // there shifts the positions after it.
    const int* texts = sTextColumns.indexesFor(*record);
    text1 = record->getStringAt(texts[0], 0);
    text2 = record->getStringAt(texts[1], 0);
    text3 = record->getStringAt(texts[2], 0);
    text4 = record->getStringAt(texts[3], 0);
    text5 = record->getStringAt(texts[4], 0);
    materialFile = record->getStringAt(texts[5], 0);
    textureVariant = record->getIntAt(texts[6], 0);

    // Resolved by hand rather than by readMembers(), since an item is required to have a partner
    // and its absence is reported on the row.
    entry_rows::resolve(partner, *this, sColumns.cellText(*this, kRef1), kPartnerTable, true);
    if (!partner.isSet()) {
        reportError(String()); // an item without its partner
    }
    sColumns.readMembers(*this); // Ref2, Ref3, Ref4
    RowRef<Table29Data>* const refs[] = {&ref2, &ref3, &ref4};
    // refs, refColumns and keptRefs_ are parallel: index 0 stands for Ref2, 1 for Ref3 and 2 for
    // Ref4 in all three.
    const int refColumns[] = {kRef2, kRef3, kRef4};
    for (int k = 0; k < 3; ++k) {
        // An empty cell means "keep the earlier reference", not "no reference". If the cell holds
        // a name, the result of readMembers() stands, even when that name wasn't found.
        if (sColumns.cellText(*this, refColumns[k]).isEmpty()) {
            *refs[k] = keptRefs_[k];
        }
    }

    // Cleared here as well, so that running createReferences() again without prepare() doesn't
    // append the same rows a second time.
    listedRows.clear();
    const int listColumn = sColumns[kRef5];
    // The column index is negative when the file lacks Ref5. An empty first line also means an
    // empty list, whatever the lines below it hold.
    if (listColumn >= 0 && !record->isEmptyAt(listColumn, 0)) {
        const int count = record->getArraySize(listColumn);
        for (int i = 0; i < count; ++i) {
            // Lines are resolved from top to bottom. The label queries below depend on this order,
            // because they use a row's position in listedRows as its line number.
            entry_rows::resolveInto(listedRows, *this, record->getStringAt(listColumn, i), kListedTable, true);
        }
    }
    keywordMask = keywordMaskOf(sColumns.cellText(*this, kKeywords));
}

// Item and partner are renamed together, and the Ref1 cell gets the new name too, so that a later
// createReferences() looks for the partner under the name it now has. The partner is taken with
// row(), not get(), so a row that isn't a Table44Data is renamed as well.
void Table29Data::setName(const String& name) {
    GameData::setName(name);
    if (GameData* row = partner.row()) {
        row->setName(name);
    }
    if (CsvRow* record = getCsvRow()) {
        record->setString(sColumns[kRef1], name); // a file without the column keeps none
    }
}

// Writes the text twice on purpose: the member serves readers now, and the record is what
// createReferences() copies from, so a text stored only in the member would be lost at the next
// run. Without a record only the member changes.
void Table29Data::storeText(String& member, const char* column, const String& text) {
    member = text;
    if (CsvRow* record = getCsvRow()) {
        record->setStringByName(column, text);
    }
}

void Table29Data::setText1(const String& text) {
    storeText(text1, kColumnNames[kText1], text);
}

void Table29Data::setText2(const String& text) {
    storeText(text2, kColumnNames[kText2], text);
}

void Table29Data::setText3(const String& text) {
    storeText(text3, kColumnNames[kText3], text);
}

void Table29Data::setText4(const String& text) {
    storeText(text4, kColumnNames[kText4], text);
}

// Text5 has no Column id; kText5 is the column name itself, so it is passed without going through
// kColumnNames.
void Table29Data::setText5(const String& text) {
    storeText(text5, kText5, text);
}

// This and the partner setters below work alike: they forward the value to the table-44 row and
// silently do nothing when partner.get() is null. The change is made on the partner row itself, so
// it is visible to whoever else reads that row.
void Table29Data::setPartnerText1(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText1(text);
    }
}

// The numbers in these names are those of the table-44 setters, not of this row's own texts, and
// they have gaps: there is no forwarder for Text2.
void Table29Data::setPartnerText3(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText3(text);
    }
}

void Table29Data::setPartnerText4(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText4(text);
    }
}

void Table29Data::setPartnerText5(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText5(text);
    }
}

void Table29Data::setPartnerText6(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText6(text);
    }
}

void Table29Data::setPartnerText7(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText7(text);
    }
}

void Table29Data::setPartnerText8(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText8(text);
    }
}

void Table29Data::setPartnerText9(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText9(text);
    }
}

void Table29Data::setPartnerText10(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText10(text);
    }
}

void Table29Data::setPartnerText11(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText11(text);
    }
}

void Table29Data::setPartnerText12(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText12(text);
    }
}

void Table29Data::setPartnerText13(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText13(text);
    }
}

void Table29Data::setPartnerText14(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText14(text);
    }
}

void Table29Data::setPartnerText15(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText15(text);
    }
}

void Table29Data::setPartnerText16(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText16(text);
    }
}

void Table29Data::setPartnerText17(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText17(text);
    }
}

void Table29Data::setPartnerText18(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText18(text);
    }
}

void Table29Data::setPartnerText19(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText19(text);
    }
}

void Table29Data::setPartnerText20(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText20(text);
    }
}

void Table29Data::setPartnerText21(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText21(text);
    }
}

void Table29Data::setPartnerText22(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText22(text);
    }
}

void Table29Data::setPartnerText23(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText23(text);
    }
}

void Table29Data::setPartnerText24(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText24(text);
    }
}

void Table29Data::setPartnerText25(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText25(text);
    }
}

void Table29Data::setPartnerText26(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText26(text);
    }
}

// The numbering jumps from 26 to 29 here.
void Table29Data::setPartnerText29(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText29(text);
    }
}

void Table29Data::setPartnerText30(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText30(text);
    }
}

void Table29Data::setPartnerText31(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText31(text);
    }
}

// Follows 31 directly; 32 and 33 have no forwarder.
void Table29Data::setPartnerText34(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText34(text);
    }
}

void Table29Data::setPartnerText35(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText35(text);
    }
}

void Table29Data::setPartnerText36(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText36(text);
    }
}

void Table29Data::setPartnerText37(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText37(text);
    }
}

void Table29Data::setPartnerText38(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText38(text);
    }
}

void Table29Data::setPartnerText39(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText39(text);
    }
}

void Table29Data::setPartnerText40(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText40(text);
    }
}

void Table29Data::setPartnerText41(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText41(text);
    }
}

void Table29Data::setPartnerText42(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText42(text);
    }
}

void Table29Data::setPartnerText43(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText43(text);
    }
}

void Table29Data::setPartnerText44(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText44(text);
    }
}

void Table29Data::setPartnerText45(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText45(text);
    }
}

void Table29Data::setPartnerText46(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText46(text);
    }
}

void Table29Data::setPartnerText47(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText47(text);
    }
}

// Follows 47 directly; 48 has no forwarder.
void Table29Data::setPartnerText49(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText49(text);
    }
}

void Table29Data::setPartnerText50(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText50(text);
    }
}

void Table29Data::setPartnerText51(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText51(text);
    }
}

void Table29Data::setPartnerText52(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText52(text);
    }
}

void Table29Data::setPartnerText53(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText53(text);
    }
}

void Table29Data::setPartnerText54(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText54(text);
    }
}

void Table29Data::setPartnerText55(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText55(text);
    }
}

void Table29Data::setPartnerText56(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText56(text);
    }
}

void Table29Data::setPartnerText57(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText57(text);
    }
}

void Table29Data::setPartnerText58(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText58(text);
    }
}

void Table29Data::setPartnerText59(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText59(text);
    }
}

void Table29Data::setPartnerText60(const String& text) {
    if (Table44Data* row = partner.get()) {
        row->setText60(text);
    }
}

// The two flag setters follow the same rule as the texts: without a typed partner the value is
// dropped.
void Table29Data::setPartnerFlag3(bool value) {
    if (Table44Data* row = partner.get()) {
        row->setFlag3(value);
    }
}

void Table29Data::setPartnerFlag4(bool value) {
    if (Table44Data* row = partner.get()) {
        row->setFlag4(value);
    }
}

// Tells whether a text equals one of 22 chosen texts of the partner. Without a typed partner the
// answer is false. An empty text isn't treated specially: it matches as soon as one of the
// compared texts is empty.
bool Table29Data::isPartnerText(const String& text) const {
    const Table44Data* row = partner.get();
    if (row == nullptr) {
        return false;
    }
    // Not every partner text takes part: between 6 and 34 the numbers 16, 19, 23, 27, 28, 32 and
    // 33 are left out, and so is everything outside that range. Collecting addresses avoids
    // copying the strings, but it requires getters that return references.
    const String* texts[] = {
        &row->getText6(),  &row->getText7(),  &row->getText8(),  &row->getText9(),  &row->getText10(),
        &row->getText11(), &row->getText12(), &row->getText13(), &row->getText14(), &row->getText15(),
        &row->getText17(), &row->getText18(), &row->getText20(), &row->getText21(), &row->getText22(),
        &row->getText24(), &row->getText25(), &row->getText26(), &row->getText29(), &row->getText30(),
        &row->getText31(), &row->getText34(),
    };
    for (const String* candidate : texts) {
        if (*candidate == text) {
            return true;
        }
    }
    return false;
}

// Looks the character up in table 16 at each call instead of keeping a reference, so no link has
// to be cleared in clearDerived(). An empty cell gives null without a search.
const GameData* Table29Data::getCompanion() const {
    const String& name = sColumns.cellText(*this, table29_texts::kCompanion);
    return name.isEmpty() ? nullptr : DataTables::findInTable(name, 16, nullptr);
}

// Compares row addresses, not names. Null is refused first, so it can't match a list entry that
// holds no row.
bool Table29Data::listsRow(const GameData* row) const {
    if (row == nullptr) {
        return false;
    }
    for (int i = 0; i < listedRows.count(); ++i) {
        if (listedRows.rowAt(i) == row) {
            return true;
        }
    }
    return false;
}

// Returns the label standing on the same line as the row's entry in the list. If the row is listed
// more than once, its first line decides. The empty result is a static object because a reference
// to it leaves the function.
const String& Table29Data::labelOfListedRow(const GameData* row) const {
    static const String kNone;
    if (row == nullptr) {
        return kNone;
    }
    for (int i = 0; i < listedRows.count(); ++i) {
        if (listedRows.rowAt(i) == row) {
            // A set without the column has no labels: nothing to report.
            const int column = findColumn(String(kListedLabel));
            // The list can be longer than the lines this row spans: with a span of 2, an entry at
            // index 2 gets the empty text instead of a read past the row's last line.
            return column >= 0 && i < getLineSpan() ? getStringAtColumn(column, i) : kNone;
        }
    }
    return kNone;
}

// The reverse of labelOfListedRow(): the first line with an equal label gives the row. An empty
// label is turned away at once, as it would otherwise match the first line left blank.
const GameData* Table29Data::findListedRowByLabel(const String& label) const {
    if (label.isEmpty()) {
        return nullptr;
    }
    const int column = findColumn(String(kListedLabel));
    if (column < 0) {
        return nullptr;
    }
    // Both limits matter: with 5 listed rows and a span of 3, only the indexes 0 to 2 have a label
    // cell and an entry.
    const int lines = std::min(listedRows.count(), getLineSpan());
    for (int i = 0; i < lines; ++i) {
        if (getStringAtColumn(column, i) == label) {
            return listedRows.rowAt(i);
        }
    }
    return nullptr;
}

// While no row is cached the pointer is null, and listsRow() answers false.
bool Table29Data::listsCachedRow114() const {
    return listsRow(DataTables::getCachedRow114());
}

bool Table29Data::listsCachedRow115() const {
    return listsRow(DataTables::getCachedRow115());
}

// The typed lookup by name; the requester is handed on to DataTables unchanged.
Table29Data* findInTable29(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table29Data>(name, 29, requester);
}

} // namespace ql
