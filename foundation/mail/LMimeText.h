#pragma once
// The pieces of a MIME message that every e-mail writer shares: header
// values that may not break lines, encoded words, attachment names and
// types, the part boundary and the date.

#include <cstddef>
#include <ctime>
#include <string>

// True when the value holds no carriage return, line feed or zero byte: a
// header value with one would start a header (or a body) of its own, or be
// cut where the zero byte is.
bool LMimeHeaderValueIsSafe(const std::string& value);

// RFC 2047 "Q" encoding of a header word into out (outSize bytes, terminated).
// A text of 7-bit bytes only is copied unchanged; otherwise "=?utf-8?q?", each
// byte from 33 to 126 other than '?', '_', '=', '"' and '\' as it is, every
// other byte (a blank too) as '=' and two upper-case hexadecimal digits, and
// "?=". When the room runs out, whole bytes are dropped from the end and the
// word is still closed.
void EncodeMimeWordQ(char* out, const char* text, std::size_t outSize);

// The file name of an attachment path for its part header: the text after
// the last '/' or '\' (at most 258 bytes, not cut inside a character),
// Q-encoded when it is not plain printable ASCII or holds '"' or '\', so it
// always fits inside a quoted header parameter.
std::string LMimeAttachmentName(const std::string& path);

// "audio/wav" for ".wav", "audio/mpeg" for ".mp3" (any case), else
// "application/octet-stream".
const char* LMimeAttachmentType(const std::string& name);

// "gc0p4Jq0M2Yt08jU534c" followed by the first number from 0 whose boundary
// does not occur in the body; after 100 tries the last one is used.
std::string LMimeBoundary(const std::string& body);

// The message date: "Sun, 05 Jan 2025 14:03:09 +0100" in local time.
std::string LMimeDate(std::time_t when);
// The time messages are dated with: now, or the time a test fixed (0: now again).
std::time_t LMimeNow();
void LSetMimeClockForTesting(std::time_t fixed);
