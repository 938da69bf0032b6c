/*
 * Copies the form text, without its terminating zero, into a byte buffer and posts it through
 * HttpsSend, whose result is returned unchanged. Without a URL for the path nothing is sent.
 */
#include "net/cloud/LDropboxRequests.h"

#include <cstring>

#include "foundation/memory/LByteBuffer.h"
#include "net/http/LHttpsRequests.h"

LTaskResult LDropboxPostForm(LWaitable& observer, const char* path, const LString& form, LString* reply) {
    const std::optional<std::string> url = LEndpointUrl(kEndpointDropboxApi, path);
    if (!url) return LTaskResult::Failed;
    LByteBuffer body;
    body.SetLength(form.length);
    if (form.length > 0) std::memcpy(body.data, form.c_str(), form.length);
    return HttpsSend(observer, "POST", url->c_str(), "", nullptr, nullptr, &body, reply,
                     "application/x-www-form-urlencoded", 1200000);
}
