#pragma once
// Secrets in the settings store (OAuth tokens, passwords) are never kept as
// plain text: they live under the plain name with "__" in front, enciphered
// with Blowfish under the program's fixed password (each 8-byte block by
// itself, halves little-endian) and written as Base64 text. The cipher text is
// the plain text, one zero byte, then zero bytes up to a multiple of 8 bytes.
// An empty plain text is stored as an empty value.

#include <cstddef>

#include "foundation/text/LString.h"

// out = the stored form of text; an empty or missing text gives "".
void SettingsEncryptString(LStringLongTemplate<char>* out, const char* text);
// Replaces the stored form in text by the plain text (the deciphered bytes up
// to the first zero byte). An empty text stays empty; text that is not a
// valid stored form gives whatever precedes the first zero byte.
void SettingsDecryptString(LStringLongTemplate<char>* text);

// Writes "__" + name in the section, for the current user. Answers false when
// it could not be stored.
bool SettingsWriteEncrypted(const char* section, const char* name, const char* value);
// Reads "__" + name (absent reads as "") and deciphers it into out, whatever
// its length. The third argument is not used.
void SettingsReadEncrypted(const char* section, const char* name, const char* unused,
                           LStringLongTemplate<char>* out);
// The same into a fixed buffer of 4,096 bytes. Answers false, with an empty
// out, when the plain text is longer than 4,095 bytes (a cut secret is of no
// use); an absent value gives "" and true. The third argument is not used.
bool ReadEncryptedSetting(const char* section, const char* name, const char* unused, char* out);
