#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

#include "net/connection/LHostAddress.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

TEST(SplitHostPort, PortsAfterTheColon) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"example:8080", "example", 8080},   {"example", "example", 443},      {"example:", "example", 0},
        {"example:65535", "example", 65535}, {"example:65536", "example", -1}, {"example:99999999999", "example", -1},
        {"example:80x", "example", -1},      {"example:-1", "example", -1},
    };
    for (const Case& c : cases) {
        LShortString host;
        EXPECT_EQ(SplitHostPort(c.text, host, 443), c.port) << c.text;
        EXPECT_STREQ(host.c_str(), c.host) << c.text;
    }
}

TEST(ResolveHost, LiteralsNeedNoLookupAndNamesGiveTheirAddresses) {
    LHostAddresses addresses;
    ResolveHost(addresses, "10.1.2.3");
    ASSERT_EQ(addresses.count, 1);
    EXPECT_EQ(addresses.addresses[0], inet_addr("10.1.2.3"));

    ResolveHost(addresses, "localhost");
    ASSERT_GE(addresses.count, 1);
    ASSERT_LE(addresses.count, 4);
    EXPECT_EQ(addresses.addresses[0], inet_addr("127.0.0.1"));

    ResolveHost(addresses, "");
    EXPECT_EQ(addresses.count, 0);
}

TEST(IsPrivateIPv4Address, OnlyThePrivateRanges) {
    struct Case {
        std::uint8_t octets[4];
        bool isPrivate;
    };
    const Case cases[] = {
        {{10, 0, 0, 1}, true},     {{172, 15, 0, 1}, false}, {{172, 16, 0, 1}, true},   {{172, 31, 255, 1}, true},
        {{172, 32, 0, 1}, false},  {{172, 48, 0, 1}, false}, {{172, 240, 0, 1}, false}, {{192, 168, 1, 1}, true},
        {{192, 169, 1, 1}, false}, {{169, 254, 3, 4}, true}, {{127, 0, 0, 1}, true},    {{8, 8, 8, 8}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPrivateIPv4Address(c.octets), c.isPrivate)
            << int(c.octets[0]) << "." << int(c.octets[1]) << "." << int(c.octets[2]) << "." << int(c.octets[3]);
    }
}

TEST(GetEn0MacAddress, ThePrimaryHardwareInterface) {
    ScopedTempDir root;
    auto addInterface = [&](const std::string& name, const std::string& address, bool hardware) {
        std::string folder = root.path() + "/sys/class/net/" + name;
        MakeFolders(folder);
        WriteFile(folder + "/address", address + "\n");
        if (hardware) MakeFolders(folder + "/device");
    };
    addInterface("lo", "00:00:00:00:00:00", false);
    addInterface("br0", "02:42:ac:11:00:01", false);  // a bridge: no device behind it
    addInterface("eth0", "00:00:00:00:00:00", true);  // no address
    addInterface("wlan0", "a4:5e:60:c1:22:9f", true);
    std::uint8_t mac[6];
    ASSERT_EQ(GetEn0MacAddress(mac, root.path().c_str()), 0);
    const std::uint8_t expected[6] = {0xa4, 0x5e, 0x60, 0xc1, 0x22, 0x9f};
    EXPECT_EQ(std::memcmp(mac, expected, 6), 0);

    ScopedTempDir empty;
    EXPECT_NE(GetEn0MacAddress(mac, empty.path().c_str()), 0);
    const std::uint8_t zero[6] = {};
    EXPECT_EQ(std::memcmp(mac, zero, 6), 0);
}

TEST(GetLocalHostName, AlwaysAName) {
    LShortString name;
    GetLocalHostName(name);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(std::string(name.c_str()).find_first_of(" \r\n"), std::string::npos);
}

}  // namespace
