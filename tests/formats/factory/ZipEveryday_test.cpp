// Zip archives made by the everyday tools, changed and read through the zip
// class the factory gives.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"

namespace {

using namespace tessary::test;

std::set<std::string> StoredNames(const std::string& path) {
    std::set<std::string> names;
    ToolRun run = RunTool({"python3", "-c",
                           "import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)", path});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::size_t at = 0;
    for (std::size_t end; (end = run.output.find('\n', at)) != std::string::npos; at = end + 1)
        names.insert(run.output.substr(at, end - at));
    return names;
}

TEST(ZipEveryday, DeleteTakesOutExactlyTheChosenStoredEntry) {
    ScopedTempDir temp;
    const std::string path = temp / "abs.zip";
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    z.writestr(zipfile.ZipInfo('abs.txt'), b'relative')\n"
                       "    z.writestr(zipfile.ZipInfo('/abs.txt'), b'absolute')\n"
                       "    z.writestr(zipfile.ZipInfo('other.txt'), b'other')\n",
                       path})
                  .exitCode,
              0);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    // The listing shows the stored "/abs.txt" in a folder "/" of its own.
    const LArchiveItem* absolute = FindListed(*archive, "//abs.txt");
    ASSERT_NE(absolute, nullptr);
    LHeadlessProgress progress;
    OneItem chosen(*absolute);
    ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), chosen.head)) << archive->errorText.c_str();
    EXPECT_EQ(StoredNames(path), (std::set<std::string>{"abs.txt", "other.txt"}));
    ExpectPeersAcceptZip(path);
}

}  // namespace

namespace {

TEST(ContentChecks, AFileThatHoldsSomethingElseIsNamedForWhatItHolds) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteFile(temp / "a.txt", "alpha\n"));
    const struct {
        const char* name;
        std::vector<std::string> make;  // run in the folder, a.txt the input
        const char* says;               // "" when the file opens
    } cases[] = {
        {"seven.zip", {"7zz", "a", "-t7z", "-bd", "seven.zip", "a.txt"}, "it holds a 7z archive, not a zip archive"},
        {"notes.bin", {"sh", "-c", "bzip2 -c a.txt > notes.bin"}, "it holds a bzip2-compressed file, not a zip archive"},
        {"xz.tgz", {"tar", "-cJf", "xz.tgz", "a.txt"}, "it holds an xz-compressed file, not a tar archive"},
        {"zip.arj", {"zip", "-q", "zip.arj", "a.txt"}, "it holds a zip archive, not an arj archive"},
        {"gz.iso", {"sh", "-c", "gzip -c a.txt > gz.iso"}, "it holds a gzip-compressed file, not a disc image"},
        {"plain.tgz", {"tar", "-cf", "plain.tgz", "a.txt"}, ""},
        {"t.tbz2", {"tar", "-cjf", "t.tbz2", "a.txt"}, ""},
        {"zip.jar", {"zip", "-q", "zip.jar", "a.txt"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunTool(c.make, temp.path()).exitCode, 0);
        const std::string path = temp / c.name;
        LShortString extension;
        PathGetExtension(extension, path.c_str());
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path.c_str()));
        ASSERT_NE(archive, nullptr);
        if (*c.says == 0) {
            ASSERT_TRUE(archive->ready) << archive->errorText.c_str();
            ASSERT_TRUE(archive->SetArchivePath(path.c_str()));
            EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
            EXPECT_NE(FindListed(*archive, "a.txt"), nullptr);
            continue;
        }
        EXPECT_FALSE(archive->ready);
        EXPECT_EQ(std::string(archive->errorText.c_str()),
                  "The file \"" + std::string(c.name) + "\" cannot be opened: " + c.says + ".");
    }
}

}  // namespace

namespace {

// A zip whose last entry's data was cut short (the copy ends inside it, and
// its directory follows at once, as a copy pieced together leaves it): the
// whole entries come out, and the cut one is named as cut.
TEST(ZipEveryday, AZipCutInsideItsLastEntryExtractsTheWholeOnes) {
    ScopedTempDir temp;
    MakeFolders(temp / "tree");
    ASSERT_TRUE(WriteFile(temp / "tree/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(temp / "tree/c.txt", "gamma\n"));
    ASSERT_EQ(RunTool({"sh", "-c", "head -c 200000 /dev/urandom > big.bin"}, temp / "tree").exitCode, 0);
    ASSERT_EQ(RunTool({"zip", "-q", "../whole.zip", "a.txt", "c.txt", "big.bin"}, temp / "tree").exitCode, 0);
    const std::string path = temp / "cut.zip";
    // The bytes up to 100,000 (inside big.bin), then the directory and its end
    // record, the directory's offset set to where it now lies.
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import struct, sys\n"
                       "data = open(sys.argv[1], 'rb').read()\n"
                       "end = data.rfind(b'PK\\x05\\x06')\n"
                       "start = struct.unpack('<I', data[end + 16:end + 20])[0]\n"
                       "tail = bytearray(data[start:])\n"
                       "struct.pack_into('<I', tail, end - start + 16, 100000)\n"
                       "open(sys.argv[2], 'wb').write(data[:100000] + bytes(tail))\n",
                       temp / "whole.zip", path})
                  .exitCode,
              0);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    const std::string out = temp / "out";
    MakeFolders(out);
    EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
    EXPECT_EQ(std::string(archive->errorText.c_str()),
              "\"big.bin\" was not extracted: the archive is cut short, and ends before this entry's data does.");
    EXPECT_EQ(TreeBelow(out), (std::set<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(ReadFile(out + "/c.txt"), "gamma\n");
}

}  // namespace
