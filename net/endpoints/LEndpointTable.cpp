/*
 * Resolves the program's named network services to a host with an optional port, and builds URLs
 * from them. Get looks first at an environment variable, in test mode only, then at the user's
 * setting, then at the built-in default. The first source that has a value decides: if that value
 * is malformed the lookup fails and does not go on to the next. LEndpointUrl builds on Get and
 * adds scheme, port, path and query.
 */
#include "net/endpoints/LEndpointTable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/settings/Settings.h"
#include "net/endpoints/LNetTestMode.h"

namespace {

struct Endpoint {
    const char* name;
    const char* defaultHost;
    int defaultPort = 0;  // for a host given without a port (0: the scheme's)
};

// Find returns the first match, so a name belongs here once. A name that isn't listed can't be
// resolved, even with a setting for it.
const Endpoint kEndpoints[] = {
    {kEndpointNotifications, ""},                      {kEndpointHelp, ""},
    {kEndpointReport, ""},                             {kEndpointProductPages, ""},
    {kEndpointStore, ""},
    {kEndpointWeb, "www.orvelsoftware.com"},         {kEndpointComponents, ""}, {kEndpointComponentsSecond, ""}, {kEndpointReferral, ""}, {kEndpointDump, "", 120},
    {kEndpointBugReport, ""},
    {kEndpointSmtpOutlook, "smtp-mail.outlook.com"}, {kEndpointSmtpOffice365, "smtp.office365.com"},
    {kEndpointSmtpGmail, "smtp.gmail.com"},           {kEndpointFacebook, "www.facebook.com"},
    {kEndpointTwitter, "twitter.com"},                 {kEndpointLinkedIn, "www.linkedin.com"},
    {kEndpointWebSecond, "www.orvelsoft.net"},         {kEndpointForum, "forum.orvelsoftware.com"},
    {kEndpointProductSite, "www.tessary.org"},
    {kEndpointDropboxWeb, "www.dropbox.com"},          {kEndpointDropboxApi, "api.dropboxapi.com"},
    {kEndpointDropboxContent, "content.dropboxapi.com"}, {kEndpointGoogleAccounts, "accounts.google.com"},
    {kEndpointGoogleToken, "oauth2.googleapis.com"},   {kEndpointMicrosoftLogin, "login.microsoftonline.com"},
    {kEndpointMicrosoftGraph, "graph.microsoft.com"},  {kEndpointGmailApi, "gmail.googleapis.com"},
    {kEndpointGoogleDrive, "www.googleapis.com"},
};

const Endpoint* Find(const char* name) {
    if (name == nullptr) return nullptr;
    for (const Endpoint& endpoint : kEndpoints) {
        if (std::strcmp(endpoint.name, name) == 0) return &endpoint;
    }
    return nullptr;
}

// A name such as "mail-api" gives TESSARY_ENDPOINT_MAIL_API. The name must not be null; Get calls
// this after Find has accepted it.
std::string EnvironmentName(const char* name) {
    std::string variable = "TESSARY_ENDPOINT_";
    for (const char* c = name; *c; ++c) {
        // The cast to unsigned char matters because toupper is undefined for negative values other
        // than EOF.
        variable.push_back(*c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
    }
    return variable;
}

}  // namespace

bool LEndpointTable::IsValidHostPort(const char* text) {
    if (text == nullptr || *text == 0 || std::strlen(text) > 259) return false;
    const char* colon = std::strchr(text, ':');
    if (colon == text) return false;
    // Letters, digits, dots, hyphens and underscores may form the host, and digits alone may
    // follow the first colon. A scheme, a slash or a second colon is therefore refused, so a value
    // can't change the rest of a URL.
    for (const char* c = text; *c; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (c == colon) continue;
        bool hostByte = std::isalnum(byte) || byte == '.' || byte == '-' || byte == '_';
        if (colon != nullptr && c > colon) {
            if (!std::isdigit(byte)) return false;
        } else if (!hostByte) {
            return false;
        }
    }
    if (colon != nullptr) {
        // The port must be 1 to 65535: "host:", "host:0" and "host:70000" fail. The length test
        // comes first and keeps the number within atoi's range.
        if (colon[1] == 0 || std::strlen(colon + 1) > 5 || std::atoi(colon + 1) > 65535 || std::atoi(colon + 1) == 0) {
            return false;
        }
    }
    return true;
}

const char* LEndpointTable::Default(const char* name) {
    const Endpoint* endpoint = Find(name);
    return endpoint ? endpoint->defaultHost : "";
}

bool LEndpointTable::Get(const char* name, LShortString& hostPort) {
    // Emptied at once, so a caller that gets false doesn't see an earlier value.
    hostPort.Set("");
    const Endpoint* endpoint = Find(name);
    if (endpoint == nullptr) return false;
    if (LNetIsTestMode()) {
        const char* value = std::getenv(EnvironmentName(name).c_str());
        if (value != nullptr) {
            if (!IsValidHostPort(value)) return false;
            hostPort.Set(value);
            return true;
        }
    }
    char configured[kSettingsTextSize] = {};
    if (SettingsReadStringCurrentUser(kEndpointSettingsSection, name, nullptr, configured)) {
        if (!IsValidHostPort(configured)) return false;
        hostPort.Set(configured);
        return true;
    }
    if (!IsValidHostPort(endpoint->defaultHost)) return false;
    hostPort.Set(endpoint->defaultHost);
    return true;
}

std::optional<std::string> LEndpointUrl(const char* name, const char* path, const char* query, const char* scheme) {
    LShortString hostPort;
    if (!LEndpointTable::Get(name, hostPort)) return std::nullopt;
    std::string url = std::string(scheme && *scheme ? scheme : "https") + "://" + hostPort.c_str();
    const Endpoint* endpoint = Find(name);
    // Find can't return null here, since Get succeeded for the same name. With a default port of
    // 120, "intranet" becomes "intranet:120", while "intranet:8443" keeps its own port.
    if (endpoint->defaultPort > 0 && std::strchr(hostPort.c_str(), ':') == nullptr)
        url += ":" + std::to_string(endpoint->defaultPort);
    // Path and query are joined on as they are: the path brings its leading slash, and the query
    // comes already encoded and without the question mark.
    url += path ? path : "";
    if (query && *query) url += std::string("?") + query;
    return url;
}
