// The dmg archive class: UDIF images written by the test generator around
// an HFS+ volume that xorriso made, converted by the real dmg2img.

#include "formats/dmg/LDMGArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/factory/LArchiveFactory.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/dmg/UdifGenerator.h"
#include "tests/formats/iso/ImageTestSupport.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/ResultPrinting.h"

namespace tessary::test {
namespace {

// Each test opens a dmg through the archive factory, which has dmg2img turn it into a plain image
// in the archive's working folder, and then lists or extracts from that image. The fixture builds
// the source tree, the HFS+ volume and Photos.dmg once for the suite, and the tests share them, so
// a test must leave that folder as it found it. Expected contents come from 7zz reading the bare
// volume, which never passed through the dmg container. The recorders count the tool runs, which
// shows when a converted image is used again and when it is made anew.
class DmgArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new ScopedTempDir;
        MakeSourceTree(*folder_ / "source");
        volume_ = MakeToolImage(ToolImageKind(ImageFormat::HfsPlus), *folder_ / "source", folder_->path());
        WriteFile(*folder_ / "Photos.dmg", MakeUdif(ReadFile(volume_)));
    }
    // Deleting the object here removes the folder when the suite ends. volume_ then names a file
    // that is gone.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // The path has to be set before the contents are read. The checks are EXPECT and not ASSERT
    // because a fatal check can only return from a void function.
    static std::unique_ptr<LArchiveBase> Open(const std::string& path, LArchiveResult expected = LArchiveResult::Done) {
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(".dmg", path.c_str()));
        EXPECT_TRUE(archive->ready) << archive->errorText.c_str();
        EXPECT_TRUE(archive->SetArchivePath(path.c_str()));
        EXPECT_EQ(archive->ReadContents(path.c_str(), nullptr), expected) << archive->errorText.c_str();
        return archive;
    }

    static std::string Dmg() { return *folder_ / "Photos.dmg"; }

    static ScopedTempDir* folder_;
    static std::string volume_;  // the HFS+ volume inside the dmg
};
ScopedTempDir* DmgArchive::folder_ = nullptr;
std::string DmgArchive::volume_;

// The conversions among the recorded tool runs.
std::size_t Conversions(const ToolRunRecorder& runs) {
    std::size_t count = 0;
    // Adds 1 for each run whose program path contains dmg2img; runs of other tools add 0.
    for (const auto& argv : runs.runs()) count += argv[0].find("dmg2img") != std::string::npos;
    return count;
}

// Brings the item list to the form of SevenZipPaths: the folder, a slash, the name, and a closing
// slash for folders. A folder docs inside VOL gives "VOL/docs/", and an item at the top gets no
// prefix.
std::set<std::string> ItemPaths(const LArchiveItem* items) {
    std::set<std::string> paths;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        std::string path = item->folder.IsEmpty() ? "" : std::string(item->folder.c_str()) + "/";
        paths.insert(path + item->name.c_str() + (item->isFolder ? "/" : ""));
    }
    return paths;
}

TEST_F(DmgArchive, ConvertsListsExtractsAndCleansUp) {
    // Both recorders have to exist before the archive is opened, or they would miss the first
    // conversion and its task.
    ToolRunRecorder runs;
    ProgressTaskRecorder tasks;
    std::string image;
    {
        auto archive = Open(Dmg());
        EXPECT_STREQ(archive->GetClassName(), "LDMGArchive");
        EXPECT_EQ(tasks.titles, std::vector<std::string>{"Reading Contents ..."});
        auto* dmg = static_cast<LDMGArchive*>(archive.get());
        image = dmg->convertedImagePath;
        // The image takes the archive's name with the extension changed: Photos.dmg gives
        // Photos.img.
        EXPECT_EQ(image, std::string(archive->workingFolder.c_str()) + "/Photos.img");
        EXPECT_TRUE(PathExists(image));
        // Fatal, because the next line reads the first run.
        ASSERT_EQ(runs.runs().size(), 1u);
        // The tool is told to write Photos.img.part, yet the file found above is Photos.img, so
        // the final name appears only after the run.
        EXPECT_EQ(runs.runs()[0], (std::vector<std::string>{dmg->toolPath, Dmg(), image + ".part"}));
        EXPECT_EQ(ItemPaths(archive->items), SevenZipPaths(volume_));

        ScopedTempDir out;
        ASSERT_EQ(archive->ExtractAll(Dmg().c_str(), out.path().c_str(), LExtractOptions{}), LArchiveResult::Done)
            << archive->errorText.c_str();
        EXPECT_EQ(Conversions(runs), 1u);  // the image converted for the listing serves
        // The reference is unpacked inside out and then moved away, so that the comparison does
        // not find it as an extra folder among the extracted files.
        RunOrFail({"7zz", "x", "-y", "-o" + out.path() + "/reference", volume_});
        RunOrFail({"mv", out.path() + "/reference", *folder_ / "reference"});
        EXPECT_EQ(DiffTrees(*folder_ / "reference", out.path()), "");
        // The suite's folder outlives this test, so the reference tree must not stay in it.
        RunTool({"rm", "-rf", *folder_ / "reference"});

        LString text;
        ASSERT_TRUE(archive->GetItemPropertiesText("VOL/docs/", text));
        EXPECT_NE(std::string(text.c_str()).find("Sub Files:  3\r\n"), std::string::npos) << text.c_str();

        // The image is converted again when it is gone.
        unlink(image.c_str());
        LStringList names;
        names.Add("VOL/two-sectors.bin");
        ScopedTempDir again;
        EXPECT_EQ(archive->ExtractFiles(Dmg().c_str(), again.path().c_str(), &names, LExtractOptions{}), LArchiveResult::Done);
        // The second conversion shows that the class looks for the file itself and does not trust
        // the remembered path.
        EXPECT_EQ(Conversions(runs), 2u);
        // Noise gives the same bytes for the same size and seed, so the expected content needs no
        // stored copy.
        EXPECT_EQ(ReadFile(again / "VOL/two-sectors.bin"), Noise(4096, 7));

        // ... and when the archive moved, which moves its working folder.
        ScopedTempDir moved;
        // Works on a copy, since the move would otherwise take Photos.dmg away from the other
        // tests.
        RunOrFail({"cp", Dmg(), moved / "Holiday.dmg"});
        ASSERT_TRUE(archive->MoveArchiveFile((moved / "Holiday.dmg").c_str(), (moved / "Trip.dmg").c_str(), true));
        ScopedTempDir third;
        EXPECT_EQ(archive->ExtractFiles((moved / "Trip.dmg").c_str(), third.path().c_str(), &names, LExtractOptions{}),
                  LArchiveResult::Done);
        EXPECT_EQ(Conversions(runs), 3u);
        EXPECT_EQ(dmg->convertedImagePath, std::string(archive->workingFolder.c_str()) + "/Trip.img");
        // The path changed with the move, so the check after the block has to look for the newest
        // image.
        image = dmg->convertedImagePath;
    }
    // The archive was destroyed at the end of the block, and its converted image must have gone
    // with it.
    EXPECT_FALSE(PathExists(image));
}

TEST_F(DmgArchive, BrokenImagesAndAMissingToolFailWithAText) {
    ScopedTempDir work;
    WriteFile(work / "noise.dmg", Noise(100000, 5));
    {
        auto archive = Open(work / "noise.dmg", LArchiveResult::Failed);
        EXPECT_EQ(archive->items, nullptr);
        EXPECT_NE(std::string(archive->errorText.c_str()).find("ERROR: dmg image is corrupted"), std::string::npos)
            << archive->errorText.c_str();
        // A failed conversion leaves neither an image nor a partial file behind.
        EXPECT_TRUE(FolderEntries(archive->workingFolder.c_str()).empty());
    }
    {
        // A good container around something that is no volume.
        WriteFile(work / "empty.dmg", MakeUdif(std::string(64 * 1024, '\0')));
        auto archive = Open(work / "empty.dmg", LArchiveResult::Failed);
        EXPECT_STREQ(archive->errorText.c_str(), "The file holds no ISO 9660, UDF or HFS+ volume.");
    }
    // The work folder holds no tools, so the factory cannot find dmg2img there. The default root
    // is restored as soon as the object is made, before any check can end the test.
    LSetComponentRootForTesting(work.path().c_str());
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(".dmg", Dmg().c_str()));
    LSetComponentRootForTesting(nullptr);
    EXPECT_FALSE(archive->ready);
    EXPECT_NE(std::string(archive->errorText.c_str()).find("dmg2img"), std::string::npos) << archive->errorText.c_str();
}

}  // namespace
}  // namespace tessary::test
