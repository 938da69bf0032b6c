// Zip archives made by the everyday tools, changed and read through the zip
// class the factory gives.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"
#include "tests/support/CutZip.h"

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

// A file named for another kind than it holds is read by the class of what
// it holds: its first bytes decide, its name only where they do not.
TEST(ContentChecks, AFileThatHoldsSomethingElseIsReadAsWhatItHolds) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteFile(temp / "a.txt", "alpha\n"));
    const struct {
        const char* name;
        std::vector<std::string> make;  // run in the folder, a.txt the input
        const char* listed;             // the item the listing shows
    } cases[] = {
        {"seven.zip", {"7zz", "a", "-t7z", "-bd", "seven.zip", "a.txt"}, "a.txt"},
        {"notes.bin", {"sh", "-c", "bzip2 -c a.txt > notes.bin"}, "notes"},
        {"xz.tgz", {"tar", "-cJf", "xz.tgz", "a.txt"}, "a.txt"},
        {"zip.arj", {"zip", "-q", "zip.arj", "a.txt"}, "a.txt"},
        {"tgz.zip", {"tar", "-czf", "tgz.zip", "a.txt"}, "a.txt"},
        {"plain.tgz", {"tar", "-cf", "plain.tgz", "a.txt"}, "a.txt"},
        {"t.tbz2", {"tar", "-cjf", "t.tbz2", "a.txt"}, "a.txt"},
        {"zip.jar", {"zip", "-q", "zip.jar", "a.txt"}, "a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunTool(c.make, temp.path()).exitCode, 0);
        const std::string path = temp / c.name;
        LShortString extension;
        PathGetExtension(extension, path.c_str());
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), path.c_str()));
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(archive->ready) << archive->errorText.c_str();
        ASSERT_TRUE(archive->SetArchivePath(path.c_str()));
        EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        EXPECT_NE(FindListed(*archive, c.listed), nullptr);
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
              "\"big.bin\" is cut short: the archive ends inside it.");
    EXPECT_EQ(TreeBelow(out), (std::set<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(ReadFile(out + "/c.txt"), "gamma\n");
}

}  // namespace

namespace {

// An entry whose directory record states more data than the file holds (a
// download cut short and pieced together, or a lie) shares no bytes with
// another: it is named as cut, and every whole entry before and after it is
// extracted. Made by Python, stored entries written header by header.
TEST(ZipEveryday, AnEntryWhoseDataRunsPastTheEndIsNamedAndTheWholeOnesExtract) {
    const char* script =
        "import struct, sys, zlib\n"
        "zip64 = sys.argv[2] == 'zip64'\n"
        "entries = [('good1.txt', b'first whole entry\\n'), ('past_eof.bin', b'x' * 600),\n"
        "           ('sub/good2.txt', b'second whole entry\\n')]\n"
        "body, directory = b'', b''\n"
        "for name, data in entries:\n"
        "    n = name.encode(); crc = zlib.crc32(data)\n"
        "    size, extra = len(data), b''\n"
        "    if name == 'past_eof.bin':\n"
        "        size = 100000\n"
        "        if zip64: extra = struct.pack('<HHQQ', 1, 16, 1 << 40, 1 << 40); size = 0xFFFFFFFF\n"
        "    offset = len(body)\n"
        "    body += struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 0, 0, 0x21, crc, size, size, len(n), len(extra)) + n + extra + data\n"
        "    directory += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x031e, 45, 0, 0, 0, 0x21, crc, size, size,\n"
        "                             len(n), len(extra), 0, 0, 0, 0x81a40000, offset) + n + extra\n"
        "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 3, 3, len(directory), len(body), 0)\n"
        "open(sys.argv[1], 'wb').write(body + directory + end)\n";
    for (const char* kind : {"sizes", "zip64"}) {
        SCOPED_TRACE(kind);
        ScopedTempDir temp;
        const std::string path = temp / "cut.zip";
        ASSERT_EQ(RunTool({"python3", "-c", script, path, kind}).exitCode, 0);
        EXPECT_EQ(RunTool({"unzip", "-Z1", path}).output, "good1.txt\npast_eof.bin\nsub/good2.txt\n");
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        const std::string out = temp / "out";
        MakeFolders(out);
        EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        EXPECT_EQ(std::string(archive->errorText.c_str()), "\"past_eof.bin\" is cut short: the archive ends inside it.");
        EXPECT_EQ(TreeBelow(out), (std::set<std::string>{"good1.txt", "sub", "sub/good2.txt"}));
        EXPECT_EQ(ReadFile(out + "/good1.txt"), "first whole entry\n");
        EXPECT_EQ(ReadFile(out + "/sub/good2.txt"), "second whole entry\n");
        // Picked by name, the whole entry comes out alone and the run is done.
        const std::string picked = temp / "picked";
        MakeFolders(picked);
        LStringList names(1);
        names.Add("sub/good2.txt");
        EXPECT_EQ(archive->ExtractFiles(path.c_str(), picked.c_str(), &names, LExtractOptions()), LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(TreeBelow(picked), (std::set<std::string>{"sub", "sub/good2.txt"}));
    }
}

}  // namespace

namespace {

// Names that are not plain ASCII are written with the UTF-8 flag, so that
// unzip and 7-Zip show them as they were given (without it unzip reads them
// in the DOS code page); plain names stay unflagged, as the peers write them.
TEST(ZipEveryday, NamesThatAreNotAsciiAreFlaggedAsUtf8) {
    ScopedTempDir temp;
    MakeFolders(temp / "in/dossier é");
    ASSERT_TRUE(WriteFile(temp / "in/été.txt", "summer\n"));
    ASSERT_TRUE(WriteFile(temp / "in/plain.txt", "plain\n"));
    ASSERT_TRUE(WriteFile(temp / "in/dossier é/ü.txt", "umlaut\n"));
    for (const char* password : {"", "s3cret"}) {
        SCOPED_TRACE(std::string("password \"") + password + "\"");
        const std::string path = temp / (*password ? "locked.zip" : "names.zip");
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        if (*password) {
            archive->password.Set(password);
            archive->SetHasPassword(true);
        }
        LHeadlessProgress progress;
        LStringList sources(3);
        for (const char* name : {"été.txt", "plain.txt", "dossier é/ü.txt"})
            sources.Add((temp / (std::string("in/") + name)).c_str());
        ASSERT_TRUE(archive->AddFiles(&progress, &sources, 0, (temp / "in/plain.txt").c_str(), ""))
            << archive->errorText.c_str();

        ToolRun unzip = RunTool({"unzip", "-Z1", path});
        ASSERT_EQ(unzip.exitCode, 0) << unzip.errorOutput;
        EXPECT_NE(unzip.output.find("été.txt\n"), std::string::npos) << unzip.output;
        EXPECT_NE(unzip.output.find("dossier é/ü.txt\n"), std::string::npos) << unzip.output;
        ToolRun sevenZip = RunTool({"7zz", "l", "-slt", "-bd", path});
        EXPECT_NE(sevenZip.output.find("Path = été.txt\n"), std::string::npos) << sevenZip.output;
        EXPECT_NE(sevenZip.output.find("Path = dossier é/ü.txt\n"), std::string::npos) << sevenZip.output;
        ToolRun flags = RunTool({"python3", "-c",
                                 "import sys, zipfile\n"
                                 "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                 "    print(i.filename, 'utf8' if i.flag_bits & 0x800 else 'plain')\n",
                                 path});
        EXPECT_NE(flags.output.find("été.txt utf8\n"), std::string::npos) << flags.output;
        EXPECT_NE(flags.output.find("plain.txt plain\n"), std::string::npos) << flags.output;
        ToolRun tested = RunTool({"unzip", "-tqq", "-P", password, path});
        EXPECT_EQ(tested.exitCode, 0) << tested.output << tested.errorOutput;
    }
}

}  // namespace

namespace {

// Offsets of a zip's records: each entry's local header by name, and the
// central directory.
struct ZipRecordOffsets {
    std::map<std::string, std::uint64_t> local;
    std::uint64_t directory = 0;
};

ZipRecordOffsets LayoutOf(const std::string& path) {
    ToolRun run = RunTool({"python3", "-c",
                           "import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "for i in z.infolist(): print(i.filename, i.header_offset)\n"
                           "print('-', z.start_dir)\n",
                           path});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    ZipRecordOffsets layout;
    std::istringstream lines(run.output);
    std::string name;
    std::uint64_t offset = 0;
    while (lines >> name >> offset) {
        if (name == "-")
            layout.directory = offset;
        else
            layout.local[name] = offset;
    }
    return layout;
}

// A zip copied with `head -c`, so that it has no end record: the entries
// before the cut are listed and extracted, the cut is reported as such, and
// the entry the cut runs through is named. Both a zip written to a file and
// one written to a pipe (sizes in data descriptors after the data).
TEST(ZipEveryday, AZipCutWithHeadIsReadUpToTheCut) {
    ScopedTempDir temp;
    MakeFolders(temp / "tree");
    ASSERT_TRUE(WriteFile(temp / "tree/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(temp / "tree/c.txt", "gamma\n"));
    ASSERT_TRUE(WriteFile(temp / "tree/z.txt", "zeta\n"));
    ASSERT_EQ(RunTool({"sh", "-c", "head -c 60000 /dev/urandom > mid.bin"}, temp / "tree").exitCode, 0);
    ASSERT_EQ(RunTool({"zip", "-q", "../file.zip", "a.txt", "mid.bin", "c.txt", "z.txt"}, temp / "tree").exitCode, 0);
    ASSERT_EQ(RunTool({"sh", "-c", "zip -q - a.txt mid.bin c.txt z.txt > ../piped.zip"}, temp / "tree").exitCode, 0);
    const std::map<std::string, ZipRecordOffsets> layouts = {{"file.zip", LayoutOf(temp / "file.zip")},
                                                      {"piped.zip", LayoutOf(temp / "piped.zip")}};
    enum Where { InDirectory, InMidData, InCHeader, InFirstHeader };
    const struct {
        const char* zip;
        Where where;
        std::set<std::string> listed;     // empty: the archive does not open
        std::set<std::string> extracted;  // below the destination
        const char* cutEntry;             // named as cut short, or ""
    } cases[] = {
        {"file.zip", InDirectory, {"a.txt", "mid.bin", "c.txt", "z.txt"}, {"a.txt", "mid.bin", "c.txt", "z.txt"}, ""},
        {"file.zip", InMidData, {"a.txt", "mid.bin"}, {"a.txt"}, "mid.bin"},
        {"file.zip", InCHeader, {"a.txt", "mid.bin"}, {"a.txt", "mid.bin"}, ""},
        {"file.zip", InFirstHeader, {}, {}, ""},
        {"piped.zip", InDirectory, {"a.txt", "mid.bin", "c.txt", "z.txt"}, {"a.txt", "mid.bin", "c.txt", "z.txt"}, ""},
        {"piped.zip", InMidData, {"a.txt", "mid.bin"}, {"a.txt"}, "mid.bin"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const ZipRecordOffsets& layout = layouts.at(c.zip);
        const std::uint64_t cut = c.where == InDirectory  ? layout.directory + 30
                                  : c.where == InMidData  ? layout.local.at("mid.bin") + 30000
                                  : c.where == InCHeader  ? layout.local.at("c.txt") + 20
                                                          : 20;
        SCOPED_TRACE(std::string(c.zip) + " cut at " + std::to_string(cut));
        const std::string path = temp / ("cut" + std::to_string(++n) + ".zip");
        ASSERT_EQ(RunTool({"sh", "-c", "head -c " + std::to_string(cut) + " \"$0\" > \"$1\"", temp / c.zip, path})
                      .exitCode,
                  0);
        const std::string cutText = "The archive is cut short: it ends before its directory, and " +
                                    std::to_string(c.listed.size()) +
                                    (c.listed.size() == 1 ? " entry was" : " entries were") + " found before the cut.";

        std::unique_ptr<LArchiveBase> listing = OpenThroughFactory(path);
        ASSERT_NE(listing, nullptr);
        if (c.listed.empty()) {
            EXPECT_EQ(listing->ReadContents(path.c_str(), nullptr), LArchiveResult::Failed);
        } else {
            ASSERT_EQ(listing->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
            EXPECT_EQ(ListedNames(*listing), c.listed);
            EXPECT_FALSE(listing->IsEditable());
        }
        EXPECT_EQ(std::string(listing->errorText.c_str()), cutText);

        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        const std::string out = temp / ("out" + std::to_string(n));
        MakeFolders(out);
        EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        const std::string said = archive->errorText.c_str();
        EXPECT_EQ(said.rfind(cutText, 0), 0u) << said;
        if (*c.cutEntry) {
            EXPECT_NE(said.find(std::string("\"") + c.cutEntry + "\""), std::string::npos) << said;
        }
        EXPECT_EQ(TreeBelow(out), c.extracted);
        for (const std::string& name : c.extracted) {
            ToolRun same = RunTool({"cmp", temp / ("tree/" + name), out + "/" + name});
            EXPECT_EQ(same.exitCode, 0) << name;
        }
    }
}

}  // namespace

namespace {

// Zips made by zip, Python and 7zz, cut at every kind of place: never
// refused as zip bombs, every whole entry before the cut comes out as it
// was, and the run fails saying the archive is cut.
TEST(ZipEveryday, ZipsCutAnywhereAreNeverTakenForBombsAndGiveTheirWholeEntries) {
    ScopedTempDir temp;
    const std::vector<CutZip> cuts = MakeCutZips(temp.path());
    ASSERT_FALSE(cuts.empty());
    int n = 0;
    for (const CutZip& cut : cuts) {
        SCOPED_TRACE(cut.label);
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(cut.path);
        ASSERT_NE(archive, nullptr);
        const LArchiveResult listed = archive->ReadContents(cut.path.c_str(), nullptr);
        EXPECT_EQ(listed == LArchiveResult::Done, cut.opens) << archive->errorText.c_str();
        const std::string out = temp / ("out" + std::to_string(++n));
        MakeFolders(out);
        EXPECT_EQ(archive->ExtractAll(cut.path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        const std::string said = archive->errorText.c_str();
        EXPECT_EQ(said.find("overlap"), std::string::npos) << said;
        EXPECT_EQ(said.find("bomb"), std::string::npos) << said;
        EXPECT_NE(said.find("cut short"), std::string::npos) << said;
        // (The folder "sub" may come before its file is found cut.)
        std::set<std::string> files = TreeBelow(out);
        files.erase("sub");
        EXPECT_EQ(files, cut.whole);
        for (const std::string& name : cut.whole) {
            EXPECT_EQ(RunTool({"cmp", temp / ("tree/" + name), out + "/" + name}).exitCode, 0) << name;
        }
    }
}

}  // namespace
