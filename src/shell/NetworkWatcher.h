#pragma once

#include <cstdint>
#include <functional>

#include "core/String.h"

// Watches whether a remote address can be reached from this machine and reports the changes the kernel
// signals (links, addresses and routes coming and going, read from a routing netlink socket). It does
// not report the state at start. Reachable means the kernel has a route from the local address to the
// remote one; finding that out sends nothing over the network.
//
// Main thread: poll() reads the pending kernel notices without blocking and calls the listener there.

namespace ql {

class NetworkWatcher {
public:
    // The reachability flags the listener gets: bit 1 (value 2) set when the remote is reachable.
    static constexpr uint32_t kReachable = 0x2;
    using Listener = std::function<void(uint32_t flags)>;

    NetworkWatcher() = default;
    virtual ~NetworkWatcher(); // stops the watcher
    NetworkWatcher(const NetworkWatcher&) = delete;
    NetworkWatcher& operator=(const NetworkWatcher&) = delete;

    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Numeric IPv4 or IPv6 addresses (no names are resolved); an empty local address means any. When
    // already running: a debug line and nothing else. A bad address or a socket the kernel refuses leaves
    // the watcher stopped; false then.
    virtual bool start(const String& localAddress, const String& remoteAddress);
    virtual void stop();
    bool isRunning() const { return fd_ >= 0; }

    // Reads the kernel's pending notices; when there were any, evaluates the remote's reachability and
    // tells the listener when it changed (the first evaluation is always told). The number of notices read.
    int poll();

    // Whether the kernel has a route from local (empty: any) to remote now; false for a bad address.
    static bool isReachable(const String& localAddress, const String& remoteAddress);

    int reports() const { return reports_; }

private:
    int fd_ = -1;
    String local_;
    String remote_;
    Listener listener_;
    int lastReachable_ = -1; // -1: not evaluated yet
    int reports_ = 0;
};

} // namespace ql
