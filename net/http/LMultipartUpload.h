#pragma once
// One file sent as a multipart/form-data POST over plain HTTP/1.0 (the crash
// report upload).

#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

// The boundary of the form and the length of its closing line
// ("\r\n--" boundary "--\r\n").
inline constexpr const char kLMultipartBoundary[] = "Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6";
inline constexpr std::uint64_t kLMultipartClosingLength = 35;

// The part header before the file's bytes.
void LBuildMultipartPartHeader(char* out, std::size_t size, const char* fileName, const char* contentType);

// Sends the file under the form field "file" with the file name and content
// type to the URL ("http://host[:port]/path"), reporting the fraction sent
// after every piece, and reads the reply's status line, whose code goes to
// status (0 when it could not be read). Done once a status line came
// (whatever its code), Cancelled when the waitable stopped it, Failed when
// the file cannot be read, the connection fails, the body would exceed
// 4,294,967,294 bytes or no status line came.
LTaskResult UploadFileMultipart(LWaitable& waitable, const char* url, const char* filePath, const char* fileName,
                                const char* contentType, int& status, std::int64_t timeoutMs);
