#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "core/String.h"

// The process-wide registry of directories by int id: where files of one kind live (id 1: the downloaded
// theme files). A file of a kind is named by its directory joined with its name.
//
// Names come from the server and from data rows, so a name never leaves its directory: a name with a
// ".." part, a backslash, a colon or a control character gives no path (reported). Main thread only.

namespace ql {

class DirectoryRegistry {
public:
    static constexpr int32_t kThemeFiles = 1;
    static constexpr char kSeparator = '/';

    static DirectoryRegistry& instance();

    // Registers (or replaces) the directory of the id; an empty directory joins nothing to names.
    void setDirectory(int32_t id, const String& directory);
    // Forgets the id.
    void removeDirectory(int32_t id);
    bool isRegistered(int32_t id) const { return directories_.count(id) != 0; }

    // The directory of `id` joined with `name` by the separator (none is added when the directory ends
    // with it or the name begins with it; the name alone when the directory is empty). An id without a
    // directory, and a name that would leave it, are reported and give an empty String.
    String filePath(int32_t id, const String& name) const;
    // filePath when the name is not empty and the directory holds the file (the presence test), else an
    // empty String.
    String pathIfPresent(int32_t id, const String& name) const;

    // How "the directory holds the file" is answered (by default: the virtual file system has the path).
    using PresenceTest = std::function<bool(const String& path)>;
    void setPresenceTest(PresenceTest test) { presence_ = std::move(test); }

private:
    std::map<int32_t, String> directories_;
    PresenceTest presence_;
};

} // namespace ql
