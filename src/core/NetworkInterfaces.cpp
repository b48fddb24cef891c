/*
 * Finds which network interface a socket is bound to, and lists the interfaces with their
 * addresses as text for diagnostics. Both jobs walk the linked list from getifaddrs, which has one
 * entry per address, so an interface can occur several times. The socket lookup stops at the first
 * entry with the socket's local address, while the listing merges entries by name before
 * formatting. A name override, held in one process-wide slot, takes the place of the socket lookup
 * while it is set.
 */
#include "core/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "core/Log.h"
#include "core/NetworkInterfaceTexts.h"
#include "core/StringBuilder.h"

namespace ql {

namespace texts = network_interface_texts;

namespace {

std::optional<String>& interfaceNameOverride() {
    static std::optional<String> name;
    return name;
}

// True when the interface address is the same IPv4 or IPv6 address as the socket's local address.
bool sameAddress(const sockaddr* interfaceAddress, const sockaddr_storage& local) {
    if (interfaceAddress->sa_family != local.ss_family) {
        return false;
    }
    // Only the address bytes are compared, because the socket's local address also carries its
    // port.
    if (local.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(interfaceAddress);
        const auto* b = reinterpret_cast<const sockaddr_in*>(&local);
        return std::memcmp(&a->sin_addr, &b->sin_addr, sizeof(in_addr)) == 0;
    }
    if (local.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(interfaceAddress);
        const auto* b = reinterpret_cast<const sockaddr_in6*>(&local);
        return std::memcmp(&a->sin6_addr, &b->sin6_addr, sizeof(in6_addr)) == 0;
    }
    return false;
}

} // namespace

void setSocketInterfaceNameOverride(const String& name) {
    interfaceNameOverride() = name;
}

void clearSocketInterfaceNameOverride() {
    interfaceNameOverride().reset();
}

// The override is checked first, so it answers even for a null descriptor, and an empty override
// still counts as set. Without one, each failure gives an empty name, as does a local address that
// no interface has.
String getSocketInterfaceName(const int* socketDescriptor) {
    if (interfaceNameOverride().has_value()) {
        return *interfaceNameOverride();
    }
    String result;
    if (socketDescriptor == nullptr) {
        return result;
    }
    // sockaddr_storage is large enough for either family; ss_family then tells which one
    // getsockname wrote.
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    if (getsockname(*socketDescriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return result;
    }
    if (local.ss_family != AF_INET && local.ss_family != AF_INET6) {
        return result;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return result;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address have a null ifa_addr, which must be ruled out before
        // sameAddress reads its family.
        if (entry->ifa_addr != nullptr && entry->ifa_name != nullptr && sameAddress(entry->ifa_addr, local)) {
            result = entry->ifa_name;
            break;
        }
    }
    // The loop leaves by break rather than return so that the list is freed on a match too.
    freeifaddrs(list);
    return result;
}

// Takes the list as a parameter and does not free it; that stays with the caller. A null list
// gives an empty result.
std::vector<NetworkInterfaceInfo> collectNetworkInterfaces(const ifaddrs* list) {
    std::map<std::string, NetworkInterfaceInfo> byName;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const char* name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        // Creates the record on the first entry of a name and finds it again on later ones, so lo
        // with an IPv4 and an IPv6 entry becomes one record with two addresses.
        NetworkInterfaceInfo& info = byName[name];
        info.name = name;
        // The record exists by now, so an interface with no IPv4 or IPv6 address is still listed,
        // with an empty address list.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        int32_t version = 0;
        const void* address = nullptr;
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET) {
            version = 4;
            address = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        } else if (family == AF_INET6) {
            version = 6;
            address = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
        } else {
            continue;
        }
        // Room for the longest printed IPv6 address, which needs 46 bytes with its terminator.
        char text[64];
        if (inet_ntop(family, address, text, sizeof(text)) == nullptr) {
            debugLog(String::format(texts::kUnprintableAddress, version, name));
            continue;
        }
        info.addresses.push_back(NetworkAddress{version, String(text)});
    }
    std::vector<NetworkInterfaceInfo> result;
    result.reserve(byName.size());
    // The map yields interfaces in byte order of their names, whatever order the system listed
    // them in; addresses keep list order.
    for (auto& [name, info] : byName) {
        result.push_back(std::move(info));
    }
    return result;
}

std::vector<NetworkInterfaceInfo> listNetworkInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::vector<NetworkInterfaceInfo> result = collectNetworkInterfaces(list);
    freeifaddrs(list);
    return result;
}

String networkInterfacesText(const std::vector<NetworkInterfaceInfo>& interfaces) {
    StringBuilder text;
    StringBuilder addresses;
    text.append(texts::kOpen);
    bool first = true;
    for (const NetworkInterfaceInfo& info : interfaces) {
        if (!first) {
            text.append(texts::kSeparator);
        }
        first = false;
        // One builder is reused for each address list, so it must be emptied or the previous
        // interface's addresses would be repeated.
        addresses.clear();
        addresses.append(texts::kOpen);
        for (size_t i = 0; i < info.addresses.size(); ++i) {
            if (i > 0) {
                addresses.append(texts::kSeparator);
            }
            const NetworkAddress& address = info.addresses[i];
            addresses.append(String::format(texts::kAddressFormat, address.version, address.text.c_str()));
        }
        addresses.append(texts::kClose);
        text.append(String::format(texts::kInterfaceFormat, info.name.c_str(), addresses.c_str()));
    }
    text.append(texts::kClose);
    return text.toString();
}

String networkInterfacesText() {
    return networkInterfacesText(listNetworkInterfaces());
}

} // namespace ql
