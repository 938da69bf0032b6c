/*
 * Turns a survey comment into a form body, posts it, and connects the survey pages to these
 * functions. SendCommentReport looks up the server before it builds anything, and the result of
 * HttpPostForm passes through unchanged until the service class reduces it to true for Done and
 * false for the rest.
 */
#include "services/LSurveyReport.h"

#include <optional>
#include <string>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpDownload.h"
#include "services/LProductQuery.h"
#include "services/LShareLinks.h"

void LBuildCommentReport(const char* comment, LString& form) {
    LString encoded;
    // Read as unsigned so that bytes above 127 do not turn negative; a null comment counts as
    // empty.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(comment ? comment : ""); *c; ++c)
        LUrlEncodeChar(&encoded, *c);
    LString usage;
    AppendUsageParams(usage);
    form.Format("software=Tessary&version=12.00&report=COMMENT&text=COMMENT-%s&language=en&platform=Mac%s",
                encoded.c_str(), usage.c_str());
}

LTaskResult SendCommentReport(LWaitable& observer, const char* comment) {
    const std::optional<std::string> url = LEndpointUrl(kEndpointReport, kLCommentReportPath, nullptr, "http");
    if (!url) return LTaskResult::Failed;
    LString form;
    LBuildCommentReport(comment, form);
    return HttpPostForm(observer, url->c_str(), form.c_str(), kLCommentReportTimeoutMs);
}

bool LSurveyHasHost() {
    LShortString host;
    return LEndpointTable::Get(kEndpointProductPages, host) || LEndpointTable::Get(kEndpointReport, host);
}

// The leading :: picks the free function; without it the method would call itself without end.
bool LProductSurveyServices::OpenLikeItPage() { return ::OpenLikeItPage(); }

bool LProductSurveyServices::SendCommentReport(const char* comment) {
    LWaitHandler wait;
    return ::SendCommentReport(wait, comment) == LTaskResult::Done;
}
