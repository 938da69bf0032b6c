// Seeds of the rar header walk and of the arj listing reader: rar volumes of
// both formats from the tests' stored-archive writer (nothing on Debian
// writes rar), with folders, links, encrypted entries and headers, and
// split parts; the arj tool's own listings of a plain, an encrypted and a
// damaged archive, and its words on a file that is no archive.

#include <string>
#include <vector>

#include "tests/formats/rar/RarFixtures.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::fuzz {

namespace {

void MakeRarSeeds(SeedFolder& seeds) {
    namespace rar = test::rar;
    std::vector<rar::Entry> entries(5);
    entries[0].name = "a.txt";
    entries[0].data = "plain text\n";
    entries[1].name = "folder";
    entries[1].folder = true;
    entries[2].name = "folder/caf\xC3\xA9.bin";
    entries[2].data = test::Noise(3000, 7);
    entries[3].name = "link";
    entries[3].data = "a.txt";
    entries[3].mode = 0120777;
    entries[4].name = "secret.txt";
    entries[4].data = "not really encrypted";
    entries[4].encrypted = true;
    seeds.Add("rar_headers", "rar4.rar", rar::Rar4Archive(entries));
    seeds.Add("rar_headers", "rar5.rar", rar::Rar5Archive(entries));
    rar::Options hidden;
    hidden.encryptedHeaders = true;
    seeds.Add("rar_headers", "rar5-encrypted-headers.rar", rar::Rar5Archive(entries, hidden));
    rar::Options split;
    split.volumeDataSize = 1000;
    const std::vector<std::string> parts = rar::Rar4Volumes(entries, split);
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        seeds.Add("rar_headers", "rar4-part" + std::to_string(i + 1) + ".rar", parts[i]);
    rar::Options open;
    open.omitEndBlock = true;
    seeds.Add("rar_headers", "rar5-no-end.rar", std::string(300, 'S') + rar::Rar5Archive(entries, open));
}

void MakeArjSeeds(SeedFolder& seeds) {
    const std::string work = seeds.Work("arj");
    test::MakeFolders(work + "/tree/sub folder");
    test::WriteFile(work + "/tree/a.txt", std::string(4000, 'a'));
    test::WriteFile(work + "/tree/sub folder/caf\xC3\xA9.txt", "utf-8 name\n");
    test::WriteFile(work + "/tree/noise.bin", test::Noise(20000, 3));
    seeds.Run({"arj", "a", "-y", "-r", "-a1", "--", work + "/plain.arj", "*"}, work + "/tree");
    seeds.Run({"arj", "a", "-y", "-r", "-gsecret", "--", work + "/garbled.arj", "*"}, work + "/tree");
    const std::string plain = test::ReadFile(work + "/plain.arj");
    test::WriteFile(work + "/cut.arj", plain.substr(0, plain.size() / 2));
    test::WriteFile(work + "/none.arj", "this is no archive\n");
    for (const char* name : {"plain.arj", "garbled.arj", "cut.arj", "none.arj"})
        seeds.Add("arj_listing", std::string(name) + ".txt", seeds.RunAnyway({"arj", "v", "-y", "--", name}, work));
    seeds.Add("arj_listing", "wrong-password.txt",
              seeds.RunAnyway({"arj", "t", "-y", "-gwrong", "--", "garbled.arj"}, work));
    seeds.Add("arj_listing", "no-password.txt", seeds.RunAnyway({"arj", "t", "-y", "--", "garbled.arj"}, work));
}

}  // namespace

void MakeArchiveToolSeeds(SeedFolder& seeds) {
    MakeRarSeeds(seeds);
    MakeArjSeeds(seeds);
}

}  // namespace tessary::fuzz
