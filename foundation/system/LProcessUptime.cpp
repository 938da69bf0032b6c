/*
 * Takes this process's start tick from the kernel, turns it into seconds since boot and subtracts
 * that from the boot clock.
 */
#include "foundation/system/LProcessUptime.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

double LMillisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may itself hold a ')', so the last one counts: in "7 (a) b) S 1" the fields
    // begin at "S".
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) return -1;
    // After the command's closing parenthesis come the fields from the third
    // on; the start time is the 22nd.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // The loop ends with the 22nd field left in `field`.
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) return -1;
    }
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}
