#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "data/GameData.h"

// The rows of data table 1, the language table: one row per language the client can show.
//
// A row tells where the language's own text file lies (TextFile, read by the global text table), which
// fonts it uses, how numbers and marked-up texts are formatted, which link addresses the screens open,
// and about fifty further per-language texts and switches read through the accessors below. Column 0 is
// the language name; other tables, the start-up language file and the stored choice name languages by it.
// docs/data-tables.md lists the columns.
//
// Columns that come in a primary and an alternate form are read in their primary form unless the
// alternate-column switch (useAlternateColumns) is set. The 48 columns of the column loader are looked up
// once per loaded file (by the row on line 0) and kept in process-wide indices; a missing or mistyped
// loader column is reported and reads as empty.
//
// The current language (getCurrentLanguage) is the row of the language in use, chosen by the language
// selection (LanguageSelection.h). A row that is reset (unloaded) stops being the current language, so
// the pointer never outlives its row.
//
// Main thread only.

namespace ql {

class CsvTable;
class DownloadManager;
struct NoticeSources;

// The build switch that chooses the alternate form of paired columns; false in every build (tests set it).
bool useAlternateColumns();
void setUseAlternateColumns(bool use);

class Table01Data : public GameData {
public:
    // Positions of the loader columns in the order the loader looks them up (a column followed by its
    // alternate where it has one).
    enum LoaderColumn : int {
        kText4, kText5, kText6, kText7, kText8, kText9, kText10, kText11, kText12, kText13, kText14, kText15,
        kText16, kText17, kText18, kText19, kText20,
        kFlag4, kFlag5,
        kText21, kText22, kText23, kText24, kText25, kText26, kText27, kText28, kText29, kText30, kText31,
        kText32, kText33, kText34, kText35, kText36,
        kText37, kText38, kText39, kText40, kText41, kText42, kText43, kText44, kText45, kText46,
        kFlag6, kFlag7,
        kText47,
        kLoaderColumnCount
    };
    // Name of a loader column, and whether it is a Bool column (else Text).
    static const char* loaderColumnName(int column);
    static bool loaderColumnIsBool(int column);
    // The cached index of a loader column in the last loaded file; -1 before the loader ran or when the
    // file lacks the column.
    static int loaderColumnIndex(int column);
    // Looks up and type-checks the 48 loader columns of a table-1 file.
    static void loadColumns(const CsvTable& table);
    // Forgets the cached indices (tests).
    static void resetLoaderColumns();

    explicit Table01Data(DataTable* table);
    ~Table01Data() override;

    void reset() override;
    void createReferences() override;
    // The defaults of every member (the linked-language list is emptied but keeps its storage).
    void resetMembers();

    bool isEnabled() const { return enabled; }
    // The row's name when it has a text file of its own, else the default language code.
    String getLanguageCode() const;
    // Whether row is one of this language's linked languages (searched from the last).
    bool hasLinkedLanguage(const Table01Data* row) const;

    // Pairs: the primary column, or its alternate with the switch set.
    const String& getText4() const { return readPair(kText4); }
    const String& getText8() const { return readPair(kText8); }
    const String& getText12() const { return readPair(kText12); }
    const String& getText16() const { return readPair(kText16); }
    const String& getText21() const { return readPair(kText21); }
    const String& getText23() const { return readPair(kText23); }
    const String& getText45() const { return readPair(kText45); }
    bool getFlag4() const;
    bool getFlag6() const;
    // Single columns that have no value with the switch set (the row is not read then).
    const String& getText29() const { return readUnlessSwitched(kText29); }
    const String& getText30() const { return readUnlessSwitched(kText30); }
    const String& getText33() const { return readUnlessSwitched(kText33); }
    const String& getText34() const { return readUnlessSwitched(kText34); }
    const String& getText47() const { return readText(kText47); }
    // The primary text, except that with the switch set a non-empty alternate cell wins.
    const String& getText37() const { return getTextPreferAlt(kText37); }
    const String& getText41() const { return getTextPreferAlt(kText41); }
    const String& getTextPreferAlt(int primaryColumn) const;

    // ---- members (read in createReferences) ----
    String textFile;
    String text1;
    bool enabled = false;
    bool flag1 = false;
    bool replaceMarkup = true;
    bool shrinkToFit = true;
    bool flag2 = false;
    bool swapSides = false;
    bool groupDigits = false;
    bool skipPreload = false;
    String fontName;
    String fileFontName;
    String text2;
    String text3;
    int32_t int1 = 0;
    Array<Table01Data*> linkedLanguages; // not owned
    bool flag3 = false;
    String linkUrl1;
    String linkUrl2;
    String linkUrl3;
    String linkUrl4;
    String linkUrl5;
    String linkUrl6;

private:
    const String& readText(int column) const;
    bool readBool(int column) const;
    const String& readPair(int primaryColumn) const;
    const String& readUnlessSwitched(int column) const;
};

// The table-1 row of that name (exact comparison), or null (also before table 1 exists or when its rows
// are not language rows).
Table01Data* findLanguage(const String& name);

// The process-wide current language row; null until initLanguage (or a tool) sets it. A language
// selection does not move it.
Table01Data* getCurrentLanguage();
void setCurrentLanguage(Table01Data* row);

// Whether shown numbers group their digits: the current language's GroupDigits; with no current language
// numbers are grouped. The widgets that ask formatNumber for grouped digits ask this first.
bool languageGroupsDigits();

// A text of the settings row (the selected game-data row: the current language) for the download set-up: for type 0 the row's Text4
// (its first switched text), for types 1 and 2 its Text8 and Text12. Without a current language, or for
// another type, a debug line and the shared empty String.
const String& selectDownloadText(int type);
// The same of a given row (null: as without a current language).
const String& selectDownloadText(const Table01Data* row, int type);

// Texts of the session's selected row (getSelectedGameData, the settings row) for the screens: type 2 reads
// its Text16, type 1 its Text45, any other type its Text12 (each the primary column, or its alternate with
// the switch set); the flag is its Flag6 the same way. Without a selected settings row a notice line and
// the shared empty String (false).
const String& getSelectedGameDataText(int type);
bool getSelectedGameDataFlag();

// The notice addresses of a language for the download layer. Per notice kind 0, 1 and 2 the base address
// is Text4, Text8 or Text12; with Flag4 the language takes the alternate source instead: the page bases
// Text21, Text29 or Text33 and the full document addresses Text23, Text30 or Text34. Only plain https
// addresses are taken (a refused one is logged and left empty); with no language a debug line and every
// address empty, the alternate source off. The row's name becomes sources.rowName (empty without a row); the
// other members of sources are kept.
void takeLanguageNoticeAddresses(const Table01Data* row, NoticeSources& sources);
// The current language's notice addresses into the manager's sources, unless they were fixed from outside
// (NoticeSources::fixedAddresses).
void refreshLanguageNoticeSources(DownloadManager& manager);

} // namespace ql
