#pragma once

#include <memory>
#include <string>

namespace ql {
class ql3dContext;
}

// Installs the client's model viewport services: the screen size of the shell (the view's size given here
// while the shell has no window to measure), the display half that draws a viewport on the device and the loading of a row's model from the content folder (each file imported
// once, kept until releaseClientModelViewports). Main thread only.
void installClientModelViewports(std::shared_ptr<ql::ql3dContext> device, const std::string& contentDir, int viewWidth,
                                 int viewHeight);
// Drops the services and the loaded models (before the device goes).
void releaseClientModelViewports();
