#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table29DataTexts.h"

// The rows of data table 29: item definitions. Reward entries name them, the screens show them.
//
// Each item is paired with the table-44 row named by Ref1 (its partner, a row of the same name; a missing
// partner is reported), may name up to three other items (Ref2 to Ref4), lists table-57 rows (Ref5, one
// name per line: nulls stand for unknown names; no list when the first line is empty) and carries a
// keyword mask (bit k for keyword k of table29_texts::kItemKeywordTexts in Keywords). Five texts are kept
// in members that can be edited and written back to the record; setName renames the partner too and keeps
// the Ref1 cell in step. Every member is rebuilt on each reference pass.
//
// Main thread only, like every row.

namespace ql {

class Table44Data;
class Table57Data;

// The bit mask of the item keywords in a text: the text is split at table29_texts::kKeywordSeparator, each
// part trimmed and compared exactly with the keywords; a match k sets bit k, other parts are ignored.
uint32_t keywordMaskOf(const String& text);

class Table29Data : public GameData {
public:
    explicit Table29Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;
    // Renames the row, its partner (when it has one) and the Ref1 cell.
    void setName(const String& name) override;

    // Each stores the member, then the cell on the record's first line (adding the column when missing).
    void setText1(const String& text);
    void setText2(const String& text);
    void setText3(const String& text);
    void setText4(const String& text);
    void setText5(const String& text);

    // The partner's setter of the same name; nothing for an item without a partner.
    void setPartnerText1(const String& text);
    void setPartnerText3(const String& text);
    void setPartnerText4(const String& text);
    void setPartnerText5(const String& text);
    void setPartnerText6(const String& text);
    void setPartnerText7(const String& text);
    void setPartnerText8(const String& text);
    void setPartnerText9(const String& text);
    void setPartnerText10(const String& text);
    void setPartnerText11(const String& text);
    void setPartnerText12(const String& text);
    void setPartnerText13(const String& text);
    void setPartnerText14(const String& text);
    void setPartnerText15(const String& text);
    void setPartnerText16(const String& text);
    void setPartnerText17(const String& text);
    void setPartnerText18(const String& text);
    void setPartnerText19(const String& text);
    void setPartnerText20(const String& text);
    void setPartnerText21(const String& text);
    void setPartnerText22(const String& text);
    void setPartnerText23(const String& text);
    void setPartnerText24(const String& text);
    void setPartnerText25(const String& text);
    void setPartnerText26(const String& text);
    void setPartnerText29(const String& text);
    void setPartnerText30(const String& text);
    void setPartnerText31(const String& text);
    void setPartnerText34(const String& text);
    void setPartnerText35(const String& text);
    void setPartnerText36(const String& text);
    void setPartnerText37(const String& text);
    void setPartnerText38(const String& text);
    void setPartnerText39(const String& text);
    void setPartnerText40(const String& text);
    void setPartnerText41(const String& text);
    void setPartnerText42(const String& text);
    void setPartnerText43(const String& text);
    void setPartnerText44(const String& text);
    void setPartnerText45(const String& text);
    void setPartnerText46(const String& text);
    void setPartnerText47(const String& text);
    void setPartnerText49(const String& text);
    void setPartnerText50(const String& text);
    void setPartnerText51(const String& text);
    void setPartnerText52(const String& text);
    void setPartnerText53(const String& text);
    void setPartnerText54(const String& text);
    void setPartnerText55(const String& text);
    void setPartnerText56(const String& text);
    void setPartnerText57(const String& text);
    void setPartnerText58(const String& text);
    void setPartnerText59(const String& text);
    void setPartnerText60(const String& text);
    void setPartnerFlag3(bool value);
    void setPartnerFlag4(bool value);
    // Whether the text equals one of the partner's texts 6 to 15, 17, 18, 20 to 22, 24 to 26, 29 to 31 and
    // 34; false without a partner.
    bool isPartnerText(const String& text) const;

    // The partner: get() is null when not found, or while table 44 holds plain rows (then row() gives it).
    const RowRef<Table44Data>& getPartner() const { return partner; }
    const String& getString1() const { return sColumns.cellText(*this, table29_texts::kText6); }
    int32_t getInt7() const { return sColumns.cellInt(*this, table29_texts::kInt7); }
    // A locked item (Flag1): the player may own it but not place it in a slot or collect it.
    bool getFlag1() const { return sColumns.cellBool(*this, table29_texts::kFlag1); }
    // Where the item's model stands in a row's model view: the x and z offsets (Int10, Int11, hundredths of
    // a unit) and whether the view plays its animation through (Flag4).
    float getViewOffsetX() const { return static_cast<float>(sColumns.cellInt(*this, table29_texts::kInt10)) * 0.01f; }
    float getViewOffsetZ() const { return static_cast<float>(sColumns.cellInt(*this, table29_texts::kInt11)) * 0.01f; }
    // The name of the table-4 row this skin's character attacks with (empty: the character's own voice).
    const String& getAttackVoiceName() const { return sColumns.cellText(*this, table29_texts::kAttackVoice); }
    bool isViewAnimated() const { return sColumns.cellBool(*this, table29_texts::kFlag4); }
    // Whether a reward of the item shows the owned badge (OwnedBadge).
    bool showsOwnedBadge() const { return sColumns.cellBool(*this, table29_texts::kOwnedBadge); }
    // The companion the item's model views show beside it: a row of table 16 named by Companion (null
    // when empty or not found; not reported), whether they show it (CompanionFlag) and whether it stands
    // in the item's own view as a further model (SharedView).
    const GameData* getCompanion() const;
    bool showsCompanion() const { return sColumns.cellBool(*this, table29_texts::kCompanionFlag); }
    bool sharesView() const { return sColumns.cellBool(*this, table29_texts::kSharedView); }
    // The animation a panel's header plays on the item's model (one of the reward views' animation names;
    // empty: the model's own).
    const String& getViewAnimation() const { return sColumns.cellText(*this, table29_texts::kViewAnimation); }
    // The ready copies a reward of the item comes with (Count1) and the copies it holds in stock (Amount).
    int32_t getReadyCount() const { return sColumns.cellInt(*this, table29_texts::kCount1); }
    int32_t getStockAmount() const { return sColumns.cellInt(*this, table29_texts::kAmount); }
    uint32_t getKeywordMask() const { return keywordMask; }
    bool hasKeyword(int bit) const { return bit >= 0 && bit < 32 && (keywordMask & (1u << bit)) != 0; }

    // Whether the table-57 list holds the row (never for a null row).
    bool listsRow(const GameData* row) const;
    // listsRow with the cached table-57 rows 114 and 115.
    bool listsCachedRow114() const;
    bool listsCachedRow115() const;
    // The ListedLabel cell on the line of the row's place in the table-57 list (the first place when it is
    // listed twice); the empty text when the row is not listed (never for a null row).
    const String& labelOfListedRow(const GameData* row) const;
    // The other way round: the listed row on the first line whose ListedLabel cell is `label`; null for an
    // empty label, a label on no line, or a set without the column.
    const GameData* findListedRowByLabel(const String& label) const;

    String text1;
    String text2;
    String text3;
    String text4;
    String text5;
    // The appearance's material-set file (a model file whose materials its meshes copy by name; empty: none).
    String materialFile;
    const String& getMaterialFile() const { return materialFile; }
    // The texture variant the appearance's model is drawn in (1 to 5: one of the stored variant textures over
    // every mesh; 0: the model's own textures).
    int32_t textureVariant = 0;
    int32_t getTextureVariant() const { return textureVariant; }
    RowRef<Table44Data> partner;
    RowRef<Table29Data> ref2;
    RowRef<Table29Data> ref3;
    RowRef<Table29Data> ref4;
    RowRefList<Table57Data> listedRows; // empty: no list
    uint32_t keywordMask = 0;

    static const ColumnDef<Table29Data> kColumnDefs[table29_texts::kColumnCount];
    static ColumnTable<Table29Data, table29_texts::kColumnCount> sColumns;

private:
    void clearDerived();
    void storeText(String& member, const char* column, const String& text);

    // ref2 to ref4 as the earlier file set them: an empty cell on a reload leaves the reference as it was.
    RowRef<Table29Data> keptRefs_[3];
};

// DataTables::findInTable of table 29, typed (null when table 29 is not made of Table29Data rows).
Table29Data* findInTable29(const String& name, const GameData* requester);

} // namespace ql
