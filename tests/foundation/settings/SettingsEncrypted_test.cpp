/*
 * Checks that texts are enciphered to a fixed stored form, come back unchanged, and are kept in
 * the settings under a name with two leading underscores. The first tests call the string
 * functions directly; the fixture tests write and read through the settings store. Reading goes
 * either into a long string or into a fixed buffer, where the result tells whether the text
 * fitted.
 */
#include "foundation/settings/SettingsEncrypted.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/Settings.h"
#include "tests/foundation/settings/SettingsTestHome.h"

namespace {

std::string Encrypt(const char* text) {
    LStringLongTemplate<char> out = "old";
    SettingsEncryptString(&out, text);
    return std::string(out.view());
}

std::string Decrypt(const std::string& stored) {
    LStringLongTemplate<char> text = stored.c_str();
    SettingsDecryptString(&text);
    return std::string(text.view());
}

class EncryptedSettings : public SettingsFolderTest {};

}  // namespace

TEST(EncryptedValue, StoredFormsOfKnownTexts) {
    // Blowfish under the program's password, halves little-endian, then
    // Base64: these are the texts earlier versions left in users' settings.
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"", ""},
        {"secret", "LyLbuFrBsiA="},                            // 7 bytes with the zero: one block
        {"12345678", "bSeifjWj8ZBA5mEyNX6Bng=="},              // 8 bytes take two blocks
        {"ya29.a0AfH6SMBx", "Gjd0VmqNZNqc/Z5SE2US0w=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encrypt(c.text), c.stored) << c.text;
        EXPECT_EQ(Decrypt(c.stored), c.text) << c.stored;
    }
    EXPECT_EQ(Encrypt(nullptr), "");
    EXPECT_EQ(Encrypt("1234567").size(), 12u);
    // No random part goes into the cipher, so equal texts give equal stored forms.
    EXPECT_EQ(Encrypt("12345678"), Encrypt("12345678"));
}

TEST(EncryptedValue, LongTextsSpanBase64LinesAndRoundTrip) {
    // 56 bytes + the zero byte: 64 cipher bytes, one 76-character line, CR LF,
    // then 12 characters.
    std::string text(56, 't');
    std::string stored = Encrypt(text.c_str());
    ASSERT_EQ(stored.size(), 76u + 2 + 12);
    EXPECT_EQ(stored.substr(76, 2), "\r\n");
    // 64 bytes leave one over after 21 groups of three, hence the two padding characters.
    EXPECT_EQ(stored.substr(88), "==");
    EXPECT_EQ(Decrypt(stored), text);
    std::string token(1500, 'k');
    for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<char>('!' + i % 90);
    EXPECT_EQ(Decrypt(Encrypt(token.c_str())), token);
}

TEST(EncryptedValue, ForeignTextsDecipherToSomethingHarmless) {
    for (const char* text : {"!!!!", "QUJD", "QQ==", "not base64 at all", "AAAAAAAAAAA"}) {
        std::string plain = Decrypt(text);
        // What comes out of such input is left open; the check bounds its length.
        EXPECT_LE(plain.size(), 16u) << text;
    }
}

TEST_F(EncryptedSettings, SecretsLiveEncipheredUnderTheTwinName) {
    ASSERT_TRUE(SettingsWriteEncrypted("Email", "Password", "secret"));
    char raw[kSettingsTextSize];
    ASSERT_TRUE(SettingsReadStringCurrentUser("Email", "__Password", "", raw));
    EXPECT_STREQ(raw, "LyLbuFrBsiA=");
    // The plain name stays unused, so a reader that asks for Password directly finds nothing.
    EXPECT_FALSE(SettingsReadStringCurrentUser("Email", "Password", "", raw));

    char fixed[kSettingsTextSize] = "junk";
    EXPECT_TRUE(ReadEncryptedSetting("Email", "Password", nullptr, fixed));
    EXPECT_STREQ(fixed, "secret");
    // A missing value counts as read: the result is true, and the previous secret in the buffer
    // gives way to an empty text.
    EXPECT_TRUE(ReadEncryptedSetting("Email", "Missing", nullptr, fixed));
    EXPECT_STREQ(fixed, "");

    ASSERT_TRUE(SettingsWriteEncrypted("Email", "Empty", ""));
    // An empty secret is stored as an empty value, so the default x is not used.
    EXPECT_TRUE(SettingsReadStringCurrentUser("Email", "__Empty", "x", raw));
    EXPECT_STREQ(raw, "");
    LStringLongTemplate<char> out = "x";
    SettingsReadEncrypted("Email", "Empty", nullptr, &out);
    EXPECT_STREQ(out.c_str(), "");
}

TEST_F(EncryptedSettings, LongTokensReadWholeOrNotAtAll) {
    // An access token far beyond one 4096-byte buffer, stored over many lines.
    std::string token = "ya29." + std::string(7000, 'Q') + "-end";
    ASSERT_TRUE(SettingsWriteEncrypted("GoogleDriveAuthCache", "AccessToken", token.c_str()));
    LStringLongTemplate<char> out;
    SettingsReadEncrypted("GoogleDriveAuthCache", "AccessToken", nullptr, &out);
    EXPECT_EQ(std::string(out.view()), token);

    char fixed[kSettingsTextSize] = "junk";
    // 7009 characters do not fit the buffer: the read fails and empties it instead of leaving a
    // cut token.
    EXPECT_FALSE(ReadEncryptedSetting("GoogleDriveAuthCache", "AccessToken", nullptr, fixed));
    EXPECT_STREQ(fixed, "");
    // 4095 characters and the zero byte fill 4096 bytes exactly. The limit is on the plain text,
    // as the stored Base64 form is longer, over 5400 characters.
    std::string longest(4095, 'p');
    ASSERT_TRUE(SettingsWriteEncrypted("S", "Fits", longest.c_str()));
    EXPECT_TRUE(ReadEncryptedSetting("S", "Fits", nullptr, fixed));
    EXPECT_EQ(std::string(fixed), longest);
}
