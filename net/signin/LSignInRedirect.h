#pragma once
// Reading the address a service sent the user back to after a sign-in, and
// the window that waits for it.

#include <functional>
#include <string>

#include "foundation/text/LString.h"

enum class LSignInOutcome {
    Waiting,        // nothing usable yet
    Code,           // the authorization code arrived
    Error,          // the service reported an error
    StateMismatch,  // the answer belongs to another sign-in (or a forgery)
};

// Reads the parameters after the first "?" (or "#") of the address: an
// "error" gives Error; a "state" other than the expected one (when one is
// expected) gives StateMismatch; a non-empty "code" (kept whole, whatever
// its length) gives Code; anything else Waiting.
LSignInOutcome LReadSignInRedirect(const char* url, const char* expectedState, std::string& code);

// What a sign-in window is asked to do: show the service's page for the
// address the receiver gives, then wait for the redirect.
struct LSignInWindowRequest {
    const char* title = "";
    // The sign-in page's address for the redirect address.
    std::function<std::string(const char* redirectUri)> authorizationUrl;
    std::string state;
};
struct LSignInWindowResult {
    // 0 the code arrived, 1 closed or cancelled, 2 the service refused or
    // the answer did not match.
    int status = 1;
    std::string code;
    std::string redirectUri;
};
// Runs the window; false when it could not be opened (no receiver, no
// browser), in which case the caller signs in another way.
using LSignInWindowRunner = std::function<bool(const LSignInWindowRequest&, LSignInWindowResult&)>;

// Installed by the window layer (empty: none; the sign-ins then fall back).
LSignInWindowRunner LSetSignInWindowRunner(LSignInWindowRunner runner);
const LSignInWindowRunner& LGetSignInWindowRunner();
