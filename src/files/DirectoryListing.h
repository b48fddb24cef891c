#pragma once

#include <string>
#include <vector>

namespace ql {

// The regular files under a real folder: its own files first, in the order the folder is read (each as
// appendPathNormalized(directory, name)), then, folder by folder in the order met, the files of each
// sub-folder whose name does not begin with '.'. Hidden files are listed, hidden folders are not; links
// and devices are skipped. An unreadable folder gives an empty list.
std::vector<std::string> listFilesRecursive(const std::string& directory);

// The kind of a folder entry: 8 (regular file), 4 (folder) or 0 (anything else). File systems that do not
// report the kind in the entry are asked with lstat, so links are never followed.
int directoryEntryKind(const std::string& directory, const char* name, unsigned char reportedType);

} // namespace ql
