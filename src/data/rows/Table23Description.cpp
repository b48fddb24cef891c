// The sentences of the table-23 entries and the values they share with battle presentation.
//
// A value read from a row that is missing (a fixed row name or a column that its table lacks, an absent
// reference of the character, of its table-20 rows or of their projectiles) counts as 0. Integer products
// and differences wrap in 32 bits; ratio (x, y) divides toward zero, gives 0 for y = 0 and -x for y = -1,
// so that no data value can make a division fault.

#include <cmath>

#include "core/LocalizedText.h"
#include "data/rows/CharacterData.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/StatText.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table23DescriptionTexts.h"
#include "data/rows/Table50Data.h"

namespace ql {

using namespace table23_description_texts;

namespace {

// ---- arithmetic ----

int32_t wrap(int64_t value) {
    // Going through unsigned types drops the bits above 32 without a signed overflow, so
    // add(2147483647, 1) reaches here as 2147483648 and comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
int32_t mul(int32_t a, int32_t b) {
    // Widening one operand first makes the multiplication itself 64-bit, so wrap sees the exact
    // product: 50000000 * 100 = 5000000000 comes back as 705032704.
    return wrap(static_cast<int64_t>(a) * b);
}
int32_t sub(int32_t a, int32_t b) {
    return wrap(static_cast<int64_t>(a) - b);
}
int32_t add(int32_t a, int32_t b) {
    return wrap(static_cast<int64_t>(a) + b);
}
int32_t negate(int32_t x) {
    return wrap(-static_cast<int64_t>(x));
}
// The lowest int32 value has no positive counterpart: negate wraps it back to itself, so this one
// input stays negative.
int32_t absolute(int32_t x) {
    return x < 0 ? negate(x) : x;
}
int32_t ratio(int32_t x, int32_t y) {
    if (y == 0) {
        return 0;
    }
    // Dividing the lowest int32 value by -1 is the one quotient with a nonzero divisor that does
    // not fit in 32 bits; negate wraps it instead.
    if (y == -1) {
        return negate(x);
    }
    return x / y;
}
// x * 20 / 1000 in floating point, truncated toward zero.
int32_t millisecondsToTicks(int32_t x) {
    // 1250 gives 25, 30 gives 0 (from 0.6) and -130 gives -2 (from -2.6). The result is at most a
    // fiftieth of the input, so the cast is in range for any x.
    return static_cast<int32_t>(std::trunc(static_cast<double>(x) * 20.0 / 1000.0));
}

// ---- texts ----

String intText(int32_t x) {
    return String::format(kIntFormat, x);
}
String signedText(int32_t x) {
    return String::format(kSignedIntFormat, x);
}
String secondsText(int32_t ticks) {
    return formatTicks(ticks, true, false);
}
String unitText(float x) {
    return formatStatValue(1, x);
}

// ---- rows ----

// The row of a table by name, without a requester (a miss is silent); null when the table's rows are not
// of class T.
template <class T>
const T* findRow(const char* name, int tableIndex) {
    DataTable* table = DataTables::getTable(tableIndex);
    // The static_cast below checks nothing itself, so this comparison is what ties T to the table.
    // A caller that pairs a class with the wrong table index gets null rather than a row read as
    // another type.
    if (table == nullptr || table->getRowClassId() != rowClassId<T>()) {
        return nullptr;
    }
    return static_cast<const T*>(table->findByName(String(name), nullptr));
}
template <class T>
const T* findRow(const String& name, int tableIndex) {
    return findRow<T>(name.c_str(), tableIndex);
}

const Table17Data* table17(const char* name) {
    return findRow<Table17Data>(name, 17);
}
const Table17Data* table17(const String& name) {
    return findRow<Table17Data>(name, 17);
}

// Values of rows that may be missing (0 then).
int32_t int3Of(const Table17Data* row) {
    return row != nullptr ? row->getInt3() : 0;
}
int32_t int4Of(const Table17Data* row) {
    return row != nullptr ? row->getInt4() : 0;
}
int32_t int8Of(const Table17Data* row) {
    return row != nullptr ? row->getInt8() : 0;
}
int32_t int9Of(const Table17Data* row) {
    return row != nullptr ? row->getInt9() : 0;
}
int32_t int13Of(const Table17Data* row) {
    return row != nullptr ? row->getInt13() : 0;
}

// This helper and the ones after it accept null and pass it on, so a chain such as
// projectileOf(table20Row1(character)) needs a single null check, at its end.
const Table20Data* table20Row1(const CharacterData* character) {
    return character != nullptr ? character->getTable20Row1().get() : nullptr;
}
const Table20Data* table20Row2(const CharacterData* character) {
    return character != nullptr ? character->getTable20Row2().get() : nullptr;
}
const ProjectileData* projectileOf(const Table20Data* row) {
    return row != nullptr ? row->projectile.get() : nullptr;
}
int32_t int4Of(const Table20Data* row) {
    return row != nullptr ? row->getInt4() : 0;
}
int32_t int9Of(const Table20Data* row) {
    return row != nullptr ? row->getInt9() : 0;
}
// A missing row gives 1 here, not 0. Where this is divided by int9Of of the same row, that divisor
// is then 0, so ratio still gives 0.
int32_t int2OrOneOf(const Table20Data* row) {
    return row != nullptr ? row->getInt2OrOne() : 1;
}

// ---- kind 81: values of the table-50 target by code ----

String targetValueText(const Table23Data& entry, const Table50Data* t, int32_t code) {
    // Reads one column of the target through a member pointer, with 0 standing in for a missing
    // target. A known code therefore still prints a number without a target: code 31 gives 0 / 100
    // + 1 = "1", not the unknown-value text.
    auto value = [t](int32_t (Table50Data::*get)() const) { return t != nullptr ? (t->*get)() : 0; };
    // A static object gives the three name references something that outlives the statement to
    // bind to when there is no target, and no string is copied.
    static const String kEmpty;
    const String& targetName = t != nullptr ? t->getTargetName() : kEmpty;
    const String& name1 = t != nullptr ? t->getTable17Name1() : kEmpty;
    const String& name2 = t != nullptr ? t->getTable17Name2() : kEmpty;
    const CharacterData* character = entry.character.get();
    const Table20Data* r1 = table20Row1(character);
    switch (code) {
    case 1:
        return intText(absolute(value(&Table50Data::getInt14)));
    case 2:
        return intText(absolute(value(&Table50Data::getInt15)));
    case 3:
        return intText(absolute(value(&Table50Data::getInt16)));
    case 4:
        return intText(absolute(value(&Table50Data::getInt17)));
    case 5:
        return intText(absolute(value(&Table50Data::getInt18)));
    case 6:
        return intText(absolute(value(&Table50Data::getInt19)));
    case 10:
        // Whole-number division that keeps the sign, unlike codes 1 to 6: 100 gives 2 and -100
        // gives -2.
        return intText(value(&Table50Data::getInt19) / 40);
    case 11:
        return intText(value(&Table50Data::getInt14) / 100);
    case 12:
        return intText(absolute(int4Of(table17(name2))));
    case 13:
        return secondsText(value(&Table50Data::getInt3));
    case 14:
        return intText(value(&Table50Data::getInt9));
    case 15:
        return secondsText(value(&Table50Data::getInt10));
    case 16:
        return intText(absolute(int4Of(table17(name1))));
    case 17:
        return secondsText(int8Of(table17(name1)));
    case 18:
    case 19:
        return intText(ratio(value(&Table50Data::getInt4), value(&Table50Data::getInt14)));
    case 20:
        return secondsText(value(&Table50Data::getInt4));
    case 21:
        // Percentage of the character's Int1: 50 against 200 gives 5000 / 200 = 25. Multiplying by
        // 100 must come first, as 50 / 200 alone would already be 0.
        return intText(
            ratio(mul(value(&Table50Data::getInt11), 100), character != nullptr ? character->getInt1() : 0));
    case 22:
        return secondsText(value(&Table50Data::getInt12));
    case 23: {
        const Table17Data* x = table17(targetName);
        // A row whose Int4 is 0 hands over to the row it refers to, one step deep. That reference
        // may be null, which int4Of turns into 0.
        if (x != nullptr && x->getInt4() == 0) {
            x = x->getTable17Row();
        }
        return intText(absolute(int4Of(x)));
    }
    case 24:
        return secondsText(value(&Table50Data::getInt15));
    case 25:
        return secondsText(value(&Table50Data::getInt14));
    case 26:
        return secondsText(int13Of(table17(name1)));
    case 27:
        return intText(ratio(value(&Table50Data::getInt15), int9Of(r1)));
    case 28:
        return intText(value(&Table50Data::getInt4) / 20);
    case 29: {
        const CharacterData* named = findRow<CharacterData>(targetName, 16);
        return intText(named != nullptr ? named->getHitpoints() : 0);
    }
    case 30:
        return secondsText(value(&Table50Data::getInt16));
    case 31:
        // This adds one to the whole hundreds and is not a rounding up: 250 gives 3, and so does
        // an exact 200.
        return intText(add(value(&Table50Data::getInt14) / 100, 1));
    case 32:
        return intText(ratio(mul(value(&Table50Data::getInt16), 100), int4Of(r1)));
    case 33: {
        const Table18Data* named = findRow<Table18Data>(targetName, 18);
        return secondsText(int13Of(named != nullptr ? named->getTable17Row() : nullptr));
    }
    case 34: {
        const CharacterData* named = findRow<CharacterData>(targetName, 16);
        // Taking the absolute value before the signed format makes a stored -30 read "+30".
        return signedText(absolute(int4Of(named != nullptr ? named->getTable17Row2() : nullptr)));
    }
    case 35: {
        const ProjectileData* named = findRow<ProjectileData>(targetName, 6);
        return intText(absolute(named != nullptr ? named->getInt26() : 0));
    }
    case 37: {
        const Table17Data* named = table17(targetName);
        // The column goes through millisecondsToTicks because secondsText expects ticks: 1500
        // becomes 30 ticks.
        return secondsText(millisecondsToTicks(named != nullptr ? named->getInt2() : 0));
    }
    case 38: {
        // Combines two percent changes by multiplying what each leaves of 100. With -20 and -10, x
        // = 80 and y = 90; 7200 / -100 = -72, and adding 100 gives 28, not the 30 of a plain sum.
        // Increases work too: 10 and 20 give 13200 / -100 + 100 = -32, shown as 32.
        const int32_t x = absolute(add(value(&Table50Data::getInt16), 100));
        const int32_t y = absolute(add(value(&Table50Data::getInt17), 100));
        return intText(absolute(add(mul(y, x) / -100, 100)));
    }
    // The three codes share one row lookup and differ in column and format: 39 is Int4 with a
    // sign, 40 is Int9 without one, 45 is Int8 with a sign.
    case 39:
    case 40:
    case 45: {
        const CharacterData* named = findRow<CharacterData>(targetName, 16);
        const Table17Data* row = named != nullptr ? named->getTable17Row1() : nullptr;
        if (code == 39) {
            return signedText(absolute(int4Of(row)));
        }
        if (code == 40) {
            return intText(absolute(int9Of(row)));
        }
        return signedText(absolute(int8Of(row)));
    }
    case 41: {
        const ProjectileData* named = findRow<ProjectileData>(targetName, 6);
        return secondsText(named != nullptr ? named->getInt47() : 0);
    }
    case 42: {
        const ProjectileData* named = findRow<ProjectileData>(targetName, 6);
        const Table17Data* row = named != nullptr ? named->getTable17Row1() : nullptr;
        return secondsText(millisecondsToTicks(row != nullptr ? row->getInt2() : 0));
    }
    case 43: {
        // Percent change between two quotients over the same Int9, each truncated before they are
        // compared. With Int2 200, Int9 10 and a target Int15 of 250, e = 20, the new quotient is
        // 25, and (25 - 20) * 100 / 20 = 25. If Int2 is smaller than Int9, e is 0 and the text is
        // "0".
        const int32_t e = ratio(int2OrOneOf(r1), int9Of(r1));
        return intText(ratio(mul(sub(ratio(value(&Table50Data::getInt15), int9Of(r1)), e), 100), e));
    }
    case 44:
        return secondsText(value(&Table50Data::getInt17));
    default:
        return String(kUnknownValueText);
    }
}

// ---- kinds whose first value is a percentage of a row value ----

struct PercentBase {
    int32_t c = 0; // divisor
    int32_t d = 0; // subtracted from the amount
};

// Supplies the numbers for describe's (amount - d) * 100 / c. With d = 0 the result is a share of
// c; with d = c it is the change against c. The kinds here must match the group in describe that
// calls this: a kind added only there keeps c at 0 and prints 0.
PercentBase percentBase(const Table23Data& entry) {
    const CharacterData* character = entry.character.get();
    const Table20Data* r1 = table20Row1(character);
    const Table20Data* r2 = table20Row2(character);
    PercentBase base;
    switch (entry.kind) {
    case 26:
    case 29:
    case 31:
    case 40:
    case 53:
    case 126:
        base.c = character != nullptr ? character->getInt1() : 0;
        break;
    case 35:
        base.c = int4Of(r2);
        break;
    case 37:
    case 64:
        base.c = int4Of(r1);
        break;
    // The base is a constant here, not a row value: an amount of 3 gives (3 - 2) * 100 / 2 = 50.
    case 11:
        base.c = 2;
        base.d = 2;
        break;
    case 33:
    case 154: {
        const ProjectileData* projectile = projectileOf(r1);
        base.c = projectile != nullptr ? projectile->getInt1() : 0;
        break;
    }
    case 58:
        base.c = r1 != nullptr ? r1->getInt20() : 0;
        break;
    // Shown as a change: with a base of 100, an amount of 150 gives 50 and an amount of 80 gives
    // -20.
    case 98: {
        const ProjectileData* projectile = projectileOf(r2);
        base.c = int9Of(projectile != nullptr ? projectile->getTable17Row1() : nullptr);
        base.d = base.c;
        break;
    }
    case 141: {
        const ProjectileData* projectile = projectileOf(r1);
        base.c = projectile != nullptr ? projectile->getInt10() : 0;
        base.d = base.c;
        break;
    }
    default:
        break;
    }
    return base;
}

} // namespace

// ---- shared values ----

int32_t Table23Data::getAmountByIndex(const Table23Data& entry, int i) {
    // Indexes count from 1. The -1 for any other index is also a value an amount can hold, so a
    // caller cannot use it to tell a bad index from data.
    switch (i) {
    case 1:
        return entry.amount;
    case 2:
        return entry.amount2;
    case 3:
        return entry.amount3;
    default:
        return -1;
    }
}

// Picks one number for the entry by trying sources in a fixed order, and the first that applies
// wins: the entry's own amount without a target row, then the target's table-17 row or Int7 when
// it has no projectile, then its character, then the projectile. Reordering the checks changes the
// result for rows that fill several of these references.
int32_t Table23Data::targetValue(const Table23Data& entry) {
    const Table20Data* t = entry.target20.get();
    if (t == nullptr) {
        return entry.amount;
    }
    const ProjectileData* p = t->projectile.get();
    if (p == nullptr) {
        const Table17Data* row = t->refTable17Row1.get();
        // A zero or negative Int4 does not count here, and Int7 is used instead.
        if (row != nullptr && row->getInt4() > 0) {
            return row->getInt4();
        }
        return t->getInt7();
    }
    // The character is looked at only once a projectile is known to exist; a target with a
    // character but no projectile has already returned above.
    if (const CharacterData* c = t->character.get()) {
        if (const CharacterData* linked = c->getLinkedCharacter()) {
            return linked->getHitpoints();
        }
        const Table17Data* row = c->getTable17Row1();
        if (row == nullptr) {
            return c->getInt6();
        }
        const int32_t type = row->getTypeCode();
        // Type codes 3 and 4 flip the sign, so an Int4 of -40 comes out as 40. For the
        // projectile's own row below, only code 3 does.
        return type == 3 || type == 4 ? negate(row->getInt4()) : row->getInt4();
    }
    const Table17Data* r = p->getTable17Row1();
    if (r != nullptr && t->kind != 0) {
        const int32_t v = r->getInt4() != 0 ? r->getInt4() : t->getInt7();
        return r->getTypeCode() == 3 ? negate(v) : v;
    }
    // A non-null r here means the target's kind is 0, since the branch above returned for every
    // other kind.
    if (r != nullptr && r->getTypeCode() == 20) {
        return int4Of(table17(kFixedRow17NameG));
    }
    if (p->getInt52() > 0) {
        return p->getInt52();
    }
    const int32_t v = t->getInt7();
    // The division comes first and truncates: Int9 = 300 and Int7 = 50 give 3 * 50 = 150, not 166.
    // An Int9 above 1000 makes the result 0.
    return t->flag13 ? mul(ratio(1000, t->getInt9()), v) : v;
}

// Once a target row is set, the stored amount3 is ignored, even when no linked character is found
// and the result is 0.
int32_t Table23Data::derivedAmount3(const Table23Data& entry) {
    const Table20Data* t = entry.target20.get();
    if (t == nullptr) {
        return entry.amount3;
    }
    const CharacterData* c = t->character.get();
    const CharacterData* linked = c != nullptr ? c->getLinkedCharacter() : nullptr;
    if (linked == nullptr) {
        return 0;
    }
    return linked->getKind() == 6 ? linked->getKindValue() : linked->getInt6();
}

// The target's character takes precedence over its table-18 row. With a target that has neither,
// the result is 0 and not the stored amount2.
int32_t Table23Data::derivedAmount2(const Table23Data& entry) {
    const Table20Data* t = entry.target20.get();
    if (t == nullptr) {
        return entry.amount2;
    }
    if (const CharacterData* c = t->character.get()) {
        return c->getHitpoints();
    }
    if (const Table18Data* row = t->refTable18Row.get()) {
        return row->getInt1();
    }
    return 0;
}

bool Table23Data::hasTargetProjectileEffect(const Table23Data& entry) {
    const Table20Data* t = entry.target20.get();
    const ProjectileData* p = projectileOf(t);
    if (p == nullptr) {
        return false;
    }
    // t cannot be null from here on, because projectileOf gives null for a null row and that case
    // has returned.
    const CharacterData* c = t->character.get();
    const Table17Data* row = c != nullptr ? c->getTable17Row1() : nullptr;
    if (row == nullptr) {
        // Int29 decides only when the character brings no table-17 row; with such a row, its type
        // code alone decides.
        return p->getInt29() > 0;
    }
    return row->getTypeCode() == 3 || row->getTypeCode() == 4;
}

int32_t Table23Data::linkedCharacterInt7(const Table23Data& entry) {
    const Table20Data* t = entry.target20.get();
    const CharacterData* c = t != nullptr ? t->character.get() : nullptr;
    const CharacterData* linked = c != nullptr ? c->getLinkedCharacter() : nullptr;
    if (linked == nullptr) {
        return 0;
    }
    const int32_t value = linked->getInt7();
    // Values below 2 are reported as 0, so 1 gives 0 and 2 gives 2.
    return value >= 2 ? value : 0;
}

// ---- the sentence ----

String Table23Data::describe(const Table23Data& entry) {
    // The second and third values start with a default that a kind may replace, while the first
    // has none, so each case has to set it. Amount3 is divided by 50 because 50 ms make one tick
    // at 20 per second: 1500 becomes 30 ticks.
    String value1;
    String value2 = intText(entry.amount2);
    String value3 = secondsText(entry.amount3 / 50);

    const CharacterData* character = entry.character.get();
    const Table20Data* r1 = table20Row1(character);
    const Table20Data* r2 = table20Row2(character);
    switch (entry.kind) {
    // For these kinds the amount is already in ticks and is not divided, unlike kinds 82 and 132,
    // which divide by 50 first.
    case 22:
    case 23:
    case 34:
    case 46:
    case 54:
    case 71:
    case 88:
    case 89:
    case 101:
    case 113:
    case 122:
    case 131:
        value1 = secondsText(entry.amount);
        break;
    case 15: {
        value1 = intText(entry.amount);
        const Table18Data* row = findRow<Table18Data>(kFixedRow18Name, 18);
        value2 = intText(row != nullptr ? row->getInt1() : 0);
        break;
    }
    case 39:
    case 92:
        value1 = intText(absolute(entry.amount));
        break;
    case 47: {
        const ProjectileData* projectile = findRow<ProjectileData>(kFixedRow6Name, 6);
        const CharacterData* named = findRow<CharacterData>(kFixedRow16Name, 16);
        value1 = intText(ratio(mul(projectile != nullptr ? projectile->getInt11() : 0, 100),
                               named != nullptr ? named->getInt9() : 0));
        break;
    }
    case 50:
        // The amount is in hundredths, and dividing as a double keeps the fraction: 250 becomes
        // 2.5.
        value1 = unitText(static_cast<float>(static_cast<double>(entry.amount) / 100.0));
        break;
    case 72: {
        const Table17Data* a = table17(kFixedRow17NameA);
        const Table17Data* b = table17(kFixedRow17NameB);
        // Change of B's Int3 against A's in percent: 120 against 80 gives 150 - 100 = 50. If A's
        // Int3 is 0 or its row is missing, ratio gives 0 and the text reads -100.
        value1 = intText(sub(ratio(mul(int3Of(b), 100), int3Of(a)), 100));
        value2 = signedText(sub(int4Of(b), int4Of(a)));
        break;
    }
    case 102:
        value1 = intText(int4Of(table17(kFixedRow17NameC)));
        break;
    case 117:
        value1 = intText(
            sub(ratio(mul(int3Of(table17(kFixedRow17NameD)), 100), int3Of(table17(kFixedRow17NameE))), 100));
        break;
    case 11:
    case 26:
    case 29:
    case 31:
    case 33:
    case 35:
    case 37:
    case 40:
    case 53:
    case 58:
    case 64:
    case 98:
    case 126:
    case 141:
    case 154: {
        const PercentBase base = percentBase(entry);
        // For kind 26, an amount of 50 with a character Int1 of 200 gives 25; a base of 0 prints
        // 0.
        value1 = intText(ratio(mul(sub(entry.amount, base.d), 100), base.c));
        if (entry.kind == 40) {
            value2 = secondsText(entry.amount2);
        }
        break;
    }
    case kTargetTable50Kind: {
        // The amounts act as codes here, not as values: each selects which column of the target is
        // printed. The second and third go through the derived amounts, so a table-20 target on
        // the entry replaces the stored codes.
        const Table50Data* t = entry.target50.get();
        value1 = targetValueText(entry, t, entry.amount);
        value2 = targetValueText(entry, t, derivedAmount2(entry));
        value3 = targetValueText(entry, t, derivedAmount3(entry));
        break;
    }
    case 82:
    case 132:
        value1 = secondsText(entry.amount / 50);
        value2 = intText(entry.amount2);
        break;
    case 94:
        value1 = intText(entry.amount);
        value2 = intText(entry.amount2);
        value3 = secondsText(entry.amount3);
        break;
    case 100:
    case 110:
    case 112:
    case 116:
    case 120:
    case 146:
        value1 = intText(entry.amount);
        value2 = secondsText(entry.amount2);
        break;
    case 106:
        value1 = intText(ratio(mul(entry.amount, 100), int4Of(r2)));
        break;
    case 123:
        value1 = intText(int4Of(table17(kFixedRow17NameF)));
        break;
    case 129:
        value1 = secondsText(entry.amount);
        value2 = intText(entry.amount2);
        value3 = intText(entry.amount3);
        break;
    case 134:
    case 140: {
        // The two kinds differ only in which of the character's table-20 rows they compare with.
        const Table20Data* s = entry.kind == 134 ? r2 : r1;
        const int32_t b = int2OrOneOf(s);
        const int32_t c = int9Of(s);
        // An amount below 1 means "unchanged" and falls back to the row's own value, so an entry
        // can alter one side of the quotient alone. With b = 100, c = 20, amount 150 and amount2
        // 0, the quotient goes from 5 to 7 (7.5 truncated), and the text is (7 - 5) * 100 / 5 =
        // 40.
        const int32_t d = entry.amount >= 1 ? entry.amount : b;
        const int32_t e = entry.amount2 >= 1 ? entry.amount2 : c;
        const int32_t base = ratio(b, c);
        value1 = intText(ratio(mul(sub(ratio(d, e), base), 100), base));
        break;
    }
    case 137: {
        const ProjectileData* projectile = projectileOf(r1);
        const ProjectileData* other = projectile != nullptr ? projectile->getOtherProjectile() : nullptr;
        value1 = intText(other != nullptr ? other->getPercent1OrDefault() : 0);
        break;
    }
    case 139: {
        const Table18Data* row = r2 != nullptr ? r2->refTable18Row.get() : nullptr;
        const int32_t r = row != nullptr ? row->getInt3() : 0;
        // Change against the row's Int3: 130 with a base of 100 gives 30, and a missing row gives
        // 0.
        value1 = intText(ratio(mul(sub(entry.amount, r), 100), r));
        break;
    }
    case 145:
        value1 = intText(targetValue(entry));
        value2 = secondsText(derivedAmount2(entry));
        break;
    default:
        value1 = intText(entry.amount);
        break;
    }

    // An entry without a text key skips the lookup and starts from an empty text; the extra
    // sentence below is still appended to it when param is 5.
    const String& textKey = entry.getTextKey();
    String text = textKey.isEmpty() ? String() : localized(textKey + kDescriptionKeySuffix);
    // All three values are offered whatever the kind; the localized text decides, by the
    // placeholders it contains, which of them are seen.
    text = text.replace(String(kValuePlaceholder1), value1)
               .replace(String(kValuePlaceholder2), value2)
               .replace(String(kValuePlaceholder3), value3);
    if (entry.param == 5) {
        // The extra sentence gets its number before it is joined on, so its placeholder is never
        // searched for in the entry's own text.
        const String extra = localized(String(kDescriptionExtraKey))
                                 .replace(String(kDescriptionExtraPlaceholder), intText(kDescriptionExtraValue));
        text += kDescriptionExtraSeparator;
        text += extra;
    }
    return text;
}

} // namespace ql
