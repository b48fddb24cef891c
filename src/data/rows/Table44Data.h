#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table44DataTexts.h"

// The rows of data table 44: the objects and resources that go with a variant of a character.
//
// Each row belongs to one character (table 16) and names six projectiles (table 6), six table-17 rows, two
// table-18 rows, thirty effects (table 7), eight sounds (table 4), sixty texts, six flags, a number and a
// keyword. Item rows of table 29 reach their table-44 partner (a row of the same name) and forward some of
// the text setters; battle presentation reads the texts and the battle a few references.
//
// createReferences resolves every reference (an unknown name is reported naming this row, an empty cell
// gives none), turns Keyword into keywordCode (1 or 2; 0 for any other text) and copies the flags. The
// texts and Int1 are read from the cells when asked for. The setters write the loaded table's cell on the
// row's first line and change no member (a later resolution or getter sees the new text); a setter whose
// column the file lacks does nothing.
//
// Main thread only.

namespace ql {

class CharacterData;
class ProjectileData;
class Table17Data;
class Table18Data;
class Table29Data;

class Table44Data : public GameData {
public:
    explicit Table44Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    const String& getText1() const { return cellText(table44_texts::kText1); }
    const String& getText3() const { return cellText(table44_texts::kText3); }
    const String& getText4() const { return cellText(table44_texts::kText4); }
    const String& getText5() const { return cellText(table44_texts::kText5); }
    const String& getText6() const { return cellText(table44_texts::kText6); }
    const String& getText7() const { return cellText(table44_texts::kText7); }
    const String& getText8() const { return cellText(table44_texts::kText8); }
    const String& getText9() const { return cellText(table44_texts::kText9); }
    const String& getText10() const { return cellText(table44_texts::kText10); }
    const String& getText11() const { return cellText(table44_texts::kText11); }
    const String& getText12() const { return cellText(table44_texts::kText12); }
    const String& getText13() const { return cellText(table44_texts::kText13); }
    const String& getText14() const { return cellText(table44_texts::kText14); }
    const String& getText15() const { return cellText(table44_texts::kText15); }
    const String& getText16() const { return cellText(table44_texts::kText16); }
    const String& getText17() const { return cellText(table44_texts::kText17); }
    const String& getText18() const { return cellText(table44_texts::kText18); }
    const String& getText19() const { return cellText(table44_texts::kText19); }
    const String& getText20() const { return cellText(table44_texts::kText20); }
    const String& getText21() const { return cellText(table44_texts::kText21); }
    const String& getText22() const { return cellText(table44_texts::kText22); }
    const String& getText23() const { return cellText(table44_texts::kText23); }
    const String& getText24() const { return cellText(table44_texts::kText24); }
    const String& getText25() const { return cellText(table44_texts::kText25); }
    const String& getText26() const { return cellText(table44_texts::kText26); }
    const String& getText27() const { return cellText(table44_texts::kText27); }
    const String& getText28() const { return cellText(table44_texts::kText28); }
    const String& getText29() const { return cellText(table44_texts::kText29); }
    const String& getText30() const { return cellText(table44_texts::kText30); }
    const String& getText31() const { return cellText(table44_texts::kText31); }
    const String& getText32() const { return cellText(table44_texts::kText32); }
    const String& getText33() const { return cellText(table44_texts::kText33); }
    const String& getText34() const { return cellText(table44_texts::kText34); }
    const String& getText35() const { return cellText(table44_texts::kText35); }
    const String& getText36() const { return cellText(table44_texts::kText36); }
    const String& getText37() const { return cellText(table44_texts::kText37); }
    const String& getText38() const { return cellText(table44_texts::kText38); }
    const String& getText39() const { return cellText(table44_texts::kText39); }
    const String& getText40() const { return cellText(table44_texts::kText40); }
    const String& getText41() const { return cellText(table44_texts::kText41); }
    const String& getText42() const { return cellText(table44_texts::kText42); }
    const String& getText43() const { return cellText(table44_texts::kText43); }
    const String& getText44() const { return cellText(table44_texts::kText44); }
    const String& getText45() const { return cellText(table44_texts::kText45); }
    const String& getText46() const { return cellText(table44_texts::kText46); }
    const String& getText47() const { return cellText(table44_texts::kText47); }
    const String& getText48() const { return cellText(table44_texts::kText48); }
    const String& getText49() const { return cellText(table44_texts::kText49); }
    const String& getText50() const { return cellText(table44_texts::kText50); }
    const String& getText51() const { return cellText(table44_texts::kText51); }
    const String& getText52() const { return cellText(table44_texts::kText52); }
    const String& getText53() const { return cellText(table44_texts::kText53); }
    const String& getText54() const { return cellText(table44_texts::kText54); }
    const String& getText55() const { return cellText(table44_texts::kText55); }
    const String& getText56() const { return cellText(table44_texts::kText56); }
    const String& getText57() const { return cellText(table44_texts::kText57); }
    const String& getText58() const { return cellText(table44_texts::kText58); }
    const String& getText59() const { return cellText(table44_texts::kText59); }
    const String& getText60() const { return cellText(table44_texts::kText60); }
    int32_t getInt1() const { return sColumns.cellInt(*this, table44_texts::kInt1); }

    void setText1(const String& text) { setText(table44_texts::kText1, text); }
    void setText3(const String& text) { setText(table44_texts::kText3, text); }
    void setText4(const String& text) { setText(table44_texts::kText4, text); }
    void setText5(const String& text) { setText(table44_texts::kText5, text); }
    void setText6(const String& text) { setText(table44_texts::kText6, text); }
    void setText7(const String& text) { setText(table44_texts::kText7, text); }
    void setText8(const String& text) { setText(table44_texts::kText8, text); }
    void setText9(const String& text) { setText(table44_texts::kText9, text); }
    void setText10(const String& text) { setText(table44_texts::kText10, text); }
    void setText11(const String& text) { setText(table44_texts::kText11, text); }
    void setText12(const String& text) { setText(table44_texts::kText12, text); }
    void setText13(const String& text) { setText(table44_texts::kText13, text); }
    void setText14(const String& text) { setText(table44_texts::kText14, text); }
    void setText15(const String& text) { setText(table44_texts::kText15, text); }
    void setText16(const String& text) { setText(table44_texts::kText16, text); }
    void setText17(const String& text) { setText(table44_texts::kText17, text); }
    void setText18(const String& text) { setText(table44_texts::kText18, text); }
    void setText19(const String& text) { setText(table44_texts::kText19, text); }
    void setText20(const String& text) { setText(table44_texts::kText20, text); }
    void setText21(const String& text) { setText(table44_texts::kText21, text); }
    void setText22(const String& text) { setText(table44_texts::kText22, text); }
    void setText23(const String& text) { setText(table44_texts::kText23, text); }
    void setText24(const String& text) { setText(table44_texts::kText24, text); }
    void setText25(const String& text) { setText(table44_texts::kText25, text); }
    void setText26(const String& text) { setText(table44_texts::kText26, text); }
    void setText29(const String& text) { setText(table44_texts::kText29, text); }
    void setText30(const String& text) { setText(table44_texts::kText30, text); }
    void setText31(const String& text) { setText(table44_texts::kText31, text); }
    void setText34(const String& text) { setText(table44_texts::kText34, text); }
    void setText35(const String& text) { setText(table44_texts::kText35, text); }
    void setText36(const String& text) { setText(table44_texts::kText36, text); }
    void setText37(const String& text) { setText(table44_texts::kText37, text); }
    void setText38(const String& text) { setText(table44_texts::kText38, text); }
    void setText39(const String& text) { setText(table44_texts::kText39, text); }
    void setText40(const String& text) { setText(table44_texts::kText40, text); }
    void setText41(const String& text) { setText(table44_texts::kText41, text); }
    void setText42(const String& text) { setText(table44_texts::kText42, text); }
    void setText43(const String& text) { setText(table44_texts::kText43, text); }
    void setText44(const String& text) { setText(table44_texts::kText44, text); }
    void setText45(const String& text) { setText(table44_texts::kText45, text); }
    void setText46(const String& text) { setText(table44_texts::kText46, text); }
    void setText47(const String& text) { setText(table44_texts::kText47, text); }
    void setText49(const String& text) { setText(table44_texts::kText49, text); }
    void setText50(const String& text) { setText(table44_texts::kText50, text); }
    void setText51(const String& text) { setText(table44_texts::kText51, text); }
    void setText52(const String& text) { setText(table44_texts::kText52, text); }
    void setText53(const String& text) { setText(table44_texts::kText53, text); }
    void setText54(const String& text) { setText(table44_texts::kText54, text); }
    void setText55(const String& text) { setText(table44_texts::kText55, text); }
    void setText56(const String& text) { setText(table44_texts::kText56, text); }
    void setText57(const String& text) { setText(table44_texts::kText57, text); }
    void setText58(const String& text) { setText(table44_texts::kText58, text); }
    void setText59(const String& text) { setText(table44_texts::kText59, text); }
    void setText60(const String& text) { setText(table44_texts::kText60, text); }
    void setFlag3(bool value) { setFlag(table44_texts::kFlag3, value); }
    void setFlag4(bool value) { setFlag(table44_texts::kFlag4, value); }

    Table04Data* getTable04Row7() const { return refTable04Row7.get(); }
    Table04Data* getTable04Row8() const { return refTable04Row8.get(); }
    Table07Data* getTable07Row16() const { return refTable07Row16.get(); }
    Table07Data* getTable07Row17() const { return refTable07Row17.get(); }
    Table07Data* getTable07Row18() const { return refTable07Row18.get(); }
    Table07Data* getTable07Row19() const { return refTable07Row19.get(); }
    ProjectileData* getProjectile1() const;
    ProjectileData* getProjectile2() const;
    ProjectileData* getProjectile3() const;
    Table17Data* getTable17Row1() const;
    int32_t getKeywordCode() const { return keywordCode; }

    // ---- the model definition (the 3-D model of an appearance) ----
    // Text4 is the model file (a file name, optionally followed by the group separator and the list of the
    // file's parts to show), Text5 the second model file, Text6 to Text40 the animation rows anim01 to
    // anim35 (table 24), Text41 to Text55 the clip rows clip01 to clip15 (table 30), Text56 to Text60 the
    // effect rows effect1 to effect5 (table 7). Outside those ranges the texts are empty.
    const String& getModelFile() const { return cellText(table44_texts::kText4); }
    const String& getSecondModelFile() const { return cellText(table44_texts::kText5); }
    const String& getAnimText(int n) const;
    const String& getClipText(int n) const;
    const String& getEffectText(int n) const;
    const String& getAnim30() const { return getAnimText(30); }
    // 1 or 2 for the Keyword words, else 0.
    int32_t getModelMode() const { return keywordCode; }
    // Sound overrides A to G (Table04Row1 to 7); null outside 1 to 7.
    Table04Data* getSound(int n) const;
    Table04Data* getSoundA() const { return getSound(1); }
    // The effect overrides 1 to 11 (Table07Row1 to 11); null outside 1 to 11.
    Table07Data* getEffectOverride(int n) const;
    // The trail effect overrides 1 to 4 (Table07Row16 to 19); null outside 1 to 4.
    Table07Data* getTrailEffectOverride(int n) const;
    // Flags 3 to 6: the turns for the main attack and the super, the material option, the upper body kept
    // as animated.
    bool turnForMainAttack() const { return flag3; }
    bool turnForSuper() const { return flag4; }
    bool materialOption() const { return flag5; }
    bool fixedUpperBody() const { return flag6; }
    // The linked skin 0 (LinkedSkin1) or 1 (LinkedSkin2); null for another index or an empty cell.
    const Table29Data* linkedSkin(int32_t which) const;

    // ---- members (written by createReferences) ----
    RowRef<CharacterData> character;
    RowRef<ProjectileData> projectile1;
    RowRef<ProjectileData> projectile2;
    RowRef<ProjectileData> projectile3;
    RowRef<ProjectileData> projectile4;
    RowRef<ProjectileData> projectile5;
    RowRef<ProjectileData> projectile6;
    RowRef<Table17Data> refTable17Row1;
    RowRef<Table07Data> refTable07Row1;
    RowRef<Table07Data> refTable07Row2;
    RowRef<Table07Data> refTable07Row3;
    RowRef<Table07Data> refTable07Row4;
    RowRef<Table07Data> refTable07Row5;
    RowRef<Table07Data> refTable07Row6;
    RowRef<Table07Data> refTable07Row7;
    RowRef<Table07Data> refTable07Row8;
    RowRef<Table07Data> refTable07Row9;
    RowRef<Table07Data> refTable07Row10;
    RowRef<Table07Data> refTable07Row11;
    RowRef<Table07Data> refTable07Row12;
    RowRef<Table07Data> refTable07Row13;
    RowRef<Table07Data> refTable07Row14;
    RowRef<Table07Data> refTable07Row15;
    RowRef<Table18Data> refTable18Row1;
    RowRef<Table18Data> refTable18Row2;
    RowRef<Table04Data> refTable04Row1;
    RowRef<Table04Data> refTable04Row2;
    RowRef<Table04Data> refTable04Row3;
    RowRef<Table04Data> refTable04Row4;
    RowRef<Table04Data> refTable04Row5;
    RowRef<Table04Data> refTable04Row6;
    RowRef<Table04Data> refTable04Row7;
    RowRef<Table04Data> refTable04Row8;
    RowRef<Table07Data> refTable07Row16;
    RowRef<Table07Data> refTable07Row17;
    RowRef<Table07Data> refTable07Row18;
    RowRef<Table07Data> refTable07Row19;
    RowRef<Table07Data> refTable07Row20;
    RowRef<Table07Data> refTable07Row21;
    RowRef<Table07Data> refTable07Row22;
    RowRef<Table07Data> refTable07Row23;
    RowRef<Table07Data> refTable07Row24;
    RowRef<Table07Data> refTable07Row25;
    RowRef<Table07Data> refTable07Row26;
    RowRef<Table07Data> refTable07Row27;
    RowRef<Table17Data> refTable17Row2;
    RowRef<Table17Data> refTable17Row3;
    RowRef<Table17Data> refTable17Row4;
    RowRef<Table17Data> refTable17Row5;
    RowRef<Table17Data> refTable17Row6;
    RowRef<Table07Data> refTable07Row28;
    RowRef<Table07Data> refTable07Row29;
    RowRef<Table07Data> refTable07Row30;
    RowRef<Table29Data> linkedSkin1;
    RowRef<Table29Data> linkedSkin2;
    int32_t keywordCode = 0;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;

    static const ColumnDef<Table44Data> kColumnDefs[table44_texts::kColumnCount];
    static ColumnTable<Table44Data, table44_texts::kColumnCount> sColumns;

private:
    const String& cellText(int id) const { return sColumns.cellText(*this, id); }
    void setText(int id, const String& text);
    void setFlag(int id, bool value);
};

// The row of table 44 with that name (a miss is reported naming the requester, when there is one); null
// when the table is missing or its rows are not Table44Data rows.
Table44Data* findInTable44(const String& name, const GameData* requester);

} // namespace ql
