#pragma once

// The fixed texts of the data-table registry, the data loader, the row base class and the cached rows,
// kept in one place. docs/data-tables.md lists the file and row names that a data set must provide.

namespace ql::data_texts {

// ---- Data files (buildDataFileList) ----

// The data file of each table index (null: the index has no table). A data set is a folder holding these
// paths; the client and the tests open them through the virtual file system.
inline constexpr const char* const kDataFileNames[77] = {
    nullptr,
    "data/table01.csv",
    "data/table02.csv",
    "data/table03.csv",
    "data/table04.csv",
    "data/table05.csv",
    "data/table06.csv",
    "data/table07.csv",
    "data/table08.csv",
    "data/table09.csv",
    "data/table10.csv",
    "data/table11.csv",
    "data/table12.csv",
    "data/table13.csv",
    "data/table14.csv",
    "data/table15.csv",
    "data/table16.csv",
    "data/table17.csv",
    "data/table18.csv",
    "data/table19.csv",
    "data/table20.csv",
    "data/table21.csv",
    "data/table22.csv",
    "data/table23.csv",
    "data/table24.csv",
    "data/table25.csv",
    "data/table26.csv",
    "data/table27.csv",
    "data/table28.csv",
    "data/table29.csv",
    "data/table30.csv",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "data/table36.csv",
    nullptr,
    nullptr,
    "data/table39.csv",
    "data/table40.csv",
    "data/table41.csv",
    nullptr,
    "data/table43.csv",
    "data/table44.csv",
    "data/table45.csv",
    "data/table46.csv",
    "data/table47.csv",
    "data/table48.csv",
    "data/table49.csv",
    "data/table50.csv",
    "data/table51.csv",
    "data/table52.csv",
    "data/table53.csv",
    "data/table54.csv",
    "data/table55.csv",
    "data/table56.csv",
    "data/table57.csv",
    "data/table58.csv",
    "data/table59.csv",
    "data/table60.csv",
    "data/table61.csv",
    "data/table62.csv",
    "data/table63.csv",
    "data/table64.csv",
    "data/table65.csv",
    "data/table66.csv",
    "data/table67.csv",
    "data/table68.csv",
    "data/table69.csv",
    "data/table70.csv",
    "data/table71.csv",
    "data/table72.csv",
    "data/table73.csv",
    "data/table74.csv",
    "data/table75.csv",
    "data/table76.csv",
};
// The common text file, loaded last (kind 1). The same name as csv_texts::kTextFile.
inline constexpr const char kTextFileName[] = "data/common_texts.csv";
// The patch file of table NN that a data set may hold beside the table (data/tableNN.patch.csv).
inline constexpr const char kPatchFileFormat[] = "data/table%02d.patch.csv";

// ---- Row base class (GameData) ----

// The column holding a row's text key (the same name in every table).
inline constexpr const char kTextKeyColumnName[] = "TextKey";
// The two columns that name a row's graphic: a clip file and an export inside it.
inline constexpr const char kClipFileColumn[] = "ClipFile";
inline constexpr const char kExportNameColumn[] = "ExportName";
// The name of rows whose table's column 0 is not a text column.
inline constexpr const char kRowNamePlaceholder[] = "<unnamed row>";

// ---- Cached rows ----

struct CachedRowName {
    int table;
    const char* name;
};
// Cached row N (1 to 123) is entry N - 1: the row of that name in that table.
inline constexpr CachedRowName kCachedRowNames[123] = {
    {5, "cached_001"},
    {4, "cached_002"},
    {7, "cached_003"},
    {7, "cached_004"},
    {7, "cached_005"},
    {7, "cached_006"},
    {7, "cached_007"},
    {7, "cached_008"},
    {7, "cached_009"},
    {7, "cached_010"},
    {7, "cached_011"},
    {7, "cached_012"},
    {7, "cached_013"},
    {7, "cached_014"},
    {7, "cached_015"},
    {7, "cached_016"},
    {7, "cached_017"},
    {7, "cached_018"},
    {7, "cached_019"},
    {7, "cached_020"},
    {7, "cached_021"},
    {7, "cached_022"},
    {7, "cached_023"},
    {7, "cached_024"},
    {7, "cached_025"},
    {7, "cached_026"},
    {7, "cached_027"},
    {7, "cached_028"},
    {7, "cached_029"},
    {7, "cached_030"},
    {7, "cached_031"},
    {7, "cached_032"},
    {17, "cached_033"},
    {17, "cached_034"},
    {17, "cached_035"},
    {7, "cached_036"},
    {7, "cached_037"},
    {27, "cached_038"},
    {27, "cached_039"},
    {27, "cached_040"},
    {27, "cached_041"},
    {27, "cached_042"},
    {27, "cached_043"},
    {27, "cached_044"},
    {27, "cached_045"},
    {27, "cached_046"},
    {27, "cached_047"},
    {27, "cached_048"},
    {27, "cached_049"},
    {27, "cached_050"},
    {27, "cached_051"},
    {27, "cached_052"},
    {27, "cached_053"},
    {27, "cached_054"},
    {27, "cached_055"},
    {27, "cached_056"},
    {27, "cached_057"},
    {27, "cached_058"},
    {12, "cached_059"},
    {12, "cached_060"},
    {12, "cached_061"},
    {12, "cached_062"},
    {12, "cached_063"},
    {12, "cached_064"},
    {5, "cached_065"},
    {5, "cached_066"},
    {5, "cached_067"},
    {5, "cached_068"},
    {5, "cached_069"},
    {5, "cached_070"},
    {5, "cached_071"},
    {5, "cached_072"},
    {5, "cached_073"},
    {5, "cached_074"},
    {5, "cached_075"},
    {5, "cached_076"},
    {5, "cached_077"},
    {5, "cached_078"},
    {5, "cached_079"},
    {5, "cached_080"},
    {5, "cached_081"},
    {5, "cached_082"},
    {5, "cached_083"},
    {4, "cached_084"},
    {4, "cached_085"},
    {4, "cached_086"},
    {4, "cached_087"},
    {4, "cached_088"},
    {15, "cached_089"},
    {7, "cached_090"},
    {7, "cached_091"},
    {7, "cached_092"},
    {7, "cached_093"},
    {7, "cached_094"},
    {7, "cached_095"},
    {7, "cached_096"},
    {7, "cached_097"},
    {7, "cached_098"},
    {7, "cached_099"},
    {7, "cached_100"},
    {7, "cached_101"},
    {7, "cached_102"},
    {7, "cached_103"},
    {7, "cached_104"},
    {7, "cached_105"},
    {7, "cached_106"},
    {7, "cached_107"},
    {7, "cached_108"},
    {7, "cached_109"},
    {7, "cached_110"},
    {7, "cached_111"},
    {57, "cached_112"},
    {57, "cached_113"},
    {57, "cached_114"},
    {57, "cached_115"},
    {57, "cached_116"},
    {62, "cached_117"},
    {62, "cached_118"},
    {62, "cached_119"},
    {62, "cached_120"},
    {62, "cached_121"},
    {63, "cached_122"},
    {63, "cached_123"},
};
// The Int column of table 73 whose largest value picks the highest ranked row.
inline constexpr const char kTable73RankColumn[] = "Threshold";
// The Text column of table 4 whose non-empty rows form the keyed rows of table 4.
inline constexpr const char kTable4KeyColumn[] = "Key";

// ---- Messages ----

inline constexpr const char kTableIndexTooLarge[] = "Data: table %d does not fit the %d table slots (%s)";
inline constexpr const char kNoCsvTable[] = "Data: %s holds no table; table %d keeps what it had";
inline constexpr const char kReloadFewerRows[] = "Data: %s now has %d rows, fewer than the %d rows loaded before";
inline constexpr const char kTooManyRows[] = "Data: %s has more than %d rows; the rest are not loaded";
inline constexpr const char kRowOutsideTable[] = "Data: row %d is outside the %d rows of %s";
inline constexpr const char kMissingReference[] = "Data: no row '%s' in %s (asked for by %s)";
inline constexpr const char kDescribeRow[] = "'%s' (id %d) of %s";
inline constexpr const char kMissingColumn[] = "Data: no column '%s' in %s";
inline constexpr const char kArrayIndexOutside[] = "Data: array index %d is outside the %d lines of the row";
inline constexpr const char kNoRowClass[] = "Data: table %d has no data file and no row class";
inline constexpr const char kRowClassTaken[] = "Data: table %d already has the row class %s; %s is refused";
inline constexpr const char kTableClassTaken[] = "Data: table %d already has the table class %s; %s is refused";
inline constexpr const char kBadRegistration[] = "Data: a row or table class for table %d is refused";
inline constexpr const char kBadFileKind[] = "Data: file %s has the unknown kind %d";
inline constexpr const char kNoFileLoaded[] = "Data: %s is not loaded";
inline constexpr const char kNoDataSetFolder[] = "Data: there is no data set folder %s";
inline constexpr const char kPatchTargetMissing[] = "Data: the patch %s is not loaded";
inline constexpr const char kRowClassMismatch[] = "Data: rows of table %d are not of the class asked for";

} // namespace ql::data_texts
