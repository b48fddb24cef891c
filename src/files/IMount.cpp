#include "files/IMount.h"

#include "files/Paths.h"

namespace ql {

std::string IMount::realPath(const std::string& path) const { return appendPath(mountPoint_, path); }

std::string IMount::mountRelativePath(const std::string& path) const {
    return relativePath(normalizedPath(path), mountPoint_);
}

} // namespace ql
