#include "shell/NetworkWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace ql {
namespace {

TEST(NetworkWatcher, AddressesAreNumericAndTheLoopbackIsReachable) {
    EXPECT_TRUE(NetworkWatcher::isReachable(String(), String("127.0.0.1")));
    EXPECT_TRUE(NetworkWatcher::isReachable(String("127.0.0.1"), String("127.0.0.1")));
    for (const char* bad : {"", "localhost", "127.0.0.1:80", "300.1.1.1"}) {
        EXPECT_FALSE(NetworkWatcher::isReachable(String(), String(bad))) << bad;
        NetworkWatcher watcher;
        EXPECT_FALSE(watcher.start(String(), String(bad))) << bad;
        EXPECT_FALSE(watcher.isRunning());
    }
    // A local address of the other family cannot reach the remote.
    EXPECT_FALSE(NetworkWatcher::isReachable(String("::1"), String("127.0.0.1")));
    NetworkWatcher watcher;
    ASSERT_TRUE(watcher.start(String(), String("127.0.0.1")));
    EXPECT_TRUE(watcher.start(String(), String("10.0.0.1"))); // running: nothing changes
    EXPECT_TRUE(watcher.isRunning());
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_EQ(watcher.poll(), 0);
}

// Sets the loopback interface of the current network namespace up.
bool loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request = {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

// In a network namespace of its own (only a loopback that is down), the watcher hears the loopback come
// up and reports the address reachable. Nothing outside the child process is touched.
TEST(NetworkWatcher, AnInterfaceComingUpIsReportedAsReachable) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0) {
            ::_exit(77);
        }
        if (NetworkWatcher::isReachable(String(), String("127.0.0.1"))) {
            ::_exit(10); // the new namespace's loopback starts down
        }
        NetworkWatcher watcher;
        uint32_t heard = 0xFFFFFFFFu;
        watcher.setListener([&heard](uint32_t flags) { heard = flags; });
        if (!watcher.start(String(), String("127.0.0.1"))) {
            ::_exit(11);
        }
        if (watcher.poll() != 0 || watcher.reports() != 0) {
            ::_exit(12); // the state at start is not reported
        }
        if (!loopbackUp()) {
            ::_exit(13);
        }
        for (int i = 0; i < 200 && watcher.reports() == 0; ++i) {
            watcher.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (watcher.reports() != 1 || heard != NetworkWatcher::kReachable) {
            ::_exit(14);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no network namespace may be made here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace ql
