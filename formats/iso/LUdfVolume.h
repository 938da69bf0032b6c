#pragma once
// Reading a UDF volume (ECMA-167 as the OSTA UDF profile records it) into
// the node tree.
//
// The anchor (sector 256, the last sector, or 256 sectors before it) leads
// to the volume descriptor sequence (the reserve copy when the main one is
// unusable); the logical volume descriptor names the file set, whose root
// folder is read with every folder below it. Partitions are read through
// type 1 maps; the logical block size must be 2048 bytes.
//
// Every descriptor is checked before it is used: its tag checksum, its CRC,
// its recorded location, and every length inside it (L_EA, L_AD, L_IU,
// L_FI) against the descriptor and its block. Files get their data as
// extents from short, long or embedded allocation descriptors, following
// continuation extents; unrecorded extents read as zeros. A file whose data
// is described in a way this reader does not support (extended allocation
// descriptors) or that runs outside its partition carries a data problem.
// Deleted file identifiers are not listed. A folder met twice and nesting
// deeper than LImageTreeLimits::kMaxDepth fail the read.

#include <cstddef>
#include <string>

class LImageFile;
class LImageNode;

// False with the reason (a phrase) in error; what was read stays attached.
bool LReadUdfVolume(const LImageFile& image, LImageNode& root, std::string& error);

// The descriptor CRC of ECMA-167 (CRC-CCITT: polynomial 0x1021, initial 0).
unsigned LUdfCrc(const unsigned char* data, std::size_t length);
