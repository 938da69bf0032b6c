#pragma once
// The Google sign-in: the sign-in window on Google's page for the scope,
// then the exchange of the code for tokens in a progress window; the tokens
// and the granted scope go to the settings section. Failures are shown in
// message boxes. Used for Gmail and for Google Drive.

#include "foundation/threads/LTaskResult.h"
#include "net/signin/LSignInRedirect.h"

// window runs the sign-in window (an empty runner, or one that cannot open
// its window, counts as a failed sign-in). ownerView (may be null: the
// current modal window) owns the message boxes and the progress window.
LTaskResult LGoogleSignIn(void* ownerView, const char* title, const char* section, const char* scope,
                          const LSignInWindowRunner& window);
