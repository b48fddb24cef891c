/*
 * Checks the lookup of a socket's interface name and the building of sorted interface records. The
 * socket tests bind a datagram socket to a loopback address and expect the name "lo", so they rely
 * on the running system. The list tests instead link ifaddrs entries by hand and pass the head to
 * collectNetworkInterfaces, which makes their results the same on any machine. The name override
 * lasts beyond the call that sets it, so the test using it clears it again.
 */
#include "core/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace ql {
namespace {

// A socket closed at the end of the test.
class ScopedSocket {
public:
    // A failed socket() leaves -1 here, so a test checks fd() before relying on it, and the
    // destructor then has nothing to close.
    explicit ScopedSocket(int family) : fd_(socket(family, SOCK_DGRAM, 0)) {}
    ~ScopedSocket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

TEST(NetworkInterfacesTest, SocketBoundToLoopbackRunsThroughTheLoopbackInterface) {
    ScopedSocket s(AF_INET);
    ASSERT_GE(s.fd(), 0);
    // The port stays zero, which lets the system pick a free one, so the bind does not collide
    // with other programs.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const int fd = s.fd();
    EXPECT_EQ(getSocketInterfaceName(&fd), String("lo"));
}

TEST(NetworkInterfacesTest, Ipv6LoopbackUsesTheSystemFamilyConstant) {
    ScopedSocket s(AF_INET6);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    // A host without IPv6 may fail at either step, when the socket is made or when it is bound;
    // both skip the test.
    if (s.fd() < 0 || bind(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    const int fd = s.fd();
    EXPECT_EQ(getSocketInterfaceName(&fd), String("lo"));
}

TEST(NetworkInterfacesTest, UnusableDescriptorsGiveTheEmptyName) {
    ScopedSocket unbound(AF_INET); // local address 0.0.0.0 belongs to no interface
    const int descriptors[] = {-1, 987654, unbound.fd()};
    for (int fd : descriptors) {
        EXPECT_TRUE(getSocketInterfaceName(&fd).isEmpty()) << fd;
    }
    EXPECT_TRUE(getSocketInterfaceName(nullptr).isEmpty());
}

TEST(NetworkInterfacesTest, OverrideAnswersInsteadOfTheSystem) {
    setSocketInterfaceNameOverride(String("wifi0"));
    // With no override this descriptor gives the empty name, so "wifi0" can only come from the
    // override, and the empty name after clearing shows that the system is asked again.
    const int fd = -1;
    EXPECT_EQ(getSocketInterfaceName(&fd), String("wifi0"));
    clearSocketInterfaceNameOverride();
    EXPECT_TRUE(getSocketInterfaceName(&fd).isEmpty());
}

// A hand-made interface list, as getifaddrs returns it, whose entries point into this fixture.
class NetworkInterfaceListTest : public ::testing::Test {
protected:
    // Size of each array below and so the most entries one test may add; the longest list here has
    // six.
    static constexpr int kMax = 8;

    // The address is written at count_ before add() moves the count on, so an entry and its
    // address share one index.
    void addV4(const char* name, const char* text) {
        sockaddr_in& a = v4_[count_];
        a.sin_family = AF_INET;
        inet_pton(AF_INET, text, &a.sin_addr);
        add(name, reinterpret_cast<sockaddr*>(&a));
    }
    void addV6(const char* name, const char* text) {
        sockaddr_in6& a = v6_[count_];
        a.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &a.sin6_addr);
        add(name, reinterpret_cast<sockaddr*>(&a));
    }
    // A link-layer entry has a family that is neither IPv4 nor IPv6: it makes its interface known
    // but adds no address to the record.
    void addLinkLayer(const char* name) {
        other_[count_].sa_family = AF_PACKET;
        add(name, &other_[count_]);
    }
    void addWithoutAddress(const char* name) { add(name, nullptr); }

    const ifaddrs* list() const { return count_ > 0 ? &entries_[0] : nullptr; }

private:
    // The entries start zeroed, so the newest one's ifa_next is null and ends the list until
    // another entry is linked behind it. The const_cast is needed because ifa_name is a plain char
    // pointer.
    void add(const char* name, sockaddr* address) {
        ifaddrs& entry = entries_[count_];
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_addr = address;
        if (count_ > 0) {
            entries_[count_ - 1].ifa_next = &entry;
        }
        ++count_;
    }

    ifaddrs entries_[kMax]{};
    sockaddr_in v4_[kMax]{};
    sockaddr_in6 v6_[kMax]{};
    sockaddr other_[kMax]{};
    int count_ = 0;
};

TEST_F(NetworkInterfaceListTest, RecordsAreOrderedByNameWithAddressesInEnumerationOrder) {
    addV6("wlan0", "fe80::1");
    addLinkLayer("wlan0");
    addV4("eth0", "192.168.1.20");
    addV4("wlan0", "10.0.0.7");
    addLinkLayer("dummy");
    addWithoutAddress("tun0");

    const std::vector<NetworkInterfaceInfo> interfaces = collectNetworkInterfaces(list());
    ASSERT_EQ(interfaces.size(), 4u);
    EXPECT_EQ(interfaces[0].name, String("dummy"));
    EXPECT_TRUE(interfaces[0].addresses.empty());
    EXPECT_EQ(interfaces[1].name, String("eth0"));
    EXPECT_EQ(interfaces[2].name, String("tun0"));
    EXPECT_TRUE(interfaces[2].addresses.empty());
    ASSERT_EQ(interfaces[3].name, String("wlan0"));
    ASSERT_EQ(interfaces[3].addresses.size(), 2u);
    EXPECT_EQ(interfaces[3].addresses[0].version, 6);
    EXPECT_EQ(interfaces[3].addresses[0].text, String("fe80::1"));
    EXPECT_EQ(interfaces[3].addresses[1].version, 4);
    EXPECT_EQ(interfaces[3].addresses[1].text, String("10.0.0.7"));

    EXPECT_EQ(networkInterfacesText(interfaces),
              String("[dummy [], eth0 [v4 192.168.1.20], tun0 [], wlan0 [v6 fe80::1, v4 10.0.0.7]]"));
}

TEST_F(NetworkInterfaceListTest, NoInterfacesGiveOnlyTheBrackets) {
    EXPECT_TRUE(collectNetworkInterfaces(list()).empty());
    EXPECT_EQ(networkInterfacesText({}), String("[]"));
}

TEST(NetworkInterfacesTest, SystemListHoldsTheLoopbackAddress) {
    const std::vector<NetworkInterfaceInfo> interfaces = listNetworkInterfaces();
    const auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                                 [](const NetworkInterfaceInfo& info) { return info.name == String("lo"); });
    ASSERT_NE(lo, interfaces.end());
    const bool hasLoopback = std::any_of(lo->addresses.begin(), lo->addresses.end(), [](const NetworkAddress& a) {
        return a.version == 4 && a.text == String("127.0.0.1");
    });
    EXPECT_TRUE(hasLoopback);
    EXPECT_TRUE(std::is_sorted(interfaces.begin(), interfaces.end(),
                               [](const NetworkInterfaceInfo& a, const NetworkInterfaceInfo& b) { return a.name < b.name; }));
    // The searched text stops before the closing bracket, since lo may list further addresses such
    // as ::1 after this one.
    EXPECT_NE(networkInterfacesText().indexOf("lo [v4 127.0.0.1"), -1);
}

} // namespace
} // namespace ql
