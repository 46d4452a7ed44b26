/*
 * Copies the kernel's link-level interface entries into adapter records; the caller passes that
 * list on to get the first wired Ethernet address as text.
 */
#include "platform/MacAddress.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace platform {

namespace {
bool isWirelessInterface(const std::string& name) {
    // Wi-Fi devices expose these sysfs entries; wired ones do not.
    struct stat st;
    // Either entry is enough; when neither can be read, the interface counts as wired.
    const std::string base = "/sys/class/net/" + name;
    return ::stat((base + "/wireless").c_str(), &st) == 0 || ::stat((base + "/phy80211").c_str(), &st) == 0;
}
}  // namespace

std::vector<NetworkAdapter> listNetworkAdapters() {
    std::vector<NetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return adapters;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // getifaddrs can list an interface once per address and may give a null address; the
        // AF_PACKET entries carry the hardware address.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || !it->ifa_name) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        NetworkAdapter adapter;
        // Copied, because the list that owns the string is freed below.
        adapter.name = it->ifa_name;
        adapter.hardwareType = link->sll_hatype;
        std::size_t length = link->sll_halen;
        // Keeps the copy within sll_addr when the reported length is larger.
        if (length > sizeof(link->sll_addr)) length = sizeof(link->sll_addr);
        adapter.address.assign(link->sll_addr, link->sll_addr + length);
        adapter.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        adapter.wireless = isWirelessInterface(adapter.name);
        adapters.push_back(std::move(adapter));
    }
    ::freeifaddrs(list);
    return adapters;
}

std::string formatHardwareAddress(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Two digits and a hyphen per byte, one character more than needed: 6 bytes take 17.
    text.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += '-';
        // High four bits first: 0x1A gives '1', then 'A'.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string firstEthernetAddress(const std::vector<NetworkAdapter>& adapters) {
    for (const NetworkAdapter& adapter : adapters) {
        if (adapter.hardwareType == ARPHRD_ETHER && adapter.address.size() == 6 && !adapter.loopback &&
            !adapter.wireless)
            return formatHardwareAddress(adapter.address.data(), adapter.address.size());
    }
    return std::string();
}

}  // namespace platform
