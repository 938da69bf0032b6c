/*
 * Keeps the stored access tokens of the OAuth mail servers usable and sends messages through
 * Gmail's HTTP interface. EnsureMailAccessToken validates first and turns to a refresh only when
 * validation answers Failed; GetMailAccessToken then reads what that step left in the settings.
 * The settings are the shared state: a token and its expiry are separate values that the refresh
 * code writes together, and GmailSendMessage reads the token without checking it, so the ensure
 * step has to come first. The table near the end ties these functions together for the SMTP
 * client.
 */
#include "net/mail/LMailTokens.h"

#include <cctype>
#include <strings.h>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/codecs/LBase64.h"
#include "foundation/files/LFileLock.h"
#include "foundation/json/LJsonValue.h"
#include "foundation/mail/LMimeText.h"
#include "foundation/memory/LByteBuffer.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/time/LClock.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpsRequests.h"
#include "net/signin/LOAuthForm.h"
#include "net/signin/LOAuthTokens.h"

namespace {

constexpr const char* kAccessToken = "AccessToken";
constexpr const char* kExpires = "AccessTokenExpires";
constexpr const char* kRefreshToken = "RefreshToken";

// A missing or unreadable expiry comes out as 0, because from_chars leaves the value alone when
// the text does not start with a number. The freshness test then takes the token for long expired.
std::int64_t ReadExpiry(const char* section) {
    char text[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, kExpires, "0", text);
    std::int64_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

void ReadToken(const char* section, const char* name, LString* out) {
    SettingsReadEncrypted(section, name, nullptr, out);
}

// Drops the token together with its expiry, so that neither outlives the other. The refresh token
// stays, as it is what a later refresh needs.
void ForgetAccessToken(const char* section) {
    SettingsDeleteValueAndEncrypted(section, kAccessToken);
    SettingsDeleteValueAndEncrypted(section, kExpires);
}

bool IsMicrosoftHost(const char* server) { return IsOAuthMailHost(server) && !IsGmailHost(server); }

// The items of a text split at blanks and control characters.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Compared as unsigned: where char is signed, the bytes of non-ASCII text would be
        // negative and would split words.
        if (static_cast<unsigned char>(c) <= ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

LByteBuffer BodyOf(const LString& form) {
    LByteBuffer body;
    body.SetLength(form.length);
    if (form.length > 0) std::memcpy(body.data, form.c_str(), form.length);
    return body;
}

// The whole file, read under a shared lock; false when it cannot be opened,
// locked or read, or is empty.
bool ReadAttachment(const std::string& path, std::string& bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // The lock comes before fstat so that the size is taken while cooperating writers are kept
    // out. A directory, pipe or device is turned away because its st_size does not tell how many
    // bytes can be read.
    bool ok = FlockWithRetry(fd, LOCK_SH, 1000) == 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              info.st_size > 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            // read may return fewer bytes than asked for, hence the loop. A 0 before the expected
            // size means that the file has shrunk, and it fails rather than leaving zero bytes at
            // the end of the attachment.
            if (n <= 0) ok = false;
            else done += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return ok;
}

const char* AttachmentType(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && strcasecmp(name.c_str() + dot, ".pdf") == 0) return "application/pdf";
    return LMimeAttachmentType(name);
}

}  // namespace

bool LMailTokenIsFresh(const char* token, std::int64_t expires) {
    // At least 1,200 seconds must remain: with 1,200 left the token passes, with 1,199 it does
    // not. A token issued for 3,600 seconds therefore counts as fresh for its first 40 minutes,
    // and one that passes has 20 minutes left for the send.
    return token != nullptr && *token && expires - LSecondsNow() > 1199;
}

LTaskResult ValidateMicrosoftToken(LWaitable& observer) {
    LString token;
    ReadToken(kMicrosoftAuthSection, kAccessToken, &token);
    if (token.IsEmpty()) return LTaskResult::Failed;
    if (!LMailTokenIsFresh(token.c_str(), ReadExpiry(kMicrosoftAuthSection))) {
        ForgetAccessToken(kMicrosoftAuthSection);
        return LTaskResult::Failed;
    }
    const std::optional<std::string> url = LEndpointUrl(kEndpointMicrosoftGraph, "/v1.0/me");
    if (!url) return LTaskResult::Failed;
    LString headers, reply;
    headers.Format("Authorization: Bearer %s", token.c_str());
    LTaskResult result = HttpsGet(observer, url->c_str(), nullptr, headers.c_str(), nullptr, &reply, nullptr, false,
                                  nullptr);
    // Only a failure drops the token. After a cancelled request nothing is known about it, so it
    // stays stored.
    if (result == LTaskResult::Failed) ForgetAccessToken(kMicrosoftAuthSection);
    return result;
}

// Decides from the stored values alone, without a request. A stale token is left in place here; a
// successful refresh overwrites it.
LTaskResult ValidateGoogleToken(LWaitable& observer, const char* section) {
    observer.SetStatusText("Validating Access Token", 0);
    LString token;
    ReadToken(section, kAccessToken, &token);
    const std::int64_t expires = ReadExpiry(section);
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    return expires >= 1 && LMailTokenIsFresh(token.c_str(), expires) ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult StoreMicrosoftTokenReply(LWaitable& observer, const char* body) {
    LString access, refresh;
    std::int64_t expiry = 0;
    // Nothing is written until the reply has parsed and holds an access token, so a bad reply
    // leaves the stored values as they were.
    if (ParseTokenReply(observer, &access, &expiry, &refresh, body) != LTaskResult::Done || access.IsEmpty()) {
        return LTaskResult::Failed;
    }
    LShortString expires;
    // Stored as it comes from ParseTokenReply and later compared with LSecondsNow, so this has to
    // be a point in time, not a lifetime.
    expires.Format("%lld", static_cast<long long>(expiry));
    SettingsWriteEncrypted(kMicrosoftAuthSection, kAccessToken, access.c_str());
    SettingsWriteStringCurrentUser(kMicrosoftAuthSection, kExpires, expires.c_str());
    // A reply without a refresh token keeps the stored one, which would otherwise be lost and
    // force a new sign-in.
    if (!refresh.IsEmpty()) SettingsWriteEncrypted(kMicrosoftAuthSection, kRefreshToken, refresh.c_str());
    return LTaskResult::Done;
}

LTaskResult RefreshMicrosoftToken(LWaitable& observer, const char* scope) {
    observer.SetStatusText("Refreshing access token", 0);
    LString refresh;
    ReadToken(kMicrosoftAuthSection, kRefreshToken, &refresh);
    if (refresh.IsEmpty()) {
        LProgressRangeObserver check(&observer, 0.0, 0.1);
        return ValidateMicrosoftToken(check);
    }
    // Removed before the request: if the refresh then fails or is stopped, no old access token is
    // left to be used. The refresh token is still there for the next attempt.
    ForgetAccessToken(kMicrosoftAuthSection);
    LShortString clientId, secret;
    const std::optional<std::string> url = LEndpointUrl(kEndpointMicrosoftLogin, "/consumers/oauth2/v2.0/token");
    if (!LCloudAppKey(kCloudKeyMicrosoftClient, clientId) || !url) return LTaskResult::Failed;
    LString form;
    LOAuthAppendParameter(&form, "client_id", clientId.c_str());
    if (LCloudAppKey(kCloudKeyMicrosoftSecret, secret)) LOAuthAppendParameter(&form, "client_secret", secret.c_str());
    LOAuthAppendParameter(&form, "scope", scope);
    LOAuthAppendParameter(&form, "refresh_token", refresh.c_str());
    LOAuthAppendParameter(&form, "grant_type", "refresh_token");
    LProgressRangeObserver request(&observer, 0.1, 0.8);
    LString reply;
    LTaskResult result = HttpsPostText(request, url->c_str(), form.c_str(), &reply, 120000,
                                       "application/x-www-form-urlencoded", nullptr);
    if (result != LTaskResult::Done) {
        if (result == LTaskResult::Failed) observer.ReportError("Couldn't request access token.");
        return result;
    }
    LProgressRangeObserver parse(&observer, 0.9, 0.1);
    if (StoreMicrosoftTokenReply(parse, reply.c_str()) != LTaskResult::Done) {
        observer.ReportError("Couldn't parse access token from response.");
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// Exchanges the stored refresh token for a new access token. The new values are written at the
// very end, after the parse and the scope check, so an earlier return stores no half-checked
// token.
LTaskResult RefreshGoogleToken(LWaitable& observer, const char* section, const char* scope) {
    if (!HasScopes(section, scope)) return LTaskResult::Failed;
    LString refresh;
    ReadToken(section, kRefreshToken, &refresh);
    if (refresh.IsEmpty()) return LTaskResult::Failed;
    observer.SetStatusText("Retrieving Access Token...", 0);
    LShortString clientId, secret;
    const std::optional<std::string> url = LEndpointUrl(kEndpointGoogleToken, "/token");
    if (!LCloudAppKey(kCloudKeyGoogleClient, clientId) || !url) return LTaskResult::Failed;
    LString form;
    LOAuthAppendParameter(&form, "refresh_token", refresh.c_str());
    LOAuthAppendParameter(&form, "client_id", clientId.c_str());
    if (LCloudAppKey(kCloudKeyGoogleSecret, secret)) LOAuthAppendParameter(&form, "client_secret", secret.c_str());
    LOAuthAppendParameter(&form, "grant_type", "refresh_token");
    LByteBuffer body = BodyOf(form);
    LString reply;
    LTaskResult result = HttpsSend(observer, "POST", url->c_str(), "", nullptr, nullptr, &body, &reply,
                                   "application/x-www-form-urlencoded", 1200000);
    if (result != LTaskResult::Done) return LTaskResult::Failed;
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    LJsonValue root;
    LJsonCursor cursor;
    if (ParseJson(cursor, &observer, &root, reply.c_str()) != LJsonParseResult::Done) return LTaskResult::Failed;
    const char* access = LJsonStringMember(root, "access_token");
    if (access == nullptr || *access == 0) return LTaskResult::Failed;
    // Every scope asked for must have been granted: a reply with fewer
    // scopes leaves the stored values alone.
    const char* granted = LJsonStringMember(root, "scope");
    const std::vector<std::string> grantedItems = Words(granted ? granted : "");
    std::string requested = scope ? scope : "";
    // The scopes asked for are separated by '+', the granted ones by blanks. For "a+b" the items
    // are the ranges 0 to 1 and 2 to 3; start then becomes 4 and the loop ends. An empty scope
    // yields one empty item, which counts as found.
    for (std::size_t start = 0; start <= requested.size();) {
        std::size_t end = requested.find('+', start);
        if (end == std::string::npos) end = requested.size();
        const std::string item = requested.substr(start, end - start);
        bool found = item.empty();
        for (const std::string& grantedItem : grantedItems) {
            if (item.rfind(grantedItem, 0) == 0) found = true;
        }
        if (!found) return LTaskResult::Failed;
        start = end + 1;
    }
    std::int64_t lifetime = 0;
    if (const LJsonValue* expires = root.FindMember("expires_in"); expires != nullptr && expires->type == kJsonNumber) {
        lifetime = expires->numberKind == kJsonInteger ? expires->value.i : static_cast<std::int64_t>(expires->value.d);
    }
    // Still 0 when expires_in is missing or is not a number, and when the reply itself says 0.
    if (lifetime == 0) lifetime = kDefaultTokenLifetime;
    LShortString expiry;
    // The reply gives a lifetime, the settings hold a point in time: 3600 received at time 1000000
    // is stored as 1003600.
    expiry.Format("%lld", static_cast<long long>(LSecondsNow() + lifetime));
    SettingsWriteEncrypted(section, kAccessToken, access);
    SettingsWriteStringCurrentUser(section, kExpires, expiry.c_str());
    return LTaskResult::Done;
}

LTaskResult ValidateMailAccessToken(LWaitable& observer, const char* server) {
    if (IsMicrosoftHost(server)) return ValidateMicrosoftToken(observer);
    if (IsGmailHost(server)) return ValidateGoogleToken(observer, kGmailAuthSection);
    return LTaskResult::Failed;
}

LTaskResult EnsureMailAccessToken(LWaitable& observer, const char* server) {
    LTaskResult result = ValidateMailAccessToken(observer, server);
    // Done and Cancelled both end here; going on after a cancel would start a refresh the user has
    // just stopped.
    if (result != LTaskResult::Failed) return result;
    if (IsMicrosoftHost(server)) return RefreshMicrosoftToken(observer, kOutlookMailScope);
    if (IsGmailHost(server)) return RefreshGoogleToken(observer, kGmailAuthSection, kGmailSendScope);
    return LTaskResult::Failed;
}

void GetMailAccessToken(const char* server, LString* out) {
    out->Empty();
    if (IsMicrosoftHost(server)) ReadToken(kMicrosoftAuthSection, kAccessToken, out);
    else if (IsGmailHost(server)) ReadToken(kGmailAuthSection, kAccessToken, out);
}

// Builds the headers, a blank line and the body. With attachments the text becomes the first part
// of a multipart message, so the same Content-Type line serves once as the message's own header
// and once as that part's header. GmailSendMessage then encodes the result as a whole.
std::string GmailRawMessage(const LEmailMessage& message) {
    std::string raw = "To: " + message.to + "\nSubject: " + message.subject + "\n";
    if (!message.attachments.empty()) {
        raw += "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"boundarymixed\"\n\n--boundarymixed\n";
    }
    raw += "Content-Type: text/plain; charset=\"UTF-8\"\n\n" + message.body;
    if (message.attachments.empty()) return raw;
    for (const std::string& path : message.attachments) {
        std::string bytes;
        if (!ReadAttachment(path, bytes)) continue;
        const std::string name = LMimeAttachmentName(path);
        LString encoded;
        Base64EncodeToString(bytes.data(), bytes.size(), &encoded, kBase64NoLineBreaks);
        std::string lines;
        // Cuts the single encoded line into lines of 76 characters: 100 bytes encode to 136
        // characters, which become lines of 76 and 60. The break goes before each line but the
        // first, so there is none at the end.
        for (std::size_t at = 0; at < encoded.length; at += 76) {
            if (at > 0) lines += "\n";
            lines.append(encoded.c_str() + at, std::min<std::size_t>(76, encoded.length - at));
        }
        raw += "\n\n--boundarymixed\nContent-Type: " + std::string(AttachmentType(name)) +
               "\nContent-Disposition: attachment; filename=\"" + name +
               "\"\nContent-Transfer-Encoding: base64\n\n" + lines + "\n\n";
    }
    return raw + "--boundarymixed--";
}

LTaskResult GmailSendMessage(LWaitable& observer, const LEmailMessage& message) {
    if (!IsGmailHost(message.server.c_str())) return LTaskResult::Failed;
    observer.SetIndeterminate();
    observer.SetStatusText("Validating Credentials", 1);
    if (message.to.find_first_not_of(" \t,") == std::string::npos) {
        observer.ReportError("No recipients listed to receive email.");
        return LTaskResult::Failed;
    }
    // A line break in a header would start a header of its own.
    if (!LMimeHeaderValueIsSafe(message.to) || !LMimeHeaderValueIsSafe(message.subject)) return LTaskResult::Failed;
    observer.SetStatusText("Creating Email", 1);
    LString token;
    ReadToken(kGmailAuthSection, kAccessToken, &token);
    const std::string raw = GmailRawMessage(message);
    LString encoded;
    Base64EncodeToString(raw.data(), raw.size(), &encoded, kBase64NoPadding | kBase64NoLineBreaks);
    LString body;
    body.Format("{\"%J\":\"%J\"}", "raw", encoded.c_str());
    observer.SetStatusText("Sending Email", 1);
    const std::optional<std::string> url = LEndpointUrl(kEndpointGmailApi, "/gmail/v1/users/me/messages/send");
    if (!url) return LTaskResult::Failed;
    LString headers, reply;
    headers.Format("Authorization: Bearer %s", token.c_str());
    LProgressRangeObserver request(&observer, 0.0, 0.1);
    LTaskResult result =
        HttpsPostText(request, url->c_str(), body.c_str(), &reply, 240000, "application/json", headers.c_str());
    if (result != LTaskResult::Done) return result;
    // Only Gmail's word that the message went counts: an empty reply proves nothing.
    return std::strstr(reply.c_str(), "SENT") != nullptr ? LTaskResult::Done : LTaskResult::Failed;
}

namespace {

// Adds the user's way out to a failed ensure step. A cancelled one passes through silently, since
// the user stopped it.
LTaskResult EnsureForSmtp(LWaitable& observer, const char* server, const char*) {
    LTaskResult result = EnsureMailAccessToken(observer, server);
    if (result == LTaskResult::Failed) {
        LString text;
        text.Format("The sign-in to the mail server \"%s\" is missing or has expired. Open Email Settings and "
                    "press OK to sign in again.",
                    server);
        observer.ReportError(text.c_str());
    }
    return result;
}

std::string AccessTokenForSmtp(const char* server, const char*) {
    LString token;
    GetMailAccessToken(server, &token);
    return token.c_str();
}

// Filled by position, so the order must match the fields of LMailOAuthOperations. The last one,
// authorizeHost, is null and has to be tested before a call.
const LMailOAuthOperations kOperations = {&EnsureForSmtp, &AccessTokenForSmtp, &GmailSendMessage, nullptr};

}  // namespace

const LMailOAuthOperations* LMailTokenOperations() { return &kOperations; }
