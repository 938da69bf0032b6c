/*
 * Packs an argument list into one fixed-size byte record and unpacks it again. Both directions
 * compute slot positions the same way, so the layout must change in the two functions together.
 * Each clears its output first and reports a refusal through the return value and a sentence in
 * *problem.
 */
#include "foundation/ipc/LArgumentRecord.h"

#include <cstdint>
#include <cstring>

bool LEncodeArgumentRecord(const std::vector<std::string>& arguments, std::vector<unsigned char>* record,
                           std::string* problem) {
    // The zero fill also provides each argument's terminator, as only the argument's own bytes are
    // copied in below.
    record->assign(kLArgumentRecordSize, 0);
    problem->clear();
    if (arguments.size() > static_cast<std::size_t>(kLArgumentRecordMaxCount)) {
        *problem = "Too many arguments (" + std::to_string(arguments.size()) + "): at most " +
                   std::to_string(kLArgumentRecordMaxCount) + " can be passed to the running Tessary.";
        return false;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A NUL inside an argument is refused because decoding ends an argument at its first NUL
        // and would return a shortened one.
        if (argument.size() >= kLArgumentSlotSize || argument.find('\0') != std::string::npos) {
            *problem = "The argument \"" + argument.substr(0, 64) + "...\" is longer than " +
                       std::to_string(kLArgumentSlotSize - 1) + " bytes and cannot be passed to the running Tessary.";
            return false;
        }
        // Argument 2 starts at 4 + 2 * 4,096 = 8,196. At most 4,095 bytes are copied, so the
        // slot's last byte stays zero.
        std::memcpy(record->data() + 4 + i * kLArgumentSlotSize, argument.data(), argument.size());
    }
    const std::int32_t count = static_cast<std::int32_t>(arguments.size());
    // Written last: a record refused above still has a count of 0.
    std::memcpy(record->data(), &count, sizeof count);
    return true;
}

bool LDecodeArgumentRecord(const unsigned char* record, std::vector<std::string>* arguments, std::string* problem) {
    arguments->clear();
    problem->clear();
    std::int32_t count = 0;
    std::memcpy(&count, record, sizeof count);
    // The range is checked before the count drives the loop, which keeps every slot address inside
    // the record.
    if (count < 0 || count > kLArgumentRecordMaxCount) {
        *problem = "the request names " + std::to_string(count) + " arguments; at most " +
                   std::to_string(kLArgumentRecordMaxCount) + " are taken";
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const char* slot = reinterpret_cast<const char*>(record + 4 + static_cast<std::size_t>(i) * kLArgumentSlotSize);
        const void* end = std::memchr(slot, 0, kLArgumentSlotSize);
        if (!end) {
            arguments->clear();
            *problem = "argument " + std::to_string(i) + " is not terminated within its " +
                       std::to_string(kLArgumentSlotSize) + " bytes";
            return false;
        }
        // A slot that begins with NUL gives an empty argument, which is kept so that later ones
        // hold their positions.
        arguments->emplace_back(slot, static_cast<const char*>(end) - slot);
    }
    return true;
}
