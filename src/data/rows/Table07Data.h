#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07DataTexts.h"

// The rows of data table 7: effect definitions.
//
// A row is one visual effect: a list of children (one per line of the record in the ChildKind column),
// each a clip stepped on the anchor, a sprite showing an exported clip, a particle effect or another
// effect row, with a start time, a scale, a render layer and an optional sound; plus effect-wide settings
// (looping, following the anchor, turning with it, an anchor point, a height offset, two duration hints)
// and two substitute effects. The effect players play a row; many tables name effect rows.
//
// createReferences builds the child lists (kinds, layers, scales, sounds, nested effects; one element per
// child) and resolves the substitutes, which are the row itself when their cell names no row. Layers are
// read by parseEffectLayer (Table17Data.h), shared with table 17: unknown keywords are logged and give 0.
// Unknown kind keywords give an effect child without an effect row (it plays nothing). Every list is
// emptied before it is filled, so a reload ends as a fresh load.
//
// Accessors of the child lists take i from 0 to getChildCount() - 1; the per-child cell readers report an
// index outside the record and read the neutral value.
//
// Main thread only.

namespace ql {

// One list of an effect row's children. Its elements lie in room the row gives it (the row's own room for
// one child, or one block the row makes for all its lists), so that filling a row's lists takes at most one
// allocation; a list added to past that room moves to a block of its own. Reads are checked as Array's:
// an index outside the list is reported and reads a value-initialised T. The list is two words (an effect
// row holds five and every load makes thousands of rows): its capacity, whether it owns its block and a
// mark its user may keep (a reference list's class mark) share one.
template <class T>
class EffectChildList {
public:
    EffectChildList() = default;
    ~EffectChildList() {
        if (owned_) {
            delete[] items_;
        }
    }
    EffectChildList(const EffectChildList&) = delete;
    EffectChildList& operator=(const EffectChildList&) = delete;

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    T at(int i) const {
        if (i >= 0 && i < count_) {
            return items_[i];
        }
        reportArrayError("at", i, count_);
        return T();
    }
    T operator[](int i) const { return at(i); }
    const T* data() const { return items_; }
    void add(const T& value) {
        if (count_ == static_cast<int>(capacity_)) {
            grow();
        }
        items_[count_++] = value;
    }
    // Empties the list, keeping its room.
    void clear() { count_ = 0; }
    // Empties the list and gives it `capacity` places at `room` (the row's), freeing a block of its own.
    void useRoom(T* room, int capacity) {
        if (owned_) {
            delete[] items_;
        }
        items_ = room;
        capacity_ = static_cast<uint32_t>(std::clamp(capacity, 0, kMaxCapacity));
        count_ = 0;
        owned_ = false;
    }
    bool mark() const { return mark_; }
    void setMark(bool mark) { mark_ = mark; }

private:
    static constexpr int kMaxCapacity = (1 << 30) - 1;

    void grow() {
        const int current = static_cast<int>(capacity_);
        if (current == kMaxCapacity) {
            throw std::bad_alloc(); // as the block's allocation would for the next size
        }
        const int capacity = current < 4 ? 4 : (current > kMaxCapacity / 2 ? kMaxCapacity : current * 2);
        T* fresh = new T[static_cast<size_t>(capacity)];
        for (int i = 0; i < count_; ++i) {
            fresh[i] = items_[i];
        }
        if (owned_) {
            delete[] items_;
        }
        items_ = fresh;
        capacity_ = static_cast<uint32_t>(capacity);
        owned_ = true;
    }

    T* items_ = nullptr;
    int count_ = 0;
    uint32_t capacity_ : 30 = 0;
    uint32_t owned_ : 1 = 0;
    uint32_t mark_ : 1 = 0;
};

// A list of children's rows: element i typed as Row (null outside the list, for an empty element, or when
// the rows are not of that class), in room the row gives it.
template <class Row>
using EffectChildRows = RowRefList<Row, EffectChildList<GameData*>>;

class Table07Data : public GameData {
public:
    // Its createReferences writes nothing of other rows but atomic marks and counted references: a
    // table's rows may read their cells on several threads at once (RowLayout::readsApart).
    static constexpr bool kReadsApart = true;
    explicit Table07Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    int getChildCount() const { return childLayers.count(); }
    int32_t getChildKind(int i) const { return childKinds[i]; }
    int32_t getChildLayer(int i) const { return childLayers[i]; }
    float getChildScale(int i) const { return childScales[i]; }
    // The child's sound, or null.
    Table04Data* getChildSound(int i) const { return childSounds.at(i); }
    // The effect row of an effect child, or null.
    Table07Data* getChildEffect(int i) const;
    int32_t getChildStartTime(int i) const;
    int32_t getChildSpeed(int i) const;
    const String& getChildFile(int i) const;
    const String& getChildExport(int i) const;
    bool getChildOrientation(int i) const;
    const String& getChildParticle(int i) const;
    // The particle definition a child started mirrored tries before getChildParticle (empty: none).
    const String& getChildParticleAlt(int i) const;
    const String& getChildTextField(int i) const;
    const String& getChildSubClip(int i) const;
    const String& getChildKindText(int i) const;

    int32_t getHeight() const;
    int32_t getDurationAlt() const { return durationAlt; }
    int32_t getDuration() const { return duration; }
    int32_t getInt1() const { return int1; }
    int32_t getInt2() const { return int2; }
    bool isFollow() const { return follow; }
    bool isTurnWithAnchor() const { return turnWithAnchor; }
    bool isLooping() const { return looping; }
    const String& getAnchorPoint() const { return anchorPoint; }
    // Never null once resolved: the row itself when the cell names no row.
    Table07Data* getVariantEffect() const;
    Table07Data* getAlternativeEffect() const;

    // ---- members (written by createReferences) ----
    EffectChildList<int32_t> childLayers;
    EffectChildList<int32_t> childKinds; // table07_texts::kKindClip .. kKindEffect
    EffectChildList<float> childScales;  // 1.0 = the clip's own size
    EffectChildRows<Table04Data> childSounds;  // one element per child, null where none
    EffectChildRows<Table07Data> childEffects; // one element per child, null unless an effect child names a row
    RowRef<Table07Data> variantEffect;
    RowRef<Table07Data> alternativeEffect;
    int32_t durationAlt = 0;
    int32_t duration = 0;
    int32_t int1 = 0;
    int32_t int2 = 0;
    bool follow = false;
    bool turnWithAnchor = false;
    bool looping = false;
    String anchorPoint;

    static const ColumnDef<Table07Data> kColumnDefs[table07_texts::kColumnCount];
    static ColumnTable<Table07Data, table07_texts::kColumnCount> sColumns;

private:
    void clearMembers();
    // Gives the five child lists room for `count` children each, emptied: the row's own room for one
    // child, else its block (made anew only when it is smaller than count).
    void makeChildRoom(int count);

    // Room for one child (most effects have one) and the block for more, kept across resolutions.
    struct OneChild {
        GameData* sound = nullptr;
        GameData* effect = nullptr;
        int32_t layer = 0;
        int32_t kind = 0;
        float scale = 0.0f;
    };
    OneChild oneChild_;
    std::unique_ptr<char[]> childBlock_;
    int childBlockCapacity_ = 0;
};

// The row of table 7 with that name (a miss is reported naming the requester, when there is one); null
// when the table is missing or its rows are not Table07Data rows.
Table07Data* findInTable7(const String& name, const GameData* requester);

} // namespace ql
