#pragma once
// The CRC of each entry, read from the archive's own headers: the tool's
// listing does not show it.
//
// An arj file is a chain of headers (0x60 0xEA, a 16-bit size, the basic
// header, its CRC32, extended headers), each local header followed by the
// entry's compressed data. The file is hostile input: every size is checked
// against the file, and a header whose CRC does not match ends the walk.

#include <cstdint>
#include <map>
#include <string>

// Fills crcs with the stored path and the CRC32 of the original data of each
// entry found. False when the file holds no arj main header.
bool LArjReadEntryCrcs(const char* path, std::map<std::string, std::uint32_t>& crcs);
