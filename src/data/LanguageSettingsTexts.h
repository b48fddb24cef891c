#pragma once

// The fixed texts of the language table (table 1), the global text table, the language selection and the
// start-up fonts, the settings tables (tables 3 and 9), the keychain flags and cache markers and the
// start-up checks, kept in one place. Language names are the names in column 0 of table 1.

namespace ql::language_texts {

// ---- Table 1 columns (Table01Data) ----

inline constexpr const char kTextFileColumn[] = "TextFile";
inline constexpr const char kText1Column[] = "Text1";
inline constexpr const char kEnabledColumn[] = "Enabled";
inline constexpr const char kEnabledAltColumn[] = "EnabledAlt";
inline constexpr const char kFlag1Column[] = "Flag1";
inline constexpr const char kFlag2Column[] = "Flag2";
inline constexpr const char kFlag3Column[] = "Flag3";
inline constexpr const char kSwapSidesColumn[] = "SwapSides";
inline constexpr const char kGroupDigitsColumn[] = "GroupDigits";
inline constexpr const char kReplaceMarkupColumn[] = "ReplaceMarkup";
inline constexpr const char kShrinkToFitColumn[] = "ShrinkToFit";
inline constexpr const char kSkipPreloadColumn[] = "SkipPreload";
inline constexpr const char kFontNameColumn[] = "FontName";
inline constexpr const char kFileFontNameColumn[] = "FileFontName";
inline constexpr const char kFontFileColumn[] = "FontFile";
inline constexpr const char kText2Column[] = "Text2";
inline constexpr const char kText3Column[] = "Text3";
inline constexpr const char kInt1Column[] = "Int1";
inline constexpr const char kLinkedLanguagesColumn[] = "LinkedLanguages";
inline constexpr const char* const kLinkUrlColumns[5] = {"LinkUrl1", "LinkUrl2", "LinkUrl3", "LinkUrl4", "LinkUrl5"};
inline constexpr const char kLinkUrl6Column[] = "LinkUrl6";
inline constexpr const char kLinkUrl6AltColumn[] = "LinkUrl6Alt";
// The page address of the row: the game's web popup opens it, and the own web panels trust its site.
// Read where used (CachedTextColumn): a table without the column gives the empty text.
inline constexpr const char kWebPageColumn[] = "WebPage";
// Customer support's texts of the row, read where used (an absent column reads empty, or false): the link
// fallback's FAQ and contact links, the help page's link template ({mode} and {param} are replaced), the
// language support speaks with these players ("" = the device's) and whether the row keeps the help page
// shut.
inline constexpr const char kSupportFaqLinkColumn[] = "SupportFaqLink";
inline constexpr const char kSupportContactLinkColumn[] = "SupportContactLink";
inline constexpr const char kHelpLinkColumn[] = "HelpLink";
inline constexpr const char kSupportLanguageColumn[] = "SupportLanguage";
inline constexpr const char kHelpPageOffColumn[] = "HelpPageOff";
// Whether the game's pages are told a fixed text when the game instance keeps no launch text for them
// (read where used; an absent column reads false, and the pages are given the empty text).
inline constexpr const char kKeptTextFallbackColumn[] = "KeptTextFallback";
// With the alternate-column switch set, the link columns 1 to 5 are read with this suffix.
inline constexpr const char kAltColumnSuffix[] = "Alt";
// The code of a language without a text file of its own.
inline constexpr const char kDefaultLanguageCode[] = "EN";

// ---- Global text table (TextTable) ----

inline constexpr const char kDuplicateKeyMessage[] =
    "Texts: %s lists the key '%s' more than once; the later line is used";
inline constexpr const char kDuplicateKeyLine[] = "Texts: '%s' is listed again in %s";
inline constexpr const char kNoTranslationColumn[] =
    "Texts: key '%s' has no text column for language '%s' (column %d)";
inline constexpr const char kLanguageOutOfRange[] = "Texts: language %d is not one of the %d languages";
inline constexpr const char kTextFileNotLoaded[] = "Texts: the text file %s of language '%s' could not be loaded";

// ---- Language selection and start-up fonts ----

// The keychain entry holding the chosen language's name.
inline constexpr const char kLanguageSettingKey[] = "language";
// The language whose screens need their own layout (currentLanguageIsMarked).
inline constexpr const char kMarkedLanguageCode[] = "JP";
// The language whose wrapped lines break at word spaces rather than inside Hangul words.
inline constexpr const char kHangulLanguageCode[] = "KR";
// The build default language: with the alternate-column switch off and on.
inline constexpr const char kBuildDefaultLanguage[] = "EN";
inline constexpr const char kBuildDefaultLanguageAlt[] = "CN";
// Device codes: the first separator is turned into the second, and the code is cut at the second.
inline constexpr const char kDeviceCodeSeparator[] = "_";
inline constexpr const char kLanguageCodeSeparator[] = "-";
// Device code (upper case, before the separator) to language name; tried in order.
struct LanguageCodeMapping {
    const char* code1;
    const char* code2; // null: one code only
    const char* language;
};
inline constexpr LanguageCodeMapping kLanguageCodeMappings[6] = {
    {"EN", nullptr, "EN"}, {"DE", nullptr, "DE"}, {"FR", nullptr, "FR"},
    {"ES", nullptr, "ES"}, {"JA", "JP", "JP"},    {"KO", "KR", "KR"},
};
// The seventh entry: the code whose full form decides between two languages.
inline constexpr const char kChineseCode[] = "ZH";
inline constexpr const char kTraditionalFullCode1[] = "ZH-TW";
inline constexpr const char kTraditionalFullCode2[] = "ZH-HK";
inline constexpr const char kTraditionalPrefix[] = "ZH-HANT";
inline constexpr const char kTraditionalLanguage[] = "TW";

// The start-up copy of the language table (same columns as table 1), read before the tables exist.
inline constexpr const char kStartupLanguageFile[] = "data/startup_languages.csv";
// The font files: the application's own fallback font and the two default fonts.
inline constexpr const char kAppFontFile[] = "fonts/app_fallback.ttf";
inline constexpr const char kDefaultFontFile1[] = "fonts/default_regular.ttf";
inline constexpr const char kDefaultFontFile2[] = "fonts/default_bold.ttf";
// Rows of the font-list file (table 9's data file) naming fallback font files A, B and C.
inline constexpr const char kFallbackFontRowA[] = "FallbackFontA";
inline constexpr const char kFallbackFontRowB[] = "FallbackFontB";
inline constexpr const char kFallbackFontRowC[] = "FallbackFontC";
// Fallback fonts are made at this size.
inline constexpr float kFallbackFontSize = 12.0f;
// What the start-up lookups give when the start-up language file has no row of the name.
inline constexpr const char kStartupLookupFallback[] = "";
// Sizes of the renderer's glyph atlas at start-up: before the screen size is known, and after.
inline constexpr int kStartupAtlasSmall = 512;
inline constexpr int kStartupAtlasLarge = 2048;
inline constexpr const char kNoLanguageRow[] = "Language: no usable language row; using the code '%s'";
inline constexpr const char kLanguageUnknown[] = "Language: no language is named '%s'";

// ---- Tables 3 and 9 ----

// The rows of table 3 whose values DataTable03 keeps, in lookup order (the 34th holds the text constant).
inline constexpr const char* const kTable3ConstantNames[42] = {
    "Constant01",
    "Constant02",
    "Constant03",
    "Constant04",
    "Constant05",
    "Constant06",
    "Constant07",
    "Constant08",
    "Constant09",
    "Constant10",
    "Constant11",
    "Constant12",
    "Constant13",
    "Constant14",
    "Constant15",
    "Constant16",
    "Constant17",
    "Constant18",
    "Constant19",
    "Constant20",
    "Constant21",
    "Constant22",
    "Constant23",
    "Constant24",
    "Constant25",
    "Constant26",
    "Constant27",
    "Constant28",
    "Constant29",
    "Constant30",
    "Constant31",
    "Constant32",
    "Constant33",
    "Constant34",
    "Constant35",
    "Constant36",
    "Constant37",
    "Constant38",
    "Constant39",
    "Constant40",
    "Constant41",
    "Constant42",
};
inline constexpr const char kBoolValueColumn[] = "BoolValue";
inline constexpr const char kIntValueColumn[] = "IntValue";
inline constexpr const char kTextValueColumn[] = "TextValue";
inline constexpr const char kIntValuesColumn[] = "IntValues";
inline constexpr const char kIntValues2Column[] = "IntValues2";
// The keys the two int lists are given at (a proportional lookup row: IntValues[i] and IntValues2[i] at IntKeys[i]).
inline constexpr const char kIntKeysColumn[] = "IntKeys";
inline constexpr const char kTextValuesColumn[] = "TextValues";
inline constexpr const char kTextValues2Column[] = "TextValues2";
// A row named <setting><kPlatformSuffix> overrides the plain row on this platform.
inline constexpr const char kPlatformSuffix[] = "_linux";
// Settings read before the tables exist.
inline constexpr const char kStartupSettingsFile[] = "data/startup_settings.csv";
inline constexpr const char kMissingSetting[] = "Settings: table 9 has no setting '%s'";
inline constexpr const char kMissingOptionalSetting[] = "Settings: no setting '%s'; its default is used";
inline constexpr const char kPairedListsDiffer[] = "Settings: the lists of '%s' differ in length (%d and %d)";
inline constexpr const char kSettingsRowsNotSettings[] = "Settings: the rows of table %d are not settings rows";

// ---- Keychain flags and cache markers ----

// Keychain entries are stored under this prefix followed by their name.
inline constexpr const char kKeychainPrefix[] = "ql.";
inline constexpr const char kCacheMarkerA[] = "marker_a";
inline constexpr const char kCacheMarkerB[] = "marker_b";
inline constexpr const char kFirstStartFlag[] = "first_start_done";
inline constexpr const char kKeychainFlagB[] = "flag_b";
inline constexpr const char kKeychainFlagC[] = "flag_c";
inline constexpr const char kCacheMarkerC[] = "marker_c";
inline constexpr const char kFlagSetValue[] = "1";
inline constexpr const char kStartupClipKey[] = "startup_clip";
inline constexpr const char kStartupClipSuffix[] = ".clip";
inline constexpr const char kDefaultStartupClipFile[] = "clips/loading.clip";
inline constexpr const char kPathSeparatorText[] = "/";
// The keychain file below the program's data folder.
inline constexpr const char kKeychainFileName[] = "keychain";

// ---- Start-up checks ----

inline constexpr const char kFeatureSettingName[] = "LanguageFeature";
inline constexpr const char kFeatureLanguageName[] = "KR";
inline constexpr const char kDeviceCheckMarker[] = "device_check_pending";
inline constexpr const char kDeviceCheckMarkerValue[] = "1";
inline constexpr const char kDebugResetKey[] = "debug_reset";
inline constexpr const char kDebugResetValue[] = "reset";
// Present in the keychain: the next developer start is not a fresh one (the entry is used up by it).
inline constexpr const char kFreshStartKey[] = "developer_started";
inline constexpr const char kDeviceCheckNoTable[] = "Device check: %s holds no settings table";

} // namespace ql::language_texts
