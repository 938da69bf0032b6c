#pragma once
// The links the share commands and the survey open: the program's product
// page, the share dialogs of the social sites, the maker's page there, and
// the survey's "like it" page. Every host comes from the endpoint table; a
// link is built whole in growable text and opened through the installed URL
// opener only when its host is configured.

#include <cstdint>

#include "foundation/text/LString.h"

// The product page address without its scheme ("host/tessary/"), and the
// same percent-encoded (letters, digits and "-._~!" kept).
bool LProductPageAddress(LString& address);
bool LEncodedProductPageAddress(LString& encoded);

// The link of a share command (9310 Facebook share dialog, 9311 Twitter
// status, 9316 LinkedIn article, 9320 the maker's Facebook page); false for
// another command or an unconfigured host.
bool LBuildShareLink(std::uint32_t command, LString& link);
// Builds and opens it; false when nothing was opened.
bool LOpenShareLink(std::uint32_t command);
// The Twitter status link for a percent-encoded web address.
bool LBuildTwitterLink(const char* encodedWebAddress, LString& link);

// The survey's "like it" page ("/software/likeit.html" with the program,
// the mail account, the referral and the usage parameters) on the maker's
// product-pages host; false when that is not configured.
bool LBuildLikeItLink(LString& link);
bool OpenLikeItPage();
