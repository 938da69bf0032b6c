/*
 * Carries out Dropbox file operations over HTTPS: upload, download, delete, existence checks,
 * listing, copy, move and folder creation, along with the account check and token renewal. An
 * operation normalizes its paths, builds its JSON argument with LJsonQuote, and sends it either as
 * the body to the API host or, through LDropboxHeaderArg, as a header to the content host.
 * Requests share token_, which LoadToken copies from the encrypted settings, so new tokens must be
 * stored first and then loaded. Results come back as LTaskResult, while errorText_ or the observer
 * carries the reason for some failures.
 */
#include "net/cloud/LDropboxStorage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileLock.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/text/LFormat.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/cloud/LDropboxRequests.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/signin/LOAuthForm.h"
#include "net/http/LHttpsRequests.h"

namespace {

// Twenty minutes, because one such request may carry a whole file of up to kDropboxChunkSize
// bytes.
constexpr std::int64_t kDropboxRequestTimeoutMs = 1200000;
// The session limits apply to one request at a time, so a long chunked upload may take far longer
// than 40 seconds in total. The account check uses the same pair.
constexpr std::int64_t kSessionSendTimeoutMs = 40000;
constexpr std::int64_t kSessionReplyTimeoutMs = 40000;

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// Returns a JSON fragment with its own quotes or braces, so callers splice it in unquoted.
// Overwrite wins over a revision; without either, "add" is used. Revision "5f" without overwrite
// gives {".tag":"update","update":"5f"}.
std::string ModeArgument(bool overwrite, const char* revision) {
    if (overwrite) return "\"overwrite\"";
    if (revision != nullptr && *revision) return "{\".tag\":\"update\",\"update\":" + LJsonQuote(revision) + "}";
    return "\"add\"";
}

// True when the reply names the file with the size that was sent: the only
// proof that the service committed the upload.
bool CommitConfirmed(const LString& reply, std::uint64_t size) {
    // Parsed without an observer, so a malformed reply is not reported here; the caller sets its
    // own message when this returns false.
    LJsonValue root;
    LJsonCursor cursor;
    if (ParseJson(cursor, nullptr, &root, reply.c_str()) != LJsonParseResult::Done) return false;
    const LJsonValue* sizeNode = root.FindMember("size");
    if (sizeNode == nullptr || sizeNode->type != kJsonNumber || sizeNode->numberKind != kJsonInteger) return false;
    // The sign is tested before the cast: -1 would otherwise turn into the largest 64-bit value
    // and be compared as a real size.
    return sizeNode->value.i >= 0 && static_cast<std::uint64_t>(sizeNode->value.i) == size;
}

}  // namespace

// Null text gives the empty literal, two quotes, so the surrounding JSON stays well formed. Each
// string placed in a request argument goes through here, since a quote or backslash in a path
// would otherwise end the literal early.
std::string LJsonQuote(const char* text) {
    LString quoted;
    quoted.Format("\"%J\"", text ? text : "");
    return std::string(quoted.c_str(), quoted.length);
}

std::string LDropboxHeaderArg(const std::string& json) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    auto escape = [&](std::uint32_t unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < json.size();) {
        unsigned char c = static_cast<unsigned char>(json[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Counts the continuation bytes that the lead byte announces. Zero marks a byte that
        // cannot start a character: a stray continuation byte, 0xC0 and 0xC1 (which could only
        // start overlong forms), or 0xF5 and above.
        const int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        std::uint32_t point = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : c & 0x1Fu;
        // The last continuation byte must lie inside the string, so a character cut off at the end
        // counts as invalid and is never read past the end.
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < json.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(json[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            point = point << 6 | (next & 0x3Fu);
        }
        // Rejects overlong forms, surrogates and values above 0x10FFFF. The bytes E0 80 AF decode
        // to 0x2F, which is below 0x800, so they are not accepted as a slash.
        if (valid && ((extra == 2 && point < 0x800) || (extra == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
                      (point >= 0xD800 && point <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            escape(0xFFFD);
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            escape(0xD800 + (point >> 10));
            escape(0xDC00 + (point & 0x3FF));
        } else {
            escape(point);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

LDropboxStorage::LDropboxStorage() : LCloudStorage(LCloudProvider::Dropbox) { LoadToken(); }

// Copies the stored access token into token_, where the request headers read it.
// LDropboxStoreTokenReply writes only the settings, so this must follow it or requests go on using
// the old token.
void LDropboxStorage::LoadToken() {
    // Whole, whatever the length the service gave it.
    SettingsReadEncrypted(kDropboxSettingsSection, kDropboxTokenName, nullptr, &token_);
}

// Null is treated like the empty path and so means the root. "docs/a.txt" becomes "/docs/a.txt"; a
// path that already starts with a slash is copied as it is, with doubled or trailing slashes left
// in.
void LDropboxStorage::NormalizePath(const char* path, LShortString& out) {
    const char* text = path ? path : "";
    if (std::strcmp(text, "/") == 0 || *text == 0) {
        out.Set("");
    } else if (*text == '/') {
        out.Set(text);
    } else {
        out.Format("/%s", text);
    }
}

LTaskResult LDropboxStorage::ApiRequest(LWaitable& observer, const char* path, const std::string& body,
                                        LString* reply) {
    // No URL means that the service's address is not set up, and the call fails before anything is
    // sent.
    const std::optional<std::string> url = LEndpointUrl(kEndpointDropboxApi, path);
    if (!url) return LTaskResult::Failed;
    LString headers;
    // The header is built anew for each request, so a token renewed by RefreshToken is used from
    // the next call on.
    headers.Format("Authorization: Bearer %s", token_.c_str());
    LByteBuffer bytes;
    bytes.SetLength(body.size());
    if (!body.empty()) std::memcpy(bytes.data, body.data(), body.size());
    return HttpsSend(observer, "POST", url->c_str(), "", headers.c_str(), nullptr, &bytes, reply, "application/json",
                     kDropboxRequestTimeoutMs);
}

// Hands the observer to the parser, unlike the other parses here, which pass null because a reply
// that is not JSON is an expected case for them.
LTaskResult LDropboxStorage::ParseReply(LWaitable& observer, const LString& reply, LJsonValue& root) {
    LJsonCursor cursor;
    return ParseJson(cursor, &observer, &root, reply.c_str()) == LJsonParseResult::Done ? LTaskResult::Done
                                                                                         : LTaskResult::Failed;
}

LTaskResult LDropboxStorage::ApiRequestChecked(LWaitable& observer, const char* path, const std::string& body,
                                               LString* reply) {
    // The body has to be inspected even when the caller does not want it, so a local string stands
    // in for a null reply.
    LString local;
    LString* target = reply ? reply : &local;
    LTaskResult result = ApiRequest(observer, path, body, target);
    if (result != LTaskResult::Done) return result;
    LJsonValue root;
    LJsonCursor cursor;
    // Only a parsed reply with a non-empty summary turns success into failure. An empty body, or
    // one that is not JSON, leaves the result at Done.
    if (ParseJson(cursor, nullptr, &root, target->c_str()) == LJsonParseResult::Done) {
        const char* summary = LJsonStringMember(root, "error_summary");
        if (summary != nullptr && *summary) {
            observer.ReportError(summary);
            return LTaskResult::Failed;
        }
    }
    return LTaskResult::Done;
}

// Leaves errorText_ as it was when the reply is empty, is not JSON or has no summary, so callers
// cannot count on a new text after this call.
void LDropboxStorage::ParseDropboxError(LWaitable&, const LString& reply) {
    if (reply.IsEmpty()) return;
    LJsonValue root;
    LJsonCursor cursor;
    if (ParseJson(cursor, nullptr, &root, reply.c_str()) != LJsonParseResult::Done) return;
    const char* summary = LJsonStringMember(root, "error_summary");
    if (summary == nullptr) return;
    LShortString cut(summary);
    errorText_ = cut.c_str();
}

// Uses HttpsPostBuffer instead of ApiRequest because the HTTP status is needed to tell a refused
// token from other refusals. The reason stays None when the request itself fails or is cancelled.
LTaskResult LDropboxStorage::GetCurrentAccount(LWaitable& observer, LString* reply, LCloudAccessReason* reason) {
    if (reason) *reason = LCloudAccessReason::None;
    // Without a token the answer is known, so no request is made.
    if (token_.IsEmpty()) {
        if (reason) *reason = LCloudAccessReason::NeedsSignIn;
        return LTaskResult::Failed;
    }
    observer.SetStatusText("Request Account Information", 0);
    observer.SetStatusText("Preparing request...", 1);
    observer.SetProgress(0.0);
    const std::optional<std::string> url = LEndpointUrl(kEndpointDropboxApi, "/2/users/get_current_account");
    if (!url) return LTaskResult::Failed;
    LString headers;
    headers.Format("Authorization: Bearer %s", token_.c_str());
    int status = 0;
    LString body;
    LTaskResult result = HttpsPostBuffer(observer, "POST", url->c_str(), headers.c_str(), nullptr, 0, &status, &body,
                                         kSessionSendTimeoutMs, kSessionReplyTimeoutMs);
    // Filled for refusals too, so the caller can read the service's error body; a status of 0
    // means there was no answer to copy.
    if (status != 0 && reply != nullptr) *reply = body;
    if (result != LTaskResult::Done) return result;
    if (!IsSuccess(status)) {
        // 401 and 403 lead VerifyAccess to try the refresh token. Another status, such as 500,
        // gives Refused, where a new token would not be tried.
        if (reason) *reason = status == 401 || status == 403 ? LCloudAccessReason::NeedsSignIn : LCloudAccessReason::Refused;
        return LTaskResult::Failed;
    }
    observer.SetStatusText("Request completed", 1);
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

// Checks the account, renews the token at most once, and checks again. The single retry keeps a
// service that refuses even the new token from causing a loop.
LTaskResult LDropboxStorage::VerifyAccess(LWaitable& observer, LCloudAccessReason* reason, LCloudAccess) {
    LCloudAccessReason local = LCloudAccessReason::None;
    // The decision below depends on the reason, so it is collected even when the caller passes
    // null.
    LCloudAccessReason* why = reason ? reason : &local;
    LTaskResult result = GetCurrentAccount(observer, nullptr, why);
    // NeedsSignIn is also reported for an empty token; the last test separates that case, which
    // goes straight back to the caller, from a token that the service refused.
    if (result != LTaskResult::Failed || *why != LCloudAccessReason::NeedsSignIn || token_.IsEmpty()) return result;
    // A refused access token may only have expired: a stored refresh token
    // gets a new one. When that fails too, the user signs in again.
    LTaskResult refreshed = RefreshToken(observer);
    // A cancelled renewal is passed on as such, so the user is not told that the sign-in has
    // expired.
    if (refreshed == LTaskResult::Cancelled) return refreshed;
    if (refreshed != LTaskResult::Done) {
        errorText_ = "The Dropbox sign-in has expired. Please sign in again.";
        *why = LCloudAccessReason::NeedsSignIn;
        return LTaskResult::Failed;
    }
    return GetCurrentAccount(observer, nullptr, why);
}

// Trades the stored refresh token for a new access token, stores it and reloads token_. Fails
// without a request when there is no refresh token or no app key.
LTaskResult LDropboxStorage::RefreshToken(LWaitable& observer) {
    LString refresh;
    SettingsReadEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName, nullptr, &refresh);
    LShortString appKey, secret;
    if (refresh.IsEmpty() || !LCloudAppKey(kCloudKeyDropboxApp, appKey)) return LTaskResult::Failed;
    LString form;
    form.Append("grant_type=refresh_token&refresh_token=");
    // Token and keys are encoded as form values, since a raw & or + in them would change how the
    // form is read.
    LOAuthEncodeAppend(&form, refresh.c_str());
    form.Append("&client_id=");
    LOAuthEncodeAppend(&form, appKey.c_str());
    if (LCloudAppKey(kCloudKeyDropboxSecret, secret)) {
        form.Append("&client_secret=");
        LOAuthEncodeAppend(&form, secret.c_str());
    }
    LString reply;
    LTaskResult result = LDropboxPostForm(observer, "/oauth2/token", form, &reply);
    if (result != LTaskResult::Done) return result;
    return LDropboxStoreTokenReply(observer, reply) == LTaskResult::Done ? (LoadToken(), LTaskResult::Done)
                                                                          : LTaskResult::Failed;
}

// Touches the settings only, so the caller must run LoadToken afterwards. The access token is
// written first; if that fails, the stored refresh token is not replaced.
LTaskResult LDropboxStoreTokenReply(LWaitable&, const LString& reply) {
    LJsonValue root;
    LJsonCursor cursor;
    if (ParseJson(cursor, nullptr, &root, reply.c_str()) != LJsonParseResult::Done) return LTaskResult::Failed;
    const char* token = LJsonStringMember(root, "access_token");
    if (token == nullptr || *token == 0) return LTaskResult::Failed;
    const char* refresh = LJsonStringMember(root, "refresh_token");
    if (!SettingsWriteEncrypted(kDropboxSettingsSection, kDropboxTokenName, token)) return LTaskResult::Failed;
    // A reply to a refresh request may carry no refresh token. The stored one is then left in
    // place, so that it can be used again.
    if (refresh != nullptr && *refresh) {
        SettingsWriteEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName, refresh);
    }
    return LTaskResult::Done;
}

// Clears the token in memory and both stored tokens. This is local: no request goes to Dropbox.
// With keepToken set, token_ stays loaded as well.
void LDropboxStorage::SignOut() {
    if (keepToken) return;
    token_ = "";
    SettingsDeleteValueAndEncrypted(kDropboxSettingsSection, kDropboxTokenName);
    SettingsDeleteValueAndEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName);
}

// Sends small files in one request and larger ones through UploadSession. The link buffer is not
// written.
LTaskResult LDropboxStorage::Upload(LWaitable& observer, const char* remotePath, const char* localPath, char*,
                                    bool overwrite, const char* revision) {
    LShortString path;
    NormalizePath(remotePath, path);
    observer.SetStatusText("Upload File", 0);
    observer.SetStatusText("Preparing upload...", 1);
    observer.SetProgress(0.0);
    const std::string mode = ModeArgument(overwrite, revision);
    struct stat info {};
    const bool exists = localPath != nullptr && stat(localPath, &info) == 0 && S_ISREG(info.st_mode);
    const std::uint64_t size = exists ? static_cast<std::uint64_t>(info.st_size) : 0;
    LTaskResult result;
    // The comparison is strict: a file of exactly 157286400 bytes still goes up in one request,
    // and one byte more opens a session.
    if (exists && size > kDropboxChunkSize) {
        result = UploadSession(observer, path.c_str(), localPath, mode, size);
    } else {
        std::string arg = "{\"path\":" + LJsonQuote(path.c_str()) + ",\"mode\":" + mode;
        // With autorename off, a name conflict comes back as an error instead of storing the file
        // under a changed name.
        if (!overwrite) arg += ",\"autorename\":false";
        arg += "}";
        const std::optional<std::string> url = LEndpointUrl(kEndpointDropboxContent, "/2/files/upload");
        if (!url) return LTaskResult::Failed;
        LString headers;
        headers.Format("Authorization: Bearer %s\r\nDropbox-API-Arg: %s", token_.c_str(),
                       LDropboxHeaderArg(arg).c_str());
        LString reply;
        result = HttpsSend(observer, "POST", url->c_str(), "", headers.c_str(), localPath, nullptr, &reply,
                           "application/octet-stream", kDropboxRequestTimeoutMs);
        if (result == LTaskResult::Failed) ParseDropboxError(observer, reply);
        // The size was taken before sending, so a file that grew or shrank on the way is reported
        // as failed even if the service stored something.
        if (result == LTaskResult::Done && !CommitConfirmed(reply, size)) {
            errorText_ = "Dropbox did not confirm that it stored the file.";
            result = LTaskResult::Failed;
        }
    }
    if (result != LTaskResult::Done) return result;
    observer.SetStatusText("Upload completed", 1);
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

// Sends the file as start, append and finish requests over one open descriptor. The caller's size
// is ignored in favour of the one read under the lock, and path must already be normalized.
LTaskResult LDropboxStorage::UploadSession(LWaitable& observer, const std::string& path, const char* localPath,
                                           const std::string& mode, std::uint64_t) {
    int fd = open(localPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LTaskResult::Failed;
    struct stat info {};
    // The shared lock comes before fstat so that programs honouring flock cannot change the file
    // between measuring and sending. It lasts until the descriptor is closed, hence the close on
    // each way out.
    if (FlockWithRetry(fd, LOCK_SH, 3000) != 0 || fstat(fd, &info) != 0) {
        close(fd);
        return LTaskResult::Failed;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::optional<std::string> startUrl = LEndpointUrl(kEndpointDropboxContent, "/2/files/upload_session/start");
    const std::optional<std::string> appendUrl =
        LEndpointUrl(kEndpointDropboxContent, "/2/files/upload_session/append_v2");
    const std::optional<std::string> finishUrl = LEndpointUrl(kEndpointDropboxContent, "/2/files/upload_session/finish");
    if (!startUrl || !appendUrl || !finishUrl) {
        close(fd);
        return LTaskResult::Failed;
    }
    // The lower bound of one keeps the division below defined if the file has become tiny or empty
    // since Upload measured it.
    const std::uint64_t chunks = std::max<std::uint64_t>(1, (size + kDropboxChunkSize / 2) / kDropboxChunkSize);
    const double share = 1.0 / static_cast<double>(chunks);
    double progress = 0.0;
    enum class State { Start, Append, Finish } state = State::Start;
    std::uint64_t sent = 0;
    std::string sessionId;
    LTaskResult result = LTaskResult::Failed;
    for (;;) {
        // Checked before each request, so a cancellation between two chunks stops the upload
        // without sending the next one.
        if (observer.IsSignalled()) {
            result = LTaskResult::Cancelled;
            break;
        }
        // The offset is the number of bytes already accepted, so it must be built before sent
        // grows. The start request has no session id yet and does not use the cursor.
        const std::string cursor =
            "{\"session_id\":" + LJsonQuote(sessionId.c_str()) + ",\"offset\":" + std::to_string(sent) + "}";
        std::string arg;
        const std::string* url = &*startUrl;
        if (state == State::Start) {
            arg = "{\"close\":false}";
        } else if (state == State::Append) {
            arg = "{\"cursor\":" + cursor + ",\"close\":false}";
            url = &*appendUrl;
        } else {
            arg = "{\"cursor\":" + cursor + ",\"commit\":{\"path\":" + LJsonQuote(path.c_str()) + ",\"mode\":" + mode +
                  ",\"autorename\":false,\"mute\":false}}";
            url = &*finishUrl;
        }
        // Each request carries data, the start and finish ones included. No offset is passed to
        // the sender: the descriptor's own read position moves on from chunk to chunk, so nothing
        // else may seek or read it here.
        const std::uint64_t n = std::min(size - sent, kDropboxChunkSize);
        LString headers;
        headers.Format("Authorization: Bearer %s\r\nDropbox-API-Arg: %s\r\nContent-Type: application/octet-stream",
                       token_.c_str(), LDropboxHeaderArg(arg).c_str());
        LProgressRangeObserver part(&observer, progress, share);
        int status = 0;
        LString reply;
        result = HttpsPostFromDescriptor(part, url->c_str(), headers.c_str(), fd, n, &status, &reply,
                                         kSessionSendTimeoutMs, kSessionReplyTimeoutMs);
        if (result != LTaskResult::Done) break;
        if (!IsSuccess(status)) {
            ParseDropboxError(observer, reply);
            result = LTaskResult::Failed;
            break;
        }
        if (state == State::Start) {
            LJsonValue root;
            LJsonCursor jsonCursor;
            const char* id = ParseJson(jsonCursor, nullptr, &root, reply.c_str()) == LJsonParseResult::Done
                                 ? LJsonStringMember(root, "session_id")
                                 : nullptr;
            if (id == nullptr || *id == 0) {
                result = LTaskResult::Failed;
                break;
            }
            // The id is copied because it points into root, which is destroyed at the end of this
            // block.
            sessionId = LShortString(id).c_str();
        }
        // The finish request commits the file, so its reply is the one that must name the full
        // size.
        if (state == State::Finish) {
            result = CommitConfirmed(reply, size) ? LTaskResult::Done : LTaskResult::Failed;
            if (result == LTaskResult::Failed) errorText_ = "Dropbox did not confirm that it stored the file.";
            break;
        }
        sent += n;
        progress += share;
        observer.SetProgress(progress);
        // For 400000000 bytes, start sends 157286400 and leaves 242713600, so an append follows;
        // that leaves 85427200, which fits in one chunk and goes with finish.
        state = size - sent <= kDropboxChunkSize ? State::Finish : State::Append;
    }
    close(fd);
    // Dropbox drops an unfinished session by itself; say that nothing of the
    // file was kept, and how far it got.
    if (result != LTaskResult::Done && !sessionId.empty()) {
        // Reached only once a session was opened; an earlier failure keeps its own error text.
        // sent counts accepted chunks only, so a failure in the third request of a 400000000-byte
        // file reports 314572800 bytes.
        LString text;
        text.Format("%s after %llu of %llu bytes; the unfinished upload session was abandoned and nothing was stored.",
                    result == LTaskResult::Cancelled ? "The upload was cancelled" : "The upload failed",
                    static_cast<unsigned long long>(sent), static_cast<unsigned long long>(size));
        // The earlier text is added before errorText_ is replaced, so the service's summary stays
        // visible inside the longer message.
        if (result == LTaskResult::Failed && !errorText_.IsEmpty()) text.AppendFormat(" (%s)", errorText_.c_str());
        errorText_ = text;
    }
    return result;
}

LTaskResult LDropboxStorage::Download(LWaitable& observer, const char* remotePath, const char* localPath,
                                      const void*, const char* revision) {
    LShortString path;
    NormalizePath(remotePath, path);
    observer.SetStatusText("Download File", 0);
    observer.SetStatusText("Preparing request...", 1);
    observer.SetProgress(0.0);
    std::string arg;
    // A revision takes the place of the path in the request: "5f" is sent as "rev:5f", and
    // remotePath then plays no part.
    if (revision != nullptr && *revision) {
        arg = "{\"path\":" + LJsonQuote((std::string("rev:") + revision).c_str()) + "}";
    } else {
        arg = "{\"path\":" + LJsonQuote(path.c_str()) + "}";
    }
    const std::optional<std::string> url = LEndpointUrl(kEndpointDropboxContent, "/2/files/download");
    if (!url) return LTaskResult::Failed;
    LString headers;
    headers.Format("Authorization: Bearer %s\r\nDropbox-API-Arg: %s", token_.c_str(), LDropboxHeaderArg(arg).c_str());
    LTaskResult result = HttpsGet(observer, url->c_str(), nullptr, headers.c_str(), localPath, nullptr, nullptr, false,
                                  nullptr);
    if (result != LTaskResult::Done) return result;
    observer.SetStatusText("Download completed", 1);
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

LTaskResult LDropboxStorage::Delete(LWaitable& observer, const char* remotePath) {
    LShortString path;
    NormalizePath(remotePath, path);
    observer.SetStatusText("Delete File", 0);
    observer.SetStatusText("Preparing request...", 1);
    observer.SetProgress(0.0);
    LString reply;
    // Uses the plain request, so the outcome rests on its result alone and the reply body is not
    // examined.
    LTaskResult result = ApiRequest(observer, "/2/files/delete", "{\"path\":" + LJsonQuote(path.c_str()) + "}", &reply);
    if (result != LTaskResult::Done) return result;
    observer.SetStatusText("Request completed", 1);
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

// Done means that the item exists. Failed covers a deleted item as well as a failed request or an
// unreadable reply, so callers cannot take it as proof of absence.
LTaskResult LDropboxStorage::FileExists(LWaitable& observer, const char* remotePath) {
    LProgressRangeObserver part(&observer, 0.0, 0.9);
    LString reply;
    LTaskResult result = MetadataRequest(part, remotePath, &reply);
    if (result != LTaskResult::Done) return result;
    LJsonValue root;
    result = ParseReply(observer, reply, root);
    if (result != LTaskResult::Done) return result;
    const char* tag = LJsonStringMember(root, ".tag");
    // MetadataRequest asks for deleted items too, so a removed file can come back as a successful
    // reply and has to be recognized by its tag. A reply without a tag counts as existing.
    return tag != nullptr && strcasecmp(tag, "deleted") == 0 ? LTaskResult::Failed : LTaskResult::Done;
}

LTaskResult LDropboxStorage::MetadataRequest(LWaitable& observer, const char* remotePath, LString* reply) {
    LShortString path;
    NormalizePath(remotePath, path);
    observer.SetStatusText("Request File/Directory Information", 0);
    observer.SetStatusText("Preparing request...", 1);
    observer.SetProgress(0.0);
    LTaskResult result = ApiRequest(
        observer, "/2/files/get_metadata", "{\"path\":" + LJsonQuote(path.c_str()) + ",\"include_deleted\":true}",
        reply);
    if (result != LTaskResult::Done) return result;
    observer.SetStatusText("Request completed", 1);
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

LTaskResult LDropboxStorage::FolderExists(LWaitable& observer, const char* remotePath) {
    // The metadata request takes files and folders alike, and only the "deleted" tag is looked at,
    // so Done says that something exists at the path, not which kind it is.
    return FileExists(observer, remotePath);
}

// Collects all pages into a private list and hands it over only when the last page was read, so
// the caller never gets a partial listing. The old list is freed first, so *list must be null or a
// valid list on entry.
LTaskResult LDropboxStorage::ListFolder(LWaitable& observer, const char* folderPath, LCloudEntry** list) {
    LCloudEntry::FreeList(list);
    LShortString path;
    NormalizePath(folderPath, path);
    observer.SetIndeterminate();
    LCloudEntry* collected = nullptr;
    // Points at the link to fill next, so entries are appended in the service's order, across
    // pages, without walking the list.
    LCloudEntry** tail = &collected;
    auto addEntries = [&](const LJsonValue& root) {
        const LJsonValue* entries = root.FindMember("entries");
        if (entries == nullptr) return LTaskResult::Done;
        for (std::uint64_t i = 0; i < entries->count; ++i) {
            if (observer.IsSignalled()) return LTaskResult::Cancelled;
            const LJsonValue& element = entries->elements[i];
            const char* tag = LJsonStringMember(element, ".tag");
            const char* name = LJsonStringMember(element, "name");
            const char* display = LJsonStringMember(element, "path_display");
            // Incomplete entries, and below those that are neither file nor folder, are skipped
            // without failing the listing.
            if (tag == nullptr || name == nullptr || *name == 0 || display == nullptr || *display == 0) continue;
            const bool folder = std::strcmp(tag, "folder") == 0;
            if (!folder && std::strcmp(tag, "file") != 0) continue;
            std::uint64_t size = 0;
            if (!folder) {
                const LJsonValue* sizeNode = element.FindMember("size");
                if (sizeNode == nullptr || sizeNode->type != kJsonNumber) continue;
                // Negative sizes become 0 before the cast to unsigned; a number that is not stored
                // as an integer is read from its floating-point field.
                size = sizeNode->numberKind == kJsonInteger ? static_cast<std::uint64_t>(std::max<std::int64_t>(0, sizeNode->value.i))
                                                            : static_cast<std::uint64_t>(std::max(0.0, sizeNode->value.d));
            }
            *tail = new LCloudEntry(name, display, folder, size, "");
            tail = &(*tail)->next;
        }
        return LTaskResult::Done;
    };
    LString reply;
    LTaskResult result = ApiRequest(observer, "/2/files/list_folder", "{\"path\":" + LJsonQuote(path.c_str()) + "}",
                                    &reply);
    // The page number counts replies, starting with the first. With maxListPages at 2, the second
    // page is still read, and the listing fails only if that page announces a third.
    for (int page = 1; result == LTaskResult::Done; ++page) {
        LJsonValue root;
        result = ParseReply(observer, reply, root);
        if (result != LTaskResult::Done) break;
        result = addEntries(root);
        if (result != LTaskResult::Done) break;
        const LJsonValue* more = root.FindMember("has_more");
        if (more == nullptr || more->type != kJsonBoolean || !more->value.b) break;
        // A reply that promises more without saying where to continue is a failure, since
        // returning what was collected would pass for a complete listing.
        const char* cursor = LJsonStringMember(root, "cursor");
        if (cursor == nullptr || *cursor == 0) {
            result = LTaskResult::Failed;
            break;
        }
        if (page >= maxListPages) {
            observer.ReportError("The Dropbox listing did not end: it has more pages than can be read.");
            result = LTaskResult::Failed;
            break;
        }
        // The cursor points into root, so the body is built from it while this page's root is
        // still alive.
        result = ApiRequest(observer, "/2/files/list_folder/continue", "{\"cursor\":" + LJsonQuote(cursor) + "}",
                            &reply);
    }
    // The loop is left by break only, so the progress display is switched back on failure and
    // cancellation too.
    observer.SetDeterminate();
    if (result != LTaskResult::Done) {
        LCloudEntry::FreeList(&collected);
        return result;
    }
    *list = collected;
    return LTaskResult::Done;
}

LTaskResult LDropboxStorage::Copy(LWaitable& observer, const char* fromPath, const char* toPath) {
    LShortString from, to;
    NormalizePath(fromPath, from);
    NormalizePath(toPath, to);
    observer.SetStatusText("Copying file", 0);
    observer.SetProgress(0.0);
    // The reply is passed as null because only success matters; ApiRequestChecked still reads it
    // to find an error summary.
    return ApiRequestChecked(observer, "/2/files/copy_v2",
                             "{\"from_path\":" + LJsonQuote(from.c_str()) + ",\"to_path\":" + LJsonQuote(to.c_str()) +
                                 "}",
                             nullptr);
}

LTaskResult LDropboxStorage::Move(LWaitable& observer, const char* fromPath, const char* toPath) {
    LShortString from, to;
    NormalizePath(fromPath, from);
    NormalizePath(toPath, to);
    observer.SetStatusText("Moving file", 0);
    return ApiRequestChecked(observer, "/2/files/move_v2",
                             "{\"from_path\":" + LJsonQuote(from.c_str()) + ",\"to_path\":" + LJsonQuote(to.c_str()) +
                                 "}",
                             nullptr);
}

LTaskResult LDropboxStorage::MoveFolder(LWaitable& observer, const char* fromPath, const char* toPath) {
    // The move request takes a folder path just as it takes a file path, so no separate call is
    // needed.
    return Move(observer, fromPath, toPath);
}

LTaskResult LDropboxStorage::CreateFolder(LWaitable& observer, const char* folderPath) {
    LShortString path;
    NormalizePath(folderPath, path);
    observer.SetStatusText("Creating folder", 0);
    observer.SetProgress(0.0);
    // As with copy and move, an error summary in the reply is reported through the observer and
    // not put into errorText_.
    return ApiRequestChecked(observer, "/2/files/create_folder_v2", "{\"path\":" + LJsonQuote(path.c_str()) + "}",
                             nullptr);
}
