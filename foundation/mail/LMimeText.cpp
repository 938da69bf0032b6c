/*
 * Builds header words, attachment names and types, a part boundary and a date as independent text
 * functions. Header text and attachment names share one Q encoder that keeps within a byte limit.
 * EncodeMimeWordQ copies 7-bit text unchanged, line breaks included, so a caller has to ask
 * LMimeHeaderValueIsSafe separately. The only shared state is the atomic fixed time that LMimeNow
 * reads.
 */
#include "foundation/mail/LMimeText.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

std::atomic<std::time_t> gFixedTime {0};

bool NeedsEscape(unsigned char byte) {
    return byte <= 32 || byte >= 127 || byte == '?' || byte == '_' || byte == '=' || byte == '"' || byte == '\\';
}

// The encoded word of any text, at most limit bytes, always closed.
std::string QEncodedWord(const std::string& text, std::size_t limit) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string closing = "?=";
    std::string word = "=?utf-8?q?";
    // The frame alone takes 12 bytes, so a smaller limit gives an empty string.
    if (word.size() + closing.size() > limit) return std::string();
    for (unsigned char byte : text) {
        std::string piece = NeedsEscape(byte) ? std::string {'=', kHex[byte >> 4], kHex[byte & 15]}
                                              : std::string(1, static_cast<char>(byte));
        // Room for the closing is counted before a piece is added, so an escape such as =C3 goes
        // in whole or not at all.
        if (word.size() + piece.size() + closing.size() > limit) break;
        word += piece;
    }
    return word + closing;
}

}  // namespace

bool LMimeHeaderValueIsSafe(const std::string& value) {
    // The length 3 is needed: without it the view would end before the zero byte and not search
    // for it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

void EncodeMimeWordQ(char* out, const char* text, std::size_t outSize) {
    if (outSize == 0) return;
    std::string source = text ? text : "";
    bool plain = true;
    for (unsigned char byte : source) plain = plain && byte < 128;
    std::string encoded = plain ? source.substr(0, outSize - 1) : QEncodedWord(source, outSize - 1);
    std::memcpy(out, encoded.data(), encoded.size());
    out[encoded.size()] = 0;
}

std::string LMimeAttachmentName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 258) {
        // name[cut] is the first byte dropped: for a two-byte character at 257 and 258, cut steps
        // back to 257 and the whole character goes.
        std::size_t cut = 258;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    bool plain = true;
    for (unsigned char byte : name) plain = plain && byte >= 32 && byte < 127 && byte != '"' && byte != '\\';
    return plain ? name : QEncodedWord(name, 779);
}

const char* LMimeAttachmentType(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        const char* extension = name.c_str() + dot;
        if (strcasecmp(extension, ".wav") == 0) return "audio/wav";
        if (strcasecmp(extension, ".mp3") == 0) return "audio/mpeg";
    }
    return "application/octet-stream";
}

std::string LMimeBoundary(const std::string& body) {
    std::string boundary;
    for (int number = 0; number < 100; ++number) {
        // The search also matches longer numbers: a body holding the text with 12 rules out 1 as
        // well.
        boundary = "gc0p4Jq0M2Yt08jU534c" + std::to_string(number);
        if (body.find(boundary) == std::string::npos) break;
    }
    return boundary;
}

std::string LMimeDate(std::time_t when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local {};
    localtime_r(&when, &local);
    long offset = local.tm_gmtoff;
    // The sign is taken before the offset is made positive: -12600 seconds prints as -0330.
    char sign = offset >= 0 ? '+' : '-';
    if (offset < 0) offset = -offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %.2d %s %d %.2d:%.2d:%.2d %c%.2ld%.2ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, sign, offset / 3600, (offset % 3600) / 60);
    return text;
}

std::time_t LMimeNow() {
    // Read once, so a change from another thread between test and return cannot make this answer
    // 0.
    std::time_t fixed = gFixedTime;
    return fixed != 0 ? fixed : std::time(nullptr);
}

void LSetMimeClockForTesting(std::time_t fixed) { gFixedTime = fixed; }
