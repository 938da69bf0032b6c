/*
 * Tests line reading, raw reads and writes, and whole-file reading. LFile and LBufferedFile run
 * over the same bytes with separate expectations, because they treat one sequence of line ends
 * differently. The whole-file readers differ as well: LReadTextFile interprets a leading byte
 * order mark and yields UTF-8, while LReadFile hands back the bytes as they are.
 */
#include "foundation/files/LFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// Collects lines until ReadLine reports the end, for either reader class. The size includes the
// terminating zero, so a size of 5 leaves room for 4 characters.
template <typename File>
std::vector<std::string> ReadLines(File& file, std::size_t size = 64) {
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    while (file.ReadLine(buffer.data(), buffer.size())) lines.emplace_back(buffer.data());
    return lines;
}

}  // namespace

TEST(FileLines, PlainAndBufferedReadersSplitLines) {
    using Lines = std::vector<std::string>;
    // The expectations part for LF followed by CR: the plain reader takes the pair as one end, the
    // buffered one as two, which gives it an extra empty line.
    const struct {
        const char* what;
        std::string bytes;
        Lines plain;
        Lines buffered;
    } cases[] = {
        {"CR LF, LF, LF", "a\r\nb\n\n", {"a", "b", ""}, {"a", "b", ""}},
        {"LF CR is one end for the plain reader", "a\n\rb", {"a", "b"}, {"a", "", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}, {"a", "b"}},
        {"last line without end", "x\nlast", {"x", "last"}, {"x", "last"}},
        {"empty file", "", {}, {}},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        WriteFile(dir / "f", c.bytes);
        LFile plain;
        ASSERT_TRUE(plain.Open((dir / "f").c_str(), O_RDONLY));
        EXPECT_EQ(ReadLines(plain), c.plain) << c.what;
        LBufferedFile buffered;
        ASSERT_TRUE(buffered.Open((dir / "f").c_str()));
        EXPECT_EQ(ReadLines(buffered), c.buffered) << c.what;
    }
}

TEST(FileLines, LongLinesAreCutAndLinesAcrossTheBuffer) {
    ScopedTempDir dir;
    std::string longLine(10000, 'x');
    WriteFile(dir / "f", longLine + "\r\nnext\n");
    LFile plain;
    ASSERT_TRUE(plain.Open((dir / "f").c_str(), O_RDONLY));
    // The rest of a line that does not fit is dropped, not returned as further lines: 4 of the
    // 10000 characters arrive and the next call is already at "next".
    EXPECT_EQ(ReadLines(plain, 5), (std::vector<std::string>{"xxxx", "next"}));
    LBufferedFile buffered;
    ASSERT_TRUE(buffered.Open((dir / "f").c_str()));
    // At 10000 bytes the line is longer than the 8192-byte buffer, so it has to be pieced together
    // over a refill.
    EXPECT_EQ(ReadLines(buffered, 20000), (std::vector<std::string>{longLine, "next"}));

    // A CR LF split across the 8192-byte buffer is still one line end.
    WriteFile(dir / "g", std::string(8191, 'y') + "\r\nz");
    // The same object is opened again without a Close, and must not serve bytes buffered from the
    // first file. The 8191 letters and the CR fill the buffer exactly, leaving the LF as the first
    // byte of the next fill.
    ASSERT_TRUE(buffered.Open((dir / "g").c_str()));
    EXPECT_EQ(ReadLines(buffered, 9000), (std::vector<std::string>{std::string(8191, 'y'), "z"}));
}

TEST(FileIo, ReadWriteAndClosedFiles) {
    ScopedTempDir dir;
    LFile out;
    ASSERT_TRUE(out.Open((dir / "w").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    EXPECT_TRUE(out.WriteString("head "));
    EXPECT_TRUE(out.WriteLine("line"));
    out.Close();
    EXPECT_EQ(ReadFile(dir / "w"), "head line\n");

    LFile in;
    ASSERT_TRUE(in.Open((dir / "w").c_str(), O_RDONLY));
    char buffer[8];
    EXPECT_EQ(in.Read(buffer, 4), 4u);
    EXPECT_STREQ(buffer, "head");
    // Asks for 7 to leave the eighth byte for the terminator Read adds; 6 of the file's 10 bytes
    // remain.
    EXPECT_EQ(in.Read(buffer, 7), 6u);
    EXPECT_STREQ(buffer, " line\n");

    LFile closed;
    EXPECT_EQ(closed.Read(buffer, 4), 0u);
    // Even a failed read terminates the buffer, so the earlier text is gone.
    EXPECT_STREQ(buffer, "");
    // Writing nothing succeeds without an open file, but an empty line still has its line end to
    // write and fails.
    EXPECT_TRUE(closed.WriteString(""));
    EXPECT_FALSE(closed.WriteString("x"));
    EXPECT_FALSE(closed.WriteLine(""));
}

TEST(FileRead, WholeFilesAndTextMarks) {
    // Inputs with zero bytes are built with an explicit length, or they would end at the first
    // zero. In the pair, the units D83D and DE00 combine to U+1F600, which is F0 9F 98 80 in
    // UTF-8.
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-16 big-endian", std::string("\xFE\xFF\x00\x41", 4), "A"},
        {"UTF-16 little-endian with a pair", std::string("\xFF\xFE\x41\x00\x3D\xD8\x00\xDE", 8), "A\xF0\x9F\x98\x80"},
        {"UTF-8 mark", "\xEF\xBB\xBF\x41", "A"},
        {"one byte", "Z", "Z"},
        {"plain bytes", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        ScopedTempDir dir;
        WriteFile(dir / "t", c.bytes);
        LString text;
        ASSERT_TRUE(LReadTextFile((dir / "t").c_str(), text)) << c.what;
        EXPECT_EQ(std::string(text.c_str(), text.length), c.text) << c.what;
    }
}

TEST(FileRead, ReadFileKeepsZeroBytesAndReadsToTheEnd) {
    ScopedTempDir dir;
    std::string bytes("a\0b", 3);
    bytes += std::string(100000, 'q');
    WriteFile(dir / "bin", bytes);
    LString text;
    ASSERT_TRUE(LReadFile((dir / "bin").c_str(), text));
    EXPECT_EQ(std::string(text.data, text.length), bytes);
    // A zero follows the data and is not counted in the length.
    EXPECT_EQ(text.data[text.length], 0);

    // Files that report no size are read to their end all the same.
    ASSERT_TRUE(LReadFile("/proc/self/status", text));
    EXPECT_NE(std::string(text.c_str()).find("Umask:"), std::string::npos);

    EXPECT_FALSE(LReadFile((dir / "missing").c_str(), text));
    EXPECT_FALSE(LReadFile("", text));
}
