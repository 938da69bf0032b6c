#pragma once
// The network layer's test mode, switched on by test programs before their
// first request (never by the program itself):
//   - connections to addresses outside 127.0.0.0/8 fail, so no test can reach
//     a real service;
//   - endpoints may be overridden by environment variables
//     (TESSARY_ENDPOINT_<NAME>, see LEndpointTable);
//   - TLS trusts the test's own certificate authority besides the system's;
//   - the mail-exchanger lookup asks a given DNS server, direct delivery
//     uses a given port instead of 25, and a given port counts like 465.
// Outside test mode the setters below have no effect.

#include <cstdint>

// Switches test mode on. caFile: a PEM file of extra trusted certificates
// (null or "": none).
void LNetEnableTestMode(const char* caFile);
bool LNetIsTestMode();
// The extra trusted certificates ("" when none or not in test mode).
const char* LNetTestCaFile();

// The DNS server for mail-exchanger lookups, "127.0.0.1:port" ("": the system's).
void LNetSetTestResolver(const char* hostPort);
const char* LNetTestResolver();
// A port that counts like 465 (SMTP with TLS from the first byte) (0: none).
void LNetSetTestImplicitTlsPort(std::uint16_t port);
std::uint16_t LNetTestImplicitTlsPort();
// The port of direct delivery to a mail exchanger (0: the standard 25).
void LNetSetTestMailExchangerPort(std::uint16_t port);
std::uint16_t LNetTestMailExchangerPort();

// True when the IPv4 address (network byte order) may be connected to: any
// address normally, only 127.0.0.0/8 in test mode.
bool LNetAddressAllowed(std::uint32_t address);
