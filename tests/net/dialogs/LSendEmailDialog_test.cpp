/*
 * Runs the email form as a modal dialog and checks what it accepts, sends, remembers and paints. A
 * test queues a callback with responder.Then before it opens the form, because the call that opens
 * it returns only after the form has closed. The callback works on the open form: it fills fields
 * through SendItemMessage, presses buttons with SendCommand and copies what it sees into locals
 * that are checked afterwards. Message boxes take their answers from the queue in answerer, and
 * mail sent by SMTP ends in the fixture's server. Settings are the state shared between form and
 * test, among them the recipient history in the EmailRecipients section.
 */
#include "net/dialogs/LSendEmailDialog.h"

#include <QScreen>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "net/LNetServices.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/qt/LQtViews.h"
#include "ui/drawn/LDrawPanelWindow.h"
#include "net/dialogs/EmailArchiveDlg.h"
#include "tests/net/dialogs/EmailDialogTestKit.h"
#include "tests/support/FakeXdgEmail.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/net/FakeSmtpServer.h"
#include "tests/support/qt/LookTestKit.h"
#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawList.h"
#include "ui/drawn/LDrawTextField.h"
#include "ui/drawn/LDrawMessage.h"

namespace {

using namespace tessary::test;

// Fixture that points the form's settings at its own SMTP server and provides a file to attach.
// GoogleTest constructs the members before it calls SetUp, so the server can already tell its host
// and port when they are written to the settings.
class SendEmailForm : public EmailDialogTest {
protected:
    void SetUp() override {
        EmailDialogTest::SetUp();
        LInstallNetServices();
        // This choice of values makes the form send by SMTP. DefaultMethodComposesInTheMailProgram
        // deletes the whole section and gets the mail program instead. The map goes through its
        // keys in alphabetical order, which does no harm as the values are independent of each
        // other.
        for (const auto& [name, value] : std::map<std::string, std::string>{{"SetViewed", "1"},
                                                                            {"UseAppleMail", "0"},
                                                                            {"UseSMTPHost", "1"},
                                                                            {"SendDirect", "0"},
                                                                            {"ReplyToEmail", "me@example.org"}}) {
            SettingsWriteStringCurrentUser(kEmailSettingsSection, name.c_str(), value.c_str());
        }
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", server.HostPort().c_str());
        // Two bytes are enough, since the tests look at the name and path of the attachment and
        // not at its content. If an ASSERT fails here, GoogleTest skips the test body.
        ASSERT_TRUE(WriteFile(folder / "Photos.zip", "PK"));
    }
    void TearDown() override {
        // The senders are set through free functions and are not members, so they would outlast
        // the fixture. Both go back to null before the base class tears down.
        LSetSmtpMailSender(nullptr);
        LSetMailApplicationSender(nullptr);
        EmailDialogTest::TearDown();
    }
    // The form is a local of the test body, so these members are there before it and are destroyed
    // after it.
    FakeSmtpServer server;
    ScopedTempDir folder;
    // Answers are queued in the order in which the boxes will come up, and boxes() then tells what
    // each box said, in the same order.
    ScriptedAnswerer answerer;
};

// Lets the form fill a buffer of kLShortStringSize characters. It starts zeroed, so a message that
// writes nothing gives an empty string. This suits the short fields; the body is read with
// kLDrawGetLongText into an LString.
std::string FieldText(LSendEmailDialog& form, std::int32_t id) {
    char text[kLShortStringSize] = {};
    form.SendItemMessage(id, kLDrawGetText, text);
    return text;
}

// The body and the footer take an LString through kLDrawSetLongText, the other fields a plain
// character pointer through kLDrawSetText. The id therefore decides the message and the kind of
// argument together, and a new long field has to be added to this condition.
void SetField(LSendEmailDialog& form, std::int32_t id, const char* text) {
    if (id == kSendEmailBody || id == kSendEmailFooter) {
        LString value(text);
        form.SendItemMessage(id, kLDrawSetLongText, &value);
    } else {
        form.SendItemMessage(id, kLDrawSetText, text);
    }
}

// What the form shows in its message tip: visible, as large as its text,
// starting inside the field it concerns.
struct ShownTip {
    bool visible = false;
    std::string text;
    LDrawRect rect{};
};
// Finds the tip by the index that the form keeps. If nothing is there, or the element is not a
// tooltip, the cast gives null and the defaults come back: not visible, no text, an empty
// rectangle. A missing tip thus fails the caller's checks and does not crash the test.
ShownTip TipOf(LSendEmailDialog& form) {
    ShownTip shown;
    if (auto* tip = dynamic_cast<LDrawTooltip*>(form.Lookup(form.messageTipIndex))) {
        shown.visible = tip->visible != 0;
        shown.text = tip->text.c_str();
        shown.rect = tip->rect;
    }
    return shown;
}

// The steps build on each other. Each one changes a single field and presses OK while the other
// fields keep their text, so the complaint moves from the address to the subject and then to the
// body. After the last step the callback enters good text and presses OK once more, which sends
// the mail and closes the form.
TEST_F(SendEmailForm, ValidationInOrderThenSendAndHistory) {
    LSendEmailDialog form;
    // A step changes field and expects the tip in messageField. The two differ when the changed
    // field has become good and another one is now at fault. A null message marks the line break
    // complaint, of which only a part is compared.
    struct Step {
        std::int32_t field;
        const char* text;
        std::int32_t messageField;
        const char* message;
    };
    // The order of the rows is part of the test. Two addresses split by a comma pass the address
    // check, so the tip moves on to the subject. The subject with a line break still gives "Body
    // is empty.", because the body is blank at that point; only when the last row fills the body
    // is the line break reported. The emptiness checks thus come before the line break check.
    const Step steps[] = {
        {kSendEmailTo, "", kSendEmailTo, "Please enter a valid email address."},
        {kSendEmailTo, "not an address", kSendEmailTo, "Please enter a valid email address."},
        {kSendEmailTo, "a@example.org b@example.org", kSendEmailTo, "Please enter a valid email address."},
        {kSendEmailTo, "a@example.org,", kSendEmailTo, "Please enter a valid email address."},
        {kSendEmailTo, "a@example.org, b@example.org", kSendEmailSubject, "Subject is empty."},
        {kSendEmailSubject, "   ", kSendEmailSubject, "Subject is empty."},
        {kSendEmailSubject, " Photos ", kSendEmailBody, "Body is empty."},
        {kSendEmailBody, "   ", kSendEmailBody, "Body is empty."},
        {kSendEmailSubject, "Photos\nBcc: all@example.org", kSendEmailBody, "Body is empty."},
        {kSendEmailBody, "Hi", kSendEmailSubject, nullptr},
    };
    std::vector<std::string> problems;
    QImage before, after;
    responder.Then([&](LWindow& window) {
        // The body gets text and is emptied again, so the empty string has to replace the old text
        // completely. Anything left over would break the rows that expect "Body is empty."
        SetField(form, kSendEmailBody, "  Hi,\n\nthe photos.  ");
        SetField(form, kSendEmailBody, "");
        RunPendingEvents();
        // Taken before the first OK, while no tip has been asked for, to be compared with the
        // picture of a shown tip.
        before = Screenshot(window, "send-email-form-clean.png");
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            SetField(form, step.field, step.text);
            // A rejected OK must leave the window open, since the next step types into the same
            // form.
            window.SendCommand(kLCommandOK);
            EXPECT_TRUE(window.IsAlive());
            const ShownTip tip = TipOf(form);
            const LDrawRect field = form.FindChild(step.messageField)->rect;
            EXPECT_TRUE(tip.visible);
            if (step.message) {
                EXPECT_EQ(tip.text, step.message);
            } else {
                EXPECT_NE(tip.text.find("\"Subject\" contains a line break"), std::string::npos) << tip.text;
            }
            // These are lower bounds that an empty or collapsed tip fails. The exact size is left
            // open.
            EXPECT_GT(tip.rect.right - tip.rect.left, 40);
            EXPECT_GT(tip.rect.bottom - tip.rect.top, 8);
            // Only the top left corner of the tip has to lie in the field. The tip may reach
            // beyond the field's right and bottom edges.
            EXPECT_TRUE(tip.rect.left >= field.left && tip.rect.left < field.right && tip.rect.top >= field.top &&
                        tip.rect.top < field.bottom)
                << "the tip at " << tip.rect.left << "," << tip.rect.top;
            // Everything typed stays.
            EXPECT_EQ(FieldText(form, kSendEmailTo), step.field == kSendEmailTo ? step.text : "a@example.org, b@example.org");
            // Comparing addresses picks out the second row, "not an address". It works because the
            // loop binds its elements by reference; with a copy the address would not match.
            if (&step == &steps[1]) {
                RunPendingEvents();
                after = Screenshot(window, "send-email-form-message.png");
            }
        }
        // The outer spaces are there on purpose. The mail must carry "Subject: Photos" directly
        // followed by its line end, which holds only if both spaces were trimmed.
        SetField(form, kSendEmailSubject, " Photos ");
        SetField(form, kSendEmailBody, "  Hi,\n\nthe photos.  ");
        window.SendCommand(kLCommandOK);
    });
    answerer.AnswerBox(1);  // "Email sent successfully."
    // After the first argument come the footer, the subject, the path of the attachment and the
    // body. Subject and body are empty here, as the callback types them.
    EXPECT_TRUE(form.DoModal(nullptr, "Sent with Tessary.", "", (folder / "Photos.zip").c_str(), "", true));
    // The message is drawn: the picture of the Send To row changed.
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // Only the top quarter is compared, so a change further down the form does not count.
    EXPECT_NE(before.copy(0, 0, before.width(), before.height() / 4), after.copy(0, 0, after.width(), after.height() / 4));
    ASSERT_EQ(server.Messages().size(), 1u);
    const std::string message = server.Messages()[0];
    EXPECT_NE(message.find("Subject: Photos\r\n"), std::string::npos);
    // The line feeds typed into the body arrive as CR LF, and its trailing spaces are gone. Three
    // CR LF pairs stand between body and footer: the first ends the last line of the body, the
    // other two make two blank lines.
    EXPECT_NE(message.find("Hi,\r\n\r\nthe photos.\r\n\r\n\r\nSent with Tessary."), std::string::npos);
    EXPECT_NE(message.find("filename=\"Photos.zip\""), std::string::npos);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "Email sent successfully.");
    EXPECT_EQ(answerer.boxes()[0].headline, "Email Sent");
    // The To line is kept as one item, with both addresses in it, and not as one item for each
    // address.
    EXPECT_EQ(SectionValues("EmailRecipients"),
              (std::map<std::string, std::string>{{"Count", "1"}, {"Item 1", "a@example.org, b@example.org"}}));

    // The history: loaded at build; the same text adds nothing, another case
    // of the same address adds an item.
    LSendEmailDialog again;
    responder.Then([&](LWindow& window) {
        again.AddRecipient("a@example.org, b@example.org");
        again.AddRecipient("A@example.org, b@example.org");
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(again.DoModal(nullptr, "", "", "", "", true));
    // The vector belongs to the form object and can still be read after the window has closed. The
    // loaded item comes first and the added one after it.
    EXPECT_EQ(again.recipientHistory,
              (std::vector<std::string>{"a@example.org, b@example.org", "A@example.org, b@example.org"}));
}

// The address passes the form's own checks and is refused by the server, so the failure comes in
// the middle of sending. The form then stays open with the user's text, and the callback has to
// press Cancel itself for DoModal to return false.
TEST_F(SendEmailForm, AFailedSendKeepsTheFormAndTheHistory) {
    server.SetReply("RCPT TO:", "550 No such user");
    LSendEmailDialog form;
    bool open = false;
    responder.Then([&](LWindow& window) {
        SetField(form, kSendEmailTo, "nobody@example.org");
        SetField(form, kSendEmailSubject, "Hi");
        SetField(form, kSendEmailBody, "Body");
        window.SendCommand(kLCommandOK);
        // Read between OK and Cancel, because after Cancel the window would be closed in either
        // case.
        open = window.IsAlive();
        window.SendCommand(kLCommandCancel);
    });
    answerer.AnswerBox(1);  // the server's refusal, from the progress dialog
    answerer.AnswerBox(1);  // "Unable to send ..."
    EXPECT_FALSE(form.DoModal(nullptr, "", "", "", "", true));
    EXPECT_TRUE(open);
    // The count is checked with ASSERT, since the lines below read the second box, which would not
    // exist in a shorter list.
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[1].text,
              "Unable to send the email, please check your settings and the address you are sending to.");
    EXPECT_EQ(answerer.boxes()[1].alertStyle, kLAlertStyleCritical);
    EXPECT_TRUE(SectionValues("EmailRecipients").empty());
}

// Keys as in any dialog: Tab goes from field to field (the body as well) and
// Shift+Tab back, keys typed after it land in the field reached; Escape is
// Cancel.
TEST_F(SendEmailForm, TabMovesAmongTheFieldsAndEscapeCancels) {
    // Counts the calls and passes them on to the base class, so the form still closes as it
    // normally does.
    struct CountingForm : LSendEmailDialog {
        bool OnCancel() override {
            ++cancels;
            return LSendEmailDialog::OnCancel();
        }
        int cancels = 0;
    } form;
    std::vector<std::int32_t> reached;
    LString body;
    int cancelsOnEscape = -1;
    responder.Then([&](LWindow& window) {
        // The keys go to the panel's own view, as they do from the keyboard.
        QWidget* keys = LQtWidget(LFindControlView(window.view, kLDrawPanelControlId));
        // The failure is added without leaving at once, so that Cancel can still close the window
        // and let DoModal end.
        if (!keys) {
            ADD_FAILURE() << "no panel view";
            window.SendCommand(kLCommandCancel);
            return;
        }
        // Tells which of the listed fields has the focus by comparing handles, or -1 if none of
        // them has it. The attachment and OK are listed although the test should not reach them,
        // so that a wrong stop is reported by its id.
        auto focused = [&] {
            for (std::int32_t id : std::vector<std::int32_t>{kSendEmailTo, kSendEmailSubject, kSendEmailBody,
                                                             kSendEmailFooter, kSendEmailAttachment, kLCommandOK}) {
                LDrawElement* field = form.FindChild(id);
                if (field && field->handle == form.focusHandle) return id;
            }
            return std::int32_t(-1);
        };
        // One reading before the first Tab and one after each of three Tabs give four entries,
        // ending at the footer. Shift+Tab adds the fifth, back at the body.
        reached.push_back(focused());
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(keys, Qt::Key_Tab);
            reached.push_back(focused());
        }
        QTest::keyClick(keys, Qt::Key_Tab, Qt::ShiftModifier);
        reached.push_back(focused());
        // The body holds "Body", and the test expects "qBody" in it. The caret must therefore
        // stand at the start with nothing selected, or the letter would land elsewhere or replace
        // the text.
        QTest::keyClicks(keys, "q");
        form.SendItemMessage(kSendEmailBody, kLDrawGetLongText, &body);
        QTest::keyClick(keys, Qt::Key_Escape);
        // Copied before the fallback below, whose Cancel could raise the count as well.
        cancelsOnEscape = form.cancels;
        // If Escape did not close the window, this does, so the test fails by its checks and does
        // not hang in DoModal.
        if (window.IsAlive()) window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(form.DoModal(nullptr, "", "Subject", "", "Body", true));
    EXPECT_EQ(reached, (std::vector<std::int32_t>{kSendEmailTo, kSendEmailSubject, kSendEmailBody, kSendEmailFooter,
                                                  kSendEmailBody}));
    EXPECT_NE(std::string(body.c_str()).find("qBody"), std::string::npos) << "typed after Shift+Tab: " << body.c_str();
    EXPECT_EQ(cancelsOnEscape, 1) << "Escape is the Cancel button";
}

// With the default method the form hands the message to the mail program
// through xdg-email and says that it is waiting there, not sent.
TEST_F(SendEmailForm, DefaultMethodComposesInTheMailProgram) {
    // Dropping the section removes the fixture's SMTP choice. SetViewed is then put back alone,
    // which leaves the sending method at its default.
    SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection);
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "SetViewed", "1");
    FakeXdgEmail tool;
    LSendEmailDialog form;
    responder.Then([&](LWindow& window) {
        SetField(form, kSendEmailTo, "you@example.org");
        // The address is the one thing left to type, as subject and body come in through DoModal.
        window.SendCommand(kLCommandOK);
    });
    answerer.AnswerBox(1);
    EXPECT_TRUE(form.DoModal(nullptr, "", "Photos", (folder / "Photos.zip").c_str(), "See attached.", true));
    // The recorded arguments stand one to a line, with the address last, after the options.
    EXPECT_EQ(tool.Arguments(), "--subject\nPhotos\n--body\nSee attached.\n--attach\n" + (folder / "Photos.zip") +
                                    "\nyou@example.org\n");
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Email Ready");
    // The SMTP server must have received nothing, which shows that the message took the mail
    // program's route alone.
    EXPECT_TRUE(server.Messages().empty());
}

// The archive's form: default subject and body, and the subject used is kept.
TEST_F(SendEmailForm, ArchiveFormFillsAndKeepsTheSubject) {
    LEmailArchive archive;
    archive.path = folder / "Photos.zip";
    archive.extension = ".zip";
    // SendArchiveByEmail makes the form itself, so the test can reach it only through the window
    // given to the callback. What the form shows is copied into these locals.
    std::string subject, body, attachment;
    QImage image;
    responder.Then([&](LWindow& window) {
        // The drawn form is the window's panel.
        auto* form = dynamic_cast<LDrawPanelHostDialog*>(&window)->panel;
        // The buffer serves two reads, so the subject is copied out before the attachment
        // overwrites it.
        char text[kLShortStringSize] = {};
        form->SendItemMessage(kSendEmailSubject, kLDrawGetText, text);
        subject = text;
        form->SendItemMessage(kSendEmailAttachment, kLDrawGetText, text);
        attachment = text;
        LString long_;
        form->SendItemMessage(kSendEmailBody, kLDrawGetLongText, &long_);
        body = long_.c_str();
        form->SendItemMessage(kSendEmailTo, kLDrawSetText, "you@example.org");
        form->SendItemMessage(kSendEmailSubject, kLDrawSetText, "My photos");
        RunPendingEvents();
        image = Screenshot(window, "send-email-form.png");
        window.SendCommand(kLCommandOK);
    });
    answerer.AnswerBox(1);
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, true), LEmailSendOutcome::Sent);
    EXPECT_EQ(subject, "Tessary Archive Attachment");
    EXPECT_EQ(attachment, folder / "Photos.zip");
    // The text names the archive by its file name alone, without the folder, and its lines end in
    // CR LF.
    EXPECT_EQ(body, "Hello,\r\n\r\nI wanted to share Photos.zip with you.\r\n\r\nThank you.\r\n");
    // The stored subject is the one typed over the default. If the key were missing, the map would
    // give an empty string and the comparison would fail.
    EXPECT_EQ(SectionValues("Settings")["EmailDefSubject"], "My photos");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 760);
    EXPECT_EQ(image.height(), 608);
    // The form's white background between the rows.
    EXPECT_EQ(image.pixelColor(3, 3).lightness(), 255);
}

// The Send To row offers the recipients used before: typing shows those that
// begin with the typed text in a list under the row, drawn in the form's
// look; Down and Up move the highlight, Return takes the highlighted row and
// Escape closes the list but not the form.
TEST_F(SendEmailForm, SendToOffersTheEarlierRecipientsAsYouType) {
    for (bool otherLook : {false, true}) {
        SCOPED_TRACE(otherLook ? "the other look" : "the program's look");
        // Holds the other look during the second pass only. It is declared before the form, so it
        // is destroyed after it, and the form keeps one look for its whole life.
        std::optional<OtherLookWhileAlive> look;
        if (otherLook) look.emplace();
        // True when exactly one of the two flags is set. If kDarkLook is false, the first pass is
        // light and the second dark; if it is true, the other way round.
        const bool dark = kDarkLook != otherLook;
        SettingsWriteStringCurrentUser("EmailRecipients", "Count", "3");
        SettingsWriteStringCurrentUser("EmailRecipients", "Item 1", "alice@example.org");
        SettingsWriteStringCurrentUser("EmailRecipients", "Item 2", "bob@example.org");
        SettingsWriteStringCurrentUser("EmailRecipients", "Item 3", "alan@example.org");
        LSendEmailDialog form;
        std::vector<std::string> rows;
        // The start values are all wrong answers. If an ASSERT leaves the callback early, the
        // checks after DoModal fail and cannot pass by chance.
        int hotGrey = -1, rowGreyBefore = -1;
        bool openAfterEscape = false, listAfterEscape = true, listAfterReturn = true;
        std::string chosen, afterBackspace;
        responder.Then([&](LWindow& window) {
            QWidget* view = LQtWidget(form.paintControl.View());
            ASSERT_TRUE(view);
            auto* list = dynamic_cast<LDrawDropList*>(form.Lookup(form.dropListHandle));
            ASSERT_TRUE(list);
            QTest::keyClicks(view, "al");
            // The list need not be open as soon as the keys have been sent, so the test waits for
            // it.
            ASSERT_TRUE(WaitFor([&] { return list->visible != 0; }));
            // The rows form a linked list, and items points to the pointer to its first element.
            // The texts are copied, as the rows change with further typing.
            for (LDrawListItem* item = *list->items; item; item = item->next) rows.emplace_back(item->text.c_str());
            const QImage shown = Screenshot(window, dark ? "send-email-list-dark.png" : "send-email-list.png");
            // The middle of the first row, as the list was painted.
            const LDrawRect box = list->rect;
            const int x = int(box.left + box.right) / 2, y = int(box.top + list->rowHeight / 2);
            rowGreyBefore = qGray(shown.pixel(x, y));
            // No row is highlighted at first. The first Down goes to alice, the second to alan,
            // the third changes nothing and Up returns to alice. If the highlight wrapped round at
            // the end, Up would not arrive at alice, and both the grey value and the chosen
            // address would differ.
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);  // stays on the last row
            QTest::keyClick(view, Qt::Key_Up);
            hotGrey = qGray(Screenshot(window, dark ? "send-email-list-hot-dark.png" : "send-email-list-hot.png")
                                .pixel(x, y));
            // Return is used up by the list: it takes the row and does not press OK, so the form
            // is still there for the next key.
            QTest::keyClick(view, Qt::Key_Return);
            chosen = FieldText(form, kSendEmailTo);
            listAfterReturn = list->visible != 0;
            QTest::keyClick(view, Qt::Key_Backspace);
            ASSERT_TRUE(WaitFor([&] { return list->visible != 0; }));
            QTest::keyClick(view, Qt::Key_Escape);
            RunPendingEvents();
            openAfterEscape = window.IsAlive();
            listAfterEscape = list->visible != 0;
            afterBackspace = FieldText(form, kSendEmailTo);
            window.SendCommand(kLCommandCancel);
        });
        EXPECT_FALSE(form.DoModal(nullptr, "", "", "", "", true));
        EXPECT_EQ(rows, (std::vector<std::string>{"alice@example.org", "alan@example.org"}));
        // The first row: the list's own background, then the highlight.
        EXPECT_EQ(rowGreyBefore, dark ? 0x30 : 0xFF);
        EXPECT_EQ(hotGrey, dark ? 0x64 : 0xC8);
        EXPECT_EQ(chosen, "alice@example.org");
        EXPECT_FALSE(listAfterReturn);
        EXPECT_TRUE(openAfterEscape);
        EXPECT_FALSE(listAfterEscape);
        EXPECT_EQ(afterBackspace, "alice@example.or");
        SettingsDeleteKey(kSettingsCurrentUser, "EmailRecipients");
    }
}

// What the window shows on the screen: its painted surface as it is, not
// painted again for the look (a part left unpainted shows what was there).
QImage OnScreen(LWindow& window, const char* fileName) {
    QWidget* top = LQtWidget(window.view)->window();
    // Converting to RGB32 gives each picture the same layout and an opaque alpha, so that pixel
    // values can be compared directly.
    QImage image = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // A picture is saved only if the variable names a folder. The result of saving is not checked,
    // because the tests work on the returned image.
    if (const char* folder = std::getenv("TESSARY_GRAB_DIR")) {
        image.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(fileName));
    }
    return image;
}

// A list of one row is one row high; when the list shrinks, from two rows to
// one or to none, the form under the rows it no longer has shows again: the
// pixels below it are the form's as they are with no list open. Each field's
// frame shows its top edge, wherever the row lies.
TEST_F(SendEmailForm, TheRecipientListIsItsRowsHighAndTheFormShowsBelowIt) {
    for (bool otherLook : {false, true}) {
        SCOPED_TRACE(otherLook ? "the other look" : "the program's look");
        std::optional<OtherLookWhileAlive> look;
        if (otherLook) look.emplace();
        const bool dark = kDarkLook != otherLook;
        SettingsWriteStringCurrentUser("EmailRecipients", "Count", "3");
        SettingsWriteStringCurrentUser("EmailRecipients", "Item 1", "alice@example.org");
        SettingsWriteStringCurrentUser("EmailRecipients", "Item 2", "bob@example.org");
        SettingsWriteStringCurrentUser("EmailRecipients", "Item 3", "alan@example.org");
        LSendEmailDialog form;
        LDrawRect two{}, one{};
        float rowHeight = 0;
        QImage withOne, without;
        std::vector<std::pair<std::int32_t, LDrawRect>> fields;
        responder.Then([&](LWindow& window) {
            for (std::int32_t id : {kSendEmailTo, kSendEmailSubject, kSendEmailBody, kSendEmailFooter,
                                    kSendEmailAttachment}) {
                // The rectangles are copied while the form is open. A field that is not found is
                // left out here and noticed by the count of five below.
                if (LDrawElement* field = form.FindChild(id)) fields.emplace_back(id, field->rect);
            }
            QWidget* view = LQtWidget(form.paintControl.View());
            ASSERT_TRUE(view);
            auto* list = dynamic_cast<LDrawDropList*>(form.Lookup(form.dropListHandle));
            ASSERT_TRUE(list);
            // "a" fits alice and alan and gives two rows. Adding "li" leaves alice alone, so the
            // list shrinks while it is open.
            QTest::keyClicks(view, "a");
            ASSERT_TRUE(WaitFor([&] { return list->visible != 0; }));
            RunPendingEvents();
            OnScreen(window, dark ? "send-email-two-rows-dark.png" : "send-email-two-rows.png");
            // A copy, because the list's own rectangle changes with the next keys.
            two = list->rect;
            QTest::keyClicks(view, "li");
            RunPendingEvents();
            one = list->rect;
            rowHeight = list->rowHeight;
            withOne = OnScreen(window, dark ? "send-email-one-row-dark.png" : "send-email-one-row.png");
            // The form as it is with the same text typed and no list.
            QTest::keyClick(view, Qt::Key_Escape);
            RunPendingEvents();
            without = OnScreen(window, dark ? "send-email-no-list-dark.png" : "send-email-no-list.png");
            window.SendCommand(kLCommandCancel);
        });
        EXPECT_FALSE(form.DoModal(nullptr, "", "", "", "", true));
        // The fatal checks come first, since reading pixels from a null image, or beyond the edge
        // of a smaller one, would be invalid.
        ASSERT_FALSE(withOne.isNull());
        ASSERT_EQ(withOne.size(), without.size());
        // With a row height still at 0, the height checks below would hold for empty rectangles
        // too.
        ASSERT_GT(rowHeight, 4);
        EXPECT_EQ(one.top, two.top);
        EXPECT_NEAR(one.bottom - one.top, rowHeight, 0.5) << "one row";
        EXPECT_NEAR(two.bottom - two.top, 2 * rowHeight, 0.5) << "two rows";
        // Every pixel from under the one row to where the second row was,
        // and a few rows more, is the form's own.
        int differing = 0;
        for (int y = int(std::ceil(one.bottom)); y < int(two.bottom) + 4; ++y) {
            for (int x = int(one.left); x < int(one.right); ++x) {
                if (withOne.pixel(x, y) != without.pixel(x, y)) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels below the one-row list that are not the form's";
        // Every field's frame has its top and left edges: the middle of each
        // differs from the form two pixels outside it.
        ASSERT_EQ(fields.size(), 5u);
        // The picture without the list is used, so that the list cannot cover an edge that is
        // checked.
        for (const auto& [id, r] : fields) {
            const int left = int(r.left), top = int(r.top);
            const int midX = int(r.left + r.right) / 2, midY = int(r.top + r.bottom) / 2;
            EXPECT_NE(without.pixel(midX, top), without.pixel(midX, top - 2)) << "field " << id << ", top edge";
            EXPECT_NE(without.pixel(left, midY), without.pixel(left - 2, midY)) << "field " << id << ", left edge";
        }
        SettingsDeleteKey(kSettingsCurrentUser, "EmailRecipients");
    }
}

}  // namespace
