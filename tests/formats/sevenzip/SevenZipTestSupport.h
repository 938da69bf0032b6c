#pragma once
// Helpers shared by the 7-Zip tests: the one set of fixture archives they
// all read.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <map>
#include <vector>

#include "formats/sevenzip/L7ZipArchive.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

// One entry of the tool's own technical listing ("7zz l -slt"), read by key.
struct ToolEntry {
    std::uint64_t size = 0;
    bool folder = false;
    bool encrypted = false;
    std::string link;  // "Symbolic Link" (tar)
    bool operator==(const ToolEntry&) const = default;
};

// The entries by path; empty when the tool cannot list the archive (names
// encrypted with another password). The password reaches the tool on its
// command line: the program never does that, the tests may.
inline std::map<std::string, ToolEntry> ToolListing(const std::string& archive, const std::string& password = "") {
    // Without a password a dummy one: the tool must not wait for one.
    std::vector<std::string> argv = {"7zz", "l", "-slt", "-p" + (password.empty() ? "none" : password), archive};
    const std::string output = RunTool(argv).output;
    std::map<std::string, ToolEntry> entries;
    std::size_t position = output.find("\n----------\n");
    if (position == std::string::npos) return entries;
    position += 12;
    std::string path;
    ToolEntry entry;
    auto finish = [&] {
        if (!path.empty()) entries[path] = entry;
        path.clear();
        entry = ToolEntry();
    };
    while (position <= output.size()) {
        std::size_t end = output.find('\n', position);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(position, end - position);
        position = end + 1;
        const std::size_t equals = line.find(" = ");
        if (line.empty()) finish();
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 3);
        if (key == "Path") path = value;
        if (key == "Size" && !value.empty()) entry.size = std::stoull(value);
        if ((key == "Folder" && value == "+") || (key == "Attributes" && value.rfind('D', 0) == 0)) entry.folder = true;
        if (key == "Encrypted") entry.encrypted = value == "+";
        if (key == "Symbolic Link") entry.link = value;
    }
    finish();
    return entries;
}

// The archive object of the 7-Zip archive at the path, its contents read
// (with the password when one is given).
inline std::unique_ptr<L7ZipArchive> OpenSevenZip(const std::string& path, const std::string& password = "") {
    auto archive = std::make_unique<L7ZipArchive>();
    EXPECT_TRUE(archive->SetArchivePath(path.c_str()));
    archive->password.Set(password.c_str());
    EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    return archive;
}

// The tool the 7-Zip tests run themselves.
inline const std::string kSevenZipTool = "/usr/bin/7zz";
// The password of the fixture archives.
inline const std::string kSevenZipPassword = "fixture secret";
// A password that a shell or an option parser would take apart.
inline const std::string kHostilePassword = "pa ss\"$(w)";
// The time of every entry of the fixture tree.
inline constexpr char kSevenZipEntryTime[] = "2024-01-02 03:04:05";

// The archives the 7-Zip tests read, made once per test program with 7zz,
// tar, gzip, bzip2, xz, dpkg-deb and Python's tarfile from one source tree:
//   tree/ (a.txt, b.bin, empty/, sub/with space é.txt, sub/deeper/-c.txt; every
//   entry dated kSevenZipEntryTime), pkg/ (a Debian package's tree);
//   plain.7z, solid.7z, data.7z (encrypted data), names.7z (encrypted names),
//   split.7z.001.., x.zip, locked.zip (encrypted), not-zip.zip (a 7z), t.tar,
//   t.tar.gz, t.tgz, t.tar.bz2, t.tar.xz, x.deb, empty.7z, junk.7z (no
//   archive), notes.txt with .gz, .bz2 and .xz, top.7z (".profile", "a:b"),
//   climb.7z ("../x" and "a/y"), climb.tar ("../x2", "ok/../../x3",
//   "/abs/y", "good").
class SevenZipFixtures {
public:
    static const std::string& Folder() {
        static std::unique_ptr<ScopedTempDir> dir;
        if (!dir) {
            dir = std::make_unique<ScopedTempDir>();
            Make(dir->path());
        }
        return dir->path();
    }
    static std::string At(const std::string& name) { return Folder() + "/" + name; }

private:
    static void Run(const std::string& folder, const std::vector<std::string>& argv) {
        const ToolRun run = RunTool(argv, folder);
        ASSERT_EQ(run.exitCode, 0) << argv[0] << " " << argv[1] << ": " << run.errorOutput;
    }

    static void Make(const std::string& d) {
        Run(d, {"mkdir", "-p", "tree/sub/deeper", "tree/empty", "pkg/DEBIAN", "pkg/usr/share/doc/x", "hostile/sub/a",
                "top", "emptydir"});
        ASSERT_TRUE(WriteFile(d + "/tree/a.txt", "alpha\n"));
        ASSERT_TRUE(WriteFile(d + "/tree/b.bin", Noise(3000)));
        ASSERT_TRUE(WriteFile(d + "/tree/sub/with space é.txt", "beta\n"));
        ASSERT_TRUE(WriteFile(d + "/tree/sub/deeper/-c.txt", "gamma\n"));
        Run(d, {"find", "tree", "-exec", "touch", "-h", "-d", kSevenZipEntryTime, "{}", "+"});
        ASSERT_TRUE(WriteFile(d + "/pkg/DEBIAN/control",
                              "Package: x\nVersion: 1.0\nArchitecture: all\nMaintainer: a <a@b.c>\nDescription: x\n"));
        ASSERT_TRUE(WriteFile(d + "/pkg/usr/share/doc/x/README", "hi\n"));
        const std::string pw = "-p" + kSevenZipPassword;
        Run(d, {"7zz", "a", "-ms=off", "plain.7z", "tree"});
        Run(d, {"7zz", "a", "-ms=on", "solid.7z", "tree"});
        Run(d, {"7zz", "a", pw, "data.7z", "tree"});
        Run(d, {"7zz", "a", pw, "-mhe=on", "names.7z", "tree"});
        Run(d, {"7zz", "a", "-v1k", "split.7z", "tree"});
        Run(d, {"7zz", "a", "-tzip", "x.zip", "tree"});
        Run(d, {"7zz", "a", "-tzip", pw, "locked.zip", "tree"});
        Run(d, {"cp", "solid.7z", "not-zip.zip"});
        Run(d, {"tar", "cf", "t.tar", "tree"});
        Run(d, {"tar", "czf", "t.tar.gz", "tree"});
        Run(d, {"tar", "czf", "t.tgz", "tree"});
        Run(d, {"tar", "cjf", "t.tar.bz2", "tree"});
        Run(d, {"tar", "cJf", "t.tar.xz", "tree"});
        Run(d, {"dpkg-deb", "--build", "pkg", "x.deb"});
        Run(d + "/emptydir", {"7zz", "a", "../empty.7z", "."});
        ASSERT_TRUE(WriteFile(d + "/junk.7z", "this is no archive"));
        ASSERT_TRUE(WriteFile(d + "/notes.txt", "one stream\n" + Noise(2000, 3)));
        Run(d, {"gzip", "-k", "notes.txt"});
        Run(d, {"bzip2", "-k", "notes.txt"});
        Run(d, {"xz", "-k", "notes.txt"});
        ASSERT_TRUE(WriteFile(d + "/top/.profile", "dot\n"));
        ASSERT_TRUE(WriteFile(d + "/top/a:b", "colon\n"));
        Run(d + "/top", {"7zz", "a", "../top.7z", ".profile", "a:b"});
        // "../x" stored as it was given, from a sub-folder.
        ASSERT_TRUE(WriteFile(d + "/hostile/x", "outside\n"));
        ASSERT_TRUE(WriteFile(d + "/hostile/sub/a/y", "inside\n"));
        Run(d + "/hostile/sub", {"7zz", "a", "-spf", "../../climb.7z", "../x", "a/y"});
        Run(d, {"python3", "-c",
                "import io, sys, tarfile\n"
                "with tarfile.open(sys.argv[1], 'w') as t:\n"
                "    for name, data in (('../x2', b'bad'), ('ok/../../x3', b'bad'), ('/abs/y', b'abs'), ('good', "
                "b'g')):\n"
                "        info = tarfile.TarInfo(name); info.size = len(data); t.addfile(info, io.BytesIO(data))\n",
                d + "/climb.tar"});
    }
};

}  // namespace tessary::test
