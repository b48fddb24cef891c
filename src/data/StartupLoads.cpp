#include "data/StartupLoads.h"

#include <string>

#include "data/DataTablesTexts.h"
#include "data/LanguageSelection.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceStartupTexts.h"
#include "files/VirtualFileSystem.h"

namespace ql {

const char* const kStartupLoadFiles[3] = {
    startup_texts::versionFile,
    data_texts::kDataFileNames[9],
    language_texts::kStartupLanguageFile,
};

namespace {
StartupLoadState& startupLoadsRecord() {
    static StartupLoadState record;
    return record;
}
} // namespace

const StartupLoadState& lastStartupLoads() { return startupLoadsRecord(); }

StartupLoadState beginStartupLoads(int screenWidth, int screenHeight) {
    StartupLoadState state;
    // Downloaded copies of files are found before the application's own from here on.
    setUseDownloadedContent(true);
    ResourceRegistry& registry = ResourceRegistry::instance();
    for (const char* file : kStartupLoadFiles) {
        // A data set without one of them goes on without it (the fonts then use their defaults); the
        // failed load is reported with the file's path.
        loadResourceFileNow(file);
        if (registry.getPayload(file) != nullptr) {
            ++state.filesLoaded;
        }
    }
    setupStartupFonts(screenWidth, screenHeight);
    state.finishedLoadsWaiting = ResourceLoader::instance().hasFinished();
    startupLoadsRecord() = state;
    return state;
}

} // namespace ql
