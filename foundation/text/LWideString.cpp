/*
 * Leaves moving, growing and appending to the shared helpers of LArrayGrowth; the string owns data
 * and frees it with delete[], so it must come from new[].
 */
#include "foundation/text/LWideString.h"

#include "foundation/memory/LArrayGrowth.h"

LWideString::LWideString(LWideString&& other) noexcept { LArrayTakeOver(*this, other); }

LWideString& LWideString::operator=(LWideString&& other) noexcept {
    LArrayTakeOver(*this, other);
    return *this;
}

LWideString::~LWideString() { delete[] data; }

bool LWideString::Reserve(std::uint64_t n) {
    LStringReserve(*this, n);
    return true;
}

void LWideString::AppendChar(char16_t c) { LStringAppendUnit(*this, c); }
