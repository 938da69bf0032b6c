#pragma once
// The one message exchanged on the application's socket: a later start of the
// program sends its arguments to the running instance as one fixed record.
//
//   offset 0   4 bytes        count of arguments (signed 32-bit, this
//                             machine's byte order), at most 128
//   offset 4   128 x 4096     the arguments, each NUL-terminated in a
//                             4,096-byte slot (any path the system takes);
//                             slots after the count carry no meaning
//
// The record comes from another process, so decoding trusts nothing in it: a
// count outside 0..128 refuses the record, and no slot is read past its
// 4,096 bytes; an argument that fills its slot without a terminator was cut (or
// forged) and refuses the record too. Encoding never cuts: an argument that
// does not fit 4,095 bytes refuses the encoding instead, since a cut path would
// name another file.

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kLArgumentRecordMaxCount = 128;
inline constexpr std::size_t kLArgumentSlotSize = 4096;
inline constexpr std::size_t kLArgumentRecordSize = 4 + kLArgumentRecordMaxCount * kLArgumentSlotSize;  // 524,292

// Fills record (resized to kLArgumentRecordSize, unused bytes zero) with the
// arguments. False, with the reason in *problem, for more than 128 arguments
// or one longer than 4,095 bytes.
bool LEncodeArgumentRecord(const std::vector<std::string>& arguments, std::vector<unsigned char>* record,
                           std::string* problem);

// Reads the arguments of a complete record (kLArgumentRecordSize bytes).
// False, with the reason in *problem and no arguments, for a count outside
// 0..128 or an argument without its terminator.
bool LDecodeArgumentRecord(const unsigned char* record, std::vector<std::string>* arguments, std::string* problem);
