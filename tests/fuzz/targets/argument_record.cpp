// The record a later start of the program sends over the instance socket:
// any bytes (padded or cut to the record's size) decode without reading past
// a slot, and what decodes encodes back to the same arguments.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ipc/LArgumentRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly a record's size on the heap: a read past its end is caught.
    std::vector<unsigned char> record(kLArgumentRecordSize, 0);
    std::copy(data, data + std::min(size, record.size()), record.begin());
    std::vector<std::string> arguments;
    std::string problem;
    if (!LDecodeArgumentRecord(record.data(), &arguments, &problem)) {
        if (!arguments.empty() || problem.empty()) std::abort();
        return 0;
    }
    std::vector<unsigned char> encoded;
    if (!LEncodeArgumentRecord(arguments, &encoded, &problem)) std::abort();
    std::vector<std::string> decoded;
    if (!LDecodeArgumentRecord(encoded.data(), &decoded, &problem) || decoded != arguments) std::abort();
    return 0;
}
