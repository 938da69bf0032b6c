// Every message box and every choice dialog of the program draws its texts
// whole, at the desktop font's 13 pixels and at a larger size: each label's
// text fits its rectangle (wrapped within the label's width and height),
// each button's title fits the button, each command link is at least as
// large as its title and note need, and every control lies inside its window.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <string>
#include <vector>

#include "app/headless/LGatheredFiles.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LCommandLinkButton.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/qt/LQtViews.h"
#include "net/dialogs/EmailArchiveDlg.h"
#include "services/core/LRelatedPrograms.h"
#include "services/LRelatedProgramsWizard.h"
#include "services/core/crash/LCrashDetection.h"
#include "services/suite/LSuiteDialog.h"
#include "services/suite/LSuiteLaunch.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LMessageBoxDialog.h"
#include "ui/framework/LModalDialog.h"
#include "ui/framework/LWindow.h"
#include "ui/framework/LWindowInteraction.h"

using tessary::test::ScriptedModalResponder;
using tessary::test::TopModalWindow;

namespace {

class TextsWhole : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        desktop_ = QApplication::font();
        LInstallWindowInteraction(true);
    }
    void TearDown() override {
        QApplication::setFont(desktop_);
        LInstallWindowInteraction(false);
        WindowTest::TearDown();
    }
    QFont desktop_;
};

// The desktop fonts the table runs at: the design's 13 pixels, the same
// family at 16, and a wider family at 16. The program's own controls keep
// the design's pixel sizes (the family is the desktop's), so the wider
// family is what makes their texts need more room.
struct DesktopFont {
    const char* family;
    int pixels;
};
constexpr DesktopFont kFonts[] = {{"DejaVu Sans", 13}, {"DejaVu Sans", 16}, {"DejaVu Sans Mono", 16}};

void UseFont(const DesktopFont& f) {
    QFont font(f.family);
    font.setPixelSize(f.pixels);
    QApplication::setFont(font);
}

QString WithoutMnemonics(QString text) { return text.remove(QChar('&')); }

// What is cut of the window's texts, one line each; empty when all is whole.
std::vector<std::string> CutTexts(QWidget* window) {
    std::vector<std::string> cut;
    const QRect inside = window->rect();
    auto outside = [&](QWidget* widget) {
        return !inside.contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const QRect room = label->contentsRect();
        // The program's own text draws on one line when it fits, else wrapped.
        auto* own = dynamic_cast<LCocoaTextStaticImpl*>(label);
        const bool wraps = own ? !own->DrawsOnOneLine() : label->wordWrap();
        const int flags = static_cast<int>(label->alignment()) | (wraps ? Qt::TextWordWrap : 0);
        const QFontMetrics metrics(label->font());
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
        // The measure rounds each line's height up to whole pixels: a pixel
        // more than the glyphs' own height is no cut.
        if (needed.width() > room.width() || needed.height() > room.height() + 1)
            cut.push_back("label \"" + label->text().toStdString() + "\" needs " + std::to_string(needed.width()) +
                          "x" + std::to_string(needed.height()) + " in " + std::to_string(room.width()) + "x" +
                          std::to_string(room.height()));
        if (outside(label)) cut.push_back("label \"" + label->text().toStdString() + "\" lies outside the window");
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        const std::string title = button->text().toStdString();
        int neededWidth = button->sizeHint().width();
        int neededHeight = button->sizeHint().height();
        if (auto* own = dynamic_cast<LCocoaButtonImpl*>(button)) {
            if (own->IsTypeCheckButton()) {
                QStyleOptionButton option;
                option.initFrom(own);
                const QSize text = own->fontMetrics().size(0, WithoutMnemonics(own->text()));
                const QSize size = own->style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, own);
                neededWidth = size.width();
                neededHeight = text.height();
            } else {
                neededWidth = own->FittingWidth();
                neededHeight = own->fontMetrics().height();
            }
        }
        if (button->text().isEmpty()) neededWidth = 0;
        if (neededWidth > button->width() || neededHeight > button->height())
            cut.push_back("button \"" + title + "\" needs " + std::to_string(neededWidth) + "x" +
                          std::to_string(neededHeight) + " in " + std::to_string(button->width()) + "x" +
                          std::to_string(button->height()));
        if (outside(button)) cut.push_back("button \"" + title + "\" lies outside the window");
    }
    return cut;
}

// The command links of a framework window: each at least as large as its
// title and note need where it draws them, and inside the window.
std::vector<std::string> CutLinks(LWindow& window) {
    std::vector<std::string> cut;
    QWidget* content = LQtWidget(window.view);
    for (auto* link : content->findChildren<LCocoaCommandLinkButton*>()) {
        if (!link->isVisibleTo(content) || !link->CmdLinkBtn()) continue;
        const std::string title = link->CmdLinkBtn()->Title();
        std::int32_t width = 0, height = 0;
        link->CmdLinkBtn()->GetIdealSize(&width, &height);
        if (width > link->width() || height > link->height())
            cut.push_back("link \"" + title + "\" needs " + std::to_string(width) + "x" + std::to_string(height) +
                          " in " + std::to_string(link->width()) + "x" + std::to_string(link->height()));
        if (!content->rect().contains(QRect(link->mapTo(content, QPoint(0, 0)), link->size())))
            cut.push_back("link \"" + title + "\" lies outside the window");
    }
    return cut;
}

// A message box of the program: its headline, text and buttons as the
// program fills them in (with a long path where the program shows one).
struct Box {
    const char* headline;
    const char* text;
    const char* buttons[3];
    const char* checkBox;
    const char* info = nullptr;  // the informative text below the message
};

const std::string kLongPath =
    "/home/someone/Documents/Projects/2026/Customer Deliveries/Final Versions/"
    "a_folder_name_that_is_rather_long_and_has_no_spaces_in_it_at_all_1234567890/archive.zip";
const std::string kCreateFolder = "Unable to create folder  " + kLongPath +
                                  "\r\nDo you want to extract instead in My Documents folder?";
const std::string kMissing = "The archive is missing at the following location: \"" + kLongPath + "\".";
const std::string kLongFolder = kLongPath.substr(0, kLongPath.rfind('/'));
const std::string kPermission =
    "You do not have permission to write to the folder '" + kLongFolder + "'.  Please choose a different folder.";
const std::string kInvalidLocation = "Cannot save the archive 'archive.zip' to the folder '" + kLongFolder +
                                     "'.  Please choose a different folder.";
const std::string kMoveFailed =
    "The folder could not be moved.\r\n\r\nThe archive could not be restored. Its copy from before the move is at " +
    kLongFolder + "/.archive.zip.backup";
const std::string kRenameFailed = "The folder could not be renamed.\r\n\r\nThe archive is read-only: " + kLongPath;
const std::string kSplitExists = "\"" + kLongFolder + "/archive.z01\" already exists.";
const std::string kSplitOverwrite = "\"archive_with_a_rather_long_name_for_a_split.z01\" already exists.  Do you want to "
                                    "overwrite it with this split zip?";
const std::string kConvertOverwrite =
    "The archive file \"" + kLongFolder + "/archive.7z\" already exists. Do you wish to overwrite it?";
const std::string kFolderError = "Tessary could not create the folder 'a_new_folder_with_quite_a_long_name_2026' at "
                                 "this time.  Check that the archive is not in use by another application.";
const std::string kRemoveFolder =
    "Are you sure that you want to remove the folder 'Customer Deliveries/Final Versions' and all of it's contents "
    "from the archive?  Note:  This operation cannot be undone.";
const std::string kInflate =
    "Do you want to inflate " + kLongFolder + "/inner.tar.gz to " + kLongFolder + "/inner";
const std::string kCreateNewFolder =
    "The folder '" + kLongFolder + "/extracted' does not exist.  Would you like to create it now?";
const std::string kCreateFolder2 = "The folder '" + kLongFolder + "' does not exist.  Would you like to create it now?";
const std::string kPromised = "The source application will copy the files to this folder:\r\n\"" + kLongFolder +
                              "\"\r\n\r\nClick \"Copy\" to proceed. You may optionally choose to move them to a "
                              "different folder. Click \"Move to folder\" to select the location for this.";
const std::string kComponent =
    "Automatic download of the install-on-demand component \"Orvel Image Converter and Viewer\" failed.\r\nThis "
    "might be caused by your firewall being set to block automatic connections.\n\nThe website will now be opened "
    "where you can download it manually.";
const std::string kProperties = "Name: a_file_with_a_long_name_that_has_no_spaces_at_all_0123456789.docx\r\nPath: " +
                                kLongFolder + "\r\nSize: 1,234,567 bytes\r\nPacked: 345,678 bytes\r\nModified: "
                                "2026-12-14 03:30:00\r\nCRC: 89ABCDEF";
const std::string kEmailPage =
    "Please check if your email and password have been set up correctly.\r\n\r\nIf you are still experiencing "
    "problems sending email, please refer to this page https://help.example.org/tessary/email/troubleshooting.";

const Box kBoxes[] = {
    {"Error Creating Folder", kCreateFolder.c_str(), {"Extract", "Cancel"}, nullptr},
    {"Archive Missing", kMissing.c_str(), {"OK"}, nullptr},
    {"Write Error", "The destination drive has insufficient free space.  Please select a different destination.",
     {"Change Destination", "Cancel"}, nullptr},
    {"Write Error", "The destination folder for extraction is not writable. Please select a different folder.",
     {"Change Folder", "Cancel"}, nullptr},
    {"Error Sending Email",
     "Unable to send the email, please check your settings and the address you are sending to.", {"OK"}, nullptr},
    {"Email Configuration",
     "Email configuration has not been set up yet. Would you like to set up your email configuration now?",
     {"Open Email Settings", "Cancel"}, nullptr},
    {"Empty Subject", "Subject Field is empty. Do you wish to proceed?", {"Yes", "No"}, nullptr},
    {"Selection Has No File Extension",
     "You provided a file without an extension. Would you like to repeat the selection so you could add one?",
     {"Repeat Selection", "Cancel", "Proceed Without An Extension"}, nullptr},
    {"Successful Copy From Source Application",
     "Copying of files finished successfully. Would you like to see them in Finder?", {"Show in Finder", "Cancel"},
     nullptr},
    {"No Version Information",
     "Checking for updates is not set up: no update server is configured in the \"Endpoints\" settings.", {"OK"},
     nullptr},
    {"Updated Version Available",
     "An updated version of Tessary is now available for download online. Do you want to see more information "
     "about the new version?",
     {"View", "Cancel"}, nullptr},
    {"Version Current",
     "You are using the current version.\r\n\r\nSign up to the Orvel Version Update Newsletter today to be notified "
     "of future releases.",
     {"Sign Up", "Maybe Later"}, nullptr},
    {"Exit Setup", "This will cancel your Tessary installation.", {"Continue Install", "Don't Install"}, nullptr},
    {"Archive Canceled",
     "The archive process has been canceled. Would you like to discard the items that were added during this "
     "process?",
     {"Yes", "No"}, nullptr},
    {"Add or Open?",
     "This file is an archive that can be opened by Tessary. Would you like to open it or add it to the currently "
     "open archive?",
     {"Open", "Add", "Cancel"}, nullptr},
    {"Extraction fail",
     "File extraction failed. The archive may be corrupted, not readable, or in an incompatible format.", {"OK"},
     nullptr},
    {"Empty Folder",
     "Folder is empty. Please make sure that the folder you are trying to copy contains at least one file", {"OK"},
     nullptr},
    {"Empty Archive.", "Can't encrypt empty archive. Please make sure to add file(s)/folder(s)", {"OK"}, nullptr},
    {"Error setting up the archive",
     "The archive could not be created.\r\nThe listed files have no folder to name it after.", {"OK"}, nullptr},
    {"Help Not Available",
     "The help pages are not installed and no help server is configured in the \"Endpoints\" settings.", {"OK"},
     nullptr},
    {"Overwrite Warning",
     "The archive name you selected already exists in this folder. Would you like to overwrite this file?",
     {"Overwrite", "Cancel"}, nullptr},
    {"File Error",
     "The file could not created at this time. Check that the original file is not in use by another application "
     "and try again.",
     {"OK"}, nullptr},
    {"Path Too Long", "The folder cannot be renamed because the path will be too long.\r\nType a shorter name for "
                      "the folder.",
     {"OK"}, nullptr},
    {"Cannot Remove",
     "You cannot remove the root directory. If you want to create a new zip file, please use the \"New\" option "
     "from the main menu.",
     {"OK"}, nullptr},
    {"Illegal Operation", "This operation is not allowed. Parent folders cannot be moved to their children.", {"OK"},
     nullptr},
    {"Invalid Name",
     "The folder name you entered is not valid. Folder names must not be blank or contain the following characters: "
     "\\ / : * ? < > or |\r\n\r\nPlease try again with another name.",
     {"OK"}, nullptr},
    {"Archive Already Exists",
     "The name you entered matches the name of an archive already in the current location. Please choose a "
     "different name.",
     {"OK"}, nullptr},
    {"Splitzip Archive",
     "This is a split-zip archive and cannot be edited. If you want to add or remove files from this archive you "
     "must first merge its parts into a single zip file. To do this click the \"Merge\" command under the Tools "
     "menu.\nIf you wish to create a recovery file for this split-archive, click \"Par2\" command under the Tools "
     "menu.",
     {"OK"}, "Don't show this again."},
    {"Delete Empty Archive?", "The current zip file appears to be empty. Would you like to delete it?",
     {"Yes", "No"}, nullptr},
    {"Overwrite Confirmation",
     "A file of the same name already exists in the location you selected. Would you like to overwrite the file?",
     {"Overwrite", "Cancel"}, nullptr},
    {"Archive incomplete",
     "The Rar archive is in multi part format, and you did not opened the first part of archive. Not all files "
     "will be loaded.\r\nWould you like to open and load all files?",
     {"Yes", "No"}, nullptr},
    {"Open Archive Warning", "Cannot open file as zip archive.This archive will not be editable", {"OK"}, nullptr},
    {"Incorrect Password", "The password entered is not valid for this archive.", {"OK"}, nullptr},
    {kLAbnormalTerminationTitle, kLAbnormalTerminationQuestion, {"It Crashed", "Something Else"}, nullptr},
    {kLAbnormalTerminationTitle, kLAbnormalTerminationReport, {"Report Bug", "No"}, nullptr},
    {"File Size Warning", kLLargeAddText, {"Continue", "Cancel"}, nullptr},
    {"Replace archive.zip?", "archive.zip already exists in the folder. Do you want to replace it?",
     {"Replace", "Skip", "Stop"}, "Do this for all conflicts."},
    {"Disk Space Not Enough",
     "C:\\ drive is full. Would you like to free up some space by deleting temporary files and try again?",
     {"Delete temporary files and try again", "No"}, nullptr},
    {"No Space", kLListedFilesNoSpaceText, {"OK"}, nullptr},
    {"No Space",
     "Tessary uses temporary files to create the archive and so requires sufficient free space on the C:\\ drive. "
     "Please free up some space on the C:\\ drive before creating an archive.",
     {"OK"}, nullptr},
    {"Not Supported", "The file is either corrupt or not supported by Tessary.", {"OK"}, nullptr},
    {"Successfully Added",
     "The file(s) have been added to the .zip archive successfully and can now be viewed, encrypted, or extracted.",
     {"OK"}, "Don't show me this again."},
    {"Extraction Complete", "File extraction completed successfully.", {"Open Folder", "Close", "Open File"},
     nullptr},
    {"Extraction Successful", "File(s) successfully extracted", {"Open Output Folder", "OK"},
     "Don't show this again."},
    {"Extraction Warning", kRenameFailed.c_str(), {"OK"}, nullptr},
    {"Cancel", "File extraction was canceled.", {"OK"}, nullptr},
    {"Split Process Error", "Invalid save location. The output drive and/or folder does not exist.", {"OK"},
     nullptr},
    {"Split Process Error", kSplitExists.c_str(), {"OK"}, nullptr},
    {"File Exists", kSplitOverwrite.c_str(), {"Overwrite", "Cancel"}, nullptr},
    {"File Exists", kConvertOverwrite.c_str(), {"Overwrite", "Cancel"}, nullptr},
    {"File Exists",
     "The file to convert to already exists. Please rename it or please select the option other than \"Don't "
     "Overwrite Any Files\"",
     {"OK"}, nullptr},
    {"Move Failed", kMoveFailed.c_str(), {"OK"}, nullptr},
    {"Rename Failed", kRenameFailed.c_str(), {"OK"}, nullptr},
    {"Permission Denied", kPermission.c_str(), {"OK"}, nullptr},
    {"Invalid Location", kInvalidLocation.c_str(), {"OK"}, nullptr},
    {"Email Sent", "Email sent successfully.", {"OK"}, nullptr},
    {"Email Ready", kEmailComposedInMailProgram, {"OK"}, nullptr},
    {"Error Sending Email", kEmailPage.c_str(), {"Go to page", "No"}, nullptr},
    {"Error Sending Email", "Sending email aborted", {"OK"}, nullptr},
    {"Check Option", "You must check one of the options.", {"OK"}, nullptr},
    {"Archive Error", kFolderError.c_str(), {"OK"}, nullptr},
    {"Create New Archive?",
     "Would you like to create a new archive for the Customer Deliveries folder or add it to the current archive?",
     {"Create New Archive", "Cancel", "Use Current Archive"}, nullptr},
    {"Error", "Error adding files to archive.", {"OK"}, nullptr, kLListedFilesNoSpaceText},
    {"Error", "Nothing was added: the listed files could not be read.", {"OK"}, nullptr},
    {"Error Deleting Files",
     "Error deleting files from archive.  Please make sure the archive is not read only or it is not in use by "
     "another application",
     {"OK"}, nullptr},
    {"Delete Canceled", "The deleting process has been canceled.", {"OK"}, nullptr},
    {"Confirm Remove", kRemoveFolder.c_str(), {"Remove", "Cancel"}, nullptr},
    {"Name Exists", "The name you entered already exists in this folder. Please try again with another name.",
     {"OK"}, nullptr},
    {"Open Canceled", "Open Archive was canceled.", {"OK"}, nullptr},
    {"Warning", "Cannot open file as zip archive.This archive will not be editable", {"OK"}, nullptr},
    {"Properties", kProperties.c_str(), {"OK"}, nullptr},
    {"Program Not Installed",
     "Orvel Image Converter and Viewer is not installed on this computer. Install it from the Optional Programs "
     "and Extras page.",
     {"OK"}, nullptr},
    {"Program Not Started", "Orvel Image Converter and Viewer could not be started.", {"OK"}, nullptr},
    {"Confirm Inflate", kInflate.c_str(), {"Inflate", "Cancel"}, nullptr},
    {"Create New Folder", kCreateNewFolder.c_str(), {"Create Folder", "Cancel"}, nullptr},
    {"Create Folder", kCreateFolder2.c_str(), {"Create", "Cancel"}, nullptr},
    {"Select Folder", "Before adding new folders, please select a base folder to add to from the explorer window.",
     {"OK"}, nullptr},
    {"Nothing to do", "Select one or more files to extract.", {"OK"}, nullptr},
    {"Combine Failed", "Only zip archives in parts can be joined.", {"OK"}, nullptr},
    {"Self-Extracting Archive", "Self-extracting archives cannot be made on this system.", {"OK"}, nullptr},
    {"Bad Save Path", "Your output path must be different from the current archive path.", {"OK"}, nullptr},
    {"Extraction Canceled", "Extraction of current archive to a temporary folder was canceled.", {"OK"}, nullptr},
    {"Error opening file",
     "There was an error opening this file by the appropriate program.  Please try again later, free some memory "
     "or restart your computer.",
     {"OK"}, nullptr},
    {"Cancel Extracting File", "Opening the file execution was canceled.", {"OK"}, nullptr},
    {"Error moving files",
     "There was an error moving the archive to the new location.  Check that the original files are not in use by "
     "another application and try again.",
     {"OK"}, nullptr},
    {"Authorization Failed",
     "Authorization has failed. Please check that you have permission to authorize applications.", {"OK"}, nullptr},
    {"Authentication Failed", "Couldn't parse access token from response.", {"OK"}, nullptr},
    {"Dropbox", "Upload to Dropbox failed", {"OK"}, nullptr, "The cloud storage service is not set up in this version."},
    {"Google Drive", "Upload to Google Drive complete", {"OK"}, nullptr},
    {"Tessary File Compression", kSuiteCannotLaunch, {"OK"}, nullptr},
    {kSuiteTitle, kSuiteWebNotSetUp, {"OK"}, nullptr},
    {kRelatedPageTitle, kInstallOnDemandNotAvailable, {"OK"}, nullptr},
    {"Component Download Failure", kComponent.c_str(), {"Try Again", "Skip"}, nullptr},
    {"Confirm Cancel", "Are you sure you want to cancel the current operation?", {"Abort Anyway", "Continue"},
     nullptr},
    {"Selection Has Different File Extension",
     "You provided a file with \".tar.gz\" extension while the default is \"zip\". Would you like to repeat the "
     "selection?",
     {"Repeat Selection", "Cancel", "Use .tar.gz"}, nullptr},
    {"Source Application Destination Folder", kPromised.c_str(), {"Copy", "Cancel", "Move to folder..."}, nullptr},
    {"Updated Version Required",
     "This version of Tessary (v 12.00) will only work on macOS 15.1 or earlier. A newer version is available for "
     "download on www.example.org.",
     {"Get New Version", "Cancel"}, nullptr},
};

}  // namespace

// Each message box of the table, shown as the program shows it, at each
// font: every text whole.
TEST_F(TextsWhole, EveryMessageBoxShowsItsTextsWhole) {
    for (const DesktopFont& font : kFonts) {
        UseFont(font);
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(std::string(box.headline) + " at " + font.family + " " + std::to_string(font.pixels));
            LMessageBoxParams params;
            params.Init(nullptr, box.text, box.headline);
            params.button1.Set(box.buttons[0]);
            params.button2.Set(box.buttons[1] ? box.buttons[1] : "");
            params.button3.Set(box.buttons[2] ? box.buttons[2] : "");
            if (box.info) params.informativeText = box.info;
            if (box.checkBox) {
                params.suppressionShown = true;
                params.suppressionTitle.Set(box.checkBox);
            }
            bool seen = false;
            std::vector<std::string> cut;
            QTimer::singleShot(0, [&] {
                auto* shown = qobject_cast<QMessageBox*>(TopModalWindow());
                if (!shown) return;
                seen = true;
                cut = CutTexts(shown);
                shown->reject();
            });
            LShowAlert(params);
            EXPECT_TRUE(seen) << "the box was shown";
            EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        }
    }
}

// A long word gets its break opportunities only between whole characters:
// never inside a character written as two code units, never before an accent.
TEST_F(TextsWhole, ALongWordIsBrokenOnlyBetweenWholeCharacters) {
    // Two words whose 32nd code unit falls on the first half of a folder
    // picture and on an e followed by its accent.
    std::string pairs;
    for (int i = 0; i < 40; ++i) pairs += i % 2 ? "\xF0\x9F\x93\x81" : "e\xCC\x81";
    const std::string word = "x" + pairs + " xxx" + pairs;
    LMessageBoxParams params;
    params.Init(nullptr, word.c_str(), "Move Failed");
    params.button1.Set("OK");
    bool seen = false;
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(TopModalWindow());
        if (!shown) return;
        seen = true;
        shownText = shown->informativeText();
        shown->reject();
    });
    LShowAlert(params);
    ASSERT_TRUE(seen);
    const QChar kBreak(0x200B);
    EXPECT_TRUE(shownText.contains(kBreak));
    for (qsizetype i = 1; i < shownText.size(); ++i) {
        if (shownText.at(i - 1) != kBreak) continue;
        EXPECT_FALSE(shownText.at(i).isLowSurrogate()) << "a break inside a character at " << i;
        EXPECT_FALSE(shownText.at(i).isMark()) << "a break before an accent at " << i;
    }
    EXPECT_EQ(QString(shownText).remove(kBreak).toStdString(), word);
}

namespace {

const LMessageBoxDialogButton kTwoChoices[] = {
    {101, "Choose another location", "Save the file to another folder or to a USB drive with enough free space."},
    {102, "Try again", ""},
    {0, nullptr, nullptr}};

}  // namespace

// The choice dialogs (a message box of command links): the Low Disk Space
// dialog and a box with a detail line and the check box, at each font.
TEST_F(TextsWhole, EveryChoiceDialogShowsItsTextsWhole) {
    for (const DesktopFont& font : kFonts) {
        UseFont(font);
        SCOPED_TRACE(std::string(font.family) + " " + std::to_string(font.pixels));
        {
            ScriptedModalResponder responder;
            std::vector<std::string> cut;
            std::string title;
            responder.Then([&](LWindow& window) {
                title = window.title.c_str();
                cut = CutTexts(LQtWidget(window.view));
                for (const std::string& link : CutLinks(window)) cut.push_back(link);
                window.SendCommand(kLCommandCancel);
            });
            LSaveFailureHandler handler(nullptr, "/tmp/out.zip");
            handler.ShowChoices();
            EXPECT_EQ(title, "Low Disk Space");
            EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        }
        {
            ScriptedModalResponder responder;
            std::vector<std::string> cut;
            responder.Then([&](LWindow& window) {
                cut = CutTexts(LQtWidget(window.view));
                for (const std::string& link : CutLinks(window)) cut.push_back(link);
                window.SendCommand(kLCommandCancel);
            });
            const std::string detail = "The archive was to be saved at " + kLongPath + ".";
            LMessageBoxDialog box(nullptr, "Not Enough Room",
                                  "There is not enough room on the disk to save the archive.", detail.c_str(),
                                  kTwoChoices, 101, false);
            box.checkBoxShown = true;
            EXPECT_EQ(box.DoModal(), -1);
            EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        }
    }
}
