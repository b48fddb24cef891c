#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// Network interface diagnostics: the interface through which a socket runs, and the list of the device's
// interfaces with their IPv4 and IPv6 addresses. Addresses are compared and printed through the system's
// own address-family constants. Main thread (the override is a plain process-wide value).

struct ifaddrs; // <ifaddrs.h>

namespace ql {

// Name of the interface whose address is the socket's local address; the empty String when the
// descriptor pointer is null, the socket has no IPv4 or IPv6 local address, or no interface matches.
// While an override is installed its name is returned instead, without looking at the socket.
String getSocketInterfaceName(const int* socketDescriptor);
// Installs an override name (copied); clearSocketInterfaceNameOverride goes back to asking the system.
void setSocketInterfaceNameOverride(const String& name);
void clearSocketInterfaceNameOverride();

struct NetworkAddress {
    int32_t version = 0; // 4 or 6
    String text;         // the standard printed form
};

struct NetworkInterfaceInfo {
    String name;
    std::vector<NetworkAddress> addresses; // in enumeration order
};

// The device's interfaces ordered by name (byte-wise ascending), one record per name; empty when the
// system cannot list them.
std::vector<NetworkInterfaceInfo> listNetworkInterfaces();
// The records of an interface list (as getifaddrs gives it), ordered by name. Entries without an address
// or of another family (link-layer entries) only make sure their interface has a record.
std::vector<NetworkInterfaceInfo> collectNetworkInterfaces(const ifaddrs* list);

// One line describing every interface and its addresses (see NetworkInterfaceTexts.h for the marks).
String networkInterfacesText();
String networkInterfacesText(const std::vector<NetworkInterfaceInfo>& interfaces);

} // namespace ql
