#include "formats/rar/LRarVolumeNames.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the file name's last '.', or npos when the file name has none.
std::size_t ExtensionStart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return std::string::npos;
    return dot;
}

}  // namespace

bool LRarParsePartName(const std::string& path, LRarPartName& part) {
    const std::size_t dot = ExtensionStart(path);
    const std::string title = dot == std::string::npos ? path : path.substr(0, dot);
    const std::size_t digitsEnd = title.size();
    std::size_t digitsStart = digitsEnd;
    while (digitsStart > 0 && IsDigit(title[digitsStart - 1])) --digitsStart;
    if (digitsStart == digitsEnd || digitsStart < 5) return false;
    if (strncasecmp(title.c_str() + digitsStart - 5, ".part", 5) != 0) return false;
    // ".part" must start an extension of the file name, not end a folder.
    const std::size_t slash = title.find_last_of('/');
    if (slash != std::string::npos && slash >= digitsStart - 5) return false;
    part.stem = title.substr(0, digitsStart);
    part.digits = title.substr(digitsStart);
    part.extension = dot == std::string::npos ? std::string() : path.substr(dot);
    return true;
}

std::string LRarPartPath(const LRarPartName& part, unsigned long number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lu", static_cast<int>(part.digits.size()), number);
    return part.stem + digits + part.extension;
}

bool LRarNextVolumePath(const std::string& path, bool newNumbering, std::string& next) {
    if (newNumbering) {
        LRarPartName part;
        if (!LRarParsePartName(path, part)) return false;
        const unsigned long number = std::strtoul(part.digits.c_str(), nullptr, 10);
        next = LRarPartPath(part, number + 1);
        return true;
    }
    const std::size_t dot = ExtensionStart(path);
    if (dot == std::string::npos) return false;
    const std::string extension = path.substr(dot);
    const std::string base = path.substr(0, dot);
    if (strcasecmp(extension.c_str(), ".rar") == 0) {
        next = base + "." + extension[1] + "00";
        return true;
    }
    if (extension.size() != 4 || !IsDigit(extension[2]) || !IsDigit(extension[3])) return false;
    char letter = extension[1];
    const bool upper = letter >= 'A' && letter <= 'Z';
    if (upper) letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'r' || letter > 'z') return false;
    int number = (extension[2] - '0') * 10 + (extension[3] - '0') + 1;
    if (number == 100) {
        if (letter == 'z') return false;
        ++letter;
        number = 0;
    }
    if (upper) letter = static_cast<char>(letter - 'a' + 'A');
    char text[8];
    std::snprintf(text, sizeof text, ".%c%02d", letter, number);
    next = base + text;
    return true;
}
