#pragma once

#include <string>

namespace ql {

class VirtualFileSystem;

// The start-up mounts of the file system over the standard folders: the bundle's data folder (`bundleRoot`)
// as the primary mount, the documents folder as the secondary one (asked first, so downloaded content
// stands over the bundle's), and the caches folder, the secondary documents folder and the temporary folder as
// named folders under their keys (filetexts::kCachesKey, kSecondaryDocumentsKey, kTemporaryKey), reached by
// archive paths such as "caches:/name". A folder that cannot be found is not mounted. The caches folder is
// marked as not to be backed up. The documents folder is also registered as the directory of the
// downloaded theme files (DirectoryRegistry::kThemeFiles). Main thread, before anything is loaded.
void mountStandardFolders(VirtualFileSystem& files, const std::string& bundleRoot);

} // namespace ql
