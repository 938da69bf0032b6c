// The rar archive class over the program's rar library (loaded from the
// build tree), on archives written by the test generator: listing, volume
// sets and their questions, missing volumes, encrypted archives, extraction
// with its questions, properties and the refusals of a read-only format.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/factory/LArchiveFactory.h"
#include "formats/rar/LRarArchive.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"

using tessary::test::FolderEntries;
using tessary::test::PathExists;
using tessary::test::ProgressTaskRecorder;
using tessary::test::ReadFile;
using tessary::test::ScopedTempDir;
using tessary::test::ScriptedAnswerer;
using tessary::test::WriteFile;
namespace rar = tessary::test::rar;

namespace {

// The tests rely on this order and these sizes. Index 4 is the entry the encryption test marks,
// and docs holds 6 + 4 = 10 bytes in two files. big.bin is large enough to span volumes, and
// top.txt follows it, so top.txt is out of reach when a volume in between is missing.
std::vector<rar::Entry> Tree() {
    std::vector<rar::Entry> entries = {{"docs", ""},
                                       {"docs/a.txt", "alpha\n"},
                                       {"docs/sub", ""},
                                       {"docs/sub/gr\xC3\xBC\xC3\x9F e.txt", "utf\n"},
                                       {"big.bin", rar::Noise(7000)},
                                       {"top.txt", "top\n"}};
    entries[0].folder = true;
    entries[2].folder = true;
    return entries;
}

// Every item as "folder/name" (with a trailing '/' for a folder) and its size.
std::map<std::string, std::uint64_t> SizesByName(const LArchiveItem* items) {
    // The map sorts by name, so comparisons do not depend on the order in which the archive lists
    // its items.
    std::map<std::string, std::uint64_t> listed;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        // An item keeps its parent folder and its own name apart: "docs/sub" is listed with folder
        // "docs" and name "sub", and comes out here as "docs/sub/".
        std::string name = item->folder.IsEmpty() ? std::string() : std::string(item->folder.c_str()) + "/";
        name += item->name.c_str();
        if (item->isFolder) name += "/";
        listed[name] = item->size;
    }
    return listed;
}

class RarArchive : public ::testing::Test {
protected:
    // The component root must be set before an archive is made, because the constructor already
    // looks for the rar library; ready tells whether it was found. TearDown resets the root, also
    // after the test that points it at an empty folder.
    void SetUp() override { LSetComponentRootForTesting(TESSARY_BUILD_ROOT); }
    void TearDown() override { LSetComponentRootForTesting(nullptr); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ / name;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    std::unique_ptr<LRarArchive> Open(const std::string& path) {
        // The archive comes from the factory, as chosen by extension, so the tests also cover that
        // ".rar" leads to this class. Another class would make the cast give null and fail the
        // expectation.
        std::unique_ptr<LArchiveBase> made(CreateArchiveForExtension(".rar", path.c_str()));
        auto archive = std::unique_ptr<LRarArchive>(dynamic_cast<LRarArchive*>(made.release()));
        EXPECT_TRUE(archive && archive->ready) << (archive ? archive->errorText.c_str() : "");
        // The expectation above does not return, so a null archive still gets here.
        if (archive) archive->SetArchivePath(path.c_str());
        return archive;
    }

    ScopedTempDir dir_;
    ProgressTaskRecorder tasks_;
};

TEST_F(RarArchive, ListsAndExtractsBothFormats) {
    for (const bool five : {false, true}) {
        SCOPED_TRACE(five ? "RAR5" : "RAR4");
        // The same tree is written in both formats and must give the same listing, so the expected
        // map is shared by the two rounds.
        const std::string path =
            Write(five ? "t5.rar" : "t4.rar", five ? rar::Rar5Archive(Tree()) : rar::Rar4Archive(Tree()));
        auto archive = Open(path);
        ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done) << archive->errorText.c_str();
        const std::map<std::string, std::uint64_t> expected = {
            {"docs/", 0},      {"docs/a.txt", 6}, {"docs/sub/", 0}, {"docs/sub/gr\xC3\xBC\xC3\x9F e.txt", 4},
            {"big.bin", 7000}, {"top.txt", 4}};
        EXPECT_EQ(SizesByName(archive->items), expected);
        EXPECT_FALSE(archive->hasPassword);
        EXPECT_FALSE(archive->multiVolume);
        EXPECT_EQ(tasks_.titles.back(), "Reading Contents ...");
        // An archive outside a set lists itself as its one volume.
        EXPECT_EQ(archive->volumeNames.count, 1u);

        const std::string out = dir_ / (five ? "out5" : "out4");
        ASSERT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Done)
            << archive->errorText.c_str();
        for (const rar::Entry& entry : Tree()) {
            if (entry.folder) {
                EXPECT_TRUE(tessary::test::IsFolder(out + "/" + entry.name)) << entry.name;
            } else {
                EXPECT_EQ(ReadFile(out + "/" + entry.name), entry.data) << entry.name;
            }
        }

        // Named entries only; a named folder brings what it holds.
        const std::string some = dir_ / (five ? "some5" : "some4");
        LStringList names(4);
        // Given in capitals although the entry is "docs/sub": names are matched without regard to
        // case, and the files come out under their recorded names.
        names.Add("DOCS/SUB");
        names.Add("top.txt");
        ASSERT_EQ(archive->ExtractFiles(path.c_str(), some.c_str(), &names, LExtractOptions()), LArchiveResult::Done);
        EXPECT_EQ(FolderEntries(some), (std::set<std::string>{"docs", "top.txt"}));
        // Here "docs" exists just as the parent of "sub"; a.txt was not asked for and must not
        // appear.
        EXPECT_EQ(FolderEntries(some + "/docs"), (std::set<std::string>{"sub"}));
        EXPECT_EQ(ReadFile(some + "/docs/sub/gr\xC3\xBC\xC3\x9F e.txt"), "utf\n");
    }
}

TEST_F(RarArchive, PropertiesOfFilesAndFolders) {
    const std::string path = Write("p.rar", rar::Rar4Archive(Tree()));
    auto archive = Open(path);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    LString text;
    ASSERT_TRUE(archive->GetItemPropertiesText("DOCS/A.TXT", text));
    const std::string file = text.c_str();
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(file.rfind("File Name:  a.txt\r\nRelative Path:  docs/\r\n", 0), 0u) << file;
    for (const char* part : {"Compressed Size:  6 Bytes", "Uncompressed Size:  6 Bytes", "Encrypted:  No",
                             "Host OS:  Unix", "Method:  Store (no compression)"}) {
        EXPECT_NE(file.find(part), std::string::npos) << part;
    }
    LString crc;
    // Computed from the entry's content, so the expected text follows the fixture. The hexadecimal
    // digits are upper case and not padded.
    crc.Format("CRC:  0x%X", rar::Crc32("alpha\n"));
    EXPECT_NE(file.find(crc.c_str()), std::string::npos);
    ASSERT_TRUE(archive->GetItemPropertiesText("docs/", text));
    // The totals reach into subfolders: a.txt with 6 bytes and the file in docs/sub with 4 give
    // two files and 10 bytes. Compressed and uncompressed sizes agree because the entries are
    // stored.
    EXPECT_STREQ(text.c_str(),
                 "Folder:  docs\r\n\nSub Files:  2\r\nSub Folders:  1\r\n\nCompressed Size:  10 Bytes\r\n"
                 "Uncompressed Size:  10 Bytes\r\n");
    // An unknown name still answers true; the text itself carries the message.
    ASSERT_TRUE(archive->GetItemPropertiesText("absent.txt", text));
    EXPECT_STREQ(text.c_str(), "The file was not found or no properties are available.\r\n");

    // Opening an entry extracts it into the working folder first.
    tessary::test::UrlOpenRecorder opener;
    // A folder and a name are enough to open an entry; the item need not come from the archive's
    // own list.
    LArchiveItem item;
    item.folder.Set("docs");
    item.name.Set("a.txt");
    EXPECT_EQ(archive->OpenItem(&item, nullptr), 0);
    // Fatal, because the next line reads the first recorded path.
    ASSERT_EQ(opener.opened().size(), 1u);
    EXPECT_EQ(ReadFile(opener.opened()[0]), "alpha\n");
}

TEST_F(RarArchive, VolumeSetsListOnceAndAskForTheFirstVolume) {
    rar::Options options;
    // The 7000 bytes of big.bin need at least four parts of 2000 bytes, so it runs through all
    // four volumes. The small docs files before it fit into the first one.
    options.volumeDataSize = 2000;
    const std::vector<std::string> volumes = rar::Rar4Volumes(Tree(), options);
    ASSERT_EQ(volumes.size(), 4u);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        paths.push_back(Write("set.part0" + std::to_string(i + 1) + ".rar", volumes[i]));
    }

    // From the first volume: the whole set, each entry once, no complaint.
    auto first = Open(paths[0]);
    ASSERT_EQ(first->ReadContents(paths[0].c_str(), nullptr), LArchiveResult::Done);
    // big.bin has a part in every volume, yet it must appear as one item with its full size of
    // 7000, not that of a part.
    EXPECT_EQ(SizesByName(first->items).size(), Tree().size());
    EXPECT_EQ(SizesByName(first->items).at("big.bin"), 7000u);
    EXPECT_STREQ(first->errorText.c_str(), "");
    EXPECT_TRUE(first->multiVolume);
    ASSERT_EQ(first->volumeNames.count, 4u);
    EXPECT_EQ(std::string(first->volumeNames[3]), paths[3]);  // the width of "01" is kept
    LShortString extension, title;
    first->GetExtension(extension);
    EXPECT_STREQ(extension.c_str(), ".part01.rar");
    // The title drops the volume number as well as the extension, so any volume of the set gives
    // the same one.
    first->GetPathTitle(paths[1].c_str(), title);
    EXPECT_STREQ(title.c_str(), "set");

    // From a later volume while the first exists: the question; loading all
    // files hands the first volume back.
    {
        ScriptedAnswerer answers;
        // Answers are button numbers starting at 1, so this is "Load All Files".
        answers.AnswerBox(1);
        auto later = Open(paths[2]);
        // Cancelled does not mean a failure here: the archive leaves the first volume's path in
        // pendingPath and sets pendingPathSet, so that the caller can open that one instead.
        EXPECT_EQ(later->ReadContents(paths[2].c_str(), nullptr), LArchiveResult::Cancelled);
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].headline, "Archive incomplete");
        EXPECT_EQ(answers.boxes()[0].buttons, (std::vector<std::string>{"Load All Files", "Load Partial Files"}));
        EXPECT_TRUE(later->pendingPathSet);
        EXPECT_STREQ(later->pendingPath.c_str(), paths[0].c_str());
    }
    {
        ScriptedAnswerer answers;
        answers.AnswerBox(2);
        auto later = Open(paths[2]);
        ASSERT_EQ(later->ReadContents(paths[2].c_str(), nullptr), LArchiveResult::Done);
        EXPECT_FALSE(later->pendingPathSet);
        // big.bin continues into the third volume and is listed from there, while docs/a.txt lies
        // wholly in the first.
        EXPECT_EQ(SizesByName(later->items).count("big.bin"), 1u);
        EXPECT_EQ(SizesByName(later->items).count("docs/a.txt"), 0u);
        // Volumes 3 and 4.
        ASSERT_EQ(later->volumeNames.count, 2u);  // from the opened volume on
        EXPECT_EQ(std::string(later->volumeNames[0]), paths[2]);
    }
    // Without the first volume the other message is shown, and listing goes on.
    ASSERT_EQ(rename(paths[0].c_str(), (dir_ / "elsewhere").c_str()), 0);
    {
        ScriptedAnswerer answers;
        answers.AnswerBox(1);
        auto later = Open(paths[1]);
        // With the first volume gone there is nothing to switch to, so the box has a single button
        // and the read goes on to Done.
        EXPECT_EQ(later->ReadContents(paths[1].c_str(), nullptr), LArchiveResult::Done);
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes()[0].buttons, std::vector<std::string>{"OK"});
    }
}

TEST_F(RarArchive, MissingVolumesListPartlyAndFailExtraction) {
    rar::Options options;
    options.volumeDataSize = 2000;
    // The old numbering names the volumes old.rar, old.r00, old.r01 and old.r02, so index 3 of the
    // list is old.r02.
    options.newNumbering = false;
    const std::vector<std::string> volumes = rar::Rar4Volumes(Tree(), options);
    ASSERT_EQ(volumes.size(), 4u);
    const std::string path = Write("old.rar", volumes[0]);
    Write("old.r00", volumes[1]);
    Write("old.r02", volumes[3]);  // old.r01 is missing

    auto archive = Open(path);
    // A gap in the set is not a failed read: the result is Done, and the missing parts show in
    // errorText alone.
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
    EXPECT_EQ(SizesByName(archive->items).count("top.txt"), 0u);  // it lies behind the gap
    // Its first part is in old.rar, which is enough to list it although its data cannot be
    // completed.
    EXPECT_EQ(SizesByName(archive->items).count("big.bin"), 1u);
    EXPECT_STREQ(archive->errorText.c_str(),
                 "Could not load all the files from archive.  Some multipart files are missing.  Make sure all the "
                 "files for archive set \"old.rar\" are in the same folder.");
    // The old-style volumes end at the gap, then the archive itself.
    ASSERT_EQ(archive->volumeNames.count, 2u);
    EXPECT_EQ(std::string(archive->volumeNames[0]), dir_ / "old.r00");
    EXPECT_EQ(std::string(archive->volumeNames[1]), path);

    LStringList names(2);
    names.Add("big.bin");
    const std::string out = dir_ / "out";
    EXPECT_EQ(archive->ExtractFiles(path.c_str(), out.c_str(), &names, LExtractOptions()), LArchiveResult::Failed);
    EXPECT_STREQ(archive->errorText.c_str(),
                 "The file \"big.bin\" could not be extracted because some archive parts are missing.  Be sure to "
                 "have all the files from archive \"old.rar\" in the same folder.");
    // The volumes that are present hold part of the data; the failed extraction must not leave
    // that part behind as a file.
    EXPECT_FALSE(PathExists(out + "/big.bin"));
}

TEST_F(RarArchive, EncryptedArchivesAreDetectedNeverDecodedWrongly) {
    // The first entry is stored plainly, a later one encrypted: a password
    // check must try the encrypted one.
    std::vector<rar::Entry> entries = Tree();
    // Index 4 is big.bin.
    entries[4].encrypted = true;
    for (const bool five : {false, true}) {
        SCOPED_TRACE(five ? "RAR5" : "RAR4");
        // Both rounds write the same name; the second replaces the first archive.
        const std::string path = Write("e.rar", five ? rar::Rar5Archive(entries) : rar::Rar4Archive(entries));
        auto archive = Open(path);
        ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);
        EXPECT_TRUE(archive->hasPassword);
        // Every password is refused, since the class has no decryption; the error text says so
        // instead of calling the password wrong.
        EXPECT_FALSE(archive->CheckPassword("anything"));
        EXPECT_NE(std::string(archive->errorText.c_str()).find("encrypted rar archives cannot be opened"),
                  std::string::npos);
        EXPECT_FALSE(archive->CheckStoredPassword());  // none stored
        const std::string out = dir_ / (five ? "e5" : "e4");
        EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), LExtractOptions()), LArchiveResult::Failed);
        EXPECT_NE(std::string(archive->errorText.c_str()).find("\"big.bin\" is encrypted"), std::string::npos);
        EXPECT_FALSE(PathExists(out + "/big.bin"));
    }

    // Encrypted names: a clear refusal, no password asked for in vain.
    rar::Options hidden;
    hidden.encryptedHeaders = true;
    ScriptedAnswerer answers;
    const std::string path = Write("h.rar", rar::Rar4Archive(Tree(), hidden));
    auto archive = Open(path);
    // When the headers are encrypted even the listing fails, unlike above, where just the data of
    // one entry was encrypted and reading ended with Done.
    EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Failed);
    EXPECT_TRUE(answers.prompts().empty());
    EXPECT_NE(std::string(archive->errorText.c_str()).find("encrypted rar archives cannot be opened"),
              std::string::npos);
}

TEST_F(RarArchive, ExtractionAsksAboutConflictsAndClimbingNames) {
    // The order decides the order of the questions, and the scripted answers are used up in that
    // order. fresh.txt comes last to show that extraction goes on after a refusal and a skip.
    std::vector<rar::Entry> entries = {{"../climb.txt", "x"}, {"keep.txt", "new"}, {"fresh.txt", "f"}};
    const std::string path = Write("q.rar", rar::Rar4Archive(entries));
    const std::string out = dir_ / "out";
    tessary::test::MakeFolders(out);
    ASSERT_TRUE(WriteFile(out + "/keep.txt", "old"));
    auto archive = Open(path);
    ASSERT_EQ(archive->ReadContents(path.c_str(), nullptr), LArchiveResult::Done);

    ScriptedAnswerer answers;
    answers.AnswerBox(1);  // "Extract" the climbing name: refused all the same
    answers.AnswerBox(3);  // "Skip File" for keep.txt
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAsk;
    // The refused name makes the whole result Failed; skipping keep.txt is the user's choice and
    // leaves the old content in place.
    EXPECT_EQ(archive->ExtractAll(path.c_str(), out.c_str(), options), LArchiveResult::Failed);
    ASSERT_EQ(answers.boxes().size(), 2u);
    EXPECT_EQ(answers.boxes()[0].headline, "Suspicious Path");
    EXPECT_EQ(answers.boxes()[1].headline, "Overwrite File?");
    EXPECT_NE(std::string(archive->errorText.c_str()).find("../climb.txt"), std::string::npos);
    // From the destination "out", "../climb.txt" would land here, one level up.
    EXPECT_FALSE(PathExists(dir_ / "climb.txt"));
    EXPECT_EQ(ReadFile(out + "/keep.txt"), "old");
    EXPECT_EQ(ReadFile(out + "/fresh.txt"), "f");

    // Cancelling at the question stops the extraction.
    ScriptedAnswerer cancel;
    // The folder "second" holds no files to overwrite, so the one question is about the climbing
    // name, and button 2 cancels there.
    cancel.AnswerBox(2);
    EXPECT_EQ(archive->ExtractAll(path.c_str(), (dir_ / "second").c_str(), options), LArchiveResult::Cancelled);
}

TEST_F(RarArchive, ReadOnlyAndMissingLibrary) {
    const std::string path = Write("r.rar", rar::Rar4Archive(Tree()));
    auto archive = Open(path);
    EXPECT_FALSE(archive->IsEditable());
    EXPECT_FALSE(archive->SupportsPassword());
    // Changes are refused because the format is read-only, whatever the arguments, so null will
    // do.
    EXPECT_FALSE(archive->DeleteItems(nullptr, path.c_str(), nullptr));
    EXPECT_EQ(archive->AddPasswordSilently("pw"), LArchiveResult::Failed);
    EXPECT_NE(std::string(archive->errorText.c_str()).find("RAR archives cannot be changed."), std::string::npos);

    const std::string cut = rar::Rar4Archive(Tree());
    // The 3000 bytes cut off the end take top.txt with them and leave big.bin's 7000 bytes
    // incomplete. A damaged single archive fails and keeps no items, whereas a set with a missing
    // volume is listed in part.
    const std::string damaged = Write("cut.rar", cut.substr(0, cut.size() - 3000));
    EXPECT_EQ(archive->ReadContents(damaged.c_str(), nullptr), LArchiveResult::Failed);
    EXPECT_EQ(archive->items, nullptr);

    ScopedTempDir empty;
    LSetComponentRootForTesting(empty.path().c_str());
    // Built directly rather than through Open, whose expectation would fail on an archive that is
    // not ready. The constructor itself reports the missing library.
    LRarArchive without;
    EXPECT_FALSE(without.ready);
    EXPECT_NE(std::string(without.errorText.c_str()).find("The rar library"), std::string::npos);
}

}  // namespace
