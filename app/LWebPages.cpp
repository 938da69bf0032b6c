/*
 * Turns a page or command into an address on a host from the endpoint table and hands it to the
 * default browser. Fixed pages go through OpenOn with a path and sometimes a query, while the
 * newsletter and share-link commands are passed to other services. User text enters an address
 * only through the suggestion page, which runs it through UrlEncode first.
 */
#include "app/LWebPages.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/window/LMainWindow.h"
#include "foundation/codecs/LUrlCodec.h"
#include "foundation/files/LOpenURL.h"
#include "net/endpoints/LEndpointTable.h"
#include "services/core/LProductServices.h"
#include "services/LShareLinks.h"
#include "ui/drawn/LShareStrip.h"

namespace {

// The page at the path on the endpoint's host, with the query; false when
// the host is not configured.
bool OpenOn(const char* endpoint, const char* path, const char* query = nullptr) {
    // Without an address OpenURL is not called, so false means either no host or a refusal by
    // OpenURL.
    const std::optional<std::string> address = LEndpointUrl(endpoint, path, query);
    return address && OpenURL(address->c_str());
}

}  // namespace

// The caller's buffer must hold 260 bytes: up to 259 characters and the closing zero. Null text
// counts as empty.
void UrlEncode(const char* text, char* encodedOut) {
    LString encoded;
    std::size_t kept = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        LUrlEncodeChar(&encoded, *p);
        // The length is tested after a whole character was added, and kept still holds the length
        // before it. With 87 spaces, 86 escapes make 258 characters; the next makes 261, so 258
        // are copied and no escape is cut in two.
        if (encoded.length > 259) break;
        kept = encoded.length;
    }
    std::memcpy(encodedOut, encoded.c_str(), kept);
    encodedOut[kept] = '\0';
}

bool LOpenSuggestionPage(const char* text) {
    char encoded[kLShortStringSize];
    UrlEncode(text, encoded);
    LShortString query;
    query.Format("software=Tessary&version=12.00MAC%s%s", encoded[0] ? "&suggestion=" : "", encoded);
    return OpenOn(kEndpointWebSecond, "/suggestions/index.html", query.c_str());
}

bool LOpenFaqPage() { return OpenOn(kEndpointWeb, "/zip/faq.html"); }

// True means that the command belongs here, not that a page opened: the results of the open calls
// are dropped.
bool LOpenWebPageForCommand(std::int32_t command) {
    switch (command) {
    case kLCommandHomePage:
        OpenOn(kEndpointWeb, "/zip/index.html");
        return true;
    case kLCommandSupportPage:
        OpenOn(kEndpointWeb, "/zip/support.html");
        return true;
    case kLCommandSuggestion:
        LOpenSuggestionPage("");
        return true;
    case kLCommandBugReport:
        // The installation id, diagnostic data and crash reports are the
        // product services' and stay empty until they are there.
        OpenOn(kEndpointWebSecond, "/software/bug.html", "software=Tessary&version=12.00MAC&iid=&data=&rdf=&appbits=64");
        return true;
    case kLCommandMakerHomePage:
        OpenOn(kEndpointWebSecond, "/index.html");
        return true;
    case kLCommandNewsletter:
        LGetProductServices().OpenNewsletterPage();
        return true;
    case kLCommandUtilitiesPage:
        OpenOn(kEndpointWeb, "/software/utilities.html");
        return true;
    case kLCommandForumPage:
        OpenOn(kEndpointForum, "/");
        return true;
    case kLCommandPrivacyPage:
        OpenOn(kEndpointWebSecond, "/general/privacy.html");
        return true;
    case kLCommandFacebookPage:
        LOpenShareLink(kLShareLikeMaker);
        return true;
    case kLCommandTwitterPage:
        OpenOn(kEndpointTwitter, "/orvelsoftware");
        return true;
    default:
        return false;
    }
}

bool LOpenSiblingProgramPage(const char* page) {
    LShortString rest;
    rest.Format("/%s/index.html", page != nullptr ? page : "");
    return OpenOn(kEndpointWeb, rest.c_str());
}
