#pragma once

// The first step of the client's loading: what must be there before the data tables load.
//
// beginStartupLoads turns the downloaded-content search on, loads the version file (when the data set
// has one), the data file of table 9 (the font list and the start-up settings) and the start-up language
// file now, and sets up the start-up fonts from them (setupStartupFonts). The data tables load right after
// (loadDataSet); the language is chosen once they are built (selectLanguageRow / initLanguage).
//
// Main thread only (it loads and pumps resources).

namespace ql {

struct StartupLoadState {
    int filesLoaded = 0;               // of the three start-up files, those that loaded (a missing one is reported)
    bool finishedLoadsWaiting = false; // whether the resource loader still had finished loads to complete
};

// The start-up files in load order: the version file, the data file of table 9, the start-up language file.
extern const char* const kStartupLoadFiles[3];

StartupLoadState beginStartupLoads(int screenWidth, int screenHeight);
// What the last beginStartupLoads of the process recorded (all zero before the first).
const StartupLoadState& lastStartupLoads();

} // namespace ql
