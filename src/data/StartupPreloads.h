#pragma once

#include "core/String.h"

// The files every start loads early: four fixed files (startup_texts::kPreloadFiles), one path the
// application configures, and the sound files of the three global button sounds. The rows of those sounds
// belong to the home screen and the popups, which set them here once the data tables are loaded.
//
// Main thread only.

namespace ql {

class ResourceLoadBatch;
class Table04Data;

// The global sound rows (table 4). A row is kept by its GlobalId and looked up when asked for, so a row
// that was unloaded is never reached; null clears the setting.
void setDefaultButtonSoundRow(const Table04Data* row);
void setPopupButtonSoundRow(const Table04Data* row);
void setButtonSoundRow(const Table04Data* row);
// The rows now, or null when unset or no longer a row of table 4.
Table04Data* getDefaultButtonSoundRow();
Table04Data* getPopupButtonSoundRow();
Table04Data* getButtonSoundRow();

// The configured preload path (empty: none, the start).
void setStartupPreloadPath(const String& path);
const String& getStartupPreloadPath();

// Adds the four fixed files, the configured path (when set) and every non-empty sound file name of the
// three global sound rows to the batch (ResourceLoadBatch::addRowTexts). The number of paths the batch
// gained.
int addStartupPreloads(ResourceLoadBatch& batch);

// What the start-up preload batch did: the paths addStartupPreloads gave, of those the ones the content
// has and the registry holds loaded afterwards, and the ones the content lacks (left out of the batch).
struct StartupPreloadRun {
    int queued = 0;
    int loaded = 0;
    int missing = 0;
};

// The start-up preload batch: the paths of addStartupPreloads that the virtual file system has are
// loaded and pumped until done (a path it lacks is left out with a debug line: a data set without a
// version file goes on without it, and a failed load would only be reported). Run once the data tables
// are loaded and the sound rows set, so that the button sounds are in memory before the first screen.
StartupPreloadRun runStartupPreloads();

} // namespace ql
