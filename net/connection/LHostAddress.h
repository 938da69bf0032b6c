#pragma once
// Host texts, name resolution and the few facts about this machine that the
// network clients need.

#include <cstdint>

#include "foundation/text/LString.h"

// The result of resolving a host text: up to four IPv4 addresses (network
// byte order) in the order the resolver gave them; the port (host byte
// order) is filled by the caller from SplitHostPort.
struct LHostAddresses {
    std::uint16_t port = 0;
    int count = 0;
    std::uint32_t addresses[4] = {};
};

// Copies the host part of "host[:port]" into host and answers the port: the
// decimal number after the first ':' ("example:" gives 0), or defaultPort
// when there is no ':'. A port that is not all digits or above 65535 answers
// -1: such a text names no port that can be connected to.
int SplitHostPort(const char* text, LShortString& host, int defaultPort);

// A dotted IPv4 address gives itself without a lookup; any other name is
// resolved (getaddrinfo, IPv4) and gives its first four distinct addresses;
// count 0 when it does not resolve. The port is left alone.
void ResolveHost(LHostAddresses& addresses, const char* host);

// The name this machine gives after "EHLO ": the reverse lookup of
// GetLocalIPv4Address, else the canonical name of the host name, else
// "127.0.0.1".
void GetLocalHostName(LShortString& out);

// The first interface (in getifaddrs order) that is up and running, neither
// loopback nor point-to-point, with a private IPv4 address whose first octet
// is neither 0 nor 127; its address in dotted form. False when none.
bool GetLocalIPv4Address(LShortString& out);

// 10/8, 172.16/12, 192.168/16, 169.254/16 and 127.0/16.
bool IsPrivateIPv4Address(const std::uint8_t octets[4]);

// The hardware address of the machine's primary network interface: of the
// interfaces below <root>/sys/class/net (root "" is the real system), the
// first in name order that is backed by a device, else the first that is
// not loopback, with a non-zero address. out6 is zeroed first and stays zero
// when none is found; answers 0 when an address was found, else -1.
int GetEn0MacAddress(std::uint8_t out6[6], const char* root = "");
