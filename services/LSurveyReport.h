#pragma once
// What the survey asks of the product services: the "like it" page opened in
// the browser, and the user's comment posted as a form to the maker's report
// server ("/cgi-bin/report.exe" over plain HTTP). Nothing is sent when the
// report server is not configured.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "ui/framework/LSurveyPages.h"

inline constexpr const char* kLCommentReportPath = "/cgi-bin/report.exe";
inline constexpr std::int64_t kLCommentReportTimeoutMs = 23194;

// The form: "software=Tessary&version=12.00&report=COMMENT&text=COMMENT-" and
// the comment percent-encoded, "&language=en&platform=Mac" and the usage
// parameters.
void LBuildCommentReport(const char* comment, LString& form);
// Sends the comment; failed when the report server is not configured.
LTaskResult SendCommentReport(LWaitable& observer, const char* comment);
// Whether the survey has anywhere to go: the like-it page's host
// ("product-pages") or the report server ("report") is configured. Without
// either the survey is neither scheduled nor asked.
bool LSurveyHasHost();

// The survey pages' services over the links and the report above.
class LProductSurveyServices final : public LSurveyServices {
public:
    bool OpenLikeItPage() override;
    bool SendCommentReport(const char* comment) override;
};
