#pragma once

#include <cstdint>

#include "core/String.h"

// The version check of downloaded data (run by the application core when it checks downloaded data).
//
// The version file (startup_texts::versionFile) is a JSON resource with the data set's version text. The
// application ships its own copy; a content update may leave a downloaded copy in the documents folder.
// refreshVersionFile compares the two: a downloaded copy as new as the own one or newer stays in place;
// an older one is merged with the own document when the download layer's merge switch is on
// (files/DownloadedData.h) and discarded when the merge fails or the switch is off, so that the
// application never runs on downloaded data older than its own. A downloaded copy that cannot be read is
// discarded too. Afterwards the registry holds the copy that the restored search order sees.
//
// Main thread only (it loads and pumps resources).

namespace ql {

// The version text as a number: up to three decimal parts a.b.c separated by startup_texts::
// kVersionSeparator give a << 42 | b << 21 | c (missing parts 0, parts after the third ignored). A part is
// read as its leading decimal digits (none, or an empty part, count 0); a part beyond 21 bits is held at
// the 21-bit maximum, so that it never spills into the part before it. Never negative.
int64_t parseVersion(const String& text);

enum class VersionFileResult : int {
    Missing = 0,         // the application has no version file
    OwnOnly = 1,         // no downloaded copy
    NoOwnVersion = 2,    // the own copy has no version text: nothing compared, the path loaded again
    DownloadedKept = 3,  // the downloaded copy is as new or newer
    Merged = 4,          // an older downloaded copy was merged with the own one
    Discarded = 5,       // the downloaded copy was unreadable, older without merging, or its merge failed
};

VersionFileResult refreshVersionFile();

} // namespace ql
