#pragma once
// Every remote host the program talks to, in one table: no host name hides
// elsewhere in the code. Each endpoint has a name and a "host[:port]" text.
//
// The text comes from, in this order:
//   1. in test mode (LNetTestMode.h), the environment variable
//      TESSARY_ENDPOINT_<NAME>, the name upper-cased with '-' as '_'
//      ("components" -> TESSARY_ENDPOINT_COMPONENTS);
//   2. the value of that name in the settings section "Endpoints";
//   3. the built-in default, which is empty for the component server: nothing
//      is downloaded unless one is configured.
// A text that is not a plain host[:port] (blanks, '/', '@', control bytes,
// more than 259 bytes) counts as not configured.

#include <optional>
#include <string>

#include "foundation/text/LString.h"

// The endpoint names.
inline constexpr const char* kEndpointWeb = "web";                // the maker's web site
inline constexpr const char* kEndpointWebSecond = "web2";         // the maker's second site (support forms, policies)
inline constexpr const char* kEndpointForum = "forum";            // the product's user forum
// The product's own web page, the About box's link unless the distributor
// names another.
inline constexpr const char* kEndpointProductSite = "product-site";
inline constexpr const char* kEndpointComponents = "components";  // the component server (HTTPS)
// The second component server, tried when a download from the first fails.
inline constexpr const char* kEndpointComponentsSecond = "components2";
inline constexpr const char* kEndpointReferral = "referral";      // the referral data of a first run (HTTPS)
// The maker's product-service hosts, empty unless configured, so that nothing
// about the installation leaves the machine by default: the notification
// server (the version file and the notification list, plain HTTP), the help
// server (online help pages with the product and usage parameters), the
// report server (survey comments, plain HTTP), the web host of the pages
// that carry the installation id and usage parameters (the like-it, thanks
// and thanks-for-the-week pages) and the maker's secure store (the thanks
// page of a referred installation).
inline constexpr const char* kEndpointNotifications = "notifications";
inline constexpr const char* kEndpointHelp = "help";
inline constexpr const char* kEndpointReport = "report";
inline constexpr const char* kEndpointProductPages = "product-pages";
inline constexpr const char* kEndpointStore = "store";
inline constexpr const char* kEndpointDump = "dump";  // the crash-report server (plain HTTP, port 120 when none is given)
// The bug page that a crash report opens with details of the system.
inline constexpr const char* kEndpointBugReport = "bug-report";
inline constexpr const char* kEndpointSmtpOutlook = "smtp-outlook";
inline constexpr const char* kEndpointSmtpOffice365 = "smtp-office365";
inline constexpr const char* kEndpointSmtpGmail = "smtp-gmail";
// Cloud storage and sign-in: Dropbox's sign-in pages, its API and its
// content (file transfer) hosts; Google's sign-in pages and token endpoint.
inline constexpr const char* kEndpointDropboxWeb = "dropbox-web";
inline constexpr const char* kEndpointDropboxApi = "dropbox-api";
inline constexpr const char* kEndpointDropboxContent = "dropbox-content";
inline constexpr const char* kEndpointGoogleAccounts = "google-accounts";
inline constexpr const char* kEndpointGoogleToken = "google-token";
// Google Drive's API (and upload) host.
inline constexpr const char* kEndpointGoogleDrive = "google-drive";
// Mail sign-in: Microsoft's identity host and Graph, Gmail's API host.
inline constexpr const char* kEndpointMicrosoftLogin = "microsoft-login";
inline constexpr const char* kEndpointMicrosoftGraph = "microsoft-graph";
inline constexpr const char* kEndpointGmailApi = "gmail-api";
// The sites the share links open.
inline constexpr const char* kEndpointFacebook = "facebook";
inline constexpr const char* kEndpointTwitter = "twitter";
inline constexpr const char* kEndpointLinkedIn = "linkedin";

// The one builder of a service's address: the scheme, "://", the endpoint's
// host[:port] (a host given without a port takes the endpoint's own default
// port where it has one: the crash-report server's 120), the path and, when there is a query, "?" and the query. None
// when the endpoint is unknown, missing or not a plain host[:port]: the
// caller then opens and offers nothing.
std::optional<std::string> LEndpointUrl(const char* name, const char* path, const char* query = nullptr,
                                        const char* scheme = "https");

// The settings section of the overrides.
inline constexpr const char* kEndpointSettingsSection = "Endpoints";

class LEndpointTable {
public:
    // The endpoint's host[:port] into hostPort; false (and an empty text) when
    // the name is unknown or nothing usable is configured.
    static bool Get(const char* name, LShortString& hostPort);
    // The built-in text of the endpoint ("" for unknown names); used where a
    // host is shown rather than connected to.
    static const char* Default(const char* name);
    // True for a plain host[:port] text.
    static bool IsValidHostPort(const char* text);
};
