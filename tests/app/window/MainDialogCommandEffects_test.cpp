// Every command id of the main window, 3000-3175, in a state in which it is
// enabled, with what the user sees afterwards: a box, a dialog or a file
// panel by its title, a pop-up menu by its first item, a bubble, an info-bar
// text, a help topic, a web page or file handed to the desktop, a progress
// task, a setting, files extracted to disk, the clipboard, the pane that has
// the user's attention. Ids that the table passes on show nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogCommands.h"
#include "archive/LArchiveBase.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/UrlOpenRecorder.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LFilePanels.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LModalResponder.h"

namespace tessary::test {
namespace {

namespace fs = std::filesystem;

// Everything the user is shown, as "kind:detail" lines in order.
std::vector<std::string> gSeen;

void Saw(const std::string& line) { gSeen.push_back(line); }

// Answers message boxes and text prompts in the user's place for as long as it exists. The
// constructor puts it in and keeps the answerer it replaced, and the destructor puts that one
// back, so nested objects of this kind must end in the reverse order of their making, as locals
// do. The three classes after it work the same way.
class SeeingAnswerer final : public LInteractionAnswerer {
public:
    SeeingAnswerer() : previous_(LSetInteractionAnswerer(this)) {}
    ~SeeingAnswerer() override { LSetInteractionAnswerer(previous_); }
    // The user declines: the second button (Cancel, No) where there is one.
    int AnswerMessageBox(LMessageBoxParams& params) override {
        Saw("box:" + std::string(params.message.c_str()));
        // The box's "do not ask again" choice stays off. If it were taken, a later row that
        // expects the same box, such as 3041 after 3012, could find nothing shown.
        params.suppressionState = false;
        // Answers count from 1. A box with a second button gets 2, so "Confirm Remove" removes
        // nothing; a box without one can only be acknowledged with 1.
        return params.button2.IsEmpty() ? 1 : 2;
    }
    bool AnswerTextPrompt(LTextPromptParams& params) override {
        Saw("prompt:" + std::string(params.title.c_str()));
        return false;
    }

private:
    LInteractionAnswerer* previous_;
};

// Cancels a modal window as soon as it runs, once its title is on record. What the dialog would
// have done never starts, so a row such as 3022 tells only that the right dialog opened.
class SeeingModalResponder final : public LModalResponder {
public:
    SeeingModalResponder() : previous_(LSetModalResponder(this)) {}
    ~SeeingModalResponder() override { LSetModalResponder(previous_); }
    void RespondToModalRun(LWindow& window) override {
        Saw("dialog:" + std::string(window.title.c_str()));
        // Cancel goes in as a command, by the window's own handling, rather than by ending the
        // modal run from outside.
        window.SendCommand(kLCommandCancel);
    }

private:
    LModalResponder* previous_;
};

// Records a file panel by its title and reports that nothing was chosen, so the command stops
// where a user's Cancel would stop it.
class SeeingPanels final : public LFilePanelRunner {
public:
    SeeingPanels() : previous_(LSetFilePanelRunner(this)) {}
    ~SeeingPanels() override { LSetFilePanelRunner(previous_); }
    bool RunFilePanel(LFilePanelRequest& request) override {
        Saw("panel:" + request.title);
        return false;
    }

private:
    LFilePanelRunner* previous_;
};

// Progress tasks run, as they would under their dialog; their titles are seen.
class SeeingTasks final : public LProgressTaskRunner {
public:
    SeeingTasks() : previous_(LSetProgressTaskRunner(this)) {}
    ~SeeingTasks() override { LSetProgressTaskRunner(previous_); }
    // The work runs here, before the call returns, so files it extracts are on disk by the time
    // Run counts them. The caller gets the work's own result.
    LTaskResult RunProgressTask(void*, const char* title, int, const LProgressWork& work) override {
        // A std::string must not be built from a null pointer, so a task without a title is
        // recorded as "task:" alone.
        Saw("task:" + std::string(title != nullptr ? title : ""));
        return work(progress_);
    }

private:
    LHeadlessProgress progress_;
    LProgressTaskRunner* previous_;
};

void SeeTopic(void*, const char* topic) { Saw("topic:" + std::string(topic)); }

// What has to be open, picked and active before a row's command is enabled. Enter turns each value
// into a real state of the window.
enum class State {
    New,       // the window's new, empty zip
    Row,       // a zip open, the row "top.txt" picked in the list
    Folder,    // a zip open, the folder "docs" picked in the tree
    ReadOnly,  // an iso image open
    Field,     // a zip open, the Extract-To field active
};

// How a row says what the user sees: every line must be among what was seen;
// an empty list means nothing at all was shown.
struct Row {
    // An id may have more than one row: 3019 and 3043 have two, one for each e-mail form.
    std::int32_t id;
    State state;
    std::vector<std::string> seen;
    const char* note = nullptr;  // why a row sees nothing, or why it is not run here
    // The split-test variant recorded before the row runs (none: as drawn).
    const char* variant = nullptr;
};

// The answers of the sibling programs (Burn and the Launch items) are checked
// by their own tests: after the answer's window ends, a later change of focus
// reaches a text field of that window, which this run would stop at.
constexpr const char* kNotRunHere = "the sibling-program answer, checked on its own";
// Email the archive: which of the two e-mail forms a user gets is drawn once
// per user (the split test "TESSARYNewemaildlgon"/"off"), so each row names
// the variant it sees. The older form first asks for the e-mail settings;
// the newer one opens and asks for them only when the message is sent.
constexpr const char* kOlderEmailForm = "TESSARYNewemaildlgoff";
constexpr const char* kNewerEmailForm = "TESSARYNewemaildlgon";

class MainDialogCommandEffectsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        // Each command is judged against the program's defaults (a question
        // not turned off, the stored extract choices unset), whatever the
        // tests before this one in the process left in the store.
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
        SettingsDeleteKey(kSettingsCurrentUser, "Extract");
        // The base SetUp comes after the two deletions, so whatever it reads from those sections
        // is already at its default.
        MainWindowFixture::SetUp();
        // Both archives are made once for the whole table. Enter copies the zip for each row that
        // needs it, so a command works on the copy, while the iso is opened where it lies.
        zip = MakeArchive("t.zip");
        iso = MakeArchive("t.iso");
        out = dir / "out";
        fs::create_directories(out);
        previousTopics_ = LSetHelpTopicOpener(&SeeTopic);
        previousBubbles_ = LSetControlBubbleShower(
            [](LWindow*, std::int32_t, const char* text) { Saw("bubble:" + std::string(text)); });
        // Answering true tells the caller that the item was shown, so it has no failure to report.
        // This setter's result is not kept, which is why TearDown passes nullptr instead of a
        // previous function.
        LSetFileRevealer([](const char* item) {
            Saw("reveal:" + std::string(item));
            return true;
        });
        // A menu is named by its first line that is not a separator, as in "menu:Extract All". The
        // result 0 chooses nothing, so no second command follows from the menu and mixes its
        // effects into the row.
        previousMenus_ = LSetPopupMenuResponder([](const LPopupMenuRun& run) {
            for (const LPopupMenuLine& line : run.lines) {
                if (!line.separator) {
                    Saw("menu:" + line.title);
                    break;
                }
            }
            return 0;
        });
    }
    void TearDown() override {
        // The hooks come off before the base TearDown, so nothing shown while it cleans up reaches
        // gSeen.
        LSetFileRevealer(nullptr);
        LSetPopupMenuResponder(previousMenus_);
        LSetControlBubbleShower(previousBubbles_);
        LSetHelpTopicOpener(previousTopics_);
        MainWindowFixture::TearDown();
    }

    // Builds a row's starting state and clears what the row before it left behind. The order
    // matters: the archive is opened first, then the Extract-To field is set, then the selection
    // and the active pane, and the controls are updated last from all of these. A failed ASSERT
    // here leaves only this method, so the caller has to look at HasFatalFailure.
    void Enter(State state) {
        window->infoBar.Hide();
        // Run reports a rename, an info bar and a bubble from what it finds after the command,
        // without comparing it to the time before. A flag or text left by an earlier row, such as
        // the rename of 3008, would be charged to the next one.
        window->renaming = false;
        LTooltipSetText(window.get(), LWindowBubbleTip(window.get()), "");
        const std::string work = dir / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        // Run reports "files:out" only when the number of files grows. Leftovers of 3112 would be
        // overwritten by 3113, the count would stay the same and the row would fail.
        fs::remove_all(out);
        fs::create_directories(out);
        if (state == State::New) {
            // The work folder was just emptied, so New.zip does not exist there and loading it
            // gives the new, empty archive.
            ASSERT_TRUE(window->LoadArchiveFile((work + "/New.zip").c_str(), false));
        } else if (state == State::ReadOnly) {
            ASSERT_TRUE(Open(iso));
        } else {
            fs::copy_file(zip, work + "/t.zip");
            ASSERT_TRUE(Open(work + "/t.zip"));
        }
        // Set after the archive is open, so extraction goes to out whatever opening may have put
        // into the field.
        window->SetControlText(kMainExtractToField, out.c_str());
        // Field needs a picked row as well; it differs from Row only in the pane that is active at
        // the end.
        if (state == State::Row || state == State::Field) {
            LTreeViewSelectItem(window.get(), kMainFolderTree, Root());
            // The list is filled by a direct call, so its rows can be read at once without waiting
            // for the tree's selection to take effect.
            window->FillFileList(Root());
            const std::vector<std::string> rows = Rows();
            ASSERT_NE(std::find(rows.begin(), rows.end(), "top.txt"), rows.end()) << "the list shows the archive's top";
            SelectRows({"top.txt"});
            window->activePane = state == State::Field ? kMainExtractToField : kMainFileList;
        }
        if (state == State::Folder) {
            LTreeViewSelectItem(window.get(), kMainFolderTree, Child(Root(), "docs"));
            window->activePane = kMainFolderTree;
        }
        // The fields above are written directly, so the controls are brought into line with them
        // before the command runs.
        window->UpdateControls();
    }

    // What running the command shows beyond the state it started in.
    std::vector<std::string> Run(std::int32_t id) {
        // Drops anything the hooks recorded while Enter was building the state.
        gSeen.clear();
        // The pane, the clipboard, the settings and the file count change without passing through
        // a hook. Their values are kept here and compared after the command, and only a difference
        // makes a line.
        const std::int32_t pane = window->activePane;
        const bool clipboardFiles = LClipboardHasFiles();
        const std::map<std::string, std::string> settings = Settings();
        const std::size_t files = FilesIn(out);
        {
            // The recorder lives in a block of its own, so it takes only what the command itself
            // hands to the desktop and is gone before the checks below.
            UrlOpenRecorder opened;
            window->OnCommand(id, 0);
            // A target that begins with "http" is a web page and any other is a file, so 3160
            // gives a "web:" line and 3059 an "open:" line.
            for (const std::string& target : opened.opened())
                Saw((target.starts_with("http") ? "web:" : "open:") + target);
        }
        if (window->infoBar.shown) Saw("info:" + std::string(window->infoBar.message));
        // The tooltip may not exist at all, and one with empty text counts as not shown, which is
        // how Enter leaves it.
        if (LCocoaTooltipImpl* tip = LWindowBubbleTip(window.get())->ExistingTooltip(); tip && !tip->Text().isEmpty()) {
            // A title follows in brackets: the text "Pick a file" under the title "Open" would
            // read "bubble:Pick a file [Open]".
            Saw("bubble:" + tip->Text().toStdString() +
                (tip->Title().isEmpty() ? "" : " [" + tip->Title().toStdString() + "]"));
        }
        if (window->activePane != pane) Saw("pane:" + std::to_string(window->activePane));
        if (window->renaming) Saw("rename");
        if (LClipboardHasFiles() != clipboardFiles) Saw("clipboard:files");
        // at() cannot miss, because Settings returns the same three keys on both calls, with an
        // empty value for one that is not stored.
        for (const auto& [key, value] : Settings()) {
            if (settings.at(key) != value) Saw("setting:" + key + "=" + value);
        }
        if (FilesIn(out) > files) Saw("files:out");
        return gSeen;
    }

    // Reads the three stored values that the rows speak of, keyed as "section/key". Other settings
    // are not watched, so an empty list in a row does not say that the command stored nothing at
    // all.
    static std::map<std::string, std::string> Settings() {
        std::map<std::string, std::string> values;
        for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
                 {"Extract", "Overwrite"},
                 {"Extract", "DefExtractFolder"},
                 {"Settings", "LastCompressionLevel"},
             }) {
            char value[kSettingsTextSize] = {};
            SettingsReadStringCurrentUser(section, key, "", value);
            values[std::string(section) + "/" + key] = value;
        }
        return values;
    }
    // Counts regular files at every depth; folders add nothing. The folder must exist, since the
    // iterator throws otherwise, and Enter makes it again for each row.
    static std::size_t FilesIn(const std::string& folder) {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file();
        return count;
    }

    std::string zip, iso, out;

private:
    LHelpTopicOpener previousTopics_ = nullptr;
    LControlBubbleShower previousBubbles_;
    LPopupMenuResponder previousMenus_;
};

// Sets out the seen lines for a failure message, one to a line and indented, or "(nothing)" so
// that an empty list is not mistaken for a cut-off message.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text.empty() ? " (nothing)" : text;
}

// Takes the table row by row: Enter, Run, then the comparison. Every expected line must be seen,
// in whatever order, and further lines do no harm unless the row expects nothing. The loop at the
// end makes sure that no id between the first and the last command lacks a row.
TEST_F(MainDialogCommandEffectsTest, EveryCommandShowsWhatItSays) {
    using S = State;
    const std::vector<Row> rows = {
        {3000, S::New, {"panel:Create New Archive"}},
        {3001, S::Row, {"panel:Select Archive", "pane:3047"}},
        {3002, S::Row, {"panel:Select Archive"}},
        {3003, S::Row, {}},
        {3004, S::Row, {}},
        {3005, S::Row, {"menu:Extract All"}},
        {3006, S::Row, {"panel:Add Folder"}},
        {3007, S::Row, {"panel:Add Files to Archive"}},
        {3008, S::Row, {"rename"}},
        {3009, S::Row, {}},
        {3010, S::Row, {"task:Extracting"}},
        {3011, S::Field, {"pane:3046"}},
        {3012, S::Row, {"box:Confirm Remove"}},
        {3013, S::Folder, {"rename"}},
        {3014, S::Row, {"dialog:Tessary Settings"}},
        {3015, S::Row, {"box:Create New Archive?"}},
        {3016, S::Row, {"box:Create New Archive?"}},
        {3017, S::Row, {"box:Create New Archive?"}},
        {3018, S::Row, {"box:Create New Archive?"}},
        {3019, S::Row, {"box:Email Configuration"}, nullptr, kOlderEmailForm},
        {3019, S::Row, {"dialog:Send Email"}, nullptr, kNewerEmailForm},
        {3020, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3021, S::Row, {"dialog:Encryption Manager"}},
        {3022, S::Row, {"dialog:Split Zip Archive"}},
        {3023, S::Row, {"setting:Settings/LastCompressionLevel=3023"}},
        {3024, S::Row, {"setting:Settings/LastCompressionLevel=3024"}},
        {3025, S::Row, {"setting:Settings/LastCompressionLevel=3025"}},
        {3026, S::Row, {"setting:Settings/LastCompressionLevel=3026"}},
        {3027, S::Row, {"setting:Settings/LastCompressionLevel=3027"}},
        {3028, S::ReadOnly, {"dialog:Convert to zip file"}},
        {3029, S::Row, {}},
        {3030, S::Row, {}},
        {3031, S::Row, {"menu:Extract All"}},
        {3032, S::Row, {"dialog:Extract Options - t"}},
        {3033, S::Row, {"dialog:Extract Options - t"}},
        {3034, S::Row, {}},
        {3035, S::Row, {"panel:Select Archive", "pane:3047"}},
        {3036, S::Row, {"panel:Add Files to Archive"}},
        {3037, S::Row, {"panel:Add Folder"}},
        {3038, S::Row, {}},
        {3039, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3040, S::Row, {}},
        {3041, S::Row, {"box:Confirm Remove"}},
        {3042, S::Row, {}},
        {3043, S::Row, {"box:Email Configuration"}, nullptr, kOlderEmailForm},
        {3043, S::Row, {"dialog:Send Email"}, nullptr, kNewerEmailForm},
        {3044, S::Row, {"topic:index"}},
        {3045, S::Folder, {}},
        {3046, S::Folder, {"pane:3046"}},
        {3047, S::Row, {}},
        {3048, S::Folder, {}},
        {3049, S::Folder, {}},
        {3050, S::Row, {}},
        {3051, S::Row, {"panel:Change Archive Location"}},
        {3052, S::Row, {"reveal:"}},
        {3053, S::Row, {}},
        {3054, S::Row, {}},
        {3055, S::Row, {}},
        {3056, S::Row, {}},
        {3057, S::Folder, {}},
        {3058, S::Row, {}},
        {3059, S::Row, {"open:"}},
        {3060, S::Row, {"pane:3045"}},
        {3061, S::Row, {}},
        {3062, S::Folder, {"pane:3046"}},
        {3063, S::Folder, {"menu:Open", "pane:3046"}},
        {3064, S::Row, {"menu:Open the folder where this archive is saved"}},
        {3065, S::Row, {}},
        {3066, S::Row, {}},
        {3067, S::Row, {}},
        {3068, S::Row, {}},
        {3069, S::Row, {}},
        {3070, S::Row, {}},
        {3071, S::Row, {}},
        {3072, S::Row, {"open:"}},
        {3073, S::Row, {"panel:Add Files to Archive"}},
        {3074, S::Row, {"panel:Add Folder"}},
        {3075, S::Row, {}},
        {3076, S::Row, {"box:Confirm Remove"}},
        {3077, S::Row, {}},
        {3078, S::Field, {"pane:3046"}},
        {3079, S::Row, {"box:Properties"}},
        {3080, S::Row, {}, "ignored by the table"},
        {3081, S::Row, {"menu:Add Files", "pane:3045"}},
        {3082, S::Folder, {"panel:Add Files to Archive"}},
        {3083, S::Folder, {"panel:Add Folder"}},
        {3084, S::Folder, {"rename"}},
        {3085, S::Folder, {"box:Confirm Remove"}},
        {3086, S::Field, {}},
        {3087, S::Field, {}},
        {3088, S::Field, {}},
        {3089, S::Row, {"clipboard:files"}},
        {3090, S::Row, {"task:Extracting"}},
        {3091, S::Row, {"box:Self-Extracting Archive"}},
        {3092, S::Row, {"box:Self-Extracting Archive"}},
        {3093, S::Row, {"rename", "pane:3045"}},
        {3094, S::Row, {}},
        {3095, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3096, S::Row, {}},
        {3097, S::Row, {}},
        {3098, S::Row, {}},
        {3099, S::Row, {}},
        {3100, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3101, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3102, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3103, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3104, S::Row, {"box:Program Not Installed"}, kNotRunHere},
        {3105, S::Row, {"dialog:Convert to 7z file"}},
        {3106, S::Row, {"dialog:Convert to tgz file"}},
        {3107, S::Row, {"dialog:Convert to wim file"}},
        {3108, S::Row, {"dialog:Convert to tar file"}},
        {3109, S::Row, {}},
        {3110, S::Row, {"pane:3110"}},
        {3111, S::Row, {"panel:Extract Location"}},
        {3112, S::Row, {"files:out"}},
        {3113, S::Row, {"files:out"}},
        {3114, S::Row, {"reveal:"}},
        {3115, S::Row, {"setting:Extract/Overwrite=3"}},
        {3116, S::Row, {"setting:Extract/Overwrite=0"}},
        {3117, S::Row, {"setting:Extract/Overwrite=2"}},
        {3118, S::Row, {}},
        {3119, S::Row, {"dialog:Convert to standard zip file"}},
        {3120, S::Row, {"dialog:Convert to 7z file"}},
        {3121, S::Row, {"dialog:Convert to tar file"}},
        {3122, S::Row, {"dialog:Convert to tgz file"}},
        {3123, S::Row, {"dialog:Convert to wim file"}},
        {3124, S::Row, {"menu:Convert to Zip (Editable)"}},
        {3125, S::Row, {"task:Extracting", "box:Program Not Installed"}},
        {3126, S::Row, {"task:Extracting", "box:Program Not Installed"}},
        {3127, S::Row, {"task:Extracting", "box:Program Not Installed"}},
        {3128, S::Row, {"dialog:Convert to arj file"}},
        {3129, S::Row, {"dialog:Convert to arj file"}},
        {3130, S::Row, {}},
        {3131, S::Row, {}},
        {3132, S::Field, {}},
        {3133, S::Row, {"dialog:Par2 Manager"}},
        {3134, S::Row, {"dialog:Split Zip Archive"}},
        {3135, S::Row, {"dialog:Par2 Manager"}},
        {3136, S::Row, {"setting:Extract/Overwrite=3"}},
        {3137, S::Row, {"setting:Extract/Overwrite=0"}},
        {3138, S::Row, {"setting:Extract/Overwrite=2"}},
        {3139, S::Row, {}, "sent by the classic layout's overwrite list, which this window does not make"},
        {3140, S::Row, {"files:out"}},
        {3141, S::Row, {}},
        {3142, S::Row, {}},
        {3143, S::Row, {}},
        {3144, S::Row, {}},
        {3145, S::Row, {}},
        {3146, S::Row, {}},
        {3147, S::Row, {"box:Dropbox"}},
        {3148, S::Row, {"box:Google Drive"}},
        {3149, S::Row, {}},
        {3150, S::Row, {"box:Dropbox"}},
        {3151, S::New, {"panel:Select Archive"}},
        {3152, S::New, {"panel:Select Archive"}},
        {3153, S::Row, {"task:Extracting", "box:Extraction Successful", "files:out", "pane:3153"}},
        {3154, S::Row, {}},
        {3155, S::Row, {}},
        {3156, S::New, {"panel:Add Files to Archive", "info:New.zip created successfully."}},
        {3157, S::New, {"info:New.zip created successfully."}},
        {3158, S::Row, {"reveal:"}},
        {3159, S::New, {"panel:Select Archive"}},
        {3160, S::Row, {"web:"}},
        {3161, S::Row, {"web:"}},
        {3162, S::Row, {"web:"}},
        {3163, S::Row, {"menu:For Windows..."}},
        {3164, S::Row, {"menu:Documents"}},
        {3165, S::Row, {}},
        {3166, S::Row, {"box:Dropbox"}},
        {3167, S::Row, {}},
        {3168, S::Row, {}, "arms the timer that opens an archive tab's archive; the window shows no archive tabs"},
        {3169, S::Row, {}, "archive tabs: the window shows none, so nothing sends this"},
        {3170, S::Row, {}, "archive tabs: the window shows none, so nothing sends this"},
        {3171, S::Row, {}, "archive tabs: the window shows none, so nothing sends this"},
        {3172, S::Row, {}},
        {3173, S::Row, {"topic:encryption"}},
        {3174, S::Row, {"topic:splitzip"}},
        {3175, S::Row, {"topic:managenew"}},
    };
    SeeingAnswerer answerer;
    SeeingModalResponder dialogs;
    SeeingPanels panels;
    SeeingTasks tasks;
    Start();
    std::set<std::int32_t> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id));
        if (getenv("TESSARY_SHOW_COMMAND_EFFECTS") != nullptr) {
            std::printf("running %d\n", row.id);
            std::fflush(stdout);
        }
        // Entered before any row is skipped, so a row that is not run here, or is left out by the
        // environment variable below, still counts for its id.
        covered.insert(row.id);
        // Holds the run to the rows of one id. Text that is not a number becomes 0, which is no
        // row's id, so nothing would run.
        if (const char* only = getenv("TESSARY_COMMAND_EFFECTS_ONLY"); only != nullptr && std::atoi(only) != row.id) continue;
        // Compares addresses, not text: the skipped rows share this one constant. A row with
        // another note is run, and the note merely explains its result.
        if (row.note == kNotRunHere) continue;
        // Written before Enter, so the command finds the variant already chosen. It stays stored
        // until a later row writes another, which is why both rows of 3019 and of 3043 name
        // theirs.
        if (row.variant != nullptr) SettingsWriteStringCurrentUser("Software", "SVar", row.variant);
        Enter(row.state);
        // An ASSERT that fails in Enter returns only from Enter. Without this the command would
        // run in a half-built state and report misleading lines.
        if (HasFatalFailure()) return;
        const std::vector<std::string> seen = Run(row.id);
        if (getenv("TESSARY_SHOW_COMMAND_EFFECTS") != nullptr) {
            std::printf("%d:%s\n", row.id, Join(seen).c_str());
            std::fflush(stdout);
            // In the printing mode the rows are only shown, not judged; the check of the ids below
            // still takes place.
            continue;
        }
        if (row.seen.empty()) {
            EXPECT_TRUE(seen.empty()) << row.id << " showed:" << Join(seen);
        }
        for (const std::string& expected : row.seen) {
            // "kind:" alone stands for any line of that kind.
            const bool anyDetail = expected.back() == ':';
            EXPECT_NE(std::find_if(seen.begin(), seen.end(),
                                   [&](const std::string& line) {
                                       return anyDetail ? line.starts_with(expected) : line == expected;
                                   }),
                      seen.end())
                << row.id << ": expected " << expected << ", saw:" << Join(seen);
        }
    }
    // covered is a set, so an id with two rows still counts once and only a missing id gives 0.
    for (std::int32_t id = kMainFirstCommand; id <= kMainLastCommand; ++id) {
        EXPECT_EQ(covered.count(id), 1u) << "no row for " << id;
    }
}

}  // namespace
}  // namespace tessary::test
