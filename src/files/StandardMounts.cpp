#include "files/StandardMounts.h"

#include "core/String.h"
#include "files/DirectoryRegistry.h"
#include "files/FileOperations.h"
#include "files/FileTexts.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

void mountStandardFolders(VirtualFileSystem& files, const std::string& bundleRoot) {
    // A fresh set-up: mounts, listeners and opened packs of an earlier one go (the named folders stay,
    // each key keeps the folder it was first given).
    files.reset();
    files.setPrimary(bundleRoot);
    // The bundle is also the root of plain relative paths (resolveVirtualPath), so that a path looked up
    // without a mount (a documents lookup that falls back to the bundle) is the bundle's file, not one
    // beside whatever folder the program was started from.
    setWritableRoot(String(bundleRoot.c_str()));
    // Downloaded content in the documents folder is asked before the bundle's (unless excludeSecondary).
    const String documents = getDocumentsDirectory();
    if (!documents.isEmpty()) {
        files.setSecondary(documents.c_str());
        // The downloaded theme files lie in the documents folder with the rest of the downloaded content.
        DirectoryRegistry::instance().setDirectory(DirectoryRegistry::kThemeFiles, documents);
    }
    const String caches = getCachesDirectory();
    if (!caches.isEmpty()) {
        excludeFromBackup(caches);
        files.addNamedDirectory(caches.c_str(), filetexts::kCachesKey);
    }
    const String secondary = getSecondaryDocumentsDirectory();
    if (!secondary.isEmpty()) {
        files.addNamedDirectory(secondary.c_str(), filetexts::kSecondaryDocumentsKey);
    }
    const String temporary = getTemporaryDirectory();
    if (!temporary.isEmpty()) {
        files.addNamedDirectory(temporary.c_str(), filetexts::kTemporaryKey);
    }
}

} // namespace ql
