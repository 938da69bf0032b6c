// Install on demand of a related program from a loopback HTTPS component
// server: the zip is checked against the manifest before it is unpacked, its
// entries may not leave the unpack folder, and an earlier installation keeps
// working when a new one fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codecs/LSha256.h"
#include "foundation/components/LComponentInstall.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/LSettingsDomain.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "net/components/LComponentServer.h"
#include "services/LRelatedProgramLaunch.h"
#include "services/core/LRelatedPrograms.h"
#include "services/core/LSuiteTables.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/net/ComponentBundle.h"
#include "tests/support/net/FakeHttpServer.h"

namespace {

using namespace tessary::test;

// Installs a small dummy program from a loopback HTTPS server into a temporary prefix and checks
// what ends up on disk, in settings and in the error list. MakeZip builds the bundle, Serve
// publishes it with a manifest, and a scoped environment variable points the installer at that
// server. A test must set up the server and the variable before it makes a request, and both must
// live until the request returns. The last two tests need no server and check name lookups and
// administrator groups.
constexpr const char* kName = "Cinevert";
// Names the top folder inside the zip and also the installed folder below the prefix's opt, so
// MakeZip and Installed have to agree on it.
constexpr const char* kFullName = "Orvel Video Converter";

// Each test gets a fresh prefix, so no bundle carries over from one test to the next; cases inside
// one test do share it.
class InstallOnDemand : public testing::Test {
protected:
    // The prefix is redirected before anything can be installed. The SVar value is looked for
    // later in the installed program's own settings.
    void SetUp() override {
        LSetUserInstallPrefixForTesting((prefix_.path()).c_str());
        LInstallComponentServer();
        SettingsWriteStringCurrentUser("Software", "SVar", "sv7");
    }
    // The desktop entry is written to the data folder, outside the temporary prefix, so it does
    // not vanish with the prefix and is removed by hand.
    void TearDown() override {
        LSetComponentSource(nullptr);
        LSetUserInstallPrefixForTesting(nullptr);
        LShortString data;
        GetDataFolder(data);
        unlink((std::string(data.c_str()) + "/applications/com.orvelsoftware.cinevert.desktop").c_str());
    }
    // A zip of the dummy program's bundle made with the real tool; `program`
    // is what the program prints.
    std::string MakeZip(const std::string& program, const std::string& extraEntry = "") {
        // The work folder goes away on return, which is why the zip is handed back as bytes and
        // not as a path.
        ScopedTempDir work;
        const std::string bundle = work / kFullName;
        MakeFolders(bundle + "/bin");
        EXPECT_TRUE(WriteFile(bundle + "/bin/cinevert", "#!/bin/sh\necho " + program + "\n"));
        // The zip carries mode 0700, so the 0755 that the first test finds after installing is set
        // by the installer and not copied from the zip.
        chmod((bundle + "/bin/cinevert").c_str(), 0700);
        EXPECT_TRUE(WriteFile(bundle + "/com.orvelsoftware.cinevert.desktop",
                              "[Desktop Entry]\nType=Application\nName=Orvel Video Converter\nExec=bin/cinevert\n"));
        // zip runs inside the work folder so that the entry names start with the bundle's folder
        // and hold no temporary path.
        EXPECT_EQ(RunTool({"zip", "-qr", work / "z.zip", kFullName}, work.path()).exitCode, 0);
        std::string bytes;
        if (!extraEntry.empty()) {
            // An entry that climbs out of the unpack folder: zip stores
            // "xx/xx/evil", whose name is then changed in the local header
            // and the central directory alike (the name is not checksummed).
            std::string stored = "xx/";
            stored.append(extraEntry.size() - 8, 'x');
            stored.append("/evil");
            MakeFolders(work / stored.substr(0, stored.rfind('/')));
            EXPECT_TRUE(WriteFile(work / stored, "x"));
            EXPECT_EQ(RunTool({"zip", "-q", work / "z.zip", stored}, work.path()).exitCode, 0);
            bytes = ReadFile(work / "z.zip");
            for (std::size_t at = bytes.find(stored); at != std::string::npos; at = bytes.find(stored, at + 1)) {
                bytes.replace(at, stored.size(), extraEntry);
            }
        } else {
            bytes = ReadFile(work / "z.zip");
        }
        return bytes;
    }
    // The manifest has the sha256sum layout: digest, two spaces, file name. The digest is passed
    // separately from the zip so that a test can publish one that does not match.
    void Serve(FakeHttpServer& server, const std::string& zip, const std::string& digest) {
        server.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, digest + "  Cineverti.zip\n"));
        server.Route("/components/linux/Cineverti.zip", HttpReply::WithLength(200, zip));
    }
    // The slash binds tighter than the plus, so this is the prefix's "opt/" path with the full
    // name appended to it.
    std::string Installed() const { return prefix_ / "opt/" + kFullName; }
    // Gives the script's text without running it; the word after echo tells which zip was
    // installed.
    std::string InstalledProgram() const { return ReadFile(Installed() + "/bin/cinevert"); }

    ScopedTempDir prefix_;
};

TEST_F(InstallOnDemand, InstallsTheBundleWithItsDesktopEntryAndTags) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    const std::string zip = MakeZip("one");
    Serve(server, zip, LSha256OfBytes(zip.data(), zip.size()));
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    EXPECT_FALSE(IsRelatedProgramInstalled(kName));
    LHeadlessProgress progress;
    InstallOnDemandRequest request;
    request.applicationName = kName;
    request.installerTag = "rp";
    // Done must mean that the whole install has finished, as the checks below look at the files
    // straight away.
    ASSERT_EQ(DownloadInstallOnDemandComponent(progress, request), LTaskResult::Done);
    EXPECT_TRUE(IsRelatedProgramInstalled(kName));
    EXPECT_EQ(ModeOf(Installed() + "/bin/cinevert"), 0755u);
    EXPECT_EQ(ModeOf(Installed() + "/com.orvelsoftware.cinevert.desktop"), 0644u);
    EXPECT_EQ(RunTool({Installed() + "/bin/cinevert"}, prefix_.path()).output, "one\n");
    // The installed program's own settings know who installed it.
    const std::string domain = ReadFile(LSettingsDomain::Folder() + "/com.orvelsoftware.cinevert.conf");
    // "rp" comes from the request's installerTag and "sv7" from the SVar setting written in SetUp,
    // so both have to reach the new program's settings file.
    EXPECT_NE(domain.find("rp"), std::string::npos) << domain;
    EXPECT_NE(domain.find("sv7"), std::string::npos) << domain;
    // Installed: a second request downloads nothing.
    const std::size_t requests = server.Requests().size();
    // The request count was taken just before; if it stays equal, not even the manifest was
    // fetched again.
    EXPECT_EQ(DownloadInstallOnDemandComponent(progress, request), LTaskResult::Done);
    EXPECT_EQ(server.Requests().size(), requests);
}

// Installs "one", then offers three bad zips of "two" and checks after each that "one" is
// untouched, and at last offers a good "two". The failing cases must come before the good one,
// since they compare against "one".
TEST_F(InstallOnDemand, NothingIsUnpackedBeforeTheDigestMatchesAndAFailureKeepsTheEarlierInstall) {
    // An earlier installation.
    {
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        const std::string zip = MakeZip("one");
        Serve(server, zip, LSha256OfBytes(zip.data(), zip.size()));
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
        LHeadlessProgress progress;
        InstallOnDemandRequest request;
        request.applicationName = kName;
        ASSERT_EQ(DownloadInstallOnDemandComponent(progress, request), LTaskResult::Done);
    }
    LShortString data;
    GetDataFolder(data);
    // Without its desktop entry the program counts as not installed although its bundle stays in
    // place. Otherwise the requests below would answer Done at once, as in the test above, and
    // never reach the bad zips.
    unlink((std::string(data.c_str()) + "/applications/com.orvelsoftware.cinevert.desktop").c_str());
    ASSERT_FALSE(IsRelatedProgramInstalled(kName));

    const std::string good = MakeZip("two");
    struct Case {
        const char* what;
        std::string zip;
        // Left empty, it is filled in by the loop with the zip's real digest.
        std::string digest;
    } cases[] = {
        {"a digest that differs", good, std::string(64, 'a')},
        {"an entry that leaves the folder", MakeZip("two", "../../evil"), ""},
        {"a way out below a folder", MakeZip("two", "a/../../evil"), ""},
    };
    for (Case& c : cases) {
        // These zips get their true digest, so the digest check passes and the failure has to come
        // from the entry's name. The loop variable is not const because of this line.
        if (c.digest.empty()) c.digest = LSha256OfBytes(c.zip.data(), c.zip.size());
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        Serve(server, c.zip, c.digest);
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
        LHeadlessProgress progress;
        InstallOnDemandRequest request;
        request.applicationName = kName;
        EXPECT_EQ(DownloadInstallOnDemandComponent(progress, request), LTaskResult::Failed) << c.what;
        // The earlier bundle works, nothing half-made lies beside it, and
        // nothing landed outside.
        EXPECT_EQ(InstalledProgram(), "#!/bin/sh\necho one\n") << c.what;
        // The set must match exactly, so a temporary or half-unpacked folder left next to the
        // bundle would fail here.
        EXPECT_EQ(FolderEntries(prefix_ / "opt"), std::set<std::string>{kFullName}) << c.what;
        // "../../evil" climbs two levels above the unpack folder and "a/../../evil" a net one, so
        // the prefix and its parent are both looked at.
        EXPECT_FALSE(PathExists(prefix_ / "evil")) << c.what;
        EXPECT_FALSE(PathExists(prefix_.path() + "/../evil")) << c.what;
        LShortString caches;
        GetCachesFolder(caches);
        // A failed attempt also has to clear its download and unpacked files out of the caches
        // folder.
        EXPECT_TRUE(FolderEntries(caches.c_str()).empty()) << c.what;
    }
    // A good zip replaces the bundle whole.
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // This is the very zip of the first case, now with its own digest, so that case failed on the
    // digest alone.
    Serve(server, good, LSha256OfBytes(good.data(), good.size()));
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    LHeadlessProgress progress;
    InstallOnDemandRequest request;
    request.applicationName = kName;
    EXPECT_EQ(DownloadInstallOnDemandComponent(progress, request), LTaskResult::Done);
    EXPECT_EQ(InstalledProgram(), "#!/bin/sh\necho two\n");
    EXPECT_EQ(FolderEntries(prefix_ / "opt"), std::set<std::string>{kFullName});
}

// No endpoint variable is set here. The request must fail before it creates even the opt folder.
TEST_F(InstallOnDemand, WithoutAServerItIsNotAvailable) {
    LHeadlessProgress progress;
    InstallOnDemandRequest request;
    request.applicationName = kName;
    request.installerTag = "rp";
    EXPECT_EQ(DownloadInstallOnDemandComponent(progress, request), LTaskResult::Failed);
    EXPECT_FALSE(PathExists(prefix_ / "opt"));
}

// A download that fails on the first component server is tried on the
// second; when both fail the error is said once.
TEST_F(InstallOnDemand, TheSecondServerServesWhenTheFirstFails) {
    const std::string zip = MakeZip("second");
    FakeHttpServer broken(FakeHttpServer::Security::Tls);
    // Every path answers 500, so already the manifest request fails on this server.
    broken.SetDefault(HttpReply::WithLength(500, "down"));
    FakeHttpServer good(FakeHttpServer::Security::Tls);
    Serve(good, zip, LSha256OfBytes(zip.data(), zip.size()));
    struct Case {
        const char* what;
        FakeHttpServer* first;
        FakeHttpServer* second;
        LTaskResult answer;
    } cases[] = {
        {"both fail", &broken, &broken, LTaskResult::Failed},
        {"the second serves", &broken, &good, LTaskResult::Done},
    };
    // The failing case has to come first: once the program is installed, a request answers Done
    // without asking a server.
    for (const Case& c : cases) {
        ScopedEnv first("TESSARY_ENDPOINT_COMPONENTS", c.first->HostPort().c_str());
        ScopedEnv second("TESSARY_ENDPOINT_COMPONENTS2", c.second->HostPort().c_str());
        LHeadlessProgress progress;
        InstallOnDemandRequest request;
        request.applicationName = kName;
        EXPECT_EQ(DownloadInstallOnDemandComponent(progress, request), c.answer) << c.what;
        if (c.answer == LTaskResult::Done) {
            // A failure on the first server stays silent when the second one delivers.
            EXPECT_TRUE(progress.Errors().empty()) << c.what << ::testing::PrintToString(progress.Errors());
            EXPECT_EQ(InstalledProgram(), "#!/bin/sh\necho second\n");
        } else {
            // Two servers failed, yet the list holds exactly one message.
            EXPECT_EQ(progress.Errors(),
                      std::vector<std::string>{"Download failed, please check your internet connection and try again"})
                << c.what;
        }
    }
    EXPECT_FALSE(broken.Requests().empty()) << "the first server was asked";
}

// Install and run: the program is looked for, installed when missing and
// started with its arguments; without a server nothing runs.
TEST_F(InstallOnDemand, InstallAndRunInstallsWhenMissingThenStarts) {
    ScopedTempDir marks;
    const std::string mark = marks / "started";
    // The program writes down its arguments when it runs.
    const std::string zip = MakeZip("\"$@\" > '" + mark + ".part'; mv '" + mark + ".part' '" + mark + "'");
    // The program runs on its own after the launch call returns, so this polls every 20 ms for
    // about 10 seconds. On a timeout it returns a text that no case expects, which makes the
    // comparison fail instead of hanging.
    const auto started = [&] {
        for (int waited = 0; access(mark.c_str(), F_OK) != 0; waited += 20) {
            if (waited > 10000) return std::string("(not started)");
            usleep(20000);
        }
        return ReadFile(mark);
    };
    // The cases build on each other in one prefix: the first must find nothing installed, the
    // second installs, and the third relies on that install.
    struct Case {
        const char* what;
        bool server;
        LTaskResult answer;
        const char* ran;  // what the program wrote ("": it did not run)
    } cases[] = {
        {"no server: not available", false, LTaskResult::Failed, ""},
        {"missing: installed, then started", true, LTaskResult::Done, "-show x\n"},
        {"installed: started without a download", true, LTaskResult::Done, "-show x\n"},
    };
    std::size_t downloads = 0;
    for (const Case& c : cases) {
        // Removes the mark of the case before, which would otherwise pass for a new start.
        unlink(mark.c_str());
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        Serve(server, zip, LSha256OfBytes(zip.data(), zip.size()));
        // The server runs in every case, but the installer is told of it only where the case has
        // one.
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", c.server ? server.HostPort().c_str() : nullptr);
        LHeadlessProgress progress;
        EXPECT_EQ(LInstallAndRunRelatedProgram(progress, kName, "-show x", "pn"), c.answer) << c.what;
        if (*c.ran) {
            EXPECT_EQ(started(), c.ran) << c.what;
        } else {
            EXPECT_NE(access(mark.c_str(), F_OK), 0) << c.what;
            EXPECT_EQ(progress.Errors(), std::vector<std::string>{kInstallOnDemandNotAvailable}) << c.what;
        }
        // The case is picked by the start of its description, so rewording that text would
        // silently drop this check.
        if (std::string(c.what).rfind("installed:", 0) == 0) {
            EXPECT_EQ(server.Requests().size(), 0u) << "nothing downloaded for an installed program";
        }
        downloads += server.Requests().size();
    }
    // Only the second case downloads, with one request for SHA256SUMS and one for the zip: 0 + 2 +
    // 0.
    EXPECT_EQ(downloads, 2u) << "the manifest and the zip, once";
    // The installed program knows it was installed for a notification.
    const std::string domain = ReadFile(LSettingsDomain::Folder() + "/com.orvelsoftware.cinevert.conf");
    EXPECT_NE(domain.find("pn"), std::string::npos) << domain;
}

// A program of the suite is installed from the same server under its full
// name and started.
TEST_F(InstallOnDemand, AProgramOfTheSuiteIsInstalledAndStarted) {
    const LSuiteProgram* program = LFindSuiteProgram("Audiora");
    ASSERT_NE(program, nullptr);
    ScopedTempDir marks;
    const std::string mark = marks / "started";
    // The program leaves its mark by the same write-then-rename as in the test above, so the file
    // is complete once it can be seen.
    const std::string zip = MakeComponentBundleZip(program->fullName, "audiora",
                                                   "echo ran > '" + mark + ".part'; mv '" + mark + ".part' '" + mark + "'");
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    ServeComponent(server, "Audiora", zip);
    ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", server.HostPort().c_str());
    EXPECT_FALSE(IsRelatedProgramInstalled("Audiora"));
    LHeadlessProgress progress;
    ASSERT_EQ(LInstallAndRunRelatedProgram(progress, "Audiora", "", "su"), LTaskResult::Done)
        << ::testing::PrintToString(progress.Errors());
    EXPECT_TRUE(IsRelatedProgramInstalled("Audiora"));
    // Ends when the mark appears or after about 10 seconds; in the latter case the comparison
    // below reports the failure.
    for (int waited = 0; access(mark.c_str(), F_OK) != 0 && waited < 10000; waited += 20) usleep(20000);
    EXPECT_EQ(ReadFile(mark), "ran\n");
    LShortString data;
    GetDataFolder(data);
    // TearDown removes only the other program's desktop entry, so this test cleans up its own.
    unlink((std::string(data.c_str()) + "/applications/com.orvelsoftware.audiora.desktop").c_str());
}

// Chains the lookups: the full name found for the short name is the input for the web word and the
// key name. An unknown name passes through unchanged, so "My Other App 2" gives "my other app 2"
// for both.
TEST(RelatedPrograms, TheTableOfTheMakersProgramsAnswersByShortAndFullName) {
    struct Case {
        const char* shortName;
        const char* fullName;  // what the short name looks up
        const char* webWord;   // what the full name looks up
        const char* keyName;
    } cases[] = {
        {"Cinevert", "Orvel Video Converter", "+videoconverter", "cinevert"},
        {"Pixavert", "Orvel Image Converter", "imageconverter", "pixavert"},
        {"Flintdisc", "Flintdisc Disc Burner", "+flintdisc", "flintdisc"},
        {"Audiora", "Audiora Audio Editor", "+audiora", "audiora"},  // a program of the suite
        // Unknown names: the short name itself, then the full name in lower case.
        {"Notaprogram", "Notaprogram", "notaprogram", "notaprogram"},
        {"cinevert", "cinevert", "cinevert", "cinevert"},  // the short name's case matters
        {"My Other App 2", "My Other App 2", "my other app 2", "my other app 2"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const char* fullName = LRelatedProgramFullName(c.shortName);
        EXPECT_STREQ(fullName, c.fullName) << c.shortName;
        // The buffers start with text so that the empty name proves something: the functions must
        // write an empty string and not just leave the buffer alone.
        char word[kLShortStringSize] = "junk";
        char key[kLShortStringSize] = "junk";
        LRelatedProgramWebWord(word, fullName);
        LRelatedProgramKeyName(key, fullName);
        EXPECT_STREQ(word, c.webWord) << c.shortName;
        EXPECT_STREQ(key, c.keyName) << c.shortName;
    }
    // An unknown name answers the very text it was given.
    const char* unknown = "Unlisted";
    // Compares the two pointers, not the characters. For an unknown name the answer is therefore
    // valid only as long as the caller's own text.
    EXPECT_EQ(LRelatedProgramFullName(unknown), unknown);
}

TEST(RelatedPrograms, AdministratorsAndTheMissingCount) {
    for (const char* group : {"sudo", "wheel", "admin"}) EXPECT_TRUE(IsAdministratorGroupName(group)) << group;
    // The match is on the whole name and its case: "adm" is only the start of "admin", and "Admin"
    // differs by a capital.
    for (const char* group : {"adm", "users", "Admin", ""}) EXPECT_FALSE(IsAdministratorGroupName(group)) << group;
    LSetUserAdministratorForTesting(1);
    // Holds only while at least four of the related programs are missing where the tests run.
    EXPECT_EQ(CountMissingRelatedPrograms(), 4);  // stops at four
    LSetUserAdministratorForTesting(-1);
    LShortString url;
    // The pages are looked up by position, so reordering the table breaks these checks. The word
    // listed with a plus in the test above appears in its page without it, and on a different site
    // from the word listed without one.
    ASSERT_TRUE(RelatedProgramWebPage(RelatedProgramsTable()[0], url));
    EXPECT_STREQ(url.c_str(), "http://www.orvelsoftware.com/videoconverter");
    ASSERT_TRUE(RelatedProgramWebPage(RelatedProgramsTable()[2], url));
    EXPECT_STREQ(url.c_str(), "http://www.orvelsoft.net/imageconverter");
}

}  // namespace
