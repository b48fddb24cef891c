#include "files/AlternativeExtensions.h"

#include "files/VirtualFileSystem.h"

namespace ql {

bool existsWithAlternativeExtension(const String& path) {
    const int characters = path.getCharacterCount();
    // A path of three characters or fewer has nothing before its extension.
    const String stem = characters > 3 ? path.substring(0, characters - 3) : String();
    const auto present = [&stem](const char* extension) { return fileExists((stem + extension).c_str()); };
    if (present(alternative_extensions::kExtensions[0])) {
        return true;
    }
    return present(alternative_extensions::kExtensions[1]) && present(alternative_extensions::kExtensions[2]);
}

} // namespace ql
