/*
 * Defines, as compile-time constants, the column ids, column names and keyword codes through which
 * CharacterData reads table 16. One macro list is expanded twice, so a column's id and its name
 * come from the same entry and cannot drift apart. The row's getters pass an id to the shared
 * column table, which leads to the cell of that row. The keyword lists translate cell texts into
 * small integers, and the row's tests and model-mode choices then work on those integers instead
 * of on text. Nothing here has state that changes, so no call order is needed, but the position of
 * an entry in the column list matters.
 */
#pragma once

#include "data/RowColumns.h"

// The stored texts of table 16 (CharacterData): its columns, keywords, the name decoration and the
// messages. The data dictionary of table 16 is read from here.

namespace ql::character_texts {

// Columns in loader order: X(id, column name). Types: Int for IntN, Hitpoints, Int5Ms, PercentN, FactorN,
// Kind and KindValue; Bool for FlagN and SpecialFlag; Text for the rest (texts, keywords and the
// references Projectile, TableNNRowN and LinkedCharacter). The first 31 columns (but Keyword1 and
// TypeKeyword), Flag13 and RequiredColumn1 are only required to exist; the others are checked by type.
#define QL_CHARACTER_COLUMNS(X) \
    X(Int1, "Int1") X(Hitpoints, "Hitpoints") X(Int2, "Int2") X(Int3, "Int3") X(Int4, "Int4")                 \
    X(Int5Ms, "Int5Ms") X(Int6, "Int6") X(Int7, "Int7") X(Keyword1, "Keyword1") X(Int8, "Int8")               \
    X(TypeKeyword, "TypeKeyword") X(Int9, "Int9") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3")       \
    X(Text4, "Text4") X(Projectile, "Projectile") X(Table60Row, "Table60Row") X(Table07Row1, "Table07Row1")   \
    X(Table07Row2, "Table07Row2") X(Table07Row3, "Table07Row3") X(Table07Row4, "Table07Row4")                 \
    X(Table17Row1, "Table17Row1") X(Table17Row2, "Table17Row2") X(Table11Row, "Table11Row")                   \
    X(Int10, "Int10") X(Int11, "Int11") X(Table07Row5, "Table07Row5") X(Table07Row6, "Table07Row6")           \
    X(Table07Row7, "Table07Row7") X(Table07Row8, "Table07Row8") X(Percent1, "Percent1")                       \
    X(Percent2, "Percent2") X(Int12, "Int12") X(Int13, "Int13") X(Percent3, "Percent3")                       \
    X(Factor1, "Factor1") X(Factor2, "Factor2") X(Factor3, "Factor3") X(Factor4, "Factor4")                   \
    X(Factor5, "Factor5") X(Factor6, "Factor6") X(Factor7, "Factor7") X(Flag3, "Flag3") X(Int14, "Int14")     \
    X(Factor8, "Factor8") X(Int15, "Int15") X(Int16, "Int16") X(Int17, "Int17") X(Int18, "Int18")             \
    X(Int19, "Int19") X(Int20, "Int20") X(Table07Row9, "Table07Row9") X(Table07Row10, "Table07Row10")         \
    X(Int21, "Int21") X(Int22, "Int22") X(Int23, "Int23") X(Int24, "Int24") X(Table07Row11, "Table07Row11")   \
    X(Table07Row12, "Table07Row12") X(Table07Row13, "Table07Row13") X(Table07Row14, "Table07Row14")           \
    X(Table07Row15, "Table07Row15") X(Flag4, "Flag4") X(Table20Row1, "Table20Row1")                           \
    X(Table20Row2, "Table20Row2") X(Int25, "Int25") X(Int26, "Int26") X(Int27, "Int27") X(Int28, "Int28")     \
    X(Int29, "Int29") X(Int30, "Int30") X(Int31, "Int31") X(Int32, "Int32") X(Flag2, "Flag2")                 \
    X(Flag1, "Flag1") X(Int33, "Int33") X(LinkedCharacter, "LinkedCharacter") X(Table29Row, "Table29Row")     \
    X(Table74Row, "Table74Row") X(Text5, "Text5") X(Int34, "Int34") X(Int35, "Int35")                         \
    X(Table04Row1, "Table04Row1") X(Table04Row2, "Table04Row2") X(Table04Row3, "Table04Row3")                 \
    X(Table04Row4, "Table04Row4") X(Table04Row5, "Table04Row5") X(Table04Row6, "Table04Row6")                 \
    X(Table04Row7, "Table04Row7") X(Table04Row8, "Table04Row8") X(Int36, "Int36") X(Flag5, "Flag5")           \
    X(Flag6, "Flag6") X(Int37, "Int37") X(Text6, "Text6") X(Keyword2, "Keyword2") X(Flag7, "Flag7")           \
    X(Flag8, "Flag8") X(Int38, "Int38") X(Int39, "Int39") X(Int40, "Int40") X(Int41, "Int41")                 \
    X(Int42, "Int42") X(Int43, "Int43") X(Int44, "Int44") X(Int45, "Int45") X(SpecialFlag, "SpecialFlag")     \
    X(Flag9, "Flag9") X(Int46, "Int46") X(Int47, "Int47") X(Int48, "Int48") X(Flag10, "Flag10")               \
    X(Flag11, "Flag11") X(Flag12, "Flag12") X(Int49, "Int49") X(Int50, "Int50") X(Int51, "Int51")             \
    X(Kind, "Kind") X(KindValue, "KindValue") X(Int52, "Int52") X(Flag13, "Flag13")                           \
    X(RequiredColumn1, "RequiredColumn1") X(GrowthFlag, "GrowthFlag") X(PairFlag1, "PairFlag1")            \
    X(PairFlag2, "PairFlag2") X(ChargeTime, "ChargeTime")                        \
    X(FootstepMs, "FootstepMs") X(FootOffset, "FootOffset") X(FootprintClip, "FootprintClip")          \
    X(FootstepEffect, "FootstepEffect") X(TintFlag, "TintFlag") X(CustomTint, "CustomTint")                 \
    X(ShadowScaleX, "ShadowScaleX") X(ShadowScaleY, "ShadowScaleY") X(ShadowX, "ShadowX")                   \
    X(ShadowY, "ShadowY") X(ShadowSkew, "ShadowSkew") X(DeathEffect, "DeathEffect")                          \
    X(IdleEffect, "IdleEffect") X(IdleEffect2, "IdleEffect2") X(BarClip, "BarClip")                    \
    X(BarHeight, "BarHeight") X(BarStatusFlag, "BarStatusFlag") X(BarSize, "BarSize")                    \
    X(AttackVoice, "AttackVoice") X(AppearEffect, "AppearEffect") X(AppearSound, "AppearSound")          \
    X(DeathSound, "DeathSound") X(SideMode, "SideMode") X(AltDeathEffect, "AltDeathEffect") X(SideKind, "SideKind")   \
    X(SecondaryTarget, "SecondaryTarget") X(SightFlag1, "SightFlag1") X(SightFlag2, "SightFlag2")                     \
    X(NoGadgetEffect, "NoGadgetEffect") X(RunFactor, "RunFactor") X(ForcedLocomotion, "ForcedLocomotion")  \
    X(SkinChoice, "SkinChoice") X(PlacementHeight, "PlacementHeight") X(Highlight, "Highlight") \
    X(AmmoDisplay, "AmmoDisplay") X(UpgradeMaximum, "UpgradeMaximum") X(BodyClip, "BodyClip")              \
    X(BodyExport, "BodyExport") X(BodyEnemyExport, "BodyEnemyExport") X(BodyShadowExport, "BodyShadowExport")  \
    X(ColourAddRed, "ColourAddRed") X(ColourAddGreen, "ColourAddGreen") X(ColourAddBlue, "ColourAddBlue")   \
    X(ColourMulRed, "ColourMulRed") X(ColourMulGreen, "ColourMulGreen") X(ColourMulBlue, "ColourMulBlue")   \
    X(StatusGFlag, "StatusGFlag") X(MuzzleOffset, "MuzzleOffset") X(RecoilDistance, "RecoilDistance") \
    X(MoveRule, "MoveRule")

// Ids count up from 0 in list order, so Int1 is 0 and Hitpoints is 1, and kColumnCount, placed
// last, equals the number of columns. CharacterData does arithmetic on some ids: hasCustomColour
// loops from kColourAddRed to kColourMulBlue, and getColourMul(2) reads kColourMulRed + 2, which
// is kColourMulBlue. The six colour columns must therefore stay adjacent and in this order; a
// column inserted between them would be read as a colour. The enum is unscoped, which lets an id
// pass as the plain int that cellInt takes.
enum Column : int { QL_CHARACTER_COLUMNS(QL_COLUMN_ID) kColumnCount };
// Indexed by Column: kColumnNames[kHitpoints] is "Hitpoints". The array takes its length from the
// list, so it has kColumnCount entries.
inline constexpr const char* const kColumnNames[] = {QL_CHARACTER_COLUMNS(QL_COLUMN_TEXT)};
// Adding or removing a column stops the build until this number is changed too. Swapping two
// columns or renaming one keeps the count and passes unnoticed.
static_assert(kColumnCount == 177);

// TypeKeyword (exact comparison): an unknown or empty keyword is reported and gives 0.
inline constexpr KeywordEntry kTypeWords[] = {
    {"Troop", 0},  {"Building", 1}, {"Hero", 16},  {"Spell", 2},  {"Flyer", 3},     {"Swarm", 11},  {"Summon", 15},
    {"Boss", 12},  {"Tower", 4},    {"Trap", 10},  {"Siege", 5},  {"Structure", 7}, {"Pet", 6},     {"Mount", 8},
    {"Clone", 13}, {"Ghost", 17},   {"Golem", 18}, {"Spirit", 19}, {"Minion", 20},  {"Decoy", 21},
};
// Guards the number of words only, not their codes. Codes are not positions: "Hero" is the third
// entry but gives 16, and 9 and 14 belong to no word. CharacterData compares against literal codes
// such as 0, 4, 6, 7, 13 and 19, so renumbering a word changes which rows pass those tests.
static_assert(sizeof(kTypeWords) / sizeof(kTypeWords[0]) == 20);
// The 0 given for an unknown word is also the code of "Troop". A cell with "troop" in lower case
// is reported, yet its row still passes isTypeCode0 and can be selectable if Flag2 and its kind
// allow it.
inline constexpr KeywordList kTypes =
    keywordList(kTypeWords, KeywordCase::Exact, KeywordMiss::Error, "character type keyword", true);

// Keyword1 (exact): codes 1, 2, 4; anything else gives 0 silently.
inline constexpr KeywordEntry kKeyword1Words[] = {{"Charge", 1}, {"Dash", 2}, {"Jump", 4}};
// A misspelt word looks the same as an empty cell here. With "dash" instead of "Dash" the code is
// 0, and hasInt6OrKeyword1 then holds only if Int6 is above 0.
inline constexpr KeywordList kKeyword1Codes =
    keywordList(kKeyword1Words, KeywordCase::Exact, KeywordMiss::Silent, "character keyword 1");

// Keyword2 (exact): codes 1, 2; anything else gives 0 silently.
inline constexpr KeywordEntry kKeyword2Words[] = {{"Left", 1}, {"Right", 2}};
// The code serves as the default model mode, and 0 also means "no choice" in getKeyword2CodeFor: a
// partner code of 0 falls back to the row's own. For a "Left" row, a partner with 2 gives 2, while
// a partner with 0 leaves 1.
inline constexpr KeywordList kKeyword2Codes =
    keywordList(kKeyword2Words, KeywordCase::Exact, KeywordMiss::Silent, "character keyword 2");

// getNameString: prefix, row name, suffix.
inline constexpr const char kNamePrefix[] = "Character '";
// Closes the quote that kNamePrefix opens, so the two change together. A row named Knight gives
// Character 'Knight', and an empty name leaves just the two quotes.
inline constexpr const char kNameSuffix[] = "'";

} // namespace ql::character_texts
