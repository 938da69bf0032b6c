#include "tests/support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::test {

namespace {

std::string MakeHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessary-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the test home folder");
    chmod(pattern.c_str(), 0700);
    return pattern;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

void RemoveTree(const std::string& path) {
    // FTW_PHYS: never follow a link out of the folder; FTW_DEPTH: children first.
    nftw(path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

struct Home {
    std::string path = MakeHome();
    ~Home() {
        if (!std::getenv("TESSARY_KEEP_TEST_HOME")) RemoveTree(path);
    }
};

Home& TheHome() {
    static Home home;
    return home;
}

}  // namespace

const std::string& TestHome() { return TheHome().path; }

void SetUpTestHome() {
    const std::string& home = TestHome();
    const char* folders[][2] = {{"XDG_CONFIG_HOME", "/config"},
                                {"XDG_CACHE_HOME", "/cache"},
                                {"XDG_DATA_HOME", "/data"},
                                {"XDG_RUNTIME_DIR", "/runtime"},
                                {"TMPDIR", "/tmp"}};
    setenv("HOME", home.c_str(), 1);
    for (auto& f : folders) {
        std::string p = home + f[1];
        mkdir(p.c_str(), 0700);
        setenv(f[0], p.c_str(), 1);
    }
}

ScopedTempDir::ScopedTempDir() {
    std::string pattern = TestHome() + "/tmp/dir-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() { RemoveTree(path_); }

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tessary::test
