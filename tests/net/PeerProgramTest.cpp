#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "net/ServerConnection.h"
#include "net/SessionMessages.h"

extern char** environ;

namespace ql {
namespace {

// The ql-peer program as a child process: its first output line names its port.
struct PeerProcess {
    pid_t pid = -1;
    FILE* output = nullptr;

    bool start(const char* scenario, const char* seconds) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const char* argv[] = {QL_PEER_PROGRAM, "--port", "0", "--scenario", scenario, "--seconds", seconds, nullptr};
        const int spawned = ::posix_spawn(&pid, QL_PEER_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (spawned != 0) {
            ::close(pipeEnds[0]);
            pid = -1;
            return false;
        }
        output = ::fdopen(pipeEnds[0], "r");
        return output != nullptr;
    }

    int readPort() const {
        int port = -1;
        return std::fscanf(output, "port %d", &port) == 1 ? port : -1;
    }

    // Waits for the child to end by itself; false (and the child is killed) when it outlives the bound.
    bool waitForExit(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    ~PeerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output != nullptr) {
            std::fclose(output);
        }
    }
};

TEST(PeerProgramTest, ServesAHandshakeAndStopsByItself) {
    PeerProcess peer;
    ASSERT_TRUE(peer.start("session", "2"));
    const int port = peer.readPort();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    ConnectionSettings settings;
    settings.port = port;
    ASSERT_TRUE(connection.connect(settings, std::make_unique<Message10100>(), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("token")}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!connection.isConnected() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(connection.isConnected()) << connection.disconnectReason().c_str();
    EXPECT_TRUE(peer.waitForExit(5000));
}

TEST(PeerProgramTest, APeerKilledMidFrameGivesACleanDisconnect) {
    PeerProcess peer;
    ASSERT_TRUE(peer.start("stall-mid-frame", "10"));
    const int port = peer.readPort();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    ConnectionSettings settings;
    settings.port = port;
    ASSERT_TRUE(connection.connect(settings, std::make_unique<Message10100>(), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("token")}));
    auto waitFor = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return connection.isConnected(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the half frame arrives
    ::kill(peer.pid, SIGKILL);
    ASSERT_TRUE(waitFor([&] { return connection.state() == ServerConnection::kIdle; }));
    EXPECT_STREQ(connection.disconnectReason().c_str(), "peer closed the connection mid-frame");
}

TEST(PeerProgramTest, RefusesBadArguments) {
    PeerProcess peer;
    ASSERT_TRUE(peer.start("no-such-scenario", "1"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    bool ended = false;
    while (!(ended = ::waitpid(peer.pid, &status, WNOHANG) == peer.pid) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ended);
    peer.pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
} // namespace ql
