#pragma once

#include "core/String.h"

// Whether an image is present under one of the forms it may be shipped in: its name with the last three
// characters (the extension) replaced. Read through the virtual file system; main thread, like it.

namespace ql {

namespace alternative_extensions {
// The first form alone is enough; otherwise the second and the third must both be there.
inline constexpr const char* const kExtensions[3] = {"png", "ktx", "pvr"};
} // namespace alternative_extensions

// p = the path less its last three characters: p + "png" exists, or both p + "ktx" and p + "pvr" do.
bool existsWithAlternativeExtension(const String& path);

} // namespace ql
