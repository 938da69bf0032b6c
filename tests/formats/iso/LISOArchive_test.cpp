// The image archive class on images made here by genisoimage and xorriso:
// listing against bsdtar and 7-Zip, extraction against the source tree and
// the tools' own extraction (diff -r), selections, the overwrite question,
// files that cannot be written or read, cancel, hostile names, properties.

#include "formats/iso/LISOArchive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/time/LDateTime.h"
#include "tests/formats/iso/ImageTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"

namespace tessary::test {
namespace {

// Runs the archive class through listing, extraction, properties and refusals, and checks the
// results against other tools, the source tree or fixed expectations. The fixture makes one source
// tree for the whole suite, and images are built from it in the same shared folder. Its Open sets
// the path and reads the contents, which has to come before items are looked at or extracted.
// Tests that change an image work on a copy in a folder of their own, so the shared images stay
// usable by the others. Questions to the user are answered by a script prepared before the
// extraction starts.
LExtractOptions Mode(int mode) {
    LExtractOptions options;
    options.overwriteMode = mode;
    return options;
}

// Joins each item's folder and name into one path and marks folders with a final '/', the form the
// tool listings are compared in. As a set it ignores order, and it would also hide an item listed
// twice.
std::set<std::string> ItemPaths(const LArchiveItem* items) {
    std::set<std::string> paths;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        std::string path = item->folder.IsEmpty() ? "" : std::string(item->folder.c_str()) + "/";
        paths.insert(path + item->name.c_str() + (item->isFolder ? "/" : ""));
    }
    return paths;
}

// Every path below the folder, folders ending in '/'.
std::set<std::string> FolderPaths(const std::string& folder) {
    std::set<std::string> paths;
    // The stack holds folders still to be read, relative to the start; the empty string stands for
    // the start itself and is not put into the result.
    std::vector<std::string> stack{""};
    while (!stack.empty()) {
        const std::string relative = stack.back();
        stack.pop_back();
        for (const std::string& name : FolderEntries(relative.empty() ? folder : folder + "/" + relative)) {
            const std::string path = relative.empty() ? name : relative + "/" + name;
            if (IsFolder(folder + "/" + path)) {
                paths.insert(path + "/");
                stack.push_back(path);
            } else {
                paths.insert(path);
            }
        }
    }
    return paths;
}

// Gives 0 when the file cannot be examined.
std::time_t MTime(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

// The members are static because the suite's setup runs once, before any test object exists. The
// shared folder is made first, since the path of the source tree is derived from it.
class IsoArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new ScopedTempDir;
        MakeSourceTree(Source());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Source() { return *folder_ / "source"; }
    static std::string Image(ImageFormat format) {
        return MakeToolImage(ToolImageKind(format), Source(), folder_->path());
    }

    // The archive for the image as the factory makes it, its contents read.
    static std::unique_ptr<LArchiveBase> Open(const std::string& image, LArchiveResult expected = LArchiveResult::Done) {
        // The factory chooses the class by the extension alone, so a file that is no image still
        // yields an archive object and fails only when its contents are read. EXPECT is used
        // throughout because googletest's ASSERT macros need a function that returns void.
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(".iso", image.c_str()));
        EXPECT_TRUE(archive->ready);
        EXPECT_TRUE(archive->SetArchivePath(image.c_str()));
        EXPECT_EQ(archive->ReadContents(image.c_str(), nullptr), expected) << archive->errorText.c_str();
        return archive;
    }

    static ScopedTempDir* folder_;
};
ScopedTempDir* IsoArchive::folder_ = nullptr;

TEST_F(IsoArchive, ListsAndExtractsWhatTheToolsDo) {
    for (const ToolImage& kind : ToolImageKinds()) {
        SCOPED_TRACE(kind.label);
        const std::string image = MakeToolImage(kind, Source(), folder_->path());
        ProgressTaskRecorder tasks;
        auto archive = Open(image);
        EXPECT_EQ(tasks.titles, std::vector<std::string>{"Reading Contents ..."});
        // For UDF and HFS+ images the listing and the reference extraction come from 7-Zip, for
        // the other formats from bsdtar.
        const bool bsdtar = kind.format != ImageFormat::Udf && kind.format != ImageFormat::HfsPlus;
        EXPECT_EQ(ItemPaths(archive->items), bsdtar ? BsdtarPaths(image) : SevenZipPaths(image));
        EXPECT_FALSE(archive->IsNewArchive());
        EXPECT_STREQ(archive->GetClassName(), "LISOArchive");

        ScopedTempDir out;
        // The count is taken before and compared after the run, so a sleep prevention that was not
        // released again would show.
        const std::uint64_t sleepBefore = PreventSleepCount();
        ASSERT_EQ(archive->ExtractAll(image.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(tasks.titles.back(), "Extracting");
        EXPECT_EQ(PreventSleepCount(), sleepBefore);
        // Rock Ridge images hold the source tree as it is; for the others
        // the tools' own extraction is the reference.
        std::string reference = Source();
        if (kind.format != ImageFormat::RockRidge) {
            reference = out / "reference";
            if (bsdtar) {
                // bsdtar changes into the folder given with -C and needs it to exist, whereas 7zz
                // makes its output folder itself.
                MakeFolders(reference);
                RunOrFail({"bsdtar", "-xf", image, "-C", reference});
            } else {
                RunOrFail({"7zz", "x", "-y", "-o" + reference, image});
            }
            // The reference was unpacked inside the output folder. It has to move out before the
            // comparison, or it would count as a difference in the archive's own output.
            RunOrFail({"mv", reference, folder_->path() + "/reference"});
            reference = folder_->path() + "/reference";
        }
        EXPECT_EQ(DiffTrees(reference, out.path()), "");
        // Must be gone before the next round, because mv would otherwise put the new reference
        // inside the old one. The path is spelled out, as the variable still points to the source
        // tree for Rock Ridge.
        RunTool({"rm", "-rf", folder_->path() + "/reference"});
        if (kind.format == ImageFormat::RockRidge) {
            // Times are the source's, the recorded zone applied.
            EXPECT_EQ(MTime(out / "docs/several-sectors.bin"), MTime(Source() + "/docs/several-sectors.bin"));
        }
    }
}

TEST_F(IsoArchive, ExtractsSelectedItemsWithWhatLiesBelowFolders) {
    const std::string image = Image(ImageFormat::RockRidge);
    auto archive = Open(image);
    LStringList names;
    names.Add("docs");
    // A single file deep in the tree: only it and the folders leading to it may appear, while
    // "docs" brings everything it contains.
    names.Add(std::string(kDeepFolder).append("/deep.txt").c_str());
    ScopedTempDir out;
    ASSERT_EQ(archive->ExtractFiles(image.c_str(), out.path().c_str(), &names, Mode(kExtractOverwriteAll)),
              LArchiveResult::Done)
        << archive->errorText.c_str();
    std::set<std::string> expected{"docs/", "docs/Readme.txt", "docs/readme.txt", "docs/several-sectors.bin",
                                   "d1/", "d1/d2/", "d1/d2/d3/", "d1/d2/d3/d4/", "d1/d2/d3/d4/d5/",
                                   "d1/d2/d3/d4/d5/d6/", "d1/d2/d3/d4/d5/d6/d7/", "d1/d2/d3/d4/d5/d6/d7/d8/",
                                   "d1/d2/d3/d4/d5/d6/d7/d8/d9/", "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/",
                                   "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/deep.txt"};
    // Comparing the full set also proves that nothing unselected was written. It holds both
    // Readme.txt and readme.txt, so the temporary folder must be on a file system that tells case
    // apart.
    EXPECT_EQ(FolderPaths(out.path()), expected);
    EXPECT_EQ(ReadFile(out / "docs/several-sectors.bin"), Noise(3 * 2048 + 123, 8));

    // A name the image does not hold fails the run and is named.
    LStringList missing;
    missing.Add("no such file");
    EXPECT_EQ(archive->ExtractFiles(image.c_str(), out.path().c_str(), &missing, Mode(kExtractOverwriteAll)),
              LArchiveResult::Failed);
    EXPECT_STREQ(archive->errorText.c_str(), "\"no such file\" was not found in the image.");
}

TEST_F(IsoArchive, OverwriteModesAndTheQuestion) {
    const std::string image = Image(ImageFormat::RockRidge);
    auto archive = Open(image);
    // Answers are button numbers counted from 1 in the order the box shows them: 1 overwrites, 2
    // cancels, 3 skips. The modes that do not ask have an empty script.
    const struct Case {
        const char* name;
        int mode;
        std::vector<int> answers;
        LArchiveResult result;
        bool replaced;
    } cases[] = {
        {"never", kExtractOverwriteNever, {}, LArchiveResult::Done, false},
        {"all", kExtractOverwriteAll, {}, LArchiveResult::Done, true},
        {"ask: overwrite", kExtractOverwriteAsk, {1}, LArchiveResult::Done, true},
        {"ask: skip", kExtractOverwriteAsk, {3}, LArchiveResult::Done, false},
        {"ask: cancel", kExtractOverwriteAsk, {2}, LArchiveResult::Cancelled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir out;
        MakeFolders(out / "docs");
        // Only this one of the three files in "docs" exists beforehand, so one answer is enough
        // for each asking case.
        WriteFile(out / "docs/readme.txt", "the user's own\n");
        ScriptedAnswerer answerer;
        for (int answer : c.answers) answerer.AnswerBox(answer);
        LStringList names;
        names.Add("docs");
        EXPECT_EQ(archive->ExtractFiles(image.c_str(), out.path().c_str(), &names, Mode(c.mode)), c.result);
        EXPECT_TRUE(answerer.ScriptDone());
        EXPECT_EQ(ReadFile(out / "docs/readme.txt"), c.replaced ? "lower\n" : "the user's own\n");
        // Cancelling leaves two files: the user's own and one that was extracted before the
        // question came up. This relies on the order of files in the image. In the other cases all
        // three are there, whether or not the existing one was replaced.
        EXPECT_EQ(FolderEntries(out / "docs").size(), c.result == LArchiveResult::Cancelled ? 2u : 3u);
        if (!c.answers.empty()) {
            EXPECT_EQ(answerer.boxes()[0].headline, "Overwrite File?");
            EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Overwrite File", "Cancel", "Skip File"}));
        }
    }
}

// A file that cannot be made, or whose data cannot be read, fails the run
// by name; the other files still extract, and a file that was there stays
// as it was.
TEST_F(IsoArchive, FilesThatCannotBeWrittenOrReadFailTheRunAndLoseNothing) {
    // The image is copied because this test cuts it short further down, and the original lies in
    // the folder shared by the suite.
    ScopedTempDir work;
    const std::string image = work / "image.iso";
    ASSERT_TRUE(WriteFile(image, ReadFile(Image(ImageFormat::RockRidge))));
    auto archive = Open(image);
    {
        ScopedTempDir out;
        // A plain file holds the name that the folder needs. Everything below "docs" then fails,
        // but files elsewhere, such as two-sectors.bin, must still arrive.
        WriteFile(out / "docs", "a file where the folder goes\n");
        EXPECT_EQ(archive->ExtractAll(image.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Failed);
        EXPECT_NE(std::string(archive->errorText.c_str()).find("docs"), std::string::npos) << archive->errorText.c_str();
        EXPECT_EQ(ReadFile(out / "docs"), "a file where the folder goes\n");
        EXPECT_EQ(ReadFile(out / "two-sectors.bin"), Noise(4096, 7));
    }
    {
        // The image loses its end after it was listed: the files there
        // cannot be read, and their existing copies stay.
        const std::string bytes = ReadFile(image);
        const LArchiveItem* item = archive->items;
        while (item != nullptr && std::string(item->name.c_str()) != "several-sectors.bin") item = item->next;
        ASSERT_NE(item, nullptr);
        // The view word is the file's first sector, so the cut leaves 2048 of its 6267 bytes.
        // Reading therefore starts well and fails midway, which is the case where an existing copy
        // could be lost if it were replaced too early.
        ASSERT_EQ(truncate(image.c_str(), static_cast<off_t>(item->ViewFields().viewWords[2]) * 2048 + 2048), 0);
        ScopedTempDir out;
        MakeFolders(out / "docs");
        WriteFile(out / "docs/several-sectors.bin", "kept\n");
        EXPECT_EQ(archive->ExtractAll(image.c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)), LArchiveResult::Failed);
        EXPECT_EQ(ReadFile(out / "docs/several-sectors.bin"), "kept\n");
        EXPECT_NE(std::string(archive->errorText.c_str()).find("could not be read"), std::string::npos)
            << archive->errorText.c_str();
        // The two small files are still readable, and no partly written file may remain beside
        // them.
        EXPECT_EQ(FolderEntries(out / "docs"), (std::set<std::string>{"several-sectors.bin", "Readme.txt", "readme.txt"}));
        WriteFile(image, bytes);
    }
}

TEST_F(IsoArchive, CancelDuringALargeFileKeepsTheOldFile) {
    ScopedTempDir work;
    MakeFolders(work / "tree");
    // At 40 MiB the file is larger than the 32 MiB after which the third poll comes, so the cancel
    // arrives while data is still to be copied. A smaller file could be finished before that.
    WriteFile(work / "tree/large.bin", Noise(40u << 20, 3));
    RunOrFail({"genisoimage", "-quiet", "-R", "-o", work / "large.iso", work / "tree"});
    auto archive = Open(work / "large.iso");
    ScopedTempDir out;
    WriteFile(out / "large.bin", "the old one\n");
    LHeadlessProgress progress;
    ProgressTaskRecorder tasks(progress);
    progress.CancelAfterPolls(3);  // before the file, then once after 16 MiB, then after 32 MiB
    EXPECT_EQ(archive->ExtractAll((work / "large.iso").c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Cancelled);
    EXPECT_EQ(ReadFile(out / "large.bin"), "the old one\n");
    // Only the old file may be left, with no partial copy under another name.
    EXPECT_EQ(FolderEntries(out.path()), std::set<std::string>{"large.bin"});
}

// Rock Ridge names edited into names that climb out, name an absolute
// place or hold a '/': nothing lands outside the destination.
TEST_F(IsoArchive, HostileNamesStayInsideTheDestination) {
    std::string image = ReadFile(Image(ImageFormat::RockRidge));
    // The "NM" entries of the root's records: a file's and a folder's.
    auto rename = [&](const std::string& from, const std::string& to) {
        // A Rock Ridge name entry is "NM", its total length, version 1, flags 0 and the name, so
        // "docs" has length 5 + 4 = 9. The bytes are appended one at a time because a literal
        // would end at the NUL.
        const std::string entry = std::string("NM") + static_cast<char>(5 + from.size()) + '\x01' + '\0' + from;
        const std::size_t at = image.find(entry, IsoRootFolder(image));
        ASSERT_NE(at, std::string::npos) << from;
        // A new name may be shorter but not longer. The rest is filled with NULs, for example
        // three when "empty" becomes "..", so the entry takes up the same bytes and every other
        // position in the image stays valid.
        ASSERT_LE(to.size(), from.size());
        const std::string replacement =
            std::string("NM") + static_cast<char>(5 + to.size()) + '\x01' + '\0' + to + std::string(from.size() - to.size(), '\0');
        image.replace(at, replacement.size(), replacement);
    };
    rename("two-sectors.bin", "../../escaped");
    rename("empty", "..");
    rename("docs", "/etc");
    ScopedTempDir work;
    WriteFile(work / "hostile.iso", image);
    auto archive = Open(work / "hostile.iso");
    // Two levels below the work folder, so "../../escaped" would land directly in the work folder,
    // where the listings below would show it.
    const std::string destination = work / "out/inner";
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // "Extract" for the suspicious name
    EXPECT_EQ(archive->ExtractAll((work / "hostile.iso").c_str(), destination.c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Done);
    EXPECT_TRUE(answerer.ScriptDone());
    // Three names were altered but only one question is expected, so the others must be dealt with
    // without asking.
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Suspicious Path");
    EXPECT_EQ(FolderEntries(work / "out"), std::set<std::string>{"inner"});
    EXPECT_EQ(FolderEntries(work.path()), (std::set<std::string>{"hostile.iso", "out"}));
    // The last component of a name with '/' is the name.
    EXPECT_EQ(ReadFile(destination + "/escaped"), Noise(4096, 7));
    EXPECT_EQ(ReadFile(destination + "/etc/readme.txt"), "lower\n");
    // The skipped name is reported in the error text although the run as a whole counts as done.
    EXPECT_NE(std::string(archive->errorText.c_str()).find("\"..\" was not extracted"), std::string::npos)
        << archive->errorText.c_str();
}

TEST_F(IsoArchive, PropertiesOpeningAndRefusals) {
    const std::string image = Image(ImageFormat::RockRidge);
    auto archive = Open(image);
    const LArchiveItem* item = archive->items;
    while (item != nullptr && std::string(item->name.c_str()) != "several-sectors.bin") item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->size, 3u * 2048 + 123);
    // The size on disk is rounded up to whole sectors: 6267 bytes need four of 2048, which is
    // 8192.
    EXPECT_EQ(item->ViewFields().viewWide[1], 4u * 2048);
    char when[64];
    // The expected time goes through the same formatter as the properties text, so the comparison
    // does not depend on the time zone of the machine.
    LDateTime(item->time).FormatDateTime(when, sizeof when);
    LString text;
    ASSERT_TRUE(archive->GetItemPropertiesText("docs/several-sectors.bin", text));
    EXPECT_EQ(std::string(text.c_str()),
              "File Name:  several-sectors.bin\r\nRelative Path:  docs/\r\n- - - - - - - - - - - - - - - - - - - - - - - - "
              "- - -\r\nFile Size:  6267 Bytes\r\nSize On Disk:  8192 Bytes\r\nModified Time:  " +
                  std::string(when) + "\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nSector Position:  " +
                  std::to_string(item->ViewFields().viewWords[2]) + "\r\nUser Data 1:  0x0\r\nUser Data 2:  0x0\r\n");
    // The final '/' asks for the folder. Its totals cover three files: 6267 + 6 + 6 = 6279 bytes,
    // and on disk 8192 + 2048 + 2048 = 12288.
    ASSERT_TRUE(archive->GetItemPropertiesText("docs/", text));
    EXPECT_STREQ(text.c_str(),
                 "Folder:  docs\r\n\nSub Files:  3\r\nSub Folders:  0\r\n\nFolder Size:  6279 Bytes\r\nSize On Disk:  "
                 "12288 Bytes\r\n");
    // An unknown path still returns true, with a message in place of the properties.
    ASSERT_TRUE(archive->GetItemPropertiesText("nothing", text));
    EXPECT_STREQ(text.c_str(), "The file was not found or no properties are available.\r\n");

    std::vector<std::string> opened;
    // Catches the path that would be handed to the desktop, so no program is started. The lambda
    // refers to the local vector, so the previous opener has to be put back before this test ends.
    LUrlOpener previous = LSetUrlOpener([&](const char* target, bool) {
        opened.emplace_back(target);
        return true;
    });
    EXPECT_EQ(archive->OpenItem(const_cast<LArchiveItem*>(item), nullptr), 0);
    LSetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1u);
    // The target is a readable local file with the item's full contents, so the item was extracted
    // before it was opened.
    EXPECT_EQ(ReadFile(opened[0]), Noise(3 * 2048 + 123, 8));

    EXPECT_FALSE(archive->IsEditable());
    EXPECT_FALSE(archive->DeleteItems(nullptr, image.c_str(), const_cast<LArchiveItem*>(item)));
    EXPECT_STREQ(archive->errorText.c_str(), "ISO and IMG archives cannot be changed.");
    EXPECT_FALSE(archive->AddFile(nullptr, Source().c_str(), "", nullptr, 0));
}

TEST_F(IsoArchive, FilesThatAreNoImageFailWithTheReason) {
    ScopedTempDir work;
    // The text is long enough to cover offset 1024, where an HFS+ header would be, and 32768,
    // where ISO 9660 descriptors begin. The refusal thus comes from what is found there, not from
    // a file that is too short.
    WriteFile(work / "text.iso", std::string(100000, 'x'));
    auto archive = Open(work / "text.iso", LArchiveResult::Failed);
    EXPECT_EQ(archive->items, nullptr);
    EXPECT_STREQ(archive->errorText.c_str(), "The file holds no ISO 9660, UDF or HFS+ volume.");
    ScopedTempDir out;
    // Extracting after a failed listing must fail as well and leave the destination empty.
    EXPECT_EQ(archive->ExtractAll((work / "text.iso").c_str(), out.path().c_str(), Mode(kExtractOverwriteAll)),
              LArchiveResult::Failed);
    EXPECT_TRUE(FolderEntries(out.path()).empty());
}

}  // namespace
}  // namespace tessary::test
