// Seeds of the targets that read what tools print: the 7-Zip tool's plain
// and technical listings of real archives of many kinds (7z, zip with a
// comment, tar, tgz, iso, numbered parts, deb, bzip2, a cut archive, one
// with encrypted names), and par2's output while it creates, verifies and
// repairs a recovery set (intact, damaged, missing) and when it is misused.

#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/archive/zip/ZipTestSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

namespace tessary::fuzz {

namespace {

void MakeSevenZipSeeds(SeedFolder& seeds) {
    const std::string work = seeds.Work("7z");
    test::MakeFolders(work + "/tree/sub folder");
    test::WriteFile(work + "/tree/a.txt", std::string(5000, 'a'));
    test::WriteFile(work + "/tree/sub folder/caf\xC3\xA9.txt", "utf-8 name\n");
    test::WriteFile(work + "/tree/noise.bin", test::Noise(40000));
    test::WriteFile(work + "/tree/ with  blanks  ", "blanks around the name\n");
    seeds.Run({"7zz", "a", "-bd", "-y", work + "/solid.7z", "tree"}, work);
    seeds.Run({"7zz", "a", "-bd", "-y", "-v20k", work + "/parts.7z", "tree"}, work);
    seeds.Run({"7zz", "a", "-bd", "-y", "-mhe=on", "-psecret", work + "/hidden.7z", "tree"}, work);
    seeds.Run({"zip", "-q", "-r", "-X", work + "/plain.zip", "tree"}, work);
    test::WriteStoredZip(work + "/comment.zip", {{"a.txt", "a"}, {"dir/", ""}},
                         "first line\n{ braces }\nPath = not a key\n\nlast line");
    test::WriteFile(work + "/tree.tar", seeds.Run({"tar", "-cf", "-", "tree"}, work));
    test::WriteFile(work + "/tree.tgz", seeds.Run({"tar", "-czf", "-", "tree"}, work));
    seeds.Run({"genisoimage", "-quiet", "-J", "-R", "-o", work + "/tree.iso", "tree"}, work);
    seeds.Run({"bzip2", "-k", "-f", work + "/tree/a.txt"}, work);
    test::MakeFolders(work + "/deb/DEBIAN");
    test::MakeFolders(work + "/deb/usr/share/doc/seed");
    // dpkg-deb wants the package's folders readable by all.
    for (const char* folder : {"/deb", "/deb/DEBIAN", "/deb/usr", "/deb/usr/share", "/deb/usr/share/doc",
                               "/deb/usr/share/doc/seed"})
        chmod((work + folder).c_str(), 0755);
    test::WriteFile(work + "/deb/DEBIAN/control",
                    "Package: seed\nVersion: 1.0\nArchitecture: all\nMaintainer: Nobody <nobody@example.invalid>\n"
                    "Description: a package to list\n");
    test::WriteFile(work + "/deb/usr/share/doc/seed/readme", "readme\n");
    seeds.Run({"dpkg-deb", "--root-owner-group", "-Zxz", "--build", work + "/deb", work + "/seed.deb"}, work);
    // Our own header reader's seeds: headers as they are stored and unpacked
    // (the fuzz target mends the header checksums).
    test::MakeFolders(work + "/tree/empty folder");
    test::WriteFile(work + "/tree/empty file", "");
    seeds.Run({"7zz", "a", "-bd", "-y", "-mhc=off", work + "/headers.7z", "tree"}, work);
    seeds.Run({"7zz", "a", "-bd", "-y", "-mhc=off", "-ms=off", "-mtc=on", work + "/headers-nonsolid.7z", "tree"},
              work);
    seeds.Run({"7zz", "a", "-bd", "-y", "-mhc=off", "-mf=BCJ2", "-psecret", work + "/headers-bcj2.7z", "tree"},
              work);
    for (const char* archive : {"headers.7z", "headers-nonsolid.7z", "headers-bcj2.7z", "solid.7z", "hidden.7z"})
        seeds.Add("sevenzip_headers", archive, test::ReadFile(work + "/" + archive));
    const std::string solid = test::ReadFile(work + "/solid.7z");
    test::WriteFile(work + "/cut.7z", solid.substr(0, solid.size() - 100));

    const std::vector<std::string> archives = {"solid.7z",  "parts.7z.001", "hidden.7z", "plain.zip", "comment.zip",
                                               "tree.tar",  "tree.tgz",     "tree.iso",  "tree/a.txt.bz2",
                                               "seed.deb",  "cut.7z"};
    for (const std::string& archive : archives) {
        std::string name = archive;
        for (char& c : name)
            if (c == '/') c = '-';
        // Some of these fail on purpose (a cut archive, names it cannot
        // decrypt): their output is a seed all the same.
        seeds.Add("sevenzip_listing", name + ".txt",
                  seeds.RunAnyway({"7zz", "l", "-pwrong", "--", archive}, work));
        seeds.Add("sevenzip_technical", name + ".txt",
                  seeds.RunAnyway({"7zz", "l", "-slt", "-pwrong", "--", archive}, work));
    }
}

void MakePar2Seeds(SeedFolder& seeds) {
    const std::string work = seeds.Work("par2");
    test::WriteFile(work + "/data.bin", test::Noise(100000));
    test::WriteFile(work + "/second file.txt", std::string(3000, 'x'));
    const auto output = [&](const char* name, const std::string& text) {
        seeds.Add("par2_output", name, std::string(1, '\0') + text);
    };
    output("create", seeds.Run({"par2", "create", "-t1", "-r10", "-n1", "set.par2", "data.bin", "second file.txt"}, work));
    output("verify-intact", seeds.Run({"par2", "verify", "-t1", "set.par2"}, work));
    std::string damaged = test::ReadFile(work + "/data.bin");
    for (std::size_t at = 1000; at < 5000; ++at) damaged[at] = static_cast<char>(~damaged[at]);
    test::WriteFile(work + "/data.bin", damaged);
    output("verify-damaged", seeds.RunAnyway({"par2", "verify", "-t1", "set.par2"}, work));
    output("repair", seeds.Run({"par2", "repair", "-t1", "set.par2"}, work));
    seeds.Run({"rm", "-f", "second file.txt"}, work);
    output("verify-missing", seeds.RunAnyway({"par2", "verify", "-t1", "set.par2"}, work));
    const test::ToolRun misuse = test::RunTool({"par2", "create", "-Z", "set.par2"}, work);
    seeds.Add("par2_output", "misuse", std::string(1, '\1') + misuse.errorOutput + misuse.output);
}

}  // namespace

void MakeToolOutputSeeds(SeedFolder& seeds) {
    MakeSevenZipSeeds(seeds);
    MakePar2Seeds(seeds);
}

}  // namespace tessary::fuzz
