#pragma once
// The "Password Required" prompt of an open archive.
//
// The prompt is shown until the archive accepts a password (its
// CheckPassword) or the user cancels. An empty text is refused without asking
// the archive ("Please enter a password"); a password the archive refuses
// gives "The password entered is not valid for this archive." and the prompt
// again. The messages go through the interaction answerer (LMessageBox); the
// question itself through the text prompt (LPromptForText) unless the caller
// brings a window of its own.

#include <functional>

#include "foundation/text/LString.h"

class LArchiveBase;

// Asks once: true with the typed text, false when the user cancelled.
using LArchivePasswordAsker = std::function<bool(LShortString& text)>;

// True when a password was accepted: the archive's password member then
// holds it and its has-password flag is set. False when the user cancelled;
// the archive's password is left as it was. Without an asker the question
// goes to LPromptForText.
bool LPromptForArchivePassword(LArchiveBase& archive, void* ownerView, const LArchivePasswordAsker& asker = {});
