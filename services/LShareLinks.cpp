/*
 * Builds each link in steps: SiteOf turns an endpoint name into a site, and the builders append a
 * path and parameters to it. The product page address passes through LProductPageAddress and
 * LEncodedProductPageAddress before it goes into a share link. The functions that open a link
 * build it first and call OpenURL only on success. An output text is meaningful only after its
 * builder returned true.
 */
#include "services/LShareLinks.h"

#include <optional>
#include <string>
#include <string_view>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/settings/Settings.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/mail/LEmailDefaults.h"
#include "services/LProductQuery.h"

namespace {

constexpr const char* kFacebookAppId = "312957488761042";
constexpr const char* kProductPath = "/tessary/";
constexpr const char* kLikeItPath = "/software/likeit.html";
constexpr const char* kMakerPagePath = "/orvelsoftware";
constexpr const char* kTwitterText = "I just downloaded Tessary File Compression. Try it here: ";

// "https://<host>" of the endpoint, false when it is not configured.
bool SiteOf(const char* endpoint, LString& site) {
    const std::optional<std::string> url = LEndpointUrl(endpoint, "");
    if (!url) return false;
    site = url->c_str();
    return true;
}

}  // namespace

bool LProductPageAddress(LString& address) {
    // The page's address as the share links carry it: without the scheme.
    constexpr std::string_view kScheme = "https://";
    const std::optional<std::string> url = LEndpointUrl(kEndpointWeb, kProductPath, nullptr, "https");
    if (!url) return false;
    address = url->c_str() + kScheme.size();
    return true;
}

bool LEncodedProductPageAddress(LString& encoded) {
    LString address;
    if (!LProductPageAddress(address)) return false;
    // LUrlEncodeAppend adds to what is there, so any old text has to go first.
    encoded = "";
    LUrlEncodeAppend(&encoded, address.c_str());
    return true;
}

// encodedWebAddress goes in as it is and must already be percent-encoded. The message before it is
// encoded here, including its closing space, which keeps the two apart.
bool LBuildTwitterLink(const char* encodedWebAddress, LString& link) {
    if (!SiteOf(kEndpointTwitter, link)) return false;
    LString status;
    LUrlEncodeAppend(&status, kTwitterText);
    link.Append("/intent/tweet?status=");
    link.Append(status.c_str());
    link.Append(encodedWebAddress);
    return true;
}

bool LBuildShareLink(std::uint32_t command, LString& link) {
    LString web;
    switch (command) {
        case 9310: {
            if (!LEncodedProductPageAddress(web) || !SiteOf(kEndpointFacebook, link)) return false;
            LString home;
            if (!SiteOf(kEndpointFacebook, home)) return false;
            home.Append("/");
            LString scheme, redirect;
            LUrlEncodeAppend(&scheme, "http://");
            LUrlEncodeAppend(&redirect, home.c_str());
            link.AppendFormat("/v4.0/dialog/share?app_id=%s&display=page&href=%s%s&redirect_uri=%s", kFacebookAppId,
                              scheme.c_str(), web.c_str(), redirect.c_str());
            return true;
        }
        case 9311:
            // The address is encoded first because the Twitter builder takes it ready-made; if
            // either step fails, the command fails.
            return LEncodedProductPageAddress(web) && LBuildTwitterLink(web.c_str(), link);
        case 9316:
            if (!LEncodedProductPageAddress(web) || !SiteOf(kEndpointLinkedIn, link)) return false;
            link.AppendFormat("/shareArticle?url=%s&title=Orvel+Software&mini=true", web.c_str());
            return true;
        case 9320:
            if (!SiteOf(kEndpointFacebook, link)) return false;
            link.Append(kMakerPagePath);
            return true;
        default:
            return false;
    }
}

bool LOpenShareLink(std::uint32_t command) {
    LString link;
    return LBuildShareLink(command, link) && OpenURL(link.c_str());
}

bool LBuildLikeItLink(LString& link) {
    // The page carries the installation's usage parameters: only to a
    // configured product-pages host.
    if (!SiteOf(kEndpointProductPages, link)) return false;
    // One call fills both buffers, but only the account goes into the link.
    char smtpHost[kLShortStringSize] = {}, account[kLShortStringSize] = {};
    ReadInternetConfigMailPrefs(smtpHost, account);
    char ref[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "Ref", "", ref);
    LString svar;
    SettingsReadValue(kSettingsCurrentUser, "Software", "SVar", "", &svar);
    LString appName;
    LUrlEncodeAppend(&appName, kLProductFullName);
    // Key and value are separate strings that are both empty when nothing is stored: a ref of
    // "abc" adds "&ref=abc", an empty one adds nothing. svar works the same way.
    link.AppendFormat("%s?software=Tessary&version=12.00MAC&appname=%s&domain=&base=zip&email=%s%s%s%s%s", kLikeItPath,
                      appName.c_str(), account, ref[0] ? "&ref=" : "", ref, svar.length ? "&svar=" : "",
                      svar.c_str());
    // Comes last because it extends the query that the format above began with '?'.
    AppendUsageParams(link);
    return true;
}

bool OpenLikeItPage() {
    LString link;
    return LBuildLikeItLink(link) && OpenURL(link.c_str());
}
