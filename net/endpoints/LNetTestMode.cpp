/*
 * Keeps the test mode's switch and its settings for the whole process, the two strings under a
 * mutex, the flag and the ports as atomics. LNetEnableTestMode has to run before the setters,
 * which drop their value while the mode is off; the getters then answer empty or 0.
 */
#include "net/endpoints/LNetTestMode.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <string>

namespace {

std::atomic<bool> gTestMode {false};
std::mutex gMutex;
std::string gCaFile;
std::string gResolver;
std::atomic<std::uint16_t> gMailExchangerPort {0};
std::atomic<std::uint16_t> gImplicitTlsPort {0};

}  // namespace

void LNetEnableTestMode(const char* caFile) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCaFile = caFile ? caFile : "";
    // Raised after the file name is stored, so a caller that sees the mode on finds the name in
    // place.
    gTestMode = true;
}

bool LNetIsTestMode() { return gTestMode; }

const char* LNetTestCaFile() {
    if (!gTestMode) return "";
    std::lock_guard<std::mutex> lock(gMutex);
    // The text lives as long as the mode; it is set once at start-up.
    return gCaFile.c_str();
}

void LNetSetTestResolver(const char* hostPort) {
    if (!gTestMode) return;
    std::lock_guard<std::mutex> lock(gMutex);
    gResolver = hostPort ? hostPort : "";
}

const char* LNetTestResolver() {
    if (!gTestMode) return "";
    std::lock_guard<std::mutex> lock(gMutex);
    return gResolver.c_str();
}

void LNetSetTestMailExchangerPort(std::uint16_t port) {
    if (gTestMode) gMailExchangerPort = port;
}

std::uint16_t LNetTestMailExchangerPort() { return gTestMode ? gMailExchangerPort.load() : 0; }

void LNetSetTestImplicitTlsPort(std::uint16_t port) {
    if (gTestMode) gImplicitTlsPort = port;
}

std::uint16_t LNetTestImplicitTlsPort() { return gTestMode ? gImplicitTlsPort.load() : 0; }

bool LNetAddressAllowed(std::uint32_t address) {
    if (!gTestMode) return true;
    return (ntohl(address) >> 24) == 127;
}
