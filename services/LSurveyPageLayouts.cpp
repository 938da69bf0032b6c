/*
 * Fills the survey's question and comment pages with controls, stacked from the top down. Both
 * layout functions take their width and gap from Metrics, which converts points and dialog units
 * into pixels at the view's backing scale. The page needs its view before either one runs; without
 * it they do nothing.
 */
#include "services/LSurveyPageLayouts.h"

#include <cstring>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "ui/framework/LPixelRounding.h"
#include "ui/framework/LSurveyPages.h"
#include "ui/framework/LWindow.h"

namespace {

constexpr const char* kQuestion = "We'd love to hear about your experience. Help us to improve our products by "
                                  "selecting one of the answers below.";
constexpr const char* kCommentNote =
    "This is entirely optional but we appreciate all information that helps us to improve our products.";

struct PageMetrics {
    double scale;
    std::int32_t width;  // pixels
    std::int32_t gap;
};

// The width is 520 points less 1.25 horizontal dialog units on each side: at scale 2 with a
// dialogUnitX of 16 that is 1040 - 2 * 20 = 1000 pixels.
PageMetrics Metrics(LWindow* page) {
    const double s = LViewGetBackingScale(page->view);
    return {s, LRoundToPixels(520 * s) - 2 * LRoundToPixels(1.25 * page->dialogUnitX),
            LRoundToPixels(0.59 * page->dialogUnitY)};
}

}  // namespace

void LayoutSurveyQuestionPage(LWindow* page) {
    if (page == nullptr || page->view == nullptr) return;
    const PageMetrics m = Metrics(page);
    const std::int32_t answerHeight = LRoundToPixels(50 * m.scale);
    page->AddStaticText(111, kQuestion);
    // The height depends on how the text wraps at this width, so it is measured before the control
    // is placed; the answers start below it.
    const std::int32_t textHeight = page->MeasureTextHeight(111, kQuestion, m.width);
    page->PlaceControl(111, 0, 0, m.width, textHeight);

    char asked[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "ShowSurveyNow", "", asked);
    const bool surveyAsked = asked[0] != '\0' && std::strcmp(asked, "0") != 0;
    // Deleted only after the read above. The setting therefore changes the third answer once, and
    // a later layout finds it gone.
    SettingsDeleteValueAndEncrypted("Software", "ShowSurveyNow");

    struct Answer {
        std::int32_t id;
        const char* text;
    };
    const Answer answers[] = {
        {kLSurveyLikeIt, "Yes, I liked Tessary."},
        {kLSurveyComment, "No, I did not like it or had problems."},
        surveyAsked ? Answer{kLSurveyNoThanks, "Ask me next time."}
                    : Answer{kLSurveyLater, "I don't remember (run it for me again now)."},
    };
    // With a text height of 40, a gap of 10 and answers 100 high, the buttons stand at 50, 160 and
    // 270.
    std::int32_t y = textHeight + m.gap;
    for (const Answer& answer : answers) {
        LCommandLinkButtonCreate(page, answer.id, answer.text, "");
        page->PlaceControl(answer.id, 0, y, m.width, answerHeight);
        y += m.gap + answerHeight;
    }
}

void LayoutSurveyCommentPage(LWindow* page) {
    if (page == nullptr || page->view == nullptr) return;
    const PageMetrics m = Metrics(page);
    LEditFlags flags;
    flags.resizable = true;
    flags.border = true;
    flags.verticalScroller = true;
    flags.linkDetection = true;
    flags.alignment = 0;
    // The edit view takes its size in points, so the pixel width is divided by the scale. The note
    // is placed in pixels, so the same 160 is multiplied by it below (320 at scale 2).
    LEditViewCreate(page, kLSurveyCommentEdit, flags, 0, 0, m.width / m.scale, 160);
    const std::int32_t editHeight = LRoundToPixels(160 * m.scale);
    page->AddStaticText(kLSurveyCommentLabel, kCommentNote);
    page->PlaceControl(kLSurveyCommentLabel, 0, editHeight + m.gap, m.width,
                       page->MeasureTextHeight(kLSurveyCommentLabel, kCommentNote, m.width));
}
