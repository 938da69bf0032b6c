#pragma once
// The two pages of the survey wizard that asks whether the user likes the
// program. The first asks the question (answer controls 111 to 115); the
// second asks for a comment (edit control 202 with its label 203). The
// "like it" page and the comment report are product services, handed in by
// whoever builds the pages.

#include <cstdint>

#include "ui/framework/LWizard.h"

// What the survey asks of the product services.
class LSurveyServices {
public:
    virtual ~LSurveyServices() = default;
    virtual bool OpenLikeItPage() = 0;
    virtual bool SendCommentReport(const char* comment) = 0;
};

// Answer controls of the question page.
inline constexpr std::int32_t kLSurveyLikeIt = 112;
inline constexpr std::int32_t kLSurveyComment = 113;
inline constexpr std::int32_t kLSurveyLater = 114;
inline constexpr std::int32_t kLSurveyNoThanks = 115;
inline constexpr std::int32_t kLSurveyCommentEdit = 202;
inline constexpr std::int32_t kLSurveyCommentLabel = 203;
// Shorter comments are not sent.
inline constexpr std::size_t kLSurveyMinimumComment = 11;

class LSurveyQuestionPage : public LWizardPage {
public:
    explicit LSurveyQuestionPage(LSurveyServices* services) : services_(services) {}

    void OnSetActive() override;
    void OnKillActive() override;
    // Keeps asking later ("Software"/"ShowSurvey" = "1") while remind is set.
    bool OnOK() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;

    bool remind = true;
    bool answeredLater = false;

private:
    void CloseWizard();

    LSurveyServices* services_;
};

class LSurveyCommentPage : public LWizardPage {
public:
    explicit LSurveyCommentPage(LSurveyServices* services) : services_(services) {}

    void OnSetActive() override;
    void OnKillActive() override;
    // Sends the comment when it has at least 11 bytes.
    bool OnOK() override;

private:
    LSurveyServices* services_;
};
