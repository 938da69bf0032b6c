// Signing in to Dropbox: the authorization-code flow with PKCE, through the
// sign-in window (the user's browser sends the code back to the loopback
// receiver), or, when no window can be shown, through the code the user
// copies from Dropbox's page.

#include <string>

#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LTrimSpaces.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/cloud/LDropboxRequests.h"
#include "net/cloud/LDropboxStorage.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/signin/LOAuthForm.h"
#include "net/signin/LPkce.h"
#include "net/signin/LSignInRedirect.h"

namespace {

constexpr const char* kNotSetUp = "The cloud storage service is not set up in this version.";

// The sign-in page with the parameters every flow sends ("" when the
// service's address is not set up).
std::string AuthorizationUrl(const char* appKey, const LPkce& pkce, const char* redirectUri, const char* state) {
    LString query;
    LOAuthAppendParameter(&query, "response_type", "code");
    LOAuthAppendParameter(&query, "client_id", appKey);
    if (redirectUri != nullptr) LOAuthAppendParameter(&query, "redirect_uri", redirectUri);
    if (state != nullptr) LOAuthAppendParameter(&query, "state", state);
    LOAuthAppendParameter(&query, "code_challenge", pkce.challenge.c_str());
    LOAuthAppendParameter(&query, "code_challenge_method", "S256");
    LOAuthAppendParameter(&query, "token_access_type", "offline");
    return LEndpointUrl(kEndpointDropboxWeb, "/oauth2/authorize", query.c_str()).value_or("");
}

// The token request's form: the code, and how this program proves it asked
// for it.
LString ExchangeForm(const char* code, const char* appKey, const LPkce& pkce, const char* redirectUri) {
    LString form;
    LOAuthAppendParameter(&form, "code", code);
    LOAuthAppendParameter(&form, "grant_type", "authorization_code");
    LOAuthAppendParameter(&form, "client_id", appKey);
    LShortString secret;
    if (LCloudAppKey(kCloudKeyDropboxSecret, secret)) LOAuthAppendParameter(&form, "client_secret", secret.c_str());
    LOAuthAppendParameter(&form, "code_verifier", pkce.verifier.c_str());
    if (redirectUri != nullptr) LOAuthAppendParameter(&form, "redirect_uri", redirectUri);
    return form;
}

// Posts the form to the token endpoint and stores what comes back.
LTaskResult ExchangeCode(LWaitable& observer, const LString& form) {
    LString reply;
    LProgressRangeObserver request(&observer, 0.0, 0.95);
    LTaskResult result = LDropboxPostForm(request, "/oauth2/token", form, &reply);
    if (result != LTaskResult::Done) {
        if (result == LTaskResult::Failed) observer.ReportError("Couldn't request access token.");
        return result;
    }
    LProgressRangeObserver parse(&observer, 0.95, 0.05);
    if (LDropboxStoreTokenReply(parse, reply) != LTaskResult::Done) {
        observer.ReportError("Couldn't parse access token from response.");
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

}  // namespace

LTaskResult LDropboxStorage::Authorize(LWaitable& observer, LCloudAccess) {
    LShortString appKey;
    if (!LCloudAppKey(kCloudKeyDropboxApp, appKey)) {
        errorText_ = kNotSetUp;
        return LTaskResult::Failed;
    }
    const LSignInWindowRunner& runner = LGetSignInWindowRunner();
    LPkce pkce;
    const std::string state = LRandomUrlToken(16);
    if (!runner || !LMakePkce(pkce) || state.empty()) return AuthorizeWithCode(observer);

    LSignInWindowRequest request;
    request.title = "Dropbox Authorization";
    request.state = state;
    request.authorizationUrl = [&](const char* redirectUri) {
        return AuthorizationUrl(appKey.c_str(), pkce, redirectUri, state.c_str());
    };
    LSignInWindowResult outcome;
    if (!runner(request, outcome)) return AuthorizeWithCode(observer);
    if (outcome.status == 1) return LTaskResult::Cancelled;
    if (outcome.status != 0) {
        LMessageBoxParams box;
        box.Init(nullptr, "Couldn't authorize application.", "Authorization Failed");
        LMessageBox(box);
        return LTaskResult::Failed;
    }
    LTaskResult result =
        ExchangeCode(observer, ExchangeForm(outcome.code.c_str(), appKey.c_str(), pkce, outcome.redirectUri.c_str()));
    if (result == LTaskResult::Done) LoadToken();
    return result;
}

LTaskResult LDropboxStorage::AuthorizeWithCode(LWaitable& observer) {
    LShortString appKey;
    LPkce pkce;
    if (!LCloudAppKey(kCloudKeyDropboxApp, appKey)) {
        errorText_ = kNotSetUp;
        return LTaskResult::Failed;
    }
    if (!LMakePkce(pkce)) return LTaskResult::Failed;
    const std::string page = AuthorizationUrl(appKey.c_str(), pkce, nullptr, nullptr);
    if (page.empty()) return LTaskResult::Failed;
    // The code is asked for only when its page is in front of the user.
    if (!OpenURL(page.c_str())) {
        observer.ReportError("No web browser could open the Dropbox sign-in page.");
        return LTaskResult::Failed;
    }
    LTextPromptParams prompt;
    prompt.title.Set("Dropbox Access Code");
    prompt.label.Set("Copy and paste the code from the Dropbox web page here:");
    if (!LPromptForText(prompt)) return LTaskResult::Cancelled;
    const std::string code = LTrimSpaces(prompt.text.c_str());
    LTaskResult result = ExchangeCode(observer, ExchangeForm(code.c_str(), appKey.c_str(), pkce, nullptr));
    if (result == LTaskResult::Done) LoadToken();
    return result;
}
