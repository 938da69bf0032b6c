/*
 * Chooses the set of OAuth mail operations in use and recognises the mail servers that need them.
 * Installing null brings the token code's own set back.
 */
#include "net/mail/LMailOAuth.h"

#include <atomic>

#include "net/connection/LHostAddress.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/mail/LMailTokens.h"

namespace {

std::atomic<const LMailOAuthOperations*> gOperations {nullptr};

bool SameHost(const char* server, const char* endpoint) {
    LShortString configured, serverHost, endpointHost;
    if (!LEndpointTable::Get(endpoint, configured)) return false;
    SplitHostPort(server, serverHost, 0);
    SplitHostPort(configured.c_str(), endpointHost, 0);
    // Without the first test two empty host texts would match. Letter case counts in the
    // comparison.
    return !serverHost.IsEmpty() && std::string(serverHost.c_str()) == endpointHost.c_str();
}

}  // namespace

void LSetMailOAuthOperations(const LMailOAuthOperations* operations) { gOperations = operations; }
const LMailOAuthOperations* LMailOAuth() {
    // Loaded once, so the null test and the returned pointer agree even if another thread installs
    // a set in between.
    const LMailOAuthOperations* installed = gOperations;
    return installed != nullptr ? installed : LMailTokenOperations();
}

bool IsOAuthMailHost(const char* server) {
    return SameHost(server, kEndpointSmtpOutlook) || SameHost(server, kEndpointSmtpOffice365) ||
           SameHost(server, kEndpointSmtpGmail);
}

bool IsGmailHost(const char* server) { return SameHost(server, kEndpointSmtpGmail); }
