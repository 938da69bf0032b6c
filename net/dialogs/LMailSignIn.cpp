/*
 * Obtains OAuth tokens for mail servers, with progress and sign-in windows over the owner view.
 * AuthorizeMailHost first tries EnsureMailAccessToken and turns to a browser sign-in when that
 * fails. The Microsoft path runs the authorization code flow here: the window yields a code, a
 * form post trades it for tokens, and StoreMicrosoftTokenReply takes the reply. The Google path
 * leaves the flow to LGoogleSignIn and lends it the window. A cancel comes back as Cancelled,
 * apart from Failed.
 */
#include "net/dialogs/LMailSignIn.h"

#include <optional>
#include <string>

#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/dialogs/LBrowserSignInDialog.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpsRequests.h"
#include "net/mail/LMailOAuth.h"
#include "net/mail/LMailTokens.h"
#include "net/signin/LOAuthForm.h"
#include "net/signin/LGoogleSignIn.h"
#include "net/signin/LOAuthTokens.h"
#include "net/signin/LPkce.h"

namespace {

void ShowFailure(LNativeView* ownerView, const char* text, const char* title) {
    LMessageBoxParams box;
    box.Init(ownerView, text, title);
    LMessageBox(box);
}

// Runs the sign-in window for the page; 0 with the code, 1 closed, 2 refused
// (or no window could be shown).
int RunSignInWindow(LNativeView* ownerView, const char* title, const std::string& state,
                    const std::function<std::string(const char*)>& page, LSignInWindowResult& result) {
    LSignInWindowRequest request;
    request.title = title;
    request.state = state;
    request.authorizationUrl = page;
    LBrowserSignInDialog dialog(request);
    // When Run answers false the result isn't looked at, so a window that could not be shown
    // counts as refused; otherwise the window's own status is passed on.
    if (!dialog.Run(ownerView, result)) return 2;
    return result.status;
}

}  // namespace

LTaskResult MicrosoftMailSignIn(LNativeView* ownerView, const char* scope) {
    constexpr const char* kFailedTitle = "Authentication Failed";
    // The old tokens go before the checks below, so closing the window or being refused there
    // leaves none of these three values behind.
    for (const char* name : {"AccessToken", "AccessTokenExpires", "RefreshToken"}) {
        SettingsDeleteValueAndEncrypted(kMicrosoftAuthSection, name);
    }
    LShortString clientId, secret;
    const std::optional<std::string> tokenUrl = LEndpointUrl(kEndpointMicrosoftLogin, "/consumers/oauth2/v2.0/token");
    LPkce pkce;
    const std::string state = LRandomUrlToken(16);
    // What the flow needs is obtained before a window opens: client id, token address, PKCE pair
    // and state. An empty state counts as a failure too, since OAuth uses it to match the reply to
    // this request.
    if (!LCloudAppKey(kCloudKeyMicrosoftClient, clientId) || !tokenUrl || !LMakePkce(pkce) || state.empty()) {
        ShowFailure(ownerView, "Signing in to Microsoft is not set up in this version.", kFailedTitle);
        return LTaskResult::Failed;
    }
    LSignInWindowResult window;
    // The page address is built in a callback because it contains the redirect address, which the
    // window supplies. The PKCE challenge goes out here and the verifier follows in the token
    // request, which ties the code to this sign-in. An address that can't be made becomes an empty
    // string.
    const int status = RunSignInWindow(ownerView, "Microsoft Authentication", state, [&](const char* redirect) {
        LString query;
        LOAuthAppendParameter(&query, "client_id", clientId.c_str());
        LOAuthAppendParameter(&query, "response_type", "code");
        LOAuthAppendParameter(&query, "scope", scope);
        LOAuthAppendParameter(&query, "response_mode", "query");
        LOAuthAppendParameter(&query, "redirect_uri", redirect);
        LOAuthAppendParameter(&query, "state", state.c_str());
        LOAuthAppendParameter(&query, "code_challenge", pkce.challenge.c_str());
        LOAuthAppendParameter(&query, "code_challenge_method", "S256");
        return LEndpointUrl(kEndpointMicrosoftLogin, "/consumers/oauth2/v2.0/authorize", query.c_str()).value_or("");
    }, window);
    if (status == 1) return LTaskResult::Cancelled;
    if (status != 0) {
        ShowFailure(ownerView, "Couldn't authorize application.", kFailedTitle);
        return LTaskResult::Failed;
    }
    LString form;
    LOAuthAppendParameter(&form, "client_id", clientId.c_str());
    // The client secret is optional: the field is left out of the form when no such key is found.
    if (LCloudAppKey(kCloudKeyMicrosoftSecret, secret)) LOAuthAppendParameter(&form, "client_secret", secret.c_str());
    LOAuthAppendParameter(&form, "scope", scope);
    LOAuthAppendParameter(&form, "code", window.code.c_str());
    LOAuthAppendParameter(&form, "grant_type", "authorization_code");
    // OAuth wants the same redirect address here as in the page request, so it is taken from the
    // window's result.
    LOAuthAppendParameter(&form, "redirect_uri", window.redirectUri.c_str());
    LOAuthAppendParameter(&form, "code_verifier", pkce.verifier.c_str());
    LString reply;
    LTaskResult result = LRunProgressTask(ownerView, "Microsoft Authentication", 0, [&](LWaitable& progress) {
        progress.SetStatusText("Requesting access token", 0);
        return HttpsPostText(progress, tokenUrl->c_str(), form.c_str(), &reply, 120000,
                             "application/x-www-form-urlencoded", nullptr);
    });
    if (result != LTaskResult::Done) {
        // The message is for Failed; a cancelled request goes back to the caller without one.
        if (result == LTaskResult::Failed) ShowFailure(ownerView, "Couldn't request access token.", kFailedTitle);
        return result;
    }
    LWaitHandler silent;
    if (StoreMicrosoftTokenReply(silent, reply.c_str()) != LTaskResult::Done) {
        ShowFailure(ownerView, "Couldn't parse access token from response.", kFailedTitle);
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LTaskResult GoogleMailSignIn(LNativeView* ownerView, const char* title, const char* section, const char* scope) {
    return LGoogleSignIn(ownerView, title, section, scope,
                         [ownerView](const LSignInWindowRequest& request, LSignInWindowResult& result) {
                             LBrowserSignInDialog dialog(request);
                             return dialog.Run(ownerView, result);
                         });
}

LTaskResult AuthorizeMailHost(LNativeView* ownerView, const char* server) {
    if (!IsOAuthMailHost(server)) return LTaskResult::Failed;
    // Without the program's client id there is nothing to sign in with: the
    // settings are kept, and sending says that the sign-in is missing.
    LShortString clientId;
    if (!LCloudAppKey(IsGmailHost(server) ? kCloudKeyGoogleClient : kCloudKeyMicrosoftClient, clientId)) {
        return LTaskResult::Done;
    }
    LTaskResult result = LRunProgressTask(ownerView, "Authenticating User", 0,
                                          [&](LWaitable& progress) { return EnsureMailAccessToken(progress, server); });
    // Done and Cancelled both end here, so cancelling the progress window does not open a browser
    // sign-in.
    if (result != LTaskResult::Failed) return result;
    if (IsGmailHost(server)) {
        return GoogleMailSignIn(ownerView, "Google Email Authorization", kGmailAuthSection, kGmailSendScope);
    }
    // A host that passed the first check and isn't Gmail is taken as Microsoft, as in the client
    // id choice above. Another provider would need both places changed.
    return MicrosoftMailSignIn(ownerView, kOutlookMailScope);
}
