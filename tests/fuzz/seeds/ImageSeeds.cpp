// Seeds of the disc image targets: images of one tree (long, deep, UTF-8 and
// case-only names, files of several sectors) made by genisoimage and xorriso
// in each kind they write, the HFS+ volume of an xorriso hybrid, and the
// test generators' UDF and HFS+ volumes with what the tools never write
// (embedded, extended and continued allocation, fragmented files, hard
// links, deleted names).

#include <string>
#include <vector>

#include "tests/formats/iso/HfsPlusGenerator.h"
#include "tests/formats/iso/UdfGenerator.h"
#include "tests/fuzz/seeds/Seeds.h"

namespace tessary::fuzz {

namespace {

// Picks the target folder under which Add files an image, so the names must match those of the
// fuzz targets. Only UDF and HFS+ are told apart; a format added to the enum later lands in
// iso9660 until it gets a case here.
const char* TargetOf(test::ImageFormat format) {
    switch (format) {
        case test::ImageFormat::Udf: return "udf";
        case test::ImageFormat::HfsPlus: return "hfsplus";
        default: return "iso9660";
    }
}

// A kind's label as a file name: "a b" becomes "a_b.img".
std::string Label(const char* label) {
    std::string name = label;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name + ".img";
}

// Sets only what most entries need; the rarer marks (folder, parent, deleted, wide) are set on
// udf.back() right after the push.
test::UdfEntrySpec UdfFile(const std::string& name, const std::string& data,
                           test::UdfAllocation allocation = test::UdfAllocation::Short, int runs = 1) {
    test::UdfEntrySpec entry;
    entry.name = name;
    entry.data = data;
    entry.allocation = allocation;
    entry.runs = runs;
    return entry;
}

// Ids are given by hand because entries name their parent, and hard links their target, by number.
// The fixed time keeps this field the same in every run.
test::HfsEntry HfsFile(std::uint32_t id, std::uint32_t parent, std::u16string name, bool folder,
                       std::string data = "") {
    test::HfsEntry entry;
    entry.id = id;
    entry.parentId = parent;
    entry.name = std::move(name);
    entry.folder = folder;
    entry.data = std::move(data);
    entry.modified = test::HfsTime(1700000000);
    return entry;
}

}  // namespace

void MakeImageSeeds(SeedFolder& seeds) {
    const std::string source = seeds.Work("image-source");
    test::MakeSourceTree(source);
    const std::string images = seeds.Work("images");
    for (const test::ToolImage& kind : test::ToolImageKinds()) {
        const std::string path = test::MakeToolImage(kind, source, images);
        const std::string bytes = test::ReadFile(path);
        // Fail only reports and counts, so the other kinds are still made and the program answers
        // 1 at the end.
        if (bytes.empty()) seeds.Fail(std::string("no image from ") + kind.label);
        seeds.Add(TargetOf(kind.format), Label(kind.label), bytes);
    }

    std::vector<test::UdfEntrySpec> udf;
    udf.push_back(UdfFile("short.txt", "short allocation"));
    udf.push_back(UdfFile("long.bin", test::Noise(3000, 1), test::UdfAllocation::Long, 2));
    udf.push_back(UdfFile("embedded.txt", "kept inside the entry", test::UdfAllocation::Embedded));
    udf.push_back(UdfFile("continued.bin", test::Noise(6 * 2048, 3), test::UdfAllocation::Short, 4));
    udf.back().continuation = true;
    udf.push_back(UdfFile("extended entry.bin", test::Noise(100, 4)));
    udf.back().extendedEntry = true;
    udf.push_back(UdfFile("ext_ad.bin", test::Noise(100, 5), test::UdfAllocation::Extended));
    udf.push_back(UdfFile("sub", ""));
    udf.back().folder = true;
    udf.push_back(UdfFile("inner.txt", "inner"));
    // The place of "sub" in this list, counted from 0. An entry put in before "sub" shifts it, and
    // this number must follow.
    udf.back().parent = 6;
    udf.push_back(UdfFile("gone.txt", "deleted"));
    udf.back().deleted = true;
    udf.push_back(UdfFile("\xD0\xAF.txt", "16-bit name"));
    // U+042F does not fit in 8-bit characters, so this name needs the 16-bit form.
    udf.back().wide = true;
    seeds.Add("udf", "generated.img", test::MakeUdfImage(udf).bytes);
    // The same entries again, with no anchor at sector 256, so a reader has to look for it
    // elsewhere.
    test::UdfLayoutOptions moved;
    moved.anchorAt256 = false;
    moved.fileSetBlock = 5;
    seeds.Add("udf", "generated-anchor-at-end.img", test::MakeUdfImage(udf, moved).bytes);

    std::vector<test::HfsEntry> hfs;
    // HFS+ reserves id 2 for the root folder and 1 for its parent; ordinary files and folders
    // start at 16.
    hfs.push_back(HfsFile(2, 1, u"Volume", true));
    hfs.push_back(HfsFile(16, 2, u"\u042F.txt", false, "ya"));
    hfs.push_back(HfsFile(17, 2, u"12/31", false, "slash"));
    hfs.push_back(HfsFile(19, 2, u"sub", true));
    // 11 * 512 + 5 bytes fill eleven blocks of 512 and begin a twelfth, enough for the eleven runs
    // set below.
    hfs.push_back(HfsFile(20, 19, u"fragmented.bin", false, test::Noise(11 * 512 + 5, 9)));
    hfs.back().runs = 11;  // past the eight runs of the catalog record
    // The length is spelled out because the name starts with four NULs: without it the string
    // would end at the first one and be empty. 4 + 17 characters make 21.
    hfs.push_back(HfsFile(21, 2, std::u16string(u"\0\0\0\0HFS+ Private Data", 21), true));
    hfs.push_back(HfsFile(22, 21, u"iNode77", false, "linked data"));
    hfs.push_back(HfsFile(23, 19, u"hard link", false));
    hfs.back().fileType = 0x686C6E6B;  // 'hlnk'
    hfs.back().creator = 0x6866732B;   // 'hfs+'
    // Must equal the number in "iNode77", the entry that holds the data of this link.
    hfs.back().special = 77;
    hfs.push_back(HfsFile(24, 2, u"compressed", false));
    hfs.back().ownerFlags = 0x20;
    test::HfsVolumeSpec spec;
    spec.blockSize = 512;
    spec.nodeSize = 512;
    // So few records per leaf spread the nine entries over several leaf nodes.
    spec.recordsPerLeaf = 3;
    spec.entries = hfs;
    seeds.Add("hfsplus", "generated-hfsplus.img", test::MakeHfsPlusVolume(spec).bytes);
    // The spec is used again: the node size and the entries stay as set above, and only the fields
    // assigned here change.
    spec.signature = 0x4858;  // HFSX
    spec.blockSize = 2048;
    spec.recordsPerLeaf = 1000;
    seeds.Add("hfsplus", "generated-hfsx.img", test::MakeHfsPlusVolume(spec).bytes);
}

}  // namespace tessary::fuzz
