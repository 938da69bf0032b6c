/*
 * Turns settings values into Blowfish-enciphered Base64 text and back, and keeps them in the
 * current user's settings. A write builds the prefixed name, enciphers the value and hands both to
 * the settings store; a read fetches the text under the same prefixed name and deciphers it in
 * place. Both directions set their key from the same constant, so changing it makes the values
 * already stored unreadable.
 */
#include "foundation/settings/SettingsEncrypted.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/codecs/LBase64.h"
#include "foundation/codecs/LBlowfish.h"
#include "foundation/settings/Settings.h"

namespace {

// The program's fixed password; its 17 bytes are the Blowfish key.
constexpr const char* kPassword = "dabxsafvjbfof2734";

// False when the prefixed name and its terminator would not fit in kSettingsTextSize bytes. A null
// name gives just "__".
bool EncipheredName(const char* name, std::string* out) {
    *out = std::string("__") + (name ? name : "");
    return out->size() < kSettingsTextSize;
}

}  // namespace

void SettingsEncryptString(LStringLongTemplate<char>* out, const char* text) {
    out->Empty();
    if (!text || !*text) return;
    LBlowfishContext context;
    BlowfishSetKey(&context, kPassword);
    std::size_t length = std::strlen(text);
    // Rounds up to the next multiple of 8 above length, even from an exact multiple: 5 bytes give
    // 8 and 8 give 16.
    std::vector<unsigned char> block((length + 8) / 8 * 8, 0);  // at least one zero byte
    std::memcpy(block.data(), text, length);
    BlowfishEncryptBuffer(&context, block.data(), block.size());
    Base64EncodeToString(block.data(), block.size(), out, 0);
}

void SettingsDecryptString(LStringLongTemplate<char>* text) {
    if (text->IsEmpty()) return;
    LByteBuffer decoded;
    std::size_t length = Base64Decode(text->c_str(), text->length, &decoded);
    LBlowfishContext context;
    BlowfishSetKey(&context, kPassword);
    // A length that is not a multiple of 8 is deciphered over zero filler; the
    // extra byte at the end keeps the text terminated.
    std::size_t rounded = (length + 7) / 8 * 8;
    // Twelve decoded bytes give rounded = 16 and a block of 17. With nothing decoded the block is
    // one zero byte, so the text becomes empty.
    std::vector<unsigned char> block(rounded + 1, 0);
    if (length) std::memcpy(block.data(), decoded.data, length);
    BlowfishDecryptBuffer(&context, block.data(), rounded);
    block[rounded] = 0;
    *text = reinterpret_cast<const char*>(block.data());
}

bool SettingsWriteEncrypted(const char* section, const char* name, const char* value) {
    std::string stored;
    if (!EncipheredName(name, &stored)) return false;
    LStringLongTemplate<char> cipher;
    SettingsEncryptString(&cipher, value);
    return SettingsWriteStringCurrentUser(section, stored.c_str(), cipher.c_str());
}

void SettingsReadEncrypted(const char* section, const char* name, const char*, LStringLongTemplate<char>* out) {
    std::string stored;
    if (!EncipheredName(name, &stored)) {
        *out = "";
        return;
    }
    SettingsReadValue(kSettingsCurrentUser, section, stored.c_str(), "", out);
    SettingsDecryptString(out);
}

bool ReadEncryptedSetting(const char* section, const char* name, const char* unused, char* out) {
    LStringLongTemplate<char> plain;
    SettingsReadEncrypted(section, name, unused, &plain);
    // The length leaves out the terminator, which the copy below adds, so a length equal to the
    // buffer size is already one byte too long.
    if (plain.length >= kSettingsTextSize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, plain.c_str(), plain.length + 1);
    return true;
}
