/*
 * Reads the memory size, the processor's name and the PCI graphics devices from small text files.
 * Each call opens its files again below the given root and keeps nothing between calls. A file
 * that cannot be opened reads as having no lines, so failure shows as 0, an empty string or an
 * empty list.
 */
#include "foundation/system/LHardwareInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>

namespace {

// No separator is added, so path must begin with a slash.
std::string Under(const char* root, const char* path) { return std::string(root ? root : "") + path; }

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

std::uint64_t LGetPhysicalMemory(const char* root) {
    std::ifstream in(Under(root, "/proc/meminfo"));
    std::string line;
    while (std::getline(in, line)) {
        // 9 is the length of "MemTotal:". strtoull skips the blanks and stops at the unit: "16384
        // kB" gives 16384 * 1024 = 16777216 bytes.
        if (line.rfind("MemTotal:", 0) == 0) return std::strtoull(line.c_str() + 9, nullptr, 10) * 1024;
    }
    return 0;
}

std::string LGetProcessorBrand(const char* root) {
    std::ifstream in(Under(root, "/proc/cpuinfo"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        // With only blanks after the colon start is npos, for which substr would throw.
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

std::vector<std::string> LGetGraphicsDevices(const char* root) {
    std::vector<std::string> names;
    const std::string folder = Under(root, "/sys/bus/pci/devices");
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the answer repeatable.
    std::sort(names.begin(), names.end());
    std::vector<std::string> devices;
    for (const std::string& name : names) {
        const std::string device = folder + "/" + name;
        const std::string deviceClass = FirstLine(device + "/class");
        // Compares the leading digits only: 0x030000 passes, 0x020000 does not.
        if (deviceClass.rfind("0x03", 0) != 0) continue;
        devices.push_back(FirstLine(device + "/vendor") + ":" + FirstLine(device + "/device"));
    }
    return devices;
}
