#pragma once

#include <string>

namespace ql {

// Scans the meta files of an asset folder into the asset database on the worker pool, loads the assets'
// objects and prints the counts. With writeMeta, the assets without a meta file get one first. 0 when
// every meta file was read (and written), 1 otherwise.
int runScanAssets(const std::string& folder, bool writeMeta = false);

} // namespace ql
