// Tar archives made by tar itself, changed through the classes the factory
// gives for their names.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/formats/factory/EngineTable.h"
#include "tests/formats/factory/EverydayArchiveSupport.h"
#include "tests/support/DamagedTar.h"

namespace {

using namespace tessary::test;

// Through the tar class a missing name counts as already deleted: the call succeeds, and the file
// is not even packed again. The 7-Zip class, which handles a plain ".tar", refuses the same
// request with a text, as a later test shows.
TEST(TarEveryday, DeletingANameThatIsNotThereLeavesTheArchiveByteIdentical) {
    ScopedTempDir temp;
    MakeTree(temp / "tree");
    const std::string path = temp / "t.tgz";
    // The archive lies beside the tree, not in it, so that packing "." does not take in the
    // archive itself.
    ASSERT_EQ(RunTool({"tar", "czf", path, "."}, temp / "tree").exitCode, 0);
    const std::string before = ReadFile(path);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    LHeadlessProgress progress;
    OneItem missing("docs", "nothere.txt");
    EXPECT_TRUE(archive->DeleteItems(&progress, path.c_str(), missing.head)) << archive->errorText.c_str();
    // Compared as a plain truth value, so that a failure does not print two binary archives.
    EXPECT_TRUE(ReadFile(path) == before);
}

// A delete from a tgz made by `tar czf x.tgz .`: what `tar tvf` shows of
// the archive afterwards is what it showed before without the deleted lines
// (the "./" entry's mode and time, every stored "./" name, owner and group
// names, folder times); the same through the bench program, which deletes
// without listing first.
TEST(TarEveryday, ADeleteFromATgzKeepsEveryOtherEntryAsItWas) {
    // Drops the lines that hold a space followed by one of the names, and keeps the others with
    // their line ends and in their order. The space ties the match to the start of the name
    // column. The match is by prefix, so "./docs/sub/" also covers "./docs/sub/b.txt".
    const auto withoutLines = [](const std::string& listing, const std::vector<std::string>& names) {
        std::string kept;
        std::size_t start = 0;
        while (start < listing.size()) {
            const std::size_t end = listing.find('\n', start);
            const std::string line = listing.substr(start, end - start + 1);
            start = end == std::string::npos ? listing.size() : end + 1;
            bool deleted = false;
            for (const std::string& name : names)
                deleted = deleted || line.find(" " + name) != std::string::npos;
            if (!deleted) kept += line;
        }
        return kept;
    };
    const struct {
        const char* how;
        // True runs the bench program as a separate process, false calls the class the factory
        // gives.
        bool bench;
        std::vector<std::string> deleted;  // as `tar tvf` names them
    } cases[] = {
        {"a file, through the window's class", false, {"./docs/a.txt"}},
        {"a folder with what is below it, through the window's class", false, {"./docs/sub/", "./docs/sub/b.txt"}},
        {"a file, through the bench program", true, {"./docs/a.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScopedTempDir temp;
        MakeTree(temp / "tree");
        // Fixed modes and an old time make a folder entry stamped anew visible in the listing.
        // Neither chmod nor touch adds an entry to a folder, so working on "/docs/sub" does not
        // disturb the time already set on "/docs".
        for (const char* folder : {"", "/docs", "/docs/sub", "/other"}) {
            ASSERT_EQ(chmod((temp / "tree" + folder).c_str(), 0755), 0);
            ASSERT_EQ(RunTool({"touch", "-d", "2020-01-02 03:04:05", temp / "tree" + folder}).exitCode, 0);
        }
        const std::string path = temp / "x.tgz";
        // The owner and group are invented names with their own numbers. A change that took them
        // from files unpacked on disk would write the current user's instead, and the listing
        // would differ.
        ASSERT_EQ(RunTool({"tar", "czf", path, "--owner=alice:1234", "--group=staff:99", "."}, temp / "tree").exitCode,
                  0);
        const std::string before = RunTool({"tar", "tvf", path}).output;
        // Makes sure the invented owner and the mode really are in the archive, as the comparison
        // below would prove little without them.
        ASSERT_NE(before.find("drwxr-xr-x alice/staff"), std::string::npos) << before;
        // The folder case is the one that loses more than one line, because what lies below the
        // folder goes with it.
        const bool folder = c.deleted.size() > 1;
        if (c.bench) {
            // The bench program takes the names from a file, here in the stored spelling
            // "./docs/a.txt". The class below gets the same entry as folder "docs" and name
            // "a.txt", without the "./".
            ASSERT_TRUE(WriteFile(temp / "names.txt", "./docs/a.txt\n"));
            const ToolRun run = RunTool({TESSARY_BENCH, "delete", path, temp / "names.txt"});
            ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        } else {
            std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
            ASSERT_NE(archive, nullptr);
            ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
            LHeadlessProgress progress;
            OneItem item("docs", folder ? "sub" : "a.txt", folder);
            ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), item.head)) << archive->errorText.c_str();
        }
        const ToolRun after = RunTool({"tar", "tvf", path});
        ASSERT_EQ(after.exitCode, 0) << after.errorOutput;
        // Comparing the whole text also fixes the order of the entries that stay.
        EXPECT_EQ(after.output, withoutLines(before, c.deleted));
        // Rules out that nothing was deleted and the filter matched no line, which would make the
        // comparison above pass as well.
        EXPECT_NE(after.output, before);
        // GNU tar extracts it with the folders' own modes.
        MakeFolders(temp / "out");
        ASSERT_EQ(RunTool({"tar", "xzf", path, "-C", temp / "out"}).exitCode, 0);
        struct stat info {};
        ASSERT_EQ(stat((temp / "out").c_str(), &info), 0);
        // The stored "./" entry applies to the folder that is extracted into, so its mode is
        // looked at there. The mask 07777 drops the file type and keeps the permission, set-id and
        // sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0755u);
    }
}

// The archive does not exist and nothing is read first: AddFile alone has to make it, in the
// format its name asks for.
TEST(TarEveryday, AddingToAMissingArchiveMakesIt) {
    for (const char* name : {"new.tgz", "new.tar.gz", "new.tar"}) {
        SCOPED_TRACE(name);
        ScopedTempDir temp;
        MakeTree(temp / "tree");
        const std::string path = temp / name;
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        LHeadlessProgress progress;
        LArchiveItem item;
        ASSERT_TRUE(archive->AddFile(&progress, (temp / "tree/top.txt").c_str(), "", &item, 0))
            << archive->errorText.c_str();
        ToolRun listing = RunTool({"tar", "tf", path});
        EXPECT_EQ(listing.exitCode, 0) << listing.errorOutput;
        EXPECT_EQ(listing.output, "top.txt\n");
        // A gzip file begins with the bytes 1f 8b. This catches a plain tar stored under a ".tgz"
        // name as well as a compressed one under ".tar".
        const bool gzip = ReadFile(path).compare(0, 2, "\x1f\x8b") == 0;
        EXPECT_EQ(gzip, std::string(name) != "new.tar");
    }
}

}  // namespace

namespace {

// The names as tar lists them, with a stored "./" kept and folders ending in a slash. For
// "./\n./top.txt\n" the first name ends at 2, the search goes on at 3, and the second ends at 12.
// Being a set, the result shows neither the order of entries nor a name stored twice.
std::set<std::string> TarNames(const std::string& path) {
    std::set<std::string> names;
    ToolRun run = RunTool({"tar", "tf", path});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::size_t at = 0;
    for (std::size_t end; (end = run.output.find('\n', at)) != std::string::npos; at = end + 1)
        names.insert(run.output.substr(at, end - at));
    return names;
}

// A tar of the tree made as `tar cf x.tar .` makes it: every name under "./".
std::string MakeDotTar(const ScopedTempDir& temp, const std::string& name, const std::string& compress) {
    MakeTree(temp / "tree");
    const std::string path = temp / name;
    std::vector<std::string> argv = {"tar", "-c", "-f", path, "."};
    // The switch goes in right after "tar", giving "tar -z -c -f path .". For a plain tar it is
    // left out, since an empty argument would still be an argument to tar.
    if (!compress.empty()) argv.insert(argv.begin() + 1, compress);
    EXPECT_EQ(RunTool(argv, temp / "tree").exitCode, 0);
    return path;
}

// The names lead to different classes, ".tgz" to the tar class and ".tar" or ".txz" to the 7-Zip
// one, and the user must not notice.
TEST(TarEveryday, TheSameContentShowsTheSameTreeWhateverTheCompression) {
    // The tree as the user should see it: no "./" in front and no entry for the root, though the
    // archives store both.
    const std::set<std::string> tree = {"docs/", "docs/a.txt", "docs/sub/", "docs/sub/b.txt",
                                        "other/", "other/c.txt", "top.txt"};
    for (const auto& [name, compress] : std::vector<std::pair<std::string, std::string>>{
             {"t.tar", ""}, {"t.tgz", "-z"}, {"t.tar.gz", "-z"}, {"t.tar.bz2", "-j"}, {"t.tbz", "-j"},
             {"t.tbz2", "-j"}, {"t.tar.xz", "-J"}, {"t.txz", "-J"}}) {
        SCOPED_TRACE(name);
        ScopedTempDir temp;
        const std::string path = MakeDotTar(temp, name, compress);
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        EXPECT_EQ(ListedNames(*archive), tree);
        const std::string out = temp / "out";
        MakeFolders(out);
        LStringList names(1);
        // Asked for by the name shown in the listing, while the archive stores it as
        // "./docs/sub/b.txt".
        names.Add("docs/sub/b.txt");
        EXPECT_EQ(archive->ExtractFiles(path.c_str(), out.c_str(), &names, LExtractOptions()), LArchiveResult::Done)
            << archive->errorText.c_str();
        // The parent folders are made, but no neighbour such as "docs/a.txt" comes along.
        // TreeBelow names folders without the final slash that the listing has.
        EXPECT_EQ(TreeBelow(out), (std::set<std::string>{"docs", "docs/sub", "docs/sub/b.txt"}));
    }
}

// A plain ".tar" is changed by the 7-Zip tool, where "docs/a.txt" has to find the entry stored as
// "./docs/a.txt". The results are read back with tar, so that the class is not checked by its own
// listing.
TEST(TarEveryday, ToolDeletesAndRenamesOfDotNamesAreMadeAndChecked) {
    ScopedTempDir temp;
    const std::string path = MakeDotTar(temp, "x.tar", "");
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    LHeadlessProgress progress;
    OneItem file("docs", "a.txt");
    ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), file.head)) << archive->errorText.c_str();
    OneItem folder("", "other", true);
    // This second delete still works from the listing read before the first one. It takes
    // "./other/c.txt" along with its folder.
    ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), folder.head)) << archive->errorText.c_str();
    EXPECT_EQ(TarNames(path), (std::set<std::string>{"./", "./docs/", "./docs/sub/", "./docs/sub/b.txt", "./top.txt"}));

    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    OneItem from("", "top.txt");
    OneItem to("", "renamed.txt");
    ASSERT_TRUE(archive->RenameItem(&progress, path.c_str(), from.head, to.head)) << archive->errorText.c_str();
    EXPECT_EQ(TarNames(path), (std::set<std::string>{"./", "./docs/", "./docs/sub/", "./docs/sub/b.txt", "./renamed.txt"}));

    // An item named by its stored spelling is that entry too.
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    OneItem spelled("./docs/sub", "b.txt");
    ASSERT_TRUE(archive->DeleteItems(&progress, path.c_str(), spelled.head)) << archive->errorText.c_str();
    // "./docs/sub/" stays, although its last file is gone.
    EXPECT_EQ(TarNames(path), (std::set<std::string>{"./", "./docs/", "./docs/sub/", "./renamed.txt"}));

    // A name that is not there: the tool would say all went well.
    const std::string before = ReadFile(path);
    // The class has to notice the missing entry itself, report failure and leave the file's bytes
    // alone.
    OneItem missing("docs", "missing.txt");
    EXPECT_FALSE(archive->DeleteItems(&progress, path.c_str(), missing.head));
    EXPECT_STREQ(archive->errorText.c_str(), "The item \"docs/missing.txt\" is not in the archive.");
    EXPECT_TRUE(ReadFile(path) == before);
}

}  // namespace

namespace {

// Tars damaged after their first entry, extracted through the 7-Zip tool:
// what came before the damage is kept, and the text says what is wrong.
TEST(TarEveryday, DamagedTarsKeepTheirWholeEntriesAndSayWhy) {
    // Each damage function changes the tar's bytes in place, and its sentence is the expected
    // start of the error text.
    const struct {
        const char* label;
        std::function<void(std::string&)> damage;
        const char* says;
    } cases[] = {
        {"cut inside big.bin", [](std::string& bytes) { bytes.resize(50000); },
         "The archive is damaged: it ends before its last entry does."},
        {"garbage size", [](std::string& bytes) { bytes.replace(1024 + 124, 12, "zzzzzzzzzzz\0", 12); },
         "The archive is damaged: a header cannot be read, and what follows it is lost."},
        {"negative size", [](std::string& bytes) { bytes.replace(1024 + 124, 12, std::string(12, '\xff')); },
         "The archive is damaged: a header cannot be read, and what follows it is lost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedTempDir temp;
        MakeFolders(temp / "tree");
        ASSERT_TRUE(WriteFile(temp / "tree/a.txt", "alpha\n"));
        ASSERT_EQ(RunTool({"sh", "-c", "head -c 100000 /dev/urandom > big.bin"}, temp / "tree").exitCode, 0);
        ASSERT_TRUE(WriteFile(temp / "tree/c.txt", "gamma\n"));
        // Naming the files one by one fixes their order and adds no folder entries. The offsets
        // used for the damage depend on that: "a.txt" is first, with "big.bin" right behind it.
        ASSERT_EQ(RunTool({"tar", "cf", "../whole.tar", "a.txt", "big.bin", "c.txt"}, temp / "tree").exitCode, 0);
        std::string bytes = ReadFile(temp / "whole.tar");
        // "a.txt" takes a 512 byte header and one 512 byte data block, so the header of "big.bin"
        // starts at 1024 and its size field of 12 bytes at 1024 + 124 = 1148. Its data starts at
        // 1536, so a cut at 50000 leaves 48464 of its 100000 bytes. The header checksum is not
        // worked out again after either change of the size.
        c.damage(bytes);
        const std::string path = temp / "damaged.tar";
        ASSERT_TRUE(WriteFile(path, bytes));
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        const std::string out = temp / "out";
        MakeFolders(out);
        // Extraction reports failure even though a file was written, so a caller can tell a
        // partial result from a full one. The archive is not listed first here.
        EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        // No piece of "big.bin" may stay behind, and "c.txt" is lost because it comes after the
        // damage.
        EXPECT_EQ(TreeBelow(out), std::set<std::string>{"a.txt"});
        EXPECT_EQ(ReadFile(out + "/a.txt"), "alpha\n");
        const std::string text = archive->errorText.c_str();
        // Only the beginning is compared, so the text may go on after this sentence.
        EXPECT_EQ(text.compare(0, std::strlen(c.says), c.says), 0) << text;
    }
}

}  // namespace

namespace {

// A tar whose second entry claims 2^60 bytes, which the tool cannot even
// open: the entry before it is extracted, as the tar tools extract it, and
// the user is told in words what is wrong, never the tool's own text.
TEST(TarEveryday, AnEntryClaimingMoreDataThanTheFileHoldsIsNamed) {
    const char* script = kTarWithAnImpossibleSecondEntry;
    for (const char* name : {"damaged.tar", "damaged.tgz"}) {
        SCOPED_TRACE(name);
        // The tool cannot open the tar at all; our reader reads the
        // compressed one up to its end.
        const std::string says = std::string(name) == "damaged.tar"
                                     ? "The archive is damaged: the entry \"huge.bin\" claims more data than the file holds."
                                     : "The archive is damaged: it ends inside the entry \"huge.bin\".";
        ScopedTempDir temp;
        const std::string path = temp / name;
        ASSERT_EQ(RunTool({"python3", "-c", script, path}).exitCode, 0);
        // Confirms with tar itself that the archive made by the script really is damaged.
        EXPECT_NE(RunTool({"tar", "tf", path}).exitCode, 0);
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        ASSERT_NE(archive, nullptr);
        const LArchiveResult listed = archive->ReadContents(path.c_str(), nullptr);
        // Listing may succeed or fail, but if it fails it must already give the text that
        // extraction gives. Extraction has to fail in both cases.
        if (listed != LArchiveResult::Done) {
            EXPECT_EQ(std::string(archive->errorText.c_str()), says);
        }
        const std::string out = temp / "out";
        MakeFolders(out);
        EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        EXPECT_EQ(std::string(archive->errorText.c_str()), says);
        // Nothing of "huge.bin" is left, not even an empty or partial file.
        EXPECT_EQ(TreeBelow(out), std::set<std::string>{"good1.txt"});
        EXPECT_EQ(ReadFile(out + "/good1.txt"), "one");
        // The bench program, which extracts without listing first, alike.
        const ToolRun bench = RunTool({TESSARY_BENCH, "extract", path, temp / "bench"});
        EXPECT_NE(bench.exitCode, 0);
        // The sentence is searched for within the error output, as the program may print more
        // around it.
        EXPECT_NE(bench.errorOutput.find(says), std::string::npos) << bench.errorOutput;
        EXPECT_EQ(TreeBelow(temp / "bench"), std::set<std::string>{"good1.txt"});
        // GNU tar writes the same file before it stops (and a part of the
        // impossible one).
        const std::string peer = temp / "peer";
        MakeFolders(peer);
        EXPECT_NE(RunTool({"tar", "xf", path, "-C", peer}).exitCode, 0);
        EXPECT_EQ(ReadFile(peer + "/good1.txt"), "one");
    }
}

}  // namespace

namespace {

// Our own rebuild unpacks the entries into one folder: two files stored
// under names that become one there ("/abs.txt" and "abs.txt") would leave
// one of them out, so no such change is made, and the text names both.
TEST(TarEveryday, ARebuildNeverMergesTwoStoredFilesIntoOne) {
    ScopedTempDir temp;
    const std::string path = temp / "twice.tgz";
    // The tar is written by Python's tarfile because it stores "/abs.txt" with its leading slash,
    // which GNU tar removes by default when it packs. Each file's content is its own name, so the
    // two colliding files really differ.
    ASSERT_EQ(RunTool({"python3", "-c",
                       "import io, sys, tarfile\n"
                       "with tarfile.open(sys.argv[1], 'w:gz') as t:\n"
                       "    for n in ('/abs.txt', 'abs.txt', 'keep.txt'):\n"
                       "        i = tarfile.TarInfo(n); d = n.encode(); i.size = len(d); t.addfile(i, io.BytesIO(d))\n",
                       path})
                  .exitCode,
              0);
    const std::string before = ReadFile(path);
    std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
    LHeadlessProgress progress;
    OneItem from("", "keep.txt");
    OneItem to("", "kept.txt");
    // The rename concerns neither of the colliding files, yet it is refused: it unpacks the whole
    // archive to build it again, and "/abs.txt" and "abs.txt" would land on the same path.
    EXPECT_FALSE(archive->RenameItem(&progress, path.c_str(), from.head, to.head));
    EXPECT_STREQ(archive->errorText.c_str(),
                 "The archive cannot be changed: \"/abs.txt\" and \"abs.txt\" would become one item.");
    // The refusal comes before the archive is touched.
    EXPECT_TRUE(ReadFile(path) == before);
    // A delete unpacks nothing: both stay, stored as they were.
    OneItem keep("", "keep.txt");
    EXPECT_TRUE(archive->DeleteItems(&progress, path.c_str(), keep.head)) << archive->errorText.c_str();
    // The option tells tar to leave leading slashes alone. The exact output shows both names still
    // apart and in their old order, with "keep.txt" gone.
    EXPECT_EQ(RunTool({"tar", "--absolute-names", "-tzf", path}).output, "/abs.txt\nabs.txt\n");
}

}  // namespace
