#pragma once

#include <cstddef>

// The JSON reader of mount manifests (files/DirectoryMount.h): the file layer stands below the JSON
// library, so the JSON library installs this reader for it.

namespace ql {

struct MountManifest;

// Fills the manifest from the bytes of its JSON text (see parseManifest for the rules); false when the
// text is refused. Parse errors are not logged (a manifest is optional content).
bool readMountManifestText(MountManifest& manifest, const char* text, size_t length);

// Makes readMountManifestText the file layer's manifest reader.
void installMountManifestReader();

} // namespace ql
