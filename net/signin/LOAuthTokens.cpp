/*
 * Reads token endpoint replies and keeps a Google sign-in's tokens and scopes in a settings
 * section. GoogleExchangeCode posts the code as a form, reads the reply and writes the tokens
 * itself, while ParseTokenReply hands the values back and stores nothing. SaveScopes and HasScopes
 * share one text, the scopes joined by "+"; both reach it through ScopeForms and StoredScopes, so
 * a section named with or without its trailing "/" leads to the same list.
 */
#include "net/signin/LOAuthTokens.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/json/LJsonLite.h"
#include "foundation/json/LJsonValue.h"
#include "foundation/memory/LByteBuffer.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/time/LClock.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpsRequests.h"
#include "net/signin/LOAuthForm.h"

namespace {

constexpr const char* kScopesName = "Scopes";

// The section with and without its trailing "/".
void ScopeForms(const char* section, std::string& withSlash, std::string& withoutSlash) {
    withoutSlash = section ? section : "";
    // One "/" at most is dropped: "Mail/" and "Mail" both give "Mail/" and "Mail". A null section
    // gives "/" and "".
    if (!withoutSlash.empty() && withoutSlash.back() == '/') withoutSlash.pop_back();
    withSlash = withoutSlash + "/";
}

std::string StoredScopes(const std::string& withSlash, const std::string& withoutSlash) {
    LString value;
    SettingsReadValue(kSettingsCurrentUser, withSlash.c_str(), kScopesName, "", &value);
    // The form without the slash is read only when the other holds nothing.
    if (value.IsEmpty()) SettingsReadValue(kSettingsCurrentUser, withoutSlash.c_str(), kScopesName, "", &value);
    return value.c_str();
}

std::vector<std::string> SplitScopes(const std::string& text) {
    std::vector<std::string> scopes;
    std::size_t start = 0;
    // start may equal the size, after a trailing "+" or for empty text; substr then gives an empty
    // piece, which is dropped. Thus "a++b+" yields "a" and "b".
    while (start <= text.size()) {
        std::size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        // A piece keeps at most its first 259 characters. Stored and requested scopes are both
        // split here, so they are cut alike before they are compared.
        std::string scope = text.substr(start, std::min<std::size_t>(end - start, 259));
        if (!scope.empty()) scopes.push_back(scope);
        start = end + 1;
    }
    return scopes;
}

// Compares whole elements, so "mail" is not found in "mail.read+files".
bool HasElement(const std::string& list, const std::string& scope) {
    for (const std::string& element : SplitScopes(list)) {
        if (element == scope) return true;
    }
    return false;
}

}  // namespace

LTaskResult ParseTokenReply(LWaitable& observer, LString* accessToken, std::int64_t* expiry, LString* refreshToken,
                            const char* body) {
    // Taken before the parsing, so the time that takes cannot push the expiry later: 1000 here
    // with 3600 seconds gives 4600.
    const std::int64_t now = LSecondsNow();
    accessToken->Empty();
    refreshToken->Empty();
    *expiry = 0;
    LJsonValue root;
    LJsonCursor cursor;
    if (ParseJson(cursor, &observer, &root, body ? body : "") != LJsonParseResult::Done) return LTaskResult::Failed;
    const LJsonValue* access = root.FindMember("access_token");
    if (access == nullptr) return LTaskResult::Failed;
    if (access->type == kJsonString) *accessToken = access->string.c_str();
    const LJsonValue* expires = root.FindMember("expires_in");
    if (expires == nullptr || expires->type != kJsonNumber) return LTaskResult::Failed;
    // A fractional number loses its fraction, so 0.5 becomes 0 and is refused below.
    const std::int64_t seconds = expires->numberKind == kJsonInteger ? expires->value.i
                                                                     : static_cast<std::int64_t>(expires->value.d);
    if (seconds == 0) return LTaskResult::Failed;
    *expiry = now + seconds;
    if (const char* refresh = LJsonStringMember(root, "refresh_token")) *refreshToken = refresh;
    return LTaskResult::Done;
}

LTaskResult GoogleExchangeCode(LWaitable& observer, const char* code, const char* section, const char* redirectUri,
                               const char* codeVerifier) {
    // A cancelled sign-in ends here before the code is sent.
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    observer.SetStatusText("Requesting access token", 0);
    LShortString clientId, secret;
    const std::optional<std::string> url = LEndpointUrl(kEndpointGoogleToken, "/token");
    // The client id and the address are both required; the secret is optional and is left out of
    // the form when empty.
    if (!LCloudAppKey(kCloudKeyGoogleClient, clientId) || !url) return LTaskResult::Failed;
    LCloudAppKey(kCloudKeyGoogleSecret, secret);
    LString form;
    LOAuthAppendParameter(&form, "code", code);
    LOAuthAppendParameter(&form, "client_id", clientId.c_str());
    if (!secret.IsEmpty()) LOAuthAppendParameter(&form, "client_secret", secret.c_str());
    LOAuthAppendParameter(&form, "redirect_uri", redirectUri);
    LOAuthAppendParameter(&form, "grant_type", "authorization_code");
    // Must be the verifier whose challenge went with the sign-in page, or the server refuses the
    // code.
    if (codeVerifier != nullptr && *codeVerifier) LOAuthAppendParameter(&form, "code_verifier", codeVerifier);
    LByteBuffer body;
    body.SetLength(form.length);
    if (form.length > 0) std::memcpy(body.data, form.c_str(), form.length);
    LString reply;
    LTaskResult result = HttpsSend(observer, "POST", url->c_str(), "", nullptr, nullptr, &body, &reply,
                                   "application/x-www-form-urlencoded", 1200000);
    if (result != LTaskResult::Done) {
        // A cancelled request passes through without an error message.
        if (result == LTaskResult::Failed) observer.ReportError("Unable to post authorization request.");
        return result;
    }
    LJsonLiteContext context;
    LJsonLiteObject object;
    const char* at = reply.c_str();
    LJsonLiteParseObject(context, &at, &object);
    LString access, expiresIn, refresh;
    LJsonLiteGetValue(context, &object, "access_token", access);
    LJsonLiteGetValue(context, &object, "expires_in", expiresIn);
    LJsonLiteGetValue(context, &object, "refresh_token", refresh);
    // Freed before the checks, so none of the returns below has to do it.
    LJsonLiteFreeMembers(&object.members);
    // Unlike ParseTokenReply, this asks for a refresh token too, and nothing is stored unless all
    // three values are there.
    if (access.IsEmpty() || expiresIn.IsEmpty() || refresh.IsEmpty()) {
        observer.ReportError("Tokens were not valid");
        return LTaskResult::Failed;
    }
    const std::int64_t now = LSecondsNow();
    std::int64_t seconds = 0;
    std::from_chars(expiresIn.c_str(), expiresIn.c_str() + expiresIn.length, seconds);
    // The last point where cancelling leaves the stored tokens untouched; the writes below run
    // without another check.
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    LShortString expires;
    expires.Format("%lld", static_cast<long long>(now + seconds));
    // The writes run in this order and stop at the first that fails; those already made stay.
    if (!SettingsWriteEncrypted(section, "AccessToken", access.c_str()) ||
        !SettingsWriteStringCurrentUser(section, "AccessTokenExpires", expires.c_str()) ||
        !SettingsWriteEncrypted(section, "RefreshToken", refresh.c_str())) {
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// Adds to the stored list and takes nothing away: saving "a+b" over "b+c" gives "b+c+a".
void SaveScopes(const char* section, const char* scopes) {
    std::string withSlash, withoutSlash;
    ScopeForms(section, withSlash, withoutSlash);
    std::string list = StoredScopes(withSlash, withoutSlash);
    if (list.empty()) {
        list = scopes ? scopes : "";
    } else {
        for (const std::string& scope : SplitScopes(scopes ? scopes : "")) {
            if (!HasElement(list, scope)) list += "+" + scope;
        }
    }
    // Both forms get the same list, so they agree whichever one is read later.
    for (const std::string* form : {&withSlash, &withoutSlash}) {
        SettingsEnsureParents(kSettingsCurrentUser, form->c_str());
        SettingsWriteStringCurrentUser(form->c_str(), kScopesName, list.c_str());
    }
}

bool HasScopes(const char* section, const char* scopes) {
    std::string withSlash, withoutSlash;
    ScopeForms(section, withSlash, withoutSlash);
    const std::string list = StoredScopes(withSlash, withoutSlash);
    const std::string requested = scopes ? scopes : "";
    // Must come before the next test, since an empty list is a prefix of any text and would grant
    // everything.
    if (list.empty()) return false;
    if (requested.rfind(list, 0) == 0) return true;
    // The order of the scopes does not matter here: a stored "a+b" grants "b+a" but not "b+c".
    for (const std::string& scope : SplitScopes(requested)) {
        if (!HasElement(list, scope)) return false;
    }
    return true;
}
