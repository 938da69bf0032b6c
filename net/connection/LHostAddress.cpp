/*
 * Turns host texts into a name, a port and IPv4 addresses, and asks the system for this machine's
 * private address, its name and a hardware address. A client splits its text with SplitHostPort,
 * passes the host part to ResolveHost and stores the port in the result itself. GetLocalHostName
 * builds on GetLocalIPv4Address, which filters interfaces through IsPrivateIPv4Address;
 * GetEn0MacAddress reads sysfs and stands apart. No state is kept between calls, and lists taken
 * from the system are freed before the function returns.
 */
#include "net/connection/LHostAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The split happens inside the copy: the colon is overwritten with a zero byte, so host ends
// there. "mail:25" leaves "mail" and answers 25. The host part is filled in even when the port is
// refused with -1.
int SplitHostPort(const char* text, LShortString& host, int defaultPort) {
    host.Set(text ? text : "");
    char* colon = std::strchr(host.text, ':');
    if (colon == nullptr) return defaultPort;
    *colon = 0;
    int port = 0;
    for (const char* c = colon + 1; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        port = port * 10 + (*c - '0');
        // Checking after each digit keeps the sum from overflowing: before a step port is at most
        // 65535, so after it at most 655359.
        if (port > 65535) return -1;
    }
    return port;
}

void ResolveHost(LHostAddresses& addresses, const char* host) {
    addresses.count = 0;
    if (host == nullptr || *host == 0) return;
    // Trying the literal form first means a dotted address never reaches the resolver.
    in_addr literal {};
    if (inet_pton(AF_INET, host, &literal) == 1) {
        addresses.addresses[0] = literal.s_addr;
        addresses.count = 1;
        return;
    }
    addrinfo hints {};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver would list each address once per type (stream, datagram,
    // raw).
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) return;
    for (addrinfo* entry = list; entry != nullptr && addresses.count < 4; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        std::uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        // Repeats are skipped before they count, so the limit of four applies to distinct
        // addresses: A, A, B gives count 2.
        if (std::find(addresses.addresses, addresses.addresses + addresses.count, address) !=
            addresses.addresses + addresses.count) {
            continue;
        }
        addresses.addresses[addresses.count++] = address;
    }
    freeaddrinfo(list);
}

// The octets are in written order, so octets[0] is the 10 of 10.1.2.3.
bool IsPrivateIPv4Address(const std::uint8_t octets[4]) {
    if (octets[0] == 10) return true;
    // 172.16.0.0/12: the second octet runs from 16 to 31.
    if (octets[0] == 172) return octets[1] >= 16 && octets[1] <= 31;
    if (octets[0] == 192 && octets[1] == 168) return true;
    if (octets[0] == 169 && octets[1] == 254) return true;
    if (octets[0] == 127 && octets[1] == 0) return true;
    return false;
}

bool GetLocalIPv4Address(LShortString& out) {
    out.Set("");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK) || (flags & IFF_POINTOPOINT)) {
            continue;
        }
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        std::uint8_t octets[4];
        // s_addr is in network byte order, so copying its bytes gives the octets in written order
        // on any machine.
        std::memcpy(octets, &address.s_addr, 4);
        // The test for 127 is needed here because IsPrivateIPv4Address accepts 127.0.x.x.
        if (octets[0] == 0 || octets[0] == 127 || !IsPrivateIPv4Address(octets)) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text) != nullptr) {
            out.Set(text);
            found = true;
        }
    }
    freeifaddrs(list);
    return found;
}

void GetLocalHostName(LShortString& out) {
    LShortString local;
    if (GetLocalIPv4Address(local)) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        if (inet_pton(AF_INET, local.c_str(), &address.sin_addr) == 1) {
            // NI_NAMEREQD makes a missing reverse entry an error; without it the dotted address
            // would come back as if it were a name.
            char name[NI_MAXHOST] = {};
            if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name, sizeof name, nullptr, 0,
                            NI_NAMEREQD) == 0 &&
                out.Set(name)) {
                return;
            }
        }
    }
    // One byte is held back so that the name stays terminated even if gethostname cuts it short.
    char hostName[256] = {};
    if (gethostname(hostName, sizeof hostName - 1) == 0 && hostName[0] != 0) {
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* list = nullptr;
        if (getaddrinfo(hostName, nullptr, &hints, &list) == 0) {
            // The answer of Set is part of the condition, so a canonical name it refuses leads on
            // to the fixed address below.
            bool done = list != nullptr && list->ai_canonname != nullptr && list->ai_canonname[0] != 0 &&
                        out.Set(list->ai_canonname);
            freeaddrinfo(list);
            if (done) return;
        }
    }
    out.Set("127.0.0.1");
}

namespace {

bool ReadMac(const std::string& file, std::uint8_t out6[6]) {
    FILE* stream = std::fopen(file.c_str(), "re");
    if (stream == nullptr) return false;
    unsigned values[6] = {};
    int fields = std::fscanf(stream, "%x:%x:%x:%x:%x:%x", &values[0], &values[1], &values[2], &values[3], &values[4],
                             &values[5]);
    std::fclose(stream);
    if (fields != 6) return false;
    bool nonZero = false;
    // out6 may be partly written when a later field is above 255, which is why the caller passes a
    // scratch array and copies it on success. An all-zero address is refused at the end.
    for (int i = 0; i < 6; ++i) {
        if (values[i] > 255) return false;
        out6[i] = static_cast<std::uint8_t>(values[i]);
        nonZero = nonZero || values[i] != 0;
    }
    return nonZero;
}

}  // namespace

int GetEn0MacAddress(std::uint8_t out6[6], const char* root) {
    std::memset(out6, 0, 6);
    std::string folder = std::string(root ? root : "") + "/sys/class/net";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return -1;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "lo") continue;
        names.push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the choice repeatable.
    std::sort(names.begin(), names.end());
    // Interfaces backed by hardware first: bridges, tunnels and virtual pairs
    // have no "device" entry.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : names) {
            std::string base = folder + "/" + name;
            struct stat info {};
            bool hardware = stat((base + "/device").c_str(), &info) == 0;
            // Pass 0 takes interfaces with a device entry, pass 1 the others. With "docker0" and
            // "eth0", the first is skipped in pass 0 although it sorts first, and eth0 wins if its
            // address can be read.
            if ((pass == 0) != hardware) continue;
            std::uint8_t mac[6] = {};
            if (ReadMac(base + "/address", mac)) {
                std::memcpy(out6, mac, 6);
                return 0;
            }
        }
    }
    return -1;
}
