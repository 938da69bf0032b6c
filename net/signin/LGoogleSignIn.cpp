/*
 * Runs an authorization-code sign-in with PKCE in two stages: the caller's window obtains a code,
 * then a progress task exchanges it for tokens. The state, client id and PKCE pair are made before
 * the window opens and tie the stages together. The redirect address the window reports goes into
 * the exchange along with the verifier. The scope is saved only after the exchange reports Done.
 */
#include "net/signin/LGoogleSignIn.h"

#include <string>

#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/signin/LOAuthForm.h"
#include "net/signin/LOAuthTokens.h"
#include "net/signin/LPkce.h"

namespace {

void ShowFailure(void* ownerView, const char* text, const char* title) {
    LMessageBoxParams box;
    box.Init(ownerView, text, title);
    LMessageBox(box);
}

}  // namespace

LTaskResult LGoogleSignIn(void* ownerView, const char* title, const char* section, const char* scope,
                          const LSignInWindowRunner& window) {
    LShortString clientId;
    LPkce pkce;
    const std::string state = LRandomUrlToken(16);
    // The endpoint is looked up here without a query only to learn whether it is available, before
    // a window opens.
    if (!LCloudAppKey(kCloudKeyGoogleClient, clientId) || !LEndpointUrl(kEndpointGoogleAccounts, "/o/oauth2/v2/auth") ||
        !LMakePkce(pkce) || state.empty()) {
        ShowFailure(ownerView, "Signing in to Google is not set up in this version.", "Authorization Failed");
        return LTaskResult::Failed;
    }
    // Google hands out a refresh token only with the user's consent: with
    // none held (never signed in, or signed out) consent is asked for again.
    LString heldRefresh;
    // The result is not checked: a read that leaves heldRefresh empty leads to consent being asked
    // for.
    SettingsReadEncrypted(section, "RefreshToken", nullptr, &heldRefresh);
    const bool askConsent = heldRefresh.IsEmpty();
    LSignInWindowRequest request;
    request.title = title;
    request.state = state;
    // The callback captures locals by reference, so it must not be called after this function
    // returns.
    request.authorizationUrl = [&](const char* redirect) {
        LString query;
        LOAuthAppendParameter(&query, "client_id", clientId.c_str());
        LOAuthAppendParameter(&query, "redirect_uri", redirect);
        LOAuthAppendParameter(&query, "response_type", "code");
        LOAuthAppendParameter(&query, "include_granted_scopes", "true");
        LOAuthAppendParameter(&query, "scope", scope);
        // A refresh token comes only with offline access.
        LOAuthAppendParameter(&query, "access_type", "offline");
        if (askConsent) LOAuthAppendParameter(&query, "prompt", "consent");
        LOAuthAppendParameter(&query, "state", state.c_str());
        // Only the challenge travels through the browser; the verifier is held back until the
        // exchange, where it proves that both requests have the same origin.
        LOAuthAppendParameter(&query, "code_challenge", pkce.challenge.c_str());
        LOAuthAppendParameter(&query, "code_challenge_method", "S256");
        return LEndpointUrl(kEndpointGoogleAccounts, "/o/oauth2/v2/auth", query.c_str()).value_or("");
    };
    LSignInWindowResult outcome;
    // An empty runner is not called; it and a runner returning false both give status 2, which
    // takes the failure path below.
    const int status = window && window(request, outcome) ? outcome.status : 2;
    if (status == 1) return LTaskResult::Cancelled;
    // Status 0 without a code is a failure too, as there would be nothing to exchange.
    if (status != 0 || outcome.code.empty()) {
        ShowFailure(ownerView,
                    "Authorization has failed. Please check that you have permission to authorize applications.",
                    "Authorization Failed");
        return LTaskResult::Failed;
    }
    LTaskResult result =
        LRunProgressTask(ownerView, "Authorizing Tessary to Use Google Account", 0, [&](LWaitable& progress) {
            return GoogleExchangeCode(progress, outcome.code.c_str(), section, outcome.redirectUri.c_str(),
                                      pkce.verifier.c_str());
        });
    if (result == LTaskResult::Done) SaveScopes(section, scope);
    return result;
}
