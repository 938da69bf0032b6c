#pragma once
// Downloading a URL into a file over plain HTTP/1.0 or over TLS, following at
// most one redirect, and posting URL-encoded forms. Every operation answers
// an LTaskResult (done, cancelled or failed).
//
// The file is written beside its target and renamed over it only when the
// whole body arrived, so a failed, refused, redirected or cancelled download
// never leaves a partial file and never harms a file already there. A
// redirect from TLS to plain HTTP is refused: what was asked for securely is
// never fetched in the clear.

#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LNetConnection.h"

// Connects (the URL's host, default port 80, 60,000 ms) and runs
// HttpGetToFile; the socket is closed afterwards.
LTaskResult HttpGetFile(LWaitable& observer, const char* url, const char* filePath, bool followRedirect);
// The same over TLS (default port 443) with HttpsGetToFileTls.
LTaskResult HttpsGetFileTls(LWaitable& observer, const char* url, const char* filePath, bool followRedirect);

// Sends the GET for url on the connected socket and stores a 2xx reply's body
// in the file. With followRedirect, a 3xx reply's Location (resolved against
// url) is fetched, over TLS when it is https, without following further.
LTaskResult HttpGetToFile(LWaitable& observer, int& socket, const char* url, const char* filePath, bool followRedirect);
LTaskResult HttpsGetToFileTls(LWaitable& observer, LNetConnection& connection, const char* url, const char* filePath,
                              bool followRedirect);

// Connects within the time-out and sends a POST of the form text
// (application/x-www-form-urlencoded); the reply is not read.
LTaskResult HttpPostForm(LWaitable& observer, const char* url, const char* formText, std::int64_t timeoutMs);
