#pragma once
// The usage-count table: one process-wide list of {key, count} entries, kept
// between runs in "TessaryCounts.txt" in the caches folder. An entry whose key
// is 0 ends the used part of the table. Nothing in the program raises the
// counts: the table is loaded when the main window is built, sampled by the
// usage parameter of the statistics query and saved at the end of each run.
// Main thread only.

#include <cstdint>
#include <vector>

struct LUsageCountEntry {
    std::uint32_t key = 0;  // the key in the low 16 bits
    std::uint32_t count = 0;
};

inline constexpr const char* kLUsageCountsFileName = "TessaryCounts.txt";
inline constexpr std::uint32_t kLUsageCountsMaxEntries = 256;

std::vector<LUsageCountEntry>& LUsageCountTable();

// Reads the file (a 32-bit entry count, then the entries of two 32-bit words
// each, in this machine's byte order) over the start of the table: at most
// 256 entries, the table grown to that many when it is shorter. A missing,
// empty or locked file leaves the table as it is.
void LoadUsageCounts();
// Writes the table to the file, created 0600 when missing, under an
// exclusive lock taken without waiting; nothing is written when the lock or
// the file cannot be had.
void SaveUsageCounts();
