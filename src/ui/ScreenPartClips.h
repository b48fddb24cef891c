#pragma once

#include <memory>

#include "core/String.h"

// The built-in clip files of small screen parts (tab badges, list screens, requirement boxes): registered
// on first use, and their text fields drawn with the first loaded font.

namespace ql {

class ClipFile;
class MovieClip;

// Registers `file` under `name` (once is enough; again does no harm), instantiates the export and gives
// every text field without a font the first loaded one; null (reported) for an unknown export.
std::unique_ptr<MovieClip> instantiateScreenPart(const String& name, const std::shared_ptr<ClipFile>& file,
                                                 const char* exportName);

} // namespace ql
