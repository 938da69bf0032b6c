#pragma once
// What the cloud tests share: a fake service (API host, content host and the
// sign-in pages) on loopback TLS, endpoints pointed at it, an app key set up
// and a stored token.

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/cloud/LDropboxStorage.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeDropboxServer.h"

namespace tessary::test {

struct FakeDropbox {
    FakeDropboxServer api, content, web;
    ScopedEnv env;

    FakeDropbox() {
        env.Set("TESSARY_ENDPOINT_DROPBOX_API", api.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_DROPBOX_CONTENT", content.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_DROPBOX_WEB", web.HostPort().c_str());
        SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyDropboxApp, "testappkey");
        SettingsDeleteValue(kSettingsCurrentUser, kCloudKeysSection, kCloudKeyDropboxSecret);
        SettingsWriteEncrypted(kDropboxSettingsSection, kDropboxTokenName, "stored-token");
        SettingsDeleteValueAndEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName);
    }
    ~FakeDropbox() {
        SettingsDeleteValueAndEncrypted(kDropboxSettingsSection, kDropboxTokenName);
        SettingsDeleteValueAndEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName);
        SettingsDeleteValue(kSettingsCurrentUser, kCloudKeysSection, kCloudKeyDropboxApp);
    }
};

// The metadata reply of a committed upload of the size.
inline std::string CommittedReply(const std::string& path, std::uint64_t size) {
    return "{\"name\":\"x\",\"path_display\":\"" + path + "\",\"id\":\"id:1\",\"size\":" + std::to_string(size) + "}";
}

// A sparse file of the size with a marker byte at each of the offsets.
inline void MakeSparseFile(const std::string& path, std::uint64_t size,
                           std::initializer_list<std::pair<std::uint64_t, char>> markers) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) size = 0;
    for (const auto& [offset, byte] : markers) {
        if (pwrite(fd, &byte, 1, static_cast<off_t>(offset)) != 1) break;
    }
    close(fd);
}

}  // namespace tessary::test
