#pragma once
// The 512-byte header block of a tar archive and its number fields.
//
// Fields used (offset, size): name 0/100, mode 100/8, owner id 108/8, group
// id 116/8, size 124/12, modification time 136/12, checksum 148/8, type flag
// 156/1, link name 157/100, magic 257/6, prefix 345/155. Texts run up to
// their first zero byte or the end of the field (a name of exactly 100
// bytes has no terminator). Number fields are octal text, or base-256 (the
// first byte's top bit set) for values octal cannot hold (sizes of 8 GiB and
// more, times before 1970).

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kTarBlockSize = 512;

// Every character '0' to '7' of the field, taken in order, as an octal
// number (spaces, zero bytes and any other characters are skipped); no digit
// gives 0. Digits beyond 64 bits are dropped from the top.
std::uint64_t ParseTarOctal(const char* field, std::size_t size);

// A number field: base-256 when the first byte has its top bit set (0x80
// positive, 0xFF negative, two's complement), else octal as above. False
// when the value does not fit 63 bits.
bool ParseTarNumber(const unsigned char* field, std::size_t size, std::int64_t& value);

enum class LTarBlockKind {
    Zero,     // every byte zero: part of the archive's end
    Header,   // a header whose checksum matches
    Damaged,  // anything else
};

// Tells a header from the end marker and from damage: the checksum field
// must equal the sum of the block's bytes with the checksum field counted as
// spaces (unsigned, or signed as some old writers summed).
LTarBlockKind ClassifyTarBlock(const unsigned char* block);

// What a header block says, before extended headers are applied.
struct LTarHeaderFields {
    std::string name;      // the prefix joined with the name (POSIX ustar), else the name field
    std::string linkName;
    std::uint32_t mode = 0;
    std::uint32_t ownerId = 0;
    std::uint32_t groupId = 0;
    std::uint32_t checksum = 0;
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;
    char typeFlag = 0;
    bool numbersValid = true;  // false when a number field cannot be read (size, time out of range)
};

// Reads the fields of a block that ClassifyTarBlock took for a header. The
// prefix is joined only in the POSIX layout (magic "ustar" followed by a zero
// byte); the older GNU layout keeps other data there.
void ParseTarHeader(const unsigned char* block, LTarHeaderFields& fields);
