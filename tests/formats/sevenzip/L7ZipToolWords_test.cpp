// What the 7-Zip tool reports is said in words: archives made by the
// everyday tools and then damaged, opened and extracted through the classes
// the factory gives (as the window and the command words do), and the
// tool's own lines read one by one.
#include "formats/sevenzip/L7ZipToolWords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/formats/factory/EverydayArchiveSupport.h"

namespace {

using namespace tessary::test;

// Marks of the tool's own text.
void ExpectNoToolText(const std::string& text) {
    // The search respects case, so "ERROR" does not forbid the word "error" in a sentence of the
    // program.
    for (const char* mark : {"ERROR", "errno=", "Can't open", "Cannot open the file", "WARNING", "Headers Error",
                             "Unexpected end", "CRC Failed", "Data Error", "Is not archive", "Break signaled"}) {
        EXPECT_EQ(text.find(mark), std::string::npos) << mark << " in: " << text;
    }
}

// Each row gives the error output, the standard output and the exact sentences expected. Paths are
// shortened to their last part, so "/out/x/y.txt" becomes "y.txt". A count of 1 is said as "One
// entry". A line that is not known yields an empty string, not the tool's text, so a caller has to
// be ready for having no words.
TEST(SevenZipToolWords, TheToolsLinesAreSaidInWords) {
    const struct {
        const char* errors;
        const char* output;
        const char* words;
    } cases[] = {
        {"ERROR: s.7z\ns.7z\nOpen ERROR: Cannot open the file as [7z] archive\n\n\nERRORS:\nUnexpected end of archive\n", "",
         "The archive cannot be opened: it ends before its data does."},
        {"ERROR: s.7z\ns.7z\nOpen ERROR: Cannot open the file as [7z] archive\n\n\nERRORS:\nIs not archive\n", "",
         "The archive cannot be opened: it is not a 7z archive."},
        {"ERROR: CRC Failed : big.bin\n", "", "\"big.bin\" cannot be unpacked: its data does not match its checksum, so "
                                              "the archive is damaged."},
        {"ERROR: Unexpected end of data : b_cut\n", "", "\"b_cut\" cannot be unpacked: the archive ends inside it."},
        {"ERROR: enc.7z\nCannot open encrypted archive. Wrong password?\n\nERRORS:\nHeaders Error\n", "",
         "The password entered is not valid for this archive."},
        // A block of packed data ("#0") that did not unpack to its end: said
        // of the archive, and not beside a wrong password, which explains it.
        {"ERROR: Data Error : #0\n", "", "The archive is damaged: a block of its packed data cannot be read to its end."},
        {"ERROR: CRC Failed in encrypted file. Wrong password? : a.txt\nERROR: Data Error : #0\n", "",
         "The password entered is not valid for this archive."},
        {"\nWARNING: errno=2 : No such file or directory\ntree/missing.txt\n\n", "Scan WARNINGS: 1\n",
         "\"missing.txt\" cannot be read: it is not there."},
        {"\nERROR: errno=2 : No such file or directory\nnothere.7z\n\n\n\nSystem ERROR:\nerrno=2 : No such file or directory\n",
         "", "\"nothere.7z\" cannot be opened: it is not there."},
        {"ERROR: archive.tar : opening : errno=22 : Invalid argument\nSystem ERROR: errno=22\n", "",
         "\"archive.tar\" cannot be read: it is damaged."},
        {"\n\nSystem ERROR:\nerrno=28 : No space left on device\n", "", "The work stopped: the disk is full."},
        {"ERROR: Cannot open output file : errno=13 : Permission denied : /out/x/y.txt\n", "",
         "\"y.txt\" cannot be written: you do not have permission to it."},
        {"", "\nSub items Errors: 1\nArchives with Errors: 1\n",
         "One entry of the archive cannot be unpacked.\nThe archive is damaged."},
        {"", "\nCan't open as archive: 1\n", "The archive cannot be opened: it is damaged or not an archive."},
        {"Command Line Error:\nUnknown switch:\n-zz\n", "", "The 7-Zip tool did not take the command it was given."},
        {"something the tool never said before\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        // The error output goes first and the standard output second, and swapping the two strings
        // would still compile.
        EXPECT_EQ(L7ZipRunWords(c.errors, c.output), c.words);
    }
    // Here a bare reason goes in, without an entry's name, and a clause comes out: it starts with
    // "it" and has no full stop, so that it can stand after the name and a colon. For errno=20 the
    // system's own wording is kept, with a small first letter.
    EXPECT_EQ(L7ZipEntryReasonWords("Unsupported Method"), "it is packed with a method that cannot be unpacked");
    EXPECT_EQ(L7ZipEntryReasonWords("Cannot open output file : errno=20 : Not a directory"),
              "it cannot be written: not a directory");
}

// Archives made by the tools and damaged as downloads and disks damage them:
// what the user is told names the trouble in words, never in the tool's.
TEST(SevenZipToolWords, DamagedArchivesOfTheToolsAreDescribedInWords) {
    // The damage is chosen to strike at different moments. Cutting a 7z archive loses the header
    // at its end, and zeroing bytes 6 to 31 wipes the start header behind the six-byte signature,
    // so both fail on opening. The changed byte and the cut bz2 and xz files are found when the
    // data is unpacked. In the stored archive, offset 32 + 40000 lies in big.bin whichever file
    // comes first, as a.txt has just 6 bytes.
    const struct {
        const char* label;
        const char* archive;  // made from the tree, then damaged
        // Run inside the tree. The archive is written to "../", beside the tree, so that it does
        // not pack itself and is found under the test's folder.
        std::vector<std::string> make;
        // Changes the archive's bytes in place, and may shorten them.
        std::function<void(std::string&)> damage;
        const char* says;
    } cases[] = {
        {"7z cut short", "s.7z", {"7zz", "a", "-bd", "../s.7z", "."}, [](std::string& b) { b.resize(b.size() / 2); },
         "The archive cannot be opened: it ends before its data does."},
        {"7z without its start", "s.7z", {"7zz", "a", "-bd", "../s.7z", "."},
         [](std::string& b) { b.replace(6, 26, std::string(26, '\0')); },
         "The archive cannot be opened: it is not a 7z archive."},
        {"7z with a byte changed in its data", "s.7z", {"7zz", "a", "-bd", "-mx0", "../s.7z", "."},
         [](std::string& b) { b[32 + 40000] = static_cast<char>(b[32 + 40000] ^ 0xff); },
         "\"big.bin\" was not extracted: its data does not match its checksum, so the archive is damaged."},
        {"bz2 cut short", "big.bin.bz2", {"sh", "-c", "bzip2 -c big.bin > ../big.bin.bz2"},
         [](std::string& b) { b.resize(b.size() / 2); },
         "\"big.bin\" was not extracted: the archive ends inside it."},
        {"xz cut short", "big.bin.xz", {"sh", "-c", "xz -c big.bin > ../big.bin.xz"},
         [](std::string& b) { b.resize(b.size() / 2); },
         "\"big.bin\" was not extracted: the archive ends inside it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedTempDir temp;
        MakeFolders(temp / "tree");
        ASSERT_TRUE(WriteFile(temp / "tree/a.txt", "alpha\n"));
        // Random bytes do not compress, so half of a bz2 or xz file still ends in the middle of
        // big.bin's data.
        ASSERT_EQ(RunTool({"sh", "-c", "head -c 100000 /dev/urandom > big.bin"}, temp / "tree").exitCode, 0);
        ASSERT_EQ(RunTool(c.make, temp / "tree").exitCode, 0);
        const std::string path = temp / c.archive;
        std::string bytes = ReadFile(path);
        c.damage(bytes);
        ASSERT_TRUE(WriteFile(path, bytes));
        std::unique_ptr<LArchiveBase> archive = OpenThroughFactory(path);
        // Stops the test here, because the pointer is used on the next line.
        ASSERT_NE(archive, nullptr);
        const LArchiveResult listed = archive->ReadContents(path.c_str(), nullptr);
        // Damage to the archive's structure already shows while reading the contents. The text
        // must then be exactly the expected one, which also rules out any words of the tool, and
        // there is nothing left to extract.
        if (listed != LArchiveResult::Done) {
            EXPECT_EQ(std::string(archive->errorText.c_str()), c.says);
            continue;
        }
        const std::string out = temp / "out";
        MakeFolders(out);
        EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        const std::string said = archive->errorText.c_str();
        // Looked for within the message, as an extraction may report more than the one entry. That
        // is why the rest is then searched for the tool's own words.
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        ExpectNoToolText(said);
    }
}

}  // namespace
