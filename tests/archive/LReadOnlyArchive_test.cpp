/*
 * Checks the two bases for formats that cannot be written. LReadOnlyArchive refuses each change
 * and puts the text given to its constructor into errorText, while a derived class supplies only
 * listing and extracting. LUnavailableArchive fails the reading operations as well. Callers get
 * just a failed result, so errorText is what tells the user why.
 */
#include "archive/LReadOnlyArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive/LUnavailableArchive.h"
#include "tests/support/ResultPrinting.h"

namespace {

// A read-only class as the image and rar classes are: it lists and extracts,
// and inherits every refusal.
class ImageArchive : public LReadOnlyArchive {
public:
    // The name of the format goes into the text: "ISO image" becomes "ISO image archives cannot be
    // changed."
    ImageArchive() : LReadOnlyArchive(ReadOnlyRefusal("ISO image")) {}
    LArchiveResult ExtractFiles(const char*, const char*, const LStringList*, const LExtractOptions&) override {
        return LArchiveResult::Done;
    }
    LArchiveResult ExtractAll(const char*, const char*, const LExtractOptions&) override {
        return LArchiveResult::Done;
    }
    LArchiveResult ReadContents(const char*, void*) override { return LArchiveResult::Done; }
    int OpenItem(LArchiveItem*, void*) override { return 0; }
};

}  // namespace

TEST(ReadOnlyArchive, EveryChangeIsRefusedWithATextNamingTheFormat) {
    ImageArchive archive;
    archive.editable = true;  // the factory's preset does not make it editable
    // Joined with "or", so a single capability that answers true fails the check.
    EXPECT_FALSE(archive.IsEditable() || archive.SupportsPassword() || archive.HasZipCapabilityA() ||
                 archive.HasZipCapabilityB() || archive.HasZipCapabilityC());

    LArchiveItem item("a.txt");
    LStringList sources;
    sources.Add("/tmp/a.txt");
    // Some changes return a bool and others an LArchiveResult, so each is wrapped to give true
    // unless it was refused. Many arguments are null, and the refusal has to come without using
    // them.
    const std::pair<const char*, std::function<bool()>> changes[] = {
        {"AddFile", [&] { return archive.AddFile(nullptr, "/tmp/a.txt", "f", &item, 0); }},
        {"AddFiles", [&] { return archive.AddFiles(nullptr, &sources, 0, "/tmp", "f"); }},
        {"AddFilesWithRename", [&] { return archive.AddFilesWithRename(nullptr, &sources, 0, "/tmp", "f"); }},
        {"AddFileToFolder", [&] { return archive.AddFileToFolder("f", nullptr); }},
        {"AddFolderWithZipTool", [&] { return archive.AddFolderWithZipTool("/tmp", &item); }},
        {"MoveItems", [&] { return archive.MoveItems(nullptr, "x.iso", &item, nullptr); }},
        {"RenameItem", [&] { return archive.RenameItem(nullptr, "x.iso", &item, &item); }},
        {"DeleteItems", [&] { return archive.DeleteItems(nullptr, "x.iso", &item); }},
        {"DeleteFolder", [&] { return archive.DeleteFolder(nullptr, "x.iso", &item); }},
        {"AddPassword", [&] { return archive.AddPassword(nullptr, "pw") != LArchiveResult::Failed; }},
        {"RemovePassword", [&] { return archive.RemovePassword(nullptr, "pw") != LArchiveResult::Failed; }},
        {"AddPasswordSilently", [&] { return archive.AddPasswordSilently("pw") != LArchiveResult::Failed; }},
        {"RemovePasswordSilently", [&] { return archive.RemovePasswordSilently("pw") != LArchiveResult::Failed; }},
    };
    for (const auto& [name, change] : changes) {
        // Cleared before each change, or the text left by the one before would hide a change that
        // fails without setting its own.
        archive.errorText.Set("");
        EXPECT_FALSE(change()) << name;
        EXPECT_STREQ(archive.errorText.c_str(), "ISO image archives cannot be changed.") << name;
    }
}

TEST(ReadOnlyArchive, AnUnavailableClassFailsEveryOperationWithItsText) {
    LUnavailableArchive archive("RAR");
    EXPECT_FALSE(archive.ready);
    LExtractOptions options;
    archive.errorText.Set("");
    EXPECT_EQ(archive.ReadContents("x.rar", nullptr), LArchiveResult::Failed);
    EXPECT_EQ(archive.ExtractAll("x.rar", "/tmp", options), LArchiveResult::Failed);
    // OpenItem returns an int in which 0 means success, so a failure is any other value.
    EXPECT_NE(archive.OpenItem(nullptr, nullptr), 0);
    EXPECT_FALSE(archive.DeleteItems(nullptr, "x.rar", nullptr));
    // The last call was DeleteItems, a change, and it too leaves the text about the missing
    // support rather than one about a read-only format.
    EXPECT_STREQ(archive.errorText.c_str(), "RAR archives are not supported yet.");
    EXPECT_FALSE(archive.IsEditable());
}
