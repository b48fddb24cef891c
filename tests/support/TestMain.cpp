// The main of every test program. Each process keeps its stored values, documents and caches in a home
// folder of its own, made fresh here and removed at the end: test programs running side by side (ctest -j,
// the shards of one program) never read what another one wrote, a test never starts from what an earlier
// run left, and nothing lands in the home of whoever runs the tests. Mesa's shader cache stays where it
// was: compiling the same shaders again in every process would only cost time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Where Mesa keeps its shader cache for the caller's own home, unless the caller chose a place.
void keepShaderCache() {
    if (!environmentValue("MESA_SHADER_CACHE_DIR").empty()) {
        return;
    }
    std::string cache = environmentValue("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        const std::string home = environmentValue("HOME");
        if (home.empty() || home[0] != '/') {
            return;
        }
        cache = home + "/.cache";
    }
    ::setenv("MESA_SHADER_CACHE_DIR", (cache + "/mesa_shader_cache").c_str(), 1);
}

// A fresh home folder for this process; empty when none could be made (the tests then run in the
// caller's home, as they would without this main).
std::string makeOwnHome() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::string();
    }
    std::string pattern = (base / "ql-test-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::string();
    }
    ::setenv("HOME", pattern.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (pattern + "/.local/state").c_str(), 1);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    keepShaderCache();
    const std::string home = makeOwnHome();
    if (home.empty()) {
        std::cerr << "test main: no home folder of its own could be made; the tests use the caller's\n";
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!home.empty()) {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
    return result;
}
