#pragma once

#include <string>

namespace ql {

// Scans the meta files of an asset folder into the asset database on the worker pool, loads the assets'
// objects and prints the counts. 0 when every meta file was read, 1 otherwise.
int runScanAssets(const std::string& folder);

} // namespace ql
