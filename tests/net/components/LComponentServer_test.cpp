#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codecs/LSha256.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "net/components/LComponentServer.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/net/FakeHttpServer.h"

namespace {

using namespace tessary::test;

TEST(ComponentServer, ManifestLines) {
    const std::string digest(64, 'a');
    std::string found;
    EXPECT_TRUE(LComponentServer::FindInManifest(std::string(64, 'b') + "  other.zip\n" + digest + "  arji.zip\n",
                                                 "arji.zip", found));
    EXPECT_EQ(found, digest);
    EXPECT_TRUE(LComponentServer::FindInManifest(digest + " *arji.zip\r\n", "arji.zip", found));
    EXPECT_FALSE(LComponentServer::FindInManifest(digest + "  arji.zip.old\n", "arji.zip", found));
    EXPECT_FALSE(LComponentServer::FindInManifest(std::string(63, 'a') + "  arji.zip\n", "arji.zip", found));
    EXPECT_FALSE(LComponentServer::FindInManifest(std::string(64, 'g') + "  arji.zip\n", "arji.zip", found));
}

class ComponentServerTest : public testing::Test {
protected:
    void SetUp() override {
        MakeFolders(systemRoot_ / "usr/bin");
        ASSERT_EQ(symlink("/usr/bin/unzip", (systemRoot_ / "usr/bin/unzip").c_str()), 0);
        LSetComponentRootForTesting(systemRoot_.path().c_str());
        LInstallComponentServer();
        ASSERT_TRUE(GetComponentsFolder(components_));
        // A component zip made with the real tool.
        ASSERT_TRUE(WriteFile(work_ / "arj", "#!/bin/sh\n"));
        chmod((work_ / "arj").c_str(), 0755);
        ASSERT_EQ(RunTool({"zip", "-q", work_ / "arji.zip", "arj"}, work_.path()).exitCode, 0);
        zip_ = ReadFile(work_ / "arji.zip");
        digest_ = LSha256OfBytes(zip_.data(), zip_.size());
    }
    void TearDown() override {
        LSetComponentSource(nullptr);
        LSetComponentRootForTesting(nullptr);
        LDeleteFolderTree(components_.c_str());
        LShortString shared;
        if (SharedSettingsPath(shared)) unlink(shared.c_str());
    }

    ScopedTempDir systemRoot_, work_;
    LShortString components_;
    std::string zip_, digest_;
};

TEST_F(ComponentServerTest, DownloadsOverVerifiedHttpsAndRecordsTheVersion) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, digest_ + "  arji.zip\n"));
    server.Route("/components/linux/arji.zip", HttpReply::WithLength(200, zip_));
    server.Route("/versions/components/arj_linux.txt", HttpReply::CloseDelimited("version=1.25\n"));
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    LHeadlessProgress progress;
    LShortString path;
    ASSERT_EQ(DownloadAndInstallComponent(progress, "arj", path), LTaskResult::Done);
    EXPECT_EQ(std::string(path.c_str()), std::string(components_.c_str()) + "/arj");
    EXPECT_EQ(ModeOf(path.c_str()), 0755u);
    char version[kSettingsTextSize];
    ASSERT_TRUE(SharedSettingsRead(kComponentVersionsSection, "arj", nullptr, version));
    EXPECT_STREQ(version, "1.25");
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[1].substr(0, 37), "GET /components/linux/arji.zip HTTP/1");
}

// The version recorded is the one of the server the component came from.
TEST_F(ComponentServerTest, TheVersionComesFromTheServerThatServedTheComponent) {
    // The first server fails the download but still states a version.
    FakeHttpServer failing(FakeHttpServer::Security::Tls);
    failing.SetDefault(HttpReply::WithLength(500, "down"));
    failing.Route("/versions/components/arj_linux.txt", HttpReply::WithLength(200, "version=9.99\n"));
    FakeHttpServer second(FakeHttpServer::Security::Tls);
    second.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, digest_ + "  arji.zip\n"));
    second.Route("/components/linux/arji.zip", HttpReply::WithLength(200, zip_));
    second.Route("/versions/components/arj_linux.txt", HttpReply::WithLength(200, "version=1.25\n"));
    const std::string failingHost = failing.HostPort(), secondHost = second.HostPort();
    struct Case {
        const char* what;
        const char* first;  // null: not configured
    } cases[] = {
        {"the first fails", failingHost.c_str()},
        {"only the second is set", nullptr},
    };
    for (const Case& c : cases) {
        ScopedEnv first("TESSARY_ENDPOINT_COMPONENTS", c.first);
        ScopedEnv other("TESSARY_ENDPOINT_COMPONENTS2", secondHost.c_str());
        LDeleteFolderTree(components_.c_str());
        ASSERT_TRUE(GetComponentsFolder(components_));
        SharedSettingsSetValue(kComponentVersionsSection, "arj", "");
        LHeadlessProgress progress;
        LShortString path;
        ASSERT_EQ(DownloadAndInstallComponent(progress, "arj", path), LTaskResult::Done) << c.what;
        char version[kSettingsTextSize];
        ASSERT_TRUE(SharedSettingsRead(kComponentVersionsSection, "arj", nullptr, version)) << c.what;
        EXPECT_STREQ(version, "1.25") << c.what;
    }
}

TEST_F(ComponentServerTest, OnlyAConfiguredVerifiedServerIsUsed) {
    FakeHttpServer plain;
    plain.SetDefault(HttpReply::WithLength(200, zip_));
    FakeHttpServer untrusted(FakeHttpServer::Security::Tls, ServerCertificate::Untrusted);
    untrusted.SetDefault(HttpReply::WithLength(200, digest_ + "  arji.zip\n"));
    FakeHttpServer downgrading(FakeHttpServer::Security::Tls);
    downgrading.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, digest_ + "  arji.zip\n"));
    downgrading.Route("/components/linux/arji.zip", HttpReply::Redirect(302, plain.Url("/arji.zip")));
    struct Case {
        const char* name;
        const char* endpoint;  // null: none configured
    };
    std::string untrustedHost = untrusted.HostPort(), downgradingHost = downgrading.HostPort();
    const Case cases[] = {
        {"no server configured", nullptr},
        {"a server that cannot be verified", untrustedHost.c_str()},
        {"a redirect to plain HTTP", downgradingHost.c_str()},
    };
    for (const Case& c : cases) {
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", c.endpoint);
        LComponentServer server;
        EXPECT_EQ(server.IsConfigured(), c.endpoint != nullptr) << c.name;
        LHeadlessProgress progress;
        LShortString path;
        EXPECT_EQ(DownloadAndInstallComponent(progress, "arj", path), LTaskResult::Failed) << c.name;
        EXPECT_TRUE(FolderEntries(components_.c_str()).empty()) << c.name;
    }
    EXPECT_TRUE(plain.Requests().empty());
}

}  // namespace
