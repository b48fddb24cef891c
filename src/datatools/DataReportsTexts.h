#pragma once

// The fixed texts of the developer data reports, kept in one place.

namespace ql::report_texts {

// Every text key starts with the marker; a column whose name ends with the suffix holds text keys only.
inline constexpr const char textKeyMarker[] = "TID_";
inline constexpr const char textKeyColumnSuffix[] = "Key";
// Every report makes this language current first.
inline constexpr const char reportLanguageName[] = "EN";
inline constexpr const char kPathSeparator[] = "/";

// runTextUsageCommand: "<word> <row name>".
inline constexpr const char kCommandSeparator[] = " ";
inline constexpr const char kCommandWord[] = "textusage";

// Report files. A row's report is named prefix + the row name (kRowNameFrom replaced by kRowNameTo, then
// made safe as one file name) + suffix.
inline constexpr const char kTextUsagePrefix[] = "text_usage_";
inline constexpr const char kTextUsageSuffix[] = ".json";
inline constexpr const char kRowCsvPrefix[] = "row_";
inline constexpr const char kRowCsvSuffix[] = ".csv";
inline constexpr const char kRowNameFrom[] = " ";
inline constexpr const char kRowNameTo[] = "_";
inline constexpr const char kGlobalIdReportFile[] = "texts_by_global_id.txt";
inline constexpr const char kTextsTableFile[] = "texts_table.csv";

// The JSON document of reportTextUsage.
inline constexpr const char kUsageExtractKey[] = "extract";
inline constexpr const char kUsageTextsKey[] = "texts";

// exportRowAsCsv: the first column and its value prefix.
inline constexpr const char kSourceColumn[] = "Source";
inline constexpr const char kSourcePrefix[] = "table29:";

// exportTextsByGlobalId.
inline constexpr const char kAllWord[] = "all";
inline constexpr const char kGlobalIdLanguage[] = "EN";
inline constexpr const char kGlobalIdHeader[] = "# texts by global id: id, text, row name\n";
inline constexpr const char kSectionSeparator[] = "#----------------------------------------\n";
inline constexpr const char kSectionHeader[] = "# %s%s\n";
inline constexpr const char kMarkedTable[] = " (with fallback names)";
inline constexpr const char kGlobalIdLine[] = "%d\t%s\t%s";
inline constexpr const char kLineEnd[] = "\n";
inline constexpr const char kSkipColumn1[] = "Disabled";
inline constexpr const char kSkipColumn2[] = "NotInGame";
// A table-48 row of this name without a text key uses the fixed key.
inline constexpr const char kTable48FixedRow[] = "default";
inline constexpr const char kTable48FixedKey[] = "TID_DEFAULT_ENTRY";
inline constexpr const char kGeneralLabel[] = "table";

// exportTextsTable.
inline constexpr const char kCellSeparator[] = ",";
inline constexpr const char kQuote[] = "\"";
inline constexpr const char kKeysHeader[] = "Key";

// File references in tables and clips.
inline constexpr const char kAssetColumnName[] = "Asset";
inline constexpr const char kAssetNamePrefix[] = "asset_";
inline constexpr const char kAssetPreviewSuffix[] = ".preview"; // 8 characters, cut before the lookup
inline constexpr int kAssetPreviewSuffixLength = 8;
inline constexpr const char* kAssetVariantSuffixes[4] = {"_shadow", "_glow", "_mask", "_lod"};
inline constexpr const char* kFileSuffixes[16] = {".png", ".jpg", ".jpeg", ".webp", ".ktx", ".pvr", ".qc", ".csv",
                                                  ".json", ".txt", ".ogg", ".wav", ".mp3", ".ttf", ".otf", ".glb"};
inline constexpr const char kClipLabelMiddle[] = " in ";
inline constexpr const char kClipLabelEnd[] = " (clip)";

// Messages.
inline constexpr const char kBadCommand[] = "Reports: not a text-usage command: %s";
inline constexpr const char kRowNotFound[] = "Reports: table 29 has no row %s";
inline constexpr const char kNoTable29[] = "Reports: table 29 is not loaded";
inline constexpr const char kNoTextTable[] = "Reports: the texts are not loaded";
inline constexpr const char kNoLoader[] = "Reports: no data loader, and the tables are not loaded";
inline constexpr const char kNoReportLanguage[] = "Reports: the language %s is missing; the current language stays";
inline constexpr const char kNoExtractTable[] = "Reports: the extract has no table";
inline constexpr const char kKeyRuleBroken[] = "Reports: column %s holds %s, against the text-key rule";
inline constexpr const char kKeyCount[] = "Reports: %s uses %d text keys";
inline constexpr const char kKeyWithoutTranslation[] = "Reports: %s has no translation";
inline constexpr const char kLanguageCount[] = "Reports: %s has %d of the texts";
inline constexpr const char kLanguagesWithout[] = "Reports: languages without any of the texts:%s";
inline constexpr const char kLanguageLacks[] = "Reports: %s lacks:%s";
inline constexpr const char kUnsupportedType[] = "Reports: column %s of table 29 has a type a row export cannot copy";
inline constexpr const char kNotAllWord[] = "Reports: '%s' is not '%s'; every table is written all the same";
inline constexpr const char kNoKeys[] = "Reports: no text keys in '%s'";
inline constexpr const char kNotAKey[] = "Reports: %s is not a text key";
inline constexpr const char kEmptyText[] = "Reports: %s is empty in %s";
inline constexpr const char kKeyNotFound[] = "Reports: %s has no text in %s";
inline constexpr const char kWriteFailed[] = "Reports: %s could not be written";
inline constexpr const char kWritten[] = "Reports: wrote %s";
inline constexpr const char kMissingAsset[] = "Reports: asset %s (named in %s) is not in the asset list";
inline constexpr const char kUnusedAsset[] = " is not used";
inline constexpr const char kWhitespace[] = "Reports: '%s' in %s, column %s, has surrounding spaces";
inline constexpr const char kMissingFile[] = "Reports: %s (named in %s) does not exist";

} // namespace ql::report_texts
