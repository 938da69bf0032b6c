// The driver of the fuzz targets in the ordinary builds:
//
//   tessary-fuzz-TARGET [--mutations N] PATH...
//
// Every file named, and every file inside every folder named, goes through
// the target once; then N inputs derived from them by a fixed sequence of
// small damages (cut short, bytes flipped, boundary numbers written in,
// pieces doubled or dropped) go through it too. The sequence depends only
// on the inputs, so a failure repeats; the input being run is kept in
// "TARGET.last-input" in the working folder until the run ends well. The
// sanitizers of the build catch what goes wrong; a missing folder is no
// error (a target may have no kept inputs yet).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TestEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t state_;
};

std::string Damaged(const std::string& input, Random& random) {
    std::string bytes = input;
    static const std::uint64_t kBoundaries[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF,
                                                0x100000000ull, 0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull};
    const int damages = 1 + static_cast<int>(random.Below(3));
    for (int i = 0; i < damages; ++i) {
        const std::size_t at = random.Below(bytes.size() + 1);
        switch (random.Below(6)) {
            case 0: bytes.resize(at); break;
            case 1:
                if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ (1u << random.Below(8)));
                break;
            case 2: {
                const std::uint64_t value = kBoundaries[random.Below(std::size(kBoundaries))];
                const std::size_t width = std::size_t{1} << random.Below(4);  // 1, 2, 4 or 8 bytes
                for (std::size_t b = 0; b < width && at + b < bytes.size(); ++b)
                    bytes[at + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
                break;
            }
            case 3: {
                const std::size_t length = random.Below(std::min<std::size_t>(bytes.size() - at, 4096) + 1);
                bytes.insert(at, bytes.substr(at, length));
                break;
            }
            case 4: bytes.erase(at, random.Below(std::min<std::size_t>(bytes.size() - at, 512) + 1)); break;
            default:
                if (at < bytes.size()) bytes[at] = static_cast<char>(random.Below(10) < 5 ? '\0' : '\xFF');
                break;
        }
    }
    return bytes;
}

void Run(const std::string& bytes, const std::string& keptAs) {
    tessary::test::WriteFile(keptAs, bytes);
    // A buffer of exactly the input's size, so a read past its end is caught.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    exact.shrink_to_fit();
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    long mutations = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        struct stat info {};
        if (stat(argv[i], &info) != 0) continue;
        if (!S_ISDIR(info.st_mode)) {
            inputs.push_back(argv[i]);
            continue;
        }
        for (const std::string& name : tessary::fuzz::TreeEntries(argv[i])) {
            const std::string path = std::string(argv[i]) + "/" + name;
            if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) inputs.push_back(path);
        }
    }
    std::string program = argv[0];
    program = program.substr(program.rfind('/') + 1);
    const std::string keptAs = program + ".last-input";

    std::vector<std::string> contents;
    std::uint64_t seed = 1469598103934665603ull;
    for (const std::string& path : inputs) {
        contents.push_back(tessary::test::ReadFile(path));
        for (unsigned char c : contents.back()) seed = (seed ^ c) * 1099511628211ull;
        Run(contents.back(), keptAs);
    }
    Random random(seed);
    for (long i = 0; i < mutations && !contents.empty(); ++i)
        Run(Damaged(contents[random.Below(contents.size())], random), keptAs);
    std::remove(keptAs.c_str());
    std::printf("%zu inputs and %ld damaged copies ran\n", inputs.size(), contents.empty() ? 0 : mutations);
    return 0;
}
