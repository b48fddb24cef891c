#pragma once

// Stored texts of the network interface diagnostics (core/NetworkInterfaces.h).

namespace ql::network_interface_texts {

// Brackets and separator of the interface list and of each interface's address list.
inline constexpr const char kOpen[] = "[";
inline constexpr const char kSeparator[] = ", ";
inline constexpr const char kClose[] = "]";
// One address: IP version, printed address.
inline constexpr const char kAddressFormat[] = "v%d %s";
// One interface: name, address list.
inline constexpr const char kInterfaceFormat[] = "%s %s";
// Debug-log line when an address cannot be printed: IP version, interface name.
inline constexpr const char kUnprintableAddress[] = "Network interfaces: cannot print an IPv%d address of %s";

} // namespace ql::network_interface_texts
