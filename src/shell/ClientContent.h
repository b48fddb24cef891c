#pragma once
#include <string>

#include "data/StartupPreloads.h"

namespace ql {

// What the client loads before it starts the game, in this order: the data set of the content folder
// (which becomes the virtual file system's primary mount), the texts of the chosen language, the file
// kinds of clip files, textures and sounds, the three global button sound rows and the start-up preload
// batch (their sound files, the fixed start-up files and the main clip file the loading screen shows from). A
// benchmark or tool that shows the home the way the client does loads the same.
struct ClientContent {
    bool loaded = false;
    size_t files = 0;
    double loadMilliseconds = 0.0;
    StartupPreloadRun preloads; // the start-up preload batch (run once the tables and file kinds are there)
};

// False, with a line on stderr and a crash-report event, when the folder holds no data set or it does not
// load; false too when the main clip file does not load.
ClientContent loadClientContent(const std::string& dir);

} // namespace ql
