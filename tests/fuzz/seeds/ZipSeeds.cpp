// Seeds of the zip targets: archives written by zip from a small tree in its
// usual variants (deflated, stored, encrypted, zip64 records, links, bzip2
// data, a stub in front, bytes behind), names only our record writer stores
// (backslashes, a comment), and split sets cut by zip.

#include <string>
#include <unistd.h>
#include <vector>

#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

namespace tessary::fuzz {

namespace {

void MakeTree(SeedFolder& seeds, const std::string& root, std::size_t noiseBytes) {
    test::MakeFolders(root + "/docs/empty");
    bool ok = test::WriteFile(root + "/readme.txt", "a text that deflates: " + std::string(300, 'a') + "\n");
    ok = ok && test::WriteFile(root + "/docs/caf\xC3\xA9 \xD0\xAF.txt", "utf-8 name\n");
    ok = ok && test::WriteFile(root + "/docs/zero", "");
    ok = ok && test::WriteFile(root + "/noise.bin", test::Noise(noiseBytes));
    ok = ok && symlink("readme.txt", (root + "/link").c_str()) == 0;
    if (!ok) seeds.Fail("cannot make the zip source tree in " + root);
}

}  // namespace

void MakeZipSeeds(SeedFolder& seeds) {
    const std::string work = seeds.Work("zip");
    MakeTree(seeds, work + "/tree", 3000);

    struct Variant {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Variant> variants = {
        {"deflated.zip", {}},
        {"stored.zip", {"-0"}},
        {"encrypted.zip", {"-P", "secret"}},
        {"zip64.zip", {"-fz"}},
        {"links.zip", {"-y"}},
        {"bzip2.zip", {"-Z", "bzip2"}},
    };
    for (const Variant& variant : variants) {
        std::vector<std::string> argv = {"zip", "-q", "-r", "-X"};
        argv.insert(argv.end(), variant.options.begin(), variant.options.end());
        argv.insert(argv.end(), {work + "/" + variant.name, "tree"});
        seeds.Run(argv, work);
        const std::string bytes = test::ReadFile(work + "/" + variant.name);
        seeds.Add("zip_listing", variant.name, bytes);
        seeds.Add("zip_extract", variant.name, bytes);
    }

    // One encrypted entry among plain ones.
    seeds.Run({"zip", "-q", "-X", work + "/mixed.zip", "tree/readme.txt"}, work);
    seeds.Run({"zip", "-q", "-X", "-P", "secret", work + "/mixed.zip", "tree/docs/zero", "tree/noise.bin"}, work);
    seeds.Add("zip_extract", "mixed.zip", test::ReadFile(work + "/mixed.zip"));

    // A stub in front (offsets adjusted by zip -A, and left as they were),
    // and bytes behind the end record.
    const std::string deflated = test::ReadFile(work + "/deflated.zip");
    const std::string stub = "#!/bin/sh\necho a self-extracting stub\nexit 0\n";
    test::WriteFile(work + "/sfx.zip", stub + deflated);
    seeds.Run({"zip", "-q", "-A", work + "/sfx.zip"}, work);
    seeds.Add("zip_listing", "sfx.zip", test::ReadFile(work + "/sfx.zip"));
    seeds.Add("zip_extract", "stub-unadjusted.zip", stub + deflated);
    seeds.Add("zip_listing", "trailing.zip", deflated + "trailing bytes that are no record");

    // Names that only our record writer stores.
    const std::string odd = work + "/odd.zip";
    test::WriteStoredZip(odd,
                         {{"dir\\inner.txt", "backslash separator"},
                          {"dir/", ""},
                          {"UPPER.txt", "case 1"},
                          {"upper.txt", "case 2"},
                          {"\xFC" "ber.txt", "legacy encoding"}},
                         "an archive comment");
    seeds.Add("zip_listing", "odd.zip", test::ReadFile(odd));
    seeds.Add("zip_extract", "odd.zip", test::ReadFile(odd));

    // Split sets: the parts as the split target reads them.
    MakeTree(seeds, work + "/big", 150000);
    for (const char* size : {"64k", "100k"}) {
        const std::string folder = work + "/split-" + size;
        test::MakeFolders(folder);
        seeds.Run({"zip", "-q", "-r", "-X", "-s", size, folder + "/set.zip", "big"}, work);
        std::vector<std::string> parts;
        for (int part = 1;; ++part) {
            char name[32];
            std::snprintf(name, sizeof name, "/set.z%02d", part);
            if (!test::PathExists(folder + name)) break;
            parts.push_back(test::ReadFile(folder + name));
        }
        parts.push_back(test::ReadFile(folder + "/set.zip"));
        if (parts.size() < 2) seeds.Fail(std::string("zip -s ") + size + " made no parts");
        seeds.Add("zip_split", std::string("split-") + size, JoinParts(parts));
    }
    seeds.Add("zip_split", "unsplit", JoinParts({deflated}));
}

}  // namespace tessary::fuzz
