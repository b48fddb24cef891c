#pragma once

#include <string>

namespace ql::test {

// Root of the checkout (from QL_SOURCE_DIR, which CTest sets; else the one the program was built from).
std::string sourceDir();

// Path of a file below the checkout root, e.g. sourcePath("content/README.md").
std::string sourcePath(const std::string& relative);

// A fresh folder under the system's temporary area, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whole-file helpers for fixtures.
bool writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

} // namespace ql::test
