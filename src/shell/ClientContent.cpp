#include "shell/ClientContent.h"

#include <cstdio>
#include <cstdlib>

#include "app/LoadingMode.h"
#include "app/SoundManager.h"
#include "assets/AssetType.h"
#include "assets/TextureLoader.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/LanguageSelection.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/StartupChecks.h"
#include "data/StartupLoads.h"
#include "data/StartupPreloads.h"
#include "data/VersionFile.h"
#include "files/FileOperations.h"
#include "files/StandardDirectories.h"
#include "files/StandardMounts.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelFileOpener.h"
#include "models/ModelPayload.h"
#include "shell/CrashReportBridge.h"
#include "text/FontFileResource.h"
#include "text/FontManager.h"
#include "text/StartupFontSetup.h"
#include "ui/ClipFile.h"
#include "ui/LoadingScreen.h"
#include "ui/TextureResources.h"

namespace ql {

ClientContent loadClientContent(const std::string& dir) {
    ClientContent result;
    const String folder(dir.c_str());
    if (!hasDataSet(folder)) {
        std::fprintf(stderr, "client: no game data in %s\n", dir.c_str());
        reportCrashEventA(String("no game data in the content folder"));
        return result;
    }
    registerAllDataClasses();
    // A downloaded copy in the documents folder counts only once the content update has written its
    // manifest there: files of an update that stopped half-way are not read in place of the bundle's.
    setRequireDocumentsManifest(true);
    if (char* root = ::realpath(dir.c_str(), nullptr)) {
        mountStandardFolders(*VirtualFileSystem::instance(), root);
        std::free(root);
    }
    // What an earlier run left in our temporary folder (shared pictures, half-written files) is not read
    // again: the folder starts empty on every start, before anything of this run writes there.
    clearTemporaryDirectory();
    // The asset kinds, their factories and importers: once, with the folders mounted, before the game starts.
    registerBuiltInAssetKinds();
    // The device check of the game's start (table 9's patterns and memory floor) before the tables load.
    runDeviceCheck(LoadingMode::deviceCheck());
    // A downloaded data set older than the application's own is merged or discarded before anything of it
    // is read.
    refreshVersionFile();
    // Before the tables: the version file, the font list and the start-up language file, and the fonts of
    // the stored or device language (the text system's side makes them real fonts over FreeType).
    static StartupFontSetup startupFonts;
    registerFontFileKind(); // the language's font files load through the registry
    if (getStartupFonts() == nullptr) {
        setStartupFonts(&startupFonts);
    }
    // The font registry the start-up fonts are registered in: without it the data set's fonts are not
    // loaded and every text field that takes the first font draws nothing.
    if (FontManager::get() == nullptr) {
        FontManager::create();
    }
    beginStartupLoads(0, 0);
    const DataSetSummary summary = loadDataSet(folder, ResourceLoader::defaultWorkerCount());
    if (!summary.ready || summary.failedFiles != 0) {
        std::fprintf(stderr, "client: the game data in %s does not load (%d files failed)\n", dir.c_str(),
                     summary.failedFiles);
        reportCrashEventB(String::format("the game data does not load (%d files failed)", summary.failedFiles));
        return result;
    }
    result.files = summary.files.size();
    result.loadMilliseconds = summary.loadMilliseconds;
    // With the tables built the language is chosen and its texts loaded: the game's first lookups (its
    // popups' titles, the loading screen's notices) come right after.
    selectLanguageRow();
    // The main clip file: the loading screen shows from it while the game connects. Texture files, layered
    // and recoloured images and data files load through the registry too.
    registerClipFileKind();
    registerTextureResourceKinds();
    // Texture pairs list their textures under their names while they are loaded.
    static LoadedTextureRegistry loadedTextures;
    installLoadedTextureRegistry(&loadedTextures);
    installTextureLoaderHook();
    registerSoundFileKind();
    installBinaryModelFileKind(); // the battle's 3-D character models
    installDefaultModelFileOpener(); // the model importer reads every model file through it
    // The game's three button sounds come from their table-4 rows; the start-up preload batch then loads
    // their sound files with the fixed start-up files and the configured path (the loading screen's clip
    // file), so that the first screen and its buttons find them in memory.
    selectButtonSoundRows();
    setStartupPreloadPath(String(loading_screen::kClipFile));
    result.preloads = runStartupPreloads();
    // The preload batch has loaded the main clip file; a content folder without it, or a file that does not
    // load, stops the start.
    const ResourceEntry* mainClip = ResourceRegistry::instance().loadedEntry(loading_screen::kClipFile);
    if ((mainClip == nullptr || mainClip->hasFailed()) && !loadResourceFileNow(loading_screen::kClipFile)) {
        return result;
    }
    result.loaded = true;
    return result;
}

} // namespace ql
