#pragma once

#include "core/String.h"

// Which language the client shows, and the fonts for it.
//
// At start-up, before the tables exist, setupStartupFonts reads the start-up copy of the language table
// (language_texts::kStartupLanguageFile, same columns as table 1) to choose the fonts and the fallback
// font list. Once the tables are loaded, initLanguage chooses the language: the stored choice (keychain
// entry language_texts::kLanguageSettingKey), else the device's language, else the default; loads its
// text file into the global text table, stores the choice and passes the language code on. Later changes
// go through selectLanguage.
//
// The current language is kept twice: core's current language index (the column the localized-text
// lookups use), which every selection sets, and the table-1 row (getCurrentLanguage), which initLanguage
// sets to the start-up row (the build default's when that row is disabled) and no selection changes.
//
// Main thread only.

namespace ql {

class Table01Data;

// Makes language i (a row index of table 1; -1 for none) current: the previous language's texts are
// removed and its file unloaded (unless keepPreviousTexts), language i's text file is loaded and
// installed, and with store the choice is written to the keychain. The current language row is left as it
// is.
void selectLanguage(int i, bool store);
// Picks the start-up language (stored, else device, else default) and selects it; a choice from the
// device or the default is stored. A second call re-selects the stored language without storing.
void chooseStartupLanguage();
// The start-up language step once the tables are loaded (see the file comment).
void initLanguage();
// The loading step after the tables are built: unless the current language's texts are in the global
// text table already (hasTextTable), the start-up language step (initLanguage). Nothing before the
// tables exist. True when texts can be looked up afterwards.
bool selectLanguageRow();

// The table-1 row of the stored or device language, else of the build default; the name used is stored.
Table01Data* getStartupLanguageRow();
// The current language row taken again as initLanguage takes it (the start-up row, the build default's
// when that row is missing or disabled); the texts stay. The loading hands over to the first play mode
// with it.
void retakeCurrentLanguageRow();
String getStoredOrDeviceLanguageName();
// The language of the device's preferred language code (normalizeLanguageCode); empty when none.
String getDeviceLanguageName();
String getBuildDefaultLanguageName();
// A table-1 language name for a device language code ("pt_BR", "zh-Hant-TW", "en").
String normalizeLanguageCode(const String& code);
void storeLanguageSetting(const String& name);
String readLanguageSetting();

// Loads and installs the texts of every language that is not skipped and not linked from the current one.
void preloadAllLanguageTexts();

// The start-up font setup (before the tables): glyph atlas sized for the screen (0 while unknown),
// the language's own font, the fallback font list and the font replacements.
void setupStartupFonts(int screenWidth, int screenHeight);
// Fallback fonts from files (only paths that name an existing file or folder) or by name, at size 12.
void addFallbackFontFiles(const String* paths, int n, bool clearFirst);
void addFallbackFontNames(const String* names, int n, bool clearFirst);
int getFallbackFontCount();
void clearFallbackFonts();
// Once per program: the application's own fallback font file, found through the documents search.
void addAppFallbackFont();

// Cells of the start-up language file's row `name` (the file is loaded now when needed); a fixed
// fallback text without the row.
String getStartupLanguageText(const String& name, const char* column, int i);
String getStartupLanguageTextFile(const String& name);
String getStartupLanguageFontName(const String& name);
// The row's Enabled cell; false without the row, reported when the column is missing or not Bool.
bool isStartupLanguageEnabled(const String& name);

// ---- state ----
bool isLanguageChosen();
// When set, a language that stops being current keeps its texts.
void setKeepPreviousTexts(bool keep);
bool getKeepPreviousTexts();
// Whether the current language's code is the marked code (its screens use their own layout).
bool isCurrentLanguageMarked();
// Whether outlined text draws its outlines in a pass of their own before the fills (on at start). Text
// drawing reads it; initLanguage copies it from table 9's SeparateOutlineText row.
bool separateOutlineText();
void setSeparateOutlineText(bool on);

// Receives the language code that initLanguage passes on (the account service); null: nobody. A
// receiver installed after initLanguage ran receives the code it passed on at once.
using LanguageCodeReceiver = void (*)(const String& code);
void setLanguageCodeReceiver(LanguageCodeReceiver receiver);
// The code of the current language as the start-up step passed it on ("EN", "JP", ...); empty before.
const String& currentLanguageCode();

// Back to the state at start (tests): nothing chosen, switches off, no receiver; the fallback list of the
// installed font side is cleared.
void resetLanguageSelection();

} // namespace ql
