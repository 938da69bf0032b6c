/*
 * Makes the installation id and keeps it in the settings. CreateInstallId packs six address bytes
 * and 16 clock bits into one number and writes it as text; GetInstallId calls it only when the
 * setting is empty. A direct call of CreateInstallId replaces a stored id, so a caller that wants
 * to keep it must look first.
 */
#include "services/LInstallId.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "foundation/codecs/LBase64.h"
#include "foundation/settings/Settings.h"
#include "net/connection/LHostAddress.h"
#include "services/LServiceRandom.h"

namespace {

// The six bytes of the id: the hardware address, its leading zero bytes
// kept; random bytes when the address is all zero.
void ChooseAddressBytes(const std::uint8_t mac[6], std::uint8_t b[6]) {
    if (std::any_of(mac, mac + 6, [](std::uint8_t byte) { return byte != 0; })) {
        std::copy(mac, mac + 6, b);
        return;
    }
    const std::uint32_t r = LServiceRandom();
    const std::uint32_t s = LServiceRandom();
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(r >> (8 * i));
    b[4] = static_cast<std::uint8_t>(s);
    b[5] = static_cast<std::uint8_t>(s >> 8);
}

}  // namespace

LShortString CreateInstallId(const char* sysRoot) {
    std::uint8_t mac[6] = {};
    GetEn0MacAddress(mac, sysRoot ? sysRoot : "");
    std::uint8_t b[6];
    ChooseAddressBytes(mac, b);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::uint64_t value = 0;
    // b[0] lands in bits 56 to 63 and b[5] in bits 16 to 23, which leaves the low 16 bits for the
    // clock.
    for (int i = 0; i < 6; ++i) value |= static_cast<std::uint64_t>(b[i]) << (56 - 8 * i);
    // Without its low 8 bits the clock part changes every 256 ms and repeats after about 4.7
    // hours.
    value |= static_cast<std::uint64_t>((ms >> 8) & 0xFFFF);
    // The value's bytes least significant first: the clock bits lead.
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    LString text;
    Base64EncodeToString(bytes, sizeof bytes, &text, kBase64NoPadding | kBase64NoLineBreaks);
    for (std::uint64_t i = 0; i < text.length; ++i) {
        // "+" and "/" would need escaping in a web request.
        if (text.data[i] == '+' || text.data[i] == '/') text.data[i] = '0';
    }
    SettingsWriteStringCurrentUser("Software", "IID", text.c_str());
    return LShortString(text.c_str());
}

bool GetInstallId(LShortString& out, const char* sysRoot) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "IID", "", value);
    if (value[0] == '\0') CreateInstallId(sysRoot);
    // Read back from the settings, so the answer tells whether the id was really stored.
    return SettingsReadStringCurrentUser("Software", "IID", "", value) && out.Set(value);
}
