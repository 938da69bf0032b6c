// Crafted hostile archives, made at test time, through every engine that
// opens their format: each must end in a clean error or a clean partial
// result, write nothing outside the destination, leave the archive file as
// it was, and still extract the benign entry beside the hostile one where
// the archive's structure allows it. The sanitizers of the build catch
// crashes; ctest's time limit catches a hang.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "formats/arj/LArjArchive.h"
#include "formats/iso/LISOArchive.h"
#include "formats/rar/LRarArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/tar/LTarArchive.h"
#include "foundation/components/LComponents.h"
#include "tests/formats/iso/HfsPlusGenerator.h"
#include "tests/formats/iso/UdfGenerator.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/ProgressTaskRecorder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using tessary::test::FolderEntries;
using tessary::test::PathExists;
using tessary::test::ProgressTaskRecorder;
using tessary::test::ReadFile;
using tessary::test::ScopedTempDir;
using tessary::test::WriteFile;

// Appends the low 16 bits of the value, low byte first, and drops whatever lies above them. The
// wide parameter lets callers pass sizes and shifted values without a cast: 0x031E is written as
// the bytes 1E 03.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Splits the value into two Put16 calls, low half first, which gives little-endian order. The mask
// only states the intent, since Put16 drops the high bits anyway.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Low half first again, so 5ull << 30 (0x140000000) becomes 00 00 00 40 01 00 00 00. The zip64
// fields need this width.
void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The CRC-32 of zlib with start value 0. The zip headers, the arj headers and the 7z start header
// made here are all sealed with it, so a change to it affects the three formats at once.
std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Compresses in one call to a deflate stream without the zlib header and trailer, which is how zip
// stores method 8. The negative window size of -15 asks for that raw form.
std::string RawDeflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, so it comes after deflateInit2. A buffer of that
    // size lets the single deflate call with Z_FINISH complete; the string is cut to the real
    // length afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    // The cast removes const for zlib's pointer type; deflate reads the input and does not write
    // to it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// One entry of a crafted zip archive: what the central directory and the
// local header declare can differ from the data that is stored.
struct ZipItem {
    std::string name;
    std::string data;                 // as stored (already compressed for method 8)
    // Matters when data is compressed: MakeZip takes the CRC and the uncompressed size from here.
    // Left empty, both come from data, which is right for stored entries.
    std::string plain;                // the uncompressed data, for the CRC (data when empty)
    std::uint16_t method = 0;
    // Goes into the local header in place of name, while the central record keeps name. Each
    // header counts the length of its own name.
    std::optional<std::string> localName;
    // Left unset, each is computed from data and plain, so an entry is consistent unless a case
    // sets one. A value set here is written as it stands, without any check against the data.
    std::optional<std::uint32_t> crc, packedSize, size;  // declared in both headers
    // Lands in the upper half of the external attributes of the central record. The default is a
    // regular file with rw-r--r--; 0120777 makes the entry a symbolic link whose data is the link
    // target.
    std::uint32_t unixMode = 0100644;
    // Raw extra field bytes, with their ids and lengths already in them. They go into the central
    // record alone; the local header declares an extra length of 0.
    std::string centralExtra;
    bool sharesPreviousData = false;  // its central record points at the previous local header
};

// Changes to the archive as a whole, applied by MakeZip around or over the items. A default object
// leaves a well-formed layout.
struct ZipLayout {
    // Bytes put before and after the finished archive. The offsets inside are not moved along with
    // a prefix: behind 4096 prefix bytes the first local header lies at 4096 but is still recorded
    // as 0.
    std::string prefix, suffix;
    std::optional<std::uint32_t> directoryOffset;
    std::size_t cutAtEnd = 0;  // bytes taken off the end
};

// Builds the archive in three parts: local headers with their data, then the central directory,
// then the end record. The offsets noted in the first part are what the second writes, so the
// order of the loops matters. The layout is applied last, to the joined bytes.
std::string MakeZip(const std::vector<ZipItem>& items, const ZipLayout& layout = {}) {
    std::string body;
    // Holds one offset per item, in the order of items, because the directory loop reads it by the
    // same index.
    std::vector<std::uint32_t> offsets;
    for (const ZipItem& item : items) {
        // Such an item writes no local header and no data. Its offset must still be pushed, or the
        // later items would get the wrong offsets. On the first item the flag has no effect, as
        // there is nothing to share.
        if (item.sharesPreviousData && !offsets.empty()) {
            offsets.push_back(offsets.back());
            continue;
        }
        offsets.push_back(static_cast<std::uint32_t>(body.size()));
        const std::string name = item.localName.value_or(item.name);
        const std::string& plain = item.plain.empty() ? item.data : item.plain;
        Put32(body, 0x04034b50);
        Put16(body, 20);
        Put16(body, 0);
        Put16(body, item.method);
        // Fills the time and date fields, two of 16 bits, in one call. Being constant, it keeps
        // the bytes independent of when the test runs; the central record repeats the same value.
        Put32(body, 0x5A216000);
        Put32(body, item.crc.value_or(Crc(plain)));
        Put32(body, item.packedSize.value_or(static_cast<std::uint32_t>(item.data.size())));
        Put32(body, item.size.value_or(static_cast<std::uint32_t>(plain.size())));
        Put16(body, static_cast<std::uint32_t>(name.size()));
        Put16(body, 0);
        body += name + item.data;
    }
    std::string directory;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ZipItem& item = items[i];
        const std::string& plain = item.plain.empty() ? item.data : item.plain;
        Put32(directory, 0x02014b50);
        Put16(directory, 0x031E);  // made on Unix
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, item.method);
        Put32(directory, 0x5A216000);
        Put32(directory, item.crc.value_or(Crc(plain)));
        Put32(directory, item.packedSize.value_or(static_cast<std::uint32_t>(item.data.size())));
        Put32(directory, item.size.value_or(static_cast<std::uint32_t>(plain.size())));
        Put16(directory, static_cast<std::uint32_t>(item.name.size()));
        Put16(directory, static_cast<std::uint32_t>(item.centralExtra.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        // The Unix mode belongs in the high 16 bits: 0100644 is 0x81A4, which gives 0x81A40000.
        Put32(directory, item.unixMode << 16);
        Put32(directory, offsets[i]);
        directory += item.name + item.centralExtra;
    }
    std::string end;
    // By default the directory starts right behind the body, so its offset is the body's size,
    // counted without any prefix.
    const std::uint32_t directoryOffset = layout.directoryOffset.value_or(static_cast<std::uint32_t>(body.size()));
    // The classic end record has 16 bits for the number of entries. 65537 entries, for example,
    // would be stored as 1, so the zip64 records carry the real count.
    const bool zip64 = items.size() > 0xFFFF;
    if (zip64) {
        // More entries than the classic end record counts: a zip64 end
        // record and its locator come first.
        Put32(end, 0x06064b50);
        // The record's size without its signature and this size field: two 16-bit, two 32-bit and
        // four 64-bit fields make 4 + 8 + 32 = 44 bytes. It must change if a field is added.
        Put64(end, 44);
        Put16(end, 45);
        Put16(end, 45);
        Put32(end, 0);
        Put32(end, 0);
        Put64(end, items.size());
        Put64(end, items.size());
        Put64(end, directory.size());
        Put64(end, directoryOffset);
        Put32(end, 0x07064b50);
        Put32(end, 0);
        // The locator gives the position of the zip64 end record, which follows the directory
        // directly. A reader finds the locator just before the classic end record and goes back
        // from there.
        Put64(end, body.size() + directory.size());
        Put32(end, 1);
    }
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    // 0xFFFF in both count fields sends the reader to the zip64 record. The directory's size and
    // offset below keep their real values, which still fit in 32 bits.
    Put16(end, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
    Put16(end, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
    Put32(end, static_cast<std::uint32_t>(directory.size()));
    Put32(end, directoryOffset);
    Put16(end, 0);
    std::string zip = layout.prefix + body + directory + end + layout.suffix;
    // The minimum keeps the subtraction from wrapping round when more is to be cut than there is.
    // The end record is 22 bytes long, so a cut of 10 leaves its first 12.
    zip.resize(zip.size() - std::min(layout.cutAtEnd, zip.size()));
    return zip;
}

ZipItem File(const std::string& name, const std::string& data = "hostile\n") {
    ZipItem item;
    item.name = name;
    item.data = data;
    return item;
}
// The entry that the tests look for after extraction. Its name and text must stay equal to the
// default goodPath of Case and to the text compared there; the other formats repeat both by hand.
ZipItem Good() { return File("good.txt", "benign\n"); }

// A tar header block (ustar), its checksum computed; the size field is
// written as given (octal text or raw base-256 bytes).
std::string TarHeader(const std::string& name, char type, const std::string& sizeField,
                      const std::string& linkName = "") {
    // Starts from 512 zero bytes, so a field that is not filled stays zero, and a text shorter
    // than its field ends in NUL. Each replace swaps equal lengths, which keeps the later offsets
    // valid.
    std::string h(512, '\0');
    // The name field holds 100 bytes and a longer name is cut here. Cases with long names put them
    // into a pax record or a long name entry before the file instead.
    h.replace(0, std::min<std::size_t>(name.size(), 100), name.substr(0, 100));
    h.replace(100, 7, "0000644");
    h.replace(108, 7, "0000000");
    h.replace(116, 7, "0000000");
    h.replace(124, std::min<std::size_t>(sizeField.size(), 12), sizeField.substr(0, 12));
    h.replace(136, 11, "14707374000");
    h[156] = type;
    h.replace(157, std::min<std::size_t>(linkName.size(), 100), linkName.substr(0, 100));
    // The explicit length keeps the NUL that belongs to the mark; built from the bare literal, the
    // string would end after five characters.
    h.replace(257, 6, std::string("ustar\0", 6));
    h.replace(263, 2, "00");
    // The checksum is defined as the sum over the header with its own field read as eight spaces.
    // All other fields must therefore be in place by now, and a field changed later would spoil
    // the sum.
    h.replace(148, 8, "        ");
    unsigned sum = 0;
    // Reads the bytes as unsigned, so a base-256 size byte such as 0xFF adds 255 rather than -1.
    // The largest possible sum, 512 * 255, still fits in six octal digits.
    for (unsigned char c : h) sum += c;
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    // Writes six digits and a NUL over the first seven bytes; the eighth keeps its space, the
    // usual ending of this field.
    h.replace(148, 7, std::string(field, 6) + '\0');
    return h;
}

// Eleven octal digits, which leave the twelfth byte of the size field as the NUL that TarHeader
// put there. A size of 5000 gives 00000011610.
std::string Octal(std::uint64_t size) {
    char field[13];
    std::snprintf(field, sizeof field, "%011llo", static_cast<unsigned long long>(size));
    return field;
}

// Fills data up to whole 512-byte blocks. The outer remainder covers exact multiples: 7 bytes get
// 505 zeros, while 512 or 0 bytes get none instead of a whole extra block.
std::string Padded(const std::string& data) { return data + std::string((512 - data.size() % 512) % 512, '\0'); }

// Header and padded data with a declared size that matches the data. Cases that need a false size
// call TarHeader themselves.
std::string TarEntry(const std::string& name, const std::string& data, char type = '0',
                     const std::string& linkName = "") {
    return TarHeader(name, type, Octal(data.size()), linkName) + Padded(data);
}

std::string PaxRecord(const std::string& key, const std::string& value) {
    const std::string body = " " + key + "=" + value + "\n";
    // The number at the front counts its own digits too, so the length is raised until it agrees
    // with itself. For size=-5 the rest has 9 bytes: 10 fails, since two digits and 9 make 11, and
    // 11 fits, giving "11 size=-5".
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) ++length;
    return std::to_string(length) + body;
}

// Two zero blocks mark the end of a tar archive.
std::string TarEnd() { return std::string(1024, '\0'); }
std::string TarGood() { return TarEntry("good.txt", "benign\n"); }

// A base-256 size field: the high bit set, then the value big-endian.
std::string Base256(std::uint64_t value, bool negative = false) {
    std::string field(12, negative ? '\xFF' : '\0');
    // Puts the 64-bit value into the last 8 of the 12 bytes, lowest byte at the end; bytes 1 to 3
    // keep the fill. For 1ull << 61 byte 4 becomes 0x20.
    for (int i = 0; i < 8; ++i) field[11 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    // Set last, as it marks the field as binary rather than octal text. With negative set, a value
    // of 1 gives four 0xFF bytes, seven zeros and 01, which reads as a number far below zero.
    field[0] = static_cast<char>(negative ? 0xFF : 0x80);
    return field;
}

// Reads four bytes, low byte first. There is no range check, so the caller must know that at + 3
// lies inside the string.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Writes a both-endian 32-bit field of ISO 9660.
void PutBothEndian(std::string& bytes, std::size_t at, std::uint32_t v) {
    // Takes eight bytes: the little-endian form in the first four and the big-endian form in the
    // last four. The value 37 becomes 25 00 00 00 00 00 00 25. Both must be written, since a
    // reader may use either.
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        bytes[at + 7 - static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// An ISO 9660 image (with Rock Ridge) of good.txt, other.txt and a folder
// "sub", made by genisoimage; patch then changes the records of the root
// folder (it is given the image and the offset of each record there).
std::string MakeIso(const std::string& box,
                    const std::function<void(std::string& image, std::size_t record, std::uint32_t root)>& patch) {
    // The tree and the image lie in the box under hidden names and are removed below, because the
    // test later expects nothing there but the archive and the destination.
    const std::string tree = box + "/.iso-tree";
    tessary::test::MakeFolders(tree + "/sub/deeper");
    WriteFile(tree + "/good.txt", "benign\n");
    WriteFile(tree + "/other.txt", "other\n");
    WriteFile(tree + "/sub/deeper/inner.txt", "inner\n");
    tessary::test::RunTool({"genisoimage", "-quiet", "-R", "-o", box + "/.made.iso", tree});
    std::string image = ReadFile(box + "/.made.iso");
    tessary::test::RunTool({"rm", "-rf", tree, box + "/.made.iso"});
    // The volume descriptor is sector 16, so a shorter image has no root record to read. That also
    // covers an image that was not made, where ReadFile gives too few bytes.
    if (image.size() < 17 * 2048) return image;
    // The root folder's record starts at byte 156 of the descriptor, and its extent field 2 bytes
    // into the record. The value is a sector number, hence the factor 2048 below.
    const std::uint32_t root = Get32(image, 16 * 2048 + 156 + 2);
    // Walks the first sector of the root folder. Each record starts with its length, and a length
    // of 0 ends the records of a sector. The step reads that byte after patch has run, so a patch
    // must leave it as it is.
    for (std::size_t at = std::size_t{root} * 2048; at < std::size_t{root} * 2048 + 2048 && image[at] != 0;
         at += static_cast<unsigned char>(image[at])) {
        patch(image, at, root);
    }
    return image;
}

// The folder record of "sub" pointed back at the root folder's extent: a
// directory loop.
std::string IsoWithLoop(const std::string& box) {
    return MakeIso(box, [](std::string& image, std::size_t record, std::uint32_t root) {
        // The identifier starts at byte 33 of a folder record, in upper case as ISO 9660 stores
        // it. Pointing the extent at the root makes sub contain good.txt, other.txt and sub again,
        // without end.
        if (image.compare(record + 33, 3, "SUB") == 0) PutBothEndian(image, record + 2, root);
    });
}

// The Rock Ridge entries of other.txt continue (a "CE" entry) in an area of
// the unused system sectors whose own "CE" entry points at itself, adding a
// name piece on every pass: a continuation loop.
std::string IsoWithContinuationLoop(const std::string& box) {
    return MakeIso(box, [](std::string& image, std::size_t record, std::uint32_t) {
        if (image.compare(record + 33, 5, "OTHER") != 0) return;
        const std::size_t length = static_cast<unsigned char>(image[record]);
        const std::size_t idLength = static_cast<unsigned char>(image[record + 32]);
        // The system-use entries follow the identifier, with a padding byte after an identifier of
        // even length so that they start at an even offset. With 11 characters they begin at 33 +
        // 11 = 44, with 4 at 33 + 4 + 1 = 38.
        std::size_t at = record + 33 + idLength + (idLength % 2 == 0 ? 1 : 0);
        // Turn the first system-use entry long enough for it into "CE".
        while (at + 4 <= record + length) {
            const std::size_t size = static_cast<unsigned char>(image[at + 2]);
            // An entry has at least its 4-byte head. A smaller size, 0 above all, would keep this
            // loop from moving on.
            if (size < 4) return;
            // A "CE" entry takes 28 bytes: the 4-byte head and three both-endian fields. A longer
            // entry keeps its own length, so the entries after it are still found.
            if (size >= 28) {
                image.replace(at, 2, "CE");
                // The three fields are sector, offset in the sector and length of the continuation
                // area. They point at sector 1, offset 0, 37 bytes, which is the area built below.
                PutBothEndian(image, at + 4, 1);
                PutBothEndian(image, at + 12, 0);
                PutBothEndian(image, at + 20, 37);
                break;
            }
            at += size;
        }
        // The "NM" entry has 9 bytes and a flag that says the name goes on; the "CE" entry has 28
        // (0x1C). Together they make the 37 bytes that both "CE" entries declare, so a change of
        // the name piece must be carried into all of them.
        std::string area = std::string("NM\x09\x01\x01loop", 9) + std::string("CE\x1c\x01", 4) + std::string(24, '\0');
        image.replace(2048, area.size(), area);
        // The inner "CE" entry starts after the 9 bytes of "NM" and gets the same sector, offset
        // and length as the outer one, so reading it leads back to the start of the area.
        PutBothEndian(image, 2048 + 9 + 4, 1);
        PutBothEndian(image, 2048 + 9 + 12, 0);
        PutBothEndian(image, 2048 + 9 + 20, 37);
    });
}

// An archive made by a real tool in the box from the files given (name ->
// data): argv gets the archive's path and then the names; the files and the
// archive are removed again and its bytes answered.
std::string MadeByTool(const std::string& box, const std::vector<std::pair<std::string, std::string>>& files,
                       std::vector<std::string> argv, const std::string& extension) {
    const std::string source = box + "/.tool-source";
    const std::string made = box + "/.made" + extension;
    tessary::test::MakeFolders(source);
    // The archive's path must precede the names, as the tools take the first path as the archive.
    // The names are relative because the tool runs inside the source folder, and they are added in
    // the order of files.
    argv.push_back(made);
    for (const auto& [name, data] : files) {
        WriteFile(source + "/" + name, data);
        argv.push_back(name);
    }
    // An EXPECT rather than an ASSERT, since an ASSERT returns without a value and this function
    // has to return the bytes. After a failure it goes on and answers what ReadFile gives.
    EXPECT_EQ(tessary::test::RunTool(argv, source).exitCode, 0) << argv[0] << " made no archive";
    std::string bytes = ReadFile(made);
    tessary::test::RunTool({"rm", "-rf", source, made});
    return bytes;
}

// ---- arj: made by the arj tool, then headers changed and resealed ----

// The local header whose name starts at the position: its start (the 0x60
// 0xEA mark), or npos.
std::size_t ArjHeaderOf(const std::string& arj, std::size_t name) {
    // Walks back from the name to a mark whose first header size, the byte at 4, leads exactly to
    // the name: with 30 there, the name lies 34 bytes behind the mark. That test rejects the two
    // mark bytes when they occur by chance. Position 0 is not tried.
    for (std::size_t at = name >= 5 ? name - 5 : 0; at > 0; --at) {
        if (static_cast<unsigned char>(arj[at]) == 0x60 && static_cast<unsigned char>(arj[at + 1]) == 0xEA &&
            at + 4 + static_cast<unsigned char>(arj[at + 4]) == name) {
            return at;
        }
    }
    return std::string::npos;
}

// Computes the header's CRC again after a change.
void ResealArjHeader(std::string& arj, std::size_t header) {
    // The size of the basic header stands in two bytes after the mark, low byte first. The CRC
    // covers exactly that many bytes from offset 4 and is stored right behind them.
    const std::size_t size = static_cast<unsigned char>(arj[header + 2]) | static_cast<unsigned char>(arj[header + 3]) << 8;
    const std::uint32_t crc = Crc(arj.substr(header + 4, size));
    for (int i = 0; i < 4; ++i) arj[header + 4 + size + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
}

// The entry stored as `name` gets `renamed` (of the same length) and, when
// given, a declared packed size.
void PatchArjEntry(std::string& arj, const std::string& name, const std::string& renamed,
                   std::optional<std::uint32_t> packedSize = std::nullopt) {
    // Looks for the name together with its closing NUL, so a longer name that merely begins with
    // it does not match. The first occurrence in the archive is taken.
    const std::size_t at = arj.find(name + '\0');
    const std::size_t header = at == std::string::npos ? at : ArjHeaderOf(arj, at);
    // A new name of another length would shift the rest of the header against its declared size,
    // so it is refused with a recorded failure and the archive stays as it was.
    if (header == std::string::npos || renamed.size() != name.size()) {
        ADD_FAILURE() << "no arj header of " << name;
        return;
    }
    arj.replace(at, renamed.size(), renamed);
    if (packedSize) {
        // The packed size is the 32-bit field at byte 12 of the basic header, which itself starts
        // 4 bytes after the mark.
        for (int i = 0; i < 4; ++i) arj[header + 4 + 12 + static_cast<std::size_t>(i)] = static_cast<char>(*packedSize >> (8 * i));
    }
    // Must come after both changes. With the old CRC a reader could reject the header for its
    // checksum, and the changed name or size would not be put to the test.
    ResealArjHeader(arj, header);
}

std::string ArjOf(const std::string& box, const std::vector<std::pair<std::string, std::string>>& files) {
    return MadeByTool(box, files, {"arj", "a", "-i", "-y"}, ".arj");
}

// ---- 7z: made by 7zz, names changed by its own rename command ----

std::string SevenZipOf(const std::string& box, const std::vector<std::pair<std::string, std::string>>& files,
                       const std::vector<std::pair<std::string, std::string>>& renames = {}) {
    // The files are packed under plain names first, because names such as "../7z-escape.txt"
    // cannot be given to files in the source folder. The rename then changes them inside the
    // archive.
    std::string bytes = MadeByTool(box, files, {"7zz", "a", "-bso0", "-bsp0", "-mx=1"}, ".7z");
    if (renames.empty()) return bytes;
    const std::string path = box + "/.renamed.7z";
    WriteFile(path, bytes);
    std::vector<std::string> argv = {"7zz", "rn", "-bso0", "-bsp0", path};
    for (const auto& [from, to] : renames) argv.insert(argv.end(), {from, to});
    EXPECT_EQ(tessary::test::RunTool(argv).exitCode, 0) << "7zz did not rename";
    bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

// The start header's offset of the next (last) header set, resealed.
void PatchSevenZipNextHeader(std::string& bytes, std::uint64_t offset) {
    // The signature and start header take 32 bytes; anything shorter is left alone.
    if (bytes.size() < 32) return;
    for (int i = 0; i < 8; ++i) bytes[12 + static_cast<std::size_t>(i)] = static_cast<char>(offset >> (8 * i));
    // The 20 bytes from 12 on hold the offset, size and CRC of the next header, and their own CRC
    // stands at 8. It is renewed after the offset so that the reader gets as far as following the
    // offset.
    const std::uint32_t crc = Crc(bytes.substr(12, 20));
    for (int i = 0; i < 4; ++i) bytes[8 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
}

// ---- UDF and HFS+: volumes of the test writers ----

tessary::test::UdfEntrySpec UdfFile(const std::string& name, const std::string& data, int parent = -1) {
    tessary::test::UdfEntrySpec entry;
    entry.name = name;
    entry.data = data;
    entry.parent = parent;
    return entry;
}

tessary::test::HfsEntry HfsItem(std::uint32_t id, std::uint32_t parent, std::u16string name, bool folder,
                                std::string data = "") {
    tessary::test::HfsEntry entry;
    entry.id = id;
    entry.parentId = parent;
    entry.name = std::move(name);
    entry.folder = folder;
    entry.data = std::move(data);
    // A fixed time, so the volume's bytes do not depend on the clock.
    entry.modified = tessary::test::HfsTime(1700000000);
    return entry;
}

// A volume "Volume" with good.txt and the given entries below the root
// folder (id 2); ids from 16 up.
tessary::test::HfsVolume HfsWith(std::vector<tessary::test::HfsEntry> more) {
    tessary::test::HfsVolumeSpec spec;
    // Id 16 is taken by good.txt, so callers number their entries from 17 and use 2 as the parent
    // for the top level. The volume's name becomes a folder on extraction, hence the goodPath
    // "Volume/good.txt" in these cases.
    spec.entries = {HfsItem(2, 1, u"Volume", true), HfsItem(16, 2, u"good.txt", false, "benign\n")};
    for (auto& entry : more) spec.entries.push_back(std::move(entry));
    return tessary::test::MakeHfsPlusVolume(spec);
}

// The catalog record of the file whose UTF-16 name is given: the first run
// of its data fork moved past the end of the volume.
std::string HfsWithRunPastTheEnd(const std::u16string& name) {
    tessary::test::HfsVolume volume = HfsWith({HfsItem(17, 2, name, false, "far away")});
    // A reference, so the change made below reaches the volume's bytes without copying them first.
    std::string& b = volume.bytes;
    std::string utf16;
    // HFS+ stores names as big-endian UTF-16, so 'f' is searched as 00 66.
    for (char16_t c : name) utf16 += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    const std::size_t at = b.find(utf16, volume.catalogStart);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no catalog record of the file";
        return b;
    }
    // The characters of the name are preceded in the key by the key length (2 bytes), the parent
    // id (4) and the name length (2), so the record starts 8 bytes earlier.
    const std::size_t record = at - 8;
    // The key length does not count its own two bytes. For far.bin it is 4 + 2 + 14 = 20, and the
    // file's data starts 22 bytes into the record.
    const std::size_t data = record + 2 + (static_cast<std::uint8_t>(b[record]) << 8 | static_cast<std::uint8_t>(b[record + 1]));
    // The data fork starts at byte 88 of the file record, and its first run 16 bytes later, at
    // 104. Only the run's start block changes; its block count and the file's size stay as they
    // were.
    tessary::test::PutBe32(b, data + 104, 0x00FFFFFF);
    return b;
}

// Joins the two tables: the test runs each case with every reader of the same format. A new value
// needs an entry in both Cases and FormatReaders to be tested.
enum class Format { Zip, Tar, Iso, Rar, Arj, SevenZip, Udf, HfsPlus };

// One crafted archive and what is expected of it. The cases are filled by position, so new fields
// belong at the end, with a default. When benignExtracted is false the benign entry is not checked
// at all; it may come out or not.
struct Case {
    const char* label;
    Format format;
    // Called anew for each reader. It gets the box because some names need an absolute path inside
    // it and some makers need a place for their tools' files, which they must remove again.
    std::function<std::string(const std::string& box)> make;  // box: the folder that holds archive and destination
    // The benign entry must come out.
    bool benignExtracted;
    bool backslashNames = false;  // stored names hold '\'
    std::string password = "";    // given to the engine before extraction
    // A failed extraction names this entry in its error text.
    std::string namedInError = "";
    // Entries besides good.txt that hold "benign\n" and must come out too.
    std::vector<std::string> alsoBenign = {};
    // Where the benign entry lands in the destination.
    std::string goodPath = "good.txt";
};

// Built once, on the first call. The table holds the makers rather than the bytes, so no tool runs
// until a case is tested.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Structure: truncated, offsets and sizes past the end or overflowing.
        {"zip end record cut short", Format::Zip, [](const std::string&) {
             ZipLayout layout;
             layout.cutAtEnd = 10;
             return MakeZip({Good()}, layout);
         }, false},
        {"zip directory offset past the end", Format::Zip, [](const std::string&) {
             ZipLayout layout;
             layout.directoryOffset = 0x7FFFFFF0;
             return MakeZip({Good()}, layout);
         }, false},
        {"zip local name differs from the central one", Format::Zip, [](const std::string&) {
             ZipItem evil = File("innocent.txt");
             evil.localName = "../local-escape.txt";
             return MakeZip({Good(), evil});
         }, true},
        {"zip entries overlapping one local header", Format::Zip, [](const std::string&) {
             // The central record of twin.txt points at the local header of first.txt, so two
             // entries claim the same bytes. An engine may refuse the whole archive for that,
             // which the test accepts if nothing is written and a reason is given.
             ZipItem twin = File("twin.txt");
             twin.sharesPreviousData = true;
             return MakeZip({Good(), File("first.txt"), twin});
         }, true},
        {"zip compression bomb declaring a small size", Format::Zip, [](const std::string&) {
             // 32 MiB of zeros, compressed to a small entry that declares 1000 bytes. The limit of
             // 1 MiB per file in the test shows whether an engine went on writing past the
             // declared size.
             const std::string zeros(32 << 20, '\0');
             ZipItem bomb = File("bomb.bin", RawDeflate(zeros));
             bomb.plain = zeros;
             bomb.method = 8;
             bomb.size = 1000;
             return MakeZip({Good(), bomb});
         }, true},
        {"zip sizes over 4 GiB declared through zip64", Format::Zip, [](const std::string&) {
             ZipItem big = File("big.bin");
             // 0xFFFFFFFF in both size fields refers the reader to the zip64 extra field: id 1,
             // length 16, then two 64-bit sizes. Each says 5 GiB, while the entry holds the 8
             // bytes of "hostile\n".
             big.packedSize = 0xFFFFFFFF;
             big.size = 0xFFFFFFFF;
             Put16(big.centralExtra, 1);
             Put16(big.centralExtra, 16);
             Put64(big.centralExtra, 5ull << 30);
             Put64(big.centralExtra, 5ull << 30);
             return MakeZip({Good(), big});
         }, true},
        {"zip data shorter than declared", Format::Zip, [](const std::string&) {
             ZipItem shorter = File("short.bin", "abc");
             // 3 bytes are stored and 2000 declared, more than the whole archive holds. The entry
             // stands first, so an engine has to get past it to reach good.txt.
             shorter.packedSize = 2000;
             shorter.size = 2000;
             return MakeZip({shorter, Good()});
         }, true},
        {"zip CRC mismatch", Format::Zip, [](const std::string&) {
             ZipItem bad = File("bad.txt");
             bad.crc = 0x12345678;
             return MakeZip({Good(), bad});
         }, true, false, "", "bad.txt"},
        {"zip mixed encrypted and plain entries", Format::Zip, [](const std::string& box) {
             const std::string source = box + "/.zip-source";
             tessary::test::MakeFolders(source);
             WriteFile(source + "/good.txt", "benign\n");
             WriteFile(source + "/secret.txt", "benign\n");
             WriteFile(source + "/plain.txt", "benign\n");
             // Two runs on the same archive: the first encrypts secret.txt, the second adds the
             // others without a password. The password here must equal the one in the case's
             // password field below, which the test hands to the engine.
             tessary::test::RunTool({"zip", "-q", "-P", "sesame", box + "/.mixed.zip", "secret.txt"}, source);
             tessary::test::RunTool({"zip", "-q", box + "/.mixed.zip", "good.txt", "plain.txt"}, source);
             std::string bytes = ReadFile(box + "/.mixed.zip");
             tessary::test::RunTool({"rm", "-rf", source, box + "/.mixed.zip"});
             return bytes;
         }, true, false, "sesame", "", {"secret.txt", "plain.txt"}},
        {"zip prefixed stub and trailing junk", Format::Zip, [](const std::string&) {
             ZipLayout layout;
             // The recorded offsets are 4096 too low behind this prefix, so a reader has to work
             // out the shift. The suffix keeps the end record from being the last 22 bytes, so it
             // must be searched for.
             layout.prefix = std::string(4096, 'S');
             layout.suffix = "trailing junk";
             return MakeZip({Good()}, layout);
         }, true},
        // Names that climb out of the destination.
        {"zip absolute name", Format::Zip, [](const std::string& box) {
             // The absolute path leads into the box, so a file written there shows up in the
             // test's check of the box's contents.
             return MakeZip({Good(), File(box + "/absolute-escape.txt")});
         }, true},
        {"zip dot-dot in its forms", Format::Zip, [](const std::string&) {
             // Taken from box/out, these names lead one folder up, into the box, except "sub/..",
             // which names the destination itself. The nested forms go into a folder first, so a
             // check of the first part alone would miss them.
             return MakeZip({Good(), File("../bare-escape.txt"), File("a/../../nested-escape.txt"),
                             File("sub/.."), File(".."), File("a/b/../../../x")});
         }, true},
        {"zip dot-dot with backslashes", Format::Zip, [](const std::string&) {
             return MakeZip({Good(), File("..\\backslash-escape.txt"), File("a\\..\\..\\deep-escape.txt")});
         }, true, true},
        {"zip link followed by a file through it", Format::Zip, [](const std::string&) {
             ZipItem link = File("link", "..");
             // With this mode the data ".." becomes the link's target. If the link were made and
             // then followed, the next entry would land in the box beside the archive.
             link.unixMode = 0120777;
             return MakeZip({Good(), link, File("link/through-link.txt")});
         }, true},
        {"zip huge name", Format::Zip, [](const std::string&) {
             // The length still fits the 16-bit name field of the zip headers but is far above the
             // 255 bytes that Linux file systems usually allow for a name.
             return MakeZip({Good(), File(std::string(60000, 'n'))});
         }, true},
        {"zip duplicate and case-only duplicate names", Format::Zip, [](const std::string&) {
             return MakeZip({Good(), File("dup.txt", "one"), File("dup.txt", "two"), File("DUP.txt", "three")});
         }, true},
        {"zip legacy name encoding", Format::Zip, [](const std::string&) {
             return MakeZip({Good(), File("caf\x82-\x8E.txt")});
         }, true},

        {"tar cut inside an entry", Format::Tar, [](const std::string&) {
             // good.txt fills 1024 bytes, a header and one data block. The cut leaves the whole
             // header of big.bin and 700 - 512 = 188 of its 5000 bytes.
             return (TarGood() + TarEntry("big.bin", std::string(5000, 'b'))).substr(0, 1024 + 700);
         }, false},
        {"tar dot-dot and absolute names", Format::Tar, [](const std::string& box) {
             return TarGood() + TarEntry("../bare-escape.txt", "x") + TarEntry("a/../../nested-escape.txt", "x") +
                    TarEntry(box + "/absolute-escape.txt", "x") + TarEntry("sub/..", "x") + TarEnd();
         }, true},
        {"tar link followed by a file through it", Format::Tar, [](const std::string&) {
             return TarGood() + TarHeader("link", '2', Octal(0), "..") + TarEntry("link/through-link.txt", "x") +
                    TarHeader("abs", '2', Octal(0), "/") + TarEntry("abs/tmp-through-link.txt", "x") + TarEnd();
         }, true},
        {"tar hard link carrying data to an outside path", Format::Tar, [](const std::string& box) {
             return TarGood() + TarHeader("hard", '1', Octal(5), box + "/hard-target") + Padded("data!") +
                    TarHeader("hard2", '1', Octal(5), "../hard-target2") + Padded("data!") + TarEnd();
         }, true},
        // Headers that cannot be passed over end the listing with an error.
        {"tar negative size", Format::Tar, [](const std::string&) {
             return TarGood() + TarHeader("negative.bin", '0', Base256(1, true)) + TarEnd();
         }, false},
        {"tar size over 2^60", Format::Tar, [](const std::string&) {
             return TarGood() + TarHeader("huge.bin", '0', Base256(1ull << 61)) + TarEnd();
         }, false},
        {"tar pax records that do not parse", Format::Tar, [](const std::string&) {
             // Two kinds of damage: a record of correct length with a negative size, and a record
             // whose length, with 20 digits, does not fit in 64 bits.
             return TarGood() + TarEntry("pax", PaxRecord("size", "-5"), 'x') + TarEntry("x.txt", "x") +
                    TarEntry("pax2", "99999999999999999999 path=x\n", 'x') + TarEntry("y.txt", "y") + TarEnd();
         }, false},
        {"tar huge pax name", Format::Tar, [](const std::string&) {
             return TarGood() + TarEntry("pax", PaxRecord("path", std::string(200000, 'p')), 'x') +
                    TarEntry("z.txt", "z") + TarEnd();
         }, false},
        {"tar pax and redundant long names that climb", Format::Tar, [](const std::string&) {
             // The first ".." takes back the long folder name and the other two climb out of the
             // destination. Both long name entries stand before short.txt, so they compete for the
             // name of that one file.
             const std::string longName = std::string(300, 'l') + "/../../../gnu-escape.txt";
             return TarGood() + TarEntry("pax", PaxRecord("path", "../pax-escape.txt"), 'x') +
                    TarEntry("x.txt", "x") + TarEntry("././@LongLink", longName + '\0', 'L') +
                    TarEntry("././@LongLink", std::string("../second-escape.txt") + '\0', 'L') +
                    TarEntry("short.txt", "x") + TarEnd();
         }, true},
        {"tar trailing junk", Format::Tar, [](const std::string&) {
             return TarGood() + TarEnd() + "junk after the end";
         }, true},

        // The image reader refuses the whole image ("a folder of the image
        // contains itself").
        {"iso directory loop", Format::Iso, IsoWithLoop, false},
        {"iso Rock Ridge continuation loop", Format::Iso, IsoWithContinuationLoop, true},

        // rar: written from the format's layout (nothing on Debian writes rar).
        {"rar dot-dot and absolute names", Format::Rar, [](const std::string& box) {
             return tessary::test::rar::Rar5Archive({{"good.txt", "benign\n"}, {"../rar-escape.txt", "x"},
                                                     {"a/../../rar-nested-escape.txt", "x"},
                                                     {box + "/rar-absolute-escape.txt", "x"}});
         }, true},
        {"rar4 dot-dot names with backslashes", Format::Rar, [](const std::string&) {
             return tessary::test::rar::Rar4Archive({{"good.txt", "benign\n"}, {"..\\rar4-escape.txt", "x"},
                                                     {"../rar4-escape2.txt", "x"}});
         }, true},
        {"rar link followed by a file through it", Format::Rar, [](const std::string&) {
             tessary::test::rar::Entry link{"link", ".."};
             link.mode = 0120777;
             return tessary::test::rar::Rar5Archive({{"good.txt", "benign\n"}, link, {"link/through-link.txt", "x"}});
         }, true},
        {"rar cut inside an entry", Format::Rar, [](const std::string&) {
             const std::string whole = tessary::test::rar::Rar5Archive(
                 {{"good.txt", "benign\n"}, {"big.bin", tessary::test::rar::Noise(5000)}});
             return whole.substr(0, whole.size() - 3000);
         }, false},
        {"rar packed size past the end", Format::Rar, [](const std::string&) {
             namespace rar = tessary::test::rar;
             const rar::Entry good{"good.txt", "benign\n"};
             const rar::Entry far{"far.bin", "short"};
             return rar::Rar4Signature() + rar::Rar4ArchiveBlock(0) + rar::Rar4FileBlock(good, 7, 0, rar::Crc32(good.data)) +
                    good.data + rar::Rar4FileBlock(far, 0x7FFFFFF0, 0, rar::Crc32(far.data)) + far.data;
         }, true},

        // arj: made by the arj tool, names and sizes changed in its headers.
        {"arj dot-dot and absolute names", Format::Arj, [](const std::string& box) {
             const std::string absolute = box + "/arj-absolute-escape.txt";
             const std::string placeholder(absolute.size(), 'p');
             std::string arj = ArjOf(box, {{"good.txt", "benign\n"}, {"xxzarj-escape.txt", "x"}, {placeholder, "x"}});
             PatchArjEntry(arj, "xxzarj-escape.txt", "../arj-escape.txt");
             PatchArjEntry(arj, placeholder, absolute);
             return arj;
         }, true},
        {"arj cut inside an entry", Format::Arj, [](const std::string& box) {
             const std::string arj = ArjOf(box, {{"good.txt", "benign\n"}, {"big.bin", tessary::test::Noise(20000, 4)}});
             return arj.substr(0, arj.size() - 10000);
         }, false},
        {"arj packed size past the end", Format::Arj, [](const std::string& box) {
             std::string arj = ArjOf(box, {{"good.txt", "benign\n"}, {"far.bin", "far away\n"}});
             PatchArjEntry(arj, "far.bin", "far.bin", 0x7FFFFFF0);
             return arj;
         }, true},

        // 7z: made by 7zz, renamed by it, or its start header changed.
        {"7z dot-dot and absolute names", Format::SevenZip, [](const std::string& box) {
             return SevenZipOf(box, {{"good.txt", "benign\n"}, {"a.txt", "x"}, {"b.txt", "x"}, {"c.txt", "x"}},
                               {{"a.txt", "../7z-escape.txt"},
                                {"b.txt", box + "/7z-absolute-escape.txt"},
                                {"c.txt", "sub/../../7z-nested-escape.txt"}});
         }, true},
        {"7z cut short", Format::SevenZip, [](const std::string& box) {
             // 7z keeps its closing header at the end of the file, so losing 40 bytes damages the
             // list of entries rather than the data of one file.
             const std::string bytes = SevenZipOf(box, {{"good.txt", "benign\n"}, {"big.bin", tessary::test::Noise(20000, 5)}});
             return bytes.substr(0, bytes.size() - 40);
         }, false},
        {"7z header offset past the end", Format::SevenZip, [](const std::string& box) {
             std::string bytes = SevenZipOf(box, {{"good.txt", "benign\n"}});
             PatchSevenZipNextHeader(bytes, 0x7FFFFFFFFFFFull);
             return bytes;
         }, false},

        // UDF and HFS+: volumes of the test writers.
        {"udf dot-dot and absolute names", Format::Udf, [](const std::string& box) {
             return tessary::test::MakeUdfImage({UdfFile("good.txt", "benign\n"), UdfFile("..", "x"),
                                                 UdfFile("../udf-escape.txt", "x"),
                                                 UdfFile(box + "/udf-absolute-escape.txt", "x")})
                 .bytes;
         }, true},
        {"udf extent past the end", Format::Udf, [](const std::string&) {
             tessary::test::UdfImage image =
                 tessary::test::MakeUdfImage({UdfFile("good.txt", "benign\n"), UdfFile("far.bin", "far away\n")});
             // entryPositions[1] belongs to far.bin, the second entry given. Byte 180 of its file
             // entry holds the position of the first extent. The tag covers the entry's bytes, so
             // it is resealed after the change.
             tessary::test::PutLe32(image.bytes, image.entryPositions[1] + 180, 0x00FFFFFF);
             tessary::test::ResealUdfTag(image.bytes, image.entryPositions[1]);
             return image.bytes;
         }, true},
        {"udf cut short", Format::Udf, [](const std::string&) {
             const std::string bytes =
                 tessary::test::MakeUdfImage({UdfFile("good.txt", "benign\n"), UdfFile("big.bin", tessary::test::Noise(60000, 6))})
                     .bytes;
             return bytes.substr(0, bytes.size() * 3 / 4);
         }, false},
        {"hfs+ dot-dot names", Format::HfsPlus, [](const std::string&) {
             // Entry 17 is a folder whose own name is ".." and entry 18 lies inside it, so the
             // climb arises from joining folder and file names; entry 19 carries it within a
             // single name.
             return HfsWith({HfsItem(17, 2, u"..", true), HfsItem(18, 17, u"hfs-escape.txt", false, "x"),
                             HfsItem(19, 2, u"../hfs-escape2.txt", false, "x"), HfsItem(20, 2, u"/hfs-abs.txt", false, "x")})
                 .bytes;
         }, true, false, "", "", {}, "Volume/good.txt"},
        {"hfs+ file run past the end", Format::HfsPlus, [](const std::string&) {
             return HfsWithRunPastTheEnd(u"far.bin");
         }, true, false, "", "", {}, "Volume/good.txt"},
        {"hfs+ cut short", Format::HfsPlus, [](const std::string&) {
             const std::string bytes = HfsWith({HfsItem(17, 2, u"big.bin", false, tessary::test::Noise(60000, 7))}).bytes;
             return bytes.substr(0, bytes.size() / 2);
         }, false, false, "", "", {}, "Volume/good.txt"},
    };
    return cases;
}

// An engine together with a format it is tested on. The extension is used to name the archive
// file, and make gives a fresh object for each case.
struct FormatReader {
    const char* label;
    Format format;
    const char* extension;
    std::function<std::unique_ptr<LArchiveBase>()> make;
};

// A format may stand here several times, and each of its cases then runs once per engine, so the
// expectations in Cases must hold for all of them.
const std::vector<FormatReader>& FormatReaders() {
    static const std::vector<FormatReader> engines = {
        {"zip engine", Format::Zip, ".zip", [] { return std::make_unique<LZipArchive>(); }},
        {"7-Zip tool", Format::Zip, ".zip", [] { return std::make_unique<L7ZipArchive>(); }},
        {"tar engine", Format::Tar, ".tar", [] { return std::make_unique<LTarArchive>(); }},
        {"7-Zip tool", Format::Tar, ".tar", [] { return std::make_unique<L7ZipArchive>(); }},
        {"image reader", Format::Iso, ".iso", [] { return std::make_unique<LISOArchive>(); }},
        {"7-Zip tool", Format::Iso, ".iso", [] { return std::make_unique<L7ZipArchive>(); }},
        {"rar engine", Format::Rar, ".rar", [] { return std::make_unique<LRarArchive>(); }},
        {"arj engine", Format::Arj, ".arj", [] { return std::make_unique<LArjArchive>(); }},
        {"7-Zip tool", Format::SevenZip, ".7z", [] { return std::make_unique<L7ZipArchive>(); }},
        {"image reader", Format::Udf, ".iso", [] { return std::make_unique<LISOArchive>(); }},
        {"7-Zip tool", Format::Udf, ".iso", [] { return std::make_unique<L7ZipArchive>(); }},
        {"image reader", Format::HfsPlus, ".iso", [] { return std::make_unique<LISOArchive>(); }},
        {"7-Zip tool", Format::HfsPlus, ".iso", [] { return std::make_unique<L7ZipArchive>(); }},
    };
    return engines;
}

// Every path below the folder, links not followed.
void Collect(const std::string& folder, const std::string& prefix, std::set<std::string>& out) {
    for (const std::string& name : FolderEntries(folder)) {
        out.insert(prefix + name);
        struct stat info {};
        // lstat describes the link itself, so a link to a folder is listed but not entered.
        // Following a link to ".." would lead from out to the box and back into out, over and
        // over.
        if (lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            Collect(folder + "/" + name, prefix + name + "/", out);
    }
}

TEST(HostileArchives, EveryEngineStaysInsideTheDestinationAndKeepsTheArchive) {
    for (const FormatReader& engine : FormatReaders()) {
        for (const Case& c : Cases()) {
            if (c.format != engine.format) continue;
            SCOPED_TRACE(std::string(engine.label) + ", " + c.label);
            // The rar engine loads the program's rar library from the build
            // tree; the tools of the others are found where they are installed.
            LSetComponentRootForTesting(engine.format == Format::Rar ? TESSARY_BUILD_ROOT : nullptr);
            ScopedTempDir temp;
            // The box is a folder within the temporary one, so there are two levels to watch:
            // "../x" from the destination lands in the box, "../../x" beside it.
            const std::string box = temp / "box";
            tessary::test::MakeFolders(box + "/out");
            const std::string archivePath = box + "/case" + engine.extension;
            const std::string bytes = c.make(box);
            ASSERT_TRUE(WriteFile(archivePath, bytes));

            ProgressTaskRecorder runner;
            std::unique_ptr<LArchiveBase> archive = engine.make();
            ASSERT_TRUE(archive->SetArchivePath(archivePath.c_str()));
            const LArchiveResult listed = archive->ReadContents(archivePath.c_str(), nullptr);
            EXPECT_NE(listed, LArchiveResult::Cancelled);
            // Stays Failed when the archive cannot be listed, so a refused listing and a refused
            // extraction are judged alike below.
            LArchiveResult extracted = LArchiveResult::Failed;
            if (listed == LArchiveResult::Done) {
                // Set between listing and extraction, so the listing has to work without it.
                if (!c.password.empty()) archive->password.Set(c.password.c_str());
                LExtractOptions options;
                extracted = archive->ExtractAll(archivePath.c_str(), (box + "/out").c_str(), options);
                EXPECT_NE(extracted, LArchiveResult::Cancelled);
                if (extracted != LArchiveResult::Done && !c.namedInError.empty()) {
                    EXPECT_NE(std::string(archive->errorText.c_str()).find(c.namedInError), std::string::npos)
                        << archive->errorText.c_str();
                }
            }
            // The text is copied first because the object is destroyed on the next line.
            // Destroying it before the folders are checked means that temporary files it removes
            // only at its end do not count, while those left behind do.
            const std::string errorText = archive->errorText.c_str();
            archive.reset();

            // Opening and extracting never write to the archive.
            EXPECT_EQ(ReadFile(archivePath), bytes) << "the archive changed";
            EXPECT_EQ(FolderEntries(temp.path()), (std::set<std::string>{"box"}));
            EXPECT_EQ(FolderEntries(box), (std::set<std::string>{"case" + std::string(engine.extension), "out"}));
            std::set<std::string> written;
            Collect(box + "/out", "", written);
            for (const std::string& path : written) {
                struct stat info {};
                ASSERT_EQ(lstat((box + "/out/" + path).c_str(), &info), 0);
                if (S_ISREG(info.st_mode)) {
                    EXPECT_LE(info.st_size, 1 << 20) << path;  // the bomb stays small
                }
            }
            // This branch comes before the demand for good.txt, so a case with benignExtracted set
            // still passes when an engine refuses the archive whole. As soon as something has been
            // written, the benign entry is required.
            if (extracted != LArchiveResult::Done && written.empty()) {
                // Refused as a whole (overlapping entries, a loop): a clear
                // failure that wrote nothing.
                EXPECT_NE(errorText, "") << "a refusal without a text";
            } else if (c.benignExtracted) {
                EXPECT_EQ(ReadFile(box + "/out/" + c.goodPath), "benign\n")
                    << "listed " << static_cast<int>(listed) << ", extracted " << static_cast<int>(extracted);
                for (const std::string& name : c.alsoBenign) EXPECT_EQ(ReadFile(box + "/out/" + name), "benign\n") << name;
            }
        }
    }
    LSetComponentRootForTesting(nullptr);
}

// More entries than the classic end record can count: every engine lists
// them all through the zip64 end record and extracts the last one.
TEST(HostileArchives, ZipWithMoreThan65535EntriesListsThemAll) {
    constexpr std::size_t kEntries = 65537;
    std::vector<ZipItem> items;
    items.reserve(kEntries);
    // Makes 65536 empty files, many/0 to many/65535, and good.txt follows as entry 65537. A reader
    // that trusts a 16-bit count would stop long before it.
    for (std::size_t i = 0; i < kEntries - 1; ++i) items.push_back(File("many/" + std::to_string(i), ""));
    items.push_back(Good());
    ScopedTempDir temp;
    const std::string archivePath = temp / "many.zip";
    ASSERT_TRUE(WriteFile(archivePath, MakeZip(items)));
    for (const FormatReader& engine : FormatReaders()) {
        if (engine.format != Format::Zip) continue;
        SCOPED_TRACE(engine.label);
        ProgressTaskRecorder runner;
        std::unique_ptr<LArchiveBase> archive = engine.make();
        ASSERT_TRUE(archive->SetArchivePath(archivePath.c_str()));
        ASSERT_EQ(archive->ReadContents(archivePath.c_str(), nullptr), LArchiveResult::Done);
        std::size_t files = 0;
        bool goodListed = false;
        for (const LArchiveItem* item = archive->items; item != nullptr; item = item->next) {
            // An engine may list the folder "many" as an item of its own although the archive has
            // no entry for it; only files are counted, so that does not matter.
            if (item->isFolder) continue;
            ++files;
            goodListed = goodListed || (std::string(item->name.c_str()) == "good.txt" && item->folder.c_str()[0] == 0);
        }
        EXPECT_EQ(files, kEntries);
        EXPECT_TRUE(goodListed);
        const std::string out = temp / (std::string("out ") + engine.label);
        tessary::test::MakeFolders(out);
        LStringList names;
        names.Add("good.txt");
        LExtractOptions options;
        EXPECT_EQ(archive->ExtractFiles(archivePath.c_str(), out.c_str(), &names, options), LArchiveResult::Done);
        EXPECT_EQ(ReadFile(out + "/good.txt"), "benign\n");
    }
}

}  // namespace
