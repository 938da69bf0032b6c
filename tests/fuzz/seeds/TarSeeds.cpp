// Seeds of the tar targets: one tree (long names, a name of exactly 100
// bytes, UTF-8, links, an empty folder) archived by GNU tar in each layout
// it writes, by bsdtar, compressed three ways, and with a sparse file.

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/formats/tar/TarTestSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

namespace tessary::fuzz {

void MakeTarSeeds(SeedFolder& seeds) {
    const std::string work = seeds.Work("tar");
    test::MakeSourceTree(work, true);
    const std::string small = seeds.Work("tar-small");
    test::MakeSourceTree(small, false);

    struct Variant {
        const char* name;
        std::vector<std::string> argv;
        const std::string* folder;
    };
    const std::vector<Variant> variants = {
        {"gnu.tar", {"tar", "--format=gnu", "-cf", "-", "tree"}, &work},
        {"pax.tar", {"tar", "--format=pax", "-cf", "-", "tree"}, &work},
        {"ustar.tar", {"tar", "--format=ustar", "-cf", "-", "tree"}, &small},
        {"oldgnu.tar", {"tar", "--format=oldgnu", "-cf", "-", "tree"}, &small},
        {"v7.tar", {"tar", "--format=v7", "-cf", "-", "tree/plain.txt", "tree/zero", "tree/link"}, &small},
        {"bsdtar-pax.tar", {"bsdtar", "--format", "pax", "-cf", "-", "tree"}, &work},
        {"bsdtar-gnutar.tar", {"bsdtar", "--format", "gnutar", "-cf", "-", "tree"}, &work},
        {"gnu.tgz", {"tar", "--format=gnu", "-czf", "-", "tree"}, &work},
        {"gnu.tar.bz2", {"tar", "--format=gnu", "-cjf", "-", "tree"}, &small},
        {"gnu.tar.xz", {"tar", "--format=gnu", "-cJf", "-", "tree"}, &small},
    };
    for (const Variant& variant : variants) {
        const std::string bytes = seeds.Run(variant.argv, *variant.folder);
        seeds.Add("tar_listing", variant.name, bytes);
        seeds.Add("tar_extract", variant.name, bytes);
    }

    // A sparse file: a hole with a little data after it.
    const std::string sparse = seeds.Work("tar-sparse");
    const int fd = open((sparse + "/holes").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || pwrite(fd, "data after a hole", 17, 200000) != 17 || close(fd) != 0) seeds.Fail("sparse file");
    for (const char* format : {"--format=gnu", "--format=pax"}) {
        const std::string bytes = seeds.Run({"tar", format, "-S", "-cf", "-", "holes"}, sparse);
        seeds.Add("tar_listing", std::string("sparse") + (format + 8) + ".tar", bytes);
    }
}

}  // namespace tessary::fuzz
