/*
 * Locates files in the checkout and gives tests scratch space, with whole files written and read
 * as raw bytes.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ql::test {

std::string sourceDir() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("QL_SOURCE_DIR"); env && *env) return env;
    return QL_CHECKOUT_DIR; // the checkout this program was built from, wherever it is started
}

std::string sourcePath(const std::string& relative) { return sourceDir() + "/" + relative; }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ql-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern must be writable and afterwards holds the
    // real folder name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened reads as an empty string.
    ss << in.rdbuf();
    return ss.str();
}

} // namespace ql::test
