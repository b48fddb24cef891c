#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/String.h"

// The small process-wide objects the game's start makes (GameInstance::start) and its end deletes: the
// data layer's two start texts and its selection value, the one-byte start marker, the empty-text holder,
// the start flags of the data and file layers, the screens' two string maps and their list object, the
// account bridge's started flag, the display layer's two start texts and the platform settings object.
// Each getter answers null (false
// for the flag) while its object does not exist. A restart makes the screens' list object again. Main
// thread only.

namespace ql {

namespace startup_globals {
// The data layer's two texts: the client's name and the environment it runs in (production builds only).
inline constexpr const char* kDataClientText = "ql-client";
inline constexpr const char* kDataEnvironmentText = "production";
// The display layer's two texts: the default font file and the clip file of the loading screen.
inline constexpr const char* kDisplayFontText = "fonts/debug.fnt";
inline constexpr const char* kDisplayWidgetsText = "clips/loading.clip";
// The selection value the data layer and the screens read: nothing selected.
inline constexpr int32_t kNoSelection = -1;
} // namespace startup_globals

struct DataLayerTexts {
    String client;
    String environment;
};
// The one-byte marker that the game has made its start objects.
struct StartMarker {
    uint8_t value = 1;
};
// The start flags: two of the data layer (step 12 of the start), two of the file layer (step 13).
struct StartFlags {
    bool dataTablesEnabled = false;
    bool dataRowsEnabled = false;
    bool fileCachesEnabled = false;
    bool fileMountsEnabled = false;
};
// The screens' two string maps (empty at start).
struct ScreenStringMaps {
    std::map<String, String> first;
    std::map<String, String> second;
};
// The screens' global list object: names of the entries the screens put in it, in order.
struct ScreenListObject {
    std::vector<String> entries;
    // Raised each time the object is made (so that a restart's new object can be told from the old one).
    int generation = 0;
};
struct DisplayLayerTexts {
    String font;
    String widgets;
};
// The platform's settings object: made by the start after the notice downloads' manager, made again by
// every restart and deleted by the game's end. The platform keeps its own settings in it; the game holds
// nothing of its own there.
struct PlatformSettings {
    // Raised each time the object is made (a restart's new object is told from the old one by it).
    int generation = 0;
};

DataLayerTexts* getDataLayerTexts();
StartMarker* getStartMarker();
String* getEmptyTextHolder();
int32_t* getSelectionValue();
StartFlags* getStartFlags();
ScreenStringMaps* getScreenStringMaps();
ScreenListObject* getScreenListObject();
DisplayLayerTexts* getDisplayLayerTexts();
PlatformSettings* getPlatformSettings();
bool isAccountBridgeStarted();

// The start's steps, in the order GameInstance::start runs them.
void setDataLayerTexts();          // the two fixed data-layer texts
void createStartMarker();
void createEmptyTextHolder();
void createSelectionValue();       // -1
void setDataStartFlags();          // the data layer's two
void setFileStartFlags();          // the file layer's two
void createScreenStringMaps();
void createScreenListObject();     // a new object (the old one, if any, deleted first)
void setAccountBridgeStarted(bool started);
void setDisplayLayerTexts();       // the two fixed display-layer texts
void createPlatformSettings();     // a new object (the old one, if any, deleted first)
void destroyPlatformSettings();
// The end of the game: every object above but the platform settings deleted (the end deletes those
// among its last steps), the flags and texts cleared.
void destroyStartupGlobals();

} // namespace ql
