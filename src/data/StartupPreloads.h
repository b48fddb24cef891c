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

} // namespace ql
