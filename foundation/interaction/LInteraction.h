#pragma once
// How code without a window asks the user something.
//
// Archive and other system-facing code reaches the user only through its
// LWaitable (status lines, progress, cancel, ReportError) and through the two
// questions declared here: the message box (a headline, an informative text,
// up to three buttons and an optional check box such as "Do this for all
// conflicts.") and the one-line text prompt (the password prompt).
//
// Both questions go to the one installed LInteractionAnswerer. The window
// framework installs the answerer that shows real dialogs; tests install a
// scripted answerer that answers by script and records the exact texts. Until
// one is installed a headless answerer serves, which never waits for a person:
// it prints the question to standard error and answers as a cancel would (the
// last button shown, a cancelled prompt).
//
// Questions are asked on the main thread.

#include <cstdint>

#include "foundation/text/LString.h"

// Message-box styles.
inline constexpr std::int64_t kLAlertStyleWarning = 0;
inline constexpr std::int64_t kLAlertStyleInformational = 1;
inline constexpr std::int64_t kLAlertStyleCritical = 2;

// A message box. Init (or Set) fills the usual single-"OK" box; callers then
// change the buttons, the style or turn on the check box.
struct LMessageBoxParams {
    void* ownerView = nullptr;         // a view of the owner window; null: the current modal window
    std::int64_t alertStyle = kLAlertStyleInformational;
    bool suppressionShown = false;     // show the check box
    LShortString suppressionTitle;     // its title
    bool suppressionState = false;     // in: its initial state; out: checked at the end
    LString informativeText;           // the explanatory text under the headline
    LShortString message;              // the headline
    LShortString button1{"OK"};        // an empty title means no button
    LShortString button2;
    LShortString button3;
    int defaultButton = 1;             // the button Return presses: 1, 2 or 3

    // Owner, style 1, no check box, one "OK" button, informative text = text,
    // headline = message (at most 4,095 bytes).
    void Init(void* owner, const char* text, const char* headline);
    void Set(void* owner, const char* text, const char* headline) { Init(owner, text, headline); }
};

// A one-line text question such as "Password Required".
struct LTextPromptParams {
    void* ownerView = nullptr;
    LShortString title;    // the dialog's title
    LShortString label;    // the text beside the field
    bool secret = false;   // a password field: typed text is not shown
    LShortString text;     // in: initial text; out: the accepted text
};

class LInteractionAnswerer {
public:
    virtual ~LInteractionAnswerer() = default;
    // Answers 1, 2 or 3 for the first, second or third button and writes the
    // check box's final state into params.suppressionState (false when the
    // check box was not shown).
    virtual int AnswerMessageBox(LMessageBoxParams& params) = 0;
    // True with params.text set when the user accepted; false when cancelled.
    virtual bool AnswerTextPrompt(LTextPromptParams& params) = 0;
};

// Installs an answerer (null: the headless one) and answers the one it replaces.
// The caller keeps ownership and must reinstall the previous one before the
// installed answerer goes away.
LInteractionAnswerer* LSetInteractionAnswerer(LInteractionAnswerer* answerer);

// Shows the box through the installed answerer: 1, 2 or 3.
int LMessageBox(LMessageBoxParams& params);
// Init with the two button titles; true exactly when the first was chosen.
bool LMessageBoxAsk(void* owner, const char* text, const char* headline, const char* button1, const char* button2);
// Asks through the installed answerer; true with params.text set when accepted.
bool LPromptForText(LTextPromptParams& params);

// The headless answers, also used by answerers that have run out of answers:
// one button gives 1, several give the last one shown; the check box keeps its
// initial state. A prompt is cancelled.
int LHeadlessMessageBoxAnswer(LMessageBoxParams& params);
