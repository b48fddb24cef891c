/*
 * Turns the kernel's routing notices into a yes or no about one remote address. start checks the
 * addresses and subscribes a netlink socket; poll drains that socket and, only if something
 * arrived, asks isReachable and calls the listener when the answer differs from the last one. The
 * notices are merely a trigger, since nothing but their message type is looked at. The descriptor
 * fd_ doubles as the running flag, negative meaning stopped.
 */
#include "shell/NetworkWatcher.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/Log.h"

namespace ql {

namespace {

// A numeric address with the discard port (a route lookup needs a port; nothing is sent).
bool toAddress(const String& text, sockaddr_storage& out, socklen_t& length) {
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(9);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(9);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

} // namespace

// Inside a destructor the virtual call reaches this class's stop, not an override in a derived
// class.
NetworkWatcher::~NetworkWatcher() { stop(); }

bool NetworkWatcher::start(const String& localAddress, const String& remoteAddress) {
    if (fd_ >= 0) {
        debugLog(String::format("network watcher: already watching %s", remote_.c_str()).c_str());
        return true;
    }
    // The probe is thrown away: parsing here only rejects bad text early, and each evaluation
    // parses the stored strings again.
    sockaddr_storage probe;
    socklen_t length = 0;
    if (!toAddress(remoteAddress, probe, length) ||
        (localAddress.length() > 0 && !toAddress(localAddress, probe, length))) {
        return false;
    }
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        return false;
    }
    sockaddr_nl address = {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    local_ = localAddress;
    remote_ = remoteAddress;
    // -1 equals neither 0 nor 1, so the first evaluation after a restart counts as a change even
    // if the answer is the one given before stop.
    lastReachable_ = -1;
    return true;
}

void NetworkWatcher::stop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int NetworkWatcher::poll() {
    if (fd_ < 0) {
        return 0;
    }
    int notices = 0;
    alignas(nlmsghdr) char buffer[8192];
    for (int reads = 0; reads < 64; ++reads) { // bounded: a flood of notices is finished next frame
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) {
                // The retry uses up one of the 64 passes, so repeated interruptions cannot hold up
                // the frame.
                continue;
            }
            if (errno == ENOBUFS) {
                ++notices; // notices were lost: evaluate anyway
                continue;
            }
            break; // EAGAIN: nothing more
        }
        if (got == 0) {
            break;
        }
        int length = static_cast<int>(got);
        // One read can carry several messages; NLMSG_NEXT takes each one's aligned size off
        // length, and NLMSG_OK ends the walk when no whole message remains.
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, static_cast<unsigned>(length));
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type != NLMSG_DONE && header->nlmsg_type != NLMSG_NOOP) {
                ++notices;
            }
        }
    }
    if (notices == 0) {
        return 0;
    }
    const int reachable = isReachable(local_, remote_) ? 1 : 0;
    debugLog(String::format("network watcher: %d notices, %s %s", notices, remote_.c_str(),
                            reachable != 0 ? "reachable" : "not reachable")
                 .c_str());
    // A burst gives at most one call: if the route vanishes and returns between two polls, 1 meets
    // 1 and the listener hears nothing, though the notices are still counted in the result.
    if (reachable != lastReachable_) {
        lastReachable_ = reachable;
        ++reports_;
        if (listener_) {
            listener_(reachable != 0 ? kReachable : 0u);
        }
    }
    return notices;
}

bool NetworkWatcher::isReachable(const String& localAddress, const String& remoteAddress) {
    sockaddr_storage remote;
    socklen_t remoteLength = 0;
    if (!toAddress(remoteAddress, remote, remoteLength)) {
        return false;
    }
    const int fd = ::socket(remote.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    if (localAddress.length() > 0) {
        sockaddr_storage local;
        socklen_t localLength = 0;
        ok = toAddress(localAddress, local, localLength) && local.ss_family == remote.ss_family;
        if (ok) {
            // Port 0 lets the kernel choose a free one; keeping the 9 from toAddress would ask for
            // a fixed, privileged port.
            reinterpret_cast<sockaddr_in*>(&local)->sin_port = 0; // same offset for both families
            ok = ::bind(fd, reinterpret_cast<sockaddr*>(&local), localLength) == 0;
        }
    }
    // Connecting a datagram socket only looks the route up.
    ok = ok && ::connect(fd, reinterpret_cast<sockaddr*>(&remote), remoteLength) == 0;
    ::close(fd);
    return ok;
}

} // namespace ql
