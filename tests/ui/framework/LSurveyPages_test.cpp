// The survey wizard's two pages in a real wizard: their buttons and titles,
// what each answer does, what is stored, and which comments are sent.
#include "ui/framework/LSurveyPages.h"

#include <QAbstractButton>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::FindButton;
using tessary::test::ScriptedModalResponder;
using tessary::test::TopModalWindow;
using tessary::test::WaitFor;

namespace {

class RecordingServices : public LSurveyServices {
public:
    bool OpenLikeItPage() override {
        ++likePages;
        return true;
    }
    bool SendCommentReport(const char* comment) override {
        comments.emplace_back(comment);
        return true;
    }
    int likePages = 0;
    std::vector<std::string> comments;
};

// The pages with the controls the start-up checks give them.
class QuestionPage : public LSurveyQuestionPage {
public:
    using LSurveyQuestionPage::LSurveyQuestionPage;
    void OnInitDialog() override {
        for (std::int32_t id = 111; id <= 115; ++id) LButtonCreatePush(this, id, "Answer", 0, -300, 96, 21);
    }
};

class CommentPage : public LSurveyCommentPage {
public:
    using LSurveyCommentPage::LSurveyCommentPage;
    void OnInitDialog() override {
        LTextInputCreate(this, kLSurveyCommentEdit, LTextInputFormat{}, 10, 10, 180);
        LTextStaticCreateForLayout(this, kLSurveyCommentLabel, "Tell us why", LTextStaticFormat{});
    }
};

class Survey : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SettingsDeleteValue(kSettingsCurrentUser, "Software", "ShowSurvey");
        wizard.AddPage(&question, "Do you like Tessary?", "", 200, 100, false);
        wizard.AddPage(&comment, "Tell us more", "", 200, 100, false);
    }
    static std::string ShowSurvey() {
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Software", "ShowSurvey", "", value);
        return value;
    }
    bool AtPage(int index) {
        return WaitFor([&] { return wizard.CurrentPage() != nullptr && wizard.CurrentIndex() == index; });
    }

    // The pages outlive the wizard, which holds them.
    RecordingServices services;
    QuestionPage question{&services};
    CommentPage comment{&services};
    LWizard wizard;
    ScriptedModalResponder responder;
};

}  // namespace

TEST_F(Survey, AskMeLaterFinishesAndKeepsAsking) {
    bool cancelShown = true, answersShown = false, nextOrBackShown = true, finishUsable = false;
    std::string finishTitle;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(AtPage(0));
        cancelShown = LControlIsShown(&window, kLCommandCancel);
        // "Ask Me Later" stands alone in Next's place.
        nextOrBackShown = LControlIsShown(&window, kLCommandOK) || LControlIsShown(&window, kLCommandBack);
        finishUsable = LControlIsShown(&window, kLCommandFinish) && LControlIsEnabled(&window, kLCommandFinish);
        answersShown = LControlIsShown(&question, 112) && LControlIsShown(&question, 115);
        if (FindButton(TopModalWindow(), "Ask Me Later")) finishTitle = "Ask Me Later";
        window.SendCommand(kLCommandFinish);
    });
    EXPECT_TRUE(wizard.Create(nullptr, "Survey"));
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(answersShown);
    EXPECT_FALSE(nextOrBackShown);
    EXPECT_TRUE(finishUsable);
    EXPECT_EQ(finishTitle, "Ask Me Later");
    EXPECT_EQ(ShowSurvey(), "1");
    EXPECT_TRUE(services.comments.empty());
}

TEST_F(Survey, LikingItOpensTheLikePageAndClosesWithoutAskingAgain) {
    responder.Then([&](LWindow&) {
        ASSERT_TRUE(AtPage(0));
        question.SendCommand(kLSurveyLikeIt);
    });
    EXPECT_FALSE(wizard.Create(nullptr, "Survey"));
    EXPECT_EQ(services.likePages, 1);
    EXPECT_FALSE(question.remind);
    EXPECT_EQ(ShowSurvey(), "");
}

TEST_F(Survey, LaterAndNoThanksCloseTheWizard) {
    for (std::int32_t answer : {kLSurveyLater, kLSurveyNoThanks}) {
        QuestionPage page(&services);
        LWizard again;
        again.AddPage(&page, "Do you like Tessary?", "", 200, 100, false);
        responder.Then([&](LWindow&) {
            ASSERT_TRUE(WaitFor([&] { return again.CurrentPage() != nullptr; }));
            page.SendCommand(answer);
        });
        EXPECT_FALSE(again.Create(nullptr, "Survey"));
        EXPECT_EQ(page.answeredLater, answer == kLSurveyLater);
    }
    EXPECT_EQ(services.likePages, 0);
}

TEST_F(Survey, OnlyCommentsOfElevenBytesOrMoreAreSentWhole) {
    std::string longComment;
    while (longComment.size() <= 400) longComment += "Très bien, merci — ";
    struct Case {
        const char* text;
        bool sent;
    } cases[] = {{"0123456789", false},
                 {"0123456789a", true},
                 {"Très bien!", true},  // 10 characters, 11 bytes
                 {longComment.c_str(), true}};
    for (const Case& c : cases) {
        QuestionPage first(&services);
        CommentPage second(&services);
        LWizard run;
        run.AddPage(&first, "Do you like Tessary?", "", 200, 100, false);
        run.AddPage(&second, "Tell us more", "", 200, 100, false);
        bool submitTitled = false, backEnabled = false, titlesWhole = false;
        responder.Then([&](LWindow& window) {
            ASSERT_TRUE(WaitFor([&] { return run.CurrentPage() != nullptr; }));
            first.SendCommand(kLSurveyComment);
            ASSERT_TRUE(WaitFor([&] { return run.CurrentIndex() == 1; }));
            QAbstractButton* submit = FindButton(TopModalWindow(), "Submit");
            QAbstractButton* decline = FindButton(TopModalWindow(), "I don't want to tell you");
            submitTitled = submit != nullptr && decline != nullptr;
            // Each button as wide as the toolkit needs to draw its title whole.
            titlesWhole = submitTitled && submit->width() >= submit->sizeHint().width() &&
                          decline->width() >= decline->sizeHint().width();
            backEnabled = LControlIsEnabled(&window, kLCommandBack);
            second.SetControlText(kLSurveyCommentEdit, c.text);
            window.SendCommand(kLCommandFinish);
        });
        services.comments.clear();
        EXPECT_TRUE(run.Create(nullptr, "Survey")) << c.text;
        EXPECT_TRUE(submitTitled);
        EXPECT_TRUE(titlesWhole);
        EXPECT_TRUE(backEnabled);
        EXPECT_EQ(services.comments, c.sent ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        EXPECT_FALSE(first.remind);
    }
}

TEST_F(Survey, AnAnswerBeforeThePageIsReadyMovesOnOnceShown) {
    question.OnCommand(kLSurveyComment, 0);
    EXPECT_TRUE(question.nextWhenShown);
    responder.Then([&](LWindow& window) {
        EXPECT_TRUE(AtPage(1));
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(wizard.Create(nullptr, "Survey"));
}
