// Reading images made by the real tools: the trees must match what bsdtar
// and 7-Zip list for the same image. Then images that the tools cannot
// make (multi-extent files, data past 4 GiB) and damaged ones, made by
// editing real images.

#include "formats/iso/LDiscImageReader.h"
#include "formats/iso/LImageExtraction.h"
#include "foundation/threads/LHeadlessProgress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "tests/formats/iso/ImageTestSupport.h"
#include "tests/support/ResultPrinting.h"

namespace tessary::test {
namespace {

class ToolImages : public ::testing::Test {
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

    static std::string Image(const ToolImage& kind) { return MakeToolImage(kind, Source(), folder_->path()); }

    static ScopedTempDir* folder_;
};
ScopedTempDir* ToolImages::folder_ = nullptr;

TEST_F(ToolImages, TreesMatchWhatTheToolsList) {
    for (const ToolImage& kind : ToolImageKinds()) {
        SCOPED_TRACE(kind.label);
        const std::string image = Image(kind);
        LUdfImageReader reader;
        ASSERT_TRUE(reader.Open(image.c_str())) << reader.ErrorText();
        EXPECT_EQ(reader.IsUdf(), kind.format == ImageFormat::Udf);
        EXPECT_EQ(reader.IsJoliet(), kind.format == ImageFormat::Joliet);
        EXPECT_EQ(reader.IsHfsPlus(), kind.format == ImageFormat::HfsPlus);
        // bsdtar reads Rock Ridge, Joliet and plain trees; 7-Zip reads UDF and HFS+.
        const bool bsdtar = kind.format != ImageFormat::Udf && kind.format != ImageFormat::HfsPlus;
        const std::set<std::string> expected = bsdtar ? BsdtarPaths(image) : SevenZipPaths(image);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(TreePaths(*reader.GetRootNode()), expected);
    }
}

TEST_F(ToolImages, NamesKeepTheirFullLengthAndCharacters) {
    // Rock Ridge, Joliet with long names, UDF and HFS+ all carry the full names.
    for (const ToolImage& kind : ToolImageKinds()) {
        if (kind.format == ImageFormat::Plain) continue;
        SCOPED_TRACE(kind.label);
        LUdfImageReader reader;
        ASSERT_TRUE(reader.Open(Image(kind).c_str())) << reader.ErrorText();
        const LImageNode* root = reader.GetRootNode();
        if (kind.format == ImageFormat::HfsPlus) root = root->FindChild("VOL");
        ASSERT_NE(root, nullptr);
        EXPECT_NE(root->FindChild(kLongName), nullptr);
        // xorriso writes HFS+ names decomposed (e + U+0301), as HFS+ keeps
        // them, and renames the second of two names that differ in case only.
        const bool hfs = kind.format == ImageFormat::HfsPlus;
        EXPECT_NE(root->FindChild(hfs ? "cafe\xCC\x81 \xD0\xAF u\xCC\x88.txt" : "caf\xC3\xA9 \xD0\xAF \xC3\xBC.txt"),
                  nullptr);
        const LImageNode* docs = root->FindChild("docs");
        ASSERT_NE(docs, nullptr);
        EXPECT_NE(docs->FindChild("Readme.txt"), nullptr);
        EXPECT_NE(docs->FindChild(hfs ? "readme.txt_" : "readme.txt"), nullptr);
        // The folder's size is the sum of what lies below it.
        EXPECT_EQ(docs->size, 3u * 2048 + 123 + 12);
    }
    // A Rock Ridge name is the file's own name, ";1" and all.
    LUdfImageReader reader;
    ASSERT_TRUE(reader.Open(Image(ToolImageKind(ImageFormat::RockRidge)).c_str()));
    EXPECT_NE(reader.GetRootNode()->FindChild("d1")->FindChild("a name with a semicolon;1.txt"), nullptr);
}

// Two copies of a real image's file, edited: its data moved into two
// extents far apart (the second past the end of the original image), and
// the whole file moved past 4 GiB in a sparse image.
TEST_F(ToolImages, FilesInSeveralExtentsAndPast4GiB) {
    const std::string original = ReadFile(Image(ToolImageKind(ImageFormat::Plain)));  // plain names: one tree to edit
    const std::size_t docs = FindIsoRecord(original, IsoRootFolder(original), "DOCS");
    ASSERT_NE(docs, std::string::npos);
    const std::size_t docsFolder = std::size_t(GetLe32(original, docs + 2)) * 2048;
    const std::size_t record = FindIsoRecord(original, docsFolder, "SEVERAL_.BIN;1");
    ASSERT_NE(record, std::string::npos);
    const std::string expected = Noise(3 * 2048 + 123, 8);
    const std::uint32_t extent = GetLe32(original, record + 2);
    ASSERT_EQ(original.compare(std::size_t(extent) * 2048, expected.size(), expected), 0);

    {
        // First record: two sectors, more to follow; second record: the
        // rest, appended at the end of the image. The bytes after the first
        // two sectors are wiped where they were.
        std::string image = original;
        const std::uint32_t moved = static_cast<std::uint32_t>(image.size() / 2048);
        image.replace(std::size_t(extent) * 2048 + 4096, expected.size() - 4096, expected.size() - 4096, '\0');
        image += expected.substr(4096);
        image.resize((image.size() + 2047) / 2048 * 2048, '\0');
        const std::size_t length = static_cast<std::uint8_t>(image[record]);
        std::string second = image.substr(record, length);
        PutBoth32(second, 2, moved);
        PutBoth32(second, 10, static_cast<std::uint32_t>(expected.size() - 4096));
        PutBoth32(image, record + 10, 4096);
        image[record + 25] = static_cast<char>(image[record + 25] | 0x80);
        // Room for the second record: the records after it move down.
        image.insert(record + length, second);
        image.erase(docsFolder + 2048, length);
        ScopedTempDir dir;
        WriteFile(dir / "multi.iso", image);
        LUdfImageReader reader;
        ASSERT_TRUE(reader.Open((dir / "multi.iso").c_str())) << reader.ErrorText();
        const LImageNode* file = reader.GetRootNode()->FindChild("DOCS")->FindChild("SEVERAL_.BIN");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size, expected.size());
        ASSERT_EQ(file->extents.size(), 2u);
        EXPECT_EQ(file->extents[1].position, std::uint64_t(moved) * 2048);
        EXPECT_TRUE(file->dataProblem.empty());
        EXPECT_EQ(NodeBytes(image, *file), expected);
        EXPECT_EQ(reader.GetRootNode()->FindChild("DOCS")->Children().size(), 3u);  // no third part listed
    }
    {
        std::string head = original;
        const std::uint64_t far = (4ull << 30) + 64 * 2048;  // past 4 GiB
        PutBoth32(head, record + 2, static_cast<std::uint32_t>(far / 2048));
        ScopedTempDir dir;
        const std::string path = dir / "big.iso";
        WriteFile(path, head);
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, expected.data(), expected.size(), static_cast<off_t>(far)),
                  static_cast<ssize_t>(expected.size()));
        close(fd);
        LUdfImageReader reader;
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.ErrorText();
        const LImageNode* file = reader.GetRootNode()->FindChild("DOCS")->FindChild("SEVERAL_.BIN");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->extents.size(), 1u);
        EXPECT_EQ(file->extents[0].position, far);
        EXPECT_TRUE(file->dataProblem.empty());
        // The copy-out reads it from there.
        LImageExtractJob job;
        job.imagePath = path;
        job.root = reader.GetRootNode();
        job.destination = dir / "out";
        job.names = {"DOCS/SEVERAL_.BIN"};
        LHeadlessProgress progress;
        EXPECT_EQ(ExtractSelectedImageItemsWorker(progress, job), LTaskResult::Done) << job.errorText;
        EXPECT_EQ(ReadFile(dir / "out/DOCS/SEVERAL_.BIN"), expected);
    }
}

// Damaged images fail with a text, or list the damaged file with a data
// problem; none hangs or reads outside its buffers.
TEST_F(ToolImages, DamagedImagesFailCleanly) {
    const std::string original = ReadFile(Image(ToolImageKind(ImageFormat::RockRidge)));  // Rock Ridge
    const std::size_t root = IsoRootFolder(original);
    const std::size_t d1 = FindIsoRecord(original, root, "D1");
    const std::size_t file = FindIsoRecord(original, root, "EMPTY.;1");
    ASSERT_NE(d1, std::string::npos);
    ASSERT_NE(file, std::string::npos);
    const std::uint32_t rootExtent = static_cast<std::uint32_t>(root / 2048);

    struct Damage {
        const char* label;
        void (*apply)(std::string& image, std::size_t d1, std::size_t file, std::uint32_t rootExtent);
        bool opens;  // the image still opens (the damage shows as a data problem)
    };
    const Damage damages[] = {
        {"a folder that holds its own parent",
         [](std::string& i, std::size_t d, std::size_t, std::uint32_t r) { PutBoth32(i, d + 2, r); }, false},
        {"a record shorter than its header", [](std::string& i, std::size_t d, std::size_t, std::uint32_t) { i[d] = 20; },
         false},
        {"a record running past its sector",
         [](std::string& i, std::size_t d, std::size_t, std::uint32_t) { i[d] = static_cast<char>(255); }, false},
        {"an identifier longer than its record",
         [](std::string& i, std::size_t d, std::size_t, std::uint32_t) { i[d + 32] = static_cast<char>(250); }, false},
        {"a folder past the end of the image",
         [](std::string& i, std::size_t d, std::size_t, std::uint32_t) { PutBoth32(i, d + 2, 0x00FFFFFF); }, false},
        {"a huge folder",
         [](std::string& i, std::size_t d, std::size_t, std::uint32_t) { PutBoth32(i, d + 10, 0xFFFFF800); }, false},
        {"the image cut after its descriptors",
         [](std::string& i, std::size_t, std::size_t, std::uint32_t) { i.resize(20 * 2048); }, false},
        {"a file whose data lies past the end",
         [](std::string& i, std::size_t, std::size_t f, std::uint32_t) {
             PutBoth32(i, f + 2, 0x00FFFFFF);
             PutBoth32(i, f + 10, 100);
         },
         true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        std::string image = original;
        damage.apply(image, d1, file, rootExtent);
        ScopedTempDir dir;
        WriteFile(dir / "damaged.iso", image);
        LUdfImageReader reader;
        const bool opened = reader.Open((dir / "damaged.iso").c_str());
        EXPECT_EQ(opened, damage.opens) << reader.ErrorText();
        if (!opened) {
            EXPECT_FALSE(reader.ErrorText().empty());
            continue;
        }
        const LImageNode* node = reader.GetRootNode()->FindChild("empty");
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->dataProblem.empty());
    }
}

TEST(LDiscImageReader, FilesThatAreNoImageFailWithAText) {
    ScopedTempDir dir;
    WriteFile(dir / "zeros.img", std::string(64 * 1024, '\0'));
    WriteFile(dir / "short.img", "ISO");
    for (const char* name : {"zeros.img", "short.img", "missing.img"}) {
        SCOPED_TRACE(name);
        LUdfImageReader reader;
        EXPECT_FALSE(reader.Open((dir / name).c_str()));
        EXPECT_FALSE(reader.ErrorText().empty());
        LHfsImageReader hfs;
        EXPECT_FALSE(hfs.Open((dir / name).c_str()));
    }
}

}  // namespace
}  // namespace tessary::test
