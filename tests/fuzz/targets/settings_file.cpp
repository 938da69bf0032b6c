// The settings file's text form: any text reads without harm, and what was
// read is written and read back to the same keys and values in the same
// order (the file survives every value a user or another program stored).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/settings/LSettingsEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LSettingsEntries read = LSettingsEntries::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
    const LSettingsEntries again = LSettingsEntries::FromText(read.ToText());
    if (again.Items() != read.Items()) {
        std::fprintf(stderr, "settings: %zu entries read, %zu after writing them out\n", read.Size(), again.Size());
        std::abort();
    }
    return 0;
}
