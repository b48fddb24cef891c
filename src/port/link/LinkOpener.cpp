/*
 * Checks a link's scheme and bytes, then starts a separate program with it and returns at once.
 * open relies on accepts for every link, and a detached thread collects the program's exit status.
 */
#include "port/link/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace ql {

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kOwnScheme = "qlgame://";

// A variable that is set but empty counts as unset.
std::string defaultProgram() {
    const char* named = std::getenv("QL_LINK_OPENER");
    return named != nullptr && *named != '\0' ? std::string(named) : std::string("xdg-open");
}

} // namespace

LinkOpener::LinkOpener() : program_(defaultProgram()) {}

bool LinkOpener::accepts(std::string_view url) {
    const bool scheme = (url.size() > kHttps.size() && url.substr(0, kHttps.size()) == kHttps) ||
                        (url.size() > kOwnScheme.size() && url.substr(0, kOwnScheme.size()) == kOwnScheme);
    if (!scheme) {
        return false;
    }
    for (const char c : url) {
        // Bytes from 0x80 up would be negative in a signed char and fail the test below; unsigned,
        // they pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool LinkOpener::open(std::string_view url) const {
    if (!accepts(url) || program_.empty()) {
        return false;
    }
    // A string_view need not end in a zero byte, which argv requires, so the link is copied.
    std::string link(url);
    char* argv[] = {const_cast<char*>(program_.c_str()), link.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The opener may stay until the page is shown; its exit status is collected without holding the game.
    std::thread([pid] {
        int status = 0;
        // Without this wait the ended program would remain as a zombie; a wait interrupted by a
        // signal is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace ql
