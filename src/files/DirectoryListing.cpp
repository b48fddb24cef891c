#include "files/DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include "files/Paths.h"

namespace ql {

int directoryEntryKind(const std::string& directory, const char* name, unsigned char reportedType) {
    if (reportedType == DT_REG) {
        return 8;
    }
    if (reportedType == DT_DIR) {
        return 4;
    }
    if (reportedType != DT_UNKNOWN) {
        return 0;
    }
    struct stat status {};
    if (::lstat(appendPath(directory, name).c_str(), &status) != 0) {
        return 0;
    }
    return S_ISREG(status.st_mode) ? 8 : S_ISDIR(status.st_mode) ? 4 : 0;
}

namespace {

void listInto(const std::string& directory, std::vector<std::string>& out) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> subdirectories;
    while (struct dirent* entry = ::readdir(dir)) {
        int kind = directoryEntryKind(directory, entry->d_name, entry->d_type);
        if (kind == 8) {
            out.push_back(appendPathNormalized(directory, entry->d_name));
        } else if (kind == 4 && entry->d_name[0] != '.') {
            subdirectories.push_back(appendPath(directory, entry->d_name));
        }
    }
    ::closedir(dir);
    for (const std::string& sub : subdirectories) {
        listInto(sub, out);
    }
}

} // namespace

std::vector<std::string> listFilesRecursive(const std::string& directory) {
    std::vector<std::string> out;
    listInto(directory, out);
    return out;
}

} // namespace ql
