#pragma once

#include <cstdint>

// The fixed texts of the data checker's table rules (DataCheckerRules.h), kept in one place: the column
// names the rules read by name, the markers, prefixes and suffixes the data must follow, and every
// message format. A row is named in a message by DataChecker::describeRow (its "label": the quoted name,
// GlobalId and file of the row).
//
// content/README.md lists what a data set must satisfy to check clean.

namespace ql::rule_texts {

// ---- Ordered text rows (tables 58 and 64) ----

inline constexpr const char kOrderedMissingNameFormat[] = "%s: the row needs a name and a text key";
// Also used for a character's description key: key, label.
inline constexpr const char kUntranslatedKeyFormat[] = "Text key %s has no translation (%s)";
// Ordinal, 1-based position.
inline constexpr const char kOrdinalFormat[] = "Ordinal is %d, the row's position is %d";

// ---- Table 75 ----

inline constexpr const char kTable75OrderText[] =
    "Table 75: a row with the same Int1 as the row before it must not have a smaller Int2 or Int3";
inline constexpr int32_t kTable75Int1Limit = 3;
inline constexpr const char kTable75Int1Format[] = "%s: Int1 must be below 3";
inline constexpr const char kTable75NegativeFormat[] = "%s: Int2 and Int3 must not be negative";

// ---- Table 76 ----

// Every key of table 76 starts with this.
inline constexpr const char kTextKeyPrefix76[] = "TID_TITLE_";
inline constexpr const char kTable76PrefixFormat[] = "%s: text key '%s' does not start with TID_TITLE_";
inline constexpr const char kTable76UntranslatedFormat[] = "%s: text key '%s' has no translation";
inline constexpr const char kTable76NoTable46Format[] = "%s: names no row of table 46";

// ---- Table 62 ----

// Ordinals run from 0 to kTable62OrdinalLimit - 1.
inline constexpr int32_t kTable62OrdinalLimit = 13;
// Name, Ordinal, limit.
inline constexpr const char kTable62RangeFormat[] = "Row '%s': Ordinal %d must be below %d";
// Name, Ordinal, row index.
inline constexpr const char kTable62IndexFormat[] = "Row '%s': Ordinal %d differs from the row index %d";
// Name, table-71 row name, character count.
inline constexpr const char kTable62FlaggedFormat[] =
    "Row '%s': its table-71 row '%s' has Flag1 set, so it must list no characters (it lists %d)";
// Name, table-71 row name.
inline constexpr const char kTable62EmptyFormat[] =
    "Row '%s': its table-71 row '%s' has Flag1 clear, so it must list characters";
inline constexpr const char kTable62NoTable71Format[] = "Row '%s': names no row of table 71";

// ---- Table 63 ----

// Int1 of table 63's first and second fixed rows (cached rows 122 and 123).
inline constexpr int32_t kTable63FixedValues[2] = {16, 17};
// Int1, name.
inline constexpr const char kTable63PositiveFormat[] = "Int1 %d of row '%s' must be above 0";
inline constexpr const char kTable63FixedFormat[] = "Int1 %d of fixed row '%s' is not its fixed value";

// ---- Table 70 ----

// Label, code, index.
inline constexpr const char kTable70CodeFormat[] = "%s: code %d at %d must be a known, positive code";

// ---- Characters (table 16) and table 74 ----

// A character's description key is its text key followed by this.
inline constexpr const char kCharacterDescriptionSuffix[] = "_DESC";
inline constexpr const char kCharacterNotPlayableFormat[] =
    "%s: names a row of table 74, which only a playable character may";
inline constexpr const char kCharacterNoTable74Format[] = "%s: a playable character must name a row of table 74";
inline constexpr const char kTable74UnusedFormat[] = "%s: no playable character names this row";
inline constexpr const char kTable74NoClipFormat[] = "%s: needs a clip file and an export";

// ---- Sounds (table 4) and music (table 12) ----

// The marker that the name of an optional file must contain (and a required one must not).
inline constexpr const char kOptionalMarker4[] = "_opt";
inline constexpr const char kOptionalMarker12[] = "_opt";
inline constexpr const char kRequiredWithMarkerFormat[] = "%s: a required file's name holds the optional marker";
inline constexpr const char kOptionalWithoutMarkerFormat[] = "%s: an optional file's name lacks the optional marker";
inline constexpr const char kNoRequiredFileFormat[] = "%s: has files but none of them is required";
// A table-4 key (Text1), when filled, is a path below this folder.
inline constexpr const char kPathPrefix4[] = "sounds/";
// Key, label, prefix.
inline constexpr const char kPathPrefixFormat[] = "Key '%s' of %s must start with '%s'";
// Key, label.
inline constexpr const char kPathForbiddenFormat[] = "Key '%s' of %s holds a forbidden character sequence";
inline constexpr const char kFallbackDisabledFormat[] = "%s: its fallback music row is disabled";
inline constexpr const char kFallbackOptionalFormat[] = "%s: the first track of its fallback music row is optional";
inline constexpr const char kFallbackCycleFormat[] = "%s: its fallback music row falls back to it again";

// ---- Table 23 ----

inline constexpr const char kTable23KindFormat[] = "%s: a row with Int1 must be a base entry";
inline constexpr const char kTable23Int2MissingFormat[] = "%s: a row with Int1 needs Int2";
inline constexpr const char kTable23Int2UnexpectedFormat[] = "%s: a row without Int1 must leave Int2 empty";

// ---- Table 41 ----

// Row name, export, file.
inline constexpr const char kTable41DisabledExportFormat[] =
    "Disabled row '%s': export '%s' is still in %s although no enabled row uses it";
// Label, music row name.
inline constexpr const char kMusicDisabledFormat[] = "%s: its music row '%s' is disabled";
inline constexpr const char kNoMusicFormat[] = "%s: names no music row";

// ---- Table 45 ----

// Text columns of table 45 that hold no export of the main clip file.
inline constexpr const char* const kExcludedColumns45[4] = {"Text1", "Text2", "NameKey", "FrameLabel"};
// Label, value.
inline constexpr const char kTable45NegativeFormat[] = "%s: %d must not be negative";
// Label, value, the value before it.
inline constexpr const char kTable45OrderFormat[] = "%s: %d is below the value before it, %d";
inline constexpr const char kTable45OneZeroFormat[] = "%s: Int3 and Int4 must both be 0 or both not 0";
inline constexpr const char kTable45OneTextFormat[] = "%s: Text22 and Text23 must both be filled or both empty";

// ---- Table 47 (arena maps) ----

// Columns whose upper-cased name ends with one of these hold files (kFileSuffix47Second: may be empty).
inline constexpr const char kFileSuffix47First[] = "TEXT1";
inline constexpr const char kFileSuffix47Second[] = "TEXT2";
// File columns (first suffix) that may be empty, and the one that may be empty on rows with Flag2 set.
inline constexpr const char* const kEmptyAllowedColumns47[4] = {"Text1", "List9Text1", "List10Text1", "List11Text1"};
inline constexpr const char kConditionalColumn47[] = "List8Text1";
// The Bool column that goes with a file column: the file column's name without its last three
// characters, then this.
inline constexpr const char kCompanionColumnFormat47[] = "%sShown";
// Column, element index, label.
inline constexpr const char kEmptyFileElementFormat[] = "Column %s, element %d of %s is empty";
// Item, column, label.
inline constexpr const char kMissingUiFileFormat[] = "File %s in column %s of %s does not exist";
inline constexpr const char kNotUiFileFormat[] = "'%s' in column %s of %s is not a file of the ui folder";
// Column, label.
inline constexpr const char kEmptyFileColumnFormat[] = "Column %s of %s is empty";
// Companion column, line, label.
inline constexpr const char kEmptyCompanionFormat[] = "Column %s, line %d of %s is empty";
inline constexpr const char kTable47Text39Format[] = "%s: Text39 is empty";
inline constexpr const char kTable47Text40Format[] = "%s: Text40 is empty";
inline constexpr const char kTable47Text41Format[] = "%s: Text41 is empty";
inline constexpr const char kTable47Text3Format[] = "%s: the export (Text3) is empty";
inline constexpr const char kTable47Text2Format[] = "%s: the clip file (Text2) is empty";

// ---- Table 49 ----

// Findings about this column are withdrawn when Text6 + kDescriptionSuffix49 is translated.
inline constexpr const char kWithdrawColumn49[] = "Text7";
inline constexpr const char kDescriptionSuffix49[] = "_DESC";
inline constexpr const char kTable49NoExportFormat[] = "%s: the export (Text4) is empty";

// ---- Table 48 (modes) ----

// Modes whose maps are 60 x 60; mode 11 has 27 x 39 maps, every other mode 21 x 33.
inline constexpr int32_t kLargeMapModes[9] = {6, 8, 9, 10, 14, 15, 28, 29, 30};
inline constexpr int32_t kLargeMapSize = 60;
inline constexpr int32_t kTallMapMode = 11;
inline constexpr int32_t kTallMapWidth = 27;
inline constexpr int32_t kTallMapHeight = 39;
inline constexpr int32_t kMapWidth = 21;
inline constexpr int32_t kMapHeight = 33;
// Modes that are only checked for their position.
inline constexpr int32_t kUncheckedModes[2] = {12, 13};
// Label, Index, row index.
inline constexpr const char kTable48IndexFormat[] = "%s: Index %d differs from the row index %d";
inline constexpr const char kTable48NoExportFormat[] = "%s: the export (Text1) is empty";
inline constexpr const char kTable48NoText2Format[] = "%s: Text2 is empty";
inline constexpr const char kTable48NoText3Format[] = "%s: Text3 is empty";
inline constexpr const char kTable48NoModeMapFormat[] = "%s: its pairing row has no map for its mode";
// Label, map name.
inline constexpr const char kTable48ModeMapDisabledFormat[] = "%s: the map '%s' of its mode is disabled";
inline constexpr const char kTable48PairingDisabledFormat[] = "%s: its pairing row is disabled";
inline constexpr const char kTable48NoOwnMapFormat[] = "%s: its pairing row has no map for it";
inline constexpr const char kTable48OwnMapDisabledFormat[] = "%s: its map '%s' is disabled";
inline constexpr const char kTable48MapsDifferFormat[] =
    "%s: its pairing row gives it another map than the first row of its mode";
// Label, name of the enabled pairing row that lists the mode.
inline constexpr const char kTable48NoPairingFormat[] = "%s: names no pairing row, but '%s' pairs its mode";

// ---- Table 54 (pairings) ----

inline constexpr const char kTable54NoModesFormat[] = "%s: lists no modes";
inline constexpr const char kTable54NoMapsFormat[] = "%s: lists no maps";
// Label, mode count, map count.
inline constexpr const char kTable54LengthFormat[] = "%s: lists %d modes but %d maps";
// Label, position.
inline constexpr const char kTable54MissingModeFormat[] = "%s: no mode at position %d";
inline constexpr const char kTable54MissingMapFormat[] = "%s: no map at position %d";
// Label, map name, position.
inline constexpr const char kTable54DisabledMapFormat[] = "%s: map '%s' at position %d is disabled";
// Label, position, size, mode id, expected size.
inline constexpr const char kTable54WidthFormat[] = "%s: the map at position %d is %d wide, mode %d needs %d";
inline constexpr const char kTable54HeightFormat[] = "%s: the map at position %d is %d high, mode %d needs %d";
// Label, mode id.
inline constexpr const char kTable54NoLayoutFormat[] = "%s: no tile layout for mode %d";
// Label, layout name, mode id.
inline constexpr const char kTable54UnknownLayoutFormat[] = "%s: tile layout '%s' of mode %d does not exist";
// Label, layout name, layout size, map size, the map's label.
inline constexpr const char kTable54LayoutWidthFormat[] =
    "%s: tile layout '%s' is %d wide, the map is %d wide (%s)";
inline constexpr const char kTable54LayoutHeightFormat[] =
    "%s: tile layout '%s' is %d high, the map is %d high (%s)";

// ---- Tile counts (the table-15 rule) ----

// Text, count, tile character, expected count.
inline constexpr const char kTileCountExactFormat[] = "%s: %d tiles of '%s', expected %d";
inline constexpr const char kTileCountAtLeastFormat[] = "%s: %d tiles of '%s', expected at least %d";

// ---- Table 52 (categories) ----

// The expected size code (keyword3Code) and kind code (keyword1Code) of each category (keyword2Code).
inline constexpr int kCategoryCount52 = 10;
inline constexpr int32_t kExpectedSize52[kCategoryCount52] = {-1, 0, 0, 0, 2, 1, 2, 2, 1, 4};
inline constexpr int32_t kExpectedKind52[kCategoryCount52] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4};
// Outside the categories.
inline constexpr int32_t kOtherExpectedSize52 = 0;
inline constexpr int32_t kOtherExpectedKind52 = 4;
inline constexpr const char* const kCategoryNames52[kCategoryCount52] = {
    "None", "Common", "Rare", "Epic", "Bronze", "Silver", "Gold", "Legendary", "Special", "Limited",
};
// The size code of rows that need none of the checks below (and of every row with an item).
inline constexpr int32_t kFreeSize52 = 4;
inline constexpr int32_t kNoSize52 = -1;
inline constexpr const char kTable52ItemSizeText[] = "Table 52: a row with an item must have size code 4";
// Size code.
inline constexpr const char kTable52NoCharacterSizeFormat[] =
    "Table 52: a row without a character must have size code -1 or 4, not %d";
// Category name, code, expected code.
inline constexpr const char kTable52SizeFormat[] = "Category %s: size code %d, expected %d";
inline constexpr const char kTable52KindFormat[] = "Category %s: kind code %d, expected %d";
// Item name, character name.
inline constexpr const char kTable52ItemCharacterFormat[] = "Item '%s' does not belong to character '%s'";
// Item name.
inline constexpr const char kTable52ItemNoCharacterFormat[] = "Item '%s' needs the row to name the item's character";
// One table-53 row of a category row must start with this (unless its size code is 4).
inline constexpr const char kEntryPrefix52[] = "main_";
inline constexpr const char kTable52NoMainEntryText[] =
    "Table 52: a row with table-53 rows must list one whose name starts with main_";

// ---- Table 56 (levels) ----

// Table-57 rows that levels 2, 2 and 3 must list.
inline constexpr const char* const kRequiredEntryNames56[3] = {"level_unlock_a", "level_unlock_b", "level_unlock_c"};
inline constexpr int32_t kRequiredEntryLevels56[3] = {2, 2, 3};
// Label, level, entry name.
inline constexpr const char kTable56RequiredFormat[] = "%s: level %d must list '%s'";
// Label, level.
inline constexpr const char kTable56RequiredUnknownFormat[] = "%s: an entry that level %d must list does not exist";
// Label, Int1, expected.
inline constexpr const char kTable56LevelFormat[] = "%s: level number %d, expected %d";
inline constexpr const char kTable56NoEntriesFormat[] = "%s: lists no table-57 rows";
// Label, position.
inline constexpr const char kTable56MissingEntryFormat[] = "%s: no table-57 row at position %d";
// Label, entry name.
inline constexpr const char kTable56DuplicateEntryFormat[] = "%s: lists '%s' more than once";

// ---- Table 15 (map rows) ----

inline constexpr const char kTable15NoMapFormat[] = "%s: names no map of table 47";
inline constexpr const char kTable15MapDisabledFormat[] = "%s: its map '%s' is disabled";
inline constexpr const char kTable15ModeDisabledFormat[] = "%s: its table-48 row %s is disabled";
inline constexpr const char kTable15NoMapTextFormat[] = "%s: has Flag1 set, but its map's Text5 is empty";
// Label, layout name, cells, width, height.
inline constexpr const char kTable15LayoutCellsFormat[] = "%s: tile layout '%s' has %d cells, not %d x %d";
// Label, mode.
inline constexpr const char kTable15NoPartnerFormat[] =
    "%s: no enabled location of mode 9 has its tile layout, which its mode %d needs";

// ---- Table 2 (purchase offers) ----

// The note (Text3, trimmed) of an offer that is retired: it must have Flag4 clear and Flag1 set.
inline constexpr const char kNoteText2[] = "retired";
inline constexpr const char kFlagSetWord[] = "set";
inline constexpr const char kFlagClearWord[] = "clear";
inline constexpr const char kFlag4SetWord[] = "Flag4";
// Bool and Int columns that the offer rule reads by name (FlagA and FlagB are the checker's).
inline constexpr const char kFlagCColumn2[] = "FlagC";
inline constexpr const char kFlagDColumn2[] = "FlagD";
inline constexpr const char kFlagEColumn2[] = "FlagE";
inline constexpr const char kFlagFColumn2[] = "FlagF";
inline constexpr const char kFlagGColumn2[] = "FlagG";
inline constexpr const char kCategory2Column2[] = "Category2";
// Category codes.
inline constexpr int32_t kOptionalZeroCategory2 = 6;
inline constexpr int32_t kOptionalSetCategory2 = 7;
// OptionalInt = round(Int4 / kInt4Divisor2 + Amount).
inline constexpr double kInt4Divisor2 = 8.5;
// Label, PurchaseValue.
inline constexpr const char kTable02PurchaseValueFormat[] = "%s: purchase value %d is below 1";
inline constexpr const char kTable02Category6Format[] = "%s: an offer of category 6 must have OptionalInt 0";
inline constexpr const char kTable02Category7Format[] = "%s: an offer of category 7 needs an OptionalInt";
// Label, OptionalInt, expected.
inline constexpr const char kTable02OptionalIntFormat[] = "%s: OptionalInt is %d, expected %lld";
inline constexpr const char kTable02Flag5Format[] = "%s: an offer with Flag5 set must have OptionalInt 0";
// Label, note.
inline constexpr const char kTable02NoteFlagsFormat[] = "%s: an offer noted '%s' must have Flag4 clear and Flag1 set";
// Label, flag word, note.
inline constexpr const char kTable02EmptyNoteFormat[] = "%s: %s is set but the note is empty ('%s')";
// Label, flag column, word, category.
inline constexpr const char kTable02FlagCategoryFormat[] = "%s: with %s %s, Category %d is not allowed";
inline constexpr const char kTable02FlagCategory2Format[] = "%s: with %s %s, Category2 %d is not allowed";
// Label, Category, Category2.
inline constexpr const char kTable02BothCategoriesFormat[] =
    "%s: exactly one of Category (%d) and Category2 (%d) must be set";
// Label, flag column, word, flag column, word.
inline constexpr const char kTable02FlagPairFormat[] = "%s: %s %s together with %s %s is not allowed";

// ---- Table 29 (items) ----

// Columns of table 44 whose upper-cased name ends with this name rows of table 24.
inline constexpr const char kTableRefSuffix29[] = "ANIM";
// The item keywords' description keys, one per keyword bit (table29_texts::kItemKeywordWords order).
inline constexpr int kKeywordCount29 = 9;
inline constexpr const char* const kKeywordDescriptionKeys29[kKeywordCount29] = {
    "TID_KEYWORD_ATTACK", "TID_KEYWORD_DEFENSE", "TID_KEYWORD_SPEED",   "TID_KEYWORD_HEALTH", "TID_KEYWORD_DAMAGE",
    "TID_KEYWORD_RANGE",  "TID_KEYWORD_HEAL",    "TID_KEYWORD_SHIELD",  "TID_KEYWORD_SPECIAL",
};
// Between the localized keyword descriptions.
inline constexpr const char kKeywordDescriptionJoin29[] = ", ";
// The name of a character's own item ends with this.
inline constexpr const char kItemNameSuffix29[] = "_signature";
// Entry-name prefixes of the partner's model files (first file: A and B; second file: C).
inline constexpr const char kModelPrefixA[] = "body";
inline constexpr const char kModelPrefixB[] = "attack";
inline constexpr const char kModelPrefixC[] = "portrait";
// Int6 values of items that carry stats.
inline constexpr int32_t kStatItemKinds29[5] = {0, 3, 4, 7, 8};
inline constexpr int32_t kListedItemKind29 = 4;
// Partner label, element.
inline constexpr const char kTable29UnknownTable24Format[] = "%s: '%s' names no row of table 24";
inline constexpr const char kTable29NoPartnerFormat[] = "%s: has no table-44 partner";
inline constexpr const char kTable29NoKeywordTextFormat[] = "%s: its keywords have no description";
// Label, item, trimmed item.
inline constexpr const char kTable29KeywordSpaceFormat[] = "%s: keyword '%s' has white space around '%s'";
// Label, trimmed item.
inline constexpr const char kTable29UnknownKeywordFormat[] = "%s: '%s' is no item keyword";
// Name, Int6.
inline constexpr const char kTable29OwnItemInt6Format[] = "Item '%s' of its character must have Int6 0, has %d";
inline constexpr const char kTable29OwnItemTextKeyFormat[] = "Item '%s' of its character must have no text key";
inline constexpr const char kTable29OwnItemText6Format[] = "Item '%s' of its character must have no Text6";
// Name, Keywords.
inline constexpr const char kTable29OwnItemKeywordsFormat[] = "Item '%s' of its character must have no keywords ('%s')";
// Name, character name.
inline constexpr const char kTable29NotNamedOwnFormat[] = "Item '%s' is the item of '%s' but its name lacks _signature";
// Name.
inline constexpr const char kTable29NotOwnFormat[] = "Item '%s' is named as a character's item but is not its item";
inline constexpr const char kTable29NoListFormat[] = "%s: an item of kind 4 must list table-57 rows";
inline constexpr const char kTable29StatsFormat[] = "%s: only the items of a playable character carry stats";
inline constexpr const char kTable29NoStatFormat[] = "%s: the item needs one of Int1, Int2, Int3 or Int4";
// Label, count.
inline constexpr const char kTable29ManyStatsFormat[] =
    "%s: %d of Int1, Int2, Int3 and Int4 are set, at most one may be";
// Label, file.
inline constexpr const char kTable29NoModelPartsFormat[] = "%s: model file '%s' has no part in use";
// Label, prefix, file.
inline constexpr const char kTable29NoModelEntryFormat[] = "%s: model file '%s' has no used entry named %s*";

// ---- Table 39 (rewards) ----

// The level-0 rows of kinds 9 and 10 must have a name that starts with one of these, and OptionalText.
inline constexpr const char* const kNamePrefixes39[2] = {"bonus_", "event_"};
inline constexpr const char kOptionalTextColumn39[] = "OptionalText";
// The first table-57 row that an item rewarded by kinds 9 and 10 lists.
inline constexpr const char kItemListName39[] = "reward_item";
inline constexpr int32_t kHighestTypeLevel39 = 13;
// Label, kind, level.
inline constexpr const char kTable39LevelFormat[] = "%s: kind %d with level %d";
// Label, kind, level, expected level.
inline constexpr const char kTable39NonZeroLevelFormat[] = "%s: kind %d with level %d, expected %d";
// Label, kind, Int9.
inline constexpr const char kTable39Int9Format[] = "%s: kind %d must have Int9 -1, has %d";
inline constexpr const char kTable39MissingRewardFormat[] = "%s: has an empty reward";
// Level, highest level, label, type.
inline constexpr const char kTable39TypeLevelFormat[] = "Level %d is above %d for %s (reward type %d)";
inline constexpr const char kTable39CharacterFlagFormat[] = "%s: a rewarded character must have Flag1 clear";
// Character label, base entry's Int1 - 1, level.
inline constexpr const char kTable39BaseLevelFormat[] = "%s: its base entry unlocks at level %d, its reward at %d";
inline constexpr const char kTable39BaseZeroFormat[] = "%s: its base entry has Int1 0";
inline constexpr const char kTable39ItemListFormat[] = "%s: a rewarded item must list reward_item first";
inline constexpr const char kTable39ItemLevelFormat[] = "%s: a rewarded item must be of kind 7 or come late";
inline constexpr const char kTable39Table52LateFormat[] = "%s: rewarded this late, the row needs Flag2";
inline constexpr const char kTable39Table52FlagFormat[] = "%s: a row of size code 4 must not have Flag2";
// Label, type.
inline constexpr const char kTable39Kind11TypeFormat[] = "%s: kind 11 does not give rewards of type %d";
inline constexpr const char kTable39Kind6TypeFormat[] = "%s: kind 6 does not give rewards of type %d";
inline constexpr const char kTable39Kind6CountFormat[] = "%s: kind 6 gives one reward only";
// Label, type, value.
inline constexpr const char kTable39Kind5Format[] = "%s: kind 5 gives only type 11 with value 0, not type %d value %d";
// Level, this row's Int2, the later row's Int2, the table-52 row's label.
inline constexpr const char kTable39DuplicateFormat[] = "Level %d: rows %d and %d both reward %s";

// ---- Table-53 emotes and pins (checkEmoteRows) ----

inline constexpr const char kEmoteClipHalfFormat[] = "%s: names a clip file and no export, or an export and no file";
inline constexpr const char kEmoteOwnWithoutCharacterFormat[] = "%s: a character's own emote (slot 0) names no character";
// Slot value.
inline constexpr const char kEmoteSlotWithoutDefaultFormat[] = "Table 53: emote slot %d has no default row";

// ---- Table-39 levels (checkTable39Levels) ----

// Highest level of kind 9, kind 10 and kind 11.
inline constexpr const char kTable39HighestLevelsFormat[] =
    "Table 39: the highest levels of kinds 9, 10 and 11 differ (%d, %d, %d)";
inline constexpr int32_t kFirstCountedLevel39 = 14;
inline constexpr int kRowsPerCountedLevel39 = 3;
// Levels beyond this many above the first counted level are not counted (one message says so).
inline constexpr int32_t kMaxCountedLevelSpan39 = 10000;
// Level, count.
inline constexpr const char kTable39LevelCountFormat[] = "Table 39: level %d has %d rows of kind 11, expected 3";
// Level.
inline constexpr const char kTable39LevelAbsentFormat[] = "Table 39: level %d has no rows of kind 11";
// Highest level, last counted level.
inline constexpr const char kTable39LevelSpanFormat[] =
    "Table 39: the highest level %d is too high; levels above %d are not counted";

// ---- Table 73 (levels) ----

inline constexpr const char kFirstLevelWord73[] = "the first level";
inline constexpr const char kLaterLevelWord73[] = "a later level";
// The order in which the seven slots are visited (slot 0 first).
inline constexpr int kSlotOrder73[7] = {0, 1, 2, 3, 4, 5, 6};
// Slot kinds whose rewards need Int2.
inline constexpr int32_t kInt2SlotKinds73[3] = {5, 6, 7};
// Label, Int1, expected.
inline constexpr const char kTable73LevelFormat[] = "%s: level number %d, expected %d";
// Label, Threshold.
inline constexpr const char kTable73FirstThresholdFormat[] = "%s: the first level must have Threshold 0, has %d";
// Label, Threshold, previous Threshold.
inline constexpr const char kTable73ThresholdFormat[] = "%s: Threshold %d is not above the previous level's %d";
inline constexpr const char kTable73NegativeInt2Format[] = "%s: Int2 must not be negative";
inline constexpr const char kTable73FirstInt2Format[] = "%s: the first level must have Int2 0";
// Label, value, slot, level word.
inline constexpr const char kTable73SlotValueFormat[] = "%s: value %d in slot %d does not suit %s";
// Label, kind, slot, level word.
inline constexpr const char kTable73SlotKindFormat[] = "%s: kind %d in slot %d does not suit %s";
// Label, value, slot, previous value, previous slot.
inline constexpr const char kTable73SlotOrderFormat[] =
    "%s: value %d in slot %d is below %d in slot %d of the same kind";
inline constexpr const char kTable73Int2Format[] =
    "%s: Int2 must be set exactly when a slot gives an item, a boost or a title";
// Label, level, character name, table-74 row name.
inline constexpr const char kTable73NoRewardFormat[] = "%s: level %d gives character '%s' (%s) no reward";
inline constexpr const char kTable73NoTable28Format[] = "%s: level %d gives character '%s' (%s) a missing table-28 row";
// Label, level, table-28 row name, character name, table-74 row name.
inline constexpr const char kTable73Table28FlagFormat[] =
    "%s: level %d gives table-28 row '%s' with Flag1 clear to character '%s' (%s)";

// ---- Level rewards (the checker's stand-in of the character level rewards) ----

// Reward types of the slot kinds 0 to 4 and of the listed kinds 5, 6 and 7.
inline constexpr int32_t kAmountRewardTypes[5] = {38, 1, 41, 39, 17};
inline constexpr int32_t kTable28RewardType = 25;
inline constexpr int32_t kTable52RewardType = 19;
inline constexpr int32_t kTable76RewardType = 43;
// The reward column of a character whose base entry has Flag1 set.
inline constexpr int kSpecialRewardColumn = 6;
// Slot kind, character name.
inline constexpr const char kBadLevelRewardFormat[] = "Level reward: slot kind %d without an amount for character '%s'";

// ---- Music usage (checkMusicUsage) ----

// Music rows that are used without any row naming them (besides the cached music rows): the menu's and the
// loading screen's music, the battle's event music (BattleScreen::kEventMusicRow) and the overtime music the
// battle HUD starts (BattleHud::kOvertimeMusic).
inline constexpr const char* const kFixedMusicNames[4] = {"music_menu", "music_loading", "battle_event",
                                                          "battle_overtime"};
// The first and last cached row numbers of music rows.
inline constexpr int kFirstCachedMusicRow = 59;
inline constexpr int kLastCachedMusicRow = 64;
// Table-41 row name.
inline constexpr const char kMusicUsageNoMusicFormat[] = "Table-41 row '%s' names no music row";
// Music row name, user name.
inline constexpr const char kMusicUsageDisabledFormat[] = "Music row '%s' is disabled but used by '%s'";
// Music row name, table-47 row (arena map) name.
inline constexpr const char kMapMusicDisabledFormat[] = "Music row '%s' is disabled but arena map '%s' plays it";
// The user name of the cached and fixed music rows.
inline constexpr const char kFixedMusicUserText[] = "the fixed music rows";
// A music row that no row uses, no table-48 row names and that is not disabled: its name.
inline constexpr const char kMusicUnusedFormat[] = "Music row '%s' is used by no row";
// A file of a disabled music row that nothing uses but that is still shipped: the file name.
inline constexpr const char kMusicUnusedFileFormat[] = "Music file '%s' of a disabled, unused row is still shipped";
// A file of a disabled, unused music row whose alternative form is missing: the file name.
inline constexpr const char kMusicNoAlternativeFormat[] = "Music file '%s' has no alternative file";
// A file of a music row in use that does not exist: the file name.
inline constexpr const char kMusicMissingFileFormat[] = "Music file '%s' does not exist";
// The alternative form of a music file: these replacements applied in turn (the low-bandwidth folder and
// its uncompressed form).
inline constexpr const char* const kMusicAlternativeReplacements[2][2] = {{"sounds/", "sounds/low/"},
                                                                          {".ogg", ".wav"}};

// ---- Stand-ins waiting for the model importer ----

inline constexpr const char kNoModelReaderText[] =
    "Data check: no model reader is installed; the model files of items are not checked";
inline constexpr const char kNoMapGeneratorText[] =
    "Data check: maps are not generated here; the tile counts of table-15 rows are not checked";

} // namespace ql::rule_texts
