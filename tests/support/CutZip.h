#pragma once
// Zip archives made by the everyday tools (zip, Python's zipfile, 7zz), and
// copies of them cut short at several places, as an interrupted download or
// a full disk leaves them: inside an entry's local header, inside each
// entry's data, inside the central directory and inside its end record, and
// cut inside the last entry with the directory put after the cut (a copy
// pieced together). Each copy knows the entries that are whole in it.

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

struct CutZip {
    std::string label;              // "zip: inside mid.bin's data", ...
    std::string path;               // the cut copy
    std::set<std::string> whole;    // entries whose header and data lie before the cut
    bool opens = true;              // false when not even the first entry's header is whole
};

// The files the zips hold, written below folder/tree: a text, 60,000 bytes
// of noise (stored as they are: noise does not shrink), a text in a
// sub-folder and a last text.
inline const std::vector<std::string>& CutZipEntries() {
    static const std::vector<std::string> names = {"a.txt", "mid.bin", "sub/c.txt", "z.txt"};
    return names;
}

// Makes the tree and the three whole zips in folder, then every cut copy.
inline std::vector<CutZip> MakeCutZips(const std::string& folder) {
    MakeFolders(folder + "/tree/sub");
    EXPECT_TRUE(WriteFile(folder + "/tree/a.txt", "alpha\n"));
    EXPECT_EQ(RunTool({"sh", "-c", "head -c 60000 /dev/urandom > mid.bin"}, folder + "/tree").exitCode, 0);
    EXPECT_TRUE(WriteFile(folder + "/tree/sub/c.txt", "gamma\n"));
    EXPECT_TRUE(WriteFile(folder + "/tree/z.txt", "zeta\n"));
    const std::vector<std::string>& names = CutZipEntries();
    struct Maker {
        const char* label;
        std::vector<std::string> argv;
    };
    std::vector<std::string> zipArgv = {"zip", "-q", "../zip.zip"};
    std::vector<std::string> sevenArgv = {"7zz", "a", "-tzip", "-bd", "-bso0", "../7zz.zip"};
    std::vector<std::string> pythonArgv = {"python3", "-c",
                                           "import sys, zipfile\n"
                                           "with zipfile.ZipFile('../python.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                           "    for n in sys.argv[1:]: z.write(n)\n"};
    for (const std::string& name : names) {
        zipArgv.push_back(name);
        sevenArgv.push_back(name);
        pythonArgv.push_back(name);
    }
    const std::vector<Maker> makers = {{"zip", zipArgv}, {"7zz", sevenArgv}, {"python", pythonArgv}};

    // For each entry: where its local header begins and where its data
    // ends; then where the directory begins and the file's size.
    const char* layout =
        "import struct, sys, zipfile\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist():\n"
        "    o = i.header_offset\n"
        "    n, e = struct.unpack('<HH', data[o + 26:o + 30])\n"
        "    print(i.filename, o, o + 30 + n + e, o + 30 + n + e + i.compress_size)\n"
        "print('-', z.start_dir, len(data), 0)\n";
    std::vector<CutZip> cuts;
    for (const Maker& maker : makers) {
        ToolRun made = RunTool(maker.argv, folder + "/tree");
        EXPECT_EQ(made.exitCode, 0) << maker.label << ": " << made.errorOutput;
        const std::string whole = folder + "/" + maker.label + ".zip";
        ToolRun run = RunTool({"python3", "-c", layout, whole});
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        struct Entry {
            std::string name;
            std::uint64_t header = 0, dataStart = 0, dataEnd = 0;
        };
        std::vector<Entry> entries;
        std::uint64_t directory = 0, size = 0;
        std::istringstream lines(run.output);
        for (Entry e; lines >> e.name >> e.header >> e.dataStart >> e.dataEnd;) {
            if (e.name == "-") {
                directory = e.header;
                size = e.dataStart;
            } else {
                entries.push_back(e);
            }
        }
        EXPECT_EQ(entries.size(), names.size()) << maker.label;
        if (entries.size() != names.size()) continue;
        const auto wholeBefore = [&](std::uint64_t cut) {
            std::set<std::string> kept;
            for (const Entry& e : entries) {
                if (e.dataEnd <= cut) kept.insert(e.name);
            }
            return kept;
        };
        std::vector<std::pair<std::string, std::uint64_t>> places;
        for (const Entry& e : entries) {
            places.push_back({"inside " + e.name + "'s header", e.header + 12});
            if (e.dataEnd > e.dataStart + 1) places.push_back({"inside " + e.name + "'s data", (e.dataStart + e.dataEnd) / 2});
        }
        places.push_back({"inside the directory", directory + 30});
        places.push_back({"inside the end record", size - 6});
        for (const auto& [where, cut] : places) {
            CutZip copy;
            copy.label = std::string(maker.label) + ": " + where;
            copy.path = folder + "/" + maker.label + "-" + std::to_string(cuts.size()) + ".zip";
            EXPECT_EQ(RunTool({"sh", "-c", "head -c " + std::to_string(cut) + " \"$0\" > \"$1\"", whole, copy.path})
                          .exitCode,
                      0);
            copy.whole = wholeBefore(cut);
            copy.opens = cut >= entries.front().dataStart;
            cuts.push_back(copy);
        }
        // Cut inside the last entry's data, its directory put after the cut
        // and pointed at where it now lies.
        const Entry& last = entries.back();
        const std::uint64_t cut = (last.dataStart + last.dataEnd) / 2;
        CutZip pieced;
        pieced.label = std::string(maker.label) + ": pieced, cut inside " + last.name;
        pieced.path = folder + "/" + maker.label + "-pieced.zip";
        EXPECT_EQ(RunTool({"python3", "-c",
                           "import struct, sys\n"
                           "data = open(sys.argv[1], 'rb').read()\n"
                           "cut, start = int(sys.argv[3]), int(sys.argv[4])\n"
                           "end = data.rfind(b'PK\\x05\\x06')\n"
                           "tail = bytearray(data[start:])\n"
                           "struct.pack_into('<I', tail, end - start + 16, cut)\n"
                           "open(sys.argv[2], 'wb').write(data[:cut] + bytes(tail))\n",
                           whole, pieced.path, std::to_string(cut), std::to_string(directory)})
                      .exitCode,
                  0);
        pieced.whole = wholeBefore(cut);
        cuts.push_back(pieced);
    }
    return cuts;
}

}  // namespace tessary::test
