/*
 * Downloads component archives and looks up their versions on two servers tried in a fixed order.
 * A download first gets the server's SHA256SUMS manifest, takes the archive's digest from it and
 * then requests the archive from the same server. The digest is handed back to the caller and is
 * not compared with the archive here. The server that delivered last is kept in served_, which
 * ties later version queries to it.
 */
#include "net/components/LComponentServer.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "foundation/threads/LProgressRangeObserver.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpSimple.h"
#include "net/http/LHttpsRequests.h"

namespace {

// The component servers in the order they are tried.
constexpr const char* kServers[] = {kEndpointComponents, kEndpointComponentsSecond};

bool ServerHost(LShortString& host) {
    for (const char* server : kServers) {
        if (LEndpointTable::Get(server, host)) return true;
    }
    return false;
}

// A SHA-256 digest is 32 bytes, hence 64 hex digits. Both letter cases pass and the digest is
// returned as written, so a comparison must accept either.
bool IsHexDigest(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

bool LComponentServer::IsConfigured() {
    LShortString host;
    return ServerHost(host);
}

// The first line with the exact name and a well-formed digest wins; a line with a bad digest is
// skipped and the search goes on. sha256 changes only on a match.
bool LComponentServer::FindInManifest(const std::string& manifest, const std::string& fileName, std::string& sha256) {
    std::size_t start = 0;
    while (start < manifest.size()) {
        std::size_t end = manifest.find('\n', start);
        if (end == std::string::npos) end = manifest.size();
        std::string line = manifest.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "<digest>  <name>" (text mode) or "<digest> *<name>" (binary mode).
        if (line.size() < 66 || line[64] != ' ') continue;
        std::string digest = line.substr(0, 64);
        std::string name = line.substr(65);
        // Takes off one marker only: after the digest and its space, "  fooi.zip" leaves "
        // fooi.zip", which becomes "fooi.zip".
        if (!name.empty() && (name[0] == ' ' || name[0] == '*')) name.erase(0, 1);
        if (name == fileName && IsHexDigest(digest)) {
            sha256 = digest;
            return true;
        }
    }
    return false;
}

LTaskResult LComponentServer::FetchComponent(LWaitable& progress, const char* name, const char* zipPath,
                                             std::string& sha256) {
    // A failed download is tried again on the second server; a cancel ends it.
    LTaskResult result = LTaskResult::Failed;
    for (const char* server : kServers) {
        // sha256 counts only when the result is Done: a server whose manifest was read but whose
        // archive failed has already set it. The next server's manifest then replaces it.
        result = FetchComponentFrom(server, progress, name, zipPath, sha256);
        if (result == LTaskResult::Done) served_ = server;
        if (result != LTaskResult::Failed) return result;
    }
    return result;
}

LTaskResult LComponentServer::FetchComponentFrom(const char* server, LWaitable& progress, const char* name,
                                                 const char* zipPath, std::string& sha256) {
    const std::string fileName = std::string(name) + "i.zip";
    const std::optional<std::string> manifestUrl = LEndpointUrl(server, "/components/linux/SHA256SUMS");
    const std::optional<std::string> fileUrl = LEndpointUrl(server, ("/components/linux/" + fileName).c_str());
    if (!manifestUrl || !fileUrl) return LTaskResult::Failed;
    LString manifest;
    {
        LProgressRangeObserver part(&progress, 0.0, 0.05);
        LTaskResult result = HttpsGet(part, manifestUrl->c_str(), nullptr, nullptr, nullptr, &manifest,
                                      nullptr, false, nullptr);
        if (result != LTaskResult::Done) return result;
    }
    // An archive the manifest does not list is never requested.
    if (!FindInManifest(std::string(manifest.view()), fileName, sha256)) return LTaskResult::Failed;
    LProgressRangeObserver part(&progress, 0.05, 0.95);
    return HttpsGet(part, fileUrl->c_str(), nullptr, nullptr, zipPath, nullptr, nullptr, true, nullptr);
}

// Once served_ is set there is no fallback: if that server gives no version, the result is false.
bool LComponentServer::FetchVersion(const char* name, double& version) {
    // The version is asked of the server the component came from, so that it
    // belongs to the file installed; before any download, of the servers in
    // the order downloads try them.
    if (served_) return FetchVersionFrom(served_, name, version);
    for (const char* server : kServers) {
        if (FetchVersionFrom(server, name, version)) return true;
    }
    return false;
}

bool LComponentServer::FetchVersionFrom(const char* server, const char* name, double& version) {
    const std::optional<std::string> url =
        LEndpointUrl(server, ("/versions/components/" + std::string(name) + "_linux.txt").c_str());
    if (!url) return false;
    char reply[2048];
    LWaitHandler wait;
    if (LHttpsGetSimple(wait, url->c_str(), reply, sizeof reply, 25000) != LTaskResult::Done) return false;
    // Only a 200 reply's body counts: "version=" elsewhere means nothing.
    if (std::strncmp(reply, "HTTP/1.", 7) != 0 || std::strncmp(reply + 8, " 200", 4) != 0) return false;
    // The search starts at the blank line that ends the headers, so a header containing "version="
    // cannot match.
    const char* body = std::strstr(reply, "\r\n\r\n");
    const char* key = body ? std::strstr(body, "version=") : nullptr;
    if (key == nullptr) return false;
    const char* number = key + 8;
    const char* end = number + std::strlen(number);
    // Reads up to the first character that is not part of the number and ignores the locale:
    // "version=2.5" and a line break give 2.5. On an error version keeps its old value.
    auto parsed = std::from_chars(number, end, version);
    return parsed.ec == std::errc() && parsed.ptr != number;
}

void LInstallComponentServer() {
    // Static, because its address is handed on and must stay valid after this function returns.
    static LComponentServer server;
    LSetComponentSource(&server);
}
