#include "services/LSurveyReport.h"

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpsRequests.h"
#include "services/LShareLinks.h"

LTaskResult SendCommentReport(LWaitable& observer, const char* comment) {
    LShortString host;
    if (!LEndpointTable::Get(kEndpointWeb, host)) return LTaskResult::Failed;
    LString url = "https://";
    url.Append(host.c_str());
    url.Append(kLCommentReportPath);
    LString body = "comment=";
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(comment ? comment : ""); *c; ++c)
        LUrlEncodeChar(&body, *c);
    LString response;
    return HttpsPostText(observer, url.c_str(), body.c_str(), &response, kLCommentReportTimeoutMs,
                         "application/x-www-form-urlencoded", nullptr);
}

bool LProductSurveyServices::OpenLikeItPage() { return ::OpenLikeItPage(); }

bool LProductSurveyServices::SendCommentReport(const char* comment) {
    LWaitHandler wait;
    return ::SendCommentReport(wait, comment) == LTaskResult::Done;
}
