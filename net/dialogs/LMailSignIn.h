#pragma once
// Signing in to the mail servers that use OAuth, with windows: when the
// e-mail settings are saved with such a server, its token is made sure of,
// and when none can be had the user signs in through the browser (the
// sign-in window of LBrowserSignInDialog.h).

#include "foundation/threads/LTaskResult.h"
#include "ui/framework/LNativeTypes.h"

// The token of the server made sure of in a progress window "Authenticating
// User"; a missing one asks for the sign-in. Failed for other servers.
LTaskResult AuthorizeMailHost(LNativeView* ownerView, const char* server);
// The Microsoft sign-in for the scope (the stored tokens are forgotten first).
LTaskResult MicrosoftMailSignIn(LNativeView* ownerView, const char* scope);
// The Google sign-in for the scope; the tokens go to the section.
LTaskResult GoogleMailSignIn(LNativeView* ownerView, const char* title, const char* section, const char* scope);
