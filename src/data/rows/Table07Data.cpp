/*
 * Loads the effect rows, each made of a list of children plus a few row-wide values.
 * createReferences does the main work: it reads the plain members, makes room for the children,
 * then fills five parallel lists with layer, kind, effect, scale and sound, and last resolves two
 * substitute effects. Index i means the same child in each list and in the getters that read cells
 * directly. References lead to rows of table 4 for sounds and table 7 for effects, so an effect
 * can refer to others of its own table.
 */
#include "data/rows/Table07Data.h"

#include "data/DataTables.h"
#include "data/RowArrayCells.h"
#include "data/rows/Table17Data.h"

namespace ql {

using namespace table07_texts;

namespace {

using Def = ColumnDef<Table07Data>;

// Builds a lookup that sets just the table number and leaves the other fields at their defaults.
// The constants below use it to tell findNamedRow which table to search.
constexpr ColumnInfo lookupIn(int table) {
    ColumnInfo info;
    info.table = static_cast<int16_t>(table);
    return info;
}

constexpr ColumnInfo kSoundLookup = lookupIn(4);
constexpr ColumnInfo kEffectLookup = lookupIn(7);

// The row named by a cell, with the row as the requester; typed tells whether the table's rows are of
// class Target.
template <class Target>
GameData* findNamedRow(Table07Data& row, std::string_view name, const ColumnInfo& lookup, int id, bool& typed) {
    // Set before the early return, so the caller has a defined value to pass on even when the name
    // is empty.
    typed = false;
    if (name.empty()) {
        return nullptr; // names no row (most children name no sound)
    }
    const CellReader reader(row, &row, Table07Data::sColumns[id], Table07Data::sColumns.name(id), lookup);
    return reader.findRow(name, rowClassId<Target>(), typed);
}

} // namespace

// Two sorts of entries: a valueColumn is tied to a member and filled by readMembers, while a cell
// has no member and is read by a getter or in createReferences.
const ColumnDef<Table07Data> Table07Data::kColumnDefs[] = {
    Def::cell(kChildSpeed, CsvColumnType::Int),
    Def::cell(kHeight, CsvColumnType::Int),
    Def::cell(kChildFile, CsvColumnType::Text),
    Def::cell(kChildExport, CsvColumnType::Text),
    valueColumn<&Table07Data::looping>(kLooping),
    Def::cell(kChildLayer, CsvColumnType::Text),
    Def::cell(kChildOrientation, CsvColumnType::Bool),
    Def::cell(kChildSound, CsvColumnType::Text),
    valueColumn<&Table07Data::follow>(kFollow),
    valueColumn<&Table07Data::turnWithAnchor>(kTurnWithAnchor),
    valueColumn<&Table07Data::anchorPoint>(kAnchorPoint),
    Def::cell(kChildScale, CsvColumnType::Int),
    Def::cell(kChildStartTime, CsvColumnType::Int),
    valueColumn<&Table07Data::durationAlt>(kDurationAlt),
    valueColumn<&Table07Data::duration>(kDuration),
    valueColumn<&Table07Data::int1>(kInt1),
    valueColumn<&Table07Data::int2>(kInt2),
    Def::cell(kChildKind, CsvColumnType::Text),
    Def::cell(kChildParticle, CsvColumnType::Text),
    Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kChildTextField, CsvColumnType::Text),
    Def::cell(kChildSubClip, CsvColumnType::Text),
    Def::cell(kChildEffect, CsvColumnType::Text),
    // Resolved after the children (createReferences), so that a miss is reported after theirs.
    Def::cell(kVariantEffect, CsvColumnType::Text),
    Def::cell(kAlternativeEffect, CsvColumnType::Text),
    Def::cell(kChildParticleAlt, CsvColumnType::Text),
};

ColumnTable<Table07Data, kColumnCount> Table07Data::sColumns(Table07Data::kColumnDefs, kColumnNames);

Table07Data::Table07Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

// resetMembers deals with the members tied to columns. The child lists and the two substitutes are
// tied to none, so they must be cleared by name here; a new list of this kind needs its own line.
void Table07Data::clearMembers() {
    sColumns.resetMembers(*this);
    childLayers.clear();
    childKinds.clear();
    childScales.clear();
    childSounds.clear();
    childEffects.clear();
    variantEffect.clear();
    alternativeEffect.clear();
}

// Points the five child lists at storage for count children. Rows with no child or one use the
// slots inside the row itself and need no allocation; larger rows share one heap block owned by
// childBlock_. It has to run before the adds in createReferences.
void Table07Data::makeChildRoom(int count) {
    if (count <= 1) {
        childSounds.useRoom(&oneChild_.sound, 1);
        childEffects.useRoom(&oneChild_.effect, 1);
        childLayers.useRoom(&oneChild_.layer, 1);
        childKinds.useRoom(&oneChild_.kind, 1);
        childScales.useRoom(&oneChild_.scale, 1);
        return;
    }
    // One block: the row pointers first (the strictest alignment), then the layers, kinds and scales.
    if (count > childBlockCapacity_) {
        const size_t n = static_cast<size_t>(count);
        // For 3 children with 8-byte pointers and 4-byte numbers this is 3 * (16 + 8 + 4) = 84
        // bytes: sounds at 0, effects at 24, layers at 48, kinds at 60, scales at 72. The old
        // block is freed here, so the lists must be pointed at the new one below before they are
        // used again.
        childBlock_.reset(new char[n * (2 * sizeof(GameData*) + 2 * sizeof(int32_t) + sizeof(float))]);
        childBlockCapacity_ = count;
    }
    // The offsets come from the capacity, not from count: a block made for 5 children and reused
    // for 3 keeps its layout for 5.
    const size_t n = static_cast<size_t>(childBlockCapacity_);
    char* at = childBlock_.get();
    childSounds.useRoom(reinterpret_cast<GameData**>(at), childBlockCapacity_);
    childEffects.useRoom(reinterpret_cast<GameData**>(at + n * sizeof(GameData*)), childBlockCapacity_);
    at += 2 * n * sizeof(GameData*);
    childLayers.useRoom(reinterpret_cast<int32_t*>(at), childBlockCapacity_);
    childKinds.useRoom(reinterpret_cast<int32_t*>(at + n * sizeof(int32_t)), childBlockCapacity_);
    childScales.useRoom(reinterpret_cast<float*>(at + 2 * n * sizeof(int32_t)), childBlockCapacity_);
}

void Table07Data::reset() {
    GameData::reset();
    clearMembers();
}

void Table07Data::prepare() {
    GameData::prepare();
    clearMembers();
}

void Table07Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);

    // The kind column decides how many children there are; values that other columns hold on later
    // lines are not read into the lists.
    const int count = row_cells::arraySize(*this, sColumns[kChildKind]);
    makeChildRoom(count);
    for (int i = 0; i < count; ++i) {
        childLayers.add(parseEffectLayer(getTextViewAtColumn(sColumns[kChildLayer], i), *this));

        // An unknown kind is an effect child without an effect row: it plays nothing.
        int32_t kind = kKindEffect;
        const bool known = kKinds.find(row_cells::textViewAt(*this, sColumns[kChildKind], i), kind);
        bool effectTyped = false;
        GameData* effect = nullptr;
        // The effect cell is looked up only for a kind that was recognised as an effect; for other
        // children the reference stays null.
        if (known && kind == kKindEffect) {
            effect = findNamedRow<Table07Data>(*this, row_cells::textViewAt(*this, sColumns[kChildEffect], i),
                                               kEffectLookup, kChildEffect, effectTyped);
        }
        childKinds.add(kind);

        const int32_t scale = getIntAtColumn(sColumns[kChildScale], i);
        // A scale of 0 counts as 100 percent, so 0 gives 1.0 and 150 gives 1.5.
        childScales.add(static_cast<float>(scale != 0 ? scale : 100) / 100.0f);

        // Added even when null: skipping an entry would shift the later children against the other
        // lists.
        childEffects.add(effect, effectTyped);

        bool soundTyped = false;
        GameData* sound = findNamedRow<Table04Data>(*this, row_cells::textViewAt(*this, sColumns[kChildSound], i),
                                                    kSoundLookup, kChildSound, soundTyped);
        childSounds.add(sound, soundTyped);
    }

    // The two substitutes, each the row itself when its cell names no row of the table.
    const auto substitute = [this](RowRef<Table07Data>& member, int id) {
        bool typed = false;
        GameData* found =
            findNamedRow<Table07Data>(*this, row_cells::textViewAt(*this, sColumns[id], 0), kEffectLookup, id, typed);
        if (found != nullptr) {
            member.set(found, typed);
        } else {
            // The row itself is of this class, so typed can be true without a check. Code that
            // follows a substitute can therefore arrive back at the same row and must not take it
            // for a different effect.
            member.set(this, true);
        }
    };
    substitute(variantEffect, kVariantEffect);
    substitute(alternativeEffect, kAlternativeEffect);
}

// Taken from the list filled by createReferences, whereas the getters for start time, speed and
// texts read the child's cell at each call.
Table07Data* Table07Data::getChildEffect(int i) const {
    return childEffects.at(i);
}

int32_t Table07Data::getChildStartTime(int i) const {
    return getIntAtColumn(sColumns[kChildStartTime], i);
}

int32_t Table07Data::getChildSpeed(int i) const {
    return getIntAtColumn(sColumns[kChildSpeed], i);
}

const String& Table07Data::getChildFile(int i) const {
    return row_cells::textAt(*this, sColumns[kChildFile], i);
}

const String& Table07Data::getChildExport(int i) const {
    return row_cells::textAt(*this, sColumns[kChildExport], i);
}

bool Table07Data::getChildOrientation(int i) const {
    return row_cells::boolAt(*this, sColumns[kChildOrientation], i);
}

const String& Table07Data::getChildParticle(int i) const {
    return getStringAtColumn(sColumns[kChildParticle], i);
}

const String& Table07Data::getChildParticleAlt(int i) const {
    return getStringAtColumn(sColumns[kChildParticleAlt], i);
}

const String& Table07Data::getChildTextField(int i) const {
    return getStringAtColumn(sColumns[kChildTextField], i);
}

const String& Table07Data::getChildSubClip(int i) const {
    return getStringAtColumn(sColumns[kChildSubClip], i);
}

const String& Table07Data::getChildKindText(int i) const {
    return getStringAtColumn(sColumns[kChildKind], i);
}

int32_t Table07Data::getHeight() const {
    return getIntColumn(sColumns[kHeight]);
}

Table07Data* Table07Data::getVariantEffect() const {
    return variantEffect.get();
}

Table07Data* Table07Data::getAlternativeEffect() const {
    return alternativeEffect.get();
}

Table07Data* findInTable7(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table07Data>(name, 7, requester);
}

} // namespace ql
