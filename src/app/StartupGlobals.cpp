/*
 * Keeps the process-wide start objects in one Globals, built on first use, and hands out raw
 * pointers to them. The set and create functions fill the slots, the getters give null for an
 * empty slot, and destroyStartupGlobals empties them again except for the platform settings, which
 * have a destroy call of their own. A call that replaces or resets an object ends the old one's
 * life, so a pointer from a getter must not be kept across it.
 */
#include "app/StartupGlobals.h"

#include <memory>

namespace ql {

namespace {

struct Globals {
    std::unique_ptr<DataLayerTexts> dataTexts;
    std::unique_ptr<StartMarker> marker;
    std::unique_ptr<String> emptyText;
    std::unique_ptr<int32_t> selection;
    std::unique_ptr<StartFlags> flags;
    std::unique_ptr<ScreenStringMaps> stringMaps;
    std::unique_ptr<ScreenListObject> screenList;
    std::unique_ptr<DisplayLayerTexts> displayTexts;
    std::unique_ptr<PlatformSettings> platformSettings;
    bool accountBridgeStarted = false;
    // The two counters live outside the objects they number and no destroy function resets them,
    // so an object made after a restart gets the next number: 1 for the first, 2 for the second.
    int screenListGeneration = 0;
    int platformSettingsGeneration = 0;
};

Globals& globals() {
    static Globals g;
    return g;
}

// Makes the flags object on demand, so the data and file steps share one object and may run in
// either order. getStartFlags stays null until one of them has run.
StartFlags& flags() {
    Globals& g = globals();
    if (!g.flags) {
        g.flags = std::make_unique<StartFlags>();
    }
    return *g.flags;
}

} // namespace

DataLayerTexts* getDataLayerTexts() { return globals().dataTexts.get(); }
StartMarker* getStartMarker() { return globals().marker.get(); }
String* getEmptyTextHolder() { return globals().emptyText.get(); }
int32_t* getSelectionValue() { return globals().selection.get(); }
StartFlags* getStartFlags() { return globals().flags.get(); }
ScreenStringMaps* getScreenStringMaps() { return globals().stringMaps.get(); }
ScreenListObject* getScreenListObject() { return globals().screenList.get(); }
DisplayLayerTexts* getDisplayLayerTexts() { return globals().displayTexts.get(); }
PlatformSettings* getPlatformSettings() { return globals().platformSettings.get(); }
bool isAccountBridgeStarted() { return globals().accountBridgeStarted; }

void setDataLayerTexts() {
    globals().dataTexts = std::make_unique<DataLayerTexts>(
        DataLayerTexts{String(startup_globals::kDataClientText), String(startup_globals::kDataEnvironmentText)});
}

void createStartMarker() { globals().marker = std::make_unique<StartMarker>(); }

void createEmptyTextHolder() { globals().emptyText = std::make_unique<String>(); }

void createSelectionValue() { globals().selection = std::make_unique<int32_t>(startup_globals::kNoSelection); }

void setDataStartFlags() {
    flags().dataTablesEnabled = true;
    flags().dataRowsEnabled = true;
}

void setFileStartFlags() {
    flags().fileCachesEnabled = true;
    flags().fileMountsEnabled = true;
}

void createScreenStringMaps() { globals().stringMaps = std::make_unique<ScreenStringMaps>(); }

void createScreenListObject() {
    Globals& g = globals();
    // Deletes the old object before the new one is made; the assignment alone would have both
    // alive for a moment.
    g.screenList.reset();
    g.screenList = std::make_unique<ScreenListObject>();
    g.screenList->generation = ++g.screenListGeneration;
}

void setAccountBridgeStarted(bool started) { globals().accountBridgeStarted = started; }

void setDisplayLayerTexts() {
    globals().displayTexts = std::make_unique<DisplayLayerTexts>(DisplayLayerTexts{
        String(startup_globals::kDisplayFontText), String(startup_globals::kDisplayWidgetsText)});
}

void createPlatformSettings() {
    Globals& g = globals();
    g.platformSettings.reset();
    g.platformSettings = std::make_unique<PlatformSettings>();
    g.platformSettings->generation = ++g.platformSettingsGeneration;
}

void destroyPlatformSettings() { globals().platformSettings.reset(); }

// The platform settings and the generation counters stay as they are. A second call in a row
// changes nothing, since resetting an empty unique_ptr has no effect.
void destroyStartupGlobals() {
    Globals& g = globals();
    g.dataTexts.reset();
    g.marker.reset();
    g.emptyText.reset();
    g.selection.reset();
    g.flags.reset();
    g.stringMaps.reset();
    g.screenList.reset();
    g.displayTexts.reset();
    g.accountBridgeStarted = false;
}

} // namespace ql
