#pragma once
// What the survey asks of the product services: the "like it" page opened in
// the browser, and the user's comment sent to the maker's web site (an HTTPS
// POST to the endpoint table's web host, the text form-encoded).

#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "ui/framework/LSurveyPages.h"

inline constexpr const char* kLCommentReportPath = "/tessary/survey/comment";
inline constexpr std::int64_t kLCommentReportTimeoutMs = 20000;

// Sends the comment; failed when the web host is not configured.
LTaskResult SendCommentReport(LWaitable& observer, const char* comment);

// The survey pages' services over the links and the report above.
class LProductSurveyServices final : public LSurveyServices {
public:
    bool OpenLikeItPage() override;
    bool SendCommentReport(const char* comment) override;
};
