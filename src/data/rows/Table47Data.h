#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table47DataTexts.h"

// The rows of data table 47: the arena maps.
//
// A row is one map: its size in tiles (Width x Height), its music (a row of table 12), a clip file and
// export, eleven lists of graphic entries from which the arena map view draws tiles, borders and
// decorations, single texts and numbers, three items (table 29), a character (table 16) and a property
// list that code queries by key. A set Flag1 marks a disabled map.
//
// A list N is the entries of equal index across ListNText1, ListNText2 and ListNValue (one per line of the
// record); its size is the array size of ListNText1, and a value column shorter than that reads 0 for the
// missing entries. An entry index outside the record is reported and reads the empty text or 0.
//
// createReferences resolves the music, item and character rows (the last four from columns read by name:
// a file without them gives none, without a report) and rebuilds the property map from the Properties text:
// parts separated by kPropertyListSeparator, each "key=value"; parts without a separator, with an empty key
// or an empty value are skipped, and a later part wins over an earlier one with the same key.
//
// Main thread only.

namespace ql {

class CharacterData;
class Table12Data;
class Table29Data;

class Table47Data : public GameData {
public:
    static constexpr int kListCount = 11;

    explicit Table47Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    const String& getString1() const { return cellText(table47_texts::kText1); }
    // The clip file of the map and the export inside it.
    const String& getText2() const { return cellText(table47_texts::kText2); }
    const String& getText3() const { return cellText(table47_texts::kText3); }
    const String& getText4() const { return cellText(table47_texts::kText4); }
    const String& getText5() const { return cellText(table47_texts::kText5); }
    const String& getText6() const { return cellText(table47_texts::kText6); }
    const String& getText7() const { return cellText(table47_texts::kText7); }
    const String& getText8() const { return cellText(table47_texts::kText8); }
    const String& getText9() const { return cellText(table47_texts::kText9); }
    const String& getText10() const { return cellText(table47_texts::kText10); }
    const String& getText11() const { return cellText(table47_texts::kText11); }
    const String& getText12() const { return cellText(table47_texts::kText12); }
    const String& getText13() const { return cellText(table47_texts::kText13); }
    const String& getText14() const { return cellText(table47_texts::kText14); }
    const String& getText39() const { return cellText(table47_texts::kText39); }
    // The suffix the effect names of cells drawn in a variant above 0 take (VariantEffectSuffix, read by
    // name; empty: the location has no variant effects).
    const String& getVariantEffectSuffix() const;
    const String& getText40() const { return cellText(table47_texts::kText40); }
    const String& getText41() const { return cellText(table47_texts::kText41); }
    const String& getText18() const { return cellText(table47_texts::kText18); }
    // True for an enabled map (Flag1 clear).
    bool isFlag1Clear() const { return !sColumns.cellBool(*this, table47_texts::kFlag1); }
    bool getFlag2() const { return sColumns.cellBool(*this, table47_texts::kFlag2); }
    int32_t getInt1() const { return cellInt(table47_texts::kInt1); }
    int32_t getInt2() const { return cellInt(table47_texts::kInt2); }
    int32_t getInt3() const { return cellInt(table47_texts::kInt3); }
    int32_t getInt4() const { return cellInt(table47_texts::kInt4); }
    int32_t getInt5() const { return cellInt(table47_texts::kInt5); }
    int32_t getInt6() const { return cellInt(table47_texts::kInt6); }
    // The size of the map in tiles.
    int32_t getWidth() const { return cellInt(table47_texts::kWidth); }
    int32_t getHeight() const { return cellInt(table47_texts::kHeight); }
    int getNames1Count() const;
    int getNames2Count() const;
    // The arena view's environment: the view-only and the usual base scenery names (Text39, Text40) and
    // the model-name entries of the decorations (Names1) and of the conditional scenery (Names2).
    const String& getEnvNameA() const { return getText39(); }
    const String& getEnvNameB() const { return getText40(); }
    const String& getDecorationModel(int i) const;
    const String& getConditionalModel(int i) const;

    // List `list` (1 to kListCount): its entry count and entry i. A list without a second text or a value
    // column, or a list number outside 1..kListCount, reads the empty text and 0 (and counts 0 entries).
    int getListCount(int list) const;
    const String& getListText1(int list, int i) const;
    const String& getListText2(int list, int i) const;
    int32_t getListValue(int list, int i) const;
    int getList1Count() const { return getListCount(1); }
    const String& getList1Text1(int i) const { return getListText1(1, i); }
    const String& getList1Text2(int i) const { return getListText2(1, i); }
    int32_t getList1Value(int i) const { return getListValue(1, i); }
    int getList2Count() const { return getListCount(2); }
    const String& getList2Text1(int i) const { return getListText1(2, i); }
    const String& getList2Text2(int i) const { return getListText2(2, i); }
    int32_t getList2Value(int i) const { return getListValue(2, i); }
    int getList3Count() const { return getListCount(3); }
    const String& getList3Text1(int i) const { return getListText1(3, i); }
    const String& getList3Text2(int i) const { return getListText2(3, i); }
    int32_t getList3Value(int i) const { return getListValue(3, i); }
    int getList4Count() const { return getListCount(4); }
    const String& getList4Text1(int i) const { return getListText1(4, i); }
    const String& getList4Text2(int i) const { return getListText2(4, i); }
    int32_t getList4Value(int i) const { return getListValue(4, i); }
    int getList5Count() const { return getListCount(5); }
    const String& getList5Text1(int i) const { return getListText1(5, i); }
    const String& getList5Text2(int i) const { return getListText2(5, i); }
    int32_t getList5Value(int i) const { return getListValue(5, i); }
    int getList6Count() const { return getListCount(6); }
    const String& getList6Text1(int i) const { return getListText1(6, i); }
    const String& getList6Text2(int i) const { return getListText2(6, i); }
    int32_t getList6Value(int i) const { return getListValue(6, i); }
    int getList7Count() const { return getListCount(7); }
    const String& getList7Text1(int i) const { return getListText1(7, i); }
    const String& getList7Text2(int i) const { return getListText2(7, i); }
    int32_t getList7Value(int i) const { return getListValue(7, i); }
    int getList8Count() const { return getListCount(8); }
    const String& getList8Text1(int i) const { return getListText1(8, i); }
    const String& getList8Text2(int i) const { return getListText2(8, i); }
    int getList9Count() const { return getListCount(9); }
    const String& getList9Text1(int i) const { return getListText1(9, i); }
    const String& getList9Text2(int i) const { return getListText2(9, i); }
    int32_t getList9Value(int i) const { return getListValue(9, i); }
    int getList10Count() const { return getListCount(10); }
    const String& getList10Text1(int i) const { return getListText1(10, i); }
    const String& getList10Text2(int i) const { return getListText2(10, i); }
    int32_t getList10Value(int i) const { return getListValue(10, i); }
    int getList11Count() const { return getListCount(11); }
    const String& getList11Text1(int i) const { return getListText1(11, i); }

    // The cell visuals' groups (0 .. kTileGroupCount - 1, see tileGroupOf): the number of variants and
    // the model, the part shown alone (empty: every part) and the rotation step (whole degrees, 0: none)
    // of variant i. A group out of range counts 0 variants and reads the empty text and 0.
    int getGroupCount(int group) const;
    const String& getGroupModel(int group, int i) const;
    const String& getGroupPart(int group, int i) const;
    int32_t getGroupStep(int group, int i) const;
    // The group of a letter of kTileGroupLetters; -1 for any other.
    static int tileGroupOf(char letter);
    // What the neighbour test answers for cells beyond the map (non-zero: they hold the kind).
    int32_t getBorderValue() const { return cellInt(table47_texts::kBorderValue); }
    int32_t getTintRed() const { return cellInt(table47_texts::kTintRed); }
    int32_t getTintGreen() const { return cellInt(table47_texts::kTintGreen); }
    int32_t getTintBlue() const { return cellInt(table47_texts::kTintBlue); }
    // The minimap's symbols of this tile set (empty when the row names none).
    const String& getMinimapPrefix() const { return cellText(table47_texts::kMinimapPrefix); }
    const String& getMinimapCentre() const { return cellText(table47_texts::kMinimapCentre); }
    const String& getMinimapModeSymbol() const { return cellText(table47_texts::kMinimapModeSymbol); }
    const String& getMinimapSideA() const { return cellText(table47_texts::kMinimapSideA); }
    const String& getMinimapSideB() const { return cellText(table47_texts::kMinimapSideB); }
    // The objective model the map editor's palette shows for this tile set (behind a prefix; empty: none).
    const String& getObjectiveModel() const { return cellText(table47_texts::kObjectiveModel); }

    bool hasProperty(const String& key) const;
    // The value stored for the key, or the key itself when the map lacks it.
    String getProperty(const String& key) const;

    // ---- members (written by createReferences) ----
    RowRef<Table12Data> music;
    RowRef<Table29Data> item1;
    RowRef<Table29Data> item2;
    RowRef<Table29Data> item3;
    RowRef<CharacterData> character;
    std::unordered_map<String, String, StringHash> properties;

    static const ColumnDef<Table47Data> kColumnDefs[table47_texts::kColumnCount];
    static ColumnTable<Table47Data, table47_texts::kColumnCount> sColumns;

private:
    int32_t cellInt(int id) const { return sColumns.cellInt(*this, id); }
    const String& cellText(int id) const { return sColumns.cellText(*this, id); }
    void clearMembers();
    void readProperties();
};

// The row of table 47 with that name (a miss is reported naming the requester, when there is one); null
// when the table is missing or its rows are not Table47Data rows.
Table47Data* findInTable47(const String& name, const GameData* requester);

// The location's TileAmbience flag (its tiles play their kinds' ambient effects), or true for a null row
// (a battle without a location).
bool flagOrTrue(const Table47Data* row);

// The location's IntroCountdown flag: a battle on it opens with the start countdown, the camera flying in
// from the arena's centre and the controls closed until the battle screen's intro is over. False for a
// null row (a battle without a location).
bool asksForIntroCountdown(const Table47Data* row);

} // namespace ql
