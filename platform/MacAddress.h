#pragma once
// The hardware address of the machine's first wired Ethernet adapter, read
// from the kernel's interface list (getifaddrs, AF_PACKET entries).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct NetworkAdapter {
    std::string name;
    unsigned short hardwareType = 0;  // ARPHRD_* (1 = Ethernet)
    std::vector<std::uint8_t> address;
    bool loopback = false;
    bool wireless = false;  // an 802.11 device also reports ARPHRD_ETHER
};

// Every link-level adapter, in the order the kernel lists them.
std::vector<NetworkAdapter> listNetworkAdapters();

// "00-1A-2B-3C-4D-5E" for the first adapter that is Ethernet, has a 6-byte
// address, and is neither loopback nor wireless; "" when there is none.
std::string firstEthernetAddress(const std::vector<NetworkAdapter>& adapters);

// Two upper-case hex digits per byte, joined by hyphens.
std::string formatHardwareAddress(const std::uint8_t* bytes, std::size_t count);

}  // namespace platform
