#pragma once

#include <cstddef>
#include <memory>

// The JSON reader of content manifests (files/ContentManifest.h): the file layer stands below the JSON
// library, so the JSON library installs this reader for it.

namespace ql {

class ContentManifest;

// Reads a content manifest from the bytes of its JSON text (see ContentManifest::parse for the rules);
// null, with the reason reported (naming `origin`), when the text is refused.
std::shared_ptr<const ContentManifest> readContentManifestText(const char* bytes, size_t length, const char* origin);

// Makes readContentManifestText the file layer's content manifest reader.
void installContentManifestReader();

} // namespace ql
