#pragma once

#include "data/RowColumns.h"

// The stored texts of the arena maps (table 47, Table47Data.h): column names and the property separators.

namespace ql::table47_texts {

// Lists N are entries of equal index across ListNText1, ListNText2 and ListNValue (one per line of the
// record); the number of entries is the array size of ListNText1. The others are read on the first line.
#define QL_TABLE47_COLUMNS(X) \
    X(Flag1, "Flag1") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3") X(Flag2, "Flag2") X(Music, "Music") \
    X(Text4, "Text4") X(Names1, "Names1") X(Names2, "Names2") X(Text5, "Text5") X(List1Text1, "List1Text1") \
    X(List1Text2, "List1Text2") X(List1Value, "List1Value") X(List2Text1, "List2Text1") \
    X(List2Text2, "List2Text2") X(List2Value, "List2Value") X(List3Text1, "List3Text1") \
    X(List3Text2, "List3Text2") X(List3Value, "List3Value") X(List4Text1, "List4Text1") \
    X(List4Text2, "List4Text2") X(List4Value, "List4Value") X(List5Text1, "List5Text1") \
    X(List5Text2, "List5Text2") X(List5Value, "List5Value") X(Text6, "Text6") X(Text7, "Text7") \
    X(Text8, "Text8") X(List6Text1, "List6Text1") X(List6Text2, "List6Text2") X(List6Value, "List6Value") \
    X(List7Text1, "List7Text1") X(List7Text2, "List7Text2") X(List7Value, "List7Value") \
    X(List8Text1, "List8Text1") X(List8Text2, "List8Text2") X(List9Text1, "List9Text1") \
    X(List9Text2, "List9Text2") X(List9Value, "List9Value") X(List10Text1, "List10Text1") \
    X(List10Text2, "List10Text2") X(List10Value, "List10Value") X(List11Text1, "List11Text1") X(Text9, "Text9") \
    X(Text10, "Text10") X(Text11, "Text11") X(Text12, "Text12") X(Text13, "Text13") X(Int1, "Int1") \
    X(Int2, "Int2") X(Int3, "Int3") X(Int4, "Int4") X(Int5, "Int5") X(Int6, "Int6") X(Text14, "Text14") \
    X(Text39, "Text39") X(Text40, "Text40") X(Text41, "Text41") X(Text18, "Text18") X(Width, "Width") \
    X(Height, "Height") \
    /* read by name, without a report when missing */ \
    X(Item1, "Item1") X(Item2, "Item2") X(Item3, "Item3") /* table-29 rows */ \
    X(CharacterName, "CharacterName") /* a table-16 row */ \
    X(Properties, "Properties") /* key=value parts separated by kPropertyListSeparator */ \
    /* the cell visuals' groups, one per group of tile kinds: variant i is line i of the group's model, \
       part and rotation-step columns (the array size of the model column is the number of variants) */ \
    X(GroupAModels, "GroupAModels") X(GroupAParts, "GroupAParts") X(GroupASteps, "GroupASteps") \
    X(GroupBModels, "GroupBModels") X(GroupBParts, "GroupBParts") X(GroupBSteps, "GroupBSteps") \
    X(GroupCModels, "GroupCModels") X(GroupCParts, "GroupCParts") X(GroupCSteps, "GroupCSteps") \
    X(GroupDModels, "GroupDModels") X(GroupDParts, "GroupDParts") X(GroupDSteps, "GroupDSteps") \
    X(GroupEModels, "GroupEModels") X(GroupEParts, "GroupEParts") X(GroupESteps, "GroupESteps") \
    X(GroupFModels, "GroupFModels") X(GroupFParts, "GroupFParts") X(GroupFSteps, "GroupFSteps") \
    X(GroupGModels, "GroupGModels") X(GroupGParts, "GroupGParts") X(GroupGSteps, "GroupGSteps") \
    X(GroupHModels, "GroupHModels") X(GroupHParts, "GroupHParts") X(GroupHSteps, "GroupHSteps") \
    X(GroupIModels, "GroupIModels") X(GroupIParts, "GroupIParts") X(GroupISteps, "GroupISteps") \
    X(GroupJModels, "GroupJModels") X(GroupJParts, "GroupJParts") X(GroupJSteps, "GroupJSteps") \
    X(GroupLModels, "GroupLModels") X(GroupLParts, "GroupLParts") X(GroupLSteps, "GroupLSteps") \
    X(GroupMModels, "GroupMModels") X(GroupMParts, "GroupMParts") X(GroupMSteps, "GroupMSteps") \
    X(GroupNModels, "GroupNModels") X(GroupNParts, "GroupNParts") X(GroupNSteps, "GroupNSteps") \
    X(BorderValue, "BorderValue") /* 1: the neighbour test counts cells beyond the map as the same kind */ \
    X(TintRed, "TintRed") X(TintGreen, "TintGreen") X(TintBlue, "TintBlue") /* a tint colour, 0 to 255 each */ \
    /* the map info popup's minimap: the prefix of its tile exports, the centre symbol (modes 0 and 5), the \
       mode symbol (modes 2 and 8) and the two side symbols of mode 5 */ \
    X(MinimapPrefix, "MinimapPrefix") X(MinimapCentre, "MinimapCentre") X(MinimapModeSymbol, "MinimapModeSymbol") \
    X(MinimapSideA, "MinimapSideA") X(MinimapSideB, "MinimapSideB") \
    X(ObjectiveModel, "ObjectiveModel") /* the editor palette's objective model of the tile set (empty: none) */

enum Column : int { QL_TABLE47_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE47_COLUMNS(QL_COLUMN_TEXT)};

// The groups of cell visuals in column order (Group<letter>Models, Parts, Steps follow each other).
inline constexpr int kTileGroupCount = 13;
inline constexpr char kTileGroupLetters[kTileGroupCount + 1] = "ABCDEFGHIJLMN";

// The Properties text: parts separated by kPropertyListSeparator, each a key, kPropertyKeyValueSeparator
// and a value ("wind=3;night=1").
inline constexpr const char kPropertyListSeparator[] = ";";
inline constexpr const char kPropertyKeyValueSeparator[] = "=";
// Read by name, without a report when missing: the suffix of the variant effect names (Table47Data).
inline constexpr const char kVariantEffectSuffixColumn[] = "VariantEffectSuffix";

} // namespace ql::table47_texts
