#include "XvfbDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_XVFB_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QL_XVFB_LEAK_CHECKED 1
#endif

#ifdef QL_XVFB_LEAK_CHECKED
// The window tests' libraries (SDL2 loads the X11 client, D-Bus and Mesa's drivers at run time) keep
// allocations of their own until the process ends. Unloaded, their frames in the leak checker's report
// have no module name and cannot be told from ours; kept loaded to the end, they keep what they hold
// reachable, and what they leak is matched by module in tests/lsan/suppressions.txt.
extern "C" int dlclose(void*) { return 0; }
#endif

namespace ql {

namespace {

constexpr int kXvfbStartMilliseconds = 10000;

bool xvfbOnPath() {
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = list.find(':', start);
        const std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = folder;
        candidate += "/Xvfb";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

} // namespace

XvfbDisplay& XvfbDisplay::shared() {
    static XvfbDisplay display;
    return display;
}

XvfbDisplay::XvfbDisplay() {
    if (!xvfbOnPath()) {
        reason_ = "no X server: Xvfb is not installed";
        return;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        reason_ = "no X server: no pipe";
        return;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        reason_ = "no X server: fork failed";
        return;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        const std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kXvfbStartMilliseconds);
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[32];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
        if (number.size() > 16) break;
    }
    ::close(pipeFds[0]);
    const size_t end = number.find('\n');
    if (end == std::string::npos || end == 0 || number.find_first_not_of("0123456789") != end) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        reason_ = "no X server: Xvfb did not start within ten seconds";
        return;
    }
    pid_ = child;
    char name[24];
    std::snprintf(name, sizeof(name), ":%d", std::atoi(number.c_str()));
    display_ = name;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace ql
