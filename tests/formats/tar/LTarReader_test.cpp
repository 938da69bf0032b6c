/*
 * Checks the tar reader against real archives and against damaged or hand-joined copies of them.
 * Most tests build files in a temporary folder, let GNU tar pack them and pass the archive to
 * ReadTar, which calls Next until a step other than Entry comes back. The entries, the last step
 * and the error text are then compared with tar's own listing, the files on disk or an expected
 * message. The damaged copies are made by changing bytes at fixed offsets, so those tests rely on
 * headers and data filling 512-byte blocks. The tools tar, gzip, bzip2 and xz must be installed.
 */
#include "formats/tar/LTarReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "formats/tar/LTarHeader.h"
#include "foundation/files/LFolders.h"
#include "tests/formats/tar/TarTestSupport.h"

using namespace tessary::test;

namespace {

// The set drops order and repeats, so a reading compares equal to a tar listing with the same
// names in another order. Tests where order counts build a vector instead.
std::set<std::string> Names(const TarReading& reading) {
    std::set<std::string> names;
    for (const LTarEntry& entry : reading.entries) names.insert(entry.name);
    return names;
}

// A later entry replaces an earlier one of the same name. Looking up a missing name with [] adds a
// default entry instead of failing, so the absence of a name has to be caught by other checks,
// such as the comparison of Names.
std::map<std::string, LTarEntry> ByName(const TarReading& reading) {
    std::map<std::string, LTarEntry> entries;
    for (const LTarEntry& entry : reading.entries) entries[entry.name] = entry;
    return entries;
}

// What GNU tar itself lists.
std::set<std::string> TarListing(const std::string& archive) {
    // The exit status is checked with EXPECT because gtest's ASSERT macros return without a value
    // and so cannot stand in a function that returns one.
    const ToolRun run = RunTool({"tar", "tf", archive});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::vector<std::string> lines = Lines(run.output);
    return std::set<std::string>(lines.begin(), lines.end());
}

}  // namespace

TEST(TarHeader, NumberFields) {
    // Fields with NUL bytes among their data are built with an explicit length of 12, as a string
    // made from a bare literal ends at the first NUL. In the 8 GiB case the 0x02 has four bytes
    // after it: 2 * 256^4 = 0x200000000. In the -256 case the leading 0xFF bytes give -1, and the
    // last byte makes it -1 * 256 + 0.
    const struct {
        std::string field;
        std::int64_t value;
        bool valid;
    } cases[] = {
        {"00000000012\0", 10, true},
        {"     12 \0\0\0\0", 10, true},          // blanks around the digits
        {std::string(12, '\0'), 0, true},        // no digit
        {"77777777777\0", 8589934591, true},     // the largest octal size
        {"1 2x3", 0123, true},                   // anything but a digit is passed over
        {std::string("\x80\0\0\0\0\0\0\x02\0\0\0\0", 12), 0x200000000LL, true},  // base-256: 8 GiB
        {std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12), -1, true},  // base-256, negative
        {std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12), -256, true},
        {std::string("\x80\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12), 0, false},  // beyond 63 bits
        {std::string("\xC0\0\0\0\0\0\0\0\0\0\0\x01", 12), 0, false},  // neither marker
    };
    for (const auto& c : cases) {
        // No case expects 7, so a parser that answers true without storing a number is noticed,
        // even for the field without digits, whose value is 0.
        std::int64_t value = 7;
        EXPECT_EQ(ParseTarNumber(reinterpret_cast<const unsigned char*>(c.field.data()), c.field.size(), value),
                  c.valid)
            << c.value;
        // For a refused field only the answer counts; what is left in value is not laid down here.
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(ParseTarOctal("0000644 ", 8), 0644u);
}

// Each layout GNU tar writes reads to the names GNU tar lists, with link
// targets, sizes, times and data.
TEST(TarReader, ReadsEveryLayout) {
    // To GNU tar, pax and posix are two names of one format; both spellings are run.
    for (const char* format : {"gnu", "oldgnu", "ustar", "pax", "posix"}) {
        SCOPED_TRACE(format);
        ScopedTempDir temp;
        const bool ustar = std::string(format) == "ustar";
        // The tree for ustar leaves out the path over 255 bytes and the link target over 100. GNU
        // tar would skip them and exit with an error, which Tar() takes as a failure.
        MakeSourceTree(temp.path(), !ustar);
        Tar({"cf", "x.tar", std::string("--format=") + format, "tree"}, temp.path());

        std::vector<std::string> contents;
        const TarReading reading = ReadTar(temp / "x.tar", &contents);
        // Must stop the test here: after a failed ReadData, contents is one shorter than entries,
        // and the loop at the end indexes both with the same i.
        ASSERT_EQ(reading.last, LTarReader::Step::End) << reading.errorText;
        EXPECT_EQ(Names(reading), TarListing(temp / "x.tar"));

        std::map<std::string, LTarEntry> entries = ByName(reading);
        EXPECT_EQ(entries["tree/empty/"].kind, LTarEntryKind::Folder);
        EXPECT_EQ(entries["tree/zero"].size, 0u);
        EXPECT_EQ(entries["tree/link"].kind, LTarEntryKind::SymbolicLink);
        EXPECT_EQ(entries["tree/link"].linkName, "plain.txt");
        // GNU tar stores the second name of a file it meets as the link.
        const bool plainFirst = entries["tree/hard"].kind == LTarEntryKind::HardLink;
        // Which of the two names tar meets first depends on the order the folder is read in, so
        // both outcomes are accepted. If tree/hard is the link, it must point to tree/plain.txt,
        // otherwise the other way round. If neither is a link, tree/plain.txt is picked and the
        // kind check fails. The reference stays good through later lookups, since inserting into a
        // std::map moves no element.
        const LTarEntry& second = entries[plainFirst ? "tree/hard" : "tree/plain.txt"];
        EXPECT_EQ(second.kind, LTarEntryKind::HardLink);
        EXPECT_EQ(second.linkName, plainFirst ? "tree/plain.txt" : "tree/hard");
        // The path has 5 + 90 + 1 + 60 = 156 bytes: too long for the 100-byte name field, but
        // short enough for ustar to split into prefix and name.
        const LTarEntry& over100 = entries["tree/" + Component('d', 90) + "/" + Component('f', 60)];
        EXPECT_EQ(over100.kind, LTarEntryKind::File);
        EXPECT_EQ(over100.size, 15u);
        // The umask of the test process decides the mode: 022 leaves 0644, while 077 gives 0600.
        EXPECT_EQ(over100.mode, 0644u & ~LProcessUmask());
        // "tree/" and 95 letters make 100 bytes, which fill the name field and leave no room for a
        // closing NUL. A reader that counts on one would run into the next field.
        EXPECT_EQ(entries["tree/" + Component('e', 95)].size, 33u);
        if (!ustar) {
            EXPECT_EQ(entries["tree/longlink"].linkName, "../" + Component('t', 150));
            // 5 + 120 + 1 + 120 + 1 + 40 = 287 bytes, over what ustar's prefix and name hold
            // together.
            EXPECT_EQ(entries.count("tree/" + Component('a', 120) + "/" + Component('b', 120) + "/" +
                                    Component('c', 40)),
                      1u);
        }
        // Times as touch set them (local time, read back through stat).
        struct stat info {};
        ASSERT_EQ(lstat((temp / "tree/plain.txt").c_str(), &info), 0);
        EXPECT_EQ(entries["tree/plain.txt"].modificationTime, info.st_mtime);

        for (std::size_t i = 0; i < reading.entries.size(); ++i) {
            const LTarEntry& entry = reading.entries[i];
            // Hard links are left out because their entries carry no data, while reading the same
            // name from disk gives the whole file.
            if (entry.kind == LTarEntryKind::File) {
                EXPECT_EQ(contents[i], ReadFile(temp / entry.name)) << entry.name;
            }
        }
    }
}

// gzip, bzip2 and xz, each as one stream and as two streams one after the
// other (parallel compressors write those), read to the plain archive's
// entries and data.
TEST(TarReader, ReadsCompressedStreams) {
    ScopedTempDir temp;
    MakeSourceTree(temp.path(), true);
    ASSERT_TRUE(WriteFile(temp / "tree/noise.bin", std::string(300000, 'n') + std::string(200000, 'o')));
    Tar({"cf", "x.tar", "--format=pax", "tree"}, temp.path());
    std::vector<std::string> plainContents;
    const TarReading plain = ReadTar(temp / "x.tar", &plainContents);
    // The plain reading is the measure for the compressed ones below, so it has to be complete
    // first.
    ASSERT_EQ(plain.last, LTarReader::Step::End);
    const std::string tar = ReadFile(temp / "x.tar");

    for (const char* compressor : {"gzip", "bzip2", "xz"}) {
        for (bool twoStreams : {false, true}) {
            SCOPED_TRACE(std::string(compressor) + (twoStreams ? " in two streams" : ""));
            std::string compressed;
            // 7000 is 13 * 512 + 344, so the second stream starts in the middle of a tar block and
            // the reader has to join the output of both streams without a gap.
            for (const std::string& part : twoStreams ? std::vector<std::string>{tar.substr(0, 7000), tar.substr(7000)}
                                                      : std::vector<std::string>{tar}) {
                ASSERT_TRUE(WriteFile(temp / "part", part));
                // The compressor replaces "part" with a file that has its own suffix; -f lets it
                // overwrite one that is already there.
                ASSERT_EQ(RunTool({compressor, "-f", temp / "part"}).exitCode, 0);
                const std::string suffix = std::string(compressor) == "gzip" ? ".gz"
                                           : std::string(compressor) == "bzip2" ? ".bz2" : ".xz";
                compressed += ReadFile(temp / ("part" + suffix));
                unlink((temp / ("part" + suffix)).c_str());
            }
            // The name ends in none of the compressors' suffixes, so the format has to be found
            // from the bytes.
            ASSERT_TRUE(WriteFile(temp / "x.tar.compressed", compressed));
            std::vector<std::string> contents;
            const TarReading reading = ReadTar(temp / "x.tar.compressed", &contents);
            EXPECT_EQ(reading.last, LTarReader::Step::End) << reading.errorText;
            EXPECT_EQ(Names(reading), Names(plain));
            // Unlike the sets of names, this comparison also covers the order of the entries.
            EXPECT_EQ(contents, plainContents);
        }
    }
}

// Damage of every kind ends the reading with a text, whether the archive is
// plain or compressed: nothing truncated or altered reads as complete.
TEST(TarReader, DamageFailsWithText) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteFile(temp / "a.txt", "first entry\n"));
    ASSERT_TRUE(WriteFile(temp / "big.bin", std::string(100000, 'b')));
    ASSERT_TRUE(WriteFile(temp / "z.txt", "last entry\n"));
    Tar({"cf", "good.tar", "--format=gnu", "a.txt", "big.bin", "z.txt"}, temp.path());
    const std::string good = ReadFile(temp / "good.tar");
    // a.txt takes one header block and one data block, its 12 bytes padded to 512, so the header
    // of big.bin starts at 1024.
    const std::size_t bigHeader = 1024;
    // The 100000 bytes of big.bin are padded to 196 blocks, 196 * 512 = 100352, which puts the
    // header of z.txt at 101888.
    const std::size_t lastHeader = bigHeader + 512 + 100352;

    std::string overstated = good.substr(0, lastHeader + 1024);  // z.txt, its data, no end blocks
    // Octal 777777 claims 262143 bytes where only 512 follow. The checksum is made right again, so
    // the header passes and the size alone has to give the damage away.
    PatchTarHeader(overstated, lastHeader, 124, "00000777777");
    std::string flippedName = good;
    // Changes the dot of "big.bin" and leaves the checksum as it was, so the sum over the header
    // no longer matches.
    flippedName[bigHeader + 3] ^= 0x20;
    std::string flippedSize = good;
    // The field reads 00000303240 and its digit at index 6 turns from 0 to 1. That is still good
    // octal, so only the checksum shows the change.
    flippedSize[bigHeader + 124 + 6] ^= 0x01;

    // The same kind of damage reads differently by place: a bad first header means the file is no
    // tar archive at all, while a later one is named by its byte offset.
    const struct {
        const char* what;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"cut inside data", good.substr(0, bigHeader + 512 + 5000), "ends inside the entry \"big.bin\""},
        {"cut inside a header", good.substr(0, bigHeader + 100), "ends inside a header"},
        {"size beyond the end", overstated, "ends inside the entry \"z.txt\""},
        {"flipped name", flippedName, "the header at byte 1024 is not valid"},
        {"flipped size", flippedSize, "the header at byte 1024 is not valid"},
        {"not a tar", std::string(2048, 'x'), "not a tar archive"},
    };
    for (const auto& c : cases) {
        for (const char* compressor : {"", "gzip", "xz", "bzip2"}) {
            SCOPED_TRACE(std::string(c.what) + " " + compressor);
            ASSERT_TRUE(WriteFile(temp / "bad", c.bytes));
            std::string path = temp / "bad";
            if (*compressor) {
                // -k keeps the input and -f overwrites the output of the case before. The expected
                // texts stay the same, so the offsets in them count unpacked bytes.
                ASSERT_EQ(RunTool({compressor, "-kf", path}).exitCode, 0);
                path += std::string(compressor) == "gzip" ? ".gz" : std::string(compressor) == "xz" ? ".xz" : ".bz2";
            }
            // Without contents, Next has to notice a cut while passing over the data; with
            // contents, ReadData meets it first. Both ways must fail with the same text.
            for (bool readData : {false, true}) {
                std::vector<std::string> contents;
                const TarReading reading = ReadTar(path, readData ? &contents : nullptr);
                EXPECT_EQ(reading.last, LTarReader::Step::Failed);
                EXPECT_NE(reading.errorText.find(c.text), std::string::npos) << reading.errorText;
            }
        }
    }

    // A compressed stream that is cut, or whose data is altered, says so.
    ASSERT_EQ(RunTool({"gzip", "-kf", temp / "good.tar"}).exitCode, 0);
    ASSERT_EQ(RunTool({"xz", "-kf", temp / "good.tar"}).exitCode, 0);
    ASSERT_EQ(RunTool({"bzip2", "-kf", temp / "good.tar"}).exitCode, 0);
    for (const char* suffix : {".gz", ".xz", ".bz2"}) {
        SCOPED_TRACE(suffix);
        const std::string compressed = ReadFile(temp / ("good.tar" + std::string(suffix)));
        // The last 12 bytes of an xz file are just its stream footer, so the whole tar unpacks and
        // the loss shows only if the reader goes on to the end of the stream after the tar's end
        // blocks.
        ASSERT_TRUE(WriteFile(temp / "cut", compressed.substr(0, compressed.size() - 12)));
        TarReading reading = ReadTar(temp / "cut");
        EXPECT_EQ(reading.last, LTarReader::Step::Failed);
        EXPECT_FALSE(reading.errorText.empty());
        std::string flipped = compressed;
        flipped[flipped.size() / 2] ^= 0x10;
        ASSERT_TRUE(WriteFile(temp / "flipped", flipped));
        reading = ReadTar(temp / "flipped");
        EXPECT_EQ(reading.last, LTarReader::Step::Failed);
        EXPECT_FALSE(reading.errorText.empty());
    }
}

// Long names are checked against what a name can be and what the archive
// holds before any of them is read.
TEST(TarReader, LongNamesAreChecked) {
    ScopedTempDir temp;
    // 200 + 1 + 100 = 301 bytes do not fit the name field, so the gnu format stores the name as
    // data of an entry of its own, ahead of the real header.
    const std::string longName = Component('l', 200) + "/" + Component('m', 100);
    MakeFolders(temp / Component('l', 200));
    ASSERT_TRUE(WriteFile(temp / longName, "x"));
    Tar({"cf", "long.tar", "--format=gnu", longName}, temp.path());
    const std::string tar = ReadFile(temp / "long.tar");
    // Byte 156 of a header is its type. The cases below patch the header at byte 0 and mean
    // something only if it is the long name's.
    ASSERT_EQ(tar[156], 'L');
    TarReading reading = ReadTar(temp / "long.tar");
    ASSERT_EQ(reading.last, LTarReader::Step::End);
    // The long name's own entry is not handed out; it only gives its name to the one that follows.
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].name, longName);

    // Octal 20000 is 8192 and octal 7000 is 3584. Cut to 2048 bytes, the archive has 1536 after
    // the first header, too few for either, so the first text also shows that the size limit is
    // checked before the archive's length.
    const struct {
        const char* size;
        const char* text;
    } cases[] = {
        {"00000020000", "the long name at byte 0 is larger than it can be"},  // 8 KiB: over any path
        {"00000007000", "ends inside the long name"},                          // more than the archive holds
    };
    for (const auto& c : cases) {
        std::string bad = tar;
        PatchTarHeader(bad, 0, 124, c.size);
        ASSERT_TRUE(WriteFile(temp / "bad.tar", bad.substr(0, 2048)));
        reading = ReadTar(temp / "bad.tar");
        EXPECT_EQ(reading.last, LTarReader::Step::Failed);
        EXPECT_NE(reading.errorText.find(c.text), std::string::npos) << reading.errorText;
    }
}

// Sparse files (both GNU ways) and special files are marked, so that no
// extractor writes them as plain files; global pax headers are passed over.
TEST(TarReader, MarksSparseAndSpecialEntries) {
    ScopedTempDir temp;
    // truncate writes no data, so the file is one hole, which tar's -S below stores as a sparse
    // entry.
    ASSERT_EQ(RunTool({"truncate", "-s", "4M", temp / "sparse"}).exitCode, 0);
    ASSERT_TRUE(WriteFile(temp / "after", "after\n"));
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    for (const char* format : {"gnu", "pax"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> arguments{"cf", "s.tar", std::string("--format=") + format, "-S"};
        // A keyword given with "=" goes into a global header; GNU tar takes this option for the
        // pax format only.
        if (std::string(format) == "pax") arguments.push_back("--pax-option=comment=global");
        // "after" is named last: its data comes out right only if the reader has passed over the
        // sparse entry's data to the exact block.
        for (const char* name : {"sparse", "fifo", "after"}) arguments.push_back(name);
        Tar(arguments, temp.path());
        if (std::string(format) == "pax") {
            // Makes sure that the archive does begin with a global header, or passing over one
            // would go untested.
            EXPECT_EQ(ReadFile(temp / "s.tar")[156], 'g');
        }
        std::vector<std::string> contents;
        const TarReading reading = ReadTar(temp / "s.tar", &contents);
        ASSERT_EQ(reading.last, LTarReader::Step::End) << reading.errorText;
        std::map<std::string, LTarEntry> entries = ByName(reading);
        EXPECT_EQ(entries["sparse"].kind, LTarEntryKind::Sparse);
        EXPECT_EQ(entries["fifo"].kind, LTarEntryKind::Special);
        EXPECT_EQ(entries["after"].kind, LTarEntryKind::File);
        EXPECT_EQ(contents.back(), "after\n");
    }
}

// The end of the archive, and what the headers' flags alone decide.
TEST(TarReader, EndsAndFlags) {
    ScopedTempDir temp;
    ASSERT_TRUE(WriteFile(temp / "one", "1"));
    ASSERT_TRUE(WriteFile(temp / "two", "2"));
    MakeFolders(temp / "folder");
    Tar({"cf", "one.tar", "--format=gnu", "one"}, temp.path());
    Tar({"cf", "two.tar", "--format=gnu", "two"}, temp.path());
    Tar({"cf", "folder.tar", "--format=gnu", "folder"}, temp.path());
    const std::string one = ReadFile(temp / "one.tar");
    const std::string two = ReadFile(temp / "two.tar");
    std::string folder = ReadFile(temp / "folder.tar");
    // Turns the folder's type into that of a plain file, so only the slash at the end of its name
    // still marks it as a folder.
    PatchTarHeader(folder, 0, 156, "0");  // "folder/" with type '0'

    // In one.tar the header and the single data block fill 1024 bytes, and zero blocks follow.
    // Cutting there removes the end marks, and adding 512 zero bytes gives a lone zero block,
    // which is passed over. In one + two the zero blocks of the first archive stay whole and end
    // the reading before "two".
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"only zero blocks", std::string(10240, '\0'), {}},
        {"no end blocks", one.substr(0, 1024), {"one"}},
        {"a lone zero block between entries", one.substr(0, 1024) + std::string(512, '\0') + two, {"one", "two"}},
        {"data after the end blocks", one + two, {"one"}},
        {"a folder by its name alone", folder, {"folder/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFile(temp / "x.tar", c.bytes));
        const TarReading reading = ReadTar(temp / "x.tar");
        EXPECT_EQ(reading.last, LTarReader::Step::End) << reading.errorText;
        // A vector, so that order and repeats count, which Names() would hide.
        std::vector<std::string> names;
        for (const LTarEntry& entry : reading.entries) names.push_back(entry.name);
        EXPECT_EQ(names, c.names);
        if (std::string(c.what) == "a folder by its name alone") {
            EXPECT_EQ(reading.entries[0].kind, LTarEntryKind::Folder);
        }
    }
}
