/*
 * Checks what is decided from a file's name before an archive is opened: the class that handles
 * it, the path that stands for a numbered part, the extensions that count as archives, and when a
 * file's bytes outweigh its name. The tests are mostly tables run in a loop, with the path or name
 * in the failure message. The class table works on paths that need not exist, while the part and
 * readability tests write real files into a temporary folder. The test for a missing back-end
 * moves the component root for a moment and puts it back before it checks the object.
 */
#include "formats/factory/LArchiveFactory.h"
#include "foundation/components/LComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/tar/LTarArchive.h"
#include "foundation/files/LPath.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

// Upper and lower case must choose the same class, and the digits of a numbered name matter:
// "a.01" and "a.0001" go to the zip class, "a.999" and "a.zip.001" to the 7-Zip one.
TEST(ArchiveFactory, ClassByExtension) {
    const struct {
        const char* path;
        // Set where the factory must be given an extension the path does not plainly have, as
        // "x123" for "/d/ax123", which has no dot.
        const char* extension;  // null: as PathGetExtension gives it
        const char* className;
        bool editable;
    } cases[] = {
        {"/d/A.ZIP", nullptr, "LZipArchive", true},
        {"/d/a.Zip", nullptr, "LZipArchive", true},
        {"/d/a", nullptr, "LZipArchive", true},
        {"/d/a.zipx", nullptr, "LZipArchive", true},
        {"/d/a.01", nullptr, "LZipArchive", true},
        {"/d/a.0001", nullptr, "LZipArchive", true},
        {"/d/a.TAR", nullptr, "L7ZipArchive", true},
        {"/d/a.7z", nullptr, "L7ZipArchive", true},
        {"/d/a.bz2", nullptr, "L7ZipArchive", true},
        {"/d/a.jar", nullptr, "L7ZipArchive", true},
        {"/d/a.nco", nullptr, "L7ZipArchive", true},
        {"/d/a.cpio", nullptr, "L7ZipArchive", true},
        {"/d/a.deb", nullptr, "L7ZipArchive", true},
        {"/d/a.qcow2", nullptr, "L7ZipArchive", true},
        {"/d/a.cab", nullptr, "L7ZipArchive", true},
        {"/d/a.zip.001", nullptr, "L7ZipArchive", true},
        {"/d/a.999", nullptr, "L7ZipArchive", true},
        {"/d/ax123", "x123", "L7ZipArchive", true},
        // Formats that only the 7-Zip tool reads.
        {"/d/a.xz", nullptr, "L7ZipArchive", true},
        {"/d/a.XZ", nullptr, "L7ZipArchive", true},
        {"/d/a.txz", nullptr, "L7ZipArchive", true},
        {"/d/a.wim", nullptr, "L7ZipArchive", true},
        {"/d/a.tgz", nullptr, "LTarArchive", true},
        {"/d/a.tar.gz", nullptr, "LTarArchive", true},
        {"/d/A.TAR.GZ", nullptr, "LTarArchive", true},
        {"/d/a.tar.gz", ".tar.gz", "LTarArchive", true},
        // A ".gz" is a single gzip file unless its name ends in ".tar.gz",
        // however short its path.
        {"a.gz", nullptr, "LGZipArchive", false},
        {"/a.gz", nullptr, "LGZipArchive", false},
        {"/x/a.gz", nullptr, "LGZipArchive", false},
        {"/x/.tar.gz", nullptr, "LTarArchive", true},
        {"/x/a.b.gz", nullptr, "LGZipArchive", false},
        {"/d/a.DMG", nullptr, "LDMGArchive", false},
        {"/d/a.IMG", nullptr, "LISOArchive", false},
        {"/d/a.iso", nullptr, "LISOArchive", false},
        {"/d/a.rar", nullptr, "LRarArchive", false},
        {"/d/a.ARJ", nullptr, "LArjArchive", true},
    };
    for (const auto& c : cases) {
        LShortString extension;
        if (c.extension != nullptr) {
            extension = c.extension;
        } else {
            PathGetExtension(extension, c.path);
        }
        // The caller owns the object the factory makes.
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension.c_str(), c.path));
        ASSERT_NE(archive, nullptr) << c.path;
        ASSERT_NE(archive->GetClassName(), nullptr) << c.path;
        EXPECT_STREQ(archive->GetClassName(), c.className) << c.path;
        EXPECT_EQ(archive->editable, c.editable) << c.path;
        if (std::string(c.className) == "LZipArchive") {
            // This is the class's own extension, not the one in the path: "/d/a.01" and
            // "/d/a.zipx" give ".zip" here too.
            EXPECT_STREQ(archive->extension, ".zip");
            EXPECT_TRUE(archive->ready);
        }
        if (std::string(c.className) == "LTarArchive") {
            EXPECT_STREQ(static_cast<LTarArchive*>(archive.get())->addingToolName, "7zip");
        }
        // An object that is not ready says why.
        if (!archive->ready) {
            // Whether a back-end is ready can depend on the libraries installed where the test
            // runs, so the table accepts either state.
            EXPECT_FALSE(archive->errorText.IsEmpty()) << c.path;
        }
    }
}

// A back-end whose library is missing is handed out, not ready, with a text
// saying what is missing.
TEST(ArchiveFactory, UnavailableBackEndsSayWhy) {
    ScopedTempDir root;
    // The new root is an empty folder, so the library cannot be found below it. It must be set
    // before the object is made.
    LSetComponentRootForTesting(root.path().c_str());
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(".rar", "/d/a.rar"));
    // The object keeps the verdict from its making: with the root put back it is still not ready,
    // its text still names the temporary folder, and reading fails.
    LSetComponentRootForTesting(nullptr);
    EXPECT_FALSE(archive->ready);
    EXPECT_EQ(std::string(archive->errorText.c_str()),
              "The rar library (" + root.path() + "/lib/tessary/libunrarx64.so) is missing. Please reinstall Tessary.");
    EXPECT_EQ(archive->ReadContents("/d/a.rar", nullptr), LArchiveResult::Failed);
}

// The path is changed in place. For "a.zip.002" the joined "a.zip" wins if it exists, then the
// first part "a.zip.001", and with neither the path stays as given. "b.01" stays too, although "b"
// exists.
TEST(ArchiveFactory, NumberedPartPath) {
    const struct {
        const char* given;
        std::vector<const char*> existing;
        const char* expected;
    } cases[] = {
        {"a.zip.002", {"a.zip", "a.zip.001"}, "a.zip"},
        {"a.zip.002", {"a.zip.001"}, "a.zip.001"},
        {"a.zip.002", {}, "a.zip.002"},
        {"b.01", {"b"}, "b.01"},
        {"b.0001", {"b"}, "b.0001"},
        {"b.zip", {"b"}, "b.zip"},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        // The files are empty, so the choice can rest on names and existence alone.
        for (const char* name : c.existing) ASSERT_TRUE(WriteFile(dir / name, ""));
        LShortString path((dir / c.given).c_str());
        NormalizeNumberedPartPath(path);
        EXPECT_EQ(std::string(path.c_str()), dir / c.expected) << c.given;
    }
}

// The whole extension has to match, in either case, so ".zi" and ".zipp" fail. The list is
// narrower than the factory's: ".deb" and ".cab" get a class there but are unknown here.
TEST(ArchiveFactory, KnownArchiveTypes) {
    for (const char* known : {".zip", ".ZIP", ".gz", ".gzip", ".pkpass", ".cpio", ".Z", ".wim"}) {
        EXPECT_TRUE(LIsKnownArchiveType(known)) << known;
    }
    for (const char* unknown : {".deb", ".cab", ".txt", "", ".zi", ".zipp"}) {
        EXPECT_FALSE(LIsKnownArchiveType(unknown)) << unknown;
    }
}

// A file from outside is judged by its bytes first, then by the extensions
// some class reads: more than the known types, never a plain text file.
TEST(ArchiveFactory, ReadableArchiveFiles) {
    ScopedTempDir dir;
    const std::string text = "just some words\n";
    // The smallest zip there is, an end record without entries: the 4 byte signature and 18 zero
    // bytes.
    const std::string zipBytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const struct {
        const char* name;
        const std::string* bytes;
        bool readable;
    } cases[] = {
        {"a.deb", &text, true},   {"a.cab", &text, true},  {"a.qcow2", &text, true}, {"a.tbz", &text, true},
        {"a.tbz2", &text, true},  {"a.txz", &text, true},  {"a.001", &text, true},   {"a.ZIP", &text, true},
        {"a.tar.gz", &text, true}, {"notes.txt", &text, false}, {"noextension", &text, false},
        {"a.0001", &text, false}, {"zip-inside.txt", &zipBytes, true},
    };
    for (const auto& c : cases) {
        // Files holding the plain text can pass by their extension alone, while "zip-inside.txt"
        // passes by its bytes in spite of its name.
        ASSERT_TRUE(WriteFile(dir / c.name, *c.bytes));
        EXPECT_EQ(LIsReadableArchiveFile((dir / c.name).c_str()), c.readable) << c.name;
    }
    EXPECT_FALSE(LIsReadableArchiveFile(""));
    EXPECT_FALSE(LIsReadableArchiveFile(nullptr));
}
