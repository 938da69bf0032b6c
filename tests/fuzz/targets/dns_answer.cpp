// A DNS answer to an MX query (the input as the message): the exchangers and
// their preferences, names decompressed inside the message only.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/mail/LMailExchanger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<LMxRecord> records = LReadMxAnswer(data, size);
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].preference > records[i].preference) std::abort();  // lowest preference first
    return 0;
}
