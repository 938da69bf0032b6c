// Extraction through the 7-Zip tool when single entries fail or are links:
// archives made here with Python's tarfile and 7zz; what lands in the
// destination, what is reported, and that nothing lands outside it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/sevenzip/L7ZipExtractRepair.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using tessary::test::FolderEntries;
using tessary::test::Noise;
using tessary::test::OpenSevenZip;
using tessary::test::ProgressTaskRecorder;
using tessary::test::ReadFile;
using tessary::test::RunTool;
using tessary::test::ScopedTempDir;
using tessary::test::ScriptedAnswerer;
using tessary::test::TreeContents;
using tessary::test::WriteFile;

namespace {

// A tar written by Python's tarfile: each member is (name, kind, data or
// link target), kind one of "file", "dir", "sym", "hard".
struct Member {
    std::string name, kind, value;
};

// Each member travels as three command-line arguments after the path, and the tar keeps them in
// the order given, so a test decides whether a link comes before an entry beneath it. The ASSERT
// at the end leaves only this helper: a failed run marks the test as failed, but the caller goes
// on.
void MakeTar(const std::string& path, const std::vector<Member>& members) {
    // A file's size is set from the encoded bytes, since addfile copies exactly info.size bytes
    // and the default of 0 would store an empty file. Folders and links skip that branch and carry
    // no data; a folder gets its value as link name, so the callers pass "".
    std::string script =
        "import io, sys, tarfile\n"
        "with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:\n"
        "    args = sys.argv[2:]\n"
        "    for i in range(0, len(args), 3):\n"
        "        name, kind, value = args[i:i + 3]\n"
        "        info = tarfile.TarInfo(name)\n"
        "        if kind == 'file':\n"
        "            info.size = len(value.encode()); t.addfile(info, io.BytesIO(value.encode())); continue\n"
        "        info.type = {'dir': tarfile.DIRTYPE, 'sym': tarfile.SYMTYPE, 'hard': tarfile.LNKTYPE}[kind]\n"
        "        info.linkname = value\n"
        "        t.addfile(info)\n";
    std::vector<std::string> argv = {"python3", "-c", script, path};
    // Three arguments for each member match the script's step of 3: two members give six
    // arguments, read at offsets 0 and 3.
    for (const Member& m : members) argv.insert(argv.end(), {m.name, m.kind, m.value});
    ASSERT_EQ(RunTool(argv).exitCode, 0);
}

LExtractOptions All() {
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    return options;
}

}  // namespace

// Each archive holds a good "ok.txt" and one entry that must be reported. The run counts as
// failed, yet "ok.txt" still has to arrive, so a failure must neither hide the good entries nor go
// unmentioned.
TEST(SevenZipExtractRepair, EntriesTheToolWroteCleanlyArePlacedAndTheRestNamed) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "outside", dir / "src"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(dir / "outside/victim.txt", "victim\n"));
    // The link precedes the entry beneath it, so a tool that followed links would already have
    // "link" in place when it came to write "link/evil.txt" through it.
    MakeTar(dir / "sym.tar", {{"ok.txt", "file", "ok\n"}, {"link", "sym", "../outside"}, {"link/evil.txt", "file", "evil\n"}});
    // Here the link leads to a folder inside the destination and is kept, so the entry beneath it
    // is the one refused: neither "dest/in/x" nor "dest/sub/x" may appear.
    MakeTar(dir / "in.tar", {{"ok.txt", "file", "ok\n"}, {"sub", "dir", ""}, {"in", "sym", "sub"}, {"in/x", "file", "x\n"}});
    MakeTar(dir / "hard.tar", {{"ok.txt", "file", "ok\n"}, {"victim", "hard", "../outside/victim.txt"}});
    // Data damaged in one entry of a 7z archive that stores without packing.
    ASSERT_TRUE(WriteFile(dir / "src/big.bin", Noise(100000)));
    ASSERT_TRUE(WriteFile(dir / "src/ok.txt", "ok\n"));
    // Stored without packing (-mx0), the file data lies in the archive byte for byte, and without
    // solid blocks (-ms=off) each file has a block of its own, so damage to one leaves the other
    // readable.
    ASSERT_EQ(RunTool({"7zz", "a", "-mx0", "-ms=off", dir / "crc.7z", "big.bin", "ok.txt"}, dir / "src").exitCode, 0);
    std::string bytes = ReadFile(dir / "crc.7z");
    // Packed data begins after the 32-byte start header, and "ok.txt" takes only 3 bytes, so
    // offset 5000 falls within the 100000 bytes of "big.bin" whichever file is stored first. An
    // XOR with a value other than zero is sure to change the byte, so the checksum cannot match.
    bytes[5000] ^= 0x5a;
    ASSERT_TRUE(WriteFile(dir / "crc.7z", bytes));

    const struct Case {
        const char* archive;
        std::vector<std::string> reported;  // the names, the first one's reason told
        // Keys are paths below the temporary folder; values are "d" for a folder, "f:" and the
        // contents for a file, "l:" and the target for a link.
        std::map<std::string, std::string> beside;  // placed besides "ok.txt"
    } cases[] = {
        // The entry beneath the refused link lands in a plain folder of its name.
        {"sym.tar", {"link"}, {{"dest/link", "d"}, {"dest/link/evil.txt", "f:evil\n"}}},
        // Nothing is written through a link that is kept.
        {"in.tar", {"in/x"}, {{"dest/sub", "d"}, {"dest/in", "l:sub"}}},
        {"hard.tar", {"victim"}, {}},
        {"crc.7z", {"big.bin"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        auto archive = OpenSevenZip(dir / c.archive);
        ScopedTempDir out;
        // The destination lies one level below the folder that is compared. An entry that climbed
        // out through "../outside" would land at "outside" beside "dest" and show up as an extra
        // key in the tree.
        const std::string destination = out / "dest";
        LHeadlessProgress progress;
        ProgressTaskRecorder runner(progress);
        int owner = 0;
        // The owner is just the address of a local int. Setting it before the call is what sends
        // the messages to errorText instead of to the progress object.
        archive->owner = &owner;
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), destination.c_str(), All()), LArchiveResult::Failed);
        std::map<std::string, std::string> tree = c.beside;
        // These two are common to all cases. The comparison that follows is exact, so a leftover
        // staging folder or a partly written "big.bin" fails it just as a missing file does.
        tree.insert({{"dest", "d"}, {"dest/ok.txt", "f:ok\n"}});
        EXPECT_EQ(TreeContents(out.path()), tree);
        // With an owner window nothing is told as it comes: the archive's
        // text names the entries, the first with its reason.
        EXPECT_TRUE(progress.Errors().empty()) << progress.Errors().front();
        const std::string said = archive->errorText.c_str();
        ASSERT_FALSE(c.reported.empty());
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a "starts with" test: the text must open with the first entry's name and go on to a
        // reason.
        EXPECT_EQ(said.rfind("\"" + c.reported.front() + "\" was not extracted: ", 0), 0u) << said;
        for (std::size_t i = 1; i < c.reported.size(); ++i) {
            EXPECT_NE(said.find("\"" + c.reported[i] + "\""), std::string::npos) << said;
        }
    }
    // Checked once after all the cases, contents included, so a write by any of them into the
    // victim or its folder is caught here.
    EXPECT_EQ(TreeContents(dir / "outside"), (std::map<std::string, std::string>{{"victim.txt", "f:victim\n"}}));
}

// Links keep the target the archive stores when it leads inside the
// destination; an absolute one is refused by name, the rest still extracts.
TEST(SevenZipExtractRepair, LinksKeepTheTargetTheArchiveStoresInsideTheDestination) {
    ScopedTempDir dir;
    // A symbolic link's target counts from the link's own folder, a hard link's from the root of
    // the archive: "lib/up" says "../data/x" where "lib/same" says "data/x". "lib/rel.so" points
    // at the refused "lib/abs.so" and is still expected, so a link may be kept though its target
    // is absent.
    MakeTar(dir / "links.tar", {{"lib", "dir", ""},
                                {"lib/abs.so", "sym", "/usr/lib/x86_64-linux-gnu/libz.so.1"},
                                {"lib/rel.so", "sym", "abs.so"},
                                {"lib/up", "sym", "../data/x"},
                                {"data/x", "file", "x\n"},
                                {"lib/same", "hard", "data/x"}});
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "tree/lib"}).exitCode, 0);
    ASSERT_EQ(symlink("/etc/hostname", (dir / "tree/lib/abs").c_str()), 0);
    // This target climbs with ".." but comes back to tree/lib, so it stays inside; a ".." alone is
    // no ground for refusing a link.
    ASSERT_EQ(symlink("../lib", (dir / "tree/lib/self").c_str()), 0);
    // With -snl the tool stores the links themselves; without it the archive would hold what they
    // point to and there would be no link to judge.
    ASSERT_EQ(RunTool({"7zz", "a", "-snl", dir / "links.7z", "tree"}, dir.path()).exitCode, 0);

    const struct Case {
        const char* archive;
        // The whole expected content of the destination, so the refused link must be missing from
        // it and not replaced by an empty file or a folder.
        std::map<std::string, std::string> tree;
        const char* refused;
    } cases[] = {
        {"links.tar",
         {{"lib", "d"},
          {"lib/rel.so", "l:abs.so"},
          {"lib/up", "l:../data/x"},
          {"lib/same", "f:x\n"},
          {"data", "d"},
          {"data/x", "f:x\n"}},
         "lib/abs.so"},
        {"links.7z", {{"tree", "d"}, {"tree/lib", "d"}, {"tree/lib/self", "l:../lib"}}, "tree/lib/abs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        auto archive = OpenSevenZip(dir / c.archive);
        ScopedTempDir out;
        LHeadlessProgress progress;
        ProgressTaskRecorder runner(progress);
        int owner = 0;
        archive->owner = &owner;
        EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), All()), LArchiveResult::Failed);
        EXPECT_NE(std::string(archive->errorText.c_str())
                      .find(std::string("\"") + c.refused +
                            "\" was not extracted: it is a link that leads out of the destination folder."),
                  std::string::npos)
            << archive->errorText.c_str();
        EXPECT_EQ(TreeContents(out.path()), c.tree);
    }
}

TEST(SevenZipExtractRepair, APathDeeperThanTheSystemAllowsLeavesNoStagingFolder) {
    ScopedTempDir dir;
    std::string deep;
    // 3000 times "d/" makes a path of 6000 characters, beyond the 4096 that Linux takes in a
    // single path.
    for (int i = 0; i < 3000; ++i) deep += "d/";
    MakeTar(dir / "deep.tar", {{"ok.txt", "file", "ok\n"}, {deep + "f.txt", "file", "f\n"}});
    auto archive = OpenSevenZip(dir / "deep.tar");
    ScopedTempDir out;
    EXPECT_EQ(archive->ExtractAll(archive->path.c_str(), out.path().c_str(), All()), LArchiveResult::Failed);
    // Only the top level is listed, and it must hold "ok.txt" alone: no "d" from a partly built
    // chain of folders and no staging folder that could not be removed.
    EXPECT_EQ(FolderEntries(out.path()), std::set<std::string>{"ok.txt"});
    // The long name is checked by its beginning here and by its end in the next check, which also
    // wants the usual wording after it.
    EXPECT_EQ(std::string(archive->errorText.c_str()).rfind("\"d/d/d/", 0), 0u) << archive->errorText.c_str();
    EXPECT_NE(std::string(archive->errorText.c_str()).find("/f.txt\" was not extracted: "), std::string::npos)
        << archive->errorText.c_str();
}

TEST(SevenZipExtractRepair, AListingCutAtItsLimitIsSaidForEveryFormatAndStaysReadOnly) {
    ScopedTempDir dir;
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(WriteFile(dir / name, name));
    ASSERT_EQ(RunTool({"tar", "cf", "t.tar", "a", "b", "c", "d"}, dir.path()).exitCode, 0);
    ASSERT_EQ(RunTool({"7zz", "a", "t.7z", "a", "b", "c", "d"}, dir.path()).exitCode, 0);
    for (const char* name : {"t.tar", "t.7z"}) {
        // The archives hold four entries, so 3 cuts the listing and 4 fits exactly: reaching the
        // limit without passing it must not count as cut.
        for (std::size_t limit : {3u, 4u}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(limit));
            L7ZipArchive archive;
            ASSERT_TRUE(archive.SetArchivePath((dir / name).c_str()));
            // The limit has to be in place before ReadContents, which applies it while building
            // the list.
            archive.listingLimit = limit;
            ScriptedAnswerer answerer;
            // An answer is queued only where the warning is expected; with a limit of 4 no box may
            // come up at all.
            if (limit == 3) answerer.AnswerBox(1);
            ASSERT_EQ(archive.ReadContents(archive.path.c_str(), nullptr), LArchiveResult::Done);
            std::size_t count = 0;
            for (const LArchiveItem* item = archive.items; item != nullptr; item = item->next) ++count;
            EXPECT_EQ(count, archive.listingLimit);
            // A cut listing does not show all that the archive holds, so the archive must not be
            // editable, even though ReadContents itself returned Done.
            EXPECT_EQ(archive.IsEditable(), limit == 4);
            ASSERT_EQ(answerer.boxes().size(), limit == 3 ? 1u : 0u);
            // No box was shown in this case, so boxes()[0] below would read past the end of an
            // empty list.
            if (limit == 4) continue;
            EXPECT_EQ(answerer.boxes()[0].headline, "Open Archive Warning");
            EXPECT_EQ(answerer.boxes()[0].text,
                      "Your archive file exceeds the limit. Only a few portion of the file will be opened");
        }
    }
}

TEST(SevenZipExtractRepair, ACompressedTarballExtractsItsContentsWhetherListedOrNot) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "tree/sub"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(dir / "tree/sub/a.txt", "alpha\n"));
    for (const char* name : {"t.tar.bz2", "t.tar.xz", "t.tgz"}) {
        SCOPED_TRACE(name);
        // The "a" in "caf" makes tar choose the compression from the file name's ending, so one
        // command builds all three kinds.
        ASSERT_EQ(RunTool({"tar", "caf", name, "tree"}, dir.path()).exitCode, 0);
        L7ZipArchive archive;
        ASSERT_TRUE(archive.SetArchivePath((dir / name).c_str()));
        ScopedTempDir out;
        // Nothing has called ReadContents on this object, so ExtractAll must find out by itself
        // that a tar lies within the compressed layer. The comparison below expects the tar's
        // files and folders, with no intermediate .tar left beside them.
        EXPECT_EQ(archive.ExtractAll(archive.path.c_str(), out.path().c_str(), All()), LArchiveResult::Done)
            << archive.errorText.c_str();
        EXPECT_EQ(TreeContents(out.path()), (std::map<std::string, std::string>{
                                          {"tree", "d"}, {"tree/sub", "d"}, {"tree/sub/a.txt", "f:alpha\n"}}));
    }
}

TEST(SevenZipExtractRepair, ErrorLinesNameTheirEntriesOrFailTheWholeRun) {
    // The folder the tool was told to write into. Its path is cut from the front of a reported
    // name: "/d/Tessary - t.temp/link/evil.txt" becomes "link/evil.txt". It contains spaces and a
    // dash, so names cannot be found by splitting at those.
    const std::string output = "/d/Tessary - t.temp";
    const struct Case {
        const char* errors;
        bool single;                     // every line names one entry
        std::vector<std::string> names;  // (refused links: what follows the message)
    } cases[] = {
        {"ERROR: Cannot open output file : errno=20 : Not a directory : /d/Tessary - t.temp/link/evil.txt\n"
         "ERROR: Dangerous link path was ignored : link : ../outside\n",
         true,
         {"link/evil.txt", "link : ../outside"}},
        {"ERROR: CRC Failed : ./src/a : b.bin\n\n", true, {"src/a : b.bin"}},
        {"ERROR: Data Error in encrypted file. Wrong password? : a.txt\n", false, {}},
        {"ERROR: t.7z\nCannot open encrypted archive. Wrong password?\n", false, {}},
        {"ERROR: t.tar : Can not open the file as archive\n", false, {}},
        {"ERROR: errno=2 : No such file or directory\n", false, {}},
        {"ERRORS:\nUnexpected end of archive\n", false, {}},
        {"ERROR: CRC Failed : ../up\n", false, {}},
        {"ERROR: Data Error : #0\n", true, {"#0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        std::vector<L7ZipEntryError> errors;
        // One line that names no entry, or a name that climbs out such as "../up", makes the whole
        // result false. What the list then holds is not checked, so callers should not rely on it.
        EXPECT_EQ(L7ZipReadEntryErrors(c.errors, output, errors), c.single);
        if (!c.single) continue;
        std::vector<std::string> names;
        // A refused link keeps the text after the message whole, as "link : ../outside", because "
        // : " may also be part of a name, as in "src/a : b.bin", and so does not mark a sure place
        // to split.
        for (const L7ZipEntryError& e : errors) names.push_back(e.refusedLink ? e.rest : e.name);
        EXPECT_EQ(names, c.names);
    }
    // "#<number>" is the tool's name for a block of packed data, unless the
    // run wrote an entry of that name.
    {
        ScopedTempDir written;
        // With this file on disk "#12" is an entry's name, while "#0" has no file and is taken for
        // a block. "#1a" is not a plain number and stays an entry in any case.
        ASSERT_TRUE(WriteFile(written / "#12", "an entry\n"));
        std::vector<L7ZipEntryError> errors;
        const std::string unwritable =
            "ERROR: Cannot open output file : errno=13 : Permission denied : " + written.path() + "/#3\n";
        ASSERT_TRUE(L7ZipReadEntryErrors(
            "ERROR: Data Error : #0\nERROR: CRC Failed : #12\nERROR: CRC Failed : #1a\n" + unwritable, written.path(),
            errors));
        // Stops the test before the indexed checks below if a line was dropped or split in two.
        ASSERT_EQ(errors.size(), 4u);
        EXPECT_TRUE(errors[0].block);
        EXPECT_FALSE(errors[1].block);
        EXPECT_FALSE(errors[2].block);
        EXPECT_EQ(errors[3].name, "#3");  // an entry the tool could not write
        EXPECT_FALSE(errors[3].block);
    }
    // Targets are followed from the folder that holds the link: "../x/y" from "lib/up" gives "x/y"
    // inside, "../../x" climbs above the root. "c/../../d" from "a/b" would come to "d" by its
    // text alone, yet is refused: where ".." leads after a name depends on whether that name is
    // itself a link.
    const struct {
        const char *link, *target;
        bool inside;
    } links[] = {{"a", "b", true},          {"a", "../b", false},  {"lib/up", "../x/y", true}, {"lib/up", "../../x", false},
                 {"a/b/c", "../../d", true}, {"a", "/etc/x", false}, {"a", "./.././b", false}, {"a/b", "c/../../d", false}};
    for (const auto& l : links) EXPECT_EQ(L7ZipLinkStaysInside(l.link, l.target), l.inside) << l.link << " " << l.target;
}

// An error outside every entry's data (here the stated size of the block's
// one chunk) is named by the block's number, "#0": the entries unpacked from
// the block passed their checks and are placed, and the user is told of the
// block, never of an entry "#0".
TEST(SevenZipExtractRepair, AnErrorOutsideEveryEntryKeepsTheEntriesThatPassedTheirChecks) {
    ScopedTempDir dir;
    ASSERT_EQ(RunTool({"mkdir", "-p", dir / "tree"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(dir / "tree/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(dir / "tree/b.txt", "beta\n"));
    const std::string path = dir / "s.7z";
    ASSERT_EQ(RunTool({"7zz", "a", "-bd", "-m0=lzma2", path, "a.txt", "b.txt"}, dir / "tree").exitCode, 0);
    // Both files together are 11 bytes, and LZMA2 states a size less one, so the chunk's two low
    // size bytes are 00 0a. Flipping the high one gives ff 0a, a claim of 65291 bytes: the files
    // unpack whole, and the error comes only after them.
    std::string bytes = ReadFile(path);
    // After the start header: the high byte of the chunk's unpacked size.
    bytes[33] = static_cast<char>(bytes[33] ^ 0xff);
    ASSERT_TRUE(WriteFile(path, bytes));
    // The tool is first run by itself to pin down what it does with this damage. If it reported
    // something else or did not write "b.txt", the test would stop here and not blame ExtractAll.
    const auto tool = RunTool({"7zz", "x", "-y", "-o" + dir / "tool", path});
    ASSERT_EQ(tool.errorOutput, "ERROR: Data Error : #0\n");
    ASSERT_EQ(ReadFile(dir / "tool/b.txt"), "beta\n");

    L7ZipArchive archive;
    ASSERT_TRUE(archive.SetArchivePath(path.c_str()));
    ScopedTempDir out;
    EXPECT_EQ(archive.ExtractAll(path.c_str(), out.path().c_str(), All()), LArchiveResult::Failed);
    // The text is compared whole, so neither "#0" nor the name of an entry that was placed may be
    // added to it.
    EXPECT_STREQ(archive.errorText.c_str(), "The archive is damaged: a block of its packed data cannot be read to its end.");
    EXPECT_EQ(TreeContents(out.path()), (std::map<std::string, std::string>{{"a.txt", "f:alpha\n"}, {"b.txt", "f:beta\n"}}));
}

// A run the disk stopped: the tool gives the errno alone, and the entry it
// was writing is the last one it named on standard output.
TEST(SevenZipExtractRepair, AWriteTheDiskDidNotTakeNamesTheEntryBeingWritten) {
    const std::string output = "/d/Tessary - t.temp";
    // Lines that start with "- " name entries in the order the tool takes them up, and a folder's
    // name ends in a slash. The "--" and "Path =" lines are not entries, so the last one named is
    // "dir/b-big.bin".
    const std::string started = "Extracting archive: t.7z\n--\nPath = t.7z\n\n- dir/\n- a-first.txt\n- dir/b-big.bin\n";
    const struct Case {
        const char* errors;
        std::string standardOutput;
        std::vector<std::string> names;  // empty: not only writes failed
        int error;                       // of the first
    } cases[] = {
        {"\n\nSystem ERROR:\nerrno=28 : No space left on device\n", started, {"dir/b-big.bin"}, ENOSPC},
        {"ERROR: errno=27 : File too large\n", started + "\nArchives with Errors: 1\n", {"dir/b-big.bin"}, EFBIG},
        {"ERROR: Cannot open output file : errno=122 : Disk quota exceeded : /d/Tessary - t.temp/./x/y.txt\n"
         "System ERROR:\nerrno=28 : No space left on device\n",
         started,
         {"x/y.txt", "dir/b-big.bin"},
         EDQUOT},
        {"System ERROR:\nerrno=28 : No space left on device\n", "- dir/\n- ./c.txt\r\n", {"c.txt"}, ENOSPC},
        // A folder the disk had no inode left for: the files inside it that
        // then could not be opened follow from it.
        {"ERROR: Cannot create folder : errno=28 : No space left on device : /d/Tessary - t.temp/dir\n"
         "ERROR: Cannot open output file : errno=2 : No such file or directory : /d/Tessary - t.temp/dir/b-big.bin\n"
         "ERROR: Cannot open output file : errno=28 : No space left on device : /d/Tessary - t.temp/a-first.txt\n",
         started,
         {"dir", "a-first.txt"},
         ENOSPC},
        // A file missing anywhere else is another failure.
        {"ERROR: Cannot create folder : errno=28 : No space left on device : /d/Tessary - t.temp/dir\n"
         "ERROR: Cannot open output file : errno=2 : No such file or directory : /d/Tessary - t.temp/directory/b\n",
         started,
         {},
         0},
        // Nothing named before the failure, or a name that climbs out.
        {"System ERROR:\nerrno=28 : No space left on device\n", "Extracting archive: t.7z\n", {}, 0},
        {"System ERROR:\nerrno=28 : No space left on device\n", "- ../up\n", {}, 0},
        // Other failures, alone or beside a full disk.
        {"ERROR: Cannot open output file : errno=20 : Not a directory : /d/Tessary - t.temp/link/evil.txt\n", started, {}, 0},
        {"ERROR: CRC Failed : a-first.txt\nSystem ERROR:\nerrno=28 : No space left on device\n", started, {}, 0},
        {"System ERROR:\nerrno=12 : Cannot allocate memory\n", started, {}, 0},
        {"System ERROR:\n", started, {}, 0},
        {"", started, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        std::vector<L7ZipWriteFailure> failures;
        // The result is true only if every error is a failed write or follows from one. A line
        // with a path gives its own name, a bare errno takes the last entry started, so the quota
        // case yields "x/y.txt" and then "dir/b-big.bin".
        EXPECT_EQ(L7ZipReadWriteFailures(c.errors, c.standardOutput, output, failures), !c.names.empty());
        std::vector<std::string> names;
        for (const L7ZipWriteFailure& f : failures) names.push_back(f.name);
        // This is compared for the false cases too, so a mixed or unreadable run must leave the
        // list empty, not half filled. It also shows that a failed folder "dir" accounts for
        // "dir/b-big.bin" but not for "directory/b": the match is by whole path parts.
        EXPECT_EQ(names, c.names);
        // Cases without failures have no first element to look at; their 0 in the error column is
        // just a filler.
        if (!failures.empty()) {
            EXPECT_EQ(failures[0].error, c.error);
        }
    }
}
